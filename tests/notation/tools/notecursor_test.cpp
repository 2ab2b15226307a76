// The note tool in a score window: a note placed with the mouse sounds on
// the staff's output, goes in at the beat and pitch under the pointer with
// its performed length, shows, and stays when the document is saved and
// opened again; a drag sounds each new pitch once; a note held into a chord
// that strikes its key takes a voice of its own; tuplets go in only where
// they fit, the palette's triplet in a simple meter; a pasted group keeps
// its distances.
#include "notation/tools/notecursor.h"

#include "model/conductorstaff.h"
#include "model/groupmarks.h"
#include "model/preferences.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/notekey.h"
#include "notation/layout/staffcolor.h"
#include "platform/core/profile.h"
#include "platform/ui/uiresources.h"
#include "notation/display/beam.h"
#include "tests/interface/document/doc_support.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/support/durationgate.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/renotation.h"
#include "tests/notation/support/voicecheck.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr UINT IDR_NOTE_MAIN = 29907;
constexpr UINT IDR_NOTE_DOC = 29908;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_NOTE_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_NOTE_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks
constexpr int kC4 = 60, kA4 = 69, kF6 = 89, kC7 = 96;
constexpr int kGate = 66;

// A tuplet that tells when it is freed; the flag is shared, as a tuplet
// that went in is freed with the document, after the test.
class WatchedTuplet : public ECTuplet {
public:
    WatchedTuplet(unsigned char count, unsigned char span, std::shared_ptr<bool> gone)
        : ECTuplet(count, span, 3), m_gone(std::move(gone)) {}
    ~WatchedTuplet() override { *m_gone = true; }

private:
    std::shared_ptr<bool> m_gone;
};

// A piece of two empty measures in a meter of `numerator` eighths or quarters.
std::vector<uint8_t> EmptyPiece(int numerator, int power) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, numerator, power).End();
    smf_support::Track staff;
    staff.NoteOn(0, 0, kC4, 1).NoteOff(1, 0, kC4);
    staff.End(8 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

// A treble staff whose room above holds a high note: measure 3 holds a C7;
// measures 1 and 2 are empty.
std::vector<uint8_t> HighNoteLater() {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    staff.NoteOn(8 * tool_test::kDivision, 0, kC7, 90).NoteOff(tool_test::kDivision, 0, kC7);
    staff.End(3 * tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

class NoteToolTest : public tool_test::InsertView {
protected:
    NoteToolTest() : InsertView(IDR_NOTE_MAIN, IDR_NOTE_DOC) {}

    void SetUp() override {
        InsertView::SetUp();
        // Notes play and read back through the view's duration pair, as in
        // the program (the plug-in's start in SetUp took it off).
        gate = std::make_unique<notation_test::DurationGate>(kGate);
    }
    void TearDown() override {
        CProfile::Application().DeleteKey("Settings", "PlayNotes");
        InsertView::TearDown();
        gate.reset();
    }

    CNoteCursor* Tool() { return dynamic_cast<CNoteCursor*>(view->GetMusicCursor()); }
    static ECNote* Quarter() { return new ECNote(MCTime(0.0f), MCTime(1.0f)); }

    // The notes sounded (note-ons with a velocity), as (status, key, velocity).
    std::vector<std::vector<uint8_t>> Sounded() {
        std::vector<std::vector<uint8_t>> ons;
        for (const auto& record : capture->GetMidi())
            if (record.bytes.size() == 3 && (record.bytes[0] & 0xF0) == 0x90 && record.bytes[2] != 0)
                ons.push_back(record.bytes);
        return ons;
    }
    std::vector<int> SoundedKeys() {
        std::vector<int> keys;
        for (const auto& on : Sounded())
            keys.push_back(on[1]);
        return keys;
    }
    // A move with the button held, as the window gets it.
    void Drag(CPoint point) { Move(point, MK_LBUTTON); }
    // A click at `tick` (256 a quarter) of measure `number` on `key`; the
    // played note of that key it added to the measure, or null.
    ECNote* PlaceAt(int number, int tick, int key) {
        const std::vector<ECNote*> before = Notes(number);
        const CPoint point = PitchPoint(number, tick, key);
        Move(point);
        Press(point);
        Release(point);
        Settle();
        for (ECNote* note : Notes(number))
            if (GetPlayedKey(note) == key && std::find(before.begin(), before.end(), note) == before.end())
                return note;
        return nullptr;
    }
    // Non-background ink in a small box around a device point.
    int InkAround(CPoint point, int reach) {
        const QImage& image = Surface();
        const QRgb paper = image.pixel(2, 2);
        int ink = 0;
        for (int y = point.y - reach; y <= point.y + reach; ++y)
            for (int x = point.x - reach; x <= point.x + reach; ++x)
                if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) != (paper & 0xFFFFFF))
                    ++ink;
        return ink;
    }

    // Places a note of `key` on beat 1 of measure 1, under the tempo mark,
    // and checks the mark stands clear above it, its old place drawn clear,
    // the staff where it was or moved down to make room.
    void PlaceUnderTheTempoMark(int key, bool staffStays) {
        UsePrototype(&Quarter);
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, HighNoteLater()));
        ECBase* tempo = TempoMark();
        ASSERT_NE(tempo, nullptr);
        const CRect staff = ColumnBand(1);
        const CRect before = DeviceFrame(tempo);
        const CPoint onKey = PitchPoint(1, 0, key);
        Move(onKey);
        Press(onKey);
        Release(onKey);
        Settle();
        view->UpdateWindow();
        std::vector<ECNote*> notes = Notes(1);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_EQ(GetPlayedKey(notes[0]), key);
        const int shift = ColumnBand(1).top - staff.top;
        EXPECT_EQ(shift == 0, staffStays) << shift;
        // The mark's ink right of the note (its figures, which stand on the
        // mark's foot) ends above the top of the note's head.
        const CRect head = DeviceFrame(notes[0]);
        const CRect after = DeviceFrame(tempo);
        const CRect figures(head.right + 2, after.top, after.right, after.bottom);
        ASSERT_GT(figures.Width(), 2);
        EXPECT_LT(InkRows(figures).second, head.top) << "the mark stands above the note";
        // Below the mark's figures, down to where they stood before, the
        // page is clear (clear of the note's ledger lines too).
        const CRect left(head.right + head.Width() / 2, InkRows(figures).second + 1, before.right,
                         before.bottom + shift);
        ASSERT_GT(left.Height(), 2);
        EXPECT_EQ(InkIn(left), 0) << "nothing of the mark stays where it was";
    }

    std::unique_ptr<notation_test::DurationGate> gate;
    file_test::TempFolder folder;
};

