// ANSpell: the spelling pass, run on a staff measure after the chord pass
// (and, while recording, one of the few passes still run). It gives every
// note a written pitch (letter, accidental, octave) from its MIDI key, the key
// signature in force, the notes before it in its voice and the notes beside
// it in its chord; then it adds, changes or removes the notes' accidental
// children so that an accidental shows exactly where the written pitch
// differs from what the key and the measure's earlier accidentals imply.
// Drum staves get the percussion map's placing and notehead instead.
//
// Per voice of the measure's voice table: the key of the voice's staff half
// (voices 4 and up on a grand staff read the lower half's key); the notes in
// the run's time window are spelled horizontally (against the previous note
// of the voice and the next one, the first of the voice's next measure
// included), then chords vertically (each note against the chord's other
// notes), then the accidentals of the whole voice are fixed up.
//
// A note of the key's scale is written as that note. A note off it is
// written as the scale letter below it raised or the one above it lowered,
// as a musician writes it (spell_chromatic.cpp): by the notes of its chord
// when their intervals tell; else toward the next note when that lies a
// semitone away (the sharp going up, the flat going down, a neighbour note
// a letter away from the note it returns to); else as the same pitch was
// written earlier in the measure; a rising chromatic step keeps its letter;
// else as the voice last wrote it in the bars before (read as they stand,
// back to a change of key, kRememberedBars at most); else the key's usual
// spelling (a window of the line of fifths around the key), unless that
// makes an odd interval with the notes before and after. No E sharp, B
// sharp, F flat, C flat or double accidental unless the key uses it. One
// key struck twice in a chord (two parts doubling a line) is one note
// written twice: on one letter, the one a sign holds if either has one.
//
// What the user chose is kept: a new (dirty) accidental child moves the
// note's key to that accidental on the letter the key signature gives the
// key (both MIDI messages of the performer), unless the note is already
// spelled with that accidental; an accidental the user placed and that is
// not needed is hidden, never removed; the second forms of the accidentals
// (kinds 5-9) are never removed. Tied continuations copy their head's
// spelling and need no accidental. A measure whose spelling-dirty flag is
// clear (a stored piece as it was opened) keeps every spelling it has.
//
// Elements without a notation display object are passed over; nothing is
// reported. User-interface thread, inside the engine's run; accidentals are
// added and removed under the performance's lock, spelling words and flags
// are written without it.
#pragma once

#include "notation/autonote/passbase.h"
#include "notation/layout/pitch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class DCctKey;
class DCctNote;
class ECAccidental;
class ECBase;
class ECKey;
class ECMeasure;
class ECNote;
class ECStaff;

class ANSpell : public ANBase {
public:
    // Letters C..B as pitch classes of a scale.
    using IntervalVector = signed char[7];

    // One letter in one octave: the alteration in force (-2..+2) and the
    // voice that set it (ANY_VOICE: the key signature).
    struct ACCIDENTAL_HISTORY {
        signed char alteration = 0;
        int voice = ANY_VOICE;
    };
    static constexpr int ANY_VOICE = 15;
    static constexpr int LETTERS = 7;
    static constexpr int OCTAVES = 11;
    // How many measures back a voice's earlier spellings are read.
    static constexpr int kRememberedBars = 16;

    // Accidental children's kinds: the five signs, then their second forms
    // (kind + SECOND_FORM); kinds past LAST_SECOND_FORM are other signs.
    enum : unsigned char {
        ACC_SHARP = 0,
        ACC_FLAT = 1,
        ACC_DOUBLE_SHARP = 2,
        ACC_DOUBLE_FLAT = 3,
        ACC_NATURAL = 4,
        SECOND_FORM = 5,
        LAST_SECOND_FORM = 9,
    };

    ANSpell();
    ~ANSpell();

    // Notes and grace notes: the elements that carry a spelling.
    static bool IsNoteType(int type);

    // Spells the measure when its spelling-dirty flag is set, then clears
    // it. Missing arguments or display leave the measure as it is.
    void DoMeasure(ECStaff* staff, ECMeasure* measure);

    // ---- the scales (public: they are the pass's vocabulary) ----

    // The key's scale (a null key: C major) and the tonic's letter.
    static void CreateIntervalVector(IntervalVector out, DCctKey* key, int& tonic);
    // Whether the key's pitch class is a letter's in the vector (the first
    // such letter); `alteration` becomes that letter's alteration from C
    // major, and stays as it was when none is.
    static int IsMidiPitchInIntervalVector(const IntervalVector vector, int key, int& alteration);
    // The spelling of `key` a reader expects after (vertical 0) or above
    // (vertical 1) the reference; above a note on the same key, the next
    // letter up.
    static MCPitch SetLikelyPitch(MCPitch& reference, uint8_t key, int vertical);

