// The edit checker's edits that place marks and voices: a forte or a
// syllable from the palette, Slur Notes, a voice from the Inspector
// (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

#include "notation/pages/notepages.h"

#include <QListWidget>

namespace edit_check {

CPoint EditCheck::BetweenStaves(int bar, int tick) {
    const int x = BeatTop(bar, tick).x;
    auto* display = dynamic_cast<DCctMeasure*>(Measure(bar)->GetData(DK_NOTATION, 0));
    const CRect frame = FrameOf(Measure(bar));
    // The treble's bottom line (E4) and the bass's top line (A3), each
    // where the measure reads that key in its own staff's voices.
    int upper = INT_MIN, lower = INT_MAX;
    for (int y = frame.top - frame.Height(); display && y <= frame.bottom + frame.Height(); ++y) {
        UINT voice = CCantrel::VOICE_ALL;
        const int pitch = display->GetMidiPitchForYPosition(CPoint(x, y), voice);
        if (pitch == 64 && voice < 4)
            upper = y;
        if (pitch == 57 && voice >= 4 && lower == INT_MAX)
            lower = y;
    }
    if (upper == INT_MIN || lower == INT_MAX || lower == upper)
        return PitchPoint(bar, tick, 55);   // one staff: under it
    return ToDevice(CPoint(x, (upper + lower) / 2));
}

void EditCheck::TypeSyllable() {
    // The box opens at the note nearest the click: a syllable typed, Enter.
    auto* tool = dynamic_cast<CLyricCursor*>(view->GetMusicCursor());
    CLyricEdit* box = tool ? tool->GetEditBox() : nullptr;
    auto* field = box ? qobject_cast<QLineEdit*>(box->GetWidget()) : nullptr;
    if (field && box->IsWindowVisible()) {
        field->clear();
        QTest::keyClicks(field, "la");
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
    }
}

std::string EditCheck::PlaceMark(const Edit& edit, Aim& aim) {
    const int bars = Conductor()->GetMaxMeasureNumber();
    const int bar = static_cast<int>(edit.target % static_cast<unsigned>(bars)) + 1;
    const int beats = std::max(1, BarLength(bar) / TICKS);
    const int beat = static_cast<int>(edit.pick % static_cast<unsigned>(beats));
    const bool lyric = edit.up;
    const int type = lyric ? ET_LYRIC : ET_DYNAMIC;
    const std::vector<ECBase*> had = doc_support::FindEvents(Conductor(), type);
    const CPoint point = BetweenStaves(bar, beat * TICKS);
    palette.Choose(main, document, lyric ? kLyricButton : kForteButton);
    Click(point);
    Settle();
    if (lyric)
        TypeSyllable();
    BackToSelect();
    for (ECBase* mark : doc_support::FindEvents(Conductor(), type))
        if (std::find(had.begin(), had.end(), mark) == had.end() && mark->GetTime()) {
            aim.placedMark = type;
            aim.placedAt = Ticks(mark->GetTime());
        }
    return std::string("palette ") + (lyric ? "lyric" : "forte") + " between the staves at bar " + std::to_string(bar) +
           " beat " + std::to_string(beat + 1) +
           (aim.placedMark ? " (placed at " + std::to_string(aim.placedAt) + ")" : " (nothing placed)");
}

std::string EditCheck::Slur(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    if (notes.empty()) {
        aim.skipped = true;
        return "skip slur notes: no notes";
    }
    // The notes of one hand at a time the page shows and at the next one to
    // three times it shows that hand striking, chords whole.
    ECNote* from = notes[edit.pick % notes.size()];
    const bool treble = GetPlayedKey(from) >= kLowestTreble;
    const auto ofHand = [treble](ECNote* note) { return (GetPlayedKey(note) >= kLowestTreble) == treble; };
    std::set<int> times;
    for (ECNote* note : notes)
        if (ofHand(note) && NotatedStart(note) >= NotatedStart(from))
            times.insert(NotatedStart(note));
    const size_t count = 2 + static_cast<size_t>(edit.value);
    while (times.size() > count)
        times.erase(std::prev(times.end()));
    if (times.size() < 2) {
        aim.skipped = true;
        return "skip slur notes: " + Describe(from) + " is its hand's last";
    }
    std::vector<ECNote*> slurred;
    std::ostringstream text;
    text << "slur notes over";
    for (ECNote* note : notes)
        if (ofHand(note) && times.count(NotatedStart(note))) {
            slurred.push_back(note);
            text << " " << Describe(note);
        }
    SlurNotes(slurred);
    return text.str();
}

std::string EditCheck::SlurBothStaves(const Edit& edit, Aim& aim) {
    const std::vector<ECNote*> notes = PlayedNotes();
    const auto lower = [](ECNote* note) {
        const MCVoiceTrack* word = note->GetVoiceTrack();
        constexpr int kLowerStaffVoice = 4;   // a grand staff's lower staff's first voice
        return word && word->GetVoice() >= kLowerStaffVoice;
    };
    if (notes.empty() || std::none_of(notes.begin(), notes.end(), lower) || std::all_of(notes.begin(), notes.end(), lower)) {
        aim.skipped = true;
        return "skip slur both staves: the piece has one staff";
    }
    // The notes of both hands at a time the page shows and at the next one
    // to three times it shows.
    ECNote* from = notes[edit.pick % notes.size()];
    std::set<int> times;
    for (ECNote* note : notes)
        if (NotatedStart(note) >= NotatedStart(from))
            times.insert(NotatedStart(note));
    const size_t count = 2 + static_cast<size_t>(edit.value);
    while (times.size() > count)
        times.erase(std::prev(times.end()));
    std::vector<ECNote*> slurred;
    for (ECNote* note : notes)
        if (times.count(NotatedStart(note)))
            slurred.push_back(note);
    if (times.size() < 2 || std::none_of(slurred.begin(), slurred.end(), lower) ||
        std::all_of(slurred.begin(), slurred.end(), lower)) {
        aim.skipped = true;
        return "skip slur both staves: from " + Describe(from) + " no two times hold notes of both hands";
    }
    std::ostringstream text;
    for (ECNote* note : slurred)
        text << " " << Describe(note);
    // By the palette's Slur, a rectangle from before the first heads over
    // both staves to past the last, where the notes stand in one system.
    ECBase* firstMeasure = slurred.front()->GetAncestor(ET_MEASURE, -1);
    ECBase* lastMeasure = slurred.back()->GetAncestor(ET_MEASURE, -1);
    const bool oneSystem = firstMeasure && lastMeasure &&
                           PositionOf(firstMeasure).y == PositionOf(lastMeasure).y;
    if (!edit.up || !oneSystem) {
        SlurNotes(slurred);
        return "slur notes over both staves:" + text.str();
    }
    struct ScrolledBack {
        EditCheck& check;
        CSize by;
        ~ScrolledBack() { check.ScrollBack(by); }
    } back{*this, ScrollToShow(slurred.front())};
    CRect heads = FrameOf(slurred.front());
    for (ECNote* note : slurred)
        heads |= FrameOf(note);
    constexpr int kClear = 400;   // view units past the heads, clear of any
    const CPoint corner = ToDevice(CPoint(heads.left - 20, heads.top - kClear));
    const CPoint opposite = ToDevice(CPoint(heads.right + 20, heads.bottom + kClear));
    palette.Choose(main, document, kSlurButton);
    Move(corner);
    Press(corner);
    Move(opposite, MK_LBUTTON);
    Release(opposite);
    Settle();
    BackToSelect();
    return "palette slur by a rectangle over both staves around" + text.str();
}

std::string EditCheck::SecondVoice(const Edit& edit, Aim& aim) {
    // A treble note of the first voice the page shows in a chord.
    std::vector<ECNote*> inChords;
    for (ECNote* note : PlayedNotes()) {
        const MCVoiceTrack* word = note->GetVoiceTrack();
        ECBase* chord = notation_dump::ParentOfType(note, ET_CHORD);
        if (!chord || !word || word->GetVoice() != 0 || GetPlayedKey(note) < kLowestTreble)
            continue;
        int played = 0;
        for (ECNote* mate : PlayedNotes())
            played += notation_dump::ParentOfType(mate, ET_CHORD) == chord;
        if (played > 1)
            inChords.push_back(note);
    }
    if (inChords.empty()) {
        aim.skipped = true;
        return "skip second voice: no chord in the first voice";
    }
    ECNote* note = inChords[edit.pick % inChords.size()];
    const std::string text = "inspector voice 2 for " + Describe(note);
    CPropertiesWnd* window = inspector.Open(main, performance);
    if (!window) {
        ADD_FAILURE() << "the Inspector was not made";
        aim.skipped = true;
        return text;
    }
    // The window the user works in is the active one, whose selection the
    // Inspector shows.
    MCOpusDoc::SetActiveDoc(document);
    Select({note});
    auto* page = page_test::InspectorBeside::Shown<PCctNote>(window);
    CWnd* control = page ? page->GetDlgItem(IDC_NOTE_VOICE) : nullptr;
    auto* list = control ? qobject_cast<QListWidget*>(control->GetWidget()) : nullptr;
    if (!list || list->count() < 2) {
        std::string tabs;
        for (int i = 0; i < window->GetPageCount(); ++i)
            tabs += std::string(" \"") + window->GetPageTitle(i) + "\"";
        ADD_FAILURE() << "the Inspector shows no voice list for " << Describe(note) << "; its tabs:" << tabs;
        aim.skipped = true;
        return text;
    }
    aim.revoiced.push_back(SoundOf(note));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    Settle();
    page_test::InspectorBeside::Apply(*window);
    Settle();
    return text;
}

}  // namespace edit_check
