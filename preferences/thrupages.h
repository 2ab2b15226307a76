// The device sheet's timing and click pages.
//
// CPrefsPgMidiThru: the global resolution (pulses per quarter note) and the
// MIDI output and channel that MIDI input is echoed to. Saving applies both
// at once: the whole program counts in the new resolution before the sheet
// closes, and the device library is told where thru goes (when the program
// has a device library at all).
//
// CPrefsPgMetronome: when the metronome clicks (playback, recording), what
// sounds it (the computer's speaker or MIDI notes) and the two click notes,
// their output and channel. Its defaults are its own: a first save writes
// them, and the sequencer then reads the same.
//
// Both read their settings when their window is made and write them when the
// sheet is confirmed (MCPrefsPage); a control the user changes marks the page
// modified. User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/controls/devicepicker.h"
#include "interface/controls/noteedit.h"
#include "interface/controls/spinedit.h"
#include "interface/document/pagebases.h"

inline constexpr UINT IDD_PREFS_MIDITHRU = 8750;
inline constexpr UINT IDC_THRU_PPQ = 8752;
inline constexpr UINT IDC_THRU_DEVICE = 8756;
inline constexpr UINT IDC_THRU_CHANNEL = 8757;

inline constexpr UINT IDD_PREFS_METRONOME = 8700;
inline constexpr UINT IDC_METRO_PLAY = 8720;
inline constexpr UINT IDC_METRO_RECORD = 8721;
inline constexpr UINT IDC_METRO_SPEAKER = 8722;
inline constexpr UINT IDC_METRO_MIDI = 8723;
inline constexpr UINT IDC_METRO_PITCH1 = 8730;
inline constexpr UINT IDC_METRO_VELOCITY1 = 8731;
inline constexpr UINT IDC_METRO_PITCH2 = 8732;
inline constexpr UINT IDC_METRO_VELOCITY2 = 8733;
inline constexpr UINT IDC_METRO_DEVICE = 8735;
inline constexpr UINT IDC_METRO_CHANNEL = 8736;

class CPrefsPgMidiThru : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgMidiThru)
public:
    CPrefsPgMidiThru();

    // "GlobalPPQ" (the resolution in force when none is stored), the thru
    // output and channel.
    void LoadPrefs() override;
    // Stores the resolution and sets it at once, stores output and channel,
    // then connects thru there; nothing when the page's values are refused.
    void SavePrefs() override;

    // Reads the settings, then the base's initialisation fills the controls.
    BOOL OnInitDialog() override;

protected:
    // The first exchange takes over the test button and the output list.
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTest();
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    MCButton m_test;
    MCDeviceList m_devices;
    bool m_bAttached = false;
    int m_nPPQ = 480;
    int m_nDevice = 0;
    int m_nChannel = 0;   // 0 "No change" (each message keeps its own), 1-16
};

class CPrefsPgMetronome : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgMetronome)
public:
    CPrefsPgMetronome();

    // The nine keys, in the order the sequencer lists them.
    void LoadPrefs() override;
    void SavePrefs() override;

    // The base's initialisation, the controls taken over, then the settings read.
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    MCDeviceBox m_device;
    MCNoteEdit m_pitch1;
    MCNoteEdit m_pitch2;
    MCSpinEdit m_velocity1;
    MCSpinEdit m_velocity2;
    MCSpinEdit m_channel;
    // Off until the controls are taken over: the base's first exchange has
    // nothing to fill yet.
    bool m_bExchange = false;
    int m_nPlayEnable = 0;
    int m_nRecordEnable = 1;
    int m_nSource = 1;   // 0 the computer's speaker, 1 MIDI notes
    int m_nPitch1 = 48;
    int m_nVelocity1 = 127;
    int m_nPitch2 = 36;
    int m_nVelocity2 = 64;
    int m_nDevice = 0;
    int m_nChannel = 10;
};
