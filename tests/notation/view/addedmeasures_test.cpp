// Music > Add Measures in a score window, among spans held over the place
// the measures go: a hairpin, a pedal or octave mark, a gradual tempo that
// starts before the new measures and ends on music after them is
// stretched over them, so it still ends on that music, on the page, in the
// piece saved and read again, as a slur over the same notes does; one
// wholly before them stays and one after them moves with the music.
#include "app/addmeasuresdlg.h"
#include "model/conductorstaff.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/staff.h"
#include "model/tempo.h"
#include "notation/display/notate.h"
#include "notation/display/dynamic.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_beside.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_ADDED_MAIN = 29993;
constexpr UINT IDR_ADDED_DOC = 29994;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_ADDED_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_ADDED_DOC, kDocMenu);

using tool_test::kDivision;
constexpr unsigned char kCrescendo = 14;   // the wedge opening to the right
constexpr int kC4 = tool_test::kC4, kE4 = tool_test::kE4, kG4 = 67;

// One staff in 4/4, three measures: C4-E4-G4 on beat 1 of measure 1, then
// quarters G4 E4 C4; quarters C4 D4 E4 F4 in measure 2; a whole G4 in
// measure 3.
std::vector<uint8_t> ChordAndQuartersFile() {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(0, 0, kC4, 90).NoteOn(0, 0, kE4, 90).NoteOn(0, 0, kG4, 90);
    staff.NoteOff(q, 0, kC4).NoteOff(0, 0, kE4).NoteOff(0, 0, kG4);
    for (int key : {kG4, kE4, kC4, kC4, 62, kE4, 65})
        staff.NoteOn(0, 0, key, 90).NoteOff(q, 0, key);
    staff.NoteOn(0, 0, kG4, 90).NoteOff(4 * q, 0, kG4);
    staff.End();
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// A span of the staff's first voice at a time, in quarters, as a palette
// tool places one.
ECBase* AtTime(ECBase* span, float time) {
    const MCTime at(time);
    span->SetTime(&at);
    if (span->GetVoiceTrack())
        *span->GetVoiceTrack() = MCVoiceTrack(1, 1);
    return span;
}

class AddedMeasuresTest : public tool_test::ToolView {
protected:
    AddedMeasuresTest() : ToolView(IDR_ADDED_MAIN, IDR_ADDED_DOC) {}

    // Music > Add Measures, `count` measures before measure `before` (0: at
    // the end of the score).
    void AddMeasuresBefore(int count, int before) {
        if (before)
            AddMeasures(count, CAddMeasuresDlg::POSITION_BEFORE, before);
        else
            AddMeasures(count, CAddMeasuresDlg::POSITION_AT_END, 0);
    }

    // A span placed on the staff (or a tempo on the conductor staff).
    void Place(ECBase* span) {
        ECBase* parent = span->GetClassType() == ET_TEMPO ? Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1)
                                                           : Measure(1)->GetAncestor(ET_STAFF, -1);
        (new CCAdd(span, parent))->Apply(performance);
        Settle();
    }

    // Every event of a type in a piece as {start, length}, in quarters.
    static std::vector<std::pair<double, double>> Spans(ECBase* conductor, int type) {
        std::vector<std::pair<double, double>> spans;
        for (ECBase* event : doc_support::FindEvents(conductor, type))
            if (event->GetDuration() && event->GetDuration()->GetSeconds() > 0)
                spans.emplace_back(event->GetTime()->GetSeconds(), event->GetDuration()->GetSeconds());
        return spans;
    }

    // The staff measures the page draws the mark of a type at `ticks` (480
    // a quarter) over, each by the number markplaces.h gives it.
    static std::vector<int> DrawnOver(const std::vector<mark_places::MarkPlace>& places, int type, int ticks) {
        std::vector<int> numbers;
        for (const mark_places::MarkPlace& place : places)
            if (place.type == type && place.ticks == ticks)
                for (const auto& [number, y] : place.measures)
                    numbers.push_back(number);
        return numbers;
    }

    // C4 a whole note, then E4 a quarter and E4 a whole note over the bar
    // line (4/4); the two E4s selected and joined by Tie Notes. Returns them
    // (none when the piece did not open).
    std::vector<ECNote*> TieTwoE4sTheSecondHeldOverABarLine() {
        const std::vector<notation_test::PlayedNote> played = {{kC4, 0, 1024}, {kE4, 1024, 256}, {kE4, 1280, 1024}};
        if (!OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})))
            return {};
        const std::vector<ECNote*> e4s = Notes(2);
        if (e4s.size() != 2)
            return {};
        Select({e4s[0], e4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        return e4s;
    }

    file_test::TempFolder folder;
};

