// The pagination driver: preferences, the entry point, the dispatch by
// pagination range and the passes run before and after the layout.
#include "notation/view/pagenate.h"

#include "interface/document/scrollview.h"
#include "model/appstates.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "model/staff.h"
#include "model/states.h"
#include "notation/autonote/buildrulers.h"
#include "notation/autonote/notateinfo.h"
#include "notation/autonote/timerange.h"
#include "notation/display/base.h"
#include "notation/display/conductor.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/ornament.h"
#include "notation/display/shownplace.h"
#include "notation/display/tempo.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/ruler.h"
#include "notation/view/cantrel.h"
#include "notation/display/dirtyrect.h"
#include "notation/view/groupelements.h"
#include "notation/view/layoutactions.h"
#include "platform/core/resources.h"
#include "platform/ui/document.h"
#include "platform/ui/paint.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

constexpr unsigned IDS_PAGINATING = 13377;
constexpr const char* SECTION = "Settings\\Notation";
// The indents' defaults, in noteheads.
constexpr int INDENT_X_NOTEHEADS = 8;
constexpr int INDENT_Y_NOTEHEADS = -12;
// What a stored indent (layout units, either way) and collapse threshold (measures) can be.
constexpr int kLargestIndent = 10 * 1440;
constexpr int kLargestCollapseThreshold = 10000;
// A track entry of -1 ends a notate info's track list.
constexpr int END_OF_TRACKS = -1;
// ECConductor::GetMeasures's track of the conductor measures.
constexpr int CONDUCTOR_TRACK = 0;
// ACBase::Apply over a list: go on after an entry ends its siblings.
constexpr int WHOLE_LIST = 1;

// The staff measures of one window the engine notated, their rulers reset
// (ECConductor::GetMeasures); none on a hidden staff. A mark keeps the widest
// room entered on it, so the elements of a measure notated anew are entered
// into a clean ruler, as a fresh notation enters them: entered over their old
// rooms, an element whose room shrank without being edited would keep the
// old one (a chord whose stem a new second voice turned up keeps the room of
// the unison head it had left of its stem).
void ResetNotatedRulers(ECConductor& conductor, const CNotateInfo::StaffInfo& window, MCEventList& measures) {
    DCctBase* staff = NotationDisplayOf(conductor.GetTrack(TRACK_STAFF, window.track, 0));
    if (staff && staff->IsHidden())
        return;
    conductor.GetMeasures(window.track, window.timeStart, window.timeEnd, measures);
    auto rulerOf = DCctConductorMeasure::Links().measureRuler;
    for (POSITION pos = measures.GetHeadPosition(); pos;)
        if (DCctBase* display = NotationDisplayOf(measures.GetNext(pos)))
            if (MCRuler* ruler = rulerOf ? rulerOf(display) : nullptr)
                ruler->ResetRuler();
}

// The number of the measure an element of an edit stands in (one that has no
// time of its own, a lyric, stands where the element it hangs on does); 0 when
// it is in none.
int MeasureNumberOf(ECConductor& conductor, ECBase* element) {
    const MCTime* time = element->GetTime();
    if (!time)
        if (MCEventList* parents = element->GetParents(); parents && !parents->IsEmpty())
            time = parents->GetHead()->GetTime();
    return time ? conductor.GetMeasureNumberAtTime(*time) : 0;
}

