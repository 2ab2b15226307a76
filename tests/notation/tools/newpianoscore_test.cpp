// Marks placed on a File > New piano score (the program's piano template:
// one grand staff) after notes were entered on both of its staves with the
// palette's notes: a slur dragged over both hands joins the notes of both
// and runs between them, and a crescendo dragged between the staves stands
// between them.
#include "model/markings.h"
#include "model/measure.h"
#include "interface/glyphbox/glyphbox.h"
#include "notation/autonote/notekey.h"
#include "notation/display/dynamic.h"
#include "notation/display/measure.h"
#include "notation/display/slur.h"
#include "notation/view/cantrel.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_NEWPIANO_MAIN = 29945;
constexpr UINT IDR_NEWPIANO_DOC = 29946;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_NEWPIANO_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_NEWPIANO_DOC, kDocMenu);

// The palette's buttons.
constexpr UINT kSlurButton = 31944;
constexpr UINT kCrescendoButton = 31996;
constexpr int kQuarter = 256;   // display ticks
constexpr int kFirstLowerVoice = DCctMeasure::LOWER_HAND_FIRST_VOICE;
// The tester's bars: quarters C5 E5 D5 C5 over halves C3 G2.
constexpr int kTreble[] = {72, 76, 74, 72};
constexpr int kBass[] = {48, 43};

class NewPianoScoreTest : public tool_test::MarkView {
protected:
    NewPianoScoreTest() : MarkView(IDR_NEWPIANO_MAIN, IDR_NEWPIANO_DOC) {}

    // A File > New piano score with bars 1 and 3 entered through the
    // palette's quarter and half notes, clicked at their pitches.
    bool OpenWithBars() {
        view = OpenScore();
        document = view ? static_cast<MCOpusDoc*>(view->GetDocument()) : nullptr;
        const std::string path = std::string(STAFFWRIGHT_PROGRAM_FOLDER) + "/Templates/Piano.mmt";
        if (!document || !document->OnOpenDocument(path.c_str()) || !ShowOpened())
            return false;
        for (int number : {1, 3}) {
            palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
            for (int beat = 0; beat < 4; ++beat) {
                Click(PitchPoint(number, beat * kQuarter, kTreble[beat]));
                Settle();
            }
            palette.Choose(main, document, IDC_SYMBOL_HALF_NOTE);
            for (int half = 0; half < 2; ++half) {
                Click(PitchPoint(number, half * 2 * kQuarter, kBass[half]));
                Settle();
            }
        }
        Repaint();
        return Notes(1).size() == 6 && Notes(3).size() == 6;
    }
    // The notes of measure `number` of one hand, in time order.
    std::vector<ECNote*> HandNotes(int number, bool lower) {
        std::vector<ECNote*> notes;
        for (ECNote* note : Notes(number))
            if ((note->GetVoiceTrack()->GetVoice() >= kFirstLowerVoice) == lower)
                notes.push_back(note);
        std::stable_sort(notes.begin(), notes.end(),
                         [](ECNote* a, ECNote* b) { return *a->GetTime() < *b->GetTime(); });
        return notes;
    }
    // The staff lines of measure `number`: the upper staff's lowest line,
    // the lower staff's top and lowest lines (view units, y grows upwards).
    struct Lines {
        int upperLowest = 0;
        int lowerTop = 0;
        int lowerLowest = 0;
    };
    Lines LinesOf(int number) {
        auto* staff = dynamic_cast<DCctMeasure*>(NotationDisplayOf(Measure(number)));
        if (!staff)
            return {};
        return {staff->GetY() - (staff->GetHeight() + staff->GetLeftHandOffset()),
                staff->GetY() + staff->GetLeftHandOffset(), staff->GetY() - staff->GetHeight()};
    }
    // A device point at a tick of measure `number`, at view height `y`.
    CPoint At(int number, int tick, int y) { return ToDevice(CPoint(BeatTop(number, tick).x + 20, y)); }
    void Drag(CPoint from, CPoint to) {
        Move(from);
        Press(from);
        Move(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON);
        Move(to, MK_LBUTTON);
        Release(to);
        Settle();
        Repaint();
    }
    void Repaint() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// The slur dragged as a rectangle over bar 1 of both staves takes every
// note of both hands and runs between the staves, under the treble notes it
// starts and ends at and over the bass notes, as a slur over two staves of
// a played file does; the same once the piece is saved and opened again.
TEST_F(NewPianoScoreTest, ASlurDraggedOverBothStavesJoinsBothHandsBetweenTheStaves) {
    ASSERT_TRUE(OpenWithBars());
    palette.Choose(main, document, kSlurButton);
    const CRect measure = FrameOf(Measure(1));
    const std::vector<ECNote*> notes = Notes(1);
    int left = INT_MAX, right = INT_MIN;
    for (ECNote* note : notes) {
        left = std::min(left, FrameOf(note).left);
        right = std::max(right, FrameOf(note).right);
    }
    Drag(ToDevice(CPoint(left - 30, measure.bottom + 200)), ToDevice(CPoint(right + 30, measure.top - 200)));
    ASSERT_EQ(All(ET_SLUR).size(), 1u);
    int lowerHand = 0;
    for (ECBase* member : Members(All(ET_SLUR)[0]))
        lowerHand += member->GetVoiceTrack()->GetVoice() >= kFirstLowerVoice;
    EXPECT_EQ(Members(All(ET_SLUR)[0]).size(), notes.size()) << "every note of both hands";
    EXPECT_EQ(lowerHand, 2) << "the bass's two halves";

    const auto expectBetween = [&](const char* when) {
        // y grows upwards: a frame's top is its lowest ink.
        const CRect slur = FrameOf(All(ET_SLUR)[0]);
        const Lines lines = LinesOf(1);
        EXPECT_LT(slur.bottom, lines.upperLowest) << when << ": under the treble staff";
        EXPECT_GT(slur.top, lines.lowerTop) << when << ": over the bass staff";
        int highestBass = INT_MIN;
        for (ECNote* note : HandNotes(1, true))
            highestBass = std::max(highestBass, FrameOf(note).bottom);
        EXPECT_GT(slur.top, highestBass) << when << ": over the bass notes";
    };
    expectBetween("slurred");
    ASSERT_TRUE(SaveAndReopen(folder.File("slurred.mmm")));
    ASSERT_EQ(All(ET_SLUR).size(), 1u) << "the slur is kept";
    expectBetween("opened again");
}

// A crescendo dragged between the staves of bar 1 stands between them.
TEST_F(NewPianoScoreTest, ACrescendoDraggedBetweenTheStavesStandsBetweenThem) {
    ASSERT_TRUE(OpenWithBars());
    const Lines lines = LinesOf(1);
    const int middle = (lines.upperLowest + lines.lowerTop) / 2;
    palette.Choose(main, document, kCrescendoButton);
    Drag(At(1, 0, middle), At(1, 3 * kQuarter, middle));
    const std::vector<ECBase*> hairpins = All(ET_DYNAMIC);
    ASSERT_EQ(hairpins.size(), 1u);
    auto* display = dynamic_cast<DCctDynamic*>(NotationDisplayOf(hairpins[0]));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetLocation(), DCctDynamic::LOCATION_BETWEEN);
    // y grows upwards: a frame's top is its lowest ink.
    const CRect frame = FrameOf(hairpins[0]);
    EXPECT_LT(frame.bottom, lines.upperLowest);
    EXPECT_GT(frame.top, lines.lowerTop);
}

}  // namespace
