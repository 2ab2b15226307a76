// The notation preference page: the resolution, the tuplets looked for and
// the duration gate.
#include "notation/pages/prefpages.h"

#include "model/notes.h"
#include "model/preferences.h"
#include "platform/core/resources.h"
#include "platform/core/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CPrefsPgNotation, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
// The id shared by the group boxes and labels, which nothing addresses.
constexpr int IDC_STATIC = -1;

const DialogTemplate kNotationTemplate = {"Notation", {
    {IDC_STATIC, Kind::Group, "Resolution", {7, 7, 239, 50}},
    {IDC_PREFS_RESOLUTION, Kind::Slider, "", {14, 20, 120, 18}, TBS_AUTOTICKS | WS_GROUP},
    {IDC_PREFS_RESOLUTION_SAMPLE, Kind::Push, "", {140, 16, 30, 34}, BS_OWNERDRAW | WS_GROUP},
    {IDC_PREFS_RESOLUTION_LABEL, Kind::Static, "", {176, 28, 64, 8}, SS_NOPREFIX},
    {IDC_STATIC, Kind::Group, "Tuplets", {7, 62, 239, 50}},
    {IDC_PREFS_TUPLETS, Kind::Check, "Look For &Tuplets:", {14, 76, 80, 10}, WS_GROUP},
    {IDC_STATIC, Kind::Static, "Type:", {100, 77, 20, 8}},
    {IDC_PREFS_TUPLET_TYPE, Kind::Combo, "", {124, 74, 80, 90}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Static, "Note:", {100, 95, 20, 8}},
    {IDC_PREFS_TUPLET_UNIT, Kind::Combo, "", {124, 92, 80, 90}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Group, "Note &Duration", {7, 117, 239, 34}},
    {IDC_PREFS_GATE_BAR, Kind::ScrollBar, "", {14, 131, 100, 10}, SBS_HORZ | WS_GROUP},
    {IDC_PREFS_GATE, Kind::Edit, "", {120, 130, 24, 12}, ES_NUMBER | ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "% of max value", {148, 132, 60, 8}},
}, {252, 182}, {}, WS_CHILD | WS_CAPTION};
DIALOG_RESOURCE(IDD_PREFS_NOTATION, kNotationTemplate);

// One string per trackbar position, in kResolutions order, so the label is the string at
// IDS_PREFS_RESOLUTION_FIRST plus the position.
STRING_TABLE({IDS_PREFS_RESOLUTION_FIRST + 0, "Quarter Note"},
             {IDS_PREFS_RESOLUTION_FIRST + 1, "8th Note"},
             {IDS_PREFS_RESOLUTION_FIRST + 2, "16th Note"},
             {IDS_PREFS_RESOLUTION_FIRST + 3, "32nd Note"},
             {IDS_PREFS_RESOLUTION_FIRST + 4, "64th Note"},
             {IDS_PREFS_RESOLUTION_FIRST + 5, "128th Note"});

// The combo boxes are filled in these orders, so a list index is the index stored in the profile.
// The type at index 1 is kTriplets.
constexpr const char* kTupletTypes[CPrefsPgNotation::kTupletTypeCount] = {
    "Duplets", "Triplets", "Quadruplets", "Quintuplets", "Sextuplets",
    "Septuplets", "Octuplets", "Nonuplets", "Decuplets", "Group of Eleven"};
constexpr const char* kTupletUnits[CPrefsPgNotation::kTupletUnitCount] = {
    "Whole Note", "Half Note", "Quarter Note", "8th Note", "16th Note", "32nd Note", "64th Note"};

// Per trackbar position: the resolution (256ths of a quarter) and the
// sample note's length in quarter notes.
struct ResolutionInfo {
    int resolution;
    float quarters;
};
// Position 0 is a quarter note (256) and each step right halves it: position 2 is 64, a 16th note
// of 0.25 quarters.
constexpr ResolutionInfo kResolutions[CPrefsPgNotation::kResolutionCount] = {
    {256, 1.0f}, {128, 0.5f}, {64, 0.25f}, {32, 0.125f}, {16, 0.0625f}, {8, 0.03125f}};

constexpr const char* kNotationSection = "Settings\\Notation";
// 64 is position 2, "16th Note". A type of -1 means not looking for tuplets. Unit 3 is "8th Note",
// and 66 is the gate in percent.
constexpr int kDefaultResolution = 64;
constexpr int kDefaultTupletType = -1;
constexpr int kDefaultTupletUnit = 3;
constexpr int kDefaultDuration = 66;

// "Triplets": what checking the tuplets box always picks.
constexpr int kTriplets = 1;

// The gate in percent, and the bar's steps.
constexpr int kGateLeast = 1;
constexpr int kGateMost = 100;
constexpr int kGateLine = 1;
constexpr int kGatePage = 10;

}  // namespace

