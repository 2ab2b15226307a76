// DCctPedal and DCctTranspose: placing pedal and octave marks over their
// time range, measuring and drawing them.
#include "notation/display/pedal.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/lists.h"
#include "model/markings.h"
#include "model/measure.h"
#include "model/staff.h"
#include "model/time.h"
#include "notation/display/conductor.h"
#include "notation/display/drawsteps.h"
#include "notation/display/inkreach.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/noteorder.h"
#include "notation/display/samplefont.h"
#include "notation/display/shownplace.h"
#include "notation/layout/curves.h"
#include "notation/layout/staffruler.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>
#include <vector>

IMPLEMENT_SERIAL(DCctPedal, DCctSplit, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(DCctTranspose, DCctSplit, VERSIONABLE_SCHEMA | 2)

namespace {

// GetExtreme's arguments: by drawn height, the highest or the lowest.
constexpr uint8_t BY_POSITION = 1;
constexpr int HIGHEST = 0;
constexpr int LOWEST = 1;
constexpr int STEM_UP = 0;
constexpr int STEM_DOWN = 1;
// ACFindTime's mode: both bounds included.
constexpr int BOTH_BOUNDS = 0;
// The pedal bracket's hooks open by an eighth of a notehead where the line
// goes on in another system.
constexpr int OPENING_DIVISOR = 8;
// The transposition's line stands two noteheads above its pieces.
constexpr int LINE_NOTEHEADS = 2;
constexpr int DOTTED_PEN_WIDTH = 1;

int NoteheadHeight() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
}

// What both marks start their positioning with: the staff, the conductor,
// the time range, the staff's track and its measures over the range.
struct MarkRange {
    ECStaff* staff = nullptr;
    ECConductor* conductor = nullptr;
    MCTime start;
    MCTime end;
    int track = 0;
    MCEventList measures;
};

// False when the owner, its staff or the conductor is missing.
bool FindRange(ECBase* owner, ECStaff* staff, ECConductor* conductor, MarkRange& range) {
    const MCTime* time = owner ? owner->GetTime() : nullptr;
    const MCTime* duration = owner ? owner->GetDuration() : nullptr;
    if (!time || !duration || !staff || !conductor)
        return false;
    range.staff = staff;
    range.conductor = conductor;
    range.track = conductor->GetTrackNumber(TRACK_STAFF, staff);
    // Begun under a note struck a little before its bar line: begun where
    // the page shows that note, in the bar after.
    range.start = ShownTimeOn(conductor, range.track, *time);
    range.end = *time;
    range.end += *duration;
    if (range.end < range.start)
        range.end = range.start;
    conductor->GetMeasures(range.track, range.start, range.end, range.measures);
    return true;
}

// The staff measure beginning where a pedal over `range` ends, past the
// measures it spans: its release sign stands at that measure's first
// column. Null when the pedal ends inside a measure or past the last.
ECMeasure* ReleaseMeasure(const MarkRange& range) {
    ECMeasure* next = range.conductor->GetMeasure(range.track, range.conductor->GetMeasureNumberAtTime(range.end));
    if (!next || !next->GetTime() || *next->GetTime() != range.end || range.measures.Find(next))
        return nullptr;
    return next;
}

// The times of the measures whose ink a pedal over `range` reads, those it
// spans and `release` (ReleaseMeasure): from the first one's start to the
// start of the one after the last (the largest time after the staff's last
// measure).
void MeasureTimes(const MarkRange& range, ECMeasure* release, MCTime* from, MCTime* to) {
    *from = range.start;
    *to = MCTime::TimeMax();
    if (range.measures.IsEmpty())
        return;
    if (const MCTime* first = range.measures.GetHead()->GetTime())
        *from = *first;
    ECBase* lastMeasure = release ? release : range.measures.GetTail();
    if (const MCTime* last = lastMeasure->GetTime())
        if (ECMeasure* next =
                range.conductor->GetMeasure(range.track, range.conductor->GetMeasureNumberAtTime(*last) + 1);
            next && next->GetTime() && *last < *next->GetTime())
            *to = *next->GetTime();
}

// How far a pedal's release sign reaches past its last piece's end: the
// width of its sign, none for the bracket.
int ReleaseWidth(BYTE type) {
    if (type == DCctPedal::PEDAL_BRACKET)
        return 0;
    const UINT glyph = type == DCctPedal::PEDAL_RELEASE_CODA ? DCctPedal::GLYPH_RELEASE_CODA : DCctPedal::GLYPH_RELEASE;
    return static_cast<int>(MCMusicFont::GetMusicFont().GetMusicMetrics(glyph, FONT_CURRENT).GetWidth());
}

}  // namespace