TEST_F(NoteToolTest, AQuarterPlacedOnBeatThreeSoundsGoesInShowsAndIsSaved) {
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    ASSERT_NE(Tool(), nullptr);
    ASSERT_EQ(CountOf(2, ET_REST), 1) << "beat 3 of measure 2 rests";
    const CPoint onG4 = PitchPoint(2, 2 * kQuarter, tool_test::kG4);
    const CRect band = ColumnBand(2);
    const int x = ToDevice(BeatTop(2, 2 * kQuarter)).x;

    Move(onG4);
    Settle();
    ASSERT_FALSE(log.statusTexts.empty());
    EXPECT_EQ(log.statusTexts.back(), "002:03:000 (67)");
    EXPECT_GT(ColourRun(x, band.top, band.bottom, Rgb(SCSelection::GetColor())), 0) << "the dotted line at the beat";
    EXPECT_TRUE(Sounded().empty()) << "hovering sounds nothing";

    log.Clear();
    Press(onG4);
    Release(onG4);
    Settle();
    const auto sounded = capture->GetMidi();
    ASSERT_EQ(sounded.size(), 1u);
    const uint8_t channel = sounded[0].bytes[0] & 0x0F;
    EXPECT_EQ(sounded[0].bytes, (std::vector<uint8_t>{static_cast<uint8_t>(0x90 | channel), 67, 64}));
    clock.Advance(249);
    EXPECT_EQ(capture->GetMidi().size(), 1u);
    clock.Advance(1);
    ASSERT_EQ(capture->GetMidi().size(), 2u);
    EXPECT_EQ(capture->GetMidi()[1].bytes, (std::vector<uint8_t>{static_cast<uint8_t>(0x90 | channel), 67, 0}));
    EXPECT_EQ(capture->GetMidi()[1].device, sounded[0].device);

    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    EXPECT_TRUE(document->IsModified());
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 4u);
    ECNote* placed = notes[2];
    EXPECT_EQ(*placed->GetTime(), MCTime(6.0f));
    EXPECT_EQ(GetPlayedKey(placed), tool_test::kG4);
    EXPECT_EQ(placed->GetDuration()->GetTicks(480), 316) << "a quarter played at the gate";
    EXPECT_EQ(CountOf(2, ET_REST), 0) << "the note takes the rest's place";
    EXPECT_GT(InkAround(PitchPoint(2, 2 * kQuarter, tool_test::kG4), 3), 0) << "a notehead on the G line";

    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("placed.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    ECMeasure* measure = reopened->GetBaseEvent()->GetConductor()->GetMeasure(1, 2);
    ASSERT_NE(measure, nullptr);
    int found = 0;
    for (ECBase* note : doc_support::FindEvents(measure, ET_NOTE))
        found += *note->GetTime() == MCTime(6.0f) && GetPlayedKey(note) == tool_test::kG4;
    EXPECT_EQ(found, 1);
}

