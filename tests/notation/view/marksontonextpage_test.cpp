// Marks under a grand staff that run from the last system of a page onto
// the next, after the piece is printed. The print job places every element
// with the printer's measures, and the window measures them on the screen
// again and leaves them to be placed as it draws them; drawn again, the
// window shows the first page alone and places the mark there. The mark
// stands clear of the notes and their marks on the next page too: it reads
// them where the screen places them, as before the print, not where the
// print job left them (a trill under the lower staff stood a little higher
// on the printer, and the mark with it).
#include "model/basiccommands.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "model/preferences.h"
#include "model/staff.h"
#include "model/voicetrackactions.h"
#include "notation/display/split.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/insertview_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_NEXTPAGE_MAIN = 29413;
constexpr UINT IDR_NEXTPAGE_DOC = 29414;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_NEXTPAGE_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_NEXTPAGE_DOC, kDocMenu);

constexpr int Q = tool_test::kDivision;
constexpr int kBar = 3 * Q;   // 3/4
constexpr unsigned char kGrandStaff = 1;
constexpr unsigned char kCrescendo = 14;

// One system a page, for the fixture's lifetime: the piece's second system
// (bars 4 to 6) stands on page 2.
class OneSystemAPage {
public:
    OneSystemAPage() : m_before(LoadIntPreference(kSection, kKey, 5)) { SaveIntPreference(kSection, kKey, 1); }
    ~OneSystemAPage() { SaveIntPreference(kSection, kKey, m_before); }

private:
    static constexpr const char* kSection = "Settings\\Notation";
    static constexpr const char* kKey = "SystemsPerPage";
    int m_before;
};

// A grand staff in 3/4: the left hand's E3 struck on bar 3's last beat
// and held through bar 4, where the right hand holds C4 on its ledger line
// over it, leaving a trill on E3's tied part no room between the staves:
// the trill stands under the lower staff, the lowest ink of bar 4.
std::vector<uint8_t> HeldUnderMiddleC() {
    return notation_test::MelodyFile({{67, 2 * kBar + Q, 2 * Q}, {52, 2 * kBar + 2 * Q, Q + kBar},
                                      {60, 3 * kBar, kBar}, {64, 4 * kBar, 2 * Q}, {53, 4 * kBar, 2 * Q}},
                                     Q, {3, 2});
}

class MarksOntoTheNextPage : public tool_test::InsertView {
protected:
    MarksOntoTheNextPage() : InsertView(IDR_NEXTPAGE_MAIN, IDR_NEXTPAGE_DOC) {}

    // The piece opened as a file holding a grand staff opens, with a trill
    // on E3's tied part and `mark` under the staff from bar 3's second beat
    // to bar 5's.
    bool OpenWith(ECBase* mark) {
        const auto grand = [](MCOpusDoc* read) {
            if (auto* staff = dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
                staff->SetStaffType(kGrandStaff);
        };
        if (!OpenPiece(STATE_MODE_SELECT, HeldUnderMiddleC(), grand))
            return false;
        ECBase* staff = Measure(1)->GetAncestor(ET_STAFF, -1);
        const MCTime at(7.0f);
        mark->SetTime(&at);
        ACSetVoiceTrack place(staff->GetVoiceTrack()->GetTrack(), 0);
        place.Apply(mark);
        (new CCAdd(mark, staff))->Apply(performance);
        Settle();
        for (ECBase* found : doc_support::FindEvents(staff, ET_NOTE)) {
            auto* note = static_cast<ECNote*>(found);
            ECNote* head = CTie().GetHeadOfTie(note);
            if (!head || head == note)
                continue;
            auto* trill = new ECTrill(0);
            trill->SetTime(note->GetTime());
            trill->SetVoiceTrack(note->GetVoiceTrack());
            (new CCAddNoteModifier(trill, note))->Apply(performance);
            Settle();
            view->UpdateWindow();
            return true;
        }
        return false;
    }
    // The frames of the mark's pieces, one a system, every element of the
    // piece placed first.
    std::string PiecesOf(ECBase* mark) {
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        std::string pieces;
        auto* display = dynamic_cast<DCctSplit*>(NotationDisplayOf(mark));
        for (int i = 0; display && i < display->GetSplitCount(); ++i) {
            const CRect frame = display->GetPieceFrame(i);
            pieces += "x " + std::to_string(frame.left) + ".." + std::to_string(frame.right) + ", y " +
                      std::to_string(frame.bottom) + ".." + std::to_string(frame.top) + "; ";
        }
        return pieces;
    }

    OneSystemAPage onePerPage;
};

TEST_F(MarksOntoTheNextPage, StandAfterAPrintWhereTheyStoodBefore) {
    const struct {
        const char* name;
        std::function<ECBase*()> make;
    } cases[] = {
        {"hairpin", [] { return new ECDynamic(kCrescendo, MCTime(6.0f)); }},
        {"pedal", [] { return new ECPedal(0, MCTime(6.0f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ECBase* mark = c.make();
        ASSERT_TRUE(OpenWith(mark));
        ASSERT_EQ(view->GetPagenate().GetPages().GetPageCount(), 2);
        const std::string before = PiecesOf(mark);
        ASSERT_EQ(dynamic_cast<DCctSplit*>(NotationDisplayOf(mark))->GetSplitCount(), 2) << before;
        ASSERT_TRUE(page_check::RecordPrint(*view).printed);
        Settle();
        view->UpdateWindow();
        EXPECT_EQ(PiecesOf(mark), before);
        ClosePiece();
    }
}

}  // namespace
