// The edit checker's marks on notes struck before their bar and on tied
// parts: placed once the piece is notated, taken with what stands, and
// looked for after each edit (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

#include <algorithm>
#include <map>

namespace edit_check {

namespace {

// The marks a staff holds that stand on notes by their time.
constexpr int kStaffMarkTypes[] = {ET_DYNAMIC, ET_PEDAL, ET_LYRIC, ET_TEXT};

}  // namespace

// ---- placed once the piece is notated -------------------------------------------------------------

void EditCheck::MarkEarlyNotes() {
    // Each bar's first note, where it is struck before the bar line.
    std::vector<int> bars;
    for (ECNote* note : PlayedNotes()) {
        const int shown = NotatedStart(note);
        const auto [number, tick] = BarAndTick(shown);
        if (shown > 0 && tick == 0 && Ticks(note->GetTime()) < shown &&
            std::find(bars.begin(), bars.end(), number) == bars.end())
            bars.push_back(number);
    }
    static constexpr UINT kButtons[] = {kForteButton, kLyricButton, kTextButton, kPedalButton};
    size_t turn = 0;
    for (int number : bars) {
        if (!OnPage(number))
            continue;
        const UINT button = kButtons[turn++ % std::size(kButtons)];
        palette.Choose(main, document, button);
        Click(BetweenStaves(number, 0));
        if (button == kPedalButton)
            Click(BetweenStaves(number, TICKS));   // its end, on beat 2
        Settle();
        if (button == kLyricButton)
            TypeSyllable();
        BackToSelect();
    }
}

void EditCheck::TrillOnATiedPart() {
    for (ECBase* found : doc_support::FindEvents(Staff(), ET_NOTE)) {
        auto* note = static_cast<ECNote*>(found);
        ECNote* head = CTie().GetHeadOfTie(note);
        if (GetPlayedKey(note) >= 0 || !head || head == note || notation_dump::ParentOfType(note, ET_CHORD) ||
            notation_dump::ParentOfType(head, ET_CHORD) || note->GetDescendant(ET_TRILL, 1))
            continue;
        auto* trill = new ECTrill(0);
        trill->SetTime(note->GetTime());
        trill->SetVoiceTrack(note->GetVoiceTrack());
        (new CCAddNoteModifier(trill, note))->Apply(performance);
        Settle();
        return;
    }
}

// ---- what stands ----------------------------------------------------------------------------------

void EditCheck::TakeStaffMarks(Snapshot& shot) {
    const std::vector<ECNote*> notes = PlayedNotes();
    std::set<ECBase*> seen;
    for (int type : kStaffMarkTypes)
        for (ECBase* mark : doc_support::FindEvents(Staff(), type)) {
            if (!mark->GetTime() || !seen.insert(mark).second)
                continue;
            const Sounding sound{type, Ticks(mark->GetTime()), Ticks(mark->GetDuration()), 0};
            shot.staffMarks.push_back(sound);
            // A note struck at its time that the page shows at the next bar
            // line.
            for (ECNote* note : notes) {
                const int shown = NotatedStart(note);
                if (Ticks(note->GetTime()) == sound.start && shown > sound.start &&
                    BarAndTick(shown).second == 0) {
                    shot.earlyMarks.push_back({sound, shown, shown, 0});
                    break;
                }
            }
        }
    std::sort(shot.staffMarks.begin(), shot.staffMarks.end());
}

// ---- the checks -----------------------------------------------------------------------------------

void EditCheck::CheckMarksOnEarlyNotes(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    std::vector<Sounding> marks = after.staffMarks;
    const int from = aim.removedFrom, to = aim.removedTo;
    for (const Placed& early : before.earlyMarks) {
        // Where it stands once a run is removed: with its note, judged by
        // where the page shows the note.
        int start = early.sound.start;
        if (from >= 0) {
            if (early.from >= to)
                start = std::max(0, PastTheRun(start, early.from, aim));
            else if (early.from >= from)
                continue;   // the note's bar went, and the mark with it
        }
        // And once measures are added: from the bar line on, it moves with
        // its note by their length.
        if (aim.insertedAt >= 0 && early.from >= aim.insertedAt)
            start += aim.insertedLength;
        const auto there = std::find_if(marks.begin(), marks.end(), [&](const Sounding& mark) {
            return mark.kind == early.sound.kind && mark.start == start;
        });
        EXPECT_TRUE(there != marks.end())
            << "the mark " << Show(early.sound) << " (type/start/length) on a note struck before its bar, shown at "
            << early.from << ", no longer stands "
            << (start == early.sound.start ? "at its time" : "with its note (at " + std::to_string(start) + ")") << "; "
            << Listed(after.staffMarks, early.sound.kind);
        if (there != marks.end())
            marks.erase(there);
    }
}

bool EditCheck::TiedPartStillSounds(const Snapshot& before, const Snapshot& after, const Sounding& mark,
                                    const std::vector<Sounding>& heads, const Aim& aim, int* mostInOneVoice) {
    // The chains the mark stood on, none of whose heads the page showed at
    // the mark: it stood on their tied parts.
    std::vector<const Placed*> chains;
    for (const Sounding& head : heads) {
        const Placed* placed = PlaceOf(before, head);
        if (!placed || placed->from == mark.start)
            return false;
        chains.push_back(placed);
    }
    if (chains.empty())
        return false;
    Sounding at = mark;
    if (!AfterRemoval(at, aim, false))
        return false;
    // Each chain the edit did not aim at, as a removed run leaves it, still
    // shown over the mark's place; how many of them in each voice.
    std::map<int, int> inVoice;
    for (const Placed* chain : chains) {
        if (std::find(aim.notes.begin(), aim.notes.end(), chain->sound) != aim.notes.end())
            return false;
        const std::vector<Sounding> leaves = RemovalLeaves(*chain, aim);
        const auto over = std::find_if(after.placed.begin(), after.placed.end(), [&](const Placed& now) {
            return std::find(leaves.begin(), leaves.end(), now.sound) != leaves.end() && now.from < at.start &&
                   at.start < now.to;
        });
        if (over == after.placed.end())
            return false;
        ++inVoice[over->voice];
    }
    if (mostInOneVoice)
        *mostInOneVoice = std::max_element(inVoice.begin(), inVoice.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->second;
    return true;
}

}  // namespace edit_check