// A press where the pointer was never seen moving (it jumped there, or a
// control holding the capture took the move) places the note there all the
// same.
TEST_F(NoteToolTest, APressWithNoMoveBeforeItPlacesTheNoteThere) {
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const CPoint onG4 = PitchPoint(2, 2 * kQuarter, tool_test::kG4);
    Move(CPoint(2, 2));   // last seen off every staff: nothing under it
    Settle();
    log.Clear();
    Press(onG4);
    Release(onG4);
    Settle();
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    int found = 0;
    for (ECNote* note : Notes(2))
        found += *note->GetTime() == MCTime(6.0f) && GetPlayedKey(note) == tool_test::kG4;
    EXPECT_EQ(found, 1);
}

// A high note placed under the tempo mark at the start of the piece moves
// the mark up clear of its ledger lines at once, in the room the staff has:
// the staff stays where it was.
TEST_F(NoteToolTest, AHighNoteUnderTheTempoMarkMovesTheMarkClearAbove) {
    PlaceUnderTheTempoMark(kF6, true);
}

TEST_F(NoteToolTest, ADragSoundsEachNewPitchOnceAndPlacesWhereItEnds) {
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const int tick = 2 * kQuarter;
    Move(PitchPoint(2, tick, tool_test::kG4));
    Press(PitchPoint(2, tick, tool_test::kG4));
    EXPECT_NE(view->GetFlags() & MCScrollView::SV_MOUSE_DRAG, 0) << "the view forwards no moves meanwhile";
    Drag(PitchPoint(2, tick, kA4));
    Drag(PitchPoint(2, tick, kA4));
    Drag(PitchPoint(2, tick, tool_test::kB4));
    Drag(PitchPoint(2, tick, kA4));
    Release(PitchPoint(2, tick, kA4));
    Settle();
    EXPECT_EQ(SoundedKeys(), (std::vector<int>{67, 69, 71, 69}));
    EXPECT_EQ(view->GetFlags() & MCScrollView::SV_MOUSE_DRAG, 0);
    const std::vector<ECNote*> notes = Notes(2);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(GetPlayedKey(notes[2]), kA4);
    EXPECT_EQ(*notes[2]->GetTime(), MCTime(6.0f));

    // With "PlayNotes" off nothing sounds; the note still goes in.
    SaveIntPreference("Settings", "PlayNotes", 0);
    capture->Clear();
    Move(PitchPoint(3, 0, tool_test::kG4));
    Press(PitchPoint(3, 0, tool_test::kG4));
    Drag(PitchPoint(3, 0, tool_test::kB4));
    Release(PitchPoint(3, 0, tool_test::kB4));
    Settle();
    EXPECT_TRUE(capture->GetMidi().empty());
    EXPECT_EQ(Notes(3).size(), 1u);
}

TEST_F(NoteToolTest, BelowTheStaffALedgerLineShowsAndGoesWhenThePointerReturns) {
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const COLORREF staffColour = StaffColor().Get();
    const CPoint onC4 = PitchPoint(3, kQuarter, kC4);
    const CRect lines = ColumnBand(3);
    const int reach = 6;
    const CRect below(onC4.x - reach * 2, lines.bottom + 2, onC4.x + reach * 3, onC4.y + reach);
    ASSERT_GT(onC4.y, lines.bottom) << "C4 lies below the staff";
    EXPECT_EQ(ColourIn(below, Rgb(staffColour)), 0);

    Move(onC4);
    EXPECT_EQ(Tool()->GetLedgerLines().size(), 1u);
    EXPECT_GT(ColourIn(below, Rgb(staffColour)), 0) << "the ledger line";

    Move(PitchPoint(3, kQuarter, tool_test::kB4));
    EXPECT_TRUE(Tool()->GetLedgerLines().empty());
    EXPECT_EQ(ColourIn(below, Rgb(staffColour)), 0) << "repainted away";
}

struct TupletCase {
    int numerator, power;
    unsigned char count, span;
    const char* refusal;   // null: accepted
};

