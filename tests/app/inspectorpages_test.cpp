// The Inspector's pages in the whole program: a MIDI file of three staves
// opened in its score window (the notation plug-in loaded from the program's
// PlugIns folder, a fresh profile, the capture devices, the manual clock),
// one note selected, its pages shown and applied as a person applies them,
// judged from what the program shows afterwards: the edit states it sends,
// the score window's image, the pages of the note read again from the saved
// file; and the program's end leaves no page window behind.
#include "app/mainframe.h"
#include "app/staffwrightapp.h"
#include "interface/controls/statebutton.h"
#include "interface/document/opusdoc.h"
#include "interface/inspector/inspector.h"
#include "model/appstates.h"
#include "notation/display/note.h"
#include "model/conductor.h"
#include "model/measure.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "platform/core/clock.h"
#include "platform/core/window.h"
#include "platform/ui/paint.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/propsheet.h"
#include "tests/app/app_support.h"
#include "tests/support/smf_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Controls of the note and general pages, by id.
constexpr int kVoiceList = 13570;
constexpr int kDiamondButton = 13574;
constexpr int kStemUpButton = 13581;
constexpr int kStemDownButton = 13582;
constexpr int kNormalButton = 13573;
constexpr int kOffsetX = 13701;
constexpr int kOffsetY = 13702;
constexpr int kColorWell = 13712;
// View › Inspector (Alt+3).
constexpr UINT kViewInspector = 33282;

