// The layout walks: sizing, collision marks, frame marks and positioning.
#include "notation/view/layoutactions.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/mirror.h"
#include "model/staff.h"
#include "notation/display/base.h"
#include "notation/display/rest.h"

namespace {

// ACBase::Apply to a list: every member walked, whatever one answers.
constexpr int WHOLE_LIST = 1;

// The element a walked event stands for: a mirror shows another element and
// is sized, marked and placed as that one; null when what it showed is gone.
ECBase* ShownElement(ECBase* event, bool* throughMirror) {
    if (event->GetClassType() != ET_MIRROR) {
        if (throughMirror)
            *throughMirror = false;
        return event;
    }
    if (throughMirror)
        *throughMirror = true;
    return static_cast<ECMirror*>(event)->GetMirrorEvent();
}

}  // namespace

// ---- ACSetSize ----------------------------------------------------------------

int ACSetSize::DoAction(ECBase* event) {
    const int window = WindowTest(event->GetTime());
    if (window >= 0)
        return window;
    DCctBase* display = NotationDisplayOf(event);
    if (display && display->FrameDirty())
        display->SetSize(m_pDC);
    return AC_CONTINUE;
}

// ---- ACClearCollision -----------------------------------------------------------

int ACClearCollision::DoAction(ECBase* event) {
    ECBase* shown = ShownElement(event, nullptr);
    if (!shown)
        return AC_CONTINUE;
    const int window = WindowTest(event->GetTime());
    if (window >= 0)
        return window;
    DCctBase* display = NotationDisplayOf(shown);
    if (display && display->CollisionDirty())
        display->SetCollisionDirty(0);
    return AC_CONTINUE;
}

// ---- ACSetFrameDirty ------------------------------------------------------------

int ACSetFrameDirty::DoAction(ECBase* event) {
    if (DCctBase* display = NotationDisplayOf(event)) {
        display->SetFrameDirty(1);
        display->SetAssembleDirty(1);
    }
    return AC_CONTINUE;
}

// ---- ACPosition -----------------------------------------------------------------

ACPosition::ACPosition() = default;

ACPosition::~ACPosition() = default;

void ACPosition::SetTimeRange(const MCTime& start, const MCTime& end) {
    m_start = start;
    m_end = end;
    m_rangeOn = 1;
}

void ACPosition::SetConductor(ECConductor* conductor) {
    m_pConductor = conductor;
}

// Marks, slurs, ties and words are drawn against the notes and measures
// they hang on: placed before those stand, they would take stale places.
bool ACPosition::IsDeferredType(int type) {
    switch (type) {
    case ET_ACCENT:
    case ET_ARPEGGIO:  // beside its chord, from its top note to its bottom one
    case ET_DYNAMIC:  // under the staff, clear of the ink of its columns
    case ET_LYRIC:
    case ET_ORNAMENT:
    case ET_PEDAL:    // under the staff, clear of the ink of its notes and of the marks under them
    case ET_SLUR:
    case ET_TEMPO:   // over the staff, clear of the ink of the notes and their marks
    case ET_TEXT:
    case ET_TIE:
    case ET_TRANSPOSE:
    case ET_TRILL:
        return true;
    default:
        return false;
    }
}

int ACPosition::Apply(ECBase* event) {
    if (!event)
        return AC_CONTINUE;
    const int type = event->GetClassType();
    if (IsDeferredType(type)) {
        m_deferred.AddEvent(event, UNSORTED);
        return AC_SKIP;
    }
    switch (type) {
    case ET_CONDUCTOR:
        m_pConductor = static_cast<ECConductor*>(event);
        m_pStaff = nullptr;
        m_pMeasure = nullptr;
        m_pElement = nullptr;
        break;
    case ET_MEASURE:
        if (m_trackContext) {
            m_pMeasure = static_cast<ECMeasure*>(event);
            m_pElement = nullptr;
        }
        break;
    case ET_STAFF:
        if (m_trackContext) {
            m_pStaff = static_cast<ECStaff*>(event);
            m_pMeasure = nullptr;
            m_pElement = nullptr;
        }
        break;
    default:
        m_pElement = event;
        break;
    }
    return ACRelativesFirst::Apply(event);
}