// ---- pedal ----------------------------------------------------------------------------------

DCctPedal::DCctPedal() = default;

DCctPedal::DCctPedal(const DCctPedal& other) = default;

DCctPedal::~DCctPedal() = default;

BYTE DCctPedal::GetType() {
    auto* pedal = dynamic_cast<ECPedal*>(GetOwner());
    return pedal ? pedal->GetPedalType() : 0;
}

UINT DCctPedal::GetFontFromType() {
    return GetType() <= PEDAL_BRACKET ? UINT{GLYPH_PEDAL} : 0;
}

int DCctPedal::GetPedalYAdjust(ECConductor* conductor, ECStaff* staff, ECMeasure* /*measure*/) {
    if (!conductor)
        return 0;
    auto* conductorStaff =
        dynamic_cast<DCctConductorStaff*>(NotationDisplayOf(conductor->GetTrack(TRACK_CONDUCTOR, 0, 0)));
    if (!conductorStaff)
        return 0;
    // Staff n's record in the ruler is n - 1.
    const int n = conductor->GetTrackNumber(TRACK_STAFF, staff);
    return conductorStaff->GetRuler().GetSpaceBelow(n - 1);
}

CPoint DCctPedal::GetPedalPosition(ECConductor* conductor, ECStaff* staff, int track, const MCTime& time,
                                   DCctMeasure** staffMeasure) {
    DCctMeasure* measure = nullptr;
    CPoint point = GetStaffPointAtTime(conductor, track, time, &measure);
    if (staffMeasure)
        *staffMeasure = measure;
    if (measure)
        point.y += GetPedalYAdjust(conductor, staff, nullptr);
    return point;
}

int DCctPedal::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase* /*parent*/) {
    ResetSplitOffset();
    MarkRange range;
    if (!FindRange(GetOwner(), staff ? staff : FindStaffParent(), conductor ? conductor : GetConductor(), range) ||
        !PlaceMeasures(range.measures, range.conductor, range.staff))
        return 0;
    DCctMeasure* startMeasure = nullptr;
    DCctMeasure* endMeasure = nullptr;
    // The measure the end falls in, read where it stands now (PlacedMeasureAt).
    PlacedMeasureAt(range.conductor, range.staff, range.track, range.end);
    const CPoint start = GetPedalPosition(range.conductor, range.staff, range.track, range.start, &startMeasure);
    const CPoint end = GetPedalPosition(range.conductor, range.staff, range.track, range.end, &endMeasure);
    if (!startMeasure)
        return 0;
    const int level = GetPedalYAdjust(range.conductor, range.staff, measure);
    AddPiecesOverSystems(range.measures, start, end, endMeasure, level);
    SetFrameDirty(1);
    SetSize(nullptr);
    ECMeasure* release = ReleaseMeasure(range);
    if (release) {
        MCEventList placed;
        placed.AddEvent(release, UNSORTED);
        PositionChildren(placed, range.conductor, range.staff, nullptr);
    }
    MCTime from, to;
    MeasureTimes(range, release, &from, &to);
    PlaceInkFirst(range.conductor, range.staff, from, to);
    ClearInkAbove(range.measures, release, level);
    StepUnderPedalsBefore(range.conductor, range.staff, from, SystemHeights(range.measures));
    return 1;
}

bool DCctPedal::StaffInkTimes(ECConductor* conductor, int track, ECBase* element, MCTime* start, MCTime* last) {
    const int type = element ? element->GetClassType() : -1;
    if ((type != ET_DYNAMIC && type != ET_TIE && type != ET_SLUR) || !element->GetTime())
        return false;
    if (type == ET_DYNAMIC) {
        ShownReachOn(conductor, track, element, start, last);
        return true;
    }
    *start = *element->GetTime();
    *last = *start;
    if (MCEventList* members = element->GetChildren(); members && !members->IsEmpty()) {
        if (const MCTime* time = members->GetTail()->GetTime(); time && *last < *time)
            *last = *time;
    }
    return true;
}

