// The main frame: its bars at creation, the first activation, the routing of
// states to its children, the status bar's progress, the transport bar and
// masks, Window Close All, web links.
#include "app/mainframe.h"

#include "model/appstates.h"
#include "model/preferences.h"
#include "platform/core/filesys.h"
#include "interface/glyphbox/glyphbox.h"
#include "interface/inspector/inspector.h"
#include "platform/ui/metrics.h"
#include "platform/ui/scrollctrl.h"
#include "platform/ui/syscolor.h"
#include "platform/ui/uiresources.h"
#include "interface/controls/imagemgr.h"
#include "interface/controls/palette.h"
#include "tests/app/frame_support.h"

#include <QWidget>

#include <cctype>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using frame_test::MainFrameTest;

TEST_F(MainFrameTest, CreationMakesTheBarsAndTheStatusBar) {
    const struct { CControlBar* bar; const char* title; } bars[] = {
        {&frame->GetFileBar(), "File"},
        {&frame->GetMusicEditBar(), "Music Edit"},
        {&frame->GetTransportBar(), "Transport Controls"},
    };
    // The widget is asserted before the title is read, so a bar that was never created stops the
    // test instead of reporting an empty title.
    for (const auto& b : bars) {
        ASSERT_NE(b.bar->GetWidget(), nullptr) << b.title;
        std::string title;
        b.bar->GetWindowText(title);
        EXPECT_EQ(title, b.title);
    }
    // Later tests use pane 0 for the progress control, pane 1 for status messages, pane 2 for the
    // transport text and pane 3 for the mode.
    EXPECT_EQ(frame->GetStatusBar().GetCount(), 4);
    ASSERT_NE(frame->GetStatusBar().GetProgressCtrl(), nullptr);
    // The progress control exists from creation but stays hidden until a STATE_PROGRESS_BEGIN
    // state reaches the status bar.
    EXPECT_FALSE(frame->GetStatusBar().GetProgressCtrl()->IsWindowVisible());
    // The File bar's controls carry the command ids.
    for (UINT id : {57600u, 57601u, 57603u, 57607u})
        EXPECT_NE(frame->GetFileBar().GetDlgItem(static_cast<int>(id)), nullptr) << id;
    // No tool window before the first activation.
    EXPECT_EQ(frame->GetMusicWnd(), nullptr);
    EXPECT_EQ(frame->GetPropertiesWnd(), nullptr);
}

// With no placement stored, the first activation maximizes the frame and keeps a normal position
// inset 30 pixels on every side of the work area. A work area of 0,0,1920,1040 would give
// 30,30,1890,1010.
TEST_F(MainFrameTest, FirstActivationMaximizesOverTheWorkAreaLessThirty) {
    frame->ActivateFrame(SW_SHOW);
    EXPECT_TRUE(frame->IsFirstActivationDone());
    EXPECT_TRUE(frame->GetWidget()->isMaximized());
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    const DesktopRect work = GetWorkArea();
    EXPECT_EQ(placement.rcNormalPosition.left, work.left + 30);
    EXPECT_EQ(placement.rcNormalPosition.top, work.top + 30);
    EXPECT_EQ(placement.rcNormalPosition.right, work.right - 30);
    EXPECT_EQ(placement.rcNormalPosition.bottom, work.bottom - 30);
    // The tool windows exist now; the tip number moved on from the default.
    EXPECT_NE(frame->GetMusicWnd(), nullptr);
    EXPECT_NE(frame->GetPropertiesWnd(), nullptr);
    // The profile value is read with a default of 0, so a missing key also fails against 2.
    EXPECT_EQ(GetProfileInt("Settings\\Tips", "TipNumber", 0), 2);
}

