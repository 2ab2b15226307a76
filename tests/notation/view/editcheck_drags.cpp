// The edit checker's drags and pastes, through the window
// (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

// ---- the edits ------------------------------------------------------------------------------------

std::string EditCheck::Apply(const Edit& edit, Aim& aim) {
    std::string done;
    switch (edit.kind) {
    case EditKind::DRAG:
    case EditKind::DRAG_IN_PLACE:
    case EditKind::DRAG_A_STEP:
    case EditKind::DRAG_ONTO: done = Drag(edit, aim); break;
    case EditKind::PASTE:
    case EditKind::PASTE_AT_END: done = Paste(edit, aim); break;
    case EditKind::DELETE_NOTE: done = DeleteNote(edit, aim); break;
    case EditKind::TRANSPOSE: done = Transpose(edit, aim); break;
    case EditKind::ADD_TO_CHORD: done = AddToChord(edit, aim); break;
    case EditKind::PLACE_REST: done = PlaceRest(edit, aim); break;
    case EditKind::DELETE_REST: done = DeleteRest(edit, aim); break;
    case EditKind::DELETE_TEMPO: done = DeleteTempo(edit, aim); break;
    case EditKind::PLACE_TEMPO: done = PlaceTempo(edit, aim); break;
    case EditKind::REMOVE_MEASURES: done = RemoveMeasures(edit, aim); break;
    case EditKind::ADD_MEASURES: done = AddMeasures(edit, aim); break;
    case EditKind::TUPLET: done = Tuplet(edit, aim); break;
    case EditKind::DOT: done = Dot(edit, aim); break;
    case EditKind::PLACE_MARK: done = PlaceMark(edit, aim); break;
    case EditKind::SLUR_NOTES: done = Slur(edit, aim); break;
    case EditKind::SECOND_VOICE: done = SecondVoice(edit, aim); break;
    case EditKind::SLUR_STAVES: done = SlurBothStaves(edit, aim); break;
    case EditKind::TYPE_LYRICS: done = TypeLyrics(edit, aim); break;
    case EditKind::RECORD_EDITS: done = RecordEdits(edit, aim); break;
    case EditKind::TIE_NOTES: done = TieNotes(edit, aim); break;
    case EditKind::AFTER_TIE: done = AfterTie(edit, aim); break;
    }
    Redraw();
    return done;
}

std::pair<std::string, std::vector<Sounding>> EditCheck::EditOnce(const Piece& piece, Edit edit, int key) {
    if (!Open(piece))
        return {"the piece did not open", {}};
    const std::vector<ECNote*> notes = PlayedNotes();
    const auto aimed = std::find_if(notes.begin(), notes.end(), [&](ECNote* note) { return GetPlayedKey(note) == key; });
    if (aimed == notes.end())
        return {"no note of key " + std::to_string(key), {}};
    edit.pick = static_cast<unsigned>(aimed - notes.begin());
    Aim aim;
    const std::string done = Apply(edit, aim);
    std::vector<Sounding> after;
    if (!aim.skipped)
        for (ECNote* note : PlayedNotes())
            after.push_back(SoundOf(note));
    return {done, after};
}

