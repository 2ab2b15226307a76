// The edit checker's comparison of where a page and a fresh notation place
// a staff mark (markplaces.h): a dynamic each layout's own ink under its
// columns lowers otherwise passes, and a dynamic left where ink that has
// moved put it, or standing in ink, is still caught.
#include "model/eventtypes.h"
#include "tests/notation/support/markplaces.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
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

// A pedal in two pieces over bars 4 and 5 (480 a quarter), its second
// piece's top at `top`.
MarkPlace Pedal(int top) {
    MarkPlace place;
    place.type = ET_PEDAL;
    place.staff = 1;
    place.ticks = 3360;
    place.pieces = {CRect(0, -2295, 900, -2535), CRect(0, top, 600, top - 240)};
    for (CRect& piece : place.pieces)
        piece.NormalizeRect();
    place.measures = {{3, 0}, {4, 3000}};   // by the numbers of their bar lines' times
    return place;
}

// The page keeps D sharp 3 in bar 5 spelled E flat, a step higher than a
// fresh notation spells it toward the E an edit put at the next bar's
// start: the pedal clearing that head stands a step higher with it.
TEST(MarkPlaces, AMarkFollowsAHeadSpelledOtherwiseUnderIt) {
    const std::map<std::pair<int, int>, int> barFiveAStepApart = {{{1, 5}, 60}};
    const std::map<std::pair<int, int>, int> barThreeAStepApart = {{{1, 3}, 60}};
    const struct {
        const char* what;
        MarkPlace shown;
        std::map<std::pair<int, int>, int> respelled;
        bool same;
    } cases[] = {
        {"a step higher over the respelled head", Pedal(-1830), barFiveAStepApart, true},
        {"a step higher with no head spelled otherwise under it", Pedal(-1830), {}, false},
        {"a step higher where the head spelled otherwise is in another bar", Pedal(-1830), barThreeAStepApart, false},
        {"two steps higher over a head a step apart", Pedal(-1770), barFiveAStepApart, false},
    };
    for (const auto& c : cases) {
        const ::testing::AssertionResult result =
            mark_places::SamePlaces({c.shown}, {Pedal(-1890)}, kTolerance, c.respelled);
        EXPECT_EQ(static_cast<bool>(result), c.same) << c.what << ": " << result.message();
    }
}

}  // namespace
