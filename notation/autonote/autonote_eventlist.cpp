// The engine's preparation of pasted or dropped elements: what the passes
// derive (beams, ties, chords, dots, accidentals, tied continuations, tuplets
// of rests) is taken away so that the renotation makes it afresh for the
// place the material lands in. A chord's own marks are kept aside meanwhile
// and given to the chord its notes form there; so are the marks of a chord
// in the piece that an edit of its notes clears.
#include "notation/autonote/autonote.h"

#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/performance.h"
#include "notation/autonote/displaydata.h"
#include "notation/autonote/notekey.h"
#include "notation/autonote/passbase.h"
#include "notation/display/base.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tiechains.h"
#include "notation/display/tuplet.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The performance's lock when there is a performance; none otherwise (a
// list not yet in any tree).
std::unique_lock<CCriticalSection> LockTree(ECPerformance* performance) {
    return performance ? std::unique_lock<CCriticalSection>(performance->GetLock())
                       : std::unique_lock<CCriticalSection>();
}

bool HasNoLength(ECBase* note) {
    const MCTime* duration = note->GetDuration();
    return !duration || *duration == MCTime::TimeZero();
}

// Every child of one of the types leaves the element.
void RemoveChildrenOfType(ECBase* element, int type) {
    MCEventList* children = element->GetChildren();
    if (!children)
        return;
    MCEventList doomed;   // holds each child while it leaves
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() == type)
            doomed.AddEvent(child, UNSORTED);
    }
    for (POSITION pos = doomed.GetHeadPosition(); pos;)
        element->RemoveChild(doomed.GetNext(pos), 0);
}

// The tuplet keeps its notes that begin a sound of their own, without dots
// (the value pass gives them again); a tied continuation or a note without
// length leaves the tuplet and everything else it hangs under. Whether only
// rests are left.
bool StripTuplet(ECBase* tuplet, ECPerformance* performance) {
    ACFindEvents find;
    find.AddEvtTypes({ET_NOTE});
    find.Apply(tuplet);
    std::set<ECBase*> seen;   // a note under a chord and the tuplet is met twice
    MCEventList& notes = find.GetEvents();
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(notes.GetNext(pos));
        if (!seen.insert(note).second)
            continue;
        CTie ties;
        const bool continuation = ties.FindTieParent(note, TIE_BACKWARD) != nullptr;
        auto lock = LockTree(performance);
        if (!continuation && !HasNoLength(note))
            RemoveChildrenOfType(note, ET_DOT);
        else
            note->RemoveFromParents();
    }
    MCEventList* children = tuplet->GetChildren();
    if (!children)
        return true;
    for (POSITION pos = children->GetHeadPosition(); pos;)
        if (children->GetNext(pos)->GetClassType() != ET_REST)
            return false;
    return true;
}

// The chord's notes listed in `notes`; its own marks (what it holds but
// notes and dots) leave it into `marks`. The caller holds the tree's lock.
void SetMarksAside(ECBase* chord, MCEventList& notes, MCEventList& marks) {
    MCEventList* children = chord->GetChildren();
    if (!children)
        return;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        if (type == ET_NOTE)
            notes.AddEvent(child, UNSORTED);
        else if (type != ET_DOT)
            marks.AddEvent(child, UNSORTED);
    }
    for (POSITION pos = marks.GetHeadPosition(); pos;)
        chord->RemoveChild(marks.GetNext(pos), 0);
}

// A lone note's own marks (what it holds but dots, accidentals and grace
// notes, which its place makes afresh or hang before it) leave it into
// `marks`. The caller holds the tree's lock.
void SetNoteMarksAside(ECBase* note, MCEventList& marks) {
    MCEventList* children = note->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        if (type != ET_DOT && type != ET_ACCIDENTAL && type != ET_GRACENOTE && type != ET_NOTE)
            marks.AddEvent(child, UNSORTED);
    }
    for (POSITION pos = marks.GetHeadPosition(); pos;)
        note->RemoveChild(marks.GetNext(pos), 0);
}

