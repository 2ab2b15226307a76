// Systems on pages: a system's height and the spacing of its staves (each
// staff's room holding its ink), how many systems a page holds and where
// each stands (a template for page 1 and one for every later page), where a
// system taller than a page breaks onto the next, the step from one system
// to the next and the start of each new page.
#include "notation/view/pagenate.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/group.h"
#include "model/staff.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/display/staff.h"
#include "notation/layout/musicfont.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/staffruler.h"

#include <algorithm>
#include <vector>

namespace {

// m_bBusy while the systems are laid out a second time, their staves given
// the room their ink needs: the run's progress has been shown.
constexpr int BUSY_LAYING_OUT_AGAIN = 2;

// A keyboard staff sets its first lyric line in the middle of the staff.
constexpr unsigned char KEYBOARD_STAFF = 1;

// How small a score is drawn to fit its system's staves on a page: never
// below 60 % of the staff size the music font sets, nor below a staff 5 mm
// high (its five lines), about the smallest engraved for a full score read
// at a desk; a staff set smaller than that is never drawn smaller. A system
// still taller than the page then goes on over the next pages.
constexpr int SMALLEST_PERCENT = 60;
constexpr int SMALLEST_STAFF_TWIPS = 5 * 1440 * 10 / 254;   // 5 mm
// A staff's lines span four notehead heights.
constexpr int STAFF_SPACES = 4;

DCctMeasure* StaffMeasureDisplay(ECConductorMeasure* column, int index) {
    ECMeasure* measure = column ? column->GetMeasureOnTrack(index + 1) : nullptr;
    return measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 1)) : nullptr;
}

}  // namespace

CRect CPagenate::PrintableRect(int page) const {
    return GetPageLayout().GetPageRect(page, GetPageLayout().GetPrintableRect());
}

void CPagenate::Pagenate() {
    m_staffInk.clear();
    ChooseUnitsPerInch();
    LayOutPages();
    if (!MeasureStaffInk())
        return;
    // Rooms grown for the ink that make the system taller than the page
    // draw the score smaller until they fit (down to the readable limit);
    // a score whose ink fits keeps the size it had.
    ChooseUnitsPerInch();
    // The same systems, their staves further apart.
    PrepareForRepagenate(GetStartPosition());
    m_firstTemplate.clear();
    m_nextTemplate.clear();
    const int busy = m_bBusy;
    m_bBusy = BUSY_LAYING_OUT_AGAIN;
    LayOutPages();
    m_bBusy = busy;
}

void CPagenate::LayOutPages() {
    if (!m_pConductorStaff && !GetConductorStaffChildren())
        return;
    m_nCurrentPage = 1;
    m_nSystemIndex = 0;
    m_pages.SetPageCount(1);
    m_nCurrentX = m_nIndentX;
    m_nCurrentY = m_nIndentY;
    m_posNextSystem = GetStartPosition();
    CalculateSystemHeight();
    InitPageTemplates();
    const CRect printable = PrintableRect(1);
    const CPoint start(printable.left + m_firstTemplate[0].x, printable.top + m_firstTemplate[0].y);
    SetStartMeasureXY(start);
    if (MCStaffRuler* ruler = GetStaffRuler())
        ruler->GetSystem(0).y = start.y;
    PagenateSystems();
    NumberMeasures();
}

int CPagenate::StavesHeight(const std::vector<int>& above, const std::vector<int>& below) {
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler)
        return 0;
    ECConductorMeasure* first = MeasureAt(GetStartPosition());
    int height = 0;
    for (int i = 0; i < ruler->GetStaffCount(); ++i) {
        if (!ruler->IsStaffShown(i))
            continue;
        DCctMeasure* measure = StaffMeasureDisplay(first, i);
        const size_t at = static_cast<size_t>(i);
        height += (measure ? measure->GetHeight() : 0) + (at < above.size() ? above[at] : 0) +
                  (at < below.size() ? below[at] : 0);
    }
    return height;
}

