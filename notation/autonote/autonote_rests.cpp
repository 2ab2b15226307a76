// The engine's preparation of a rest the user places: it takes the place of
// the rests of its voice it covers, and the rests around it are made again
// to fill the rest of the bar. A rest the user deletes leaves a gap its
// voice's rests are made again over, as a deleted note's does.
#include "notation/autonote/autonote.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/meter.h"
#include "notation/autonote/clearing.h"
#include "notation/display/notate.h"

namespace {

// DCctNotate tick modes: as stored.
constexpr int kStored = 1;

}  // namespace

int CAutoNote::PlaceRest(CCBase* command, ECBase* rest, ECBase* parent) {
    ECConductor* conductor = GetConductor();
    // A rest put in a tuplet or a beam, or while recording, is notated as it
    // comes.
    if (!command || !rest || !conductor || !parent || parent->GetClassType() != ET_MEASURE || !parent->GetTime() ||
        !rest->GetTime() || m_notateInfo.IsRealTimeRecording())
        return 0;
    auto* display = dynamic_cast<DCctNotate*>(NotationDisplayOf(rest));
    ECMeter* meter = conductor->GetMeterAtTime(*parent->GetTime());
    if (!display || !meter)
        return 0;
    // Its value is its length; its place, the ticks from the bar's start.
    const int length = display->GetTickDuration(kStored) ? display->GetTickDuration(kStored) : display->GetValue();
    const int start = (*rest->GetTime() - *parent->GetTime()).GetTicks(ANBase::TICKS_PER_QUARTER);
    const int bar = meter->GetTicksPerMeasure(ANBase::TICKS_PER_QUARTER);
    // One that does not fit in the bar (the tool refuses such a rest) is
    // notated as it comes too.
    if (length <= 0 || start < 0 || start + length > bar)
        return 0;
    const auto unit = static_cast<WORD>(m_rest.GetBase(meter));
    display->SetTickStart(static_cast<WORD>(start));
    display->SetTickDuration(static_cast<WORD>(length));
    display->SetBase(unit, unit);
    display->SetTimeDirty(0);
    display->SetValueDirty(0);

    MCTime from = *rest->GetTime();
    MCTime to = from;
    to.AddTicks(length, ANBase::TICKS_PER_QUARTER);
    const MCVoiceTrack* word = rest->GetVoiceTrack();
    const unsigned voice = word ? static_cast<unsigned>(word->GetVoice()) : 0;
    ClearRestsInRange(command, parent, from, to, voice);
    m_rest.HoldPlacedRest(rest);

    RenotateMeasureOfRests(parent, word);
    return 0;
}

int CAutoNote::RemoveRest(CCBase* command, ECBase* rest, ECBase*) {
    ECConductor* conductor = GetConductor();
    ECBase* measure = rest ? rest->GetAncestor(ET_MEASURE, -1) : nullptr;
    if (!command || !conductor || !measure || !measure->GetTime())
        return 0;
    // A rest is derived: the gap it leaves is the voice's to fill again. As
    // after a note's removal, the voice's rests of the measure (those in its
    // tuplets too) are made afresh, so that the bar adds up to its meter.
    const MCVoiceTrack* word = rest->GetVoiceTrack();
    const unsigned voice = word ? static_cast<unsigned>(word->GetVoice()) : 0;
    ClearEvents(command, measure, ET_REST, voice);

    RenotateMeasureOfRests(measure, word);
    return 0;
}

void CAutoNote::RenotateMeasureOfRests(ECBase* measure, const MCVoiceTrack* word) {
    MCTime measureStart;
    MCTime measureEnd;
    GetRangeForMeasures(GetConductor(), measure, measureStart, measureEnd);
    AddRectsToDirtyList(measure, 0);
    DirtyMeasuresForNotation(measure);
    AddEventWindow(word ? word->GetTrack() : 0, measureStart, measureEnd, measureStart, measureEnd,
                   PAGENATE_MEASURES);
}
