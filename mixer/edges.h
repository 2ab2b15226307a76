// The mixer's three-dimensional frames: a 2-pixel edge round a rectangle,
// sunken (shadow on the left and top, light on the right and bottom) or
// raised (the other way round), in the system's button colours. Drawn in
// device pixels just inside `rect`. User-interface thread only.
#pragma once

#include "platform/gdi/dc.h"

enum class MixerEdge { Raised, Sunken };

void DrawMixerEdge(CDC& dc, const CRect& rect, MixerEdge edge);
