// Measure and meter commands made in a score window while the piece
// records: Music > Remove Measures and Add Measures from their dialogs and
// meters from the palette, each run by the recording's command queue.
// Every command leaves the piece as it leaves it run alone, one after the
// other without recording: a held note's part kept after a removed measure
// stays for the next command, which reads the ties the page shows. After
// Stop the page is the page the piece shows when it is opened again: no
// held note gets a second tied head, no bar keeps the room of what stood in
// it before.
#include "model/commandmgr.h"
#include "model/meter.h"
#include "model/modifiers.h"
#include "platform/ui/uiresources.h"
#include "sequencer/enginestates.h"
#include "tests/notation/tools/markview_support.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/view/afreshpage_support.h"

#include <gtest/gtest.h>

#include <compare>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_RECORDED_MEASURES_MAIN = 29851;
constexpr UINT IDR_RECORDED_MEASURES_DOC = 29852;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_RECORDED_MEASURES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_RECORDED_MEASURES_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks

// Two staves, eight bars of 4/4 on the grid. Staff 1: each bar a quarter, a
// quarter a third above and a half on beat 3 a fifth above the first; bar
// 3's half (B4) held a whole note into bar 4, which holds only a half on
// its beat 3. Staff 2: a whole note a bar, bar 5's held over bar 6.
std::vector<uint8_t> HeldOverBarsFile() {
    constexpr int q = tool_test::kDivision;
    constexpr int scale[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    std::vector<notation_test::PlayedNote> upper;
    std::vector<notation_test::PlayedNote> lower;
    for (int bar = 0; bar < 8; ++bar) {
        const int start = bar * 4 * q;
        if (bar == 3) {
            upper.push_back({scale[bar + 4], start + 2 * q, 2 * q});
        } else {
            upper.push_back({scale[bar], start, q});
            upper.push_back({scale[bar + 2], start + q, q});
            upper.push_back({scale[bar + 4], start + 2 * q, bar == 2 ? 4 * q : 2 * q});
        }
        if (bar != 5)
            lower.push_back({scale[bar] - 12, start, bar == 4 ? 8 * q : 4 * q});
    }
    return notation_test::StavesFile({upper, lower}, q, notation_test::Meter{4, 2});
}

// A note of the piece as it sounds: staff, key, start and length in ticks.
struct Sounding {
    int staff = 0;
    int key = 0;
    int start = 0;
    int length = 0;
    auto operator<=>(const Sounding&) const = default;
};

void PrintTo(const Sounding& note, std::ostream* out) {
    *out << "{staff " << note.staff << ", key " << note.key << ", " << note.start << "/" << note.length << "}";
}

// One command as the user gives it.
struct Step {
    enum Kind { REMOVE, ADD_BEFORE, METER } kind;
    int bar;
    int count;        // measures; a meter's numerator
    int denominator;  // a meter's
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

class RecordedMeasuresTest : public tool_test::MarkView {
protected:
    RecordedMeasuresTest() : MarkView(IDR_RECORDED_MEASURES_MAIN, IDR_RECORDED_MEASURES_DOC) {}

    // The transport's state as the document hands it to its views, then the
    // command rate it sets (SCPerform): commands given while recording wait
    // in the queue, and Stop runs what is left. No device records here.
    void Transport(unsigned code) {
        SCPerform state(code);
        document->UpdateAllViews(nullptr, code, &state);
        performance->SetCommandRate(code == STATE_PERFORM_RECORD ? PERFORM_RECORD_COMMAND_RATE : 0);
        Settle();
        view->UpdateWindow();
    }

    // Runs a step, then waits for the recording's queue to run it, as the
    // page shows it run before the user gives the next.
    void Give(const Step& step) {
        switch (step.kind) {
        case Step::REMOVE:
            RemoveMeasure(step.bar, step.count);
            break;
        case Step::ADD_BEFORE:
            AddMeasures(step.count, CAddMeasuresDlg::POSITION_BEFORE, step.bar);
            break;
        case Step::METER:
            m_meter = step;
            Click(NearDivision(step.bar, kQuarter));
            break;
        }
        Settle();
        // The queue's delay runs on the process clock, which stands still
        // here: what it gathered runs as the delay would run it, and the
        // recording's rate stays.
        if (const unsigned rate = performance->GetCommandMgr()->GetCommandRate()) {
            performance->SetCommandRate(0);
            performance->SetCommandRate(rate);
        }
        Settle();
        view->UpdateWindow();
    }

    // Every struck note of the two staves, in order.
    std::vector<Sounding> Sounded() {
        std::vector<Sounding> notes;
        for (int staff = 1; staff <= 2; ++staff) {
            ECBase* track = Conductor()->GetTrack(TRACK_STAFF, staff, 0);
            if (!track)
                continue;
            ACFindEvents find;
            find.AddEvtType(ET_NOTE);
            find.Apply(track);
            for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
                auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
                const int key = GetPlayedKey(note);
                if (key >= 0)
                    notes.push_back({staff, key, note->GetTime()->GetTicks(kQuarter),
                                     note->GetDuration()->GetTicks(kQuarter)});
            }
        }
        std::sort(notes.begin(), notes.end());
        return notes;
    }

    // The piece after the steps, recording around them or not.
    std::vector<Sounding> Run(const Sequence& sequence, bool recording) {
        if (!OpenPiece(STATE_MODE_INSERT, HeldOverBarsFile())) {
            ADD_FAILURE() << "the piece did not open";
            return {};
        }
        if (recording)
            Transport(STATE_PERFORM_RECORD);
        for (const Step& step : sequence.steps)
            Give(step);
        if (recording) {
            Transport(STATE_PERFORM_STOP);
            // The pointer off the staves: the meter tool shows no measure
            // under it selected.
            Move(CPoint(1, 1));
            EXPECT_TRUE(view_test::ShowsWhatAFreshNotationShows(*view, *document, true));
            EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
        }
        std::vector<Sounding> sounded = Sounded();
        ClosePiece();
        return sounded;
    }

    Step m_meter{};
};

// One staff, four bars of 4/4: quarters C4 in bar 1, a half C4 and the
// chord F4-A4-C5 on beat 3 of bar 2, played a half and let go a little
// after the bar line, quarters D4 in bars 3 and 4.
std::vector<uint8_t> ChordReleasedLateFile() {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> notes;
    for (int beat = 0; beat < 4; ++beat)
        notes.push_back({60, beat * q, q});
    notes.push_back({60, 4 * q, 2 * q});
    for (int key : {65, 69, 72})
        notes.push_back({key, 6 * q, 2 * q + q / 12});
    for (int beat = 8; beat < 16; ++beat)
        notes.push_back({62, beat * q, q});
    return notation_test::MelodyFile(notes, q, notation_test::Meter{4, 2});
}

TEST_F(RecordedMeasuresTest, CommandsWhileRecordingLeaveThePieceAsRunOneByOne) {
    UsePrototype([this] {
        return new ECMeter(static_cast<unsigned char>(m_meter.count), static_cast<unsigned char>(m_meter.denominator),
                           2);
    });
    const Sequence sequences[] = {
        {"Remove bar 2", {{Step::REMOVE, 2, 1, 0}}},
        {"Remove bar 2 twice", {{Step::REMOVE, 2, 1, 0}, {Step::REMOVE, 2, 1, 0}}},
        {"Remove bar 1 three times", {{Step::REMOVE, 1, 1, 0}, {Step::REMOVE, 1, 1, 0}, {Step::REMOVE, 1, 1, 0}}},
        {"Add 1 at the start, remove bar 1, add 2 before bar 5, remove bars 5-7",
         {{Step::ADD_BEFORE, 1, 1, 0}, {Step::REMOVE, 1, 1, 0}, {Step::ADD_BEFORE, 5, 2, 0}, {Step::REMOVE, 5, 3, 0}}},
        {"Add 1 before bar 3", {{Step::ADD_BEFORE, 3, 1, 0}}},
        {"3/4 at bar 6", {{Step::METER, 6, 3, 4}}},
        {"3/4 at bar 2, then remove bar 2", {{Step::METER, 2, 3, 4}, {Step::REMOVE, 2, 1, 0}}},
        {"3/4 at bar 3 and 6/8 at bar 5, then remove bars 2-4",
         {{Step::METER, 3, 3, 4}, {Step::METER, 5, 6, 8}, {Step::REMOVE, 2, 3, 0}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const std::vector<Sounding> alone = Run(sequence, false);
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(Run(sequence, true), alone);
    }
}

// Five bars of 3/4 quarters; 2/4 from bar 2, then 3/4 at bar 7 (it begins
// the second system, a courtesy 3/4 closing the first) and 3/4 at bar 3:
// re-barred, the 3/4 once at bar 7 repeats the one in force and goes, and
// the bar that carried its courtesy sign moves on into the middle of the
// first system. That bar keeps no room for the sign: the heads and rests
// of the system stand where a fresh notation draws them, recording or not.
TEST_F(RecordedMeasuresTest, ABarMovedOnByAMeterKeepsNoRoomForACourtesySignItNoLongerShows) {
    UsePrototype([this] {
        return new ECMeter(static_cast<unsigned char>(m_meter.count), static_cast<unsigned char>(m_meter.denominator),
                           2);
    });
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> notes;
    for (int beat = 0; beat < 15; ++beat)
        notes.push_back({60 + beat % 5, beat * q, q});
    const std::vector<uint8_t> file = notation_test::MelodyFile(notes, q, notation_test::Meter{3, 2});
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, file));
        Give({Step::METER, 2, 2, 4});
        Give({Step::METER, 7, 3, 4});
        if (recording)
            Transport(STATE_PERFORM_RECORD);
        Give({Step::METER, 3, 3, 4});
        if (recording)
            Transport(STATE_PERFORM_STOP);
        Move(CPoint(1, 1));
        EXPECT_TRUE(DrawnAsAfresh());
        ClosePiece();
    }
}

