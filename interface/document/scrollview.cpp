// MCScrollView (see scrollview.h).
#include "interface/document/scrollview.h"

#include "platform/ui/keys.h"
#include "platform/ui/metrics.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Saturates a 64-bit result to the int range instead of letting it wrap: 3,000,000,000 gives
// 2,147,483,647 and -3,000,000,000 gives -2,147,483,648.
int Clamp(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// value * numerator / denominator, to nearest with halves away from zero, as
// MulDiv rounds, in 64 bits and held within int; -1 for a zero denominator.
int Scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0)
        return -1;
    // The product is taken in 64 bits, so two large ints cannot overflow before the division.
    const std::int64_t product = value * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // C++ division truncates towards zero, so the remainder carries the product's sign. Rounding
    // needs twice its size to reach the divisor's size. Scale(5, 1, 2): 5 / 2 = 2 remainder 1, and
    // 2 >= 2, so 3. Scale(-5, 1, 2): -2 remainder -1, and the signs differ, so -3.
    if (2 * std::llabs(remainder) >= std::llabs(denominator))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    return Clamp(quotient);
}

// Returns a copy with left <= right and top <= bottom. A flipped view's rectangles have a negative
// bottom, and the intersections below need ordered edges.
CRect Normalized(CRect rect) {
    rect.NormalizeRect();
    return rect;
}

// The rectangle's frame one pixel wide (device units); empty for an empty rectangle.
QRegion Frame(const CRect& rect) {
    // A rectangle one or two pixels across has an empty inner part, so its whole area becomes the
    // frame.
    if (rect.IsRectEmpty())
        return QRegion();
    const QRect outer(rect.left, rect.top, rect.Width(), rect.Height());
    return QRegion(outer) - QRegion(outer.adjusted(1, 1, -1, -1));
}

}  // namespace

// A client DC prepared by OnPrepareDC, for conversions outside a paint. It
// must end before the view paints: the surface takes one painter at a time.
struct MCScrollView::PreparedDC {
    // Constructing it runs OnPrepareDC, so the DC's viewport origin is the view area's corner and
    // its clip is the view area, the same as during a paint.
    CClientDC dc;
    explicit PreparedDC(MCScrollView& view) : dc(&view) { view.OnPrepareDC(&dc); }
};

IMPLEMENT_DYNCREATE(MCScrollView, CView)

BEGIN_MESSAGE_MAP(MCScrollView, CView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(WM_HSCROLL, &MCScrollView::OnHScrollMessage)
    ON_MESSAGE(WM_VSCROLL, &MCScrollView::OnVScrollMessage)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

MCScrollView::MCScrollView() {
    // Both quick-scroll cursors start as the size-all cursor until SetQuickScrollCursors replaces
    // them.
    m_hArrowCursor = LoadStandardCursor(IDC_ARROW);
    m_hQuickScrollCursor[0] = m_hQuickScrollCursor[1] = LoadStandardCursor(IDC_SIZEALL);
    m_hDragSelectCursor = LoadStandardCursor(IDC_ARROW);
}

MCScrollView::~MCScrollView() = default;

// The bars and the size box are made with empty rectangles. SV_CREATED is set only at the end, so
// the TileViews inside SetViewSize returns at once, and layout waits for the first OnSize.
// SetViewSize(GetViewSize()) reapplies the current size so the rectangle's vertical sign matches
// whether the prepared DC is flipped.
BOOL MCScrollView::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParentWnd, UINT nID, void* pContext) {
    if (!CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    const CRect none(0, 0, 0, 0);
    m_hBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, none, this, IDC_HSCROLLBAR);
    // A range of 0 to 0x7FFF matches the 32767 steps that UpdateScrollBars and GetScrollBarPos
    // use.
    m_hBar.SetScrollRange(0, 0x7FFF, FALSE);
    m_vBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, none, this, IDC_VSCROLLBAR);
    m_vBar.SetScrollRange(0, 0x7FFF, FALSE);
    m_sizeBox.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, IDC_SIZEBOX);
    const CSize size = GetViewSize();
    SetViewSize(size.cx, size.cy);
    m_hBar.ShowWindow(SW_SHOW);
    m_vBar.ShowWindow(SW_SHOW);
    m_sizeBox.ShowWindow(SW_SHOW);
    m_flags |= SV_CREATED;
    return TRUE;
}

// ---- settings --------------------------------------------------------------------------------

CSize MCScrollView::GetViewSize() const {
    // In a flipped view the height comes out negative, because the view rectangle's bottom is
    // negative there.
    return CSize(m_viewRect.right - m_viewRect.left, m_viewRect.bottom - m_viewRect.top);
}

void MCScrollView::SetViewSize(int cx, int cy) {
    // Signs are dropped, then the flip decides the direction. SetViewSize(-800, 600) on a flipped
    // view gives (0, 0, 800, -600).
    m_viewRect.SetRect(0, 0, std::abs(cx), std::abs(cy));
    if (IsFlipped())
        m_viewRect.bottom = -m_viewRect.bottom;
    TileViews(TRUE);
}

void MCScrollView::EnableQuickScroll(BOOL bEnable) {
    m_flags = bEnable ? (m_flags | SV_QUICKSCROLL_ENABLED) : (m_flags & ~SV_QUICKSCROLL_ENABLED);
}

void MCScrollView::SetQuickScrollCursors(HCURSOR hArmed, HCURSOR hGrabbing) {
    m_hQuickScrollCursor[0] = hArmed;
    m_hQuickScrollCursor[1] = hGrabbing;
}

void MCScrollView::EnableDragSelect(BOOL bEnable) {
    m_flags = bEnable ? (m_flags | SV_DRAGSELECT_ENABLED) : (m_flags & ~SV_DRAGSELECT_ENABLED);
}

