/*
 * Builds and runs the radio-button pages for notation marks. CMarkPage drives up to kMaxGroups
 * radio groups from a table of MarkGroup entries, and each of the six subclasses only says where a
 * group's value is read from and written to. A group's state is its radio index: IndexOfValue maps
 * a stored value to it, and the group's values array maps it back when applying. The templates are
 * built here with AddGroup. Each page's radios route to OnChangePosition or OnChangeStyle, which
 * mark group 0 or group 1 changed.
 */
#include "notation/pages/markpages.h"

#include "model/editstates.h"
#include "model/markings.h"
#include "notation/autonote/autonote.h"
#include "notation/display/accent.h"
#include "notation/display/accidental.h"
#include "notation/display/dynamic.h"
#include "notation/display/slur.h"
#include "notation/display/tie.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"

IMPLEMENT_DYNAMIC(CMarkPage, MCInspectorPage)
IMPLEMENT_DYNCREATE(PCctAccent, CMarkPage)
IMPLEMENT_DYNCREATE(PCctAccidental, CMarkPage)
IMPLEMENT_DYNCREATE(PCctDynamic, CMarkPage)
IMPLEMENT_DYNCREATE(PCctSlur, CMarkPage)
IMPLEMENT_DYNCREATE(PCctTie, CMarkPage)
IMPLEMENT_DYNCREATE(PCctBrac, CMarkPage)

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;

// A group box with its radios stacked under its title, the first starting
// the group.
void AddGroup(std::vector<DialogItem>& items, const char* title, int top,
              std::initializer_list<std::pair<UINT, const char*>> radios) {
    // The box is 14 units plus 12 per radio. For example, two radios give 38, so a group at top 4
    // ends at 42, just above a second group at 46; three radios give 50.
    const int height = 14 + 12 * static_cast<int>(radios.size());
    items.push_back({IDC_STATIC, Kind::Group, title, {6, top, 110, height}});
    int y = top + 12;
    bool first = true;
    for (const auto& [id, text] : radios) {
        // WS_GROUP on a group's first radio starts the run of radios that DDX_Radio counts from
        // firstId.
        items.push_back({static_cast<int>(id), Kind::Radio, text, {12, y, 100, 10},
                         first ? WS_GROUP | WS_TABSTOP : 0});
        y += 12;
        first = false;
    }
}

DialogTemplate MarkTemplate(std::vector<DialogItem> items) {
    // Every mark page shares the title, the 124x90 size and the child style.
    return DialogTemplate("&Appearance", std::move(items), {124, 90}, {}, WS_CHILD);
}

std::vector<DialogItem> OneGroup(const char* title, std::initializer_list<std::pair<UINT, const char*>> radios) {
    std::vector<DialogItem> items;
    AddGroup(items, title, 4, radios);
    return items;
}

std::vector<DialogItem> TwoGroups(const char* first, std::initializer_list<std::pair<UINT, const char*>> firstRadios,
                                  const char* second, std::initializer_list<std::pair<UINT, const char*>> secondRadios) {
    std::vector<DialogItem> items;
    AddGroup(items, first, 4, firstRadios);
    AddGroup(items, second, 46, secondRadios);
    return items;
}

const DialogTemplate kAccentTemplate =
    MarkTemplate(OneGroup("Place accent", {{IDC_ACCENT_ABOVE, "Above note"}, {IDC_ACCENT_BELOW, "Below note"}}));
DIALOG_RESOURCE(IDD_CCT_ACCENT, kAccentTemplate);
const DialogTemplate kAccidentalTemplate = MarkTemplate(
    OneGroup("Place accidental", {{IDC_ACCIDENTAL_ABOVE, "Above note"}, {IDC_ACCIDENTAL_BEFORE, "Before note"}}));
DIALOG_RESOURCE(IDD_CCT_ACCIDENTAL, kAccidentalTemplate);
const DialogTemplate kDynamicTemplate = MarkTemplate(OneGroup(
    "Placement", {{IDC_DYNAMIC_ABOVE, "Above staff"}, {IDC_DYNAMIC_BETWEEN, "Between staves"},
                  {IDC_DYNAMIC_BELOW, "Below staff"}}));
DIALOG_RESOURCE(IDD_CCT_DYNAMIC, kDynamicTemplate);
const DialogTemplate kSlurTemplate = MarkTemplate(
    TwoGroups("Place slur", {{IDC_SLUR_ABOVE, "Above the notes"}, {IDC_SLUR_BELOW, "Below the notes"}},
              "Line style", {{IDC_SLUR_SOLID, "Solid"}, {IDC_SLUR_DASHED, "Dashed"}}));
