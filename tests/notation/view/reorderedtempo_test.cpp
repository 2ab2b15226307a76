// Tempo marks over a two-hand piece, then Music > Change Staff > Reorder
// Staves with the right hand moved down: the left hand's staff stands on
// top, each bar opening with a bass octave whose stem reaches high over the
// staff. The conductor's marks stand over the new top staff clear of those
// stems and of each other in print, at the heights the piece reopened
// gives them.
#include "app/changestaffdlg.h"
#include "app/reorderpage.h"
#include "model/staff.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_REORDERTEMPO_MAIN = 29995;
constexpr UINT IDR_REORDERTEMPO_DOC = 29996;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_REORDERTEMPO_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_REORDERTEMPO_DOC, kDocMenu);

using notation_test::PlayedNote;
using page_check::InkKind;
constexpr int kQ = tool_test::kDivision;

constexpr int kBars = 8;

// Two hands in 4/4. Right hand: a bar of eighths, then a bar of C5-E5-G5
// and D5-F5-A5 quarters in turn. Left hand: each bar the octave G2-G3 a
// half (stem up, its tip three spaces over the staff), then G2-B2-D3 a half.
std::vector<uint8_t> TwoHandsFile() {
    const int tune[] = {72, 74, 76, 77, 79, 77, 76, 74};
    std::vector<PlayedNote> right, left;
    for (int bar = 0; bar < kBars; ++bar) {
        const int at = bar * 4 * kQ;
        for (int i = 0; i < 8 && bar % 2 == 0; ++i)
            right.push_back({tune[i], at + i * kQ / 2, kQ / 2});
        for (int beat = 0; beat < 4 && bar % 2 == 1; ++beat)
            for (int key : beat % 2 ? std::vector<int>{74, 77, 81} : std::vector<int>{72, 76, 79})
                right.push_back({key, at + beat * kQ, kQ});
        left.push_back({43, at, 2 * kQ});
        left.push_back({55, at, 2 * kQ});
        for (int key : {43, 47, 50})
            left.push_back({key, at + 2 * kQ, 2 * kQ});
    }
    return notation_test::StavesFile({right, left}, kQ, notation_test::Meter{4, 2});
}

// Whether two boxes share columns (device pixels), beyond a touch.
bool ShareColumns(const QRectF& a, const QRectF& b) {
    return a.right() > b.left() + page_check::kTouch && b.right() > a.left() + page_check::kTouch;
}

class ReorderedTempoTest : public tool_test::InsertView {
protected:
    ReorderedTempoTest() : InsertView(IDR_REORDERTEMPO_MAIN, IDR_REORDERTEMPO_DOC) {}

    // Change Staff's Reorder Staves page: the top staff moved one place
    // down, then OK.
    void MoveTopStaffDown() {
        CDialogScript dialogs;
        dialogs.Queue(IDD_CHANGESTAFF, [](CWnd& dialog) {
            auto* page = DYNAMIC_DOWNCAST(CReorderStavesPage, DYNAMIC_DOWNCAST(CChangeStaffDlg, &dialog)
                                                                  ->GetPage(CChangeStaffDlg::PAGE_REORDER));
            ASSERT_NE(page, nullptr);
            page->GetList().SetCurSel(0);
            CDialogScript::Click(*page, IDC_REORDER_DOWN);
            CDialogScript::Click(dialog, IDOK);
        });
        CChangeStaffDlg dlg;
        ASSERT_EQ(dlg.Run(document), IDOK);
        Settle();
    }

    // The tempo marks printed too close to the heads and stems under them
    // (less than a third of a staff space apart: a mark reads as standing
    // on a stem's tip) or over another tempo mark's ink, one line each.
    static std::string TempoMarksOnTheInk(CCantrel& view) {
        const page_check::RecordedPages recorded = page_check::RecordPrint(view);
        if (!recorded.printed)
            return "nothing printed";
        const std::vector<page_check::Ink> all = page_check::ClassifyAll(recorded.marks);
        double space = 0;
        std::map<std::pair<int, const CObject*>, QRectF> marks;   // a tempo mark's ink on a page
        for (const page_check::Ink& ink : all) {
            if (ink.kind == InkKind::Notehead && space == 0)
                space = ink.mark.box.height();
            if (ink.kind == InkKind::TempoMark) {
                QRectF& box = marks[{ink.mark.page, ink.mark.element}];
                box = box.isNull() ? ink.mark.box : box.united(ink.mark.box);
            }
        }
        std::ostringstream close;
        for (const auto& [at, box] : marks)
            for (const page_check::Ink& ink : all)
                if ((ink.kind == InkKind::Notehead || ink.kind == InkKind::Stem) && ink.mark.page == at.first &&
                    ShareColumns(ink.mark.box, box) && ink.mark.box.top() > box.top() &&
                    ink.mark.box.top() - box.bottom() < space / 3)
                    close << "\n    page " << at.first << ": a tempo mark's ink ends "
                          << (ink.mark.box.top() - box.bottom()) / space << " spaces over a "
                          << page_check::KindName(ink.kind);
        for (const page_check::Collision& collision : page_check::FindCollisions(recorded.marks))
            if (collision.first.kind == InkKind::TempoMark && collision.second.kind == InkKind::TempoMark)
                close << "\n    " << collision.Describe();
        return close.str();
    }

    // Each tempo mark's lowest and highest reach, view units, in the
    // marks' order (a fresh layout may space the measures otherwise).
    std::vector<std::pair<int, int>> TempoHeights() {
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        std::vector<std::pair<int, int>> heights;
        for (ECBase* mark : doc_support::FindEvents(Conductor(), ET_TEMPO))
            heights.emplace_back(FrameOf(mark).top, FrameOf(mark).bottom);
        return heights;
    }
};

// A tempo mark (60) and a fermata from the palette over the right hand's
// first chord of bar 2, the piece's own tempo mark over bar 1; then the
// right hand moved down.
TEST_F(ReorderedTempoTest, MarksOverTheNewTopStaffStandClearOfItsHighStems) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, TwoHandsFile()));
    constexpr UINT kFermataButton = 31958;
    constexpr UINT kTempoButton = 31998;
    tool_test::PaletteBeside palette;
    for (UINT button : {kTempoButton, kFermataButton}) {
        palette.Choose(main, document, button);
        Click(StaffPoint(2, 0));
        Settle();
    }
    ASSERT_EQ(doc_support::FindEvents(Conductor(), ET_TEMPO).size(), 3u) << "the piece's tempo, the mark, the fermata";
    EXPECT_EQ(TempoMarksOnTheInk(*view), "") << "before the staves change places";
    ECBase* right = Measure(1)->GetAncestor(ET_STAFF, -1);

    MoveTopStaffDown();
    ASSERT_EQ(Conductor()->GetMeasure(2, 1)->GetAncestor(ET_STAFF, -1), right) << "the right hand below";
    EXPECT_EQ(TempoMarksOnTheInk(*view), "") << "after the staves changed places";
    const std::vector<std::pair<int, int>> reordered = TempoHeights();

    file_test::TempFolder folder;
    ASSERT_TRUE(SaveAndReopen(folder.File("reordered.mmm")));
    EXPECT_EQ(TempoHeights(), reordered) << "the page after reordering is the page reopening draws";
}

}  // namespace
