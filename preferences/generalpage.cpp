// The General page: its template, strings and behaviour.
#include "preferences/generalpages.h"

#include "interface/document/pluginrecords.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/listctrl.h"

#include <string>

namespace {

using Kind = DialogControlKind;

// The page's controls in template order: a label, the single-column check list of views (one
// selection, always shown), and three check boxes whose ids the message map and DoDataExchange
// use.
const DialogTemplate kGeneralTemplate = {"General", {
    {-1, Kind::Static, "&Open these views with each file:", {7, 7, 200, 8}},
    {IDC_PREFS_VIEWS, Kind::ListView, "", {7, 18, 200, 62},
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {IDC_PREFS_AUTOREWIND, Kind::Check, "Automatically &rewind to start after play/record", {7, 88, 200, 10}},
    {IDC_PREFS_FOLLOWSCORE, Kind::Check, "&Follow music during playback", {7, 102, 200, 10}},
    {IDC_PREFS_PLAYNOTES, Kind::Check, "Play notes during cursor entry", {7, 116, 200, 10}},
}, {214, 134}, {}, WS_CHILD};
// Registers the template under IDD_PREFS_GENERAL, the id the constructor hands to MCPrefsPage.
DIALOG_RESOURCE(IDD_PREFS_GENERAL, kGeneralTemplate);

STRING_TABLE({IDC_PREFS_VIEWS, "The views a file opens in"});

// A view's section is this prefix joined with its menu name, so each view keeps its own
// kVisibleKey value.
const char* const kViewsSection = "Views\\";
const char* const kVisibleKey = "Visible";

// The name a view's settings are kept under; empty when its record has none.
std::string MenuName(const CPluginView& record) {
    std::string name;
    // MenuName is used by both LoadPrefs and SavePrefs, so the key written for a view is the one
    // it was read from.
    record.LoadMenuString(name);
    return name;
}

}  // namespace

IMPLEMENT_DYNCREATE(CPrefsPgGeneral, MCPrefsPage)

BEGIN_MESSAGE_MAP(CPrefsPgGeneral, MCPrefsPage)
    ON_BN_CLICKED(IDC_PREFS_AUTOREWIND, &CPrefsPgGeneral::OnSwitchClicked)
    ON_BN_CLICKED(IDC_PREFS_FOLLOWSCORE, &CPrefsPgGeneral::OnSwitchClicked)
    ON_BN_CLICKED(IDC_PREFS_PLAYNOTES, &CPrefsPgGeneral::OnSwitchClicked)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PREFS_VIEWS, &CPrefsPgGeneral::OnViewChanged)
END_MESSAGE_MAP()

CPrefsPgGeneral::CPrefsPgGeneral() : MCPrefsPage(IDD_PREFS_GENERAL) {}

// The list is subclassed first because LoadPrefs inserts into it; loading before the base
// OnInitDialog means any exchange the base makes shows the loaded switches.
BOOL CPrefsPgGeneral::OnInitDialog() {
    m_views.SubclassCheckList(IDC_PREFS_VIEWS, this, 1);
    LoadPrefs();
    return MCPrefsPage::OnInitDialog();
}

void CPrefsPgGeneral::LoadPrefs() {
    // Held false while the list is refilled, so OnViewChanged ignores the check changes that
    // SetCheck causes.
    m_bLoaded = false;
    // Emptied first, so loading again lists each view only once.
    m_views.DeleteAllItems();
    MCPtrList& records = CPluginView::GetPlugins();
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        // Entries are cast to CPlugin, then down to CPluginView; the list's order sets the items'
        // order.
        auto* record = static_cast<CPluginView*>(static_cast<CPlugin*>(records.GetNext(pos)));
        const std::string name = MenuName(*record);
        // A view with no stored value starts unchecked, because the default is 0.
        const int visible = LoadIntPreference(kViewsSection + name, kVisibleKey, 0);
        const int item = m_views.InsertItem(m_views.GetItemCount(), name.c_str());
        // The record pointer is kept as item data, so SavePrefs can rebuild each item's key from
        // it.
        m_views.SetItemData(item, reinterpret_cast<DWORD_PTR>(record));
        m_views.SetCheck(item, visible ? 1 : 0);
    }
    // All three switches default to on, and any nonzero stored value reads as TRUE.
    m_bAutoRewind = LoadIntPreference("Sequencer", "AutoRewind", 1) ? TRUE : FALSE;
    m_bFollowScore = LoadIntPreference("Settings", "FollowScore", 1) ? TRUE : FALSE;
    m_bPlayNotes = LoadIntPreference("Settings", "PlayNotes", 1) ? TRUE : FALSE;
    m_bLoaded = true;
}

void CPrefsPgGeneral::SavePrefs() {
    for (int item = 0; item < m_views.GetItemCount(); ++item) {
        const auto* record = reinterpret_cast<const CPluginView*>(m_views.GetItemData(item));
        // Items whose data holds no record are skipped and not saved.
        if (record)
            SaveIntPreference(kViewsSection + MenuName(*record), kVisibleKey, m_views.GetCheck(item) ? 1 : 0);
    }
    // Written as 0 or 1 from the members, which hold what DoDataExchange last read from the boxes.
    SaveIntPreference("Sequencer", "AutoRewind", m_bAutoRewind ? 1 : 0);
    SaveIntPreference("Settings", "FollowScore", m_bFollowScore ? 1 : 0);
    SaveIntPreference("Settings", "PlayNotes", m_bPlayNotes ? 1 : 0);
}

void CPrefsPgGeneral::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREFS_AUTOREWIND, m_bAutoRewind);
    DDX_Check(pDX, IDC_PREFS_FOLLOWSCORE, m_bFollowScore);
    DDX_Check(pDX, IDC_PREFS_PLAYNOTES, m_bPlayNotes);
}

// Every switch click marks the page modified; the values themselves move only on exchange.
void CPrefsPgGeneral::OnSwitchClicked() {
    SetModified(TRUE);
}

void CPrefsPgGeneral::OnViewChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Only a check that changed is a change of the page: selecting an item is not.
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // XOR leaves the bits that changed, and the mask keeps only the check image, so a change of
    // LVIS_SELECTED alone gives zero and is ignored.
    if (m_bLoaded && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
        SetModified(TRUE);
}