// With SV_NEEDS_DRAW set, the next OnPaint draws the painted part into the off-screen bitmap
// through OnDraw. Without it, a paint only copies the bitmap to the screen.
void MCScrollView::SetNeedsDraw(BOOL bNeedsDraw) {
    m_flags = bNeedsDraw ? (m_flags | SV_NEEDS_DRAW) : (m_flags & ~SV_NEEDS_DRAW);
}

// ---- conversions -----------------------------------------------------------------------------

void MCScrollView::LPtoDP(CDC* pDC, POINT* points, int count) const {
    // Follows the DC's own mapping, device = (logical - window origin) * viewport extent / window
    // extent + viewport origin, saturating at each step. With window extent 1, viewport extent 2
    // and viewport origin 10, logical x 5 gives 20.
    const CPoint wo = pDC->GetWindowOrg(), vo = pDC->GetViewportOrg();
    const CSize we = pDC->GetWindowExt(), ve = pDC->GetViewportExt();
    for (int i = 0; i < count; ++i) {
        points[i].x = Clamp(std::int64_t{Scale(std::int64_t{points[i].x} - wo.x, ve.cx, we.cx)} + vo.x);
        points[i].y = Clamp(std::int64_t{Scale(std::int64_t{points[i].y} - wo.y, ve.cy, we.cy)} + vo.y);
    }
}

// The inverse of LPtoDP: the origins are swapped and the extents are inverted, with the same
// rounding.
void MCScrollView::DPtoLP(CDC* pDC, POINT* points, int count) const {
    const CPoint wo = pDC->GetWindowOrg(), vo = pDC->GetViewportOrg();
    const CSize we = pDC->GetWindowExt(), ve = pDC->GetViewportExt();
    for (int i = 0; i < count; ++i) {
        points[i].x = Clamp(std::int64_t{Scale(std::int64_t{points[i].x} - vo.x, we.cx, ve.cx)} + wo.x);
        points[i].y = Clamp(std::int64_t{Scale(std::int64_t{points[i].y} - vo.y, we.cy, ve.cy)} + wo.y);
    }
}

// A RECT is laid out as its top-left point followed by its bottom-right point, so it converts as
// two points.
void MCScrollView::LPtoDP(CDC* pDC, RECT* rect) const {
    LPtoDP(pDC, reinterpret_cast<POINT*>(rect), 2);
}

void MCScrollView::DPtoLP(CDC* pDC, RECT* rect) const {
    DPtoLP(pDC, reinterpret_cast<POINT*>(rect), 2);
}

// A size is a distance: the extents alone scale it, so that it comes out the
// same wherever the origins lie.
void MCScrollView::LPtoDP(CDC* pDC, SIZE* size) const {
    const CSize we = pDC->GetWindowExt(), ve = pDC->GetViewportExt();
    size->cx = Scale(size->cx, ve.cx, we.cx);
    size->cy = Scale(size->cy, ve.cy, we.cy);
}

void MCScrollView::DPtoLP(CDC* pDC, SIZE* size) const {
    const CSize we = pDC->GetWindowExt(), ve = pDC->GetViewportExt();
    size->cx = Scale(size->cx, we.cx, ve.cx);
    size->cy = Scale(size->cy, we.cy, ve.cy);
}

// View coordinates are logical coordinates offset by the scroll position. With the view scrolled
// to (0, 300), logical (10, 20) is view (10, 320).
void MCScrollView::LPtoVP(POINT* points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i].x = Clamp(std::int64_t{points[i].x} + m_scrollPos.x);
        points[i].y = Clamp(std::int64_t{points[i].y} + m_scrollPos.y);
    }
}

void MCScrollView::VPtoLP(POINT* points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i].x = Clamp(std::int64_t{points[i].x} - m_scrollPos.x);
        points[i].y = Clamp(std::int64_t{points[i].y} - m_scrollPos.y);
    }
}

void MCScrollView::LPtoVP(RECT* rect) const {
    LPtoVP(reinterpret_cast<POINT*>(rect), 2);
}

