/*
 * Hosts the staff-editing pages in one modal dialog, switching them through a list box and
 * applying only the page on view. OnInitDialog fills the list with the page names, tagging each
 * entry with its page index, measures the hidden placeholder frame in client coordinates and shows
 * the Reorder page first. ShowPage creates each page in m_pages the first time it is viewed and
 * afterwards only hides and shows it, so a page keeps its controls' contents across switches.
 * ApplyPage forwards to the shown page's Apply and marks the document modified on Done. CStaffPage
 * is the shared base that creates the child form and refuses mouse activation.
 */
#include "app/changestaffdlg.h"

#include "app/grouppage.h"
#include "app/reorderpage.h"
#include "app/transposepage.h"
#include "interface/document/opusdoc.h"
#include "interface/document/pagebases.h"
#include "platform/core/resources.h"
#include "platform/ui/lists.h"
#include "platform/ui/placement.h"
#include "platform/ui/tooltip.h"
#include "sequencer/sequence.h"

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

const DialogTemplate kChangeStaffTemplate = {"Change Staff", {
    {IDC_STATIC, Kind::Static, "What To Change:", {7, 7, 70, 8}},
    {IDC_CHANGESTAFF_LIST, Kind::ListBox, "", {7, 18, 70, 130}, LBS_NOTIFY},
    {IDC_CHANGESTAFF_PLACE, Kind::Static, "", {84, 18, 210, 130}},
    {IDOK, Kind::Push, "OK", {132, 155, 50, 14}, BS_DEFPUSHBUTTON},
    {IDC_CHANGESTAFF_APPLY, Kind::Push, "Apply", {188, 155, 50, 14}},
    {IDCANCEL, Kind::Push, "Cancel", {244, 155, 50, 14}},
}, {301, 176}};
DIALOG_RESOURCE(IDD_CHANGESTAFF, kChangeStaffTemplate);

STRING_TABLE({IDS_CHANGESTAFF_REORDER, "Reorder Staves"}, {IDS_CHANGESTAFF_GROUP, "Group Staves"},
             {IDS_CHANGESTAFF_TRANSPOSE, "Transpose Staff"}, {IDS_CHANGESTAFF_COPY, "Copy Staff"});

}  // namespace

// ---- CStaffPage ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStaffPage, CFormView)

BEGIN_MESSAGE_MAP(CStaffPage, CFormView)
    ON_MESSAGE(WM_STAFFPAGE_MOUSEACTIVATE, &CStaffPage::OnMouseActivate)
END_MESSAGE_MAP()

CStaffPage::CStaffPage(UINT nIDTemplate, MCOpusDoc* doc) : CFormView(nIDTemplate), m_pDoc(doc) {}

// The style carries WS_CHILD without WS_VISIBLE, so the page stays hidden until ShowPage shows it.
BOOL CStaffPage::CreatePage(CWnd* parent, const CRect& rect) {
    return Create(nullptr, nullptr, WS_CHILD, rect, parent, GetTemplateID());
}

ECConductor* CStaffPage::GetConductor() const {
    return m_pDoc ? m_pDoc->GetSequence()->GetConductor() : nullptr;
}

// Answering the mouse-activation message with the no-activate code keeps a click on the page from
// taking activation away from the dialog.
LRESULT CStaffPage::OnMouseActivate(WPARAM, LPARAM) {
    return STAFFPAGE_NOACTIVATE;
}

// ---- CChangeStaffDlg ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CChangeStaffDlg, CDialog)

BEGIN_MESSAGE_MAP(CChangeStaffDlg, CDialog)
    ON_BN_CLICKED(IDC_CHANGESTAFF_APPLY, &CChangeStaffDlg::OnApply)
    ON_LBN_SELCHANGE(IDC_CHANGESTAFF_LIST, &CChangeStaffDlg::OnSelChange)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CChangeStaffDlg::OnToolTipNotify)
END_MESSAGE_MAP()

CChangeStaffDlg::CChangeStaffDlg(CWnd* parent) : CDialog(IDD_CHANGESTAFF, parent) {}

CChangeStaffDlg::~CChangeStaffDlg() = default;

int CChangeStaffDlg::Run(MCOpusDoc* doc) {
    // The document is checked before it is stored, so the pages never see a document without a
    // base event.
    if (!doc || !doc->GetBaseEvent())
        return IDCANCEL;
    m_pDoc = doc;
    // Every result other than IDOK is folded into IDCANCEL, so callers see only these two values.
    return DoModal() == IDOK ? IDOK : IDCANCEL;
}

