// SECPopupColorWell: the grid as a pop-up window of its owner button.
#include "notation/pages/colorwell.h"

#include "platform/ui/keys.h"
#include "platform/ui/metrics.h"

#include <QWidget>

IMPLEMENT_DYNCREATE(SECPopupColorWell, SECColorWell)

BEGIN_MESSAGE_MAP(SECPopupColorWell, SECColorWell)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_BN_CLICKED(ID_WELL_OTHER, &SECPopupColorWell::OnOther)
    ON_WM_LBUTTONDOWN()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

SECPopupColorWell::SECPopupColorWell() = default;
SECPopupColorWell::~SECPopupColorWell() = default;

BOOL SECPopupColorWell::IsActive() const { return m_bActive; }
void SECPopupColorWell::SetOwner(SECWellButton* button) { m_pOwnerButton = button; }
// CS_SAVEBITS lets the system restore what lay under the pop-up when it closes.
UINT SECPopupColorWell::GetClassStyle() const { return 0x0800; /* CS_SAVEBITS */ }
// With no focus frame, CreatePopup's border width works out to 4.
BOOL SECPopupColorWell::HasFocusFrame() const { return FALSE; }

void SECPopupColorWell::Reset() {
    SECColorWell::Reset();
    // A reused pop-up forgets its owner until ShowPopup sets it again, so no colour reaches a
    // stale button.
    m_pOwnerButton = nullptr;
}

QWidget* SECPopupColorWell::CreateWidget(QWidget* parent, DWORD dwStyle) {
    if (parent)
        return CWnd::CreateWidget(parent, dwStyle);
    // A window with a parent stays a window of its own (Qt::Tool), and a
    // modal window lets the windows that are its own take input.
    QWidget* widget = CWnd::CreateWidget(m_pOwnerWindow, dwStyle);
    if (widget)
        widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    return widget;
}

BOOL SECPopupColorWell::CreatePopup(DWORD style, const RECT& buttonRect, CWnd* parent, BOOL hasOther, UINT id) {
    m_bHasOther = hasOther;
    // The grid size, borders and cell size are computed first, so the well's size is known before
    // the window is placed.
    SetGridSize();
    // The size as CreateWell will make it: a 3D border, no focus frame.
    m_nBorderX = m_nBorderY = 4 + (HasFocusFrame() ? 1 : 0);
    ComputeCellSize(parent);
    const CSize size = WellSize();
    const CRect button(buttonRect);
    int x = button.left;
    int y = button.bottom;
    // The well opens below the button unless its bottom would reach the screen edge; e.g. a button
    // with bottom 700 and a 200-high well on a 768-high screen opens at top - 200.
    if (y + size.cy >= GetSystemMetrics(SM_CYSCREEN))
        y = button.top - size.cy;
    // In the same way, the well is left-aligned with the button unless it would reach the right
    // edge, in which case it is right-aligned.
    if (x + size.cx >= GetSystemMetrics(SM_CXSCREEN))
        x = button.right - size.cx;
    m_pOwnerWindow = parent && parent->GetWidget() ? parent->GetWidget()->window() : nullptr;
    // WS_CHILD is stripped and WS_POPUP is added, so the well becomes a top-level window.
    const BOOL made = CreateWell((style & ~WS_CHILD) | WS_POPUP | WELL_3DBORDER, x, y, parent, id, FALSE, hasOther);
    m_pOwnerWindow = nullptr;
    if (!made)
        return FALSE;
    // The keys go to the active window: the pop-up's, while it is open.
    GetWidget()->activateWindow();
    SetFocus();
    // Tracking and capture route every mouse event to the pop-up, including clicks outside it,
    // which OnLButtonDown uses to close it.
    SetTracking(TRUE);
    SetCapture();
    // OnNcDestroy clears this flag, so IsActive is true only between a successful CreatePopup and
    // the window's destruction.
    m_bActive = TRUE;
    return TRUE;
}