// With no places stored, the palette and the Inspector float side by side
// along the frame's top right, neither covering the other.
TEST_F(MainFrameTest, ThePaletteAndTheInspectorOpenSideBySide) {
    frame->ActivateFrame(SW_SHOW);
    ASSERT_NE(frame->GetMusicWnd(), nullptr);
    ASSERT_NE(frame->GetPropertiesWnd(), nullptr);
    CRect palette, inspector;
    // Both tool windows must report a floating rectangle; a docked one would fail here before the
    // overlap check.
    ASSERT_TRUE(frame->GetMusicWnd()->GetFloatingWindowRect(&palette));
    ASSERT_TRUE(frame->GetPropertiesWnd()->GetFloatingWindowRect(&inspector));
    CRect overlap;
    // IntersectRect returns false when the rectangles do not meet; the corners are streamed so
    // that a failure shows where each window landed.
    EXPECT_FALSE(overlap.IntersectRect(palette, inspector)) << "palette " << palette.left << "," << palette.top
                                                            << " inspector " << inspector.left << "," << inspector.top;
    EXPECT_EQ(palette.top, inspector.top);
}

TEST_F(MainFrameTest, StoredMinimizedPlacementComesBackMaximized) {
    WINDOWPLACEMENT stored;
    stored.showCmd = SW_SHOWMINIMIZED;
    // Wide enough for the four bars in one row, the frame's least width.
    stored.rcNormalPosition = DesktopRect{100, 100, 900, 500};
    ASSERT_TRUE(SaveWindowPrefs("Main", stored));
    frame->ActivateFrame(SW_SHOW);
    EXPECT_TRUE(frame->GetWidget()->isMaximized());
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    // The stored rectangle 100..900 is inset by 30 on each side, giving 130 and 870, while the
    // minimized show command is replaced by a maximized frame.
    EXPECT_EQ(placement.rcNormalPosition.left, 130);
    EXPECT_EQ(placement.rcNormalPosition.right, 870);
}

TEST_F(MainFrameTest, EachCodeReachesTheChildrenOfItsRow) {
    frame->ActivateFrame(SW_SHOW);
    // Music Edit, Transport, time bar, status bar, palette, mixer, inspector;
    // the mixer only while its window exists.
    const struct { long code; const char* children; } cases[] = {
        {1, "0000010"},    {500, "0000010"},  {1200, "0000011"}, {1303, "1111111"}, {1500, "1001100"},
        {1502, "0000000"}, {1600, "1111111"}, {1701, "0111111"}, {1805, "0001000"}, {1900, "0010000"},
        {3300, "0111010"}, {3402, "0000000"}, {3403, "0000010"}, {3600, "0000000"},
    };
    for (const auto& c : cases) {
        // The record of reached children is cleared for each case, so every count compares one
        // dispatch only.
        frame->reached.clear();
        SCBase state(static_cast<unsigned>(c.code));
        frame->DispatchStateMessage(c.code, &state);
        std::set<RouteChild> expected;
        // The mixer flag counts only while the mixer window exists, because the frame skips it
        // otherwise.
        for (int child = 0; child < ROUTE_CHILDREN; ++child)
            if (c.children[child] == '1' && (child != ROUTE_TO_MIXER || frame->GetMixerWnd()))
                expected.insert(static_cast<RouteChild>(child));
        // The routing table and the children the dispatch actually reached must agree in both
        // membership and count.
        EXPECT_EQ(frame->ChildrenFor(c.code), expected) << "code " << c.code;
        EXPECT_EQ(frame->reached.size(), expected.size()) << "code " << c.code;
    }
}

TEST_F(MainFrameTest, ToolWindowsAreSkippedBeforeTheFirstActivation) {
    // Code 1303 reaches all seven children after activation, but before it only the four bars
    // exist, so the palette, mixer and inspector are skipped.
    SCBase state(1303);
    frame->DispatchStateMessage(1303, &state);
    EXPECT_EQ(frame->ChildrenFor(1303), (std::set<RouteChild>{ROUTE_TO_MUSICEDIT, ROUTE_TO_TRANSPORT,
                                                                ROUTE_TO_TIMEBAR, ROUTE_TO_STATUSBAR}));
}

