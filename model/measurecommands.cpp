// The measure commands: inserting empty measures and deleting runs of
// measures with their music (see measurecommands.h).
#include "model/measurecommands.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/editactions.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/metercommands.h"
#include "model/performance.h"
#include "model/staff.h"
#include "model/tempo.h"
#include "model/voicetrackactions.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace {

// The track of an event's word (2047 for a converted word or none).
int TrackOf(ECBase* event) {
    const MCVoiceTrack* word = event->GetVoiceTrack();
    return word ? word->GetTrack() : TRACK_NONE;
}

void AppendOnce(MCEventList& list, ECBase* event) {
    if (event && !list.Find(event))
        list.AddTail(event);
}

// The events of the types (every type for none) down to `depth` levels below
// `from` whose time lies between `start` and `end` (ACFindTime's mode says
// which ends count), appended to `found` in walk order.
void FindInTime(ECBase* from, const MCTime& start, const MCTime& end, int mode, unsigned char depth,
                std::initializer_list<int> types, MCEventList& found) {
    ACFindTime find(start, end, mode);
    for (int type : types)
        find.AddEvtType(type);
    find.SetDepth(depth);
    find.Apply(from);
    found.AddEvents(&find.GetEvents(), UNSORTED);
}

// ACFindTime's modes used here: both ends in, and the start only.
constexpr int kBothEnds = 0;
constexpr int kStartOnly = 3;

// Puts a detached event into a measure at a time (nothing without a measure:
// the list that holds the event then lets it go).
void Attach(ECBase* event, ECMeasure* measure, const MCTime& time) {
    if (!measure)
        return;
    event->SetTime(&time);
    measure->AddChild(event, SORTED);
}

// Puts a detached mark of the start of the piece into the first measure of
// its track.
void AttachAtStart(ECConductor* conductor, ECBase* event) {
    ECMeasure* measure = conductor->GetMeasure(TrackOf(event), MCTime::TimeZero(), 0, 1);
    Attach(event, measure, measure ? *measure->GetTime() : MCTime::TimeZero());
}

// A note or grace note and the event placing it in its measure: the measure
// itself, or a chord of it.
struct HeldNote {
    ECBase* note;
    ECBase* holder;
};

// The notes and grace notes a staff measure holds itself or through its
// chords. A note is also reached through its beam, tuplet, tie or slur,
// which may be another measure's: those are not followed.
std::vector<HeldNote> NotesHeldBy(ECBase* measure) {
    std::vector<HeldNote> notes;
    const auto collect = [&notes](ECBase* holder, bool chords) {
        MCEventList* children = holder->GetChildren();
        std::vector<ECBase*> inner;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            const int type = child->GetClassType();
            const bool listed =
                std::any_of(notes.begin(), notes.end(), [child](const HeldNote& held) { return held.note == child; });
            if ((type == ET_NOTE || type == ET_GRACENOTE) && !listed)
                notes.push_back({child, holder});
            else if (chords && type == ET_CHORD)
                inner.push_back(child);
        }
        return inner;
    };
    for (ECBase* chord : collect(measure, true))
        collect(chord, false);
    return notes;
}

void DetachAll(MCEventList& events) {
    for (POSITION pos = events.GetHeadPosition(); pos;)
        events.GetNext(pos)->RemoveFromParents();
}

// The end of an event that lasts: its time plus its duration; null time
// without either.
MCTime EndOf(ECBase* event) {
    const MCTime* time = event->GetTime();
    const MCTime* duration = event->GetDuration();
    if (!time || !duration)
        return MCTime::TimeNull();
    MCTime end = *time;
    end += *duration;
    return end;
}

// The spans a track holds beside its measures: hairpins and other spanning
// dynamics, pedal and octave marks, gradual tempos.
bool IsTrackSpan(int type) {
    return type == ET_DYNAMIC || type == ET_PEDAL || type == ET_TRANSPOSE || type == ET_TEMPO;
}

// Gives an event held past `end` only its part after it: it starts at `end`
// (what hangs under it moving with it) and ends where it did.
void KeepPartAfter(ECBase* event, const MCTime& end) {
    const MCTime held = EndOf(event);
    ACDeltaTime move(end - *event->GetTime());
    move.Apply(event);
    MCTime rest = held;
    rest -= end;
    event->SetDuration(&rest);
}

