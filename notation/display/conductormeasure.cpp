// DCctConductorMeasure: fields, archive form, frames, the ruler, the vertical
// layout, time and cursor, and hiding the staff measures. Drawing is in
// measurenumbers.cpp, the mirrors in conductormirrors.cpp.
#include "notation/display/conductormeasure.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/meter.h"
#include "notation/display/conductor.h"
#include "notation/display/shownplace.h"
#include "notation/layout/digits.h"
#include "notation/layout/staffruler.h"
#include "platform/core/archive.h"

#include <algorithm>

// Implements the conductor measure's display object: it keeps the conductor ruler and the display
// offset, archives them, computes its frames, and answers vertical positions and time-to-x
// conversions for the staff measures in its owner's column. Staff measures are reached through the
// owner column by track and their displays through the notation data. Their rulers and other
// display behaviour come through the hooks in Links(), so a hook that is not installed, or an
// object that is missing, quietly ends the step. Vertical positions combine the conductor staff
// display's staff ruler with the system record that pagination stores here.
IMPLEMENT_SERIAL(DCctConductorMeasure, DCctBase, VERSIONABLE_SCHEMA | 2)

DCctConductorMeasure::ExternalLinks& DCctConductorMeasure::Links() {
    // One function-local instance is shared by every conductor measure. Other display classes fill
    // its hooks, and a null hook makes the step that needs it return early.
    static ExternalLinks links;
    return links;
}

// m_ruler is declared before m_nDisplayOffset, so it is constructed first and its height is ready
// for the offset's initializer.
DCctConductorMeasure::DCctConductorMeasure() : m_nDisplayOffset(m_ruler.GetHeight()) {}

// Only the base part is copied. The ruler and the other fields start fresh, so the offset is the
// new ruler's height.
DCctConductorMeasure::DCctConductorMeasure(const DCctConductorMeasure& other)
    : DCctBase(other), m_nDisplayOffset(m_ruler.GetHeight()) {}

DCctConductorMeasure::~DCctConductorMeasure() = default;

void DCctConductorMeasure::Serialize(CArchive& ar) {
    DCctBase::Serialize(ar);
    if (ar.IsStoring()) {
        // The offset is written as a LONG, so the archived field has a fixed width whatever the
        // size of int.
        ar << static_cast<LONG>(m_nDisplayOffset);
    } else {
        LONG offset = 0;
        ar >> offset;
        m_nDisplayOffset = offset;
    }
    // The ruler follows the offset when storing and when loading alike, so both directions use the
    // same order.
    m_ruler.Serialize(ar);
}

void DCctConductorMeasure::SetSize(CDC*) {
    // The metrics mirror the ruler's size, and the offset is reset to the ruler height, which
    // undoes any earlier SetDisplayOffset.
    m_metrics.SetWidth(static_cast<WORD>(m_ruler.GetWidth()));
    m_metrics.SetHeight(static_cast<WORD>(m_ruler.GetHeight()));
    m_nDisplayOffset = m_ruler.GetHeight();
    SetFrameDirty(0);
}

int DCctConductorMeasure::GetWidth() {
    return m_ruler.GetWidth();
}

void DCctConductorMeasure::GetFrame(CRect* rect, int selector) {
    StripFrame(rect, GetPosition());
    // Selector 1 lowers the bottom by the system height; because y falls downward, subtracting
    // extends the frame over the system. A 0 x 0 strip stays empty.
    if (selector == 1 && (m_metrics.GetWidth() != 0 || m_metrics.GetHeight() != 0))
        rect->bottom -= GetSystemHeight();
}

void DCctConductorMeasure::GetVirtualFrame(CRect* rect, int) {
    StripFrame(rect, GetVirtualPosition());
}

void DCctConductorMeasure::StripFrame(CRect* rect, CPoint p) {
    if (m_metrics.GetWidth() == 0 && m_metrics.GetHeight() == 0) {
        rect->SetRectEmpty();
        return;
    }
    rect->left = p.x;
    rect->right = p.x + m_metrics.GetWidth();
    // The top is the position raised by the display offset, less the metrics' top, and the bottom
    // lies one height below it. For example, y 1000, offset 40, top 0 and height 40 give top 1040
    // and bottom 1000.
    rect->top = p.y + m_nDisplayOffset - m_metrics.GetTop();
    rect->bottom = rect->top - m_metrics.GetHeight();
}

