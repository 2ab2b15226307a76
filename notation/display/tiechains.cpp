/*
 * Follows chains of tied notes. A tie event holds its notes as children, and a note's ties are
 * found by a one-level search from the note. FindOther picks the forward or backward candidate by
 * time, and FindTieParent and FindNoteChild build on it, so GetNext takes one step along a chain.
 * The walks to a chain's head or tail, the chain lists, the lengths and the measure queries all
 * repeat that step, and a Visited set ends a walk where a tie leads back into its chain.
 * GetTiePartners, GetTies and GetTiesOverBarline gather into the CTie list itself and deduplicate
 * it, while CTieHeads caches each walked note's head across calls.
 */
#include "notation/display/tiechains.h"

#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/notes.h"
#include "notation/display/notatelinks.h"
#include "notation/display/tuplet.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Ticks per quarter for note durations here, apart from MCTime::GlobalPPQ, which sets the
// measure's length.
constexpr int TICKS_PER_QUARTER = 256;
// ECNote::ScaleDuration's direction from a notated length to a performed one.
constexpr int NOTATED_TO_PERFORMED = 0;

// The notes a walk has met; a note met again ends the walk.
class Visited {
public:
    // True the first time a note is given.
    bool First(ECNote* note) { return m_notes.insert(note).second; }

private:
    std::unordered_set<ECNote*> m_notes;
};

ECNote* AsNote(ECBase* event) {
    return event && event->GetClassType() == ET_NOTE ? static_cast<ECNote*>(event) : nullptr;
}

// Both events must have a time, since it is dereferenced without a check.
bool SameTime(ECBase* a, ECBase* b) {
    return *a->GetTime() == *b->GetTime();
}

// The ties of the measure's staff timed within the measure, both ends
// included, into `find`; false when there is nothing to look in.
bool FindMeasureTies(ECMeasure* measure, ECMeter* meter, ACFindTime& find, MCTime& end) {
    if (!measure || !meter || !measure->GetTime())
        return false;
    ECBase* staff = measure->GetAncestor(ET_STAFF, -1);
    if (!staff)
        return false;
    const MCTime& start = *measure->GetTime();
    end = start;
    // The measure's end at the global resolution is handed back through `end` for the caller's bar
    // line test.
    end.AddTicks(meter->GetTicksPerMeasure(static_cast<unsigned short>(MCTime::GlobalPPQ)), MCTime::GlobalPPQ);
    find.SetTimeRange(start, end, 0);
    find.AddEvtType(ET_TIE);
    // Ties are the staff's own children.
    find.SetDepth(1);
    find.Apply(staff);
    return true;
}

}  // namespace

CTie::CTie() = default;

CTie::~CTie() {
    RemoveAll();
}

ECBase* CTie::FindOther(ECBase* event, MCEventList& candidates, int direction) {
    if (!event || !event->GetTime() || candidates.IsEmpty())
        return nullptr;
    ECBase* first = candidates.GetHead();
    ECBase* last = candidates.GetTail();
    if (!first->GetTime() || !last->GetTime())
        return nullptr;
    // With one candidate, forward takes it only when it stands at the event's time (a tie starting
    // at that note), and backward only when it does not (a tie begun earlier that ends here).
    if (first == last) {
        const bool same = SameTime(first, event);
        return (direction == TIE_FORWARD) == same ? first : nullptr;
    }
    // With two or more, only head and tail are compared: forward takes the later-timed one,
    // backward the earlier. With the head at 256 and the tail at 0, forward answers the head.
    const bool inOrder = *first->GetTime() <= *last->GetTime();
    if (direction == TIE_FORWARD)
        return inOrder ? last : first;
    return inOrder ? first : last;
}

ECTie* CTie::FindTieParent(ECNote* note, int direction) {
    if (!note)
        return nullptr;
    // Ties one level from the note, searched in reverse and unclipped; FindOther then picks the
    // one starting at the note or the one ending there.
    ACFindEvents find;
    find.SetReverse(1);
    find.SetDepth(1);
    find.ClipNone();
    find.AddEvtType(ET_TIE);
    find.Apply(note);
    return static_cast<ECTie*>(FindOther(note, find.GetEvents(), direction));
}

