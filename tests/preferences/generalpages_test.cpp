// The General and Workspace pages in a real preference sheet: what they show
// with nothing stored and with stored keys, what OK writes, what marks them
// modified, and the wallpaper preview.
#include "preferences/generalpages.h"

#include "interface/controls/checklist.h"
#include "interface/document/pluginrecords.h"
#include "model/preferences.h"
#include "platform/core/profile.h"
#include "platform/core/resources.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/keys.h"
#include "platform/ui/lists.h"
#include "platform/ui/syscolor.h"
#include "preferences/prefswnd.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Two views of a plug-in, listed after each other (orders 10 and 20), and
// their titles.
STRING_TABLE({29950, "Score Pad"}, {29951, "&Track Sheet"});

// Alternates Qt event processing with DeliverSentMessages ten times, so work that one step queues
// for the other is handled before a test reads the page; ten is a fixed bound, not a wait until
// both are idle.
void Pump() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        DeliverSentMessages();
    }
}

// Each test runs a real modal preference sheet whose page is worked by a callback queued on
// CDialogScript, so every check happens inside the sheet's own loop.
class GeneralPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The views are static so the addresses handed to AddPlugin stay valid for every later
        // test in the run.
        static CPluginView second(nullptr, nullptr, nullptr, 2, 29951, 20);
        static CPluginView first(nullptr, nullptr, nullptr, 1, 29950, 10);
        // A static's initialiser runs once per process, so repeated SetUp calls neither add the
        // two views twice nor register the pages again.
        static const bool added = [] {
            // Added second first on purpose: the listing test expects "Score Pad" before "&Track
            // Sheet", so the list must follow the order values 10 and 20, not the order of adding.
            CPluginView::AddPlugin(&second);
            CPluginView::AddPlugin(&first);
            InitPrefs();
            return true;
        }();
        (void)added;
    }

    // Runs the general sheet on the page of class `pageClass`; `steps` work it.
    static void RunPage(const CRuntimeClass* pageClass, const std::function<void(CPrefsWnd&, CPropertyPage&)>& steps) {
        // The queued handler runs when a CPrefsWnd goes modal, inside DoModal below; the script is
        // local, so it covers this one sheet.
        CDialogScript dialogs;
        // Set only when a page of the class is found; if none is, `steps` never runs and the check
        // after DoModal names the missing class.
        bool ran = false;
        dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& window) {
            auto& sheet = static_cast<CPrefsWnd&>(window);
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                if (sheet.GetPage(i)->IsKindOf(pageClass)) {
                    sheet.SetActivePage(i);
                    // Pumped after switching pages so messages raised by activating the page are
                    // handled before `steps` reads its controls.
                    Pump();
                    ran = true;
                    steps(sheet, *sheet.GetActivePage());
                    return;
                }
        });
        CPrefsWnd(PREFS_GENERAL).DoModal();
        EXPECT_TRUE(ran) << pageClass->m_lpszClassName;
    }
    // Clicks the sheet's button, then pumps so the sheet's answer to the click (closing, writing
    // the profile) is done before the caller goes on.
    static void Press(CPrefsWnd& sheet, int id) {
        CDialogScript::Click(sheet, id);
        Pump();
    }
    // Sends a full key press as a down and up pair; the assertion returns early when no window was
    // found, such as when no pop-up took the capture.
    static void Key(CWnd* window, UINT key) {
        ASSERT_NE(window, nullptr);
        window->SendMessage(WM_KEYDOWN, key, 1);
        window->SendMessage(WM_KEYUP, key, 1);
        Pump();
    }
    // "(none)" as the default tells an absent key apart from a stored "0" or an empty value.
    static std::string Ini(const std::string& section, const std::string& key) {
        return CProfile::Application().GetString(section, key, "(none)");
    }
};

// ---- General ---------------------------------------------------------------------------