void CPagenate::ChooseUnitsPerInch() {
    m_nUnitsPerInch = MCPageLayout::UNITS_PER_INCH;
    if (!m_pConductorStaff && !GetConductorStaffChildren())
        return;
    MCStaffRuler* ruler = GetStaffRuler();
    if (ruler && m_pConductorStaff && m_pConductorStaff->GetMaxStaffNumber() > 0) {
        // The staves with the least rooms they take: the margin above and
        // below each, or what its ink needs once that has been measured.
        const int nh = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
        std::vector<int> above(static_cast<size_t>(ruler->GetStaffCount()), 3 * nh);
        std::vector<int> below = above;
        for (size_t i = 0; i < m_staffInk.size() && i < above.size(); ++i) {
            above[i] = std::max(above[i], m_staffInk[i].above);
            below[i] = std::max(below[i], m_staffInk[i].below);
        }
        const int staves = StavesHeight(above, below) - std::min(m_nIndentY, 0);
        const CRect printable = PrintableRect(1);
        const int P = printable.top - printable.bottom;
        if (P > 0 && staves > P) {
            const int inch = MCPageLayout::UNITS_PER_INCH;
            const int staffHeight = STAFF_SPACES * nh;
            // The most units to the inch the readable limit allows.
            int most = inch * 100 / SMALLEST_PERCENT;
            if (staffHeight > 0)
                most = std::min(most, static_cast<int>(static_cast<long long>(inch) * staffHeight /
                                                       SMALLEST_STAFF_TWIPS));
            most = std::max(most, inch);
            int units = static_cast<int>((static_cast<long long>(inch) * staves + P - 1) / P);
            units = std::clamp(units, inch, most);
            // The page in those units, rounded as its rectangles are.
            const auto fits = [&](int u) {
                const CRect q = MCPageLayout::ToLayoutUnits(m_pPageLayout->GetPrintableRect(), u);
                return q.top - q.bottom >= staves;
            };
            while (units < most && !fits(units))
                ++units;
            m_nUnitsPerInch = units;
        }
    }
    if (ruler)
        ruler->SetUnitsPerInch(m_nUnitsPerInch);
}

