// The engine's preparation and renotation of inserted and removed measures.
//
// Before measures go in or out, the derived notation around the place (ties
// reaching over it, rests, chords and beams of the measures those ties
// touch) is cleared and the measures are marked for every pass, so that
// renotation makes it afresh on the new grid. The time and measure bounds
// are taken before the command runs; renotation widens them by what the
// command inserted.
#include "notation/autonote/autonote.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/markings.h"
#include "model/groupmarks.h"
#include "model/measurecommands.h"
#include "model/meter.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/buildrulers.h"
#include "notation/autonote/clearing.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/notekey.h"
#include "notation/autonote/timerange.h"
#include "notation/display/base.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tiechains.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// The notes a removed run holds past its end keep their part after it,
// landing at its end in the measure after it (CCRemoveMeasure). In their
// own voices they could be struck with notes there of another length, or
// hold over them, and the voice pass would show those shorter than they
// sound; so each staff's move up together to the first voices where they
// are shown as they sound, as a paste's do (FreeVoiceShift). Where no
// voices are free, they keep their own.
void VoiceCarriedNotes(CCRemoveMeasure* command, ECConductor* conductor, const MCTime& regionEnd, int resolution) {
    // The run's notes go; the parts kept of some land anew.
    std::unordered_set<ECBase*> leaving;
    MCEventList* removed = command->GetRemoveList();
    for (POSITION pos = removed->GetHeadPosition(); pos;) {
        ECBase* measure = removed->GetNext(pos);
        if (measure->GetClassType() != ET_MEASURE)
            continue;
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(measure);
        for (POSITION at = find.GetEvents().GetHeadPosition(); at;)
            leaving.insert(find.GetEvents().GetNext(at));
    }
    FreeVoiceRule rule;
    rule.playedShort = resolution;
    for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
        std::vector<LandingNote> landing;
        for (ECBase* carried : command->GetCarriedNotes(track)) {
            auto* note = carried->GetClassType() == ET_NOTE ? static_cast<ECNote*>(carried) : nullptr;
            const int key = note ? GetPlayedKey(note) : -1;
            if (key < 0 || !note->GetVoiceTrack())
                continue;
            LandingNote lands;
            lands.track = track;
            lands.start = regionEnd;
            lands.release = *note->GetTime();
            lands.release += *note->GetDuration();
            // The part kept, read back through the gate as it will be.
            const MCTime kept = lands.release - regionEnd;
            lands.end = regionEnd;
            lands.end += ECNote::ScaleDuration(&kept, 1);
            lands.voice = note->GetVoiceTrack()->GetVoice();
            lands.key = key;
            landing.push_back(lands);
        }
        if (!landing.empty())
            command->SetCarriedVoiceShift(track, FreeVoiceShift(conductor, landing, leaving, rule));
    }
}

// The notes struck before `before` and played on past `past`.
std::vector<ECBase*> NotesPlayedPast(ECConductor* conductor, const MCTime& before, const MCTime& past) {
    ACFindTime find(MCTime::TimeZero(), before, 3);   // the start counts, the end not
    find.AddEvtType(ET_NOTE);
    find.Apply(conductor);
    std::vector<ECBase*> notes;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* note = find.GetEvents().GetNext(pos);
        const MCTime* start = note->GetTime();
        const MCTime* length = note->GetDuration();
        if (!start || !length)
            continue;
        MCTime end = *start;
        end += *length;
        if (end > past)
            notes.push_back(note);
    }
    return notes;
}

// The notes of a removed run played past its end that the page shows ending
// in it: released a little late, written to end by the bar line rather
// than tied over it. They go whole with the run, as the page shows them,
// where a part kept past the run would stand after it as a note nobody
// wrote (CCRemoveMeasure::SetShownEndingInRun). Only a note the page shows
// tied past the run keeps its part after it; one not notated yet keeps what
// it plays past the run. Read before the ties around the run are cleared.
void NameNotesShownEndingInRun(CCRemoveMeasure* command, ECConductor* conductor, const MCTime& regionStart,
                               const MCTime& regionEnd) {
    CTie ties;
    const auto shownEndingInRun = [&](ECBase* note) {
        if (note->GetClassType() != ET_NOTE || !GetNotateData(note))
            return false;
        ECNote* tail = ties.GetTailOfTie(static_cast<ECNote*>(note));
        return !tail || !tail->GetTime() || *tail->GetTime() < regionEnd;
    };
    for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track)
        for (ECBase* carried : command->GetCarriedNotes(track))
            if (shownEndingInRun(carried))
                command->SetShownEndingInRun(carried);
    // Likewise a note struck before the run and played past it that the
    // page ties into the run and ends there: it keeps only its part before
    // the run.
    for (ECBase* note : NotesPlayedPast(conductor, regionStart, regionEnd))
        if (shownEndingInRun(note))
            command->SetShownEndingInRun(note);
}