int ACPosition::Apply(MCEventList& list, int flag) {
    m_trackContext = 0;
    return ACRelativesFirst::Apply(list, flag);
}

int ACPosition::DoAction(ECBase* event) {
    bool throughMirror = false;
    ECBase* shown = ShownElement(event, &throughMirror);
    if (!shown)
        return AC_CONTINUE;
    if (m_rangeOn) {
        if (const MCTime* time = event->GetTime()) {
            if (*time < m_start)
                return AC_CONTINUE;
            if (*time > m_end)
                return AC_STOP_SIBLINGS;
        }
    }
    DCctBase* display = NotationDisplayOf(shown);
    if (!display || display->IsHidden() || !display->PositionDirty())
        return AC_CONTINUE;
    const int placed = display->Position(m_pConductor, m_pStaff, m_pMeasure, m_pElement);
    // Placed in a mirror's measure, the element is not yet placed in its
    // own: it stays dirty until the walk meets it there.
    if (placed == 1 && !throughMirror)
        display->SetPositionDirty(0);
    if (placed == 1 && shown->GetClassType() == ET_REST && !m_rests.Find(shown))
        m_rests.AddEvent(shown, UNSORTED);
    // A beam placed places its rests again, from their voice's place clear
    // of it: they step off other voices' heads again too, whether the walk
    // placed them or found them placed (past its time window, or clean).
    if (placed == 1 && shown->GetClassType() == ET_BEAM) {
        MCEventList* members = shown->GetChildren();
        for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;)
            if (ECBase* member = members->GetNext(pos); member->GetClassType() == ET_REST && !m_rests.Find(member))
                m_rests.AddEvent(member, UNSORTED);
    }
    return AC_CONTINUE;
}

int ACPosition::PositionDeferred() {
    // A rest beside heads of other voices still to be placed (a walk of an
    // update list meets the rest and not them) has its measure walked for
    // them, and steps off them then: the marks put aside read the rest
    // where it will stand. A syllable's line read it at its voice's place
    // and stood higher than the page opened again draws it. One whose
    // heads cannot be placed yet stays to be placed with them.
    MCEventList waiting;
    MCEventList measures;
    for (POSITION pos = m_rests.GetHeadPosition(); pos;) {
        ECBase* owner = m_rests.GetNext(pos);
        auto* rest = dynamic_cast<DCctRest*>(NotationDisplayOf(owner));
        if (!rest || rest->ClearVoices())
            continue;
        waiting.AddEvent(owner, UNSORTED);
        if (ECBase* measure = owner->GetAncestor(ET_MEASURE, -1); measure && !measures.Find(measure))
            measures.AddEvent(measure, UNSORTED);
    }
    m_rests.RemoveAll();
    if (!measures.IsEmpty()) {
        Apply(measures, WHOLE_LIST);
        for (POSITION pos = waiting.GetHeadPosition(); pos;)
            if (ECBase* owner = waiting.GetNext(pos); !m_rests.Find(owner))
                m_rests.AddEvent(owner, UNSORTED);
        for (POSITION pos = m_rests.GetHeadPosition(); pos;)
            if (auto* rest = dynamic_cast<DCctRest*>(NotationDisplayOf(m_rests.GetNext(pos)));
                rest && !rest->ClearVoices())
                rest->SetPositionDirty(1);
        m_rests.RemoveAll();
    }
    m_pStaff = nullptr;
    m_pMeasure = nullptr;
    m_pElement = nullptr;
    // A pedal reads the ties, slurs, dynamics and hairpins over its columns
    // where they stand: it is placed after every other mark put aside.
    for (POSITION pos = m_deferred.GetHeadPosition(); pos;)
        if (ECBase* event = m_deferred.GetNext(pos); event->GetClassType() != ET_PEDAL)
            DoAction(event);
    for (POSITION pos = m_deferred.GetHeadPosition(); pos;)
        if (ECBase* event = m_deferred.GetNext(pos); event->GetClassType() == ET_PEDAL)
            DoAction(event);
    m_deferred.RemoveAll();
    return 1;
}
