/*
 * Runs the mixer's master strip, a form view built from kMasterTemplate. Create sets up the volume
 * and speed faders, an unshared level meter, the five speed presets, the MIDI In lamp and the thru
 * switch. Fader notifications and preset clicks become SCMaster states applied to the mixer
 * sequence's performance. Incoming master states move the faders and the tempo text. Speed is a
 * fader position from 0 to 100 on a logarithmic scale from a quarter to four times.
 */
#include "mixer/masterview.h"

#include "interface/controls/imagemgr.h"
#include "interface/document/pagebases.h"
#include "interface/document/resourcemodule.h"
#include "mixer/mixerwnd.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/app.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/help.h"
#include "platform/ui/tooltip.h"
#include "sequencer/enginestates.h"
#include "sequencer/sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Kind = DialogControlKind;

constexpr DWORD kButton = BS_OWNERDRAW;
// The master strip: volume fader and meter on the left; the speed fader over
// its five presets, the tempo, the MIDI In lamp and the thru switch beside.
const DialogTemplate kMasterTemplate = {"", {
    {IDC_MIXER_VOLUME, Kind::Custom, "", {2, 2, 24, 62}},
    {IDC_MIXER_METER, Kind::Custom, "", {27, 2, 8, 62}},
    {IDC_MASTER_SPEED, Kind::Custom, "", {38, 2, 72, 15}},
    {IDC_SPEED_QUARTER, Kind::Push, "QUARTER", {38, 18, 13, 10}, kButton},
    {IDC_SPEED_QUARTER + 1, Kind::Push, "HALF", {52, 18, 13, 10}, kButton},
    {IDC_SPEED_QUARTER + 2, Kind::Push, "ONE", {66, 18, 13, 10}, kButton},
    {IDC_SPEED_QUARTER + 3, Kind::Push, "DOUBLE", {80, 18, 13, 10}, kButton},
    {IDC_SPEED_QUAD, Kind::Push, "QUAD", {94, 18, 13, 10}, kButton},
    {-1, Kind::Static, "Tempo (bpm)", {38, 32, 44, 9}},
    {IDC_MASTER_TEMPO, Kind::Static, "  ", {84, 32, 30, 9}},
    {-1, Kind::Static, "In", {38, 47, 10, 9}},
    {IDC_MIDI_IN_LAMP, Kind::Push, "LIGHT", {50, 46, 11, 10}, kButton},
    {-1, Kind::Static, "Thru", {66, 47, 16, 9}},
    {IDC_MIDI_THRU, Kind::Push, "THRU", {84, 46, 16, 10}, kButton},
}, {112, 66}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_MIXER_MASTER, kMasterTemplate);

// The volume fader's tip (5132) is the track strips' too, registered with them.
STRING_TABLE({IDC_MASTER_SPEED, "Change tempo of the performance\nTempo"});

// Help of the master strip.
constexpr DWORD kMasterHelp = 0x21428;
// The mouse-activation message and the answer that refuses activation.
constexpr UINT kMouseActivate = 0x0021;
constexpr LRESULT kNoActivate = 3;

// Speed positions: 10^((p - 50) x kSpeedStep); kSpeedStep is log10(4) / 50.
constexpr double kSpeedStep = 0.0120411998266;
constexpr double kLog10Quarter = 0.60205999133;      // -log10(0.25)
// The reciprocal of kSpeedStep, which turns a base-10 logarithm back into positions.
constexpr double kPositionsPerDecade = 83.04820237190299;
// The preset buttons' positions: a quarter, half, normal, double, four times.
constexpr int kPresetPositions[5] = {0, 25, 50, 75, 100};

// Notification codes of the faders (MCSN_CHANGING, MCSN_DONE and the rest of their range).
constexpr WORD kSliderFirst = 0x3110;
constexpr WORD kSliderLast = 0x311F;

}  // namespace

IMPLEMENT_DYNCREATE(CMixerMasterView, CFormView)

BEGIN_MESSAGE_MAP(CMixerMasterView, CFormView)
    ON_COMMAND_RANGE(IDC_SPEED_QUARTER, IDC_SPEED_QUAD, &CMixerMasterView::OnSpeedButton)
    ON_BN_CLICKED(IDC_MIDI_THRU, &CMixerMasterView::OnThru)
    ON_BN_CLICKED(IDC_MIDI_IN_LAMP, &CMixerMasterView::OnLamp)
    ON_MESSAGE(kMouseActivate, &CMixerMasterView::OnMouseActivate)
    ON_MESSAGE(WM_COMMANDHELP, &CMixerMasterView::OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, &CMixerMasterView::OnHelpHitTest)
    ON_NOTIFY_EX(TTN_NEEDTEXT, 0, &CMixerMasterView::OnToolTipNotify)