ECNote* CTie::FindNoteChild(ECTie* tie, int direction) {
    if (!tie || !tie->GetChildren())
        return nullptr;
    return AsNote(FindOther(tie, *tie->GetChildren(), direction));
}

ECNote* CTie::GetNext(ECNote* note, int direction) {
    return FindNoteChild(FindTieParent(note, direction), direction);
}

std::vector<ECNote*> CTie::ChainFrom(ECNote* note, int direction) {
    std::vector<ECNote*> chain;
    Visited visited;
    // The chain includes the starting note and stops at null or at the first note met again.
    for (; note && visited.First(note); note = GetNext(note, direction))
        chain.push_back(note);
    return chain;
}

std::vector<ECNote*> CTie::UserTiedOn(ECNote* note) {
    std::vector<ECNote*> tiedOn;
    for (ECNote* later : ChainFrom(note, TIE_FORWARD)) {
        // A later note counts as tied on by the user when the tie reaching it is placed; the
        // starting note is skipped.
        ECTie* tie = later != note ? FindTieParent(later, TIE_BACKWARD) : nullptr;
        if (tie && tie->IsPlaced())
            tiedOn.push_back(later);
    }
    return tiedOn;
}

ECTie* CTie::UserTieFromHead(ECNote* note, ECNote*& later) {
    later = nullptr;
    ECTie* tie = note ? FindTieParent(note, TIE_FORWARD) : nullptr;
    // Only a chain's head qualifies, so a note reached by a tie from before returns null, as does
    // an unplaced tie.
    if (!tie || !tie->IsPlaced() || FindTieParent(note, TIE_BACKWARD))
        return nullptr;
    ECNote* other = FindNoteChild(tie, TIE_FORWARD);
    // A tie whose forward child is the note itself has no other end.
    if (!other || other == note)
        return nullptr;
    later = other;
    return tie;
}

CTie& CTie::GetTiePartners(ECNote* note) {
    // The walk starts at the head but appends only the notes after it, onto whatever the list
    // already holds.
    ECNote* current = GetHeadOfTie(note);
    if (!current)
        return *this;
    Visited visited;
    visited.First(current);
    // A note met again (a tie leading back into its chain) ends the walk.
    while (ECNote* next = GetNext(current, TIE_FORWARD)) {
        if (!visited.First(next))
            break;
        AddTail(next);
        current = next;
    }
    RemoveDuplicates();
    return *this;
}

ECNote* CTie::GetHeadOfTie(ECNote* note) {
    if (!note)
        return nullptr;
    ECTie* tie = FindTieParent(note, TIE_BACKWARD);
    if (!tie)
        return note;
    Visited visited;
    visited.First(note);
    ECNote* current = note;
    // While the current note stands after its backward tie, it ends a tie begun earlier. Stepping
    // to that tie's start note, which must stand at the tie's time, moves one note back.
    while (*current->GetTime() > *tie->GetTime()) {
        ECNote* start = FindNoteChild(tie, TIE_BACKWARD);
        if (!start || !SameTime(start, tie) || !visited.First(start))
            return current;
        tie = FindTieParent(start, TIE_BACKWARD);
        if (!tie)
            return start;
        current = start;
    }
    return current;
}

ECNote* CTie::GetHeadOfTie(ECTie* tie) {
    ECNote* note = FindNoteChild(tie, TIE_BACKWARD);
    if (!note || !SameTime(note, tie))
        return nullptr;
    Visited visited;
    visited.First(note);
    for (;;) {
        ECTie* before = FindTieParent(note, TIE_BACKWARD);
        // The walk stops when no tie reaches the note, or when the tie found stands at the note's
        // own time, meaning the note starts it.
        if (!before || !(*note->GetTime() > *before->GetTime()))
            return note;
        ECNote* start = FindNoteChild(before, TIE_BACKWARD);
        if (!start || !visited.First(start))
            return note;
        note = start;
        // A start note off its tie's time is answered as the head without walking further.
        if (!SameTime(note, before))
            return note;
    }
}

