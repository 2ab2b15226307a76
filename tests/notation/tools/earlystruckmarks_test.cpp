// Marks placed on played notes struck a little before their bar line: such
// a note belongs to the bar after and is drawn at its start, and so is a
// mark that stands on it. A forte clicked from the palette under it, and a
// slur over it and the notes after it from Slur Notes, stand in the note's
// bar, system and column, as the same marks do on a note struck on its
// beat; also where the bar starts a system, and in the piece saved and
// opened again. A trill on a chord struck a little before its beat stands
// over it on the beat, and an ornament by its note. Their times stay the notes' played times.
#include "interface/glyphbox/glyphbox.h"
#include "model/markings.h"
#include "model/meter.h"
#include "model/metercommands.h"
#include "model/modifiers.h"
#include "model/textmarks.h"
#include "notation/display/chord.h"
#include "notation/display/note.h"
#include "notation/display/ornament.h"
#include "notation/display/slur.h"
#include "notation/tools/spancursor.h"
#include "platform/ui/uiresources.h"
#include "model/tempo.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/tools/lyricbox_support.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_EARLY_MAIN = 29993;
constexpr UINT IDR_EARLY_DOC = 29994;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_EARLY_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_EARLY_DOC, kDocMenu);

constexpr UINT kForteButton = 31994;   // the palette's
constexpr UINT kLyricButton = 32000;
constexpr unsigned char kCrescendo = 14;   // the wedge opening to the right
using tool_test::kDivision;
constexpr int kBars = 10;
constexpr int kQuarter = 256;   // display ticks
// Layout units: a pixel of the screen at its zoom spans 15.
constexpr int kPixel = 15;
// File ticks (480 a quarter) before the bar line: about 3 and 14 display
// ticks.
constexpr int kThreeTicks = 6;
constexpr int kFourteenTicks = 26;

// 4/4, every bar the same: a chord C4-E4-G4 on beat 1, eighths A4 and B4,
// a chord E4-G4-C5 on beat 3 and D5 on beat 4, each played a little short.
// Every bar's first chord after the first is struck `early` file ticks
// before its bar line, every bar's chord on beat 3 `offBeat` before its
// beat (the eighth before it let go as much sooner), and every bar's D5
// `late` file ticks after its beat.
std::vector<uint8_t> PlayedBars(int early, int late = 0, int offBeat = 0) {
    constexpr int q = kDivision, e = kDivision / 2;
    std::vector<notation_test::PlayedNote> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const int at = bar * 4 * q;
        const int struck = bar == 0 ? at : at - early;
        for (int key : {60, 64, 67})
            notes.push_back({key, struck, at + q - 20 - struck});
        notes.push_back({69, at + q, e - 10});
        notes.push_back({71, at + q + e, e - 10 - offBeat});
        for (int key : {64, 67, 72})
            notes.push_back({key, at + 2 * q - offBeat, q - 20 + offBeat});
        notes.push_back({74, at + 3 * q + late, q - 20 - late});
    }
    return notation_test::MelodyFile(notes, kDivision, notation_test::Meter{4, 2});
}

// 4/4, three bars: a chord C4-E4-G4 held a half, A4, and a chord E4-G4-C5
// on beat 4 held into the next bar, struck `offBeat` file ticks before its
// beat (A4 let go as much sooner); then D5, B4 and the same chord on beat 4,
// struck on its beat and held into the third bar; then D5, B4 and C5.
std::vector<uint8_t> ChordsTiedOn(int offBeat) {
    constexpr int q = kDivision;
    std::vector<notation_test::PlayedNote> notes;
    for (int key : {60, 64, 67})
        notes.push_back({key, 0, 2 * q - 20});
    notes.push_back({69, 2 * q, q - 20 - offBeat});
    for (int key : {64, 67, 72})
        notes.push_back({key, 3 * q - offBeat, 2 * q - 20 + offBeat});
    notes.push_back({74, 5 * q, q - 20});
    notes.push_back({71, 6 * q, q - 20});
    for (int key : {64, 67, 72})
        notes.push_back({key, 7 * q, 2 * q - 20});
    for (int key : {74, 71, 72})
        notes.push_back({key, 9 * q + (key == 71 ? q : key == 72 ? 2 * q : 0), q - 20});
    return notation_test::MelodyFile(notes, kDivision, notation_test::Meter{4, 2});
}

class EarlyStruckMarksTest : public tool_test::MarkView {
protected:
    EarlyStruckMarksTest() : MarkView(IDR_EARLY_MAIN, IDR_EARLY_DOC) {}

