// Marks placed from the palette on a score window's notes, printed on a
// recording printer (pagerecorder.h) and looked at by their ink against the
// ink of their notes: an arpeggio reaches over every head of its chord, two
// notes a third apart as well as more; a trill on a note under a slur
// stands over the slur's arc, after the click as in the piece reopened.
#include "model/notes.h"
#include "notation/view/cantrel.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_HANDPLACED_MAIN = 29711;
constexpr UINT IDR_HANDPLACED_DOC = 29712;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_HANDPLACED_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}},
                                 {MF_POPUP, 0, "&Notes", {{MF_STRING, ID_NOTES_SLUR, "&Slur Notes"}}}}};
MENU_RESOURCE(IDR_HANDPLACED_DOC, kDocMenu);

constexpr UINT kArpeggioButton = 31959;   // the palette's
constexpr UINT kTrillButton = 31963;
constexpr int Q = tool_test::kDivision;

using page_check::InkKind;

class HandPlacedMarksTest : public tool_test::MarkView {
protected:
    HandPlacedMarksTest() : MarkView(IDR_HANDPLACED_MAIN, IDR_HANDPLACED_DOC) {}

    // The event a recorded mark was drawn for; null outside the walk.
    static ECBase* OwnerOf(const page_check::Ink& ink) {
        auto* display = dynamic_cast<const DCctBase*>(ink.mark.element);
        return display ? const_cast<DCctBase*>(display)->GetOwner() : nullptr;
    }
    // The united box of the ink of `kind` drawn for `owner` (or, for a
    // notehead, for the notes under it); empty when none is.
    static QRectF InkOf(const std::vector<page_check::Ink>& all, InkKind kind, ECBase* owner) {
        QRectF box;
        for (const page_check::Ink& ink : all) {
            ECBase* of = OwnerOf(ink);
            if (ink.kind == kind && of && (of == owner || of->GetAncestor(owner->GetClassType(), 1) == owner))
                box = box.united(ink.mark.box);
        }
        return box;
    }

    // The recorded marks of the page, by kind.
    std::vector<page_check::Ink> Printed() {
        const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
        EXPECT_TRUE(recorded.printed);
        return page_check::ClassifyAll(recorded.marks);
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// 4/4: on beat 1 C4-E4, on beat 2 D4-E4 (a second), on beat 3 C4-E4-G4, on
// beat 4 C5-G5. An arpeggio clicked on each chord from the palette: its
// wavy line stands left of the heads and reaches from the top of the
// highest head to the foot of the lowest, within a tenth of a space.
// (Two notes a third apart once had one segment, beside the lower head.)
TEST_F(HandPlacedMarksTest, AnArpeggioReachesOverEveryHeadOfItsChord) {
    const std::vector<notation_test::PlayedNote> notes = {
        {60, 0, Q},     {64, 0, Q},     {62, Q, Q},     {64, Q, Q},     {60, 2 * Q, Q},
        {64, 2 * Q, Q}, {67, 2 * Q, Q}, {72, 3 * Q, Q}, {79, 3 * Q, Q},
    };
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, Q, notation_test::Meter{4, 2})));
    const std::vector<ECBase*> chords = All(ET_CHORD);
    ASSERT_EQ(chords.size(), 4u);
    for (ECBase* chord : chords) {
        palette.Choose(main, document, kArpeggioButton);
        Click(HeadPoint(chord->GetDescendant(ET_NOTE, 1)));
        Settle();
    }
    ASSERT_EQ(All(ET_ARPEGGIO).size(), chords.size());

    const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
    ASSERT_TRUE(recorded.printed);
    const std::vector<page_check::Ink> all = page_check::ClassifyAll(recorded.marks);
    for (ECBase* arpeggio : All(ET_ARPEGGIO)) {
        ECBase* chord = arpeggio->GetAncestor(ET_CHORD, 1);
        ASSERT_NE(chord, nullptr);
        std::vector<QRectF> heads;
        for (const page_check::Ink& ink : all)
            if (ink.kind == InkKind::Notehead && OwnerOf(ink) && OwnerOf(ink)->GetAncestor(ET_CHORD, 1) == chord)
                heads.push_back(ink.mark.box);
        ASSERT_GE(heads.size(), 2u);
        const double space = heads.front().height();
        QRectF reach;
        for (const QRectF& head : heads)
            reach = reach.united(head);
        const QRectF line = InkOf(all, InkKind::Other, arpeggio);
        const std::string what = "the arpeggio of the chord at beat " +
                                 std::to_string(chord->GetTime()->GetTicks(256) / 256 + 1) + " (line " +
                                 std::to_string(line.top()) + " to " + std::to_string(line.bottom()) + ", heads " +
                                 std::to_string(reach.top()) + " to " + std::to_string(reach.bottom()) + ")";
        ASSERT_FALSE(line.isEmpty()) << what;
        EXPECT_LE(line.right(), reach.left()) << what << ": left of the heads";
        EXPECT_LE(line.top(), reach.top() + space / 10) << what << ": up to the highest head";
        EXPECT_GE(line.bottom(), reach.bottom() - space / 10) << what << ": down to the lowest";
        EXPECT_LT(reach.top() - line.top(), space / 2) << what;
        EXPECT_LT(line.bottom() - reach.bottom(), space / 2) << what;
    }
}

