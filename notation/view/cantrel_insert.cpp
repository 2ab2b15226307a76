// The notation view places elements that come from elsewhere (a paste, a
// drop) through its insert tools: one element where the tool stands, or a
// group at the same distances from the tool as from the group's start; a
// drag of ours dropped in its own document moves by the pointer's travel.
#include "notation/view/cantrel.h"

#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/midifields.h"
#include "model/findactions.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/voicetrackactions.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/holdmeasures.h"
#include "notation/autonote/multivoice.h"
#include "notation/autonote/notekey.h"
#include "notation/display/tiechains.h"
#include "notation/tools/framecursor.h"
#include "notation/tools/insertcursor.h"
#include "notation/tools/musiccursor.h"
#include "notation/tools/selectionoffset.h"
#include "platform/ui/document.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The tool's position (view units) in device units, as a pointer gives it.
CPoint ToolPoint(CCantrel& view, CMusicCursor& tool) {
    CPoint point = tool.GetPosition();
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    view.VPtoDP(&dc, &point);
    return point;
}

// A slur read with the notes it joins goes over those of them that were
// placed, from the earliest, under that note's staff: the pasted notes are
// slurred again. The others leave it, into `leftOut`. With fewer than two
// notes placed the slur is refused (0) and stays the caller's.
int JoinPastedSlur(ECBase* slur, CCAdd& command, MCEventList& leftOut) {
    std::unordered_map<ECBase*, ECBase*> placedUnder;
    MCAddItemList& items = *command.GetAddList();
    for (POSITION pos = items.GetHeadPosition(); pos;) {
        CCAddItem* item = items.GetNext(pos);
        placedUnder[item->GetChild()] = item->GetParent();
    }
    MCEventList members;   // holds each member while it may leave the slur
    if (MCEventList* children = slur->GetChildren())
        members.AddTail(children);
    ECBase* first = nullptr;
    ECBase* firstParent = nullptr;
    int notes = 0;
    for (POSITION pos = members.GetHeadPosition(); pos;) {
        ECBase* member = members.GetNext(pos);
        const auto placed = placedUnder.find(member);
        if (placed == placedUnder.end() || member->GetClassType() != ET_NOTE || !member->GetTime()) {
            leftOut.AddTail(member);
            slur->RemoveChild(member, 0);
            continue;
        }
        ++notes;
        if (!first || *member->GetTime() < *first->GetTime()) {
            first = member;
            firstParent = placed->second;
        }
    }
    ECBase* staff = firstParent ? firstParent->GetAncestor(ET_STAFF, -1) : nullptr;
    if (notes < 2 || !staff || !slur->GetTime() || !slur->GetVoiceTrack() || !first->GetVoiceTrack())
        return 0;
    slur->SetTime(first->GetTime());
    *slur->GetVoiceTrack() = *first->GetVoiceTrack();
    return command.Add(slur, staff, FCMidi::MidiNull()) != nullptr;
}

// Children and parents hold each other: a tree read from the clipboard that
// nothing took would never be freed. Every link below the refused elements
// goes; what went in (`kept`) is let go of, never taken apart.
void TakeApartRefused(MCEventList& refused, const MCEventList* kept, ECPerformance* performance) {
    std::unordered_set<ECBase*> keep;
    for (POSITION pos = kept ? kept->GetHeadPosition() : nullptr; pos;)
        keep.insert(kept->GetNext(pos));
    MCEventList held;   // a reference on each while the links go
    std::unordered_set<ECBase*> seen;
    std::vector<ECBase*> pending;
    for (POSITION pos = refused.GetHeadPosition(); pos;)
        pending.push_back(refused.GetNext(pos));
    while (!pending.empty()) {
        ECBase* element = pending.back();
        pending.pop_back();
        if (keep.count(element) || !seen.insert(element).second)
            continue;
        held.AddTail(element);
        if (MCEventList* children = element->GetChildren())
            for (POSITION pos = children->GetHeadPosition(); pos;)
                pending.push_back(children->GetNext(pos));
    }
    std::unique_lock<CCriticalSection> lock;
    if (performance)
        lock = std::unique_lock<CCriticalSection>(performance->GetLock());
    for (POSITION pos = held.GetHeadPosition(); pos;)
        held.GetNext(pos)->RemoveChildren(0);
}

