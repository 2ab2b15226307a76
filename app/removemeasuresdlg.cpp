/*
 * Asks how many measures to remove and from where, then removes them from the document's
 * performance. Run records the piece's last measure and shows the dialog. On OK with a positive
 * count, it applies a remove-measure command at the zero-based start and marks the document
 * modified. Count, From and To are linked: when a field is left, set by Start or End, or ends the
 * dialog by Enter, RecordEdit puts it first in the edit order. LinkFields then recomputes the
 * field edited least recently from the other two. OnOK reads the fields and trims the run with
 * HoldRun before ending.
 */
#include "app/removemeasuresdlg.h"

#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/measurecommands.h"
#include "model/performance.h"
#include "platform/core/format.h"
#include "platform/ui/ddx.h"
#include "platform/ui/edit.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr int IDC_STATIC = -1;
using Kind = DialogControlKind;

// Start and End come last: they stand outside the tab order (OnInitDialog).
const DialogTemplate kRemoveMeasuresTemplate = {"Remove Measures", {
    {IDC_STATIC, Kind::Static, "&Remove", {7, 9, 28, 8}},
    {IDC_REMMEAS_COUNT, Kind::Edit, "", {36, 7, 28, 12}, ES_NUMBER | ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "measures &from", {68, 9, 50, 8}},
    {IDC_REMMEAS_FROM, Kind::Edit, "", {119, 7, 28, 12}, ES_NUMBER | ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "&to", {152, 9, 10, 8}},
    {IDC_REMMEAS_TO, Kind::Edit, "", {164, 7, 28, 12}, ES_NUMBER | ES_AUTOHSCROLL},
    {IDOK, Kind::Push, "OK", {89, 40, 50, 14}, BS_DEFPUSHBUTTON},
    {IDCANCEL, Kind::Push, "Cancel", {143, 40, 50, 14}},
    {IDC_REMMEAS_START, Kind::Push, "Start", {119, 21, 28, 10}},
    {IDC_REMMEAS_END, Kind::Push, "End", {164, 21, 28, 10}},
}, {200, 61}};
DIALOG_RESOURCE(IDD_REMOVE_MEASURES, kRemoveMeasuresTemplate);

// Takes a push button out of the tab order: a click still reaches it.
void LeaveTabOrder(CWnd* control) {
    // A missing control or widget is ignored. Both the style bit and the widget's focus policy
    // change, so neither tab handling nor keyboard focus lands on the button.
    QWidget* widget = control ? control->GetWidget() : nullptr;
    if (!widget)
        return;
    SetWidgetStyle(widget, GetWidgetStyle(widget) & ~WS_TABSTOP);
    widget->setFocusPolicy(Qt::ClickFocus);
}

}  // namespace

IMPLEMENT_DYNAMIC(CRemoveMeasuresDlg, CDialog)

BEGIN_MESSAGE_MAP(CRemoveMeasuresDlg, CDialog)
    ON_EN_KILLFOCUS(IDC_REMMEAS_COUNT, &CRemoveMeasuresDlg::OnKillFocusCount)
    ON_EN_KILLFOCUS(IDC_REMMEAS_FROM, &CRemoveMeasuresDlg::OnKillFocusFrom)
    ON_EN_KILLFOCUS(IDC_REMMEAS_TO, &CRemoveMeasuresDlg::OnKillFocusTo)
    ON_BN_CLICKED(IDC_REMMEAS_START, &CRemoveMeasuresDlg::OnStart)
    ON_BN_CLICKED(IDC_REMMEAS_END, &CRemoveMeasuresDlg::OnEnd)
END_MESSAGE_MAP()

CRemoveMeasuresDlg::CRemoveMeasuresDlg(CWnd* parent) : CDialog(IDD_REMOVE_MEASURES, parent) {}

// With last measure 10, from 0 and count 12: from becomes 1 and count becomes 10, which is the
// whole piece. The run then becomes 9 measures from measure 2, so measure 1 stays. A piece without
// measures gives count 0, which Run treats as nothing to do.
void CRemoveMeasuresDlg::HoldRun(int& count, int& from, int last) {
    if (last < 1) {
        count = 0;
        return;
    }
    // From 0 would reach the command as index -1, "the last measures"; a
    // count past the piece would take every measure.
    from = std::clamp(from, 1, last);
    count = std::min(count, last - from + 1);
    if (count >= last) {
        count = last - 1;
        from = 2;
    }
}

int CRemoveMeasuresDlg::Run(MCOpusDoc* doc) {
    m_pDoc = doc;
    ECPerformance* performance = doc ? doc->GetBaseEvent() : nullptr;
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    m_nLastMeasure = conductor ? conductor->GetMaxMeasureNumber() : 0;
    const int result = static_cast<int>(DoModal());
    // Cancel, a document without a performance, or a count of zero or less removes nothing; the
    // dialog's result is returned either way.
    if (result != IDOK || !performance || m_nCount <= 0)
        return result;
    auto* command = new CCRemoveMeasure;
    command->SetRemoveCount(m_nCount);
    // From is one-based in the dialog and the command takes a zero-based index, so from 3 becomes
    // index 2.
    command->SetRemoveIndex(m_nFrom - 1);
    command->Apply(performance);
    doc->SetModifiedFlag();
    return result;
}

