// DCctFlowControl: placing repeat bars, endings, signs and written jumps, and
// drawing them through the staves of the system.
#include "notation/display/flowcontrol.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "model/time.h"
#include "notation/display/conductor.h"
#include "notation/display/conductorlinks.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/drawsteps.h"
#include "notation/display/measure.h"
#include "notation/layout/curves.h"
#include "notation/layout/digits.h"
#include "notation/layout/staffruler.h"
#include "notation/layout/textfonts.h"
#include "platform/core/archive.h"
#include "platform/core/codepage.h"
#include "platform/gdi/dc.h"

// Registers the class for archiving under DCctBase at schema 2; VERSIONABLE_SCHEMA lets loading
// read the schema that was stored.
IMPLEMENT_SERIAL(DCctFlowControl, DCctBase, VERSIONABLE_SCHEMA | 2)

namespace {

// A first ending reaching this many measures or more is drawn over its first
// measure alone, open at the right.
constexpr int kLongEnding = 3;
// Endings from this number on are always open and one measure wide.
constexpr int kFirstLaterEnding = 2;
// What follows an ending's number.
constexpr char kEndingPoint = '.';
// The search for the end repeat that closes a first ending: every time after
// the ending's own (an end repeat at the ending's time closes the measure
// before it).
constexpr int kAfterStartToEnd = 2;
// Track 0 of a conductor's measure grid holds the conductor's own column measures, and staves
// count from track 1, which is why DrawBracket asks for lastShown + 1 and walks the column's
// measures from index 1.
constexpr int kConductorTrack = 0;
constexpr int kFirstStaff = 1;
// Staff kinds with two staves.
constexpr BYTE kGrandStaff = 1;

// Null when the measure has no display or its display is not a conductor measure; callers then
// leave their coordinate at 0 or give up placing.
DCctConductorMeasure* ColumnDisplayOf(ECMeasure* column) {
    return dynamic_cast<DCctConductorMeasure*>(NotationDisplayOf(column));
}

// Whether the measure's ruler holds a key, meter or clef before its music.
bool HasProlog(MCRuler& ruler) {
    return ruler.IsKeyInProlog() || ruler.IsMeterInProlog() || ruler.IsClefInProlog();
}

// The line runs from `top` down to top - height, since y grows upward; `alignment` chooses on
// which side of x the stroke's width falls.
void VerticalLine(CDC* dc, int x, int top, int height, int width, COLORREF color, int alignment) {
    DrawLine line;
    line.Draw(dc, CPoint(x, top), CPoint(x, top - height), width, color, alignment, 0);
}

}  // namespace

// The conductor and its staff answer the measure queries alike.
template <class Grid>
MCTime DCctFlowControl::TimeOnGrid(Grid* grid) {
    // An owner without a time counts as time zero.
    ECBase* owner = GetOwner();
    const MCTime own = owner && owner->GetTime() ? *owner->GetTime() : MCTime::TimeZero();
    // Only an end repeat moves; other marks, and any mark asked without a grid, stand at their
    // owner's time.
    if (GetType() != FLOW_END_REPEAT || !grid)
        return own;
    // An end repeat at a bar line closes the measure before it: one at the start of measure 5
    // takes measure 4's start, so PositionBracket finds measure 4's column and stands at its bar
    // line. It keeps its own time when no such measure exists.
    ECMeasure* before = grid->GetMeasure(kConductorTrack, grid->GetMeasureNumberBeforeTime(own));
    return before ? *before->GetTime() : own;
}

DCctFlowControl::DCctFlowControl() {
    SetBit(BIT_LOCATION, LOCATION_BELOW);
    SetBit(BIT_OPEN_ENDING, 0);
}

// Copies the state word over what the base copy set.
DCctFlowControl::DCctFlowControl(const DCctFlowControl& other) : DCctBase(other) {
    SetStateWord(other.GetStateWord());
}

DCctFlowControl::~DCctFlowControl() = default;

