// After an edit in a score window, every head and rest stands in the column
// a fresh notation of the piece, read back, draws it in: an edit lays its
// measures out again in place, and each element they show is placed again
// from their rulers, whatever time it was struck at.
#include "interface/glyphbox/glyphbox.h"
#include "model/basiccommands.h"
#include "model/modifiers.h"
#include "notation/display/beam.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/note.h"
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

#include <array>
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
    {MF_STRING, ID_NOTES_SLUR, "&Slur Notes"},
}}}};
MENU_RESOURCE(IDR_COLUMNSAFTEREDIT_DOC, kDocMenu);

constexpr int kQuarter = 256;   // the file's ticks, and the page's
constexpr UINT kDotButton = 31942;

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
    // `key`'s note copied and pasted at `tick` (256 a quarter) of bar `bar`,
    // its start by default.
    void PasteAtBar(int key, int bar, int tick = 0) {
        Select({NoteOf(key)});
        CtrlKey('C');
        Click(StaffPoint(bar, tick) + CSize(0, -40));
        CtrlKey('V');
        Settle();
    }
    // The widths of the first system's three bars, on the page and in a
    // fresh notation of the piece read back.
    static std::vector<int> FirstSystemWidths(ECConductor* conductor) {
        std::vector<int> out;
        for (int number = 1; number <= 3; ++number) {
            ECMeasure* column = conductor->GetMeasure(TRACK_CONDUCTOR, number);
            auto* display = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
            out.push_back(display ? display->GetWidth() : -1);
        }
        return out;
    }
    std::vector<int> FreshFirstSystemWidths() {
        std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
        if (!renotation_check::ReadBack(*document, *copy))
            return {};
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        std::vector<int> fresh;
        renotation_check::NotateAfresh(
            *copy, &dc, [&](CCantrel&, ECPerformance& piece) { fresh = FirstSystemWidths(piece.GetConductor()); });
        copy->DeleteContents();
        return fresh;
    }
    // The palette's Triplet clicked on `note`'s head, then back to selecting.
    void TripletOn(ECBase* note) {
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        Click(HeadPoint(note));
        Settle();
        BackToSelect();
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
    TripletOn(NoteOf(kB4));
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
// Mediated anew, the bars fill the line exactly: such a system was neither
// placed nor given its widths, and the rest of the second voice the drop
// makes in bar 3 stood past the system's end.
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
    EXPECT_TRUE(DrawnAsAfresh());
}

// One staff in 4/4 on the grid: bar 2 opens with C4 struck twice, the
// second head drawn beside the first, and holds F sharp 4 from beat 3.
// F sharp 5 pasted on the second half of beat 3 of bar 1 ends in bar 2 in
// a voice of its own, which rests there from the sixteenth after the bar
// line, beside the heads of C4. The paste refits bar 2 in the width
// it had, its columns closer than on the page opened again: the rest,
// measured against C4's outer head in the column before it, stood a space
// lower than there.
TEST_F(ColumnsAfterEditTest, ARestStandsAsAfreshBesideAHeadOfTheColumnBeforeInARefitBar) {
    constexpr int kFs5 = 78, kC4 = 60;
    Open({{kFs5, 256, 384}, {71, 640, 128}, {kC4, 1024, 512}, {kC4, 1024, 512}, {66, 1536, 640}});
    ASSERT_TRUE(DrawnAsAfresh());
    PasteAtBar(kFs5, 1, 640);
    bool rested = false;
    for (ECBase* rest : doc_support::FindEvents(Measure(2), ET_REST))
        rested = rested || (rest->GetVoiceTrack()->GetVoice() == 1 && rest->GetTime()->GetTicks(kQuarter) == 1024 + 64);
    ASSERT_TRUE(rested) << "F sharp 5's voice rests from the sixteenth after bar 2's bar line";
    EXPECT_TRUE(DrawnAsAfresh());
}