// A tempo mark stands clear above the ink of the first staff's measures under
// it, which a full layout places first. After an edit the marks over the
// measures the edit touched (the elements listed for redrawing) are placed
// again by the same rule, after what is still to place in their measures; the
// area each leaves and the area it goes to are listed for redrawing. True
// when a mark the edit raised cannot clear the ink below the ruler band: the
// room over the first staff is then too small for what the edit put there.
bool RaiseTempoMarksOverEdits(CCantrel& view, ECConductor& conductor, ECConductorStaff& marks, DirtyRect& redraw) {
    bool crowded = false;
    std::set<int> touched;
    std::set<ECBase*> placedByEdit;   // the marks the edit put or changed
    MCEventList& edited = redraw.GetEvents();
    for (POSITION pos = edited.GetHeadPosition(); pos;) {
        ECBase* element = edited.GetNext(pos);
        if (element->GetClassType() == ET_TEMPO)
            placedByEdit.insert(element);
        if (const int number = MeasureNumberOf(conductor, element))
            touched.insert(number);
    }
    MCEventList* children = touched.empty() ? nullptr : marks.GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* mark = children->GetNext(pos);
        auto* display = mark->GetClassType() == ET_TEMPO ? dynamic_cast<DCctTempo*>(NotationDisplayOf(mark)) : nullptr;
        const int number = display ? MeasureNumberOf(conductor, mark) : 0;
        if (!touched.count(number))
            continue;
        ECMeasure* column = conductor.GetMeasure(CONDUCTOR_TRACK, number);
        if (!column || !column->GetTime())
            continue;
        ECMeasure* next = conductor.GetMeasure(CONDUCTOR_TRACK, number + 1);
        const MCTime end = next && next->GetTime() ? *next->GetTime() : MCTime::TimeMax();
        CRect left;
        display->GetFrame(&left, 1);
        redraw.AddRect(left);
        // A mark the last layout could not clear either asks for no new
        // one; a mark the edit put there (already placed with the edit's
        // elements) was in no layout yet.
        const bool wasCrowded = display->IsCrowded() && !placedByEdit.count(mark);
        display->SetPositionDirty(1);
        view.PositionEventsBetween(*column->GetTime(), end);
        redraw.AddEvent(mark);
        crowded = crowded || (display->IsCrowded() && !wasCrowded);
    }
    return crowded;
}

// A dynamic, pedal mark or text under a note struck a little before a bar
// line keeps the note's time, yet stands in the bar after, under the note
// (shownplace.h), clear of that bar's ink. A layout from that bar line
// dirties what has its time from there on, and an edit laid out in two
// passes (the bars a note left, then those it went to) places such a mark
// in the first, against the bar after as it stood then: the staves' marks
// shown from `start` on though timed before it are placed again with the
// bar they stand in, and the area they leave is listed for redrawing. So
// are the trills and ornaments of a note held over from before `start`:
// their lines stand clear of that bar's notes too, and what stands under
// them (a pedal) reads them where they now stand.
void ListMarksShownFrom(ECConductor& conductor, const MCTime& start, DirtyRect& redraw) {
    const int number = conductor.GetMeasureNumberAtTime(start);
    if (number <= 1)
        return;
    for (int track = 1;; ++track) {
        ECMeasure* measure = conductor.GetMeasure(track, number);
        ECBase* staff = conductor.GetTrack(TRACK_STAFF, track, 0);
        if (!measure || !measure->GetTime() || !staff)
            break;
        const MCTime& barLine = *measure->GetTime();
        MCEventList* children = staff->GetChildren();
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* mark = children->GetNext(pos);
            const int type = mark->GetClassType();
            const MCTime* time = mark->GetTime();
            const bool placedByNote = type == ET_DYNAMIC || type == ET_PEDAL || type == ET_TEXT;
            DCctBase* display = placedByNote ? NotationDisplayOf(mark) : nullptr;
            if (!display || !time || !(*time < barLine) || ShownTimeOn(&conductor, track, *time) < barLine)
                continue;
            CRect left;
            display->GetFrame(&left, 1);
            redraw.AddRect(left);
            display->SetPositionDirty(1);
            redraw.AddEvent(mark);
        }
        MCEventList held;
        AddSpansHeldOver(staff, barLine, held);
        for (POSITION pos = held.GetHeadPosition(); pos;) {
            ECBase* mark = held.GetNext(pos);
            DCctBase* display = NotationDisplayOf(mark);
            if (!display)
                continue;
            CRect left;
            display->GetFrame(&left, 1);
            redraw.AddRect(left);
            display->SetPositionDirty(1);
            redraw.AddEvent(mark);
        }
    }
}

}  // namespace

