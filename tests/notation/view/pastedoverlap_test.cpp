// A note pasted at the end of a bar, held to the bar line, where the note
// after it is struck a little before that line and held through most of
// the next bar: the page after the paste is the page the piece read back
// shows.
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT IDR_PASTEDOVERLAP_MAIN = 29527;
constexpr UINT IDR_PASTEDOVERLAP_DOC = 29528;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_PASTEDOVERLAP_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_PASTEDOVERLAP_DOC, kDocMenu);

constexpr int kQuarter = 256;   // the file's ticks, and the page's
constexpr int kAb4 = 68, kBb4 = 70;

class PastedOverlapTest : public view_test::DragView {
protected:
    PastedOverlapTest() : DragView(IDR_PASTEDOVERLAP_MAIN, IDR_PASTEDOVERLAP_DOC) {}
};

// One treble staff in 4/4, played: C5, D5 and F#5 through bar 2; A-flat 4
// struck 32 ticks before bar 3 and held to its last beat, shown from the
// bar line as a dotted half; Bb4 in bar 4. Bb4 copied and pasted on bar
// 2's last beat sounds to the bar line, into A-flat 4's first ticks: the
// edit notates A-flat 4 again in bar 3 as the piece read back shows it, a
// dotted half, where the paste left it a half with nothing after it (its
// measure, holding none of the pasted note's span, was not looked at).
TEST_F(PastedOverlapTest, ANotePastedUpToTheBarLineNotatesTheNoteStruckJustBeforeIt) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile({{72, 1037, 368},
                                                                        {74, 1490, 286},
                                                                        {78, 1821, 263},
                                                                        {kAb4, 2016, 821},
                                                                        {65, 2834, 194},
                                                                        {74, 3038, 235},
                                                                        {kBb4, 3584, 256}},
                                                                       kQuarter, notation_test::Meter{})));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view));
    Select({NoteOf(kBb4)});
    CtrlKey('C');
    Click(StaffPoint(2, 3 * kQuarter) + CSize(0, -40));
    CtrlKey('V');
    Settle();

    std::vector<int> starts;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (GetPlayedKey(note) == kBb4)
            starts.push_back(note->GetTime()->GetTicks(kQuarter));
    ASSERT_EQ(starts, (std::vector<int>{1792, 3584})) << "pasted on bar 2's last beat";
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

}  // namespace
