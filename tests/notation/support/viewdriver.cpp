// What the notation view does around its engine (see viewdriver.h).
#include "tests/notation/support/viewdriver.h"

#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/command.h"
#include "model/commandmgr.h"
#include "model/editstates.h"
#include "model/measurecommands.h"
#include "model/metercommands.h"
#include "model/performance.h"
#include "model/states.h"
#include "notation/view/cantrel.h"
#include "notation/view/pagenate.h"
#include "sequencer/enginestates.h"
#include "tests/notation/support/onebatch.h"
#include "tests/platform/messaging_support.h"

namespace notation_test {

// The driver only keeps the view; it reaches no performance and installs no handler until Attach
// is called.
ViewDriver::ViewDriver(CCantrel& view) : m_view(view) {}

// Detaching here removes the command and state handlers that carry this driver's pointer, so the
// performance keeps no callback into a destroyed driver.
ViewDriver::~ViewDriver() {
    Detach();
}

// Every handler reaches the view's own engine through this call, so the driver keeps no engine of
// its own.
CAutoNote& ViewDriver::Engine() {
    return m_view.GetAutoNote();
}

// With no layout device, no pagination runs to reset the notate info, so it is reset here. With
// one, the pagination is given the info and dirty rect, prepared on the device and begun, as the
// view repaginates.
void ViewDriver::AfterRun() {
    if (!m_pLayoutDC) {
        Engine().GetNotateInfo().Reset();
        return;
    }
    // As the view repaginates: sized first, then laid out; the pagination
    // resets the notate info when it is done.
    CPagenate& pagenate = m_view.GetPagenate();
    pagenate.SetNotateInfo(&Engine().GetNotateInfo(), &Engine().GetDirtyRect());
    pagenate.Prepare(m_pLayoutDC);
    pagenate.BeginPagenate();
}

// Any earlier performance is detached first, so only one performance calls back at a time. Null
// leaves the driver detached and answers 0. The handlers go in before the load, the recorded
// states start empty, and the answer is the engine's file-load result.
int ViewDriver::Attach(ECPerformance* performance) {
    Detach();
    if (!performance)
        return 0;
    m_view.BindBaseEvent(performance);
    performance->AddCommandHandler(&ViewDriver::OnCommand, this);
    performance->AddStateHandler(&ViewDriver::OnState, this);
    m_pAttached = performance;
    ClearStates();
    const int answer = Engine().ProcessFileLoad();
    AfterRun();
    return answer;
}

void ViewDriver::Detach() {
    if (!m_pAttached)
        return;
    // Removal passes the same function and user pointer that Attach registered.
    m_pAttached->RemoveCommandHandler(&ViewDriver::OnCommand, this);
    m_pAttached->RemoveStateHandler(&ViewDriver::OnState, this);
    m_pAttached = nullptr;
    m_view.BindBaseEvent(nullptr);
    // Messages still queued are pumped before Detach returns.
    messaging_test::PumpPending();
}

// Without a performance the commands are deleted here, so the caller gives them up in every case.
// One command is applied synchronously, and it counts as taken only when Apply returns 1. Several
// commands go to RunAsOneBatch.
int ViewDriver::RunBatch(const std::vector<CCBase*>& commands) {
    if (!m_pAttached) {
        for (CCBase* command : commands)
            delete command;
        return 0;
    }
    int taken = 1;
    if (commands.size() == 1) {
        commands.front()->SetSynchronous(1);
        taken = commands.front()->Apply(m_pAttached) == 1;
    } else {
        taken = notation_test::RunAsOneBatch(m_pAttached, commands);
    }
    // Pending messages are pumped before the answer is returned.
    messaging_test::PumpPending();
    return taken;
}

// A state sent while detached is deleted. Otherwise it is applied synchronously to the attached
// performance.
void ViewDriver::SendState(SCBase* state) {
    if (!m_pAttached) {
        delete state;
        return;
    }
    state->SetAsynchronous(0);
    state->Apply(m_pAttached);
}

// The state goes through OnState as if the performance had sent it, so it is both recorded and
// answered. This works while detached too, because OnState ignores its first argument.
void ViewDriver::Notify(SCBase& state) {
    OnState(m_pAttached, 0, &state, this);
}

// Keeps, in the order seen, the recorded states whose codes lie from STATE_PROGRESS_BEGIN to
// STATE_PROGRESS_END inclusive.
std::vector<SeenState> ViewDriver::Progress() const {
    std::vector<SeenState> progress;
    for (const SeenState& state : m_states)
        if (state.code >= STATE_PROGRESS_BEGIN && state.code <= STATE_PROGRESS_END)
            progress.push_back(state);
    return progress;
}

// `user` is the driver that was registered. Prepare and finish answer 1, process answers the
// engine's batch result, and any other phase answers -1.
int ViewDriver::OnCommand(ECBase*, int phase, void* batch, void* user) {
    CAutoNote& engine = static_cast<ViewDriver*>(user)->Engine();
    switch (phase) {
    case CMD_PHASE_PREPARE:
        engine.PrepareBatch(*static_cast<MCCommandList*>(batch));
        return 1;
    case CMD_PHASE_PROCESS:
        return engine.BatchProcess(*static_cast<MCCommandList*>(batch));
    case CMD_PHASE_FINISH:
        return 1;
    default:
        return -1;
    }
}

// Each state is recorded with its code, and a status state also keeps its message and progress
// range. The state is then answered, and the handler returns 0.
int ViewDriver::OnState(ECBase*, int, void* data, void* user) {
    auto* self = static_cast<ViewDriver*>(user);
    auto* state = static_cast<SCBase*>(data);
    SeenState seen;
    seen.code = state->GetCode();
    if (auto* status = dynamic_cast<SCStatus*>(state)) {
        seen.text = status->GetMessage();
        status->GetProgressRange(seen.low, seen.high);
    }
    self->m_states.push_back(seen);
    self->Answer(state);
    return 0;
}

void ViewDriver::Answer(SCBase* state) {
    CAutoNote& engine = Engine();
    CNotateInfo& info = engine.GetNotateInfo();
    switch (state->GetCode()) {
    // Both a finished command batch and a finished edit end with AfterRun, so the pages follow the
    // engine's work.
    case STATE_COMMANDS_DONE:
        engine.Finish(nullptr);
        AfterRun();
        break;
    case STATE_EVENTS_EDITED:
        // Before the edit reaches anyone else: what it makes stale is
        // cleared and the elements to go join its delete list.
        if (auto* edit = dynamic_cast<SCEventEdit*>(state))
            engine.PrepareForEdit(edit);
        break;
    case STATE_EDIT_DONE:
        engine.Process(nullptr);
        AfterRun();
        break;
    case STATE_PREFS_CHANGED:
        engine.UpdatePreferences();
        break;
    case STATE_PERFORM_STEP:
        info.SetStepRecording(1);
        break;
    case STATE_PERFORM_RECORD:
        info.SetRealTimeRecording(1);
        break;
    case STATE_PERFORM_STOP:
        // A step recording is only repaginated; a real-time one is notated.
        if (info.IsStepRecording()) {
            info.SetStepRecording(0);
            info.SetRealTimeRecording(0);
        } else if (info.IsRealTimeRecording()) {
            info.SetStepRecording(0);
            info.SetRealTimeRecording(0);
            // The engine is prepared for the recorded material before it is processed.
            engine.PrepareAfterRecord();
            engine.Process(nullptr);
            AfterRun();
        }
        // The record info is reset on every stop, including one where neither recording flag was
        // set.
        info.ResetRecordInfo();
        break;
    default:
        break;
    }
}

}  // namespace notation_test
