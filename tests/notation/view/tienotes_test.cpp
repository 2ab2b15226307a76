// Edit > Tie Notes in a score window on played notes: the tie and the heads
// it joins stand where a fresh notation of the piece read back draws them.
#include "model/groupmarks.h"
#include "model/notes.h"
#include "notation/display/split.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr UINT IDR_TIENOTES_MAIN = 29981;
constexpr UINT IDR_TIENOTES_DOC = 29982;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TIENOTES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TIENOTES_DOC, kDocMenu);

constexpr int kA4 = 69;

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

}  // namespace
