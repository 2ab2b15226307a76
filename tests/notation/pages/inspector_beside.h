// The Inspector beside a score window, as the program shows it: made on the
// main frame and told of the states the main frame routes to it (1200,
// 1201, 1303, 1700 to 1704); its shown page's Apply pressed as a user
// presses it. For the inspector pages' tests (inspector_fixture.h) and for
// any test that edits through the Inspector among other edits.
// UI thread (the test's).
#pragma once

#include "interface/inspector/inspector.h"

class CFrameWnd;
class ECPerformance;

namespace page_test {

class InspectorBeside {
public:
    InspectorBeside() = default;
    InspectorBeside(const InspectorBeside&) = delete;
    InspectorBeside& operator=(const InspectorBeside&) = delete;
    ~InspectorBeside() { Close(); }

    // Made beside `main` and told of `performance`'s states; null when the
    // window was not made. Once a performance: a second call lets go of the
    // first.
    CPropertiesWnd* Open(CFrameWnd* main, ECPerformance* performance);
    // Told no more of the performance's states, its window destroyed.
    void Close();
    // Told no more of the performance's states (the performance is going);
    // the window stays, for the next performance.
    void Forget();
    CPropertiesWnd* Window() const { return m_window; }

    // Whether the main frame passes a state of this code on to its Inspector.
    static bool Routes(long code);
    // The shown page when it is a `Page`, else the first tab's that is; null
    // when no tab shows one.
    template <class Page>
    static Page* Shown(CPropertiesWnd* window) {
        if (!window)
            return nullptr;
        if (auto* page = dynamic_cast<Page*>(window->GetActivePage()))
            return page;
        for (int i = 0; i < window->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<Page*>(window->GetPage(i)))
                return page;
        return nullptr;
    }
    // Whether the idle update enables Apply.
    static bool ApplyEnabled(CPropertiesWnd& window);
    // Apply pressed as the user presses it: the button enabled first, as
    // the idle update does.
    static void Apply(CPropertiesWnd& window);
    // The voice in row `row` (0 for voice 1) clicked in the shown note
    // page's voice list, not yet applied; false when no note page shows a
    // list holding that row.
    static bool ClickNoteVoice(CPropertiesWnd& window, int row);

private:
    static int OnState(ECBase*, int flag, void* data, void* user);

    CPropertiesWnd* m_window = nullptr;  // deletes itself with its window
    ECPerformance* m_performance = nullptr;
};

}  // namespace page_test