class TupletToolTest : public NoteToolTest, public ::testing::WithParamInterface<TupletCase> {};

TEST_P(TupletToolTest, GoesInOnlyWhereTheMeterAllowsIt) {
    const TupletCase& c = GetParam();
    auto gone = std::make_shared<bool>(false);
    bool forTheTool = true;
    UsePrototype([&]() -> ECBase* {
        ECTuplet* tuplet = forTheTool ? new ECTuplet(c.count, c.span, 3) : new WatchedTuplet(c.count, c.span, gone);
        tuplet->AddChild(new ECNote(MCTime(0.0f), MCTime(0.5f)), SORTED);
        return tuplet;
    });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, EmptyPiece(c.numerator, c.power)));
    forTheTool = false;
    ASSERT_NE(Tool(), nullptr);
    const CPoint point = StaffPoint(1, 0);
    Move(point);
    EXPECT_EQ(static_cast<ECMeasure*>(Tool()->GetRulerMeasure()), Conductor()->GetMeasure(TRACK_CONDUCTOR, 1))
        << "the measure shows the tuplet's divisions";
    const size_t promptsBefore = prompts.GetCount();
    log.Clear();
    Press(point);
    Release(point);
    Settle();
    if (c.refusal) {
        ASSERT_EQ(prompts.GetCount(), promptsBefore + 1);
        EXPECT_EQ(prompts.GetLast().text, c.refusal);
        EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);
        EXPECT_EQ(CountOf(1, ET_TUPLET), 0);
        EXPECT_TRUE(*gone) << "the refused tuplet is released";
    } else {
        EXPECT_EQ(prompts.GetCount(), promptsBefore);
        EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
        EXPECT_EQ(CountOf(1, ET_TUPLET), 1);
    }
    EXPECT_EQ(Tool()->GetRulerMeasure(), nullptr) << "switched off as the tool starts afresh";
    EXPECT_EQ(Column(1)->GetDisplayPulse(), DCctConductorMeasure::NO_BORROWED_PULSE);
}

INSTANTIATE_TEST_SUITE_P(Meters, TupletToolTest,
                         ::testing::Values(TupletCase{6, 3, 3, 2, "Only duplets are allowed in Perfect Compound meters"},
                                           TupletCase{4, 2, 2, 3, "Duplets are not allowed in non-Perfect Compound meters"},
                                           TupletCase{6, 3, 2, 3, nullptr}),
                         [](const ::testing::TestParamInfo<TupletCase>& info) {
                             const TupletCase& c = info.param;
                             return std::to_string(c.count) + "In" + std::to_string(c.span) + "Of" +
                                    std::to_string(c.numerator) + "Over" + std::to_string(1 << c.power);
                         });

// The palette's Triplet clicked into a 4/4 measure: a triplet of eighths
// goes in, nothing asked.
TEST_F(NoteToolTest, ThePalettesTripletGoesIntoASimpleMeter) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, EmptyPiece(4, 2)));
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    ASSERT_NE(Tool(), nullptr);
    const size_t promptsBefore = prompts.GetCount();
    log.Clear();
    Click(StaffPoint(1, 0));
    Settle();
    EXPECT_EQ(prompts.GetCount(), promptsBefore) << prompts.GetLast().text;
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    ASSERT_EQ(CountOf(1, ET_TUPLET), 1);
    const std::vector<ECBase*> tuplets = doc_support::FindEvents(Measure(1), ET_TUPLET);
    ASSERT_EQ(tuplets.size(), 1u);
    const auto* tuplet = static_cast<ECTuplet*>(tuplets[0]);
    EXPECT_EQ(ECTuplet::GetUnitsAsTime(tuplet->GetUnits()), MCTime(0.5f)) << "of eighths";
    EXPECT_EQ(tuplet->GetIrregular(), 3);
    EXPECT_EQ(tuplet->GetNormal(), 2);
}

