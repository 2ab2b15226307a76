// A note sent from a chord to a voice whose tuplet spans the place the page
// shows the note at, through the Inspector's voice list, joins the tuplet:
// beside it, inside the group's span, the note overfilled the voice's
// measure. Joined, it forms a chord with the tuplet's note struck with it,
// a note held past the tuplet's end goes on in a copy of it, and the page
// is what the piece saved and opened again shows. A note of the tuplet
// dragged in pitch only stays in it.
#include "model/groupmarks.h"
#include "model/notes.h"
#include "notation/autonote/notekey.h"
#include "notation/pages/notepages.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_beside.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"
#include "tests/notation/view/editcheck_fixture.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace edit_check {
namespace {

// A detached sequence (106) on 4/4: a note deleted, the palette's Triplet on
// the rest it leaves, which makes a triplet in a second voice from the beat
// before, then the Inspector's voice 2 for D sharp, struck in the chord
// inside that triplet's span. The bar's second voice held the triplet and
// the note after it, 1216 ticks of 1024.
TEST_F(EditCheck, ANoteSentIntoAVoiceInsideItsTripletJoinsTheTriplet) {
    RunSeeds(106, 106, Timing::DETACHED);
}

}  // namespace
}  // namespace edit_check

namespace {

constexpr UINT IDR_INTOTUPLET_MAIN = 29811;
constexpr UINT IDR_INTOTUPLET_DOC = 29812;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_INTOTUPLET_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_INTOTUPLET_DOC, kDocMenu);

constexpr int kTicks = 256;   // the file's division
constexpr int kGate = 66;
constexpr int kF4 = 65, kA4 = 69, kC5 = 72, kB4 = 71, kDSharp5 = 75, kFSharp5 = 78;

class IntoTupletTest : public view_test::DragView {
protected:
    IntoTupletTest() : DragView(IDR_INTOTUPLET_MAIN, IDR_INTOTUPLET_DOC) {}

    void SetUp() override {
        DragView::SetUp();
        gate = std::make_unique<notation_test::DurationGate>(kGate);
    }
    void TearDown() override {
        inspector.Close();
        DragView::TearDown();
        gate.reset();
    }

    // A bar of 4/4 holding `notes`.
    bool Open(const std::vector<notation_test::PlayedNote>& notes) {
        smf_support::Track conductor;
        conductor.TimeSignature(0, 4, 2).Tempo(0, 500000).End();
        smf_support::File file(1, kTicks);
        file.Add(conductor);
        file.Add(notation_test::MelodyTrack(notes, 0));
        return OpenPiece(STATE_MODE_SELECT, file.GetBytes());
    }
    ECNote* NoteOfKey(int key) {
        for (ECNote* note : Notes(1))
            if (GetPlayedKey(note) == key)
                return note;
        return nullptr;
    }
    // The palette's Triplet clicked on the note's head.
    void TripletOn(ECNote* note) {
        palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
        Click(HeadPoint(note));
        Settle();
        SCMode::s_nMode = STATE_MODE_SELECT;
        SCMode select(STATE_MODE_SELECT);
        document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
        Settle();
    }
    // "2" clicked in the Inspector's voice list of the selected note, and
    // applied.
    ::testing::AssertionResult IntoSecondVoice(ECNote* note) {
        CPropertiesWnd* window = inspector.Open(main, performance);
        if (!window)
            return ::testing::AssertionFailure() << "the Inspector was not made";
        MCOpusDoc::SetActiveDoc(document);
        Select({note});
        auto* page = page_test::InspectorBeside::Shown<PCctNote>(window);
        CWnd* control = page ? page->GetDlgItem(IDC_NOTE_VOICE) : nullptr;
        auto* list = control ? qobject_cast<QListWidget*>(control->GetWidget()) : nullptr;
        if (!list || list->count() < 2)
            return ::testing::AssertionFailure() << "no voice list";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(1)).center());
        Settle();
        page_test::InspectorBeside::Apply(*window);
        Settle();
        return ::testing::AssertionSuccess();
    }
    // The notes of the measure's tuplets, by key.
    std::vector<int> KeysInTuplets() {
        std::vector<int> keys;
        for (ECNote* note : Notes(1))
            if (note->GetAncestor(ET_TUPLET, -1))
                keys.push_back(GetPlayedKey(note));
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    std::unique_ptr<notation_test::DurationGate> gate;
    tool_test::PaletteBeside palette;
    page_test::InspectorBeside inspector;
};