    // The played bars opened in a score window; false when they did not.
    bool OpenBars(int early, int late = 0, int offBeat = 0) {
        if (!OpenPiece(STATE_MODE_SELECT, PlayedBars(early, late, offBeat)))
            return false;
        performance->AddCommandHandler(&tool_test::CommandLog::OnCommand, &commands);
        return true;
    }
    // The piece saved natively and the saved file opened in a score window
    // of its own, which the test goes on in.
    bool SaveAndReopen() { return ToolView::SaveAndReopen(folder.File("early.mmm")); }
    // A meter placed at measure `number` as the meter tool places one: on
    // the bar line, in the conductor's voice and track.
    void PlaceMeter(int numerator, int denominator, int number) {
        auto* meter = new ECMeter(static_cast<unsigned char>(numerator), static_cast<unsigned char>(denominator), 2);
        meter->SetTime(Measure(number)->GetTime());
        *meter->GetVoiceTrack() = MCVoiceTrack(0, 0);
        auto* add = new CCAddMeter;
        add->AddMeter(meter);
        add->Apply(performance);
    }
    // "la" typed with the palette's lyric tool under `chord`, clicked in the
    // middle of the band under measure `number`'s staff.
    void TypeSyllableUnder(ECBase* chord, int number) {
        const CRect band = ColumnBand(number);
        palette.Choose(main, document, kLyricButton);
        Click(CPoint(DeviceFrame(chord).CenterPoint().x, band.bottom + band.Height() / 2));
        tool_test::TypeSyllable(view, "la");
        Settle();
    }
    // The first measure after the first that starts a system; 0 when none does.
    int FirstBarOfSecondSystem() {
        for (int number = 2; number <= kBars; ++number)
            if (Column(number) && Column(number)->IsHeadOfSystem())
                return number;
        return 0;
    }
    // The chord on beat 1 of measure `number`: struck before its bar line
    // (but in the first), shown at the bar's start.
    ECBase* FirstChord(int number) {
        ECBase* first = nullptr;
        for (ECBase* chord : doc_support::FindEvents(Measure(number), ET_CHORD))
            if (!first || *chord->GetTime() < *first->GetTime())
                first = chord;
        return first;
    }
    // The last chord of measure `number` (of the played bars, the one on
    // beat 3).
    ECBase* LastChord(int number) {
        ECBase* last = nullptr;
        for (ECBase* chord : doc_support::FindEvents(Measure(number), ET_CHORD))
            if (!last || *last->GetTime() < *chord->GetTime())
                last = chord;
        return last;
    }
    // The notes of beats 1 to 3 of measure `number`: chord, eighths, chord.
    std::vector<ECNote*> SlurredNotes(int number) {
        std::vector<ECNote*> notes;
        MCTime beat4 = *Measure(number)->GetTime();
        beat4 += MCTime(3.0f);
        for (ECNote* note : Notes(number))
            if (*note->GetTime() < beat4)
                notes.push_back(note);
        return notes;
    }
    // The trill on `chord`, read off its pieces: where its sign's left end
    // stands from the chord's left edge (INT_MIN when there is no trill),
    // how far its last piece reaches right of the chord's right edge, and
    // whether it draws its line.
    struct TrillOnChord {
        int from = INT_MIN;
        int beyond = 0;
        bool wave = false;
    };
    TrillOnChord TrillOn(ECBase* chord) {
        for (ECBase* trill : All(ET_TRILL)) {
            auto* display = dynamic_cast<DCctTrill*>(NotationDisplayOf(trill));
            if (*trill->GetTime() != *chord->GetTime() || !display || display->GetSplitCount() == 0)
                continue;
            CPoint left, right, end;
            display->GetEndPoints(left, right, 0);
            display->GetEndPoints(right, end, display->GetSplitCount() - 1);
            const CRect frame = FrameOf(chord);
            return {left.x - frame.left, end.x - frame.right, display->HasWave() != 0};
        }
        return {};
    }
    // Where the ornament on `note` stands from the note's left edge: its
    // first piece's left end, or its last piece's right end for an
    // ornament drawn after the note (INT_MIN when there is none).
    int OrnamentFrom(ECBase* note) {
        for (ECBase* ornament : All(ET_ORNAMENT)) {
            auto* display = dynamic_cast<DCctOrnament*>(NotationDisplayOf(ornament));
            if (ornament->GetAncestor(ET_NOTE, -1) != note || !display || display->GetSplitCount() == 0)
                continue;
            const bool after = display->GetSplitType() == DCctOrnament::SPLIT_AT_END;
            CPoint left, right;
            display->GetEndPoints(left, right, after ? display->GetSplitCount() - 1 : 0);
            return (after ? right.x : left.x) - FrameOf(note).left;
        }
        return INT_MIN;
    }
    // The top note of `chord`, as the page shows it.
    static ECBase* TopOf(ECBase* chord) {
        auto* display = chord ? dynamic_cast<DCctChord*>(NotationDisplayOf(chord)) : nullptr;
        DCctNote* top = display ? display->GetTopNote() : nullptr;
        return top ? top->GetOwner() : nullptr;
    }
    void Repaint() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }

    // The forte under the chord on beat 1 of measure `number`, from the
    // piece's dynamics (null when there is none at the chord's time).
    ECBase* ForteAt(int number) {
        ECBase* chord = FirstChord(number);
        for (ECBase* dynamic : All(ET_DYNAMIC))
            if (chord && *dynamic->GetTime() == *chord->GetTime())
                return dynamic;
        return nullptr;
    }
    // Where a forte stands from the chord it is under: its frame's left
    // and top edges from the chord's left edge and its measure's top.
    CPoint ForteFromChord(int number) {
        ECBase* forte = ForteAt(number);
        ECBase* chord = FirstChord(number);
        if (!forte || !chord)
            return CPoint(INT_MIN, INT_MIN);
        const CRect f = FrameOf(forte), c = FrameOf(chord), m = FrameOf(Measure(number));
        return CPoint(f.left - c.left, f.top - m.top);
    }
    // The forte under measure `number`'s first chord stands as the one
    // under measure 1's (struck on the beat) stands from its chord: in the
    // chord's bar, system and column.
    void ExpectForteUnderItsChord(int number, const char* when) {
        const CPoint onTime = ForteFromChord(1);
        const CPoint early = ForteFromChord(number);
        ASSERT_NE(onTime.x, INT_MIN) << when;
        ASSERT_NE(early.x, INT_MIN) << "a forte at the chord's time in measure " << number << ", " << when;
        EXPECT_NEAR(early.x, onTime.x, kPixel) << "measure " << number << ", " << when << ": across";
        EXPECT_NEAR(early.y, onTime.y, kPixel) << "measure " << number << ", " << when << ": up and down";
        const CRect bar = FrameOf(Measure(number));
        EXPECT_GE(FrameOf(ForteAt(number)).left, bar.left) << "measure " << number << ", " << when;
    }

    // The slur over measure `number`'s chord, eighths and chord runs from
    // the first chord's head to the last's, in one piece.
    void ExpectSlurOverItsNotes(int number, const char* when) {
        const std::vector<ECNote*> notes = SlurredNotes(number);
        ASSERT_EQ(notes.size(), 8u) << when;
        DCctSlur* slur = nullptr;
        for (ECBase* mark : All(ET_SLUR))
            if (*mark->GetTime() == *notes.front()->GetTime())
                slur = dynamic_cast<DCctSlur*>(mark->GetData(DK_NOTATION, 0));
        ASSERT_NE(slur, nullptr) << "a slur from measure " << number << "'s first chord, " << when;
        ASSERT_EQ(slur->GetSplitCount(), 1) << "measure " << number << ", " << when << ": one system";
        CPoint left, right;
        slur->GetEndPoints(left, right, 0);
        const CRect first = FrameOf(FirstChord(number));
        const CRect last = FrameOf(ChordAt(number, 2 * kQuarter));
        EXPECT_GE(left.x, first.left) << "measure " << number << ", " << when;
        EXPECT_LE(left.x, first.right) << "measure " << number << ", " << when;
        EXPECT_GE(right.x, last.left) << "measure " << number << ", " << when;
        EXPECT_LE(right.x, last.right) << "measure " << number << ", " << when;
        const CRect bar = FrameOf(Measure(number));
        EXPECT_LT(std::abs(left.y - bar.CenterPoint().y), 2 * bar.Height())
            << "measure " << number << ", " << when << ": over its staff";
    }
    // The heights of the staff measures on the page.
    std::vector<int> SystemHeights() {
        std::vector<int> heights;
        for (int number = 1; number <= kBars; ++number)
            heights.push_back(NotationDisplayOf(Measure(number))->GetVirtualPosition().y);
        return heights;
    }

    tool_test::PaletteBeside palette;
    file_test::TempFolder folder;
};

