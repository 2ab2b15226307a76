// The MIDI pages of the device preferences and their two dialogs.
//
// CPrefsPgMidiPlay ("Midi Out"): which kinds of MIDI data playback sends
// ("Sequencer\Midi\Play\Filter"), the thinning switches and the default
// output ("Sequencer\Midi\Play"). Its TEST button plays one note on the output
// selected at that moment, saved or not; "Device Properties..." shows what
// the device layer reports of that output and sets its instrument and drum
// maps (CDevicePropsDlg).
//
// CPrefsPgMidiRecord ("Midi In"): which kinds recording keeps
// ("Sequencer\Midi\Record\Filter"; system exclusive is not offered and its
// stored flag is left alone), what quantization acts on and how input is
// split into tracks and voices ("Sequencer\Midi\Record"). "Settings..."
// opens CQuantSettingsDlg, which stores the grid and strength itself.
//
// Each page reads every key when it is initialised and writes every key on
// OK or Apply; any change a user makes marks the page modified, what the
// page itself fills in does not. Where a page's default differs from the
// sequencer's own (the two divisions), the page keeps its own: the first
// OK that writes them makes the two agree.
//
// Without a device layer (CPortavel::GetPortavel null) TEST and "Device
// Properties..." do nothing. User-interface thread only.
#pragma once

#include "interface/controls/button.h"
#include "interface/controls/checklist.h"
#include "interface/controls/devicepicker.h"
#include "interface/controls/instrumentlist.h"
#include "interface/controls/noteedit.h"
#include "interface/document/pagebases.h"
#include "platform/ui/dialog.h"

#include <string>

// Templates, controls and strings.
enum : UINT {
    IDD_PREFS_MIDIPLAY = 8500,
    IDC_MIDIPLAY_FILTER = 8505,
    IDC_MIDIPLAY_THIN_CONTROLLERS = 8506,
    IDC_MIDIPLAY_THIN_PITCHBEND = 8507,
    IDC_MIDIPLAY_THIN_AFTERTOUCH = 8508,
    IDC_MIDIPLAY_DEVICE = 8520,
    IDC_MIDIPLAY_PROPERTIES = 8521,

    IDD_DEVICE_PROPS = 8840,
    IDC_DEVPROPS_NAME = 8545,
    IDC_DEVPROPS_DRIVER = 8546,
    IDC_DEVPROPS_TYPE = 8547,
    IDC_DEVPROPS_OPTIONS = 8548,
    IDC_DEVPROPS_MIDIINFO = 8549,
    IDC_DEVPROPS_INSTRUMENT = 8550,
    IDC_DEVPROPS_DRUMS = 8551,
    IDS_DRIVER_VERSION = 8555,
    IDS_TECH_FM_SYNTH = 8560,
    IDS_TECH_MAPPER = 8561,
    IDS_TECH_PORT = 8562,
    IDS_TECH_SQUARE_SYNTH = 8563,
    IDS_TECH_SYNTH = 8564,

    IDD_PREFS_MIDIRECORD = 8600,
    IDC_MIDIRECORD_FILTER = 8605,
    IDC_SPLIT_DEVICE = 8650,
    IDC_SPLIT_CHANNEL = 8651,
    IDC_SPLIT_PITCH_VALUE = 8652,
    IDC_SPLIT_PITCH = 8653,
    IDC_SPLIT_VOICES = 8654,
    IDC_QUANTIZE_STARTS = 8660,
    IDC_QUANTIZE_DURATIONS = 8661,
    IDC_QUANTIZE_OTHERS = 8662,
    IDC_QUANTIZE_SETTINGS = 8670,

    IDD_QUANT_SETTINGS = 8669,
    IDC_QUANT_PERCENT = 8671,
    IDC_QUANT_DIV2_ENABLED = 8672,
    IDC_QUANT_DIVISION1 = 8673,
    IDC_QUANT_DIVISION2 = 8674,

    // The test-note button (also its tip).
    IDC_PREFS_TEST = 8755,
};

// Plays the test note (channel 1, key 69, velocity 127, 250 ms) on MIDI
// output `device`; nothing without a device layer or a device.
void PlayTestNote(int device);

