// Music > Remove Measures in a score window, where notes are held from
// before the removed measures into them and over them: what the page shows
// and what the piece plays (the MIDI file saved from it) agree, note for
// note. What starts in a removed measure and is held past it (a tied note,
// a pedal mark, a hairpin) keeps its part after it, in the open piece and
// in the piece saved and read again. On played music (notes struck a few
// ticks off the beat, held a little shorter or longer than written) the
// run takes what the page shows in it.
#include "interface/document/midiwrite.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/notate.h"
#include "notation/display/slur.h"
#include "notation/display/split.h"
#include "notation/display/tiechains.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/platform/file_support.h"
#include "tests/support/smf_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UINT IDR_REMOVED_MAIN = 29991;
constexpr UINT IDR_REMOVED_DOC = 29992;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_REMOVED_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_REMOVED_DOC, kDocMenu);

using tool_test::kDivision;
constexpr int kC3 = 48, kE3 = 52, kG3 = 55, kG4 = 67, kC5 = 72;

// A note by staff, key, start and length, in quarters.
using smf_support::HeldNote;
using smf_support::NotesOfFile;

// Two staves in 4/4, five measures (quarters from 0; measure 3 is 8 to 12).
// Upper: C5 on beat 1 of measure 1, G4 held nine quarters from measure 2
// (over measure 3, to beat 2 of measure 4), where C5 takes over for three.
// Lower: C3 held four quarters from beat 3 of measure 2 (into measure 3),
// E3 on the last beat of measure 3, G3 through measure 4, C3 through
// measure 5.
std::vector<uint8_t> HeldNotesFile() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    const uint32_t q = kDivision;
    smf_support::Track upper;
    upper.NoteOn(0, 0, kC5, 90).NoteOff(q, 0, kC5);
    upper.NoteOn(3 * q, 0, kG4, 90).NoteOff(9 * q, 0, kG4);
    upper.NoteOn(0, 0, kC5, 90).NoteOff(3 * q, 0, kC5);
    upper.End(4 * q);
    smf_support::Track lower;
    lower.NoteOn(6 * q, 0, kC3, 90).NoteOff(4 * q, 0, kC3);
    lower.NoteOn(q, 0, kE3, 90).NoteOff(q, 0, kE3);
    lower.NoteOn(0, 0, kG3, 90).NoteOff(4 * q, 0, kG3);
    lower.NoteOn(0, 0, kC3, 90).NoteOff(4 * q, 0, kC3);
    lower.End();
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(upper);
    file.Add(lower);
    return file.GetBytes();
}

// A type 1 file in 4/4 at 120 quarters a minute of one staff, the track
// given (ended).
std::vector<uint8_t> InFourFour(const smf_support::Track& staff) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// One staff in 4/4, seven measures (quarters from 0; measure 4 is 12 to
// 16): C5 on beat 1 of measure 1, G4 from measure 4 to beat 2 of measure 6
// (tied over two bar lines), C5 through measure 7.
std::vector<uint8_t> TiedFromMeasureFourFile() {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(0, 0, kC5, 90).NoteOff(q, 0, kC5);
    staff.NoteOn(11 * q, 0, kG4, 90).NoteOff(10 * q, 0, kG4);
    staff.NoteOn(2 * q, 0, kC5, 90).NoteOff(4 * q, 0, kC5);
    staff.End();
    return InFourFour(staff);
}

class RemovedMeasuresTest : public tool_test::ToolView {
protected:
    RemovedMeasuresTest() : ToolView(IDR_REMOVED_MAIN, IDR_REMOVED_DOC) {}

    // The piece (the window's, or another) saved as a type 1 MIDI file at
    // `ppq` ticks a quarter, its notes read back.
    std::vector<HeldNote> Played(MCOpusDoc* piece = nullptr, int ppq = kDivision) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        MCMidiWrite writer;
        EXPECT_EQ(writer.SaveMidiFile(ar, piece ? piece : document, 1, ppq), 1);
        ar.Close();
        return NotesOfFile(file.Detach());
    }

    // Every played note as the page shows it: from its head to the end of
    // the last note tied to it, in notated values.
    std::vector<HeldNote> Notated() {
        std::vector<HeldNote> notes;
        for (int staff = 1; staff <= Conductor()->GetMaxTrackNumber(TRACK_STAFF); ++staff) {
            ACFindEvents find;
            find.AddEvtType(ET_NOTE);
            find.Apply(Conductor()->GetTrack(TRACK_STAFF, staff, 0));
            std::vector<ECBase*> seen;
            for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
                auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
                const int key = GetPlayedKey(note);
                if (key < 0 || std::find(seen.begin(), seen.end(), note) != seen.end())
                    continue;   // a tied continuation, or met again through its tie
                seen.push_back(note);
                CTie chain;
                MCTime start, end;
                chain.GetTieRange(note, start, end);
                notes.push_back({staff, key, start.GetSeconds(), (end - start).GetSeconds()});
            }
        }
        std::sort(notes.begin(), notes.end());
        return notes;
    }
};

// Measure 3 goes: G4, held over it, sounds and shows five quarters, under
// no later note; C3, held into it, ends at the bar line; E3, inside it,
// goes; the rest moves four quarters earlier.
TEST_F(RemovedMeasuresTest, NotesHeldIntoRemovedMeasuresSoundAsThePageShowsThem) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HeldNotesFile()));
    ASSERT_EQ(Played(), Notated()) << "the piece as opened";

    RemoveMeasure(3);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    std::vector<HeldNote> expected = {
        {1, kC5, 0, 1}, {1, kG4, 4, 5}, {1, kC5, 9, 3}, {2, kC3, 6, 2}, {2, kG3, 8, 4}, {2, kC3, 12, 4},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Played(), expected);
    EXPECT_EQ(Notated(), expected);
}

// One staff in 4/4, four measures: C4-E4-G4 from measure 2 held six
// quarters (tied into beat 3 of measure 3).
std::vector<uint8_t> HeldChordFile() {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(4 * q, 0, tool_test::kC4, 90).NoteOn(0, 0, tool_test::kE4, 90).NoteOn(0, 0, kG4, 90);
    staff.NoteOff(6 * q, 0, tool_test::kC4).NoteOff(0, 0, tool_test::kE4).NoteOff(0, 0, kG4);
    staff.End(6 * q);
    return InFourFour(staff);
}