// A forte from the palette clicked under the first chord of the bar that
// starts the second system and of a bar in the middle of a system, each
// struck 3 ticks before its bar line: the tool's line shows at the chord,
// and each forte stands under its chord as the forte under the first bar's
// chord does, on the page and in the piece saved and opened again; the
// second system stays where it stood. Each keeps its chord's played time.
TEST_F(EarlyStruckMarksTest, AForteUnderAChordStruckBeforeItsBarStandsUnderTheChord) {
    ASSERT_TRUE(OpenBars(kThreeTicks));
    const int head = FirstBarOfSecondSystem();
    ASSERT_GT(head, 2) << "the second system starts after measure 2";
    for (int number : {1, 2, head}) {
        ASSERT_NE(FirstChord(number), nullptr) << "measure " << number << " shows its chord at its start";
        ASSERT_EQ(FirstChord(number)->GetAncestor(ET_MEASURE, -1), Measure(number));
    }
    ASSERT_LT(*FirstChord(head)->GetTime(), *Measure(head)->GetTime()) << "struck before the bar line";

    palette.Choose(main, document, kForteButton);
    const int standing = SystemHeights()[head - 1];
    for (int number : {head, 1, 2}) {
        const CRect band = ColumnBand(number);
        const CPoint at(DeviceFrame(FirstChord(number)).CenterPoint().x, band.bottom + band.Height() / 2);
        Move(at);
        auto* tool = dynamic_cast<CSpanCursor*>(view->GetMusicCursor());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetTime(), *FirstChord(number)->GetTime()) << "measure " << number;
        EXPECT_EQ(tool->GetInsertLine().Top().x, BeatTop(number, 0).x) << "the line at the chord, measure " << number;
        Click(at);
        Settle();
        if (number == head)
            EXPECT_EQ(SystemHeights()[head - 1], standing) << "the system the forte stands in, measure " << head;
    }
    Repaint();
    ASSERT_EQ(All(ET_DYNAMIC).size(), 3u);
    for (int number : {2, head})
        ExpectForteUnderItsChord(number, "placed");

    ASSERT_TRUE(SaveAndReopen());
    ASSERT_EQ(All(ET_DYNAMIC).size(), 3u);
    for (int number : {2, head})
        ExpectForteUnderItsChord(number, "opened again");
}

