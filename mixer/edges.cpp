/*
 * Draws the mixer's 3D edges as two nested one-pixel rings, an outer ring and an inner one.
 */
#include "mixer/edges.h"

#include "platform/ui/syscolor.h"

namespace {

// One 1-pixel ring: `topLeft` along the left and top, `bottomRight` along the
// right and bottom.
void DrawRing(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // The top row and the left column each stop one pixel short, so the bottomRight colour owns
    // the two far corners. Example: on a 4x3 rectangle, the top row is 3 pixels and the left
    // column 2.
    dc.FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
    dc.FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
    dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
    dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
}

}  // namespace

void DrawMixerEdge(CDC& dc, const CRect& rect, MixerEdge edge) {
    CRect inner(rect);
    inner.DeflateRect(1, 1);
    if (edge == MixerEdge::Sunken) {
        DrawRing(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawRing(dc, inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else {
        DrawRing(dc, rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        DrawRing(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
}
