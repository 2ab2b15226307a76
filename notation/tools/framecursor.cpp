/*
 * Shows a frame being placed as an inverted one-pixel outline that follows the pointer, and
 * inserts the frame at that outline. Update works out the outline in view units from the pointer,
 * the frame size and the grab point, and marks a change. Draw inverts the new outline, together
 * with the old one if it moved. Hide repaints the area of the last outline. The size and grab
 * point must be set before Update, and the last drawn outline is emptied only after Hide has used
 * it.
 */
#include "notation/tools/framecursor.h"

#include "interface/document/scrollview.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/midifields.h"
#include "model/performance.h"
#include "notation/display/base.h"
#include "notation/tools/selectionoffset.h"
#include "notation/tools/toolhost.h"
#include "platform/ui/paint.h"

CFrameCursor::CFrameCursor(CToolHost* view) : CMusicCursor(view, nullptr) {
    m_eventTypes = {ET_PERFORMANCE};
}

int CFrameCursor::CanInsert(int eventType) {
    // The condition is (type is a frame AND parent set). The parent is only set once Update has
    // run.
    return eventType == ET_FRAME && m_pParent ? 1 : 0;
}

void CFrameCursor::Show() {
    if (m_bVisible)
        return;
    DrawOnView();
    m_bVisible = 1;
}

void CFrameCursor::Hide() {
    if (!m_bVisible)
        return;
    if (m_pView->GetSafeHwnd() && !m_drawnRect.IsRectNull()) {
        // The outline's pixels (a pixel more on each side for rounding)
        // painted again at once.
        CClientDC dc(m_pView);
        m_pView->OnPrepareDC(&dc);
        CRect drawn = m_drawnRect;
        // The rectangle is converted to device pixels and normalized so that InflateRect and
        // InvalidateRect get left <= right and top <= bottom.
        m_pView->VPtoDP(&dc, &drawn);
        drawn.NormalizeRect();
        drawn.InflateRect(1, 1);
        // FALSE leaves the background unerased. UpdateWindow then paints at once, so the old
        // outline is gone before anything else draws over it.
        m_pView->InvalidateRect(&drawn, FALSE);
        m_pView->UpdateWindow();
    }
    m_bVisible = 0;
}

void CFrameCursor::Reset() {
    CMusicCursor::Reset();
    m_frameSize = CSize(0, 0);
    m_frameOffset = CSize(0, 0);
    m_drawnRect.SetRectEmpty();
}

void CFrameCursor::Draw(CDC* dc) {
    CRect now = m_frameRect;
    CRect before = m_drawnRect;
    m_pView->VPtoDP(dc, &now);
    m_pView->VPtoDP(dc, &before);
    now.NormalizeRect();
    before.NormalizeRect();
    // Compared in device pixels. When unmoved, only the new outline is inverted.
    const bool moved = now != before;
    // Recorded before drawing, so that Hide and the next Update compare against this outline.
    m_drawnRect = m_frameRect;

    // The old outline and the new one inverted together, once, so that what
    // both cover stays as it is; only the view area is drawn on.
    const int saved = dc->SaveDC();
    // Both rectangles are already in device pixels, so the mapping is set to the identity.
    // RestoreDC puts the caller's mapping back.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    dc->IntersectClipRect(&m_pView->GetViewArea());
    const CSize unit(1, 1);
    dc->DrawDragRect(&now, unit, moved ? &before : nullptr, unit);
    dc->RestoreDC(saved);
}

int CFrameCursor::Update(CPoint& point, CSelectionOffset& offset) {
    CSize shift = offset.m_display;
    if (m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        m_pView->OnPrepareDC(&dc);
        // The display distance is in view units while the point is in device pixels. Without a
        // window, the shift is used unconverted.
        m_pView->VPtoDP(&dc, &shift);
    }
    CPoint moved = point + shift;
    // A show value of 0 computes the outline without drawing it.
    Update(moved, 0);
    return 1;
}

void CFrameCursor::Update(CPoint& point, int show) {
    CMusicCursor::Update(point, 0);   // the per-move caches cleared
    m_position = ToView(point);
    // The parent is always the performance, so CanInsert and Insert succeed after the first
    // update.
    m_pParent = m_pPerformance;
    CRect outline(m_position, m_frameSize);
    // For example, with the pointer at (100,50), grab point (10,5) and size (40,20), the outline
    // is (90,45)-(130,65).
    outline.OffsetRect(-m_frameOffset.cx, -m_frameOffset.cy);
    m_frameRect = outline;
    if (m_frameRect != m_drawnRect)
        m_bChanged = 1;
    // m_bChanged is cleared only once the change has been drawn.
    if (show && m_bChanged) {
        DrawOnView();
        m_bChanged = 0;
    }
}

int CFrameCursor::Insert(ECBase* element, CCAdd* command) {
    if (!element || !m_pParent)
        return 0;
    if (auto* display = dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 1))) {
        display->SetPosition(m_position.x - m_frameOffset.cx, m_position.y - m_frameOffset.cy);
        if (m_pView->GetSafeHwnd()) {
            CClientDC dc(m_pView);
            m_pView->OnPrepareDC(&dc);
            // Sizing needs a device context. Without a window, the display keeps the size it came
            // with.
            display->SetSize(&dc);
        }
    }
    return AddUnder(element, m_pParent, FCMidi::MidiNull(), command);
}

void CFrameCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    // Hide runs before Reset because it needs the outline that Reset empties. In the other order,
    // the outline would stay on screen.
    Hide();
    Reset();
    Show();
    m_pView->MCScrollView::OnMouseDragBegin(flags, point);
}