// A crescendo from measure 1's chord to measure 2's last note, and a slur
// from measure 1's last note to measure 2's first; two measures added
// before measure 2. Measure 2 is measure 4 now: the hairpin ends at its
// last note, drawn to that note's head in its system, on the page and in
// the piece saved and read again, and the slur keeps its notes.
TEST_F(AddedMeasuresTest, AHairpinOverAddedMeasuresEndsAtItsLastNote) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ChordAndQuartersFile()));
    ASSERT_EQ(Notes(2).size(), 4u);
    Place(AtTime(new ECDynamic(kCrescendo, MCTime(7.0f)), 0.0f));
    SlurNotes({Notes(1).back(), Notes(2).front()});
    ASSERT_EQ(Marks(ET_SLUR).size(), 1u);
    const std::vector<ECBase*> slurred = Members(Marks(ET_SLUR).front());

    AddMeasuresBefore(2, 2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    ASSERT_TRUE(Notes(2).empty() && Notes(3).empty()) << "the new measures are empty";
    const std::vector<ECNote*> moved = Notes(4);
    ASSERT_EQ(moved.size(), 4u);
    const std::vector<std::pair<double, double>> stretched = {{0.0, 15.0}};
    EXPECT_EQ(Spans(Conductor(), ET_DYNAMIC), stretched) << "ends at measure 4's last note, at 15 quarters";
    EXPECT_EQ(moved.back()->GetTime()->GetSeconds(), 15.0f);

    // On the page: over measures 1 to 4, its last piece ending at the last
    // note's head, in that note's system.
    ECBase* hairpin = doc_support::FindEvents(Conductor(), ET_DYNAMIC).front();
    auto* drawn = dynamic_cast<DCctDynamic*>(hairpin->GetData(DK_NOTATION, 0));
    ASSERT_NE(drawn, nullptr);
    ASSERT_GE(drawn->GetSplitCount(), 1);
    CPoint left, right;
    drawn->GetEndPoints(left, right, drawn->GetSplitCount() - 1);
    const CRect head = FrameOf(moved.back());
    EXPECT_TRUE(right.x >= head.left - head.Width() && right.x <= head.right + head.Width())
        << "the hairpin ends at x " << right.x << ", the last note's head stands at " << head.left << " to "
        << head.right;
    const CRect bar = FrameOf(Measure(4));
    EXPECT_TRUE(right.x >= bar.left && right.x <= bar.right) << "measure 4 spans " << bar.left << " to " << bar.right;
    const std::vector<mark_places::MarkPlace> shown = mark_places::PlacesOf(performance);
    const std::vector<int> over = DrawnOver(shown, ET_DYNAMIC, 0);
    ASSERT_FALSE(over.empty());
    const int fourth = Conductor()->GetMeasureNumberBeforeTime(*Measure(4)->GetTime());
    EXPECT_EQ(over.back(), fourth) << "the page draws it to measure 4";

    // The slur keeps its notes, now either side of the new measures.
    ASSERT_EQ(Marks(ET_SLUR).size(), 1u);
    EXPECT_EQ(Members(Marks(ET_SLUR).front()), slurred);
    EXPECT_EQ(slurred.back()->GetTime()->GetSeconds(), 12.0f);

    // Saved and read again, notated afresh: the same.
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("added.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Spans(reopened->GetBaseEvent()->GetConductor(), ET_DYNAMIC), stretched) << "saved and read again";
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    const std::vector<mark_places::MarkPlace> fresh = mark_places::FreshPlaces(*reopened, &dc);
    const std::vector<int> freshOver = DrawnOver(fresh, ET_DYNAMIC, 0);
    ASSERT_FALSE(freshOver.empty());
    EXPECT_EQ(freshOver.back(), fourth) << "read again, the page draws it to measure 4";
    EXPECT_TRUE(mark_places::SamePlaces(shown, fresh, 15));
}

// Each span kind the staff or conductor keeps at a time, about measures
// added before measure 2 (at 4 quarters) of the three-measure piece, or at
// its end.
struct AboutAdded {
    const char* name;
    std::function<ECBase*()> span;
    int type;
    int count, before;          // measures added, before measure `before` (0: at the end)
    double start, length;       // the span's, in quarters, after the edit
};

void PrintTo(const AboutAdded& about, std::ostream* out) {
    *out << about.name;
}

class SpanAboutAddedMeasures : public AddedMeasuresTest, public ::testing::WithParamInterface<AboutAdded> {};

TEST_P(SpanAboutAddedMeasures, EndsOnTheMusicItEndedOn) {
    const AboutAdded& c = GetParam();
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ChordAndQuartersFile()));
    Place(c.span());
    ASSERT_EQ(Spans(Conductor(), c.type).size(), 1u);

    AddMeasuresBefore(c.count, c.before);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3 + c.count);
    const std::vector<std::pair<double, double>> expected = {{c.start, c.length}};
    EXPECT_EQ(Spans(Conductor(), c.type), expected);
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("span.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Spans(reopened->GetBaseEvent()->GetConductor(), c.type), expected) << "saved and read again";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpanAboutAddedMeasures,
    ::testing::Values(
        AboutAdded{"PedalIntoMeasureTwo", [] { return AtTime(new ECPedal(0, MCTime(4.0f)), 2.0f); }, ET_PEDAL, 1, 2,
                   2, 8},
        AboutAdded{"OctaveToMeasureTwosFirstNote", [] { return AtTime(new ECTranspose(1, MCTime(4.0f)), 0.0f); },
                   ET_TRANSPOSE, 2, 2, 0, 12},
        AboutAdded{"DiminuendoOverMeasureTwo", [] { return AtTime(new ECDynamic(15, MCTime(6.0f)), 3.0f); },
                   ET_DYNAMIC, 3, 2, 3, 18},
        AboutAdded{"Ritardando", [] { return AtTime(new ECTempo(ECTempo::TEMPO_RIT, MCTime(4.0f)), 2.0f); }, ET_TEMPO,
                   1, 2, 2, 8},
        // Measures added before the first: every span moves with the music.
        AboutAdded{"PedalBeforeTheFirstMeasure", [] { return AtTime(new ECPedal(0, MCTime(6.0f)), 0.0f); }, ET_PEDAL,
                   1, 1, 4, 6},
        // Not held over the new measures: it stays, or moves whole.
        AboutAdded{"HairpinEndingBeforeThem", [] { return AtTime(new ECDynamic(kCrescendo, MCTime(3.0f)), 0.0f); },
                   ET_DYNAMIC, 2, 2, 0, 3},
        AboutAdded{"PedalAfterThem", [] { return AtTime(new ECPedal(0, MCTime(2.0f)), 5.0f); }, ET_PEDAL, 2, 2, 13, 2},
        // At the end of the score no music follows: a span ending there
        // stays as it was.
        AboutAdded{"HairpinToTheEndOfTheScore",
                   [] { return AtTime(new ECDynamic(kCrescendo, MCTime(8.0f)), 4.0f); }, ET_DYNAMIC, 2, 0, 4, 8}),
    [](const ::testing::TestParamInfo<AboutAdded>& info) { return std::string(info.param.name); });

