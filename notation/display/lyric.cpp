// DCctLyric: placing, measuring and drawing a syllable; the ruler's room for it.
#include "notation/display/lyric.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "model/time.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/drawsteps.h"
#include "notation/display/dynamic.h"
#include "notation/display/inkreach.h"
#include "notation/display/measure.h"
#include "notation/display/shownplace.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/ruler.h"
#include "notation/layout/textfonts.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

IMPLEMENT_SERIAL(DCctLyric, DCctText, VERSIONABLE_SCHEMA | 2)

DCctLyric::DCctLyric() = default;

DCctLyric::DCctLyric(const DCctLyric& other) : DCctText(other) {}

DCctLyric::~DCctLyric() = default;

namespace {

// ACFindTime: the range's start included, its end not.
constexpr int kStartIncluded = 3;

// The measure a lyric stands in: its parent, or, for a lyric that an older
// document keeps under its note, the note's measure.
ECMeasure* MeasureOfLyric(ECBase* lyric) {
    if (ECMeasure* measure = DCctConductorMeasure::FindMeasureParent(lyric))
        return measure;
    return lyric ? static_cast<ECMeasure*>(lyric->GetAncestor(ET_MEASURE, -1)) : nullptr;
}

// The display of the column `measure` stands in; null without one.
DCctConductorMeasure* ColumnOf(ECConductor* conductor, ECMeasure* measure) {
    if (!conductor || !measure || !measure->GetTime())
        return nullptr;
    return dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(conductor->GetMeasure(0, *measure->GetTime(), 0, 1)));
}

// The numbers of the first and last measures of the system holding `time`;
// false without the column's display.
bool SystemNumbers(ECConductor* conductor, const MCTime& time, int* first, int* last) {
    const auto head = [&](int number) {
        auto* display = dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(conductor->GetMeasure(0, number)));
        return display && display->IsHeadOfSystem();
    };
    const int number = conductor->GetMeasureNumberAtTime(time);
    ECMeasure* column = conductor->GetMeasure(0, number);
    if (!column || !NotationDisplayOf(column))
        return false;
    *first = number;
    while (*first > 1 && !head(*first))
        --*first;
    int next = number + 1;
    const int most = conductor->GetMaxMeasureNumber();
    while (next <= most && !head(next))
        ++next;
    *last = next - 1;
    return true;
}

// The start of column `number`; `otherwise` where there is none.
MCTime ColumnStart(ECConductor* conductor, int number, const MCTime& otherwise) {
    ECMeasure* column = number >= 1 ? conductor->GetMeasure(0, number) : nullptr;
    return column && column->GetTime() ? *column->GetTime() : otherwise;
}

// The times a system spans: from the start of the first measure of the
// system holding `time` to the start of the next system (or the end of the
// last measure); `before`, when given, the start of the measure before the
// system's (the system's own start in the first). False without the
// column's display.
bool SystemTimes(ECConductor* conductor, const MCTime& time, MCTime* from, MCTime* to, MCTime* before = nullptr) {
    int first = 0;
    int last = 0;
    if (!SystemNumbers(conductor, time, &first, &last))
        return false;
    ECMeasure* start = conductor->GetMeasure(0, first);
    if (!start || !start->GetTime())
        return false;
    *from = *start->GetTime();
    *to = last < conductor->GetMaxMeasureNumber() ? ColumnStart(conductor, last + 1, conductor->GetMaxMeasureEndTime())
                                                  : conductor->GetMaxMeasureEndTime();
    if (before)
        *before = ColumnStart(conductor, first - 1, *from);
    return true;
}

// The syllables of the lyric line of `staff` across the system holding
// `time`: those the staff's measures of the system hold, whatever their
// time (a syllable under a note struck a hair before the system's first bar
// line stands in its first bar, one before the next system's in that
// system), not those of the whole staff, which a long piece makes slow. A
// staff the conductor does not number: its syllables timed in the system.
void LineSyllables(ECConductor* conductor, ECBase* staff, const MCTime& time, MCEventList& syllables) {
    const auto add = [&](ACFindEvents& find) {
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
            syllables.AddEvent(find.GetEvents().GetNext(pos), UNSORTED);
    };
    auto* track = dynamic_cast<ECTrack*>(staff);
    const int n = track ? conductor->GetTrackNumber(TRACK_STAFF, track) : 0;
    if (n <= 0) {
        MCTime from, to;
        if (!SystemTimes(conductor, time, &from, &to))
            return;
        ACFindTime find(from, to, kStartIncluded);
        find.AddEvtType(ET_LYRIC);
        find.SetDepth(3);   // under a measure, or under a note in an older document
        find.Apply(staff);
        add(find);
        return;
    }
    int first = 0;
    int last = 0;
    if (!SystemNumbers(conductor, time, &first, &last))
        return;
    MCEventList measures;
    conductor->GetMeasures(n, first, last, measures);
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        ACFindEvents find;
        find.AddEvtType(ET_LYRIC);
        find.SetDepth(2);   // under the measure, or under a note in an older document
        find.Apply(measures.GetNext(pos));
        add(find);
    }
}

