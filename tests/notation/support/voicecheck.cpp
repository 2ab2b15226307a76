// The voice check of the notation fixture (voicecheck.h).
#include "tests/notation/support/voicecheck.h"

#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/notes.h"
#include "model/staff.h"
#include "notation/autonote/notekey.h"
#include "notation/display/notatelinks.h"
#include "notation/display/base.h"
#include "notation/display/note.h"
#include "notation/display/rest.h"
#include "notation/display/tiechains.h"
#include "sequencer/performer.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace notation_check {
namespace {

constexpr int NORMAL_SCALE = 0;   // the measure's plain division

// Sums, overlaps and gaps are all measured in these notated values, not in played times.
struct Sounding {
    int start = 0;    // notated, ticks from the measure's start
    int length = 0;   // notated, plain division
};

// Descends only through tuplets and chords; rests, ties and other elements are passed over. The
// `seen` set makes an element reached twice count once, so a note is never collected twice.
void CollectNotes(ECBase* group, std::vector<ECNote*>& notes, std::set<ECBase*>& seen) {
    MCEventList* children = group->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        const int type = child->GetClassType();
        if (type == ET_NOTE && seen.insert(child).second)
            notes.push_back(static_cast<ECNote*>(child));
        else if ((type == ET_TUPLET || type == ET_CHORD) && seen.insert(child).second)
            CollectNotes(child, notes, seen);
    }
}

// The notes of one measure by voice.
std::map<int, std::vector<Sounding>> NotesByVoice(ECMeasure* measure) {
    // A note without a notated start (negative) or length (zero or less) is left out. A note with
    // no voice track is counted as voice 0.
    std::map<int, std::vector<Sounding>> voices;
    for (ECNote* child : NotesIn(measure)) {
        DCBase* display = GetNotateData(child);
        const int start = NotateTickStart(display, NORMAL_SCALE);
        const int length = NotateTickDuration(display, NORMAL_SCALE);
        if (start < 0 || length <= 0)
            continue;
        MCVoiceTrack* word = child->GetVoiceTrack();
        const int voice = word ? word->GetVoice() : 0;
        voices[voice].push_back({start, length});
    }
    return voices;
}

// The staff measures of every staff, with the staff's and the bar's number.
template <class Visit>
void ForEachStaffMeasure(ECConductor* conductor, Visit visit) {
    // Staves are numbered from 1 to the conductor's highest staff number; a number with no staff
    // is passed over. Only measures that have a time are visited.
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int number = 1; number <= staves; ++number) {
        ECBase* staff = conductor->GetTrack(TRACK_STAFF, number, 0);
        MCEventList* children = staff ? staff->GetChildren() : nullptr;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() == ET_MEASURE && child->GetTime())
                visit(number, conductor->GetMeasureNumberAtTime(*child->GetTime()), child);
        }
    }
}

// Ticks (256 a quarter) from the start of the measure holding the element.
int TicksInMeasure(ECBase* element, ECBase* measure) {
    // Works on played times, not notated ones. For example, an element a quarter and an eighth
    // after its measure's start gives 256 + 128 = 384.
    MCTime at = *element->GetTime();
    at -= *measure->GetTime();
    return at.GetTicks(256);
}

// What a note of a notated measure lacks, or empty.
std::string Lacking(ECNote* note) {
    // Each failed check adds its words, joined by commas: a note both unplaced and without a value
    // reads "not placed, no value".
    auto* display = dynamic_cast<DCctNote*>(note->GetData(DK_NOTATION, 0));
    if (!display)
        return "no notation";
    std::string lacks;
    const auto add = [&lacks](const char* what) { lacks += lacks.empty() ? what : std::string(", ") + what; };
    if (display->TimeDirty())
        add("not placed");
    // A value code at or past VALUE_NONE counts as no value, just like a dirty one.
    if (display->ValueDirty() || display->GetValueCode() >= DCctNotate::VALUE_NONE)
        add("no value");
    // A MIDI pitch of 0 counts as no pitch.
    if (display->GetSpelling().IsDirty() || display->GetSpelling().GetMidiPitch() == 0)
        add("no pitch");
    CTie ties;
    // A note passes when it has a performer or is the forward end of a tie, that is, a
    // continuation.
    if (!DCsqBase::GetPerformer(note, 0) && !ties.FindTieParent(note, TIE_BACKWARD))
        add("neither played nor tied into");
    return lacks;
}

