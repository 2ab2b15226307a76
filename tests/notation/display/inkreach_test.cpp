// notation/display/inkreach.cpp: how low a note's ink reaches over columns
// beside its head, where an up stem's flag hangs. Read from notes the
// engine notated, their measure laid out as pagination lays it.
#include "notation/display/inkreach.h"

#include "tests/notation/display/span_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

using namespace span_test;
using notation_test::PlayedNote;

constexpr int E4 = 64;
constexpr int G4 = 67;
constexpr int B4 = 71;
constexpr int EIGHTH = QUARTER / 2;

class InkReachTest : public SpanScoreTest {
protected:
    // A flagged eighth E4 alone, then a chord of eighths E4, G4 and B4 alone
    // on beat 3 (no beam: rests stand between them).
    void SetUp() override {
        Load({{E4, 0, EIGHTH}, {E4, HALF, EIGHTH}, {G4, HALF, EIGHTH}, {B4, HALF, EIGHTH}});
        LayOut({1});
        notes = Notes();
    }
    // How low the measure's ink reaches over the page columns [left, right).
    int BottomOver(int left, int right) {
        CInkReach ink(left, right, CSize(0, 0));
        EXPECT_TRUE(ink.Walk(Conductor()->GetMeasure(1, 1), 0));
        return ink.GetBottom();
    }
    // A note's head on the page (normalised: top is the smaller y).
    CRect HeadOnPage(const PlacedNote& note) {
        CRect head;
        note.display->GetNoteheadFrame(&head);
        head.OffsetRect(layout->StaffMeasure(1, note.measure)->GetVirtualPosition());
        head.NormalizeRect();
        return head;
    }
    // Its whole frame on the page (head, stem and flag), normalised.
    CRect FrameOnPage(const PlacedNote& note) {
        CRect frame;
        note.display->GetFrame(&frame, 0);
        frame.OffsetRect(layout->StaffMeasure(1, note.measure)->GetVirtualPosition());
        frame.NormalizeRect();
        return frame;
    }

    std::vector<PlacedNote> notes;
};

// Beside the head of a lone eighth with its stem up, under its flag, the
// ink reaches down to the flag, not to the head (whose frame, made as wide
// as head and flag together, reaches there as low); over the head, to the
// head.
TEST_F(InkReachTest, BesideAnUpStemmedHeadOnlyTheFlagCounts) {
    ASSERT_EQ(notes.size(), 4u);
    const PlacedNote& lone = notes[0];
    ASSERT_TRUE(lone.display->GetFlag());
    ASSERT_EQ(lone.display->GetStemDirection(), 0) << "stem up";
    const CRect head = HeadOnPage(lone);
    const CRect frame = FrameOnPage(lone);
    ASSERT_GT(frame.right, head.right) << "the flag stands right of the head";

    EXPECT_EQ(BottomOver(head.left, head.right), head.top);
    CRect flag;
    lone.display->GetFlagFrame(&flag);
    flag.OffsetRect(layout->StaffMeasure(1, lone.measure)->GetVirtualPosition());
    flag.NormalizeRect();
    EXPECT_EQ(BottomOver(head.right + 1, frame.right), flag.top);
    EXPECT_GT(BottomOver(head.right + 1, frame.right), head.bottom) << "clear above the head";
}

// A chord draws its stem and flag once: beside its heads the ink reaches
// down to that flag alone, above its highest head, whatever the frames of
// its other notes (as wide as a flag of their own) hold.
TEST_F(InkReachTest, BesideAChordsHeadsOnlyItsOneFlagCounts) {
    ASSERT_EQ(notes.size(), 4u);
    int headsRight = INT_MIN;
    int framesRight = INT_MIN;
    int highestHead = INT_MIN;
    for (size_t i = 1; i < notes.size(); ++i) {
        headsRight = std::max(headsRight, static_cast<int>(HeadOnPage(notes[i]).right));
        framesRight = std::max(framesRight, static_cast<int>(FrameOnPage(notes[i]).right));
        highestHead = std::max(highestHead, static_cast<int>(HeadOnPage(notes[i]).bottom));
    }
    ASSERT_GT(framesRight, headsRight) << "the chord's flag stands right of its heads";
    const int beside = BottomOver(headsRight + 1, framesRight);
    EXPECT_NE(beside, INT_MAX) << "the flag is ink";
    EXPECT_GT(beside, highestHead);
}

}  // namespace
