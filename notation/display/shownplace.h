// Where the page shows a note's time. A played note struck a few ticks
// before its bar line belongs to the bar after: its measure holds it and
// draws it at its start, though the note keeps the time it was struck at.
// A mark that stands on such a note (a dynamic, a trill, a slur's or a
// pedal mark's start) keeps that time too, and is placed from the time the
// note is shown at, so that it stands in the note's bar, system and column.
//
// User-interface thread.
#pragma once

#include "model/time.h"

#include <optional>

class ECBase;
class ECConductor;

// The staff measure a note, chord or grace note stands in: through its
// chord, tuplet or a grace note's main note, never through a slur, tie or
// beam drawn over it (a slur over both staves hangs under its first note's
// staff). Null for one no measure holds.
ECBase* StandingMeasure(ECBase* note);

// The time the note (or chord) is drawn at: its own, or its measure's start
// when that is later.
MCTime ShownTime(ECBase* note);

// The time a note struck at `time` on staff `track` (from 1) is drawn at:
// the next measure's start when that measure holds a note or chord of the
// staff struck at `time` (a tuplet's too), before its bar line; else `time`
// itself.
MCTime ShownTimeOn(ECConductor* conductor, int track, const MCTime& time);

// The times the page shows a staff mark under notes over (a dynamic, a
// hairpin): from where it shows the note struck at the mark's time
// (ShownTimeOn) to the mark's end, its time plus its length when it has
// one, never before that start.
void ShownReachOn(ECConductor* conductor, int track, ECBase* mark, MCTime* start, MCTime* end);

// Where the notation of staff measure `measure` put the note or chord
// struck at `time` (or the chord holding a note struck then): its start in
// ticks from the measure's, 256 a quarter. A played note is rounded to a
// mark of the grid, which need not be the mark nearest its time: struck
// halfway between two, it may stand on the later. None where the measure
// holds no note struck then, or has not notated it.
std::optional<int> NotatedTickOf(ECBase* measure, const MCTime& time);