// Whether a note or grace note is held past `end`.
bool IsHeldPast(ECBase* event, const MCTime& end) {
    const int type = event->GetClassType();
    return (type == ET_NOTE || type == ET_GRACENOTE) && EndOf(event) > end;
}

// The notes and grace notes the staff measures numbered `first` to `last`
// of a track hold, themselves or through a chord, held past `end`, but for
// those the page shows ending before it (`shownEnding`).
std::vector<HeldNote> NotesHeldPast(ECConductor* conductor, int track, int first, int last, const MCTime& end,
                                    const MCEventList& shownEnding) {
    std::vector<HeldNote> held;
    for (int number = first; number <= last; ++number) {
        ECMeasure* measure = conductor->GetMeasure(track, number);
        if (!measure)
            continue;
        for (const HeldNote& note : NotesHeldBy(measure))
            if (IsHeldPast(note.note, end) && !shownEnding.Find(note.note))
                held.push_back(note);
    }
    return held;
}

// The spans a track holds that stand before `from`, or at it and stay there
// through a shift from it (a gradual tempo at time zero), and are held to it
// or past it: to it only when `toIt` (music follows it), each with its time.
std::vector<std::pair<ECBase*, MCTime>> SpansHeldOver(ECBase* conductor, const MCTime& from, const MCTime& delta,
                                                      bool toIt) {
    std::vector<std::pair<ECBase*, MCTime>> held;
    ACFindTime find(MCTime::TimeZero(), from, kBothEnds);
    for (int type : {ET_DYNAMIC, ET_PEDAL, ET_TRANSPOSE, ET_TEMPO})
        find.AddEvtType(type);
    find.Apply(conductor);
    const ACDeltaTime shift(delta, from);
    std::unordered_set<ECBase*> seen;
    MCEventList& found = find.GetEvents();
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        ECBase* event = found.GetNext(pos);
        const MCTime* time = event->GetTime();
        if (!time || !IsTrackSpan(event->GetClassType()) || shift.Moves(event) || !seen.insert(event).second)
            continue;
        const MCTime end = EndOf(event);
        if (end > from || (toIt && end == from && *time < from))
            held.emplace_back(event, *time);
    }
    return held;
}

}  // namespace

// ---- CCAddMeasure ------------------------------------------------------------------

CCAddMeasure::CCAddMeasure() {
    InitCCAddMeasure();
}

CCAddMeasure::CCAddMeasure(int insertCount, int insertIndex) {
    InitCCAddMeasure();
    m_nInsertCount = insertCount;
    m_nInsertIndex = insertIndex;
}

CCAddMeasure::~CCAddMeasure() {
    HoldMeterRef(m_pMeter, nullptr);
}

void CCAddMeasure::InitCCAddMeasure() {
    m_nInsertCount = 1;
    m_nInsertIndex = -1;
    m_insertTime = MCTime::TimeNull();
}

int CCAddMeasure::GetCommandId() const {
    return CMD_ADDMEASURE;
}

CCAddItem* CCAddMeasure::Add(ECBase*, ECBase*, const FCMidi&) {
    return nullptr;
}

int CCAddMeasure::Prepare() {
    if (!CCAdd::Prepare())
        return 0;
    ECConductor* conductor = ConductorOf(*this);
    m_pConductorStaff = ConductorStaffOf(conductor);
    if (!m_pConductorStaff)
        return 0;
    VerifyInsertLocation();
    if (!CheckMeter())
        return 0;
    PrepareAdd();
    return 1;
}

void CCAddMeasure::VerifyInsertLocation() {
    const int last = m_pConductorStaff->GetMaxMeasureNumber() - 1;
    if (m_nInsertIndex < 0 || m_nInsertIndex > last)
        m_nInsertIndex = last + 1;
}

int CCAddMeasure::CheckMeter() {
    ECConductor* conductor = ConductorOf(*this);
    ECMeasure* at = m_pConductorStaff->GetMeasure(TRACK_CONDUCTOR, m_nInsertIndex + 1);
    m_insertTime = at ? *at->GetTime() : m_pConductorStaff->GetMaxMeasureEndTime();
    // The meter before the insert point: a change at the start of the measure
    // the new ones go before stays with that measure.
    // Held until Process, whatever the batch does meanwhile.
    HoldMeterRef(m_pMeter, conductor ? conductor->GetMeterBeforeTime(m_insertTime) : nullptr);
    return m_pMeter != nullptr;
}

