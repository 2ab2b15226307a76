// How far the ink of each staff reaches beyond its lines: its notes, stems,
// beams, ties and marks, as their display frames give them once placed.
// A staff's room grows to hold it, so that nothing of one staff stands in
// another's room.
#include "notation/view/pagenate.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/timerange.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/dirtyrect.h"
#include "notation/display/dynamic.h"
#include "notation/display/lyric.h"
#include "notation/display/measure.h"
#include "notation/display/ornament.h"
#include "notation/display/pedal.h"
#include "notation/display/shownplace.h"
#include "notation/display/split.h"
#include "notation/display/staff.h"
#include "notation/display/tempo.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/staffruler.h"
#include "notation/view/cantrel.h"
#include "notation/view/layoutactions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The positioning of a span whose pieces are page points and whose frame
// stands relative to the place it is drawn from (DCctSplit).
constexpr BYTE kPlacedFromNote = 2;

// Where the view draws the marks hung under `parent` from: a note's or
// chord's place on the page. A mark placed from its note (a trill, an
// ornament) keeps its frame relative to that place and counts where it is
// drawn; (0, 0) for every other parent.
CPoint DrawnFrom(ECBase* parent) {
    const int type = parent ? parent->GetClassType() : 0;
    DCctBase* display = type == ET_NOTE || type == ET_CHORD ? NotationDisplayOf(parent) : nullptr;
    return display ? display->GetVirtualPosition() : CPoint(0, 0);
}

// How far an element's frame reaches above the top line and below the
// bottom line of the staff measure it stands in; false for an element that
// makes no room: one the layout could not place, one without a frame. A
// span over a system end counts by its first piece, which stands in the
// system of its start, where it is measured (its whole frame spans the
// systems between): a pedal lowered under the ink of its first system
// takes room there as one within a system does.
bool ReachOf(DCctBase& display, DCctMeasure& measure, CPoint drawnFrom, CPagenate::StaffInk& reach) {
    if (display.PositionDirty())
        return false;
    CRect frame;
    // A trill keeps its split bit in one piece too (it draws by its pieces).
    // Its piece is taken as its whole frame is, from its own place: taken
    // in page points and then moved to its note's place, a trill over a
    // system end was counted far under its staff and made no room, and its
    // sign, raised over a slur there, stood on the beams of the system above.
    if (auto* span = dynamic_cast<DCctSplit*>(&display); span && span->GetSplit() && span->GetSplitCount() > 1)
        frame = span->GetVirtualPieceFrame(0);
    else
        display.GetVirtualFrame(&frame, 0);
    if (frame.left == frame.right && frame.top == frame.bottom)
        return false;
    if (display.PositioningType() == kPlacedFromNote)
        frame.OffsetRect(drawnFrom);
    const int top = measure.GetVirtualPosition().y;
    const int bottom = top - measure.GetHeight();
    reach.above = std::max(frame.top, frame.bottom) - top;
    // A tempo mark kept down under the ruler band asks for the room it
    // needs to stand clear of the notes under it.
    if (auto* tempo = dynamic_cast<DCctTempo*>(&display))
        reach.above += tempo->GetKeptDown();
    reach.below = bottom - std::min(frame.top, frame.bottom);
    return true;
}

// Half a space between the ink of two staves.
int InkClearance() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 2;
}

// The staff's measures by time, each with the conductor measure it stands
// in (by its place in the piece): the ink of an element is measured from
// the lines of the measure it stands in, and counts for that column.
struct MeasureStart {
    MCTime time;
    DCctMeasure* display;
    size_t column;
};

class InkWalk {
public:
    // `ink` holds one entry per conductor measure.
    InkWalk(std::vector<MeasureStart> measures, std::vector<CPagenate::StaffInk>& ink, ECConductor* conductor,
            int track)
        : m_measures(std::move(measures)), m_ink(ink), m_conductor(conductor), m_track(track) {}