// The palette's Triplet clicked on a rest of the triplet it placed (a rest
// the triplet leaves after its note): no second triplet starts in a voice
// of its own there; the click is refused, and a message says why.
TEST_F(NoteToolTest, ThePalettesTripletClickedOnItsOwnRestStartsNoVoice) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, EmptyPiece(4, 2)));
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    Click(StaffPoint(2, 0));
    Settle();
    ASSERT_EQ(CountOf(2, ET_TUPLET), 1);
    ECBase* rest = nullptr;
    for (ECBase* found : doc_support::FindEvents(Measure(2), ET_REST))
        if (!rest && found->GetAncestor(ET_TUPLET, -1))
            rest = found;
    ASSERT_NE(rest, nullptr) << "the triplet's own rest";
    const size_t promptsBefore = prompts.GetCount();
    Click(HeadPoint(rest));
    Settle();
    for (ECBase* note : doc_support::FindEvents(Measure(2), ET_NOTE))
        EXPECT_EQ(note->GetVoiceTrack()->GetVoice(), 0) << "a voice of its own";
    EXPECT_EQ(CountOf(2, ET_TUPLET), 1);
    ASSERT_EQ(prompts.GetCount(), promptsBefore + 1) << "said why";
    EXPECT_EQ(prompts.GetLast().text, "The rest belongs to a tuplet that stands here: a new tuplet cannot start on it.");
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A note of another length placed where notes stand in the voice under the
// pointer goes to the first voice up where nothing of another length is
// struck or held with it, so every note is shown for as long as it sounds;
// one as long as a note there joins that note's chord; where every voice
// holds a note of another length, a message refuses it and nothing goes in.
TEST_F(NoteToolTest, ANoteOfAnotherLengthPlacedOnAChordTakesAFreeVoiceOrIsRefused) {
    float quarters = 1.0f;
    UsePrototype([&quarters] { return new ECNote(MCTime(0.0f), MCTime(quarters)); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    ASSERT_TRUE(Notes(3).empty());
    const size_t promptsBefore = prompts.GetCount();
    const auto place = [&](float length, int key) {
        quarters = length;
        const CPoint point = PitchPoint(3, 0, key);
        Move(point);
        Press(point);
        Release(point);
        Settle();
    };
    const auto voiceOf = [&](int key) {
        for (ECNote* note : Notes(3))
            if (GetPlayedKey(note) == key)
                return note->GetVoiceTrack()->GetVoice();
        return -1;
    };
    // Eight lengths on beat 1, an eighth or more apart (closer lengths are
    // one, as notes played short), each on a key of its own: a voice each.
    const struct {
        float length;
        int key;
    } chord[] = {{4.0f, kC4}, {3.5f, 62}, {3.0f, tool_test::kE4}, {2.5f, 65},
                 {2.0f, tool_test::kG4}, {1.5f, kA4}, {1.0f, tool_test::kB4}, {0.5f, 72}};
    for (int voice = 0; voice < 8; ++voice) {
        SCOPED_TRACE(voice);
        place(chord[voice].length, chord[voice].key);
        EXPECT_EQ(voiceOf(chord[voice].key), voice);
        for (ECNote* note : Notes(3)) {
            if (GetPlayedKey(note) >= 0)
                EXPECT_TRUE(notation_check::ShownAsItSounds(note, 1)) << "played through the gate";
        }
    }
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));

    // A quarter joins the B4 quarter's chord.
    place(1.0f, 74);
    EXPECT_EQ(voiceOf(74), voiceOf(tool_test::kB4));
    EXPECT_EQ(prompts.GetCount(), promptsBefore) << prompts.GetLast().text;

    // A thirty-second finds no voice.
    place(0.125f, 76);
    EXPECT_EQ(voiceOf(76), -1) << "nothing went in";
    const std::vector<ECNote*> standing = Notes(3);
    EXPECT_EQ(std::count_if(standing.begin(), standing.end(), [](ECNote* note) { return GetPlayedKey(note) >= 0; }), 9);
    ASSERT_EQ(prompts.GetCount(), promptsBefore + 1);
    EXPECT_EQ(prompts.GetLast().stringId, IDS_NO_FREE_VOICE);
}

// D5 placed on a chord holding D-flat 5 makes a second: with the beam's stem
// down, one of its heads stands left of the stem. The measure's ruler keeps
// the room for that head on the left, as a fresh notation does, so the
// chord's heads and signs stay clear of the chord before it.
TEST_F(NoteToolTest, ANoteMakingASecondInABeamedChordTakesTheRoomItsHeadStandsIn) {
    constexpr int kD5 = 74;
    UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(2.0f)); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, tool_test::BeamedChordsFile({66, 66, 70, 73})));
    ASSERT_TRUE(ChordRoomAsFresh(1, 640, 512)) << "as opened";
    const CPoint point = PitchPoint(1, 640, kD5);
    Move(point);
    Press(point);
    Release(point);
    Settle();
    int placed = 0;
    for (ECNote* note : Notes(1))
        placed += GetPlayedKey(note) == kD5 && note->GetTime()->GetTicks(kQuarter) == 640;
    ASSERT_EQ(placed, 1) << "D5 joins the chord";
    EXPECT_TRUE(ChordRoomAsFresh(1, 640, 512));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A chord striking B4 twice, D5 and F#5, held a half, stands alone in its