void MCScrollView::VPtoLP(RECT* rect) const {
    VPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

// The scroll position is only an origin, and a size ignores origins, so a device-to-view size is
// the same as a device-to-logical size.
void MCScrollView::DPtoVP(CDC* pDC, SIZE* size) const {
    DPtoLP(pDC, size);
}

// Device to logical first, then the scroll offset is added. VPtoDP runs the same two steps in
// reverse order.
void MCScrollView::DPtoVP(CDC* pDC, RECT* rect) const {
    DPtoLP(pDC, rect);
    LPtoVP(rect);
}

void MCScrollView::DPtoVP(CDC* pDC, POINT* points, int count) const {
    DPtoLP(pDC, points, count);
    LPtoVP(points, count);
}

void MCScrollView::VPtoDP(CDC* pDC, SIZE* size) const {
    LPtoDP(pDC, size);
}

void MCScrollView::VPtoDP(CDC* pDC, RECT* rect) const {
    VPtoLP(rect);
    LPtoDP(pDC, rect);
}

void MCScrollView::VPtoDP(CDC* pDC, POINT* points, int count) const {
    VPtoLP(points, count);
    LPtoDP(pDC, points, count);
}

// Multiplies by the viewport extent and divides by 2540. The window extent and the origins play no
// part. With a viewport extent of 96, 2540 gives 96.
void MCScrollView::HMtoDP(CDC* pDC, POINT* point) const {
    const CSize ve = pDC->GetViewportExt();
    point->x = Scale(point->x, ve.cx, 2540);
    point->y = Scale(point->y, ve.cy, 2540);
}

// The size is converted as one (cx, cy) point.
void MCScrollView::HMtoDP(CDC* pDC, SIZE* size) const {
    POINT point{size->cx, size->cy};
    HMtoDP(pDC, &point);
    *size = SIZE{point.x, point.y};
}

// Each corner is scaled from the device origin, so a rectangle's position scales as well as its
// size.
void MCScrollView::HMtoDP(CDC* pDC, RECT* rect) const {
    HMtoDP(pDC, reinterpret_cast<POINT*>(rect));
    HMtoDP(pDC, reinterpret_cast<POINT*>(rect) + 1);
}

void MCScrollView::DPtoHM(CDC* pDC, POINT* point) const {
    const CSize ve = pDC->GetViewportExt();
    point->x = Scale(point->x, 2540, ve.cx);
    point->y = Scale(point->y, 2540, ve.cy);
}

void MCScrollView::DPtoHM(CDC* pDC, SIZE* size) const {
    POINT point{size->cx, size->cy};
    DPtoHM(pDC, &point);
    *size = SIZE{point.x, point.y};
}

void MCScrollView::DPtoHM(CDC* pDC, RECT* rect) const {
    DPtoHM(pDC, reinterpret_cast<POINT*>(rect));
    DPtoHM(pDC, reinterpret_cast<POINT*>(rect) + 1);
}

// ---- layout and scroll bars ------------------------------------------------------------------

BOOL MCScrollView::IsFlipped(CDC* pDC) {
    // A view is flipped when the viewport's y extent is negative, meaning y grows upwards. Without
    // a DC one is prepared, so a call during a paint must pass the paint DC.
    if (pDC)
        return pDC->GetViewportExt().cy < 0;
    PreparedDC prepared(*this);
    return prepared.dc.GetViewportExt().cy < 0;
}

// Takes the bar sizes from the system metrics. For a client area of (0,0,500,400) and 17-pixel
// bars: the horizontal bar is (0,383,483,400), the size box is (483,383,500,400) and the vertical
// bar is (483,0,500,383). The rectangle that remains for the view, (0,0,483,383), is handed back.
void MCScrollView::CalcRects(RECT* rect) {
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const CRect client(*rect);
    m_hBarRect.SetRect(client.left, client.bottom - barHeight, client.right - barWidth, client.bottom);
    m_sizeBoxRect.SetRect(client.right - barWidth, client.bottom - barHeight, client.right, client.bottom);
    m_vBarRect.SetRect(client.right - barWidth, client.top, client.right, client.bottom - barHeight);
    *rect = RECT{client.left, client.top, m_vBarRect.left, m_hBarRect.top};
}

// Does nothing until Create has finished and the window exists.
void MCScrollView::TileViews(BOOL bRedraw) {
    if (!(m_flags & SV_CREATED) || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CalcRects(&client);
    m_viewArea = client;
    // Redraw stays off while the children move, so they do not repaint one at a time.
    SetRedraw(FALSE);
    // The bitmap matches the old view area. The next OnPaint makes one of the new size, and
    // SV_NEEDS_DRAW below fills it.
    m_pBitmap.reset();
    m_hBar.MoveWindow(m_hBarRect, FALSE);
    m_vBar.MoveWindow(m_vBarRect, FALSE);
    m_sizeBox.MoveWindow(m_sizeBoxRect, FALSE);
    // The bars are set from m_scrollPos first. Reading them back shows whether they had to clamp
    // the position.
    UpdateScrollBars();
    CPoint position(0, 0);
    GetScrollBarPos(&position, SCROLL_BOTH);
    // The bars move in 32,768 steps of the view: a position they hold
    // within a step stays exact (a layout again of the same view does not
    // creep); one they moved (the view grew shorter) is theirs.
    const auto step = [](int extent) { return std::abs(extent) / 32767 + 1; };
    if (std::abs(position.x - m_scrollPos.x) > step(m_viewRect.Width()))
        m_scrollPos.x = position.x;
    if (std::abs(position.y - m_scrollPos.y) > step(m_viewRect.Height()))
        m_scrollPos.y = position.y;
    m_flags |= SV_NEEDS_DRAW;
    SetRedraw(TRUE);
    if (bRedraw) {
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
}

// The visible part is measured in view units, so it is comparable with m_viewRect and m_scrollPos.
void MCScrollView::UpdateScrollBars() {
    CRect visible = m_viewArea;
    {
        PreparedDC prepared(*this);
        DPtoVP(&prepared.dc, &visible);
    }
    // An empty view would divide by zero in the ratios below, so the bars are left unchanged.
    if (m_viewRect.Width() == 0 || m_viewRect.Height() == 0)
        return;
    // The thumb's page is the visible share of the 32767 steps. A visible width of 400 in a view
    // 1600 wide gives a ratio of 0.25 and a page of 8192. A position of 600 gives 600 / 1600 *
    // 32767 + 0.5, which is 12288.
    const auto apply = [](CScrollBar& bar, double visibleExtent, double viewExtent, double position) {
        const double ratio = visibleExtent / viewExtent;
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = 32767;
        info.nPage = static_cast<UINT>(std::clamp(static_cast<int>(ratio * 32767 + 0.5), 0, 32768));
        info.nPos = static_cast<int>(position / viewExtent * 32767 + 0.5);
        bar.SetScrollInfo(&info, TRUE);
        // A bar not needed stays visible, disabled.
        bar.EnableWindow(ratio < 1);
    };
    apply(m_hBar, visible.Width(), m_viewRect.Width(), m_scrollPos.x);
    apply(m_vBar, visible.Height(), m_viewRect.Height(), m_scrollPos.y);
}

// The inverse of the thumb mapping. Bar position 12288 of 0..32767 in a view 1600 wide gives 600.
// An axis whose bar has an empty range is left as the caller passed it.
void MCScrollView::GetScrollBarPos(POINT* point, int which) {
    const auto read = [](const CScrollBar& bar, int extent, LONG* axis) {
        int low = 0, high = 0;
        bar.GetScrollRange(&low, &high);
        if (high != low)
            *axis = static_cast<LONG>(extent * static_cast<double>(bar.GetScrollPos() - low) / (high - low) + 0.5);
    };
    // Any value other than SCROLL_VERT reads the horizontal bar, and any value other than
    // SCROLL_HORZ reads the vertical one, so SCROLL_BOTH reads both.
    if (which != SCROLL_VERT)
        read(m_hBar, m_viewRect.Width(), &point->x);
    if (which != SCROLL_HORZ)
        read(m_vBar, m_viewRect.Height(), &point->y);
}

// Writes the thumb without repainting the bar. A zero view extent leaves that bar alone.
void MCScrollView::SetScrollBarPos(POINT point, int which) {
    const auto write = [](CScrollBar& bar, int extent, int position) {
        if (extent == 0)
            return;
        int low = 0, high = 0;
        bar.GetScrollRange(&low, &high);
        bar.SetScrollPos(low + static_cast<int>((high - low) * static_cast<double>(position) / extent + 0.5), FALSE);
    };
    if (which != SCROLL_VERT)
        write(m_hBar, m_viewRect.Width(), point.x);
    if (which != SCROLL_HORZ)
        write(m_vBar, m_viewRect.Height(), point.y);
}

// ---- scrolling -------------------------------------------------------------------------------

CSize MCScrollView::ScrollBy(CSize delta, BOOL bRedraw) {
    // ScrollBy clamps the move to what the view allows and does not itself change m_scrollPos.
    // With bRedraw the move is stored in m_pendingScroll and applied by the synchronous paint's
    // PerformScroll. Without bRedraw nothing changes, and the caller only learns how far the view
    // could move.
    CRect visible = m_viewArea;
    BOOL flipped = FALSE;
    {
        PreparedDC prepared(*this);
        DPtoVP(&prepared.dc, &visible);
        flipped = IsFlipped(&prepared.dc);
    }
    const std::int64_t visibleWidth = std::abs(visible.Width());
    const std::int64_t visibleHeight = std::abs(visible.Height());
    const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{m_scrollPos.x} + delta.cx, 0,
                                                    std::max<std::int64_t>(0, m_viewRect.Width() - visibleWidth));
    std::int64_t y = std::int64_t{m_scrollPos.y} + delta.cy;
    // In a flipped view positions run from 0 down to the bottom plus the visible height. With a
    // bottom of -2000 and a visible height of 500, y stays within -1500..0.
    if (flipped)
        y = std::clamp<std::int64_t>(y, std::min<std::int64_t>(0, m_viewRect.bottom + visibleHeight), 0);
    else
        y = std::clamp<std::int64_t>(y, 0, std::max<std::int64_t>(0, m_viewRect.Height() - visibleHeight));
    const CSize allowed(static_cast<int>(x - m_scrollPos.x), static_cast<int>(y - m_scrollPos.y));
    if ((allowed.cx != 0 || allowed.cy != 0) && bRedraw) {
        m_pendingScroll = allowed;
        InvalidateRect(&m_viewArea, FALSE);
        UpdateWindow();
    }
    return allowed;
}

// The round trip through device units puts the target on a whole device pixel. With origins at
// zero, no scroll, window extent 2 and viewport extent 1, y 301 gives Scale(301, 1, 2) = 151, then
// 151 * 2 = 302.
CPoint MCScrollView::ScrollTo(CPoint target) {
    {
        PreparedDC prepared(*this);
        VPtoDP(&prepared.dc, &target);
        DPtoVP(&prepared.dc, &target);
    }
    const CPoint current = m_scrollPos;
    const CSize delta(Clamp(std::int64_t{target.x} - current.x), Clamp(std::int64_t{target.y} - current.y));
    const CSize allowed = ScrollBy(delta, TRUE);
    // The position the view takes once the scroll has been painted. It is the clamped position,
    // not necessarily the target.
    return CPoint(current.x + allowed.cx, current.y + allowed.cy);
}

BOOL MCScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    // A disabled bar means the whole view already fits on that axis, so that axis does not move.
    if (!m_hBar.IsWindowEnabled())
        sizeScroll.cx = 0;
    if (!m_vBar.IsWindowEnabled())
        sizeScroll.cy = 0;
    {
        PreparedDC prepared(*this);
        VPtoDP(&prepared.dc, static_cast<SIZE*>(&sizeScroll));
        DPtoVP(&prepared.dc, static_cast<SIZE*>(&sizeScroll));
    }
    const CSize allowed = ScrollBy(sizeScroll, bDoScroll);
    // When scrolling, success is reported whatever the clamp allowed. With bDoScroll FALSE, the
    // result tells whether any move is possible.
    if (bDoScroll) {
        UpdateScrollBars();
        return TRUE;
    }
    return allowed.cx != 0 || allowed.cy != 0;
}

// Runs inside OnPaint with the prepared paint DC, before the dirty rectangle is read.
void MCScrollView::PerformScroll(CDC* pDC) {
    const auto redrawAll = [this] { m_dirtyRect = m_viewArea; };
    // Without a bitmap, or for a diagonal move, there is nothing reusable to shift, so the whole
    // view area is drawn again.
    if (!m_pBitmap || (m_pendingScroll.cx != 0 && m_pendingScroll.cy != 0)) {
        redrawAll();
    } else {
        // The view areas before and after the move, in device pixels. If they do not overlap, no
        // pixels can be reused.
        CSize size = m_viewArea.Size();
        DPtoVP(pDC, static_cast<SIZE*>(&size));
        CRect before(m_scrollPos, size);
        CRect after(CPoint(m_scrollPos.x + m_pendingScroll.cx, m_scrollPos.y + m_pendingScroll.cy), size);
        VPtoDP(pDC, &before);
        VPtoDP(pDC, &after);
        before.NormalizeRect();
        after.NormalizeRect();
        CRect kept;
        if (!kept.IntersectRect(before, after)) {
            redrawAll();
        } else {
            // The pixels still in view move by the opposite of the view's
            // move; only the strip they uncover is drawn again.
            const CPoint shift(after.left - before.left, after.top - before.top);
            CRect scrolled = kept;
            // The bitmap's (0,0) is the view area's top-left corner, so the kept rectangle is
            // moved into bitmap coordinates.
            scrolled.OffsetRect(-m_viewArea.left, -m_viewArea.top);
            const CRect whole(0, 0, m_viewArea.Width(), m_viewArea.Height());
            CDC memory;
            memory.CreateCompatibleDC(pDC);
            memory.SelectObject(m_pBitmap.get());
            CRect uncovered;
            memory.ScrollDC(-shift.x, -shift.y, &scrolled, &whole, nullptr, &uncovered);
            memory.DeleteDC();
            // If nothing was uncovered, or the whole kept area was, no strip can be singled out,
            // and everything is drawn again.
            if (uncovered.IsRectEmpty() || uncovered.EqualRect(scrolled)) {
                redrawAll();
            } else {
                uncovered.OffsetRect(m_viewArea.left, m_viewArea.top);
                // The strip goes back to client coordinates. It joins the dirty rectangle, which
                // OnPaint narrows the drawing to.
                m_dirtyRect.UnionRect(m_dirtyRect, uncovered);
            }
        }
    }
    // The position changes only after the bitmap has been shifted, so OnDraw in the same paint
    // draws at the new position.
    m_scrollPos.Offset(m_pendingScroll.cx, m_pendingScroll.cy);
    m_pendingScroll = CSize(0, 0);
    m_flags |= SV_NEEDS_DRAW;
}

// ---- painting --------------------------------------------------------------------------------

void MCScrollView::OnPrepareDC(CDC* pDC, CPrintInfo*) {
    // The viewport origin goes to the view area's corner, so logical (0,0) is its top-left.
    // Outside printing, the clip is intersected with the view area so nothing is drawn over the
    // bars.
    pDC->SetViewportOrg(m_viewArea.left, m_viewArea.top);
    if (!pDC->IsPrinting()) {
        CRgn area;
        area.CreateRectRgnIndirect(&m_viewArea);
        pDC->SelectClipRgn(&area, RGN_AND);
    }
}

void MCScrollView::OnDraw(CDC* pDC) {
    CRect area;
    // Fills only where the part being drawn meets the view rectangle, converted from view units to
    // logical units. An empty overlap draws nothing.
    if (!area.IntersectRect(Normalized(m_drawRect), Normalized(m_viewRect)))
        return;
    VPtoLP(&area);
    pDC->FillSolidRect(&area, GetSysColor(COLOR_WINDOW));
}

BOOL MCScrollView::OnEraseBkgnd(CDC*) {
    return TRUE;   // the paint covers the view area, the bars the rest
}

void MCScrollView::OnPaint() {
    // The update rectangle is checked before CPaintDC, because beginning the paint validates the
    // window and would leave nothing to test.
    if (!GetUpdateRect(nullptr))
        return;
    CPaintDC dc(this);
    CRect paint = m_viewArea;
    OnPrepareDC(&dc);
    // A pending scroll is applied first, so its uncovered strip is already in the dirty rectangle
    // read next.
    if (m_pendingScroll.cx != 0 || m_pendingScroll.cy != 0)
        PerformScroll(&dc);
    // Without a dirty rectangle, the whole view area is the part to draw. With one, drawing
    // narrows to it and it is reset for the next paint.
    if (!m_dirtyRect.IsRectEmpty()) {
        paint.IntersectRect(m_dirtyRect, m_viewArea);
        m_dirtyRect.SetRectEmpty();
    }
    // The part to draw, in view units, is what OnDraw intersects with the view rectangle.
    m_drawRect = paint;
    DPtoVP(&dc, &m_drawRect);

    // The bitmap covers the view area and is at least one pixel in each direction.
    if (!m_pBitmap) {
        m_pBitmap = std::make_unique<CBitmap>();
        m_pBitmap->CreateCompatibleBitmap(&dc, std::max(m_viewArea.Width(), 1), std::max(m_viewArea.Height(), 1));
    }
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    // The memory DC copies the mapping mode and extents but not the origins. The same logical
    // coordinates then land in the bitmap relative to the view area's corner.
    memory.SetMapMode(dc.GetMapMode());
    memory.SetWindowExt(dc.GetWindowExt());
    memory.SetViewportExt(dc.GetViewportExt());
    memory.SetBkMode(dc.GetBkMode());
    memory.SelectObject(m_pBitmap.get());
    if (m_flags & SV_NEEDS_DRAW) {
        CRect fill = m_drawRect;
        VPtoLP(&fill);
        // What OnDraw draws lands inside the part being redrawn only.
        memory.SaveDC();
        memory.IntersectClipRect(&fill);
        // Each redrawn part is first cleared to the background colour, so OnDraw draws on a fresh
        // ground.
        memory.FillSolidRect(&fill, GetSysColor(COLOR_BACKGROUND));
        OnDraw(&memory);
        memory.RestoreDC(-1);
        // Later paints, for example after another window uncovers this one, only copy the bitmap
        // until something sets the flag again.
        m_flags &= ~SV_NEEDS_DRAW;
    }
    // The copy in device pixels: the two DCs differ only by the view area's origin.
    memory.SetMapMode(MM_TEXT);
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    // The whole bitmap is copied, and the paint DC's update clip limits the pixels that actually
    // change.
    dc.BitBlt(m_viewArea.left, m_viewArea.top, m_viewArea.Width(), m_viewArea.Height(), &memory, 0, 0, SRCCOPY);
    dc.RestoreDC(saved);
    memory.DeleteDC();
    // The copy has just covered any rubber band, so the band is drawn again on top.
    OnPostPaint(&dc);
    // Cleared so that OnDraw outside a paint finds nothing to draw.
    m_drawRect.SetRectEmpty();
}

void MCScrollView::OnPostPaint(CDC* pDC) {
    // FALSE because the paint has just overwritten the old band with score pixels.
    if (!m_dragRect.IsRectEmpty())
        DrawDragRect(pDC, FALSE);
}

// ---- the rubber band -------------------------------------------------------------------------

// The band is inverted over the score. Taking an old band away by inverting
// it again would bring back whatever was drawn over it meanwhile (an element
// drawn selected, a paint of part of the view) as dotted remains: the old
// band's pixels are copied back from the off-screen bitmap, which never holds
// a band, and the new band is inverted over pixels copied fresh the same way.
// Both stay within the DC's own clip, so that a paint draws only where it
// copied the score.
void MCScrollView::DrawDragRect(CDC* pDC, BOOL bErasePrevious) {
    // Converts a band from view units to device pixels and takes its one-pixel frame. An empty
    // band gives an empty region.
    const auto frameOf = [&](CRect band) {
        if (band.IsRectEmpty())
            return QRegion();
        VPtoDP(pDC, &band);
        band.NormalizeRect();
        return Frame(band);
    };
    const QRegion view(m_viewArea.left, m_viewArea.top, m_viewArea.Width(), m_viewArea.Height());
    const QRegion band = frameOf(m_dragRect) & view;
    const QRegion old = bErasePrevious ? frameOf(m_prevDragRect) & view : QRegion();
    if (band.isEmpty() && old.isEmpty())
        return;
    // With MM_TEXT and zero origins, the device-pixel regions can be used as they are.
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
    // Leaves one SaveDC pushed for the caller to pop, and returns the bounding box of the narrowed
    // clip.
    const auto clipTo = [&](const QRegion& region) {
        pDC->SaveDC();
        CRgn clip;
        clip.CreateFromRegion(region);
        pDC->SelectClipRgn(&clip, RGN_AND);
        CRect box;
        pDC->GetClipBox(&box);
        return box;
    };
    // The halftone pattern is inverted over the box. The clip keeps the inversion to the frame's
    // pixels.
    const auto invert = [&](const QRegion& region) {
        const CRect box = clipTo(region);
        CBrush* previous = pDC->SelectObject(CDC::GetHalftoneBrush());
        pDC->PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
        pDC->SelectObject(previous);
        pDC->RestoreDC(-1);
    };
    if (m_pBitmap) {
        // Both frames' pixels are restored from the bitmap in one copy, clipped to their union.
        clipTo(old | band);
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        memory.SelectObject(m_pBitmap.get());
        pDC->BitBlt(m_viewArea.left, m_viewArea.top, m_viewArea.Width(), m_viewArea.Height(), &memory, 0, 0,
                    SRCCOPY);
        memory.DeleteDC();
        pDC->RestoreDC(-1);
    } else if (!old.isEmpty()) {
        invert(old);   // nothing painted yet: only the band itself to take away
    }
    if (!band.isEmpty())
        invert(band);
    pDC->RestoreDC(saved);
}

// Returns 0 when it scrolled, and 1 otherwise. After a scroll the band is drawn by the forced
// paint's OnPostPaint, not here.
int MCScrollView::UpdateDragRect(CPoint point, BOOL bDraw) {
    m_prevDragRect = m_dragRect;
    m_lastDragPoint = point;
    CPoint end = point;
    CRect inner = m_viewArea;
    inner.DeflateRect(kAutoScrollMargin, kAutoScrollMargin);
    CSize request(0, 0);
    {
        PreparedDC prepared(*this);
        DPtoVP(&prepared.dc, &end);
        CRect band(m_dragAnchor, end);
        band.NormalizeRect();
        // The band is held inside the view rectangle. A band wholly outside it becomes an empty
        // rectangle at the band's corner.
        if (!m_dragRect.IntersectRect(band, Normalized(m_viewRect)))
            m_dragRect = CRect(band.TopLeft(), band.TopLeft());
        // The request is how far the pointer lies beyond the margin, in device pixels. A pointer 5
        // pixels below the inner bottom asks for cy = 5, which is converted to logical units next.
        if (point.x < inner.left)
            request.cx = point.x - inner.left;
        else if (point.x > inner.right)
            request.cx = point.x - inner.right;
        if (point.y < inner.top)
            request.cy = point.y - inner.top;
        else if (point.y > inner.bottom)
            request.cy = point.y - inner.bottom;
        DPtoLP(&prepared.dc, static_cast<SIZE*>(&request));
    }
    if (request.cx != 0 || request.cy != 0) {
        const CSize moved = ScrollBy(request, TRUE);
        if (moved.cx != 0 || moved.cy != 0) {
            UpdateScrollBars();
            // A zero-delay timer calls UpdateDragRect again through OnTimer. The view keeps
            // scrolling while the pointer stays outside, even if the mouse does not move.
            if (m_flags & SV_MOUSE_DRAG)
                m_nAutoScrollTimer = SetTimer(TIMER_AUTOSCROLL, 0);
            return 0;
        }
    }
    if (bDraw) {
        PreparedDC prepared(*this);
        DrawDragRect(&prepared.dc, TRUE);
    }
    return 1;
}

void MCScrollView::ClearDragRect() {
    // The current band becomes the old one, so DrawDragRect erases it and draws nothing new.
    m_prevDragRect = m_dragRect;
    m_dragRect.SetRectEmpty();
    PreparedDC prepared(*this);
    DrawDragRect(&prepared.dc, TRUE);
}

void MCScrollView::OnMouseDragBegin(UINT, CPoint point) {
    SetCapture();
    m_flags |= SV_MOUSE_DRAG;
    {
        PreparedDC prepared(*this);
        // The anchor is kept in view units, so it stays on the same content while the view
        // scrolls.
        DPtoVP(&prepared.dc, &point);
        m_dragAnchor = point;
        m_prevDragRect = m_dragRect;
        m_dragRect = CRect(m_dragAnchor, m_dragAnchor);
        // Any band left from before is erased, and the new band has no area yet.
        DrawDragRect(&prepared.dc, !m_prevDragRect.IsRectEmpty());
    }
    UpdateCursor();
}

void MCScrollView::OnMouseDragContinue(UINT, CPoint point) {
    UpdateDragRect(point, TRUE);
}

void MCScrollView::OnMouseDragEnd(UINT, CPoint) {
    // A pending auto-scroll is stopped, so no timer tick moves the view after the drag.
    if (m_nAutoScrollTimer != 0)
        KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
    if (GetCapture() == this)
        ReleaseCapture();
    m_flags &= ~SV_MOUSE_DRAG;
    // With m_nDragSelectMode non-zero, the finished band stays on screen.
    if (m_nDragSelectMode == 0)
        ClearDragRect();
    UpdateCursor();
}

// ---- keys ------------------------------------------------------------------------------------

// Line and page steps move the content the way the user sees it: "down"
// shows what lies lower on the screen, which in a flipped view (y up) is
// towards more negative y, so there the vertical steps change sign. The
// bottom is the view rectangle's far edge, negative in a flipped view.
void MCScrollView::OnScroll(int axis, UINT nSBCode) {
    CPoint position = m_scrollPos;
    const bool horizontal = axis == SB_HORZ;
    LONG& value = horizontal ? position.x : position.y;
    // In a flipped view a line of 20 makes SB_LINEDOWN add -20, moving towards more negative y.
    const int sign = !horizontal && IsFlipped() ? -1 : 1;
    const int line = sign * (horizontal ? m_lineScroll.cx : m_lineScroll.cy);
    const int page = sign * (horizontal ? m_pageScroll.cx : m_pageScroll.cy);
    switch (nSBCode) {
    case SB_LINEUP: value -= line; break;
    case SB_LINEDOWN: value += line; break;
    case SB_PAGEUP: value -= page; break;
    case SB_PAGEDOWN: value += page; break;
    case SB_TOP: value = 0; break;
    // Asks for the far edge itself. ScrollTo clamps it to the last position that still shows the
    // edge.
    case SB_BOTTOM: value = horizontal ? m_viewRect.Width() : m_viewRect.Height(); break;
    // Any other code, including the thumb codes handled by the message handlers, changes nothing.
    default: return;
    }
    ScrollTo(position);
    UpdateScrollBars();
}

LRESULT MCScrollView::OnHScrollMessage(WPARAM wParam, LPARAM) {
    const UINT code = LOWORD(wParam);
    // The thumb codes carry the 16-bit thumb position in the high word, which fits the 0..32767
    // range. The bar is set first, then read back in view units.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        m_hBar.SetScrollPos(HIWORD(wParam), FALSE);
        CPoint position = m_scrollPos;
        GetScrollBarPos(&position, SCROLL_HORZ);
        ScrollTo(position);
        UpdateScrollBars();
    } else {
        OnScroll(SB_HORZ, code);
    }
    return 0;
}