    void Visit(ECBase* element, const MeasureStart* measure, ECBase* parent = nullptr) {
        // The members of a slur, tie or beam stand in their own measures,
        // where the walk of their own staff measures them: a slur over both
        // staves holds notes the lines of this staff say nothing of.
        if (parent && IsDrawnGroup(parent->GetClassType()))
            return;
        if (!element || !m_seen.insert(element).second)
            return;
        const int type = element->GetClassType();
        DCctBase* display = NotationDisplayOf(element);
        if (display && display->IsHidden())
            return;
        if (type == ET_MEASURE) {
            // Its lines are the staff; its children stand in it.
            if (const MCTime* time = element->GetTime())
                measure = MeasureFor(*time);
        } else if (type == ET_MIRROR || type == ET_CLEF || type == ET_KEY || type == ET_METER) {
            // Clefs, keys and meters stand on the lines, the ones a system
            // repeats (whose frame is the element's they mirror, where that
            // one stands) and the score's own alike: the first system keeps
            // the rooms of the systems that repeat them.
            return;
        } else {
            // An element stands in the measure of its time, or in a later one
            // that holds it: a note played a hair before its bar line stands
            // in the measure after it, and so does a mark the staff holds at
            // such a note's time (a slur from it, a dynamic under it).
            if (const MCTime* time = element->GetTime()) {
                const MeasureStart* byTime = MeasureFor(measure ? *time : ShownTimeOn(m_conductor, m_track, *time));
                if (!measure || (byTime && measure->time < byTime->time))
                    measure = byTime;
            }
            if (display && measure)
                Measure(*display, *measure, DrawnFrom(parent), OtherStaves(element, *measure));
        }
        if (MCEventList* children = element->GetChildren())
            for (POSITION pos = children->GetHeadPosition(); pos;)
                Visit(children->GetNext(pos), measure, element);
    }

private:
    const MeasureStart* MeasureFor(const MCTime& time) const {
        const auto after = std::upper_bound(m_measures.begin(), m_measures.end(), time,
                                            [](const MCTime& t, const MeasureStart& m) { return t < m.time; });
        return after == m_measures.begin() ? nullptr : &*std::prev(after);
    }

    // Where a slur or tie joins notes of other staves: whether any stands
    // above this staff (y grows upward), and whether any stands below.
    struct Sides {
        bool above = false;
        bool below = false;
    };
    static Sides OtherStaves(ECBase* element, const MeasureStart& measure) {
        Sides sides;
        MCEventList* members = IsDrawnGroup(element->GetClassType()) ? element->GetChildren() : nullptr;
        const int own = measure.display->GetY();
        for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
            DCctBase* standing = NotationDisplayOf(StandingMeasure(members->GetNext(pos)));
            if (standing && standing->GetY() > own)
                sides.above = true;
            else if (standing && standing->GetY() < own)
                sides.below = true;
        }
        return sides;
    }

    // A span toward another staff stands between the two: its ink there is
    // neither staff's, only what reaches past its own staff on the far side
    // makes room.
    void Measure(DCctBase& display, const MeasureStart& measure, CPoint drawnFrom, Sides others) {
        CPagenate::StaffInk reach;
        if (measure.column >= m_ink.size() || !ReachOf(display, *measure.display, drawnFrom, reach))
            return;
        if (others.above)
            reach.above = 0;
        if (others.below)
            reach.below = 0;
        CPagenate::StaffInk& ink = m_ink[measure.column];
        ink.above = std::max(ink.above, reach.above);
        ink.below = std::max(ink.below, reach.below);
    }

    std::vector<MeasureStart> m_measures;
    std::vector<CPagenate::StaffInk>& m_ink;
    ECConductor* m_conductor;   // the staff's, borrowed
    int m_track;                // the staff's number, from 1
    std::unordered_set<ECBase*> m_seen;
};

}  // namespace

int CPagenate::MeasureStaffInk() {
    MCStaffRuler* ruler = GetStaffRuler();
    ECConductor* conductor = GetConductor();
    ECPerformance* performance = GetBaseEvent();
    if (!m_pView || !ruler || !conductor || !performance || !m_pConductorStaff)
        return 0;
    {
        // Every element is placed where this layout puts it.
        std::lock_guard lock(performance->GetLock());
        ACSetDirty dirty(2);
        dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
        dirty.AddDirtyKind(DCctBase::DIRTY_COLLISION);
        dirty.Apply(conductor);
    }
    m_pView->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());

    // The conductor measures in order.
    std::vector<ECConductorMeasure*> columns;
    for (POSITION pos = GetStartPosition(); pos; GetNextPosition(pos)) {
        ECConductorMeasure* column = MeasureAt(pos);
        if (column && column->GetTime())
            columns.push_back(column);
    }
    const size_t staves = static_cast<size_t>(ruler->GetStaffCount());
    std::vector<std::vector<StaffInk>> byColumn(columns.size(), std::vector<StaffInk>(staves));
    MeasureColumnsInk(columns, 0, columns.size(), byColumn);
    const int setRoom = GetSetRoom();
    int outgrown = 0;
    m_staffInk.assign(staves, StaffInk());
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t i = 0; i < staves; ++i) {
            m_staffInk[i].above = std::max(m_staffInk[i].above, byColumn[c][i].above);
            m_staffInk[i].below = std::max(m_staffInk[i].below, byColumn[c][i].below);
            if (byColumn[c][i].above > setRoom || byColumn[c][i].below > setRoom)
                outgrown = 1;
        }
    for (size_t c = 0; c < columns.size(); ++c)
        m_columnInk.emplace(columns[c], std::move(byColumn[c]));
    return outgrown;
}

