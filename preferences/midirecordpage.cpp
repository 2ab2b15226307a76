/*
 * Builds the Midi In page: a check list of the MIDI data kinds recording keeps, three quantize
 * switches with a Settings button, and four split switches with a split pitch. LoadPrefs reads the
 * kinds from MCSeqPreferences's record entries, leaving out SysEx. It unpacks the stored split and
 * quantize bit masks into one int per check box and exchanges them into the controls. SavePrefs
 * packs them back and writes each key. m_bReady keeps DoDataExchange idle until the first load,
 * and m_bLoading keeps the page's own filling from marking it modified.
 */
#include "preferences/midipages.h"

#include "interface/controls/ddx.h"
#include "model/preferences.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/listctrl.h"
#include "sequencer/seqprefs.h"

IMPLEMENT_DYNCREATE(CPrefsPgMidiRecord, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// The kind list on the left; the Quantize group and the Split group on the right, with the
// split-pitch edit under its check box.
const DialogTemplate kMidiRecordTemplate = {"Midi In", {
    {IDC_STATIC, Kind::Static, "&Record these Midi data types:", {7, 7, 110, 8}},
    {IDC_MIDIRECORD_FILTER, Kind::ListView, "", {7, 18, 110, 96},
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {IDC_STATIC, Kind::Group, "Quantize", {126, 7, 120, 66}},
    {IDC_QUANTIZE_STARTS, Kind::Check, "Note starting &times", {132, 19, 110, 10}},
    {IDC_QUANTIZE_DURATIONS, Kind::Check, "Note d&urations", {132, 32, 110, 10}},
    {IDC_QUANTIZE_OTHERS, Kind::Check, "Other data t&ypes", {132, 45, 110, 10}},
    {IDC_QUANTIZE_SETTINGS, Kind::Push, "&Settings...", {132, 56, 60, 14}},
    {IDC_STATIC, Kind::Group, "Split recorded data", {126, 78, 120, 78}},
    {IDC_SPLIT_DEVICE, Kind::Check, "by &Device", {132, 90, 110, 10}},
    {IDC_SPLIT_CHANNEL, Kind::Check, "by &Channel", {132, 103, 110, 10}},
    {IDC_SPLIT_PITCH, Kind::Check, "by &Pitch, split point at:", {132, 116, 96, 10}},
    {IDC_SPLIT_PITCH_VALUE, Kind::Edit, "", {144, 128, 40, 12}},
    {IDC_SPLIT_VOICES, Kind::Check, "to &Voices (8 per track)", {132, 143, 110, 10}},
}, {253, 163}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_PREFS_MIDIRECORD, kMidiRecordTemplate);

const char* const kRecordSection = "Sequencer\\Midi\\Record";
// Per-kind flags, each under a key named after the kind's list text.
const char* const kRecordFilterSection = "Sequencer\\Midi\\Record\\Filter";
// Recording keeps system exclusive by a switch of its own, never this list.
const char* const kSysExEntry = "SysEx";
// Highest MIDI pitch, used for the edit's range and for the loaded split pitch.
constexpr int kHighestPitch = 127;

// Split bits: device, channel, pitch, voices. Quantize bits: starts,
// durations, other data.
enum : int {
    // Bits of the "Split Mode" value; for example, 5 means by device and by pitch.
    SPLIT_DEVICE = 1 << 0,
    SPLIT_CHANNEL = 1 << 1,
    SPLIT_PITCH = 1 << 2,
    SPLIT_VOICES = 1 << 3,
    // Bits of "Quantization Mode"; they repeat the split values but are stored under another key.
    QUANTIZE_STARTS = 1 << 0,
    QUANTIZE_DURATIONS = 1 << 1,
    QUANTIZE_OTHERS = 1 << 2,
};

// Reduces one flag of a mask to 0 or 1 for a check box: Bit(5, SPLIT_CHANNEL) is 0 and Bit(5,
// SPLIT_PITCH) is 1.
int Bit(int value, int bit) {
    return (value & bit) ? 1 : 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrefsPgMidiRecord, MCPrefsPage)
    ON_BN_CLICKED(IDC_QUANTIZE_SETTINGS, &CPrefsPgMidiRecord::OnSettings)
    ON_BN_CLICKED(IDC_QUANTIZE_STARTS, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_QUANTIZE_DURATIONS, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_QUANTIZE_OTHERS, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_SPLIT_DEVICE, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_SPLIT_CHANNEL, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_SPLIT_PITCH, &CPrefsPgMidiRecord::OnChange)
    ON_BN_CLICKED(IDC_SPLIT_VOICES, &CPrefsPgMidiRecord::OnChange)
    ON_CONTROL(MCNEN_CHANGE, IDC_SPLIT_PITCH_VALUE, &CPrefsPgMidiRecord::OnChange)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MIDIRECORD_FILTER, &CPrefsPgMidiRecord::OnFilterChanged)
END_MESSAGE_MAP()

CPrefsPgMidiRecord::CPrefsPgMidiRecord() : MCPrefsPage(IDD) {}

BOOL CPrefsPgMidiRecord::OnInitDialog() {
    // Any exchange the base makes here finds m_bReady false and moves no field.
    MCPrefsPage::OnInitDialog();
    // Set before the note edit is subclassed, so any change notice sent during setup is ignored;
    // LoadPrefs clears it.
    m_bLoading = true;
    m_splitPitch.SubclassNoteEdit(IDC_SPLIT_PITCH_VALUE, this, NOTEFMT_SHARPS, MCSpinEdit::SPIN_ALIGN_RIGHT);
    m_splitPitch.SetRange(0, kHighestPitch);
    LoadPrefs();
    return TRUE;
}

void CPrefsPgMidiRecord::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    // Skips until LoadPrefs has filled the members, so no control is set from the members' initial
    // values.
    if (!m_bReady)
        return;
    DDX_Check(pDX, IDC_QUANTIZE_STARTS, m_bQuantizeStarts);
    DDX_Check(pDX, IDC_QUANTIZE_DURATIONS, m_bQuantizeDurations);
    DDX_Check(pDX, IDC_QUANTIZE_OTHERS, m_bQuantizeOthers);
    DDX_Check(pDX, IDC_SPLIT_DEVICE, m_bSplitDevice);
    DDX_Check(pDX, IDC_SPLIT_CHANNEL, m_bSplitChannel);
    DDX_Check(pDX, IDC_SPLIT_PITCH, m_bSplitPitch);
    DDX_Check(pDX, IDC_SPLIT_VOICES, m_bSplitVoices);
    DDX_NoteEdit(pDX, IDC_SPLIT_PITCH_VALUE, m_nSplitPitch);
}

