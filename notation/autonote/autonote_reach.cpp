// The engine's reach of played lengths: a note is notated as far as the
// next note of its voice or the bar line, but played to its own end. Where
// an edit changes what cut a note short, or the measures after it, what the
// note sounds into is renotated with it.
#include "notation/autonote/autonote.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/notes.h"
#include "notation/autonote/clearing.h"
#include "notation/autonote/playedpast.h"
#include "notation/autonote/timerange.h"
#include "notation/display/base.h"
#include "notation/display/tiechains.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// A note whose surroundings change is placed and valued again: its tie
// chain is unmade (the value pass ties it afresh), and a chord it stands in
// is made again from its notes, all of them marked for the value pass and
// their chains unmade too (a member kept tied would cut the others at its
// continuation). What `keeps` answers for of a chain stays: the ties the
// user made join notes the command leaves where they are, and unmade, the
// later note of such a tie would be discarded while the head still sounds
// through it. [from, to) grows to hold every note valued again, as played.
void RevalueNote(CCBase* command, ECNote* note, MCTime& from, MCTime& to, const KeepsChain& keeps = {}) {
    ECBase* chord = note->GetAncestor(ET_CHORD, 1);
    std::vector<ECNote*> valued{note};
    MCEventList* members = chord ? chord->GetChildren() : nullptr;
    for (POSITION at = members ? members->GetHeadPosition() : nullptr; at;) {
        ECBase* member = members->GetNext(at);
        if (member != note && member->GetClassType() == ET_NOTE)
            valued.push_back(static_cast<ECNote*>(member));
    }
    for (ECNote* each : valued) {
        MCTime chainStart;
        MCTime chainEnd;
        CAutoNote::GetNoteRange(each, chainStart, chainEnd);
        // Widened to the chain: a member that is a later part of a chain
        // (held into the chord) has its head, valued again, further back.
        ClearTiesInRange(command, each, chainStart, chainEnd, VOICE_ALL, keeps);
        from = std::min(from, chainStart);
        to = std::max(to, chainEnd);
    }
    ACSetDirty dirty(2);
    dirty.AddDirtyKind(DCctBase::DIRTY_VALUE);
    dirty.AddDirtyKind(DCctBase::DIRTY_TIME);
    dirty.Apply(chord ? chord : static_cast<ECBase*>(note));
    if (chord)
        ClearEvents(command, chord, ET_CHORD, VOICE_ALL);
}

// Whether the note, still in the tree (a continuation an earlier note's
// chain took away is not), is played past `time`; `start` is where it
// starts, as played.
bool SoundsPast(ECNote* note, const MCTime& time, MCTime& start) {
    MCEventList* parents = note->GetParents();
    if (!parents || parents->IsEmpty())
        return false;
    MCTime end;
    CAutoNote::GetNoteRange(note, start, end);
    return end > time;
}

// The note that plays for a note of `measure`: the first note of its chain
// when it is a later part of a chain begun before the measure (which
// sounds as that first note is played), else the note itself.
ECNote* PlayingNote(ECNote* note, ECBase* measure) {
    CTie ties;
    ECNote* head = ties.GetHeadOfTie(note);
    return head && head != note && head->GetTime() && measure->GetTime() && *head->GetTime() < *measure->GetTime()
               ? head
               : note;
}

// The voice a note is notated in.
unsigned VoiceOfNote(ECBase* note) {
    const MCVoiceTrack* word = note->GetVoiceTrack();
    return word ? static_cast<unsigned>(word->GetVoice()) : 0;
}

}  // namespace

