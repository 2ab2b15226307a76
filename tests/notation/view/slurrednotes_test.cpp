// A slurred note dragged a staff step with no travel in time is the same
// note to its slur: the slur goes on over the same notes, the dragged one
// among them at its new pitch, drawn from the first head to the last, on
// the page and in the piece saved and opened again.
#include "notation/display/slur.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/view/dragview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDR_SLURREDDRAG_MAIN = 29527;
constexpr UINT IDR_SLURREDDRAG_DOC = 29528;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_SLURREDDRAG_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_SLURREDDRAG_DOC, kDocMenu);

constexpr int kF4 = 65, kA4 = 69, kC5 = 72;

class SlurredDragTest : public view_test::DragView {
protected:
    SlurredDragTest() : DragView(IDR_SLURREDDRAG_MAIN, IDR_SLURREDDRAG_DOC) {}

    // The one slur's members, its drawing's ends over the first and the
    // last of them (across systems too), and each member's time and key as `expected` gives
    // them, by time.
    void ExpectSlurOver(const std::vector<std::pair<MCTime, int>>& expected, const std::string& when) {
        const std::vector<ECBase*> slurs = Marks(ET_SLUR);
        ASSERT_EQ(slurs.size(), 1u) << when;
        const std::vector<ECBase*> members = Members(slurs[0]);
        ASSERT_EQ(members.size(), expected.size()) << when;
        for (size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(*members[i]->GetTime(), expected[i].first) << when << ", member " << i;
            EXPECT_EQ(GetPlayedKey(members[i]), expected[i].second) << when << ", member " << i;
        }
        auto* slur = dynamic_cast<DCctSlur*>(slurs[0]->GetData(DK_NOTATION, 0));
        ASSERT_NE(slur, nullptr) << when;
        // From the first piece's left end to the last piece's right end.
        const int pieces = slur->GetSplitCount();
        ASSERT_GE(pieces, 1) << when;
        CPoint left, right, unused;
        slur->GetEndPoints(left, unused, 0);
        slur->GetEndPoints(unused, right, pieces - 1);
        const CRect first = FrameOf(members.front()), last = FrameOf(members.back());
        EXPECT_GE(left.x, first.left) << when;
        EXPECT_LE(left.x, first.right) << when;
        EXPECT_GE(right.x, last.left) << when;
        EXPECT_LE(right.x, last.right) << when;
    }

    file_test::TempFolder folder;
};

// Measure 2's G4, B4 and E4 slurred, then one of them dragged a step up (or
// down) on its own beat: the first, the middle and the last.
TEST_F(SlurredDragTest, ASlurredNoteDraggedAStepStaysInItsSlur) {
    const struct {
        const char* name;
        size_t dragged;   // of G4, B4, E4
        int to;           // the key it is dragged to
    } cases[] = {
        {"the first, up", 0, kA4},
        {"the middle, up", 1, kC5},
        {"the last, up", 2, kF4},
        {"the last, down", 2, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece());
        const std::vector<ECNote*> notes = Notes(2);
        ASSERT_EQ(notes.size(), 3u);
        SlurNotes(notes);
        ASSERT_EQ(Marks(ET_SLUR).size(), 1u);
        std::vector<std::pair<MCTime, int>> expected;
        for (ECNote* note : notes)
            expected.emplace_back(*note->GetTime(), GetPlayedKey(note));
        expected[c.dragged].second = c.to;

        // Straight up or down from the head by the steps between the keys.
        ECNote* pressed = notes[c.dragged];
        const CSize steps = PitchPoint(2, 0, c.to) - PitchPoint(2, 0, GetPlayedKey(pressed));
        CDragScript drag;
        DragSelected(drag, {pressed}, pressed, view, HeadPoint(pressed) + steps, 0);
        ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        ExpectSlurOver(expected, "dragged");
        ASSERT_TRUE(SaveAndReopen(folder.File("slurred.mmm")));
        ExpectSlurOver(expected, "opened again");
        ClosePiece();
    }
}

// The piece's E4 on beat 4 of measure 2 slurred to the G4 that starts
// measure 4, which Ctrl+Up then makes G#4: the edit lays out measure 4
// again, where the sharp puts the head further right, and the slur, from
// the bar before, ends over the head where it stands now.
TEST_F(SlurredDragTest, ASlurFromAnEarlierBarEndsOverItsLastNoteMovedInItsBar) {
    ASSERT_TRUE(OpenPiece());
    ECNote* e4 = Notes(2).back();
    ECNote* g4 = Notes(4).front();
    ASSERT_EQ(GetPlayedKey(e4), tool_test::kE4);
    ASSERT_EQ(GetPlayedKey(g4), tool_test::kG4);
    const std::vector<std::pair<MCTime, int>> expected = {{*e4->GetTime(), tool_test::kE4},
                                                          {*g4->GetTime(), tool_test::kG4 + 1}};
    SlurNotes({e4, g4});
    ASSERT_EQ(Marks(ET_SLUR).size(), 1u);
    const int before = FrameOf(g4).left;
    Select({g4});
    CtrlKey(VK_UP);
    ASSERT_EQ(GetPlayedKey(g4), tool_test::kG4 + 1);
    ASSERT_GT(FrameOf(g4).left, before) << "the sharp moves the head";
    ExpectSlurOver(expected, "raised");
    ASSERT_TRUE(SaveAndReopen(folder.File("raised.mmm")));
    ExpectSlurOver(expected, "opened again");
}

}  // namespace
