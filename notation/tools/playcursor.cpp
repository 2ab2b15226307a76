// CPlayCursor (see playcursor.h).
#include "notation/tools/playcursor.h"

#include "model/conductor.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "notation/display/conductormeasure.h"
#include "notation/view/cantrel.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/paint.h"

namespace {

// Display objects keep ticks at this resolution.
constexpr int kDisplayTicksPerQuarter = 256;
// Passed as the pulse, so the line stands on the conductor measure's own divisions, never on a
// tuplet's borrowed ones.
constexpr WORD kDisplayPulse = DCctConductorMeasure::NO_BORROWED_PULSE;
constexpr int kSnapToTick = 1;

}  // namespace

// No parent types are given, so the cursor has nothing to place under; the preference is stored as
// an int and cast back to a COLORREF.
CPlayCursor::CPlayCursor(CCantrel* view)
    : CMusicCursor(view, nullptr),
      m_color(static_cast<COLORREF>(LoadIntPreference("Settings\\Color", "Highlight", static_cast<int>(kDefaultColor)))) {}

CPlayCursor::~CPlayCursor() {
    Hide();
}

int CPlayCursor::CanInsert(int /*eventType*/) {
    return 0;
}

// Without a window (before creation or after destruction) nothing is drawn; OnPrepareDC gives the
// client context the view's mapping, so view-unit lines land where painting puts them.
void CPlayCursor::DrawNow() {
    if (!m_pView->GetSafeHwnd())
        return;
    CClientDC dc(m_pView);
    m_pView->OnPrepareDC(&dc);
    Draw(&dc);
}

void CPlayCursor::Show() {
    if (m_bVisible)
        return;
    m_bVisible = 1;
    DrawNow();
}

void CPlayCursor::Hide() {
    if (!m_bVisible)
        return;
    m_bVisible = 0;
    // The line on screen is `m_drawnLine`, not `m_line`, so that is the one repainted away.
    EraseLine(m_drawnLine);
}

void CPlayCursor::Reset() {
    CMusicCursor::Reset();
    m_line.Reset();
    m_drawnLine.Reset();
}

// Lines are compared in logical units; the old line is erased before `m_drawnLine` takes the new
// one, so `m_drawnLine` always records what the screen shows, and an empty line just erases.
void CPlayCursor::Draw(CDC* dc) {
    if (!m_bVisible || !dc)
        return;
    MCLine line = ToLogical(m_line);
    if (line != ToLogical(m_drawnLine)) {
        EraseLine(m_drawnLine, dc);
        m_drawnLine = m_line;
    }
    if (line.IsEmpty())
        return;
    CPen pen(PS_SOLID, 1, m_color);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(line.Top());
    dc->LineTo(line.Bottom());
    // The previous pen goes back into the context before `pen` is destroyed at the end of scope.
    dc->SelectObject(previous);
}

void CPlayCursor::UpdateTime(MCTime& time) {
    ECConductor* conductor = m_pPerformance ? m_pPerformance->GetConductor() : nullptr;
    ECMeasure* measure = conductor ? conductor->GetMeasure(0, time, 0, 1) : nullptr;
    auto* display = measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return;
    const MCTime* start = measure->GetTime();
    // Ticks from the measure's start at 256 a quarter: a time at 1280 in a measure starting at
    // 1024 gives 256, one quarter in.
    const int offset = MCTime(time).GetTicks(kDisplayTicksPerQuarter) -
                       (start ? MCTime(*start).GetTicks(kDisplayTicksPerQuarter) : 0);
    MCLine line;
    display->CalcCursorPosition(static_cast<WORD>(offset), &line.Top(), &line.Bottom(), kSnapToTick, kDisplayPulse);
    if (line != m_line) {
        m_line = line;
        m_bChanged = 1;
    }
    // Drawn only when the place changed, then cleared; the status text below is refreshed on every
    // call.
    if (m_bChanged) {
        DrawNow();
        m_bChanged = 0;
    }
    m_time = time;
    std::string text = FormatTime(m_time);
    NotifyStatus(text);
}

void CPlayCursor::ClearTime() {
    std::string text;
    NotifyStatus(text);
}
