// The voice a paste's notes take among the notes where they land.
#include "notation/autonote/freevoice.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/multivoice.h"
#include "notation/autonote/notekey.h"
#include "notation/display/measure.h"
#include "platform/core/resources.h"
#include "platform/ui/prompt.h"

STRING_TABLE({IDS_NO_FREE_VOICE,
              "The notes cannot be placed there: every voice of the staff holds notes of other lengths "
              "sounding with them. Remove some of those notes first, or place these elsewhere."});

namespace {

// A played note, or a tuplet's span (which holds its voice).
struct Sounding {
    MCTime start;
    MCTime end;
    int voice = 0;
    bool holdsVoice = false;
};

// The end of a tuplet's span from `start`: its `normal` units.
MCTime SpanEnd(const ECTuplet& tuplet, const MCTime& start) {
    MCTime end = start;
    end += static_cast<float>(tuplet.GetNormal()) * ECTuplet::GetUnitsAsTime(tuplet.GetUnits());
    return end;
}

// The played notes of a staff that start before `until`, each once (a
// note is met through its measure and again through its beam), and the
// spans of its tuplets but those the edit takes notes from (they are
// notated afresh with them).
std::vector<Sounding> PlayedNotes(ECConductor* conductor, int track, const MCTime& until,
                                  const std::unordered_set<ECBase*>& leaving) {
    MCEventList measures;
    conductor->GetMeasures(track, MCTime::TimeZero(), until, measures);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    find.AddEvtType(ET_TUPLET);
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        find.Apply(measures.GetNext(pos));
    std::unordered_set<ECBase*> reworked;
    for (ECBase* left : leaving)
        if (ECBase* tuplet = left->GetAncestor(ET_TUPLET, -1))
            reworked.insert(tuplet);
    std::unordered_set<ECBase*> met;
    std::vector<Sounding> notes;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* found = find.GetEvents().GetNext(pos);
        if (!met.insert(found).second || leaving.count(found) || !found->GetVoiceTrack() || !found->GetTime())
            continue;
        Sounding sounding;
        sounding.voice = found->GetVoiceTrack()->GetVoice();
        if (found->GetClassType() == ET_TUPLET) {
            if (reworked.count(found))
                continue;
            sounding.start = *found->GetTime();
            sounding.end = SpanEnd(*static_cast<ECTuplet*>(found), sounding.start);
            sounding.holdsVoice = true;
        } else {
            auto* note = static_cast<ECNote*>(found);
            if (GetPlayedKey(note) < 0)
                continue;
            CAutoNote::GetNoteRange(note, sounding.start, sounding.end);
        }
        notes.push_back(sounding);
    }
    return notes;
}

// A time in ticks (256 a quarter) on the grid of the notation resolution,
// as time correction places notes: played times read back a little off it.
int OnGrid(const MCTime& time, int resolution) {
    const int ticks = time.GetTicks(ANBase::TICKS_PER_QUARTER);
    return resolution > 0 ? (ticks + resolution / 2) / resolution * resolution : ticks;
}

// Whether the two notes would be shown as other music than sounds in one
// voice, each on the grid of `playedShort` ticks (the notation resolution):
// struck together, they end apart (both would be shown with the shorter
// length); else the one struck first is held on past the other's end, or
// into it for longer than `playedShort` (it would be shown cut where the
// other starts). One held into the other's chord, ending with it, is shown
// tied on, and one running no more than that into the next one's start, as
// notes played shorter than written read back, is shown cut there, as
// written.
// A tuplet's span clashes with every note or span of the voice sounding in
// it on the grid (the notation would draw the note into the group, or cut
// it where the group starts, shorter than the page showed it), but a
// landing note running no more than `playedShort` into a standing
// tuplet's start, shown cut there as written.
bool Clash(const LandingNote& landing, const Sounding& other, int playedShort) {
    const int start = OnGrid(landing.start, playedShort);
    const int end = OnGrid(landing.end, playedShort);
    const int otherStart = OnGrid(other.start, playedShort);
    const int otherEnd = OnGrid(other.end, playedShort);
    if (landing.holdsVoice || other.holdsVoice) {
        if (otherStart >= end || otherEnd <= start)
            return false;
        return landing.holdsVoice || start >= otherStart || end - otherStart > playedShort;
    }
    if (start == otherStart)
        return end != otherEnd;
    const bool landingFirst = start < otherStart;
    const int firstEnd = landingFirst ? end : otherEnd;
    const int laterStart = landingFirst ? otherStart : start;
    const int laterEnd = landingFirst ? otherEnd : end;
    if (laterStart >= firstEnd || firstEnd == laterEnd)
        return false;
    return laterEnd < firstEnd || firstEnd - laterStart > playedShort;
}