STRING_TABLE({IDS_PAGINATING, "Paginating..."});

CPagenate::CPagenate() : m_pPageLayout(&MCPageLayout::GetPageLayout()) {
    LoadPreferences();
    m_nCurrentX = m_nIndentX;
    m_nCurrentY = m_nIndentY;
}

CPagenate::~CPagenate() = default;

void CPagenate::SetPageLayout(MCPageLayout* layout) {
    m_pPageLayout = layout ? layout : &MCPageLayout::GetPageLayout();
}

MCPageLayout& CPagenate::GetPageLayout() const {
    if (m_nUnitsPerInch == MCPageLayout::UNITS_PER_INCH)
        return *m_pPageLayout;
    // Made again from the paper on every request: the paper may change.
    if (!m_pScaledPages)
        m_pScaledPages = std::make_unique<MCPageLayout>();
    m_pScaledPages->ScaleFrom(*m_pPageLayout, m_nUnitsPerInch);
    return *m_pScaledPages;
}

int CPagenate::GetPageAtPoint(POINT point) const {
    return GetPageLayout().GetPageAtPoint(point, m_pages.GetPageCount());
}

void CPagenate::LoadPreferences() {
    const MCMusicFont& font = MCMusicFont::GetMusicFont();
    // A system takes at least one measure; a page any number of systems (-1)
    // or at least one: a value of 0 would leave the page templates empty.
    const int perLine = LoadIntPreference(SECTION, "MeasuresPerLine", DEFAULT_MEASURES_PER_LINE);
    m_nMeasuresPerSystem = static_cast<short>(std::clamp(perLine, 1, static_cast<int>(SHRT_MAX)));
    const int perPage = LoadIntPreference(SECTION, "SystemsPerPage", DEFAULT_SYSTEMS_PER_PAGE);
    m_nSystemsPerPage = perPage < 1 ? static_cast<short>(NO_SYSTEM_LIMIT)
                                    : static_cast<short>(std::min(perPage, static_cast<int>(SHRT_MAX)));
    m_bCollapseMeasures = LoadIntPreference(SECTION, "MultipleMeasures", DEFAULT_MULTIPLE_MEASURES);
    m_nCollapseThreshold =
        LoadIntPreference(SECTION, "CollapseThreshold", DEFAULT_COLLAPSE_THRESHOLD, 0, kLargestCollapseThreshold);
    // Indents are layout units; a damaged profile's beyond a page reads as not stored.
    m_nIndentX = LoadIntPreference(SECTION, "IndentX", INDENT_X_NOTEHEADS * font.GetNoteheadWidth(FONT_CURRENT),
                                   -kLargestIndent, kLargestIndent);
    m_nIndentY = LoadIntPreference(SECTION, "IndentY", INDENT_Y_NOTEHEADS * font.GetNoteheadHeight(FONT_CURRENT),
                                   -kLargestIndent, kLargestIndent);
}

void CPagenate::SetNotateInfo(CNotateInfo* info, DirtyRect* dirty) {
    m_pNotateInfo = info;
    m_pDirtyRect = dirty;
}

void CPagenate::SetRepagenateAll(int /*ignored*/) {
    if (m_pNotateInfo)
        m_pNotateInfo->SetPagenateRange(PAGENATE_REPAGENATE_ALL);
}

void CPagenate::LayOutAfterRecord() {
    if (!m_pNotateInfo)
        return;
    if (m_bLayoutWaitsForRecording) {
        // As the piece is laid out when opened: a repair of the measures
        // kept their old rulers and grouping, their ties stretched over the
        // old bars and their numbers where the old bars stood.
        m_pNotateInfo->SetPagenateRange(PAGENATE_ALL);
        return;
    }
    m_bRepagenateAfterRecord = 1;
    m_pNotateInfo->SetPagenateRange(PAGENATE_REPAGENATE_ALL);
}

void CPagenate::SetDisplay(int n) {
    GetConductorStaffChildren();
    if (MCStaffRuler* ruler = GetStaffRuler())
        ruler->SetDisplay(n);
    SetRepagenateAll(1);
}

