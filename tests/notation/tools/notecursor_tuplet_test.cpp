// The palette's Triplet clicked where music stands: on a note of the key it
// takes, shown where it starts, it turns that note into its first note,
// struck once where it was; where it and the notes struck after it in the
// triplet's beat end inside it and nothing else of its voice sounds there,
// in its voice, those notes going into it too; on another note it goes
// into the first voice up that is free there, so every note stays shown as
// long as it sounds and every voice fills its bar; on a rest it takes the
// rest's place; where no voice is free it is refused with a message, the
// score as it was. A click a little past a beat places it on the beat, as
// a note; one anywhere in a beat, on that beat, in a voice free over all
// of it.
#include "notation/tools/notecursor.h"

#include "interface/document/midiwrite.h"
#include "interface/glyphbox/glyphbox.h"
#include "model/basiccommands.h"
#include "model/groupmarks.h"
#include "model/midifields.h"
#include "notation/autonote/notekey.h"
#include "notation/autonote/tupletspan.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"
#include "tests/support/smf_read.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_TUPLET_MAIN = 29845;
constexpr UINT IDR_TUPLET_DOC = 29846;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TUPLET_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TUPLET_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks
constexpr int kA4 = 69;
constexpr int kGate = 66;
// A quarter as the program plays one at the gate (480 a quarter).
constexpr uint32_t kPlayedQuarter = 316;

// A piece in 3/4 of one staff's notes.
std::vector<uint8_t> InThreeFour(const smf_support::Track& staff) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 3, 2).End();
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// 3/4: measure 1 holds quarters G4 A4 B4; measure 2 G4 and B4 on beats 1
// and 3 (beat 2 rests); measure 3 is empty.
std::vector<uint8_t> ThreeQuartersPiece() {
    smf_support::Track staff;
    const uint32_t after = tool_test::kDivision - kPlayedQuarter;
    staff.NoteOn(0, 0, tool_test::kG4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kG4);
    staff.NoteOn(after, 0, kA4, 90).NoteOff(kPlayedQuarter, 0, kA4);
    staff.NoteOn(after, 0, tool_test::kB4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kB4);
    staff.NoteOn(after, 0, tool_test::kG4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kG4);
    staff.NoteOn(after + tool_test::kDivision, 0, tool_test::kB4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kB4);
    staff.End(after + 3 * tool_test::kDivision);
    return InThreeFour(staff);
}

// Notes played at the gate (480 a quarter): an eighth, a dotted quarter, a
// half tied to a sixteenth.
constexpr uint32_t kPlayedEighth = 158;
constexpr uint32_t kPlayedDottedQuarter = 638;
constexpr uint32_t kPlayedHalfAndSixteenth = 1039;

// Struck a little before beat 2 (480 a quarter) and played a quarter and
// a sixteenth at the gate: on the notation's grid it starts on the beat and
// reads back that long, but as played it ends only a hair past beat 3.
constexpr uint32_t kStruckEarly = 446;
constexpr uint32_t kPlayedQuarterAndSixteenth = 528;

// 3/4, with rests where a beat's triplet would meet notes of the voice:
// measure 1 G4 a quarter, an eighth rest, A4 an eighth on the second half
// of beat 2, B4 a quarter; measure 2 G4 a dotted quarter (held into beat
// 2), an eighth rest, B4 a quarter; measure 3 is empty; measure 4 G4 a half
// tied to a sixteenth (held a sixteenth into beat 3), then rests; measure 5
// a rest, then G4 struck early for beat 2, a quarter tied to a sixteenth
// (held a sixteenth into beat 3 on the page), then rests.
std::vector<uint8_t> RestsInBeatsPiece() {
    smf_support::Track staff;
    constexpr uint32_t quarter = tool_test::kDivision, eighth = quarter / 2;
    staff.NoteOn(0, 0, tool_test::kG4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kG4);
    staff.NoteOn(quarter - kPlayedQuarter + eighth, 0, kA4, 90).NoteOff(kPlayedEighth, 0, kA4);
    staff.NoteOn(eighth - kPlayedEighth, 0, tool_test::kB4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kB4);
    staff.NoteOn(quarter - kPlayedQuarter, 0, tool_test::kG4, 90).NoteOff(kPlayedDottedQuarter, 0, tool_test::kG4);
    staff.NoteOn(2 * quarter - kPlayedDottedQuarter, 0, tool_test::kB4, 90).NoteOff(kPlayedQuarter, 0, tool_test::kB4);
    staff.NoteOn(quarter - kPlayedQuarter + 3 * quarter, 0, tool_test::kG4, 90)
        .NoteOff(kPlayedHalfAndSixteenth, 0, tool_test::kG4);
    staff.NoteOn(3 * quarter - kPlayedHalfAndSixteenth + kStruckEarly, 0, tool_test::kG4, 90)
        .NoteOff(kPlayedQuarterAndSixteenth, 0, tool_test::kG4);
    staff.End(3 * quarter - kStruckEarly - kPlayedQuarterAndSixteenth);
    return InThreeFour(staff);
}

