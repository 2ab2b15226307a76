// Where the page draws a staff's note heads, rests and the marks that stand
// on notes, read by features two layouts of the same notes share: the bar
// an element is drawn over (the staff measure whose frame holds its middle,
// on its system), and its frame (a head's own box, without its stem) from
// the x where that bar shows its time (a whole rest that stands for its bar,
// centred in it: from the middle of the bar's music) and from the y of that
// bar's staff measure (view units). So the page after an edit, which refits
// the measures it touched in place, can be held to a fresh notation of the
// same piece (saved, read back and notated whole), whatever widths the
// measures have there; and a mark that stands on notes (a dynamic or a
// syllable under a note, a slur over notes, a trill over a chord) can be
// held to the place the page draws its notes at.
//
// User-interface thread (the test's).
#pragma once

#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ECBase;
class ECConductor;
class ECPerformance;

namespace drawn_places {

// Where the page shows a note, a rest or a chord: its measure's time plus
// its notated start there (a note struck a little before a bar line is shown
// in the bar after it), ticks at 256 a quarter; its own time where it is not
// notated.
int ShownStart(ECBase* element);

// A head or a rest as drawn.
struct Drawn {
    int type = 0;   // ET_NOTE or ET_REST
    int staff = 0;  // its staff's number, from 1
    int ticks = 0;  // where the page shows it (ShownStart)
    int key = 0;    // a note's key (a tied part's, its chain's); a rest's voice
    int value = 0;  // a rest's value in ticks (a whole rest filling a bar, the bar's); 0 for a head
    int degree = 0; // a head's staff degree as spelled (octave x 7 + letter); 0 for a rest
    int step = 0;   // the height of a staff step at a head, view units
    bool drawn = false;
    int bar = 0;  // the bar it is drawn over; 0 over none
    CRect frame;  // from its bar's x of its time (a whole rest filling it: its music's middle) and its staff measure's y
    // A rest in a placed beam: how far it stands from the beam's line at its
    // time, toward the beam (negative past it); INT_MIN for any other.
    int beamGap = INT_MIN;
    int hand = 0;   // a head's staff of a grand staff's two: 1 the upper (voices 1-4), 2 the lower; 0 for a rest
};

// The heads and rests of every staff, in staff, time, type and key order.
std::vector<Drawn> HeadsAndRests(ECPerformance* performance);

// Every staff measure as {number, the y of its system}: two layouts draw
// alike only where they break the measures into systems alike.
std::vector<std::pair<int, int>> Systems(ECConductor* conductor);

// The bars holding a head two layouts spell otherwise (G sharp for A flat:
// a note keeps the spelling it was given, a fresh notation spells it from
// its neighbours, the first notes of its voice's next bar among them), by
// {staff, bar}: the height of a staff step there and the most steps such a
// head stands apart. What stands over or under that head follows it.
struct Respelled {
    int step = 0;
    int steps = 0;
};
using RespelledBars = std::map<std::pair<int, int>, Respelled>;
RespelledBars SpelledOtherwise(std::vector<Drawn> shown, std::vector<Drawn> fresh);

// The bars where the two layouts draw a voice's silence in other rests, as
// SameHeadsAndRests lets them (a rest the user placed divides a silence
// until a fresh notation makes its rests anew, and two voices' rests that
// no longer meet are no longer shown as one), by {staff, bar}: how far
// those rests' reach differs there, at the most, below or above (view
// units). What stands under or over them stands as much lower or higher.
// Only bars where both sides draw such rests are listed.
std::map<std::pair<int, int>, int> RestedOtherwise(std::vector<Drawn> shown, std::vector<Drawn> fresh);

// Success when every head and rest `fresh` draws is drawn in `shown` over
// the same bar, and, where the two layouts break the measures into systems
// alike, each edge of its frame within `tolerance` view units of it; else a
// failure naming each that differs, with both places. Of heads alike in key
// and time (a chord striking one key twice), each meets the one drawn like
// it; a head spelled otherwise there (G sharp for A flat: the notation
// keeps a note's spelling, so the two may differ) stands as many staff
// steps higher or lower. A rest is met by a rest of its voice, start and
// value; in a bar holding a head spelled otherwise, it may stand whole
// spaces higher or lower (clearing a beam or a head that stands a step
// otherwise). A voice's silence divided into other rests on the two sides
// (a rest the user placed divides it until a fresh notation makes its rests
// anew) is no difference where the rests that meet none fill the same
// ticks on both.
::testing::AssertionResult SameHeadsAndRests(std::vector<Drawn> shown,
                                             const std::vector<std::pair<int, int>>& shownSystems,
                                             std::vector<Drawn> fresh,
                                             const std::vector<std::pair<int, int>>& freshSystems, int tolerance);

// Success when every head stands on its own staff: in each system, the
// heads of one staff of a grand staff's two (of a lone staff) stand each
// at the height of its degree from one and the same place, within a staff
// step (`systems` as Systems gives them for the layout `drawn` is of); else
// a failure naming each system's heads that stand apart from the others
// of their staff, with how far.
::testing::AssertionResult HeadsOnTheirStaves(const std::vector<Drawn>& drawn,
                                              const std::vector<std::pair<int, int>>& systems);

// Success when every mark that stands on notes is drawn over the bar and
// system of its notes and in their column: a dynamic's or a syllable's
// frame over its note's head (its note struck at its time), each end of a
// slur over the heads of its first and last notes, a trill over its chord's
// heads, each within `slack` view units of them (a mark anywhere between the
// staves of the systems either side of its notes' system stands on that
// system, however near the next it is lifted); else a failure naming each
// mark that stands elsewhere.
::testing::AssertionResult MarksOnTheirNotes(ECPerformance* performance, int slack);

}  // namespace drawn_places
