// The highlight tool and the tools that mark notes (see highlightcursor.h).
#include "notation/tools/highlightcursor.h"

#include "interface/document/opusdoc.h"
#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/midifields.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/performance.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/holdmeasures.h"
#include "notation/autonote/notekey.h"
#include "notation/autonote/passbase.h"
#include "notation/display/findactions.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "notation/tools/toolcursors.h"
#include "notation/tools/toolhost.h"
#include "notation/tools/toolselection.h"
#include "platform/core/resources.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

// A head is under the pointer when a box this small around it meets the head.
constexpr int kHeadHitSize = 2;

// What a modifier band gathers.
const std::vector<int> kBandTypes = {ET_NOTE, ET_GRACENOTE};

int IsControl(UINT flags) {
    return (flags & MK_CONTROL) != 0;
}

// `element` added under `parent` into `command`; whether it was taken. The
// caller's references are left as they were: the command holds its own on
// what it keeps. A note-modifier command spreads a chord's accent over
// copies for its notes and lets go of the reference it assumes it was given:
// two references of ours keep the element alive to see that. Taken that way
// and held by nothing else, the element goes; refused, it stays the caller's.
bool AddToCommand(CCAdd& command, ECBase* element, ECBase* parent) {
    const int held = element->GetRefCount();
    element->Ref();
    element->Ref();
    const bool added = command.Add(element, parent, FCMidi::MidiNull()) != nullptr;
    const bool letGo = element->GetRefCount() == held + 1;
    element->Unref(0);
    if (!letGo)
        element->Unref(0);
    else if (added && held == 0)
        element->Unref(1);
    return added;
}

}  // namespace

// ---- what the highlight tool shares with the key and meter tools ----------------------------

CHighlightBase::CHighlightBase(CToolHost* view, const std::vector<int>* parentTypes)
    : CMusicCursor(view, parentTypes) {}

void CHighlightBase::Hide() {
    m_highlight.LetGoOnView(*m_pHost);
}

void CHighlightBase::Reset() {
    CMusicCursor::Reset();
    m_highlight.Reset();
}

void CHighlightBase::Draw(CDC* dc) {
    m_highlight.Switch(*m_pHost, m_pParent, dc);
}

void CHighlightBase::Update(CPoint& point, int show) {
    CMusicCursor::Update(point, show);
    CClientDC dc(m_pView);
    m_pView->OnPrepareDC(&dc);
    CPoint at = point;
    m_pView->DPtoVP(&dc, &at);
    // The parent first: a modifier tool's time is its parent's.
    UpdateParents(&dc, at);
    UpdateTime(&dc, at);
    UpdatePosition(&dc, at);
    if (show)
        Draw(&dc);
    std::string text = m_time == MCTime::TimeNull() ? std::string() : FormatTime(m_time);
    NotifyStatus(text);
}

void CHighlightBase::UpdatePosition(CDC* /*dc*/, CPoint& point) {
    if (!GetConductorMeasure(point))
        return;
    ECMeasure* measure = GetMeasure(point);
    auto* display = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display) {
        m_position = CPoint(0, 0);
        return;
    }
    UINT voice = static_cast<UINT>(m_pHost->GetVoice());
    // The measure may choose the voice for the staff position hit.
    const BYTE pitch = display->GetMidiPitchForYPosition(point, voice);
    m_pHost->GetAutoNote().SetVoiceHint(voice);
    m_nVoice = static_cast<int>(voice);
    m_pitch = pitch;
    m_position = point;
}

int CHighlightBase::InsertPrototype(CCAdd* command) {
    // The palette hands out a new copy at each call, ours to release: one
    // element never goes under two parents.
    ECBase* prototype = SCMode::GetEvent();
    if (!prototype)
        return kNoPrototype;
    prototype->Ref();
    const int taken = Insert(prototype, command);
    prototype->Unref(1);
    return taken;
}

void CHighlightBase::OnMouseDragBegin(UINT /*flags*/, CPoint& /*point*/) {
    InsertPrototype(nullptr);
}

void CHighlightBase::OnMouseDragContinue(UINT /*flags*/, CPoint& /*point*/) {}

void CHighlightBase::OnMouseDragEnd(UINT /*flags*/, CPoint& /*point*/) {}

// ---- the highlight tool ---------------------------------------------------------------------

CHighlightCursor::CHighlightCursor(CToolHost* view, const std::vector<int>* parentTypes)
    : CHighlightBase(view, parentTypes) {}

