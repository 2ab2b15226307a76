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
#include "notation/display/conductormeasure.h"
#include "notation/display/inkreach.h"
#include "notation/display/pedal.h"
#include "notation/display/shownplace.h"
#include "notation/display/split.h"
#include "notation/layout/musicfont.h"
#include "notation/view/cantrel.h"
#include "tests/notation/support/renotation.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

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

std::string Edges(const std::vector<CRect>& pieces) {
    std::ostringstream out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const CRect& frame = pieces[i];
        out << (i ? "; " : "") << "x " << frame.left << ".." << frame.right << ", y " << frame.top << ".."
            << frame.bottom;
    }
    if (pieces.empty())
        out << "nowhere";
    return out.str();
}

bool Near(const std::vector<CRect>& a, const std::vector<CRect>& b, int tolerance) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].left - b[i].left) > tolerance || std::abs(a[i].right - b[i].right) > tolerance ||
            std::abs(a[i].top - b[i].top) > tolerance || std::abs(a[i].bottom - b[i].bottom) > tolerance)
            return false;
    return true;
}

// The staff measures of one system a mark is drawn in: the x of its left
// and right edges and the y of its lines.
struct SystemRun {
    int left = 0;
    int right = 0;
    int y = 0;
};

// The systems that staff `n`'s measures from `start` to `end` stand in, in
// order.
std::vector<SystemRun> SystemsOver(ECConductor* conductor, int n, const MCTime& start, const MCTime& end) {
    std::vector<SystemRun> runs;
    MCEventList measures;
    conductor->GetMeasures(n, start, end, measures);
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        DCctBase* display = NotationDisplayOf(measures.GetNext(pos));
        if (!display)
            continue;
        const CPoint at = display->GetVirtualPosition();
        if (runs.empty() || runs.back().y != at.y)
            runs.push_back({at.x, at.x, at.y});
        runs.back().right = at.x + display->GetWidth();
    }
    return runs;
}

// Where a time stands on staff `n`: the x of its place on its measure's
// ruler (`shown`: of the mark the measure shows it on, where a note struck
// then stands) and the y of that measure's lines; false outside the
// staff's measures or before they are laid out.
bool PlaceOfTime(ECConductor* conductor, int n, const MCTime& time, CPoint* at, bool shown = false) {
    DCctBase* measure = NotationDisplayOf(conductor->GetMeasure(n, time, 0, 1));
    auto* column =
        dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(conductor->GetMeasure(TRACK_CONDUCTOR, time, 0, 1)));
    if (!measure || !column)
        return false;
    *at = measure->GetVirtualPosition() + CSize(shown ? column->GetXForShownTime(time) : column->GetXForTime(time), 0);
    return true;
}

// The staff measures of staff `n` from `start` to `end` as {number, the y
// of their system} (markplaces.h).
std::vector<std::pair<int, int>> MeasuresOver(ECConductor* conductor, int n, const MCTime& start, const MCTime& end) {
    std::vector<std::pair<int, int>> over;
    MCEventList measures;
    conductor->GetMeasures(n, start, end, measures);
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        ECBase* measure = measures.GetNext(pos);
        DCctBase* display = NotationDisplayOf(measure);
        if (display && measure->GetTime())
            over.emplace_back(conductor->GetMeasureNumberBeforeTime(*measure->GetTime()),
                              display->GetVirtualPosition().y);
    }
    return over;
}

// Widens [start, end] on staff `n` to the whole systems its measures stand
// in: from the first measure of the first one to the start of the measure
// after the last one's end (MeasuresOver takes the measures before it).
void WidenToSystems(ECConductor* conductor, int n, MCTime* start, MCTime* end) {
    MCEventList measures;
    conductor->GetMeasures(n, MCTime(0.0f), MCTime::TimeMax(), measures);
    std::vector<std::pair<MCTime, int>> placed;   // each measure's time and its system's y
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        ECBase* measure = measures.GetNext(pos);
        if (DCctBase* display = NotationDisplayOf(measure); display && measure->GetTime())
            placed.emplace_back(*measure->GetTime(), display->GetVirtualPosition().y);
    }
    // The measure holding a time: the last begun by then.
    const auto holding = [&](const MCTime& time) {
        size_t k = 0;
        while (k + 1 < placed.size() && !(time < placed[k + 1].first))
            ++k;
        return k;
    };
    if (placed.empty())
        return;
    size_t first = holding(*start);
    while (first > 0 && placed[first - 1].second == placed[first].second)
        --first;
    size_t last = holding(*end);
    while (last + 1 < placed.size() && placed[last + 1].second == placed[last].second)
        ++last;
    *start = std::min(*start, placed[first].first);
    *end = std::max(*end, last + 1 < placed.size() ? placed[last + 1].first : MCTime::TimeMax());
}