ECFlowControl* DCctFlowControl::GetFlowControl() {
    return dynamic_cast<ECFlowControl*>(GetOwner());
}

// An owner that is not a flow control answers FLOW_LAST_HIDDEN, so it matches none of the
// start-repeat, end-repeat, segno or coda cases below.
BYTE DCctFlowControl::GetType() {
    ECFlowControl* mark = GetFlowControl();
    return mark ? mark->GetFlowControlType() : static_cast<BYTE>(FLOW_LAST_HIDDEN);
}

std::string DCctFlowControl::GetExpression() {
    ECFlowControl* mark = GetFlowControl();
    return mark ? mark->GetText() : std::string();
}

// Without a mark the number is 0, which PositionEnding treats as a first ending (below
// kFirstLaterEnding).
int DCctFlowControl::GetEndingNumber() {
    ECFlowControl* mark = GetFlowControl();
    return mark ? mark->GetEndingNumber() : 0;
}

// For example, ending 2 gives its music digits followed by the point, and a negative number gives
// the point alone.
std::string DCctFlowControl::GetEndingLabel() {
    std::string label;
    // A damaged file may carry a negative number: it has no digits.
    const int number = GetEndingNumber();
    if (number >= 0)
        NumberToMusicDigits(number, label);
    label += kEndingPoint;
    return label;
}

// Segno and coda map to their glyphs; every other type answers 0.
UINT DCctFlowControl::GetFontFromType() {
    switch (GetType()) {
    case FLOW_SEGNO:
        return GLYPH_SEGNO;
    case FLOW_CODA:
        return GLYPH_CODA;
    default:
        return 0;
    }
}

// Looks first among the owner's direct parents for a conductor staff, then falls back to the
// nearest conductor-staff ancestor; null when there is no owner.
ECConductorStaff* DCctFlowControl::FindStaffParent() {
    ECBase* owner = GetOwner();
    if (!owner)
        return nullptr;
    MCEventList* parents = owner->GetParents();
    const POSITION pos = parents ? parents->FindEvent(ET_CONDUCTORSTAFF) : nullptr;
    if (pos)
        return static_cast<ECConductorStaff*>(parents->GetAt(pos));
    return static_cast<ECConductorStaff*>(owner->GetAncestor(ET_CONDUCTORSTAFF, -1));
}

// Used as the unit of a repeat bar's thick line, its footprint in SetSize and the gap a closed
// ending leaves before its bar line.
int DCctFlowControl::ThickBarWidth() {
    return static_cast<int>(MCMusicFont::GetMusicFont().GetMusicMetrics(GLYPH_THICK_BAR, FONT_CURRENT).GetWidth());
}

// ---- time and place ----------------------------------------------------------------------

MCTime DCctFlowControl::GetTime(ECConductor* conductor) {
    // Both overloads run TimeOnGrid, so an end repeat answers the start of the measure it closes
    // on either grid.
    return TimeOnGrid(conductor);
}

MCTime DCctFlowControl::GetTime(ECConductorStaff* conductorStaff) {
    return TimeOnGrid(conductorStaff);
}

// x is the column's left edge plus the offset of `time` within it. y is the top of the first
// staff's measure, or, when `below` is set, the bottom of the last staff's measure (GetY -
// GetHeight, since y is up). Without a conductor the answer is (0, 0), and a coordinate stays 0
// when its measure has no display.
CPoint DCctFlowControl::GetPositionForTime(ECConductor* conductor, const MCTime& time, int below) {
    CPoint p(0, 0);
    if (!conductor)
        return p;
    ECMeasure* column = conductor->GetMeasure(kConductorTrack, time, 0, 1);
    if (DCctConductorMeasure* columnDisplay = ColumnDisplayOf(column))
        p.x = columnDisplay->GetX() +
              columnDisplay->GetXForTime(time);
    if (!below) {
        if (DCctBase* first = NotationDisplayOf(conductor->GetMeasure(kFirstStaff, time, 0, 1)))
            p.y = first->GetY();
    } else {
        // The highest staff track number is the lowest staff in the system.
        const int last = conductor->GetMaxTrackNumber(TRACK_STAFF);
        if (DCctBase* lowest = NotationDisplayOf(conductor->GetMeasure(last, time, 0, 1)))
            p.y = lowest->GetY() - lowest->GetHeight();
    }
    return p;
}