    // What a note off the key's scale is written against.
    struct Surroundings {
        const MCPitch* previous = nullptr;   // the note before it in its voice, spelled; may be null
        int nextKey = -1;                    // the nearest key of the next note of another key; -1 none
        const MCPitch* nextWritten = nullptr; // that note's spelling when a sign holds it; may be null
        const MCPitch* earlier = nullptr;    // its pitch class as written before in the measure; may be null
        const MCPitch* before = nullptr;     // its pitch class as last written in the bars before; may be null
        std::vector<MCPitch> chord;          // the spelled notes sounding with it
    };
    // The spelling of a key off the key's scale (a null key: C major), its
    // accidental shown.
    static MCPitch SpellOffScale(int key, DCctKey* keyDisplay, const Surroundings& around);

protected:
    // The measure's notes and chords, its tuplets, their notes and chords,
    // then the grace notes under all of those; in time order.
    void FlattenList(ECBase* measure, MCEventList& out, unsigned unused);
    // `next`: the event's position in `voice`, where the next note is sought.
    void SpellHorizontal(ECBase* event, ECKey* key, MCEventList& voice, POSITION next);
    void SpellVertical(ECBase* chord, ECKey* key);
    // Two notes of the chord on one key, one held by its sign: the other
    // takes its spelling.
    void JoinUnisons(ECBase* chord);
    void SpellPercussion(MCEventList& voice);
    void SpellByTiePartner(ECBase* event);
    void SpellByAccidentalChild(DCctNote* note, ECAccidental* accidental, ECKey* key);

    void FixUpAccidentals(MCEventList& voice, ECKey* key);
    void SetAccidentalsToKey(ACCIDENTAL_HISTORY history[LETTERS][OCTAVES], ECKey* key);
    void _FixUpAccidentals(ECNote* note, ACCIDENTAL_HISTORY history[LETTERS][OCTAVES]);
    void AddAccidental(ECBase* note, MCPitch& pitch);

private:
    static DCctNote* NoteDisplay(ECBase* event);
    // The note's first accidental child; null without one.
    static ECAccidental* AccidentalChild(ECBase* note);
    // Calls `visit` with each note or grace note of an element of a voice's
    // list: the element itself, or the members of a chord.
    static void ForEachNote(ECBase* element, const std::function<void(ECBase*)>& visit);

    bool InWindow(ECBase* event) const;
    // The key's display (a made one when the key has none); null for a null
    // key.
    DCctKey* KeyDisplay(ECKey* key);
    // Spells a note in its voice: the key's scale, else SpellOffScale.
    void SpellInLine(MCPitch& pitch, int key, DCctKey* keyDisplay, Surroundings& around);
    // The nearest key of the first event after `from` in the voice's list
    // that sounds another key than `key`, else of the first such event of
    // `following` (the voice in the next measure); -1 none (or one a
    // semitone above and one below, equally near). `written`: that note's
    // spelling when a sign holds it, else null.
    static int NextKey(MCEventList& voice, POSITION from, const MCEventList& following, int key,
                       const MCPitch** written);
    // The notes of a chord other than `except` that lie on the key's scale,
    // spelled so.
    static std::vector<MCPitch> ScaleNotesOfChord(ECBase* chord, DCctNote* except, DCctKey* keyDisplay);
    // Keeps a spelling off the scale for the pitch class's later notes in
    // the measure.
    void Remember(const MCPitch& pitch, DCctKey* keyDisplay);
    const MCPitch* Earlier(int key) const;
    // Reads the voice's spellings off the scale in the measures before
    // `measure` (nearest first, back to a change of key) into m_barsBefore,
    // and its events in the measure after it into m_following.
    void ReadNeighbourBars(ECStaff* staff, ECMeasure* measure, unsigned voice, unsigned char lower, ECKey* key);
    const MCPitch* BarsBefore(int key) const;

    // Each chord's bottom note as the horizontal step found and spelled it:
    // the vertical step measures from that note, even when the chord would
    // now find its bottom among notes not spelled yet.
    std::unordered_map<ECBase*, DCctNote*> m_bottoms;
    MCPitch m_previous;                      // the voice's last horizontally spelled pitch
    std::array<MCPitch, 12> m_offScale;      // by pitch class: the measure's spelling off the scale (dirty: none)
    std::array<MCPitch, 12> m_barsBefore;    // by pitch class: the voice's last such spelling in the bars before
    MCEventList m_following;                 // the voice's events in the next measure
    std::unique_ptr<DCctKey> m_madeKey;      // the display of a key that had none
};
