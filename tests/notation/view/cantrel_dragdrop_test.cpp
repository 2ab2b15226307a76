// Drags of the selection in score windows, played by a drag script: a move
// within the view, a copy with Ctrl, a move into another view of the same
// document, a press released too soon, a slurred group, a note dragged out
// of its chord, a mark dropped where nothing takes it, a note dropped onto
// a longer one (on a grand staff too, over a bar line), held into a chord
// striking its key, given a voice of its own on a grand staff, or past the
// last bar line (after the last bar was removed too); a note of a played
// chord dragged in pitch only, one dropped where a held note is released
// too early to be held into its chord, and one dropped a sixteenth before
// the end of a chord a note is held into; groups in a grand staff's
// voices; a voice's eighth rest shown once with another voice's under its beam;
// and the drop target's scrolling near the view's edges, on the
// manual clock.
#include "app/removemeasuresdlg.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/modifiers.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/tiechains.h"
#include "notation/tools/musiccursor.h"
#include "notation/tools/notecursor.h"
#include "notation/tools/selectcursor.h"
#include "notation/view/droptarget.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/dump.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/notation/view/dragview_support.h"
#include "tests/notation/view/earlychord_support.h"
#include "tests/platform/file_support.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_DRAGS_MAIN = 29973;
constexpr UINT IDR_DRAGS_DOC = 29974;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_DRAGS_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_DRAGS_DOC, kDocMenu);

constexpr int kA4 = 69;   // a staff step above G4
constexpr int kD4 = 62, kD5 = 74;
constexpr int kBeat = tool_test::kDivision;   // a quarter, in the file's ticks
constexpr int kBar = 4 * kBeat;

class DragTest : public view_test::DragView {
protected:
    DragTest() : DragView(IDR_DRAGS_MAIN, IDR_DRAGS_DOC) {}

    // Measure 2's first note (G4 on beat 1) dragged to measure 2's beat 1 on A4.
    void DragFirstNote(CDragScript& drag, CCantrel* over, DWORD keys) {
        ECNote* note = Notes(2)[0];
        DragSelected(drag, {note}, note, over, PitchPointIn(over, 2, 0, kA4), keys);
    }
    // A second view of the document in a frame of its own, opened and drawn
    // as the first; null when it could not be made.
    CCantrel* OpenOtherView() {
        CFrameWnd* second = docTemplate->CreateNewFrame(document, frame);
        if (!second)
            return nullptr;
        docTemplate->InitialUpdateFrame(second, document, TRUE);
        CCantrel* other = nullptr;
        for (CView* each : document->GetViews())
            if (auto* score = DYNAMIC_DOWNCAST(CCantrel, each); score && score != view)
                other = score;
        if (!other)
            return nullptr;
        SCBase opened(STATE_FILE_OPENED);
        other->OnUpdate(nullptr, STATE_FILE_OPENED, &opened);
        if (other->GetBaseEvent() != performance)
            return nullptr;
        other->SendMessage(WM_PAINT);
        other->UpdateWindow();
        Settle();
        return other;
    }
    // A point found in another view of the document.
    template <typename Find>
    CPoint PointIn(CCantrel* other, Find find) {
        CCantrel* own = view;
        view = other;
        const CPoint point = find();
        view = own;
        return point;
    }
    CPoint PitchPointIn(CCantrel* other, int number, int tick, int pitch) {
        return PointIn(other, [&] { return PitchPoint(number, tick, pitch); });
    }
    // The keys of measure 2's notes on beat 1.
    std::vector<int> KeysOnBeatOne() {
        std::vector<int> keys;
        for (ECNote* note : Notes(2))
            if (*note->GetTime() == MCTime(4.0f))
                keys.push_back(GetPlayedKey(note));
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // A 4/4 piece of the notes (ticks of the file's division) on one staff.
    static std::vector<uint8_t> Melody(const std::vector<notation_test::PlayedNote>& notes) {
        return notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{});
    }
    // A length in the file's ticks as a time.
    static MCTime Beats(int ticks) { return MCTime(static_cast<float>(ticks) / tool_test::kDivision); }

    // The note of `key` dragged alone by the travel from (measure, tick, key)
    // `from` to `to` (ticks 256 a quarter), as a move; the note of `to`'s key
    // that starts at `at` (file ticks) after it, or null.
    struct Place {
        int number, tick, key;
    };
    ECNote* DragNote(int key, Place from, Place to, int at) {
        ECNote* dragged = NoteOf(key);
        if (!dragged)
            return nullptr;
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view,
                     HeadPoint(dragged) + (PitchPoint(to.number, to.tick, to.key) -
                                           PitchPoint(from.number, from.tick, from.key)),
                     0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        return NoteAt(to.key, at);
    }
    // The played note of the key that starts at `at` (file ticks); null
    // when none.
    ECNote* NoteAt(int key, int at) {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key && *note->GetTime() == Beats(at))
                return static_cast<ECNote*>(note);
        return nullptr;
    }

    // Where the played note of `key` is shown to end, ties merged.
    MCTime ShownEnd(int key) {
        MCTime start;
        MCTime end;
        if (ECNote* note = NoteOf(key))
            CTie().GetTieRange(note, start, end);
        return end;
    }
    // A 4/4 piece of notes played off the grid, in ticks 256 a quarter.
    static constexpr int kPlayedQuarter = 256;
    static std::vector<uint8_t> PlayedMelody(const std::vector<notation_test::PlayedNote>& notes) {
        return notation_test::MelodyFile(notes, kPlayedQuarter, notation_test::Meter{});
    }
    // The played notes as they sound, in order: start and length (256 a
    // quarter) and key.
    struct Sounding {
        int start, length, key;
        bool operator==(const Sounding&) const = default;
        bool operator<(const Sounding& other) const {
            return std::tie(start, length, key) < std::tie(other.start, other.length, other.key);
        }
        friend std::ostream& operator<<(std::ostream& out, const Sounding& note) {
            return out << "key " << note.key << " at " << note.start << " for " << note.length;
        }
    };
    std::vector<Sounding> Sound() {
        std::vector<Sounding> sound;
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) >= 0)
                sound.push_back({note->GetTime()->GetTicks(kPlayedQuarter),
                                 static_cast<ECNote*>(note)->GetDuration()->GetTicks(kPlayedQuarter),
                                 GetPlayedKey(note)});
        std::sort(sound.begin(), sound.end());
        return sound;
    }

    // The note of `key`, standing on beat 1 of measure 1, dragged alone onto
    // `tick` (256 a quarter) of measure `bar`, its key kept.
    void DragFromTheStart(int key, int bar, int tick) {
        ECNote* dragged = NoteOf(key);
        ASSERT_NE(dragged, nullptr);
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view,
                     HeadPoint(dragged) + (PitchPoint(bar, tick, key) - PitchPoint(1, 0, key)), 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    }

    file_test::TempFolder folder;
    tool_test::PaletteBeside palette;
};

TEST_F(DragTest, ANoteDraggedAStepHigherMovesThereAndIsSavedSo) {
    ASSERT_TRUE(OpenPiece());
    const size_t before = Notes(2).size();
    CDragScript drag;
    DragFirstNote(drag, view, 0);
    EXPECT_EQ(drag.GetDragCount(), 1);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_EQ(KeysOnBeatOne(), (std::vector<int>{kA4})) << "moved, not copied, and removed once";
    EXPECT_EQ(Notes(2).size(), before);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(GetPlayedKey(Selected()[0]), kA4);
    EXPECT_NE(dynamic_cast<CSelectCursor*>(view->GetMusicCursor()), nullptr) << "the mode's tool is back";
    EXPECT_FALSE(view->IsDragging());

    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("moved.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    std::vector<int> keys;
    for (ECBase* note : doc_support::FindEvents(reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, 2), ET_NOTE))
        if (*note->GetTime() == MCTime(4.0f))
            keys.push_back(GetPlayedKey(note));
    EXPECT_EQ(keys, (std::vector<int>{kA4}));
}

TEST_F(DragTest, WithCtrlTheOriginalStaysAndTheCopyIsSelected) {
    ASSERT_TRUE(OpenPiece());
    ECNote* original = Notes(2)[0];
    CDragScript drag;
    DragFirstNote(drag, view, MK_CONTROL);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_COPY);
    EXPECT_EQ(KeysOnBeatOne(), (std::vector<int>{tool_test::kG4, kA4}));
    const std::vector<ECBase*> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_NE(selected[0], original);
    EXPECT_EQ(GetPlayedKey(selected[0]), kA4);
}

