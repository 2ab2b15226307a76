// The score's preference page in a sheet: what it shows with nothing stored
// and with each encoding stored, what OK writes after a person's changes,
// the values it refuses (and then writes nothing), the measure-number
// controls' enabled states and the staff colour taken at the moment of saving.
#include "notation/pages/prefpages.h"

#include "platform/ui/lists.h"
#include "platform/ui/syscolor.h"
#include "tests/notation/pages/prefpage_support.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

using prefpage_test::PrefsPageTest;

// These section names match those the shared fixture deletes before and after each test, so every
// test here starts with none of the page's keys stored and leaves none behind.
constexpr const char* kNotation = "Settings\\Notation";
constexpr const char* kScore = "Views\\Music Score";

// The page's keys, in the order it writes them.
const std::vector<std::pair<const char*, const char*>> kKeys = {
    {kNotation, "MeasuresPerLine"}, {kNotation, "SystemsPerPage"}, {kScore, "StaffColorChoice"},
    {kScore, "StaffColor"},         {kScore, "MarginBottom"},      {kScore, "MarginLeft"},
    {kScore, "MarginRight"},        {kScore, "MarginTop"},         {kNotation, "MultipleMeasures"},
    {kNotation, "MeasureNumbers"},  {kNotation, "MeasureNumberOptions"},
};

// Answers the list's current index: -1 when the list shows nothing, and -2 when the page has no
// such control. This keeps "no control" apart from "no selection" in the expected values below.
int Selected(CWnd& page, int id) {
    auto* list = static_cast<CComboBox*>(page.GetDlgItem(id));
    return list ? list->GetCurSel() : -2;
}

// Adds Confirm, the path most tests take: the page is shown, changed by the case, then confirmed
// with OK.
class ScorePrefsPage : public PrefsPageTest {
protected:
    // The page shown, `action` run on it, then OK.
    INT_PTR Confirm(const std::function<void(CPrefsPgCantrel&)>& action) {
        // The page outlives the sheet's modal run and the lambda captures it by reference, so
        // `action` works on the very page the sheet is showing.
        CPrefsPgCantrel page;
        return RunSheet(page, [&](CPropertySheet& sheet) {
            action(page);
            // When the page accepts its values, OK ends the sheet with IDOK and the page writes
            // its keys. When it refuses them, the sheet stays open, and RunSheet's closing Cancel
            // ends it instead.
            sheet.PressButton(PSBTN_OK);
        });
    }
};

