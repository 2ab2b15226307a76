// The mixer in the whole program (tests/app/mixer_support.h): the strips it
// builds for the open document, the meters fed from playback, the MIDI In
// lamp lit from the input device, the master strip, and how it follows the
// document.
#include "tests/app/mixer_support.h"

namespace {

using mixer_support::MixerApp;

TEST_F(MixerApp, IsShownBoundToTheOpenDocument) {
    EXPECT_TRUE(mixer->IsWindowVisible());
    EXPECT_EQ(mixer->GetDocument(), doc);
    EXPECT_EQ(mixer->GetSequence(), doc->GetSequence());
}

}  // namespace
