// No key of a staff sounds over itself (see keyrestrike.h).
#include "notation/autonote/keyrestrike.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/lists.h"
#include "model/notes.h"
#include "notation/autonote/notekey.h"

namespace {

// The notes of `element` itself: the note, or a chord's notes.
std::vector<ECNote*> NotesOf(ECBase* element) {
    // Any element that is neither a note nor a chord, such as a tuplet or a rest, answers an empty
    // list.
    std::vector<ECNote*> notes;
    if (element->GetClassType() == ET_NOTE) {
        notes.push_back(static_cast<ECNote*>(element));
    } else if (element->GetClassType() == ET_CHORD) {
        MCEventList* children = element->GetChildren();
        // A chord without a child list yields nothing, and only its direct children that are notes
        // are taken.
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;)
            if (ECBase* child = children->GetNext(pos); child->GetClassType() == ET_NOTE)
                notes.push_back(static_cast<ECNote*>(child));
    }
    return notes;
}

// Whether the note stands in a chord with other notes: ended alone, it
// would leave the chord's other notes shown as long as it.
bool InChord(ECNote* note) {
    // A note with no chord above it, or alone in its chord, counts as standing outside one.
    ECBase* chord = note->GetAncestor(ET_CHORD, 1);
    return chord && NotesOf(chord).size() > 1;
}

// Only a note with a time and a length above zero counts as played; every test below skips the
// others.
bool Played(ECNote* note) {
    return note->GetTime() && note->GetDuration() && *note->GetDuration() > MCTime::TimeZero();
}

}  // namespace

StaffKeys::StaffKeys(ECConductor* conductor, int track, const std::unordered_set<ECBase*>& leaving) {
    if (!conductor)
        return;
    MCEventList measures;
    // Every measure of the staff, from time zero on, is searched, so notes anywhere in the piece
    // can end or be ended by a paste.
    conductor->GetMeasures(track, MCTime::TimeZero(), MCTime::TimeMax(), measures);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        find.Apply(measures.GetNext(pos));
    // A note is met through its measure and again through its beam.
    std::unordered_set<ECBase*> met;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
        // Duplicates, notes the edit takes away and unplayed notes are skipped, and a note with no
        // known key (below 0) goes into no list.
        if (!met.insert(note).second || leaving.count(note) || !Played(note))
            continue;
        if (const int key = GetPlayedKey(note); key >= 0)
            m_byKey[key].push_back(note);
    }
}

StaffKeys::Strikes StaffKeys::Find(int key, const MCTime& at, int together) const {
    Strikes strikes;
    const auto notes = m_byKey.find(key);
    if (notes == m_byKey.end())
        return strikes;
    constexpr int kTicksPerQuarter = 256;
    const int64_t struck = at.GetTicks(kTicksPerQuarter);
    for (ECNote* note : notes->second) {
        const MCTime& start = *note->GetTime();
        // With `together` 8 and `at` 512 ticks, a note struck at 506 lies 6 ticks off, counts as
        // struck with the new one, and is neither sounding nor next.
        if (std::llabs(int64_t{start.GetTicks(kTicksPerQuarter)} - struck) <= together)
            continue;
        MCTime end = start;
        end += *note->GetDuration();
        // A note ending exactly at `at` no longer sounds; for a note struck at 768 and one at
        // 1024, both after `at`, `next` keeps the earliest, 768.
        if (start < at && at < end)
            strikes.sounding.push_back(note);
        else if (at < start && start < strikes.next)
            strikes.next = start;
    }
    return strikes;
}

void KeepKeysApart(const StaffKeys& staff, ECBase* element, const MCTime& at, int together, bool struckWithOthers,
                   std::vector<EndedNote>& ended) {
    const MCTime* own = element ? element->GetTime() : nullptr;
    if (!own)
        return;
    const std::vector<ECNote*> notes = NotesOf(element);
    for (ECNote* note : notes) {
        if (!Played(note))
            continue;
        // The note keeps its distance from the element's time: with the element at 1024, a note at
        // 1088 placed at 2048 lands at 2112.
        MCTime lands = at;
        lands += *note->GetTime() - *own;
        const StaffKeys::Strikes strikes = staff.Find(GetPlayedKey(note), lands, together);
        MCTime end = lands;
        end += *note->GetDuration();
        // Only a lone note that lands in no chord is cut to end where its key is next struck.
        if (strikes.next < end && notes.size() == 1 && !struckWithOthers && !InChord(note)) {
            const MCTime until = strikes.next - lands;
            note->SetDuration(&until);
        }
        for (ECNote* held : strikes.sounding) {
            if (InChord(held))
                continue;
            // A note's length is recorded only the first time it is cut, so restoring gives back
            // the length it had before the edit even when several landing notes cut it.
            const bool seen = std::any_of(ended.begin(), ended.end(),
                                          [held](const EndedNote& cut) { return cut.note == held; });
            if (!seen)
                ended.push_back({held, *held->GetDuration()});
            const MCTime until = lands - *held->GetTime();
            if (until < *held->GetDuration())
                held->SetDuration(&until);
        }
    }
}

void RestoreEnded(std::vector<EndedNote>& ended) {
    for (auto it = ended.rbegin(); it != ended.rend(); ++it)
        it->note->SetDuration(&it->length);
    // Emptied so that a second restore changes nothing.
    ended.clear();
}