// One staff in 4/4, played: C4 held from bar 2 into bar 3, D4 struck on
// the half beat after bar 3's beat 2, low A-flat 2 on beat 4. The
// palette's Triplet on D4 sets a triplet over beat 2 in a voice of its
// own, D4 its first eighth and a triplet quarter rest after it, which ends
// at D4's column in the first voice. The edit refits bar 3 in the width it
// had: the triplet's rest, measured against D4's head in the column after
// it, stood a space lower than on the page opened again.
TEST_F(ColumnsAfterEditTest, ATripletsRestStandsAsAfreshBesideTheNextColumnInARefitBar) {
    constexpr int kD4 = 62, kStruck = 2421;
    Open({{66, 108, 258}, {70, 112, 276}, {73, 112, 337}, {60, 1375, 1177}, {kD4, kStruck, 307}, {44, 284, 317},
          {47, 486, 696}, {44, 2790, 309}});
    ASSERT_TRUE(DrawnAsAfresh());
    TripletOn(NoteOf(kD4));
    ASSERT_FALSE(doc_support::FindEvents(Measure(3), ET_TUPLET).empty()) << "a triplet in bar 3";
    EXPECT_TRUE(DrawnAsAfresh());
}

// A treble staff in 4/4: bar 2 opens with an eighth chord, E4 is struck on
// its second beat's half, and D5, an eighth after the chord, is given voice
// 2 in the Inspector. The first voice beams its chord, two eighth rests and
// E4; its first rest, cleared of the beam, stands on D5 and steps off it.
// B4 in bar 1 raised a semitone notates bar 1 up to the start of bar 2,
// where the beam starts: the beam is placed again, and places its rests
// again from their voice's place; the first one, itself past the time
// placed, was left on D5, low, where the page opened again steps it off.
TEST_F(ColumnsAfterEditTest, ARestABeamPlacesAgainStepsOffTheHeadsOfAnotherVoice) {
    constexpr int kB4 = 71, kD5 = 74;
    // The played lengths the window's gate gives the values.
    Open({{kB4, 0, 1024}, {77, 1024, 84}, {70, 1024, 84}, {kD5, 1152, 169}, {64, 1408, 84}, {67, 1536, 512},
          {69, 2048, 1024}});
    ChooseSecondVoice(NoteOf(kD5));
    ASSERT_FALSE(doc_support::FindEvents(Measure(2), ET_BEAM).empty()) << "the first voice's beam over its rests";
    ASSERT_TRUE(DrawnAsAfresh());
    Select({NoteOf(kB4)});
    CtrlKey(VK_UP);
    ASSERT_NE(NoteOf(kB4 + 1), nullptr) << "B4 raised";
    EXPECT_TRUE(DrawnAsAfresh());
}

// A grand staff in 3/4, played: a chord struck just after beat 3 of bar 1
// is held into bar 2, where its eighth, a sixteenth rest and a chord are
// beamed with their stems down, the rest just clear of the beam. Every
// layout that does not group the beam anew places it again from the stems
// the last one left it; the slope's product fell a hair short of the last
// stem's rise, and the beam's last end sank a unit with each: after a few marks
// and edits the beam stood a few units off, and the rest under it, no
// longer clear of it, a space lower than on the page opened again.
TEST_F(ColumnsAfterEditTest, ABeamPlacedAgainAndAgainKeepsItsEnds) {
    const std::vector<notation_test::PlayedNote> notes = {
        {66, 546, 422}, {70, 545, 341}, {73, 547, 345}, {66, 549, 288}, {70, 933, 983}, {74, 932, 808},
        {77, 928, 1116}, {62, 2203, 142}, {66, 2205, 135}, {69, 2202, 96}, {60, 3364, 99}, {64, 3364, 142},
        {67, 3367, 96}, {48, 0, 414}, {54, 550, 839}, {54, 1508, 552}, {47, 2017, 1228}};
    gate = std::make_unique<notation_test::DurationGate>(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{3, 2}),
                          GrandStaff));
    ASSERT_TRUE(DrawnAsAfresh());
    // Each beam's outer line: x and y at its first stem, then at its last.
    using Ends = std::vector<std::array<int, 4>>;
    auto endsInBar2 = [&] {
        Ends ends;
        for (ECBase* beam : doc_support::FindEvents(Measure(2), ET_BEAM))
            if (auto* display = dynamic_cast<DCctBeam*>(beam->GetData(DK_NOTATION, 0));
                display && !display->GetLevels().empty() && !display->GetLevels().front().columns.empty()) {
                const CPoint from = display->GetLevels().front().columns.front().point;
                const CPoint to = display->GetLevels().front().columns.back().point;
                ends.push_back({from.x, from.y, to.x, to.y});
            }
        return ends;
    };
    const Ends opened = endsInBar2();
    ASSERT_FALSE(opened.empty()) << "bar 2 beams its chords";
    // A trill on a chord of bar 3 and one of bar 5, as the piece's own
    // commands put them: each lays the system out again.
    for (int key : {69, 60}) {
        ECBase* chord = NoteOf(key)->GetAncestor(ET_CHORD, -1);
        ASSERT_NE(chord, nullptr);
        auto* trill = new ECTrill(0);
        trill->SetTime(chord->GetTime());
        trill->SetVoiceTrack(chord->GetVoiceTrack());
        (new CCAddNoteModifier(trill, chord))->Apply(performance);
        Settle();
        EXPECT_EQ(endsInBar2(), opened) << "after the trill on " << key << "'s chord";
    }
    EXPECT_TRUE(DrawnAsAfresh());
}

