/*
 * Presents the metronome settings: when it clicks, whether by computer speaker or MIDI notes, the
 * pitch and velocity of the first and the other beats, and the output device and channel, all kept
 * in one profile section. OnInitDialog runs the base initialisation, sets up the note edits, spin
 * edits and device box with their ranges, then sets m_bExchange and loads. The flag keeps
 * DoDataExchange and OnChange idle until the controls exist. LoadPrefs reads each key and pushes
 * the values to the controls. SavePrefs first reads and validates the controls and writes nothing
 * if that fails.
 */
#include "preferences/thrupages.h"

#include "interface/controls/ddx.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"

#include <utility>

IMPLEMENT_DYNCREATE(CPrefsPgMetronome, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// The radio pair's first button has WS_GROUP, so DDX_Radio numbers Computer Speaker 0 and Midi
// Notes 1, counting from IDC_METRO_SPEAKER.
const DialogTemplate kMetronomeTemplate = {"Metronome", {
    {IDC_STATIC, Kind::Group, "Click during", {6, 4, 110, 44}},
    {IDC_METRO_PLAY, Kind::Check, "&Playback", {14, 17, 90, 10}},
    {IDC_METRO_RECORD, Kind::Check, "&Recording", {14, 31, 90, 10}},
    {IDC_STATIC, Kind::Group, "Sound", {124, 4, 110, 44}, WS_GROUP},
    {IDC_METRO_SPEAKER, Kind::Radio, "Computer Spea&ker", {132, 17, 96, 10}, WS_GROUP},
    {IDC_METRO_MIDI, Kind::Radio, "&Midi Notes", {132, 31, 96, 10}},
    {IDC_STATIC, Kind::Group, "Midi Notes", {6, 54, 228, 94}, WS_GROUP},
    {IDC_STATIC, Kind::Static, "&First beat:", {14, 70, 50, 8}},
    {IDC_METRO_PITCH1, Kind::Edit, "", {66, 68, 48, 12}},
    {IDC_STATIC, Kind::Static, "&Velocity:", {126, 70, 40, 8}},
    {IDC_METRO_VELOCITY1, Kind::Edit, "", {170, 68, 40, 12}},
    {IDC_STATIC, Kind::Static, "&Other beats:", {14, 88, 50, 8}},
    {IDC_METRO_PITCH2, Kind::Edit, "", {66, 86, 48, 12}},
    {IDC_STATIC, Kind::Static, "V&elocity:", {126, 88, 40, 8}},
    {IDC_METRO_VELOCITY2, Kind::Edit, "", {170, 86, 40, 12}},
    {IDC_STATIC, Kind::Static, "O&utput:", {14, 108, 50, 8}},
    {IDC_METRO_DEVICE, Kind::Combo, "", {66, 106, 144, 100}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Static, "C&hannel:", {14, 128, 50, 8}},
    {IDC_METRO_CHANNEL, Kind::Edit, "", {66, 126, 40, 12}},
}, {240, 152}};
DIALOG_RESOURCE(IDD_PREFS_METRONOME, kMetronomeTemplate);

// Every key of this page lives in this one section.
const char* const kMetronomeSection = "Sequencer\\Midi\\Metronome";

// Pitches and velocities run 0..127 and channels 1..16; the same bounds go to the edits' ranges,
// the loads and the DDV checks.
constexpr int kHighestMidiValue = 127;
constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 16;
// The device picker's MIDI outputs, labelled by their names.
constexpr int kMidiOutputs = 1;
constexpr int kDeviceNames = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CPrefsPgMetronome, MCPrefsPage)
    ON_BN_CLICKED(IDC_METRO_PLAY, &CPrefsPgMetronome::OnChange)
    ON_BN_CLICKED(IDC_METRO_RECORD, &CPrefsPgMetronome::OnChange)
    ON_BN_CLICKED(IDC_METRO_SPEAKER, &CPrefsPgMetronome::OnChange)
    ON_BN_CLICKED(IDC_METRO_MIDI, &CPrefsPgMetronome::OnChange)
    ON_CONTROL(MCNEN_CHANGE, IDC_METRO_PITCH1, &CPrefsPgMetronome::OnChange)
    ON_CONTROL(MCNEN_CHANGE, IDC_METRO_PITCH2, &CPrefsPgMetronome::OnChange)
    ON_CONTROL(MCSEN_CHANGE, IDC_METRO_VELOCITY1, &CPrefsPgMetronome::OnChange)
    ON_CONTROL(MCSEN_CHANGE, IDC_METRO_VELOCITY2, &CPrefsPgMetronome::OnChange)
    ON_CONTROL(MCSEN_CHANGE, IDC_METRO_CHANNEL, &CPrefsPgMetronome::OnChange)
    ON_CBN_SELCHANGE(IDC_METRO_DEVICE, &CPrefsPgMetronome::OnChange)
END_MESSAGE_MAP()

CPrefsPgMetronome::CPrefsPgMetronome() : MCPrefsPage(IDD_PREFS_METRONOME) {}