// Whether the ties the user made from `head` (those up to the first the
// notation made) reach a note standing in a measure that starts at or after
// `at`.
bool UserTiedPast(ECNote* head, const MCTime& at) {
    CTie ties;
    const std::vector<ECNote*> chain = ties.ChainFrom(head, TIE_FORWARD);
    for (size_t index = 1; index < chain.size(); ++index) {
        ECTie* tie = ties.FindTieParent(chain[index - 1], TIE_FORWARD);
        if (!tie || !tie->IsPlaced())
            return false;
        ECBase* measure = chain[index]->GetAncestor(ET_MEASURE, -1);
        if (measure && measure->GetTime() && !(*measure->GetTime() < at))
            return true;
    }
    return false;
}

// A tie the user made from a note before `at` to one after it goes with its
// notes when `length` of measures go in at `at`, as a slur does: its head
// sounds on over the new measures to the end of the note it is tied to,
// which moves on with the music after them. (Its length kept, the head
// would stop in the new measures and the later note, which sounds only
// through the head, be lost.) The chain is then tied through the new
// measures (TieUserTiesThrough).
void StretchUserTiesOver(ECConductor* conductor, const MCTime& at, const MCTime& length) {
    CTie ties;
    for (ECBase* played : NotesPlayedPast(conductor, at, at)) {
        auto* head = dynamic_cast<ECNote*>(played);
        ECBase* measure = head ? head->GetAncestor(ET_MEASURE, -1) : nullptr;
        if (!head || ties.FindTieParent(head, TIE_BACKWARD) || !measure || !measure->GetTime() ||
            !(*measure->GetTime() < at) || !UserTiedPast(head, at))
            continue;
        // Whole: only the end of a played length is shortened from what
        // the page shows, and the end stays the later note's.
        MCTime sounds = *head->GetDuration();
        sounds += length;
        head->SetDuration(&sounds);
    }
}

// The ties the user made whose earlier note stands in a measure starting
// before `from` and whose later note in one starting at or after `to`: the
// ties over measures just gone in between their notes.
std::vector<ECTie*> UserTiesOver(ECConductor* conductor, const MCTime& from, const MCTime& to) {
    const auto measureTime = [](ECNote* note) {
        ECBase* measure = note ? note->GetAncestor(ET_MEASURE, -1) : nullptr;
        return measure ? measure->GetTime() : nullptr;
    };
    ACFindEvents find;
    find.AddEvtType(ET_TIE);
    find.Apply(conductor);
    std::vector<ECTie*> over;
    CTie ties;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        auto* tie = dynamic_cast<ECTie*>(find.GetEvents().GetNext(pos));
        if (!tie || !tie->IsPlaced())
            continue;
        const MCTime* earlier = measureTime(ties.FindNoteChild(tie, TIE_BACKWARD));
        const MCTime* later = measureTime(ties.FindNoteChild(tie, TIE_FORWARD));
        if (earlier && later && *earlier < from && !(*later < to))
            over.push_back(tie);
    }
    return over;
}

