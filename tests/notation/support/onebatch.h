// Commands run through the command manager as one batch, whatever they are,
// as a caller hands one over. The manager still runs a command that adds or
// removes measures, a meter or a track in a part of its own, after the
// commands before it (model/commandmgr.h).
//
// User-interface thread.
#pragma once

#include "model/command.h"
#include "model/commandmgr.h"
#include "model/performance.h"
#include "tests/platform/messaging_support.h"

#include <vector>

namespace notation_test {

// Each command applied to `performance` (target set, a reference held, as
// MCCommandMgr::ApplyCommand does), then the lot run as one batch. 1 when
// every command was taken.
inline int RunAsOneBatch(ECPerformance* performance, const std::vector<CCBase*>& commands) {
    constexpr unsigned kGatheringRateMs = 3600000;   // no delay runs the queue meanwhile
    performance->SetCommandRate(kGatheringRateMs);
    int taken = 1;
    for (CCBase* command : commands)
        taken &= MCCommandMgr::ApplyCommand(command, performance) == 1;
    messaging_test::PumpPending();   // each command now waits in the rate's queue
    MCCommandMgr* manager = performance->GetCommandMgr();
    MCCommandList batch(10);
    if (MCCommandTimer* timer = manager->GetCommandTimer())
        timer->TakeCommands(batch);
    performance->SetCommandRate(0);
    if (!batch.IsEmpty())
        manager->OnCommand(batch);
    messaging_test::PumpPending();
    return taken;
}

}  // namespace notation_test