// The dynamics of `staff` that the system holding `time` draws: read by the
// bar the page shows each in, as the syllables are (LineSyllables), not by
// their time: a forte under a note struck a hair before the system's first
// bar line stands in its first bar, one before the next system's in that
// system. A staff the conductor does not number: those timed in the system.
void LineDynamics(ECConductor* conductor, ECBase* staff, const MCTime& time, MCEventList& dynamics) {
    MCTime from, to, before;
    if (!SystemTimes(conductor, time, &from, &to, &before))
        return;
    auto* track = dynamic_cast<ECTrack*>(staff);
    const int n = track ? conductor->GetTrackNumber(TRACK_STAFF, track) : 0;
    // One shown in the system's first bar was struck in the bar before at
    // the earliest.
    ACFindTime find(n > 0 ? before : from, to, kStartIncluded);
    find.AddEvtType(ET_DYNAMIC);
    find.SetDepth(1);   // the staff's own marks
    find.Apply(staff);
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* dynamic = find.GetEvents().GetNext(pos);
        const MCTime shown = n > 0 ? ShownTimeOn(conductor, n, *dynamic->GetTime()) : *dynamic->GetTime();
        if (!(shown < from) && shown < to)
            dynamics.AddEvent(dynamic, UNSORTED);
    }
}

// Where the lyric line of the staff measure `measure` may stand across its
// system, in the measure's coordinates, the tops of its syllables `height`
// high (LineClearOfNotes).
struct LineRoom {
    int top = 0;           // clear of the notes, from the staff's lyric line
    int floor = INT_MIN;   // between a grand staff's staves: how low the syllables may reach
    int under = 0;         // there: the top under the lower staff, under both hands' notes
};

// The room for the lyric line from `lineY`, the staff's lyric line: under
// the lowest ink of the notes of every bar of the system on the staff
// (heads, stems, beams, ledger lines), so that the verse reads on one level
// under all of them. Between a grand staff's staves the line also stays
// over the lower hand's notes (an up-stem reaching into the gap) and the
// lower staff's top line; where the gap cannot hold it, it goes under the
// lower staff, under both hands' notes.
LineRoom LineClearOfNotes(ECConductor* conductor, ECMeasure* measure, int lineY, int height) {
    LineRoom room;
    room.top = lineY;
    auto* lines = dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure));
    ECStaff* staff = lines ? lines->FindStaffParent() : nullptr;
    const int n = staff ? conductor->GetTrackNumber(TRACK_STAFF, staff) : 0;
    int first = 0;
    int last = 0;
    if (n <= 0 || !SystemNumbers(conductor, *measure->GetTime(), &first, &last))
        return room;
    // The system's measures of the staff, placed where they now stand (an
    // edit's refit may have moved one along the system): those at the
    // measure's height.
    MCEventList measures;
    conductor->GetMeasures(n, first, last, measures);
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        if (DCctBase* display = NotationDisplayOf(measures.GetNext(pos));
            display && display->PositionDirty() && display->Position(conductor, staff, nullptr, nullptr))
            display->SetPositionDirty(0);
    const int top = lines->GetVirtualPosition().y;
    const auto inkOf = [&](int fromVoice, int toVoice) {
        CInkReach ink(INT_MIN, INT_MAX, CSize(0, 0));
        ink.KeepToNotes(fromVoice, toVoice);
        for (POSITION pos = measures.GetHeadPosition(); pos;) {
            auto* bar = static_cast<ECMeasure*>(measures.GetNext(pos));
            if (DCctBase* display = NotationDisplayOf(bar); display && display->GetVirtualPosition().y == top)
                ink.Walk(bar, 0);
        }
        return ink;
    };
    const int clearance = CInkReach::Clearance();
    // How high a syllable's top may stand under the ink, in the measure's
    // coordinates.
    const auto under = [&](const CInkReach& ink) {
        return ink.GetBottom() == INT_MAX ? INT_MAX : ink.GetBottom() - top - clearance;
    };
    const CInkReach all = inkOf(0, INT_MAX);
    if (lines->GetType() != DCctMeasure::STAFF_GRAND) {
        room.top = std::min(lineY, under(all));
        return room;
    }
    const CInkReach upper = inkOf(0, DCctMeasure::LOWER_HAND_FIRST_VOICE);
    const CInkReach lower = inkOf(DCctMeasure::LOWER_HAND_FIRST_VOICE, INT_MAX);
    const int ceiling = std::min(-(lines->GetHeight() + lines->GetLeftHandOffset()) - clearance, under(upper));
    int floor = lines->GetLeftHandOffset();
    if (lower.GetTop() != INT_MIN)
        floor = std::max(floor, lower.GetTop() - top + clearance);
    room.under = std::min(-lines->GetHeight() - 2 * clearance, under(all) - clearance);
    if (ceiling - floor < height) {
        room.top = room.under;
        return room;
    }
    room.top = std::clamp(lineY, floor + height, ceiling);
    room.floor = floor;
    return room;
}

}  // namespace