CStaffPage* CChangeStaffDlg::GetPage(int index) const {
    // Index -1, which means no page is shown, and any out-of-range index give null.
    return index >= 0 && index < PAGE_COUNT ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

std::unique_ptr<CStaffPage> CChangeStaffDlg::MakePage(int index) const {
    switch (index) {
    case PAGE_REORDER:
        return std::make_unique<CReorderStavesPage>(m_pDoc);
    case PAGE_GROUP:
        return std::make_unique<CGroupStavesPage>(m_pDoc);
    case PAGE_TRANSPOSE:
        return std::make_unique<CTransposeStaffPage>(m_pDoc);
    default:
        return nullptr;
    }
}

// Runs at each DoModal; pages of an earlier run are dropped here so they are made again for the
// new window.
BOOL CChangeStaffDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Pages of an earlier run went with its window.
    for (auto& page : m_pages)
        page.reset();
    // Without this reset, ShowPage could treat PAGE_REORDER as already shown and skip it.
    m_nShownPage = -1;

    if (auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_CHANGESTAFF_LIST))) {
        list->ResetContent();
        for (UINT id : {IDS_CHANGESTAFF_REORDER, IDS_CHANGESTAFF_GROUP, IDS_CHANGESTAFF_TRANSPOSE}) {
            const int item = list->AddString(LoadString(id).c_str());
            // Item data is the string id minus IDS_CHANGESTAFF_REORDER: 1290, 1291 and 1292 give
            // 0, 1 and 2, the PAGE_ values, which OnSelChange passes straight to ShowPage; this
            // holds only while the string ids stay consecutive in page order.
            list->SetItemData(item, id - IDS_CHANGESTAFF_REORDER);
        }
    }
    if (CWnd* place = GetDlgItem(IDC_CHANGESTAFF_PLACE)) {
        // GetWindowRect answers screen coordinates; both corners are converted because pages are
        // placed in the dialog's client coordinates.
        place->GetWindowRect(&m_rectPage);
        CPoint topLeft = m_rectPage.TopLeft();
        CPoint bottomRight = m_rectPage.BottomRight();
        ScreenToClient(&topLeft);
        ScreenToClient(&bottomRight);
        m_rectPage = CRect(topLeft, bottomRight);
        // Hidden so that the frame does not cover the pages placed over it.
        place->ShowWindow(SW_HIDE);
    }
    // Must follow the placeholder step, because creating the page uses m_rectPage.
    ShowPage(PAGE_REORDER);
    EnableToolTips(TRUE);
    return TRUE;
}

void CChangeStaffDlg::ShowPage(int index) {
    if (index == m_nShownPage || index < 0 || index >= PAGE_COUNT)
        return;
    if (CStaffPage* shown = GetPage(m_nShownPage))
        shown->ShowWindow(SW_HIDE);
    auto& page = m_pages[static_cast<size_t>(index)];
    if (!page) {
        page = MakePage(index);
        // On failure the old page has already been hidden, so the dialog is left with no page
        // shown.
        if (!page->CreatePage(this, m_rectPage)) {
            page.reset();
            m_nShownPage = -1;
            return;
        }
        // Controls are filled from the members only when the page is made; later showings do not
        // refresh them, so the user's edits stay.
        page->UpdateData(FALSE);
    }
    if (auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_CHANGESTAFF_LIST))) {
        // Selecting by item data rather than by position keeps the list in step when ShowPage is
        // called from code.
        for (int item = 0; item < list->GetCount(); ++item)
            if (static_cast<int>(list->GetItemData(item)) == index)
                list->SetCurSel(item);
    }
    page->ShowWindow(SW_SHOWNOACTIVATE);
    m_nShownPage = index;
}

CStaffPage::ApplyResult CChangeStaffDlg::ApplyPage() {
    CStaffPage* page = GetPage(m_nShownPage);
    if (!page)
        return CStaffPage::ApplyResult::Nothing;
    const CStaffPage::ApplyResult result = page->Apply();
    // Only Done marks the document modified; Nothing and Refused leave the flag as it was.
    if (result == CStaffPage::ApplyResult::Done && m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    return result;
}

void CChangeStaffDlg::OnApply() {
    // The result is not used: a refused page simply stays as it is and the dialog stays open.
    ApplyPage();
}

void CChangeStaffDlg::OnOK() {
    // A page whose data were refused stays open for the user to mend them.
    if (ApplyPage() == CStaffPage::ApplyResult::Refused)
        return;
    CDialog::OnOK();
}

void CChangeStaffDlg::OnSelChange() {
    auto* list = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(IDC_CHANGESTAFF_LIST));
    // GetCurSel answers -1 when nothing is selected, and then no page is switched.
    const int item = list ? list->GetCurSel() : -1;
    if (item >= 0)
        ShowPage(static_cast<int>(list->GetItemData(item)));
}

BOOL CChangeStaffDlg::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return PageControlTip(pNMHDR, pResult, false);
}
