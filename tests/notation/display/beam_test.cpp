// Beams grouped and placed over notes on a treble staff: the common stem
// direction, the slant and the stem lengths at the ends, the secondary
// levels with their stubs, the stem ends laid on the beam, the tick span,
// and the archive form.
#include "notation/display/beam.h"

#include "tests/notation/display/beam_support.h"
#include "tests/notation/display/structure_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace beam_test;

// Aliases for the segment types that the level tables compare against. Column k of a level
// describes the segment from member k to the next member, so the last member's column is NONE
// because nothing follows it: four sixteenths give FULL, FULL, FULL, NONE.
constexpr int NONE = DCctBeam::SEGMENT_NONE;
constexpr int FULL = DCctBeam::SEGMENT_FULL;
constexpr int STUB_RIGHT = DCctBeam::SEGMENT_STUB_RIGHT;
constexpr int STUB_LEFT = DCctBeam::SEGMENT_STUB_LEFT;
using Bytes = std::vector<uint8_t>;

// -1 is not a note value, so the level test can tell this marker apart and add a rest in that slot
// instead of a note.
constexpr int REST = -1;   // in a list of values: an eighth rest

// Opens the grouping steps to the tests; it works on the beam event it is
// given as owner.
class BeamProbe : public DCctBeam {
public:
    // The owner must be set before Slant or BreakAt runs, because Members collects the children of
    // that event. Without an owner there is nothing to group.
    explicit BeamProbe(ECBase* owner) { SetOwner(owner); }
    // Gathers the members afresh on each call, so notes added to the staff before the call count.
    // The result is a set of SLANT_ flags: {60, 60, 60, 62} gives SLANT_REPEATED together with
    // SLANT_RISING.
    int Slant() { return FindBeamSlant(Members()); }
    // The break test works its examples through this. With 32nds of 32 ticks standing at ticks 0,
    // 32, 64 and 96, ticks 96 breaks before the last member, so column 2 turns to NONE. Ticks 64
    // breaks before the third member instead, so column 1 turns to NONE.
    void BreakAt(int ticks, BYTE levels) { BreakFullBeam(Members(), ticks, levels); }

private:
    // NOTES_ONLY leaves rests out, so the member indexes match the order in which notes were
    // added.
    std::vector<ECBase*> Members() {
        std::vector<ECBase*> members;
        FindBeamChildren(members, NOTES_ONLY);
        return members;
    }
};

// Keeps the order of the notes given, so the result compares directly with the expected vectors of
// the stem-length tests.
std::vector<int> StemLengths(const std::vector<DCctNote*>& notes) {
    std::vector<int> lengths;
    for (DCctNote* note : notes)
        lengths.push_back(note->GetStemLength());
    return lengths;
}

// ---- values --------------------------------------------------------------------------

TEST(BeamValuesTest, BeamsPerValueSecondaryStepsAndFractions) {
    // Values are in ticks: the tick-range test shows an eighth is 128 and a sixteenth 64. A dotted
    // value gets the beam count of its undotted value, so 192 counts as 128 and 96 as 64.
    // AdjustForSecondary, however, gives 0 for 96 but 2 for 64.
    const struct {
        int value, beams, secondary;
    } values[] = {
        {0, 0, 0},      {1024, 0, 0}, {256, 0, 0}, {192, 1, 0}, {128, 1, 0}, {96, 2, 0},
        {64, 2, 2},     {32, 3, 3},   {16, 4, 4},  {8, 5, 5},   {4, 6, 0},
    };
    for (const auto& c : values) {
        EXPECT_EQ(DCctBeam::NumberOfBeams(c.value), c.beams) << c.value;
        EXPECT_EQ(DCctBeam::AdjustForSecondary(c.value), c.secondary) << c.value;
    }
    // IsFraction holds in either order for a value and a third of it, such as 192 and 64 or 96 and
    // 32. It is false for equal values, for a plain halving such as 128 and 64, and for 192 and
    // 32.
    const struct {
        int a, b;
        bool fraction;
    } pairs[] = {
        {192, 64, true}, {64, 192, true}, {96, 32, true}, {128, 64, false}, {64, 64, false}, {192, 192, false},
        {192, 32, false},
    };
    for (const auto& c : pairs)
        EXPECT_EQ(DCctBeam::IsFraction(c.a, c.b), c.fraction) << c.a << " " << c.b;
}

