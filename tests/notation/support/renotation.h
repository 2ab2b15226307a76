// The renotation checker's fixture: a generated piece (piecegen.h) read and
// notated as the notation fixture does, edits applied to it as the view
// applies them (command batches, edits made in place), and what a
// renotation must agree with: the same piece saved natively, opened again,
// stripped of every derived element and notated whole.
//
// After each edit the fixture's own checks run (voicecheck.h: no overlaps,
// full bars, every note notated, ties joining neighbours); the test then
// compares the renotated dump with the fresh one (SameNotation).
//
// Notating afresh keeps what the user made and the file keeps: notes with
// their played times, lengths, keys and voices, the spelling the user gave
// an added note, the tuplets and ties the user placed (a tool or command
// marks them so; a tie with the note it leads to), meters,
// keys and clefs (the clef and key guessed at the first load are in the
// file, so the fresh notation does not guess again).
// It takes away what the passes made: rests, chords, the tuplets they found
// in the notes' played times, beams, ties and their continuation notes, and
// dots; every element left is marked for every pass. A chord's own marks
// (an arpeggio, a trill) are the user's: they go back on the chord the
// passes make of the same notes, and the piece is laid out again whole, as
// it opens with them. Accidental signs stay, shown again: a sign is the
// record of its note's spelling, which the spelling pass keeps (a
// renotation does not spell a note afresh either).
//
// User-interface thread (the test's).
#pragma once

#include "interface/document/opusdoc.h"
#include "platform/ui/prompt_script.h"
#include "tests/notation/support/notation_fixture.h"
#include "tests/notation/support/piecegen.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCantrel;
class CDC;
class ECBase;
class ECPerformance;

namespace renotation_check {

class RenotationFixture : public notation_test::NotationFixture {
protected:
    // Reads the piece's file (its staff 2 too, when it has one), then adds
    // its second voice in one batch; false when the file was not read.
    bool Start(const StartingPiece& piece);
    // Applies the edit to staff 1 as one batch or one edit in place. Answers
    // what it did, in words a reader can redo ("add key 61 at 1280 length 85
    // voice 0"), or "skip ..." when the piece holds nothing it applies to.
    std::string Apply(const Edit& edit);

    // How the piece goes out and comes back: the document's contents
    // written to memory and read into a new document (quick, for every
    // step), or saved to a .mmm file and opened again (the compound file
    // too, once a sequence).
    enum class Through { MEMORY, FILE };
    // The dump of the piece as it stands, saved natively, opened again,
    // stripped (see above) and notated whole in a view of its own.
    std::string FreshDump(Through through);

private:
    std::string AddNote(const Edit& edit);
    std::string RemoveNote(const Edit& edit);
    std::string MoveNote(const Edit& edit);
    std::string LengthenNote(const Edit& edit);
    std::string InsertMeasures(const Edit& edit);
    std::string RemoveMeasures(const Edit& edit);
    std::string AddMeter(const Edit& edit);
    std::string RemoveMeter(const Edit& edit);
    std::string AddMark(const Edit& edit);
    std::string RemoveMark(const Edit& edit, int type);

    // The piece written out and read into the second document; null (a
    // failure of the test) when that failed.
    MCOpusDoc* Reopened(Through through);

    // The bar (1 to the last) a pick stands for, and a place in it: its
    // start plus the offset taken modulo its length; false without measures.
    bool PlaceIn(unsigned pick, int offset, int& bar, int& ticks);

    file_test::TempFolder m_folder;
    CPromptScript m_prompts;   // a save or an open that asks is answered, never shown
    std::unique_ptr<MCOpusDoc> m_reopened;   // what the piece is read back into
};

// Success when the renotated and the fresh dump agree line by line; else a
// failure quoting the first lines that differ.
::testing::AssertionResult SameNotation(const std::string& renotated, const std::string& fresh);

// `document` written natively to memory and read into `into` (emptied
// first), as a save and an open would; false, with a failure of the test,
// when it did not read back.
bool ReadBack(MCOpusDoc& document, MCOpusDoc& into);

// The dump of a read-back piece stripped (see the top of this file) and
// notated whole in a view of its own, laid out on `layout` when given (as a
// window lays out what it shows, which settles a beamed group's stems); the
// piece is then let go.
std::string FreshNotation(MCOpusDoc& reopened, CDC* layout = nullptr);
// The same notation of a read-back piece, `read` given the view and its
// performance while the view holds it; the piece is then let go.
void NotateAfresh(MCOpusDoc& reopened, CDC* layout, const std::function<void(CCantrel&, ECPerformance&)>& read);

// The page `view` shows of `document` against a fresh notation of the
// piece read back, laid out as the window lays out its own.
::testing::AssertionResult PageAsFresh(MCOpusDoc& document, CCantrel& view);

// A mark the user gave a chord (an arpeggio, a trill), or a tied
// continuation note of its own: the file keeps it there, so stripping the
// chord or the continuation takes it off, and it goes back on the chord
// the chord pass makes of the same notes, or the part the value pass makes
// again. Holds a reference on the mark and the note until the mark is
// given back.
struct ChordMark {
    ECBase* mark;
    ECBase* note;   // the chord's first note, or the continuation
    // Where the chord stood: a chord of tied continuations (a struck chord
    // held on past a beat or bar line) goes with the strip, notes and all,
    // and the value pass makes it again there.
    ECBase* measure;
    MCTime time;
    MCVoiceTrack voice;
};

// Takes what the passes made out of a performance that no view shows and
// marks everything left for every pass (see the top of this file); answers
// the marks of the chords it took away.
std::vector<ChordMark> StripNotation(ECPerformance* performance);
// Each mark given to the chord now holding its note (or, with no chord, to
// the note itself; for tied continuations, to the chord, else the lone
// note, of its voice the passes made at its time in its measure), and the
// chord measured again; the references are let go. False when there was
// none.
bool GiveBackChordMarks(ECPerformance* performance, std::vector<ChordMark>& marks);

}  // namespace renotation_check