void CCAddMeasure::PrepareAdd() {
    m_timeZeroEvents.RemoveAll();
    m_endClefs.RemoveAll();
    ECBase* conductor = GetConductorEvent();
    if (m_insertTime == MCTime::TimeZero()) {
        // Conductor, staves, measures, marks.
        FindInTime(conductor, m_insertTime, m_insertTime, kBothEnds, 3, {ET_CLEF, ET_KEY}, m_timeZeroEvents);
        return;
    }
    // A clef written before the bar line of the insert point belongs to the
    // music after it: it goes behind the new measures. Such a clef stands at
    // the end of the measure before the bar line, on any staff.
    ECConductor* grid = ConductorOf(*this);
    if (!grid)
        return;
    const int before = grid->GetMeasureNumberBeforeTime(m_insertTime);
    MCEventList clefs;
    for (int track = 1; track <= grid->GetMaxTrackNumber(TRACK_STAFF); ++track)
        if (ECMeasure* measure = grid->GetMeasure(track, before))
            FindInTime(measure, m_insertTime, m_insertTime, kBothEnds, 1, {ET_CLEF}, clefs);
    for (POSITION pos = clefs.GetHeadPosition(); pos;) {
        ECBase* clef = clefs.GetNext(pos);
        ECBase* measure = clef->GetAncestor(ET_MEASURE, -1);
        if (measure && *measure->GetTime() < m_insertTime)
            m_endClefs.AddTail(clef);
    }
}

int CCAddMeasure::Process() {
    if (!CCAdd::Process())
        return 0;
    DoAdd();
    return 1;
}

void CCAddMeasure::DoAdd() {
    ECConductor* conductor = ConductorOf(*this);
    ECConductorStaff* staff = m_pConductorStaff;
    if (!conductor || !staff || !m_pMeter || m_nInsertCount < 1) {
        m_timeZeroEvents.RemoveAll();
        m_endClefs.RemoveAll();
        return;
    }
    const MCTime delta = static_cast<float>(m_nInsertCount) * MCTime(m_pMeter->GetMeasureLength());

    // Out of the tree while the music moves; the lists keep them.
    DetachAll(m_timeZeroEvents);
    DetachAll(m_endClefs);
    // The staves' caches are rebuilt once, below, after the clefs came back;
    // when nothing moved, the measures kept them whole as the marks left and
    // came back (appending at the end).
    // Read before the shift: a mark standing on a note struck a hair before
    // the insert point moves with that note, and is no span held over it.
    const bool followed = m_nInsertIndex < staff->GetMaxMeasureNumber();
    const std::vector<std::pair<ECBase*, MCTime>> held = SpansHeldOver(conductor, m_insertTime, delta, followed);
    const bool shifted = ShiftMusic(GetTarget(), conductor, staff, delta, m_insertTime, ShiftCaches::ConductorOnly);
    StretchHeldSpans(held, delta);
    staff->InsertMeasures(m_nInsertIndex, m_nInsertCount, m_insertTime, m_pMeter);

    // The clefs and keys of the start of the piece, in the new first measure.
    for (POSITION pos = m_timeZeroEvents.GetHeadPosition(); pos;) {
        ECBase* event = m_timeZeroEvents.GetNext(pos);
        AttachAtStart(conductor, event);
    }
    // The clefs of the bar line, at the end of the last new measure.
    MCTime end = m_insertTime;
    end += delta;
    const int lastNew = m_nInsertIndex + m_nInsertCount;
    for (POSITION pos = m_endClefs.GetHeadPosition(); pos;) {
        ECBase* clef = m_endClefs.GetNext(pos);
        Attach(clef, conductor->GetMeasure(TrackOf(clef), lastNew), end);
    }
    m_timeZeroEvents.RemoveAll();
    m_endClefs.RemoveAll();
    if (shifted)
        staff->RebuildCaches();
}

void CCAddMeasure::StretchHeldSpans(const std::vector<std::pair<ECBase*, MCTime>>& held, const MCTime& delta) {
    for (const auto& [span, time] : held) {
        const MCTime* now = span->GetTime();
        if (!now || *now != time)
            continue;   // moved with the note it stands on
        MCTime longer = *span->GetDuration();
        longer += delta;
        span->SetDuration(&longer);
    }
}

