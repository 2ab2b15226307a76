// Systems: which measures form the next system (runs of empty measures
// folded into multi-measure rests when one staff alone is shown), the items
// a system start repeats and its end announces, and the fit of the system to
// the width of the printable area.
#include "notation/view/pagenate.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/meter.h"
#include "model/markings.h"
#include "model/mirror.h"
#include "model/performance.h"
#include "model/states.h"
#include "model/appstates.h"
#include "notation/autonote/buildrulers.h"
#include "notation/autonote/notateinfo.h"
#include "notation/display/base.h"
#include "notation/display/clef.h"
#include "notation/display/conductor.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/ruler.h"
#include "notation/layout/staffruler.h"
#include "notation/view/cantrel.h"
#include "notation/view/layoutactions.h"
#include "platform/gdi/dc.h"

#include <cstdlib>
#include <mutex>

namespace {

// m_bBusy while the systems are laid out a second time, their staves given
// the room their ink needs: the run's progress has been shown.
constexpr int BUSY_LAYING_OUT_AGAIN = 2;

// Postlogue slots of a courtesy key and meter.
constexpr int POSTLOG_KEY = 0;
// POSTLOG_KEY and POSTLOG_METER index the SetPostlog slots: a staff measure ruler records a key's
// display width in the key slot and a meter's display width in the meter slot.
constexpr int POSTLOG_METER = 1;
// DCctConductorMeasure::HideMeasures modes and AddMirror's prolog flag.
constexpr BYTE SHOW_MEASURES = 0;
// Every measure of an empty run is first set to HIDE_MEASURES; the run's head is then switched to
// SHOW_AS_REST; ConsolidateMeasures resets short runs to SHOW_MEASURES.
constexpr BYTE HIDE_MEASURES = 1;
constexpr BYTE SHOW_AS_REST = 2;
// IN_PROLOG goes to the conductor measure's AddMirror for meters; IN_POSTLOG goes both to staff
// measures' key mirrors and to the conductor measure's meter mirror.
constexpr int IN_PROLOG = 1;
constexpr int IN_POSTLOG = 0;
// The ruler flag that marks the head of a multi-measure rest.
constexpr int COLLAPSED_HEAD = 2;

// The staff measures of a conductor measure, tracks 1, 2, ... until one is missing.
template <class F>
void ForEachStaffMeasure(ECConductorMeasure* column, F&& f) {
    // The loop has no upper bound and stops at the first missing track, so tracks numbered after a
    // gap are never visited by any caller.
    for (int track = 1;; ++track) {
        ECMeasure* measure = column->GetMeasureOnTrack(track);
        if (!measure)
            break;
        f(track, measure);
    }
}

MCRuler* StaffMeasureRuler(ECMeasure* measure) {
    // Staff measures keep their notation display in data slot 1; a null measure, or data that is
    // not a DCctMeasure, gives a null ruler, and callers then skip that staff.
    auto* display = dynamic_cast<DCctMeasure*>(measure ? measure->GetData(DK_NOTATION, 1) : nullptr);
    return display ? &display->GetRuler() : nullptr;
}

// An element's display when it already has one.
DCctBase* ExistingDisplay(ECBase* event) {
    // Clefs, keys and meters are read from data slot 0; callers treat a null result as "not yet
    // displayed" and skip or stop on it.
    return event ? dynamic_cast<DCctBase*>(event->GetData(DK_NOTATION, 0)) : nullptr;
}

}  // namespace

// ---- walking the conductor staff ----

int CPagenate::GetConductorStaffChildren() {
    ECConductor* conductor = GetConductor();
    // Caches the conductor staff and its children list in members that the position walkers and
    // GetStaffRuler share; both become null when there is no conductor, and the return is 1 only
    // when the staff was found.
    m_pConductorStaff =
        conductor ? dynamic_cast<ECConductorStaff*>(conductor->GetTrack(TRACK_CONDUCTOR, 0, 0)) : nullptr;
    m_pMeasures = m_pConductorStaff ? m_pConductorStaff->GetChildren() : nullptr;
    return m_pConductorStaff != nullptr;
}

ECPerformance* CPagenate::GetBaseEvent() const {
    return m_pView ? m_pView->GetBaseEvent() : nullptr;
}