TEST_F(DragTest, AMoveIntoAnotherViewOfTheDocumentRemovesTheDraggedNoteNotTheCopy) {
    ASSERT_TRUE(OpenPiece());
    CCantrel* other = OpenOtherView();
    ASSERT_NE(other, nullptr);
    ECNote* original = Notes(2)[0];

    CDragScript drag;
    DragFirstNote(drag, other, 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_EQ(KeysOnBeatOne(), (std::vector<int>{kA4})) << "the copy stays, the original goes";
    for (ECNote* note : Notes(2))
        EXPECT_NE(note, original);
}

TEST_F(DragTest, ASlurredGroupDraggedToAnotherMeasureMovesThereSlurred) {
    ASSERT_TRUE(OpenPiece());
    const std::vector<ECNote*> notes = Notes(2);   // G4, B4, E4 on beats 1, 2 and 4
    ASSERT_EQ(notes.size(), 3u);
    SlurNotes(notes);
    ASSERT_EQ(Marks(ET_SLUR).size(), 1u);
    CDragScript drag;
    DragSelected(drag, {Marks(ET_SLUR)[0], notes[0], notes[1], notes[2]}, notes[0], view,
                 PitchPoint(3, 0, tool_test::kG4), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_TRUE(Notes(2).empty());
    const std::vector<ECNote*> moved = Notes(3);
    ASSERT_EQ(moved.size(), 3u);
    const struct {
        float time;
        int key;
    } expected[] = {{8.0f, tool_test::kG4}, {9.0f, tool_test::kB4}, {11.0f, tool_test::kE4}};
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(*moved[i]->GetTime(), MCTime(expected[i].time)) << i;
        EXPECT_EQ(GetPlayedKey(moved[i]), expected[i].key) << i;
    }
    const std::vector<ECBase*> slurs = Marks(ET_SLUR);
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_EQ(Members(slurs[0]), std::vector<ECBase*>(moved.begin(), moved.end()));
}

// The notes' times and keys, by time and then key.
std::vector<std::pair<float, int>> TimesAndKeys(const std::vector<ECNote*>& notes) {
    std::vector<std::pair<float, int>> placed;
    for (ECNote* note : notes)
        placed.emplace_back(note->GetTime()->GetSeconds(), GetPlayedKey(note));
    std::sort(placed.begin(), placed.end());
    return placed;
}

TEST_F(DragTest, AGroupDraggedByAnyOfItsNotesMovesByThePointersTravel) {
    using tool_test::kB4;
    using tool_test::kC4;
    using tool_test::kE4;
    using tool_test::kG4;
    const struct {
        const char* name;
        bool chord;          // the chord file, else the piece
        bool other;          // dropped in a second view of the document
        size_t grabbed;      // of measure 2's notes by key: the one pressed
        int onto;            // the pitch line it is dropped on
        int tick;            // in measure 3
        std::vector<std::pair<float, int>> landed;   // measure 3's notes
    } cases[] = {
        // G4 (beat 1) and B4 (beat 2), pressed on the B4, dropped on the B4
        // line at beat 2: the group moves one measure, unchanged.
        {"pair by its second note", false, false, 1, kB4, 256, {{8.0f, kG4}, {9.0f, kB4}}},
        {"into another view", false, true, 1, kB4, 256, {{8.0f, kG4}, {9.0f, kB4}}},
        // The B4 onto C5 a beat later: a semitone up, both a beat later.
        {"pair a semitone higher", false, false, 1, 72, 512, {{9.0f, 68}, {10.0f, 72}}},
        {"chord by its middle note", true, false, 1, kE4, 0, {{8.0f, kC4}, {8.0f, kE4}, {8.0f, kG4}}},
        {"chord by its top note", true, false, 2, kG4, 0, {{8.0f, kC4}, {8.0f, kE4}, {8.0f, kG4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, c.chord ? tool_test::ChordFile() : tool_test::PieceFile()));
        std::vector<ECNote*> notes = Notes(2);
        std::sort(notes.begin(), notes.end(),
                  [](ECNote* a, ECNote* b) { return GetPlayedKey(a) < GetPlayedKey(b); });
        std::vector<ECBase*> group;
        for (ECNote* note : notes)
            if (c.chord || GetPlayedKey(note) != kE4)   // the piece's G4 and B4
                group.push_back(note);
        std::sort(group.begin(), group.end(),
                  [](ECBase* a, ECBase* b) { return GetPlayedKey(a) < GetPlayedKey(b); });
        ASSERT_GT(group.size(), c.grabbed);
        CCantrel* over = c.other ? OpenOtherView() : view;
        ASSERT_NE(over, nullptr);
        CDragScript drag;
        DragSelected(drag, group, group[c.grabbed], over, PitchPointIn(over, 3, c.tick, c.onto), 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        EXPECT_EQ(TimesAndKeys(Notes(3)), c.landed);
        EXPECT_EQ(Notes(2).size(), notes.size() - group.size()) << "moved, not copied";
    }
}

// A drag moves by the pointer's travel, snapped to the ruler, wherever on
// the head it was pressed: a press off the head's centre, the pointer
// drifting a few pixels sideways and back before the drop, moves the notes
// by the travel alone (in time none at all for a travel straight up).
TEST_F(DragTest, ANotePressedOffItsCentreMovesByThePointersTravelOnly) {
    using tool_test::kB4;
    using tool_test::kE4;
    using tool_test::kG4;
    constexpr int kC5 = 72;
    enum Side { LEFT, RIGHT, TOP, BOTTOM };
    const struct {
        const char* name;
        Side side;           // the point of the B4's head pressed, farthest that way
        bool pair;           // the G4 before it dragged with it
        int measures;        // the travel across, in measures
        int steps;           // the travel up, in staff steps (0 or 1)
        std::vector<std::pair<float, int>> second, third;   // measure 2's and 3's notes after
    } cases[] = {
        {"a step up from its right", RIGHT, false, 0, 1, {{4.0f, kG4}, {5.0f, kC5}, {7.0f, kE4}}, {}},
        {"a step up from its left", LEFT, false, 0, 1, {{4.0f, kG4}, {5.0f, kC5}, {7.0f, kE4}}, {}},
        {"a step up from its top", TOP, false, 0, 1, {{4.0f, kG4}, {5.0f, kC5}, {7.0f, kE4}}, {}},
        {"a step up from its bottom", BOTTOM, false, 0, 1, {{4.0f, kG4}, {5.0f, kC5}, {7.0f, kE4}}, {}},
        {"no travel from its right", RIGHT, false, 0, 0, {{4.0f, kG4}, {5.0f, kB4}, {7.0f, kE4}}, {}},
        {"no travel from its left", LEFT, false, 0, 0, {{4.0f, kG4}, {5.0f, kB4}, {7.0f, kE4}}, {}},
        {"no travel from its bottom", BOTTOM, false, 0, 0, {{4.0f, kG4}, {5.0f, kB4}, {7.0f, kE4}}, {}},
        // The pair a semitone up (as its pressed B4 goes to C5), a measure later.
        {"a pair a measure on and a step up from its right", RIGHT, true, 1, 1, {{7.0f, kE4}},
         {{8.0f, kG4 + 1}, {9.0f, kC5}}},
        {"a pair a measure on from its left", LEFT, true, 1, 0, {{7.0f, kE4}}, {{8.0f, kG4}, {9.0f, kB4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece());
        const std::vector<ECNote*> notes = Notes(2);
        ASSERT_EQ(TimesAndKeys(notes), (std::vector<std::pair<float, int>>{{4.0f, kG4}, {5.0f, kB4}, {7.0f, kE4}}));
        ECNote* pressed = notes[1];
        std::vector<ECBase*> group = {pressed};
        if (c.pair)
            group.insert(group.begin(), notes[0]);
        // The farthest point of the head that way; of several, the nearest
        // the middle the other way.
        const CPoint middle = HeadPoint(pressed);
        const std::vector<CPoint> points = HeadPoints(pressed);
        ASSERT_FALSE(points.empty());
        auto farther = [&](CPoint a, CPoint b) {
            const int along[] = {middle.x - a.x, a.x - middle.x, middle.y - a.y, a.y - middle.y};
            const int alongB[] = {middle.x - b.x, b.x - middle.x, middle.y - b.y, b.y - middle.y};
            const int across = c.side <= RIGHT ? std::abs(a.y - middle.y) : std::abs(a.x - middle.x);
            const int acrossB = c.side <= RIGHT ? std::abs(b.y - middle.y) : std::abs(b.x - middle.x);
            return along[c.side] != alongB[c.side] ? along[c.side] > alongB[c.side] : across < acrossB;
        };
        const CPoint press = *std::min_element(points.begin(), points.end(), farther);
        ASSERT_NE(press, middle) << "a head wide and tall enough to press off its middle";
        const CSize travel = PitchPoint(2 + c.measures, 256, c.steps ? kC5 : kB4) - PitchPoint(2, 256, kB4);
        MCEventList selection;
        for (ECBase* element : group)
            selection.AddTail(element);
        (new SCSelection(STATE_SELECTION_REPLACE, &selection))->Apply(performance);
        Settle();
        // Sideways and back on the way, and at the end.
        const CPoint drop = press + travel;
        CDragScript drag;
        drag.Move(view, press + CSize(3, 0), MK_LBUTTON);
        drag.Move(view, drop + CSize(-2, 0), MK_LBUTTON);
        drag.Move(view, drop + CSize(3, 0), MK_LBUTTON);
        drag.Move(view, drop, MK_LBUTTON);
        drag.Drop();
        Press(press);
        Release(press);
        Settle();
        EXPECT_EQ(drag.GetDragCount(), 1) << "pressed at (" << press.x - middle.x << "," << press.y - middle.y
                                          << ") from the head's middle";
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        EXPECT_EQ(TimesAndKeys(Notes(2)), c.second);
        EXPECT_EQ(TimesAndKeys(Notes(3)), c.third);
    }
}

TEST_F(DragTest, AChordDraggedWholeKeepsItsArpeggio) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, tool_test::ChordFile()));
    MarkChord(2, new ECArpeggio);
    ASSERT_EQ(CountInPiece(ET_ARPEGGIO), 1u);
    std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 3u);
    Band(notes.front(), notes.back());
    ASSERT_GE(Selected().size(), 3u);
    CDragScript drag;
    DragSelection(drag, notes.front(), view, PitchPoint(3, 0, GetPlayedKey(notes.front())), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_TRUE(Notes(2).empty());
    ECBase* chord = ChordIn(3);
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(Notes(3).size(), 3u);
    EXPECT_NE(chord->GetDescendant(ET_ARPEGGIO, 1), nullptr) << "the arpeggio moved with its chord";
    EXPECT_EQ(CountInPiece(ET_ARPEGGIO), 1u);
}

// A note of a chord dragged alone: the chord's mark stays with the notes
// at its time, whether the dragged note comes back there (no travel: the
// move's removal leaves a note alone, which holds no arpeggio, until the
// note is placed again) or goes elsewhere.
TEST_F(DragTest, ANoteDraggedOutOfItsChordLeavesTheChordsMarkToTheNotesThatStay) {
    using tool_test::kC4;
    using tool_test::kE4;
    const struct {
        const char* name;
        int type;
        bool ofTwo;     // the chord's top note deleted first
        int measures;   // how far the top note left is dragged
    } cases[] = {
        {"an arpeggio, one of two with no travel", ET_ARPEGGIO, true, 0},
        {"a trill, one of two with no travel", ET_TRILL, true, 0},
        {"an arpeggio, one of three a measure on", ET_ARPEGGIO, false, 1},
        {"a trill, one of three a measure on", ET_TRILL, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, tool_test::ChordFile()));
        MarkChord(2, c.type == ET_ARPEGGIO ? static_cast<ECBase*>(new ECArpeggio) : new ECTrill);
        std::vector<ECNote*> notes = Notes(2);
        std::sort(notes.begin(), notes.end(),
                  [](ECNote* a, ECNote* b) { return GetPlayedKey(a) < GetPlayedKey(b); });
        ASSERT_EQ(notes.size(), 3u);
        if (c.ofTwo) {
            MCEventList top;
            top.AddTail(notes.back());
            (new SCSelection(STATE_SELECTION_REPLACE, &top))->Apply(performance);
            Settle();
            Key(VK_DELETE);
            Settle();
            notes.pop_back();
        }
        ECNote* dragged = notes.back();
        const int key = GetPlayedKey(dragged);
        const CPoint drop = HeadPoint(dragged) + (PitchPoint(2 + c.measures, 0, key) - PitchPoint(2, 0, key));
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view, drop, 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        EXPECT_EQ(KeysOnBeatOne(), (std::vector<int>{kC4, kE4}));
        ECBase* chord = ChordIn(2);
        ASSERT_NE(chord, nullptr);
        EXPECT_NE(chord->GetDescendant(c.type, 1), nullptr) << "the mark stays on the chord at its time";
        EXPECT_EQ(CountInPiece(c.type), 1u);
    }
}

// A note dropped onto a longer note sounds with it while both sound: it
// lands in the first voice up from the pointer's where nothing is struck or
// held with it at another length, as a paste does, so both are shown for as
// long as they sound and each voice adds up.
TEST_F(DragTest, ANoteDroppedOntoALongerNoteLeavesBothShownAsTheySound) {
    const struct {
        const char* name;
        std::vector<notation_test::PlayedNote> notes;   // the held note, then the dragged one
        int fromBar, fromTick;                          // where the dragged one starts (256 a quarter)
    } cases[] = {
        {"a quarter from beat 4 onto a half", {{kA4, kBar, 2 * kBeat}, {tool_test::kB4, kBar + 3 * kBeat, kBeat}}, 2, 768},
        {"a quarter onto a whole", {{kD4, kBar, kBar}, {kD5, 2 * kBar, kBeat}}, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody(c.notes)));
        ECNote* held = NoteOf(c.notes[0].key);
        ECNote* dragged = NoteOf(c.notes[1].key);
        ASSERT_NE(held, nullptr);
        ASSERT_NE(dragged, nullptr);
        const int key = c.notes[1].key;
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view,
                     HeadPoint(dragged) + (PitchPoint(2, 0, key) - PitchPoint(c.fromBar, c.fromTick, key)), 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        held = NoteOf(c.notes[0].key);
        dragged = NoteOf(key);
        ASSERT_NE(dragged, nullptr);
        EXPECT_EQ(*dragged->GetTime(), MCTime(4.0f)) << "on beat 1 of measure 2";
        for (ECNote* note : {held, dragged})
            EXPECT_TRUE(notation_check::ShownAsItSounds(note));
        EXPECT_EQ(*held->GetDuration(), Beats(c.notes[0].length)) << "sounds as long as before";
        EXPECT_EQ(*dragged->GetDuration(), Beats(c.notes[1].length));
        EXPECT_NE(held->GetVoiceTrack()->GetVoice(), dragged->GetVoiceTrack()->GetVoice());
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    }
}