// ---- CCRemoveMeasure ---------------------------------------------------------------

CCRemoveMeasure::CCRemoveMeasure() {
    InitCCRemoveMeasure();
}

CCRemoveMeasure::CCRemoveMeasure(int removeCount, int removeIndex) {
    InitCCRemoveMeasure();
    m_nRemoveCount = removeCount;
    m_nRemoveIndex = removeIndex;
}

CCRemoveMeasure::~CCRemoveMeasure() {
    m_keptEvents.RemoveAll();
    m_carriedSpans.RemoveAll();
    m_carriedGroups.RemoveAll();
    m_shownEndingInRun.RemoveAll();
    HoldMeterRef(m_pMeterCopy, nullptr);
}

void CCRemoveMeasure::InitCCRemoveMeasure() {
    m_nRemoveCount = 1;
    m_nRemoveIndex = -1;
    m_nLastIndex = -1;
    m_regionStart = MCTime::TimeNull();
    m_regionEnd = MCTime::TimeNull();
    m_bEmpty = true;
}

int CCRemoveMeasure::GetCommandId() const {
    return CMD_REMOVEMEASURE;
}

void CCRemoveMeasure::Remove(ECBase*) {}

void CCRemoveMeasure::GetRemoveRegion(MCTime& start, MCTime& end) const {
    start = m_regionStart;
    end = m_regionEnd;
}

int CCRemoveMeasure::Prepare() {
    if (!CCRemove::Prepare())
        return 0;
    ECConductor* conductor = ConductorOf(*this);
    m_pConductorStaff = ConductorStaffOf(conductor);
    if (!m_pConductorStaff)
        return 0;
    VerifyRemoveRegion();
    if (m_bEmpty)
        return 1;
    CheckMeterAdd();
    PrepareRemove();
    return 1;
}

void CCRemoveMeasure::VerifyRemoveRegion() {
    m_nLastIndex = m_pConductorStaff->GetMaxMeasureNumber() - 1;
    const int last = m_nLastIndex;
    if (m_nRemoveIndex < 0)
        m_nRemoveIndex = last - m_nRemoveCount + 1;
    if (m_nRemoveIndex > last)
        m_nRemoveIndex = last;
    if (m_nRemoveIndex < 0)
        m_nRemoveIndex = 0;   // more measures asked from the end than there are
    // The grid is read from the index to index + count - 1: a run past the
    // last measure stops there.
    if (m_nRemoveCount > last - m_nRemoveIndex + 1)
        m_nRemoveCount = last - m_nRemoveIndex + 1;
    m_bEmpty = last < 0 || m_nRemoveCount < 1;
}

void CCRemoveMeasure::CheckMeterAdd() {
    if (m_nRemoveIndex + m_nRemoveCount > m_nLastIndex)
        return;   // nothing follows the run
    ECConductor* conductor = ConductorOf(*this);
    ECMeasure* first = m_pConductorStaff->GetMeasure(TRACK_CONDUCTOR, m_nRemoveIndex + 1);
    ECMeasure* after = m_pConductorStaff->GetMeasure(TRACK_CONDUCTOR, m_nRemoveIndex + m_nRemoveCount + 1);
    if (!conductor || !first || !after)
        return;
    const MCTime t1 = *first->GetTime();
    const MCTime t2 = *after->GetTime();
    ECMeter* before = conductor->GetMeterBeforeTime(t1);
    ECMeter* at = conductor->GetMeterAtTime(t2);
    if (!at || at == before || !(*at->GetTime() < t2))
        return;

    // A meter change inside the run: the music after it keeps its bar lines
    // while the run goes.
    auto* copy = new ECMeter(*at);
    copy->SetTime(&t2);
    HoldMeterRef(m_pMeterCopy, copy);
    // The copy goes again once the run is out: a later meter equal to it
    // is the user's, not a repeat of the copy.
    auto* add = new CCAddMeter(copy);
    add->KeepNextMeter();
    ApplyNestedCommand(add, GetTarget());

    m_nLastIndex = m_pConductorStaff->GetMaxMeasureNumber() - 1;
    if (m_nRemoveCount > m_nLastIndex - m_nRemoveIndex + 1)
        m_nRemoveCount = m_nLastIndex - m_nRemoveIndex + 1;
}

