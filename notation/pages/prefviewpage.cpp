// The score's preference page: layout, margins, staff colour, measure numbers.
#include "notation/pages/prefpages.h"

#include "model/preferences.h"
#include "notation/layout/pagelayout.h"
#include "platform/ui/ddx.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"
#include "platform/ui/prompt.h"
#include "platform/ui/syscolor.h"

// Makes the page creatable from its runtime class, which is how the preference records in
// records.cpp name it.
IMPLEMENT_DYNCREATE(CPrefsPgCantrel, MCPrefsPage)

namespace {

using Kind = DialogControlKind;
// Labels and group boxes share this id because no handler or exchange ever looks them up.
constexpr int IDC_STATIC = -1;

// The layout of the page's dialog. WS_GROUP on the first radio opens the group that DDX_Radio
// walks, and WS_GROUP on the interval edit closes it. The radio value is therefore 0 for "at start
// of each line" and 1 for "every". Neither list has CBS_SORT, so list indices follow insertion
// order.
const DialogTemplate kCantrelTemplate = {"Music Score", {
    {IDC_STATIC, Kind::Group, "Layout", {7, 7, 136, 72}},
    {IDC_STATIC, Kind::Static, "&Measures Per Line:", {14, 22, 74, 8}},
    {IDC_PREFS_MEASURES_PER_LINE, Kind::Edit, "", {96, 20, 36, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "&Systems Per Page:", {14, 40, 74, 8}},
    {IDC_PREFS_SYSTEMS_PER_PAGE, Kind::Edit, "", {96, 38, 36, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "Staff &Color:", {14, 58, 50, 8}},
    {IDC_PREFS_STAFF_COLOR, Kind::Combo, "", {70, 56, 62, 60}, CBS_DROPDOWNLIST},
    {IDC_STATIC, Kind::Group, "Margins", {150, 7, 96, 72}},
    {IDC_STATIC, Kind::Static, "&Left:", {157, 20, 32, 8}},
    {IDC_PREFS_MARGIN_LEFT, Kind::Edit, "", {192, 18, 44, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "&Right:", {157, 34, 32, 8}},
    {IDC_PREFS_MARGIN_RIGHT, Kind::Edit, "", {192, 32, 44, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "&Top:", {157, 48, 32, 8}},
    {IDC_PREFS_MARGIN_TOP, Kind::Edit, "", {192, 46, 44, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Static, "&Bottom:", {157, 62, 32, 8}},
    {IDC_PREFS_MARGIN_BOTTOM, Kind::Edit, "", {192, 60, 44, 12}, ES_AUTOHSCROLL},
    {IDC_PREFS_MULTIPLE_MEASURES, Kind::Check, "&Enable multiple-measure rests", {7, 86, 150, 10}},
    {IDC_STATIC, Kind::Group, "Measure Number Options", {7, 102, 239, 72}},
    {IDC_PREFS_MEASURE_NUMBERS, Kind::Check, "&Display measure numbers", {14, 116, 110, 10}},
    {IDC_PREFS_NUMBER_POSITION, Kind::Combo, "", {130, 114, 60, 50}, CBS_DROPDOWN},
    {IDC_PREFS_NUMBERS_AT_LINE, Kind::Radio, "Me&asure numbers only at start of each line", {24, 134, 180, 10},
     WS_GROUP},
    {IDC_PREFS_NUMBERS_EVERY, Kind::Radio, "Measure &numbers every", {24, 152, 96, 10}},
    {IDC_PREFS_NUMBER_INTERVAL, Kind::Edit, "", {122, 150, 30, 12}, ES_AUTOHSCROLL | WS_GROUP},
}, {252, 182}, {}, WS_CHILD | WS_CAPTION};
// Registers the template under the id that the constructor passes to MCPrefsPage.
DIALOG_RESOURCE(IDD_PREFS_CANTREL, kCantrelTemplate);

// Insertion order makes each index equal its StaffColorChoice value: 0 Gray, 1 Black, 2 Steel
// Blue.
constexpr const char* kStaffColors[] = {"Gray", "Black", "Steel Blue"};
// Index 0 "Above", 1 "Below"; "MeasureNumbers" stores the index plus one.
constexpr const char* kNumberPositions[] = {"Above", "Below"};

constexpr const char* kNotationSection = "Settings\\Notation";
constexpr const char* kScoreSection = "Views\\Music Score";

// The defaults with nothing stored.
constexpr int kDefaultMeasuresPerLine = 3;
constexpr int kDefaultSystemsPerPage = 5;
constexpr float kDefaultMargin = 0.75f;
// Upper bound in inches for each margin; each margin is checked against 0 to 10.
constexpr double kLargestMargin = 10.0;
// Bounds for measures per line, systems per page and the numbering interval.
constexpr int kFewest = 1;
constexpr int kMost = 100;

constexpr COLORREF kBlack = 0x00000000;

}  // namespace

// Every edit, list, check box and radio goes to OnChange, so any user change marks the page
// modified. Only the measure-numbers check box goes to OnMeasureNum, which also resets the
// position.
BEGIN_MESSAGE_MAP(CPrefsPgCantrel, MCPrefsPage)
    ON_EN_CHANGE(IDC_PREFS_MEASURES_PER_LINE, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_SYSTEMS_PER_PAGE, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_MARGIN_LEFT, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_MARGIN_RIGHT, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_MARGIN_TOP, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_MARGIN_BOTTOM, &CPrefsPgCantrel::OnChange)
    ON_EN_CHANGE(IDC_PREFS_NUMBER_INTERVAL, &CPrefsPgCantrel::OnChange)
    ON_CBN_SELCHANGE(IDC_PREFS_STAFF_COLOR, &CPrefsPgCantrel::OnChange)
    ON_CBN_SELCHANGE(IDC_PREFS_NUMBER_POSITION, &CPrefsPgCantrel::OnChange)
    ON_BN_CLICKED(IDC_PREFS_MULTIPLE_MEASURES, &CPrefsPgCantrel::OnChange)
    ON_BN_CLICKED(IDC_PREFS_NUMBERS_AT_LINE, &CPrefsPgCantrel::OnChange)
    ON_BN_CLICKED(IDC_PREFS_NUMBERS_EVERY, &CPrefsPgCantrel::OnChange)
    ON_BN_CLICKED(IDC_PREFS_MEASURE_NUMBERS, &CPrefsPgCantrel::OnMeasureNum)
END_MESSAGE_MAP()

CPrefsPgCantrel::CPrefsPgCantrel() : MCPrefsPage(IDD_PREFS_CANTREL) {}

// The colour is worked out when saving, so "Gray" stores whatever the button-shadow colour is at
// that moment. For example, choice 2 gives 0x0094695A, while choice 1 or -1 gives 0.
COLORREF CPrefsPgCantrel::StaffColorOf(int choice) {
    switch (choice) {
    case STAFF_GRAY:
        return GetSysColor(COLOR_BTNSHADOW);
    case STAFF_STEEL_BLUE:
        return kSteelBlue;
    default:
        return kBlack;
    }
}

// The base initialisation runs first so the controls exist. The lists must be filled before
// LoadPrefs, because DDX_CBIndex selects by index and can only select an entry that has already
// been added.
BOOL CPrefsPgCantrel::OnInitDialog() {
    MCPrefsPage::OnInitDialog();
    if (auto* colors = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_STAFF_COLOR)))
        for (const char* entry : kStaffColors)
            colors->AddString(entry);
    if (auto* positions = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_NUMBER_POSITION)))
        for (const char* entry : kNumberPositions)
            positions->AddString(entry);
    LoadPrefs();
    return TRUE;
}

// Each DDV call follows its own DDX call, so a refused value stops the exchange at that field. The
// four margins are read before CheckMarginPairs so that the pair check sees the values just typed.
void CPrefsPgCantrel::DoDataExchange(CDataExchange* pDX) {
    MCPrefsPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PREFS_MEASURES_PER_LINE, m_nMeasuresPerLine);
    DDV_MinMaxInt(pDX, m_nMeasuresPerLine, kFewest, kMost);
    DDX_Text(pDX, IDC_PREFS_SYSTEMS_PER_PAGE, m_nSystemsPerPage);
    DDV_MinMaxInt(pDX, m_nSystemsPerPage, kFewest, kMost);
    DDX_CBIndex(pDX, IDC_PREFS_STAFF_COLOR, m_nStaffColorChoice);
    DDX_Text(pDX, IDC_PREFS_MARGIN_BOTTOM, m_fMarginBottom);
    DDV_MinMaxDouble(pDX, m_fMarginBottom, 0, kLargestMargin);
    DDX_Text(pDX, IDC_PREFS_MARGIN_LEFT, m_fMarginLeft);
    DDV_MinMaxDouble(pDX, m_fMarginLeft, 0, kLargestMargin);
    DDX_Text(pDX, IDC_PREFS_MARGIN_RIGHT, m_fMarginRight);
    DDV_MinMaxDouble(pDX, m_fMarginRight, 0, kLargestMargin);
    DDX_Text(pDX, IDC_PREFS_MARGIN_TOP, m_fMarginTop);
    DDV_MinMaxDouble(pDX, m_fMarginTop, 0, kLargestMargin);
    CheckMarginPairs(pDX);
    DDX_Check(pDX, IDC_PREFS_MULTIPLE_MEASURES, m_bMultipleMeasures);
    DDX_Check(pDX, IDC_PREFS_MEASURE_NUMBERS, m_bMeasureNumbers);
    DDX_CBIndex(pDX, IDC_PREFS_NUMBER_POSITION, m_nNumberPosition);
    DDX_Radio(pDX, IDC_PREFS_NUMBERS_AT_LINE, m_nNumberingMode);
    DDX_Text(pDX, IDC_PREFS_NUMBER_INTERVAL, m_nNumberInterval);
    DDV_MinMaxInt(pDX, m_nNumberInterval, kFewest, kMost);
}

