// The general preferences in the whole program: the sheets opened from the
// View menu, the General and Workspace pages worked as a person works them,
// judged from the profile's lines and from what the program does then.
#include "tests/app/prefsheet_support.h"

#include "app/clientwnd.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/conductor.h"
#include "model/notes.h"
#include "model/preferences.h"
#include "notation/view/cantrel.h"
#include "platform/ui/paint.h"
#include "preferences/generalpages.h"
#include "tests/support/smf_support.h"

#include <QImage>

#include <algorithm>
#include <fstream>

using prefs_test::PrefsProgram;
using prefs_test::PrefsSheet;

namespace {

// Fixture for the General sheet's tests; each test opens files, runs the sheet through RunSheet,
// then checks profile lines and the program's state.
class GeneralPrefs : public PrefsProgram {
protected:
    // The document's notation view; null when its score window is not open.
    static CCantrel* ScoreView(MCOpusDoc* doc) {
        if (!doc)
            return nullptr;
        // Compares each view's runtime class name by content with "CCantrel" and returns the first
        // match, so a document with several views still yields its score view.
        for (CView* view : doc->GetViews())
            if (view->GetRuntimeClass()->m_lpszClassName == std::string("CCantrel"))
                return static_cast<CCantrel*>(view);
        return nullptr;
    }
    // A one-note file opened in its score window.
    MCOpusDoc* OpenScore() {
        // Storing Visible before opening makes the file open straight into its score window; the
        // expectation below does not stop the test, so callers check the view again.
        SaveIntPreference("Views\\Music Score", "Visible", 1);
        MCOpusDoc* doc = OpenFile(folder.WriteMidiFile("one.mid"));
        EXPECT_NE(ScoreView(doc), nullptr);
        return doc;
    }
    // The pixels of the score window's view that are plainly red.
    static int RedPixels(CCantrel* view) {
        // Invalidate then UpdateWindow forces a full repaint, and Pump lets the queued paint
        // messages run, so the surface holds the current drawing before it is counted.
        view->Invalidate(TRUE);
        view->UpdateWindow();
        prefs_test::Pump();
        const QImage* surface = platform_detail::WindowSurface(*view);
        int red = 0;
        // With no surface the loop never runs and the count is 0.
        for (int y = 0; surface && y < surface->height(); ++y)
            for (int x = 0; x < surface->width(); ++x) {
                const QRgb pixel = surface->pixel(x, y);
                // Only strong reds count: (255,0,0) adds one, while a pink (255,100,100) or an
                // orange (230,120,0) adds nothing.
                red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
            }
        return red;
    }
};

TEST_F(GeneralPrefs, TheGeneralSheetHoldsGeneralAndWorkspaceAndNoSequencerItemShows) {
    const std::map<UINT, std::string> items = PrefsMenuItems();
    // Menu commands are kPrefsMenuFirst plus the category, and the ASSERT stops the test before
    // at() would throw on a missing item.
    ASSERT_TRUE(items.count(prefs_test::kPrefsMenuFirst + PREFS_GENERAL));
    EXPECT_EQ(items.at(prefs_test::kPrefsMenuFirst + PREFS_GENERAL), "General...");
    EXPECT_FALSE(items.count(prefs_test::kPrefsMenuFirst + PREFS_SEQUENCER));
    std::string caption;
    std::vector<std::string> titles;
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [&](PrefsSheet& sheet) {
        sheet.GetSheet().GetWindowText(caption);
        titles = sheet.Titles();
    }));
    EXPECT_EQ(caption, "General Preferences");
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Workspace"}));
}

// Every category's pages, as the program registers them. Needs the device and
// notation pages as well: the branches that bring them complete the table.
TEST_F(GeneralPrefs, EachCategoryShowsItsRegisteredPages) {
    // Skips the whole test unless every page class is registered by name, since the table below
    // expects all of their tabs.
    for (const char* name : {"CPrefsPgMidiPlay", "CPrefsPgMetronome", "CPrefsPgCantrel", "CPrefsPgNotation"})
        if (!CRuntimeClass::FromName(name))
            GTEST_SKIP() << name << " is not built yet";
    const struct { int category; const char* item; const char* caption; std::vector<std::string> tabs; } rows[] = {
        {PREFS_GENERAL, "General...", "General Preferences", {"General", "Workspace"}},
        {PREFS_DEVICES, "Devices...", "Device Preferences", {"Midi Out", "Midi In", "Midi Thru", "Metronome"}},
        {PREFS_MUSICSCORE, "Music Score...", "MusicScore Preferences", {"Music Score", "Font", "Notation"}},
    };
    const std::map<UINT, std::string> items = PrefsMenuItems();
    // Exactly one menu item per row of the table.
    EXPECT_EQ(items.size(), 3u);
    EXPECT_FALSE(items.count(prefs_test::kPrefsMenuFirst + PREFS_SEQUENCER));
    for (const auto& row : rows) {
        const UINT command = prefs_test::kPrefsMenuFirst + static_cast<UINT>(row.category);
        // A missing item compares as "" rather than throwing from at(), so the failure names the
        // row.
        EXPECT_EQ(items.count(command) ? items.at(command) : "", row.item);
        std::string caption;
        std::vector<std::string> titles;
        EXPECT_TRUE(RunSheet(row.category, [&](PrefsSheet& sheet) {
            sheet.GetSheet().GetWindowText(caption);
            titles = sheet.Titles();
        })) << row.item;
        EXPECT_EQ(caption, row.caption);
        EXPECT_EQ(titles, row.tabs) << row.item;
    }
    EXPECT_EQ(InitPrefs(), 6);
}

