// CRestCursor: the tool that places a rest from the palette.
//
// It follows the pointer as the insert tool does, on the nearest division
// of the measure, and places the palette's rest with the value the rest
// comes with (its notation's value; the palette gives each rest button its
// own). Rests are the gaps between the notes of a voice: a rest placed in
// a measure takes the place of the rests of its voice it covers, and the
// notation fills the rest of the measure around it (see
// CAutoNote::PlaceRest). Notes are never taken away for it: a rest that
// would cover a note of its voice, or reach past the measure's end, is
// refused with a message box saying why, and nothing changes.
//
// UI thread only.
#pragma once

#include "notation/tools/insertcursor.h"

class CRestCursor : public CInsertCursor {
public:
    // The prototype's parent types (a measure, a beam, a tuplet); snap on.
    CRestCursor(CToolHost* view, const std::vector<int>* parentTypes);

    // Under a measure: refused (0, a message shown, the element the
    // caller's) when it covers a note of its voice or reaches past the
    // measure's end; else the insert tool's.
    int Insert(ECBase* element, CCAdd* command) override;

    // The message texts (string table) of the refusals.
    static constexpr unsigned IDS_REST_OVER_NOTES = 14241;
    static constexpr unsigned IDS_REST_PAST_BAR = 14242;

private:
    // 0 when a rest `length` ticks long (256 a quarter) fits at the tool's
    // time in the tool's measure, else the refusal's message.
    unsigned CheckRoom(int length);
};
