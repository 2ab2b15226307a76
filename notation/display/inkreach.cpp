// CInkReach (see inkreach.h).
#include "notation/display/inkreach.h"

#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "notation/display/base.h"

#include <algorithm>

namespace {

// How deep the walk goes below a staff measure: a chord's notes and a
// note's accidentals and dots lie two levels down.
constexpr int kInkDepth = 3;

// Beams, slurs, ties, chords and tuplets group their members, which stand
// in the measure's coordinates.
bool IsGrouping(ECBase* event) {
    switch (event->GetClassType()) {
    case ET_BEAM:
    case ET_SLUR:
    case ET_TIE:
    case ET_CHORD:
    case ET_TUPLET:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CInkReach::Walk(ECMeasure* measure, int prologEnd) {
    auto* display = measure ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return false;
    m_prologEnd = prologEnd;
    Children(measure, display->GetVirtualPosition(), kInkDepth);
    return true;
}

void CInkReach::Children(ECBase* parent, CPoint origin, int depth) {
    MCEventList* children = parent->GetChildren();
    if (!children || depth == 0)
        return;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (!child || child->GetClassType() == ET_LYRIC || !m_seen.insert(child).second)
            continue;
        auto* display = dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0));
        if (!display || display->IsHidden())
            continue;
        CRect frame;
        display->GetFrame(&frame, 0);
        if (child->GetClassType() == ET_MIRROR) {
            // Its element's frame counts from that element's measure; it is
            // drawn in this measure's prologue.
            frame.left = 0;
            frame.right = m_prologEnd;
        }
        frame.OffsetRect(origin);
        Take(frame);
        const CPoint at = display->GetPosition();
        Children(child, IsGrouping(child) ? origin : CPoint(origin.x + at.x, origin.y + at.y), depth - 1);
    }
}

void CInkReach::Take(const CRect& frame) {
    if (frame.IsRectNull())
        return;
    const int left = std::min(frame.left, frame.right) + m_shift.cx;
    const int right = std::max(frame.left, frame.right) + m_shift.cx;
    if (right <= m_left || left >= m_right)
        return;
    m_top = std::max(m_top, std::max(frame.top, frame.bottom) + m_shift.cy);
    m_bottom = std::min(m_bottom, std::min(frame.top, frame.bottom) + m_shift.cy);
}