bool DCctPedal::GetInkTimes(MCTime* from, MCTime* to) {
    MarkRange range;
    if (!FindRange(GetOwner(), FindStaffParent(), GetConductor(), range))
        return false;
    MeasureTimes(range, ReleaseMeasure(range), from, to);
    return true;
}

void DCctPedal::PlaceInkFirst(ECConductor* conductor, ECStaff* staff, const MCTime& from, const MCTime& to) {
    // The staff's ties, slurs, dynamics and hairpins over those measures
    // are read where they stand: those a layout left to be placed (the
    // staff holds them in time order, and a tie begun after the pedal
    // would still stand where the last layout put it) are placed now.
    MCEventList* children = staff->GetChildren();
    const int track = conductor->GetTrackNumber(TRACK_STAFF, staff);
    MCEventList marks;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        MCTime start, last;
        if (StaffInkTimes(conductor, track, child, &start, &last) && start < to && !(last < from))
            marks.AddEvent(child, UNSORTED);
    }
    PositionChildren(marks, conductor, staff, nullptr);
}

void DCctPedal::ClearInkAbove(MCEventList& measures, ECMeasure* releaseMeasure, int level) {
    if (GetFontFromType() == 0)
        return;
    const int count = GetSplitCount();
    for (int i = 0; i < count; ++i) {
        const CRect frame = GetPieceInk(i);   // top is the larger y
        // Each piece is cleared of the ink of its own system's measures, those
        // whose top line it hangs its level from.
        const int staffY = Splits()[static_cast<size_t>(i)].left.y - level;
        int bottom = INT_MAX;
        // The ink of `measure` over the columns [left, right), when it
        // stands in the piece's system; in the pieces' coordinates, those
        // of the measures' parent.
        const auto read = [&](ECMeasure* measure, int left, int right) {
            DCctBase* display = NotationDisplayOf(measure);
            if (!display || display->GetY() != staffY || left >= right)
                return;
            const CPoint at = display->GetVirtualPosition();
            CInkReach ink(left, right, CSize(display->GetPosition().x - at.x, display->GetPosition().y - at.y));
            ink.Walk(measure, 0);
            ink.WalkSpans(measure);
            ink.WalkMarks(measure);
            bottom = std::min(bottom, ink.GetBottom());
        };
        for (POSITION pos = measures.GetHeadPosition(); pos;)
            read(static_cast<ECMeasure*>(measures.GetNext(pos)), frame.left, frame.right);
        // Ended on a bar line, the release sign stands at the next
        // measure's first column: that measure is read from its bar line.
        if (i == count - 1 && releaseMeasure)
            if (DCctBase* display = NotationDisplayOf(releaseMeasure))
                read(releaseMeasure, std::max(frame.left, display->GetPosition().x), frame.right);
        if (bottom == INT_MAX)
            continue;
        const int lower = frame.top - (bottom - CInkReach::Clearance());
        if (lower <= 0)
            continue;
        Splits()[static_cast<size_t>(i)].left.y -= lower;
        Splits()[static_cast<size_t>(i)].right.y -= lower;
    }
}

std::vector<int> DCctPedal::SystemHeights(MCEventList& measures) {
    std::vector<int> systems;
    for (const SystemEdges& edges : GetSystemEdges(measures))
        systems.push_back(edges.left.y);
    return systems;
}

CRect DCctPedal::GetPieceInk(int index) {
    CRect frame = GetPieceFrame(index);
    if (index == GetSplitCount() - 1)
        frame.right += ReleaseWidth(GetType());
    return frame;
}

