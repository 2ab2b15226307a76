// The palette's Dot in a score window: the page shows the note or the chord
// it is clicked on at the dotted value of what it showed (a chord's notes
// alike, none played shorter), in its voice or a voice up where it runs
// into the next note (the notes the user tied on after it going along);
// where no length shows that value nothing changes. A played chord, struck
// together and released apart, held into a second voice: a note of it
// dragged in pitch only stays in its chord and voice.
// The page is the page the piece read back shows.
#include "model/modifiers.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "notation/tools/highlightcursor.h"
#include "platform/ui/uiresources.h"
#include "platform/ui/prompt_script.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
constexpr int kE4 = 64, kF4 = 65, kG4 = 67, kA4 = 69, kB4 = 71, kC5 = 72, kD5 = 74;
constexpr int kEighth = kQuarter / 2;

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
    // The value and dots the page shows the note at ("1/8.", a dotted
    // eighth), from its display and its dot; "none" when it is not laid out.
    static std::string ShownValue(ECNote* note) {
        auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
        const int code = display ? display->GetValueCode() : static_cast<int>(DCctNotate::VALUE_NONE);
        if (code < DCctNotate::VALUE_WHOLE || code >= DCctNotate::VALUE_NONE)
            return "none";
        int dots = 0;
        MCEventList* children = note->GetChildren();
        if (const POSITION pos = children ? children->FindEvent(ET_DOT) : nullptr)
            dots = static_cast<ECDot*>(children->GetAt(pos))->GetDotType();
        return "1/" + std::to_string(1 << (code - DCctNotate::VALUE_WHOLE)) + std::string(dots, '.');
    }
    static int Voice(ECNote* note) { return note->GetVoiceTrack()->GetVoice(); }
    static int Played(ECNote* note) { return note->GetDuration()->GetTicks(kQuarter); }
    // The palette's Dot clicked on the head of the played note of `key`.
    void DotOn(int key) {
        palette.Choose(main, document, kDotButton);
        Click(HeadPoint(NoteOf(key)));
        Settle();
        BackToSelect();
    }
    // The piece opened with the program's duration gate.
    void Open(const std::vector<uint8_t>& file) {
        gate.reset();
        gate = std::make_unique<notation_test::DurationGate>(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file));
    }

    tool_test::PaletteBeside palette;
    // The program's gate, from when the plug-in has started.
    std::unique_ptr<notation_test::DurationGate> gate;
};

