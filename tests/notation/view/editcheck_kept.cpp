// What an edit keeps: notes, slurs, spans, tempi, a chord's marks
// (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

// ---- the checks -----------------------------------------------------------------------------------

// Where a note or span stands after the aim's run [from, to) was removed:
// moved earlier when after it (and on with the bars barred again after a
// meter change the run took), cut to its parts outside it when over it
// (the part held past a run that ends the piece goes with the run when it
// starts there: no bar is left to take it); false when nothing of it is left.
bool AfterRemoval(Sounding& s, const Aim& aim, bool lasts) {
    if (aim.insertedAt >= 0)
        return AfterInsertion(s, aim, lasts);
    const int from = aim.removedFrom, to = aim.removedTo;
    if (from < 0)
        return true;
    const int end = s.start + s.length;
    if (s.start >= to) {
        s.start = PastTheRun(s.start, s.start, aim);
        return true;
    }
    if (!lasts)
        return s.start < from;
    if (s.start < from) {
        s.length = std::min(end, from) - s.start + std::max(0, end - to);
        return true;
    }
    if (end > to && !aim.removedToTheEnd) {
        s.start = from;
        s.length = end - to;
        return true;
    }
    return false;
}

int PastTheRun(int start, int shown, const Aim& aim) {
    const int run = aim.removedTo - aim.removedFrom;
    const bool rebarred = aim.rebarredFrom >= 0 && shown - run >= aim.rebarredFrom;
    return start - run + (rebarred ? aim.rebarredBy : 0);
}

// What a removed run [from, to) leaves of a played note, judged by where
// the page shows it (what the run takes is what the page shows in it): a
// note shown after the run moves back by the run (and on with the bars
// barred again after a meter change the run took), its end kept where its
// start cannot go before the piece's; one shown ending by the run's start
// stays (or, held into the run as played, ends where the run starts); one
// shown from before the run into it ends where the run starts, keeping its
// part past the run only when shown tied past it; one shown from inside the
// run keeps its part past the run only when shown tied past it (and a bar
// after the run is left to take it), else goes whole. The answers are the
// sounds it may leave; none when it goes.
std::vector<Sounding> RemovalLeaves(const Placed& note, const Aim& aim) {
    if (aim.insertedAt >= 0)
        return InsertionLeaves(note, aim);
    const Sounding& s = note.sound;
    const int from = aim.removedFrom, to = aim.removedTo;
    if (from < 0)
        return {s};
    const int end = s.start + s.length;
    if (note.from >= to) {
        const int moved = PastTheRun(s.start, note.from, aim) - s.start;
        const int start = std::max(0, s.start + moved);
        return {{s.kind, start, end + moved - start, s.value}};
    }
    if (note.to <= from) {
        if (end <= from)
            return {s};
        return {s, {s.kind, s.start, from - s.start, s.value}};
    }
    if (note.from < from)
        return {{s.kind, s.start, std::min(end, from) - s.start + (note.to > to ? std::max(0, end - to) : 0), s.value}};
    if (note.to > to && end > to && !aim.removedToTheEnd)
        return {{s.kind, from, end - to, s.value}};
    return {};
}

// Where the played note `sound` was shown in `shot`, or null.
const Placed* PlaceOf(const Snapshot& shot, const Sounding& sound) {
    for (const Placed& placed : shot.placed)
        if (placed.sound == sound)
            return &placed;
    return nullptr;
}

// How long a note plays: a key struck again while it sounds cuts it there
// (an instrument has one string a key), so a note held past its key's next
// note is heard, and shown, only up to it.
int Heard(const std::vector<Sounding>& notes, const Sounding& note) {
    int heard = note.length;
    for (const Sounding& other : notes)
        if (other.kind == note.kind && other.start > note.start)
            heard = std::min(heard, other.start - note.start);
    return heard;
}

// What stands of a kind (a key, a type), for a failure's message.
std::string Listed(const std::vector<Sounding>& after, int kind) {
    std::string text = "there stand:";
    for (const Sounding& s : after)
        if (s.kind == kind)
            text += " " + Show(s);
    return text;
}

