// The time-range action's place in the walk, its window, and the dirty list.
#include "notation/autonote/timerange.h"

#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "tests/notation/autonote/autonote_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using autonote_test::AutonoteTest;

// Records, for each element met, the place the walk noted.
class PlaceProbe : public ACTimeRange {
public:
    struct Place {
        ECConductor* conductor;
        ECBase* staff;
        ECBase* measure;
        ECBase* element;
    };
    int DoAction(ECBase* event) override {
        places[event] = {GetConductor(), GetStaff(), GetMeasure(), GetElement()};
        return AC_CONTINUE;
    }
    std::map<ECBase*, Place> places;
};

class TimeRangeTest : public AutonoteTest {
protected:
    void SetUp() override {
        AutonoteTest::SetUp();
        MakeStaves(1);
        MakeMeasures(2);
    }
};

TEST_F(TimeRangeTest, TheWalkNotesConductorStaffMeasureAndElement) {
    ECMeasure* bar = Bar(1, 4.0f);
    ECNote* note = PutNote(bar, 5.0f);
    PlaceProbe probe;
    probe.Apply(m_conductor);
    ASSERT_EQ(probe.places.count(note), 1u);
    const PlaceProbe::Place atNote = probe.places[note];
    EXPECT_EQ(atNote.conductor, m_conductor);
    EXPECT_EQ(atNote.staff, Staff(1));
    EXPECT_EQ(atNote.measure, bar);
    EXPECT_EQ(atNote.element, note);
    const PlaceProbe::Place atStaff = probe.places[Staff(1)];
    EXPECT_EQ(atStaff.measure, nullptr);
    EXPECT_EQ(atStaff.element, nullptr);
    const PlaceProbe::Place atBar = probe.places[bar];
    EXPECT_EQ(atBar.staff, Staff(1));
    EXPECT_EQ(atBar.element, nullptr);

    // Started at a measure, the walk keeps the conductor it was given.
    PlaceProbe fromBar;
    fromBar.SetConductor(m_conductor);
    fromBar.Apply(bar);
    EXPECT_EQ(fromBar.places[note].conductor, m_conductor);
    EXPECT_EQ(fromBar.places[note].staff, nullptr);
}

// The window [1, 2] over notes of the first bar; which display objects the
// dirty list reaches. A mark has no time: its note's time decides.
TEST_F(TimeRangeTest, DirtyListActsInsideTheWindowOnly) {
    ECMeasure* bar = Bar(1, 0.0f);
    const struct {
        float quarters;
        bool marked;
    } cases[] = {{0.5f, false}, {1.0f, true}, {1.5f, true}, {2.0f, true}, {2.5f, false}, {3.0f, false}};
    std::vector<ECNote*> notes;
    std::vector<ECAccidental*> marks;
    for (const auto& c : cases) {
        ECNote* note = PutNote(bar, c.quarters);
        auto* mark = new ECAccidental;
        note->AddChild(mark, SORTED);
        notes.push_back(note);
        marks.push_back(mark);
        Display(note, 1)->SetStemDirty(0);
        Display(mark, 1)->SetStemDirty(0);
    }
    ACSetDirty dirty(1);
    dirty.AddDirtyKind(DCctBase::DIRTY_STEM);
    dirty.SetTimeRange(MCTime(1.0f), MCTime(2.0f));
    dirty.Apply(bar);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(Display(notes[i])->StemDirty(), cases[i].marked ? 1 : 0) << cases[i].quarters;
        EXPECT_EQ(Display(marks[i])->StemDirty(), cases[i].marked ? 1 : 0) << cases[i].quarters;
    }
}

// The window [2, 3] over pedal marks of the staff: one begun before it is
// reached when it holds into the window (its end is drawn at a note there);
// a note held into the window is not (it is drawn where it begins).
TEST_F(TimeRangeTest, DirtyListReachesASpanBegunBeforeTheWindowThatEndsInIt) {
    const struct {
        float quarters;
        float length;
        bool marked;
    } cases[] = {{0.0f, 1.0f, false}, {1.0f, 1.0f, true}, {0.5f, 2.0f, true}, {2.5f, 4.0f, true}, {3.5f, 1.0f, false}};
    std::vector<ECPedal*> pedals;
    for (const auto& c : cases) {
        ECPedal* pedal = Put(Staff(1), new ECPedal(0, MCTime(c.length)), c.quarters);
        Display(pedal, 1)->SetPositionDirty(0);
        pedals.push_back(pedal);
    }
    ECNote* held = PutNote(Bar(1, 0.0f), 1.0f, 2.0f);
    Display(held, 1)->SetPositionDirty(0);
    ACSetDirty dirty(1);
    dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
    dirty.SetTimeRange(MCTime(2.0f), MCTime(3.0f));
    dirty.Apply(Staff(1));
    for (size_t i = 0; i < pedals.size(); ++i)
        EXPECT_EQ(Display(pedals[i])->PositionDirty(), cases[i].marked ? 1 : 0) << cases[i].quarters;
    EXPECT_EQ(Display(held)->PositionDirty(), 0);
}