// Returns 1 once placed, and 0 when a bracket or ending finds no conductor or no column to stand
// on.
int DCctFlowControl::Position(ECConductor* conductor, ECStaff*, ECMeasure*, ECBase*) {
    if (IsNonDisplay()) {
        SetPosition(0, 0);
        return 1;
    }
    if (!conductor)
        conductor = GetConductor();
    const MCTime t = GetTime(conductor);
    // Measured before placing, because an expression above lifts itself by its own text height;
    // SetSize does nothing unless the frame is dirty.
    SetSize(nullptr);
    const int h = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    if (IsSymbol()) {
        // A symbol stands one notehead height above the top staff.
        CPoint p = GetPositionForTime(conductor, t, 0);
        p.y += h;
        SetPosition(p);
        return 1;
    }
    if (IsExpression()) {
        CPoint p;
        if (GetLocation() == LOCATION_ABOVE) {
            // The text hangs from its position: it stands a space over the top line.
            p = GetPositionForTime(conductor, t, 0);
            p.y += static_cast<int>(m_metrics.GetHeight()) + h;
        } else {
            p = GetPositionForTime(conductor, t, 1);
            // Below, the text stands one notehead height under the lowest staff.
            p.y -= h;
        }
        SetPosition(p);
        return 1;
    }
    // Brackets and endings are laid out from the conductor's columns and cannot stand without one.
    if (!conductor)
        return 0;
    return IsBracket() ? PositionBracket(conductor, t) : PositionEnding(conductor, t);
}

// A start repeat stands at the measure's left edge, or after its prolog; an end repeat stands at
// the column's bar line. Either takes the column's top as y and reaches from the top staff to the
// bottom staff.
int DCctFlowControl::PositionBracket(ECConductor* conductor, const MCTime& t) {
    DCctConductorMeasure* column = ColumnDisplayOf(conductor->GetMeasure(kConductorTrack, t, 0, 1));
    if (!column)
        return 0;
    CPoint p = column->GetPosition();
    if (GetType() == FLOW_START_REPEAT) {
        // A start repeat stands after the key, meter or clef that opens its measure.
        if (HasProlog(column->GetRuler()))
            p.x = column->GetX() + column->GetRuler().GetPrologX(MCRuler::PROLOG_END);
        else
            p.x = column->GetX();
    } else {
        p.x = column->GetX() + column->GetBarlineX();
    }
    p.y = column->GetY();
    SetPosition(p);
    m_metrics.SetHeight(column->GetTopToBottomStaffHeight());
    m_metrics.SetTop(column->GetYOffsetForMeasure(1));
    return 1;
}

