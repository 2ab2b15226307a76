// MCNoteOrder: notes and chords ordered by written pitch or drawn height,
// and the extreme note, chord or grace note of a list. An element is compared
// through its notation display object (its spelling, its y and stem; a chord
// through the note at its stem's free end). Events without a display object,
// and events that are no note, chord or grace note, are passed over. A grace
// note's y is relative to its main note, so its height counts with that
// note's y. User-interface thread, under the performance's lock.
#pragma once

#include <cstdint>

class ECBase;
class MCEventList;

class MCNoteOrder {
public:
    // Empties `sorted`, then inserts the notes and chords of `source` in
    // source order (a chord by the note at its stem's free end):
    // by pitch (byY 0) or by drawn height; order 1 highest (pitch) or
    // greatest y first, 0 the other way. Equal keys keep list order.
    void Sort(MCEventList& source, MCEventList& sorted, uint8_t byY, int order) const;
    // The note, chord or grace note drawn highest (direction 0) or lowest
    // (1), by pitch (byY 0; a chord by its top or bottom note) or by the y of
    // its head or, on the stem's side, of its stem end; null for a list
    // without any.
    ECBase* GetExtreme(MCEventList& list, uint8_t byY, int direction) const;

protected:
    // Insert before the first element lower (order 1) or higher (order 0)
    // than the event; else at the tail. 1.
    int InsertByPitch(MCEventList& list, ECBase* event, int order) const;
    // The same by drawn height: before the first element whose key is greater
    // (order 0) or smaller (order non-zero). 1.
    int InsertByYPosition(MCEventList& list, ECBase* event, int order) const;
};