ECNote* CTie::GetTailOfTie(ECNote* note) {
    return TailOf(note, nullptr);
}

ECNote* CTie::GetTailBefore(ECNote* note, const MCTime& time) {
    return TailOf(note, &time);
}

ECNote* CTie::TailOf(ECNote* note, const MCTime* before) {
    if (!note)
        return nullptr;
    Visited visited;
    visited.First(note);
    for (;;) {
        ECNote* end = FindNoteChild(FindTieParent(note, TIE_FORWARD), TIE_FORWARD);
        // A tie whose only note is its start note leads back to that note.
        if (!end || !visited.First(end))
            return note;
        // With a limit, the walk stops before the first note at or after it. Chain notes at 0, 256
        // and 512 with `before` 512 answer the note at 256.
        if (before && !(*end->GetTime() < *before))
            return note;
        note = end;
    }
}

void CTie::GetTieRange(ECNote* note, MCTime& start, MCTime& end) {
    ECNote* head = GetHeadOfTie(note);
    ECNote* tail = GetTailOfTie(note);
    if (!head || !tail)
        return;
    start = *head->GetTime();
    end = *tail->GetTime();
    // The end extends past the tail by its notated length at 256 per quarter: a tail at t lasting
    // 256 ticks ends one quarter later. A length of zero or less leaves the end at the tail, and a
    // null note leaves both times untouched.
    const int ticks = NotateTickDuration(GetNotateData(tail), 1);
    if (ticks > 0)
        end.AddTicks(ticks, TICKS_PER_QUARTER);
}

MCTime CTie::PerformedLength(ECNote* from, ECNote* through) {
    int ticks = 0;
    for (ECNote* note : ChainFrom(from, TIE_FORWARD)) {
        // Negative durations count as zero. A `through` outside the chain sums the whole chain,
        // and the sum is then scaled from a notated to a performed length.
        ticks += std::max(0, NotateTickDuration(GetNotateData(note), DCctTuplet::TICKS_NORMAL));
        if (note == through)
            break;
    }
    MCTime notated;
    notated.SetTicks(ticks, TICKS_PER_QUARTER);
    return ECNote::ScaleDuration(&notated, NOTATED_TO_PERFORMED);
}

std::vector<std::pair<ECNote*, MCTime>> CTie::LengthsCopiedApart(const std::unordered_set<ECNote*>& copied) {
    std::vector<std::pair<ECNote*, MCTime>> lengths;
    std::unordered_set<ECNote*> heads;
    for (ECNote* note : copied) {
        ECNote* head = GetHeadOfTie(note);
        if (!head || !heads.insert(head).second)
            continue;
        const std::vector<ECNote*> chain = ChainFrom(head, TIE_FORWARD);
        // Where each note the user struck starts its part of the chain.
        std::vector<size_t> struck = {0};
        for (size_t i = 1; i < chain.size(); ++i)
            if (ECTie* tie = FindTieParent(chain[i], TIE_BACKWARD); tie && tie->IsPlaced())
                struck.push_back(i);
        // A chain with no placed tie past its head is skipped, as is one whose head was not
        // copied.
        if (struck.size() == 1)
            continue;
        if (!copied.count(head))
            continue;
        struck.push_back(chain.size());
        size_t end = 1;   // the first part the copy leaves out
        // `end` moves past each part whose first note was copied. For chain a, b, c, d with a
        // placed tie reaching c, struck becomes {0,2,4}. Copying a alone records a through b;
        // copying a and c records nothing.
        while (end + 1 < struck.size() && copied.count(chain[struck[end]]))
            ++end;
        if (end + 1 < struck.size())
            lengths.emplace_back(head, PerformedLength(head, chain[struck[end] - 1]));
    }
    return lengths;
}

