// The voice a paste's notes take among the notes where they land.
#include "notation/autonote/freevoice.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
#include "notation/display/tiechains.h"
#include "platform/core/resources.h"
#include "platform/ui/prompt.h"

STRING_TABLE({IDS_NO_FREE_VOICE,
              "The notes cannot be placed there: every voice of the staff holds notes of other lengths "
              "sounding with them. Remove some of those notes first, or place these elsewhere."});

namespace {

// A note as the voice pass weighs it: its span as read back, on the grid of
// the notation resolution, where it is released as played (from its start
// on the grid, as the voice pass measures it), and its key; or a tuplet's
// span, which holds its voice.
struct Sounding {
    int start = 0;
    int end = 0;
    int release = 0;
    int voice = 0;
    int key = -1;
    bool holdsVoice = false;
};

// Weighed times are held within half the int range, so that the sum or
// difference of two never overflows: a damaged length (MCTime::GetTicks
// saturates at the int range) reaches no further than that, past any
// piece's end (2^22 quarters).
int Bounded(int64_t ticks) {
    constexpr int64_t kFurthest = INT_MAX / 2;
    return static_cast<int>(std::clamp(ticks, -kFurthest, kFurthest));
}

// A time in ticks (256 a quarter) on the grid of the notation resolution,
// as time correction places notes: played times read back a little off it.
int OnGrid(const MCTime& time, int resolution) {
    const int64_t ticks = time.GetTicks(ANBase::TICKS_PER_QUARTER);
    return Bounded(resolution > 0 ? (ticks + resolution / 2) / resolution * resolution : ticks);
}

// Its start and its length each on the grid, the length one step at least,
// as time correction places a note and the page shows it: its end rounded
// on its own would put a note struck early and held long a step short of
// where the page ends it (struck a little before a beat and held a quarter
// and a sixteenth, as played it ends a hair past the next beat; shown tied
// on a sixteenth into that beat).
Sounding Weighed(const MCTime& start, const MCTime& end, const MCTime& release, int voice, int key, int resolution) {
    Sounding note;
    note.start = OnGrid(start, resolution);
    MCTime length = end;
    length -= start;
    int ticks = OnGrid(length, resolution);
    if (end > start)
        ticks = std::max(ticks, resolution);
    note.end = Bounded(int64_t{note.start} + ticks);
    MCTime played = release;
    played -= start;
    note.release = Bounded(int64_t{note.start} + played.GetTicks(ANBase::TICKS_PER_QUARTER));
    note.voice = voice;
    note.key = key;
    return note;
}

// The end of a tuplet's span from `start`: its `normal` units.
MCTime SpanEnd(const ECTuplet& tuplet, const MCTime& start) {
    MCTime end = start;
    end += static_cast<float>(tuplet.GetNormal()) * ECTuplet::GetUnitsAsTime(tuplet.GetUnits());
    return end;
}

// The note a user's tie from `head` holds on, where the removal of the
// head alone sets it sounding again on its own (as
// CAutoNote::ReleaseUserTiedNote does): the head starts no later part of a
// chain, and the note does not leave with it. Null otherwise.
ECNote* ReleasedWithoutHead(ECNote* head, const std::unordered_set<ECBase*>& leaving) {
    CTie chain;
    ECNote* later = nullptr;
    if (!chain.UserTieFromHead(head, later) || leaving.count(later) || !later->GetTime() ||
        !later->GetVoiceTrack())
        return nullptr;
    return later;
}

// The played notes of a staff that start before `until`, each once (a
// note is met through its measure and again through its beam), and the
// spans of its tuplets but those the edit takes notes from (they are
// notated afresh with them). The played notes of `leaving` go to `left`,
// as they stand.
std::vector<Sounding> PlayedNotes(ECConductor* conductor, int track, const MCTime& until,
                                  const std::unordered_set<ECBase*>& leaving, int resolution,
                                  std::vector<Sounding>& left) {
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
        if (!met.insert(found).second || !found->GetVoiceTrack() || !found->GetTime())
            continue;
        const bool leaves = leaving.count(found) != 0;
        if (leaves && found->GetClassType() == ET_TUPLET)
            continue;
        const int voice = found->GetVoiceTrack()->GetVoice();
        if (found->GetClassType() == ET_TUPLET) {
            if (reworked.count(found))
                continue;
            const MCTime end = SpanEnd(*static_cast<ECTuplet*>(found), *found->GetTime());
            notes.push_back(Weighed(*found->GetTime(), end, end, voice, -1, resolution));
            notes.back().holdsVoice = true;
            continue;
        }
        auto* note = static_cast<ECNote*>(found);
        const int key = GetPlayedKey(note);
        if (key < 0)
            continue;
        MCTime start;
        MCTime end;
        CAutoNote::GetNoteRange(note, start, end);
        MCTime release = *note->GetTime();
        release += *note->GetDuration();
        (leaves ? left : notes).push_back(Weighed(start, end, release, voice, key, resolution));
        // A part the user tied on in another voice holds that voice too,
        // from where it stands to the chain's end: the voice pass cuts it
        // where a note of its voice is struck, as it cuts a played note.
        // It stays when the head leaves alone, sounding again on its own;
        // one leaving with its head (a dotted head carries the notes the
        // user tied on) holds nothing where it stood.
        int holding = voice;
        for (ECNote* part : CTie().ChainFrom(note, TIE_FORWARD)) {
            if (leaves && leaving.count(part))
                break;
            const MCVoiceTrack* word = part->GetVoiceTrack();
            if (part == note || !word || !part->GetTime() || word->GetVoice() == holding)
                continue;
            holding = word->GetVoice();
            if (holding != voice && *part->GetTime() < end)
                notes.push_back(Weighed(*part->GetTime(), end, release, holding, key, resolution));
        }
        // In the head's own voice the part is the head's while the head
        // stands. A head that leaves lets it go: it sounds again on its own
        // from where it stands to the chain's end, played through the gate
        // as the removal values it, and holds its voice there as a standing
        // note does (a note dragged there would be shown with it at the
        // shorter length).
        ECNote* released = leaves ? ReleasedWithoutHead(note, leaving) : nullptr;
        if (released && released->GetVoiceTrack()->GetVoice() == voice && *released->GetTime() < end) {
            const MCTime length = end - *released->GetTime();
            MCTime sounds = *released->GetTime();
            sounds += ECNote::ScaleDuration(&length, 0);
            notes.push_back(Weighed(*released->GetTime(), end, sounds, voice, key, resolution));
        }
    }
    return notes;
}