// A tuplet that tells when it is freed.
class WatchedTuplet : public ECTuplet {
public:
    explicit WatchedTuplet(std::shared_ptr<bool> gone) : ECTuplet(3, 2, 3), m_gone(std::move(gone)) {}
    ~WatchedTuplet() override { *m_gone = true; }

private:
    std::shared_ptr<bool> m_gone;
};

class TupletPlacingTest : public tool_test::InsertView {
protected:
    TupletPlacingTest() : InsertView(IDR_TUPLET_MAIN, IDR_TUPLET_DOC) {}

    void SetUp() override {
        InsertView::SetUp();
        // Notes play and read back through the view's gate, as in the program.
        gate = std::make_unique<notation_test::DurationGate>(kGate);
    }
    void TearDown() override {
        InsertView::TearDown();
        gate.reset();
    }

    CNoteCursor* Tool() { return dynamic_cast<CNoteCursor*>(view->GetMusicCursor()); }

    // The pointer brought to `point` as a hand brings it, from the measure's
    // start along the staff (the tool shows the tuplet's divisions on the
    // way); then clicked there.
    void MoveAlong(int number, CPoint point) {
        const CPoint from = StaffPoint(number, 0);
        for (int step = 0; step <= 4; ++step)
            Move(CPoint(from.x + (point.x - from.x) * step / 4, from.y + (point.y - from.y) * step / 4));
    }
    void ClickAfterMoving(int number, CPoint point) {
        MoveAlong(number, point);
        Click(point);
        Settle();
    }

    // The tuplets of a measure.
    std::vector<ECTuplet*> Tuplets(int number) {
        std::vector<ECTuplet*> tuplets;
        for (ECBase* tuplet : doc_support::FindEvents(Measure(number), ET_TUPLET))
            tuplets.push_back(static_cast<ECTuplet*>(tuplet));
        return tuplets;
    }

    // The piece opened and the palette's Triplet clicked on beat 2 of a
    // measure (the A4 of measure 1, the rest of measure 2).
    void PlaceTripletOnBeatTwo(int measure) {
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ThreeQuartersPiece()));
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        ClickAfterMoving(measure, PitchPoint(measure, kQuarter, kA4));
        ASSERT_EQ(Tuplets(measure).size(), 1u);
    }

    // No voice overlaps itself and every voice adds up to its bar.
    void ExpectFullBars() {
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    }
    // The page is what a fresh notation of the piece saved and opened
    // again shows.
    void ExpectAFreshPage() { EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view)); }

    // Every note of the measure but those of its tuplets is shown, ties
    // merged, as long as it sounds read back through the gate, on the
    // notation's grid of sixteenths, from the step nearest where it is
    // struck (the piece's notes are played at the gate).
    void ExpectNotesShownAsTheySound(int number) {
        constexpr int grid = kQuarter / 4;
        const auto onGrid = [](int ticks) { return (ticks + grid / 2) / grid * grid; };
        for (ECNote* note : Notes(number)) {
            if (note->GetAncestor(ET_TUPLET, -1) || GetPlayedKey(note) < 0)
                continue;
            MCTime start, end;
            CTie().GetTieRange(note, start, end);
            const int read = ECNote::ScaleDuration(note->GetDuration(), 1).GetTicks(kQuarter);
            EXPECT_EQ(end.GetTicks(kQuarter) - onGrid(start.GetTicks(kQuarter)), onGrid(read))
                << "key " << GetPlayedKey(note) << " is shown as long as it sounds";
        }
    }

    // The notes of a measure that strike `key` (played ones, with a performer).
    std::vector<ECNote*> Struck(int number, int key) {
        std::vector<ECNote*> struck;
        for (ECNote* note : Notes(number))
            if (GetPlayedKey(note) == key)
                struck.push_back(note);
        return struck;
    }

    // Where the MIDI file saved from the piece (256 ticks a quarter)
    // strikes `key` from `from` up to `to` (quarters).
    std::vector<double> SavedStrikes(int key, double from, double to) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        MCMidiWrite writer;
        EXPECT_EQ(writer.SaveMidiFile(ar, document, 1, kQuarter), 1);
        ar.Close();
        std::vector<double> strikes;
        for (const smf_support::HeldNote& note : smf_support::NotesOfFile(file.Detach()))
            if (note.key == key && note.start >= from && note.start < to)
                strikes.push_back(note.start);
        return strikes;
    }

    std::unique_ptr<notation_test::DurationGate> gate;
    tool_test::PaletteBeside palette;
};