// A triplet placed on the top note of a chord takes the second voice; a
// note of the chord sent there joins the triplet's note struck with it,
// also one struck a little before the triplet's beat. A
// chord inside a tuplet that is made again (as a fresh notation does, and
// an edit of one of its notes) keeps its notes in the tuplet, and a member
// struck before the sent note (played, the chord is struck a few ticks
// apart) is valued again with it: left out of the edit's window it kept
// no value, and the fresh notation lost the triplet, its notes a plain
// sixteenth chord. A chord made again there by a later edit of one of
// its notes (Ctrl+Up) let its notes go into the measure, out of the
// triplet.
TEST_F(IntoTupletTest, ANoteJoiningATripletsNoteIsShownAsThePieceOpenedAgainShowsIt) {
    const struct {
        const char* name;
        std::vector<notation_test::PlayedNote> chord;
        int sent;
    } cases[] = {
        {"on the grid", {{kB4, 0, 384}, {kDSharp5, 0, 384}, {kFSharp5, 0, 384}}, kDSharp5},
        {"played", {{kDSharp5, 3, 303}, {kB4, 4, 449}, {kFSharp5, 8, 341}}, kB4},
        // Struck a little before beat 3, where the page shows the chord and
        // the triplet stands: the sent note, struck before the triplet's
        // own beat, stood beside the triplet inside its span.
        {"struck before its beat", {{kDSharp5, 501, 368}, {kB4, 496, 450}, {kFSharp5, 501, 537}}, kB4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.chord));
        TripletOn(NoteOfKey(kFSharp5));
        const std::vector<int> placed = KeysInTuplets();
        ASSERT_EQ(placed.size(), 1u) << notation_dump::DumpPiece(Conductor());
        ECNote* sent = NoteOfKey(c.sent);
        ASSERT_NE(sent, nullptr);
        ASSERT_TRUE(IntoSecondVoice(sent));

        std::vector<int> joined = {placed[0], c.sent};
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(KeysInTuplets(), joined) << notation_dump::DumpPiece(Conductor());
        ECBase* chord = sent->GetAncestor(ET_CHORD, -1);
        ASSERT_NE(chord, nullptr) << "struck with the triplet's note";
        EXPECT_NE(chord->GetAncestor(ET_TUPLET, -1), nullptr);
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));

        // Ctrl+Up on the joined note makes the chord again: its notes stay
        // in the triplet.
        Select({sent});
        CtrlKey(VK_UP);
        Settle();
        joined = {placed[0], c.sent + 1};
        std::sort(joined.begin(), joined.end());
        EXPECT_EQ(KeysInTuplets(), joined) << "after Ctrl+Up\n" << notation_dump::DumpPiece(Conductor());
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor())) << "after Ctrl+Up";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "after Ctrl+Up";
        inspector.Forget();
        ClosePiece();
    }
}

// A note sent into a triplet that it sounds past the end of goes on, tied,
// in a copy of the triplet after it; the copy is made while the notes are
// valued, and was left out of that pass: the note in it had no value and
// the triplet no counts until a later edit timed it (then otherwise than a
// fresh notation of the piece).
TEST_F(IntoTupletTest, ANoteSentIntoATripletItSoundsPastGoesOnInATripletAfterIt) {
    constexpr int kA4 = 69, kD4 = 62;
    ASSERT_TRUE(Open({{kA4, 547, 166}, {kD4, 552, 175}}));
    TripletOn(NoteOfKey(kA4));
    ASSERT_EQ(KeysInTuplets(), std::vector<int>{kA4}) << notation_dump::DumpPiece(Conductor());
    ECNote* sent = nullptr;
    for (ECNote* note : Notes(1))
        if (GetPlayedKey(note) == kD4)
            sent = note;
    ASSERT_NE(sent, nullptr);
    ASSERT_TRUE(IntoSecondVoice(sent));

    EXPECT_TRUE(notation_check::NotesAreNotated(Conductor())) << notation_dump::DumpPiece(Conductor());
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    // Ctrl+Up on the note before it, outside the triplets: the page stays
    // what a fresh notation shows.
    ECNote* before = nullptr;
    for (ECNote* note : Notes(1))
        if (GetPlayedKey(note) == kA4 && !note->GetAncestor(ET_TUPLET, -1))
            before = note;
    ASSERT_NE(before, nullptr);
    Select({before});
    CtrlKey(VK_UP);
    Settle();
    EXPECT_TRUE(notation_check::NotesAreNotated(Conductor())) << "after Ctrl+Up";
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "after Ctrl+Up";
    inspector.Forget();
    ClosePiece();
}