LRESULT MCScrollView::OnVScrollMessage(WPARAM wParam, LPARAM) {
    const UINT code = LOWORD(wParam);
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        m_vBar.SetScrollPos(HIWORD(wParam), FALSE);
        CPoint position = m_scrollPos;
        GetScrollBarPos(&position, SCROLL_VERT);
        ScrollTo(position);
        UpdateScrollBars();
    } else {
        OnScroll(SB_VERT, code);
    }
    return 0;
}

void MCScrollView::OnKeyDown(UINT nChar, UINT, UINT) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (nChar) {
    case VK_ESCAPE:
        // Escape ends quick scrolling, both armed and grabbing, and a running drag, releasing the
        // mouse capture.
        m_flags &= ~(SV_QUICKSCROLL_GRAB | SV_QUICKSCROLL_ARMED);
        UpdateCursor();
        if (GetCapture() == this)
            ReleaseCapture();
        if (m_flags & SV_MOUSE_DRAG)
            OnMouseDragEnd(0, CPoint(0, 0));
        return;
    case VK_PRIOR: OnScroll(SB_VERT, SB_PAGEUP); break;
    case VK_NEXT: OnScroll(SB_VERT, SB_PAGEDOWN); break;
    case VK_HOME:
        ScrollTo(CPoint(0, 0));
        UpdateScrollBars();
        break;
    case VK_END:
        // Held at the far limits: the right, and the bottom as the screen shows it.
        ScrollTo(CPoint(0x7FFFFFFF, IsFlipped() ? -0x7FFFFFFF : 0x7FFFFFFF));
        UpdateScrollBars();
        break;
    // SB_LINELEFT and SB_PAGELEFT share the values of SB_LINEUP and SB_PAGEUP, so OnScroll's cases
    // serve both axes.
    case VK_LEFT: OnScroll(SB_HORZ, shift ? SB_PAGELEFT : SB_LINELEFT); break;
    case VK_RIGHT: OnScroll(SB_HORZ, shift ? SB_PAGERIGHT : SB_LINERIGHT); break;
    case VK_UP: OnScroll(SB_VERT, shift ? SB_PAGEUP : SB_LINEUP); break;
    case VK_DOWN: OnScroll(SB_VERT, shift ? SB_PAGEDOWN : SB_LINEDOWN); break;
    default: break;
    }
    // The quick-scroll key arms only when quick scrolling is enabled, it is not already armed, no
    // drag runs and the pointer is over the view area. Arrow and page keys also reach this test.
    if (nChar == m_nQuickScrollKey && (m_flags & SV_QUICKSCROLL_ENABLED) && !(m_flags & SV_QUICKSCROLL_ARMED) &&
        !(m_flags & SV_MOUSE_DRAG) && (m_flags & SV_POINTER_INSIDE)) {
        m_flags |= SV_QUICKSCROLL_ARMED;
        UpdateCursor();
    }
    Default();
}

