// Slurs: their notes, side, ends, pieces per system, and drawing; and what
// slurs and ties share (DCctCurve).
#include "notation/display/slur.h"

#include "notation/display/accent.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "notation/display/noteorder.h"
#include "platform/core/archive.h"
#include "model/staff.h"
#include "model/time.h"
#include "notation/display/measure.h"
#include "notation/display/notate.h"
#include "notation/display/note.h"
#include "notation/display/shownplace.h"
#include "notation/layout/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(DCctSlur, DCctSplit, VERSIONABLE_SCHEMA | 2)

namespace {

constexpr int DRAWN_ARC_TENTHS = 80;     // every slur is drawn with an arc of 8h
constexpr int PLAIN_CURVE = 0;           // DrawCurve's short form
constexpr BYTE BY_POSITION = 1;          // MCNoteOrder::GetExtreme by drawn height
constexpr int HIGHEST = 0;
constexpr int LOWEST = 1;
constexpr int STEM_UP = 0;
constexpr int GRAND_STAFF = 1;

// The point of a cubic curve's control points `p` at `t` (0 to 1).
CPoint CurvePoint(const std::vector<CPoint>& p, double t) {
    const double u = 1 - t;
    const double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
    const double y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
    return CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}
// How finely a drawn curve is walked.
constexpr int kCurveSamples = 64;

DCctNotate* NotateOf(ECBase* event) {
    return event ? dynamic_cast<DCctNotate*>(event->GetData(DK_NOTATION, 0)) : nullptr;
}

bool IsGraceEvent(ECBase* event) {
    return event && event->GetClassType() == ET_GRACENOTE;
}

int NoteheadHeight() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
}

// The place of the staff measure a member stands in: its head and stem
// count from there.
CPoint MemberOrigin(ECBase* member) {
    DCctBase* measure = NotationDisplayOf(StandingMeasure(member));
    return measure ? measure->GetPosition() : CPoint(0, 0);
}

// The height of the top line of the staff a member stands on, on the page:
// a grand staff's measure holds two staves, the lower hand's voices (4 and
// up) on the lower one. Members on two staves are told apart by it, as
// notes of two staves of a piano system are by their measures.
int MemberStaffY(ECBase* member) {
    DCctBase* display = NotationDisplayOf(StandingMeasure(member));
    auto* measure = dynamic_cast<DCctMeasure*>(display);
    if (!measure)
        return display ? display->GetPosition().y : 0;
    const MCVoiceTrack* word = member->GetVoiceTrack();
    const int voice = word ? word->GetVoice() : 0;
    return measure->GetPosition().y + (measure->StaffHalfOfVoice(voice) ? measure->GetLeftHandOffset() : 0);
}

}  // namespace

// ---- DCctCurve -----------------------------------------------------------------------

DCctCurve::DCctCurve(const DCctCurve& other) : DCctSplit(other) {
    // The user's choices travel; the copy's dirty kinds stay set (it has no
    // pieces until it is positioned) and its split flag follows its own
    // positioning.
    SetBit(TYPE_BIT, other.Bit(TYPE_BIT));
    SetBit(DIRECTION_BIT, other.Bit(DIRECTION_BIT));
    SetBit(OVERRIDE_BIT, other.Bit(OVERRIDE_BIT));
}

void DCctCurve::SetCurveDirection(int direction, int override) {
    if (override != 1 && IsDirectionOverride())
        return;
    SetBit(DIRECTION_BIT, direction);
    SetBit(OVERRIDE_BIT, override == 1);
}

int DCctCurve::VoiceOf(ECBase* event) {
    MCVoiceTrack* word = event ? event->GetVoiceTrack() : nullptr;
    return word ? word->GetVoice() : 0;
}

int DCctCurve::DirectionByVoices(MCEventList& measures, int voice) {
    const int lower = voice > 3 ? 1 : 0;
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        auto* measure = dynamic_cast<DCctMeasure*>(NotationDisplayOf(measures.GetNext(pos)));
        if (measure && !measure->IsSingleVoice(lower))
            return voice % 2 == 1 ? CURVE_BELOW : CURVE_ABOVE;
    }
    return -1;
}

