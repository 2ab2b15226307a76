// CInkReach (see inkreach.h).
#include "notation/display/inkreach.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/staff.h"
#include "model/time.h"
#include "notation/display/base.h"
#include "notation/display/note.h"
#include "notation/display/shownplace.h"
#include "notation/display/slur.h"
#include "notation/display/split.h"
#include "notation/layout/musicfont.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// How deep the walk goes below a staff measure: a chord's notes and a
// note's accidentals and dots lie two levels down.
constexpr int kInkDepth = 3;

// Beams, slurs, ties, chords and tuplets group their members, which stand
// in the measure's coordinates.
bool IsGrouping(ECBase* event) {
    switch (event->GetClassType()) {
    case ET_BEAM:
    case ET_SLUR:
    case ET_TIE:
    case ET_CHORD:
    case ET_TUPLET:
        return true;
    default:
        return false;
    }
}

// The elements a note's ink is drawn by (a tuplet's notes are walked
// through it, in CInkReach::Children).
bool IsNoteInk(int type) {
    switch (type) {
    case ET_NOTE:
    case ET_CHORD:
    case ET_BEAM:
    case ET_REST:
    case ET_ACCIDENTAL:
    case ET_DOT:
    case ET_ACCENT:
    case ET_GRACENOTE:
        return true;
    default:
        return false;
    }
}

// Which piece of a span begun at `start` stands in the system of the staff
// measure `measure`: a span has a piece a system, in order, so the count of
// systems its staff's measures begin from the one holding `start` to
// `measure`, less one.
int PieceInSystemOf(ECBase* staff, const MCTime& start, ECMeasure* measure) {
    MCEventList* children = staff->GetChildren();
    int piece = 0;
    std::optional<int> y;   // the system of the measures met so far
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (!child || child->GetClassType() != ET_MEASURE || !child->GetTime())
            continue;
        if (*measure->GetTime() < *child->GetTime())
            break;
        auto* display = dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0));
        if (!display)
            continue;
        // Up to the start, the system is the one the span begins in.
        if (y && start < *child->GetTime() && display->GetY() != *y)
            ++piece;
        y = display->GetY();
    }
    return piece;
}

// Which piece of a tie or slur `span` on `staff` stands in the system whose
// measures of the staff stand at height `system`: such a span has a piece
// in each system holding one of its notes, in order, and none in a system
// it passes by (a slur from one system to the next but one). None when
// that system holds none of its notes.
std::optional<int> PieceOverMembersIn(ECBase* staff, ECBase* span, int system) {
    MCEventList* members = span->GetChildren();
    MCEventList* children = staff->GetChildren();
    if (!members || !children)
        return std::nullopt;
    // The staff's measures in time order with their drawing, gathered once:
    // a slur over many notes asks for each one's column.
    struct Column {
        MCTime time;
        DCctBase* display;   // none for a measure not laid out
    };
    std::vector<Column> columns;
    for (POSITION at = children->GetHeadPosition(); at;) {
        ECBase* child = children->GetNext(at);
        if (!child || child->GetClassType() != ET_MEASURE || !child->GetTime())
            continue;
        columns.push_back({*child->GetTime(), dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0))});
    }
    std::vector<int> systems;   // the heights of the systems holding its notes, in order
    for (POSITION pos = members->GetHeadPosition(); pos;) {
        ECBase* standing = StandingMeasure(members->GetNext(pos));
        const MCTime* time = standing ? standing->GetTime() : nullptr;
        if (!time)
            continue;
        // The staff's own measure of that column, the last begun by then (a
        // note of the other staff stands in the same system).
        const auto after = std::upper_bound(columns.begin(), columns.end(), *time,
                                            [](const MCTime& t, const Column& c) { return t < c.time; });
        DCctBase* column = after == columns.begin() ? nullptr : std::prev(after)->display;
        if (column && (systems.empty() || systems.back() != column->GetY()))
            systems.push_back(column->GetY());
    }
    const auto found = std::find(systems.begin(), systems.end(), system);
    if (found == systems.end())
        return std::nullopt;
    return static_cast<int>(found - systems.begin());
}

}  // namespace

int CInkReach::Clearance() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / 4;
}

bool CInkReach::Walk(ECMeasure* measure, int prologEnd) {
    auto* display = measure ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return false;
    m_prologEnd = prologEnd;
    // A span's ends count from the measure's parent, as the measure's own
    // position does.
    const CPoint at = display->GetVirtualPosition();
    m_pageOrigin = CPoint(at.x - display->GetPosition().x, at.y - display->GetPosition().y);
    Children(measure, at, kInkDepth);
    return true;
}