void CPagenate::MeasureColumnsInk(const std::vector<ECConductorMeasure*>& columns, size_t from, size_t to,
                                  std::vector<std::vector<StaffInk>>& byColumn) {
    MCStaffRuler* ruler = GetStaffRuler();
    ECConductor* conductor = GetConductor();
    if (!ruler || !conductor || !m_pConductorStaff)
        return;
    std::vector<MCTime> columnTimes;
    columnTimes.reserve(columns.size());
    for (ECConductorMeasure* column : columns)
        columnTimes.push_back(*column->GetTime());
    const auto columnAt = [&](const MCTime& time) {
        const auto after = std::upper_bound(columnTimes.begin(), columnTimes.end(), time);
        return after == columnTimes.begin() ? columns.size() : static_cast<size_t>(after - columnTimes.begin() - 1);
    };
    // The staff measures walked: those of the columns measured, and the one
    // before them, whose notes struck a hair before the bar line stand in
    // the first of them; of the staff's own elements (its ties and marks)
    // those timed there. The measure after them is known too: a tie's end
    // note beyond them is measured against its own lines, not counted.
    const size_t walkedFrom = from > 0 ? from - 1 : 0;
    const bool whole = walkedFrom == 0 && to >= columns.size();
    const MCTime walkStart = whole ? MCTime(0.0f) : columnTimes[walkedFrom];
    const MCTime walkEnd = to < columns.size() ? columnTimes[to] : MCTime::TimeMax();
    const auto walked = [&](const MCTime* time) {
        return whole || !time || (!(*time < walkStart) && *time < walkEnd);
    };

    const int clearance = InkClearance();
    std::vector<StaffInk> ink(columns.size());
    for (int i = 0; i < ruler->GetStaffCount(); ++i) {
        auto* staff = static_cast<ECStaff*>(m_pConductorStaff->GetStaff(i + 1, 0));
        MCEventList* children = staff ? staff->GetChildren() : nullptr;
        if (!children || !ruler->IsStaffShown(i))
            continue;
        // One pass over the staff's list: the measures known, the walked
        // children kept in order for the walk.
        std::vector<MeasureStart> measures;
        std::vector<ECBase*> visited;
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* child = children->GetNext(pos);
            const MCTime* time = child->GetTime();
            const bool inWalk = walked(time);
            if (!inWalk && !(time && *time == walkEnd))
                continue;
            if (inWalk)
                visited.push_back(child);
            if (!time || child->GetClassType() != ET_MEASURE)
                continue;
            if (auto* display = dynamic_cast<DCctMeasure*>(NotationDisplayOf(child)))
                measures.push_back({*time, display, columnAt(*time)});
        }
        ink.assign(columns.size(), StaffInk());
        InkWalk walk(std::move(measures), ink, conductor, i + 1);
        for (ECBase* child : visited)
            walk.Visit(child, nullptr);
        // The tempo marks and the pauses over the system stand over the
        // first staff, in its room: they keep clear of the ruler band over
        // the system as its notes do. (A pause under the system stands
        // under the last staff.)
        if (i == 0)
            if (MCEventList* marks = m_pConductorStaff->GetChildren())
                for (POSITION pos = marks->GetHeadPosition(); pos;) {
                    ECBase* mark = marks->GetNext(pos);
                    auto* tempo = dynamic_cast<DCctTempo*>(NotationDisplayOf(mark));
                    if (tempo && (!DCctTempo::IsPause(tempo->GetType()) ||
                                  tempo->GetLocation() == DCctTempo::LOCATION_ABOVE))
                        walk.Visit(mark, nullptr);
                }
        // Half a space apart from the ink of the next staff.
        const size_t at = static_cast<size_t>(i);
        for (size_t c = from; c < to && c < columns.size(); ++c) {
            StaffInk reach = ink[c];
            reach.above += clearance;
            reach.below += clearance;
            byColumn[c][at] = reach;
        }
    }
}