// The chord's notes leave it and are appended to the list and to `notes`;
// its own marks leave it into `marks` (SetMarksAside). What else it holds
// (its dots) goes with it. A note losing its last parent loses its children
// too, so each note's own children (grace notes, marks, lyrics) are held
// across the move and given back.
void ReleaseChordNotes(ECBase* chord, MCEventList& elements, MCEventList& notes, MCEventList& marks,
                       ECPerformance* performance) {
    auto lock = LockTree(performance);
    SetMarksAside(chord, notes, marks);
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        ECBase* note = notes.GetNext(pos);
        MCEventList kept;
        if (MCEventList* own = note->GetChildren())
            kept.AddEvents(own, UNSORTED);
        chord->RemoveChild(note, 0);
        for (POSITION at = kept.GetHeadPosition(); at;) {
            ECBase* child = kept.GetNext(at);
            MCEventList* now = note->GetChildren();
            if (now && !now->Find(child))
                note->AddChild(child, SORTED);
        }
        elements.AddEvent(note, UNSORTED);
    }
}

// The beam or tie lets go of its members. A member left with no parent
// and not listed is pasted by nothing: it is taken apart, since its marks
// and it hold each other and would never be freed.
void LetGoOfMembers(ECBase* mark, MCEventList& elements) {
    MCEventList members;   // holds each member while it leaves
    if (MCEventList* children = mark->GetChildren())
        members.AddEvents(children, UNSORTED);
    mark->RemoveChildren(0);
    for (POSITION pos = members.GetHeadPosition(); pos;) {
        ECBase* member = members.GetNext(pos);
        MCEventList* parents = member->GetParents();
        if ((!parents || parents->IsEmpty()) && !elements.Find(member))
            member->RemoveChildren(1);
    }
}

}  // namespace

void CAutoNote::PrepareEventList(MCEventList& elements) {
    ECPerformance* performance = GetBaseEvent();
    // Elements appended on the way (a chord's notes) are met too.
    for (POSITION pos = elements.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        ECBase* element = elements.GetNext(pos);
        bool drop = false;
        switch (element->GetClassType()) {
        case ET_BEAM:
        case ET_TIE:
            drop = true;
            break;
        case ET_CHORD: {
            // Its notes stand on their own; the chord pass groups them again,
            // and its marks wait for that chord.
            auto carried = std::make_unique<CarriedMarks>();
            ReleaseChordNotes(element, elements, carried->notes, carried->marks, performance);
            if (!carried->notes.IsEmpty() && !carried->marks.IsEmpty())
                m_carried.push_back(std::move(carried));
            drop = true;
            break;
        }
        case ET_NOTE:
            if (HasNoLength(element)) {
                drop = true;
            } else {
                auto lock = LockTree(performance);
                RemoveChildrenOfType(element, ET_DOT);
                RemoveChildrenOfType(element, ET_ACCIDENTAL);
            }
            break;
        case ET_TUPLET:
            drop = StripTuplet(element, performance);
            break;
        default:
            break;
        }
        if (drop) {
            // What leaves the list lets go of what it still holds: a beam's
            // or tie's notes (which may be pasted on their own and must not
            // keep a parent that is gone), and a chord's, a silent note's or
            // a tuplet's own marks and rests.
            {
                auto lock = LockTree(performance);
                const int type = element->GetClassType();
                if (type == ET_BEAM || type == ET_TIE)
                    LetGoOfMembers(element, elements);
                else
                    element->RemoveChildren(1);
            }
            // `pos` may be null when the element was the tail before the
            // walk appended to the list: continue after `at` instead.
            POSITION next = at;
            elements.GetNext(next);
            elements.RemoveAt(at);
            pos = next;
        }
    }
}

