// The spanning-element base: pieces, offsets, frames, hit tests, and the
// system walk its subclasses build their pieces with.
#include "notation/display/split.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/notes.h"
#include "model/staff.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/display/samplefont.h"
#include "platform/core/archive.h"

#include <algorithm>
#include <utility>

namespace {
}  // namespace

// Registers the class for dynamic creation and archiving under DCctBase with schema 2;
// VERSIONABLE_SCHEMA lets a load read the stored schema instead of rejecting one that differs.
IMPLEMENT_SERIAL(DCctSplit, DCctBase, VERSIONABLE_SCHEMA | 2)

DCctSplit::DCctSplit() {
    // The pieces and the right offset already start empty and zero from their member initialisers,
    // so only the split bit of the state word needs clearing.
    SetSplit(0);
}

// m_splits and the right offset are not in the initialiser list, so they take their member
// initialisers rather than other's values.
DCctSplit::DCctSplit(const DCctSplit& other) : DCctBase(other) {
    // Pieces and the right offset belong to one positioning and one user's
    // move of this element: a copy is positioned and moved anew.
    SetSplit(0);
}

DCctSplit::~DCctSplit() = default;

void DCctSplit::Serialize(CArchive& ar) {
    DCctBase::Serialize(ar);
    if (ar.IsLoading()) {
        // The stored offset is in logical units already: scaling it again
        // (SetOffsetRight) would move the right end by h / 10 times as much.
        m_nRightDX = m_nDX;
        m_nRightDY = m_nDY;
    }
}

// ---- offsets ----------------------------------------------------------------------

void DCctSplit::SetOffset(int x, int y) {
    // Both ends go through the same conversion from tenths of a notehead height, so afterwards the
    // stored right offset equals the stored left one.
    SetOffsetLeft(CPoint(x, y));
    SetOffsetRight(CPoint(x, y));
}

void DCctSplit::SetOffset(CSize offset) {
    SetOffset(offset.cx, offset.cy);
}

void DCctSplit::SetOffset(CPoint offset) {
    SetOffset(offset.x, offset.y);
}

// The base's own stored offset serves as the left offset, so base code that reads m_nDX/m_nDY sees
// the left end's move.
void DCctSplit::SetOffsetLeft(CPoint offset) {
    DCctBase::SetOffset(offset.x, offset.y);
}

CPoint DCctSplit::GetOffsetLeft() {
    return DCctBase::GetOffset();
}

// The right offset is scaled, clamped and read back exactly as the left one:
// the base's conversion runs on it in the left offset's place.
void DCctSplit::SetOffsetRight(CPoint offset) {
    // m_nDX/m_nDY serve as scratch here: the base writes the converted value into them, it is
    // copied out, and the left offset saved beforehand is put back, so a call never changes the
    // left end.
    const CSize left = GetStoredOffset();
    DCctBase::SetOffset(offset.x, offset.y);
    m_nRightDX = m_nDX;
    m_nRightDY = m_nDY;
    SetStoredOffset(left);
}

CPoint DCctSplit::GetOffsetRight() {
    const CSize left = GetStoredOffset();
    // The reverse conversion reads only the base's slot, so the right offset is swapped in for the
    // call and the left one restored before returning.
    SetStoredOffset(GetStoredOffsetRight());
    const CPoint right = DCctBase::GetOffset();
    SetStoredOffset(left);
    return right;
}

// ---- pieces -----------------------------------------------------------------------

void DCctSplit::GetEndPoints(CPoint& left, CPoint& right, int index) const {
    if (index < 0 || index >= GetSplitCount())
        return;
    left = m_splits[static_cast<size_t>(index)].left;
    right = m_splits[static_cast<size_t>(index)].right;
}

