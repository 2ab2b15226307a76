// Marks placed from the palette on a played piece for two hands read from a
// MIDI file into two staves of their own (treble and bass). A crescendo
// dragged between the staves, and a forte clicked there, are the upper
// staff's and stand between the staves, wherever in the gap they were
// dropped, not under the bass staff. Pedal marks placed near one another
// under the bass staff (two begun at nearly the same note, one pressed
// again just as the other lets go) each stay readable, the later stepped
// under the earlier, and no lower than that: on the page, in the piece
// saved and reopened, and printed; one placed before another already
// there steps that one down until it is taken away again.
#include "interface/glyphbox/glyphbox.h"
#include "model/basiccommands.h"
#include "model/markings.h"
#include "model/staff.h"
#include "notation/display/dynamic.h"
#include "notation/display/pedal.h"
#include "notation/layout/musicfont.h"
#include "notation/view/cantrel.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_TWOHAND_MAIN = 29711;
constexpr UINT IDR_TWOHAND_DOC = 29712;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TWOHAND_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TWOHAND_DOC, kDocMenu);

// The palette's buttons.
constexpr UINT kForteButton = 31994;
constexpr UINT kCrescendoButton = 31996;
constexpr UINT kPedalButton = 32001;
constexpr int kTreble = 1;
constexpr int kBass = 2;
constexpr int kQuarter = 256;   // display ticks
// Layout units: a pixel of the screen at its zoom spans 15.
constexpr int kTolerance = 15;

// Four bars of 4/4 as two hands play them, each note a few ticks off its
// beat: the right hand eighths from C5 in bars 1 and 3 (stems down, beamed
// inside the staff) and C-E-G and D-F-A chords on the beats of bars 2 and
// 4; the left hand a low half with the octave above it, then C3-E3-G3.
// Bar 5 holds quarters, C5 over D3.
std::vector<uint8_t> TwoHandPiece() {
    constexpr int q = tool_test::kDivision;
    constexpr int kMelody[] = {72, 74, 76, 77, 79, 77, 76, 74, 72, 76, 79, 84, 83, 81, 79, 77};
    constexpr int kEarlyOrLate[] = {-7, 3, 5, -4, 8, 3, -7, 5};
    std::vector<notation_test::PlayedNote> right;
    std::vector<notation_test::PlayedNote> left;
    for (int bar = 0; bar < 4; ++bar) {
        const int start = bar * 4 * q;
        if (bar % 2 == 0) {
            for (int i = 0; i < 8; ++i)
                right.push_back({kMelody[(bar * 4 + i) % 16], std::max(0, start + i * q / 2 + kEarlyOrLate[i]),
                                 q / 2 - 20});
        } else {
            for (int beat = 0; beat < 4; ++beat)
                for (int key : beat % 2 == 0 ? std::vector<int>{72, 76, 79} : std::vector<int>{74, 77, 81})
                    right.push_back({key, start + beat * q + 3, q - 30});
        }
        const int low = bar % 2 == 0 ? 36 : 43;
        left.push_back({low, start + 4, 2 * q - 30});
        left.push_back({low + 12, start + 6, 2 * q - 30});
        for (int key : {48, 52, 55})
            left.push_back({key, start + 2 * q + 2, 2 * q - 60});
    }
    for (int beat = 16; beat < 20; ++beat) {
        right.push_back({72, beat * q + 4, q - 30});
        left.push_back({50, beat * q - 3, q - 30});
    }
    return notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2});
}

class TwoHandMarksTest : public tool_test::MarkView {
protected:
    TwoHandMarksTest() : MarkView(IDR_TWOHAND_MAIN, IDR_TWOHAND_DOC) {}

