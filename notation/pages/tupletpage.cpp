/*
 * Backs the tuplet inspector page: a placement radio pair, three-state checks for the ratio figure
 * and the bracket, and an owner-drawn button that shows a sample tuplet in the page's current
 * look. UpdatePage folds the selected events' tuplet display data into the members and field
 * states, and DoDataExchange moves those members to and from the controls. Each click handler
 * reads the controls back, redraws the sample and marks its field changed. UpdateEvent later
 * writes only the changed fields into each event and adds it to the edit.
 */
#include "notation/pages/notepages.h"

#include "model/editstates.h"
#include "model/groupmarks.h"
#include "notation/autonote/autonote.h"
#include "notation/display/tuplet.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"

IMPLEMENT_DYNCREATE(PCctTuple, MCInspectorPage)

namespace {

using Kind = DialogControlKind;
// Shared id of the two group boxes; no handler or string is keyed by it.
constexpr int IDC_STATIC = -1;

// The sample: 3 in the time of 2 eighths.
constexpr unsigned char kSampleIrregular = 3, kSampleNormal = 2, kSampleUnit = 3;
// How the sample button shows: inert, pressed, no hover.
constexpr int kSampleState = 1, kSampleMode = 0;

const DialogTemplate kTupleTemplate = {"&Appearance", {
    {IDC_STATIC, Kind::Group, "Place tuple", {6, 4, 80, 40}},
    {IDC_TUPLE_ABOVE, Kind::Radio, "Above note", {12, 16, 70, 10}, WS_GROUP | WS_TABSTOP},
    {IDC_TUPLE_BELOW, Kind::Radio, "Below note", {12, 28, 70, 10}},
    {IDC_STATIC, Kind::Group, "Tuplet style", {92, 4, 88, 96}},
    {IDC_TUPLE_RATIO, Kind::Check, "Display as ratio", {98, 16, 78, 10}, BS_AUTO3STATE | WS_GROUP},
    {IDC_TUPLE_BRACKET, Kind::Check, "Show bracket", {98, 28, 78, 10}, BS_AUTO3STATE},
    {IDC_TUPLE_SAMPLE, Kind::Push, "TUPLET", {98, 42, 76, 52}, BS_OWNERDRAW},
}, {186, 108}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_CCT_TUPLE, kTupleTemplate);

STRING_TABLE({IDC_TUPLE_ABOVE, "Display tuplet above the notes"},
             {IDC_TUPLE_BELOW, "Display tuplet below the notes"},
             {IDC_TUPLE_RATIO, "Set whether the tuplet ratio is drawn (e.g. 3:2)"},
             {IDC_TUPLE_BRACKET, "Set whether the tuplet is drawn with a bracket"});

// A null event gives null; `create` is passed on to GetData, 1 where the sample must get display
// data, 0 where events without it are simply skipped.
DCctTuplet* TupletData(ECBase* event, int create) {
    return event ? dynamic_cast<DCctTuplet*>(event->GetData(DK_NOTATION, create)) : nullptr;
}

// The display's bracket word for a check state: 0 draws the bracket.
int BracketOfCheck(int check) {
    return check == BST_CHECKED ? 0 : 1;
}

// Writes the location and the two check states into `data`; an
// indeterminate check leaves its value alone.
void WriteLook(DCctTuplet* data, int location, int bracket, int figure, bool writeLocation, bool writeBracket,
               bool writeFigure) {
    if (writeLocation)
        data->SetTupletLocation(location == 1, 1);
    if (writeBracket && bracket != BST_INDETERMINATE)
        data->SetBracket(BracketOfCheck(bracket), 1);
    if (writeFigure && figure != BST_INDETERMINATE)
        data->SetFigure(figure);
}

}  // namespace

BEGIN_MESSAGE_MAP(PCctTuple, MCInspectorPage)
    ON_BN_CLICKED(IDC_TUPLE_ABOVE, &PCctTuple::OnChangePosition)
    ON_BN_CLICKED(IDC_TUPLE_BELOW, &PCctTuple::OnChangePosition)
    ON_BN_CLICKED(IDC_TUPLE_RATIO, &PCctTuple::OnChangeRatio)
    ON_BN_CLICKED(IDC_TUPLE_BRACKET, &PCctTuple::OnChangeBracket)
END_MESSAGE_MAP()

PCctTuple::PCctTuple() : MCInspectorPage(IDD) {}

BOOL PCctTuple::InitPage() {
    const BOOL result = MCInspectorPage::InitPage();
    // The first sample is 3 over 2 eighths; UpdateTuplet later replaces it with the selection's
    // own ratio.
    auto* sample = new ECTuplet(kSampleIrregular, kSampleNormal, kSampleUnit);
    if (!m_sample.SubclassMusicButton(IDC_TUPLE_SAMPLE, this, sample)) {
        // The button did not take the sample, so a reference is taken and dropped to release it,
        // and the page goes on without a sample.
        sample->Ref();
        sample->Unref(1);
        return result;
    }
    m_sample.SetButtonStyle(MCStateButton::STYLE_INERT);
    m_sample.SetButtonState(kSampleState);
    m_sample.SetButtonMode(kSampleMode);
    return result;
}