TEST_F(TimeRangeTest, DirtyListSetsItsKindsAndPassesOverElementsWithoutDisplay) {
    ECMeasure* bar = Bar(1, 0.0f);
    ECNote* shown = PutNote(bar, 0.0f);
    ECNote* bare = PutNote(bar, 1.0f);
    DCctBase* display = Display(shown, 1);
    display->SetStateWord(0);
    // Repeats, out-of-range kinds, and more kinds than the room asked for.
    ACSetDirty dirty(1);
    for (uint8_t kind : {9, 8, 9, 12, 255, 0, 11})
        dirty.AddDirtyKind(kind);
    EXPECT_EQ(dirty.GetDirtyKindCount(), 7);
    dirty.Apply(bar);
    const struct {
        int kind;
        int set;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 1}, {9, 1}, {10, 0}, {11, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(display->IsDirtyKind(c.kind), c.set) << c.kind;
    EXPECT_EQ(bare->GetData(DK_NOTATION, 0), nullptr);   // none made
}

// A walk from the conductor passes over the bars well before the window
// without testing each element, and marks what a walk of the staff's own
// elements marks: the slur and the pedal of bar 1 that reach into the window
// (bar 5), nothing else of bar 1 or 2; of bar 4, the bar before the window,
// what its own test marks.
TEST_F(TimeRangeTest, DirtyListFromTheConductorMarksWhatTheStaffsWalkMarks) {
    MakeMeasures(6);
    ECMeasure* first = Bar(1, 0.0f);
    ECNote* slurred = PutNote(first, 1.0f);
    slurred->AddChild(new ECAccidental, SORTED);
    ECNote* inWindow = PutNote(Bar(1, 16.0f), 17.0f);
    auto* slur = Put(first, new ECSlur, 1.0f);
    slur->AddChild(slurred, SORTED);
    slur->AddChild(inWindow, SORTED);
    ECPedal* reaching = Put(first, new ECPedal(0, MCTime(16.5f)), 0.5f);
    ECPedal* ending = Put(first, new ECPedal(0, MCTime(2.0f)), 0.5f);
    ECNote* shortNote = PutNote(Bar(1, 4.0f), 5.0f);
    ECNote* held = PutNote(Bar(1, 12.0f), 14.0f, 4.0f);
    ECNote* early = PutNote(Bar(1, 16.0f), 15.9f);   // drawn in bar 5
    auto staffElements = [&]() {
        std::vector<ECBase*> all;
        std::function<void(ECBase*)> add = [&](ECBase* element) {
            all.push_back(element);
            if (MCEventList* children = element->GetChildren())
                for (POSITION pos = children->GetHeadPosition(); pos;)
                    add(children->GetNext(pos));
        };
        add(Staff(1));
        return all;
    };
    const std::vector<ECBase*> all = staffElements();
    auto marked = [&](auto&& walk) {
        for (ECBase* element : all)
            Display(element, 1)->SetPositionDirty(0);
        ACSetDirty dirty(1);
        dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
        dirty.SetTimeRange(MCTime(16.0f), MCTime(20.0f));
        walk(dirty);
        std::set<ECBase*> set;
        for (ECBase* element : all)
            if (Display(element)->PositionDirty())
                set.insert(element);
        return set;
    };
    const std::set<ECBase*> fromConductor = marked([&](ACSetDirty& dirty) { dirty.Apply(m_conductor); });
    const std::set<ECBase*> fromStaff = marked([&](ACSetDirty& dirty) { dirty.Apply(Staff(1)); });
    EXPECT_EQ(fromConductor, fromStaff);
    for (ECBase* element : {static_cast<ECBase*>(slur), static_cast<ECBase*>(reaching),
                            static_cast<ECBase*>(inWindow), static_cast<ECBase*>(early)})
        EXPECT_EQ(fromConductor.count(element), 1u) << element->GetClassType();
    for (ECBase* element : {static_cast<ECBase*>(slurred), static_cast<ECBase*>(ending),
                            static_cast<ECBase*>(shortNote), static_cast<ECBase*>(held),
                            static_cast<ECBase*>(first)})
        EXPECT_EQ(fromConductor.count(element), 0u) << element->GetClassType();
}

}  // namespace