BEGIN_MESSAGE_MAP(CPrefsPgNotation, MCPrefsPage)
    ON_MESSAGE(WM_HSCROLL, &CPrefsPgNotation::OnHScroll)
    ON_BN_CLICKED(IDC_PREFS_TUPLETS, &CPrefsPgNotation::OnTuplet)
    ON_CBN_SELCHANGE(IDC_PREFS_TUPLET_TYPE, &CPrefsPgNotation::OnTupletType)
    ON_CBN_SELCHANGE(IDC_PREFS_TUPLET_UNIT, &CPrefsPgNotation::OnTupletValue)
    ON_EN_KILLFOCUS(IDC_PREFS_GATE, &CPrefsPgNotation::OnDuration)
END_MESSAGE_MAP()

CPrefsPgNotation::CPrefsPgNotation() : MCPrefsPage(IDD_PREFS_NOTATION) {}

// Only exact table values match; anything else gives -1.
int CPrefsPgNotation::PositionOf(int resolution) {
    for (int position = 0; position < kResolutionCount; ++position)
        if (kResolutions[position].resolution == resolution)
            return position;
    return -1;
}

// Out-of-range positions are clamped first: -3 reads as 256, and 9 as 8.
int CPrefsPgNotation::ResolutionAt(int position) {
    return kResolutions[std::clamp(position, 0, kResolutionCount - 1)].resolution;
}

// The trackbar gets one stop per table entry (0 to 5), and the gate bar runs from 1 to 100 without
// repainting yet. LoadPrefs comes last so that it finds every control in place.
BOOL CPrefsPgNotation::OnInitDialog() {
    MCPrefsPage::OnInitDialog();
    if (TakeOverDlgItem(IDC_PREFS_RESOLUTION, m_trackbar))
        m_trackbar.SetRange(0, kResolutionCount - 1);
    TakeOverDlgItem(IDC_PREFS_RESOLUTION_LABEL, m_label);
    // A quarter note to begin with; UpdateResolution gives it its length.
    auto* note = new ECNote(MCTime(), MCTime(1.0f));
    note->Ref();   // ours until the button holds it
    if (!m_sample.SubclassMusicButton(IDC_PREFS_RESOLUTION_SAMPLE, this, note))
        Trace("CPrefsPgNotation: the sample button could not be taken over\n");
    // The page's own reference is dropped once the button has had its chance to take the note.
    note->Unref(1);
    if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_TYPE)))
        for (const char* entry : kTupletTypes)
            types->AddString(entry);
    if (auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_UNIT)))
        for (const char* entry : kTupletUnits)
            units->AddString(entry);
    if (TakeOverDlgItem(IDC_PREFS_GATE_BAR, m_gateBar))
        m_gateBar.SetScrollRange(kGateLeast, kGateMost, FALSE);
    LoadPrefs();
    return TRUE;
}

// Each value is read, then shown at once. The tuplet type and unit share one display step, since
// the type decides whether the unit is shown.
void CPrefsPgNotation::LoadPrefs() {
    MCPrefsPage::LoadPrefs();
    m_nResolution = LoadIntPreference(kNotationSection, "Resolution", kDefaultResolution);
    UpdateResolution();
    m_nTupletType = LoadIntPreference(kNotationSection, "Tuplets", kDefaultTupletType);
    m_nTupletUnit = LoadIntPreference(kNotationSection, "TupletUnit", kDefaultTupletUnit);
    UpdateTuplets();
    m_nDuration = LoadIntPreference(kNotationSection, "Duration", kDefaultDuration);
    UpdateDuration();
}

void CPrefsPgNotation::SavePrefs() {
    MCPrefsPage::SavePrefs();
    SaveIntPreference(kNotationSection, "Resolution", m_nResolution);
    SaveIntPreference(kNotationSection, "Tuplets", m_nTupletType);
    SaveIntPreference(kNotationSection, "TupletUnit", m_nTupletUnit);
    SaveIntPreference(kNotationSection, "Duration", m_nDuration);
}

void CPrefsPgNotation::UpdateResolution() {
    // An unknown value (a profile written elsewhere) keeps the trackbar where
    // it is and shows nothing; it is written back as it was read.
    const int position = PositionOf(m_nResolution);
    // Stays 0 for an unknown resolution, so the sample note is then given no length.
    float quarters = 0.0f;
    std::string label;
    if (position >= 0) {
        // The window checks let this run before the controls are taken over.
        if (m_trackbar.m_hWnd)
            m_trackbar.SetPos(position);
        label = LoadString(IDS_PREFS_RESOLUTION_FIRST + static_cast<unsigned>(position));
        quarters = kResolutions[position].quarters;
    }
    if (m_label.m_hWnd)
        m_label.SetWindowText(label.c_str());
    // The faces drawn for the old length go: three empty slots, drawn anew.
    m_sample.DeleteBitmaps(1);
    m_sample.InitWindow();
    if (ECBase* note = m_sample.GetEvent()) {
        const MCTime length(quarters);
        note->SetDuration(&length);
    }
    if (m_sample.m_hWnd) {
        m_sample.Invalidate();
        m_sample.UpdateWindow();
    }
}