// Callers pass `later` starting no earlier than `earlier`. Two notes starting together with equal
// lengths are not an overlap, as a chord's notes stand. Otherwise `later` overlaps when it starts
// before `earlier` ends: (0, 128) then (64, 128) overlap, and (0, 128) then (128, 64) do not.
bool Overlap(const Sounding& earlier, const Sounding& later) {
    if (earlier.start == later.start)
        return earlier.length != later.length;
    return later.start < earlier.start + earlier.length;
}

// What the rests shown once for several voices (`shared`, by the voice
// that shows each) add to `voice`, whose own elements are `own`, in a bar
// of `full` ticks: a gap its own elements leave counts whole where shared
// rests lying in it reach end to end from its start to its end. Two shared
// rests from one time (voices 0 and 1 sharing a quarter rest, 2 and 3 a
// dotted quarter) both lie in a dotted quarter's gap, and only one of them
// stands for the voice. Where no chain fills a gap, every shared rest in it
// counts, so a voice short of its bar or rested twice shows in the sum.
int SharedRestsIn(std::vector<Sounding> own, int voice, const std::vector<std::pair<int, Sounding>>& shared,
                  int full) {
    // Only other voices' shared rests that touch none of the voice's own elements are weighed. The
    // voice's own shared rests are already in its sum.
    std::vector<Sounding> free;
    for (const auto& [owner, rest] : shared) {
        const bool covered = std::any_of(own.begin(), own.end(), [&rest](const Sounding& s) {
            return s.start < rest.start + rest.length && rest.start < s.start + s.length;
        });
        if (owner != voice && !covered)
            free.push_back(rest);
    }
    if (free.empty())
        return 0;
    // Both lists are sorted by start, so the walk below meets the gaps and rests in time order.
    std::sort(own.begin(), own.end(), [](const Sounding& a, const Sounding& b) { return a.start < b.start; });
    std::sort(free.begin(), free.end(), [](const Sounding& a, const Sounding& b) { return a.start < b.start; });
    int added = 0;
    size_t next = 0;   // the first free rest not yet weighed
    int from = 0;      // where the gap being walked starts
    // One pass more than there are own elements: the last gap runs from the end of the last
    // element to `full`.
    for (size_t i = 0; i <= own.size(); ++i) {
        const int to = i < own.size() ? own[i].start : full;
        // `reached` holds the points a chain of rests, laid end to end from the gap's start, has
        // reached so far.
        std::set<int> reached = {from};
        int inGap = 0;
        // `next` carries over between gaps, so each rest is weighed once, in the first gap whose
        // end lies past its start. A rest only extends the chain when its start has already been
        // reached.
        for (; next < free.size() && free[next].start < to; ++next) {
            const Sounding& rest = free[next];
            inGap += rest.length;
            if (reached.count(rest.start))
                reached.insert(rest.start + rest.length);
        }
        // With voices 0 and 1 sharing a quarter (0, 256) and voices 2 and 3 a dotted quarter (0,
        // 384), voice 1's gap 0 to 384 is reached at 384. It adds 384, not 256 + 384 = 640.
        added += to > from && reached.count(to) ? to - from : inGap;
        if (i < own.size())
            from = std::max(from, own[i].start + own[i].length);
    }
    return added;
}

void Describe(std::ostream& out, const Sounding& note) {
    out << "(at " << note.start << ", length " << note.length << ")";
}

}  // namespace

// A null measure gives no notes. Each call starts its own seen set.
std::vector<ECNote*> NotesIn(ECBase* measure) {
    std::vector<ECNote*> notes;
    std::set<ECBase*> seen;
    if (measure)
        CollectNotes(measure, notes, seen);
    return notes;
}

::testing::AssertionResult NoOverlapsInVoices(ECConductor* conductor) {
    // With no conductor there is nothing to check, so the check passes.
    if (!conductor)
        return ::testing::AssertionSuccess();
    std::ostringstream faults;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int number = 1; number <= staves; ++number) {
        ECBase* staff = conductor->GetTrack(TRACK_STAFF, number, 0);
        MCEventList* children = staff ? staff->GetChildren() : nullptr;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() != ET_MEASURE)
                continue;
            const int bar = conductor->GetMeasureNumberAtTime(*child->GetTime());
            for (auto& [voice, notes] : NotesByVoice(static_cast<ECMeasure*>(child))) {
                // Notes are sorted by notated start. The inner loop stops at the first note
                // starting at or past the end of note i, because no later one can overlap it. Each
                // overlapping pair is reported once.
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const Sounding& a, const Sounding& b) { return a.start < b.start; });
                for (size_t i = 0; i < notes.size(); ++i)
                    for (size_t j = i + 1; j < notes.size() && notes[j].start < notes[i].start + notes[i].length; ++j)
                        if (Overlap(notes[i], notes[j])) {
                            faults << "\n  staff " << number << " bar " << bar << " voice " << voice << ": ";
                            Describe(faults, notes[i]);
                            faults << " overlaps ";
                            Describe(faults, notes[j]);
                        }
            }
        }
    }
    const std::string text = faults.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "notes of one voice overlap:" << text;
}