std::vector<std::pair<ECNote*, MCTime>> CTie::LengthsCopiedApart(MCEventList& copied) {
    ACFindEvents find;   // the default walk enters no slur or tie
    find.AddEvtType(ET_NOTE);
    std::unordered_set<ECNote*> notes;
    // Slurs and ties in the copy are not searched themselves; notes are collected from the other
    // elements.
    for (POSITION pos = copied.GetHeadPosition(); pos;)
        if (ECBase* element = copied.GetNext(pos); element->GetClassType() != ET_SLUR && element->GetClassType() != ET_TIE)
            find.Apply(element);
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
        notes.insert(static_cast<ECNote*>(find.GetEvents().GetNext(pos)));
    return LengthsCopiedApart(notes);
}

CTie& CTie::GetTies(ECMeasure* measure, ECMeter* meter) {
    ACFindTime find(MCTime(), MCTime(), 0);
    MCTime end;
    if (!FindMeasureTies(measure, meter, find, end))
        return *this;
    MCEventList& ties = find.GetEvents();
    for (POSITION pos = ties.GetHeadPosition(); pos;)
        if (ECNote* head = GetHeadOfTie(static_cast<ECTie*>(ties.GetNext(pos))))
            AddTail(head);
    RemoveDuplicates();
    return *this;
}

CTie& CTie::GetTiesOverBarline(ECMeasure* measure, ECMeter* meter) {
    ACFindTime find(MCTime(), MCTime(), 0);
    MCTime end;
    if (!FindMeasureTies(measure, meter, find, end))
        return *this;
    MCEventList& ties = find.GetEvents();
    for (POSITION pos = ties.GetHeadPosition(); pos;) {
        ECBase* tie = ties.GetNext(pos);
        MCEventList* notes = tie->GetChildren();
        if (!notes || notes->IsEmpty())
            continue;
        const MCTime* first = notes->GetHead()->GetTime();
        const MCTime* last = notes->GetTail()->GetTime();
        // Keeps ties whose list head starts before the measure's end and whose list tail stands at
        // or after it. A tie from the last beat to the next downbeat is kept.
        if (first && last && *first < end && *last >= end)
            AddTail(tie);
    }
    RemoveDuplicates();
    return *this;
}

ECNote* CTieHeads::Of(ECNote* note) {
    if (!note)
        return nullptr;
    // Back along the chain to a note whose head is known, or to the head:
    // the walk of CTie::GetHeadOfTie, whose times fall at every step, so
    // that no note is met twice.
    std::vector<ECNote*> walked;
    ECNote* current = note;
    ECNote* head = nullptr;
    while (!head) {
        // Every walked note is cached with the head found, so later calls stop at the first known
        // note.
        if (auto known = m_heads.find(current); known != m_heads.end()) {
            head = known->second;
            break;
        }
        walked.push_back(current);
        ECTie* tie = m_ties.FindTieParent(current, TIE_BACKWARD);
        // The walk steps back only while the note ends a tie begun earlier whose start note stands
        // at the tie's time; otherwise the current note is the head.
        ECNote* start =
            tie && *current->GetTime() > *tie->GetTime() ? m_ties.FindNoteChild(tie, TIE_BACKWARD) : nullptr;
        if (!start || !SameTime(start, tie))
            head = current;
        else
            current = start;
    }
    for (ECNote* on : walked)
        m_heads[on] = head;
    return head;
}

ECNote* CTieHeads::Of(ECTie* tie) {
    ECNote* note = m_ties.FindNoteChild(tie, TIE_BACKWARD);
    if (!note || !SameTime(note, tie))
        return nullptr;
    ECNote* head = Of(note);
    // The walk from a tie goes as the walk from its start note, but where
    // the tie before the head starts at a note of another time it answers
    // that note, or the head when the walk met it: that walk is taken whole.
    ECTie* before = m_ties.FindTieParent(head, TIE_BACKWARD);
    ECNote* start =
        before && *head->GetTime() > *before->GetTime() ? m_ties.FindNoteChild(before, TIE_BACKWARD) : nullptr;
    if (start && !SameTime(start, before))
        return m_ties.GetHeadOfTie(tie);
    return head;
}
