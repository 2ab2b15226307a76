// SECOwnerDrawButton: the drawing of the owner-drawn buttons; and the two
// bitmap buttons present in part.
#include "notation/pages/colorwell.h"

#include "interface/controls/dlgitem.h"
#include "platform/gdi/dc.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/syscolor.h"

#include <iterator>

IMPLEMENT_DYNAMIC(SECOwnerDrawButton, CButton)

COLORREF SECOwnerDrawButton::s_face = 0;
// The four colours are static and shared by every button of this class, so one reload repaints
// them all alike; each constructor and each system colour change reads them again from the system.
COLORREF SECOwnerDrawButton::s_shadow = 0;
COLORREF SECOwnerDrawButton::s_highlight = 0;
COLORREF SECOwnerDrawButton::s_frame = 0;

// The reflected BN_CLICKED reaches OnReflectedClick first, and the system colour change reloads
// the shared colours.
BEGIN_MESSAGE_MAP(SECOwnerDrawButton, CButton)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_GETDLGCODE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &SECOwnerDrawButton::OnReflectedClick)
END_MESSAGE_MAP()

SECOwnerDrawButton::SECOwnerDrawButton() {
    // Reloaded on each construction, so a button created after a colour change that no live button
    // heard still starts with the current colours.
    LoadColors();
    // Every system this runs on draws the newer frame.
    m_bNewLook = TRUE;
}

SECOwnerDrawButton::~SECOwnerDrawButton() = default;

void SECOwnerDrawButton::LoadColors() {
    s_face = GetSysColor(COLOR_BTNFACE);
    s_shadow = GetSysColor(COLOR_BTNSHADOW);
    s_highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    s_frame = GetSysColor(COLOR_WINDOWFRAME);
}

BOOL SECOwnerDrawButton::IsNewLook() const { return m_bNewLook; }

// Fails when there is no parent or the dialog item cannot be taken over. Otherwise only the type
// bits of the style are replaced, so the item's other style bits stay as the template set them.
BOOL SECOwnerDrawButton::AttachButton(UINT id, CWnd* parent) {
    if (!parent || !MCTakeOverDlgItem(*this, id, parent))
        return FALSE;
    // A template's plain push button is drawn by this class from now on.
    if ((GetWidgetStyle(GetWidget()) & BS_TYPEMASK) != BS_OWNERDRAW)
        SetWidgetStyle(GetWidget(), (GetWidgetStyle(GetWidget()) & ~BS_TYPEMASK) | BS_OWNERDRAW);
    // Repaints at once in this class's drawing instead of the template's.
    Invalidate();
    return TRUE;
}

// Any button type in the style gives way to BS_OWNERDRAW, so the caller may pass a plain push
// button style.
BOOL SECOwnerDrawButton::CreateButton(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

// Empty defaults for subclasses: OnClicked runs on every click, and PreDraw and PostDraw run
// around each full drawing with the screen and the drawing context.
void SECOwnerDrawButton::OnClicked() {}
void SECOwnerDrawButton::PreDraw(CDC*, CDC*) {}
void SECOwnerDrawButton::PostDraw(CDC*, CDC*) {}

// A click, by the mouse or the space bar, reaches the button as its own
// notification; the parent hears of it too.
BOOL SECOwnerDrawButton::OnReflectedClick() {
    OnClicked();
    return FALSE;
}

// Makes the dialog manager treat the control as a button for keyboard handling even though it is
// owner-drawn.
UINT SECOwnerDrawButton::OnGetDlgCode() { return DLGC_BUTTON; }

// Reloads the shared colours, then invalidates this button only.
void SECOwnerDrawButton::OnSysColorChange() {
    LoadColors();
    Invalidate();
}

// A full draw or a change of selection redraws everything, through an off-screen bitmap when one
// can be made, so the frame, the content and the disabled overlay reach the screen in one copy. A
// focus-only change redraws just the focus rectangle.
void SECOwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (!item || !item->hDC)
        return;
    CDC* screen = item->hDC;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const CRect whole(item->rcItem);
        CDC memory;
        CBitmap bitmap;
        // If the memory context or the bitmap cannot be made, everything is drawn straight onto
        // the screen context instead.
        const bool offScreen = memory.CreateCompatibleDC(screen) &&
                               bitmap.CreateCompatibleBitmap(screen, whole.Width(), whole.Height());
        CDC* draw = screen;
        CBitmap* oldBitmap = nullptr;
        // A copy, so DrawFrame and DrawContent see the memory context and a rectangle at the
        // origin while the caller's struct keeps the screen values for DrawFocus.
        DRAWITEMSTRUCT local = *item;
        if (offScreen) {
            oldBitmap = memory.SelectObject(&bitmap);
            draw = &memory;
            local.hDC = &memory;
            local.rcItem = {0, 0, whole.Width(), whole.Height()};
        }
        PreDraw(screen, draw);
        const CRect content = DrawFrame(draw, &local);
        DrawContent(draw, &local, content);
        // The overlay covers the whole button from the origin of the drawing context.
        if (item->itemState & ODS_DISABLED)
            DrawDisabled(draw, whole.Width(), whole.Height());
        if (offScreen) {
            screen->BitBlt(whole.left, whole.top, whole.Width(), whole.Height(), &memory, 0, 0, SRCCOPY);
            // The bitmap is deselected before the function ends, since the bitmap is destroyed
            // before the memory context that holds it.
            memory.SelectObject(oldBitmap);
        }
        PostDraw(screen, draw);
        // The focus rectangle goes onto the screen after the copy, at the item's real rectangle,
        // so the copy cannot paint over it.
        DrawFocus(screen, item);
    } else if (item->itemAction & ODA_FOCUS) {
        DrawFocus(screen, item);
    }
}