// A trill on the tied part of a lone played note held over a bar line
// stays on that part when measures go in at the bar line: the note keeps
// its time and length, so its tied part now stands at the start of the
// first new measure. (The measure it stood in moves on with the music, and
// the trill went looking for the note there, where it no longer sounds, and
// was lost.) So in the piece saved and read again.
TEST_F(AddedMeasuresTest, ATrillOnTheTiedPartOfANoteHeldOverTheNewMeasuresStaysOnIt) {
    constexpr int kAs4 = 70, kC5 = 72, kE5 = 76;
    // 3/4, 256 ticks a quarter: A sharp 4 struck on the last eighth of
    // measure 3 and held into measure 4.
    const std::vector<notation_test::PlayedNote> notes = {
        {kC5, 0, 700}, {kE5, 768, 700}, {kG4, 1536, 250}, {kAs4, 2176, 300}, {kG4, 2560, 200}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, 256, notation_test::Meter{3, 2})));
    const auto trillOnTiedPart = [](ECConductor* conductor, int number) {
        return tool_test::TrillOnTiedPart(conductor, number, 0.0f, kAs4);
    };
    ECNote* tied = nullptr;
    for (ECNote* note : Notes(4))
        if (GetPlayedKey(note) < 0 && !note->GetAncestor(ET_CHORD, 1))
            tied = note;
    ASSERT_NE(tied, nullptr) << "measure 4 shows A sharp 4's tied part";
    MarkChord(tied, new ECTrill);
    ASSERT_NE(trillOnTiedPart(Conductor(), 4), nullptr);

    AddMeasuresBefore(2, 4);
    ECBase* trill = trillOnTiedPart(Conductor(), 4);
    ASSERT_NE(trill, nullptr) << "the trill on the tied part, at the start of the first new measure";
    EXPECT_NE(trill->GetData(DK_NOTATION, 0), nullptr) << "shown";

    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("trill.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(trillOnTiedPart(reopened->GetBaseEvent()->GetConductor(), 4), nullptr) << "saved and read again";
}