// voice with its stem down, one B4 left of the stem. A note placed beside it in a voice
// of its own turns the chord's stem up and its second B4 right of the stem:
// the measure's ruler keeps no room left of the chord for a head that no
// longer stands there, as a fresh notation keeps none; in the bar refitted
// in place (a quarter at the chord's time) and in the bar laid out from a
// bar the note adds (a half on the last beat, sounding past the end).
TEST_F(NoteToolTest, ANoteInAVoiceOfItsOwnTakesBackTheRoomOfADoubledKeyLeftOfTheStem) {
    constexpr int kG4 = 67, kB4 = 71, kC5 = 72, kD5 = 74, kE5 = 76, kFSharp5 = 78, kG5 = 79;
    constexpr int q = tool_test::kDivision;
    const struct {
        const char* name;
        float beats;   // the placed note's length
        int tick;      // where it goes into bar 2, 256 a quarter
        int key;
    } cases[] = {
        {"a quarter beside the chord", 1.0f, 256, kE5},
        {"a half on the last beat", 2.0f, 512, kG4},
    };
    for (const auto& c : cases) {
        // 3/4: bar 1 a quarter chord C5-E5-G5 and a half; bar 2 the same
        // chord, then B4 twice, D5 and F#5 held a half.
        const std::vector<notation_test::PlayedNote> notes = {
            {kC5, 0, q},         {kE5, 0, q},         {kG5, 0, q},         {kC5, q, 2 * q},
            {kC5, 3 * q, q},     {kE5, 3 * q, q},     {kG5, 3 * q, q},     {kB4, 4 * q, 2 * q},
            {kB4, 4 * q, 2 * q}, {kD5, 4 * q, 2 * q}, {kFSharp5, 4 * q, 2 * q}};
        const float beats = c.beats;
        UsePrototype([beats] { return new ECNote(MCTime(0.0f), MCTime(beats)); });
        ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, notation_test::MelodyFile(notes, q, notation_test::Meter{3, 2})))
            << c.name;
        ASSERT_TRUE(ChordRoomAsFresh(2, 256, 0)) << c.name << ": as opened";
        ECNote* placed = PlaceAt(2, c.tick, c.key);
        ASSERT_NE(placed, nullptr) << c.name;
        ASSERT_EQ(placed->GetTime()->GetTicks(kQuarter), 3 * kQuarter + c.tick) << c.name;
        EXPECT_TRUE(ChordRoomAsFresh(2, 256, 0)) << c.name;
        EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view)) << c.name;
    }
}

// The stem ends of every beam (y, measure coordinates), beam by beam in
// time order.
static std::vector<std::vector<int>> BeamedStemEnds(ECPerformance& piece) {
    std::vector<ECBase*> beams = doc_support::FindEvents(piece.GetConductor(), ET_BEAM);
    std::stable_sort(beams.begin(), beams.end(), [](ECBase* a, ECBase* b) { return *a->GetTime() < *b->GetTime(); });
    std::vector<std::vector<int>> ends;
    for (ECBase* beam : beams) {
        auto* display = dynamic_cast<DCctBeam*>(NotationDisplayOf(beam));
        if (!display || display->GetLevels().empty())
            continue;
        ends.emplace_back();
        for (const DCctBeam::Column& column : display->GetLevels().front().columns)
            ends.back().push_back(column.point.y);
    }
    return ends;
}

