// CNoteCursor (see notecursor.h).
#include "notation/tools/notecursor.h"

#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/conductor.h"
#include "model/basiccommands.h"
#include "model/conductorstaff.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/midifields.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "notation/autonote/autonote.h"
#include "notation/autonote/freevoice.h"
#include "notation/autonote/holdmeasures.h"
#include "notation/autonote/tupletspan.h"
#include "notation/display/base.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/findactions.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/tiechains.h"
#include "notation/display/tuplet.h"
#include "notation/layout/staffcolor.h"
#include "notation/tools/toolcursors.h"
#include "notation/tools/toolhost.h"
#include "platform/devices/portavel.h"
#include "platform/gdi/gdiobj.h"
#include "platform/ui/paint.h"
#include "platform/core/resources.h"
#include "platform/ui/prompt.h"
#include "sequencer/midifilters.h"
#include "sequencer/performers.h"
#include "sequencer/staffperformer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

STRING_TABLE({CNoteCursor::IDS_TUPLET_TOO_LONG, "The tuplet spans more beats than are in the measure"},
             {CNoteCursor::IDS_TUPLET_COMPOUND, "Only duplets are allowed in Perfect Compound meters"},
             {CNoteCursor::IDS_TUPLET_SIMPLE, "Duplets are not allowed in non-Perfect Compound meters"});

namespace {

// The message (string table) that refuses a tuplet clicked on a rest of a
// tuplet standing there.
constexpr unsigned IDS_TUPLET_ON_ITS_REST = 14215;

}  // namespace

STRING_TABLE({IDS_TUPLET_ON_ITS_REST,
              "The rest belongs to a tuplet that stands here: a new tuplet cannot start on it."});

namespace {

// Whether a rest of a tuplet lies under `point` (view units) in `measure`,
// hit as a click hits.
bool OnRestOfTuplet(ECPerformance* performance, ECBase* measure, const CPoint& point) {
    if (!performance || !measure)
        return false;
    constexpr int kClickHitSize = 2;
    std::lock_guard lock(performance->GetLock());
    ACFindInRect find;
    find.AddEvtType(ET_REST);
    find.SetHitSize(kClickHitSize, kClickHitSize);
    find.SetMaxEventCount(1);
    find.SetPoint(point.x, point.y);
    find.Apply(measure);
    return !find.GetEvents().IsEmpty() && find.GetEvents().GetHead()->GetAncestor(ET_TUPLET, -1) != nullptr;
}

constexpr int kSnapOn = 1;
constexpr int kDisplayTicksPerQuarter = 256;
// The shortest resolution the engine is asked for.
constexpr int kFinestResolution = 8;
constexpr int kNoVoice = 15;
// The voice map knows voices 0-7; the voices above 6 share the last.
constexpr int kLastMappedVoice = 7;
constexpr int kLowestPitch = 0;
constexpr int kHighestPitch = 127;
constexpr int kHighestChannel = 15;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kDefaultVelocity = 64;
// A sounded pitch lasts a quarter note's time.
constexpr float kSoundedLength = 0.25f;
constexpr unsigned char kPerfectCompound = 3;

// How far each accidental code moves the sounded pitch.
int AccidentalShift(uint8_t code) {
    switch (code) {
    case 0: return 1;
    case 1: return -1;
    case 2: return 2;
    case 3: return -2;
    default: return 0;
    }
}

bool IsPowerOfTwo(int value) {
    return value > 0 && std::has_single_bit(static_cast<unsigned>(value));
}

DCsqMidi* PerformerOf(ECBase* element) {
    return element ? dynamic_cast<DCsqMidi*>(element->GetData(DK_SEQUENCER, 0)) : nullptr;
}

// The written note of a note or tuplet prototype (a tuplet's first note).
ECNote* NoteOf(ECBase* element) {
    if (!element)
        return nullptr;
    if (element->GetClassType() == ET_NOTE)
        return static_cast<ECNote*>(element);
    if (element->GetClassType() == ET_TUPLET)
        return static_cast<ECNote*>(element->GetDescendant(ET_NOTE, -1));
    return nullptr;
}

}  // namespace

CNoteCursor::CNoteCursor(CToolHost* view, const std::vector<int>* parentTypes) : CInsertCursor(view, parentTypes) {
    m_bSnap = kSnapOn;
    m_hCursor = LoadResourceCursor(IDC_NOTE_TOOL);
}

