// The program's states: how each is delivered by default, the edit mode and
// its prototype event, the preference state's selection colour, selections
// (order, mirrors, types, equality) and the living counts of status and time
// states.
#include "model/appstates.h"

#include "model/editstates.h"
#include "model/performance.h"
#include "platform/core/profile.h"
#include "tests/model/actions_test.h"
#include "tests/model/states_test.h"
#include "tests/platform/messaging_support.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using actiontest::NamesOf;
using actiontest::TestTree;
using messaging_test::PumpUntil;

namespace {

// The class alone does not decide delivery: the two SCEventEdit cases differ only in their code,
// and one is synchronous while the other is asynchronous.
TEST(AppStates, EachKindHasItsDeliveryDefault) {
    ECBase* none = nullptr;
    const struct {
        const char* name;
        std::unique_ptr<SCBase> state;
        int asynchronous;
    } cases[] = {
        {"file", std::make_unique<SCFile>(STATE_FILE_OPENED), 0},
        {"file ()", std::make_unique<SCFile>(), 0},
        {"selection", std::make_unique<SCSelection>(STATE_SELECTION_ADD, none), 0},
        {"edit 1200", std::make_unique<SCEventEdit>(STATE_EVENTS_EDITED), 0},
        {"edit 1201", std::make_unique<SCEventEdit>(STATE_EDIT_DONE), 1},
        {"command", std::make_unique<SCCommand>(STATE_COMMAND_ABORTED), 1},
        {"mode", std::make_unique<SCMode>(STATE_MODE_SELECT), 1},
        {"prefs", std::make_unique<SCPrefs>(), 1},
        {"status", std::make_unique<SCStatus>(STATE_STATUS_TEXT), 1},
        {"time", std::make_unique<SCTime>(STATE_TIME_POSITION, MCTime(2.0f)), 1},
    };
    // The case name is streamed so that a failure shows which state kind broke.
    for (const auto& c : cases)
        EXPECT_EQ(c.state->IsAsynchronous(), c.asynchronous) << c.name;
    // The default constructors fill in a code or time: prefs default to changed, a selection to
    // clear, and a time to MCTime::TimeNull.
    EXPECT_EQ(SCPrefs().GetCode(), unsigned{STATE_PREFS_CHANGED});
    EXPECT_EQ(SCSelection().GetCode(), unsigned{STATE_SELECTION_CLEAR});
    EXPECT_TRUE(SCTime().GetTime() == MCTime::TimeNull());
}

// ---- modes ----------------------------------------------------------------------

class ModeTest : public ::testing::Test {
protected:
    // The mode and the event function are static and shared by every SCMode, so each test puts
    // back select mode and no function for the next one.
    void TearDown() override {
        SCMode::SetMode(STATE_MODE_SELECT);
        SCMode::SetEventFunc(nullptr, nullptr);
    }
};

// Installed as the mode's event function with the clef as its data, so GetEvent can only return
// that clef, and only when SCMode calls it.
ECBase* Prototype(void* data) {
    return static_cast<ECBase*>(data);
}

// Construction alone writes the static mode and destruction never restores it; a
// default-constructed SCMode writes 0.
TEST_F(ModeTest, ConstructingAModeSetsItEvenWhenNeverApplied) {
    {
        SCMode insert(STATE_MODE_INSERT);
        EXPECT_EQ(SCMode::GetMode(), STATE_MODE_INSERT);
    }
    EXPECT_EQ(SCMode::GetMode(), STATE_MODE_INSERT);   // deleting changes nothing
    SCMode none;
    EXPECT_EQ(SCMode::GetMode(), 0);
}

// Only insert mode with an installed function yields the prototype; select, erase, or insert with
// a null function all give nullptr.
TEST_F(ModeTest, ThePrototypeEventIsGivenOnlyInInsertModeWithAFunction) {
    TestTree tree;
    ECBase* clef = tree.Add("clef", ET_CLEF);
    const struct {
        int mode;
        bool installed;
        bool given;
    } cases[] = {
        {STATE_MODE_SELECT, true, false}, {STATE_MODE_INSERT, true, true},
        {STATE_MODE_ERASE, true, false},  {STATE_MODE_INSERT, false, false},
    };
    for (const auto& c : cases) {
        // Reinstalled on every case so that a null function from one case does not carry into the
        // next.
        SCMode::SetEventFunc(c.installed ? &Prototype : nullptr, clef);
        SCMode mode(c.mode);
        EXPECT_EQ(SCMode::GetEvent(), c.given ? clef : nullptr) << c.mode << " " << c.installed;
    }
}

// ---- preferences ----------------------------------------------------------------

TEST(SCPrefs, ReloadsTheSelectionColourOnlyOnPreferencesChanged) {
    // The selection colour is static, so the starting value is saved and restored at the end to
    // keep other tests unaffected.
    const uint32_t before = SCSelection::GetColor();
    // With no stored value a preferences-changed reload gives the default 65280; a stored "255"
    // gives 255; any other code leaves the sentinel 12345 untouched.
    const struct {
        const char* stored;   // nullptr: absent
        unsigned code;
        uint32_t expected;
    } cases[] = {
        {nullptr, STATE_PREFS_CHANGED, 65280},
        {"255", STATE_PREFS_CHANGED, 255},
        {"255", STATE_MODE_SELECT, 12345},   // another code: left alone
    };
    for (const auto& c : cases) {
        // Deleting the key first makes every case start from an absent value, whatever the
        // previous case wrote.
        CProfile::Application().DeleteKey("Settings\\Color", "Selection");
        if (c.stored)
            WriteProfileString("Settings\\Color", "Selection", c.stored);
        // 12345 is a sentinel: if the colour still equals it afterwards, DoState did not reload.
        SCSelection::SetColor(12345);
        // DoState runs the state in place and synchronously, so the colour can be checked right
        // away.
        SCPrefs(c.code).DoState();
        EXPECT_EQ(SCSelection::GetColor(), c.expected) << (c.stored ? c.stored : "(absent)");
    }

    // Applied without a performance, as the preference pages do.
    WriteProfileString("Settings\\Color", "Selection", "16711680");
    (new SCPrefs)->Apply(nullptr);
    // Apply hands over a heap-allocated, asynchronous state, so the colour changes only once
    // messages are pumped.
    EXPECT_TRUE(PumpUntil([] { return SCSelection::GetColor() == 16711680u; }));

    // Removes the value written above and restores the colour saved at the start.
    CProfile::Application().DeleteKey("Settings\\Color", "Selection");
    SCSelection::SetColor(before);
}

// ---- selections -----------------------------------------------------------------

std::map<ECBase*, ECBase*> s_shows;
// Stands in as the mirror resolver: it maps a mirror to the event it shows and returns null for
// anything not in s_shows.
ECBase* ShownBy(ECBase* mirror) {
    auto found = s_shows.find(mirror);
    return found != s_shows.end() ? found->second : nullptr;
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous resolver is kept so TearDown can put it back; the resolver is global to
        // MCEventList.
        m_previous = MCEventList::SetMirrorResolver(&ShownBy);
        // Notes at times 1 to 3, a clef at 0 and a mirror at 4, so that sorting and mirror
        // resolution can be seen in the names.
        tree.Add("N1", ET_NOTE, nullptr, 1.0f);
        tree.Add("N2", ET_NOTE, nullptr, 2.0f);
        tree.Add("N3", ET_NOTE, nullptr, 3.0f);
        tree.Add("C", ET_CLEF, nullptr, 0.0f);
        tree.Add("X", ET_MIRROR, nullptr, 4.0f);
        // X is made to show C, so resolving a selection holding X yields C.
        s_shows = {{tree["X"], tree["C"]}};
    }
    void TearDown() override {
        MCEventList::SetMirrorResolver(m_previous);
        s_shows.clear();
    }

