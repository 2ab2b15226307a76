/*
 * Edits a meter element's time and meter on an inspector page of seven owner-drawn sample buttons,
 * the last being a custom button fed by a numerator edit and a denominator edit. MergeSign folds
 * one meter into a single button index, or -1 once meters differ, and keeps either the plain
 * numerator and denominator or, for a composite meter, its lists of numbers. DoDataExchange shows
 * these values, filling the custom edits only when the custom button is the one chosen, and on
 * saving it parses those edits again. UpdateEvent then writes the time and the chosen meter back.
 * Typing in either edit redraws the custom button's face from a trial meter and presses that
 * button.
 */
#include "notation/pages/signpages.h"

#include "interface/controls/ddx.h"
#include "model/editstates.h"
#include "model/meter.h"
#include "model/plugin.h"
#include "notation/autonote/autonote.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/edit.h"
#include "platform/ui/static.h"

#include <cstdio>
#include <cstdlib>

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;
constexpr int IDC_METER_FIRST = 13796;
constexpr int IDC_METER_CUSTOM = 13802;
constexpr int IDC_METER_NUMERATOR = 13807;
constexpr int IDC_METER_DENOMINATOR = 13808;
constexpr int IDC_METER_TIME = 13809;
// The type of a meter given as several fractions.
constexpr int kCompositeType = 6;
// What separates the numbers of a typed meter ("3+2+2", "2,2;3").
constexpr const char* kMeterDelimiters = " ,+:;";

// The meters of the sample buttons; the last is the custom button's first face.
struct SampleMeter {
    // BYTE fields, so each sample compares directly against the meter's own numerator, denominator
    // and type in MergeSign.
    BYTE numerator, denominator, type;
};
// MergeSign only looks for a match among the rows before kCustomIndex, so the last row never
// matches a meter; it only gives the custom button its first face in InitPage.
constexpr SampleMeter kSamples[PCctMeter::kButtons] = {
    {4, 4, 2}, {2, 2, 2}, {3, 4, 2}, {4, 4, 0}, {2, 2, 1}, {6, 8, 3}, {5, 4, 255},
};

// The buttons are drawn by the page's music-button code, not by the system.
constexpr DWORD kMusicButton = BS_OWNERDRAW;

// The seven buttons from 13796 to 13802 sit four on the first row and three on the second, and the
// custom button 13802 is the last of them. The numerator and denominator edits are stacked beside
// it with a one-unit sunken line between them, laid out like a written fraction.
const DialogTemplate kMeterTemplate = {"&Appearance", {
    {IDC_STATIC, Kind::Static, "Time", {8, 10, 30, 8}},
    {IDC_METER_TIME, Kind::Edit, "", {40, 8, 70, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Group, "Meter Type", {4, 26, 226, 84}, WS_GROUP},
    {13796, Kind::Push, "", {10, 38, 32, 32}, kMusicButton | WS_GROUP},
    {13797, Kind::Push, "", {46, 38, 32, 32}, kMusicButton},
    {13798, Kind::Push, "", {82, 38, 32, 32}, kMusicButton},
    {13799, Kind::Push, "", {118, 38, 32, 32}, kMusicButton},
    {13800, Kind::Push, "", {10, 74, 32, 32}, kMusicButton},
    {13801, Kind::Push, "", {46, 74, 32, 32}, kMusicButton},
    {13802, Kind::Push, "", {82, 74, 32, 32}, kMusicButton},
    {IDC_METER_NUMERATOR, Kind::Edit, "", {120, 76, 40, 12}, ES_AUTOHSCROLL | WS_GROUP},
    {IDC_STATIC, Kind::Static, "", {120, 90, 40, 1}, SS_SUNKEN},
    {IDC_METER_DENOMINATOR, Kind::Edit, "", {120, 93, 40, 12}, ES_AUTOHSCROLL},
}, {236, 116}, {}, WS_CHILD};
DIALOG_RESOURCE(PCctMeter::IDD, kMeterTemplate);

STRING_TABLE(
    {13807, "Numerator (beats per measure) for meter"},
    {13808, "Denominator (beat note) for meter"},
    {13809, "Time location of the meter"});

// Gives an empty string when the page has no control with this id, so callers treat a missing edit
// the same as an empty one.
std::string ControlText(CWnd* page, int id) {
    std::string text;
    if (CWnd* control = page->GetDlgItem(id))
        control->GetWindowText(text);
    return text;
}

void SetControlText(CWnd* page, int id, const std::string& text) {
    if (CWnd* control = page->GetDlgItem(id))
        control->SetWindowText(text.c_str());
}

}  // namespace