// On a grand staff a half dropped onto the last of four quarters takes a
// voice of its own in its hand and is tied over the bar line into the next bar,
// where an eighth of the hand's first voice is struck on the downbeat. The
// file keeps the voice of the half's head, and its tied part stays in that
// voice when the piece is read back and notated afresh: not struck with the
// eighth (shown an eighth with it), nor giving way to it (the half shown a
// quarter), but shown as the page shows it, for as long as it sounds.
TEST_F(DragTest, AHalfDroppedInAVoiceOfItsOwnOverABarLineOnAGrandStaffKeepsItsTiedPartWhenReadBack) {
    constexpr int kE5 = 76, kG5 = 79, kC3 = 48, kA2 = 45, kE3 = 52;
    const struct {
        const char* name;
        int dragged;   // a half of measure 1, dropped onto measure 2's beat 4
        int held;      // the quarters of measure 2
        int struck;    // an eighth on measure 3's downbeat
    } cases[] = {
        {"in the bass", kE3, kC3, kA2},
        {"in the treble", tool_test::kB4, kE5, kG5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Melody({{c.dragged, 0, 2 * kBeat},
                                                  {c.held, kBar, kBeat},
                                                  {c.held, kBar + kBeat, kBeat},
                                                  {c.held, kBar + 2 * kBeat, kBeat},
                                                  {c.held, kBar + 3 * kBeat, kBeat},
                                                  {c.struck, 2 * kBar, kBeat / 2}});
        // Made a grand staff before the window notates it, as a file
        // holding one opens.
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file, [](MCOpusDoc* read) {
            static constexpr unsigned char kGrandStaff = 1;
            if (auto* staff =
                    dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
                staff->SetStaffType(kGrandStaff);
        }));
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        ECNote* dragged = NoteOf(c.dragged);
        ASSERT_NE(dragged, nullptr);
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view,
                     HeadPoint(dragged) + (PitchPoint(2, 768, c.dragged) - PitchPoint(1, 0, c.dragged)), 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        dragged = NoteOf(c.dragged);
        ECNote* held = NoteOf(c.held);
        ASSERT_NE(dragged, nullptr);
        ASSERT_NE(held, nullptr);
        // Where the pointer's travel lands it, near beat 4, it is held over
        // the bar line.
        EXPECT_GT(*dragged->GetTime(), MCTime(6.0f));
        EXPECT_LT(*dragged->GetTime(), MCTime(8.0f));
        EXPECT_NE(dragged->GetVoiceTrack()->GetVoice(), held->GetVoiceTrack()->GetVoice());
        EXPECT_TRUE(notation_check::ShownAsItSounds(dragged));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// A quarter dropped onto beat 4 of a whole note of its own key sounds with
// it to the bar's end. A note held into a chord is shown tied on into it,
// but not where the chord strikes its key again: the voice would end the
// whole note there. So the quarter takes a voice of its own, and the whole
// note is shown a whole.
TEST_F(DragTest, ANoteDroppedOntoALongerNoteOfItsKeyEndingWithItTakesAVoiceOfItsOwn) {
    constexpr int kE4 = tool_test::kE4;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{kE4, kBar, kBar}, {kE4, 2 * kBar + 3 * kBeat, kBeat}})));
    ECNote* dragged = nullptr;
    for (ECNote* note : Notes(3))
        dragged = note;
    ASSERT_NE(dragged, nullptr);
    CDragScript drag;
    DragSelected(drag, {dragged}, dragged, view,
                 HeadPoint(dragged) + (PitchPoint(2, 768, kE4) - PitchPoint(3, 768, kE4)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    std::vector<ECNote*> played;
    for (ECNote* note : Notes(2))
        if (GetPlayedKey(note) == kE4)
            played.push_back(note);
    ASSERT_EQ(played.size(), 2u);
    ECNote* whole = *played[0]->GetTime() == MCTime(4.0f) ? played[0] : played[1];
    ECNote* quarter = whole == played[0] ? played[1] : played[0];
    EXPECT_EQ(*quarter->GetTime(), MCTime(7.0f)) << "on beat 4 of measure 2";
    EXPECT_EQ(*whole->GetDuration(), MCTime(4.0f)) << "sounds as long as before";
    EXPECT_NE(whole->GetVoiceTrack()->GetVoice(), quarter->GetVoiceTrack()->GetVoice());
    for (ECNote* note : {whole, quarter})
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
}

// A dotted half and a quarter struck together stand in two voices. Dragged
// together by the quarter of the lower voice to where the pointer's voice is
// the first, the dotted half, a voice above it, would go past the first
// voice: the two move together, a voice apart, and onto a longer note
// struck there they take the first free voices up. Each is shown as long as
// it sounds, not struck with the other at its length.
TEST_F(DragTest, TwoVoicesDraggedByTheLowerOntoTheFirstVoiceStayApart) {
    constexpr int kCSharp4 = 61;
    constexpr int kE4 = tool_test::kE4;
    // The quarter in the second voice, as a file saved so holds it.
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          Melody({{tool_test::kB4, 0, 3 * kBeat}, {kCSharp4, 0, kBeat}, {kE4, kBar, 2 * kBeat + kBeat / 2}}),
                          [](MCOpusDoc* read) {
                              for (ECBase* note : doc_support::FindEvents(read->GetBaseEvent()->GetConductor(), ET_NOTE))
                                  if (GetPlayedKey(note) == kCSharp4) {
                                      MCVoiceTrack word = *note->GetVoiceTrack();
                                      word.SetVoice(1);
                                      note->SetVoiceTrack(&word);
                                  }
                          }));
    ECNote* upper = NoteOf(tool_test::kB4);
    ECNote* lower = NoteOf(kCSharp4);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    ASSERT_LT(upper->GetVoiceTrack()->GetVoice(), lower->GetVoiceTrack()->GetVoice()) << "two voices as read";
    CDragScript drag;
    DragSelected(drag, {upper, lower}, lower, view,
                 HeadPoint(lower) + (PitchPoint(2, 0, kCSharp4) - PitchPoint(1, 0, kCSharp4)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    upper = NoteOf(tool_test::kB4);
    lower = NoteOf(kCSharp4);
    ECNote* held = NoteOf(kE4);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*upper->GetTime(), MCTime(4.0f)) << "on beat 1 of measure 2";
    EXPECT_EQ(*lower->GetTime(), MCTime(4.0f));
    EXPECT_NE(upper->GetVoiceTrack()->GetVoice(), lower->GetVoiceTrack()->GetVoice());
    for (ECNote* note : {upper, lower, held})
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
}