// A treble staff in 4/4, its first system's three bars each six eighths
// under sharps and a quarter, squeezed to fit the line. The first, C sharp
// 6, lowered to a natural leaves its bar narrower than it was, and the
// system is fitted again in place: its measures were mediated at the
// squeeze the first fit had left them and fitted from there, and stood at
// other widths than on the page opened again, their columns closer or
// farther apart (a rest beside another voice's head then steps off it on
// one page and not on the other).
TEST_F(ColumnsAfterEditTest, ASystemFittedAgainSpacesItsMeasuresAsAfresh) {
    constexpr int kCs6 = 85;
    std::vector<notation_test::PlayedNote> notes = {{kCs6, 0, 84}};
    constexpr int kSharps[] = {61, 63, 66, 68, 70, 73};
    for (int bar = 0; bar < 3; ++bar) {
        for (int n = bar ? 0 : 1; n < 6; ++n)
            notes.push_back({kSharps[n], bar * 1024 + n * 128, 84});
        notes.push_back({72, bar * 1024 + 768, 169});
    }
    notes.push_back({72, 3072, 1024});
    Open(notes);
    ASSERT_TRUE(DrawnAsAfresh());
    Select({NoteOf(kCs6)});
    CtrlKey(VK_DOWN);
    ASSERT_NE(NoteOf(kCs6 - 1), nullptr) << "C sharp 6 lowered";
    EXPECT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    EXPECT_TRUE(DrawnAsAfresh());
}

// A grand staff in 3/4, played detached. D sharp 5, struck with B4 and F
// sharp 5 at the start, given voice 2 in the Inspector; then F sharp 5
// pasted near bar 1's end, held into bar 2. Bars 1 and 2 then need more
// room than before at the tightest, though each still fits the width it
// has. A new layout shares the line out by what each bar needs: refitted
// in the width it had, bar 2 stood 199 units narrower than on the page
// opened again, its rest nearer the marks over it (a forte there stepped
// down under the rest and took the staff's syllables with it).
TEST_F(ColumnsAfterEditTest, ABarThatNeedsMoreRoomAfterAnEditTakesTheShareOfTheLineItIsGivenAfresh) {
    constexpr int kFs5 = 78;
    const std::vector<notation_test::PlayedNote> notes = {
        {71, 49, 80},    {75, 48, 58},    {kFs5, 47, 98},  {67, 288, 134},  {71, 288, 64},   {74, 287, 126},
        {73, 407, 314},  {77, 405, 180},  {80, 407, 441},  {73, 401, 407},  {63, 736, 588},  {67, 735, 465},
        {70, 730, 491},  {62, 1276, 174}, {66, 1278, 102}, {69, 1278, 202}, {66, 1513, 373}, {70, 1514, 312},
        {73, 1512, 296}, {66, 1513, 568}, {60, 2118, 215}, {66, 2639, 289}, {60, 2938, 414}, {64, 2933, 542},
        {67, 2935, 568}, {63, 3447, 226}, {67, 3448, 376}, {70, 3445, 422}};
    gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(
        OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{3, 2}), GrandStaff));
    ASSERT_TRUE(DrawnAsAfresh());
    ChooseSecondVoice(NoteOf(75));
    ASSERT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    PasteAtBar(kFs5, 1, 704);
    EXPECT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 4/4, played detached: bar 1 ends with a dotted
