// A score window's page held to a fresh notation's (afreshpage_support.h).
#include "tests/notation/view/afreshpage_support.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "notation/display/conductormeasure.h"
#include "notation/view/cantrel.h"
#include "platform/ui/paint.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/renotation.h"

#include <cstdlib>
#include <memory>
#include <sstream>

namespace view_test {

namespace {

constexpr int kQuarter = 256;   // display ticks
// Layout units two pages may differ by and still read alike: rounding.
constexpr int kTolerance = 2;

}  // namespace

std::vector<Seen> PageOf(CCantrel& view, ECPerformance& performance, CDC& dc, bool ties) {
    // Places every event from the start of the piece to its end, so that the frames read below are
    // current even for pages not drawn yet.
    view.PositionEventsBetween(MCTime(), MCTime::TimeMax());
    std::vector<Seen> seen;
    ECConductor* conductor = performance.GetConductor();
    auto display = [](ECBase* event) { return dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0)); };
    auto frameOf = [&](ECBase* event) {
        CRect frame;
        if (DCctBase* shown = display(event))
            shown->GetFrame(&frame, 0);
        // Normalized so that frames compare corner by corner. An event with no notation display
        // gives the normalized default rect.
        frame.NormalizeRect();
        return frame;
    };
    // Measures are numbered from 1 and read until the conductor has none at that number. Measures
    // come first, then notes, then ties, because SamePage pairs elements by index.
    for (int number = 1;; ++number) {
        ECMeasure* column = conductor->GetMeasure(TRACK_CONDUCTOR, number);
        if (!column)
            break;
        auto* shown = dynamic_cast<DCctConductorMeasure*>(display(column));
        Seen measure{"bar " + std::to_string(number), CRect(), 0};
        if (shown) {
            const CPoint at = shown->GetPosition();
            // The frame has zero height: only the position and width are compared for a bar.
            measure.frame = CRect(at.x, at.y, at.x + shown->GetWidth(), at.y);
            CRect box;
            // The number is recorded only when a number frame is measured on `dc`. Otherwise it
            // stays 0, meaning none shown.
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
    // When `ties` is false, this loops over an empty vector, so no tie entries are added.
    for (ECBase* tie : ties ? doc_support::FindEvents(conductor, ET_TIE) : std::vector<ECBase*>{})
        seen.push_back({"tie from " + std::to_string(tie->GetTime()->GetTicks(kQuarter)), frameOf(tie)});
    return seen;
}

::testing::AssertionResult SamePage(const std::vector<Seen>& shown, const std::vector<Seen>& fresh) {
    std::ostringstream why;
    // A size difference is reported, but the loop below still pairs the elements of the shorter
    // length.
    if (shown.size() != fresh.size())
        why << "\n  " << shown.size() << " elements shown, " << fresh.size() << " in a fresh layout";
    auto near = [](const CRect& a, const CRect& b) {
        // Each edge may differ by at most kTolerance. For example, left edges of 100 and 102 pass,
        // while 100 and 103 fail.
        return std::abs(a.left - b.left) <= kTolerance && std::abs(a.right - b.right) <= kTolerance &&
               std::abs(a.top - b.top) <= kTolerance && std::abs(a.bottom - b.bottom) <= kTolerance;
    };
    auto text = [](const Seen& seen) {
        std::ostringstream out;
        out << seen.what << " at (" << seen.frame.left << ", " << seen.frame.top << ")-(" << seen.frame.right << ", "
            << seen.frame.bottom << ")";
        // A number of 0 is left out of the text, matching Seen's meaning of none shown.
        if (seen.number)
            out << " numbered " << seen.number;
        return out.str();
    };
    // Every mismatched pair is appended, so one failure lists all the differences.
    for (size_t i = 0; i < shown.size() && i < fresh.size(); ++i)
        if (shown[i].what != fresh[i].what || !near(shown[i].frame, fresh[i].frame) ||
            shown[i].number != fresh[i].number)
            why << "\n  shown " << text(shown[i]) << "\n  fresh " << text(fresh[i]);
    if (why.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page after Stop is not the page of the piece opened again:"
                                         << why.str();
}

::testing::AssertionResult ShowsWhatAFreshNotationShows(CCantrel& view, MCOpusDoc& document, bool ties) {
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    if (!renotation_check::ReadBack(document, *copy))
        return ::testing::AssertionFailure() << "the piece did not read back";
    std::vector<Seen> shown, fresh;
    // Both pages are measured on this one DC, prepared for `view`, so measure numbers use the same
    // mapping.
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    shown = PageOf(view, *document.GetBaseEvent(), dc, ties);
    // `fresh` is filled only inside the callback. If the callback is not called, it stays empty
    // and SamePage reports the size difference.
    renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& reopened, ECPerformance& piece) {
        fresh = PageOf(reopened, piece, dc, ties);
    });
    return SamePage(shown, fresh);
}

}  // namespace view_test