void DCctSplit::SetEndPoints(CPoint left, CPoint right) {
    // With several pieces only the outer ends move and the inner pieces keep their points; with
    // none, one piece is made.
    if (m_splits.empty()) {
        AddSplitOffset(left, right);
    } else {
        m_splits.front().left = left;
        m_splits.back().right = right;
    }
    // The width spans the whole element, not one piece: left.x 100 and right.x 400 give 300 even
    // when the ends lie in different systems; it is not clamped, so a right end left of the left
    // end gives a negative width.
    m_metrics.SetWidth(right.x - left.x);
}

// ---- frames and hit tests ------------------------------------------------------------

CRect DCctSplit::PieceFrame(const SplitOffset& piece) const {
    // Only the left end's y gives a piece its height.
    const int top = piece.left.y + m_metrics.GetTop() + m_nDY;
    // Both x ends take the left offset m_nDX and the right offset is not used. Example: left (100,
    // 500), right (300, 520), metrics top 10, height 30, no offset give top 510 and the rect (100,
    // 510, 300, 480).
    CRect frame(piece.left.x + m_nDX, top, piece.right.x + m_nDX, top - static_cast<int>(m_metrics.GetHeight()));
    // Normalising (here to top 480, bottom 510) is what UnionRect and IntersectRect expect;
    // callers that want top as the larger y flip it back.
    frame.NormalizeRect();
    return frame;
}

CRect DCctSplit::GetPieceFrame(int index) const {
    if (index < 0 || index >= GetSplitCount())
        return CRect(0, 0, 0, 0);
    CRect frame = PieceFrame(m_splits[static_cast<size_t>(index)]);
    if (frame.top < frame.bottom)
        std::swap(frame.top, frame.bottom);
    return frame;
}

void DCctSplit::GetFrame(CRect* rect, int) {
    // Win32 UnionRect ignores empty rectangles, so the null start does not pull the frame to the
    // origin, and a piece of zero width or height adds nothing.
    CRect frame(0, 0, 0, 0);
    for (const SplitOffset& piece : m_splits) {
        CRect united;
        united.UnionRect(frame, PieceFrame(piece));
        frame = united;
    }
    // Normalised rectangles have top below bottom; y grows upward here.
    if (frame.top < frame.bottom)
        std::swap(frame.top, frame.bottom);
    *rect = frame;
}

void DCctSplit::GetVirtualFrame(CRect* rect, int selector) {
    GetFrame(rect, selector);
}

int DCctSplit::IsIn(CRect* rect, CPoint offset, int, int) {
    // Pieces are not tested while position or frame is stale; the dirty answer comes before any
    // rectangle check.
    if (PositionDirty() || FrameDirty())
        return HIT_UNPLACED;
    // Without a rectangle the answer depends only on whether any piece exists.
    if (!rect || rect->IsRectNull())
        return m_splits.empty() ? HIT_SPAN_OUTSIDE : HIT_SPAN_INSIDE;
    for (const SplitOffset& piece : m_splits) {
        CRect frame = PieceFrame(piece);
        frame.OffsetRect(offset);
        CRect common;
        // IntersectRect reports only a non-empty overlap: edges that just touch do not count, a
        // piece of zero height never hits, and a caller's rect whose top value exceeds its bottom
        // value always gives an empty overlap.
        if (common.IntersectRect(frame, *rect))
            return HIT_SPAN_INSIDE;
    }
    return HIT_SPAN_OUTSIDE;
}

// ---- systems ---------------------------------------------------------------------------

bool DCctSplit::AllDisplayed(MCEventList& events) {
    // Stops at the first event without a display; an empty list passes.
    for (POSITION pos = events.GetHeadPosition(); pos;)
        if (!NotationDisplayOf(events.GetNext(pos)))
            return false;
    return true;
}

bool DCctSplit::PlaceMeasures(MCEventList& measures, ECConductor* conductor, ECStaff* staff) {
    if (!AllDisplayed(measures))
        return false;
    // No measure is passed: each measure is positioned only against the conductor and staff.
    PositionChildren(measures, conductor, staff, nullptr);
    return true;
}

