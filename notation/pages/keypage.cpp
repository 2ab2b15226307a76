/*
 * Edits the signed accidental count (sharps positive, flats negative) and the mode of every
 * selected key element through four linked list boxes and a sample button. The major and minor
 * lists share one index, which CountOfKeyIndex and KeyIndexOfCount map to and from the count.
 * UpdatePage merges count and mode over the selection. Loading runs UpdateKeySig, which selects
 * the matching row in each list and redraws or hides the sample. A choice in any list goes through
 * ChooseKey, which marks fields changed and redisplays, and applying writes only the changed
 * fields.
 */
#include "notation/pages/signpages.h"

#include "model/editstates.h"
#include "model/markings.h"
#include "model/plugin.h"
#include "notation/autonote/autonote.h"
#include "platform/core/resources.h"
#include "platform/ui/ddx.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/lists.h"

#include <iterator>
#include <string>

namespace {

using Kind = DialogControlKind;
constexpr int IDC_STATIC = -1;
constexpr int IDC_KEY_SAMPLE = 13781;
constexpr int IDC_KEY_MAJOR = 13782;
constexpr int IDC_KEY_MINOR = 13783;
constexpr int IDC_KEY_SHARPS = 13784;
constexpr int IDC_KEY_FLATS = 13785;
// This is both the last row of the sharps and flats lists and the split point of the key lists.
constexpr int kMostAccidentals = 7;

// The two key lists run in parallel: index n below 8 is the key of n sharps,
// index n from 8 the key of n - 7 flats; one index names a major key and its
// relative minor.
const char* const kMajorKeys[] = {"C", "G", "D", "A", "E", "B", "F-Sharp", "C-Sharp",
                                  "F", "B-Flat", "E-Flat", "A-Flat", "D-Flat", "G-Flat", "C-Flat"};
const char* const kMinorKeys[] = {"a", "e", "b", "f-sharp", "c-sharp", "g-sharp", "d-sharp", "a-sharp",
                                  "d", "g", "c", "f", "b-flat", "e-flat", "a-flat"};

const DialogTemplate kKeyTemplate = {"&Appearance", {
    {IDC_STATIC, Kind::Static, "Major Keys", {6, 6, 44, 8}},
    {IDC_KEY_MAJOR, Kind::ListBox, "", {6, 16, 44, 70}, LBS_NOTIFY | WS_GROUP},
    {IDC_STATIC, Kind::Static, "Minor Keys", {56, 6, 44, 8}},
    {IDC_KEY_MINOR, Kind::ListBox, "", {56, 16, 44, 70}, LBS_NOTIFY | WS_GROUP},
    {IDC_STATIC, Kind::Static, "Sharps", {106, 6, 28, 8}},
    {IDC_KEY_SHARPS, Kind::ListBox, "", {106, 16, 28, 70}, LBS_NOTIFY | WS_GROUP},
    {IDC_STATIC, Kind::Static, "Flats", {140, 6, 28, 8}},
    {IDC_KEY_FLATS, Kind::ListBox, "", {140, 16, 28, 70}, LBS_NOTIFY | WS_GROUP},
    {IDC_STATIC, Kind::Group, "Sample", {174, 6, 70, 80}, WS_GROUP},
    {IDC_KEY_SAMPLE, Kind::Push, "PREVIEW", {180, 18, 58, 62}, BS_OWNERDRAW},
}, {250, 92}, {}, WS_CHILD};
DIALOG_RESOURCE(PCctKey::IDD, kKeyTemplate);

STRING_TABLE(
    {13781, "This is how the key looks in the Music Score"},
    {13782, "Select a major key"},
    {13783, "Select a minor key"},
    {13784, "Select a key signature according to the number of sharps"},
    {13785, "Select a key signature according to the number of flats"});

}  // namespace

IMPLEMENT_DYNCREATE(PCctKey, MCInspectorPage)

