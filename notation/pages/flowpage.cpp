/*
 * Builds the flow-control inspector page: three dialog templates with their strings, two forms,
 * and the page that shows one of them. On UpdatePage each form walks the selection and merges
 * every element that has notation display data into its members through CFieldStates, stopping
 * once all its fields are mixed; DoDataExchange then moves the members into the controls. The
 * change handlers mark a field FIELD_CHANGED and the page modified. UpdateEvent later writes only
 * those fields into each element and adds a notation-data edit item. kExpressions maps list
 * entries to flow-control types, while FormOf picks the form from a mark's type.
 */
#include "notation/pages/flowpage.h"

#include "interface/controls/ddx.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/textmarks.h"
#include "notation/autonote/autonote.h"
#include "notation/display/flowcontrol.h"
#include "platform/ui/ddx.h"
#include "platform/ui/edit.h"
#include "platform/ui/lists.h"
#include "platform/ui/static.h"

#include <iterator>

IMPLEMENT_DYNCREATE(PCctFlow, PCctFormPage)
IMPLEMENT_DYNAMIC(PCctFlowExpression, MCInspectorForm)
IMPLEMENT_DYNAMIC(PCctFlowSymbol, MCInspectorForm)

namespace {

using Kind = DialogControlKind;
// -1 gives the group boxes and labels no control id of their own, so several of them can share it.
constexpr int IDC_STATIC = -1;

const DialogTemplate kFlowTemplate = {"&Appearance", {
    {IDC_FLOW_FRAME, Kind::Static, "", {0, 0, 200, 120}, SS_SUNKEN},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_FLOW, kFlowTemplate);

const DialogTemplate kExpressionTemplate = {"", {
    {IDC_STATIC, Kind::Group, "Place expression", {110, 4, 84, 44}},
    {IDC_FLOW_ABOVE, Kind::Radio, "Above system", {116, 17, 72, 10}, WS_GROUP},
    {IDC_FLOW_BELOW, Kind::Radio, "Below system", {116, 31, 72, 10}},
    {IDC_STATIC, Kind::Group, "Expression", {4, 4, 100, 112}, WS_GROUP},
    {IDC_FLOW_EXPRESSION_LIST, Kind::ListBox, "", {10, 17, 88, 92}, LBS_NOTIFY | WS_GROUP},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_FLOW_EXPRESSION, kExpressionTemplate);

const DialogTemplate kSymbolTemplate = {"", {
    {IDC_STATIC, Kind::Group, "Ending Number", {4, 4, 100, 36}},
    {IDC_STATIC, Kind::Static, "Value", {10, 20, 26, 8}},
    {IDC_FLOW_ENDING, Kind::Edit, "", {38, 18, 40, 12}, ES_AUTOHSCROLL | WS_GROUP},
}, {200, 120}, {}, WS_CHILD};
DIALOG_RESOURCE(IDD_FLOW_SYMBOL, kSymbolTemplate);

// These strings are keyed by page and control ids: the page title, then the help text for the list
// and for the ending field.
STRING_TABLE(
    {IDD_FLOW, "Flow Control Properties"},
    {IDC_FLOW_EXPRESSION_LIST, "Select the type of repeat expression"},
    {IDC_FLOW_ENDING, "Enter number for the ending"});

// The expression list's entries, in list order, with the flow-control type
// each stands for.
struct Expression {
    const char* name;
    int type;
};
// The list is in alphabetical order, not type order, so an index is not its type; e.g. index 2,
// "DC al Coda", is type 9. Types 3 to 12 each appear once, the same range GetFormStyle sends to
// this form.
constexpr Expression kExpressions[] = {
    {"Coda", 4}, {"DC", 6}, {"DC al Coda", 9}, {"DC al Fine", 7}, {"DC al Segno", 8},
    {"DS", 10}, {"DS al Coda", 12}, {"DS al Fine", 11}, {"Fine", 5}, {"Segno", 3},
};
constexpr int kExpressionCount = static_cast<int>(std::size(kExpressions));

// The range of the ending spin edit.
constexpr int kEndingLowest = 1;
constexpr int kEndingHighest = 16;

// The flow-control mark of an event, or null.
ECFlowControl* FlowControlOf(ECBase* event) {
    // The class type is checked before the static cast, so any other kind of event yields null.
    return event && event->GetClassType() == ET_FLOWCONTROL ? static_cast<ECFlowControl*>(event) : nullptr;
}

DCctFlowControl* DisplayOf(ECBase* event) {
    // The dynamic cast yields null for data of another kind. Both forms skip elements that have no
    // such data.
    return event ? dynamic_cast<DCctFlowControl*>(event->GetData(DK_NOTATION, 0)) : nullptr;
}

}  // namespace

// ---- PCctFlowExpression --------------------------------------------------------------

BEGIN_MESSAGE_MAP(PCctFlowExpression, MCInspectorForm)
    ON_BN_CLICKED(IDC_FLOW_ABOVE, &PCctFlowExpression::OnChangePosition)
    ON_BN_CLICKED(IDC_FLOW_BELOW, &PCctFlowExpression::OnChangePosition)
    ON_LBN_SELCHANGE(IDC_FLOW_EXPRESSION_LIST, &PCctFlowExpression::OnChangeType)
END_MESSAGE_MAP()

PCctFlowExpression::PCctFlowExpression(MCInspectorPage* page) : MCInspectorForm(IDD_FLOW_EXPRESSION, page) {}

int PCctFlowExpression::GetExpressionType(int index) {
    // Any index out of range, including -1 for no choice, gives 0.
    return index >= 0 && index < kExpressionCount ? kExpressions[index].type : 0;
}

int PCctFlowExpression::GetExpressionIndex(int type) {
    // Linear search. A type outside 3 to 12, such as an ending (type 2), gives -1, which
    // DDX_LBIndex shows as no selection.
    for (int index = 0; index < kExpressionCount; ++index)
        if (kExpressions[index].type == type)
            return index;
    return -1;
}

BOOL PCctFlowExpression::InitPage() {
    return MCInspectorForm::InitPage();
}

void PCctFlowExpression::UpdatePage() {
    MCInspectorForm::UpdatePage();
    // Cleared before the loop so that an empty selection shows no entry.
    m_nExpression = -1;
    m_states.Reset();
    if (!m_pEventList)
        return;
    // The loop stops as soon as both fields are mixed, since later elements cannot change either
    // one.
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(2);) {
        ECBase* event = m_pEventList->GetNext(pos);
        DCctFlowControl* display = DisplayOf(event);
        if (!display)
            continue;
        m_states.Merge(FIELD_LOCATION, m_nLocation, display->GetLocation(), -1);
        const ECFlowControl* mark = FlowControlOf(event);
        // A mark of an unlisted type merges as -1. Coda (index 0) followed by Fine (index 8)
        // leaves the field FIELD_MIXED with -1.
        m_states.Merge(FIELD_EXPRESSION, m_nExpression, mark ? GetExpressionIndex(mark->GetFlowControlType()) : -1, -1);
    }
}

void PCctFlowExpression::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorForm::UpdateEvent(event, edit);
    // A location equal to DCctFlowControl::LOCATION_BELOW is written as 1, and any other location
    // as 0.
    if (m_states.IsChanged(FIELD_LOCATION))
        if (DCctFlowControl* display = DisplayOf(event))
            display->SetLocation(m_nLocation == DCctFlowControl::LOCATION_BELOW ? 1 : 0, 1);
    // A list without a choice names no type: the mark keeps its own.
    if (m_states.IsChanged(FIELD_EXPRESSION) && m_nExpression >= 0)
        if (ECFlowControl* mark = FlowControlOf(event))
            mark->SetFlowControlType(static_cast<unsigned char>(GetExpressionType(m_nExpression)));
    // The item is added for every element, whether or not any field changed.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctFlowExpression::DoDataExchange(CDataExchange* pDX) {
    MCInspectorForm::DoDataExchange(pDX);
    // The template carries no entries: a new window's list is filled here.
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_FLOW_EXPRESSION_LIST)); list && list->GetCount() == 0)
        for (const Expression& expression : kExpressions)
            list->AddString(expression.name);
    // When loading, this selects entry m_nExpression (-1 selects none); when saving, it reads the
    // selection back, -1 when nothing is selected.
    DDX_LBIndex(pDX, IDC_FLOW_EXPRESSION_LIST, m_nExpression);
    // The radio group starting at IDC_FLOW_ABOVE maps to 0 and 1; a mixed -1 leaves both buttons
    // unchecked.
    DDX_Radio(pDX, IDC_FLOW_ABOVE, m_nLocation);
}

