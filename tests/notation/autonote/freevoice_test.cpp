// The voice a landing note takes among the notes where it lands, weighed
// with lengths far past any piece's end: a length read back saturated at
// the int range (MCTime::GetTicks) weighs as the longest note there is,
// never as one wrapped round to a short one.
#include "model/conductor.h"
#include "notation/autonote/freevoice.h"
#include "tests/notation/support/melody.h"
#include "tests/notation/support/notation_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int Q = 256;   // the file's division and the notation's ticks a quarter

MCTime Ticks(int ticks) {
    MCTime time;
    time.SetTicks(ticks, Q);
    return time;
}

class FreeVoiceTest : public notation_test::NotationFixture {};

// A sixteenth standing on beat 4 of bar 3 (tick 3008 in 4/4, one
// resolution long) and a note landing on it in its voice: struck with it
// and held far longer, it cannot be shown there, however long it is.
TEST_F(FreeVoiceTest, ANoteHeldPastAnyPiecesEndClashesWithTheNoteStruckWithIt) {
    constexpr int kStart = 3008;
    constexpr int kSixteenth = Q / 4;
    ASSERT_EQ(LoadMidi(notation_test::MelodyFile({{72, kStart, kSixteenth}}, Q, notation_test::Meter{})), 1);
    const struct {
        const char* what;
        MCTime length;
    } cases[] = {
        {"a whole note", Ticks(4 * Q)},
        {"10^5 quarters", MCTime(1.0e5f)},
        {"10^7 quarters: past the tick range", MCTime(1.0e7f)},
        {"the largest float", MCTime::TimeMax()},
    };
    for (const auto& c : cases) {
        LandingNote note;
        note.track = 1;
        note.start = Ticks(kStart);
        note.end = note.start;
        note.end += c.length;
        note.release = note.end;
        note.key = 76;
        EXPECT_EQ(FreeVoiceShift(Conductor(), {note}, {}), 1) << c.what << ": the next voice up";
    }
}

}  // namespace
