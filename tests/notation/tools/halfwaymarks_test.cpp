// Marks placed from the palette on a played chord struck halfway between two
// marks of the measure's grid: the notation puts the chord on the later
// mark, after a rest on the earlier one, and a forte or a syllable clicked
// under it stands under its heads, not under the rest.
#include "model/textmarks.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/lyricbox_support.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDR_HALFWAY_MAIN = 29611;
constexpr UINT IDR_HALFWAY_DOC = 29612;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_HALFWAY_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_HALFWAY_DOC, kDocMenu);

constexpr UINT kForteButton = 31994;   // the palette's
constexpr UINT kLyricButton = 32000;
constexpr int kQuarter = 256;          // the file's ticks, and the page's
// The chord is struck 32 ticks after beat 2, halfway between its mark and
// the next sixteenth's: shown on the sixteenth, after a sixteenth rest.
constexpr int kStruck = kQuarter + 32;

// 3/4, played: F#4 on beat 1, then A4-C#5-E5 struck halfway into beat 2's
// first sixteenth, all three at once, and held into the next bar, then C5 and A4.
std::vector<uint8_t> HalfwayChordFile() {
    return notation_test::MelodyFile({{66, 4, 245},
                                      {73, kStruck, 720},
                                      {76, kStruck, 700},
                                      {69, kStruck, 600},
                                      {72, 1030, 250},
                                      {69, 1290, 240}},
                                     kQuarter, notation_test::Meter{3, 2});
}

class HalfwayMarksTest : public tool_test::MarkView {
protected:
    HalfwayMarksTest() : MarkView(IDR_HALFWAY_MAIN, IDR_HALFWAY_DOC) {}

    // The chord struck between the marks.
    ECBase* Chord() { return ChordAt(1, kStruck); }
    // Under the staff, at the chord's column.
    CPoint UnderTheChord() {
        const CRect band = ColumnBand(1);
        return CPoint(DeviceFrame(Chord()).CenterPoint().x, band.bottom + band.Height() / 2);
    }

    tool_test::PaletteBeside palette;
};

// A forte and a syllable clicked under the chord keep its played time and
// stand centred under its heads, clear of the rest before it.
TEST_F(HalfwayMarksTest, AForteAndASyllableStandUnderAChordShownOnTheLaterMark) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HalfwayChordFile()));
    ASSERT_NE(Chord(), nullptr);
    ASSERT_EQ(CountOf(1, ET_REST), 1) << "a sixteenth rest before the chord";

    palette.Choose(main, document, kForteButton);
    Click(UnderTheChord());
    Settle();
    palette.Choose(main, document, kLyricButton);
    Click(UnderTheChord());
    tool_test::TypeSyllable(view, "la");
    Settle();
    view->Invalidate(FALSE);
    view->UpdateWindow();

    const CRect chord = FrameOf(Chord());
    const int head = chord.Width();
    for (int type : {ET_DYNAMIC, ET_LYRIC}) {
        const std::vector<ECBase*> marks = All(type);
        ASSERT_EQ(marks.size(), 1u) << "type " << type;
        EXPECT_EQ(marks[0]->GetTime()->GetTicks(kQuarter), kStruck) << "type " << type;
        EXPECT_NEAR(FrameOf(marks[0]).CenterPoint().x, chord.CenterPoint().x, head / 2)
            << "type " << type << " centred under the chord's heads at " << chord.left << ".." << chord.right;
    }
}

}  // namespace