// A tie the user made over measures that went in between its notes is tied
// through them, as the user's: each new measure of its staff holds a note of
// the chain, sounding nothing (its head sounds for the whole chain, as for a
// note Tie Notes joined), and tied on by a tie of the user's, so the chain
// goes on from its earlier note to its later one in the music after them.
// Left to the notation, a head struck in a chord would be shown at its
// chord's value and its sound over the new measures not at all; the user's
// ties are kept as they are when the piece is notated afresh.
void TieUserTiesThrough(ECConductor* conductor, ECPerformance* performance, const MCTime& blockStart,
                        const MCTime& blockEnd) {
    CTie ties;
    for (ECTie* tie : UserTiesOver(conductor, blockStart, blockEnd)) {
        ECNote* earlier = ties.FindNoteChild(tie, TIE_BACKWARD);
        ECNote* later = ties.FindNoteChild(tie, TIE_FORWARD);
        const MCVoiceTrack* word = earlier ? earlier->GetVoiceTrack() : nullptr;
        ECBase* staff = tie->GetAncestor(ET_STAFF, -1);
        if (!word || !staff || !later)
            continue;
        MCEventList measures;
        conductor->GetMeasures(word->GetTrack(), blockStart, blockEnd, measures);
        std::unique_lock<CCriticalSection> lock;
        if (performance)
            lock = std::unique_lock<CCriticalSection>(performance->GetLock());
        ECTie* joining = tie;
        for (POSITION pos = measures.GetHeadPosition(); pos;) {
            ECBase* measure = measures.GetNext(pos);
            const MCTime* time = measure->GetTime();
            if (!time || !(*time < blockEnd))
                continue;
            auto* through = new ECNote(*time, MCTime::TimeZero());
            through->SetVoiceTrack(word);
            measure->AddChild(through, SORTED);
            // The tie into the measure ends at the note there; the next one
            // starts from it.
            joining->AddChild(through, SORTED);
            joining->RemoveChild(later, 0);
            auto* onward = new ECTie;
            onward->SetPlaced(true);
            onward->SetTime(time);
            onward->SetVoiceTrack(word);
            onward->GetData(DK_NOTATION, 1);
            staff->AddChild(onward, SORTED);
            onward->AddChild(through, SORTED);
            onward->AddChild(later, SORTED);
            joining = onward;
        }
    }
}

// The span of the conductor measure holding `time`; false when there is none.
bool MeasureSpanAt(ECConductor* conductor, const MCTime& time, MCTime& start, MCTime& end) {
    ECMeasure* measure = conductor->GetMeasure(TRACK_CONDUCTOR, time, 0, 1);
    if (!measure)
        return false;
    CAutoNote::GetRangeForMeasures(conductor, measure, start, end);
    return true;
}

// The start of the earliest note played from before `time` on past it, or
// `time` when none is. Removed measures starting at `time` shorten such
// notes, which changes how they meet the notes around them.
MCTime EarliestPlayedPast(ECConductor* conductor, const MCTime& time) {
    MCTime earliest = time;
    for (ECBase* note : NotesPlayedPast(conductor, time, time))
        earliest = std::min(earliest, *note->GetTime());
    return earliest;
}

// Clears the derived notation of staff `track` around the window [start,
// end): the tie chains reaching into its measures, then every rest, chord
// and beam of the measures over [lo, hi], which the chains widen (lo and hi
// carry over from staff to staff, so every staff is cleared over what an
// earlier one needed). Those measures are marked for every pass, so they
// are cleared whole: a rest left standing in one would be rested again, a
// chain left standing would be tied again beside the one its head makes.
// The window then widens to the measures the played lengths reach
// (WidenToPlayedLengths). Each chord cleared keeps its own marks aside for
// the chord its notes form once renotated (CarryMarksOfClearedChords). The
// ties the user made in a chain whose notes all stand on one side of the
// edited place [from, to) stay, with the notes they join, in the measures
// cleared and in the measure before them alike (a note there sounding into
// the window is valued again): those notes go on together, as a slur's do.
// The staff's measure at `start`, or null when it has none.
ECMeasure* ClearStaffWindow(CAutoNote& engine, CCBase* command, ECConductor* conductor, ACSetDirty& dirty,
                            int track, const MCTime& start, const MCTime& end, MCTime& lo, MCTime& hi,
                            const MCTime& from, const MCTime& to) {
    ECMeasure* first = conductor->GetMeasure(track, start, 0, 1);
    if (!first)
        return nullptr;
    MCEventList measures;
    const KeepsChain keeps = [&](ECNote* head, ECBase* part) { return KeepsUserTiedPart(head, part, from, to); };
    ClearTieChainsAcross(command, conductor, track, lo, hi, measures, keeps);
    for (int type : {ET_REST, ET_CHORD, ET_BEAM})
        ClearEvents(command, measures, type, VOICE_ALL);
    dirty.Apply(measures, 1);
    dirty.Reset();
    MCTime slurStart = start;
    MCTime slurEnd = end;
    ClearSlursInRange(command, measures, slurStart, slurEnd, VOICE_ALL);
    engine.WidenToPlayedLengths(command, conductor, track, measures, lo, hi, keeps);
    engine.CarryMarksOfClearedChords(command);
    return first;
}

