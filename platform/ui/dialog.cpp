/*
 * Builds a dialog window from a template found by ID or given directly, runs it modal through
 * m_loop or leaves it modeless, and routes its commands and keyboard focus moves.
 * CreateFromTemplate makes a hidden window sized in dialog units, creates the template's controls
 * and sends WM_INITDIALOG, whose default handler loads the members through UpdateData(FALSE).
 * ShowAndFocus then centers, shows and focuses the window. OK saves and checks the members before
 * EndDialog records the result in m_loop and hides the window, and DoModal destroys the window
 * once the loop returns.
 */
#include "platform/ui/dialog.h"

#include "platform/core/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/ddx.h"
#include "platform/ui/wnd_private.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QScreen>
#include <QWidget>

#include <cstdint>

// Registers CDialog's runtime class so that DYNAMIC_DOWNCAST(CDialog, ...) in TakeOverChildControl
// recognizes dialogs.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_MESSAGE(WM_NEXTDLGCTL, &CDialog::HandleNextDlgCtl)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();   // while this is still a dialog: its loop ends
}

// ---- making the window ----------------------------------------------------------------

QWidget* CDialog::CreateWidget(QWidget* parent, DWORD dwStyle) {
    // A WS_CHILD style makes a plain child widget, a page inside another window; any other style
    // makes a top-level QDialog whose endings come back as commands.
    return CreateDialogWidget(parent, (dwStyle & WS_CHILD) != 0);
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* pParentWnd, bool modal) {
    // One window per object: a second creation is refused rather than replacing the first.
    if (m_hWnd)
        return FALSE;
    m_pTemplate = &dialogTemplate;
    m_units = CDialogUnits(dialogTemplate.font);
    m_controls.clear();
    m_loop.Reset();
    // WS_VISIBLE is dropped so that nothing shows before the controls exist and WM_INITDIALOG has
    // loaded them; ShowAndFocus shows the window afterwards when the caller asks.
    const DWORD style = AdjustStyle(dialogTemplate.style) & ~WS_VISIBLE;
    // The template's size is in dialog units, mapped to pixels through the template's font; the
    // position is left at the origin for ShowAndFocus to center.
    const CRect place(CPoint(0, 0), m_units.MapDialogSize(dialogTemplate.size));
    if (!CWnd::Create(nullptr, dialogTemplate.caption.c_str(), style, place, pParentWnd, m_nIDTemplate))
        return FALSE;
    QWidget* widget = GetWidget();
    widget->setFont(MakeDialogFont(dialogTemplate.font));
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
        dialog->setModal(modal);
        // A fixed size keeps the user from resizing a layout placed in fixed dialog units.
        dialog->setFixedSize(place.Width(), place.Height());
    }
    m_controls = CreateDialogControls(*this, dialogTemplate, m_units);
    // The first control Tab reaches, for WM_INITDIALOG's handler.
    SendMessage(WM_INITDIALOG, 0, 0);
    // The WM_INITDIALOG handler may destroy the window, which makes creation answer FALSE.
    return m_hWnd != nullptr;
}

void platform_detail::CenterOverOwner(QWidget& widget, const CWnd* owner) {
    QWidget* ownerWindow = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    // Takes the owner's frame when it is visible, else the screen's usable area, else nothing. For
    // an owner frame at (100, 100) sized 800 by 600, QRect::center gives (499, 399), so a 300 by
    // 200 dialog moves to (349, 299).
    const QRect area = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry()
                       : widget.screen()                       ? widget.screen()->availableGeometry()
                                                               : QRect();
    if (area.isValid())
        widget.move(area.center() - QPoint(widget.width() / 2, widget.height() / 2));
}

void CDialog::ShowAndFocus() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // Only a top-level window is centered and activated; a child dialog keeps the place its parent
    // gives it.
    if (widget->isWindow())
        platform_detail::CenterOverOwner(*widget, m_pParentWnd);
    widget->show();
    if (widget->isWindow())
        widget->activateWindow();
    // Done once: later shows of a modeless dialog keep whatever focus the user left.
    if (m_bFocusFirst) {
        m_bFocusFirst = false;
        FocusDialogControl(FirstDialogTabStop(widget->window()));
    }
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nIDTemplate);
    if (!dialogTemplate) {
        Trace("CDialog::DoModal: no dialog template %u\n", m_nIDTemplate);
        return -1;
    }
    if (!CreateFromTemplate(*dialogTemplate, m_pParentWnd, true))
        return -1;
    // OnInitDialog may already have called EndDialog; the window then stays hidden.
    if (!m_loop.IsEnded())
        ShowAndFocus();
    // The callback sends the same IDCANCEL command as the Cancel button, so an OnCancel override
    // decides what happens when the loop calls it.
    const int result = m_loop.Run(*this, m_nIDTemplate, [this] {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // The window is destroyed once the loop returns, whatever ended it.
    DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(nIDTemplate);
    if (!dialogTemplate) {
        Trace("CDialog::Create: no dialog template %u\n", nIDTemplate);
        return FALSE;
    }
    // The ID becomes the window's own control ID in CreateFromTemplate.
    m_nIDTemplate = nIDTemplate;
    return CreateIndirect(*dialogTemplate, pParentWnd);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(dialogTemplate, pParentWnd, false))
        return FALSE;
    // A modeless dialog shows at once only when its template has WS_VISIBLE; otherwise the caller
    // shows it.
    if (dialogTemplate.style & WS_VISIBLE)
        ShowAndFocus();
    return TRUE;
}