void MCScrollView::OnKeyUp(UINT nChar, UINT, UINT) {
    // Releasing the key disarms quick scrolling, even in the middle of a grab.
    if (nChar == m_nQuickScrollKey && (m_flags & SV_QUICKSCROLL_ARMED)) {
        m_flags &= ~(SV_QUICKSCROLL_GRAB | SV_QUICKSCROLL_ARMED);
        UpdateCursor();
        if (GetCapture() == this)
            ReleaseCapture();
    }
    Default();
}

void MCScrollView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // With Alt held, keys arrive as system keys. The navigation keys and the quick-scroll key act
    // as they do without Alt, and every other key goes to default processing.
    switch (nChar) {
    case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    default:
        if (nChar == m_nQuickScrollKey)
            OnKeyDown(nChar, nRepCnt, nFlags);
        else
            Default();
    }
}

void MCScrollView::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}

// ---- the mouse -------------------------------------------------------------------------------

// A wheel notch (120) scrolls the system's number of lines (a page when that
// number is WHEEL_PAGESCROLL), down for a turn towards the user; with Shift
// held, across. Finer wheels add up until they make a notch.
BOOL MCScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint) {
    // Division truncates towards zero, so the rest keeps its sign. Three turns of 40 give a rest
    // of 40, then 80, then 120, which makes one notch. A turn of -130 gives one notch down and a
    // rest of -10.
    m_wheelRest += zDelta;
    const int notches = m_wheelRest / WHEEL_DELTA;
    m_wheelRest -= notches * WHEEL_DELTA;
    if (notches == 0)
        return TRUE;
    const int axis = (nFlags & MK_SHIFT) ? SB_HORZ : SB_VERT;
    const UINT lines = GetWheelScrollLines();
    const bool byPage = lines == WHEEL_PAGESCROLL;
    const UINT towards = notches < 0 ? (byPage ? SB_PAGEDOWN : SB_LINEDOWN) : (byPage ? SB_PAGEUP : SB_LINEUP);
    // Two notches with three lines per notch make six line steps. In page mode each notch is one
    // page.
    const int steps = std::abs(notches) * (byPage ? 1 : static_cast<int>(lines));
    for (int i = 0; i < steps; ++i)
        OnScroll(axis, towards);
    return TRUE;
}