// An ending starts open and one column wide. Only a first ending (number below kFirstLaterEnding)
// looks for the end repeat that closes it, and it starts after the column's prolog.
int DCctFlowControl::PositionEnding(ECConductor* conductor, const MCTime& t) {
    ECMeasure* start = conductor->GetMeasure(kConductorTrack, t, 0, 1);
    DCctConductorMeasure* column = ColumnDisplayOf(start);
    if (!column)
        return 0;
    int x = column->GetX();
    const int y = column->GetYPositionForMeasure(1);
    int width = column->GetWidth();
    bool open = true;
    if (GetEndingNumber() < kFirstLaterEnding) {
        // The first end repeat after the ending's start closes it.
        ECBase* conductorStaff = conductor->GetTrack(TRACK_CONDUCTOR, 0, 0);
        ACFindTime find(t, MCTime::TimeMax(), kAfterStartToEnd);
        find.AddEvtType(ET_FLOWCONTROL);
        // Depth 1 keeps the search to the conductor staff's own marks.
        find.SetDepth(1);
        if (conductorStaff)
            find.Apply(conductorStaff);
        const MCTime* endRepeat = nullptr;
        MCEventList& found = find.GetEvents();
        // The loop stops at the first end repeat in the found list.
        for (POSITION pos = found.GetHeadPosition(); pos && !endRepeat;) {
            auto* mark = dynamic_cast<ECFlowControl*>(found.GetNext(pos));
            if (mark && mark->GetFlowControlType() == FLOW_END_REPEAT)
                endRepeat = mark->GetTime();
        }
        // A first ending with no end repeat after it is drawn closed over its first column.
        open = false;
        if (endRepeat) {
            MCEventList measures;
            conductor->GetMeasures(kConductorTrack, t, *endRepeat, measures);
            // For example, two measures from the start to the end repeat give a closed ending as
            // wide as both together; three or more leave it open over the first measure.
            if (measures.GetCount() < kLongEnding) {
                width = 0;
                for (POSITION pos = measures.GetHeadPosition(); pos;)
                    if (DCctBase* display = NotationDisplayOf(measures.GetNext(pos)))
                        width += display->GetWidth();
            } else {
                open = true;
            }
        }
        if (HasProlog(column->GetRuler())) {
            const int prolog = column->GetRuler().GetPrologX(MCRuler::PROLOG_END);
            x += prolog;
            // The width shrinks by the prolog as well, so the right end stays where it was.
            width -= prolog;
        }
    }
    // The bit follows the last placing: an end repeat moved nearer closes the
    // ending again.
    SetBit(BIT_OPEN_ENDING, open);
    SetPosition(x, y);
    m_metrics.SetWidth(width);
    return 1;
}

// ---- measuring -------------------------------------------------------------------------------

void DCctFlowControl::SetSize(CDC* dc) {
    // Only a dirty frame is remeasured, so metrics set by DrawInRect or by placing survive the
    // draw calls that run SetSize again.
    if (!FrameDirty())
        return;
    if (IsSymbol()) {
        DCctBase::SetSize(dc);
    } else if (IsBracket()) {
        const int tw = ThickBarWidth();
        // With a thick bar of 10 units, the width is 25 and the frame begins 10 left of the
        // position for a start repeat, or 20 left for an end repeat, covering the bars and dots
        // that DrawBracket places there.
        m_metrics.SetWidth(tw * 5 / 2);
        m_metrics.SetLeft(GetType() == FLOW_START_REPEAT ? -tw : -2 * tw);
    } else if (IsEnding()) {
        // The ending's hook and label fill three notehead heights above its position.
        const int height = 3 * MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        m_metrics.SetHeight(height);
        m_metrics.SetTop(height);
    } else if (IsExpression()) {
        MeasuringDC measuring(dc);
        MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
        font.SelectFont(measuring.Get());
        const CSize extent = measuring.Get()->GetTextExtent(GetExpression());
        font.DeselectFont(measuring.Get());
        m_metrics.SetWidth(extent.cx);
        m_metrics.SetHeight(extent.cy);
    }
    SetFrameDirty(0);
}

// ---- drawing ----------------------------------------------------------------------------------

int DCctFlowControl::Draw(CDC* dc, CPoint point, CRect* clip) {
    // Draw always answers DRAW_DONE, whichever kind was drawn.
    if (IsSymbol())
        DrawSymbol(dc, point, clip);
    else if (IsBracket())
        DrawBracket(dc, point);
    else if (IsEnding())
        DrawEnding(dc, point);
    else if (IsExpression())
        DrawExpression(dc, point);
    return DRAW_DONE;
}

int DCctFlowControl::DrawSymbol(CDC* dc, CPoint point, CRect* clip) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    // The scope restores the font's colour once the base has drawn the glyph.
    FontColorScope keepColor(font);
    return DCctBase::Draw(dc, point, clip);
}