// A chord's own marks (an arpeggio and a trill) stay with it while it keeps
// a note: a chord after the removed measure moves with the music, one held
// from the removed measure past it keeps its part after it; on the page and
// as saved.
TEST_F(RemovedMeasuresTest, AChordKeepsItsMarksThroughRemovedMeasures) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int from, count;       // the measures removed
        int number;            // the chord's measure after the removal
        float start, length;   // its time and length then, in quarters
    } cases[] = {
        {"after the measure", tool_test::ChordFile(), 1, 1, 1, 0.0f, 1.0f},
        {"held past the measure", HeldChordFile(), 2, 1, 2, 4.0f, 2.0f},
        {"held past two measures, from the second", HeldChordFile(), 1, 2, 1, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, c.file));
        MarkChord(2, new ECArpeggio);
        MarkChord(2, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u);

        RemoveMeasure(c.from, c.count);
        const int number = c.number;
        ECBase* chord = ChordIn(number);
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(chord->GetTime()->GetSeconds(), c.start);
        ASSERT_EQ(Notes(number).size(), 3u);
        for (ECNote* note : Notes(number))
            EXPECT_EQ(note->GetDuration()->GetSeconds(), c.length);
        for (int type : {ET_ARPEGGIO, ET_TRILL}) {
            ECBase* mark = chord->GetDescendant(type, 1);
            ASSERT_NE(mark, nullptr) << type;
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "shown";
        }

        file_test::TempFolder folder;
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("chord.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr);
        ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, number);
        ASSERT_NE(measure, nullptr);
        for (int type : {ET_ARPEGGIO, ET_TRILL})
            EXPECT_EQ(doc_support::FindEvents(measure, type).size(), 1u) << type << ", as saved";
    }
}

// One staff in 4/4, five measures of quarters rising C4 D4 E4 F4 in each.
std::vector<uint8_t> QuartersFile() {
    smf_support::Track staff;
    for (int beat = 0; beat < 20; ++beat) {
        const int key = tool_test::kC4 + std::vector<int>{0, 2, 4, 5}[beat % 4];
        staff.NoteOn(0, 0, key, 90).NoteOff(kDivision, 0, key);
    }
    staff.End();
    return InFourFour(staff);
}

// A slur from beat 3 of measure 3 to beat 2 of measure 4, measures 2 and 3
// removed: the slur keeps its notes after them, now beats 1 and 2 of
// measure 2, and the page draws it from the first of them to the second; so
// does the piece saved and read again.
TEST_F(RemovedMeasuresTest, ASlurFromRemovedMeasuresKeepsItsNotesAfterThem) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, QuartersFile()));
    ASSERT_EQ(Notes(3).size(), 4u);
    ASSERT_EQ(Notes(4).size(), 4u);
    SlurNotes({Notes(3)[2], Notes(3)[3], Notes(4)[0], Notes(4)[1]});
    ASSERT_EQ(Marks(ET_SLUR).size(), 1u);

    RemoveMeasure(2, 2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);
    const std::vector<ECNote*> kept = Notes(2);
    ASSERT_EQ(kept.size(), 4u);
    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(Members(slurs[0]), (std::vector<ECBase*>{kept[0], kept[1]}));
    EXPECT_EQ(slurs[0]->GetTime()->GetSeconds(), 4.0f);
    auto* display = dynamic_cast<DCctSlur*>(slurs[0]->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetSplitCount(), 1) << "placed, in one system";
    CPoint left;
    CPoint right;
    display->GetEndPoints(left, right, 0);
    const CRect from = FrameOf(kept[0]);
    const CRect to = FrameOf(kept[1]);
    EXPECT_GE(left.x, from.left);
    EXPECT_LE(left.x, from.right);
    EXPECT_GE(right.x, to.left);
    EXPECT_LE(right.x, to.right);

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened = SavedAndReopened(*document, folder.File("slur.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    const std::vector<ECBase*> saved = doc_support::FindEvents(reopened->GetBaseEvent()->GetConductor(), ET_SLUR);
    ASSERT_EQ(saved.size(), 1u);
    std::vector<float> times;
    for (ECBase* member : Members(saved[0]))
        times.push_back(member->GetTime()->GetSeconds());
    EXPECT_EQ(times, (std::vector<float>{4.0f, 5.0f})) << "saved and read again";
}

// One staff in 4/4, four measures: quarters C4 D4 E4 F4; C4-E4-G4 from
// measure 2 held six quarters (tied into beat 3 of measure 3), then F4 and
// G4; quarters C4 D4 E4 F4.
std::vector<uint8_t> HeldChordThenQuartersFile() {
    const uint32_t q = kDivision;
    const int c4 = tool_test::kC4, f4 = c4 + 5;
    const int rising[] = {c4, c4 + 2, c4 + 4, f4};
    smf_support::Track staff;
    for (int key : rising)
        staff.NoteOn(0, 0, key, 90).NoteOff(q, 0, key);
    staff.NoteOn(0, 0, tool_test::kC4, 90).NoteOn(0, 0, tool_test::kE4, 90).NoteOn(0, 0, kG4, 90);
    staff.NoteOff(6 * q, 0, tool_test::kC4).NoteOff(0, 0, tool_test::kE4).NoteOff(0, 0, kG4);
    for (int key : {f4, kG4})
        staff.NoteOn(0, 0, key, 90).NoteOff(q, 0, key);
    for (int key : rising)
        staff.NoteOn(0, 0, key, 90).NoteOff(q, 0, key);
    staff.End();
    return InFourFour(staff);
}

// A slur over the lowest note of a chord held past the removed measures
// keeps that note, carried over the gap, with the others that stay: the
// slur begins at its first kept note and is drawn.
TEST_F(RemovedMeasuresTest, ASlurKeepsAChordNoteHeldPastRemovedMeasures) {
    const struct {
        const char* name;
        std::vector<float> slurred;   // the lowest note at each time, in quarters
        int from, count;              // the measures removed
        std::vector<float> kept;      // the slur's members after the removal
    } cases[] = {
        {"from the chord to a note after the measure", {4, 10}, 2, 1, {4, 6}},
        {"from before the measure over the chord", {3, 4, 10}, 2, 1, {3, 4, 6}},
        {"from before the measure to the chord", {3, 4}, 2, 1, {3, 4}},
        {"from the chord in the second of two measures", {4, 10, 11}, 1, 2, {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HeldChordThenQuartersFile()));
        const auto lowestAt = [this](float time) {
            ECNote* lowest = nullptr;
            for (ECBase* event : doc_support::FindEvents(Conductor(), ET_NOTE)) {
                auto* note = static_cast<ECNote*>(event);
                if (GetPlayedKey(note) >= 0 && note->GetTime()->GetSeconds() == time &&
                    (!lowest || GetPlayedKey(note) < GetPlayedKey(lowest)))
                    lowest = note;
            }
            return lowest;
        };
        std::vector<ECNote*> slurred;
        for (float time : c.slurred)
            slurred.push_back(lowestAt(time));
        ASSERT_EQ(std::count(slurred.begin(), slurred.end(), nullptr), 0);
        ASSERT_NE(lowestAt(4)->GetAncestor(ET_CHORD, -1), nullptr) << "the note of a chord";
        SlurNotes(slurred);
        ASSERT_EQ(Marks(ET_SLUR).size(), 1u);

        RemoveMeasure(c.from, c.count);
        const std::vector<ECBase*> slurs = Marks(ET_SLUR);
        ASSERT_EQ(slurs.size(), 1u);
        std::vector<float> kept;
        for (ECBase* member : Members(slurs[0]))
            kept.push_back(member->GetTime()->GetSeconds());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(slurs[0]->GetTime()->GetSeconds(), c.kept.front());
        EXPECT_NE(slurs[0]->GetData(DK_NOTATION, 0), nullptr) << "drawn";
    }
}

// One staff in 4/4, three measures: C4 through measure 1; G4 through
// measure 2, released a sixteenth into measure 3 (played legato, written a
// whole note); C5 through measure 3.
std::vector<uint8_t> LegatoIntoLastMeasureFile() {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(0, 0, tool_test::kC4, 90).NoteOff(4 * q, 0, tool_test::kC4);
    staff.NoteOn(0, 0, kG4, 90).NoteOn(4 * q, 0, kC5, 90);
    staff.NoteOff(q / 4, 0, kG4).NoteOff(4 * q - q / 4, 0, kC5);
    staff.End();
    return InFourFour(staff);
}

// Measure 2 goes, and G4 with it, as the page shows it there, though it
// sounds a sixteenth past it: kept, that sixteenth would be struck with C5,
// and in C5's voice cut C5 down to a sixteenth on the page (two notes
// struck together in one voice are both shown with the shorter length). C5
// stays whole, in its voice.
TEST_F(RemovedMeasuresTest, ANoteWrittenToEndInRemovedMeasuresLeavesTheNoteAfterThemWhole) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LegatoIntoLastMeasureFile()));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);
    ASSERT_EQ(Notes(2).size(), 1u);
    ASSERT_EQ(Notes(3).size(), 1u);
    const int voice = Notes(3)[0]->GetVoiceTrack()->GetVoice();
    ASSERT_EQ(Notes(2)[0]->GetVoiceTrack()->GetVoice(), voice) << "one voice, the G4 written a whole note";

    RemoveMeasure(2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 2);
    const std::vector<HeldNote> expected = {{1, tool_test::kC4, 0, 4}, {1, kC5, 4, 4}};
    EXPECT_EQ(Played(), expected);
    EXPECT_EQ(Notated(), expected) << "the page shows what sounds";
    for (ECNote* note : Notes(2)) {
        if (GetPlayedKey(note) == kC5)
            EXPECT_EQ(note->GetVoiceTrack()->GetVoice(), voice) << "C5 stays in its voice";
    }

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("legato.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Played(reopened.get()), expected) << "saved and read again";
}