void MCScrollView::UpdateCursor() {
    const bool inside = (m_flags & SV_POINTER_INSIDE) != 0;
    const bool armed = (m_flags & SV_QUICKSCROLL_ARMED) != 0;
    HCURSOR cursor = m_hArrowCursor;
    // The precedence is grabbing, then armed, then the drag cursor, then the arrow. Quick-scroll
    // cursors apply only while the pointer is over the view area.
    if (armed && inside && (m_flags & SV_QUICKSCROLL_GRAB))
        cursor = m_hQuickScrollCursor[1];
    else if (armed && inside)
        cursor = m_hQuickScrollCursor[0];
    else if ((m_flags & SV_MOUSE_DRAG) && m_hDragSelectCursor)
        cursor = m_hDragSelectCursor;
    ::SetCursor(cursor);
    if (GetWidget() && cursor)
        GetWidget()->setCursor(*cursor);
}

BOOL MCScrollView::OnSetCursor(CWnd* pWnd, UINT, UINT) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    // Records whether the pointer is over the view area itself, not a bar or the size box. Arming
    // quick scrolling requires it.
    if (pWnd == this && m_viewArea.PtInRect(point))
        m_flags |= SV_POINTER_INSIDE;
    else
        m_flags &= ~SV_POINTER_INSIDE;
    UpdateCursor();
    return TRUE;
}

