// The marks of a chord whose notes are the tied parts of a chord struck
// before its beat, through edits of the notes about it made in a score
// window: a note pasted or dragged onto that beat (or into the struck
// chord's sound), the struck chord dragged in pitch, a chord dragged whole
// to land on that beat. The mark stays with the chord the page shows on the
// beat, on the page and in the saved file.
#include "model/modifiers.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tuplet.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr UINT IDR_TIEDMARKS_MAIN = 29523;
constexpr UINT IDR_TIEDMARKS_DOC = 29524;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TIEDMARKS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&Edit", {
    {MF_STRING, ID_EDIT_COPY, "&Copy"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste"},
}}}};
MENU_RESOURCE(IDR_TIEDMARKS_DOC, kDocMenu);

constexpr int kQuarter = 256;   // the file's ticks, and the page's
constexpr int kBeatFour = 3 * kQuarter;
// Where the page shows C5, struck at 100: on the grid of sixteenths.
constexpr int kC5From = 128;
constexpr int kEb4 = 63, kF4 = 65, kG4 = 67, kBb4 = 70, kC5 = 72;
constexpr UINT kDotButton = 31942;

// One treble staff in 4/4, played: C5 from a little after beat 1 to past
// beat 3; Eb4-G4-Bb4 struck 37 and 35 ticks before beat 4 and held to
// about its second sixteenth, shown from the sixteenth before the beat tied
// on into it; F4 late on beat 4's last eighth.
std::vector<uint8_t> TiedChordFile() {
    return notation_test::MelodyFile({{kC5, 100, 456},
                                      {kEb4, 731, 133},
                                      {kG4, 733, 94},
                                      {kBb4, 733, 110},
                                      {kF4, 908, 92}},
                                     kQuarter, notation_test::Meter{});
}

enum class Edit { PASTE, DRAG, CHORD_UP };

struct Case {
    const char* name;
    Edit edit;
    int key;    // the note pasted or dragged
    int tick;   // where, in measure 1
};

class TiedChordMarksTest : public view_test::DragView {
protected:
    TiedChordMarksTest() : DragView(IDR_TIEDMARKS_MAIN, IDR_TIEDMARKS_DOC) {}

    // Whether the chord holds a tied part (a note that strikes no key).
    static bool HoldsTiedPart(ECBase* chord) {
        for (ECBase* note : doc_support::FindEvents(chord, ET_NOTE))
            if (GetPlayedKey(note) < 0)
                return true;
        return false;
    }
    // The note of `key` copied, and pasted where a click on the staff at
    // `tick` of measure 1, above the heads, puts the tool.
    void CopyAndPaste(int key, int tick) {
        ECNote* note = NoteOf(key);
        ASSERT_NE(note, nullptr);
        Select({note});
        CtrlKey('C');
        Click(StaffPoint(1, tick) + CSize(0, -40));
        CtrlKey('V');
    }
    // The selection pressed at `pressed` and moved by the travel from
    // (`fromTick`, `fromKey`) to (`toTick`, `toKey`) of measure `number`
    // (to measure `toNumber` when given).
    void Drag(const std::vector<ECBase*>& selected, ECNote* pressed, int fromTick, int fromKey, int toTick,
              int toKey, int number = 1, int toNumber = 0) {
        CDragScript drag;
        DragSelected(drag, selected, pressed, view,
                     HeadPoint(pressed) + (PitchPoint(toNumber ? toNumber : number, toTick, toKey) -
                                           PitchPoint(number, fromTick, fromKey)),
                     0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    }

    // The trill put on the tied part on beat 4, the case's edit made
    // through the window, then the page and the file saved looked at.
    void Run(const Case& c) {
        const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TiedChordFile()));
        ECBase* tied = ChordAt(1, kBeatFour);
        ASSERT_NE(tied, nullptr);
        ASSERT_TRUE(HoldsTiedPart(tied)) << "beat 4 shows the chord's tied part";
        MarkChord(tied, new ECTrill);
        ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

