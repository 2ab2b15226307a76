// Music > Change Staff > Transpose Staff on a score window: the page then
// draws what the transposed piece, saved and opened again, draws.
#include "app/changestaffdlg.h"
#include "app/transposepage.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/toolview_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDR_TRANSPOSED_MAIN = 29983;
constexpr UINT IDR_TRANSPOSED_DOC = 29984;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TRANSPOSED_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TRANSPOSED_DOC, kDocMenu);

constexpr int kQ = 256;

class TransposedStaffTest : public view_test::DragView {
protected:
    TransposedStaffTest() : DragView(IDR_TRANSPOSED_MAIN, IDR_TRANSPOSED_DOC) {}

    // Transpose Staff on the first staff, up by `semitones`, from the dialog.
    void Transpose(int semitones) {
        CDialogScript script;
        script.Queue(IDD_CHANGESTAFF, [semitones](CWnd& dialog) {
            CDialogScript::Choose(dialog, IDC_CHANGESTAFF_LIST, CChangeStaffDlg::PAGE_TRANSPOSE);
            CWnd* page = DYNAMIC_DOWNCAST(CChangeStaffDlg, &dialog)->GetPage(CChangeStaffDlg::PAGE_TRANSPOSE);
            CDialogScript::SetText(*page, IDC_TRANSPOSE_AMOUNT, std::to_string(semitones).c_str());
            CDialogScript::Click(dialog, IDOK);
        });
        CChangeStaffDlg dlg;
        ASSERT_EQ(dlg.Run(document), IDOK);
        Settle();
    }
};

// Eight bars of 4/4 on the grid: chords of quarters climbing the C major
// scale, some with a flat third, a second or a seventh, over a bass of
// half notes. Transposed up a semitone at a time, three times: the chords'
// accidentals come and go, and every head stands where a fresh notation of
// the transposed piece draws it (the bars kept the room of the accidentals
// they had lost, and their heads stood right of where reopening puts them).
TEST_F(TransposedStaffTest, EachTranspositionDrawsThePageAsReopened) {
    std::vector<notation_test::PlayedNote> chords;
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    for (int i = 0; i < 32; ++i) {
        chords.push_back({keys[i % 8], i * kQ, kQ});
        chords.push_back({keys[i % 8] + 4 - (i % 3 == 0), i * kQ, kQ});
        if (i % 2)
            chords.push_back({keys[i % 8] + 7, i * kQ, kQ});
        if (i % 4 == 1)
            chords.push_back({keys[i % 8] + 2, i * kQ, kQ});
    }
    std::vector<notation_test::PlayedNote> bass;
    for (int i = 0; i < 16; ++i)
        bass.push_back({48, i * 2 * kQ, 2 * kQ});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::StavesFile({chords, bass}, kQ, notation_test::Meter{4, 2})));
    ASSERT_TRUE(DrawnAsAfresh()) << "as opened";
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("transposed " + std::to_string(step) + " semitone(s)");
        Transpose(1);
        EXPECT_TRUE(DrawnAsAfresh());
    }
}

}  // namespace