void CCRemoveMeasure::PrepareRemove() {
    ECConductor* conductor = ConductorOf(*this);
    ECMeasure* first = m_pConductorStaff->GetMeasure(TRACK_CONDUCTOR, m_nRemoveIndex + 1);
    ECMeasure* after = m_pConductorStaff->GetMeasure(TRACK_CONDUCTOR, m_nRemoveIndex + m_nRemoveCount + 1);
    m_regionStart = first ? *first->GetTime() : MCTime::TimeZero();
    m_regionEnd = after ? *after->GetTime() : m_pConductorStaff->GetMaxMeasureEndTime();
    m_keptEvents.RemoveAll();
    MCEventList& removed = *GetRemoveList();

    // The measures of the run, the conductor's and the staves', by their
    // places in the grid: exactly the columns RemoveMeasures takes out of
    // the grid. Their contents go with them.
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int number = m_nRemoveIndex + 1; number <= m_nRemoveIndex + m_nRemoveCount; ++number)
        for (int track = TRACK_CONDUCTOR; track <= staves; ++track)
            if (ECMeasure* measure = conductor->GetMeasure(track, number); measure && CheckTimeZeroEvent(measure))
                AppendOnce(removed, measure);

    // Everything else of the run the tracks hold: the marks and MIDI events
    // of staff level, the meters and tempos.
    MCEventList found;
    FindInTime(conductor, m_regionStart, m_regionEnd, kStartOnly, 2, {}, found);
    m_carriedSpans.RemoveAll();
    m_carriedGroups.RemoveAll();
    m_carriedVoiceShifts.clear();
    m_shownEndingInRun.RemoveAll();
    MCEventList onEarlyNotes;
    ListMarksOnEarlyNotes(found, onEarlyNotes);
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        ECBase* event = found.GetNext(pos);
        const int type = event->GetClassType();
        // A mark on a note of the measure after the run struck a hair
        // before it stays, and the shift that closes the gap moves it with
        // the note.
        if (type == ET_MEASURE || type == ET_CONDUCTORMEASURE || !CheckTimeZeroEvent(event) ||
            onEarlyNotes.Find(event))
            continue;
        if (IsCarried(event))
            AppendOnce(m_carriedSpans, event);
        else if (IsDrawnGroup(type) && KeepsMembersPastRun(event))
            AppendOnce(m_carriedGroups, event);
        else
            AppendOnce(removed, event);
    }

    // The clefs and keys of the run, listed so that handlers see them and
    // their mirrors go too; what survives is kept.
    MCEventList marks;
    FindInTime(conductor, m_regionStart, m_regionEnd, kBothEnds, 3, {ET_CLEF, ET_KEY}, marks);
    for (POSITION pos = marks.GetHeadPosition(); pos;) {
        ECBase* mark = marks.GetNext(pos);
        if (m_keptEvents.Find(mark))
            continue;   // kept at time zero: it stays, and so do its mirrors
        const MCTime t = *mark->GetTime();
        if (mark->GetClassType() == ET_KEY) {
            if (t < m_regionEnd)
                AppendOnce(removed, mark);
            continue;
        }
        ECBase* measure = mark->GetAncestor(ET_MEASURE, -1);
        const MCTime measureTime = measure ? *measure->GetTime() : t;
        if (t == m_regionStart && measureTime < m_regionStart) {
            AppendOnce(removed, mark);   // announced the run, which goes
        } else if (t == m_regionEnd && measureTime < m_regionEnd) {
            m_keptEvents.AddTail(mark);  // written at the end of the run
        } else if (t == m_regionEnd) {
            continue;                    // starts the measure after the run
        } else {
            AppendOnce(removed, mark);
        }
    }

    MCEventList mirrors;
    FindMirrors(&removed, &mirrors);
    for (POSITION pos = mirrors.GetHeadPosition(); pos;)
        AppendOnce(removed, mirrors.GetNext(pos));
}

bool CCRemoveMeasure::FollowedByMeasures() const {
    return m_nRemoveIndex + m_nRemoveCount <= m_nLastIndex;
}