        switch (c.edit) {
        case Edit::PASTE:
            CopyAndPaste(c.key, c.tick);
            break;
        case Edit::DRAG: {
            ECNote* dragged = NoteOf(c.key);
            ASSERT_NE(dragged, nullptr);
            Drag({dragged}, dragged, kC5From, c.key, c.tick, c.key);
            ASSERT_NE(NoteOf(c.key), nullptr);
            EXPECT_EQ(NoteOf(c.key)->GetTime()->GetTicks(kQuarter), 100 + c.tick - kC5From) << "moved in time only";
            break;
        }
        case Edit::CHORD_UP: {
            std::vector<ECBase*> struck = {NoteOf(kEb4), NoteOf(kG4), NoteOf(kBb4)};
            ECNote* pressed = NoteOf(kBb4);
            Drag(struck, pressed, 704, kBb4, 704, kC5);
            std::vector<int> keys;
            for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
                if (note->GetTime()->GetTicks(kQuarter) > 700 && note->GetTime()->GetTicks(kQuarter) < 740)
                    keys.push_back(GetPlayedKey(note));
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, (std::vector<int>{kEb4 + 1, kG4 + 1, kBb4 + 1})) << "a step up, in time";
            break;
        }
        }

        ExpectTrillKept(1, kBeatFour);
    }

    // The piece's one trill stands on the chord of tied parts `tick` into
    // measure `number`, drawn, and so it does in the file saved and read
    // back.
    void ExpectTrillKept(int number, int tick) {
        ECBase* chord = ChordAt(number, tick);
        ASSERT_NE(chord, nullptr);
        EXPECT_TRUE(HoldsTiedPart(chord));
        ExpectMarkKept(ET_TRILL, chord);
    }
    // The piece's one mark of `type` stands on `chord`, drawn, and so it
    // does in the file saved and read back.
    void ExpectMarkKept(int type, ECBase* chord) {
        EXPECT_EQ(CountInPiece(type), 1u) << "the mark stays";
        ECBase* mark = chord->GetDescendant(type, 1);
        ASSERT_NE(mark, nullptr) << "on the chord shown on its beat";
        EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << "and drawn";
        const int at = chord->GetTime()->GetTicks(kQuarter);

        std::unique_ptr<MCOpusDoc> reopened =
            SavedAndReopened(*document, folder.File("edited.mmm"), folder.File("copy.mmm"));
        ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
        const std::vector<ECBase*> saved = doc_support::FindEvents(reopened->GetBaseEvent()->GetConductor(), type);
        ASSERT_EQ(saved.size(), 1u) << "as saved";
        ECBase* holder = saved.front()->GetParents()->GetHead();
        EXPECT_EQ(holder->GetClassType(), ET_CHORD);
        EXPECT_EQ(holder->GetTime()->GetTicks(kQuarter), at);
    }
    // The chord of measure `number` the page shows `tick` into it, whatever
    // time its notes were struck at; null when none.
    ECBase* ChordShownAt(int number, int tick) {
        for (ECBase* chord : doc_support::FindEvents(Measure(number), ET_CHORD))
            if (NotateTickStart(GetNotateData(chord), DCctTuplet::TICKS_NORMAL) == tick)
                return chord;
        return nullptr;
    }

    file_test::TempFolder folder;
};

// A trill on the tied part on beat 4. Pasted or dragged there, C5 sounds
// past the chord's release and takes a voice of its own; pasted earlier it
// sounds into the struck chord. Dragged a step up, the struck chord keeps
// its times. Each time the chord on beat 4 is notated again, and the trill
// stays on it: on the page and in the file read back.
TEST_F(TiedChordMarksTest, ATrillOnATiedPartStaysWithTheChordShownOnItsBeat) {
    const Case cases[] = {
        {"C5 pasted onto beat 4", Edit::PASTE, kC5, kBeatFour},
        {"C5 pasted a half beat before the struck chord", Edit::PASTE, kC5, 640},
        {"F4 pasted onto beat 4", Edit::PASTE, kF4, kBeatFour},
        {"C5 dragged onto beat 4", Edit::DRAG, kC5, kBeatFour},
        {"the struck chord dragged a step up", Edit::CHORD_UP, kBb4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c);
        ClosePiece();
    }
}

