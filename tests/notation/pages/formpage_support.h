// A score window with the inspector beside it, for the tests of the pages
// that show forms: the tool tests' piece opened and laid out, an inspector
// window on the main frame told of every state the performance sends (as
// the program's main frame tells it), the page under test registered for
// its element type, marks added by command as the tools add them, and
// selections made as the select tool makes them (1701).
// UI thread (the test's).
#pragma once

#include "interface/document/pluginrecords.h"
#include "interface/inspector/inspector.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/editstates.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/dialog_script.h"
#include "tests/notation/tools/toolview_support.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace page_test {

class FormPageView : public tool_test::ToolView {
protected:
    FormPageView(UINT mainMenu, UINT documentMenu, int eventType, const CRuntimeClass* pageClass, UINT title)
        : ToolView(mainMenu, documentMenu), m_record(static_cast<uint16_t>(eventType), pageClass, nullptr, title, 5) {}

    void SetUp() override {
        ToolView::SetUp();
        ASSERT_TRUE(OpenPiece());
        CPluginInspector::AddPlugin(&m_record);
        inspector = new CPropertiesWnd(main, nullptr);   // goes with its window
        ASSERT_NE(inspector->GetSafeHwnd(), nullptr);
        ShowControlBar(main, inspector, TRUE, FALSE);
        performance->AddStateHandler(&FormPageView::Forward, this);
    }
    void TearDown() override {
        if (performance)
            performance->RemoveStateHandler(&FormPageView::Forward, this);
        if (inspector)
            inspector->DestroyWindow();
        CPluginInspector::RemovePlugin(&m_record);
        ToolView::TearDown();
    }

    // Adds `mark` at `time` (quarters) under the conductor staff by command,
    // laid out as the view lays out an edit.
    ECBase* AddMark(ECBase* mark, float time) {
        const MCTime at(time);
        mark->SetTime(&at);
        auto* add = new CCAdd(mark, Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1));
        add->SetSynchronous(1);
        add->Apply(performance);
        Settle();
        return mark;
    }
    void Select(std::initializer_list<ECBase*> elements) { SelectAll(std::vector<ECBase*>(elements)); }
    void SelectAll(const std::vector<ECBase*>& elements) {
        auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
        for (ECBase* element : elements)
            selection->AddToSelection(element);
        selection->Apply(performance);
        Settle();
        log.Clear();
    }
    // The page under test, when its tab shows.
    MCInspectorPage* Page() {
        for (int i = 0; i < inspector->GetPageCount(); ++i)
            if (inspector->GetPage(i)->IsKindOf(m_record.GetPageClass()))
                return static_cast<MCInspectorPage*>(inspector->GetPage(i));
        return nullptr;
    }
    void Apply() {
        CDialogScript::Click(*inspector, ID_APPLY_NOW);
        Settle();
    }
    // A form's window visible, in the page's rectangle for it.
    static bool ShownAt(CWnd& form, CWnd& page, const CRect& place) {
        if (!form.GetSafeHwnd() || !form.IsWindowVisible())
            return false;
        CRect rect;
        form.GetWindowRect(&rect);
        CPoint topLeft = rect.TopLeft();
        page.ScreenToClient(&topLeft);
        return topLeft == place.TopLeft() && rect.Width() == place.Width() && rect.Height() == place.Height();
    }
    // Types text into a control as the keyboard does, after selecting all of it.
    static void Type(CWnd& parent, int nID, const std::string& text) {
        CWnd* control = parent.GetDlgItem(nID);
        ASSERT_NE(control, nullptr);
        control->SendMessage(EM_SETSEL, 0, -1);
        for (char c : text)
            control->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    // Clicks a button as the mouse does.
    static void Press(CWnd& parent, int nID) {
        CWnd* button = parent.GetDlgItem(nID);
        ASSERT_NE(button, nullptr);
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

    CPropertiesWnd* inspector = nullptr;

private:
    static int Forward(ECBase*, int, void* data, void* user) {
        auto* self = static_cast<FormPageView*>(user);
        auto* state = static_cast<SCBase*>(data);
        if (self->inspector && state)
            self->inspector->OnUpdate(static_cast<long>(state->GetCode()), state);
        return 0;
    }

    CPluginInspector m_record;
};

}  // namespace page_test