// The pair check applies only when reading the controls back; on loading it does nothing.
void CPrefsPgCantrel::CheckMarginPairs(CDataExchange* pDX) {
    if (!pDX->m_bSaveAndValidate)
        return;
    // The paper's extents come from the shared page layout, so the check depends on the paper
    // chosen there.
    const CRect& paper = MCPageLayout::GetPageLayout().GetPaperRect();
    // The float margins are widened to double. The control named in each pair is the right or
    // bottom edit, which gets the focus when that pair is refused.
    const struct { double first, second; int extent; int control; const char* told; } pairs[] = {
        {m_fMarginLeft, m_fMarginRight, paper.Width(), IDC_PREFS_MARGIN_RIGHT,
         "The left and right margins must leave at least an inch of the paper's width."},
        {m_fMarginTop, m_fMarginBottom, paper.Height(), IDC_PREFS_MARGIN_BOTTOM,
         "The top and bottom margins must leave at least an inch of the paper's height."},
    };
    for (const auto& pair : pairs) {
        if (MCPageLayout::MarginsLeavePaper(pair.first, pair.second, pair.extent))
            continue;
        ShowPrompt(pair.told, MB_OK | MB_ICONEXCLAMATION);
        // PrepareEditCtrl makes the refused pair's second edit the one focused. Fail then ends the
        // exchange, so UpdateData(TRUE) reports failure to SavePrefs.
        pDX->PrepareEditCtrl(pair.control);
        pDX->Fail();
    }
}

