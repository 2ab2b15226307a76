// What the staff measure's display asks of display classes that live in
// files of their own: the conductor measure's (its ruler and the y it gives a
// staff measure), the clef's (its line pitches and the pitch of a staff
// position under a key) and the mirror's (what it shows and where).
//
// Each entry is set once, at start-up, by the file of the class that answers
// it, so that the measure's file depends on none of them. An entry not set,
// or one that answers "missing" (a null ruler, -1 for a pitch, 0 for a
// placement), ends the step that asked, as a missing display object does:
// nothing is drawn or placed, the output stays as it was.
//
// The clef and key arrive as events; the entry finds their display objects.
// UI thread only.
#pragma once

#include <cstdint>

class DCBase;
class ECBase;
class ECClef;
class ECKey;
class ECMeasure;
class MCRulerRuler;

struct MeasureLinks {
    // The conductor measure's ruler, or null when `display` is not the display
    // object of a conductor measure.
    MCRulerRuler* (*conductorRuler)(DCBase* display) = nullptr;
    // 1 with `y` the y that the conductor measure's display gives `measure`
    // within its system; 0 when `display` is not a conductor measure's.
    int (*measureY)(DCBase* display, ECMeasure* measure, int& y) = nullptr;
    // 1 with `room` the room above (below: `below` non-zero) `measure`'s
    // staff in the system of the conductor measure `display`; 0 when that
    // system has no record of its own (the staff's rooms then hold).
    int (*staffRoom)(DCBase* display, ECMeasure* measure, int below, int& room) = nullptr;

    // The clef's top-, middle- and bottom-line MIDI pitches; -1 when the clef
    // has no display object.
    int (*topLinePitch)(ECClef* clef) = nullptr;
    int (*middleLinePitch)(ECClef* clef) = nullptr;
    int (*bottomLinePitch)(ECClef* clef) = nullptr;
    // The MIDI pitch at a staff position (half-spaces from the top line,
    // upward) under the clef and key (`key` may be null: no accidentals);
    // -1 when the clef has no display object.
    int (*staffLineToMidiPitch)(ECClef* clef, short position, ECKey* key) = nullptr;

    // Gives the mirror's display object the display object of the event it
    // shows and its location and prologue bits.
    void (*setMirrorData)(DCBase* mirror, DCBase* shown, int location, int prolog) = nullptr;
};

// The one set of entries.
MeasureLinks& GetMeasureLinks();