ECConductor* CPagenate::GetConductor() const {
    ECPerformance* performance = GetBaseEvent();
    return performance ? performance->GetConductor() : nullptr;
}

ECConductorMeasure* CPagenate::MeasureAt(POSITION position) const {
    if (!position || !m_pMeasures)
        return nullptr;
    ECBase* child = m_pMeasures->GetAt(position);
    // Only conductor-measure children count; any other class yields null, which is how the
    // position walkers step over other children.
    return child && child->GetClassType() == ET_CONDUCTORMEASURE ? static_cast<ECConductorMeasure*>(child) : nullptr;
}

POSITION CPagenate::GetStartPosition() const {
    if (!m_pMeasures)
        return nullptr;
    // Gives the first conductor measure in the list, or null when there is none.
    POSITION pos = m_pMeasures->GetHeadPosition();
    while (pos && !MeasureAt(pos))
        m_pMeasures->GetNext(pos);
    return pos;
}

void CPagenate::GetNextPosition(POSITION& position) const {
    if (!position || !m_pMeasures)
        return;
    // Steps once, then skips children that are not conductor measures; the position becomes null
    // past the end, and a null position stays null.
    m_pMeasures->GetNext(position);
    while (position && !MeasureAt(position))
        m_pMeasures->GetNext(position);
}

void CPagenate::GetPrevPosition(POSITION& position) const {
    if (!position || !m_pMeasures)
        return;
    // The mirror of GetNextPosition, walking toward the head; it becomes null before the first
    // conductor measure.
    m_pMeasures->GetPrev(position);
    while (position && !MeasureAt(position))
        m_pMeasures->GetPrev(position);
}

DCctConductorMeasure* CPagenate::ColumnDisplay(ECBase* measure) {
    return measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 1)) : nullptr;
}

MCStaffRuler* CPagenate::GetStaffRuler() {
    // Fetches the conductor staff lazily, so callers need not call GetConductorStaffChildren
    // first.
    if (!m_pConductorStaff)
        GetConductorStaffChildren();
    auto* display =
        m_pConductorStaff ? dynamic_cast<DCctConductorStaff*>(m_pConductorStaff->GetData(DK_NOTATION, 1)) : nullptr;
    return display ? &display->GetRuler() : nullptr;
}

void CPagenate::InitStaffRuler() {
    if (MCStaffRuler* ruler = GetStaffRuler()) {
        // Init builds the ruler afresh, whereas UpdateStaffRuler calls Update on it; both then
        // store m_nCurrentY as the y of the system at m_nSystemIndex.
        ruler->Init(GetConductor());
        ruler->GetSystem(m_nSystemIndex).y = m_nCurrentY;
    }
}

void CPagenate::UpdateStaffRuler() {
    if (MCStaffRuler* ruler = GetStaffRuler()) {
        ruler->Update(GetConductor());
        ruler->GetSystem(m_nSystemIndex).y = m_nCurrentY;
    }
}

// ---- the system loop ----

void CPagenate::PagenateSystems() {
    // The page's time count is taken from m_nCurrentPage once, before any system of this run is
    // built.
    m_pages.SetPageTimeCount(m_nCurrentPage);
    while (GetNextSystem()) {
        // The for-loop increment sets head to 0 after the first pass, so only the system's first
        // member is marked as head; if that member has no display, no member is marked.
        int head = 1;
        for (POSITION pos = m_system.GetHeadPosition(); pos; head = 0)
            if (DCctConductorMeasure* display = ColumnDisplay(m_system.GetNext(pos)))
                display->SetHeadOfSystem(head);
        // Meters, clefs, keys and the courtesy postlog are placed before MediateSystem
        // recalculates the widths, so the widths include them; CompressOrExpandSystem then reads
        // those widths back.
        AddInitialMeterForSystem();
        AddMeterForSystem();
        AddPrologForSystem();
        AddPostlogForSystem();
        SetYPositionForSystem();
        MediateSystem(m_system, 1);
        // next is the measure after the system's last one; the fit may move it, and a fit result
        // of 0 clears the postlog rulers and key or meter mirrors of the conductor measure at
        // next.
        POSITION next = m_posCurrentMeasure;
        GetNextPosition(next);
        if (!CompressOrExpandSystem(next))
            RemovePostlogFromMeasure(next);
        SetNextSystemStart(next);
        SetStavesForSystem();
        GroupSystem();
        IncrementYPosition();
        // A layout done again for the staves' rooms has shown its steps.
        if (!IsRecording() && m_bBusy != BUSY_LAYING_OUT_AGAIN)
            SendProgress(STATE_PROGRESS_TEXT, 0, 0);
    }
}

