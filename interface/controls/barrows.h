// The rows of a tool bar's controls when its one row is broken into several,
// as a floating tool bar narrower (or lower) than its row shows them.
//
// The row is given as it was laid out: the places along it in order (each a
// rectangle in the bar, which one or more controls stand in) and the bar's
// size around them. Every row keeps the row's margins and the gaps between
// neighbouring places, but a gap falls away at the start of a row; the rows
// stand one under the other, each as high as the row. Pure computation.
#pragma once

#include "platform/ui/geometry.h"

#include <vector>

struct BarRows {
    std::vector<CPoint> origins;   // each place's new top-left corner, in the order given
    CSize size;                    // the bar's size around the rows
    int rows = 1;
};

// The places in rows no wider than `width` (the bar's, margins included),
// each row taking as many as fit; a place too wide for it stands alone on
// its row. No places: the row's size.
BarRows FlowBarRows(const std::vector<CRect>& places, CSize rowSize, int width);
// The narrowest rows whose height is within `height` (the bar's); the one
// row when even a place a row is higher.
BarRows FlowBarRowsInHeight(const std::vector<CRect>& places, CSize rowSize, int height);