int DCctFlowControl::DrawExpression(CDC* dc, CPoint point) {
    MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
    FontColorScope keepColor(font);
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc);
    SetSize(dc);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    const int oldMode = dc->SetBkMode(TRANSPARENT);   // the text's cell reaches over the staff
    dc->TextOut(p.x, p.y, GetExpression());
    dc->SetBkMode(oldMode);
    font.DeselectFont(dc);
    return DRAW_DONE;
}

int DCctFlowControl::DrawEnding(CDC* dc, CPoint point) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    FontColorScope keepColor(font);
    const COLORREF color = GetColor(dc);
    font.SetFontColor(color);
    font.SelectFont(dc, FONT_NORMAL);
    SetSize(dc);
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int w = font.GetNoteheadWidth(FONT_CURRENT);
    const int thin = font.GetBarlineWidth(FONT_CURRENT);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    int width = static_cast<int>(m_metrics.GetWidth());
    // A closed ending's hook stands clear of the barline it ends at.
    if (!IsOpenEnding())
        width -= ThickBarWidth();
    // With a notehead height of 20, the top line runs 40 above the position and the hooks come
    // down to 5 above it.
    const int top = p.y + 2 * h;
    const int hookEnd = p.y + h / 4;
    DrawLine line;
    line.Draw(dc, CPoint(p.x, top), CPoint(p.x, hookEnd), thin, color, DrawLine::CENTERED, 0);
    line.Draw(dc, CPoint(p.x, top), CPoint(p.x + width, top), thin, color, DrawLine::CENTERED, 0);
    if (!IsOpenEnding())
        line.Draw(dc, CPoint(p.x + width, top), CPoint(p.x + width, hookEnd), thin, color, DrawLine::CENTERED, 0);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // The label sits one notehead width in from the left hook. It is converted from code page 1252
    // to UTF-8 for output.
    dc->TextOut(p.x + w, p.y + font.GetAscent(FONT_CURRENT), Cp1252ToUtf8(GetEndingLabel()));
    dc->SetBkMode(oldMode);
    font.DeselectFont(dc);
    return DRAW_DONE;
}

// For a start repeat, the thick line stands left of x and the thin line is centred half a thick
// width right of x. For an end repeat, the thick line lies on x's negative side and the thin line
// is centred at x - 1.5 thick, so with thick 10 it sits at x - 15.
void DCctFlowControl::DrawRepeatBar(CDC* dc, int x, int thick, int top, int height, COLORREF color) {
    const int thin = MCMusicFont::GetMusicFont().GetBarlineWidth(FONT_CURRENT);
    if (GetType() == FLOW_START_REPEAT) {
        VerticalLine(dc, x - thick, top, height, thick, color, DrawLine::POSITIVE_SIDE);
        VerticalLine(dc, x + thick / 2, top, height, thin, color, DrawLine::CENTERED);
    } else {
        VerticalLine(dc, x, top, height, thick, color, DrawLine::NEGATIVE_SIDE);
        VerticalLine(dc, x - 3 * thick / 2, top, height, thin, color, DrawLine::CENTERED);
    }
}

// Nothing is drawn for a measure without a display. The staff is found through the measure's
// voice/track word, and a grand staff gets a second pair lowered by the measure's left-hand
// offset.
void DCctFlowControl::DrawDotsForMeasure(CDC* dc, CPoint point, int x, ECMeasure* measure,
                                         ECConductorStaff* conductorStaff) {
    DCctBase* display = NotationDisplayOf(measure);
    if (!display)
        return;
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int ascent = font.GetAscent(FONT_CURRENT);
    // The dots stand in the two middle spaces of the staff.
    const auto pair = [&](int y0) {
        DrawMusicGlyph(dc, x, y0 - 3 * h / 2 + ascent, GLYPH_REPEAT_DOT);
        DrawMusicGlyph(dc, x, y0 - 5 * h / 2 + ascent, GLYPH_REPEAT_DOT);
    };
    const int y0 = display->GetY() + point.y;
    pair(y0);
    ECStaff* staff = conductorStaff ? conductorStaff->GetStaff(measure->GetVoiceTrack()->GetTrack(), 0) : nullptr;
    auto* staffMeasure = dynamic_cast<DCctMeasure*>(display);
    if (staff && staffMeasure && staff->GetStaffType() == kGrandStaff)
        pair(y0 + staffMeasure->GetLeftHandOffset());
}