int DCctSplit::IsSplit(MCEventList& measures) {
    bool first = true;
    int y = 0;
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        // Every displayed measure is compared with the first displayed one. Example: y values 500,
        // 500, 300 return 1 at the third.
        DCctBase* display = NotationDisplayOf(measures.GetNext(pos));
        if (!display)
            continue;
        if (first) {
            y = display->GetY();
            first = false;
        } else if (display->GetY() != y) {
            return 1;
        }
    }
    return 0;
}

int DCctSplit::GetNextSystem(MCEventList& run, MCEventList& measures, POSITION& pos) {
    bool first = true;
    int y = 0;
    while (pos) {
        // GetNext advances pos, so the position before it is kept to rewind pos onto the measure
        // that opens the next system.
        const POSITION here = pos;
        ECBase* measure = measures.GetNext(pos);
        DCctBase* display = NotationDisplayOf(measure);
        // A measure without a display is skipped and never added to run, so it belongs to no
        // system.
        if (!display)
            continue;
        if (first) {
            y = display->GetY();
            first = false;
        } else if (display->GetY() != y) {
            pos = here;   // the next system starts here
            break;
        }
        run.AddEvent(measure, UNSORTED);
    }
    // The count includes whatever run already held on entry; GetSystemEdges hands in a fresh list
    // each time.
    return static_cast<int>(run.GetCount());
}

void DCctSplit::GetSystemEndPoints(MCEventList& run, CPoint& left, CPoint& right) {
    // An empty run, or a head or tail without a display, leaves the matching output as it was.
    DCctBase* first = run.IsEmpty() ? nullptr : NotationDisplayOf(run.GetHead());
    DCctBase* last = run.IsEmpty() ? nullptr : NotationDisplayOf(run.GetTail());
    if (first)
        left = first->GetPosition();
    if (last) {
        right = last->GetPosition();
        // Example: the last display at (800, 300) with width 150 gives a right edge of (950, 300).
        right.x += last->GetWidth();
    }
}

void DCctSplit::PositionChildren(MCEventList& events, ECConductor* conductor, ECStaff* staff, ECMeasure* measure) {
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        DCctBase* display = NotationDisplayOf(events.GetNext(pos));
        // The dirty check comes first, so clean displays are never repositioned; the bit is
        // cleared only when Position answers non-zero, so a failed positioning is tried again on
        // the next call.
        if (display && display->PositionDirty() && display->Position(conductor, staff, measure, nullptr))
            display->SetPositionDirty(0);
    }
}

DCctBase* DCctSplit::PlacedFirst(ECBase* event, ECConductor* conductor, ECStaff* staff, ECMeasure* measure) {
    // A one-event list lets the single event reuse PositionChildren; the display is returned even
    // when positioning failed and it is still dirty.
    MCEventList one;
    one.AddEvent(event, UNSORTED);
    PositionChildren(one, conductor, staff, measure);
    return NotationDisplayOf(event);
}

DCctBase* DCctSplit::PlacedMeasureAt(ECConductor* conductor, ECStaff* staff, int track, const MCTime& time) {
    ECBase* measure = conductor ? conductor->GetMeasure(track, time, 0, 1) : nullptr;
    return measure ? PlacedFirst(measure, conductor, staff, nullptr) : nullptr;
}

ECStaff* DCctSplit::FindStaffParent() {
    ECBase* owner = GetOwner();
    if (!owner)
        return nullptr;
    // A staff found in the owner's parent list wins over the ancestor search.
    if (MCEventList* parents = owner->GetParents())
        if (const POSITION pos = parents->FindEvent(ET_STAFF))
            return static_cast<ECStaff*>(parents->GetAt(pos));
    return static_cast<ECStaff*>(owner->GetAncestor(ET_STAFF, -1));
}

