// The tools that mark notes in a score window: the note under the pointer
// shows selected while the pointer rests on it; a click marks it in a
// command of its own; a band marks every note it selects, each with a mark
// of its own, in one command; dots lengthen a note (every note of a chord)
// in place.
#include "notation/tools/highlightcursor.h"

#include "interface/glyphbox/glyphbox.h"
#include "model/basiccommands.h"
#include "model/command.h"
#include "model/editstates.h"
#include "model/modifiers.h"
#include "model/staff.h"
#include "notation/autonote/autonote.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "notation/display/tuplet.h"
#include "platform/ui/uiresources.h"
#include "notation/autonote/notekey.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/tools/toolview_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr UINT IDR_MARKS_MAIN = 29905;
constexpr UINT IDR_MARKS_DOC = 29906;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_MARKS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_MARKS_DOC, kDocMenu);

using tool_test::kDivision;

// Prototypes that count how many of them are alive: a copy the palette
// handed out and nothing took must be gone once the tool is done.
struct CountedAccent : ECAccent {
    CountedAccent() { ++alive; }
    ~CountedAccent() override { --alive; }
    static inline int alive = 0;
};
struct CountedDot : ECDot {
    explicit CountedDot(unsigned char dots) : ECDot(dots) { ++alive; }
    ~CountedDot() override { --alive; }
    static inline int alive = 0;
};

ECBase* NewAccent(void*) {
    return new CountedAccent;
}
ECBase* NewDot(void* dots) {
    return new CountedDot(static_cast<unsigned char>(reinterpret_cast<intptr_t>(dots)));
}

// Measure 2 as in the test piece; measure 3 a quarter-note chord, C5 E5 G5,
// on beat 1, measure 4 a quarter G4 on beat 1.
std::vector<uint8_t> PieceWithChord() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    const uint32_t bar = 4 * kDivision;
    staff.NoteOn(bar, 0, tool_test::kG4, 90).NoteOff(kDivision, 0, tool_test::kG4);
    staff.NoteOn(0, 0, tool_test::kB4, 90).NoteOff(kDivision, 0, tool_test::kB4);
    staff.NoteOn(kDivision, 0, tool_test::kE4, 90).NoteOff(kDivision, 0, tool_test::kE4);
    staff.NoteOn(0, 0, 72, 90).NoteOn(0, 0, 76, 90).NoteOn(0, 0, 79, 90);
    staff.NoteOff(kDivision, 0, 72).NoteOff(0, 0, 76).NoteOff(0, 0, 79);
    staff.NoteOn(3 * kDivision, 0, tool_test::kG4, 90).NoteOff(kDivision, 0, tool_test::kG4);
    staff.End(3 * kDivision);
    smf_support::File file(1, kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// The commands of every batch, and the item kinds of every edit in place.
struct EditLog {
    std::vector<int> commandIds;
    std::vector<int> addCounts;
    std::vector<std::vector<int>> editKinds;

    static int OnCommand(ECBase*, int phase, void* data, void* user) {
        if (phase != 0)
            return 1;
        auto* self = static_cast<EditLog*>(user);
        auto* batch = static_cast<MCCommandList*>(data);
        for (POSITION pos = batch->GetHeadPosition(); pos;) {
            CCBase* command = batch->GetNext(pos);
            self->commandIds.push_back(command->GetCommandId());
            auto* add = dynamic_cast<CCAdd*>(command);
            self->addCounts.push_back(add ? static_cast<int>(add->GetAddList()->GetCount()) : -1);
        }
        return 1;
    }
    static int OnState(ECBase*, int, void* data, void* user) {
        auto* edit = dynamic_cast<SCEventEdit*>(static_cast<SCBase*>(data));
        if (!edit || edit->GetCode() != STATE_EVENTS_EDITED)
            return 0;
        std::vector<int> kinds;
        for (POSITION pos = edit->GetEditList().GetHeadPosition(); pos;)
            kinds.push_back(static_cast<SCEventEditItem*>(edit->GetEditList().GetNext(pos))->GetEditCode());
        static_cast<EditLog*>(user)->editKinds.push_back(kinds);
        return 0;
    }
};

class MarkToolTest : public tool_test::ToolView {
protected:
    MarkToolTest() : ToolView(IDR_MARKS_MAIN, IDR_MARKS_DOC) {}

    void TearDown() override {
        if (performance) {
            performance->RemoveCommandHandler(&EditLog::OnCommand, &edits);
            performance->RemoveStateHandler(&EditLog::OnState, &edits);
        }
        ToolView::TearDown();
        SCMode::SetEventFunc(nullptr, nullptr);
        EXPECT_EQ(CountedAccent::alive, 0) << "every accent went with the score";
        EXPECT_EQ(CountedDot::alive, 0) << "every dot went";
    }

    // The piece opened in insert mode with the palette offering `make`'s elements.
    bool OpenWith(SCMode::EventFunc make, void* data = nullptr,
                  const std::vector<uint8_t>& piece = tool_test::PieceFile()) {
        SCMode::SetEventFunc(make, data);
        if (!OpenPiece(STATE_MODE_INSERT, piece))
            return false;
        performance->AddCommandHandler(&EditLog::OnCommand, &edits);
        performance->AddStateHandler(&EditLog::OnState, &edits);
        return true;
    }

    CHighlightCursor* Tool() { return dynamic_cast<CHighlightCursor*>(view->GetMusicCursor()); }

    // The children of `parent` of the type.
    static std::vector<ECBase*> ChildrenOf(ECBase* parent, int type) {
        std::vector<ECBase*> found;
        MCEventList* children = parent->GetChildren();
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() == type)
                found.push_back(child);
        }
        return found;
    }
    // A box around the note's head, device pixels.
    CRect HeadBox(ECBase* note) { return CRect(HeadPoint(note) - CSize(3, 3), CSize(7, 7)); }

    EditLog edits;
};

