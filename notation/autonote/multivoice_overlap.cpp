// ANMultivoice: the conflict test and the removal of overlaps in a voice.
//
// Two tests of one rule. Tolerant (for guessing), only a note that lasts
// beyond the end of the other conflicts, so a legato line stays in one
// voice. Untolerant (for overlap removal), any overlap does.
#include "notation/autonote/multivoice.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/plugin.h"
#include "notation/autonote/notekey.h"
#include "notation/display/base.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tiechains.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace {

// The two scales a notated element's ticks are read in.
constexpr int NORMAL_SCALE = 0;
constexpr int OWN_SCALE = 1;
// The base NotateBase reads: 1 the borrowed pulse, 0 the normal one.
constexpr int BORROWED_BASE = 1;
constexpr int NORMAL_BASE = 0;

constexpr bool COLLECT_ALL = true;
constexpr bool UNTOLERANT = false;
constexpr bool ROUND = true;
constexpr bool EXACT = false;

// Normal-scale ticks in the element's borrowed scale (group pulse not 0).
int ToOwnScale(int normalTicks, int pulse, int groupPulse) {
    return normalTicks * pulse / groupPulse;
}

// Whether the note has performance data (was played or entered, not made
// by splitting another).
bool IsPlayed(ECBase* note) {
    return note->GetData(DK_SEQUENCER, 0) != nullptr;
}

// The earlier note across the tie ending at the note, when the notation
// made that tie (the value pass or a hold cut the note there); null across
// a tie the user placed, or where none ends.
ECNote* CutFrom(CTie& ties, ECNote* note) {
    ECTie* tie = ties.FindTieParent(note, TIE_BACKWARD);
    return tie && !tie->IsPlaced() ? ties.FindNoteChild(tie, TIE_BACKWARD) : nullptr;
}

// Whether the note stands for keys struck where it is shown: a played note,
// or one the user tied on to, silent as it is (Tie Notes takes its
// performer away), which shows its chain's sound from there on.
bool StandsStruck(ECBase* note) {
    if (note->GetClassType() != ET_NOTE)
        return false;
    if (IsPlayed(note))
        return true;
    ECTie* into = CTie().FindTieParent(static_cast<ECNote*>(note), TIE_BACKWARD);
    return into && into->IsPlaced();
}

// The first note in `measure` of the chain a later part belongs to, when
// the part before it lies there too (the value pass or a hold cut it
// there); else null. A note the user tied on to is no such part, though it
// is silent: it ends the walk and is weighed as itself, where it is shown,
// so a note struck with the chain's head and held past it is cut there.
ECNote* HeadInMeasure(ECBase* note, ECBase* measure) {
    if (note->GetClassType() != ET_NOTE || IsPlayed(note))
        return nullptr;
    CTie ties;
    ECNote* head = nullptr;
    std::vector<ECNote*> met{static_cast<ECNote*>(note)};
    for (ECNote* before = CutFrom(ties, met.back());
         before && before->GetAncestor(ET_MEASURE, -1) == measure &&
         std::find(met.begin(), met.end(), before) == met.end();
         before = CutFrom(ties, before)) {
        met.push_back(before);
        head = before;
    }
    return head;
}

}  // namespace

ANMultivoice::Span ANMultivoice::SpanOf(ECBase* element) {
    Span span;
    DCBase* display = GetNotateData(element);
    if (!display)
        return span;
    if (element->GetClassType() == ET_TUPLET) {
        // A tuplet is weighed in the normal scale from its first child on.
        span.tuplet = true;
        span.tupletStart = NotateTickStart(display, NORMAL_SCALE);
        const int end = span.tupletStart + NotateTickDuration(display, NORMAL_SCALE);
        span.start = span.tupletStart;
        MCEventList* children = element->GetChildren();
        if (children && !children->IsEmpty()) {
            const int first = NotateTickStart(GetNotateData(children->GetHead()), NORMAL_SCALE);
            if (first >= 0)
                span.start = first;
        }
        span.duration = end - span.start;
        span.ownStart = span.start;
        span.ownDuration = span.duration;
        span.valid = span.tupletStart >= 0;
        return span;
    }
    span.start = NotateTickStart(display, NORMAL_SCALE);
    span.duration = NotateTickDuration(display, NORMAL_SCALE);
    span.ownStart = NotateTickStart(display, OWN_SCALE);
    span.ownDuration = NotateTickDuration(display, OWN_SCALE);
    span.borrowed = NotateIsBorrowed(display) != 0;
    span.pulse = NotateBase(display, BORROWED_BASE);
    span.groupPulse = NotateBase(display, NORMAL_BASE);
    span.valid = span.start >= 0 && span.duration >= 0;
    return span;
}

