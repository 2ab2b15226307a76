// CSpanCursor and its three tools (see spancursor.h).
#include "notation/tools/spancursor.h"

#include "interface/controls/timeedit.h"
#include "interface/controls/timeformat.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/tempo.h"
#include "notation/display/dynamic.h"
#include "notation/display/measure.h"
#include "notation/tools/toolhost.h"
#include "platform/core/resources.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/paint.h"
#include "platform/ui/prompt.h"

#include <memory>
#include <mutex>

namespace {

// ACFindTime: both bounds of the range included.
constexpr int kBoundsIncluded = 0;

const std::vector<int> kStaffParent = {ET_STAFF};
const std::vector<int> kConductorStaffParent = {ET_CONDUCTORSTAFF};

// Whether `point` lies over the lower staff of a grand staff's measure: on
// the upper staff or between the two (the lower staff's top line stands
// at the measure's left-hand offset from its y). A mark placed there is the
// upper hand's, and stands under the upper staff.
bool OverTheLowerStaff(ECMeasure* measure, const CPoint& point) {
    auto* display = measure ? dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure)) : nullptr;
    if (!display || display->GetType() != DCctMeasure::STAFF_GRAND)
        return false;
    return point.y - display->GetY() > display->GetLeftHandOffset();
}

// The staff lines of a staff measure in view units: the top line's y
// and the lowest line's (y grows upwards). False without its display or
// for a hidden staff.
bool StaffLines(ECMeasure* measure, int* top, int* lowest) {
    DCctBase* display = measure ? NotationDisplayOf(measure) : nullptr;
    DCctBase* staff = display ? NotationDisplayOf(measure->GetAncestor(ET_STAFF, -1)) : nullptr;
    if (!display || !staff || staff->IsHidden())
        return false;
    CRect lines;
    display->GetVirtualFrame(&lines, 0);
    lines.NormalizeRect();
    *top = lines.bottom;
    *lowest = lines.top;
    return true;
}

// The measure of the staff standing next over `measure` in its column,
// when `point` lies between the two staves: over `measure`'s top line and
// under that staff's lowest line. Null elsewhere, and over a system's top
// staff. A staff's measure reaches up over the room above its lines, where
// a mark placed would hang under the lines below, far from where it was
// placed.
ECMeasure* MeasureOverPoint(ECConductor* conductor, ECConductorStaff* staves, ECMeasure* measure,
                            const CPoint& point) {
    int top = 0, lowest = 0;
    if (!conductor || !staves || !measure->GetTime() || !StaffLines(measure, &top, &lowest) || point.y <= top)
        return nullptr;
    ECMeasure* over = nullptr;
    int overLowest = 0;
    for (int number = 1; number <= staves->GetMaxStaffNumber(); ++number) {
        ECMeasure* other = staves->GetStaff(number, 0) ? conductor->GetMeasure(number, *measure->GetTime(), 0, 1)
                                                       : nullptr;
        int otherTop = 0, otherLowest = 0;
        if (!other || other == measure || !StaffLines(other, &otherTop, &otherLowest) || otherLowest <= point.y)
            continue;
        if (!over || otherLowest < overLowest) {
            over = other;
            overLowest = otherLowest;
        }
    }
    return over;
}

}  // namespace

STRING_TABLE({CTempoCursor::IDS_TEMPO_PAUSE_TAKEN,
              "The pause sign cannot be placed: another pause sign stands at this time, and only one can stand "
              "at a time. Remove that one first."});

CSpanCursor::CSpanCursor(CToolHost* view, const std::vector<int>* parentTypes, int hasDuration)
    : CInsertCursor(view, parentTypes), m_bHasDuration(hasDuration ? 1 : 0) {}

CSpanCursor::~CSpanCursor() {
    // A tool replaced while a stretch is open must not leave the view
    // sending every move and release as a drag.
    if (m_bSpanOpen)
        m_pHost->SetMouseDrag(0);
}

// ---- showing ------------------------------------------------------------------------------------