// Fills the face, draws two bevelled rings and returns the area left for the content. For rcItem
// 0,0,40,20 in the new look, unpushed: one deflation gives 1,1,39,19, and trimming the right and
// bottom gives 1,1,38,18. Pushed, it gives 2,2,39,19 instead.
CRect SECOwnerDrawButton::DrawFrame(CDC* dc, LPDRAWITEMSTRUCT item) {
    CRect r(item->rcItem);
    dc->FillSolidRect(&r, s_face);
    const bool pushed = (item->itemState & ODS_SELECTED) != 0;
    if (m_bNewLook) {
        if (pushed) {
            dc->Draw3dRect(&r, s_frame, s_highlight);
            r.DeflateRect(1, 1);
            dc->Draw3dRect(&r, s_shadow, s_face);
        } else {
            dc->Draw3dRect(&r, s_highlight, s_frame);
            r.DeflateRect(1, 1);
            dc->Draw3dRect(&r, s_face, s_shadow);
        }
    } else {
        // A one-pixel outline without its corner pixels, then two bevels.
        CPen pen;
        pen.CreatePen(PS_SOLID, 0, s_frame);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(r.left + 1, r.top);
        dc->LineTo(r.right - 1, r.top);
        dc->MoveTo(r.left + 1, r.bottom - 1);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->MoveTo(r.left, r.top + 1);
        dc->LineTo(r.left, r.bottom - 1);
        dc->MoveTo(r.right - 1, r.top + 1);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->SelectObject(old);
        for (int i = 0; i < 2; ++i) {
            r.DeflateRect(1, 1);
            dc->Draw3dRect(&r, pushed ? s_shadow : s_highlight, pushed ? s_highlight : s_shadow);
        }
    }
    // A pushed button moves its content a pixel right and down, and an unpushed one gives up a
    // pixel on the right and bottom, so pressing shifts the content by one pixel.
    if (pushed) {
        ++r.left;
        ++r.top;
    } else {
        --r.right;
        --r.bottom;
    }
    return r;
}

// Drawn only when the item has focus, inset like the frame and shifted the same pixel as the
// content, so the rectangle follows the pressed content.
void SECOwnerDrawButton::DrawFocus(CDC* dc, LPDRAWITEMSTRUCT item) {
    if (!(item->itemState & ODS_FOCUS))
        return;
    CRect r(item->rcItem);
    const int inset = m_bNewLook ? 1 : 2;
    r.DeflateRect(inset, inset);
    if (item->itemState & ODS_SELECTED) {
        ++r.left;
        ++r.top;
    } else {
        --r.right;
        --r.bottom;
    }
    // The face as background colour for PaintFocusRect, which subclasses implement.
    dc->SetBkColor(s_face);
    PaintFocusRect(dc, r);
}