TEST_F(MainFrameTest, InsertModeShowsAHiddenPaletteOnce) {
    frame->ActivateFrame(SW_SHOW);
    CMusicWnd* palette = frame->GetMusicWnd();
    ASSERT_TRUE(palette && palette->GetWidget());
    // The palette is hidden first, so that only the insert state can make it visible again.
    frame->ShowControlBar(palette, FALSE, FALSE);
    SCBase insert(STATE_MODE_INSERT);
    frame->DispatchStateMessage(STATE_MODE_INSERT, &insert);
    EXPECT_TRUE(palette->IsWindowVisible());
    EXPECT_EQ(frame->GetMusicEditBar().GetToolButton(0).GetBitmapCount(), 3);
    EXPECT_EQ(frame->GetMusicEditBar().GetToolButtonState(0), 1);
    EXPECT_EQ(frame->GetMusicEditBar().GetMode(), STATE_MODE_INSERT);
    // Again while visible: the palette stays as it is.
    frame->DispatchStateMessage(STATE_MODE_INSERT, &insert);
    EXPECT_TRUE(palette->IsWindowVisible());
}

TEST_F(MainFrameTest, StatusBarProgressAndTexts) {
    CMainStatusBar& bar = frame->GetStatusBar();
    SCStatus begin(STATE_PROGRESS_BEGIN, std::string());
    frame->DispatchStateMessage(STATE_PROGRESS_BEGIN, &begin);
    CProgressCtrl* progress = bar.GetProgressCtrl();
    ASSERT_TRUE(progress->IsWindowVisible());
    CRect pane;
    bar.GetItemRect(0, &pane);
    // The progress control starts 10 pixels into pane 0 and is at most 200 wide. A pane spanning
    // 0..500 gives left 10 and width 200, and one spanning 0..150 gives width 140.
    const QRect placed = progress->GetWidget()->geometry();
    EXPECT_EQ(placed.left(), pane.left + 10);
    EXPECT_EQ(placed.width(), std::min(200, static_cast<int>(pane.right) - (pane.left + 10)));
    SCStatus end(STATE_PROGRESS_END);
    frame->DispatchStateMessage(STATE_PROGRESS_END, &end);
    EXPECT_FALSE(progress->IsWindowVisible());

    // Perform states write pane 2 and mode states write pane 3; stop clears pane 2 to an empty
    // string.
    const struct { long code; int pane; const char* text; } texts[] = {
        {STATE_PERFORM_PLAY, 2, "Playing"}, {STATE_PERFORM_RECORD, 2, "Recording"}, {STATE_PERFORM_STOP, 2, ""},
        {STATE_MODE_ERASE, 3, "Erase Mode"}, {STATE_MODE_SELECT, 3, "Select Mode"},
    };
    for (const auto& t : texts) {
        SCBase state(static_cast<unsigned>(t.code));
        frame->DispatchStateMessage(t.code, &state);
        EXPECT_EQ(bar.GetPaneText(t.pane), t.text) << t.code;
    }
    // A status state carrying text puts that text into pane 1.
    SCStatus message(1800, "Reading");
    frame->DispatchStateMessage(1800, &message);
    EXPECT_EQ(bar.GetPaneText(1), "Reading");
}

TEST_F(MainFrameTest, TransportBarFollowsPlayPauseAndRecord) {
    CTransportBar& bar = frame->GetTransportBar();
    auto route = [this](long code) {
        SCBase state(static_cast<unsigned>(code));
        frame->DispatchStateMessage(code, &state);
    };
    // IsWindowVisible returns a BOOL, so it is compared with FALSE to get a bool for the
    // expectations.
    auto shown = [&bar](UINT id) { return bar.GetButton(id).IsWindowVisible() != FALSE; };
    // In the stopped layout Previous is shown and Rewind is hidden; playing swaps in Rewind and
    // Forward in place of Next.
    EXPECT_TRUE(shown(ID_TRANSPORT_PREVIOUS));
    EXPECT_FALSE(shown(ID_TRANSPORT_REWIND));
    route(STATE_PERFORM_PLAY);
    EXPECT_EQ(bar.GetPlayLayout(), 1);
    EXPECT_TRUE(shown(ID_TRANSPORT_REWIND));
    EXPECT_TRUE(shown(ID_TRANSPORT_FORWARD));
    EXPECT_FALSE(shown(ID_TRANSPORT_NEXT));
    route(STATE_PERFORM_PAUSE);
    // A second pause undoes the first, so the bar is no longer paused and keeps the play layout.
    route(STATE_PERFORM_PAUSE);   // paused twice: back to Rewind and Forward
    EXPECT_EQ(bar.GetPlayLayout(), 1);
    EXPECT_FALSE(bar.IsPaused());
    route(STATE_PERFORM_RECORD);
    // Pausing while recording falls back to layout 0 with Previous, and the status bar reports the
    // play as paused.
    route(STATE_PERFORM_PAUSE);
    EXPECT_EQ(bar.GetPlayLayout(), 0);
    EXPECT_TRUE(shown(ID_TRANSPORT_PREVIOUS));
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(2), "Playing (Paused)");
    route(STATE_PERFORM_STOP);
    EXPECT_EQ(bar.GetPlayLayout(), 0);
    EXPECT_EQ(bar.GetButton(ID_TRANSPORT_PLAY).GetButtonState(), 0);
}