bool DCctCurve::FindMeasures(ECConductor*& conductor, ECStaff*& staff, const MCTime& start, const MCTime& end,
                             MCEventList& measures) {
    if (!conductor)
        conductor = GetConductor();
    if (!staff)
        staff = FindStaffParent();
    if (!conductor || !staff)
        return false;
    const int track = conductor->GetTrackNumber(TRACK_STAFF, staff);
    if (track < 0)
        return false;
    conductor->GetMeasures(track, start, end, measures);
    return !measures.IsEmpty() && AllDisplayed(measures);
}

void DCctCurve::FinishPosition() {
    // The flag describes these pieces: a reflow into one system clears it,
    // so a clipped drawing no longer cuts a right end the user moved.
    SetSplit(GetSplitCount() > 1);
    SetPositionDirty(0);
    SetFrameDirty(1);
    SetSize(nullptr);
}

void DCctCurve::KeepCarriedPiecesWhole() {
    const std::vector<SplitOffset>& pieces = Splits();
    for (size_t i = 1; i < pieces.size(); ++i)
        m_nClipX = std::min<int32_t>(m_nClipX, pieces[i].left.x);
}

int DCctCurve::DrawnShape(size_t) const {
    return NoteheadHeight();
}

void DCctCurve::DrawCurves(CDC* dc, CPoint origin, CRect* clip) {
    const int s = MCMusicFont::GetMusicFont().GetStemWidth(FONT_CURRENT);
    const COLORREF color = GetColor(dc);
    size_t piece = 0;   // the pieces come in order
    DrawPieces(dc, origin, clip, m_nClipX, [&](CPoint left, CPoint right) {
        DrawCurve curve;
        curve.SetDotted(GetCurveType());
        curve.SetCurvature(DrawnShape(piece++) & 0xFFFF);
        curve.Calculate(left.x, left.y, right.x, right.y, GetCurveDirection(), 2 * s, PLAIN_CURVE);
        curve.Draw(dc, origin.x, origin.y, color);
    });
}

CRect DCctCurve::GetPieceInk(int index) const {
    if (index < 0 || index >= GetSplitCount())
        return CRect(0, 0, 0, 0);
    // The ends as DrawPieces hands them to the drawing.
    CPoint left;
    CPoint right;
    GetEndPoints(left, right, index);
    left += GetStoredOffset();
    right += GetStoredOffsetRight();
    DrawCurve curve;
    curve.SetCurvature(DrawnShape(static_cast<size_t>(index)) & 0xFFFF);
    curve.Calculate(left.x, left.y, right.x, right.y, GetCurveDirection(),
                    2 * MCMusicFont::GetMusicFont().GetStemWidth(FONT_CURRENT), PLAIN_CURVE);
    CRect ink(left.x, left.y, left.x, left.y);
    for (const std::vector<CPoint>* outline : {&curve.GetInner(), &curve.GetOuter()})
        for (int i = 0; outline->size() >= 4 && i <= kCurveSamples; ++i) {
            const CPoint at = CurvePoint(*outline, static_cast<double>(i) / kCurveSamples);
            ink.left = std::min<LONG>(ink.left, at.x);
            ink.right = std::max<LONG>(ink.right, at.x);
            ink.bottom = std::min<LONG>(ink.bottom, at.y);
            ink.top = std::max<LONG>(ink.top, at.y);
        }
    return ink;
}

// ---- DCctSlur: construction -------------------------------------------------------------

DCctSlur::DCctSlur() {
    SetCurveType(CURVE_SOLID);
    SetBit(DIRECTION_BIT, CURVE_ABOVE);
    const int h = NoteheadHeight();
    m_metrics.SetHeight(2 * h);
    m_nArc = 2 * h;
}

DCctSlur::DCctSlur(const DCctSlur& other) : DCctCurve(other) {
    m_metrics.SetHeight(2 * NoteheadHeight());
}

