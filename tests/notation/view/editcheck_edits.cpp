// The edit checker's other edits, through the window (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

std::string EditCheck::DeleteNote(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.size() < 2) {
        aim.skipped = true;
        return "skip delete: too few notes";
    }
    ECNote* note = notes[edit.pick % notes.size()];
    aim.notes.push_back(SoundOf(note));
    // A note standing alone in its voice takes its own marks with it, even
    // where another voice sounds at its time (two voices strike no chord).
    if (!notation_dump::ParentOfType(note, ET_CHORD))
        aim.marks.push_back({-1, NotatedStart(note), 0, 0});
    const std::string text = "delete note " + Describe(note);
    Select({note});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::Transpose(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip transpose: no notes";
    }
    ECNote* note = notes[edit.pick % notes.size()];
    const std::vector<ECNote*> group = edit.group ? ChordOf(note) : std::vector<ECNote*>{note};
    std::ostringstream text;
    text << (edit.up ? "Ctrl+Up" : "Ctrl+Down") << " on";
    std::vector<ECBase*> selection;
    for (ECNote* member : group) {
        text << " " << Describe(member);
        aim.notes.push_back(SoundOf(member));
        selection.push_back(member);
    }
    aim.transposedBy = edit.up ? 1 : -1;
    Select(selection);
    CtrlKey(edit.up ? VK_UP : VK_DOWN);
    return text.str();
}

std::string EditCheck::AddToChord(const Edit& edit, Aim& aim) {
    std::vector<ECNote*> chords;
    for (ECNote* note : PlayedNotes())
        if (ChordOf(note).size() > 1 && ChordOf(note).front() == note)
            chords.push_back(note);
    if (chords.empty()) {
        aim.skipped = true;
        return "skip add to chord: no chords";
    }
    ECNote* chord = chords[edit.pick % chords.size()];
    std::vector<int> keys;
    for (ECNote* member : ChordOf(chord))
        keys.push_back(GetPlayedKey(member));
    const auto [bar, tick] = BarAndTick(NotatedStart(chord));
    // A key the chord does not strike, on a degree of its own (the one over
    // a key that has none, where a flat writes it): the click places the
    // key of the degree it lands on.
    int key = KeyOnADegree(bar, tick, edit.key, 1);
    while (std::find(keys.begin(), keys.end(), key) != keys.end())
        key = KeyOnADegree(bar, tick, key + 1, 1);
    // What sounds in that key may meet the new note.
    for (ECNote* note : PlayedNotes())
        if (GetPlayedKey(note) == key)
            aim.notes.push_back(SoundOf(note));
    const unsigned value = edit.value;
    palette.Choose(main, document, kNoteButtons[value % std::size(kNoteButtons)]);
    Click(PitchPoint(bar, tick, key));
    Settle();
    BackToSelect();
    static const char* const kNames[] = {"half", "quarter", "eighth"};
    return std::string("note tool: ") + kNames[value % std::size(kNoteButtons)] + " key " + std::to_string(key) +
           " into the chord at " + std::to_string(Ticks(chord->GetTime()));
}

std::string EditCheck::PlaceRest(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beats = std::max(1, BarLength(bar) / TICKS);
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    const UINT button = kRestButtons[edit.press % std::size(kRestButtons)];
    (void)aim;
    palette.Choose(main, document, button);
    Click(StaffPoint(bar, beat * TICKS));
    Settle();
    BackToSelect();
    static const char* const kNames[] = {"half", "quarter", "eighth"};
    return std::string("palette ") + kNames[edit.press % std::size(kRestButtons)] + " rest at bar " +
           std::to_string(bar) + " beat " + std::to_string(beat + 1);
}

