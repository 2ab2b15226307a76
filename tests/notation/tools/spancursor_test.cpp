// The span tools in a score window: a hairpin, a pedal mark or a gradual
// tempo dragged from beat 3 back to beat 1 goes in at beat 1 lasting two
// quarters and shows; a click opens the stretch (a solid line at its first
// end, both ends in the status bar) and a second click closes it; marks
// that do not last go in at once; a tempo placed where one stands
// replaces it, while a fermata and a tempo mark placed at one time from the
// palette stand side by side (the tempo map reads the mark, a save keeps
// both), and a pause sign where another stands is refused with a message; a
// fermata sets no tempo, whatever is placed before it later, in the open
// document, its MIDI file and its saved copy alike.
#include "notation/tools/spancursor.h"

#include "interface/controls/timeedit.h"
#include "interface/controls/timeformat.h"
#include "model/conductorstaff.h"
#include "model/markings.h"
#include "model/tempo.h"
#include "model/textmarks.h"
#include "model/basiccommands.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <typeinfo>

namespace {

constexpr UINT IDR_SPAN_MAIN = 29951;
constexpr UINT IDR_SPAN_DOC = 29952;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_SPAN_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_SPAN_DOC, kDocMenu);

constexpr int kQuarter = 256;   // display ticks
constexpr unsigned char kCrescendo = 14;   // the wedge opening to the right
constexpr unsigned char kMezzoForte = 5;
constexpr unsigned char kForte = 6;
// The palette's buttons.
constexpr UINT kFermataButton = 31958;
constexpr UINT kTempoButton = 31998;

ECBase* Crescendo() { return new ECDynamic(kCrescendo, MCTime(1.0f)); }
ECBase* MezzoForte() { return new ECDynamic(kMezzoForte, MCTime()); }
ECBase* Pedal() { return new ECPedal(0, MCTime(4.0f)); }
ECBase* Accelerando() { return new ECTempo(ECTempo::TEMPO_ACCEL, MCTime(1.0f)); }
ECBase* Tempo90() {
    auto* tempo = new ECTempo;
    tempo->SetTempo(90.0f, 1.0f);
    return tempo;
}

class SpanToolTest : public tool_test::InsertView {
protected:
    SpanToolTest() : InsertView(IDR_SPAN_MAIN, IDR_SPAN_DOC) {}

    CSpanCursor* Tool() { return dynamic_cast<CSpanCursor*>(view->GetMusicCursor()); }
    bool Dragging() { return (view->GetFlags() & MCScrollView::SV_MOUSE_DRAG) != 0; }

    // The marks of a type under `parent`, in time order.
    static std::vector<ECBase*> Marks(ECBase* parent, int type) {
        ACFindEvents find;
        find.AddEvtType(type);
        find.Apply(parent);
        std::vector<ECBase*> marks;
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
            marks.push_back(find.GetEvents().GetNext(pos));
        return marks;
    }
    ECBase* Staff() { return Measure(1)->GetAncestor(ET_STAFF, -1); }
    ECBase* ConductorStaff() { return Conductor()->GetDescendant(ET_CONDUCTORSTAFF, -1); }

    // A move with the button held, as the window gets it.
    void Drag(CPoint point) { Move(point, MK_LBUTTON); }
    // Non-paper pixels of a view rectangle, and how far apart the leftmost
    // and the rightmost of them lie (device pixels).
    struct Ink {
        int pixels = 0;
        int width = 0;
    };
    Ink InkIn(const CRect& viewRect) {
        CRect band(ToDevice(viewRect.TopLeft()), ToDevice(viewRect.BottomRight()));
        band.NormalizeRect();
        const QImage& image = Surface();
        const QRgb paper = image.pixel(2, 2) & 0xFFFFFF;
        Ink ink;
        int left = band.right, right = band.left;
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x)
                if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) != paper) {
                    ++ink.pixels;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ink.width = ink.pixels ? right - left : 0;
        return ink;
    }
    int BeatX(int number, int tick) { return ToDevice(BeatTop(number, tick)).x; }
    // The tool's time after the pointer moved to `point`, and that time as
    // the open stretch's status shows it. Marks that last are placed without
    // snapping, so a pixel at a beat lies within a pixel's ticks of it.
    MCTime TimeAt(CPoint point) {
        Move(point);
        return Tool()->GetTime();
    }
    static std::string Fraction(const MCTime& time) {
        std::string text;
        MCTimeEdit::FormatTimeString(text, time, TIMEFMT_BAR_BEAT_FRACTION, 0, 0);
        return text;
    }
    static constexpr float kPixelOfTime = 0.05f;   // quarters: more than a pixel at zoom 96
};

