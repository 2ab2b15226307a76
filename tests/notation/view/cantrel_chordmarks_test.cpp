// A chord's own marks (an arpeggio, a trill) in a score window when its
// notes are edited through the window: a note deleted, raised or lowered
// with Ctrl+Up or Ctrl+Down or dragged away, another note added with the
// note tool. The notes change as asked; the mark stays on the chord they
// form (an arpeggio, left on no chord, on the chord another voice strikes
// with them), on the page and in the saved file, and goes only with the
// chord's last note.
#include "model/modifiers.h"
#include "notation/autonote/notekey.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/view/dragview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_CHORDMARKS_MAIN = 29837;
constexpr UINT IDR_CHORDMARKS_DOC = 29838;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_CHORDMARKS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_CHORDMARKS_DOC, kDocMenu);

using tool_test::kB4;
using tool_test::kC4;
using tool_test::kE4;
using tool_test::kG4;

// The chord file's C4-E4-G4 stands on beat 1 of measure 2.
const MCTime kChordTime(4.0f);

enum class Edit { DELETE, RAISE, LOWER, ADD_B4 };

struct Case {
    const char* name;
    int type;
    std::function<ECBase*()> make;
    Edit edit;
    std::vector<int> picked;   // of the chord's notes, lowest first
    std::vector<int> left;     // measure 2's keys after the edit
    bool kept;
};

class ChordMarksTest : public view_test::DragView {
protected:
    ChordMarksTest() : DragView(IDR_CHORDMARKS_MAIN, IDR_CHORDMARKS_DOC) {}

    // Measure 2's notes, lowest first.
    std::vector<ECNote*> ByKey() {
        std::vector<ECNote*> notes = Notes(2);
        std::sort(notes.begin(), notes.end(), [](ECNote* a, ECNote* b) { return GetPlayedKey(a) < GetPlayedKey(b); });
        return notes;
    }
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (ECNote* note : ByKey())
            keys.push_back(GetPlayedKey(note));
        return keys;
    }
    // The notes clicked, the first alone and the others with Ctrl, as a hand
    // picks them.
    void Pick(const std::vector<ECNote*>& notes) {
        for (size_t i = 0; i < notes.size(); ++i)
            Click(HeadPoint(notes[i]), i == 0 ? UINT{0} : UINT{MK_CONTROL});
        Settle();
    }

    // The chord file with the case's mark on its chord, the case's edit
    // made through the window, then the piece looked at and saved.
    void Run(const Case& c) {
        UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(1.0f)); });
        ASSERT_TRUE(OpenPiece(c.edit == Edit::ADD_B4 ? STATE_MODE_INSERT : STATE_MODE_SELECT, tool_test::ChordFile()));
        MarkChord(2, c.make());
        ASSERT_EQ(CountInPiece(c.type), 1u);
        const std::vector<ECNote*> notes = ByKey();
        ASSERT_EQ(notes.size(), 3u);
        std::vector<ECNote*> picked;
        for (int index : c.picked)
            picked.push_back(notes[index]);
        if (!picked.empty()) {
            Pick(picked);
            ASSERT_EQ(Selected().size(), picked.size());
        }
        switch (c.edit) {
        case Edit::DELETE:
            Key(VK_DELETE);
            Settle();
            break;
        case Edit::RAISE:
            CtrlKey(VK_UP);
            break;
        case Edit::LOWER:
            CtrlKey(VK_DOWN);
            break;
        case Edit::ADD_B4:
            Click(PitchPoint(2, 0, kB4));
            Settle();
            break;
        }
        ASSERT_EQ(Keys(), c.left) << "the notes changed as asked";

        EXPECT_EQ(CountInPiece(c.type), c.kept ? 1u : 0u);
        if (c.kept) {
            ECBase* holder = ChordIn(2);
            if (!holder && !Notes(2).empty())
                holder = Notes(2).front();
            ASSERT_NE(holder, nullptr);
            ECBase* mark = holder->GetDescendant(c.type, 1);
            ASSERT_NE(mark, nullptr) << "on the chord the notes form (or the note left)";
            EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "and shown";
            if (const MCTime* time = mark->GetTime()) {
                EXPECT_EQ(*time, kChordTime);
            }
        }

        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("edited.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
        ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, 2);
        ASSERT_NE(measure, nullptr);
        const std::vector<ECBase*> saved = doc_support::FindEvents(measure, c.type);
        ASSERT_EQ(saved.size(), c.kept ? 1u : 0u) << "as saved";
        if (c.kept) {
            ECBase* holder = saved.front()->GetParents()->GetHead();
            EXPECT_TRUE(holder->GetClassType() == ET_CHORD || holder->GetClassType() == ET_NOTE);
            EXPECT_EQ(*holder->GetTime(), kChordTime);
        }
    }

    file_test::TempFolder folder;
};