::testing::AssertionResult VoicesFillTheirMeasures(ECConductor* conductor) {
    if (!conductor)
        return ::testing::AssertionSuccess();
    std::ostringstream faults;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int number = 1; number <= staves; ++number) {
        ECBase* staff = conductor->GetTrack(TRACK_STAFF, number, 0);
        MCEventList* measures = staff ? staff->GetChildren() : nullptr;
        for (POSITION pos = measures ? measures->GetHeadPosition() : nullptr; pos;) {
            ECBase* measure = measures->GetNext(pos);
            // Only a measure with notation data and a meter at its time is summed.
            auto* display = measure->GetClassType() == ET_MEASURE
                                ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0))
                                : nullptr;
            ECMeter* meter = display ? conductor->GetMeterAtTime(*measure->GetTime()) : nullptr;
            if (!meter || display->RestDirty())
                continue;   // not filled yet
            std::map<int, int> sums;
            std::map<int, std::vector<Sounding>> spans;
            std::vector<std::pair<int, Sounding>> shared;   // consolidated rests by voice
            MCEventList* children = measure->GetChildren();
            for (POSITION at = children ? children->GetHeadPosition() : nullptr; at;) {
                ECBase* child = children->GetNext(at);
                const int type = child->GetClassType();
                // Only elements directly under the measure count. A tuplet or chord counts by its
                // own notated length, not by its notes.
                if (type != ET_NOTE && type != ET_REST && type != ET_CHORD && type != ET_TUPLET)
                    continue;
                DCBase* data = GetNotateData(child);
                const int length = NotateTickDuration(data, NORMAL_SCALE);
                // A negative length is skipped; a zero length adds nothing to the sum.
                if (length < 0)
                    continue;
                MCVoiceTrack* word = child->GetVoiceTrack();
                const int voice = word ? word->GetVoice() : 0;
                const Sounding span{NotateTickStart(data, NORMAL_SCALE), length};
                // A consolidated rest counts toward the voice that shows it. Other voices get it
                // through SharedRestsIn.
                sums[voice] += length;
                spans[voice].push_back(span);
                auto* rest = dynamic_cast<DCctRest*>(data);
                if (rest && rest->GetConsolidated())
                    shared.emplace_back(voice, span);
            }
            // A rest shown once for several voices stands for each of them
            // where that voice has nothing of its own.
            const int full = meter->GetTicksPerMeasure(256);
            // A voice appears only when it has an element of its own in the measure, so a voice
            // absent from the bar is not checked.
            for (auto& [voice, sum] : sums)
                sum += SharedRestsIn(spans[voice], voice, shared, full);
            // Reported as, for example, "voice 1: 768 of 1024" for a 4/4 bar a quarter short.
            for (const auto& [voice, sum] : sums)
                if (sum != full)
                    faults << "\n  staff " << number << " bar " << conductor->GetMeasureNumberAtTime(*measure->GetTime())
                           << " voice " << voice << ": " << sum << " of " << full;
        }
    }
    const std::string text = faults.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "voices that do not fill their measure:" << text;
}

::testing::AssertionResult NotesAreNotated(ECConductor* conductor) {
    if (!conductor)
        return ::testing::AssertionSuccess();
    std::ostringstream faults;
    ForEachStaffMeasure(conductor, [&](int staff, int bar, ECBase* measure) {
        auto* display = dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0));
        // A measure without notation data, or one whose rests are still dirty, is skipped.
        if (!display || display->RestDirty())
            return;   // not notated yet (or while recording, not valued)
        for (ECNote* note : NotesIn(measure)) {
            const std::string lacks = Lacking(note);
            if (!lacks.empty())
                faults << "\n  staff " << staff << " bar " << bar << ": note at " << TicksInMeasure(note, measure)
                       << ": " << lacks;
        }
    });
    const std::string text = faults.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "notes left unnotated:" << text;
}

