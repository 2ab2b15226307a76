// The edit checker's ties: Edit > Tie Notes over two notes the page shows
// one after the other in one key, the measure edits and drags aimed at the
// tie after it, and what the palette's Triplet may strike
// (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

#include "notation/tools/tiecursor.h"

namespace edit_check {

std::string EditCheck::TieNotes(const Edit& edit, Aim& aim) {
    lastTie.reset();
    // The pairs the tie tool joins: one key, one track, the second shown
    // where the first ends, the first starting no tie yet (the tool's own
    // rule, so that no refusal stops the run with its message).
    const std::vector<ECNote*> notes = PlayedNotes();
    std::vector<std::pair<ECNote*, ECNote*>> pairs;
    CTieCursor tool(view, nullptr);
    for (size_t i = 0; i < notes.size(); ++i)
        for (size_t j = 0; j < notes.size(); ++j) {
            if (i == j || GetPlayedKey(notes[i]) != GetPlayedKey(notes[j]) ||
                NotatedStart(notes[j]) <= NotatedStart(notes[i]))
                continue;
            MCEventList pair;
            pair.AddTail(notes[i]);
            pair.AddTail(notes[j]);
            if (tool.FilterSelection(pair) && pair.GetHead() == notes[i] && pair.GetTail() == notes[j])
                pairs.emplace_back(notes[i], notes[j]);
        }
    if (pairs.empty()) {
        aim.skipped = true;
        return "skip tie notes: no two notes of one key shown one after the other";
    }
    const auto [first, second] = pairs[edit.pick % pairs.size()];
    const int shownFrom = ShownSpan(first).first;
    const int shownTo = ShownSpan(second).second;
    const std::string text = "tie notes " + Describe(first) + " and " + Describe(second);
    aim.notes.push_back(SoundOf(first));
    aim.notes.push_back(SoundOf(second));
    Select({first, second});
    view->SendMessage(WM_COMMAND, ID_NOTES_TIE);
    Settle();
    // The first note is the tie's head now, shown from where it was shown
    // to where the second ended.
    const std::vector<ECNote*> now = PlayedNotes();
    if (std::find(now.begin(), now.end(), first) == now.end()) {
        ADD_FAILURE() << "after " << text << " the first note no longer sounds";
        return text;
    }
    const auto [from, to] = ShownSpan(first);
    EXPECT_TRUE(from == shownFrom && to >= shownTo)
        << "after " << text << " the tie's head " << Describe(first) << " is shown " << from << " to " << to
        << "; the two notes were shown " << shownFrom << " to " << shownTo;
    lastTie = SoundOf(first);
    return text;
}

std::string EditCheck::AfterTie(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    const auto head = lastTie ? std::find_if(notes.begin(), notes.end(),
                                             [&](ECNote* note) { return SoundOf(note) == *lastTie; })
                              : notes.end();
    lastTie.reset();
    if (head == notes.end()) {
        aim.skipped = true;
        return "skip after tie: no tie stands";
    }
    const auto [from, to] = ShownSpan(*head);
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int headBar = BarAndTick(from).first;
    const int tailBar = BarAndTick(to - 1).first;
    const std::string on = " (the tie from " + Describe(*head) + ", shown " + std::to_string(from) + " to " +
                           std::to_string(to) + ")";
    switch (edit.after) {
    case 0:
        // A bar added at a bar line the tie is held over, else before it.
        return AddMeasuresBefore(tailBar > headBar ? headBar + 1 : headBar, 1, edit.up, aim) + on;
    case 1:
        // A bar removed before the tie, else after it.
        if (bars < 3) {
            aim.skipped = true;
            return "skip after tie: the piece keeps two bars" + on;
        }
        if (headBar > 1)
            return RemoveMeasuresFrom(headBar - 1, 1, aim) + on;
        if (tailBar < bars)
            return RemoveMeasuresFrom(tailBar + 1, 1, aim) + on;
        aim.skipped = true;
        return "skip after tie: the tie fills the piece" + on;
    default: {
        // The tie's head dragged.
        Edit drag = edit;
        drag.kind = EditKind::DRAG;
        drag.group = false;
        drag.pick = static_cast<unsigned>(head - notes.begin());
        return Drag(drag, aim) + on;
    }
    }
}

void EditCheck::CheckStrikes(const Aim& aim) {
    if (aim.struckBefore.empty() || !On(kStruckOnce))
        return;
    std::map<int, int> struck;
    for (ECNote* note : PlayedNotes())
        if (Ticks(note->GetDuration()) > 0)
            ++struck[GetPlayedKey(note)];
    for (const auto& [key, times] : struck) {
        const auto was = aim.struckBefore.find(key);
        const int before = was == aim.struckBefore.end() ? 0 : was->second;
        std::string sounds;
        for (ECNote* note : PlayedNotes())
            if (GetPlayedKey(note) == key)
                sounds += " " + Describe(note);
        EXPECT_LE(times, before) << "after the palette's Triplet key " << key << " is struck " << times
                                 << " time(s), " << before << " before:" << sounds;
    }
}

}  // namespace edit_check