// Three staves of four quarter notes each in one 4/4 bar, at 96 ticks a
// quarter: E4s (stems up) in the first, C4s and G3s below.
std::string WriteThreeStaves(const AppTestFolder& folder) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, 96);
    file.Add(conductor);
    const int keys[] = {64, 60, 55};
    std::vector<smf_support::Track> tracks(3);
    for (int staff = 0; staff < 3; ++staff) {
        for (int beat = 0; beat < 4; ++beat)
            tracks[staff].NoteOn(0, staff, keys[staff], 100).NoteOff(96, staff, keys[staff]);
        tracks[staff].End();
        file.Add(tracks[staff]);
    }
    const smf_support::Bytes bytes = file.GetBytes();
    const std::string path = folder.Path("three.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The 1200 states and their items, the 1201 states, as the document's
// performance sends them.
struct EditCounts {
    std::vector<std::vector<int>> edits;   // per 1200: its items' codes
    int done = 0;

    static int OnState(ECBase*, int, void* data, void* user) {
        auto* state = static_cast<SCBase*>(data);
        auto* counts = static_cast<EditCounts*>(user);
        if (state->GetCode() == STATE_EDIT_DONE)
            ++counts->done;
        if (state->GetCode() != STATE_EVENTS_EDITED)
            return 0;
        counts->edits.emplace_back();
        MCPtrList& items = static_cast<SCEventEdit*>(state)->GetEditList();
        for (POSITION pos = items.GetHeadPosition(); pos;)
            counts->edits.back().push_back(static_cast<SCEventEditItem*>(items.GetNext(pos))->GetEditCode());
        return 0;
    }
};

// Dark pixels (each channel under `limit`) of `image`, a row per entry.
std::vector<std::vector<bool>> DarkOf(const QImage& image, int limit = 128) {
    std::vector<std::vector<bool>> dark(image.height(), std::vector<bool>(image.width()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark[y][x] = qRed(pixel) < limit && qGreen(pixel) < limit && qBlue(pixel) < limit;
        }
    return dark;
}

// What changed between two images of the same size, in rows `top` to
// `bottom`: the bounding box of the pixels whose darkness differs (empty
// when none).
QRect ChangedBox(const QImage& before, const QImage& after, int top = 0, int bottom = INT_MAX) {
    const auto a = DarkOf(before);
    const auto b = DarkOf(after);
    QRect box;
    for (int y = std::max(top, 0); y <= bottom && y < before.height() && y < after.height(); ++y)
        for (int x = 0; x < before.width() && x < after.width(); ++x)
            if (a[y][x] != b[y][x])
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink width of each row of `image` from `top` to `bottom` (inclusive),
// between columns `left` and `right`: rightmost less leftmost dark pixel
// plus one, 0 for a row without ink.
std::vector<int> RowWidths(const QImage& image, int top, int bottom, int left, int right) {
    const auto dark = DarkOf(image);
    std::vector<int> widths;
    for (int y = top; y <= bottom; ++y) {
        int first = -1, last = -1;
        for (int x = left; x <= right; ++x)
            if (y >= 0 && y < image.height() && x >= 0 && x < image.width() && dark[y][x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        widths.push_back(first < 0 ? 0 : last - first + 1);
    }
    return widths;
}

// The first row from `top` with ink between `left` and `right`.
int TopInkRow(const QImage& image, int top, int bottom, int left, int right) {
    const std::vector<int> widths = RowWidths(image, top, bottom, left, right);
    for (size_t i = 0; i < widths.size(); ++i)
        if (widths[i] > 0)
            return top + static_cast<int>(i);
    return -1;
}

// The rows of `image` inked along a third of its width: staff lines (drawn
// in grey) and the view's rules.
std::vector<int> LongRows(const QImage& image) {
    const auto dark = DarkOf(image, 224);
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = dark[y][x] ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > image.width() / 3)
            rows.push_back(y);
    }
    return rows;
}

// The five rows of the topmost staff: the first five long rows evenly
// spaced (within a pixel); empty when there is none.
std::vector<int> FirstStaffRows(const QImage& image) {
    const std::vector<int> rows = LongRows(image);
    for (size_t i = 0; i + 4 < rows.size(); ++i) {
        const int gap = rows[i + 1] - rows[i];
        bool even = gap > 2;
        for (size_t k = i + 1; even && k < i + 4; ++k)
            even = std::abs(rows[k + 1] - rows[k] - gap) <= 1;
        if (even)
            return {rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(i) + 5};
    }
    return {};
}

class InspectorPages : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(STAFFWRIGHT_PROGRAM_FOLDER);   // with the notation plug-in
        SaveIntPreference("Views\\Music Score", "Visible", 1);
        app.SetCommandLine({WriteThreeStaves(folder)});
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
        Pump();
        Attach(MCOpusDoc::GetActiveDoc());
        frame->SendMessage(WM_COMMAND, kViewInspector, 0);   // View › Inspector
        Pump();
        inspector = frame->GetPropertiesWnd();
        ASSERT_NE(inspector, nullptr);
    }
    void TearDown() override {
        if (doc)
            doc->GetBaseEvent()->RemoveStateHandler(&EditCounts::OnState, &counts);
        if (frame && CWnd::FromHandle(frame->m_hWnd) == frame) {
            app.CloseAllDocuments(FALSE);
            frame->DestroyWindow();
        }
        app.ExitInstance();
        SetProgramFolder({});
    }

    static void Pump() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            DeliverSentMessages();
        }
    }
    void Attach(MCOpusDoc* document) {
        if (doc)
            doc->GetBaseEvent()->RemoveStateHandler(&EditCounts::OnState, &counts);
        doc = document;
        ASSERT_NE(doc, nullptr);
        doc->GetBaseEvent()->AddStateHandler(&EditCounts::OnState, &counts);
    }
    // The first note of the first staff.
    ECNote* FirstNote() {
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(doc->GetBaseEvent()->GetConductor()->GetMeasure(1, 1));
        return find.GetEvents().IsEmpty() ? nullptr : static_cast<ECNote*>(find.GetEvents().GetHead());
    }
    // The note's display data. It lives in the plug-in: known by its class
    // name, read through its own inline and virtual calls.
    static DCctNote* NoteData(ECNote* note) {
        CObject* object = note->GetData(DK_NOTATION, 0);
        if (!object || std::string(object->GetRuntimeClass()->m_lpszClassName) != "DCctNote")
            return nullptr;
        return static_cast<DCctNote*>(object);
    }
    // Selects `event` alone, as a click of the select tool does.
    void Select(ECBase* event) {
        // The state manager owns the states applied.
        (new SCSelection(event ? STATE_SELECTION_REPLACE : STATE_SELECTION_CLEAR, event))
            ->Apply(static_cast<ECPerformance*>(doc->GetBaseEvent()));
        Pump();
    }
    // The Inspector's tab titled `title` shown, as a click on it shows it; its page.
    CPropertyPage* ShowTab(const std::string& title) {
        for (int i = 0; i < inspector->GetPageCount(); ++i)
            if (inspector->GetPageTitle(i) == title) {
                inspector->GetWidget()->findChild<QTabWidget*>()->setCurrentIndex(i);
                Pump();
                return inspector->GetPage(i);
            }
        return nullptr;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (int i = 0; i < inspector->GetPageCount(); ++i)
            titles.push_back(inspector->GetPageTitle(i));
        return titles;
    }
    // A click on a button of `page`, as the button tells its page.
    static void Click(CPropertyPage* page, int id) {
        CWnd* button = page->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
        Pump();
    }
    static int ButtonState(CPropertyPage* page, int id) {
        auto* button = DYNAMIC_DOWNCAST(MCStateButton, page->GetDlgItem(id));
        return button ? button->GetButtonState() : -1;
    }
    static std::string Text(CPropertyPage* page, int id) {
        std::string text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // Whether Apply is enabled once the program's idle update has run.
    bool ApplyEnabled() {
        app.OnIdle(0);
        CWnd* apply = inspector->GetDlgItem(ID_APPLY_NOW);
        return apply && apply->IsWindowEnabled();
    }
    void Apply() {
        inspector->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
        Pump();
    }
    void Cancel() {
        inspector->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        Pump();
    }
    // The score window's view as the screen shows it now.
    QImage ScoreImage() {
        for (CView* view : doc->GetViews())
            if (view->GetRuntimeClass()->m_lpszClassName == std::string("CCantrel")) {
                view->UpdateWindow();
                Pump();
                const QImage* surface = platform_detail::WindowSurface(*view);
                return surface ? surface->copy() : QImage();
            }
        return {};
    }

    AppTestFolder folder;
    CPromptScript prompts;
    CManualClock clock{1000};
    CStaffwrightApp app;
    CMainFrame* frame = nullptr;
    CPropertiesWnd* inspector = nullptr;
    MCOpusDoc* doc = nullptr;
    EditCounts counts;
};