int CPagenate::IsRecording() const {
    return m_pNotateInfo && m_pNotateInfo->IsRecording();
}

int CPagenate::IsRealTimeRecording() const {
    return m_pNotateInfo && m_pNotateInfo->IsRealTimeRecording();
}

void CPagenate::SendProgress(unsigned code, int low, int high) {
    ECPerformance* performance = GetBaseEvent();
    if (!performance)
        return;
    auto* status = code == STATE_PROGRESS_BEGIN ? new SCStatus(code, LoadString(IDS_PAGINATING)) : new SCStatus(code);
    status->SetProgressRange(low, high);
    status->SetAsynchronous(0);
    status->Apply(performance);
}

int CPagenate::BeginPagenate() {
    if (!m_pNotateInfo || !GetBaseEvent())
        return PAGENATE_RESULT_EMPTY;
    if (m_pNotateInfo->IsAutoNotating())
        return PAGENATE_RESULT_NOTATING;
    m_pNotateInfo->SetPagenating(1);
    if (m_bBusy)
        return PAGENATE_RESULT_BUSY;
    m_bBusy = 1;

    ECConductor* conductor = GetConductor();
    const int recording = IsRecording();
    const int realTime = IsRealTimeRecording();
    int result = PAGENATE_RESULT_EMPTY;
    {
        // However the run ends, the next call finds pagination idle and the
        // ranges consumed.
        struct Idle {
            CPagenate& self;
            ~Idle() {
                self.m_bBusy = 0;
                self.m_bEditOutgrewRooms = 0;
                self.m_pNotateInfo->SetPagenating(0);
                self.m_pNotateInfo->SetAutoNotating(0);
                self.m_pNotateInfo->Reset();
            }
        } idle{*this};
        if (!recording) {
            GetConductorStaffChildren();
            const int measures = m_pConductorStaff ? m_pConductorStaff->GetMaxMeasureNumber() : 0;
            SendProgress(STATE_PROGRESS_BEGIN, 0, measures);
        }
        Prepagenate(conductor, realTime);
        LoadPreferences();
        const unsigned char range = PagenateRange();
        result = Repagenate(conductor);
        // Nothing was laid out without measures: nothing to place or redraw.
        if (result != PAGENATE_RESULT_EMPTY)
            Predraw(conductor, realTime);
        // An edit that left a tempo mark no room to clear it, or put ink
        // where its staff has no room for it, asked for the whole score once
        // more.
        if (result != PAGENATE_RESULT_EMPTY && PagenateRange() != range) {
            result = Repagenate(conductor);
            Predraw(conductor, realTime);
        }
        if (!recording)
            SendProgress(STATE_PROGRESS_END, 0, 0);
    }
    if (m_bPrinting || recording)
        return result;

    m_pages.SetPageCount(m_nCurrentPage);
    if (auto* scroll = dynamic_cast<MCScrollView*>(m_pView)) {
        // Pages are stacked downwards: the height is negative.
        const CRect& page = GetPageLayout().GetPageRect();
        scroll->SetViewSize(page.Width(), page.Height() * m_nCurrentPage);
        // A page step is a page of this layout (larger when the score is
        // drawn smaller), a line step the same part of it as before.
        const CSize step(std::abs(page.Width()), std::abs(page.Height()));
        const CSize before = scroll->GetPageScroll();
        const CSize line = scroll->GetLineScroll();
        if (before.cx != 0 && before.cy != 0)
            scroll->SetLineScroll(CSize(MulDiv(line.cx, step.cx, before.cx), MulDiv(line.cy, step.cy, before.cy)));
        scroll->SetPageScroll(step);
    }
    return result;
}

unsigned char CPagenate::PagenateRange() const {
    return m_bEditOutgrewRooms ? PAGENATE_REPAGENATE_ALL : m_pNotateInfo->GetPagenateRange();
}

