// The edit checker's palette Dot: where it aims, what it promises and the
// check of the value the page shows after it (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

namespace {

constexpr int kEighth = TICKS / 2;

}  // namespace

ECNote* EditCheck::DotTarget(const Edit& edit, const std::vector<ECNote*>& notes) {
    if (edit.group) {
        // The commonest use of the Dot: the first of two eighths.
        std::set<int> starts;
        for (ECNote* note : notes)
            starts.insert(NotatedStart(note));
        std::vector<ECNote*> eighths;
        for (ECNote* note : notes) {
            const auto [from, to] = ShownSpan(note);
            if (to - from == kEighth && starts.count(to))
                eighths.push_back(note);
        }
        if (!eighths.empty())
            return eighths[edit.target % eighths.size()];
    }
    return notes[edit.pick % notes.size()];
}

void EditCheck::AimDot(ECBase* parent, Aim& aim) {
    if (!parent)
        return;
    // The struck notes of the note or the chord the tool takes.
    std::vector<ECNote*> struck;
    for (ECNote* note : PlayedNotes()) {
        const bool taken = note == parent || (parent->GetClassType() == ET_CHORD &&
                                              notation_dump::ParentOfType(note, ET_CHORD) == parent);
        if (taken && Ticks(note->GetDuration()) > 0)
            struck.push_back(note);
    }
    // A tuplet's note is dotted inside its group, by its played length.
    if (struck.empty() || std::any_of(struck.begin(), struck.end(), [](ECNote* note) {
            return notation_dump::ParentOfType(note, ET_TUPLET) != nullptr;
        }))
        return;
    int shortest = INT_MAX;
    for (ECNote* note : struck) {
        const auto [from, to] = ShownSpan(note);
        shortest = std::min(shortest, to - from);
        aim.dotted.push_back(SoundOf(note));
    }
    aim.dottedFrom = ShownSpan(struck.front()).first;
    aim.dottedValue = shortest * 3 / 2;
}

// (j) The page shows every note the Dot lengthened from where it showed it,
// at the dotted value of what it showed (a chord's notes alike), none of
// them sounding shorter; or nothing changed at all, in the sound or on the
// page (no voice had room for it, or no length shows the value: finer than
// the notation's grid).
void EditCheck::CheckDotted(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    if (aim.dottedValue == 0)
        return;
    if (before.notes == after.notes && before.placed == after.placed)
        return;
    std::string asked;
    for (const Sounding& note : aim.dotted)
        asked += " " + Show(note);
    EXPECT_EQ(aim.dottedValue % kResolution, 0)
        << "the Dot on" << asked << " changed the piece, though its dotted value (" << aim.dottedValue
        << " ticks) is finer than the notation's grid";
    std::vector<Placed> left = after.placed;
    for (const Sounding& note : aim.dotted) {
        const auto shown = std::find_if(left.begin(), left.end(), [&](const Placed& placed) {
            return placed.sound.kind == note.kind && placed.sound.start == note.start &&
                   placed.sound.length >= note.length && placed.from == aim.dottedFrom &&
                   placed.to - placed.from == aim.dottedValue;
        });
        if (shown != left.end()) {
            left.erase(shown);
            continue;
        }
        std::string now;
        for (const Placed& placed : after.placed)
            if (placed.sound.kind == note.kind && placed.sound.start == note.start)
                now += " " + Show(placed.sound) + " shown " + std::to_string(placed.from) + "-" +
                       std::to_string(placed.to);
        ADD_FAILURE() << "after the Dot on" << asked << ", " << Show(note) << " is not shown from "
                      << aim.dottedFrom << " for the dotted value " << aim.dottedValue << ", sounding no shorter; now:"
                      << now;
    }
}

}  // namespace edit_check
