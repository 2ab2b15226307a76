// Marks placed from the palette under a bass staff of low notes stand clear
// of the ink of the notes over them, and near them. A pedal mark: under low
// heads and their ledger lines, a beam under the staff, a chord's stem and
// a hairpin there; on the page after the clicks, after saving and
// reopening, and printed.
#include "interface/glyphbox/glyphbox.h"
#include "model/markings.h"
#include "model/notes.h"
#include "notation/display/pedal.h"
#include "notation/display/split.h"
#include "notation/layout/musicfont.h"
#include "notation/view/cantrel.h"
#include "notation/view/viewids.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_LOWBASS_MAIN = 29703;
constexpr UINT IDR_LOWBASS_DOC = 29704;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_LOWBASS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}},
                                 {MF_POPUP, 0, "&Notes", {{MF_STRING, ID_NOTES_SLUR, "&Slur Notes"}}}}};
MENU_RESOURCE(IDR_LOWBASS_DOC, kDocMenu);

// The palette's buttons.
constexpr UINT kCrescendoButton = 31996;
constexpr UINT kPedalButton = 32001;
constexpr UINT kTrillButton = 31963;
constexpr int kQuarter = 256;   // display ticks
constexpr int kBass = 2;        // the bass staff's track

// 4/4, three bars. The right hand C5 quarters throughout; the left hand:
// bar 1 C2 and D2 halves (two ledger lines under the staff), bar 2 four
// beamed eighths D3 E3 D3 E3 (stems down, the beam under the staff) and
// the chord D3 F3 a half (its stem down), bar 3 D3 whole (a hairpin goes
// under it).
std::vector<uint8_t> LowBassPiece() {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> right;
    for (int beat = 0; beat < 12; ++beat)
        right.push_back({72, beat * q, q});
    const std::vector<notation_test::PlayedNote> left = {
        {36, 0, 2 * q},          {38, 2 * q, 2 * q},
        {50, 4 * q, q / 2},      {52, 4 * q + q / 2, q / 2}, {50, 5 * q, q / 2}, {52, 5 * q + q / 2, q / 2},
        {50, 6 * q, 2 * q},      {53, 6 * q, 2 * q},
        {50, 8 * q, 4 * q},
    };
    return notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2});
}

class LowBassMarksTest : public tool_test::MarkView {
protected:
    LowBassMarksTest() : MarkView(IDR_LOWBASS_MAIN, IDR_LOWBASS_DOC) {}

