// Seeded pieces and edits for the edit checker (tests/notation/view/
// editcheck_test.cpp), which makes the edits through a score window's own
// mouse and key messages and the real commands.
//
// A piece is one treble staff of five bars in 4/4 or 3/4 at 120 quarters a
// minute, read from a MIDI file: single notes and three-note chords laid
// end to end on an eighth grid with now and then a rest between, many held
// over a bar line (shown as tied notes), now and then a chord that strikes
// its root twice; a tempo change in the file at bar 2 or 3. One piece in
// three is a grand staff (the two staves of a piano system) with a bass
// line of its own under the treble. Once it is notated, marks are added: an
// arpeggio or a trill on some chords, a pedal mark and a hairpin over a few
// beats, a fermata on a beat after the tempo change, and a slur or two over
// a bar line.
//
// A piece may be played as a person plays it, not on the grid (Play): each
// time a staff strikes moved by up to 40 ticks either way, each note of a
// chord a few ticks later still, so that a chord's notes are not struck at
// one tick, each note held 70 to 120 percent of its length. The marks stay
// where the grid places them: on what the page shows there. The played
// timing is drawn from a random source of its own, so a seed's piece on
// the grid and its edits are the same whether it is played or not.
//
// An edit is drawn without looking at the piece: what it aims at (which
// note, chord, rest, mark, place or bar) is a number the applier takes
// modulo what the piece holds when the edit comes, so a seed gives one
// sequence of edits on every machine (std::mt19937, no standard
// distribution).
//
// Every kind of edit has a row in EditKinds() with its weight; a row that
// is switched off is never drawn (the rest of the sequence is drawn the
// same either way, so a seed's other edits do not depend on the switches).
//
// Plain data and a random source; no tree. Any thread.
#pragma once

#include "tests/notation/support/melody.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace edit_check {

constexpr int TICKS = 256;   // a quarter, in the file and in the notation

// A mark the piece gets once notated.
struct PieceMark {
    enum Kind { ARPEGGIO, TRILL, PEDAL, HAIRPIN, FERMATA, SLUR } kind = ARPEGGIO;
    int start = 0;    // ticks; a chord's mark stands on the chord struck there
    int length = 0;   // ticks, for the pedal and the hairpin; a slur takes the treble notes struck in it
};

// A tempo change of the file.
struct TempoChange {
    int start = 0;   // ticks
    int quartersPerMinute = 120;
};

struct Piece {
    notation_test::Meter meter;
    int bars = 5;
    bool grandStaff = false;   // the staff made a grand staff once read, its bass line in `notes` too
    bool played = false;       // `notes` as a person plays them (Generator::Play), else on the grid
    std::vector<notation_test::PlayedNote> notes;
    std::vector<TempoChange> tempi;   // the first at 0
    std::vector<PieceMark> marks;
};

enum class EditKind {
    DRAG,                // notes or a group pressed at a point of a head, dragged by a travel
    DRAG_IN_PLACE,       // the same with no travel, the pointer drifting a few pixels and back
    DRAG_A_STEP,         // one staff step up or down, no travel in time, drifting sideways before the drop
    PASTE,               // a note or a chord copied and pasted at another note's or chord's time
    DELETE_NOTE,         // Delete on one note (or one note of a chord)
    TRANSPOSE,           // Ctrl+Up or Ctrl+Down on one note or on every note of a chord
    ADD_TO_CHORD,        // a note placed with the note tool at a chord's time
    PLACE_REST,          // a rest placed from the palette at a beat
    DELETE_REST,         // Delete on a rest
    DELETE_TEMPO,        // Delete on a fermata or a tempo mark
    PLACE_TEMPO,         // a tempo mark placed from the palette at a beat
    REMOVE_MEASURES,     // Music > Remove Measures, a run of one or two bars (now and then ending where a slur starts)
    DRAG_ONTO,           // a note or a group dragged onto another note's start, into its middle, or onto the last beats
    PASTE_AT_END,        // a note or a chord pasted at one of the last two beats of the piece
    TUPLET,              // the palette's Triplet clicked on a note or a rest
    DOT,                 // the palette's Dot clicked on a note
    PLACE_MARK,          // a forte or a lyric placed from the palette between the staves (under the staff when one)
};

struct EditKindRow {
    EditKind kind;
    const char* name;
    int weight;
    bool enabled;
    const char* waitsFor;   // when switched off: what must hold before it is switched on
};

// The table of kinds (see the top).
const std::vector<EditKindRow>& EditKinds();
// Whether a switch (a kind's name, or the name of one of the checker's
// checks) is on: as the code sets it, or named in the comma-separated list
// of STAFFWRIGHT_EDITCHECK_ENABLE ("all" names every switch), to try what a
// switched-off kind or check finds.
bool SwitchedOn(const char* name, bool set);
const char* KindName(EditKind kind);

struct Edit {
    EditKind kind = EditKind::DELETE_NOTE;
    unsigned pick = 0;      // what it aims at, modulo what there is
    unsigned target = 0;    // where a paste, a placed note or rest or tempo goes, modulo what there is
    bool group = false;     // a drag or a Ctrl+arrow of a chord's notes (or a note and the next)
    unsigned press = 0;     // which point of the pressed head, modulo the points that hit it
    int travelX = 0;        // pixels
    int travelY = 0;
    int drift = 0;          // pixels sideways (and back) before the drop
    bool up = true;         // Ctrl+Up, else Ctrl+Down; a step up, else down
    int key = 72;           // a note added to a chord
    int count = 1;          // measures removed
    int value = 1;          // a note added to a chord: 0 a half, 1 a quarter, 2 an eighth
};

class Generator {
public:
    explicit Generator(uint32_t seed);

    Piece MakePiece();
    // The piece's notes played as a person plays them (see the top), from
    // the played timing's own random source; once a piece.
    void Play(Piece& piece);
    // The next edit among the kinds switched on.
    Edit NextEdit();

    // 0 to n - 1 (0 for n below 1).
    int Below(int n);
    int Between(int low, int high) { return low + Below(high - low + 1); }

private:
    std::mt19937 m_random;
    std::mt19937 m_touch;   // the played timing's own
};

// Whether a seed's piece is played: every seed's when STAFFWRIGHT_EDITCHECK_PLAYED
// is 1, none when it is 0; else one in three (the seeds a multiple of three).
bool PlaysSeed(uint32_t seed);
// What STAFFWRIGHT_EDITCHECK_PLAYED asks of a run, in words ("played
// timing", "on the grid"), or empty when it is not set.
std::string RunTiming();

// The piece in words (meter, played timing, notes as key/start/length,
// tempi, marks).
std::string Describe(const Piece& piece);

}  // namespace edit_check
