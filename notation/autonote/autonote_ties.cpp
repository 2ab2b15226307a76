// The engine's preparation of added and removed ties, and the consolidation
// of a tie chain into one value.
//
// A tied note sounds once: the head of a chain carries the performed length
// of the whole chain and the later notes have no performer. Lengths are
// summed from the notes' ticks in the plain division of the measure, so that
// notes inside a tuplet count for what they last (two tied triplet eighths
// play two thirds of a quarter); a value written on a note stays in the
// note's own division.
#include "notation/autonote/autonote.h"

#include "interface/document/opusdoc.h"
#include "model/basiccommands.h"
#include "model/command.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/states.h"
#include "notation/autonote/clearing.h"
#include "notation/autonote/timerange.h"
#include "notation/display/notate.h"
#include "notation/display/tuplet.h"
#include "notation/display/tiechains.h"
#include "sequencer/performeractions.h"
#include "sequencer/performer.h"
#include "sequencer/performers.h"
#include "sequencer/scoremgr.h"
#include "sequencer/sequence.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int kTicksPerQuarter = 256;
constexpr int NORMAL_SCALE = DCctTuplet::TICKS_NORMAL;
constexpr int OWN_SCALE = DCctTuplet::TICKS_OWN;
// ECNote::ScaleDuration's direction from a notated length to a performed one.
constexpr int NOTATED_TO_PERFORMED = 0;

DCctNotate* NotateOf(ECBase* element) {
    return element ? dynamic_cast<DCctNotate*>(element->GetData(DK_NOTATION, 0)) : nullptr;
}

int TickStart(ECBase* note) {
    DCctNotate* display = NotateOf(note);
    return display ? display->GetTickStart(NORMAL_SCALE) : 0;
}

int TickDuration(ECBase* note, int scale = NORMAL_SCALE) {
    DCctNotate* display = NotateOf(note);
    return display ? display->GetTickDuration(scale) : 0;
}

// A note's place in ticks from its measure's start, and the measure.
ECBase* MeasureOf(ECBase* note) {
    return note->GetAncestor(ET_MEASURE, -1);
}

int MeasureTicks(ECBase* measure) {
    const MCTime* time = measure ? measure->GetTime() : nullptr;
    return time ? time->GetTicks(kTicksPerQuarter) : 0;
}

// The performed length of `ticks` notated ticks at 256 a quarter.
void SetPerformedTicks(ECNote* note, int ticks) {
    MCTime notated;
    notated.SetTicks(ticks, kTicksPerQuarter);
    const MCTime performed = ECNote::ScaleDuration(&notated, NOTATED_TO_PERFORMED);
    note->SetDuration(&performed);
}

// The sequence of the document the view shows, or null.
CSequence* SequenceOf(CNotateHost* view) {
    return view ? view->GetDocumentSequence() : nullptr;
}

std::unique_lock<CCriticalSection> LockTree(ECPerformance* performance) {
    return performance ? std::unique_lock<CCriticalSection>(performance->GetLock())
                       : std::unique_lock<CCriticalSection>();
}

// Whether a length is one written value: plain, dotted or double-dotted.
bool IsOneValue(int ticks) {
    if (ticks <= 0)
        return false;
    int p = 1;
    while (p * 2 <= ticks)
        p *= 2;
    return ticks == p || ticks == p + p / 2 || ticks == p + p / 2 + p / 4;
}

// The other notes of the note's chord; none when it stands alone.
std::vector<ECNote*> ChordMatesOf(ECNote* note) {
    std::vector<ECNote*> mates;
    ECBase* chord = note->GetAncestor(ET_CHORD, 1);
    MCEventList* members = chord ? chord->GetChildren() : nullptr;
    for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
        auto* member = dynamic_cast<ECNote*>(members->GetNext(pos));
        if (member && member != note && member->GetClassType() == ET_NOTE)
            mates.push_back(member);
    }
    return mates;
}

}  // namespace