void CDialog::EndDialog(int nResult) {
    // Ending records the result and hides a top-level window but keeps it; DoModal destroys it
    // after Run.
    m_loop.End(nResult);
    if (QWidget* widget = GetWidget(); widget && widget->isWindow())
        widget->hide();
}

void CDialog::PostNcDestroy() {
    // Destroying the window while DoModal waits ends the loop with the result it already holds, so
    // Run does not go on waiting for a window that is gone.
    if (m_loop.IsRunning() && !m_loop.IsEnded())
        m_loop.End(m_loop.GetResult());
}

void CDialog::MapDialogRect(RECT* rect) const {
    m_units.MapDialogRect(rect);
}

// ---- messages -------------------------------------------------------------------------

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    // The focus goes to the first control once the window shows (ShowAndFocus).
    m_bFocusFirst = OnInitDialog() != FALSE;
    // FALSE from OnInitDialog means it placed the focus itself, so ShowAndFocus leaves the focus
    // alone.
    return m_bFocusFirst ? TRUE : FALSE;
}

LRESULT CDialog::HandleNextDlgCtl(WPARAM wParam, LPARAM lParam) {
    QWidget* widget = GetWidget();
    if (!widget)
        return 0;
    // A nonzero low word of lParam means wParam is a control's handle (GotoDlgCtrl); otherwise
    // wParam picks the direction, 0 for next and nonzero for previous (NextDlgCtrl, PrevDlgCtrl).
    if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
        if (CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(wParam)))
            FocusDialogControl(control->GetWidget());
    } else {
        MoveDialogFocus(widget->window(), wParam != 0);
    }
    return 0;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only when TakeEventDefault answers false; otherwise WM_CLOSE goes on to CWnd's handling.
    if (message == WM_CLOSE && !platform_detail::TakeEventDefault(*this, message)) {
        // Closing a dialog is its Cancel (the close box reaches the same through the widget).
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Past this window's own handlers, only commands and their update-UI queries go on to the
    // owner.
    if (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI)
        return FALSE;
    if (nID == 0 || nID >= 0xF000)
        return FALSE;   // not a command, or a system command
    CWnd* owner = GetOwner();
    // The owner != this test keeps a dialog that is its own owner from recursing forever; with no
    // owner the command stays unhandled.
    return owner && owner != this ? owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL CDialog::OnInitDialog() {
    // An override that returns FALSE must place the focus itself, because ShowAndFocus then skips
    // the first tab stop.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;   // the user was told; the dialog stays
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    // RunDataExchange marks this window only for UpdateData(FALSE), so change notifications from
    // the controls while they load answer IsLoadingData TRUE.
    return RunDataExchange(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

// ---- controls -------------------------------------------------------------------------

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    CWnd* control = GetDlgItem(nID);
    return control ? control->SendMessage(message, wParam, lParam) : 0;
}

int CDialog::GetDlgItemText(int nID, std::string& text) const {
    text.clear();
    if (CWnd* control = GetDlgItem(nID))
        control->GetWindowText(text);
    // Answers the string's size in bytes, which is 0 both for an empty text and for an absent
    // control.
    return static_cast<int>(text.size());
}

void CDialog::SetDlgItemText(int nID, const char* text) {
    if (CWnd* control = GetDlgItem(nID))
        control->SetWindowText(text);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    // *lpTrans starts FALSE so that every early return reports failure; the 0 returned cannot,
    // since "0" is a valid answer.
    if (lpTrans)
        *lpTrans = FALSE;
    std::string text;
    if (!GetDlgItem(nID))
        return 0;
    GetDlgItemText(nID, text);
    long long value = 0;
    if (!ParseDialogInteger(text, bSigned != FALSE, value))
        return 0;
    // A signed value must fit 32 bits and comes back as its UINT bit pattern: "-5" returns
    // 4294967291, which the caller casts back to int. An unsigned "4294967296" does not fit and
    // returns 0 with *lpTrans FALSE.
    const bool fits = bSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX;
    if (!fits)
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    return static_cast<UINT>(value);
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    // With bSigned, nValue is read as an int: 4294967295 shows as "-1".
    const std::string text = bSigned ? std::to_string(static_cast<int>(nValue)) : std::to_string(nValue);
    SetDlgItemText(nID, text.c_str());
}

void CDialog::CheckDlgButton(int nID, UINT nCheck) {
    SendDlgItemMessage(nID, BM_SETCHECK, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nID) const {
    return static_cast<UINT>(SendDlgItemMessage(nID, BM_GETCHECK));
}

void CDialog::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
    // Every ID from first to last inclusive is set; an ID without a control is passed over,
    // because SendDlgItemMessage then does nothing.
    for (int nID = nIDFirst; nID <= nIDLast; ++nID)
        SendDlgItemMessage(nID, BM_SETCHECK, nID == nIDCheck ? BST_CHECKED : BST_UNCHECKED);
}

void CDialog::NextDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // TRUE in lParam's low word tells HandleNextDlgCtl that wParam is a handle, not a direction.
    if (pWndCtrl)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

BOOL CDialog::TakeOverDlgItem(int nID, CWnd& control) {
    // The leading :: calls the free function over this dialog's made controls rather than
    // recursing into this member.
    return ::TakeOverDlgItem(m_controls, nID, control);
}
