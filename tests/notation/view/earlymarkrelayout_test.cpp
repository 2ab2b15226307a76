// A mark under a note struck a little before its bar line keeps the note's
// time, yet stands in the bar after, under the note. An edit laid out in
// two passes, the first over the bars before that bar line and the second
// from it, places the mark again with the bar it stands in: placed only in
// the first pass, it kept clear of ink the second pass takes away.
#include "notation/display/base.h"
#include "notation/display/inkreach.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

constexpr UINT IDR_EARLYMARK_MAIN = 29615;
constexpr UINT IDR_EARLYMARK_DOC = 29616;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_EARLYMARK_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_EARLYMARK_DOC, kDocMenu);

constexpr UINT kForteButton = 31994;   // the palette's
constexpr UINT kPedalButton = 32001;
constexpr int kQuarter = 256;          // the file's ticks, and the page's
constexpr int kBar = 3 * kQuarter;
// Layout units: a pixel of the screen at its zoom spans 15.
constexpr int kTolerance = 15;

class EarlyMarkRelayoutTest : public view_test::DragView {
protected:
    EarlyMarkRelayoutTest() : DragView(IDR_EARLYMARK_MAIN, IDR_EARLYMARK_DOC) {}

    // Every staff mark stands where a fresh notation of the piece, read
    // back, places it; the page as the edit left it.
    ::testing::AssertionResult MarksAsAfresh() {
        const std::vector<mark_places::MarkPlace> placed = mark_places::PlacesOf(performance);
        std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
        if (!renotation_check::ReadBack(*document, *copy))
            return ::testing::AssertionFailure() << "the piece did not read back";
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        return mark_places::SamePlaces(placed, mark_places::FreshPlaces(*copy, &dc), kTolerance);
    }

    // 3/4, played: `first` (C5 unless given), D5 and E5, then A4 struck 3
    // ticks before the second bar line, shown at bar 2's start, B4 and C5.
    bool OpenEarlyNotePiece(int first = 72) {
        const std::vector<notation_test::PlayedNote> notes = {{first, 0, 240},       {kD5, kQuarter, 240},
                                                              {76, 512, 240},        {kA4, kEarly, 240},
                                                              {71, kBar + 256, 240}, {72, kBar + 512, 240}};
        return OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{3, 2}));
    }
    // Under the staff at a tick of bar 2, device pixels: where the
    // palette's marks are clicked.
    CPoint UnderBar2(int tick) {
        const CRect band = ColumnBand(2);
        return CPoint(ToDevice(BeatTop(2, tick)).x, band.bottom + band.Height() / 3);
    }
    // The piece opened (OpenEarlyNotePiece), then a forte clicked under
    // A4, which takes A4's time. The forte, or null.
    ECBase* ForteUnderEarlyNote() { return OpenEarlyNotePiece() ? ClickForteUnderEarlyNote() : nullptr; }
    ECBase* ClickForteUnderEarlyNote() {
        ECNote* early = NoteOf(kA4);
        if (!early)
            return nullptr;
        palette.Choose(main, document, kForteButton);
        Click(CPoint(DeviceFrame(early).left, UnderBar2(0).y));
        Settle();
        const std::vector<ECBase*> fortes = doc_support::FindEvents(Conductor(), ET_DYNAMIC);
        if (fortes.size() != 1 || fortes[0]->GetTime()->GetTicks(kQuarter) != kEarly)
            return nullptr;
        BackToSelect();
        return fortes[0];
    }

    static constexpr int kA4 = 69, kD5 = 74, kC4 = 60, kE3 = 52;
    static constexpr int kEarly = kBar - 3;
    tool_test::PaletteBeside palette;
};

