// The edit checker: seeded sequences of the edits a user makes in a score
// window, made through the window's own mouse and key messages, the symbol
// palette and the real commands, on generated pieces (editgen.h) that hold
// chords with arpeggios and trills, chords that strike one key twice, notes
// tied over bar lines, slurs over bar lines, a pedal mark and a hairpin, a
// tempo change and a fermata, one in three on a grand staff, and, once
// notated, a trill on a lone note's tied part and, placed from the palette
// under each bar's first note where it is struck before the bar line, a
// forte, a syllable, a text or a pedal mark in turn; four seeds in five
// play their piece as a person does, off the beat and held shorter or
// longer than written, by one of four players, one of them drifting in
// tempo inside each bar (editgen.h). The edits:
// notes and groups dragged, pressed at any point of a head where the view's
// own hit test takes that note, by any travel that lands within a staff's
// reach (none at all with the pointer drifting a few pixels and back, or a
// staff step with no travel in time), or onto another note's start (a
// longer one where there is one), into the middle of a held note, or onto
// the last beats of the piece; a note or a chord copied and pasted onto
// another note or chord, longer or shorter, or at the last beats; Delete
// and Ctrl+Up/Down on notes and on a chord's notes; a half, quarter or
// eighth placed with the note tool into a chord; rests placed from the
// palette; the palette's Triplet clicked on a note or a rest, its Dot on a
// note or a chord (now and then the first of two eighths); a forte or a lyric placed from the palette between the staves of
// the grand staff (under a lone staff); Delete on rests, fermatas and tempo
// marks; a tempo mark placed from the palette; Remove Measures over one or
// two bars, now and then a run that ends in the bar where a slur starts;
// Add Measures, one or two, before or after a bar, at the end, now and then
// at a bar line inside the pedal or the hairpin;
// Edit > Slur Notes over the notes of two to four times in a row; the
// Inspector's voice 2 chosen for a note of a chord; on a grand staff, a
// slur over the notes of both staves at two to four times, by the
// palette's Slur dragged as a rectangle over both or by Slur Notes; the
// lyric tool clicked under a chord (a note where there is none) and three
// syllables typed, stepping on with Space; Edit > Tie Notes over two notes
// of one key the page shows one after the other, now and then followed by
// Add Measures at a bar line the tie is held over (or before it), Remove
// Measures of a bar before it (or after), or a drag of its first note;
// Record, one to three measure or meter commands (Remove Measures, Add
// Measures, a meter on a bar line), Stop.
//
// After each edit:
//   (a) the page is what a fresh notation of the piece, saved and read
//       back, shows (the renotation checker's comparison, renotation.h),
//       and a mark placed from the palette is drawn, from its notes and
//       staff (markplaces.h), where the fresh notation draws it;
//   (b) every note, span and tempo mark the edit did not aim at keeps its
//       sounding time and length, moved by removed or added measures (a
//       note the page shows after the bar line where measures go in moves
//       with that bar, a span held over them is stretched over them, a
//       note keeps its length; see InsertionLeaves); what a run
//       takes is what the page shows in it, a note judged by where the
//       page shows it, not where it is struck (a note shown over the run's
//       start ends there, keeping its part past the run when shown tied
//       past it, as does one shown from inside the run; one shown after
//       the run keeps its end where its start cannot go before the piece's;
//       one that starts in a run ending the piece goes whole; see
//       RemovalLeaves), a note shown wholly inside the run leaves nothing
//       behind, and a slur over such notes keeps
//       those of them left when two or more are, and a chord's
//       trill stays while a note stands at its time, its arpeggio while
//       one voice strikes two notes of one length there (a note alone
//       holds no arpeggio), and a mark on a tied part while the chain it
//       stood on is still shown over its place; a mark standing on a
//       note struck before its bar stays at its time, or goes where a
//       removed run takes the note the page shows after the bar line;
//   (c) a drag with no travel changes nothing, in the sound or on the
//       page, and one with no travel in time keeps the dragged notes'
//       times, a note moved so in pitch only staying in the chord the page
//       shows it in;
//   (d) every voice of every bar adds up to its meter;
//   (e) the tempo map of the open piece is that of the piece read back and
//       of its exported MIDI file read in;
//   (f) the page shows no less than sounds: no note the edit did not aim at
//       is shown (from its head's notated start to the notated end of the
//       last note tied to it) shorter than before the edit (a note cut by
//       a removed run aside, and one cut where its own key is struck again
//       shown as it plays), and every note the edit placed, moved or
//       lengthened is shown as long as it sounds read back through the
//       view's gate (on the notation's grid), less at most a played-short
//       overlap of the resolution;
//   (g) after a removed run, the exported MIDI file's notes are those the
//       piece plays;
//   (h) the page draws what a fresh notation draws, where it draws it:
//       every head, rest and staff mark over the same bar and, where both
//       layouts break the measures into systems alike, at the same place
//       from the x its bar shows its time at (drawnplaces.h, markplaces.h);
//       and every mark that stands on notes is drawn over their bar and in
//       their column: a slur's ends over its first and last heads, a
//       dynamic or a syllable over its note's head, a trill over its
//       chord;
//   (i) the page has as many bars as its notes opened from its exported
//       MIDI file make: a note sounding past the last bar gets bars;
//   (j) after the palette's Dot the page shows the note or the chord from
//       where it showed it, at the dotted value of what it showed, every
//       note of a chord alike and none sounding shorter; or nothing
//       changed, in the sound or on the page (no voice had room for it, or
//       the dotted value is finer than the notation's grid);
//   (k) in the drawing (the piece printed as the view prints it), no pedal
//       mark, tempo mark, syllable or trill covers the ink of a head, stem,
//       beam or ledger line of its staff, and no dynamic a head;
//   (l) after the palette's Triplet placed where a note of its key is
//       shown (its time and key, clicked on a note or on a rest of the
//       beat), that note is the triplet's first, struck where it was at
//       its velocity, as long as the triplet's first note, and no key is
//       struck more often than before (elsewhere it places a triplet of
//       its own);
//   (m) the syllables typed stand each on the stop after the one before,
//       as the page shows the stops: a played chord whose notes are struck
//       a tick or two apart is one stop;
//   (n) every head is drawn on its own staff, whatever mark joins it to
//       notes of the other (a slur over both staves), on the page and
//       opened again;
//   (o) after a recording, the piece plays what the same measure and
//       meter commands, run one by one without recording on the piece as
//       it stood, leave, with as many bars;
//   (p) a chord dragged whole takes its arpeggio or trill along: the mark
//       stands on its notes where they now stand (a lone note's mark too);
//   (q) Tie Notes shows the first note tied on to where the second ended,
//       and a tie goes on with its notes through later edits as a note
//       held over a bar line does ((b), (f)).
// Played notes are judged against what a fresh notation of the same
// played notes shows, as a loaded file shows them: notes struck together
// with other lengths shown at the shorter, a chord whose notes are struck
// either side of a rounding point shown as two.
// A failing seed prints its piece and the edits up to the failure.
//
// The kinds of edit are switched on and off in the generator's table
// (editgen.cpp), the checks in the fixture's (kChordMarks and those after
// it, editcheck_fixture.h); a switched-off kind or check can be turned on
// for a run by naming it in STAFFWRIGHT_EDITCHECK_ENABLE, or every one with
//     STAFFWRIGHT_EDITCHECK_ENABLE=all
// (a kind switched on may change the sequences: the kinds drawn from are
// others). A kind switched off names what it waits for.
//
// A seed's piece is on the grid, or played as a person plays it (editgen.h):
// every fifth seed plays rubato, the others take the grid, the played
// timing, the detached and the legato player in turn; every seed of a run
// is played one way with
//     STAFFWRIGHT_EDITCHECK_PLAYED=1 (or detached, legato, rubato)
// and none with STAFFWRIGHT_EDITCHECK_PLAYED=0; the run's first line names
// the timing.
//
// To follow one seed step by step, with the dumps:
//     STAFFWRIGHT_EDITCHECK_SEED=17 ./bin/notation_tests --gtest_filter='EditCheck.*'
// and to run other seeds than the first 300 (in the first of the seeded
// tests; the others are then skipped):
//     STAFFWRIGHT_EDITCHECK_SEEDS=301-3000 ./bin/notation_tests --gtest_filter='EditCheck.*'
#include "tests/notation/view/editcheck_fixture.h"

