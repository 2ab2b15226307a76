// Lists of strings: the case-insensitive prefix search, sorted adding, item
// data, the selection set by code telling nothing and the user's choice told;
// an editable box's text and selection are its edit field's.
#include "platform/ui/lists.h"

#include "tests/platform/gui/control_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <string>

namespace {

using control_test::CNotedParent;
using control_test::Note;

// The id every list here is made with; each expected note carries it, and the second box in the
// editable-box test takes the next id so the two stay apart.
constexpr UINT IDC_LIST = 1040;

// The order matters: "Flute" and "flugelhorn" share a prefix in different case, at indexes 0 and
// 3, so the search can be checked for ignoring case and for wrapping. Sorted, "flugelhorn" falls
// before "Flute" ('g' before 't').
const char* const kInstruments[] = {"Flute", "Oboe", "Clarinet", "flugelhorn", "Bassoon"};

TEST(ComboBox, SelectStringFindsACaseInsensitivePrefixAfterTheStart) {
    CNotedParent parent;
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, IDC_LIST));
    for (const char* name : kInstruments)
        combo.AddString(name);
    // A start of -1 searches from the first item. Any other start searches from the item after it.
    // For example, start 0 with "FL" skips Flute and finds index 3. An empty text matches the
    // first item.
    const struct {
        int startAfter;
        const char* text;
        int expected;
    } cases[] = {
        {-1, "fl", 0},   {0, "FL", 3},    {3, "fl", 0},   // wraps round past the end
        {-1, "oboe", 1}, {-1, "Tuba", CB_ERR}, {-1, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(combo.FindString(c.startAfter, c.text), c.expected) << c.startAfter << " " << c.text;

    // SelectString answers the found index and makes it the current selection, as the next line
    // checks.
    EXPECT_EQ(combo.SelectString(-1, "CLAR"), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.SelectString(-1, "Tuba"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 2);   // kept
    EXPECT_EQ(combo.FindStringExact(-1, "FLUTE"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, "Flu"), CB_ERR);
    EXPECT_TRUE(parent.notes.empty());   // selecting from code tells nothing
}

TEST(ComboBox, TheUsersChoiceSendsSelChangeThenSelEndOk) {
    CNotedParent parent;
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, IDC_LIST));
    for (const char* name : kInstruments)
        combo.AddString(name);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);   // a new list has no selection
    // A selection set from code adds nothing to the parent's notes; only the key press below may.
    combo.SetCurSel(1);
    EXPECT_TRUE(parent.notes.empty());
    // Down moves the choice from 1 to 2. The parent gets two notes, the change and then its
    // confirmation, in that order.
    QTest::keyClick(combo.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(parent.notes, (std::vector<Note>{{WM_COMMAND, IDC_LIST, CBN_SELCHANGE}, {WM_COMMAND, IDC_LIST, CBN_SELENDOK}}));
}

TEST(ComboBox, SortedItemDataAndTheDroppedWidth) {
    CNotedParent parent;
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 110, 200), &parent, IDC_LIST));
    for (const char* name : kInstruments)
        combo.SetItemData(combo.AddString(name), static_cast<DWORD_PTR>(std::string(name).size()));
    std::string text;
    std::vector<std::string> order;
    for (int n = 0; n < combo.GetCount(); ++n) {
        combo.GetLBText(n, text);
        order.push_back(text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Bassoon", "Clarinet", "flugelhorn", "Flute", "Oboe"}));
    EXPECT_EQ(combo.GetItemData(2), 10u);   // "flugelhorn" kept its data
    // Deleting "Bassoon" answers the 4 items left. The data moves with "flugelhorn" to index 1.
    EXPECT_EQ(combo.DeleteString(0), 4);
    EXPECT_EQ(combo.GetItemData(1), 10u);
    EXPECT_LT(combo.GetWidget()->height(), 190);   // the box is one line; the rest was the list's
    combo.SetDroppedWidth(160);
    EXPECT_EQ(combo.GetDroppedWidth(), 160);
    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
    // Unlike the selection, opening and closing the list from code are told, each once.
    EXPECT_EQ(parent.Count(WM_COMMAND, CBN_DROPDOWN), 1u);
    EXPECT_EQ(parent.Count(WM_COMMAND, CBN_CLOSEUP), 1u);
}

TEST(ComboBox, AnEditableBoxsTextIsItsFieldsWithItsSelection) {
    CNotedParent parent;
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 150, 200), &parent, IDC_LIST));
    combo.AddString("Flute");
    QLineEdit* field = qobject_cast<QComboBox*>(combo.GetWidget())->lineEdit();
    ASSERT_NE(field, nullptr);
    field->setText("1-3, 5");   // typed
    std::string text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, "1-3, 5");
    combo.SetWindowText("2");
    EXPECT_EQ(field->text().toStdString(), "2");
    field->setText("abcdef");
    EXPECT_TRUE(combo.SetEditSel(1, 3));
    // The start is in the low word and the end in the high word: 1 | 3 << 16.
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(1 | (3 << 16)));
    EXPECT_TRUE(combo.SetEditSel(0, -1));   // to the end
    // An end of -1 stands for the text's end, 6 for "abcdef".
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(0 | (6 << 16)));
    EXPECT_TRUE(parent.notes.empty());   // nothing of it is a user's edit

    CComboBox list;   // no edit field: nothing to select
    ASSERT_TRUE(list.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 150, 200), &parent, IDC_LIST + 1));
    EXPECT_FALSE(list.SetEditSel(0, -1));
    // With no field, CB_ERR comes back as the DWORD.
    EXPECT_EQ(list.GetEditSel(), static_cast<DWORD>(CB_ERR));
}