// An element's distances from the group's reference as the placing takes
// them: a paste keeps each element's key and voice, a drag moves them with
// the pointer.
CSelectionOffset PlacingOffset(ECBase* element, const CSelectionOrigin& origin, bool dragging) {
    CSelectionOffset offset;
    origin.GetOffset(element, offset);
    if (!dragging) {
        offset.m_nPitch = CSelectionOffset::NONE;
        offset.m_nVoice = CSelectionOffset::NONE;
    }
    return offset;
}

// Whether `placer` puts an element at `offset`'s voice distance from the
// pointer's voice; else the element keeps its own voice.
bool PlacesAtVoiceDistance(CMusicCursor* placer, const CSelectionOffset& offset) {
    return dynamic_cast<CInsertCursor*>(placer) && offset.m_nVoice != CSelectionOffset::NONE;
}

// The insert tool for a dragged element of `type`, read at the drag's
// travel start `start` (view units): the time, pitch and voice the travel
// is measured from; null where it reads no place there.
std::unique_ptr<CInsertCursor> ReadAtDragStart(CCantrel& view, int type, CPoint start) {
    std::unique_ptr<CMusicCursor> tool(view.CreateMusicCursor(STATE_MODE_INSERT, type));
    if (!dynamic_cast<CInsertCursor*>(tool.get()))
        return nullptr;
    std::unique_ptr<CInsertCursor> reader(static_cast<CInsertCursor*>(tool.release()));
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    view.VPtoDP(&dc, &start);
    CSelectionOffset still;   // every distance zero
    if (reader->Update(start, still) != 1)
        return nullptr;
    return reader;
}

// A dragged note and the copy that lands in its place: the copy, the
// note and the note's time.
struct DraggedNote {
    ECBase* copy;
    ECBase* original;
    MCTime time;
};

// Whether a slur holds the note.
bool Slurred(ECBase* note) {
    MCEventList* parents = note->GetParents();
    for (POSITION pos = parents ? parents->GetHeadPosition() : nullptr; pos;)
        if (parents->GetNext(pos)->GetClassType() == ET_SLUR)
            return true;
    return false;
}

// Whether the note is tied on to a note after it: the page may show a chord
// of its tied parts, with marks of that chord's own.
bool TiedOn(ECBase* note) {
    CTie ties;
    return ties.FindTieParent(static_cast<ECNote*>(note), TIE_FORWARD) != nullptr;
}

// Each note of `list` (a drag's copy, not yet placed) with the note of
// `replaced` it was copied from: the same time, key and length, each note
// taken once.
std::vector<DraggedNote> MatchCopies(MCEventList& list, const MCEventList& replaced) {
    std::vector<ECBase*> originals;
    for (POSITION pos = replaced.GetHeadPosition(); pos;) {
        ECBase* element = replaced.GetNext(pos);
        if (element->GetClassType() == ET_NOTE) {
            originals.push_back(element);
        } else if (MCEventList* children = element->GetChildren()) {
            for (POSITION at = children->GetHeadPosition(); at;)
                if (ECBase* child = children->GetNext(at); child->GetClassType() == ET_NOTE)
                    originals.push_back(child);
        }
    }
    std::vector<DraggedNote> matched;
    for (POSITION pos = list.GetHeadPosition(); pos && !originals.empty();) {
        ECBase* copy = list.GetNext(pos);
        if (copy->GetClassType() != ET_NOTE || !copy->GetTime() || !copy->GetDuration())
            continue;
        const auto same = std::find_if(originals.begin(), originals.end(), [copy](ECBase* note) {
            return *note->GetTime() == *copy->GetTime() && *note->GetDuration() == *copy->GetDuration() &&
                   GetPlayedKey(note) == GetPlayedKey(copy);
        });
        if (same == originals.end())
            continue;
        matched.push_back({copy, *same, *copy->GetTime()});
        originals.erase(same);
    }
    return matched;
}