TEST_F(SpanToolTest, DynamicsTempiAndRangesGetTheirSpanTools) {
    UsePrototype(&Crescendo);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const struct {
        const char* name;
        std::function<ECBase*()> make;
        const std::type_info& tool;
        int hasDuration, snap, parentType;
    } cases[] = {
        {"crescendo", &Crescendo, typeid(CDynamicCursor), 1, 0, ET_STAFF},
        {"mf", &MezzoForte, typeid(CDynamicCursor), 0, 0, ET_STAFF},
        {"tempo", &Tempo90, typeid(CTempoCursor), 0, 0, ET_CONDUCTORSTAFF},
        {"accelerando", &Accelerando, typeid(CTempoCursor), 1, 0, ET_CONDUCTORSTAFF},
        {"fermata", [] { return new ECTempo(ECTempo::TEMPO_FERMATA, MCTime()); }, typeid(CTempoCursor), 0, 0,
         ET_CONDUCTORSTAFF},
        {"pedal", &Pedal, typeid(CInsertRangeCursor), 1, 1, ET_STAFF},
        {"octave", [] { return new ECTranspose(0, MCTime(4.0f)); }, typeid(CInsertRangeCursor), 1, 1, ET_STAFF},
    };
    for (const auto& c : cases) {
        ECBase* prototype = c.make();
        prototype->Ref();
        std::unique_ptr<CMusicCursor> tool(view->CreateMusicCursor(STATE_MODE_INSERT, prototype));
        prototype->Unref(1);
        ASSERT_NE(tool, nullptr) << c.name;
        EXPECT_EQ(typeid(*tool), c.tool) << c.name;
        auto* span = dynamic_cast<CSpanCursor*>(tool.get());
        ASSERT_NE(span, nullptr) << c.name;
        EXPECT_EQ(span->HasDuration(), c.hasDuration) << c.name;
        EXPECT_EQ(span->IsSnap(), c.snap) << c.name;
        EXPECT_EQ(span->GetEventTypes(), std::vector<int>{c.parentType}) << c.name;
        EXPECT_FALSE(span->IsSpanOpen()) << c.name;
        EXPECT_EQ(span->GetSpanStartTime(), MCTime()) << c.name;
        EXPECT_TRUE(span->GetSpanStartLine().IsEmpty()) << c.name;
    }
}