// Clicked on the A4 of three quarters, the triplet takes the A4 as its
// first note, in the voice of the quarters, where it and its rests fill the
// beat; clicked above the A4, on C5, it sounds with it and goes into the
// next voice up, the A4 shown a quarter, as it sounds. Clicked on a rest,
// it takes the rest's place in the voice standing there.
TEST_F(TupletPlacingTest, ThePalettesTripletOnANoteTakesAFreeVoiceAndOnARestTheRestsPlace) {
    const struct {
        const char* name;
        int measure;
        int key;
        bool ownVoice;   // in the voice of the notes there
    } cases[] = {
        {"on the A4 of three quarters", 1, kA4, true},
        {"on C5, over the A4 of three quarters", 1, 72, false},
        {"on a rest between two quarters", 2, kA4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ThreeQuartersPiece()));
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        ASSERT_NE(Tool(), nullptr);
        const size_t promptsBefore = prompts.GetCount();
        log.Clear();
        ClickAfterMoving(c.measure, PitchPoint(c.measure, kQuarter, c.key));
        EXPECT_EQ(prompts.GetCount(), promptsBefore) << prompts.GetLast().text;
        // Turned into the triplet, the note goes by a command of its own.
        EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), c.key == kA4 && c.measure == 1 ? 2 : 1);

        const std::vector<ECTuplet*> tuplets = Tuplets(c.measure);
        ASSERT_EQ(tuplets.size(), 1u);
        const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
        ASSERT_EQ(members.size(), 1u);
        MCTime beatTwo = *Measure(c.measure)->GetTime();
        beatTwo += MCTime(1.0f);
        EXPECT_EQ(*members[0]->GetTime(), beatTwo);
        EXPECT_EQ(GetPlayedKey(members[0]), c.key);
        const int voice = members[0]->GetVoiceTrack()->GetVoice();
        for (ECNote* note : Notes(c.measure))
            if (note != members[0])
                EXPECT_EQ(note->GetVoiceTrack()->GetVoice() == voice, c.ownVoice) << GetPlayedKey(note);
        EXPECT_EQ(Struck(c.measure, c.key).size(), 1u) << "the key is struck once";
        ExpectNotesShownAsTheySound(c.measure);
        ExpectFullBars();
    }
}

// A played waltz, 256 ticks a quarter: F5 struck 16 ticks before beat 3 of
// measure 3 and held 214, shown on the beat a quarter. The Triplet clicked
// on it turns it into the triplet's first note, struck once where it was:
// one F5 head, the triplet's, in the voice of the bar's other notes, which
// adds up; the piece and the MIDI file saved from it strike F5 once there.
// (It went into the next voice up as a second F5 drawn on the first's head,
// both struck.)
TEST_F(TupletPlacingTest, ATripletOnANoteStruckEarlyTurnsItIntoTheTripletsFirstNote) {
    constexpr int kF5 = 77;
    const std::vector<notation_test::PlayedNote> waltz = {
        {72, 0, 240},   {76, 256, 240},  {79, 512, 240},  {77, 768, 480},  {76, 1280, 240},
        {74, 1536, 240}, {76, 1792, 230}, {kF5, 2032, 214}, {76, 2304, 700}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(waltz, 256, notation_test::Meter{3, 2})));
    ASSERT_EQ(Struck(3, kF5).size(), 1u);
    const int voice = Struck(3, kF5)[0]->GetVoiceTrack()->GetVoice();
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    ClickAfterMoving(3, PitchPoint(3, 2 * kQuarter, kF5));

    const std::vector<ECTuplet*> tuplets = Tuplets(3);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0]->GetTime()->GetTicks(kQuarter), 2048) << "on beat 3";
    const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
    ASSERT_EQ(members.size(), 1u);
    const std::vector<ECNote*> struck = Struck(3, kF5);
    ASSERT_EQ(struck.size(), 1u) << "F5 is struck once";
    EXPECT_EQ(struck[0], members[0]) << "as the triplet's first note";
    EXPECT_EQ(struck[0]->GetTime()->GetTicks(kQuarter), 2032) << "where it was struck";
    EXPECT_EQ(struck[0]->GetVoiceTrack()->GetVoice(), voice);
    int heads = 0;
    for (ECNote* note : Notes(3))
        heads += GetNoteKey(note) == kF5;
    EXPECT_EQ(heads, 1) << "one F5 head";
    ExpectFullBars();
    ExpectAFreshPage();

    // The MIDI file saved from the piece strikes F5 once in measure 3.
    EXPECT_EQ(SavedStrikes(kF5, 6.0, 9.0), std::vector<double>{2032.0 / kQuarter});
}

