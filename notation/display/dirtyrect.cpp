/*
 * Collects what must be redrawn after an edit: rectangles in logical units, elements whose frames
 * must be refreshed, and a redraw-everything flag. AddRect and AddEvent fill the lists, and
 * GetEvents prunes any element that only this list still holds. Invalidate hands each area to a
 * Target, then empties everything. ScrollViewTarget converts logical rectangles to device units
 * with the flush's DC, or with its own client DC.
 */
#include "notation/display/dirtyrect.h"

#include "interface/document/scrollview.h"
#include "model/event.h"
#include "model/plugin.h"
#include "notation/display/base.h"
#include "notation/layout/musicfont.h"
#include "platform/ui/paint.h"

namespace {

// Passed to both invalidation calls so that the background is not erased before repainting.
constexpr BOOL NO_ERASE = FALSE;

}  // namespace

void DirtyRect::ScrollViewTarget::InvalidateAll() {
    m_view.Invalidate(NO_ERASE);
}

void DirtyRect::ScrollViewTarget::InvalidateLogical(CDC* dc, const CRect& rect) {
    CRect device = rect;
    if (dc) {
        m_view.VPtoDP(dc, &device);
    } else {
        // Without a DC from the flush, a client DC prepared by the view's OnPrepareDC gives the
        // same mapping its painting uses.
        CClientDC own(&m_view);
        m_view.OnPrepareDC(&own);
        m_view.VPtoDP(&own, &device);
    }
    // Logical y grows upward, so the converted rectangle can come out inverted; normalizing it
    // avoids that.
    device.NormalizeRect();
    m_view.InvalidateRect(&device, NO_ERASE);
}

DirtyRect::DirtyRect() = default;

DirtyRect::~DirtyRect() {
    Clear();
}

void DirtyRect::AddEvent(ECBase* event) {
    if (event)
        m_events.AddEvent(event, UNSORTED);
}

void DirtyRect::AddEvents(const MCObList* events) {
    if (!events)
        return;
    for (POSITION pos = events->GetHeadPosition(); pos;)
        AddEvent(dynamic_cast<ECBase*>(events->GetNext(pos)));
}

void DirtyRect::AddRect(const CRect& rect) {
    // m_rectCount counts used slots, not the vector's size: with 10 slots in use the eleventh add
    // grows the vector to 20.
    if (m_rectCount >= static_cast<int>(m_rects.size()))
        m_rects.resize(m_rects.size() + GROW_BY);
    m_rects[static_cast<size_t>(m_rectCount++)] = rect;
}

MCEventList& DirtyRect::GetEvents() {
    // An element deleted from the score while listed is held by nothing but
    // this list: sizing or placing it would read an element without parents.
    for (POSITION pos = m_events.GetHeadPosition(); pos;) {
        // Kept before GetNext advances pos, so RemoveAt drops the element just read.
        const POSITION at = pos;
        if (m_events.GetNext(pos)->GetRefCount() == 1)
            m_events.RemoveAt(at);
    }
    return m_events;
}

void DirtyRect::Invalidate(Target* view, CDC* dc) {
    if (view && m_redrawAll) {
        view->InvalidateAll();
    } else if (view) {
        // A notehead width of 20 gives a margin of 60 units on each side.
        const int margin = 3 * MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
        // y grows upward: a negative vertical inflation raises the top and
        // lowers the bottom.
        const auto flush = [&](CRect rect) {
            rect.InflateRect(margin, -margin);
            view->InvalidateLogical(dc, rect);
        };
        for (int i = 0; i < m_rectCount; ++i)
            flush(m_rects[static_cast<size_t>(i)]);
        for (POSITION pos = m_events.GetHeadPosition(); pos;) {
            auto* display = dynamic_cast<DCctBase*>(m_events.GetNext(pos)->GetData(DK_NOTATION, 0));
            if (!display)
                continue;
            CRect frame;
            display->GetVirtualFrame(&frame, 0);
            flush(frame);
        }
    }
    // Cleared even when the view is null.
    m_redrawAll = 0;
    Clear();
}

void DirtyRect::Clear() {
    m_rects.clear();
    m_rectCount = 0;
    m_events.RemoveAll();
}
