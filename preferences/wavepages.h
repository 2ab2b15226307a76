// The wave device pages: the default wave output and input, their sample
// formats and the number of wave playback tracks. Complete pages, made by
// their run-time classes, that no sheet lists.
//
// CPrefsPgWavePlay gives the output a newly chosen format at once, so the
// user hears it; CPrefsPgWaveRecord gives the input its format only when the
// page is saved with another one. Formats are the device library's fourteen
// numbered ones (CPVDevice::FillFormat), in its order.
//
// Both read their settings when their window is made and write them when the
// sheet is confirmed (MCPrefsPage). Their test-note button, its label and the
// device properties button are kept from the MIDI pages' layout but hidden
// and disabled: a wave device has neither. User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/controls/devicepicker.h"
#include "interface/controls/spinedit.h"
#include "interface/document/pagebases.h"

inline constexpr UINT IDD_PREFS_WAVEPLAY = 8770;
inline constexpr UINT IDD_PREFS_WAVERECORD = 8790;
// The controls of both pages.
inline constexpr UINT IDC_WAVE_DEVICE = 8771;
inline constexpr UINT IDC_WAVE_TEST = 8772;
inline constexpr UINT IDC_WAVE_TEST_LABEL = 8773;
inline constexpr UINT IDC_WAVE_PROPERTIES = 8774;
inline constexpr UINT IDC_WAVE_FORMAT = 8780;
// Wave Out's alone.
inline constexpr UINT IDC_WAVE_TRACKS = 8781;
inline constexpr UINT IDC_WAVE_AUTOMATIC = 8782;

// The track count that lets the sequencer choose.
inline constexpr int kAutomaticTrackCount = -1;

class CPrefsPgWavePlay : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgWavePlay)
public:
    CPrefsPgWavePlay();

    // Selects the stored output, reads format and track count, fills the controls.
    void LoadPrefs() override;
    // Output, format and track count, from the controls.
    void SavePrefs() override;

    // The base's initialisation, the output list taken over, the settings read.
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // "Automatic": the count becomes automatic, or the recommended one.
    afx_msg void OnAutomatic();
    // Applies the chosen format to the selected output at once.
    afx_msg void OnFormat();
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    MCDeviceList m_devices;
    MCButton m_test;   // hidden
    MCSpinEdit m_tracks;
    bool m_bAttached = false;
    int m_nDevice = 0;
    int m_nFormat = 0;
    int m_nTrackCount = kAutomaticTrackCount;
};

class CPrefsPgWaveRecord : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgWaveRecord)
public:
    CPrefsPgWaveRecord();

    // Selects the stored input, reads the format, fills the controls.
    void LoadPrefs() override;
    // Input and format, from the controls; a format other than the input's
    // last is applied to the input.
    void SavePrefs() override;

    // The input list taken over and the settings read, then the base's initialisation.
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    MCDeviceList m_devices;
    int m_nDevice = 0;
    int m_nFormat = 0;
    // The format the input was last given here (the stored one, at first):
    // switching pages reads the controls too, and must not reach the device.
    int m_nAppliedFormat = 0;
};
