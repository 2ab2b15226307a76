// DCctMeasure: archive form, sizes, frames, placing, staff lines, the
// multi-measure rest, drawing in a rectangle and mirrors.
#include "notation/display/measure.h"
#include "notation/display/drawsteps.h"

#include "model/appstates.h"
#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "model/mirror.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/display/measurelinks.h"
#include "notation/display/notate.h"
#include "notation/display/staff.h"
#include "notation/layout/curves.h"
#include "notation/layout/digits.h"
#include "notation/layout/rulerruler.h"
#include "notation/layout/staffcolor.h"
#include "platform/core/archive.h"
#include "platform/core/codepage.h"
#include "platform/gdi/dc.h"
#include "platform/ui/syscolor.h"

#include <mutex>
#include <string>

IMPLEMENT_SERIAL(DCctMeasure, DCctBase, VERSIONABLE_SCHEMA | 2)

MeasureLinks& GetMeasureLinks() {
    // A function-local static, built on first call; its hooks (staffRoom, measureY,
    // conductorRuler, setMirrorData) may each be empty, so every caller checks the one it uses
    // before calling it.
    static MeasureLinks links;
    return links;
}

namespace {

int NoteheadHeight() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
}

// A grand staff's lower staff lies four spaces of staff and six of gap
// below the upper one's top line.
int16_t GrandStaffOffset(int h) {
    // 4*h*5/2 is exactly ten notehead heights, always even before the halving; negative because y
    // grows upwards. With h = 8 the lower staff's top line lies 80 below the upper one's.
    return static_cast<int16_t>(-(4 * h * 5 / 2));
}

}  // namespace

DCctMeasure::DCctMeasure() {
    const int h = NoteheadHeight();
    // Five staff lines span four spaces, so a plain staff is four notehead heights tall.
    m_nHeight = static_cast<int16_t>(4 * h);
    m_nLeftHandOffset = GrandStaffOffset(h);
}

// Height and grand-staff offset are recomputed from the current music font, not taken from
// `other`.
DCctMeasure::DCctMeasure(const DCctMeasure& other) : DCctBase(other) {
    const int h = NoteheadHeight();
    m_nHeight = static_cast<int16_t>(4 * h);
    m_nLeftHandOffset = GrandStaffOffset(h);
}

DCctMeasure::~DCctMeasure() = default;

// ---- archive --------------------------------------------------------------------

void DCctMeasure::Serialize(CArchive& ar) {
    DCctBase::Serialize(ar);
    if (ar.IsStoring()) {
        // Stored as a count followed by the raw bytes; loading reads the same count back before
        // the bytes.
        ar.WriteCount(m_voices.size());
        if (!m_voices.empty())
            ar.Write(m_voices.data(), m_voices.size());
        return;
    }
    // The count is checked against the bytes left before anything is sized.
    const DWORD count = ar.ReadCount(1);
    // The vector is sized and zeroed first, so a count of zero leaves it empty and reads nothing.
    m_voices.assign(count, 0);
    if (count)
        ar.ReadExact(m_voices.data(), count);
}

// ---- staff, sizes and frames ------------------------------------------------------

ECStaff* DCctMeasure::FindStaffParent() {
    ECBase* owner = GetOwner();
    MCEventList* parents = owner ? owner->GetParents() : nullptr;
    if (!parents)
        return nullptr;
    // The first staff among the owner's parents; null when the owner has none.
    const POSITION pos = parents->FindEvent(ET_STAFF);
    return pos ? dynamic_cast<ECStaff*>(parents->GetAt(pos)) : nullptr;
}

int DCctMeasure::GetType() {
    ECStaff* staff = FindStaffParent();
    // Without a staff parent the type is 0, which DrawStaff still draws as five lines.
    return staff ? staff->GetStaffType() : 0;
}

void DCctMeasure::SetWidth(int width) {
    m_nWidth = static_cast<int16_t>(width);
    m_metrics.SetWidth(width);
}

void DCctMeasure::SetLegerSpacesAbove(int spaces) {
    // Leger room is kept in drawing units: spaces times the notehead height.
    m_nLegerAbove = static_cast<int16_t>(spaces * NoteheadHeight());
}

void DCctMeasure::SetLegerSpacesBelow(int spaces) {
    m_nLegerBelow = static_cast<int16_t>(spaces * NoteheadHeight());
}

