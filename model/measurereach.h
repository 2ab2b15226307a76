// How far a piece's measures reach to hold what sounds in it: a read file's
// measures reach its last tick, and an edit that makes a note sound past the
// last bar line adds measures by the same rule.
#pragma once

#include "model/time.h"

#include <cstdint>

// The latest time, in quarter notes, that copied music reaches, and the
// farthest past the last bar line an edit adds measures to hold it: 2^16
// quarters (16,384 bars of 4/4, over nine hours at 120 beats a minute). Up
// to it a time's float holds every tick at the notation's 256 a quarter;
// past it ticks round away. Copied data reaching further is damaged (the
// clipboard reader refuses it), and so is an edit's note sounding further
// past the end (no measures are added for it).
inline constexpr float kLongestPaste = 65536.0f;

// The time of the last tick of a span `ticks` long (at `ppq` a quarter)
// from `from`: the measures that hold the span reach it. The span's end is
// where it stops, not a moment in it, so a span ending on a bar line closes
// the measure before it rather than opening one after. A span of no tick
// (or no ppq) answers its start.
MCTime LastTickOf(const MCTime& from, int64_t ticks, int ppq);