void CPagenate::CalculateSystemHeight() {
    m_nSystemPages = 1;
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler || !m_pConductorStaff)
        return;
    const int nh = MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
    int a = 2 * nh;        // the room for lyrics below a staff
    const int b = 3 * nh;  // the staff's margin above and below
    const CRect printable = PrintableRect(1);
    const int P = printable.top - printable.bottom;
    ECConductorMeasure* first = MeasureAt(GetStartPosition());
    const int n = m_pConductorStaff->GetMaxStaffNumber();
    if (n == 0)
        return;

    // Every staff's room above and below it before the spare height of the
    // page is shared out: the margin, or what its ink needs.
    const int count = ruler->GetStaffCount();
    std::vector<int> above(static_cast<size_t>(count), b);
    std::vector<int> below(static_cast<size_t>(count), b);
    int S = 0;
    int extra = 0;
    const auto share = [&]() {
        S = StavesHeight(above, below);
        if (S == 0)
            return;
        int fit = P / S;
        if (m_nSystemsPerPage < fit)
            fit = m_nSystemsPerPage;
        extra = 0;
        if (fit > 0 && S * fit <= P + m_nIndentY)
            extra = (P + m_nIndentY - S * fit) / (n * fit * 2);
    };
    share();
    if (S == 0)
        return;
    // A staff whose ink outgrows the margin and its share takes the room
    // the ink needs, and the page is shared out again.
    bool outgrown = false;
    for (size_t i = 0; i < m_staffInk.size() && i < above.size(); ++i) {
        if (m_staffInk[i].above > b + extra || m_staffInk[i].below > b + extra) {
            outgrown = true;
            break;
        }
    }
    if (outgrown) {
        const int fitting = S;
        for (size_t i = 0; i < m_staffInk.size() && i < above.size(); ++i) {
            above[i] = std::max(b, m_staffInk[i].above);
            below[i] = std::max(b, m_staffInk[i].below);
        }
        share();
        // A staff's room is what its deepest ink anywhere in the piece needs.
        // The score is drawn smaller for such rooms to fit the page; past the
        // readable limit a system that fitted a page keeps fitting it: the
        // rooms grow only as far as the page allows, each by the same part
        // of its growth, rather than breaking every system over two pages.
        const int limit = P + std::min(m_nIndentY, 0);
        if (S > limit && fitting <= limit) {
            const double part = static_cast<double>(limit - fitting) / (S - fitting);
            for (size_t i = 0; i < above.size(); ++i) {
                above[i] = b + static_cast<int>((above[i] - b) * part);
                below[i] = b + static_cast<int>((below[i] - b) * part);
            }
            share();
        }
    }
    for (int staffNumber = 1; staffNumber <= n; ++staffNumber) {
        ECStaff* staff = m_pConductorStaff->GetStaff(staffNumber, 0);
        const size_t i = static_cast<size_t>(staffNumber - 1);
        if (auto* display = dynamic_cast<DCctStaff*>(staff ? staff->GetData(DK_NOTATION, 1) : nullptr)) {
            display->SetLegerHeightAbove((i < above.size() ? above[i] : b) + extra);
            display->SetLegerHeightBelow((i < below.size() ? below[i] : b) + extra);
        }
    }
    if (b + extra > a + nh)
        a += nh;

    // Each shown staff's height with its rooms, and where the system breaks
    // when it is taller than a page.
    std::vector<int> heights(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        DCctMeasure* measure = ruler->IsStaffShown(i) ? StaffMeasureDisplay(first, i) : nullptr;
        if (measure)
            heights[static_cast<size_t>(i)] =
                measure->GetHeight() + measure->GetLegerHeightAbove() + measure->GetLegerHeightBelow();
    }
    const std::vector<int> breaks = PageBreaks(heights, P + std::min(m_nIndentY, 0));
    // The staves after a break stand where the system began, a page further down.
    const CRect& page = GetPageLayout().GetPageRect();
    const int pageStep = page.bottom - page.top;

    int y = 0;
    int pieceTop = 0;
    m_nSystemPages = 1;
    for (int i = 0; i < count; ++i) {
        ruler->SetNewPage(i, breaks[static_cast<size_t>(i)]);
        if (!ruler->IsStaffShown(i))
            continue;
        if (breaks[static_cast<size_t>(i)]) {
            pieceTop += pageStep;
            y = pieceTop;
            ++m_nSystemPages;
        }
        DCctMeasure* measure = StaffMeasureDisplay(first, i);
        const int h = measure ? measure->GetHeight() : 0;
        const int roomAbove = measure ? measure->GetLegerHeightAbove() : 0;
        const int roomBelow = measure ? measure->GetLegerHeightBelow() : 0;
        y -= roomAbove;
        ruler->SetStaffY(i, y);
        ruler->SetSpaceBelow(i, -(h + a));
        ruler->SetSpaceAbove(i, a);
        ECStaff* staff = m_pConductorStaff->GetStaff(i + 1, 0);
        ruler->SetLyricY(i, staff && staff->GetStaffType() == KEYBOARD_STAFF ? -h / 2 : -(h + a));
        y -= h + roomBelow;
    }
    // From the system's top to its last staff's room, over its pages.
    m_nSystemHeight = -y;
    ruler->SetSystemHeight(-y);
}

std::vector<int> CPagenate::PageBreaks(const std::vector<int>& heights, int limit) const {
    std::vector<int> breaks(heights.size(), 0);
    // The staff groups (indices from 0, first and last).
    std::vector<std::pair<int, int>> groups;
    if (m_pConductorStaff)
        for (const MCGroup::tag_group& group : m_pConductorStaff->GetGroup()->GetPrimaryGroup())
            if (group.IsInUse())
                groups.emplace_back(group.GetFirst() - 1, group.GetLast() - 1);
    const auto heightOf = [&](int from, int to) {
        int sum = 0;
        for (int i = std::max(from, 0); i <= to && i < static_cast<int>(heights.size()); ++i)
            sum += heights[static_cast<size_t>(i)];
        return sum;
    };
    int pieceFirst = -1;
    int used = 0;
    for (int i = 0; i < static_cast<int>(heights.size()); ++i) {
        const int h = heights[static_cast<size_t>(i)];
        if (h == 0)
            continue;   // not shown
        if (pieceFirst < 0) {
            pieceFirst = i;
        } else if (used + h > limit) {
            // A group begun on this page that would fit on a page of its
            // own goes to the next page whole.
            int at = i;
            for (const auto& [groupFirst, groupLast] : groups)
                if (groupFirst > pieceFirst && groupFirst < at && groupLast >= i &&
                    heightOf(groupFirst, groupLast) <= limit)
                    at = groupFirst;
            while (heights[static_cast<size_t>(at)] == 0)
                ++at;   // the first shown staff of the group
            breaks[static_cast<size_t>(at)] = 1;
            pieceFirst = at;
            used = heightOf(at, i - 1);
        }
        used += h;
    }
    return breaks;
}