    ECMeasure* On(int track, int number) { return Conductor()->GetMeasure(track, number); }
    int StaffOf(ECBase* mark) {
        return Conductor()->GetTrackNumber(TRACK_STAFF, static_cast<ECStaff*>(mark->GetAncestor(ET_STAFF, -1)));
    }
    // The gap of bar `number` (y grows upwards): the treble staff's lowest
    // line and the bass staff's top line.
    struct Gap {
        int trebleLowestLine = 0;
        int bassTopLine = 0;
    };
    Gap GapOf(int number) { return {FrameOf(On(kTreble, number)).top, FrameOf(On(kBass, number)).bottom}; }
    // A point `fraction` of the way down the gap of bar `number`, at a tick, device pixels.
    CPoint InTheGap(int number, int tick, double fraction) {
        const Gap gap = GapOf(number);
        const int y = gap.trebleLowestLine - static_cast<int>((gap.trebleLowestLine - gap.bassTopLine) * fraction);
        return ToDevice(CPoint(BeatTop(number, tick).x + 20, y));
    }
    // Whether the bass staff's measure, with the room over its lines, holds
    // the device point: where a mark dropped would go to the bass staff by
    // the measure it was dropped on.
    bool OverTheBassLines(int number, const CPoint& device) {
        CRect room;
        NotationDisplayOf(On(kBass, number))->GetVirtualFrame(&room, 1);
        room.NormalizeRect();
        const int y = ToView(device).y;
        return y > FrameOf(On(kBass, number)).bottom && y <= room.bottom;
    }
    // A point a space and a half under the bass staff at a tick of bar `number`.
    CPoint UnderBass(int number, int tick) {
        const CRect lines = FrameOf(On(kBass, number));   // y grows upwards: top is the lowest line
        const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        return ToDevice(CPoint(BeatTop(number, tick).x + 20, lines.top - 3 * space / 2));
    }
    // The marks of `type` placed since `before` was taken.
    std::vector<ECBase*> Added(int type, const std::vector<ECBase*>& before) {
        std::vector<ECBase*> now = All(type);
        std::erase_if(now, [&](ECBase* old) { return std::find(before.begin(), before.end(), old) != before.end(); });
        return now;
    }
    // Every staff mark stands where a fresh notation of the piece saved and
    // read back puts it.
    void ExpectPlacedAsAfresh(const char* name) {
        const std::vector<mark_places::MarkPlace> placed = mark_places::PlacesOf(performance);
        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File(std::string(name) + ".mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        EXPECT_TRUE(mark_places::SamePlaces(placed, mark_places::FreshPlaces(*reopened, &dc), kTolerance));
    }

    // The palette's pedal placed by two clicks under the bass staff of bar
    // `bar`, from tick `from` to tick `to`; null when no one pedal went in.
    ECBase* PlacePedal(int bar, int from, int to) {
        const std::vector<ECBase*> before = All(ET_PEDAL);
        palette.Choose(main, document, kPedalButton);
        Click(UnderBass(bar, from));
        Click(UnderBass(bar, to));
        Settle();
        const std::vector<ECBase*> added = Added(ET_PEDAL, before);
        return added.size() == 1 ? added[0] : nullptr;
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// A crescendo dragged through the gap between the staves, and a forte
// clicked at the same height, on the room over the bass staff's lines: each
// is the treble staff's and stands between the staves, on the page and
// reopened. Dropped there, they used to go to the bass staff and hang
// under it.
TEST_F(TwoHandMarksTest, DynamicsDroppedBetweenTheStavesStandBetweenThem) {
    const struct {
        const char* where;
        double fraction;   // of the gap, from the treble staff down
    } heights[] = {{"the middle of the gap", 0.5}, {"a space over the bass staff", 0.85}};
    for (const auto& height : heights) {
        SCOPED_TRACE(height.where);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoHandPiece()));
        const CPoint from = InTheGap(1, kQuarter, height.fraction);
        const CPoint to = InTheGap(1, 3 * kQuarter, height.fraction);
        ASSERT_TRUE(OverTheBassLines(1, to)) << "dropped on the bass staff's measure";
        palette.Choose(main, document, kCrescendoButton);
        Move(from);
        Press(from);
        Move(CPoint((from.x + to.x) / 2, from.y), MK_LBUTTON);
        Move(to, MK_LBUTTON);
        Release(to);
        Settle();
        palette.Choose(main, document, kForteButton);
        Click(InTheGap(2, 0, height.fraction));
        Settle();

        const std::vector<ECBase*> dynamics = All(ET_DYNAMIC);
        ASSERT_EQ(dynamics.size(), 2u);
        for (bool reopened : {false, true}) {
            if (reopened)
                ASSERT_TRUE(SaveAndReopen(folder.File("dynamics.mmm")));
            for (ECBase* dynamic : All(ET_DYNAMIC)) {
                const int type = static_cast<ECDynamic*>(dynamic)->GetDynamicType();
                const int bar = Conductor()->GetMeasureNumberAtTime(*dynamic->GetTime());
                EXPECT_EQ(StaffOf(dynamic), kTreble) << "type " << type << (reopened ? ", reopened" : "");
                // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
                const Gap gap = GapOf(bar);
                const CRect frame = FrameOf(dynamic);
                EXPECT_LT(frame.bottom, gap.trebleLowestLine) << "type " << type << " under the treble staff";
                EXPECT_GT(frame.top, gap.bassTopLine) << "type " << type << " over the bass staff";
            }
        }
        ClosePiece();
    }
}

// The pedals of each case placed in turn by two clicks under the bass
// staff ({bar, from, to}, ticks into the bar). No two pedals' ink meets,
// and a pedal with no pedal before it in its way keeps the level it would
// have alone: on the page, where a fresh notation of the saved piece puts
// them, and printed. They used to print their signs over each other.
TEST_F(TwoHandMarksTest, PedalsPlacedNearOneAnotherStayReadable) {
    constexpr int q = kQuarter;
    struct Pedal {
        int bar, from, to;
    };
    const struct {
        const char* name;
        std::vector<Pedal> pedals;
        // Pairs (by time) that stand on one level: neither is in the
        // other's way.
        std::vector<std::pair<int, int>> level;
    } cases[] = {
        {"two begun near one note", {{1, 0, 2 * q}, {1, q / 2, 3 * q}}, {}},
        {"pressed again as each lets go", {{5, 0, q}, {5, q, 2 * q}, {5, 2 * q, 3 * q}}, {{0, 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoHandPiece()));
        std::vector<ECBase*> placed;
        for (const Pedal& pedal : test.pedals) {
            placed.push_back(PlacePedal(pedal.bar, pedal.from, pedal.to));
            ASSERT_NE(placed.back(), nullptr) << "bar " << pedal.bar << " from " << pedal.from;
        }
        // In time order, as the staff holds them.
        std::sort(placed.begin(), placed.end(),
                  [](ECBase* a, ECBase* b) { return *a->GetTime() < *b->GetTime(); });
        const auto expectReadable = [&](const std::vector<ECBase*>& pedals, const char* when) {
            ASSERT_EQ(pedals.size(), test.pedals.size()) << when;
            for (size_t i = 0; i < pedals.size(); ++i) {
                auto* mine = dynamic_cast<DCctPedal*>(NotationDisplayOf(pedals[i]));
                ASSERT_TRUE(mine && mine->GetSplitCount() == 1) << when;
                for (size_t j = 0; j < i; ++j) {
                    auto* other = static_cast<DCctPedal*>(NotationDisplayOf(pedals[j]));
                    CRect a = mine->GetPieceInk(0), b = other->GetPieceInk(0), common;
                    a.NormalizeRect();
                    b.NormalizeRect();
                    EXPECT_FALSE(common.IntersectRect(a, b))
                        << when << ": pedal " << i << " over pedal " << j;
                }
            }
            for (const auto& [first, second] : test.level)
                EXPECT_EQ(FrameOf(pedals[static_cast<size_t>(first)]).bottom,
                          FrameOf(pedals[static_cast<size_t>(second)]).bottom)
                    << when << ": pedals " << first << " and " << second << " on one level";
        };
        expectReadable(placed, "placed");
        ExpectPlacedAsAfresh("pedals");
        ASSERT_TRUE(SaveAndReopen(folder.File("reopened.mmm")));
        expectReadable(All(ET_PEDAL), "reopened");

        // Printed: no glyph or line of a pedal on another's.
        const page_check::RecordedPages printed = page_check::RecordPrint(*view);
        ASSERT_TRUE(printed.printed);
        std::vector<const page_check::InkMark*> pedalInk;
        for (const page_check::InkMark& mark : printed.marks)
            if (dynamic_cast<const DCctPedal*>(mark.element))
                pedalInk.push_back(&mark);
        EXPECT_GE(pedalInk.size(), 2 * test.pedals.size()) << "each pedal's sign and release printed";
        for (size_t i = 0; i < pedalInk.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const page_check::InkMark& a = *pedalInk[i];
                const page_check::InkMark& b = *pedalInk[j];
                if (a.element == b.element || a.page != b.page)
                    continue;
                const QRectF common = a.box.intersected(b.box);
                EXPECT_FALSE(common.width() > page_check::kTouch && common.height() > page_check::kTouch)
                    << "printed pedals over each other at " << common.x() << ", " << common.y();
            }
        ClosePiece();
    }
}

// A pedal placed before one already there, at nearly the same note: the
// one there steps down under it at once, as a fresh notation places it;
// the new one taken away again, it goes back up to where it stood.
TEST_F(TwoHandMarksTest, APedalPlacedBeforeAnotherStepsItDownUntilTakenAway) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoHandPiece()));
    ECBase* later = PlacePedal(1, kQuarter / 2, 3 * kQuarter);
    ASSERT_NE(later, nullptr);
    const CRect alone = FrameOf(later);

    ECBase* earlier = PlacePedal(1, 0, 2 * kQuarter);
    ASSERT_NE(earlier, nullptr);
    // y grows upwards: a frame's top is its lowest ink, its bottom its highest.
    EXPECT_LT(FrameOf(later).bottom, FrameOf(earlier).top) << "the pedal there stepped under the new one";
    ExpectPlacedAsAfresh("before");

    (new CCRemove(earlier))->Apply(performance);
    Settle();
    ASSERT_EQ(All(ET_PEDAL).size(), 1u);
    EXPECT_EQ(FrameOf(later), alone) << "back where it stood alone";
    ExpectPlacedAsAfresh("removed");
}

}  // namespace
