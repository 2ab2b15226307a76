/*
 * Runs a tabbed property sheet as a modal window whose pages are dialogs. Pages are added to
 * m_pages before DoModal. Build then makes one empty tab container per page, sized from that
 * page's dialog template, along with OK, Cancel and Apply buttons. A page's own window is made
 * only when its tab is first chosen (EnsurePage). TabChanged asks the leaving page's OnKillActive
 * before switching and puts the tab back if the page refuses. Apply, OK and Cancel act only on
 * pages already made, and a page's SetModified re-evaluates the Apply button through the sheet it
 * was added to.
 */
#include "platform/ui/propsheet.h"

#include "platform/core/resources.h"
#include "platform/core/trace.h"
#include "platform/ui/wnd_private.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- CPropertyPage --------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {}

// The caption string resource wins when it loads. Otherwise the dialog template's caption is used,
// and with neither the title is empty.
std::string CPropertyPage::GetTitle() const {
    std::string title;
    if (m_nIDCaption && LoadString(m_nIDCaption, title))
        return title;
    const DialogTemplate* dialogTemplate = FindDialogTemplate(GetTemplateID());
    return dialogTemplate ? dialogTemplate->caption : std::string();
}

// Stores the flag, then asks the sheet to recompute Apply across all its pages. A page not yet
// added to a sheet only stores it.
void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged != FALSE;
    if (m_pSheet)
        m_pSheet->UpdateApply();
}

// A page lives inside a tab, so the popup frame bits are dropped and it becomes a child. For
// example, WS_POPUP | WS_CAPTION | WS_VISIBLE becomes WS_CHILD | WS_VISIBLE.
DWORD CPropertyPage::AdjustStyle(DWORD dwStyle) const {
    return (dwStyle & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD;
}

BOOL CPropertyPage::OnSetActive() {
    // The first showing follows OnInitDialog, which loaded the data already.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Saves the controls into the page's data. A FALSE from failed validation keeps the tab from
// changing and stops Apply.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

// By default applying is the page's OnOK and never refuses. An override returning FALSE makes the
// sheet's Apply stop and show this page.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

// ---- CPropertySheet -------------------------------------------------------------------

CPropertySheet::CPropertySheet(const char* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : ""), m_pParentWnd(pParentWnd), m_nStartPage(static_cast<int>(iSelectPage)) {}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(LoadString(nIDCaption)), m_pParentWnd(pParentWnd), m_nStartPage(static_cast<int>(iSelectPage)) {}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd)
        DestroyWindow();   // while this is still a sheet: its loop ends
}

// A null page is ignored. Before the sheet shows, the page is only recorded and told its sheet,
// which SetModified needs.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    if (!m_pTabs)
        return;
    // Added while the sheet shows: its tab comes now, the page when first shown.
    auto* container = new QWidget;
    // The layout is parented to the container, which EnsurePage later reaches through
    // container->layout().
    new QVBoxLayout(container);
    container->layout()->setContentsMargins(0, 0, 0, 0);
    m_pTabs->addTab(container, QString::fromStdString(pPage->GetTitle()));
}

// Out-of-range indices, including -1 for "no active tab", give null.
CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == pPage)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(GetActiveIndex());
}

// Before the sheet shows, the active page is the one chosen to start with. While it shows,
// m_nActive follows TabChanged.
int CPropertySheet::GetActiveIndex() const {
    return m_pTabs ? m_nActive : m_nStartPage;
}

// Before DoModal only the start page is recorded. While showing, setting the tab index runs
// TabChanged, which may refuse, so the answer is whether the switch really happened.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_pTabs) {
        m_nStartPage = nPage;
        return TRUE;
    }
    m_pTabs->setCurrentIndex(nPage);
    return m_nActive == nPage ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
    return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetTitle(const char* pszText) {
    m_strCaption = pszText ? pszText : "";
    if (m_hWnd)
        SetWindowText(m_strCaption.c_str());
}

QWidget* CPropertySheet::CreateWidget(QWidget* parent, DWORD) {
    return CreateDialogWidget(parent, false);
}

void CPropertySheet::Build() {
    QWidget* widget = GetWidget();
    auto* layout = new QVBoxLayout(widget);
    m_pTabs = new QTabWidget(widget);
    layout->addWidget(m_pTabs);
    // The pages are moved out and re-added through AddPage, which now sees m_pTabs and gives each
    // page its tab in the same order. This keeps tab index and page index equal.
    const std::vector<CPropertyPage*> pages = std::move(m_pages);
    m_pages.clear();
    for (CPropertyPage* page : pages) {
        AddPage(page);
        // Room for the page from its template, before it is made.
        if (const DialogTemplate* dialogTemplate = FindDialogTemplate(page->GetTemplateID())) {
            // Dialog units are converted with the template's own font, so the tab reserves the
            // page's designed size before EnsurePage creates the page.
            const CSize size = CDialogUnits(dialogTemplate->font).MapDialogSize(dialogTemplate->size);
            m_pTabs->widget(m_pTabs->count() - 1)->setMinimumSize(size.cx, size.cy);
        }
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    const struct {
        UINT nID;
        const char* text;
        DWORD style;
    } buttons[] = {
        {IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Cancel", WS_TABSTOP},
        {ID_APPLY_NOW, "&Apply", WS_TABSTOP | WS_DISABLED},
    };
    m_buttons.clear();
    for (const auto& made : buttons) {
        auto button = std::make_unique<CButton>();
        // A button that cannot be made is skipped. Apply starts disabled and is enabled only once
        // a page reports a change.
        if (!button->Create(made.text, made.style | WS_VISIBLE, CRect(0, 0, 75, 23), this, made.nID))
            continue;
        row->addWidget(button->GetWidget());
        m_buttons.push_back(std::move(button));
    }
    layout->addLayout(row);
    // Connected only after all tabs are added, so filling the tabs makes no page. DoModal starts
    // the first activation itself.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, m_pTabs, [this](int index) { TabChanged(index); });
}

// Makes the page's window the first time it is shown. Setting m_bFirstSetActive tells OnSetActive
// not to reload data that OnInitDialog has just loaded. A page already made answers true at once;
// if creation fails, the tab stays empty and the answer is false.
bool CPropertySheet::EnsurePage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page)
        return false;
    if (page->GetSafeHwnd())
        return true;
    page->m_bFirstSetActive = true;
    if (!page->Create(page->GetTemplateID(), this)) {
        Trace("CPropertySheet: page %d could not be made\n", index);
        return false;
    }
    QWidget* container = m_pTabs->widget(index);
    container->layout()->addWidget(page->GetWidget());
    page->GetWidget()->show();
    return true;
}