// Reads every key into the members, then pushes them to the controls.
void CPrefsPgCantrel::LoadPrefs() {
    MCPrefsPage::LoadPrefs();
    m_nMeasuresPerLine = LoadIntPreference(kNotationSection, "MeasuresPerLine", kDefaultMeasuresPerLine);
    m_nSystemsPerPage = LoadIntPreference(kNotationSection, "SystemsPerPage", kDefaultSystemsPerPage);
    // A stored choice the list has not selects nothing.
    m_nStaffColorChoice = LoadIntPreference(kScoreSection, "StaffColorChoice", STAFF_GRAY);
    m_fMarginBottom = LoadFloatPreference(kScoreSection, "MarginBottom", kDefaultMargin);
    m_fMarginLeft = LoadFloatPreference(kScoreSection, "MarginLeft", kDefaultMargin);
    m_fMarginRight = LoadFloatPreference(kScoreSection, "MarginRight", kDefaultMargin);
    m_fMarginTop = LoadFloatPreference(kScoreSection, "MarginTop", kDefaultMargin);
    m_bMultipleMeasures = LoadIntPreference(kNotationSection, "MultipleMeasures", 1);
    // 0 or less: no numbers; n: shown at position n - 1.
    const int numbers = LoadIntPreference(kNotationSection, "MeasureNumbers", 1);
    // The stored value packs the check box and the position together. Stored 2 gives checked with
    // "Below"; stored 0 gives unchecked with no position selected.
    m_bMeasureNumbers = numbers > 0 ? 1 : 0;
    m_nNumberPosition = numbers > 0 ? numbers - 1 : -1;
    // 0: at the start of each line; n: every n measures.
    const int options = LoadIntPreference(kNotationSection, "MeasureNumberOptions", 1);
    // Stored 0 gives mode 0 with interval 1. Stored 4 gives mode 1, every 4 measures.
    m_nNumberingMode = options == 0 ? 0 : 1;
    m_nNumberInterval = options == 0 ? 1 : options;
    // This fills the controls; no range or margin checks run in this direction.
    UpdateData(FALSE);
    // OnChange sets which controls are enabled and calls SetModified. This is why a freshly loaded
    // page already counts as modified.
    OnChange();
}

