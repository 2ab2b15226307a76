/*
 * Draws each edge as two one-pixel Draw3dRect rings: the outer ring on the rectangle, the inner
 * ring on the rectangle shrunk by one pixel on every side.
 */
#include "platform/ui/edge.h"

#include "platform/ui/syscolor.h"

void DrawSunkenEdge(CDC& dc, CRect rect) {
    dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void DrawRaisedEdge(CDC& dc, CRect rect) {
    dc.Draw3dRect(&rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}
