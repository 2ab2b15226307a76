// No key of a staff sounds over itself. A note struck while an earlier note
// of its key still sounds ends that note where it is struck, as the voice
// pass ends a held note where its key is struck again; left sounding, the
// two would share one key of one channel, and a player hears the later one
// cut by the earlier one's note-off. An edit that places notes among others
// (a paste) ends each note it brings where its key is next struck on the
// staff, and each note of the staff still sounding in its key where it
// strikes it.
//
// Played notes only are looked at (a tied continuation has no length of its
// own; its head's length holds the chain). A note of a chord is not ended:
// the page shows a chord's notes struck together as long as the shortest,
// so the others would be shown shorter than they sound. UI thread, under
// the performance's lock.
#pragma once

#include <map>
#include <unordered_set>
#include <vector>

#include "model/time.h"

class ECBase;
class ECConductor;
class ECNote;

// The played notes of one staff, by key, gathered once for an edit; the
// notes of `leaving` (those the edit takes away) are left out.
class StaffKeys {
public:
    StaffKeys(ECConductor* conductor, int track, const std::unordered_set<ECBase*>& leaving);

    // A note on `key` struck at `at` as it meets the staff's: the notes
    // struck before `at` that still sound there, and the time the key is
    // next struck after `at` (MCTime::TimeMax() when never). Notes struck
    // within `together` ticks (256 a quarter) of `at` are struck with it,
    // one note on the page, and are neither.
    struct Strikes {
        std::vector<ECNote*> sounding;
        MCTime next = MCTime::TimeMax();
    };
    Strikes Find(int key, const MCTime& at, int together) const;

private:
    std::map<int, std::vector<ECNote*>> m_byKey;
};

// A note that an edit ends earlier, and the length it had.
struct EndedNote {
    ECNote* note;
    MCTime length;
};

// The notes of `element` (a note, or a chord's), not yet placed, as it
// lands at `at` on the staff of `staff` (each note at its distance from
// the element's time): each ends where its key is next struck there, and
// each note of the staff still sounding in its key where it lands ends
// there, into `ended` with the length it had (once each); notes of chords
// stay as they are. A note of its key struck within `together` ticks of it
// (the notation's resolution) is struck with it and left as it is.
// `struckWithOthers`: the element lands in a chord with other notes the
// edit brings, whose lengths then stay too.
void KeepKeysApart(const StaffKeys& staff, ECBase* element, const MCTime& at, int together, bool struckWithOthers,
                   std::vector<EndedNote>& ended);

// The lengths of `ended` put back, the latest first.
void RestoreEnded(std::vector<EndedNote>& ended);