bool CInkReach::WalkSpans(ECMeasure* measure, SpanReach reach) {
    auto* display = measure ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display || !measure->GetTime())
        return false;
    const CPoint at = display->GetVirtualPosition();
    m_pageOrigin = CPoint(at.x - display->GetPosition().x, at.y - display->GetPosition().y);
    const MCTime& time = *measure->GetTime();
    MCEventList* parents = measure->GetParents();
    for (POSITION pos = parents ? parents->GetHeadPosition() : nullptr; pos;) {
        ECBase* staff = parents->GetNext(pos);
        MCEventList* children = staff && staff->GetClassType() == ET_STAFF ? staff->GetChildren() : nullptr;
        for (POSITION next = children ? children->GetHeadPosition() : nullptr; next;) {
            ECBase* child = children->GetNext(next);
            const int type = child ? child->GetClassType() : -1;
            if (type != ET_TIE && type != ET_SLUR)
                continue;
            // Only a span over this measure stands in its system; the staff
            // holds those of every system, at the same columns.
            MCEventList* members = child->GetChildren();
            if (!members || members->IsEmpty())
                continue;
            ECBase* first = members->GetHead()->GetAncestor(ET_MEASURE, -1);
            ECBase* last = members->GetTail()->GetAncestor(ET_MEASURE, -1);
            if (!first || !last || !first->GetTime() || !last->GetTime() || *first->GetTime() > time ||
                *last->GetTime() < time || !m_seen.insert(child).second)
                continue;
            auto* span = dynamic_cast<DCctSplit*>(child->GetData(DK_NOTATION, 0));
            if (span && reach == DRAWN_ARCS && !span->IsHidden() && span->PositionDirty() &&
                span->Position(static_cast<ECConductor*>(staff->GetAncestor(ET_CONDUCTOR, -1)),
                               static_cast<ECStaff*>(staff), nullptr, nullptr) == 1)
                span->SetPositionDirty(0);
            if (!span || span->IsHidden() || span->GetSplitCount() == 0)
                continue;
            if (const std::optional<int> piece = PieceOverMembersIn(staff, child, display->GetY())) {
                const int index = std::min(*piece, span->GetSplitCount() - 1);
                auto* curve = reach == DRAWN_ARCS ? dynamic_cast<DCctCurve*>(span) : nullptr;
                CRect frame = curve ? curve->GetPieceInk(index) : span->GetPieceFrame(index);
                frame.OffsetRect(m_pageOrigin);
                Take(frame);
            }
        }
    }
    return true;
}

bool CInkReach::WalkMarks(ECMeasure* measure) {
    auto* display = measure ? dynamic_cast<DCctBase*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display || !measure->GetTime())
        return false;
    const CPoint at = display->GetVirtualPosition();
    m_pageOrigin = CPoint(at.x - display->GetPosition().x, at.y - display->GetPosition().y);
    const MCTime start = *measure->GetTime();
    MCEventList* parents = measure->GetParents();
    for (POSITION pos = parents ? parents->GetHeadPosition() : nullptr; pos;) {
        ECBase* staff = parents->GetNext(pos);
        MCEventList* children = staff && staff->GetClassType() == ET_STAFF ? staff->GetChildren() : nullptr;
        ECConductor* conductor = children ? static_cast<ECConductor*>(staff->GetAncestor(ET_CONDUCTOR, -1)) : nullptr;
        const int track = conductor ? conductor->GetTrackNumber(TRACK_STAFF, static_cast<ECStaff*>(staff)) : 0;
        // The measure ends where the staff's next one begins: a mark of a
        // later measure may stand at the same columns in another system.
        MCTime end = MCTime::TimeMax();
        for (POSITION next = children ? children->GetHeadPosition() : nullptr; next;) {
            ECBase* child = children->GetNext(next);
            if (child && child->GetClassType() == ET_MEASURE && child->GetTime() && start < *child->GetTime() &&
                *child->GetTime() < end)
                end = *child->GetTime();
        }
        for (POSITION next = children ? children->GetHeadPosition() : nullptr; next;) {
            ECBase* child = children->GetNext(next);
            if (!child || child->GetClassType() != ET_DYNAMIC || !child->GetTime())
                continue;
            // Taken where the page shows it: under a note struck a little
            // before the next bar line it stands in the bar after, maybe in
            // the next system at columns this measure's system has too.
            MCTime from, last;
            ShownReachOn(conductor, track, child, &from, &last);
            if (!(from < end) || last < start || !m_seen.insert(child).second)
                continue;
            auto* mark = dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0));
            if (!mark || mark->IsHidden() || mark->PositionDirty())
                continue;
            auto* span = dynamic_cast<DCctSplit*>(mark);
            if (span && span->GetSplitCount() > 0) {
                TakePieceOf(span, staff, *child->GetTime(), measure);
                continue;
            }
            // One glyph, placed at a page point.
            CRect frame;
            mark->GetVirtualFrame(&frame, 0);
            Take(frame);
        }
    }
    return true;
}

void CInkReach::TakePieceOf(DCctBase* display, ECBase* staff, const MCTime& start, ECMeasure* measure) {
    auto* span = dynamic_cast<DCctSplit*>(display);
    if (!span || span->GetSplitCount() == 0)
        return;
    const int piece = std::min(PieceInSystemOf(staff, start, measure), span->GetSplitCount() - 1);
    CRect frame = span->GetPieceFrame(piece);
    frame.OffsetRect(m_pageOrigin);
    Take(frame);
}