namespace {

// Every staff's measures from `start` to `end`, by staff number (from 1).
std::vector<std::pair<int, ECBase*>> StaffMeasuresBetween(ECConductor& conductor, const MCTime& start,
                                                          const MCTime& end) {
    std::vector<std::pair<int, ECBase*>> measures;
    for (int n = 1; n <= conductor.GetMaxTrackNumber(TRACK_STAFF); ++n) {
        MCEventList inRange;
        conductor.GetMeasures(n, start, end, inRange);
        for (POSITION pos = inRange.GetHeadPosition(); pos;)
            measures.emplace_back(n, inRange.GetNext(pos));
    }
    return measures;
}

// The lyric lines of `staff` in the systems holding `stretches`, placed
// again; the frames they leave and take go to `dirty`.
void PlaceLyricLinesOver(ECConductor* conductor, DirtyRect& dirty, ECStaff* staff,
                         const std::vector<std::pair<MCTime, MCTime>>& stretches) {
    // A syllable's line goes under the notes and dynamics of its system as
    // they now stand: the line's syllables that the edit did not place were
    // placed against the notes and dynamics where they stood before, and a
    // syllable the edit placed may have read a dynamic before the dynamic's
    // notes stood.
    MCEventList syllables;
    for (const auto& stretch : stretches) {
        MCEventList line;
        DCctLyric::FindLine(conductor, staff, stretch.first, line);
        for (POSITION pos = line.GetHeadPosition(); pos;)
            if (ECBase* syllable = line.GetNext(pos); !syllables.Find(syllable))
                syllables.AddEvent(syllable, UNSORTED);
    }
    for (POSITION pos = syllables.GetHeadPosition(); pos;) {
        auto* lyric = dynamic_cast<DCctLyric*>(NotationDisplayOf(syllables.GetNext(pos)));
        if (!lyric || lyric->IsHidden())
            continue;
        CRect frame;
        lyric->GetFrame(&frame, 1);
        dirty.AddRect(frame);
        lyric->SetPositionDirty(1);
        if (lyric->Position(conductor, staff, nullptr, nullptr))
            lyric->SetPositionDirty(0);
        lyric->GetFrame(&frame, 1);
        dirty.AddRect(frame);
    }
}

// The parent a mark placed from its note is drawn from: its first.
ECBase* FirstParent(ECBase* element) {
    MCEventList* parents = element->GetParents();
    return parents && !parents->IsEmpty() ? parents->GetHead() : nullptr;
}

// Whether `element`, standing in the staff measure `measure` of staff
// `n` (from 1), reaches further from its lines than the room its system
// gives that staff, half a space apart from the next staff's ink.
bool OutgrowsRoom(ECBase* element, ECBase* parent, ECConductor& conductor, ECBase* measure, int n, int clearance) {
    const int type = element->GetClassType();
    // The lines and what stands on them make no room (see InkWalk).
    if (type == ET_MEASURE || type == ET_MIRROR || type == ET_CLEF || type == ET_KEY || type == ET_METER)
        return false;
    DCctBase* display = NotationDisplayOf(element);
    auto* lines = dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure));
    if (!display || display->IsHidden() || !lines || !measure->GetTime())
        return false;
    auto* column = dynamic_cast<DCctConductorMeasure*>(
        NotationDisplayOf(conductor.GetMeasure(TRACK_CONDUCTOR, *measure->GetTime(), 0, 1)));
    const MCSystemStaves* system = column ? column->GetSharedSystemStaves().get() : nullptr;
    const size_t i = static_cast<size_t>(n - 1);
    if (!system || i >= system->roomAbove.size() || i >= system->roomBelow.size())
        return false;
    CPagenate::StaffInk reach;
    if (!ReachOf(*display, *lines, DrawnFrom(parent), reach))
        return false;
    return reach.above + clearance > system->roomAbove[i] || reach.below + clearance > system->roomBelow[i];
}

// Whether anything under `element` in the staff measure `measure` outgrows
// its room (the measure's lines and what stands on them aside).
bool AnythingOutgrowsRoom(ECBase* element, ECConductor& conductor, ECBase* measure, int n, int clearance) {
    MCEventList* children = element->GetChildren();
    if (!children)
        return false;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        DCctBase* display = NotationDisplayOf(child);
        if (display && display->IsHidden())
            continue;
        if (OutgrowsRoom(child, FirstParent(child), conductor, measure, n, clearance) ||
            AnythingOutgrowsRoom(child, conductor, measure, n, clearance))
            return true;
    }
    return false;
}

}  // namespace