// Gives up on buttons under 4 pixels either way. The one-pixel border is left out of both the mask
// and the brushing.
void SECOwnerDrawButton::DrawDisabled(CDC* dc, int width, int height) {
    if (width < 4 || height < 4)
        return;
    // A monochrome mask: black where the drawing has ink (neither face nor
    // highlight), white elsewhere; pixel for pixel over the drawing, so that
    // the shadow below covers the ink exactly and the highlight falls a pixel
    // right of and below it.
    CDC mask;
    CBitmap bits;
    if (!mask.CreateCompatibleDC(dc) || !bits.CreateBitmap(width, height, 1, 1, nullptr))
        return;
    CBitmap* oldBits = mask.SelectObject(&bits);
    mask.PatBlt(0, 0, width, height, WHITENESS);
    const COLORREF oldBk = dc->SetBkColor(s_face);
    // Two passes into the mask: a colour-to-monochrome copy turns pixels of the background colour
    // white. The first pass whitens face pixels, and the OR of the second also whitens highlight
    // pixels.
    mask.BitBlt(1, 1, width - 3, height - 3, dc, 1, 1, SRCCOPY);
    dc->SetBkColor(s_highlight);
    mask.BitBlt(1, 1, width - 3, height - 3, dc, 1, 1, SRCPAINT);
    dc->SetBkColor(oldBk);
    // Brush where the mask is black, the destination elsewhere.
    constexpr DWORD kBrushWhereBlack = 0x00B8074A;
    // Black text and white background make the monochrome mask map to pure black and white when it
    // is blitted onto the colour drawing.
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
    CBrush highlight;
    highlight.CreateSolidBrush(s_highlight);
    CBrush* oldBrush = dc->SelectObject(&highlight);
    // The highlight goes first, one pixel right of and below the mask. The shadow drawn next over
    // the mask's own place covers most of it, leaving the highlight only along the lower right
    // edges.
    dc->BitBlt(2, 2, width - 4, height - 4, &mask, 1, 1, kBrushWhereBlack);
    CBrush shadow;
    shadow.CreateSolidBrush(s_shadow);
    dc->SelectObject(&shadow);
    dc->BitBlt(1, 1, width - 3, height - 3, &mask, 1, 1, kBrushWhereBlack);
    dc->SelectObject(oldBrush);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    mask.SelectObject(oldBits);
}

// ---- the bitmap buttons ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECBitmapButton, SECOwnerDrawButton)

BEGIN_MESSAGE_MAP(SECBitmapButton, SECOwnerDrawButton)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

SECBitmapButton::SECBitmapButton() = default;
SECBitmapButton::~SECBitmapButton() = default;

CBitmap* SECBitmapButton::GetBitmap() const { return m_pBitmap.get(); }

// The id is kept even when loading fails, and a later load uses it again.
BOOL SECBitmapButton::SetBitmap(UINT id) {
    m_nBitmapId = id;
    return LoadMappedBitmap();
}

// The image's four standard colours are drawn in the current system
// colours, so that its face, shadow and highlight follow the buttons'.
BOOL SECBitmapButton::LoadMappedBitmap() {
    // Reset first, so a failed or id-0 load leaves the button with no image, and DrawContent then
    // draws only the frame.
    m_pBitmap.reset();
    if (m_nBitmapId == 0)
        return FALSE;
    const COLORMAP standard[] = {
        {RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
        {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->LoadMappedBitmap(m_nBitmapId, standard, static_cast<int>(std::size(standard))))
        return FALSE;
    m_pBitmap = std::move(bitmap);
    return TRUE;
}

void SECBitmapButton::OnSysColorChange() {
    // Reloads only an image that is loaded, so the new system colours are mapped into it. A failed
    // load is not retried here. The base then reloads the frame colours and repaints.
    if (m_pBitmap)
        LoadMappedBitmap();
    SECOwnerDrawButton::OnSysColorChange();
}

void SECBitmapButton::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
}

// One pixel further in than the rectangle DrawFocus computes.
void SECBitmapButton::PaintFocusRect(CDC* dc, const CRect& rect) {
    CRect r(rect);
    r.DeflateRect(1, 1);
    dc->DrawFocusRect(&r);
}

// Centres the image in the content rectangle: a 16-pixel-wide image in a 30-wide rectangle
// starting at 1 goes to x = 1 + 7 = 8. A larger image gets a negative offset and is cut equally on
// both sides.
void SECBitmapButton::DrawContent(CDC* dc, LPDRAWITEMSTRUCT, const CRect& rect) {
    if (!m_pBitmap)
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    BITMAP info{};
    m_pBitmap->GetBitmap(&info);
    CBitmap* old = memory.SelectObject(m_pBitmap.get());
    const int x = rect.left + (rect.Width() - info.bmWidth) / 2;
    const int y = rect.top + (rect.Height() - info.bmHeight) / 2;
    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

IMPLEMENT_DYNCREATE(SECMenuButton, SECBitmapButton)

SECMenuButton::SECMenuButton() = default;
