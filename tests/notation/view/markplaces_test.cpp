// The edit checker's comparison of where a page and a fresh notation place
// a staff mark (markplaces.h): a dynamic each layout's own ink under its
// columns lowers otherwise passes, and a dynamic left where ink that has
// moved put it, or standing in ink, is still caught.
#include "model/eventtypes.h"
#include "tests/notation/support/markplaces.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using mark_places::MarkPlace;

constexpr int kTolerance = 2;

// A forte under the note at 90 (480 a quarter), its ink's top at `top`
// (y grows upwards) and the lowest ink of its columns at `ink`, both from
// its staff.
MarkPlace Forte(int top, int ink) {
    MarkPlace place;
    place.type = ET_DYNAMIC;
    place.staff = 1;
    place.ticks = 90;
    place.pieces = {CRect(-60, top - 330, 210, top)};
    place.measures = {{1, 0}};
    place.inkBelow = ink;
    return place;
}

TEST(MarkPlaces, ADynamicStandsWhereItsOwnInkLowersIt) {
    struct Case {
        const char* what;
        MarkPlace shown;
        MarkPlace fresh;
        bool same;
    };
    const std::vector<Case> cases = {
        {"lowered in the fresh notation under an accidental its columns reach there, clear of it on the page",
         Forte(-630, -600), Forte(-750, -720), true},
        {"at its staff's height on the page, lowered under a lower stem in the fresh notation",
         Forte(-600, -360), Forte(-750, -720), true},
        {"lowered on the page under ink that has since moved up", Forte(-750, -360), Forte(-600, -360), false},
        {"standing in ink on the page that the fresh notation clears", Forte(-915, -1080), Forte(-1110, -1080),
         false},
        {"a mark with no ink under it, at another height", Forte(-630, INT_MAX), Forte(-750, INT_MAX), false},
    };
    for (const Case& c : cases) {
        const ::testing::AssertionResult result = mark_places::SamePlaces({c.shown}, {c.fresh}, kTolerance);
        EXPECT_EQ(static_cast<bool>(result), c.same) << c.what << ": " << result.message();
    }
}

}  // namespace
