// Where the page shows a note's time (shownplace.h).
#include "notation/display/shownplace.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/lists.h"
#include "model/measure.h"
#include "notation/display/notate.h"

namespace {

// Only notes and chords count as struck; rests, tuplets and other events never do.
bool IsStruck(ECBase* event) {
    const int type = event->GetClassType();
    return type == ET_NOTE || type == ET_CHORD;
}

// The note or chord of `measure` struck at `time`, or the note of a chord
// struck then, also inside a tuplet; null when there is none.
ECBase* StruckAt(ECBase* measure, const MCTime& time) {
    // A measure or tuplet with no child list holds nothing, so the loop never starts.
    MCEventList* children = measure->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        // A tuplet is searched like a measure, recursively, and the search goes on past it when
        // nothing in it matches.
        if (child->GetClassType() == ET_TUPLET) {
            if (ECBase* struck = StruckAt(child, time))
                return struck;
            continue;
        }
        if (!IsStruck(child))
            continue;
        // A note or chord matches on its own time first, so a chord struck at `time` is returned
        // rather than one of its notes. Only when it does not match are a chord's notes tried.
        if (child->GetTime() && *child->GetTime() == time)
            return child;
        MCEventList* notes = child->GetClassType() == ET_CHORD ? child->GetChildren() : nullptr;
        for (POSITION at = notes ? notes->GetHeadPosition() : nullptr; at;) {
            ECBase* note = notes->GetNext(at);
            if (note->GetClassType() == ET_NOTE && note->GetTime() && *note->GetTime() == time)
                return note;
        }
    }
    return nullptr;
}

}  // namespace

// Parents are tried in list order, depth first, and the first measure found wins. Parents whose
// type IsDrawnGroup accepts are not climbed.
ECBase* StandingMeasure(ECBase* note) {
    MCEventList* parents = note ? note->GetParents() : nullptr;
    for (POSITION pos = parents ? parents->GetHeadPosition() : nullptr; pos;) {
        ECBase* parent = parents->GetNext(pos);
        if (parent->GetClassType() == ET_MEASURE)
            return parent;
        if (!IsDrawnGroup(parent->GetClassType()))
            if (ECBase* measure = StandingMeasure(parent))
                return measure;
    }
    return nullptr;
}

// The note must have a time. A time before its measure's start is raised to that start, and a
// later one stays as it is.
MCTime ShownTime(ECBase* note) {
    MCTime time = *note->GetTime();
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    if (measure && measure->GetTime() && time < *measure->GetTime())
        time = *measure->GetTime();
    return time;
}

// Only the measure after the one holding `time` is checked. Without a conductor, or for a track
// below 1, the time is returned unchanged.
MCTime ShownTimeOn(ECConductor* conductor, int track, const MCTime& time) {
    if (!conductor || track <= 0)
        return time;
    ECMeasure* next = conductor->GetMeasure(track, conductor->GetMeasureNumberAtTime(time) + 1);
    const MCTime* start = next ? next->GetTime() : nullptr;
    if (!start || !(time < *start) || !StruckAt(next, time))
        return time;
    return *start;
}

// Suppose the mark is shown from 1024 but struck at 1020 with length 2. Its end, 1022, falls
// before the start, so it is raised to 1024.
void ShownReachOn(ECConductor* conductor, int track, ECBase* mark, MCTime* start, MCTime* end) {
    *start = ShownTimeOn(conductor, track, *mark->GetTime());
    *end = *mark->GetTime();
    if (const MCTime* length = mark->GetDuration())
        *end += *length;
    if (*end < *start)
        *end = *start;
}

// A measure without a time, a time nothing is struck at, or a match without a DCctNotate display
// gives none.
std::optional<int> NotatedTickOf(ECBase* measure, const MCTime& time) {
    ECBase* struck = measure && measure->GetTime() ? StruckAt(measure, time) : nullptr;
    auto* display = struck ? dynamic_cast<DCctNotate*>(NotationDisplayOf(struck)) : nullptr;
    if (!display)
        return std::nullopt;
    return display->GetTickStart(0);
}