void CHighlightCursor::UpdateParents(CDC* dc, CPoint& point) {
    CHighlightBase::UpdateParents(dc, point);
    if (!m_pParent || !m_pPerformance)
        return;
    const int type = m_pParent->GetClassType();
    if (type != ET_NOTE && type != ET_CHORD)
        return;
    ECMeasure* measure = GetMeasure(point);
    if (!measure)
        return;
    // The search box is wide enough to forgive a pointer beside a head, and
    // so takes whatever of the measure comes first there: a chord whose stem
    // reaches over the head of a note of another voice, or a note of another
    // voice whose head lies a step or two away. A head right under the
    // pointer says which is meant.
    ECBase* found = nullptr;
    {
        std::lock_guard lock(m_pPerformance->GetLock());
        ACFindInRect find;
        find.AddEvtType(ET_NOTE);
        find.SetHitSize(kHeadHitSize, kHeadHitSize);
        find.SetTieExpansion(0);
        find.SetMaxEventCount(1);
        find.SetPoint(point.x, point.y);
        find.Apply(measure);
        if (!find.GetEvents().IsEmpty())
            found = find.GetEvents().GetHead();
    }
    if (!found)
        return;
    // The note, or its chord where the tool marks chords.
    ECBase* chord = found->GetAncestor(ET_CHORD, -1);
    if (chord && std::find(m_eventTypes.begin(), m_eventTypes.end(), ET_CHORD) != m_eventTypes.end())
        found = chord;
    if (found != m_pParent) {
        m_pParent = found;
        m_bChanged = 1;
    }
}

int CHighlightCursor::CanInsert(int eventType) {
    return ParentMayHold(eventType);
}

void CHighlightCursor::PlaceElement(ECBase* element) {
    if (element->GetTime())
        element->SetTime(&m_time);
    if (MCVoiceTrack* word = element->GetVoiceTrack()) {
        const MCVoiceTrack* parentWord = m_pParent->GetVoiceTrack();
        const int track = parentWord ? parentWord->GetTrack() : TRACK_NONE;
        *word = MCVoiceTrack(m_nVoice, track);
    }
}

CCAdd* CHighlightCursor::NewCommand() {
    return new CCAdd;
}

int CHighlightCursor::AddElement(ECBase* element, CCAdd* command) {
    std::unique_ptr<CCAdd> own;
    if (!command) {
        own.reset(NewCommand());
        command = own.get();
    }
    if (!AddToCommand(*command, element, m_pParent))
        return 0;   // a parent the element may not go under: nothing applied
    if (own) {
        own.release()->Apply(m_pPerformance);
        MarkModified();
    }
    return 1;
}

int CHighlightCursor::Insert(ECBase* element, CCAdd* command) {
    if (!element || !m_pParent)
        return 0;
    PlaceElement(element);
    return AddElement(element, command);
}

// ---- the note-modifier tool -----------------------------------------------------------------

CNoteModifierCursor::CNoteModifierCursor(CToolHost* view, const std::vector<int>* parentTypes)
    : CHighlightCursor(view, parentTypes) {
    m_hCursor = LoadResourceCursor(IDC_MODIFIER_TOOL);
}

CCAdd* CNoteModifierCursor::NewCommand() {
    return new CCAddNoteModifier;
}

void CNoteModifierCursor::UpdateTime(CDC* /*dc*/, CPoint& /*point*/) {
    const MCTime* parentTime = m_pParent ? m_pParent->GetTime() : nullptr;
    const MCTime time = parentTime ? *parentTime : MCTime::TimeNull();
    if (time != m_time) {
        m_time = time;
        m_bChanged = 1;
    }
}

void CNoteModifierCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    m_bBand = m_pParent == nullptr;
    if (m_bBand)
        CMusicCursor::OnMouseDragBegin(flags, point);
    else
        CHighlightCursor::OnMouseDragBegin(flags, point);
}

void CNoteModifierCursor::OnMouseDragContinue(UINT flags, CPoint& point) {
    // A click that marked a note drags nothing: the band's rectangle is an
    // old one.
    if (!m_bBand)
        return;
    CMusicCursor::OnMouseDragContinue(flags, point);
    Update(point, 1);
    MCEventList visible;
    m_pHost->GetVisibleEvents(visible, nullptr);
    MCEventList found;
    FindInBand(*m_pHost, kBandTypes, found, &visible);
    if (!found.IsEmpty())
        ApplySelection(m_pPerformance, IsControl(flags) ? STATE_SELECTION_ADD : STATE_SELECTION_REPLACE, &found, 1);
    else if (!IsControl(flags))
        ApplySelection(m_pPerformance, STATE_SELECTION_CLEAR, nullptr, 1);
}