TEST_F(ScorePrefsPage, WithNothingStoredShowsTheDefaultsModifiedAndOkWritesEveryKey) {
    bool modified = false;
    std::vector<std::string> shown;
    std::vector<int> lists;
    std::vector<bool> enabled;
    const INT_PTR result = Confirm([&](CPrefsPgCantrel& page) {
        // Read before anything is touched. Since loading already leaves the page modified, OK
        // writes all eleven keys even though no control was changed.
        modified = page.IsModified();
        for (int id : {IDC_PREFS_MEASURES_PER_LINE, IDC_PREFS_SYSTEMS_PER_PAGE, IDC_PREFS_MARGIN_LEFT,
                       IDC_PREFS_MARGIN_RIGHT, IDC_PREFS_MARGIN_TOP, IDC_PREFS_MARGIN_BOTTOM, IDC_PREFS_NUMBER_INTERVAL})
            shown.push_back(Shown(page, id));
        // Combo indices and check states share one vector. The order is staff colour index,
        // measure-number position index, then the multiple-measure, measure-number and "every"
        // checks as 0 or 1.
        lists = {Selected(page, IDC_PREFS_STAFF_COLOR), Selected(page, IDC_PREFS_NUMBER_POSITION),
                 static_cast<int>(page.IsDlgButtonChecked(IDC_PREFS_MULTIPLE_MEASURES)),
                 static_cast<int>(page.IsDlgButtonChecked(IDC_PREFS_MEASURE_NUMBERS)),
                 static_cast<int>(page.IsDlgButtonChecked(IDC_PREFS_NUMBERS_EVERY))};
        for (int id : {IDC_PREFS_NUMBER_POSITION, IDC_PREFS_NUMBERS_AT_LINE, IDC_PREFS_NUMBER_INTERVAL})
            enabled.push_back(Enabled(page, id));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(modified);   // loading ends as a change does
    // Margins are shown with two decimals. The same 0.75 is written as "0.750000", as the stored
    // expectations below show.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "5", "0.75", "0.75", "0.75", "0.75", "1"}));
    EXPECT_EQ(lists, (std::vector<int>{0, 0, 1, 1, 1}));   // "Gray", "Above", on, on, every
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(prompts.GetCount(), 0u);

    // Read after the sheet has closed, with the palette unchanged. Colour choice 0 ("Gray") is
    // stored as this shadow colour in decimal text.
    const std::string gray = std::to_string(GetSysColor(COLOR_BTNSHADOW));
    std::vector<std::string> written;
    for (const auto& [section, key] : kKeys)
        written.push_back(Stored(section, key));
    // The values follow kKeys in order. StaffColorChoice "0" is Gray's index. MeasureNumbers "1"
    // is the position index 0 ("Above") plus one, just as "Below" (index 1) stores "2" in the next
    // test and 0 stands for no numbers. MeasureNumberOptions "1" is the interval, because "every"
    // is checked.
    EXPECT_EQ(written, (std::vector<std::string>{"3", "5", "0", gray, "0.750000", "0.750000", "0.750000",
                                                 "0.750000", "1", "1", "1"}));
}

TEST_F(ScorePrefsPage, OkWritesWhatAPersonSet) {
    const struct {
        const char* what;
        std::function<void(CPrefsPgCantrel&)> set;
        const char* section;
        const char* key;
        const char* stored;
    } cases[] = {
        {"measures per line", [](auto& p) { Type(p, IDC_PREFS_MEASURES_PER_LINE, "2"); }, kNotation,
         "MeasuresPerLine", "2"},
        {"systems per page", [](auto& p) { Type(p, IDC_PREFS_SYSTEMS_PER_PAGE, "100"); }, kNotation,
         "SystemsPerPage", "100"},
        {"steel blue", [](auto& p) { CDialogScript::Choose(p, IDC_PREFS_STAFF_COLOR, 2); }, kScore, "StaffColor",
         "9726298"},
        {"steel blue's choice", [](auto& p) { CDialogScript::Choose(p, IDC_PREFS_STAFF_COLOR, 2); }, kScore,
         "StaffColorChoice", "2"},
        {"black", [](auto& p) { CDialogScript::Choose(p, IDC_PREFS_STAFF_COLOR, 1); }, kScore, "StaffColor", "0"},
        {"left margin", [](auto& p) { Type(p, IDC_PREFS_MARGIN_LEFT, "1.5"); }, kScore, "MarginLeft", "1.500000"},
        {"top margin", [](auto& p) { Type(p, IDC_PREFS_MARGIN_TOP, "2.5"); }, kScore, "MarginTop", "2.500000"},
        {"left and right leaving an inch", [](auto& p) {
             // Left is typed first, so right is checked against 4. On letter width 8.5, 4 + 3.5 =
             // 7.5 leaves exactly 1 inch, and that is still accepted.
             Type(p, IDC_PREFS_MARGIN_LEFT, "4");
             Type(p, IDC_PREFS_MARGIN_RIGHT, "3.5");
         }, kScore, "MarginRight", "3.500000"},
        {"no multiple-measure rests", [](auto& p) { CDialogScript::Click(p, IDC_PREFS_MULTIPLE_MEASURES); },
         kNotation, "MultipleMeasures", "0"},
        {"numbers below", [](auto& p) { CDialogScript::Choose(p, IDC_PREFS_NUMBER_POSITION, 1); }, kNotation,
         "MeasureNumbers", "2"},
        {"no numbers", [](auto& p) { CDialogScript::Click(p, IDC_PREFS_MEASURE_NUMBERS); }, kNotation,
         "MeasureNumbers", "0"},
        {"numbers at each line", [](auto& p) { CDialogScript::Click(p, IDC_PREFS_NUMBERS_AT_LINE); }, kNotation,
         "MeasureNumberOptions", "0"},
        {"a number every 4", [](auto& p) { Type(p, IDC_PREFS_NUMBER_INTERVAL, "4"); }, kNotation,
         "MeasureNumberOptions", "4"},
    };
    // The cases share one fixture, so SetUp clears the sections again for each of them. Each
    // Confirm builds a fresh page, and each case checks only the one key its change concerns.
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Confirm(c.set), IDOK) << c.what;
        EXPECT_EQ(Stored(c.section, c.key), c.stored) << c.what;
        EXPECT_EQ(prompts.GetCount(), 0u) << c.what;
    }
}