bool Holds(std::vector<Sounding>& after, const Sounding& wanted) {
    const auto found = std::find(after.begin(), after.end(), wanted);
    if (found == after.end())
        return false;
    after.erase(found);
    return true;
}

void EditCheck::CheckKept(const Snapshot& before, const Snapshot& after, const Aim& aim) {
    // (b) notes.
    std::vector<Sounding> left = after.notes;
    std::vector<Sounding> aimed = aim.notes;
    std::vector<Placed> taken;   // notes shown wholly inside a removed run
    for (const Placed& placed : before.placed) {
        const Sounding& note = placed.sound;
        if (Holds(aimed, note))
            continue;
        const std::vector<Sounding> leaves = RemovalLeaves(placed, aim);
        if (leaves.empty()) {
            taken.push_back(placed);
            continue;
        }
        const bool kept =
            std::any_of(leaves.begin(), leaves.end(), [&](const Sounding& each) { return Holds(left, each); });
        EXPECT_TRUE(kept) << "the note " << Show(note) << " (key/start/length, shown " << placed.from << " to "
                          << placed.to << ") no longer sounds " << (aim.removedFrom < 0 ? "so" : "as the run leaves it")
                          << " (" << Show(leaves.front()) << "); " << Listed(after.notes, note.kind);
    }
    // (c) what the edit aimed at, where it promised something of it.
    for (Sounding note : aim.notes) {
        if (aim.transposedBy) {
            note.kind += aim.transposedBy;
            EXPECT_TRUE(Holds(left, note)) << "the note moved to " << Show(note) << " is not there";
        } else if (aim.noTravel) {
            EXPECT_TRUE(Holds(left, note)) << "the note " << Show(note) << " dragged with no travel did not stay";
        } else if (aim.noTravelInTime) {
            const auto same = std::find_if(left.begin(), left.end(), [&](const Sounding& s) {
                return s.start == note.start && s.length == note.length && s.kind != note.kind;
            });
            EXPECT_TRUE(same != left.end())
                << "the note " << Show(note) << " dragged a step with no travel in time did not keep its time; "
                << Listed(after.notes, note.kind) << "; a step up or down," << Listed(after.notes, note.kind + 1)
                << Listed(after.notes, note.kind + 2) << Listed(after.notes, note.kind - 1)
                << Listed(after.notes, note.kind - 2);
            if (same == left.end())
                continue;
            const bool unison = std::any_of(aim.chordMates.begin(), aim.chordMates.end(),
                                            [&](const Sounding& mate) { return mate.kind == same->kind; });
            if (!aim.chordMates.empty() && !unison) {
                const bool inChord =
                    std::any_of(after.pageChords.begin(), after.pageChords.end(), [&](const std::vector<Sounding>& c) {
                        return std::find(c.begin(), c.end(), *same) != c.end() &&
                               std::all_of(aim.chordMates.begin(), aim.chordMates.end(), [&](const Sounding& mate) {
                                   return std::find(c.begin(), c.end(), mate) != c.end();
                               });
                    });
                EXPECT_TRUE(inChord) << "the note " << Show(note)
                                     << " dragged a step left the chord the page showed it in ("
                                     << aim.chordMates.size() << " other note(s))";
            }
            left.erase(same);
        }
    }
    // The palette's Triplet turned a note into its first: struck where it
    // was, on its key, at its velocity, as long as the triplet's first note.
    if (aim.turned.kind) {
        const Sounding first{aim.turned.kind, aim.turned.start, aim.turnedLength, 0};
        EXPECT_TRUE(Holds(left, first)) << "the note " << Show(aim.turned)
                                        << " the palette's Triplet was clicked on is not its first note "
                                        << Show(first) << "; " << Listed(after.notes, first.kind);
        const std::vector<ECNote*> played = PlayedNotes();
        EXPECT_TRUE(std::any_of(played.begin(), played.end(), [&](ECNote* note) {
            return SoundOf(note) == first && VelocityOf(note) == aim.turnedVelocity;
        })) << "the triplet's first note " << Show(first) << " is not struck at the note's velocity "
            << aim.turnedVelocity;
    }
    if (aim.noTravel) {
        EXPECT_TRUE(left.empty()) << "a drag with no travel added " << (left.empty() ? "" : Show(left.front()));
        // Nor on the page: the notes stay in their chords and voices.
        EXPECT_TRUE(renotation_check::SameNotation(after.page, before.page))
            << "a drag with no travel changed the page";
    }
    // A note the page showed wholly inside a removed run leaves nothing
    // behind: every note that sounds after the removal is one that stood
    // before it, as the run leaves it.
    if (aim.removedFrom >= 0)
        for (const Sounding& stray : left) {
            std::string inside;
            for (const Placed& placed : taken)
                if (placed.sound.kind == stray.kind)
                    inside += " " + Show(placed.sound) + " (shown " + std::to_string(placed.from) + " to " +
                              std::to_string(placed.to) + ")";
            ADD_FAILURE() << "the note " << Show(stray) << " (key/start/length) sounds after the run "
                          << aim.removedFrom << " to " << aim.removedTo << " was removed, where nobody played it"
                          << (inside.empty() ? std::string() : "; the run took" + inside);
        }
    // Slurs: one over notes the edit did not aim at keeps those of them
    // left, when two or more are.
    for (const std::vector<Sounding>& slur : before.slurs) {
        std::vector<std::vector<Sounding>> kept;   // each note left, as the sounds it may be left as
        bool aimedAt = false;
        std::string over;
        for (Sounding member : slur) {
            over += " " + Show(member);
            aimedAt = aimedAt || std::find(aim.notes.begin(), aim.notes.end(), member) != aim.notes.end();
            const Placed* placed = PlaceOf(before, member);
            if (placed) {
                if (std::vector<Sounding> leaves = RemovalLeaves(*placed, aim); !leaves.empty())
                    kept.push_back(leaves);
            } else if (AfterRemoval(member, aim, true)) {
                kept.push_back({member});
            }
        }
        if (aimedAt || kept.size() < 2)
            continue;
        const bool stands = std::any_of(after.slurs.begin(), after.slurs.end(), [&](const std::vector<Sounding>& s) {
            return std::all_of(kept.begin(), kept.end(), [&](const std::vector<Sounding>& leaves) {
                return std::any_of(leaves.begin(), leaves.end(), [&](const Sounding& each) {
                    return std::find(s.begin(), s.end(), each) != s.end();
                });
            });
        });
        EXPECT_TRUE(stands) << "the slur over" << over << " lost its notes left after the edit (" << kept.size()
                            << " of them); " << after.slurs.size() << " slur(s) stand";
    }
    // Spans and tempo marks.
    std::vector<Sounding> spans = after.spans;
    for (Sounding span : before.spans)
        if (AfterRemoval(span, aim, true)) {
            EXPECT_TRUE(Holds(spans, span)) << "the span " << Show(span) << " (type/start/length) was lost or moved; "
                                            << Listed(after.spans, span.kind);
        }
    std::vector<Sounding> tempi = after.tempi;
    std::vector<Sounding> aimedMarks = aim.marks;
    for (Sounding tempo : before.tempi) {
        if (Holds(aimedMarks, tempo) || (aim.placesTempo && tempo.value % 1000 != 0 && tempo.value / 1000 < 24))
            continue;
        if (AfterRemoval(tempo, aim, false)) {
            EXPECT_TRUE(Holds(tempi, tempo))
                << "the tempo mark " << Show(tempo) << " (type*1000+tempo) was lost or moved; "
                << Listed(after.tempi, tempo.kind);
        }
    }
    // A chord's marks stay while a note stands at its time.
    if (!On(kChordMarks))
        return;
    // Each mark by itself: two of a kind at one time (a trill on a chord
    // and one on the tied part of another staff's note) stand on their own
    // chains, and one may go with a note the edit moves.
    std::vector<std::pair<Sounding, std::vector<Sounding>>> marks = after.chordMarkChains;
    const auto holdsMark = [&marks](const Sounding& wanted) {
        const auto found =
            std::find_if(marks.begin(), marks.end(), [&](const auto& there) { return there.first == wanted; });
        if (found == marks.end())
            return false;
        marks.erase(found);
        return true;
    };
    struct Unmatched {
        Sounding stood;                // as it stood
        Sounding mark;                 // where it is looked for
        std::vector<Sounding> heads;   // the heads of the chains it stood on
    };
    std::vector<Unmatched> unmatched;
    std::vector<Unmatched> went;   // marks a drag took along with their notes
    for (const auto& [stood, heads] : before.chordMarkChains) {
        Sounding mark = stood;
        // A lone note's mark goes where the note goes: the edit aimed at it.
        // So does a chord's, on its tied parts too, when the edit takes the
        // chord's marks along (a drag of the whole chord) and aimed at every
        // chain the mark stood on.
        const std::set<Sounding> stoodOn(heads.begin(), heads.end());
        const bool allAimed = !stoodOn.empty() && std::all_of(stoodOn.begin(), stoodOn.end(), [&](const Sounding& h) {
            return std::find(aim.notes.begin(), aim.notes.end(), h) != aim.notes.end();
        });
        const bool takesMarks =
            std::any_of(aim.marks.begin(), aim.marks.end(), [](const Sounding& m) { return m.kind == -1; });
        const bool carried = allAimed && (stoodOn.size() == 1 || takesMarks);
        const bool moved = carried || std::any_of(aim.marks.begin(), aim.marks.end(), [&](const Sounding& m) {
                               return m.kind == -1 && m.start == mark.start;
                           });
        // A drag takes them along: they stand where its notes now stand.
        // Only a mark whose chains the drag took: one of another voice's or
        // staff's chord at the time of a dragged lone note, or of a chord
        // the drag took some notes of, is not the dragged notes' mark.
        if (carried && aim.dragged && On(kDraggedMarks))
            went.push_back({stood, mark, heads});
        // On tied parts, an arpeggio stays while two of its chains stand
        // in one voice there, as a struck one does.
        int inOneVoice = 0;
        const bool onTiedPart = TiedPartStillSounds(before, after, mark, heads, aim, &inOneVoice) &&
                                (mark.kind != ET_ARPEGGIO || inOneVoice > 1);
        // A mark on tied parts goes with its chains when a removed run takes
        // them whole (struck in the run and sounding no further), whatever
        // is struck at its place after.
        const bool chainsTaken =
            aim.removedFrom >= 0 && !heads.empty() && std::all_of(heads.begin(), heads.end(), [&](const Sounding& h) {
                const Placed* placed = PlaceOf(before, h);
                return placed && placed->from != stood.start && RemovalLeaves(*placed, aim).empty();
            });
        // Judged by where the page shows its chord (struck a few ticks
        // before a bar line, it is shown in the bar after).
        if (moved || chainsTaken || !AfterRemoval(mark, aim, false))
            continue;
        // An arpeggio spreads a chord: it stays while one voice strikes two
        // notes of one length at its time (a note alone holds none, nor do
        // notes of two voices, which stand in no chord).
        const bool struck = mark.kind == ET_ARPEGGIO
                                ? after.chords.count(mark.start) > 0
                                : std::any_of(after.placed.begin(), after.placed.end(),
                                              [&](const Placed& note) { return note.from == mark.start; });
        if ((struck || onTiedPart) && !holdsMark(mark))
            unmatched.push_back({stood, mark, heads});
    }
    for (const Unmatched& carried : went) {
        if (WentWithItsNotes(before, after, aim, carried.stood, marks))
            continue;
        std::string on;
        for (const Sounding& head : carried.heads)
            on += " " + Show(head);
        ADD_FAILURE() << "the " << (carried.stood.kind == ET_ARPEGGIO ? "arpeggio" : "trill") << " of the chord at "
                      << carried.stood.start << " (on the chains of" << on
                      << ") did not go with its notes where the drag took them; "
                      << Listed(after.chordMarks, carried.stood.kind) << " (before the edit, "
                      << Listed(before.chordMarks, carried.stood.kind) << ")";
    }
    // Or it went with its chord's tie chains: notated anew, a chain's parts
    // start elsewhere, and the mark stands on the part the page now shows.
    // Before the edit, a chain is looked for as a removed run leaves it. A
    // chain is its played note, known by its key and start: an edit that
    // lengthens the note (the Dot) keeps its chain.
    const auto keyAndStart = [](const Sounding& head) { return Sounding{head.kind, head.start, 0, 0}; };
    for (const Unmatched& lost : unmatched) {
        std::set<Sounding> chains;
        for (const Sounding& head : lost.heads) {
            chains.insert(keyAndStart(head));
            if (const Placed* placed = PlaceOf(before, head))
                for (const Sounding& left : RemovalLeaves(*placed, aim))
                    chains.insert(keyAndStart(left));
        }
        const auto onItsChains = [&](const auto& there) {
            return there.first.kind == lost.mark.kind &&
                   std::any_of(there.second.begin(), there.second.end(),
                               [&](const Sounding& head) { return chains.count(keyAndStart(head)) > 0; });
        };
        const auto went = std::find_if(marks.begin(), marks.end(), onItsChains);
        if (went != marks.end()) {
            marks.erase(went);
            continue;
        }
        // Or its chord and another that carried the same mark became one
        // chord (the Dot sent a chord into a voice holding one at its
        // time): that chord carries the mark once.
        if (std::any_of(after.chordMarkChains.begin(), after.chordMarkChains.end(), onItsChains))
            continue;
        std::string on;
        for (const Sounding& head : lost.heads)
            on += " " + Show(head);
        ADD_FAILURE() << "the chord at " << lost.mark.start << " lost its "
                      << (lost.mark.kind == ET_ARPEGGIO ? "arpeggio" : "trill") << " (on the chains of" << on << "); "
                      << Listed(after.chordMarks, lost.mark.kind) << " (before the edit, "
                      << Listed(before.chordMarks, lost.mark.kind) << ")";
    }
}