#include <iostream>

namespace edit_check {
namespace {

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_EDITCHECK_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_CUT, "Cu&t"},
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_EDITCHECK_DOC, kDocMenu);

}  // namespace

bool EditCheck::RunSequence(uint32_t seed, bool verbose, std::optional<Timing> timing) {
    const int failuresBefore = FailuresSoFar();
    const auto failed = [&] { return FailuresSoFar() != failuresBefore; };
    edit_check::Generator generator(seed);
    for (const EditKind kind : kindsLeftOut)
        generator.LeaveOut(kind);
    if (!drawsAddMeasures)
        generator.LeaveOut(EditKind::ADD_MEASURES);
    if (!drawsLaterKinds)
        for (const EditKind kind :
             {EditKind::SLUR_STAVES, EditKind::TYPE_LYRICS, EditKind::RECORD_EDITS, EditKind::TIE_NOTES})
            generator.LeaveOut(kind);
    lastTie.reset();
    syllablesTyped = 0;
    edit_check::Piece piece = generator.MakePiece();
    generator.Play(piece, timing.value_or(TimingOf(seed)));
    playedTiming = piece.played;
    std::string story = "seed " + std::to_string(seed) + ": " + edit_check::Describe(piece);
    if (!Open(piece)) {
        ADD_FAILURE() << story << "\n  the piece did not open";
        return false;
    }
    if (verbose)
        std::cout << story << "\n" << notation_dump::DumpPiece(Conductor()) << std::endl;
    Aim loaded;
    loaded.skipped = true;
    CheckAfter(Take(), loaded);
    for (int step = 1; !failed() && step <= EDITS_PER_SEQUENCE; ++step)
        story += "\n  " + std::to_string(step) + ". " + ApplyAndCheck(generator.NextEdit(), verbose);
    if (!failed())
        return true;
    ADD_FAILURE() << "the sequence that failed above:\n" << story;
    return false;
}

std::string EditCheck::ApplyAndCheck(const Edit& edit, bool verbose) {
    const Snapshot before = Take();
    Aim aim;
    std::string done = Apply(edit, aim);
    const Snapshot now = Take();
    done += " (notes " + std::to_string(before.notes.size()) + " -> " + std::to_string(now.notes.size()) +
            ", chord marks " + std::to_string(before.chordMarks.size()) + " -> " +
            std::to_string(now.chordMarks.size()) + ", slurs " + std::to_string(before.slurs.size()) + " -> " +
            std::to_string(now.slurs.size()) + ")";
    if (verbose)
        std::cout << done << "\n" << notation_dump::DumpPiece(Conductor()) << std::endl;
    CheckAfter(before, aim);
    return done;
}

bool EditCheck::EditInTurn(const Piece& piece, const std::vector<Edit>& edits) {
    if (!Open(piece))
        return false;
    Aim loaded;
    loaded.skipped = true;
    CheckAfter(Take(), loaded);
    for (const Edit& edit : edits) {
        const int failuresBefore = FailuresSoFar();
        const std::string done = ApplyAndCheck(edit, false);
        if (FailuresSoFar() != failuresBefore)
            ADD_FAILURE() << "the edit that failed above: " << done;
    }
    // The caller may close the piece: the Inspector lets its performance go.
    inspector.Forget();
    return true;
}

// The suite's 300 seeds run in thirty tests of ten (a sequence's checks
// notate the piece afresh after every edit, and a grand staff's pieces are
// twice the notes), each well within a test's time on a loaded machine
// under the sanitizers; seeds the environment names run in the first, the
// others then skipped.
void EditCheck::RunSeeds(uint32_t first, uint32_t last, std::optional<Timing> timing) {
    const std::optional<uint32_t> followed = seed_range::Followed("STAFFWRIGHT_EDITCHECK_SEED");
    const seed_range::Range named = followed ? seed_range::Range{*followed, *followed}
                                             : seed_range::FromEnvironment("STAFFWRIGHT_EDITCHECK_SEEDS", {0, 0});
    if (named.first != 0) {
        if (first != 1)
            GTEST_SKIP() << "the environment names the seeds; they run in the first test";
        first = named.first;
        last = named.last;
    }
    // A run the environment times says so first.
    static bool told = false;
    if (const std::string asked = edit_check::RunTiming(); !asked.empty() && !told) {
        std::cout << "edit checker: " << asked << ", seeds " << first << " to " << last << std::endl;
        told = true;
    }
    int failed = 0;
    for (uint32_t seed = first; seed <= last; ++seed) {
        failed += !RunSequence(seed, followed.has_value(), timing);
        inspector.Forget();
        ClosePiece();
    }
    EXPECT_EQ(failed, 0) << "of the sequences of seeds " << first << " to " << last;
}

TEST_F(EditCheck, SeededSequencesThroughTheView) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1, SEEDS_PER_TEST);
}

class EditCheckSeeds : public EditCheck, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EditCheckSeeds, SeededSequencesThroughTheView) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(GetParam(), GetParam() + SEEDS_PER_TEST - 1);
}

