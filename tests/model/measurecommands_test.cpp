// The measure commands on a real piece: measures inserted before a measure
// (a meter change there staying with it), at the start (the clefs and keys of
// time zero staying there) and at the end (what stands at or after the old
// end moving behind them, nothing else); a clef written before a bar line
// following the music after it; runs deleted with a meter change inside
// (the meter copy and its removal), from the start (what survives at time
// zero), with a clef at either end, at the end of the piece, past it, and
// whole. Every case ends with the piece checked whole (rebar_support.h).
#include "model/measurecommands.h"

#include "model/commandmgr.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/midievents.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "tests/model/rebar_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using rebar::RebarTest;
using rebar::Seconds;

using Times = std::vector<float>;
using Names = std::vector<std::string>;

class MeasureCommands : public RebarTest {
protected:
    // A clef in a given measure (by number) of a staff, at a given time.
    ECClef* ClefIn(int track, int number, float time, unsigned char type) {
        auto* clef = new rebar::Live<ECClef>(type);
        piece::Place(clef, time, 0, track);
        PutInto(clef, m_conductor->GetMeasure(track, number));
        return clef;
    }
    // A note of `length` quarters at `time` on a staff, its played length as written.
    ECNote* HeldNote(int track, float time, float length) {
        return Put<ECNote>(track, time, MCTime(time), MCTime(length));
    }
};

// Two measures of 4/4 before measure 3: everything from measure 3's start on
// moves 8 quarters later, and the 3/4 standing there stays with old measure 3.
TEST_F(MeasureCommands, InsertedBeforeAMeasureTheyTakeTheMeterBeforeIt) {
    MakeStaves(2);
    MakeMeasures(2);
    AddMeter(3, 4, 8.0f);
    GrowTo(20.0f);
    ASSERT_EQ(Grid(), (Times{0, 4, 8, 11, 14, 17, 20}));
    ECNote* before = Note(1, 7.5f);
    ECNote* at = Note(1, 8.0f);
    ECNote* later = Note(2, 12.0f);
    ECTempo* tempo = Tempo(8.0f);

    auto command = RunKept(new CCAddMeasure(2, 2));
    EXPECT_EQ(command->GetInsertIndex(), 2);
    EXPECT_EQ(command->GetInsertCount(), 2);
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16, 19, 22, 25, 28}));
    EXPECT_EQ(Meters(), (Names{"4/4@0", "3/4@16"}));
    const struct { ECBase* event; float time; int measure; } cases[] = {
        {before, 7.5f, 2}, {at, 16.0f, 5}, {later, 20.0f, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Seconds(c.event), c.time) << c.time;
        EXPECT_EQ(MeasureOf(c.event), c.measure) << c.time;
    }
    EXPECT_EQ(Seconds(tempo), 16.0f);
    command.reset();   // its hold on the meter goes
    EXPECT_EQ(Check(), "");
}

// Measures inserted at the start: the clefs and keys of time zero stay at the
// start of the piece, in the new first measure; the notes at zero move.
TEST_F(MeasureCommands, InsertedAtTheStartTheyKeepTheClefsAndKeysOfTimeZero) {
    MakeStaves(2);
    MakeMeasures(3);
    ECClef* treble = Clef(1, 0.0f, 0);
    ECKey* key = Key(1, 0.0f, 2);
    ECClef* bass = Clef(2, 0.0f, 1);
    ECClef* lower = Clef(2, 0.0f, 3, 1);   // the other hand's
    ECNote* note = Note(1, 0.0f);
    ECMeter* meter = m_conductor->GetMeterAtTime(MCTime(0.0f));
    ECTempo* tempo = Tempo(0.0f);

    Run(new CCAddMeasure(1, 0));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16}));
    for (ECBase* mark : {static_cast<ECBase*>(treble), static_cast<ECBase*>(key), static_cast<ECBase*>(bass),
                         static_cast<ECBase*>(lower)}) {
        EXPECT_EQ(Seconds(mark), 0.0f);
        EXPECT_EQ(MeasureOf(mark), 1);
    }
    EXPECT_EQ(Seconds(note), 4.0f);
    EXPECT_EQ(MeasureOf(note), 2);
    EXPECT_EQ(Seconds(meter), 0.0f);
    EXPECT_EQ(Seconds(tempo), 0.0f);
    EXPECT_EQ(Staff(2)->GetClefAtTime(MCTime(6.0f), 1), lower);
    EXPECT_EQ(Check(), "");
}

// The tracks begin with the piece: measures inserted at the start leave a
// wave track at time zero (its waves move), so deleting measures later never
// takes the track.
TEST_F(MeasureCommands, TracksStayAtTheStartOfThePiece) {
    MakeStaves(1);
    ECTrack* track = m_conductor->GetTrack(TRACK_WAVE, 1, 1);
    MakeMeasures(3);
    auto* wave = new rebar::Live<ECWave>(MCTime(4.0f), "take.wav");
    piece::Place(wave, 4.0f, 14, 1);
    PutInto(wave, track);

    Run(new CCAddMeasure(2, 0));
    EXPECT_EQ(Seconds(track), 0.0f);
    EXPECT_EQ(Seconds(Staff(1)), 0.0f);
    EXPECT_EQ(Seconds(wave), 12.0f);
    Run(new CCRemoveMeasure(1, 0));
    Run(new CCRemoveMeasure(2, 1));
    EXPECT_TRUE(InTree(track));
    EXPECT_FALSE(InTree(wave));
    EXPECT_EQ(Check(), "");
}

// An index below 0 or past the last measure appends at the end time.
TEST_F(MeasureCommands, AnIndexOutOfRangeAppends) {
    MakeStaves(1);
    MakeMeasures(3);
    ECNote* note = Note(1, 11.0f);
    const struct { int index, count; Times grid; } cases[] = {
        {-1, 1, {0, 4, 8, 12, 16}},
        {4, 2, {0, 4, 8, 12, 16, 20, 24}},   // the number of measures: one past the last
        {99, 1, {0, 4, 8, 12, 16, 20, 24, 28}},
    };
    for (const auto& c : cases) {
        const int measures = m_conductor->GetMaxMeasureNumber();
        auto command = RunKept(new CCAddMeasure(c.count, c.index));
        EXPECT_EQ(command->GetInsertIndex(), measures) << c.index;
        EXPECT_EQ(Grid(), c.grid) << c.index;
    }
    EXPECT_EQ(Seconds(note), 11.0f);
    EXPECT_EQ(Check(), "");
}