void DCctPedal::StepUnderPedalsBefore(ECConductor* conductor, ECStaff* staff, const MCTime& from,
                                      const std::vector<int>& systems) {
    MCEventList* children = staff->GetChildren();
    if (GetFontFromType() == 0 || !children)
        return;
    // The pedals before this one in the staff's order that reach its first
    // measure, placed first where they wait to be: each is read where the
    // page draws it, whichever of the two the layout reached first.
    std::vector<DCctPedal*> before;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (child == GetOwner())
            break;
        auto* other = child->GetClassType() == ET_PEDAL ? dynamic_cast<DCctPedal*>(NotationDisplayOf(child)) : nullptr;
        const MCTime* time = child->GetTime();
        const MCTime* duration = child->GetDuration();
        if (!other || other->IsHidden() || other->GetFontFromType() == 0 || !time || !duration)
            continue;
        MCTime end = *time;
        end += *duration;
        if (end < from)
            continue;
        if (other->PositionDirty() && other->Position(conductor, staff, nullptr, nullptr))
            other->SetPositionDirty(0);
        before.push_back(other);
    }
    if (before.empty())
        return;
    // Their pieces by system: a pedal has a piece in each system its
    // measures stand in, in order.
    std::vector<std::pair<int, CRect>> pieces;   // {system, ink}
    for (DCctPedal* other : before) {
        MarkRange range;
        if (!FindRange(other->GetOwner(), staff, conductor, range))
            continue;
        const std::vector<int> otherSystems = SystemHeights(range.measures);
        const int count = std::min(other->GetSplitCount(), static_cast<int>(otherSystems.size()));
        for (int j = 0; j < count; ++j)
            pieces.emplace_back(otherSystems[static_cast<size_t>(j)], other->GetPieceInk(j));
    }
    const int clearance = CInkReach::Clearance();
    const int count = std::min(GetSplitCount(), static_cast<int>(systems.size()));
    for (int i = 0; i < count; ++i) {
        CRect ink = GetPieceInk(i);   // top is the larger y
        int lower = 0;
        // Each step goes down under one piece in the way: one it clears
        // stays over it, so the steps end.
        for (bool stepped = true; stepped;) {
            stepped = false;
            for (const auto& [system, other] : pieces) {
                const bool inColumns = other.left < ink.right + clearance && ink.left - clearance < other.right;
                const bool inHeight = ink.bottom < other.top + clearance && other.bottom - clearance < ink.top;
                if (system != systems[static_cast<size_t>(i)] || !inColumns || !inHeight)
                    continue;
                const int step = ink.top - (other.bottom - clearance);
                ink.OffsetRect(0, -step);
                lower += step;
                stepped = true;
            }
        }
        Splits()[static_cast<size_t>(i)].left.y -= lower;
        Splits()[static_cast<size_t>(i)].right.y -= lower;
    }
}

void DCctPedal::SetSize(CDC* /*dc*/) {
    const UINT glyph = GetFontFromType();
    if (glyph == 0 || !FrameDirty() || GetSplitCount() == 0)
        return;
    CPoint left;
    CPoint right;
    GetEndPoints(left, right, 0);
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    if (GetType() == PEDAL_BRACKET) {
        const int h = font.GetNoteheadHeight(FONT_CURRENT);
        m_metrics = MCMusicFont::MusicFontMetrics();
        m_metrics.SetWidth(right.x - left.x);
        m_metrics.SetHeight(h);
        m_metrics.SetTop(h);
    } else {
        m_metrics = font.GetMusicMetrics(glyph, FONT_CURRENT);
        const int release = static_cast<int>(font.GetMusicMetrics(GLYPH_RELEASE_CODA, FONT_CURRENT).GetWidth());
        m_metrics.SetWidth(right.x + release - left.x);
    }
    SetFrameDirty(0);
}

int DCctPedal::Draw(CDC* dc, CPoint origin, CRect* clip) {
    if (GetFontFromType() == 0)
        return DRAW_NOTHING;
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    FontColorScope keepColor(font);
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, FONT_NORMAL);
    SetSize(dc);
    Assemble();
    if (GetType() == PEDAL_BRACKET)
        DrawGraphic(dc, origin, clip);
    else
        DrawSymbol(dc, origin, clip);
    font.DeselectFont(dc);
    return DRAW_DONE;
}

void DCctPedal::DrawSymbol(CDC* dc, CPoint origin, CRect* /*clip*/) {
    if (GetSplitCount() == 0)
        return;
    const int ascent = MCMusicFont::GetMusicFont().GetAscent(FONT_CURRENT);
    const CSize toOrigin(origin.x, origin.y);
    CPoint left;
    CPoint right;
    GetEndPoints(left, right, 0);
    const CPoint sign = left + GetStoredOffset() + toOrigin;
    DrawMusicGlyph(dc, sign.x, sign.y + ascent, GetFontFromType());
    GetEndPoints(left, right, GetSplitCount() - 1);
    const CPoint release = right + GetStoredOffsetRight() + toOrigin;
    DrawMusicGlyph(dc, release.x, release.y + ascent,
                   GetType() == PEDAL_RELEASE_CODA ? GLYPH_RELEASE_CODA : GLYPH_RELEASE);
}