// D5 alone struck 14 ticks before bar 2's line, a forte clicked under it,
// then the palette's Triplet on it, which makes D5 the triplet's first
// note: the forte still stands under D5 in bar 2. (Once D5 stood in the
// triplet, the forte was drawn over bar 1.)
TEST_F(EarlyStruckMarksTest, AForteUnderANoteStruckBeforeItsBarStaysThereWhenTheNoteStartsATriplet) {
    constexpr int q = kDivision, kD5 = 74;
    std::vector<notation_test::PlayedNote> notes;
    for (int beat = 0; beat < 4; ++beat)
        notes.push_back({72, beat * q, q - 20});
    notes.push_back({kD5, 4 * q - kFourteenTicks, q - 20 + kFourteenTicks});
    for (int beat = 5; beat < 8; ++beat)
        notes.push_back({72, beat * q, q - 20});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile(notes, kDivision, notation_test::Meter{4, 2})));
    const auto d5 = [&]() -> ECNote* {
        for (ECNote* note : Notes(2))
            if (GetPlayedKey(note) == kD5)
                return note;
        return nullptr;
    };
    ASSERT_NE(d5(), nullptr) << "shown in bar 2";
    ASSERT_LT(*d5()->GetTime(), *Measure(2)->GetTime()) << "struck before the bar line";

    palette.Choose(main, document, kForteButton);
    const CRect band = ColumnBand(2);
    const CPoint under(DeviceFrame(d5()).CenterPoint().x, band.bottom + band.Height() / 2);
    Move(under);
    Click(under);
    Settle();
    ASSERT_EQ(All(ET_DYNAMIC).size(), 1u);
    ECBase* forte = All(ET_DYNAMIC).front();
    ASSERT_EQ(*forte->GetTime(), *d5()->GetTime());

    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    const CPoint head = PitchPoint(2, 0, kD5);
    Move(head);
    Click(head);
    Settle();
    ASSERT_NE(d5(), nullptr);
    ASSERT_NE(d5()->GetAncestor(ET_TUPLET, -1), nullptr) << "D5 starts the triplet\n" << notation_dump::DumpPiece(Conductor());
    Repaint();
    const CRect f = FrameOf(forte), note = FrameOf(d5()), bar = FrameOf(Measure(2));
    EXPECT_GE(f.left, bar.left) << "in D5's bar";
    EXPECT_NEAR((f.left + f.right) / 2, (note.left + note.right) / 2, std::max(f.Width(), note.Width()))
        << "under D5";
}

// Slur Notes over a bar's chord, eighths and chord, the first chord struck
// 14 ticks before the bar line, where the bar starts the second system and
// in the middle of a system: the slur runs from that chord to the other.
// The second system stays where it stood (the slur hangs under it, it
// leaves no band blank over it), and the systems stand where the same
// piece opened again lays them out, the slurs alike there.
TEST_F(EarlyStruckMarksTest, ASlurFromAChordStruckBeforeItsBarStartsOverTheChord) {
    ASSERT_TRUE(OpenBars(kFourteenTicks));
    const int head = FirstBarOfSecondSystem();
    ASSERT_GT(head, 2) << "the second system starts after measure 2";
    for (int number : {2, head}) {
        ASSERT_NE(FirstChord(number), nullptr) << "measure " << number << " shows its chord at its start";
        ASSERT_LT(*FirstChord(number)->GetTime(), *Measure(number)->GetTime()) << "struck before the bar line";
    }
    // The slur hangs under the staff: the system it stands in keeps its
    // place, no band opens over it.
    const int standing = SystemHeights()[head - 1];
    SlurNotes(SlurredNotes(head));
    EXPECT_EQ(SystemHeights()[head - 1], standing) << "the system the slur stands in, measure " << head;
    SlurNotes(SlurredNotes(2));
    Repaint();
    ASSERT_EQ(All(ET_SLUR).size(), 2u);
    for (int number : {2, head})
        ExpectSlurOverItsNotes(number, "placed");
    const std::vector<int> slurred = SystemHeights();

    ASSERT_TRUE(SaveAndReopen());
    ASSERT_EQ(All(ET_SLUR).size(), 2u);
    for (int number : {2, head})
        ExpectSlurOverItsNotes(number, "opened again");
    EXPECT_EQ(slurred, SystemHeights()) << "the systems where the piece opened again lays them out";
}

// Slur Notes over a bar's beat-3 chord and its last note, struck a little
// after its beat, so that its shown value runs past the bar line: the slur
// ends over that note, in one piece, both where
// the bar after stands in the same system and where it starts the next
// system (the span's measures then reach a measure that holds none of its
// notes, which neither moves its end nor carries it to the system's edge).
TEST_F(EarlyStruckMarksTest, ASlurToTheLastNoteOfABarEndsOverThatNote) {
    ASSERT_TRUE(OpenBars(kThreeTicks, kFourteenTicks));
    const int head = FirstBarOfSecondSystem();
    ASSERT_GT(head, 3) << "the second system starts after measure 3";
    for (int number : {2, head - 1}) {
        MCTime beat3 = *Measure(number)->GetTime();
        beat3 += MCTime(2.0f);
        std::vector<ECNote*> notes;
        for (ECNote* note : Notes(number))
            if (!(*note->GetTime() < beat3))
                notes.push_back(note);
        ASSERT_EQ(notes.size(), 4u) << "measure " << number;
        SlurNotes(notes);
        Repaint();
        DCctSlur* slur = nullptr;
        for (ECBase* mark : All(ET_SLUR))
            if (*mark->GetTime() == beat3)
                slur = dynamic_cast<DCctSlur*>(mark->GetData(DK_NOTATION, 0));
        ASSERT_NE(slur, nullptr) << "measure " << number;
        ASSERT_EQ(slur->GetSplitCount(), 1) << "measure " << number << ": one piece";
        CPoint left, right;
        slur->GetEndPoints(left, right, 0);
        const CRect last = FrameOf(notes.back());
        EXPECT_GE(right.x, last.left) << "measure " << number;
        EXPECT_LE(right.x, last.right) << "measure " << number;
    }
}

