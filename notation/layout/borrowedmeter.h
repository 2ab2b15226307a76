// The meter of a borrowed division (a tuplet's grid) inside a measure's
// meter, as the ruler and the tuplet display both read it.
#pragma once

class ECMeter;

// Fills `result` with the meter of a borrowed division inside `meter`: a is
// the plain base and b the borrowed base in ticks, c the tuplet unit (the
// grid), d the stress size in units (-1: the borrowed units per plain base).
// Answers 1 when `result` was set; 0, leaving it untouched, when d, c or the
// meter's denominator is 0, when the borrowed base holds no whole unit, or
// when the meter does not fit a fraction.
int MakeBorrowedMeter(ECMeter* meter, ECMeter* result, int a, int b, int c, int d);