    ECMeasure* Bass(int number) { return Conductor()->GetMeasure(kBass, number); }
    // Under the bass staff at a tick of a measure, device pixels: a space
    // and a half under its bottom line.
    CPoint UnderBass(int number, int tick) {
        const CRect lines = FrameOf(Bass(number));   // y grows upwards: top is the bottom line
        const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        return ToDevice(CPoint(BeatTop(number, tick).x + 20, lines.top - 3 * space / 2));
    }
    // The palette's mark dragged out by two clicks under the bass staff.
    ECBase* Place(UINT button, int type, int number, int from, int to) {
        const std::vector<ECBase*> before = All(type);
        palette.Choose(main, document, button);
        Click(UnderBass(number, from));
        Click(UnderBass(number, to));
        Settle();
        std::vector<ECBase*> now = All(type);
        std::erase_if(now, [&](ECBase* old) { return std::find(before.begin(), before.end(), old) != before.end(); });
        return now.size() == 1 ? now[0] : nullptr;
    }
    // The notes, accidentals, chords, beams and hairpins of the bass staff.
    std::vector<ECBase*> BassInk() {
        std::vector<ECBase*> ink;
        for (int type : {ET_NOTE, ET_ACCIDENTAL, ET_CHORD, ET_BEAM, ET_DYNAMIC})
            for (ECBase* element : All(type)) {
                ECBase* staff = element->GetAncestor(ET_STAFF, -1);
                if (staff && staff == Bass(1)->GetAncestor(ET_STAFF, -1))
                    ink.push_back(element);
            }
        return ink;
    }
    // Each mark of `type` (pedals, or hairpins) stands clear under the
    // other ink of its columns and no more than two spaces under the lowest
    // of it (or of the staff's bottom line). y grows upwards: a frame's top
    // is its lowest ink, its bottom its upper edge.
    void ExpectClearAndNear(int type, const char* when) {
        const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        const std::vector<ECBase*> marks = All(type);
        ASSERT_FALSE(marks.empty()) << when;
        for (ECBase* mark : marks) {
            const CRect drawn = FrameOf(mark);
            ASSERT_FALSE(drawn.IsRectEmpty()) << when;
            const int bar = Conductor()->GetMeasureNumberAtTime(*mark->GetTime());
            int lowest = FrameOf(Bass(bar)).top;
            const int system = NotationDisplayOf(Bass(bar))->GetVirtualPosition().y;
            for (ECBase* element : BassInk()) {
                const CRect frame = FrameOf(element);
                if (element == mark || frame.right <= drawn.left || frame.left >= drawn.right || frame.IsRectEmpty())
                    continue;
                // Only the ink of the mark's own system.
                DCctBase* in = NotationDisplayOf(element->GetAncestor(ET_MEASURE, -1));
                if (in && in->GetVirtualPosition().y != system)
                    continue;
                lowest = std::min(lowest, frame.top);
                EXPECT_LT(drawn.bottom, frame.top) << when << ": the mark (type " << type << ") of bar " << bar
                                                   << " reaches into the ink of type " << element->GetClassType();
            }
            EXPECT_GE(drawn.bottom, lowest - 2 * space)
                << when << ": the mark (type " << type << ") of bar " << bar << " stands far under its notes";
        }
    }
    void ExpectPedalsClearAndNear(const char* when) { ExpectClearAndNear(ET_PEDAL, when); }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// Pedals under the low halves of bar 1, the beamed eighths and the chord
// of bar 2, and a hairpin under bar 3: each stands under that ink, on the
// page, in the reopened file and printed.
TEST_F(LowBassMarksTest, APedalStandsUnderTheLowInkOfItsNotesAndAHairpin) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LowBassPiece()));
    ASSERT_NE(Place(kCrescendoButton, ET_DYNAMIC, 3, 0, 2 * kQuarter), nullptr);
    const struct {
        int bar;
        int from;
        int to;
    } pedals[] = {
        {1, 0, 3 * kQuarter}, {2, 0, kQuarter + kQuarter / 2}, {2, 2 * kQuarter, 3 * kQuarter}, {3, 0, 2 * kQuarter},
    };
    for (const auto& pedal : pedals)
        ASSERT_NE(Place(kPedalButton, ET_PEDAL, pedal.bar, pedal.from, pedal.to), nullptr) << "bar " << pedal.bar;
    ASSERT_EQ(All(ET_PEDAL).size(), 4u);
    ExpectPedalsClearAndNear("placed");

    ASSERT_TRUE(SaveAndReopen(folder.File("pedals.mmm")));
    ExpectPedalsClearAndNear("reopened");

    // Printed: no ink of a pedal on a head, stem, ledger line, beam or hairpin.
    const page_check::RecordedPages printed = page_check::RecordPrint(*view);
    ASSERT_TRUE(printed.printed);
    const std::vector<page_check::Ink> all = page_check::ClassifyAll(printed.marks);
    int pedalInk = 0;
    for (const page_check::Ink& pedal : all) {
        if (!dynamic_cast<const DCctPedal*>(pedal.mark.element))
            continue;
        ++pedalInk;
        for (const page_check::Ink& other : all) {
            using page_check::InkKind;
            if (other.mark.page != pedal.mark.page || dynamic_cast<const DCctPedal*>(other.mark.element))
                continue;
            if (other.kind != InkKind::Notehead && other.kind != InkKind::Stem && other.kind != InkKind::LedgerLine &&
                other.kind != InkKind::Beam && other.kind != InkKind::Dynamic)
                continue;
            const QRectF common = pedal.mark.box.intersected(other.mark.box);
            EXPECT_FALSE(common.width() > page_check::kTouch && common.height() > page_check::kTouch)
                << "printed pedal on " << page_check::KindName(other.kind) << " (" << other.element << ")";
        }
    }
    EXPECT_GE(pedalInk, 4) << "the pedals printed";
}

// A crescendo under the low halves of bar 1: it stands under their heads
// and ledger lines, near them, on the page and in the reopened file.
TEST_F(LowBassMarksTest, AHairpinStandsUnderTheLowHeadsOfItsBar) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LowBassPiece()));
    ASSERT_NE(Place(kCrescendoButton, ET_DYNAMIC, 1, 0, 3 * kQuarter), nullptr);
    ExpectClearAndNear(ET_DYNAMIC, "placed");
    ASSERT_TRUE(SaveAndReopen(folder.File("hairpin.mmm")));
    ExpectClearAndNear(ET_DYNAMIC, "reopened");
}

// Twelve bars of quarters, C5 in the right hand and D3 in the left, over
// several systems.
std::vector<uint8_t> LongPiece() {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> right;
    std::vector<notation_test::PlayedNote> left;
    for (int beat = 0; beat < 48; ++beat) {
        right.push_back({72, beat * q, q});
        left.push_back({50, beat * q, q});
    }
    return notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2});
}