int DCctFlowControl::DrawBracket(CDC* dc, CPoint point) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    FontColorScope keepColor(font);
    const COLORREF color = GetColor(dc);
    font.SetFontColor(color);
    font.SelectFont(dc, FONT_NORMAL);
    SetSize(dc);
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int ascent = font.GetAscent(FONT_CURRENT);
    const int dw = static_cast<int>(font.GetMusicMetrics(GLYPH_REPEAT_DOT, FONT_CURRENT).GetWidth());
    const bool start = GetType() == FLOW_START_REPEAT;
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    // Snapping to device pixels keeps the thin and thick strokes from blurring apart.
    p = SnapToDevice(dc, p);

    ECConductorStaff* conductorStaff = FindStaffParent();
    const MCStaffRuler* staffRuler = GetStaffRulerOf(conductorStaff);
    // Without a conductor staff or ruler the bracket is a sample from DrawInRect, whose m_metrics
    // holds the thick bar's extent rather than SetSize's.
    if (!conductorStaff || !staffRuler) {
        // A sample: the metrics stand for the thick bar and the staff.
        const int mw = static_cast<int>(m_metrics.GetWidth());
        DrawRepeatBar(dc, p.x, mw, p.y, static_cast<int>(m_metrics.GetHeight()), color);
        const int dotX = start ? p.x + 2 * mw : p.x - 3 * mw / 2 - dw;
        DrawMusicGlyph(dc, dotX, p.y - 3 * h / 2 + ascent, GLYPH_REPEAT_DOT);
        DrawMusicGlyph(dc, dotX, p.y - 5 * h / 2 + ascent, GLYPH_REPEAT_DOT);
        font.DeselectFont(dc);
        return DRAW_DONE;
    }

    const int tw = ThickBarWidth();
    const MCTime t = GetTime(conductorStaff);
    // For an end repeat, the dots sit left of both bars and leave room for their own width.
    const int dotX = start ? p.x + tw : p.x - 2 * tw - dw;
    const int lastShown = staffRuler->GetLastShownStaff();
    // The staff of the shown one is lastShown + 1 on the grid, since track 0 is the conductor.
    if (staffRuler->GetShownStaffCount() == 1 && staffRuler->GetStaffCount() >= 2) {
        // One staff of several shown: its bar and dots alone.
        ECMeasure* measure = conductorStaff->GetMeasure(lastShown + 1, t, 0, 1);
        if (DCctBase* display = NotationDisplayOf(measure)) {
            DrawRepeatBar(dc, p.x, tw, staffRuler->GetStaffY(lastShown, GetSystemStavesAt(conductorStaff, t)) + p.y,
                          display->GetHeight(), color);
            DrawDotsForMeasure(dc, point, dotX, measure, conductorStaff);
        }
    } else {
        // Otherwise, one bar is drawn per group span, and dots are drawn on each staff measure of
        // the column.
        for (const StaffSpan& span : GetGroupSpans(conductorStaff, *staffRuler, t))
            DrawRepeatBar(dc, p.x, tw, p.y + span.top, span.length, color);
        auto* column = dynamic_cast<ECConductorMeasure*>(conductorStaff->GetMeasure(kConductorTrack, t, 0, 1));
        if (column) {
            const std::vector<ECMeasure*>& measures = column->GetMeasures();
            // The walk ends at the first track with no measure.
            for (size_t track = 1; track < measures.size() && measures[track]; ++track)
                DrawDotsForMeasure(dc, point, dotX, measures[track], conductorStaff);
        }
    }
    font.DeselectFont(dc);
    return DRAW_DONE;
}

