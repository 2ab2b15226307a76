// Edit > Tie Notes in a score window on played notes: the tie and the heads
// it joins stand where a fresh notation of the piece read back draws them.
#include "model/groupmarks.h"
#include "model/notes.h"
#include "model/staff.h"
#include "notation/display/notate.h"
#include "notation/display/split.h"
#include "notation/display/tuplet.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_beside.h"
#include "app/addmeasuresdlg.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_TIENOTES_MAIN = 29981;
constexpr UINT IDR_TIENOTES_DOC = 29982;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TIENOTES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TIENOTES_DOC, kDocMenu);

constexpr int kA4 = 69;

// A note's time, ticks at 256 a quarter.
int TicksOf(ECBase* note) {
    return note->GetTime()->GetTicks(256);
}

class TieNotesTest : public view_test::DragView {
protected:
    TieNotesTest() : DragView(IDR_TIENOTES_MAIN, IDR_TIENOTES_DOC) {}

    // The notes of `key` in measure `number`, in time order.
    std::vector<ECNote*> NotesOfKey(int number, int key) {
        std::vector<ECNote*> found;
        for (ECNote* note : Notes(number))
            if (GetPlayedKey(note) == key)
                found.push_back(note);
        return found;
    }
};

// 4/4, played at 256 a quarter: A4 struck 34 ticks into bar 1 and held to
// beat 3, A4 again 11 ticks after beat 3, held to the bar line (shown as a
// half from beat 3), and a run of eighths in bar 2, so that bar 2 shows
// beat 3 elsewhere than bar 1 does. Tie Notes over the two A4s: the later
// one, struck after its beat, sounds past the bar line by as much, yet its
// head and the tie's end stay in bar 1. (The tie was placed against bar 2,
// the bar where the later note's length ran out counted from its struck
// time: its head took the x of beat 3 in bar 2, and the tie ended a bar
// further right.)
TEST_F(TieNotesTest, ATieOntoANoteStruckAfterItsBeatEndsAtThatNotesHead) {
    const std::vector<notation_test::PlayedNote> played = {
        {kA4, 34, 470},    {kA4, 523, 489},  {72, 1030, 118}, {74, 1154, 120}, {76, 1282, 118},
        {77, 1410, 116},   {79, 1538, 118},  {81, 1666, 118}, {79, 1794, 118}, {77, 1922, 118}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> a4s = NotesOfKey(1, kA4);
    ASSERT_EQ(a4s.size(), 2u);
    ECNote* later = a4s[1];
    Select({a4s[0], later});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(a4s[0], TIE_FORWARD), later) << "tied";
    view->Invalidate(FALSE);
    view->UpdateWindow();

    // The tie: one piece, from the first head to the later one.
    ECTie* tie = CTie().FindTieParent(later, TIE_BACKWARD);
    ASSERT_NE(tie, nullptr);
    auto* span = dynamic_cast<DCctSplit*>(tie->GetData(DK_NOTATION, 0));
    ASSERT_NE(span, nullptr);
    ASSERT_EQ(span->GetSplitCount(), 1);
    const CRect head = FrameOf(later);
    const CRect first = FrameOf(a4s[0]);
    CPoint left, right;
    span->GetEndPoints(left, right, 0);
    const int width = head.Width();
    EXPECT_LT(std::abs(right.x - head.CenterPoint().x), 2 * width)
        << "the tie ends at " << right.x << "; the later A4's head is drawn " << head.left << " to "
        << head.right;
    EXPECT_LT(std::abs(left.x - first.CenterPoint().x), 2 * width)
        << "the tie starts at " << left.x << "; the first A4's head is drawn " << first.left << " to "
        << first.right;
    EXPECT_TRUE(DrawnAsAfresh(true));
}

