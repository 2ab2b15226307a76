// The platform's three-dimensional edges, two pixels wide, drawn inside a
// rectangle in the system's button colours: sunken (a well) and raised (a
// button). User-interface thread only.
#pragma once

#include "platform/gdi/dc.h"

// Shadow over highlight outside, dark shadow over light inside.
void DrawSunkenEdge(CDC& dc, CRect rect);
// Light over dark shadow outside, highlight over shadow inside.
void DrawRaisedEdge(CDC& dc, CRect rect);
