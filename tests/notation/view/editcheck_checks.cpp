// The edit checker's checks after each edit (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

namespace {

bool Overlap(const Sounding& a, const Sounding& b) {
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

// Whether `note` is a note sent to another voice that holds a note sounding
// with it, or such a note of that voice.
bool InAChosenVoiceWith(const Placed& note, const std::vector<Placed>& placed, const std::vector<Sounding>& revoiced) {
    for (const Sounding& sent : revoiced)
        for (const Placed& there : placed) {
            if (there.sound.kind != sent.kind || there.sound.start != sent.start || there.sound.length != sent.length)
                continue;
            if (note.sound == there.sound)
                return std::any_of(placed.begin(), placed.end(), [&](const Placed& other) {
                    return other.voice == there.voice && other.sound != there.sound &&
                           Overlap(other.sound, there.sound);
                });
            if (note.voice == there.voice && Overlap(note.sound, there.sound))
                return true;
        }
    return false;
}

// Whether `note` (as the page showed it before the edit) shared its voice
// with a note the edit sent to another voice, sounding with it: the voice
// it keeps holds other notes at that time than before.
bool LeftByAChosenNote(const Placed& note, const std::vector<Placed>& before, const std::vector<Sounding>& revoiced) {
    for (const Sounding& sent : revoiced)
        for (const Placed& there : before)
            if (there.sound == Sounding{sent.kind, sent.start, sent.length, there.sound.value} &&
                there.sound != note.sound && there.voice == note.voice && Overlap(note.sound, there.sound))
                return true;
    return false;
}

// Where the page shows the note of `sound`'s key, start and length.
std::vector<Placed>::const_iterator PlacedOf(const Sounding& sound, const std::vector<Placed>& placed) {
    return std::find_if(placed.begin(), placed.end(), [&](const Placed& p) {
        return p.sound.kind == sound.kind && p.sound.start == sound.start && p.sound.length == sound.length;
    });
}

// Whether the page shows `sound` in a voice that holds another note struck
// while it sounds: a note of another length shown with it, or one shown
// starting within its sound. A voice holds no two overlapping notes of
// different lengths: it shows the note at the shorter, or cuts it there.
bool ShortenedByItsVoice(const Sounding& sound, const std::vector<Placed>& placed) {
    const auto it = PlacedOf(sound, placed);
    if (it == placed.end())
        return false;
    return std::any_of(placed.begin(), placed.end(), [&](const Placed& other) {
        if (other.voice != it->voice || other.sound == it->sound)
            return false;
        if (other.from == it->from)
            return other.sound.length != it->sound.length;
        return other.from > it->from && other.from < it->from + it->sound.length;
    });
}

// How far from where the page shows `sound` its voice cuts it: at the
// nearest note of that voice shown starting while it sounds (INT_MAX:
// none). The voice holds no two notes struck apart that overlap, so a
// fresh notation of the same notes cuts it there too; a group pasted or
// dragged by a distance off the notation's grid may round a note struck a
// little after the others into the next place on it, where it cuts the
// others, though it stood in their chord before.
int CutByItsVoice(const Sounding& sound, const std::vector<Placed>& placed) {
    const auto it = PlacedOf(sound, placed);
    int cut = INT_MAX;
    if (it == placed.end())
        return cut;
    for (const Placed& other : placed)
        if (other.voice == it->voice && other.from > it->from && other.from < it->from + it->sound.length)
            cut = std::min(cut, other.from - it->from);
    return cut;
}

}  // namespace

// How long the page can show `sound` at most: from where it shows it to
// the last bar line. A note read back through the gate a little longer
// than it sounds is shown to the end of the piece, as a fresh notation of
// the same notes shows it; one sounding past the end gets bars (i).
int EditCheck::ToTheLastBarLine(const Sounding& sound, const Snapshot& after) {
    const auto it = std::find_if(after.placed.begin(), after.placed.end(),
                                 [&](const Placed& p) { return p.sound == Sounding{sound.kind, sound.start, sound.length, 0}; });
    return it == after.placed.end() ? INT_MAX : after.end - it->from;
}

void EditCheck::CheckShown(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    std::vector<Sounding> stood;       // what stood before, as the edit leaves it (aimed notes too)
    std::vector<Sounding> untouched;   // notes it did not aim at, moved by removed measures, with their shown lengths
    std::vector<Sounding> aimed = aim.notes;
    // The notes the edit placed, moved or sent to another voice, where the
    // page shows them now: dropped, pasted or placed, or brought to another
    // time by a removed run.
    std::vector<Placed> brought;
    for (const Placed& placed : after.placed)
        if (std::none_of(before.placed.begin(), before.placed.end(), [&](const Placed& was) {
                return was.sound == placed.sound && was.voice == placed.voice;
            }))
            brought.push_back(placed);
    for (const Placed& placed : before.placed) {
        const Sounding& note = placed.sound;
        const bool aimedAt = Holds(aimed, note);
        const std::vector<Sounding> leaves = RemovalLeaves(placed, aim);
        stood.insert(stood.end(), leaves.begin(), leaves.end());
        // A note the user tied over the bar line measures went in at sounds
        // on over them, and is shown on over them too.
        const bool heldOn = std::find(aim.insertedHeldOn.begin(), aim.insertedHeldOn.end(), note) !=
                            aim.insertedHeldOn.end();
        const auto whole = std::find_if(leaves.begin(), leaves.end(),
                                        [&](const Sounding& s) { return s.length == note.length || heldOn; });
        if (aimedAt || whole == leaves.end())
            continue;   // a note cut by a removed run shows what is left
        // What of its showing a removed run leaves, judged on the page. A
        // note held over measures added keeps its length, and the page what
        // it showed of it: its showing moves, as the note does, or stays.
        Sounding showing{note.kind, placed.from, placed.to - placed.from, 0};
        if (!AfterRemoval(showing, aim, aim.insertedAt < 0))
            continue;
        if (heldOn)
            showing.length += aim.insertedLength;
        // On the grid a note shown longer than it sounds (a legato length
        // read back past the next note's start) may give back what it shows
        // past its sound, less a played-short overlap, as a placed note may
        // (below). A played note is held to what a fresh notation of the
        // played notes showed: its played length read back says little of
        // what the page shows (notes struck together with other lengths are
        // shown at the shorter); where the page showed it held past its
        // sound (its length read back through the gate), it may give back
        // what it showed past the end of its sound, on the notation's grid,
        // less a played-short overlap, as on the grid.
        Sounding moved = *whole;
        const int toItsEnd = moved.start + moved.length - showing.start;
        const int onTheGrid = std::max(kResolution, (toItsEnd + kResolution / 2) / kResolution * kResolution);
        moved.value = playedTiming ? std::min(showing.length, onTheGrid - kResolution)
                                   : std::min(showing.length, ReadLength(note) - kResolution);
        // A note cut where its own key is struck again is shown as it
        // plays: up to where the page shows that key struck again, also
        // where the page had shown it held past its sound into that time.
        for (const Placed& next : after.placed)
            if (next.sound.kind == moved.kind && next.sound.start > moved.start && next.from > showing.start)
                moved.value = std::min(moved.value, next.from - showing.start);
        // A note an edit brings into its voice while it is held cuts it as
        // opening the same notes from a file cuts it: (a) holds the page to
        // that fresh notation. Where the page shows that note struck within
        // its showing, it is cut there; where the note is struck while it
        // sounds but shown from its showing's end (a removed run brings a
        // note struck a little before the bar after it into its last beat),
        // the voice may end it on a beat before, and the page is judged by
        // the fresh notation alone.
        const auto now = std::find_if(after.placed.begin(), after.placed.end(), [&](const Placed& p) {
            return p.sound == Sounding{moved.kind, moved.start, moved.length, 0};
        });
        bool cutAfresh = false;
        for (const Placed& in : brought) {
            if (now == after.placed.end() || in.voice != now->voice || in.from <= showing.start)
                continue;
            if (in.from < showing.start + showing.length)
                moved.value = std::min(moved.value, in.from - showing.start);
            else if (in.sound.start > moved.start && in.sound.start < moved.start + moved.length)
                cutAfresh = true;
        }
        if (cutAfresh)
            continue;
        // A note sent to a voice that holds a note sounding with it, and
        // that note: a voice holds no two overlapping notes of different
        // lengths, so the notation shows one of them shorter, as opening
        // the same voices from a file does; (a) holds the page to that.
        if (now != after.placed.end() && InAChosenVoiceWith(*now, after.placed, aim.revoiced))
            continue;
        // A note a note sent to another voice leaves behind, held with it:
        // its voice now holds other notes with it, which the notation shows
        // as a fresh notation of those voices does; (a) holds the page to it.
        if (LeftByAChosenNote(placed, before.placed, aim.revoiced))
            continue;
        untouched.push_back(moved);
    }
    // The longest shown first, so each meets the longest showing of its sound.
    const auto longer = [](const Sounding& a, const Sounding& b) { return a.value > b.value; };
    std::vector<Sounding> shown = after.shown;
    std::stable_sort(shown.begin(), shown.end(), longer);
    std::stable_sort(untouched.begin(), untouched.end(), longer);
    for (const Sounding& note : untouched) {
        const auto same = std::find_if(shown.begin(), shown.end(), [&](const Sounding& s) {
            return s.kind == note.kind && s.start == note.start && s.length == note.length;
        });
        if (same == shown.end())
            continue;   // lost: (b) says so
        EXPECT_GE(same->value, note.value)
            << "the note " << Show({note.kind, note.start, note.length, 0})
            << " (key/start/length) the edit did not aim at is shown " << same->value
            << " ticks long, less than before it and than it sounds (" << note.value << ")";
        shown.erase(same);
    }
    // What the edit placed, moved or lengthened. A played note it moved,
    // copied, transposed or lengthened is held to no less than a fresh
    // notation of the played notes showed it, or the notes it aimed at,
    // before the edit: what the page shows of a played length depends on
    // the notes struck with it and after it, as a loaded file shows it. A
    // note the Triplet turned into its first holds the triplet to nothing.
    int shownBefore = INT_MAX;
    for (const Sounding& note : before.shown) {
        Sounding sound = note;
        sound.value = 0;
        if (sound != aim.turned && std::find(aim.notes.begin(), aim.notes.end(), sound) != aim.notes.end())
            shownBefore = std::min(shownBefore, note.value);
    }
    for (const Sounding& note : after.shown) {
        Sounding sound = note;
        sound.value = 0;
        if (Holds(stood, sound))
            continue;
        int read = ReadLength(sound);
        if (const int heard = Heard(after.notes, sound); heard < sound.length)
            read = std::min(read, std::max(kResolution, heard));
        int floor = read - kResolution;
        // On the grid too, a note its voice shows shorter (a chord mate of
        // another length, or a note of the voice struck while it sounds)
        // is held to what it was shown before, as a played note is, or to
        // where its voice now cuts it, as a fresh notation does: (a) holds
        // the page to that.
        if (playedTiming || ShortenedByItsVoice(sound, after.placed)) {
            int was = shownBefore;
            for (const Sounding& old : before.shown)
                if (old.kind == sound.kind && old.length == sound.length)
                    was = std::min(was, old.value);
            floor = std::min({floor, was, CutByItsVoice(sound, after.placed)});
        }
        floor = std::min(floor, ToTheLastBarLine(sound, after));
        EXPECT_GE(note.value, floor) << "the note " << Show(sound) << " (key/start/length) the edit placed is shown "
                                     << note.value << " ticks long; it reads back " << read << " long"
                                     << (playedTiming ? " and was shown " + std::to_string(floor) + " before" : "");
    }
}

std::vector<float> EditCheck::TempoMap(ECConductor* conductor, int until) {
    std::vector<float> seconds;
    if (!conductor)
        return seconds;
    for (int ticks = 0; ticks <= until; ticks += TICKS / 2)
        seconds.push_back(conductor->TranslateTime(Time(ticks)).GetSeconds());
    return seconds;
}

::testing::AssertionResult SameMap(const std::vector<float>& open, const std::vector<float>& other) {
    for (size_t i = 0; i < std::min(open.size(), other.size()); ++i)
        if (std::fabs(open[i] - other[i]) > 1e-3f)
            return ::testing::AssertionFailure() << "at " << i * (TICKS / 2) << " ticks the open piece is at "
                                                 << open[i] << " s, the other at " << other[i] << " s";
    if (open.size() != other.size())
        return ::testing::AssertionFailure() << "the maps differ in length";
    return ::testing::AssertionSuccess();
}

void EditCheck::CheckTempoMap(const Snapshot& after, const std::vector<Sounding>* notes) {
    const int bars = after.bars;
    const int until = MapEnd(after);
    const std::vector<float> open = TempoMap(Conductor(), until);
    // The exported MIDI file read into a piece of its own, written at the
    // resolution File > Save As writes (a mark placed off the ruler's marks
    // lies on a tick of it, not necessarily on one of a coarser resolution).
    CMemFile written;
    {
        CArchive ar(&written, CArchive::store);
        MCMidiWrite writer;
        EXPECT_EQ(writer.SaveMidiFile(ar, document, 1, MCTime::GlobalPPQ), 1);
        ar.Close();
    }
    copy->DeleteContents();
    {
        CMemFile read(written.Detach());
        CArchive ar(&read, CArchive::load | CArchive::bNoFlushOnDelete);
        MCMidiRead reader;
        EXPECT_EQ(reader.LoadMidiFile(ar, copy.get()), 1);
    }
    ECPerformance* midi = copy->GetBaseEvent();
    EXPECT_TRUE(SameMap(open, TempoMap(midi ? midi->GetConductor() : nullptr, until)))
        << "the exported MIDI file's tempo map";
    // (i) The page has the bars that the same notes opened from a file
    // make: a note sounding past the last bar gets bars to sound in.
    if (midi && On(kBarsAsAFile)) {
        const int made = midi->GetConductor()->GetMaxMeasureNumber();
        EXPECT_GE(bars, made) << "the page has " << bars << " bars; its notes opened from its MIDI file make " << made;
    }
    if (notes && midi) {
        // Each note as it sounds, to a tick either way (the file's
        // resolution is not the notation's). A key struck again while it
        // sounds is left out: a MIDI file cannot say which release ends
        // which of its notes.
        std::set<int> struckAgain;
        for (const Sounding& note : *notes)
            if (Heard(*notes, note) < note.length)
                struckAgain.insert(note.kind);
        std::vector<Sounding> exported;
        std::set<ECBase*> seen;
        for (ECBase* found : doc_support::FindEvents(midi->GetConductor(), ET_NOTE))
            if (seen.insert(found).second && GetPlayedKey(static_cast<ECNote*>(found)) > 0 &&
                !struckAgain.count(GetPlayedKey(static_cast<ECNote*>(found))))
                exported.push_back(SoundOf(static_cast<ECNote*>(found)));
        for (const Sounding& note : *notes) {
            if (struckAgain.count(note.kind))
                continue;
            const auto same = std::find_if(exported.begin(), exported.end(), [&](const Sounding& e) {
                return e.kind == note.kind && std::abs(e.start - note.start) <= 1 &&
                       std::abs(e.start + e.length - note.start - note.length) <= 1;
            });
            if (same != exported.end()) {
                exported.erase(same);
                continue;
            }
            ADD_FAILURE() << "the note " << Show(note) << " (key/start/length) sounds in the piece but not so in its "
                          << "exported MIDI file; " << Listed(exported, note.kind);
        }
        for (const Sounding& stray : exported) {
            ADD_FAILURE() << "the exported MIDI file holds " << Show(stray) << " (key/start/length), which the piece "
                          << "does not play";
        }
    }
    copy->DeleteContents();
}

void EditCheck::CheckAfter(const Snapshot& before, const Aim& aim) {
    const Snapshot after = Take();
    // (a)
    const std::string page = notation_dump::DumpPiece(Conductor());
    if (renotation_check::ReadBack(*document, *copy)) {
        ECPerformance* reopened = copy->GetBaseEvent();
        // (e), the piece read back.
        EXPECT_TRUE(SameMap(TempoMap(Conductor(), MapEnd(after)),
                            TempoMap(reopened ? reopened->GetConductor() : nullptr, MapEnd(after))))
            << "the read-back piece's tempo map";
        // Laid out as the window lays out its own piece, and placed as a
        // window places what it draws; (h) what the page draws drawn where
        // the fresh notation draws it.
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        const bool drawing = On(kDrawnAsAfresh) || On(kMarksAsAfresh) || On(kHeadsOnStaves) || aim.placedMark;
        if (drawing)
            view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        std::string fresh;
        std::vector<mark_places::MarkPlace> freshMarks;
        std::vector<drawn_places::Drawn> freshDrawn;
        std::vector<std::pair<int, int>> freshSystems;
        renotation_check::NotateAfresh(*copy, &dc, [&](CCantrel& notated, ECPerformance& piece) {
            fresh = notation_dump::DumpPiece(piece.GetConductor());
            if (drawing) {
                notated.PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
                freshMarks = mark_places::PlacesOf(&piece);
                freshDrawn = drawn_places::HeadsAndRests(&piece);
                freshSystems = drawn_places::Systems(piece.GetConductor());
            }
        });
        const ::testing::AssertionResult same = renotation_check::SameNotation(page, fresh);
        EXPECT_TRUE(same);
        if (aim.placedMark || (same && On(kMarksAsAfresh))) {
            // A mark over a head the page keeps spelled as it was, where a
            // fresh notation spells it toward a note an edit put beside it,
            // follows that head; one over rests that divide a silence
            // otherwise (a rest the user placed, which a fresh notation
            // makes anew), those rests.
            const std::vector<drawn_places::Drawn> drawn = drawn_places::HeadsAndRests(performance);
            std::map<std::pair<int, int>, int> drawnOtherwise = drawn_places::RestedOtherwise(drawn, freshDrawn);
            for (const auto& [bar, heads] : drawn_places::SpelledOtherwise(drawn, freshDrawn))
                drawnOtherwise[bar] = std::max(drawnOtherwise[bar], heads.steps * heads.step);
            EXPECT_TRUE(mark_places::SamePlaces(mark_places::PlacesOf(performance), freshMarks, kPlaceSlack,
                                                drawnOtherwise));
        }
        // (n) every head on its own staff, on the page and reopened.
        if (On(kHeadsOnStaves)) {
            EXPECT_TRUE(drawn_places::HeadsOnTheirStaves(drawn_places::HeadsAndRests(performance),
                                                         drawn_places::Systems(Conductor())))
                << "on the page after the edit";
            EXPECT_TRUE(drawn_places::HeadsOnTheirStaves(freshDrawn, freshSystems)) << "on the page reopened";
        }
        // Where the notation is the same, the drawing is (else the
        // comparison above says what differs).
        if (same && On(kDrawnAsAfresh)) {
            EXPECT_TRUE(drawn_places::SameHeadsAndRests(drawn_places::HeadsAndRests(performance),
                                                        drawn_places::Systems(Conductor()), freshDrawn, freshSystems,
                                                        kDrawnSlack));
        }
    }
    // (h) marks on notes stand on them.
    if (On(kMarksOnNotes)) {
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        EXPECT_TRUE(drawn_places::MarksOnTheirNotes(performance, kOnNotesSlack));
    }
    // (b), (c), (f)
    if (!aim.skipped) {
        CheckKept(before, after, aim);
        CheckMarksOnEarlyNotes(before, after, aim);
        CheckShown(before, after, aim);
        if (On(kDottedValue))
            CheckDotted(before, after, aim);
        CheckStrikes(aim);
        CheckTyped(aim);
    }
    // (a), the notes a paste landed on shown as they sound.
    for (const Sounding& wanted : aim.shownAsPlayed)
        for (ECNote* note : PlayedNotes())
            if (SoundOf(note) == wanted) {
                EXPECT_TRUE(ShownAsPlayed(note))
                    << "the note " << Show(wanted) << " a paste landed on is not shown as it sounds";
            }
    // (d)
    EXPECT_TRUE(notation_check::VoicesFillTheirMeasures(Conductor()));
    // (k)
    CheckMarksClear();
    // (e), the exported file; (g) after a removed run or added measures,
    // its notes too.
    CheckTempoMap(after, aim.removedFrom >= 0 || aim.insertedAt >= 0 ? &after.notes : nullptr);
}

}  // namespace edit_check
