// DCctConductorMeasure's drawing: the measure number and the ruler strip.
#include "notation/display/conductormeasure.h"

#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/lists.h"
#include "model/measure.h"
#include "notation/display/conductor.h"
#include "notation/display/inkreach.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/textfonts.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>

namespace {

// Whether a measure shows its number under the option (0 heads of systems,
// 1 every measure, n every n-th index).
bool ShowsNumber(int option, int index, int headOfSystem) {
    if (option == 0)
        return headOfSystem != 0;
    if (option == 1)
        return true;
    return index % option == 0;
}

// The expression font at the measure number's size and in `color`, selected
// into dc while it lives; the font's description is put back afterwards.
class NumberFont {
public:
    NumberFont(CDC* dc, COLORREF color) : m_dc(dc), m_font(MCExpressionFont::GetExpressionFont()) {
        m_font.SaveLogFont(&m_saved);
        // A negative size asks for the character height: a fifteenth of a
        // staff space in points at the layout's 1440 units an inch.
        m_font.SetFontPointSize(MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT) / -15, 1440);
        m_font.SetFontColor(color);
        m_font.SelectFont(dc);
    }
    ~NumberFont() {
        m_font.DeselectFont(m_dc);
        m_font.RestoreLogFont(m_saved);
    }
    NumberFont(const NumberFont&) = delete;
    NumberFont& operator=(const NumberFont&) = delete;

private:
    CDC* m_dc;
    MCExpressionFont& m_font;
    LOGFONT m_saved;
};

}  // namespace

int DCctConductorMeasure::Draw(CDC* dc, CPoint point, CRect* clip) {
    if (IsCollapsedMember())
        return DRAW_HIDDEN;
    SetSize(dc);
    const CPoint position = GetPosition();
    CPoint at(position.x + point.x, position.y + point.y);
    at.y += m_nDisplayOffset;
    DrawMeasureNumber(dc, point);
    DCctConductorStaff* staff = GetConductorStaffDisplay();
    if (!dc->IsPrinting() && !(staff && staff->IsRulerHidden()))
        m_ruler.Draw(dc, at, clip);
    return DRAW_DONE;
}

void DCctConductorMeasure::DrawMeasureNumber(CDC* dc, CPoint point) {
    if (!ShowsMeasureNumber())
        return;
    NumberFont font(dc, GetPermanentColor());
    CRect frame;
    if (NumberFrame(dc, &frame)) {
        frame.OffsetRect(point);
        dc->TextOut(frame.left, frame.top, std::to_string(m_nMeasureIndex));
    }
}

int DCctConductorMeasure::GetMeasureNumberFrame(CDC* dc, CRect* frame) {
    if (!ShowsMeasureNumber())
        return 0;
    NumberFont font(dc, GetPermanentColor());
    return NumberFrame(dc, frame);
}

int DCctConductorMeasure::NumberFrame(CDC* dc, CRect* frame) {
    if (!ShowsMeasureNumber())
        return 0;
    const int place = DCctConductorStaff::s_nMeasureNum;
    const CSize extent = dc->GetTextExtent(std::to_string(m_nMeasureIndex));
    const CPoint position = GetPosition();
    const int barline = position.x;
    const int firstStaff = GetYPositionForMeasure(1);
    int left = barline - extent.cx / 2;
    const auto& groups = m_ruler.GetRulerGroup();
    if (!groups.empty() && groups[0].marks.size() >= 2 && groups[0].marks[0].x != groups[0].marks[1].x)
        left = barline + (groups[0].marks[1].x - extent.cx);
    if (place != 1) {
        const int top = firstStaff - GetTopToBottomStaffHeight();
        *frame = CRect(left, top, left + extent.cx, top - extent.cy);
        return 1;
    }
    // Above the first staff: standing on its top line, or raised clear of
    // what reaches higher under the number (the clef at a system's start,
    // stems, flags and beams at the bar line, a tie or slur over it),
    // never lowered into the staff.
    const int right = left + extent.cx;
    const CPoint virtualAt = GetVirtualPosition();
    CInkReach ink(left, right, CSize(position.x - virtualAt.x, position.y - virtualAt.y));
    ink.Walk(GetMeasureForTrack(1), m_ruler.GetPrologX(MCRuler::PROLOG_END));
    ink.WalkSpans(GetMeasureForTrack(1));
    // A number over its bar line reaches back into the measure before it.
    if (left < barline && !m_bHeadOfSystem)
        if (DCctConductorMeasure* before = MeasureBefore())
            ink.Walk(before->GetMeasureForTrack(1), 0);
    const int highest = ink.GetTop();
    const int clearance = CInkReach::Clearance();
    const int bottom = highest == INT_MIN ? firstStaff : std::max(firstStaff, highest + clearance);
    *frame = CRect(left, bottom + extent.cy, right, bottom);
    return 1;
}

int DCctConductorMeasure::ShowsMeasureNumber() {
    return !IsCollapsedMember() && DCctConductorStaff::s_nMeasureNum != 0 &&
           ShowsNumber(DCctConductorStaff::s_nMeasureNumOpt, m_nMeasureIndex, m_bHeadOfSystem);
}

DCctConductorMeasure* DCctConductorMeasure::MeasureBefore() {
    ECConductor* conductor = GetConductor();
    ECBase* owner = GetOwner();
    const MCTime* time = owner ? owner->GetTime() : nullptr;
    if (!conductor || !time)
        return nullptr;
    ECMeasure* before = conductor->GetMeasure(0, conductor->GetMeasureNumberBeforeTime(*time));
    if (!before || before == owner)
        return nullptr;
    return dynamic_cast<DCctConductorMeasure*>(before->GetData(DK_NOTATION, 0));
}
