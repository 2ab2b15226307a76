/*
 * Provides the shared behaviour of inspector pages, inspector forms and preference pages: tooltip
 * text taken from control ids, muting control notifications during a window's own loading
 * exchange, and the inspector page's modified and initialised flags. Both inspector classes pass
 * WM_COMMAND and WM_NOTIFY through the same anonymous-namespace helpers before their platform
 * base. All three classes answer TTN_NEEDTEXT through ControlTip. An inspector page's state runs
 * one way: DoDataExchange runs InitPage once per window, SetModifiedFlag marks edits, OnApply
 * turns them into a single SCEventEdit through UpdateEvents, and OnDestroy clears the initialised
 * bit so that a rebuilt window initialises again. A form holds copies of its page's document and
 * event list, refreshed by InitPage and UpdatePage.
 */
#include "interface/document/pagebases.h"

#include "interface/controls/dlgitem.h"
#include "interface/document/opusdoc.h"
#include "model/editstates.h"
#include "model/lists.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/tooltip.h"

#include <string>

IMPLEMENT_DYNCREATE(MCInspectorPage, CPropertyPage)
IMPLEMENT_DYNCREATE(MCPrefsPage, CPropertyPage)
IMPLEMENT_DYNAMIC(MCInspectorForm, CFormView)

namespace {

// Where a line feed ends a tip: at it (the rest is a prompt's), or nowhere.
enum class TipCut { Whole, FirstLine };

// Fills a TTN_NEEDTEXT for a tool that is a control: the string whose id is
// the control's id, cut as asked and to the buffer. FALSE when the tool is no
// window or the control has id 0, which gets no tip.
BOOL ControlTip(NMHDR* pNMHDR, LRESULT* pResult, TipCut cut) {
    // Reinterpreting the NMHDR is only meaningful for TTN_NEEDTEXT, which is the only message
    // routed here.
    auto* tip = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    // TTF_IDISHWND is what makes idFrom a window handle rather than a plain tool id, so the cast
    // below depends on this test.
    if (!tip || !(tip->uFlags & TTF_IDISHWND))
        return FALSE;
    const CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(pNMHDR->idFrom));
    const int nID = control ? control->GetDlgCtrlID() : 0;
    if (nID == 0)
        return FALSE;
    // The control's id doubles as the string resource id.
    std::string text = LoadString(static_cast<unsigned>(nID));
    // find returns npos when there is no line feed, and substr(0, npos) keeps the whole string;
    // with "Size\nSets the size" only "Size" remains.
    if (cut == TipCut::FirstLine)
        text = text.substr(0, text.find('\n'));
    // Long strings are truncated to the fixed szText buffer rather than written past it.
    lstrcpyn(tip->szText, text.c_str(), static_cast<int>(sizeof(tip->szText)));
    if (pResult)
        *pResult = 0;
    return TRUE;
}

// Whether a control's notification to `wnd` arrives during wnd's own loading
// exchange; if so the control still gets its reflected copy, and the
// notification goes no further.
BOOL SwallowLoadingCommand(CWnd& wnd, LPARAM lParam) {
    const auto control = reinterpret_cast<HWND>(lParam);
    // Outside a loading exchange, or for a command not sent by a control (lParam 0, as from a menu
    // or accelerator), the caller's normal handling runs.
    if (!control || !IsLoadingData(&wnd))
        return FALSE;
    // Reflection still lets the control handle its own notification, while TRUE keeps the parent's
    // handlers from seeing it.
    CWnd::ReflectLastMsg(control);
    return TRUE;
}

BOOL SwallowLoadingNotify(CWnd& wnd, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || !IsLoadingData(&wnd))
        return FALSE;
    if (header->hwndFrom)
        CWnd::ReflectLastMsg(header->hwndFrom, pResult);
    return TRUE;
}

}  // namespace

// The bool picks the TipCut for callers outside this file.
BOOL PageControlTip(NMHDR* pNMHDR, LRESULT* pResult, bool firstLine) {
    return ControlTip(pNMHDR, pResult, firstLine ? TipCut::FirstLine : TipCut::Whole);
}

// ---- MCInspectorPage ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MCInspectorPage, CPropertyPage)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_COMMANDHELP, &MCInspectorPage::OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, &MCInspectorPage::OnHelpHitTest)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &MCInspectorPage::OnToolTipNotify)
END_MESSAGE_MAP()

MCInspectorPage::MCInspectorPage() : CPropertyPage(0) {}

MCInspectorPage::MCInspectorPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

BOOL MCInspectorPage::InitPage() {
    return TRUE;
}

void MCInspectorPage::UpdatePage() {}

void MCInspectorPage::UpdateEvents() {
    // UpdateData(TRUE) reads the controls into the members first; if validation fails, the apply
    // stops before any edit is created.
    if (!m_pDocument || !m_pEventList || !UpdateData(TRUE))
        return;
    // One edit collects the changes to every event, so the whole apply reaches the document as a
    // single state change.
    auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos;)
        UpdateEvent(m_pEventList->GetNext(pos), edit);
    // Delivered, then deleted, by the state manager.
    edit->Apply(m_pDocument->GetBaseEvent());
}

void MCInspectorPage::UpdateEvent(ECBase*, SCEventEdit*) {}

BOOL MCInspectorPage::IsModified() const {
    return (m_nFlags & PAGE_MODIFIED) ? TRUE : FALSE;
}