void PCctFlowExpression::OnChangePosition() {
    // Any click on either radio button counts as a change, even a click on the button already
    // checked.
    m_states.Set(FIELD_LOCATION, FIELD_CHANGED);
    if (m_pPage)
        m_pPage->SetModifiedFlag(true);
}

void PCctFlowExpression::OnChangeType() {
    m_states.Set(FIELD_EXPRESSION, FIELD_CHANGED);
    if (m_pPage)
        m_pPage->SetModifiedFlag(true);
}

// ---- PCctFlowSymbol ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PCctFlowSymbol, MCInspectorForm)
    ON_EN_CHANGE(IDC_FLOW_ENDING, &PCctFlowSymbol::OnChangeEnding)
END_MESSAGE_MAP()

PCctFlowSymbol::PCctFlowSymbol(MCInspectorPage* page) : MCInspectorForm(IDD_FLOW_SYMBOL, page) {}

BOOL PCctFlowSymbol::InitPage() {
    if (!MCInspectorForm::InitPage())
        return FALSE;
    // On a repeated InitPage the control is already subclassed and is skipped; a failure to
    // subclass fails the whole form.
    if (!m_ending.GetSafeHwnd() && !m_ending.SubclassSpinEdit(IDC_FLOW_ENDING, this, MCSpinEdit::SPIN_ALIGN_RIGHT))
        return FALSE;
    m_ending.SetRange(kEndingLowest, kEndingHighest);
    return TRUE;
}