void SECPopupColorWell::Close() {
    // Close can run twice (a choice, then the button's OnDestroy); the second call finds no window
    // and returns.
    if (!GetSafeHwnd())
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    // The window it stood over takes the keys back.
    QWidget* owner = GetWidget()->parentWidget();
    // Both values are read before DestroyWindow. Activation is handed back only if the pop-up was
    // the active window.
    const bool active = GetWidget()->isActiveWindow();
    DestroyWindow();
    if (owner && active)
        owner->activateWindow();
}

void SECPopupColorWell::NotifyColor() {
    // Without an owner (after Reset, or after a failed open) a choice goes nowhere.
    if (m_pOwnerButton)
        m_pOwnerButton->SendMessage(WM_WELL_COLORCHANGED, 0, static_cast<LPARAM>(GetColor()));
}

// Only a choice tells the owner and closes; keys and tracking move the
// highlight.
void SECPopupColorWell::SelectCell(int column, int row, int how) {
    // Both the old cell and the new cell are invalidated, so the old highlight is erased and the
    // new one is drawn.
    InvalidateCell(m_nSelCol, m_nSelRow);
    m_nSelCol = column;
    m_nSelRow = row;
    InvalidateCell(column, row);
    if (how != WELL_SELECT_CHOOSE)
        return;
    // The owner is notified by a sent message before Close, so it reads the colour while the
    // pop-up still exists.
    NotifyColor();
    Close();
}

void SECPopupColorWell::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    switch (nChar) {
    case VK_TAB:
        if (m_pOther)
            m_pOther->SetFocus();
        return;
    case VK_RETURN:
        // Return chooses the highlighted cell and Escape closes without notifying; any other key
        // moves the highlight in the base well.
        SelectCell(m_nSelCol, m_nSelRow, WELL_SELECT_CHOOSE);
        return;
    case VK_ESCAPE:
        Close();
        return;
    default:
        SECColorWell::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void SECPopupColorWell::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE) {
        // Space chooses on release; every other key release goes to CWnd rather than to the base
        // well.
        SelectCell(m_nSelCol, m_nSelRow, WELL_SELECT_CHOOSE);
        return;
    }
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void SECPopupColorWell::OnOther() {
    if (!m_pOwnerButton)
        return;
    // The message is posted, not sent, so the dialog opens only after this pop-up has closed and
    // released capture.
    m_pOwnerButton->PostMessage(WM_WELL_COLORDIALOG);
    Close();
}

void SECPopupColorWell::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Capture brings clicks on the other-colour button here as well, so its rectangle is tested in
    // screen coordinates.
    if (client.PtInRect(point)) {
        if (m_pOther) {
            CRect other;
            m_pOther->GetWindowRect(&other);
            CPoint screen(point);
            ClientToScreen(&screen);
            if (other.PtInRect(screen)) {
                OnOther();
                return;
            }
        }
        SECColorWell::OnLButtonDown(nFlags, point);
        return;
    }
    CPoint screen(point);
    ClientToScreen(&screen);
    // A click on the owner button is swallowed, so clicking the button again leaves the pop-up
    // open instead of reopening it.
    if (m_pOwnerButton && m_pOwnerButton->GetSafeHwnd()) {
        CRect owner;
        m_pOwnerButton->GetWindowRect(&owner);
        if (owner.PtInRect(screen))
            return;   // the pop-up stays open
    }
    // Any other outside click closes the pop-up and is then forwarded to the window under the
    // pointer, so that click is not lost.
    Close();
    if (CWnd* under = CWnd::WindowFromPoint(screen)) {
        CPoint local(screen);
        under->ScreenToClient(&local);
        // The point is converted to that window's client coordinates and packed as two 16-bit
        // words.
        under->SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    }
}

void SECPopupColorWell::OnNcDestroy() {
    // The flag is cleared at the last destroy message, whichever path destroyed the window.
    m_bActive = FALSE;
    CWnd::OnNcDestroy();
}
