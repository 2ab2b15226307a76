// The page a score window shows, element by element, held to the page a
// fresh notation of the same piece read back draws: for the tests of edits
// made while the piece records, whose page after Stop must be the page the
// piece shows when it is opened again.
//
// UI thread (the test's).
#pragma once

#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CCantrel;
class CDC;
class ECPerformance;
class MCOpusDoc;

namespace view_test {

// One element as a reader sees it: named by its musical place, its frame in
// layout units, and a measure's number as shown (0 when none is).
struct Seen {
    std::string what;
    CRect frame;
    int number = 0;
};

// Each measure's place, width and number, each note's place (and whether it
// is drawn selected) and, when `ties`, each tie's frame. Measure numbers are
// measured on `dc`. Every page of `view` is first placed as drawing it
// places it: a tie stands in page points, and a layout that moves its
// measures leaves it to be placed again when its page is drawn.
std::vector<Seen> PageOf(CCantrel& view, ECPerformance& performance, CDC& dc, bool ties);

// Success when both pages hold the same elements, each within rounding of
// its place on the other, and the same numbers; else every difference.
::testing::AssertionResult SamePage(const std::vector<Seen>& shown, const std::vector<Seen>& fresh);

// The page `view` shows of `document` held to a fresh notation of the piece
// read back from it.
::testing::AssertionResult ShowsWhatAFreshNotationShows(CCantrel& view, MCOpusDoc& document, bool ties);

}  // namespace view_test
