// Spellings as printed: a file read into a score window, notated, laid out
// and printed on a recording printer, its accidentals read by their music
// codes (shared/musicfont-codes.md).
#include "notation/display/accidental.h"
#include "notation/view/cantrel.h"
#include "platform/core/codepage.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/support/printpieces.h"
#include "tests/notation/view/printprogram_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDR_SPELLPRINT_MAIN = 29917;
constexpr UINT IDR_SPELLPRINT_DOC = 29918;

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_SPELLPRINT_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_SPELLPRINT_DOC, kDocMenu);
STRING_TABLE({IDR_SPELLPRINT_MAIN, "Spelled"}, {IDR_SPELLPRINT_DOC, "Spelled piece"});

// The music codes of a double flat or double sharp beside a note, their
// parenthesised and small forms.
constexpr unsigned char kDoubleFlat = 186;
constexpr unsigned char kDoubleSharp = 220;
constexpr unsigned char kParenthesisedDoubleSharp = 129;
constexpr unsigned char kParenthesisedDoubleFlat = 140;
constexpr unsigned char kSmallDoubleSharp = 93;
constexpr unsigned char kSmallDoubleFlat = 211;

bool IsDouble(unsigned char code) {
    for (unsigned char sign : {kDoubleFlat, kDoubleSharp, kParenthesisedDoubleSharp, kParenthesisedDoubleFlat,
                               kSmallDoubleSharp, kSmallDoubleFlat})
        if (code == sign)
            return true;
    return false;
}

class SpellingPrintTest : public view_test::PrintProgram {
protected:
    SpellingPrintTest() : PrintProgram(IDR_SPELLPRINT_MAIN, IDR_SPELLPRINT_DOC) {}
};

// Four tracks in C, the first a melody with sharps and flats that two parts
// play at once on one staff: every doubled note is written once on one
// letter, so the pages print accidentals, none of them double.
TEST_F(SpellingPrintTest, ADoubledLineInCPrintsNoDoubleAccidental) {
    for (uint32_t seed : {51u, 52u, 53u}) {
        SCOPED_TRACE(seed);
        CCantrel* view = OpenFile(page_check::PieceFile(page_check::DoubledPiece(seed)));
        ASSERT_NE(view, nullptr);
        const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
        ASSERT_TRUE(recorded.printed);
        int accidentals = 0;
        int doubles = 0;
        for (const page_check::InkMark& mark : recorded.marks) {
            std::string codes;
            if (!dynamic_cast<const DCctAccidental*>(mark.element) || !Utf8ToCp1252(mark.text, codes))
                continue;
            ++accidentals;
            for (unsigned char code : codes)
                doubles += IsDouble(code) ? 1 : 0;
        }
        EXPECT_GT(accidentals, 0);
        EXPECT_EQ(doubles, 0);
        drivers.pop_back();
        frame->SendMessage(WM_CLOSE);
    }
}

}  // namespace