// The clefs and keys standing in a staff measure.
void CollectClefsAndKeys(ECBase* measure, MCEventList& into) {
    MCEventList* children = measure->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        if (type == ET_CLEF || type == ET_KEY)
            into.AddEvent(child, UNSORTED);
    }
}

// Enters (remove 0) or withdraws (1) the clefs and keys of each staff's
// measure numbered `number` into or from that measure's ruler.
void UpdateOpeningRulers(ECConductor* conductor, int number, int remove) {
    ACBuildRulers rulers;
    rulers.SetRemove(remove);
    rulers.SetDepth(0);
    rulers.SetConductor(conductor);
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track) {
        ECMeasure* measure = conductor->GetMeasure(track, number);
        if (!measure)
            continue;
        MCEventList marks;
        CollectClefsAndKeys(measure, marks);
        rulers.Apply(marks, 1);
        rulers.Reset();
    }
}

// Moves the stored time and measure ends by `delta`, through the setters
// (which keep the later end); an end not stored yet stays unset.
void ShiftEnds(CNotateInfo& info, const MCTime& delta) {
    MCTime timeEnd = info.GetTimeEnd();
    if (timeEnd != MCTime::TimeNull()) {
        timeEnd += delta;
        info.SetTimeEnd(timeEnd);
    }
    MCTime measureEnd = info.GetMeasureEnd();
    if (measureEnd != MCTime::TimeNull()) {
        measureEnd += delta;
        info.SetMeasureEnd(measureEnd);
    }
}

// The voice pass over the measures a measure command notates again keeps
// the voices the notes have and splits nothing, as over a re-barred
// meter's: the notes were voiced when they were notated (a paste's or the
// user's voice among them), and the settings the pass ran with last (a
// file's load divides a grand staff at its split key) must not voice them
// anew.
void KeepVoices(ANMultivoice& pass) {
    pass.SetVoice(ANMultivoice::VOICE_KEEP);
    pass.SetSplit(ANMultivoice::NO_SPLIT);
}

}  // namespace

int CAutoNote::AddMeasure(CCAddMeasure* command) {
    ECConductor* conductor = GetConductor();
    if (!command || !conductor)
        return 0;
    const int first = command->GetInsertIndex() + 1;

    if (conductor->GetMaxMeasureNumber() < first) {
        // Appended: they are notated from the old end on once they exist,
        // and so is a last measure whose notes were played past the end.
        const MCTime end = conductor->GetMaxMeasureEndTime();
        const MCTime start = PrepareNotesPlayedPastTheEnd(command, conductor, end);
        m_notateInfo.SetTimeStart(start);
        m_notateInfo.SetMeasureStart(start);
        m_notateInfo.SetTimeEnd(end);
        m_notateInfo.SetMeasureEnd(end);
        m_notateInfo.SetNotateRange(NOTATE_INSERT_MEASURE);
        m_notateInfo.SetPagenateRange(PAGENATE_FROM);
        return 0;
    }
    if (m_notateInfo.IsAutoNotating())
        return 0;

    ACSetDirty dirty(8);
    dirty.AddEveryPass();
    ECMeasure* column = conductor->GetMeasure(TRACK_CONDUCTOR, first);
    if (!column)
        return 0;
    MCTime start;
    MCTime end;
    GetRangeForMeasures(conductor, column, start, end);
    if (ECMeter* meter = conductor->GetMeterBeforeTime(start))
        StretchUserTiesOver(conductor, start,
                            static_cast<float>(command->GetInsertCount()) * MCTime(meter->GetMeasureLength()));
    MCTime lo = start;
    MCTime hi = end;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track) {
        if (ECMeasure* measure =
                ClearStaffWindow(*this, command, conductor, dirty, track, start, end, lo, hi, start, start))
            m_dirtyRect.AddEvent(measure);
    }
    // Inserted in front of everything, the opening clefs and keys move to
    // the new first measures: the old first measures' rulers give up their
    // room.
    if (first == 1)
        UpdateOpeningRulers(conductor, first, 1);

    MCEventList columns;
    MCTime measureStart = lo;
    MCTime measureEnd = hi;
    if (conductor->GetMeasures(TRACK_CONDUCTOR, lo, hi, columns))
        GetRangeForMeasures(conductor, columns, measureStart, measureEnd);
    m_notateInfo.SetTimeStart(lo);
    m_notateInfo.SetMeasureStart(measureStart);
    m_notateInfo.SetTimeEnd(hi);
    m_notateInfo.SetMeasureEnd(measureEnd);
    m_notateInfo.SetNotateRange(NOTATE_INSERT_MEASURE);
    m_notateInfo.SetPagenateRange(PAGENATE_FROM);
    return 0;
}