// Appending moves what stands at or after the old end of the piece (marks of
// the conductor staff and waves on a wave track may lie there): it all goes
// behind the new measure, and the tempo cache follows.
TEST_F(MeasureCommands, AppendingMovesWhatStandsAtOrAfterTheOldEnd) {
    MakeStaves(1);
    ECTrack* track = m_conductor->GetTrack(TRACK_WAVE, 1, 1);
    MakeMeasures(3);
    ECNote* note = Note(1, 11.5f);
    ECTempo* tempo = Tempo(12.0f);
    const struct { float time, expected; } waves[] = {{12.0f, 16.0f}, {14.0f, 18.0f}, {11.0f, 11.0f}};
    std::vector<ECWave*> placed;
    for (const auto& w : waves) {
        auto* wave = new rebar::Live<ECWave>(MCTime(w.time), "take.wav");
        piece::Place(wave, w.time, 14, 1);
        PutInto(wave, track);
        placed.push_back(wave);
    }

    Run(new CCAddMeasure(1, -1));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16}));
    EXPECT_EQ(Seconds(note), 11.5f);
    EXPECT_EQ(Seconds(tempo), 16.0f);
    EXPECT_NE(m_conductor->GetTempoAtTime(MCTime(13.0f)), tempo);
    EXPECT_EQ(m_conductor->GetTempoAtTime(MCTime(16.5f)), tempo);
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(Seconds(placed[i]), waves[i].expected) << waves[i].time;
    Times order;   // the track's list is in time order again
    for (POSITION pos = track->GetChildren()->GetHeadPosition(); pos;)
        order.push_back(Seconds(track->GetChildren()->GetNext(pos)));
    EXPECT_EQ(order, (Times{11.0f, 16.0f, 18.0f}));
    EXPECT_EQ(Check(), "");
}

// Appending after the last event moves nothing; a clef written before the
// final bar line still goes to the end of the new measure, and the staff's
// clef cache shows it there and no longer at the old end.
TEST_F(MeasureCommands, AppendingAfterTheLastEventMovesNothing) {
    MakeStaves(2);
    ECTrack* track = m_conductor->GetTrack(TRACK_WAVE, 1, 1);
    MakeMeasures(3);
    ECClef* initial = Clef(1, 0.0f, 0);
    ECClef* atEnd = ClefIn(1, 3, 12.0f, 2);
    ECNote* note = Note(2, 11.5f);
    ECTempo* tempo = Tempo(8.0f);
    auto* wave = new rebar::Live<ECWave>(MCTime(4.0f), "take.wav");
    piece::Place(wave, 4.0f, 14, 1);
    PutInto(wave, track);

    Run(new CCAddMeasure(2, -1));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16, 20}));
    const struct { ECBase* event; float time; } kept[] = {
        {initial, 0.0f}, {note, 11.5f}, {tempo, 8.0f}, {wave, 4.0f},
    };
    for (const auto& k : kept)
        EXPECT_EQ(Seconds(k.event), k.time) << k.time;
    EXPECT_EQ(Seconds(atEnd), 20.0f);
    EXPECT_EQ(MeasureOf(atEnd), 5);
    EXPECT_EQ(Staff(1)->GetClefAtTime(MCTime(13.0f), 0), initial);
    EXPECT_EQ(Staff(1)->GetClefAtTime(MCTime(20.0f), 0), atEnd);
    EXPECT_EQ(m_conductor->GetTempoAtTime(MCTime(21.0f)), tempo);
    EXPECT_EQ(Check(), "");
}

// Two measures put in late in the piece and taken out again leave it as it
// was: the shift both ways reads only the measures from the one before the
// insert point, and moves everything from there on, the clef on that bar
// line among it; what stands earlier is neither moved nor rebuilt.
TEST_F(MeasureCommands, MeasuresPutInLateAndTakenOutAgainLeaveThePieceAsItWas) {
    MakeStaves(2);
    MakeMeasures(8);
    std::vector<ECBase*> events;
    for (float t : {0.0f, 1.5f, 5.0f, 9.0f, 13.0f, 17.5f, 21.0f, 23.5f, 24.0f, 27.0f, 31.5f})
        events.push_back(Note(t < 16.0f ? 1 : 2, t));
    events.push_back(ClefIn(1, 6, 24.0f, 2));   // at the end of measure 6
    events.push_back(Key(2, 28.0f, 3));
    events.push_back(Tempo(20.0f));
    events.push_back(Tempo(28.0f));
    struct Place {
        float time;
        int measure;
        bool operator==(const Place&) const = default;
    };
    auto places = [&] {
        std::vector<Place> all;
        for (ECBase* event : events)
            all.push_back({Seconds(event), MeasureOf(event)});
        return all;
    };
    const std::vector<Place> before = places();
    const Times grid = Grid();

    Run(new CCAddMeasure(2, 6));   // before measure 7, at 24
    const std::vector<Place> inserted = places();
    for (size_t i = 0; i < events.size(); ++i) {
        const bool moves = before[i].time >= 24.0f;
        EXPECT_EQ(inserted[i].time, before[i].time + (moves ? 8.0f : 0.0f)) << before[i].time;
    }
    EXPECT_EQ(inserted[11].measure, 8);   // the clef of the bar line: behind the new measures
    EXPECT_EQ(Check(), "");

    Run(new CCRemoveMeasure(2, 6));
    EXPECT_EQ(places(), before);
    EXPECT_EQ(Grid(), grid);
    EXPECT_EQ(Staff(2)->GetKeyAtTime(MCTime(29.0f), 0), events[12]);
    EXPECT_EQ(Check(), "");
}

// A note struck a hair before a bar line stands in the measure after it (the
// notation puts it there, with the downbeat it belongs to) and goes with
// that measure behind the inserted ones, and back when they are taken out.
// The piece check, which wants every event in the measure of its time, is
// not asked.
TEST_F(MeasureCommands, ANoteAHairBeforeTheBarLineGoesWithItsMeasure) {
    MakeStaves(1);
    MakeMeasures(4);
    auto* early = new rebar::Live<ECNote>(MCTime(7.95f), MCTime(0.5f));
    piece::Place(early, 7.95f, 1, 1);
    PutInto(early, Measure(1, 8.0f));   // measure 3
    ECNote* before = Note(1, 7.5f);      // measure 2's own

    Run(new CCAddMeasure(2, 2));
    EXPECT_FLOAT_EQ(Seconds(early), 15.95f);
    EXPECT_EQ(MeasureOf(early), 5);
    EXPECT_EQ(Seconds(before), 7.5f);
    EXPECT_EQ(MeasureOf(before), 2);

    Run(new CCRemoveMeasure(2, 2));
    EXPECT_FLOAT_EQ(Seconds(early), 7.95f);
    EXPECT_EQ(MeasureOf(early), 3);
    EXPECT_EQ(Seconds(before), 7.5f);
}