DIALOG_RESOURCE(IDD_CCT_SLUR, kSlurTemplate);
const DialogTemplate kTieTemplate = MarkTemplate(
    TwoGroups("Place tie", {{IDC_TIE_ABOVE, "Above the notes"}, {IDC_TIE_BELOW, "Below the notes"}},
              "Line style", {{IDC_TIE_SOLID, "Solid"}, {IDC_TIE_DASHED, "Dashed"}}));
DIALOG_RESOURCE(IDD_CCT_TIE, kTieTemplate);
const DialogTemplate kBracTemplate =
    MarkTemplate(OneGroup("Style", {{IDC_BRAC_BRACKET, "Bracket"}, {IDC_BRAC_BRACE, "Brace"}}));
DIALOG_RESOURCE(IDD_CCT_BRAC, kBracTemplate);

STRING_TABLE({IDC_ACCENT_ABOVE, "Place accent above the note"},
             {IDC_ACCENT_BELOW, "Place accent below the note"},
             {IDC_ACCIDENTAL_ABOVE, "Place accidental above the note"},
             {IDC_ACCIDENTAL_BEFORE, "Place accidental in front of the note"},
             {IDC_DYNAMIC_ABOVE, "Dynamic marking floats above the staff"},
             {IDC_DYNAMIC_BETWEEN, "Dynamic marking floats between 2 or more staves"},
             {IDC_DYNAMIC_BELOW, "Dynamic marking floats below the staff"},
             {IDC_SLUR_ABOVE, "Place slur above the notes"},
             {IDC_SLUR_BELOW, "Place slur below the notes"},
             {IDC_SLUR_SOLID, "Draw slur as a solid line"},
             {IDC_SLUR_DASHED, "Draw slur as a dashed line"},
             {IDC_TIE_ABOVE, "Place tie above the notes"},
             {IDC_TIE_BELOW, "Place tie below the notes"},
             {IDC_TIE_SOLID, "Draw tie as a solid line"},
             {IDC_TIE_DASHED, "Draw tie as a dashed line"});

// The value each radio stands for, by index.
constexpr int kStraight[] = {0, 1};
// Index 0 ("Above note") stores 1 and index 1 ("Before note") stores 0.
constexpr int kAccidentalPlaces[] = {1, 0};             // above the note, before it
// The radios are above, between, below, but the stored values are 0, 2, 1. For example, a stored 1
// gives IndexOfValue 2, the "Below staff" radio.
constexpr int kDynamicPlaces[] = {0, 2, 1};             // above, between the staves, below
constexpr int kBracTypes[] = {1, 0};                    // bracket, brace

// Each entry names a group's first and last radio ids and the values its radios stand for, in
// radio order.
const MarkGroup kAccentGroups[] = {{IDC_ACCENT_ABOVE, IDC_ACCENT_BELOW, kStraight}};
const MarkGroup kAccidentalGroups[] = {{IDC_ACCIDENTAL_ABOVE, IDC_ACCIDENTAL_BEFORE, kAccidentalPlaces}};
const MarkGroup kDynamicGroups[] = {{IDC_DYNAMIC_ABOVE, IDC_DYNAMIC_BELOW, kDynamicPlaces}};
const MarkGroup kSlurGroups[] = {{IDC_SLUR_ABOVE, IDC_SLUR_BELOW, kStraight},
                                 {IDC_SLUR_SOLID, IDC_SLUR_DASHED, kStraight}};
const MarkGroup kTieGroups[] = {{IDC_TIE_ABOVE, IDC_TIE_BELOW, kStraight}, {IDC_TIE_SOLID, IDC_TIE_DASHED, kStraight}};
const MarkGroup kBracGroups[] = {{IDC_BRAC_BRACKET, IDC_BRAC_BRACE, kBracTypes}};

template <class Data>
Data* As(DCBase* data) {
    return dynamic_cast<Data*>(data);
}

}  // namespace

// ---- the shared page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMarkPage, MCInspectorPage)
END_MESSAGE_MAP()

CMarkPage::CMarkPage(UINT nIDTemplate, std::span<const MarkGroup> groups, std::array<int, kMaxGroups> defaults)
    : MCInspectorPage(nIDTemplate), m_groups(groups), m_nIndex(defaults) {}

