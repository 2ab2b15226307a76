/*
 * Moves values between a dialog's controls and its members in the direction CDataExchange names.
 * Typed text is parsed with ParseDialogInteger or ParseDialogNumber, and members are formatted
 * with snprintf or std::to_string. Each DDX_ exchange first calls PrepareCtrl or PrepareEditCtrl,
 * which records the control in m_idLastControl. The DDV_ checks and Fail act on that recorded
 * control, so a check must come right after its exchange. A refusal shows a prompt, focuses the
 * control and throws CUserException, which RunDataExchange turns into FALSE; a process-wide list
 * of windows kept by CLoadingDataMark answers IsLoadingData.
 */
#include "platform/ui/ddx.h"

#include "platform/ui/edit.h"

#include "platform/core/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dlgctrl.h"
#include "platform/ui/lists.h"
#include "platform/ui/prompt.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>
#include <cstdio>

namespace {

// What the user is told, with the icon such warnings have always had.
void Tell(const std::string& text) {
    ShowPrompt(text, MB_OK | MB_ICONEXCLAMATION);
}

// Output longer than 127 characters is cut short by snprintf, so every message built here must fit
// the 128-byte buffer.
std::string Format(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Fifteen significant digits bring most typed decimals back unchanged: 0.1 shows "0.1" and 1e20
// shows "1e+20", where %f would show "0.100000".
std::string FormatDouble(double value) {
    return Format("%.15g", value);
}

// Null when the exchange has no dialog or the dialog has no control with that ID; the helpers
// below then read an empty text or write nothing.
CWnd* Control(CDataExchange* pDX, int nIDC) {
    return pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}

// An absent control reads as the empty text, which both number parsers refuse, so saving a number
// from it fails.
std::string ControlText(CDataExchange* pDX, int nIDC) {
    std::string text;
    if (CWnd* control = Control(pDX, nIDC))
        control->GetWindowText(text);
    return text;
}

void SetControlText(CDataExchange* pDX, int nIDC, const std::string& text) {
    if (CWnd* control = Control(pDX, nIDC))
        control->SetWindowText(text.c_str());
}

// Saves an integer text into `value` when it is one within [minVal, maxVal]
// (the member's own range); else tells `failure` and fails.
template <typename T>
void SaveInteger(CDataExchange* pDX, int nIDC, T& value, bool bSigned, const char* failure) {
    // Parsing into long long and then comparing with T's limits catches texts that are integers
    // but do not fit the member: for a 32-bit int, "3000000000" parses but exceeds INT_MAX and is
    // refused.
    long long parsed = 0;
    if (!ParseDialogInteger(ControlText(pDX, nIDC), bSigned, parsed) ||
        parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
        parsed > static_cast<long long>(std::numeric_limits<T>::max())) {
        Tell(failure);
        pDX->Fail();
    }
    // Reached only on success, since Fail throws; a refused text leaves the member as it was.
    value = static_cast<T>(parsed);
}

template <typename T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, bool bSigned, const char* failure) {
    // Naming the control as an edit first means a refusal focuses it with its text selected, and a
    // DDV_ check that follows applies to it.
    pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        SaveInteger(pDX, nIDC, value, bSigned, failure);
    else
        SetControlText(pDX, nIDC, std::to_string(value));
}

// Saving: a value outside [minVal, maxVal] is told and fails.
template <typename T>
void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal, const std::string& told) {
    // Loading never checks, so a member already out of range is still shown; comparisons use T
    // itself, so the UINT form compares unsigned values.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        Tell(told);
        pDX->Fail();
    }
}

// The windows whose loading exchange runs, once per exchange (nested ones too).
std::vector<const CWnd*>& LoadingWindows() {
    // Built on first use; a window appears once per live mark, so nested marks of one window leave
    // several entries.
    static std::vector<const CWnd*> windows;
    return windows;
}