// ---- accents -------------------------------------------------------------------------------

TEST_F(MarkToolTest, HoveringShowsTheNoteSelectedAndMovingOffLetsItGo) {
    ASSERT_TRUE(OpenWith(&NewAccent));
    ASSERT_NE(dynamic_cast<CNoteModifierCursor*>(Tool()), nullptr);
    EXPECT_NE(Tool()->GetCursor(), LoadStandardCursor(IDC_ARROW)) << "the marking picture";
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 3u);
    const QRgb selection = Rgb(SCSelection::GetColor());
    ASSERT_EQ(ColourIn(HeadBox(notes[1]), selection), 0);

    Move(HeadPoint(notes[1]));
    Settle();
    EXPECT_EQ(Tool()->GetHighlighted(), notes[1]);
    EXPECT_GT(ColourIn(HeadBox(notes[1]), selection), 0) << "drawn selected";
    EXPECT_TRUE(Selected().empty()) << "but not selected";
    ASSERT_FALSE(log.statusTexts.empty());
    EXPECT_EQ(log.statusTexts.back(), "002:02:000") << "the note's time";

    // Over the empty measure 3: nothing under the pointer.
    Move(StaffPoint(3, 128));
    Settle();
    EXPECT_EQ(Tool()->GetParent(), nullptr);
    EXPECT_EQ(Tool()->GetHighlighted(), nullptr);
    EXPECT_EQ(ColourIn(HeadBox(notes[1]), selection), 0) << "drawn as before";
    EXPECT_EQ(log.statusTexts.back(), "");
    EXPECT_TRUE(edits.commandIds.empty());
}

