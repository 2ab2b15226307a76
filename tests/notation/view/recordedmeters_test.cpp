// Meters placed from the palette while the piece records: the measures they
// re-bar are laid out cheaply while the recording runs, and at Stop the page
// the window shows is the page the piece shows when it is opened again: the
// same systems, the same measure numbers over the same measures, notes and
// ties where a fresh layout puts them (a tie an arc beside its notes, not a
// stroke from where a note stood before the re-barring).
#include "model/basiccommands.h"
#include "model/meter.h"
#include "model/notes.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/view/afreshpage_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDR_RECORDED_METERS_MAIN = 29841;
constexpr UINT IDR_RECORDED_METERS_DOC = 29842;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_RECORDED_METERS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_RECORDED_METERS_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks

// An eight-bar scale of quarters in 4/4, C4 up to C5 and again.
std::vector<uint8_t> ScaleFile() {
    constexpr int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    std::vector<notation_test::PlayedNote> notes;
    for (int i = 0; i < 32; ++i)
        notes.push_back({keys[i % 8], i * tool_test::kDivision, tool_test::kDivision});
    return notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{4, 2});
}

class RecordedMetersTest : public tool_test::MarkView {
protected:
    RecordedMetersTest() : MarkView(IDR_RECORDED_METERS_MAIN, IDR_RECORDED_METERS_DOC) {}

    // The transport's state, as the document hands it to its views.
    void Transport(unsigned code) {
        SCBase state(code);
        document->UpdateAllViews(nullptr, code, &state);
        Settle();
        view->UpdateWindow();
    }

    void RecordMetersAndCompareWithAFreshLayout(bool ties);
};

// Records the scale with meters placed over it, stops, and compares the
// page with a fresh layout of the piece read back (its ties too when
// `ties`).
void RecordedMetersTest::RecordMetersAndCompareWithAFreshLayout(bool ties) {
    // Meters clicked over a bar of the 4/4 scale, in turn, each over the bar
    // as the page then draws it.
    struct Placed {
        int bar, numerator, denominator;
    };
    const struct {
        const char* name;
        std::vector<Placed> meters;
    } cases[] = {
        {"6/8 over bar 3", {{3, 6, 8}}},
        {"3/4 over bar 2, 6/8 over bar 5", {{2, 3, 4}, {5, 6, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Placed meter{};
        UsePrototype([&meter] {
            return new ECMeter(static_cast<unsigned char>(meter.numerator), static_cast<unsigned char>(meter.denominator), 2);
        });
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, ScaleFile()));
        // The recorder adds a staff for the record track, then records.
        auto* add = new CCAddTrack;
        add->AddMidiTrack(0, 1);
        add->SetSynchronous(1);
        add->Apply(performance);
        Transport(STATE_PERFORM_RECORD);
        ASSERT_TRUE(view->GetAutoNote().GetNotateInfo().IsRealTimeRecording());

        for (const Placed& placed : c.meters) {
            meter = placed;
            Click(NearDivision(placed.bar, kQuarter));
            Settle();
            view->UpdateWindow();
        }
        ASSERT_NE(Conductor()->GetMeterAtTime(MCTime(31.0f)), nullptr);
        ASSERT_EQ(Conductor()->GetMeterAtTime(MCTime(31.0f))->GetNumerator(), 6) << "6/8 placed";
        Transport(STATE_PERFORM_STOP);
        // The pointer off the staves: the meter tool shows no measure under
        // it selected, and nothing is drawn selected but what the selection
        // holds (nothing here).
        Move(CPoint(1, 1));

        EXPECT_TRUE(view_test::ShowsWhatAFreshNotationShows(*view, *document, ties));
        ClosePiece();
    }
}

TEST_F(RecordedMetersTest, AfterStopTheBarsAMeterRebarredWhileRecordingAreLaidOutAsOpenedAgain) {
    RecordMetersAndCompareWithAFreshLayout(false);
}

TEST_F(RecordedMetersTest, AfterStopTheTiesOfBarsAMeterRebarredWhileRecordingStandAsOpenedAgain) {
    RecordMetersAndCompareWithAFreshLayout(true);
}

}  // namespace
