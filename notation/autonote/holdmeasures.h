// The measures a piece gains at its end to hold notes an edit makes sound
// past its last bar line.
//
// A read file's measures reach its last note's end; an edit (a drag, a
// paste, a lengthened note) that makes a note sound past the last bar line
// adds the measures that hold it the same way, made in the conductor's
// grid before the edit is notated, so the notation shows the note tied over
// the bar line as it sounds. Only the notes the edit places or lengthens
// are weighed, each to the last tick it sounds in as played, as a read
// file's measures reach its notes' releases: a note released on the last bar
// line needs no measure, one released a tick past it does (and is shown cut
// at the bar line where its value rounds there, as a read file shows it).
// A note cut at the old end whose value, read back through the
// view's gate, reaches past it is then tied into the new measures as a
// fresh notation shows it, its voice alone notated again
// (autonote/playedpast.h). UI thread.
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
// for the moment `last` to lie within the piece, before its last bar line:
// 0 where it does (LastTickOf a note ending on that bar line needs none).
int MeasuresToHold(ECConductor* conductor, const MCTime& last);

// The piece's last bar line, read under the performance's lock; the time
// 0 without a conductor. An edit reads it before it places anything, for
// AddMeasuresToHold.
MCTime LastBarLine(ECPerformance* performance);

// The measures MeasuresToHold counts for the last tick the latest of
// `notes` sounds in (LastTickOf its release as played, or of its end where
// it has none), made under the performance's lock as a read file's are, before the edit that places or lengthens the notes is
// notated; none needed, nothing. `since` is the last bar line before the
// edit placed anything (LastBarLine): a tool that placed an element past it
// has made measures already. Once the piece reaches past `since`, the notes
// played past it are prepared for the engine's next run: what they no
// longer need goes on the discard list of `command`, the add command not
// yet applied, or on the delete list of `edit`, the edit not yet delivered
// (with neither, they stay as notated). Answers the count made here.
int AddMeasuresToHold(CAutoNote& engine, ECPerformance* performance, const std::vector<LandingNote>& notes,
                      const MCTime& since, CCBase* command, SCEventBase* edit = nullptr);
