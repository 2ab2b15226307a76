// Where the staff marks stand (markplaces.h).
#include "tests/notation/support/markplaces.h"

#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "notation/display/base.h"
#include "notation/view/cantrel.h"
#include "tests/notation/support/renotation.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <tuple>

namespace mark_places {
namespace {

constexpr int kTicks = 480;
constexpr int kMarkTypes[] = {ET_DYNAMIC, ET_LYRIC, ET_TEXT, ET_PEDAL, ET_TRANSPOSE, ET_CHORDSYMBOL};

auto Key(const MarkPlace& place) {
    return std::tie(place.staff, place.ticks, place.type, place.text);
}

std::string Describe(const MarkPlace& place) {
    std::ostringstream out;
    out << "type " << place.type << " on staff " << place.staff << " at tick " << place.ticks;
    if (!place.text.empty())
        out << " \"" << place.text << "\"";
    return out.str();
}

std::string Edges(const CRect& frame) {
    std::ostringstream out;
    out << "x " << frame.left << ".." << frame.right << ", y " << frame.top << ".." << frame.bottom;
    return out.str();
}

bool Near(const CRect& a, const CRect& b, int tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.right - b.right) <= tolerance &&
           std::abs(a.top - b.top) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

}  // namespace

std::vector<MarkPlace> PlacesOf(ECPerformance* performance) {
    std::vector<MarkPlace> places;
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor)
        return places;
    std::lock_guard lock(performance->GetLock());
    for (int n = 1; n <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++n) {
        ECTrack* staff = conductor->GetTrack(TRACK_STAFF, n, 0);
        if (!staff)
            continue;
        ACFindEvents find;
        for (int type : kMarkTypes)
            find.AddEvtType(type);
        find.Apply(staff);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
            ECBase* mark = find.GetEvents().GetNext(pos);
            const MCTime* time = mark->GetTime();
            if (!time)
                continue;
            MarkPlace place;
            place.type = mark->GetClassType();
            place.staff = n;
            place.ticks = time->GetTicks(kTicks);
            if (auto* text = dynamic_cast<ECText*>(mark))
                place.text = text->GetText();
            auto* display = dynamic_cast<DCctBase*>(mark->GetData(DK_NOTATION, 0));
            DCctBase* measure = NotationDisplayOf(conductor->GetMeasure(n, *time, 0, 1));
            if (display && !display->IsHidden()) {
                display->GetVirtualFrame(&place.page, 0);
                place.page.NormalizeRect();
                place.frame = place.page;
                if (measure)
                    place.frame.OffsetRect(-measure->GetVirtualPosition());
            }
            places.push_back(place);
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const MarkPlace& a, const MarkPlace& b) { return Key(a) < Key(b); });
    return places;
}

std::vector<MarkPlace> FreshPlaces(MCOpusDoc& reopened, CDC* layout) {
    std::vector<MarkPlace> places;
    renotation_check::NotateAfresh(reopened, layout, [&](CCantrel& view, ECPerformance& performance) {
        // Placed as a window placing what it draws: a view without one
        // leaves what the last layout moved waiting to be placed.
        view.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        places = PlacesOf(&performance);
    });
    return places;
}

::testing::AssertionResult SamePlaces(const std::vector<MarkPlace>& shown, const std::vector<MarkPlace>& fresh,
                                      int tolerance) {
    std::ostringstream differences;
    size_t i = 0, j = 0;
    while (i < shown.size() || j < fresh.size()) {
        if (j == fresh.size() || (i < shown.size() && Key(shown[i]) < Key(fresh[j]))) {
            differences << "\n  " << Describe(shown[i++]) << " is not in the fresh notation";
        } else if (i == shown.size() || Key(fresh[j]) < Key(shown[i])) {
            differences << "\n  " << Describe(fresh[j++]) << " of the fresh notation is not shown";
        } else {
            if (!Near(shown[i].frame, fresh[j].frame, tolerance))
                differences << "\n  " << Describe(shown[i]) << " stands at " << Edges(shown[i].frame)
                            << " from its measure, in a fresh notation at " << Edges(fresh[j].frame);
            ++i;
            ++j;
        }
    }
    if (differences.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "marks placed elsewhere than a fresh notation places them:"
                                         << differences.str();
}

}  // namespace mark_places