bool CCRemoveMeasure::IsCarried(ECBase* event) {
    if (!IsTrackSpan(event->GetClassType()) || !FollowedByMeasures() || !(EndOf(event) > m_regionEnd))
        return false;
    if (event->GetClassType() != ET_TEMPO)
        return true;
    // A tempo standing at the end of the run is in force there: the part of
    // one from inside the run gives way to it.
    ECConductor* conductor = ConductorOf(*this);
    ECBase* standing = conductor ? conductor->GetTempoAtTime(m_regionEnd) : nullptr;
    return !standing || standing == event || !standing->GetTime() || !(*standing->GetTime() == m_regionEnd);
}

bool CCRemoveMeasure::IsHeldPastRun(ECBase* event) const {
    return IsHeldPast(event, m_regionEnd) && !m_shownEndingInRun.Find(event);
}

std::vector<ECBase*> CCRemoveMeasure::GetCarriedNotes(int track) {
    std::vector<ECBase*> notes;
    ECConductor* conductor = ConductorOf(*this);
    if (m_bEmpty || !conductor || !FollowedByMeasures())
        return notes;
    for (const HeldNote& held :
         NotesHeldPast(conductor, track, m_nRemoveIndex + 1, m_nRemoveIndex + m_nRemoveCount, m_regionEnd,
                       m_shownEndingInRun))
        notes.push_back(held.note);
    return notes;
}

void CCRemoveMeasure::SetCarriedVoiceShift(int track, int shift) {
    m_carriedVoiceShifts[track] = shift;
}

void CCRemoveMeasure::SetShownEndingInRun(ECBase* note) {
    AppendOnce(m_shownEndingInRun, note);
}

bool CCRemoveMeasure::KeepsMembersPastRun(ECBase* group) {
    if (!FollowedByMeasures())
        return false;   // every member stands in the run
    MCEventList& removed = *GetRemoveList();   // the run's measures by now
    int kept = 0;
    MCEventList* members = group->GetChildren();
    for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
        ECBase* member = members->GetNext(pos);
        ECBase* measure = member->GetAncestor(ET_MEASURE, -1);
        if (!measure)
            continue;
        // A note of the run's measures held past the run stays, carried over
        // it (CarryHeldNotes).
        const auto carried = [&] {
            const std::vector<HeldNote> held = NotesHeldBy(measure);
            return std::any_of(held.begin(), held.end(), [member](const HeldNote& h) { return h.note == member; });
        };
        const bool stays = !removed.Find(measure) || (IsHeldPastRun(member) && carried());
        if (stays && ++kept == 2)
            return true;
    }
    return false;
}

int CCRemoveMeasure::CheckTimeZeroEvent(ECBase* event) {
    const MCTime* time = event->GetTime();
    if (!time || !(*time == MCTime::TimeZero()))
        return 1;
    ECConductor* conductor = ConductorOf(*this);
    ECBase* successor = nullptr;   // the event of the same kind at the end of the run
    switch (event->GetClassType()) {
    case ET_BANKLSB:
    case ET_BANKMSB:
    case ET_CONDUCTORSTAFF:
    case ET_FLOWCONTROL:
    case ET_PERFORMANCE:
    case ET_PROGRAMCHANGE:
    case ET_STAFF:
    case ET_TEXT:
    // The tracks stand at time zero too; deleting music keeps every track.
    case ET_TRACK:
    case ET_WAVETRACK:
        return 0;
    case ET_DYNAMIC: {
        // A dynamic level at time zero is the piece's; a hairpin from there
        // is music of the run like any span.
        auto* dynamic = DYNAMIC_DOWNCAST(ECDynamic, event);
        return dynamic && ECDynamic::HasDuration(dynamic->GetDynamicType()) ? 1 : 0;
    }
    case ET_CLEF: {
        auto* staff = DYNAMIC_DOWNCAST(ECStaff, event->GetAncestor(ET_STAFF, -1));
        if (!staff)
            return 1;
        successor = staff->GetClefAtTime(m_regionEnd, GetCacheHand(event));
        break;
    }
    case ET_KEY: {
        auto* staff = DYNAMIC_DOWNCAST(ECStaff, event->GetAncestor(ET_STAFF, -1));
        if (!staff)
            return 0;
        successor = staff->GetKeyAtTime(m_regionEnd, GetCacheHand(event));
        break;
    }
    case ET_METER:
        successor = conductor ? static_cast<ECBase*>(conductor->GetMeterAtTime(m_regionEnd)) : nullptr;
        break;
    case ET_TEMPO:
        successor = conductor ? static_cast<ECBase*>(conductor->GetTempoAtTime(m_regionEnd)) : nullptr;
        break;
    case ET_MEASURE: {
        // The measure goes; its clefs and keys that stay are kept aside.
        ACFindEvents find(2);
        find.AddEvtType(ET_CLEF);
        find.AddEvtType(ET_KEY);
        find.SetDepth(1);
        find.Apply(event);
        MCEventList& marks = find.GetEvents();
        for (POSITION pos = marks.GetHeadPosition(); pos;) {
            ECBase* mark = marks.GetNext(pos);
            const MCTime* markTime = mark->GetTime();
            if (markTime && (*markTime == m_regionEnd || CheckTimeZeroEvent(mark) == 0))
                m_keptEvents.AddTail(mark);
        }
        return 1;
    }
    default:
        return 1;
    }
    if (!successor || successor == event || !successor->GetTime())
        return 0;
    // One standing at the end of the run takes over at time zero.
    return *successor->GetTime() == m_regionEnd ? 1 : 0;
}