TEST(TransportMasks, EnableOverSequenceStates) {
    const struct { unsigned state; const char* enabled; } cases[] = {
        // Step Record Pause Stop Play Previous Next Rewind Forward
        {0x1001, "110111100"},    // stopped
        {0x0010, "011110011"},    // playing
        {0x0014, "011110011"},
        {0x10040, "001100011"},   // recording
        {0x2000, "110100000"},
        {0x01000000, "000100000"},
    };
    for (const auto& c : cases)
        for (UINT id = ID_TRANSPORT_STEP; id <= ID_TRANSPORT_FORWARD; ++id)
            EXPECT_EQ(TransportCommandEnabled(id, c.state), c.enabled[id - ID_TRANSPORT_STEP] == '1')
                << std::hex << c.state << std::dec << " command " << id;
}

TEST_F(MainFrameTest, WebLinkWithoutAddressFileShowsMessage151) {
    const std::string saved = GetProgramFolder();
    // The program folder is pointed at a temporary directory and addr.sys is deleted, so command
    // 33300 finds no address file and prompts once with string 151.
    SetProgramFolder(testing::TempDir());
    std::remove((testing::TempDir() + "/addr.sys").c_str());
    frame->SendMessage(WM_COMMAND, 33300, 0);
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().stringId, 151u);

    std::string opened;
    // The shell handler is replaced so the command records the file it would open instead of
    // launching anything.
    auto previous = SetShellExecuteHandler([&opened](HWND, const std::string&, const std::string& file,
                                                     const std::string&, const std::string&, int) {
        opened = file;
        return static_cast<HINSTANCE_SHELL>(33);
    });
    ASSERT_TRUE(WritePrivateProfileString("URL", "Home", "https://staffwright.example/", testing::TempDir() + "/addr.sys"));
    frame->SendMessage(WM_COMMAND, 33300, 0);
    EXPECT_EQ(opened, "https://staffwright.example/");
    // Once the address file exists, the link opens its Home entry and no second prompt is added.
    EXPECT_EQ(prompts.GetCount(), 1u);
    // The handler and the program folder are restored so that later tests see the original
    // settings.
    SetShellExecuteHandler(previous);
    SetProgramFolder(saved);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, PaletteEntry245TakesTheButtonFaceAndChoosesTheLibrary) {
    MCPalette* palette = MCPalette::GetSharedPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(MCImageMgr::GetImageMgr()->GetPalette(), palette);
    PALETTEENTRY entry;
    ASSERT_EQ(palette->GetPaletteEntries(245, 1, &entry), 1u);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), face);
    // Entry 245 carries both reserved and no-collapse flags, and its colour must equal the current
    // button face.
    EXPECT_EQ(entry.peFlags, PC_RESERVED | PC_NOCOLLAPSE);
    // The button library follows the face brightness: a channel sum of at least 382.5 picks
    // Buttons1.DLL. A face of (240,240,240), summing to 720, picks it; (100,100,100), summing to
    // 300, picks Buttons2.DLL.
    const int sum = GetRValue(face) + GetGValue(face) + GetBValue(face);
    EXPECT_EQ(GetProfileString("Resources", "Buttons", ""), sum >= 3 * 255 / 2.0 ? "Buttons1.DLL" : "Buttons2.DLL");
    // The frame owns it: gone with the frame, and the image manager lets it go.
    frame->DestroyWindow();
    // Deferred deletions are flushed so that the objects the frame released are destroyed before
    // the shared palette is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MCPalette::GetSharedPalette(), nullptr);
    EXPECT_EQ(MCImageMgr::GetImageMgr()->GetPalette(), nullptr);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, MusicEditBarShowsTheModeAndReshowsItForANewDocument) {
    CMusicEditBar& bar = frame->GetMusicEditBar();
    // The mode is static state shared by every test, so it is saved here and restored at the end.
    const int savedMode = SCMode::GetMode();
    // The three mode buttons show 1 for the active mode: button 0 for select and button 2 for
    // erase.
    const struct { long code; int mode; int states[3]; const char* pane; } cases[] = {
        {STATE_MODE_ERASE, STATE_MODE_ERASE, {0, 0, 1}, "Erase Mode"},
        {STATE_MODE_SELECT, STATE_MODE_SELECT, {1, 0, 0}, "Select Mode"},
    };
    for (const auto& c : cases) {
        SCBase state(static_cast<unsigned>(c.code));
        frame->DispatchStateMessage(c.code, &state);
        EXPECT_EQ(bar.GetMode(), c.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar.GetModeButton(i).GetButtonState(), c.states[i]) << c.code << " button " << i;
        EXPECT_EQ(frame->GetStatusBar().GetPaneText(3), c.pane);
    }
    // A new document shows the mode in force.
    SCMode::SetMode(STATE_MODE_ERASE);
    SCBase opened(STATE_FILE_NEW);
    frame->DispatchStateMessage(STATE_FILE_NEW, &opened);
    EXPECT_EQ(bar.GetMode(), STATE_MODE_ERASE);
    SCMode::SetMode(savedMode);
}

}  // namespace