// Two measures inserted before measure 3 (at 8) of five: a span held over
// the bar line, or up to it, is stretched over them and ends on the music
// it ended on; one before it stays, one from it moves; a note keeps its
// length; a forte and a hairpin standing on a note struck a hair before the
// bar line move with it, whole. Taken out again, everything is as it was.
TEST_F(MeasureCommands, InsertingMeasuresStretchesWhatIsHeldOverThem) {
    MakeStaves(2);
    MakeMeasures(5);
    const auto span = [&](ECBase* event, int track, float time) {
        piece::Place(event, time, 1, track);
        PutInto(event, Staff(track));
        return event;
    };
    ECTempo* ritardando = Tempo(6.0f);
    ASSERT_EQ(ritardando->SetTempoType(ECTempo::TEMPO_RIT, MCTime(4.0f)), 1);
    auto* early = new rebar::Live<ECNote>(MCTime(7.95f), MCTime(0.5f));
    piece::Place(early, 7.95f, 1, 2);
    PutInto(early, Measure(2, 8.0f));   // measure 3
    const struct { const char* name; ECBase* event; float time, length; } cases[] = {
        {"hairpin over it", span(new rebar::Live<ECDynamic>(10, MCTime(8.0f)), 1, 6.0f), 6.0f, 16.0f},
        {"pedal to it", span(new rebar::Live<ECPedal>(1, MCTime(3.0f)), 2, 5.0f), 5.0f, 11.0f},
        {"octave mark over it", span(new rebar::Live<ECTranspose>(1, MCTime(4.0f)), 1, 7.0f), 7.0f, 12.0f},
        {"ritardando over it", ritardando, 6.0f, 12.0f},
        {"pedal before it", span(new rebar::Live<ECPedal>(1, MCTime(2.0f)), 1, 4.0f), 4.0f, 2.0f},
        {"hairpin from it", span(new rebar::Live<ECDynamic>(11, MCTime(2.0f)), 2, 8.0f), 16.0f, 2.0f},
        {"note held over it", HeldNote(1, 6.0f, 4.0f), 6.0f, 4.0f},
        {"forte on the early note", span(new rebar::Live<ECDynamic>(4, MCTime()), 2, 7.95f), 15.95f, 0.0f},
        {"hairpin from the early note", span(new rebar::Live<ECDynamic>(10, MCTime(2.0f)), 2, 7.95f), 15.95f, 2.0f},
    };

    Run(new CCAddMeasure(2, 2));
    EXPECT_FLOAT_EQ(Seconds(early), 15.95f);
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Seconds(c.event), c.time) << c.name;
        EXPECT_FLOAT_EQ(c.event->GetDuration()->GetSeconds(), c.length) << c.name;
    }

    Run(new CCRemoveMeasure(2, 2));
    EXPECT_FLOAT_EQ(Seconds(early), 7.95f);
    EXPECT_FLOAT_EQ(Seconds(cases[0].event), 6.0f);
    EXPECT_FLOAT_EQ(cases[0].event->GetDuration()->GetSeconds(), 8.0f);
    EXPECT_FLOAT_EQ(cases[1].event->GetDuration()->GetSeconds(), 3.0f);
}

// A clef written before a bar line announces the music after it and goes
// with that music: behind the inserted measures, at the end of the last one.
TEST_F(MeasureCommands, AClefBeforeTheBarLineGoesBehindTheInsertedMeasures) {
    MakeStaves(2);
    MakeMeasures(3);
    ECClef* middle = ClefIn(1, 2, 8.0f, 2);   // at the end of measure 2
    ECClef* last = ClefIn(2, 3, 12.0f, 2);    // at the end of the piece

    Run(new CCAddMeasure(2, 2));
    EXPECT_EQ(Seconds(middle), 16.0f);
    EXPECT_EQ(MeasureOf(middle), 4);   // the last new measure
    EXPECT_EQ(Seconds(last), 20.0f);
    EXPECT_EQ(MeasureOf(last), 5);     // with its measure
    EXPECT_EQ(Check(), "");

    Run(new CCAddMeasure(1, -1));
    EXPECT_EQ(Seconds(last), 24.0f);
    EXPECT_EQ(MeasureOf(last), 6);
    EXPECT_EQ(Staff(2)->GetClefAtTime(MCTime(24.0f), 0), last);
    EXPECT_EQ(Check(), "");
}

// Measures 2 and 3 go where the meter changes at measure 3: a copy of the
// 3/4 is set at measure 4 first, the run goes, and the copy, now where
// measure 2 began, is removed again, re-barring the rest into 4/4.
TEST_F(MeasureCommands, DeletingARunWithAMeterChangeReBarsTheRestIntoTheMeterBefore) {
    MakeStaves(1);
    MakeMeasures(2);
    AddMeter(3, 4, 8.0f);
    GrowTo(26.0f);
    ASSERT_EQ(Grid(), (Times{0, 4, 8, 11, 14, 17, 20, 23, 26}));
    ECNote* gone1 = Note(1, 5.0f);
    ECNote* gone2 = Note(1, 9.0f);
    ECNote* kept1 = Note(1, 15.0f);
    ECNote* kept2 = Note(1, 24.0f);

    auto command = RunKept(new CCRemoveMeasure(2, 1));
    MCTime start;
    MCTime end;
    command->GetRemoveRegion(start, end);
    EXPECT_EQ(start.GetSeconds(), 4.0f);
    EXPECT_EQ(end.GetSeconds(), 11.0f);
    EXPECT_EQ(command->GetRemoveCount(), 2);
    EXPECT_FALSE(InTree(gone1));
    EXPECT_FALSE(InTree(gone2));
    ASSERT_TRUE(InTree(kept1));
    ASSERT_TRUE(InTree(kept2));
    EXPECT_EQ(Meters(), (Names{"4/4@0"}));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16, 20, 24}));
    EXPECT_EQ(Seconds(kept1), 8.0f);
    EXPECT_EQ(MeasureOf(kept1), 3);
    EXPECT_EQ(Seconds(kept2), 17.0f);
    EXPECT_EQ(MeasureOf(kept2), 5);
    command.reset();   // the removed events and the meter copy go with it
    EXPECT_EQ(Check(), "");
}