// A played bar of eighths in 4/4, 480 ticks a quarter, each struck a few
// ticks off its beat and held 220: the Triplet clicked on E5, the first
// eighth of beat 2 (struck 8 ticks late), turns it into the triplet's first
// note, struck once where it was, in its voice, and the F5 after it in the
// beat goes into the group with it, struck as it was: the voice holds the
// triplet over its beat and the bar adds up. The D5 before it stays an
// eighth, cut where the triplet starts as the E5 cut it. (The triplet went
// into the next voice up, and the D5, no longer cut, was tied on into the
// beat beside it.)
TEST_F(TupletPlacingTest, ATripletOnAnEighthTakesTheNotesOfItsBeatInItsVoice) {
    constexpr int kD5 = 74, kE5 = 76, kF5 = 77;
    const std::vector<notation_test::PlayedNote> eighths = {
        {72, 0, 220},   {kD5, 248, 220},  {kE5, 488, 220}, {kF5, 716, 220},
        {79, 963, 220}, {kF5, 1208, 220}, {kE5, 1445, 220}, {kD5, 1688, 220}, {72, 1920, 1800}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(eighths, 480, notation_test::Meter{4, 2})));
    ECNote* clicked = nullptr;
    for (ECNote* note : Struck(1, kE5))
        if (ShownStart(note, Measure(1)).GetTicks(kQuarter) == kQuarter)
            clicked = note;
    ASSERT_NE(clicked, nullptr);
    const int voice = clicked->GetVoiceTrack()->GetVoice();
    const int strikes = clicked->GetTime()->GetTicks(kQuarter);
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    ClickAfterMoving(1, PitchPoint(1, kQuarter, kE5));

    const std::vector<ECTuplet*> tuplets = Tuplets(1);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0]->GetTime()->GetTicks(kQuarter), kQuarter) << "on beat 2";
    EXPECT_EQ(tuplets[0]->GetVoiceTrack()->GetVoice(), voice);
    const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(GetPlayedKey(members[0]), kE5);
    EXPECT_EQ(members[0]->GetTime()->GetTicks(kQuarter), strikes) << "where it was struck";
    EXPECT_EQ(GetPlayedKey(members[1]), kF5);
    for (ECNote* note : Notes(1)) {
        EXPECT_EQ(note->GetVoiceTrack()->GetVoice(), voice) << GetPlayedKey(note);
        EXPECT_GE(GetPlayedKey(note), 0) << "a note tied on at " << note->GetTime()->GetTicks(kQuarter);
    }
    EXPECT_EQ(Struck(1, kE5).size(), 2u) << "E5 struck once on beat 2, once on beat 4";
    EXPECT_EQ(Struck(1, kF5).size(), 2u);
    ExpectFullBars();
    ExpectAFreshPage();

    // The MIDI file saved from the piece strikes E5 and F5 once in beat 2.
    EXPECT_EQ(SavedStrikes(kE5, 1.0, 2.0), std::vector<double>{static_cast<double>(strikes) / kQuarter});
    EXPECT_EQ(SavedStrikes(kF5, 1.0, 2.0).size(), 1u);
}

