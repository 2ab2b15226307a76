// What the palette's Dot does to the notes its lengthened notes now sound
// over (dotreach.h).
#include "notation/tools/dotreach.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/notes.h"
#include "notation/autonote/notekey.h"
#include "notation/autonote/passbase.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

MCTime ShownLength(const std::vector<ECNote*>& chord) {
    std::optional<int> shortest;
    CTie ties;
    for (ECNote* note : chord) {
        if (!note->GetDuration() || *note->GetDuration() == MCTime::TimeZero())
            continue;
        int ticks = 0;
        for (ECNote* part = note; part; part = ties.GetNext(part, TIE_FORWARD)) {
            auto* display = dynamic_cast<DCctNotate*>(part->GetData(DK_NOTATION, 0));
            if (!display)
                return MCTime::TimeNull();
            ticks += display->GetTickDuration(0);
        }
        shortest = std::min(shortest.value_or(ticks), ticks);
    }
    MCTime length = MCTime::TimeNull();
    if (shortest)
        length.SetTicks(*shortest, ANBase::TICKS_PER_QUARTER);
    return length;
}

std::optional<int> ShownAt(ECNote* note) {
    auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
    ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
    if (!display || !measure || !measure->GetTime())
        return std::nullopt;
    return measure->GetTime()->GetTicks(ANBase::TICKS_PER_QUARTER) + display->GetTickStart(0);
}

namespace {

// The struck notes of staff `track` that start after `from` and before
// `to`, read from the staff measures over that span and the one after it (a
// note struck a little before a bar line stands in the bar after it).
std::vector<ECNote*> StruckBetween(ECConductor* conductor, int track, const MCTime& from, const MCTime& to) {
    std::vector<ECNote*> struck;
    const int first = conductor->GetMeasureNumberAtTime(from);
    const int last = conductor->GetMeasureNumberAtTime(to) + 1;
    for (int number = std::max(first, 1); number <= last; ++number) {
        ECMeasure* measure = conductor->GetMeasure(track, number);
        if (!measure)
            continue;
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(measure);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
            auto* note = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
            if (note->GetTime() && from < *note->GetTime() && *note->GetTime() < to && note->GetDuration() &&
                *note->GetDuration() != MCTime::TimeZero())
                struck.push_back(note);
        }
    }
    return struck;
}

// Where the notation cuts a value shown from `from` for `value` (256 ticks
// a quarter) into tied parts, as far as it is foreseen: from off the beat,
// at each beat of its bar it reaches over, and at the bar line. Empty from
// a beat.
std::vector<int> TiedPartsAt(ECConductor* conductor, int from, int value) {
    std::vector<int> cuts;
    MCTime at;
    at.SetTicks(from, ANBase::TICKS_PER_QUARTER);
    ECMeter* meter = conductor->GetMeterAtTime(at);
    const int number = conductor->GetMeasureNumberAtTime(at);
    ECMeasure* bar = number > 0 ? conductor->GetMeasure(TRACK_CONDUCTOR, number) : nullptr;
    if (!meter || !bar || !bar->GetTime())
        return cuts;
    const int barStart = bar->GetTime()->GetTicks(ANBase::TICKS_PER_QUARTER);
    std::vector<int> beats = {barStart};
    for (int i = 0; i < meter->GetBeatsPerMeasure(); ++i) {
        const int beat = meter->GetBeatTicks(i, ANBase::TICKS_PER_QUARTER);
        if (beat <= 0)
            return cuts;
        beats.push_back(beats.back() + beat);
    }
    if (std::find(beats.begin(), beats.end(), from) != beats.end())
        return cuts;
    for (int beat : beats)
        if (from < beat && beat < from + value)
            cuts.push_back(beat);
    return cuts;
}

// Whether the notation would draw `later`'s head and a tied part's head of
// `dotted`, shown from `from` for `value`, in one column a unison or a
// second apart (keys two semitones apart or nearer): two heads drawn over
// each other.
bool HeadOnATiedPart(ECConductor* conductor, ECNote* dotted, ECNote* later, int from, int value) {
    if (std::abs(GetPlayedKey(later) - GetPlayedKey(dotted)) > 2)
        return false;
    const std::optional<int> at = ShownAt(later);
    const std::vector<int> cuts = TiedPartsAt(conductor, from, value);
    return at && std::find(cuts.begin(), cuts.end(), *at) != cuts.end();
}

// `later` struck from `end` on, released where it was: added to
// `restruck`, or, where it is there already, moved on to the later of the
// two ends. False where it cannot go on: struck inside a tuplet, tied on
// from a note or tied on to one by the user, or left shorter than the
// notation's grid.
bool MoveOn(ECConductor* conductor, ECNote* later, const MCTime& end, int track, int resolution,
            std::vector<Restruck>& restruck) {
    auto same = std::find_if(restruck.begin(), restruck.end(), [&](const Restruck& r) { return r.note == later; });
    if (same != restruck.end() && !(same->start < end))
        return true;
    CTie ties;
    if (later->GetAncestor(ET_TUPLET, -1) || ties.GetNext(later, TIE_BACKWARD) || !ties.UserTiedOn(later).empty())
        return false;
    MCTime release = *later->GetTime();
    release += *later->GetDuration();
    MCTime left = release;
    left -= end;
    const MCTime heard = left < MCTime::TimeZero() ? MCTime::TimeZero() : left;
    if (ECNote::ScaleDuration(&heard, 1).GetTicks(ANBase::TICKS_PER_QUARTER) < std::max(resolution, 1))
        return false;
    ECMeasure* measure = conductor->GetMeasure(track, conductor->GetMeasureNumberAtTime(end));
    if (!measure)
        return false;
    if (same == restruck.end())
        restruck.push_back({later, end, left, measure});
    else
        *same = {later, end, left, measure};
    return true;
}

}  // namespace