std::string EditCheck::Drag(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip drag: no notes";
    }
    ECNote* pressed = notes[edit.pick % notes.size()];
    std::vector<ECNote*> group = {pressed};
    if (edit.group) {
        group = ChordOf(pressed);
        if (group.size() == 1) {
            const auto next = std::find(notes.begin(), notes.end(), pressed) + 1;
            if (next != notes.end())
                group.push_back(*next);
        }
    }
    struct ScrolledBack {
        EditCheck& check;
        CSize by;
        ~ScrolledBack() { check.ScrollBack(by); }
    } back{*this, ScrollToShow(pressed)};
    // Only where a press takes the note itself: elsewhere on its head a
    // neighbour, a tie or a stem is what the press would drag.
    const std::vector<CPoint> points = PressPoints(pressed);
    if (points.empty()) {
        aim.skipped = true;
        return "skip drag: no point of " + Describe(pressed) + "'s head takes it";
    }
    const CPoint press = points[edit.press % points.size()];
    CSize travel(edit.travelX, edit.travelY);
    std::string onto;
    if (edit.kind == EditKind::DRAG_ONTO) {
        CPoint target;
        if (!OntoTarget(edit, pressed, target, onto)) {
            aim.skipped = true;
            return "skip drag onto: " + onto;
        }
        travel = target - HeadPoint(pressed);
    } else if (edit.kind == EditKind::DRAG_IN_PLACE) {
        travel = CSize(0, 0);
        aim.noTravel = true;
    } else if (edit.kind == EditKind::DRAG_A_STEP) {
        // A staff step: from G4's line to A4's space, at the note's place.
        const auto [bar, tick] = BarAndTick(Ticks(pressed->GetTime()));
        if (!OnPage(bar)) {
            aim.skipped = true;
            return "skip drag a step: " + Describe(pressed) + " sounds in bar " + std::to_string(bar) +
                   ", not on the page";
        }
        const int step = PitchPoint(bar, tick, 69).y - PitchPoint(bar, tick, 67).y;
        travel = CSize(0, edit.up ? step : -step);
        aim.noTravelInTime = true;
        // A note moved in pitch only stays in the chord the page shows it in.
        if (ECBase* chord = notation_dump::ParentOfType(pressed, ET_CHORD))
            for (ECNote* mate : PlayedNotes())
                if (notation_dump::ParentOfType(mate, ET_CHORD) == chord &&
                    std::find(group.begin(), group.end(), mate) == group.end())
                    aim.chordMates.push_back(SoundOf(mate));
    }
    // The tools place a drop from the staff measure under the pressed
    // note's moved place; one beyond every measure's reach (far below or
    // above the staff) places nothing.
    if (!InReach(HeadPoint(pressed) + travel)) {
        aim.skipped = true;
        return "skip drag: " + Describe(pressed) + " moved by (" + std::to_string(travel.cx) + "," +
               std::to_string(travel.cy) + ") is beyond the staff's reach";
    }
    std::ostringstream text;
    text << KindName(edit.kind) << " of";
    std::vector<ECBase*> selection;
    for (ECNote* note : group) {
        text << " " << Describe(note);
        aim.notes.push_back(SoundOf(note));
        selection.push_back(note);
    }
    if (group.size() == ChordOf(pressed).size() && group.size() > 1) {
        // The chord's marks go with it.
        ECBase* chord = notation_dump::ParentOfType(pressed, ET_CHORD);
        aim.marks.push_back({-1, NotatedStart(chord ? chord : pressed), 0, 0});
    }
    LoneNotesTakeTheirMarks(group, aim);
    aim.dragged = true;
    text << " pressed on " << Describe(pressed) << " at (" << press.x - HeadPoint(pressed).x << ","
         << press.y - HeadPoint(pressed).y << ") from its middle, travel (" << travel.cx << "," << travel.cy
         << "), drift " << edit.drift << onto;
    Select(selection);
    const CPoint target = press + travel;
    CDragScript drag;
    drag.Move(view, CPoint(press.x + edit.drift, press.y), MK_LBUTTON);
    drag.Move(view, CPoint(target.x + edit.drift, target.y), MK_LBUTTON);
    drag.Move(view, target, MK_LBUTTON);
    drag.Drop();
    Press(press);
    Release(press);
    Settle();
    return text.str();
}

