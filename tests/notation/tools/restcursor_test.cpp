// Rests placed from the symbol palette in a score window: a placed rest
// takes the place of the rests it covers, and the rests around it fill the
// rest of the bar, so that the bar's values always add up to its meter. A
// rest over the notes of its voice, or reaching past the bar line, is
// refused with a message and nothing changes. A rest deleted gives way to
// the rests its voice's gap is filled with afresh, so the bar stays full on
// the page and in the saved file.
#include "notation/display/notate.h"
#include "tests/notation/support/durationgate.h"
#include "tests/platform/file_support.h"
#include "tests/notation/support/voicecheck.h"
#include "platform/ui/keys.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_REST_MAIN = 29991;
constexpr UINT IDR_REST_DOC = 29992;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_REST_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_REST_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks
constexpr int kBar = 4 * kQuarter;
constexpr int kGate = 66;   // percent of a note's value it plays
// The palette's buttons.
constexpr UINT kHalfRest = 31936;
constexpr UINT kQuarterRest = 31937;
constexpr UINT kEighthRest = 31938;

class RestToolTest : public tool_test::InsertView {
protected:
    RestToolTest() : InsertView(IDR_REST_MAIN, IDR_REST_DOC) {}

    void SetUp() override {
        InsertView::SetUp();
        // Notes placed by the note tool play and read back through the
        // view's duration pair, as in the program (the plug-in's start in
        // SetUp took it off).
        gate = std::make_unique<notation_test::DurationGate>(kGate);
    }
    void TearDown() override {
        InsertView::TearDown();
        gate.reset();
    }

    void Choose(UINT id) { palette.Choose(main, document, id); }

    // What a measure shows in voice 0: each note, chord or rest as its
    // notated start and length (ticks, a quarter 256) and whether it is a
    // rest, in time order.
    struct Value {
        int start, length;
        bool rest;
        bool operator==(const Value&) const = default;
    };
    std::vector<Value> Values(int number) { return ValuesIn(Measure(number)); }
    static std::vector<Value> ValuesIn(ECBase* measure) {
        std::vector<Value> values;
        MCEventList* children = measure->GetChildren();
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* child = children->GetNext(pos);
            const int type = child->GetClassType();
            if (type != ET_NOTE && type != ET_CHORD && type != ET_REST)
                continue;
            auto* display = dynamic_cast<DCctNotate*>(child->GetData(DK_NOTATION, 0));
            if (!display)
                continue;
            values.push_back({display->GetTickStart(0), display->GetTickDuration(0), type == ET_REST});
        }
        std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.start < b.start; });
        return values;
    }
    // The values laid end to end from the bar's start: the ticks they fill
    // when each starts where the one before ends, else -1.
    static int Filled(const std::vector<Value>& values) {
        int at = 0;
        for (const Value& value : values) {
            if (value.start != at)
                return -1;
            at += value.length;
        }
        return at;
    }
    // The rest of voice 0 notated at a tick of a measure, or null.
    ECBase* RestAt(int number, int tick) {
        MCEventList* children = Measure(number)->GetChildren();
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* child = children->GetNext(pos);
            auto* display = dynamic_cast<DCctNotate*>(child->GetData(DK_NOTATION, 0));
            if (child->GetClassType() == ET_REST && display && display->GetTickStart(0) == tick)
                return child;
        }
        return nullptr;
    }
    static std::vector<Value> NotesOf(const std::vector<Value>& values) {
        std::vector<Value> notes;
        std::copy_if(values.begin(), values.end(), std::back_inserter(notes), [](const Value& v) { return !v.rest; });
        return notes;
    }
    static std::string Show(const std::vector<Value>& values) {
        std::string text;
        for (const Value& value : values)
            text += (value.rest ? "r" : "n") + std::to_string(value.start) + "+" + std::to_string(value.length) + " ";
        return text;
    }

    tool_test::PaletteBeside palette;
    std::unique_ptr<notation_test::DurationGate> gate;
};