// How two notes of one voice meet, each on the grid of `playedShort` ticks
// (the notation resolution).
enum class Meeting {
    APART,    // shown as they sound
    CLASH,    // struck together, they end apart (both would be shown with
              // the shorter length); else the one struck first is held on
              // past the other's end, or into it for longer than
              // `playedShort` (it would be shown cut where the other starts)
    HELD,     // the one struck first ends with the other: shown tied on into
              // its chord where the voice pass holds it there (HeldIntoChord)
    CUT,      // the one struck first runs no more than `playedShort` into
              // the other's start, as notes played shorter than written read
              // back: shown cut there, as written, unless that breaks a chord
              // it is shown in (HeldInChord)
};
// A tuplet's span clashes with every note or span of the voice sounding in
// it (the notation would draw the note into the group, or cut it where the
// group starts, shorter than the page showed it), but a landing note `one`
// running no more than `playedShort` into a standing tuplet's start, shown
// cut there as written.
Meeting Meet(const Sounding& one, const Sounding& other, int playedShort) {
    if (one.holdsVoice || other.holdsVoice) {
        if (other.start >= one.end || other.end <= one.start)
            return Meeting::APART;
        const bool playedShortInto = !one.holdsVoice && one.start < other.start && one.end - other.start <= playedShort;
        return playedShortInto ? Meeting::APART : Meeting::CLASH;
    }
    if (one.start == other.start)
        return one.end != other.end ? Meeting::CLASH : Meeting::APART;
    const Sounding& first = one.start < other.start ? one : other;
    const Sounding& later = one.start < other.start ? other : one;
    if (later.start >= first.end)
        return Meeting::APART;
    if (first.end == later.end)
        return Meeting::HELD;
    return later.end < first.end || first.end - later.start > playedShort ? Meeting::CLASH : Meeting::CUT;
}

