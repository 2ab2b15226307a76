// Voice separation: guessed voices by pitch and timing, user voices kept,
// the grand staff's split, drum voices, overlap removal within a voice and
// the tied continuation that gives way to a played note.
#include "notation/autonote/multivoice.h"

#include "model/meter.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/display/tiechains.h"
#include "tests/notation/autonote/played_support.h"
#include "tests/notation/display/measure_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <thread>
#include <vector>

namespace {

using played_test::PlayedTest;

// How the engine sets the pass up for a run.
enum class Mode {
    GUESSING,    // an edit that asks for a guess: input 2, voice guessing allowed
    FILE_LOAD,   // a file read: input 0
    NO_VOICE,    // input 2, but voice guessing forbidden (SetVoice other than 14)
};

// The staff kinds the pass tells apart.
constexpr unsigned char NORMAL_STAFF = 0;
constexpr unsigned char GRAND_STAFF = 1;
constexpr unsigned char DRUM_STAFF = 3;
// Passed as the split key. In the grand-staff case with no guessing, key 60 ends in voice 0 and
// key 59 in voice 4, so the split key itself belongs to the upper half.
constexpr uint8_t SPLIT_AT_MIDDLE_C = 60;
// Any voice other than VOICE_GUESS turns guessing off. SettingsAsTheEngineGivesThem shows the same
// with 1.
constexpr unsigned ENGINE_VOICE = 16;   // what the engine's handlers pass

// One note to place: the MIDI key, start and length in ticks from the measure start at 256 a
// quarter, and the voice it has before the pass. 1024 ticks fill the 4/4 measure that Run uses.
struct In {
    int key, start, length, voice;
};
// The voice and tick length a note should have after the pass, matched to the In entries by index.
struct Out {
    int voice, length;
};

// Each test starts with one staff of two measures. Every run goes through Pass and then Run on the
// shared m_pass.
class MultivoiceTest : public PlayedTest {
protected:
    void SetUp() override {
        PlayedTest::SetUp();
        MakeStaves(1);
        MakeMeasures(2);
    }

    // All three settings are set on every call, so a case never inherits the previous case's mode
    // or split. FILE_LOAD gives input 0, under which GuessVoice reports 0 whatever the voice, so
    // that mode never guesses. NO_VOICE keeps input 2 but passes a voice other than VOICE_GUESS.
    ANMultivoice& Pass(Mode mode, uint8_t split = ANMultivoice::NO_SPLIT) {
        m_pass.Attach(m_performance);
        m_pass.SetInput(mode == Mode::FILE_LOAD ? 0 : 2);
        m_pass.SetVoice(mode == Mode::GUESSING ? ANMultivoice::VOICE_GUESS : ENGINE_VOICE);
        m_pass.SetSplit(split);
        return m_pass;
    }
    // GetData is asked with 1 so the measure's display object is there to flag. DoMeasure voices
    // only a measure whose multivoice flag is set, and it clears the flag, so the flag must be set
    // again before every run.
    DCctMeasure* MakeDirty(ECMeasure* bar) {
        auto* display = dynamic_cast<DCctMeasure*>(bar->GetData(DK_NOTATION, 1));
        display->SetMultivoiceDirty(1);
        return display;
    }
    // Always a 4/4 meter, so a whole note is 1024 ticks in every case.
    void Run(ECMeasure* bar) {
        MakeDirty(bar);
        ECMeter meter(4, 4, 2);
        m_pass.DoMeasure(m_conductor, Staff(1), bar, &meter);
    }