std::string EditCheck::DeleteRest(const Edit& edit, Aim& aim) {
    std::vector<ECBase*> rests;
    for (ECBase* rest : doc_support::FindEvents(Staff(), ET_REST))
        if (std::find(rests.begin(), rests.end(), rest) == rests.end())
            rests.push_back(rest);
    if (rests.empty()) {
        aim.skipped = true;
        return "skip delete rest: no rests";
    }
    ECBase* rest = rests[edit.pick % rests.size()];
    ECBase* measure = rest->GetAncestor(ET_MEASURE, -1);
    const std::string text = "delete rest at " + std::to_string(Ticks(rest->GetTime())) + " (bar " +
                             std::to_string(measure ? Conductor()->GetMeasureNumberAtTime(*measure->GetTime()) : 0) +
                             ")";
    Select({rest});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::DeleteTempo(const Edit& edit, Aim& aim) {
    std::vector<ECTempo*> marks;
    for (ECBase* tempo : doc_support::FindEvents(ConductorStaff(), ET_TEMPO))
        if (Ticks(tempo->GetTime()) > 0)
            marks.push_back(static_cast<ECTempo*>(tempo));
    if (marks.empty()) {
        aim.skipped = true;
        return "skip delete tempo: none after the start";
    }
    ECTempo* tempo = marks[edit.pick % marks.size()];
    aim.marks.push_back({ET_TEMPO, Ticks(tempo->GetTime()), Ticks(tempo->GetDuration()), TempoValue(tempo)});
    const std::string text = std::string("delete ") + (tempo->IsPause() ? "fermata" : "tempo mark") + " at " +
                             std::to_string(Ticks(tempo->GetTime()));
    Select({tempo});
    Key(VK_DELETE);
    Settle();
    return text;
}

std::string EditCheck::PlaceTempo(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beats = std::max(1, BarLength(bar) / TICKS);
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    aim.placesTempo = true;
    palette.Choose(main, document, kTempoButton);
    Click(StaffPoint(bar, beat * TICKS));
    Settle();
    BackToSelect();
    return "palette tempo mark (60) at bar " + std::to_string(bar) + " beat " + std::to_string(beat + 1);
}

std::string EditCheck::RemoveMeasures(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    if (bars - edit.count < 2) {
        aim.skipped = true;
        return "skip remove measures: the piece keeps two";
    }
    int from = static_cast<int>(edit.pick % static_cast<unsigned>(bars - edit.count + 1)) + 1;
    // Now and then a run that ends in the bar where a slur starts.
    const Snapshot now = Take();
    if (edit.group && !now.slurs.empty() && !now.slurs[edit.target % now.slurs.size()].empty()) {
        const int start = now.slurs[edit.target % now.slurs.size()].front().start;
        from = std::clamp(BarAndTick(start).first - edit.count + 1, 1, bars - edit.count + 1);
    }
    return RemoveMeasuresFrom(from, edit.count, aim);
}

std::string EditCheck::RemoveMeasuresFrom(int from, int count, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    aim.removedFrom = BarStart(from);
    aim.removedTo = BarStart(from + count);
    aim.removedToTheEnd = from + count > bars;
    AimRebarring(from, count, aim);
    RemoveMeasure(from, count);
    return "remove " + std::to_string(count) + " measure(s) from bar " + std::to_string(from);
}

// A meter change inside the run goes with it: the bars after the gap that
// stood in its meter are barred again in the meter before the run, as many
// of them as before or as many more as their notes need, and what follows
// them moves by the length that adds. A run from the first bar or to the
// end leaves nothing to bar again, nor one a meter of its own follows.
void EditCheck::AimRebarring(int from, int count, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    if (from < 2 || from + count > bars)
        return;
    const auto meterAt = [&](int bar) {
        ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, bar);
        return measure ? Conductor()->GetMeterAtTime(*measure->GetTime()) : nullptr;
    };
    ECMeter* const before = meterAt(from - 1);
    ECMeter* const after = meterAt(from + count);
    if (!before || !after || after == before || Ticks(after->GetTime()) >= BarStart(from + count))
        return;
    int n = 0;
    while (from + count + n <= bars && meterAt(from + count + n) == after)
        ++n;
    const int oldLength = BarLength(from + count), newLength = BarLength(from - 1);
    const int k = std::max(n, (n * oldLength + newLength - 1) / newLength);
    aim.rebarredFrom = BarStart(from + count + n) - (aim.removedTo - aim.removedFrom);
    aim.rebarredBy = k * newLength - n * oldLength;
}