bool ANMultivoice::TakesPart(ECBase* element) {
    if (element->GetClassType() == ET_TUPLET)
        return GetNotateData(element) != nullptr;
    return NotateTickDuration(GetNotateData(element), OWN_SCALE) > 0;
}

bool ANMultivoice::Conflicts(const Span& a, const Span& c, bool tolerant) const {
    const bool bothNotes = !a.tuplet && !c.tuplet;
    if (a.start == c.start) {
        if (!bothNotes || a.duration == c.duration)
            return false;
        // Nearly equal notes struck together are one line (a chord to be).
        if (tolerant && (a.ownDuration == m_resolution || c.ownDuration == m_resolution ||
                         std::abs(a.duration - c.duration) <= m_resolution))
            return false;
        return true;
    }
    if (a.start < c.start) {
        if (a.tuplet)
            return false;
        const int from = c.tuplet ? c.tupletStart : c.start;
        return a.start + a.duration > from + (tolerant ? c.duration : 0);
    }
    if (c.tuplet)
        return false;
    return a.start + (tolerant ? a.duration : 0) < c.start + c.duration;
}

bool ANMultivoice::TimeConflict(ECBase* element, bool collectAll, bool tolerant) {
    const Span a = SpanOf(element);
    if (!a.valid || a.duration <= 0 || m_voiceList.empty())
        return false;
    // Notes struck together and released together are one chord, however
    // the passes have cut them into parts already (a part weighed as its
    // chain's first note): they do not overlap.
    const auto heldTogether = [this](ECBase* one, ECBase* other) {
        ECBase* first = HeadInMeasure(one, m_pMeasure);
        ECBase* second = HeadInMeasure(other, m_pMeasure);
        first = first ? first : one;
        second = second ? second : other;
        if (first->GetClassType() != ET_NOTE || second->GetClassType() != ET_NOTE)
            return false;
        const Span x = SpanOf(first);
        const Span y = SpanOf(second);
        return x.valid && y.valid && !x.borrowed && !y.borrowed && x.start == y.start &&
               SoundingEnd(first, x) == SoundingEnd(second, y);
    };
    bool found = false;
    for (ECBase* entry : m_voiceList) {
        if (entry == element)
            continue;
        const Span c = SpanOf(entry);
        if (!c.valid || !Conflicts(a, c, tolerant))
            continue;
        if (!tolerant && heldTogether(element, entry))
            continue;
        m_conflictList.push_back(entry);
        found = true;
        if (!collectAll)
            break;
    }
    return found;
}

bool ANMultivoice::IsRemoved(ECBase* element) const {
    return m_removed.Find(element) != nullptr;
}

void ANMultivoice::SingleVoiceVoice(int from, int to, const MCEventList& list) {
    for (int voice = from; voice < to; ++voice) {
        m_voiceList.clear();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            ECBase* element = list.GetNext(pos);
            if (static_cast<int>(GetVoice(element)) == voice && TakesPart(element) && !IsRemoved(element))
                m_voiceList.push_back(element);
        }
        YieldContinuations(m_voiceList);
        // A note the user tied on to a later note of this measure is shown
        // up to that note, which shows the rest of it (the chain's head
        // sounds for both, and the two are weighed as one line below).
        for (ECBase* element : m_voiceList) {
            CTie ties;
            ECTie* tie = element->GetClassType() == ET_NOTE
                             ? ties.FindTieParent(static_cast<ECNote*>(element), TIE_FORWARD)
                             : nullptr;
            ECNote* next = tie && tie->IsPlaced() ? ties.FindNoteChild(tie, TIE_FORWARD) : nullptr;
            if (!next || next->GetAncestor(ET_MEASURE, -1) != m_pMeasure)
                continue;
            const Span span = SpanOf(element);
            const Span after = SpanOf(next);
            if (span.valid && after.valid && !span.borrowed && !after.borrowed && span.start < after.start &&
                span.start + span.duration > after.start)
                SetLength(element, after.start - span.start);
        }
        const std::vector<ECBase*> elements = m_voiceList;
        for (ECBase* element : elements) {
            if (TimeConflict(element, COLLECT_ALL, UNTOLERANT))
                FixTimeConflict(element);
            m_conflictList.clear();
        }
    }
    m_voiceList.clear();
}