BOOL CPrefsPgMetronome::OnInitDialog() {
    // The base initialisation runs while m_bExchange is still false, so its exchange skips every
    // field; its result is kept and returned at the end.
    const BOOL result = MCPrefsPage::OnInitDialog();
    m_device.SubclassDeviceBox(IDC_METRO_DEVICE, this, kMidiOutputs, kDeviceNames);
    // Both pitch boxes get the same note-edit setup, with sharps and the spin on the right, and
    // the 0..127 range.
    for (auto [note, id] : {std::pair{&m_pitch1, IDC_METRO_PITCH1}, std::pair{&m_pitch2, IDC_METRO_PITCH2}}) {
        note->SubclassNoteEdit(id, this, NOTEFMT_SHARPS, MCSpinEdit::SPIN_ALIGN_RIGHT);
        note->SetRange(0, kHighestMidiValue);
    }
    for (auto [velocity, id] :
         {std::pair{&m_velocity1, IDC_METRO_VELOCITY1}, std::pair{&m_velocity2, IDC_METRO_VELOCITY2}}) {
        velocity->SubclassSpinEdit(id, this, MCSpinEdit::SPIN_ALIGN_RIGHT);
        velocity->SetRange(0, kHighestMidiValue);
    }
    m_channel.SubclassSpinEdit(IDC_METRO_CHANNEL, this, MCSpinEdit::SPIN_ALIGN_RIGHT);
    m_channel.SetRange(kFirstChannel, kLastChannel);
    // Set only once every control is subclassed; this opens DoDataExchange and OnChange.
    m_bExchange = true;
    LoadPrefs();
    return result;
}

void CPrefsPgMetronome::LoadPrefs() {
    // The "? 1 : 0" turns any nonzero stored value into a check state that DDX_Check accepts.
    m_nPlayEnable = LoadIntPreference(kMetronomeSection, "Play Enable", 0) ? 1 : 0;
    m_nRecordEnable = LoadIntPreference(kMetronomeSection, "Record Enable", 1) ? 1 : 0;
    // Source is the radio index, 0 for the speaker and 1 for MIDI notes; the range 0..1 is passed
    // to the load.
    m_nSource = LoadIntPreference(kMetronomeSection, "Source", 1, 0, 1);
    m_nPitch1 = LoadIntPreference(kMetronomeSection, "Pitch 1", 48, 0, kHighestMidiValue);
    m_nVelocity1 = LoadIntPreference(kMetronomeSection, "Velocity 1", 127, 0, kHighestMidiValue);
    // The page's own default: the sequencer's (41) stays until a save writes this one.
    m_nPitch2 = LoadIntPreference(kMetronomeSection, "Pitch 2", 36, 0, kHighestMidiValue);
    m_nVelocity2 = LoadIntPreference(kMetronomeSection, "Velocity 2", 64, 0, kHighestMidiValue);
    // No range is passed for the device; DoDataExchange hands the index to the device box.
    m_nDevice = LoadIntPreference(kMetronomeSection, "Device", 0);
    // Defaults to channel 10, with 1..16 passed as the range.
    m_nChannel = LoadIntPreference(kMetronomeSection, "Channel", 10, kFirstChannel, kLastChannel);
    // Pushes the loaded values into the controls; OnChange calls during it are held back only by
    // the IsLoadingData test.
    UpdateData(FALSE);
}

void CPrefsPgMetronome::SavePrefs() {
    // UpdateData(TRUE) fails when a DDV check does, for example a velocity of 200 against 0..127;
    // then the method returns before any key is written.
    if (!UpdateData(TRUE))
        return;
    SaveIntPreference(kMetronomeSection, "Play Enable", m_nPlayEnable);
    SaveIntPreference(kMetronomeSection, "Record Enable", m_nRecordEnable);
    SaveIntPreference(kMetronomeSection, "Source", m_nSource);
    SaveIntPreference(kMetronomeSection, "Pitch 1", m_nPitch1);
    SaveIntPreference(kMetronomeSection, "Velocity 1", m_nVelocity1);
    SaveIntPreference(kMetronomeSection, "Pitch 2", m_nPitch2);
    SaveIntPreference(kMetronomeSection, "Velocity 2", m_nVelocity2);
    SaveIntPreference(kMetronomeSection, "Device", m_nDevice);
    SaveIntPreference(kMetronomeSection, "Channel", m_nChannel);
}

void CPrefsPgMetronome::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    // Skips every field until OnInitDialog has set up the controls.
    if (!m_bExchange)
        return;
    DDX_Check(pDX, IDC_METRO_PLAY, m_nPlayEnable);
    DDX_Check(pDX, IDC_METRO_RECORD, m_nRecordEnable);
    DDX_Radio(pDX, IDC_METRO_SPEAKER, m_nSource);
    DDX_NoteEdit(pDX, IDC_METRO_PITCH1, m_nPitch1);
    DDX_SpinEdit(pDX, IDC_METRO_VELOCITY1, m_nVelocity1);
    // Velocities are range-checked after they are read; the pitches get no DDV call here.
    DDV_MinMaxInt(pDX, m_nVelocity1, 0, kHighestMidiValue);
    DDX_NoteEdit(pDX, IDC_METRO_PITCH2, m_nPitch2);
    DDX_SpinEdit(pDX, IDC_METRO_VELOCITY2, m_nVelocity2);
    DDV_MinMaxInt(pDX, m_nVelocity2, 0, kHighestMidiValue);
    // The device box is exchanged by hand: saving reads its selection, and loading selects
    // m_nDevice.
    if (pDX->m_bSaveAndValidate) {
        // An empty box (no device library, no outputs) keeps the device read.
        const int device = m_device.GetSelectedDevice();
        // A selection of -1 leaves m_nDevice at the loaded value, so SavePrefs writes back what
        // was read.
        if (device >= 0)
            m_nDevice = device;
    } else {
        m_device.SetSelectedDevice(m_nDevice);
    }
    DDX_SpinEdit(pDX, IDC_METRO_CHANNEL, m_nChannel);
    DDV_MinMaxInt(pDX, m_nChannel, kFirstChannel, kLastChannel);
}

void CPrefsPgMetronome::OnChange() {
    // Notices that arrive before setup, or while IsLoadingData reports the page loading, mark
    // nothing; so LoadPrefs's own UpdateData(FALSE) leaves the page unmodified.
    if (m_bExchange && !IsLoadingData(this))
        SetModified(TRUE);
}