// ---- stem direction ---------------------------------------------------------------------

struct Member {
    // Key 71 is the one the direction cases treat as the middle line, where a note gets no vote.
    int key;
    int direction;
    // Nonzero marks the direction as the user's own, which grouping leaves in place wherever it
    // disagrees with the group.
    int override = 0;
};

TEST(BeamDirectionTest, AgreedOverridesElseTheVote) {
    const struct {
        const char* name;
        std::vector<Member> members;
        int expected;
    } cases[] = {
        {"three up, two down", {{60, UP}, {62, UP}, {64, UP}, {74, DOWN}, {76, DOWN}}, UP},
        {"two-two, the farthest below", {{60, UP}, {62, UP}, {74, DOWN}, {76, DOWN}}, UP},
        {"two-two, the farthest above", {{65, UP}, {67, UP}, {74, DOWN}, {81, DOWN}}, DOWN},
        {"two-two, as far both ways, more above", {{64, UP}, {78, DOWN}, {72, UP}, {74, DOWN}}, DOWN},
        {"two-two, as far both ways, balanced", {{64, UP}, {78, DOWN}, {65, UP}, {76, DOWN}}, UP},
        {"notes on the middle line have no vote", {{71, DOWN}, {71, DOWN}, {64, UP}}, UP},
        {"the only override asks down", {{60, UP}, {62, UP}, {64, DOWN, 1}, {65, UP}}, DOWN},
        {"overrides agree", {{60, DOWN, 1}, {62, UP}, {64, DOWN, 1}}, DOWN},
        {"overrides disagree: the vote", {{60, UP, 1}, {62, UP}, {74, DOWN, 1}, {76, DOWN}, {77, DOWN}}, DOWN},
    };
    // Each case builds a fresh staff, so no grouping state carries over from the case before.
    for (const auto& c : cases) {
        BeamStaff staff;
        std::vector<DCctNote*> notes;
        for (const Member& m : c.members)
            notes.push_back(staff.AddNote(m.key, EIGHTH, m.direction, m.override));
        // A trailing eighth rest is added so the test can check that rests take the group's
        // direction.
        DCctNotate* rest = staff.AddRest(EIGHTH);
        staff.Group();
        for (size_t i = 0; i < notes.size(); ++i) {
            // The user's own direction stays where it disagrees.
            const int expected = c.members[i].override ? c.members[i].direction : c.expected;
            EXPECT_EQ(notes[i]->GetStemDirection(), expected) << c.name << ", member " << i;
            // In every case the stem side is 1 minus the direction the note ends up with, whether
            // that is its own overriding direction or the group's.
            EXPECT_EQ(notes[i]->GetStemSide(), c.members[i].override ? 1 - expected : 1 - c.expected) << c.name;
        }
        EXPECT_EQ(rest->GetStemDirection(), c.expected) << c.name << ": rests follow the group";
    }
}

// ---- slant and stem lengths -------------------------------------------------------------

TEST(BeamSlantTest, LevelRisingFallingAndRepeatedFigures) {
    const struct {
        std::vector<int> keys;
        int slant;
    } cases[] = {
        {{67, 67, 67, 67}, DCctBeam::SLANT_REPEATED},
        {{67, 72, 60, 67}, DCctBeam::SLANT_REPEATED},
        {{60, 60, 60, 62}, DCctBeam::SLANT_REPEATED | DCctBeam::SLANT_RISING},
        {{60, 62, 64, 65}, DCctBeam::SLANT_RISING},
        {{65, 64, 62, 60}, DCctBeam::SLANT_FALLING},
        {{62, 60, 62, 60, 62, 60}, DCctBeam::SLANT_REPEATED | DCctBeam::SLANT_FALLING},
        {{60, 62}, DCctBeam::SLANT_RISING},   // two members are no figure
        {{60, 62, 64, 60, 62}, DCctBeam::SLANT_RISING},
    };
    // Slant needs no Group call: the probe reads the members straight from the staff's event.
    for (const auto& c : cases) {
        BeamStaff staff;
        staff.AddNotes(c.keys);
        // The probe takes the staff's event as its owner, so it sees exactly the notes just added.
        BeamProbe probe(staff.event);
        EXPECT_EQ(probe.Slant(), c.slant) << ::testing::PrintToString(c.keys);
    }
}