TEST_F(SpanToolTest, AStretchDraggedFromBeatThreeBackToBeatOneGoesInAtBeatOneLastingTwoQuarters) {
    const struct {
        const char* name;
        ECBase* (*make)();
        int type;
        bool underConductor;
        size_t added;   // the accelerando takes the place of the file's tempo,
        int commands;   // removed by a command of its own
    } cases[] = {
        {"crescendo", &Crescendo, ET_DYNAMIC, false, 1, 1},
        {"pedal", &Pedal, ET_PEDAL, false, 1, 1},
        {"accelerando", &Accelerando, ET_TEMPO, true, 0, 2},
    };
    UsePrototype(&Crescendo);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    for (const auto& c : cases) {
        UsePrototype(c.make);
        view->UpdateMusicCursor();
        ASSERT_NE(Tool(), nullptr) << c.name;
        ECBase* parent = c.underConductor ? ConductorStaff() : Staff();
        const size_t before = Marks(parent, c.type).size();
        log.Clear();
        document->SetModifiedFlag(FALSE);

        const MCTime third = TimeAt(StaffPoint(1, 2 * kQuarter));
        ASSERT_NEAR(third.GetSeconds(), 2.0f, kPixelOfTime) << c.name;
        Press(StaffPoint(1, 2 * kQuarter));
        EXPECT_TRUE(Tool()->IsSpanOpen()) << c.name;
        EXPECT_TRUE(Dragging()) << c.name << ": the tool holds the view's drag";
        Drag(StaffPoint(1, kQuarter));
        Drag(StaffPoint(1, 0));
        Release(StaffPoint(1, 0));
        Settle();
        ASSERT_FALSE(log.statusTexts.empty()) << c.name;
        EXPECT_EQ(log.statusTexts.back(), "001:01.000 --> " + Fraction(third)) << c.name;
        EXPECT_EQ(Fraction(third).substr(0, 8), "001:03.0") << c.name;
        EXPECT_FALSE(Dragging()) << c.name;
        EXPECT_FALSE(Tool()->IsSpanOpen()) << c.name;
        EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), c.commands) << c.name;
        EXPECT_TRUE(document->IsModified()) << c.name;

        const std::vector<ECBase*> marks = Marks(parent, c.type);
        ASSERT_EQ(marks.size(), before + c.added) << c.name;
        ECBase* placed = marks.front();
        EXPECT_EQ(*placed->GetTime(), MCTime(0.0f)) << c.name << ": the earlier end";
        EXPECT_EQ(*placed->GetDuration(), third) << c.name << ": two quarters";
    }

    // The hairpin shows under the staff, from beat 1 to beat 3.
    ECBase* hairpin = Marks(Staff(), ET_DYNAMIC).front();
    view->SendMessage(WM_PAINT);
    view->UpdateWindow();
    const CRect frame = FrameOf(hairpin);
    const Ink ink = InkIn(frame);
    EXPECT_GT(ink.pixels, 0);
    const int twoBeats = BeatX(1, 2 * kQuarter) - BeatX(1, 0);
    EXPECT_NEAR(ink.width, twoBeats, twoBeats / 4) << "the hairpin opens over the two beats";
    EXPECT_LT(frame.top, FrameOf(Measure(1)).top) << "below the staff";
}

TEST_F(SpanToolTest, AClickOpensTheStretchWithASolidLineAndASecondClickPlacesIt) {
    UsePrototype(&Crescendo);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const QRgb selection = Rgb(SCSelection::GetColor());
    const CRect column = ColumnBand(1);
    const int first = BeatX(1, 0), thirdX = BeatX(1, 2 * kQuarter);

    Move(StaffPoint(1, 0));
    Settle();
    ASSERT_FALSE(log.statusTexts.empty());
    EXPECT_EQ(log.statusTexts.back(), "001:01:000") << "no stretch open: the user's format";
    Press(StaffPoint(1, 0));
    Release(StaffPoint(1, 0));
    Settle();
    EXPECT_TRUE(Tool()->IsSpanOpen()) << "released where pressed: the stretch waits";
    EXPECT_TRUE(Dragging());
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);

    // Moves without the button come to the tool as the drag's.
    const MCTime third = TimeAt(StaffPoint(1, 2 * kQuarter));
    Settle();
    EXPECT_EQ(log.statusTexts.back(), "001:01.000 --> " + Fraction(third));
    const int solid = ColourRun(first, column.top, column.bottom, selection);
    const int dotted = ColourRun(thirdX, column.top, column.bottom, selection);
    EXPECT_GT(dotted, 0) << "the insert line at beat 3";
    EXPECT_GT(solid, dotted) << "the first end drawn solid, the insert line dotted";
    EXPECT_GE(solid, column.Height()) << "unbroken over the staff";

    Move(StaffPoint(1, 2 * kQuarter));
    Press(StaffPoint(1, 2 * kQuarter));
    Release(StaffPoint(1, 2 * kQuarter));
    Settle();
    EXPECT_FALSE(Tool()->IsSpanOpen());
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    const std::vector<ECBase*> marks = Marks(Staff(), ET_DYNAMIC);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(*marks[0]->GetTime(), MCTime(0.0f));
    EXPECT_EQ(*marks[0]->GetDuration(), third);
    EXPECT_EQ(ColourRun(first, column.top, column.bottom, selection), 0) << "the solid line went with the stretch";
}

