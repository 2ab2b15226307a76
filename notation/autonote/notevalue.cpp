// ANNote: the measure pass, the walk over the metric levels, the value rules
// and grace notes. Cutting, tying and moving: notevalue_split.cpp.
#include "notation/autonote/notevalue.h"

#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/plugin.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/tuplet.h"
#include "notation/layout/digits.h"
#include "notation/display/dirtyrect.h"

#include <mutex>
#include <vector>

namespace {

// Every start and length in this file, of notes and of tuplets alike, is read in this one scale,
// so they compare directly.
constexpr int OWN_SCALE = DCctTuplet::TICKS_OWN;
// A grace note's value: one alone is an eighth, two or three sixteenths,
// more are thirty-seconds, or half the main note's value under a sixteenth.
constexpr WORD kSingleGrace = 128;
constexpr WORD kFewGraces = 64;
constexpr WORD kManyGraces = 32;
// Four or more graces count as many; two or three keep kFewGraces.
constexpr int kFewestMany = 4;
// A main value above 63 gives kManyGraces; at or below it gives its half, e.g. 32 gives 16.
constexpr WORD kShortestMainForMany = 63;

bool IsRest(ECBase* element) {
    return element && element->GetClassType() == ET_REST;
}

bool IsSimpleMeter(ECMeter* meter) {
    return meter && meter->GetMeterType() <= 2;
}

DCctNotate* NotateOf(ECBase* element, int create) {
    return element ? dynamic_cast<DCctNotate*>(element->GetData(DK_NOTATION, create)) : nullptr;
}

// The staff measure holding a tuplet, or null.
ECBase* MeasureOf(ECBase* tuplet) {
    // Parents are scanned from the head, so the first listed measure parent is returned.
    MCEventList* parents = tuplet->GetParents();
    for (POSITION pos = parents->GetHeadPosition(); pos;) {
        ECBase* parent = parents->GetNext(pos);
        if (parent->GetClassType() == ET_MEASURE)
            return parent;
    }
    return nullptr;
}

// The notes among a parent's children and those of its chords, by time.
void FlattenList(ECBase* parent, MCEventList& notes) {
    // Only one level of chords is opened; rests and every other kind of child are skipped, so a
    // group yields notes only.
    MCEventList* children = parent->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() == ET_NOTE) {
            notes.AddEvent(child, SORTED);
        } else if (child->GetClassType() == ET_CHORD) {
            MCEventList* chordNotes = child->GetChildren();
            for (POSITION at = chordNotes->GetHeadPosition(); at;) {
                ECBase* note = chordNotes->GetNext(at);
                if (note->GetClassType() == ET_NOTE)
                    notes.AddEvent(note, SORTED);
            }
        }
    }
}

}  // namespace

// ---- lengths and dots ------------------------------------------------------------

int ANNote::Dotted(unsigned ticks) {
    // With p the base from HighestPowerOfTwo, p·3/2 has one dot and p·7/4 two: for p = 64, 96
    // gives 1, 112 gives 2, 80 gives 0.
    const unsigned p = static_cast<unsigned>(HighestPowerOfTwo(static_cast<int>(ticks), 0));
    if (p == 0 || p > LONGEST_DOTTED_BASE)
        return 0;
    if (ticks == p + p / 2)
        return 1;
    if (ticks == p + p / 2 + p / 4)
        return 2;
    return 0;
}

// Inverts the dotting: one dot 96 → 64, two dots 112 → 64, three dots 120 → 64; integer division
// drops any fraction.
unsigned ANNote::UndottedValue(unsigned ticks, int dots) {
    switch (dots) {
    case 1:
        return ticks * 2 / 3;
    case 2:
        return ticks * 4 / 7;
    case 3:
        return ticks * 8 / 15;
    default:
        return ticks;
    }
}

// Null and types 0 to 2 dot notes only, 5 and 6 take the stress rule; any other type takes it only
// when its pulse is exactly `resolution` ticks.
int ANNote::DotRuleForMeter(ECMeter* meter, uint16_t resolution) {
    if (!meter)
        return DOTS_NOTES;
    switch (meter->GetMeterType()) {
    case 0:
    case 1:
    case 2:
        return DOTS_NOTES;
    case 5:
    case 6:
        return DOTS_STRESS;
    default:
        return meter->GetPulseTicks(TICKS_PER_QUARTER) == resolution ? DOTS_STRESS : DOTS_ALL;
    }
}

