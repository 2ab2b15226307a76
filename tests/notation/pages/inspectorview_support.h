// The Inspector beside a score window, for the inspector pages' tests: the
// tools' piece (toolview_support.h) opened, an Inspector made on the main
// frame, the states the program routes to it (1200, 1201, 1700 to 1704)
// passed on as the main frame does, and every 1200 logged by its items.
//
// A test registers the records of the pages it shows (Show) and selects
// elements with the selection state 1701 applied to the performance.
// UI thread (the test's).
#pragma once

#include "interface/document/pluginrecords.h"
#include "interface/inspector/inspector.h"
#include "model/appstates.h"
#include "model/editstates.h"
#include "model/staff.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/propsheet.h"
#include "tests/notation/tools/toolview_support.h"

#include <memory>
#include <vector>

namespace page_test {

// One item of a logged edit.
struct EditItem {
    ECBase* event;
    int code;              // the item kind; 0 for a move
    ECBase* newParent;     // a move's
    MCTime newTime;
};

class InspectedScore : public tool_test::ToolView {
protected:
    InspectedScore(UINT mainMenu, UINT documentMenu) : ToolView(mainMenu, documentMenu) {}

    void TearDown() override {
        if (performance)
            performance->RemoveStateHandler(&InspectedScore::Route, this);
        if (inspector)
            inspector->DestroyWindow();
        records.clear();
        ToolView::TearDown();
    }

    // The piece opened and the Inspector beside it; false when either failed.
    bool OpenWithInspector() {
        if (!OpenPiece())
            return false;
        InitInspector();
        inspector = new CPropertiesWnd(main, nullptr);   // goes with its window
        if (!inspector->GetSafeHwnd())
            return false;
        ShowControlBar(main, inspector, TRUE, FALSE);
        performance->AddStateHandler(&InspectedScore::Route, this);
        return true;
    }
    // Registers a page of `pageClass` for elements of `type`.
    void Show(int type, const CRuntimeClass* pageClass, unsigned title) {
        records.push_back(std::make_unique<CPluginInspector>(static_cast<uint16_t>(type), pageClass, nullptr, title, 5));
        CPluginInspector::AddPlugin(records.back().get());
    }

    // Puts `element` under `parent` at `quarters` on staff 1 (voice 0), with
    // its display data; the score is laid out again.
    template <class Element>
    Element* Add(Element* element, ECBase* parent, float quarters, int track = 1) {
        MCTime time(quarters);
        element->SetTime(&time);
        if (MCVoiceTrack* word = element->GetVoiceTrack())
            word->SetTrack(track);
        performance->Lock();
        parent->AddChild(element, 1);
        performance->Unlock();
        element->GetData(DK_NOTATION, 1);
        return element;
    }
    ECStaff* Staff() { return static_cast<ECStaff*>(Conductor()->GetTrack(1, 1, 0)); }
    bool Relayout() {
        const bool done = LayOut(view);
        view->Invalidate(FALSE);
        view->UpdateWindow();
        return done;
    }

    // The selection replaced by `elements`, the Inspector refilled.
    void Select(const std::vector<ECBase*>& elements) {
        auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
        for (ECBase* element : elements)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        edits.clear();
        doneCount = 0;
    }
    template <class Page>
    Page* Shown() {
        return inspector ? dynamic_cast<Page*>(inspector->GetActivePage()) : nullptr;
    }
    // The control's notification, as a user's click or choice sends it.
    static void Notify(CWnd& page, int id, int code) {
        CWnd* control = page.GetDlgItem(id);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
    }
    void Apply() {
        CDialogScript::Click(*inspector, ID_APPLY_NOW);
        Settle();
    }

    CPropertiesWnd* inspector = nullptr;   // deletes itself with its window
    std::vector<std::unique_ptr<CPluginInspector>> records;
    std::vector<std::vector<EditItem>> edits;   // per 1200
    int doneCount = 0;                          // 1201s

private:
    // As the main frame routes the states to the Inspector.
    static int Route(ECBase*, int, void* data, void* user) {
        auto* self = static_cast<InspectedScore*>(user);
        auto* state = static_cast<SCBase*>(data);
        const unsigned code = state->GetCode();
        if (code == STATE_EVENTS_EDITED) {
            self->edits.emplace_back();
            MCPtrList& items = static_cast<SCEventEdit*>(state)->GetEditList();
            for (POSITION pos = items.GetHeadPosition(); pos;) {
                auto* item = static_cast<SCEventEditItem*>(items.GetNext(pos));
                self->edits.back().push_back(
                    {item->GetEvent(), item->GetNewParent() ? 0 : item->GetEditCode(), item->GetNewParent(),
                     item->GetNewTime()});
            }
        }
        if (code == STATE_EDIT_DONE)
            ++self->doneCount;
        if (code == STATE_EVENTS_EDITED || code == STATE_EDIT_DONE ||
            (code >= STATE_SELECTION_CLEAR && code <= STATE_SELECTION_ACTIVATE))
            if (self->inspector)
                self->inspector->OnUpdate(static_cast<long>(code), state);
        return 0;
    }
};

}  // namespace page_test
