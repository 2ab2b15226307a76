// The preference sheet: the pages of its category, its title, the page it
// remembers per category, and the state 1600 that OK and Apply send.
#include "preferences/prefswnd.h"

#include "interface/document/pluginrecords.h"
#include "model/appstates.h"
#include "model/preferences.h"
#include "model/states.h"
#include "platform/core/profile.h"
#include "platform/core/window.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/frame.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

// Resource id that both CTestPrefsPage's constructor and the DIALOG_RESOURCE registration below
// use, so each test page is built from kPageTemplate.
constexpr UINT IDD_TEST_PREFS_PAGE = 29901;

// A page that a test marks changed, so Apply can be pressed.
class CTestPrefsPage : public CPropertyPage {
    // Dynamic creation lets the plugin records in SetUp name this class through RUNTIME_CLASS, and
    // lets IsKindOf in the first test count only these pages.
    DECLARE_DYNCREATE(CTestPrefsPage)
public:
    CTestPrefsPage() : CPropertyPage(IDD_TEST_PREFS_PAGE) {}
};
IMPLEMENT_DYNCREATE(CTestPrefsPage, CPropertyPage)

namespace {

const DialogTemplate kPageTemplate = {"Page", {
    {1001, DialogControlKind::Check, "&Something", {8, 8, 80, 10}},
}, {160, 80}};
// Registers the one-check-box template under the page's id so a CTestPrefsPage can create its
// dialog.
DIALOG_RESOURCE(IDD_TEST_PREFS_PAGE, kPageTemplate);

// The main window, where a state applied with no performance arrives: keeps its code.
class CStateFrame : public CFrameWnd {
public:
    // Codes in arrival order; tests compare the whole vector, so an extra or a duplicate delivery
    // fails them.
    std::vector<unsigned> states;

protected:
    afx_msg LRESULT OnStateManager(WPARAM, LPARAM lParam) {
        // Only the code is copied out of the state object, so the vector holds no pointer into it.
        states.push_back(reinterpret_cast<const SCBase*>(lParam)->GetCode());
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStateFrame, CFrameWnd)
    ON_MESSAGE(WM_MCSTATEMGR, &CStateFrame::OnStateManager)
END_MESSAGE_MAP()

class PrefsSheet : public ::testing::Test {
protected:
    // Runs before every test, but the plugin records and their registration are static, so pages
    // are added once per process and the counts of two general pages and one device page hold in
    // every test.
    void SetUp() override {
        // Two general pages and one device page; records live for the process.
        static CPluginPrefs general(RUNTIME_CLASS(CTestPrefsPage), PREFS_GENERAL, 0);
        static CPluginPrefs workspace(RUNTIME_CLASS(CTestPrefsPage), PREFS_GENERAL, 10);
        static CPluginPrefs devices(RUNTIME_CLASS(CTestPrefsPage), PREFS_DEVICES, 20);
        static const bool added = [] {
            // The records are added out of category order, devices first.
            for (CPluginPrefs* record : {&devices, &general, &workspace})
                CPluginPrefs::AddPlugin(record);
            return true;
        }();
        (void)added;
        frame = new CStateFrame;   // goes with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        // Makes this frame the main window, so states applied with no performance arrive in its
        // states vector.
        SetMainWindow(frame->m_hWnd);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the frame stops being the main window before its window is
        // destroyed.
        SetMainWindow(nullptr);
        frame->DestroyWindow();
    }
    // The states delivered so far.
    const std::vector<unsigned>& Delivered() {
        // Pending events are run before reading, in case a delivery was queued rather than sent.
        QCoreApplication::processEvents();
        return frame->states;
    }

    CStateFrame* frame = nullptr;
};

TEST_F(PrefsSheet, ShowsItsCategorysPagesUnderItsTitle) {
    // Sequencer and MusicScore have no test pages registered, so their expected count is 0 while
    // their titles still come from GetCategoryTitle.
    const struct { int category; int pages; const char* title; } cases[] = {
        {PREFS_GENERAL, 2, "General Preferences"},
        {PREFS_SEQUENCER, 0, "Sequencer Preferences"},
        {PREFS_DEVICES, 1, "Device Preferences"},
        {PREFS_MUSICSCORE, 0, "MusicScore Preferences"},
    };
    for (const auto& c : cases) {
        CPrefsWnd sheet(c.category);
        // This test's pages; the library's own may be registered as well.
        int pages = 0;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            pages += sheet.GetPage(i)->IsKindOf(RUNTIME_CLASS(CTestPrefsPage)) ? 1 : 0;
        EXPECT_EQ(pages, c.pages) << c.title;
        EXPECT_EQ(CPrefsWnd::GetCategoryTitle(c.category), c.title);
    }
    CDialogScript dialogs;
    std::string caption;
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& sheet) { sheet.GetWindowText(caption); });
    // The queued script runs once the sheet has its window; with no button clicked, the sheet then
    // closes by Cancel.
    CPrefsWnd(PREFS_GENERAL).DoModal();
    EXPECT_EQ(caption, "General Preferences");
}

