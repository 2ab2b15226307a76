// A played note dragged so that it sounds past the last bar line: the piece
// gains the bars that opening the same played notes from a file makes, and
// the note is shown as that file shows it, through the view's gate as in the
// program.
#include "model/conductor.h"
#include "notation/autonote/notekey.h"
#include "notation/display/tiechains.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

constexpr UINT IDR_PAST_MAIN = 29825;
constexpr UINT IDR_PAST_DOC = 29826;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_PAST_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_PAST_DOC, kDocMenu);

constexpr int Q = 256;   // the file's division and the display's ticks a quarter
constexpr int kSixteenth = Q / 4;
constexpr int kE4 = 64;

// A piece of played notes in 3/4.
std::vector<uint8_t> Waltz(const std::vector<notation_test::PlayedNote>& notes) {
    return notation_test::MelodyFile(notes, Q, notation_test::Meter{3, 2});
}

// What the page shows of a piece: its bars and where a note is shown to
// end, ties merged (ticks, 256 a quarter).
struct Shown {
    int bars;
    int end;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.bars << " bars, shown to " << shown.end;
}

class PastTheBarLineTest : public tool_test::InsertView {
protected:
    PastTheBarLineTest() : InsertView(IDR_PAST_MAIN, IDR_PAST_DOC) {}

    ECNote* NoteOf(int key) {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key)
                return static_cast<ECNote*>(note);
        return nullptr;
    }
    // The piece's bars and where the note of `key` is shown to end.
    Shown ShownOf(int key) {
        MCTime start;
        MCTime end;
        if (ECNote* note = NoteOf(key))
            CTie().GetTieRange(note, start, end);
        return {Conductor()->GetMaxMeasureNumber(), end.GetTicks(Q)};
    }
};

// E4 struck a sixteenth before beat 3 of the last bar and released before
// its end, dragged a sixteenth later: it sounds to 1586, past the last bar
// line at 1536.
TEST_F(PastTheBarLineTest, ANoteDraggedToSoundPastTheEndGetsTheBarsAFileOfTheSameNotesMakes) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    const std::vector<notation_test::PlayedNote> before = {{61, 0, 700}, {62, 3 * Q, 400}, {kE4, 1200, 322}};
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Waltz(before)));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 2);
    ECNote* dragged = NoteOf(kE4);
    ASSERT_NE(dragged, nullptr);
    MCEventList selection;
    selection.AddTail(dragged);
    (new SCSelection(STATE_SELECTION_REPLACE, &selection))->Apply(performance);
    Settle();
    // Shown on the sixteenth before beat 3, dropped on beat 3.
    const CPoint head = HeadPoint(dragged);
    const CPoint target = head + (PitchPoint(2, 2 * Q, kE4) - PitchPoint(2, 2 * Q - kSixteenth, kE4));
    CDragScript drag;
    drag.Move(view, CPoint(target.x + 3, target.y), MK_LBUTTON);
    drag.Move(view, target, MK_LBUTTON);
    drag.Drop();
    Press(head);
    Release(head);
    Settle();
    ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    ASSERT_NE(NoteOf(kE4), nullptr);
    ASSERT_EQ(NoteOf(kE4)->GetTime()->GetTicks(Q), 1200 + kSixteenth);
    const Shown edited = ShownOf(kE4);
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));

    ClosePiece();
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Waltz({before[0], before[1], {kE4, 1200 + kSixteenth, 322}})));
    const Shown opened = ShownOf(kE4);
    EXPECT_EQ(opened.bars, 3) << "the file's bars hold the note";
    EXPECT_GT(opened.end, 6 * Q) << "tied into the last bar";
    EXPECT_EQ(edited, opened);
}

}  // namespace