void CNoteModifierCursor::OnMouseDragEnd(UINT flags, CPoint& point) {
    // Only a band marks the selection: after a click that marked a note, the
    // notes selected before would be marked (a second time, for that note).
    if (!m_bBand)
        return;
    m_bBand = 0;
    CMusicCursor::OnMouseDragEnd(flags, point);
    CMusicCursor::Update(point, 0);
    m_position = ToView(point);
    UpdateParents(nullptr, m_position);
    UpdateTime(nullptr, m_position);
    ApplySelection(m_pPerformance, STATE_SELECTION_ADD, nullptr, 0);

    std::vector<ECBase*> selected;
    if (MCOpusDoc* document = GetOpusDocument()) {
        MCEventList& events = document->GetSelection(0).GetEvents(0);
        for (POSITION pos = events.GetHeadPosition(); pos;)
            selected.push_back(events.GetNext(pos));
    }
    std::unique_ptr<CCAdd> command(NewCommand());
    int added = 0;
    for (ECBase* element : selected) {
        m_pParent = element;
        UpdateTime(nullptr, m_position);
        const int taken = InsertPrototype(command.get());
        if (taken == kNoPrototype)
            break;
        added += taken;
    }
    // Nothing taken: no command, and the document stays as it was.
    if (added > 0) {
        command.release()->Apply(m_pPerformance);
        MarkModified();
    }
    CMusicCursor::Update(point, 0);
    UpdateParents(nullptr, m_position);
    UpdateTime(nullptr, m_position);
    Show();
}

// ---- the accidental tool --------------------------------------------------------------------

int CAccidentalCursor::CanInsert(int eventType) {
    if (eventType == -2)
        return m_pParent != nullptr;
    return eventType == ET_ACCIDENTAL && m_pParent != nullptr;
}

CCAdd* CAccidentalCursor::NewCommand() {
    return new CCAdd;
}

int CAccidentalCursor::Insert(ECBase* element, CCAdd* command) {
    if (!element || !m_pParent)
        return 0;
    const int type = m_pParent->GetClassType();
    if (type != ET_NOTE && type != ET_GRACENOTE)
        return 0;
    return AddElement(element, command);
}

// ---- the dot tool ---------------------------------------------------------------------------

int CDotCursor::CanInsert(int eventType) {
    if (eventType == -2)
        return m_pParent != nullptr;
    return eventType == ET_DOT && m_pParent != nullptr;
}

MCTime CDotCursor::DottedDuration(const MCTime& performed, int dots) {
    if (dots < 1 || dots > 3)
        return performed;
    const MCTime dotted = Dotted(ECNote::ScaleDuration(&performed, 1), dots);
    return ECNote::ScaleDuration(&dotted, 0);
}

MCTime CDotCursor::Dotted(const MCTime& notated, int dots) {
    if (dots < 1 || dots > 3)
        return notated;
    // Each dot adds half of what the last one added: n dots make the value
    // (2^(n+1) - 1) / 2^n as long. Whole ticks.
    const int ppq = MCTime::GlobalPPQ;
    const int64_t ticks = static_cast<int64_t>(notated.GetTicks(ppq)) * ((2 << dots) - 1) / (1 << dots);
    MCTime dotted;
    dotted.SetTicks(static_cast<int>(ticks), ppq);
    return dotted;
}

STRING_TABLE({CDotCursor::IDS_DOT_OFF_GRID,
              "The dot cannot be shown there: the dotted value is finer than the notation's resolution, "
              "or a note of the chord already sounds longer."});
STRING_TABLE({CDotCursor::IDS_DOT_PAST_END,
              "The dot cannot be shown there: the dotted value would reach past the end of the piece."});