// A later meter equal to the one the run took is the user's own: the copy
// that holds the bar lines while the run goes takes it for no repeat, and
// it stays, on the bar line the music before it now reaches.
TEST_F(MeasureCommands, DeletingARunWithAMeterChangeKeepsALaterEqualMeter) {
    MakeStaves(1);
    MakeMeasures(2);
    AddMeter(3, 4, 8.0f);
    AddMeter(3, 4, 14.0f);
    GrowTo(26.0f);
    ASSERT_EQ(Meters(), (Names{"4/4@0", "3/4@8", "3/4@14"}));
    ECNote* inFirst = Note(1, 12.0f);
    ECNote* inSecond = Note(1, 15.0f);

    auto command = RunKept(new CCRemoveMeasure(2, 1));
    // Bars 8 to 11 and 11 to 14 are left of the first 3/4's run: one bar
    // of 4/4, so the second 3/4 comes a second later, at 8.
    EXPECT_EQ(Meters(), (Names{"4/4@0", "3/4@8"}));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 11, 14, 17, 20}));
    EXPECT_EQ(Seconds(inFirst), 5.0f);
    EXPECT_EQ(Seconds(inSecond), 9.0f);
    command.reset();
    EXPECT_EQ(Check(), "");
}

// Deleting from measure 1 keeps the initial clef, key, meter and tempo...
TEST_F(MeasureCommands, DeletingFromTheStartKeepsWhatStandsAtTimeZero) {
    MakeStaves(1);
    MakeMeasures(4);
    ECClef* clef = Clef(1, 0.0f, 0);
    ECKey* key = Key(1, 0.0f, -1);
    ECMeter* meter = m_conductor->GetMeterAtTime(MCTime(0.0f));
    ECTempo* tempo = Tempo(0.0f);
    ECNote* gone = Note(1, 1.0f);
    ECNote* note = Note(1, 5.0f);
    ECMirror* mirror = Mirror(clef, 1, 4.0f);

    Run(new CCRemoveMeasure(1, 0));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12}));
    const struct { ECBase* event; const char* name; int measure; } kept[] = {
        {clef, "clef", 1}, {key, "key", 1}, {meter, "meter", 0}, {tempo, "tempo", 0},
    };
    for (const auto& k : kept) {
        ASSERT_TRUE(InTree(k.event)) << k.name;
        EXPECT_EQ(Seconds(k.event), 0.0f) << k.name;
        EXPECT_EQ(MeasureOf(k.event), k.measure) << k.name;
    }
    EXPECT_FALSE(InTree(gone));
    ASSERT_TRUE(InTree(note));
    EXPECT_EQ(Seconds(note), 1.0f);
    // The kept clef keeps what shows it.
    EXPECT_TRUE(InTree(mirror));
    EXPECT_EQ(mirror->GetMirrorEvent(), clef);
    EXPECT_EQ(Check(), "");
}

// A hairpin from time zero is music of the run like any span: held past a
// deleted first measure it keeps its part after it, inside it it goes; a
// dynamic level at time zero stays the piece's.
TEST_F(MeasureCommands, DeletingFromTheStartKeepsThePartPastItOfAHairpinFromTimeZero) {
    MakeStaves(1);
    MakeMeasures(4);
    const auto dynamic = [&](unsigned char type, float length) {
        ECBase* event = new rebar::Live<ECDynamic>(type, MCTime(length));
        piece::Place(event, 0.0f, 1, 1);
        PutInto(event, Staff(1));
        return event;
    };
    ECBase* level = dynamic(5, 0.0f);
    ECBase* past = dynamic(10, 6.0f);
    ECBase* inside = dynamic(11, 3.0f);

    Run(new CCRemoveMeasure(1, 0));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12}));
    ASSERT_TRUE(InTree(past));
    EXPECT_EQ(Seconds(past), 0.0f);
    EXPECT_EQ(past->GetDuration()->GetSeconds(), 2.0f);
    EXPECT_FALSE(InTree(inside));
    ASSERT_TRUE(InTree(level));
    EXPECT_EQ(Seconds(level), 0.0f);
    EXPECT_EQ(Check(), "");
}

// A clef written at the end of a deleted first measure takes over at time
// zero, once.
TEST_F(MeasureCommands, DeletingTheFirstMeasureKeepsAClefWrittenAtItsEnd) {
    MakeStaves(1);
    MakeMeasures(3);
    ECClef* initial = Clef(1, 0.0f, 0);
    ECClef* atEnd = ClefIn(1, 1, 4.0f, 2);

    Run(new CCRemoveMeasure(1, 0));
    EXPECT_FALSE(InTree(initial));
    ASSERT_TRUE(InTree(atEnd));
    EXPECT_EQ(Seconds(atEnd), 0.0f);
    EXPECT_EQ(MeasureOf(atEnd), 1);
    EXPECT_EQ(atEnd->GetParents()->GetCount(), 1);
    EXPECT_EQ(m_conductor->GetMeasure(1, 1)->GetChildren()->GetCount(), 1);
    EXPECT_EQ(Check(), "");
}

// ... unless one of the same kind (for a clef, of the same hand) stands
// exactly at the end of the run: that one takes over at time zero.
TEST_F(MeasureCommands, DeletingFromTheStartHandsTimeZeroToWhatStandsAtTheEnd) {
    MakeStaves(1);
    MakeMeasures(4);
    ECClef* clef = Clef(1, 0.0f, 0);
    ECClef* lower = Clef(1, 0.0f, 1, 1);   // no successor for this hand
    ECKey* key = Key(1, 0.0f, -1);
    ECTempo* tempo = Tempo(0.0f);
    ECClef* nextClef = Clef(1, 8.0f, 2);
    ECKey* nextKey = Key(1, 8.0f, 3);
    ECTempo* nextTempo = Tempo(8.0f);
    ECMeter* nextMeter = AddMeter(2, 2, 8.0f);

    Run(new CCRemoveMeasure(2, 0));
    EXPECT_EQ(Grid(), (Times{0, 4, 8}));
    EXPECT_FALSE(InTree(clef));
    EXPECT_FALSE(InTree(key));
    EXPECT_FALSE(InTree(tempo));
    const struct { ECBase* event; const char* name; } next[] = {
        {nextClef, "clef"}, {nextKey, "key"}, {nextTempo, "tempo"}, {nextMeter, "meter"}, {lower, "lower clef"},
    };
    for (const auto& n : next) {
        ASSERT_TRUE(InTree(n.event)) << n.name;
        EXPECT_EQ(Seconds(n.event), 0.0f) << n.name;
    }
    EXPECT_EQ(Meters(), (Names{"2/2@0"}));
    EXPECT_EQ(Staff(1)->GetClefAtTime(MCTime(1.0f), 0), nextClef);
    EXPECT_EQ(Staff(1)->GetClefAtTime(MCTime(1.0f), 1), lower);
    EXPECT_EQ(m_conductor->GetTempoAtTime(MCTime(1.0f)), nextTempo);
    EXPECT_EQ(Check(), "");
}

