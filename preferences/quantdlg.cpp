/*
 * Edits the quantization settings for recording in a modal dialog opened from a preferences page.
 * OnInitDialog fills both division lists, reads the stored values into members and shows them.
 * DoDataExchange moves the values between members and controls, and its first pass sets up the
 * slider. OnOK validates, writes all four keys at once and marks the opening page modified.
 * Divisions are stored one-based and shown as zero-based list indices: stored 3 is index 2, "3:
 * eighth note triplets".
 */
#include "preferences/midipages.h"

#include "interface/controls/ddx.h"
#include "model/preferences.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollctrl.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_DYNAMIC(CQuantSettingsDlg, CDialog)

namespace {

using Kind = DialogControlKind;
// Labels are never addressed, so they all share one id.
constexpr int IDC_STATIC = -1;

const DialogTemplate kQuantSettingsTemplate = {"Quantization Settings", {
    {IDC_STATIC, Kind::Static, "&Quantize to:", {7, 9, 70, 8}},
    {IDC_QUANT_DIVISION1, Kind::Combo, "", {80, 7, 120, 100}, CBS_DROPDOWNLIST},
    {IDC_QUANT_DIV2_ENABLED, Kind::Check, "Enable secondary division in:", {7, 27, 120, 10}},
    {IDC_QUANT_DIVISION2, Kind::Combo, "", {80, 40, 120, 100}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Static, "S&trength:", {7, 62, 70, 8}},
    {IDC_STATIC, Kind::Static, "None", {7, 76, 24, 8}},
    {IDC_QUANT_PERCENT, Kind::Slider, "", {32, 72, 140, 18}, TBS_AUTOTICKS},
    {IDC_STATIC, Kind::Static, "100%", {176, 76, 24, 8}},
    {IDOK, Kind::Push, "OK", {94, 98, 50, 14}, BS_DEFPUSHBUTTON},
    {IDCANCEL, Kind::Push, "Cancel", {150, 98, 50, 14}},
}, {207, 119}};
DIALOG_RESOURCE(IDD_QUANT_SETTINGS, kQuantSettingsTemplate);

// Each list's items; the number in front is the value stored.
const char* const kPrimaryDivisions[CQuantSettingsDlg::kDivisions] = {
    "1: quarter note", "2: eighth notes", "3: eighth note triplets", "4: sixteenth notes",
    "5: sixteenth note quintuplets", "6: sixteenth note sextuplets", "7: sixteenth note septuplets",
    "8: thirty-second notes",
};
// Numbered like the primary list, so the same stored value picks the same division in either list.
const char* const kSecondaryDivisions[CQuantSettingsDlg::kDivisions] = {
    "1: quarter notes", "2: eighth notes", "3: eighth note triplets", "4: sixteenth notes",
    "5: sixteenth note quintuplets", "6: sixteenth note sextuplets", "7: sixteenth note septuplets",
    "8: thirty-second notes",
};

const char* const kRecordSection = "Sequencer\\Midi\\Record";
// Over the slider's 0-100 range this puts ticks at 0, 10 and so on up to 100, eleven in all.
constexpr int kTickEvery = 10;

// The list index of a stored division; 0 (and anything below) picks the first.
int DivisionIndex(const char* key, int byDefault) {
    // Stored values 0 to kDivisions are accepted; 0 has no item of its own.
    const int value = LoadIntPreference(kRecordSection, key, byDefault, 0, CQuantSettingsDlg::kDivisions);
    // Example: stored 3 gives index 2, while stored 1 and stored 0 both give index 0.
    return std::max(value - 1, 0);
}

void Fill(CComboBox* box, const char* const (&items)[CQuantSettingsDlg::kDivisions]) {
    if (!box)
        return;
    // Cleared first, so each call leaves exactly the given items.
    box->ResetContent();
    for (const char* item : items)
        box->AddString(item);
}

}  // namespace

CQuantSettingsDlg::CQuantSettingsDlg(MCPrefsPage* page) : CDialog(IDD, page), m_pPage(page) {}

BOOL CQuantSettingsDlg::OnInitDialog() {
    // The base's initialisation runs an exchange before the lists are filled and the values
    // loaded; that pass is the one that sets up the slider.
    CDialog::OnInitDialog();
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_QUANT_DIVISION1)), kPrimaryDivisions);
    Fill(dynamic_cast<CComboBox*>(GetDlgItem(IDC_QUANT_DIVISION2)), kSecondaryDivisions);
    // The page's own defaults: eighth note triplets, then eighth notes.
    m_nDivision1 = DivisionIndex("Quantization Division 1", 3);
    m_nDivision2 = DivisionIndex("Quantization Division 2", 2);
    // Any nonzero stored value reads as checked, which keeps the check box at 0 or 1.
    m_bDivision2Enabled = LoadIntPreference(kRecordSection, "Quantization Div 2 Enabled", 0) ? 1 : 0;
    m_nPercent = LoadIntPreference(kRecordSection, "Quantization Percent", 50, 0, 100);
    // A second exchange shows the loaded values now that the lists have items.
    UpdateData(FALSE);
    // TRUE lets the system give focus to the first control.
    return TRUE;
}

void CQuantSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    auto* strength = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_QUANT_PERCENT));
    // The flag limits the setup to one pass per dialog window.
    if (strength && !m_bSliderReady) {
        strength->SetRange(0, 100);
        strength->SetTicFreq(kTickEvery);
        m_bSliderReady = true;
    }
    DDX_CBIndex(pDX, IDC_QUANT_DIVISION1, m_nDivision1);
    DDX_CBIndex(pDX, IDC_QUANT_DIVISION2, m_nDivision2);
    DDX_Check(pDX, IDC_QUANT_DIV2_ENABLED, m_bDivision2Enabled);
    // An indeterminate check state (2) fails this validation, and OnOK then keeps the dialog open.
    DDV_MinMaxInt(pDX, m_bDivision2Enabled, 0, 1);
    if (!strength)
        return;
    // The slider has no DDX routine here: saving reads and clamps its position, loading sets it.
    // Without the control, m_nPercent keeps the loaded value.
    if (pDX->m_bSaveAndValidate)
        m_nPercent = std::clamp(strength->GetPos(), 0, 100);
    else
        strength->SetPos(m_nPercent);
}

void CQuantSettingsDlg::OnOK() {
    // A failed exchange leaves the dialog open and stores nothing.
    if (!UpdateData(TRUE))
        return;
    // A list left without a choice keeps the first division.
    SaveIntPreference(kRecordSection, "Quantization Division 1", std::max(m_nDivision1, 0) + 1);
    SaveIntPreference(kRecordSection, "Quantization Division 2", std::max(m_nDivision2, 0) + 1);
    SaveIntPreference(kRecordSection, "Quantization Div 2 Enabled", m_bDivision2Enabled);
    SaveIntPreference(kRecordSection, "Quantization Percent", m_nPercent);
    // The settings are already stored at this point; the page is only marked modified. A null page
    // is skipped.
    if (m_pPage)
        m_pPage->SetModified(TRUE);
    // Ends directly instead of through CDialog::OnOK, because the exchange has already run above.
    EndDialog(IDOK);
}