    TestTree tree;

private:
    MCEventList::MirrorResolver m_previous = nullptr;
};

TEST_F(SelectionTest, HoldsEachEventOnceInTimeOrder) {
    SCSelection selection(STATE_SELECTION_REPLACE, tree["N3"]);
    for (const char* name : {"N1", "N3", "N2"})
        selection.AddToSelection(tree[name]);
    // Adding a null event is ignored; the list below still names only the three notes.
    selection.AddToSelection(static_cast<ECBase*>(nullptr));
    EXPECT_EQ(NamesOf(selection.GetEvents(0)), "N1 N2 N3");
    // Removing an event releases exactly the one reference the selection held on it.
    const int refs = tree["N2"]->GetRefCount();
    selection.RemoveFromSelection(tree["N2"]);
    EXPECT_EQ(tree["N2"]->GetRefCount(), refs - 1);
    // A selection may be asked to remove its own events.
    selection.RemoveFromSelection(&selection.GetEvents(0));
    EXPECT_TRUE(selection.IsEmpty());
}

// The untimed U1 sorts before every timed note, and each duplicate in the added list is skipped,
// as is N2, which is already held.
TEST_F(SelectionTest, AListAddsEachEventNotHeldOnceInTimeOrder) {
    tree.AddUntimed("U1");
    SCSelection selection(STATE_SELECTION_ADD, tree["N2"]);
    MCEventList adding;
    for (const char* name : {"N3", "N1", "N3", "N2", "U1", "N1"})
        adding.AddTail(tree[name]);
    const int refs = tree["N3"]->GetRefCount();
    selection.AddToSelection(&adding);
    EXPECT_EQ(NamesOf(selection.GetEvents(0)), "U1 N1 N2 N3");
    // N3 appears twice in the list but gains only one reference.
    EXPECT_EQ(tree["N3"]->GetRefCount(), refs + 1);
    // Without mirrors, the resolved list (index 1) matches the held list (index 0).
    EXPECT_EQ(NamesOf(selection.GetEvents(1)), "U1 N1 N2 N3");   // the resolved list follows
    selection.AddToSelection(&adding);
    EXPECT_EQ(NamesOf(selection.GetEvents(0)), "U1 N1 N2 N3");
}

