// The files the build puts beside the program: the tips, the web addresses,
// the document templates, and the wallpaper and button-face libraries.
// Before any Qt header: the model's headers name parameters "slots".
#include "tests/interface/document/doc_support.h"

#include "app/tips.h"
#include "interface/controls/bitmap.h"
#include "interface/document/resourcemodule.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/meter.h"
#include "model/staff.h"
#include "platform/core/filesys.h"
#include "platform/core/profile.h"
#include "platform/core/resources.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The folder path comes from the build; the tips, address and template tests join their file names
// onto it.
const std::string kProgramFolder = STAFFWRIGHT_PROGRAM_FOLDER;

TEST(ProgramFiles, EveryLineOfTheTipsIsOneTip) {
    const std::string path = PathJoin(kProgramFolder, "Music.tip");
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    int lines = 0;
    for (std::string line; std::getline(file, line); ++lines) {
        // A line of n characters needs n + 1 bytes with its terminator, so the longest line
        // allowed is kTipPieceBytes - 2 characters.
        EXPECT_LT(line.size() + 1, size_t{kTipPieceBytes}) << "line " << lines + 1;
        EXPECT_FALSE(line.empty()) << "line " << lines + 1;
    }
    EXPECT_GT(lines, 1);
    // CountTips reads the same file, so equal counts mean the loader neither splits a line nor
    // drops one; empty lines have already failed above.
    EXPECT_EQ(CountTips(path), lines);   // no line makes two tips
}

TEST(ProgramFiles, TheAddressFileHoldsTheFourKeys) {
    const std::string path = PathJoin(kProgramFolder, "addr.sys");
    ASSERT_TRUE(FileExists(path));
    // The file must hold exactly one section, named URL.
    EXPECT_EQ(GetPrivateProfileSectionNames(path), std::vector<std::string>{"URL"});
    for (const char* key : {"Home", "News", "Support", "Free"})
        EXPECT_EQ(GetPrivateProfileString("URL", key, "absent", path), "") << key;
}

// DocumentParts supplies MakeDocument, so each case opens its template into a fresh document.
class Templates : public ::testing::Test, public doc_support::DocumentParts {};

// Each opens with a staff of its kind, a 4/4 meter of its own at the start
// and empty measures to write in.
TEST_F(Templates, EmptyTrackHasANormalStaffAndPianoAGrandStaff) {
    const struct { const char* file; int staffType; } cases[] = {
        {"Empty Track.mmt", 0},
        {"Piano.mmt", 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<MCOpusDoc> opened = MakeDocument();
        const std::string path = PathJoin(PathJoin(kProgramFolder, "Templates"), c.file);
        // An ASSERT inside the loop ends the whole test, so a template that fails to open skips
        // the cases after it.
        ASSERT_TRUE(opened->OnOpenDocument(path.c_str())) << path;
        ECConductor* conductor = opened->GetSequence()->GetConductor();
        ASSERT_NE(conductor, nullptr) << c.file;
        // Exactly one staff track, which is then fetched as staff track 1.
        EXPECT_EQ(conductor->GetMaxTrackNumber(TRACK_STAFF), 1) << c.file;
        auto* staff = static_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, 1, 0));
        ASSERT_NE(staff, nullptr) << c.file;
        EXPECT_EQ(staff->GetStaffType(), c.staffType) << c.file;
        EXPECT_EQ(conductor->GetMaxMeasureNumber(), 8) << c.file;
        ECBase* meter = conductor->GetDescendant(ET_METER, -1);
        ASSERT_NE(meter, nullptr) << c.file;
        // The meter must sit at time zero, before any measure.
        EXPECT_EQ(*meter->GetTime(), MCTime::TimeZero()) << c.file;
        EXPECT_EQ(static_cast<ECMeter*>(meter)->GetNumerator(), 4) << c.file;
        EXPECT_EQ(static_cast<ECMeter*>(meter)->GetDenominator(), 4) << c.file;
        // No note anywhere under the staff: the eight measures are empty.
        EXPECT_EQ(staff->GetDescendant(ET_NOTE, -1), nullptr) << c.file;
        // Each document is closed before the next case, so the two templates never share state.
        opened->OnCloseDocument();
    }
}

// Switches to a library beside the program for one test.
class ResourceLibrary : public ::testing::Test {
protected:
    // TearDown runs even when an assertion ends the test early, so the next test never loads
    // resources from the swapped library.
    void TearDown() override { ResetResourceModule(); }
};

TEST_F(ResourceLibrary, WallpapersAreNamedBitmapsFrom0x6000) {
    ASSERT_NE(SetResourceModule("Wallpaper.DLL"), nullptr);
    std::string name;
    ASSERT_TRUE(LoadString(0x6000, name));
    EXPECT_EQ(name, "Manuscript Paper");
    unsigned n = 0;
    // The strings from 0x6000 upward name the wallpapers, and the first missing string ends the
    // series. Each named ID must also load as a bitmap of positive width.
    for (; LoadString(0x6000 + n, name); ++n) {
        MCBitmap wallpaper;
        EXPECT_TRUE(wallpaper.Create(MAKEINTRESOURCE(0x6000 + n))) << name;
        EXPECT_GT(wallpaper.GetDimensions().cx, 0) << name;
    }
    EXPECT_GE(n, 1u);
}

TEST_F(ResourceLibrary, BothButtonLibrariesHoldThreeEightBitFacesPerButton) {
    const char* prefixes[] = {"New", "Open", "Save", "Print", "Select", "Insert", "Erase", "Palette", "Mixer",
                              "Properties", "Step", "Record", "Pause", "Stop", "Play", "Previous", "Next",
                              "Rewind", "Forward"};
    for (const char* library : {"Buttons1.DLL", "Buttons2.DLL"}) {
        HINSTANCE saved = SetResourceModule(library);
        // Null here means the library did not load.
        ASSERT_NE(saved, nullptr) << library;
        for (const char* prefix : prefixes) {
            // The faces are named by prefix and state, e.g. "Play0", "Play1" and "Play2". Each
            // must exist and be 8 bits deep.
            for (int state = 0; state < 3; ++state) {
                const std::string face = prefix + std::to_string(state);
                // The presence check comes before AttachResource, so a missing face is reported as
                // missing rather than as a failed load.
                ASSERT_TRUE(FindResource(GetResourceHandle(), RT_BITMAP, std::string_view(face))) << library << face;
                MCBitmap bitmap;
                ASSERT_TRUE(bitmap.AttachResource(face.c_str(), 0)) << library << face;
                EXPECT_EQ(bitmap.GetColorDepth(), 8) << library << face;
            }
            // The series ends after the disabled face.
            EXPECT_FALSE(FindResource(GetResourceHandle(), RT_BITMAP, std::string_view(prefix + std::string("3"))));
        }
        // Resetting before the next library makes each library's check stand alone; when an ASSERT
        // ends the test early, TearDown does the reset instead.
        ResetResourceModule();
    }
}

}  // namespace