// Sixty 4/4 bars of one whole note each, at 120 crotchets a minute: two
// seconds a bar.
std::string WriteLongSong(const AppTestFolder& folder) {
    smf_support::Track conductor;
    // 500000 microseconds a quarter is 120 a minute; 4 and 2 give 4 over 2 to the power 2, that is
    // 4/4.
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track notes;
    // Each note lasts 4 × 96 = 384 ticks, one bar at 96 ticks a quarter, so the 60 bars take 120
    // seconds.
    for (int bar = 0; bar < 60; ++bar)
        notes.NoteOn(0, 0, 60, 100).NoteOff(4 * 96, 0, 60);
    notes.End();
    smf_support::File file(1, 96);
    file.Add(conductor);
    file.Add(notes);
    const smf_support::Bytes bytes = file.GetBytes();
    const std::string path = folder.Path("long.mid");
    // Binary mode keeps the bytes exactly as built.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST_F(GeneralPrefs, FollowMusicOffIsStoredAndPlaybackNoLongerScrollsTheScore) {
    SaveIntPreference("Views\\Music Score", "Visible", 1);
    MCOpusDoc* doc = OpenFile(WriteLongSong(folder));
    ASSERT_NE(doc, nullptr);
    CCantrel* view = ScoreView(doc);
    ASSERT_NE(view, nullptr);
    // Following is on when nothing is stored.
    ASSERT_EQ(view->IsFollowScore(), 1);
    // The play position in bar 50, while following: the score scrolls there.
    const CPoint top = view->GetScrollPosition();
    auto playAt = [&](float seconds) {
        (new SCTime(STATE_TIME_POSITION, MCTime(seconds)))->Apply(doc->GetBaseEvent());
        prefs_test::Pump();
    };
    // 99 seconds at two seconds a bar falls in bar 50.
    playAt(99.0f);
    const CPoint far = view->GetScrollPosition();
    ASSERT_NE(far, top) << "following scrolls past page 1";
    playAt(0.5f);   // and back to bar 1
    const CPoint start = view->GetScrollPosition();
    // Returning to bar 1 shows following moves both ways, so the unchanged position at the end
    // shows following switched off.
    ASSERT_NE(start, far);

    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("General"), nullptr);
        EXPECT_TRUE(sheet.IsChecked(IDC_PREFS_FOLLOWSCORE)) << "on with nothing stored";
        sheet.SetCheck(IDC_PREFS_FOLLOWSCORE, false);
        sheet.OK();
    }));
    // OK writes the page's other values too: PlayNotes and AutoRewind appear as 1 although only
    // FollowScore was changed.
    EXPECT_EQ(IniValue("Settings", "FollowScore"), "0");
    EXPECT_EQ(IniValue("Settings", "PlayNotes"), "1");
    EXPECT_EQ(IniValue("Sequencer", "AutoRewind"), "1");
    // One preferences notification for the single OK.
    EXPECT_EQ(PrefsStates(), 1);
    EXPECT_EQ(view->IsFollowScore(), 0);
    playAt(99.0f);
    // Compared with start because the last followed move was back to bar 1.
    EXPECT_EQ(view->GetScrollPosition(), start) << "the score stays where it was";
}

TEST_F(GeneralPrefs, MusicScoreCheckedOpensTheNextFileInItsScoreWindow) {
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("General"), nullptr);
        const std::vector<std::string> views = sheet.Items(IDC_PREFS_VIEWS);
        const auto score = std::find(views.begin(), views.end(), "Music Score");
        ASSERT_NE(score, views.end());
        // Selects the Music Score row by its position in the list.
        sheet.Choose(IDC_PREFS_VIEWS, static_cast<int>(score - views.begin()));
        // Space toggles the selected row's check, which marks the page modified.
        sheet.Key(IDC_PREFS_VIEWS, VK_SPACE);
        EXPECT_TRUE(sheet.Page().IsModified());
        sheet.OK();
    }));
    EXPECT_EQ(IniValue("Views\\Music Score", "Visible"), "1");
    MCOpusDoc* doc = OpenFile(folder.WriteMidiFile("next.mid"));
    CCantrel* view = ScoreView(doc);
    ASSERT_NE(view, nullptr);
    // The file's score frame is shown, not merely created.
    EXPECT_TRUE(view->GetParentFrame()->IsWindowVisible());
}