END_MESSAGE_MAP()

CMixerMasterView::CMixerMasterView() : CFormView(IDD_MIXER_MASTER) {}

BOOL CMixerMasterView::Create(CMixerWnd* mixer, const CRect& rect) {
    m_pMixer = mixer;
    if (!CFormView::Create(nullptr, nullptr, WS_CHILD, rect, mixer, IDD_MIXER_MASTER))
        return FALSE;
    EnableToolTips(TRUE);
    SetUpControls();
    return TRUE;
}

void CMixerMasterView::SetUpControls() {
    // The pictures come from the mixer's library; without it the controls stay bare.
    SetResourceModule(MIXER_LIBRARY);
    MCImageMgr* images = MCImageMgr::GetImageMgr();
    for (UINT id : {IDB_MASTER_TRACK, IDB_MASTER_THUMB, IDB_SPEED_TRACK, IDB_SPEED_THUMB})
        images->AddImage(id, ART_FACE_KEY, ART_HIGHLIGHT_KEY, ART_SHADOW_KEY);
    if (m_volume.SubclassSlider(IDC_MIXER_VOLUME, this, MCSlider::VERTICAL)) {
        m_volume.SetImageInfo(IDB_MASTER_TRACK, IDB_MASTER_THUMB, CRect(8, 0, 28, 99), CPoint(9, 13));
        // The volume sent is (1 - value) x 100, so value 0 sends 100.
        m_volume.SetValue(0);   // full volume
    }
    if (m_speed.SubclassSlider(IDC_MASTER_SPEED, this, MCSlider::HORIZONTAL)) {
        m_speed.SetImageInfo(IDB_SPEED_TRACK, IDB_SPEED_THUMB, CRect(0, 4, 107, 20), CPoint(5, 7));
        m_speed.SetValue(0.5);   // normal speed
    }
    // Set before the meter's first paint, so the master meter owns its pictures instead of using
    // the shared cache.
    m_meter.SetShared(0);
    m_meter.SubclassMeter(IDC_MIXER_METER, this);

    struct Setup {
        MCButton& button;
        int id;
        MCStateButton::Style style;
        int mode;
    };
    std::vector<Setup> buttons;
    for (int i = 0; i < 5; ++i)
        buttons.push_back({m_speedButtons[static_cast<size_t>(i)], IDC_SPEED_QUARTER + i, MCStateButton::STYLE_PUSH,
                           MCStateButton::MODE_COMMAND_ON_PRESS});
    buttons.push_back({m_lamp, IDC_MIDI_IN_LAMP, MCStateButton::STYLE_INERT, MCStateButton::MODE_COMMAND_ON_PRESS});
    buttons.push_back({m_thru, IDC_MIDI_THRU, MCStateButton::STYLE_TOGGLE, 0});
    for (const Setup& b : buttons) {
        b.button.SetTransparentColor(ART_FACE_KEY);
        b.button.AutoLoad(static_cast<UINT>(b.id), this);
        b.button.SetButtonStyle(b.style);
        b.button.SetButtonMode(b.mode);
    }
    // Without a device library thru is off.
    const CPortavel* portavel = CPortavel::GetPortavel();
    // Only bit PV_FLAG_MIDITHRU of the device flags decides the switch's starting state.
    m_thru.SetButtonState(portavel && (portavel->m_flags.load() & PV_FLAG_MIDITHRU) ? 1 : 0);
    ResetResourceModule();   // nothing when the switch did not happen
}

double CMixerMasterView::PositionToSpeed(int position) {
    return std::pow(10.0, (position - 50) * kSpeedStep);
}

int CMixerMasterView::SpeedToPosition(double factor) {
    // The clamp keeps the result within 0 to 100; the value is truncated, not rounded.
    factor = std::clamp(factor, 0.25, 4.0);
    return static_cast<int>((std::log10(factor) + kLog10Quarter) * kPositionsPerDecade);
}

void CMixerMasterView::SendMaster(int kind, int value) {
    auto* state = new SCMaster(static_cast<unsigned>(kind));   // the state manager owns it
    state->SetAsynchronous(0);
    if (kind == STATE_MASTER_VOLUME)
        state->SetVolume(value);
    else
        state->SetSpeed(static_cast<float>(PositionToSpeed(value)));
    CSequence* sequence = m_pMixer ? m_pMixer->GetSequence() : nullptr;
    // Applied with a null performance when the mixer or its sequence is absent.
    state->Apply(sequence ? sequence->GetPerformance() : nullptr);
}