TEST(BeamStemLengthTest, EndsOfTheGroup) {
    // Lengths are in the units that SetStemLength takes. 7 is the length that equal eighths on one
    // pitch keep unchanged.
    const struct {
        const char* name;
        std::vector<int> keys;
        std::vector<int> values;
        int direction;
        std::vector<int> lengths;
    } cases[] = {
        {"four eighths on one pitch keep their stems", {67, 67, 67, 67}, {}, UP, {7, 7, 7, 7}},
        {"repeated figure: the first reaches the last's level", {60, 60, 60, 62}, {}, UP, {8, 7, 7, 7}},
        {"a 32nd in the group: eighths and sixteenths one step longer",
         {67, 67, 67, 67}, {32, 128, 64, 32}, UP, {9, 8, 8, 9}},
        {"wide rise: the low end reaches over the span", {60, 69}, {}, UP, {9, 5}},
        {"wide rise in sixteenths", {60, 69}, {64, 64}, UP, {11, 7}},
        {"far above the staff: the stems reach the middle line", {84, 88}, {}, DOWN, {9, 10}},
        // (The low note's stem reaches the middle line, as the measure gives
        // it, until the beam's placing sets it on the line.)
        {"falling with a far low note in between", {67, 55, 64}, {}, UP, {8, 9, 9}},
        {"narrow fall", {67, 64}, {}, UP, {7, 7}},
    };
    // An empty values list means every member is an eighth.
    for (const auto& c : cases) {
        BeamStaff staff;
        std::vector<DCctNote*> notes;
        for (size_t i = 0; i < c.keys.size(); ++i)
            notes.push_back(staff.AddNote(c.keys[i], c.values.empty() ? EIGHTH : c.values[i], c.direction));
        staff.Group();
        EXPECT_EQ(StemLengths(notes), c.lengths) << c.name;
    }
}

// A grace note's steps are smaller: the distances to the extreme count at
// full size, so its stem reaches further in steps.
TEST(BeamStemLengthTest, GraceStartScalesTheDistances) {
    BeamStaff staff;
    std::vector<DCctNote*> notes = staff.AddNotes({67, 55, 64});
    notes[2]->SetGrace(1);   // the end the beam starts from on a fall
    staff.Group();
    // p = 5 and q = 2 steps become 7 and 2 at 70 per cent (the low note
    // in between reaches the middle line).
    EXPECT_EQ(StemLengths(notes), (std::vector<int>{10, 9, 11}));
}

// A user's stem length is never changed by the beam.
TEST(BeamStemLengthTest, UserLengthsStay) {
    // In the wide rise {60, 69} the beam would give 9 and 5. The user's 12 replaces the 9, and the
    // high end still gets 5, so the other end is not re-balanced around it.
    BeamStaff staff;
    std::vector<DCctNote*> notes = staff.AddNotes({60, 69});
    notes[0]->SetStemLength(12, 0, 1);
    staff.Group();
    EXPECT_EQ(StemLengths(notes), (std::vector<int>{12, 5}));
}

// ---- secondary levels ---------------------------------------------------------------------