// Slur Notes over a bar's chord, eighths and chord, then the last chord's
// notes selected and deleted: the slur keeps the notes left and ends over
// the last of them, the eighth before the gap, at once, as the piece saved
// and opened again draws it; not where the deleted chord stood.
TEST_F(EarlyStruckMarksTest, ASlurWhoseLastChordIsDeletedEndsOverTheNoteBeforeIt) {
    ASSERT_TRUE(OpenBars(kThreeTicks));
    constexpr int kBar = 2;
    const std::vector<ECNote*> notes = SlurredNotes(kBar);
    ASSERT_EQ(notes.size(), 8u);
    SlurNotes(notes);
    Repaint();
    ASSERT_EQ(All(ET_SLUR).size(), 1u);
    MCTime beat3 = *Measure(kBar)->GetTime();
    beat3 += MCTime(2.0f);
    std::vector<ECBase*> lastChord;
    MCTime eighth = *Measure(kBar)->GetTime();   // the B4 eighth's, the latest before beat 3
    for (ECNote* note : notes) {
        if (!(*note->GetTime() < beat3))
            lastChord.push_back(note);
        else if (eighth < *note->GetTime())
            eighth = *note->GetTime();
    }
    ASSERT_EQ(lastChord.size(), 3u);

    Select(lastChord);
    Key(VK_DELETE);
    Settle();
    Repaint();
    const auto expectEndOverTheEighth = [&](const char* when) {
        ASSERT_EQ(All(ET_SLUR).size(), 1u) << when;
        auto* slur = dynamic_cast<DCctSlur*>(All(ET_SLUR).front()->GetData(DK_NOTATION, 0));
        ASSERT_NE(slur, nullptr) << when;
        ECBase* last = slur->FindLastSlurChild();
        ASSERT_NE(last, nullptr) << when;
        ASSERT_EQ(*last->GetTime(), eighth) << when << ": the slur keeps the eighth";
        ASSERT_EQ(slur->GetSplitCount(), 1) << when;
        CPoint left, right;
        slur->GetEndPoints(left, right, 0);
        const CRect head = FrameOf(last);
        EXPECT_GE(right.x, head.left) << when;
        EXPECT_LE(right.x, head.right) << when;
    };
    expectEndOverTheEighth("deleted");
    ASSERT_TRUE(SaveAndReopen());
    expectEndOverTheEighth("opened again");
}

// A trill on the chord that starts the second system, struck 3 ticks
// before its bar line, and a pedal mark, a hairpin and a text placed at its
// time: each stands over or under the chord as the same mark on the first
// bar's chord (struck on its beat) stands from that chord, in its system,
// not at the end of the system before.
TEST_F(EarlyStruckMarksTest, MarksAtAChordStruckBeforeTheSecondSystemStandInItsSystem) {
    ASSERT_TRUE(OpenBars(kThreeTicks));
    const int head = FirstBarOfSecondSystem();
    ASSERT_GT(head, 2) << "the second system starts after measure 2";
    ASSERT_LT(*FirstChord(head)->GetTime(), *Measure(head)->GetTime()) << "struck before the bar line";
    ECBase* staff = Measure(1)->GetAncestor(ET_STAFF, -1);
    ASSERT_NE(staff, nullptr);
    const struct {
        const char* name;
        int type;
        ECBase* (*make)();
    } cases[] = {
        {"trill", ET_TRILL, [] { return static_cast<ECBase*>(new ECTrill(0)); }},
        {"pedal", ET_PEDAL, [] { return static_cast<ECBase*>(new ECPedal(0, MCTime(2.0f))); }},
        {"hairpin", ET_DYNAMIC, [] { return static_cast<ECBase*>(new ECDynamic(kCrescendo, MCTime(2.0f))); }},
        {"text", ET_TEXT, [] { return static_cast<ECBase*>(new ECText(0, "dolce")); }},
    };
    for (const auto& c : cases) {
        CPoint from[2];
        for (int k = 0; k < 2; ++k) {
            const int number = k == 0 ? 1 : head;
            ECBase* mark = c.make();
            if (c.type == ET_TRILL) {
                MarkChord(number, mark);   // as the note-modifier tool puts it on the chord
            } else {
                mark->SetTime(FirstChord(number)->GetTime());
                (new CCAdd(mark, staff))->Apply(performance);
                Settle();
            }
            Repaint();
            const CRect chord = FrameOf(FirstChord(number)), bar = FrameOf(Measure(number));
            // A mark of pieces from its first piece's left end, page points.
            CPoint start = FrameOf(mark).TopLeft();
            if (auto* span = dynamic_cast<DCctSplit*>(NotationDisplayOf(mark))) {
                ASSERT_GT(span->GetSplitCount(), 0) << c.name << " in measure " << number;
                CPoint right;
                span->GetEndPoints(start, right, 0);
            }
            from[k] = start - CSize(chord.left, bar.top);
        }
        EXPECT_NEAR(from[1].x, from[0].x, kPixel) << c.name << ": across";
        EXPECT_NEAR(from[1].y, from[0].y, kPixel) << c.name << ": up and down";
        EXPECT_EQ(All(c.type).size(), 2u) << c.name;
    }
}