// A chord let go a little after its bar line sounds into the next bar,
// where a meter re-bars the music: the chord is notated again with it and
// keeps its arpeggio and trill, as when the meter goes again with its bar
// (Remove Measures), recording or not.
TEST_F(RecordedMeasuresTest, AChordPlayedPastTheBarLineOfAMetersBarKeepsItsMarks) {
    UsePrototype([this] {
        return new ECMeter(static_cast<unsigned char>(m_meter.count), static_cast<unsigned char>(m_meter.denominator),
                           2);
    });
    const struct {
        const char* name;
        bool recording;
    } cases[] = {{"3/4 at bar 3, then remove bar 3", false}, {"the same while recording", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, ChordReleasedLateFile()));
        ASSERT_NE(ChordAt(2, 2 * kQuarter), nullptr);
        MarkChord(ChordAt(2, 2 * kQuarter), new ECArpeggio);
        MarkChord(ChordAt(2, 2 * kQuarter), new ECTrill);
        const auto expectMarksOnTheChord = [this](const char* when) {
            ECBase* chord = ChordAt(2, 2 * kQuarter);
            ASSERT_NE(chord, nullptr) << when;
            for (int type : {ET_ARPEGGIO, ET_TRILL}) {
                ECBase* mark = chord->GetDescendant(type, 1);
                ASSERT_NE(mark, nullptr) << type << ", " << when;
                EXPECT_NE(mark->GetData(DK_NOTATION, 0), nullptr) << type << " shown, " << when;
            }
            EXPECT_EQ(CountInPiece(ET_ARPEGGIO) + CountInPiece(ET_TRILL), 2u) << when;
        };
        if (c.recording)
            Transport(STATE_PERFORM_RECORD);
        Give({Step::METER, 3, 3, 4});
        if (c.recording)
            Transport(STATE_PERFORM_STOP);
        expectMarksOnTheChord("after the meter");
        RemoveMeasure(3);
        expectMarksOnTheChord("after its bar went");
        Move(CPoint(1, 1));
        EXPECT_TRUE(view_test::ShowsWhatAFreshNotationShows(*view, *document, true));
        ClosePiece();
    }
}