void CPagenate::PlaceListedLyricLines() {
    ECConductor* conductor = GetConductor();
    if (!conductor || !m_pDirtyRect)
        return;
    // Each staff's systems holding a listed syllable, by their bars.
    std::map<int, std::set<std::pair<int, int>>> systems;
    MCEventList& listed = m_pDirtyRect->GetEvents();
    for (POSITION pos = listed.GetHeadPosition(); pos;) {
        ECBase* element = listed.GetNext(pos);
        auto* lyric = element->GetClassType() == ET_LYRIC ? dynamic_cast<DCctLyric*>(NotationDisplayOf(element))
                                                           : nullptr;
        auto* measure = lyric ? static_cast<ECMeasure*>(element->GetAncestor(ET_MEASURE, -1)) : nullptr;
        auto* staff = measure ? static_cast<ECTrack*>(measure->GetAncestor(ET_STAFF, -1)) : nullptr;
        const int n = staff ? conductor->GetTrackNumber(TRACK_STAFF, staff) : 0;
        int first = 0;
        int last = 0;
        if (n >= 1 && measure->GetTime() && DCctLyric::LineBars(conductor, *measure->GetTime(), &first, &last))
            systems[n].emplace(first, last);
    }
    for (const auto& [n, bars] : systems) {
        auto* staff = dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, n, 0));
        if (!staff)
            continue;
        // The system's measures of the staff and what waits to be placed in
        // them placed first: the lines stand under their notes.
        ACPosition position;
        position.SetConductor(conductor);
        std::vector<std::pair<MCTime, MCTime>> stretches;
        for (const auto& [first, last] : bars) {
            MCEventList measures;
            conductor->GetMeasures(n, first, last, measures);
            if (measures.IsEmpty())
                continue;
            stretches.emplace_back(*measures.GetHead()->GetTime(), *measures.GetTail()->GetTime());
            position.Apply(measures, 1);   // the whole list
        }
        position.PositionDeferred();
        PlaceLyricLinesOver(conductor, *m_pDirtyRect, staff, stretches);
    }
}

int CPagenate::EditOutgrowsRooms(std::vector<std::pair<int, ECBase*>>* editedMeasures) {
    ECConductor* conductor = GetConductor();
    if (!m_pDirtyRect || !conductor)
        return 0;
    const int clearance = InkClearance();
    // The staff measures the edit placed anything in, by staff: what an edit
    // sets in a voice's place (the rests that fill what a moved note left)
    // is placed with the measure and may stand in no update list.
    std::set<std::pair<int, ECBase*>> measures;
    MCEventList& edited = m_pDirtyRect->GetEvents();
    for (POSITION pos = edited.GetHeadPosition(); pos;) {
        ECBase* element = edited.GetNext(pos);
        const MCTime* time = element->GetTime();
        auto* staff = static_cast<ECTrack*>(element->GetAncestor(ET_STAFF, -1));
        const int n = staff ? conductor->GetTrackNumber(TRACK_STAFF, staff) : 0;
        if (!time || n < 1)
            continue;
        // The bar holding its time, and the bar after where the page shows
        // it there (a forte under a note struck a hair before the bar line):
        // the marks placed over that bar read it as it now stands.
        ECBase* held = conductor->GetMeasure(n, *time, 0, 1);
        ECBase* shown = conductor->GetMeasure(n, ShownTimeOn(conductor, n, *time), 0, 1);
        for (ECBase* measure : {held, shown == held ? nullptr : shown}) {
            if (!measure)
                continue;
            if (OutgrowsRoom(element, FirstParent(element), *conductor, measure, n, clearance))
                return 1;
            measures.emplace(n, measure);
        }
    }
    // And every staff's measures of the range the edit laid out anew.
    if (PagenateRange() == PAGENATE_MEASURES && m_pNotateInfo)
        for (const auto& staffMeasure :
             StaffMeasuresBetween(*conductor, m_pNotateInfo->GetPagenateStart(), m_pNotateInfo->GetPagenateEnd()))
            measures.insert(staffMeasure);
    // Their elements still to be placed placed first, as drawing them
    // would place them (the staff's own marks wait for the drawing).
    MCEventList placed;
    for (const auto& [n, measure] : measures)
        placed.AddEvent(measure, UNSORTED);
    ACPosition position;
    position.SetConductor(conductor);
    position.Apply(placed, 1);
    position.PositionDeferred();
    for (const auto& [n, measure] : measures)
        if (AnythingOutgrowsRoom(measure, *conductor, measure, n, clearance))
            return 1;
    if (editedMeasures)
        editedMeasures->assign(measures.begin(), measures.end());
    return 0;
}