void ANMultivoice::YieldContinuations(std::vector<ECBase*>& voice) {
    // A note carried over the bar line by the value pass that meets a played
    // note of its voice at the downbeat would cut that note to its own length
    // (or make a chord with it): the played note wins, and the note before
    // the bar line simply ends there, unless it is held into that note's
    // chord. A note the user tied on to wins as a played one does: it shows
    // its chain sounding on from there, and cut to the carried note's length
    // it would show the tie shorter than it sounds. Only a chain's last note
    // gives way, so no later part of the chain is left without its tie.
    std::vector<ECBase*> yielding;
    for (ECBase* element : voice) {
        // A chain begun in this measure was cut by this measure's passes:
        // the overlap removal weighs it.
        if (element->GetClassType() != ET_NOTE || IsPlayed(element) || HeadInMeasure(element, m_pMeasure))
            continue;
        auto* note = static_cast<ECNote*>(element);
        CTie ties;
        ECTie* into = ties.FindTieParent(note, TIE_BACKWARD);
        // A note the user tied to stays, as the user joined it.
        if (!into || into->IsPlaced() || ties.FindTieParent(note, TIE_FORWARD))
            continue;
        const Span span = SpanOf(note);
        const bool facesPlayed = std::any_of(voice.begin(), voice.end(), [&](ECBase* other) {
            return other != element && StandsStruck(other) && SpanOf(other).start == span.start;
        });
        // A note held into the chord struck where it starts (and released
        // with it) stays in that chord. The continuations before it that
        // give way are no longer there to weigh against: earlier ones are
        // decided first, as a fresh notation yields them before it cuts.
        if (facesPlayed && !HeldIntoChord(element, span.start, yielding))
            yielding.push_back(element);
    }
    if (yielding.empty())
        return;

    ECPerformance* performance = GetBaseEvent();
    std::unique_lock<CCriticalSection> lock;
    if (performance)
        lock = std::unique_lock<CCriticalSection>(performance->GetLock());
    for (ECBase* element : yielding) {
        auto* note = static_cast<ECNote*>(element);
        m_removed.AddEvent(note, UNSORTED);   // holds it while it leaves
        CTie ties;
        if (ECTie* tie = ties.FindTieParent(note, TIE_BACKWARD))
            tie->RemoveFromParents();
        note->RemoveFromParents();
        voice.erase(std::find(voice.begin(), voice.end(), element));
    }
}

ANMultivoice::Played ANMultivoice::PlayedOf(ECBase* note) const {
    Played played;
    if (note->GetClassType() != ET_NOTE || !m_pMeasure || !m_pMeasure->GetTime())
        return played;
    auto* asNote = static_cast<ECNote*>(note);
    CTie ties;
    // Its chain's head, from where it is notated to start.
    ECNote* head = IsPlayed(note) ? asNote : ties.GetHeadOfTie(asNote);
    played.measure = head && IsPlayed(head) ? head->GetAncestor(ET_MEASURE, -1) : nullptr;
    DCBase* headDisplay = played.measure && played.measure->GetTime() ? GetNotateData(head) : nullptr;
    if (!headDisplay)
        return played;
    played.start = played.measure->GetTime()->GetTicks(TICKS_PER_QUARTER) + NotateTickStart(headDisplay, NORMAL_SCALE) -
                   m_pMeasure->GetTime()->GetTicks(TICKS_PER_QUARTER);
    played.length = head->GetDuration()->GetTicks(TICKS_PER_QUARTER);
    played.read = ECNote::ScaleDuration(head->GetDuration(), 1).GetTicks(TICKS_PER_QUARTER);
    return played;
}

int ANMultivoice::Grid() const {
    auto* measureDisplay = m_pMeasure ? dynamic_cast<DCctMeasure*>(m_pMeasure->GetData(DK_NOTATION, 0)) : nullptr;
    return measureDisplay ? measureDisplay->GetRuler().GetResolution(MCRuler::ACTIVE_GROUP) : 0;
}