void DCctPedal::DrawGraphic(CDC* dc, CPoint origin, CRect* /*clip*/) {
    const MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int k = h / OPENING_DIVISOR;
    const int width = font.GetBarlineWidth(FONT_CURRENT);
    const COLORREF color = GetColor(dc);
    const CSize toOrigin(origin.x, origin.y);
    const int count = GetSplitCount();
    for (int i = 0; i < count; ++i) {
        CPoint l;
        CPoint r;
        GetEndPoints(l, r, i);
        l += GetStoredOffset() + toOrigin;
        r += GetStoredOffsetRight() + toOrigin;
        // A hook down at each end the bracket has in this system; where it
        // goes on in another system the line stops an eighth of a notehead
        // short of the hook's height.
        const bool first = i == 0;
        const bool last = i == count - 1;
        std::vector<POINT> points;
        if (!GetSplit() || first)
            points.insert(points.end(), {CPoint(l.x, l.y + h), l});
        else
            points.push_back(CPoint(l.x, l.y + k));
        if (!GetSplit() || last)
            points.insert(points.end(), {CPoint(r.x, r.y + h), r});
        else
            points.push_back(CPoint(r.x, r.y + h - k));
        DrawLine().Draw(dc, points.data(), static_cast<int>(points.size()), width, 0, color);
    }
}

int DCctPedal::DrawInRect(CDC* dc, CRect* rect) {
    MusicFontSample sample(dc, AdjustForFont(rect->top - rect->bottom), GetColor(dc));
    ResetSplitOffset();
    CRect area = *rect;
    const int middle = (area.top + area.bottom) / 2;
    if (GetType() == PEDAL_BRACKET) {
        area.InflateRect(-(area.right - area.left) / 4, -(area.bottom - area.top) / 4);
        AddSplitOffset(CPoint(area.left, middle), CPoint(area.right, middle));
    } else {
        // Across the rectangle's middle, the release sign inside its right side.
        const int release = static_cast<int>(sample.Font().GetMusicExtent(dc, GLYPH_RELEASE).GetWidth());
        AddSplitOffset(CPoint(area.left, middle), CPoint(area.right - release, middle));
    }
    SetSplit(0);
    SetFrameDirty(0);
    SetAssembleDirty(1);
    Draw(dc, CPoint(0, 0), nullptr);
    return 1;
}

// ---- transposition ----------------------------------------------------------------------------

DCctTranspose::DCctTranspose() = default;

DCctTranspose::DCctTranspose(const DCctTranspose& other) = default;

DCctTranspose::~DCctTranspose() = default;

BYTE DCctTranspose::GetType() {
    auto* transpose = dynamic_cast<ECTranspose*>(GetOwner());
    return transpose ? transpose->GetTransposeType() : 0;
}

UINT DCctTranspose::GetFontFromType() {
    switch (GetType()) {
    case TRANSPOSE_OCTAVE_UP:
        return GLYPH_OCTAVE_UP;
    case TRANSPOSE_OCTAVE_DOWN:
        return GLYPH_OCTAVE_DOWN;
    case TRANSPOSE_TWO_OCTAVES_UP:
        return GLYPH_TWO_OCTAVES_UP;
    default:
        return 0;
    }
}

int DCctTranspose::HasDuration() {
    ECBase* owner = GetOwner();
    const MCTime* duration = owner ? owner->GetDuration() : nullptr;
    return duration && *duration > MCTime() ? 1 : 0;
}

int DCctTranspose::GetYAdjust(MCEventList& notes) {
    if (notes.IsEmpty())
        return 0;
    const bool below = GetType() == TRANSPOSE_OCTAVE_DOWN;
    ECBase* extreme = MCNoteOrder().GetExtreme(notes, BY_POSITION, below ? LOWEST : HIGHEST);
    auto* display = dynamic_cast<DCctNotate*>(NotationDisplayOf(extreme));
    if (!display)
        return 0;
    // The stem end when the stem points the mark's way, else the head.
    const int stemOnSide = display->GetStemDirection() == (below ? STEM_DOWN : STEM_UP);
    return stemOnSide ? display->GetStemPosition().y : display->GetY();
}

CPoint DCctTranspose::GetTransposePosition(ECConductor* conductor, ECStaff* /*staff*/, int track,
                                           const MCTime& time, DCctMeasure** staffMeasure) {
    DCctMeasure* measure = nullptr;
    CPoint point = GetStaffPointAtTime(conductor, track, time, &measure);
    if (staffMeasure)
        *staffMeasure = measure;
    if (measure && !HookDown(GetType()))
        point.y -= measure->GetHeight();
    return point;
}