void CSpanCursor::Draw(CDC* dc) {
    if (!m_bVisible || !dc)
        return;
    CInsertCursor::Draw(dc);
    if (!m_bSpanOpen || m_spanStartLine.IsEmpty())
        return;
    // Drawn after the insert line: erasing where the dotted line was may
    // have repainted the first end's strip.
    const MCLine start = ToLogical(m_spanStartLine);
    CPen pen(PS_SOLID, 1, SCSelection::GetColor());
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(start.Top());
    dc->LineTo(start.Bottom());
    dc->SelectObject(previous);
}

void CSpanCursor::Hide() {
    CInsertCursor::Hide();
    if (!m_bSpanOpen)
        return;
    EraseLine(m_spanStartLine);
    m_pHost->SetMouseDrag(0);
}

void CSpanCursor::Reset() {
    CInsertCursor::Reset();
    if (!m_bHasDuration)
        return;
    m_bSpanOpen = 0;
    m_spanStartTime = MCTime();
    m_spanStartLine.Reset();
}

// ---- following the pointer -------------------------------------------------------------------

void CSpanCursor::Update(CPoint& point, int show) {
    Follow(point, show);
    std::string text;
    if (m_bSpanOpen) {
        const bool startFirst = m_spanStartTime <= m_time;
        const MCTime& earlier = startFirst ? m_spanStartTime : m_time;
        const MCTime& later = startFirst ? m_time : m_spanStartTime;
        std::string from, to;
        MCTimeEdit::FormatTimeString(from, earlier, TIMEFMT_BAR_BEAT_FRACTION, 0, 0);
        MCTimeEdit::FormatTimeString(to, later, TIMEFMT_BAR_BEAT_FRACTION, 0, 0);
        text = from + " --> " + to;
    } else {
        text = FormatTime(m_time);
    }
    NotifyStatus(text);
}

void CSpanCursor::ShowChanges(CDC* dc, int show) {
    if (!show || !m_bChanged)
        return;
    if (m_pParent) {
        Draw(dc);
    } else if (!m_bSpanOpen) {
        Hide();
        Reset();
        Show();
    } else {
        return;   // off the staves with a stretch open: shown as it stands
    }
    m_bChanged = 0;
}

void CSpanCursor::UpdatePosition(CDC* dc, CPoint& point) {
    if (m_bSpanOpen && !GetConductorMeasure(point))
        return;
    CInsertCursor::UpdatePosition(dc, point);
}

// ---- the mouse --------------------------------------------------------------------------------

void CSpanCursor::OnMouseDragBegin(UINT /*flags*/, CPoint& /*point*/) {
    if (!m_pParent)
        return;
    if (!m_bHasDuration || m_bSpanOpen) {
        InsertSpan();
        return;
    }
    m_bSpanOpen = 1;
    m_spanStartLine = m_insertLine;
    m_spanStartTime = m_time;
    m_pHost->SetMouseDrag(1);
    DrawOnView();
}

void CSpanCursor::OnMouseDragContinue(UINT /*flags*/, CPoint& point) {
    Update(point, 1);
}

void CSpanCursor::OnMouseDragEnd(UINT /*flags*/, CPoint& /*point*/) {
    // Released where it was pressed: a click, the stretch waits for its
    // second end.
    if (!m_bSpanOpen || m_insertLine == m_spanStartLine)
        return;
    InsertSpan();
}

void CSpanCursor::InsertSpan() {
    ECBase* prototype = SCMode::GetEvent();
    if (!prototype)
        return;
    AdjustDuration(prototype);
    InsertPrototype(prototype);
    Hide();
    Reset();
    Show();
}

void CSpanCursor::AdjustDuration(ECBase* element) {
    if (!m_bHasDuration || !element)
        return;
    if (m_time > m_spanStartTime)
        std::swap(m_time, m_spanStartTime);
    // Zero when either end is in bar/pulse/tick form.
    const MCTime duration = m_spanStartTime - m_time;
    element->SetDuration(&duration);
}