// 4/4, 256 ticks a quarter: a played chorale, three measures of a right and
// a left hand. Measure 2's right hand strikes C5 and G4 on beat 1, then B4
// and G4 again on beat 2 (each a hair off the beat), then A4 and C5.
std::vector<uint8_t> ChoraleFile() {
    const std::vector<notation_test::PlayedNote> right = {
        {76, 0, 500},    {74, 512, 500},   {72, 1031, 251},  {kG4, 1033, 246}, {71, 1276, 257},
        {kG4, 1275, 212}, {69, 1536, 250},  {72, 1792, 240},  {72, 2048, 1000}};
    const std::vector<notation_test::PlayedNote> left = {
        {48, 0, 1000}, {64, 1035, 307}, {43, 1031, 277}, {62, 1275, 245},
        {43, 1277, 244}, {55, 1536, 500}, {48, 2048, 1000}};
    return notation_test::StavesFile({right, left}, 256, notation_test::Meter{4, 2});
}

// What a staff measure shows of its notes, in time order: each note's tick
// in the measure and written length (256 a quarter), its key (a tied part's
// is its head's) and whether a tie leads on from it.
using ShownNote = std::tuple<int, int, int, bool>;
std::vector<ShownNote> ShownNotes(ECMeasure* measure) {
    std::vector<ShownNote> shown;
    for (ECBase* note : doc_support::FindEvents(measure, ET_NOTE)) {
        auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
        if (!display)
            continue;
        const bool tiedOn = CTie().FindTieParent(static_cast<ECNote*>(note), TIE_FORWARD) != nullptr;
        shown.emplace_back(display->GetTickStart(0), display->GetTickDuration(0), GetNoteKey(note), tiedOn);
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// The played G4 of a staff measure, or null.
ECNote* PlayedG4(ECMeasure* measure) {
    for (ECBase* note : doc_support::FindEvents(measure, ET_NOTE))
        if (GetPlayedKey(note) == kG4)
            return static_cast<ECNote*>(note);
    return nullptr;
}

// The two G4s of the chorale's measure 2 tied by a band over them and Tie
// Notes: the tie joins the G4 of beat 1 to the G4 struck with B4 on beat 2,
// and the first sounds for both. A measure added before measure 2 moves
// the tie with its notes: measure 3 then shows what measure 2 showed, the
// G4 tied into B4's chord, as long as it sounds, on the page and in the
// piece saved and opened again. (Measures added notated the bar afresh,
// the tie unmade as one the notation had cut: G4 came back a quarter,
// no tie, while it sounds into beat 2.)
TEST_F(AddedMeasuresTest, ATieMadeByTieNotesGoesWithItsNotesOverAddedMeasures) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ChoraleFile()));
    std::vector<ECNote*> g4s;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == kG4)
            g4s.push_back(note);
    ASSERT_EQ(g4s.size(), 2u);
    Band(g4s[0], g4s[1]);
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "tied";
    ECTie* tie = CTie().FindTieParent(g4s[0], TIE_FORWARD);
    ASSERT_NE(tie, nullptr);
    ASSERT_NE(tie->GetData(DK_NOTATION, 0), nullptr) << "drawn";
    const std::vector<ShownNote> tied = ShownNotes(Measure(2));
    ASSERT_TRUE(std::count(tied.begin(), tied.end(), ShownNote{0, 256, kG4, true}) == 1)
        << "G4 on beat 1, a quarter, tied on";
    const MCTime sounds = *g4s[0]->GetDuration();

    AddMeasuresBefore(1, 2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    EXPECT_EQ(ShownNotes(Measure(3)), tied) << "measure 3 shows what measure 2 showed";
    ECNote* head = PlayedG4(Measure(3));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetTime()->GetTicks(256), 2057);
    EXPECT_EQ(*head->GetDuration(), sounds) << "it sounds as before";
    ECTie* moved = CTie().FindTieParent(head, TIE_FORWARD);
    ASSERT_NE(moved, nullptr) << "the tie went with its notes";
    EXPECT_NE(moved->GetData(DK_NOTATION, 0), nullptr) << "drawn";
    ECNote* next = CTie().GetNext(head, TIE_FORWARD);
    ASSERT_NE(next, nullptr);
    ECBase* chord = next->GetAncestor(ET_CHORD, 1);
    ASSERT_NE(chord, nullptr);
    bool withB4 = false;
    for (ECBase* member : doc_support::FindEvents(chord, ET_NOTE))
        withB4 = withB4 || GetPlayedKey(member) == 71;
    EXPECT_TRUE(withB4) << "into B4's chord on beat 2";
    EXPECT_TRUE(DrawnAsAfresh(true)) << "heads as the piece saved and notated again draws them";

    ASSERT_TRUE(SaveAndReopen(folder.File("tied.mmm")));
    EXPECT_EQ(ShownNotes(Measure(3)), tied) << "saved and opened again";
    ASSERT_NE(PlayedG4(Measure(3)), nullptr);
    EXPECT_EQ(*PlayedG4(Measure(3))->GetDuration(), sounds);
}

