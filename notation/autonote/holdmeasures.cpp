// Measures appended to hold notes sounding past the last bar line.
#include "notation/autonote/holdmeasures.h"

#include "model/conductor.h"
#include "model/measurereach.h"
#include "model/meter.h"
#include "model/performance.h"
#include "model/command.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/playedpast.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// ECConductor::GetMeasure: measures made up to the time, one at a time.
constexpr int kCreate = 1;
constexpr int kOneAtATime = 1;

}  // namespace

int MeasuresToHold(ECConductor* conductor, const MCTime& last) {
    if (!conductor)
        return 0;
    MCTime reached = conductor->GetMaxMeasureEndTime();
    ECMeter* meter = conductor->GetMeterAtTime(reached);
    const float length = meter ? meter->GetMeasureLength() : 0.0f;
    if (!(length > 0.0f))
        return 0;
    // No edit places music further past the end than the longest paste:
    // a note sounding further has a damaged length, and gets no measures.
    MCTime farthest = reached;
    farthest += MCTime(kLongestPaste);
    if (farthest < last)
        return 0;
    // Bars added one by one, as AddMeasuresToHold makes them; a time too
    // large for its float to step by a bar ends the count.
    const double most = std::ceil(static_cast<double>(kLongestPaste) / length) + 1.0;
    int count = 0;
    while (reached <= last && count <= most) {
        reached += MCTime(length);
        ++count;
    }
    return reached <= last ? 0 : count;
}

MCTime LastBarLine(ECPerformance* performance) {
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor)
        return MCTime();
    std::lock_guard lock(performance->GetLock());
    return conductor->GetMaxMeasureEndTime();
}

int AddMeasuresToHold(CAutoNote& engine, ECPerformance* performance, const std::vector<LandingNote>& notes,
                      const MCTime& since, CCBase* command, SCEventBase* edit) {
    ECConductor* conductor = performance ? performance->GetConductor() : nullptr;
    if (!conductor)
        return 0;
    std::lock_guard lock(performance->GetLock());
    int count = 0;
    if (!notes.empty()) {
        // As a read file's measures reach its notes: to the last tick the
        // latest of them sounds in, as played (a tuplet's span to its end).
        int reach = 0;
        for (const LandingNote& note : notes) {
            const MCTime& sounds = note.release != MCTime::TimeNull() ? note.release : note.end;
            reach = std::max(reach, sounds.GetTicks(ANBase::TICKS_PER_QUARTER));
        }
        count = MeasuresToHold(conductor, LastTickOf(MCTime(), reach, ANBase::TICKS_PER_QUARTER));
    }
    if (count > 0) {
        // The last measure's start: every measure up to it is made.
        MCTime last = conductor->GetMaxMeasureEndTime();
        ECMeter* meter = conductor->GetMeterAtTime(last);
        for (int k = 1; k < count; ++k)
            last += MCTime(meter->GetMeasureLength());
        conductor->GetMeasure(TRACK_CONDUCTOR, last, kCreate, kOneAtATime);
    }
    // The notes already played past the old end are tied into the new
    // measures with the edit, each staff notated again from the measure
    // where the first of them begins.
    const MCTime newEnd = conductor->GetMaxMeasureEndTime();
    CCBase scratch;
    CCBase* discards = command ? command : edit ? &scratch : nullptr;
    if (!discards || !(since < newEnd))
        return count;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track) {
        const MCTime from = PrepareStaffPlayedPast(engine, discards, conductor, track, since);
        if (from < since)
            engine.GetNotateInfo().AddTrack(track, from, newEnd, from, newEnd);
    }
    engine.CarryMarksOfClearedChords(discards);
    if (edit)
        CAutoNote::GiveDiscardsToDeleteList(scratch, edit);
    return count;
}