IMPLEMENT_DYNCREATE(PCctMeter, PCctSignPage)

BEGIN_MESSAGE_MAP(PCctMeter, PCctSignPage)
    ON_COMMAND_RANGE(IDC_METER_FIRST, IDC_METER_CUSTOM, &PCctMeter::OnSignButton)
    ON_EN_CHANGE(IDC_METER_NUMERATOR, &PCctMeter::OnChangeCustomMeter)
    ON_EN_CHANGE(IDC_METER_DENOMINATOR, &PCctMeter::OnChangeCustomMeter)
END_MESSAGE_MAP()

PCctMeter::PCctMeter() : PCctSignPage(IDD, IDC_METER_TIME, IDC_METER_FIRST, kButtons) {}

// ---- the meters as texts ----------------------------------------------------------------

void PCctMeter::MeterToString(BYTE value, std::string& text) {
    // For example, 12 becomes "12". The single-value overload is used when the custom edits show a
    // meter that is not composite.
    text = std::to_string(value);
}

// Joins the numbers with '+', so {3, 2, 2} becomes "3+2+2". This is a form that
// ParseStringForMeters reads back into the same list. An empty list gives "".
void PCctMeter::MeterToString(const std::vector<BYTE>& values, std::string& text) {
    text.clear();
    for (size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : "+") + std::to_string(values[i]);
}

// Splits the text on any run of the delimiters and returns the count of numbers. For example, "
// 2,,3+4 " gives {2, 3, 4} and returns 3. A piece that is not a number becomes 0 through atoi, and
// 300 is narrowed to the BYTE value 44.
int PCctMeter::ParseStringForMeters(const std::string& text, std::vector<BYTE>& values) {
    values.clear();
    size_t start = text.find_first_not_of(kMeterDelimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(kMeterDelimiters, start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        values.push_back(static_cast<BYTE>(std::atoi(piece.c_str())));
        // Once no delimiter follows, end is npos and the loop stops after this last piece.
        start = end == std::string::npos ? end : text.find_first_not_of(kMeterDelimiters, end);
    }
    return static_cast<int>(values.size());
}

// ---- the page ---------------------------------------------------------------------------

BOOL PCctMeter::InitPage() {
    // The base's InitPage is called first, so the dialog controls exist before the time edit and
    // the buttons are bound to them.
    if (!MCInspectorPage::InitPage())
        return FALSE;
    InitTimeEdit();
    for (int index = 0; index < kButtons; ++index) {
        const SampleMeter& sample = kSamples[index];
        // Each button gets a new meter built from its sample row, which gives the button its face.
        InitButton(index, new ECMeter(sample.numerator, sample.denominator, sample.type));
    }
    m_numerators.clear();
    m_denominators.clear();
    return TRUE;
}

void PCctMeter::UpdatePage() {
    // The compound lists are cleared before the base update, so a composite meter left over from
    // an earlier selection cannot reach the display or the merge.
    m_numerators.clear();
    m_denominators.clear();
    PCctSignPage::UpdatePage();
}

void PCctMeter::MergeSign(ECBase* event) {
    auto* meter = dynamic_cast<ECMeter*>(event);
    if (!meter)
        return;
    // A composite meter never matches a sample, so it is always shown on the custom button.
    const bool composite = meter->GetMeterType() == kCompositeType;
    int index = kCustomIndex;
    // A plain meter needs all three values to match a row. For example, 6/8 of type 3 gives row 5,
    // while 6/8 of type 2 falls to the custom index.
    if (!composite)
        for (int row = 0; row < kCustomIndex; ++row)
            if (kSamples[row].numerator == meter->GetNumerator() && kSamples[row].denominator == meter->GetDenominator() &&
                kSamples[row].type == meter->GetMeterType()) {
                index = row;
                break;
            }
    // The first meter fills the fields. Each later meter only compares against them. Once the
    // field is mixed, nothing more is read.
    switch (m_states.Get(FIELD_BUTTON)) {
    case FIELD_EMPTY:
        m_nButton = index;
        if (composite) {
            m_numerators = meter->GetCompoundNumerator();
            m_denominators = meter->GetCompoundDenominator();
        } else {
            m_nNumerator = meter->GetNumerator();
            m_nDenominator = meter->GetDenominator();
        }
        m_states.Set(FIELD_BUTTON, FIELD_SAME);
        break;
    case FIELD_SAME: {
        // Two composite meters on the custom button still count as different when their lists
        // differ, for example 3+2 against 2+3.
        const bool differs =
            index != m_nButton ||
            (composite ? m_numerators != meter->GetCompoundNumerator() || m_denominators != meter->GetCompoundDenominator()
                       : m_nNumerator != meter->GetNumerator() || m_nDenominator != meter->GetDenominator());
        if (differs) {
            m_nButton = -1;
            m_states.Set(FIELD_BUTTON, FIELD_MIXED);
        }
        break;
    }
    default:
        break;
    }
}

void PCctMeter::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        DDX_TimeEdit(pDX, IDC_METER_TIME, m_time);
        // Only the custom button takes its meter from the edits. An empty edit leaves the list
        // that was merged before in place.
        if (m_nButton == kCustomIndex) {
            const std::string numerators = ControlText(this, IDC_METER_NUMERATOR);
            const std::string denominators = ControlText(this, IDC_METER_DENOMINATOR);
            if (!numerators.empty())
                ParseStringForMeters(numerators, m_numerators);
            if (!denominators.empty())
                ParseStringForMeters(denominators, m_denominators);
        }
        return;
    }
    // What the page shows of its meters is no change of the user's.
    m_bFilling = true;
    DDX_TimeEdit(pDX, IDC_METER_TIME, m_time);
    // Both edits are blanked first, so a sample button or a mixed selection shows them empty.
    SetControlText(this, IDC_METER_NUMERATOR, "");
    SetControlText(this, IDC_METER_DENOMINATOR, "");
    if (m_nButton == kCustomIndex) {
        std::string numerator, denominator;
        // A composite meter shows its lists. A plain meter on the custom button shows its single
        // numbers instead.
        if (!m_numerators.empty())
            MeterToString(m_numerators, numerator);
        else
            MeterToString(static_cast<BYTE>(m_nNumerator), numerator);
        if (!m_denominators.empty())
            MeterToString(m_denominators, denominator);
        else
            MeterToString(static_cast<BYTE>(m_nDenominator), denominator);
        SetControlText(this, IDC_METER_NUMERATOR, numerator);
        SetControlText(this, IDC_METER_DENOMINATOR, denominator);
        // Redraws the custom button from what the edits now hold.
        OnChangeCustomMeter();
    }
    ShowButtons();
    m_bFilling = false;
}