bool EditCheck::OntoTarget(const Edit& edit, ECNote* pressed, CPoint& target, std::string& where) {
    const std::vector<ECNote*> notes = PlayedNotes();
    // Times where the page shows them: a note is aimed at where it is seen.
    const int from = NotatedStart(pressed);
    int at = -1;
    int key = GetPlayedKey(pressed);
    switch (edit.target % 4) {
    case 0:
    case 1: {
        // Onto the start of a note of another time, a longer one where there is one.
        std::vector<ECNote*> others, longer;
        for (ECNote* note : notes)
            if (NotatedStart(note) != from && (GetPlayedKey(note) >= kLowestTreble) == (key >= kLowestTreble)) {
                others.push_back(note);
                if (Ticks(note->GetDuration()) > Ticks(pressed->GetDuration()))
                    longer.push_back(note);
            }
        const std::vector<ECNote*>& among = longer.empty() ? others : longer;
        if (among.empty()) {
            where = "no note at another time";
            return false;
        }
        ECNote* onto = among[(edit.target / 4) % among.size()];
        at = NotatedStart(onto);
        key = GetPlayedKey(onto) + (edit.up ? 2 : -3);
        where = ", onto " + Describe(onto);
        break;
    }
    case 2: {
        // Into a note held past the next eighth, an eighth or more after its start.
        std::vector<std::pair<ECNote*, int>> inside;
        for (ECNote* note : notes)
            for (int into = TICKS / 2; into < Ticks(note->GetDuration()); into += TICKS / 2)
                if (NotatedStart(note) + into != from)
                    inside.emplace_back(note, into);
        if (inside.empty()) {
            where = "no note held past an eighth";
            return false;
        }
        const auto& [into, by] = inside[(edit.target / 4) % inside.size()];
        at = NotatedStart(into) + by;
        key = GetPlayedKey(into) + (edit.up ? 3 : -2);
        where = ", " + std::to_string(by) + " into " + Describe(into);
        break;
    }
    default:
        at = LastBeat(edit.up);
        where = ", onto the last beats";
        break;
    }
    if (at == from) {
        where = "the note stands there";
        return false;
    }
    const auto [bar, tick] = BarAndTick(at);
    const auto [pressedBar, pressedTick] = BarAndTick(from);
    if (!OnPage(bar) || !OnPage(pressedBar)) {
        where = "bar " + std::to_string(OnPage(bar) ? pressedBar : bar) + " is not on the page";
        return false;
    }
    // A key the staff gives no degree of its own there is aimed at the
    // degree a sharp writes it on, the one under it.
    key = KeyOnADegree(bar, tick, key, -1);
    // The head's offset from its beat and from its degree's height kept.
    const CPoint head = HeadPoint(pressed);
    const CPoint own = SpelledPoint(pressedBar, pressedTick, pressed);
    const CPoint there = PitchPoint(bar, tick, key);
    target = CPoint(there.x + head.x - own.x, there.y + head.y - own.y);
    where += " (to " + std::to_string(at) + " key " + std::to_string(key) + ")";
    return true;
}

std::string EditCheck::Paste(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.size() < 2) {
        aim.skipped = true;
        return "skip paste: too few notes";
    }
    ECNote* source = notes[edit.pick % notes.size()];
    std::vector<ECNote*> copied = edit.group ? ChordOf(source) : std::vector<ECNote*>{source};
    // Onto the start of another note or chord, where the page shows it.
    std::vector<int> starts;
    for (ECNote* note : notes)
        if (NotatedStart(note) != NotatedStart(source))
            starts.push_back(NotatedStart(note));
    if (starts.empty()) {
        aim.skipped = true;
        return "skip paste: one time only";
    }
    const int at = edit.kind == EditKind::PASTE_AT_END ? LastBeat(edit.up) : starts[edit.target % starts.size()];
    std::ostringstream text;
    text << "paste of";
    std::vector<ECBase*> selection;
    for (ECNote* note : copied) {
        text << " " << Describe(note);
        selection.push_back(note);
    }
    // What the paste lands on, shown as it sounds, is shown so after it;
    // a key the paste strikes again there is one note with it (below).
    for (ECNote* note : notes) {
        const bool struckAgain = std::any_of(
            copied.begin(), copied.end(), [&](ECNote* pasted) { return GetPlayedKey(pasted) == GetPlayedKey(note); });
        // (A played note struck off the page's place is shown from that
        // place, not as it sounds.)
        if (NotatedStart(note) == at && Ticks(note->GetTime()) == at && ShownAsPlayed(note) && !struckAgain)
            aim.shownAsPlayed.push_back(SoundOf(note));
    }
    // What sounds there in the copied keys may merge with what is pasted.
    for (ECNote* note : notes)
        for (ECNote* pasted : copied)
            if (GetPlayedKey(note) == GetPlayedKey(pasted) && note != pasted)
                aim.notes.push_back(SoundOf(note));
    const auto [bar, tick] = BarAndTick(at);
    if (!OnPage(bar)) {
        aim.skipped = true;
        return "skip paste: bar " + std::to_string(bar) + " is not on the page";
    }
    text << " at " << at << " (bar " << bar << ")";
    // The pointer at the beat, on a line no head there stands near (a
    // click on a head would select it).
    int height = 64;   // E4
    for (ECNote* note : notes)
        if (Ticks(note->GetTime()) <= at && at < Ticks(note->GetTime()) + Ticks(note->GetDuration()) &&
            std::abs(GetPlayedKey(note) - height) < 5)
            height = 79;   // G5
    Select(selection);
    CtrlKey('C');
    PlainClick(PitchPoint(bar, tick, height));
    CtrlKey('V');
    return text.str();
}

}  // namespace edit_check