void CInkReach::TakePiece(DCctBase* display) {
    // A span hung inside a measure begins there: its first piece stands in
    // the measure's system, any later one (a trill's line running on past
    // the system's end) in a later system, at other heights over the same
    // columns.
    auto* split = dynamic_cast<DCctSplit*>(display);
    if (!split || split->GetSplitCount() == 0)
        return;
    CRect frame = split->GetPieceFrame(0);
    frame.OffsetRect(m_pageOrigin);
    Take(frame);
}

void CInkReach::Assembled(ECBase* event) {
    if (auto* note = dynamic_cast<DCctNote*>(event->GetData(DK_NOTATION, 0)); note && note->AssembleDirty())
        note->Assemble();
    if (event->GetClassType() != ET_CHORD)
        return;
    // A chord's frame is its notes' frames.
    MCEventList* notes = event->GetChildren();
    for (POSITION pos = notes ? notes->GetHeadPosition() : nullptr; pos;)
        Assembled(notes->GetNext(pos));
}

void CInkReach::Children(ECBase* parent, CPoint origin, int depth) {
    MCEventList* children = parent->GetChildren();
    if (!children || depth == 0)
        return;
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (!child || child->GetClassType() == ET_LYRIC)
            continue;
        // A tuplet's notes are its own children, not the measure's: they
        // stand where they would without it, at the same depth. Its bracket
        // and number are left out of a walk of the notes.
        if (m_notesOnly && child->GetClassType() == ET_TUPLET) {
            Children(child, origin, depth);
            continue;
        }
        if (m_notesOnly && !IsNoteInk(child->GetClassType()))
            continue;
        if (const MCVoiceTrack* word = m_notesOnly ? child->GetVoiceTrack() : nullptr;
            word && (word->GetVoice() < m_fromVoice || word->GetVoice() >= m_toVoice))
            continue;
        if (!m_seen.insert(child).second)
            continue;
        auto* display = dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0));
        if (!display || display->IsHidden())
            continue;
        if (dynamic_cast<DCctSplit*>(display)) {
            if (m_notesOnly)
                continue;
            // Its pieces are page points, not offsets from the measure; its
            // members are the measure's children too.
            TakePiece(display);
            continue;
        }
        Assembled(child);
        CRect frame;
        display->GetFrame(&frame, 0);
        if (child->GetClassType() == ET_MIRROR) {
            // Its element's frame counts from that element's measure; it is
            // drawn in this measure's prologue.
            frame.left = 0;
            frame.right = m_prologEnd;
        }
        frame.OffsetRect(origin);
        // A chord draws nothing of its own: its notes, walked next, give its
        // ink one by one, where the box round them all holds the room beside
        // its heads that each note's flag box makes (see TakeNote).
        if (auto* note = dynamic_cast<DCctNote*>(display); note && child->GetClassType() != ET_MIRROR)
            TakeNote(*note, frame, origin);
        else if (child->GetClassType() != ET_CHORD)
            Take(frame);
        const CPoint at = display->GetPosition();
        Children(child, IsGrouping(child) ? origin : CPoint(origin.x + at.x, origin.y + at.y), depth - 1);
    }
}

void CInkReach::TakeNote(DCctNote& note, const CRect& frame, CPoint origin) {
    // A flag stands right of the head of a note whose stem goes up, and its
    // frame is made as wide: the frame of head, stem and flag reaches there
    // as low as the head, where nothing is drawn. There the flag counts by
    // its own box, drawn from the stem's end, and only where the note draws
    // its stem (a chord's other notes draw neither). A mark just past the
    // bar line after such a note, under its staff, stood as far under it as
    // the head reaches wherever a layout brought the flag's columns within
    // its clearance.
    if (!note.GetFlag() || note.GetStemDirection()) {
        Take(frame);
        return;
    }
    CRect head;
    CRect stem;
    note.GetNoteheadFrame(&head);
    note.GetStemFrame(&stem);
    const bool drawsStem = note.HasStem() && !note.IsStemHidden();
    // The head, and the stem where drawn: the frame over their columns.
    int right = std::max(head.left, head.right);
    if (drawsStem)
        right = std::max({right, stem.left, stem.right});
    right += origin.x;
    CRect body = frame;
    body.NormalizeRect();
    if (body.right <= right) {
        Take(frame);
        return;
    }
    body.right = right;
    Take(body);
    if (!drawsStem)
        return;
    CRect flag;
    note.GetFlagFrame(&flag);
    flag.OffsetRect(origin);
    Take(flag);
}

void CInkReach::Take(const CRect& frame) {
    if (frame.IsRectNull())
        return;
    const int left = std::min(frame.left, frame.right) + m_shift.cx;
    const int right = std::max(frame.left, frame.right) + m_shift.cx;
    if (right <= m_left || left >= m_right)
        return;
    m_top = std::max(m_top, std::max(frame.top, frame.bottom) + m_shift.cy);
    m_bottom = std::min(m_bottom, std::min(frame.top, frame.bottom) + m_shift.cy);
}