// ---- the measure pass ----------------------------------------------------------------

void ANNote::DoMeasure(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECMeter* meter) {
    // A missing staff, measure or meter does nothing and leaves every member as it was.
    if (!staff || !measure || !meter)
        return;
    SetConductor(conductor);
    // m_resolution changes only when the measure has display data and the ruler's value is
    // non-zero; otherwise an earlier call's value stays.
    if (auto* display = dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0))) {
        const WORD resolution = display->GetRuler().GetResolution(MCRuler::ACTIVE_GROUP);
        if (resolution != 0)
            m_resolution = resolution;
    }
    m_pStaff = staff;
    m_pMeter = meter;
    MCTime measureTime = *measure->GetTime();
    auto inRange = [&](ECBase* note) {
        const MCTime* time = note->GetTime();
        return m_timeRangeStart <= *time && *time <= m_timeRangeEnd;
    };

    // Values the notes of `group` (the measure or a tuplet) in `groupMeter`,
    // within [start, end] of a tuplet when given.
    auto valueGroup = [&](ECBase* group, ECMeter* groupMeter, uint16_t* start, uint16_t* end) {
        MCEventList notes;   // holds each note while the walk relinks it
        FlattenList(group, notes);
        for (POSITION pos = notes.GetHeadPosition(); pos;) {
            ECBase* note = notes.GetNext(pos);
            // Notation data is looked up, not made: a note without it, or outside the inclusive
            // time range, is skipped, graces and all.
            DCctNotate* display = NotateOf(note, 0);
            if (!display || !inRange(note))
                continue;
            // Only value-dirty notes are walked; grace values below are set for every note that
            // passes the checks.
            if (display->ValueDirty()) {
                // The walk may point its reference at a later part; this copy keeps `display` on
                // the note whose flag is cleared.
                DCctNotate* walked = display;
                // A note moved on into the next measure is valued there.
                if (DoMeasureDivisions(walked, groupMeter, measure, measureTime, 1, start, end) != VALUE_AFTER)
                    display->SetValueDirty(0);
            }
            DoGraceNote(note, display);
        }
    };
    // The measure goes first, in its own meter with no tuplet bounds, so the walk spans tick 0 to
    // the bar line.
    valueGroup(measure, meter, nullptr, nullptr);

    // Tuplets are gathered now: the walk above may have made or filled some.
    // A note of a tuplet reaching past its end goes on in a copy of it,
    // which is valued in this run too: gathered again until none is new.
    MCEventList tuplets;   // holds each tuplet gathered
    for (bool more = true; more;) {
        MCEventList gathered;
        MCEventList* children = measure->GetChildren();
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* child = children->GetNext(pos);
            // Find against `tuplets` keeps a tuplet from being valued twice across rounds.
            if (child->GetClassType() == ET_TUPLET && !tuplets.Find(child)) {
                tuplets.AddEvent(child, UNSORTED);
                gathered.AddEvent(child, UNSORTED);
            }
        }
        for (POSITION pos = gathered.GetHeadPosition(); pos;) {
            ECBase* tuplet = gathered.GetNext(pos);
            auto* tupletDisplay = dynamic_cast<DCctTuplet*>(tuplet->GetData(DK_NOTATION, 0));
            if (!tupletDisplay)
                continue;
            // The tuplet's span becomes the walk's bounds; its notes are valued in the meter it
            // borrows from the measure's, and one with none is skipped.
            uint16_t start = tupletDisplay->GetTickStart(OWN_SCALE);
            uint16_t end = static_cast<uint16_t>(start + tupletDisplay->GetTickDuration(OWN_SCALE));
            ECMeter borrowed;
            if (!tupletDisplay->GetBorrowedMeter(meter, &borrowed))
                continue;
            valueGroup(tuplet, &borrowed, &start, &end);
        }
        more = !gathered.IsEmpty();
    }
    m_pStaff = nullptr;
    m_pMeter = nullptr;
}