BEGIN_MESSAGE_MAP(PCctKey, MCInspectorPage)
    ON_LBN_SELCHANGE(IDC_KEY_MAJOR, &PCctKey::OnMajor)
    ON_LBN_SELCHANGE(IDC_KEY_MINOR, &PCctKey::OnMinor)
    ON_LBN_SELCHANGE(IDC_KEY_SHARPS, &PCctKey::OnSharps)
    ON_LBN_SELCHANGE(IDC_KEY_FLATS, &PCctKey::OnFlats)
END_MESSAGE_MAP()

PCctKey::PCctKey() : MCInspectorPage(IDD) {}

// Rows up to 7 are sharp counts; higher rows count flats. For example, row 9 gives 7 - 9 = -2, and
// row 3 gives 3.
int PCctKey::CountOfKeyIndex(int index) {
    return index > kMostAccidentals ? kMostAccidentals - index : index;
}

// This is the inverse of CountOfKeyIndex. For example, -2 gives 7 + 2 = 9, and 0 gives row 0.
int PCctKey::KeyIndexOfCount(int count) {
    return count < 0 ? kMostAccidentals - count : count;
}

BOOL PCctKey::InitPage() {
    if (!MCInspectorPage::InitPage())
        return FALSE;
    // Templates carry no list items.
    const struct {
        int id;
        const char* const* items;
        int count;
    } lists[] = {
        {IDC_KEY_MAJOR, kMajorKeys, static_cast<int>(std::size(kMajorKeys))},
        {IDC_KEY_MINOR, kMinorKeys, static_cast<int>(std::size(kMinorKeys))},
    };
    for (const auto& list : lists)
        if (auto* box = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(list.id))) {
            box->ResetContent();
            for (int i = 0; i < list.count; ++i)
                box->AddString(list.items[i]);
        }
    for (int id : {IDC_KEY_SHARPS, IDC_KEY_FLATS})
        if (auto* box = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(id))) {
            box->ResetContent();
            // Each list has rows 0..7, so a row's index is its count of sharps or flats.
            for (int count = 0; count <= kMostAccidentals; ++count)
                box->AddString(std::to_string(count).c_str());
        }
    // A mixed mode (-1) is shown as 0 in the first sample.
    auto* key = new ECKey(static_cast<short>(m_nCount), static_cast<unsigned char>(m_nMode < 0 ? 0 : m_nMode));
    // The reference keeps the key alive across SubclassMusicButton; Unref(1) below releases the
    // page's own reference.
    key->Ref();
    if (m_sample.SubclassMusicButton(IDC_KEY_SAMPLE, this, key)) {
        m_sample.SetButtonStyle(MCStateButton::STYLE_INERT);
        m_sample.SetButtonState(1);
        m_sample.SetButtonMode(0);
    }
    key->Unref(1);
    return TRUE;
}

void PCctKey::UpdatePage() {
    MCInspectorPage::UpdatePage();
    m_states.Reset();
    if (!m_pEventList)
        return;
    // The loop stops early once every field is mixed.
    for (POSITION pos = m_pEventList->GetHeadPosition(); pos && !m_states.AllMixed(kFields);) {
        auto* key = dynamic_cast<ECKey*>(m_pEventList->GetNext(pos));
        if (!key)
            continue;
        // A mixed count keeps the first: the sample is hidden instead.
        m_states.MergeKeepFirst(FIELD_COUNT, m_nCount, static_cast<int>(key->GetAccidentals()));
        // A mixed mode becomes -1.
        m_states.Merge(FIELD_MODE, m_nMode, static_cast<int>(key->GetMode()), -1);
    }
}

void PCctKey::DoDataExchange(CDataExchange* pDX) {
    MCInspectorPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate)
        UpdateKeySig();
}

