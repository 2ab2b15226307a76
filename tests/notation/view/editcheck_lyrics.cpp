// The edit checker's syllables typed with the lyric tool, stepping with
// Space from a note or a chord to the next stop the page shows, and where
// they stand after it (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

namespace {

// The notes, chords and rests of the staff, each once.
std::vector<ECBase*> Stops(ECBase* staff) {
    std::vector<ECBase*> stops;
    for (int type : {ET_NOTE, ET_CHORD, ET_REST})
        for (ECBase* stop : doc_support::FindEvents(staff, type))
            if (stop->GetTime() && std::find(stops.begin(), stops.end(), stop) == stops.end())
                stops.push_back(stop);
    return stops;
}

}  // namespace

std::string EditCheck::TypeLyrics(const Edit& edit, Aim& aim) {
    // Under a chord the page shows, where there is one.
    std::vector<ECNote*> notes = PlayedNotes();
    std::vector<ECNote*> inChords;
    for (ECNote* note : notes)
        if (ChordOf(note).size() > 1)
            inChords.push_back(note);
    const std::vector<ECNote*>& among = inChords.empty() ? notes : inChords;
    if (among.empty()) {
        aim.skipped = true;
        return "skip type lyrics: no notes";
    }
    ECNote* under = among[edit.pick % among.size()];
    const auto [bar, tick] = BarAndTick(NotatedStart(under));
    if (!OnPage(bar)) {
        aim.skipped = true;
        return "skip type lyrics: bar " + std::to_string(bar) + " is not on the page";
    }
    std::string text = "lyric tool under " + Describe(under) + ", typed";
    palette.Choose(main, document, kLyricButton);
    Click(BetweenStaves(bar, tick));
    Settle();
    static const char* const kSyllables[] = {"la", "li", "lo"};
    for (size_t i = 0; i < std::size(kSyllables); ++i) {
        auto* tool = dynamic_cast<CLyricCursor*>(view->GetMusicCursor());
        CLyricEdit* box = tool ? tool->GetEditBox() : nullptr;
        auto* field = box ? qobject_cast<QLineEdit*>(box->GetWidget()) : nullptr;
        if (!field || !box->IsWindowVisible())
            break;
        const std::string syllable = kSyllables[i] + std::to_string(syllablesTyped);
        field->clear();
        QTest::keyClicks(field, syllable.c_str());
        QTest::keyClick(field, i + 1 < std::size(kSyllables) ? Qt::Key_Space : Qt::Key_Return);
        Settle();
        aim.typed.push_back(syllable);
        text += " \"" + syllable + "\"" + (i + 1 < std::size(kSyllables) ? " Space" : " Return");
    }
    ++syllablesTyped;
    BackToSelect();
    if (aim.typed.empty()) {
        aim.skipped = true;
        return "skip type lyrics: the lyric tool opened no box under " + Describe(under);
    }
    return text;
}

void EditCheck::CheckTyped(const Aim& aim) {
    if (aim.typed.empty())
        return;
    const std::vector<ECBase*> stops = Stops(Staff());
    // The stops the page shows, each time once.
    std::set<int> shown;
    for (ECBase* stop : stops)
        shown.insert(NotatedStart(stop));
    std::vector<ECBase*> lyrics = doc_support::FindEvents(Staff(), ET_LYRIC);
    std::optional<int> previous;
    for (const std::string& syllable : aim.typed) {
        const auto found = std::find_if(lyrics.begin(), lyrics.end(), [&](ECBase* lyric) {
            auto* typed = dynamic_cast<ECLyric*>(lyric);
            return typed && typed->GetText() == syllable;
        });
        if (found == lyrics.end()) {
            ADD_FAILURE() << "the syllable \"" << syllable << "\" typed is not in the piece";
            return;
        }
        const MCTime& time = *(*found)->GetTime();
        const int at = Ticks(&time);
        // Its stop: what is struck at its time, where the page shows it.
        // The very time first, as the page places a syllable: the second
        // eighth of a triplet (85 1/3 ticks) is another stop than a note
        // struck at tick 85; else what is struck at its tick.
        std::optional<int> stop;
        for (const bool exact : {true, false}) {
            for (ECBase* each : stops)
                if (exact ? *each->GetTime() == time : Ticks(each->GetTime()) == at)
                    stop = stop ? std::min(*stop, NotatedStart(each)) : NotatedStart(each);
            if (stop)
                break;
        }
        if (!stop) {
            ADD_FAILURE() << "the syllable \"" << syllable << "\" stands at " << at
                          << ", where no note, chord or rest is struck";
            return;
        }
        if (previous) {
            const auto next = shown.upper_bound(*previous);
            // Space after the piece's last stop goes back to its first.
            const int wanted = next == shown.end() ? *shown.begin() : *next;
            EXPECT_EQ(*stop, wanted) << "the syllable \"" << syllable << "\" typed after Space stands at " << at
                                     << " on the stop the page shows at " << *stop << "; the stop after the one before ("
                                     << *previous << ") is at " << wanted;
            if (*stop != wanted || wanted < *previous)
                return;
        }
        previous = stop;
    }
}

}  // namespace edit_check