TEST_F(InspectorPages, ANoteMadeDiamondStemDownAndRaisedShowsSoAndTheNativeFileKeepsIt) {
    ECNote* note = FirstNote();
    ASSERT_NE(note, nullptr);
    Select(note);
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Note Properties", "General Properties"}));

    // Apply on an unchanged page sends nothing.
    CPropertyPage* page = ShowTab("Note Properties");
    ASSERT_NE(page, nullptr);
    Apply();
    EXPECT_TRUE(counts.edits.empty());

    // Cancel after a change: the page shows the note's own look again, nothing sent.
    Click(page, kDiamondButton);
    Cancel();
    EXPECT_TRUE(counts.edits.empty());
    EXPECT_EQ(ButtonState(page, kNormalButton), 1);
    EXPECT_EQ(ButtonState(page, kDiamondButton), 0);

    // Diamond and Stem Down: one 1200 with one kind-2 item, one 1201; the
    // note is drawn again (its head and its stem, nothing else of its staff
    // changes), and the staves below step down to make room for the stem as
    // the reopened page does.
    Select(nullptr);   // drawn unselected
    const QImage plain = ScoreImage();
    ASSERT_FALSE(plain.isNull());
    if (const char* keep = std::getenv("INSPECTOR_TEST_IMAGE"))
        plain.save(keep);
    Select(note);
    page = ShowTab("Note Properties");
    ASSERT_NE(page, nullptr);
    Click(page, kDiamondButton);
    Click(page, kStemDownButton);
    Apply();
    ASSERT_EQ(counts.edits.size(), 1u);
    EXPECT_EQ(counts.edits[0], std::vector<int>{2});
    EXPECT_EQ(counts.done, 1);
    Select(nullptr);   // drawn unselected
    const QImage diamond = ScoreImage();
    const std::vector<int> lines = FirstStaffRows(plain);
    ASSERT_EQ(lines.size(), 5u);
    const double space = (lines[4] - lines[0]) / 4.0;   // one staff space (a notehead's height), in pixels
    const QRect changed = ChangedBox(plain, diamond, lines[0] - 2 * static_cast<int>(space),
                                     lines[4] + 3 * static_cast<int>(space));
    ASSERT_FALSE(changed.isEmpty()) << "the note is drawn anew";
    EXPECT_LT(changed.width(), 4 * space) << "only the note changed in its staff";
    EXPECT_EQ(FirstStaffRows(diamond), lines) << "its staff stays";
    const std::vector<int> below = LongRows(diamond);
    ASSERT_EQ(below.size(), LongRows(plain).size());
    EXPECT_GT(below.back(), LongRows(plain).back()) << "the staves below make room for the stem";

    // The head drawn is the music font's black diamond.
    ASSERT_NE(NoteData(note), nullptr);
    EXPECT_EQ(NoteData(note)->GetFontFromType(), 192u);
    const int bandTop = lines[4] - static_cast<int>(space);
    const int bandBottom = lines[4] + static_cast<int>(space);
    // And the stem now goes down: ink below the bottom line, none high above it.
    EXPECT_EQ(TopInkRow(diamond, lines[0] - 2 * static_cast<int>(space), lines[4] - static_cast<int>(space),
                        changed.left(), changed.right()),
              -1)
        << "no stem above the head";
    EXPECT_GT(TopInkRow(diamond, lines[4] + static_cast<int>(space), lines[4] + 3 * static_cast<int>(space),
                        changed.left(), changed.right()),
              0)
        << "a stem below the head";

    // Y 4 on the general page: the head's ink 4 tenths of a notehead higher.
    Select(note);
    page = ShowTab("General Properties");
    ASSERT_NE(page, nullptr);
    CWnd* field = page->GetDlgItem(kOffsetY);
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    QTest::keyClick(field->GetWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field->GetWidget(), "4");
    Pump();
    Apply();
    ASSERT_EQ(counts.edits.size(), 2u);
    EXPECT_EQ(counts.edits[1], std::vector<int>{2});
    EXPECT_EQ(counts.done, 2);
    Select(nullptr);
    const QImage raised = ScoreImage();
    ASSERT_FALSE(ChangedBox(diamond, raised).isEmpty()) << "the note moved";
    const int headTop = TopInkRow(diamond, bandTop, bandBottom, changed.left(), changed.right());
    const int raisedTop = TopInkRow(raised, bandTop - static_cast<int>(space), bandBottom, changed.left(),
                                    changed.right());
    ASSERT_GE(headTop, 0);
    EXPECT_NEAR(headTop - raisedTop, 0.4 * space, 1.0) << "4 tenths of a notehead higher";

    // Saved in the native format, closed, opened again: the pages show the
    // diamond, the stem down and the offset (0, 4).
    const std::string path = folder.Path("three.mmm");
    doc->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    app.CloseAllDocuments(FALSE);
    Pump();
    doc = nullptr;
    Attach(static_cast<MCOpusDoc*>(app.OpenDocumentFile(path.c_str())));
    Pump();
    {
        // The staff lines, from the top staff's top line down: where the
        // edited page drew them, but for the room the raise gave back (the
        // stem ends 4 tenths higher; an edit widens a staff's room, only a
        // new layout narrows it).
        const std::vector<int> edited = LongRows(raised);
        const std::vector<int> reopened = LongRows(ScoreImage());
        const int editedTop = FirstStaffRows(raised).at(0);
        const int reopenedTop = FirstStaffRows(ScoreImage()).at(0);
        ASSERT_EQ(reopened.size(), edited.size());
        for (size_t i = 0; i < edited.size(); ++i)
            if (edited[i] >= editedTop)
                EXPECT_NEAR(reopened[i] - reopenedTop, edited[i] - editedTop, 0.5 * space) << "row " << i;
    }
    note = FirstNote();
    ASSERT_NE(note, nullptr);
    Select(note);
    page = ShowTab("Note Properties");
    ASSERT_NE(page, nullptr);
    DCctNote* data = NoteData(note);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNoteheadStyle(), 2);
    EXPECT_EQ(data->GetStemDirection(), 1);
    EXPECT_EQ(data->GetStemSide(), 0);
    EXPECT_EQ(data->GetOffset(), CPoint(0, 4));
    EXPECT_EQ(ButtonState(page, kDiamondButton), 1);
    EXPECT_EQ(ButtonState(page, kStemDownButton), 1);
    EXPECT_EQ(ButtonState(page, kStemUpButton), 0);
    page = ShowTab("General Properties");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, kOffsetX), "0");
    EXPECT_EQ(Text(page, kOffsetY), "4");
}

