// A system taller than the page: scores of many staves print every staff,
// its name and its notes, drawn smaller until a system fits a page and
// going on over as many pages as a system needs past that, and the view
// shows the same pages.
#include "model/conductorstaff.h"
#include "model/group.h"
#include "model/staff.h"
#include "notation/display/base.h"
#include "notation/layout/pagelayout.h"
#include "notation/view/cantrel.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/printpieces.h"
#include "tests/notation/view/pdf_support.h"
#include "tests/notation/view/printprogram_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

    // Every case reads the printed PDF's words and music glyphs.
    void SetUp() override {
        PrintProgram::SetUp();
        if (!pdf_support::HavePdfTools())
            GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
        notehead = pdf_support::MusicGlyphCode("noteheads.s2");
        if (notehead == 0)
            GTEST_SKIP() << "the music font or python3-fonttools is not installed (tools/setup)";
    }

    static ECConductorStaff* Staves(CCantrel* view) {
        return dynamic_cast<ECConductorStaff*>(Conductor(view)->GetTrack(TRACK_CONDUCTOR, 0, 0));
    }

    // The PDF at `path` holds every name of `piece` and a notehead for each
    // of its notes (and the metronome mark's); answers its page count.
    int ExpectEveryStaff(const QString& path, const page_check::Piece& piece) const {
        using namespace pdf_support;
        std::set<std::string> words;
        for (const PdfWord& word : ReadPdfWords(path))
            words.insert(word.text);
        for (const std::string& name : piece.names)
            EXPECT_TRUE(words.count(name)) << name;
        size_t heads = 0;
        for (const PdfText& text : ReadPdfTexts(path))
            if (text.family.find("Emmentaler") != std::string::npos)
                for (char32_t c : QString::fromStdString(text.text).toUcs4())
                    heads += c == notehead;
        size_t notes = 1;
        for (const page_check::StaffNotes& staff : piece.staves)
            notes += staff.size();
        EXPECT_EQ(heads, notes) << "every note and the metronome mark";
        return ReadPdfInfo(path).pages;
    }

    // Runs the program on `song` with `--print-to target`, without a display
    // and in a home of its own (the program's default paper); answers its
    // exit code, -1 when it did not end by itself.
    int PrintFromTheCommandLine(const QString& song, const QString& target) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"})
            environment.remove(name);
        environment.insert("HOME", dir.filePath("home"));
        QDir().mkpath(environment.value("HOME"));
        program.setProcessEnvironment(environment);
        program.setProgram(QStringLiteral(STAFFWRIGHT_PROGRAM_FOLDER "/staffwright"));
        program.setArguments({"--print-to", song, target});
        program.start();
        const bool ended = program.waitForFinished(120000) && program.exitStatus() == QProcess::NormalExit;
        return ended ? program.exitCode() : -1;
    }

    char32_t notehead = 0;   // the quarter notehead's code in the music font
};

// 4, 14 and 40 staves of 8 bars of quarters: the PDF holds every staff's
// name and all its notes, on the pages the view's layout has, and no staff
// is hidden in the view. 4 staves print at their set size; 14 are drawn
// smaller, names and music alike, so that each of the three systems fits a
// page; 40 are drawn at the smallest size and each system goes on over more
// than one page. The names of a page stand one under another, apart.
TEST_F(TallSystemTest, EveryStaffPrintsItsNameAndNotes) {
    using namespace pdf_support;
    constexpr int INCH = MCPageLayout::UNITS_PER_INCH;
    double fullSizeName = 0;   // the height of a name at the set size (points)
    double margin = 0;         // where the names begin (points)
    for (int count : {4, 14, 40}) {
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
        const int units = view->GetPagenate().GetUnitsPerInch();
        {
            // On the screen a page of the layout is the paper's page at the
            // view's zoom, however many units to the inch it was laid out in.
            CClientDC dc(view);
            view->OnPrepareDC(&dc);
            CSize page(view->GetPagenate().GetPageLayout().GetPageRect().Size());
            dc.LPtoDP(&page);
            const CSize paper = MCPageLayout::GetPageLayout().GetPageRect().Size();
            EXPECT_NEAR(std::abs(page.cy), std::abs(paper.cy) * view->GetZoom() / INCH, 1);
            EXPECT_NEAR(std::abs(page.cx), std::abs(paper.cx) * view->GetZoom() / INCH, 1);
            // Page Down moves on by a page of the layout.
            EXPECT_EQ(view->GetPageScroll().cy, std::abs(view->GetPagenate().GetPageLayout().GetPageRect().Height()));
        }

        const QString path = PrintToPdf(view, QString("staves%1.pdf").arg(count));
        const int pages = ExpectEveryStaff(path, piece);
        EXPECT_EQ(pages, PageCount(view));
        // Three systems of bars: a page each when they fit one.
        if (count == 14)
            EXPECT_EQ(pages, 3);
        if (count == 40)
            EXPECT_GT(pages, 3);
        std::map<int, std::vector<PdfWord>> namesOnPage;
        for (const PdfWord& word : ReadPdfWords(path))
            if (word.text.rfind("Staff", 0) == 0)
                namesOnPage[word.page].push_back(word);

        // The names' size follows the staves'; they begin at the margin.
        ASSERT_FALSE(namesOnPage.empty());
        const PdfWord& name = namesOnPage.begin()->second.front();
        const double height = name.bottom - name.top;
        if (count == 4) {
            EXPECT_EQ(units, INCH);
            fullSizeName = height;
            margin = name.left;
        } else {
            EXPECT_GT(units, INCH);
            EXPECT_NEAR(height / fullSizeName, double(INCH) / units, 0.06);
            EXPECT_NEAR(name.left, margin, 1.0);
        }
        for (auto& [page, words] : namesOnPage) {
            std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) { return a.top < b.top; });
            for (size_t i = 1; i < words.size(); ++i)
                EXPECT_GE(words[i].top, words[i - 1].bottom) << "page " << page << ": " << words[i].text;
        }
        std::printf("%d staves: %d pages, %d units to the inch\n", count, pages, units);
        drivers.pop_back();
        frame->SendMessage(WM_CLOSE);
    }
}

// The program's --print-to of 14 and 40 staves of 8 bars: every name and
// every note, 14 staves a page a system, 40 over more pages; it says it
// printed (exit 0).
TEST_F(TallSystemTest, TheCommandLinePrintHoldsEveryStaff) {
    using namespace pdf_support;
    for (int count : {14, 40}) {
        SCOPED_TRACE(count);
        const page_check::Piece piece = page_check::StavesPiece(count);
        const QString song = dir.filePath(QString("staves%1.mid").arg(count));
        {
            const std::vector<uint8_t> bytes = page_check::PieceFile(piece);
            QFile file(song);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        const QString target = dir.filePath(QString("printed%1.pdf").arg(count));
        ASSERT_EQ(PrintFromTheCommandLine(song, target), 0);
        const int pages = ExpectEveryStaff(target, piece);
        if (count == 14)
            EXPECT_EQ(pages, 3);
        else
            EXPECT_GT(pages, 3);
    }
}

}  // namespace