int DCctMeasure::StaffRoom(int below) {
    // The room of the staff in its system where the system has its own;
    // else the staff's.
    const MeasureLinks& links = GetMeasureLinks();
    int room = 0;
    // The system's own room, through the staffRoom hook, wins; only when the hook is absent or
    // declines does the staff display's leger height answer.
    if (links.staffRoom && links.staffRoom(FindConductorMeasureDisplay(), static_cast<ECMeasure*>(GetOwner()), below,
                                           room))
        return room;
    ECStaff* staff = FindStaffParent();
    auto* display = staff ? dynamic_cast<DCctStaff*>(staff->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return 0;
    return below ? display->GetLegerHeightBelow() : display->GetLegerHeightAbove();
}

int DCctMeasure::GetLegerHeightAbove() {
    return StaffRoom(0);
}

int DCctMeasure::GetLegerHeightBelow() {
    return StaffRoom(1);
}

void DCctMeasure::CopyRuler(MCRuler& other) {
    if (other.GetNumberOfRulerGroups() > 0)
        m_ruler.GetRulerGroup() = other.GetRulerGroup();
}

// Nothing is recomputed until the frame is marked dirty; the flag is cleared at the end.
void DCctMeasure::SetSize(CDC* /*dc*/) {
    if (!FrameDirty())
        return;
    const int h = NoteheadHeight();
    m_nHeight = static_cast<int16_t>(4 * h);
    m_nLeftHandOffset = GrandStaffOffset(h);
    if (GetType() == STAFF_GRAND)
        m_nHeight = static_cast<int16_t>(m_nHeight - m_nLeftHandOffset);
    m_metrics.SetWidth(GetWidth());
    m_metrics.SetHeight(GetHeight());
    SetFrameDirty(0);
}

void DCctMeasure::GetFrame(CRect* rect, int /*selector*/) {
    // A measure never sized yields an empty frame rather than one built from leger room alone.
    if (m_metrics.GetWidth() == 0 && m_metrics.GetHeight() == 0) {
        *rect = CRect(0, 0, 0, 0);
        return;
    }
    // The user offset never moves a staff.
    *rect = CRect(m_nX, m_nY + GetLegerHeightAbove(), m_nX + GetWidth(), m_nY - GetHeight() - GetLegerHeightBelow());
}

void DCctMeasure::GetVirtualFrame(CRect* rect, int selector) {
    const CPoint at = GetVirtualPosition();
    // The frame hangs down from the virtual position less the metrics' top; selector 1 also takes
    // in the leger room above and below.
    const int top = at.y - m_metrics.GetTop();
    *rect = CRect(at.x, top, at.x + GetWidth(), top - GetHeight());
    if (selector == 1) {
        rect->top += GetLegerHeightAbove();
        rect->bottom -= GetLegerHeightBelow();
    }
}

COLORREF DCctMeasure::GetColor(CDC* dc) {
    return DCctStaff::GetStaffElementColor(dc, *this);
}

// ---- placing ------------------------------------------------------------------------

DCBase* DCctMeasure::FindConductorMeasureDisplay() {
    ECBase* owner = GetOwner();
    ECConductor* conductor = GetConductor();
    MCTime* time = owner ? owner->GetTime() : nullptr;
    if (!conductor || !time)
        return nullptr;
    ECMeasure* column = conductor->GetMeasure(0, *time, 0, 1);
    return column ? column->GetData(DK_NOTATION, 0) : nullptr;
}

int DCctMeasure::Position(ECConductor*, ECStaff*, ECMeasure*, ECBase*) {
    DCBase* column = FindConductorMeasureDisplay();
    auto* columnDisplay = dynamic_cast<DCctBase*>(column);
    const MeasureLinks& links = GetMeasureLinks();
    int y = 0;
    // Placing fails (0) without the column's display or when the measureY hook is missing or
    // declines; x then follows the column, y comes from the hook.
    if (!columnDisplay || !links.measureY ||
        !links.measureY(column, static_cast<ECMeasure*>(GetOwner()), y))
        return 0;
    SetPosition(columnDisplay->GetPosition().x, y);
    return 1;
}

// ---- drawing ------------------------------------------------------------------------

void DCctMeasure::DrawStaff(CDC* dc, CPoint p, int width) {
    int lines = 0;
    // Types 0, 2, 3 and 6 draw five lines, a grand staff ten; any other type returns before any
    // font is read.
    switch (GetType()) {
    case 0:
    case 2:
    case 3:
    case 6:
        lines = 5;
        break;
    case STAFF_GRAND:
        lines = 10;
        break;
    default:
        return;   // kinds 4, 5 and above 6 show no lines
    }
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int thickness = font.GetBarlineWidth(FONT_CURRENT);
    const COLORREF color = GetColor(dc);
    DrawLine line;
    for (int k = 0; k < lines; ++k) {
        // The second five are the lower staff's.
        const int y = (k < 5 ? p.y : p.y + m_nLeftHandOffset) - (k % 5) * h;
        line.Draw(dc, CPoint(p.x, y), CPoint(p.x + width, y), thickness, color, 0, 0);
    }
}

void DCctMeasure::DrawMultiMeasureRest(CDC* dc, CPoint p, int musicStart) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    // The music's span starts where the conductor ruler's prolog ends, and the digits are centred
    // in it.
    const int span = GetWidth() - musicStart;
    std::string digits;
    NumberToMusicDigits(m_nCollapsed, digits);
    const std::string text = Cp1252ToUtf8(digits);
    const CSize extent = dc->GetTextExtent(text);
    dc->TextOut(p.x + musicStart + (span - extent.cx) / 2, p.y + font.GetAscent(FONT_CURRENT), text);

    // The bar lies on the middle line over half the music's span, centred,
    // with a barline-thick stroke a space high at each end.
    const COLORREF color = GetColor(dc);
    // Two spaces under the top line is the middle line.
    const int y = p.y - 2 * h;
    // With span 101 the bar is 50 long, starting 25 in and leaving 26 after it.
    const int x0 = p.x + musicStart + (span - span / 2) / 2;
    const int x1 = x0 + span / 2;
    const int stroke = font.GetBarlineWidth(FONT_CURRENT);
    DrawLine line;
    line.Draw(dc, CPoint(x0, y), CPoint(x1, y), h, color, 0, 0);
    line.Draw(dc, CPoint(x0, y - h), CPoint(x0, y + h), stroke, color, 0, 0);
    line.Draw(dc, CPoint(x1, y - h), CPoint(x1, y + h), stroke, color, 0, 0);
}