INSTANTIATE_TEST_SUITE_P(Suite, EditCheckSeeds,
                         ::testing::Range(SEEDS_PER_TEST + 1, SUITE_SEEDS + 1, SEEDS_PER_TEST),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

// Sequences past the suite's seeds that place a forte under a chord whose
// stems an earlier edit changed after the chord had measured its box round
// them: a second voice added to the chord's measure turned them (2284), a
// beam set their ends (3621). The forte kept clear of the stems as they
// had stood.
TEST_F(EditCheck, AForteUnderAChordWhoseStemsAnEditChangedStandsAsAfresh) {
    for (const uint32_t seed : {2284u, 3621u})
        RunSeeds(seed, seed, Timing::ON_THE_GRID);
}

// A played sequence past the suite's seeds (372) whose hairpin under the
// staff ends at a head lower than the notes it spans: its stroke, drawn
// wider than its frame, stood on that head's edge.
TEST_F(EditCheck, AHairpinUnderTheStaffClearsTheHeadAtItsEnd) {
    RunSeeds(372, 372);
}

// Three of the suite's sequences with a trill over other notes' ink: a
// chord's trill line, after a drag took the chord a step up, over the stem
// of the chord it is tied to (1); on a played grand staff, a trill sign
// over the beam of the chord after its own (15); and, played legato, a
// trill line's last wave, drawn whole past the line's end, over the stem
// of the next note (270). Each stands clear above.
TEST_F(EditCheck, ATrillStandsClearAboveTheStemsAndBeamsUnderIt) {
    const ScopedEnable trills(kTrillsClear);
    for (const uint32_t seed : {1u, 15u})
        RunSeeds(seed, seed);
    RunSeeds(270, 270, Timing::LEGATO);
}

// Sequences past the suite's seeds whose tempo mark or fermata stands over
// high notes where the room over the staff is too small to clear them: a
// metronome mark from the palette over a beamed chord on a bar's second
// beat (played 53) and over a stem on a bar's first (legato 1889), and a
// fermata over a chord whose stem a dragged note in a second voice turned
// up (455). The room over the staff is made for the mark clear of the notes,
// after the edit as on reopening.
TEST_F(EditCheck, ATempoMarkOrFermataOverHighNotesHasTheRoomToStandClearOfThem) {
    RunSeeds(53, 53, Timing::PLAYED);
    RunSeeds(1889, 1889, Timing::LEGATO);
    RunSeeds(455, 455, Timing::ON_THE_GRID);
}

// Sequences past the suite's seeds with a fermata on a bar's first beat,
// centred on it and so standing half over the bar before: over the last
// beamed notes there after Remove Measures (detached 1219) and on a grand
// staff after the inspector moved a note to voice 2 (legato 485). It clears
// the stems and beams of the bar before as well as its own.
TEST_F(EditCheck, AFermataOnABarsFirstBeatClearsTheBeamsOfTheBarBefore) {
    RunSeeds(1219, 1219, Timing::DETACHED);
    RunSeeds(485, 485, Timing::LEGATO);
}

// A sequence past the suite's seeds (detached 1641) whose drag puts a note
// in a second voice under the piece's metronome mark: the first voice's
// beam, its stems now up, rises to its last note. The mark stands clear
// over the beam's high end, which the beam's box now holds.
TEST_F(EditCheck, ATempoMarkClearsTheHighEndOfASlantedBeam) {
    RunSeeds(1641, 1641, Timing::DETACHED);
}

// Sequences past the suite's seeds where the palette's Triplet puts a note
// over a trill: its notes hang from the triplet, not from the measure, and
// the trill was placed as if they were not there. On a grand staff, an
// upper-hand triplet note on ledger lines over a lower-hand trill (grid
// 1979) and a triplet's stem under a trill line (rubato 1433); a trill
// sign over a triplet note's stem (played 1138). Each stands clear.
TEST_F(EditCheck, ATrillStandsClearOfTheNotesOfATripletUnderIt) {
    const ScopedEnable trills(kTrillsClear);
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1979, 1979, Timing::ON_THE_GRID);
    RunSeeds(1433, 1433, Timing::RUBATO);
    RunSeeds(1138, 1138, Timing::PLAYED);
}

// A played sequence past the suite's seeds (detached 1321) on a grand
// staff: the upper hand's beam, falling to the right, hangs into the room
// between the staves over a lower-hand trill. The beam's box was counted
// from its first stem end as if that were its foot, two spaces above where
// the beam is drawn, and the trill stood on the beam.
TEST_F(EditCheck, ATrillStandsClearOfASlantedBeamOverIt) {
    const ScopedEnable trills(kTrillsClear);
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1321, 1321, Timing::DETACHED);
}

// A sequence past the suite's seeds (6640) that deletes a flat from a chord
// at the head of the last system, under a tempo mark: the measure narrows,
// the last one moves along the system, and a pedal held to the end of the
// piece was placed with the tempo mark while the last staff measure still
// stood where it had, its release sign past the final barline.
TEST_F(EditCheck, APedalPlacedWithATempoMarkOverAnEditEndsAtTheSystemsEdge) {
    RunSeeds(6640, 6640, Timing::ON_THE_GRID);
}

// A played sequence past the suite's seeds (2363) on 3/4: F sharp and D,
// beamed in a bar's first voice under a slur from the bar before, beside a
// C held over the bar line in its second voice; the palette's Dot on the C
// notates the bar again, and the edit clears the old beam. Clearing it
// took its notes' performers too: the notes stayed on the page but were
// no longer played nor written to the MIDI file.
TEST_F(EditCheck, NotesABeamJoinedSoundOnWhenAnEditClearsTheBeam) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    RunSeeds(2363, 2363, Timing::PLAYED);
}

// A sequence past the suite's seeds (10208) on a 3/4 grand staff whose left
// hand holds F sharp over a bar line and goes down to F in the next bar. A
// measure's spelling reads on into the next bar's first notes of its
// voice; notated whole as the piece opened, the next bar's notes stood in
// their staves' voices only after the measure was spelled, so the page
// wrote F sharp where a fresh notation writes G flat, a step higher, and a
// forte placed from the palette between the staves under the held note was
// lowered to clear the lower head.
TEST_F(EditCheck, AForteUnderANoteSpelledTowardTheNextBarStandsAsAfresh) {
    RunSeeds(10208, 10208, Timing::ON_THE_GRID);
}

// Sequences past the suite's seeds on played grand staves (1362, 1623,
// 1635) that place a syllable, and a forte (1362), between the staves
// under a note struck a few ticks off its beat, after edits that refit the
// measure in place. The syllable stands on the mark the note is shown on,
// the forte stood between that mark and the next, as far along as the
// time lies between them: where the two marks stand apart as a fresh
// notation spaces them otherwise, it stood elsewhere under its note.
TEST_F(EditCheck, MarksUnderANoteStruckOffItsBeatStandAsAfresh) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    for (const uint32_t seed : {1362u, 1623u, 1635u})
        RunSeeds(seed, seed, Timing::PLAYED);
}

// A sequence past the suite's seeds on a played lone staff (2592) whose
// chord, struck a few ticks early, is shown tied on to the beat, the
// arpeggio on the chord of the beat; a forte placed under it keeps clear
// of the arpeggio. A fresh notation made the tied-on chord again and left
// its arpeggio out, and stood the forte higher.
TEST_F(EditCheck, AForteUnderAnArpeggioOnAChordTiedOnStandsAsAfresh) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    RunSeeds(2592, 2592, Timing::PLAYED);
}