bool IsRadio(const QWidget* widget) {
    // The button type sits in the style bits under BS_TYPEMASK, so only plain and automatic radio
    // buttons count, not check boxes or push buttons.
    const DWORD type = GetWidgetStyle(widget) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

// ---- the loading mark -----------------------------------------------------------------

BOOL IsLoadingData(const CWnd* wnd) {
    const auto& windows = LoadingWindows();
    return wnd && std::find(windows.begin(), windows.end(), wnd) != windows.end();
}

// A null window adds nothing, which is how RunDataExchange marks only loading exchanges.
CLoadingDataMark::CLoadingDataMark(const CWnd* wnd) : m_pWnd(wnd) {
    if (m_pWnd)
        LoadingWindows().push_back(m_pWnd);
}

CLoadingDataMark::~CLoadingDataMark() {
    if (!m_pWnd)
        return;
    auto& windows = LoadingWindows();
    // Removes the newest entry for this window: std::next(found).base() turns the reverse iterator
    // into a forward one at that same element. With two nested marks of one window, the inner
    // mark's end leaves one entry, so IsLoadingData stays TRUE until the outer mark ends.
    if (auto found = std::find(windows.rbegin(), windows.rend(), m_pWnd); found != windows.rend())
        windows.erase(std::next(found).base());
}

// ---- CDataExchange --------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) {
    // Clearing the edit flag here keeps a non-edit control named after an edit from getting the
    // edit's text selection on Fail; PrepareEditCtrl sets it again afterwards.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    CWnd* control = Control(this, nIDC);
    if (!control)
        Trace("DDX: the dialog has no control %d\n", nIDC);
    // The exchanges below each test for an absent control themselves and then skip it.
    return control ? control->m_hWnd : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hWnd = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hWnd;
}

void CDataExchange::Fail() {
    if (!m_bSaveAndValidate)
        Trace("DDX: a check failed while loading the controls\n");
    if (CWnd* control = Control(this, m_idLastControl)) {
        // An edit goes through FocusDialogControl, which also selects its whole text for retyping;
        // other controls only take the focus.
        if (m_bEditLastControl) {
            FocusDialogControl(control->GetWidget());
        } else {
            control->SetFocus();
        }
    }
    // The exception unwinds out of DoDataExchange, so exchanges after the failed one do not run.
    throw CUserException();
}

