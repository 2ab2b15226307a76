#include "notation/pages/colorwell.h"

IMPLEMENT_DYNCREATE(SECColorWell, CWnd)
BEGIN_MESSAGE_MAP(SECColorWell, CWnd)
END_MESSAGE_MAP()

COLORREF SECColorWell::s_face = 0;
COLORREF SECColorWell::s_shadow = 0;
COLORREF SECColorWell::s_highlight = 0;
COLORREF SECColorWell::s_frame = 0;
COLORREF SECColorWell::s_light = 0;
COLORREF SECColorWell::s_darkShadow = 0;

SECColorWell::SECColorWell() = default;
SECColorWell::~SECColorWell() = default;
BOOL SECColorWell::CreateWell(DWORD, int, int, CWnd*, UINT, BOOL, BOOL, void*) { return FALSE; }
void SECColorWell::DrawCell(CDC*, CPoint, int, int) {}
void SECColorWell::DrawSelectedCell(CDC*, CPoint, int, int) {}
void SECColorWell::NotifyColor() {}
void SECColorWell::SelectCell(int, int, int) {}
BOOL SECColorWell::CreatePalette() { return FALSE; }
void SECColorWell::SetGridSize() {}
void SECColorWell::FillColors(PALETTEENTRY*, int, BOOL) {}
DWORD SECColorWell::GetColorDialogFlags() const { return 3; }
UINT SECColorWell::GetClassStyle() const { return 0; }
void SECColorWell::Reset() {}
BOOL SECColorWell::HasFocusFrame() const { return TRUE; }
void SECColorWell::SelectColor(COLORREF) {}
COLORREF SECColorWell::GetColor() const { return 0; }
void SECColorWell::SetTracking(BOOL tracking) { m_bTracking = tracking; }
void SECColorWell::SetPaletteMode(BOOL paletteMode) { m_bPaletteMode = paletteMode; }
int SECColorWell::GetSelectedColumn() const { return m_nSelCol; }
int SECColorWell::GetSelectedRow() const { return m_nSelRow; }
BOOL SECColorWell::IsCustomShown() const { return m_bCustomShown; }
BOOL SECColorWell::IsCustomCell(int column, int row) const { return column == m_nCustomCol && row == m_nCustomRow; }
int SECColorWell::GetColumns() const { return m_nCols; }
int SECColorWell::GetRows() const { return m_nRows; }
CSize SECColorWell::GetCellSize() const { return CSize(m_nCellWidth, m_nCellHeight); }
CRect SECColorWell::GetCellRect(int, int) const { return CRect(); }
BOOL SECColorWell::CellFromPoint(CPoint, int*, int*) const { return FALSE; }
CButton* SECColorWell::GetOtherButton() const { return nullptr; }
void SECColorWell::OnPaint() {}
void SECColorWell::OnSetFocus(CWnd*) {}
void SECColorWell::OnKillFocus(CWnd*) {}
UINT SECColorWell::OnGetDlgCode() { return 0; }
void SECColorWell::OnKeyDown(UINT, UINT, UINT) {}
void SECColorWell::OnLButtonDown(UINT, CPoint) {}
void SECColorWell::OnMouseMove(UINT, CPoint) {}
void SECColorWell::OnOther() {}
void SECColorWell::OnSysColorChange() {}
COLORREF SECColorWell::CellColor(int, int) const { return 0; }
BOOL SECColorWell::IsCellVisible(int, int) const { return FALSE; }
void SECColorWell::InvalidateCell(int, int) {}
BOOL SECColorWell::NextCell(UINT, int*, int*) const { return FALSE; }
CSize SECColorWell::WellSize() const { return CSize(); }
void SECColorWell::ComputeCellSize(CWnd*) {}
CPoint SECColorWell::CellOrigin() const { return CPoint(); }
void SECColorWell::LoadColors() {}

BEGIN_MESSAGE_MAP(SECOtherButton, CButton)
END_MESSAGE_MAP()
SECOtherButton::SECOtherButton(SECColorWell& well) : m_well(well) {}
SECOtherButton::~SECOtherButton() = default;
UINT SECOtherButton::OnGetDlgCode() { return 0; }
void SECOtherButton::OnKeyDown(UINT, UINT, UINT) {}
void SECOtherButton::OnKillFocus(CWnd*) {}