int DCctMeasure::Draw(CDC* dc, CPoint point, CRect* /*clip*/) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    font.SetFontColor(GetColor(dc));
    font.SelectFont(dc, GetFontSize());
    SetSize(dc);
    CPoint p = GetPosition();
    p.Offset(point.x, point.y);
    p = SnapToDevice(dc, p);
    DrawStaff(dc, p, GetWidth());
    // The multi-measure rest is drawn only for a collapsed measure whose column yields a conductor
    // ruler through the link.
    if (m_nCollapsed != 0) {
        const MeasureLinks& links = GetMeasureLinks();
        DCBase* column = FindConductorMeasureDisplay();
        MCRulerRuler* ruler = column && links.conductorRuler ? links.conductorRuler(column) : nullptr;
        if (ruler)
            DrawMultiMeasureRest(dc, p, ruler->GetPrologX(MCRuler::PROLOG_END));
    }
    font.DeselectFont(dc);
    return DRAW_DONE;
}

void DCctMeasure::DrawBarline(CDC* dc, CPoint p, int type) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    const int h = font.GetNoteheadHeight(FONT_CURRENT);
    const int w = font.GetNoteheadWidth(FONT_CURRENT);
    const int thickness = font.GetBarlineWidth(FONT_CURRENT);
    const COLORREF color = GetColor(dc);
    // GetHeight includes a grand staff's lower staff, so every barline spans both staves.
    const int bottom = p.y - GetHeight();
    DrawLine line;
    switch (type) {
    case 0:
        line.Draw(dc, p, CPoint(p.x, bottom), thickness, color, 2, 0);
        break;
    case 1:
        line.Draw(dc, p, CPoint(p.x, bottom), thickness, color, 2, 0);
        line.Draw(dc, CPoint(p.x - w / 2, p.y), CPoint(p.x - w / 2, bottom), thickness, color, 2, 0);
        break;
    case 2: {
        // A dotted line: one dot glyph every space down the staff.
        font.SetFontColor(color);
        font.SelectFont(dc, GetFontSize());
        const char dot = 107;
        const std::string glyph = Cp1252ToUtf8(std::string_view(&dot, 1));
        // One glyph per space while the offset stays above minus the height: a 4h-high staff gets
        // dots at 0, -h, -2h and -3h, four in all.
        for (int offset = 0; offset > -GetHeight(); offset -= h)
            dc->TextOut(p.x, p.y + font.GetAscent(FONT_CURRENT) + offset - h / 2, glyph);
        font.DeselectFont(dc);
        break;
    }
    case 3:
        // Thin, then a thick one half a notehead wide.
        line.Draw(dc, CPoint(p.x - w, p.y), CPoint(p.x - w, bottom), thickness, color, 2, 0);
        // The thick stroke, w/2 wide, stands half a notehead left of p; the thin one a whole
        // notehead left.
        line.Draw(dc, CPoint(p.x - w / 2, p.y), CPoint(p.x - w / 2, bottom), w / 2, color, 2, 0);
        break;
    default:
        break;
    }
}

