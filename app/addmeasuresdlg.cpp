/*
 * Collects a count and a place for new measures in a modal dialog and turns them into one
 * CCAddMeasure applied to the document's performance. Run stores the document before DoModal, so
 * that OnOK can read the last measure number while the dialog is up. DoDataExchange moves the
 * three fields between controls and members, and OnOK checks the measure number against that last
 * number before closing. After IDOK, Run converts position and measure into an insert index
 * through GetInsertIndex and marks the document modified. The radio handlers only enable or
 * disable the measure field.
 */
#include "app/addmeasuresdlg.h"

#include "interface/document/opusdoc.h"
#include "interface/document/pagebases.h"
#include "model/conductor.h"
#include "model/measurecommands.h"
#include "model/performance.h"
#include "platform/core/format.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/edit.h"
#include "platform/ui/tooltip.h"

namespace {

constexpr int IDC_STATIC = -1;
using Kind = DialogControlKind;

// WS_GROUP on Before starts the radio group, so DDX_Radio numbers Before, After and At End 0, 1
// and 2 in this order, matching the POSITION_ constants; WS_GROUP on the measure edit ends that
// group.
const DialogTemplate kAddMeasuresTemplate = {"Add Measures", {
    {IDC_STATIC, Kind::Group, "Info", {7, 7, 124, 78}},
    {IDC_STATIC, Kind::Static, "A&dd", {15, 21, 18, 8}},
    {IDC_ADDMEAS_COUNT, Kind::Edit, "", {35, 19, 32, 12}, ES_NUMBER | ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "Measures:", {71, 21, 40, 8}},
    {IDC_ADDMEAS_BEFORE, Kind::Radio, "&Before Measure", {15, 38, 72, 10}, WS_GROUP | WS_TABSTOP},
    {IDC_ADDMEAS_AFTER, Kind::Radio, "&After Measure", {15, 52, 72, 10}},
    {IDC_ADDMEAS_AT_END, Kind::Radio, "At &End of Score", {15, 66, 72, 10}},
    {IDC_ADDMEAS_MEASURE, Kind::Edit, "", {91, 44, 32, 12}, ES_NUMBER | ES_AUTOHSCROLL | WS_GROUP},
    {IDOK, Kind::Push, "OK", {139, 7, 50, 14}, BS_DEFPUSHBUTTON | WS_GROUP},
    {IDCANCEL, Kind::Push, "Cancel", {139, 25, 50, 14}},
}, {196, 92}};
DIALOG_RESOURCE(IDD_ADD_MEASURES, kAddMeasuresTemplate);

STRING_TABLE({IDS_ADDMEAS_PAST_END, "There are only %d measures in this document.  Would you like to add the "
                                    "measures at the end of the document?"});

}  // namespace

IMPLEMENT_DYNAMIC(CAddMeasuresDlg, CDialog)

BEGIN_MESSAGE_MAP(CAddMeasuresDlg, CDialog)
    ON_BN_CLICKED(IDC_ADDMEAS_BEFORE, &CAddMeasuresDlg::OnPositionBefore)
    ON_BN_CLICKED(IDC_ADDMEAS_AFTER, &CAddMeasuresDlg::OnPositionAfter)
    ON_BN_CLICKED(IDC_ADDMEAS_AT_END, &CAddMeasuresDlg::OnPositionAtEnd)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CAddMeasuresDlg::OnToolTipNotify)
END_MESSAGE_MAP()

CAddMeasuresDlg::CAddMeasuresDlg(CWnd* parent) : CDialog(IDD_ADD_MEASURES, parent) {}

// Example: with measure 5 and last 12, Before gives 4, After gives 5 and At End gives 12; any
// other position value also falls to `last`.
int CAddMeasuresDlg::GetInsertIndex(int position, int measure, int last) {
    switch (position) {
    case POSITION_BEFORE:
        return measure - 1;
    case POSITION_AFTER:
        return measure;
    default:
        return last;
    }
}

// Each link may be missing; without a performance or conductor the answer is 0, so OnOK then
// treats any measure number above 0 as past the end.
int CAddMeasuresDlg::GetLastMeasure() const {
    ECPerformance* performance = m_pDoc ? m_pDoc->GetBaseEvent() : nullptr;
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    return conductor ? conductor->GetMaxMeasureNumber() : 0;
}

int CAddMeasuresDlg::Run(MCOpusDoc* doc) {
    m_pDoc = doc;
    // m_pDoc must be set before this call, because OnOK reads GetLastMeasure during the modal
    // loop.
    const int result = static_cast<int>(DoModal());
    ECPerformance* performance = doc ? doc->GetBaseEvent() : nullptr;
    // Cancel, or a document without a performance, returns before any command is made, so nothing
    // changes.
    if (result != IDOK || !performance)
        return result;
    auto* command = new CCAddMeasure;
    command->SetInsertCount(m_nCount);
    // The last measure is read again after the dialog has closed; it matters only for At End.
    command->SetInsertIndex(GetInsertIndex(m_nPosition, m_nMeasure, GetLastMeasure()));
    command->Apply(performance);
    doc->SetModifiedFlag();
    return result;
}

BOOL CAddMeasuresDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    EnableToolTips();
    // The measure number stays open at first, whatever the position.
    EnableMeasure(TRUE);
    return TRUE;
}

void CAddMeasuresDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ADDMEAS_COUNT, m_nCount);
    // A count outside 1 .. 1000 makes UpdateData fail, and OnOK then returns with the dialog still
    // open.
    DDV_MinMaxInt(pDX, m_nCount, 1, 1000);
    DDX_Radio(pDX, IDC_ADDMEAS_BEFORE, m_nPosition);
    DDX_Text(pDX, IDC_ADDMEAS_MEASURE, m_nMeasure);
}

void CAddMeasuresDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // At the end the measure number plays no part: nothing to ask.
    const int last = GetLastMeasure();
    // Example: last 12 and After 20 prompts with 12; OK replaces 20 by 12, which gives index 12,
    // or 11 for Before.
    if (m_nPosition != POSITION_AT_END && m_nMeasure > last) {
        if (ShowPrompt(Format(IDS_ADDMEAS_PAST_END, last), MB_OKCANCEL) != IDOK)
            return;
        m_nMeasure = last;
    }
    // EndDialog closes with the members as they stand, including m_nMeasure just replaced by the
    // last measure.
    EndDialog(IDOK);
}

void CAddMeasuresDlg::EnableMeasure(BOOL enable) {
    // The control is looked up each time and may be absent, so a missing window is skipped rather
    // than dereferenced.
    if (CWnd* measure = GetDlgItem(IDC_ADDMEAS_MEASURE))
        measure->EnableWindow(enable);
}

void CAddMeasuresDlg::OnPositionBefore() { EnableMeasure(TRUE); }
void CAddMeasuresDlg::OnPositionAfter() { EnableMeasure(TRUE); }
// At End ignores the measure number, so its field is greyed; the other two positions use it.
void CAddMeasuresDlg::OnPositionAtEnd() { EnableMeasure(FALSE); }

BOOL CAddMeasuresDlg::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return PageControlTip(pNMHDR, pResult, false);
}