TEST_F(SpanToolTest, AMarkThatDoesNotLastGoesInAtTheClick) {
    UsePrototype(&MezzoForte);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const MCTime second = TimeAt(StaffPoint(1, kQuarter));
    Press(StaffPoint(1, kQuarter));
    EXPECT_FALSE(Tool()->IsSpanOpen());
    EXPECT_FALSE(Dragging());
    Drag(StaffPoint(1, 3 * kQuarter));
    Release(StaffPoint(1, 3 * kQuarter));
    Settle();
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 1);
    const std::vector<ECBase*> marks = Marks(Staff(), ET_DYNAMIC);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(*marks[0]->GetTime(), second);
    EXPECT_EQ(*marks[0]->GetDuration(), MCTime());
    for (const std::string& text : log.statusTexts)
        EXPECT_EQ(text.find("-->"), std::string::npos) << text;

    // Beside every staff a press does nothing, not even a band.
    log.Clear();
    Press(CPoint(BeatX(1, 0), 2));
    Release(CPoint(BeatX(1, 0), 2));
    Settle();
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);
    EXPECT_EQ(log.Count(STATE_SELECTION_CLEAR), 0);
}

// A dynamic clicked below the staff, where dynamics stand, goes in at the
// time of the note nearest the pointer, its line shown there first.
TEST_F(SpanToolTest, ADynamicClickedBelowTheStaffGoesInAtTheNearestNote) {
    UsePrototype(&MezzoForte);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const std::vector<ECNote*> notes = Notes(2);   // G4, B4 and E4 on beats 1, 2 and 4
    ASSERT_EQ(notes.size(), 3u);
    const CRect band = ColumnBand(2);
    const int below = band.bottom + band.Height() / 2;   // two spaces under the bottom line
    const struct {
        const char* name;
        int tick;
        ECNote* note;
    } cases[] = {
        {"just after beat 2", kQuarter + kQuarter / 6, notes[1]},
        {"late in the rest of beat 3", 2 * kQuarter + 3 * kQuarter / 4, notes[2]},
    };
    for (const auto& c : cases) {
        const CPoint at(BeatX(2, c.tick), below);
        Move(at);
        ASSERT_NE(Tool()->GetParent(), nullptr) << c.name;
        EXPECT_EQ(Tool()->GetTime(), *c.note->GetTime()) << c.name;
        EXPECT_EQ(Tool()->GetInsertLine().Top().x, BeatTop(2, static_cast<int>((*c.note->GetTime() -
                                                     *Measure(2)->GetTime()).GetTicks(kQuarter))).x)
            << c.name << ": the line at the note";
        Press(at);
        Release(at);
        Settle();
    }
    const std::vector<ECBase*> marks = Marks(Staff(), ET_DYNAMIC);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(*marks[0]->GetTime(), *notes[1]->GetTime());
    EXPECT_EQ(*marks[1]->GetTime(), *notes[2]->GetTime());
}

// An "f" under a note below the staff (C4 on its ledger line) stands clear
// of the note, and the syllable under the note clear of the "f".
TEST_F(SpanToolTest, ADynamicUnderALowNoteStandsClearOfItsHeadAndOfTheSyllableBelow) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    for (int key : {60, 62, 64, 65})
        staff.NoteOn(0, 0, key, 90).NoteOff(tool_test::kDivision, 0, key);
    staff.End(tool_test::kDivision);
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    UsePrototype([] { return static_cast<ECBase*>(new ECDynamic(kForte, MCTime())); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, file.GetBytes()));
    const std::vector<ECNote*> notes = Notes(1);
    ASSERT_EQ(notes.size(), 4u);
    const CRect band = ColumnBand(1);
    Click(CPoint(BeatX(1, 0), band.bottom + band.Height() / 2));
    Settle();
    auto* syllable = new ECLyric("la");
    syllable->SetTime(notes[0]->GetTime());
    (new CCAdd(syllable, Measure(1)))->Apply(performance);
    Settle();
    view->Invalidate(FALSE);
    view->UpdateWindow();

    const std::vector<ECBase*> dynamics = Marks(Staff(), ET_DYNAMIC);
    ASSERT_EQ(dynamics.size(), 1u);
    EXPECT_EQ(*dynamics[0]->GetTime(), *notes[0]->GetTime());
    const CRect f = FrameOf(dynamics[0]), head = FrameOf(notes[0]), la = FrameOf(syllable);
    ASSERT_FALSE(f.IsRectEmpty());
    ASSERT_FALSE(la.IsRectEmpty());
    CRect common;
    EXPECT_FALSE(common.IntersectRect(f, head)) << "the f on the note: " << f.top << ".." << f.bottom << " and "
                                                 << head.top << ".." << head.bottom;
    EXPECT_FALSE(common.IntersectRect(f, la)) << "the f on the syllable: " << f.top << ".." << f.bottom << " and "
                                               << la.top << ".." << la.bottom;
}

