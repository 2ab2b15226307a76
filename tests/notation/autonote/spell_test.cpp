// Spelling: written pitches from MIDI keys, the key signature and the notes
// before and beside; accidentals shown once per letter and octave; the
// user's accidentals move keys, are kept or hidden, never lost.
// Spellings read as letter, accidental (# b x bb, none for natural) and the
// octave field (key 60 is C5).
#include "notation/autonote/spell.h"

#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/display/accidental.h"
#include "notation/display/chord.h"
#include "notation/display/key.h"
#include "notation/display/note.h"
#include "notation/view/cantrel.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/autonote/autonote_support.h"
#include "tests/notation/autonote/played_support.h"
#include "tests/notation/display/document_support.h"
#include "tests/platform/file_support.h"
#include "tests/platform/messaging_support.h"
#include "tests/support/smf_support.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using played_test::PlayedTest;

// Staff types passed to SetStaffType: the plain staff, the grand staff whose two halves each read
// a key by hand, and the drum staff whose notes follow the percussion map.
constexpr unsigned char NORMAL_STAFF = 0;
constexpr unsigned char GRAND_STAFF = 1;
constexpr unsigned char DRUM_STAFF = 3;
// Hands for PutKey. On a grand staff the upper and lower halves each take their own key signature.
constexpr unsigned char UPPER = 0;
constexpr unsigned char LOWER = 1;
// Ticks per quarter. PutChord divides a tick start by 256 to get the MCTime offset, so a start of
// QUARTER adds MCTime 1.0.
constexpr int QUARTER = 256;
// Third argument of ANSpell::SetLikelyPitch. HORIZONTAL reads the key as the next note of a line,
// and VERTICAL reads it as a note sounding with the reference.
constexpr int HORIZONTAL = 0;
constexpr int VERTICAL = 1;

// Renders a spelling as the cases write it. GetDegree indexes the letters C to B, and
// GetAccidental runs from -2 to 2 and is shifted by 2 into the signs; the octave follows. E flat
// above key 60 has degree 2, accidental -1 and octave 5, which gives "Eb5".
std::string Name(const MCPitch& pitch) {
    static const char* const kLetters = "CDEFGAB";
    static const char* const kSigns[] = {"bb", "b", "", "#", "x"};
    return std::string(1, kLetters[pitch.GetDegree()]) + kSigns[pitch.GetAccidental() + 2] +
           std::to_string(pitch.GetOctave());
}

// A pitch spelled on purpose: `key` with the accidental `alteration`.
MCPitch Spelled(int key, int alteration) {
    // The key is kept as given and the alteration picks the letter, so Spelled(61, -1) reads "Db5"
    // and Spelled(66, -1) reads "Gb5", as the stored-spelling cases expect.
    MCPitch pitch;
    pitch.SetPitch(static_cast<uint8_t>(key), static_cast<signed char>(alteration), 1);
    return pitch;
}

// What the cases read of a note: its written pitch, its sign, the keys its
// performer plays.
MCPitch& PitchOf(ECBase* note) { return dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0))->GetSpelling(); }
// Names the written pitch, not the played key: a note on key 61 may read "C#5" or "Db5" depending
// on how it was spelled.
std::string NameOf(ECBase* note) { return Name(PitchOf(note)); }
// The accidental child as a sign ("" none, "n" natural), "-" when hidden.
std::string SignOf(ECBase* note) {
    // A note with no child list, or with no accidental child, reads as "", the same as a note that
    // needs no sign. Only the first accidental FindEvent reaches is read.
    MCEventList* children = note->GetChildren();
    const POSITION pos = children ? children->FindEvent(ET_ACCIDENTAL) : nullptr;
    if (!pos)
        return "";
    auto* accidental = static_cast<ECAccidental*>(children->GetAt(pos));
    // Kinds 0 to 4 are the five signs and kinds 5 to 9 are the same signs in their second form, so
    // kind 6 reads "b'". A kind of 10 or more reads "?".
    static const char* const kSigns[] = {"#", "b", "x", "bb", "n"};
    const unsigned char kind = accidental->GetAccidentalType();
    std::string sign = kind < 10 ? kSigns[kind % 5] : "?";
    if (kind >= 5 && kind < 10)
        sign += "'";   // second form
    // A sign that is kept but hidden reads with a leading dash, so a hidden sharp is "-#". A sign
    // with no notation data counts as shown.
    auto* display = dynamic_cast<DCctBase*>(accidental->GetData(DK_NOTATION, 0));
    return display && display->IsHidden() ? "-" + sign : sign;
}
// The played key is data byte 1 of the performer's note-on message. A note without a DCsqNote
// performer reads as -1.
int KeyOf(ECBase* note) {
    auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 0));
    return performer ? performer->GetNoteOnData().GetDataByte1() : -1;
}
// Same for the note-off message. Cases that move a key through an accidental check that note-on
// and note-off move together.
int OffKeyOf(ECBase* note) {
    auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 0));
    return performer ? performer->GetNoteOffData().GetDataByte1() : -1;
}

// A note that records, at each change of its children, whether another
// thread could take the performance's lock.
class ProbeNote : public ECNote {
public:
    using ECNote::ECNote;
    // Each change to the child list is probed before it is made, so the record shows the lock's
    // state at the moment the caller makes that change.
    int AddChild(ECBase* child, int sorted) override {
        Probe();
        return ECNote::AddChild(child, sorted);
    }
    int RemoveChild(ECBase* child, int deep) override {
        Probe();
        return ECNote::RemoveChild(child, deep);
    }
    // A second thread tries the lock while this thread waits in join. A held lock, even one this
    // thread holds, makes try_lock fail and records false. A free lock is taken and released at
    // once, so it is left as it was found.
    void Probe() {
        // Without a performance nothing is recorded, so children the test adds while building the
        // note stay out of the record until the performance is set.
        if (!performance)
            return;
        bool free = false;
        std::thread other([&] {
            free = performance->GetLock().try_lock();
            if (free)
                performance->GetLock().unlock();
        });
        other.join();
        changedWhileFree.push_back(free);
    }
    ECPerformance* performance = nullptr;
    // One entry for each probed AddChild or RemoveChild, in call order; true means the change ran
    // while nobody held the lock.
    std::vector<bool> changedWhileFree;
};

// Fixture with one staff, two bars and an ANSpell pass attached to the fixture's performance. Each
// case puts notes, runs the pass on a bar and reads the result through the helpers above.
class SpellTest : public PlayedTest {
protected:
    void SetUp() override {
        PlayedTest::SetUp();
        MakeStaves(1);
        MakeMeasures(2);
        m_pass.Attach(m_performance);
        // The window spans all time, so every bar is the pass's to spell unless a case narrows it,
        // as the clean-measure case does.
        m_pass.SetTimeRange(MCTime::TimeZero(), MCTime::TimeMax());
    }