int CAutoNote::RemoveMeasure(CCRemoveMeasure* command) {
    ECConductor* conductor = GetConductor();
    if (!command || !conductor)
        return 0;
    MCTime regionStart;
    MCTime regionEnd;
    command->GetRemoveRegion(regionStart, regionEnd);
    if (regionStart == MCTime::TimeNull())
        return 0;   // nothing is deleted
    NameNotesShownEndingInRun(command, conductor, regionStart, regionEnd);
    const int index = command->GetRemoveIndex();
    const int count = command->GetRemoveCount();
    ACSetDirty dirty(8);
    dirty.AddEveryPass();
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);

    // Before the gap: the measure where the run starts.
    MCTime lo;
    MCTime hi;
    if (!MeasureSpanAt(conductor, regionStart, lo, hi))
        return 0;
    MCTime wideLo = lo;
    MCTime wideHi = hi;
    // The notes played into the run lose what they held in it: from the
    // measure where the first of them begins, the music before the gap is
    // notated afresh.
    MCTime heldStart;
    MCTime heldEnd;
    if (const MCTime held = EarliestPlayedPast(conductor, regionStart);
        held < lo && MeasureSpanAt(conductor, held, heldStart, heldEnd))
        wideLo = heldStart;
    for (int track = 1; track <= staves; ++track)
        ClearStaffWindow(*this, command, conductor, dirty, track, lo, hi, wideLo, wideHi, regionStart, regionEnd);
    const auto notateFrom = [&](const MCTime& start) {
        m_notateInfo.SetTimeStart(start);
        if (ECMeasure* opening = conductor->GetMeasure(TRACK_CONDUCTOR, start, 0, 1))
            m_notateInfo.SetMeasureStart(opening->GetTime() ? *opening->GetTime() : start);
    };
    notateFrom(wideLo);

    if (index == -1 || conductor->GetMaxMeasureNumber() < index + count + 1) {
        // The run reaches the last measure: nothing follows the gap.
        const MCTime end = conductor->GetMaxMeasureEndTime();
        m_notateInfo.SetTimeEnd(end);
        m_notateInfo.SetMeasureEnd(end);
        m_notateInfo.SetNotateRange(NOTATE_REMOVE_MEASURE);
        m_notateInfo.SetPagenateRange(PAGENATE_FROM);
        return 0;
    }

    VoiceCarriedNotes(command, conductor, regionEnd, m_resolution);

    // A note held from before the gap over it loses the gap's length and
    // still ends where it did in the music after the gap: the window after
    // the gap reaches past that end (by the gap's length, which costs only
    // time), so the measures it reaches are notated again with it.
    MCTime reach = wideHi;
    reach += regionEnd;
    reach -= regionStart;

    // After the gap: the measure that will follow it.
    if (!MeasureSpanAt(conductor, regionEnd, lo, hi))
        return 0;
    wideLo = lo;
    wideHi = std::max(hi, reach);
    for (int track = 1; track <= staves; ++track)
        ClearStaffWindow(*this, command, conductor, dirty, track, lo, hi, wideLo, wideHi, regionStart, regionEnd);
    // The clearing after the gap follows tie chains and played starts back
    // too, at times to before the gap (a note held from early on into the
    // music after it): what it cleared there is notated again with the rest.
    notateFrom(wideLo);
    MCTime spanStart;
    MCTime measureEnd = wideHi;
    if (!MeasureSpanAt(conductor, wideHi > hi ? wideHi : lo, spanStart, measureEnd))
        measureEnd = wideHi;
    m_notateInfo.SetTimeEnd(wideHi);
    m_notateInfo.SetMeasureEnd(measureEnd);
    m_notateInfo.SetNotateRange(NOTATE_REMOVE_MEASURE);
    m_notateInfo.SetPagenateRange(PAGENATE_FROM);

    // The clefs, keys and mirrors of the run leave their rulers.
    ACBuildRulers rulers;
    rulers.SetRemove(1);
    rulers.SetDepth(0);
    rulers.SetConductor(conductor);
    MCEventList* removed = command->GetRemoveList();
    for (POSITION pos = removed->GetHeadPosition(); pos;) {
        ECBase* element = removed->GetNext(pos);
        const int type = element->GetClassType();
        if (type != ET_KEY && type != ET_CLEF && type != ET_MIRROR)
            continue;
        rulers.Apply(element);
        rulers.Reset();
        if (type != ET_MIRROR)
            PrepareRemovedMark(command, conductor, element, measureEnd);
    }
    return 0;
}