// ---- played music ----------------------------------------------------------------------
// Notes struck a few ticks off the beat and held a little shorter or longer
// than written, as a person plays them, at 256 ticks a quarter (a 4/4
// measure is 1024). What a removed run takes is what the page shows in it.

constexpr int kPlayedDivision = 256;
constexpr int kA2 = 45, kD3 = 50, kF4 = 65, kD5 = 74, kE5 = 76, kG5 = 79;

// Every note the piece plays as the document holds it, in quarters.
std::vector<HeldNote> Held(ECBase* conductor) {
    std::vector<HeldNote> notes;
    for (ECBase* event : doc_support::FindEvents(conductor, ET_NOTE)) {
        auto* note = static_cast<ECNote*>(event);
        const MCVoiceTrack* word = note->GetVoiceTrack();
        if (GetPlayedKey(note) >= 0 && word)
            notes.push_back({word->GetTrack(), GetPlayedKey(note), note->GetTime()->GetSeconds(),
                             note->GetDuration()->GetSeconds()});
    }
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

// In quarters, from 256 ticks a quarter.
constexpr double Q(int ticks) {
    return ticks / double(kPlayedDivision);
}

// The piece read makes its one staff a grand staff, as the Staff page does.
void AsGrandStaff(MCOpusDoc* read) {
    static constexpr unsigned char kGrandStaff = 1;
    if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
        staff->SetStaffType(kGrandStaff);
}

// A note the page shows ending in the removed measure, released a little
// after its bar line as played, goes whole with it: no part of it is left
// after the gap, on the page, in the sound or in the saved file. On a grand
// staff such a part struck beside the next note of its hand would make a
// chord with it and cut it down on the page to the part's own length; the
// page shows what a fresh notation of the notes left shows.
TEST_F(RemovedMeasuresTest, ANoteShownEndingInRemovedMeasuresGoesWithThemThoughPlayedPastThem) {
    using notation_test::PlayedNote;
    const struct {
        const char* name;
        bool grandStaff;
        std::vector<PlayedNote> notes;
        int key;                        // the note held past measure 2, shown a whole note in it
        std::vector<HeldNote> played;   // measure 2 removed: as the piece plays
    } cases[] = {
        {"one staff: G4 held 60 ticks into measure 3", false,
         {{tool_test::kC4, 0, 1024}, {kG4, 1024, 1084}, {tool_test::kE4, 2048, 1024}}, kG4,
         {{1, tool_test::kC4, 0, 4}, {1, tool_test::kE4, 4, 4}}},
        {"grand staff: D3 held 60 ticks into measure 3, A2 struck 24 ticks late there", true,
         {{kC5, 0, 1024}, {kC3, 0, 1024}, {kE5, 1024, 1024}, {kD3, 1024, 1084}, {kG5, 2048, 1024},
          {kA2, 2072, 220}, {kE3, 2304, 768}}, kD3,
         {{1, kA2, Q(1048), Q(220)}, {1, kC3, 0, 4}, {1, kE3, 5, 3}, {1, kC5, 0, 4}, {1, kG5, 4, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                              notation_test::MelodyFile(c.notes, kPlayedDivision, notation_test::Meter{4, 2}),
                              c.grandStaff ? AsGrandStaff : std::function<void(MCOpusDoc*)>{}));
        const std::vector<HeldNote> shown = Notated();
        ASSERT_NE(std::find(shown.begin(), shown.end(), HeldNote{1, c.key, 4, 4}), shown.end())
            << "shown a whole note in measure 2, tied to nothing";

        RemoveMeasure(2);
        std::vector<HeldNote> played = c.played;
        std::sort(played.begin(), played.end());
        EXPECT_EQ(Played(nullptr, kPlayedDivision), played) << "the exported MIDI file";
        EXPECT_EQ(Held(Conductor()), played) << "the document";
        for (const HeldNote& note : Notated())
            EXPECT_NE(note.key, c.key) << "shown on the page";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));

        file_test::TempFolder folder;
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("played.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Held(reopened->GetBaseEvent()->GetConductor()), played) << "saved and read again";
    }
}

// A piano piece in 3/4 played through five measures, its last note held a
// little past the fifth, so there are six. In the bass, G#2 struck just
// after the first beat is held into measure 2 (tied over the bar line);
// B2 from the end of measure 2 is held into measure 4, where A2 and, in the
// treble, D#4 overlap it, and the notes after overlap each other on to the
// end. Removing measure 5 shortens nothing before it, but the measure after
// the gap is cleared along the tied and overlapping notes reaching back to
// G#2: every measure so cleared is notated again, and the page shows what a
// fresh notation of the notes left shows, on two staves or on one grand
// staff.
TEST_F(RemovedMeasuresTest, MeasuresClearedBackFromTheMeasureAfterTheGapAreNotatedAgain) {
    using notation_test::PlayedNote;
    const std::vector<PlayedNote> treble = {{63, 2297, 837}, {61, 3086, 742}, {62, 3707, 157}};
    const std::vector<PlayedNote> bass = {{44, 17, 1423}, {47, 1524, 1146}, {45, 2594, 1085}};
    std::vector<PlayedNote> both = bass;
    both.insert(both.end(), treble.begin(), treble.end());
    std::sort(both.begin(), both.end(), [](const PlayedNote& a, const PlayedNote& b) { return a.start < b.start; });
    const notation_test::Meter waltz{3, 2};
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::function<void(MCOpusDoc*)> read;
    } cases[] = {
        {"treble and bass staves", notation_test::StavesFile({treble, bass}, kPlayedDivision, waltz), {}},
        {"one grand staff", notation_test::MelodyFile(both, kPlayedDivision, waltz), AsGrandStaff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, c.file, c.read));
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 6);
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";

        RemoveMeasure(5);
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// One staff in 4/4 at 256 ticks a quarter, four measures: C5 through
// measure 1; E5 through measure 2, released a little early, and D5 from its
// beat 3 tied over the bar line to a quarter; C4-E4-G4 struck `early`,
// early - 2 and early - 4 ticks before measure 3 (shown on its first beat)
// and held 250 ticks; F4 through the rest of measure 3; G4 through measure
// 4.
std::vector<uint8_t> EarlyChordFile(int early) {
    const int struck = 2048 - early;
    const std::vector<notation_test::PlayedNote> notes = {
        {kC5, 0, 1024},          {kE5, 1024, 1000},   {kD5, 1536, 768},
        {tool_test::kC4, struck, 250}, {tool_test::kE4, struck + 2, 250}, {kG4, struck + 4, 250},
        {kF4, 2304, 768},        {kG4, 3072, 1024}};
    return notation_test::MelodyFile(notes, kPlayedDivision, notation_test::Meter{4, 2});
}

