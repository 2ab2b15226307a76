// The main frame's status bar: the texts of the status, transport and mode
// panes, and the progress control of a running task.
#include "app/mainstatusbar.h"

#include "app/mainbars.h"
#include "model/appstates.h"
#include "model/event.h"
#include "platform/core/format.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/frame.h"
#include "platform/ui/scrollctrl.h"
#include "sequencer/enginestates.h"
#include "sequencer/midifilters.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {

// Pane indices, in the order SetIndicators makes the panes from kIndicators.
enum : int { PANE_MESSAGE = 0, PANE_STATUS = 1, PANE_TRANSPORT = 2, PANE_MODE = 3 };

constexpr UINT kIndicators[4] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
// Widths by pane index; pane 0's zero is never applied, since CreateBar sets widths only from pane
// 1 on.
constexpr int kPaneWidths[4] = {0, 150, 100, 150};

// The progress control starts this far after the task's text and is this wide.
constexpr int kProgressGap = 10;
constexpr int kProgressWidth = 200;

// Ids 500 to 502 are the mode texts, 510 to 512 the transport texts, and 513 to 517 the device
// warnings. 501, 514, 515 and 517 take one string through %s.
STRING_TABLE({500, "Select Mode"}, {501, "Insert %s"}, {502, "Erase Mode"}, {510, "Playing"},
             {511, "Playing (Paused)"}, {512, "Recording"},
             {513, "No MIDI output device was found: playing makes no sound."},
             {514, "The MIDI output \"%s\" could not be opened: playing makes no sound."},
             {515, "The MIDI output \"%s\" could not open a sound card: playing makes no sound."},
             {516, "No MIDI input device was found: recording takes in nothing."},
             {517, "The MIDI input \"%s\" could not be opened: recording takes in nothing."});

// Whether any MIDI or wave output of the device library is open and heard now.
bool AnyOutputHeard(CPortavel& devices) {
    // Returns at the first heard output of either kind, so a heard wave output alone counts as
    // sound even with no MIDI output.
    for (int kind : {PV_MIDI, PV_WAVE})
        for (int index = 0; index < devices.GetDeviceCount(kind, PV_OUTPUT); ++index)
            if (devices.IsDeviceHeard(kind, PV_OUTPUT, index))
                return true;
    return false;
}

// Whether any MIDI input is open now.
bool AnyInputOpen(CPortavel& devices) {
    for (int index = 0; index < devices.GetDeviceCount(PV_MIDI, PV_INPUT); ++index)
        if (devices.IsDeviceOpen(PV_MIDI, PV_INPUT, index))
            return true;
    return false;
}

// Why nothing is heard, naming the device playback sends to by default (the
// first output when that is no device).
std::string WhyNothingSounds(CPortavel& devices) {
    const int outputs = devices.GetDeviceCount(PV_MIDI, PV_OUTPUT);
    // With no MIDI output at all, the reason is 513, whatever wave outputs exist.
    if (outputs <= 0)
        return LoadString(513);
    const unsigned chosen = LCMidiVoiceMap::GetDefaultDevice();
    // A default index at or past the count falls back to output 0: with 2 outputs, a default of 5
    // names output 0.
    const int device = chosen < static_cast<unsigned>(outputs) ? static_cast<int>(chosen) : 0;
    const std::string name = devices.GetDeviceName(PV_MIDI, PV_OUTPUT, device);
    // An output that is open yet not heard gets 515, the sound-card text; one that is not open
    // gets 514.
    return Format(LoadString(devices.IsDeviceOpen(PV_MIDI, PV_OUTPUT, device) ? 515 : 514).c_str(), name.c_str());
}

// Why nothing is recorded: the first MIDI input could not be opened, or there is none.
std::string WhyNothingIsRecorded(CPortavel& devices) {
    if (devices.GetDeviceCount(PV_MIDI, PV_INPUT) <= 0)
        return LoadString(516);
    // Only input 0 is named, however many inputs there are.
    return Format(LoadString(517).c_str(), devices.GetDeviceName(PV_MIDI, PV_INPUT, 0).c_str());
}

}  // namespace

