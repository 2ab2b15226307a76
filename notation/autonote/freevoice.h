// The voice a paste's notes take where they land among other notes.
//
// The voice pass keeps one line of notes in a voice: of two notes struck
// together with different lengths both are shown with the shorter, and a
// note sounding into a later one is shown cut where it starts. A note
// pasted into a voice onto a longer or shorter note, or into one held on
// past its end, would leave the page showing other music than sounds. So
// the paste takes the first voice up from its own in which no note it
// brings is struck with a note of other length, or held over by one or
// holding one over (one held into the other's chord, ending with it, is
// shown tied on, as it sounds; one running a little into the next, as
// notes played shorter than written read back, is shown cut there).
//
// Played notes only are weighed (a tied continuation is a part of its
// head, whose span counts). UI thread, under the performance's lock.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "model/time.h"

class ECBase;
class ECConductor;

// A note where a paste puts it: its staff, its sounding span and voice.
struct LandingNote {
    int track = 0;
    MCTime start;
    MCTime end;
    int voice = 0;
};

// The notes of `element` (itself when it is a note, else those it holds,
// each once) as they land on `track` with the element moved to `at`, each
// at its distance from the element (an element of no time counts as at 0)
// and in its own voice, appended to `notes`.
void AddLandingNotes(ECBase* element, int track, const MCTime& at, std::vector<LandingNote>& notes);

// The number of voices to move every landing note up by (the same for all,
// so a passage stays together): 0 when they fit where they are, or when no
// shift within the voices fits them. The notes of `leaving` (those the
// paste replaces) are not weighed.
int FreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                   const std::unordered_set<ECBase*>& leaving);
// The same, but none when no shift within the voices fits them: for an
// edit that is refused then.
std::optional<int> FindFreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                                      const std::unordered_set<ECBase*>& leaving);