std::vector<HeldAsShown> LeftBehind(ECConductor* conductor, const std::vector<ECNote*>& notes,
                                    const std::unordered_set<ECBase*>& leaving, int resolution) {
    std::vector<HeldAsShown> held;
    if (!conductor)
        return held;
    CTie ties;
    for (ECNote* note : notes) {
        const std::optional<int> at = ShownAt(note);
        if (!leaving.count(note) || !at || !note->GetTime() || !note->GetVoiceTrack() || !note->GetDuration() ||
            *note->GetDuration() == MCTime::TimeZero())
            continue;
        const int track = note->GetVoiceTrack()->GetTrack();
        const int voice = note->GetVoiceTrack()->GetVoice();
        // From the bar before the note's: a note struck there may still sound.
        const int number = conductor->GetMeasureNumberAtTime(*note->GetTime());
        ECMeasure* before = conductor->GetMeasure(TRACK_CONDUCTOR, std::max(number - 1, 1));
        if (!before || !before->GetTime())
            continue;
        MCTime from = *before->GetTime();
        from.AddTicks(-1, ANBase::TICKS_PER_QUARTER);
        for (ECNote* earlier : StruckBetween(conductor, track, from, *note->GetTime())) {
            const std::optional<int> shownAt = ShownAt(earlier);
            const MCTime length = ShownLength({earlier});
            if (leaving.count(earlier) || !earlier->GetVoiceTrack() || earlier->GetVoiceTrack()->GetVoice() != voice ||
                !shownAt || length == MCTime::TimeNull() || earlier->GetAncestor(ET_TUPLET, -1) ||
                !ties.UserTiedOn(earlier).empty() || ties.GetNext(earlier, TIE_BACKWARD) ||
                std::any_of(held.begin(), held.end(), [&](const HeldAsShown& h) { return h.note == earlier; }))
                continue;
            MCTime readBack = *earlier->GetTime();
            readBack += ECNote::ScaleDuration(earlier->GetDuration(), 1);
            const int shown = length.GetTicks(ANBase::TICKS_PER_QUARTER);
            if (!(*note->GetTime() < readBack) || *shownAt + shown > *at)
                continue;
            const MCTime kept = ECNote::ScaleDuration(&length, 0);
            const int read = ECNote::ScaleDuration(&kept, 1).GetTicks(ANBase::TICKS_PER_QUARTER);
            const int step = std::max(resolution, 1);
            if (kept < *earlier->GetDuration() && std::max(step, (read + step / 2) / step * step) == shown)
                held.push_back({earlier, kept});
        }
    }
    return held;
}

bool RestrikesMovedOn(ECConductor* conductor, const std::vector<ECNote*>& notes,
                      const std::unordered_map<ECNote*, MCTime>& dottedOf, int from, int value, int resolution,
                      std::vector<Restruck>& restruck) {
    if (!conductor)
        return true;
    const std::unordered_set<ECNote*> dotted(notes.begin(), notes.end());
    for (ECNote* note : notes) {
        const auto found = dottedOf.find(note);
        if (found == dottedOf.end() || found->second == MCTime::TimeZero() || !note->GetTime() ||
            !note->GetVoiceTrack())
            continue;
        MCTime end = *note->GetTime();
        end += ECNote::ScaleDuration(&found->second, 1);
        const int track = note->GetVoiceTrack()->GetTrack();
        for (ECNote* later : StruckBetween(conductor, track, *note->GetTime(), end)) {
            if (dotted.count(later))
                continue;
            const bool again = GetPlayedKey(later) == GetPlayedKey(note);
            if (!again && !(value > 0 && HeadOnATiedPart(conductor, note, later, from, value)))
                continue;
            // The chord it is struck in goes on with it, whole.
            std::vector<ECNote*> going = {later};
            if (ECBase* chord = later->GetAncestor(ET_CHORD, 1)) {
                going.clear();
                ACFindEvents find;
                find.AddEvtType(ET_NOTE);
                find.Apply(chord);
                for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;) {
                    auto* mate = static_cast<ECNote*>(find.GetEvents().GetNext(pos));
                    if (!dotted.count(mate) && mate->GetTime() && mate->GetDuration() &&
                        *mate->GetDuration() != MCTime::TimeZero())
                        going.push_back(mate);
                }
            }
            for (ECNote* each : going)
                if (!MoveOn(conductor, each, end, track, resolution, restruck))
                    return false;
        }
    }
    return true;
}
