/*
 * Implements the clef page of the sign inspector: a time edit plus nine owner-drawn buttons (ids
 * 13726 to 13734), each showing one clef type from kClefTypes. The constructor hands those ids to
 * PCctSignPage. InitPage builds the edit and gives each button a sample ECClef to draw. MergeSign
 * folds the clef type of each inspected event into the button state. DoDataExchange moves the time
 * and the buttons in either direction. UpdateEvent writes a changed time and a changed clef type
 * back through the SCEventEdit.
 */
#include "notation/pages/signpages.h"

#include "interface/controls/ddx.h"
#include "interface/document/opusdoc.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/performance.h"
#include "model/plugin.h"
#include "notation/autonote/autonote.h"
#include "platform/core/resources.h"
#include "platform/ui/dlgtemplate.h"

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;
// IDC_CLEF_FIRST..IDC_CLEF_LAST is the id range that the message map sends to OnSignButton, so it
// must match the button ids in kClefTemplate.
constexpr int IDC_CLEF_FIRST = 13726;
constexpr int IDC_CLEF_LAST = 13734;
constexpr int IDC_CLEF_TIME = 13735;
// A music button's face: owner-drawn, a group of its own.
constexpr DWORD kMusicButton = BS_OWNERDRAW;

// The clef type each button shows, by index (13726 + index).
constexpr int kClefTypes[PCctClef::kButtons] = {0, 1, 2, 3, 4, 5, 7, 6, 8};

// Positions are in dialog units. WS_GROUP on the first clef button starts the buttons' tab group,
// separate from the time edit.
const DialogTemplate kClefTemplate = {"&Appearance", {
    {IDC_STATIC, Kind::Static, "Time", {8, 10, 30, 8}},
    {IDC_CLEF_TIME, Kind::Edit, "", {40, 8, 70, 12}, ES_AUTOHSCROLL},
    {IDC_STATIC, Kind::Group, "Clef Type", {4, 26, 190, 84}, WS_GROUP},
    {13726, Kind::Push, "", {10, 38, 32, 32}, kMusicButton | WS_GROUP},
    {13727, Kind::Push, "", {46, 38, 32, 32}, kMusicButton},
    {13728, Kind::Push, "", {82, 38, 32, 32}, kMusicButton},
    {13729, Kind::Push, "", {10, 74, 32, 32}, kMusicButton},
    {13730, Kind::Push, "", {46, 74, 32, 32}, kMusicButton},
    {13731, Kind::Push, "", {82, 74, 32, 32}, kMusicButton},
    {13732, Kind::Push, "", {118, 38, 32, 32}, kMusicButton},
    {13733, Kind::Push, "", {154, 38, 32, 32}, kMusicButton},
    {13734, Kind::Push, "", {154, 74, 32, 32}, kMusicButton},
}, {200, 116}, {}, WS_CHILD};
DIALOG_RESOURCE(PCctClef::IDD, kClefTemplate);

// Each control id has a string of the same id: the nine clef names and the time edit's text.
STRING_TABLE(
    {13726, "Treble Clef"},
    {13727, "Treble Clef (+1 octave)"},
    {13728, "Treble Clef (-1 octave)"},
    {13729, "Bass Clef"},
    {13730, "Bass Clef (+1 octave)"},
    {13731, "Bass Clef (-1 octave)"},
    {13732, "Alto (Viola) Clef"},
    {13733, "Tenor Clef"},
    {13734, "Drum Clef"},
    {13735, "Time location of the clef"});

}  // namespace

IMPLEMENT_DYNCREATE(PCctClef, PCctSignPage)

BEGIN_MESSAGE_MAP(PCctClef, PCctSignPage)
    ON_COMMAND_RANGE(IDC_CLEF_FIRST, IDC_CLEF_LAST, &PCctClef::OnSignButton)
END_MESSAGE_MAP()

PCctClef::PCctClef() : PCctSignPage(IDD, IDC_CLEF_TIME, IDC_CLEF_FIRST, kButtons) {}

// An index outside the button range gives -1 rather than reading past kClefTypes.
int PCctClef::TypeOfButton(int index) {
    return index >= 0 && index < kButtons ? kClefTypes[index] : -1;
}

// Inverts kClefTypes by returning the first index holding `type`. For example, type 6 gives index
// 7 and type 7 gives index 6. A type no button shows falls back to index 0.
int PCctClef::ButtonOfType(int type) {
    for (int index = 0; index < kButtons; ++index)
        if (kClefTypes[index] == type)
            return index;
    return 0;
}

// If the base page fails, no controls are set up. Each button receives a freshly made ECClef of
// its own type.
BOOL PCctClef::InitPage() {
    if (!MCInspectorPage::InitPage())
        return FALSE;
    InitTimeEdit();
    for (int index = 0; index < kButtons; ++index)
        InitButton(index, new ECClef(static_cast<unsigned char>(kClefTypes[index])));
    return TRUE;
}

// Events that are not clefs leave the button state untouched.
void PCctClef::MergeSign(ECBase* event) {
    if (auto* clef = dynamic_cast<ECClef*>(event))
        m_states.Merge(FIELD_BUTTON, m_nButton, ButtonOfType(clef->GetClefType()), -1);
}

void PCctClef::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    // The time shown by the page is no change of the user's.
    m_bFilling = !pDX->m_bSaveAndValidate;
    DDX_TimeEdit(pDX, IDC_CLEF_TIME, m_time);
    // Buttons are refreshed only when loading; on save m_nButton is read in UpdateEvent.
    if (!pDX->m_bSaveAndValidate)
        ShowButtons();
    // Cleared after ShowButtons, so only changes made while filling are exempt.
    m_bFilling = false;
}

// The base's updates come first. The time is applied only when the user changed it and a document
// with a base event exists. The clef type is applied only when a button was chosen. The event
// itself is always added to the edit last.
void PCctClef::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    if (m_states.IsChanged(FIELD_TIME) && m_pDocument && m_pDocument->GetBaseEvent()) {
        ECConductor* conductor = m_pDocument->GetBaseEvent()->GetConductor();
        const MCVoiceTrack* word = event->GetVoiceTrack();
        const int track = word ? word->GetTrack() : 2047;
        // A clef of no staff (track 2047) has no measure to go to: it stays
        // where it is, time and all, rather than taking a time outside its
        // measure.
        ECMeasure* measure = nullptr;
        // Only tracks 1 up to the conductor's highest track are looked up; any other track leaves
        // `measure` null.
        if (conductor && track >= 1 && track <= conductor->GetMaxTrackNumber(1))
            measure = conductor->GetMeasure(track, m_time, 1, 1);
        if (measure)
            edit->AddItem(event, measure, m_time);
    }
    // The chosen button index is turned back into its clef type through TypeOfButton.
    if (m_states.IsChanged(FIELD_BUTTON))
        if (auto* clef = dynamic_cast<ECClef*>(event))
            clef->SetClefType(static_cast<unsigned char>(TypeOfButton(m_nButton)));
    edit->AddItem(event, EDITITEM_EVENT);
}