// The times of the staff measures whose breaking into systems decides where
// `mark`, over [start, end], stands. Its own; for a syllable, those of its
// whole system, under whose lowest notes its line stands; for a pedal, also
// those of the ties, slurs and hairpins over its measures, whose pieces it
// stands under and which a layout that breaks their measures otherwise
// shapes otherwise.
void DecidingTimes(ECConductor* conductor, int n, ECBase* mark, MCTime* start, MCTime* end) {
    if (mark->GetClassType() == ET_LYRIC) {
        WidenToSystems(conductor, n, start, end);
        return;
    }
    auto* pedal = mark->GetClassType() == ET_PEDAL ? dynamic_cast<DCctPedal*>(NotationDisplayOf(mark)) : nullptr;
    MCTime from, to;
    if (!pedal || !pedal->GetInkTimes(&from, &to))
        return;
    ECBase* staff = mark->GetAncestor(ET_STAFF, -1);
    MCEventList* children = staff ? staff->GetChildren() : nullptr;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        MCTime first, last;
        if (DCctPedal::StaffInkTimes(conductor, n, children->GetNext(pos), &first, &last) && first < to &&
            !(last < from)) {
            *start = std::min(*start, first);
            *end = std::max(*end, last);
        }
    }
}

// The pieces of a drawn mark, each from where it is read, and for a
// dynamic at one time the lowest ink over its columns (markplaces.h).
std::vector<CRect> PiecesOf(ECConductor* conductor, int n, ECBase* mark, DCctBase& display, int* inkBelow) {
    const MCTime start = *mark->GetTime();
    auto* span = dynamic_cast<DCctSplit*>(&display);
    const MCTime* duration = mark->GetDuration();
    const bool point = !span || span->GetSplitCount() == 0 || !duration || *duration <= MCTime(0.0f);
    // A mark at one time (a syllable, a forte) stands under the note of its
    // time: read from where the measure shows that time, as the note is. A
    // syllable stands in a measure of its own, which shows a note struck a
    // hair before it on its first mark: read from there. So does any mark
    // on a note struck a little before its bar line: the bar after shows
    // the note, and the mark, at its start.
    CPoint from;
    MCTime at = ShownTimeOn(conductor, n, start);
    ECBase* drawnIn = point ? DCctConductorMeasure::FindMeasureParent(mark) : nullptr;
    if (drawnIn && drawnIn->GetTime() && at < *drawnIn->GetTime())
        at = *drawnIn->GetTime();
    if (!PlaceOfTime(conductor, n, at, &from, point))
        return {};
    if (point) {
        CRect frame;
        display.GetVirtualFrame(&frame, 0);
        frame.NormalizeRect();
        // The ink its staff measure draws over its columns, as the page's
        // frames stand now: in page coordinates, as the mark's frame.
        CInkReach ink(frame.left, frame.right, CSize(0, 0));
        if (mark->GetClassType() == ET_DYNAMIC && ink.Walk(conductor->GetMeasure(n, at, 0, 1), 0) &&
            ink.GetBottom() != INT_MAX)
            *inkBelow = ink.GetBottom() - from.y;
        frame.OffsetRect(-from);
        return {frame};
    }
    MCTime end = start;
    end += *duration;
    const std::vector<SystemRun> systems = SystemsOver(conductor, n, at, end);
    CPoint to;
    const bool endShown = PlaceOfTime(conductor, n, end, &to);
    std::vector<CRect> pieces;
    for (int i = 0; i < span->GetSplitCount(); ++i) {
        CRect frame = span->GetPieceFrame(i);
        frame.NormalizeRect();
        const size_t k = static_cast<size_t>(i);
        const SystemRun system = k < systems.size() ? systems[k] : SystemRun{};
        const bool last = i + 1 == span->GetSplitCount();
        frame.left -= i == 0 ? from.x : system.left;
        frame.right -= last && endShown && to.y == system.y ? to.x : system.right;
        frame.top -= system.y;
        frame.bottom -= system.y;
        pieces.push_back(frame);
    }
    return pieces;
}