int ANMultivoice::SoundingEnd(ECBase* note, const Span& span) const {
    const int own = span.start + span.duration;
    if (note->GetClassType() != ET_NOTE || !m_pMeasure || !m_pMeasure->GetTime())
        return own;
    auto* asNote = static_cast<ECNote*>(note);
    CTie ties;
    // As notated: to the end of its chain when it is tied on.
    int notated = own;
    if (ties.FindTieParent(asNote, TIE_FORWARD)) {
        MCTime start;
        MCTime end = *m_pMeasure->GetTime();
        ties.GetTieRange(asNote, start, end);
        notated = end.GetTicks(TICKS_PER_QUARTER) - m_pMeasure->GetTime()->GetTicks(TICKS_PER_QUARTER);
    }
    // As played: its chain's head for its played length as the gate reads
    // it, on the grid the time correction put it on.
    const Played head = PlayedOf(note);
    if (!head.measure || head.read <= 0)
        return notated;   // entered without a length of its own
    const int grid = Grid();
    const int length = grid > 0 ? std::max(grid, (head.read + grid / 2) / grid * grid) : head.read;
    const int played = head.start + length;
    // A note of this measure is weighed as played: the overlap removal may
    // have shortened it, or the value pass cut it at the bar line where its
    // later part then gave way, and a fresh notation weighs it before that.
    // A chain from an earlier measure is settled there, and only where it
    // reaches this measure's end may its later part have given way.
    if (head.measure == m_pMeasure)
        return played;
    ECMeter* meter = m_pConductor ? m_pConductor->GetMeterAtTime(*m_pMeasure->GetTime()) : nullptr;
    const int measureLength = meter ? static_cast<int>(meter->GetTicksPerMeasure(TICKS_PER_QUARTER)) : 0;
    return meter && notated >= measureLength ? played : notated;
}

bool ANMultivoice::SoundsThrough(const std::vector<ECBase*>& held, const std::vector<ECBase*>& struck) const {
    // Where the file releases the notes, not where the duration gate reads
    // them to end: a note released well before a shorter note struck after
    // it would otherwise read as ending with it. A held note must sound to
    // the end of each struck note, within one step of the grid and never
    // released before that note's middle. Notes without a played length of
    // their own are weighed by their notes alone.
    const int grid = Grid();
    int release = std::numeric_limits<int>::max();
    for (ECBase* note : held) {
        const Played played = PlayedOf(note);
        if (played.measure && played.length > 0)
            release = std::min(release, played.start + played.length);
    }
    for (ECBase* note : struck) {
        const Played played = PlayedOf(note);
        if (played.measure && played.length > 0 && !HeldThrough(release, played.start, played.length, grid))
            return false;
    }
    return true;
}

bool ANMultivoice::HeldThrough(int release, int struckStart, int length, int grid) {
    const int slack = std::min(grid, (length - 1) / 2);
    return release >= struckStart + length - std::max(slack, 0);
}

bool ANMultivoice::HeldIntoChord(ECBase* note, int at, const std::vector<ECBase*>& leaving) const {
    if (note->GetClassType() != ET_NOTE)
        return false;
    const Span held = SpanOf(note);
    if (!held.valid || held.borrowed || at < held.start || at >= held.start + held.duration)
        return false;
    const int end = SoundingEnd(note, held);
    const int key = GetNoteKey(note);
    std::vector<ECBase*> heldWith = {note};
    std::vector<ECBase*> struck;
    for (ECBase* other : m_voiceList) {
        if (other == note || std::find(leaving.begin(), leaving.end(), other) != leaving.end())
            continue;
        // A later part of a chain begun in this measure sounds as its head,
        // which is weighed for it.
        if (HeadInMeasure(other, m_pMeasure))
            continue;
        const Span o = SpanOf(other);
        if (!o.valid)
            continue;
        // A note struck before this one has its notated length by now (the
        // overlap removal went through it first: it ends where the next
        // note starts, or is cut into this chord); one struck with it or
        // later is weighed as played.
        const int from = o.tuplet ? o.tupletStart : o.start;
        const int until = o.tuplet || o.start < held.start ? o.start + o.duration : SoundingEnd(other, o);
        if (from >= end || until <= held.start)
            continue;   // apart
        if (o.tuplet || o.borrowed || other->GetClassType() != ET_NOTE)
            return false;
        if (o.start == at && until == end && StandsStruck(other)) {
            // The same key struck again ends the held note.
            if (GetNoteKey(other) == key)
                return false;
            struck.push_back(other);
        } else if (o.start != held.start || until != end) {
            return false;   // a note released or struck in between: the overlap is shortened
        } else {
            heldWith.push_back(other);
        }
    }
    return !struck.empty() && SoundsThrough(heldWith, struck);
}