CNoteCursor::~CNoteCursor() {
    if (m_pRulerMeasure && m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        m_pView->OnPrepareDC(&dc);
        ShowRuler(&dc, m_pRulerMeasure, 0);
    }
}

int CNoteCursor::CanInsert(int eventType) {
    return eventType == ET_NOTE && m_pParent != nullptr;
}

void CNoteCursor::SetTuplet(uint8_t count, uint8_t span, const MCTime& noteDuration) {
    m_nTupletCount = count;
    m_nTupletSpan = span;
    m_tupletDuration = noteDuration;
}

// ---- showing ------------------------------------------------------------------------------------

void CNoteCursor::Hide() {
    // A hidden tool leaves no ledger lines behind on the score.
    if (m_bVisible && m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        m_pView->OnPrepareDC(&dc);
        EraseLedgerLines(&dc);
        m_drawnLedgerRect.SetRectEmpty();
    }
    CInsertCursor::Hide();
    m_pHost->SetMouseDrag(0);
}

void CNoteCursor::Reset() {
    CInsertCursor::Reset();
    m_nLastVoice = 0;
    m_nLastPitch = -1;
    m_ledgerRect.SetRectEmpty();
    m_ledgerLines.clear();
    if (m_pRulerMeasure) {
        if (m_pView->GetSafeHwnd()) {
            CClientDC dc(m_pView);
            m_pView->OnPrepareDC(&dc);
            ShowRuler(&dc, m_pRulerMeasure, 0);
        }
        m_pRulerMeasure = nullptr;
    }
}

void CNoteCursor::Draw(CDC* dc) {
    if (!m_bVisible || !dc)
        return;
    CInsertCursor::Draw(dc);
    DrawLedgerLines(dc);
}

void CNoteCursor::EraseLedgerLines(CDC* dc) {
    if (m_drawnLedgerRect.IsRectEmpty())
        return;
    // One device pixel either side: the lines' ink may spill that far.
    CSize pixel(1, 1);
    dc->DPtoLP(&pixel);
    CPoint corners[2] = {CPoint(m_drawnLedgerRect.left, m_drawnLedgerRect.bottom),
                         CPoint(m_drawnLedgerRect.right, m_drawnLedgerRect.top)};
    m_pView->VPtoLP(corners, 2);
    const int px = std::abs(pixel.cx), py = std::abs(pixel.cy);
    CPoint from(std::min(corners[0].x, corners[1].x) - px, std::max(corners[0].y, corners[1].y) + 2 * py);
    CPoint to(std::max(corners[0].x, corners[1].x) + px, std::min(corners[0].y, corners[1].y) - 2 * py);
    m_pHost->Refresh(dc, from, to);
}

void CNoteCursor::DrawLedgerLines(CDC* dc) {
    if (m_drawnLedgerRect != m_ledgerRect) {
        EraseLedgerLines(dc);
        m_drawnLedgerRect = m_ledgerRect;
    }
    if (m_ledgerLines.empty() || m_ledgerRect.IsRectEmpty())
        return;
    CPen pen(PS_SOLID, 1, StaffColor().Get());
    CPen* previous = dc->SelectObject(&pen);
    for (const MCLine& line : m_ledgerLines) {
        CPoint ends[2] = {CPoint(m_ledgerRect.left, line.Top().y), CPoint(m_ledgerRect.right, line.Top().y)};
        m_pView->VPtoLP(ends, 2);
        dc->MoveTo(ends[0]);
        dc->LineTo(ends[1]);
    }
    dc->SelectObject(previous);
}

// ---- following the pointer ------------------------------------------------------------------

void CNoteCursor::Update(CPoint& point, int show) {
    Follow(point, show);
    SoundAndReport();
}

void CNoteCursor::SoundAndReport() {
    if (m_bPlayNotes)
        SendMidi();
    char pitch[16];
    std::snprintf(pitch, sizeof pitch, " (%d)", m_nPitch);
    std::string text = FormatTime(m_time) + pitch;
    NotifyStatus(text);
}