void DCctConductorMeasure::GetTotalFrame(CRect* rect, CPoint point, int* maxY) {
    CRect own;
    GetFrame(&own, 0);
    own.NormalizeRect();
    own.OffsetRect(point);
    // maxY only grows, and only from a non-empty own frame. It takes the larger of both edges
    // after normalizing.
    if (!own.IsRectEmpty() && maxY)
        *maxY = std::max({*maxY, own.top, own.bottom});
    const CPoint p = GetPosition();
    // The system box is built from the unshifted position, not from `point`, and spans the strip's
    // width down by the system height.
    CRect system(p.x, p.y, p.x + m_metrics.GetWidth(), p.y - GetSystemHeight());
    system.NormalizeRect();
    rect->UnionRect(own, system);
}

// ---- ruler ----

void DCctConductorMeasure::CreateDivMarks(ECMeter* meter, WORD resolution) {
    m_ruler.CreateDivMarks(meter, resolution);
}

void DCctConductorMeasure::SetRulerBorrowed(int on, MCTime& duration, int divisions) {
    if (on == 1) {
        ECConductor* conductor = GetConductor();
        ECBase* owner = GetOwner();
        MCTime* time = owner ? owner->GetTime() : nullptr;
        ECMeter* meter = conductor && time ? conductor->GetMeterAtTime(*time) : nullptr;
        if (!meter)
            return;
        // The duration's ticks, at 256 a quarter, pass through HighestPowerOfTwo to become the
        // span handed to AddBorrowedDivMarks.
        const int span = HighestPowerOfTwo(duration.GetTicks(256), 0);
        const WORD pulse = m_ruler.GetGroupPulse(0);
        const WORD borrowed = m_ruler.GetBorrowedPulse(meter, divisions);
        // A division the pulse already holds needs no marks of its own (a
        // count of 0 from a damaged tuplet divides nothing).
        if (divisions <= 0 || (IsPowerOfTwo(pulse) && pulse % divisions == 0))
            return;
        // This is reached only when the pulse is not a power of two or does not divide evenly.
        // Pulse 8 with 3 divisions gets marks, while pulse 8 with 4 divisions returns before
        // anything changes. A missing meter also leaves the earlier borrowed state as it was.
        m_ruler.AddBorrowedDivMarks(meter, divisions, static_cast<WORD>(span));
        m_wDisplayPulse = borrowed;
        m_ruler.SetDisplayBorrowed(1, borrowed);
        return;
    }
    // Any `on` other than 1 clears the borrowed pulse on both this object and the ruler.
    m_wDisplayPulse = NO_BORROWED_PULSE;
    m_ruler.SetDisplayBorrowed(0, NO_BORROWED_PULSE);
}

void DCctConductorMeasure::MediateRulers(MCStaffRuler& staffRuler, BYTE) {
    if (!m_bMediate)
        return;
    // Hidden staves contribute nothing, and the first staff without a measure ends the loop,
    // because the column has no entries past it.
    for (int i = 0; i < staffRuler.GetStaffCount(); ++i) {
        if (!staffRuler.IsStaffShown(i))
            continue;
        ECMeasure* measure = StaffMeasure(i);
        if (!measure)
            break;
        MCRuler* ruler = MeasureRuler(measure);
        if (!ruler)
            continue;
        // With no groups yet, the ruler becomes a plain copy of the first usable measure ruler,
        // and later rulers are mediated into it.
        if (m_ruler.GetNumberOfRulerGroups() > 0)
            m_ruler.MediateRulers(*ruler);
        else
            m_ruler = *ruler;
    }
    // The flag is cleared even when nothing was mediated, so later calls do nothing until
    // SetMediateRulers re-arms it.
    m_bMediate = 0;
}

void DCctConductorMeasure::CalculateMinimumWidth(MCStaffRuler& staffRuler, BYTE squeeze) {
    for (int i = 0; i < staffRuler.GetStaffCount(); ++i) {
        if (!staffRuler.IsStaffShown(i))
            continue;
        ECMeasure* measure = StaffMeasure(i);
        if (!measure)
            break;
        // Each shown staff measure's ruler is passed in turn with the same squeeze.
        if (MCRuler* ruler = MeasureRuler(measure))
            m_ruler.CalculateMinimumWidth(*ruler, squeeze);
    }
}