// The base runs first. Then every key is written, changed or not, once all controls pass their
// checks.
void CPrefsPgCantrel::SavePrefs() {
    MCPrefsPage::SavePrefs();
    // A refused value was told and focused: the page keeps what is stored.
    if (!UpdateData(TRUE))
        return;
    SaveIntPreference(kNotationSection, "MeasuresPerLine", m_nMeasuresPerLine);
    SaveIntPreference(kNotationSection, "SystemsPerPage", m_nSystemsPerPage);
    SaveIntPreference(kScoreSection, "StaffColorChoice", m_nStaffColorChoice);
    // The colour is derived from the choice just saved; it is not read back from any stored
    // "StaffColor".
    SaveIntPreference(kScoreSection, "StaffColor", static_cast<int>(StaffColorOf(m_nStaffColorChoice)));
    SaveFloatPreference(kScoreSection, "MarginBottom", m_fMarginBottom);
    SaveFloatPreference(kScoreSection, "MarginLeft", m_fMarginLeft);
    SaveFloatPreference(kScoreSection, "MarginRight", m_fMarginRight);
    SaveFloatPreference(kScoreSection, "MarginTop", m_fMarginTop);
    SaveIntPreference(kNotationSection, "MultipleMeasures", m_bMultipleMeasures);
    // Shown without a position is no numbers.
    const bool shown = m_bMeasureNumbers && m_nNumberPosition >= 0;
    SaveIntPreference(kNotationSection, "MeasureNumbers", shown ? m_nNumberPosition + 1 : 0);
    // Mode 0 writes 0; mode 1 with interval 8 writes 8. The interval is at least 1 after the
    // checks, so 0 stays reserved for numbers at the start of each line.
    SaveIntPreference(kNotationSection, "MeasureNumberOptions", m_nNumberingMode == 1 ? m_nNumberInterval : 0);
}

// Reads the check box from the control rather than the member, so it reflects clicks not yet
// exchanged.
void CPrefsPgCantrel::OnChange() {
    const bool shown = IsDlgButtonChecked(IDC_PREFS_MEASURE_NUMBERS) != 0;
    for (int id : {IDC_PREFS_NUMBER_POSITION, IDC_PREFS_NUMBERS_AT_LINE, IDC_PREFS_NUMBERS_EVERY})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(shown);
    if (CWnd* interval = GetDlgItem(IDC_PREFS_NUMBER_INTERVAL))
        interval->EnableWindow(shown && IsDlgButtonChecked(IDC_PREFS_NUMBERS_EVERY) != 0);
    SetModified(TRUE);
}

void CPrefsPgCantrel::OnMeasureNum() {
    // OnChange runs first so the enabled state matches the new check before the position changes.
    OnChange();
    // Checking always starts from "Above", whatever was chosen before.
    if (auto* positions = static_cast<CComboBox*>(GetDlgItem(IDC_PREFS_NUMBER_POSITION)))
        positions->SetCurSel(IsDlgButtonChecked(IDC_PREFS_MEASURE_NUMBERS) ? 0 : -1);
}
