// Staves reordered from Change Staff, with a file opened as the program
// opens it: a four-track, thirty-two bar file in 4/4, its first staff moved
// one place down. The page then draws what the reordered piece, saved and
// opened again, draws: every staff of the first system opens with its
// meter, on the screen's layout and in print.
#include "app/changestaffdlg.h"
#include "app/reorderpage.h"
#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/performance.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/mirror.h"
#include "model/staff.h"
#include "notation/display/mirror.h"
#include "notation/view/cantrel.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/menu.h"
#include "platform/ui/print.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/view/openedprogram_support.h"
#include "tests/platform/messaging_support.h"
#include "tests/support/smf_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_REORDER_MAIN = 29921;
constexpr UINT IDR_REORDER_DOC = 29922;

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_OPEN, "&Open..."}}}}};
MENU_RESOURCE(IDR_REORDER_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_REORDER_DOC, kDocMenu);
STRING_TABLE({IDR_REORDER_MAIN, "Reorder"}, {IDR_REORDER_DOC, "Reordered"});

constexpr int kDivision = 480;
constexpr int kBars = 32;
constexpr int kBar = 4 * kDivision;

// A song as a user's sequencer writes it: a named conductor track with the
// tempo and 4/4 at 0, then four named tracks (melody, chords, bass, drums)
// playing over all 32 bars.
std::vector<uint8_t> SongFile() {
    smf_support::Track conductor;
    conductor.Text(0, 3, "Song").Tempo(0, 500000).TimeSignature(0, 4, 2).KeySignature(0, 0, 0).End();
    smf_support::Track melody;
    melody.Text(0, 3, "Melody").Program(0, 0, 73);
    const int tune[] = {72, 74, 76, 77, 79, 77, 76, 74};
    for (int beat = 0; beat < kBars * 4; ++beat)
        melody.NoteOn(0, 0, tune[beat % 8], 90).NoteOff(kDivision, 0, tune[beat % 8]);
    melody.End();
    smf_support::Track chords;
    chords.Text(0, 3, "Piano").Program(0, 1, 0);
    for (int half = 0; half < kBars * 2; ++half) {
        chords.NoteOn(0, 1, 60, 70).NoteOn(0, 1, 64, 70).NoteOn(0, 1, 67, 70);
        chords.NoteOff(2 * kDivision, 1, 60).NoteOff(0, 1, 64).NoteOff(0, 1, 67);
    }
    chords.End();
    smf_support::Track bass;
    bass.Text(0, 3, "Bass").Program(0, 2, 33);
    for (int bar = 0; bar < kBars; ++bar)
        bass.NoteOn(0, 2, bar % 2 ? 43 : 36, 100).NoteOff(kBar, 2, bar % 2 ? 43 : 36);
    bass.End();
    smf_support::Track drums;
    drums.Text(0, 3, "Drums");
    for (int eighth = 0; eighth < kBars * 8; ++eighth) {
        const int key = eighth % 4 == 0 ? 36 : 42;
        drums.NoteOn(0, 9, key, 100).NoteOff(kDivision / 2, 9, key);
    }
    drums.End();
    return smf_support::File(1, kDivision).Add(conductor).Add(melody).Add(chords).Add(bass).Add(drums).GetBytes();
}