// Each rest, placed from its palette button, stands at its beat with its
// value; the rests it covers leave and the rests around it fill the bar: in
// an empty bar (the whole-measure rest gives way), after a quarter note the
// note tool put in an empty bar, and in the beat a bar's notes leave free.
TEST_F(RestToolTest, APlacedRestTakesThePlaceOfTheRestsItCoversAndTheBarStaysFull) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    ASSERT_EQ(Values(1), (std::vector<Value>{{0, kBar, true}})) << "an empty bar";
    // Bar 3: a quarter note on beat 1, placed with the note tool.
    Choose(IDC_SYMBOL_QUARTER_NOTE);
    Click(PitchPoint(3, 0, tool_test::kG4));
    Settle();
    ASSERT_EQ(Values(3).front(), (Value{0, kQuarter, false})) << Show(Values(3));
    ASSERT_EQ(Filled(Values(3)), kBar) << Show(Values(3));

    const struct {
        const char* name;
        UINT button;
        int bar, tick, length;
    } cases[] = {
        {"a quarter rest on beat 1 of an empty bar", kQuarterRest, 1, 0, kQuarter},
        {"a half rest on beat 3 after a quarter note", kHalfRest, 3, 2 * kQuarter, 2 * kQuarter},
        {"an eighth rest where beat 3 rests between notes", kEighthRest, 2, 2 * kQuarter, kQuarter / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Value> before = Values(c.bar);
        Choose(c.button);
        Click(StaffPoint(c.bar, c.tick));
        Settle();
        const std::vector<Value> after = Values(c.bar);
        EXPECT_EQ(Filled(after), kBar) << "the values add up to the bar: " << Show(after);
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_NE(std::find(after.begin(), after.end(), Value{c.tick, c.length, true}), after.end())
            << "the rest placed at its beat with its value: " << Show(after);
        // The notes stay where they were.
        std::vector<Value> notesBefore, notesAfter;
        std::copy_if(before.begin(), before.end(), std::back_inserter(notesBefore), [](const Value& v) { return !v.rest; });
        std::copy_if(after.begin(), after.end(), std::back_inserter(notesAfter), [](const Value& v) { return !v.rest; });
        EXPECT_EQ(notesAfter, notesBefore);
    }
    EXPECT_EQ(prompts.GetCount(), 0u) << prompts.GetLast().text;
}

// A rest is never put over notes of its voice (notes are not taken away for
// it), nor past the bar line: a message says why and the bar, the document
// and the command history stay as they were.
TEST_F(RestToolTest, ARestOverNotesOrPastTheBarLineIsRefusedWithAMessage) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    const struct {
        const char* name;
        UINT button;
        int bar, tick;
        const char* says;
    } cases[] = {
        {"a quarter rest on the note of beat 1", kQuarterRest, 2, 0, "cover notes"},
        {"a half rest on the rest of beat 3, reaching into the note of beat 4", kHalfRest, 2, 2 * kQuarter,
         "cover notes"},
        {"a half rest on beat 4 of an empty bar", kHalfRest, 3, 3 * kQuarter, "past the end of the measure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Value> before = Values(c.bar);
        Choose(c.button);
        document->SetModifiedFlag(FALSE);
        log.Clear();
        prompts.Clear();
        prompts.Answer(IDOK);
        Click(StaffPoint(c.bar, c.tick));
        Settle();
        ASSERT_EQ(prompts.GetCount(), 1u);
        EXPECT_NE(prompts.GetLast().text.find(c.says), std::string::npos) << prompts.GetLast().text;
        EXPECT_EQ(Values(c.bar), before) << Show(Values(c.bar));
        EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);
        EXPECT_FALSE(document->IsModified());
    }
}

// Delete on a rest the select tool picked: the rest goes and its voice's
// rests are made again over the gap, so the bar adds up to its meter, and
// so it does in the file saved and opened again. The rest between two
// notes, an empty bar's whole-measure rest, and a rest the palette placed.
TEST_F(RestToolTest, ADeletedRestGivesWayToRestsThatFillTheBar) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    Choose(kQuarterRest);
    Click(StaffPoint(1, 0));
    Settle();
    ASSERT_NE(RestAt(1, 0), nullptr);
    ASSERT_EQ(Values(1).front(), (Value{0, kQuarter, true})) << Show(Values(1));
    // The select mode, as its button on the main bar sets it.
    (new SCMode(STATE_MODE_SELECT))->Apply(performance);
    Settle();

    const struct {
        const char* name;
        int bar, tick;
    } cases[] = {
        {"the quarter rest on beat 3 between notes", 2, 2 * kQuarter},
        {"the whole-measure rest of an empty bar", 3, 0},
        {"the quarter rest the palette placed on beat 1", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Value> before = Values(c.bar);
        ECBase* rest = RestAt(c.bar, c.tick);
        ASSERT_NE(rest, nullptr) << Show(before);
        Click(HeadPoint(rest));
        Settle();
        ASSERT_EQ(Selected(), std::vector<ECBase*>{rest});
        Key(VK_DELETE);
        Settle();
        const std::vector<Value> after = Values(c.bar);
        EXPECT_EQ(Filled(after), kBar) << "the values add up to the bar: " << Show(after);
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_EQ(NotesOf(after), NotesOf(before)) << Show(after);
    }

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened = SavedAndReopened(*document, folder.File("rests.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    ECConductor* conductor = reopened->GetBaseEvent()->GetConductor();
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(conductor));
    for (const auto& c : cases) {
        const std::vector<Value> values = ValuesIn(conductor->GetMeasure(1, c.bar));
        EXPECT_EQ(Filled(values), kBar) << "reopened, " << c.name << ": " << Show(values);
    }
}

}  // namespace