// ---- the three tools --------------------------------------------------------------------------

CDynamicCursor::CDynamicCursor(CToolHost* view, ECDynamic* prototype)
    : CSpanCursor(view, &kStaffParent, prototype && ECDynamic::HasDuration(prototype->GetDynamicType())) {}

void CDynamicCursor::UpdateParents(CDC* dc, CPoint& point) {
    if (ECMeasure* measure = GetMeasure(point); measure && m_pPerformance) {
        std::lock_guard lock(m_pPerformance->GetLock());
        if (ECMeasure* over = MeasureOverPoint(m_pPerformance->GetConductor(), GetConductorStaff(), measure, point))
            m_pMeasure = over;
    }
    CSpanCursor::UpdateParents(dc, point);
}

void CDynamicCursor::UpdateTime(CDC* dc, CPoint& point) {
    CSpanCursor::UpdateTime(dc, point);
    m_pNote = nullptr;
    if (HasDuration() || !m_pParent)
        return;
    MCEventList notes;
    FindStops(GetMeasure(point), {ET_NOTE, ET_CHORD}, notes);
    m_pNote = NearestStop(notes, m_time);
    if (m_pNote && *m_pNote->GetTime() != m_time) {
        m_time = *m_pNote->GetTime();
        m_bChanged = 1;
    }
}

void CDynamicCursor::UpdatePosition(CDC* dc, CPoint& point) {
    m_bBetweenStaves = OverTheLowerStaff(GetMeasure(point), point);
    if (!m_pNote) {
        CSpanCursor::UpdatePosition(dc, point);
        return;
    }
    PlaceLineAt(GetConductorMeasure(point), m_time);
    PlaceVoiceAndPitch(GetMeasure(point), point);
}

int CDynamicCursor::Insert(ECBase* element, CCAdd* command) {
    // Where the Inspector's "Between staves" puts it.
    if (element && m_bBetweenStaves)
        if (auto* display = dynamic_cast<DCctDynamic*>(element->GetData(DK_NOTATION, 1)))
            display->SetLocation(DCctDynamic::LOCATION_BETWEEN, 1);
    return CSpanCursor::Insert(element, command);
}

CTempoCursor::CTempoCursor(CToolHost* view, ECTempo* prototype)
    : CSpanCursor(view, &kConductorStaffParent, prototype && prototype->HasDuration() && !prototype->IsPause()) {}

int CTempoCursor::Insert(ECBase* element, CCAdd* command) {
    if (!element || !m_pParent)
        return 0;
    auto* placed = dynamic_cast<ECTempo*>(element);
    std::unique_ptr<CCRemove> remove;
    bool refused = false;
    if (m_pPerformance) {
        std::lock_guard lock(m_pPerformance->GetLock());
        ACFindTime find(m_time, m_time, kBoundsIncluded);
        find.AddEvtType(ET_TEMPO);
        find.Apply(m_pParent);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos && !refused;) {
            auto* tempo = dynamic_cast<ECTempo*>(find.GetEvents().GetNext(pos));
            if (!tempo || (placed && placed->MayShareTimeWith(*tempo)))
                continue;   // stays beside the new one
            // A pause sign takes the place of its own sign only.
            if (placed && placed->IsPause() && tempo->GetTempoType() != placed->GetTempoType()) {
                refused = true;
            } else if (!remove) {
                remove = std::make_unique<CCRemove>(tempo);
            } else {
                remove->Remove(tempo);
            }
        }
    }
    if (refused) {
        ShowPrompt(IDS_TEMPO_PAUSE_TAKEN, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // Posted like the add that follows, and so applied before it.
    if (remove)
        remove.release()->Apply(m_pPerformance);   // the command manager's from here
    return CInsertCursor::Insert(element, command);
}

CInsertRangeCursor::CInsertRangeCursor(CToolHost* view, const std::vector<int>* parentTypes)
    : CSpanCursor(view, parentTypes, 1) {}