BOOL CRemoveMeasuresDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LeaveTabOrder(GetDlgItem(IDC_REMMEAS_START));
    LeaveTabOrder(GetDlgItem(IDC_REMMEAS_END));
    return TRUE;
}

void CRemoveMeasuresDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REMMEAS_COUNT, m_nCount);
    DDX_Text(pDX, IDC_REMMEAS_FROM, m_nFrom);
    DDX_Text(pDX, IDC_REMMEAS_TO, m_nTo);
}

void CRemoveMeasuresDlg::OnOK() {
    // Enter in a field ends the dialog without the field losing the focus:
    // link it as leaving it would have.
    if (CWnd* focus = CWnd::GetFocus(); focus && focus->GetParent() == this) {
        const int field = focus->GetDlgCtrlID();
        if (std::find(m_editOrder.begin(), m_editOrder.end(), field) != m_editOrder.end()) {
            RecordEdit(field);
            LinkFields();
        }
    }
    // A field holding no number fails the exchange and keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    HoldRun(m_nCount, m_nFrom, m_nLastMeasure);
    // Ends directly rather than through the base OnOK, so Run reads the values HoldRun trimmed.
    EndDialog(IDOK);
}

// m_editOrder lists the three fields, most recent first. The field moves to the front and the
// others shift back. Starting from Count, From, To, editing To gives To, Count, From, and editing
// From gives From, Count, To.
void CRemoveMeasuresDlg::RecordEdit(int field) {
    if (m_editOrder[0] == field)
        return;
    if (m_editOrder[1] != field)
        m_editOrder[2] = m_editOrder[1];
    m_editOrder[1] = m_editOrder[0];
    m_editOrder[0] = field;
}

void CRemoveMeasuresDlg::LinkFields() {
    auto read = [this](int field) { return static_cast<int>(GetDlgItemInt(field, nullptr, TRUE)); };
    int count = read(IDC_REMMEAS_COUNT);
    // From is held to at least 1, and To to at least From and at most the last measure. When that
    // cap puts To below From, the two are exchanged.
    int from = std::max(read(IDC_REMMEAS_FROM), 1);
    int to = std::max(read(IDC_REMMEAS_TO), from);
    if (to >= m_nLastMeasure)
        to = m_nLastMeasure;
    if (from > to)
        std::swap(from, to);
    // Any number fits a field, the largest among them: the sums are taken
    // wide and held to what a field can show.
    const auto held = [](int64_t value) {
        return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
    };
    // The field edited least recently is the one recomputed. With From 3 and Count 4 edited last,
    // To becomes 3 + 4 - 1 = 6. With From 3 and To 6, Count becomes 6 - 3 + 1 = 4.
    switch (m_editOrder[2]) {
    case IDC_REMMEAS_COUNT:
        count = held(int64_t{to} - from + 1);
        break;
    case IDC_REMMEAS_FROM:
        from = held(int64_t{to} - count + 1);
        break;
    default:
        to = held(int64_t{from} + count - 1);
        break;
    }
    const std::pair<int, int> values[] = {{IDC_REMMEAS_COUNT, count}, {IDC_REMMEAS_FROM, from}, {IDC_REMMEAS_TO, to}};
    for (const auto& [field, value] : values) {
        auto* edit = DYNAMIC_DOWNCAST(CEdit, GetDlgItem(field));
        if (!edit)
            continue;
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        edit->SetWindowText(Format("%d", value).c_str());
        // A field whose text was selected gets all of its new text selected and scrolled into
        // view.
        if (start != end) {
            edit->SetSel(0, -1);
            edit->SendMessage(EM_SCROLLCARET);
        }
    }
}

// Used by Start and End, which set a field themselves. That field counts as the latest edit so the
// others follow it, and it takes the focus with its text selected.
void CRemoveMeasuresDlg::LinkAndFocus(int field) {
    RecordEdit(field);
    LinkFields();
    if (auto* edit = DYNAMIC_DOWNCAST(CEdit, GetDlgItem(field))) {
        edit->SetSel(0, -1);
        edit->SetFocus();
    }
}

void CRemoveMeasuresDlg::OnKillFocusCount() {
    RecordEdit(IDC_REMMEAS_COUNT);
    LinkFields();
}

void CRemoveMeasuresDlg::OnKillFocusFrom() {
    RecordEdit(IDC_REMMEAS_FROM);
    LinkFields();
}

void CRemoveMeasuresDlg::OnKillFocusTo() {
    RecordEdit(IDC_REMMEAS_TO);
    LinkFields();
}

void CRemoveMeasuresDlg::OnStart() {
    SetDlgItemInt(IDC_REMMEAS_FROM, 1);
    LinkAndFocus(IDC_REMMEAS_FROM);
}

void CRemoveMeasuresDlg::OnEnd() {
    // Uses the last measure as Run read it, which is 0 for a document without a conductor.
    SetDlgItemInt(IDC_REMMEAS_TO, static_cast<UINT>(m_nLastMeasure));
    LinkAndFocus(IDC_REMMEAS_TO);
}