// A group of notes of both hands of a grand staff, or of two voices of one
// hand, dragged by one of its notes moves as a whole, its voices apart as
// they were, each note in the hand it stood in; a group of one hand goes to
// the hand under the pointer. Pressed on a note of a voice past its hand's
// first, where the pointer's voice is the first, its notes would otherwise
// cross into the other hand, or no voice be free for them; dropped with the
// pointer on the other hand, the treble's note would fall among the bass's
// notes there, cutting the half it lands on, while the bass's note had no
// lower hand to go to.
TEST_F(DragTest, AGroupDraggedOnAGrandStaffKeepsItsVoicesApartInTheirHands) {
    constexpr int kE5 = 76, kG4 = tool_test::kG4, kC3 = 48, kD3 = 50, kF2 = 41, kG3 = 55, kA3 = 57, kE3 = 52;
    struct Landed {
        int key, start;   // file ticks
        bool lower;       // in the bass's hand
    };
    const struct {
        const char* name;
        std::vector<notation_test::PlayedNote> notes;
        // Dragged alone first, onto a longer note, to a voice of its own: 0
        // for none.
        int ownVoice;
        Place ownFrom, ownTo;
        std::vector<int> dragged;   // by key, the first pressed
        Place from, to;             // the pointer's travel
        std::vector<Landed> landed;
    } cases[] = {
        {"a step higher, pressed in the treble's second voice",
         {{kE5, 0, 2 * kBeat}, {kG4, kBeat, kBeat}, {kC3, 0, kBeat}},
         kG4, {1, 256, kG4}, {1, 0, kG4},
         {kG4, kC3}, {1, 0, kG4}, {1, 0, kA4},
         {{kA4, 0, false}, {kD3, 0, true}}},
        {"a step higher, pressed in the bass's second voice",
         {{kC3, 0, 2 * kBeat}, {kG3, 2 * kBeat, kBeat}},
         kG3, {1, 512, kG3}, {1, 0, kG3},
         {kG3, kC3}, {1, 0, kG3}, {1, 0, kA3},
         {{kA3, 0, true}, {kD3, 0, true}}},
        // The C3 a beat after the G4 lands a beat after the E3, as far below.
        {"the treble's note onto the bass staff, over a half there",
         {{kG4, 0, kBeat}, {kC3, kBeat, kBeat}, {kF2, 2 * kBar, 2 * kBeat}},
         0, {}, {},
         {kG4, kC3}, {1, 0, kG4}, {3, 0, kE3},
         {{kE3, 2 * kBar, false}, {kE3 - (kG4 - kC3), 2 * kBar + kBeat, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<notation_test::PlayedNote> played = c.notes;
        played.push_back({kD5, 3 * kBar, kBeat});   // the piece's end, past the drops
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody(played), [](MCOpusDoc* read) {
            // Made a grand staff before the window notates it, as a file
            // holding one opens.
            static constexpr unsigned char kGrandStaff = 1;
            if (auto* staff =
                    dynamic_cast<ECStaff*>(read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
                staff->SetStaffType(kGrandStaff);
        }));
        if (c.ownVoice) {
            ECNote* own = DragNote(c.ownVoice, c.ownFrom, c.ownTo, 0);
            ASSERT_NE(own, nullptr);
            ASSERT_EQ(own->GetVoiceTrack()->GetVoice() % 4, 1) << "in its hand's second voice";
        }
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "before the drag";
        std::vector<ECBase*> group;
        for (int key : c.dragged)
            group.push_back(NoteOf(key));
        ASSERT_EQ(std::count(group.begin(), group.end(), nullptr), 0);
        CDragScript drag;
        DragSelected(drag, group, group[0], view,
                     HeadPoint(group[0]) + (PitchPoint(c.to.number, c.to.tick, c.to.key) -
                                            PitchPoint(c.from.number, c.from.tick, c.from.key)),
                     0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        for (const Landed& landed : c.landed) {
            ECNote* note = NoteAt(landed.key, landed.start);
            EXPECT_NE(note, nullptr) << "key " << landed.key << " at " << landed.start;
            if (note)
                EXPECT_EQ(note->GetVoiceTrack()->GetVoice() >= 4, landed.lower) << "key " << landed.key;
        }
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            EXPECT_TRUE(notation_check::ShownAsItSounds(static_cast<ECNote*>(note)));
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// A note dragged a step lower so that it is held into a chord that strikes
// its key again, ending with it, cannot be shown tied on into that chord:
// the tie would join it to the struck note. It takes a voice of its own,
// where both are shown as long as they sound.
TEST_F(DragTest, ANoteDraggedToBeHeldIntoAChordStrikingItsKeyTakesAVoiceOfItsOwn) {
    constexpr int kEighth = kBeat / 2;
    // G4 and B4 eighths on the "and" of beat 2; an A4 quarter in measure 2.
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{tool_test::kG4, kBeat + kEighth, kEighth},
                                                     {tool_test::kB4, kBeat + kEighth, kEighth},
                                                     {kA4, kBar, kBeat}})));
    // To beat 2 of measure 1, on G4: held from beat 2 into the chord.
    ECNote* dragged = DragNote(kA4, {2, 0, kA4}, {1, 256, tool_test::kG4}, kBeat);
    ECNote* struck = NoteAt(tool_test::kG4, kBeat + kEighth);
    ASSERT_NE(dragged, nullptr) << "on beat 2";
    ASSERT_NE(struck, nullptr);
    EXPECT_NE(dragged->GetVoiceTrack()->GetVoice(), struck->GetVoiceTrack()->GetVoice());
    for (ECNote* note : {dragged, struck})
        EXPECT_TRUE(notation_check::ShownAsItSounds(note));
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A quarter dropped on the second sixteenth of beat 2, onto a dotted quarter
// held from beat 1½, reads back to end with it, after the next note of the
// voice, an eighth on beat 3, is struck: through the view's gate the held
// note sounds on a little past that eighth's start. In one voice the held
// note would be cut where the quarter lands, so the quarter takes a voice
// of its own, and the held note is shown as long as before.
TEST_F(DragTest, ANoteDroppedToEndWithAHeldNoteBeforeTheNextOneTakesAVoiceOfItsOwn) {
    constexpr int kF5 = 77;
    constexpr int kE5 = 76;
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{kF5, 0, kBeat},
                                                     {kE5, kBar + kBeat / 2, 3 * kBeat / 2},
                                                     {tool_test::kE4, kBar + 2 * kBeat, kBeat / 2}})));
    // Where the E5 is shown to end, ties merged.
    const auto heldEnd = [this] {
        MCTime start;
        MCTime end;
        CTie().GetTieRange(NoteOf(kE5), start, end);
        return end;
    };
    const MCTime before = heldEnd();
    DragFromTheStart(kF5, 2, 320);
    ASSERT_FALSE(HasFatalFailure());
    ECNote* held = NoteOf(kE5);
    ECNote* dragged = NoteOf(kF5);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(*dragged->GetTime(), MCTime(5.25f)) << "a sixteenth after beat 2 of measure 2";
    EXPECT_EQ(heldEnd(), before) << "the held note is shown as long as before";
    EXPECT_NE(held->GetVoiceTrack()->GetVoice(), dragged->GetVoiceTrack()->GetVoice());
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A chord struck together and released apart, as played: C4 and G4 held
// 433 ticks read back through the view's gate to a half, E4 held 360 to a
// dotted quarter, and the page shows one chord, a dotted quarter, as a fresh
// notation does. A note of it pressed and wiggled with no travel, or dragged
// a step up, is weighed with the chord the page shows it in: it stays in
// that chord, which is shown as before (not the note in a voice of its own
// with rests, and the others a half). A drag with no travel leaves the
// music sounding as it did; one in pitch only changes the key alone.
TEST_F(DragTest, ANoteOfAPlayedChordDraggedInPitchOnlyStaysInTheChordAsShown) {
    using tool_test::kC4;
    using tool_test::kE4;
    using tool_test::kG4;
    constexpr int kF4 = 65;
    const struct {
        const char* name;
        int dragged, to;   // keys
    } cases[] = {
        {"the shorter note with no travel", kE4, kE4},
        {"the shorter note a step up", kE4, kF4},
        {"a longer note a step up", kC4, kD4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const notation_test::DurationGate gate(66);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedMelody({{kC4, 0, 433}, {kE4, 0, 360}, {kG4, 0, 433}})));
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        std::vector<int> keys = {kC4, kE4, kG4};
        std::vector<MCTime> shownEnds;
        for (int key : keys)
            shownEnds.push_back(ShownEnd(key));
        ASSERT_EQ(shownEnds, std::vector<MCTime>(3, MCTime(1.5f))) << "one chord, a dotted quarter";
        std::vector<Sounding> sound = Sound();
        for (Sounding& note : sound)
            note.key = note.key == c.dragged ? c.to : note.key;
        std::sort(sound.begin(), sound.end());
        std::replace(keys.begin(), keys.end(), c.dragged, c.to);

        ASSERT_NE(DragNote(c.dragged, {1, 0, c.dragged}, {1, 0, c.to}, 0), nullptr);
        const int voice = NoteOf(c.to)->GetVoiceTrack()->GetVoice();
        for (int key : keys) {
            EXPECT_EQ(NoteOf(key)->GetVoiceTrack()->GetVoice(), voice) << "key " << key << " in the chord";
            EXPECT_EQ(ShownEnd(key), MCTime(1.5f)) << "key " << key << " shown as before";
        }
        EXPECT_EQ(Sound(), sound);
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// D4 struck on beat 1 and held 878 ticks reads back through the view's gate
// to end a sixteenth before the bar line (960, 256 a quarter). G6, struck
// 37 ticks after beat 1 of bar 2 and held 100, is dragged a beat earlier:
// it lands 37 ticks after beat 4, on beat 4's second sixteenth on the grid,
// and reads back to end with D4. D4 is released before G6's end by more
// than the voice pass lets a held note go early, so the page would cut D4
// where G6 starts (shown 832 ticks) rather than hold it on into G6's chord:
// G6 takes a voice of its own, and D4 is shown as long as before.
TEST_F(DragTest, ANoteDroppedWhereAHeldNoteIsReleasedTooEarlyToBeHeldIntoItsChordTakesAVoiceOfItsOwn) {
    constexpr int kG6 = 91;
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedMelody({{kD4, 0, 878}, {kG6, 1024 + 37, 100}})));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    const MCTime before = ShownEnd(kD4);
    ASSERT_EQ(before, MCTime(3.75f));
    DragNote(kG6, {2, 64, kG6}, {1, 832, kG6}, 0);
    ECNote* dropped = NoteOf(kG6);
    ECNote* held = NoteOf(kD4);
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(dropped->GetTime()->GetTicks(kPlayedQuarter), 768 + 37) << "37 ticks after beat 4";
    EXPECT_NE(dropped->GetVoiceTrack()->GetVoice(), held->GetVoiceTrack()->GetVoice());
    EXPECT_EQ(ShownEnd(kD4), before) << "D4 shown as long as before";
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// Played: C5 struck on beat 1 and held a half, B4 struck on beat 2 and held
// to the half's end, and the page shows C5 tied on into B4's chord. A note
// dropped a sixteenth before that end, as played short notes read back,
// would cut the chord there in one voice; but struck in between, it ends
// the hold, and the voice would cut C5 where B4 is struck, a quarter short.
// So the dropped note takes a voice of its own, whatever its key (B4's
// struck again too), and the chord is shown as before.
TEST_F(DragTest, ANoteDroppedJustBeforeTheEndOfAChordAHeldNoteIsHeldIntoTakesAVoiceOfItsOwn) {
    constexpr int kB4 = tool_test::kB4;
    constexpr int kC5 = 72;
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {"a note of another key", kD5},
        {"the struck note's key again", kB4},
    };
    // The played note of the key struck at `at` (256 a quarter); null when none.
    const auto struckAt = [&](int key, int at) -> ECNote* {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key && note->GetTime()->GetTicks(kPlayedQuarter) == at)
                return static_cast<ECNote*>(note);
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const notation_test::DurationGate gate(66);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedMelody({{kC5, 3, 505}, {kB4, 258, 250}, {c.key, 1024 + 5, 240}})));
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        ECNote* held = NoteOf(kC5);
        ECNote* struck = struckAt(kB4, 258);
        ASSERT_NE(held, nullptr);
        ASSERT_NE(struck, nullptr);
        ASSERT_EQ(held->GetVoiceTrack()->GetVoice(), struck->GetVoiceTrack()->GetVoice()) << "one chord";
        ASSERT_EQ(ShownEnd(kC5), MCTime(2.0f)) << "C5 held on into B4's chord";
        // Where B4 is shown to end, ties merged.
        const auto struckEnd = [&] {
            MCTime start;
            MCTime end;
            CTie().GetTieRange(struck, start, end);
            return end;
        };
        const MCTime struckBefore = struckEnd();

        ECNote* dragged = struckAt(c.key, 1024 + 5);
        ASSERT_NE(dragged, nullptr);
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view,
                     HeadPoint(dragged) + (PitchPoint(1, 448, c.key) - PitchPoint(2, 0, c.key)), 0);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        ECNote* dropped = struckAt(c.key, 448 + 5);
        ASSERT_NE(dropped, nullptr) << "a sixteenth before beat 3";
        EXPECT_NE(dropped->GetVoiceTrack()->GetVoice(), held->GetVoiceTrack()->GetVoice());
        EXPECT_EQ(ShownEnd(kC5), MCTime(2.0f)) << "C5 shown as before";
        EXPECT_EQ(struckEnd(), struckBefore) << "B4 shown as before";
        EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// Notes played off the sixteenths: a B4 struck on the last sixteenth
