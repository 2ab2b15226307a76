#include "mixer/mixerwnd.h"

#include "interface/document/opusdoc.h"
#include "interface/document/resourcemodule.h"
#include "mixer/masterview.h"
#include "model/appstates.h"
#include "model/command.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/preferences.h"
#include "model/staff.h"
#include "model/states.h"
#include "model/voicetrackactions.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/devices/records.h"
#include "platform/ui/app.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/help.h"
#include "platform/ui/metrics.h"
#include "platform/ui/uiresources.h"
#include "sequencer/enginestates.h"
#include "sequencer/levels.h"
#include "sequencer/performer.h"
#include "sequencer/sequence.h"
#include "sequencer/trackperformer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The placeholders keep the strips' places: one strip's size, and the
// master strip's rectangle at the right.
const DialogTemplate kMixerTemplate = {"Mixer", {
    {IDC_MIXER_STRIP, DialogControlKind::Static, "", {4, 4, 44, 72}},
    {IDC_MIXER_MASTER, DialogControlKind::Static, "", {246, 4, 112, 66}},
}, {360, 80}};
DIALOG_RESOURCE(IDD_MIXER, kMixerTemplate);

STRING_TABLE({IDD_MIXER, "Mixer"}, {IDS_MIXER_TRACK, "Track %d"});