void PCctFlowSymbol::UpdatePage() {
    MCInspectorForm::UpdatePage();
    m_states.Reset();
    if (m_pEventList)
        for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(1);) {
            ECBase* event = m_pEventList->GetNext(pos);
            if (!DisplayOf(event))
                continue;
            const ECFlowControl* mark = FlowControlOf(event);
            // Only an ending (type 2) contributes its number. Any other mark merges -1, so it
            // mixes with real endings.
            const int number = mark && mark->GetFlowControlType() == 2 ? mark->GetEndingNumber() : -1;
            // Endings 1 then 2 leave m_nEnding at 1 with the field FIELD_MIXED, which
            // DoDataExchange shows as indeterminate.
            m_states.MergeKeepFirst(FIELD_ENDING, m_nEnding, number);
        }
}

void PCctFlowSymbol::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorForm::UpdateEvent(event, edit);
    // Only a changed number is written, and only into flow-control marks.
    if (m_states.IsChanged(FIELD_ENDING))
        if (ECFlowControl* mark = FlowControlOf(event))
            mark->SetEndingNumber(m_nEnding);
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void PCctFlowSymbol::DoDataExchange(CDataExchange* pDX) {
    MCInspectorForm::DoDataExchange(pDX);
    // Shown with the values, in the loading exchange: clearing the field's
    // text reports a change, which only that exchange keeps from the field
    // state.
    if (!pDX->m_bSaveAndValidate && m_ending.GetSafeHwnd())
        m_ending.SetIndeterminate(m_states.IsMixed(FIELD_ENDING));
    // Loading shows m_nEnding in the spin edit; saving reads the spin edit back into it.
    DDX_SpinEdit(pDX, IDC_FLOW_ENDING, m_nEnding);
}

void PCctFlowSymbol::OnChangeEnding() {
    // Every text change the field reports marks the ending changed and the page modified.
    m_states.Set(FIELD_ENDING, FIELD_CHANGED);
    if (m_pPage)
        m_pPage->SetModifiedFlag(true);
}

// ---- PCctFlow ------------------------------------------------------------------------

PCctFlow::PCctFlow() : PCctFormPage(IDD_FLOW, IDC_FLOW_FRAME, FORM_EXPRESSION) {
    // The forms are added in the order of the Form values, expression form first, and
    // FORM_EXPRESSION is the form the page starts with.
    AddForm(std::make_unique<PCctFlowExpression>(this));
    AddForm(std::make_unique<PCctFlowSymbol>(this));
}

int PCctFlow::GetFormStyle(int type) {
    // Type 2 is an ending and 3 to 12 are the listed expressions; any other type, including -1,
    // gets FORM_NONE.
    if (type == 2)
        return FORM_SYMBOL;
    if (type >= 3 && type <= 12)
        return FORM_EXPRESSION;
    return FORM_NONE;
}

int PCctFlow::FormOf(ECBase* event) const {
    const ECFlowControl* mark = FlowControlOf(event);
    // An event that is not a flow-control mark passes -1 and so gets no form.
    return GetFormStyle(mark ? mark->GetFlowControlType() : -1);
}

void PCctFlow::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    PCctFormPage::UpdateEvent(event, edit);
    // The base adds the shown form's items first, so each element gets this extra notation-data
    // item after them.
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}
