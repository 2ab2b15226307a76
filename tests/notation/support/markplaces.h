// Where the marks a user places on a staff stand on the page: dynamics and
// hairpins, lyrics, texts, pedal and octave marks, chord symbols. Each is
// named by its kind, staff, time and text, and placed as a reader finds it
// (layout units, y upward): piece by piece, one for each system it is drawn
// in, each piece's left edge from the x of the time it begins at (its mark's
// time, or its system's left edge when it carries the mark on), its right
// edge from the x of the time it ends at (the mark's end, or its system's
// right edge), its height from the staff measure of its system. So a mark a
// tool placed can be compared with the same mark in a fresh notation of the
// piece (saved, read back and notated whole), where it must stand alike by
// its notes and staff, whatever widths the measures and rooms the staves
// have there: after an edit the page refits the measures it touched in
// place and keeps its staves where they stand, which a fresh layout of the
// whole piece may justify and space otherwise.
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

class CDC;
class ECPerformance;
class MCOpusDoc;

namespace mark_places {

struct MarkPlace {
    int type = 0;       // the event type
    int staff = 0;      // its staff's number, from 1
    int ticks = 0;      // its time, at 480 a quarter
    std::string text;   // a lyric's or a text's; else empty
    // Each piece's frame, normalised, its edges from where it is read (see
    // above); none when not drawn.
    std::vector<CRect> pieces;
    CRect page;         // the whole frame on the page
    // The staff measures whose breaking into systems decides where it
    // stands, each as {number, its system's y}, the number the conductor
    // gives the time of its bar line (the one before its own): those it
    // stands over; for a syllable, those of its whole system, under whose
    // lowest notes its line stands; for a pedal, also those of the ties,
    // slurs and hairpins over its measures, whose pieces it stands under.
    // Two layouts place it alike only where they break these into systems
    // alike.
    std::vector<std::pair<int, int>> measures;
    // For a dynamic at one time, which stands under the ink of its columns
    // (the notes, stems, accidentals and brackets its staff measure draws
    // over its width): the y of that ink's lowest reach, from where its
    // piece is read; INT_MAX where nothing is drawn over its columns.
    int inkBelow = INT_MAX;
};

// Whether two layouts break the measures into systems alike, each given as
// its staff measures {number, the y of its system} (their widths and the
// systems' heights may differ).
bool BrokenAlike(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b);

// The staff marks of the performance, in staff, time, kind and text order.
std::vector<MarkPlace> PlacesOf(ECPerformance* performance);

// The staff marks of a read-back piece notated whole in a view of its own
// (renotation.h, NotateAfresh), laid out on `layout` when given, and
// placed as a window placing them to draw them; the piece is then let go.
std::vector<MarkPlace> FreshPlaces(MCOpusDoc& reopened, CDC* layout = nullptr);

// Success when both list the same marks and each stands in `shown` where
// it stands in `fresh`, in as many pieces, each edge within `tolerance`
// layout units of it. A mark over measures the two layouts break into
// systems otherwise (a refit in place keeps a measure on its system where
// a fresh layout pulls it up) is only looked for: its pieces follow the
// systems. A dynamic under its notes keeps clear of the ink of its columns,
// which two layouts that space the columns otherwise may reach into
// otherwise (an accidental of the next note inside its width or just
// beside it): it may stand lower in one of them where it stands no
// further from its ink there than in the other, and clear of it in both.
// A mark over a bar whose heads or rests the two draw otherwise, as both
// may (`drawnOtherwise`, by {staff, bar number}: how far they stand apart,
// layout units): a head the two spell otherwise, rests that divide a
// voice's silence otherwise (a rest the user placed), clears them where
// each layout draws them: it may stand as much higher or lower. Else a
// failure naming every mark that differs, with both frames.
::testing::AssertionResult SamePlaces(const std::vector<MarkPlace>& shown, const std::vector<MarkPlace>& fresh,
                                      int tolerance,
                                      const std::map<std::pair<int, int>, int>& drawnOtherwise = {});

}  // namespace mark_places