TEST_F(PrefsSheet, EachCategoryRemembersItsPageEvenAfterCancel) {
    CDialogScript dialogs;
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [](CWnd& sheet) {
        static_cast<CPrefsWnd&>(sheet).SetActivePage(1);
    });   // then Cancel
    CPrefsWnd(PREFS_GENERAL).DoModal();
    // The page index is saved under the category's title even though the sheet was cancelled; the
    // Devices key stays at the -1 fallback because that sheet was never opened.
    EXPECT_EQ(LoadIntPreference("Settings", "General Preferences", -1), 1);
    EXPECT_EQ(LoadIntPreference("Settings", "Device Preferences", -1), -1);

    int opened = -1;
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& sheet) {
        opened = static_cast<CPrefsWnd&>(sheet).GetActiveIndex();
    });
    CPrefsWnd(PREFS_GENERAL).DoModal();
    EXPECT_EQ(opened, 1);
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& sheet) {
        opened = static_cast<CPrefsWnd&>(sheet).GetActiveIndex();
    });
    // With nothing stored for Devices, the sheet opens on page 0 and still writes that 0 on
    // closing.
    CPrefsWnd(PREFS_DEVICES).DoModal();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(LoadIntPreference("Settings", "Device Preferences", -1), 0);
}

TEST_F(PrefsSheet, OKAndApplyTellEveryWindowCancelNothing) {
    CDialogScript dialogs;
    // Cancel: nothing.
    CPrefsWnd(PREFS_GENERAL).DoModal();
    EXPECT_TRUE(Delivered().empty());

    // Apply: one state, the sheet stays; then Cancel adds none.
    bool openAfterApply = false;
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& sheet) {
        auto& prefs = static_cast<CPrefsWnd&>(sheet);
        // Apply is pressed after a page is marked changed; the widget still being visible shows
        // Apply did not close the sheet.
        prefs.GetPage(0)->SetModified(TRUE);
        CDialogScript::Click(sheet, ID_APPLY_NOW);
        openAfterApply = prefs.GetWidget()->isVisible();
    });
    // The result stays IDCANCEL because the sheet closes by Cancel after the script; the earlier
    // Apply does not change it.
    EXPECT_EQ(CPrefsWnd(PREFS_GENERAL).DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterApply);
    EXPECT_EQ(Delivered(), std::vector<unsigned>{STATE_PREFS_CHANGED});

    // OK: one more, and the sheet closes.
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [](CWnd& sheet) { CDialogScript::Click(sheet, IDOK); });
    // No page is marked changed here, yet OK still delivers a second STATE_PREFS_CHANGED.
    EXPECT_EQ(CPrefsWnd(PREFS_GENERAL).DoModal(), IDOK);
    EXPECT_EQ(Delivered(), (std::vector<unsigned>{STATE_PREFS_CHANGED, STATE_PREFS_CHANGED}));
}

TEST_F(PrefsSheet, TheContextMenuChoosesAPage) {
    CDialogScript dialogs;
    int active = -1;
    dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& sheet) {
        // The choice is queued before the message so that the popup the handler opens is answered
        // by it; ID_PREFS_PAGE_FIRST + 1 stands for page index 1.
        dialogs.QueueMenuChoice(ID_PREFS_PAGE_FIRST + 1);
        sheet.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(sheet.GetSafeHwnd()), MAKELPARAM(10, 10));
        QCoreApplication::processEvents();   // the choice is posted
        active = static_cast<CPrefsWnd&>(sheet).GetActiveIndex();
    });
    CPrefsWnd(PREFS_GENERAL).DoModal();
    EXPECT_EQ(active, 1);
    // No choice left pending shows that the menu was shown and used the queued choice.
    EXPECT_EQ(dialogs.GetPendingMenuChoices(), 0u);
}

TEST(InitPrefs, SetsTheSelectionColourFromTheProfile) {
    const struct { int stored; uint32_t colour; } cases[] = {
        {-1, 65280},   // nothing stored: green
        {0x123456, 0x123456},
    };
    for (const auto& c : cases) {
        // For the -1 case the key is deleted so InitPrefs has to fall back to its own colour.
        if (c.stored >= 0)
            SaveIntPreference("Settings\\Color", "Selection", c.stored);
        else
            CProfile::Application().DeleteKey("Settings\\Color", "Selection");
        // The colour is cleared first, so a case cannot pass on the value left by the case before
        // it.
        SCSelection::SetColor(0);
        InitPrefs();
        EXPECT_EQ(SCSelection::GetColor(), c.colour);
    }
}

}  // namespace