int CCRemoveMeasure::Process() {
    if (!CCBase::Process())
        return 0;
    DoRemove();
    return 1;
}

void CCRemoveMeasure::DoRemove() {
    ECConductor* conductor = ConductorOf(*this);
    ECConductorStaff* staff = m_pConductorStaff;
    if (m_bEmpty || !conductor || !staff) {
        m_keptEvents.RemoveAll();
        m_carriedSpans.RemoveAll();
        m_carriedGroups.RemoveAll();
        m_shownEndingInRun.RemoveAll();
        return;
    }
    DetachAll(m_keptEvents);
    CarryHeldNotes();
    staff->RemoveMeasures(m_nRemoveIndex, m_nRemoveCount);
    RemoveFromParents(GetRemoveList());
    ReleaseGroupedMembers();
    CarryHeldGroups();
    CarryHeldSpans();
    ShortenHeldEvents();
    m_shownEndingInRun.RemoveAll();
    // Closing the gap rebuilds the clef, key, meter and tempo caches.
    ShiftMusic(GetTarget(), conductor, staff, m_regionStart - m_regionEnd, m_regionStart);

    for (POSITION pos = m_keptEvents.GetHeadPosition(); pos;) {
        ECBase* event = m_keptEvents.GetNext(pos);
        if (m_regionStart == MCTime::TimeZero()) {
            AttachAtStart(conductor, event);
        } else {
            // At the end of the measure before the gap.
            const int before = conductor->GetMeasureNumberBeforeTime(m_regionStart);
            Attach(event, conductor->GetMeasure(TrackOf(event), before), m_regionStart);
        }
    }
    m_keptEvents.RemoveAll();
}

void CCRemoveMeasure::CarryHeldSpans() {
    for (POSITION pos = m_carriedSpans.GetHeadPosition(); pos;)
        KeepPartAfter(m_carriedSpans.GetNext(pos), m_regionEnd);
    m_carriedSpans.RemoveAll();
}

void CCRemoveMeasure::ReleaseGroupedMembers() {
    ECConductor* conductor = ConductorOf(*this);
    if (!conductor)
        return;
    // The lists hold a reference on each group and member while the links go.
    MCEventList groups;
    for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track)
        CollectDrawnGroups(conductor->GetTrack(TRACK_STAFF, track, 0), groups);
    for (POSITION pos = groups.GetHeadPosition(); pos;) {
        ECBase* group = groups.GetNext(pos);
        LetGoOfMembers(group, IsHeldByGroupsAlone);
        // A slur, tie or beam joins two members at least: one the run cut
        // down to a single member is drawn over nothing.
        MCEventList* members = group->GetChildren();
        if (m_carriedGroups.Find(group) && !group->GetParents()->IsEmpty() && members && members->GetCount() < 2)
            group->RemoveChildren(0);
    }
}

void CCRemoveMeasure::CarryHeldGroups() {
    for (POSITION pos = m_carriedGroups.GetHeadPosition(); pos;) {
        ECBase* group = m_carriedGroups.GetNext(pos);
        MCEventList* members = group->GetChildren();
        if (group->GetParents()->IsEmpty() || !members || members->IsEmpty())
            continue;   // it went
        // The notes kept from the run stand at its end now, still before the
        // members after it; a list out of order is put right all the same.
        if (!members->IsSorted())
            members->Sort();
        group->SetTime(members->GetHead()->GetTime());
    }
    m_carriedGroups.RemoveAll();
}