// The chord struck a hair before the measure after the removed run moves
// with that measure, played as it was: from the start of the piece, its
// start stops at zero and it keeps its end, so it sounds no longer; and it
// keeps its trill and arpeggio, which the page shows with it. The document,
// the saved file and the exported MIDI file hold the same notes, the chord
// where it was struck, before the D5 kept past the run.
TEST_F(RemovedMeasuresTest, AChordStruckJustBeforeRemovedMeasuresEndMovesWithItsMarksAsPlayed) {
    const struct {
        const char* name;
        int early;        // ticks the chord's lowest note is struck before measure 3
        int from, count;  // the measures removed
    } cases[] = {
        {"10 ticks early, measures 1 and 2: the chord starts the piece", 10, 1, 2},
        {"30 ticks early, measures 1 and 2", 30, 1, 2},
        {"10 ticks early, measure 2: the chord stands before measure 2", 10, 2, 1},
        {"30 ticks early, measure 2", 30, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece after the removal; each note of the chord where it was
        // struck, a start before zero stopped there, and ending where it did.
        const int removed = 1024 * c.count;
        const int bar = 2048 - removed;   // measure 3's start then
        std::vector<HeldNote> played = {{1, kD5, Q(bar), 1}, {1, kF4, Q(bar) + 1, 3}, {1, kG4, Q(bar) + 4, 4}};
        if (c.from > 1)
            played.push_back({1, kC5, 0, 4});
        const int keys[] = {tool_test::kC4, tool_test::kE4, kG4};
        for (int i = 0; i < 3; ++i) {
            const int start = bar - c.early + 2 * i;
            played.push_back({1, keys[i], Q(std::max(start, 0)), Q(start + 250 - std::max(start, 0))});
        }
        std::sort(played.begin(), played.end());
        const int number = c.from;   // the chord's measure then

        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, EarlyChordFile(c.early)));
        ASSERT_NE(ChordIn(3), nullptr) << "the chord is shown in measure 3";
        MarkChord(3, new ECArpeggio);
        MarkChord(3, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u);

        RemoveMeasure(c.from, c.count);
        EXPECT_EQ(Held(Conductor()), played) << "the document";
        EXPECT_EQ(Played(nullptr, kPlayedDivision), played) << "the exported MIDI file";
        ECBase* chord = ChordIn(number);
        ASSERT_NE(chord, nullptr);
        for (int type : {ET_ARPEGGIO, ET_TRILL}) {
            ECBase* mark = chord->GetDescendant(type, 1);
            ASSERT_NE(mark, nullptr) << type;
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "shown";
        }

        file_test::TempFolder folder;
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("early.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Held(reopened->GetBaseEvent()->GetConductor()), played) << "saved and read again";
        EXPECT_EQ(Played(reopened.get(), kPlayedDivision), played) << "saved, read again and exported";
        ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, number);
        ASSERT_NE(measure, nullptr);
        for (int type : {ET_ARPEGGIO, ET_TRILL})
            EXPECT_EQ(doc_support::FindEvents(measure, type).size(), 1u) << type << ", as saved";
    }
}