// 4/4, quarters in bar 2 with stems down (a slur over them arches above
// the staff): D5 E5 E5 D5, and rising D5 E5 F#5 G#5, where the arc climbs
// past its left end's height. Slur Notes over them, then the palette's
// trill clicked on the second. The trill's sign stands over the arc, its
// ink clear of the slur's, on the page after the click as in the piece
// saved and opened again. (It stood on the arc: a trill cleared the notes
// alone.)
TEST_F(HandPlacedMarksTest, ATrillOnANoteUnderASlurStandsOverTheArc) {
    const struct {
        const char* name;
        std::vector<int> keys;
    } cases[] = {{"level", {74, 76, 76, 74}}, {"rising", {74, 76, 78, 80}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<notation_test::PlayedNote> notes;
        for (int i = 0; i < 12; ++i)
            notes.push_back({c.keys[i % 4], i * Q, Q});
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, Q, notation_test::Meter{4, 2})));
        std::vector<ECNote*> bar = Notes(2);
        ASSERT_EQ(bar.size(), 4u);
        SlurNotes(bar);
        ASSERT_EQ(All(ET_SLUR).size(), 1u);
        palette.Choose(main, document, kTrillButton);
        Click(HeadPoint(bar[1]));
        Settle();
        ASSERT_EQ(All(ET_TRILL).size(), 1u);

        const auto clear = [&](const char* when) {
            const std::vector<page_check::Ink> all = Printed();
            const QRectF sign = InkOf(all, InkKind::Other, All(ET_TRILL)[0]);
            QPainterPath arc;
            for (const page_check::Ink& ink : all)
                if (OwnerOf(ink) == All(ET_SLUR)[0])
                    arc.addPath(ink.mark.outline);
            ASSERT_FALSE(sign.isEmpty()) << when;
            ASSERT_FALSE(arc.isEmpty()) << when;
            QPainterPath box;
            box.addRect(sign);
            EXPECT_FALSE(arc.intersects(box)) << when << ": the trill's sign (" << sign.top() << " to "
                                              << sign.bottom() << ") on the slur's arc (from "
                                              << arc.boundingRect().top() << ")";
            EXPECT_LT(sign.bottom(), arc.boundingRect().top()) << when << ": over the arc";
        };
        clear("after the click");
        ASSERT_TRUE(SaveAndReopen(folder.File(std::string(c.name) + ".mmm")));
        clear("reopened");
        ClosePiece();
    }
}

}  // namespace