std::string EditCheck::Tuplet(const Edit& edit, Aim& aim) {
    // On a note's head, or on a rest.
    std::vector<ECBase*> rests;
    for (ECBase* rest : doc_support::FindEvents(Staff(), ET_REST))
        if (std::find(rests.begin(), rests.end(), rest) == rests.end())
            rests.push_back(rest);
    const std::vector<ECNote*> notes = PlayedNotes();
    const bool onRest = edit.up && !rests.empty();
    if (!onRest && notes.empty()) {
        aim.skipped = true;
        return "skip tuplet: nothing to click on";
    }
    ECBase* on = onRest ? rests[edit.pick % rests.size()] : notes[edit.pick % notes.size()];
    std::string text = std::string("palette triplet on the ") + (onRest ? "rest" : "note") + " at " +
                       std::to_string(Ticks(on->GetTime()));
    if (!onRest)
        text += " (" + Describe(static_cast<ECNote*>(on)) + ")";
    const CPoint point = HeadPoint(on);
    palette.Choose(main, document, IDC_SYMBOL_TRIPLET);
    // The note it turns into its first: of the key the tool strikes, shown
    // where the tool places the triplet, in no triplet; of two, the one in
    // the tool's voice, else the lowest voice's. The tool's time and key
    // decide, wherever in the beat it is clicked: on a rest after a note
    // of the beat, its insert line stands on the note's head as well.
    int at = -1, key = -1;
    std::vector<ECNote*> turnable;
    std::set<Sounding> tripletsThere;   // the notes of the key in triplets already
    Move(point);
    Settle();
    if (auto* tool = dynamic_cast<CInsertCursor*>(view->GetMusicCursor()); tool && tool->GetParent()) {
        at = Ticks(&tool->GetTime());
        key = tool->GetPitch();
        int chosen = -1;
        for (ECNote* note : notes) {
            if (GetPlayedKey(note) != key || notation_dump::ParentOfType(note, ET_TUPLET) ||
                ShownSpan(note).first != at)
                continue;
            const int voice = note->GetVoiceTrack() ? note->GetVoiceTrack()->GetVoice() : 0;
            const bool better = chosen < 0 || (voice == tool->GetVoice() && chosen != voice) ||
                                (chosen != tool->GetVoice() && voice < chosen);
            if (better) {
                turnable.clear();
                chosen = voice;
            }
            if (voice == chosen)
                turnable.push_back(note);
        }
        for (ECNote* member : TripletNotes(key))
            tripletsThere.insert(SoundOf(member));
    }
    std::vector<std::pair<Sounding, int>> candidates;   // each with its velocity
    for (ECNote* note : turnable)
        candidates.emplace_back(SoundOf(note), VelocityOf(note));
    // Where it turns a note into its first, no key is struck more often
    // after it (elsewhere it places a triplet of its own).
    if (!turnable.empty())
        for (ECNote* note : notes)
            if (Ticks(note->GetDuration()) > 0)
                ++aim.struckBefore[GetPlayedKey(note)];
    Click(point);
    Settle();
    BackToSelect();
    if (candidates.empty())
        return text;
    // The first note of the triplet the click placed: the earliest of the
    // key's notes in a triplet that were not there. Where none went in,
    // nothing changed.
    std::optional<Sounding> first;
    for (ECNote* member : TripletNotes(key))
        if (const Sounding sound = SoundOf(member); !tripletsThere.count(sound) && (!first || sound.start < first->start))
            first = sound;
    if (!first)
        return text;
    const int length = first->length;
    // Of two alike, the one that went.
    const std::vector<ECNote*> now = PlayedNotes();
    auto turned = candidates.front();
    for (const auto& candidate : candidates) {
        const auto stands = [&](ECNote* note) { return SoundOf(note) == candidate.first; };
        const auto before = std::count_if(candidates.begin(), candidates.end(),
                                          [&](const auto& c) { return c.first == candidate.first; });
        if (std::count_if(now.begin(), now.end(), stands) < before) {
            turned = candidate;
            break;
        }
    }
    aim.notes.push_back(turned.first);
    aim.turned = turned.first;
    aim.turnedVelocity = turned.second;
    aim.turnedLength = length;
    return text + ", its first note";
}

std::vector<ECNote*> EditCheck::TripletNotes(int key) {
    std::vector<ECNote*> members;
    for (ECNote* note : PlayedNotes())
        if (GetPlayedKey(note) == key && notation_dump::ParentOfType(note, ET_TUPLET))
            members.push_back(note);
    return members;
}

std::string EditCheck::Dot(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip dot: no notes";
    }
    ECNote* note = DotTarget(edit, notes);
    const std::string text = "palette dot on " + Describe(note);
    // The dot lengthens the note, or the chord the page shows it in (its
    // notes may sound of other lengths, cut to one by the voice rule).
    std::vector<ECNote*> lengthened = ChordOf(note);
    ECBase* chord = notation_dump::ParentOfType(note, ET_CHORD);
    if (chord)
        for (ECNote* member : PlayedNotes())
            if (notation_dump::ParentOfType(member, ET_CHORD) == chord &&
                std::find(lengthened.begin(), lengthened.end(), member) == lengthened.end())
                lengthened.push_back(member);
    // Only where the tool, under the pointer, takes the note or its chord:
    // the head's middle, else another point of the head. Where the head of
    // a note of another voice covers it all (a unison of two voices drawn on
    // one spot) no click can tell the two apart, and the edit is skipped.
    palette.Choose(main, document, kDotButton);
    const auto takes = [&](CPoint point) {
        Move(point);
        Settle();
        CMusicCursor* tool = view->GetMusicCursor();
        ECBase* parent = tool ? tool->GetParent() : nullptr;
        return parent && (parent == note || parent == chord);
    };
    std::optional<CPoint> point;
    if (takes(HeadPoint(note)))
        point = HeadPoint(note);
    for (const CPoint& other : HeadPoints(note))
        if (!point && takes(other))
            point = other;
    if (!point) {
        BackToSelect();
        aim.skipped = true;
        return "skip dot: no point of " + Describe(note) + "'s head takes it";
    }
    for (ECNote* member : lengthened)
        aim.notes.push_back(SoundOf(member));
    takes(*point);
    AimDot(view->GetMusicCursor()->GetParent(), aim);
    Click(*point);
    Settle();
    BackToSelect();
    return text;
}

}  // namespace edit_check