// A syllable under the first chord of the bar that starts the second
// system, struck 3 ticks before its bar line, and a forte clicked under
// that chord: the forte is drawn in the second system, and that system's
// lyric line goes down clear of it, on the page and in the piece saved and
// opened again. The first system's line, whose last bar the chord was
// struck in, stays on its level; the forte taken away, the second
// system's line comes back up.
TEST_F(EarlyStruckMarksTest, TheLyricLineOfTheSystemAForteStruckBeforeItStandsInGoesUnderIt) {
    ASSERT_TRUE(OpenBars(kThreeTicks));
    const int head = FirstBarOfSecondSystem();
    ASSERT_GT(head, 2) << "the second system starts after measure 2";
    ASSERT_LT(*FirstChord(head)->GetTime(), *Measure(head)->GetTime()) << "struck before the bar line";
    TypeSyllableUnder(FirstChord(head), head);
    TypeSyllableUnder(FirstChord(head - 1), head - 1);
    ASSERT_EQ(All(ET_LYRIC).size(), 2u);
    const auto syllableIn = [&](int number) -> ECBase* {
        for (ECBase* syllable : All(ET_LYRIC))
            if (Measure(number)->GetChildren()->Find(syllable))
                return syllable;
        return nullptr;
    };
    Repaint();
    const auto level = [&](int number) { return FrameOf(syllableIn(number)).bottom - FrameOf(Measure(number)).top; };
    const int firstLine = level(head - 1);
    const int secondLine = level(head);

    palette.Choose(main, document, kForteButton);
    const CRect band = ColumnBand(head);
    const CPoint under(DeviceFrame(FirstChord(head)).CenterPoint().x, band.bottom + band.Height() / 2);
    Move(under);
    Click(under);
    Settle();
    Repaint();
    for (const char* when : {"placed", "opened again"}) {
        if (std::string(when) == "opened again") {
            ASSERT_TRUE(SaveAndReopen());
            Repaint();
        }
        ASSERT_EQ(All(ET_DYNAMIC).size(), 1u) << when;
        const CRect forte = FrameOf(All(ET_DYNAMIC).front());
        const CRect syllable = FrameOf(syllableIn(head));
        ASSERT_LT(std::abs(forte.top - FrameOf(Measure(head)).top), 3 * FrameOf(Measure(head)).Height())
            << when << ": the forte in the second system";
        // y grows upwards: a frame's bottom is the top of its ink.
        EXPECT_LE(syllable.bottom, forte.top) << when << ": the syllable under the forte";
        EXPECT_EQ(level(head - 1), firstLine) << when << ": the first system's line";
    }
    // The forte taken away, the second system's line comes back up.
    (new CCRemove(All(ET_DYNAMIC).front()))->Apply(performance);
    Settle();
    Repaint();
    EXPECT_EQ(level(head), secondLine) << "the forte taken away";
}

// A trill on a chord struck a few ticks before its beat, as the
// note-modifier tool puts it there, stands over the chord where the page
// shows it, on the beat, as a trill on a chord struck on its bar line
// stands over that chord; so does the same trill in the piece saved and
// opened again. It keeps the chord's played time.
TEST_F(EarlyStruckMarksTest, ATrillOnAChordStruckBeforeItsBeatStandsOverTheChord) {
    ASSERT_TRUE(OpenBars(0, 0, kFourteenTicks * 2));
    ECBase* offBeat = LastChord(2);
    ASSERT_NE(offBeat, nullptr);
    MCTime beat3 = *Measure(2)->GetTime();
    beat3 += MCTime(2.0f);
    ASSERT_LT(*offBeat->GetTime(), beat3) << "struck before its beat";
    MarkChord(FirstChord(1), new ECTrill(0));
    MarkChord(offBeat, new ECTrill(0));
    for (const char* when : {"placed", "opened again"}) {
        if (std::string(when) != "placed") {
            ASSERT_TRUE(SaveAndReopen());
            offBeat = LastChord(2);
        }
        Repaint();
        ASSERT_EQ(All(ET_TRILL).size(), 2u) << when;
        const int onTime = TrillOn(FirstChord(1)).from;
        ASSERT_NE(onTime, INT_MIN) << when;
        EXPECT_NEAR(TrillOn(offBeat).from, onTime, kPixel) << when;
    }
}

