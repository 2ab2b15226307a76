/*
 * Drives an MCStaffRuler through a series of calls and checks what it reports. The areas covered
 * are which staves are shown, how a single-staff display behaves when the staff count later
 * changes, per-staff records read outside their range, systems allocated on demand and the search
 * over their tops, and the text levels. The text levels are lowered by heights and rescaled when
 * the units per inch change. Each test makes its own ruler, and within a test every check depends
 * on the calls made before it.
 */
#include "notation/layout/staffruler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads IsStaffShown for each staff into ints, so a shown staff must report exactly 1 to match the
// expected 0/1 vectors.
std::vector<int> Shown(const MCStaffRuler& ruler) {
    std::vector<int> shown;
    for (int i = 0; i < ruler.GetStaffCount(); ++i)
        shown.push_back(ruler.IsStaffShown(i));
    return shown;
}

// Collects every text level in index order; the TextLevels cases expect TEXT_LEVELS to give eight
// entries.
std::vector<int> Levels(const MCStaffRuler& ruler) {
    std::vector<int> levels;
    for (int n = 0; n < MCStaffRuler::TEXT_LEVELS; ++n)
        levels.push_back(ruler.GetTextLevel(n));
    return levels;
}

}  // namespace

TEST(StaffRuler, ShownStaves) {
    MCStaffRuler ruler;
    // The default height is already set before Init is called.
    EXPECT_EQ(ruler.GetDefaultHeight(), 2880);
    ruler.Init(4);
    // The steps share one ruler, so each step's expected state follows from all the steps before
    // it. SetDisplay(2) shows only index 1, and Update(5) keeps that staff alone with the new one
    // hidden. Showing only staff 0 through SetStaffShown still leaves IsSingleStaff at 0, so that
    // flag follows SetDisplay and not the number of staves shown. SetStaffShown(9, 1) lies past
    // the five staves and changes nothing.
    const struct { const char* step; void (*apply)(MCStaffRuler&); std::vector<int> shown; int single, last; } steps[] = {
        {"init", [](MCStaffRuler&) {}, {1, 1, 1, 1}, 0, 3},
        {"second alone", [](MCStaffRuler& r) { r.SetDisplay(2); }, {0, 1, 0, 0}, 1, 1},
        {"a staff added", [](MCStaffRuler& r) { r.Update(5); }, {0, 1, 0, 0, 0}, 1, 1},
        {"all again", [](MCStaffRuler& r) { r.SetDisplay(0); }, {1, 1, 1, 1, 1}, 0, 4},
        {"another added", [](MCStaffRuler& r) { r.Update(6); }, {1, 1, 1, 1, 1, 1}, 0, 5},
        {"one removed", [](MCStaffRuler& r) { r.Update(5); }, {1, 1, 1, 1, 1}, 0, 4},
        {"none shown", [](MCStaffRuler& r) { for (int i = 0; i < 5; ++i) r.SetStaffShown(i, 0); }, {0, 0, 0, 0, 0}, 0, 0},
        {"first only", [](MCStaffRuler& r) { r.SetStaffShown(0, 1); }, {1, 0, 0, 0, 0}, 0, 0},
        {"first and third", [](MCStaffRuler& r) { r.SetStaffShown(2, 1); r.SetStaffShown(9, 1); }, {1, 0, 1, 0, 0}, 0, 2},
    };
    for (const auto& s : steps) {
        s.apply(ruler);
        EXPECT_EQ(Shown(ruler), s.shown) << s.step;
        EXPECT_EQ(ruler.IsSingleStaff(), s.single) << s.step;
        EXPECT_EQ(ruler.GetLastShownStaff(), s.last) << s.step;
        // The count comes from the expected vector, so GetShownStaffCount must agree with the
        // per-staff flags after each step.
        int count = 0;
        for (int shown : s.shown)
            count += shown;
        EXPECT_EQ(ruler.GetShownStaffCount(), count) << s.step;
    }
    // Indices past the end or below zero read as not shown rather than failing.
    EXPECT_FALSE(ruler.IsStaffShown(5));
    EXPECT_FALSE(ruler.IsStaffShown(-1));
}