// Notation data is made if absent; e.g. 96 ticks with base 64 set value 64 and one dot, and the
// time is marked dirty.
void ANNote::SetValue(ECNote* note, uint16_t ticks) {
    DCctNotate* display = NotateOf(note, 1);
    if (!display)
        return;
    display->SetTickDuration(ticks);
    SetNoteValue(note, display, Dotted(ticks));
    display->SetTimeDirty(1);
}

// ---- the walk ------------------------------------------------------------------------

int ANNote::DoMeasureDivisions(DCctNotate*& display, ECMeter* meter, ECBase* measure, MCTime& measureTime,
                               int markRemainder, uint16_t* tupletStart, uint16_t* tupletEnd) {
    // Returns a VALUE_ result; `display` may come back pointing at a later part of the element.
    ECBase* element = display ? display->GetOwner() : nullptr;
    // A caller may hand in an element's tuplet as its parent: parts and
    // moves are placed from the tuplet's measure.
    if (measure && measure->GetClassType() == ET_TUPLET)
        measure = MeasureOf(measure);
    if (!element || !meter || !measure)
        return VALUE_SPLIT_FAILED;
    Walk walk;
    walk.element = element;
    walk.display = display;
    walk.meter = meter;
    walk.measure = measure;
    walk.measureTime = measureTime;
    walk.measureEnd = meter->GetTicksPerMeasure(TICKS_PER_QUARTER);
    walk.inTuplet = tupletStart != nullptr;
    // Outside a tuplet the bounds are 0 and the measure's length, so the stress loop's tuplet
    // checks pass every stress.
    walk.tupletStart = tupletStart ? *tupletStart : 0;
    walk.tupletEnd = tupletEnd ? *tupletEnd : walk.measureEnd;

    // The first test spans the tuplet start to the bar line, not the tuplet end, so it only
    // catches notes crossing or past the bar.
    Division division;
    division.a = walk.tupletStart;
    division.b = walk.measureEnd;
    const int s = display->GetTickStart(OWN_SCALE);
    // A rest starting at tick 0 of a simple meter may be dotted at this level; otherwise only
    // notes may.
    division.dotMode = IsRest(element) && IsSimpleMeter(meter) && s == 0 ? DOTS_ALL : DOTS_NOTES;
    ECBase* remainder = nullptr;
    int result = DoNoteValue(division, walk, remainder);
    // Only the outermost call passes markRemainder 1; the inner call below passes 0.
    if (result == VALUE_SPLIT && markRemainder == 1)
        if (DCctNotate* later = NotateOf(remainder, 0))
            later->SetTimeDirty(1);   // the next run reads it again in its new measure

    switch (result) {
    case VALUE_FINER:
        result = DoStressDivisions(walk);
        break;
    case VALUE_SPLIT: {
        DCctNotate* first = display;
        // The first part now ends at the bar line and is valued again; a copy of the pointer keeps
        // `display` from moving.
        DoMeasureDivisions(first, meter, measure, measureTime, 0, tupletStart, tupletEnd);
        ECMeter* nextMeter = nullptr;
        // The remainder is carried into the following measure in that measure's meter; with no
        // following measure it is released.
        ECMeasure* next = NextMeasure(measure, measureTime, nextMeter);
        if (next && nextMeter) {
            DoSplit(element, remainder, next, nextMeter, StaffOf(measure), 1);
            display = NotateOf(remainder, 0);
        } else {
            remainder->Unref(1);   // nowhere to go: dropped
        }
        break;
    }
    case VALUE_AFTER:
        DoMove(walk);
        break;
    default:
        break;
    }
    if (result != VALUE_SPLIT)
        display = walk.display;
    return result;
}

