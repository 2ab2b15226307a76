// A note held on while later notes are struck and released with them: the
// overlap removal of a voice keeps its length, cut where they start into a
// continuation tied on into their chord; every other overlap is shortened
// as before. Over the bar line and inside a bar; on a file's load, after the
// held notes are added by command and after they are recorded; on one staff
// and on the two staves of a piano part. Through the view's duration gate,
// only a note the file sounds through the chord is held into it. Read back
// from the dump.
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/states.h"
#include "sequencer/enginestates.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/notation_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int Q = 256;   // the file's division and the notation's ticks a quarter
constexpr int BAR = 4 * Q;
constexpr int VELOCITY = 90;

using notation_test::PlayedNote;

MCTime Ticks(int ticks) {
    MCTime time;
    time.SetTicks(ticks, Q);
    return time;
}

// A line of the dump in short: a note as its pitch, "~" when a tie starts
// at it, and its value; a rest as "r" and its value; a chord as its notes'
// pitches and ties (in pitch-name order) in brackets, then its value.
std::string Brief(const std::string& dump, int staff, int bar) {
    const std::string head = "staff " + std::to_string(staff) + " bar " + std::to_string(bar) + " voice 0: ";
    const size_t at = dump.find(head);
    if (at == std::string::npos)
        return "(no line)";
    const size_t from = at + head.size();
    const std::string line = dump.substr(from, dump.find('\n', from) - from);
    static const std::regex kElement(
        R"(chord\(at=-?\d+ value=(\S+)[^\[]*\[|note\(at=-?\d+ key=\S+ pitch=([A-G][#bx]*\d)\S* value=(\S+) tie=(\S)|rest\(at=-?\d+ value=(\S+)|\]\))");
    std::string brief;
    auto add = [&](const std::string& text) { brief += (brief.empty() ? "" : " ") + text; };
    bool inChord = false;
    std::string chordValue;
    std::vector<std::string> chord;
    for (std::sregex_iterator it(line.begin(), line.end(), kElement), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            inChord = true;
            chordValue = m[1];
            chord.clear();
        } else if (m[2].matched) {
            const std::string note = m[2].str() + (m[4] == "~" ? "~" : "");
            if (inChord)
                chord.push_back(note);
            else
                add(note + " " + m[3].str());
        } else if (m[5].matched) {
            add("r " + m[5].str());
        } else if (inChord) {
            std::sort(chord.begin(), chord.end());
            std::string notes;
            for (const std::string& note : chord)
                notes += (notes.empty() ? "" : " ") + note;
            add("[" + notes + "] " + chordValue);
            inChord = false;
        }
    }
    return brief;
}

int CountTies(ECBase* root) {
    return static_cast<int>(doc_support::FindEvents(root, ET_TIE).size());
}

// Eight bars of 4/4 on one staff: a quarter on beat 1 of every bar (C5, or
// an octave and a fifth lower for a left hand), and from beat 4 of bars 1
// to 7 a note held two beats (G4), sounding through the next bar's first
// quarter and released with it.
constexpr int BARS = 8;
std::vector<PlayedNote> Downbeats(int transpose) {
    std::vector<PlayedNote> notes;
    for (int bar = 0; bar < BARS; ++bar)
        notes.push_back({72 + transpose, bar * BAR, Q});
    return notes;
}
std::vector<PlayedNote> HeldNotes(int transpose) {
    std::vector<PlayedNote> notes;
    for (int bar = 0; bar + 1 < BARS; ++bar)
        notes.push_back({67 + transpose, bar * BAR + 3 * Q, 2 * Q});
    return notes;
}
std::vector<PlayedNote> Together(std::vector<PlayedNote> a, const std::vector<PlayedNote>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const PlayedNote& x, const PlayedNote& y) { return x.start < y.start; });
    return a;
}

class HeldChordTest : public notation_test::NotationFixture {
protected:
    // The notes added to a staff by one batch, as the view adds a note.
    void Add(int staff, const std::vector<PlayedNote>& notes) {
        std::vector<CCBase*> batch;
        for (const PlayedNote& played : notes) {
            auto* note = new ECNote(Ticks(played.start), Ticks(played.length));
            note->SetVoiceTrack(0, staff);
            const FCMidi on(0x90u | static_cast<uint32_t>(played.key) << 8 | static_cast<uint32_t>(VELOCITY) << 16);
            batch.push_back(new CCAdd(note, Conductor()->GetMeasure(staff, Ticks(played.start), 0, 1), on));
        }
        RunBatch(batch);
    }