TEST_F(GeneralPages, GeneralListsEachViewInRegistryOrderWithItsStoredCheck) {
    // Only the second view is stored visible; the expected checks {0, 1} show that a view with no
    // key reads as unchecked.
    SaveIntPreference("Views\\&Track Sheet", "Visible", 1);
    std::vector<std::string> names;
    std::vector<int> checks;
    std::vector<int> switches;
    RunPage(RUNTIME_CLASS(CPrefsPgGeneral), [&](CPrefsWnd&, CPropertyPage& page) {
        auto* list = DYNAMIC_DOWNCAST(MCCheckList, page.GetDlgItem(IDC_PREFS_VIEWS));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetItemCount(); ++i) {
            names.push_back(list->GetItemText(i, 0));
            checks.push_back(list->GetCheck(i));
        }
        // None of the three switches has a stored key in this test, so the expected {1, 1, 1} are
        // their defaults.
        for (int id : {IDC_PREFS_AUTOREWIND, IDC_PREFS_FOLLOWSCORE, IDC_PREFS_PLAYNOTES})
            switches.push_back(page.IsDlgButtonChecked(id));
        // Filling the controls from the profile must not count as a user change.
        EXPECT_FALSE(page.IsModified());
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Score Pad", "&Track Sheet"}));
    EXPECT_EQ(checks, (std::vector<int>{0, 1}));
    EXPECT_EQ(switches, (std::vector<int>{1, 1, 1})) << "all three on with nothing stored";
}

// Each case clears all four sections first, so every value checked afterwards was written by that
// case's OK alone; even "nothing changed" writes every key with its shown default.
TEST_F(GeneralPages, GeneralOKWritesEveryKeyAndEachChangeMarksThePage) {
    const struct {
        const char* what;
        std::function<void(CPropertyPage&)> act;
        // The section and key are split at the '/', since section names hold backslashes but never
        // a slash.
        std::vector<std::pair<std::string, std::string>> lines;   // "section/key", value
    } cases[] = {
        {"nothing changed", [](CPropertyPage&) {},
         {{"Views\\Score Pad/Visible", "0"}, {"Views\\&Track Sheet/Visible", "0"}, {"Sequencer/AutoRewind", "1"},
          {"Settings/FollowScore", "1"}, {"Settings/PlayNotes", "1"}}},
        {"first view checked with the space bar",
         [](CPropertyPage& page) {
             // Selecting row 0 alone changes nothing (see the test below); the space bar then
             // toggles the selected row's check.
             CDialogScript::Choose(page, IDC_PREFS_VIEWS, 0);
             Key(page.GetDlgItem(IDC_PREFS_VIEWS), VK_SPACE);
         },
         {{"Views\\Score Pad/Visible", "1"}, {"Views\\&Track Sheet/Visible", "0"}}},
        {"rewind off", [](CPropertyPage& page) { CDialogScript::Click(page, IDC_PREFS_AUTOREWIND); },
         {{"Sequencer/AutoRewind", "0"}, {"Settings/FollowScore", "1"}}},
        {"follow off", [](CPropertyPage& page) { CDialogScript::Click(page, IDC_PREFS_FOLLOWSCORE); },
         {{"Settings/FollowScore", "0"}, {"Settings/PlayNotes", "1"}}},
        {"play notes off", [](CPropertyPage& page) { CDialogScript::Click(page, IDC_PREFS_PLAYNOTES); },
         {{"Settings/PlayNotes", "0"}, {"Sequencer/AutoRewind", "1"}}},
    };
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection("Settings");
        CProfile::Application().DeleteSection("Sequencer");
        CProfile::Application().DeleteSection("Views\\Score Pad");
        CProfile::Application().DeleteSection("Views\\&Track Sheet");
        bool modified = false;
        RunPage(RUNTIME_CLASS(CPrefsPgGeneral), [&](CPrefsWnd& sheet, CPropertyPage& page) {
            c.act(page);
            Pump();
            modified = page.IsModified();
            Press(sheet, IDOK);
        });
        // Only the case named "nothing changed" may leave the page unmodified; the match is on the
        // case's text.
        EXPECT_EQ(modified, std::string(c.what) != "nothing changed") << c.what;
        for (const auto& [where, value] : c.lines) {
            // For "Views\\Score Pad/Visible" the section is "Views\Score Pad" and the key
            // "Visible".
            const size_t slash = where.find('/');
            EXPECT_EQ(Ini(where.substr(0, slash), where.substr(slash + 1)), value) << c.what << ": " << where;
        }
    }
}