void CNoteCursor::UpdateTime(CDC* dc, CPoint& point) {
    const MCTime before = m_time;
    const int changed = m_bChanged;
    CInsertCursor::UpdateTime(dc, point);
    ECConductorMeasure* column = GetConductorMeasure(point);
    const MCTime* barLine = column ? column->GetTime() : nullptr;
    const int ppq = MCTime::GlobalPPQ;
    const int span = (static_cast<float>(m_nTupletSpan) * m_tupletDuration).GetTicks(ppq);
    if (m_nTupletCount == 0 || span <= 0 || !barLine || m_time < *barLine)
        return;
    const int into = (m_time - *barLine).GetTicks(ppq);
    m_time = *barLine;
    m_time.AddTicks(into / span * span, ppq);
    m_bChanged = changed || m_time != before;
}

void CNoteCursor::UpdatePosition(CDC* dc, CPoint& point) {
    ECConductorMeasure* column = GetConductorMeasure(point);
    // A tuplet's line stands at its beat (on the measure's own divisions,
    // where the time is read), at the pointer's height.
    CPoint at = point;
    auto* ruler = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    if (m_nTupletCount != 0 && ruler && column->GetTime() && *column->GetTime() <= m_time) {
        const int tick = (m_time - *column->GetTime()).GetTicks(DCctBase::TICKS_PER_QUARTER);
        CPoint top;
        ruler->CalcCursorPosition(static_cast<WORD>(tick), &top, nullptr, m_bSnap, ruler->GetRuler().GetGroupPulse(0));
        at.x = top.x;
    }
    if (!PlaceLine(column, at))
        return;
    ECMeasure* measure = GetMeasure(point);
    if (!PlaceVoiceAndPitch(measure, point)) {
        m_pStaff = nullptr;
        return;
    }
    auto* display = static_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0));
    std::vector<MCLine> lines;
    display->GetLedgerLines(lines, static_cast<BYTE>(m_nPitch), m_nVoice, m_time);
    // The lines' box (y up), their stroke included, at the insert line.
    CRect box;
    if (!lines.empty()) {
        int top = lines.front().Top().y, bottom = top, right = 0;
        int stroke = 1;
        for (const MCLine& line : lines) {
            top = std::max<int>(top, line.Top().y);
            bottom = std::min<int>(bottom, line.Top().y);
            right = std::max<int>(right, line.Bottom().x);
            stroke = std::max<int>(stroke, line.Bottom().y);
        }
        const int left = lines.front().Top().x;
        box = CRect(left, bottom - stroke, right, top + stroke);
        box.OffsetRect(m_insertLine.Top().x - (right - left) / 2, 0);
    }
    m_ledgerLines = std::move(lines);
    if (box != m_ledgerRect) {
        m_ledgerRect = box;
        m_bChanged = 1;
    }
    m_pStaff = static_cast<ECStaff*>(measure->GetAncestor(ET_STAFF, -1));
    UpdateRuler(dc, point);
}

void CNoteCursor::UpdateRuler(CDC* dc, CPoint& point) {
    if (m_nTupletCount == 0)
        return;
    ECConductorMeasure* column = GetConductorMeasure(point);
    if (column == m_pRulerMeasure || !column)
        return;
    if (m_pRulerMeasure)
        ShowRuler(dc, m_pRulerMeasure, 0);
    m_pRulerMeasure = column;
    ShowRuler(dc, column, 1);
}

void CNoteCursor::ShowRuler(CDC* dc, ECConductorMeasure* column, int on) {
    auto* display = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return;
    display->SetRulerBorrowed(on, m_tupletDuration, m_nTupletCount);
    if (!m_pView->GetSafeHwnd())
        return;
    // The column is drawn again with or without the tuplet's divisions.
    CRect frame;
    display->GetVirtualFrame(&frame, 0);
    m_pView->VPtoDP(dc, &frame);
    frame.NormalizeRect();
    m_pView->SetNeedsDraw(TRUE);
    m_pView->InvalidateRect(&frame, FALSE);
}

// ---- sounding -----------------------------------------------------------------------------------

void CNoteCursor::SendMidi() {
    if (!m_pStaff || (m_nVoice == m_nLastVoice && m_nPitch == m_nLastPitch))
        return;
    m_nLastVoice = m_nVoice;
    m_nLastPitch = m_nPitch;
    FCMidi on;
    CPortavel* devices = CPortavel::GetPortavel();
    if (!devices || !GetMidiData(nullptr, on))
        return;
    on.SetDataByte1(static_cast<unsigned char>(
        std::clamp(on.GetDataByte1() + AccidentalShift(m_nAccidental), kLowestPitch, kHighestPitch)));
    FCMidi off = on;
    off.SetDataByte2(0);
    devices->SendMidiNote(static_cast<int>(m_nDevice), on.GetValue().dwData, off.GetValue().dwData,
                          static_cast<DWORD>(MCTime(kSoundedLength).GetMSec()), 0);
}