void CAutoNote::CarryMarksOfClearedChords(CCBase* command) {
    const MCEventList* discarded = command ? command->GetDiscardList() : nullptr;
    for (POSITION pos = discarded ? discarded->GetHeadPosition() : nullptr; pos;) {
        ECBase* chord = discarded->GetNext(pos);
        if (chord->GetClassType() == ET_NOTE)
            CarryMarksOfClearedTiedPart(chord);
        if (chord->GetClassType() != ET_CHORD)
            continue;
        auto carried = std::make_unique<CarriedMarks>();
        carried->inPiece = true;
        {
            auto lock = LockTree(GetBaseEvent());
            SetMarksAside(chord, carried->notes, carried->marks);
        }
        if (carried->notes.IsEmpty() || carried->marks.IsEmpty())
            continue;
        // A tied continuation leaves with its chain (the clearing discards
        // both, the chain still whole till the command runs): the marks wait
        // for what sounds its chain where the chord stood, such as what a
        // removed run leaves of a chord struck in it and tied past it. The
        // chain is looked up at the continuation's time, where the chord is
        // shown: later than the chord's own time when another of its notes
        // was struck early.
        ECBase* measure = chord->GetAncestor(ET_MEASURE, -1);
        MCEventList& notes = carried->notes;
        const MCTime* continued = nullptr;
        for (POSITION at = notes.GetHeadPosition(); at && measure && measure->GetTime();) {
            const POSITION here = at;
            auto* note = static_cast<ECNote*>(notes.GetNext(at));
            CTie ties;
            ECNote* head = ties.FindTieParent(note, TIE_BACKWARD) ? ties.GetHeadOfTie(note) : nullptr;
            if (!head || head == note || !note->GetTime())
                continue;
            continued = note->GetTime();
            notes.SetAt(here, head);
            carried->tiedFrom.AddEvent(head, UNSORTED);
        }
        if (continued) {
            carried->continuedIn.AddEvent(measure, UNSORTED);
            carried->continuedAt = *continued - *measure->GetTime();
            carried->continuedMeasureWas = *measure->GetTime();
            if (const MCVoiceTrack* word = chord->GetVoiceTrack())
                carried->continuedVoice = word->GetVoice();
        }
        m_carried.push_back(std::move(carried));
    }
}

void CAutoNote::CarryMarksOfClearedTiedPart(ECBase* element) {
    if (element->GetAncestor(ET_CHORD, 1))
        return;   // a chord's note: the chord's marks are its own
    auto* note = static_cast<ECNote*>(element);
    CTie ties;
    ECNote* head = ties.FindTieParent(note, TIE_BACKWARD) ? ties.GetHeadOfTie(note) : nullptr;
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    if (!head || head == note || !note->GetTime() || !measure || !measure->GetTime())
        return;
    auto carried = std::make_unique<CarriedMarks>();
    carried->inPiece = true;
    {
        auto lock = LockTree(GetBaseEvent());
        SetNoteMarksAside(note, carried->marks);
    }
    if (carried->marks.IsEmpty())
        return;
    // As a chord of tied parts: the marks wait for the note of the chain
    // sounding where the tied part stood.
    carried->notes.AddEvent(head, UNSORTED);
    carried->tiedFrom.AddEvent(head, UNSORTED);
    carried->continuedIn.AddEvent(measure, UNSORTED);
    carried->continuedAt = *note->GetTime() - *measure->GetTime();
    carried->continuedMeasureWas = *measure->GetTime();
    if (const MCVoiceTrack* word = note->GetVoiceTrack())
        carried->continuedVoice = word->GetVoice();
    m_carried.push_back(std::move(carried));
}

void CAutoNote::ForgetCarriedMarks(const MCEventList& refused) {
    for (auto it = m_carried.begin(); it != m_carried.end();) {
        MCEventList& notes = (*it)->notes;
        for (POSITION pos = notes.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            if (refused.Find(notes.GetNext(pos)))
                notes.RemoveAt(at);
        }
        it = notes.IsEmpty() ? m_carried.erase(it) : it + 1;
    }
}

