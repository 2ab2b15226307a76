// The spelling pass's notes off the key's scale: which of the two letters
// around such a note it is written on, as a musician writes it.
//
// A note off the scale lies a semitone above one scale note and a semitone
// below the next: it is written as the lower one raised or the upper one
// lowered. A spelling that needs a double accidental, an E or B sharp or an
// F or C flat is left out unless the key uses it (it is the key's usual
// spelling of that pitch, as F double sharp is the raised seventh of G sharp
// minor). Of the two, a repeated note keeps its spelling; else, in this
// order:
//   1. the one whose intervals with the notes of its chord read better;
//   2. toward the next note (over the bar line too) when it lies a
//      semitone away: the sharp going up, the flat going down; a
//      neighbour note so stands a letter away from the note it leaves and
//      returns to (F sharp between two Gs);
//      but not a spelling the key does not usually write that reads oddly
//      after the note before when the other would not;
//   3. the one the same pitch had earlier in the measure (a pitch keeps its
//      spelling unless the line turns, as step 2 lets it);
//   4. a rising chromatic step keeps the letter of the note it leaves;
//   5. the one the voice last wrote for that pitch in the bars before;
//   6. the key's usual spelling: the pitch's place in a window of twelve on
//      the line of fifths around the key (in C major: E flat, A flat and B
//      flat, F sharp and C sharp; in A minor: B flat, and F, C, G and D
//      sharp), unless the other makes fewer odd intervals (a diminished
//      third, an augmented second ...) with the notes before and after
//      (the next one as its sign holds it, else as the key usually
//      writes it).
#include "notation/autonote/spell.h"

#include "notation/display/key.h"
#include "notation/layout/pitchutils.h"

#include <array>
#include <cstdlib>
#include <optional>

namespace {

constexpr int SEMITONES = 12;
constexpr int LETTERS = ANSpell::LETTERS;
constexpr signed char kMajorSeed[LETTERS] = {0, 2, 4, 5, 7, 9, 11};
// Each letter's place on the line of fifths, C at 0 (F -1, G 1 ... B 5); an
// accidental moves a note seven places.
constexpr int kFifths[LETTERS] = {0, 2, 4, -1, 1, 3, 5};
constexpr int kFifthsPerAccidental = 7;
// The usual spellings of a key: twelve places of the line of fifths from
// four below the major key's place (the flat third, sixth and seventh, the
// sharp fourth and tonic), or from two below the relative major's place for
// a minor key (its raised sixth, seventh, fourth and third, the flat second).
constexpr int kMajorWindowBelow = 4;
constexpr int kMinorWindowBelow = 2;

constexpr int LETTER_C = 0;
constexpr int LETTER_E = 2;
constexpr int LETTER_F = 3;
constexpr int LETTER_B = 6;

// How an interval reads between two written notes.
enum Reading { CLASH = -2, ODD = -1, PLAIN_TRITONE = 0, PLAIN = 1 };

int PositiveMod(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}

int FifthsPlace(const MCPitch& pitch) {
    return kFifths[pitch.GetDegree()] + kFifthsPerAccidental * pitch.GetAccidental();
}

// A sign a reader stumbles on: a double accidental, E or B sharp, F or C flat.
bool IsAwkward(const MCPitch& pitch) {
    const int letter = pitch.GetDegree();
    const int accidental = pitch.GetAccidental();
    return std::abs(accidental) == 2 || (accidental == 1 && (letter == LETTER_E || letter == LETTER_B)) ||
           (accidental == -1 && (letter == LETTER_C || letter == LETTER_F));
}

// `key` written on `letter`, its accidental shown; none when the letter
// would need more than a double accidental.
std::optional<MCPitch> OnLetter(int key, int letter) {
    MCPitch pitch;
    pitch.SetPitchByDegree(static_cast<uint8_t>(key), static_cast<uint8_t>(letter));
    if (pitch.GetDegree() != letter)
        return std::nullopt;
    return pitch;
}

// Two written notes: a plain interval (perfect, major, minor), the tritone,
// an odd one (augmented or diminished), or one letter written twice with two
// accidentals.
Reading Read(const MCPitch& a, const MCPitch& b) {
    if (a.GetDegree() == b.GetDegree())
        return a.GetAccidental() == b.GetAccidental() ? PLAIN : CLASH;
    const bool aLower = a.GetStaffDegree() < b.GetStaffDegree();
    const MCPitchUtils::INTERVAL interval =
        MCPitchUtils().OrderedInterval(aLower ? a : b, aLower ? b : a);
    const uint8_t q = interval.quality;
    if (q == MCPitchUtils::PERFECT || q == MCPitchUtils::MAJOR || q == MCPitchUtils::MINOR)
        return PLAIN;
    constexpr int kFourth = 3;
    constexpr int kFifth = 4;
    const int size = interval.size % LETTERS;
    if ((size == kFourth && q == MCPitchUtils::AUGMENTED) || (size == kFifth && q == MCPitchUtils::DIMINISHED))
        return PLAIN_TRITONE;
    return ODD;
}

// How well a spelling sits in its chord: plain intervals count for it, odd
// ones against it, one letter twice with two signs doubly against it.
int ChordScore(const MCPitch& pitch, const std::vector<MCPitch>& chord) {
    int score = 0;
    for (const MCPitch& other : chord) {
        if (other.GetMidiPitch() != pitch.GetMidiPitch())
            score += Read(pitch, other);
    }
    return score;
}

bool SameSpelling(const MCPitch& a, const MCPitch& b) {
    return a.GetDegree() == b.GetDegree() && a.GetAccidental() == b.GetAccidental();
}

}  // namespace