TEST(BeamLevelsTest, SegmentTypesOfTheSecondaryLevels) {
    // The expected rows start at level 1, because level 0, the primary beam, has no row here.
    const struct {
        const char* name;
        std::vector<int> values;
        std::vector<std::vector<int>> levels;   // levels 1 and up
    } cases[] = {
        {"eighths: no secondary level", {128, 128, 128}, {}},
        {"dotted eighth, sixteenth: stub ending at the sixteenth", {128, 64}, {{STUB_LEFT, NONE}}},
        {"sixteenth, dotted eighth: stub from the sixteenth", {64, 128}, {{STUB_RIGHT, NONE}}},
        {"four sixteenths", {64, 64, 64, 64}, {{FULL, FULL, FULL, NONE}}},
        {"eighth, two sixteenths", {128, 64, 64}, {{NONE, FULL, NONE}}},
        {"sixteenth, eighth, sixteenth", {64, 128, 64}, {{STUB_RIGHT, STUB_LEFT, NONE}}},
        {"two eighths, two sixteenths", {128, 128, 64, 64}, {{NONE, NONE, FULL, NONE}}},
        {"eighth, 32nd", {128, 32}, {{STUB_LEFT, NONE}, {STUB_LEFT, NONE}}},
        {"sixteenth, two 32nds", {64, 32, 32}, {{FULL, FULL, NONE}, {NONE, FULL, NONE}}},
        {"a rest inside sixteenths", {64, REST, 64}, {{FULL, NONE}}},
    };
    for (const auto& c : cases) {
        BeamStaff staff;
        // Each REST becomes a sixteenth rest. Rests are not members, so the row for "a rest inside
        // sixteenths" has only two columns.
        for (int value : c.values)
            if (value == REST)
                staff.AddRest(SIXTEENTH);
            else
                staff.AddNote(67, value);
        staff.Group();
        // One level more than the rows, for the primary beam. Its flag is expected to be 0 and
        // each secondary flag 1.
        ASSERT_EQ(staff.beam->GetLevels().size(), c.levels.size() + 1) << c.name;
        EXPECT_EQ(staff.beam->GetLevels()[0].flag, 0) << c.name;
        for (size_t level = 1; level <= c.levels.size(); ++level) {
            EXPECT_EQ(staff.beam->GetLevels()[level].flag, 1) << c.name;
            EXPECT_EQ(staff.Types(static_cast<int>(level)), c.levels[level - 1]) << c.name << ", level " << level;
        }
    }
}

// Secondary beams broken before each member on a beat boundary, from the
// level the second argument's quarterings give.
TEST(BeamLevelsTest, BreakFullBeamAtBoundaries) {
    const struct {
        int ticks;
        BYTE levels;
        std::vector<int> level1, level2;
    } cases[] = {
        {64, 0, {FULL, NONE, FULL, NONE}, {FULL, NONE, FULL, NONE}},
        {64, 16, {FULL, FULL, FULL, NONE}, {FULL, NONE, FULL, NONE}},   // from level 2
        {96, 3, {FULL, FULL, NONE, NONE}, {FULL, FULL, NONE, NONE}},
        {0, 3, {FULL, FULL, FULL, NONE}, {FULL, FULL, FULL, NONE}},     // no boundary
    };
    for (const auto& c : cases) {
        BeamStaff staff;
        // Four 32nds give a primary beam and two secondary levels, hence the assertion of three
        // levels below.
        staff.AddNotes({67, 67, 67, 67}, THIRTYSECOND);
        BeamProbe probe(staff.event);
        // Group must run before BreakAt, because it builds the levels that the break then edits.
        probe.Group(staff.Conductor(), staff.Staff());
        ASSERT_EQ(probe.GetLevels().size(), 3u);
        probe.BreakAt(c.ticks, c.levels);
        for (int level : {1, 2}) {
            std::vector<int> types;
            for (const DCctBeam::Column& column : probe.GetLevels()[static_cast<size_t>(level)].columns)
                types.push_back(column.type);
            EXPECT_EQ(types, level == 1 ? c.level1 : c.level2) << c.ticks << "/" << int(c.levels) << ", level " << level;
        }
    }
}

// The eighth and sixteenth notes are the only members. Levels follow the shortest member, a
// sixteenth, giving two levels, and the 32nd rest adds none.
TEST(BeamLevelsTest, MemberCountAndLevelsFromTheShortestValue) {
    BeamStaff staff;
    staff.AddNote(67, EIGHTH);
    staff.AddRest(THIRTYSECOND);   // rests are no members and set no level
    staff.AddNote(67, SIXTEENTH);
    staff.Group();
    EXPECT_EQ(staff.beam->GetMemberCount(), 2);
    ASSERT_EQ(staff.beam->GetLevels().size(), 2u);
    EXPECT_EQ(staff.beam->GetLevels()[1].columns.size(), 2u);
    // Grouping clears the dirty mark, so a later Place keeps this table.
    EXPECT_EQ(staff.beam->IsDirty(), 0);
}

// ---- placing -----------------------------------------------------------------------------------