void DCctConductorMeasure::UpdateWidth() {
    auto setEnd = Links().setMeasureEnd;
    if (!setEnd)
        return;
    // Walks tracks from 1 until the column runs out; hidden staves are included, unlike in
    // mediation.
    for (int i = 0; ECMeasure* measure = StaffMeasure(i); ++i)
        if (DCctBase* display = MeasureDisplay(measure))
            setEnd(display, GetWidth());
}

void DCctConductorMeasure::SetWidth(int width, int force) {
    m_ruler.SetWidth(static_cast<short>(width), force);
    // The metrics take the width read back from the ruler rather than `width` itself.
    m_metrics.SetWidth(static_cast<WORD>(m_ruler.GetWidth()));
}

int DCctConductorMeasure::GetCompress() {
    // Width beyond the ruler's minimum: for example, 300 wide with a minimum of 240 gives 60.
    return m_ruler.GetWidth() - m_ruler.GetMinimumWidth();
}

short DCctConductorMeasure::GetBarlineX() {
    return static_cast<short>(m_ruler.GetBarlineX());
}

short DCctConductorMeasure::GetRulerHeight() {
    return static_cast<short>(m_ruler.GetHeight());
}

void DCctConductorMeasure::SetRulersDirty(int dirty) {
    for (int i = 0; ECMeasure* measure = StaffMeasure(i); ++i)
        if (MCRuler* ruler = MeasureRuler(measure))
            ruler->SetDirty(dirty);
}

int DCctConductorMeasure::GetRulersDirty() {
    for (int i = 0; ECMeasure* measure = StaffMeasure(i); ++i) {
        MCRuler* ruler = MeasureRuler(measure);
        // Any dirty staff ruler makes the answer 1; the conductor's own ruler is not consulted.
        if (ruler && ruler->IsDirty())
            return 1;
    }
    return 0;
}

void DCctConductorMeasure::SetDisplayOffset(int offset) {
    // The range runs from the ruler height above the position down to the system height below it.
    // With a ruler of 40 and a system of 500, 60 is clamped to 40 and -700 to -500.
    const int highest = GetRulerHeight();
    const int lowest = -GetSystemHeight();
    if (offset > highest)
        offset = highest;
    else if (offset < lowest)
        offset = lowest;
    m_nDisplayOffset = offset;
}

// ---- the column ----

ECConductorMeasure* DCctConductorMeasure::GetColumn() {
    ECBase* owner = GetOwner();
    // Only an owner of the conductor-measure class type counts; any other owner gives null and
    // therefore no staff measures.
    return owner && owner->GetClassType() == ET_CONDUCTORMEASURE ? static_cast<ECConductorMeasure*>(owner) : nullptr;
}

ECMeasure* DCctConductorMeasure::StaffMeasure(int i) {
    ECConductorMeasure* column = GetColumn();
    // Staff i maps to track i + 1 because track 0 is the conductor measure; a negative i gives
    // null.
    return column && i >= 0 ? column->GetMeasureOnTrack(i + 1) : nullptr;
}

DCctBase* DCctConductorMeasure::MeasureDisplay(ECMeasure* measure) {
    // Reads the notation display at index 1 and downcasts it; a display of another type gives
    // null.
    return measure ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 1)) : nullptr;
}

MCRuler* DCctConductorMeasure::MeasureRuler(ECMeasure* measure) {
    DCctBase* display = MeasureDisplay(measure);
    auto ruler = Links().measureRuler;
    return display && ruler ? ruler(display) : nullptr;
}

DCctConductorStaff* DCctConductorMeasure::GetConductorStaffDisplay() {
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    // Only the first conductor-staff parent is used.
    const POSITION pos = parents ? parents->FindEvent(ET_CONDUCTORSTAFF) : nullptr;
    ECBase* staff = pos ? parents->GetAt(pos) : nullptr;
    return staff ? dynamic_cast<DCctConductorStaff*>(staff->GetData(DK_NOTATION, 1)) : nullptr;
}