// ---- exchanges ------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeInteger(pDX, nIDC, value, true, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeInteger(pDX, nIDC, value, false, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeInteger(pDX, nIDC, value, true, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(pDX, nIDC, FormatDouble(value));
        return;
    }
    double parsed = 0;
    // A double takes whatever ParseDialogNumber accepts, with no range test beyond the parse
    // itself.
    if (!ParseDialogNumber(ControlText(pDX, nIDC), parsed)) {
        Tell("Please enter a number.");
        pDX->Fail();
    }
    value = parsed;
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(pDX, nIDC, Format("%.*g", FLT_DIG, static_cast<double>(value)));
        return;
    }
    double parsed = 0;
    // The text is parsed as a double and then bounded: "1e39" parses but exceeds FLT_MAX (about
    // 3.4e38) and is refused; NaN fails the <= comparison, so it is refused as well, as is
    // infinity.
    if (!ParseDialogNumber(ControlText(pDX, nIDC), parsed) || !(std::fabs(parsed) <= FLT_MAX)) {
        Tell("Please enter a number.");
        pDX->Fail();
    }
    value = static_cast<float>(parsed);
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    pDX->PrepareEditCtrl(nIDC);
    // The text is taken whole, blanks included; a length check comes only from a DDV_MaxChars that
    // follows.
    if (pDX->m_bSaveAndValidate)
        value = ControlText(pDX, nIDC);
    else
        SetControlText(pDX, nIDC, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    // Only the handle is needed, for BM_GETCHECK or BM_SETCHECK sent directly; an absent control
    // leaves the member untouched in both directions.
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessage(hWnd, BM_GETCHECK, 0, 0));
    else
        SendMessage(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    pDX->PrepareCtrl(nIDC);
    CWnd* first = Control(pDX, nIDC);
    QWidget* firstWidget = first ? first->GetWidget() : nullptr;
    // A control with no parent has no siblings to scan, so the member is left as it was.
    if (!firstWidget || !firstWidget->parentWidget())
        return;
    if (!(GetWidgetStyle(firstWidget) & WS_GROUP))
        Trace("DDX_Radio: control %d does not start a group\n", nIDC);
    // Siblings come in the parent's child order, which the walk below takes as the buttons' order.
    const QList<QWidget*> siblings = firstWidget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // Example: radio A with WS_GROUP, a label, radio B, radio C, then an edit with WS_GROUP. The
    // label is skipped without counting, so A, B and C get 0, 1 and 2, and the edit ends the walk.
    // Saving with B checked gives 1; loading 2 checks C and clears A and B, and loading -1 clears
    // all three.
    for (qsizetype i = siblings.indexOf(firstWidget); i < siblings.size(); ++i) {
        QWidget* widget = siblings[i];
        // The first control's own WS_GROUP is passed over; the next control carrying it starts the
        // following group.
        if (widget != firstWidget && (GetWidgetStyle(widget) & WS_GROUP))
            break;
        CWnd* button = CWnd::FromWidget(widget);
        if (!button || !IsRadio(widget))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (button->SendMessage(BM_GETCHECK) != BST_UNCHECKED)
                value = index;
        } else {
            button->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    pDX->PrepareCtrl(nIDC);
    // DYNAMIC_DOWNCAST answers null for an absent control or one not made as a CComboBox, and the
    // exchange is then skipped.
    auto* combo = DYNAMIC_DOWNCAST(CComboBox, Control(pDX, nIDC));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    pDX->PrepareCtrl(nIDC);
    auto* list = DYNAMIC_DOWNCAST(CListBox, Control(pDX, nIDC));
    if (!list)
        return;
    if (pDX->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.GetSafeHwnd())
        return;   // taken over by an earlier exchange
    // Naming the control lets a DDV_ check or Fail that follows find it.
    pDX->PrepareCtrl(nIDC);
    if (!TakeOverChildControl(pDX->m_pDlgWnd, nIDC, rControl))
        Trace("DDX_Control: control %d could not be taken over\n", nIDC);
}

// ---- checks ---------------------------------------------------------------------------

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // With 1 and 1000 the text reads "Please enter an integer between 1 and 1000."; it is built on
    // every call, though CheckRange shows it only when saving.
    CheckRange(pDX, value, minVal, maxVal, Format("Please enter an integer between %d and %d.", minVal, maxVal));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    CheckRange(pDX, value, minVal, maxVal, Format("Please enter an integer between %u and %u.", minVal, maxVal));
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
    CheckRange(pDX, value, minVal, maxVal, Format("Please enter an integer between %ld and %ld.", minVal, maxVal));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    // The bounds print through FormatDouble, so 0.5 and 100 show as "0.5" and "100".
    CheckRange(pDX, value, minVal, maxVal,
               "Please enter a number between " + FormatDouble(minVal) + " and " + FormatDouble(maxVal) + ".");
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
    // Uses m_idLastControl rather than an ID of its own, so it must follow the DDX_Text of the
    // edit it limits.
    CWnd* control = Control(pDX, pDX->m_idLastControl);
    if (!pDX->m_bSaveAndValidate) {
        if (control)
            control->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
        return;
    }
    // Counts UTF-16 units of the text read as UTF-8, not bytes: "é" is two bytes but one unit, so
    // a limit of 1 accepts it.
    if (QString::fromStdString(value).size() > nChars) {
        Tell(Format("Please enter no more than %d characters.", nChars));
        pDX->Fail();
    }
}
