// The voice a paste's notes take among the notes where they land.
#include "notation/autonote/freevoice.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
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

struct Sounding {
    MCTime start;
    MCTime end;
    int voice = 0;
    int key = -1;
};

// The played notes of a staff that start before `until`, each once (a
// note is met through its measure and again through its beam).
std::vector<Sounding> PlayedNotes(ECConductor* conductor, int track, const MCTime& until,
                                  const std::unordered_set<ECBase*>& leaving) {
    MCEventList measures;
    conductor->GetMeasures(track, MCTime::TimeZero(), until, measures);
    ACFindEvents find;
    find.AddEvtType(ET_NOTE);
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        find.Apply(measures.GetNext(pos));
    std::unordered_set<ECBase*> met;
    std::vector<Sounding> notes;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
        const int key = GetPlayedKey(note);
        if (!met.insert(note).second || leaving.count(note) || key < 0 || !note->GetVoiceTrack())
            continue;
        Sounding sounding;
        CAutoNote::GetNoteRange(note, sounding.start, sounding.end);
        sounding.voice = note->GetVoiceTrack()->GetVoice();
        sounding.key = key;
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

// The starts of the notes of one voice of a staff, on the grid, in order:
// those standing there and those landing in it.
struct VoiceStarts {
    const std::vector<int>* standing = nullptr;
    const std::vector<int>* landing = nullptr;

    // Whether one of them is struck after `from` and before `until`, other
    // than at `except`.
    bool StruckBetween(int from, int until, int except) const {
        for (const std::vector<int>* starts : {standing, landing}) {
            if (!starts)
                continue;
            for (auto at = std::upper_bound(starts->begin(), starts->end(), from);
                 at != starts->end() && *at < until; ++at)
                if (*at != except)
                    return true;
        }
        return false;
    }
};

// Whether the two notes would be shown as other music than sounds in one
// voice, each on the grid of `playedShort` ticks (the notation resolution):
// struck together, they end apart (both would be shown with the shorter
// length); else the one struck first is held on past the other's end, or
// into it for longer than `playedShort` (it would be shown cut where the
// other starts). One held into the other's chord, ending with it, is shown
// tied on, unless the other strikes its key again or another note of the
// voice (`voice`) is struck while they sound, at any time but with the
// chord (the voice pass ends the held note there, shown cut: the duration
// gate reads both on past where they end as written, so even a note struck
// right there counts). One running no more than that into the next one's
// start, as notes played shorter than written read back, is shown cut
// there, as written.
bool Clash(const LandingNote& landing, const Sounding& other, int playedShort, const VoiceStarts& voice) {
    const int start = OnGrid(landing.start, playedShort);
    const int end = OnGrid(landing.end, playedShort);
    const int otherStart = OnGrid(other.start, playedShort);
    const int otherEnd = OnGrid(other.end, playedShort);
    if (start == otherStart)
        return end != otherEnd;
    const bool landingFirst = start < otherStart;
    const int firstEnd = landingFirst ? end : otherEnd;
    const int laterStart = landingFirst ? otherStart : start;
    const int laterEnd = landingFirst ? otherEnd : end;
    if (laterStart >= firstEnd)
        return false;
    if (firstEnd == laterEnd)
        return (landing.key >= 0 && landing.key == other.key) ||
               voice.StruckBetween(landingFirst ? start : otherStart, firstEnd, laterStart);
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
    // Per staff and voice, where the notes standing there and the landing
    // ones (before the shift) are struck.
    std::map<std::pair<int, int>, std::vector<int>> standingStarts;
    std::map<std::pair<int, int>, std::vector<int>> landingStarts;
    for (const auto& [track, sounding] : played)
        for (const Sounding& other : sounding)
            standingStarts[{track, other.voice}].push_back(OnGrid(other.start, rule.playedShort));
    for (const LandingNote& note : notes)
        landingStarts[{note.track, note.voice}].push_back(OnGrid(note.start, rule.playedShort));
    for (auto* starts : {&standingStarts, &landingStarts})
        for (auto& [voice, at] : *starts)
            std::sort(at.begin(), at.end());
    const auto startsIn = [](const std::map<std::pair<int, int>, std::vector<int>>& starts, int track, int voice) {
        const auto at = starts.find({track, voice});
        return at != starts.end() ? &at->second : nullptr;
    };

    const auto fits = [&](int shift) {
        for (const LandingNote& note : notes) {
            const VoiceStarts voice{startsIn(standingStarts, note.track, note.voice + shift),
                                    startsIn(landingStarts, note.track, note.voice)};
            for (const Sounding& other : played[note.track])
                if (other.voice == note.voice + shift && Clash(note, other, rule.playedShort, voice))
                    return false;
        }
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
    find.Apply(element);
    std::unordered_set<ECBase*> met;
    for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
        if (!met.insert(note).second || !note->GetVoiceTrack() || !note->GetTime())
            continue;
        MCTime start;
        MCTime end;
        CAutoNote::GetNoteRange(note, start, end);
        LandingNote lands;
        lands.track = track;
        lands.start = at;
        lands.start += start - from;
        lands.end = lands.start;
        lands.end += end - start;
        lands.voice = voice >= 0 ? voice : note->GetVoiceTrack()->GetVoice();
        lands.key = GetPlayedKey(note);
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