    // Each bar from 2 opens with the chord of the held G and the struck C,
    // the held G tied into it from beat 4 of the bar before.
    void ExpectHeldIntoEveryDownbeat(int staff, const std::string& held, const std::string& struck) {
        const std::string dump = Dump();
        const std::string chord = "[" + std::min(held, struck) + " " + std::max(held, struck) + "] 1/4";
        EXPECT_EQ(Brief(dump, staff, 1), struck + " 1/4 r 1/4 r 1/4 " + held + "~ 1/4") << dump;
        for (int bar = 2; bar < BARS; ++bar)
            EXPECT_EQ(Brief(dump, staff, bar), chord + " r 1/4 r 1/4 " + held + "~ 1/4") << "bar " << bar << "\n" << dump;
        EXPECT_EQ(Brief(dump, staff, BARS), chord + " r 1/4 r 1/2") << dump;
    }
};

// The piece on one staff: as read from its file, with the held notes added
// by command to the read quarters, and with them recorded into the read
// quarters. Each way, 7 ties and the chord on every downbeat from bar 2.
TEST_F(HeldChordTest, ANoteHeldOverTheBarLineIsTiedIntoTheChordStruckThere) {
    const struct {
        const char* how;
        bool fromFile, recorded;
    } ways[] = {{"read from the file", true, false}, {"added by command", false, false}, {"recorded", false, true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_EQ(LoadMidi(notation_test::MelodyFile(way.fromFile ? Together(Downbeats(0), HeldNotes(0)) : Downbeats(0),
                                                     Q, {4, 2})),
                  1);
        if (way.recorded) {
            SCBase record(STATE_PERFORM_RECORD);
            Notify(record);
        }
        if (!way.fromFile) {
            // One batch a note, as notes come in while recording.
            for (const PlayedNote& held : HeldNotes(0))
                Add(1, {held});
        }
        if (way.recorded) {
            SCBase stop(STATE_PERFORM_STOP);
            Notify(stop);
        }
        EXPECT_EQ(CountTies(Performance()), BARS - 1);
        ExpectHeldIntoEveryDownbeat(1, "G4", "C5");
    }
}

// A piano part: the same in the right hand and, a twelfth lower, in the
// left, each staff tying its own held notes into its own downbeats.
TEST_F(HeldChordTest, EachStaffOfAPianoPartTiesItsHeldNotesIntoItsChords) {
    ASSERT_EQ(LoadMidi(notation_test::StavesFile(
                  {Together(Downbeats(0), HeldNotes(0)), Together(Downbeats(-19), HeldNotes(-19))}, Q, {4, 2})),
              1);
    EXPECT_EQ(CountTies(Performance()), 2 * (BARS - 1));
    ExpectHeldIntoEveryDownbeat(1, "G4", "C5");
    ExpectHeldIntoEveryDownbeat(2, "C3", "F3");
}

// Only an overlap that begins and ends with a later note (or the notes
// struck with it) is held into its chord; any other is shortened as
// before. Bar 1, and bar 2 where the overlap reaches over the bar line.
TEST_F(HeldChordTest, OnlyAnOverlapBeginningAndEndingWithALaterNoteIsHeld) {
    const struct {
        const char* what;
        std::vector<PlayedNote> notes;
        const char* bar1;
        const char* bar2;   // null: a piece of one bar
    } cases[] = {
        {"a half held into the quarter struck on beat 2", {{60, 0, 2 * Q}, {64, Q, Q}, {67, 2 * Q, 2 * Q}},
         "C4~ 1/4 [C4 E4] 1/4 G4 1/2", nullptr},
        {"two notes held into a chord of two", {{60, 0, 2 * Q}, {64, 0, 2 * Q}, {67, Q, Q}, {72, Q, Q}, {65, 2 * Q, 2 * Q}},
         "[C4~ E4~] 1/4 [C4 C5 E4 G4] 1/4 F4 1/2", nullptr},
        {"held on past the later note: shortened", {{60, 0, 3 * Q}, {64, Q, Q}, {67, 3 * Q, Q}},
         "C4 1/4 E4 1/4 r 1/4 G4 1/4", nullptr},
        {"the same key struck again: shortened", {{60, 0, 2 * Q}, {60, Q, Q}, {67, 2 * Q, 2 * Q}},
         "C4 1/4 C4 1/4 G4 1/2", nullptr},
        {"a note struck in between: shortened", {{60, 0, 3 * Q}, {64, Q, Q}, {65, 2 * Q, Q}, {67, 3 * Q, Q}},
         "C4 1/4 E4 1/4 F4 1/4 G4 1/4", nullptr},
        {"held over the bar line past the downbeat quarter: ends at the bar line",
         {{72, 0, Q}, {67, 3 * Q, 3 * Q}, {72, BAR, Q}, {74, BAR + 2 * Q, 2 * Q}},
         "C5 1/4 r 1/4 r 1/4 G4 1/4", "C5 1/4 r 1/4 D5 1/2"},
        {"held over the bar line into a chord of two", {{72, 0, Q}, {67, 3 * Q, 2 * Q}, {72, BAR, Q}, {76, BAR, Q}},
         "C5 1/4 r 1/4 r 1/4 G4~ 1/4", "[C5 E5 G4] 1/4 r 1/4 r 1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LoadMidi(notation_test::MelodyFile(c.notes, Q, {4, 2})), 1);
        const std::string dump = Dump();
        EXPECT_EQ(Brief(dump, 1, 1), c.bar1) << dump;
        if (c.bar2)
            EXPECT_EQ(Brief(dump, 1, 2), c.bar2) << dump;
    }
}

// Through the view's duration gate (66 %) a note is read longer than the
// file plays it. A line of an eighth and two sixteenths a beat, played
// legato or a little detached, then reads each eighth as ending with the
// sixteenth after it, though the file releases the eighth before that
// sixteenth's middle: it is not held into a chord with it, but ends where
// the sixteenth starts. The held notes of the piece above, played through
// the downbeat's quarter at the gate's lengths (and released with it or a
// little before), are still tied into every downbeat's chord.
TEST_F(HeldChordTest, ThroughTheGateOnlyANoteTheFileSoundsThroughTheChordIsHeld) {
    constexpr int GATE = CCantrel::kDefaultDurationGate;   // 66
    notation_test::DurationGate gate(GATE);
    // How long a note is played to read back as `length`: the quarters before
    // its last one whole, and the gate's share of the rest.
    const auto gated = [](int length) {
        const int whole = (length - 1) / Q * Q;
        return whole + (length - whole) * GATE / 100;
    };
    const struct {
        const char* how;
        int eighth, sixteenth;   // played lengths
    } lines[] = {
        {"legato, the eighth overlapping the sixteenth's start", 140, 60},
        {"legato", 120, 60},
        {"a little detached", 110, 54},
    };
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    const char* bar = "C4 1/8 D4 1/16 E4 1/16 F4 1/8 G4 1/16 A4 1/16 B4 1/8 C5 1/16 D5 1/16 E5 1/8 F5 1/16 G5 1/16";
    for (const auto& line : lines) {
        SCOPED_TRACE(line.how);
        std::vector<PlayedNote> notes;
        for (int at = 0; at < 2 * BAR; at += Q) {
            const int* key = &keys[(at % BAR) / Q * 3];
            notes.push_back({key[0], at, line.eighth});
            notes.push_back({key[1], at + Q / 2, line.sixteenth});
            notes.push_back({key[2], at + 3 * Q / 4, line.sixteenth});
        }
        ASSERT_EQ(LoadMidi(notation_test::MelodyFile(notes, Q, {4, 2})), 1);
        const std::string dump = Dump();
        EXPECT_EQ(CountTies(Performance()), 0) << dump;
        EXPECT_EQ(Brief(dump, 1, 1), bar) << dump;
        EXPECT_EQ(Brief(dump, 1, 2), bar) << dump;
    }

    // Released with the downbeat's quarter, or a little before it (well
    // within the sixteenths' grid).
    for (const int early : {0, Q / 16}) {
        SCOPED_TRACE("held notes released " + std::to_string(early) + " ticks early");
        std::vector<PlayedNote> held;
        for (const PlayedNote& note : Downbeats(0))
            held.push_back({note.key, note.start, gated(note.length)});
        for (const PlayedNote& note : HeldNotes(0))
            held.push_back({note.key, note.start, gated(note.length) - early});
        ASSERT_EQ(LoadMidi(notation_test::MelodyFile(held, Q, {4, 2})), 1);
        EXPECT_EQ(CountTies(Performance()), BARS - 1);
        ExpectHeldIntoEveryDownbeat(1, "G4", "C5");
    }
}

}  // namespace
