/*
 * Provides two wave audio device pages, one for playback and one for recording, built from a
 * shared control list. Both have a device list and a format list; the playback page also has a
 * track count with an automatic choice. Each page loads its stored device and format into members,
 * shows them, and writes them back when the sheet saves. The device list is read directly rather
 * than through the exchange. Playback passes a newly chosen format to the device library as soon
 * as it is picked. Recording does so only on save, and only when the format differs from the one
 * last applied. The test and properties buttons stay in the layout but are hidden on both pages.
 */
#include "preferences/wavepages.h"

#include "interface/controls/ddx.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"
#include "preferences/testbutton.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CPrefsPgWavePlay, MCPrefsPage)
IMPLEMENT_DYNCREATE(CPrefsPgWaveRecord, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
// Labels are never addressed, so they all share one id.
constexpr int IDC_STATIC = -1;

// The controls both pages share; `formatLabel` names the format's use.
std::vector<DialogItem> DeviceItems(const char* deviceLabel, const char* formatLabel) {
    // Both pages use this layout; it includes the test button, its label and the properties
    // button, even though both pages hide them.
    return {
        {IDC_STATIC, Kind::Static, deviceLabel, {6, 6, 160, 8}},
        {IDC_WAVE_DEVICE, Kind::ListBox, "", {6, 16, 190, 52}, LBS_NOTIFY},
        {IDC_WAVE_TEST, Kind::Push, "TEST", {202, 16, 32, 16}, BS_OWNERDRAW},
        {IDC_WAVE_TEST_LABEL, Kind::Static, "&Test", {202, 34, 30, 8}},
        {IDC_WAVE_PROPERTIES, Kind::Push, "Device &Properties...", {6, 72, 90, 14}},
        {IDC_STATIC, Kind::Static, formatLabel, {6, 94, 80, 8}},
        {IDC_WAVE_FORMAT, Kind::Combo, "", {90, 92, 140, 120}, CBS_DROPDOWNLIST},
    };
}

// The track row sits under the format row.
std::vector<DialogItem> WavePlayItems() {
    std::vector<DialogItem> items = DeviceItems("&Output Device:", "Playback &Format");
    items.push_back({IDC_STATIC, Kind::Static, "Number of &Tracks", {6, 114, 80, 8}});
    items.push_back({IDC_WAVE_TRACKS, Kind::Edit, "", {90, 112, 40, 12}});
    items.push_back({IDC_WAVE_AUTOMATIC, Kind::Check, "Aut&omatic", {138, 113, 60, 10}});
    return items;
}

const DialogTemplate kWavePlayTemplate = {"Wave Out", WavePlayItems(), {240, 152}};
DIALOG_RESOURCE(IDD_PREFS_WAVEPLAY, kWavePlayTemplate);
// The recording layout has only the shared controls.
const DialogTemplate kWaveRecordTemplate = {"Wave In", DeviceItems("&Input Device:", "Recording &Format"),
                                            {240, 152}};
DIALOG_RESOURCE(IDD_PREFS_WAVERECORD, kWaveRecordTemplate);

const char* const kWavePlaySection = "Sequencer\\Wave\\Play";
const char* const kWaveRecordSection = "Sequencer\\Wave\\Record";

// The device library's numbered formats, in its order (CPVDevice::FillFormat).
const char* const kFormatNames[] = {
    "8,000 Hz, 8-bit, Mono",    "8,000 Hz, 8-bit, Stereo",   "11,025 Hz, 8-bit, Mono",
    "11,025 Hz, 8-bit, Stereo", "11,025 Hz, 16-bit, Mono",   "11,025 Hz, 16-bit, Stereo",
    "22,050 Hz, 8-bit, Mono",   "22,050 Hz, 8-bit, Stereo",  "22,050 Hz, 16-bit, Mono",
    "22,050 Hz, 16-bit, Stereo", "44,100 Hz, 8-bit, Mono",   "44,100 Hz, 8-bit, Stereo",
    "44,100 Hz, 16-bit, Mono",  "44,100 Hz, 16-bit, Stereo",
};
// Fourteen names give 13, so stored formats run from 0 to 13, and list index n is library format
// n.
constexpr int kLastFormat = static_cast<int>(std::size(kFormatNames)) - 1;

constexpr int kFewestTracks = 1;
// These bounds are both the spin edit's range, set in the first exchange, and the limits
// ValidTrackCount enforces.
constexpr int kMostTracks = 256;
// The device picker's wave inputs and outputs, labelled by their names.
constexpr int kWaveInputs = 3;
constexpr int kWaveOutputs = 4;
constexpr int kDeviceNames = 0;

// A stored format the library does not number reads as the first.
int LoadFormat(const char* section) {
    return LoadIntPreference(section, "Default Format", 0, 0, kLastFormat);
}

// A stored count is automatic or within what the spin edit takes.
int ValidTrackCount(int count) {
    // Examples: 0 or -5 become automatic, 8 stays 8, and 300 becomes 256.
    return count < kFewestTracks ? kAutomaticTrackCount : std::min(count, kMostTracks);
}

void FillFormats(CWnd* page) {
    auto* formats = static_cast<CComboBox*>(page->GetDlgItem(IDC_WAVE_FORMAT));
    if (!formats)
        return;
    formats->ResetContent();
    // Names are added in the library's order, so the combo index is the format number.
    for (const char* name : kFormatNames)
        formats->AddString(name);
}

// The MIDI pages' buttons have no use for a wave device.
void HideMidiButtons(CWnd* page) {
    for (UINT id : {IDC_WAVE_TEST, IDC_WAVE_TEST_LABEL, IDC_WAVE_PROPERTIES}) {
        if (CWnd* control = page->GetDlgItem(id)) {
            control->ShowWindow(SW_HIDE);
            // Hidden and disabled both, so neither a click nor the mnemonics &Test and &Properties
            // reach them.
            control->EnableWindow(FALSE);
        }
    }
}

// Gives wave device `device` format `format` now; nothing without a device
// library or a device.
void ApplyFormat(int direction, int device, int format) {
    CPortavel* portavel = CPortavel::GetPortavel();
    // A -1 from a list with no selection, or a format beyond 13, sends nothing.
    if (!portavel || device < 0 || format < 0 || format > kLastFormat)
        return;
    // The direction, PV_OUTPUT or PV_INPUT, selects the playback or the recording side.
    portavel->SetDeviceFormat(PV_WAVE, direction, device, format);
}

// The selected device, or `loaded` when the list has none selected (no
// device library, no devices): a save never writes "no device".
int SelectedDevice(const MCDeviceList& devices, int loaded) {
    // Without a window the list cannot answer, so it counts as having no selection.
    const int device = devices.GetSafeHwnd() ? devices.GetSelectedDevice() : -1;
    return device >= 0 ? device : loaded;
}

}  // namespace