// A crescendo under bar 2 of the bass staff, then C2 played into the bar
// under it: the hairpin goes down under the new note on the edit's own
// layout, and the systems stand as a fresh notation of the saved piece lays
// them out, with the room the lowered hairpin takes under the staff.
TEST_F(LowBassMarksTest, AHairpinGoesUnderANoteAddedOverItAndTheSystemsMakeRoomAsAfresh) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LongPiece()));
    ASSERT_NE(Place(kCrescendoButton, ET_DYNAMIC, 2, 0, 3 * kQuarter), nullptr);
    palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
    const CPoint at = PitchPointOn(kBass, 2, kQuarter, 36);
    Move(at);
    Click(at);
    Settle();
    const std::vector<ECBase*> notes = All(ET_NOTE);
    ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](ECBase* note) { return GetNoteKey(note) == 36; }))
        << "C2 played into bar 2";
    ExpectClearAndNear(ET_DYNAMIC, "after the note");

    std::vector<int> shown;
    int bars = 0;
    while (Bass(bars + 1))
        ++bars;
    ASSERT_GT(bars, 8);
    for (int number = 1; number <= bars; ++number)
        shown.push_back(NotationDisplayOf(Bass(number))->GetVirtualPosition().y);
    const std::vector<mark_places::MarkPlace> placed = mark_places::PlacesOf(performance);
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("low.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr);
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    std::vector<int> fresh;
    renotation_check::NotateAfresh(*reopened, &dc, [&](CCantrel& notated, ECPerformance& piece) {
        notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        for (int number = 1; number <= bars; ++number)
            fresh.push_back(NotationDisplayOf(piece.GetConductor()->GetMeasure(kBass, number))->GetVirtualPosition().y);
    });
    EXPECT_EQ(shown, fresh) << "the bass measures' heights on the page and in a fresh notation";
    std::unique_ptr<MCOpusDoc> again =
        SavedAndReopened(*document, folder.File("low2.mmm"), folder.File("copy2.mmm"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(mark_places::SamePlaces(placed, mark_places::FreshPlaces(*again, &dc), 15));
}

// A pedal under a bar of high bass notes, then a low note played into the
// bar under it: the pedal goes down under the new note's head and ledger
// lines on the edit's own layout, as a fresh notation places it.
TEST_F(LowBassMarksTest, APedalGoesUnderANoteAddedOverIt) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, LowBassPiece()));
    ASSERT_NE(Place(kPedalButton, ET_PEDAL, 3, 0, 3 * kQuarter), nullptr);
    const CRect before = FrameOf(All(ET_PEDAL)[0]);

    palette.Choose(main, document, IDC_SYMBOL_QUARTER_NOTE);
    const CPoint at = PitchPointOn(kBass, 3, kQuarter, 36);
    Move(at);
    Click(at);
    Settle();
    const std::vector<ECBase*> notes = All(ET_NOTE);
    ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](ECBase* note) { return GetNoteKey(note) == 36; }))
        << "C2 played into bar 3";
    EXPECT_LT(FrameOf(All(ET_PEDAL)[0]).bottom, before.bottom) << "the pedal went down";
    ExpectPedalsClearAndNear("after the note");
}

// A pedal over a bar of notes on the staff, ending on the bar line of a bar
// that opens on C sharp 2: its release sign stands at that bar's first
// column, over the sharp, and goes down under it as "Ped." goes under its
// own bar's ink.
TEST_F(LowBassMarksTest, APedalsReleaseOnABarLineStandsUnderTheNextBarsFirstNotes) {
    constexpr int q = tool_test::kDivision;
    const std::vector<notation_test::PlayedNote> right = {{72, 0, 4 * q}, {72, 4 * q, 4 * q}};
    const std::vector<notation_test::PlayedNote> left = {{50, 0, 2 * q}, {50, 2 * q, 2 * q}, {37, 4 * q, 4 * q}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2})));
    palette.Choose(main, document, kPedalButton);
    Click(UnderBass(1, 0));
    Click(UnderBass(2, 0));
    Settle();
    const std::vector<ECBase*> pedals = All(ET_PEDAL);
    ASSERT_EQ(pedals.size(), 1u);
    MCTime end = *pedals[0]->GetTime();
    end += *pedals[0]->GetDuration();
    ASSERT_EQ(end, *Bass(2)->GetTime()) << "the pedal ends on bar 2's line";
    ExpectPedalsClearAndNear("placed");
    ASSERT_TRUE(SaveAndReopen(folder.File("release.mmm")));
    ExpectPedalsClearAndNear("reopened");
}