int CPagenate::GetNextSystem() {
    m_system.RemoveAll();
    MCStaffRuler* staffRuler = GetStaffRuler();
    if (!staffRuler || !m_pMeasures)
        return 0;
    // n counts the line slots still free in the system; a multi-measure rest costs one slot
    // however many measures it covers.
    int n = m_nMeasuresPerSystem;
    POSITION pos = m_posNextSystem;
    // Runs are folded only when collapsing is enabled and a single staff is shown; otherwise each
    // conductor measure takes one slot.
    const bool collapse = m_bCollapseMeasures && m_bSingleStaff;
    // run gathers the consecutive empty measures that may become one multi-measure rest.
    MCEventList run(10);
    bool inRun = false;

    // Ends the system before the measure at `here`, which opens the next one.
    auto endBefore = [&](POSITION here) {
        m_posCurrentMeasure = here;
        // The system ends at the measure before here; m_posNextSystem is not changed in this path.
        GetPrevPosition(m_posCurrentMeasure);
    };

    while (pos) {
        POSITION here = pos;
        ECBase* child = m_pMeasures->GetNext(pos);
        // pos has already advanced, so a child that is not a conductor measure, or has no display,
        // is simply skipped.
        DCctConductorMeasure* display = MeasureAt(here) ? ColumnDisplay(child) : nullptr;
        if (!display)
            continue;
        // Each measure visited is mediated, including one that will end up opening the next
        // system.
        display->SetMediateRulers(1);
        display->MediateRulers(*staffRuler, ALL_LEVELS);
        MCRulerRuler& ruler = display->GetRuler();

        // Without collapsing, the first n measures form the system; if m_nMeasuresPerSystem is 0
        // or less, n never reaches 0 and every remaining measure is taken.
        if (!collapse) {
            m_posCurrentMeasure = here;
            m_system.AddTail(child);
            if (--n == 0)
                break;
            continue;
        }

        const bool empty = ruler.IsEmpty();
        const bool change = ruler.IsKeyInProlog() || ruler.IsMeterInProlog();
        // An empty measure with no prologue change joins the open run or opens one. Only the run's
        // head costs a slot and is shown as the rest; later members stay hidden. For example, with
        // n=4 and the measures A, E1, E2, E3, B: A leaves n=3, E1 opens the run and leaves n=2, E2
        // and E3 join it, and B leaves n=1 and closes the run of 3.
        if (empty && !change) {
            // With n==0 an empty measure can still join an open run, because the run has already
            // paid its slot; it cannot open a new run.
            if (!inRun && n == 0) {
                // The system is full: an empty measure cannot open a run in it.
                endBefore(here);
                return m_system.GetCount();
            }
            m_posCurrentMeasure = here;
            ruler.SetCollapse(1);
            display->HideMeasures(HIDE_MEASURES);
            if (!inRun) {
                --n;
                inRun = true;
                ruler.SetCollapsedHead(COLLAPSED_HEAD);
                display->HideMeasures(SHOW_AS_REST);
            }
            run.AddTail(child);
            continue;
        }
        if (empty) {
            // A key or meter change opens a run of its own.
            if (inRun) {
                inRun = false;
                // A return of 0 means ConsolidateMeasures has filled the system and set the
                // positions itself, so the system is returned as it stands.
                if (!ConsolidateMeasures(m_system, run, n))
                    return m_system.GetCount();
            }
            if (n == 0) {
                endBefore(here);
                return m_system.GetCount();
            }
            m_posCurrentMeasure = here;
            ruler.SetCollapse(1);
            display->HideMeasures(HIDE_MEASURES);
            --n;
            inRun = true;
            ruler.SetCollapsedHead(COLLAPSED_HEAD);
            display->HideMeasures(SHOW_AS_REST);
            run.AddTail(child);
            continue;
        }
        // A measure with content.
        if (n == 0) {
            // With an open run the run is consolidated first; endBefore runs only when
            // consolidation returned 1, because on 0 it has already set m_posCurrentMeasure and
            // m_posNextSystem.
            if (inRun && run.GetCount() > 0) {
                if (ConsolidateMeasures(m_system, run, n))
                    endBefore(here);
            } else {
                endBefore(here);
            }
            return m_system.GetCount();
        }
        m_posCurrentMeasure = here;
        // The content measure is appended before the run it closes, which is why
        // ConsolidateMeasures sorts the list after adding the run's measures.
        m_system.AddTail(child);
        --n;
        if (inRun) {
            inRun = false;
            if (!ConsolidateMeasures(m_system, run, n))
                return m_system.GetCount();
        }
        if (n == 0)
            break;
    }
    // A run still open at the end of the list is consolidated into the last system.
    if (run.GetCount() > 0)
        ConsolidateMeasures(m_system, run, n);
    return m_system.GetCount();
}