DCctSlur::~DCctSlur() = default;

void DCctSlur::SetSlurArc(int tenths) {
    m_nArc = tenths * NoteheadHeight() / 10;
}

int DCctSlur::GetSlurArc() {
    const int tenth = NoteheadHeight() / 10;
    return tenth == 0 ? 0 : m_nArc / tenth;   // a font too small to count tenths in
}

// ---- children -------------------------------------------------------------------------

void DCctSlur::FindSlurChildren(MCEventList& children) {
    ECBase* owner = GetOwner();
    MCEventList* all = owner ? owner->GetChildren() : nullptr;
    if (!all)
        return;
    for (POSITION pos = all->GetHeadPosition(); pos;) {
        ECBase* child = all->GetNext(pos);
        const int type = child->GetClassType();
        if (type == ET_NOTE || type == ET_CHORD || type == ET_GRACENOTE)
            children.AddEvent(child, UNSORTED);
    }
}

ECBase* DCctSlur::FindFirstSlurChild() {
    MCEventList children;
    FindSlurChildren(children);
    return children.IsEmpty() ? nullptr : children.GetHead();
}

ECBase* DCctSlur::FindLastSlurChild() {
    MCEventList children;
    FindSlurChildren(children);
    return children.IsEmpty() ? nullptr : children.GetTail();
}

void DCctSlur::FindSlurChildrenInSystem(MCEventList& run, MCEventList& children, MCEventList& found) {
    for (POSITION m = run.GetHeadPosition(); m;) {
        const MCTime* column = run.GetNext(m)->GetTime();
        for (POSITION c = children.GetHeadPosition(); c;) {
            ECBase* child = children.GetNext(c);
            // The measure of its own staff at the run's measure's time: the
            // other staff's notes stand in the system too.
            ECBase* measure = StandingMeasure(child);
            const MCTime* time = measure ? measure->GetTime() : nullptr;
            if (column && time && *time == *column && !found.Find(child))
                found.AddEvent(child, UNSORTED);
        }
    }
}

bool DCctSlur::PlaceMembers(MCEventList& children, ECConductor* conductor) {
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        ECBase* child = children.GetNext(pos);
        auto* measure = static_cast<ECMeasure*>(StandingMeasure(child));
        auto* staff = measure ? static_cast<ECStaff*>(measure->GetAncestor(ET_STAFF, -1)) : nullptr;
        if (!staff || !NotationDisplayOf(measure))
            return false;
        // Each on its own staff, with its clef, from its own measure.
        MCEventList one;
        one.AddEvent(measure, UNSORTED);
        PositionChildren(one, conductor, staff, nullptr);
        DCctBase* display = NotationDisplayOf(child);
        if (display->PositionDirty() && display->Position(conductor, staff, measure, nullptr))
            display->SetPositionDirty(0);
    }
    return true;
}

// ---- positioning ----------------------------------------------------------------------

int DCctSlur::Position(ECConductor* conductor, ECStaff* staff, ECMeasure*, ECBase*) {
    ResetSplitOffset();
    MCEventList children;
    FindSlurChildren(children);
    if (children.GetCount() < 2)
        return 0;
    ECBase* first = children.GetHead();
    ECBase* last = children.GetTail();
    DCctNotate* lastDisplay = NotateOf(last);
    if (!AllDisplayed(children) || !lastDisplay || !first->GetTime() || !last->GetTime())
        return 0;

    // A grace note is placed against its main note: the span is the main
    // note's. The span runs over the measures that show its notes: a note
    // struck a little before its bar line stands in the bar after. It ends
    // in the measure that shows the last note's head, though that note's
    // value may run on past the bar line (tied into the bars after).
    const bool grace = IsGraceEvent(first);
    MCTime start = ShownTime(grace ? last : first);
    MCTime end = ShownTime(last);
    end.AddTicks(1, TICKS_PER_QUARTER);
    MCEventList measures;
    if (!FindMeasures(conductor, staff, start, end, measures))
        return 0;

    PositionChildren(measures, conductor, staff, nullptr);
    if (!PlaceMembers(children, conductor))
        return 0;
    CalculateSlurDirection(children, staff, measures);
    if (grace) {
        m_pieceArcs.clear();
        PositionGrace(children, measures);
    } else if (!PositionPieces(children, measures, conductor) && !IsDirectionOverride()) {
        // Over two staves no arc on this side clears the heads between:
        // the other side, where one does there; else this side as drawn.
        const int side = GetSlurDirection();
        SetSlurDirection(side == CURVE_ABOVE ? CURVE_BELOW : CURVE_ABOVE, 0);
        if (!PositionPieces(children, measures, conductor)) {
            SetSlurDirection(side, 0);
            PositionPieces(children, measures, conductor);
        }
    }
    FinishPosition();
    return 1;
}