// GetEventType gives -1 when empty, the shared type of the resolved events when they agree, and -2
// when they are mixed.
TEST_F(SelectionTest, TheEventTypeIsThatOfTheResolvedEvents) {
    SCSelection selection(STATE_SELECTION_ADD);
    EXPECT_EQ(selection.GetEventType(), -1);   // empty

    selection.AddToSelection(tree["X"]);   // a mirror of the clef
    EXPECT_EQ(selection.GetEventType(), ET_CLEF);
    // The held list keeps the mirror itself, while the resolved list holds the clef it shows.
    EXPECT_EQ(NamesOf(selection.GetEvents(0)), "X");
    EXPECT_EQ(NamesOf(selection.GetEvents(1)), "C");

    // C now arrives both directly and through X, yet the resolved list holds it only once.
    selection.AddToSelection(tree["C"]);   // the clef itself: resolved once
    EXPECT_EQ(NamesOf(selection.GetEvents(1)), "C");
    selection.AddToSelection(tree["N1"]);
    EXPECT_EQ(selection.GetEventType(), -2);   // mixed

    // Clearing empties the resolved list too, so the type goes back to -1.
    selection.ClearSelection();
    EXPECT_EQ(selection.GetEventType(), -1);
    EXPECT_TRUE(selection.GetEvents(1).IsEmpty());
}

// Equality compares the held events in order, and two empty selections are never equal.
TEST_F(SelectionTest, EqualOnlyWithTheSameEventsInTheSameOrderAndNotWhenEmpty) {
    auto make = [&](std::vector<const char*> names) {
        auto selection = std::make_unique<SCSelection>(STATE_SELECTION_REPLACE);
        for (const char* name : names)
            selection->AddToSelection(tree[name]);
        return selection;
    };
    // Untimed events keep the order they were added in; timed ones are sorted.
    tree.AddUntimed("U1");
    tree.AddUntimed("U2");
    const struct {
        std::vector<const char*> a, b;
        bool equal;
    } cases[] = {
        {{"N1", "N2"}, {"N2", "N1"}, true},    // both sorted into time order
        {{"U1", "U2"}, {"U2", "U1"}, false},   // the same events in another order
        {{"N1"}, {"N1", "N2"}, false},
        {{}, {}, false},
        {{"N1"}, {"N2"}, false},
    };
    for (const auto& c : cases) {
        auto a = make(c.a), b = make(c.b);
        // Both operators are checked, since != must be the exact negation of ==.
        EXPECT_EQ(*a == *b, c.equal) << c.a.size() << "/" << c.b.size();
        EXPECT_EQ(*a != *b, !c.equal);
    }
}

