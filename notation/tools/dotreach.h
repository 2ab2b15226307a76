// What the palette's Dot (highlightcursor.h) does to the notes that the
// notes it lengthens now sound over, so that the page shows the dotted value
// and sounds as it shows: no key is struck while it is still held and no
// head is drawn over another.
//
// A note struck again on a dotted note's key while it now sounds (the page
// would show the dotted note cut there, and the key would be struck while
// held), and one whose head would stand a unison or a second from a head of
// the dotted note's tied parts in one column, goes on from where the dotted
// note reads back ending, released where it was, with the chord it is
// struck in: a dotted note followed by the rest of the next. A legato note
// left behind in the voice the dotted notes leave for a voice up is held to
// read back as the page showed it, cut where they start.
//
// Read only: the Dot makes the changes in its edit. Ticks of the page count
// 256 a quarter. UI thread.
#pragma once

#include "model/time.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ECBase;
class ECConductor;
class ECMeasure;
class ECNote;

// The length the page shows a note or a chord sounding for from where it
// stands: of each of its struck notes, its value and those of the parts
// tied on after it, the shortest (notes struck together and released apart
// are shown as one chord at the shorter length). Null where a note is not
// laid out, or none is struck.
MCTime ShownLength(const std::vector<ECNote*>& chord);

// Where the page shows a note start: its measure's time plus its notated
// start there; null where it is not laid out.
std::optional<int> ShownAt(ECNote* note);

// A note the Dot strikes later: from `start`, for `duration` (released
// where it was), in the staff measure `measure` holding `start`.
struct Restruck {
    ECNote* note = nullptr;
    MCTime start;
    MCTime duration;
    ECMeasure* measure = nullptr;
};

// The notes the dotted `notes` (each lengthened to its `dottedOf`
// duration) now sound over that go on after them, into `restruck`.
// `from` and `value`: where the page shows the notes and their dotted
// value (value 0 where it is not shown). False where one cannot go on
// (struck inside a tuplet, tied on from a note or tied on to one by the
// user, or left shorter than the notation's grid `resolution`).
bool RestrikesMovedOn(ECConductor* conductor, const std::vector<ECNote*>& notes,
                      const std::unordered_map<ECNote*, MCTime>& dottedOf, int from, int value, int resolution,
                      std::vector<Restruck>& restruck);

// A legato note left behind and the duration that reads back as the page
// showed it.
struct HeldAsShown {
    ECNote* note = nullptr;
    MCTime duration;
};

// The legato notes the lengthened `notes` of `leaving` leave behind in their
// voice when they move a voice up, each held to read back as shown.
std::vector<HeldAsShown> LeftBehind(ECConductor* conductor, const std::vector<ECNote*>& notes,
                                    const std::unordered_set<ECBase*>& leaving, int resolution);