void CPrefsPgMidiRecord::LoadPrefs() {
    m_bLoading = true;
    if (!m_filters.GetSafeHwnd())
        m_filters.SubclassCheckList(IDC_MIDIRECORD_FILTER, this, 1);
    // Refilled on every load, so each kind appears once.
    m_filters.DeleteAllItems();
    for (int i = 0; i < MCSeqPreferences::ENTRY_COUNT; ++i) {
        std::string name;
        const int byDefault = MCSeqPreferences::GetRecordEntry(name, i);
        // SysEx is left out of the list, and SavePrefs writes only listed items, so this page
        // never writes its stored flag.
        if (name == kSysExEntry)
            continue;
        const int item = m_filters.InsertItem(m_filters.GetItemCount(), name.c_str());
        if (item >= 0)
            m_filters.SetCheck(item, LoadIntPreference(kRecordFilterSection, name, byDefault) ? 1 : 0);
    }
    // One mask holds all four split switches; the default 0 means no split.
    const int split = LoadIntPreference(kRecordSection, "Split Mode", 0);
    m_bSplitDevice = Bit(split, SPLIT_DEVICE);
    m_bSplitChannel = Bit(split, SPLIT_CHANNEL);
    m_bSplitPitch = Bit(split, SPLIT_PITCH);
    m_bSplitVoices = Bit(split, SPLIT_VOICES);
    // Defaults to 60, with 0..127 passed as the range.
    m_nSplitPitch = LoadIntPreference(kRecordSection, "Split Pitch", 60, 0, kHighestPitch);
    // Quantization switched off shows as nothing to quantize.
    const int mode = LoadIntPreference(kRecordSection, "Quantization Enabled", 0)
                         ? LoadIntPreference(kRecordSection, "Quantization Mode", QUANTIZE_STARTS | QUANTIZE_DURATIONS)
                         : 0;
    // When quantization is enabled and no mode is stored, the default starts|durations gives
    // starts 1, durations 1 and others 0.
    m_bQuantizeStarts = Bit(mode, QUANTIZE_STARTS);
    m_bQuantizeDurations = Bit(mode, QUANTIZE_DURATIONS);
    m_bQuantizeOthers = Bit(mode, QUANTIZE_OTHERS);
    // Set just before the exchange, so this UpdateData(FALSE) is the first to move fields.
    m_bReady = true;
    UpdateData(FALSE);
    m_bLoading = false;
}

void CPrefsPgMidiRecord::SavePrefs() {
    for (int item = 0; item < m_filters.GetItemCount(); ++item)
        SaveIntPreference(kRecordFilterSection, m_filters.GetItemText(item, 0), m_filters.GetCheck(item) ? 1 : 0);
    // Packs the switches; for example, device and voices checked gives 1 | 8 = 9.
    const int split = (m_bSplitDevice ? SPLIT_DEVICE : 0) | (m_bSplitChannel ? SPLIT_CHANNEL : 0) |
                      (m_bSplitPitch ? SPLIT_PITCH : 0) | (m_bSplitVoices ? SPLIT_VOICES : 0);
    SaveIntPreference(kRecordSection, "Split Mode", split);
    SaveIntPreference(kRecordSection, "Split Pitch", m_nSplitPitch);
    const int mode = (m_bQuantizeStarts ? QUANTIZE_STARTS : 0) | (m_bQuantizeDurations ? QUANTIZE_DURATIONS : 0) |
                     (m_bQuantizeOthers ? QUANTIZE_OTHERS : 0);
    // Mode is written as checked, and Enabled follows from it: unchecking all three stores Mode 0
    // and Enabled 0, while checking any one stores Enabled 1.
    SaveIntPreference(kRecordSection, "Quantization Mode", mode);
    SaveIntPreference(kRecordSection, "Quantization Enabled", mode != 0 ? 1 : 0);
}

void CPrefsPgMidiRecord::OnSettings() {
    // Runs modally; the dialog stores its own grid and strength, and this page's keys are not
    // written here.
    CQuantSettingsDlg(this).DoModal();
}

void CPrefsPgMidiRecord::OnChange() {
    // Changes made during LoadPrefs or during OnInitDialog's setup leave the page unmodified.
    if (!m_bLoading)
        SetModified(TRUE);
}

void CPrefsPgMidiRecord::OnFilterChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Counts only a change of the check image, as on the play page; a selection change alone is
    // ignored.
    if ((change->uChanged & LVIF_STATE) &&
        ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
        OnChange();
    *pResult = 0;
}