// Stresses lie end to end from tick 0: lengths 192 and 192 give 0–192 and 192–384. The first
// division that settles, fails or holds the element ends the loop.
int ANNote::DoStressDivisions(Walk& walk) {
    ECMeter* meter = walk.meter;
    const int stresses = meter->GetStressPulsesPerMeasure();
    int result = VALUE_FINER;
    int a = 0;
    for (int i = 0; i < stresses; ++i) {
        const int length = meter->GetStressTicks(i, TICKS_PER_QUARTER);
        Division division;
        division.a = a;
        division.b = a + length;
        a = division.b;
        // A stress starting before the tuplet start is passed over even if it overlaps the tuplet;
        // one at or past its end stops the walk.
        if (division.a < walk.tupletStart)
            continue;
        if (division.a >= walk.tupletEnd)
            break;
        const int s = walk.display->GetTickStart(OWN_SCALE);
        // A rest from the stress's own start in a simple meter may be dotted at all; otherwise the
        // meter's rule applies.
        division.dotMode = IsRest(walk.element) && IsSimpleMeter(meter) && s == division.a
                               ? DOTS_ALL
                               : DotRuleForMeter(meter, m_resolution);
        division.syncopation = 1;
        bool done = false;
        result = TestDivision(walk, Level::Stress, i, division, done);
        if (done)
            return result;
    }
    return result;
}

int ANNote::DoPulseDivisions(Walk& walk, int stress, int a, int length) {
    // No pulses means no finer level: VALUE_SETTLED is returned without setting a value.
    const int pulses = walk.meter->GetPulsesPerStress(stress);
    if (pulses == 0)
        return VALUE_SETTLED;
    // A 192 stress of 3 pulses gives 0–64, 64–128 and 128–192 from a; remainder ticks of the
    // division fall in no pulse.
    const int pulse = length / pulses;
    int result = VALUE_FINER;
    for (int i = 0; i < pulses; ++i) {
        Division division;
        division.a = a + i * pulse;
        division.b = division.a + pulse;
        division.dotMode = DOTS_ALL;
        division.syncopation = 1;
        // Compound and irregular meters take any plain value inside a pulse,
        // a rest only from a pulse's start (the quarter rest after an
        // eighth in 6/8 stays whole).
        const int s = walk.display->GetTickStart(OWN_SCALE);
        division.lenient = !IsSimpleMeter(walk.meter) && (!IsRest(walk.element) || s == division.a);
        bool done = false;
        result = TestDivision(walk, Level::Pulse, i, division, done);
        if (done)
            return result;
    }
    return result;
}

int ANNote::DoSubPulseDivisions(Walk& walk, int n, int a) {
    // With m_resolution 16, a 64 span halves to 32s, then 16s, then 8s, which are not halved
    // again.
    if (n < m_resolution)
        return VALUE_SETTLED;
    const int half = n / 2;
    int result = VALUE_FINER;
    for (int i = 0; i < 2; ++i) {
        Division division;
        division.a = a + i * half;
        division.b = division.a + half;
        division.dotMode = DOTS_NOTES;
        division.syncopation = 1;
        bool done = false;
        result = TestDivision(walk, Level::SubPulse, i, division, done);
        if (done)
            return result;
    }
    return result;
}

int ANNote::GoFiner(Walk& walk, Level level, int index, const Division& division) {
    switch (level) {
    case Level::Stress:
        return DoPulseDivisions(walk, index, division.a, division.b - division.a);
    case Level::Pulse:
    case Level::SubPulse:
        return DoSubPulseDivisions(walk, division.b - division.a, division.a);
    }
    return VALUE_FINER;
}