// Whether the voice pass shows `first` held on into the chord of `later`,
// struck while it sounds and ending with it, among the notes of their voice
// (both among them): every other note struck while `first` sounds is struck
// with one of the two and ends with them, no key of the chord struck again
// is one held, and the held notes sound on through the struck ones as the
// voice pass weighs it (ANMultivoice::HeldThrough).
bool HeldIntoChord(const Sounding& first, const Sounding& later, const std::vector<Sounding>& voice, int grid) {
    std::vector<const Sounding*> held;
    std::vector<const Sounding*> struck;
    for (const Sounding& note : voice) {
        // One struck before it is cut where it starts, or clashes with it.
        if (note.start < first.start || note.start >= first.end || note.end <= first.start)
            continue;
        if (note.end != first.end)
            return false;   // released in between: the held note is cut there
        if (note.start == first.start)
            held.push_back(&note);
        else if (note.start == later.start)
            struck.push_back(&note);
        else
            return false;   // struck in between
    }
    int release = first.release;
    for (const Sounding* note : held)
        release = std::min(release, note->release);
    for (const Sounding* note : struck) {
        for (const Sounding* kept : held)
            if (kept->key >= 0 && kept->key == note->key)
                return false;   // the same key struck again ends the held note
        if (!ANMultivoice::HeldThrough(release, note->start, note->release - note->start, grid))
            return false;
    }
    return true;
}

// Whether `note` is shown in one chord with a note of its voice struck at
// another time, but for `cutting` (among the notes of their voice): held on
// into that note's chord, or that note held into its own. Cut where
// `cutting` starts, it breaks that chord: struck in between, `cutting` ends
// the hold, and the voice pass cuts the held note where the chord is struck,
// well short of where the page showed it. Notes struck with `note` and
// ending with it are cut with it and keep their chord.
bool HeldInChord(const Sounding& note, const Sounding& cutting, const std::vector<Sounding>& voice, int grid) {
    std::vector<Sounding> without;
    bool skipped = false;
    for (const Sounding& other : voice) {
        const bool isCutting = !skipped && other.start == cutting.start && other.end == cutting.end &&
                               other.release == cutting.release && other.key == cutting.key;
        skipped = skipped || isCutting;
        if (!isCutting)
            without.push_back(other);
    }
    for (const Sounding& mate : without) {
        if (Meet(note, mate, grid) != Meeting::HELD)
            continue;
        const bool noteFirst = note.start < mate.start;
        if (HeldIntoChord(noteFirst ? note : mate, noteFirst ? mate : note, without, grid))
            return true;
    }
    return false;
}

bool IsGrandStaff(ECConductor* conductor, int track) {
    auto* staff = dynamic_cast<ECStaff*>(conductor->GetTrack(TRACK_STAFF, track, 0));
    return staff && staff->GetStaffType() == DCctMeasure::STAFF_GRAND;
}

