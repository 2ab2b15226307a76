/*
 * Shows and edits one MIDI output device's properties in a dialog built from the template and
 * string table below. Run calls Fill before DoModal, so the read-only lines and both stored map
 * names are ready when the dialog opens. OnInitDialog then sets up the two combo lists and selects
 * the stored names in them, and DoDataExchange writes the text lines on load and reads the list
 * choices back on save. Only when the dialog ends with OK are the two maps saved under the
 * device's preference section and the owning page marked as modified.
 */
#include "preferences/midipages.h"

#include "model/preferences.h"
#include "platform/core/format.h"
#include "platform/core/resources.h"
#include "platform/devices/portavel.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CDevicePropsDlg, CDialog)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// Each entry gives an id, a control kind, its text, a rectangle and an optional style; the closing
// pair is the dialog's size.
const DialogTemplate kDevicePropsTemplate = {"Device Properties", {
    {IDC_STATIC, Kind::Static, "Name:", {7, 9, 50, 8}},
    {IDC_DEVPROPS_NAME, Kind::Static, "", {60, 9, 150, 8}},
    {IDC_STATIC, Kind::Static, "Driver:", {7, 21, 50, 8}},
    {IDC_DEVPROPS_DRIVER, Kind::Static, "", {60, 21, 150, 8}},
    {IDC_STATIC, Kind::Static, "Type:", {7, 33, 50, 8}},
    {IDC_DEVPROPS_TYPE, Kind::Static, "", {60, 33, 150, 8}},
    {IDC_STATIC, Kind::Static, "Options:", {7, 45, 50, 8}},
    {IDC_DEVPROPS_OPTIONS, Kind::Static, "", {60, 45, 150, 8}},
    {IDC_STATIC, Kind::Static, "Midi:", {7, 57, 50, 8}},
    {IDC_DEVPROPS_MIDIINFO, Kind::Static, "", {60, 57, 150, 8}},
    {IDC_STATIC, Kind::Static, "&Instruments:", {7, 75, 50, 8}},
    {IDC_DEVPROPS_INSTRUMENT, Kind::Combo, "", {60, 73, 150, 80}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Static, "&Drums:", {7, 93, 50, 8}},
    {IDC_DEVPROPS_DRUMS, Kind::Combo, "", {60, 91, 150, 80}, CBS_DROPDOWNLIST},
    {IDOK, Kind::Push, "OK", {104, 114, 50, 14}, BS_DEFPUSHBUTTON},
    {IDCANCEL, Kind::Push, "Cancel", {160, 114, 50, 14}},
}, {217, 135}};
DIALOG_RESOURCE(IDD_DEVICE_PROPS, kDevicePropsTemplate);

STRING_TABLE({IDS_DRIVER_VERSION, "Driver Version %d.%d"},
             {IDS_TECH_FM_SYNTH, "FM Synthesizer"},
             {IDS_TECH_MAPPER, "Midi Mapper"},
             {IDS_TECH_PORT, "Midi Port"},
             {IDS_TECH_SQUARE_SYNTH, "Square Wave Synthesizer"},
             {IDS_TECH_SYNTH, "Internal Synthesizer"});

// The instrument-list types of the two maps.
constexpr int kMelodicMap = 1;
constexpr int kPercussionMap = 2;

// The string naming a device's technology; 0 for an unknown one.
UINT TechnologyString(unsigned technology) {
    switch (technology) {
    case PV_TECH_PORT: return IDS_TECH_PORT;
    case PV_TECH_SYNTH: return IDS_TECH_SYNTH;
    case PV_TECH_SQUARE_SYNTH: return IDS_TECH_SQUARE_SYNTH;
    case PV_TECH_FM_SYNTH: return IDS_TECH_FM_SYNTH;
    case PV_TECH_MAPPER: return IDS_TECH_MAPPER;
    default: return 0;
    }
}