void CMixerMasterView::OnMasterState(long code, SCMaster* state) {
    if (!state)
        return;
    switch (code) {
    case STATE_MASTER_VOLUME: {
        // A state that only repeats what the fader shows leaves it where the user put it.
        const int volume = state->GetVolume();
        // Compared after the same truncation that SendMaster uses, so an echo of the user's own
        // move does not shift the fader.
        if (static_cast<int>((1 - m_volume.GetValue()) * 100) != volume)
            m_volume.SetValue(1 - volume / 100.0);
        break;
    }
    case STATE_MASTER_SPEED:
        SetSpeed(state->GetSpeed());
        break;
    case STATE_MASTER_TEMPO:
        SetTempo(state->GetBPM());
        break;
    default:
        break;
    }
}

void CMixerMasterView::SetSpeed(double factor) {
    // Positions are divided by 100 to give the fader's 0 to 1 value.
    m_speed.SetValue(SpeedToPosition(factor) / 100.0);
}

void CMixerMasterView::SetTempo(double bpm) {
    char text[32] = "  ";
    // A tempo of 0 or less leaves the two spaces the template shows.
    if (bpm > 0)
        std::snprintf(text, sizeof text, "%.1f", bpm);
    if (CWnd* tempo = GetDlgItem(IDC_MASTER_TEMPO))
        tempo->SetWindowText(text);
}

std::string CMixerMasterView::GetTempoText() const {
    std::string text;
    if (const CWnd* tempo = GetDlgItem(IDC_MASTER_TEMPO))
        tempo->GetWindowText(text);
    return text;
}

void CMixerMasterView::SetLevel(float level) {
    m_meter.Update(level, true);
}

void CMixerMasterView::ResetLevel() {
    m_meter.Reset(true);
}

void CMixerMasterView::LampOn() {
    // The lamp is changed and redrawn only when its state actually differs, and only while it has
    // a window.
    if (m_lamp.GetSafeHwnd() && m_lamp.GetButtonState() != 1) {
        m_lamp.SetButtonState(1);
        m_lamp.Invalidate();
    }
}

void CMixerMasterView::LampOff() {
    if (m_lamp.GetSafeHwnd() && m_lamp.GetButtonState() != 0) {
        m_lamp.SetButtonState(0);
        m_lamp.Invalidate();
    }
}

BOOL CMixerMasterView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    // Only the faders' notification range is handled here; any other command goes to the base
    // class.
    if (code >= kSliderFirst && code <= kSliderLast) {
        switch (LOWORD(wParam)) {
        case IDC_MIXER_VOLUME:
            // Example: a volume fader value of 0.25 sends 75.
            SendMaster(STATE_MASTER_VOLUME, static_cast<int>((1 - m_volume.GetValue()) * 100));
            return TRUE;
        case IDC_MASTER_SPEED:
            SendMaster(STATE_MASTER_SPEED, static_cast<int>(m_speed.GetValue() * 100));
            return TRUE;
        default:
            break;
        }
    }
    return CFormView::OnCommand(wParam, lParam);
}

void CMixerMasterView::OnSpeedButton(UINT id) {
    // The offset from IDC_SPEED_QUARTER indexes kPresetPositions.
    SendMaster(STATE_MASTER_SPEED, kPresetPositions[id - IDC_SPEED_QUARTER]);
}

void CMixerMasterView::OnThru() {
    // Bit 0 of the toggle state is the switch. The device flags change atomically, and the
    // preference is saved even without a device.
    const int on = m_thru.GetButtonState() & 1;
    if (CPortavel* portavel = CPortavel::GetPortavel()) {
        if (on)
            portavel->m_flags.fetch_or(PV_FLAG_MIDITHRU);
        else
            portavel->m_flags.fetch_and(~PV_FLAG_MIDITHRU);
    }
    SaveIntPreference("Sequencer\\Midi\\Thru", "Enabled", on);
}

void CMixerMasterView::OnLamp() {
    LampOn();   // the mixer's timer puts it out
}

LRESULT CMixerMasterView::OnMouseActivate(WPARAM, LPARAM) {
    return kNoActivate;
}

LRESULT CMixerMasterView::OnCommandHelp(WPARAM, LPARAM lParam) {
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(lParam ? static_cast<DWORD_PTR>(lParam) : kMasterHelp);
    return TRUE;
}

LRESULT CMixerMasterView::OnHelpHitTest(WPARAM, LPARAM) {
    return kMasterHelp;
}

BOOL CMixerMasterView::OnToolTipNotify(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    return PageControlTip(pNMHDR, pResult, true);
}