namespace {

// The mnemonics of one drop-down and of each drop-down below it, each unique
// among its siblings: a letter typed in an open menu reaches one item only.
void ExpectUniqueMnemonics(const CMenu& menu, const std::string& path) {
    // The map holds, for each lowercased key, the item text that claimed it, so a clash can name
    // both items.
    std::map<char, std::string> taken;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const std::string text = menu.GetMenuString(i);
        // A doubled ampersand is a literal character, so the search skips past the pair; the first
        // single ampersand is the mnemonic, and the loop stops there.
        for (size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size(); at = text.find('&', at + 2)) {
            if (text[at + 1] == '&')
                continue;
            // Keys are compared in lower case, so "&Save" and "&show" would count as a clash.
            const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
            const auto [it, fresh] = taken.emplace(key, text);
            EXPECT_TRUE(fresh) << path << ": \"" << text << "\" and \"" << it->second << "\" share " << key;
            break;
        }
        // Each submenu is checked with its own map, so a letter only has to be unique among its
        // siblings. The path grows so that messages show where the clash is.
        if (const CMenu* sub = menu.GetSubMenu(i))
            ExpectUniqueMnemonics(*sub, path + " > " + text);
    }
}

TEST(MainMenus, TheViewMenusMnemonicsAreUnique) {
    constexpr UINT kDocumentMenu = 131;
    // Both the main frame's menu and the document menu must contain a View drop-down whose
    // mnemonics do not clash.
    for (UINT id : {IDR_MAINFRAME, kDocumentMenu}) {
        const std::unique_ptr<CMenu> menu = LoadMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        bool found = false;
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            if (menu->GetMenuString(i) == "&View" && menu->GetSubMenu(i)) {
                ExpectUniqueMnemonics(*menu->GetSubMenu(i), "menu " + std::to_string(id) + " > &View");
                found = true;
            }
        // The test fails for a menu with no "&View" entry that has a submenu.
        EXPECT_TRUE(found) << id;
    }
}

}  // namespace
