/*
 * Checks how CFieldStates merges each element's value of a numbered field into one shown value and
 * a per-field state, and how those states pack into bytes. When elements differ, a plain merge
 * replaces the value with a marker and a keep-first merge keeps the first value.
 */
#include "notation/pages/fieldstates.h"

#include <gtest/gtest.h>

// Three elements (5, 2), (5, 2), (7, 2): x mixed with its marker, y the same.
TEST(FieldStates, MergeTakesTheFirstValueAndMarksADifferenceMixed) {
    CFieldStates states;
    int x = 99, y = 99;
    const int values[][2] = {{5, 2}, {5, 2}, {7, 2}};
    for (const auto& value : values) {
        states.Merge(0, x, value[0], 0);
        states.Merge(1, y, value[1], 0);
    }
    EXPECT_EQ(states.Get(0), FIELD_MIXED);
    // x differed, so it holds the last argument of Merge, 0, rather than 5 or 7.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(states.Get(1), FIELD_SAME);
    EXPECT_EQ(y, 2);
    EXPECT_FALSE(states.AllMixed(2));
    EXPECT_EQ(states.GetByte(), 0x07);
}

TEST(FieldStates, AChangedFieldIsKeptAndAMixKeepingTheFirstValue) {
    CFieldStates states;
    int height = 0;
    states.MergeKeepFirst(3, height, 10);
    EXPECT_TRUE(states.MergeKeepFirst(3, height, 12));
    EXPECT_EQ(height, 10);
    EXPECT_TRUE(states.IsMixed(3));
    states.Set(3, FIELD_CHANGED);
    // A field marked changed keeps its value, 10, when a later element brings 14.
    states.Merge(3, height, 14, -1);
    EXPECT_TRUE(states.IsChanged(3));
    EXPECT_EQ(height, 10);
    states.Set(8, FIELD_MIXED);   // the second byte
    EXPECT_EQ(states.GetByte(2), 0x03);
    states.Reset();
    EXPECT_EQ(states.Get(3), FIELD_EMPTY);
}