// A sequence of the grid (1007) that drags a chord onto a beat where a
// chord held from the bar before still sounds, so that the chord shown
// there holds both the struck notes and the held chord's tied part; the
// held chord's bar is then removed. What the removal leaves of the held
// chord goes to another voice, and the arpeggio of the struck chord was
// lost with the chord it had shared.
TEST_F(EditCheck, AnArpeggioStaysWithTheStruckNotesWhenTheTiedPartsItsChordHeldGoToAnotherVoice) {
    RunSeeds(1007, 1007, Timing::ON_THE_GRID);
}

// A played sequence (2584) that removes measures under a hairpin held past
// them while two notes are struck together a hair before the measure after
// the run. The hairpin, moved to the run's end, stood before both in the
// player's list; put back in order one at a time, the two found their place
// beside each other, still behind the hairpin, and swapped places for ever:
// the program hung.
TEST_F(EditCheck, RemovedMeasuresUnderAHairpinLeaveThePlayersListInOrder) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    RunSeeds(2584, 2584, Timing::PLAYED);
}

// A played sequence (2467) whose palette dot splits a beam: B4, a sixteenth
// in it, becomes an eighth with a flag. Its measure's ruler read the room
// B4 took before it was sized again, a head without the flag, and the
// measure stood narrower than a fresh layout makes it; a forte placed under
// B4 then reached the next chord's sharp and was lowered to clear it.
TEST_F(EditCheck, AForteUnderANoteThatLeftItsBeamStandsAsAfresh) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    RunSeeds(2467, 2467, Timing::PLAYED);
}

// A played sequence (800) that places a syllable under a note struck a
// hair before its bar. The syllable stands in that bar, under the note;
// the checker read it from the end of the bar before, across the bar line,
// where the two layouts space the first note from the bar line otherwise.
TEST_F(EditCheck, ASyllableUnderANoteStruckJustBeforeItsBarIsReadFromThatBar) {
    RunSeeds(800, 800, Timing::PLAYED);
}

// Played sequences whose syllables stand in a system that Remove Measures
// lays out anew: the lyric tool's "la0 li0 lo0" on a grand staff before
// the last bar goes (2192), a palette syllable between the staves before
// the first does (1731). The page placed a listed syllable before the notes
// of its system were placed, its line under their old ink, 120 units
// higher than a fresh notation draws it.
TEST_F(EditCheck, ALyricLineAfterRemovedMeasuresStandsAsAfresh) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(2192, 2192, Timing::PLAYED);
    RunSeeds(1731, 1731, Timing::PLAYED);
}

// A played sequence (2345) after whose edits the page keeps a measure on
// its system where a fresh layout pulls it up onto the one before: a pedal
// over it is drawn in one piece on one page and in two on the other, and
// is only looked for there.
TEST_F(EditCheck, AMarkOverMeasuresTheLayoutsBreakOtherwiseIsOnlyLookedFor) {
    kindsLeftOut = {EditKind::SECOND_VOICE};   // written down before it came
    RunSeeds(2345, 2345, Timing::PLAYED);
}

// A detached sequence past the suite's seeds (32360) that drags A4 back
// into B flat 4, held in the same voice: the voice cuts B flat where A4 is
// struck, as opening the same notes from a file cuts it, and the checker
// held B flat to its length before the edit.
TEST_F(EditCheck, ANoteDroppedIntoAHeldNoteOfItsVoiceCutsItAsAFileDoes) {
    RunSeeds(32360, 32360, Timing::DETACHED);
}

// A detached sequence past the suite's seeds (683) that pastes D5, F5, B
// flat 4 and E flat 4, struck within 35 ticks, onto a chord shown on the
// second eighth of beat 3. In their own bar the four stood in one chord;
// the paste keeps their distances from D5 and lands D5 on the grid, so E
// flat rounds to the next sixteenth and its voice cuts the chord there, as
// opening the same notes from a file does. The checker held the pasted
// chord to the eighth it was shown before.
TEST_F(EditCheck, APastedGroupOffTheGridIsCutByItsOwnNoteAsAFileCutsIt) {
    drawsAddMeasures = true;
    RunSeeds(683, 683, Timing::DETACHED);
}

// Played and detached sequences past the suite's seeds (2006) on a grand
// staff: F sharp 4, sent to the second voice by the Inspector, keeps the
// spelling it was given; once an F sharp of the first voice is written
// with its sharp before it in the bar, its own sharp is hidden, not
// removed. Remove Measures takes that bar, and F sharp's part past it is
// left struck at the next bar's start, where it needs its sharp again: the
// spelling found the hidden sign and left it hidden, and the page wrote
// the note with no sign and no room for one before the bar's first column.
TEST_F(EditCheck, AHiddenSharpIsShownAgainWhereItsNoteNeedsIt) {
    drawsAddMeasures = true;
    RunSeeds(2006, 2006, Timing::PLAYED);
    RunSeeds(2006, 2006, Timing::DETACHED);
}

// A detached sequence past the suite's seeds (1922) whose removed bar
// brings G3, struck a little before the bar after it, into the last beat
// of a held G3 of the same voice: the voice ends the held note on the beat
// before, as opening the same notes from a file does, and the checker held
// it to its length before the edit.
TEST_F(EditCheck, ARemovedRunBringingANoteIntoAHeldNoteOfItsVoiceCutsItAsAFileDoes) {
    RunSeeds(1922, 1922, Timing::DETACHED);
}

// A detached sequence past the suite's seeds (433) that places a forte
// under D4, whose next note's sharp a fresh notation spaces into the
// forte's width and the page, spacing the bar wider, keeps beside it: the
// forte stands lower there to clear the sharp, and the checker held it to
// the page's height. A played sequence (1256) dots two notes, drags a
// chord later and makes two triplets: a forte under the edited bars kept
// the clearance it had from their ink before the edits, standing into the
// notes, where a fresh notation places it clear of them (an edit places
// again the dynamics of the bars it placed anything in). Another played
// one (1055) drags a note into the second voice of the bar the forte ends:
// the edit refits the bar in its width, which brings that voice's last
// rest under the forte, and the forte stands just under the rest; a fresh
// notation spaces the bar wider and the rest stands clear of the forte,
// which keeps its place under the staff.
TEST_F(EditCheck, AForteClearsTheInkItsColumnsReachInEachLayout) {
    RunSeeds(433, 433, Timing::DETACHED);
    RunSeeds(1256, 1256, Timing::PLAYED);
    RunSeeds(1055, 1055, Timing::PLAYED);
}