class CPrefsPgMidiPlay : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgMidiPlay)
public:
    enum { IDD = IDD_PREFS_MIDIPLAY };

    CPrefsPgMidiPlay();

    void LoadPrefs() override;
    void SavePrefs() override;
    BOOL OnInitDialog() override;

protected:
    // The first exchange sets up the TEST button; the device once attached.
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnTest();
    afx_msg void OnDeviceProperties();
    afx_msg void OnChange();
    afx_msg void OnFilterChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    MCCheckList m_filters;
    MCDeviceList m_devices;
    MCButton m_test;
    int m_bThinControllers = 0;
    int m_bThinPitchBend = 0;
    int m_bThinAftertouch = 0;
    int m_nDevice = 0;
    bool m_bLoading = false;   // the page's own filling marks nothing modified
};

// The properties of one MIDI output: name, driver version and type as the
// device layer reports them (empty lines when it has no record of the
// output), and its instrument and drum maps, stored at OK under
// "Sequencer\Midi\Play\Devices\<n>".
class CDevicePropsDlg : public CDialog {
    DECLARE_DYNAMIC(CDevicePropsDlg)
public:
    enum { IDD = IDD_DEVICE_PROPS };

    // `page` (borrowed, may be null) is marked modified by an OK.
    explicit CDevicePropsDlg(MCPrefsPage* page);

    // Fills the fields for MIDI output `device`, runs the dialog and, on
    // OK, stores the two maps; answers the dialog's result.
    INT_PTR Run(int device);

    const std::string& GetName() const { return m_strName; }
    const std::string& GetDriver() const { return m_strDriver; }
    const std::string& GetType() const { return m_strType; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The fields as the device layer and the profile give them.
    void Fill(int device);

    MCPrefsPage* m_pPage;   // borrowed, may be null
    std::string m_strName;
    std::string m_strDriver;
    std::string m_strType;
    std::string m_strOptions;
    std::string m_strMidiInfo;
    std::string m_strInstrument;   // the melodic map's name
    std::string m_strDrums;        // the percussion map's name
    MCInstrumentList m_instruments;
    MCInstrumentList m_drums;
};

class CPrefsPgMidiRecord : public MCPrefsPage {
    DECLARE_DYNCREATE(CPrefsPgMidiRecord)
public:
    enum { IDD = IDD_PREFS_MIDIRECORD };

    CPrefsPgMidiRecord();

    void LoadPrefs() override;
    void SavePrefs() override;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSettings();
    afx_msg void OnChange();
    afx_msg void OnFilterChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    MCCheckList m_filters;
    MCNoteEdit m_splitPitch;
    int m_bQuantizeStarts = 0;
    int m_bQuantizeDurations = 0;
    int m_bQuantizeOthers = 0;
    int m_bSplitDevice = 0;
    int m_bSplitChannel = 0;
    int m_bSplitPitch = 0;
    int m_bSplitVoices = 0;
    int m_nSplitPitch = 60;
    bool m_bReady = false;     // no exchange before the first load
    bool m_bLoading = false;   // the page's own filling marks nothing modified
};

// The quantization grid and strength: the primary and secondary divisions
// (combo indexes, the stored value being index + 1), whether the secondary
// one is used, and the strength in percent. Stored at OK.
class CQuantSettingsDlg : public CDialog {
    DECLARE_DYNAMIC(CQuantSettingsDlg)
public:
    enum { IDD = IDD_QUANT_SETTINGS };
    static constexpr int kDivisions = 8;

    // `page` (borrowed, may be null) is marked modified by an OK.
    explicit CQuantSettingsDlg(MCPrefsPage* page);

    int GetDivision1() const { return m_nDivision1; }
    int GetDivision2() const { return m_nDivision2; }
    int GetPercent() const { return m_nPercent; }
    int GetDivision2Enabled() const { return m_bDivision2Enabled; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    MCPrefsPage* m_pPage;   // borrowed, may be null
    int m_nDivision1 = 0;
    int m_nDivision2 = 0;
    int m_nPercent = 50;
    int m_bDivision2Enabled = 0;
    bool m_bSliderReady = false;
};
