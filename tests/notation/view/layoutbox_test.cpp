// The typed track layout: the parse of track lists and ranges, the typed text
// made the selection, and Enter on the box telling its frame or refusing the
// text (a number beyond the highest track never builds a list).
#include "notation/view/layoutbox.h"

#include "notation/view/viewids.h"
#include "platform/core/beep.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/msgmap.h"
#include "platform/ui/prompt.h"
#include "platform/ui/prompt_script.h"
#include "tests/platform/messaging_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tracks = std::vector<std::uint16_t>;

// The parse reads numbers and ranges in turn and lists each track once, where it first appears,
// returning the count: "2, 2, 1-2" gives 2, skips the repeated 2, then the range adds only 1. Any
// non-digit separates, trailing letters are ignored, and a reversed range is listed low to high.
TEST(LayoutBoxParse, ListsTracksInOrderOfFirstAppearance) {
    const struct {
        const char* text;
        Tracks tracks;
    } cases[] = {
        {"1-3, 5", {1, 2, 3, 5}},
        {"5-3", {3, 4, 5}},
        {"2, 2, 1-2", {2, 1}},
        {"-3", {3}},
        {"abc", {0}},
        {"4;1:2 3", {4, 1, 2, 3}},
        {"7abc", {7}},
        {"-2--4", {2, 3, 4}},      // both ends by their absolute values
        {"x-3", {}},               // a range with nothing read gives nothing
        {"", {}},
        {"2047", {2047}},
        {"2045-2047", {2045, 2046, 2047}},
    };
    for (const auto& c : cases) {
        // Seeded with 99 so a match proves the parse empties the list before filling it.
        Tracks tracks{99};   // emptied first
        EXPECT_EQ(CLayoutBox::ParseStringForTracks(c.text, tracks), static_cast<int>(c.tracks.size())) << c.text;
        EXPECT_EQ(tracks, c.tracks) << c.text;
    }
}

// 2047 is the highest track accepted; anything above it, including a number too long for an int,
// makes the whole text invalid.
TEST(LayoutBoxParse, ANumberBeyondTheHighestTrackMakesTheTextInvalid) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"1-2047", true},
        {"2048", false},
        {"1-99999999", false},
        {"1-3000", false},
        {"3, 99999999999999999999", false},   // no overflow on the way
        {"-2048", false},
        {"1-3, 5", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLayoutBox::IsValidTrackText(c.text), c.valid) << c.text;
        Tracks tracks;
        // Only refused texts are parsed here: they must give a count of 0 and an empty list, never
        // a partial one.
        if (!c.valid) {
            EXPECT_EQ(CLayoutBox::ParseStringForTracks(c.text, tracks), 0) << c.text;
            EXPECT_TRUE(tracks.empty()) << c.text;
        }
    }
}

// A frame that counts the track layout requests posted to it.
class CLayoutFrame : public CFrameWnd {
public:
    // Counts the WM_TRACKLAYOUT messages the box sends its parent frame.
    int layouts = 0;
    afx_msg LRESULT OnTrackLayout(WPARAM, LPARAM) {
        ++layouts;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Without this entry WM_TRACKLAYOUT would never reach OnTrackLayout, and layouts would stay 0.
BEGIN_MESSAGE_MAP(CLayoutFrame, CFrameWnd)
    ON_MESSAGE(WM_TRACKLAYOUT, &CLayoutFrame::OnTrackLayout)
END_MESSAGE_MAP()

constexpr UINT IDC_LAYOUT = 101;

class LayoutBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new CLayoutFrame;   // goes with its window
        ASSERT_TRUE(frame->Create(nullptr, "Score", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        frame->ShowWindow(SW_SHOW);
        // The box is the frame's child so that its layout requests reach the frame. The two items
        // added below, 0 "All Tracks" and 1 "1-3, 5", are the indexes the selection tests expect.
        ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 200), frame, IDC_LAYOUT));
        box.AddString("All Tracks");
        box.AddString("1-3, 5");
        // Beeps are recorded rather than sounded; TearDown puts the earlier handler back.
        previousBeep = SetBeepHandler([this](UINT type) { beeps.push_back(type); });
    }
    void TearDown() override {
        SetBeepHandler(previousBeep);
        box.DestroyWindow();
        frame->DestroyWindow();
    }
    // The user types `text` and presses Enter in the box's edit field.
    void TypeAndEnter(const char* text) {
        // Enter goes to the combo's line edit, where a user types. The pump after it lets a posted
        // layout request arrive before the test checks the count.
        QLineEdit* field = qobject_cast<QComboBox*>(box.GetWidget())->lineEdit();
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        messaging_test::PumpPending();
    }
    std::string Text() {
        std::string text;
        box.GetWindowText(text);
        return text;
    }

    CLayoutFrame* frame = nullptr;
    CLayoutBox box;
    // Collects the prompts the box raises, which the refusal test reads.
    CPromptScript prompts;
    std::vector<UINT> beeps;
    BeepHandler previousBeep;
};