TEST_F(MarkToolTest, AClickMarksTheNoteInACommandOfItsOwn) {
    ASSERT_TRUE(OpenWith(&NewAccent));
    const std::vector<ECNote*> notes = Notes(2);
    Click(HeadPoint(notes[1]));
    Settle();
    EXPECT_EQ(edits.commandIds, std::vector<int>{CMD_ADDNOTEMODIFIER});
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    EXPECT_EQ(ChildrenOf(notes[1], ET_ACCENT).size(), 1u);
    EXPECT_TRUE(ChildrenOf(notes[0], ET_ACCENT).empty());
    EXPECT_EQ(CountedAccent::alive, 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(Selected().empty()) << "a click selects nothing";

    // The release after a click marks no selection: a band's notes stay as they are.
    auto* selection = new SCSelection(STATE_SELECTION_REPLACE, notes[0]);
    selection->Apply(performance);
    Click(HeadPoint(notes[2]));
    Settle();
    EXPECT_EQ(ChildrenOf(notes[2], ET_ACCENT).size(), 1u);
    EXPECT_TRUE(ChildrenOf(notes[0], ET_ACCENT).empty());
    EXPECT_EQ(edits.commandIds.size(), 2u);
}

TEST_F(MarkToolTest, ABandMarksEachNoteItSelectsInOneCommand) {
    ASSERT_TRUE(OpenWith(&NewAccent));
    const std::vector<ECNote*> notes = Notes(2);
    const CRect measure = FrameOf(Measure(2));
    const CPoint from = ToDevice(CPoint(FrameOf(notes[0]).left - 60, measure.top + 600));
    const CPoint to = ToDevice(CPoint(FrameOf(notes[2]).right + 20, measure.bottom - 600));
    Move(from);
    ASSERT_EQ(Tool()->GetParent(), nullptr) << "the band starts beside every note";
    Press(from);
    EXPECT_NE(view->GetFlags() & MCScrollView::SV_MOUSE_DRAG, 0) << "a band runs";
    Move(to, MK_LBUTTON);
    EXPECT_EQ(Selected().size(), 3u);
    Release(to);
    Settle();
    EXPECT_EQ(edits.commandIds, std::vector<int>{CMD_ADDNOTEMODIFIER});
    EXPECT_EQ(edits.addCounts, std::vector<int>{3});
    std::set<ECBase*> accents;
    for (ECNote* note : notes) {
        const std::vector<ECBase*> own = ChildrenOf(note, ET_ACCENT);
        ASSERT_EQ(own.size(), 1u);
        accents.insert(own.front());
        EXPECT_EQ(own.front()->GetParents()->GetCount(), 1) << "one parent each";
    }
    EXPECT_EQ(accents.size(), 3u) << "three accents, not one shared";

    // A band that finds nothing clears the selection and adds nothing.
    const CPoint empty = StaffPoint(3, 0);
    const CPoint emptyEnd = ToDevice(CPoint(BeatTop(3, 512).x, FrameOf(Measure(3)).top + 600));
    Move(empty);
    Press(empty);
    Move(emptyEnd, MK_LBUTTON);
    Release(emptyEnd);
    Settle();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(edits.commandIds.size(), 1u);
}

TEST_F(MarkToolTest, AnAccentOnAChordMarksEachOfItsNotes) {
    ASSERT_TRUE(OpenWith(&NewAccent, nullptr, PieceWithChord()));
    ECBase* chord = Measure(3)->GetDescendant(ET_CHORD, -1);
    ASSERT_NE(chord, nullptr);
    const std::vector<ECBase*> notes = ChildrenOf(chord, ET_NOTE);
    const CPoint point = ToDevice(CPoint(FrameOf(notes[0]).CenterPoint().x, FrameOf(chord).CenterPoint().y));
    Move(point);
    ASSERT_EQ(Tool()->GetParent(), chord);
    Press(point);
    Release(point);
    Settle();
    EXPECT_EQ(edits.commandIds, std::vector<int>{CMD_ADDNOTEMODIFIER});
    for (ECBase* note : notes)
        EXPECT_EQ(ChildrenOf(note, ET_ACCENT).size(), 1u);
    EXPECT_EQ(CountedAccent::alive, 0) << "the notes hold copies; the palette's went";
}

// ---- accidentals -----------------------------------------------------------------------------

ECBase* NewFlat(void*) {
    return new ECAccidental(1);
}

TEST_F(MarkToolTest, AnAccidentalGoesOnTheNoteInAPlainAdd) {
    ASSERT_TRUE(OpenWith(&NewFlat));
    auto* tool = dynamic_cast<CAccidentalCursor*>(Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->CanInsert(ET_ACCIDENTAL), 0) << "nothing under the pointer yet";
    const std::vector<ECNote*> notes = Notes(2);
    Move(HeadPoint(notes[1]));
    EXPECT_EQ(tool->CanInsert(ET_ACCIDENTAL), 1);
    EXPECT_EQ(tool->CanInsert(ET_ACCENT), 0);
    Press(HeadPoint(notes[1]));
    Release(HeadPoint(notes[1]));
    Settle();
    EXPECT_EQ(edits.commandIds, std::vector<int>{CMD_ADD});
    EXPECT_FALSE(ChildrenOf(notes[1], ET_ACCIDENTAL).empty());
}

// ---- dots ----------------------------------------------------------------------------------

TEST(DotCursor, DotsAddHalfThenAQuarterThenAnEighthOfTheValue) {
    const struct { int dots, ticks; } cases[] = {
        {0, 480}, {1, 720}, {2, 840}, {3, 900}, {4, 480},
    };
    MCTime quarter;
    quarter.SetTicks(kDivision, kDivision);
    for (const auto& c : cases)
        EXPECT_EQ(CDotCursor::DottedDuration(quarter, c.dots).GetTicks(kDivision), c.ticks) << c.dots;
}

TEST_F(MarkToolTest, TwoDotsMakeAQuarterADoubleDottedQuarterInOneEdit) {
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{2}), PieceWithChord()));
    ASSERT_NE(dynamic_cast<CDotCursor*>(Tool()), nullptr);
    ASSERT_EQ(Notes(4).size(), 1u);
    ECNote* note = Notes(4)[0];
    Click(HeadPoint(note));
    Settle();
    EXPECT_TRUE(edits.commandIds.empty()) << "an edit in place, no command";
    EXPECT_EQ(edits.editKinds, std::vector<std::vector<int>>{{EDITITEM_SEQUENCER_DATA}});
    EXPECT_EQ(note->GetDuration()->GetTicks(kDivision), 7 * kDivision / 4);
    // Notated: a quarter with two dots, 1.75 quarters (256 ticks a quarter).
    auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetValue(), 256);
    EXPECT_EQ(display->GetTickDuration(1), 448);
    const std::vector<ECBase*> dots = ChildrenOf(note, ET_DOT);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(static_cast<ECDot*>(dots.front())->GetDotType(), 2);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MarkToolTest, ADotOnAChordLengthensEveryNote) {
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}), PieceWithChord()));
    ECBase* chord = Measure(3)->GetDescendant(ET_CHORD, -1);
    ASSERT_NE(chord, nullptr) << "the three notes make a chord";
    const std::vector<ECBase*> notes = ChildrenOf(chord, ET_NOTE);
    ASSERT_EQ(notes.size(), 3u);
    const CRect frame = FrameOf(chord);
    // Between two of its heads: the chord, not one of its notes.
    const CPoint point = ToDevice(CPoint(FrameOf(notes[0]).CenterPoint().x, frame.CenterPoint().y));
    Move(point);
    ASSERT_EQ(Tool()->GetParent(), chord);
    Press(point);
    Release(point);
    Settle();
    ASSERT_EQ(edits.editKinds.size(), 1u) << "one edit for the chord";
    EXPECT_EQ(edits.editKinds.front().size(), 3u);
    for (ECBase* note : notes)
        EXPECT_EQ(note->GetDuration()->GetTicks(kDivision), 3 * kDivision / 2);
}