// 4/4 on the grid: D5 and C5 quarters, then G flat 4 and B flat 4 on beat 3
// and a chord of G flat 4, B flat 4 and D flat 5 on beat 4, held to the bar
// line, or over it for two beats. Tie Notes over the two B flats, then
// Ctrl+Up on C5, beside them in their voice: the measure is valued again,
// and the user's tie stays with both B flats (the one held over the bar
// line still tied on into bar 2), as a fresh notation of the piece shows
// it. (The edit unmade every chain reaching its span, the user's too: the
// later B flat was discarded, the first shown alone.)
TEST_F(TieNotesTest, ANoteEditedBesideATieTheUserMadeLeavesTheTie) {
    for (const bool overTheBarLine : {false, true}) {
        SCOPED_TRACE(overTheBarLine ? "held over the bar line" : "held to the bar line");
        const int held = overTheBarLine ? 512 : 256;
        const std::vector<notation_test::PlayedNote> played = {
            {74, 0, 256},     {72, 256, 256},   {66, 512, 256},   {70, 512, 256},
            {66, 768, held},  {70, 768, held},  {73, 768, held},  {67, 768 + held, 768}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> bb4s = NotesOfKey(1, 70);
        ASSERT_EQ(bb4s.size(), 2u);
        Select({bb4s[0], bb4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(bb4s[0], TIE_FORWARD), bb4s[1]) << "tied";
        const MCTime sounds = *bb4s[0]->GetDuration();

        ECNote* c5 = NotesOfKey(1, 72).at(0);
        Click(HeadPoint(c5));
        CtrlKey(VK_UP);
        Settle();
        ASSERT_EQ(GetPlayedKey(c5), 73);
        ASSERT_TRUE(CCAdd::IsInPiece(bb4s[1])) << "the later B flat stays";
        EXPECT_EQ(CTie().GetNext(bb4s[0], TIE_FORWARD), bb4s[1]) << "still tied to it";
        EXPECT_EQ(CTie().GetNext(bb4s[1], TIE_FORWARD) != nullptr, overTheBarLine) << "tied on over the bar line";
        EXPECT_EQ(*bb4s[0]->GetDuration(), sounds);
        EXPECT_TRUE(DrawnAsAfresh(true));
        ClosePiece();
    }
}

// 4/4 on the grid: G4 and B4 struck together on beat 1, B4 again on beat 2,
// then D5. Tie Notes over the two B4s, then the G4 beside the first B4 in
// its chord raised or deleted: the chord is valued again, and the user's
// tie stays with both B4s, as a fresh notation of the piece shows it. (The
// chord's chains were unmade whole, the user's too: the later B4 was
// discarded and the first shown a quarter while it sounds a half.)
TEST_F(TieNotesTest, AChordMateOfATiesFirstNoteEditedLeavesTheTie) {
    enum class Edit { RAISE, DELETE };
    for (const Edit edit : {Edit::RAISE, Edit::DELETE}) {
        SCOPED_TRACE(edit == Edit::RAISE ? "G4 raised" : "G4 deleted");
        const std::vector<notation_test::PlayedNote> played = {
            {67, 0, 256}, {71, 0, 256}, {71, 256, 256}, {74, 512, 512}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> b4s = NotesOfKey(1, 71);
        ASSERT_EQ(b4s.size(), 2u);
        Select({b4s[0], b4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(b4s[0], TIE_FORWARD), b4s[1]) << "tied";
        const MCTime sounds = *b4s[0]->GetDuration();

        ECNote* g4 = NotesOfKey(1, 67).at(0);
        Click(HeadPoint(g4));
        if (edit == Edit::RAISE) {
            CtrlKey(VK_UP);
            ASSERT_EQ(GetPlayedKey(g4), 68);
        } else {
            Key(VK_DELETE);
            Settle();
            ASSERT_FALSE(CCAdd::IsInPiece(g4));
        }
        ASSERT_TRUE(CCAdd::IsInPiece(b4s[1])) << "the later B4 stays";
        EXPECT_EQ(CTie().GetNext(b4s[0], TIE_FORWARD), b4s[1]) << "still tied to it";
        EXPECT_EQ(*b4s[0]->GetDuration(), sounds);
        EXPECT_TRUE(DrawnAsAfresh(true));
        ClosePiece();
    }
}

// 4/4, read through the view's gate: G4 an eighth, then G4 and E flat 4
// struck on the next eighth, G4 held a dotted half and E flat 4 released
// just before the bar line, which its length read through the gate passes
// by a few ticks; D5 in bar 2, C5 in bar 3. Tie Notes over the two G4s,
// then Remove Measures of bar 2: E flat 4, read as sounding into the bar
// removed, is valued again with its chord, and the user's tie stays, the
// first G4 sounding on through the later one as a fresh notation shows it.
// (Valuing the chord again unmade every chain of its notes, the user's
// too: the later G4 was discarded, and the first shown an eighth while it
// sounds to the end of the later one.)
TEST_F(TieNotesTest, ARemovedBarAChordMateOfATiesLaterNoteSoundedIntoLeavesTheTie) {
    constexpr int kG4 = 67;
    const notation_test::DurationGate gate(66);
    const std::vector<notation_test::PlayedNote> played = {
        {kG4, 0, 84}, {kG4, 128, 768}, {63, 128, 858}, {74, 1280, 169}, {72, 2048, 338}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> g4s = NotesOfKey(1, kG4);
    ASSERT_EQ(g4s.size(), 2u);
    Select({g4s[0], g4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "tied";
    const MCTime sounds = *g4s[0]->GetDuration();

    RemoveMeasure(2);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 2);
    ASSERT_TRUE(CCAdd::IsInPiece(g4s[1])) << "the later G4 stays";
    EXPECT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "still tied to it";
    EXPECT_EQ(*g4s[0]->GetDuration(), sounds);
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 4/4 on the grid: a B flat 4 eighth on beat 4 1/2, and B flat 4 again on
// bar 2's first beat, alone or with D5. Tie Notes over the two B flats: the
// later one is tied on now and shows no flat of its own, so bar 2's heads
// stand where a fresh notation draws them. (Its measure was not spelled
// again: the flat stayed and pushed the heads 225 units right.)
TEST_F(TieNotesTest, ANoteTiedOnIntoTheNextBarLosesItsOwnAccidental) {
    for (const bool chord : {false, true}) {
        SCOPED_TRACE(chord ? "with D5" : "alone");
        std::vector<notation_test::PlayedNote> played = {{60, 0, 768}, {70, 896, 128}, {70, 1024, 512}};
        if (chord)
            played.push_back({74, 1024, 512});
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        ECNote* first = NotesOfKey(1, 70).at(0);
        ECNote* later = NotesOfKey(2, 70).at(0);
        ASSERT_NE(later->GetDescendant(ET_ACCIDENTAL, 1), nullptr) << "struck, the later B flat shows its flat";
        Select({first, later});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(first, TIE_FORWARD), later) << "tied";
        EXPECT_TRUE(DrawnAsAfresh(true));
        ClosePiece();
    }
}

// 4/4 on the grid: E4 a quarter, then C4, E4 and G4 struck on beat 2 and
// held to beat 2 of bar 2 (shown a dotted half tied to a quarter), then D5.
// Tie Notes over the two E4s, then the first E4 dragged a step up: the E4
// it was tied to sounds again on its own, as long as its chord, which is
// shown tied on into bar 2 as a fresh notation shows it. (The later E4 was
// left silent, valued by its chord's value alone, and cut its chord mates
// to the bar line.)
TEST_F(TieNotesTest, TheNoteTiedToSoundsAgainWhenTheTiesFirstNoteIsDraggedAway) {
    constexpr int kE4 = 64;
    const std::vector<notation_test::PlayedNote> played = {
        {kE4, 0, 256}, {60, 256, 1024}, {kE4, 256, 1024}, {67, 256, 1024}, {74, 1280, 768}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> e4s = NotesOfKey(1, kE4);
    ASSERT_EQ(e4s.size(), 2u);
    const MCTime held = *e4s[1]->GetDuration();
    Select({e4s[0], e4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";

    CDragScript drag;
    DragSelected(drag, {e4s[0]}, e4s[0], view, PitchPoint(1, 0, 65), 0);
    ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    ASSERT_TRUE(CCAdd::IsInPiece(e4s[1])) << "the later E4 stays";
    EXPECT_EQ(GetPlayedKey(e4s[1]), kE4) << "and sounds";
    EXPECT_EQ(*e4s[1]->GetDuration(), held) << "as long as its chord";
    for (ECNote* note : Notes(1))
        if (GetPlayedKey(note) == 60 || GetPlayedKey(note) == 67)
            EXPECT_NE(CTie().GetNext(note, TIE_FORWARD), nullptr) << GetPlayedKey(note) << " tied on into bar 2";
    EXPECT_TRUE(DrawnAsAfresh(true));
}

// 4/4 on the grid, played through the view's gate: B4 a half, then C5 an
// eighth on beat 3 and again a quarter after it. Tie Notes over the two
// C5s, then the first alone dragged an eighth later and up to G5: the later
// C5 sounds again on its own, a quarter, and G5 carries the tie's length
// (a dotted quarter) to where it lands, in a voice of its own beside the
// C5 it is struck with. Each is shown as it sounds, as a fresh notation
// shows them. (G5 took the C5's voice, weighed free while the C5 played
// nothing of its own: the two stood in one chord of quarters, G5 shown an
// eighth shorter than it sounds.)
TEST_F(TieNotesTest, ATiesFirstNoteDraggedOntoTheNoteTiedToTakesAVoiceOfItsOwn) {
    constexpr int kC5 = 72;
    constexpr int kG5 = 79;
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    const std::vector<notation_test::PlayedNote> played = {
        {71, 0, 512}, {kC5, 512, 128}, {kC5, 640, 256}, {74, 1024, 1024}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> c5s = NotesOfKey(1, kC5);
    ASSERT_EQ(c5s.size(), 2u);
    Select({c5s[0], c5s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(c5s[0], TIE_FORWARD), c5s[1]) << "tied";
    const MCTime sounds = *c5s[0]->GetDuration();

    CDragScript drag;
    DragSelected(drag, {c5s[0]}, c5s[0], view, PitchPoint(1, 640, kG5), 0);
    ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    ECNote* later = c5s[1];
    ECNote* g5 = NoteOf(kG5);
    ASSERT_NE(g5, nullptr);
    ASSERT_TRUE(CCAdd::IsInPiece(later)) << "the later C5 stays";
    ASSERT_EQ(GetPlayedKey(later), kC5) << "and sounds";
    EXPECT_EQ(TicksOf(g5), 640);
    EXPECT_EQ(*g5->GetDuration(), sounds) << "G5 sounds as long as the tie did";
    EXPECT_NE(g5->GetVoiceTrack()->GetVoice(), later->GetVoiceTrack()->GetVoice());
    for (ECNote* note : {g5, later})
        EXPECT_TRUE(notation_check::ShownAsItSounds(note, 4)) << GetPlayedKey(note);
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 4/4 on the grid, played through the view's gate: G4 a quarter, then G4
// again a quarter or a dotted quarter, then D5. Tie Notes over the two G4s,
// then a click on the first and Ctrl+Up: both are G sharp 4 now, still
// tied, the tie sounding as long as before, as a fresh notation shows it.
// (The tie's length, read back through the gate, ends a tick short of
// where the chain is written to end: taken for a new length, the edit
// valued the first note again, let go of the tie, and the later note
// sounded again on its own.)
TEST_F(TieNotesTest, ATiesFirstNoteRaisedKeepsTheTie) {
    constexpr int kG4 = 67;
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    for (const int held : {256, 384}) {
        SCOPED_TRACE("the later G4 held " + std::to_string(held));
        const std::vector<notation_test::PlayedNote> played = {{kG4, 0, 256}, {kG4, 256, held}, {74, 768, 256}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> g4s = NotesOfKey(1, kG4);
        ASSERT_EQ(g4s.size(), 2u);
        Select({g4s[0], g4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "tied";
        const MCTime sounds = *g4s[0]->GetDuration();

        Click(HeadPoint(g4s[0]));
        CtrlKey(VK_UP);
        Settle();
        EXPECT_EQ(GetPlayedKey(g4s[0]), kG4 + 1);
        ASSERT_TRUE(CCAdd::IsInPiece(g4s[1]));
        EXPECT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "still tied";
        EXPECT_EQ(*g4s[0]->GetDuration(), sounds);
        EXPECT_EQ(*g4s[1]->GetDuration(), MCTime::TimeZero()) << "the later G4 plays nothing of its own";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// 4/4 on the grid: E4 a half, then E4, G sharp 4 and B4 struck on beat 3
// and held a dotted quarter, then D5 in bar 2. Tie Notes over the two E4s,
// then the first E4 deleted alone, or dragged onto B4 (where it sounds
// with the chord's B4 struck while it is held, so it lands in a voice of
// its own): the later E4 sounds again on its own, and its chord stays
// three dotted quarters, as a fresh notation shows it. (The removal took
// the dots off over the span the first E4 had sounded, the chord's too,
// and nothing valued the chord again: it was shown as quarters with an
// eighth's gap before the rest.)
TEST_F(TieNotesTest, TheChordOfTheNoteTiedToKeepsItsDotsWhenTheTiesFirstNoteGoes) {
    constexpr int kE4 = 64;
    constexpr int kB4 = 71;
    enum class Edit { DELETE, DRAG };
    for (const Edit edit : {Edit::DELETE, Edit::DRAG}) {
        SCOPED_TRACE(edit == Edit::DELETE ? "deleted" : "dragged onto B4");
        const std::vector<notation_test::PlayedNote> played = {
            {kE4, 0, 512}, {kE4, 512, 384}, {68, 512, 384}, {kB4, 512, 384}, {74, 1024, 256}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> e4s = NotesOfKey(1, kE4);
        ASSERT_EQ(e4s.size(), 2u);
        const MCTime held = *e4s[1]->GetDuration();
        Select({e4s[0], e4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";

        if (edit == Edit::DELETE) {
            Select({e4s[0]});
            Key(VK_DELETE);
            Settle();
            ASSERT_FALSE(CCAdd::IsInPiece(e4s[0]));
        } else {
            CDragScript drag;
            DragSelected(drag, {e4s[0]}, e4s[0], view, PitchPoint(1, 0, kB4), 0);
            ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
            ASSERT_EQ(NotesOfKey(1, kB4).size(), 2u) << "the E4 is a B4 now";
        }
        ASSERT_TRUE(CCAdd::IsInPiece(e4s[1])) << "the later E4 stays";
        EXPECT_EQ(*e4s[1]->GetDuration(), held) << "and sounds as long as its chord";
        for (ECNote* note : Notes(1))
            if (TicksOf(note) == 512)
                EXPECT_NE(note->GetDescendant(ET_DOT, 1), nullptr) << GetPlayedKey(note) << " shown dotted";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// 4/4 on the grid: C4, E4 and G4 struck together, G4 held a half, E4 a
// quarter and struck again on beat 2, then D5; C4 held a half too, or held a
// quarter, struck again on beat 2 and tied on with Tie Notes. Struck again,
// the E4 cuts its chord at beat 2. Tie Notes over the two E4s: the first
// sounds on through the second, so its chord mates held past beat 2 are
// held into the second E4's chord, tied, as a fresh notation of the piece
// shows them, and the user's tie from C4 stays. (They were left cut at beat
// 2, untied; valued again as edited notes, the C4 lost its tie.)
TEST_F(TieNotesTest, ATieFromAChordsNoteHoldsItsChordMatesIntoTheLaterChord) {
    constexpr int kC4 = 60;
    constexpr int kE4 = 64;
    for (const bool c4Tied : {false, true}) {
        SCOPED_TRACE(c4Tied ? "C4 tied on by the user" : "C4 held a half");
        std::vector<notation_test::PlayedNote> played = {
            {kC4, 0, c4Tied ? 256 : 512}, {kE4, 0, 256}, {67, 0, 512}, {kE4, 256, 256}, {74, 512, 512}};
        if (c4Tied)
            played.push_back({kC4, 256, 256});
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> c4s = NotesOfKey(1, kC4);
        if (c4Tied) {
            ASSERT_EQ(c4s.size(), 2u);
            Select({c4s[0], c4s[1]});
            view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
            Settle();
            ASSERT_EQ(CTie().GetNext(c4s[0], TIE_FORWARD), c4s[1]) << "C4 tied";
        }
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "before";
        const std::vector<ECNote*> e4s = NotesOfKey(1, kE4);
        ASSERT_EQ(e4s.size(), 2u);
        Select({e4s[0], e4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "E4 tied";
        if (c4Tied)
            EXPECT_EQ(CTie().GetNext(c4s[0], TIE_FORWARD), c4s[1]) << "C4 still tied";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        EXPECT_TRUE(DrawnAsAfresh(true));
        ClosePiece();
    }
}

// 4/4 on the grid: E4 a half, then E4, G sharp 4 and B4 on beat 3. Tie
// Notes over the two E4s, then a click on the first E4, which selects the
// tied note whole, and Delete: both E4s go, and the piece saved reads back,
// notated as the page shows it. (The later E4 was made to sound again on
// its own as it went, and the saved piece referred to it: it did not read
// back.)
TEST_F(TieNotesTest, ATiedNoteDeletedWholeLeavesAPieceThatReadsBack) {
    constexpr int kE4 = 64;
    const std::vector<notation_test::PlayedNote> played = {
        {kE4, 0, 512}, {kE4, 512, 384}, {68, 512, 384}, {71, 512, 384}, {74, 1024, 256}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> e4s = NotesOfKey(1, kE4);
    ASSERT_EQ(e4s.size(), 2u);
    Select({e4s[0], e4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";

    Click(HeadPoint(e4s[0]));
    ASSERT_EQ(Selected().size(), 2u) << "the tied note whole";
    Key(VK_DELETE);
    Settle();
    EXPECT_FALSE(CCAdd::IsInPiece(e4s[0]));
    EXPECT_FALSE(CCAdd::IsInPiece(e4s[1]));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 4/4 on the grid: C4, E4 and G4 struck together, E4 held a sixteenth
// longer than the others, then G4 again on beat 2 for a dotted eighth, and
// D5 on beat 3. Tie Notes over the two G4s, then E4 raised or deleted: the
// later G4, which the edited E4 sounded into, is still shown a dotted
// eighth, as a fresh notation shows it. (The edit took the dots off over
// E4's span, and the later G4, kept with the user's tie, was not valued
// again: it was shown an eighth.)
TEST_F(TieNotesTest, ANoteTiedOnKeepsItsDotWhenANoteSoundingIntoItIsEdited) {
    constexpr int kE4 = 64;
    constexpr int kG4 = 67;
    enum class Edit { RAISE, DELETE };
    for (const Edit edit : {Edit::RAISE, Edit::DELETE}) {
        SCOPED_TRACE(edit == Edit::RAISE ? "E4 raised" : "E4 deleted");
        const std::vector<notation_test::PlayedNote> played = {
            {60, 0, 256}, {kE4, 0, 320}, {kG4, 0, 256}, {kG4, 256, 192}, {74, 512, 512}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> g4s = NotesOfKey(1, kG4);
        ASSERT_EQ(g4s.size(), 2u);
        ASSERT_NE(g4s[1]->GetDescendant(ET_DOT, 1), nullptr) << "the later G4 is shown a dotted eighth";
        Select({g4s[0], g4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "tied";

        ECNote* e4 = NotesOfKey(1, kE4).at(0);
        Select({e4});
        if (edit == Edit::RAISE) {
            CtrlKey(VK_UP);
            ASSERT_EQ(GetPlayedKey(e4), kE4 + 1);
        } else {
            Key(VK_DELETE);
            Settle();
            ASSERT_FALSE(CCAdd::IsInPiece(e4));
        }
        ASSERT_EQ(CTie().GetNext(g4s[0], TIE_FORWARD), g4s[1]) << "still tied";
        EXPECT_NE(g4s[1]->GetDescendant(ET_DOT, 1), nullptr) << "the later G4 is shown a dotted eighth";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// 3/4 on the grid, notes placed with the tools playing two thirds of their
// value: G4, B4 and D5 struck on beat 2 and held to the bar line; in bar 2
// a chord of eighths on the downbeat, then B4 and C5, and G4 pasted on the
// downbeat, where it takes a voice of its own. Tie Notes over the G4s, each
// in its own voice; then the chord of eighths dragged an eighth later and
// lower. The chord takes a voice where nothing sounds
// with it, and the later G4 stays a quarter. (The chord went into the later
// G4's voice, which was weighed free since the G4 there plays nothing of
// its own: the G4 was cut where the chord landed, shown an eighth while
// the tie sounds on.)
TEST_F(TieNotesTest, ADraggedChordLeavesAloneTheVoiceOfANoteTiedOnInAnotherVoice) {
    constexpr int kE4 = 64;
    constexpr int kG4 = 67;
    const notation_test::DurationGate gate(66);
    const std::vector<notation_test::PlayedNote> played = {
        {kG4, 256, 512}, {71, 256, 512}, {74, 256, 512}, {71, 768, 128}, {75, 768, 128}, {78, 768, 128},
        {71, 896, 384},  {72, 1280, 256}, {kG4, 1536, 256}, {69, 1792, 512}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{3, 2})));
    ECNote* first = NotesOfKey(1, kG4).at(0);
    Select({NotesOfKey(3, kG4).at(0)});
    CtrlKey('C');
    {
        CDragScript noDrag;
        noDrag.Detect(false);
        Click(PitchPoint(2, 0, kE4));   // a line no head of the beat stands near
        Settle();
    }
    CtrlKey('V');
    Settle();
    const std::vector<ECNote*> pasted = NotesOfKey(2, kG4);
    ASSERT_EQ(pasted.size(), 1u);
    ECNote* later = pasted[0];
    ASSERT_NE(later->GetVoiceTrack()->GetVoice(), first->GetVoiceTrack()->GetVoice()) << "a voice of its own";
    Select({first, later});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(first, TIE_FORWARD), later) << "tied";
    const int laterVoice = later->GetVoiceTrack()->GetVoice();

    std::vector<ECBase*> chord;
    for (ECNote* note : Notes(2))
        if (TicksOf(note) == 768 && GetPlayedKey(note) >= 0 && GetPlayedKey(note) != kG4)
            chord.push_back(note);
    ASSERT_EQ(chord.size(), 3u);
    CDragScript drag;
    DragSelected(drag, chord, NotesOfKey(2, 75).at(0), view, PitchPoint(2, 128, 63), 0);
    ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    for (ECNote* note : Notes(2))
        if (TicksOf(note) == 896 && GetPlayedKey(note) >= 0 && GetPlayedKey(note) != 71)
            EXPECT_NE(note->GetVoiceTrack()->GetVoice(), laterVoice) << GetPlayedKey(note);
    ASSERT_EQ(CTie().GetNext(first, TIE_FORWARD), later) << "still tied";
    EXPECT_EQ(CTie().GetNext(later, TIE_FORWARD), nullptr) << "the later G4 is not cut";
    auto* shown = dynamic_cast<DCctNotate*>(later->GetData(DK_NOTATION, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTickDuration(DCctTuplet::TICKS_NORMAL), 256) << "shown a quarter";
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 4/4 on the grid: A4 and C5 struck together, A4 held a half and C5 a
// quarter, C5 again on beat 2 for a quarter, then D5. Tie Notes over the two
// C5s: the first now sounds as long as A4, but is shown up to the later C5,
// and A4 is cut where that C5 stands, as before the tie and as a fresh
// notation shows it. (The later C5, silent, was weighed as a part the
// notation cut from the first, and with it as one chord with A4: A4 stood a
// half beside the two C5 quarters, and the voice held more than its
// measure.)
TEST_F(TieNotesTest, ANoteHeldWithATiesFirstNoteIsCutAtTheNoteTiedTo) {
    constexpr int kC5 = 72;
    const std::vector<notation_test::PlayedNote> played = {
        {kA4, 0, 512}, {kC5, 0, 256}, {kC5, 256, 256}, {74, 512, 512}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
    const std::vector<ECNote*> c5s = NotesOfKey(1, kC5);
    ASSERT_EQ(c5s.size(), 2u);
    Select({c5s[0], c5s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(c5s[0], TIE_FORWARD), c5s[1]) << "tied";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 3/4, played at 256 a quarter: C4 a half, then C sharp 4 struck 28 ticks
// after beat 3 (shown on it, a sixteenth) and C sharp 4 again 4 ticks later
// with F4, alone or with A flat 4 too (shown a sixteenth on, as a chord).
// Tie Notes over the two C sharps: the later one stays in its chord, shown
// as long as its mates, and the bar adds up to its meter, as a fresh
// notation of the piece shows it. (The later C sharp was shown for what the
// chain sounds past where it was struck, a sixteenth longer than from where
// it is shown: it left its chord, and the bar held a dotted half and more.)
TEST_F(TieNotesTest, ANoteStruckJustAfterTheOneTiedToItStaysInItsChord) {
    constexpr int kCSharp4 = 61;
    for (const bool withAFlat : {false, true}) {
        SCOPED_TRACE(withAFlat ? "with A flat 4" : "with F4 alone");
        std::vector<notation_test::PlayedNote> played = {
            {60, 0, 512}, {kCSharp4, 540, 97}, {kCSharp4, 544, 101}, {65, 545, 149}};
        if (withAFlat)
            played.push_back({68, 545, 52});
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{3, 2})));
        const std::vector<ECNote*> cs = NotesOfKey(1, kCSharp4);
        ASSERT_EQ(cs.size(), 2u);
        ECNote* f4 = NotesOfKey(1, 65).at(0);
        ASSERT_NE(cs[1]->GetAncestor(ET_CHORD, 1), nullptr) << "struck with F4, the later C sharp is shown in a chord";
        ASSERT_EQ(cs[1]->GetAncestor(ET_CHORD, 1), f4->GetAncestor(ET_CHORD, 1));
        Select({cs[0], cs[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(cs[0], TIE_FORWARD), cs[1]) << "tied";
        EXPECT_NE(cs[1]->GetAncestor(ET_CHORD, 1), nullptr) << "still in a chord";
        EXPECT_EQ(cs[1]->GetAncestor(ET_CHORD, 1), f4->GetAncestor(ET_CHORD, 1)) << "with F4";
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// A grand staff in 3/4 on the grid: G4 and E4 quarters, B4 and D5 eighths
// on beat 3, D5 held through bar 2, and an E4 half in bar 3, copied and
// pasted on beat 3 of bar 1, where it takes a voice of its own and is tied
// over the bar line in it. Tie Notes from the first E4 onto the pasted
// one: the piece read back shows the pasted E4's part in bar 2 in the
// pasted note's voice, as the page does. (Read back, the part was weighed
// against the chain's first E4, of the first voice, and put in that
// voice: the tie crossed from the second voice into the first.)
TEST_F(TieNotesTest, ANoteTiedOnInAVoiceOfItsOwnOnAGrandStaffKeepsItOverTheBarLineWhenReadBack) {
    constexpr int kE4 = 64;
    const std::vector<notation_test::PlayedNote> played = {
        {67, 0, 256}, {kE4, 256, 256}, {71, 512, 128}, {74, 512, 128}, {74, 768, 768}, {kE4, 1536, 512}};
    const auto grandStaff = [](MCOpusDoc* read) {
        constexpr unsigned char kGrand = 1;
        if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
            staff->SetStaffType(kGrand);
    };
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{3, 2}),
                          grandStaff));
    Select({NotesOfKey(3, kE4).at(0)});
    CtrlKey('C');
    {
        CDragScript noDrag;
        noDrag.Detect(false);
        Click(PitchPoint(1, 512, 79));   // a line no head of the beat stands near
        Settle();
    }
    CtrlKey('V');
    Settle();
    const std::vector<ECNote*> e4s = NotesOfKey(1, kE4);
    ASSERT_EQ(e4s.size(), 2u);
    ASSERT_NE(e4s[1]->GetVoiceTrack()->GetVoice(), e4s[0]->GetVoiceTrack()->GetVoice()) << "a voice of its own";
    ASSERT_NE(CTie().GetNext(e4s[1], TIE_FORWARD), nullptr) << "tied over the bar line";
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "pasted";
    Select({e4s[0], e4s[1]});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    ASSERT_EQ(CTie().GetNext(e4s[0], TIE_FORWARD), e4s[1]) << "tied";
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// 3/4 on the grid: F4 a dotted half, then in bar 2 a chord of F sharp 4,
// A sharp 4 and C sharp 5 on beat 3, an eighth, and C sharp 5 again on the
// last eighth. Tie Notes over the two C sharps, a measure added before bar
// 2 or none, then the Inspector's voice 2 for the first C sharp or the
// later one: the notes stay where they are struck, and so does the user's
// tie, the first sounding on through the later one, as a fresh notation of
// the piece shows it. (Taken out and merged in again for its new voice,
// the note let the tie go: the later C sharp sounded again on its own and
// the first was cut short.)
TEST_F(TieNotesTest, ANoteOfATieGivenAnotherVoiceKeepsTheTie) {
    constexpr int kCSharp5 = 73;
    const struct {
        bool added;
        int revoiced;   // 0: the tie's first note, 1: the later one
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.added ? "a measure added, " : "") + (c.revoiced ? "later note" : "first note"));
        const std::vector<notation_test::PlayedNote> played = {
            {65, 0, 768}, {66, 1280, 128}, {70, 1280, 128}, {kCSharp5, 1280, 128}, {kCSharp5, 1408, 128}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{3, 2})));
        const std::vector<ECNote*> cs = NotesOfKey(2, kCSharp5);
        ASSERT_EQ(cs.size(), 2u);
        Select({cs[0], cs[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(cs[0], TIE_FORWARD), cs[1]) << "tied";
        const MCTime sounds = *cs[0]->GetDuration();
        if (c.added)
            AddMeasures(1, CAddMeasuresDlg::POSITION_BEFORE, 2);

        page_test::InspectorBeside inspector;
        CPropertiesWnd* window = inspector.Open(main, performance);
        ASSERT_NE(window, nullptr);
        MCOpusDoc::SetActiveDoc(document);
        ECNote* revoiced = cs[c.revoiced];
        Select({revoiced});
        ASSERT_TRUE(page_test::InspectorBeside::ClickNoteVoice(*window, 1));
        Settle();
        page_test::InspectorBeside::Apply(*window);
        Settle();
        inspector.Close();
        ASSERT_EQ(revoiced->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
        ASSERT_TRUE(CCAdd::IsInPiece(cs[1])) << "the later C sharp stays";
        EXPECT_EQ(CTie().GetNext(cs[0], TIE_FORWARD), cs[1]) << "still tied";
        EXPECT_EQ(*cs[0]->GetDuration(), sounds) << "the first sounds on through the later one";
        EXPECT_EQ(*cs[1]->GetDuration(), MCTime::TimeZero()) << "the later one sounds nothing of its own";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

}  // namespace

// 4/4 on the grid: E4 held to the and of beat 3, C5 an eighth there, then
// C5 again on beat 4, held a half over the bar line and given voice 2 in
// the Inspector. Tie Notes over the two C5s, then the first deleted, or
// dragged a sixteenth earlier: the later C5 sounds again on its own, tied
// over the bar line once, as a fresh notation shows it. (What the notation
// had tied on past it stayed beside what it tied on afresh: bar 2 showed a
// chord of two C5s.)
TEST_F(TieNotesTest, TheNoteTiedToIsTiedOverTheBarLineOnceWhenTheTiesFirstNoteGoes) {
    constexpr int kC5 = 72;
    enum class Edit { DELETE, DRAG };
    for (const Edit edit : {Edit::DELETE, Edit::DRAG}) {
        SCOPED_TRACE(edit == Edit::DELETE ? "deleted" : "dragged earlier");
        const std::vector<notation_test::PlayedNote> played = {
            {64, 0, 640}, {kC5, 640, 128}, {kC5, 768, 512}, {74, 1280, 768}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> c5s = NotesOfKey(1, kC5);
        ASSERT_EQ(c5s.size(), 2u);
        {
            page_test::InspectorBeside inspector;
            CPropertiesWnd* window = inspector.Open(main, performance);
            ASSERT_NE(window, nullptr);
            MCOpusDoc::SetActiveDoc(document);
            Select({c5s[1]});
            ASSERT_TRUE(page_test::InspectorBeside::ClickNoteVoice(*window, 1));
            Settle();
            page_test::InspectorBeside::Apply(*window);
            Settle();
            inspector.Close();
        }
        const int voice = c5s[1]->GetVoiceTrack()->GetVoice();
        ASSERT_EQ(voice, 1) << "in voice 2";
        Select({c5s[0], c5s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(c5s[0], TIE_FORWARD), c5s[1]) << "tied";

        if (edit == Edit::DELETE) {
            Select({c5s[0]});
            Key(VK_DELETE);
            Settle();
            ASSERT_FALSE(CCAdd::IsInPiece(c5s[0]));
        } else {
            CDragScript drag;
            DragSelected(drag, {c5s[0]}, c5s[0], view, PitchPoint(1, 576, kC5), 0);
            ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        }
        ASSERT_TRUE(CCAdd::IsInPiece(c5s[1])) << "the later C5 stays";
        EXPECT_EQ(GetPlayedKey(c5s[1]), kC5) << "and sounds";
        EXPECT_EQ(CTie().ChainFrom(c5s[1], TIE_FORWARD).size(), 2u) << "tied on into bar 2";
        int partsInBar2 = 0;
        for (ECNote* note : Notes(2))
            partsInBar2 += GetPlayedKey(note) <= 0 && note->GetVoiceTrack()->GetVoice() == voice;
        EXPECT_EQ(partsInBar2, 1) << "one part of it in bar 2";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// 4/4 on the grid: C5 a half, then A4 and E5 a dotted quarter, and C5
// again struck with them, a dotted eighth given voice 2 in the Inspector.
// Tie Notes over the two C5s, then the first deleted, or dragged an eighth
// later: the chord of the first voice stays two dotted quarters, as a fresh
// notation shows it. (The removal took the dots off over the whole span
// the first C5 sounded, on through the note it was tied to in the other
// voice, and nothing valued the chord again: it was shown as quarters.)
TEST_F(TieNotesTest, AChordStruckWithTheNoteTiedToInAnotherVoiceKeepsItsDotsWhenTheTiesFirstNoteGoes) {
    constexpr int kC5 = 72;
    enum class Edit { DELETE, DRAG };
    for (const Edit edit : {Edit::DELETE, Edit::DRAG}) {
        SCOPED_TRACE(edit == Edit::DELETE ? "deleted" : "dragged later");
        const std::vector<notation_test::PlayedNote> played = {
            {kC5, 0, 512}, {69, 512, 384}, {76, 512, 384}, {kC5, 512, 192}, {74, 1024, 1024}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        const std::vector<ECNote*> c5s = NotesOfKey(1, kC5);
        ASSERT_EQ(c5s.size(), 2u);
        {
            page_test::InspectorBeside inspector;
            CPropertiesWnd* window = inspector.Open(main, performance);
            ASSERT_NE(window, nullptr);
            MCOpusDoc::SetActiveDoc(document);
            Select({c5s[1]});
            ASSERT_TRUE(page_test::InspectorBeside::ClickNoteVoice(*window, 1));
            Settle();
            page_test::InspectorBeside::Apply(*window);
            Settle();
            inspector.Close();
        }
        ASSERT_EQ(c5s[1]->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
        Select({c5s[0], c5s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(c5s[0], TIE_FORWARD), c5s[1]) << "tied";

        if (edit == Edit::DELETE) {
            Select({c5s[0]});
            Key(VK_DELETE);
            Settle();
            ASSERT_FALSE(CCAdd::IsInPiece(c5s[0]));
        } else {
            CDragScript drag;
            DragSelected(drag, {c5s[0]}, c5s[0], view, PitchPoint(1, 128, kC5), 0);
            ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        }
        for (ECNote* note : Notes(1))
            if (GetPlayedKey(note) == 69 || GetPlayedKey(note) == 76)
                EXPECT_NE(note->GetDescendant(ET_DOT, 1), nullptr) << GetPlayedKey(note) << " shown dotted";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

// 4/4 on the grid: F sharp 5 and D5 a quarter on beat 4, and in voice 2
// (given in the Inspector) C sharp 4 struck on beat 4 1/2, then D5 a dotted
// quarter on bar 2's first beat. Tie Notes over the two D5s: the later one,
// silent now, still stands struck on the downbeat of its voice. C sharp 4
// held a sixteenth past the bar line ends there, as it did, and the later D5
// is shown a dotted quarter, for what the tie sounds past it; held on to
// where the tie ends, C sharp 4 is tied on into the later D5's chord. (Tied
// on, the D5 was weighed as a part of nothing played: the sixteenth of C
// sharp 4 carried over the bar line stayed, and the two stood in one chord
// of sixteenths, the tie shown ending a sixteenth into bar 2.)
TEST_F(TieNotesTest, ANoteHeldOverTheBarLineMeetsTheNoteTiedToInItsVoiceAsAStruckNote) {
    constexpr int kD5 = 74;
    constexpr int kCSharp4 = 61;
    const struct {
        int held;
        bool tiedOn;
    } cases[] = {{96, false}, {448, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("C sharp 4 held " + std::to_string(c.held));
        const std::vector<notation_test::PlayedNote> played = {
            {78, 768, 256}, {kD5, 768, 256}, {kCSharp4, 960, c.held}, {kD5, 1024, 384}};
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(played, 256, notation_test::Meter{4, 2})));
        ECNote* first = NotesOfKey(1, kD5).at(0);
        ECNote* later = NotesOfKey(2, kD5).at(0);
        ECNote* held = NotesOfKey(1, kCSharp4).at(0);
        {
            page_test::InspectorBeside inspector;
            CPropertiesWnd* window = inspector.Open(main, performance);
            ASSERT_NE(window, nullptr);
            MCOpusDoc::SetActiveDoc(document);
            Select({held, later});
            ASSERT_TRUE(page_test::InspectorBeside::ClickNoteVoice(*window, 1));
            Settle();
            page_test::InspectorBeside::Apply(*window);
            Settle();
            inspector.Close();
        }
        ASSERT_EQ(later->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
        ASSERT_EQ(held->GetVoiceTrack()->GetVoice(), 1) << "in voice 2";
        Select({first, later});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(first, TIE_FORWARD), later) << "tied";

        EXPECT_TRUE(notation_check::ShownAsItSounds(first)) << "the tie";
        EXPECT_EQ(CTie().GetNext(held, TIE_FORWARD) != nullptr, c.tiedOn) << "C sharp 4 tied on into bar 2";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}