// On the grid, two tied quarters G4 G4 with nothing struck between them
// stay two tied quarters in the bar they move to (the bar came back a half
// tied to a quarter: five beats in a 4/4 bar).
TEST_F(AddedMeasuresTest, TwoTiedQuartersStayTwoTiedQuartersOverAddedMeasures) {
    std::vector<notation_test::PlayedNote> pairs;
    for (int bar = 0; bar < 2; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            pairs.push_back({beat < 2 ? kG4 : 69 + 2 * (beat - 2), (4 * bar + beat) * 256, 240});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(pairs, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 4u);
    Select({notes[0], notes[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(notes[0], TIE_FORWARD), notes[1]) << "tied";
    const std::vector<ShownNote> tied = ShownNotes(Measure(2));

    AddMeasuresBefore(1, 2);
    EXPECT_EQ(ShownNotes(Measure(3)), tied) << "measure 3 shows what measure 2 showed";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    ASSERT_TRUE(SaveAndReopen(folder.File("pairs.mmm")));
    EXPECT_EQ(ShownNotes(Measure(3)), tied) << "saved and opened again";
}

// On the grid, 4/4: a whole C4 in measure 1; in measure 2 E4 a quarter,
// then E4 from beat 2 held four beats, over the bar line into measure 3.
// Tie Notes over the two E4s: the first is tied to the second, which the
// page ties on over the bar line. A measure added before measure 2 moves
// the chain whole: the first E4 still tied by the user's tie to the same
// second E4, shown as before, a bar later. (The chain was unmade as one the
// notation had cut, for the tie over the bar line in it: the first E4 came
// back a whole note, the user's tie gone.)
TEST_F(AddedMeasuresTest, ATieNotesOntoANoteHeldOverABarLineGoesWithItsNotesOverAddedMeasures) {
    const std::vector<ECNote*> e4s = TieTwoE4sTheSecondHeldOverABarLine();
    ASSERT_EQ(e4s.size(), 2u);
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";
    ASSERT_NE(CTie().GetNext(e4s[1], TIE_FORWARD), nullptr) << "held over the bar line";
    const std::vector<ShownNote> bar2 = ShownNotes(Measure(2));
    const std::vector<ShownNote> bar3 = ShownNotes(Measure(3));

    AddMeasuresBefore(1, 2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    EXPECT_EQ(ShownNotes(Measure(3)), bar2) << "measure 3 shows what measure 2 showed";
    EXPECT_EQ(ShownNotes(Measure(4)), bar3) << "measure 4 shows what measure 3 showed";
    ASSERT_TRUE(CCAdd::IsInPiece(e4s[1])) << "the second E4 stays";
    ECTie* tie = CTie().FindTieParent(e4s[0], TIE_FORWARD);
    ASSERT_NE(tie, nullptr);
    EXPECT_TRUE(tie->IsPlaced()) << "the user's tie";
    EXPECT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "to the same E4";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(DrawnAsAfresh(true));
}

// The same tie, a measure added at the bar line the second E4 is held over:
// both E4s stand before it, so the user's tie stays, and the part the page
// tied on over the bar line is tied on into the added measure; the first E4
// sounds as long as before. (The chain was unmade whole, its notes counted
// on both sides of the added measure with the tied-on part: the second E4
// went, and the first was shown for less than it sounds.)
TEST_F(AddedMeasuresTest, ATieNotesOntoANoteHeldOverABarLineStaysWhenAMeasureGoesInAtThatBarLine) {
    const std::vector<ECNote*> e4s = TieTwoE4sTheSecondHeldOverABarLine();
    ASSERT_EQ(e4s.size(), 2u);
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";
    ASSERT_NE(CTie().GetNext(e4s[1], TIE_FORWARD), nullptr) << "held over the bar line";
    const std::vector<ShownNote> bar2 = ShownNotes(Measure(2));
    const MCTime sounds = *e4s[0]->GetDuration();

    AddMeasuresBefore(1, 3);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ASSERT_TRUE(CCAdd::IsInPiece(e4s[1])) << "the second E4 stays";
    ECTie* tie = CTie().FindTieParent(e4s[0], TIE_FORWARD);
    ASSERT_NE(tie, nullptr);
    EXPECT_TRUE(tie->IsPlaced()) << "the user's tie";
    EXPECT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "to the same E4";
    EXPECT_NE(CTie().GetNext(e4s[1], TIE_FORWARD), nullptr) << "tied on into the added measure";
    EXPECT_EQ(ShownNotes(Measure(2)), bar2) << "measure 2 shows what it showed";
    EXPECT_EQ(*e4s[0]->GetDuration(), sounds) << "the first E4 sounds as long as before";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(DrawnAsAfresh(true));
}

// On the grid, 4/4: C4 and E4 halves in measure 1 (E4 alone, or in a chord
// with G4), E4 and G4 halves in measure 2; Tie Notes over the two E4s, then
// a measure added before measure 2, between them. The tie goes with its
// notes: the first E4 sounds on over the added measure, a bar longer, tied
// through it into measure 3, which shows what measure 2 showed; measure 1
// shows what it showed, a chord keeping its half. (The chain was unmade and
// the second E4, sounding only through the first, went: the first was shown
// to the bar line while it sounded into the added measure, which showed a
// rest. In a chord, the first E4 was then shown only at its chord's value,
// nothing tied on from it.)
TEST_F(AddedMeasuresTest, ATieGoesWithItsNotesWhenAMeasureGoesInBetweenThem) {
    for (const bool inAChord : {false, true}) {
        SCOPED_TRACE(inAChord ? "the first E4 in a chord with G4" : "the first E4 alone");
        std::vector<notation_test::PlayedNote> played = {{kC4, 0, 512}, {kE4, 512, 512}, {kE4, 1024, 512},
                                                         {kG4, 1536, 512}};
        if (inAChord)
            played.push_back({kG4, 512, 512});
        ASSERT_TRUE(
            OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        ECNote* first = nullptr;
        for (ECNote* note : Notes(1))
            if (GetPlayedKey(note) == kE4)
                first = note;
        ECNote* second = Notes(2).at(0);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(GetPlayedKey(second), kE4);
        Select({first, second});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(first, TIE_FORWARD), second) << "tied";
        const std::vector<ShownNote> bar1 = ShownNotes(Measure(1));
        const std::vector<ShownNote> bar2 = ShownNotes(Measure(2));
        MCTime longer = *first->GetDuration();
        longer += MCTime(4.0f);

        AddMeasuresBefore(1, 2);
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);
        ASSERT_TRUE(CCAdd::IsInPiece(first));
        EXPECT_EQ(*first->GetDuration(), longer) << "the first E4 sounds a bar longer";
        EXPECT_EQ(ShownNotes(Measure(1)), bar1) << "measure 1 shows what it showed";
        const std::vector<ShownNote> through = {{0, 1024, kE4, true}};
        EXPECT_EQ(ShownNotes(Measure(2)), through) << "the added measure holds the E4 tied through it";
        EXPECT_EQ(ShownNotes(Measure(3)), bar2) << "measure 3 shows what measure 2 showed";
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(DrawnAsAfresh(true));
        ClosePiece();
    }
}

}  // namespace

// A grand staff in 4/4, 256 ticks a quarter: measure 2's right hand strikes
// F sharp 5 with E flat 4 and G4 on beat 3 and holds it a half, the user
// gives it voice 2 in the Inspector and the piece is saved and opened
// again. A measure added before measure 2
// notates the moved measure again: F sharp 5 keeps voice 2 and its half,
// as the piece opened again shows it. (The voice pass ran with the split
// the file's load had left on and voiced the grand staff anew: F sharp 5
// joined the chord in voice 1, shown a quarter while it sounds a half.)
TEST_F(AddedMeasuresTest, ANoteTheUserGaveAVoiceKeepsItOverAddedMeasures) {
    constexpr int kEb4 = 63, kC5 = 72, kFs5 = 78, kC3 = 48;
    const std::vector<notation_test::PlayedNote> notes = {
        {kC5, 0, 1024},  {kC3, 0, 1024},   {kC5, 1024, 512}, {kEb4, 1536, 256}, {kG4, 1536, 256},
        {kFs5, 1536, 512}, {kC3, 1024, 1024}, {kC5, 2048, 1024}, {kC3, 2048, 1024}};
    const auto grandStaff = [](MCOpusDoc* read) {
        constexpr unsigned char kGrand = 1;
        if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
            staff->SetStaffType(kGrand);
    };
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, 256, notation_test::Meter{4, 2}),
                          grandStaff));
    const auto fSharp5 = [this]() -> ECNote* {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == kFs5)
                return static_cast<ECNote*>(note);
        return nullptr;
    };
    ASSERT_NE(fSharp5(), nullptr);
    page_test::InspectorBeside inspector;
    CPropertiesWnd* window = inspector.Open(main, performance);
    ASSERT_NE(window, nullptr);
    MCOpusDoc::SetActiveDoc(document);
    Select({fSharp5()});
    ASSERT_TRUE(page_test::InspectorBeside::ClickNoteVoice(*window, 1));
    Settle();
    page_test::InspectorBeside::Apply(*window);
    Settle();
    ASSERT_EQ(fSharp5()->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
    const auto shownTicks = [](ECNote* note) {
        auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
        return display ? display->GetTickDuration(0) : -1;
    };
    ASSERT_EQ(shownTicks(fSharp5()), 512) << "shown a half";
    inspector.Close();
    ASSERT_TRUE(SaveAndReopen(folder.File("voice.mmm")));
    ASSERT_EQ(fSharp5()->GetVoiceTrack()->GetVoice(), 1) << "opened again in voice 2";

    AddMeasuresBefore(1, 2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ECNote* moved = fSharp5();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetVoiceTrack()->GetVoice(), 1) << "still in voice 2";
    EXPECT_EQ(shownTicks(moved), 512) << "shown a half, as it sounds";
    EXPECT_TRUE(DrawnAsAfresh());
}