// A value refused tells the user, keeps the sheet open on the page, and
// writes none of the page's keys; the sheet then ends with Cancel.
TEST_F(ScorePrefsPage, RefusedValuesKeepTheSheetAndWriteNothing) {
    // The first three rows are integers outside 1–100, then come text that is not an integer or
    // not a number. The margins must lie between 0 and 10, so both -3 and 1e30 are refused though
    // each parses as a number.
    const struct {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {IDC_PREFS_MEASURES_PER_LINE, "101", "Please enter an integer between 1 and 100."},
        {IDC_PREFS_SYSTEMS_PER_PAGE, "0", "Please enter an integer between 1 and 100."},
        {IDC_PREFS_NUMBER_INTERVAL, "101", "Please enter an integer between 1 and 100."},
        {IDC_PREFS_MEASURES_PER_LINE, "two", "Please enter an integer."},
        {IDC_PREFS_MARGIN_BOTTOM, "wide", "Please enter a number."},
        {IDC_PREFS_MARGIN_TOP, "-3", "Please enter a number between 0 and 10."},
        {IDC_PREFS_MARGIN_BOTTOM, "1e30", "Please enter a number between 0 and 10."},
        {IDC_PREFS_MARGIN_LEFT, "20", "Please enter a number between 0 and 10."},
    };
    for (const auto& c : cases) {
        SetUp();
        // The prompt script is a fixture member that persists across cases, so it is emptied here
        // to count only this case's prompts.
        prompts.Clear();
        bool open = false;
        CPrefsPgCantrel page;
        const INT_PTR result = RunSheet(page, [&](CPropertySheet& sheet) {
            Type(page, c.id, c.typed);
            sheet.PressButton(PSBTN_OK);
            // Sampled right after the refused OK: the sheet must still exist, with this page
            // active.
            open = sheet.GetSafeHwnd() != nullptr && sheet.GetActivePage() == &page;
            // Apply validates too, so it gives the second prompt. The action then returns without
            // ending the sheet, and RunSheet's Cancel closes it, which is why the result is
            // IDCANCEL.
            sheet.PressButton(PSBTN_APPLYNOW);
        });
        EXPECT_EQ(result, IDCANCEL) << c.typed;
        EXPECT_TRUE(open) << c.typed;
        ASSERT_EQ(prompts.GetCount(), 2u) << c.typed;   // OK, then Apply
        EXPECT_EQ(prompts.GetLast().text, c.message) << c.typed;
        // Not one key is written, even those whose values were valid, because the refusal comes
        // before any write.
        for (const auto& [section, key] : kKeys)
            EXPECT_EQ(Stored(section, key), "-") << c.typed << " " << key;
    }
}

// Each row stores the measure-number, option and colour-choice encodings, then checks what the
// page shows and what OK writes back. Out-of-range values come back normalised: a choice of 7 or
// -1 is written as "-1" with colour 0, and a position of 5 is written as "0".
TEST_F(ScorePrefsPage, StoredEncodingsShowAndComeBackUnchanged) {
    const struct {
        int numbers, options, choice;
        int position, every;   // shown: the position's index, the radio "every" checked
        const char* interval;
        const char* numbersBack;
        const char* choiceBack;
        const char* colorBack;
    } cases[] = {
        {2, 8, 2, 1, 1, "8", "2", "2", "9726298"},
        {0, 0, 1, -1, 0, "1", "0", "1", "0"},
        {-3, 1, 7, -1, 1, "1", "0", "-1", "0"},    // out of range: nothing selected, black
        {5, 1, -1, -1, 1, "1", "0", "-1", "0"},    // a position the list has not: no numbers
    };
    for (const auto& c : cases) {
        SetUp();
        SaveIntPreference(kNotation, "MeasureNumbers", c.numbers);
        SaveIntPreference(kNotation, "MeasureNumberOptions", c.options);
        SaveIntPreference(kScore, "StaffColorChoice", c.choice);
        // These start-up values differ from any real result, so an action that never ran cannot
        // pass by accident.
        int position = -2, every = -1;
        std::string interval;
        bool intervalEnabled = false;
        Confirm([&](CPrefsPgCantrel& page) {
            position = Selected(page, IDC_PREFS_NUMBER_POSITION);
            every = static_cast<int>(page.IsDlgButtonChecked(IDC_PREFS_NUMBERS_EVERY));
            interval = Shown(page, IDC_PREFS_NUMBER_INTERVAL);
            intervalEnabled = Enabled(page, IDC_PREFS_NUMBER_INTERVAL);
        });
        EXPECT_EQ(position, c.position) << c.numbers;
        EXPECT_EQ(every, c.every) << c.options;
        EXPECT_EQ(interval, c.interval) << c.options;
        // The expectation comes from the stored number, not from what the list shows. The last
        // row's 5 therefore expects the interval enabled, though no position is selected.
        EXPECT_EQ(intervalEnabled, c.numbers > 0 && c.every == 1) << c.numbers;
        EXPECT_EQ(Stored(kNotation, "MeasureNumbers"), c.numbersBack) << c.numbers;
        // Options come back unchanged only while "every" is checked. The first row writes "8", and
        // the second, with "every" unchecked, writes "0".
        EXPECT_EQ(Stored(kNotation, "MeasureNumberOptions"), std::to_string(c.every ? c.options : 0));
        EXPECT_EQ(Stored(kScore, "StaffColorChoice"), c.choiceBack) << c.choice;
        EXPECT_EQ(Stored(kScore, "StaffColor"), c.colorBack) << c.choice;
    }
}