bool DCctSlur::PositionPieces(MCEventList& children, MCEventList& measures, ECConductor* conductor) {
    ResetSplitOffset();
    m_pieceArcs.clear();
    return IsSplit(measures) ? PositionSplit(children, measures, conductor) : PositionSingle(children);
}

void DCctSlur::CalculateSlurDirection(MCEventList& children, ECStaff* staff, MCEventList& measures) {
    if (IsDirectionOverride() || children.IsEmpty())
        return;
    ECBase* first = children.GetHead();
    const int voice = VoiceOf(first);
    // A slur over notes of both staves whose first and last notes stand on
    // one of them goes between the staves, on the side of the other staff's
    // notes it takes in (y grows upwards: that staff stands lower when its
    // top line is lower).
    if (!IsGraceEvent(first) && OnTwoStaves(children)) {
        const int ends = MemberStaffY(first);
        if (ends == MemberStaffY(children.GetTail())) {
            bool otherBelow = false;
            for (POSITION pos = children.GetHeadPosition(); pos;)
                otherBelow |= MemberStaffY(children.GetNext(pos)) < ends;
            SetSlurDirection(otherBelow ? CURVE_BELOW : CURVE_ABOVE, 0);
            return;
        }
    }
    if (staff && staff->GetStaffType() == GRAND_STAFF && !IsGraceEvent(first)) {
        SetSlurDirection(voice > 3 ? CURVE_BELOW : CURVE_ABOVE, 0);
        return;
    }
    const int byVoices = DirectionByVoices(measures, voice);
    if (byVoices >= 0) {
        SetSlurDirection(byVoices, 0);
        return;
    }
    // Away from the stems when they agree; a grace note among the notes
    // takes the slur below.
    int stems = -1;
    bool agree = true;
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        ECBase* child = children.GetNext(pos);
        if (IsGraceEvent(child)) {
            SetSlurDirection(CURVE_BELOW, 0);
            return;
        }
        DCctNotate* display = NotateOf(child);
        if (!display)
            continue;
        const int stem = display->GetStemDirection();
        if (stems < 0)
            stems = stem;
        else if (stem != stems)
            agree = false;
    }
    SetSlurDirection(agree && stems == STEM_UP ? CURVE_BELOW : CURVE_ABOVE, 0);
}