int CAutoNote::AddTie(CCBase* command, ECBase* element, ECBase*) {
    auto* tie = dynamic_cast<ECTie*>(element);
    if (!tie)
        return 0;
    CTie chain;
    ECNote* head = chain.GetHeadOfTie(tie);
    ECNote* other = chain.FindNoteChild(tie, TIE_FORWARD);
    if (!head || !other || head == other)
        return 0;

    // The head sounds from where it is struck to where the page shows the
    // end of the tie's later note, with the parts that note is tied on to (a
    // note held over a bar line is shown as tied parts, the later ones
    // sounding as the first). Measured from the head's shown start instead,
    // a head struck off its beat would sound short or long of that end by
    // as much, and the later note, shown for what the chain sounds past it,
    // would be shown another length on reopening than it was.
    std::vector<ECNote*> later = chain.ChainFrom(other, TIE_FORWARD);
    later.erase(std::find(later.begin(), later.end(), head), later.end());   // a damaged chain that loops
    ECNote* last = later.back();
    const MCTime* struck = head->GetTime();
    if (!struck)
        return 0;
    const int ticks = MeasureTicks(MeasureOf(last)) + TickStart(last) + TickDuration(last) -
                      struck->GetTicks(kTicksPerQuarter);
    if (ticks > 0)
        SetPerformedTicks(head, ticks);
    const MCTime silent = MCTime::TimeZero();
    other->SetDuration(&silent);

    // The head's chord was valued while the later note was struck again
    // under it: the chord, its other notes with it, was cut where that note
    // began. The head sounds on through it now, and its chord mates are
    // shown again for what they sound, held into the later note's chord as
    // a fresh notation holds them. Each is valued again where it stands,
    // every tie the user made kept: the new one, and one the user made from
    // the mate itself (renotated as an edited note, the mate would lose it).
    for (ECNote* mate : ChordMatesOf(head))
        RenotateInPlace(command, mate, EnclosingMeasure(mate), KeepsEveryUserTie());
    // The later note was shown as parts of its own (held over a beat or a
    // bar line), and so were its chord mates: tied on now, it is shown for
    // what the chain sounds past it, and those parts are made again, once.
    // (Only the user's tie is kept through that: one the notation made
    // would be unmade with the parts.)
    if (tie->IsPlaced())
        RenotateInPlace(command, other, EnclosingMeasure(other), KeepsEveryUserTie());

    // Tied on, the later note takes the head's spelling and shows no sign
    // of its own, and the notes after it in its measure read the head's sign
    // as standing: its measure is spelled again (and laid out for a sign it
    // loses), as a fresh notation spells it.
    ECConductor* conductor = GetConductor();
    ECBase* measure = MeasureOf(other);
    const MCTime* time = other->GetTime();
    const MCVoiceTrack* word = other->GetVoiceTrack();
    if (conductor && measure && time && word) {
        MCTime ms;
        MCTime me;
        GetRangeForMeasures(conductor, measure, ms, me);
        const MCTime from = std::min(ms, *time);
        ACSetDirty spelling(1);
        spelling.SetDepth(0);
        spelling.AddDirtyKind(DCctBase::DIRTY_SPELLING);
        spelling.Apply(measure);
        m_dirtyRect.AddEvent(measure);
        AddEventWindow(word->GetTrack(), from, me, from, me, PAGENATE_MEASURES);
    }

    ECPerformance* performance = GetBaseEvent();
    auto lock = LockTree(performance);
    if (DCsqBase* performer = DCsqBase::GetPerformer(other, 0)) {
        ACRemoveData::Unthread(SequenceOf(GetView()), performer);
        other->DeleteData(DK_SEQUENCER);
    }
    if (performance) {
        auto* edit = new SCEventEdit(STATE_EVENTS_EDITED);
        edit->AddItem(other, EDITITEM_SEQUENCER_DATA);
        MCStateMgr::ApplyState(edit, performance);
    }
    return 0;
}

int CAutoNote::RemoveTie(CCBase*, ECBase* element, ECBase*) {
    MCEventList* notes = element ? element->GetChildren() : nullptr;
    if (!notes || notes->IsEmpty())
        return 0;
    auto* first = dynamic_cast<ECNote*>(notes->GetHead());
    auto* second = dynamic_cast<ECNote*>(notes->GetTail());
    if (!first || !second || first == second)
        return 0;
    CTie chain;

    // The chain up to the tie: its head plays from its start to the end of
    // the tie's earlier note.
    ECNote* head = chain.GetHeadOfTie(first);
    int ticks = 0;
    for (ECNote* note : chain.ChainFrom(head, TIE_FORWARD)) {
        ticks += TickDuration(note);
        if (note == first)
            break;
    }
    SetPerformedTicks(head, ticks);

    // The chain from the tie on: its later note now heads it.
    ECNote* tail = chain.GetTailOfTie(second);
    ticks = 0;
    for (ECNote* note : chain.ChainFrom(tail, TIE_BACKWARD)) {
        ticks += TickDuration(note);
        if (note == second)
            break;
    }
    SetPerformedTicks(second, ticks);

    // The later note sounds again, as its head did.
    auto* headPerformer = dynamic_cast<DCsqMidi*>(DCsqBase::GetPerformer(head, 0));
    CSequence* sequence = SequenceOf(GetView());
    CMidiScoreMgr* scores = sequence ? sequence->GetMidiScoreMgr() : nullptr;
    // A note that already sounds keeps its performer: threading it into the
    // sequence a second time would corrupt the sequence's list.
    if (!headPerformer || !scores || DCsqBase::GetPerformer(second, 0))
        return 0;
    auto lock = LockTree(GetBaseEvent());
    scores->AddEventData(second, headPerformer->GetMidiData());
    return 0;
}