int DCctConductorMeasure::TrackIndexOf(ECMeasure* measure) {
    if (!measure)
        return 0;
    // Returns the 1-based track. 0 means not found, which is also the conductor's own track, so
    // callers treat 0 as absent.
    for (int i = 0; ECMeasure* entry = StaffMeasure(i); ++i)
        if (entry == measure)
            return i + 1;
    return 0;
}

ECMeasure* DCctConductorMeasure::FindMeasureParent(ECBase* event) {
    MCEventList* parents = event ? event->GetParents() : nullptr;
    const POSITION pos = parents ? parents->FindEvent(ET_MEASURE) : nullptr;
    return pos ? static_cast<ECMeasure*>(parents->GetAt(pos)) : nullptr;
}

int DCctConductorMeasure::IsCollapsedMember() const {
    return m_ruler.IsCollapsed() && !m_ruler.IsCollapsedHead();
}

// ---- vertical layout ----

namespace {

// The number of staves of the conductor staff a display belongs to; the
// staff ruler's count for a display without its event.
int StaffCount(DCctConductorStaff* display) {
    ECBase* owner = display->GetOwner();
    // Without a conductor-staff owner, the ruler's count stands in.
    if (!owner || owner->GetClassType() != ET_CONDUCTORSTAFF)
        return display->GetRuler().GetStaffCount();
    return static_cast<ECConductorStaff*>(owner)->GetMaxStaffNumber();
}

}  // namespace

int DCctConductorMeasure::StaffOffset(int staff) {
    DCctConductorStaff* display = GetConductorStaffDisplay();
    if (!display)
        return 0;
    MCStaffRuler& ruler = display->GetRuler();
    int i = staff;
    // -1 becomes the last shown staff's 1-based number, capped by the staff count, and 0 becomes
    // staff 1. For example, a last shown index of 4 with 6 staves gives 5, which reads ruler staff
    // 4.
    if (staff == -1) {
        i = std::min(ruler.GetLastShownStaff() + 1, StaffCount(display));
    } else if (staff == 0) {
        i = 1;
    }
    const MCSystemStaves* system = GetSystemStaves();
    // In single-staff mode every staff answers with the last shown staff's y.
    return ruler.IsSingleStaff() ? ruler.GetStaffY(ruler.GetLastShownStaff(), system)
                                 : ruler.GetStaffY(i - 1, system);
}

bool DCctConductorMeasure::GetStaffRoom(int i, bool below, int& room) const {
    const MCSystemStaves* system = GetSystemStaves();
    if (!system || i < 0 || i >= system->StaffCount())
        return false;
    // The per-staff room plus the system's shared extra: roomBelow 30 with extra 5 gives 35.
    room = (below ? system->roomBelow[static_cast<size_t>(i)] : system->roomAbove[static_cast<size_t>(i)]) +
           system->extra;
    return true;
}

bool DCctConductorMeasure::GetStaffRoom(ECMeasure* measure, bool below, int& room) {
    if (!GetSystemStaves())
        return false;
    const int track = TrackIndexOf(measure);
    // A measure that is not in the column (track 0) fails, and track t reads staff t - 1.
    return track > 0 && GetStaffRoom(track - 1, below, room);
}

int DCctConductorMeasure::GetYPositionForMeasure(ECMeasure* measure) {
    const int i = TrackIndexOf(measure);
    if (i == 0 || !GetConductorStaffDisplay())
        return 0;
    return GetYPositionForMeasure(i);
}

int DCctConductorMeasure::GetYPositionForMeasure(int staff) {
    if (!GetConductorStaffDisplay())
        return 0;
    // The absolute y is the measure's position plus that staff's offset.
    return GetPosition().y + StaffOffset(staff);
}

int DCctConductorMeasure::GetYOffsetForMeasure(int staff) {
    return StaffOffset(staff);
}

int DCctConductorMeasure::GetYOffsetForLyric(int staff) {
    DCctConductorStaff* display = GetConductorStaffDisplay();
    return display ? display->GetRuler().GetLyricY(staff) : 0;
}

