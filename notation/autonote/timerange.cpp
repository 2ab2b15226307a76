// ACTimeRange and ACSetDirty: the window over the walk and the dirty list.
#include "notation/autonote/timerange.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "notation/display/base.h"
#include "notation/display/shownplace.h"
#include "notation/display/split.h"

// ---- ACTimeRange --------------------------------------------------------------

ACTimeRange::ACTimeRange() : ACBase(0) {}

void ACTimeRange::SetTimeRange(const MCTime& start, const MCTime& end) {
    m_start = start;
    m_end = end;
    m_rangeOn = 1;
}

void ACTimeRange::SetConductor(ECConductor* conductor) {
    m_conductor = conductor;
}

int ACTimeRange::Apply(ECBase* event) {
    if (event) {
        switch (event->GetClassType()) {
        case ET_CONDUCTOR:
            m_conductor = static_cast<ECConductor*>(event);
            m_staff = nullptr;
            m_measure = nullptr;
            break;
        case ET_STAFF:
            m_staff = event;
            m_measure = nullptr;
            m_element = nullptr;
            break;
        case ET_MEASURE:
            m_measure = event;
            m_element = nullptr;
            break;
        default:
            m_element = event;
            break;
        }
    }
    return ACBase::Apply(event);
}

int ACTimeRange::WindowTest(const MCTime* time) const {
    if (!m_rangeOn || time == nullptr)
        return -1;
    if (*time < m_start)
        return AC_CONTINUE;
    if (*time > m_end)
        return AC_STOP_SIBLINGS;
    return -1;
}

// ---- ACSetDirty ---------------------------------------------------------------

bool ACSetDirty::EndsInWindow(ECBase* event, const MCTime* time) const {
    if (!time || !dynamic_cast<DCctSplit*>(event->GetData(DK_NOTATION, 0)))
        return false;
    if (const MCTime* duration = event->GetDuration()) {
        MCTime end = *time;
        end += *duration;
        return end >= m_start;
    }
    // A slur or a tie keeps no length of its own: it reaches as far as the
    // notes it joins sound.
    MCEventList* members = event->GetChildren();
    for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
        ECBase* member = members->GetNext(pos);
        const MCTime* start = member->GetTime();
        if (!start)
            continue;
        MCTime end = *start;
        if (const MCTime* length = member->GetDuration())
            end += *length;
        if (end >= m_start)
            return true;
    }
    return false;
}

ACSetDirty::ACSetDirty(int n) : m_kinds(static_cast<uint8_t>(n)) {}

void ACSetDirty::AddDirtyKind(uint8_t kind) {
    if (m_count >= m_kinds.size())
        m_kinds.resize(static_cast<size_t>(m_count) + 5);
    m_kinds[m_count++] = kind;
}

void ACSetDirty::AddEveryPass() {
    for (uint8_t kind : {DCctBase::DIRTY_TIME, DCctBase::DIRTY_MULTIVOICE, DCctBase::DIRTY_VALUE,
                         DCctBase::DIRTY_SPELLING, DCctBase::DIRTY_STEM, DCctBase::DIRTY_BEAM,
                         DCctBase::DIRTY_CHORD, DCctBase::DIRTY_REST})
        AddDirtyKind(kind);
}

bool ACSetDirty::ShownInWindow(ECBase* timed) const {
    const MCTime shown = ShownTime(timed);
    return WindowTest(&shown) < 0;
}

void ACSetDirty::SetTimeRange(const MCTime& start, const MCTime& end) {
    ACTimeRange::SetTimeRange(start, end);
    m_barBeforeKnown = false;
}

bool ACSetDirty::WhollyBefore(ECBase* measure) {
    const MCTime* time = measure->GetTime();
    if (!time || !m_conductor)
        return false;
    if (!m_barBeforeKnown) {
        // The start of the bar before the one the window starts in: the
        // measures before it end before that bar, so nothing of theirs is
        // shown in the window (a note struck a hair early stands in the
        // bar after, a tie reaches no further than the next bar).
        m_barBeforeKnown = true;
        m_hasBarBefore = false;
        const int number = m_conductor->GetMeasureNumberAtTime(m_start);
        if (ECMeasure* before = number > 1 ? m_conductor->GetMeasure(TRACK_CONDUCTOR, number - 1) : nullptr;
            before && before->GetTime()) {
            m_barBefore = *before->GetTime();
            m_hasBarBefore = true;
        }
    }
    return m_hasBarBefore && *time < m_barBefore;
}

void ACSetDirty::MarkSpansReaching(ECBase* element) {
    MCEventList* children = element->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        switch (child->GetClassType()) {
        case ET_SLUR:
        case ET_TIE:
            // Their members are reached through their measure or chord.
            DoAction(child);
            continue;
        case ET_BEAM:
            continue;
        case ET_DYNAMIC:
        case ET_ORNAMENT:
        case ET_PEDAL:
        case ET_TRANSPOSE:
        case ET_TRILL:
            DoAction(child);
            break;
        default:
            break;
        }
        MarkSpansReaching(child);
    }
}

int ACSetDirty::DoAction(ECBase* event) {
    if (m_rangeOn && event->GetClassType() == ET_MEASURE && WhollyBefore(event)) {
        // Of a bar wholly before the window only a span drawn in pieces can
        // reach into it (a trill line, a slur): the rest is passed over
        // without the walk's test of each element.
        MarkSpansReaching(event);
        return AC_SKIP;
    }
    if (m_rangeOn) {
        // A lyric, accidental or dot is as early or late as the note it hangs on.
        ECBase* timed = event;
        MCTime* time = event->GetTime();
        if (!time) {
            MCEventList* parents = event->GetParents();
            if (parents && !parents->IsEmpty()) {
                timed = parents->GetHead();
                time = timed->GetTime();
            }
        }
        const int answer = WindowTest(time);
        // A span drawn from its start to its end (a hairpin, a pedal or
        // octave mark, a slur) that begins before the window and ends in it is
        // placed again with it: its end follows the notes the window moved.
        // A note struck a little before a bar line the window starts at is
        // drawn in the bar after, with the window's notes.
        if (answer >= 0 &&
            !(answer == AC_CONTINUE && (EndsInWindow(event, time) || ShownInWindow(timed))))
            return answer;
    }
    auto* display = dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0));
    if (!display)
        return AC_CONTINUE;
    for (uint8_t i = 0; i < m_count; ++i)
        display->SetDirtyKind(m_kinds[i], 1);
    return AC_CONTINUE;
}