void PCctMeter::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    // The time is written only when the page has marked it changed.
    if (m_states.IsChanged(FIELD_TIME))
        event->SetTime(&m_time);
    // A value of -1 means the selection was mixed and no button was chosen, so the meter is left
    // as it is.
    if (m_states.IsChanged(FIELD_BUTTON) && m_nButton >= 0)
        if (auto* meter = dynamic_cast<ECMeter*>(event)) {
            if (m_nButton == kCustomIndex) {
                // The custom meter is written from the parsed lists with type 0. A sample button
                // writes its table row instead.
                meter->SetMeter(m_numerators, m_denominators, 0);
            } else {
                const SampleMeter& sample = kSamples[m_nButton];
                meter->SetMeter(sample.numerator, sample.denominator, sample.type);
            }
        }
    // Each element passed in gets an event edit item, whether or not a field changed.
    edit->AddItem(event, EDITITEM_EVENT);
}

void PCctMeter::OnChangeCustomMeter() {
    MCMusicButton& custom = GetButton(kCustomIndex);
    // The custom button is enabled once the edits hold text to try.
    if (custom.GetSafeHwnd())
        custom.EnableWindow(TRUE);
    std::vector<BYTE> numerators, denominators;
    const std::string numerator = ControlText(this, IDC_METER_NUMERATOR);
    const std::string denominator = ControlText(this, IDC_METER_DENOMINATOR);
    if (!numerator.empty())
        ParseStringForMeters(numerator, numerators);
    if (!denominator.empty())
        ParseStringForMeters(denominator, denominators);
    // The trial meter takes a reference here so that Unref(1) below releases it on either path.
    auto* meter = new ECMeter;
    meter->Ref();
    if (!meter->SetMeter(numerators, denominators, 0)) {
        // A meter the element refuses changes nothing on the page.
        meter->Unref(1);
        return;
    }
    // The old face is replaced with three empty bitmap slots and the new meter. The button is then
    // repainted at once, so the face follows the typing.
    if (custom.GetSafeHwnd()) {
        custom.DeleteBitmaps(1);
        for (int slot = 0; slot < 3; ++slot)
            custom.AddBitmap(nullptr, -1);
        custom.SetEvent(meter, -1);
        custom.Invalidate(FALSE);
        custom.UpdateWindow();
    }
    meter->Unref(1);
    // Pressed only after SetMeter has accepted the edits, so text it rejects leaves the chosen
    // button as it was.
    PressButton(kCustomIndex);
}