// before beat 2 reads back, through the view's gate, to the second
// sixteenth of beat 3 on the grid, but the E4 struck just before that is
// on the grid at beat 3, and cuts it there. The E4 dragged into the next
// bar leaves the B4 shown as long as it reads back, as a fresh notation of
// the piece shows it, not as short as the E4 cut it.
TEST_F(DragTest, ANotePlayedOffTheGridGetsItsLengthBackWhenTheNoteThatCutItIsDraggedAway) {
    constexpr int kQuarter = 256;   // the file's division
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, notation_test::MelodyFile({{tool_test::kG4, 0, 200},
                                                                        {tool_test::kB4, 224, 106},
                                                                        {tool_test::kE4, 399, 113},
                                                                        {kD5, 508, 200},
                                                                        {kD5, 4 * kQuarter + 512, 200}},
                                                                       kQuarter, notation_test::Meter{})));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    ECNote* dragged = NoteOf(tool_test::kE4);
    ASSERT_NE(dragged, nullptr);
    CDragScript drag;
    DragSelected(drag, {dragged}, dragged, view,
                 HeadPoint(dragged) + (PitchPoint(2, 0, tool_test::kE4) - PitchPoint(1, 384, tool_test::kE4)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// On a grand staff a D5 half dragged onto beat 4 under a G4 whole takes a
// voice of its own and sounds on over the bar line, where an E5 eighth is
// struck with it. The part past the bar line is its own: the piece saved and
// read back shows it in the voice the drag gave it, a quarter as it sounds,
// not an eighth in the E5's chord.
TEST_F(DragTest, ANoteGivenAVoiceOfItsOwnOnAGrandStaffKeepsItPastTheBarLineWhenReadBack) {
    constexpr int kE5 = 76;
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          Melody({{tool_test::kG4, 0, kBar}, {kE5, kBar, kBeat / 2}, {kD5, kBar + 2 * kBeat, 2 * kBeat}}),
                          [](MCOpusDoc* read) {
                              // Made a grand staff before the window notates
                              // it, as a file holding one opens.
                              static constexpr unsigned char kGrandStaff = 1;
                              if (auto* staff = dynamic_cast<ECStaff*>(
                                      read->GetBaseEvent()->GetConductor()->GetDescendant(ET_STAFF, -1)))
                                  staff->SetStaffType(kGrandStaff);
                          }));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    ECNote* dragged = DragNote(kD5, {2, 512, kD5}, {1, 768, kD5}, 3 * kBeat);
    ECNote* whole = NoteOf(tool_test::kG4);
    ASSERT_NE(dragged, nullptr) << "on beat 4 of measure 1";
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(dragged->GetVoiceTrack()->GetVoice(), whole->GetVoiceTrack()->GetVoice());
    EXPECT_TRUE(notation_check::ShownAsItSounds(dragged));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A chord of eighths dragged lower at the end of a 3/4 bar of eighths. While
// it is away the bar is grouped by beats (the chord before it is shown a
// dotted eighth); placed again, the bar is beamed as a fresh notation of the
// piece beams it, in one group, with no beam of the grouping by beats left
// over two of its notes.
TEST_F(DragTest, AChordDraggedWithinABarOfEighthsLeavesTheBarBeamedAsAFreshNotationBeamsIt) {
    constexpr int kEighth = kBeat / 2;
    constexpr int kBar3 = 3 * kBeat;
    const auto chord = [](std::vector<int> keys, int start, int length) {
        std::vector<notation_test::PlayedNote> notes;
        for (int key : keys)
            notes.push_back({key, start, length});
        return notes;
    };
    std::vector<notation_test::PlayedNote> notes;
    for (const auto& part : {chord({67, 71, 74}, 0, kBar3 + kEighth), chord({66, 70, 73}, kBar3 + kEighth, kEighth),
                             chord({64}, kBar3 + 2 * kEighth, kEighth), chord({67}, kBar3 + 3 * kEighth, kEighth),
                             chord({70, 74, 77}, kBar3 + 4 * kEighth, kEighth),
                             chord({64, 68, 71}, kBar3 + 5 * kEighth, kBar3 + kEighth),
                             chord({74}, 3 * kBar3, 2 * kBeat)})
        notes.insert(notes.end(), part.begin(), part.end());
    // Read through the view's gate, as in the program: the bar's fifth
    // chord, played an eighth with nothing after it, is shown longer.
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          notation_test::MelodyFile(notes, tool_test::kDivision, notation_test::Meter{3, 2})));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    std::vector<ECBase*> last;   // the chord on the bar's last eighth
    for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
        if (*note->GetTime() == Beats(kBar3 + 5 * kEighth))
            last.push_back(note);
    ASSERT_EQ(last.size(), 3u);
    ECBase* pressed = last[1];
    const int key = GetPlayedKey(pressed);
    CDragScript drag;
    DragSelected(drag, last, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(2, 640, key - 8) - PitchPoint(2, 640, key)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A note dropped onto the last beat of the piece sounds on past the last
// bar line: the piece gains the measure that holds it, as a file read with
// the note there would, and the note is shown tied over the bar line, the
// page as a fresh notation of the piece shows it.
TEST_F(DragTest, ANoteDroppedOnTheLastBeatAddsTheMeasureThatHoldsIt) {
    // Four measures: a D5 half on beat 1 of the first, a G4 quarter on
    // beat 3 of the last.
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{kD5, 0, 2 * kBeat}, {tool_test::kG4, 3 * kBar + 2 * kBeat, kBeat}})));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    DragFromTheStart(kD5, 4, 768);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    ECNote* dragged = NoteOf(kD5);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(*dragged->GetTime(), MCTime(15.0f)) << "on beat 4 of measure 4";
    EXPECT_EQ(*dragged->GetDuration(), MCTime(2.0f)) << "sounds a half";
    EXPECT_TRUE(notation_check::ShownAsItSounds(dragged));
    EXPECT_FALSE(Notes(5).empty()) << "tied on into the new measure";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// Two halves dragged so that the first lands on the last beat and the