// ---- CPrefsPgWavePlay ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrefsPgWavePlay, MCPrefsPage)
    ON_BN_CLICKED(IDC_WAVE_AUTOMATIC, &CPrefsPgWavePlay::OnAutomatic)
    ON_CBN_SELCHANGE(IDC_WAVE_FORMAT, &CPrefsPgWavePlay::OnFormat)
    ON_LBN_SELCHANGE(IDC_WAVE_DEVICE, &CPrefsPgWavePlay::OnChange)
    ON_CONTROL(MCSEN_CHANGE, IDC_WAVE_TRACKS, &CPrefsPgWavePlay::OnChange)
END_MESSAGE_MAP()

CPrefsPgWavePlay::CPrefsPgWavePlay() : MCPrefsPage(IDD_PREFS_WAVEPLAY) {}

BOOL CPrefsPgWavePlay::OnInitDialog() {
    // The base's initialisation runs first, so its exchange has attached the test button and spin
    // edit and filled the formats before the buttons are hidden and the settings loaded.
    const BOOL result = MCPrefsPage::OnInitDialog();
    HideMidiButtons(this);
    // The list must exist before LoadPrefs selects the stored device in it.
    m_devices.SubclassDeviceList(IDC_WAVE_DEVICE, this, kWaveOutputs, kDeviceNames);
    LoadPrefs();
    return result;
}

void CPrefsPgWavePlay::LoadPrefs() {
    m_nDevice = LoadIntPreference(kWavePlaySection, "Default Device", 0);
    // The device list is outside the exchange, so the selection is set here directly.
    m_devices.SetSelectedDevice(m_nDevice);
    m_nFormat = LoadFormat(kWavePlaySection);
    // The stored count is brought within the spin range or made automatic.
    m_nTrackCount = ValidTrackCount(LoadIntPreference(kWavePlaySection, "Track Count", kAutomaticTrackCount));
    UpdateData(FALSE);
}

void CPrefsPgWavePlay::SavePrefs() {
    // A refused value stores nothing from the page.
    if (!UpdateData(TRUE))
        return;
    // A list with no selection keeps the device that was loaded.
    m_nDevice = SelectedDevice(m_devices, m_nDevice);
    SaveIntPreference(kWavePlaySection, "Default Device", m_nDevice);
    // The format is only stored here; the device already received it when the user chose it.
    SaveIntPreference(kWavePlaySection, "Default Format", m_nFormat);
    SaveIntPreference(kWavePlaySection, "Track Count", m_nTrackCount);
}