void PCctKey::UpdateKeySig() {
    if (m_sample.GetSafeHwnd()) {
        m_sample.DeleteBitmaps(1);
        for (int slot = 0; slot < 3; ++slot)
            m_sample.AddBitmap(nullptr, -1);
    }
    auto select = [this](int id, int index) {
        if (auto* box = DYNAMIC_DOWNCAST(CListBox, GetDlgItem(id)))
            box->SetCurSel(index);
    };
    // With a mixed count no key can be named, so every list is left without a selection and the
    // sample is hidden.
    if (m_states.IsMixed(FIELD_COUNT)) {
        if (m_sample.GetSafeHwnd())
            m_sample.ShowWindow(SW_HIDE);
        for (int id : {IDC_KEY_MAJOR, IDC_KEY_MINOR, IDC_KEY_SHARPS, IDC_KEY_FLATS})
            select(id, -1);
        return;
    }
    if (m_states.IsMixed(FIELD_MODE))
        m_nMode = 0;
    if (m_sample.GetSafeHwnd()) {
        m_sample.SetEvent(new ECKey(static_cast<short>(m_nCount), static_cast<unsigned char>(m_nMode)), -1);
        m_sample.ShowWindow(SW_SHOW);
        m_sample.Invalidate(FALSE);
        m_sample.UpdateWindow();
    }
    // For example, a count of -3 selects sharps row 0, flats row 3, and key row 7 + 3 = 10 in both
    // key lists.
    select(IDC_KEY_SHARPS, m_nCount > 0 ? m_nCount : 0);
    select(IDC_KEY_FLATS, m_nCount < 0 ? -m_nCount : 0);
    const int keyIndex = KeyIndexOfCount(m_nCount);
    select(IDC_KEY_MAJOR, keyIndex);
    select(IDC_KEY_MINOR, keyIndex);
}

void PCctKey::UpdateEvent(ECBase* event, SCEventEdit* edit) {
    MCInspectorPage::UpdateEvent(event, edit);
    // Only key elements take the values, but every element in the list gets an edit item.
    if (auto* key = dynamic_cast<ECKey*>(event)) {
        if (m_states.IsChanged(FIELD_COUNT))
            key->SetAccidentals(static_cast<short>(m_nCount));
        if (m_states.IsChanged(FIELD_MODE))
            key->SetMode(static_cast<unsigned char>(m_nMode));
    }
    edit->AddItem(event, EDITITEM_EVENT);
}

void PCctKey::ChooseKey(int count, int mode) {
    m_nCount = count;
    m_states.Set(FIELD_COUNT, FIELD_CHANGED);
    // A mode of -1, from the sharps or flats lists, changes only the count and leaves the mode as
    // it was.
    if (mode >= 0) {
        m_nMode = mode;
        m_states.Set(FIELD_MODE, FIELD_CHANGED);
    }
    UpdateKeySig();
    SetModifiedFlag(TRUE);
}

namespace {

int ListIndex(CWnd* page, int id) {
    auto* box = DYNAMIC_DOWNCAST(CListBox, page->GetDlgItem(id));
    // With no box or no selection the result is -1, which the handlers ignore.
    return box ? box->GetCurSel() : -1;
}

}  // namespace

void PCctKey::OnMajor() {
    const int index = ListIndex(this, IDC_KEY_MAJOR);
    if (index >= 0)
        ChooseKey(CountOfKeyIndex(index), 0);
}

void PCctKey::OnMinor() {
    const int index = ListIndex(this, IDC_KEY_MINOR);
    if (index >= 0)
        ChooseKey(CountOfKeyIndex(index), 1);
}

void PCctKey::OnSharps() {
    const int index = ListIndex(this, IDC_KEY_SHARPS);
    if (index >= 0)
        ChooseKey(index, -1);
}

void PCctKey::OnFlats() {
    const int index = ListIndex(this, IDC_KEY_FLATS);
    // The flats row is negated into a count, so row 0 in either list picks the key without
    // accidentals.
    if (index >= 0)
        ChooseKey(-index, -1);
}