int CPagenate::Repagenate(ECConductor* conductor) {
    switch (PagenateRange()) {
    case PAGENATE_ALL: {
        POSITION first = GetConductorStaffChildren() ? GetStartPosition() : nullptr;
        if (!first) {
            m_bBusy = 0;
            return PAGENATE_RESULT_EMPTY;
        }
        InitStaffRuler();
        PrepareForRepagenate(first);
        Pagenate();
        return PAGENATE_RESULT_DONE;
    }
    case PAGENATE_REPAGENATE_ALL:
        if (GetConductorStaffChildren())
            UpdateStaffRuler();
        RepagenateAll();
        return PAGENATE_RESULT_DONE;
    case PAGENATE_MEASURES: {
        MCEventList measures;
        if (conductor && conductor->GetMeasures(CONDUCTOR_TRACK, m_pNotateInfo->GetMeasureStart(),
                                                m_pNotateInfo->GetMeasureEnd(), measures) &&
            measures.GetCount() > 0)
            RepagenateMeasures(measures);
        return PAGENATE_RESULT_DONE;
    }
    case PAGENATE_FROM:
        RepagenateNew(m_pNotateInfo->GetMeasureStart());
        return PAGENATE_RESULT_DONE;
    default:
        return PAGENATE_RESULT_DONE;
    }
}

// ---- sizing before the layout ----

void CPagenate::Prepare(CDC* dc) {
    if (!m_pNotateInfo || m_pNotateInfo->IsAutoNotating())
        return;
    GetConductorStaffChildren();
    ECConductor* conductor = GetConductor();
    ECPerformance* performance = GetBaseEvent();
    if (!conductor || !performance)
        return;
    ACSetSize size;
    size.SetDC(dc);
    std::lock_guard lock(performance->GetLock());
    switch (m_pNotateInfo->GetPagenateRange()) {
    case PAGENATE_ALL:
        size.Apply(performance);
        break;
    case PAGENATE_REPAGENATE_ALL:
        if (m_pNotateInfo->GetNotateRange() == NOTATE_ADD_STAFF) {
            for (const CNotateInfo::StaffInfo& entry : m_pNotateInfo->GetStaffWindows()) {
                if (entry.track == END_OF_TRACKS)
                    break;
                if (ECBase* staff = conductor->GetTrack(TRACK_STAFF, entry.track, 0))
                    size.Apply(staff);
            }
        } else {
            size.Apply(conductor);
        }
        break;
    case PAGENATE_MEASURES:
        if (m_pNotateInfo->GetNotateRange() == NOTATE_NONE) {
            for (const CNotateInfo::StaffInfo& entry : m_pNotateInfo->GetStaffWindows()) {
                if (entry.track == END_OF_TRACKS)
                    break;
                MCEventList measures;
                if (conductor->GetMeasures(entry.track, entry.timeStart, entry.timeEnd, measures))
                    size.Apply(measures, WHOLE_LIST);
                if (ECBase* staff = conductor->GetTrack(TRACK_STAFF, entry.track, 0)) {
                    ACFindTime find(entry.timeStart, entry.timeEnd, 0);
                    find.Apply(staff);
                    size.Apply(find.GetEvents(), WHOLE_LIST);
                }
            }
        }
        if (m_pDirtyRect)
            size.Apply(m_pDirtyRect->GetEvents(), WHOLE_LIST);
        break;
    case PAGENATE_FROM:
        size.SetTimeRange(m_pNotateInfo->GetMeasureStart(), m_pNotateInfo->GetMeasureEnd());
        size.Apply(performance);
        break;
    case PAGENATE_NONE:
        if (m_pDirtyRect)
            size.Apply(m_pDirtyRect->GetEvents(), WHOLE_LIST);
        break;
    default:
        break;
    }
}

// ---- regrouping and rulers before the layout ----

