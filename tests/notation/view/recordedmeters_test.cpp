// Meters placed from the palette while the piece records: the measures they
// re-bar are laid out cheaply while the recording runs, and at Stop the page
// the window shows is the page the piece shows when it is opened again: the
// same systems, the same measure numbers over the same measures, notes and
// ties where a fresh layout puts them (a tie an arc beside its notes, not a
// stroke from where a note stood before the re-barring).
#include "model/basiccommands.h"
#include "model/meter.h"
#include "model/notes.h"
#include "notation/display/conductormeasure.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/tools/markview_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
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
// Layout units two pages may differ by and still read alike: rounding.
constexpr int kTolerance = 2;

// An eight-bar scale of quarters in 4/4, C4 up to C5 and again.
std::vector<uint8_t> ScaleFile() {
    constexpr int keys[] = {60, 62, 64, 65, 67, 69, 71, 72};
    std::vector<notation_test::PlayedNote> notes;
    for (int i = 0; i < 32; ++i)
        notes.push_back({keys[i % 8], i * tool_test::kDivision, tool_test::kDivision});
    return notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{4, 2});
}

// What a reader sees of a page, element by element: each measure's place,
// width, system and number, each note's place (and whether it is drawn
// selected) and each tie's frame, in layout units.
struct Seen {
    std::string what;   // the element, named by its musical place
    CRect frame;
    int number = 0;     // a measure's number as shown, 0 when none is
};

// Measure numbers are measured on `dc`; the ties only when `ties`. Every
// page of `view` is first placed as drawing it places it: a tie stands in
// page points, and a layout that moves its measures leaves it to be placed
// again when its page is drawn, keeping meanwhile the place an earlier pass
// gave it.
std::vector<Seen> PageOf(CCantrel& view, ECPerformance& performance, CDC& dc, bool ties) {
    view.PositionEventsBetween(MCTime(), MCTime::TimeMax());
    std::vector<Seen> seen;
    ECConductor* conductor = performance.GetConductor();
    auto display = [](ECBase* event) { return dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0)); };
    auto frameOf = [&](ECBase* event) {
        CRect frame;
        if (DCctBase* shown = display(event))
            shown->GetFrame(&frame, 0);
        frame.NormalizeRect();
        return frame;
    };
    for (int number = 1;; ++number) {
        ECMeasure* column = conductor->GetMeasure(TRACK_CONDUCTOR, number);
        if (!column)
            break;
        auto* shown = dynamic_cast<DCctConductorMeasure*>(display(column));
        Seen measure{"bar " + std::to_string(number), CRect(), 0};
        if (shown) {
            const CPoint at = shown->GetPosition();
            measure.frame = CRect(at.x, at.y, at.x + shown->GetWidth(), at.y);
            CRect box;
            if (shown->GetMeasureNumberFrame(&dc, &box))
                measure.number = shown->GetMeasureIndex();
        }
        seen.push_back(measure);
    }
    for (ECBase* note : doc_support::FindEvents(conductor, ET_NOTE)) {
        DCctBase* shown = display(note);
        const char* selected = shown && shown->IsSelected() ? " drawn selected" : "";
        seen.push_back({"note at " + std::to_string(note->GetTime()->GetTicks(kQuarter)) + selected, frameOf(note)});
    }
    for (ECBase* tie : ties ? doc_support::FindEvents(conductor, ET_TIE) : std::vector<ECBase*>{})
        seen.push_back({"tie from " + std::to_string(tie->GetTime()->GetTicks(kQuarter)), frameOf(tie)});
    return seen;
}

// Success when both pages hold the same elements, each within the
// tolerance of its place on the other, and the same numbers; else every
// difference.
::testing::AssertionResult SamePage(const std::vector<Seen>& shown, const std::vector<Seen>& fresh) {
    std::ostringstream why;
    if (shown.size() != fresh.size())
        why << "\n  " << shown.size() << " elements shown, " << fresh.size() << " in a fresh layout";
    auto near = [](const CRect& a, const CRect& b) {
        return std::abs(a.left - b.left) <= kTolerance && std::abs(a.right - b.right) <= kTolerance &&
               std::abs(a.top - b.top) <= kTolerance && std::abs(a.bottom - b.bottom) <= kTolerance;
    };
    auto text = [](const Seen& seen) {
        std::ostringstream out;
        out << seen.what << " at (" << seen.frame.left << ", " << seen.frame.top << ")-(" << seen.frame.right << ", "
            << seen.frame.bottom << ")";
        if (seen.number)
            out << " numbered " << seen.number;
        return out.str();
    };
    for (size_t i = 0; i < shown.size() && i < fresh.size(); ++i)
        if (shown[i].what != fresh[i].what || !near(shown[i].frame, fresh[i].frame) ||
            shown[i].number != fresh[i].number)
            why << "\n  shown " << text(shown[i]) << "\n  fresh " << text(fresh[i]);
    if (why.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page after Stop is not the page of the piece opened again:"
                                         << why.str();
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

        std::vector<Seen> shown, fresh;
        std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
        ASSERT_TRUE(renotation_check::ReadBack(*document, *copy));
        {
            CClientDC dc(view);
            view->OnPrepareDC(&dc);
            shown = PageOf(*view, *performance, dc, ties);
            renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& reopened, ECPerformance& piece) {
                fresh = PageOf(reopened, piece, dc, ties);
            });
        }
        EXPECT_TRUE(SamePage(shown, fresh));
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