// The voices a note of `voice` may move within: on a grand staff those of
// its hand, elsewhere all of them (one past the last).
int VoiceLimit(ECConductor* conductor, int track, int voice) {
    if (IsGrandStaff(conductor, track) && voice < ANMultivoice::LOWER_FIRST_VOICE)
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
    std::map<int, std::vector<Sounding>> left;   // the notes leaving, as they stand
    for (const auto& [track, until] : reach)
        played[track] = PlayedNotes(conductor, track, until, leaving, rule.playedShort, left[track]);

    const auto weighed = [&](const LandingNote& note, int shift) {
        const MCTime release = note.release != MCTime::TimeNull() ? note.release : note.end;
        Sounding lands = Weighed(note.start, note.end, release, note.voice + shift, note.key, rule.playedShort);
        lands.holdsVoice = note.holdsVoice;
        return lands;
    };
    // The note leaving that each landing note takes the place of, the
    // landing notes shifted by `shift`: in its voice, struck, read back and
    // released as it was (a drag with no travel, or in pitch only), its own
    // key first; each taken once. Weighed at each shift, as a note dragged
    // in pitch only may be handed a voice other than its own (the
    // pointer's) and find its own a shift further.
    const auto inPlaceOf = [&](int shift) {
        std::vector<const Sounding*> stood(notes.size(), nullptr);
        for (const bool sameKey : {true, false}) {
            for (size_t index = 0; index < notes.size(); ++index) {
                const Sounding lands = weighed(notes[index], shift);
                if (lands.holdsVoice || stood[index])
                    continue;
                for (const Sounding& was : left[notes[index].track]) {
                    const bool taken = std::find(stood.begin(), stood.end(), &was) != stood.end();
                    if (!taken && was.voice == lands.voice && was.start == lands.start && was.end == lands.end &&
                        was.release == lands.release && (!sameKey || was.key == lands.key)) {
                        stood[index] = &was;
                        break;
                    }
                }
            }
        }
        return stood;
    };

    // Whether `note` meets `other` as the page cannot show it as they sound,
    // among the notes of their voice.
    const auto fails = [&](const Sounding& note, const Sounding& other, const std::vector<Sounding>& voice) {
        const Meeting meeting = Meet(note, other, rule.playedShort);
        if (meeting == Meeting::CLASH)
            return true;
        const bool firstHeld = note.start < other.start;
        const Sounding& first = firstHeld ? note : other;
        const Sounding& later = firstHeld ? other : note;
        if (meeting == Meeting::CUT && firstHeld && rule.shownWhole)
            return true;   // shown cut, short of its whole length
        if (meeting == Meeting::CUT)
            return HeldInChord(first, later, voice, rule.playedShort);
        return meeting == Meeting::HELD && !HeldIntoChord(first, later, voice, rule.playedShort);
    };
    const auto fits = [&](int shift) {
        // The notes of each staff's voice as they would stand (by staff and
        // voice), the landing ones in their voices shifted.
        std::vector<std::pair<int, Sounding>> landing;
        std::map<std::pair<int, int>, std::vector<Sounding>> voices;
        const std::vector<const Sounding*> replaced = inPlaceOf(shift);
        for (const LandingNote& note : notes) {
            landing.emplace_back(note.track, weighed(note, shift));
            if (!note.holdsVoice)
                voices[{note.track, note.voice + shift}].push_back(landing.back().second);
        }
        // The notes only: a tuplet's span met by a note is a clash already.
        for (auto& [where, voice] : voices)
            for (const Sounding& other : played[where.first])
                if (other.voice == where.second && !other.holdsVoice)
                    voice.push_back(other);
        // A voice as it stands before the edit: its notes, those leaving
        // among them.
        const auto before = [&](int track, int number) {
            std::vector<Sounding> voice;
            for (const auto* notesOf : {&played[track], &left[track]})
                for (const Sounding& note : *notesOf)
                    if (note.voice == number && !note.holdsVoice)
                        voice.push_back(note);
            return voice;
        };
        for (size_t index = 0; index < landing.size(); ++index) {
            const auto& [track, note] = landing[index];
            const std::vector<Sounding>& voice = voices[{track, note.voice}];
            // A note in the place of one leaving, in its voice, is held to
            // no more than that note: what it met so stands on the page
            // already, as a fresh notation of the notes shows it (notes
            // struck together and released apart shown as one chord, at
            // the shorter length), and only what the edit changes is
            // weighed, so a drag with no travel changes nothing and one in
            // pitch only keeps the note in its chord.
            const Sounding* stood = rule.shownWhole ? nullptr : replaced[index];
            std::vector<Sounding> stoodVoice;
            for (const Sounding& other : played[track]) {
                if (other.voice != note.voice || !fails(note, other, voice))
                    continue;
                if (!stood)
                    return false;
                if (stoodVoice.empty())
                    stoodVoice = before(track, note.voice);
                if (!fails(*stood, other, stoodVoice))
                    return false;
            }
        }
        return true;
    };
    for (int shift = 0; shift < room; ++shift)
        if (fits(shift))
            return shift;
    return rule.noneFree;
}

