// A note sent from a chord to a voice whose tuplet spans the note's start,
// through the Inspector's voice list, joins the tuplet: beside it, inside
// the group's span, the note overfilled the voice's measure.
#include "tests/notation/view/editcheck_fixture.h"

#include <gtest/gtest.h>

namespace edit_check {
namespace {

// A detached sequence (106) on 4/4: a note deleted, the palette's Triplet on
// the rest it leaves, which makes a triplet in a second voice from the beat
// before, then the Inspector's voice 2 for D sharp, struck in the chord
// inside that triplet's span. The bar's second voice held the triplet and
// the note after it, 1216 ticks of 1024.
TEST_F(EditCheck, ANoteSentIntoAVoiceInsideItsTripletJoinsTheTriplet) {
    RunSeeds(106, 106, Timing::DETACHED);
}

}  // namespace
}  // namespace edit_check