TEST_F(LayoutBoxTest, TheTypedTextBecomesTheSelection) {
    const struct {
        const char* text;
        int selected;
        int count;
    } cases[] = {
        {"1-3, 5", 1, 2},    // an item already: selected, nothing added
        {"2, 4", 2, 3},      // a new item, selected
        {"2, 4", 2, 3},
    };
    // The third case repeats the second: the item added the first time is selected again, so the
    // count stays 3.
    for (const auto& c : cases) {
        box.SetWindowText(c.text);
        EXPECT_EQ(box.ValidateSelection(), 1) << c.text;
        EXPECT_EQ(box.GetCurSel(), c.selected) << c.text;
        EXPECT_EQ(box.GetCount(), c.count) << c.text;
    }
    // Item 2, "2, 4", is selected after the loop, so the box gives tracks 2 and 4.
    Tracks tracks;
    EXPECT_EQ(box.GetTracks(tracks), 2);
    EXPECT_EQ(tracks, (Tracks{2, 4}));
    box.SetCurSel(0);
    EXPECT_EQ(box.GetTracks(tracks), -1);   // "All Tracks"
}

TEST_F(LayoutBoxTest, EnterPostsOneLayoutRequestToTheFrame) {
    TypeAndEnter("1-2");
    EXPECT_EQ(frame->layouts, 1);
    Tracks tracks;
    EXPECT_EQ(box.GetTracks(tracks), 2);
    EXPECT_EQ(tracks, (Tracks{1, 2}));
    EXPECT_EQ(prompts.GetCount(), 0u);
    EXPECT_TRUE(beeps.empty());
}

TEST_F(LayoutBoxTest, ATextNamingNoTrackThereCanBeIsRefused) {
    // 3000 is above 2047: there is no request and no new item, only one prompt and an asterisk
    // beep.
    TypeAndEnter("1-3000");
    EXPECT_EQ(frame->layouts, 0);
    EXPECT_EQ(box.GetCount(), 2);   // nothing added
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_EQ(prompts.GetLast().text,
              "Please enter a valid combination of track numbers such as 1, 2, 3 or 1-3, 4, 5-10");
    EXPECT_EQ(beeps, (std::vector<UINT>{MB_ICONASTERISK}));
    // The whole text selected, to be typed over.
    const DWORD selection = box.GetEditSel();
    // The low word is the start and the high word the end: 0 to 6 spans all of "1-3000".
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 6);
    EXPECT_EQ(Text(), "1-3000");
}

// An invalid text that begins an existing item still selects that item: "1-99999999" begins item
// 2, so nothing is added and the count stays 3.
TEST_F(LayoutBoxTest, AnInvalidTextBeginningAnItemSelectsThatItem) {
    box.AddString("1-99999999 (old)");
    box.SetWindowText("1-99999999");
    EXPECT_EQ(box.ValidateSelection(), 1);
    EXPECT_EQ(box.GetCurSel(), 2);
    EXPECT_EQ(box.GetCount(), 3);
}

TEST_F(LayoutBoxTest, EnterIsNotTakenWhileTheListIsDroppedDown) {
    box.ShowDropDown(TRUE);
    ASSERT_TRUE(box.GetDroppedState());
    MSG enter;
    enter.hwnd = box.GetSafeHwnd();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    // With the list dropped down, Enter is not taken, so no request is posted and nothing is
    // added.
    EXPECT_FALSE(box.PreTranslateMessage(&enter));
    box.ShowDropDown(FALSE);
    messaging_test::PumpPending();
    EXPECT_EQ(frame->layouts, 0);
    EXPECT_EQ(box.GetCount(), 2);
}

}  // namespace
