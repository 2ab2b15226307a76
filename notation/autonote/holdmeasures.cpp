// Measures appended to hold notes sounding past the last bar line.
#include "notation/autonote/holdmeasures.h"

#include "model/conductor.h"
#include "model/meter.h"
#include "model/performance.h"
#include "model/command.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/playedpast.h"

#include <algorithm>
#include <mutex>

namespace {

// More than any edit's note reaches: a larger count is a damaged length.
constexpr int kMostMeasuresAdded = 1000;
// ECConductor::GetMeasure: measures made up to the time, one at a time.
constexpr int kCreate = 1;
constexpr int kOneAtATime = 1;

}  // namespace

int MeasuresToHold(ECConductor* conductor, const MCTime& end) {
    if (!conductor)
        return 0;
    MCTime reached = conductor->GetMaxMeasureEndTime();
    ECMeter* meter = conductor->GetMeterAtTime(reached);
    const float length = meter ? meter->GetMeasureLength() : 0.0f;
    if (!(length > 0.0f))
        return 0;
    int count = 0;
    while (reached < end && count < kMostMeasuresAdded) {
        reached += MCTime(length);
        ++count;
    }
    return reached < end ? 0 : count;
}

int AddMeasuresToHold(CAutoNote& engine, ECPerformance* performance, const std::vector<LandingNote>& notes,
                      CCBase* command, SCEventBase* edit) {
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor || notes.empty())
        return 0;
    MCTime reach = notes.front().end;
    for (const LandingNote& note : notes)
        reach = std::max(reach, note.end);
    reach.AddTicks(-engine.GetResolution(), ANBase::TICKS_PER_QUARTER);
    std::lock_guard lock(performance->GetLock());
    const int count = MeasuresToHold(conductor, reach);
    if (count == 0)
        return 0;
    // The last measure's start: every measure up to it is made.
    const MCTime oldEnd = conductor->GetMaxMeasureEndTime();
    MCTime last = oldEnd;
    ECMeter* meter = conductor->GetMeterAtTime(last);
    for (int k = 1; k < count; ++k)
        last += MCTime(meter->GetMeasureLength());
    conductor->GetMeasure(TRACK_CONDUCTOR, last, kCreate, kOneAtATime);
    // The notes already played past the old end are tied into the new
    // measures with the edit, each staff notated again from the measure
    // where the first of them begins.
    CCBase scratch;
    CCBase* discards = command ? command : edit ? &scratch : nullptr;
    if (!discards)
        return count;
    const MCTime newEnd = conductor->GetMaxMeasureEndTime();
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track) {
        const MCTime from = PrepareStaffPlayedPast(engine, discards, conductor, track, oldEnd);
        if (from < oldEnd)
            engine.GetNotateInfo().AddTrack(track, from, newEnd, from, newEnd);
    }
    engine.CarryMarksOfClearedChords(discards);
    if (edit)
        CAutoNote::GiveDiscardsToDeleteList(scratch, edit);
    return count;
}