TEST(StaffRuler, StaffRecordsPastTheEnd) {
    MCStaffRuler ruler;
    ruler.Init(2);
    // With Init(2), only indices 0 and 1 hold records. Writes to -2, -1 and 2 must be dropped, and
    // reads of them must give zero. For i = 0 the values written are -200, 20, -40 and -60.
    for (int i : {-2, -1, 0, 1, 2}) {
        ruler.SetStaffY(i, -100 * (i + 2));
        ruler.SetSpaceAbove(i, 10 * (i + 2));
        ruler.SetSpaceBelow(i, -20 * (i + 2));
        ruler.SetLyricY(i, -30 * (i + 2));
    }
    // A mark outside a numbered staff asks for record -1 or -2: nothing.
    const struct { int i, staffY, above, below, lyric; } records[] = {
        {-2, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {0, -200, 20, -40, -60}, {1, -300, 30, -60, -90}, {2, 0, 0, 0, 0},
    };
    for (const auto& r : records) {
        EXPECT_EQ(ruler.GetStaffY(r.i), r.staffY) << r.i;
        EXPECT_EQ(ruler.GetSpaceAbove(r.i), r.above) << r.i;
        EXPECT_EQ(ruler.GetSpaceBelow(r.i), r.below) << r.i;
        EXPECT_EQ(ruler.GetLyricY(r.i), r.lyric) << r.i;
    }
    // Sizing again keeps the records there are; new ones start at zero.
    ruler.Update(3);
    EXPECT_EQ(ruler.GetStaffY(1), -300);
    EXPECT_EQ(ruler.GetStaffY(2), 0);
    // Lyric counts read zero for a staff with a record and for indices 3 and 4, which lie past the
    // three records.
    EXPECT_EQ(ruler.GetLyricCount(0), 0);
    EXPECT_EQ(ruler.GetLyricCount(3), 0);
    EXPECT_EQ(ruler.GetLyricCount(4), 0);
}

TEST(StaffRuler, Systems) {
    MCStaffRuler ruler;
    // Touching system 0 uses one of the five slots there are at the start.
    ruler.GetSystem(0).y = 0;
    EXPECT_EQ(ruler.GetSystemCapacity(), 5);
    EXPECT_EQ(ruler.GetSystemsUsed(), 1);
    ruler.GetSystem(1).y = -3000;
    ruler.GetSystem(2).y = -6000;
    EXPECT_EQ(ruler.GetSystemsUsed(), 3);
    EXPECT_EQ(ruler.GetSystem(1).y, -3000);   // asking again takes nothing new
    EXPECT_EQ(ruler.GetSystemsUsed(), 3);
    // The first system whose top is not above y.
    const struct { int y, system; } finds[] = {{100, 0}, {0, 0}, {-1, 1}, {-3000, 1}, {-3500, 2}, {-7000, 0}};
    for (const auto& f : finds)
        EXPECT_EQ(ruler.FindSystem(f.y), f.system) << f.y;
    // Reaching index 5 goes past the five slots, so capacity grows to 10 and six systems are in
    // use.
    for (int n = 3; n <= 5; ++n)
        ruler.GetSystem(n);
    EXPECT_EQ(ruler.GetSystemCapacity(), 10);
    EXPECT_EQ(ruler.GetSystemsUsed(), 6);
}

TEST(StaffRuler, TextLevels) {
    // Letter paper: the printable top at -1440, the paper's at -720.
    const std::vector<int> initial = {-1440, -1260, -1260, -1260, -2880, -2880, -2880, -2880};
    EXPECT_EQ(Levels(MCStaffRuler()), initial);
    // AdjustTextLevels(n, h) lowers the levels after n in its group to level n minus h. For n = 0
    // and h = 500, levels 1 to 3 become -1440 - 500 = -1940. For n = 4 and h = 200, levels 5 and 6
    // become -3080 and level 7 stays. The cases n = 3 and n = 7 move nothing, and a height of 0
    // leaves every level as it was.
    const struct { int n, height; std::vector<int> levels; } cases[] = {
        {0, 500, {-1440, -1940, -1940, -1940, -2880, -2880, -2880, -2880}},
        {1, 300, {-1440, -1260, -1560, -1560, -2880, -2880, -2880, -2880}},
        {2, 0, initial},
        {3, 500, initial},
        {4, 200, {-1440, -1260, -1260, -1260, -2880, -3080, -3080, -2880}},
        {5, 200, {-1440, -1260, -1260, -1260, -2880, -2880, -3080, -2880}},
        {6, 200, {-1440, -1260, -1260, -1260, -2880, -2880, -2880, -3080}},
        {7, 500, initial},
        {200, 500, initial},
    };
    for (const auto& c : cases) {
        MCStaffRuler ruler;
        // The level index travels as a BYTE; 200 fits and lies past the last level, so it changes
        // nothing.
        ruler.AdjustTextLevels(static_cast<MCStaffRuler::BYTE>(c.n), c.height);
        EXPECT_EQ(Levels(ruler), c.levels) << c.n;
    }
    // An index past the last level reads zero.
    EXPECT_EQ(MCStaffRuler().GetTextLevel(8), 0);
}

// The levels follow the page as the score is drawn smaller and back, each
// time where a single change from the set size puts them: smaller, then
// smaller still, back to the set size and smaller again give the same
// levels, however often.
TEST(StaffRuler, TextLevelsReturnExactlyWhenTheSizeChangesBack) {
    MCStaffRuler ruler;
    ruler.AdjustTextLevels(1, 333);
    ruler.AdjustTextLevels(4, 217);
    const std::vector<int> set = Levels(ruler);
    ruler.SetUnitsPerInch(1725);
    const std::vector<int> smaller = Levels(ruler);
    EXPECT_NE(smaller, set);
    // At 1725 units per inch the top level scales from -1440 to -1440 * 1725 / 1440 = -1725.
    EXPECT_EQ(smaller[0], -1440 * 1725 / 1440);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Going through 2111 before 1440 checks that an intermediate size leaves no rounding
        // behind when the set size returns.
        ruler.SetUnitsPerInch(2111);
        ruler.SetUnitsPerInch(1440);
        EXPECT_EQ(Levels(ruler), set);
        ruler.SetUnitsPerInch(1725);
        EXPECT_EQ(Levels(ruler), smaller);
    }
}