void CPagenate::PlaceDynamicsOverEdits(const std::vector<std::pair<int, ECBase*>>& edited) {
    ECConductor* conductor = GetConductor();
    if (!conductor || !m_pDirtyRect || edited.empty())
        return;
    // Each staff's edited stretches, [start, next measure's start), and
    // those stretches with the bars beside them: a dynamic reads the notes
    // of the bars beside its own too, which its glyph or stroke may reach
    // over (DCctDynamic::ShiftClearOfNotes).
    std::map<int, std::vector<std::pair<MCTime, MCTime>>> stretches;
    std::map<int, std::vector<std::pair<MCTime, MCTime>>> besides;
    const auto startOf = [&](int number, const MCTime& otherwise) {
        ECMeasure* column = number < 0 ? nullptr : conductor->GetMeasure(TRACK_CONDUCTOR, number);
        return column && column->GetTime() ? *column->GetTime() : otherwise;
    };
    for (const auto& [n, measure] : edited) {
        const MCTime* start = measure->GetTime();
        if (!start)
            continue;
        const int number = conductor->GetMeasureNumberAtTime(*start);
        stretches[n].emplace_back(*start, startOf(number + 1, MCTime::TimeMax()));
        besides[n].emplace_back(startOf(number - 1, *start), startOf(number + 2, MCTime::TimeMax()));
    }
    for (const auto& [n, within] : stretches) {
        const std::vector<std::pair<MCTime, MCTime>>& near = besides[n];
        auto* staff = dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, n, 0));
        MCEventList* children = staff ? staff->GetChildren() : nullptr;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            auto* dynamic = child->GetClassType() == ET_DYNAMIC ? dynamic_cast<DCctDynamic*>(NotationDisplayOf(child))
                                                                : nullptr;
            if (!dynamic || dynamic->IsHidden() || !child->GetTime())
                continue;
            // Where the page shows it: under a note struck a hair before
            // the bar line, in the bar after; a range over every stretch
            // it reaches into.
            const MCTime shown = ShownTimeOn(conductor, n, *child->GetTime());
            MCTime end = shown;
            if (const MCTime* length = dynamic->IsRange() ? child->GetDuration() : nullptr) {
                end = *child->GetTime();
                end += *length;
            }
            if (std::none_of(near.begin(), near.end(), [&](const auto& stretch) {
                    return !(end < stretch.first) && shown < stretch.second;
                }))
                continue;
            CRect frame;
            dynamic->GetFrame(&frame, 1);
            m_pDirtyRect->AddRect(frame);
            dynamic->SetPositionDirty(1);
            if (dynamic->Position(conductor, staff, nullptr, nullptr))
                dynamic->SetPositionDirty(0);
            dynamic->GetFrame(&frame, 1);
            m_pDirtyRect->AddRect(frame);
        }
        PlaceLyricLinesOver(conductor, *m_pDirtyRect, staff, within);
        // Then the pedal marks over those stretches, which stand under the
        // ink of their notes and of the dynamics there as it now stands; and
        // those under a tie, slur or hairpin reaching into them, which the
        // edit may have reshaped outside them (a slur turned over by its
        // last chord's move), or under the trill of a note held into them.
        std::vector<std::pair<MCTime, MCTime>> reached;   // both ends included
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            MCTime from, last;
            if (DCctPedal::StaffInkTimes(conductor, n, children->GetNext(pos), &from, &last) &&
                std::any_of(within.begin(), within.end(), [&](const auto& stretch) {
                    return from < stretch.second && !(last < stretch.first);
                }))
                reached.emplace_back(from, last);
        }
        // (A note held into a stretch from the one before is in that one:
        // only the first stretch of each run is looked into.)
        std::set<MCTime> ends;
        for (const auto& stretch : within)
            ends.insert(stretch.second);
        for (const auto& stretch : within) {
            if (ends.count(stretch.first))
                continue;
            MCEventList held;
            AddSpansHeldOver(staff, stretch.first, held);
            for (POSITION pos = held.GetHeadPosition(); pos;)
                if (const MCTime* time = held.GetNext(pos)->GetTime())
                    reached.emplace_back(*time, stretch.first);
        }
        // A pedal after one placed again over the same measures may have
        // stepped under it (DCctPedal::StepUnderPedalsBefore): it is placed
        // again too, in the staff's order, after that one.
        std::vector<std::pair<MCTime, MCTime>> pedalsPlaced;   // [from, to)
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            auto* pedal =
                child->GetClassType() == ET_PEDAL ? dynamic_cast<DCctPedal*>(NotationDisplayOf(child)) : nullptr;
            MCTime from, to;   // the measures whose ink it reads
            if (!pedal || pedal->IsHidden() || !pedal->GetInkTimes(&from, &to))
                continue;
            const auto overlaps = [&](const auto& stretch) { return from < stretch.second && stretch.first < to; };
            if (std::none_of(within.begin(), within.end(), overlaps) &&
                std::none_of(reached.begin(), reached.end(), [&](const auto& span) {
                    return !(span.second < from) && span.first < to;
                }) &&
                std::none_of(pedalsPlaced.begin(), pedalsPlaced.end(), overlaps))
                continue;
            pedalsPlaced.emplace_back(from, to);
            CRect frame;
            pedal->GetFrame(&frame, 1);
            m_pDirtyRect->AddRect(frame);
            pedal->SetPositionDirty(1);
            if (pedal->Position(conductor, staff, nullptr, nullptr))
                pedal->SetPositionDirty(0);
            pedal->GetFrame(&frame, 1);
            m_pDirtyRect->AddRect(frame);
        }
    }
}