int DCctSlur::GetYAdjust(MCEventList& children) {
    if (children.IsEmpty())
        return 0;
    DCctNotate* first = NotateOf(children.GetHead());
    DCctNotate* last = NotateOf(children.GetTail());
    const bool below = GetSlurDirection() == CURVE_BELOW;
    if (!first || !last)
        return 0;
    // The stem end on the slur's side, else the head, on the page: from the
    // measure the note stands in; a grace note stands relative to its main
    // note (the last child).
    const auto edge = [&](ECBase* event) {
        DCctNotate* note = NotateOf(event);
        const bool stemOnSide = below ? note->GetStemDirection() != STEM_UP : note->GetStemDirection() == STEM_UP;
        int y = stemOnSide ? note->GetStemPosition().y : note->GetY();
        if (IsGraceEvent(event))
            y += last->GetY();
        return y + MemberOrigin(event).y;
    };
    // The notes of one staff in the system are compared by their drawn
    // height; the extremes of two staves by where they stand on the page.
    std::vector<int> staves;
    for (POSITION pos = children.GetHeadPosition(); pos;)
        if (const int top = MemberStaffY(children.GetNext(pos));
            std::find(staves.begin(), staves.end(), top) == staves.end())
            staves.push_back(top);
    int e = 0;
    bool found = false;
    for (const int top : staves) {
        MCEventList staff;
        for (POSITION pos = children.GetHeadPosition(); pos;)
            if (ECBase* child = children.GetNext(pos); MemberStaffY(child) == top)
                staff.AddEvent(child, UNSORTED);
        ECBase* extreme = MCNoteOrder().GetExtreme(staff, BY_POSITION, below ? LOWEST : HIGHEST);
        if (!NotateOf(extreme))
            continue;
        const int y = edge(extreme);
        if (!found || (below ? y < e : y > e))
            e = y;
        found = true;
    }
    if (!found)
        return 0;
    const int f = edge(children.GetHead());
    const int l = edge(children.GetTail());
    return static_cast<int16_t>(below ? e - std::min(f, l) : e - std::max(f, l));
}

void DCctSlur::PositionSlurEnds(CPoint& left, CPoint& right, DCctNotate* first, DCctNotate* last, int adjust) {
    const bool above = GetSlurDirection() == CURVE_ABOVE;
    PositionSlurEnds(left, right, first, last, adjust, EndSides{above, above});
}

void DCctSlur::PositionSlurEnds(CPoint& left, CPoint& right, DCctNotate* first, DCctNotate* last, int adjust,
                                EndSides sides) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int w = font.GetNoteheadWidth(FONT_CURRENT);
    const bool grace = first->IsGrace() != 0;
    const int hf = grace ? font.GetNoteheadHeight(FONT_GRACE) : h;
    const int wf = grace ? font.GetNoteheadWidth(FONT_GRACE) : w;
    const bool firstUp = first->GetStemDirection() == STEM_UP;
    const bool lastUp = last->GetStemDirection() == STEM_UP;
    // The point of each note the end stands beside: its stem end or head.
    CPoint atFirst;
    CPoint atLast;
    if (sides.firstAbove)
        atFirst = firstUp ? first->GetStemPosition() + CSize(-wf / 2, hf / 2) : first->GetPosition() + CSize(wf / 2, hf);
    else
        atFirst = firstUp ? first->GetPosition() + CSize(wf / 2, -hf) : first->GetStemPosition() + CSize(wf / 2, -hf / 2);
    if (sides.lastAbove)
        atLast = lastUp ? last->GetStemPosition() + CSize(-w / 2, h / 2) : last->GetPosition() + CSize(w / 2, h);
    else if (lastUp)
        atLast = last->GetPosition() + CSize(w / 2, -h);
    else if (!grace)
        atLast = last->GetStemPosition() + CSize(h / 2, -h);
    else
        atLast = last->GetPosition() + CSize(-h / 2, -h);
    // A staccato, tenuto or accent on an end's side of its note stands
    // inside the slur: the end goes past it.
    const int clearance = h / 4;
    const auto pastAccents = [&](DCctNotate* note, bool above, CPoint& at) {
        if (const int reach = AccentReach(note, above); reach != kNoReach)
            at.y = above ? std::max(at.y, reach + clearance) : std::min(at.y, reach - clearance);
    };
    pastAccents(first, sides.firstAbove, atFirst);
    pastAccents(last, sides.lastAbove, atLast);
    left += atFirst - CPoint();
    right += atLast - CPoint();
    left.y += adjust;
    right.y += adjust;
}