// The pairs of `copies` whose dragged note `wanted` answers true for.
std::vector<DraggedNote> CopiesOf(const std::vector<DraggedNote>& copies, bool (*wanted)(ECBase*)) {
    std::vector<DraggedNote> kept;
    std::copy_if(copies.begin(), copies.end(), std::back_inserter(kept),
                 [wanted](const DraggedNote& note) { return wanted(note.original); });
    return kept;
}

// The notes of a drag whose copies found no place (moved before the
// piece's start) stay where they stood: they leave what the drag
// replaces, while the notes dragged with them land.
void KeepRefusedNotes(const std::vector<DraggedNote>& dragged, const MCEventList& refused, MCEventList& replaced) {
    for (const DraggedNote& note : dragged)
        if (refused.Find(note.copy))
            if (const POSITION at = replaced.Find(note.original))
                replaced.RemoveAt(at);
}

// A note dragged with no travel in time (a step up or down, or not moved
// at all) is the same note to the slurs over it: its copy, placed at the
// note's time, joins each slur the note leaves, before the note goes, so
// that the slur keeps its notes. A slur whose notes all go with its own
// copy (in `replaced`) goes with them; a note moved in time leaves its
// slurs.
void CarrySlursOfDraggedNotes(const std::vector<DraggedNote>& dragged, MCEventList& placed,
                              const MCEventList& replaced, ECPerformance* performance) {
    std::lock_guard lock(performance->GetLock());
    for (const DraggedNote& note : dragged) {
        if (!placed.Find(note.copy) || !note.copy->GetTime() || !(*note.copy->GetTime() == note.time))
            continue;
        MCEventList slurs;   // held while the copy joins them
        if (MCEventList* parents = note.original->GetParents())
            for (POSITION pos = parents->GetHeadPosition(); pos;)
                if (ECBase* parent = parents->GetNext(pos); parent->GetClassType() == ET_SLUR)
                    slurs.AddTail(parent);
        for (POSITION pos = slurs.GetHeadPosition(); pos;) {
            ECBase* slur = slurs.GetNext(pos);
            if (!replaced.Find(slur) && !slur->GetChildren()->Find(note.copy))
                slur->AddChild(note.copy, SORTED);
        }
    }
}

}  // namespace

std::unique_ptr<CInsertCursor> CCantrel::ReadTravelEnds(CPoint& start, CPoint& moved) {
    const DragAnchor& anchor = *s_dragAnchor;
    // In another document the press's place means nothing there.
    if (anchor.performance != m_pBaseEvent || !m_pCursor)
        return nullptr;
    std::unique_ptr<CInsertCursor> reader = ReadAtDragStart(*this, anchor.type, anchor.start);
    if (!reader)
        return nullptr;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    // The drop as the pointer gave it, not as the tool snapped it.
    CPoint drop = m_toolPoint ? *m_toolPoint : ToolPoint(*this, *m_pCursor);
    DPtoVP(&dc, &drop);
    start = anchor.start;
    moved = start + (drop - anchor.pressed);
    VPtoDP(&dc, &start);
    VPtoDP(&dc, &moved);
    return reader;
}

void CCantrel::ReadDragTravel(CSelectionOrigin& origin, CPoint& point) {
    CPoint start, moved;
    const std::unique_ptr<CInsertCursor> reader = ReadTravelEnds(start, moved);
    if (!reader)
        return;
    // Each element then lands where the tools read at the moved start, at
    // its distance from what they read at the start: moved by the travel
    // snapped to the ruler, and by it in staff steps.
    origin.MoveTo(reader->GetTime(), reader->GetPitch());
    point = moved;
}

