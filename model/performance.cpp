// ECPerformance: the root of a document's tree, its lock and version, and the
// active performance.
#include "model/performance.h"

#include "model/commandmgr.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/states.h"
#include "platform/core/archive.h"

#include <mutex>

// Builds the document's root with its own command and state managers, which point back to it, and
// keeps a process-wide active performance that the first one built claims and the active one
// clears when destroyed. Handler and batching calls pass straight to the managers. The conductor
// is looked up lazily and cached, and removals guard that cache so it never outlives the
// conductor. Loading and saving run under the tree's lock. References released from other threads
// are counted under that lock, and the deleting release comes only after the lock is given back.
IMPLEMENT_SERIAL(ECPerformance, ECWithTimeChild, VERSIONABLE_SCHEMA | 2)

ECPerformance* ECPerformance::s_pActivePerformance = nullptr;

ECPerformance::ECPerformance()
    : m_pCommandMgr(std::make_unique<MCCommandMgr>()), m_pStateMgr(std::make_unique<MCStateMgr>()) {
    m_pCommandMgr->SetOwner(this);
    m_pStateMgr->SetOwner(this);
    m_time = MCTime::TimeZero();
    // Only when none is active: a later performance never displaces the current one.
    if (!s_pActivePerformance)
        s_pActivePerformance = this;
}

ECPerformance::~ECPerformance() {
    if (s_pActivePerformance == this)
        s_pActivePerformance = nullptr;
}

int ECPerformance::GetClassType() const {
    return ET_PERFORMANCE;
}

int ECPerformance::RemoveChild(ECBase* child, int deep) {
    return RemoveKeepingTheCacheSound([&] { return ECWithTimeChild::RemoveChild(child, deep); });
}

int ECPerformance::RemoveChildren(int deep) {
    return RemoveKeepingTheCacheSound([&] { return ECWithTimeChild::RemoveChildren(deep); });
}

int ECPerformance::RemoveKeepingTheCacheSound(const std::function<int()>& removal) {
    // Only a conductor still hanging under this performance is known to live;
    // one that left before is left cached as it is.
    ECBase* conductor = m_pConductor && m_children.Find(m_pConductor) ? m_pConductor : nullptr;
    if (!conductor)
        return removal();
    // The hold keeps the conductor alive through the removal, so its count can be read afterwards
    // even when the removal dropped every other reference.
    conductor->Ref();
    const int result = removal();
    // A count of 1 means the tree let go of it: the cache is cleared before the Unref below drops
    // this last hold, so it never points at a freed conductor.
    if (conductor->GetRefCount() == 1)
        m_pConductor = nullptr;   // this hold is the last: the conductor goes now
    conductor->Unref(1);
    return result;
}

void ECPerformance::AddStateHandler(MCCallback handler, void* user) {
    m_pStateMgr->AddStateHandler(handler, user);
}

int ECPerformance::RemoveStateHandler(MCCallback handler, void* user) {
    return m_pStateMgr->RemoveStateHandler(handler, user);
}

void ECPerformance::RemoveStateHandlers() {
    m_pStateMgr->RemoveStateHandlers();
}

void ECPerformance::AddCommandHandler(MCCallback handler, void* user) {
    m_pCommandMgr->AddCommandHandler(handler, user, 0x7FFFFFFF);   // after all others
}

int ECPerformance::RemoveCommandHandler(MCCallback handler, void* user) {
    return m_pCommandMgr->RemoveCommandHandler(handler, user);
}

void ECPerformance::RemoveCommandHandlers() {
    m_pCommandMgr->RemoveCommandHandlers();
}

void ECPerformance::SetCommandRate(unsigned ms) {
    m_pCommandMgr->SetCommandRate(ms);
}

void ECPerformance::DropQueuedCommands() {
    m_pCommandMgr->DropQueuedCommands();
}

ECPerformance* ECPerformance::SetActivePerformance(ECPerformance* performance) {
    ECPerformance* previous = s_pActivePerformance;
    s_pActivePerformance = performance;
    return previous;
}

ECConductor* ECPerformance::GetConductor() {
    return DYNAMIC_DOWNCAST(ECConductor, GetConductorEvent());
}

ECBase* ECPerformance::GetConductorEvent() {
    if (!m_pConductor)
        m_pConductor = GetDescendant(ET_CONDUCTOR, -1);
    return m_pConductor;
}

void ECPerformance::Serialize(CArchive& ar) {
    // Held through the whole load or save, including EndLoading and the conductor look-up below.
    std::lock_guard lock(m_lock);
    if (ar.IsStoring()) {
        ECWithTimeChild::Serialize(ar);
        return;
    }
    ECLoadGuard guard(this);
    ECWithTimeChild::Serialize(ar);
    EndLoading();   // read directly, not through ReadEvent
    guard.Commit();
    // Fills the conductor cache from the tree just read.
    GetConductorEvent();
}

void ECPerformance::RefLocked() {
    std::lock_guard lock(m_lock);
    Ref();
}

void ECPerformance::ReleaseLocked(ECPerformance* performance, int count) {
    // A null performance or a count of zero or less changes nothing.
    if (!performance || count <= 0)
        return;
    int remaining = 0;
    {
        std::lock_guard lock(performance->m_lock);
        for (int i = 0; i < count; ++i)
            performance->Unref(0);
        remaining = performance->GetRefCount();
    }
    // Outside the lock's scope on purpose: the lock is a member and dies with the performance.
    if (remaining == 0)
        performance->Unref(1);
}
