// The measures a piece gains at its end to hold notes an edit makes sound
// past its last bar line.
//
// A read file's measures reach its last note's end; an edit (a drag, a
// paste, a lengthened note) that makes a note sound past the last bar line
// adds the measures that hold it the same way, made in the conductor's
// grid before the edit is notated, so the notation shows the note tied over
// the bar line as it sounds. Only the notes the edit places or lengthens
// are weighed, each with the played-short tolerance: a note running no
// more than the notation resolution past the end is shown cut there, as
// written. A note that already played past the old end is then tied into
// the new measures as a fresh notation shows it, its voice alone notated
// again (autonote/playedpast.h). UI thread.
#pragma once

#include "model/time.h"

#include <vector>

class CAutoNote;
class CCBase;
class ECConductor;
class ECPerformance;
class SCEventBase;
struct LandingNote;

// The measures, each as long as the last one's meter makes it, to append
// for `end` to lie within the piece: 0 where it does (a note ending on the
// last bar line needs none).
int MeasuresToHold(ECConductor* conductor, const MCTime& end);

// The measures MeasuresToHold counts for the latest end of `notes` less the
// engine's notation resolution, made under the performance's lock as a
// read file's are, before the edit that places or lengthens the notes is
// notated; none needed, nothing. The notes played past the old end are
// prepared for the engine's next run: what they no longer need goes on the
// discard list of `command`, the add command not yet applied, or on the
// delete list of `edit`, the edit not yet delivered (with neither, they
// stay as notated). Answers the count.
int AddMeasuresToHold(CAutoNote& engine, ECPerformance* performance, const std::vector<LandingNote>& notes,
                      CCBase* command, SCEventBase* edit = nullptr);