void CPagenate::Prepagenate(ECConductor* conductor, int realTime) {
    const unsigned char range = m_pNotateInfo->GetPagenateRange();
    ECPerformance* performance = GetBaseEvent();
    if (!conductor || !performance || range > PAGENATE_NONE)
        return;
    std::lock_guard lock(performance->GetLock());
    // A walk of every staff over measures (Remove or Insert Measures, a
    // transposition) notates them anew, and their rulers are built afresh.
    // A transposition lays the whole piece out again: were only the
    // elements it touched entered, over the old rooms, a chord would keep
    // the room of an accidental it lost, and its bar the place that room
    // had pushed its first mark to.
    const bool walk = m_pNotateInfo->GetNotateRange() <= NOTATE_INSERT_MEASURE;
    const bool rebuilt = range == PAGENATE_FROM || (range == PAGENATE_REPAGENATE_ALL && walk && !realTime);
    if (range == PAGENATE_ALL || rebuilt) {
        // While recording in real time the measures a meter, key or clef
        // re-barred are not regrouped: they wait for the layout at Stop.
        if (realTime) {
            m_bLayoutWaitsForRecording = 1;
            return;
        }
        ACGroupElements group;
        group.Apply(conductor);
        if (range == PAGENATE_ALL && m_bLayoutWaitsForRecording) {
            // The layout re-barred measures waited for at Stop: each staff
            // measure keeps the rooms of the music that stood in it before
            // the re-barring, which a piece opened again does not have.
            for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
                CNotateInfo::StaffInfo whole;
                whole.track = track;
                whole.timeStart = MCTime::TimeZero();
                whole.timeEnd = MCTime::TimeMax();
                MCEventList measures;
                ResetNotatedRulers(*conductor, whole, measures);
            }
        }
        if (rebuilt) {
            for (const CNotateInfo::StaffInfo& window : m_pNotateInfo->GetStaffWindows()) {
                if (window.track == END_OF_TRACKS)
                    break;
                MCEventList measures;
                ResetNotatedRulers(*conductor, window, measures);
            }
            // A measure a run moved kept the rooms of the music that stood
            // in it before.
            if (walk)
                for (int track = 1; track <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++track) {
                    CNotateInfo::StaffInfo walked;
                    walked.track = track;
                    walked.timeStart = m_pNotateInfo->GetMeasureStart();
                    walked.timeEnd = m_pNotateInfo->GetMeasureEnd();
                    MCEventList measures;
                    ResetNotatedRulers(*conductor, walked, measures);
                }
        }
        ACBuildRulers rulers;
        rulers.Apply(conductor);
        if (range == PAGENATE_ALL) {
            m_bLayoutWaitsForRecording = 0;
            m_bRepagenateAfterRecord = 0;
        }
        return;
    }
    if (m_bRepagenateAfterRecord) {
        for (const CNotateInfo::StaffInfo& entry : m_pNotateInfo->GetRecordTracks()) {
            if (entry.track == END_OF_TRACKS)
                continue;
            ECBase* staff = conductor->GetTrack(TRACK_STAFF, entry.track, 0);
            if (!staff)
                continue;
            ACGroupElements group;
            group.SetTimeRange(entry.timeStart, entry.timeEnd);
            group.Apply(staff);
            ACBuildRulers rulers;
            rulers.SetTimeRange(entry.timeStart, entry.timeEnd);
            rulers.Apply(staff);
        }
        m_bRepagenateAfterRecord = 0;
        return;
    }
    if (!m_pDirtyRect)
        return;
    MCEventList& events = m_pDirtyRect->GetEvents();
    if (realTime)
        return;
    {
        ACGroupElements group;
        group.Apply(events, WHOLE_LIST);
        ACBuildRulers rulers;
        rulers.Apply(events, WHOLE_LIST);
    }
    if (range != PAGENATE_MEASURES)
        return;
    for (const CNotateInfo::StaffInfo& entry : m_pNotateInfo->GetStaffWindows()) {
        if (entry.track == END_OF_TRACKS)
            break;
        MCEventList measures;
        ResetNotatedRulers(*conductor, entry, measures);
        if (measures.IsEmpty())
            continue;
        ACGroupElements group;
        group.Apply(measures, WHOLE_LIST);
        ACBuildRulers rulers;
        rulers.Apply(measures, WHOLE_LIST);
    }
}

