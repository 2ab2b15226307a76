// Where the page shows a note's time (shownplace.h).
#include "notation/display/shownplace.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"

namespace {

bool IsStruck(ECBase* event) {
    const int type = event->GetClassType();
    return type == ET_NOTE || type == ET_CHORD;
}

// Whether `measure` holds a note or chord struck at `time`, or a chord with
// a note struck then.
bool HoldsStruckAt(ECBase* measure, const MCTime& time) {
    MCEventList* children = measure->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (!IsStruck(child))
            continue;
        if (child->GetTime() && *child->GetTime() == time)
            return true;
        MCEventList* notes = child->GetClassType() == ET_CHORD ? child->GetChildren() : nullptr;
        for (POSITION at = notes ? notes->GetHeadPosition() : nullptr; at;) {
            ECBase* note = notes->GetNext(at);
            if (note->GetClassType() == ET_NOTE && note->GetTime() && *note->GetTime() == time)
                return true;
        }
    }
    return false;
}

}  // namespace

MCTime ShownTime(ECBase* note) {
    MCTime time = *note->GetTime();
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    if (measure && measure->GetTime() && time < *measure->GetTime())
        time = *measure->GetTime();
    return time;
}

MCTime ShownTimeOn(ECConductor* conductor, int track, const MCTime& time) {
    if (!conductor || track <= 0)
        return time;
    ECMeasure* next = conductor->GetMeasure(track, conductor->GetMeasureNumberAtTime(time) + 1);
    const MCTime* start = next ? next->GetTime() : nullptr;
    if (!start || !(time < *start) || !HoldsStruckAt(next, time))
        return time;
    return *start;
}