int DCctSlur::AccentReach(DCctNotate* note, bool above) {
    ECBase* owner = note ? note->GetOwner() : nullptr;
    if (!owner)
        return kNoReach;
    // A chord's signs hang on its notes (shown at the one with the stem).
    MCEventList holders;
    holders.AddTail(owner);
    if (owner->GetClassType() == ET_CHORD && owner->GetChildren())
        holders.AddTail(owner->GetChildren());
    int reach = kNoReach;
    for (POSITION pos = holders.GetHeadPosition(); pos;) {
        ECBase* holder = holders.GetNext(pos);
        auto* holderDisplay = dynamic_cast<DCctBase*>(NotationDisplayOf(holder));
        MCEventList* children = holder->GetChildren();
        for (POSITION at = children && holderDisplay ? children->GetHeadPosition() : nullptr; at;) {
            ECBase* child = children->GetNext(at);
            auto* accent = child->GetClassType() == ET_ACCENT ? dynamic_cast<DCctAccent*>(NotationDisplayOf(child)) : nullptr;
            if (!accent)
                continue;
            // Marks are placed after the notes; one not placed yet is placed
            // now, against its note.
            if (accent->PositionDirty() && accent->Position(nullptr, nullptr, nullptr, holder) == 1)
                accent->SetPositionDirty(0);
            if (accent->IsHidden() || accent->PositionDirty() || (accent->GetLocation() != 0) == above)
                continue;
            CRect frame;
            accent->GetFrame(&frame, 0);
            // In the note's frame of reference, as the slur's end points are
            // (a chord's notes count from the measure, as the chord does).
            frame.OffsetRect(holderDisplay->GetPosition().x, holderDisplay->GetPosition().y);
            const int edge = above ? std::max(frame.top, frame.bottom) : std::min(frame.top, frame.bottom);
            reach = reach == kNoReach ? edge : above ? std::max(reach, edge) : std::min(reach, edge);
        }
    }
    return reach;
}

bool DCctSlur::PositionSingle(MCEventList& children) {
    CPoint left;
    CPoint right;
    PlaceEnds(children, left, right);
    return AddPiece(left, right, children);
}

void DCctSlur::PlaceEnds(MCEventList& members, CPoint& left, CPoint& right) {
    // Over two staves each end stays at its own note (its chord's outer
    // one on the end's side).
    const bool twoStaves = OnTwoStaves(members);
    const int adjust = twoStaves ? 0 : GetYAdjust(members);
    const EndSides sides = SidesOfEnds(members);
    ECBase* first = twoStaves ? OuterOfChord(members, members.GetHead(), sides.firstAbove) : members.GetHead();
    ECBase* last = twoStaves ? OuterOfChord(members, members.GetTail(), sides.lastAbove) : members.GetTail();
    // Each end from the measure its note stands in, on whichever staff.
    left = MemberOrigin(first);
    right = MemberOrigin(last);
    PositionSlurEnds(left, right, NotateOf(first), NotateOf(last), adjust, sides);
}

DCctSlur::EndSides DCctSlur::SidesOfEnds(MCEventList& members) {
    const bool above = GetSlurDirection() == CURVE_ABOVE;
    if (members.IsEmpty() || IsDirectionOverride())
        return {above, above};
    // Page y grows upward: the upper staff's top line stands higher.
    const int first = MemberStaffY(members.GetHead());
    const int last = MemberStaffY(members.GetTail());
    if (first == last)
        return {above, above};
    return {first < last, last < first};
}

ECBase* DCctSlur::OuterOfChord(MCEventList& members, ECBase* end, bool above) {
    // On the stem's side the end stands by the stem's end, past every head.
    ECBase* chord = end->GetAncestor(ET_CHORD, 1);
    DCctNotate* display = NotateOf(end);
    if (!chord || !display || (display->GetStemDirection() == STEM_UP) == above)
        return end;
    MCEventList together;
    for (POSITION pos = members.GetHeadPosition(); pos;)
        if (ECBase* member = members.GetNext(pos); member->GetAncestor(ET_CHORD, 1) == chord)
            together.AddEvent(member, UNSORTED);
    ECBase* outer = MCNoteOrder().GetExtreme(together, BY_POSITION, above ? HIGHEST : LOWEST);
    return NotateOf(outer) ? outer : end;
}