    // A new piece for the next case of a table.
    void Fresh() {
        // Tearing down and setting up again gives each table row new bars and a newly attached
        // pass, so the notes and signs of one row cannot shape the spelling of the next.
        TearDown();
        SetUp();
    }

    // Sharps count up and flats count down, so -2 means two flats. A minor value of 1 picks the
    // minor mode on the same signature, which is how the G minor rows combine -2 with mode 1.
    ECKey* PutKey(int sharps, int minor = 0, unsigned char hand = UPPER) {
        auto* key = new ECKey(static_cast<short>(sharps), static_cast<unsigned char>(minor));
        key->SetHand(hand);
        // The key is placed at the first bar's start time, the same time as that bar's first note.
        key->SetTime(Bar(1, 1)->GetTime());
        Bar(1, 1)->AddChild(key, SORTED);
        // The key's notation display gets the same sharps and mode. CreateIntervalVector builds a
        // scale from a DCctKey, so the display carries the key each row names.
        if (auto* display = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 1)))
            display->SetKey(sharps, minor);
        return key;
    }

    // Notes of one voice `step` ticks apart (a quarter unless told) from the
    // bar's start.
    std::vector<ECNote*> PutLine(const std::vector<int>& keys, int bar = 1, int voice = 0, int step = QUARTER) {
        std::vector<ECNote*> notes;
        // Note i starts i times step ticks after the bar's start, so keys {60, 61, 63} in quarters
        // start at 0, 256 and 512. The bar serves as both parent and measure.
        for (size_t i = 0; i < keys.size(); ++i)
            notes.push_back(Put(Bar(1, bar), Bar(1, bar), keys[i], static_cast<int>(i) * step, voice));
        return notes;
    }

    // A quarter whose performer holds the key in its note-off message too.
    ECNote* Put(ECBase* parent, ECMeasure* bar, int key, int start, int voice = 0) {
        // PutNote sets the note-on key. The note-off byte is set here so that OffKeyOf can show
        // whether a moved key reached both messages.
        ECNote* note = PutNote(parent, bar, key, start, QUARTER, voice);
        if (auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 0)))
            performer->GetNoteOffData().SetDataByte1(static_cast<unsigned char>(key));
        return note;
    }

    ECChord* PutChord(const std::vector<int>& keys, int start = 0, int bar = 1) {
        auto* chord = new ECChord;
        MCTime time = *Bar(1, bar)->GetTime();
        // Ticks become MCTime by dividing by 256, so a start of 256 adds 1.0, which is one
        // quarter.
        time += MCTime(static_cast<float>(start) / 256.0f);
        chord->SetTime(&time);
        // The chord is put on the track of the bar it is added to.
        chord->SetVoiceTrack(0, Bar(1, bar)->GetVoiceTrack()->GetTrack());
        Bar(1, bar)->AddChild(chord, SORTED);
        // Each key becomes a quarter-note child of the chord with the chord's start. A key given
        // twice makes two notes on one key, as the unison rows need.
        for (int key : keys)
            Put(chord, Bar(1, bar), key, start);
        // The result is not kept. The chord's notation data is requested before the pass runs, as
        // is done for the tuplet and for the probe notes.
        chord->GetData(DK_NOTATION, 1);
        return chord;
    }

    // In these cases dirty 1 stands for a sign placed just now, which the pass may act on by
    // moving the key, and dirty 0 stands for a sign that an earlier run already settled.
    ECAccidental* PutAccidental(ECNote* note, unsigned char kind, int dirty) {
        auto* accidental = new ECAccidental(kind);
        note->AddChild(accidental, SORTED);
        if (auto* display = accidental->GetData(DK_NOTATION, 1))
            display->SetDirty(dirty);
        return accidental;
    }

    // Runs the pass on one bar the way an edit would leave it: the bar's voices named and its
    // spelling marked dirty. After DoMeasure the flag must be clear.
    void Run(int bar = 1, std::vector<BYTE> voices = {0}) {
        auto* display = dynamic_cast<DCctMeasure*>(Bar(1, bar)->GetData(DK_NOTATION, 1));
        ASSERT_NE(display, nullptr);
        // The voice table names the voices the bar's notes are in, for example {0, 4} for the
        // grand-staff case's upper and lower notes.
        display->GetVoiceTable() = voices;
        display->SetSpellingDirty(1);
        m_pass.DoMeasure(Staff(1), Bar(1, bar));
        EXPECT_FALSE(display->SpellingDirty());
    }

    ANSpell m_pass;
    played_test::PerformerClass m_performers{RUNTIME_CLASS(DCsqNote)};
};

TEST_F(SpellTest, OneVoiceInAKeyIsSpelledAndShowsEachAccidentalOnce) {
    const struct Case {
        const char* name;
        int sharps;
        std::vector<int> keys;
        std::vector<std::string> names;
        std::vector<std::string> signs;
    } cases[] = {
        {"first note off the scale: the key's usual flat", 0, {63}, {"Eb5"}, {"b"}},
        {"first note off the scale: the key's usual sharp", 0, {66}, {"F#5"}, {"#"}},
        {"rising chromatic step: same letter", 0, {60, 61}, {"C5", "C#5"}, {"", "#"}},
        {"falling semitone: minor second", 0, {62, 61}, {"D5", "C#5"}, {"", "#"}},
        {"diminished third corrected", 0, {60, 61, 63}, {"C5", "C#5", "D#5"}, {"", "#", "#"}},
        {"tritone up: augmented fourth", 0, {60, 66}, {"C5", "F#5"}, {"", "#"}},
        {"tritone down: the key's usual sharp", 0, {60, 54}, {"C5", "F#4"}, {"", "#"}},
        {"accidental once, then cancelled", 0, {64, 66, 66, 65}, {"E5", "F#5", "F#5", "F5"}, {"", "#", "", "n"}},
        {"each octave its own accidental", 0, {64, 66, 78}, {"E5", "F#5", "F#6"}, {"", "#", "#"}},
        {"G major: the key's sharp", 1, {66}, {"F#5"}, {""}},
        {"G major: F natural shown", 1, {65}, {"F5"}, {"n"}},
        {"B flat major: E flat, then E natural", -2, {63, 64}, {"Eb5", "E5"}, {"", "n"}},
    };
    // Each row gets a new piece. The zero-sharp rows expect C major spellings with no key put at
    // all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.sharps != 0)
            PutKey(c.sharps);
        std::vector<ECNote*> notes = PutLine(c.keys);
        Run();
        for (size_t i = 0; i < notes.size(); ++i) {
            // In the row {64, 66, 66, 65}, the first F sharp shows "#" and the second shows
            // nothing because F in octave 5 already carries the sharp. The F that follows then
            // needs "n".
            EXPECT_EQ(NameOf(notes[i]), c.names[i]) << i;
            EXPECT_EQ(SignOf(notes[i]), c.signs[i]) << i;
        }
    }
}