bool CCantrel::DropsInPlace() {
    if (!m_bDragging || !m_bDragSource || !s_dragAnchor)
        return false;
    CPoint start, moved;
    const std::unique_ptr<CInsertCursor> reader = ReadTravelEnds(start, moved);
    if (!reader)
        return false;
    const ECBase* measure = reader->GetParent();
    const MCTime time = reader->GetTime();
    const int pitch = reader->GetPitch();
    CSelectionOffset still;
    return reader->Update(moved, still) == 1 && reader->GetParent() == measure && reader->GetTime() == time &&
           reader->GetPitch() == pitch;
}

std::optional<int> CCantrel::LandInFreeVoice(MCEventList& list, CSelectionOrigin& origin, CPoint point,
                                             const MCEventList& replaced, std::vector<LandingNote>& landing) {
    ECConductor* conductor = m_pBaseEvent ? m_pBaseEvent->GetConductor() : nullptr;
    if (!conductor)
        return 0;
    // Where InsertEvents's own placing puts each element: a paste keeps
    // each element's voice and key, a drag moves them by the pointer's.
    struct Placed {
        ECBase* element;
        int track;
        MCTime time;
        bool moved;   // to `voice`, with the group
        int voice;
        int key;      // a lone note's key where it moves to one, else -1
    };
    std::vector<Placed> places;
    // A drag's: the voice each element stood in, and where the pointer
    // puts the pressed one (the others at their distances from it);
    // whether each lands at its own time.
    std::vector<int> stood;
    std::optional<int> pointer;
    bool inPlace = true;
    int pointerTrack = 0;
    const int reference = origin.GetVoice();   // -1: the group holds no note
    std::unique_ptr<CMusicCursor> probe;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* element = list.GetNext(pos);
        const int type = element->GetClassType();
        if (type == ET_SLUR || !element->GetTime())
            continue;
        if (!probe || !probe->CanInsert(type))
            probe.reset(CreateMusicCursor(STATE_MODE_INSERT, type));
        CSelectionOffset offset = PlacingOffset(element, origin, m_bDragging);
        CPoint place = point;
        if (!probe || probe->Update(place, offset) != 1 || !probe->GetParent() || !probe->GetParent()->GetVoiceTrack())
            continue;
        auto* placer = dynamic_cast<CInsertCursor*>(probe.get());
        const int track = probe->GetParent()->GetVoiceTrack()->GetTrack();
        const bool moved = PlacesAtVoiceDistance(probe.get(), offset);
        const int voice = moved ? placer->GetVoice() : 0;
        const int key = offset.m_nPitch == CSelectionOffset::NONE || !placer || type != ET_NOTE ? -1 : placer->GetPitch();
        if (moved) {
            pointer = voice - offset.m_nVoice;
            pointerTrack = track;
            stood.push_back((reference >= 0 ? reference : *pointer) + offset.m_nVoice);
            inPlace = inPlace && probe->GetTime() == *element->GetTime();
        }
        places.push_back({element, track, probe->GetTime(), moved, voice, key});
    }
    probe.reset();
    // A dragged group moves up or down as a whole, its voices apart as they
    // were (placed one by one, they would fall together into the first or
    // the last voice, or cross into the other hand of a grand staff): `into`
    // voices past where the pointer puts it, every element alike.
    int into = 0;
    if (pointer) {
        // The voice the tools read where a drag of ours started: on a grand
        // staff, whether the pointer left the staff it was pressed on.
        std::optional<int> started;
        if (m_bDragging && s_dragAnchor && s_dragAnchor->performance == m_pBaseEvent) {
            const auto reader = ReadAtDragStart(*this, s_dragAnchor->type, s_dragAnchor->start);
            if (reader)
                started = reader->GetVoice();
        }
        const int pressed = reference >= 0 ? reference : *pointer;
        into = GroupVoiceMove(conductor, pointerTrack, pressed, *pointer, stood, started, inPlace && started) -
               (*pointer - pressed);
    }
    for (const Placed& placed : places) {
        const size_t first = landing.size();
        AddLandingNotes(placed.element, placed.track, placed.time, placed.moved ? placed.voice + into : -1, landing,
                        placed.key);
        if (!placed.moved)
            for (size_t note = first; note < landing.size(); ++note)
                landing[note].voice += into;
    }
    std::unordered_set<ECBase*> leaving;
    for (POSITION pos = replaced.GetHeadPosition(); pos;)
        leaving.insert(replaced.GetNext(pos));
    const int shift = EditShift(m_pBaseEvent, landing, leaving, m_autoNote.GetResolution());
    if (shift == NO_FREE_VOICE)
        return std::nullopt;
    for (LandingNote& note : landing)
        note.voice += shift;
    return into + shift;
}