MCPitch ANSpell::SpellOffScale(int key, DCctKey* keyDisplay, const Surroundings& around) {
    IntervalVector major;
    int tonic = 0;
    CreateIntervalVector(major, keyDisplay, tonic);
    const int pitchClass = key % SEMITONES;

    // The scale notes a semitone below and above, and the key's place on
    // the line of fifths (its sharps less its flats).
    int below = -1;
    int above = -1;
    int keyPlace = 0;
    for (int letter = 0; letter < LETTERS; ++letter) {
        const int entry = PositiveMod(major[letter], SEMITONES);
        if (entry == PositiveMod(pitchClass - 1, SEMITONES))
            below = letter;
        if (entry == PositiveMod(pitchClass + 1, SEMITONES))
            above = letter;
        keyPlace += major[letter] - kMajorSeed[letter];
    }
    const bool minor = keyDisplay && !keyDisplay->IsCancelPreviousKey() &&
                       DCctKey::IsMinorKey(keyDisplay->GetKeyCode());
    const int windowStart = keyPlace - (minor ? kMinorWindowBelow : kMajorWindowBelow);
    auto usual = [windowStart](const MCPitch& pitch) {
        const int place = FifthsPlace(pitch);
        return place >= windowStart && place < windowStart + SEMITONES;
    };

    std::optional<MCPitch> raised = below >= 0 ? OnLetter(key, below) : std::nullopt;
    std::optional<MCPitch> lowered = above >= 0 ? OnLetter(key, above) : std::nullopt;
    for (std::optional<MCPitch>* candidate : {&raised, &lowered}) {
        if (*candidate && IsAwkward(**candidate) && !usual(**candidate))
            candidate->reset();
    }
    if (!raised || !lowered) {
        if (raised || lowered)
            return raised ? *raised : *lowered;
        // A scale of the user's own with no letter a semitone away.
        MCPitch plain;
        plain.SetPitch(static_cast<uint8_t>(key), 0, 1);
        return plain;
    }

    // A repeated note keeps its spelling.
    if (around.previous && around.previous->GetMidiPitch() == key) {
        for (const MCPitch& candidate : {*raised, *lowered}) {
            if (SameSpelling(candidate, *around.previous))
                return candidate;
        }
    }
    // 1. The chord.
    const int raisedScore = ChordScore(*raised, around.chord);
    const int loweredScore = ChordScore(*lowered, around.chord);
    if (raisedScore != loweredScore)
        return raisedScore > loweredScore ? *raised : *lowered;
    // 2. The next note a semitone away. A spelling the key does not usually
    // write is taken so only when it does not read oddly after the note
    // before while the other would not (E, F sharp, F in C major: not G flat
    // after the E; but E flat, F sharp, G in G minor: its raised seventh).
    auto oddAfterPrevious = [&around](const MCPitch& pitch) {
        return around.previous && Read(pitch, *around.previous) == ODD;
    };
    if (around.nextKey == key + 1 || around.nextKey == key - 1) {
        const MCPitch& toward = around.nextKey > key ? *raised : *lowered;
        const MCPitch& away = around.nextKey > key ? *lowered : *raised;
        if (usual(toward) || !oddAfterPrevious(toward) || oddAfterPrevious(away))
            return toward;
    }
    // 3. The measure's earlier spelling.
    if (around.earlier) {
        for (const MCPitch& candidate : {*raised, *lowered}) {
            if (SameSpelling(candidate, *around.earlier))
                return candidate;
        }
    }
    // 4. A rising chromatic step.
    if (around.previous && key - around.previous->GetMidiPitch() == 1)
        return *raised;
    // 5. The bars before: a pitch keeps its spelling from bar to bar (A
    // sharp again in B A sharp G once a tune in C has raised its A), even
    // where the key's usual spelling would read more plainly.
    if (around.before) {
        for (const MCPitch& candidate : {*raised, *lowered}) {
            if (SameSpelling(candidate, *around.before))
                return candidate;
        }
    }
    // 6. The key's usual spelling, unless it reads oddly beside its
    // neighbours and the other does not.
    const MCPitch& common = usual(*raised) ? *raised : *lowered;
    const MCPitch& other = usual(*raised) ? *lowered : *raised;
    std::vector<MCPitch> neighbours;
    if (around.previous)
        neighbours.push_back(*around.previous);
    int alteration = 0;
    if (around.nextWritten) {
        neighbours.push_back(*around.nextWritten);
    } else if (around.nextKey >= 0 && IsMidiPitchInIntervalVector(major, around.nextKey, alteration)) {
        MCPitch next;
        next.SetPitch(static_cast<uint8_t>(around.nextKey), static_cast<signed char>(alteration), 0);
        neighbours.push_back(next);
    } else if (around.nextKey >= 0) {
        // The next note off the scale too: as the key usually writes it (D
        // sharp before F sharp in C major, not E flat an augmented second
        // below it).
        for (int letter = 0; letter < LETTERS; ++letter) {
            const std::optional<MCPitch> next = OnLetter(around.nextKey, letter);
            if (next && usual(*next)) {
                neighbours.push_back(*next);
                break;
            }
        }
    }
    auto odd = [&neighbours](const MCPitch& pitch) {
        int count = 0;
        for (const MCPitch& neighbour : neighbours)
            count += Read(pitch, neighbour) == ODD ? 1 : 0;
        return count;
    };
    return odd(other) < odd(common) ? other : common;
}