TEST_F(ChordMarksTest, AChordsMarkStaysThroughEveryEditOfItsNotesUntilItsLastNoteGoes) {
    const Case cases[] = {
        {"Del on the top note, arpeggio", ET_ARPEGGIO, [] { return new ECArpeggio; }, Edit::DELETE, {2}, {kC4, kE4}, true},
        {"Del on the top note, trill", ET_TRILL, [] { return new ECTrill; }, Edit::DELETE, {2}, {kC4, kE4}, true},
        {"Ctrl+Up on one note, arpeggio", ET_ARPEGGIO, [] { return new ECArpeggio; }, Edit::RAISE, {1},
         {kC4, kE4 + 1, kG4}, true},
        {"Ctrl+Up on every note, trill", ET_TRILL, [] { return new ECTrill; }, Edit::RAISE, {0, 1, 2},
         {kC4 + 1, kE4 + 1, kG4 + 1}, true},
        {"Ctrl+Down on the lowest note, trill", ET_TRILL, [] { return new ECTrill; }, Edit::LOWER, {0},
         {kC4 - 1, kE4, kG4}, true},
        {"B4 added with the note tool, arpeggio", ET_ARPEGGIO, [] { return new ECArpeggio; }, Edit::ADD_B4, {},
         {kC4, kE4, kG4, kB4}, true},
        {"B4 added with the note tool, trill", ET_TRILL, [] { return new ECTrill; }, Edit::ADD_B4, {},
         {kC4, kE4, kG4, kB4}, true},
        // A trill may stand on a note alone; an arpeggio only on a chord.
        {"Del on two notes, trill", ET_TRILL, [] { return new ECTrill; }, Edit::DELETE, {1, 2}, {kC4}, true},
        {"Del on two notes, arpeggio", ET_ARPEGGIO, [] { return new ECArpeggio; }, Edit::DELETE, {1, 2}, {kC4},
         false},
        {"Del on every note, trill", ET_TRILL, [] { return new ECTrill; }, Edit::DELETE, {0, 1, 2}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c);
    }
}

// One treble staff in 4/4, played on the grid: C4-E4 an eighth on beat 2.
std::vector<uint8_t> EighthChordFile() {
    constexpr int kQuarter = 256;
    return notation_test::MelodyFile({{kC4, kQuarter, kQuarter / 2}, {kE4, kQuarter, kQuarter / 2}}, kQuarter,
                                     notation_test::Meter{});
}

// An arpeggio on C4-E4; G4 and B4 added to it with the note tool, held
// longer, stand as a chord of their own in a second voice. E4 then dragged
// a beat earlier, or deleted, leaves C4 alone in the first voice, which no
// arpeggio stands on: the arpeggio goes to the chord the second voice
// strikes with C4, on the page and in the saved file, not lost.
TEST_F(ChordMarksTest, AnArpeggioLeftOnANoteAloneGoesToTheChordAnotherVoiceStrikesWithIt) {
    constexpr int kBeatTwo = 256;
    enum class Then { DRAG_EARLIER, DELETE };
    const std::pair<const char*, Then> cases[] = {{"E4 dragged a beat earlier", Then::DRAG_EARLIER},
                                                  {"E4 deleted", Then::DELETE}};
    for (const auto& [name, then] : cases) {
        SCOPED_TRACE(name);
        UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(1.0f)); });
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, EighthChordFile()));
        MarkChord(ChordAt(1, kBeatTwo), new ECArpeggio);
        for (int key : {kG4, kB4}) {
            Click(PitchPoint(1, kBeatTwo, key));
            Settle();
        }
        ASSERT_EQ(doc_support::FindEvents(Measure(1), ET_CHORD).size(), 2u) << "a chord in each voice";

        SCMode::s_nMode = STATE_MODE_SELECT;
        SCMode select(STATE_MODE_SELECT);
        document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
        Settle();
        ECNote* e4 = NoteOf(kE4);
        ASSERT_NE(e4, nullptr);
        if (then == Then::DRAG_EARLIER) {
            CDragScript drag;
            DragSelected(drag, {e4}, e4, view, HeadPoint(e4) + (PitchPoint(1, 0, kE4) - PitchPoint(1, kBeatTwo, kE4)),
                         0);
            ASSERT_NE(NoteOf(kE4), nullptr);
            ASSERT_EQ(NoteOf(kE4)->GetTime()->GetTicks(256), 0) << "moved a beat earlier";
        } else {
            Select({e4});
            Key(VK_DELETE);
            Settle();
            ASSERT_EQ(NoteOf(kE4), nullptr);
        }

        EXPECT_EQ(CountInPiece(ET_ARPEGGIO), 1u) << "the arpeggio stays";
        ECBase* chord = ChordAt(1, kBeatTwo);
        ASSERT_NE(chord, nullptr);
        std::vector<int> keys;
        for (ECBase* note : doc_support::FindEvents(chord, ET_NOTE))
            keys.push_back(GetPlayedKey(note));
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<int>{kG4, kB4}));
        ECBase* arpeggio = chord->GetDescendant(ET_ARPEGGIO, 1);
        EXPECT_NE(arpeggio, nullptr) << "on the chord struck with C4";
        EXPECT_TRUE(arpeggio && arpeggio->GetData(DK_NOTATION, 0)) << "and drawn";

        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("edited.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
        const std::vector<ECBase*> saved =
            doc_support::FindEvents(reopened->GetBaseEvent()->GetConductor(), ET_ARPEGGIO);
        EXPECT_EQ(saved.size(), 1u) << "as saved";
        if (!saved.empty()) {
            ECBase* holder = saved.front()->GetParents()->GetHead();
            EXPECT_EQ(holder->GetClassType(), ET_CHORD);
            EXPECT_EQ(holder->GetTime()->GetTicks(256), kBeatTwo);
        }
        ClosePiece();
    }
}

}  // namespace