// A dot that makes a note sound on into the next note of its voice moves
// it to the first voice up where it sounds with no note of another length,
// so both are shown for as long as they sound.
TEST_F(MarkToolTest, ADotIntoTheNextNoteOfItsVoiceLeavesBothShownAsTheySound) {
    // Measure 2: G4, B4 and E4 quarters on beats 1, 2 and 4.
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                         notation_test::MelodyFile({{tool_test::kG4, 4 * kDivision, kDivision},
                                                    {tool_test::kB4, 5 * kDivision, kDivision},
                                                    {tool_test::kE4, 7 * kDivision, kDivision}},
                                                   kDivision, notation_test::Meter{})));
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 3u);
    Click(HeadPoint(notes[0]));
    Settle();
    EXPECT_EQ(notes[0]->GetDuration()->GetTicks(kDivision), 3 * kDivision / 2) << "sounds a dotted quarter";
    for (ECNote* note : notes)
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
    EXPECT_NE(notes[0]->GetVoiceTrack()->GetVoice(), notes[1]->GetVoiceTrack()->GetVoice());
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
}

// A click on the head of a note of another voice that the stem of a chord
// reaches over dots that note, not the chord whose stem is drawn there.
TEST_F(MarkToolTest, ADotClickedOnAHeadOverAnotherVoicesStemDotsThatNote) {
    constexpr int kE5 = 76;
    // Measure 2, beat 1: an F#4 A#4 C#5 eighth chord (voice 0, stem up);
    // beat 3: an E5 half.
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                         notation_test::MelodyFile({{66, 4 * kDivision, kDivision / 2},
                                                    {70, 4 * kDivision, kDivision / 2},
                                                    {73, 4 * kDivision, kDivision / 2},
                                                    {kE5, 6 * kDivision, 2 * kDivision}},
                                                   kDivision, notation_test::Meter{})));
    ECNote* half = nullptr;
    std::vector<ECNote*> chord;
    for (ECNote* note : Notes(2)) {
        if (GetPlayedKey(note) == kE5)
            half = note;
        else
            chord.push_back(note);
    }
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(chord.size(), 3u);
    // The half moved onto beat 1 in a voice of its own, as a drag moves it:
    // it joins the measure after the chord.
    half->GetVoiceTrack()->SetVoice(1);
    auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
    edit->AddItem(half, EDITITEM_VOICETRACK);
    edit->AddItem(half, nullptr, *chord[0]->GetTime());
    edit->Apply(performance);
    Settle();
    ECBase* chordElement = chord[0]->GetAncestor(ET_CHORD, -1);
    ASSERT_NE(chordElement, nullptr);
    ASSERT_TRUE(FrameOf(chordElement).PtInRect(FrameOf(half).CenterPoint())) << "the chord's stem reaches over the head";
    Click(HeadPoint(half));
    Settle();
    EXPECT_EQ(half->GetDuration()->GetTicks(kDivision), 3 * kDivision);
    for (ECNote* note : chord)
        EXPECT_EQ(note->GetDuration()->GetTicks(kDivision), kDivision / 2) << GetPlayedKey(note);
}

