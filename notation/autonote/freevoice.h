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
// shown tied on, as it sounds, where the voice pass holds it there: nothing
// else struck or released in the voice while it sounds, no key of the chord
// struck again, and held as played to the chord's release; one running into
// the next by no more than the notation resolution, as notes played shorter
// than written read back, is shown cut there). A drag, and a tool that
// places or lengthens notes, land their notes by the same rule. A note
// landing in the place of one the edit takes away (its voice, start, length
// and release: a drag with no travel, or in pitch only) is held to no more
// than that note: what the page showed of it stands (notes struck together
// and released apart are shown as one chord at the shorter length), and only
// what the edit changes is weighed.
//
// Played notes only are weighed (a tied continuation is a part of its
// head, whose span counts; a part the user tied on in another voice holds
// that voice too, from where it stands to the chain's end; one the user
// tied on from a head the edit takes away alone sounds again on its own,
// and holds its voice from where it stands to the chain's end). A tuplet, brought or standing, holds its voice
// over its whole span: the notation draws every note of the voice that
// starts in it into the group and cuts one held into it, so no other note
// of the voice may sound there (on the grid; a note brought may run into a
// standing tuplet as a note played short). A tuplet the edit takes notes
// from is notated afresh with them and weighs only by its notes. UI
// thread, under the performance's lock.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "model/time.h"
#include "notation/autonote/passbase.h"

class ECBase;
class ECConductor;
class ECPerformance;

// A note where a paste puts it: its staff, its sounding span (as read back)
// and voice; where it is released as played (its start and performed
// length; null: at the span's end) and its played key (-1: none known),
// which decide whether a note held into a later chord is shown tied on; or
// a tuplet's span, which no other note of the voice may sound in.
struct LandingNote {
    int track = 0;
    MCTime start;
    MCTime end;
    int voice = 0;
    MCTime release = MCTime::TimeNull();
    int key = -1;
    bool holdsVoice = false;   // a tuplet's span, not a note
};

// How FreeVoiceShift weighs the notes.
struct FreeVoiceRule {
    // The longest overlap (ticks, 256 a quarter) of a note into the next
    // one's start that is read as a note played short: the engine's
    // notation resolution.
    int playedShort = ANBase::DEFAULT_RESOLUTION;
    // The landing notes are to be shown at their whole length (a dotted
    // note): one running into a later note at all would be shown cut where
    // it starts, and one in the place of a note leaving is weighed as any
    // other.
    bool shownWhole = false;
    // The answer where no shift within the voices fits the notes.
    int noneFree = 0;
};

// The answer of a rule's noneFree that tells "no voice is free" apart.
inline constexpr int NO_FREE_VOICE = -1;

// The message that refuses an edit no voice has room for (string table).
inline constexpr unsigned IDS_NO_FREE_VOICE = 14248;

// The number of voices to move every landing note up by (the same for all,
// so a passage stays together): 0 when they fit where they are, the rule's
// noneFree when no shift within the voices fits them (on a grand staff,
// within the hand each note stands in). The notes of `leaving` (those the
// paste replaces, or those an edit moves) are not weighed.
int FreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                   const std::unordered_set<ECBase*>& leaving, const FreeVoiceRule& rule = {});

// The number of voices every note of a dragged group moves by, the same for
// all so its voices stay apart as they stood: the pointer's move of the
// pressed note, from its voice `pressed` to `pointer`, or the nearest to it
// that lands every note, from the voice it stood in (`stood`), within the
// voices of staff `track`. On a grand staff that is within a hand: a group
// of one hand goes to the pointer's, a group over both keeps each note in
// its own. `started`, where known, is the voice the tools read where the
// drag started: a pointer still in the hand it read there takes no group
// to another hand (a note of one hand drawn on the other's staff, pressed
// there and dragged in pitch only, stays in its own hand and chord).
// `inPlace`: the drag has no travel in time; a pointer in the hand the
// pressed note stands in then moves no note to another voice (in its own
// a note takes the place of the note it was and keeps its chord, in
// whichever voice that stands).
int GroupVoiceMove(ECConductor* conductor, int track, int pressed, int pointer, const std::vector<int>& stood,
                   std::optional<int> started = std::nullopt, bool inPlace = false);

// The played notes of `element` (a note, chord, tuplet …) as they land when
// the element is placed at `at` on staff `track`: each at its distance from
// the element's time, in `voice`, or in its own voice where `voice` is
// below 0, on its own key, or on `key` where a lone note moves to one (0
// and up); and so the span of each tuplet it is or holds (its `normal`
// units). Added to `landing`.
void AddLandingNotes(ECBase* element, int track, const MCTime& at, int voice, std::vector<LandingNote>& landing,
                     int key = -1);

// An edit's shift: FreeVoiceShift under the performance's lock, an overlap
// of up to `resolution` ticks (the engine's notation resolution) read as a
// note played short (none of a landing note's, where it is `shownWhole`);
// NO_FREE_VOICE where no voice has room for the notes, once a message
// (IDS_NO_FREE_VOICE) told the user so.
int EditShift(ECPerformance* performance, const std::vector<LandingNote>& notes,
              const std::unordered_set<ECBase*>& leaving, int resolution, bool shownWhole = false);