TEST_F(SelectionTest, CopiesHoldTheSameEventsWithTheirOwnReferences) {
    SCSelection original(STATE_SELECTION_ADD, tree["N1"]);
    original.AddToSelection(tree["N2"]);
    const int refs = tree["N1"]->GetRefCount();

    SCSelection copy(original);
    EXPECT_TRUE(copy == original);
    EXPECT_EQ(copy.GetCode(), unsigned{STATE_SELECTION_ADD});
    // The target starts with a different code and event, so assignment has to replace both.
    SCSelection assigned(STATE_SELECTION_CLEAR, tree["N3"]);
    assigned = original;
    EXPECT_EQ(NamesOf(assigned.GetEvents(0)), "N1 N2");
    // The copy and the assigned selection each took their own reference on N1, hence +2.
    EXPECT_EQ(tree["N1"]->GetRefCount(), refs + 2);
    // Self-assignment must leave the events in place rather than release them before copying.
    assigned = assigned;
    EXPECT_EQ(NamesOf(assigned.GetEvents(0)), "N1 N2");
}

// ---- status and time ------------------------------------------------------------

TEST(SCStatus, TakesItsTextFromTheStringTableAndKeepsItsRange) {
    // A numeric id selects the string-table constructor, and that constructor also sets a default
    // progress range of 0 to 100 with a step of 1.
    SCStatus byId(STATE_PROGRESS_BEGIN, UINT{11788});   // a string of the data model
    EXPECT_EQ(byId.GetMessage(), "Clef");
    int low = -1, high = -1;
    byId.GetProgressRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(byId.GetProgressStep(), 1);
    SCStatus text(STATE_STATUS_TEXT, "Ready");
    EXPECT_EQ(text.GetMessage(), "Ready");
}

// s_actionCount counts living instances, copies included; each block must return the counts to
// their starting values.
TEST(StateCounts, CountTheLivingStatusAndTimeStatesOnEveryThread) {
    const int status = SCStatus::s_actionCount;
    const int time = SCTime::s_actionCount;
    {
        SCStatus a(STATE_STATUS_TEXT);
        SCStatus b(a);   // a copy is alive too
        // Three SCTime objects are alive here: a constructed one, a default one and a copy, hence
        // +3.
        SCTime t(STATE_TIME_POSITION, MCTime(1.0f));
        SCTime u;
        SCTime v(t);
        EXPECT_EQ(SCStatus::s_actionCount, status + 2);
        EXPECT_EQ(SCTime::s_actionCount, time + 3);
    }
    EXPECT_EQ(SCStatus::s_actionCount, status);
    EXPECT_EQ(SCTime::s_actionCount, time);

    // Made on workers, as the recorder's and metronome's threads make theirs.
    std::vector<std::thread> workers;
    // Four threads each create and delete 20000 of each kind at once; the counts must come back
    // exactly to their starting values.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                delete new SCStatus(STATE_PROGRESS_STEP);
                delete new SCTime(STATE_TIME_POSITION, MCTime(0.0f));
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(SCStatus::s_actionCount, status);
    EXPECT_EQ(SCTime::s_actionCount, time);
}

// Time states delivered to a performance are counted until deleted.
TEST(StateCounts, ADeliveredStateIsNoLongerCounted) {
    // HeldPerformance provides the performance that the asynchronous state is delivered to.
    statetest::HeldPerformance performance;
    const int time = SCTime::s_actionCount;
    (new SCTime(STATE_TIME_POSITION, MCTime(3.0f)))->Apply(performance.get());
    // SCTime is asynchronous, so right after Apply the state is still alive and counted; it drops
    // out only once it is delivered and deleted.
    EXPECT_EQ(SCTime::s_actionCount, time + 1);
    EXPECT_TRUE(PumpUntil([&] { return SCTime::s_actionCount == time; }));
}

}  // namespace