    ANMultivoice m_pass;
};

TEST_F(MultivoiceTest, VoicesAndLengthsByStaffAndMode) {
    // Each case runs in its own measure. In the first case, a whole note on 72 and a quarter on 64
    // struck together part into voices 0 and 1 under guessing, with both lengths kept. The same
    // pair on a file load stays in voice 0, and the whole note takes the quarter's 256. In the
    // resolution case, lengths of 256 and 192 count as one line and both take 192.
    const struct Case {
        const char* name;
        unsigned char staffType;
        Mode mode;
        uint8_t split;
        std::vector<In> notes;
        std::vector<Out> expected;
    } cases[] = {
        {"a quarter under a whole note gets a voice of its own", NORMAL_STAFF, Mode::GUESSING, 255,
         {{72, 0, 1024, 0}, {64, 0, 256, 0}},
         {{0, 1024}, {1, 256}}},
        {"a third line opens voice 2, a fourth stays in it", NORMAL_STAFF, Mode::GUESSING, 255,
         {{72, 0, 1024, 0}, {64, 0, 256, 0}, {60, 0, 512, 0}, {55, 0, 128, 0}},
         {{0, 1024}, {1, 256}, {2, 128}, {2, 128}}},
        {"lengths within the resolution are one line", NORMAL_STAFF, Mode::GUESSING, 255,
         {{64, 0, 256, 0}, {62, 0, 192, 0}},
         {{0, 192}, {0, 192}}},
        {"a legato line stays one voice, cut at each onset", NORMAL_STAFF, Mode::GUESSING, 255,
         {{60, 0, 320, 0}, {62, 256, 320, 0}, {64, 512, 256, 0}},
         {{0, 256}, {0, 256}, {0, 256}}},
        {"the lowest line comes first in the measure", NORMAL_STAFF, Mode::GUESSING, 255,
         {{48, 0, 1024, 0}, {67, 0, 256, 0}, {69, 256, 256, 0}},
         {{1, 1024}, {0, 256}, {0, 256}}},
        {"a file load keeps the voices, overlaps cut", NORMAL_STAFF, Mode::FILE_LOAD, 255,
         {{72, 0, 1024, 0}, {64, 0, 256, 0}},
         {{0, 256}, {0, 256}}},
        {"voices forbidden: the user's stay", NORMAL_STAFF, Mode::NO_VOICE, 255,
         {{72, 0, 1024, 0}, {64, 0, 256, 1}},
         {{0, 1024}, {1, 256}}},
        {"user voices: each voice freed of its own overlaps", NORMAL_STAFF, Mode::FILE_LOAD, 255,
         {{72, 0, 512, 3}, {71, 256, 512, 3}, {60, 0, 1024, 5}},
         {{3, 256}, {3, 512}, {5, 1024}}},
        {"grand staff split at 60, no guessing", GRAND_STAFF, Mode::FILE_LOAD, SPLIT_AT_MIDDLE_C,
         {{60, 0, 256, 2}, {59, 0, 256, 0}},
         {{0, 256}, {4, 256}}},
        {"grand staff split, guessing in each half", GRAND_STAFF, Mode::GUESSING, SPLIT_AT_MIDDLE_C,
         {{72, 0, 1024, 0}, {67, 0, 256, 0}, {48, 0, 512, 0}, {43, 0, 512, 0}},
         {{0, 1024}, {1, 256}, {4, 512}, {4, 512}}},
        {"grand staff without split or guessing keeps voices", GRAND_STAFF, Mode::FILE_LOAD, 255,
         {{60, 0, 256, 6}, {59, 0, 256, 1}},
         {{6, 256}, {1, 256}}},
        {"drums by their sound", DRUM_STAFF, Mode::FILE_LOAD, 255,
         {{36, 0, 256, 0}, {42, 0, 256, 0}},
         {{1, 256}, {0, 256}}},
    };
    // Enough measures for one per case; number walks through them from the first.
    MakeMeasures(static_cast<int>(std::size(cases)));
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one staff changes kind per case, and it is set before the notes go in and before the
        // run.
        Staff(1)->SetStaffType(c.staffType);
        ECMeasure* bar = Bar(1, ++number);
        std::vector<ECNote*> notes;
        for (const In& in : c.notes)
            notes.push_back(PutNote(bar, in.key, in.start, in.length, in.voice));
        Pass(c.mode, c.split);
        Run(bar);
        // Stops the case before indexing if the table's two lists differ in size.
        ASSERT_EQ(notes.size(), c.expected.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(VoiceOf(notes[i]), c.expected[i].voice) << "note " << i;
            EXPECT_EQ(Length(notes[i]), c.expected[i].length) << "note " << i;
        }
        // Empties the case's measure once its notes are checked.
        bar->RemoveChildren(1);
    }
}