// The voice list of the note page chosen from as a user chooses: the down
// arrow takes the note from voice 1 into voice 2, a click on "1" brings it
// back. Each choice enables Apply, Apply moves the note, and the page, shown
// again, shows the voice it went to.
TEST_F(InspectorPages, AVoiceChosenByKeysOrMouseMovesTheNoteIntoIt) {
    ECNote* note = FirstNote();
    ASSERT_NE(note, nullptr);
    const unsigned track = note->GetVoiceTrack()->GetValue() & 0x7FF0;
    const struct {
        const char* name;
        bool byKey;   // the down arrow, else a click on "1"
        int voice;    // the note's voice after Apply (the list shows voice + 1)
    } steps[] = {
        {"down arrow to \"2\"", true, 1},
        {"click on \"1\"", false, 0},
    };
    for (const auto& step : steps) {
        Select(note);
        CPropertyPage* page = ShowTab("Note Properties");
        ASSERT_NE(page, nullptr) << step.name;
        CWnd* voices = page->GetDlgItem(kVoiceList);
        auto* list = voices ? qobject_cast<QListWidget*>(voices->GetWidget()) : nullptr;
        ASSERT_NE(list, nullptr) << step.name;
        EXPECT_EQ(list->currentRow(), 1 - step.voice) << step.name << ": the note's voice before";
        EXPECT_FALSE(ApplyEnabled()) << step.name;
        counts = {};

        if (step.byKey) {
            voices->SetFocus();
            QTest::keyClick(list, Qt::Key_Down);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(0)).center());
        }
        Pump();
        EXPECT_EQ(list->currentRow(), step.voice) << step.name;
        EXPECT_TRUE(ApplyEnabled()) << step.name << ": a chosen voice is a change to apply";
        Apply();
        ASSERT_EQ(counts.edits.size(), 1u) << step.name;
        EXPECT_EQ(counts.edits[0], (std::vector<int>{103, 2})) << step.name << ": the voice edit, then the look";
        EXPECT_EQ(counts.done, 1) << step.name;
        EXPECT_EQ(note->GetVoiceTrack()->GetValue(), track | static_cast<unsigned>(step.voice)) << step.name;

        Select(nullptr);
        Select(note);
        page = ShowTab("Note Properties");
        ASSERT_NE(page, nullptr) << step.name;
        list = qobject_cast<QListWidget*>(page->GetDlgItem(kVoiceList)->GetWidget());
        EXPECT_EQ(list->currentRow(), step.voice) << step.name << ": the page shows the voice the note went to";
    }
}