// Played legato: E4 and a chord of D4, F#4 and A4 struck about 30 ticks
// before beat 4, shown on it. The palette's Triplet clicked on F#4 makes a
// triplet of F4 in the second voice from beat 4; the Inspector then sends
// A4 there. A4 joins the triplet on beat 4, where the page showed it, in a
// chord with F4: its own finer grid pulled the triplet back to beat 3,
// where the bracket held a quarter rest, a sixteenth rest, A4 and F4, more
// than its beat.
TEST_F(IntoTupletTest, ANoteStruckEarlySentIntoATripletJoinsItWhereThePageShowedIt) {
    constexpr int kD4 = 62, kFSharp4 = 66, kE4 = 64;
    ASSERT_TRUE(Open({{kE4, 0, 730}, {kA4, 737, 280}, {kD4, 739, 285}, {kFSharp4, 740, 284}}));
    TripletOn(NoteOfKey(kFSharp4));
    ASSERT_EQ(KeysInTuplets(), std::vector<int>{kF4}) << notation_dump::DumpPiece(Conductor());
    ECNote* a4 = NoteOfKey(kA4);
    ASSERT_NE(a4, nullptr);
    ASSERT_TRUE(IntoSecondVoice(a4));

    const std::string dump = notation_dump::DumpPiece(Conductor());
    ECBase* tuplet = a4->GetAncestor(ET_TUPLET, -1);
    ASSERT_NE(tuplet, nullptr) << dump;
    EXPECT_EQ(tuplet->GetTime()->GetTicks(kTicks), 768) << "the triplet keeps beat 4\n" << dump;
    ECBase* chord = a4->GetAncestor(ET_CHORD, -1);
    ASSERT_NE(chord, nullptr) << "A4 in a chord with F4\n" << dump;
    EXPECT_NE(NoteOfKey(kF4)->GetAncestor(ET_CHORD, -1), nullptr);
    EXPECT_EQ(NoteOfKey(kF4)->GetAncestor(ET_CHORD, -1), chord) << dump;
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(notation_check::NotesAreNotated(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    inspector.Forget();
    ClosePiece();
}

// F4-A4-C5 on the second half of beat 2. The palette's
// Triplet on A4 makes a triplet of the second voice over beat 2, and the
// Inspector sends F4 into it. The chord, F4 with it, dragged two steps
// down with no travel in time: F4's copy keeps its voice and joins the
// triplet where F4 stood, and the page is what the piece opened afresh
// shows.
TEST_F(IntoTupletTest, ANoteOfATripletDraggedInPitchOnlyStaysInTheTriplet) {
    ASSERT_TRUE(Open({{kF4, 384, 384}, {kA4, 384, 384}, {kC5, 384, 384}}));
    TripletOn(NoteOf(kA4));
    ECNote* f4 = NoteOf(kF4);
    ASSERT_NE(f4, nullptr);
    ASSERT_TRUE(IntoSecondVoice(f4));
    inspector.Forget();
    ASSERT_NE(f4->GetAncestor(ET_TUPLET, -1), nullptr) << notation_dump::DumpPiece(Conductor());

    std::vector<ECBase*> chord;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (GetPlayedKey(note) > 0 && note->GetTime()->GetTicks(kTicks) == 384)
            chord.push_back(note);
    ASSERT_EQ(chord.size(), 3u);
    ECNote* pressed = NoteOf(kC5);
    CDragScript drag;
    DragSelected(drag, chord, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(1, 384, kA4) - PitchPoint(1, 384, kC5)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);

    ECNote* d4 = NoteOf(kF4 - 3);
    ASSERT_NE(d4, nullptr) << notation_dump::DumpPiece(Conductor());
    EXPECT_EQ(d4->GetTime()->GetTicks(kTicks), 384) << "moved in pitch only";
    EXPECT_NE(d4->GetAncestor(ET_TUPLET, -1), nullptr) << notation_dump::DumpPiece(Conductor());
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

}  // namespace
