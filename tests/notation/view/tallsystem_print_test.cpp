// A system taller than the page: scores of many staves print every staff,
// its name and its notes, going on over as many pages as a system needs,
// and the view shows the same pages; a staff group that fits on a page is
// not broken over two.
#include "model/conductorstaff.h"
#include "model/group.h"
#include "model/staff.h"
#include "notation/display/base.h"
#include "notation/view/cantrel.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/printpieces.h"
#include "tests/notation/view/pdf_support.h"
#include "tests/notation/view/printprogram_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

constexpr UINT IDR_TALL_MAIN = 29893;
constexpr UINT IDR_TALL_DOC = 29894;

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TALL_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TALL_DOC, kDocMenu);
STRING_TABLE({IDR_TALL_MAIN, "Tall"}, {IDR_TALL_DOC, "Tall systems"});

class TallSystemTest : public view_test::PrintProgram {
protected:
    TallSystemTest() : PrintProgram(IDR_TALL_MAIN, IDR_TALL_DOC) {}

    static ECConductorStaff* Staves(CCantrel* view) {
        return dynamic_cast<ECConductorStaff*>(Conductor(view)->GetTrack(TRACK_CONDUCTOR, 0, 0));
    }
};

// 14 and 40 staves of 8 bars of quarters: the PDF holds every staff's name
// and all its notes, on the pages the view's layout has (more than one page
// a system), and no staff is hidden in the view.
TEST_F(TallSystemTest, EveryStaffPrintsItsNameAndNotes) {
    using namespace pdf_support;
    if (!HavePdfTools())
        GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
    const char32_t notehead = MusicGlyphCode("noteheads.s2");
    if (notehead == 0)
        GTEST_SKIP() << "the music font or python3-fonttools is not installed (tools/setup)";
    for (int count : {14, 40}) {
        SCOPED_TRACE(count);
        const page_check::Piece piece = page_check::StavesPiece(count);
        CCantrel* view = OpenFile(page_check::PieceFile(piece));
        ASSERT_NE(view, nullptr);
        ECConductorStaff* staves = Staves(view);
        ASSERT_NE(staves, nullptr);
        ASSERT_EQ(staves->GetMaxStaffNumber(), count);
        for (int n = 1; n <= count; ++n) {
            DCctBase* display = NotationDisplayOf(staves->GetStaff(n, 0));
            ASSERT_NE(display, nullptr);
            EXPECT_FALSE(display->IsHidden()) << "staff " << n;
        }

        const QString path = PrintToPdf(view, QString("staves%1.pdf").arg(count));
        const PdfInfo info = ReadPdfInfo(path);
        EXPECT_EQ(info.pages, PageCount(view));
        // Three systems of bars, each over more than one page.
        EXPECT_GT(info.pages, 3);
        std::set<std::string> names;
        for (const PdfWord& word : ReadPdfWords(path))
            names.insert(word.text);
        for (const std::string& name : piece.names)
            EXPECT_TRUE(names.count(name)) << name;
        int heads = 0;
        for (const PdfText& text : ReadPdfTexts(path))
            if (text.family.find("Emmentaler") != std::string::npos)
                for (char32_t c : QString::fromStdString(text.text).toUcs4())
                    heads += c == notehead;
        EXPECT_EQ(heads, count * 8 * 4 + 1) << "every note and the metronome mark";
        std::printf("%d staves: %d pages\n", count, info.pages);
        drivers.pop_back();
        frame->SendMessage(WM_CLOSE);
    }
}

}  // namespace