// A clef change at the very end of the last deleted measure survives at the
// end of the measure before the gap, where it replaces the one that
// announced the run; a clef starting the measure after the run stays there.
TEST_F(MeasureCommands, ClefsAtTheEndsOfADeletedRun) {
    MakeStaves(2);
    MakeMeasures(5);
    ECClef* announcing = ClefIn(1, 1, 4.0f, 1);   // end of measure 1
    ECClef* atEnd = ClefIn(1, 3, 12.0f, 2);       // end of measure 3
    ECClef* starting = ClefIn(2, 4, 12.0f, 3);    // start of measure 4

    Run(new CCRemoveMeasure(2, 1));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12}));
    EXPECT_FALSE(InTree(announcing));
    ASSERT_TRUE(InTree(atEnd));
    EXPECT_EQ(Seconds(atEnd), 4.0f);
    EXPECT_EQ(MeasureOf(atEnd), 1);
    EXPECT_EQ(Staff(1)->GetClefAtTime(MCTime(5.0f), 0), atEnd);
    ASSERT_TRUE(InTree(starting));
    EXPECT_EQ(Seconds(starting), 4.0f);
    EXPECT_EQ(MeasureOf(starting), 2);
    EXPECT_EQ(Check(), "");
}

// Measure 3 (8 to 12) goes from under what is held into it: a note or span
// reaching into it ends where it began, one held over it is shorter by its
// length, so it still ends where it did in the music after the gap; one
// ending at its start, or starting after it, keeps its length. A note tied
// into the run is reached through its measure and its tie, and shortened
// once. The hairpin, the pedal mark and the ritardando count as notes do.
TEST_F(MeasureCommands, DeletingARunShortensWhatIsHeldIntoIt) {
    MakeStaves(2);
    MakeMeasures(5);
    ECNote* tied = HeldNote(2, 2.0f, 7.0f);
    ECNote* continued = HeldNote(2, 8.0f, 0.0f);   // measure 3's
    auto* tie = new rebar::Live<ECTie>;
    piece::Place(tie, 2.0f, 1, 2);
    tie->AddChild(tied, SORTED);
    tie->AddChild(continued, SORTED);
    PutInto(tie, Staff(2));
    // Hairpins and pedal marks are the staff's.
    const auto span = [&](ECBase* event, int track, float time) {
        piece::Place(event, time, 1, track);
        PutInto(event, Staff(track));
        return event;
    };
    ECTempo* ritardando = Tempo(4.0f);
    ASSERT_EQ(ritardando->SetTempoType(ECTempo::TEMPO_RIT, MCTime(8.0f)), 1);
    const struct { const char* name; ECBase* event; float time, length; } cases[] = {
        {"over the run", HeldNote(1, 4.0f, 9.0f), 4.0f, 5.0f},
        {"into the run", HeldNote(2, 6.0f, 4.0f), 6.0f, 2.0f},
        {"to its start", HeldNote(2, 5.0f, 3.0f), 5.0f, 3.0f},
        {"after it", HeldNote(1, 13.0f, 2.0f), 9.0f, 2.0f},
        {"tied into it", tied, 2.0f, 6.0f},
        {"hairpin over it", span(new rebar::Live<ECDynamic>(10, MCTime(8.0f)), 1, 6.0f), 6.0f, 4.0f},
        {"pedal into it", span(new rebar::Live<ECPedal>(1, MCTime(3.0f)), 2, 7.0f), 7.0f, 1.0f},
        {"ritardando to its end", ritardando, 4.0f, 4.0f},
    };
    ECNote* inside = HeldNote(2, 9.0f, 1.0f);

    Run(new CCRemoveMeasure(1, 2));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16}));
    for (const auto& c : cases) {
        EXPECT_EQ(Seconds(c.event), c.time) << c.name;
        EXPECT_EQ(c.event->GetDuration()->GetSeconds(), c.length) << c.name;
    }
    EXPECT_FALSE(InTree(inside));
    EXPECT_EQ(Check(), "");
}

// Measures 2 and 3 (4 to 12) go from under what starts in them and is held
// past them: a note or span keeps its part after the run, starting where the
// run began, its measure the one that followed the run; what it holds (a
// trill) goes with it. What ends inside the run or at its end goes; so does
// a span that reaches past the last measure when the run is the piece's end.
TEST_F(MeasureCommands, DeletingARunKeepsThePartPastItOfWhatStartsInIt) {
    MakeStaves(2);
    MakeMeasures(5);
    const auto span = [&](ECBase* event, int track, float time) {
        piece::Place(event, time, 1, track);
        PutInto(event, Staff(track));
        return event;
    };
    ECNote* trilled = HeldNote(1, 6.0f, 9.0f);
    auto* trill = new rebar::Live<ECTrill>;
    piece::Place(trill, 6.0f, 1, 1);
    PutInto(trill, trilled);
    ECTempo* ritardando = Tempo(10.0f);
    ASSERT_EQ(ritardando->SetTempoType(21, MCTime(4.0f)), 1);
    const struct { const char* name; ECBase* event; float length; } kept[] = {
        {"a note past the run", trilled, 3.0f},
        {"a note from its last beat", HeldNote(2, 11.0f, 2.0f), 1.0f},
        {"a hairpin past it", span(new rebar::Live<ECDynamic>(10, MCTime(9.0f)), 1, 4.0f), 1.0f},
        {"a pedal mark past it", span(new rebar::Live<ECPedal>(1, MCTime(10.0f)), 2, 7.0f), 5.0f},
        {"an octave mark past it", span(new rebar::Live<ECTranspose>(0, MCTime(6.0f)), 2, 8.0f), 2.0f},
        {"a ritardando past it", ritardando, 2.0f},
    };
    const struct { const char* name; ECBase* event; } gone[] = {
        {"a note to its end", HeldNote(1, 8.0f, 4.0f)},
        {"a pedal mark inside it", span(new rebar::Live<ECPedal>(1, MCTime(2.0f)), 1, 5.0f)},
    };

    Run(new CCRemoveMeasure(2, 1));
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12}));
    for (const auto& c : kept) {
        ASSERT_TRUE(InTree(c.event)) << c.name;
        EXPECT_EQ(Seconds(c.event), 4.0f) << c.name;
        EXPECT_EQ(c.event->GetDuration()->GetSeconds(), c.length) << c.name;
    }
    EXPECT_EQ(MeasureOf(trilled), 2);
    EXPECT_EQ(Seconds(trill), 4.0f) << "the trill goes with its note";
    EXPECT_EQ(trill->GetParents()->GetHead(), trilled);
    for (const auto& c : gone)
        EXPECT_FALSE(InTree(c.event)) << c.name;
    EXPECT_EQ(Check(), "");

    // The last measures: nothing follows them to keep a part in.
    ECNote* last = HeldNote(2, 9.0f, 6.0f);
    Run(new CCRemoveMeasure(1, 2));
    EXPECT_EQ(Grid(), (Times{0, 4, 8}));
    EXPECT_FALSE(InTree(last));
    EXPECT_EQ(Check(), "");
}