// Two staves of two measures, a syllable under every note. An "f" under
// the low C4 of the first staff takes its syllable down, and with it the
// whole line of that staff across the system: the verse reads on one level,
// under the "f". The other staff's line stays where it was; without the
// "f" the line is back on its level.
TEST_F(SpanToolTest, ASyllableLoweredUnderADynamicTakesItsWholeLyricLineDown) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    std::vector<smf_support::Track> staves(2);
    for (smf_support::Track& staff : staves) {
        for (int key : {60, 62, 64, 65, 67, 65, 64, 62})
            staff.NoteOn(0, 0, key, 90).NoteOff(tool_test::kDivision, 0, key);
        staff.End(tool_test::kDivision);
        file.Add(staff);
    }
    UsePrototype([] { return static_cast<ECBase*>(new ECDynamic(kForte, MCTime())); });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, file.GetBytes()));
    ASSERT_NE(Column(2), nullptr);
    ASSERT_FALSE(Column(2)->IsHeadOfSystem()) << "both measures on one system";
    std::vector<std::vector<ECBase*>> lines(2);
    for (int staff : {1, 2})
        for (int number : {1, 2}) {
            ECMeasure* measure = Conductor()->GetMeasure(staff, number);
            ASSERT_NE(measure, nullptr);
            ACFindEvents find;
            find.AddEvtType(ET_NOTE);
            find.Apply(measure);
            ASSERT_EQ(find.GetEvents().GetCount(), 4);
            for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
                auto* syllable = new ECLyric("la");
                syllable->SetTime(find.GetEvents().GetNext(pos)->GetTime());
                (new CCAdd(syllable, measure))->Apply(performance);
                lines[staff - 1].push_back(syllable);
            }
        }
    Settle();
    const CRect band = ColumnBand(1);
    Click(CPoint(BeatX(1, 0), band.bottom + band.Height() / 2));
    Settle();
    view->Invalidate(FALSE);
    view->UpdateWindow();

    const std::vector<ECBase*> dynamics = Marks(Staff(), ET_DYNAMIC);
    ASSERT_EQ(dynamics.size(), 1u);
    const CRect f = FrameOf(dynamics[0]);
    ASSERT_FALSE(f.IsRectEmpty());
    const int plainLine = Column(1)->GetYOffsetForLyric(Measure(1));
    const int otherLine = Column(1)->GetYOffsetForLyric(Conductor()->GetMeasure(2, 1));
    // y grows upwards: a frame's bottom is the top of its ink.
    const int level = FrameOf(lines[0][0]).bottom;
    EXPECT_LE(level, f.top) << "the line under the f";
    EXPECT_LT(PositionOf(lines[0][0]).y, plainLine) << "the line went down";
    for (size_t i = 0; i < lines[0].size(); ++i)
        EXPECT_EQ(FrameOf(lines[0][i]).bottom, level) << "syllable " << i << " of the first staff";
    for (size_t i = 0; i < lines[1].size(); ++i)
        EXPECT_EQ(PositionOf(lines[1][i]).y, otherLine) << "syllable " << i << " of the second staff";

    // The f taken away, the line comes back up.
    (new CCRemove(dynamics[0]))->Apply(performance);
    Settle();
    const int line = Column(1)->GetYOffsetForLyric(Measure(1));
    for (size_t i = 0; i < lines[0].size(); ++i)
        EXPECT_EQ(PositionOf(lines[0][i]).y, line) << "syllable " << i << " without the f";
}