// One treble staff in 3/4, played: D5-F#5-A5 struck on bar 1's second beat
// and held to about the last beat of bar 2; B4-D#5-F#5 struck 23 ticks or
// so before that beat, shown from the sixteenth before it, tied on; Db5-F5-A5
// struck a little after it. On that beat the page shows one chord of six
// tied parts, the chains of both chords.
std::vector<uint8_t> TwoChainsFile() {
    return notation_test::MelodyFile({{74, 374, 875},
                                      {81, 375, 960},
                                      {78, 376, 960},
                                      {71, 1113, 176},
                                      {78, 1114, 167},
                                      {75, 1117, 163},
                                      {81, 1314, 426},
                                      {73, 1319, 529},
                                      {77, 1319, 407}},
                                     kQuarter, notation_test::Meter{3, 2});
}

// A trill on the chord of tied parts on bar 2's last beat; the palette's
// Dot then clicked on A5 of the chord struck in bar 1: dotted, that chord
// is held in a voice of its own over the beat, and the beat's chord is the
// tied parts of the later chord alone. The trill stays on it, on the page
// and in the file read back, not dropped for want of one chord holding
// every chain sounding there.
TEST_F(TiedChordMarksTest, ATrillOnTiedPartsStaysWhenOneOfTheirChainsGoesToAnotherVoice) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoChainsFile()));
    constexpr int kBeatThree = 2 * kQuarter;
    ECBase* tied = ChordAt(2, kBeatThree);
    ASSERT_NE(tied, nullptr);
    ASSERT_TRUE(HoldsTiedPart(tied)) << "the beat shows the chains' tied parts";
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kDotButton);
    ECNote* a5 = NoteOf(81);
    ASSERT_NE(a5, nullptr);
    ASSERT_EQ(a5->GetTime()->GetTicks(kQuarter), 375);
    Click(HeadPoint(a5));
    Settle();

    ExpectTrillKept(2, kBeatThree);
}

// One treble staff in 3/4, played: Ab4-C5-Eb5 struck a little after bar
// 3's last sixteenth but one, held to a tick past bar 4's last beat,
// shown tied on over it; Db4-F4-Ab4 struck some 36 ticks after that beat.
std::vector<uint8_t> HeldIntoTheLastBeatFile() {
    return notation_test::MelodyFile({{68, 2096, 721},
                                      {72, 2097, 721},
                                      {75, 2097, 691},
                                      {61, 2854, 453},
                                      {65, 2853, 614},
                                      {68, 2852, 783}},
                                     kQuarter, notation_test::Meter{3, 2});
}

// One treble staff in 3/4, played: D5-F#5-A5 struck some 35 ticks before
// bar 2's second beat, shown from the sixteenth before it and tied on over
// the beat.
std::vector<uint8_t> StruckBeforeTheBeatFile() {
    return notation_test::MelodyFile({{74, 930, 133}, {78, 935, 125}, {81, 935, 87}}, kQuarter,
                                     notation_test::Meter{3, 2});
}

enum class Mark { TRILL, ARPEGGIO };

struct LandingCase {
    const char* name;
    std::vector<uint8_t> (*file)();
    Mark mark;
    int number;                  // the measure the mark's chord of tied parts stands in
    int tick;                    // where in it
    std::vector<int> dragged;    // the keys of the chord dragged whole, struck after `tick`
    int pressed;                 // the key pressed
    int fromTick, toTick, step;  // the travel, in `number`: from one shown sixteenth to another, in keys
};