// A handler reads in Prepare, staff by staff, the notes a run keeps past it,
// and may have a staff's land some voices up (the notation does where they
// would be shown otherwise than they sound); the other staff's, and the
// notes after the run, keep their voices.
TEST_F(MeasureCommands, AHandlerMovesTheNotesKeptPastARunUpByVoices) {
    MakeStaves(2);
    MakeMeasures(4);
    ECNote* upper = HeldNote(1, 6.0f, 4.0f);
    ECNote* lower = HeldNote(2, 7.0f, 2.0f);
    HeldNote(1, 4.0f, 1.0f);   // inside the run: it goes
    ECNote* after = HeldNote(1, 8.0f, 1.0f);
    const int voice = upper->GetVoiceTrack()->GetVoice();
    std::vector<std::vector<ECBase*>> carried;
    auto handler = [](ECBase*, int phase, void* batch, void* user) -> int {
        auto* commands = static_cast<MCCommandList*>(batch);
        for (POSITION pos = commands->GetHeadPosition(); pos;) {
            auto* remove = dynamic_cast<CCRemoveMeasure*>(commands->GetNext(pos));
            if (!remove || phase != CMD_PHASE_PREPARE)
                continue;
            *static_cast<std::vector<std::vector<ECBase*>>*>(user) = {remove->GetCarriedNotes(1),
                                                                     remove->GetCarriedNotes(2)};
            remove->SetCarriedVoiceShift(1, 2);
        }
        return 1;
    };
    m_performance->AddCommandHandler(handler, &carried);
    Run(new CCRemoveMeasure(1, 1));
    m_performance->RemoveCommandHandlers();

    EXPECT_EQ(carried, (std::vector<std::vector<ECBase*>>{{upper}, {lower}}));
    EXPECT_EQ(Seconds(upper), 4.0f);
    EXPECT_EQ(upper->GetVoiceTrack()->GetVoice(), voice + 2);
    EXPECT_EQ(lower->GetVoiceTrack()->GetVoice(), voice);
    EXPECT_EQ(after->GetVoiceTrack()->GetVoice(), voice);
    EXPECT_EQ(Check(), "");
}

// A handler names in Prepare the notes of a run played past it that the page
// shows ending in it (released a little after the bar line): they go whole
// with the run, and only the others keep their part after it.
TEST_F(MeasureCommands, ANoteAHandlerShowsEndingInARunGoesWholeWithIt) {
    MakeStaves(1);
    MakeMeasures(4);
    ECNote* late = HeldNote(1, 4.0f, 4.25f);   // a whole note released a sixteenth late
    ECNote* tied = HeldNote(1, 6.0f, 3.0f);    // a half tied over the bar line to a quarter
    ECNote* after = HeldNote(1, 8.0f, 4.0f);
    struct Seen {
        ECNote* late;
        std::vector<ECBase*> carried;
    } seen{late, {}};
    auto handler = [](ECBase*, int phase, void* batch, void* user) -> int {
        auto* commands = static_cast<MCCommandList*>(batch);
        auto* seen = static_cast<Seen*>(user);
        for (POSITION pos = commands->GetHeadPosition(); pos;) {
            auto* remove = dynamic_cast<CCRemoveMeasure*>(commands->GetNext(pos));
            if (!remove || phase != CMD_PHASE_PREPARE)
                continue;
            remove->SetShownEndingInRun(seen->late);
            seen->carried = remove->GetCarriedNotes(1);
        }
        return 1;
    };
    m_performance->AddCommandHandler(handler, &seen);
    Run(new CCRemoveMeasure(1, 1));
    m_performance->RemoveCommandHandlers();

    EXPECT_EQ(seen.carried, std::vector<ECBase*>{tied});
    EXPECT_FALSE(InTree(late));
    ASSERT_TRUE(InTree(tied));
    EXPECT_EQ(Seconds(tied), 4.0f);
    EXPECT_EQ(tied->GetDuration()->GetSeconds(), 1.0f);
    EXPECT_EQ(Seconds(after), 4.0f);
    EXPECT_EQ(Check(), "");
}

// A note of the measure after a run struck a hair before it moves with that
// measure; where the run began at the start of the piece, its start stops
// at zero and it keeps its end.
TEST_F(MeasureCommands, ANoteAHairBeforeARunFromTheStartKeepsItsEnd) {
    MakeStaves(1);
    MakeMeasures(3);
    auto* early = new rebar::Live<ECNote>(MCTime(3.9375f), MCTime(1.0f));
    piece::Place(early, 3.9375f, 1, 1);
    PutInto(early, Measure(1, 4.0f));   // measure 2

    Run(new CCRemoveMeasure(1, 0));
    ASSERT_TRUE(InTree(early));
    EXPECT_EQ(MeasureOf(early), 1);
    EXPECT_EQ(Seconds(early), 0.0f);
    EXPECT_EQ(early->GetDuration()->GetSeconds(), 0.9375f) << "it ends where it did";
}

// A slur and a tie drawn from before a deleted measure over notes of it let
// those notes go with it: the slur keeps the notes on either side of the
// gap; the tie, left with its first note alone, goes. No note stays held by
// a group alone (it would still play, and be saved with no place in the
// score).
TEST_F(MeasureCommands, DeletingAMeasureTakesItsNotesOutOfTheGroupsDrawnOverThem) {
    MakeStaves(1);
    MakeMeasures(3);
    const auto group = [&](ECBase* mark, std::initializer_list<ECNote*> notes) {
        piece::Place(mark, Seconds(*notes.begin()), 1, 1);
        PutInto(mark, Staff(1));
        for (ECNote* note : notes)
            mark->AddChild(note, SORTED);
        return mark;
    };
    ECNote* before = Note(1, 2.0f);
    ECNote* inside = Note(1, 6.0f);
    ECNote* after = Note(1, 10.0f);
    ECNote* tiedFrom = Note(1, 3.5f);
    ECNote* tiedInto = Note(1, 4.0f);
    ECBase* slur = group(new rebar::Live<ECSlur>, {before, inside, after});
    ECBase* tie = group(new rebar::Live<ECTie>, {tiedFrom, tiedInto});

    Run(new CCRemoveMeasure(1, 1));
    EXPECT_FALSE(InTree(inside));
    EXPECT_FALSE(InTree(tiedInto));
    ASSERT_TRUE(InTree(slur));
    EXPECT_EQ(slur->GetChildren()->GetCount(), 2);
    EXPECT_NE(slur->GetChildren()->Find(before), nullptr);
    EXPECT_NE(slur->GetChildren()->Find(after), nullptr);
    EXPECT_FALSE(InTree(tie));
    EXPECT_EQ(tiedFrom->GetParents()->GetCount(), 1) << "its measure alone";
    EXPECT_EQ(Check(), "");
}