void CAutoNote::PrepareRemovedMark(CCRemoveMeasure* command, ECConductor* conductor, ECBase* mark,
                                    const MCTime& measureEnd) {
    MCVoiceTrack* word = mark->GetVoiceTrack();
    auto* staff = word ? dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, word->GetTrack(), 0)) : nullptr;
    if (!staff)
        return;
    // A removed key or clef whose place the one in force after the gap does
    // not take: the span it governed changes. So does the music after the
    // gap when the removed one was in force there (its span reached past
    // the gap): that music now reads the key or clef before the gap, and
    // is spelled and stemmed again.
    MCTime regionStart;
    MCTime regionEnd;
    command->GetRemoveRegion(regionStart, regionEnd);
    const auto changesSpan = [&](ECBase* inForce, ECBase* afterGap) {
        const bool differs = inForce && inForce != mark && inForce->GetTime() && *inForce->GetTime() < measureEnd;
        return differs || afterGap == mark;
    };
    if (auto* key = dynamic_cast<ECKey*>(mark)) {
        if (changesSpan(staff->GetKeyAtTime(measureEnd, key->GetHand()), staff->GetKeyAtTime(regionEnd, key->GetHand())))
            RemoveKey(command, key, nullptr);
    } else if (auto* clef = dynamic_cast<ECClef*>(mark)) {
        if (changesSpan(staff->GetClefAtTime(measureEnd, clef->GetHand()),
                        staff->GetClefAtTime(regionEnd, clef->GetHand())))
            RemoveClef(command, clef, nullptr);
    }
}

int CAutoNote::ProcessAddMeasure(CCAddMeasure* command) {
    KeepVoices(m_multivoice);
    ECConductor* conductor = GetConductor();
    if (!command || !conductor)
        return Process(nullptr);
    const int first = command->GetInsertIndex() + 1;
    const int count = command->GetInsertCount();
    const int last = conductor->GetMaxMeasureNumber();
    ECMeasure* opening = last >= first ? conductor->GetMeasure(TRACK_CONDUCTOR, first) : nullptr;
    if (opening && opening->GetTime()) {
        const MCTime blockStart = *opening->GetTime();
        MCTime blockEnd = conductor->GetMaxMeasureEndTime();
        if (last >= first + count) {
            MCTime closingStart;
            if (ECMeasure* closing = conductor->GetMeasure(TRACK_CONDUCTOR, first + count - 1))
                GetRangeForMeasures(conductor, closing, closingStart, blockEnd);
        }
        // What follows the new measures moved later by their length.
        const MCTime length = blockEnd - blockStart;
        ShiftEnds(m_notateInfo, length);
        TieUserTiesThrough(conductor, GetBaseEvent(), blockStart, blockEnd);
        CreateDataForNewMeasureBlock(conductor, blockStart, blockEnd);
        // The opening clefs and keys now stand in the new first measures:
        // their rulers make room for them.
        if (first == 1)
            UpdateOpeningRulers(conductor, first, 0);
    }
    return Process(nullptr);
}

int CAutoNote::ProcessRemoveMeasure(CCRemoveMeasure* command) {
    KeepVoices(m_multivoice);
    ECConductor* conductor = GetConductor();
    if (!command || !conductor)
        return Process(nullptr);
    MCTime regionStart;
    MCTime regionEnd;
    command->GetRemoveRegion(regionStart, regionEnd);
    if (regionStart != MCTime::TimeNull()) {
        if (command->GetRemoveIndex() == -1) {
            const MCTime end = conductor->GetMaxMeasureEndTime();
            m_notateInfo.SetTimeEnd(end);
            m_notateInfo.SetMeasureEnd(end);
        } else {
            // The bounds were taken before the gap closed. The end setters
            // keep a later end, so this only counts where none was stored;
            // a walk past the piece's end stops at its last measure.
            ShiftEnds(m_notateInfo, -(regionEnd - regionStart));
        }
    }
    return Process(nullptr);
}
