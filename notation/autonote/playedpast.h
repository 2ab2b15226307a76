// The notes a staff's last measure plays past the piece's end, made ready
// to be tied into measures appended after it.
//
// The notation cuts a note at the last bar line while it plays on; once
// measures follow, a fresh notation ties it into them. Only the voices of
// the notes that reach past the end are touched: a note's tie chain is
// unmade and it is valued again (with the chord it stands in, and with the
// notes of its voice it cut short), the beams and rests of its voice over
// them are cleared and their measures marked for notation, and so are
// their voices' rests in the measures already made after the end, which
// their tied parts will stand in. UI thread,
// inside the command or edit whose discard list `command` is.
#pragma once

#include "model/time.h"

class CAutoNote;
class CCBase;
class ECConductor;

// For staff `track`, the notes of its measure ending at `end` played past
// `end`, prepared as above. The start of the earliest measure so marked, or
// of the earliest note it holds when that is struck before its bar line
// (the notation starts there), or `end` when no note reaches past it.
MCTime PrepareStaffPlayedPast(CAutoNote& engine, CCBase* command, ECConductor* conductor, int track,
                              const MCTime& end);
