// The edit checker's piece and what stands on its page (editcheck_fixture.h).
#include "tests/notation/view/editcheck_fixture.h"

namespace edit_check {

// ---- the piece ------------------------------------------------------------------------------------

void EditCheck::CloseLast() {
    // Runs ahead of the null check, so the Inspector forgets on every call, whether or not a piece
    // is open.
    inspector.Forget();
    if (!document)
        return;
    // The state log's handler comes off while the performance pointer still reaches it, before the
    // document that holds it closes.
    performance->RemoveStateHandler(&tool_test::StateLog::Record, &log);
    // Marked unmodified first, so the close is taken as that of an unchanged document.
    document->SetModifiedFlag(FALSE);
    document->OnCloseDocument();
    Settle();
    // Clearing all three pointers makes a second call return at the check above, so Open can
    // always call this first.
    document = nullptr;
    performance = nullptr;
    view = nullptr;
}

void EditCheck::AddUnder(ECBase* mark, ECBase* parent, int start) {
    // The mark's time comes from the start in ticks; a pedal, hairpin or fermata lands wherever
    // that start falls.
    const MCTime time = Time(start);
    mark->SetTime(&time);
    const MCVoiceTrack* word = parent->GetVoiceTrack();
    // The mark takes the parent's track in voice 0, or TRACK_NONE when the parent has no voice
    // track.
    ACSetVoiceTrack place(word ? word->GetTrack() : TRACK_NONE, 0);
    place.Apply(mark);
    (new CCAdd(mark, parent))->Apply(performance);
    Settle();
}

bool EditCheck::Open(const edit_check::Piece& piece) {
    CloseLast();
    smf_support::Track conductor;
    // The meter goes in at tick 0 of the conductor track.
    conductor.TimeSignature(0, piece.meter.numerator, piece.meter.power);
    int at = 0;
    for (const edit_check::TempoChange& tempo : piece.tempi) {
        // Each tempo's delta is counted from the change before it, and its value is microseconds
        // per quarter. Changes at 0 and 2048 at 120 per minute give deltas 0 and 2048, each
        // 500000.
        conductor.Tempo(static_cast<uint32_t>(tempo.start - at),
                        static_cast<uint32_t>(60000000 / tempo.quartersPerMinute));
        at = tempo.start;
    }
    conductor.End();
    smf_support::File file(1, TICKS);
    file.Add(conductor);
    file.Add(notation_test::MelodyTrack(piece.notes, 0));
    // A grand staff is made so before the window notates the piece, as a
    // file holding one opens.
    bool grand = !piece.grandStaff;
    const auto makeGrand = [&](MCOpusDoc* read) {
        static constexpr unsigned char kGrandStaff = 1;
        ECPerformance* base = piece.grandStaff ? read->GetBaseEvent() : nullptr;
        ECBase* staff = base ? base->GetConductor()->GetDescendant(ET_STAFF, -1) : nullptr;
        if (auto* made = dynamic_cast<ECStaff*>(staff)) {
            made->SetStaffType(kGrandStaff);
            grand = true;
        }
    };
    // Opening fails when the file does not open, or when a grand staff was asked for and no staff
    // was found to set.
    if (!OpenPiece(STATE_MODE_SELECT, file.GetBytes(), makeGrand) || !grand)
        return false;
    for (const edit_check::PieceMark& mark : piece.marks) {
        switch (mark.kind) {
        case edit_check::PieceMark::ARPEGGIO:
        case edit_check::PieceMark::TRILL:
            // On the chord the page shows there (played, it is struck a
            // few ticks off).
            for (ECBase* chord : doc_support::FindEvents(Staff(), ET_CHORD))
                if (NotatedStart(chord) == mark.start) {
                    ECBase* modifier = mark.kind == edit_check::PieceMark::ARPEGGIO
                                           ? static_cast<ECBase*>(new ECArpeggio)
                                           : new ECTrill(0);
                    modifier->SetTime(chord->GetTime());
                    modifier->SetVoiceTrack(chord->GetVoiceTrack());
                    (new CCAddNoteModifier(modifier, chord))->Apply(performance);
                    Settle();
                    break;
                }
            break;
        // A pedal is held for the mark's length from its start.
        case edit_check::PieceMark::PEDAL: AddUnder(new ECPedal(0, Time(mark.length)), Staff(), mark.start); break;
        case edit_check::PieceMark::HAIRPIN:
            // A hairpin is a crescendo dynamic spanning the mark's length.
            AddUnder(new ECDynamic(kCrescendo, Time(mark.length)), Staff(), mark.start);
            break;
        case edit_check::PieceMark::FERMATA:
            // A fermata is a tempo mark of no length on the conductor staff, not on the notes'
            // staff.
            AddUnder(new ECTempo(ECTempo::TEMPO_FERMATA, MCTime()), ConductorStaff(), mark.start);
            break;
        case edit_check::PieceMark::SLUR: {
            // The lowest treble note of each time the page shows, by the
            // view's Slur Notes.
            std::vector<ECNote*> treble;
            for (ECNote* note : PlayedNotes())
                if (GetPlayedKey(note) >= kLowestTreble)
                    treble.push_back(note);
            // Sorting by notated start, then key, puts the lowest treble key first among the notes
            // shown at each start.
            std::stable_sort(treble.begin(), treble.end(), [](ECNote* a, ECNote* b) {
                return std::make_pair(NotatedStart(a), GetPlayedKey(a)) <
                       std::make_pair(NotatedStart(b), GetPlayedKey(b));
            });
            std::vector<ECNote*> slurred;
            for (ECNote* note : treble) {
                const int start = NotatedStart(note);
                // The range is half-open. For notes shown at 0, 0 and 512 and a mark at 0 of
                // length 512, one note is kept, and no slur is made.
                if (start >= mark.start && start < mark.start + mark.length &&
                    (slurred.empty() || NotatedStart(slurred.back()) != start))
                    slurred.push_back(note);
            }
            // A slur needs two or more times; one time alone adds nothing.
            if (slurred.size() > 1)
                SlurNotes(slurred);
            break;
        }
        }
    }
    MarkEarlyNotes();
    TrillOnATiedPart();
    Redraw();
    // Everything built above, marks included, counts as the opened state, not as an edit.
    document->SetModifiedFlag(FALSE);
    return true;
}

// ---- what stands ----------------------------------------------------------------------------------

std::vector<ECNote*> EditCheck::PlayedNotes() {
    std::vector<ECNote*> notes;
    // Only notes with a played key above 0 count, and a note found more than once is kept once.
    for (ECBase* found : doc_support::FindEvents(Staff(), ET_NOTE)) {
        auto* note = static_cast<ECNote*>(found);
        if (GetPlayedKey(note) > 0 && std::find(notes.begin(), notes.end(), note) == notes.end())
            notes.push_back(note);
    }
    // Ordered by sounding time, then key; the stable sort keeps the order found for notes equal in
    // both.
    std::stable_sort(notes.begin(), notes.end(), [](ECNote* a, ECNote* b) {
        return std::make_pair(Ticks(a->GetTime()), GetPlayedKey(a)) <
               std::make_pair(Ticks(b->GetTime()), GetPlayedKey(b));
    });
    return notes;
}

std::vector<ECNote*> EditCheck::ChordOf(ECNote* note) {
    std::vector<ECNote*> chord;
    ECBase* shown = notation_dump::ParentOfType(note, ET_CHORD);
    // A played note joins when it starts and lasts the same as the given note, or when the page
    // holds both in one chord. The given note matches itself when it is played.
    for (ECNote* other : PlayedNotes())
        if ((Ticks(other->GetTime()) == Ticks(note->GetTime()) &&
             Ticks(other->GetDuration()) == Ticks(note->GetDuration())) ||
            (shown && notation_dump::ParentOfType(other, ET_CHORD) == shown))
            chord.push_back(other);
    return chord;
}

Snapshot EditCheck::Take() {
    Snapshot shot;
    std::set<std::tuple<int, int, int, int>> struck;   // staff, voice, start, length
    std::set<ECBase*> pageChords;
    for (ECNote* note : PlayedNotes()) {
        // Each played note goes into three lists: as it sounds, as it sounds with its length
        // replaced by the span the page shows, and with that span and its voice.
        shot.notes.push_back(SoundOf(note));
        Sounding shown = SoundOf(note);
        const auto [from, to] = ShownSpan(note);
        shown.value = to - from;
        shot.shown.push_back(shown);
        const MCVoiceTrack* voice = note->GetVoiceTrack();
        // Voice and track share one number, track times 16 plus voice, so track 2 voice 1 gives
        // 33. A note with no voice track gives 0.
        shot.placed.push_back({SoundOf(note), from, to, voice ? voice->GetTrack() * 16 + voice->GetVoice() : 0});
        // A chord the page shows: played notes struck a few ticks apart.
        if (ECBase* chord = notation_dump::ParentOfType(note, ET_CHORD)) {
            MCEventList* members = chord->GetChildren();
            int played = 0;
            for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
                ECBase* member = members->GetNext(pos);
                played += member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0;
            }
            // A page chord with two or more played notes marks its notated start as a chord time.
            if (played > 1)
                shot.chords.insert(NotatedStart(chord));
            // Its sorted sounds are listed only the first time the chord is met, though each of
            // its notes passes through here.
            if (played > 1 && pageChords.insert(chord).second) {
                std::vector<Sounding> sounds;
                for (POSITION pos = members->GetHeadPosition(); pos;) {
                    ECBase* member = members->GetNext(pos);
                    if (member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0)
                        sounds.push_back(SoundOf(static_cast<ECNote*>(member)));
                }
                std::sort(sounds.begin(), sounds.end());
                shot.pageChords.push_back(sounds);
            }
        }
        const MCVoiceTrack* word = note->GetVoiceTrack();
        const auto at = std::make_tuple(word ? word->GetTrack() : 0, word ? word->GetVoice() : 0,
                                        Ticks(note->GetTime()), Ticks(note->GetDuration()));
        // Two notes alike in track, voice, start and length also mark a chord time, even where the
        // page does not join them in one chord.
        if (!struck.insert(at).second)
            shot.chords.insert(NotatedStart(note));
    }
    // One set serves the slurs and every mark below, so an element that the searches return again
    // is counted once.
    std::set<ECBase*> seen;
    for (ECBase* slur : doc_support::FindEvents(Staff(), ET_SLUR)) {
        if (!seen.insert(slur).second)
            continue;
        // Its members are notes and chords, a chord's notes its children.
        std::vector<Sounding> members;
        const auto add = [&members](ECBase* member) {
            if (member->GetClassType() == ET_NOTE && GetPlayedKey(static_cast<ECNote*>(member)) > 0)
                members.push_back(SoundOf(static_cast<ECNote*>(member)));
        };
        MCEventList* joined = slur->GetChildren();
        for (POSITION pos = joined ? joined->GetHeadPosition() : nullptr; pos;) {
            ECBase* member = joined->GetNext(pos);
            add(member);
            MCEventList* notes = member->GetClassType() == ET_CHORD ? member->GetChildren() : nullptr;
            for (POSITION at = notes ? notes->GetHeadPosition() : nullptr; at;)
                add(notes->GetNext(at));
        }
        std::sort(members.begin(), members.end());
        // A note reached both directly and through its chord is listed once.
        members.erase(std::unique(members.begin(), members.end()), members.end());
        shot.slurs.push_back(members);
    }
    for (int type : {ET_ARPEGGIO, ET_TRILL})
        for (ECBase* mark : doc_support::FindEvents(Staff(), type))
            if (seen.insert(mark).second) {
                // Where the page shows its chord: a played chord's time is
                // its first struck note's, which goes where that note goes.
                MCEventList* parents = mark->GetParents();
                ECBase* chord = parents && !parents->IsEmpty() ? parents->GetHead() : nullptr;
                // The mark stands at its first parent's notated start, or at its own time when it
                // has no parent. The last two fields are always 0.
                shot.chordMarks.push_back({type, chord ? NotatedStart(chord) : Ticks(OwnTime(mark)), 0, 0});
                std::vector<Sounding> chains;
                // A lone note's mark stands on the note's own chain.
                const bool lone = chord && chord->GetClassType() == ET_NOTE;
                MCEventList* members = chord && !lone ? chord->GetChildren() : nullptr;
                const auto chainOf = [&chains](ECBase* member) {
                    // Each note counts by the head of its tie chain, or by itself when it heads
                    // none, so a mark on a tied part is judged on the chain it stands on.
                    ECNote* head = CTie().GetHeadOfTie(static_cast<ECNote*>(member));
                    chains.push_back(SoundOf(head ? head : static_cast<ECNote*>(member)));
                };
                if (lone)
                    chainOf(chord);
                for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;)
                    if (ECBase* member = members->GetNext(pos); member->GetClassType() == ET_NOTE)
                        chainOf(member);
                shot.chordMarkChains.emplace_back(shot.chordMarks.back(), chains);
            }
    for (int type : {ET_PEDAL, ET_DYNAMIC})
        for (ECBase* mark : doc_support::FindEvents(Staff(), type))
            if (seen.insert(mark).second)
                shot.spans.push_back({type, Ticks(mark->GetTime()), Ticks(mark->GetDuration()), 0});
    for (ECBase* found : doc_support::FindEvents(ConductorStaff(), ET_TEMPO)) {
        auto* tempo = static_cast<ECTempo*>(found);
        if (seen.insert(tempo).second)
            shot.tempi.push_back({ET_TEMPO, Ticks(tempo->GetTime()), Ticks(tempo->GetDuration()), TempoValue(tempo)});
    }
    TakeStaffMarks(shot);
    // Sorted so that two snapshots compare without regard to the order in which the elements were
    // found.
    for (auto* list : {&shot.notes, &shot.shown, &shot.chordMarks, &shot.spans, &shot.tempi})
        std::sort(list->begin(), list->end());
    std::sort(shot.placed.begin(), shot.placed.end());
    shot.bars = Conductor()->GetMaxMeasureNumber();
    shot.end = PieceEnd();
    shot.page = notation_dump::DumpPiece(Conductor());
    return shot;
}