TEST_F(MultivoiceTest, DrumNotesAreSpeltByTheDrumMap) {
    Staff(1)->SetStaffType(DRUM_STAFF);
    ECNote* kick = PutNote(Bar(1, 1), 36, 0, 256);
    Pass(Mode::FILE_LOAD);
    Run(Bar(1, 1));
    // The kick keeps MIDI pitch 36 but is marked as a percussion spelling. The voice table is read
    // with 0 from the display object that Run already made.
    EXPECT_EQ(Notate(kick)->GetSpelling().IsPercussion(), 1);
    EXPECT_EQ(Notate(kick)->GetSpelling().GetMidiPitch(), 36);
    auto* display = dynamic_cast<DCctMeasure*>(Bar(1, 1)->GetData(DK_NOTATION, 0));
    EXPECT_EQ(display->GetVoiceTable(), (std::vector<BYTE>{0, 1}));
}

TEST_F(MultivoiceTest, OnlyAMultivoiceDirtyMeasureIsVoicedAndItsFlagIsCleared) {
    ECMeasure* bar = Bar(1, 1);
    ECNote* high = PutNote(bar, 72, 0, 1024);
    ECNote* low = PutNote(bar, 64, 0, 256);
    Pass(Mode::GUESSING);
    auto* display = dynamic_cast<DCctMeasure*>(bar->GetData(DK_NOTATION, 1));
    // With the flag cleared, the pass leaves the measure alone and the quarter keeps voice 0.
    display->SetMultivoiceDirty(0);
    ECMeter meter(4, 4, 2);
    m_pass.DoMeasure(m_conductor, Staff(1), bar, &meter);
    EXPECT_EQ(VoiceOf(low), 0) << "voiced without the flag";

    // Run sets the flag again, so this time the quarter goes to voice 1 and the flag comes back
    // cleared.
    Run(bar);
    EXPECT_EQ(VoiceOf(high), 0);
    EXPECT_EQ(VoiceOf(low), 1);
    EXPECT_EQ(display->MultivoiceDirty(), 0);
    EXPECT_EQ(display->GetVoiceTable(), (std::vector<BYTE>{0, 1}));

    // A measure without a display object, or none at all, is passed over.
    m_pass.DoMeasure(m_conductor, Staff(1), nullptr, &meter);
    // Bar 2 was never given a display object. After the pass, reading with 0 still finds none, so
    // the pass did not make one.
    m_pass.DoMeasure(m_conductor, Staff(1), Bar(1, 2), &meter);
    EXPECT_EQ(Bar(1, 2)->GetData(DK_NOTATION, 0), nullptr);
}

TEST_F(MultivoiceTest, SettingsAsTheEngineGivesThem) {
    // A fresh pass, not the fixture's, so the defaults can be read: no split, and guessing allowed
    // once the input is 2.
    ANMultivoice pass;
    EXPECT_EQ(pass.GetSplit(), ANMultivoice::NO_SPLIT);
    pass.SetInput(2);
    EXPECT_EQ(pass.GuessVoice(), 1) << "guessing is allowed by default";
    pass.SetVoice(1);
    EXPECT_EQ(pass.GuessVoice(), 0);
    pass.SetVoice(ANMultivoice::VOICE_GUESS);
    EXPECT_EQ(pass.GuessVoice(), 1);
    // Input 0 turns guessing off even though VOICE_GUESS is still set.
    pass.SetInput(0);
    EXPECT_EQ(pass.GuessVoice(), 0);

    // Hints are stored only as 0 or 4: 0 to 3 become 0 and 4 to 7 become 4, so 5 reads back as 4.
    const struct { unsigned hint, stored; } hints[] = {{0, 0}, {3, 0}, {4, 4}, {5, 4}, {7, 4}};
    for (const auto& h : hints) {
        pass.SetVoiceHint(h.hint);
        EXPECT_EQ(pass.GetVoiceHint(), h.stored) << h.hint;
    }
}