// A mark on a chord of tied parts; a chord dragged whole then lands shown
// on that beat in the same voice, struck before it: the chains tied into
// the beat end there now (they sounded barely past it), or were the
// dragged chord's own and went with it. The mark stays on the chord the
// page shows on the beat, the landed one, on the page and in the file
// read back.
TEST_F(TiedChordMarksTest, AChordsMarkOnItsTiedPartGoesToTheChordThatLandsThere) {
    const LandingCase cases[] = {
        {"another chord dragged into the chains' last beat", HeldIntoTheLastBeatFile, Mark::TRILL, 4, 2 * kQuarter,
         {61, 65, 68}, 65, 576, 512, 4},
        {"the chord itself dragged onto its tied part's beat", StruckBeforeTheBeatFile, Mark::ARPEGGIO, 2, kQuarter,
         {74, 78, 81}, 74, 192, 256, -14},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, c.file()));
        ECBase* tied = ChordAt(c.number, c.tick);
        ASSERT_NE(tied, nullptr);
        ASSERT_TRUE(HoldsTiedPart(tied)) << "the beat shows a chord of tied parts";
        const int type = c.mark == Mark::TRILL ? ET_TRILL : ET_ARPEGGIO;
        MarkChord(tied, c.mark == Mark::TRILL ? static_cast<ECBase*>(new ECTrill) : new ECArpeggio);
        ASSERT_EQ(CountInPiece(type), 1u);

        const int beat = Measure(c.number)->GetTime()->GetTicks(kQuarter) + c.tick - kQuarter / 2;
        std::vector<ECBase*> chord;
        ECNote* pressed = nullptr;
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (note->GetTime()->GetTicks(kQuarter) > beat &&
                std::count(c.dragged.begin(), c.dragged.end(), GetPlayedKey(note)) == 1) {
                chord.push_back(note);
                if (GetPlayedKey(note) == c.pressed)
                    pressed = static_cast<ECNote*>(note);
            }
        ASSERT_EQ(chord.size(), c.dragged.size());
        ASSERT_NE(pressed, nullptr);
        Drag(chord, pressed, c.fromTick, c.pressed, c.toTick, c.pressed + c.step, c.number);
        ECBase* landed = ChordShownAt(c.number, c.tick);
        ASSERT_NE(landed, nullptr) << "the dragged chord is shown on the beat";
        EXPECT_FALSE(HoldsTiedPart(landed)) << "struck there, no tied part left";
        for (ECBase* note : doc_support::FindEvents(landed, ET_NOTE))
            EXPECT_EQ(std::count(c.dragged.begin(), c.dragged.end(), GetPlayedKey(note) - c.step), 1);

        ExpectMarkKept(type, landed);
        ClosePiece();
    }
}

// D5-F#5-A5 struck before bar 2's second beat, a mark on its tied part
// there; the chord then dragged whole to another beat, a beat later or into
// the bar before, where it is struck before that beat and tied on over it
// as before. The mark goes with the chord it stood on, onto its tied part
// on the new beat, on the page and in the file read back; nothing landed on
// the old beat to take it there. Dragged alone, A5 leaves the mark with
// the tied parts of D5 and F#5 on the old beat.
TEST_F(TiedChordMarksTest, AMarkOnATiedPartGoesWithItsChordDraggedToAnotherBeat) {
    struct MovedCase {
        const char* name;
        Mark mark;
        int toNumber, toTick;   // where the chord's first head is dragged, a sixteenth before the beat
        bool whole;             // the chord dragged, else A5 alone
    };
    const MovedCase cases[] = {
        {"an arpeggio, the chord dragged a beat later", Mark::ARPEGGIO, 2, 448, true},
        {"a trill, the chord dragged into the bar before", Mark::TRILL, 1, 448, true},
        {"an arpeggio, A5 alone dragged a beat later", Mark::ARPEGGIO, 2, 448, false},
    };
    for (const MovedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, StruckBeforeTheBeatFile()));
        ECBase* tied = ChordAt(2, kQuarter);
        ASSERT_NE(tied, nullptr);
        ASSERT_TRUE(HoldsTiedPart(tied)) << "the beat shows the chord's tied part";
        const int type = c.mark == Mark::TRILL ? ET_TRILL : ET_ARPEGGIO;
        MarkChord(tied, c.mark == Mark::TRILL ? static_cast<ECBase*>(new ECTrill) : new ECArpeggio);
        ASSERT_EQ(CountInPiece(type), 1u);

        ECNote* pressed = NoteOf(c.whole ? 74 : 81);
        ASSERT_NE(pressed, nullptr);
        const std::vector<ECBase*> dragged =
            c.whole ? std::vector<ECBase*>{pressed, NoteOf(78), NoteOf(81)} : std::vector<ECBase*>{pressed};
        const int key = GetPlayedKey(pressed);
        Drag(dragged, pressed, kQuarter - kQuarter / 4, key, c.toTick, key, 2, c.toNumber);
        ASSERT_NE(NoteOf(key), nullptr);
        ECBase* moved = ChordAt(c.toNumber, c.toTick + kQuarter / 4);
        if (c.whole) {
            EXPECT_EQ(ChordAt(2, kQuarter), nullptr) << "nothing left on the old beat";
            ASSERT_NE(moved, nullptr) << "the chord's tied part on the new beat";
        } else {
            EXPECT_EQ(moved, nullptr) << "A5 alone on the new beat";
            moved = ChordAt(2, kQuarter);
            ASSERT_NE(moved, nullptr) << "D5 and F#5 still tied over the old beat";
        }
        EXPECT_TRUE(HoldsTiedPart(moved));

        ExpectMarkKept(type, moved);
        ClosePiece();
    }
}