class ReorderedStavesTest : public view_test::OpenedProgram {
protected:
    ReorderedStavesTest() : OpenedProgram(IDR_REORDER_MAIN, IDR_REORDER_DOC) {}

    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }

    // Change Staff on its Reorder Staves page: the staff in row `row`
    // moved one place down, then OK.
    void MoveDown(MCOpusDoc* document, int row) {
        CDialogScript dialogs;
        dialogs.Queue(IDD_CHANGESTAFF, [row](CWnd& dialog) {
            auto* page = DYNAMIC_DOWNCAST(
                CReorderStavesPage,
                DYNAMIC_DOWNCAST(CChangeStaffDlg, &dialog)->GetPage(CChangeStaffDlg::PAGE_REORDER));
            ASSERT_NE(page, nullptr);
            page->GetList().SetCurSel(row);
            CDialogScript::Click(*page, IDC_REORDER_DOWN);
            CDialogScript::Click(dialog, IDOK);
        });
        CChangeStaffDlg dlg;
        EXPECT_EQ(dlg.Run(document), IDOK);
        messaging_test::PumpPending();
    }

    // For each staff, top down, how many meters the screen's layout shows
    // at the start of bar 1: mirrors of a meter whose drawing is still the
    // meter's own.
    static std::vector<int> MetersOpeningBarOne(ECConductor* conductor) {
        std::vector<int> shown;
        for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
            int meters = 0;
            ECMeasure* measure = conductor->GetMeasure(track, 1);
            MCEventList* children = measure ? measure->GetChildren() : nullptr;
            for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
                auto* mirror = dynamic_cast<ECMirror*>(children->GetNext(pos));
                ECBase* meter = mirror ? mirror->GetMirrorEvent() : nullptr;
                auto* display = mirror ? dynamic_cast<DCctMirror*>(mirror->GetData(DK_NOTATION, 0)) : nullptr;
                meters += meter && meter->GetClassType() == ET_METER && display && display->GetMirrorData();
            }
            shown.push_back(meters);
        }
        return shown;
    }

    // The meters' numbers printed on each page, as the heights they stand
    // at, top down: a numerator and a denominator a staff where a system
    // opens with its meter.
    static std::map<int, std::vector<int>> PrintedMeters(CCantrel* view) {
        const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
        EXPECT_TRUE(recorded.printed);
        std::map<int, std::vector<int>> rows;
        for (const page_check::InkMark& mark : recorded.marks)
            if (page_check::Classify(mark) == page_check::InkKind::Meter)
                rows[mark.page].push_back(static_cast<int>(mark.box.center().y()));
        for (auto& [page, ys] : rows)
            std::sort(ys.begin(), ys.end());
        return rows;
    }
};

TEST_F(ReorderedStavesTest, AStaffMovedDownLeavesEveryStaffItsMeterAsTheReopenedPieceDraws) {
    MCOpusDoc* document = OpenFile(WriteFile("song.mid", SongFile()));
    ASSERT_NE(document, nullptr);
    CCantrel* view = ScoreViewOf(document);
    ASSERT_NE(view, nullptr);
    ECConductor* conductor = document->GetBaseEvent()->GetConductor();
    ASSERT_EQ(conductor->GetMaxTrackNumber(TRACK_STAFF), 4);
    const std::map<int, std::vector<int>> opened = PrintedMeters(view);
    ASSERT_EQ(opened.count(1), 1u);
    ASSERT_EQ(opened.at(1).size(), 8u) << "the first system opens each staff with 4/4";

    ECStaff* first = static_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, 1, 0));
    MoveDown(document, 0);
    ASSERT_EQ(conductor->GetTrack(TRACK_STAFF, 2, 0), first);
    EXPECT_EQ(MetersOpeningBarOne(conductor), std::vector<int>(4, 1)) << "on the screen's layout";
    const std::map<int, std::vector<int>> reordered = PrintedMeters(view);
    EXPECT_EQ(reordered, opened) << "every staff keeps its meter where it stood";

    const std::string saved = dir.filePath("song.mmm").toStdString();
    document->GetHeader()->SetFormat(DF_NATIVE);
    ASSERT_TRUE(document->OnSaveDocument(saved.c_str()));
    document->OnCloseDocument();
    messaging_test::PumpPending();
    MCOpusDoc* reopened = OpenFile(saved);
    ASSERT_NE(reopened, nullptr);
    CCantrel* again = ScoreViewOf(reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PrintedMeters(again), reordered) << "the page reopening draws";
}

}  // namespace