void CAutoNote::CarryMarksToCopies(const std::vector<std::pair<ECBase*, ECBase*>>& moved) {
    ECConductor* conductor = GetConductor();
    for (const std::unique_ptr<CarriedMarks>& carried : m_carried) {
        MCEventList& heads = carried->tiedFrom;
        ECBase* measure = carried->continuedIn.IsEmpty() ? nullptr : carried->continuedIn.GetHead();
        if (heads.IsEmpty() || !measure || !measure->GetTime() || !conductor)
            continue;
        // Only a chord dragged whole, every chain by one travel, takes its
        // marks along; where some of its chains stay, the marks stay with
        // them.
        std::vector<std::pair<POSITION, ECBase*>> copies;
        std::optional<MCTime> travel;
        bool whole = true;
        for (POSITION pos = heads.GetHeadPosition(); pos && whole;) {
            const POSITION at = pos;
            ECBase* head = heads.GetNext(pos);
            const auto pair =
                std::find_if(moved.begin(), moved.end(), [head](const auto& p) { return p.first == head; });
            if (pair == moved.end() || !head->GetTime() || !pair->second->GetTime()) {
                whole = false;
                break;
            }
            const MCTime step = *pair->second->GetTime() - *head->GetTime();
            whole = !travel || *travel == step;
            travel = step;
            copies.emplace_back(at, pair->second);
        }
        // A note struck in the chord beside its tied parts is one of its
        // chains too: the chord moved whole only when it moved with them.
        std::vector<std::pair<POSITION, ECBase*>> struck;
        for (POSITION pos = carried->notes.GetHeadPosition(); pos && whole;) {
            const POSITION at = pos;
            ECBase* note = carried->notes.GetNext(pos);
            if (heads.Find(note))
                continue;
            const auto pair =
                std::find_if(moved.begin(), moved.end(), [note](const auto& p) { return p.first == note; });
            whole = pair != moved.end() && note->GetTime() && pair->second->GetTime() && travel &&
                    *travel == *pair->second->GetTime() - *note->GetTime();
            if (whole)
                struck.emplace_back(at, pair->second);
        }
        const MCVoiceTrack* word = copies.empty() ? nullptr : copies.front().second->GetVoiceTrack();
        if (!whole || !travel || !word)
            continue;
        // The chord stood `continuedAt` into its measure: it stands as far
        // into the copies' measure as the travel takes it.
        MCTime at = *measure->GetTime();
        at += carried->continuedAt;
        at += *travel;
        ECMeasure* there = conductor->GetMeasure(word->GetTrack(), at, 0, 1);
        if (!there || !there->GetTime())
            continue;
        for (const auto& [place, copy] : copies) {
            // Listed, the head is held by the lists until it leaves them.
            if (const POSITION listed = carried->notes.Find(heads.GetAt(place)))
                carried->notes.SetAt(listed, copy);
            heads.SetAt(place, copy);
        }
        for (const auto& [place, copy] : struck)
            carried->notes.SetAt(place, copy);
        carried->continuedIn.SetAt(carried->continuedIn.GetHeadPosition(), there);
        carried->continuedAt = at - *there->GetTime();
        carried->continuedVoice = word->GetVoice();
        carried->withCopies = true;
    }
}