void CAutoNote::WidenToPlayedLengths(CCBase* command, ECConductor* conductor, int track, MCEventList& measures,
                                     MCTime& lo, MCTime& hi, const KeepsChain& keeps) {
    if (measures.IsEmpty())
        return;
    MCTime windowStart;
    MCTime windowEnd;
    GetRangeForMeasures(conductor, measures, windowStart, windowEnd);
    MCTime reachStart = windowStart;
    MCTime reachEnd = windowEnd;
    MCEventList inside;
    NotesUnder(measures, inside);
    for (POSITION pos = inside.GetHeadPosition(); pos;) {
        MCTime noteStart;
        MCTime noteEnd;
        GetNoteRange(static_cast<ECNote*>(inside.GetNext(pos)), noteStart, noteEnd);
        reachEnd = std::max(reachEnd, noteEnd);
    }
    const int firstNumber = conductor->GetMeasureNumberAtTime(windowStart);
    if (ECMeasure* before = firstNumber > 1 ? conductor->GetMeasure(track, firstNumber - 1) : nullptr) {
        MCEventList previous;
        previous.AddEvent(before, UNSORTED);
        MCEventList notes;
        NotesUnder(previous, notes);
        for (POSITION pos = notes.GetHeadPosition(); pos;) {
            // A chain cut at the window's start (its part beyond gave way
            // to a note struck there) reaches into the window as played.
            ECNote* note = PlayingNote(static_cast<ECNote*>(notes.GetNext(pos)), before);
            MCTime noteStart;
            if (!SoundsPast(note, windowStart, noteStart))
                continue;
            RevalueNote(command, note, reachStart, reachEnd, keeps);
        }
        // A beam over the notes valued again is made again with them.
        if (reachStart < windowStart) {
            MCTime beamsFrom = reachStart;
            MCTime beamsTo = windowStart;
            ClearBeamsInRange(command, before, beamsFrom, beamsTo, VOICE_ALL);
            reachStart = std::min(reachStart, beamsFrom);
        }
    }
    MCEventList reached;
    if (reachStart < windowStart)
        conductor->GetMeasures(track, reachStart, windowStart, reached);
    if (windowEnd < reachEnd) {
        MCEventList after;
        conductor->GetMeasures(track, windowEnd, reachEnd, after);
        for (POSITION pos = after.GetHeadPosition(); pos;)
            reached.AddEvent(after.GetNext(pos), UNSORTED);
    }
    if (reached.IsEmpty())
        return;
    ClearEvents(command, reached, ET_REST, VOICE_ALL);
    DirtyMeasuresForNotation(reached);
    lo = std::min(lo, reachStart);
    hi = std::max(hi, reachEnd);
}
MCTime PrepareStaffPlayedPast(CAutoNote& engine, CCBase* command, ECConductor* conductor, int track,
                              const MCTime& end) {
    const int last = conductor->GetMeasureNumberBeforeTime(end);
    ECMeasure* measure = last > 0 ? conductor->GetMeasure(track, last) : nullptr;
    if (!measure || !measure->GetTime())
        return end;
    MCEventList measures;
    measures.AddEvent(measure, UNSORTED);
    MCEventList notes;
    NotesUnder(measures, notes);
    std::set<unsigned> voices;   // of the notes that reach past the end
    MCTime first = *measure->GetTime();
    for (POSITION pos = notes.GetHeadPosition(); pos;) {
        // A chain cut at the end is played on from its first note.
        ECNote* note = PlayingNote(static_cast<ECNote*>(notes.GetNext(pos)), measure);
        MCTime noteStart;
        if (!SoundsPast(note, end, noteStart))
            continue;
        const unsigned voice = VoiceOfNote(note);
        MCTime from = noteStart;
        MCTime to = end;
        RevalueNote(command, note, from, to);
        first = std::min(first, from);
        voices.insert(voice);
        // The notes of its voice it cut short get their length back,
        // should it now move on into the appended measure.
        for (POSITION at = notes.GetHeadPosition(); at;) {
            auto* other = static_cast<ECNote*>(notes.GetNext(at));
            MCTime otherStart;
            if (other != note && VoiceOfNote(other) == voice && SoundsPast(other, noteStart, otherStart) &&
                otherStart < noteStart) {
                RevalueNote(command, other, from, to);
                first = std::min(first, from);
            }
        }
    }
    if (voices.empty())
        return end;
    // From the measure where the first such chain begins.
    MCEventList reached;
    conductor->GetMeasures(track, first, end, reached);
    for (unsigned voice : voices) {
        MCTime from = first;
        MCTime to = end;
        ClearBeamsInRange(command, reached, from, to, voice);
        ClearEvents(command, reached, ET_REST, voice);
    }
    engine.DirtyMeasuresForNotation(reached);
    // The measures already made after the end (a tool placing a note past
    // it makes the one the note lands in, rested whole in every voice) take
    // the tied parts of these notes: the rests of their voices there go, or
    // a whole rest would stand beside a tied part and overfill the bar.
    MCEventList after;
    conductor->GetMeasures(track, end, conductor->GetMaxMeasureEndTime(), after);
    if (!after.IsEmpty()) {
        for (unsigned voice : voices)
            ClearEvents(command, after, ET_REST, voice);
        engine.DirtyMeasuresForNotation(after);
    }
    // From the earliest note the marked measures hold: a chord struck a few
    // ticks before the bar line, shown in the bar and beamed to the note
    // after it, had its beam cleared with the rest and must be valued again.
    return reached.IsEmpty() ? end : std::min(end, EarliestHeld(reached));
}

MCTime CAutoNote::PrepareNotesPlayedPastTheEnd(CCBase* command, ECConductor* conductor, const MCTime& end) {
    MCTime start = end;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int track = 1; track <= staves; ++track)
        start = std::min(start, PrepareStaffPlayedPast(*this, command, conductor, track, end));
    // A chord made again from its notes gives its marks to the one they form.
    CarryMarksOfClearedChords(command);
    return start;
}