// Two staves, four bars of 4/4, the lower played as a pianist plays it:
// each bar a half C2 (G2 in bars 2 and 4) with the C3 (G3) an octave above
// struck 2 ticks later, then the chord C3 E3 G3 struck 2 ticks apart near
// beat 3, a few ticks off the beat; the upper staff quarters on the grid.
std::vector<uint8_t> PlayedBassFile() {
    constexpr int q = tool_test::kDivision;
    std::vector<notation_test::PlayedNote> upper;
    std::vector<notation_test::PlayedNote> lower;
    constexpr int offsets[][2] = {{0, -6}, {4, -6}, {4, 2}, {-3, 2}};
    for (int bar = 0; bar < 4; ++bar) {
        const int start = bar * 4 * q;
        for (int beat = 0; beat < 4; ++beat)
            upper.push_back({72 + beat, start + beat * q, q});
        const int low = bar % 2 == 0 ? 36 : 43;
        const int struck = std::max(0, start + offsets[bar][0]);
        lower.push_back({low, struck, 2 * q - 30});
        lower.push_back({low + 12, struck + 2, 2 * q - 30});
        for (int k = 0; k < 3; ++k)
            lower.push_back({48 + 4 * k - k / 2, start + 2 * q + offsets[bar][1] + 2 * k, 2 * q - 60});
    }
    return notation_test::StavesFile({upper, lower}, q, notation_test::Meter{4, 2});
}