// Returns 1 when the caller may keep filling the system. Returns 0 when the system is full, after
// it has set m_posCurrentMeasure and m_posNextSystem itself. remaining is the caller's n.
int CPagenate::ConsolidateMeasures(MCEventList& system, MCEventList& run, int& remaining) {
    const int length = run.GetCount();
    if (length == 0)
        return 1;
    if (length < m_nCollapseThreshold) {
        // Too short for a multi-measure rest: ordinary measures again.
        for (POSITION pos = run.GetHeadPosition(); pos;) {
            ECBase* member = run.GetNext(pos);
            if (DCctConductorMeasure* display = ColumnDisplay(member)) {
                display->GetRuler().SetCollapse(0);
                display->HideMeasures(SHOW_MEASURES);
            }
            system.AddTail(member);
        }
        run.RemoveAll();
        system.Sort();
        // Slots are counted by GetLineCount, which skips collapsed members, so the restored
        // measures are counted here.
        const int slots = GetLineCount(system);
        if (slots > m_nMeasuresPerSystem) {
            // The measures past the system's slots open the next system.
            int count = 0;
            for (POSITION pos = system.GetHeadPosition(); pos;) {
                POSITION here = pos;
                ECBase* member = system.GetNext(pos);
                DCctConductorMeasure* display = ColumnDisplay(member);
                if (!display || display->IsCollapsedMember())
                    continue;
                if (++count <= m_nMeasuresPerSystem)
                    continue;
                // The cut is located in the conductor staff's own list, since a position in system
                // is not valid in m_pMeasures.
                POSITION cut = m_pMeasures->Find(member);
                m_posNextSystem = cut;
                m_posCurrentMeasure = cut;
                GetPrevPosition(m_posCurrentMeasure);
                while (here) {
                    POSITION drop = here;
                    system.GetNext(here);
                    system.RemoveAt(drop);
                }
                break;
            }
            return 0;
        }
        if (slots == m_nMeasuresPerSystem) {
            // The system is exactly full, so its tail ends it and the next system starts at the
            // following conductor measure.
            m_posCurrentMeasure = m_pMeasures->Find(system.GetTail());
            m_posNextSystem = m_posCurrentMeasure;
            GetNextPosition(m_posNextSystem);
            return 0;
        }
        // The head already cost one slot when the run opened, so each further restored measure
        // costs one more: a run of 3 lowers remaining by 2.
        remaining += 1 - length;
        return 1;
    }
    ECBase* head = run.GetHead();
    // A run at or above m_nCollapseThreshold joins the system whole; the count of measures it
    // spans is written to the head's ruler and to each staff measure ruler.
    system.AddTail(&run);
    system.Sort();
    if (DCctConductorMeasure* display = ColumnDisplay(head)) {
        display->GetRuler().SetCollapseCount(static_cast<WORD>(length));
        // The staff measures draw the rest with the count their rulers hold.
        ForEachStaffMeasure(static_cast<ECConductorMeasure*>(head), [&](int, ECMeasure* measure) {
            if (MCRuler* ruler = StaffMeasureRuler(measure))
                ruler->SetCollapseCount(static_cast<WORD>(length));
        });
        display->HideMeasures(SHOW_AS_REST);
    }
    run.RemoveAll();
    return 1;
}