TEST_F(SpanToolTest, ATempoPlacedWhereOneStandsReplacesIt) {
    UsePrototype(&Tempo90);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const std::vector<ECBase*> opening = Marks(ConductorStaff(), ET_TEMPO);
    ASSERT_EQ(opening.size(), 1u) << "the file's tempo at the start";
    ECBase* old = opening[0];
    old->Ref();

    Click(StaffPoint(1, 0));
    Settle();
    std::vector<ECBase*> tempi = Marks(ConductorStaff(), ET_TEMPO);
    ASSERT_EQ(tempi.size(), 1u);
    EXPECT_NE(tempi[0], old) << "the old tempo left";
    EXPECT_EQ(*tempi[0]->GetTime(), MCTime(0.0f));
    EXPECT_FLOAT_EQ(static_cast<ECTempo*>(tempi[0])->GetTempo(1.0f), 90.0f);
    EXPECT_EQ(Conductor()->GetTempoAtTime(MCTime(0.0f)), tempi[0]);
    EXPECT_TRUE(old->GetParents()->IsEmpty());
    old->Unref(1);

    // Where none stands the tempo is added beside the others.
    const MCTime third = TimeAt(StaffPoint(1, 2 * kQuarter));
    Click(StaffPoint(1, 2 * kQuarter));
    Settle();
    tempi = Marks(ConductorStaff(), ET_TEMPO);
    ASSERT_EQ(tempi.size(), 2u);
    EXPECT_EQ(*tempi[1]->GetTime(), third);
}

// The tempo events standing at a time, in the conductor staff's order.
std::vector<ECTempo*> TempiAt(ECBase* conductorStaff, const MCTime& time) {
    std::vector<ECTempo*> found;
    for (ECBase* tempo : doc_support::FindEvents(conductorStaff, ET_TEMPO))
        if (*tempo->GetTime() == time)
            found.push_back(static_cast<ECTempo*>(tempo));
    return found;
}

// A fermata placed from the palette where a tempo mark stands (beat 3 of
// bar 2), and a tempo mark where a fermata stands (beat 3 of bar 3): both
// stay, nothing is asked, the tempo map takes the marks' tempo (the file's
// half second a quarter before the first, the palette mark's second a
// quarter after it), and a saved copy opens with both and the same map.
TEST_F(SpanToolTest, AFermataAndATempoMarkPlacedAtOneTimeBothStay) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    tool_test::PaletteBeside palette;
    const struct {
        const char* name;
        int bar;
        UINT first, second;
    } cases[] = {
        {"fermata on the tempo mark", 2, kTempoButton, kFermataButton},
        {"tempo mark on the fermata", 3, kFermataButton, kTempoButton},
    };
    std::vector<MCTime> times;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CPoint third = StaffPoint(c.bar, 2 * kQuarter);
        // Each tool chosen on the palette, then clicked once.
        for (UINT button : {c.first, c.second}) {
            palette.Choose(main, document, button);
            ASSERT_NE(Tool(), nullptr);
            if (button == c.first)
                times.push_back(TimeAt(third));
            Click(third);
            Settle();
        }
        EXPECT_EQ(prompts.GetCount(), 0u) << prompts.GetLast().text;
        const std::vector<ECTempo*> tempi = TempiAt(ConductorStaff(), times.back());
        ASSERT_EQ(tempi.size(), 2u) << "both at beat 3";
        ECTempo* mark = tempi[0]->IsPause() ? tempi[1] : tempi[0];
        ECTempo* fermata = tempi[0]->IsPause() ? tempi[0] : tempi[1];
        EXPECT_EQ(fermata->GetTempoType(), ECTempo::TEMPO_FERMATA);
        EXPECT_FALSE(mark->IsPause());
        EXPECT_FLOAT_EQ(mark->GetTempo(1.0f), 60.0f);
        EXPECT_EQ(Conductor()->GetTempoAtTime(times.back()), mark);
    }
    ASSERT_EQ(times.size(), 2u);

    // Real time: half a second a quarter up to the first mark, a second a
    // quarter after it; the second mark keeps that pace.
    const auto checkMap = [&](ECConductor* conductor) {
        const auto seconds = [&](const MCTime& time) { return conductor->TranslateTime(time).GetSeconds(); };
        const float first = times[0].GetSeconds(), second = times[1].GetSeconds();
        EXPECT_NEAR(seconds(times[0]), first * 0.5f, 1e-3);
        EXPECT_NEAR(seconds(times[1]), first * 0.5f + (second - first), 1e-3);
        MCTime later = times[1];
        later += MCTime(2.0f);
        EXPECT_NEAR(seconds(later), first * 0.5f + (second - first) + 2.0f, 1e-3);
    };
    checkMap(Conductor());

    file_test::TempFolder folder;
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("both.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    ECConductor* conductor = reopened->GetBaseEvent()->GetConductor();
    for (const MCTime& time : times) {
        const std::vector<ECTempo*> kept = TempiAt(conductor->GetDescendant(ET_CONDUCTORSTAFF, -1), time);
        ASSERT_EQ(kept.size(), 2u);
        ASSERT_NE(kept[0]->IsPause(), kept[1]->IsPause());
        EXPECT_EQ(conductor->GetTempoAtTime(time), kept[0]->IsPause() ? kept[1] : kept[0]);
    }
    checkMap(conductor);
}