constexpr unsigned char kCrescendo = 14;   // the wedge opening to the right

// A span of the staff's first voice at a time, in quarters, as a palette
// tool places one.
ECBase* OnTheStaff(ECBase* span, float time) {
    const MCTime at(time);
    span->SetTime(&at);
    *span->GetVoiceTrack() = MCVoiceTrack(1, 1);
    return span;
}

// Played notes about a removed measure 2 of a 4/4 staff at 256 ticks a
// quarter sound, after it, as the page showed them, in the piece and in its
// exported MIDI file alike:
// - a hairpin begun in measure 2 and held past it starts where the measure
//   began; F4, struck 20 ticks before measure 3 and shown there, still
//   sounds 20 ticks before the hairpin, not at its time;
// - C5, struck in measure 1 and released 30 ticks into measure 3, is shown
//   a whole note tied to a whole note ending at measure 3: it keeps its
//   part in measure 1 and nothing after the gap;
// - F4, struck 16 ticks before measure 3 and tied over into measure 4, is
//   tied again once, from its new place: its old tie is undone with it.
TEST_F(RemovedMeasuresTest, NotesAboutARemovedMeasureSoundAsThePageShowedThem) {
    using notation_test::PlayedNote;
    const struct {
        const char* name;
        std::vector<PlayedNote> notes;
        bool hairpin;                     // from beat 3 of measure 2 to measure 4
        std::vector<HeldNote> played;     // measure 2 removed
    } cases[] = {
        {"a note struck a hair before a hairpin carried over the gap",
         {{kC5, 0, 1024}, {kG4, 1024, 1024}, {kF4, 2028, 270}, {kG4, 3072, 1024}}, true,
         {{1, kC5, 0, 4}, {1, kF4, Q(1004), Q(270)}, {1, kG4, 8, 4}}},
        {"a note tied into the measure and released just after it",
         {{kC5, 0, 2078}, {kG4, 2048, 1024}, {kF4, 3072, 1024}}, false,
         {{1, kC5, 0, 4}, {1, kG4, 4, 4}, {1, kF4, 8, 4}}},
        {"a note struck a hair before the measure after it, tied on over the next bar line",
         {{kC5, 0, 1024}, {kG4, 1024, 1024}, {kF4, 2032, 1100}, {kG4, 3328, 768}}, false,
         {{1, kC5, 0, 4}, {1, kF4, Q(1008), Q(1100)}, {1, kG4, 9, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                              notation_test::MelodyFile(c.notes, kPlayedDivision, notation_test::Meter{4, 2})));
        if (c.hairpin) {
            (new CCAdd(OnTheStaff(new ECDynamic(kCrescendo, MCTime(6.0f)), 6.0f),
                       Measure(1)->GetAncestor(ET_STAFF, -1)))->Apply(performance);
            Settle();
        }

        RemoveMeasure(2);
        std::vector<HeldNote> played = c.played;
        std::sort(played.begin(), played.end());
        EXPECT_EQ(Held(Conductor()), played) << "the document";
        EXPECT_EQ(Played(nullptr, kPlayedDivision), played) << "the exported MIDI file";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// One staff in 4/4 at 256 ticks a quarter, four measures: C5 through
// measure 1; E5 through most of measure 2; C4-E4-G4 struck 37, 35 and 33
// ticks before measure 3 and held 250 ticks, which the page shows from the
// last sixteenth of measure 2 tied over the bar line to a dotted eighth;
// F4 from beat 2 of measure 3; G4 through measure 4.
std::vector<uint8_t> TiedEarlyChordFile() {
    const int struck = 2048 - 37;
    const std::vector<notation_test::PlayedNote> notes = {
        {kC5, 0, 1024}, {kE5, 1024, 850}, {tool_test::kC4, struck, 250}, {tool_test::kE4, struck + 2, 250},
        {kG4, struck + 4, 250}, {kF4, 2304, 768}, {kG4, 3072, 1024}};
    return notation_test::MelodyFile(notes, kPlayedDivision, notation_test::Meter{4, 2});
}

// The chord struck a little too early for its bar is shown tied into it
// from the bar before, its arpeggio and trill on the part after the bar
// line. The marks stay with the chord the page shows there: with what the
// run leaves of the chord when the run takes its start, with its tied part
// when the music before it goes; they go with a run that takes the bar
// they stand in.
TEST_F(RemovedMeasuresTest, AChordTiedIntoItsBarKeepsTheMarksOfItsTiedPart) {
    const struct {
        const char* name;
        int from, count;   // the measures removed
        int number;        // the measure of the marked chord then (0: the marks went)
        float start;       // its time then, in quarters
        bool struck;       // the chord there is the one struck (not its tied part)
    } cases[] = {
        {"measures 1 and 2: what is left of the chord starts the piece", 1, 2, 1, 0.0f, true},
        {"measure 2: what is left of the chord starts measure 2", 2, 1, 2, 4.0f, true},
        {"measure 1: the tied part moves with its measure", 1, 1, 2, 4.0f, false},
        {"measure 3: the marks go with it", 3, 1, 0, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TiedEarlyChordFile()));
        ECBase* tied = ChordIn(3);
        ASSERT_NE(tied, nullptr);
        ASSERT_LT(GetPlayedKey(tied->GetDescendant(ET_NOTE, 1)), 0) << "measure 3 opens with the chord's tied part";
        MarkChord(3, new ECArpeggio);
        MarkChord(3, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u);

        RemoveMeasure(c.from, c.count);
        if (!c.number) {
            EXPECT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 0u);
            continue;
        }
        ECBase* chord = ChordIn(c.number);
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(chord->GetTime()->GetSeconds(), c.start);
        EXPECT_EQ(GetPlayedKey(chord->GetDescendant(ET_NOTE, 1)) >= 0, c.struck);
        EXPECT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u);
        for (int type : {ET_ARPEGGIO, ET_TRILL}) {
            ECBase* mark = chord->GetDescendant(type, 1);
            ASSERT_NE(mark, nullptr) << type;
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "shown";
        }
    }
}

