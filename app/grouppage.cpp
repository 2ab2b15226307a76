/*
 * Groups a contiguous run of staves under a bracket or brace on the conductor staff. The list view
 * is subclassed as a check list during the first data exchange, which runs when the page is
 * created, and each saving exchange copies the checked tracks into m_staves. Apply validates,
 * turns the checked tracks into staff numbers and groups from the lowest to the highest number, so
 * checking staves 2 and 5 groups 2 through 5. The change is made under the performance lock and
 * then recorded as an event edit.
 */
#include "app/grouppage.h"

#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/editstates.h"
#include "model/event.h"
#include "model/performance.h"
#include "model/staff.h"
#include "platform/ui/ddx.h"
#include "platform/ui/listctrl.h"

#include <algorithm>
#include <climits>

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;
// The edit kind of a changed event.
constexpr int kEditEvent = -1;

const DialogTemplate kGroupTemplate = {"", {
    {IDC_STATIC, Kind::Static, "Group the following staves", {7, 7, 140, 8}},
    {IDC_GROUP_LIST, Kind::ListView, "", {7, 18, 140, 105},
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {IDC_GROUP_NONE, Kind::Push, "Select None", {153, 18, 50, 14}},
    {IDC_GROUP_ALL, Kind::Push, "Select All", {153, 36, 50, 14}},
    {IDC_STATIC, Kind::Group, "Style", {153, 58, 50, 40}},
    {IDC_GROUP_BRACKET, Kind::Radio, "Bracket", {159, 70, 40, 10}, WS_GROUP},
    {IDC_GROUP_BRACE, Kind::Radio, "Brace", {159, 83, 40, 10}},
}, {210, 130}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_GROUPSTAVES, kGroupTemplate);

}  // namespace

IMPLEMENT_DYNAMIC(CGroupStavesPage, CStaffPage)

BEGIN_MESSAGE_MAP(CGroupStavesPage, CStaffPage)
    ON_BN_CLICKED(IDC_GROUP_NONE, &CGroupStavesPage::OnSelectNone)
    ON_BN_CLICKED(IDC_GROUP_ALL, &CGroupStavesPage::OnSelectAll)
END_MESSAGE_MAP()

CGroupStavesPage::CGroupStavesPage(MCOpusDoc* doc) : CStaffPage(IDD_GROUPSTAVES, doc) {}

void CGroupStavesPage::DoDataExchange(CDataExchange* pDX) {
    CStaffPage::DoDataExchange(pDX);
    // Subclassing only while the list has no window makes later exchanges reuse the existing list.
    if (!m_list.GetSafeHwnd()) {
        m_list.SubclassCheckList(IDC_GROUP_LIST, this, 1);
        m_list.SetDocument(m_pDoc, 1);
    }
    // Bracket is 0 and Brace is 1, in the order of the radio buttons after the WS_GROUP one.
    DDX_Radio(pDX, IDC_GROUP_BRACKET, m_nStyle);
    if (pDX->m_bSaveAndValidate)
        m_list.GetSelectedTracks(m_staves);
}

void CGroupStavesPage::OnSelectNone() {
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        m_list.SetCheck(item, 0);
}

void CGroupStavesPage::OnSelectAll() {
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        m_list.SetCheck(item, 1);
}

CStaffPage::ApplyResult CGroupStavesPage::Apply() {
    ECConductor* conductor = GetConductor();
    // Checked before UpdateData, so a document without a conductor answers Nothing without reading
    // the controls.
    if (!conductor)
        return ApplyResult::Nothing;
    if (!UpdateData(TRUE))
        return ApplyResult::Refused;
    // Sentinels: any valid number replaces both, and with none they stay crossed, so first > last.
    int first = INT_MAX;
    int last = INT_MIN;
    for (POSITION pos = m_staves.GetHeadPosition(); pos;) {
        const int number = conductor->GetTrackNumber(TRACK_STAFF, static_cast<ECTrack*>(m_staves.GetNext(pos)));
        // Tracks that the conductor cannot number as staves answer a negative number and do not
        // widen the range.
        if (number < 0)
            continue;
        first = std::min(first, number);
        last = std::max(last, number);
    }
    // Nothing checked groups nothing: an empty range is no group.
    if (first > last)
        return ApplyResult::Nothing;
    // The grouping is kept on conductor track 0; without it nothing is grouped.
    auto* conductorStaff = static_cast<ECConductorStaff*>(conductor->GetTrack(TRACK_CONDUCTOR, 0, 1));
    if (!conductorStaff)
        return ApplyResult::Nothing;
    ECPerformance* performance = m_pDoc->GetBaseEvent();
    // The staff is changed under the lock, and the edit is applied only after the unlock.
    performance->Lock();
    conductorStaff->GroupStaves(first, last, m_nStyle);
    performance->Unlock();
    // Records the conductor staff as an event edit, so the change goes through the performance's
    // edit path.
    auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
    edit->AddItem(conductorStaff, kEditEvent);
    edit->Apply(performance);
    return ApplyResult::Done;
}