int CNoteCursor::GetMidiData(ECBase* element, FCMidi& midi) {
    if (!m_pStaff)
        return 0;
    auto* staffPerformer = dynamic_cast<DCsqStaff*>(m_pStaff->GetData(DK_SEQUENCER, 0));
    LCMidiVoiceMap* voices = staffPerformer ? staffPerformer->GetVoiceMapFilter() : nullptr;
    if (!voices)
        return 0;
    DCsqMidi* performer = PerformerOf(element);
    const int velocity = performer ? performer->GetMidiData().GetDataByte2() : kDefaultVelocity;
    int voice = m_nVoice;
    if (voice == kNoVoice && element) {
        const MCVoiceTrack* word = element->GetVoiceTrack();
        voice = word ? word->GetVoice() : kNoVoice;
    }
    voice = std::clamp(voice, 0, kLastMappedVoice);
    m_nDevice = static_cast<unsigned>(voices->GetVoiceDevice(voice));
    m_nChannel = std::clamp(voices->GetVoiceChannel(voice), 0, kHighestChannel);
    int pitch = m_nPitch;
    if (pitch == -1) {
        DCsqMidi* played = element && element->GetClassType() == ET_TUPLET ? PerformerOf(NoteOf(element)) : performer;
        pitch = played ? played->GetMidiData().GetDataByte1() : -1;
    }
    if (pitch < kLowestPitch || pitch > kHighestPitch)
        return 0;
    midi.SetStatusByte(static_cast<unsigned char>(kNoteOn | m_nChannel));
    midi.SetDataByte1(static_cast<unsigned char>(pitch));
    midi.SetDataByte2(static_cast<unsigned char>(velocity));
    return 1;
}

// ---- the mouse --------------------------------------------------------------------------------

void CNoteCursor::OnMouseDragBegin(UINT /*flags*/, CPoint& point) {
    if (!m_pParent)
        return;
    m_bPlayNotes = LoadIntPreference("Settings", "PlayNotes", 1);
    Update(point, 1);
    m_pHost->SetMouseDrag(1);
}

void CNoteCursor::OnMouseDragContinue(UINT /*flags*/, CPoint& point) {
    Update(point, 1);
}

void CNoteCursor::OnMouseDragEnd(UINT /*flags*/, CPoint& point) {
    if (m_pParent) {
        ECBase* prototype = GetEvent(1);
        std::vector<LandingNote> landing;
        if (prototype && prototype->GetClassType() == ET_TUPLET &&
            OnRestOfTuplet(m_pPerformance, m_pParent, ToView(point))) {
            // A rest of a standing tuplet is that tuplet's room: one started
            // there would only find a voice of its own.
            ShowPrompt(IDS_TUPLET_ON_ITS_REST, MB_OK);
            prototype->Unref(1);
        } else if (!prototype || prototype->GetClassType() != ET_NOTE) {
            InsertPrototype(prototype);
        } else if (!LandInFreeVoice(prototype, landing)) {
            prototype->Unref(1);
        } else {
            // A note sounding past the last bar line gets the measures that
            // hold it, in the command that places it, before it is notated.
            const MCTime end = LastBarLine(m_pPerformance);
            auto add = std::make_unique<CCAdd>();
            if (Insert(prototype, add.get())) {
                AddMeasuresToHold(m_pHost->GetAutoNote(), m_pPerformance, landing, end, add.get());
                add.release()->Apply(m_pPerformance);   // the command manager's from here
                MarkModified();
            } else {
                prototype->Unref(1);
            }
        }
    }
    m_bPlayNotes = 0;
    Hide();
    Reset();
    Show();
}

// ---- the prototype ----------------------------------------------------------------------------

int CNoteCursor::ResolutionFor(int ticks) {
    int t = ticks & 0xFFFF;
    if (t > 0 && !IsPowerOfTwo(t)) {
        const int p = static_cast<int>(std::bit_floor(static_cast<unsigned>(t)));
        if (t == p + p / 2)
            t = std::max(p / 2, kFinestResolution);
    }
    switch (t) {
    case 8:
    case 16:
    case 32:
    case 64:
        return t;
    default:
        return 0;
    }
}