// Moving the selection in the check list must not mark the page; only toggling a check does.
TEST_F(GeneralPages, SelectingAViewWithoutTogglingItIsNoChange) {
    RunPage(RUNTIME_CLASS(CPrefsPgGeneral), [](CPrefsWnd&, CPropertyPage& page) {
        CDialogScript::Choose(page, IDC_PREFS_VIEWS, 1);
        Pump();
        EXPECT_FALSE(page.IsModified());
    });
}

// ---- Workspace -------------------------------------------------------------------------

std::vector<std::string> ListItems(CPropertyPage& page, int id) {
    // DYNAMIC_DOWNCAST gives null when the control is missing or not a list box, and the loop
    // condition then yields an empty vector.
    auto* list = DYNAMIC_DOWNCAST(CListBox, page.GetDlgItem(id));
    std::vector<std::string> items;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        std::string text;
        list->GetText(i, text);
        items.push_back(text);
    }
    return items;
}

std::string SelectedItem(CPropertyPage& page, int id) {
    auto* list = DYNAMIC_DOWNCAST(CListBox, page.GetDlgItem(id));
    std::string text;
    // GetCurSel is negative when nothing is selected, so the result stays empty.
    if (list && list->GetCurSel() >= 0)
        list->GetText(list->GetCurSel(), text);
    return text;
}

// The list has "<None>" at index 0 and then the images, so an image number n sits at index n + 1;
// "<None>" is written as -1, and Module is always written back as the library shipped, whatever
// was stored.
TEST_F(GeneralPages, WorkspaceShowsTheStoredImageOrNoneAndWritesTheLibraryItShips) {
    const struct {
        int stored;             // -2: nothing stored
        const char* module;     // null: none stored
        const char* selected;
        const char* written;
        bool previewBitmap;     // the preview holds a bitmap (maybe an empty one)
        bool previewLoaded;     // ... that loaded
    } cases[] = {
        {-2, nullptr, "Manuscript Paper", "0", true, true},
        {2, "Wallpaper.DLL", "Linen", "2", true, true},
        {1, "Elsewhere.DLL", "<None>", "-1", true, false},   // a library that is not there
        {99, nullptr, "<None>", "-1", true, false},          // a picture the library no longer has
        {-1, nullptr, "<None>", "-1", false, false},
    };
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection("Settings\\Background");
        if (c.stored != -2)
            SaveIntPreference("Settings\\Background", "Image", c.stored);
        if (c.module)
            SaveStringPreference("Settings\\Background", "Module", c.module);
        std::vector<std::string> items;
        std::string selected;
        // Only the pointer's nullness is checked after the sheet has closed; its dimensions are
        // read inside the callback, while the page still exists.
        MCBitmap* bitmap = nullptr;
        CSize size;
        RunPage(RUNTIME_CLASS(CPrefsPgWorkspace), [&](CPrefsWnd& sheet, CPropertyPage& page) {
            items = ListItems(page, IDC_PREFS_IMAGES);
            selected = SelectedItem(page, IDC_PREFS_IMAGES);
            bitmap = static_cast<CPrefsPgWorkspace&>(page).GetPreview().GetBitmap();
            size = bitmap ? bitmap->GetDimensions() : CSize();
            Press(sheet, IDOK);
        });
        // The image names are checked only when no module or the shipped one was stored.
        if (!c.module || std::string(c.module) == "Wallpaper.DLL") {
            EXPECT_EQ(items, (std::vector<std::string>{"<None>", "Manuscript Paper", "Slate", "Linen"})) << c.stored;
        }
        EXPECT_EQ(selected, c.selected) << c.stored;
        EXPECT_EQ(bitmap != nullptr, c.previewBitmap) << c.stored;
        // A width above zero tells a loaded bitmap from an empty one: a missing library or a
        // missing picture leaves a bitmap object that loaded nothing.
        EXPECT_EQ(size.cx > 0, c.previewLoaded) << c.stored;
        EXPECT_EQ(Ini("Settings\\Background", "Image"), c.written) << c.stored;
        EXPECT_EQ(Ini("Settings\\Background", "Module"), "Wallpaper.DLL") << c.stored;
    }
}