void CPrefsPgWavePlay::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    if (!m_bAttached) {
        m_bAttached = true;
        AttachTestButton(m_test, IDC_WAVE_TEST, this);
        m_tracks.SubclassSpinEdit(IDC_WAVE_TRACKS, this, MCSpinEdit::SPIN_ALIGN_RIGHT);
        m_tracks.SetRange(kFewestTracks, kMostTracks);
        FillFormats(this);
    }
    // On the first pass the formats are filled just above, so the index can be set.
    DDX_CBIndex(pDX, IDC_WAVE_FORMAT, m_nFormat);
    // The check box mirrors the member: loading shows whether the count is automatic, and saving
    // lets the box decide.
    int automatic = m_nTrackCount == kAutomaticTrackCount;
    DDX_Check(pDX, IDC_WAVE_AUTOMATIC, automatic);
    if (pDX->m_bSaveAndValidate) {
        if (automatic)
            m_nTrackCount = kAutomaticTrackCount;
        else
            DDX_SpinEdit(pDX, IDC_WAVE_TRACKS, m_nTrackCount);
        // Example: a typed 0 becomes automatic, and a typed 999 becomes 256.
        m_nTrackCount = ValidTrackCount(m_nTrackCount);
    } else if (automatic) {
        // While automatic, the spin edit shows no number.
        m_tracks.SetIndeterminate(TRUE);
    } else {
        m_tracks.SetIndeterminate(FALSE);
        DDX_SpinEdit(pDX, IDC_WAVE_TRACKS, m_nTrackCount);
    }
}

void CPrefsPgWavePlay::OnAutomatic() {
    SetModified(TRUE);
    // Unchecking takes the stored "Recommended Track Count"; when that key is missing or below 1
    // it reads as automatic, and the refresh below checks the box again.
    if (IsDlgButtonChecked(IDC_WAVE_AUTOMATIC))
        m_nTrackCount = kAutomaticTrackCount;
    else
        m_nTrackCount =
            ValidTrackCount(LoadIntPreference(kWavePlaySection, "Recommended Track Count", kAutomaticTrackCount));
    // Refreshes the check box and the spin edit's state from the new member value.
    UpdateData(FALSE);
}

void CPrefsPgWavePlay::OnFormat() {
    SetModified(TRUE);
    // Kept at once, so that refilling the controls shows the choice.
    if (auto* formats = static_cast<CComboBox*>(GetDlgItem(IDC_WAVE_FORMAT)))
        m_nFormat = formats->GetCurSel();
    // Sent to the selected output now, before the sheet is confirmed, whether or not the page is
    // saved later.
    ApplyFormat(PV_OUTPUT, m_devices.GetSelectedDevice(), m_nFormat);
}

void CPrefsPgWavePlay::OnChange() {
    // Notifications raised while the controls are being filled are ignored.
    if (!IsLoadingData(this))
        SetModified(TRUE);
}

// ---- CPrefsPgWaveRecord --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrefsPgWaveRecord, MCPrefsPage)
    ON_CBN_SELCHANGE(IDC_WAVE_FORMAT, &CPrefsPgWaveRecord::OnChange)
    ON_LBN_SELCHANGE(IDC_WAVE_DEVICE, &CPrefsPgWaveRecord::OnChange)
END_MESSAGE_MAP()

CPrefsPgWaveRecord::CPrefsPgWaveRecord() : MCPrefsPage(IDD_PREFS_WAVERECORD) {}

BOOL CPrefsPgWaveRecord::OnInitDialog() {
    // Here the controls are prepared and the settings loaded before the base's initialisation,
    // whose exchange then shows the same values.
    HideMidiButtons(this);
    m_devices.SubclassDeviceList(IDC_WAVE_DEVICE, this, kWaveInputs, kDeviceNames);
    // Filled before LoadPrefs, so its exchange can select the stored format.
    FillFormats(this);
    LoadPrefs();
    return MCPrefsPage::OnInitDialog();
}

void CPrefsPgWaveRecord::LoadPrefs() {
    m_nDevice = LoadIntPreference(kWaveRecordSection, "Default Device", 0);
    m_devices.SetSelectedDevice(m_nDevice);
    m_nFormat = LoadFormat(kWaveRecordSection);
    // The loaded format counts as already in effect, so saving an unchanged format sends nothing.
    m_nAppliedFormat = m_nFormat;
    UpdateData(FALSE);
}

void CPrefsPgWaveRecord::SavePrefs() {
    if (!UpdateData(TRUE))
        return;
    m_nDevice = SelectedDevice(m_devices, m_nDevice);
    SaveIntPreference(kWaveRecordSection, "Default Device", m_nDevice);
    SaveIntPreference(kWaveRecordSection, "Default Format", m_nFormat);
    // Only a format change is sent, and changing just the device sends nothing. Example: loaded 5
    // and saved 5 makes no call; saved 12 makes the call, and 12 becomes the applied format.
    if (m_nFormat != m_nAppliedFormat) {
        ApplyFormat(PV_INPUT, m_nDevice, m_nFormat);
        m_nAppliedFormat = m_nFormat;
    }
}

void CPrefsPgWaveRecord::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    // Only the format goes through the exchange; SavePrefs reads the device from the list.
    DDX_CBIndex(pDX, IDC_WAVE_FORMAT, m_nFormat);
}

void CPrefsPgWaveRecord::OnChange() {
    // Notifications raised while the controls are being filled are ignored.
    if (!IsLoadingData(this))
        SetModified(TRUE);
}
