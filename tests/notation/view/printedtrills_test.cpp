// Trills on the printed page, with a file opened as the program opens it: a
// trill takes the room its sign needs over its staff where the sign is
// drawn, so a piece with trills, saved, opened again and printed, takes the
// pages the same piece takes without them.
#include "interface/document/opusdoc.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/modifiers.h"
#include "model/performance.h"
#include "notation/display/ornament.h"
#include "notation/view/cantrel.h"
#include "platform/ui/menu.h"
#include "platform/ui/print.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/printpieces.h"
#include "tests/notation/view/openedprogram_support.h"
#include "tests/notation/view/pdf_support.h"
#include "tests/notation/view/printprogram_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_TRILLS_MAIN = 29861;
constexpr UINT IDR_TRILLS_DOC = 29862;

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_OPEN, "&Open..."}}}}};
MENU_RESOURCE(IDR_TRILLS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TRILLS_DOC, kDocMenu);
STRING_TABLE({IDR_TRILLS_MAIN, "Trills"}, {IDR_TRILLS_DOC, "Trilled"});

class PrintedTrillsTest : public view_test::OpenedProgram {
protected:
    PrintedTrillsTest() : OpenedProgram(IDR_TRILLS_MAIN, IDR_TRILLS_DOC) {}

    void TearDown() override {
        SetProgramPrinter({});
        OpenedProgram::TearDown();
    }
    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    static int Pages(CCantrel* view) { return view->GetPagenate().GetPages().GetPageCount(); }
    // The pages of the view's layout, and of the PDF printed from it.
    std::pair<int, int> LaidAndPrinted(CCantrel* view, const char* name) {
        const QString pdf = dir.filePath(name);
        view_test::PrintViewToPdf(view, pdf);
        return {Pages(view), pdf_support::ReadPdfInfo(pdf).pages};
    }
    // A trill on the first note of a staff's bar, as the palette puts one
    // there: a copy of its button's prototype, whose face drawn on the
    // button left it in one piece.
    static void Trill(ECPerformance* performance, int staff, int bar) {
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(performance->GetConductor()->GetMeasure(staff, bar));
        ASSERT_FALSE(find.GetEvents().IsEmpty());
        ECBase* note = find.GetEvents().GetHead();
        auto* trill = new ECTrill(0);
        trill->SetTime(note->GetTime());
        trill->SetVoiceTrack(note->GetVoiceTrack());
        auto* display = dynamic_cast<DCctTrill*>(trill->GetData(DK_NOTATION, 1));
        ASSERT_NE(display, nullptr);
        display->SetSplit(0);
        (new CCAddNoteModifier(trill, note))->Apply(performance);
        messaging_test::PumpPending();
    }
};

// Eight bars on two staves, a trill over staff 1 in bar 2 and one over
// staff 2 in bar 7: saved, opened again and printed, on the one page the
// piece takes without them (before, each trill's system stood under half
// a page of white, the piece on two pages).
TEST_F(PrintedTrillsTest, APieceWithTrillsSavedAndOpenedAgainPrintsOnThePagesOfThePieceWithoutThem) {
    if (!pdf_support::HavePdfTools())
        GTEST_SKIP() << "the PDF tools are not installed (tools/setup)";
    MCOpusDoc* document = OpenFile(WriteFile("staves.mid", page_check::PieceFile(page_check::StavesPiece(2))));
    ASSERT_NE(document, nullptr);
    CCantrel* view = ScoreViewOf(document);
    ASSERT_NE(view, nullptr);
    const std::pair<int, int> plain = LaidAndPrinted(view, "plain.pdf");
    ASSERT_EQ(plain.second, plain.first);

    ASSERT_NO_FATAL_FAILURE(Trill(view->GetBaseEvent(), 1, 2));
    ASSERT_NO_FATAL_FAILURE(Trill(view->GetBaseEvent(), 2, 7));
    EXPECT_EQ(LaidAndPrinted(view, "before.pdf"), plain) << "before saving";
    const std::string saved = dir.filePath("trills.mmm").toStdString();
    document->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(document->OnSaveDocument(saved.c_str()));
    document->OnCloseDocument();
    messaging_test::PumpPending();

    MCOpusDoc* reopened = OpenFile(saved);
    ASSERT_NE(reopened, nullptr) << (prompts.GetCount() ? prompts.GetLast().text : std::string());
    CCantrel* again = ScoreViewOf(reopened);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(doc_support::FindEvents(again->GetBaseEvent(), ET_TRILL).size(), 2u);
    EXPECT_EQ(LaidAndPrinted(again, "reopened.pdf"), plain) << "saved and opened again";
}

}  // namespace
