// The tuplet of a voice that spans a time in a measure: a note landing
// there in that voice belongs in the group.
#pragma once

#include "model/time.h"

class ECBase;

// Where the page shows the element in `measure`: its start on the
// measure's own division (a note struck a little before a beat is notated
// on it); its own time while it has no notation.
MCTime ShownStart(ECBase* element, ECBase* measure);

// The tuplet of `voice` among the measure's children whose span holds
// `shown`; null when none does.
ECBase* TupletSpanning(ECBase* measure, int voice, const MCTime& shown);