// ---- positions and redraw after the layout ----

void CPagenate::Predraw(ECConductor* conductor, int realTime) {
    ECPerformance* performance = GetBaseEvent();
    if (!conductor || !performance)
        return;
    ACSetDirty dirty(2);
    dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
    dirty.AddDirtyKind(DCctBase::DIRTY_COLLISION);

    // The update list's elements placed, those hung on others last; with
    // them what waits to be placed in the staves' measures `laidOut` (the
    // range an edit laid out anew), so that a mark hung on an edited note
    // reads the heads and rests beside it where they now stand, not where
    // the last layout left them.
    auto positionUpdateList = [&](const std::pair<MCTime, MCTime>* laidOut = nullptr) {
        ACPosition position;
        position.SetConductor(conductor);
        position.Apply(m_pDirtyRect->GetEvents(), WHOLE_LIST);
        if (laidOut) {
            // Each staff's in turn: a list of measures is filled afresh.
            for (int n = 1; n <= conductor->GetMaxTrackNumber(TRACK_STAFF); ++n) {
                MCEventList measures;
                conductor->GetMeasures(n, laidOut->first, laidOut->second, measures);
                position.Apply(measures, WHOLE_LIST);
            }
        }
        position.PositionDeferred();
    };
    // After a local edit, the tempo marks over it keep clear of its ink; a
    // mark it crowds against the ruler band has the score laid out again
    // (see BeginPagenate), which measures the rooms over the staves anew.
    // Notes recorded in real time wait for the layout after the recording.
    // Likewise an element the edit placed where its staff's room in the
    // system cannot hold it, a note or a rest as much as a mark: its system
    // takes the rooms a fresh layout of the piece gives it and the systems
    // are stacked again, or, when that draws the score at another size or
    // breaks the system over pages elsewhere, the score is laid out whole.
    // Otherwise the dynamics in the measures the edit placed anything in
    // keep clear of their ink as it now stands.
    auto makeRoomForEdits = [&]() {
        if (realTime || !m_pView || !GetConductorStaffChildren())
            return;
        std::vector<std::pair<int, ECBase*>> edited;
        if (RaiseTempoMarksOverEdits(*m_pView, *conductor, *m_pConductorStaff, *m_pDirtyRect) ||
            (EditOutgrowsRooms(&edited) && !GrowEditedRooms()))
            m_bEditOutgrewRooms = 1;
        else
            PlaceDynamicsOverEdits(edited);
    };

    std::unique_lock lock(performance->GetLock());
    switch (PagenateRange()) {
    case PAGENATE_REPAGENATE_ALL:
        if (MCStaffRuler* ruler = GetStaffRuler()) {
            for (int i = 0; i < ruler->GetStaffCount(); ++i)
                if (DCctBase* staff = NotationDisplayOf(conductor->GetTrack(TRACK_STAFF, i + 1, 0)))
                    staff->SetHidden(!ruler->IsStaffShown(i));
        }
        dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
        dirty.AddDirtyKind(DCctBase::DIRTY_COLLISION);
        [[fallthrough]];
    case PAGENATE_ALL: {
        // Every measure may have moved: everything is placed again (a first
        // layout finds it all dirty anyway; a later one must not keep the
        // staff measures where the last layout left them).
        dirty.Apply(conductor);
        if (m_pDirtyRect) {
            m_pDirtyRect->SetRedrawAll(1);
            lock.unlock();
            FlushDirtyRect();
            lock.lock();
        }
        if (!GetConductorStaffChildren())
            break;
        // The measures of every staff (the conductor staff itself first).
        for (int j = 0; j <= m_pConductorStaff->GetMaxStaffNumber(); ++j) {
            auto* staff = static_cast<ECStaff*>(m_pConductorStaff->GetStaff(j, 0));
            MCEventList* children = staff ? staff->GetChildren() : nullptr;
            if (!children)
                continue;
            for (POSITION pos = children->GetHeadPosition(); pos;) {
                ECBase* child = children->GetNext(pos);
                const int type = child->GetClassType();
                if (type != ET_MEASURE && type != ET_CONDUCTORMEASURE)
                    continue;
                DCctBase* display = NotationDisplayOf(child);
                if (display && display->PositionDirty()) {
                    display->Position(conductor, staff, static_cast<ECMeasure*>(child), nullptr);
                    display->SetPositionDirty(0);
                }
            }
        }
        break;
    }
    case PAGENATE_MEASURES: {
        const MCTime start = m_pNotateInfo->GetPagenateStart();
        const MCTime end = m_pNotateInfo->GetPagenateEnd();
        if (!realTime) {
            dirty.SetTimeRange(start, end);
            dirty.Apply(conductor);
        }
        if (!m_pDirtyRect)
            break;
        const std::pair<MCTime, MCTime> laidOut(start, end);
        if (!realTime)
            ListMarksShownFrom(*conductor, start, *m_pDirtyRect);
        positionUpdateList(realTime ? nullptr : &laidOut);
        makeRoomForEdits();
        if (!realTime) {
            MCEventList measures;
            conductor->GetMeasures(CONDUCTOR_TRACK, start, end, measures);
            for (POSITION pos = measures.GetHeadPosition(); pos;) {
                if (DCctBase* display = NotationDisplayOf(measures.GetNext(pos))) {
                    CRect frame;
                    display->GetFrame(&frame, 1);
                    m_pDirtyRect->AddRect(frame);
                }
            }
        }
        lock.unlock();
        FlushDirtyRect();
        break;
    }
    case PAGENATE_FROM:
        dirty.SetTimeRange(m_pNotateInfo->GetPagenateStart(), MCTime::TimeMax());
        dirty.Apply(conductor);
        if (!m_pDirtyRect)
            break;
        ListMarksShownFrom(*conductor, m_pNotateInfo->GetPagenateStart(), *m_pDirtyRect);
        positionUpdateList();
        if (!realTime)
            PlaceListedLyricLines();
        // Measures laid out anew from the edit on: their ink may outgrow
        // the rooms too (the tempo marks over them are placed anew anyway).
        if (!realTime && m_pView && EditOutgrowsRooms())
            m_bEditOutgrewRooms = 1;
        m_pDirtyRect->SetRedrawAll(1);
        lock.unlock();
        FlushDirtyRect();
        break;
    case PAGENATE_NONE:
        if (!m_pDirtyRect)
            break;
        positionUpdateList();
        makeRoomForEdits();
        lock.unlock();
        FlushDirtyRect();
        break;
    default:
        break;
    }
}