// Each window of a page lives until the program ends, its colour well's
// pop-up too: none may be left for the records' own end, after the
// user-interface thread's data is gone.
TEST_F(InspectorPages, TheProgramsEndLeavesNoWindowOfTheGeneralPageOrItsColourWell) {
    ECNote* note = FirstNote();
    ASSERT_NE(note, nullptr);
    Select(note);
    CPropertyPage* page = ShowTab("General Properties");
    ASSERT_NE(page, nullptr);
    CWnd* well = page->GetDlgItem(kColorWell);
    ASSERT_NE(well, nullptr);
    // A click opens the well's pop-up, which holds the capture.
    QTest::mouseClick(well->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Pump();
    CWnd* popup = CWnd::GetCapture();
    ASSERT_NE(popup, nullptr);
    ASSERT_STREQ(popup->GetRuntimeClass()->m_lpszClassName, "SECPopupColorWell");
    const std::vector<HWND> windows = {page->m_hWnd, well->m_hWnd, popup->m_hWnd};

    // The program ends as closing its main window ends it.
    doc->GetBaseEvent()->RemoveStateHandler(&EditCounts::OnState, &counts);
    doc = nullptr;
    frame->PostMessage(WM_CLOSE);
    app.Run();
    frame = nullptr;
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(CWnd::FromHandle(windows[i]), nullptr) << i;
}

}  // namespace