// Two voices struck together a third apart: the lower voice's stem goes up
// past the upper head, the upper voice's down past the lower one. A click on
// either head dots that note alone.
TEST_F(MarkToolTest, ADotClickedOnEitherHeadOfTwoVoicesStruckTogetherDotsThatNote) {
    constexpr int kF4 = 65;
    constexpr int kA4 = 69;
    // Measures 2 and 3, beat 3: an F4 half and an A4 quarter, the A4 in a
    // voice of its own; the A4 is clicked in measure 2, the F4 in measure 3.
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                         notation_test::MelodyFile({{kF4, 6 * kDivision, 2 * kDivision},
                                                    {kA4, 6 * kDivision, kDivision},
                                                    {kF4, 10 * kDivision, 2 * kDivision},
                                                    {kA4, 10 * kDivision, kDivision}},
                                                   kDivision, notation_test::Meter{})));
    std::map<int, ECNote*> notes[2];
    auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
    for (int bar : {0, 1}) {
        for (ECNote* note : Notes(bar + 2))
            notes[bar][GetPlayedKey(note)] = note;
        ASSERT_EQ(notes[bar].size(), 2u);
        notes[bar][kA4]->GetVoiceTrack()->SetVoice(1);
        edit->AddItem(notes[bar][kA4], EDITITEM_VOICETRACK);
    }
    edit->Apply(performance);
    Settle();
    ASSERT_TRUE(Takes(notes[0][kA4], HeadPoint(notes[0][kA4]))) << "the select tool takes the A4 there";
    ASSERT_TRUE(Takes(notes[1][kF4], HeadPoint(notes[1][kF4])));
    Click(HeadPoint(notes[0][kA4]));
    Settle();
    Click(HeadPoint(notes[1][kF4]));
    Settle();
    EXPECT_EQ(notes[0][kA4]->GetDuration()->GetTicks(kDivision), 3 * kDivision / 2) << "clicked";
    EXPECT_EQ(notes[0][kF4]->GetDuration()->GetTicks(kDivision), 2 * kDivision);
    EXPECT_EQ(notes[1][kA4]->GetDuration()->GetTicks(kDivision), kDivision);
    EXPECT_EQ(notes[1][kF4]->GetDuration()->GetTicks(kDivision), 3 * kDivision) << "clicked";
}

