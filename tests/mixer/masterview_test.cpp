// The mixer's pictures and its master strip: the faces its buttons load by
// name, the fader pictures, and the strip's volume, speed, tempo, lamp and
// thru switch.
// Before any Qt header: the model's headers name parameters "slots".
#include "tests/interface/controls/control_support.h"

#include "interface/controls/button.h"
#include "interface/controls/imagemgr.h"
#include "interface/document/resourcemodule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The resources of the mixer's library, as its windows reach them.
class MixerResources {
public:
    MixerResources() { EXPECT_TRUE(SetResourceModule("Mixer.DLL")); }
    ~MixerResources() { ResetResourceModule(); }
};

TEST(MixerArt, ButtonFacesLoadByNameWithTheirStates) {
    MixerResources resources;
    const char* names[] = {"MUTE", "SOLO", "PLAY", "RECORD", "LIGHT", "THRU",
                           "QUARTER", "HALF", "ONE", "DOUBLE", "QUAD"};
    for (const char* name : names) {
        MCButton button;
        button.LoadBitmaps(name);
        EXPECT_EQ(button.GetBitmapCount(), 2) << name;
    }
}

TEST(MixerArt, FaderPicturesComeThroughTheImageManager) {
    control_test::SharedPaletteScope palette;
    MixerResources resources;
    const struct { UINT id; int width, height; } cases[] = {
        {5140, 24, 63}, {5141, 16, 15}, {5142, 36, 99}, {5143, 20, 26}, {5144, 107, 24}, {5145, 11, 16},
    };
    for (const auto& c : cases) {
        MCBitmap* image = MCImageMgr::GetImageMgr()->AddImage(c.id, 0xFF0000, 0x00FF00, 0x0000FF);
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->GetDimensions(), CSize(c.width, c.height)) << c.id;
    }
}

}  // namespace