int DCctConductorMeasure::GetYOffsetForLyric(ECMeasure* measure) {
    const int i = TrackIndexOf(measure);
    return i == 0 ? 0 : GetYOffsetForLyric(i - 1);
}

int DCctConductorMeasure::GetLyricPosition(int line, int staff) {
    DCctConductorStaff* display = GetConductorStaffDisplay();
    if (!display)
        return 0;
    MCStaffRuler& ruler = display->GetRuler();
    return GetYPositionForMeasure(staff) + ruler.GetLyricY(staff - 1) - line * ruler.GetLyricSpacing();
}

ECMeasure* DCctConductorMeasure::GetMeasureForTrack(int track) {
    ECConductorMeasure* column = GetColumn();
    if (!column)
        return nullptr;
    if (track == 0) {
        track = 1;
    } else if (track == -1) {
        DCctConductorStaff* display = GetConductorStaffDisplay();
        if (!display)
            return nullptr;
        MCStaffRuler& ruler = display->GetRuler();
        // Scans every staff for the highest shown index; with none shown it stays 0, which gives
        // track 1.
        int last = 0;
        for (int i = 0; i < ruler.GetStaffCount(); ++i)
            if (ruler.IsStaffShown(i))
                last = i;
        // The index is capped to the staff count and converted back to a 1-based track.
        track = std::min(last, StaffCount(display) - 1) + 1;
    }
    return column->GetMeasureOnTrack(track);
}

void DCctConductorMeasure::LastStaffHeights(int& height, int& below) {
    height = 0;
    below = 0;
    DCctBase* display = MeasureDisplay(GetMeasureForTrack(-1));
    if (!display)
        return;
    height = display->GetHeight();
    // The ledger room stays 0 when the hook is missing.
    if (auto leger = Links().legerHeightBelow)
        below = leger(display);
}

int DCctConductorMeasure::GetSystemHeight() {
    int height = 0;
    int below = 0;
    LastStaffHeights(height, below);
    // With the last staff's offset at -400, height 40 and ledger room 10, the system height is 40
    // + 10 + 400 = 450.
    return height + below - GetYOffsetForMeasure(-1);
}

int DCctConductorMeasure::GetTopToBottomStaffHeight() {
    int height = 0;
    int below = 0;
    LastStaffHeights(height, below);
    // The first staff's absolute y minus the last staff's, plus the last staff's height: first
    // 1000, last 600 and height 40 give 440.
    return GetYPositionForMeasure(0) + height - GetYPositionForMeasure(-1);
}

int DCctConductorMeasure::GetHeightOfStaves(int a, int b) {
    DCctBase* display = MeasureDisplay(GetMeasureForTrack(b));
    const int height = display ? display->GetHeight() : 0;
    // The same measure taken from staff a to staff b, using b's height; a missing display counts
    // as height 0.
    return GetYPositionForMeasure(a) + height - GetYPositionForMeasure(b);
}

// ---- time and cursor ----

MCTime DCctConductorMeasure::GetTimeForXPosition(int x, int y) {
    ECBase* owner = GetOwner();
    MCTime* start = owner ? owner->GetTime() : nullptr;
    // Without an owner time, the result counts from a default MCTime.
    MCTime time = start ? *start : MCTime();
    // On the measure's own divisions: the borrowed ones a tuplet's tool
    // shows are there to see; the tuplet starts where a note would.
    time += m_ruler.GetTime(x - GetX(), y, m_ruler.GetGroupPulse(0));
    return time;
}

int DCctConductorMeasure::GetXForTime(const MCTime& time) {
    ECBase* owner = GetOwner();
    const MCTime* start = owner ? owner->GetTime() : nullptr;
    if (!start)
        return 0;
    // The difference from the measure's start in ticks, narrowed to short; times before the start
    // give negative ticks.
    const auto ticks = static_cast<short>(MCTime(time).GetTicks(TICKS_PER_QUARTER) - MCTime(*start).GetTicks(TICKS_PER_QUARTER));
    return m_ruler.GetXPositionForTick(ticks, MCRuler::ACTIVE_GROUP);
}