// A value that is not in the list gives -1, as does the -1 that ReadValue returns for the wrong
// kind of data.
int CMarkPage::IndexOfValue(const MarkGroup& group, int value) {
    for (size_t index = 0; index < group.values.size(); ++index)
        if (group.values[index] == value)
            return static_cast<int>(index);
    return -1;
}

void CMarkPage::UpdatePage() {
    MCInspectorPage::UpdatePage();
    m_states.Reset();
    const int count = static_cast<int>(m_groups.size());
    MCEventList* events = GetEventList();
    for (POSITION pos = events ? events->GetHeadPosition() : nullptr; pos;) {
        ECBase* event = events->GetNext(pos);
        // Elements without display data add nothing to any group.
        DCBase* data = event ? event->GetData(DK_NOTATION, 0) : nullptr;
        if (!data)
            continue;
        // Each group merges its radio index, with -1 when elements differ; DDX_Radio then checks
        // no radio in that group.
        for (int group = 0; group < count; ++group)
            m_states.Merge(group, m_nIndex[static_cast<size_t>(group)],
                           IndexOfValue(m_groups[static_cast<size_t>(group)], ReadValue(event, data, group)), -1);
        // The loop stops once every group is mixed.
        if (m_states.AllMixed(count))
            break;
    }
}

void CMarkPage::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    DCBase* data = event ? event->GetData(DK_NOTATION, 0) : nullptr;
    // Without display data the element is left out, edit item included, unless NeedsDisplayData()
    // is false; then WriteValue receives a null data pointer.
    if (!data && NeedsDisplayData())
        return;
    for (size_t group = 0; group < m_groups.size(); ++group) {
        const int index = m_nIndex[group];
        // Only changed groups are written, and a -1 or out-of-range index writes nothing.
        if (m_states.IsChanged(static_cast<int>(group)) && index >= 0 &&
            index < static_cast<int>(m_groups[group].values.size()))
            WriteValue(event, data, static_cast<int>(group), m_groups[group].values[static_cast<size_t>(index)]);
    }
    edit->AddItem(event, EDITITEM_NOTATION_DATA);
}

void CMarkPage::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    for (size_t group = 0; group < m_groups.size(); ++group)
        DDX_Radio(pDX, static_cast<int>(m_groups[group].firstId), m_nIndex[group]);
}