void CPropertySheet::TabChanged(int index) {
    // m_bSwitching mutes the re-entrant call caused by restoring the old tab below.
    if (m_bSwitching || index == m_nActive)
        return;
    CPropertyPage* leaving = GetPage(m_nActive);
    // A leaving page that was never made, or none at all when m_nActive is -1 at the start, is not
    // asked.
    if ((leaving && leaving->GetSafeHwnd() && !leaving->OnKillActive()) || !EnsurePage(index)) {
        // Stays where it was: the page refused to be left, or the new one cannot be made.
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(m_nActive);
        m_bSwitching = false;
        return;
    }
    m_nActive = index;
    GetPage(index)->OnSetActive();
}

// Apply is enabled while any page is modified, and disabled when none is.
void CPropertySheet::UpdateApply() {
    bool modified = false;
    for (const CPropertyPage* page : m_pages)
        modified = modified || page->m_bModified;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(modified ? TRUE : FALSE);
}

// Answers -1 when the sheet already shows or has no pages.
INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd || m_pages.empty())
        return -1;
    m_loop.Reset();
    // Set to -1 so that the first TabChanged sees a change and has no page to leave.
    m_nActive = -1;
    if (!CWnd::Create(nullptr, m_strCaption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 0, 0),
                      m_pParentWnd, 0))
        return -1;
    Build();
    // An out-of-range start page falls back to 0. After its tabs are added, the tab widget already
    // sits at index 0 and would emit no currentChanged for the same index, so TabChanged is called
    // directly in that case.
    const int start = m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0;
    if (m_pTabs->currentIndex() == start)
        TabChanged(start);
    else
        m_pTabs->setCurrentIndex(start);
    QWidget* widget = GetWidget();
    if (auto* dialog = qobject_cast<QDialog*>(widget))
        dialog->setModal(true);
    widget->adjustSize();
    platform_detail::CenterOverOwner(*widget, m_pParentWnd);
    widget->show();
    widget->activateWindow();
    if (GetActivePage())
        FocusDialogControl(FirstDialogTabStop(widget));
    // Runs until EndDialog ends the loop; closing the window asks OnSheetCancel. Afterwards the
    // window goes, and with it the pages' windows inside it, so a later DoModal builds the tabs
    // and pages again.
    const int result = m_loop.Run(*this, 0, [this] { OnSheetCancel(); });
    DestroyWindow();
    m_pTabs = nullptr;
    m_buttons.clear();
    m_nActive = -1;
    return result;
}

// Ends the loop with nResult and hides the window. The window itself is destroyed by DoModal once
// the loop returns.
void CPropertySheet::EndDialog(int nResult) {
    m_loop.End(nResult);
    if (QWidget* widget = GetWidget())
        widget->hide();
}

// A window destroyed while the loop still runs ends the loop with the result it already holds, so
// DoModal can return.
void CPropertySheet::PostNcDestroy() {
    if (m_loop.IsRunning() && !m_loop.IsEnded())
        m_loop.End(m_loop.GetResult());
}

// Scripted presses take the same paths as the buttons; any other value does nothing.
void CPropertySheet::PressButton(int nButton) {
    switch (nButton) {
    case PSBTN_OK: OnSheetOK(); break;
    case PSBTN_APPLYNOW: Apply(); break;
    case PSBTN_CANCEL: OnSheetCancel(); break;
    default: break;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDOK: OnSheetOK(); return TRUE;
    case IDCANCEL: OnSheetCancel(); return TRUE;
    case ID_APPLY_NOW: Apply(); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

// The active page validates first. Each page that was made is then applied in order; the first
// refusal shows that page and stops, leaving the later pages unapplied and every modified flag as
// it was. Only when all pages accept are the flags cleared and Apply disabled.
bool CPropertySheet::Apply() {
    CPropertyPage* active = GetActivePage();
    if (active && active->GetSafeHwnd() && !active->OnKillActive())
        return false;
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd() && !page->OnApply()) {
            SetActivePage(page);
            return false;
        }
    }
    for (CPropertyPage* page : m_pages)
        page->m_bModified = false;
    UpdateApply();
    return true;
}

void CPropertySheet::OnSheetOK() {
    if (Apply())
        EndDialog(IDOK);
}

// The active page may veto cancelling. Otherwise every page that was made gets OnReset, which by
// default is OnCancel, and the sheet ends with IDCANCEL.
void CPropertySheet::OnSheetCancel() {
    CPropertyPage* active = GetActivePage();
    if (active && active->GetSafeHwnd() && !active->OnQueryCancel())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            page->OnReset();
    EndDialog(IDCANCEL);
}