void DCctLyric::FindLine(ECConductor* conductor, ECBase* staff, const MCTime& time, MCEventList& syllables) {
    if (conductor && staff)
        LineSyllables(conductor, staff, time, syllables);
}

bool DCctLyric::LineBars(ECConductor* conductor, const MCTime& time, int* first, int* last) {
    return conductor && SystemNumbers(conductor, time, first, last);
}

ECMeasure* DCctLyric::FindMeasureParent() {
    return MeasureOfLyric(GetOwner());
}

WORD DCctLyric::GetTickStart(int) {
    ECBase* owner = GetOwner();
    ECMeasure* measure = FindMeasureParent();
    if (!measure || !owner->GetTime() || !measure->GetTime())
        return 0;
    // Where the notation put its note: a note struck halfway between two
    // marks may stand on the later.
    if (const std::optional<int> notated = NotatedTickOf(measure, *owner->GetTime()))
        return static_cast<WORD>(std::clamp(*notated, 0, 0xFFFF));
    const int ticks = owner->GetTime()->GetTicks(256) - measure->GetTime()->GetTicks(256);
    return static_cast<WORD>(std::clamp(ticks, 0, 0xFFFF));
}

void DCctLyric::SetSize(CDC* dc) {
    if (!FrameDirty())
        return;
    MeasuringDC measuring(dc);
    MCLyricFont& font = MCLyricFont::GetLyricFont();
    LOGFONT saved;
    font.SaveLogFont(&saved);
    FontColorScope color(font);
    ApplyStyle(font, dc, false);
    font.SelectFont(measuring.Get());
    const CSize extent = measuring.Get()->GetTextExtent(GetText());
    font.DeselectFont(measuring.Get());
    font.RestoreLogFont(saved);
    m_metrics.SetWidth(extent.cx);
    m_metrics.SetHeight(extent.cy);
    m_metrics.SetTop(0);
    SetFrameDirty(0);
}

bool DCctLyric::LinePoint(ECConductor* conductor, ECMeasure* measure, CPoint* at) {
    DCctConductorMeasure* columnDisplay = ColumnOf(conductor, measure);
    if (!columnDisplay)
        return false;
    MCRuler& ruler = columnDisplay->GetRuler();
    WORD mark = 0;
    WORD pulse = 0;
    ruler.GetDivMarkForTick(GetTickStart(1), mark, pulse);
    SetSize(nullptr);
    // Centred under the head, which starts at the mark's x.
    const int head = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
    *at = CPoint(ruler.GetCurrentX(mark, pulse) + head / 2 - GetWidth() / 2, columnDisplay->GetYOffsetForLyric(measure));
    return true;
}

int DCctLyric::Position(ECConductor* conductor, ECStaff*, ECMeasure* measure, ECBase*) {
    if (!measure)
        measure = FindMeasureParent();
    if (!conductor)
        conductor = GetConductor();
    CPoint at;
    if (!LinePoint(conductor, measure, &at))
        return 0;
    const std::optional<int> top = LineTop(conductor, measure, GetHeight());
    if (!top)
        return 0;
    SetPosition(CPoint(at.x, *top));
    return 1;
}

