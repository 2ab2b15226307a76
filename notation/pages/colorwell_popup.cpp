#include "notation/pages/colorwell.h"

IMPLEMENT_DYNCREATE(SECPopupColorWell, SECColorWell)
BEGIN_MESSAGE_MAP(SECPopupColorWell, SECColorWell)
END_MESSAGE_MAP()

SECPopupColorWell::SECPopupColorWell() = default;
SECPopupColorWell::~SECPopupColorWell() = default;
BOOL SECPopupColorWell::CreatePopup(DWORD, const RECT&, CWnd*, BOOL, UINT) { return FALSE; }
void SECPopupColorWell::NotifyColor() {}
void SECPopupColorWell::SelectCell(int, int, int) {}
UINT SECPopupColorWell::GetClassStyle() const { return 0; }
void SECPopupColorWell::Reset() {}
BOOL SECPopupColorWell::HasFocusFrame() const { return FALSE; }
BOOL SECPopupColorWell::IsActive() const { return m_bActive; }
void SECPopupColorWell::SetOwner(SECWellButton* button) { m_pOwnerButton = button; }
void SECPopupColorWell::Close() {}
void SECPopupColorWell::OnKeyDown(UINT, UINT, UINT) {}
void SECPopupColorWell::OnKeyUp(UINT, UINT, UINT) {}
void SECPopupColorWell::OnOther() {}
void SECPopupColorWell::OnLButtonDown(UINT, CPoint) {}
void SECPopupColorWell::OnNcDestroy() {}
