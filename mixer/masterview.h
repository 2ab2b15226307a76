// CMixerMasterView: the master strip at the right of the mixer, a form view
// on dialog 5160 and a child of the mixer window.
//
// It carries the master volume fader and meter, the playback-speed fader with
// five preset buttons, the tempo read-out, the MIDI In lamp and the MIDI Thru
// switch. The user's changes go out as synchronous master states (SCMaster:
// 0 volume in percent, 1 speed factor) applied to the performance of the
// mixer's sequence (or to none without one); the mixer hands the states that
// come back to OnMasterState.
//
// Faders run from 0 to 1. Volume is inverted: percent = (1 - value) x 100.
// Speed position p (0 .. 100) is a factor of 10^((p - 50) x log10(4) / 50):
// 0, 25, 50, 75, 100 give 0.25, 0.5, 1, 2, 4; back, the factor is clamped to
// 0.25 .. 4 and the position truncated (2.0 shows at 74).
//
// The MIDI Thru switch starts from bit 1 of the device library's flags word
// and writes it back with "Sequencer\Midi\Thru" / "Enabled"; without a device
// library it starts off and a click stores only the preference.
//
// Ownership: a view, it deletes itself when its window goes (the mixer only
// borrows it). User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/controls/slider.h"
#include "mixer/levelmeter.h"
#include "platform/ui/formview.h"

#include <array>
#include <string>

class CMixerWnd;
class SCMaster;

inline constexpr UINT IDD_MIXER_MASTER = 5160;

enum : int {
    IDC_MIXER_VOLUME = 5132,   // a strip's volume fader (the master's too)
    IDC_MIXER_METER = 5133,    // a strip's level meter (the master's too)
    IDC_MASTER_SPEED = 5161,
    IDC_MASTER_TEMPO = 5162,
    IDC_SPEED_QUARTER = 5170,  // then HALF, ONE, DOUBLE, QUAD
    IDC_SPEED_QUAD = 5174,
    IDC_MIDI_IN_LAMP = 5175,
    IDC_MIDI_THRU = 5176,
};

// The master strip's fader pictures in the mixer's library: track and thumb
// of the volume and of the speed (5140 and 5141 are a track strip's).
enum : UINT {
    IDB_MASTER_TRACK = 5142, IDB_MASTER_THUMB = 5143,
    IDB_SPEED_TRACK = 5144, IDB_SPEED_THUMB = 5145,
};

// The mixer's library, whose resources the strips load.
inline constexpr const char* MIXER_LIBRARY = "Mixer.DLL";

class CMixerMasterView : public CFormView {
    DECLARE_DYNCREATE(CMixerMasterView)
public:
    CMixerMasterView();

    using CFormView::Create;
    // A hidden child of `mixer` at `rect` with its controls set up; FALSE
    // when it could not be made.
    BOOL Create(CMixerWnd* mixer, const CRect& rect);

    // The states the mixer passes on (codes 0-2).
    void OnMasterState(long code, SCMaster* state);
    // Sends a master state: STATE_MASTER_VOLUME with a percent, STATE_MASTER_SPEED
    // with a speed position.
    void SendMaster(int kind, int value);

    // The speed fader at the factor's position; the tempo read-out ("%.1f",
    // or two spaces for none).
    void SetSpeed(double factor);
    void SetTempo(double bpm);
    // The master meter.
    void SetLevel(float level);
    void ResetLevel();
    // The MIDI In lamp.
    void LampOn();
    void LampOff();

    static double PositionToSpeed(int position);
    static int SpeedToPosition(double factor);

    MCSlider& GetVolumeSlider() { return m_volume; }
    MCSlider& GetSpeedSlider() { return m_speed; }
    CLevelMeter& GetMeter() { return m_meter; }
    MCButton& GetLamp() { return m_lamp; }
    MCButton& GetThruSwitch() { return m_thru; }
    MCButton& GetSpeedButton(int index) { return m_speedButtons[static_cast<size_t>(index)]; }
    std::string GetTempoText() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSpeedButton(UINT id);
    afx_msg void OnThru();
    afx_msg void OnLamp();
    afx_msg LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnToolTipNotify(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpControls();

    CMixerWnd* m_pMixer = nullptr;   // borrowed: the parent
    MCSlider m_volume;
    MCSlider m_speed;
    CLevelMeter m_meter;
    std::array<MCButton, 5> m_speedButtons;
    MCButton m_lamp;
    MCButton m_thru;
};