// Detached sequences past the suite's seeds on 3/4 grand staves whose
// note tool adds an upper-hand note to a bar that a lower-hand note with a
// trill is held into from the bar before (52), or an upper note to a chord
// beside such a held note (1484). The trill's line stands between the
// staves until the new note takes that room, then under the lower staff,
// where the system makes room for it; the edit placed only the bars it
// laid out, so the trill stayed where it was, and the pedal (52) or
// hairpin (1484) of the bar before stood higher than a fresh notation
// places them.
TEST_F(EditCheck, ATrillHeldIntoAnEditedBarIsPlacedAgainWithWhatStandsUnderIt) {
    for (const uint32_t seed : {52u, 1484u})
        RunSeeds(seed, seed, Timing::DETACHED);
}

// A legato sequence past the suite's seeds (1630) on a 3/4 grand staff
// that drags a note onto a chord and pastes a note into the next bar. The
// edit placed the marks it touched before the rests and heads of the bars
// it laid out anew, which waited for the drawing: a mark read a rest where
// the last layout left it, and the hairpin and the pedal under those bars
// stood higher than a fresh notation places them.
TEST_F(EditCheck, MarksAnEditTouchesReadTheBarsItLaidOutWhereTheyNowStand) {
    RunSeeds(1630, 1630, Timing::LEGATO);
}

// A detached sequence past the suite's seeds (1104) that sends G4 of a
// held chord to voice 2: B-flat 4, left alone in its voice with C-sharp 4
// struck while it sounds, is shown cut there, as a fresh notation of those
// voices shows it; the checker held it to its length in the chord.
TEST_F(EditCheck, ANoteLeftInItsVoiceByANoteSentToAnotherIsShownAsAfresh) {
    RunSeeds(1104, 1104, Timing::DETACHED);
}

// Sequences on the grid past the suite's seeds whose edit moves a note its
// voice shows shorter than it sounds: F5 dragged with B4, a half it stands
// in a chord with (1376), and A4 dragged a step with the triplet of its
// voice struck while it sounds (1847). The page shows them as a fresh
// notation does, as before the edit; the checker held them to their sound.
TEST_F(EditCheck, ANoteItsVoiceShowsShorterIsShownSoAfterAMove) {
    RunSeeds(1376, 1376, Timing::ON_THE_GRID);
    RunSeeds(1847, 1847, Timing::ON_THE_GRID);
}

// A legato sequence past the suite's seeds (305) that pastes D3 onto a
// triplet's D3 of its own sound, then pastes onto that time again: the
// triplet eighth takes 85 ticks of the bar, as it reads back, where its
// value in the triplet's own division is 128; the checker measured it by
// that value and found it shown longer than it sounds.
TEST_F(EditCheck, ATripletsNoteAPasteLandsOnIsMeasuredByItsShareOfTheBeat) {
    RunSeeds(305, 305, Timing::LEGATO);
}

// A drag onto another note's start keeps the pressed head's offset from the
// degree it is drawn on. F sharp 2 on a grand staff (the key has no sharp)
// has no degree of its own: aimed from the middle of its bar's frame, the
// drag onto B2's degree landed far above the staff.
TEST_F(EditCheck, ADragOntoANoteAimsFromTheDegreeTheDraggedNoteIsWrittenOn) {
    constexpr int kFSharp2 = 42, kA2 = 45, kB2 = 47, kC5 = 72;
    Piece piece;
    piece.grandStaff = true;
    piece.bars = 2;
    piece.notes = {{kC5, 0, 8 * TICKS}, {kFSharp2, 0, 2 * TICKS}, {kA2, 2 * TICKS, 2 * TICKS}};
    piece.tempi = {{0, 120}};
    Edit edit;
    edit.kind = EditKind::DRAG_ONTO;
    edit.target = 0;   // onto the start of the other note of its hand, A2, two keys up
    edit.up = true;
    auto [done, after] = EditOnce(piece, edit, kFSharp2);
    ASSERT_FALSE(after.empty()) << done;
    for (const Sounding& note : after)
        done += " " + Show(note);
    // On B's degree, three steps up, its sharp kept: B2 or B sharp 2.
    const auto landed = [](const Sounding& note) {
        return note.start == 2 * TICKS && (note.kind == kB2 || note.kind == kB2 + 1);
    };
    EXPECT_EQ(std::count_if(after.begin(), after.end(), landed), 1) << done;
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const Sounding& note) { return note.kind == kFSharp2; }), 0)
        << done;
}

// The note tool clicked into a chord places the key of the degree it lands
// on. C sharp 4 has no degree of its own on a grand staff in C: the click
// was aimed at the middle of the bar's frame, between the staves, and set
// another key than the checker took it for; it lands on D4's degree.
TEST_F(EditCheck, ANoteToolClickIntoAChordAimsAtAKeyWithADegreeOfItsOwn) {
    constexpr int kC4 = 60, kCSharp4 = 61, kD4 = 62, kE4 = 64, kG4 = 67, kC3 = 48;
    Piece piece;
    piece.grandStaff = true;
    piece.bars = 2;
    piece.notes = {{kC4, 0, 2 * TICKS}, {kE4, 0, 2 * TICKS}, {kG4, 0, 2 * TICKS}, {kC3, 0, 8 * TICKS}};
    piece.tempi = {{0, 120}};
    Edit edit;
    edit.kind = EditKind::ADD_TO_CHORD;
    edit.key = kCSharp4;
    edit.value = 1;   // a quarter
    auto [done, after] = EditOnce(piece, edit, kC4);
    ASSERT_FALSE(after.empty()) << done;
    for (const Sounding& note : after)
        done += " " + Show(note);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const Sounding& note) { return note.start == 0; }), 5)
        << done;
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const Sounding& note) { return note.start == 0 && note.kind == kD4; }),
              1)
        << done;
}

// A sequence on the grid past the suite's seeds (4722): the Inspector sends
// E4 of a trilled chord to voice 2, G#4 is left alone in voice 1 holding
// the trill, and G#4 is deleted. Two voices strike no chord: the trill goes
// with the note that held it, though E4 still sounds at its time; the
// checker held it to stay while any note stood there.
TEST_F(EditCheck, ADeletedNoteAloneInItsVoiceTakesItsTrillWithIt) {
    RunSeeds(4722, 4722, Timing::ON_THE_GRID);
}

// A detached sequence past the suite's seeds (216): the page keeps F sharp
// 4 as it was spelled while a fresh notation, after a later edit beside it,
// spells G flat 4. The beam over it stands a step higher, and the sixteenth
// rest under the beam clears it by a space less: a rest in a bar holding a
// head spelled otherwise may stand whole spaces apart.
TEST_F(EditCheck, ARestClearingABeamOverARespelledNoteStandsWholeSpacesApart) {
    RunSeeds(216, 216, Timing::DETACHED);
}