namespace {

// The note of the chain `head` starts that sounds at `time`: the last struck
// by then; null when the chain does not sound then.
ECBase* ChainNoteAt(ECNote* head, const MCTime& time) {
    CTie ties;
    MCTime start = *head->GetTime();
    MCTime end = start;
    ties.GetTieRange(head, start, end);
    MCTime late = time;
    // One tick at 256 a quarter: a chain's note struck at most this much
    // after the time is taken as sounding from it (times are sums of
    // fractions).
    late.AddTicks(1, ANBase::TICKS_PER_QUARTER);
    if (late < start || !(time < end))
        return nullptr;
    return ties.GetTailBefore(head, late);
}

// The tied continuations of voice `voice` in `measure` that start at
// `time` (within the tick ChainNoteAt allows), added to `now`.
void TiedPartsAt(ECBase* measure, const MCTime& time, int voice, MCEventList& now) {
    MCTime late = time;
    late.AddTicks(1, ANBase::TICKS_PER_QUARTER);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    find.Apply(measure);
    CTie ties;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
        const MCVoiceTrack* word = note->GetVoiceTrack();
        if (!note->GetTime() || *note->GetTime() < time || late < *note->GetTime() || !word ||
            word->GetVoice() != voice || now.Find(note) || !ties.FindTieParent(note, TIE_BACKWARD))
            continue;
        now.AddEvent(note, UNSORTED);
    }
}

// The notes of voice `voice` in `measure` the page shows starting `at`
// into it (on the measure's own division, whatever time they were struck
// at), added to `now`.
void NotesShownAt(ECBase* measure, const MCTime& at, int voice, MCEventList& now) {
    const int tick = at.GetTicks(ANBase::TICKS_PER_QUARTER);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    find.Apply(measure);
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* note = find.GetEvents().GetNext(pos);
        const MCVoiceTrack* word = note->GetVoiceTrack();
        if (word && word->GetVoice() == voice && !now.Find(note) &&
            NotateTickStart(GetNotateData(note), DCctTuplet::TICKS_NORMAL) == tick)
            now.AddEvent(note, UNSORTED);
    }
}

// The notes carried marks wait for as they stand now: each listed note
// itself, but a chain head listed for a tied continuation (named in
// `tiedFrom`) stands for the note of its chain sounding at `continuedAt`
// into the measure in `continuedIn`, and for none once that measure left
// the piece. Where every such head has left the piece (the notes a drag in
// pitch only took away), the tied parts sounding there in the chord's
// voice stand for them: the page shows the chord there still. A chain
// struck before the measure stood (`measureWas`) and sounding there no more
// once measures added before it moved it on sounds at the place it had: it
// kept its time and length, and its tied part stands where it stood. A
// chain the page ends before the place, though it sounds on, stands there
// by its last part shown; so does a chain a drag moved the marks along with
// (`withCopies`), whatever else stands at the place. `struck` gathers the
// listed notes that stand for themselves, `startingThere` the notes standing
// for chain heads that start where the chord stood.
void NotesStandingNow(MCEventList& notes, const MCEventList& tiedFrom, const MCEventList& continuedIn,
                      const MCTime& continuedAt, const MCTime& measureWas, int continuedVoice, bool withCopies,
                      MCEventList& now, MCEventList& struck, MCEventList& startingThere) {
    ECBase* measure = continuedIn.IsEmpty() ? nullptr : continuedIn.GetHead();
    const bool stands = measure && CCAdd::IsInPiece(measure) && measure->GetTime();
    MCTime at = stands ? *measure->GetTime() : MCTime::TimeZero();
    at += continuedAt;
    MCTime before = measureWas;
    before += continuedAt;
    const bool movedOn = stands && measureWas < *measure->GetTime();
    bool headsLeft = !tiedFrom.IsEmpty();
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        ECBase* note = notes.GetNext(pos);
        if (!tiedFrom.Find(note)) {
            now.AddEvent(note, UNSORTED);
            struck.AddEvent(note, UNSORTED);
            continue;
        }
        if (!CCAdd::IsInPiece(note))
            continue;
        headsLeft = false;
        if (stands && note->GetClassType() == ET_NOTE && note->GetTime()) {
            auto* head = static_cast<ECNote*>(note);
            MCTime where = at;
            ECBase* sounding = ChainNoteAt(head, where);
            if (!sounding && movedOn && *head->GetTime() < measureWas) {
                where = before;
                sounding = ChainNoteAt(head, where);
            }
            if (sounding) {
                now.AddEvent(sounding, UNSORTED);
                MCTime late = where;
                late.AddTicks(1, ANBase::TICKS_PER_QUARTER);
                if (sounding->GetTime() && !(*sounding->GetTime() < where) && !(late < *sounding->GetTime()))
                    startingThere.AddEvent(sounding, UNSORTED);
            }
        }
    }
    if (headsLeft && stands && continuedVoice >= 0)
        TiedPartsAt(measure, at, continuedVoice, now);
    const bool chainsStand = withCopies && !tiedFrom.IsEmpty() && !headsLeft;
    // No chain sounds there now (a chord landed in the chains' sound cut
    // them short, or the chains left with their chord): the chord the page
    // shows there in that voice stands for the chord of tied parts.
    if (now.IsEmpty() && stands && continuedVoice >= 0 && !tiedFrom.IsEmpty() && !chainsStand)
        NotesShownAt(measure, continuedAt, continuedVoice, now);
    // Nor does the page show anything there in that voice: a note sent into
    // the chains' voice while they sound ends them on the page before the
    // place, though they still sound. The marks stay with their chains, on
    // the last part of each the page shows.
    if (!now.IsEmpty() || !stands)
        return;
    MCTime late = at;
    late.AddTicks(1, ANBase::TICKS_PER_QUARTER);
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        ECBase* note = notes.GetNext(pos);
        if (!tiedFrom.Find(note) || !CCAdd::IsInPiece(note) || note->GetClassType() != ET_NOTE || !note->GetTime() ||
            !(*note->GetTime() < at))
            continue;
        CTie ties;
        if (ECBase* last = ties.GetTailBefore(static_cast<ECNote*>(note), late))
            now.AddEvent(last, UNSORTED);
    }
}

