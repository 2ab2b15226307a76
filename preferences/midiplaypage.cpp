/*
 * Builds the Midi Out page: a check list of the MIDI data kinds playback sends, three thinning
 * switches, a list of MIDI outputs for the default device, a TEST button and a Device Properties
 * button. LoadPrefs rebuilds the kind list from MCSeqPreferences's playback entries and reads the
 * switches and the device, holding m_bLoading so its own filling marks nothing modified. SavePrefs
 * writes each list item under its text, and the switches and the device from the members.
 * PlayTestNote sends one note through the CPortavel device layer. OnTest and OnDeviceProperties
 * act on whichever output is selected in the list at that moment.
 */
#include "preferences/midipages.h"

#include "interface/controls/ddx.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/lists.h"
#include "sequencer/seqprefs.h"

IMPLEMENT_DYNCREATE(CPrefsPgMidiPlay, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// The kind list, the three switches, a notifying list box of outputs, the owner-drawn TEST push
// and the properties push.
const DialogTemplate kMidiPlayTemplate = {"Midi Out", {
    {IDC_STATIC, Kind::Static, "&Send these Midi data types:", {7, 7, 110, 8}},
    {IDC_MIDIPLAY_FILTER, Kind::ListView, "", {7, 18, 110, 96},
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {IDC_MIDIPLAY_THIN_CONTROLLERS, Kind::Check, "Thin &Controllers", {7, 120, 110, 10}},
    {IDC_MIDIPLAY_THIN_PITCHBEND, Kind::Check, "Thin Pitch &Bend", {7, 133, 110, 10}},
    {IDC_MIDIPLAY_THIN_AFTERTOUCH, Kind::Check, "Thin &Aftertouch", {7, 146, 110, 10}},
    {IDC_STATIC, Kind::Static, "Default &Device:", {126, 7, 120, 8}},
    {IDC_MIDIPLAY_DEVICE, Kind::ListBox, "", {126, 18, 120, 96}, LBS_NOTIFY},
    {IDC_STATIC, Kind::Static, "&Test", {126, 124, 20, 8}},
    {IDC_PREFS_TEST, Kind::Push, "TEST", {148, 120, 32, 16}, BS_OWNERDRAW},
    {IDC_MIDIPLAY_PROPERTIES, Kind::Push, "Device &Properties...", {186, 120, 60, 14}},
}, {253, 163}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_PREFS_MIDIPLAY, kMidiPlayTemplate);

// The TEST button's tip, keyed by its control id.
STRING_TABLE({IDC_PREFS_TEST, "Click to play a test Midi note on the selected device."});

const char* const kPlaySection = "Sequencer\\Midi\\Play";
// Each kind's flag is stored here, under a key named after its list text.
const char* const kPlayFilterSection = "Sequencer\\Midi\\Play\\Filter";

// The TEST button's pictures: face keyed out, pressed when it goes down.
constexpr COLORREF kTestTransparent = 0xFF0000;
// The button sends its command as soon as it is pressed down and is drawn with an edge.
constexpr int kTestMode = MCStateButton::MODE_COMMAND_ON_PRESS | MCStateButton::MODE_EDGED;

// The test note: channel 1, key 69 at full velocity, then the same key at
// velocity 0, a quarter second later.
constexpr DWORD kTestNoteOn = 0x007F4590;
constexpr DWORD kTestNoteOff = 0x00004590;
constexpr DWORD kTestNoteMs = 250;

}  // namespace

void PlayTestNote(int device) {
    CPortavel* portavel = CPortavel::GetPortavel();
    // No note is sent without a device layer, or when no output is selected (-1).
    if (!portavel || device < 0)
        return;
    // The layer receives the on and off messages and the 250 ms gap between them.
    portavel->SendMidiNote(device, kTestNoteOn, kTestNoteOff, kTestNoteMs, 0);
}

BEGIN_MESSAGE_MAP(CPrefsPgMidiPlay, MCPrefsPage)
    ON_BN_CLICKED(IDC_PREFS_TEST, &CPrefsPgMidiPlay::OnTest)
    ON_BN_CLICKED(IDC_MIDIPLAY_PROPERTIES, &CPrefsPgMidiPlay::OnDeviceProperties)
    ON_BN_CLICKED(IDC_MIDIPLAY_THIN_CONTROLLERS, &CPrefsPgMidiPlay::OnChange)
    ON_BN_CLICKED(IDC_MIDIPLAY_THIN_PITCHBEND, &CPrefsPgMidiPlay::OnChange)
    ON_BN_CLICKED(IDC_MIDIPLAY_THIN_AFTERTOUCH, &CPrefsPgMidiPlay::OnChange)
    ON_LBN_SELCHANGE(IDC_MIDIPLAY_DEVICE, &CPrefsPgMidiPlay::OnChange)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MIDIPLAY_FILTER, &CPrefsPgMidiPlay::OnFilterChanged)
END_MESSAGE_MAP()

CPrefsPgMidiPlay::CPrefsPgMidiPlay() : MCPrefsPage(IDD) {}