int GroupVoiceMove(ECConductor* conductor, int track, int pressed, int pointer, const std::vector<int>& stood,
                   std::optional<int> started, bool inPlace) {
    if (!conductor || stood.empty())
        return pointer - pressed;
    // On a grand staff each hand is a run of voices; elsewhere the staff's
    // voices are one run.
    const int hands = IsGrandStaff(conductor, track) ? 2 : 1;
    const int width = ANMultivoice::VOICE_COUNT / hands;
    const auto hand = [&](int voice) { return std::clamp(voice / width, 0, hands - 1); };
    // The tools read the hand from the staff under the pointer: a note of
    // one hand drawn on the other's staff (a low note of the right hand)
    // is pressed there, and a pointer that stays on that staff stands for
    // the note's own hand.
    if (started && hand(*started) == hand(pointer))
        pointer += (hand(pressed) - hand(pointer)) * width;
    // The tools read the voice at the pointer, not the one the pressed note
    // stands in: in pitch only, the notes stay in their own voices, where
    // each takes the place of the note it was, in its chord.
    if (inPlace && hand(pointer) == hand(pressed))
        pointer = pressed;
    const int wanted = pointer - pressed;
    // A group in one hand goes to the pointer's; one over both hands has no
    // other hand to go to and keeps each note in its own.
    int handMove = hand(pointer) - hand(pressed);
    for (const int voice : stood)
        if (hand(voice) + handMove < 0 || hand(voice) + handMove >= hands)
            handMove = 0;
    int low = INT_MIN;
    int high = INT_MAX;
    for (const int voice : stood) {
        const int first = (hand(voice) + handMove) * width;
        low = std::max(low, first - voice);
        high = std::min(high, first + width - 1 - voice);
    }
    return low <= high ? std::clamp(wanted, low, high) : 0;
}

void AddLandingNotes(ECBase* element, int track, const MCTime& at, int voice, std::vector<LandingNote>& landing,
                     int key) {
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
        auto* note = found->GetClassType() == ET_TUPLET ? nullptr : static_cast<ECNote*>(found);
        if (note) {
            CAutoNote::GetNoteRange(note, start, end);
        } else {
            start = *found->GetTime() != MCTime::TimeNull() ? *found->GetTime() : from;
            end = SpanEnd(*static_cast<ECTuplet*>(found), start);
            lands.holdsVoice = true;
        }
        lands.track = track;
        lands.start = at;
        lands.start += start - from;
        lands.end = lands.start;
        lands.end += end - start;
        lands.voice = voice >= 0 ? voice : found->GetVoiceTrack()->GetVoice();
        if (note) {
            lands.release = lands.start;
            lands.release += *note->GetDuration();
            lands.key = key >= 0 && note == element ? key : GetPlayedKey(note);
        }
        landing.push_back(lands);
    }
    find.GetEvents().RemoveAll();
    element->Unref(0);
}

int EditShift(ECPerformance* performance, const std::vector<LandingNote>& notes,
              const std::unordered_set<ECBase*>& leaving, int resolution, bool shownWhole) {
    if (!performance)
        return 0;
    int shift = 0;
    {
        std::lock_guard lock(performance->GetLock());
        FreeVoiceRule rule;
        rule.playedShort = resolution;
        rule.shownWhole = shownWhole;
        rule.noneFree = NO_FREE_VOICE;
        shift = FreeVoiceShift(performance->GetConductor(), notes, leaving, rule);
    }
    if (shift == NO_FREE_VOICE)
        ShowPrompt(IDS_NO_FREE_VOICE, MB_OK | MB_ICONINFORMATION);
    return shift;
}