// One staff in 4/4 at 256 ticks a quarter: a note through each measure
// before measure `chordAt`; C4-E4-G4 struck 15, 16 and 17 ticks after that
// measure begins and held 250 ticks (shown on its first beat); F4 through
// the rest of it; G4 through the measure after.
std::vector<uint8_t> LateChordFile(int chordAt = 5) {
    const int bar = 1024;
    const int struck = (chordAt - 1) * bar + 15;
    const int melody[] = {kC5, kE5, kD5, kG4};
    std::vector<notation_test::PlayedNote> notes;
    for (int measure = 1; measure < chordAt; ++measure)
        notes.push_back({melody[(measure - 1) % 4], (measure - 1) * bar, 1000});
    notes.insert(notes.end(), {{tool_test::kC4, struck, 250}, {tool_test::kE4, struck + 1, 250}, {kG4, struck + 2, 250},
                               {kF4, struck - 15 + 256, 768}, {kG4, struck - 15 + bar, 1024}});
    return notation_test::MelodyFile(notes, kPlayedDivision, notation_test::Meter{4, 2});
}

// A trill on a played chord after removed measures moves with the chord:
// the page lays it out again where the chord now stands, over it, where the
// piece saved and opened again draws it; whether the chord stays in its
// system or goes to the one before (three measures a system).
TEST_F(RemovedMeasuresTest, ATrillOnAChordAfterRemovedMeasuresIsDrawnOverTheChord) {
    const struct {
        const char* name;
        int chordAt, from, count;
    } cases[] = {
        {"just after the run, to the system before", 5, 3, 2},
        {"the first measure of a system, to the last of the one before", 4, 2, 1},
        {"the last measure of a system, within it", 6, 5, 1},
        {"the last measure of a system, to the first of it", 6, 4, 2},
        {"the last measure of a system, to the system before", 6, 1, 3},
    };
    // The frame of the trill sign on the chord of measure `number`, from
    // the chord's frame: x from its left, y from its top (y upward); empty
    // without either.
    const auto trillFromChord = [this](int number) {
        ECBase* chord = ChordIn(number);
        ECBase* trill = chord ? chord->GetDescendant(ET_TRILL, 1) : nullptr;
        auto* drawn = trill ? dynamic_cast<DCctSplit*>(trill->GetData(DK_NOTATION, 0)) : nullptr;
        if (!drawn || drawn->GetSplitCount() == 0)
            return CRect();
        const CRect under = FrameOf(chord);
        CRect frame = drawn->GetPieceFrame(0);
        frame.NormalizeRect();
        frame.OffsetRect(-under.left, -under.bottom);
        return frame;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LateChordFile(c.chordAt)));
        ASSERT_NE(ChordIn(c.chordAt), nullptr) << "the chord is shown in its measure";
        MarkChord(c.chordAt, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_TRILL), 1u);
        const CRect before = trillFromChord(c.chordAt);
        ASSERT_FALSE(before.IsRectEmpty());
        ASSERT_GT(before.top, 0) << "over the chord";

        RemoveMeasure(c.from, c.count);
        const int number = c.chordAt - c.count;
        const CRect shown = trillFromChord(number);
        ASSERT_FALSE(shown.IsRectEmpty()) << "the chord's new measure has its trill";
        EXPECT_EQ(shown.top, before.top) << "as high over the chord";
        file_test::TempFolder folder;
        ASSERT_TRUE(SaveAndReopen(folder.File("trill.mmm")));
        EXPECT_EQ(shown, trillFromChord(number)) << "where the piece opened again draws it";
        ClosePiece();
    }
}

// One staff in 4/4, played: C5 and D5 struck together on the last eighth
// of measure 2, shown tied into measure 3, its stem down and D5 left of it;
// F sharp 4 from beat 2 of measure 3. Measure 2 goes, the chord with it,
// and the measure after it moves up opening with a rest, which takes no
// room left of its column: the column stands where a fresh page draws it,
// not a head's width to the right, where the chord's had stood.
TEST_F(RemovedMeasuresTest, AMeasureMovedUpByRemovedMeasuresIsSpacedForItsOwnMusic) {
    constexpr int kD5 = 74, kFs4 = 66;
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::MelodyFile({{kC5, 1920, 128}, {kD5, 1920, 128}, {kFs4, 2304, 768}}, 256,
                                                    notation_test::Meter{4, 2})));
    ASSERT_GT(RulerRoom(Conductor(), 3, 0).first, 0) << "measure 3 opens with the chord's tied part, D5 left of its stem";
    ASSERT_TRUE(DrawnAsAfresh());
    RemoveMeasure(2);
    EXPECT_TRUE(DrawnAsAfresh());
}

// One staff in 4/4 at 256 ticks a quarter, four measures. Measure 1: E5
// struck 36 ticks before beat 2 and held over it, shown from the sixteenth
// before the beat tied into the chord C5-G4 struck there; F4 from beat 4
// held into measure 2. G4 from beat 3 of measure 2 held into measure 3;
// F4 through measure 3, G4 through measure 4.
std::vector<uint8_t> EarlyTiedNoteInChordFile() {
    const std::vector<notation_test::PlayedNote> notes = {
        {kE5, 220, 300}, {kC5, 254, 250}, {kG4, 255, 250}, {kF4, 768, 600},
        {kG4, 1536, 700}, {kF4, 2048, 1024}, {kG4, 3072, 1024}};
    return notation_test::MelodyFile(notes, kPlayedDivision, notation_test::Meter{4, 2});
}

// A chord that holds the tied part of a note struck before it keeps its
// arpeggio when a removal far after it notates its measure afresh (the
// notes held from measure 1 over measure 2 into the run take it along).
TEST_F(RemovedMeasuresTest, AChordHoldingANoteStruckBeforeItKeepsItsArpeggioWhenItsMeasureIsRenotated) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, EarlyTiedNoteInChordFile()));
    ECBase* chord = ChordIn(1);
    ASSERT_NE(chord, nullptr);
    const auto holdsTiedPart = [](ECBase* chord) {
        for (ECBase* note : doc_support::FindEvents(chord, ET_NOTE))
            if (GetPlayedKey(note) < 0)
                return true;
        return false;
    };
    ASSERT_TRUE(holdsTiedPart(chord)) << "the chord holds the tied part of E5";
    MarkChord(1, new ECArpeggio);
    ASSERT_EQ(CountInPiece(ET_ARPEGGIO), 1u);

    RemoveMeasure(3, 1);
    chord = ChordIn(1);
    ASSERT_NE(chord, nullptr);
    ASSERT_TRUE(holdsTiedPart(chord));
    ECBase* arpeggio = chord->GetDescendant(ET_ARPEGGIO, 1);
    ASSERT_NE(arpeggio, nullptr) << "the arpeggio stays on the chord";
    EXPECT_NE(arpeggio->GetData(DK_NOTATION, 0), nullptr) << "shown";
}