// One treble staff in 3/4, played: Ab4 and C5 struck some 35 ticks before
// bar 2's second beat, shown from the sixteenth before it and tied on over
// the beat; Eb5 struck a few ticks after them, shown on the beat in one
// chord with their tied parts.
std::vector<uint8_t> StruckBesideTiedPartsFile() {
    return notation_test::MelodyFile({{68, 989, 171}, {72, 991, 163}, {75, 995, 135}}, kQuarter,
                                     notation_test::Meter{3, 2});
}

// A trill on that chord; Ab4 and C5 then dragged a beat later. Eb5 still
// stands on the beat: the chord did not move whole, and the trill stays
// there on Eb5, not going with the chains dragged away.
TEST_F(TiedChordMarksTest, AMarkStaysWithTheNoteStruckBesideTiedPartsDraggedAway) {
    constexpr int kAb4 = 68, kEb5 = 75;
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, StruckBesideTiedPartsFile()));
    ECBase* tied = ChordShownAt(2, kQuarter);
    ASSERT_NE(tied, nullptr);
    ASSERT_TRUE(HoldsTiedPart(tied)) << "the beat shows the chains' tied parts";
    ECNote* struck = NoteOf(kEb5);
    ASSERT_NE(struck, nullptr);
    ASSERT_EQ(struck->GetAncestor(ET_CHORD, 1), tied) << "Eb5 is struck in the chord of tied parts";
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    ECNote* pressed = NoteOf(kAb4);
    ASSERT_NE(pressed, nullptr);
    Drag({pressed, NoteOf(kC5)}, pressed, kQuarter - kQuarter / 4, kAb4, 2 * kQuarter - kQuarter / 4, kAb4, 2);
    ASSERT_NE(NoteOf(kAb4), nullptr);
    ASSERT_EQ(NoteOf(kAb4)->GetTime()->GetTicks(kQuarter), 989 + kQuarter) << "moved a beat later";

    const std::vector<ECBase*> trills = doc_support::FindEvents(Conductor(), ET_TRILL);
    ASSERT_EQ(trills.size(), 1u) << "the trill stays";
    ECBase* holder = trills.front()->GetParents()->GetHead();
    struck = NoteOf(kEb5);
    ASSERT_NE(struck, nullptr);
    EXPECT_TRUE(holder == struck || holder == struck->GetAncestor(ET_CHORD, 1)) << "on Eb5, still on the beat";
}

// The same chord, its mark on the tied part, dragged whole to a sixteenth
// before the last bar line: it is tied on past the end, and the measure
// that holds its tied part is added by the drag. The mark goes onto the
// tied part in that new measure, as it goes to a beat the piece had.
TEST_F(TiedChordMarksTest, AMarkOnATiedPartGoesWithItsChordDraggedPastTheLastBarLine) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, StruckBeforeTheBeatFile()));
    ASSERT_EQ(Measure(3), nullptr) << "the piece ends with bar 2";
    ECBase* tied = ChordAt(2, kQuarter);
    ASSERT_NE(tied, nullptr);
    ASSERT_TRUE(HoldsTiedPart(tied));
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    ECNote* pressed = NoteOf(74);
    ASSERT_NE(pressed, nullptr);
    constexpr int kBar = 3 * kQuarter;
    Drag({pressed, NoteOf(78), NoteOf(81)}, pressed, kQuarter - kQuarter / 4, 74, kBar - kQuarter / 4, 74, 2);
    ASSERT_NE(Measure(3), nullptr) << "a measure added for the tied part";
    EXPECT_EQ(ChordAt(2, kQuarter), nullptr) << "nothing left on the old beat";
    ECBase* moved = ChordAt(3, 0);
    ASSERT_NE(moved, nullptr) << "the chord's tied part in the new measure";
    EXPECT_TRUE(HoldsTiedPart(moved));

    ExpectMarkKept(ET_TRILL, moved);
}