// A note that adds a bar has the whole piece grouped again: every beam
// keeps the slant the piece opened again gives it, and so do the heads and
// rests placed from it. Worked out from the stems the beam's own placing
// had stretched to its line (a rise rounded a unit short), a slanted beam
// tilted by half a space at a regrouping, and a rest under it stepped a
// space off.
TEST_F(NoteToolTest, ABarAddedLeavesTheBeamsAsReopened) {
    constexpr int kC5 = 72;
    // 4/4: six bars of beats beamed in sixteenths, eighths, or an eighth and
    // two sixteenths, slanting up or down, spaced as widely as they come.
    std::vector<notation_test::PlayedNote> notes;
    const int s = kQuarter / 4;
    for (int beat = 0; beat < 24; ++beat) {
        const int at = beat * kQuarter;
        const int key = 64 + (beat * 5) % 14;
        switch (beat % 3) {
        case 0:
            for (int i = 0; i < 4; ++i)
                notes.push_back({key + 2 * i, at + i * s, s});
            break;
        case 1:
            notes.push_back({key + 7, at, 2 * s});
            notes.push_back({key, at + 2 * s, 2 * s});
            break;
        default:
            notes.push_back({key, at, 2 * s});
            notes.push_back({key + 3, at + 2 * s, s});
            notes.push_back({key + 5, at + 3 * s, s});
            break;
        }
    }
    notes.push_back({kC5, 24 * kQuarter, 4 * kQuarter});
    UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(2.0f)); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, notation_test::MelodyFile(notes, kQuarter, notation_test::Meter{4, 2})));
    ASSERT_NE(PlaceAt(7, 3 * kQuarter, kC5), nullptr);
    ASSERT_NE(Conductor()->GetMeasure(TRACK_CONDUCTOR, 8), nullptr) << "the half sounds into a bar of its own";

    view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
    std::vector<std::vector<int>> freshEnds;
    std::vector<drawn_places::Drawn> freshDrawn;
    std::vector<std::pair<int, int>> freshSystems;
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(renotation_check::ReadBack(*document, *copy));
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& notated, ECPerformance& piece) {
        notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        freshEnds = BeamedStemEnds(piece);
        freshDrawn = drawn_places::HeadsAndRests(&piece);
        freshSystems = drawn_places::Systems(piece.GetConductor());
    });
    ECPerformance* performance = document->GetBaseEvent();
    ASSERT_FALSE(freshEnds.empty());
    // Within the units two spacings of the bars round a stem's rise apart.
    constexpr int kSlack = 2;
    const std::vector<std::vector<int>> ends = BeamedStemEnds(*performance);
    ASSERT_EQ(ends.size(), freshEnds.size());
    for (size_t beam = 0; beam < ends.size(); ++beam) {
        ASSERT_EQ(ends[beam].size(), freshEnds[beam].size()) << "beam " << beam;
        for (size_t stem = 0; stem < ends[beam].size(); ++stem)
            EXPECT_NEAR(ends[beam][stem], freshEnds[beam][stem], kSlack) << "beam " << beam << ", stem " << stem;
    }
    EXPECT_TRUE(drawn_places::SameHeadsAndRests(drawn_places::HeadsAndRests(performance),
                                                drawn_places::Systems(Conductor()), freshDrawn, freshSystems, kSlack));
}

// Notes placed so that voices 0 and 1 both rest for a quarter from the
// bar's start and voices 2 and 3 for a dotted quarter: each pair shares one
// rest shown for both, and every voice still adds up to its bar (a rest
// shared by one pair stands for no voice of the other).
TEST_F(NoteToolTest, TwoPairsOfVoicesSharingRestsOfOtherLengthsEachFillTheBar) {
    float quarters = 1.0f;
    UsePrototype([&quarters] { return new ECNote(MCTime(0.0f), MCTime(quarters)); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    ASSERT_TRUE(Notes(3).empty());
    const size_t promptsBefore = prompts.GetCount();
    const struct {
        float length;
        int tick, key, voice;
    } placed[] = {
        {1.0f, kQuarter, kC4, 0},                              // a quarter on beat 2
        {2.0f, kQuarter, tool_test::kE4, 1},                   // a half struck with it
        {1.0f, kQuarter + kQuarter / 2, tool_test::kG4, 2},    // a quarter held into both
        {0.25f, kQuarter + kQuarter / 2, tool_test::kB4, 3},   // a sixteenth struck with that
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.key);
        quarters = p.length;
        ECNote* note = PlaceAt(3, p.tick, p.key);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetVoiceTrack()->GetVoice(), p.voice);
        EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    }
    EXPECT_EQ(prompts.GetCount(), promptsBefore);
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
}