// What starts in a removed measure and is held past it: the part after the
// measure stays, from where the measure began. A case places its span on
// the staff (the palette's), or finds its note in the piece.
struct HeldPast {
    const char* name;
    int removed;                        // the measure removed
    std::function<ECBase*()> span;      // the span placed, or none
    int type;                           // the span's
    double start, length;               // the span's, in quarters, after the removal
};

void PrintTo(const HeldPast& held, std::ostream* out) {
    *out << held.name;
}

class HeldPastRemovedMeasure : public RemovedMeasuresTest, public ::testing::WithParamInterface<HeldPast> {
protected:
    // Every event of a type in a piece as {start, length}, in quarters.
    static std::vector<std::pair<double, double>> Spans(ECBase* conductor, int type) {
        std::vector<std::pair<double, double>> spans;
        for (ECBase* event : doc_support::FindEvents(conductor, type))
            spans.emplace_back(event->GetTime()->GetSeconds(), event->GetDuration()->GetSeconds());
        return spans;
    }
};

TEST_P(HeldPastRemovedMeasure, KeepsItsPartAfterTheMeasure) {
    const HeldPast& c = GetParam();
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TiedFromMeasureFourFile()));
    if (c.span) {
        ECBase* span = c.span();
        (new CCAdd(span, Measure(1)->GetAncestor(ET_STAFF, -1)))->Apply(performance);
        Settle();
        ASSERT_EQ(Spans(Conductor(), c.type).size(), 1u);
    }

    const int measures = Conductor()->GetMaxMeasureNumber();
    RemoveMeasure(c.removed);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), measures - 1);
    // The G4 keeps two quarters past measure 5 when its own measure goes.
    std::vector<HeldNote> expected = {{1, kC5, 0, 1}, {1, kG4, 12, 6}, {1, kC5, 20, 4}};
    if (c.removed == 2)
        expected[1] = {1, kG4, 8, 10};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Played(), expected);
    EXPECT_EQ(Notated(), expected) << "the page shows what sounds";
    const std::vector<std::pair<double, double>> kept = {{c.start, c.length}};
    if (c.span)
        EXPECT_EQ(Spans(Conductor(), c.type), kept);

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened = SavedAndReopened(*document, folder.File("held.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Played(reopened.get()), expected) << "saved and read again";
    if (c.span)
        EXPECT_EQ(Spans(reopened->GetBaseEvent()->GetConductor(), c.type), kept) << "saved and read again";
}

// One staff in 4/4, four measures: C5 on beat 1 of measure 1, C4-E4-G4 a
// half from beat 3 of measure 4 (to the piece's end).
std::vector<uint8_t> ChordEndingThePieceFile() {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(0, 0, kC5, 90).NoteOff(q, 0, kC5);
    staff.NoteOn(13 * q, 0, tool_test::kC4, 90).NoteOn(0, 0, tool_test::kE4, 90).NoteOn(0, 0, kG4, 90);
    staff.NoteOff(2 * q, 0, tool_test::kC4).NoteOff(0, 0, tool_test::kE4).NoteOff(0, 0, kG4);
    staff.End();
    return InFourFour(staff);
}

// Every note the piece holds as it sounds (struck key, start and length in
// quarters): what its MIDI file must play.
std::vector<HeldNote> Sounding(ECBase* conductor) {
    std::vector<HeldNote> notes;
    for (ECBase* event : doc_support::FindEvents(conductor, ET_NOTE)) {
        auto* note = static_cast<ECNote*>(event);
        const MCVoiceTrack* word = note->GetVoiceTrack();
        const int key = GetPlayedKey(note);
        if (key >= 0 && word)
            notes.push_back({word->GetTrack(), key, note->GetTime()->GetSeconds(), note->GetDuration()->GetSeconds()});
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The palette's Dot on a chord ending the piece holds it into a measure it
// adds; a measure removed before it then moves the chord, which the piece,
// its MIDI file and the piece saved and read again all play.
TEST_F(RemovedMeasuresTest, AChordDottedIntoAnAddedMeasureMovesWithRemovedMeasuresAsItSounds) {
    constexpr UINT kDotButton = 31942;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ChordEndingThePieceFile()));
    ECBase* chord = Measure(4)->GetDescendant(ET_CHORD, -1);
    ASSERT_NE(chord, nullptr);
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kDotButton);
    Click(HeadPoint(chord->GetDescendant(ET_NOTE, -1)));
    Settle();
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5) << "the dotted chord is held into a measure of its own";
    const std::vector<HeldNote> dotted = Sounding(Conductor());
    ASSERT_EQ(dotted.size(), 4u);
    EXPECT_EQ(Played(), dotted) << "dotted";

    RemoveMeasure(2);
    std::vector<HeldNote> expected = dotted;
    for (HeldNote& note : expected)
        if (note.start >= 8)
            note.start -= 4;
    EXPECT_EQ(Sounding(Conductor()), expected);
    EXPECT_EQ(Played(), expected) << "the MIDI file";
    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened = SavedAndReopened(*document, folder.File("dotted.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Played(reopened.get()), expected) << "saved and read again";
}

INSTANTIATE_TEST_SUITE_P(
    Spans, HeldPastRemovedMeasure,
    ::testing::Values(
        // G4 from measure 4 tied to beat 2 of measure 6, measure 4 removed.
        HeldPast{"TiedNote", 4, nullptr, ET_NOTE, 0, 0},
        // A pedal mark from beat 3 of measure 4 for ten quarters.
        HeldPast{"Pedal", 4,
                 [] { return OnTheStaff(new ECPedal(0, MCTime(10.0f)), 14.0f); },
                 ET_PEDAL, 12, 8},
        // A hairpin from measure 2 to measure 5, measure 2 removed.
        HeldPast{"Hairpin", 2,
                 [] { return OnTheStaff(new ECDynamic(kCrescendo, MCTime(12.0f)), 4.0f); },
                 ET_DYNAMIC, 4, 8}),
    [](const ::testing::TestParamInfo<HeldPast>& info) { return std::string(info.param.name); });

// One staff in 3/4 at 256 ticks a quarter, four measures: C5 and E5
// through measures 1 and 2; in measure 3, G4 on beat 1 and A sharp 4
// struck at 1825 and held 275 ticks, shown a dotted eighth tied to a
// sixteenth on beat 3; G4 through measure 4.
std::vector<uint8_t> TiedLoneNoteFile() {
    constexpr int kAs4 = 70;
    const std::vector<notation_test::PlayedNote> notes = {
        {kC5, 0, 700}, {kE5, 768, 700}, {kG4, 1536, 250}, {kAs4, 1825, 275}, {kG4, 2304, 700}};
    return notation_test::MelodyFile(notes, kPlayedDivision, notation_test::Meter{3, 2});
}

// A trill on the tied part of a lone note goes with its tie chain, as a
// chord's marks do: a measure removed before the note's measure (the one
// before it, or the first) moves it with the note to the measure before,
// still on the tied part on beat 3, drawn there, and so in the piece saved
// and opened again.
TEST_F(RemovedMeasuresTest, ATrillOnALoneNotesTiedPartGoesWithItsChain) {
    constexpr int kAs4 = 70;
    // On the tied part on beat 3 of the measure.
    const auto trillOnTiedPart = [](ECConductor* conductor, int number) {
        return tool_test::TrillOnTiedPart(conductor, number, 2.0f, kAs4);
    };
    for (int removed : {2, 1}) {
        SCOPED_TRACE(removed == 2 ? "the measure before the note's" : "the first measure");
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TiedLoneNoteFile()));
        ECBase* tied = nullptr;
        for (ECNote* note : Notes(3))
            if (GetPlayedKey(note) < 0 && !note->GetAncestor(ET_CHORD, 1))
                tied = note;
        ASSERT_NE(tied, nullptr) << "measure 3 shows A sharp 4's tied part";
        MarkChord(tied, new ECTrill);
        ASSERT_NE(trillOnTiedPart(Conductor(), 3), nullptr);

        RemoveMeasure(removed);
        ECBase* trill = trillOnTiedPart(Conductor(), 2);
        ASSERT_NE(trill, nullptr) << "the trill on the tied part, now in measure 2";
        EXPECT_NE(trill->GetData(DK_NOTATION, 0), nullptr) << "shown";

        file_test::TempFolder folder;
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("trill.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr);
        EXPECT_NE(trillOnTiedPart(reopened->GetBaseEvent()->GetConductor(), 2), nullptr) << "saved and read again";
    }
}

}  // namespace

