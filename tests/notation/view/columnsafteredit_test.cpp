// After an edit in a score window, every head and rest stands in the column
// a fresh notation of the piece, read back, draws it in: an edit lays its
// measures out again in place, and each element they show is placed again
// from their rulers, whatever time it was struck at.
#include "interface/glyphbox/glyphbox.h"
#include "notation/pages/notepages.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_beside.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_COLUMNSAFTEREDIT_MAIN = 29529;
constexpr UINT IDR_COLUMNSAFTEREDIT_DOC = 29530;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_COLUMNSAFTEREDIT_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_COLUMNSAFTEREDIT_DOC, kDocMenu);

constexpr int kQuarter = 256;   // the file's ticks, and the page's

class ColumnsAfterEditTest : public view_test::DragView {
protected:
    ColumnsAfterEditTest() : DragView(IDR_COLUMNSAFTEREDIT_MAIN, IDR_COLUMNSAFTEREDIT_DOC) {}

    void Open(const std::vector<notation_test::PlayedNote>& notes, notation_test::Meter meter = {}) {
        gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, meter)));
    }
    // The piece read makes its one staff a grand staff, as the Staff page does.
    static void GrandStaff(MCOpusDoc* read) {
        constexpr unsigned char kGrand = 1;
        if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
            staff->SetStaffType(kGrand);
    }
    void TearDown() override {
        inspector.Close();
        DragView::TearDown();
    }
    // Voice 2 chosen for `note` in the Inspector's voice list by a click,
    // and applied.
    void ChooseSecondVoice(ECNote* note) {
        CPropertiesWnd* window = inspector.Open(main, performance);
        ASSERT_NE(window, nullptr);
        MCOpusDoc::SetActiveDoc(document);
        Select({note});
        auto* page = page_test::InspectorBeside::Shown<PCctNote>(window);
        ASSERT_NE(page, nullptr);
        CWnd* control = page->GetDlgItem(IDC_NOTE_VOICE);
        auto* list = control ? qobject_cast<QListWidget*>(control->GetWidget()) : nullptr;
        ASSERT_TRUE(list && list->count() >= 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        Settle();
        page_test::InspectorBeside::Apply(*window);
        Settle();
        ASSERT_EQ(note->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
    }
    // `key`'s note copied and pasted at the start of bar `bar`.
    void PasteAtBar(int key, int bar) {
        Select({NoteOf(key)});
        CtrlKey('C');
        Click(StaffPoint(bar, 0) + CSize(0, -40));
        CtrlKey('V');
        Settle();
    }

    std::unique_ptr<notation_test::DurationGate> gate;
    tool_test::PaletteBeside palette;
    page_test::InspectorBeside inspector;   // made for the first edit through it
};

// One treble staff in 4/4, played: E4 struck 13 ticks before bar 3 and shown
// at its start. A-flat 5 pasted at bar 3's start stands in a voice of its
// own beside E4, its flat widening the bar's first column: E4, struck
// before the bar the edit laid out again, kept the place it had had left of
// the flat.
TEST_F(ColumnsAfterEditTest, ANoteStruckBeforeItsBarMovesWithAColumnAPasteWidens) {
    constexpr int kE4 = 64, kAb5 = 80;
    Open({{67, 5, 391}, {kAb5, 1308, 573}, {kE4, 2035, 143}, {61, 2575, 900}});
    ASSERT_TRUE(DrawnAsAfresh());
    PasteAtBar(kAb5, 3);
    std::vector<int> starts;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (GetPlayedKey(note) == kAb5)
            starts.push_back(note->GetTime()->GetTicks(kQuarter));
    ASSERT_EQ(starts, (std::vector<int>{1308, 2048})) << "pasted at bar 3's start";
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 4/4 on the grid: bar 2 opens with F sharp 4, its
// sharp the room before the bar's first column, and ends with a triplet
// the palette makes of B4. Every edit in the bar lays it out again; each
// took the triplet's marks to the end they had reached before, so that
// after a few edits the bar's marks stood past what a measure's width
// holds and were scaled down, the first column into its sharp's room.
TEST_F(ColumnsAfterEditTest, AMeasureWithATripletKeepsItsFirstColumnThroughRepeatedEdits) {
    constexpr int kFs4 = 66, kG4 = 67, kB4 = 71;
    Open({{60, 0, 512}, {64, 512, 512}, {kFs4, 1024, 256}, {kG4, 1280, 256}, {69, 1536, 256}, {kB4, 1792, 256},
          {72, 2048, 1024}});
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    Click(HeadPoint(NoteOf(kB4)));
    Settle();
    BackToSelect();
    ASSERT_FALSE(doc_support::FindEvents(Measure(2), ET_TUPLET).empty()) << "a triplet in bar 2";
    ASSERT_TRUE(DrawnAsAfresh());
    for (int edit = 0; edit < 12; ++edit) {
        Select({NoteOf(edit % 2 ? kG4 + 1 : kG4)});
        CtrlKey(edit % 2 ? VK_DOWN : VK_UP);
    }
    ASSERT_NE(NoteOf(kG4), nullptr) << "G4 back where it was";
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 3/4: C5, a quarter rest, then A4 and G4 eighths, E4
// struck with G4 and given voice 2 in the Inspector. Voice 2 rests a
// quarter, a quarter and an eighth before E4; its second quarter rest is
// shown once with the first voice's, in the middle of the staff. A4 then
// raised a semitone lays the bar out again: the rest voice 2 kept on beat
// 1 was stretched over the place of the one shown with the first voice's,
// and stood as a half rest beside that rest, now drawn low as the first
// voice's own.
TEST_F(ColumnsAfterEditTest, ARestShownForTwoVoicesStaysOneThroughALaterEditInItsBar) {
    constexpr int kC5 = 72, kA4 = 69, kG4 = 67, kE4 = 64;
    Open({{kC5, 0, 256}, {kA4, 512, 128}, {kG4, 640, 128}, {kE4, 640, 128}, {kC5, 768, 768}},
         notation_test::Meter{3, 2});
    ChooseSecondVoice(NoteOf(kE4));
    ASSERT_TRUE(DrawnAsAfresh());
    Select({NoteOf(kA4)});
    CtrlKey(VK_UP);
    ASSERT_EQ(NoteOf(kA4), nullptr) << "A4 raised";
    EXPECT_TRUE(DrawnAsAfresh());
}

// A grand staff in 3/4, played: the bass's bar 2 beams G2, held over from
// bar 1, two sixteenth rests and A2, its stems up, the rests under the
// beam near the edge of its clearance. A note of a chord in bar 3 dragged
// a step down refits the system, and bar 2's columns stand a little apart
// from where the piece opened again spaces them: the first rest, measured
// against the beam by its column, stepped a space further down than on
// the page opened again.
TEST_F(ColumnsAfterEditTest, ARestUnderABeamStandsAsAfreshWhenAnEditRefitsItsSystem) {
    constexpr int kAb4 = 68;
    const std::vector<notation_test::PlayedNote> notes = {
        {69, 0, 238},      {76, 393, 302},   {64, 682, 593},    {68, 679, 353},   {71, 679, 266},
        {64, 685, 373},    {64, 1111, 680},  {73, 2067, 110},   {kAb4, 2177, 716}, {72, 2175, 757},
        {75, 2174, 1228},  {kAb4, 2174, 778}, {51, 0, 276},     {43, 490, 281},   {45, 988, 808}};
    gate = std::make_unique<notation_test::DurationGate>(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{3, 2}),
                          GrandStaff));
    ASSERT_TRUE(DrawnAsAfresh());
    constexpr int kStruck = 2174;
    auto struckAt = [&](int key) -> ECNote* {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key && note->GetTime()->GetTicks(kQuarter) == kStruck)
                return static_cast<ECNote*>(note);
        return nullptr;
    };
    ECNote* pressed = struckAt(kAb4);
    ASSERT_NE(pressed, nullptr);
    const int tick = kStruck - 2 * 768;
    const int step = PitchPoint(3, tick, 69).y - PitchPoint(3, tick, 67).y;
    CDragScript drag;
    DragSelected(drag, {pressed}, pressed, view, HeadPoint(pressed) + CSize(0, -step), 0);
    ASSERT_NE(struckAt(kAb4 - 2), nullptr) << "a step down";
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 3/4: D4 a half, F3 struck on the sixteenth after
// beat 3 and given voice 2 in the Inspector, C sharp 4 on the eighth after
// beat 3 in the first voice. Voice 2 rests two quarters and a sixteenth
// before F3. D4 dragged up to G4 on the half beat after beat 2 goes beside
// C sharp 4, and the first voice rests two quarters where D4 stood, shown
// once with voice 2's. The drag rests the bar twice: the second time voice
// 2 had kept only its sixteenth (its quarters shown with the first voice's)
// and the gap in front of it was rested alone, as a half rest, where a
// fresh notation rests the whole silence as two quarters; the first
// voice's quarters then stood for themselves, high, beside the half rest.
TEST_F(ColumnsAfterEditTest, ASilenceOpenedInFrontOfAKeptRestIsRestedAsAfresh) {
    constexpr int kD4 = 62, kF3 = 53;
    Open({{kD4, 0, 512}, {kF3, 576, 192}, {61, 640, 128}, {67, 768, 768}}, notation_test::Meter{3, 2});
    ChooseSecondVoice(NoteOf(kF3));
    ASSERT_TRUE(DrawnAsAfresh());
    ECNote* pressed = NoteOf(kD4);
    CDragScript drag;
    DragSelected(drag, {pressed}, pressed, view, PitchPoint(1, 384, 67), 0);
    ASSERT_EQ(NoteOf(kD4), nullptr) << "D4 dragged";
    EXPECT_TRUE(DrawnAsAfresh());
}

// A grand staff in 4/4, played: bar 1 opens with a chord holding A-flat 4
// twice, C5 and E-flat 5, and bar 3 with a chord of D4, F sharp 4 and A4.
// C5 dragged out of bar 1's chord into bar 3 narrows bar 1 below the width
// it had, and the system it stands in is fitted again in place: every bar
// of the system was spaced anew, but only the edited ones were placed
// again, and the heads of the others stood where their columns had been.
TEST_F(ColumnsAfterEditTest, AnEditThatRefitsItsSystemPlacesEveryBarOfItAgain) {
    constexpr int kC5 = 72;
    const std::vector<notation_test::PlayedNote> notes = {
        {68, 34, 558},   {kC5, 32, 599},  {75, 37, 660},   {68, 37, 552},   {71, 763, 864},
        {60, 1388, 332}, {66, 1636, 526}, {70, 1634, 476}, {73, 1635, 499}, {66, 1630, 391},
        {62, 2043, 426}, {66, 2041, 441}, {69, 2044, 410}, {69, 2417, 161}, {73, 2672, 1177},
        {54, 3, 1300},   {44, 1002, 552}, {47, 1525, 1059}, {54, 2273, 1036}};
    gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, {}), GrandStaff));
    ASSERT_TRUE(DrawnAsAfresh());
    ECNote* pressed = static_cast<ECNote*>(NoteOf(kC5));
    ASSERT_NE(pressed, nullptr);
    CDragScript drag;
    DragSelected(drag, {pressed}, pressed, view, HeadPoint(pressed) + CSize(365, 0), 0);
    std::vector<int> starts;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (GetPlayedKey(note) == kC5)
            starts.push_back(note->GetTime()->GetTicks(kQuarter));
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_GE(starts[0], 2048) << "dragged into bar 3";
    // The heads: the rest of the second voice the drop makes in bar 3 is
    // another matter.
    EXPECT_TRUE(DrawnAsAfresh(true));
}

}  // namespace
