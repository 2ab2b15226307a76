// The edit checker's Add Measures (editcheck_fixture.h): the edit through
// the dialog, and what measures added leave of the notes, spans and marks
// that stood.
#include "tests/notation/view/editcheck_fixture.h"

#include "model/groupmarks.h"

namespace edit_check {

// Where a note or span stands after measures were added at the aim's bar
// line: one from the bar line on moves by their length, and so does one
// standing on a note struck a hair before it that the page shows after it;
// a span held over the bar line, or up to it where music follows, is
// stretched over them; the rest stays. The piece's tempo at time zero stays
// there. Nothing is lost.
bool AfterInsertion(Sounding& s, const Aim& aim, bool lasts) {
    const int at = aim.insertedAt, added = aim.insertedLength;
    if (!lasts && s.kind == ET_TEMPO && s.start == 0)
        return true;
    const bool early = std::find(aim.insertedEarly.begin(), aim.insertedEarly.end(), s.start) !=
                       aim.insertedEarly.end();
    const int end = s.start + s.length;
    if (s.start >= at || early)
        s.start += added;
    else if (lasts && s.length > 0 && (end > at || (end == at && !aim.insertedAtTheEnd)))
        s.length += added;
    return true;
}

// What measures added leave of a played note, judged by where the page
// shows it: one shown from the bar line on (struck there or later, or a
// hair before it and shown after it) moves by their length whole; one shown
// before it keeps its time and length, also held over the bar line.
std::vector<Sounding> InsertionLeaves(const Placed& note, const Aim& aim) {
    Sounding s = note.sound;
    if (note.from >= aim.insertedAt || s.start >= aim.insertedAt)
        s.start += aim.insertedLength;
    else if (std::find(aim.insertedHeldOn.begin(), aim.insertedHeldOn.end(), s) != aim.insertedHeldOn.end())
        s.length += aim.insertedLength;
    return {s};
}

// Music > Add Measures, one or two, through the dialog: before a bar, after
// one, or at the end of the score; now and then at a bar line inside the
// pedal or the hairpin, so that the span is stretched over the new bars.
std::string EditCheck::AddMeasures(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    // The bar the new measures go before (bars + 1: at the end).
    int before = static_cast<int>(edit.pick % static_cast<unsigned>(bars + 1)) + 1;
    const Snapshot now = Take();
    // The bar after the one a span starts in, and the bar its end falls in.
    const auto barAfterStart = [&](const Sounding& span) { return BarAndTick(span.start).first + 1; };
    const auto endBar = [&](const Sounding& span) { return BarAndTick(span.start + span.length).first; };
    std::vector<Sounding> held;
    for (const Sounding& span : now.spans)
        if (span.length > 0 && barAfterStart(span) <= endBar(span))
            held.push_back(span);
    if (edit.group && !held.empty()) {
        // A bar line after the span's start and by its end.
        const Sounding& span = held[edit.target % held.size()];
        const int first = barAfterStart(span);
        const int last = std::min(bars + 1, endBar(span));
        if (first <= last)
            before = first + static_cast<int>(edit.press % static_cast<unsigned>(last - first + 1));
    }
    return AddMeasuresBefore(before, edit.count, edit.up, aim);
}

std::string EditCheck::AddMeasuresBefore(int before, int count, bool up, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const Snapshot now = Take();
    // As the dialog says it: before the bar, after the one before it, or
    // at the end.
    const bool atEnd = before > bars;
    const bool after = !atEnd && before > 1 && up;
    const int position = atEnd && up ? CAddMeasuresDlg::POSITION_AT_END
                         : after || atEnd  ? CAddMeasuresDlg::POSITION_AFTER
                                           : CAddMeasuresDlg::POSITION_BEFORE;
    const int measure = position == CAddMeasuresDlg::POSITION_BEFORE ? before : before - 1;
    aim.insertedAt = BarStart(before);
    aim.insertedAtTheEnd = atEnd;
    for (const Placed& placed : now.placed)
        if (placed.sound.start < aim.insertedAt && placed.from >= aim.insertedAt)
            aim.insertedEarly.push_back(placed.sound.start);
    // The later note of a tie the user made counts too: it sounds nothing
    // of its own (Tie Notes gave its length to the first), but stands where
    // it was struck, shown after the bar line, and a mark placed on it goes
    // with it.
    for (ECBase* found : doc_support::FindEvents(Staff(), ET_NOTE)) {
        auto* note = static_cast<ECNote*>(found);
        const int struck = Ticks(note->GetTime());
        if (GetPlayedKey(note) <= 0 && struck < aim.insertedAt && NotatedStart(note) >= aim.insertedAt)
            aim.insertedEarly.push_back(struck);
    }
    // A tie the user made over the bar line (Tie Notes from a note shown
    // before it to one shown from it, the ties before it the user's too)
    // goes with its notes: the first sounds on over the new measures.
    CTie ties;
    for (ECNote* head : PlayedNotes()) {
        if (ShownSpan(head).first >= aim.insertedAt || ties.FindTieParent(head, TIE_BACKWARD))
            continue;
        for (ECNote* note = head; ECTie* tie = ties.FindTieParent(note, TIE_FORWARD);) {
            note = ties.FindNoteChild(tie, TIE_FORWARD);
            if (!tie->IsPlaced() || !note || note == head)
                break;
            if (NotatedStart(note) >= aim.insertedAt) {
                aim.insertedHeldOn.push_back(SoundOf(head));
                break;
            }
        }
    }

    ToolView::AddMeasures(count, position, measure);
    // The new bars take the meter in force where they stand, which may be
    // another than the opening one.
    aim.insertedLength = BarStart(before + count) - aim.insertedAt;
    static const char* const kWhere[] = {"before", "after", "at the end, after"};
    return "add " + std::to_string(count) + " measure(s) " + kWhere[position] + " bar " +
           std::to_string(position == CAddMeasuresDlg::POSITION_AT_END ? bars : measure) + " (at " +
           std::to_string(aim.insertedAt) + ")";
}

}  // namespace edit_check