// The same bar where a note of the voice sounds past the beat's edges: the
// E5 clicked held on past its beat, or the D5 before it held into the beat
// up to the E5 struck a sixteenth late. The Triplet turns the E5 into its
// first note, struck once where it was, and the page is what a fresh
// notation shows: the D5 is valued as before, not left unvalued where the
// group would cut it.
TEST_F(TupletPlacingTest, ATripletOnAnEighthBesideANoteSoundingPastTheBeatLeavesAFreshPage) {
    constexpr int kD5 = 74, kE5 = 76, kF5 = 77;
    const struct {
        const char* name;
        std::vector<notation_test::PlayedNote> notes;
    } cases[] = {
        {"the E5 held past its beat",
         {{72, 0, 220}, {kD5, 248, 220}, {kE5, 488, 560}, {kF5, 1208, 220}, {kE5, 1445, 220}, {kD5, 1688, 220},
          {72, 1920, 1800}}},
        {"the D5 held into the beat up to a late E5, alone in it",
         {{72, 0, 220}, {kD5, 248, 288}, {kE5, 536, 150}, {79, 963, 220}, {kF5, 1208, 220},
          {kE5, 1445, 220}, {kD5, 1688, 220}, {72, 1920, 1800}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(c.notes, 480, notation_test::Meter{4, 2})));
        ECNote* clicked = nullptr;
        for (ECNote* note : Struck(1, kE5))
            if (ShownStart(note, Measure(1)).GetTicks(kQuarter) == kQuarter)
                clicked = note;
        ASSERT_NE(clicked, nullptr);
        const int strikes = clicked->GetTime()->GetTicks(kQuarter);
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        ClickAfterMoving(1, PitchPoint(1, kQuarter, kE5));

        const std::vector<ECTuplet*> tuplets = Tuplets(1);
        ASSERT_EQ(tuplets.size(), 1u);
        const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(GetPlayedKey(members[0]), kE5);
        EXPECT_EQ(members[0]->GetTime()->GetTicks(kQuarter), strikes) << "where it was struck";
        EXPECT_EQ(Struck(1, kE5).size(), 2u) << "E5 struck once on beat 2, once on beat 4";
        ExpectFullBars();
        ExpectAFreshPage();
        EXPECT_EQ(SavedStrikes(kE5, 1.0, 2.0), std::vector<double>{static_cast<double>(strikes) / kQuarter});
        EXPECT_EQ(SavedStrikes(kD5, 0.0, 1.0).size(), 1u);
    }
}

// A triplet starts on the beat under the pointer, as the notation starts
// a tuplet on the beat that holds its first note, and it holds its voice
// over that whole beat: clicked on a rest that a note of the voice follows
// within the beat, or on one after a note held into the beat (even by a
// sixteenth), it goes into the next voice up, every note shown as long as
// it sounds and every bar full; clicked in an empty measure a sixteenth
// before a beat, it takes the beat the pointer is in, the line standing
// there. A note struck early and held a sixteenth into the beat on the
// page holds the beat as the page shows it, though as played it ends only
// a hair past the beat.
TEST_F(TupletPlacingTest, ATripletTakesTheBeatUnderThePointerAndAVoiceFreeOverThatBeat) {
    const struct {
        const char* name;
        int measure;
        int tick;   // clicked at, on the pitch of A4
        int beat;   // the tuplet's start
    } cases[] = {
        {"on the rest before an eighth in the beat", 1, kQuarter, kQuarter},
        {"on the rest after a dotted quarter held into the beat", 2, kQuarter + kQuarter / 2, kQuarter},
        {"in an empty measure, a sixteenth before beat 3", 3, 2 * kQuarter - kQuarter / 4, kQuarter},
        {"on the rest after a half held a sixteenth into beat 3", 4, 2 * kQuarter + kQuarter / 4, 2 * kQuarter},
        {"on the rest after a note struck early, shown held a sixteenth into beat 3", 5, 2 * kQuarter + kQuarter / 2,
         2 * kQuarter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, RestsInBeatsPiece()));
        const std::vector<ECNote*> before = Notes(c.measure);
        const CPoint point = PitchPoint(c.measure, c.tick, kA4);
        const int beatLine = BeatTop(c.measure, c.beat).x;
        MCTime beat = *Measure(c.measure)->GetTime();
        beat.AddTicks(c.beat, kQuarter);
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        ASSERT_NE(Tool(), nullptr);
        MoveAlong(c.measure, point);
        EXPECT_EQ(Tool()->GetTime(), beat);
        EXPECT_EQ(Tool()->GetInsertLine().Top().x, beatLine) << "the line stands on the beat";
        const size_t promptsBefore = prompts.GetCount();
        ClickAfterMoving(c.measure, point);
        EXPECT_EQ(prompts.GetCount(), promptsBefore) << prompts.GetLast().text;

        const std::vector<ECTuplet*> tuplets = Tuplets(c.measure);
        ASSERT_EQ(tuplets.size(), 1u);
        EXPECT_EQ(*tuplets[0]->GetTime(), beat);
        const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(*members[0]->GetTime(), beat);
        const int voice = members[0]->GetVoiceTrack()->GetVoice();
        for (ECNote* note : before)
            EXPECT_NE(note->GetVoiceTrack()->GetVoice(), voice) << GetPlayedKey(note);
        ExpectNotesShownAsTheySound(c.measure);
        ExpectFullBars();
        ExpectAFreshPage();
    }
}