::testing::AssertionResult TiesJoinNeighbours(ECConductor* conductor) {
    if (!conductor)
        return ::testing::AssertionSuccess();
    std::ostringstream faults;
    const int staves = conductor->GetMaxTrackNumber(TRACK_STAFF);
    for (int number = 1; number <= staves; ++number) {
        ECBase* staff = conductor->GetTrack(TRACK_STAFF, number, 0);
        if (!staff)
            continue;
        // Under the staff, or under a tuplet both notes stand in.
        ACFindEvents find;
        find.AddEvtType(ET_TIE);
        find.Apply(staff);
        MCEventList& found = find.GetEvents();
        for (POSITION pos = found.GetHeadPosition(); pos;) {
            auto* tie = static_cast<ECTie*>(found.GetNext(pos));
            CTie ties;
            ECNote* earlier = ties.FindNoteChild(tie, TIE_BACKWARD);
            ECNote* later = ties.FindNoteChild(tie, TIE_FORWARD);
            ECBase* measure = earlier ? earlier->GetAncestor(ET_MEASURE, -1) : nullptr;
            const int bar = measure ? conductor->GetMeasureNumberAtTime(*measure->GetTime()) : 0;
            // A tie missing either note, tying a note to itself, or starting from a note outside
            // any measure is reported. Its bar is 0 when there is no measure.
            if (!earlier || !later || earlier == later || !measure) {
                faults << "\n  staff " << number << " bar " << bar << ": a tie without two notes";
                continue;
            }
            auto* first = dynamic_cast<DCctNote*>(earlier->GetData(DK_NOTATION, 0));
            auto* second = dynamic_cast<DCctNote*>(later->GetData(DK_NOTATION, 0));
            if (!first || !second)
                continue;   // not notated: NotesAreNotated names it
            // Where the notation puts them: a note's own time is where it
            // was played, its notated start where time correction put it.
            ECBase* laterMeasure = later->GetAncestor(ET_MEASURE, -1);
            if (!laterMeasure)
                continue;
            // The end is the earlier note's measure time plus its notated start and length. For a
            // note at 768 of length 256 in a 1024-tick bar, the end falls on the next bar's start,
            // so a continuation at 0 there leaves a gap of 0.
            MCTime end = *measure->GetTime();
            end.AddTicks(NotateTickStart(first, NORMAL_SCALE) + NotateTickDuration(first, NORMAL_SCALE), 256);
            MCTime gap = *laterMeasure->GetTime();
            gap.AddTicks(NotateTickStart(second, NORMAL_SCALE), 256);
            gap -= end;
            // Only MIDI pitches are compared, so the two notes may be spelled differently, as G#5
            // and Ab5 are.
            const bool samePitch = first->GetSpelling().GetMidiPitch() == second->GetSpelling().GetMidiPitch();
            if (gap.GetTicks(256) != 0 || !samePitch)
                faults << "\n  staff " << number << " bar " << bar << ": tie from the note at "
                       << NotateTickStart(first, NORMAL_SCALE) << " (length " << NotateTickDuration(first, NORMAL_SCALE)
                       << ", key " << int(first->GetSpelling().GetMidiPitch()) << ") to one "
                       << gap.GetTicks(256) << " ticks after its end (key "
                       << int(second->GetSpelling().GetMidiPitch()) << ")";
        }
    }
    const std::string text = faults.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ties that do not join neighbours:" << text;
}

::testing::AssertionResult ShownAsItSounds(ECNote* note, int slack) {
    MCTime shownStart, shownEnd;
    // The shown range spans the whole tie chain the note is in. The played range is the note's own
    // time plus its scaled duration.
    CTie().GetTieRange(note, shownStart, shownEnd);
    MCTime start = *note->GetTime();
    MCTime end = start;
    end += ECNote::ScaleDuration(note->GetDuration(), 1);
    const auto ticks = [](const MCTime& time) { return time.GetTicks(256); };
    const int late = ticks(shownEnd) - ticks(end);
    // The start must match exactly. The shown end may match or fall late by up to `slack` ticks,
    // never early: with slack 16 and a played end of 512, a shown end of 520 passes and 500 fails.
    if (shownStart == start && (shownEnd == end || (late >= 0 && late <= slack)))
        return ::testing::AssertionSuccess();
    const MCVoiceTrack* word = note->GetVoiceTrack();
    // Voice -1 in the message marks a note without a voice track.
    return ::testing::AssertionFailure() << "key " << GetPlayedKey(note) << " voice " << (word ? word->GetVoice() : -1)
                                         << " sounds " << ticks(start) << "-" << ticks(end) << ", shown "
                                         << ticks(shownStart) << "-" << ticks(shownEnd);
}

}  // namespace notation_check