// A page's handler of a list's choice runs only when the list was made to
// tell it: the mouse and the arrow keys alike.
TEST(ListBox, TheUsersSelectionByMouseOrKeysIsToldOnlyWithLbsNotify) {
    // The same steps run without and with LBS_NOTIFY; only the counts of notes differ.
    for (const DWORD style : {DWORD{0}, DWORD{LBS_NOTIFY}}) {
        CNotedParent parent;
        CListBox list;
        ASSERT_TRUE(list.Create(WS_VISIBLE | style, CRect(10, 10, 150, 200), &parent, IDC_LIST));
        for (const char* name : kInstruments)
            list.AddString(name);
        // The list is unsorted here, so "cla" finds Clarinet at its added index 2.
        EXPECT_EQ(list.SelectString(-1, "cla"), 2);
        EXPECT_TRUE(parent.notes.empty());
        auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
        // The click lands in the centre of item 4, "Bassoon", as the list lays it out.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier,
                          widget->visualItemRect(widget->item(4)).center());
        EXPECT_EQ(list.GetCurSel(), 4);
        EXPECT_EQ(parent.Count(WM_COMMAND, LBN_SELCHANGE), style ? 1u : 0u) << style;
        QTest::keyClick(widget, Qt::Key_Up);
        EXPECT_EQ(list.GetCurSel(), 3);
        // Counts add up across the steps: the click, then each arrow key, adds one note.
        EXPECT_EQ(parent.Count(WM_COMMAND, LBN_SELCHANGE), style ? 2u : 0u) << style;
        QTest::keyClick(widget, Qt::Key_Down);
        EXPECT_EQ(list.GetCurSel(), 4);
        EXPECT_EQ(parent.Count(WM_COMMAND, LBN_SELCHANGE), style ? 3u : 0u) << style;
        // Double-clicking the item already chosen gives one double-click note. It gives no further
        // change note, because the selection stays at 4.
        QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier,
                           widget->visualItemRect(widget->item(4)).center());
        EXPECT_EQ(parent.Count(WM_COMMAND, LBN_DBLCLK), style ? 1u : 0u) << style;
        EXPECT_EQ(parent.Count(WM_COMMAND, LBN_SELCHANGE), style ? 3u : 0u) << style << ": the entry was chosen";
    }
}

TEST(ListBox, MultipleSelection) {
    CNotedParent parent;
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_MULTIPLESEL, CRect(10, 10, 150, 200), &parent, IDC_LIST));
    for (const char* name : kInstruments)
        list.AddString(name);
    // SetSel with one argument selects that item and leaves the others as they are.
    list.SetSel(1);
    list.SetSel(3);
    EXPECT_EQ(list.GetSelCount(), 2);
    int selected[5] = {};
    // The selected indexes come back in ascending order, and the answer is their count.
    EXPECT_EQ(list.GetSelItems(5, selected), 2);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 3);
    // An index of -1 with FALSE clears every item.
    list.SetSel(-1, FALSE);
    EXPECT_EQ(list.GetSelCount(), 0);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR);   // not for a multiple-selection list
}

}  // namespace