// A placed triplet holds its voice over its beat for the notes placed
// after it too: a quarter clicked on the second half of that beat, where
// the voice of the quarters holds A4, does not go into the triplet's voice
// (it would be drawn into the group and overfill the bar) but into the
// next one free.
TEST_F(TupletPlacingTest, ANoteClickedIntoAPlacedTripletsBeatTakesAnotherVoice) {
    ASSERT_NO_FATAL_FAILURE(PlaceTripletOnBeatTwo(1));
    ECTuplet* tuplet = Tuplets(1)[0];
    const int tupletVoice = tuplet->GetVoiceTrack()->GetVoice();
    const CPoint point = PitchPoint(1, kQuarter + kQuarter / 2, tool_test::kE4);
    MCTime at = *Measure(1)->GetTime();
    at.AddTicks(kQuarter + kQuarter / 2, kQuarter);
    palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
    ASSERT_NE(Tool(), nullptr);
    Move(point);
    ASSERT_EQ(Tool()->GetTime(), at);
    const size_t promptsBefore = prompts.GetCount();
    Click(point);
    Settle();
    EXPECT_EQ(prompts.GetCount(), promptsBefore) << prompts.GetLast().text;

    ECNote* placed = nullptr;
    for (ECNote* note : Notes(1))
        if (GetPlayedKey(note) == tool_test::kE4)
            placed = note;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(*placed->GetTime(), at);
    EXPECT_NE(placed->GetVoiceTrack()->GetVoice(), tupletVoice);
    ASSERT_EQ(Tuplets(1).size(), 1u);
    EXPECT_EQ(notation_check::NotesIn(Tuplets(1)[0]).size(), 1u) << "the triplet keeps its one note";
    ExpectNotesShownAsTheySound(1);
    ExpectFullBars();
    ExpectAFreshPage();
}

// The page a triplet clicked on a note or a rest leaves is what a fresh
// notation of the saved piece shows: the tuplet is the user's, which the
// notation keeps (its lone note, played a triplet eighth, would read back a
// sixteenth were it found afresh).
TEST_F(TupletPlacingTest, ATripletClickedOnANoteOrARestLeavesAFreshPage) {
    for (int measure : {1, 2}) {
        SCOPED_TRACE(measure);
        ASSERT_NO_FATAL_FAILURE(PlaceTripletOnBeatTwo(measure));
        ExpectAFreshPage();
    }
}

// A placed triplet is saved as the user's and comes back so: the piece
// saved to a file and that file opened in a score window of its own shows
// the page as it was, the tuplet still marked placed.
TEST_F(TupletPlacingTest, APlacedTripletSavedAndOpenedAgainIsShownAsPlaced) {
    for (int measure : {1, 2}) {
        SCOPED_TRACE(measure);
        ASSERT_NO_FATAL_FAILURE(PlaceTripletOnBeatTwo(measure));
        EXPECT_TRUE(Tuplets(measure)[0]->IsPlaced());
        const std::string page = notation_dump::DumpPiece(Conductor());

        file_test::TempFolder folder;
        const std::string path = folder.File("triplet.mmm");
        document->GetHeader()->SetFormat(DF_NATIVE);
        ASSERT_TRUE(document->OnSaveDocument(path.c_str())) << prompts.GetLast().text;
        view = OpenScore();
        ASSERT_NE(view, nullptr);
        document = static_cast<MCOpusDoc*>(view->GetDocument());
        ASSERT_TRUE(document->OnOpenDocument(path.c_str())) << prompts.GetLast().text;
        ASSERT_TRUE(ShowOpened());
        Settle();
        const std::vector<ECTuplet*> tuplets = Tuplets(measure);
        ASSERT_EQ(tuplets.size(), 1u);
        EXPECT_TRUE(tuplets[0]->IsPlaced());
        EXPECT_EQ(notation_dump::DumpPiece(Conductor()), page);
        ExpectAFreshPage();
    }
}