ECBase* CNoteCursor::GetEvent(int setDuration) {
    ECBase* prototype = SCMode::GetEvent();
    ECNote* note = NoteOf(prototype);
    if (!note || !note->GetDuration())
        return prototype;
    MCTime duration = *note->GetDuration();
    // A tuplet's note lasts its share of the group.
    if (prototype->GetClassType() == ET_TUPLET) {
        auto* tuplet = static_cast<ECTuplet*>(prototype);
        if (tuplet->GetIrregular() != 0)
            duration = (static_cast<float>(tuplet->GetNormal()) / tuplet->GetIrregular()) * duration;
    }
    if (setDuration) {
        if (const int resolution = ResolutionFor(duration.GetTicks(kDisplayTicksPerQuarter)))
            m_pHost->GetAutoNote().SetResolution(static_cast<uint16_t>(resolution));
        const MCTime performed = m_pHost->GetPerformedLength(duration);
        note->SetDuration(&performed);
    }
    return prototype;
}

// ---- inserting --------------------------------------------------------------------------------

unsigned CNoteCursor::CheckTuplet(ECBase* element) {
    auto* tuplet = static_cast<ECTuplet*>(element);
    ECConductor* conductor = m_pPerformance ? m_pPerformance->GetConductor() : nullptr;
    ECMeter* meter = conductor ? conductor->GetMeterAtTime(m_time) : nullptr;
    if (!meter)
        return 0;
    const int ppq = MCTime::GlobalPPQ;
    const int measureTicks = MCTime(meter->GetMeasureLength()).GetTicks(ppq);
    const int spanTicks = ECTuplet::GetUnitsAsTime(tuplet->GetUnits()).GetTicks(ppq) * tuplet->GetNormal();
    // A tuplet of no length fits nowhere.
    if (spanTicks <= 0)
        return IDS_TUPLET_TOO_LONG;
    unsigned failure = 0;
    const int left = measureTicks % spanTicks;
    ECBase* measure = m_pParent->GetClassType() == ET_MEASURE ? m_pParent : m_pParent->GetAncestor(ET_MEASURE, -1);
    const MCTime* start = measure ? measure->GetTime() : nullptr;
    if (left != 0 && start) {
        MCTime lastFit = *start;
        lastFit.AddTicks(measureTicks - left, ppq);
        if (m_time >= lastFit)
            failure = IDS_TUPLET_TOO_LONG;
    }
    const int count = tuplet->GetIrregular();
    if (spanTicks > measureTicks)
        failure = IDS_TUPLET_TOO_LONG;
    else if (IsPowerOfTwo(count) && meter->GetMeterType() != kPerfectCompound)
        failure = IDS_TUPLET_SIMPLE;
    else if (!IsPowerOfTwo(count) && meter->GetMeterType() == kPerfectCompound)
        failure = IDS_TUPLET_COMPOUND;
    return failure;
}

int CNoteCursor::LandInFreeVoice(ECBase* element, std::vector<LandingNote>& landing,
                                 const std::unordered_set<ECBase*>& leaving) {
    AddLandingNotes(element, TrackOf(m_pParent), m_time, m_nVoice, landing, m_nPitch);
    const int shift = EditShift(m_pPerformance, landing, leaving, m_pHost->GetAutoNote().GetResolution());
    if (shift == NO_FREE_VOICE)
        return 0;
    m_nVoice += shift;
    for (LandingNote& lands : landing)
        lands.voice = m_nVoice;
    return 1;
}

int CNoteCursor::Insert(ECBase* element, CCAdd* command) {
    if (element && m_pParent && element->GetClassType() == ET_TUPLET) {
        if (const unsigned failure = CheckTuplet(element)) {
            ShowPrompt(failure, MB_OK);
            return 0;
        }
        // On a note it would strike again, the note becomes its first.
        if (!command)
            if (ECNote* struck = StruckAgainBy(element))
                return TurnIntoTuplet(element, struck);
        // The tool's own tuplet; a paste's or a drag's lands through the
        // view, which weighs all it brings together.
        std::vector<LandingNote> landing;
        if (!command && m_nVoice != kNoVoice && !LandInFreeVoice(element, landing))
            return 0;
        // The user's music: a notation made again from the notes keeps it.
        if (!command)
            static_cast<ECTuplet*>(element)->SetPlaced(true);
    }
    // The group's notes keep their places in it, from the tool's time.
    return CInsertCursor::Insert(element, command);
}