// second past the last bar line: the tool placing the second makes the
// measure it lands in, and a note cut at
// the old end whose value, read back through the view's gate, reaches past
// it is tied into the new measure, as a fresh notation of the piece shows
// it.
TEST_F(DragTest, NotesDroppedPastTheLastBarLineTieANoteCutThereIntoTheNewMeasures) {
    // Read through the view's gate, as in the program: the B4, played to
    // the last bar line, reads back a sixteenth longer.
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{kA4, 0, 2 * kBeat},
                                                     {tool_test::kG4, 2 * kBeat, 2 * kBeat},
                                                     {tool_test::kB4, 3 * kBar + 5 * kBeat / 2, 3 * kBeat / 2}})));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    ECNote* pressed = NoteOf(kA4);
    ECNote* second = NoteOf(tool_test::kG4);
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(second, nullptr);
    CDragScript drag;
    DragSelected(drag, {pressed, second}, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(4, 768, kA4) - PitchPoint(1, 0, kA4)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    Settle();
    ECNote* held = NoteOf(tool_test::kB4);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    MCTime shownFrom, shownTo;
    CTie().GetTieRange(held, shownFrom, shownTo);
    EXPECT_GT(shownTo, MCTime(16.0f)) << "tied over the old last bar line, as it reads back";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A note of the last eighth's chord dragged a sixteenth on: the measure it
// needs is added, and the chord it left, which reads back past the old end,
// is notated there with it, tied into the new measure; the removal of the
// dragged note runs before that chord is prepared, not after.
TEST_F(DragTest, ANoteDraggedOutOfAChordOnTheLastEighthLeavesTheChordNotated) {
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, Melody({{kA4, 0, 2 * kBeat},
                                                     {tool_test::kG4, 3 * kBar + 7 * kBeat / 2, kBeat / 2},
                                                     {tool_test::kB4, 3 * kBar + 7 * kBeat / 2, kBeat / 2}})));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    ECNote* pressed = NoteOf(tool_test::kB4);
    ASSERT_NE(pressed, nullptr);
    CDragScript drag;
    DragSelected(drag, {pressed}, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(4, 960, kD5) - PitchPoint(4, 896, tool_test::kB4)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    Settle();
    EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    EXPECT_EQ(NoteOf(tool_test::kB4), nullptr) << "moved, not copied";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A half dropped onto the last beat of a 3/4 piece whose last bar opens
// with an eighth chord struck a little before the bar line, beamed on: the
// bar added for the half, and for the last note reading back past the old
// end, is notated with the whole last bar, the early chord valued again
// with its beam (an eighth, as a fresh notation shows it), on one staff and
// on a grand staff.
TEST_F(DragTest, AHalfDroppedOnTheLastBeatLeavesAnEarlyStruckChordOfTheLastBarValued) {
    const notation_test::DurationGate gate(66);
    for (const bool grandStaff : {false, true}) {
        SCOPED_TRACE(grandStaff ? "grand staff" : "one staff");
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, early_chord::Piece(grandStaff),
                              grandStaff ? early_chord::MakeGrandStaff : nullptr));
        ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);
        ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
        DragFromTheStart(early_chord::kD5, 3, 512);
        ASSERT_FALSE(HasFatalFailure());
        Settle();
        EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
        EXPECT_TRUE(notation_check::NotesAreNotated(Conductor()));
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// On a played 3/4 grand staff a bass note held from bar 2 through bar 3
// and a few ticks past it (shown tied into bar 4), bar 4 removed: the bass
// note plays on past the piece's end. Two treble notes dragged so that the
// second lands past the end make the bar it lands in, and the bass note is
// tied into that bar as a fresh notation ties it: the bar is not also given
// a whole rest in the bass's voice, beside the tied part and its rests.
TEST_F(DragTest, NotesDroppedPastTheEndAfterTheLastBarIsRemovedLeaveEveryBarFull) {
    constexpr int kG2 = 43, kFSharp4 = 66;
    const notation_test::DurationGate gate(66);
    // Ticks of 256 a quarter, as played.
    const auto played = [](int key, int start, int length) {
        return notation_test::PlayedNote{key, start * kBeat / 256, length * kBeat / 256};
    };
    const std::vector<uint8_t> file = notation_test::MelodyFile(
        {played(kD5, 1677, 291), played(kFSharp4, 2064, 394), played(tool_test::kB4, 2400, 300),
         played(kG2, 1248, 1085)},
        tool_test::kDivision, notation_test::Meter{3, 2});
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, file, early_chord::MakeGrandStaff));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    CDialogScript script;
    script.Queue(IDD_REMOVE_MEASURES, [](CWnd& dlg) {
        dlg.GetDlgItem(IDC_REMMEAS_FROM)->SetFocus();
        CDialogScript::SetText(dlg, IDC_REMMEAS_FROM, "4");
        dlg.GetDlgItem(IDC_REMMEAS_COUNT)->SetFocus();
        CDialogScript::SetText(dlg, IDC_REMMEAS_COUNT, "1");
        dlg.GetDlgItem(IDCANCEL)->SetFocus();
        CDialogScript::Click(dlg, IDOK);
    });
    CRemoveMeasuresDlg dialog;
    dialog.Run(document);
    Settle();
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 3);

    // The D5 by its travel onto bar 3's last beat, the F#4 with it past
    // the end.
    ECNote* pressed = NoteOf(kD5);
    ECNote* second = NoteOf(kFSharp4);
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(second, nullptr);
    const int at = (*pressed->GetTime() - *Measure(3)->GetTime()).GetTicks(256);
    CDragScript drag;
    DragSelected(drag, {pressed, second}, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(3, 525, kD5) - PitchPoint(3, at, kD5)), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    Settle();
    EXPECT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