// Where a drag took a chord's notes: each note it aimed at that still
// stands as it stood (a drag that moved it by nothing), or one that stands
// now and did not before (where a dragged note landed). The mark stands on
// a chain of one of them, or on the chord the page shows them in, and
// nowhere else: one that stood on other chains before the drag counts
// only where the dragged notes joined its chord (that chord carries it
// once).
bool EditCheck::WentWithItsNotes(const Snapshot& before, const Snapshot& after, const Aim& aim,
                                 const Sounding& stood, std::vector<std::pair<Sounding, std::vector<Sounding>>>& marks) {
    std::vector<Sounding> landed = after.notes;
    for (const Sounding& was : before.notes)
        if (std::find(aim.notes.begin(), aim.notes.end(), was) == aim.notes.end())
            Holds(landed, was);
    const auto isLanded = [&](const Sounding& head) {
        return std::find(landed.begin(), landed.end(), head) != landed.end();
    };
    const auto onLanded = [&](const std::pair<Sounding, std::vector<Sounding>>& there) {
        return there.first.kind == stood.kind && std::any_of(there.second.begin(), there.second.end(), isLanded);
    };
    const auto found = std::find_if(marks.begin(), marks.end(), onLanded);
    if (found != marks.end()) {
        marks.erase(found);
        return true;
    }
    return std::any_of(after.chordMarkChains.begin(), after.chordMarkChains.end(), onLanded);
}

// (f): no note the edit did not aim at is shown shorter than before (on
// the grid, nor shorter than it reads back through the gate, less a
// played-short overlap, where it was shown longer), and every note it
// placed, moved or lengthened is shown as long as it reads back, less at
// most a played-short overlap.

}  // namespace edit_check
