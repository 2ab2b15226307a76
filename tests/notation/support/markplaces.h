// Where the marks a user places on a staff stand on the page: dynamics and
// hairpins, lyrics, texts, pedal and octave marks, chord symbols. Each is
// named by its kind, staff, time and text, and placed by its frame relative
// to the staff measure it stands in (layout units, y upward), so that a
// mark a tool placed can be compared with the same mark in a fresh
// notation of the piece (saved, read back and notated whole), where it
// must stand alike whatever the systems around it do.
//
// User-interface thread (the test's).
#pragma once

#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <string>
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
    CRect frame;        // normalised, from the staff measure's place; empty when not drawn
    CRect page;         // the same frame on the page
};

// The staff marks of the performance, in staff, time, kind and text order.
std::vector<MarkPlace> PlacesOf(ECPerformance* performance);

// The staff marks of a read-back piece notated whole in a view of its own
// (renotation.h, NotateAfresh), laid out on `layout` when given, and
// placed as a window placing them to draw them; the piece is then let go.
std::vector<MarkPlace> FreshPlaces(MCOpusDoc& reopened, CDC* layout = nullptr);

// Success when both list the same marks and each stands in `shown` where
// it stands in `fresh`, each edge within `tolerance` layout units of it;
// else a failure naming every mark that differs, with both frames.
::testing::AssertionResult SamePlaces(const std::vector<MarkPlace>& shown, const std::vector<MarkPlace>& fresh,
                                      int tolerance);

}  // namespace mark_places