// `done` tells the caller's loop to stop; VALUE_SPLIT with `done` unset lets the loop carry the
// remainder to the next division.
int ANNote::TestDivision(Walk& walk, Level level, int index, const Division& division, bool& done) {
    ECBase* remainder = nullptr;
    const int result = DoNoteValue(division, walk, remainder);
    switch (result) {
    case VALUE_SETTLED:
    case VALUE_SPLIT_FAILED:
        done = true;
        return result;
    case VALUE_FINER:
        // The element lies inside this division: no other one of the level holds it.
        done = true;
        return GoFiner(walk, level, index, division);
    case VALUE_SPLIT: {
        // The first part now ends at b and settles or goes finer here; element and display are
        // restored since that call may move them.
        ECBase* first = walk.element;
        DCctNotate* firstDisplay = walk.display;
        bool ignored = false;
        TestDivision(walk, level, index, division, ignored);   // the first part now ends at b
        walk.element = first;
        walk.display = firstDisplay;
        // DoSplit with 0 keeps the remainder in this measure; a return of 1 ends the division as
        // settled.
        if (DoSplit(first, remainder, walk.measure, walk.meter, StaffOf(walk.measure), 0) == 1) {
            done = true;
            return VALUE_SETTLED;
        }
        // A remainder starting at or past b returns VALUE_SPLIT, so the next division of the level
        // takes it.
        walk.element = remainder;
        walk.display = NotateOf(remainder, 0);
        // A rest cut at a plain length may go on inside the same division.
        if (walk.display && walk.display->GetTickStart(OWN_SCALE) < division.b)
            return TestDivision(walk, level, index, division, done);
        return result;
    }
    case VALUE_AFTER:
        // Only a note past the bar line leaves; any other goes on to the next stress.
        if (level == Level::Stress && DoMove(walk)) {
            done = true;
            return result;
        }
        return result;
    default:
        return result;
    }
}

// ---- the rules -------------------------------------------------------------------------

bool ANNote::PowerOfTwoRule(int s, int t, const Division& division) const {
    if (!IsPowerOfTwo(t))
        return false;
    // A 128 in 0–192 settles from 0 but not from 64, unless the division is lenient or 128 equals
    // m_resolution.
    return division.lenient || (s == division.a && s + t <= division.b) || t == m_resolution;
}

bool ANNote::SyncopationRule(ECBase* element, int s, int t, const Division& division) const {
    if (IsRest(element) || !IsPowerOfTwo(t))
        return false;
    // Notes only: the gap before or after the element must be half its length; in 0–128, a 64 from
    // 32 qualifies.
    return (s - division.a) * 2 == t || (division.b - s - t) * 2 == t;
}

int ANNote::DotRule(ECBase* element, int s, int t, const Division& division) const {
    const int dots = Dotted(static_cast<unsigned>(t));
    if (dots == 0)
        return -1;
    if (division.lenient)
        return dots;
    if (s + t > division.b)
        return -1;
    const int a = division.a;
    // One dot may start at a, a third of its length past a, or end at b: a 96 in 0–192 fits from
    // 0, 32 or 96.
    if (dots == 1)
        return s == a || s == a + t / 3 || s + t == division.b ? dots : -1;
    // Double dots: a rest only from a; a note also from a + t/7, so a 112 from 0 or 16.
    if (IsRest(element))
        return s == a ? dots : -1;
    return s == a || s == a + t / 7 ? dots : -1;
}

int ANNote::DotRuleForStress(ECBase* element, int s, int t, const Division& division) const {
    const int dots = Dotted(static_cast<unsigned>(t));
    if (dots == 0)
        return -1;
    if (division.lenient)
        return dots;
    if (s + t > division.b)
        return -1;
    // Under the stress rule any fitting single dot or dotted note passes; only a double-dotted
    // rest must start at a.
    if (dots == 1 || !IsRest(element))
        return dots;
    return s == division.a ? dots : -1;
}

