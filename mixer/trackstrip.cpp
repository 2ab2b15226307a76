/*
 * Builds one mixer strip from a registered dialog template, and takes its fader, meter and
 * button-group placeholders over in CreateStrip. User actions become track states sent to the
 * container's sequence performance through SendTrackState, or selection states applied to the
 * active document. States coming back arrive through the container and change the controls through
 * SetVolume, SetActive and SetRecordMode without sending anything. The meter's colour is derived
 * from the button group's record and active flags whenever either changes. The all-track menu
 * commands loop over the container's strips, so each strip sends its own track number.
 */
#include "mixer/trackstrip.h"

#include "interface/controls/imagemgr.h"
#include "interface/document/opusdoc.h"
#include "interface/document/pagebases.h"
#include "interface/document/resourcemodule.h"
#include "mixer/levelmeter.h"
#include "mixer/masterview.h"
#include "platform/ui/edge.h"
#include "model/appstates.h"
#include "platform/core/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/paint.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/uiresources.h"
#include "sequencer/enginestates.h"
#include "sequencer/sequence.h"


#include <algorithm>
#include <cmath>

namespace {

// One strip: the name above, the fader and the meter side by side, the
// three buttons below (66 x 117 pixels in the mixer's dialog font).
const DialogTemplate kTrackTemplate = {"", {
    {IDC_TRACK_NAME, DialogControlKind::Static, "Track 1", {2, 2, 40, 8}},
    {IDC_TRACK_VOLUME, DialogControlKind::Custom, "", {3, 11, 16, 45}},
    {IDC_TRACK_METER, DialogControlKind::Custom, "", {24, 11, 10, 45}},
    {IDC_TRACK_STATE, DialogControlKind::Custom, "", {4, 60, 32, 8}},
}, {44, 72}, {}, WS_CHILD};
// Registered under the id the constructor passes to CFormView, so the form's controls come from
// this template; CreateStrip then takes the three custom placeholders over.
DIALOG_RESOURCE(IDD_MIXER_TRACK, kTrackTemplate);

const MenuTemplate kTrackMenu = {{
    {MF_POPUP, 0, "Track", {
        {MF_STRING, ID_TRACK_MUTE, "&Mute"},
        {MF_STRING, ID_TRACK_SOLO, "&Solo"},
        {MF_SEPARATOR},
        {MF_STRING, ID_TRACK_MUTE_ALL, "M&ute All Tracks"},
        {MF_STRING, ID_TRACK_RESET_ALL, "R&eset All Tracks"},
        {MF_STRING, ID_TRACK_SELECT_ALL, "Select A&ll Tracks"},
        {MF_SEPARATOR},
        {MF_STRING, ID_MIXER_ADD_STAFF, "Add &Staff..."},
        {MF_STRING, ID_MIXER_REMOVE_STAFF, "Remove S&taff..."},
        {MF_STRING, ID_MIXER_CHANGE_STAFF, "&Change Staff..."},
        {MF_SEPARATOR},
        {MF_STRING, ID_MIXER_ADD_MEASURES, "Add &Measures..."},
        {MF_STRING, ID_MIXER_REMOVE_MEASURES, "Remove Meas&ures..."},
        {MF_SEPARATOR},
        {MF_STRING, ID_MIXER_PROPERTIES, "&Properties"},
    }},
}};
// OnContextMenu loads this menu and shows only its first popup; commands return to the strip
// because the strip is passed as the owner.
MENU_RESOURCE(IDR_MIXER_TRACK_MENU, kTrackMenu);

STRING_TABLE({IDC_TRACK_VOLUME, "Change volume\nVolume"},
             {ID_TRACK_MUTE_ALL, "Mute all tracks\nMute all tracks"},
             {ID_TRACK_SOLO_ALL, "Set all tracks to solo mode\nSolo all tracks"},
             {ID_TRACK_RESET_ALL, "Reset mute and solo of all tracks\nReset all tracks"},
             {ID_TRACK_SELECT_ALL, "Select all tracks\nSelect all tracks"});

// The fader's pictures in the image manager; the three key colours become
// the system's button colours.
constexpr UINT kFaderTrack = 5140;
constexpr UINT kFaderThumb = 5141;
const CRect kFaderPath(4, 0, 20, 63);
const CPoint kFaderOffset(7, 7);
// The fader's value on creation: GetVolume turns it into (1 - 0.75) x 127 = 31.75, truncated to
// 31.
constexpr double kStartValue = 0.75;
// The volume range is 0 to 127 at both ends of the conversion.
constexpr int kMaxVolume = 127;

}  // namespace