// A half placed on the last beat of the piece sounds on past the last bar
// line: the piece gains the measure that holds it, as a file read with the
// note there would, and the note is shown tied over the bar line, the page
// as a fresh notation of the piece shows it.
TEST_F(NoteToolTest, AHalfPlacedOnTheLastBeatAddsTheMeasureThatHoldsIt) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kD5 = 74;
    UsePrototype([] { return new ECNote(MCTime(0.0f), MCTime(2.0f)); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT,
                          notation_test::MelodyFile({{kD5, 0, 2 * kBeat}, {tool_test::kG4, 14 * kBeat, kBeat}},
                                                    tool_test::kDivision, notation_test::Meter{})));
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 4);
    ECNote* placed = PlaceAt(4, 3 * kQuarter, kD5);

    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(*placed->GetTime(), MCTime(15.0f));
    EXPECT_TRUE(notation_check::ShownAsItSounds(placed, 1)) << "played through the gate";
    EXPECT_FALSE(Notes(5).empty()) << "tied on into the new measure";
    EXPECT_TRUE(notation_check::TiesJoinNeighbours(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

// A quarter placed on beat 2 on a G4, where a G4 and B4 eighth chord is
// struck on the "and" of the beat, is held into that chord and ends with it;
// it cannot be shown tied on into a chord that strikes its key again, so it
// takes a voice of its own, where both are shown as they sound.
TEST_F(NoteToolTest, AQuarterHeldIntoAChordStrikingItsKeyTakesAVoiceOfItsOwn) {
    constexpr int kBeat = tool_test::kDivision;
    constexpr int kEighthPlayed = kBeat / 2 * kGate / 100;   // an eighth through the gate
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, notation_test::MelodyFile({{tool_test::kG4, kBeat + kBeat / 2, kEighthPlayed},
                                                                        {tool_test::kB4, kBeat + kBeat / 2, kEighthPlayed}},
                                                                       tool_test::kDivision, notation_test::Meter{})));
    ASSERT_EQ(Notes(1).size(), 2u);
    ECNote* struck = Notes(1)[0];
    ECNote* placed = PlaceAt(1, kQuarter, tool_test::kG4);
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(*placed->GetTime(), MCTime(1.0f)) << "on beat 2";
    EXPECT_NE(placed->GetVoiceTrack()->GetVoice(), struck->GetVoiceTrack()->GetVoice());
    for (ECNote* note : {placed, struck})
        EXPECT_TRUE(notation_check::ShownAsItSounds(note, 1)) << "played through the gate";
    EXPECT_TRUE(notation_check::NoOverlapsInVoices(Conductor()));
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    EXPECT_TRUE(renotation_check::PageAsFresh(*document, *view));
}

TEST(NoteToolResolution, ADottedValueAsksForTheNextShorterPlainOne) {
    const struct {
        int ticks, resolution;
    } cases[] = {{64, 64}, {192, 64}, {96, 32}, {24, 8}, {12, 8}, {128, 0}, {224, 0}, {32, 32}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CNoteCursor::ResolutionFor(c.ticks), c.resolution) << c.ticks;
}

TEST_F(NoteToolTest, APastedGroupKeepsItsDistancesFromTheDropPoint) {
    UsePrototype(&Quarter);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const struct {
        int key, voice;
        float time;
    } group[] = {{kC4, 2, 0.0f}, {64, 3, 1.0f}};
    MCEventList notes;
    for (const auto& g : group) {
        // Notes in the score keep their performed length; so do their copies.
        const MCTime quarter(1.0f);
        auto* note = new ECNote(MCTime(g.time), CCantrel::DurFunc(&quarter, nullptr));
        note->GetVoiceTrack()->SetVoice(g.voice);
        auto* performer = dynamic_cast<DCsqMidi*>(note->GetData(DK_SEQUENCER, 1));
        ASSERT_NE(performer, nullptr);
        performer->SetMidiData(FCMidi(0x90u | (static_cast<uint32_t>(g.key) << 8) | (90u << 16)));
        notes.AddTail(note);
    }
    Move(PitchPoint(3, 0, tool_test::kG4));
    view->SetDragging(1);
    log.Clear();
    EXPECT_EQ(view->InsertEvents(notes, 0), 1);
    view->SetDragging(0);
    Settle();
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    const std::vector<ECNote*> placed = Notes(3);
    ASSERT_EQ(placed.size(), 2u);
    const struct {
        float time;
        int key, voice;
    } expected[] = {{8.0f, tool_test::kG4, 0}, {9.0f, tool_test::kB4, 1}};
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(*placed[i]->GetTime(), MCTime(expected[i].time)) << i;
        EXPECT_EQ(GetPlayedKey(placed[i]), expected[i].key) << i;
        EXPECT_EQ(placed[i]->GetVoiceTrack()->GetVoice(), expected[i].voice) << i;
    }

    // With five status tasks alive the tool says nothing.
    std::vector<std::unique_ptr<SCStatus>> alive;
    while (SCStatus::s_actionCount < CMusicCursor::kMaxStatusTasks)
        alive.push_back(std::make_unique<SCStatus>(STATE_PROGRESS_STEP));
    log.Clear();
    Move(PitchPoint(3, kQuarter, tool_test::kG4));
    Settle();
    EXPECT_EQ(log.Count(STATE_STATUS_TEXT), 0);
}

}  // namespace
