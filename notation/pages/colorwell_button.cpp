#include "notation/pages/colorwell.h"

IMPLEMENT_DYNCREATE(SECWellButton, SECOwnerDrawButton)
BEGIN_MESSAGE_MAP(SECWellButton, SECOwnerDrawButton)
END_MESSAGE_MAP()

SECWellButton::SECWellButton() : m_pPopup(std::make_unique<SECPopupColorWell>()) {}
SECWellButton::~SECWellButton() = default;
void SECWellButton::OnClicked() {}
void SECWellButton::PreDraw(CDC*, CDC*) {}
void SECWellButton::PostDraw(CDC*, CDC*) {}
void SECWellButton::PaintFocusRect(CDC*, const CRect&) {}
void SECWellButton::DrawContent(CDC*, LPDRAWITEMSTRUCT, const CRect&) {}
void SECWellButton::ShowPopup() {}
BOOL SECWellButton::CreatePalette() { return FALSE; }
DWORD SECWellButton::GetColorDialogFlags() const { return 3; }
void SECWellButton::SetColor(COLORREF) {}
COLORREF SECWellButton::GetColor() const { return 0; }
void SECWellButton::SetPaletteMode(BOOL paletteMode) { m_bPaletteMode = paletteMode; }
void SECWellButton::SetOtherButton(BOOL otherButton) { m_bOtherButton = otherButton; }
SECPopupColorWell& SECWellButton::GetPopup() { return *m_pPopup; }
CRect SECWellButton::SwatchRect(const CRect& r) { return CRect(r.left + 3, r.top + 2, r.right - 13, r.bottom - 2); }
LRESULT SECWellButton::OnColorChanged(WPARAM, LPARAM) { return 0; }
LRESULT SECWellButton::OnColorDialog(WPARAM, LPARAM) { return 0; }
