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
// time a staff strikes moved either way, each note of a chord a few ticks
// later still, so that a chord's notes are not struck at one tick, each
// note held shorter or longer than written. Players differ (Timing): one
// strikes up to 40 ticks off and holds a note 70 to 120 percent of its
// length; a detached one strikes up to 60 ticks off and holds 40 to 120
// percent; a legato one strikes up to 40 ticks off and holds 100 to 140
// percent, into the next note; a rubato one drifts in tempo inside each
// bar, faster over its first quarter, slower over its middle half, faster
// again over its last quarter and back at the bar line, by 10 to 15
// percent drawn for each bar, and strikes up to 4 ticks either side of
// where the drift brings a time, holding a note 80 to 110 percent of its
// length as the drift plays it. The marks stay where the grid places them:
// on what the page shows there. The played timing is drawn from a random
// source of its own, the same draws for every player, so a seed's piece on
// the grid and its edits are the same however it is played.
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
    const char* player = "";   // how they are played, in words, when played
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
    SLUR_NOTES,          // Edit > Slur Notes over the notes of two to four times the page shows in a row
    SECOND_VOICE,        // the Inspector's voice 2 chosen for a note of a chord, applied
    ADD_MEASURES,        // Music > Add Measures, one or two, before or after a bar, at the end, or inside a span
    SLUR_STAVES,         // a slur over notes of both staves: the palette's Slur by a rectangle, or Slur Notes
    TYPE_LYRICS,         // the lyric tool under a note or chord: three syllables typed, stepping with Space
    RECORD_EDITS,        // Record, one to three measure or meter commands, Stop
    TIE_NOTES,           // Edit > Tie Notes over two notes of one key, the second struck where the page ends the first
    // A measure edit or a drag aimed at the notes the Tie Notes before it
    // joined (drawn only right after one).
    AFTER_TIE,
};

struct EditKindRow {
    EditKind kind;
    const char* name;
    int weight;
    bool enabled;
    const char* waitsFor;     // when switched off: what must hold before it is switched on
    bool ownSource = false;   // drawn from a source of its own (see Generator::NextEdit)
    bool laterSource = false; // drawn from a third source (see Generator::NextEdit)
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
    int after = 0;          // AFTER_TIE: 0 measures added inside or before the tie, 1 a bar removed before it, 2 a drag
};

// How a piece's notes are struck and held (see the top).
enum class Timing { ON_THE_GRID, PLAYED, DETACHED, LEGATO, RUBATO };

class Generator {
public:
    explicit Generator(uint32_t seed);

    Piece MakePiece();
    // The piece's notes played as a person plays them (see the top), from
    // the played timing's own random source; once a piece. Played on the
    // grid, it stays as it is.
    void Play(Piece& piece, Timing timing = Timing::PLAYED);
    // The next edit among the kinds switched on. The kinds of a source of
    // their own (the later kinds) take a step's place by a draw from that
    // source, so the other kinds' sequence, and every number an edit is
    // made of, stays what it was before they came; the kinds of the third
    // source take a step's place so in turn, over both. Right after Tie
    // Notes comes, now and then, an edit aimed at the tie (AFTER_TIE).
    Edit NextEdit();
    // `kind` left out of the edits as though switched off: a sequence
    // written down before the kind came is made as it was then.
    void LeaveOut(EditKind kind) { m_leftOut.push_back(kind); }

    // 0 to n - 1 (0 for n below 1).
    int Below(int n);
    int Between(int low, int high) { return low + Below(high - low + 1); }

private:
    // A bar's drifting tempo (see the top): a written time moved where the
    // drifting player strikes it.
    struct Drift {
        int barTicks = 0;
        std::vector<int> percent;   // each bar's, 10 to 15
        int operator()(int written) const;
    };
    Drift DrawDrift(const Piece& piece);

    std::mt19937 m_random;
    std::mt19937 m_touch;   // the played timing's own
    std::mt19937 m_kinds;   // the kinds of their own source's
    std::mt19937 m_later;   // the kinds of the third source's, and what an edit after a tie does
    std::vector<EditKind> m_leftOut;
    bool m_tied = false;    // the last edit drawn was Tie Notes
    bool On(const EditKindRow& row) const;
};

// How a seed's piece is played: as STAFFWRIGHT_EDITCHECK_PLAYED names it
// for every seed of a run ("0" on the grid, "1" played, "detached",
// "legato", "rubato"); else every fifth seed plays rubato and the others
// take the grid and the three other players in turn (a seed's remainder
// by four: 1 on the grid, 2 played, 3 detached, 0 legato), a fifth of the
// seeds each.
Timing TimingOf(uint32_t seed);
// What STAFFWRIGHT_EDITCHECK_PLAYED asks of a run, in words ("played
// timing: detached", "on the grid"), or empty when it is not set.
std::string RunTiming();
// A timing in words ("on the grid", "played timing", "played timing:
// legato").
std::string TimingName(Timing timing);

// The piece in words (meter, played timing, notes as key/start/length,
// tempi, marks).
std::string Describe(const Piece& piece);

}  // namespace edit_check