void CMarkPage::OnChangePosition() {
    // Group 0 is the first group in every page's table: the placement, or the bracket style.
    m_states.Set(0, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

void CMarkPage::OnChangeStyle() {
    // Group 1 exists only on the slur and tie pages, whose second group is the line style.
    m_states.Set(1, FIELD_CHANGED);
    SetModifiedFlag(TRUE);
}

// ---- the six pages -----------------------------------------------------------------------

// The radios of a group all go to their group's handler.
BEGIN_MESSAGE_MAP(PCctAccent, CMarkPage)
    ON_BN_CLICKED(IDC_ACCENT_ABOVE, &PCctAccent::OnChangePosition)
    ON_BN_CLICKED(IDC_ACCENT_BELOW, &PCctAccent::OnChangePosition)
END_MESSAGE_MAP()

PCctAccent::PCctAccent() : CMarkPage(IDD, kAccentGroups, {0, 0}) {}

int PCctAccent::ReadValue(ECBase*, DCBase* data, int) {
    auto* accent = As<DCctAccent>(data);
    return accent ? accent->GetLocation() : -1;
}

void PCctAccent::WriteValue(ECBase*, DCBase* data, int, int value) {
    if (auto* accent = As<DCctAccent>(data))
        accent->SetLocation(value, 1);
}

BEGIN_MESSAGE_MAP(PCctAccidental, CMarkPage)
    ON_BN_CLICKED(IDC_ACCIDENTAL_ABOVE, &PCctAccidental::OnChangePosition)
    ON_BN_CLICKED(IDC_ACCIDENTAL_BEFORE, &PCctAccidental::OnChangePosition)
END_MESSAGE_MAP()

PCctAccidental::PCctAccidental() : CMarkPage(IDD, kAccidentalGroups, {0, 0}) {}

int PCctAccidental::ReadValue(ECBase*, DCBase* data, int) {
    auto* accidental = As<DCctAccidental>(data);
    return accidental ? accidental->GetLocation() : -1;
}

void PCctAccidental::WriteValue(ECBase*, DCBase* data, int, int value) {
    if (auto* accidental = As<DCctAccidental>(data))
        accidental->SetLocation(value, 1);
}

BEGIN_MESSAGE_MAP(PCctDynamic, CMarkPage)
    ON_BN_CLICKED(IDC_DYNAMIC_ABOVE, &PCctDynamic::OnChangePosition)
    ON_BN_CLICKED(IDC_DYNAMIC_BETWEEN, &PCctDynamic::OnChangePosition)
    ON_BN_CLICKED(IDC_DYNAMIC_BELOW, &PCctDynamic::OnChangePosition)
END_MESSAGE_MAP()

PCctDynamic::PCctDynamic() : CMarkPage(IDD, kDynamicGroups, {-1, -1}) {}

int PCctDynamic::ReadValue(ECBase*, DCBase* data, int) {
    auto* dynamic = As<DCctDynamic>(data);
    return dynamic ? dynamic->GetLocation() : -1;
}

void PCctDynamic::WriteValue(ECBase*, DCBase* data, int, int value) {
    if (auto* dynamic = As<DCctDynamic>(data))
        dynamic->SetLocation(static_cast<BYTE>(value), 1);
}

BEGIN_MESSAGE_MAP(PCctSlur, CMarkPage)
    ON_BN_CLICKED(IDC_SLUR_ABOVE, &PCctSlur::OnChangePosition)
    ON_BN_CLICKED(IDC_SLUR_BELOW, &PCctSlur::OnChangePosition)
    ON_BN_CLICKED(IDC_SLUR_SOLID, &PCctSlur::OnChangeStyle)
    ON_BN_CLICKED(IDC_SLUR_DASHED, &PCctSlur::OnChangeStyle)
END_MESSAGE_MAP()

PCctSlur::PCctSlur() : CMarkPage(IDD, kSlurGroups, {-1, -1}) {}

int PCctSlur::ReadValue(ECBase*, DCBase* data, int group) {
    auto* slur = As<DCctSlur>(data);
    if (!slur)
        return -1;
    // Group 0 is the direction and group 1 the line type.
    return group == 0 ? slur->GetSlurDirection() : slur->GetSlurType();
}

void PCctSlur::WriteValue(ECBase*, DCBase* data, int group, int value) {
    auto* slur = As<DCctSlur>(data);
    if (!slur)
        return;
    if (group == 0)
        slur->SetSlurDirection(value, 1);
    else
        slur->SetSlurType(value, 1);
}

BEGIN_MESSAGE_MAP(PCctTie, CMarkPage)
    ON_BN_CLICKED(IDC_TIE_ABOVE, &PCctTie::OnChangePosition)
    ON_BN_CLICKED(IDC_TIE_BELOW, &PCctTie::OnChangePosition)
    ON_BN_CLICKED(IDC_TIE_SOLID, &PCctTie::OnChangeStyle)
    ON_BN_CLICKED(IDC_TIE_DASHED, &PCctTie::OnChangeStyle)
END_MESSAGE_MAP()

PCctTie::PCctTie() : CMarkPage(IDD, kTieGroups, {0, 0}) {}

int PCctTie::ReadValue(ECBase*, DCBase* data, int group) {
    auto* tie = As<DCctTie>(data);
    if (!tie)
        return -1;
    return group == 0 ? tie->GetTieDirection() : tie->GetTieType();
}

void PCctTie::WriteValue(ECBase*, DCBase* data, int group, int value) {
    auto* tie = As<DCctTie>(data);
    if (!tie)
        return;
    if (group == 0)
        tie->SetTieDirection(value, 1);
    else
        tie->SetTieType(value);
}

BEGIN_MESSAGE_MAP(PCctBrac, CMarkPage)
    ON_BN_CLICKED(IDC_BRAC_BRACKET, &PCctBrac::OnChangePosition)
    ON_BN_CLICKED(IDC_BRAC_BRACE, &PCctBrac::OnChangePosition)
END_MESSAGE_MAP()

PCctBrac::PCctBrac() : CMarkPage(IDD, kBracGroups, {0, 0}) {}

// The bracket type lives on the element itself, so the display data is ignored here.
int PCctBrac::ReadValue(ECBase* event, DCBase*, int) {
    auto* brac = dynamic_cast<ECBrac*>(event);
    return brac ? brac->GetBracType() : -1;
}

void PCctBrac::WriteValue(ECBase* event, DCBase*, int, int value) {
    if (auto* brac = dynamic_cast<ECBrac*>(event))
        brac->SetBracType(static_cast<unsigned char>(value));
}