// A trill on a chord held into the next bar draws its line along the tie
// from the sign over the chord: on a chord struck a few ticks before its
// beat the sign stands over the chord as it does on a chord struck on its
// beat, and the line runs on past it; so in the piece saved and opened
// again.
TEST_F(EarlyStruckMarksTest, ATrillOnATiedChordStruckBeforeItsBeatStartsOverTheChord) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, ChordsTiedOn(kFourteenTicks * 2)));
    ASSERT_NE(LastChord(1), nullptr);
    MCTime beat4 = *Measure(1)->GetTime();
    beat4 += MCTime(3.0f);
    ASSERT_LT(*LastChord(1)->GetTime(), beat4) << "struck before its beat";
    MarkChord(LastChord(1), new ECTrill(0));
    MarkChord(LastChord(2), new ECTrill(0));
    for (const char* when : {"placed", "opened again"}) {
        if (std::string(when) != "placed")
            ASSERT_TRUE(SaveAndReopen());
        Repaint();
        const TrillOnChord onTime = TrillOn(LastChord(2));
        const TrillOnChord early = TrillOn(LastChord(1));
        ASSERT_NE(onTime.from, INT_MIN) << when;
        ASSERT_NE(early.from, INT_MIN) << when;
        EXPECT_TRUE(onTime.wave && early.wave) << when << ": drawn with their lines";
        EXPECT_NEAR(early.from, onTime.from, kPixel) << when;
        EXPECT_GT(early.beyond, 0) << when << ": the line runs on past the chord";
    }
}

// An ornament over, after or before a note of a chord struck a little
// before its beat, or before its bar line, stands by the note where the
// page shows it, as the same ornament by a chord struck on its bar line
// stands by that chord; so in the piece saved and opened again.
TEST_F(EarlyStruckMarksTest, AnOrnamentOnAChordStruckEarlyStandsByItsNote) {
    struct Case {
        const char* name;
        int early;
        int offBeat;
        bool lastChord;   // else the bar's first chord
    };
    const Case cases[] = {
        {"struck before its beat", 0, kFourteenTicks * 2, true},
        {"struck before its bar line", kFourteenTicks, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenBars(c.early, 0, c.offBeat));
        auto early = [&] { return TopOf(c.lastChord ? LastChord(2) : FirstChord(2)); };
        const unsigned char kinds[] = {0, 1, 3};   // over, after and before the note
        for (unsigned char kind : kinds) {
            MarkChord(TopOf(FirstChord(1)), new ECOrnament(kind));
            MarkChord(early(), new ECOrnament(kind));
            for (const char* when : {"placed", "opened again"}) {
                if (std::string(when) != "placed")
                    ASSERT_TRUE(SaveAndReopen());
                Repaint();
                const int onTime = OrnamentFrom(TopOf(FirstChord(1)));
                ASSERT_NE(onTime, INT_MIN) << "kind " << int(kind) << ", " << when;
                EXPECT_NEAR(OrnamentFrom(early()), onTime, kPixel) << "kind " << int(kind) << ", " << when;
            }
            ASSERT_TRUE(OpenBars(c.early, 0, c.offBeat));
        }
    }
}

// Marks on the first chord of measure 4, struck 14 ticks before its bar
// line: a forte and a syllable from the palette, and a hairpin, a pedal
// mark, a text and a pause sign at the chord's time; and a forte under
// measure 5's first chord. Remove Measures of measures 2 and 3 takes the
// chord into measure 2, and every mark on it goes with it: at its time,
// drawn in its bar, on the page and in the piece saved and opened again;
// the forte of measure 5, now 3, stays under its chord.
TEST_F(EarlyStruckMarksTest, MarksOnAChordStruckBeforeItsBarGoWithItThroughRemovedMeasures) {
    ASSERT_TRUE(OpenBars(kFourteenTicks));
    ASSERT_LT(*FirstChord(4)->GetTime(), *Measure(4)->GetTime()) << "struck before the bar line";
    const MCTime struck = *FirstChord(4)->GetTime();
    // Under the chord of measure `number`, below the staff.
    const auto under = [this](int number) {
        const CRect band = ColumnBand(number);
        return CPoint(DeviceFrame(FirstChord(number)).CenterPoint().x, band.bottom + band.Height() / 2);
    };
    palette.Choose(main, document, kForteButton);
    for (int number : {4, 5}) {
        Click(under(number));
        Settle();
    }
    palette.Choose(main, document, kLyricButton);
    Click(under(4));
    tool_test::TypeSyllable(view, "la");
    Settle();
    ECBase* staff = Measure(1)->GetAncestor(ET_STAFF, -1);
    ECBase* conductorStaff = Conductor()->GetTrack(TRACK_CONDUCTOR, 0, 1);
    ASSERT_NE(conductorStaff, nullptr);
    for (auto [mark, parent] : std::initializer_list<std::pair<ECBase*, ECBase*>>{
             {new ECDynamic(kCrescendo, MCTime(2.0f)), staff},
             {new ECPedal(0, MCTime(2.0f)), staff},
             {new ECText(0, "dolce"), staff},
             {new ECTempo(ECTempo::TEMPO_FERMATA, MCTime()), conductorStaff}}) {
        mark->SetTime(&struck);
        (new CCAdd(mark, parent))->Apply(performance);
        Settle();
    }
    // The marks at the first chord of measure `number`, of a type.
    const auto atChord = [this](int number, int type) {
        std::vector<ECBase*> found;
        for (ECBase* mark : All(type))
            if (FirstChord(number) && *mark->GetTime() == *FirstChord(number)->GetTime())
                found.push_back(mark);
        return found;
    };
    // Each mark stands in measure 2 with the chord, at its time, drawn in
    // the bar (the forte and the hairpin among the dynamics; the pause
    // sign is drawn at its time as when it was placed); measure 3 keeps its
    // forte.
    const auto expectWithTheChord = [&](const char* when) {
        ASSERT_NE(FirstChord(2), nullptr) << when;
        ASSERT_LT(*FirstChord(2)->GetTime(), *Measure(2)->GetTime()) << when << ": struck before its bar line";
        const CRect bar = FrameOf(Measure(2));
        for (int type : {ET_DYNAMIC, ET_LYRIC, ET_PEDAL, ET_TEXT, ET_TEMPO}) {
            const std::vector<ECBase*> marks = atChord(2, type);
            EXPECT_EQ(marks.size(), type == ET_DYNAMIC ? 2u : 1u) << when << ": type " << type << " at the chord";
            for (ECBase* mark : marks) {
                if (type == ET_TEMPO)
                    continue;   // a pause sign is drawn at its own time, on the page as placed
                const CRect frame = FrameOf(mark);
                EXPECT_GE(frame.left, bar.left) << when << ": type " << type << " drawn in the chord's bar";
                EXPECT_LT(frame.left, bar.right) << when << ": type " << type << " drawn in the chord's bar";
            }
        }
        EXPECT_EQ(atChord(3, ET_DYNAMIC).size(), 1u) << when << ": measure 3's forte";
    };
    for (int type : {ET_DYNAMIC, ET_LYRIC, ET_PEDAL, ET_TEXT, ET_TEMPO})
        ASSERT_EQ(atChord(4, type).size(), type == ET_DYNAMIC ? 2u : 1u) << "type " << type << " placed";
    RemoveMeasure(2, 2);
    Repaint();
    expectWithTheChord("measures removed");
    ASSERT_TRUE(SaveAndReopen());
    Repaint();
    expectWithTheChord("opened again");
}