void MCInspectorPage::SetModifiedFlag(bool modified) {
    if (modified)
        m_nFlags |= PAGE_MODIFIED;
    else
        m_nFlags &= static_cast<uint8_t>(~PAGE_MODIFIED);
    // Keeps the platform's modified state in step with the page's own bit.
    SetModified(modified ? TRUE : FALSE);
}

void MCInspectorPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // A failing InitPage leaves the bit clear, so the next exchange tries it again.
    if (!(m_nFlags & PAGE_INITIALIZED) && InitPage())
        m_nFlags |= PAGE_INITIALIZED;
}

BOOL MCInspectorPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    return SwallowLoadingCommand(*this, lParam) || CPropertyPage::OnCommand(wParam, lParam);
}

BOOL MCInspectorPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return SwallowLoadingNotify(*this, lParam, pResult) || CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL MCInspectorPage::OnInitDialog() {
    // A new window starts unmodified, even if edits made in an earlier window were never applied.
    m_nFlags &= static_cast<uint8_t>(~PAGE_MODIFIED);
    // Tips need the window, which exists from here on.
    EnableToolTips();
    CPropertyPage::OnInitDialog();
    return TRUE;
}

void MCInspectorPage::OnDestroy() {
    // Cleared so that a page whose window is rebuilt runs InitPage again on its next exchange.
    m_nFlags &= static_cast<uint8_t>(~PAGE_INITIALIZED);
    CPropertyPage::OnDestroy();
}

BOOL MCInspectorPage::OnApply() {
    // An unmodified page writes nothing, but the flag is cleared either way.
    if (IsModified())
        UpdateEvents();
    SetModifiedFlag(false);
    return TRUE;
}

BOOL MCInspectorPage::OnQueryCancel() {
    // Reloads the members from the events and pushes them into the controls, which discards any
    // unapplied edits.
    UpdatePage();
    UpdateData(FALSE);
    SetModifiedFlag(false);
    return FALSE;
}

LRESULT MCInspectorPage::OnCommandHelp(WPARAM, LPARAM) {
    return 1;
}

LRESULT MCInspectorPage::OnHelpHitTest(WPARAM, LPARAM) {
    return INSPECTOR_HELP_HIT;
}

BOOL MCInspectorPage::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return ControlTip(pNMHDR, pResult, TipCut::Whole);
}

// ---- MCInspectorForm ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MCInspectorForm, CFormView)
    ON_MESSAGE(WM_COMMANDHELP, &MCInspectorForm::OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, &MCInspectorForm::OnHelpHitTest)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &MCInspectorForm::OnToolTipNotify)
END_MESSAGE_MAP()

MCInspectorForm::MCInspectorForm(UINT nIDTemplate, MCInspectorPage* page) : CFormView(nIDTemplate), m_pPage(page) {}

BOOL MCInspectorForm::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!CFormView::Create(nullptr, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    EnableToolTips();
    return TRUE;
}

BOOL MCInspectorForm::SubclassInspectorForm(UINT nID, CWnd* pParent) {
    if (!MCTakeOverDlgItem(*this, nID, pParent))
        return FALSE;
    EnableToolTips();
    return TRUE;
}

BOOL MCInspectorForm::InitPage() {
    // Without a page, both pointers become null.
    m_pDocument = m_pPage ? m_pPage->GetDocument() : nullptr;
    m_pEventList = m_pPage ? m_pPage->GetEventList() : nullptr;
    return TRUE;
}

void MCInspectorForm::UpdatePage() {
    // Without a page, the form keeps whatever it copied last.
    if (!m_pPage)
        return;
    m_pDocument = m_pPage->GetDocument();
    m_pEventList = m_pPage->GetEventList();
}

void MCInspectorForm::UpdateEvent(ECBase*, SCEventEdit*) {}

BOOL MCInspectorForm::PreTranslateMessage(MSG* pMsg) {
    // The sheet gets the first chance at each message, so its keyboard handling still works while
    // focus is inside the embedded form.
    if (m_pPage)
        if (CWnd* sheet = m_pPage->GetParent(); sheet && sheet->PreTranslateMessage(pMsg))
            return TRUE;
    return CFormView::PreTranslateMessage(pMsg);
}

BOOL MCInspectorForm::OnCommand(WPARAM wParam, LPARAM lParam) {
    return SwallowLoadingCommand(*this, lParam) || CFormView::OnCommand(wParam, lParam);
}

BOOL MCInspectorForm::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return SwallowLoadingNotify(*this, lParam, pResult) || CFormView::OnNotify(wParam, lParam, pResult);
}

BOOL MCInspectorForm::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return ControlTip(pNMHDR, pResult, TipCut::Whole);
}

// ---- MCPrefsPage ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MCPrefsPage, CPropertyPage)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &MCPrefsPage::OnToolTipNotify)
END_MESSAGE_MAP()

MCPrefsPage::MCPrefsPage() : CPropertyPage(0) {}

MCPrefsPage::MCPrefsPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

void MCPrefsPage::LoadPrefs() {}

void MCPrefsPage::SavePrefs() {}

BOOL MCPrefsPage::OnInitDialog() {
    EnableToolTips();
    return CPropertyPage::OnInitDialog();
}

void MCPrefsPage::OnOK() {
    // Settings are written before the platform's own OK handling runs.
    SavePrefs();
    CPropertyPage::OnOK();
}

BOOL MCPrefsPage::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    // Preference tips keep only the first line of the string.
    return ControlTip(pNMHDR, pResult, TipCut::FirstLine);
}
