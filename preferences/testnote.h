// The test note of the device pages: the "TEST" picture button that plays it
// and the note itself, A above middle C at full velocity on channel 1 for a
// quarter of a second. A page may offer it for the MIDI output it has
// selected, saved or not. User-interface thread only.
#pragma once

#include "platform/core/window.h"

class CWnd;
class MCButton;

// The button's tip, the string of its usual control id.
inline constexpr UINT IDS_PREFS_TEST_NOTE = 8755;

// Takes over the page's template button `id` as the test button, its faces
// the pictures named after the button's text ("TEST0", "TEST1"). 0 when the
// page has no such control.
int AttachTestButton(MCButton& button, UINT id, CWnd* page);

// Sounds the test note on MIDI output `device`. Nothing without a device
// library or without a device (a negative number): a machine with neither
// has nothing to sound.
void PlayTestNote(int device);