// A dot that makes a note end with a later note of its voice leaves it in
// that voice, tied on into the later note's chord, only where the voice
// pass holds it there: where the later note is played on past the dotted
// note's release, the dotted note takes a voice of its own. Either way both
// are shown as they sound, as a fresh notation shows them.
TEST_F(MarkToolTest, ADotEndingWithALaterNoteTiesIntoItsChordOnlyWhereItSoundsToItsRelease) {
    constexpr int kGate = CCantrel::kDefaultDurationGate;
    notation_test::DurationGate gate(kGate);
    const int q = kDivision;
    const struct {
        const char* name;
        int quarterPlayed;   // the E4 quarter's played length, file ticks
        bool ownVoice;
    } cases[] = {
        {"the quarter played through the gate: held into its chord", q * kGate / 100, false},
        {"the quarter played to its full length: a voice of its own", q, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Measure 2: C5 a half on beat 1, E4 a quarter on beat 3, G4 on beat 4.
        ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                             notation_test::MelodyFile({{72, 4 * q, q + q * kGate / 100},
                                                        {tool_test::kE4, 6 * q, c.quarterPlayed},
                                                        {tool_test::kG4, 7 * q, q * kGate / 100}},
                                                       kDivision, notation_test::Meter{})));
        ECNote* dotted = nullptr;
        ECNote* quarter = nullptr;
        for (ECNote* note : Notes(2)) {
            if (GetPlayedKey(note) == 72)
                dotted = note;
            if (GetPlayedKey(note) == tool_test::kE4)
                quarter = note;
        }
        ASSERT_TRUE(dotted && quarter);
        Click(HeadPoint(dotted));
        Settle();
        EXPECT_EQ(dotted->GetVoiceTrack()->GetVoice() != quarter->GetVoiceTrack()->GetVoice(), c.ownVoice);
        for (ECNote* note : Notes(2))
            if (GetPlayedKey(note) >= 0)
                EXPECT_TRUE(notation_check::ShownAsItSounds(note, 4)) << "read back through the gate";
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// A dot that makes a note of the last measure sound past the last bar line
// adds the measure that holds it, as a file read with the note there would:
// the note is shown tied over the bar line, and a rest it now covers goes,
// the page as a fresh notation of the piece shows it.
TEST_F(MarkToolTest, ADotThatMakesANoteSoundPastTheLastBarLineAddsTheMeasureThatHoldsIt) {
    constexpr int kC5 = 72;
    const struct {
        const char* name;
        int start, length;   // the dotted note's, in the file's ticks
    } cases[] = {
        {"a quarter on the last beat", 15 * kDivision, kDivision},
        {"a half before the rests of the last beat", 13 * kDivision + kDivision / 2, 2 * kDivision},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                             notation_test::MelodyFile({{tool_test::kG4, 4 * kDivision, kDivision},
                                                        {kC5, c.start, c.length}},
                                                       kDivision, notation_test::Meter{})));
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
        const std::vector<ECNote*> notes = Notes(4);   // the note first, then any part tied to it
        ASSERT_FALSE(notes.empty());
        ECNote* note = notes[0];
        Click(HeadPoint(note));
        Settle();
        EXPECT_EQ(note->GetDuration()->GetTicks(kDivision), 3 * c.length / 2) << "sounds dotted";
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
        EXPECT_FALSE(Notes(5).empty()) << "tied on into the new measure";
        EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// A dot on the note of a triplet placed from the palette lengthens it inside
// the triplet: the group is placed and valued again over its note and
// fills its span with rests afresh, so the page writes a dotted eighth, a
// sixteenth rest and an eighth rest under the bracket, as a fresh notation
// does, where it kept the plain eighth while the note sounded dotted.
TEST_F(MarkToolTest, ADotOnATripletsNoteIsWrittenDottedInsideTheTriplet) {
    constexpr UINT kDotButton = 31942;
    constexpr int kOwnDottedEighth = 192;   // in the triplet's own division, 256 a quarter
    notation_test::DurationGate gate(CCantrel::kDefaultDurationGate);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    Click(StaffPoint(3, 0));   // beat 1 of the empty measure 3
    Settle();
    ECBase* tuplet = Measure(3)->GetDescendant(ET_TUPLET, -1);
    ASSERT_NE(tuplet, nullptr);
    const std::vector<ECNote*> members = notation_check::NotesIn(tuplet);
    ASSERT_EQ(members.size(), 1u);
    ECNote* note = members[0];
    const MCTime dotted = CDotCursor::DottedDuration(*note->GetDuration(), 1);

    palette.Choose(main, document, kDotButton);
    Click(HeadPoint(note));
    Settle();
    ASSERT_EQ(*note->GetDuration(), dotted) << "sounds dotted";
    EXPECT_EQ(note->GetAncestor(ET_TUPLET, -1), tuplet) << "still the triplet's";
    auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetTickDuration(DCctTuplet::TICKS_OWN), kOwnDottedEighth) << "a dotted eighth";
    EXPECT_EQ(ChildrenOf(tuplet, ET_REST).size(), 2u) << "a sixteenth and an eighth rest";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A dot renotates the chord the tool found under the pointer: the score is
// painted again (the renotation's progress repaints it too) with the tool
// pointing at nothing the edit took out of the piece.
TEST_F(MarkToolTest, AfterADotOnAChordTheToolKeepsNothingTheEditTookOut) {
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}), PieceWithChord()));
    ECBase* chord = Measure(3)->GetDescendant(ET_CHORD, -1);
    ASSERT_NE(chord, nullptr);
    const std::vector<ECBase*> notes = ChildrenOf(chord, ET_NOTE);
    ASSERT_EQ(notes.size(), 3u);
    const CPoint point = ToDevice(CPoint(FrameOf(notes[0]).CenterPoint().x, FrameOf(chord).CenterPoint().y));
    Move(point);
    ASSERT_EQ(Tool()->GetParent(), chord);
    ASSERT_EQ(Tool()->GetHighlighted(), chord);
    chord->Ref();   // ours, to look at once the piece has let go of it
    Press(point);
    Release(point);
    Settle();
    view->SendMessage(WM_PAINT);
    view->UpdateWindow();
    const bool replaced = chord->GetParents()->IsEmpty();
    EXPECT_TRUE(!replaced || Tool()->GetParent() != chord) << "the tool's parent left the piece";
    EXPECT_TRUE(!replaced || Tool()->GetHighlighted() != chord) << "the highlight left the piece";
    chord->Unref(1);
    for (ECBase* note : notes)
        EXPECT_EQ(note->GetDuration()->GetTicks(kDivision), 3 * kDivision / 2);
    // The pointer moved on finds the chord the notes stand in now.
    Move(point + CSize(1, 0));
    ECBase* now = Measure(3)->GetDescendant(ET_CHORD, -1);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Tool()->GetParent(), now);
}

}  // namespace