template <class Value>
int CPagenate::SumOverLineSlots(MCEventList& list, Value value) {
    // Adds value over the members whose display is not a collapsed member, so a multi-measure rest
    // counts once, through its head.
    int sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        DCctConductorMeasure* display = ColumnDisplay(list.GetNext(pos));
        if (display && !display->IsCollapsedMember())
            sum += value(*display);
    }
    return sum;
}

ECBase* CPagenate::LastLineSlot(MCEventList& list) {
    // Gives the last member that owns a line slot, or null when none does; compress and expand
    // give it the rounding remainder.
    ECBase* last = nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* member = list.GetNext(pos);
        DCctConductorMeasure* display = ColumnDisplay(member);
        if (display && !display->IsCollapsedMember())
            last = member;
    }
    return last;
}

int CPagenate::GetLineCount(MCEventList& list) {
    // Without collapsing, every list entry counts, including one with no display; with collapsing,
    // only displays that are not collapsed members count.
    if (!(m_bCollapseMeasures && m_bSingleStaff))
        return list.GetCount();
    return SumOverLineSlots(list, [](DCctConductorMeasure&) { return 1; });
}

int CPagenate::GetSystemWidth(MCEventList& list) {
    return SumOverLineSlots(list, [](DCctConductorMeasure& display) { return display.GetWidth(); });
}

int CPagenate::GetSystemCompressAmount(MCEventList& list) {
    return SumOverLineSlots(list, [](DCctConductorMeasure& display) { return display.GetCompress(); });
}

// With recalc set, each slot's prologue, ruler and postlogue are reset around
// CalculateMinimumWidth before it is mediated again. Returns the summed width of the line slots,
// or 0 when there is no staff ruler.
int CPagenate::MediateSystem(MCEventList& list, int recalc) {
    MCStaffRuler* staffRuler = GetStaffRuler();
    if (!staffRuler)
        return 0;
    int width = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        DCctConductorMeasure* display = ColumnDisplay(list.GetNext(pos));
        if (!display || display->IsCollapsedMember())
            continue;
        MCRulerRuler& ruler = display->GetRuler();
        if (recalc) {
            ruler.ResetProlog();
            ruler.ResetRuler();
            ruler.DeletePostlog();
            display->CalculateMinimumWidth(*staffRuler, ALL_LEVELS);
            ruler.ResetProlog();
            ruler.ResetRuler();
            ruler.DeletePostlog();
        }
        display->SetMediateRulers(1);
        display->MediateRulers(*staffRuler, ALL_LEVELS);
        width += display->GetWidth();
    }
    return width;
}

// ---- items at a system's start and end ----

void CPagenate::AddMeterToProlog(ECConductorMeasure* column, ECMeter* meter) {
    // Each staff measure ruler takes the meter with flag 0; the conductor measure then mirrors it
    // in its prologue.
    ForEachStaffMeasure(column, [&](int, ECMeasure* measure) {
        if (MCRuler* ruler = StaffMeasureRuler(measure))
            ruler->UpdateRuler(meter, 0);
    });
    if (DCctConductorMeasure* display = ColumnDisplay(column))
        display->AddMirror(meter, IN_PROLOG);
}

void CPagenate::AddInitialMeterForSystem() {
    ECConductor* conductor = GetConductor();
    auto* first = static_cast<ECConductorMeasure*>(m_system.GetHead());
    // Only a system whose first measure is at time 0 takes the opening meter; AddMeterForSystem
    // skips time 0 for this reason.
    if (!conductor || !first || *first->GetTime() != MCTime(0.0f))
        return;
    ECMeter* meter = conductor->GetMeterAtTime(MCTime(0.0f));
    // A meter without a display yet is not added.
    if (!meter || !ExistingDisplay(meter))
        return;
    AddMeterToProlog(first, meter);
}

void CPagenate::AddMeterForSystem() {
    ECConductor* conductor = GetConductor();
    if (!conductor)
        return;
    for (POSITION pos = m_system.GetHeadPosition(); pos;) {
        auto* column = static_cast<ECConductorMeasure*>(m_system.GetNext(pos));
        const MCTime time = *column->GetTime();
        if (time == MCTime(0.0f))
            continue;
        ECMeter* meter = conductor->GetMeterAtTime(time);
        // Only a meter that starts exactly at the measure's time is shown there; a meter merely in
        // force from earlier is skipped.
        if (!meter || *meter->GetTime() != time)
            continue;
        // This returns rather than continues, so a meter without a display ends the walk for the
        // rest of the system.
        if (!ExistingDisplay(meter))
            return;
        AddMeterToProlog(column, meter);
    }
}