// Notes off the key's scale as a musician writes them: the sharp going up,
// the flat going down, a neighbour note a letter away from the note it
// returns to, no E sharp, B sharp, F flat, C flat or double accidental the
// key does not use, one spelling for one pitch in a bar while the line goes
// one way. Sixteenths, so that a run fits its bar.
TEST_F(SpellTest, NotesOffTheScaleAreWrittenAsAMusicianWritesThem) {
    // 64 ticks per note. The thirteenth note of a run starts at tick 768 and ends at 832, inside a
    // four-quarter bar of 1024 ticks; quarters would spill far past the bar.
    constexpr int SIXTEENTH = QUARTER / 4;
    // Mode value passed to PutKey for the minor rows.
    constexpr int MINOR = 1;
    const struct Case {
        const char* name;
        int sharps, mode;
        std::vector<int> keys;
        const char* written;   // name and sign of each note, " " between
    } cases[] = {
        {"chromatic run up in C", 0, 0, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72},
         "C5 C#5# D5 D#5# E5 F5 F#5# G5 G#5# A5 A#5# B5 C6"},
        {"chromatic run down in C", 0, 0, {72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60},
         "C6 B5 Bb5b A5 Ab5b G5 Gb5b F5 E5 Eb5b D5 Db5b C5"},
        {"up and back down: the line turns", 0, 0, {62, 63, 64, 63, 62}, "D5 D#5# E5 Eb5b D5n"},
        {"a tune's turn around E in C", 0, 0, {66, 64, 63, 64, 66}, "F#5# E5 D#5# E5 F#5"},
        {"the same turn after a leap", 0, 0, {71, 66, 64, 63, 64, 66, 67, 66}, "B5 F#5# E5 D#5# E5 F#5 G5 F#5"},
        {"a scale note after a sharp stays itself", 0, 0, {60, 61, 65}, "C5 C#5# F5"},
        {"an arpeggio of E major in C", 0, 0, {64, 68, 71, 76}, "E5 G#5# B5 E6"},
        {"a B major arpeggio in C, from its third", 0, 0, {63, 66, 71}, "D#5# F#5# B5"},
        {"two flats: lower neighbour", -2, 0, {67, 66, 67}, "G5 F#5# G5"},
        {"two flats: upper neighbour", -2, 0, {67, 68, 67}, "G5 Ab5b G5"},
        {"two flats: B natural, never C flat", -2, 0, {72, 71, 72, 71, 69}, "C6 B5n C6 B5 A5"},
        {"one sharp: lower neighbour", 1, 0, {64, 63, 64}, "E5 D#5# E5"},
        {"one sharp: upper neighbour", 1, 0, {67, 68, 67}, "G5 Ab5b G5"},
        {"one sharp: F natural, never E sharp", 1, 0, {67, 65, 64, 65, 66}, "G5 F5n E5 F5 F#5#"},
        {"A minor: the raised seventh", 0, MINOR, {69, 68, 69, 64, 68}, "A5 G#5# A5 E5 G#5"},
        {"A minor: the raised seventh alone", 0, MINOR, {68}, "G#5#"},
        {"G minor: the raised seventh after the sixth", -2, MINOR, {63, 66, 67}, "Eb5 F#5# G5"},
        {"C major: a turn, not a flat after E", 0, 0, {64, 66, 66, 65}, "E5 F#5# F#5 F5n"},
        {"D minor: the raised seventh and sixth", -1, MINOR, {69, 71, 73, 74}, "A5 B5n C#6# D6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // A key is put for a minor mode even with no sharps, because A minor needs mode 1 although
        // its signature matches that of C.
        if (c.sharps != 0 || c.mode != 0)
            PutKey(c.sharps, c.mode);
        std::vector<ECNote*> notes = PutLine(c.keys, 1, 0, SIXTEENTH);
        Run();
        std::string written;
        // Each note is its name followed directly by its sign, so "D#5#" is D sharp showing a
        // sharp. In "D5 D#5# E5 Eb5b D5n" the last D needs the natural because D sharp was already
        // shown on that letter and octave earlier in the bar.
        for (ECNote* note : notes)
            written += (written.empty() ? "" : " ") + NameOf(note) + SignOf(note);
        EXPECT_EQ(written, c.written);
    }
}

