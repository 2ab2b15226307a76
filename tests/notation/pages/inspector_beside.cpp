// The Inspector beside a score window (inspector_beside.h).
#include "tests/notation/pages/inspector_beside.h"

#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/editstates.h"
#include "model/performance.h"
#include "notation/pages/notepages.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/frame.h"
#include "platform/ui/propsheet.h"

#include <QListWidget>
#include <QTest>

namespace page_test {

// The earlier performance's handler is dropped first, so repeated calls move the one handler
// instead of adding another. The window is made only on the first call and then kept. If it gets
// no handle, it is forgotten and null is returned with no handler registered. A null performance
// registers nothing, so the window is told only what a caller forwards itself.
CPropertiesWnd* InspectorBeside::Open(CFrameWnd* main, ECPerformance* performance) {
    Forget();
    if (!m_window) {
        InitInspector();
        m_window = new CPropertiesWnd(main, nullptr);
        if (!m_window->GetSafeHwnd()) {
            m_window = nullptr;
            return nullptr;
        }
        ShowControlBar(main, m_window, TRUE, FALSE);
    }
    m_performance = performance;
    if (m_performance)
        m_performance->AddStateHandler(&InspectorBeside::OnState, this);
    return m_window;
}

void InspectorBeside::Forget() {
    if (m_performance)
        m_performance->RemoveStateHandler(&InspectorBeside::OnState, this);
    m_performance = nullptr;
}

void InspectorBeside::Close() {
    // Forget runs before the window goes, so no state can reach a window being destroyed; the
    // pointer is then cleared because the window deletes itself.
    Forget();
    if (m_window)
        m_window->DestroyWindow();
    m_window = nullptr;
}

bool InspectorBeside::Routes(long code) {
    // The selection codes count as one inclusive range from STATE_SELECTION_CLEAR to
    // STATE_SELECTION_ACTIVATE, not as named codes.
    return code == STATE_EVENTS_EDITED || code == STATE_EDIT_DONE || code == STATE_FILE_CLOSED ||
           (code >= STATE_SELECTION_CLEAR && code <= STATE_SELECTION_ACTIVATE);
}

bool InspectorBeside::ApplyEnabled(CPropertiesWnd& window) {
    // Running the command UI update first sets Apply's enabled state as the idle loop would, so
    // the answer reflects the page's current modified state.
    window.OnUpdateCmdUI(&window, FALSE);
    CWnd* apply = window.GetDlgItem(ID_APPLY_NOW);
    return apply && apply->IsWindowEnabled();
}

void InspectorBeside::Apply(CPropertiesWnd& window) {
    // Called for its side effect: the click meets the button in the state the idle update would
    // leave it in.
    ApplyEnabled(window);
    CDialogScript::Click(window, ID_APPLY_NOW);
}

bool InspectorBeside::ClickNoteVoice(CPropertiesWnd& window, int row) {
    auto* page = Shown<PCctNote>(&window);
    CWnd* control = page ? page->GetDlgItem(IDC_NOTE_VOICE) : nullptr;
    auto* list = control ? qobject_cast<QListWidget*>(control->GetWidget()) : nullptr;
    // The row is checked against the count before item(row), which has no item to click beyond it.
    if (!list || row < 0 || list->count() <= row)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    return true;
}

int InspectorBeside::OnState(ECBase*, int flag, void* data, void* user) {
    auto* self = static_cast<InspectorBeside*>(user);
    auto* state = static_cast<SCBase*>(data);
    const long code = static_cast<long>(state->GetCode());
    // Only the main frame's routed codes with flag 0 are passed on, and nothing at all once Close
    // has cleared the window.
    if (flag == 0 && Routes(code) && self->m_window)
        self->m_window->OnUpdate(code, state);
    return 0;
}

}  // namespace page_test