IMPLEMENT_DYNCREATE(CMixerTrackView, CFormView)

BEGIN_MESSAGE_MAP(CMixerTrackView, CFormView)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_VSCROLL, &CMixerTrackView::OnVScrollMessage)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CMixerTrackView::OnToolTipNotify)
    ON_COMMAND(ID_TRACK_MUTE, &CMixerTrackView::OnMute)
    ON_COMMAND(ID_TRACK_SOLO, &CMixerTrackView::OnSolo)
    ON_COMMAND(ID_TRACK_MUTE_ALL, &CMixerTrackView::OnMuteAll)
    ON_COMMAND(ID_TRACK_SOLO_ALL, &CMixerTrackView::OnSoloAll)
    ON_COMMAND(ID_TRACK_RESET_ALL, &CMixerTrackView::OnResetAll)
    ON_COMMAND(ID_TRACK_SELECT_ALL, &CMixerTrackView::OnSelectAll)
    ON_COMMAND_RANGE(ID_MIXER_ADD_STAFF, ID_MIXER_REMOVE_MEASURES, &CMixerTrackView::OnMainWindowCommand)
    ON_COMMAND_RANGE(ID_MIXER_PROPERTIES, ID_MIXER_PROPERTIES, &CMixerTrackView::OnMainWindowCommand)
END_MESSAGE_MAP()

CMixerTrackView::CMixerTrackView() : CFormView(IDD_MIXER_TRACK), m_meter(std::make_unique<CLevelMeter>()) {}

// The unique_ptr frees the meter; the slider and the button group are plain members.
CMixerTrackView::~CMixerTrackView() = default;

BOOL CMixerTrackView::CreateStrip(CTrackStripList* list, const CRect& rect, UINT id) {
    // Only a failure to create the window fails the strip; controls whose placeholders are missing
    // are left unset without failing.
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, list, id, nullptr))
        return FALSE;
    // The pictures are the mixer library's.
    SetResourceModule(MIXER_LIBRARY);
    MCImageMgr* images = MCImageMgr::GetImageMgr();
    for (UINT picture : {kFaderTrack, kFaderThumb})
        images->AddImage(picture, ART_FACE_KEY, ART_HIGHLIGHT_KEY, ART_SHADOW_KEY);
    // The images and the 0.75 start value are set only when the slider took its placeholder over.
    if (m_volume.SubclassSlider(IDC_TRACK_VOLUME, this, MCSlider::VERTICAL)) {
        m_volume.SetImageInfo(kFaderTrack, kFaderThumb, kFaderPath, kFaderOffset);
        m_volume.SetValue(kStartValue);
    }
    m_meter->SubclassMeter(IDC_TRACK_METER, this);
    m_state.SubclassTrackState(IDC_TRACK_STATE, this);
    ResetResourceModule();   // nothing when the switch did not happen
    EnableToolTips(TRUE);
    // Sets the first colour: record 0 and active 1 give green.
    UpdateMeterColour();
    return TRUE;
}

CTrackStripList* CMixerTrackView::GetStripList() const {
    return dynamic_cast<CTrackStripList*>(GetParent());
}