std::unique_ptr<CDC> CPagenate::MakePreparedDC() const {
    if (!m_pView || !m_pView->GetSafeHwnd())
        return nullptr;
    auto dc = std::make_unique<CClientDC>(m_pView);
    m_pView->OnPrepareDC(dc.get(), nullptr);
    return dc;
}

void CPagenate::FlushDirtyRect() {
    if (!m_pDirtyRect)
        return;
    std::unique_ptr<CDC> dc = MakePreparedDC();
    auto* scroll = dynamic_cast<MCScrollView*>(m_pView);
    if (!dc || !scroll) {
        // No window to redraw: the list is only emptied.
        m_pDirtyRect->Invalidate(nullptr, nullptr);
        return;
    }
    DirtyRect::ScrollViewTarget target(*scroll);
    m_pDirtyRect->Invalidate(&target, dc.get());
}

void CPagenate::Update(CDC* dc, ECBase* element) {
    if (!element)
        return;
    ACSetDirty dirty(3);
    dirty.AddDirtyKind(DCctBase::DIRTY_POSITION);
    dirty.AddDirtyKind(DCctBase::DIRTY_FRAME);
    dirty.AddDirtyKind(DCctBase::DIRTY_COLLISION);
    dirty.Apply(element);
    ACSetSize size;
    size.SetDC(dc);
    size.Apply(element);
    ACPosition position;
    position.Apply(element);
    position.PositionDeferred();
    ACClearCollision clear;
    clear.Apply(element);
}