// Where every voice holds a quarter on the beat, the triplet finds none it
// could be shown in as it sounds: it is refused with a message, released,
// and the score stays as it was.
TEST_F(TupletPlacingTest, WhereNoVoiceIsFreeTheTupletIsRefusedWithAMessage) {
    auto gone = std::make_shared<bool>(false);
    bool forTheTool = true;
    UsePrototype([&]() -> ECBase* {
        ECTuplet* tuplet = forTheTool ? new ECTuplet(3, 2, 3) : new WatchedTuplet(gone);
        tuplet->AddChild(new ECNote(MCTime(0.0f), MCTime(0.5f)), SORTED);
        return tuplet;
    });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, ThreeQuartersPiece()));
    forTheTool = false;
    // Voices 1 to 7 each strike a quarter with the A4.
    const MCTime beatTwo(1.0f);
    const MCTime quarter(1.0f);
    for (int voice = 1; voice < 8; ++voice) {
        auto* note = new ECNote(beatTwo, CCantrel::DurFunc(&quarter, nullptr));
        note->GetVoiceTrack()->SetVoice(voice);
        const uint32_t key = static_cast<uint32_t>(kA4 + 2 * voice);
        (new CCAdd(note, Measure(1), FCMidi(0x90u | (key << 8) | (90u << 16))))->Apply(performance);
        Settle();
    }
    ASSERT_EQ(Notes(1).size(), 10u);
    const std::string before = notation_dump::DumpPiece(Conductor());
    const size_t promptsBefore = prompts.GetCount();
    log.Clear();
    // On C5, which no voice strikes there.
    ClickAfterMoving(1, PitchPoint(1, kQuarter, 72));
    ASSERT_EQ(prompts.GetCount(), promptsBefore + 1);
    EXPECT_EQ(prompts.GetLast().text,
              "The notes cannot be placed there: every voice of the staff holds notes of other lengths "
              "sounding with them. Remove some of those notes first, or place these elsewhere.");
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);
    EXPECT_TRUE(*gone) << "the refused tuplet is released";
    EXPECT_TRUE(Tuplets(1).empty());
    EXPECT_EQ(notation_dump::DumpPiece(Conductor()), before);
}

// Clicked a little past a beat, after the pointer came there showing the
// tuplet's divisions, the triplet's note goes in on the beat, where the
// note tool puts a note clicked there: here as far past it as a note still
// takes the beat.
TEST_F(TupletPlacingTest, ATripletClickedALittlePastABeatTakesTheBeatAsANoteDoes) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ThreeQuartersPiece()));
    const int measure = 3;
    MCTime beatTwo = *Measure(measure)->GetTime();
    beatTwo += MCTime(1.0f);
    palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
    ASSERT_NE(Tool(), nullptr);
    const CPoint beat = PitchPoint(measure, kQuarter, kA4);
    CPoint past = beat;
    for (CPoint next = beat;; ++next.x) {
        Move(next);
        if (Tool()->GetTime() != beatTwo)
            break;
        past = next;
    }
    ASSERT_GT(past.x, beat.x + 2) << "a note clicked a little past the beat goes on it";

    const int beatLine = BeatTop(measure, kQuarter).x;

    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    ASSERT_NE(Tool(), nullptr);
    MoveAlong(measure, past);
    ASSERT_NE(Tool()->GetRulerMeasure(), nullptr) << "the measure shows the tuplet's divisions";
    EXPECT_EQ(Tool()->GetTime(), beatTwo);
    EXPECT_EQ(Tool()->GetInsertLine().Top().x, beatLine) << "the line stands on the beat";
    ClickAfterMoving(measure, past);
    const std::vector<ECTuplet*> tuplets = Tuplets(measure);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(*tuplets[0]->GetTime(), beatTwo);
    const std::vector<ECNote*> members = notation_check::NotesIn(tuplets[0]);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(*members[0]->GetTime(), beatTwo);
    ExpectFullBars();
}

}  // namespace
