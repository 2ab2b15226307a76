/*
 * Lets the user set the global resolution and the MIDI output and channel that thru echoes to.
 * LoadPrefs reads the stored values into the members before the first exchange. DoDataExchange
 * moves the values between the members and the controls. SavePrefs validates, stores and applies
 * them together. The first exchange also builds the test button, the output list and the channel
 * items, so later exchanges find them in place. The test button sounds a note on whichever output
 * is selected, saved or not.
 */
#include "preferences/thrupages.h"

#include "model/preferences.h"
#include "model/time.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"
#include "preferences/midipages.h"
#include "preferences/testbutton.h"

#include <string>

IMPLEMENT_DYNCREATE(CPrefsPgMidiThru, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
// Labels and group boxes are never addressed, so they all share one id.
constexpr int IDC_STATIC = -1;

const DialogTemplate kMidiThruTemplate = {"Midi Thru", {
    {IDC_STATIC, Kind::Group, "Timing", {6, 4, 228, 32}},
    {IDC_STATIC, Kind::Static, "&Resolution (pulses per quarter note):", {14, 19, 130, 8}},
    {IDC_THRU_PPQ, Kind::Edit, "", {148, 17, 40, 12}, ES_NUMBER},
    {IDC_STATIC, Kind::Group, "Midi Thru", {6, 42, 228, 104}},
    {IDC_PREFS_TEST, Kind::Push, "TEST", {198, 66, 32, 16}, BS_OWNERDRAW},
    {IDC_STATIC, Kind::Static, "&Output:", {14, 56, 80, 8}},
    {IDC_THRU_DEVICE, Kind::ListBox, "", {14, 66, 180, 52}, LBS_NOTIFY},
    {IDC_STATIC, Kind::Static, "&Channel:", {14, 128, 40, 8}},
    {IDC_THRU_CHANNEL, Kind::Combo, "", {56, 126, 60, 120}, CBS_DROPDOWNLIST},
}, {240, 152}};
// Registered under the id that the constructor passes to the base, so the page is built from this
// layout.
DIALOG_RESOURCE(IDD_PREFS_MIDITHRU, kMidiThruTemplate);

const char* const kSequencerSection = "Sequencer";
const char* const kThruSection = "Sequencer\\Midi\\Thru";

// The resolutions the time base accepts (MCTime::SetGlobalPPQ).
constexpr int kCoarsestPPQ = 10;
constexpr int kFinestPPQ = 1000;
// This is also the upper bound of the stored channel, so stored values 0-16 match the 17 list
// entries: "No change" plus channels 1-16.
constexpr int kMidiChannels = 16;
// The device picker's MIDI outputs, labelled by their names.
constexpr int kMidiOutputs = 1;
constexpr int kDeviceNames = 0;
// The first entry of the channel list: thru keeps each message's channel.
const char* const kNoChange = "No change";

}  // namespace

// Every value control goes to OnChange, so any edit marks the page modified.
BEGIN_MESSAGE_MAP(CPrefsPgMidiThru, MCPrefsPage)
    ON_BN_CLICKED(IDC_PREFS_TEST, &CPrefsPgMidiThru::OnTest)
    ON_EN_CHANGE(IDC_THRU_PPQ, &CPrefsPgMidiThru::OnChange)
    ON_LBN_SELCHANGE(IDC_THRU_DEVICE, &CPrefsPgMidiThru::OnChange)
    ON_CBN_SELCHANGE(IDC_THRU_CHANNEL, &CPrefsPgMidiThru::OnChange)
END_MESSAGE_MAP()

CPrefsPgMidiThru::CPrefsPgMidiThru() : MCPrefsPage(IDD_PREFS_MIDITHRU) {}

BOOL CPrefsPgMidiThru::OnInitDialog() {
    LoadPrefs();
    // The members must hold the stored values before the base's initialisation copies them into
    // the controls.
    return MCPrefsPage::OnInitDialog();
}

void CPrefsPgMidiThru::LoadPrefs() {
    m_nPPQ = LoadIntPreference(kSequencerSection, "GlobalPPQ", MCTime::GlobalPPQ, kCoarsestPPQ, kFinestPPQ);
    m_nDevice = LoadIntPreference(kThruSection, "Device", 0);
    m_nChannel = LoadIntPreference(kThruSection, "Channel", 0, 0, kMidiChannels);
}

void CPrefsPgMidiThru::SavePrefs() {
    // A refused value (a resolution out of range) stores nothing of the page.
    if (!UpdateData(TRUE))
        return;
    SaveIntPreference(kSequencerSection, "GlobalPPQ", m_nPPQ);
    MCTime::SetGlobalPPQ(m_nPPQ);
    SaveIntPreference(kThruSection, "Device", m_nDevice);
    // The stored value stays the list index; only the call below subtracts one, so 0 ("No change")
    // passes -1, channel 1 passes 0 and channel 16 passes 15.
    SaveIntPreference(kThruSection, "Channel", m_nChannel);
    // Without a device library the keys wait for the next start.
    if (CPortavel* portavel = CPortavel::GetPortavel())
        portavel->ConnectMidiThru(m_nDevice, m_nChannel - 1);
}

void CPrefsPgMidiThru::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    if (!m_bAttached) {
        m_bAttached = true;
        AttachTestButton(m_test, IDC_PREFS_TEST, this);
        m_devices.SubclassDeviceList(IDC_THRU_DEVICE, this, kMidiOutputs, kDeviceNames);
        // Templates carry no list items.
        if (auto* channels = static_cast<CComboBox*>(GetDlgItem(IDC_THRU_CHANNEL))) {
            // Cleared first, so the list holds exactly "No change" followed by 1-16.
            channels->ResetContent();
            channels->AddString(kNoChange);
            for (int channel = 1; channel <= kMidiChannels; ++channel)
                channels->AddString(std::to_string(channel).c_str());
        }
    }
    DDX_Text(pDX, IDC_THRU_PPQ, m_nPPQ);
    // A resolution that is not a number or lies outside 10-1000 fails the exchange, and
    // UpdateData(TRUE) then returns false, so SavePrefs stores nothing.
    DDV_MinMaxInt(pDX, m_nPPQ, kCoarsestPPQ, kFinestPPQ);
    // The channel items were added above, so even the first exchange can set the index.
    DDX_CBIndex(pDX, IDC_THRU_CHANNEL, m_nChannel);
    // Without a subclassed list the device is neither shown nor read, and m_nDevice keeps what
    // LoadPrefs read.
    if (!m_devices.GetSafeHwnd())
        return;
    if (pDX->m_bSaveAndValidate) {
        // An empty list (no device library, no outputs) keeps the device read.
        const int device = m_devices.GetSelectedDevice();
        if (device >= 0)
            m_nDevice = device;
    } else {
        // Each load exchange pushes the stored output into the list's selection.
        m_devices.SetSelectedDevice(m_nDevice);
    }
}

void CPrefsPgMidiThru::OnTest() {
    // Uses the list's current selection, not the saved device; a negative number (nothing
    // selected) makes PlayTestNote do nothing.
    PlayTestNote(m_devices.GetSelectedDevice());
}

void CPrefsPgMidiThru::OnChange() {
    // Filling the controls from the members raises the same change notifications; skipping those
    // keeps the mere opening of the page from marking it modified.
    if (!IsLoadingData(this))
        SetModified(TRUE);
}
