// A tool bar's row broken into rows: margins and gaps kept, a gap dropped at
// a row's start, a place too wide standing alone, and the narrowest rows
// within a height.
#include "interface/controls/barrows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Five 20x20 places from x 5 at y 5, a gap of 10 after the second; the row
// 7 wide to the right and 5 below: 122 x 30.
const std::vector<CRect> kPlaces = {{5, 5, 25, 25}, {25, 5, 45, 25}, {55, 5, 75, 25}, {75, 5, 95, 25}, {95, 5, 115, 25}};
constexpr CSize kRow{122, 30};

TEST(BarRows, TheRowBreaksWhereTheWidthEnds) {
    const struct {
        int width;
        int rows;
        CSize size;
        std::vector<CPoint> origins;
    } cases[] = {
        {122, 1, {122, 30}, {{5, 5}, {25, 5}, {55, 5}, {75, 5}, {95, 5}}},
        {500, 1, {122, 30}, {{5, 5}, {25, 5}, {55, 5}, {75, 5}, {95, 5}}},
        // The gap before the third place falls away at its row's start.
        {121, 2, {102, 50}, {{5, 5}, {25, 5}, {55, 5}, {75, 5}, {5, 25}}},
        {80, 2, {72, 50}, {{5, 5}, {25, 5}, {5, 25}, {25, 25}, {45, 25}}},
        {52, 3, {52, 70}, {{5, 5}, {25, 5}, {5, 25}, {25, 25}, {5, 45}}},
        {51, 5, {32, 110}, {{5, 5}, {5, 25}, {5, 45}, {5, 65}, {5, 85}}},
        // Narrower than one place: one a row.
        {10, 5, {32, 110}, {{5, 5}, {5, 25}, {5, 45}, {5, 65}, {5, 85}}},
    };
    for (const auto& c : cases) {
        const BarRows flow = FlowBarRows(kPlaces, kRow, c.width);
        EXPECT_EQ(flow.rows, c.rows) << c.width;
        EXPECT_EQ(flow.size, c.size) << c.width;
        EXPECT_EQ(flow.origins, c.origins) << c.width;
    }
    EXPECT_EQ(FlowBarRows({}, kRow, 10).size, kRow);
}

TEST(BarRows, AHeightGivesTheNarrowestRowsItHolds) {
    const struct {
        int height;
        int rows;
        CSize size;
    } cases[] = {
        {30, 1, {122, 30}}, {49, 1, {122, 30}}, {50, 2, {72, 50}},
        {70, 3, {52, 70}},  {110, 5, {32, 110}}, {500, 5, {32, 110}},
        {10, 1, {122, 30}},   // lower than a row: the one row
    };
    for (const auto& c : cases) {
        const BarRows flow = FlowBarRowsInHeight(kPlaces, kRow, c.height);
        EXPECT_EQ(flow.rows, c.rows) << c.height;
        EXPECT_EQ(flow.size, c.size) << c.height;
    }
}

}  // namespace
