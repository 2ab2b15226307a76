#include "notation/pages/colorwell.h"

IMPLEMENT_DYNAMIC(SECOwnerDrawButton, CButton)

COLORREF SECOwnerDrawButton::s_face = 0;
COLORREF SECOwnerDrawButton::s_shadow = 0;
COLORREF SECOwnerDrawButton::s_highlight = 0;
COLORREF SECOwnerDrawButton::s_frame = 0;

BEGIN_MESSAGE_MAP(SECOwnerDrawButton, CButton)
END_MESSAGE_MAP()

SECOwnerDrawButton::SECOwnerDrawButton() {}
SECOwnerDrawButton::~SECOwnerDrawButton() = default;
BOOL SECOwnerDrawButton::AttachButton(UINT, CWnd*) { return FALSE; }
BOOL SECOwnerDrawButton::CreateButton(const char*, DWORD, const RECT&, CWnd*, UINT) { return FALSE; }
void SECOwnerDrawButton::OnClicked() {}
void SECOwnerDrawButton::PreDraw(CDC*, CDC*) {}
void SECOwnerDrawButton::PostDraw(CDC*, CDC*) {}
void SECOwnerDrawButton::DrawDisabled(CDC*, int, int) {}
void SECOwnerDrawButton::DrawFocus(CDC*, LPDRAWITEMSTRUCT) {}
CRect SECOwnerDrawButton::DrawFrame(CDC*, LPDRAWITEMSTRUCT item) { return CRect(item->rcItem); }
void SECOwnerDrawButton::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL SECOwnerDrawButton::IsNewLook() const { return m_bNewLook; }
void SECOwnerDrawButton::OnSysColorChange() {}
void SECOwnerDrawButton::OnKeyUp(UINT, UINT, UINT) {}
void SECOwnerDrawButton::OnLButtonUp(UINT, CPoint) {}
UINT SECOwnerDrawButton::OnGetDlgCode() { return 0; }
void SECOwnerDrawButton::LoadColors() {}

IMPLEMENT_DYNCREATE(SECBitmapButton, SECOwnerDrawButton)
BEGIN_MESSAGE_MAP(SECBitmapButton, SECOwnerDrawButton)
END_MESSAGE_MAP()
SECBitmapButton::SECBitmapButton() = default;
SECBitmapButton::~SECBitmapButton() = default;
BOOL SECBitmapButton::SetBitmap(const char*) { return FALSE; }
CBitmap* SECBitmapButton::GetBitmap() const { return m_pBitmap.get(); }
void SECBitmapButton::PaintFocusRect(CDC*, const CRect&) {}
void SECBitmapButton::DrawContent(CDC*, LPDRAWITEMSTRUCT, const CRect&) {}
void SECBitmapButton::OnSysColorChange() {}
void SECBitmapButton::OnSize(UINT, int, int) {}
BOOL SECBitmapButton::LoadMappedBitmap() { return FALSE; }

IMPLEMENT_DYNCREATE(SECMenuButton, SECBitmapButton)
SECMenuButton::SECMenuButton() = default;