// Tie Notes from a note struck before its beat, in 3/4: A4 struck 30 ticks
// before bar 2's third beat, then A4 28 ticks into bar 3, played short of a
// quarter and shown as one. After the tie the later A4 is shown as it was,
// as a fresh notation of the piece shows it: the first sounds on to where
// the page showed the later one ending. (It was given its length from its
// shown beat, 30 ticks short of that end, so that a fresh notation showed
// the later A4 as a dotted eighth and a rest.)
TEST_F(RemovedMeasuresTest, TieNotesFromANoteStruckEarlyKeepsTheLaterNoteAsItWasShown) {
    constexpr int kA4 = 69;
    const std::vector<notation_test::PlayedNote> played = {{64, 51, 102}, {71, 108, 450}, {kA4, 1250, 235},
                                                           {kA4, 1564, 220}, {67, 2288, 189}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{3, 2})));
    std::vector<ECNote*> a4s;
    for (int number : {2, 3})
        for (ECNote* note : Notes(number))
            if (GetPlayedKey(note) == kA4)
                a4s.push_back(note);
    ASSERT_EQ(a4s.size(), 2u);
    auto* later = dynamic_cast<DCctNotate*>(a4s[1]->GetData(DK_NOTATION, 0));
    ASSERT_NE(later, nullptr);
    const int shown = later->GetTickDuration(0);
    Select({a4s[0], a4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(a4s[0], TIE_FORWARD), a4s[1]) << "tied";
    EXPECT_EQ(later->GetTickDuration(0), shown) << "the later A4 as it was shown";
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(renotation_check::ReadBack(*document, *copy));
    EXPECT_TRUE(renotation_check::SameNotation(notation_dump::DumpPiece(Conductor()),
                                               renotation_check::FreshNotation(*copy)));
    EXPECT_TRUE(DrawnAsAfresh(true));
}

// 4/4: E4 an eighth from beat 3½, then E4 from beat 4 held a half, over the
// bar line. Tie Notes over the two: the first sounds to where the second
// ended, in measure 2, and the page shows it so, tied into measure 2 as a
// fresh notation of the piece shows it. (The first was given the second's
// length up to the bar line only: the part in measure 2 stayed on the page
// but no longer sounded.) Then a measure removed before it: the tie and its
// sound go with the notes.
TEST_F(RemovedMeasuresTest, TieNotesOntoANoteHeldOverABarLineSoundsToItsEnd) {
    const uint32_t q = kDivision;
    smf_support::Track staff;
    staff.NoteOn(4 * q, 0, tool_test::kC4, 90).NoteOff(q, 0, tool_test::kC4);
    staff.NoteOn(3 * q / 2, 0, tool_test::kE4, 90).NoteOff(q / 2, 0, tool_test::kE4);
    staff.NoteOn(0, 0, tool_test::kE4, 90).NoteOff(2 * q, 0, tool_test::kE4);
    staff.End(3 * q);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, InFourFour(staff)));
    std::vector<ECNote*> e4s;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == tool_test::kE4)
            e4s.push_back(note);
    ASSERT_EQ(e4s.size(), 2u);
    Select({e4s[0], e4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";
    const std::vector<HeldNote> tied = {{1, tool_test::kC4, 4, 1}, {1, tool_test::kE4, 6.5, 2.5}};
    EXPECT_EQ(Played(), tied);
    EXPECT_EQ(Notated(), tied);
    EXPECT_TRUE(DrawnAsAfresh(true));

    RemoveMeasure(1);
    const std::vector<HeldNote> moved = {{1, tool_test::kC4, 0, 1}, {1, tool_test::kE4, 2.5, 2.5}};
    EXPECT_EQ(Played(), moved);
    EXPECT_EQ(Notated(), moved);
    EXPECT_TRUE(DrawnAsAfresh(true));
}
