// CInsertCursor (see insertcursor.h).
#include "notation/tools/insertcursor.h"

#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/measure.h"
#include "model/midifields.h"
#include "model/performance.h"
#include "model/voicetrackactions.h"
#include "notation/autonote/autonote.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/tools/selectionoffset.h"
#include "notation/tools/toolcursors.h"
#include "notation/tools/toolhost.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/document.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <memory>

namespace {

// The insert line stands at the measure's own divisions, not at the
// borrowed ones a tuplet's tool shows: where the time is read.
WORD OwnPulse(DCctConductorMeasure* ruler) {
    // Group 0 is read as the measure's own division; PlaceLine and PlaceLineAt both snap with it,
    // so the line lands on the same divisions whether it is placed by the pointer or by a time.
    return ruler->GetRuler().GetGroupPulse(0);
}
// The voice a pasted element gets when its offset carries no voice (see Update with an offset).
constexpr int kNoVoice = 15;
// The bounds a pasted pitch is held to after its offset is added.
constexpr int kLowestPitch = 0;
constexpr int kHighestPitch = 127;
// ECConductor::GetMeasure: the measure made when the time lies past the
// last one, and one measure looked for.
constexpr int kCreateMeasure = 1;
constexpr int kOneMeasure = 1;

}  // namespace

CInsertCursor::CInsertCursor(CToolHost* view, const std::vector<int>* parentTypes)
    : CMusicCursor(view, parentTypes) {
    m_hCursor = LoadResourceCursor(IDC_INSERT_TOOL);
}

CInsertCursor::~CInsertCursor() = default;

int CInsertCursor::CanInsert(int eventType) {
    return ParentMayHold(eventType);
}

void CInsertCursor::Show() {
    // The flag is set before drawing because Draw returns at once while the tool is not visible.
    if (m_bVisible)
        return;
    m_bVisible = 1;
    DrawOnView();
}

void CInsertCursor::Hide() {
    if (!m_bVisible)
        return;
    // What gets erased is the line last drawn, not the insert line, which may already have moved.
    m_bVisible = 0;
    EraseLine(m_drawnLine);
}

void CInsertCursor::Reset() {
    CMusicCursor::Reset();
    m_insertLine.Reset();
    // Nothing is erased here, which is why ShowChanges and UpdatePosition call Hide before Reset.
    m_drawnLine.Reset();
}

void CInsertCursor::Draw(CDC* dc) {
    if (!m_bVisible || !dc)
        return;
    MCLine line = ToLogical(m_insertLine);
    // The old line is erased only when the new one differs from it, and the new one is then
    // recorded as drawn, so the next erase repaints exactly what the screen shows.
    if (line != ToLogical(m_drawnLine)) {
        EraseLine(m_drawnLine, dc);
        m_drawnLine = m_insertLine;
    }
    // An empty insert line still erases the old one but draws nothing.
    if (m_insertLine.IsEmpty())
        return;
    CPen pen(PS_DOT, 1, SCSelection::GetColor());
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(line.Top());
    dc->LineTo(line.Bottom());
    // The previous pen goes back into the DC before the local pen is destroyed.
    dc->SelectObject(previous);
}

void CInsertCursor::Update(CPoint& point, int show) {
    Follow(point, show);
    std::string text = FormatTime(m_time);
    NotifyStatus(text);
}

void CInsertCursor::Follow(CPoint& point, int show) {
    CMusicCursor::Update(point, show);
    CClientDC dc(m_pView);
    m_pView->OnPrepareDC(&dc);
    CPoint viewPoint = point;
    // The pointer arrives in device units; every later step works in view units.
    m_pView->DPtoVP(&dc, &viewPoint);
    // Parents come first because the time and position steps read m_pParent, and a subclass's
    // position step may read what its time step found.
    UpdateParents(&dc, viewPoint);
    UpdateTime(&dc, viewPoint);
    UpdatePosition(&dc, viewPoint);
    ShowChanges(&dc, show);
}

void CInsertCursor::ShowChanges(CDC* dc, int show) {
    if (show && m_bChanged) {
        // Without a parent the tool is cleared rather than redrawn: hiding first erases the drawn
        // line, then the tool is reset and shown with no line.
        if (m_pParent) {
            Draw(dc);
        } else {
            Hide();
            Reset();
            Show();
        }
    }
    m_bChanged = 0;
}

void CInsertCursor::UpdatePosition(CDC* /*dc*/, CPoint& point) {
    ECConductorMeasure* column = GetConductorMeasure(point);
    // Voice and pitch are read only where the line could be placed; with no column display the
    // tool is cleared instead.
    if (!PlaceLine(column, point)) {
        Hide();
        Reset();
        Show();
        return;
    }
    PlaceVoiceAndPitch(GetMeasure(point), point);
}

int CInsertCursor::PlaceLine(ECConductorMeasure* column, CPoint& point) {
    auto* ruler = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    if (!ruler)
        return 0;
    MCLine line;
    ruler->CalcCursorPosition(point, &line.Top(), &line.Bottom(), m_bSnap, OwnPulse(ruler));
    m_position = point;
    // m_bChanged is set only when the line moved, so a pointer resting in place causes no redraw.
    if (line != m_insertLine) {
        m_insertLine = line;
        m_bChanged = 1;
    }
    return 1;
}