ECNote* CNoteCursor::StruckAgainBy(ECBase* tuplet) {
    FCMidi midi;
    ECBase* measure = m_pParent ? (m_pParent->GetClassType() == ET_MEASURE ? m_pParent
                                                                           : m_pParent->GetAncestor(ET_MEASURE, -1))
                                : nullptr;
    if (!measure || !m_pPerformance || !NoteOf(tuplet) || !GetMidiData(tuplet, midi))
        return nullptr;
    const int key = midi.GetDataByte1();
    std::lock_guard lock(m_pPerformance->GetLock());
    ACFindEvents notes;
    notes.AddEvtType(ET_NOTE);
    notes.Apply(measure);
    ECNote* struck = nullptr;
    for (POSITION pos = notes.GetEvents().GetHeadPosition(); pos;) {
        auto* note = static_cast<ECNote*>(notes.GetEvents().GetNext(pos));
        DCsqMidi* performer = PerformerOf(note);
        if (!performer || performer->GetMidiData().GetDataByte1() != key || note->GetAncestor(ET_TUPLET, -1) ||
            ShownStart(note, measure) != m_time)
            continue;
        // Of two, the one in the tool's voice, else the lowest voice's.
        const int voice = note->GetVoiceTrack() ? note->GetVoiceTrack()->GetVoice() : 0;
        const int chosen = struck ? struck->GetVoiceTrack()->GetVoice() : 0;
        if (!struck || voice == m_nVoice || (chosen != m_nVoice && voice < chosen))
            struck = note;
    }
    return struck;
}

bool CNoteCursor::TakesVoiceOf(ECBase* tuplet, ECNote* struck, std::vector<ECNote*>& joining) {
    joining.clear();
    ECBase* measure = struck->GetAncestor(ET_MEASURE, -1);
    const MCVoiceTrack* voice = struck->GetVoiceTrack();
    if (!measure || !voice || !measure->GetTime())
        return false;
    // The span on the measure's own division, as the page places notes.
    const int from = (m_time - *measure->GetTime()).GetTicks(kDisplayTicksPerQuarter);
    auto* placing = static_cast<ECTuplet*>(tuplet);
    const int to = from + (static_cast<float>(placing->GetNormal()) * ECTuplet::GetUnitsAsTime(placing->GetUnits()))
                              .GetTicks(kDisplayTicksPerQuarter);
    // Where the page shows an element in the measure (ticks from its start).
    const auto shown = [](ECBase* element, int& start, int& end) {
        start = end = 0;
        if (auto* note = dynamic_cast<DCctNotate*>(NotationDisplayOf(element));
            note && element->GetClassType() == ET_NOTE) {
            start = note->GetTickStart(DCctTuplet::TICKS_NORMAL);
            end = start + note->GetTickDuration(DCctTuplet::TICKS_NORMAL);
        } else if (auto* group = dynamic_cast<DCctTuplet*>(NotationDisplayOf(element));
                   group && element->GetClassType() == ET_TUPLET) {
            start = group->GetTickStart(DCctTuplet::TICKS_NORMAL);
            end = start + group->GetTickDuration(DCctTuplet::TICKS_NORMAL);
        }
    };
    // A note of the voice struck in the span and shown ending inside it,
    // untied, a lone note carrying only the page's own signs. A note held on
    // past the span, tied on or cut to the group's end, keeps the tuplet out
    // of its voice; one in a chord or carrying marks, made again from its
    // sound, would lose what the chord or marks hold.
    const auto inBeat = [&](ECBase* note) {
        int start = 0;
        int end = 0;
        shown(note, start, end);
        if (!PerformerOf(note) || !note->GetVoiceTrack() || note->GetVoiceTrack()->GetVoice() != voice->GetVoice() ||
            start < from || start >= to || end > to || note->GetAncestor(ET_TUPLET, -1) ||
            note->GetAncestor(ET_CHORD, -1))
            return false;
        auto* lone = static_cast<ECNote*>(note);
        if (CTie().GetHeadOfTie(lone) != lone || !CTie().GetTiePartners(lone).IsEmpty())
            return false;
        MCEventList* children = note->GetChildren();
        for (POSITION at = children ? children->GetHeadPosition() : nullptr; at;) {
            const int type = children->GetNext(at)->GetClassType();
            if (type != ET_ACCIDENTAL && type != ET_DOT)
                return false;
        }
        return true;
    };
    std::lock_guard lock(m_pPerformance->GetLock());
    if (!inBeat(struck))
        return false;
    ACFindEvents found;
    found.AddEvtType(ET_NOTE);
    found.AddEvtType(ET_TUPLET);
    found.Apply(measure);
    found.GetEvents().RemoveDuplicates();
    // The span as played.
    MCTime spanEnd = m_time;
    spanEnd += static_cast<float>(placing->GetNormal()) * ECTuplet::GetUnitsAsTime(placing->GetUnits());
    for (POSITION pos = found.GetEvents().GetHeadPosition(); pos;) {
        ECBase* element = found.GetEvents().GetNext(pos);
        const MCVoiceTrack* word = element->GetVoiceTrack();
        const bool isNote = element->GetClassType() == ET_NOTE;
        if (element == struck || !word || word->GetVoice() != voice->GetVoice())
            continue;
        if (isNote && inBeat(element)) {
            joining.push_back(static_cast<ECNote*>(element));
            continue;
        }
        // Another note of the voice sounding in the span holds the voice:
        // a fresh notation ties it on there.
        if (isNote && element->GetTime() && element->GetDuration()) {
            MCTime sounds = *element->GetTime();
            sounds += *element->GetDuration();
            if (m_time < sounds && *element->GetTime() < spanEnd)
                return false;
        }
        if (isNote && element->GetAncestor(ET_TUPLET, -1))
            continue;
        // Anything else shown in the span (a note held into it, another
        // group) holds the voice.
        int start = 0;
        int end = 0;
        shown(element, start, end);
        if (end > from && start < to)
            return false;
    }
    return true;
}