TEST_F(GeneralPages, WorkspaceColoursDefaultAndAWellsChoiceMarksThePage) {
    CProfile::Application().DeleteSection("Settings\\Color");
    // Both flags start opposite to what is expected, so a callback that never ran fails both
    // checks.
    bool modifiedBefore = true, modifiedAfter = false;
    RunPage(RUNTIME_CLASS(CPrefsPgWorkspace), [&](CPrefsWnd& sheet, CPropertyPage& page) {
        modifiedBefore = page.IsModified();
        // The selection well opens its grid on green; one cell to the left is red.
        CDialogScript::Click(page, IDC_PREFS_SELECTION);
        Pump();
        // The opened pop-up grid holds the mouse capture, which is how it is found.
        CWnd* grid = CWnd::GetCapture();
        Key(grid, VK_LEFT);
        Key(grid, VK_RETURN);
        modifiedAfter = page.IsModified();
        Press(sheet, IDOK);
    });
    EXPECT_FALSE(modifiedBefore);
    EXPECT_TRUE(modifiedAfter);
    // As a COLORREF, red sits in the low byte, so RGB(255, 0, 0) is 255 and blue, RGB(0, 0, 255),
    // is 0xFF0000, that is 16711680.
    EXPECT_EQ(Ini("Settings\\Color", "Selection"), "255");
    EXPECT_EQ(Ini("Settings\\Color", "Highlight"), "16711680") << "blue with nothing stored";
}

TEST_F(GeneralPages, WorkspaceChoosingAnImageShowsItUncroppedAndMarksThePage) {
    CProfile::Application().DeleteSection("Settings\\Background");
    // Image -1 stands for "<None>", so the preview starts with no picture.
    SaveIntPreference("Settings\\Background", "Image", -1);
    RunPage(RUNTIME_CLASS(CPrefsPgWorkspace), [&](CPrefsWnd& sheet, CPropertyPage& page) {
        auto& workspace = static_cast<CPrefsPgWorkspace&>(page);
        CWnd& preview = workspace.GetPreview();
        // "<None>": the inner area in the workspace colour.
        const QImage empty = preview.GetWidget()->grab().toImage();
        const COLORREF workspaceColour = GetSysColor(COLOR_APPWORKSPACE);
        const QRgb centre = empty.pixel(empty.width() / 2, empty.height() / 2);
        EXPECT_EQ(RGB(qRed(centre), qGreen(centre), qBlue(centre)), workspaceColour);
        EXPECT_FALSE(page.IsModified());

        CDialogScript::Choose(page, IDC_PREFS_IMAGES, 3);   // "Linen", image 2
        Pump();
        EXPECT_TRUE(page.IsModified());
        MCBitmap* bitmap = workspace.GetPreview().GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        // At 8 bits each pixel is one byte indexing the colour table, which the comparison below
        // depends on.
        ASSERT_EQ(bitmap->GetColorDepth(), 8);
        const QImage shown = preview.GetWidget()->grab().toImage();
        // Pixel for pixel where control and picture overlap: the picture at its
        // own size from the control's origin, never scaled to fit.
        const CSize size = bitmap->GetDimensions();
        // Rows are padded to the scan width and stored bottom-up, so row y starts at (cy - 1 - y)
        // * scan; with cy 100 and y 4 that is row 95.
        const long scan = bitmap->CalcScanWidth(static_cast<int>(size.cx));
        int compared = 0, same = 0;
        // Samples every 7th row and 5th column from (4, 4), kept inside both the picture and the
        // grabbed control less a 2-pixel margin; the same x and y index both, so any scaling or
        // offset breaks the match.
        for (int y = 4; y < std::min<int>(size.cy, shown.height() - 2); y += 7)
            for (int x = 4; x < std::min<int>(size.cx, shown.width() - 2); x += 5) {
                const BYTE index = bitmap->GetData()[(size.cy - 1 - y) * scan + x];
                const RGBQUAD entry = bitmap->GetColorTable()[index];
                const QRgb pixel = shown.pixel(x, y);
                ++compared;
                same += qRed(pixel) == entry.rgbRed && qGreen(pixel) == entry.rgbGreen && qBlue(pixel) == entry.rgbBlue;
            }
        // More than 20 samples, so the equality below is not met by comparing almost nothing.
        ASSERT_GT(compared, 20);
        EXPECT_EQ(same, compared);
        Press(sheet, IDOK);
    });
    EXPECT_EQ(Ini("Settings\\Background", "Image"), "2");
}

// ---- registration ----------------------------------------------------------------------