bool DCctSlur::OnTwoStaves(MCEventList& members) {
    if (members.IsEmpty())
        return false;
    const int first = MemberStaffY(members.GetHead());
    for (POSITION pos = members.GetHeadPosition(); pos;)
        if (MemberStaffY(members.GetNext(pos)) != first)
            return true;
    return false;
}

bool DCctSlur::AddPiece(CPoint left, CPoint right, MCEventList& members) {
    int arc = 0;
    bool clear = true;
    if (OnTwoStaves(members)) {
        arc = ClearingArc(members, left, right);
        clear = arc >= 0;
        arc = std::max(arc, 0);
    }
    AddSplitOffset(left, right);
    m_pieceArcs.push_back(arc);
    return clear;
}

int DCctSlur::ClearingArc(MCEventList& members, CPoint left, CPoint right) {
    // The heads of each member, on the page.
    const auto headsOf = [](ECBase* member) {
        MCEventList notes;
        if (member->GetClassType() == ET_CHORD && member->GetChildren())
            notes.AddTail(member->GetChildren());
        else
            notes.AddTail(member);
        std::vector<CRect> boxes;
        for (POSITION at = notes.GetHeadPosition(); at;) {
            auto* head = dynamic_cast<DCctNote*>(NotationDisplayOf(notes.GetNext(at)));
            if (!head)
                continue;
            CRect box;
            head->GetNoteheadFrame(&box);
            const CPoint page = head->GetVirtualPosition();
            box.OffsetRect(page.x - head->GetX(), page.y - head->GetY());
            box.NormalizeRect();
            boxes.push_back(box);
        }
        return boxes;
    };
    // The ends stand beside the first and last notes' columns: the heads
    // there (of the other staff too) are beside an end, not between.
    std::vector<CRect> ends;
    for (ECBase* end : {FindFirstSlurChild(), FindLastSlurChild()})
        if (end)
            for (const CRect& box : headsOf(end))
                ends.push_back(box);
    const auto atAnEnd = [&](const CRect& box) {
        return std::any_of(ends.begin(), ends.end(),
                           [&](const CRect& end) { return box.left <= end.right && end.left <= box.right; });
    };
    std::vector<CRect> heads;
    for (POSITION pos = members.GetHeadPosition(); pos;)
        for (const CRect& box : headsOf(members.GetNext(pos)))
            if (!atAnEnd(box))
                heads.push_back(box);
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int s = font.GetStemWidth(FONT_CURRENT);
    const int drawn = DRAWN_ARC_TENTHS * h / 10;
    const int step = std::max(h / 4, 1);
    // The curve's height stops at a sixth of its length (DrawCurve).
    const int highest = std::max(GetLineLength(left.x, left.y, right.x, right.y) / 6, step);
    // Whether the crescent drawn with the limit meets a head (a stem's
    // width of room around each).
    const auto crosses = [&](int arc) {
        DrawCurve curve;
        curve.SetCurvature(arc);
        curve.Calculate(left.x, left.y, right.x, right.y, GetCurveDirection(), 2 * s, PLAIN_CURVE);
        for (const std::vector<CPoint>* outline : {&curve.GetInner(), &curve.GetOuter()}) {
            for (int i = 0; i <= kCurveSamples; ++i) {
                const CPoint at = CurvePoint(*outline, static_cast<double>(i) / kCurveSamples);
                const double x = at.x;
                const double y = at.y;
                for (const CRect& box : heads)
                    if (x >= box.left - s && x <= box.right + s && y >= box.top - s && y <= box.bottom + s)
                        return true;
            }
        }
        return false;
    };
    // The drawn arc first, then by steps either way, as far as the curve
    // can rise and down to nearly flat (a slur falling from one staff to
    // the other may pass under the heads it leaves).
    const int from = std::min(drawn, highest);
    for (int away = 0; from - away >= step || from + away <= highest; away += step) {
        if (from - away >= step && !crosses(from - away))
            return from - away;
        if (away > 0 && from + away <= highest && !crosses(from + away))
            return from + away;
    }
    return crosses(step) ? -1 : step;
}