// 3/4, played: C5, D5 and E5, then A4 struck 3 ticks before the second bar
// line, shown at bar 2's start, B4 and C5. A forte clicked there takes
// A4's time. D5 dragged down to C4 on the eighth after bar 2's first beat
// goes into a second voice, which rests an eighth under A4. The drag lays
// out bar 1, which D5 left and which holds the forte's time, then bar 2:
// the forte, placed in the first pass, stood in the rest's ink, where a
// fresh notation places it under the rest.
TEST_F(EarlyMarkRelayoutTest, AForteUnderANoteStruckBeforeItsBarClearsTheRestADragBringsUnderIt) {
    ECBase* forte = ForteUnderEarlyNote();
    ASSERT_NE(forte, nullptr);
    ASSERT_TRUE(MarksAsAfresh());

    ECNote* dragged = NoteOf(kD5);
    CDragScript drag;
    DragSelected(drag, {dragged}, dragged, view, PitchPoint(2, kQuarter / 2, kC4), 0);
    ECNote* landed = NoteOf(kC4);
    ASSERT_NE(landed, nullptr);
    ASSERT_EQ(landed->GetTime()->GetTicks(kQuarter), kBar + kQuarter / 2) << "dropped beside A4";

    // The second voice C4 stands in rests an eighth under A4: the forte
    // stands clear of that rest, as a fresh notation places it (y grows
    // upwards: a frame's bottom is its upper edge).
    ECBase* rest = nullptr;
    for (ECBase* each : doc_support::FindEvents(Measure(2), ET_REST))
        if (each->GetVoiceTrack()->GetVoice() == landed->GetVoiceTrack()->GetVoice() &&
            each->GetTime()->GetTicks(kQuarter) == kBar)
            rest = each;
    ASSERT_NE(rest, nullptr) << "C4 in a voice of its own, resting under A4";
    EXPECT_LT(FrameOf(forte).bottom, FrameOf(rest).top);
    EXPECT_TRUE(MarksAsAfresh());
}

// The marks under the staff that a pedal mark keeps clear of are read with
// the bar each stands in: the forte under A4 with bar 2, where it is drawn
// (at the next system's start when bar 2 begins one), not with bar 1, which
// holds its time.
TEST_F(EarlyMarkRelayoutTest, AForteUnderANoteStruckBeforeItsBarIsReadWithTheBarItStandsIn) {
    ECBase* forte = ForteUnderEarlyNote();
    ASSERT_NE(forte, nullptr);
    const auto marksBottom = [&](int number) {
        CInkReach ink(INT_MIN / 2, INT_MAX / 2, CSize(0, 0));
        EXPECT_TRUE(ink.WalkMarks(Measure(number)));
        return ink.GetBottom();
    };
    EXPECT_EQ(marksBottom(1), INT_MAX) << "bar 1 holds the forte's time only";
    CRect drawn;
    NotationDisplayOf(forte)->GetVirtualFrame(&drawn, 0);
    drawn.NormalizeRect();
    EXPECT_EQ(marksBottom(2), drawn.top) << "bar 2 shows A4 and the forte under it";
}

// A pedal over bar 2's first two beats, placed before the forte is clicked
// under A4 (E3 opening bar 1 gives the staff room below for the forte, so
// the click is laid out in place, the systems not stacked again). The
// click places the forte in bar 2, though its time lies in bar 1: the
// pedal goes down under it there, as a fresh notation places it (it stayed
// where it stood before the forte, in the forte's ink).
TEST_F(EarlyMarkRelayoutTest, APedalGoesUnderAForteClickedUnderANoteStruckBeforeItsBar) {
    ASSERT_TRUE(OpenEarlyNotePiece(kE3));
    palette.Choose(main, document, kPedalButton);
    Click(UnderBar2(0));
    Click(UnderBar2(2 * kQuarter));
    Settle();
    BackToSelect();
    const std::vector<ECBase*> pedals = doc_support::FindEvents(Conductor(), ET_PEDAL);
    ASSERT_EQ(pedals.size(), 1u);
    ASSERT_TRUE(MarksAsAfresh());

    ECBase* forte = ClickForteUnderEarlyNote();
    ASSERT_NE(forte, nullptr);
    // y grows upwards: a frame's top is its lower edge.
    EXPECT_LT(FrameOf(pedals[0]).bottom, FrameOf(forte).top) << "the pedal stands under the forte";
    EXPECT_TRUE(MarksAsAfresh());
}

}  // namespace