int EditCheck::BarStart(int bar) {
    ECConductor* conductor = Conductor();
    const int bars = conductor->GetMaxMeasureNumber();
    // Inside the piece a bar starts at its measure's time; a bar below 1 reads as bar 1, and a
    // missing measure gives 0.
    if (bar <= bars) {
        ECMeasure* measure = conductor->GetMeasure(TRACK_CONDUCTOR, std::max(bar, 1));
        return measure ? Ticks(measure->GetTime()) : 0;
    }
    const MCTime pieceEnd = conductor->GetMaxMeasureEndTime();
    const int end = bars > 0 ? Ticks(&pieceEnd) : 0;
    // Past the last bar, bars keep the last bar's length, or 4 * TICKS when there are none. With 4
    // bars, the last from 6144 to 8192, bar 6 starts at 8192 + 2048 = 10240.
    const int last = bars > 0 ? end - BarStart(bars) : 4 * TICKS;
    return end + (bar - bars - 1) * last;
}

std::pair<int, int> EditCheck::BarAndTick(int ticks) {
    int bar = 1;
    // The walk stops at the first bar whose BarLength is not positive. With bars from 0, 2048 and
    // 4096, tick 3000 gives bar 2, offset 952.
    while (BarLength(bar) > 0 && ticks >= BarStart(bar + 1))
        ++bar;
    return {bar, ticks - BarStart(bar)};
}

}  // namespace edit_check