TEST_F(MultivoiceTest, AGrandStaffGuessStaysInTheHintedHalf) {
    Staff(1)->SetStaffType(GRAND_STAFF);
    ECMeasure* bar = Bar(1, 1);
    ECNote* treble = PutNote(bar, 72, 0, 1024, 1);
    ECNote* low = PutNote(bar, 48, 0, 1024, 4);
    ECNote* lower = PutNote(bar, 43, 0, 256, 5);
    Pass(Mode::GUESSING);
    // Hint 5 keeps the guess in the half that starts at voice 4. The lower notes stay in voices 4
    // and 5, the whole note on 48 is not cut by the quarter on 43, and the upper note in voice 1
    // is left alone.
    m_pass.SetVoiceHint(5);
    Run(bar);
    EXPECT_EQ(VoiceOf(treble), 1) << "the upper staff is not touched";
    EXPECT_EQ(VoiceOf(low), 4);
    EXPECT_EQ(VoiceOf(lower), 5);
    EXPECT_EQ(Length(low), 1024);
}

TEST_F(MultivoiceTest, ATupletTakesItsFirstChildsVoice) {
    // The tuplet's span as the tuplet display will give it.
    measure_test::RegistryCell tuplets(ET_TUPLET, RUNTIME_CLASS(DCctNotate));
    ECMeasure* bar = Bar(1, 1);
    PutNote(bar, 72, 0, 1024);
    auto* tuplet = new ECTuplet(3, 2, 4);
    tuplet->SetTime(bar->GetTime());
    tuplet->SetVoiceTrack(0, 1);
    bar->AddChild(tuplet, SORTED);
    auto* span = dynamic_cast<DCctNotate*>(tuplet->GetData(DK_NOTATION, 1));
    ASSERT_NE(span, nullptr);
    span->SetTickStart(0);
    span->SetTickDuration(256);
    std::vector<ECNote*> triplet;
    // Three notes of 85 ticks start at 0, 85 and 170, ending at 255 within the tuplet's 256-tick
    // span.
    for (int i = 0; i < 3; ++i)
        triplet.push_back(PutNote(tuplet, bar, 60 + i, i * 85, 85));
    Pass(Mode::GUESSING);
    Run(bar);
    // The whole note on 72 holds voice 0, so the triplet's first note is guessed into voice 1 and
    // the tuplet takes the same voice.
    EXPECT_EQ(VoiceOf(triplet[0]), 1);
    EXPECT_EQ(VoiceOf(tuplet), VoiceOf(triplet[0]));
}