// chord held over the bar line. E flat 4 pasted on bar 1's third beat
// turns the chord's stem up and gives it a flag its dot stands clear of.
// The bar's ruler took the chord's room from its notes as they had been
// put together before the stem turned: the bar could be squeezed further
// than on the page opened again, and the line was shared out otherwise
// (a pedal mark under bar 2 then cleared other ink).
TEST_F(ColumnsAfterEditTest, AChordWhoseStemAnEditTurnsTakesTheRoomOfItsFlagInItsBar) {
    constexpr int kEb4 = 63;
    Open({{74, 42, 353},  {60, 483, 140},  {74, 815, 385},  {78, 816, 456},  {81, 813, 474},  {66, 1640, 204},
          {64, 2145, 268}, {68, 2141, 249}, {71, 2145, 345}, {62, 2569, 499}, {66, 2569, 537}, {69, 2571, 601},
          {68, 3321, 353}, {68, 4153, 266}, {72, 4159, 302}, {75, 4154, 304}, {kEb4, 4525, 273}});
    ASSERT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    PasteAtBar(kEb4, 1, 512);
    EXPECT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 4/4: A4 and C sharp 5 in bar 1; bar 2 strikes C
// sharp 5 with G sharp 5, then C sharp 5, F5 and G sharp 5, then E4. The
// page spells the second G sharp as the first. E4 raised a semitone spells
// bar 2 again, the first G sharp now held by the sign it was given: a note
// held so above its chord's bottom note did not lead the bar's later notes
// of its key, and the second, spelled from F5 beside it, became A flat, a
// step higher and on the other side of its stem.
TEST_F(ColumnsAfterEditTest, ANoteHeldByItsSignInAChordLeadsItsBarsLaterSpelling) {
    constexpr int kCs5 = 73, kF5 = 77, kGs5 = 80, kE4 = 64;
    Open({{69, 0, 1024}, {kCs5, 0, 1024}, {kCs5, 1024, 256}, {kGs5, 1024, 256}, {kCs5, 1280, 256}, {kF5, 1280, 256},
          {kGs5, 1280, 256}, {kE4, 1536, 512}});
    const auto secondGs = [&] {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == kGs5 && note->GetTime()->GetTicks(kQuarter) == 1280)
                return dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0));
        return static_cast<DCctNote*>(nullptr);
    };
    ASSERT_NE(secondGs(), nullptr);
    const int degree = secondGs()->GetSpelling().GetStaffDegree();
    ASSERT_EQ(secondGs()->GetSpelling().GetAccidental(), 1) << "G sharp, as the first";
    Select({NoteOf(kE4)});
    CtrlKey(VK_UP);
    ASSERT_EQ(NoteOf(kE4), nullptr) << "E4 raised";
    EXPECT_EQ(secondGs()->GetSpelling().GetStaffDegree(), degree);
    EXPECT_EQ(secondGs()->GetSpelling().GetAccidental(), 1);
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff in 4/4: C4 in bar 1; E4 and F4 struck together on bar
// 2's first beat, F4's head set right of the chord's up stem, a second
// above E4's. F4 dragged to bar 1's third beat, alone there: the drop
// pastes the note it cut, which kept its head beside the stem, so it stood
// a head's width right of its beat, as the file then kept it.
TEST_F(ColumnsAfterEditTest, ANoteDraggedOutOfAChordHasItsHeadOnItsStem) {
    constexpr int kE4 = 64, kF4 = 65;
    Open({{60, 0, 256}, {kE4, 1024, 256}, {kF4, 1024, 256}, {67, 1280, 256}, {72, 1536, 512}});
    ECNote* pressed = NoteOf(kF4);
    ASSERT_NE(pressed, nullptr);
    ASSERT_GT(FrameOf(pressed).left, BeatTop(2, 0).x + 50) << "F4's head beside the stem";
    // Pressed on its head, right of the beat: dropped as far right of bar
    // 1's third beat.
    const int aside = HeadPoint(pressed).x - PitchPoint(2, 0, kF4).x;
    CDragScript drag;
    DragSelected(drag, {pressed}, pressed, view, PitchPoint(1, 512, kF4) + CSize(aside, 0), 0);
    ECNote* dropped = NoteOf(kF4);
    ASSERT_NE(dropped, nullptr);
    const int tick = dropped->GetTime()->GetTicks(kQuarter);
    ASSERT_LT(tick, 1024) << "in bar 1";
    EXPECT_NEAR(FrameOf(dropped).left, BeatTop(1, tick).x, 2) << "its head on its beat";
    EXPECT_TRUE(DrawnAsAfresh());
}