// The stem end of each member on the line through the outer two.
TEST(BeamPositionTest, StemEndsOnTheBeamAndSecondaryLevelsAlongIt) {
    // Placing is checked for both stem directions on the same rising notes.
    for (int direction : {UP, DOWN}) {
        BeamStaff staff;
        std::vector<DCctNote*> notes = staff.AddNotes({64, 67, 65, 69}, SIXTEENTH, direction);
        ASSERT_EQ(staff.Place(), 1);
        const auto& levels = staff.beam->GetLevels();
        ASSERT_EQ(levels.size(), 2u);
        const CPoint first = notes.front()->GetStemPosition();
        const CPoint last = notes.back()->GetStemPosition();
        EXPECT_EQ(levels[0].columns.front().point, first);
        EXPECT_EQ(levels[0].columns.back().point, last);
        EXPECT_NE(first.y, last.y) << "a rising group slants";
        // The slope comes from the two outer stem ends. Each inner stem end is then expected on
        // that line, with the offset truncated to an int.
        const double slope = static_cast<double>(last.y - first.y) / (last.x - first.x);
        EXPECT_DOUBLE_EQ(levels[0].slope, slope);
        // The first secondary level lies three quarters of staff.h from the primary: toward
        // negative y for UP stems and positive y for DOWN.
        const int apart = (direction == DOWN ? 1 : -1) * staff.h * 3 / 4;
        for (size_t k = 0; k < notes.size(); ++k) {
            const CPoint end = notes[k]->GetStemPosition();
            EXPECT_EQ(end.y, first.y + static_cast<int>(slope * (end.x - first.x))) << direction << ", " << k;
            EXPECT_EQ(levels[0].columns[k].point, end);
            EXPECT_EQ(levels[1].columns[k].point, CPoint(end.x, end.y + apart)) << direction << ", " << k;
            EXPECT_EQ(notes[k]->GetFlag(), 0) << "beamed notes carry no flag";
        }
        EXPECT_DOUBLE_EQ(levels[1].slope, slope);
        EXPECT_EQ(staff.beam->GetDirection(), direction);
        // After placing, the beam's direction reads as fixed, and its position is the first
        // member's stem end.
        EXPECT_EQ(staff.beam->GetDirectionOverride(), 1);
        EXPECT_EQ(staff.beam->GetPosition(), first);
        EXPECT_EQ(staff.beam->PositionDirty(), 0);
        EXPECT_EQ(staff.beam->FrameDirty(), 0);
    }
}

// A repeated figure makes the beam level: slope 0 and one shared y for every stem end.
TEST(BeamPositionTest, RepeatedFigureLiesLevel) {
    BeamStaff staff;
    std::vector<DCctNote*> notes = staff.AddNotes({60, 60, 60, 62});
    ASSERT_EQ(staff.Place(), 1);
    EXPECT_EQ(staff.beam->GetLevels()[0].slope, 0.0);
    for (DCctNote* note : notes)
        EXPECT_EQ(note->GetStemPosition().y, notes[0]->GetStemPosition().y);
}

// When flared, the secondary level is not laid along the primary: its slope stays 0 and its
// columns stay at the origin.
TEST(BeamPositionTest, FlaredSecondaryLevelsKeepTheirOwnLine) {
    BeamStaff staff;
    staff.AddNotes({64, 67, 65, 69}, SIXTEENTH);
    staff.beam->SetFlared(1, 0);
    ASSERT_EQ(staff.Place(), 1);
    const auto& levels = staff.beam->GetLevels();
    EXPECT_NE(levels[0].slope, 0.0);
    EXPECT_EQ(levels[1].slope, 0.0);
    for (const DCctBeam::Column& column : levels[1].columns)
        EXPECT_EQ(column.point, CPoint(0, 0));
}