// A legato sequence past the suite's seeds (1004): an arpeggio carried onto
// a chord's tied-on part at 2304, where another voice also strikes an
// arpeggioed chord; a note dragged out of that chord has its chain notated
// anew from 2048 on, and the arpeggio stands on the part the page shows
// there. The checker held it to stay at 2304 because a chord still stood
// there; a chord's mark goes with its chord's tie chains.
TEST_F(EditCheck, AnArpeggioOnATiedOnPartGoesWithItsChainNotatedAnew) {
    RunSeeds(1004, 1004, Timing::LEGATO);
}

// A grid sequence past the suite's seeds (5203): F sharp, A sharp and C
// sharp pasted onto a D after a bar's B flat. Spelled in turn, the pasted A
// sharp saw only the D and the F sharp and followed the bar's B flat; read
// again, the F sharp and C sharp keep their signs and are spelled first, and
// the A sharp follows them. A B flat beside the C sharp is a second, its head
// across the stem, where the reopened page drew it a third below.
TEST_F(EditCheck, AChordsNoteOffTheScaleIsSpelledAgainstAllItsOtherNotes) {
    RunSeeds(5203, 5203, Timing::ON_THE_GRID);
}

// Sequences past the suite's seeds whose edit draws a head or a rest past
// the room its staff has in its system: a rest of a new voice deep under
// the staff (grid 5020, legato 1885), a high head an edit laid out from its
// bar on (played 2633), a sixteenth rest the voice's clearing placed deep
// under the staff when a chord's note was dragged later and lower into the
// held note's voice (rubato 58: the rest is no element the edit placed, and
// was placed only when drawn). Opened again, the page makes the room and the
// element stands over its own bar; the edited page kept the staves where
// they stood, and the element stood nearer the next system's bar.
TEST_F(EditCheck, AHeadOrRestPastItsStaffsRoomIsGivenTheRoomAsAfresh) {
    RunSeeds(5020, 5020, Timing::ON_THE_GRID);
    RunSeeds(1885, 1885, Timing::LEGATO);
    RunSeeds(2633, 2633, Timing::PLAYED);
    RunSeeds(58, 58, Timing::RUBATO);
}

// Sequences past the suite's seeds whose chord marks the checker looked for
// where they no longer belong: a trill on a chord and one on the tied part
// of another staff's note at one time, the note dragged away with its
// trill (grid and rubato 1753, rubato 528); two chords carrying trills made
// one by the Dot (grid 5179); an arpeggio on tied parts a voice change
// split into two voices (detached 903); a chord dragged whole with the
// trill on its tied part (detached 982); a trill on the tied part of a
// note a removed bar took whole (detached 2840).
TEST_F(EditCheck, AChordsMarksAreLookedForOnlyWhereTheyBelong) {
    drawsAddMeasures = true;
    RunSeeds(1753, 1753, Timing::ON_THE_GRID);
    RunSeeds(1753, 1753, Timing::RUBATO);
    RunSeeds(528, 528, Timing::RUBATO);
    RunSeeds(5179, 5179, Timing::ON_THE_GRID);
    RunSeeds(903, 903, Timing::DETACHED);
    RunSeeds(982, 982, Timing::DETACHED);
    RunSeeds(2840, 2840, Timing::DETACHED);
}

// Sequences past the suite's seeds whose page differs from a fresh
// notation only as two layouts of the same notes may: a chord's head on
// the other side of its stem once a fresh notation spells a note beside it
// otherwise (grid 4375, rubato 2814); a rest of a beam the fresh layout's
// spacing sets a step lower (detached 876); a triplet's rest read from the
// whole tick before its start (detached 2801); a chord's stems turned up
// for D sharp 5, which a drag put on that staff place, where a fresh
// notation spells E flat 5 and turns them down (played 44678).
TEST_F(EditCheck, HeadsAndRestsStandAsTheirOwnLayoutPutsThem) {
    drawsAddMeasures = true;
    RunSeeds(44678, 44678, Timing::PLAYED);
    RunSeeds(4375, 4375, Timing::ON_THE_GRID);
    RunSeeds(2814, 2814, Timing::RUBATO);
    RunSeeds(876, 876, Timing::DETACHED);
    RunSeeds(2801, 2801, Timing::DETACHED);
}

// A rubato sequence past the suite's seeds (509) that adds B4 to the last
// bar's last chord with the note tool, then pastes a note there on the
// lower staff that sounds past the end: the bar appended for it gives the
// chord room for its longest note, C sharp 5, and B4 is shown as long as
// its chord, longer than it sounds by itself.
TEST_F(EditCheck, ANoteAPasteLandsOnIsShownAsLongAsItsChord) {
    drawsAddMeasures = true;
    RunSeeds(509, 509, Timing::RUBATO);
}

// A sequence on the grid past the suite's seeds (382) that adds two bars
// before bar 2 under a chord held over the bar line: E5, the chord's note
// that carries the stem, had taken the width of its head as the view's
// device drew it, which the layout then read as its frame, ten units wider
// than a fresh notation's. Drawing leaves the head's frame as measured.
// Its pedal, over the bar of an arpeggiated chord in the next system, then
// stood lower than afresh: the arpeggio was placed before its chord's
// heads, from the heights they had before the edit, and the pedal cleared
// that stale line.
TEST_F(EditCheck, AHeadsFrameIsTheSameWhateverDeviceDrewItLast) {
    drawsAddMeasures = true;
    RunSeeds(382, 382, Timing::ON_THE_GRID);
}

// A detached sequence past the suite's seeds (41766): Remove Measures cuts
// a crescendo to end on bar 2's bar line, then a paste into bar 1 widens it
// and the refit moves bar 2 along: the crescendo, placed over the edit
// before bar 2's staff measure was, read that measure's old height, took
// its end for one in another system and ended at bar 1's edge, short of
// bar 2's line.
TEST_F(EditCheck, ASpanEndsWhereItsEndsMeasureNowStands) {
    drawsAddMeasures = true;
    RunSeeds(41766, 41766, Timing::DETACHED);
}

// A legato sequence (83) that removes the first bar, the note that opens
// the second struck before its bar line with a forte under it: the forte
// went with the bar removed, not with its note. A played one (7) dots a
// note beside a lone note tied over a beat with a trill on its tied part:
// the renotation cleared that part and its trill with it.
TEST_F(EditCheck, MarksOnEarlyNotesAndTiedPartsStayWithTheirNotes) {
    RunSeeds(83, 83, Timing::LEGATO);
    RunSeeds(7, 7, Timing::PLAYED);
}

// A played sequence (2801) that types three syllables with the lyric tool
// from a chord on beat 2 of a 3/4 bar, where a triplet in the second voice
// holds a rest struck before the first voice's next chord but shown after
// it. Space went to the stop struck next, the triplet's rest, where the page
// shows the chord first.
TEST_F(EditCheck, SpaceStepsToTheNextStopThePageShowsAcrossVoices) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(2801, 2801, Timing::PLAYED);
}