void CCRemoveMeasure::CarryHeldNotes() {
    ECConductor* conductor = ConductorOf(*this);
    if (!conductor || !FollowedByMeasures())
        return;
    // The notes each staff measure of the run holds, itself or through a
    // chord (NotesHeldBy), held past the run, go to the measure after it.
    const int after = m_nRemoveIndex + m_nRemoveCount + 1;
    for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
        ECMeasure* target = conductor->GetMeasure(track, after);
        if (!target)
            continue;
        const auto shift = m_carriedVoiceShifts.find(track);
        ACDeltaVoiceTrack voices(0, shift != m_carriedVoiceShifts.end() ? shift->second : 0);
        for (const HeldNote& held :
             NotesHeldPast(conductor, track, m_nRemoveIndex + 1, after - 1, m_regionEnd, m_shownEndingInRun)) {
            KeepPartAfter(held.note, m_regionEnd);
            voices.Apply(held.note);
            // In its new measure first: an event left without a parent
            // lets its own children go.
            target->AddChild(held.note, SORTED);
            held.holder->RemoveChild(held.note, 0);
        }
    }
    m_carriedVoiceShifts.clear();
}

void CCRemoveMeasure::ListMarksOnEarlyNotes(const MCEventList& found, MCEventList& standing) const {
    ECConductor* conductor = ConductorOf(*this);
    if (!conductor || !FollowedByMeasures())
        return;
    const std::vector<MCTime> early =
        EarlyNoteTimes(conductor, m_nRemoveIndex + m_nRemoveCount + 1, m_regionEnd);
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        ECBase* event = found.GetNext(pos);
        // The piece's own tempo stays at time zero: one that is no pause
        // goes with a run from there.
        auto* tempo = DYNAMIC_DOWNCAST(ECTempo, event);
        const bool meetsTheFirstTempo = tempo && !tempo->IsPause() && m_regionStart == MCTime::TimeZero();
        if (StandsOnEarlyNote(event, early) && !meetsTheFirstTempo)
            AppendOnce(standing, event);
    }
}

void CCRemoveMeasure::ShortenHeldEvents() {
    ECConductor* conductor = ConductorOf(*this);
    if (!conductor || !(m_regionStart < m_regionEnd))
        return;
    // Only what starts before the run: its events are gone, the rest follows
    // it. A note is reached through its measure and through its groups, so
    // each event is shortened once.
    ACFindTime find(MCTime::TimeZero(), m_regionStart, kStartOnly);
    for (int type : {ET_NOTE, ET_GRACENOTE, ET_DYNAMIC, ET_PEDAL, ET_TRANSPOSE, ET_TEMPO})
        find.AddEvtType(type);
    find.Apply(conductor);
    std::unordered_set<ECBase*> done;
    MCEventList& found = find.GetEvents();
    for (POSITION pos = found.GetHeadPosition(); pos;) {
        ECBase* event = found.GetNext(pos);
        const MCTime* time = event->GetTime();
        const MCTime* duration = event->GetDuration();
        if (!time || !duration || !done.insert(event).second)
            continue;
        MCTime end = *time;
        end += *duration;
        if (!(end > m_regionStart))
            continue;
        // One the page shows ending in the run keeps only its part before
        // it: what it plays past the run is not written after it.
        MCTime shorter = *duration;
        if (event->GetClassType() == ET_NOTE && m_shownEndingInRun.Find(event)) {
            shorter = m_regionStart;
            shorter -= *time;
        } else {
            // The part held inside the run.
            MCTime inside = std::min(end, m_regionEnd);
            inside -= m_regionStart;
            shorter -= inside;
        }
        event->SetDuration(&shorter);
    }
}

int CCRemoveMeasure::Finish() {
    if (!CCRemove::Finish())
        return 0;
    CheckMeterRemove();
    return 1;
}

void CCRemoveMeasure::CheckMeterRemove() {
    // The copy now stands where the run began: taking it away re-bars the
    // music after the gap into the meter in force before it.
    if (m_pMeterCopy && m_pConductorStaff && m_pConductorStaff->GetChildren()->Find(m_pMeterCopy))
        ApplyNestedCommand(new CCRemoveMeter(m_pMeterCopy), GetTarget());
}