// The voices a note of `voice` may move within: on a grand staff those of
// its hand, elsewhere all of them (one past the last).
int VoiceLimit(ECConductor* conductor, int track, int voice) {
    auto* staff = dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0));
    if (staff && staff->GetStaffType() == DCctMeasure::STAFF_GRAND && voice < ANMultivoice::LOWER_FIRST_VOICE)
        return ANMultivoice::LOWER_FIRST_VOICE;
    return ANMultivoice::VOICE_COUNT;
}

}  // namespace

int FreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                   const std::unordered_set<ECBase*>& leaving, const FreeVoiceRule& rule) {
    if (!conductor || notes.empty())
        return 0;
    std::map<int, MCTime> reach;   // per staff, the latest landing end
    int room = ANMultivoice::VOICE_COUNT;   // shifts tried: below this
    for (const LandingNote& note : notes) {
        auto [at, fresh] = reach.emplace(note.track, note.end);
        if (!fresh && at->second < note.end)
            at->second = note.end;
        room = std::min(room, VoiceLimit(conductor, note.track, note.voice) - note.voice);
    }
    std::map<int, std::vector<Sounding>> played;
    for (const auto& [track, until] : reach)
        played[track] = PlayedNotes(conductor, track, until, leaving);

    const auto fits = [&](int shift) {
        for (const LandingNote& note : notes)
            for (const Sounding& other : played[note.track])
                if (other.voice == note.voice + shift && Clash(note, other, rule.playedShort))
                    return false;
        return true;
    };
    for (int shift = 0; shift < room; ++shift)
        if (fits(shift))
            return shift;
    return rule.noneFree;
}

void AddLandingNotes(ECBase* element, int track, const MCTime& at, int voice, std::vector<LandingNote>& landing) {
    if (!element || !element->GetTime())
        return;
    // A prototype not yet placed has no time: its notes stand from 0.
    const MCTime from = *element->GetTime() != MCTime::TimeNull() ? *element->GetTime() : MCTime();
    // The walk's list holds what it finds: a new element nothing holds yet
    // would go with it.
    element->Ref();
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    find.AddEvtType(ET_TUPLET);
    find.Apply(element);
    std::unordered_set<ECBase*> met;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        ECBase* found = find.GetEvents().GetNext(pos);
        if (!met.insert(found).second || !found->GetVoiceTrack() || !found->GetTime())
            continue;
        MCTime start;
        MCTime end;
        LandingNote lands;
        if (found->GetClassType() == ET_TUPLET) {
            start = *found->GetTime() != MCTime::TimeNull() ? *found->GetTime() : from;
            end = SpanEnd(*static_cast<ECTuplet*>(found), start);
            lands.holdsVoice = true;
        } else {
            CAutoNote::GetNoteRange(static_cast<ECNote*>(found), start, end);
        }
        lands.track = track;
        lands.start = at;
        lands.start += start - from;
        lands.end = lands.start;
        lands.end += end - start;
        lands.voice = voice >= 0 ? voice : found->GetVoiceTrack()->GetVoice();
        landing.push_back(lands);
    }
    find.GetEvents().RemoveAll();
    element->Unref(0);
}

int EditShift(ECPerformance* performance, const std::vector<LandingNote>& notes,
              const std::unordered_set<ECBase*>& leaving, int resolution) {
    if (!performance)
        return 0;
    int shift = 0;
    {
        std::lock_guard lock(performance->GetLock());
        FreeVoiceRule rule;
        rule.playedShort = resolution;
        rule.noneFree = NO_FREE_VOICE;
        shift = FreeVoiceShift(performance->GetConductor(), notes, leaving, rule);
    }
    if (shift == NO_FREE_VOICE)
        ShowPrompt(IDS_NO_FREE_VOICE, MB_OK | MB_ICONINFORMATION);
    return shift;
}