// The tied part of a lone note that starts `tick` into `measure`; null
// when none.
ECBase* TiedPartOf(ECConductor* conductor, ECBase* measure, int tick) {
    if (!measure || !conductor)
        return nullptr;
    const int start = measure->GetTime()->GetTicks(kQuarter);
    for (ECBase* note : doc_support::FindEvents(measure, ET_NOTE))
        if (GetPlayedKey(note) < 0 && !note->GetAncestor(ET_CHORD, 1) &&
            note->GetTime()->GetTicks(kQuarter) - start == tick)
            return note;
    return nullptr;
}

// One treble staff in 3/4, played: C#5 struck two ticks before bar 2's
// last eighth but one and held four ticks past its last beat, shown tied
// on over that beat; G4 struck late on bar 5's last eighth but one.
std::vector<uint8_t> HeldPastTheBeatFile() {
    return notation_test::MelodyFile({{73, 1150, 134}, {kG4, 3475, 152}}, kQuarter, notation_test::Meter{3, 2});
}

// A trill on C#5's tied part; C#5 then dragged alone to bar 5's second
// beat, where it is shown a plain eighth, its four ticks past the next
// eighth shown by no tied part, and G4 stands on that eighth. The trill
// goes with C#5, onto the note itself: not onto G4, which the page shows
// where the tied part's place travelled to.
TEST_F(TiedChordMarksTest, AMarkOnALoneNotesTiedPartStaysWithItWhereItLandsWithoutOne) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HeldPastTheBeatFile()));
    ECBase* tied = TiedPartOf(Conductor(), Measure(2), 2 * kQuarter);
    ASSERT_NE(tied, nullptr) << "C#5 shown tied on over bar 2's last beat";
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    ECNote* pressed = NoteOf(73);
    ASSERT_NE(pressed, nullptr);
    Drag({pressed}, pressed, 384, 73, kQuarter, 73, 2, 5);
    ECNote* landed = NoteOf(73);
    ASSERT_NE(landed, nullptr);
    ASSERT_EQ(landed->GetTime()->GetTicks(kQuarter), 3326) << "moved in time by the travel";
    ASSERT_EQ(TiedPartOf(Conductor(), Measure(5), 384), nullptr) << "no tied part shown";

    EXPECT_EQ(CountInPiece(ET_TRILL), 1u) << "the trill stays";
    ECBase* trill = landed->GetDescendant(ET_TRILL, 1);
    ASSERT_NE(trill, nullptr) << "on C#5";
    EXPECT_NE(trill->GetData(DK_NOTATION, 0), nullptr) << "and drawn";
    EXPECT_EQ(NoteOf(kG4)->GetDescendant(ET_TRILL, 1), nullptr) << "not on G4";

    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("edited.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    const std::vector<ECBase*> saved = doc_support::FindEvents(reopened->GetBaseEvent()->GetConductor(), ET_TRILL);
    ASSERT_EQ(saved.size(), 1u) << "as saved";
    EXPECT_EQ(GetPlayedKey(saved.front()->GetParents()->GetHead()), 73);
}

// Five bars of 3/4, played: D4 struck on the first beat and held past the
// bar line, shown tied on into bar 2, the only note of bar 1 (which the
// system widens); A4, C#5 and E5 struck a little after that bar line, and
// notes in each bar after.
std::vector<uint8_t> HeldFromTheStartFile() {
    return notation_test::MelodyFile({{62, 0, 860},     {69, 865, 465},   {73, 864, 363},   {76, 867, 517},
                                      {69, 862, 593},   {65, 1422, 435},  {62, 1904, 314},  {68, 2292, 140},
                                      {72, 2293, 94},   {75, 2293, 149},  {73, 2399, 614},  {77, 2401, 729},
                                      {80, 2399, 560},  {67, 3210, 128},  {74, 3339, 215},  {78, 3339, 263},
                                      {81, 3337, 302},  {74, 3338, 240}},
                                     kQuarter, notation_test::Meter{3, 2});
}