// The mixer's own context menu: the staff and measure commands and the
// properties, which the main window carries out.
const MenuTemplate kMixerMenu = {{
    {MF_POPUP, 0, "Mixer", {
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
MENU_RESOURCE(IDR_MIXER_MENU, kMixerMenu);

const char* const kMixerSection = "Components\\Mixer";
// The bar styles of the docked mixer: on the bottom edge with its borders,
// tips, fly-by prompts, sizable when floating.
constexpr DWORD kMixerBarStyle = 0xA874;
// Help of the mixer window.
constexpr DWORD kMixerHelp = 0x21400;
// Room between the strips, the master strip and the window's edges.
constexpr int kMargin = 5;
// Edit kinds of 1200 that concern the strips: a staff's name text changed,
// the staves reordered.
constexpr int kEditStaffName = 105;
constexpr int kEditStaffOrder = 107;
// The track a voice/track word without a track reads as.
constexpr int kNoTrack = 2047;

// The rectangle of `child` in `parent`'s client coordinates.
CRect ChildRect(const CWnd& parent, const CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    parent.ScreenToClient(&corners[0]);
    parent.ScreenToClient(&corners[1]);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// The track number of `event`'s voice/track word, or of the first event above
// it that has one.
int TrackOf(ECBase* event) {
    ACGetVoiceTrack find;
    find.Apply(event);
    return find.GetVoiceTrack().GetTrack();
}

// The staff `event` lies in (itself for a staff), or null.
ECBase* EnclosingStaff(ECBase* event) {
    // Staves lie a few levels up; a bound keeps a damaged tree from looping.
    for (int depth = 0; event && depth < 64; ++depth) {
        if (event->GetClassType() == ET_STAFF)
            return event;
        MCEventList* parents = event->GetParents();
        event = parents && !parents->IsEmpty() ? static_cast<ECBase*>(parents->GetHead()) : nullptr;
    }
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMixerWnd, MCToolWnd)
    ON_MESSAGE(WM_INITIALUPDATE, &CMixerWnd::OnInitialUpdate)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_COMMAND_RANGE(ID_MIXER_ADD_STAFF, ID_MIXER_REMOVE_MEASURES, &CMixerWnd::OnMainWindowCommand)
    ON_COMMAND_RANGE(ID_MIXER_PROPERTIES, ID_MIXER_PROPERTIES, &CMixerWnd::OnMainWindowCommand)
    ON_MESSAGE(WM_COMMANDHELP, &CMixerWnd::OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, &CMixerWnd::OnHelpHitTest)
END_MESSAGE_MAP()

CMixerWnd::CMixerWnd(CWnd* frame, CWnd* mdiClient) : MCToolWnd(frame), m_pMDIClient(mdiClient) {
    InitToolLayout(frame, IDD_MIXER);
}

CMixerWnd::~CMixerWnd() {
    if (m_nMonitorTag)
        if (CPortavel* portavel = CPortavel::GetPortavel())
            portavel->StopMidiRecording(m_nMonitorTag);
    m_nMonitorTag = 0;
    m_trackList.RemoveAll();
    m_trackList.DestroyWindow();
}

int CMixerWnd::InitToolLayout(CWnd* pParent, UINT nID) {
    if (!MCToolWnd::InitToolLayout(pParent, nID))
        return 0;
    m_trackList.CreateList(this, CRect(0, 0, 0, 0), IDC_MIXER_STRIPS);
    SetBarStyle(kMixerBarStyle);
    EnableDocking(CBRS_ALIGN_BOTTOM);
    if (CWnd* master = GetDlgItem(IDC_MIXER_MASTER)) {
        m_rectMaster = ChildRect(*this, *master);
        master->ShowWindow(SW_HIDE);
        auto* view = new CMixerMasterView;   // deletes itself with its window
        if (view->Create(this, m_rectMaster)) {
            m_pMasterView = view;
            view->ShowWindow(SW_SHOW);
        } else {
            delete view;
        }
    }
    if (CWnd* strip = GetDlgItem(IDC_MIXER_STRIP)) {
        CRect client;
        strip->GetClientRect(&client);
        m_sizeStrip = CSize(client.Width(), client.Height());
        strip->ShowWindow(SW_HIDE);
    }
    m_trackList.SetStripSize(m_sizeStrip);
    // Two thirds of the MDI client wide; one strip with its scroll bar high.
    m_nBarWidth = static_cast<int>(0.667 * SizeToMdi().cx);
    m_nBarHeight = GetSystemMetrics(SM_CYHSCROLL) + m_sizeStrip.cy + 2 * GetSystemMetrics(SM_CYEDGE) + 10;
    m_nDefaultWidth = m_nBarWidth;
    m_nDefaultHeight = m_nBarHeight;
    m_sizeDefault = CSize(m_nBarWidth, m_nBarHeight);
    LoadPrefs(kMixerSection);
    OnUpdate(STATE_SELECTION_ACTIVATE, nullptr);
    StartTimer();
    // Without a device library there is no input to watch.
    if (CPortavel* portavel = CPortavel::GetPortavel(); portavel && !m_nMonitorTag)
        m_nMonitorTag = portavel->StartMidiRecording(&CMixerWnd::MidiInputProc, this);
    m_bReady = true;
    CRect client;
    GetClientRect(&client);
    OnSize(0, client.Width(), client.Height());
    return 1;
}

void CMixerWnd::LoadPrefs(const char* section) {
    // A width no desktop could show (a damaged profile) keeps the default.
    m_nBarWidth = LoadIntPreference(section, "FloatWidth", m_nDefaultWidth, 1, GetDesktopReach().x);
    if (CFrameWnd* frame = GetParentFrame()) {
        // Hidden until a command or the frame's saved bar layout shows it, as
        // the other tool windows: made before the frame shows, it has no
        // width to take yet, and View › Mixer shows what its check mark says.
        ShowWindow(SW_HIDE);
        DockControlBar(frame, this, AFX_IDW_DOCKBAR_BOTTOM);
    }
}

void CMixerWnd::SavePrefs(const char* section) {
    SaveIntPreference(section, "FloatWidth", m_nBarWidth);
}

LRESULT CMixerWnd::OnInitialUpdate(WPARAM, LPARAM) {
    UpdateDocument(MCOpusDoc::GetActiveDoc(), true);
    return 0;
}

void CMixerWnd::OnDestroy() {
    StopTimer();
    SavePrefs(kMixerSection);
    // The strips and the master go with their windows; nothing here may use them after.
    m_trackList.RemoveAll();
    if (m_pMasterView) {
        m_pMasterView->DestroyWindow();
        m_pMasterView = nullptr;
    }
    MCToolWnd::OnDestroy();
}

CSize CMixerWnd::SizeToMdi() {
    if (m_pMDIClient && m_pMDIClient->GetSafeHwnd()) {
        CRect client;
        m_pMDIClient->GetClientRect(&client);
        return CSize(client.Width(), m_nBarHeight);
    }
    return CSize(m_nBarWidth, m_nBarHeight);
}

CSize CMixerWnd::CalcFixedLayout(BOOL, BOOL) {
    if (!IsFloating()) {
        const CSize size = SizeToMdi();
        m_nBarWidth = size.cx;
        m_nBarHeight = size.cy;
    }
    return CSize(m_nBarWidth, m_nBarHeight);
}

CSize CMixerWnd::CalcDynamicLayout(int nLength, DWORD dwMode) {
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        m_sizeDocked = SizeToMdi();
        return m_sizeDocked;
    }
    if (dwMode & LM_MRUWIDTH)
        return CSize(m_nBarWidth, m_nBarHeight);
    // A width asked is the new floating width, never so narrow that the
    // master strip and one track strip do not fit; none asked (-1) keeps it.
    if (!(dwMode & LM_LENGTHY) && nLength > 0)
        m_nBarWidth = std::max(nLength, m_rectMaster.Width() + m_sizeStrip.cx + 2 * kMargin);
    return CSize(m_nBarWidth, m_nBarHeight);
}

void CMixerWnd::OnSize(UINT nType, int cx, int cy) {
    MCToolWnd::OnSize(nType, cx, cy);
    if (!m_bReady)
        return;
    CRect client(0, 0, cx, cy);
    // The strips fill the room left of the master strip, 5 pixels in.
    CRect strips(client.left, client.top, client.right - m_rectMaster.Width(), client.bottom);
    strips.DeflateRect(kMargin, kMargin);
    if (m_trackList.GetSafeHwnd()) {
        m_trackList.MoveWindow(strips.left, strips.top, std::max(0, strips.Width()), std::max(0, strips.Height()));
        m_trackList.UpdateScrollBar();
    }
    if (m_pMasterView)
        m_pMasterView->MoveWindow(client.right - m_rectMaster.Width(), client.top, m_rectMaster.Width(),
                                  m_rectMaster.Height());
}

// ---- the document and its strips -----------------------------------------------------

void CMixerWnd::UpdateDocument(MCOpusDoc* doc, bool rebuild) {
    m_pDocument = doc;
    m_pSequence = doc ? doc->GetSequence() : nullptr;
    m_pConductor = m_pSequence ? m_pSequence->GetConductor() : nullptr;
    if (!rebuild)
        return;
    if (m_pDocument)
        UpdateTracks();
    else
        ClearTracks();
}

void CMixerWnd::UpdateTracks() {
    if (!BeginRebuild())
        return;
    ++m_nRebuilds;
    if (m_pMasterView && m_pSequence)
        m_pMasterView->SetSpeed(m_pSequence->GetPlaybackSpeed());
    const int count = m_pConductor ? m_pConductor->GetMaxTrackNumber(TRACK_STAFF) : 0;
    if (count <= 0) {
        RemoveStrips();
    } else {
        SetRedraw(FALSE);
        m_trackList.SetCount(count);
        for (int track = 1; track <= count; ++track)
            FillStrip(track);
        SetRedraw(TRUE);
        Invalidate();
        m_trackList.UpdateScrollBar();
        MarkSelection();
    }
    EndRebuild();
}

void CMixerWnd::ClearTracks() {
    if (!BeginRebuild())
        return;
    RemoveStrips();
    EndRebuild();
}

bool CMixerWnd::BeginRebuild() {
    if (m_bRebuilding) {
        m_bRebuildAgain = true;
        return false;
    }
    m_bRebuilding = true;
    return true;
}

void CMixerWnd::EndRebuild() {
    m_bRebuilding = false;
    // What was asked meanwhile is done now, for the document bound by now.
    if (std::exchange(m_bRebuildAgain, false)) {
        if (m_pDocument)
            UpdateTracks();
        else
            ClearTracks();
    }
}

void CMixerWnd::RemoveStrips() {
    m_trackList.RemoveAll();
    m_trackList.UpdateScrollBar();
    if (m_pMasterView) {
        m_pMasterView->SetSpeed(1.0);
        m_pMasterView->SetTempo(0);
    }
}

void CMixerWnd::UpdateTrack(int track) {
    if (m_bRebuilding) {
        m_bRebuildAgain = true;   // the strips are being made again: that one follows
        return;
    }
    FillStrip(track);
}

void CMixerWnd::FillStrip(int track) {
    CMixerTrackView* strip = m_trackList.GetStrip(track - 1);
    if (!strip || !m_pConductor)
        return;
    ECTrack* staff = m_pConductor->GetTrack(TRACK_STAFF, track, 0);
    strip->SetTrack(track, staff);
    strip->SetMarked(0);
    auto* data = dynamic_cast<DCsqTrack*>(DCsqBase::GetPerformer(staff, 0));
    std::string name = data ? data->GetTrackName() : std::string();
    if (name.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, LoadString(IDS_MIXER_TRACK).c_str(), track);
        name = text;
    }
    strip->SetName(name);
    if (!data)
        return;
    strip->SetVolume(static_cast<int>(std::lround(data->GetTrackGain() * 100)));
    strip->GetTrackState().SetMuted(data->IsMuted());
    strip->GetTrackState().SetSoloed(data->IsSoloed());
    strip->SetActive(data->IsActive());
}

void CMixerWnd::MarkSelection() {
    if (m_pDocument)
        m_trackList.MarkSelection(m_pDocument);
}

// ---- the routed states -----------------------------------------------------------------

// Code                          Action
// 0, 1, 2 (SCMaster)            to the master strip
// 500 (SCCommand)               with a document: rebuild once when a command adds
//                               (4) or removes (10) a track
// 1200 (SCEventEdit)            OnEventsEdited
// 1300, 1301, 1704              bind the active document and rebuild
// 1303                          unbind and clear, when the document shown closes
// 1700-1703 (SCSelection)       re-mark, unless the selection is a dynamic one
// 3300, 3301                    meters to zero
// 3400, 3401, 3403-3405         to the strips (3402 is the sequence's alone),
//                               when they are the document shown's
void CMixerWnd::OnUpdate(long code, CObject* state) {
    // A state another document's performance sent (a document closing in
    // the background, its tracks muted) is not this mixer's.
    const auto* sent = dynamic_cast<SCBase*>(state);
    const bool fromOther = sent && sent->GetTarget() && m_pDocument && sent->GetTarget() != m_pDocument->GetBaseEvent();
    switch (code) {
    case STATE_MASTER_VOLUME:
    case STATE_MASTER_SPEED:
    case STATE_MASTER_TEMPO:
        if (m_pMasterView)
            m_pMasterView->OnMasterState(code, dynamic_cast<SCMaster*>(state));
        break;
    case STATE_COMMANDS_DONE:
        if (auto* done = dynamic_cast<SCCommand*>(state); done && m_pDocument) {
            MCPtrList& commands = done->GetCommands();
            for (POSITION pos = commands.GetHeadPosition(); pos;) {
                const int id = static_cast<CCBase*>(commands.GetNext(pos))->GetCommandId();
                if (id == CMD_ADDTRACK || id == CMD_REMOVETRACK) {
                    UpdateTracks();
                    break;
                }
            }
        }
        break;
    case STATE_EVENTS_EDITED:
        if (auto* edit = dynamic_cast<SCEventEdit*>(state); edit && m_pDocument)
            OnEventsEdited(*edit);
        break;
    case STATE_FILE_NEW:
    case STATE_FILE_OPENED:
    case STATE_SELECTION_ACTIVATE:
        UpdateDocument(MCOpusDoc::GetActiveDoc(), true);
        break;
    case STATE_FILE_CLOSED:
        if (!fromOther)
            UpdateDocument(nullptr, true);
        break;
    case STATE_SELECTION_CLEAR:
    case STATE_SELECTION_REPLACE:
    case STATE_SELECTION_ADD:
    case STATE_SELECTION_REMOVE:
        // A dynamic selection (one that follows the pointer) leaves the marks.
        if (auto* selection = dynamic_cast<SCSelection*>(state); selection && !selection->IsDynamic())
            MarkSelection();
        break;
    case STATE_PERFORM_STOP:
    case STATE_PERFORM_PAUSE:
        ResetMeters();
        break;
    case STATE_TRACK_MUTE:
    case STATE_TRACK_SOLO:
    case STATE_TRACK_ACTIVE:
    case STATE_TRACK_RECORDING:
    case STATE_TRACK_VOLUME:
        if (auto* track = dynamic_cast<SCTrack*>(state); track && !fromOther)
            m_trackList.OnTrackState(code, track);
        break;
    default:
        break;
    }
}

void CMixerWnd::OnEventsEdited(SCEventEdit& edit) {
    bool staffChanged = false;
    MCPtrList& items = edit.GetEditList();
    for (POSITION pos = items.GetHeadPosition(); pos;) {
        auto* item = static_cast<SCEventEditItem*>(items.GetNext(pos));
        ECBase* event = item->GetEvent();
        if (!event)
            continue;
        if (event->GetClassType() == ET_STAFF) {
            const int track = TrackOf(event);
            if (track != kNoTrack)
                UpdateTrack(track);
            staffChanged = true;
        } else if (item->GetEditCode() == kEditStaffName) {
            // The staff's own name, on the strip of the text's track.
            auto* data = dynamic_cast<DCsqTrack*>(DCsqBase::GetPerformer(EnclosingStaff(event), 0));
            const MCVoiceTrack* word = event->GetVoiceTrack();
            const int track = word ? word->GetTrack() : kNoTrack;
            if (CMixerTrackView* strip = m_trackList.GetStrip(track - 1); strip && data)
                strip->SetName(data->GetTrackName());
        } else if (item->GetEditCode() == kEditStaffOrder) {
            UpdateTracks();
        }
    }
    if (staffChanged)
        MarkSelection();
}

void CMixerWnd::ResetMeters() {
    if (!MCOpusDoc::GetActiveDoc())
        return;
    if (m_pMasterView)
        m_pMasterView->ResetLevel();
    const int count = m_pConductor ? m_pConductor->GetMaxTrackNumber(TRACK_STAFF) : 0;
    for (int i = 0; i < count; ++i)
        if (CMixerTrackView* strip = m_trackList.GetStrip(i))
            strip->ResetLevel();
}

// ---- the meter timer and the MIDI In lamp ------------------------------------------------

void CMixerWnd::StartTimer() {
    if (!m_nTimer && GetSafeHwnd())
        m_nTimer = SetTimer(MIXER_TIMER, MIXER_TIMER_MS);
}

void CMixerWnd::StopTimer() {
    if (m_nTimer && GetSafeHwnd())
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CMixerWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
    MCToolWnd::OnShowWindow(bShow, nStatus);
    if (bShow)
        StartTimer();
    else
        StopTimer();
}

void CMixerWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != MIXER_TIMER) {
        MCToolWnd::OnTimer(nIDEvent);
        return;
    }
    if (m_pSequence) {
        // Level i is track i's; entry 0 is no track's.
        const std::vector<float>& levels = m_pSequence->GetMeterLevelMgr()->GetCurrentLevels();
        float master = 0;
        for (size_t i = 1; i < levels.size(); ++i) {
            CMixerTrackView* strip = m_trackList.GetStrip(static_cast<int>(i) - 1);
            if (!strip)
                continue;
            strip->SetLevel(levels[i]);
            if (strip->GetTrackState().GetActiveState())
                master = std::max(master, levels[i]);
        }
        if (m_pMasterView)
            m_pMasterView->SetLevel(master);
    }
    if (m_pMasterView) {
        if (++m_nLampTicks % 2 == 0)
            m_pMasterView->LampOff();
        // Input since the last tick lights the lamp until the next second tick.
        if (m_bInput.exchange(false))
            m_pMasterView->LampOn();
    }
    StartTimer();
}

void CMixerWnd::MidiInputProc(void* user, int, CPVEventData* event) {
    if (!event || (event->type != PV_EVENT_SHORT && event->type != PV_EVENT_SYSEX))
        return;
    static_cast<CMixerWnd*>(user)->m_bInput.store(true);
}

// ---- commands, the menu and help ------------------------------------------------------

void CMixerWnd::OnContextMenu(CWnd*, CPoint point) {
    if (!MCOpusDoc::GetActiveDoc())
        return;
    std::unique_ptr<CMenu> menu = LoadMenu(IDR_MIXER_MENU);
    if (CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CMixerWnd::OnMainWindowCommand(UINT nID) {
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, nID, 0);
}

LRESULT CMixerWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(lParam ? static_cast<DWORD_PTR>(lParam) : kMixerHelp);
    return TRUE;
}

LRESULT CMixerWnd::OnHelpHitTest(WPARAM, LPARAM) {
    return kMixerHelp;
}