TEST(BeamPositionTest, NothingToPlaceOrNothingToGroupBy) {
    {
        BeamStaff staff;
        staff.AddRest(EIGHTH);
        EXPECT_EQ(staff.Place(), 0) << "rests alone are no beam";
    }
    {
        // No meter can be found before the start of the piece.
        BeamStaff staff;
        staff.AddNotes({67, 67});
        // A time before the piece starts finds no meter. Place still returns 1, but no levels are
        // built, and the beam stays dirty so that it is grouped later.
        const MCTime before(-1.0f);
        staff.event->SetTime(&before);
        EXPECT_EQ(staff.Place(), 1);
        EXPECT_TRUE(staff.beam->GetLevels().empty());
        EXPECT_EQ(staff.beam->IsDirty(), 1) << "grouped again once the meter is there";
    }
    {
        BeamStaff staff;
        staff.AddNotes({67, 67});
        // Grouping with a null staff finds no clef, builds no levels and leaves the beam dirty.
        staff.beam->Group(staff.Conductor(), nullptr);
        EXPECT_TRUE(staff.beam->GetLevels().empty()) << "no staff, no clef";
        EXPECT_EQ(staff.beam->IsDirty(), 1);
    }
}

// Positioning regroups only a dirty beam; a clean one keeps its table.
TEST(BeamPositionTest, OnlyADirtyBeamIsRegrouped) {
    // Two sixteenths give two levels. Turning them into eighths does not change the table until
    // SetDirty forces a regroup, which then gives one level.
    BeamStaff staff;
    std::vector<DCctNote*> notes = staff.AddNotes({67, 67}, SIXTEENTH);
    ASSERT_EQ(staff.Place(), 1);
    ASSERT_EQ(staff.beam->GetLevels().size(), 2u);
    for (DCctNote* note : notes)
        note->SetValue(EIGHTH, 0);
    ASSERT_EQ(staff.Place(), 1);
    EXPECT_EQ(staff.beam->GetLevels().size(), 2u);
    staff.beam->SetDirty(1);
    ASSERT_EQ(staff.Place(), 1);
    EXPECT_EQ(staff.beam->GetLevels().size(), 1u);
}

// ---- tick span -----------------------------------------------------------------------------------

TEST(BeamTickRangeTest, FromTheFirstMembersStartToTheLastMembersEnd) {
    {
        // Worked sum: 128 + 128 + 64 = 320 ticks.
        BeamStaff staff;
        staff.AddNote(67, EIGHTH);
        staff.AddNote(67, EIGHTH);
        staff.AddNote(67, SIXTEENTH);
        EXPECT_EQ(staff.beam->GetTickRange(), 320);
    }
    {
        // Only the eighth and sixteenth notes count: 128 + 64 = 192.
        BeamStaff staff;
        staff.AddRest(EIGHTH);
        staff.AddNote(67, EIGHTH);
        staff.AddNote(67, SIXTEENTH);
        staff.AddRest(SIXTEENTH);
        EXPECT_EQ(staff.beam->GetTickRange(), 192) << "rests at either end are not members";
    }
    {
        BeamStaff staff;
        // An empty staff has no members, so the span is 0.
        EXPECT_EQ(staff.beam->GetTickRange(), 0);
    }
    DCctBeam beam;
    // Set explicitly, the first and last ticks are read back as given.
    beam.SetTickRange(512, 1024);
    WORD first = 0;
    WORD last = 0;
    beam.GetTickRange(&first, &last);
    EXPECT_EQ(first, 512);
    EXPECT_EQ(last, 1024);
}

// ---- beam word and archive -------------------------------------------------------------------------

TEST(BeamWordTest, DirectionKeepsTheUsersChoice) {
    // The second argument of SetDirection is the override. 1 fixes the direction, and after that a
    // call with 0 or 2 leaves it unchanged; only another call with 1 changes it. A direction of 1
    // is down, as the archive test shows.
    DCctBeam beam;
    beam.SetDirection(1, 0);
    EXPECT_EQ(beam.GetDirection(), 1);
    beam.SetDirection(0, 1);
    EXPECT_EQ(beam.GetDirectionOverride(), 1);
    beam.SetDirection(1, 0);
    EXPECT_EQ(beam.GetDirection(), 0) << "ignored once fixed";
    beam.SetDirection(1, 2);
    EXPECT_EQ(beam.GetDirection(), 0) << "only 1 overrides";
    beam.SetDirection(1, 1);
    EXPECT_EQ(beam.GetDirection(), 1);
}