bool ANMultivoice::HoldIntoChord(ECBase* note, int at) {
    if (!m_pMeasure || !HeldIntoChord(note, at, {}))
        return false;
    // The notes struck with it and ending with it are held with it: each is cut
    // now, before the overlap removal weighs it against the others (one cut
    // already is left as it is).
    const Span held = SpanOf(note);
    const int end = SoundingEnd(note, held);
    std::vector<ECBase*> chord = {note};
    for (ECBase* other : m_voiceList) {
        const Span o = SpanOf(other);
        if (other != note && o.start == held.start && SoundingEnd(other, o) == end)
            chord.push_back(other);
    }
    for (ECBase* member : chord)
        m_cutter.CutAndTie(member, at, m_pMeasure);
    return true;
}

int ANMultivoice::RoundToGrid(int ticks) const {
    if (m_resolution == 0)
        return ticks;
    return (ticks + m_resolution / 2) / m_resolution * m_resolution;
}

bool ANMultivoice::LengthTo(const Span& from, int target, const Span* targetNote, bool round, int& length) const {
    if (!from.borrowed) {
        // A normal note ends at the target's normal start, on the grid when
        // the target is borrowed or a tuplet.
        length = target - from.start;
        if (round || (targetNote && targetNote->borrowed))
            length = RoundToGrid(length);
        return true;
    }
    if (targetNote && targetNote->borrowed) {
        length = targetNote->ownStart - from.ownStart;
        return true;
    }
    if (from.groupPulse == 0)
        return false;
    length = RoundToGrid(ToOwnScale(target, from.pulse, from.groupPulse) - from.ownStart);
    return true;
}

void ANMultivoice::SetLength(ECBase* element, int ownTicks) {
    auto* display = dynamic_cast<DCctNotate*>(GetNotateData(element));
    if (!display)
        return;
    display->SetTickDuration(static_cast<WORD>(std::max(ownTicks, 0)));
    display->SetValueDirty(1);
}

void ANMultivoice::FixTimeConflict(ECBase* element) {
    for (ECBase* entry : m_conflictList) {
        const Span e = SpanOf(element);
        const Span x = SpanOf(entry);
        if (!e.valid || !x.valid)
            continue;
        const int b = e.start, c = e.duration;
        const int ex = x.start, g = x.duration;
        int length = 0;
        if (!x.tuplet && ex < b && b < ex + g) {
            // The earlier note ends where this one starts, unless held into its chord.
            if (!e.tuplet && HoldIntoChord(entry, b))
                continue;
            if (!LengthTo(x, b, e.tuplet ? nullptr : &e, e.tuplet ? ROUND : EXACT, length))
                return;
            SetLength(entry, length);
        } else if (!e.tuplet && !x.tuplet && ex == b && c != g) {
            // Struck together: both take the shorter length.
            if (e.borrowed && x.borrowed) {
                length = std::min(e.ownDuration, x.ownDuration);
                SetLength(element, length);
                SetLength(entry, length);
            } else if (!e.borrowed && !x.borrowed) {
                SetLength(element, std::min(c, g));
                SetLength(entry, std::min(c, g));
            } else {
                const Span& borrowed = e.borrowed ? e : x;
                const Span& normal = e.borrowed ? x : e;
                if (borrowed.groupPulse == 0)
                    return;
                // The normal note takes the shorter length on its grid (never
                // none), the borrowed one at most that length in its own
                // scale: both then end together and the pair is settled
                // whichever of them is weighed first.
                int plain = RoundToGrid(std::min(normal.duration, borrowed.duration));
                if (plain == 0)
                    plain = m_resolution;
                const int own = std::min(ToOwnScale(plain, borrowed.pulse, borrowed.groupPulse), borrowed.ownDuration);
                SetLength(e.borrowed ? entry : element, plain);
                SetLength(e.borrowed ? element : entry, own);
            }
        } else if (!e.tuplet && b < ex && ex < b + c) {
            // This note ends where the later one (or its tuplet) starts,
            // unless held into its chord.
            if (!x.tuplet && HoldIntoChord(element, ex))
                continue;
            const int target = x.tuplet ? x.tupletStart : ex;
            if (!LengthTo(e, target, x.tuplet ? nullptr : &x, x.tuplet ? ROUND : EXACT, length))
                return;
            SetLength(element, length);
        } else if (x.tuplet && !e.tuplet && !e.borrowed && b < x.tupletStart && x.tupletStart < b + c) {
            SetLength(element, x.tupletStart - b);
        }
    }
}