// The palette's Dot clicked on F4 of a chord the page shows as a sixteenth:
// a dotted sixteenth is finer than the notation's grid (a sixteenth), and no
// length of the notes shows it. Nothing changes, on the page or in the
// sound, and a message says why (the chord's notes held each to the dotted
// value from where the page shows them would read back as an eighth, cut to
// a sixteenth by E4, F4 and A4 sounding shorter than before).
TEST_F(DottedChordTest, ADotOnAPlayedChordDotsTheValueThePageShowsIt) {
    Open(PlayedChordFile({62, 129, 124}));
    struct Stood {
        int played, voice;
        std::string value;
    };
    std::vector<Stood> before;
    for (int key : {kC5, kF4, kA4}) {
        ASSERT_EQ(ShownTicks(NoteOf(key)), kQuarter / 4) << "a sixteenth chord, key " << key;
        before.push_back({Played(NoteOf(key)), Voice(NoteOf(key)), ShownValue(NoteOf(key))});
    }
    CPromptScript prompts;
    DotOn(kF4);

    EXPECT_EQ(prompts.GetLast().stringId, CDotCursor::IDS_DOT_OFF_GRID);
    int index = 0;
    for (int key : {kC5, kF4, kA4}) {
        ECNote* note = NoteOf(key);
        const Stood& was = before[index++];
        EXPECT_EQ(Played(note), was.played) << "key " << key << " sounds as before";
        EXPECT_EQ(Voice(note), was.voice) << "key " << key;
        EXPECT_EQ(ShownValue(note), was.value) << "key " << key << " shown as before";
        EXPECT_EQ(ShownValue(note), "1/16") << "key " << key;
    }
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// The palette's Dot on a played eighth chord on the last eighth of the
// piece: its dotted value would reach past the last bar line, where the
// page shows it cut, no dot to be seen. Nothing changes, on the page or in
// the sound, and a message says why.
TEST_F(DottedChordTest, ADotReachingPastTheLastBarLineChangesNothing) {
    Open(notation_test::MelodyFile({{kB4, 0, 700}, {kC5, 2940, 120}, {kE4, 2942, 118}}, kQuarter,
                                   notation_test::Meter{}));
    std::vector<int> played;
    for (int key : {kC5, kE4}) {
        ASSERT_EQ(ShownValue(NoteOf(key)), "1/8") << "key " << key;
        played.push_back(Played(NoteOf(key)));
    }
    CPromptScript prompts;
    DotOn(kE4);

    EXPECT_EQ(prompts.GetLast().stringId, CDotCursor::IDS_DOT_PAST_END);
    EXPECT_EQ(Played(NoteOf(kC5)), played[0]);
    EXPECT_EQ(Played(NoteOf(kE4)), played[1]);
    for (int key : {kC5, kE4})
        EXPECT_EQ(ShownValue(NoteOf(key)), "1/8") << "key " << key;
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// The Dot on the first of two eighths, a lone note or a chord, on the grid
// or played: the page shows it as a dotted eighth from where it stood, a
// chord's notes alike and none sounding shorter; run a sixteenth into the
// next note, which the page would cut it at, it is held in a voice up, and
// the next note stays shown as it was. (It sounded dotted, stayed in its
// voice as a note played short, and the page kept the plain eighth.)
TEST_F(DottedChordTest, TheDotOnTheFirstOfTwoEighthsShowsADottedEighth) {
    struct Case {
        const char* what;
        std::vector<notation_test::PlayedNote> notes;   // the eighth (or chord) first, then the next note
        int clicked;
    };
    const Case cases[] = {
        {"grid eighths", {{kB4, 0, 84}, {kC5, 128, 84}}, kB4},
        {"grid eighth chord", {{kG4, 0, 84}, {kB4, 0, 84}, {kD5, 0, 84}, {kC5, 128, 84}}, kB4},
        {"played eighth chord", {{kG4, 3, 80}, {kB4, 5, 90}, {kD5, 0, 86}, {kC5, 131, 80}}, kB4},
        // Struck late in bar 2 and held long, it reads back as a quarter;
        // F4 after it cuts it to an eighth.
        {"played eighth held into the next", {{kB4, 1053, 120}, {kF4, 1150, 100}}, kB4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(notation_test::MelodyFile(c.notes, kQuarter, notation_test::Meter{}));
        std::vector<ECNote*> eighth;
        for (const notation_test::PlayedNote& n : c.notes)
            if (n.start < c.notes.back().start)
                eighth.push_back(NoteOf(n.key));
        ECNote* next = NoteOf(c.notes.back().key);
        const int from = drawn_places::ShownStart(eighth.front());
        std::vector<int> played;
        for (ECNote* note : eighth) {
            ASSERT_EQ(ShownValue(note), "1/8") << GetPlayedKey(note);
            ASSERT_EQ(ShownTicks(note), kEighth) << GetPlayedKey(note);
            played.push_back(Played(note));
        }
        const std::string nextValue = ShownValue(next);
        const int nextFrom = drawn_places::ShownStart(next);
        DotOn(c.clicked);

        for (size_t i = 0; i < eighth.size(); ++i) {
            ECNote* note = eighth[i];
            EXPECT_EQ(ShownValue(note), "1/8.") << "key " << GetPlayedKey(note) << ": a dotted eighth";
            EXPECT_EQ(ShownTicks(note), 3 * kEighth / 2) << "key " << GetPlayedKey(note);
            EXPECT_EQ(drawn_places::ShownStart(note), from) << "key " << GetPlayedKey(note) << " where it stood";
            EXPECT_GE(Played(note), played[i]) << "key " << GetPlayedKey(note) << " sounds no shorter";
            EXPECT_EQ(Voice(note), Voice(eighth.front())) << "key " << GetPlayedKey(note) << " in one voice";
        }
        EXPECT_NE(Voice(eighth.front()), Voice(next)) << "held in a voice up";
        EXPECT_EQ(ShownValue(next), nextValue) << "the next note as it was";
        EXPECT_EQ(drawn_places::ShownStart(next), nextFrom);
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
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

// Two A4 quarters on beats 1 and 2, tied by Tie Notes (a half), and C5 a
// quarter on beat 4, or on beat 3 where the half dotted runs into it. The
// palette's Dot on the first A4: the tie stays, the later A4 sounding
// nothing of its own, and the page shows the tied notes from beat 1 for a
// dotted half, as the first A4 now sounds; run into C5, both A4s are held
// in a voice up together. (The lengthened first A4 let the tie go: it was
// cut back to its quarter and the later A4 sounded again on its own.)
TEST_F(DottedChordTest, TheDotOnTheFirstNoteOfATieTheUserMadeDotsTheTiedNotesTogether) {
    const int q = kQuarter * CCantrel::kDefaultDurationGate / 100;   // a quarter played through the gate
    for (const int c5At : {3 * kQuarter, 2 * kQuarter}) {
        SCOPED_TRACE(c5At == 2 * kQuarter ? "C5 on beat 3" : "C5 on beat 4");
        Open(notation_test::MelodyFile({{kA4, 0, q}, {kA4, kQuarter, q}, {kC5, c5At, q}}, kQuarter,
                                       notation_test::Meter{}));
        std::vector<ECNote*> a4s;
        for (ECNote* note : Notes(1))
            if (GetPlayedKey(note) == kA4)
                a4s.push_back(note);
        ASSERT_EQ(a4s.size(), 2u);
        Select({a4s[0], a4s[1]});
        view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
        Settle();
        ASSERT_EQ(CTie().GetNext(a4s[0], TIE_FORWARD), a4s[1]) << "tied";
        ASSERT_EQ(ShownTicks(a4s[0]), 2 * kQuarter) << "a half";
        const int played = Played(a4s[0]);
        DotOn(kA4);

        EXPECT_EQ(CTie().GetNext(a4s[0], TIE_FORWARD), a4s[1]) << "still tied";
        EXPECT_EQ(*a4s[1]->GetDuration(), MCTime::TimeZero()) << "the later A4 sounds nothing of its own";
        EXPECT_GT(Played(a4s[0]), played) << "the first sounds longer";
        EXPECT_EQ(drawn_places::ShownStart(a4s[0]), 0);
        EXPECT_EQ(ShownTicks(a4s[0]), 3 * kQuarter) << "a dotted half";
        EXPECT_EQ(Voice(a4s[1]), Voice(a4s[0])) << "the tied notes in one voice";
        EXPECT_EQ(Voice(a4s[0]) != Voice(NoteOf(kC5)), c5At == 2 * kQuarter) << "held in a voice up past C5";
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
        ClosePiece();
    }
}

}  // namespace
