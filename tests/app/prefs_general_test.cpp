// The general preferences in the whole program: the sheet opened from the
// View menu, its pages worked as a person works them, judged from the
// profile's lines and from what the program does then.
#include "tests/app/prefsheet_support.h"

#include "preferences/generalpages.h"

using prefs_test::PrefsProgram;
using prefs_test::PrefsSheet;

namespace {

class GeneralPrefs : public PrefsProgram {};

TEST_F(GeneralPrefs, CancelAfterChangesKeepsOnlyThePageShown) {
    const std::string file = OpenFile(folder.WriteMidiFile("one.mid")) ? "open" : "";
    ASSERT_EQ(file, "open");
    std::vector<std::string> titles;
    ASSERT_TRUE(RunSheet(PREFS_GENERAL, [&](PrefsSheet& sheet) {
        titles = sheet.Titles();
        ASSERT_NE(sheet.Show("General"), nullptr);
        sheet.SetCheck(IDC_PREFS_FOLLOWSCORE, false);
        ASSERT_NE(sheet.Show("Workspace"), nullptr);
        sheet.Choose(IDC_PREFS_IMAGES, 1);
        sheet.Cancel();
    }));
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Workspace"}));
    EXPECT_EQ(IniKeys("Settings"), std::vector<std::string>{"General Preferences"});
    EXPECT_EQ(IniValue("Settings", "General Preferences"), "1");
    EXPECT_FALSE(IniHas("Settings\\Background", "Image"));
    EXPECT_EQ(PrefsStates(), 0);
}

}  // namespace