bool DCctSlur::PositionSplit(MCEventList& children, MCEventList& measures, ECConductor* conductor) {
    bool clear = true;
    ECBase* lastSystemStart = nullptr;
    for (POSITION pos = measures.GetHeadPosition(); pos;) {
        MCEventList run;
        if (GetNextSystem(run, measures, pos) == 0)
            continue;
        lastSystemStart = run.GetHead();
        MCEventList inSystem;
        FindSlurChildrenInSystem(run, children, inSystem);
        if (inSystem.IsEmpty())
            continue;   // the slur passes this system by
        CPoint leftEdge;
        CPoint rightEdge;
        GetSystemEndPoints(run, leftEdge, rightEdge);
        CPoint left;
        CPoint right;
        PlaceEnds(inSystem, left, right);
        // The first piece starts at its note, the last ends at its note; a
        // system end cuts the rest at its edges.
        if (GetSplitCount() > 0) {
            // Carried on past the system's clef and key.
            const MCTime* time = run.GetHead()->GetTime();
            const int start = time ? CarriedStartAtTime(conductor, *time, leftEdge.x) : leftEdge.x;
            left.x = std::max(leftEdge.x, std::min(start, right.x - MCMusicFont::GetMusicFont().GetNoteheadWidth(FONT_CURRENT)));
        }
        if (pos)
            right.x = rightEdge.x;
        clear = AddPiece(left, right, inSystem) && clear;
    }
    if (lastSystemStart && lastSystemStart->GetTime())
        SetClipX(ClipXAtTime(conductor, *lastSystemStart->GetTime()));
    KeepCarriedPiecesWhole();
    return clear;
}

void DCctSlur::PositionGrace(MCEventList& children, MCEventList& measures) {
    const int adjust = GetYAdjust(children);
    const CPoint m = NotationDisplayOf(measures.GetHead())->GetPosition();
    DCctNotate* first = NotateOf(children.GetHead());
    DCctNotate* last = NotateOf(children.GetTail());
    CPoint left = m + (last->GetPosition() - CPoint());
    CPoint right = m;
    PositionSlurEnds(left, right, first, last, adjust);
    AddSplitOffset(left, right);
}

void DCctSlur::SetSize(CDC*) {
    if (PositionDirty() || !FrameDirty())
        return;
    const int h = NoteheadHeight();
    CPoint left;
    CPoint right;
    GetEndPoints(left, right, 0);
    const int d = std::abs(right.y - left.y);
    m_metrics.SetWidth(0);
    m_metrics.SetHeight(d + 2 * h);
    m_metrics.SetTop(GetSlurDirection() == CURVE_BELOW ? d : 2 * h);
    SetFrameDirty(0);
}

// ---- drawing --------------------------------------------------------------------------

int DCctSlur::DrawnShape(size_t piece) const {
    if (piece < m_pieceArcs.size() && m_pieceArcs[piece] != 0)
        return m_pieceArcs[piece];
    return DRAWN_ARC_TENTHS * NoteheadHeight() / 10;
}

int DCctSlur::Draw(CDC* dc, CPoint origin, CRect* clip) {
    SetSlurArc(DRAWN_ARC_TENTHS);
    DrawCurves(dc, origin, clip);
    return DRAW_SPAN;
}

int DCctSlur::DrawInRect(CDC* dc, CRect* rect) {
    WithSampleFont(dc, AdjustForLargeFont(rect->top - rect->bottom), GetColor(dc), [&] {
        MCMusicFont& font = MCMusicFont::GetMusicFont();
        const int h = font.GetNoteheadHeight(FONT_CURRENT);
        const int w = font.GetNoteheadWidth(FONT_CURRENT);
        SetEndPoints(CPoint(rect->left + w, rect->bottom + 2 * h), CPoint(rect->right - w, rect->top - 2 * h));
        Draw(dc, CPoint(0, 0), nullptr);
    });
    return 1;
}
