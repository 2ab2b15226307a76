// The tuplet of a voice that spans a time in a measure.
#include "notation/autonote/tupletspan.h"

#include "model/eventtypes.h"
#include "notation/autonote/passbase.h"
#include "notation/display/base.h"
#include "notation/display/notate.h"
#include "notation/display/tuplet.h"

// The time a note is drawn at: the measure's start plus its display's tick start, read at the
// normal scale. Without a note display, a measure or a measure time, the element's own time is
// returned.
MCTime ShownStart(ECBase* element, ECBase* measure) {
    auto* display = dynamic_cast<DCctNotate*>(NotationDisplayOf(element));
    if (!display || !measure || !measure->GetTime())
        return *element->GetTime();
    MCTime shown = *measure->GetTime();
    shown.AddTicks(display->GetTickStart(DCctTuplet::TICKS_NORMAL), ANBase::TICKS_PER_QUARTER);
    return shown;
}

// Returns the first tuplet of `voice` among the measure's children whose span holds `shown`, or
// null when none does.
ECBase* TupletSpanning(ECBase* measure, int voice, const MCTime& shown) {
    MCEventList* children = measure ? measure->GetChildren() : nullptr;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* tuplet = children->GetNext(pos);
        const MCVoiceTrack* word = tuplet->GetVoiceTrack();
        auto* display = dynamic_cast<DCctTuplet*>(NotationDisplayOf(tuplet));
        if (tuplet->GetClassType() != ET_TUPLET || !display || !tuplet->GetTime() || !word ||
            word->GetVoice() != voice)
            continue;
        MCTime end = *tuplet->GetTime();
        end.AddTicks(display->GetTickDuration(DCctTuplet::TICKS_NORMAL), ANBase::TICKS_PER_QUARTER);
        // The start is inside the span and the end is outside it. A tuplet at 480 ticks lasting
        // 480 holds 480 but not 960.
        if (!(shown < *tuplet->GetTime()) && shown < end)
            return tuplet;
    }
    return nullptr;
}