// Overlaps between notes in different scales: a triplet's notes count their
// own ticks (three eighths of 128 in a quarter), the normal notes count 256 a
// quarter; each shortened note keeps its own scale.
TEST_F(MultivoiceTest, OverlapsAcrossScalesAreCutInEachNotesOwnScale) {
    measure_test::RegistryCell tuplets(ET_TUPLET, RUNTIME_CLASS(DCctNotate));
    // There are 384 own ticks per 256 normal ones. In the first case, a triplet note at own 256
    // runs to the normal note at normal 256, which is own 384, so it keeps 128. In the last case,
    // 64 normal and 96 triplet ticks are one span, since 96*256/384 = 64.
    constexpr int TRIPLET_PULSE = 384, QUARTER = 256;
    struct Note {
        bool triplet;
        int start, length;   // own scale
        int expected;        // own length after the pass
    };
    const struct {
        const char* name;
        int tupletStart;     // normal ticks
        std::vector<Note> notes;
    } cases[] = {
        {"a triplet note ends at a normal note, on the grid of its scale", 0,
         {{true, 256, 256, 128}, {false, 256, 256, 256}}},
        {"a triplet note ends at the next one of its tuplet", 0,
         {{true, 0, 256, 128}, {true, 128, 128, 128}}},
        {"two triplet notes struck together take the shorter", 0,
         {{true, 0, 256, 128}, {true, 0, 128, 128}}},
        {"a normal note ends where a tuplet begins", 256,
         {{false, 0, 512, 256}, {true, 384, 128, 128}}},
        {"a normal and a triplet note struck together end together", 0,
         {{false, 0, 256, 64}, {true, 0, 128, 96}}},
    };
    MakeMeasures(static_cast<int>(std::size(cases)));
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ECMeasure* bar = Bar(1, ++number);
        auto* tuplet = new ECTuplet(3, 2, 4);
        MCTime at = *bar->GetTime();
        // MCTime counts quarters here, so a tuplet start of 256 normal ticks adds 1.0 to the
        // measure's time.
        at += MCTime(static_cast<float>(c.tupletStart) / QUARTER);
        tuplet->SetTime(&at);
        tuplet->SetVoiceTrack(0, 1);
        bar->AddChild(tuplet, SORTED);
        auto* span = dynamic_cast<DCctNotate*>(tuplet->GetData(DK_NOTATION, 1));
        span->SetTickStart(static_cast<WORD>(c.tupletStart));
        span->SetTickDuration(QUARTER);
        std::vector<ECNote*> notes;
        for (const Note& n : c.notes) {
            if (!n.triplet) {
                notes.push_back(PutNote(bar, 60, n.start, n.length));
                continue;
            }
            // Converts the own start to normal ticks to place the note, so own 384 becomes 256.
            // The display then gets the own start unconverted.
            const int normal = n.start * QUARTER / TRIPLET_PULSE;
            ECNote* note = PutNote(tuplet, bar, 62, normal, n.length);
            // Base 384 over 256 puts the note's ticks in the triplet scale, so its start and
            // expected length are in its own ticks.
            Notate(note)->SetBase(TRIPLET_PULSE, QUARTER);
            Notate(note)->SetTickStart(static_cast<WORD>(n.start));
            notes.push_back(note);
        }
        Pass(Mode::FILE_LOAD);
        Run(bar);
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(Length(notes[i]), c.notes[i].expected) << "note " << i;
    }
}

// A continuation that notes whether the performance's lock was free when it
// left a parent.
class ProbeNote : public ECNote {
public:
    using ECNote::ECNote;
    // The lock is tried from a second thread before the note is unlinked, so a lock held by the
    // pass's own thread counts as taken. The thread is joined before returning, and leftUnlocked
    // stays set once any removal saw the lock free.
    int RemoveParent(ECBase* parent) override {
        if (probed) {
            std::thread other([&] {
                const bool free = probed->GetLock().try_lock();
                if (free)
                    probed->GetLock().unlock();
                leftUnlocked = leftUnlocked || free;
            });
            other.join();
        }
        return ECNote::RemoveParent(parent);
    }
    // Probing is off while this is null.
    ECPerformance* probed = nullptr;
    bool leftUnlocked = false;
};

