// The voice a paste's notes take among the notes where they land.
#include "notation/autonote/freevoice.h"

#include <algorithm>
#include <map>

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/notes.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/multivoice.h"
#include "notation/autonote/notekey.h"

namespace {

struct Sounding {
    MCTime start;
    MCTime end;
    int voice = 0;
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
        if (!met.insert(note).second || leaving.count(note) || GetPlayedKey(note) < 0 || !note->GetVoiceTrack())
            continue;
        Sounding sounding;
        CAutoNote::GetNoteRange(note, sounding.start, sounding.end);
        sounding.voice = note->GetVoiceTrack()->GetVoice();
        notes.push_back(sounding);
    }
    return notes;
}

// Whether the two notes would be shown as other music than sounds in one
// voice: struck together, they end apart (both would be shown with the
// shorter length); else the one struck first is held on past the other's
// end (it would be shown cut where the other starts). A note that only runs
// a little into the next one's start, as notes played shorter than written
// read back, is shown cut there, as written.
bool Clash(const LandingNote& landing, const Sounding& other) {
    if (landing.start == other.start)
        return !(landing.end == other.end);
    if (landing.start < other.start)
        return other.start < landing.end && other.end < landing.end;
    return landing.start < other.end && landing.end < other.end;
}

}  // namespace

void AddLandingNotes(ECBase* element, int track, const MCTime& at, std::vector<LandingNote>& notes) {
    const MCTime* own = element ? element->GetTime() : nullptr;
    if (!own)
        return;
    const MCTime from = *own != MCTime::TimeNull() ? *own : MCTime();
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
        lands.voice = note->GetVoiceTrack()->GetVoice();
        notes.push_back(lands);
    }
}

int FreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                   const std::unordered_set<ECBase*>& leaving) {
    return FindFreeVoiceShift(conductor, notes, leaving).value_or(0);
}

std::optional<int> FindFreeVoiceShift(ECConductor* conductor, const std::vector<LandingNote>& notes,
                                      const std::unordered_set<ECBase*>& leaving) {
    if (!conductor || notes.empty())
        return 0;
    std::map<int, MCTime> reach;   // per staff, the latest landing end
    int highest = 0;
    for (const LandingNote& note : notes) {
        auto [at, fresh] = reach.emplace(note.track, note.end);
        if (!fresh && at->second < note.end)
            at->second = note.end;
        highest = std::max(highest, note.voice);
    }
    std::map<int, std::vector<Sounding>> played;
    for (const auto& [track, until] : reach)
        played[track] = PlayedNotes(conductor, track, until, leaving);

    const auto fits = [&](int shift) {
        for (const LandingNote& note : notes)
            for (const Sounding& other : played[note.track])
                if (other.voice == note.voice + shift && Clash(note, other))
                    return false;
        return true;
    };
    for (int shift = 0; highest + shift < ANMultivoice::VOICE_COUNT; ++shift)
        if (fits(shift))
            return shift;
    return std::nullopt;
}
