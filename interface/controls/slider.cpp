/*
 * Draws a slider from two images, a track and a thumb, and maps a value from 0 to 1 onto the
 * thumb's place along a track rectangle in either orientation. SubclassSlider binds the control
 * and sets its orientation. SetImageInfo or LoadDefaultImages supplies the images, which
 * DrawControl uses, so they come before the first paint. SetValue and TrackTo move the thumb by
 * invalidating only its old and new rectangles. DrawControl composes the track and thumb in a
 * buffer the track's size and copies the update area to the screen.
 */
#include "interface/controls/slider.h"

#include "interface/controls/dlgitem.h"
#include "interface/controls/imagemgr.h"
#include "platform/ui/syscolor.h"

#include <algorithm>

// The area of the default track image that the thumb travels in, used by LoadDefaultImages.
const CRect MCSlider::s_rectDefaultTrack(4, 0, 20, 63);
// The point inside the thumb that stands for its position: added to Value2XY's corner and
// subtracted back in XY2Value.
const CPoint MCSlider::s_ptDefaultOffset(7, 7);

// On failure the orientation is left as it was.
int MCSlider::SubclassSlider(UINT nID, CWnd* pParent, int orientation) {
    if (!MCTakeOverDlgItem(*this, nID, pParent))
        return 0;
    m_nOrientation = orientation;
    return 1;
}

// Without a track image the size is left unchanged.
void MCSlider::SizeToContent() {
    if (m_pTrack)
        ResizeTo(m_pTrack->GetDimensions());
}

void MCSlider::SetImageInfo(UINT trackId, UINT thumbId, const CRect& track, const CPoint& offset) {
    MCImageMgr* manager = MCImageMgr::GetImageMgr();
    m_pTrack = manager->GetImage(trackId);
    m_pThumb = manager->GetImage(thumbId);
    m_rectTrack = track;
    m_ptOffset = offset;
    m_nFlags |= FLAG_IMAGES;
}

CSize MCSlider::GetThumbSize() const { return m_pThumb ? m_pThumb->GetDimensions() : CSize(0, 0); }

// The travel is the track's length less the thumb's. For example, a vertical track from 0 to 63
// with a thumb 15 tall and value 0.5 gives y = 0 + int(0.5 × 48 + 0.5) = 24, and x stays at the
// track's left, 4. With the offset (7, 7) that becomes (11, 31). A nonzero withoutOffset returns
// the thumb's corner, which drawing and invalidation use. Any other orientation returns the
// track's corner.
CPoint MCSlider::Value2XY(double value, int withoutOffset) const {
    if (!m_pThumb)
        return CPoint(0, 0);
    const CSize thumb = GetThumbSize();
    CPoint point(m_rectTrack.left, m_rectTrack.top);
    if (m_nOrientation == VERTICAL)
        point.y += static_cast<int>(value * (m_rectTrack.bottom - m_rectTrack.top - thumb.cy) + 0.5);
    else if (m_nOrientation == HORIZONTAL)
        point.x += static_cast<int>(value * (m_rectTrack.right - m_rectTrack.left - thumb.cx) + 0.5);
    if (!withoutOffset)
        point.Offset(m_ptOffset.x, m_ptOffset.y);
    return point;
}

// The inverse of Value2XY. With the same numbers as there, from = 0 + 7, to = 63 − (15 − 7) = 55,
// and y 31 gives 24 / 48 = 0.5. Points beyond either end clamp to 0 or 1.
double MCSlider::XY2Value(CPoint& point, int) const {
    if (!m_pThumb)
        return 0;
    const CSize thumb = GetThumbSize();
    // The span the offset point can reach: the track less the thumb's parts
    // before and after that point.
    int from = 0, to = 0, at = 0;
    if (m_nOrientation == VERTICAL) {
        from = m_rectTrack.top + m_ptOffset.y;
        to = m_rectTrack.bottom - (thumb.cy - m_ptOffset.y);
        at = point.y;
    } else if (m_nOrientation == HORIZONTAL) {
        from = m_rectTrack.left + m_ptOffset.x;
        to = m_rectTrack.right - (thumb.cx - m_ptOffset.x);
        at = point.x;
    }
    // A thumb as long as its track leaves it nowhere to go: 0, not a division by zero.
    if (to <= from)
        return 0;
    return std::clamp(static_cast<double>(at - from) / (to - from), 0.0, 1.0);
}

// The old rectangle is worked out from m_dValue before that value is replaced. Both rectangles are
// invalidated without erasing, so only the two thumb areas repaint. Without a thumb image the
// value is not stored.
void MCSlider::SetValue(double value) {
    if (!m_pThumb)
        return;
    const CSize thumb = GetThumbSize();
    const CRect before(Value2XY(m_dValue, 1), thumb);
    m_dValue = value;
    m_ptThumb = Value2XY(value, 1);
    const CRect after(m_ptThumb, thumb);
    InvalidateRect(&before, FALSE);
    InvalidateRect(&after, FALSE);
}

void MCSlider::LoadDefaultImages() {
    AddLibraryImage(DEFAULT_TRACK);
    AddLibraryImage(DEFAULT_THUMB);
    SetImageInfo(DEFAULT_TRACK, DEFAULT_THUMB, s_rectDefaultTrack, s_ptDefaultOffset);
}

// On the first paint the thumb's place is computed from the stored value, because SetValue may
// have run before the control had images or a size.
void MCSlider::DrawControl(CDC& dc, const CRect& update) {
    if (!(m_nFlags & FLAG_LAID_OUT))
        m_ptThumb = Value2XY(m_dValue, 1);
    CImageBufferDC buffer(&dc, m_pTrack->GetDimensions());
    if (!buffer.IsReady())
        return;
    CRect part = update;
    m_pTrack->Draw(&buffer, part, part);   // the update region of the track, in place
    CRect thumb(m_ptThumb, GetThumbSize());
    CRect whole(CPoint(0, 0), GetThumbSize());
    m_pThumb->Draw(&buffer, thumb, whole);
    // The pictures cover the track's size; a control made larger shows the
    // face colour beyond them, never the undrawn rest of a buffer.
    const CRect pictures(CPoint(0, 0), m_pTrack->GetDimensions());
    const CRect drawn = update & pictures;
    // The whole update area is filled with the face colour first, and the drawn part is then
    // copied over it.
    if (drawn != update) {
        CRect rest = update;
        dc.FillSolidRect(&rest, GetSysColor(COLOR_BTNFACE));
    }
    if (!drawn.IsRectEmpty())
        dc.BitBlt(drawn.left, drawn.top, drawn.Width(), drawn.Height(), &buffer, drawn.left, drawn.top, SRCCOPY);
    m_nFlags |= FLAG_LAID_OUT;
}

// The value is clamped by XY2Value, so a drag past either end pins the thumb there.
void MCSlider::TrackTo(CPoint point) { SetValue(XY2Value(point)); }