TEST_F(EarlyStruckMarksTest, ASyllableUnderAChordStruckBeforeItsBarStaysWithItWhenItsBarTakesAMeter) {
    // Placed at the bar the chord is shown in: its bar line stays, the
    // bars from it on are re-timed (shorter, longer, and an equal meter
    // that changes nothing).
    const struct {
        int numerator, denominator;
    } meters[] = {{3, 4}, {2, 4}, {6, 4}, {4, 4}};
    for (const auto& placed : meters) {
        SCOPED_TRACE(std::to_string(placed.numerator) + "/" + std::to_string(placed.denominator));
        ASSERT_TRUE(OpenBars(kFourteenTicks));
        ASSERT_LT(*FirstChord(2)->GetTime(), *Measure(2)->GetTime()) << "struck before the bar line";
        TypeSyllableUnder(FirstChord(2), 2);
        ASSERT_EQ(All(ET_LYRIC).size(), 1u);
        PlaceMeter(placed.numerator, placed.denominator, 2);
        Settle();
        Repaint();
        for (const char* when : {"meter placed", "opened again"}) {
            if (std::string(when) == "opened again") {
                ASSERT_TRUE(SaveAndReopen());
                Repaint();
            }
            ASSERT_EQ(All(ET_LYRIC).size(), 1u) << when;
            ECBase* syllable = All(ET_LYRIC).front();
            EXPECT_EQ(*syllable->GetTime(), *FirstChord(2)->GetTime()) << when << ": at the chord's played time";
            EXPECT_TRUE(Measure(2)->GetChildren()->Find(syllable)) << when << ": in the chord's bar";
            EXPECT_TRUE(drawn_places::MarksOnTheirNotes(performance, kPixel * 20)) << when;
        }
        ClosePiece();
    }
}

TEST_F(EarlyStruckMarksTest, ASyllableGoesWithItsChordIntoTheBarAShorterMeterBeginsAfterIt) {
    // 2/4 at bar 2 sets a bar line on its third beat: the chord struck a
    // little before that beat is then shown in the new bar, and the
    // syllable typed under it goes there with it.
    ASSERT_TRUE(OpenBars(0, 0, kFourteenTicks));
    ECBase* chord = LastChord(2);
    ASSERT_NE(chord, nullptr);
    const MCTime struck = *chord->GetTime();
    TypeSyllableUnder(chord, 2);
    ASSERT_EQ(All(ET_LYRIC).size(), 1u);
    PlaceMeter(2, 4, 2);
    Settle();
    Repaint();
    ASSERT_LT(struck, *Measure(3)->GetTime()) << "struck before the new bar line";
    for (const char* when : {"meter placed", "opened again"}) {
        if (std::string(when) == "opened again") {
            ASSERT_TRUE(SaveAndReopen());
            Repaint();
        }
        ASSERT_EQ(All(ET_LYRIC).size(), 1u) << when;
        ECBase* syllable = All(ET_LYRIC).front();
        EXPECT_EQ(*syllable->GetTime(), struck) << when;
        EXPECT_EQ(FirstChord(3) ? *FirstChord(3)->GetTime() : MCTime(), struck) << when << ": the chord in the new bar";
        EXPECT_TRUE(Measure(3)->GetChildren()->Find(syllable)) << when << ": in the chord's bar";
        EXPECT_TRUE(drawn_places::MarksOnTheirNotes(performance, kPixel * 20)) << when;
    }
}

}  // namespace