// A chord's notes off the scale are written so that the chord reads in
// thirds: D F sharp A C E flat (a dominant with its minor ninth) in C major
// and in G minor, the leading tone under the chord of the sixth.
TEST_F(SpellTest, AChordWithASharpAndAFlatReadsInThirds) {
    const struct Case {
        const char* name;
        int sharps, mode;
        std::vector<int> keys;
        const char* written;
    } cases[] = {
        {"C major", 0, 0, {62, 66, 69, 72, 75}, "D5 F#5# A5 C6 Eb6b"},
        {"G minor", -2, 1, {62, 66, 69, 72, 75}, "D5 F#5# A5 C6 Eb6"},
        {"a sharp at the bottom", 0, 0, {68, 71, 76}, "G#5# B5 E6"},
        {"a flat at the bottom", 0, 0, {58, 62, 65}, "Bb4b D5 F5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // In G minor the signature's two flats cover E flat, so Eb6 shows no sign, while the same
        // chord in C shows "b" on it.
        if (c.sharps != 0 || c.mode != 0)
            PutKey(c.sharps, c.mode);
        ECChord* chord = PutChord(c.keys);
        Run();
        std::string written;
        MCEventList* children = chord->GetChildren();
        // Notes are read in the chord's child order, and the expected strings list them from the
        // lowest key up.
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* note = children->GetNext(pos);
            written += (written.empty() ? "" : " ") + NameOf(note) + SignOf(note);
        }
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(SpellTest, LikelyIntervalsFromAReference) {
    const struct Case {
        int reference, key, vertical;
        const char* expected;
    } cases[] = {
        {60, 60, HORIZONTAL, "C5"},   {60, 60, VERTICAL, "Dbb5"}, {64, 64, VERTICAL, "Fb5"},
        {60, 61, HORIZONTAL, "C#5"},  {60, 61, VERTICAL, "Db5"},  {62, 61, HORIZONTAL, "C#5"},
        {60, 66, HORIZONTAL, "F#5"},  {60, 54, HORIZONTAL, "Gb4"}, {60, 68, HORIZONTAL, "G#5"},
        {60, 52, HORIZONTAL, "E4"},   {60, 70, HORIZONTAL, "A#5"}, {60, 50, HORIZONTAL, "D4"},
        {60, 72, HORIZONTAL, "C6"},   {60, 73, HORIZONTAL, "C#6"}, {60, 47, HORIZONTAL, "B3"},
    };
    for (const Case& c : cases) {
        // The reference is the plain key c.reference, and SetLikelyPitch returns the spelling of
        // c.key as seen from it. From C5, key 61 reads "C#5" as a melodic step but "Db5" in a
        // chord, and key 60 itself reads "Dbb5" in a chord.
        MCPitch reference(static_cast<uint8_t>(c.reference), 0);
        EXPECT_EQ(Name(ANSpell::SetLikelyPitch(reference, static_cast<uint8_t>(c.key), c.vertical)), c.expected)
            << c.reference << " -> " << c.key << " vertical " << c.vertical;
    }
}

TEST_F(SpellTest, ScalesOfAKey) {
    const struct Case {
        int sharps, minor, cancel;
        std::vector<int> major;
        int tonic;
    } cases[] = {
        {0, 0, 0, {0, 2, 4, 5, 7, 9, 11}, 0},
        {1, 0, 0, {0, 2, 4, 6, 7, 9, 11}, 4},
        {-7, 0, 0, {-1, 1, 3, 4, 6, 8, 10}, 0},
        {3, 0, 1, {0, 2, 4, 5, 7, 9, 11}, 5},   // cancelling: the plain scale
        {-2, 1, 0, {0, 2, 3, 5, 7, 9, 10}, 4},  // G minor
    };
    for (const Case& c : cases) {
        // The vector holds the pitch class the key gives each letter, C to B in order, and tonic
        // is the index of the tonic letter. One sharp raises F to 6 and makes G, at index 4, the
        // tonic; seven flats write C flat as -1.
        DCctKey key;
        key.SetKey(c.sharps, c.minor);
        // With cancel set, the plain C scale comes back, yet the tonic index still follows the
        // signature: three sharps give index 5, which is A.
        key.SetCancelPreviousKey(c.cancel);
        ANSpell::IntervalVector major;
        // Set to -1 first, so a call that left tonic unwritten would fail every row.
        int tonic = -1;
        ANSpell::CreateIntervalVector(major, &key, tonic);
        EXPECT_EQ(tonic, c.tonic) << c.sharps;
        EXPECT_EQ(std::vector<int>(major, major + 7), c.major) << c.sharps;
    }
    // C flat's -1 is found as B's pitch class, a flat on C.
    const ANSpell::IntervalVector cFlat = {-1, 1, 3, 4, 6, 8, 10};
    // Preset so the case can see whether the call writes alteration. Key 71 matches the -1 entry
    // and gets -1. Key 60 has pitch class 0, which no entry holds, so the 9 stays.
    int alteration = 9;
    EXPECT_TRUE(ANSpell::IsMidiPitchInIntervalVector(cFlat, 71, alteration));
    EXPECT_EQ(alteration, -1);
    alteration = 9;
    EXPECT_FALSE(ANSpell::IsMidiPitchInIntervalVector(cFlat, 60, alteration));
    EXPECT_EQ(alteration, 9);
}

TEST_F(SpellTest, ChordNotesAreSpelledAgainstTheNoteBelow) {
    // The second chord starts one quarter later: E, G sharp, C sharp. Each of G sharp and C sharp
    // shows its sharp as the third and sixth above E, while the C major triad shows no sign.
    ECChord* triad = PutChord({60, 64, 67});
    ECChord* sixth = PutChord({64, 68, 73}, QUARTER);
    Run();
    std::vector<std::string> names;
    for (ECChord* chord : {triad, sixth}) {
        MCEventList* children = chord->GetChildren();
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* note = children->GetNext(pos);
            names.push_back(NameOf(note) + SignOf(note));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C5", "E5", "G5", "E5", "G#5#", "C#6#"}));
}

// One key struck twice at once (two parts doubling a line on one staff)
// is one note written twice: both heads stand on one letter, whatever
// else the chord holds, in C and in a flat key; its sign shows once.
TEST_F(SpellTest, AKeyStruckTwiceAtOnceStandsOnOneLetter) {
    const struct Case {
        const char* name;
        int sharps;
        std::vector<int> keys;
        const char* written;
    } cases[] = {
        {"G in C", 0, {55, 55}, "G4 G4"},
        {"F in C", 0, {89, 89}, "F7 F7"},
        {"C in C", 0, {60, 60}, "C5 C5"},
        {"B in C", 0, {59, 59}, "B4 B4"},
        {"E in C", 0, {64, 64}, "E5 E5"},
        {"doubled in a triad", 0, {60, 64, 64, 67}, "C5 E5 E5 G5"},
        {"doubled off the scale", 0, {61, 61}, "C#5# C#5"},
        {"doubled off the scale above a scale note", 0, {62, 66, 66}, "D5 F#5# F#5"},
        {"B flat in two flats", -2, {58, 58}, "Bb4 Bb4"},
        {"E flat in two flats", -2, {63, 63}, "Eb5 Eb5"},
        {"A in two flats", -2, {57, 57}, "A4 A4"},
        {"off the scale in two flats", -2, {66, 66}, "Gb5b Gb5"},
        {"F in three flats", -3, {65, 65}, "F5 F5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.sharps != 0)
            PutKey(c.sharps);
        // In "C#5# C#5" both heads take the letter C and only the first shows the sharp.
        ECChord* chord = PutChord(c.keys);
        Run();
        std::string written;
        MCEventList* children = chord->GetChildren();
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* note = children->GetNext(pos);
            written += (written.empty() ? "" : " ") + NameOf(note) + SignOf(note);
        }
        EXPECT_EQ(written, c.written);
    }
}

// Two notes of a chord on one key, one of them held to A flat by the sign a
// run before gave it (or the user gave it just now): the other is written
// A flat too, whichever of the two comes first; the sign shows once.
TEST_F(SpellTest, ANoteBesideASignedUnisonOfItsChordTakesItsLetter) {
    for (int variant = 0; variant < 4; ++variant) {
        // Bit 0 chooses which note of the unison carries the A flat spelling and the flat sign,
        // and bit 1 chooses whether that sign is new (dirty 1) or settled (dirty 0). Together they
        // give four variants.
        SCOPED_TRACE(variant);
        Fresh();
        ECChord* chord = PutChord({68, 68});
        MCEventList* children = chord->GetChildren();
        auto* first = static_cast<ECNote*>(children->GetHead());
        auto* second = static_cast<ECNote*>(children->GetTail());
        const bool firstSigned = variant & 1;
        ECNote* held = firstSigned ? first : second;
        ECNote* free = firstSigned ? second : first;
        // Key 68 spelled with alteration -1 is A flat. A flat on a note already spelled A flat
        // asks for no move, so the key stays 68 in every variant.
        PitchOf(held) = Spelled(68, -1);
        PutAccidental(held, ANSpell::ACC_FLAT, variant & 2 ? 1 : 0);
        Run();
        EXPECT_EQ(NameOf(held), "Ab5");
        EXPECT_EQ(NameOf(free), "Ab5");
        EXPECT_EQ(KeyOf(held), 68);
        // The flat is expected on the first note and no sign on the second in every variant, even
        // when the flat was put on the second.
        EXPECT_EQ(SignOf(first) + "|" + SignOf(second), "b|");
    }
}

// Spelling goes on over the bar line: the first note of the next bar is
// the next note of the line, and a pitch off the scale keeps the spelling
// it had in the bars before unless the line turns it. Quarters: each bar
// line after the fourth.
TEST_F(SpellTest, SpellingGoesOnOverTheBarLine) {
    const struct Case {
        const char* name;
        int sharps;
        std::vector<int> first, second;
        const char* written;   // both bars, " | " between
    } cases[] = {
        {"two flats: a lower neighbour over the bar line", -2, {65, 62, 67, 66}, {67}, "F5 D5 G5 F#5# | G5"},
        {"two flats: an upper neighbour over the bar line", -2, {65, 62, 67, 68}, {67}, "F5 D5 G5 Ab5b | G5"},
        {"C: A sharp kept from the bar before", 0, {69, 70, 71, 72}, {71, 70, 67}, "A5 A#5# B5 C6 | B5 A#5# G5"},
        {"C: the line still turns", 0, {69, 70, 71, 72}, {71, 70, 69}, "A5 A#5# B5 C6 | B5 Bb5b A5"},
        {"C: D flat kept from the bar before", 0, {62, 61, 60, 64}, {67, 61, 67}, "D5 Db5b C5 E5 | G5 Db5b G5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.sharps != 0)
            PutKey(c.sharps);
        // Bar 2's notes start at bar 2's own time, at ticks 0, 256 and 512 of that bar.
        std::vector<ECNote*> first = PutLine(c.first, 1);
        std::vector<ECNote*> second = PutLine(c.second, 2);
        // Bar 1 is spelled before bar 2, so bar 2 reads the spellings bar 1 left. In "C: A sharp
        // kept", key 70 stays A sharp after B in bar 2 and shows its sharp again in the new bar.
        // When the line goes on down to A, it becomes B flat instead.
        Run(1);
        Run(2);
        std::string written;
        for (ECNote* note : first)
            written += (written.empty() ? "" : " ") + NameOf(note) + SignOf(note);
        // " |" together with the leading space of each later note gives the " | " between the
        // bars.
        written += " |";
        for (ECNote* note : second)
            written += " " + NameOf(note) + SignOf(note);
        EXPECT_EQ(written, c.written);
    }
}

// A bar spelled before and stored keeps its spellings; the next bar reads
// them as they stand.
TEST_F(SpellTest, AStoredBarIsReadNotRespelled) {
    std::vector<ECNote*> first = PutLine({60, 61, 64, 67}, 1);
    std::vector<ECNote*> second = PutLine({67, 61, 67}, 2);
    Run(1);
    // The first run on bar 1 spelled key 61 as C sharp with a sharp, and the case then overwrites
    // that spelling.
    ASSERT_EQ(NameOf(first[1]) + SignOf(first[1]), "C#5#");
    // Stored as D flat (an older spelling, sign and all).
    PitchOf(first[1]) = Spelled(61, -1);
    MCEventList* children = first[1]->GetChildren();
    // The assertion above showing "#" means FindEvent finds the child. Only its kind changes, so
    // the same child now reads "b".
    static_cast<ECAccidental*>(children->GetAt(children->FindEvent(ET_ACCIDENTAL)))->SetAccidentalType(ANSpell::ACC_FLAT);
    // Only bar 2 runs, so bar 1 keeps D flat as stored, and bar 2's key 61 follows it as D flat
    // with its own flat.
    Run(2);
    EXPECT_EQ(NameOf(first[1]) + SignOf(first[1]), "Db5b");
    EXPECT_EQ(NameOf(second[1]) + SignOf(second[1]), "Db5b");
}

TEST_F(SpellTest, ATiedContinuationCopiesItsHeadAndShowsNothing) {
    std::vector<ECNote*> first = PutLine({60, 62, 64, 66});
    // The last quarter is tied into the next bar's first quarter, unplayed.
    ECNote* head = first.back();
    // An unplayed continuation at bar 2's start, one quarter long. Its spelling can come only from
    // the tie to the F sharp before it.
    ECNote* continuation = PutNote(Bar(1, 2), played_test::UNPLAYED, 0, QUARTER);
    autonote_test::TieNotes(Staff(1), head, continuation);
    // Key 65, one quarter into bar 2: an F natural that follows the tied F sharp.
    ECNote* natural = PutNote(Bar(1, 2), 65, QUARTER, QUARTER);
    Run(1);
    Run(2);
    EXPECT_EQ(NameOf(head) + SignOf(head), "F#5#");
    EXPECT_EQ(NameOf(continuation) + SignOf(continuation), "F#5");
    // The continuation's own spelling flag is cleared, even though its spelling was copied rather
    // than worked out.
    EXPECT_FALSE(Notate(continuation)->SpellingDirty());
    // The tie carried the sharp into the bar: the next F needs its natural.
    EXPECT_EQ(NameOf(natural) + SignOf(natural), "F5n");
}

TEST_F(SpellTest, AUserAccidentalMovesTheKeyUnlessTheSpellingAlreadyHasIt) {
    const struct Case {
        const char* name;
        int key;
        int spelledAlteration;   // 9: not yet spelled (dirty)
        unsigned char kind;
        int keyAfter;
        const char* spelling;
    } cases[] = {
        {"flat on E", 64, 9, ANSpell::ACC_FLAT, 63, "Eb5b"},
        {"flat on a spelled E", 64, 0, ANSpell::ACC_FLAT, 63, "Eb5b"},
        {"sharp on F", 65, 9, ANSpell::ACC_SHARP, 66, "F#5#"},
        {"second-form flat on E", 64, 9, ANSpell::ACC_FLAT + ANSpell::SECOND_FORM, 63, "Eb5b'"},
        {"E sharp reloaded", 65, 1, ANSpell::ACC_SHARP, 65, "E#5#"},
        {"B sharp reloaded", 72, 1, ANSpell::ACC_SHARP, 72, "B#5#"},
        {"C flat reloaded", 59, -1, ANSpell::ACC_FLAT, 59, "Cb5b"},
        {"F flat reloaded", 64, -1, ANSpell::ACC_FLAT, 64, "Fb5b"},
        {"F double sharp reloaded", 67, 2, ANSpell::ACC_DOUBLE_SHARP, 67, "Fx5x"},
        {"natural on D: nothing to move, and not needed", 62, 9, ANSpell::ACC_NATURAL, 62, "D5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ECNote* note = PutLine({c.key})[0];
        // Rows marked 9 keep whatever spelling PutNote gave. The other rows are stored as already
        // spelled, the way a reloaded E sharp arrives.
        if (c.spelledAlteration != 9)
            PitchOf(note) = Spelled(c.key, c.spelledAlteration);
        // A new sign (dirty 1) moves the key unless the spelling already carries it. A flat on E,
        // key 64, moves the key to 63 and writes "Eb5b". A sharp on key 65 already spelled +1
        // finds the spelling sharp and leaves the key at 65.
        PutAccidental(note, c.kind, 1);
        Run();
        // Note-on and note-off move together, so the played note and its release stay on one key.
        EXPECT_EQ(KeyOf(note), c.keyAfter);
        EXPECT_EQ(OffKeyOf(note), c.keyAfter);
        EXPECT_EQ(NameOf(note) + SignOf(note), c.spelling);
        // The sign is settled: the next run leaves the key where it is.
        Run();
        EXPECT_EQ(KeyOf(note), c.keyAfter);
    }
}

TEST_F(SpellTest, AnAccidentalNotNeededIsRemovedHiddenOrKept) {
    const struct Case {
        const char* name;
        unsigned char kind;
        int user;
        const char* sign;
        bool stays;
    } cases[] = {
        {"placed by the pass: removed", ANSpell::ACC_SHARP, 0, "", false},
        {"placed by the user: hidden", ANSpell::ACC_SHARP, 1, "-#", true},
        {"second form: kept", ANSpell::ACC_SHARP + ANSpell::SECOND_FORM, 0, "#'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // In E, F sharp, F sharp, the second F sharp needs no sign, because the first already
        // shows it for F in octave 5.
        std::vector<ECNote*> notes = PutLine({64, 66, 66});
        // The repeated F sharp was spelled before and carries a settled sign.
        PitchOf(notes[2]) = Spelled(66, 1);
        // The settled sign (dirty 0) takes one of three paths. A sign the pass placed is removed.
        // A user-spelled sign is kept but hidden and reads "-#". A second-form sign is kept and
        // shows "#'".
        PutAccidental(notes[2], c.kind, 0);
        // Notate gives the note's notation data. The user flag is the only thing that separates
        // the first two rows.
        dynamic_cast<DCctNote*>(Notate(notes[2]))->SetUserSpelled(c.user);
        Run();
        EXPECT_EQ(SignOf(notes[1]), "#");
        EXPECT_EQ(SignOf(notes[2]), c.sign);
        EXPECT_EQ(notes[2]->GetChildren()->FindEvent(ET_ACCIDENTAL) != nullptr, c.stays);
    }
}

TEST_F(SpellTest, AWrongSignIsChangedNotDoubled) {
    std::vector<ECNote*> notes = PutLine({60, 61});
    // Key 61 is spelled C sharp but carries a flat sign. The pass turns that same child into a
    // sharp instead of adding a second accidental.
    PitchOf(notes[1]) = Spelled(61, 1);
    PutAccidental(notes[1], ANSpell::ACC_FLAT, 0);
    Run();
    EXPECT_EQ(SignOf(notes[1]), "#");
    int signs = 0;
    MCEventList* children = notes[1]->GetChildren();
    // Counts every child of the accidental class. A count of one shows the flat was changed rather
    // than kept beside a new sharp.
    for (POSITION pos = children->GetHeadPosition(); pos;)
        signs += children->GetNext(pos)->GetClassType() == ET_ACCIDENTAL ? 1 : 0;
    EXPECT_EQ(signs, 1);
}

TEST_F(SpellTest, EachStaffHalfReadsItsOwnKey) {
    // On a grand staff each hand reads its own key: G major above and C major below.
    Staff(1)->SetStaffType(GRAND_STAFF);
    PutKey(1, 0, UPPER);
    PutKey(0, 0, LOWER);
    // The upper note is in voice 0 and the lower in voice 4. Keys 66 and 54 are both F sharp, an
    // octave apart.
    ECNote* upper = PutNote(Bar(1, 1), 66, 0, QUARTER, 0);
    ECNote* lower = PutNote(Bar(1, 1), 54, 0, QUARTER, 4);
    Run(1, {0, 4});
    // F sharp is in G major's signature, so the upper note shows no sign, while the lower half is
    // in C and shows "#".
    EXPECT_EQ(NameOf(upper) + SignOf(upper), "F#5");
    EXPECT_EQ(NameOf(lower) + SignOf(lower), "F#4#");
}

TEST_F(SpellTest, ACleanMeasureAndNotesOutsideTheWindowKeepTheirSpelling) {
    ECNote* note = PutLine({66})[0];
    PitchOf(note) = Spelled(66, 1);
    // The bar runs with its spelling flag clear, and the pass leaves it alone. The stored F sharp,
    // which in C would need a sign, gets none.
    auto* display = dynamic_cast<DCctMeasure*>(Bar(1, 1)->GetData(DK_NOTATION, 1));
    display->GetVoiceTable() = {0};
    display->SetSpellingDirty(0);
    m_pass.DoMeasure(Staff(1), Bar(1, 1));
    EXPECT_EQ(NameOf(note) + SignOf(note), "F#5");

    MCTime later = *Bar(1, 2)->GetTime();
    // The window now starts at bar 2, so bar 1 lies outside it and stays as it was, even though
    // Run sets its flag.
    m_pass.SetTimeRange(later, MCTime::TimeMax());
    Run();
    EXPECT_EQ(NameOf(note) + SignOf(note), "F#5");
}

TEST_F(SpellTest, DrumNotesArePlacedByThePercussionMap) {
    Staff(1)->SetStaffType(DRUM_STAFF);
    constexpr int kSnare = 38;
    constexpr int kClosedHat = 42;
    std::vector<ECNote*> notes = PutLine({kSnare, kClosedHat});
    Run();
    for (ECNote* note : notes) {
        // The expected placement is MCPitch's own percussion mapping of the played key, so the
        // case holds for whatever the map gives snare 38 and closed hat 42.
        MCPitch expected(static_cast<uint8_t>(KeyOf(note)), 0);
        expected.SetPercussion(1);
        MCPitch& pitch = PitchOf(note);
        EXPECT_TRUE(pitch.IsPercussion());
        EXPECT_EQ(pitch.GetStaffDegree(), expected.GetStaffDegree());
        EXPECT_EQ(dynamic_cast<DCctNote*>(Notate(note))->GetNoteheadStyle(), expected.GetNoteheadFromPercussionPitch());
        // Drum notes take no accidental.
        EXPECT_EQ(SignOf(note), "");
    }
}

TEST_F(SpellTest, TupletNotesFollowTheMeasureNotesInTime) {
    // A C at the bar's start, then a tuplet at MCTime 1.0 past the bar holding key 61 at tick 256,
    // then key 61 again at tick 512.
    PutLine({60});
    constexpr unsigned char kEighthUnit = 3;
    auto* tuplet = new ECTuplet(3, 2, kEighthUnit);
    MCTime time = *Bar(1, 1)->GetTime();
    time += MCTime(1.0f);
    tuplet->SetTime(&time);
    tuplet->SetVoiceTrack(0, Bar(1, 1)->GetVoiceTrack()->GetTrack());
    Bar(1, 1)->AddChild(tuplet, SORTED);
    tuplet->GetData(DK_NOTATION, 1);
    ECNote* inside = Put(tuplet, Bar(1, 1), 61, QUARTER);
    ECNote* after = Put(Bar(1, 1), Bar(1, 1), 61, 2 * QUARTER);
    Run();
    // Against the C before it: a chromatic step up; the next one repeats it.
    EXPECT_EQ(NameOf(inside) + SignOf(inside), "C#5#");
    EXPECT_EQ(NameOf(after) + SignOf(after), "C#5");
}

TEST_F(SpellTest, AccidentalsAreAddedAndRemovedUnderTheLock) {
    std::vector<ECNote*> notes = PutLine({64, 66});
    // third is the bar's start plus 2.0, the third quarter, and fourth is one quarter after it.
    MCTime third = *Bar(1, 1)->GetTime();
    third += MCTime(2.0f);
    MCTime fourth = third;
    fourth += MCTime(1.0f);
    // The probe notes are built by hand rather than by Put so that their child changes can be
    // probed. The first is an F sharp that repeats the one before it; after it comes an F that
    // needs a natural.
    auto* probe = new ProbeNote(third, MCTime(1.0f));
    probe->SetVoiceTrack(0, Bar(1, 1)->GetVoiceTrack()->GetTrack());
    Bar(1, 1)->AddChild(probe, SORTED);
    Play(probe, 66);
    probe->GetData(DK_NOTATION, 1);
    auto* late = new ProbeNote(fourth, MCTime(1.0f));
    late->SetVoiceTrack(0, Bar(1, 1)->GetVoiceTrack()->GetTrack());
    Bar(1, 1)->AddChild(late, SORTED);
    Play(late, 65);
    late->GetData(DK_NOTATION, 1);
    // The repeated F sharp carries a sign the pass placed before.
    PitchOf(probe) = Spelled(66, 1);
    // The settled sharp is added before the performance is set, so this AddChild is not recorded
    // and only the pass's own changes are.
    PutAccidental(probe, ANSpell::ACC_SHARP, 0);
    probe->performance = m_performance;
    late->performance = m_performance;
    // The pass removes the probe note's sharp, which is not needed, and adds the late note's
    // natural: one change each. false in both records means another thread found the lock taken at
    // each change.
    Run();
    EXPECT_EQ(SignOf(probe), "");
    EXPECT_EQ(SignOf(late), "n");
    EXPECT_EQ(probe->changedWhileFree, std::vector<bool>{false});
    EXPECT_EQ(late->changedWhileFree, std::vector<bool>{false});
}

TEST_F(SpellTest, EachVoiceShowsItsOwnAccidentals) {
    // Voice 0 plays E then F sharp, and voice 1 plays D then F sharp at the same ticks. Each
    // voice's F sharp shows its own sharp, even though the other voice already shows one at that
    // time.
    std::vector<ECNote*> upper = PutLine({64, 66}, 1, 0);
    std::vector<ECNote*> lower = PutLine({62, 66}, 1, 1);
    Run(1, {0, 1});
    EXPECT_EQ(NameOf(upper[1]) + SignOf(upper[1]), "F#5#");
    EXPECT_EQ(NameOf(lower[1]) + SignOf(lower[1]), "F#5#");
}

// E sharp (key 65) in C major, its sharp settled, saved in a document and
// opened again: loading leaves the sign dirty, as if placed just now, yet
// the spelling it already carries keeps the key where it is.
struct SpellDocumentTest : display_document::DocumentTest {};

TEST_F(SpellDocumentTest, AnESharpOpenedAgainStaysAnESharp) {
    constexpr int kESharp = 65;
    // The document is saved to a path in the test's folder, and the second half opens it again
    // from there.
    const std::string path = folder.File("e-sharp.mmm");
    {
        played_test::PerformerClass performers(RUNTIME_CLASS(DCsqNote));
        std::unique_ptr<MCOpusDoc> source = doc_support::DocumentParts::MakeDocument();
        ECConductor* conductor = source->CreatePerformance(1)->GetConductor();
        ASSERT_NE(conductor, nullptr);
        ASSERT_NE(conductor->GetTrack(TRACK_STAFF, 1, 1), nullptr);
        ASSERT_NE(conductor->GetMeasure(1, MCTime(3.5f), 1, 1), nullptr);
        ECMeasure* measure = conductor->GetMeasure(1, 1);
        ASSERT_NE(measure, nullptr);
        auto* note = new ECNote(*measure->GetTime(), MCTime(1.0f));
        note->SetVoiceTrack(0, measure->GetVoiceTrack()->GetTrack());
        // AddChild is asserted to return 1 before the note is filled in.
        ASSERT_EQ(measure->AddChild(note, SORTED), 1);
        auto* performer = dynamic_cast<DCsqNote*>(note->GetData(DK_SEQUENCER, 1));
        ASSERT_NE(performer, nullptr);
        // Status 0x90 is a MIDI note-on on the first channel, and data byte 1 is the key.
        performer->GetMidiData().SetStatusByte(0x90);
        performer->GetMidiData().SetDataByte1(kESharp);
        performer->GetNoteOffData().SetDataByte1(kESharp);
        auto* display = dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 1));
        ASSERT_NE(display, nullptr);
        // Key 65 is stored as E sharp (alteration +1), one quarter long from the bar's start.
        display->GetSpelling() = Spelled(kESharp, 1);
        display->SetValue(QUARTER, 0);
        display->SetBase(QUARTER, QUARTER);
        display->SetTickStart(0);
        display->SetTickDuration(QUARTER);
        auto* sharp = new ECAccidental(ANSpell::ACC_SHARP);
        ASSERT_EQ(note->AddChild(sharp, SORTED), 1);
        auto* sign = dynamic_cast<DCctBase*>(sharp->GetData(DK_NOTATION, 1));
        ASSERT_NE(sign, nullptr);
        // The sharp is saved as settled, with dirty 0.
        sign->SetDirty(0);
        ASSERT_NO_FATAL_FAILURE(display_document::SaveNative(source.get(), path));
    }

    std::unique_ptr<MCOpusDoc> reopened = Reopen(path);
    ASSERT_FALSE(HasFailure());
    ECPerformance* performance = reopened->GetBaseEvent();
    ASSERT_NE(performance, nullptr);
    ECConductor* conductor = performance->GetConductor();
    const auto notes = doc_support::FindEvents(performance, ET_NOTE);
    ASSERT_EQ(notes.size(), 1u);
    ECBase* note = notes[0];
    const auto signs = doc_support::FindEvents(performance, ET_ACCIDENTAL);
    ASSERT_EQ(signs.size(), 1u);
    auto* sign = dynamic_cast<DCctBase*>(signs[0]->GetData(DK_NOTATION, 0));
    ASSERT_NE(sign, nullptr);
    // After loading, the sign is dirty again, which in the fixture's cases means a sign just
    // placed that could move the key.
    ASSERT_NE(sign->IsDirty(), 0) << "loading marks the sign as new";
    ASSERT_EQ(KeyOf(note), kESharp);

    ECMeasure* measure = conductor->GetMeasure(1, 1);
    auto* measureDisplay = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 1));
    ASSERT_NE(measureDisplay, nullptr);
    measureDisplay->GetVoiceTable() = {0};
    measureDisplay->SetSpellingDirty(1);
    ANSpell pass;
    pass.Attach(performance);
    pass.SetTimeRange(MCTime::TimeZero(), MCTime::TimeMax());
    // The pass runs the way Run does: voice 0, spelling dirty and the whole time range. The dirty
    // sharp meets a spelling that is already sharp, so key 65 must stay.
    pass.DoMeasure(static_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, 1, 0)), measure);

    EXPECT_EQ(KeyOf(note), kESharp);
    EXPECT_EQ(OffKeyOf(note), kESharp);
    EXPECT_EQ(NameOf(note) + SignOf(note), "E#5#");
    reopened->OnCloseDocument();
}