// A note written as a tie chain (a half from the second eighth: a dotted
// quarter tied to an eighth) carries the chain's length in its head: a dot
// on it writes the chain again for its new length, here held on into the
// quarter struck on beat 3 and released with it. Played and read back
// through the view's gate, as the tools play what they place.
TEST_F(MarkToolTest, ADotOnANoteWrittenAsATieChainWritesTheChainAgain) {
    constexpr int kGate = CCantrel::kDefaultDurationGate;
    notation_test::DurationGate gate(kGate);
    const int q = kDivision;
    const auto gated = [q](int length) { return length - q + q * kGate / 100; };   // the last quarter gated
    // Measure 2: C5 a half from the second eighth, E4 a quarter from the
    // second eighth of beat 3, G4 an eighth after it.
    ASSERT_TRUE(OpenWith(&NewDot, reinterpret_cast<void*>(intptr_t{1}),
                         notation_test::MelodyFile({{72, 4 * q + q / 2, gated(2 * q)},
                                                    {tool_test::kE4, 6 * q + q / 2, gated(q)},
                                                    {tool_test::kG4, 7 * q + q / 2, q / 2 * kGate / 100}},
                                                   kDivision, notation_test::Meter{})));
    ECNote* head = nullptr;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == 72)
            head = note;
    ASSERT_NE(head, nullptr);
    MCTime start, end;
    CTie().GetTieRange(head, start, end);
    ASSERT_EQ(end.GetTicks(256) - start.GetTicks(256), 512) << "a dotted quarter tied to an eighth";
    Click(HeadPoint(head));
    Settle();
    EXPECT_NEAR(ECNote::ScaleDuration(head->GetDuration(), 1).GetTicks(256), 768, 4) << "reads back a dotted half";
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) >= 0)
            EXPECT_TRUE(notation_check::ShownAsItSounds(note, 4)) << "read back through the gate";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// On a grand staff, a dot that moves a note to a voice of its own and makes
