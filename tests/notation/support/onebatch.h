// Commands run through the command manager as one batch, whatever they are.
// The manager's own queue runs a command that adds or removes measures or
// tracks alone; the notation must still take any batch it is given, several
// such commands in one among them, so its tests hand the batch over whole.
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