void CPagenate::InitPageTemplates() {
    CalculatePageLayout(1, m_firstTemplate, CPoint(m_nIndentX, m_nIndentY));
    CalculatePageLayout(2, m_nextTemplate, CPoint(0, 0));
}

void CPagenate::CalculatePageLayout(int page, std::vector<CPoint>& pageTemplate, CPoint indent) {
    pageTemplate.clear();
    const MCPageLayout& layout = GetPageLayout();
    const CRect R = layout.GetPageRect(page, layout.GetPageRect());
    const CRect Q = PrintableRect(page);
    const int H = Q.top - Q.bottom;
    const int h = m_nSystemHeight;
    const int ix = indent.x;
    const int iy = indent.y;

    if (h - iy <= H) {
        // As many systems as fit; a system without height (no staff shown)
        // takes a page of its own.
        int count = h > 0 ? std::max(1, (H + iy) / h) : 1;
        if (m_nSystemsPerPage != NO_SYSTEM_LIMIT && m_nSystemsPerPage < count)
            count = m_nSystemsPerPage;
        const int spare = H - (count * h - iy);
        int y = iy + R.top;
        int gap = 0;
        if (page == 1) {
            if (count < 2) {
                y -= spare / 2;   // one system stands centred
            } else {
                gap = spare / count;
                y -= gap;
            }
        } else {
            gap = count < 2 ? 0 : spare / (count - 1);
        }
        for (int i = 0; i < count; ++i) {
            pageTemplate.emplace_back(i == 0 ? R.left + ix : R.left, y);
            y -= h + gap;
        }
        return;
    }

    // One system is taller than the page: it stands alone, from the top of
    // its first page over as many pages as it needs.
    pageTemplate.emplace_back(R.left + ix, iy + R.top);
}

void CPagenate::IncrementYPosition() {
    // A system over several pages: the pages it goes on over begin where it does.
    const int lastPage = m_nCurrentPage + m_nSystemPages - 1;
    if (auto* head = m_system.IsEmpty() ? nullptr : m_system.GetHead(); head && head->GetTime())
        for (int page = m_nCurrentPage + 1; page <= lastPage; ++page)
            m_pages.AddPageStartTime(page, *head->GetTime());
    const CRect Q = PrintableRect(lastPage);
    ++m_nSystemIndex;
    MCStaffRuler* ruler = GetStaffRuler();
    const int x = Q.left;
    int y = Q.top;
    const int firstCount = static_cast<int>(m_firstTemplate.size());
    const int nextCount = static_cast<int>(m_nextTemplate.size());
    if (m_nSystemIndex < firstCount) {
        y = Q.top + m_firstTemplate[m_nSystemIndex].y;
    } else if (nextCount > 0) {
        const int k = (m_nSystemIndex - firstCount) % nextCount;
        if (k == 0)
            y = Q.top + m_nextTemplate[0].y;   // the template lies one page down: the next page
        else
            y = PrintableRect(m_nCurrentPage - 1).top + m_nextTemplate[k].y;
    }
    if (ruler)
        ruler->GetSystem(m_nSystemIndex).y = y;
    m_nCurrentX = x;
    m_nCurrentY = y;
    if (y < Q.bottom && m_posNextSystem) {
        m_nCurrentPage = static_cast<uint16_t>(lastPage + 1);
        if (ECConductorMeasure* next = MeasureAt(m_posNextSystem))
            m_pages.AddPageStartTime(m_nCurrentPage, *next->GetTime());
    } else if (!m_posNextSystem) {
        m_nCurrentPage = static_cast<uint16_t>(lastPage);   // the score's last page
    }
}

void CPagenate::SetCurrentPage(POSITION position) {
    DCctConductorMeasure* display = ColumnDisplay(MeasureAt(position));
    if (!display)
        return;
    m_nCurrentPage = static_cast<uint16_t>(GetPageAtPoint(display->GetPosition()));
}

void CPagenate::SetStartMeasureXY(CPoint point) {
    if (DCctConductorMeasure* display = ColumnDisplay(MeasureAt(GetStartPosition())))
        display->SetPosition(point);
    m_nCurrentX = point.x;
    m_nCurrentY = point.y;
}
