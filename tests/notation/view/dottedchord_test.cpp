// A played chord in a score window, struck together and released apart: the
// palette's Dot on it dots its notes alike, from the value the page shows;
// held into a second voice, a note of it dragged in pitch only stays in its
// chord and voice. The page is the page the piece read back shows.
#include "model/modifiers.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr UINT IDR_DOTTEDCHORD_MAIN = 29525;
constexpr UINT IDR_DOTTEDCHORD_DOC = 29526;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_DOTTEDCHORD_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_DOTTEDCHORD_DOC, kDocMenu);

constexpr UINT kDotButton = 31942;
constexpr int kQuarter = 256;   // the file's ticks, and the page's
constexpr int kE4 = 64, kF4 = 65, kA4 = 69, kB4 = 71, kC5 = 72, kD5 = 74;

// One treble staff in 4/4, played: B4 held through most of bar 1; E4 from
// a little after bar 2's first eighth held past beat 3; D5 through bar 3.
// C5, F4 and A4 struck together a little after the first beat of bar 2 (or
// of bar 4, `bars` later) and released apart, after `lengths`: shown as one
// chord, a sixteenth, where E4 follows it.
std::vector<uint8_t> PlayedChordFile(const std::vector<int>& lengths, int bars = 0) {
    const int at = 1058 + bars * 4 * kQuarter;
    return notation_test::MelodyFile({{kB4, 0, 952},
                                      {kC5, at, lengths[0]},
                                      {kF4, at + 3, lengths[1]},
                                      {kA4, at + 3, lengths[2]},
                                      {kE4, 1156, 433},
                                      {kD5, 2048, 900}},
                                     kQuarter, notation_test::Meter{});
}

class DottedChordTest : public view_test::DragView {
protected:
    DottedChordTest() : DragView(IDR_DOTTEDCHORD_MAIN, IDR_DOTTEDCHORD_DOC) {}

    // The value the page shows the note for, tied parts after it included
    // (256 ticks a quarter); -1 when it is not laid out.
    static int ShownTicks(ECNote* note) {
        int ticks = 0;
        CTie ties;
        for (ECNote* part = note; part; part = ties.GetNext(part, TIE_FORWARD)) {
            auto* display = dynamic_cast<DCctNotate*>(part->GetData(DK_NOTATION, 0));
            if (!display)
                return -1;
            ticks += display->GetTickDuration(0);
        }
        return ticks;
    }
    // The piece opened with the program's duration gate.
    void Open(const std::vector<uint8_t>& file) {
        gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file));
    }

    tool_test::PaletteBeside palette;
    // The program's gate, from when the plug-in has started.
    std::unique_ptr<notation_test::DurationGate> gate;
};

// The palette's Dot clicked on F4: the chord's notes are each held to read
// back as the dotted value the page showed the chord, alike (each its own
// played length dotted, a sixteenth chord would sound for three lengths,
// two of them a dotted eighth tied on), from where the page shows it. Run
// into E4 as played short, it stays shown in one chord.
TEST_F(DottedChordTest, ADotOnAPlayedChordDotsTheValueThePageShowsIt) {
    Open(PlayedChordFile({62, 129, 124}));
    for (int key : {kC5, kF4, kA4})
        ASSERT_EQ(ShownTicks(NoteOf(key)), kQuarter / 4) << "a sixteenth chord, key " << key;
    palette.Choose(main, document, kDotButton);
    Click(HeadPoint(NoteOf(kF4)));
    Settle();

    ECNote* f4 = NoteOf(kF4);
    ASSERT_NE(f4, nullptr);
    // From the chord's place on the page, the sixteenth after the beat.
    const int shownFrom = 4 * kQuarter + kQuarter / 4;
    for (int key : {kC5, kF4, kA4}) {
        ECNote* note = NoteOf(key);
        MCTime read = ECNote::ScaleDuration(note->GetDuration(), 1);
        read += *note->GetTime();
        EXPECT_NEAR(read.GetTicks(kQuarter), shownFrom + 3 * kQuarter / 8, 1) << "key " << key << ", dotted";
        EXPECT_EQ(ShownTicks(note), ShownTicks(f4)) << "key " << key << " shown alike";
        EXPECT_EQ(note->GetAncestor(ET_CHORD, 1), f4->GetAncestor(ET_CHORD, 1)) << "key " << key << " in the chord";
    }
    EXPECT_NE(f4->GetAncestor(ET_CHORD, 1), nullptr);
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// The chord as a dot of each note's own played length left it, dragged
// whole from bar 4 onto bar 2: it sounds into E4 and is held into a voice
// of its own. C5 then dragged a step up with no travel in time: the pointer
// reads the first voice, where D5 would stand alone as a sixteenth and the
// chord's others be shown cut and tied; the drag keeps it in its own voice
// and chord, which is shown as before.
TEST_F(DottedChordTest, ANoteOfAChordInASecondVoiceDraggedInPitchOnlyStaysInItsChordAndVoice) {
    Open(PlayedChordFile({92, 280, 273}, 2));
    CDragScript group;
    ECNote* pressed = NoteOf(kF4);
    DragSelected(group, {NoteOf(kC5), pressed, NoteOf(kA4)}, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(2, 64, kF4) - PitchPoint(4, 64, kF4)), 0);
    ASSERT_EQ(group.GetResult(), DROPEFFECT_MOVE);
    ECNote* c5 = NoteOf(kC5);
    ASSERT_EQ(c5->GetTime()->GetTicks(kQuarter), 1058);
    const int voice = c5->GetVoiceTrack()->GetVoice();
    ASSERT_NE(voice, NoteOf(kE4)->GetVoiceTrack()->GetVoice()) << "the chord in a voice of its own";
    const int shown = ShownTicks(c5);

    CDragScript drag;
    DragSelected(drag, {c5}, c5, view, HeadPoint(c5) + (PitchPoint(2, 64, kD5) - PitchPoint(2, 64, kC5)), 0);
    ASSERT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    ECNote* d5 = nullptr;
    for (ECBase* note : doc_support::FindEvents(Measure(2), ET_NOTE))
        if (GetPlayedKey(note) == kD5)
            d5 = static_cast<ECNote*>(note);
    ASSERT_NE(d5, nullptr);
    EXPECT_EQ(d5->GetTime()->GetTicks(kQuarter), 1058) << "no travel in time";
    EXPECT_NE(d5->GetAncestor(ET_CHORD, 1), nullptr);
    for (ECNote* note : {d5, NoteOf(kF4), NoteOf(kA4)}) {
        EXPECT_EQ(note->GetVoiceTrack()->GetVoice(), voice) << "key " << GetPlayedKey(note) << " in its voice";
        EXPECT_EQ(note->GetAncestor(ET_CHORD, 1), d5->GetAncestor(ET_CHORD, 1)) << GetPlayedKey(note);
        EXPECT_EQ(ShownTicks(note), shown) << "key " << GetPlayedKey(note) << " shown as before";
    }
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

}  // namespace
