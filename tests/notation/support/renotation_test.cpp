// The comparison of a renotated page with a fresh notation: a chord's notes
// count as a set, in whatever order the chord holds them; what they are
// (pitch, value, tie, stem) still counts, but for the stems of a voice's
// bar holding a note spelled otherwise.
#include "tests/notation/support/renotation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Note(const char* key, const char* pitch, const char* stem, const char* tie = "~") {
    return std::string("note(at=704 key=") + key + " pitch=" + pitch + " value=1/16 tie=" + tie + " stem=" + stem +
           " flag=no beam=-)";
}

// A bar holding a chord inside a tuplet, then a chord of the given notes.
std::string Bar(const std::string& notes) {
    return "staff 1 bar 2 voice 0: tuplet(3:2 unit=1/8 [chord(at=0 value=1/8 stem=up flag=no beam=- [" +
           Note("60", "C4", "up", "-") + " " + Note("64", "E4", "none", "-") + "])]) chord(at=704 value=1/16 "
           "stem=up flag=no beam=1 [" + notes + "])\n";
}

TEST(RenotationComparison, ChordNotesCountInPitchOrderAndStillCountByWhatTheyAre) {
    const std::string gs5 = Note("80", "G#5!", "none");
    const std::string fs4 = Note("?", "F#4!", "up");
    const std::string as4 = Note("?", "A#4(!)", "none");
    const std::string cs5 = Note("?", "C#5!", "none");
    const std::string page = Bar(gs5 + " " + fs4 + " " + as4 + " " + cs5);
    struct Case {
        const char* what;
        std::string fresh;
        bool same;
    } const cases[] = {
        {"the same order", page, true},
        {"the continuations joined in another order", Bar(gs5 + " " + as4 + " " + cs5 + " " + fs4), true},
        {"pitch order", Bar(fs4 + " " + as4 + " " + cs5 + " " + gs5), true},
        {"another key", Bar(Note("81", "A5", "none") + " " + fs4 + " " + as4 + " " + cs5), false},
        {"the stem on another note", Bar(Note("80", "G#5!", "up") + " " + Note("?", "F#4!", "none") + " " + as4 +
                                             " " + cs5), false},
        {"a note untied", Bar(gs5 + " " + fs4 + " " + as4 + " " + Note("?", "C#5!", "none", "-")), false},
        {"a note fewer", Bar(gs5 + " " + as4 + " " + cs5), false},
        // A stem follows the written pitches: a note kept as spelled before
        // may turn it where a fresh notation spells the note otherwise.
        {"a note spelled otherwise, the stem turned with it",
         Bar(Note("80", "Ab5!", "up") + " " + Note("?", "F#4!", "none") + " " + as4 + " " + cs5), true},
        {"a note spelled otherwise, and a note untied",
         Bar(Note("80", "Ab5!", "none") + " " + fs4 + " " + as4 + " " + Note("?", "C#5!", "none", "-")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<bool>(renotation_check::SameNotation(page, c.fresh)), c.same) << c.what;
}

}  // namespace