// A pedal under the whole first system (three bars a system), and a trill
// clicked on F3 in its last bar, held through bar 4 into bar 5: the
// trill's line runs on over the second system's first two bars,
// above that system's staff. The pedal stays under its own system's notes,
// after the click and reopened: the line's piece in the system below is no
// ink of the bars over it.
TEST_F(LowBassMarksTest, APedalStaysUnderItsSystemWhenATrillLineOverItsLastBarRunsIntoTheNext) {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> right;
    for (int beat = 0; beat < 24; ++beat)
        right.push_back({72, beat * q, q});
    std::vector<notation_test::PlayedNote> left;
    for (int beat = 0; beat < 10; beat += 2)
        left.push_back({50, beat * q, 2 * q});
    left.push_back({53, 10 * q, 10 * q});   // tied on through bar 4 into bar 5
    for (int beat = 20; beat < 24; beat += 2)
        left.push_back({50, beat * q, 2 * q});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2})));
    ASSERT_NE(NotationDisplayOf(Bass(3))->GetY(), NotationDisplayOf(Bass(4))->GetY()) << "bar 4 opens a system";
    palette.Choose(main, document, kPedalButton);
    Click(UnderBass(1, 0));
    Click(UnderBass(3, 3 * kQuarter));
    Settle();
    ASSERT_EQ(All(ET_PEDAL).size(), 1u);
    // How far under the staff's bottom line (y grows upwards).
    const int before = FrameOf(All(ET_PEDAL)[0]).top - FrameOf(Bass(1)).top;

    ECBase* held = nullptr;
    for (ECBase* note : All(ET_NOTE))
        if (GetNoteKey(note) == 53 && note->GetAncestor(ET_MEASURE, -1) == Bass(3))
            held = note;
    ASSERT_NE(held, nullptr);
    palette.Choose(main, document, kTrillButton);
    Click(HeadPoint(held));
    Settle();
    const std::vector<ECBase*> trills = All(ET_TRILL);
    ASSERT_EQ(trills.size(), 1u);
    auto* line = dynamic_cast<DCctSplit*>(NotationDisplayOf(trills[0]));
    ASSERT_TRUE(line && line->GetSplitCount() == 2) << "the trill's line runs into the second system";
    EXPECT_EQ(FrameOf(All(ET_PEDAL)[0]).top - FrameOf(Bass(1)).top, before)
        << "the trill over the staff moved the pedal from under its staff";
    ExpectPedalsClearAndNear("after the trill");
    ASSERT_TRUE(SaveAndReopen(folder.File("trill.mmm")));
    ExpectPedalsClearAndNear("reopened");
}

// Nine bars, three systems of three, D3 halves under C5 quarters; a pedal
// under the second system, and Slur Notes over the last note of bar 3 and
// the last of bar 7: the slur has a piece in the first system and one in
// the third, and passes the second by. The pedal stays under its own
// system's notes, after the slur and reopened: the slur's piece in the
// third system is no ink of the second.
TEST_F(LowBassMarksTest, APedalStaysUnderItsSystemWhenASlurPassesItBy) {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> right;
    std::vector<notation_test::PlayedNote> left;
    for (int beat = 0; beat < 36; ++beat)
        right.push_back({72, beat * q, q});
    for (int beat = 0; beat < 36; beat += 2)
        left.push_back({50, beat * q, 2 * q});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::StavesFile({right, left}, q, notation_test::Meter{4, 2})));
    ASSERT_NE(NotationDisplayOf(Bass(4))->GetY(), NotationDisplayOf(Bass(7))->GetY()) << "bar 7 opens a system";
    palette.Choose(main, document, kPedalButton);
    Click(UnderBass(4, 0));
    Click(UnderBass(6, 3 * kQuarter));
    Settle();
    ASSERT_EQ(All(ET_PEDAL).size(), 1u);
    // How far under the staff's bottom line (y grows upwards).
    const int before = FrameOf(All(ET_PEDAL)[0]).top - FrameOf(Bass(4)).top;

    const auto lastOf = [&](int bar) {
        ECBase* last = nullptr;
        for (ECBase* note : All(ET_NOTE))
            if (note->GetAncestor(ET_MEASURE, -1) == Bass(bar) &&
                (!last || *last->GetTime() < *note->GetTime()))
                last = note;
        return last;
    };
    ASSERT_TRUE(lastOf(3) && lastOf(7));
    Select({lastOf(3), lastOf(7)});
    main->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
    Settle();
    const std::vector<ECBase*> slurs = All(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    auto* slur = dynamic_cast<DCctSplit*>(NotationDisplayOf(slurs[0]));
    ASSERT_TRUE(slur && slur->GetSplitCount() == 2) << "a piece in the first system and one in the third";
    EXPECT_EQ(FrameOf(All(ET_PEDAL)[0]).top - FrameOf(Bass(4)).top, before)
        << "the slur moved the pedal from under its staff";
    ExpectPedalsClearAndNear("after the slur");
    ASSERT_TRUE(SaveAndReopen(folder.File("slur.mmm")));
    ExpectPedalsClearAndNear("reopened");
}

}  // namespace