void CPagenate::AddPrologForSystem() {
    auto* first = static_cast<ECConductorMeasure*>(m_system.GetHead());
    DCctConductorMeasure* display = ColumnDisplay(first);
    ECPerformance* performance = GetBaseEvent();
    if (!display || !performance)
        return;
    // One prepared device context serves the sizing of every staff's clef.
    std::unique_ptr<CDC> dc = MakePreparedDC();
    ForEachStaffMeasure(first, [&](int, ECMeasure* measure) {
        ACFindFirstEvent find;
        find.AddEvtType(ET_CLEF);
        find.Apply(measure);
        ECBase* clef = find.GetEvent();
        // Only a clef placed exactly at the start of the staff measure is reworked.
        if (!clef || !clef->GetTime() || *clef->GetTime() != *measure->GetTime())
            return;
        auto* clefDisplay = dynamic_cast<DCctClef*>(ExistingDisplay(clef));
        if (!clefDisplay)
            return;
        // A clef opening the system is drawn full size.
        clefDisplay->SetFullSize(1);
        clefDisplay->SetFrameDirty(1);
        // The performance lock is held only while this clef is sized and its rulers rebuilt, and
        // is released before the next staff.
        std::lock_guard lock(performance->GetLock());
        ACSetSize size;
        size.SetDC(dc.get());
        size.Apply(clef);
        ACBuildRulers rulers;
        rulers.Apply(clef);
    });
    display->AddClefToMeasures();
    display->AddKeyToMeasures();
}

void CPagenate::AddPostlogForSystem() {
    POSITION nextPos = m_posCurrentMeasure;
    GetNextPosition(nextPos);
    // The measure after the system supplies the courtesy items; with no following measure, or an
    // empty system, nothing is added.
    ECConductorMeasure* next = MeasureAt(nextPos);
    auto* last = static_cast<ECConductorMeasure*>(m_system.GetTail());
    if (!next || !last)
        return;
    // The tracks are those of the following measure; each key found there is mirrored into the
    // same track of the system's last measure.
    ForEachStaffMeasure(next, [&](int track, ECMeasure* measure) {
        ECMeasure* lastMeasure = last->GetMeasureOnTrack(track);
        auto* lastDisplay = dynamic_cast<DCctMeasure*>(lastMeasure ? lastMeasure->GetData(DK_NOTATION, 1) : nullptr);
        if (!lastDisplay)
            return;
        ACFindEvents find;
        find.AddEvtType(ET_KEY);
        find.Apply(measure);
        MCEventList& keys = find.GetEvents();
        for (POSITION pos = keys.GetHeadPosition(); pos;) {
            auto* key = static_cast<ECKey*>(keys.GetNext(pos));
            // The second argument depends only on whether the key's GetHand() is 0; the key's
            // display width fills the key postlogue slot.
            lastDisplay->AddMirror(key, key->GetHand() == 0 ? 1 : 0, IN_POSTLOG);
            if (DCctBase* keyDisplay = ExistingDisplay(key))
                lastDisplay->GetRuler().SetPostlog(POSTLOG_KEY, keyDisplay->GetWidth());
        }
    });
    ECConductor* conductor = GetConductor();
    ECMeter* meter = conductor ? conductor->GetMeterAtTime(*next->GetTime()) : nullptr;
    // A meter is announced only if it starts exactly at the following measure and already has a
    // display.
    DCctBase* meterDisplay = meter && *meter->GetTime() == *next->GetTime() ? ExistingDisplay(meter) : nullptr;
    if (!meterDisplay)
        return;
    ForEachStaffMeasure(last, [&](int, ECMeasure* measure) {
        if (MCRuler* ruler = StaffMeasureRuler(measure))
            ruler->SetPostlog(POSTLOG_METER, meterDisplay->GetWidth());
    });
    if (DCctConductorMeasure* display = ColumnDisplay(last))
        display->AddMirror(meter, IN_POSTLOG);
}