// The beam stores a 4-byte word after the base part, low byte first: the direction down and fixed
// shows as 0x0C in the first byte, and the flare direction as 0x01 in the second.
TEST(BeamArchiveTest, TailIsTheBeamWord) {
    const struct {
        const char* name;
        void (*set)(DCctBeam&);
        Bytes tail;
    } cases[] = {
        {"new", [](DCctBeam&) {}, {0, 0, 0, 0}},
        {"direction down, fixed", [](DCctBeam& b) { b.SetDirection(1, 1); }, {0x0C, 0, 0, 0}},
        {"break secondary", [](DCctBeam& b) { b.SetBreakSecondary(1, 0); }, {0x20, 0, 0, 0}},
        {"beam rests", [](DCctBeam& b) { b.SetBeamRests(1, 0); }, {0x40, 0, 0, 0}},
        {"flare", [](DCctBeam& b) { b.SetFlared(1, 0); }, {0x80, 0, 0, 0}},
        {"flare direction", [](DCctBeam& b) { b.SetFlaredDirection(1, 0); }, {0, 0x01, 0, 0}},
        {"midway", [](DCctBeam& b) { b.SetMidwayBeam(1, 0); }, {0, 0x02, 0, 0}},
        {"user", [](DCctBeam& b) { b.SetUser(1); }, {0, 0x04, 0, 0}},
    };
    DCctBase head;
    // Measures what a plain DCctBase stores, so that whatever follows it is the beam's own part.
    const size_t headSize = StoredBytes(&head).size();
    for (const auto& c : cases) {
        DCctBeam beam;
        c.set(beam);
        const Bytes bytes = StoredBytes(&beam);
        ASSERT_EQ(bytes.size(), headSize + 4) << c.name;
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(headSize), bytes.end()), c.tail) << c.name;
    }
}

TEST(BeamArchiveTest, LoadedBeamHasNoLevelsUntilPlaced) {
    DCctBeam saved;
    saved.SetBeamRests(1, 0);
    Bytes bytes = StoredBytes(&saved);
    // Bits the beam does not use are read as 0.
    bytes[bytes.size() - 4] |= 0x03;
    bytes[bytes.size() - 2] = 0xFF;
    bytes[bytes.size() - 1] = 0xFF;

    BeamStaff staff;
    staff.AddNotes({67, 69}, SIXTEENTH);
    ASSERT_EQ(staff.Place(), 1);
    ASSERT_EQ(staff.beam->GetLevels().size(), 2u);
    LoadBytes(staff.beam, bytes);
    // Loading does not restore the owner, and Place needs it to find the members.
    staff.beam->SetOwner(staff.event);   // the document reader links the owner
    EXPECT_EQ(staff.beam->GetBeamWord(), 0x40u);
    EXPECT_TRUE(staff.beam->GetLevels().empty());
    // A loaded beam starts with no members and marked dirty, so the next Place regroups it and
    // rebuilds the levels.
    EXPECT_EQ(staff.beam->GetMemberCount(), 0);
    EXPECT_EQ(staff.beam->IsDirty(), 1);
    ASSERT_EQ(staff.Place(), 1);
    EXPECT_EQ(staff.beam->GetLevels().size(), 2u);
    EXPECT_EQ(staff.beam->GetBeamRests(), 1);

    // A tail one byte short makes the load throw CArchiveException.
    Bytes shortened = bytes;
    shortened.pop_back();
    DCctBeam cut;
    EXPECT_THROW(LoadBytes(&cut, shortened), CArchiveException);
}

TEST(BeamArchiveTest, CopyTakesTheLookButNotTheWorkingState) {
    DCctBeam source;
    source.SetDirection(1, 1);
    source.SetBreakSecondary(1, 0);
    source.SetBeamRests(1, 0);
    source.SetFlared(1, 0);
    source.SetFlaredDirection(1, 0);
    source.SetMidwayBeam(1, 0);
    source.SetUser(1);
    source.SetTickRange(10, 20);
    DCctBeam copy(source);
    // The copy's word is expected to hold exactly these bits, while its tick range reads 0 and its
    // levels are empty.
    EXPECT_EQ(copy.GetBeamWord(), 0x04u | 0x20u | 0x40u | 0x80u | 0x200u | 0x400u);
    WORD first = 1;
    WORD last = 1;
    copy.GetTickRange(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(copy.GetLevels().empty());
    // The copy also reports positioning type 2.
    EXPECT_EQ(copy.PositioningType(), 2);
}

}  // namespace