// The real seconds at each quarter of the first seven bars, as the
// document's tempo map gives them.
std::vector<float> TempoMapOf(MCOpusDoc& document) {
    ECConductor* conductor = document.GetBaseEvent()->GetConductor();
    std::vector<float> seconds;
    for (int quarter = 0; quarter <= 28; ++quarter)
        seconds.push_back(conductor->TranslateTime(MCTime(static_cast<float>(quarter))).GetSeconds());
    return seconds;
}

// At 120 a quarter, a fermata over bar 3, then a tempo mark (60) placed at
// bar 2, both from the palette: the piece goes on at 60 past the fermata,
// which sets no tempo of its own; the exported MIDI file and the saved copy
// opened again keep the open document's tempo map.
TEST_F(SpanToolTest, AFermataSetsNoTempoOfItsOwnWhateverIsPlacedBeforeIt) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kFermataButton);
    const CPoint bar3 = StaffPoint(3, 0);
    const MCTime fermataAt = TimeAt(bar3);
    Click(bar3);
    Settle();
    // One click places it, as the palette's other marks of a note: no
    // stretch stays open for a second.
    EXPECT_FALSE(Tool()->IsSpanOpen());
    EXPECT_FALSE(Dragging());
    palette.Choose(main, document, kTempoButton);
    const CPoint bar2 = StaffPoint(2, 0);
    const MCTime markAt = TimeAt(bar2);
    Click(bar2);
    Settle();
    EXPECT_EQ(prompts.GetCount(), 0u) << prompts.GetLast().text;
    ASSERT_EQ(TempiAt(ConductorStaff(), fermataAt).size(), 1u);
    ASSERT_EQ(TempiAt(ConductorStaff(), markAt).size(), 1u);
    ASSERT_LT(markAt, fermataAt);

    // Half a second a quarter up to the mark, a second from there on.
    const std::vector<float> open = TempoMapOf(*document);
    for (int quarter = 0; quarter < static_cast<int>(open.size()); ++quarter) {
        const float at = static_cast<float>(quarter);
        const float mark = markAt.GetSeconds();
        EXPECT_NEAR(open[quarter], at <= mark ? at * 0.5f : mark * 0.5f + (at - mark), 1e-3) << "quarter " << quarter;
    }

    file_test::TempFolder folder;
    prompts.Answer(IDNO);   // stays a MIDI file
    std::unique_ptr<MCOpusDoc> midi =
        SavedAndReopened(*document, folder.File("paused.mid"), folder.File("copy.mid"), DF_MIDI_TYPE1);
    ASSERT_NE(midi, nullptr) << prompts.GetLast().text;
    std::unique_ptr<MCOpusDoc> reopened =
        SavedAndReopened(*document, folder.File("paused.mmm"), folder.File("copy.mmm"));
    ASSERT_NE(reopened, nullptr) << prompts.GetLast().text;
    const struct {
        const char* name;
        std::vector<float> map;
    } kept[] = {{"the MIDI file", TempoMapOf(*midi)}, {"the saved copy", TempoMapOf(*reopened)}};
    for (const auto& copy : kept) {
        SCOPED_TRACE(copy.name);
        ASSERT_EQ(copy.map.size(), open.size());
        for (size_t quarter = 0; quarter < open.size(); ++quarter)
            EXPECT_NEAR(copy.map[quarter], open[quarter], 1e-3) << "quarter " << quarter;
    }
}