int DCctTranspose::Position(ECConductor* conductor, ECStaff* staff, ECMeasure* /*measure*/, ECBase* /*parent*/) {
    ResetSplitOffset();
    MarkRange range;
    if (!FindRange(GetOwner(), staff ? staff : FindStaffParent(), conductor ? conductor : GetConductor(), range) ||
        !PlaceMeasures(range.measures, range.conductor, range.staff))
        return 0;
    ACFindTime find(range.start, range.end, BOTH_BOUNDS);
    find.AddEvtTypes({ET_NOTE, ET_CHORD});
    find.Apply(range.staff);
    const int a = GetYAdjust(find.GetEvents());

    DCctMeasure* startMeasure = nullptr;
    DCctMeasure* endMeasure = nullptr;
    // As a pedal's (above).
    PlacedMeasureAt(range.conductor, range.staff, range.track, range.end);
    const CPoint start = GetTransposePosition(range.conductor, range.staff, range.track, range.start, &startMeasure)
                         + CSize(0, a);
    const CPoint end =
        GetTransposePosition(range.conductor, range.staff, range.track, range.end, &endMeasure) + CSize(0, a);
    if (!startMeasure)
        return 0;
    // A system's pieces stand on the level of the ends: the staff's top
    // line, for a mark below the staff less the staff's height, then `a`.
    const int level = HookDown(GetType()) ? a : a - startMeasure->GetHeight();
    AddPiecesOverSystems(range.measures, start, end, endMeasure, level);
    SetFrameDirty(1);
    SetSize(nullptr);
    return 1;
}

void DCctTranspose::SetSize(CDC* /*dc*/) {
    const UINT glyph = GetFontFromType();
    if (glyph == 0 || !FrameDirty())
        return;
    m_metrics = MCMusicFont::GetMusicFont().GetMusicMetrics(glyph, FONT_CURRENT);
    if (GetSplitCount() == 0)
        return;
    // Without a line the piece has no length: the sign alone carries the
    // frame, so the mark can still be found and selected.
    if (!HasDuration() && GetSplitCount() == 1) {
        CPoint left;
        CPoint right;
        GetEndPoints(left, right, 0);
        Splits().front().right.x = left.x + static_cast<int>(m_metrics.GetWidth());
    }
    SetFrameDirty(0);
}

int DCctTranspose::Draw(CDC* dc, CPoint origin, CRect* /*clip*/) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    FontColorScope keepColor(font);
    const COLORREF color = GetColor(dc);
    font.SetFontColor(color);
    font.SelectFont(dc, FONT_NORMAL);
    SetSize(dc);
    Assemble();
    const int count = GetSplitCount();
    if (count == 0) {
        font.DeselectFont(dc);
        return DRAW_DONE;
    }
    const CSize toOrigin(origin.x, origin.y);
    CPoint left;
    CPoint right;
    GetEndPoints(left, right, 0);
    const CPoint sign = SnapToDevice(dc, left + GetStoredOffset() + toOrigin);
    const UINT glyph = GetFontFromType();
    DrawMusicGlyph(dc, sign.x, sign.y + font.GetAscent(FONT_CURRENT), glyph);
    const int advance = MusicGlyphWidth(dc, glyph);

    if (HasDuration()) {
        const int raise = LINE_NOTEHEADS * NoteheadHeight();
        CPen pen(PS_DOT, DOTTED_PEN_WIDTH, color);
        CPen* oldPen = dc->SelectObject(&pen);
        for (int i = 0; i < count; ++i) {
            GetEndPoints(left, right, i);
            const CPoint l = left + GetStoredOffset() + toOrigin + CSize(i == 0 ? advance : 0, raise);
            const CPoint r = right + GetStoredOffsetRight() + toOrigin + CSize(0, raise);
            if (l.x >= r.x)
                continue;
            dc->MoveTo(l);
            dc->LineTo(r);
            if (i == count - 1)
                dc->LineTo(CPoint(r.x, HookDown(GetType()) ? r.y - raise : r.y + raise));
        }
        dc->SelectObject(oldPen);
    }
    font.DeselectFont(dc);
    return DRAW_DONE;
}

int DCctTranspose::DrawInRect(CDC* dc, CRect* rect) {
    return DrawGlyphInRect(dc, rect);
}