void CAutoNote::ReleaseUserTiedNote(CCBase* command, ECNote* head, MCTime& start, MCTime& end) {
    CTie chain;
    ECNote* later = nullptr;
    ECTie* tie = chain.UserTieFromHead(head, later);
    if (!command || !tie)
        return;
    // A later note the same removal takes away goes with the chain:
    // released, it would sound again as it leaves the piece, and the piece
    // saved after it referred to a note it no longer held.
    auto* removal = dynamic_cast<CCRemove*>(command);
    if (removal && removal->GetRemoveList()->Find(later))
        return;
    // The measures the chain reached are notated again: the later note is
    // valued and spelled as a note of its own there.
    MCTime chainStart = start;
    MCTime chainEnd = end;
    chain.GetTieRange(head, chainStart, chainEnd);
    start = std::min(start, chainStart);
    end = std::max(end, chainEnd);
    RemoveTie(command, tie, nullptr);
    // Sounding on its own, the later note is valued again, with the notes of
    // its chord: the removal takes the dots off over the span the head held,
    // theirs too, and only notes valued again get theirs back. (Unmarked,
    // a chord of dotted quarters was shown as quarters.)
    ACSetDirty dirty(2);
    dirty.AddDirtyKind(DCctBase::DIRTY_VALUE);
    dirty.AddDirtyKind(DCctBase::DIRTY_TIME);
    ECBase* chord = later->GetAncestor(ET_CHORD, 1);
    dirty.Apply(chord ? chord : later);
    command->Discard(tie);
    {
        auto lock = LockTree(GetBaseEvent());
        tie->RemoveFromParents();
    }
    // What the notation tied on past the later note (over a bar line) now
    // heads from it; valued again, the later note ties it on afresh, and the
    // old parts left standing would be shown beside the new ones.
    _ClearTies(command, later, start, end, VOICE_ALL);
}

int CAutoNote::PrepareEditConsolidateTies(SCEventEdit* edit, SCEventEditItem*, ECBase* element) {
    auto* item = dynamic_cast<ECNote*>(element);
    ECConductor* conductor = GetConductor();
    if (!item || !conductor || item->GetClassType() != ET_NOTE)
        return 0;
    // Any note of the chain stands for the chain, whose head holds its length.
    CTie chain;
    ECNote* head = chain.GetHeadOfTie(item);
    if (!head)
        return 0;

    // A chain over a bar line stays as it is.
    MCTime start, end;
    GetNoteRange(head, start, end);
    MCEventList measures;
    conductor->GetMeasures(0, start, end, measures);
    if (measures.GetCount() >= 2)
        return 0;
    DCctNotate* headDisplay = NotateOf(head);
    if (!headDisplay || headDisplay->TimeDirty())
        return 0;

    int value = TickDuration(head, OWN_SCALE);
    int performed = TickDuration(head);
    CTie partners;
    partners.GetTiePartners(head);
    // (CTie's own GetNext walks a chain: the list is read as a list.)
    MCEventList& later = partners;
    for (POSITION pos = later.GetHeadPosition(); pos;) {
        ECBase* partner = later.GetNext(pos);
        value += TickDuration(partner, OWN_SCALE);
        performed += TickDuration(partner);
    }
    if (!IsOneValue(value))
        return 0;

    std::vector<ECNote*> consolidated;
    ECBase* chord = head->GetAncestor(ET_CHORD, 1);
    if (chord) {
        MCEventList* members = chord->GetChildren();
        for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
            auto* note = dynamic_cast<ECNote*>(members->GetNext(pos));
            if (note && note->GetClassType() == ET_NOTE && chain.GetNext(note, TIE_FORWARD))
                consolidated.push_back(note);
        }
    } else {
        consolidated.push_back(head);
    }
    for (ECNote* note : consolidated) {
        SetPerformedTicks(note, performed);
        PrepareForEditNote(edit, note, nullptr, OwnUserTie::OWN_TIE_RELEASED);
        m_noteValue.SetValue(note, static_cast<uint16_t>(value));
    }
    if (chord) {
        // The chord takes the value its notes were given; it is placed again.
        if (DCctBase* display = NotationDisplayOf(chord)) {
            display->SetValueDirty(0);
            display->SetTimeDirty(1);
        }
        MCEventList* members = chord->GetChildren();
        for (POSITION pos = members ? members->GetHeadPosition() : nullptr; pos;) {
            ECBase* note = members->GetNext(pos);
            if (note->GetClassType() != ET_NOTE)
                continue;
            if (DCctBase* display = NotationDisplayOf(note)) {
                display->SetValueDirty(0);
                display->SetTimeDirty(1);
            }
        }
    }
    return 0;
}