int CInsertCursor::PlaceLineAt(ECConductorMeasure* column, const MCTime& time) {
    auto* ruler = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    if (!ruler || !column->GetTime())
        return 0;
    MCLine line;
    // The tick counts from the column's start; a time one quarter into the measure gives
    // DCctBase::TICKS_PER_QUARTER.
    const int tick = (time - *column->GetTime()).GetTicks(DCctBase::TICKS_PER_QUARTER);
    ruler->CalcCursorPosition(static_cast<WORD>(tick), &line.Top(), &line.Bottom(), m_bSnap, OwnPulse(ruler));
    // Placed by time, the tool takes the line's top as its position.
    m_position = line.Top();
    if (line != m_insertLine) {
        m_insertLine = line;
        m_bChanged = 1;
    }
    return 1;
}

int CInsertCursor::PlaceVoiceAndPitch(ECMeasure* measure, CPoint& point) {
    auto* staffMeasure = measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!staffMeasure)
        return 0;
    // The measure may answer another voice for the place hit (a drum's).
    UINT voice = static_cast<UINT>(m_pHost->GetVoice());
    const BYTE pitch = staffMeasure->GetMidiPitchForYPosition(point, voice);
    // The voice the measure answered, not the host's, is both hinted to the engine and kept as the
    // tool's voice.
    m_pHost->GetAutoNote().SetVoiceHint(voice);
    m_nVoice = static_cast<int>(voice);
    m_nPitch = pitch;
    return 1;
}

int CInsertCursor::Update(CPoint& point, CSelectionOffset& offset) {
    // Passing 0 for show means nothing is drawn while each pasted element is placed.
    Update(point, 0);
    if (!m_pParent)
        return 0;
    m_time += offset.m_time;
    // For example, a pitch of 60 with an offset of +70 comes out as 127.
    m_nPitch = offset.m_nPitch == CSelectionOffset::NONE
                   ? -1
                   : std::clamp(m_nPitch + offset.m_nPitch, kLowestPitch, kHighestPitch);
    m_nVoice = offset.m_nVoice == CSelectionOffset::NONE ? kNoVoice : m_nVoice + offset.m_nVoice;
    switch (m_pParent->GetClassType()) {
    case ET_CONDUCTORSTAFF:
    case ET_STAFF:
        break;
    case ET_MEASURE: {
        // A time past the measure lands in its staff's measure there.
        ECConductor* conductor = m_pPerformance ? m_pPerformance->GetConductor() : nullptr;
        // Without a conductor the parent becomes null and the element is refused.
        m_pParent = conductor ? conductor->GetMeasure(TrackOf(m_pParent), m_time, kCreateMeasure, kOneMeasure)
                              : nullptr;
        break;
    }
    default:
        return 0;
    }
    return m_pParent != nullptr;
}

int CInsertCursor::GetMidiData(ECBase* /*element*/, FCMidi& /*midi*/) {
    // With no MIDI data, Insert adds the element with MidiNull.
    return 0;
}

int CInsertCursor::Insert(ECBase* element, CCAdd* command) {
    if (!element || !m_pParent || !m_pPerformance)
        return 0;
    if (const MCTime* own = element->GetTime()) {
        // What hangs under the element at times of its own (grace notes,
        // trills, tremolos, a group's notes) keeps its distance from it: the
        // player schedules each by its own time.
        const MCTime start = *own != MCTime::TimeNull() ? *own : MCTime();
        // The walk's list holds what it finds: a new element nothing holds
        // yet would go with it.
        element->Ref();
        {
            ACFindEvents below;
            below.Apply(element);
            // Duplicates are removed so that each descendant is moved only once.
            below.GetEvents().RemoveDuplicates();
            for (POSITION pos = below.GetEvents().GetHeadPosition(); pos;) {
                ECBase* descendant = below.GetEvents().GetNext(pos);
                const MCTime* time = descendant->GetTime();
                if (descendant == element || !time || *time == MCTime::TimeNull())
                    continue;
                MCTime moved = m_time;
                // Each descendant keeps its distance from the element: with the element moved from
                // 4 to 10, a grace note at 3 goes to 9.
                moved += *time - start;
                descendant->SetTime(&moved);
            }
        }
        // The list's block has closed before the hold is let go.
        element->Unref(0);
        // The element's own time is set last, because its descendants were measured from its old
        // time.
        element->SetTime(&m_time);
    }
    ACSetVoiceTrack place(TrackOf(m_pParent), m_nVoice);
    place.Apply(element);
    FCMidi midi;
    if (!GetMidiData(element, midi))
        midi = FCMidi::MidiNull();
    // The add command refuses a parent the element may not stand under:
    // then nothing is applied and the document is left as it was.
    return AddUnder(element, m_pParent, midi, command);
}

int CInsertCursor::InsertPrototype(ECBase* prototype) {
    if (!prototype)
        return 0;
    // A null command makes Insert add the element with a command of its own.
    if (Insert(prototype, nullptr))
        return 1;
    // The refused copy is ours, so it is released here.
    prototype->Unref(1);
    return 0;
}

void CInsertCursor::OnMouseDragBegin(UINT flags, CPoint& point) {
    // Away from any parent, the click starts the base's band instead.
    if (!m_pParent) {
        CMusicCursor::OnMouseDragBegin(flags, point);
        return;
    }
    InsertPrototype(SCMode::GetEvent());
}