TEST_F(DragTest, AnAccentDroppedWhereNothingPlacesItStaysOnItsNote) {
    ASSERT_TRUE(OpenPiece());
    CCantrel* other = OpenOtherView();
    ASSERT_NE(other, nullptr);
    const std::vector<ECNote*> notes = Notes(2);
    (new CCAddNoteModifier(new ECAccent, notes[0]))->Apply(performance);
    Settle();
    view->SendMessage(WM_PAINT);
    view->UpdateWindow();
    ECBase* accent = notes[0]->GetDescendant(ET_ACCENT, 1);
    ASSERT_NE(accent, nullptr);
    document->SetModifiedFlag(FALSE);

    // Onto another note of the view, then of the other view.
    for (CCantrel* over : {view, other}) {
        CDragScript drag;
        DragSelected(drag, {accent}, accent, over, PointIn(over, [&] { return HeadPoint(notes[1]); }), 0);
        EXPECT_EQ(drag.GetDragCount(), 1);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_NONE) << "no drop";
        EXPECT_EQ(notes[0]->GetDescendant(ET_ACCENT, 1), accent) << "the accent stays on its note";
        EXPECT_EQ(notes[1]->GetDescendant(ET_ACCENT, 1), nullptr);
        EXPECT_FALSE(document->IsModified());
    }
}

TEST_F(DragTest, APressReleasedWithinTheDragDistanceMovesNothing) {
    ASSERT_TRUE(OpenPiece());
    CDragScript drag;
    drag.Detect(false);
    DragFirstNote(drag, view, 0);
    EXPECT_EQ(drag.GetDetectCount(), 1);
    EXPECT_EQ(drag.GetDragCount(), 0);
    EXPECT_EQ(KeysOnBeatOne(), (std::vector<int>{tool_test::kG4}));
    EXPECT_FALSE(document->IsModified());
}

// A note pressed, wiggled a few pixels and released where it was pressed
// has gone nowhere: the piece sounds and the page reads as before. Placed
// afresh, it would lose what the tools made of it: a note of a triplet the
// palette's Triplet put in place of a rest (renotated from its played
// length, a sixteenth and rests), or a note of a second voice that the
// note it sounded with has left (handed the first voice, the pointer's,
// where its chord's others, if any, stay behind).
TEST_F(DragTest, ADragWithNoTravelChangesNothing) {
    using tool_test::kB4;
    using tool_test::kG4;
    constexpr int kF5 = 77;
    enum Made { TRIPLET, SECOND_VOICE };
    const struct {
        const char* name;
        std::vector<notation_test::PlayedNote> notes;   // 256 a quarter
        Made made;
        int dragged;   // key
    } cases[] = {
        // The Triplet clicked on the rest of beat 2, at B4.
        {"a note of a triplet placed on a rest", {{kG4, 0, 256}, {kB4, 512, 256}}, TRIPLET, kB4},
        // The notes of bar 3 dropped onto bar 2's D4, then D4 deleted.
        {"a note left alone in a second voice", {{kD4, 1024, 1024}, {kD5, 2048, 256}}, SECOND_VOICE, kD5},
        {"a note of a chord left alone in a second voice",
         {{kD4, 1024, 1024}, {kD5, 2048, 256}, {kF5, 2048, 256}},
         SECOND_VOICE,
         kD5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const notation_test::DurationGate gate(66);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedMelody(c.notes)));
        if (c.made == TRIPLET) {
            // Brought along the staff as a hand brings it, and clicked.
            palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
            const CPoint from = StaffPoint(1, 0);
            const CPoint rest = PitchPoint(1, 256, kB4);
            for (int step = 0; step <= 4; ++step)
                Move(from + CSize((rest.x - from.x) * step / 4, (rest.y - from.y) * step / 4));
            Click(rest);
            Settle();
            SCMode::s_nMode = STATE_MODE_SELECT;
            SCMode select(STATE_MODE_SELECT);
            document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
            Settle();
            ASSERT_EQ(doc_support::FindEvents(Conductor(), ET_TUPLET).size(), 1u);
            ASSERT_EQ(NoteOf(kG4)->GetVoiceTrack()->GetVoice(), 0);
            ECBase* tuplet = doc_support::FindEvents(Conductor(), ET_TUPLET).front();
            ASSERT_EQ(notation_check::NotesIn(tuplet).front()->GetVoiceTrack()->GetVoice(), 0)
                << "in the rest's place";
        } else {
            std::vector<ECBase*> group;
            for (const notation_test::PlayedNote& note : c.notes)
                if (note.key != kD4)
                    group.push_back(NoteOf(note.key));
            CDragScript onto;
            DragSelected(onto, group, group.front(), view,
                         HeadPoint(group.front()) + (PitchPoint(2, 0, kD5) - PitchPoint(3, 0, kD5)), 0);
            ASSERT_EQ(onto.GetResult(), DROPEFFECT_MOVE);
            MCEventList held;
            held.AddTail(NoteOf(kD4));
            (new SCSelection(STATE_SELECTION_REPLACE, &held))->Apply(performance);
            Settle();
            Key(VK_DELETE);
            Settle();
            ASSERT_EQ(NoteOf(kD4), nullptr);
            ASSERT_NE(NoteOf(kD5)->GetVoiceTrack()->GetVoice(), 0) << "in a second voice";
        }
        // The triplet's note where a note of its key is struck elsewhere.
        ECNote* dragged = nullptr;
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == c.dragged && (!dragged || note->GetAncestor(ET_TUPLET, -1)))
                dragged = static_cast<ECNote*>(note);
        ASSERT_NE(dragged, nullptr);
        const std::string page = notation_dump::DumpPiece(Conductor());
        const std::vector<Sounding> sound = Sound();
        CDragScript drag;
        DragSelected(drag, {dragged}, dragged, view, HeadPoint(dragged), 0);
        EXPECT_EQ(drag.GetDragCount(), 1);
        EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
        EXPECT_EQ(Sound(), sound);
        EXPECT_TRUE(renotation_check::SameNotation(notation_dump::DumpPiece(Conductor()), page));
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
    }
}