// A piece notated, its first note then written G flat (as an older
// spelling wrote it, sign and all), saved and opened again: opening and
// notating it keeps every spelling it was stored with.
TEST_F(SpellDocumentTest, AStoredPieceKeepsItsSpellingsWhenOpened) {
    // 256 ticks per quarter, the same as QUARTER.
    constexpr int kDivision = 256;
    const std::vector<int> keys = {66, 64, 63, 64, 66};
    smf_support::Track conductor, melody;
    // Conductor track: a tempo of 500000 microseconds per quarter and a time signature of 4/4,
    // with the denominator given as the power of two 2.
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    for (int key : keys)
        melody.NoteOn(0, 0, key, 90).NoteOff(kDivision / 2, 0, key);   // eighths: one bar
    melody.End();
    const std::vector<uint8_t> bytes = smf_support::File(1, kDivision).Add(conductor).Add(melody).GetBytes();
    const std::string mid = folder.File("turn.mid");
    file_test::WriteText(mid, std::string(bytes.begin(), bytes.end()));

    // What each note reads as, in time order.
    auto written = [](ECPerformance* performance) {
        std::vector<ECBase*> notes = doc_support::FindEvents(performance, ET_NOTE);
        // Sorting by time puts the names in playing order, whatever order FindEvents returns.
        std::sort(notes.begin(), notes.end(), [](ECBase* a, ECBase* b) { return *a->GetTime() < *b->GetTime(); });
        std::vector<std::string> names;
        for (ECBase* note : notes)
            names.push_back(NameOf(note) + SignOf(note));
        return names;
    };

    const std::string native = folder.File("turn.mmm");
    std::vector<std::string> stored;
    {
        std::unique_ptr<MCOpusDoc> source = doc_support::DocumentParts::MakeDocument();
        ASSERT_TRUE(source->OnOpenDocument(mid.c_str())) << prompts.GetLast().text;
        messaging_test::PumpPending();
        ECPerformance* performance = source->GetBaseEvent();
        ASSERT_NE(performance, nullptr);
        CCantrel view;
        view.BindBaseEvent(performance);
        // Binding a view and processing the file load notates the imported notes. The turn then
        // reads as it does in the line cases: F sharp, E, D sharp, E, F sharp.
        view.GetAutoNote().ProcessFileLoad();
        ASSERT_EQ(written(performance), (std::vector<std::string>{"F#5#", "E5", "D#5#", "E5", "F#5"}));
        std::vector<ECBase*> notes = doc_support::FindEvents(performance, ET_NOTE);
        ECBase* first = *std::min_element(notes.begin(), notes.end(),
                                          [](ECBase* a, ECBase* b) { return *a->GetTime() < *b->GetTime(); });
        // The first note is rewritten as G flat, key 66 with alteration -1, and its existing sharp
        // child becomes a flat. The stored piece therefore holds a spelling the pass did not
        // choose.
        PitchOf(first) = Spelled(66, -1);
        MCEventList* children = first->GetChildren();
        static_cast<ECAccidental*>(children->GetAt(children->FindEvent(ET_ACCIDENTAL)))
            ->SetAccidentalType(ANSpell::ACC_FLAT);
        stored = written(performance);
        ASSERT_EQ(stored.front(), "Gb5b");
        // The header is switched to the native format before saving, because the document was
        // opened from a MIDI file.
        source->GetHeader()->SetFormat(DF_NATIVE);
        ASSERT_TRUE(source->OnSaveDocument(native.c_str())) << prompts.GetLast().text;
        source->OnCloseDocument();
    }

    std::unique_ptr<MCOpusDoc> reopened = Reopen(native);
    ASSERT_FALSE(HasFailure());
    messaging_test::PumpPending();
    ECPerformance* performance = reopened->GetBaseEvent();
    ASSERT_NE(performance, nullptr);
    CCantrel view;
    view.BindBaseEvent(performance);
    // The same load processing runs on the reopened document, and every name and sign, G flat
    // first, must come back as stored.
    view.GetAutoNote().ProcessFileLoad();
    EXPECT_EQ(written(performance), stored);
    reopened->OnCloseDocument();
}

}  // namespace