void CPagenate::RemovePostlogFromMeasure(POSITION position) {
    ECConductorMeasure* column = MeasureAt(position);
    DCctConductorMeasure* display = ColumnDisplay(column);
    ECPerformance* performance = GetBaseEvent();
    if (!display || !performance)
        return;
    // The conductor measure's ruler is cleared first, then each staff measure's ruler.
    display->GetRuler().DeletePostlog();
    display->GetRuler().ResetRuler();
    ForEachStaffMeasure(column, [&](int, ECMeasure* measure) {
        MCRuler* ruler = StaffMeasureRuler(measure);
        if (!ruler)
            return;
        std::lock_guard lock(performance->GetLock());
        // The courtesy mirrors go first, out of the ruler too, so that the
        // rebuilt ruler does not take them back into its postlogue.
        MCEventList mirrors;
        if (MCEventList* children = measure->GetChildren()) {
            for (POSITION pos = children->GetHeadPosition(); pos;) {
                // pos is advanced before RemoveChild, so removing the current child does not break
                // the walk.
                ECBase* child = children->GetNext(pos);
                if (child->GetClassType() != ET_MIRROR)
                    continue;
                ECBase* shown = static_cast<ECMirror*>(child)->GetMirrorEvent();
                const int type = shown ? shown->GetClassType() : -1;
                if (type != ET_KEY && type != ET_METER)
                    continue;
                // The ruler is updated with flag 1 while the child is still present and before
                // RemoveChild; UnlistMirrors then takes the whole batch.
                ruler->UpdateRuler(child, 1);
                mirrors.AddTail(child);
                measure->RemoveChild(child, 1);
            }
        }
        UnlistMirrors(mirrors);
        ruler->DeletePostlog();
        ruler->ResetRuler();
        ACBuildRulers rulers;
        rulers.Apply(measure);
    });
}

void CPagenate::SetYPositionForSystem() {
    // Every member is first placed at the same point; CompressSystem and ExpandSystem then lay
    // them out one after another.
    for (POSITION pos = m_system.GetHeadPosition(); pos;)
        if (DCctConductorMeasure* display = ColumnDisplay(m_system.GetNext(pos)))
            display->SetPosition(m_nCurrentX, m_nCurrentY);
}

// ---- fitting a system to the width ----

int CPagenate::CompressOrExpandSystem(POSITION& next) {
    // For example, with x 50, a system width 1100 and right 1000, end is 1150 and the overflow is
    // 150. If the compressible total is 200, the measures shrink unforced. A lone slot is forced.
    // Otherwise the last member is dropped and the fit is tried again.
    const int total = GetSystemCompressAmount(m_system);
    const int end = m_nCurrentX + GetSystemWidth(m_system);
    const int right = PrintableRect(m_nCurrentPage).right;
    int result = 1;
    if (end > right) {
        const int overflow = end - right;
        if (overflow < total) {
            result = CompressSystem(m_system, overflow, total, 0);
        } else if (GetLineCount(m_system) == 1) {
            result = CompressSystem(m_system, overflow, total, 1);
        } else {
            // Even squeezed the measures do not fit: the last one opens the next system.
            ECBase* last = m_system.GetTail();
            if (DCctConductorMeasure* display = ColumnDisplay(last)) {
                display->GetRuler().ResetProlog();
                display->GetRuler().ResetRuler();
            }
            // Only the tail entry is removed. next becomes that measure's position, and the
            // system's end moves back one measure.
            m_system.RemoveTail();
            next = m_posCurrentMeasure;
            GetPrevPosition(m_posCurrentMeasure);
            // The postlog is rebuilt to announce the dropped measure, and widths are recalculated
            // before the fit is tried again.
            AddPostlogForSystem();
            MediateSystem(m_system, 1);
            if (!CompressOrExpandSystem(next))
                RemovePostlogFromMeasure(next);
            // Returning 0 makes the caller clear the postlog at next, which the dropped measure
            // received while it was last.
            return 0;
        }
    } else {
        // A system that fits is widened by the spare width; result stays 1.
        ExpandSystem(m_system, right - end);
    }
    // On success next becomes the measure after the system; on a failed compress it keeps the
    // position the caller passed.
    if (result == 1) {
        next = m_posCurrentMeasure;
        GetNextPosition(next);
    }
    return result;
}