// Checking "Display measure numbers" starts from "Above" whatever was chosen;
// clearing it disables its controls and forgets the position.
TEST_F(ScorePrefsPage, CheckingMeasureNumbersAlwaysSelectsAbove) {
    // Stored 2 makes the page open on index 1, "Below".
    SaveIntPreference(kNotation, "MeasureNumbers", 2);   // "Below"
    std::vector<int> positions;
    std::vector<bool> enabled;
    Confirm([&](CPrefsPgCantrel& page) {
        positions.push_back(Selected(page, IDC_PREFS_NUMBER_POSITION));
        // Clearing the check leaves no position selected (-1) and disables all four number
        // controls.
        CDialogScript::Click(page, IDC_PREFS_MEASURE_NUMBERS);   // off
        positions.push_back(Selected(page, IDC_PREFS_NUMBER_POSITION));
        for (int id : {IDC_PREFS_NUMBER_POSITION, IDC_PREFS_NUMBERS_AT_LINE, IDC_PREFS_NUMBERS_EVERY,
                       IDC_PREFS_NUMBER_INTERVAL})
            enabled.push_back(Enabled(page, id));
        // Checking it again selects index 0, "Above", not the "Below" it had before.
        CDialogScript::Click(page, IDC_PREFS_MEASURE_NUMBERS);   // on again
        positions.push_back(Selected(page, IDC_PREFS_NUMBER_POSITION));
        // Choosing "at each line" keeps the interval field disabled, which gives the fifth false.
        // OK then writes "1" for "Above" and "0" for the options.
        CDialogScript::Click(page, IDC_PREFS_NUMBERS_AT_LINE);
        enabled.push_back(Enabled(page, IDC_PREFS_NUMBER_INTERVAL));
    });
    EXPECT_EQ(positions, (std::vector<int>{1, -1, 0}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(Stored(kNotation, "MeasureNumbers"), "1");
    EXPECT_EQ(Stored(kNotation, "MeasureNumberOptions"), "0");
}

// "Gray" is the button-shadow colour when the page saves, not when it loaded.
TEST_F(ScorePrefsPage, GrayIsTheShadowColourAtTheMomentOfSaving) {
    // Saved so the palette can be restored after the sheet has closed, leaving later tests the
    // usual colours.
    const QPalette before = QApplication::palette();
    const COLORREF loaded = GetSysColor(COLOR_BTNSHADOW);
    Confirm([&](CPrefsPgCantrel&) {
        QPalette changed = before;
        // Only the Active Mid role changes. The final check shows that the button-shadow colour
        // follows this role.
        changed.setColor(QPalette::Active, QPalette::Mid, QColor(10, 20, 30));
        QApplication::setPalette(changed);
    });
    // Read before the palette is restored, so it matches what the page saw when it saved.
    const COLORREF saved = GetSysColor(COLOR_BTNSHADOW);
    QApplication::setPalette(before);
    // If the default shadow colour already equalled what the page saved, the test could not tell
    // load time from save time.
    ASSERT_NE(saved, loaded);
    EXPECT_EQ(Stored(kScore, "StaffColor"), std::to_string(saved));
    EXPECT_EQ(saved, RGB(10, 20, 30));
}

// Opposite margins that leave less than an inch of the letter paper in use
// are refused like a value out of range.
TEST_F(ScorePrefsPage, OppositeMarginsMustLeaveAnInchOfPaper) {
    // On 8.5 × 11 letter paper, 5 + 5 = 10 leaves less than 0 inches of the width. Likewise 9 +
    // 1.5 = 10.5 leaves only 0.5 of the 11-inch height. Each single value lies within 0–10.
    const struct {
        int first, second;
        const char* typed[2];
        const char* message;
    } cases[] = {
        {IDC_PREFS_MARGIN_LEFT, IDC_PREFS_MARGIN_RIGHT, {"5", "5"},
         "The left and right margins must leave at least an inch of the paper's width."},
        {IDC_PREFS_MARGIN_TOP, IDC_PREFS_MARGIN_BOTTOM, {"9", "1.5"},
         "The top and bottom margins must leave at least an inch of the paper's height."},
    };
    for (const auto& c : cases) {
        SetUp();
        prompts.Clear();
        CPrefsPgCantrel page;
        const INT_PTR result = RunSheet(page, [&](CPropertySheet& sheet) {
            Type(page, c.first, c.typed[0]);
            Type(page, c.second, c.typed[1]);
            sheet.PressButton(PSBTN_OK);
            // Cancel does not validate, so only the refused OK prompts and the count is one.
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(result, IDCANCEL) << c.message;
        ASSERT_EQ(prompts.GetCount(), 1u) << c.message;
        EXPECT_EQ(prompts.GetLast().text, c.message);
        for (const auto& [section, key] : kKeys)
            EXPECT_EQ(Stored(section, key), "-") << c.message << " " << key;
    }
}

}  // namespace