TEST_F(GeneralPrefs, ImageTwoBecomesTheWallpaperBehindTheDocuments) {
    // Image number 0 means the first picture when nothing is stored.
    ASSERT_EQ(frame->GetClientWnd().GetImageNumber(), 0) << "the first picture with nothing stored";
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Workspace"), nullptr);
        EXPECT_EQ(sheet.Items(IDC_PREFS_IMAGES),
                  (std::vector<std::string>{"<None>", "Manuscript Paper", "Slate", "Linen"}));
        ASSERT_TRUE(sheet.Choose(IDC_PREFS_IMAGES, std::string("Linen")));
        sheet.OK();
    }));
    // The stored number leaves <None> out: Linen, fourth in the list, is stored as 2.
    EXPECT_EQ(IniValue("Settings\\Background", "Image"), "2");
    EXPECT_EQ(IniValue("Settings\\Background", "Module"), "Wallpaper.DLL");
    CClientWnd& client = frame->GetClientWnd();
    EXPECT_EQ(client.GetImageNumber(), 2);
    ASSERT_NE(client.GetWallpaper(), nullptr);
    EXPECT_EQ(client.GetWallpaper()->GetDimensions(), CSize(96, 96));
}

TEST_F(GeneralPrefs, ARedSelectionWellDrawsSelectionsRed) {
    MCOpusDoc* doc = OpenScore();
    CCantrel* view = ScoreView(doc);
    ASSERT_NE(view, nullptr);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    // Collects the note events of the measure from GetMeasure(1, 1); the one-note file must yield
    // at least one.
    find.Apply(doc->GetBaseEvent()->GetConductor()->GetMeasure(1, 1));
    ASSERT_FALSE(find.GetEvents().IsEmpty());
    (new SCSelection(STATE_SELECTION_REPLACE, static_cast<ECBase*>(find.GetEvents().GetHead())))
        ->Apply(doc->GetBaseEvent());
    prefs_test::Pump();
    // The default selection colour is green, so no pixel passes the red test.
    EXPECT_EQ(RedPixels(view), 0) << "selected in green";

    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Workspace"), nullptr);
        // The grid opens on the colour in force, green; red is the cell before it.
        sheet.Click(IDC_PREFS_SELECTION);
        PrefsSheet::Key(CWnd::GetCapture(), VK_LEFT);
        PrefsSheet::Key(CWnd::GetCapture(), VK_RETURN);
        EXPECT_TRUE(sheet.Page().IsModified());
        sheet.OK();
    }));
    // 255 is pure red as a Windows COLORREF, with red in the low byte.
    EXPECT_EQ(IniValue("Settings\\Color", "Selection"), "255");
    // Highlight is written too, since OK stores the whole page.
    EXPECT_EQ(IniValue("Settings\\Color", "Highlight"), "16711680");
    EXPECT_EQ(SCSelection::GetColor(), 255u);
    EXPECT_GT(RedPixels(view), 0) << "the selected note drawn red";
}

TEST_F(GeneralPrefs, ApplyWritesAndTellsOnceAndTheSheetStays) {
    OpenFile(folder.WriteMidiFile("one.mid"));
    bool open = false;
    std::string written;
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("General"), nullptr);
        sheet.SetCheck(IDC_PREFS_PLAYNOTES, false);
        sheet.Apply();
        // Read inside the callback because the sheet is closed once RunSheet returns.
        open = sheet.IsOpen();
        written = IniValue("Settings", "PlayNotes");
        EXPECT_EQ(PrefsStates(), 1);
        // Cancel after Apply keeps the applied values and sends no second notification.
        sheet.Cancel();
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(written, "0");
    EXPECT_EQ(PrefsStates(), 1) << "Cancel after Apply tells nothing more";
}

TEST_F(GeneralPrefs, CancelAfterChangesKeepsOnlyThePageShown) {
    ASSERT_NE(OpenFile(folder.WriteMidiFile("one.mid")), nullptr);
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("General"), nullptr);
        sheet.SetCheck(IDC_PREFS_FOLLOWSCORE, false);
        ASSERT_NE(sheet.Show("Workspace"), nullptr);
        sheet.Choose(IDC_PREFS_IMAGES, std::string("Slate"));
        EXPECT_TRUE(sheet.Page().IsModified());
        sheet.Cancel();
    }));
    // Cancel stores none of the changes; the only key left records the page last shown, 1 here
    // because Workspace, the second tab, was last shown.
    EXPECT_EQ(IniKeys("Settings"), std::vector<std::string>{"General Preferences"});
    EXPECT_EQ(IniValue("Settings", "General Preferences"), "1");
    EXPECT_FALSE(IniHas("Settings\\Background", "Image"));
    EXPECT_FALSE(IniHas("Sequencer", "AutoRewind"));
    // No notification, because nothing was applied.
    EXPECT_EQ(PrefsStates(), 0);
}

}  // namespace