void PCctTuple::UpdatePage() {
    MCInspectorPage::UpdatePage();
    m_states.Reset();
    MCEventList* events = GetEventList();
    // With no event list the loop never runs, and every field stays as Reset left it.
    for (POSITION pos = events ? events->GetHeadPosition() : nullptr; pos;) {
        ECBase* event = events->GetNext(pos);
        DCctTuplet* data = TupletData(event, 0);
        if (!data)
            continue;
        m_states.Merge(FIELD_LOCATION, m_nLocation, data->GetTupletLocation(), -1);
        // The ratio is tracked by hand and only for tuplet events: the first sets it, and a later
        // different one makes it -1 and mixed. For example, 3:2 then 5:4 gives -1:-1, which hides
        // the sample.
        if (auto* tuplet = dynamic_cast<ECTuplet*>(event)) {
            const int irregular = tuplet->GetIrregular(), normal = tuplet->GetNormal();
            if (m_states.Get(FIELD_RATIO) == FIELD_EMPTY) {
                m_nIrregular = irregular;
                m_nNormal = normal;
                m_states.Set(FIELD_RATIO, FIELD_SAME);
            } else if (m_states.Get(FIELD_RATIO) == FIELD_SAME && (irregular != m_nIrregular || normal != m_nNormal)) {
                m_nIrregular = m_nNormal = -1;
                m_states.Set(FIELD_RATIO, FIELD_MIXED);
            }
        }
        // A bracket word of 0 shows as checked and a figure of 1 shows as checked, matching what
        // WriteLook writes back.
        m_states.Merge(FIELD_BRACKET, m_nBracket, data->GetBracket() == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        m_states.Merge(FIELD_FIGURE, m_nFigure, data->GetFigure() == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
        // Scanning stops early once AllMixed(4) reports true.
        if (m_states.AllMixed(4))
            break;
    }
}

void PCctTuple::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_TUPLE_ABOVE, m_nLocation);
    DDX_Check(pDX, IDC_TUPLE_BRACKET, m_nBracket);
    DDX_Check(pDX, IDC_TUPLE_RATIO, m_nFigure);
    // On save the controls are only read; the click handlers redraw the sample themselves right
    // after.
    if (!pDX->m_bSaveAndValidate)
        UpdateTuplet();
}

void PCctTuple::UpdateTuplet() {
    if (!m_sample.GetSafeHwnd())
        return;
    // The faces showed the previous sample.
    m_sample.DeleteBitmaps(1);
    // Three empty face slots replace the deleted ones before the new sample is set.
    for (int slot = 0; slot < 3; ++slot)
        m_sample.AddBitmap(nullptr, -1);
    // A term of 0 (or a mixed ratio) has no tuplet to show.
    if (m_nIrregular <= 0 || m_nNormal <= 0) {
        m_sample.ShowWindow(SW_HIDE);
        return;
    }
    auto* sample = new ECTuplet(static_cast<unsigned char>(m_nIrregular), static_cast<unsigned char>(m_nNormal),
                                kSampleUnit);
    // The sample gets display data, so it takes the page's placement and each check that is not
    // indeterminate.
    if (DCctTuplet* data = TupletData(sample, 1))
        WriteLook(data, m_nLocation, m_nBracket, m_nFigure, true, true, true);
    m_sample.SetEvent(sample, -1);
    m_sample.ShowWindow(SW_SHOW);
    m_sample.Invalidate(FALSE);
    m_sample.UpdateWindow();
}

void PCctTuple::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    DCctTuplet* data = TupletData(event, 0);
    if (!data)
        return;
    // The ratio is the tuplet's rhythm, not its look: never written here.
    WriteLook(data, m_nLocation, m_nBracket, m_nFigure, m_states.IsChanged(FIELD_LOCATION) && m_nLocation >= 0,
              m_states.IsChanged(FIELD_BRACKET), m_states.IsChanged(FIELD_FIGURE));
    // The event goes into the edit even when no field changed.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctTuple::OnChangePosition() {
    // Controls are read first so the sample shows the new value; the changed mark is what later
    // lets UpdateEvent write it.
    UpdateData(TRUE);
    UpdateTuplet();
    m_states.Set(FIELD_LOCATION, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void PCctTuple::OnChangeRatio() {
    UpdateData(TRUE);
    UpdateTuplet();
    m_states.Set(FIELD_FIGURE, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void PCctTuple::OnChangeBracket() {
    UpdateData(TRUE);
    UpdateTuplet();
    m_states.Set(FIELD_BRACKET, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}