IMPLEMENT_DYNAMIC(CMainStatusBar, CStatusBar)

CMainStatusBar::CMainStatusBar() = default;
CMainStatusBar::~CMainStatusBar() = default;

BOOL CMainStatusBar::CreateBar(CFrameWnd* frame) {
    if (!Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_MAIN_STATUSBAR))
        return FALSE;
    if (!SetIndicators(kIndicators, 4))
        return FALSE;
    // Pane 0 keeps the stretch SetIndicators gives the message pane.
    for (int pane = PANE_STATUS; pane <= PANE_MODE; ++pane)
        SetPaneInfo(pane, ID_SEPARATOR, 0, kPaneWidths[pane]);
    // Every pane starts with an empty text.
    for (int pane = PANE_MESSAGE; pane <= PANE_MODE; ++pane)
        SetPaneText(pane, "");
    m_pProgress = std::make_unique<CProgressCtrl>();
    // On a failed Create the control is dropped, so every progress method finds it null and does
    // nothing; the bar itself stays made, though CreateBar reports FALSE.
    if (!m_pProgress->Create(WS_CHILD, CRect(0, 0, 0, 0), this, IDC_STATUS_PROGRESS)) {
        m_pProgress.reset();
        return FALSE;
    }
    m_pProgress->ShowWindow(SW_HIDE);   // until a task starts, whatever the bar shows
    return TRUE;
}

void CMainStatusBar::OnUpdate(long code, CObject* state) {
    // Null for any state that is not an SCStatus; only the text and progress cases read it, and
    // each checks it first.
    auto* status = dynamic_cast<SCStatus*>(state);
    switch (code) {
    case STATE_FILE_NEW:
    case STATE_FILE_OPENED:
    case STATE_SELECTION_ACTIVATE: {
        CObject* last = nullptr;
        // A new or opened file, or a newly active selection, replays the last transport state, so
        // the transport pane (and a device warning) follow the document now in front.
        const long lastCode = GetActiveTransportState(last);
        OnUpdate(lastCode, last);
        break;
    }
    case STATE_MODE_SELECT:
        SetModeText(500u);
        break;
    case STATE_MODE_ERASE:
        SetModeText(502u);
        break;
    case STATE_MODE_INSERT:
        // The insert text names the event type SCMode holds, put into 501's %s.
        SetModeText(Format(LoadString(501).c_str(), ECBase::GetEventString(SCMode::s_eventType).c_str()));
        break;
    case STATE_STATUS_TEXT:
        if (status)
            SetStatusText(status->GetMessage());
        break;
    case STATE_PROGRESS_BEGIN:
        if (status) {
            // 0 and 100 are what BeginProgress gets if GetProgressRange does not set them.
            int low = 0, high = 100;
            status->GetProgressRange(low, high);
            BeginProgress(low, high, status->GetProgressStep(), status->GetMessage());
        }
        break;
    case STATE_PROGRESS_STEP:
        // The senders of 1802 put the current position in the step.
        if (status)
            SetProgressPos(status->GetProgressStep());
        break;
    case STATE_PROGRESS_TEXT:
        // This state advances the control by its step; it does not change any text.
        StepProgress();
        break;
    case STATE_PROGRESS_END:
        EndProgress();
        break;
    case STATE_PERFORM_STOP:
        // Stop empties the transport pane.
        SetTransportText(std::string());
        break;
    case STATE_PERFORM_PAUSE:
        SetTransportText(511u);
        break;
    case STATE_PERFORM_PLAY:
        SetTransportText(510u);
        // Each play checks again whether anything can be heard, and each record checks the inputs,
        // so a device that has just been opened clears the told flag.
        TellWhenSilent();
        break;
    case STATE_PERFORM_RECORD:
        SetTransportText(512u);
        TellWhenDeaf();
        break;
    default:
        break;
    }
}