int DCctMeasure::DrawInRect(CDC* dc, CRect* rect) {
    MCMusicFont& font = MCMusicFont::GetMusicFont();
    LOGFONT savedFont;
    MCMusicFont::NoteMetrics savedMetrics;
    font.SaveLogFont(&savedFont, &savedMetrics);
    font.SetFontColor(GetColor(dc));
    // y grows upwards, so top - bottom is the rectangle's positive height.
    font.SetFontHeight(rect->top - rect->bottom);
    // The sample's height must not refill the caches the score measures with.
    font.SetExtentDirty(0, FONT_ALL);
    font.SelectFont(dc, FONT_NORMAL);

    const int stem = font.GetStemWidth(FONT_CURRENT);
    // The measure ends two stem widths short of the rectangle's right edge.
    SetMeasureEnd(rect->right - 2 * stem);
    SetSize(dc);
    SetFrameDirty(0);
    SetAssembleDirty(1);
    CRect frame;
    GetFrame(&frame, 0);
    // GetFrame includes the leger room; taking it back out centres the staff lines alone.
    frame.top -= GetLegerHeightAbove();
    frame.bottom += GetLegerHeightBelow();
    // This is rect.top - (rectangle height - frame height) / 2: with a rectangle from 100 down to
    // 0 and a frame 40 high, the top line goes at 70.
    const int y = (rect->bottom + frame.top - rect->top - frame.bottom) / 2 + rect->top;
    // Likewise centred across, then shifted right by one stem width.
    const int x = (rect->right + frame.left - rect->left - frame.right) / 2 + rect->left + stem;
    SetPosition(x, y);
    Draw(dc, CPoint(0, 0), nullptr);

    // The children follow from left to right, each a notehead apart; a note
    // stands at the height of its pitch on a drum-clef staff (clef code 8).
    const int w = font.GetNoteheadWidth(FONT_CURRENT);
    CPoint cursor = GetPosition();
    cursor.x += w;
    MCEventList* children = GetOwner() ? GetOwner()->GetChildren() : nullptr;
    if (children) {
        for (POSITION pos = children->GetHeadPosition(); pos;) {
            ECBase* child = children->GetNext(pos);
            auto* display = child ? dynamic_cast<DCctBase*>(child->GetData(DK_NOTATION, 0)) : nullptr;
            if (!display)
                continue;
            auto* note = child->GetClassType() == ET_NOTE ? dynamic_cast<DCctNotate*>(display) : nullptr;
            // Only note children get a pitch height; any other child stays on the cursor's line.
            const int pitchY = note ? GetYPositionForPitch(note->GetSpelling(), 0, 8) : 0;
            display->SetPosition(cursor.x, cursor.y + pitchY);
            display->DrawInRect(dc, rect);
            // Each child is followed by a notehead width of space plus its own width.
            cursor.x += w + display->GetWidth();
            // Drawing in the rectangle centred it there; it keeps the line
            // the measure's children are drawn along.
            display->SetY(note ? pitchY : cursor.y);
        }
    }

    font.DeselectFont(dc);
    // Restoring both the font and its saved metrics undoes the sample's height for the score's own
    // drawing.
    font.RestoreLogFont(savedFont, savedMetrics);
    return 1;
}

// ---- mirrors ------------------------------------------------------------------------

void DCctMeasure::AddMirror(ECBase* event, BYTE location, int prolog) {
    ECPerformance* performance = GetBaseEvent();
    ECBase* owner = GetOwner();
    if (!performance || !owner || !event)
        return;
    // The performance stays locked while the mirror is attached and linked.
    std::lock_guard lock(performance->GetLock());
    auto* mirror = new ECMirror;
    mirror->SetTime(owner->GetTime());
    if (!owner->AddChild(mirror, 1)) {
        mirror->Unref(1);   // refused: nothing holds it yet
        return;
    }
    // Asking for the mirror's notation data with 1 lets the hook link it to the event's display
    // with the given location and prolog.
    if (DCBase* mirrorDisplay = mirror->GetData(DK_NOTATION, 1); mirrorDisplay && GetMeasureLinks().setMirrorData)
        GetMeasureLinks().setMirrorData(mirrorDisplay, event->GetData(DK_NOTATION, 0), location, prolog);
    // The mirror is pointed at its event only after it is attached to the owner.
    mirror->SetMirrorEvent(event, 1);
}