namespace {

// The length the page shows a note or a chord sounding for from where it
// stands: of each of its struck notes, its value and those of the parts
// tied on after it, the shortest (notes struck together and released apart
// are shown as one chord at the shorter length). Null where a note is not
// laid out, or none is struck.
MCTime ShownLength(const std::vector<ECNote*>& chord) {
    std::optional<int> shortest;
    CTie ties;
    for (ECNote* note : chord) {
        if (!note->GetDuration() || *note->GetDuration() == MCTime::TimeZero())
            continue;
        int ticks = 0;
        for (ECNote* part = note; part; part = ties.GetNext(part, TIE_FORWARD)) {
            auto* display = dynamic_cast<DCctNotate*>(part->GetData(DK_NOTATION, 0));
            if (!display)
                return MCTime::TimeNull();
            ticks += display->GetTickDuration(0);
        }
        shortest = std::min(shortest.value_or(ticks), ticks);
    }
    MCTime length = MCTime::TimeNull();
    if (shortest)
        length.SetTicks(*shortest, ANBase::TICKS_PER_QUARTER);
    return length;
}

// Whether `value` (256 ticks a quarter) from where the page shows the first
// laid-out struck note of the chord reaches past the last bar line.
bool ReachesPastTheEnd(const std::vector<ECNote*>& chord, int value, ECConductor* conductor) {
    if (!conductor)
        return false;
    for (ECNote* note : chord) {
        auto* display = dynamic_cast<DCctNotate*>(note->GetData(DK_NOTATION, 0));
        ECBase* measure = note->GetAncestor(ET_MEASURE, -1);
        if (!display || !measure || !measure->GetTime() || !note->GetDuration() ||
            *note->GetDuration() == MCTime::TimeZero())
            continue;
        const int from = measure->GetTime()->GetTicks(ANBase::TICKS_PER_QUARTER) + display->GetTickStart(0);
        return from + value > conductor->GetMaxMeasureEndTime().GetTicks(ANBase::TICKS_PER_QUARTER);
    }
    return false;
}

// How long a struck note is held for the page to show it at `value` (256
// ticks a quarter) from where it shows it now: the notation reads a note's
// start and its length each on the grid of the resolution, so the length it
// reads back is the value whatever its start. Never shorter than it plays
// now. Null where the note, held so, reads back longer than the value (the
// page shows it cut where the next note starts): no length shows it so.
std::optional<MCTime> HeldToShow(ECNote* note, int value, int resolution) {
    MCTime notated;
    notated.SetTicks(value, ANBase::TICKS_PER_QUARTER);
    MCTime held = ECNote::ScaleDuration(&notated, 0);
    if (held < *note->GetDuration())
        held = *note->GetDuration();
    const int read = ECNote::ScaleDuration(&held, 1).GetTicks(ANBase::TICKS_PER_QUARTER);
    const int step = std::max(resolution, 1);
    const int onGrid = std::max(step, (read + step / 2) / step * step);
    if (onGrid != value)
        return std::nullopt;
    return held;
}

}  // namespace

