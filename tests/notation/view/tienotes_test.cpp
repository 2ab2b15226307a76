// Edit > Tie Notes in a score window on played notes: the tie and the heads
// it joins stand where a fresh notation of the piece read back draws them.
#include "model/groupmarks.h"
#include "model/notes.h"
#include "notation/display/split.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/toolview_support.h"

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

class TieNotesTest : public tool_test::ToolView {
protected:
    TieNotesTest() : ToolView(IDR_TIENOTES_MAIN, IDR_TIENOTES_DOC) {}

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

}  // namespace