int DCctConductorMeasure::GetXForShownTime(const MCTime& time, ECBase* staffMeasure) {
    ECBase* owner = GetOwner();
    const MCTime* start = owner ? owner->GetTime() : nullptr;
    if (!start)
        return 0;
    std::optional<int> notated = NotatedTickOf(staffMeasure, time);
    // The given staff measure is tried first, then each staff measure in track order, until one
    // gives a notated tick.
    for (int i = 0; !notated; ++i) {
        ECMeasure* measure = StaffMeasure(i);
        if (!measure)
            break;
        notated = NotatedTickOf(measure, time);
    }
    // Only when no measure has a notated tick does the raw difference from the start stand in.
    const int ticks = notated ? *notated
                              : MCTime(time).GetTicks(TICKS_PER_QUARTER) - MCTime(*start).GetTicks(TICKS_PER_QUARTER);
    WORD mark = 0;
    WORD pulse = 0;
    // Ticks are clamped into a WORD's range, so a time before the measure maps to tick 0.
    m_ruler.GetDivMarkForTick(static_cast<WORD>(std::clamp(ticks, 0, 0xFFFF)), mark, pulse);
    return m_ruler.GetCurrentX(mark, pulse);
}

void DCctConductorMeasure::CalcCursorPosition(CPoint point, CPoint* top, CPoint* bottom, int snap, WORD pulse) {
    if (pulse == NO_BORROWED_PULSE)
        pulse = m_wDisplayPulse;
    int x = point.x;
    if (snap == 1) {
        // Snapping goes from x to the nearest mark, then to its tick, then to that tick's x, so
        // the cursor lands exactly on a division; without snap the raw x is used.
        const int mark = m_ruler.GetClosestDivMark(point.x - GetX(), pulse);
        const int tick = m_ruler.GetTickForDivMark(mark, pulse);
        x = GetX() + m_ruler.GetXPositionForTick(static_cast<short>(tick), pulse);
    }
    // Here the top is at the strip's upper edge (y plus height), whereas the tick overload below
    // uses GetY itself.
    if (top)
        *top = CPoint(x, GetY() + GetHeight());
    if (bottom)
        *bottom = CPoint(x, GetY() - GetSystemHeight());
}

void DCctConductorMeasure::CalcCursorPosition(WORD tick, CPoint* top, CPoint* bottom, int, WORD pulse) {
    if (pulse == NO_BORROWED_PULSE)
        pulse = m_wDisplayPulse;
    // The ruler's x is narrowed to short before GetX is added.
    const int x = GetX() + static_cast<short>(m_ruler.GetXPositionForTick(static_cast<short>(tick), pulse));
    if (top)
        *top = CPoint(x, GetY());
    if (bottom)
        *bottom = CPoint(x, GetY() - GetSystemHeight());
}

CPoint DCctConductorMeasure::GetEndPosition() {
    const CPoint p = GetPosition();
    // The end x comes from the ruler's width, not from the metrics.
    return CPoint(p.x + m_ruler.GetWidth(), p.y);
}

// ---- hiding ----

void DCctConductorMeasure::HideMeasures(BYTE mode) {
    auto setCollapsed = Links().setCollapsedMeasure;
    for (int i = 0; ECMeasure* measure = StaffMeasure(i); ++i) {
        DCctBase* display = MeasureDisplay(measure);
        if (!display)
            continue;
        // Only mode 1 hides the measure; modes 0 and 2 show it.
        display->SetHidden(mode == 1);
        // The collapse count is set only for mode 0 (cleared) and mode 2 (the measure ruler's
        // count); mode 1 leaves it as it was.
        if (setCollapsed && mode == 0) {
            setCollapsed(display, 0);
        } else if (setCollapsed && mode == 2) {
            MCRuler* ruler = MeasureRuler(measure);
            setCollapsed(display, ruler ? ruler->GetCollapseCount() : 0);
        }
        MCEventList* children = measure->GetChildren();
        if (!children)
            continue;
        for (POSITION pos = children->FindEvent(ET_REST); pos; pos = children->FindEvent(ET_REST, pos)) {
            auto* rest = dynamic_cast<DCctBase*>(children->GetAt(pos)->GetData(DK_NOTATION, 1));
            // Rests are hidden for modes 1 and 2 and shown for mode 0.
            if (rest)
                rest->SetHidden(mode != 0);
        }
    }
}