// A detached sequence (188) on a grand staff whose last syllable typed
// with the lyric tool widens its bar so that the bar goes on to the next
// system, under a hairpin's dynamic. The syllable was placed before its bar
// and read against the dynamic from where the bar had stood: the line kept
// its height where a fresh notation lowers it clear of the dynamic.
TEST_F(EditCheck, ASyllableWhoseBarMovesOnToTheNextSystemClearsTheDynamicThere) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(188, 188, Timing::DETACHED);
}

// Sequences past the suite's seeds whose dynamic reaches over the first
// head of the next bar: a forte under a bar's last column, its glyph wider
// than the room to the bar line (detached 507, 1042), and a hairpin ending
// on a bar line whose stroke runs on past it (grid 106, after the palette's
// Triplet put a note at that bar's start). Each read the notes of its own
// bars only and stood on that head.
TEST_F(EditCheck, ADynamicClearsTheHeadsOfTheNextBarItReachesOver) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(507, 507, Timing::DETACHED);
    RunSeeds(1042, 1042, Timing::DETACHED);
    RunSeeds(106, 106, Timing::ON_THE_GRID);
}

// Legato sequences on a grand staff (1114, 1328) whose palette Triplet puts
// the right hand's notes into a triplet over a forte placed between the
// staves: the forte read the hands' notes but not a triplet's, and stood on
// its heads.
TEST_F(EditCheck, AForteBetweenTheStavesClearsTheNotesOfATriplet) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1114, 1114, Timing::LEGATO);
    RunSeeds(1328, 1328, Timing::LEGATO);
}

// A rubato sequence (1508) whose pedal runs from the last bar of a system
// into the next, under a slur bowed deep under that bar: the pedal's first
// piece goes down under the slur, and the system under it, making no room
// for a mark over a system end, stood its beam on the pedal sign.
TEST_F(EditCheck, APedalOverASystemEndTakesRoomUnderItsFirstSystem) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1508, 1508, Timing::RUBATO);
}

// A rubato sequence (1335) on a grand staff: a syllable placed at opening
// under a note struck a hair before bar 4's line, that note then deleted,
// and the lyric tool clicked under the chord the page shows there. The
// syllable left at the deleted note's time was retyped where it stood, at a
// time nothing is struck; it now goes to the chord's time, and the chord,
// not the other voice's rest beside it, is the stop.
TEST_F(EditCheck, ASyllableRetypedUnderAChordGoesToTheChordsTime) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1335, 1335, Timing::RUBATO);
}

// Sequences past the suite's seeds whose syllables stood higher after an
// edit than a fresh notation sets them: a note dragged out of a chord a
// forte stands under (detached 788), and syllables typed in bar 1 that respaced the
// system under a forte between a grand staff's staves (legato 1428). The
// syllables were placed against the forte before its notes stood, and the
// forte placed again afterwards; the line was not lowered under it.
TEST_F(EditCheck, ALyricLineGoesUnderTheDynamicsAsTheyStandAfterAnEdit) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(788, 788, Timing::DETACHED);
    RunSeeds(1428, 1428, Timing::LEGATO);
}

// A played sequence on a 3/4 grand staff (898) whose palette Triplet on a
// rest puts E3 first in bar 6's lower voice. A fresh notation spells bar
// 5's last note toward it, D sharp 3; the page keeps the E flat 3 it was
// given, a step higher, and the pedal clearing that head stands a step
// higher with it. The checker held the pedal to the fresh height.
TEST_F(EditCheck, APedalFollowsAHeadThePageKeepsSpelledAsItWas) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(898, 898, Timing::PLAYED);
}

// Bars 3 to 6 of a 4/4 piece in 2/4, bar 7 in 4/4 again, and bar 3
// removed: the 2/4 goes with it, the three bars of 2/4 left are barred
// again in 4/4, and bar 7's note and hairpin, after them, move on by the
// 1536 ticks that adds, as a removal of seed 3178 (played, legato,
// rubato) does after a recording placed such meters. E4, in those bars,
// keeps its time. The checker moved everything after the run back by the
// run alone, which is right only where a meter of its own stands at the
// run's end (3/4 from bar 4 on, which moves G4 on to 4864 first).
TEST_F(EditCheck, MusicAfterARemovedMeterChangeIsBarredAgainInTheMeterBefore) {
    constexpr int kC4 = 60, kE4 = 64, kG4 = 67;
    Piece piece;
    piece.bars = 6;
    piece.notes = {{kC4, 0, 4 * TICKS}, {kE4, 10 * TICKS, TICKS}, {kG4, 16 * TICKS, 2 * TICKS}};
    piece.tempi = {{0, 120}};
    piece.marks = {{PieceMark::HAIRPIN, 17 * TICKS, 2 * TICKS}};
    const struct {
        std::vector<MeterAt> meters;
        int g4;   // where G4 stands after the removal
    } cases[] = {
        {{{5, 4, 4}, {3, 2, 4}}, 20 * TICKS},
        {{{5, 4, 4}, {3, 2, 4}, {4, 3, 4}}, 17 * TICKS},
    };
    for (const auto& c : cases) {
        const std::vector<Sounding> after = RemoveMeasuresAfterMeters(piece, c.meters, 3, 1);
        std::string played;
        for (const Sounding& note : after)
            played += " " + Show(note);
        EXPECT_EQ(after, (std::vector<Sounding>{{kC4, 0, 4 * TICKS, 0}, {kE4, 8 * TICKS, TICKS, 0},
                                               {kG4, c.g4, 2 * TICKS, 0}}))
            << c.meters.size() << " meters:" << played;
        ClosePiece();
    }
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    for (const Timing timing : {Timing::PLAYED, Timing::LEGATO, Timing::RUBATO})
        RunSeeds(3178, 3178, timing);
}

// Sequences past the suite's seeds whose Tie Notes ties a note onto a later
// one shown as parts of its own: a pasted C5 in a second voice, an eighth
// tied to a quarter tied to a sixteenth (grid 364), and a D5 whose chord is
// held over the bar line (rubato 121). The later note's parts, and its
// chord mates', were left as the tie's chain made its own: two heads on
// each of their beats.
TEST_F(EditCheck, TieNotesOntoANoteShownInPartsShowsEachPartOnce) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(364, 364, Timing::ON_THE_GRID);
    RunSeeds(121, 121, Timing::RUBATO);
}

// A sequence past the suite's seeds (legato 583): Add Measures before the
// bar holding a trilled chord that a slur from two bars before ends on. The
// chord now ends the next system, its trill line running on into the one
// after, and its sign stands over the slur's arc, high over the staff. The
// system's room over its staff holds the sign clear of the beams hanging
// under the system above. (The sign's first piece was counted far under its
// staff and made no room.)
TEST_F(EditCheck, ATrillOverASystemEndHasTheRoomOverItsStaff) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(583, 583, Timing::LEGATO);
}

