// The inspector pages' button faces are resources of the plug-in, found by
// the names the buttons' captions give.
#include "interface/controls/button.h"

#include <gtest/gtest.h>

TEST(PageFaces, EachButtonFindsItsStatesByItsCaption) {
    const struct { const char* name; int states; } cases[] = {
        {"NUDGELEFT", 3}, {"NUDGERIGHT", 3}, {"NUDGEUP", 3}, {"NUDGEDOWN", 3}, {"NUDGENONE", 3},
        {"BOLD", 2}, {"ITALIC", 2}, {"UNDERLINE", 2}, {"BOX", 2},
    };
    for (const auto& c : cases) {
        MCButton button;
        EXPECT_TRUE(button.LoadBitmaps(c.name)) << c.name;
        EXPECT_EQ(button.GetBitmapCount(), c.states) << c.name;
        BITMAP info{};
        ASSERT_TRUE(button.GetBitmapInfo(0, info)) << c.name;
        EXPECT_EQ(info.bmWidth, 16) << c.name;
    }
}