void CMixerTrackView::SendTrackState(unsigned code, int value) {
    CTrackStripList* list = GetStripList();
    // With no container, or a container whose mixer has no sequence, the state is applied to a
    // null performance.
    CSequence* sequence = list ? list->GetSequence() : nullptr;
    auto* state = new SCTrack(code);   // the state manager deletes it
    // Track numbers start at 1; CTrackStripList::OnTrackState subtracts 1 to find the strip again.
    state->SetTrack(m_nTrack);
    state->SetTrackType(TT_STAFF);
    state->SetValue(value);
    state->SetAsynchronous(0);
    state->Apply(sequence ? sequence->GetPerformance() : nullptr);
}

// Changes neither the name nor any control; callers set those separately.
void CMixerTrackView::SetTrack(int track, ECBase* staff) {
    m_nTrack = track;
    m_pStaff = staff;
}

void CMixerTrackView::SetName(const std::string& text) {
    // Before the form's controls exist, setting does nothing and GetName returns an empty string.
    if (CWnd* name = GetDlgItem(IDC_TRACK_NAME))
        name->SetWindowText(text.c_str());
}

std::string CMixerTrackView::GetName() const {
    std::string text;
    if (CWnd* name = GetDlgItem(IDC_TRACK_NAME))
        name->GetWindowText(text);
    return text;
}

void CMixerTrackView::SetVolume(int volume) {
    // For example, 127 becomes value 0 (the top), 0 becomes value 1 (the bottom), and 200 is
    // clamped to 127 first.
    const int shown = std::clamp(volume, 0, kMaxVolume);
    m_volume.SetValue(1.0 - static_cast<double>(shown) / kMaxVolume);
}

int CMixerTrackView::GetVolume() const {
    // The cast truncates: a value of 0.75 gives 31, not 32.
    return static_cast<int>((1.0 - m_volume.GetValue()) * kMaxVolume);
}

void CMixerTrackView::SetMarked(int marked) {
    const BYTE flag = static_cast<BYTE>(marked != 0);
    if (flag == m_bMarked)
        return;
    m_bMarked = flag;
    // Only the edge is redrawn, at once through a client DC rather than by invalidating the whole
    // form.
    if (GetSafeHwnd()) {
        CClientDC dc(this);
        DrawStripEdge(dc);
    }
}

void CMixerTrackView::SetActive(int active) {
    m_state.SetActive(active);
    UpdateMeterColour();
}

void CMixerTrackView::SetRecordMode(int recordMode) {
    m_state.SetRecordMode(recordMode);
    UpdateMeterColour();
}

COLORREF CMixerTrackView::GetMeterColour() const {
    // Record mode outranks the active state: record 1 gives red whatever the active flag holds.
    if (m_state.GetRecordMode())
        return METER_RED;
    return m_state.GetActiveState() ? METER_GREEN : METER_GREY;
}

void CMixerTrackView::UpdateMeterColour() {
    // The meter methods do nothing until the meter has taken its placeholder over.
    if (m_meter->GetSafeHwnd())
        m_meter->SetLitColour(GetMeterColour());
}

void CMixerTrackView::SetLevel(float level) {
    if (m_meter->GetSafeHwnd())
        m_meter->Update(level, true);
}

void CMixerTrackView::ResetLevel() {
    if (m_meter->GetSafeHwnd())
        m_meter->Reset(true);
}

BOOL CMixerTrackView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    // The slider reports through WM_COMMAND with its notification in the high word; any of the 16
    // codes from MCSN_CHANGING sends the current volume, so volume states go out repeatedly while
    // the fader moves.
    if (LOWORD(wParam) == IDC_TRACK_VOLUME && code >= MCSN_CHANGING && code <= MCSN_CHANGING + 0xF) {
        SendTrackState(STATE_TRACK_VOLUME, GetVolume());
        return TRUE;
    }
    return CFormView::OnCommand(wParam, lParam);
}

