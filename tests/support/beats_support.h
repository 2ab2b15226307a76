// Playback under a manual clock: the metronome's beats, which its own thread
// sends to the user-interface thread, let through however late that thread
// runs on a loaded machine. Nothing here is timed.
#pragma once

#include "platform/core/window.h"
#include "sequencer/metronome.h"

#include <QCoreApplication>

namespace beats_support {

// Waits until the metronome's thread has handed this (user-interface) thread
// every beat posted to it so far, then runs the loop for what their states
// posted in turn. Without a metronome, only the loop.
inline void DeliverBeats(CSeqMetronome* metronome) {
    if (metronome)
        metronome->WaitForBeats();
    do
        QCoreApplication::processEvents();
    while (DeliverSentMessages());
}

}  // namespace beats_support