int CPagenate::GrowEditedRooms() {
    ECConductor* conductor = GetConductor();
    MCStaffRuler* ruler = GetStaffRuler();
    // Without the ink a full layout measured there is nothing to grow from.
    if (!m_pView || !m_pDirtyRect || !conductor || !ruler || m_columnInk.empty() ||
        !GetConductorStaffChildren())
        return 0;
    std::vector<LaidSystem> systems = CollectSystems();
    std::vector<ECConductorMeasure*> columns;
    std::unordered_map<const ECBase*, size_t> systemOf;
    std::vector<size_t> firstColumn;   // each system's first, in `columns`
    for (size_t k = 0; k < systems.size(); ++k) {
        firstColumn.push_back(columns.size());
        for (ECConductorMeasure* column : systems[k].columns) {
            if (!column->GetTime())
                return 0;
            systemOf.emplace(column, k);
            columns.push_back(column);
        }
    }
    firstColumn.push_back(columns.size());

    // The systems an edited element stands in: at its time, or in the bar
    // after when it is drawn there (a note struck a hair before the bar line).
    std::set<size_t> edited;
    const auto addSystemAt = [&](const MCTime& time) {
        const auto found = systemOf.find(conductor->GetMeasure(TRACK_CONDUCTOR, time, 0, 1));
        if (found != systemOf.end())
            edited.insert(found->second);
    };
    MCEventList& events = m_pDirtyRect->GetEvents();
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        ECBase* element = events.GetNext(pos);
        const MCTime* time = element->GetTime();
        if (!time)
            if (MCEventList* parents = element->GetParents(); parents && !parents->IsEmpty())
                time = parents->GetHead()->GetTime();
        if (!time)
            continue;
        addSystemAt(*time);
        auto* staff = static_cast<ECTrack*>(element->GetAncestor(ET_STAFF, -1));
        if (const int n = staff ? conductor->GetTrackNumber(TRACK_STAFF, staff) : 0; n > 0)
            addSystemAt(ShownTimeOn(conductor, n, *time));
    }
    // And those of the measures the edit laid out anew.
    if (PagenateRange() == PAGENATE_MEASURES && m_pNotateInfo)
        for (ECConductorMeasure* column : columns)
            if (const MCTime& time = *column->GetTime();
                !(time < m_pNotateInfo->GetPagenateStart()) && !(m_pNotateInfo->GetPagenateEnd() < time))
                edited.insert(systemOf[column]);
    if (edited.empty())
        return 0;

    // Their ink, every element of theirs placed anew first, as a full layout
    // places and measures it: what stands clear of other ink (a dynamic
    // under notes an edit moved) clears the ink as it now stands.
    const auto startOf = [&](size_t k) { return *columns[firstColumn[k]]->GetTime(); };
    const size_t systemCount = systems.size();   // `systems` goes to StackSystems
    const auto endOf = [&](size_t k) { return k + 1 < systemCount ? startOf(k + 1) : MCTime::TimeMax(); };
    const size_t staves = static_cast<size_t>(ruler->GetStaffCount());
    std::vector<std::vector<StaffInk>> byColumn(columns.size(), std::vector<StaffInk>(staves));
    ACSetDirty dirty(2);
    dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
    dirty.AddDirtyKind(DCctBase::DIRTY_COLLISION);
    // (The systems between two edited ones too: an edit's systems follow
    // one another, as a note struck a hair early and its bar do.)
    const size_t firstEdited = *edited.begin();
    const size_t lastEdited = *edited.rbegin();
    dirty.SetTimeRange(startOf(firstEdited), endOf(lastEdited));
    dirty.Apply(conductor);
    m_pView->PositionEventsBetween(startOf(firstEdited), endOf(lastEdited));
    MeasureColumnsInk(columns, firstColumn[firstEdited], firstColumn[lastEdited + 1], byColumn);
    for (size_t c = firstColumn[firstEdited]; c < firstColumn[lastEdited + 1]; ++c)
        m_columnInk[columns[c]] = byColumn[c];

    // The score is drawn at the size the deepest ink of the piece asks for:
    // another size lays it out whole.
    std::vector<StaffInk> deepest(staves);
    for (ECConductorMeasure* column : columns) {
        const auto found = m_columnInk.find(column);
        for (size_t i = 0; found != m_columnInk.end() && i < staves && i < found->second.size(); ++i) {
            deepest[i].above = std::max(deepest[i].above, found->second[i].above);
            deepest[i].below = std::max(deepest[i].below, found->second[i].below);
        }
    }
    const int b = GetSetRoom();
    std::vector<int> above(staves, b);
    std::vector<int> below(staves, b);
    for (size_t i = 0; i < staves; ++i) {
        above[i] = std::max(b, deepest[i].above);
        below[i] = std::max(b, deepest[i].below);
    }
    const int units = m_nUnitsPerInch;
    ChooseUnitsPerInch(StavesHeight(columns.front(), above, below));
    if (units != m_nUnitsPerInch)
        return 0;
    m_staffInk = std::move(deepest);

    // The edited systems' staves with the rooms their ink needs; one that
    // now breaks over pages where it did not is laid out whole. One whose
    // rooms stay (a system of a score drawn at its smallest holds its ink
    // only as far as the page allows) keeps its staves.
    bool grown = false;
    for (size_t k : edited) {
        std::shared_ptr<const MCSystemStaves> staves = MakeSystemStaves(systems[k].columns);
        const MCSystemStaves* old = systems[k].staves.get();
        if (!old || staves->newPage != old->newPage)
            return 0;
        if (staves->roomAbove == old->roomAbove && staves->roomBelow == old->roomBelow &&
            staves->staffHeight == old->staffHeight)
            continue;
        systems[k].staves = std::move(staves);
        grown = true;
    }
    if (!grown)
        return 1;

    // Stacked on the pages again: the systems whose staves or place changed
    // (the edited ones, those sharing a page with them, and the following
    // ones only where a system moved to another page) are placed again.
    std::vector<std::pair<std::shared_ptr<const MCSystemStaves>, int>> before;
    before.reserve(systems.size());
    for (const LaidSystem& system : systems) {
        DCctConductorMeasure* head = ColumnDisplay(system.columns.front());
        before.emplace_back(head ? head->GetSharedSystemStaves() : nullptr, head ? head->GetPosition().y : 0);
    }
    StackSystems(std::move(systems));
    const auto moved = [&](size_t k) {
        DCctConductorMeasure* head = ColumnDisplay(columns[firstColumn[k]]);
        return head && (head->GetSharedSystemStaves() != before[k].first || head->GetPosition().y != before[k].second);
    };
    for (size_t k = 0; k < before.size();) {
        if (!moved(k)) {
            ++k;
            continue;
        }
        size_t last = k;
        while (last + 1 < before.size() && moved(last + 1))
            ++last;
        dirty.SetTimeRange(startOf(k), endOf(last));
        dirty.Apply(conductor);
        // Placed where they now stand, and the dynamics under them clear
        // their ink there (they wait for the drawing otherwise, at the
        // place they took in the system's old rooms).
        m_pView->PositionEventsBetween(startOf(k), endOf(last));
        PlaceDynamicsOverEdits(StaffMeasuresBetween(*conductor, startOf(k), endOf(last)));
        k = last + 1;
    }
    m_pDirtyRect->SetRedrawAll(1);
    return 1;
}