// A note carried over the bar line by the value pass (no performance data,
// a tie ending at it) that starts with a played note of its voice.
class ContinuationTest : public MultivoiceTest {
protected:
    // A head note on the last beat of bar 1 and a continuation of half a quarter (128 ticks) at
    // the start of bar 2, both joined by one tie that stands under the staff.
    void SetUp() override {
        MultivoiceTest::SetUp();
        head = PutNote(Bar(1, 1), 60, 768, 256);
        continuation = new ProbeNote(*Bar(1, 2)->GetTime(), MCTime(0.5f));
        continuation->SetVoiceTrack(0, 1);
        Bar(1, 2)->AddChild(continuation, SORTED);
        dynamic_cast<DCctNotate*>(continuation->GetData(DK_NOTATION, 1))->SetTickDuration(128);
        tie = new ECTie;
        tie->SetTime(head->GetTime());
        Staff(1)->AddChild(tie, SORTED);
        tie->AddChild(head, SORTED);
        tie->AddChild(continuation, SORTED);
        continuation->Ref();   // the test looks at it after it left the tree
        // The tie is held too, since the pass may take it off the staff. TearDown drops both
        // references.
        tie->Ref();
    }
    void TearDown() override {
        continuation->Unref(1);
        tie->Unref(1);
        MultivoiceTest::TearDown();
    }
    ECNote* head = nullptr;
    ProbeNote* continuation = nullptr;
    ECTie* tie = nullptr;
};

TEST_F(ContinuationTest, GivesWayToAPlayedNote) {
    ECNote* played = PutNote(Bar(1, 2), 60, 0, 256);
    Pass(Mode::FILE_LOAD, SPLIT_AT_MIDDLE_C);
    // Probing only during this run; it is switched off again before the checks and TearDown.
    continuation->probed = m_performance;
    Run(Bar(1, 2));
    continuation->probed = nullptr;
    EXPECT_FALSE(continuation->leftUnlocked) << "left the tree without the performance's lock";
    // After giving way, the continuation and its tie are out of the tree and the tie is empty. The
    // head keeps one parent, bar 1. The played note keeps its full 256 and is bar 2's only child.
    EXPECT_EQ(continuation->GetParents()->GetCount(), 0);
    EXPECT_EQ(tie->GetParents()->GetCount(), 0);
    EXPECT_TRUE(tie->GetChildren()->IsEmpty());
    EXPECT_EQ(head->GetParents()->GetCount(), 1);
    EXPECT_TRUE(IsChildOf(head, Bar(1, 1)));
    EXPECT_EQ(Length(played), 256);
    EXPECT_EQ(Bar(1, 2)->GetChildren()->GetCount(), 1);
}

TEST_F(ContinuationTest, StaysWithoutAPlayedNoteBesideIt) {
    // A note on another key at beat 2 leaves the continuation as it was: still in bar 2 and in the
    // tie, still 128 ticks, with the same head.
    ECNote* later = PutNote(Bar(1, 2), 62, 256, 256);
    Pass(Mode::FILE_LOAD);
    Run(Bar(1, 2));
    EXPECT_TRUE(IsChildOf(continuation, Bar(1, 2)));
    EXPECT_TRUE(IsChildOf(continuation, tie));
    EXPECT_EQ(Length(continuation), 128);
    EXPECT_EQ(Length(later), 256);
    EXPECT_EQ(CTie().GetHeadOfTie(continuation), head);
}

// Rule kept for played notes: two struck together take the shorter length.
TEST_F(MultivoiceTest, PlayedNotesStruckTogetherTakeTheShorterLength) {
    ECNote* first = PutNote(Bar(1, 1), 64, 0, 128);
    ECNote* second = PutNote(Bar(1, 1), 60, 0, 256);
    // On a file load both notes stay in one voice, so the quarter is cut to the eighth's 128. Both
    // remain in the bar, and the note whose length changed is marked value dirty.
    Pass(Mode::FILE_LOAD);
    Run(Bar(1, 1));
    EXPECT_EQ(Length(first), 128);
    EXPECT_EQ(Length(second), 128);
    EXPECT_TRUE(IsChildOf(first, Bar(1, 1)));
    EXPECT_TRUE(IsChildOf(second, Bar(1, 1)));
    EXPECT_EQ(Notate(second)->ValueDirty(), 1);
}

}  // namespace