ECChord* DCctSplit::FindChordParent(ECBase* event) {
    MCEventList* parents = event ? event->GetParents() : nullptr;
    const POSITION pos = parents ? parents->FindEvent(ET_CHORD) : nullptr;
    return pos ? static_cast<ECChord*>(parents->GetAt(pos)) : nullptr;
}

std::vector<DCctSplit::SystemEdges> DCctSplit::GetSystemEdges(MCEventList& measures) {
    std::vector<SystemEdges> systems;
    POSITION pos = measures.GetHeadPosition();
    while (pos) {
        MCEventList run;
        // A zero count means every remaining measure lacks a display, so no further system can be
        // found; otherwise run is non-empty and GetHead below is valid.
        if (GetNextSystem(run, measures, pos) == 0)
            break;
        SystemEdges edges;
        GetSystemEndPoints(run, edges.left, edges.right);
        edges.head = run.GetHead();
        systems.push_back(edges);
    }
    return systems;
}

void DCctSplit::AddPiecesAcross(const std::vector<SystemEdges>& systems, CPoint start, CPoint end, CSize raise) {
    if (systems.empty())
        return;
    // Example: systems with x edges 50 to 900 at y 500, 300 and 100, start (400, 520), end (600,
    // 90), raise (0, 20) give (400, 520)-(900, 520), (50, 320)-(900, 320), (50, 90)-(600, 90).
    AddSplitOffset(start, CPoint(systems.front().right.x, start.y));
    for (size_t i = 1; i + 1 < systems.size(); ++i)
        AddSplitOffset(systems[i].left + raise, systems[i].right + raise);
    AddSplitOffset(CPoint(systems.back().left.x, end.y), end);
}

void DCctSplit::StartCarriedPiecesPastProlog(const std::vector<SystemEdges>& systems, int shortest) {
    ECConductor* conductor = GetConductor();
    // Piece i is paired with system i, so the pieces must be in system order, one per system, as
    // AddPiecesAcross makes them; the first piece keeps its start.
    for (size_t i = 1; i < m_splits.size() && i < systems.size(); ++i) {
        const MCTime* time = systems[i].head ? systems[i].head->GetTime() : nullptr;
        if (!time)
            continue;
        SplitOffset& piece = m_splits[i];
        const int x = CarriedStartAtTime(conductor, *time, piece.left.x);
        // A note right after the prologue would leave a speck of an arc.
        piece.left.x = std::max(systems[i].left.x, std::min(x, piece.right.x - shortest));
    }
}

void DCctSplit::AddPiecesOverSystems(MCEventList& measures, CPoint start, CPoint end, DCctBase* endMeasure,
                                     int raise) {
    if (measures.IsEmpty()) {
        AddSplitOffset(start, end);
        SetSplit(0);
        return;
    }
    const std::vector<SystemEdges> systems = GetSystemEdges(measures);
    // Systems come out empty when no measure has a display, and the span then falls back to a
    // single piece.
    if (systems.empty()) {
        AddSplitOffset(start, end);
        SetSplit(0);
        return;
    }
    // The end's measure in another system would pull the last piece across
    // the page to it.
    const CPoint lastRight = systems.back().right;
    // The last system's right edge carries its last measure's y, so equal y means the end's
    // measure sits in that system.
    const bool endStands = endMeasure && endMeasure->GetY() == lastRight.y;
    if (systems.size() == 1) {
        // An end outside the only system stops at the system's right edge at start's height,
        // keeping the piece level.
        AddSplitOffset(start, endStands ? end : CPoint(lastRight.x, start.y));
        SetSplit(0);
        return;
    }
    SetSplit(1);
    // A substitute end is raised like the middle pieces; the start is never raised, so the first
    // piece stays at start's height.
    AddPiecesAcross(systems, start, endStands ? end : lastRight + CSize(0, raise), CSize(0, raise));
}

