// A score window with the Inspector beside it, for the inspector pages'
// tests: the tool-test piece opened (measure 2: G4, B4, E4 on beats 1, 2
// and 4), the performance's states routed to the Inspector as the main frame
// routes them, and every edit in place logged with its items' kinds.
// UI thread (the test's).
#pragma once

#include "interface/inspector/inspector.h"
#include "model/appstates.h"
#include "model/editstates.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog_script.h"
#include "tests/notation/tools/toolview_support.h"

#include <memory>
#include <vector>

namespace page_test {

// The 1200s and 1201s received, each 1200 by its items (event, kind).
struct ItemLog {
    struct Item {
        ECBase* event;
        int kind;
    };
    std::vector<std::vector<Item>> edits;
    int done = 0;

    static int OnState(ECBase*, int, void* data, void* user) {
        auto* self = static_cast<ItemLog*>(user);
        auto* state = static_cast<SCBase*>(data);
        if (state->GetCode() == STATE_EDIT_DONE)
            ++self->done;
        if (state->GetCode() != STATE_EVENTS_EDITED)
            return 0;
        self->edits.emplace_back();
        MCPtrList& items = static_cast<SCEventEdit*>(state)->GetEditList();
        for (POSITION pos = items.GetHeadPosition(); pos;) {
            auto* item = static_cast<SCEventEditItem*>(items.GetNext(pos));
            self->edits.back().push_back({item->GetEvent(), item->GetEditCode()});
        }
        return 0;
    }
};

class InspectorView : public tool_test::ToolView {
protected:
    InspectorView(UINT mainMenu, UINT documentMenu) : ToolView(mainMenu, documentMenu) {}

    void TearDown() override {
        if (performance) {
            performance->RemoveStateHandler(&Route, this);
            performance->RemoveStateHandler(&ItemLog::OnState, &items);
        }
        ToolView::TearDown();
    }

    // The piece opened with the Inspector made and told of its states.
    bool OpenWithInspector() {
        if (!OpenPiece())
            return false;
        inspector = new CPropertiesWnd(main, nullptr);   // goes with the main window
        if (!inspector->GetSafeHwnd())
            return false;
        ShowControlBar(main, inspector, TRUE, FALSE);
        performance->AddStateHandler(&Route, this);
        performance->AddStateHandler(&ItemLog::OnState, &items);
        return true;
    }

    // The elements selected by a 1701, as a selection tool sends it.
    void Select(const std::vector<ECBase*>& elements) {
        MCEventList list;
        for (ECBase* element : elements)
            list.AddTail(element);
        (new SCSelection(STATE_SELECTION_REPLACE, &list))->Apply(performance);
        Settle();
    }
    std::vector<std::string> Tabs() const {
        std::vector<std::string> titles;
        for (int i = 0; i < inspector->GetPageCount(); ++i)
            titles.push_back(inspector->GetPageTitle(i));
        return titles;
    }
    // Apply pressed as the user presses it: the button enabled first, as
    // the idle update does.
    void Apply() {
        ApplyEnabled();
        CDialogScript::Click(*inspector, ID_APPLY_NOW);
        Settle();
    }
    void CancelPage() {
        CDialogScript::Click(*inspector, IDCANCEL);
        Settle();
    }
    bool ApplyEnabled() {
        inspector->OnUpdateCmdUI(inspector, FALSE);
        CWnd* apply = inspector->GetDlgItem(ID_APPLY_NOW);
        return apply && apply->IsWindowEnabled();
    }

    CManualClock clock;   // the buttons' repeats run on it
    CPropertiesWnd* inspector = nullptr;
    ItemLog items;

private:
    // The states the main frame routes to its Inspector.
    static int Route(ECBase*, int flag, void* data, void* user) {
        auto* self = static_cast<InspectorView*>(user);
        const long code = static_cast<long>(static_cast<SCBase*>(data)->GetCode());
        const bool routed = code == STATE_EVENTS_EDITED || code == STATE_EDIT_DONE || code == STATE_FILE_CLOSED ||
                            (code >= STATE_SELECTION_CLEAR && code <= STATE_SELECTION_ACTIVATE);
        if (flag == 0 && routed && self->inspector)
            self->inspector->OnUpdate(code, static_cast<SCBase*>(data));
        return 0;
    }
};

}  // namespace page_test
