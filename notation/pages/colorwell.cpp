// SECColorWell: the grid of colour cells; and SECOtherButton, the
// "&Other..." button inside a well.
#include "notation/pages/colorwell.h"

#include "platform/core/resources.h"
#include "platform/gdi/dc.h"
#include "platform/ui/colordialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"
#include "platform/ui/syscolor.h"

#include <vector>

// The caption of the "&Other..." button, where the program's own resources
// do not give it.
STRING_TABLE({IDS_WELL_OTHER, "&Other..."});

namespace {

// The grid colours when the system's palette gives none (red, green, blue),
// cell (column c, row r) showing entry c + 4 r.
constexpr BYTE kGridColors[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The high bit of GetKeyState is set while the key is held down.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

IMPLEMENT_DYNCREATE(SECColorWell, CWnd)

COLORREF SECColorWell::s_face = 0;
// These colours are shared by every well and are zero until the first well's constructor calls
// LoadColors.
COLORREF SECColorWell::s_shadow = 0;
COLORREF SECColorWell::s_highlight = 0;
COLORREF SECColorWell::s_frame = 0;
COLORREF SECColorWell::s_light = 0;
COLORREF SECColorWell::s_darkShadow = 0;

// ON_BN_CLICKED routes clicks of the child "&Other..." button (ID_WELL_OTHER) to OnOther.
BEGIN_MESSAGE_MAP(SECColorWell, CWnd)
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_BN_CLICKED(ID_WELL_OTHER, &SECColorWell::OnOther)
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

SECColorWell::SECColorWell() {
    // The system colours are loaded before the face brush is made from s_face.
    LoadColors();
    m_pFaceBrush = std::make_unique<CBrush>();
    m_pFaceBrush->CreateSolidBrush(s_face);
}

// The window is destroyed only if it still exists, so a well that was never created, or was
// already destroyed, is left as it is.
SECColorWell::~SECColorWell() {
    if (GetSafeHwnd())
        DestroyWindow();
}

void SECColorWell::LoadColors() {
    s_face = GetSysColor(COLOR_BTNFACE);
    s_shadow = GetSysColor(COLOR_BTNSHADOW);
    s_highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    s_frame = GetSysColor(COLOR_WINDOWFRAME);
    s_light = GetSysColor(COLOR_3DLIGHT);
    s_darkShadow = GetSysColor(COLOR_3DDKSHADOW);
}

// ---- plain reading -----------------------------------------------------------------------

void SECColorWell::SetTracking(BOOL tracking) { m_bTracking = tracking; }
// These accessors simply read the grid's state. None of them repaints or validates.
int SECColorWell::GetSelectedColumn() const { return m_nSelCol; }
int SECColorWell::GetSelectedRow() const { return m_nSelRow; }
BOOL SECColorWell::IsCustomShown() const { return m_bCustomShown; }
BOOL SECColorWell::IsCustomCell(int column, int row) const { return column == m_nCustomCol && row == m_nCustomRow; }
int SECColorWell::GetColumns() const { return m_nCols; }
int SECColorWell::GetRows() const { return m_nRows; }
CSize SECColorWell::GetCellSize() const { return CSize(m_nCellWidth, m_nCellHeight); }
CButton* SECColorWell::GetOtherButton() const { return m_pOther.get(); }
// CC_RGBINIT starts the colour dialog at the colour passed to it; CC_FULLOPEN opens it with the
// custom-colour part shown.
DWORD SECColorWell::GetColorDialogFlags() const { return CC_RGBINIT | CC_FULLOPEN; }
UINT SECColorWell::GetClassStyle() const { return 0; }
BOOL SECColorWell::HasFocusFrame() const { return TRUE; }
// A hook for derived wells; the base leaves the entries as they came.
void SECColorWell::FillColors(PALETTEENTRY*, int, BOOL) {}

// Before the window exists, the flag is only stored and takes effect at the first paint.
void SECColorWell::SetPaletteMode(BOOL paletteMode) {
    m_bPaletteMode = paletteMode;
    if (GetSafeHwnd())
        Invalidate();
}

// CreateWell calls this before placing the custom cell, so a derived size moves the custom cell
// and index with it.
void SECColorWell::SetGridSize() {
    m_nCols = 4;
    m_nRows = 5;
}

// ---- geometry ----------------------------------------------------------------------------

void SECColorWell::ComputeCellSize(CWnd* parent) {
    // A cell is 10 x 10 dialog units. Without a dialog parent the base units are used: 4
    // horizontal units per character width and 8 vertical units per character height. With base
    // units of 8 x 16, that gives 20 x 20 pixels.
    if (auto* dialog = DYNAMIC_DOWNCAST(CDialog, parent)) {
        CRect cell(0, 0, 10, 10);
        dialog->MapDialogRect(&cell);
        m_nCellWidth = cell.Width();
        m_nCellHeight = cell.Height();
    } else {
        const LONG units = GetDialogBaseUnits();
        m_nCellWidth = LOWORD(units) * 10 / 4;
        m_nCellHeight = HIWORD(units) * 10 / 8;
    }
    // Each row takes the cell height plus a 2-pixel gap.
    m_nRowPitch = m_nCellHeight + 2;
}

CSize SECColorWell::WellSize() const {
    // The trailing gap after the last cell is dropped (the -2). For example, 4 x 5 cells of 20 px
    // with border 3 give a width of 4*22+6-2 = 92. The height is 5*22+6-2 = 114, or 114+22+6 = 142
    // with the "&Other..." row.
    int height = m_nRows * (m_nCellHeight + 2) + 2 * m_nBorderY - 2;
    if (m_bHasOther)
        height += (m_nCellHeight + 2) + 6;
    return CSize(m_nCols * (m_nCellWidth + 2) + 2 * m_nBorderX - 2, height);
}

CPoint SECColorWell::CellOrigin() const { return CPoint(m_nBorderX, m_nBorderY); }

// Cells are laid out row-major from CellOrigin with a 2-pixel pitch gap. The custom cell sits 5 px
// lower, below the two separator lines that OnPaint draws under the grid.
CRect SECColorWell::GetCellRect(int column, int row) const {
    const CPoint origin = CellOrigin();
    CRect r(origin.x + column * (m_nCellWidth + 2), origin.y + row * (m_nCellHeight + 2), 0, 0);
    if (IsCustomCell(column, row))
        r.top += 5;
    r.right = r.left + m_nCellWidth;
    r.bottom = r.top + m_nCellHeight;
    return r;
}

// Grid cells are always visible. The custom cell is visible only once a custom colour was set and
// the well has an "&Other..." button.
BOOL SECColorWell::IsCellVisible(int column, int row) const {
    if (column >= 0 && column < m_nCols && row >= 0 && row < m_nRows)
        return TRUE;
    return IsCustomCell(column, row) && m_bHasOther && m_bCustomShown;
}

// The row loop runs one past the grid so the custom row is tested as well; in that row only the
// custom column passes IsCellVisible.
BOOL SECColorWell::CellFromPoint(CPoint point, int* column, int* row) const {
    for (int r = 0; r <= m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (IsCellVisible(c, r) && GetCellRect(c, r).PtInRect(point)) {
                *column = c;
                *row = r;
                return TRUE;
            }
    return FALSE;
}

// ---- creation ------------------------------------------------------------------------------

BOOL SECColorWell::CreatePalette() {
    // The palette has one entry per grid cell plus one more, the custom colour, at index cells. If
    // the system palette cannot give every cell, the built-in table fills at most 20 cells. Any
    // cell beyond that stays at the zeroed entry.
    const int cells = m_nRows * m_nCols;
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(cells) + 1);
    BOOL filled = FALSE;
    if (auto* system = static_cast<CPalette*>(GetStockObject(DEFAULT_PALETTE)))
        filled = system->GetPaletteEntries(0, static_cast<UINT>(cells), entries.data()) == static_cast<UINT>(cells);
    if (!filled)
        for (int i = 0; i < cells && i < 20; ++i)
            entries[i] = {kGridColors[i][0], kGridColors[i][1], kGridColors[i][2], 0};
    FillColors(entries.data(), cells, filled);
    entries[cells] = {0, 0, 0, 0};   // the custom colour
    // The buffer holds the LOGPALETTE header followed by all the entries.
    std::vector<unsigned char> room(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(room.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        logPalette->palPalEntry[i] = entries[i];
    // m_pPalette is replaced only after creation succeeds; on failure the previous palette stays
    // in place.
    auto palette = std::make_unique<CPalette>();
    if (!palette->CreatePalette(logPalette))
        return FALSE;
    m_pPalette = std::move(palette);
    return TRUE;
}

// The order of steps matters. The grid size fixes the custom cell (last column, one row below the
// grid, palette index rows*cols, for example 20). The border then adds 2 px, or 4 with
// WELL_3DBORDER, plus 1 for the focus frame. Cell size must be known before WellSize, and the
// palette must exist before the window. Each failure releases what was made, so FALSE leaves no
// window behind.
BOOL SECColorWell::CreateWell(DWORD style, int x, int y, CWnd* parent, UINT id, BOOL inDialogUnits, BOOL hasOther,
                              void* createParam) {
    m_bHasOther = hasOther;
    SetGridSize();
    m_nCustomCol = m_nCols - 1;
    m_nCustomRow = m_nRows;
    m_nCustomIndex = m_nRows * m_nCols;
    const int border = (style & WELL_3DBORDER) ? 4 : 2;
    const int focus = HasFocusFrame() ? 1 : 0;
    m_nBorderX = m_nBorderY = border + focus;
    ComputeCellSize(parent);
    if (inDialogUnits) {
        CRect place(x, y, x, y);
        if (auto* dialog = DYNAMIC_DOWNCAST(CDialog, parent)) {
            dialog->MapDialogRect(&place);
        } else {
            const LONG units = GetDialogBaseUnits();
            place = CRect(x * LOWORD(units) / 4, y * HIWORD(units) / 8, 0, 0);
        }
        x = place.left;
        y = place.top;
    }
    const CSize size = WellSize();
    if (!CreatePalette())
        return FALSE;
    // Child windows are always clipped here: no WS_CLIPCHILDREN to add.
    DWORD windowStyle = style & ~WELL_3DBORDER;
    // A well that is not a pop-up is always a child window.
    if (!(windowStyle & WS_POPUP))
        windowStyle |= WS_CHILD;
    // WELL_3DBORDER is removed from the window style but kept here, and OnPaint reads it from
    // here.
    m_dwWellStyle = style;
    if (!Create(nullptr, "", windowStyle, CRect(x, y, x + size.cx, y + size.cy), parent, id, createParam)) {
        m_pPalette.reset();
        return FALSE;
    }
    if (hasOther) {
        std::string caption;
        if (!LoadString(IDS_WELL_OTHER, caption))
            caption = "&Other...";
        const CRect client(0, 0, size.cx, size.cy);
        // The button spans the width inside the borders and takes one row pitch above the bottom
        // border. That is the extra height WellSize adds for it.
        const CRect button(m_nBorderX, client.bottom - m_nBorderY - m_nRowPitch, client.right - m_nBorderX,
                           client.bottom - m_nBorderY);
        m_pOther = std::make_unique<SECOtherButton>(*this);
        if (!m_pOther->Create(caption.c_str(), WS_VISIBLE | WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, button, this,
                              ID_WELL_OTHER)) {
            m_pOther.reset();
            m_pPalette.reset();
            DestroyWindow();
            return FALSE;
        }
    }
    return TRUE;
}

// Restores the selection, borders and flags to their start values and destroys the "&Other..."
// button and the palette. The grid size and custom cell place are left unchanged.
void SECColorWell::Reset() {
    m_nSelCol = 1;
    m_nSelRow = 1;
    m_nBorderX = m_nBorderY = 2;
    m_bTracking = FALSE;
    m_bPaletteMode = FALSE;
    m_bHasOther = FALSE;
    m_bCustomShown = FALSE;
    m_bFocused = FALSE;
    if (m_pOther && m_pOther->GetSafeHwnd())
        m_pOther->DestroyWindow();
    m_pOther.reset();
    m_pPalette.reset();
}

// ---- colours -----------------------------------------------------------------------------

COLORREF SECColorWell::CellColor(int column, int row) const {
    // Cells index the palette row-major. For example, (column 2, row 3) in a 4-column grid is
    // entry 14. In palette mode a PALETTEINDEX is returned, which resolves through the palette
    // OnPaint selects. A missing palette or a failed read gives black.
    const int index = IsCustomCell(column, row) ? m_nCustomIndex : column + m_nCols * row;
    if (m_bPaletteMode)
        return PALETTEINDEX(static_cast<WORD>(index));
    PALETTEENTRY entry{};
    if (!m_pPalette || m_pPalette->GetPaletteEntries(static_cast<UINT>(index), 1, &entry) != 1)
        return 0;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// Palette mode is switched off around the call, so callers always get an RGB value and never a
// palette index.
COLORREF SECColorWell::GetColor() const {
    const BOOL mode = m_bPaletteMode;
    const_cast<SECColorWell*>(this)->m_bPaletteMode = FALSE;
    const COLORREF color = CellColor(m_nSelCol, m_nSelRow);
    const_cast<SECColorWell*>(this)->m_bPaletteMode = mode;
    return color;
}

void SECColorWell::SelectColor(COLORREF color) {
    // Only the RGB bytes are compared, so a colour with high-byte flags still matches a grid cell.
    // The selection moves without sending WM_WELL_COLORCHANGED.
    color &= 0x00FFFFFF;
    if (!m_pPalette)
        return;
    // Column by column, the first cell of that colour.
    for (int c = 0; c < m_nCols; ++c)
        for (int r = 0; r < m_nRows; ++r) {
            PALETTEENTRY entry{};
            m_pPalette->GetPaletteEntries(static_cast<UINT>(c + m_nCols * r), 1, &entry);
            if (RGB(entry.peRed, entry.peGreen, entry.peBlue) == color) {
                InvalidateCell(m_nSelCol, m_nSelRow);
                m_nSelCol = c;
                m_nSelRow = r;
                InvalidateCell(c, r);
                return;
            }
        }
    if (!m_pOther)
        return;   // the selection stays where it was
    const PALETTEENTRY custom{GetRValue(color), GetGValue(color), GetBValue(color), 0};
    // The single custom entry is overwritten, so the previous custom colour is lost.
    m_pPalette->SetPaletteEntries(static_cast<UINT>(m_nCustomIndex), 1, &custom);
    if (!m_bCustomShown) {
        // The custom cell takes the right end of the "&Other..." button.
        m_bCustomShown = TRUE;
        CRect button;
        m_pOther->GetWindowRect(&button);
        CPoint topLeft(button.left, button.top);
        ScreenToClient(&topLeft);
        // The button is narrowed by one cell pitch. This frees its right end for the custom cell
        // in the last column.
        m_pOther->MoveWindow(topLeft.x, topLeft.y, button.Width() - (m_nCellWidth + 2), button.Height());
    }
    InvalidateCell(m_nSelCol, m_nSelRow);
    m_nSelCol = m_nCustomCol;
    m_nSelRow = m_nCustomRow;
    InvalidateCell(m_nSelCol, m_nSelRow);
}

// The parent receives the control id and the selected colour as RGB, even in palette mode.
void SECColorWell::NotifyColor() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_WELL_COLORCHANGED, static_cast<WPARAM>(GetDlgCtrlID()),
                            static_cast<LPARAM>(GetColor()));
}

void SECColorWell::InvalidateCell(int column, int row) {
    if (!GetSafeHwnd())
        return;
    CRect r = GetCellRect(column, row);
    // The inflation covers the selection rings, which reach 1 px outside the cell. No erase is
    // needed because OnPaint fills the background itself.
    r.InflateRect(1, 1);
    InvalidateRect(&r, FALSE);
}

// The base ignores how the cell was selected. It repaints the old and new cells and then tells of
// the colour.
void SECColorWell::SelectCell(int column, int row, int) {
    InvalidateCell(m_nSelCol, m_nSelRow);
    m_nSelCol = column;
    m_nSelRow = row;
    InvalidateCell(column, row);
    NotifyColor();
}

// ---- painting ----------------------------------------------------------------------------

void SECColorWell::DrawCell(CDC* dc, CPoint, int column, int row) {
    // Two bevels, shadow/highlight outside and dark shadow/light inside, give a sunken frame; the
    // colour fills the rectangle 2 px inside it.
    CRect r = GetCellRect(column, row);
    dc->Draw3dRect(&r, s_shadow, s_highlight);
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, s_darkShadow, s_light);
    r.DeflateRect(1, 1);
    CBrush fill;
    fill.CreateSolidBrush(CellColor(column, row));
    dc->FillRect(&r, &fill);
}

void SECColorWell::DrawSelectedCell(CDC* dc, CPoint, int column, int row) {
    CRect r = GetCellRect(column, row);
    r.InflateRect(1, 1);
    // Black, white and black rings start 1 px outside the cell, so the colour fills the cell
    // rectangle less 2 px on each side.
    const COLORREF rings[3] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
    for (COLORREF ring : rings) {
        dc->Draw3dRect(&r, ring, ring);
        r.DeflateRect(1, 1);
    }
    CBrush fill;
    fill.CreateSolidBrush(CellColor(column, row));
    dc->FillRect(&r, &fill);
}

void SECColorWell::OnPaint() {
    CPaintDC screen(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    CDC* dc = &screen;
    CBitmap* oldBitmap = nullptr;
    // Drawing goes to a memory bitmap when one can be made and is copied at the end, which avoids
    // flicker. Otherwise it draws straight on the screen.
    if (memory.CreateCompatibleDC(&screen) && bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height())) {
        oldBitmap = memory.SelectObject(&bitmap);
        dc = &memory;
    }
    CPalette* oldPalette = nullptr;
    if (m_bPaletteMode && m_pPalette) {
        oldPalette = dc->SelectPalette(m_pPalette.get(), FALSE);
        dc->RealizePalette();
    }
    CRect r(client);
    dc->FillSolidRect(&r, s_face);
    if (HasFocusFrame()) {
        if (m_bFocused)
            dc->Draw3dRect(&r, s_frame, s_frame);
        r.DeflateRect(1, 1);
    }
    if (m_dwWellStyle & WELL_3DBORDER) {
        dc->Draw3dRect(&r, s_light, s_darkShadow);
        r.DeflateRect(1, 1);
        dc->Draw3dRect(&r, s_highlight, s_shadow);
    }
    const CPoint origin = CellOrigin();
    for (int row = 0; row < m_nRows; ++row)
        for (int column = 0; column < m_nCols; ++column)
            if (column != m_nSelCol || row != m_nSelRow)
                DrawCell(dc, origin, column, row);
    if (m_bHasOther) {
        const int y = origin.y + m_nRows * (m_nCellHeight + 2);
        const int width = m_nCols * (m_nCellWidth + 2) - 2;
        dc->FillSolidRect(origin.x, y, width, 1, s_shadow);
        dc->FillSolidRect(origin.x, y + 1, width, 1, RGB(255, 255, 255));
        // A selected custom cell is left to the selected-cell drawing below.
        if (m_bCustomShown && !IsCustomCell(m_nSelCol, m_nSelRow))
            DrawCell(dc, origin, m_nCustomCol, m_nCustomRow);
    }
    // The selection can rest on the custom cell while it is hidden; it is drawn only when visible.
    if (IsCellVisible(m_nSelCol, m_nSelRow))
        DrawSelectedCell(dc, origin, m_nSelCol, m_nSelRow);
    if (oldPalette)
        dc->SelectPalette(oldPalette, FALSE);
    if (dc == &memory) {
        CRect box;
        screen.GetClipBox(&box);
        // Only the clip box is copied, because outside it the screen would not be updated anyway.
        screen.BitBlt(box.left, box.top, box.Width(), box.Height(), &memory, box.left, box.top, SRCCOPY);
        // The original bitmap is put back before the memory DC and bitmap are destroyed.
        memory.SelectObject(oldBitmap);
    }
}

// ---- keys, focus and the mouse ---------------------------------------------------------------

UINT SECColorWell::OnGetDlgCode() {
    // Tab is asked for only when there is an "&Other..." button, so OnKeyDown can move between the
    // well and that button.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_pOther ? UINT{DLGC_WANTTAB} : 0u);
}

// Arrows wrap around the grid. In a 4 x 5 grid, Left from (0,0) goes to the custom cell when it is
// shown, or else to (3,4). Right from (3,4) goes the same way, custom or (0,0). From the custom
// cell, Left gives (3,4), Right gives (0,0), Up gives row 4 and Down gives row 0. Up from row 0,
// or Down from row 4, in the custom column enters the custom cell when it is shown.
BOOL SECColorWell::NextCell(UINT nChar, int* column, int* row) const {
    int c = m_nSelCol;
    int r = m_nSelRow;
    const bool onCustom = IsCustomCell(c, r);
    const bool custom = m_pOther && m_bCustomShown;
    switch (nChar) {
    case VK_LEFT:
        if (onCustom) {
            c = m_nCols - 1;
            r = m_nRows - 1;
        } else if (c > 0) {
            --c;
        } else if (r > 0) {
            --r;
            c = m_nCols - 1;
        } else if (custom) {
            c = m_nCustomCol;
            r = m_nCustomRow;
        } else {
            c = m_nCols - 1;
            r = m_nRows - 1;
        }
        break;
    case VK_RIGHT:
        if (onCustom) {
            c = 0;
            r = 0;
        } else if (c < m_nCols - 1) {
            ++c;
        } else if (r < m_nRows - 1) {
            c = 0;
            ++r;
        } else if (custom) {
            c = m_nCustomCol;
            r = m_nCustomRow;
        } else {
            c = 0;
            r = 0;
        }
        break;
    case VK_UP:
        if (r > 0)
            r = onCustom ? m_nRows - 1 : r - 1;
        else if (c == m_nCustomCol && custom)
            r = m_nCustomRow;
        else
            r = m_nRows - 1;
        break;
    case VK_DOWN:
        if (r < m_nRows - 1)
            ++r;
        else if (c == m_nCustomCol && custom && !onCustom)
            r = m_nCustomRow;
        else
            r = 0;
        break;
    default:
        return FALSE;
    }
    *column = c;
    *row = r;
    return TRUE;
}

void SECColorWell::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    int column = 0;
    int row = 0;
    if (NextCell(nChar, &column, &row)) {
        // Arrow selections notify the parent straight away, like clicks.
        SelectCell(column, row, WELL_SELECT_KEY);
        return;
    }
    if (nChar == VK_TAB && m_pOther) {
        // Shift+Tab goes to the dialog's previous control, and Tab goes to the well's own
        // "&Other..." button.
        if (ShiftDown()) {
            if (CWnd* parent = GetParent())
                if (auto* dialog = DYNAMIC_DOWNCAST(CDialog, parent))
                    dialog->PrevDlgCtrl();
        } else {
            m_pOther->SetFocus();
        }
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void SECColorWell::OnSetFocus(CWnd* pOldWnd) {
    // Arriving with Shift held from anywhere but the button passes the focus on to the button, so
    // going backward the button is reached first.
    if (m_pOther && ShiftDown() && pOldWnd != m_pOther.get()) {
        m_pOther->SetFocus();
        return;
    }
    CWnd::OnSetFocus(pOldWnd);
    if (HasFocusFrame()) {
        m_bFocused = TRUE;
        Invalidate(FALSE);
    }
}

void SECColorWell::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    if (HasFocusFrame()) {
        m_bFocused = FALSE;
        Invalidate(FALSE);
    }
}

void SECColorWell::OnLButtonDown(UINT nFlags, CPoint point) {
    // The well takes the focus before selecting. Clicks outside every cell go to the base handler.
    SetFocus();
    int column = 0;
    int row = 0;
    if (CellFromPoint(point, &column, &row)) {
        SelectCell(column, row, WELL_SELECT_CHOOSE);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void SECColorWell::OnMouseMove(UINT nFlags, CPoint point) {
    int column = 0;
    int row = 0;
    // While tracking, the selection follows the mouse, and the parent is notified only when the
    // cell under it changes.
    if (m_bTracking && CellFromPoint(point, &column, &row) && (column != m_nSelCol || row != m_nSelRow)) {
        SelectCell(column, row, WELL_SELECT_TRACK);
        return;
    }
    CWnd::OnMouseMove(nFlags, point);
}

void SECColorWell::OnOther() {
    // The dialog opens at the current RGB colour. On OK that colour is selected, in the grid or as
    // the custom cell.
    CColorDialog dialog(GetColor(), GetColorDialogFlags(), this);
    if (dialog.DoModal() == IDOK)
        SelectColor(dialog.GetColor());
}

void SECColorWell::OnSysColorChange() {
    // The statics are shared by all wells. The brush is rebuilt from the new face colour and the
    // well is repainted.
    LoadColors();
    m_pFaceBrush = std::make_unique<CBrush>();
    m_pFaceBrush->CreateSolidBrush(s_face);
    Invalidate();
}

// ---- the "&Other..." button --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SECOtherButton, CButton)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

SECOtherButton::SECOtherButton(SECColorWell& well) : m_well(well) {}
SECOtherButton::~SECOtherButton() = default;

// Tab is asked for so OnKeyDown can pass it back to the well.
UINT SECOtherButton::OnGetDlgCode() { return DLGC_BUTTON | DLGC_WANTTAB; }

void SECOtherButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // In a pop-up, Tab and the arrows return the focus to the grid.
    const bool inPopup = m_well.IsKindOf(RUNTIME_CLASS(SECPopupColorWell));
    const bool arrow = nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN;
    if (inPopup && (nChar == VK_TAB || arrow)) {
        m_well.SetFocus();
        return;
    }
    if (!inPopup && nChar == VK_TAB) {
        if (ShiftDown()) {
            m_well.SetFocus();
        } else if (auto* dialog = DYNAMIC_DOWNCAST(CDialog, m_well.GetParent())) {
            // The stop after the well's is this button, a child of the well:
            // the focus passes over it to the dialog's next control.
            m_well.SetFocus();
            dialog->NextDlgCtrl();
            // If the dialog's next stop lands on this button again, one more step moves past it.
            if (CWnd::GetFocus() == this)
                dialog->NextDlgCtrl();
        }
        return;
    }
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

void SECOtherButton::OnKillFocus(CWnd* pNewWnd) {
    CButton::OnKillFocus(pNewWnd);
    // A pop-up closes as soon as the focus leaves the button for anything but its own grid.
    if (pNewWnd != &m_well && m_well.IsKindOf(RUNTIME_CLASS(SECPopupColorWell)))
        static_cast<SECPopupColorWell&>(m_well).Close();
}