int CCantrel::InsertEvent(ECBase* element, DWORD /*flags*/) {
    if (!element || !m_pCursor)
        return 0;
    const int type = element->GetClassType();
    if (m_pCursor->CanInsert(type))
        return m_pCursor->Insert(element, nullptr);
    std::unique_ptr<CMusicCursor> placer(CreateMusicCursor(STATE_MODE_INSERT, type));
    if (!placer)
        return 0;
    CPoint point = ToolPoint(*this, *m_pCursor);
    placer->Update(point, 0);
    return placer->Insert(element, nullptr);
}

int CCantrel::InsertEvents(MCEventList& list, DWORD flags) {
    if (list.IsEmpty() || !m_pCursor || !m_pBaseEvent) {
        TakeApartRefused(list, nullptr, m_pBaseEvent);
        return 0;
    }
    // What the paste replaces goes only once something was placed: a paste
    // or a drag the tools refuse leaves the score as it was.
    MCEventList replaced;
    if (auto* document = DYNAMIC_DOWNCAST(MCOpusDoc, GetDocument()); document && (flags & DOPASTE_REPLACE))
        replaced.AddTail(&document->GetSelection(0).GetEvents(1));
    // The group starts where what was copied starts: the elements the
    // notation makes again leave the list (a tied part, which has no length
    // of its own, a tuplet of rests alone, beams, ties), and the rest keep
    // their distances from that start.
    CSelectionOrigin copied;
    copied.AddList(list);
    m_autoNote.PrepareEventList(list);
    CSelectionOrigin origin;
    origin.AddList(list);
    if (copied.GetTime() != MCTime::TimeNull())
        origin.MoveTo(copied.GetTime(), -1);
    // A paste puts its start where the tool stands. A drag of ours moves by
    // the pointer's travel (ReadDragTravel); dropped in another document,
    // the element it was pressed on lands under the pointer.
    CPoint point = ToolPoint(*this, *m_pCursor);
    // Placing an element past the last bar line makes the measure it lands
    // in: the end as it stands before, for the notes played past it.
    const MCTime end = LastBarLine(m_pBaseEvent);
    if (m_bDragging && s_dragAnchor) {
        origin.MoveTo(s_dragAnchor->origin);
        ReadDragTravel(origin, point);
    }
    // Where no voice has room for the notes, nothing is placed.
    std::vector<LandingNote> landing;
    const std::optional<int> voices = LandInFreeVoice(list, origin, point, replaced, landing);
    if (!voices) {
        TakeApartRefused(list, nullptr, m_pBaseEvent);
        m_autoNote.ForgetCarriedMarks(list);
        return 0;
    }
    // The slurred notes a drag replaces, and those tied on, with their
    // copies.
    const bool moving = m_bDragging && !replaced.IsEmpty();
    const std::vector<DraggedNote> copies = moving ? MatchCopies(list, replaced) : std::vector<DraggedNote>{};
    const std::vector<DraggedNote> slurredCopies = CopiesOf(copies, Slurred);
    const std::vector<DraggedNote> tiedCopies = CopiesOf(copies, TiedOn);
    auto command = std::make_unique<CCAdd>();
    // A frame dragged here keeps the grab point and size the drag's frame
    // tool shows, so it lands where its outline stood.
    auto* dragged = dynamic_cast<CFrameCursor*>(m_pCursor);
    std::unique_ptr<CMusicCursor> placer;
    MCEventList refused;
    std::vector<ECBase*> slurs;
    int placed = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        ECBase* element = list.GetNext(pos);
        const int type = element->GetClassType();
        if (type == ET_SLUR) {
            slurs.push_back(element);   // over its members once they are placed
            continue;
        }
        if (!placer || !placer->CanInsert(type)) {
            placer.reset(CreateMusicCursor(STATE_MODE_INSERT, type));
            auto* frame = dynamic_cast<CFrameCursor*>(placer.get());
            if (frame && dragged) {
                frame->SetFrameSize(dragged->GetFrameSize());
                frame->SetFrameOffset(dragged->GetFrameOffset());
            }
        }
        // Every element lands `voices` from where the placing alone puts
        // it, as LandInFreeVoice weighed it.
        CSelectionOffset offset = PlacingOffset(element, origin, m_bDragging);
        if (PlacesAtVoiceDistance(placer.get(), offset)) {
            offset.m_nVoice += *voices;
        } else if (*voices != 0) {
            ACDeltaVoiceTrack move(0, *voices);
            move.Apply(element);
        }
        // What finds no place, or is refused there, is not part of what the
        // paste leaves selected.
        if (placer && placer->Update(point, offset) == 1 && placer->Insert(element, command.get())) {
            ++placed;
        } else {
            refused.AddTail(element);
            list.RemoveAt(at);
        }
    }
    placer.reset();
    if (!slurredCopies.empty())
        CarrySlursOfDraggedNotes(slurredCopies, list, replaced, m_pBaseEvent);
    for (ECBase* slur : slurs) {
        std::lock_guard lock(m_pBaseEvent->GetLock());
        if (JoinPastedSlur(slur, *command, refused)) {
            ++placed;
        } else {
            refused.AddTail(slur);
            list.RemoveAt(list.Find(slur));
        }
    }
    if (placed)
        KeepRefusedNotes(copies, refused, replaced);
    TakeApartRefused(refused, &list, m_pBaseEvent);
    m_autoNote.ForgetCarriedMarks(refused);
    if (!placed)
        return 0;
    if (!replaced.IsEmpty()) {
        m_autoNote.SettleCarriedMarksWith(command.get());
        // At once: the notes played past the end are read below without
        // what the paste replaces, and prepared in the batch that places
        // the paste, not in the removal's (whose run would take their
        // notation range and leave them unvalued).
        DoCut(flags | DOCUT_AT_ONCE, &replaced);
    }
    // Notes sounding past the last bar line get the measures that hold
    // them before they are notated.
    AddMeasuresToHold(m_autoNote, m_pBaseEvent, landing, end, command.get());
    // The marks of a chord of tied parts the removal set aside follow the
    // chains' copies, by the drag's travel in time: into the measures just
    // added too, where the copies sound past the old end.
    if (!replaced.IsEmpty()) {
        std::vector<std::pair<ECBase*, ECBase*>> moved;
        for (const DraggedNote& note : tiedCopies)
            if (list.Find(note.copy))
                moved.emplace_back(note.original, note.copy);
        m_autoNote.CarryMarksToCopies(moved);
    }
    command.release()->Apply(m_pBaseEvent);   // the command manager's from here
    if (CDocument* document = GetDocument())
        document->SetModifiedFlag(TRUE);
    return 1;
}