// One treble staff, four quarters a bar, three quarters from bar 4 on:
// bar 4 opens the second system, and bar 3, ending the first, shows the
// new meter after its bar line. E4 in bar 3 raised a semitone lays bar 3
// out again from its elements, the courtesy meter's mirror among them,
// which gave it room up to the meter's last numerator only, where the
// layout gave it the whole meter: the bar needed less room than before,
// and the system was fitted again at other widths than on the page opened
// again (a mark between two columns then cleared other ink).
TEST_F(ColumnsAfterEditTest, ABarEndingItsSystemWithACourtesyMeterKeepsItsRoomThroughAnEdit) {
    constexpr int kE4 = 64;
    // Quarters in the first three bars, E4 on bar 3's second beat; sixteenths
    // under sharps fill bar 4, too wide to join the first system on any
    // page the margins leave.
    std::vector<notation_test::PlayedNote> notes;
    constexpr int kKeys[] = {60, 63, kE4, 66, 67, 70};
    for (int bar = 0; bar < 3; ++bar)
        for (int n = 0; n < 4; ++n)
            notes.push_back({bar == 2 && n == 1 ? kE4 : kKeys[(n + bar) % 6], bar * 1024 + n * kQuarter, 169});
    for (int n = 0; n < 12; ++n)
        notes.push_back({n % 2 ? 73 : 66, 3072 + n * 64, 42});
    constexpr uint32_t kTempo = 500000;   // 120 quarters a minute
    smf_support::Track conductor;
    conductor.Tempo(0, kTempo).TimeSignature(0, 4, 2).TimeSignature(3 * 4 * kQuarter, 3, 2).End();
    smf_support::File file(1, kQuarter);
    file.Add(conductor);
    file.Add(notation_test::MelodyTrack(notes, 0));
    gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file.GetBytes()));
    ECMeasure* fourth = Conductor()->GetMeasure(TRACK_CONDUCTOR, 4);
    auto* opening = fourth ? dynamic_cast<DCctConductorMeasure*>(fourth->GetData(DK_NOTATION, 0)) : nullptr;
    ASSERT_TRUE(opening && opening->IsHeadOfSystem()) << "bar 4 opens the second system";
    ASSERT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    const auto onBar3sSecondBeat = [&](int key) -> ECBase* {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key && note->GetTime()->GetTicks(kQuarter) == 2048 + kQuarter)
                return note;
        return nullptr;
    };
    ASSERT_NE(onBar3sSecondBeat(kE4), nullptr);
    Select({onBar3sSecondBeat(kE4)});
    CtrlKey(VK_UP);
    ASSERT_NE(onBar3sSecondBeat(kE4 + 1), nullptr) << "E4 raised";
    EXPECT_EQ(FirstSystemWidths(Conductor()), FreshFirstSystemWidths());
    EXPECT_TRUE(DrawnAsAfresh());
}

}  // namespace

