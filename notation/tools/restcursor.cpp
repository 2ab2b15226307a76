// CRestCursor (see restcursor.h).
#include "notation/tools/restcursor.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/performance.h"
#include "notation/display/notate.h"
#include "notation/display/tuplet.h"
#include "platform/core/resources.h"
#include "platform/ui/prompt.h"

namespace {

constexpr int kTicksPerQuarter = 256;
// DCctNotate tick modes.
constexpr int kScaled = 0;
constexpr int kStored = 1;
constexpr int kSnapOn = 1;

DCctNotate* NotateOf(ECBase* element) {
    return element ? dynamic_cast<DCctNotate*>(element->GetData(DK_NOTATION, 0)) : nullptr;
}

int VoiceOf(ECBase* element) {
    const MCVoiceTrack* word = element->GetVoiceTrack();
    return word ? word->GetVoice() : 0;
}

}  // namespace

// Registers the two refusal texts under the ids declared in restcursor.h, which ShowPrompt looks
// up.
STRING_TABLE({CRestCursor::IDS_REST_OVER_NOTES,
              "The rest cannot be placed there: it would cover notes of its voice. Remove the notes first, "
              "or place the rest where the voice rests."},
             {CRestCursor::IDS_REST_PAST_BAR,
              "The rest cannot be placed there: it would reach past the end of the measure."});

CRestCursor::CRestCursor(CToolHost* view, const std::vector<int>* parentTypes) : CInsertCursor(view, parentTypes) {
    // Snap on, so the tool's time, and with it the rest's start, lies on a division of the
    // measure.
    SetSnap(kSnapOn);
}

int CRestCursor::Insert(ECBase* element, CCAdd* command) {
    // Only a rest placed straight under a measure is checked; under a beam or a tuplet, or with no
    // element or parent, it goes in unchecked.
    if (!element || !m_pParent || m_pParent->GetClassType() != ET_MEASURE)
        return CInsertCursor::Insert(element, command);
    DCctNotate* display = NotateOf(element);
    // The stored tick length when it is nonzero, else the notation's value; with no notation data
    // the length is 0 and CheckRoom lets the rest through.
    const int length = !display ? 0 : display->GetTickDuration(kStored) ? display->GetTickDuration(kStored)
                                                                         : display->GetValue();
    // On a refusal nothing is inserted and 0 is returned; the element stays the caller's.
    if (const unsigned refusal = CheckRoom(length)) {
        ShowPrompt(refusal, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    return CInsertCursor::Insert(element, command);
}

unsigned CRestCursor::CheckRoom(int length) {
    ECConductor* conductor = m_pPerformance ? m_pPerformance->GetConductor() : nullptr;
    const MCTime* barTime = m_pParent->GetTime();
    ECMeter* meter = conductor && barTime ? conductor->GetMeterAtTime(*barTime) : nullptr;
    if (!meter || length <= 0)
        return 0;   // nothing known to measure it by: notated as it comes
    // In 4/4 the measure holds 1024 ticks: a half rest (512) at 768 ends at 1280 and is refused
    // past the bar, before the notes are looked at.
    const int start = (m_time - *barTime).GetTicks(kTicksPerQuarter);
    const int end = start + length;
    if (end > meter->GetTicksPerMeasure(kTicksPerQuarter))
        return IDS_REST_PAST_BAR;
    // The notes of the voice as the measure shows them (a tied note's part
    // in this measure included); a tuplet covers its whole span.
    MCEventList* children = m_pParent->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        // Only notes, chords and tuplets of the tool's voice can block the rest.
        if ((type != ET_NOTE && type != ET_CHORD && type != ET_TUPLET) || VoiceOf(child) != m_nVoice)
            continue;
        int from = 0, to = 0;
        if (auto* tuplet = dynamic_cast<DCctTuplet*>(child->GetData(DK_NOTATION, 0))) {
            from = tuplet->GetTickStart(DCctTuplet::TICKS_NORMAL);
            to = from + tuplet->GetTickDuration(DCctTuplet::TICKS_NORMAL);
        } else if (DCctNotate* shown = NotateOf(child)) {
            from = shown->GetTickStart(kScaled);
            to = from + shown->GetTickDuration(kScaled);
        } else if (const MCTime* time = child->GetTime()) {
            from = (*time - *barTime).GetTicks(kTicksPerQuarter);
            const MCTime* duration = child->GetDuration();
            to = from + (duration ? duration->GetTicks(kTicksPerQuarter) : 0);
        }
        // Half-open spans: a note ending at 512 does not block a rest starting at 512; a child
        // with no time keeps the span 0..0, which never blocks a rest starting at or after the bar
        // line.
        if (from < end && start < to)
            return IDS_REST_OVER_NOTES;
    }
    return 0;
}