// The voice an element stands in; -1 without a voice word.
int VoiceOf(const ECBase* element) {
    const MCVoiceTrack* word = element ? const_cast<ECBase*>(element)->GetVoiceTrack() : nullptr;
    return word ? word->GetVoice() : -1;
}

// Where carried marks go: the one chord all the placed notes stand in; when
// they stand apart (a note of the chord given a voice of its own, or taken
// elsewhere), the chord holding the most of them, or a note standing
// alone, one in `voice` (the marks' own) before any other: the chord the
// page still shows. Null when none was placed; `onePlace`, when given, says
// whether every note stands in that one place.
ECBase* PlaceInOneChord(MCEventList& notes, int voice, bool* onePlace = nullptr) {
    std::vector<std::pair<ECBase*, int>> places;   // each with how many of the notes it holds, in order
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        ECBase* note = notes.GetNext(pos);
        if (!CCAdd::IsInPiece(note))
            continue;
        ECBase* chord = note->GetAncestor(ET_CHORD, 1);
        ECBase* place = chord ? chord : note;
        const auto held =
            std::find_if(places.begin(), places.end(), [place](const auto& p) { return p.first == place; });
        if (held == places.end())
            places.emplace_back(place, 1);
        else
            ++held->second;
    }
    const auto rank = [voice](const std::pair<ECBase*, int>& place) {
        return std::make_pair(VoiceOf(place.first) == voice, place.second);
    };
    // The first of the best: the first note placed when no place is better.
    const auto best = std::max_element(places.begin(), places.end(),
                                       [&rank](const auto& a, const auto& b) { return rank(a) < rank(b); });
    if (onePlace)
        *onePlace = places.size() == 1;
    return best == places.end() ? nullptr : best->first;
}