// The first matching rule wins: grace length, start before a, plain power of two, dots,
// syncopation, then a cut or a direction.
int ANNote::DoNoteValue(const Division& division, Walk& walk, ECBase*& remainder) {
    ECBase* element = walk.element;
    DCctNotate* display = walk.display;
    remainder = nullptr;
    if (!element || !display)
        return VALUE_SPLIT_FAILED;
    const int s = display->GetTickStart(OWN_SCALE);
    const int t = display->GetTickDuration(OWN_SCALE);
    const int a = division.a;
    const int b = division.b;

    // A grace length.
    if (t == 0) {
        SetNoteValue(element, display, 0);
        return VALUE_SETTLED;
    }
    if (s < a)
        return VALUE_SETTLED;   // left to the division that holds its start
    if (PowerOfTwoRule(s, t, division)) {
        SetNoteValue(element, display, 0);
        return VALUE_SETTLED;
    }
    const bool note = !IsRest(element);
    int dots = -1;
    // Under DOTS_NOTES and DOTS_STRESS a rest is never dotted; only DOTS_ALL tests rests.
    if (division.dotMode == DOTS_ALL)
        dots = DotRule(element, s, t, division);
    else if (division.dotMode == DOTS_NOTES && note)
        dots = DotRule(element, s, t, division);
    else if (division.dotMode == DOTS_STRESS && note)
        dots = DotRuleForStress(element, s, t, division);
    if (dots > 0) {
        SetNoteValue(element, display, dots);
        return VALUE_SETTLED;
    }
    if (division.syncopation && SyncopationRule(element, s, t, division)) {
        SetNoteValue(element, display, 0);
        return VALUE_SETTLED;
    }
    if (division.lenient && !note) {
        // A lenient rest of irregular length is cut after its base: with base 64, an 80 from s is
        // cut at s + 64.
        remainder = SplitNote(element, s + HighestPowerOfTwo(t, 0), walk.measureTime);
        return remainder ? VALUE_SPLIT : VALUE_SPLIT_FAILED;
    }
    // An element crossing b is cut at b: a 64 from 160 across 192 is cut at 192.
    if (s < b && b < s + t) {
        remainder = SplitNote(element, b, walk.measureTime);
        return remainder ? VALUE_SPLIT : VALUE_SPLIT_FAILED;
    }
    if (s >= a && s + t <= b)
        return VALUE_FINER;
    // An element starting at or after b belongs to a later division.
    if (s >= b)
        return VALUE_AFTER;
    return VALUE_BEFORE;
}

// ---- values ----------------------------------------------------------------------------

void ANNote::SetNoteValue(ECBase* element, DCctNotate* display, int dots) {
    // The stored value is the undotted length: 96 with one dot stores 64.
    const unsigned t = display->GetTickDuration(OWN_SCALE);
    display->SetValue(static_cast<WORD>(UndottedValue(t, dots)), 0);
    SetDots(element, dots);
    display->SetValueDirty(0);
}

void ANNote::SetDots(ECBase* element, int dots) {
    // A dot child left from an earlier valuation is reused or taken away, so
    // that an element never shows two.
    MCEventList* children = element->GetChildren();
    const POSITION found = children ? children->FindEvent(ET_DOT) : nullptr;
    auto* dot = found ? static_cast<ECDot*>(children->GetAt(found)) : nullptr;
    if (dots == 0 && !dot)
        return;
    // When a performance is set its lock covers the child change and the update list; with none
    // the change runs unlocked.
    std::unique_lock<CCriticalSection> lock;
    if (m_pPerformance)
        lock = std::unique_lock<CCriticalSection>(m_pPerformance->GetLock());
    if (dots == 0) {
        element->RemoveChild(dot, 1);
        return;
    }
    if (!dot) {
        dot = new ECDot(static_cast<unsigned char>(dots));
        element->AddChild(dot, SORTED);
    } else {
        dot->SetDotType(static_cast<unsigned char>(dots));
    }
    // The dot gets notation data made if absent, then joins m_pUpdate when one is set.
    dot->GetData(DK_NOTATION, 1);
    if (m_pUpdate)
        m_pUpdate->AddEvent(dot);
}

void ANNote::DoGraceNote(ECBase* element, DCctNotate* display) {
    MCEventList* children = element->GetChildren();
    if (!children)
        return;
    std::vector<ECBase*> graces;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() == ET_GRACENOTE)
            graces.push_back(child);
    }
    if (graces.empty())
        return;
    WORD value = kFewGraces;
    if (graces.size() == 1) {
        value = kSingleGrace;
    } else if (graces.size() >= kFewestMany) {
        const WORD main = display->GetValue();
        value = main > kShortestMainForMany ? kManyGraces : static_cast<WORD>(main / 2);
    }
    for (ECBase* grace : graces) {
        DCctNotate* graceDisplay = NotateOf(grace, 1);
        // Graces already at the value are left as they are, dirty flag included.
        if (!graceDisplay || graceDisplay->GetValue() == value)
            continue;
        graceDisplay->SetValue(value, 0);
        graceDisplay->SetValueDirty(0);
    }
}