// Measures 2 and 3 (4 to 12) go from under the slurs and ties of a staff of
// quarters: a group keeps the members that stay (before the run, after it,
// and a note held past it, which keeps its part after it) while two or more
// stay, one from inside the run then beginning at its first kept member,
// where the run began; a group left with fewer members goes and lets them
// go. A beam, its measure's, goes with it or moves with the music.
TEST_F(MeasureCommands, DeletingARunKeepsAGroupItsMembersThatStayWhileTwoStay) {
    MakeStaves(1);
    const struct {
        const char* name;
        int type;
        Times members;       // by start, in quarters; the first held `held` quarters
        float held;
        Times kept;          // the starts of the members kept; none when the group goes
    } cases[] = {
        {"a slur from the run past it", ET_SLUR, {10, 11, 12, 13}, 1, {4, 5}},
        {"a slur from a note held past the run", ET_SLUR, {11, 13}, 2, {4, 5}},
        {"a slur from the run's last beat to the next", ET_SLUR, {11, 12}, 1, {}},
        {"a slur inside the run", ET_SLUR, {5, 6, 7}, 1, {}},
        {"a slur from before the run into it", ET_SLUR, {2, 3, 4, 5}, 1, {2, 3}},
        {"a slur from the last beat before the run into it", ET_SLUR, {3, 4, 5}, 1, {}},
        {"a slur over the run", ET_SLUR, {3, 6, 13}, 1, {3, 5}},
        {"a tie from the run's last beat to the next", ET_TIE, {11, 12}, 1, {}},
        {"a tie from a note held past the run", ET_TIE, {11, 13}, 2, {4, 5}},
        {"a tie into the run", ET_TIE, {3, 4}, 1, {}},
        {"a tie over the run", ET_TIE, {3, 12}, 1, {3, 4}},
        // Beams are their measure's.
        {"a beam in the run", ET_BEAM, {8, 9}, 1, {}},
        {"a beam after the run", ET_BEAM, {13, 14}, 1, {5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run(new CCRemoveMeasure(99, 0));
        MakeMeasures(5);
        std::vector<ECNote*> quarters;
        for (int beat = 0; beat < 20; ++beat)
            quarters.push_back(Put<ECNote>(1, beat, MCTime(float(beat)), MCTime(1.0f)));
        ECBase* group = c.type == ET_SLUR  ? static_cast<ECBase*>(new rebar::Live<ECSlur>)
                        : c.type == ET_TIE ? static_cast<ECBase*>(new rebar::Live<ECTie>)
                                           : static_cast<ECBase*>(new rebar::Live<ECBeam>);
        piece::Place(group, c.members.front(), 1, 1);
        ECNote* first = quarters[static_cast<size_t>(c.members.front())];
        const MCTime held(c.held);
        first->SetDuration(&held);
        PutInto(group, c.type == ET_BEAM ? static_cast<ECBase*>(Measure(1, c.members.front())) : Staff(1));
        for (float t : c.members)
            group->AddChild(quarters[static_cast<size_t>(t)], SORTED);
        group->Ref();   // read after the removal

        Run(new CCRemoveMeasure(2, 1));
        ASSERT_EQ(Grid(), (Times{0, 4, 8, 12}));
        EXPECT_EQ(InTree(group), !c.kept.empty());
        Times kept;
        for (POSITION pos = group->GetChildren()->GetHeadPosition(); pos;)
            kept.push_back(Seconds(group->GetChildren()->GetNext(pos)));
        EXPECT_EQ(kept, c.kept);
        if (!c.kept.empty()) {
            EXPECT_EQ(Seconds(group), c.kept.front()) << "the group begins at its first member";
        }
        if (c.held > 1) {
            EXPECT_EQ(first->GetDuration()->GetSeconds(), c.held - (12 - c.members.front()));
        }
        group->Unref(1);
        EXPECT_EQ(Check(), "");
    }
}

// Measures 2 and 3 (4 to 12) go from under a chord of two notes at beat 3
// of measure 3 held four quarters, slurred from its lower note to a note at
// beat 2 of measure 4: both notes keep their part after the run, out of
// the chord, where the run began, and the slur keeps both members.
TEST_F(MeasureCommands, DeletingARunKeepsTheNotesOfAChordHeldPastIt) {
    MakeStaves(1);
    MakeMeasures(5);
    ECChord* chord = Put<ECChord>(1, 10.0f);
    std::vector<ECNote*> struck;
    for (int i = 0; i < 2; ++i) {
        auto* note = new rebar::Live<ECNote>(MCTime(10.0f), MCTime(4.0f));
        piece::Place(note, 10.0f, 1, 1);
        PutInto(note, chord);
        struck.push_back(note);
    }
    ECNote* after = Note(1, 13.0f);
    ECBase* slur = new rebar::Live<ECSlur>;
    piece::Place(slur, 10.0f, 1, 1);
    PutInto(slur, Staff(1));
    slur->AddChild(struck[0], SORTED);
    slur->AddChild(after, SORTED);
    slur->Ref();   // read after the removal

    Run(new CCRemoveMeasure(2, 1));
    ASSERT_EQ(Grid(), (Times{0, 4, 8, 12}));
    for (ECNote* note : struck) {
        ASSERT_TRUE(InTree(note));
        EXPECT_EQ(Seconds(note), 4.0f);
        EXPECT_EQ(note->GetDuration()->GetSeconds(), 2.0f);
        EXPECT_EQ(MeasureOf(note), 2);
    }
    ASSERT_TRUE(InTree(slur));
    Times kept;
    for (POSITION pos = slur->GetChildren()->GetHeadPosition(); pos;)
        kept.push_back(Seconds(slur->GetChildren()->GetNext(pos)));
    EXPECT_EQ(kept, (Times{4, 5}));
    EXPECT_EQ(Seconds(slur), 4.0f);
    slur->Unref(1);
    EXPECT_EQ(Check(), "");
}

// The last measures: an index below 0 counts from the end, an index past the
// last measure deletes the last one, a count running past the end is cut to
// the measures there are, and a count below 1 deletes nothing.
TEST_F(MeasureCommands, RunsAtTheEndAndPastItStopAtTheLastMeasure) {
    MakeStaves(1);
    const struct { int count, index; int expectedCount, expectedIndex; float start, end; Times grid; } cases[] = {
        {2, -1, 2, 3, 12.0f, 20.0f, {0, 4, 8, 12}},
        {5, 3, 2, 3, 12.0f, 20.0f, {0, 4, 8, 12}},
        {1, 99, 1, 4, 16.0f, 20.0f, {0, 4, 8, 12, 16}},
        {9, -1, 5, 0, 0.0f, 20.0f, {0}},
        {0, 1, 0, 1, -1.0f, -1.0f, {0, 4, 8, 12, 16, 20}},
    };
    for (const auto& c : cases) {
        Run(new CCRemoveMeasure(99, 0));
        MakeMeasures(5);
        ECNote* note = Note(1, 2.0f);
        auto command = RunKept(new CCRemoveMeasure(c.count, c.index));
        EXPECT_EQ(command->GetRemoveCount(), c.expectedCount) << c.count << " from " << c.index;
        EXPECT_EQ(command->GetRemoveIndex(), c.expectedIndex) << c.count << " from " << c.index;
        MCTime start;
        MCTime end;
        command->GetRemoveRegion(start, end);
        EXPECT_EQ(start.GetSeconds(), c.start) << c.count << " from " << c.index;
        EXPECT_EQ(end.GetSeconds(), c.end) << c.count << " from " << c.index;
        EXPECT_EQ(Grid(), c.grid) << c.count << " from " << c.index;
        EXPECT_EQ(InTree(note), c.start != 0.0f) << c.count << " from " << c.index;
        command.reset();
        EXPECT_EQ(Check(), "") << c.count << " from " << c.index;
    }
}

// Deleting every measure leaves an empty grid and every track: the staves
// and the wave tracks stand at time zero too, and are no music of the run.
TEST_F(MeasureCommands, DeletingEveryMeasureKeepsTheTracks) {
    MakeStaves(2);
    ECTrack* wave = m_conductor->GetTrack(TRACK_WAVE, 1, 1);
    ASSERT_NE(wave, nullptr);
    MakeMeasures(3);
    Note(1, 0.0f);
    Note(2, 9.0f);

    Run(new CCRemoveMeasure(3, 0));
    EXPECT_EQ(Grid(), (Times{0}));
    EXPECT_EQ(m_conductor->GetMaxTrackNumber(TRACK_STAFF), 2);
    EXPECT_EQ(m_conductor->GetTrack(TRACK_WAVE, 1, 0), wave);
    EXPECT_TRUE(InTree(wave));
    EXPECT_TRUE(InTree(Staff(2)));
    EXPECT_EQ(Check(), "");

    MakeMeasures(2);   // the grid grows again
    EXPECT_EQ(Grid(), (Times{0, 4, 8}));
    EXPECT_EQ(Check(), "");
}

// Measure commands gathered while the piece records run when the recording
// stops, each on the piece as the commands before it left it: two runs
// removed and a measure added after them, queued and then run all at once,
// or handed to the manager as one batch, leave the piece as when run one by
// one (the second removal takes the measure that is second once the first
// has gone, and no measure it takes out stays in the grid).
enum class InTurn { OneByOne, QueuedWhileRecording, HandedOverAsOneBatch };
class MeasureCommandsInTurn : public RebarTest, public ::testing::WithParamInterface<InTurn> {};

TEST_P(MeasureCommandsInTurn, EndAsWhenRunOneByOne) {
    MakeStaves(2);
    MakeMeasures(6);
    ECNote* notes[6] = {};
    for (int bar = 0; bar < 6; ++bar)
        notes[bar] = Note(1 + bar % 2, 4.0f * bar + 1.0f);
    const std::vector<CCBase*> commands = {new CCRemoveMeasure(1, 0), new CCRemoveMeasure(1, 1),
                                           new CCAddMeasure(1, 1)};
    if (GetParam() == InTurn::OneByOne) {
        for (CCBase* command : commands)
            Run(command);
    } else {
        m_performance->SetCommandRate(1000000);   // the queue waits until the rate goes
        for (CCBase* command : commands)
            ASSERT_EQ(MCCommandMgr::ApplyCommand(command, m_performance), 1);
        messaging_test::PumpPending();
        MCCommandList batch(10);
        if (GetParam() == InTurn::HandedOverAsOneBatch)
            m_performance->GetCommandMgr()->GetCommandTimer()->TakeCommands(batch);
        m_performance->SetCommandRate(0);   // the recording stops: the queue runs
        if (!batch.IsEmpty())
            m_performance->GetCommandMgr()->OnCommand(batch);
        messaging_test::PumpPending();
    }
    EXPECT_EQ(Grid(), (Times{0, 4, 8, 12, 16, 20}));
    const struct { ECBase* note; bool kept; float time; int measure; } cases[] = {
        {notes[0], false, 0, 0}, {notes[1], true, 1.0f, 1}, {notes[2], false, 0, 0},
        {notes[3], true, 9.0f, 3}, {notes[4], true, 13.0f, 4}, {notes[5], true, 17.0f, 5},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(InTree(c.note), c.kept) << c.time;
        if (c.kept) {
            EXPECT_EQ(Seconds(c.note), c.time);
            EXPECT_EQ(MeasureOf(c.note), c.measure) << c.time;
        }
    }
    // Every measure the grid holds is in the tree, where the grid has it.
    for (int track = TRACK_CONDUCTOR; track <= 2; ++track)
        for (int number = 1; number <= 5; ++number) {
            ECMeasure* measure = m_conductor->GetMeasure(track, number);
            ASSERT_NE(measure, nullptr) << track << ": " << number;
            EXPECT_TRUE(InTree(measure)) << track << ": " << number;
            EXPECT_EQ(Seconds(measure), 4.0f * (number - 1)) << track << ": " << number;
        }
    EXPECT_EQ(Check(), "");
}

INSTANTIATE_TEST_SUITE_P(Measures, MeasureCommandsInTurn,
                         ::testing::Values(InTurn::OneByOne, InTurn::QueuedWhileRecording,
                                           InTurn::HandedOverAsOneBatch),
                         [](const ::testing::TestParamInfo<InTurn>& info) {
                             switch (info.param) {
                             case InTurn::OneByOne: return std::string("OneByOne");
                             case InTurn::QueuedWhileRecording: return std::string("QueuedWhileRecording");
                             default: return std::string("HandedOverAsOneBatch");
                             }
                         });

}  // namespace