int CPagenate::SetWidth(DCctConductorMeasure* measure, MCRulerRuler& ruler, MCStaffRuler& staffRuler, int width,
                        int levels, int force) {
    // The ruler tells whether it took the width; the display then follows it.
    auto tryWidth = [&](int forced) {
        const int result = ruler.SetWidth(static_cast<short>(width), forced);
        measure->SetWidth(width, forced);
        return result;
    };
    int result = tryWidth(0);
    // Squeeze levels 1 through levels are tried in turn, remediating at each level, until the
    // ruler takes the width; a forced set is the last resort.
    for (int level = 1; !result && level <= levels; ++level) {
        ruler.SetSqueezeLevel(static_cast<BYTE>(level));
        ruler.ResetRuler();
        measure->SetMediateRulers(1);
        measure->MediateRulers(staffRuler, static_cast<BYTE>(levels));
        result = tryWidth(0);
    }
    if (!result && force)
        return tryWidth(1);
    return result;
}

int CPagenate::CompressSystem(MCEventList& list, int amount, int total, int force) {
    const int slots = GetLineCount(list);
    MCStaffRuler* staffRuler = GetStaffRuler();
    if (amount == 0 || slots == 0 || !staffRuler || list.IsEmpty())
        return 1;
    // When nothing reports compressibility, total becomes the per-slot average of amount, so each
    // slot's share still derives from GetCompress.
    if (total == 0)
        total = std::abs(amount) / slots;
    // The last line slot gives up what is left, so the system ends exactly.
    ECBase* lastSlot = LastLineSlot(list);
    DCctConductorMeasure* first = ColumnDisplay(list.GetHead());
    CPoint point = first ? first->GetPosition() : CPoint(m_nCurrentX, m_nCurrentY);
    int left = amount;
    int previousWidth = 0;
    int result = 1;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* member = list.GetNext(pos);
        DCctConductorMeasure* display = ColumnDisplay(member);
        if (!display)
            continue;
        display->SetPosition(point);
        if (display->IsCollapsedMember()) {
            // A collapsed member takes the width of the preceding slot and is placed where the
            // next slot starts, since point is not advanced for it.
            SetWidth(display, display->GetRuler(), *staffRuler, previousWidth, ALL_LEVELS, force);
        } else {
            const int share =
                member == lastSlot ? left : (total ? display->GetCompress() * amount / total : 0);
            left -= share;
            const int width = display->GetWidth() - share;
            if (!SetWidth(display, display->GetRuler(), *staffRuler, width, ALL_LEVELS, force)) {
                // A slot that refuses its width even after squeezing is forced to it anyway, and
                // the whole call then reports 0.
                display->SetWidth(width, 1);
                result = 0;
            }
            display->UpdateWidth();
            point = display->GetEndPosition();
            previousWidth = display->GetWidth();
        }
        AddMeasureToList(static_cast<ECConductorMeasure*>(member));
    }
    return result;
}

void CPagenate::ExpandSystem(MCEventList& list, int amount) {
    const int slots = GetLineCount(list);
    if (slots == 0 || list.IsEmpty())
        return;
    // For example, 103 spare units over 4 slots give 25, 25 and 25, and the last slot gets 28.
    const int share = amount / slots;
    ECBase* lastSlot = LastLineSlot(list);
    DCctConductorMeasure* first = ColumnDisplay(list.GetHead());
    CPoint point = first ? first->GetPosition() : CPoint(m_nCurrentX, m_nCurrentY);
    int left = amount;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* member = list.GetNext(pos);
        DCctConductorMeasure* display = ColumnDisplay(member);
        // Collapsed members are neither moved, widened nor passed to AddMeasureToList here, unlike
        // in CompressSystem.
        if (!display || display->IsCollapsedMember())
            continue;
        const int add = member == lastSlot ? left : share;
        left -= add;
        display->SetPosition(point);
        display->SetWidth(display->GetWidth() + add, 0);
        display->UpdateWidth();
        point = display->GetEndPosition();
        AddMeasureToList(static_cast<ECConductorMeasure*>(member));
    }
}
