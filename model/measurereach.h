// How far a piece's measures reach to hold what sounds in it: a read file's
// measures reach its last tick, and an edit that makes a note sound past the
// last bar line adds measures by the same rule.
#pragma once

#include "model/time.h"

#include <cstdint>

// The time of the last tick of a span `ticks` long (at `ppq` a quarter)
// from `from`: the measures that hold the span reach it. The span's end is
// where it stops, not a moment in it, so a span ending on a bar line closes
// the measure before it rather than opening one after. A span of no tick
// (or no ppq) answers its start.
MCTime LastTickOf(const MCTime& from, int64_t ticks, int ppq);