// Sequences past the suite's seeds that tie notes and then add or remove
// measures. Rubato 1124 ties G4 onto a G4 of a chord whose E flat 4, let go
// a hair before the bar line, reads on past it, and removes the bar after:
// the chord, valued again, unmade the user's tie, and the first G4 was
// shown a quarter while it sounds on to the bar line. Legato and played
// 1655 tie B flat 4 onto one struck a hair before bar 3's line, under a
// forte there, and add a bar before bar 3: the forte goes on with the note
// the page shows after the bar line, and the checker, which looked for such
// notes among those that sound, held it to stay (a note tied onto sounds
// nothing of its own).
TEST_F(EditCheck, ATieTheUserMadeGoesWithItsNotesThroughMeasureEdits) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1124, 1124, Timing::RUBATO);
    RunSeeds(1655, 1655, Timing::LEGATO);
    RunSeeds(1655, 1655, Timing::PLAYED);
}

// A sequence past the suite's seeds (detached 1137): an eighth rest placed
// from the palette splits a quarter rest of bar 3, so the page fits that
// bar wider and bar 1 narrower than the piece opened again does. Bar 1
// ends on a sixteenth with its stem up, whose flag then reached within the
// clearance of the forte under bar 2's first note: the forte, and the pedal
// under it, went down as far under the staff as that sixteenth's head,
// where nothing is drawn beside the head. The flag counts by its own box.
TEST_F(EditCheck, AFlagBesideItsHeadDoesNotPushTheMarkUnderTheNextBarDown) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(1137, 1137, Timing::DETACHED);
}

// A sequence past the suite's seeds (legato 2032): Add Measures after bar
// 1, whose second voice rests beside the first's E flat 4, moves a line of
// syllables on into bar 3. The update's walk placed that rest at its
// voice's place and left it there while the first voice's head waited to
// be placed, and the syllables placed in the same walk went under it there,
// a clearance higher than a fresh notation, which steps the rest off the
// head first. The walk now places the head and steps the rest off it
// before the marks are placed.
TEST_F(EditCheck, ASyllableLineGoesUnderARestSteppedOffAnotherVoicesHead) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(2032, 2032, Timing::LEGATO);
}

// Sequences past the suite's seeds that edit the first note of a tie made
// with Tie Notes. Ctrl+Up on it (grid 2528): the tie's length read back
// through the gate ends a tick short of where the chain is written to
// end, and the edit took the new pitch for a new length, let go of the
// tie and set the later note sounding on its own. Dragged alone onto the
// note it was tied to (2547, on the grid, played and rubato): the later
// note sounds again, and the dragged note took its voice, weighed free
// while the later note played nothing, and stood in its chord, shown
// shorter than it sounds.
TEST_F(EditCheck, TheFirstNoteOfATieRaisedOrDraggedIsShownAsItSounds) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(2528, 2528, Timing::ON_THE_GRID);
    for (const Timing timing : {Timing::ON_THE_GRID, Timing::PLAYED, Timing::RUBATO})
        RunSeeds(2547, 2547, timing);
}

// Sequences past the suite's seeds where the first note of a tie the user
// made into another voice goes, or a chord mate of it. Dragged a sixteenth
// earlier (3476): what the notation had tied on over the bar line past the
// note tied to stood beside what it tied on afresh. Dragged later (3725):
// the chord of its own voice struck with the note tied to lost its dots.
// A chord mate of the first note deleted (3619): the chains of the chord
// the note tied to stands in stayed beside those tied on afresh.
TEST_F(EditCheck, TheNotesAroundATieIntoAnotherVoiceStandOnceWhenItsFirstNoteOrAChordMateGoes) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    for (const uint32_t seed : {3476u, 3725u, 3619u})
        RunSeeds(seed, seed, Timing::ON_THE_GRID);
}

// A sequence past the suite's seeds (detached 3067): Tie Notes onto a note
// struck on a downbeat in a second voice, where a note of that voice struck
// before the bar line sounds a little past it. The note tied to, silent
// now, was weighed as nothing struck: what the notation carried of the
// other note over the bar line stayed, and the two stood in one chord at
// its length, the tie shown a dotted quarter short of where it sounds.
TEST_F(EditCheck, ANoteTiedOnToStandsStruckOnTheDownbeatOfItsVoice) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(3067, 3067, Timing::DETACHED);
}

// A quarter rest placed from the palette on the first beat of a bar whose
// two voices are silent together for a dotted quarter, shown as one rest:
// the first voice's silence is now a quarter and an eighth, and the second
// voice's dotted quarter rest, no longer met by one of its length, hangs
// apart under the staff. A hairpin and a pedal under the bar go under it,
// as a layout of the page's own rests does; a fresh notation makes the
// rests anew, shows the silence as one rest again, and places them higher.
// They follow the rests each layout draws. A two-bar piece whose chord's
// top note the Inspector sends to voice 2, and the sequences that found it
// (legato and played 3313, after Add Measures).
TEST_F(EditCheck, MarksUnderRestsTheUserDividedFollowThoseRests) {
    constexpr int kE4 = 64, kG4 = 67, kB4 = 71, kD5 = 74;
    constexpr int kBar2 = 4 * TICKS, kOffTheBeat = 4 * TICKS + 3 * TICKS / 2;
    Piece piece;
    piece.bars = 2;
    piece.notes = {{kE4, 0, 4 * TICKS}, {kG4, kOffTheBeat, 2 * TICKS}, {kB4, kOffTheBeat, 2 * TICKS},
                   {kD5, kOffTheBeat, 2 * TICKS}};
    piece.tempi = {{0, 120}};
    piece.marks = {{PieceMark::HAIRPIN, kBar2, 2 * TICKS}, {PieceMark::PEDAL, kBar2, 3 * TICKS}};
    Edit toVoice2;
    toVoice2.kind = EditKind::SECOND_VOICE;
    toVoice2.pick = 2;   // D5
    Edit quarterRest;
    quarterRest.kind = EditKind::PLACE_REST;
    quarterRest.target = 1;   // bar 2
    quarterRest.pick = 0;     // beat 1
    quarterRest.press = 1;    // the quarter
    EXPECT_TRUE(EditInTurn(piece, {toVoice2, quarterRest}));
    ClosePiece();
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(3313, 3313, Timing::LEGATO);
    RunSeeds(3313, 3313, Timing::PLAYED);
}

// A sequence past the suite's seeds (grid 4948): Tie Notes joins B flat 4,
// an eighth in a chord, to the B flat 4 of the next chord, and then the
// eighth chord is copied, the tie's first note without the note it is tied
// to, and pasted into the next bar. The copy took the whole tie's length
// for it, and the paste stood it in one chord with its eighths, shown a
// dotted eighth while it sounds a dotted quarter. It goes as the eighth the
// page shows.
TEST_F(EditCheck, ATiesFirstNoteCopiedWithoutTheNoteItIsTiedToIsPastedAsShown) {
    drawsAddMeasures = true;
    drawsLaterKinds = true;
    RunSeeds(4948, 4948, Timing::ON_THE_GRID);
}

}  // namespace edit_check