CPoint DCctSplit::GetStaffPointAtTime(ECConductor* conductor, int track, const MCTime& time,
                                      DCctMeasure** staffMeasure) {
    if (staffMeasure)
        *staffMeasure = nullptr;
    ECMeasure* column = conductor ? conductor->GetMeasure(TRACK_CONDUCTOR, time, 0, 1) : nullptr;
    ECMeasure* measure = conductor ? conductor->GetMeasure(track, time, 0, 1) : nullptr;
    auto* columnDisplay = dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(column));
    auto* measureDisplay = dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure));
    if (!columnDisplay || !measureDisplay)
        return CPoint(0, 0);
    if (staffMeasure)
        *staffMeasure = measureDisplay;
    // Both measures are looked up at the same time: x comes from the conductor column and its
    // ruler, y from the staff measure of track.
    return CPoint(columnDisplay->GetX() + columnDisplay->GetXForTime(time),
                  measureDisplay->GetY());
}

int DCctSplit::CarriedStartAtTime(ECConductor* conductor, const MCTime& time, int fallback) {
    const int x = ClipXAtTime(conductor, time);
    // 0 doubles as "not found", so a real clip x of 0 also takes the fallback.
    return x == 0 ? fallback : x;
}

int DCctSplit::ClipXAtTime(ECConductor* conductor, const MCTime& time) {
    ECMeasure* column = conductor ? conductor->GetMeasure(TRACK_CONDUCTOR, time, 0, 1) : nullptr;
    auto* display = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return 0;
    // The prolog's slots end where the music starts, the gap after the clef,
    // key or meter included: half a notehead before that is just left of
    // the first note and clear of the prolog's glyphs. (A notehead and a
    // half reached into a clef standing alone, as at most systems' start.)
    const int w = MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT);
    // Example: column x 1000, prolog end 120, notehead width 31 give 1000 + 120 - 15 = 1105, since
    // w / 2 truncates.
    return display->GetX() + display->GetRuler().GetPrologX(MCRuler::PROLOG_END) - w / 2;
}

// ---- drawing ------------------------------------------------------------------------------

void DCctSplit::SelectPieceClip(CDC* dc, CPoint origin, const CRect& clip, int index, int clipX) const {
    CRect area = clip;
    if (index == 0)
        area.right = m_splits.front().right.x + origin.x;
    else
        area.left = clipX + origin.x;
    // SelectClipRgn takes device units, so the area is converted first.
    dc->LPtoDP(&area);
    // y grows upward in logical units and downward on the device.
    area.NormalizeRect();
    CRgn region;
    region.CreateRectRgnIndirect(&area);
    // The DC keeps its own copy of the region, so the local CRgn may be destroyed on return.
    dc->SelectClipRgn(&region);
}

int DCctSplit::DrawGlyphInRect(CDC* dc, CRect* rect, SampleSpan span) {
    MusicFontSample sample(dc, AdjustForFont(rect->top - rect->bottom), GetColor(dc));
    // The score's metrics are overwritten here, so frames and hit tests of this object use the
    // sample glyph's extent until the next SetSize.
    m_metrics = sample.Font().GetMusicExtent(dc, GetFontFromType());
    SetFrameDirty(0);
    SetAssembleDirty(1);
    const int glyphWidth = static_cast<int>(m_metrics.GetWidth());
    const int glyphHeight = static_cast<int>(m_metrics.GetHeight());
    // Example: a rect 200 wide and a glyph 40 wide give an inset of 80; with SAMPLE_ACROSS the
    // piece is 40 long, as wide as the glyph.
    const int inset = ((rect->right - rect->left) - glyphWidth) / 2;
    const CPoint start(rect->left + inset, rect->top + ((rect->bottom - rect->top) - glyphHeight) / 2);
    const CPoint end = span == SAMPLE_ACROSS ? CPoint(rect->right - inset, start.y) : start;
    // Pieces left from the score would be drawn beside the sample's.
    ResetSplitOffset();
    AddSplitOffset(start, end);
    SetSplit(0);
    Draw(dc, CPoint(0, 0), nullptr);
    // Always 1.
    return 1;
}