void CPrefsPgNotation::UpdateTuplets() {
    auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_TYPE));
    auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_UNIT));
    // The unit keeps its value while hidden, so switching tuplets back on shows the unit chosen
    // before.
    const bool looking = m_nTupletType != -1;
    CheckDlgButton(IDC_PREFS_TUPLETS, looking ? 1 : 0);
    for (auto [list, index] : {std::pair{types, m_nTupletType}, std::pair{units, m_nTupletUnit}}) {
        if (!list)
            continue;
        // Each list shows its stored index only while looking, and shows no selection and is
        // disabled otherwise. A list that is missing is skipped.
        list->SetCurSel(looking ? index : -1);
        list->EnableWindow(looking);
    }
}

void CPrefsPgNotation::UpdateDuration() {
    if (m_gateBar.m_hWnd)
        m_gateBar.SetScrollPos(m_nDuration, TRUE);
    // Written as a signed number. Setting the text does not trigger OnDuration, which waits for
    // the loss of focus.
    SetDlgItemInt(IDC_PREFS_GATE, static_cast<UINT>(m_nDuration), TRUE);
}

// The trackbar and the gate bar both send WM_HSCROLL, told apart by the control window in lParam.
// Messages from any other source go to Default.
LRESULT CPrefsPgNotation::OnHScroll(WPARAM wParam, LPARAM lParam) {
    const auto from = reinterpret_cast<HWND>(lParam);
    const UINT code = LOWORD(static_cast<DWORD>(wParam));
    // The thumb position sits in the high word, cast to short so that its sign is kept.
    const int given = static_cast<short>(HIWORD(static_cast<DWORD>(wParam)));
    if (from && from == m_trackbar.m_hWnd) {
        // Only the thumb codes carry a position; every other trackbar code reads the trackbar's
        // own position.
        const int position = code == TB_THUMBPOSITION || code == TB_THUMBTRACK ? given : m_trackbar.GetPos();
        m_nResolution = ResolutionAt(position);
        UpdateResolution();
        SetModified(TRUE);
        return 0;
    }
    if (!from || from != m_gateBar.m_hWnd)
        return Default();
    // Line steps move 1, page steps move 10, and the ends jump to 1 or 100. Any other code keeps
    // the value but is still clamped, shown and marked as modified.
    int gate = m_nDuration;
    switch (code) {
    case SB_LINELEFT:
        gate -= kGateLine;
        break;
    case SB_LINERIGHT:
        gate += kGateLine;
        break;
    case SB_PAGELEFT:
        gate -= kGatePage;
        break;
    case SB_PAGERIGHT:
        gate += kGatePage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        gate = given;
        break;
    case SB_LEFT:
        gate = kGateLeast;
        break;
    case SB_RIGHT:
        gate = kGateMost;
        break;
    default:
        break;
    }
    // Clamped after the step: 95 paged right is 105, which becomes 100.
    m_nDuration = std::clamp(gate, kGateLeast, kGateMost);
    UpdateDuration();
    SetModified(TRUE);
    return 0;
}

void CPrefsPgNotation::OnTuplet() {
    // Always "Triplets", whatever type was chosen before; the unit stays.
    m_nTupletType = IsDlgButtonChecked(IDC_PREFS_TUPLETS) ? kTriplets : -1;
    UpdateTuplets();
    SetModified(TRUE);
}

void CPrefsPgNotation::OnTupletType() {
    if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_TYPE)))
        m_nTupletType = types->GetCurSel();
    UpdateTuplets();
    SetModified(TRUE);
}

void CPrefsPgNotation::OnTupletValue() {
    if (auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_TUPLET_UNIT)))
        m_nTupletUnit = units->GetCurSel();
    UpdateTuplets();
    SetModified(TRUE);
}

void CPrefsPgNotation::OnDuration() {
    std::string text;
    GetDlgItemText(IDC_PREFS_GATE, text);
    // The number the text begins with; none reads as 0, kept to the range.
    const long typed = std::strtol(text.c_str(), nullptr, 10);
    // "250" becomes 100, "abc" or an empty field becomes 1, and the field is rewritten with the
    // kept number.
    m_nDuration = static_cast<int>(std::clamp<long>(typed, kGateLeast, kGateMost));
    UpdateDuration();
    SetModified(TRUE);
}