TEST(PrefsRegistration, InitPrefsListsEachPageOnceInTableOrder) {
    // InitPrefs answers how many pages are registered; a second call must register nothing new and
    // answer the same count.
    const int first = InitPrefs();
    EXPECT_EQ(InitPrefs(), first) << "a second start registers nothing new";
    // category, order, class name, tab caption
    struct Row { int category; int order; std::string page; std::string caption; };
    std::vector<Row> rows;
    MCPtrList& records = CPluginPrefs::GetPlugins();
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        // The list's elements are cast to CPlugin first and only then down to CPluginPrefs.
        const auto* record = static_cast<const CPluginPrefs*>(static_cast<CPlugin*>(records.GetNext(pos)));
        // Each record makes a page owned by the unique_ptr, freed at the end of each pass.
        std::unique_ptr<CPropertyPage> page = record->GetPrefsPage();
        ASSERT_NE(page, nullptr);
        rows.push_back({record->GetCategory(), record->GetOrder(), page->GetRuntimeClass()->m_lpszClassName,
                        page->GetTitle()});
    }
    auto count = [&](const std::string& name) {
        return std::count_if(rows.begin(), rows.end(), [&](const Row& row) { return row.page == name; });
    };
    EXPECT_EQ(count("CPrefsPgGeneral"), 1);
    EXPECT_EQ(count("CPrefsPgWorkspace"), 1);
    for (const Row& row : rows) {
        if (row.page == "CPrefsPgGeneral") {
            EXPECT_EQ((std::tuple{row.category, row.order, row.caption}), (std::tuple{0, 0, std::string("General")}));
        }
        if (row.page == "CPrefsPgWorkspace") {
            EXPECT_EQ((std::tuple{row.category, row.order, row.caption}), (std::tuple{0, 10, std::string("Workspace")}));
        }
    }
}

// The six pages of this library. Needs the device pages' records as well: the
// branch that brings them completes the table.
TEST(PrefsRegistration, InitPrefsRegistersTheSixPagesOfThisLibrary) {
    // Skipped when any device page class is not registered, since the count of six includes those
    // four.
    for (const char* name : {"CPrefsPgMidiPlay", "CPrefsPgMidiRecord", "CPrefsPgMidiThru", "CPrefsPgMetronome"})
        if (!CRuntimeClass::FromName(name))
            GTEST_SKIP() << name << " is not built yet";
    EXPECT_EQ(InitPrefs(), 6);
    const struct { const char* page; int category; int order; const char* caption; } table[] = {
        {"CPrefsPgGeneral", 0, 0, "General"},       {"CPrefsPgWorkspace", 0, 10, "Workspace"},
        {"CPrefsPgMidiPlay", 2, 20, "Midi Out"},    {"CPrefsPgMidiRecord", 2, 30, "Midi In"},
        {"CPrefsPgMidiThru", 2, 40, "Midi Thru"},   {"CPrefsPgMetronome", 2, 50, "Metronome"},
    };
    MCPtrList& records = CPluginPrefs::GetPlugins();
    for (const auto& row : table) {
        int found = 0;
        for (POSITION pos = records.GetHeadPosition(); pos;) {
            const auto* record = static_cast<const CPluginPrefs*>(static_cast<CPlugin*>(records.GetNext(pos)));
            std::unique_ptr<CPropertyPage> page = record->GetPrefsPage();
            if (!page || std::string(page->GetRuntimeClass()->m_lpszClassName) != row.page)
                continue;
            ++found;
            EXPECT_EQ(record->GetCategory(), row.category) << row.page;
            EXPECT_EQ(record->GetOrder(), row.order) << row.page;
            EXPECT_EQ(page->GetTitle(), row.caption) << row.page;
        }
        EXPECT_EQ(found, 1) << row.page;
    }
    // The wave pages must not be among this library's records: every record's page is checked
    // against both names.
    for (const char* wave : {"CPrefsPgWavePlay", "CPrefsPgWaveRecord"})
        for (POSITION pos = records.GetHeadPosition(); pos;) {
            const auto* record = static_cast<const CPluginPrefs*>(static_cast<CPlugin*>(records.GetNext(pos)));
            std::unique_ptr<CPropertyPage> page = record->GetPrefsPage();
            EXPECT_FALSE(page && std::string(page->GetRuntimeClass()->m_lpszClassName) == wave) << wave;
        }
}

}  // namespace