void MCScrollView::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    const bool inside = m_viewArea.PtInRect(point) != FALSE;
    // An armed click starts a grab, and mouse moves then drag the content. Otherwise a click
    // inside the view starts a rubber band when drag-select is enabled.
    if (inside && (m_flags & SV_QUICKSCROLL_ARMED)) {
        SetCapture();
        m_grabPoint = point;
        m_flags |= SV_QUICKSCROLL_GRAB;
        UpdateCursor();
    } else if (inside && (m_flags & SV_DRAGSELECT_ENABLED)) {
        OnMouseDragBegin(nFlags, point);
    } else {
        Default();
    }
}

void MCScrollView::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_flags & SV_QUICKSCROLL_GRAB) {
        // The content follows the pointer. Qt folds queued moves into the
        // latest, so the view does not lag behind.
        CPoint before = m_grabPoint, now = point;
        {
            PreparedDC prepared(*this);
            DPtoVP(&prepared.dc, &before);
            DPtoVP(&prepared.dc, &now);
        }
        m_grabPoint = point;
        // Moving the pointer 10 pixels down gives before - now = -10 in y when not flipped. The
        // view moves 10 units up, so the content follows the pointer.
        const CSize moved = ScrollBy(CSize(before.x - now.x, before.y - now.y), TRUE);
        if (moved.cx != 0 || moved.cy != 0)
            UpdateScrollBars();
    } else if (m_flags & SV_MOUSE_DRAG) {
        OnMouseDragContinue(nFlags, point);
    } else {
        Default();
    }
}

void MCScrollView::OnLButtonUp(UINT nFlags, CPoint point) {
    // Taken before the flags are cleared, so a release that ended a grab or a drag is not passed
    // to default processing.
    const bool busy = (m_flags & (SV_QUICKSCROLL_GRAB | SV_MOUSE_DRAG)) != 0;
    if (m_flags & SV_QUICKSCROLL_GRAB) {
        m_flags &= ~SV_QUICKSCROLL_GRAB;
        UpdateCursor();
        if (GetCapture() == this)
            ReleaseCapture();
    }
    if (m_flags & SV_MOUSE_DRAG)
        OnMouseDragEnd(nFlags, point);
    if (!busy)
        Default();
}

void MCScrollView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != TIMER_AUTOSCROLL) {
        Default();
        return;
    }
    // The timer fires once. UpdateDragRect sets it again only if it scrolled once more.
    KillTimer(nIDEvent);
    m_nAutoScrollTimer = 0;
    UpdateDragRect(m_lastDragPoint, TRUE);
}

void MCScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // A zero width or height skips the layout; the next non-zero size redoes it.
    if (cx != 0 && cy != 0)
        TileViews(TRUE);
}