int CDotCursor::Insert(ECBase* element, CCAdd* /*command*/) {
    if (!m_pParent)
        return 0;
    auto* dot = dynamic_cast<ECDot*>(element);
    const int dots = dot ? dot->GetDotType() : 0;
    std::vector<ECNote*> notes;
    if (m_pParent->GetClassType() == ET_NOTE) {
        notes.push_back(static_cast<ECNote*>(m_pParent));
    } else if (m_pParent->GetClassType() == ET_CHORD) {
        ACFindEvents find;
        find.AddEvtType(ET_NOTE);
        find.Apply(m_pParent);
        for (POSITION pos = find.GetEvents().GetHeadPosition(); pos;)
            notes.push_back(static_cast<ECNote*>(find.GetEvents().GetNext(pos)));
    }
    // The page shows the note, or the chord, at the dotted value of what it
    // showed, from where it showed it: a chord's notes alike (each from its
    // own played length would sound, and be shown, of as many lengths as
    // the chord has notes), each held to read back as that value, none
    // shorter than it played. Lengthened, the notes take the first voice up
    // from their own where they sound with no note of another length and
    // run into none (a note run into the next is shown cut where it
    // starts); where none has room, or no length shows the value (finer
    // than the notation's grid, or a note of the chord already reads back
    // longer, or the value would reach past the piece's last bar line while
    // the notes end within it, where the page would show them cut), nothing
    // changes. A tuplet's note is dotted from its played length, inside its
    // group.
    const int resolution = m_pHost->GetAutoNote().GetResolution();
    const MCTime shown = ShownLength(notes);
    const bool inTuplet = std::any_of(notes.begin(), notes.end(),
                                      [](ECNote* note) { return note->GetAncestor(ET_TUPLET, -1) != nullptr; });
    std::unordered_map<ECNote*, MCTime> dottedOf;
    const bool fromShown = dots >= 1 && dots <= 3 && !inTuplet && shown != MCTime::TimeNull();
    const int value = fromShown ? Dotted(shown, dots).GetTicks(ANBase::TICKS_PER_QUARTER) : 0;
    if (fromShown && (resolution <= 0 || value % resolution != 0)) {
        ShowPrompt(IDS_DOT_OFF_GRID, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    for (ECNote* note : notes) {
        const bool struck = note->GetDuration() && *note->GetDuration() != MCTime::TimeZero();
        if (!struck) {
            dottedOf[note] = note->GetDuration() ? *note->GetDuration() : MCTime::TimeZero();
        } else if (fromShown) {
            const std::optional<MCTime> held = HeldToShow(note, value, resolution);
            if (!held) {
                ShowPrompt(IDS_DOT_OFF_GRID, MB_OK | MB_ICONINFORMATION);
                return 0;
            }
            dottedOf[note] = *held;
        } else {
            dottedOf[note] = DottedDuration(*note->GetDuration(), dots);
        }
    }
    // A note held past the last bar line gets the measures that hold it; one
    // shown past it while it sounds within it would be shown cut there.
    if (ECConductor* conductor = m_pPerformance ? m_pPerformance->GetConductor() : nullptr;
        fromShown && ReachesPastTheEnd(notes, value, conductor) &&
        std::none_of(notes.begin(), notes.end(), [&](ECNote* note) {
            MCTime end = *note->GetTime();
            end += dottedOf[note];
            return conductor->GetMaxMeasureEndTime() < end;
        })) {
        ShowPrompt(IDS_DOT_PAST_END, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // A note the user tied on after a lengthened one sounds on with it to
    // the new end: it lands with its head, in its own voice from where it
    // stands, and moves with it to a voice up (the tie joins the same
    // notes in the same voices after the dot as before).
    std::vector<LandingNote> landing;
    std::unordered_set<ECBase*> leaving;
    std::vector<ECNote*> carried;
    for (ECNote* note : notes) {
        const MCTime dotted = dottedOf[note];
        const MCVoiceTrack* word = note->GetVoiceTrack();
        const bool lengthened = dotted != *note->GetDuration();
        const bool struck = *note->GetDuration() != MCTime::TimeZero();
        if (!(lengthened || (fromShown && struck)) || !word || !note->GetTime())
            continue;
        LandingNote lands;
        lands.track = word->GetTrack();
        lands.start = *note->GetTime();
        lands.end = lands.start;
        lands.end += ECNote::ScaleDuration(&dotted, 1);
        lands.voice = word->GetVoice();
        lands.release = lands.start;
        lands.release += dotted;
        lands.key = GetPlayedKey(note);
        landing.push_back(lands);
        leaving.insert(note);
        for (ECNote* later : CTie().UserTiedOn(note)) {
            if (!later->GetVoiceTrack() || !later->GetTime() || !leaving.insert(later).second)
                continue;
            carried.push_back(later);
            LandingNote part = lands;
            part.start = *later->GetTime();
            part.voice = later->GetVoiceTrack()->GetVoice();
            if (part.start < part.end)
                landing.push_back(part);
        }
    }
    const int shift = EditShift(m_pPerformance, landing, leaving, resolution, fromShown);
    if (shift == NO_FREE_VOICE)
        return 0;
    // One edit for all the notes: a chord is renotated once, whole.
    SCEventEdit* edit = nullptr;
    if (m_pPerformance) {
        std::lock_guard lock(m_pPerformance->GetLock());
        for (ECNote* note : notes) {
            if (!leaving.count(note))
                continue;
            const MCTime dotted = dottedOf[note];
            if (dotted == *note->GetDuration() && shift == 0)
                continue;
            if (!edit)
                edit = new SCEventEdit(STATE_EVENTS_EDITED);
            if (dotted != *note->GetDuration()) {
                note->SetDuration(&dotted);
                edit->AddItem(note, EDITITEM_SEQUENCER_DATA);
            }
            if (shift != 0) {
                note->GetVoiceTrack()->SetVoice(note->GetVoiceTrack()->GetVoice() + shift);
                edit->AddItem(note, EDITITEM_VOICETRACK);
            }
        }
        if (edit && shift != 0)
            for (ECNote* later : carried) {
                later->GetVoiceTrack()->SetVoice(later->GetVoiceTrack()->GetVoice() + shift);
                edit->AddItem(later, EDITITEM_VOICETRACK);
            }
    }
    // A note now sounding past the last bar line gets the measures that
    // hold it before it is notated.
    if (edit) {
        AddMeasuresToHold(m_pHost->GetAutoNote(), m_pPerformance, landing, LastBarLine(m_pPerformance), nullptr,
                          edit);
        edit->Apply(m_pPerformance);
    }
    return 1;
}