// it sound over the bar line: the note is tied into the next measure in
// that voice, and a fresh notation of the piece, saved and read back,
// writes it so too (the part over the bar line keeps its head's voice).
TEST_F(MarkToolTest, ADottedNoteInAVoiceOfItsOwnOverTheBarLineOfAGrandStaffStaysInItsVoice) {
    constexpr unsigned char kGrandStaff = 1;
    SCMode::SetEventFunc(&NewDot, reinterpret_cast<void*>(intptr_t{1}));
    // Measure 2: G4 on beat 1, C5 on beat 4; measure 3: D5 and E5 on beats 1 and 2.
    const auto piece = notation_test::MelodyFile({{tool_test::kG4, 4 * kDivision, kDivision},
                                                  {72, 7 * kDivision, kDivision},
                                                  {74, 8 * kDivision, kDivision},
                                                  {76, 9 * kDivision, kDivision}},
                                                 kDivision, notation_test::Meter{});
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, piece, [](MCOpusDoc* read) {
        ECBase* staff = read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1);
        if (auto* made = dynamic_cast<ECStaff*>(staff))
            made->SetStaffType(kGrandStaff);
    }));
    ECNote* dotted = nullptr;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == 72)
            dotted = note;
    ASSERT_NE(dotted, nullptr);
    Click(HeadPoint(dotted));
    Settle();
    EXPECT_NE(dotted->GetVoiceTrack()->GetVoice(), 0) << "it runs into D5: a voice of its own";
    EXPECT_TRUE(notation_check::ShownAsItSounds(dotted));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}