// Where carried marks go: the one chord all the notes stand in; when they
// stand apart and the chains went on in several voices, the chord of those
// of them that start where the chord stood (the chord the page shows on
// that beat, not a note held into it from before); when the tied parts
// they held went to another voice, the chord the struck notes stand in;
// else the best place of the notes (above), or null when none was placed.
ECBase* PlaceForMarks(MCEventList& notes, MCEventList& startingThere, MCEventList& struck, int voice) {
    bool onePlace = false;
    ECBase* place = PlaceInOneChord(notes, voice, &onePlace);
    if (!place || (onePlace && place->GetClassType() == ET_CHORD))
        return place;
    for (MCEventList* others : {&startingThere, &struck})
        if (ECBase* chord = PlaceInOneChord(*others, voice); chord && chord->GetClassType() == ET_CHORD)
            return chord;
    return place;
}

// The chord of another voice the page shows where the lone note `note`
// stands, on its measure's own division, striking two keys or more there:
// a chord's mark no note alone can hold (an arpeggio) still spreads the
// notes struck with it. Null when there is none.
ECBase* StruckChordBeside(ECBase* note) {
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    if (!measure)
        return nullptr;
    const int tick = NotateTickStart(GetNotateData(note), DCctTuplet::TICKS_NORMAL);
    ACFindEvents find;
    find.AddEvtType(ET_CHORD);
    find.Apply(measure);
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* chord = find.GetEvents().GetNext(pos);
        if (VoiceOf(chord) == VoiceOf(note) || NotateTickStart(GetNotateData(chord), DCctTuplet::TICKS_NORMAL) != tick)
            continue;
        int struck = 0;
        MCEventList* members = chord->GetChildren();
        for (POSITION at = members ? members->GetHeadPosition() : nullptr; at;) {
            ECBase* member = members->GetNext(at);
            struck += member->GetClassType() == ET_NOTE && GetPlayedKey(member) > 0;
        }
        if (struck > 1)
            return chord;
    }
    return nullptr;
}

}  // namespace

void CAutoNote::SettleCarriedMarks() {
    ECPerformance* performance = GetBaseEvent();
    ACUpdateDisplayData display;
    display.SetConductor(GetConductor());
    display.SetResolution(m_resolution);
    display.SetCreateAll(1);
    for (auto it = m_carried.begin(); it != m_carried.end();) {
        MCEventList notes;
        MCEventList struck;
        MCEventList startingThere;
        CarriedMarks& carried = **it;
        NotesStandingNow(carried.notes, carried.tiedFrom, carried.continuedIn, carried.continuedAt,
                         carried.continuedMeasureWas, carried.continuedVoice, carried.withCopies, notes, struck,
                         startingThere);
        const MCEventList& marks = carried.marks;
        ECBase* place =
            PlaceForMarks(notes, startingThere, struck, VoiceOf(marks.IsEmpty() ? nullptr : marks.GetHead()));
        if (!place) {
            // Its notes are still on their way; or, taken from the piece,
            // they have all left it, and the marks go with the last of them.
            it = (*it)->inPiece ? m_carried.erase(it) : it + 1;
            continue;
        }
        for (POSITION pos = marks.GetHeadPosition(); pos;) {
            ECBase* mark = marks.GetNext(pos);
            // A mark the notes left standing alone cannot hold goes to the
            // chord another voice strikes with them.
            ECBase* holder = place;
            if (!CCAdd::CanHold(holder, mark) && holder->GetClassType() == ET_NOTE)
                holder = StruckChordBeside(holder);
            if (!holder || !CCAdd::CanHold(holder, mark) || holder->GetDescendant(mark->GetClassType(), 1))
                continue;
            if (mark->GetTime())
                mark->SetTime(holder->GetTime());
            if (mark->GetVoiceTrack() && holder->GetVoiceTrack())
                mark->SetVoiceTrack(holder->GetVoiceTrack());
            {
                auto lock = LockTree(performance);
                holder->AddChild(mark, SORTED);
            }
            display.Apply(mark);
            display.Reset();
            MarkFrame(mark);
            MarkFrame(holder);
        }
        MarkFrame(place);
        it = m_carried.erase(it);
    }
}