// ---- samples -----------------------------------------------------------------------------------

int DCctFlowControl::DrawInRect(CDC* dc, CRect* rect) {
    if (IsSymbol()) {
        FontColorScope keepColor(MCMusicFont::GetMusicFont());
        return DCctBase::DrawInRect(dc, rect);
    }
    const int rectWidth = rect->right - rect->left;
    // rectHeight is the difference of the rectangle's y values (top - bottom).
    const int rectHeight = rect->top - rect->bottom;   // y up: the top is the larger y
    if (IsBracket() || IsEnding()) {
        MCMusicFont& font = MCMusicFont::GetMusicFont();
        LOGFONT savedFont;
        MCMusicFont::NoteMetrics savedMetrics;
        font.SaveLogFont(&savedFont, &savedMetrics);
        FontColorScope keepColor(font);
        // Brackets scale the font with AdjustForLargeFont and endings with AdjustForSmallFont,
        // both from the rectangle's height.
        font.SetFontHeight(IsBracket() ? AdjustForLargeFont(rectHeight) : AdjustForSmallFont(rectHeight));
        // The sample's size must not refill the glyph caches the score measures with.
        font.SetExtentDirty(0, FONT_ALL);
        font.SelectFont(dc, FONT_NORMAL);
        if (IsBracket()) {
            m_metrics = font.GetMusicExtent(dc, GLYPH_THICK_BAR);
            // A clean frame keeps the draw's SetSize from replacing the thick bar's extent.
            SetFrameDirty(0);
            SetAssembleDirty(1);
            CenterPosition(dc, rect);
            const int shift = static_cast<int>(m_metrics.GetWidth());
            // The centred bar is pushed one thick width right for a start repeat, or left for an
            // end repeat.
            SetPosition(GetX() + (GetType() == FLOW_START_REPEAT ? shift : -shift), GetY());
        } else {
            // The ending fills the rectangle inset by an eighth on each side: an 80-wide rectangle
            // leaves 10 units at each side and 60 units of width.
            const CRect inner(rect->left + rectWidth / 8, rect->top - rectHeight / 8, rect->right - rectWidth / 8,
                              rect->bottom + rectHeight / 8);
            m_metrics = MCMusicFont::MusicFontMetrics();
            m_metrics.SetWidth(inner.right - inner.left);
            m_metrics.SetHeight(inner.top - inner.bottom);
            m_metrics.SetTop(inner.top - inner.bottom);
            // A clean frame keeps SetSize from resetting the height to three noteheads.
            SetFrameDirty(0);
            SetAssembleDirty(1);
            SetPosition(inner.left, inner.bottom);
            // A sample ending is drawn open.
            SetBit(BIT_OPEN_ENDING, 1);
        }
        Draw(dc, CPoint(0, 0), nullptr);
        font.DeselectFont(dc);
        // Restores the height and metrics that were saved before the sample.
        font.RestoreLogFont(savedFont, savedMetrics);
        return 1;
    }
    if (IsExpression()) {
        MCExpressionFont& font = MCExpressionFont::GetExpressionFont();
        LOGFONT saved;
        font.SaveLogFont(&saved);
        FontColorScope keepColor(font);
        font.SetFontHeight(AdjustForTextFont(rectHeight));
        font.SetFontColor(GetColor(dc));
        // Dirtied so that SetSize measures the text at the sample's height.
        SetFrameDirty(1);
        SetSize(dc);
        CenterPosition(dc, rect);
        Draw(dc, CPoint(0, 0), nullptr);
        font.RestoreLogFont(saved);
        SetFrameDirty(1);   // the score measures at its own size again
    }
    return 1;
}
