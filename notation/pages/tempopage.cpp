/*
 * Builds the tempo page's dialog templates in code and implements its three forms. PCctTempo picks
 * a form from each selected element's tempo type. The chosen form's UpdatePage merges the
 * placement, the text and, through MergeMore, the beat of every tempo with display data, and
 * DoDataExchange puts the merged values into the controls. User edits mark fields changed through
 * MarkChanged. On apply, UpdateEvent writes only the changed fields, with WriteMore adding the
 * beat, and records one notation-data item per element.
 */
#include "notation/pages/tempopage.h"

#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/tempo.h"
#include "notation/autonote/autonote.h"
#include "notation/display/tempo.h"
#include "platform/core/trace.h"
#include "platform/ui/ddx.h"
#include "platform/ui/edit.h"
#include "platform/ui/static.h"

IMPLEMENT_DYNCREATE(PCctTempo, PCctFormPage)
IMPLEMENT_DYNAMIC(PCctTempoForm, MCInspectorForm)
IMPLEMENT_DYNAMIC(PCctTempoMarking, PCctTempoForm)
IMPLEMENT_DYNAMIC(PCctTempoChange, PCctTempoForm)
IMPLEMENT_DYNAMIC(PCctTempoPlacement, PCctTempoForm)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// The page itself holds only a sunken placeholder static, and its rectangle is where the forms are
// laid.
const DialogTemplate kTempoTemplate = {"&Appearance", {
    {IDC_TEMPO_PLACEHOLDER, Kind::Static, "", {0, 0, 200, 120}, SS_SUNKEN},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_TEMPO, kTempoTemplate);

// The three forms share their first controls' places.
const DialogItem kPlaceGroup = {IDC_STATIC, Kind::Group, "Place tempo", {4, 4, 92, 44}};
// WS_GROUP on the first radio starts the group that DDX_Radio walks: radio index 0 is above and 1
// is below, matching the Placement values.
const DialogItem kAbove = {IDC_TEMPO_ABOVE, Kind::Radio, "Above staff", {10, 17, 80, 10}, WS_GROUP};
const DialogItem kBelow = {IDC_TEMPO_BELOW, Kind::Radio, "Below staff", {10, 31, 80, 10}};
// WS_GROUP on the text label ends the radio group, so DDX_Radio counts only the two placement
// radios.
const DialogItem kTextLabel = {IDC_STATIC, Kind::Static, "Text", {102, 8, 40, 8}, WS_GROUP};
const DialogItem kText = {IDC_TEMPO_TEXT, Kind::Edit, "", {102, 18, 94, 12}, ES_AUTOHSCROLL | WS_GROUP};

const DialogTemplate kMarkingTemplate = {"", {
    kPlaceGroup, kAbove, kBelow, kTextLabel, kText,
    {IDC_STATIC, Kind::Group, "Beat Symbol", {4, 54, 192, 44}, WS_GROUP},
    {IDC_TEMPO_WHOLE, Kind::Push, "", {10, 66, 26, 26}, BS_OWNERDRAW | WS_GROUP},
    {IDC_TEMPO_HALF, Kind::Push, "", {40, 66, 26, 26}, BS_OWNERDRAW},
    {IDC_TEMPO_QUARTER, Kind::Push, "", {70, 66, 26, 26}, BS_OWNERDRAW},
    {IDC_TEMPO_EIGHTH, Kind::Push, "", {100, 66, 26, 26}, BS_OWNERDRAW},
    {IDC_TEMPO_SIXTEENTH, Kind::Push, "", {130, 66, 26, 26}, BS_OWNERDRAW},
    {IDC_TEMPO_DOT, Kind::Push, "D", {164, 66, 26, 26}, BS_OWNERDRAW},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_TEMPO_MARKING, kMarkingTemplate);

const DialogTemplate kChangeTemplate = {"", {kPlaceGroup, kAbove, kBelow, kTextLabel, kText},
                                        {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_TEMPO_CHANGE, kChangeTemplate);

const DialogTemplate kPlacementTemplate = {"", {
    kPlaceGroup, kAbove, kBelow,
    // Ends the radio group.
    {IDC_STATIC, Kind::Static, "", {0, 0, 0, 0}, WS_GROUP},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_TEMPO_PLACEMENT, kPlacementTemplate);

STRING_TABLE(
    {IDD_TEMPO, "Tempo Properties"},
    {IDC_TEMPO_ABOVE, "Place tempo marking above the staff"},
    {IDC_TEMPO_BELOW, "Place tempo marking below the staff"},
    {IDC_TEMPO_TEXT, "Enter text to be associated with this tempo"},
    {IDC_TEMPO_WHOLE, "Whole Note beat"},
    {IDC_TEMPO_HALF, "Half Note beat"},
    {IDC_TEMPO_QUARTER, "Quarter Note beat"},
    {IDC_TEMPO_EIGHTH, "8th Note beat"},
    {IDC_TEMPO_SIXTEENTH, "16th Note beat"},
    {IDC_TEMPO_DOT, "Select to add dot to beat note"});

// The beat buttons' values in quarter notes, whole note first; a dot adds half.
constexpr float kBeatValues[PCctTempoMarking::kBeatButtons] = {4.0f, 2.0f, 1.0f, 0.5f, 0.25f};
// A dot multiplies the note's value, so a dotted quarter is 1.5 quarter notes and a dotted half is
// 3.
constexpr float kDotted = 1.5f;
constexpr int kDotButton = PCctTempoMarking::kBeatButtons;

// The plain tempo a MIDI file brings; without a beat it becomes type 0.
constexpr unsigned char kTempoPlain = 1;
constexpr unsigned char kTempoNoBeat = 0;
// The two pauses drawn as one sign, beside "G.P." and "L.P.".
constexpr int kTempoFermata = 24;
constexpr int kTempoCaesura = 29;

// Checks the class type rather than casting, so only an ET_TEMPO element is treated as a tempo; a
// null element gives null.
ECTempo* TempoOf(ECBase* event) {
    return event && event->GetClassType() == ET_TEMPO ? static_cast<ECTempo*>(event) : nullptr;
}

// `create` is passed on to GetData. A null element, or notation data of a class other than
// DCctTempo, gives null.
DCctTempo* DisplayOf(ECBase* event, int create) {
    return event ? dynamic_cast<DCctTempo*>(event->GetData(DK_NOTATION, create)) : nullptr;
}

}  // namespace

// ---- PCctTempoForm -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PCctTempoForm, MCInspectorForm)
    ON_BN_CLICKED(IDC_TEMPO_ABOVE, &PCctTempoForm::OnChangePlacement)
    ON_BN_CLICKED(IDC_TEMPO_BELOW, &PCctTempoForm::OnChangePlacement)
    ON_EN_CHANGE(IDC_TEMPO_TEXT, &PCctTempoForm::OnChangeText)
END_MESSAGE_MAP()

PCctTempoForm::PCctTempoForm(UINT nIDTemplate, MCInspectorPage* page, int fields, int placementMixed)
    : MCInspectorForm(nIDTemplate, page), m_nFields(fields), m_nPlacementMixed(placementMixed) {}

// Placement starts at -1 and the text empty before merging. A placement that disagrees shows the
// form's m_nPlacementMixed, and a text that disagrees shows empty.
void PCctTempoForm::UpdatePage() {
    MCInspectorForm::UpdatePage();
    m_nPlacement = -1;
    m_strText.clear();
    m_states.Reset();
    if (!m_pEventList)
        return;
    // Stops once all of the form's fields are mixed. Elements that are not tempos, or have no
    // display data, are skipped and add nothing.
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(m_nFields);) {
        ECBase* event = m_pEventList->GetNext(pos);
        ECTempo* tempo = TempoOf(event);
        DCctTempo* display = DisplayOf(event, 0);
        if (!tempo || !display)
            continue;
        // Any location other than below counts as above.
        const int placement = display->GetLocation() == DCctTempo::LOCATION_BELOW ? PLACEMENT_BELOW : PLACEMENT_ABOVE;
        m_states.Merge(FIELD_PLACEMENT, m_nPlacement, placement, m_nPlacementMixed);
        // The placement form has a single field, so its text is neither merged nor exchanged.
        if (m_nFields > FIELD_TEXT)
            m_states.Merge(FIELD_TEXT, m_strText, tempo->GetText(), std::string());
        MergeMore(*tempo, *display);
    }
}

void PCctTempoForm::MergeMore(ECTempo&, DCctTempo&) {}

void PCctTempoForm::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    // The base runs first. An element that is not a tempo, or has no display data, gets nothing
    // written and no item.
    MCInspectorForm::UpdateEvent(event, edit);
    ECTempo* tempo = TempoOf(event);
    DCctTempo* display = DisplayOf(event, 0);
    if (!tempo || !display)
        return;
    WritePlacement(*display);
    WriteText(*tempo);
    WriteMore(*tempo, *display);
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctTempoForm::WriteMore(ECTempo&, DCctTempo&) {}

void PCctTempoForm::DoDataExchange(CDataExchange* pDX) {
    MCInspectorForm::DoDataExchange(pDX);
    // A mixed placement holds 2 or -1, which matches no radio index, so neither radio shows
    // checked.
    DDX_Radio(pDX, IDC_TEMPO_ABOVE, m_nPlacement);
    if (m_nFields > FIELD_TEXT)
        DDX_Text(pDX, IDC_TEMPO_TEXT, m_strText);
}

void PCctTempoForm::WritePlacement(DCctTempo& display) const {
    // Placement is written only when it changed, so untouched elements keep their own place even
    // when the selection was mixed.
    if (m_states.IsChanged(FIELD_PLACEMENT))
        display.SetLocation(m_nPlacement == PLACEMENT_BELOW ? DCctTempo::LOCATION_BELOW : DCctTempo::LOCATION_ABOVE, 1);
}

void PCctTempoForm::WriteText(ECTempo& tempo) const {
    if (m_states.IsChanged(FIELD_TEXT))
        tempo.SetText(m_strText);
}

void PCctTempoForm::MarkChanged(Field field) {
    // Without a page, only the field state changes.
    m_states.Set(field, FIELD_CHANGED);
    if (m_pPage)
        m_pPage->SetModifiedFlag(true);
}

void PCctTempoForm::OnChangePlacement() {
    MarkChanged(FIELD_PLACEMENT);
}

void PCctTempoForm::OnChangeText() {
    MarkChanged(FIELD_TEXT);
}

// ---- PCctTempoMarking ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(PCctTempoMarking, PCctTempoForm)
    ON_COMMAND_RANGE(IDC_TEMPO_WHOLE, IDC_TEMPO_DOT, &PCctTempoMarking::OnBeat)
END_MESSAGE_MAP()

PCctTempoMarking::PCctTempoMarking(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_MARKING, page, 3, 2) {}

// Index 5 (the dot) and anything outside 0-4 give 0.
float PCctTempoMarking::GetBeatValue(int index) {
    return index >= 0 && index < kBeatButtons ? kBeatValues[index] : 0.0f;
}

BOOL PCctTempoMarking::InitPage() {
    PCctTempoForm::InitPage();
    // Runs to kBeatButtons inclusive to cover the dot. Buttons that already have a window are left
    // as they are.
    for (int index = 0; index <= kBeatButtons; ++index) {
        MCMusicButton& button = GetButton(index);
        if (button.GetSafeHwnd())
            continue;
        // A window made again starts from no pictures, as a new one does.
        button.DeleteBitmaps(1);
        // Each beat button shows a note of its own value, given notation data so it can be drawn;
        // the dot button shows a dot.
        ECBase* sample = nullptr;
        if (index < kBeatButtons) {
            const MCTime duration(kBeatValues[index]);
            sample = new ECNote(MCTime(), duration);
            sample->GetData(DK_NOTATION, 1);
        } else {
            sample = new ECDot(1);
        }
        sample->Ref();   // ours until the button holds it
        if (!button.SubclassMusicButton(static_cast<UINT>(IDC_TEMPO_WHOLE + index), this, sample))
            Trace("PCctTempoMarking: beat button %d could not be taken over\n", index);
        // The form's own reference ends here whether or not the takeover succeeded.
        sample->Unref(1);
    }
    return TRUE;
}

void PCctTempoMarking::MergeMore(ECTempo& tempo, DCctTempo& display) {
    // A beat counts only when the mark shows beat-equals or is a plain tempo. Any other mark
    // merges as 0, meaning no beat, and -1 marks beats that disagree.
    const float beat = display.GetExpressionWithBeatEquals() || tempo.GetTempoType() == kTempoPlain ? tempo.GetBeat() : 0.0f;
    m_states.Merge(FIELD_BEAT, m_fBeat, beat, -1.0f);
}


void PCctTempoMarking::DoDataExchange(CDataExchange* pDX) {
    PCctTempoForm::DoDataExchange(pDX);
    // Saving reads the first pressed beat button. For example, the eighth plus the dot gives 0.5 ×
    // 1.5 = 0.75, and the dot alone with no beat gives 0.
    if (pDX->m_bSaveAndValidate) {
        m_fBeat = 0.0f;
        for (int index = 0; index < kBeatButtons; ++index)
            if (GetButton(index).GetButtonState() == 1) {
                m_fBeat = kBeatValues[index] * (GetButton(kDotButton).GetButtonState() == 1 ? kDotted : 1.0f);
                break;
            }
        return;
    }
    // Loading releases every button, then presses the first, and so largest, note not above the
    // beat, plus the dot when the beat exceeds it. So 1.5 presses the quarter and the dot, and
    // 0.75 the eighth and the dot. Both 0 and the mixed -1 match no note and leave every button
    // released.
    m_bFilling = TRUE;
    for (MCMusicButton& button : m_buttons)
        button.SetButtonState(0);
    for (int index = 0; index < kBeatButtons; ++index)
        if (kBeatValues[index] <= m_fBeat) {
            GetButton(index).SetButtonState(1);
            if (m_fBeat > kBeatValues[index])
                GetButton(kDotButton).SetButtonState(1);
            break;
        }
    m_bFilling = FALSE;
}

void PCctTempoMarking::OnBeat(UINT id) {
    // The id minus the whole note's id gives 0-4 for the beats and 5 for the dot.
    const int pressed = static_cast<int>(id) - IDC_TEMPO_WHOLE;
    MCMusicButton& button = GetButton(pressed);
    button.SetButtonState(button.GetButtonState() == 1 ? 0 : 1);
    // Pressing a new beat also drops the dot, which must then be pressed again.
    if (pressed != kDotButton)
        for (int index = 0; index <= kBeatButtons; ++index)
            if (index != pressed)
                GetButton(index).SetButtonState(0);
    if (!m_bFilling)
        MarkChanged(FIELD_BEAT);
}

void PCctTempoMarking::WriteMore(ECTempo& tempo, DCctTempo& display) {
    // Unless the beat changed, each mark keeps its own beat, tempo and beat-equals setting.
    if (!m_states.IsChanged(FIELD_BEAT))
        return;
    // Mixed texts were kept, each mark its own.
    const bool hasText = m_states.IsMixed(FIELD_TEXT) ? !tempo.GetText().empty() : !m_strText.empty();
    if (m_fBeat > 0.0f) {
        // The same number a minute, counted in the new beat.
        tempo.SetTempo(tempo.GetTempo(tempo.GetBeat()), m_fBeat);
        display.SetExpressionWithBeatEquals(hasText ? 1 : 0, 1);
    } else if (m_fBeat == 0.0f) {
        display.SetExpressionWithBeatEquals(0, 1);
        // Only a plain tempo becomes type 0; other types keep theirs.
        if (tempo.GetTempoType() == kTempoPlain)
            tempo.SetTempoType(kTempoNoBeat, MCTime());
    }
}

// ---- PCctTempoChange, PCctTempoPlacement ---------------------------------------------

PCctTempoChange::PCctTempoChange(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_CHANGE, page, 2, -1) {}

// Placement is the only field, and a mixed placement shows -1, so neither radio is checked.
PCctTempoPlacement::PCctTempoPlacement(MCInspectorPage* page) : PCctTempoForm(IDD_TEMPO_PLACEMENT, page, 1, -1) {}

void PCctTempoPlacement::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    // A pause without display data gets it: its place is all it shows.
    if (DCctTempo* display = DisplayOf(event, 1))
        WritePlacement(*display);
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

// ---- PCctTempo -----------------------------------------------------------------------

PCctTempo::PCctTempo() : PCctFormPage(IDD_TEMPO, IDC_TEMPO_PLACEHOLDER, FORM_NONE) {
    // The forms are added in Form order, so the index GetFormIndex returns names the matching
    // form.
    AddForm(std::make_unique<PCctTempoMarking>(this));
    AddForm(std::make_unique<PCctTempoChange>(this));
    AddForm(std::make_unique<PCctTempoPlacement>(this));
}

// Any type not listed here, known or not, falls to the marking form.
int PCctTempo::GetFormIndex(int type) {
    switch (type) {
    case ECTempo::TEMPO_ACCEL:
    case ECTempo::TEMPO_RALL:
    case ECTempo::TEMPO_RIT:
        return FORM_CHANGE;
    case kTempoFermata:
    case ECTempo::TEMPO_GP:
    case ECTempo::TEMPO_LP:
    case kTempoCaesura:
        return FORM_PLACEMENT;
    default:
        return FORM_MARKING;
    }
}

// An element that is not a tempo needs no form.
int PCctTempo::FormOf(ECBase* event) const {
    const ECTempo* tempo = TempoOf(event);
    return tempo ? GetFormIndex(tempo->GetTempoType()) : FORM_NONE;
}