LRESULT CMixerTrackView::OnVScrollMessage(WPARAM, LPARAM) {
    // Scroll messages from the fader send the volume too, so both notification paths reach the
    // sequence.
    SendTrackState(STATE_TRACK_VOLUME, GetVolume());
    return 0;
}

BOOL CMixerTrackView::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return PageControlTip(pNMHDR, pResult, true);
}

void CMixerTrackView::OnPaint() {
    CPaintDC dc(this);
    // The form's controls paint themselves; the strip draws only its edge, which reflects the
    // marked flag.
    DrawStripEdge(dc);
}

void CMixerTrackView::DrawStripEdge(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    if (m_bMarked)
        DrawSunkenEdge(dc, client);
    else
        DrawRaisedEdge(dc, client);
}

void CMixerTrackView::OnLButtonDown(UINT, CPoint) {
    // A right click selects as well; the menu follows through WM_CONTEXTMENU.
    SendSelection();
}

void CMixerTrackView::OnRButtonDown(UINT, CPoint) {
    SendSelection();
}

void CMixerTrackView::SendSelection() {
    MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
    if (!doc)
        return;
    // GetKeyState is negative while Ctrl is held, which adds this staff to the selection instead
    // of replacing it.
    const unsigned code = GetKeyState(VK_CONTROL) < 0 ? STATE_SELECTION_ADD : STATE_SELECTION_REPLACE;
    (new SCSelection(code, m_pStaff))->Apply(doc->GetBaseEvent());
}

void CMixerTrackView::OnContextMenu(CWnd*, CPoint point) {
    std::unique_ptr<CMenu> menu = LoadMenu(IDR_MIXER_TRACK_MENU);
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    // The checks mirror the buttons, and OnMute and OnSolo send the opposite of these same states.
    popup->CheckMenuItem(ID_TRACK_MUTE, m_state.GetMuteState() ? MF_CHECKED : MF_UNCHECKED);
    popup->CheckMenuItem(ID_TRACK_SOLO, m_state.GetSoloState() ? MF_CHECKED : MF_UNCHECKED);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CMixerTrackView::OnMute() {
    // The button is not changed here; it follows when the state comes back through the container's
    // OnTrackState and SetMuted.
    SendTrackState(STATE_TRACK_MUTE, !m_state.GetMuteState());
}

void CMixerTrackView::OnSolo() {
    SendTrackState(STATE_TRACK_SOLO, !m_state.GetSoloState());
}

void CMixerTrackView::OnMuteAll() {
    // Includes this strip: each strip sends its own track number.
    if (CTrackStripList* list = GetStripList())
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetStrip(i)->SendTrackState(STATE_TRACK_MUTE, 1);
}

void CMixerTrackView::OnSoloAll() {
    if (CTrackStripList* list = GetStripList())
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetStrip(i)->SendTrackState(STATE_TRACK_SOLO, 1);
}

void CMixerTrackView::OnResetAll() {
    if (CTrackStripList* list = GetStripList())
        for (int i = 0; i < list->GetCount(); ++i) {
            // Each strip sends two states, mute off and then solo off.
            list->GetStrip(i)->SendTrackState(STATE_TRACK_MUTE, 0);
            list->GetStrip(i)->SendTrackState(STATE_TRACK_SOLO, 0);
        }
}

void CMixerTrackView::OnSelectAll() {
    MCOpusDoc* doc = MCOpusDoc::GetActiveDoc();
    CTrackStripList* list = GetStripList();
    // Without a document there is no selection to change.
    if (!doc || !list)
        return;
    // One replacing selection holding every strip's staff, applied once.
    auto* selection = new SCSelection(STATE_SELECTION_REPLACE);
    for (int i = 0; i < list->GetCount(); ++i)
        selection->AddToSelection(list->GetStrip(i)->GetStaff());
    selection->Apply(doc->GetBaseEvent());
}

void CMixerTrackView::OnMainWindowCommand(UINT nID) {
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, nID, 0);
}
