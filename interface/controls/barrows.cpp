/*
 * Lays a tool bar's places out in rows. FrameOf measures the row's margins and height once,
 * FlowBarRows wraps the places greedily in the given order against a width, and
 * FlowBarRowsInHeight tries candidate widths by calling FlowBarRows for each. The first place's
 * left edge is taken as the left margin.
 */
#include "interface/controls/barrows.h"

#include <algorithm>
#include <climits>

namespace {

// What the row has beside its places: its edges' margins and its height.
struct RowFrame {
    int left, top, right, bottom;   // the margins
    int pitch;                      // a row's height, from the highest place's top to the lowest's bottom
};

RowFrame FrameOf(const std::vector<CRect>& places, CSize rowSize) {
    int top = INT_MAX, bottom = INT_MIN, right = INT_MIN;
    for (const CRect& place : places) {
        top = std::min<int>(top, place.top);
        bottom = std::max<int>(bottom, place.bottom);
        right = std::max<int>(right, place.right);
    }
    return {static_cast<int>(places.front().left), top, std::max(0, static_cast<int>(rowSize.cx) - right),
            std::max(0, static_cast<int>(rowSize.cy) - bottom), bottom - top};
}

}  // namespace

BarRows FlowBarRows(const std::vector<CRect>& places, CSize rowSize, int width) {
    BarRows flow;
    flow.size = rowSize;
    if (places.empty())
        return flow;
    const RowFrame frame = FrameOf(places, rowSize);
    int x = frame.left, row = 0, widest = frame.left;
    for (size_t i = 0; i < places.size(); ++i) {
        const CRect& place = places[i];
        const int gap = i ? std::max(0, static_cast<int>(place.left - places[i - 1].right)) : 0;
        int at = x + gap;
        // Wraps only when the row already holds a place, so an oversized place stands alone. E.g.
        // left 2, right 2, widths 20, gaps 4, width 50: the second place starts at 26, ends at 48
        // and fits; the third would end at 72, so it wraps to 2.
        if (x > frame.left && at + place.Width() + frame.right > width) {
            ++row;
            at = frame.left;
        }
        flow.origins.emplace_back(at, place.top + row * frame.pitch);
        x = at + place.Width();
        widest = std::max(widest, x);
    }
    flow.rows = row + 1;
    flow.size = CSize(widest + frame.right, frame.top + flow.rows * frame.pitch + frame.bottom);
    return flow;
}

BarRows FlowBarRowsInHeight(const std::vector<CRect>& places, CSize rowSize, int height) {
    BarRows best = FlowBarRows(places, rowSize, INT_MAX);
    if (places.empty())
        return best;
    // Each run of neighbouring places is a row's width to try.
    const RowFrame frame = FrameOf(places, rowSize);
    for (size_t first = 0; first < places.size(); ++first)
        for (size_t last = first; last < places.size(); ++last) {
            const int width = frame.left + static_cast<int>(places[last].right - places[first].left) + frame.right;
            const BarRows flow = FlowBarRows(places, rowSize, width);
            // Only a strictly narrower result replaces the best, so ties keep the first found; if
            // no candidate fits the height, the one row is returned.
            if (flow.size.cy <= height && flow.size.cx < best.size.cx)
                best = flow;
        }
    return best;
}