// Keeps a list's choice; a stored map the list does not offer is kept as it was.
void ExchangeMap(CDataExchange* pDX, const MCInstrumentList& list, std::string& name) {
    // Loading does nothing here, because OnInitDialog already selects the names; without a list
    // window there is nothing to read.
    if (!pDX->m_bSaveAndValidate || !list.GetSafeHwnd())
        return;
    std::string chosen = list.GetSelectedInstrument();
    // An empty choice leaves the stored name as it was.
    if (!chosen.empty())
        name = std::move(chosen);
}

}  // namespace

CDevicePropsDlg::CDevicePropsDlg(MCPrefsPage* page) : CDialog(IDD, page), m_pPage(page) {}

// Any result other than IDOK returns at once, so nothing is saved.
INT_PTR CDevicePropsDlg::Run(int device) {
    Fill(device);
    const INT_PTR result = DoModal();
    if (result != IDOK)
        return result;
    // For device 2 the section is "Sequencer\Midi\Play\Devices\2".
    const std::string section = "Sequencer\\Midi\\Play\\Devices\\" + std::to_string(device);
    SaveStringPreference(section, "Instrument Map", m_strInstrument);
    SaveStringPreference(section, "Drum Map", m_strDrums);
    if (m_pPage)
        m_pPage->SetModified(TRUE);
    return result;
}

void CDevicePropsDlg::Fill(int device) {
    // Read before the dialog exists, so OnInitDialog can select them in the lists.
    m_strInstrument = MCDeviceList::GetInstrument(kMelodicMap, device);
    m_strDrums = MCDeviceList::GetInstrument(kPercussionMap, device);
    // Cleared so a reused dialog keeps nothing from an earlier device.
    m_strName.clear();
    m_strDriver.clear();
    m_strType.clear();
    m_strOptions.clear();
    m_strMidiInfo.clear();
    CPortavel* portavel = CPortavel::GetPortavel();
    const PV_DevCaps* caps = portavel ? portavel->GetDeviceCaps(PV_MIDI, PV_OUTPUT, device) : nullptr;
    // Without a record of the device the lines stay empty.
    if (!caps)
        return;
    // strnlen stops at the end of the array even when the name fills it without a terminator.
    m_strName.assign(caps->name, strnlen(caps->name, sizeof caps->name));
    // Only the low 16 bits count; for example, 0x0105 gives major 1 and minor 5, shown as "Driver
    // Version 1.5".
    const unsigned version = caps->driverVersion & 0xFFFF;
    m_strDriver = Format(IDS_DRIVER_VERSION, static_cast<int>(version >> 8), static_cast<int>(version & 0xFF));
    // An unknown technology leaves the type line empty.
    if (const UINT type = TechnologyString(caps->technology))
        m_strType = LoadString(type);
}

BOOL CDevicePropsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::pair<UINT, MCInstrumentList*> lists[] = {
        {IDC_DEVPROPS_INSTRUMENT, &m_instruments}, {IDC_DEVPROPS_DRUMS, &m_drums}};
    for (auto [id, list] : lists) {
        // The list has to take over its control before it can be loaded or given a selection.
        list->SubclassInstrumentList(id, this);
        list->LoadInstruments();
        list->SetSelectedInstrument(list == &m_instruments ? m_strInstrument : m_strDrums);
    }
    return TRUE;
}

void CDevicePropsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The static lines are only shown and are never read back.
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemText(IDC_DEVPROPS_NAME, m_strName.c_str());
        SetDlgItemText(IDC_DEVPROPS_DRIVER, m_strDriver.c_str());
        SetDlgItemText(IDC_DEVPROPS_TYPE, m_strType.c_str());
        SetDlgItemText(IDC_DEVPROPS_OPTIONS, m_strOptions.c_str());
        SetDlgItemText(IDC_DEVPROPS_MIDIINFO, m_strMidiInfo.c_str());
    }
    ExchangeMap(pDX, m_instruments, m_strInstrument);
    ExchangeMap(pDX, m_drums, m_strDrums);
}