// Whether two placings of a dynamic at one time differ only in a height
// each layout's own ink accounts for: the lower stands clear of its ink
// and no further from it than the higher does from its own, which it also
// clears (y grows upwards: a frame's bottom is the top of its ink). When
// the higher has no ink over its columns (the edit's refit spaced the bar
// otherwise than a fresh layout, and brought a rest of another column
// under the mark), the lower stands just clear of its own: within half a
// space of it.
bool LoweredUnderItsInk(const MarkPlace& shown, const MarkPlace& fresh, int tolerance) {
    if (shown.pieces.size() != 1 || fresh.pieces.size() != 1)
        return false;
    const CRect& a = shown.pieces.front();
    const CRect& b = fresh.pieces.front();
    if (std::abs(a.left - b.left) > tolerance || std::abs(a.right - b.right) > tolerance ||
        std::abs(a.Height() - b.Height()) > tolerance)
        return false;
    const MarkPlace& lower = a.bottom < b.bottom ? shown : fresh;
    const MarkPlace& higher = a.bottom < b.bottom ? fresh : shown;
    if (lower.inkBelow == INT_MAX)
        return false;
    const int lowerGap = lower.inkBelow - lower.pieces.front().bottom;
    if (higher.inkBelow == INT_MAX)
        return lowerGap >= -tolerance &&
               lowerGap <= MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 2 + tolerance;
    const int higherGap = higher.inkBelow - higher.pieces.front().bottom;
    return lowerGap >= -tolerance && higherGap >= -tolerance && lowerGap <= higherGap + tolerance;
}

// Whether two placings of a mark differ only in a height the heads or
// rests the two layouts draw otherwise account for: each piece as wide, as
// tall and no more than `apart` higher or lower.
bool MovedWithWhatIsDrawnOtherwise(const MarkPlace& shown, const MarkPlace& fresh, int apart, int tolerance) {
    if (apart <= 0 || shown.pieces.size() != fresh.pieces.size())
        return false;
    for (size_t k = 0; k < shown.pieces.size(); ++k) {
        const CRect& a = shown.pieces[k];
        const CRect& b = fresh.pieces[k];
        if (std::abs(a.left - b.left) > tolerance || std::abs(a.right - b.right) > tolerance ||
            std::abs(a.Height() - b.Height()) > tolerance || std::abs(a.bottom - b.bottom) > apart + tolerance)
            return false;
    }
    return true;
}

// How far a dynamic at one time stands below the ink of its columns, to
// say so; else nothing.
std::string InkGap(const MarkPlace& place) {
    if (place.inkBelow == INT_MAX || place.pieces.size() != 1)
        return std::string();
    return " (" + std::to_string(place.inkBelow - place.pieces.front().bottom) + " below the ink of its columns)";
}

}  // namespace

// Whether two layouts break the measures into systems alike (their widths
// and the systems' heights may differ).
bool BrokenAlike(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool newSystemA = i > 0 && a[i].second != a[i - 1].second;
        const bool newSystemB = i > 0 && b[i].second != b[i - 1].second;
        if (a[i].first != b[i].first || newSystemA != newSystemB)
            return false;
    }
    return true;
}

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
            if (display && !display->IsHidden()) {
                display->GetVirtualFrame(&place.page, 0);
                place.page.NormalizeRect();
                place.pieces = PiecesOf(conductor, n, mark, *display, &place.inkBelow);
                MCTime from = ShownTimeOn(conductor, n, *time);
                MCTime end = *time;
                if (const MCTime* duration = mark->GetDuration(); duration && *duration > MCTime(0.0f))
                    end += *duration;
                end = std::max(end, from);
                DecidingTimes(conductor, n, mark, &from, &end);
                place.measures = MeasuresOver(conductor, n, from, end);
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
                                      int tolerance, const std::map<std::pair<int, int>, int>& drawnOtherwise) {
    const auto apart = [&](const MarkPlace& mark) {
        int most = 0;
        // A measure is listed by the number the conductor gives the time
        // of its bar line, the one before its own.
        for (const auto& [before, system] : mark.measures)
            if (const auto bar = drawnOtherwise.find({mark.staff, before + 1}); bar != drawnOtherwise.end())
                most = std::max(most, bar->second);
        return most;
    };
    std::ostringstream differences;
    size_t i = 0, j = 0;
    while (i < shown.size() || j < fresh.size()) {
        if (j == fresh.size() || (i < shown.size() && Key(shown[i]) < Key(fresh[j]))) {
            differences << "\n  " << Describe(shown[i++]) << " is not in the fresh notation";
        } else if (i == shown.size() || Key(fresh[j]) < Key(shown[i])) {
            differences << "\n  " << Describe(fresh[j++]) << " of the fresh notation is not shown";
        } else {
            if (BrokenAlike(shown[i].measures, fresh[j].measures) &&
                !Near(shown[i].pieces, fresh[j].pieces, tolerance) &&
                !LoweredUnderItsInk(shown[i], fresh[j], tolerance) &&
                !MovedWithWhatIsDrawnOtherwise(shown[i], fresh[j], apart(shown[i]), tolerance))
                differences << "\n  " << Describe(shown[i]) << " stands at " << Edges(shown[i].pieces)
                            << InkGap(shown[i]) << " from its notes and staff, in a fresh notation at "
                            << Edges(fresh[j].pieces) << InkGap(fresh[j]);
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