std::optional<int> DCctLyric::LineTop(ECConductor* conductor, ECMeasure* measure, int height) {
    DCctConductorMeasure* column = ColumnOf(conductor, measure);
    if (!column)
        return std::nullopt;
    // The line's drop compares the syllables, where their measure stands,
    // with the dynamics of its system: while the layout has yet to place
    // the measure (one an edit moved on to the next system) it waits for it.
    if (DCctBase* measureDisplay = NotationDisplayOf(measure); measureDisplay && measureDisplay->PositionDirty())
        return std::nullopt;
    const LineRoom room = LineClearOfNotes(conductor, measure, column->GetYOffsetForLyric(measure), height);
    int top = room.top;
    int drop = LineDrop(conductor, measure, top);
    // A line between a grand staff's staves that a dynamic pushes down onto
    // the lower hand's notes goes under the lower staff instead.
    if (room.floor != INT_MIN && top - drop - height < room.floor) {
        top = room.under;
        drop = LineDrop(conductor, measure, top);
    }
    return top - std::max(drop, 0);
}

int DCctLyric::LineDrop(ECConductor* conductor, ECMeasure* measure, int lineTop) {
    ECBase* staff = measure->GetAncestor(ET_STAFF, -1);
    if (!staff)
        return 0;
    MCEventList dynamics;
    LineDynamics(conductor, staff, *measure->GetTime(), dynamics);
    if (dynamics.IsEmpty())
        return 0;
    // Every syllable of the line, where it stands on the line before any drop.
    std::vector<CRect> syllables;
    MCEventList lyrics;
    LineSyllables(conductor, staff, *measure->GetTime(), lyrics);
    for (POSITION pos = lyrics.GetHeadPosition(); pos;) {
        ECBase* event = lyrics.GetNext(pos);
        auto* lyric = dynamic_cast<DCctLyric*>(NotationDisplayOf(event));
        CPoint at;
        if (!lyric || lyric->IsHidden() || !lyric->LinePoint(conductor, MeasureOfLyric(event), &at))
            continue;
        at.y = lineTop;   // the system's measures of the staff stand at one height
        CRect frame;
        lyric->GetVirtualFrame(&frame, 0);
        frame.OffsetRect(at - lyric->GetPosition());
        frame.NormalizeRect();   // y grows upwards: bottom is the top of the text
        syllables.push_back(frame);
    }
    const int clearance = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 4;
    int drop = 0;
    for (POSITION pos = dynamics.GetHeadPosition(); pos;) {
        auto* dynamic = dynamic_cast<DCctDynamic*>(NotationDisplayOf(dynamics.GetNext(pos)));
        if (!dynamic || dynamic->IsRange() || dynamic->IsHidden())
            continue;
        // Placed now, so that the line goes under where it stands.
        dynamic->Position(conductor, static_cast<ECStaff*>(staff), nullptr, nullptr);
        CRect mark;
        dynamic->GetVirtualFrame(&mark, 0);
        mark.NormalizeRect();
        if (mark.IsRectEmpty())
            continue;
        // A dynamic whose top stands below the syllable (under a grand
        // staff's lower staff, while the line runs between the staves) does
        // not reach it.
        for (const CRect& frame : syllables)
            if (mark.right > frame.left && mark.left < frame.right && mark.bottom > frame.top)
                drop = std::max(drop, frame.bottom - (mark.top - clearance));
    }
    return drop;
}

int DCctLyric::Draw(CDC* dc, CPoint point, CRect*) {
    SetSize(dc);
    MCLyricFont& font = MCLyricFont::GetLyricFont();
    LOGFONT saved;
    font.SaveLogFont(&saved);
    FontColorScope color(font);
    ApplyStyle(font, dc, false);
    font.SelectFont(dc);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    if (GetBoxText())
        DrawBoxText(dc, p, 0, 0);
    const int oldMode = dc->SetBkMode(TRANSPARENT);   // the box runs through the text's cell
    dc->TextOut(p.x, p.y, GetText());
    dc->SetBkMode(oldMode);
    font.DeselectFont(dc);
    font.RestoreLogFont(saved);
    return DRAW_DONE;
}

// ---- the measure's ruler -----------------------------------------------------------------

int MCRuler::DoLyric(ECBase* element, int clear) {
    auto* lyric = dynamic_cast<DCctLyric*>(NotationDisplayOf(element));
    if (!lyric)
        return 0;
    if (!MeasureOfLyric(element))
        return 1;   // a lyric outside a measure has no mark
    // The mark nearest the syllable's time, in whichever group lies nearest.
    WORD mark = 0;
    WORD pulse = 0;
    GetDivMarkForTick(lyric->GetTickStart(1), mark, pulse);
    if (clear) {
        SetDivOccupied(mark, 0, 0, 0, 0, pulse);
        return 1;
    }
    lyric->SetSize(nullptr);
    const int half = lyric->GetWidth() / 2 + GetNoteheadWidth() / 2;
    SetDivOccupied(mark, 1, static_cast<short>(half), static_cast<short>(half), 0, pulse);
    return 1;
}