// ---- scrolling while a drag hovers ----------------------------------------------------------

// The view's drop target with its calls back to the view counted, and the
// drag's data set as a drag over the window sets it.
class CountingTarget : public CCTDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override {
        ++enters;
        return CCTDropTarget::OnDragEnter(wnd, data, keyState, point);
    }
    void OnDragLeave(CWnd* wnd) override {
        ++leaves;
        CCTDropTarget::OnDragLeave(wnd);
    }
    void SetData(COleDataObject* data) { m_lpDataObject = data; }
    int enters = 0;
    int leaves = 0;
};

TEST(DropTargetSteps, TheStepIsTheDistanceUpToTenThenGrowsWithTheCube) {
    const struct {
        int distance, step;
    } cases[] = {{0, 0}, {10, 10}, {11, 11}, {12, 18}, {15, 135}, {19, 739}, {20, 1010}, {25, 1010},
                 {-1, -1}, {-15, -135}, {-40, -1010}};
    for (const auto& c : cases)
        EXPECT_EQ(CCTDropTarget::DragScrollStep(c.distance), c.step) << c.distance;
}

TEST_F(DragTest, AHoverNearTheBottomScrollsAfterTheFirstDelayThenOnEveryCall) {
    CManualClock clock(1000);
    ASSERT_TRUE(OpenPiece());
    CountingTarget target;
    COleDataObject data;
    target.SetData(&data);
    CRect client;
    view->GetClientRect(&client);
    const CPoint nearBottom(client.CenterPoint().x, client.bottom - 5);
    const CPoint inside = client.CenterPoint();
    const CPoint nearTop(client.CenterPoint().x, client.top + 5);

    // At the top of the score the view cannot go up: as if inside.
    EXPECT_EQ(target.OnDragScroll(view, 0, nearTop), DROPEFFECT_NONE);
    EXPECT_EQ(target.leaves, 0);

    const CPoint start = view->GetScrollPosition();
    EXPECT_EQ(target.OnDragScroll(view, 0, nearBottom), DROPEFFECT_SCROLL | DROPEFFECT_MOVE);
    EXPECT_EQ(target.leaves, 1) << "the drag's feedback goes while the view scrolls";
    clock.Advance(100);
    EXPECT_EQ(target.OnDragScroll(view, MK_CONTROL, nearBottom), DROPEFFECT_SCROLL | DROPEFFECT_COPY);
    EXPECT_EQ(view->GetScrollPosition(), start) << "not before 100 ms";
    clock.Advance(1);
    EXPECT_EQ(target.OnDragScroll(view, MK_CONTROL | MK_SHIFT, nearBottom), DROPEFFECT_SCROLL | DROPEFFECT_LINK);
    const CPoint first = view->GetScrollPosition();
    EXPECT_LT(first.y, start.y) << "down the page (y up)";
    clock.Advance(1);
    target.OnDragScroll(view, 0, nearBottom);
    const CPoint second = view->GetScrollPosition();
    EXPECT_LT(second.y, first.y) << "then on every call";
    EXPECT_EQ(target.leaves, 1);

    EXPECT_EQ(target.OnDragScroll(view, 0, inside), DROPEFFECT_NONE);
    EXPECT_EQ(target.enters, 1) << "back inside, the drag is entered again";
    EXPECT_EQ(view->GetScrollPosition(), second);
    EXPECT_EQ(target.OnDragScroll(view, 0, inside), DROPEFFECT_NONE);
    EXPECT_EQ(target.enters, 1);
    view->OnDragLeave();
}

}  // namespace


// A chord struck together and released apart (C5 and G5 held 433 ticks, E5
// 360), dropped as a group on beat 2 while D4 is held on through it, takes
// the second voice. Its E5 dragged a step up is handed the voice the
// pointer finds, the first, where it clashes with D4; a shift further, in
// its own voice, it lands in the place of the E5 it was and stays in its
// chord (not in a third voice, the chord's others then shown alone).
TEST_F(DragTest, ANoteOfAPlayedChordInASecondVoiceDraggedInPitchOnlyStaysInTheChord) {
    constexpr int kC5 = 72;
    constexpr int kE5 = 76;
    constexpr int kF5 = 77;
    constexpr int kG5 = 79;
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT,
                          PlayedMelody({{kD4, 0, 878}, {kC5, 1024, 433}, {kE5, 1024, 360}, {kG5, 1024, 433}})));
    CDragScript group;
    ECNote* pressed = NoteOf(kE5);
    DragSelected(group, {NoteOf(kC5), pressed, NoteOf(kG5)}, pressed, view,
                 HeadPoint(pressed) + (PitchPoint(1, 256, kE5) - PitchPoint(2, 0, kE5)), 0);
    ASSERT_EQ(group.GetResult(), DROPEFFECT_MOVE);
    const int voice = NoteOf(kE5)->GetVoiceTrack()->GetVoice();
    ASSERT_NE(voice, NoteOf(kD4)->GetVoiceTrack()->GetVoice()) << "the chord in a voice of its own";
    const MCTime shown = ShownEnd(kE5);

    ASSERT_NE(DragNote(kE5, {1, 256, kE5}, {1, 256, kF5}, kBeat), nullptr);
    for (int key : {kC5, kF5, kG5}) {
        EXPECT_EQ(NoteOf(key)->GetVoiceTrack()->GetVoice(), voice) << "key " << key << " in the chord";
        EXPECT_EQ(ShownEnd(key), shown) << "key " << key << " shown as before";
    }
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// Played: an eighth rest placed on beat 1 of bar 5 divides the bar's
// opening silence into two eighths. Two notes are then dragged so that the
// first lands on the last eighth of bar 4, tied over into bar 5 in a voice
// of its own, and the second on bar 5's second beat in that voice: voice 2
// opens bar 5 with the tied eighth, two eighth rests and an eighth, beamed
// whole. Its first rest stands where the placed rest stands and is shown
// once with it; the beam still goes over it, as a fresh notation (which
// makes the silence one rest, so meets nothing) beams it.
TEST_F(DragTest, AVoicesEighthRestShownOnceWithAnotherVoicesKeepsItsBeam) {
    constexpr UINT kEighthRestButton = 31938;
    const notation_test::DurationGate gate(66);
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedMelody({{71, 12, 103}, {61, 386, 403}, {65, 389, 357}, {68, 386, 376},
                                                           {74, 789, 435}, {70, 1396, 271}, {64, 1898, 568},
                                                           {64, 2688, 307}, {67, 3081, 450}, {61, 3616, 143},
                                                           {69, 3722, 280}, {73, 3720, 318}, {76, 3723, 403},
                                                           {61, 4337, 672}, {60, 5014, 139}, {64, 5014, 138},
                                                           {67, 5012, 131}})));
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "as opened";
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kEighthRestButton);
    Click(StaffPoint(5, 0));
    Settle();
    SCMode::s_nMode = STATE_MODE_SELECT;
    SCMode select(STATE_MODE_SELECT);
    document->UpdateAllViews(nullptr, STATE_MODE_SELECT, &select);
    Settle();
    ASSERT_TRUE(renotation_check::PageAsFresh(*document, *view)) << "the rest placed";

    const auto struckAt = [&](int key, int at) -> ECNote* {
        for (ECBase* note : doc_support::FindEvents(Conductor(), ET_NOTE))
            if (GetPlayedKey(note) == key && note->GetTime()->GetTicks(kPlayedQuarter) == at)
                return static_cast<ECNote*>(note);
        return nullptr;
    };
    ECNote* pressed = struckAt(70, 1396);
    ECNote* second = struckAt(64, 1898);
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(second, nullptr);
    // Dropped on the last eighth's place in bar 4, a step higher: the drop
    // is read at the nearest mark, and half a head to the right of that
    // place the next sixteenth's may be as near where bar 4 stands tight.
    const CPoint head = HeadPoint(pressed);
    const CSize travel = PitchPoint(4, 896, 74) - PitchPoint(2, 384, 70);
    CDragScript drag;
    DragSelected(drag, {pressed, second}, pressed, view, CPoint(PitchPoint(4, 896, 74).x, head.y + travel.cy), 0);
    EXPECT_EQ(drag.GetResult(), DROPEFFECT_MOVE);
    ASSERT_NE(struckAt(73, 3956), nullptr) << "on bar 4's last eighth";
    ASSERT_NE(struckAt(67, 4458), nullptr) << "on bar 5's second beat";
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}