namespace {

void ShowPaneText(CMainStatusBar& bar, int pane, const std::string& text) {
    // UpdateWindow paints the pane at once, without waiting for the message loop to come round,
    // which a long task may hold up.
    bar.SetPaneText(pane, text.c_str(), TRUE);
    bar.UpdateWindow();
}

}  // namespace

void CMainStatusBar::TellWhenSilent() {
    CPortavel* devices = CPortavel::GetPortavel();
    if (devices && AnyOutputHeard(*devices)) {
        m_bToldSilent = false;
        return;
    }
    if (m_bToldSilent)
        return;
    m_bToldSilent = true;
    // With no device library at all, the reason is 513.
    ShowPaneText(*this, PANE_MESSAGE, devices ? WhyNothingSounds(*devices) : LoadString(513));
}

void CMainStatusBar::TellWhenDeaf() {
    CPortavel* devices = CPortavel::GetPortavel();
    if (devices && AnyInputOpen(*devices)) {
        m_bToldDeaf = false;
        return;
    }
    if (m_bToldDeaf)
        return;
    m_bToldDeaf = true;
    // With no device library at all, the reason is 516.
    ShowPaneText(*this, PANE_MESSAGE, devices ? WhyNothingIsRecorded(*devices) : LoadString(516));
}

void CMainStatusBar::SetStatusText(const std::string& text) { ShowPaneText(*this, PANE_STATUS, text); }
void CMainStatusBar::SetStatusText(UINT id) { SetStatusText(LoadString(id)); }
void CMainStatusBar::SetTransportText(const std::string& text) { ShowPaneText(*this, PANE_TRANSPORT, text); }
void CMainStatusBar::SetTransportText(UINT id) { SetTransportText(LoadString(id)); }
void CMainStatusBar::SetModeText(const std::string& text) { ShowPaneText(*this, PANE_MODE, text); }
void CMainStatusBar::SetModeText(UINT id) { SetModeText(LoadString(id)); }

void CMainStatusBar::BeginProgress(int low, int high, int step, const std::string& text) {
    if (!m_pProgress)
        return;
    CRect pane;
    GetItemRect(PANE_MESSAGE, &pane);
    // Example: pane left 2 and text width 120 give left 132 and right min(332, pane right); a pane
    // right of 300 leaves the control 168 wide. When the text runs past the pane, right falls
    // below left and the width clamps to 0.
    const int textWidth = GetWidget() ? QFontMetrics(GetWidget()->font()).horizontalAdvance(QString::fromStdString(text)) : 0;
    const int left = pane.left + textWidth + kProgressGap;
    const int right = std::min(left + kProgressWidth, static_cast<int>(pane.right));
    m_pProgress->MoveWindow(left, pane.top, std::max(0, right - left), pane.Height());
    // Shares the message pane with the device warnings, so a task's text replaces any warning
    // shown there.
    ShowPaneText(*this, PANE_MESSAGE, text);
    m_pProgress->SetStep(step);
    m_pProgress->SetRange32(low, high);
    // Starts at low, so the position of an earlier task does not carry over.
    m_pProgress->SetPos(low);
    m_pProgress->ShowWindow(SW_SHOWNOACTIVATE);
}

void CMainStatusBar::SetProgressPos(int position) {
    if (m_pProgress)
        m_pProgress->SetPos(position);
}

void CMainStatusBar::StepProgress() {
    if (m_pProgress)
        m_pProgress->StepIt();
}

void CMainStatusBar::EndProgress() {
    if (m_pProgress)
        m_pProgress->ShowWindow(SW_HIDE);
    // Clearing the message pane also removes a device warning. The told flags stay set, so that
    // warning is not shown again until a play or record finds a device.
    ShowPaneText(*this, PANE_MESSAGE, std::string());
}