int CNoteCursor::TurnIntoTuplet(ECBase* tuplet, ECNote* struck) {
    const MCTime strikes = *struck->GetTime();
    const int velocity = PerformerOf(struck) ? PerformerOf(struck)->GetMidiData().GetDataByte2() : kDefaultVelocity;
    m_nVoice = struck->GetVoiceTrack() ? struck->GetVoiceTrack()->GetVoice() : 0;
    // Where nothing else of the note's voice sounds or is shown in the
    // tuplet's span but the note and notes struck there, each ending inside
    // it, the tuplet stands in that voice and those notes go into it: a
    // note before, held on over the note's place only on the page, is cut
    // where the group starts, as the note cut it. In another voice the
    // tuplet would leave the beat to that note, tied on over the note's
    // place, and the note's head would be drawn beside it.
    std::vector<ECNote*> joining;
    std::vector<LandingNote> landing;
    if (!TakesVoiceOf(tuplet, struck, joining) && !LandInFreeVoice(tuplet, landing, {struck}))
        return 0;
    // The user's music: a notation made again from the notes keeps it.
    static_cast<ECTuplet*>(tuplet)->SetPlaced(true);
    auto add = std::make_unique<CCAdd>();
    if (!CInsertCursor::Insert(tuplet, add.get()))
        return 0;
    ECNote* first = NoteOf(tuplet);
    first->SetTime(&strikes);
    // Struck as the note was: its key at its velocity.
    MCAddItemList* items = add->GetAddList();
    for (POSITION pos = items->GetHeadPosition(); pos;) {
        CCAddItem* item = items->GetNext(pos);
        FCMidi midi(item->GetMidiData());
        if (item->GetChild() == tuplet && midi.IsNoteOn()) {
            midi.SetDataByte2(static_cast<unsigned char>(velocity));
            item->SetMidiData(midi);
        }
    }
    // Each joining note goes into the group as it was played: its time,
    // length, voice, key and velocity.
    auto remove = std::make_unique<CCRemove>(struck);
    for (ECNote* note : joining) {
        auto* member = new ECNote(*note->GetTime(), *note->GetDuration());
        member->SetVoiceTrack(note->GetVoiceTrack());
        add->Add(member, tuplet, PerformerOf(note)->GetMidiData());
        remove->Remove(note);
    }
    // Posted like the add that follows, and so applied before it.
    remove.release()->Apply(m_pPerformance);
    add.release()->Apply(m_pPerformance);   // the command manager's from here
    MarkModified();
    return 1;
}