BOOL CPrefsPgMidiPlay::OnInitDialog() {
    // Base initialisation runs first; m_devices is subclassed only afterwards, and DoDataExchange
    // skips the device until the list has a window.
    MCPrefsPage::OnInitDialog();
    m_devices.SubclassDeviceList(IDC_MIDIPLAY_DEVICE, this, 1, 0);
    // Loads after the device list exists, so the stored device can be selected in it.
    LoadPrefs();
    return TRUE;
}

void CPrefsPgMidiPlay::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    // The TEST button has no window until the first exchange attaches it; later exchanges find the
    // window and skip this setup, so it runs once.
    if (!m_test.GetSafeHwnd()) {
        m_test.AutoLoad(IDC_PREFS_TEST, this);
        m_test.SetTransparentColor(kTestTransparent);
        m_test.SetButtonStyle(MCStateButton::STYLE_PUSH);
        m_test.SetButtonMode(kTestMode);
    }
    DDX_Check(pDX, IDC_MIDIPLAY_THIN_CONTROLLERS, m_bThinControllers);
    DDX_Check(pDX, IDC_MIDIPLAY_THIN_PITCHBEND, m_bThinPitchBend);
    DDX_Check(pDX, IDC_MIDIPLAY_THIN_AFTERTOUCH, m_bThinAftertouch);
    // Any exchange that comes before SubclassDeviceList leaves the device alone.
    if (m_devices.GetSafeHwnd())
        DDX_DeviceList(pDX, IDC_MIDIPLAY_DEVICE, m_nDevice);
}

void CPrefsPgMidiPlay::LoadPrefs() {
    // Held through UpdateData(FALSE), so the check and selection notices caused by filling reach
    // OnChange without marking the page.
    m_bLoading = true;
    // The kind list is subclassed on the first load only.
    if (!m_filters.GetSafeHwnd())
        m_filters.SubclassCheckList(IDC_MIDIPLAY_FILTER, this, 1);
    // Filled anew on every load, so no kind is listed twice.
    m_filters.DeleteAllItems();
    for (int i = 0; i < MCSeqPreferences::ENTRY_COUNT; ++i) {
        std::string name;
        // GetPlaybackEntry writes entry i's name and returns its default flag; an entry with
        // default 1 and no stored value starts checked.
        const int byDefault = MCSeqPreferences::GetPlaybackEntry(name, i);
        const int item = m_filters.InsertItem(m_filters.GetItemCount(), name.c_str());
        // InsertItem gives -1 on failure; that kind is then neither listed nor saved.
        if (item >= 0)
            m_filters.SetCheck(item, LoadIntPreference(kPlayFilterSection, name, byDefault) ? 1 : 0);
    }
    m_bThinControllers = LoadIntPreference(kPlaySection, "Thin Controllers", 0) ? 1 : 0;
    m_bThinPitchBend = LoadIntPreference(kPlaySection, "Thin Pitch Bend", 0) ? 1 : 0;
    m_bThinAftertouch = LoadIntPreference(kPlaySection, "Thin Aftertouch", 0) ? 1 : 0;
    // The device is read without a range; SetSelectedDevice and the following exchange show it in
    // the list.
    m_nDevice = LoadIntPreference(kPlaySection, "Default Device", 0);
    m_devices.SetSelectedDevice(m_nDevice);
    UpdateData(FALSE);
    m_bLoading = false;
}

void CPrefsPgMidiPlay::SavePrefs() {
    // Keys are the item texts, which are the same names LoadPrefs read, so load and save use the
    // same keys.
    for (int item = 0; item < m_filters.GetItemCount(); ++item)
        SaveIntPreference(kPlayFilterSection, m_filters.GetItemText(item, 0), m_filters.GetCheck(item) ? 1 : 0);
    // The switches come from the members, as DoDataExchange last read them.
    SaveIntPreference(kPlaySection, "Thin Controllers", m_bThinControllers);
    SaveIntPreference(kPlaySection, "Thin Pitch Bend", m_bThinPitchBend);
    SaveIntPreference(kPlaySection, "Thin Aftertouch", m_bThinAftertouch);
    // No output chosen keeps the one stored.
    if (m_nDevice >= 0)
        SaveIntPreference(kPlaySection, "Default Device", m_nDevice);
}

void CPrefsPgMidiPlay::OnTest() {
    // Reads the list, not m_nDevice, so the note goes to the highlighted output even before OK or
    // Apply.
    PlayTestNote(m_devices.GetSelectedDevice());
}

void CPrefsPgMidiPlay::OnDeviceProperties() {
    const int device = m_devices.GetSelectedDevice();
    // Checked here, so no dialog is built without a device layer or a selected output.
    if (!CPortavel::GetPortavel() || device < 0)
        return;
    // The page is passed so that an OK in the dialog marks it modified; the temporary dialog ends
    // with this statement.
    CDevicePropsDlg(this).Run(device);
}

void CPrefsPgMidiPlay::OnChange() {
    if (!m_bLoading)
        SetModified(TRUE);
}

void CPrefsPgMidiPlay::OnFilterChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    // Only notices that carry state and change the state-image bits count; moving the selection
    // changes only the selection and focus bits.
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // A check turned, not a selection moved.
    if ((change->uChanged & LVIF_STATE) &&
        ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
        OnChange();
    *pResult = 0;
}