// The lower staff's C3s in measure `number`, in time order.
std::vector<ECNote*> BassC3s(ECConductor* conductor, int number) {
    std::vector<ECNote*> found;
    for (ECNote* note : notation_check::NotesIn(conductor->GetMeasure(2, number)))
        if (GetPlayedKey(note) == 48 || CTie().GetHeadOfTie(note) != note)
            found.push_back(note);
    return found;
}

// Edit > Tie Notes over bar 3's two bass C3s (the half, and the C3 of the
// chord on beat 3), then Record, a measure command or none, and Stop: the
// tie stays with its notes, the chord keeps its three heads, the page shows
// the C3 as long as it sounds, and the piece plays as after the same
// command run without recording. (Stop unmade every tie chain of the
// re-barred staves, the user's too: the later C3 went from the page, the
// first shown a half while it sounds through the chord.)
TEST_F(RecordedMeasuresTest, AUsersTieStaysWithItsNotesOverRecording) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        int tiedBar;   // where bar 3 stands after the steps
    } cases[] = {
        {"Record, Stop", {}, 3},
        {"remove bar 1", {{Step::REMOVE, 1, 1, 0}}, 2},
        {"add 1 before bar 1", {{Step::ADD_BEFORE, 1, 1, 0}}, 4},
        {"add 2 before bar 4", {{Step::ADD_BEFORE, 4, 2, 0}}, 3},
    };
    for (const auto& c : cases) {
        std::vector<Sounding> alone;
        for (const bool recording : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (recording ? ", recording" : ", not recording"));
            ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedBassFile()));
            const std::vector<ECNote*> c3s = BassC3s(Conductor(), 3);
            ASSERT_EQ(c3s.size(), 2u);
            Select({c3s[0], c3s[1]});
            view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
            Settle();
            ASSERT_EQ(CTie().GetNext(c3s[0], TIE_FORWARD), c3s[1]) << "tied";
            const MCTime sounds = *c3s[0]->GetDuration();
            Select({});
            if (recording)
                Transport(STATE_PERFORM_RECORD);
            for (const Step& step : c.steps)
                Give(step);
            if (recording)
                Transport(STATE_PERFORM_STOP);
            if (!CCAdd::IsInPiece(c3s[1])) {
                ADD_FAILURE() << "the later C3 went";
                ClosePiece();
                continue;
            }
            EXPECT_EQ(CTie().GetNext(c3s[0], TIE_FORWARD), c3s[1]) << "still tied to it";
            EXPECT_EQ(*c3s[0]->GetDuration(), sounds);
            EXPECT_EQ(BassC3s(Conductor(), c.tiedBar), c3s);
            ECBase* chord = c3s[1]->GetAncestor(ET_CHORD, -1);
            EXPECT_EQ(chord ? notation_check::NotesIn(chord).size() : 0u, 3u) << "the later C3's chord";
            EXPECT_TRUE(notation_check::ShownAsItSounds(c3s[0], 2));
            Move(CPoint(1, 1));
            EXPECT_TRUE(view_test::ShowsWhatAFreshNotationShows(*view, *document, true));
            EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
            if (recording)
                EXPECT_EQ(Sounded(), alone);
            else
                alone = Sounded();
            ClosePiece();
        }
    }
}

}  // namespace