// A fermata placed where another pause sign (a caesura) stands cannot stand
// beside it: a message says why and both the caesura and the document stay
// as they were. A fermata on a fermata takes its place.
TEST_F(SpanToolTest, APauseSignWhereAnotherStandsIsRefusedWithAMessage) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT));
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kFermataButton);
    const CPoint third = StaffPoint(1, 2 * kQuarter);
    const MCTime at = TimeAt(third);
    auto* caesura = new ECTempo(ECTempo::TEMPO_CAESURA, MCTime());
    caesura->SetTime(&at);
    caesura->Ref();
    ASSERT_TRUE((new CCAdd(caesura, ConductorStaff()))->Apply(performance));
    Settle();
    ASSERT_EQ(TempiAt(ConductorStaff(), at).size(), 1u);
    document->SetModifiedFlag(FALSE);
    log.Clear();

    prompts.Answer(IDOK);
    Click(third);
    Settle();
    ASSERT_EQ(prompts.GetCount(), 1u);
    EXPECT_NE(prompts.GetLast().text.find("another pause sign stands at this time"), std::string::npos)
        << prompts.GetLast().text;
    EXPECT_EQ(TempiAt(ConductorStaff(), at), std::vector<ECTempo*>{caesura});
    EXPECT_FALSE(caesura->GetParents()->IsEmpty());
    EXPECT_EQ(log.Count(STATE_COMMANDS_DONE), 0);
    EXPECT_FALSE(document->IsModified());
    caesura->Unref(1);

    // Fermata on fermata: the second takes the first's place, unasked.
    const CPoint later = StaffPoint(1, 3 * kQuarter);
    const MCTime fourth = TimeAt(later);
    for (int i = 0; i < 2; ++i) {
        Click(later);
        Settle();
    }
    EXPECT_EQ(prompts.GetCount(), 1u);
    const std::vector<ECTempo*> fermatas = TempiAt(ConductorStaff(), fourth);
    ASSERT_EQ(fermatas.size(), 1u);
    EXPECT_EQ(fermatas[0]->GetTempoType(), ECTempo::TEMPO_FERMATA);
}

TEST_F(SpanToolTest, TheEarlierEndBecomesTheToolsTimeAndBarPulseTickEndsGiveNoLength) {
    UsePrototype(&Pedal);
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT));
    const std::vector<int> staffParent = {ET_STAFF};
    const struct {
        const char* name;
        MCTime start, end, time, duration;
    } cases[] = {
        {"backwards", MCTime(2.0f), MCTime(0.0f), MCTime(0.0f), MCTime(2.0f)},
        {"forwards", MCTime(1.0f), MCTime(3.5f), MCTime(1.0f), MCTime(2.5f)},
        {"in place", MCTime(1.0f), MCTime(1.0f), MCTime(1.0f), MCTime(0.0f)},
        {"bar/pulse/tick", MCTime(1, 3, 0, 480), MCTime(1, 1, 0, 480), MCTime(1, 1, 0, 480), MCTime(0.0f)},
    };
    for (const auto& c : cases) {
        CInsertRangeCursor tool(view, &staffParent);
        CPoint point = StaffPoint(1, 0);
        tool.Update(point, 0);
        ASSERT_NE(tool.GetParent(), nullptr) << c.name;
        tool.GetTime() = c.start;
        tool.OnMouseDragBegin(0, point);
        ASSERT_TRUE(tool.IsSpanOpen()) << c.name;
        tool.GetTime() = c.end;
        auto* pedal = new ECPedal(0, MCTime(4.0f));
        pedal->Ref();
        tool.SetEventDuration(pedal);
        EXPECT_EQ(tool.GetTime(), c.time) << c.name;
        EXPECT_EQ(*pedal->GetDuration(), c.duration) << c.name;
        pedal->Unref(1);
    }
    EXPECT_FALSE(Dragging()) << "a tool let go with its stretch open leaves the view's drag";
}

}  // namespace
