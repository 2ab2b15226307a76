// SECWellButton: the button that shows a colour and opens the pop-up grid.
#include "notation/pages/colorwell.h"

#include "platform/gdi/dc.h"
#include "platform/ui/colordialog.h"

#include <vector>

IMPLEMENT_DYNCREATE(SECWellButton, SECOwnerDrawButton)

BEGIN_MESSAGE_MAP(SECWellButton, SECOwnerDrawButton)
    ON_MESSAGE(WM_WELL_COLORCHANGED, &SECWellButton::OnColorChanged)
    ON_MESSAGE(WM_WELL_COLORDIALOG, &SECWellButton::OnColorDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

SECWellButton::SECWellButton() : m_pPopup(std::make_unique<SECPopupColorWell>()) {
    // The palette is built before any window exists, so SetColor and GetColor work on a button
    // that has not been created yet; if building fails, m_pPalette stays null and GetColor reads
    // 0.
    CreatePalette();
}

SECWellButton::~SECWellButton() {
    // The pop-up may never have been opened, or Close may already have destroyed it, so only a
    // live window is destroyed here.
    if (m_pPopup->GetSafeHwnd())
        m_pPopup->DestroyWindow();
}

// The colour lives as the one entry of the button's own palette, so that in
// palette mode it is drawn as that palette's index 0.
BOOL SECWellButton::CreatePalette() {
    // A byte buffer sized for the header plus one entry; the vector frees it when the function
    // returns.
    std::vector<unsigned char> room(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(room.data());
    // 0x300 is the LOGPALETTE version GDI expects. The single entry starts black until SetColor
    // writes it.
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = 1;
    logPalette->palPalEntry[0] = {0, 0, 0, 0};
    auto palette = std::make_unique<CPalette>();
    if (!palette->CreatePalette(logPalette))
        return FALSE;
    // Only a palette that was created successfully replaces the member.
    m_pPalette = std::move(palette);
    return TRUE;
}

// The colour dialog opens with the current colour preselected and its custom-colour part already
// expanded.
DWORD SECWellButton::GetColorDialogFlags() const { return CC_RGBINIT | CC_FULLOPEN; }

void SECWellButton::SetPaletteMode(BOOL paletteMode) { m_bPaletteMode = paletteMode; }
void SECWellButton::SetOtherButton(BOOL otherButton) { m_bOtherButton = otherButton; }
SECPopupColorWell& SECWellButton::GetPopup() { return *m_pPopup; }

void SECWellButton::SetColor(COLORREF color) {
    // The high byte is cleared so palette flags never reach the entry; e.g. PALETTEINDEX(5),
    // 0x01000005, is stored as the plain RGB value 0x00000005.
    color &= 0x00FFFFFF;
    if (m_pPalette) {
        const PALETTEENTRY entry{GetRValue(color), GetGValue(color), GetBValue(color), 0};
        m_pPalette->SetPaletteEntries(0, 1, &entry);
    }
    // Before the window exists only the stored value changes; afterwards a repaint shows it.
    if (GetSafeHwnd())
        Invalidate();
}

COLORREF SECWellButton::GetColor() const {
    PALETTEENTRY entry{};
    // Without a palette, or when entry 0 cannot be read, the colour reads as black (0).
    if (!m_pPalette || m_pPalette->GetPaletteEntries(0, 1, &entry) != 1)
        return 0;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// An open pop-up is a window of its own, no child of the button's: it
// closes with the button rather than outliving it.
void SECWellButton::OnDestroy() {
    // Close returns at once when the pop-up has no window, so this runs whether or not the pop-up
    // was ever opened.
    m_pPopup->Close();
    SECOwnerDrawButton::OnDestroy();
}

void SECWellButton::OnClicked() {
    // A click while the pop-up is open does not open it again. With capture, the pop-up's
    // OnLButtonDown handles clicks on this button.
    if (!m_pPopup->IsActive())
        ShowPopup();
}

void SECWellButton::ShowPopup() {
    CRect screen;
    GetWindowRect(&screen);
    // Reset drops the previous owner. The owner is set again only after creation succeeds, so a
    // failed open leaves a pop-up that notifies nobody.
    m_pPopup->Reset();
    if (!m_pPopup->CreatePopup(WS_VISIBLE, screen, GetParent(), m_bOtherButton, 0))
        return;
    // The current colour is highlighted and the mode is passed on only once the well window
    // exists.
    m_pPopup->SelectColor(GetColor());
    m_pPopup->SetPaletteMode(m_bPaletteMode);
    m_pPopup->SetOwner(this);
}

void SECWellButton::PreDraw(CDC*, CDC* drawDC) {
    if (m_bPaletteMode && m_pPalette) {
        // Selected as a foreground palette and realized, so that PALETTEINDEX(0) in DrawContent
        // maps to the stored colour; the old palette is kept for PostDraw.
        m_pOldPalette = drawDC->SelectPalette(m_pPalette.get(), FALSE);
        drawDC->RealizePalette();
    }
}

void SECWellButton::PostDraw(CDC*, CDC* drawDC) {
    // This restores only what PreDraw replaced. Clearing the pointer stops a later draw outside
    // palette mode from selecting a stale palette.
    if (m_pOldPalette) {
        drawDC->SelectPalette(m_pOldPalette, FALSE);
        m_pOldPalette = nullptr;
    }
}

void SECWellButton::PaintFocusRect(CDC* dc, const CRect& rect) {
    CRect r(rect);
    r.DeflateRect(1, 1);
    dc->DrawFocusRect(&r);
}

CRect SECWellButton::SwatchRect(const CRect& r) {
    // This leaves 13 pixels on the right for the separator at right - 10 and the arrow at right -
    // 7; e.g. 0,0,60,20 gives a swatch of 3,2,47,18.
    return CRect(r.left + 3, r.top + 2, r.right - 13, r.bottom - 2);
}

void SECWellButton::DrawContent(CDC* dc, LPDRAWITEMSTRUCT item, const CRect& r) {
    // The drop-down arrow, 5 pixels wide and 3 high.
    const int x = r.right - 7;
    // The arrow is centred vertically: with a height of 20, y = top + 8 and its rows cover y to y
    // + 2.
    const int y = r.top + (r.Height() - 3) / 2;
    // Row widths are 5, 3 and 1, starting at x, x + 1 and x + 2, which draws a downward-pointing
    // triangle.
    for (int row = 0; row < 3; ++row)
        dc->FillSolidRect(x + row, y + row, 5 - 2 * row, 1, RGB(0, 0, 0));
    // The separator between swatch and arrow.
    dc->FillSolidRect(r.right - 10, r.top + 2, 1, r.Height() - 4, s_shadow);
    // The shadow and highlight columns form an etched groove that stops 2 pixels short of the top
    // and the bottom.
    dc->FillSolidRect(r.right - 9, r.top + 2, 1, r.Height() - 4, s_highlight);
    // A disabled button keeps its arrow and separator but shows no swatch.
    if (item->itemState & ODS_DISABLED)
        return;
    CRect swatch = SwatchRect(r);
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    dc->FrameRect(&swatch, &black);
    swatch.DeflateRect(1, 1);
    CBrush fill;
    // In palette mode the brush names entry 0, so the realized palette supplies the colour;
    // otherwise the stored RGB value is used directly.
    fill.CreateSolidBrush(m_bPaletteMode ? PALETTEINDEX(0) : GetColor());
    dc->FillRect(&swatch, &fill);
}

LRESULT SECWellButton::OnColorChanged(WPARAM, LPARAM lParam) {
    const COLORREF color = static_cast<COLORREF>(lParam) & 0x00FFFFFF;
    SetColor(color);
    // The button repaints before the parent is told, so the new swatch is already visible while
    // the parent handles the change.
    UpdateWindow();
    // The parent gets the same message id, with the control id in WPARAM and the masked colour in
    // LPARAM.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_WELL_COLORCHANGED, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(color));
    return 0;
}

LRESULT SECWellButton::OnColorDialog(WPARAM, LPARAM) {
    CColorDialog dialog(GetColor(), GetColorDialogFlags(), GetParent());
    // A confirmed choice goes through OnColorChanged, so the swatch and the parent update exactly
    // as for a grid pick; Cancel changes nothing.
    if (dialog.DoModal() == IDOK)
        SendMessage(WM_WELL_COLORCHANGED, 0, static_cast<LPARAM>(dialog.GetColor()));
    return 0;
}