// A trill on D4's tied part; D4 and the A4 struck at 862 then dragged
// together, pressed a little right of D4's head and moved left past the
// first beat: the tools read the travel as a sixteenth earlier, so D4
// would start before the piece does and no place takes it, while A4
// lands. D4 is not lost with the drag: it stays where it stood, its trill
// on its tied part, and A4 stands where it landed.
TEST_F(TiedChordMarksTest, ANoteADragCannotPlaceBeforeThePiecesStartStaysWhereItStood) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HeldFromTheStartFile()));
    ECBase* tied = TiedPartOf(Conductor(), Measure(2), 0);
    ASSERT_NE(tied, nullptr) << "D4 shown tied on into bar 2";
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    ECNote* pressed = NoteOf(62);
    ECNote* a4 = nullptr;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (GetPlayedKey(note) == 69 && note->GetTime()->GetTicks(kQuarter) == 862)
            a4 = static_cast<ECNote*>(note);
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(a4, nullptr);
    const auto struck = [this] {
        size_t count = 0;
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            count += GetPlayedKey(note) > 0;
        return count;
    };
    const size_t notes = struck();
    Select({pressed, a4});
    const CPoint press = HeadPoint(pressed) + CSize(4, -5);
    const CPoint target = press + CSize(-29, 0);
    CDragScript drag;
    drag.Move(view, CPoint(press.x + 3, press.y), MK_LBUTTON);
    drag.Move(view, CPoint(target.x + 3, target.y), MK_LBUTTON);
    drag.Move(view, target, MK_LBUTTON);
    drag.Drop();
    Press(press);
    Release(press);
    Settle();

    EXPECT_EQ(struck(), notes) << "no note lost";
    ECNote* d4 = NoteOf(62);
    ASSERT_NE(d4, nullptr) << "D4 is not lost";
    EXPECT_EQ(d4->GetTime()->GetTicks(kQuarter), 0);
    EXPECT_EQ(d4->GetDuration()->GetTicks(kQuarter), 860);
    bool moved = false;
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        moved = moved || (GetPlayedKey(note) == 69 && note->GetTime()->GetTicks(kQuarter) == 862 - kQuarter / 4);
    EXPECT_TRUE(moved) << "A4 moved by the travel";
    EXPECT_EQ(CountInPiece(ET_TRILL), 1u);
    ECBase* stillTied = TiedPartOf(Conductor(), Measure(2), 0);
    ASSERT_NE(stillTied, nullptr);
    EXPECT_NE(stillTied->GetDescendant(ET_TRILL, 1), nullptr) << "the trill on D4's tied part";
}

// One treble staff in 4/4, played: Eb4-G4-Bb4 struck 37 and 35 ticks
// before beat 4 and held into bar 2: shown from the sixteenth before the
// beat, tied on over it and on over the bar line.
std::vector<uint8_t> HeldOverTheBarFile() {
    return notation_test::MelodyFile({{kEb4, 731, 560}, {kG4, 733, 540}, {kBb4, 733, 555}}, kQuarter,
                                     notation_test::Meter{});
}

// A trill on the tied part on beat 4, itself tied on: its line runs from
// that chord on. G4 deleted makes the chord again, and the trill carried
// to the tied part on the beat is drawn from over that chord's heads, not
// from the chain's first chord a sixteenth before.
TEST_F(TiedChordMarksTest, ATrillOnATiedPartTiedOnStartsOverItsOwnChord) {
    const notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, HeldOverTheBarFile()));
    ECBase* tied = ChordAt(1, kBeatFour);
    ASSERT_NE(tied, nullptr);
    ASSERT_TRUE(HoldsTiedPart(tied));
    MarkChord(tied, new ECTrill);
    ASSERT_EQ(CountInPiece(ET_TRILL), 1u);

    Select({NoteOf(kG4)});
    Key(VK_DELETE);
    Settle();
    ASSERT_EQ(NoteOf(kG4), nullptr);
    ExpectTrillKept(1, kBeatFour);
    // The sign's left end over the heads, within about a head's width.
    constexpr int kHead = 160;
    EXPECT_TRUE(drawn_places::MarksOnTheirNotes(performance, kHead));
}

}  // namespace
