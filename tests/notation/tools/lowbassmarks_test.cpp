// Marks placed from the palette under a bass staff of low notes stand clear
// of the ink of the notes over them, and near them. A pedal mark: under low
// heads and their ledger lines, a beam under the staff, a chord's stem and
// a hairpin there; on the page after the clicks, after saving and
// reopening, and printed.
#include "interface/glyphbox/glyphbox.h"
#include "model/markings.h"
#include "model/notes.h"
#include "notation/display/pedal.h"
#include "notation/layout/musicfont.h"
#include "notation/view/cantrel.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_LOWBASS_MAIN = 29703;
constexpr UINT IDR_LOWBASS_DOC = 29704;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_LOWBASS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_LOWBASS_DOC, kDocMenu);

// The palette's buttons.
constexpr UINT kCrescendoButton = 31996;
constexpr UINT kPedalButton = 32001;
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
    // Each pedal stands clear under the ink of its columns and no more than
    // two spaces under the lowest of it (or of the staff's bottom line).
    // y grows upwards: a frame's top is its lowest ink, its bottom its upper
    // edge.
    void ExpectPedalsClearAndNear(const char* when) {
        const int space = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        const std::vector<ECBase*> pedals = All(ET_PEDAL);
        ASSERT_FALSE(pedals.empty()) << when;
        for (ECBase* pedal : pedals) {
            const CRect mark = FrameOf(pedal);
            ASSERT_FALSE(mark.IsRectEmpty()) << when;
            const int bar = Conductor()->GetMeasureNumberAtTime(*pedal->GetTime());
            int lowest = FrameOf(Bass(bar)).top;
            for (ECBase* element : BassInk()) {
                const CRect frame = FrameOf(element);
                if (frame.right <= mark.left || frame.left >= mark.right || frame.IsRectEmpty())
                    continue;
                lowest = std::min(lowest, frame.top);
                EXPECT_LT(mark.bottom, frame.top) << when << ": the pedal of bar " << bar
                                                  << " reaches into the ink of type " << element->GetClassType();
            }
            EXPECT_GE(mark.bottom, lowest - 2 * space)
                << when << ": the pedal of bar " << bar << " stands far under its notes";
        }
    }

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

}  // namespace
