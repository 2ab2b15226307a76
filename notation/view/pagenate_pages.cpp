// Systems on pages: the staves of each system with the rooms its own ink
// needs (each staff's room holding its ink in that system, never less than
// the set room), where a system taller than a page breaks onto the next,
// how the systems are stacked on pages (as many as fit; a page's spare
// height widens its staves' rooms up to a limit, the rest stays at the
// page's foot), the step from one system to the next and the start of
// each page.
#include "notation/view/pagenate.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/group.h"
#include "model/staff.h"
#include "model/textmarks.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/display/staff.h"
#include "notation/display/text.h"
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
// The room set above and below a staff, in notehead heights.
constexpr int SET_ROOM_SPACES = 3;
// What a room takes at most of its page's spare height: half a staff, so
// that the gap between two staves (one's room below, the next one's above)
// grows by a staff's height at most; a wider gap reads as a break.
constexpr int MOST_SHARE_SPACES = STAFF_SPACES / 2;

DCctMeasure* StaffMeasureDisplay(ECConductorMeasure* column, int index) {
    ECMeasure* measure = column ? column->GetMeasureOnTrack(index + 1) : nullptr;
    return measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 1)) : nullptr;
}

int NoteheadHeight() {
    return MCMusicFont::GetMusicFont().GetNoteheadHeight(FONT_CURRENT);
}

// Where page 1's first system starts below the printable area's top (`top`):
// the set indent, or lower, so that the heading texts stacked at the top of
// the page (dedication, titles, subtitles) stand clear above the system.
int FirstPageIndentY(ECConductorStaff* conductorStaff, int indent, int top) {
    MCEventList* children = conductorStaff ? conductorStaff->GetChildren() : nullptr;
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() != ET_TEXT)
            continue;
        const BYTE type = static_cast<ECText*>(child)->GetTextType();
        if (type != DCctText::TEXT_DEDICATION && type != DCctText::TEXT_TITLE && type != DCctText::TEXT_SUBTITLE)
            continue;
        auto* text = dynamic_cast<DCctText*>(NotationDisplayOf(child));
        if (!text || text->IsHidden() || !text->Position(nullptr, nullptr, nullptr, nullptr))
            continue;
        // Its stacked line's foot, a notehead's height clear of the system.
        const int foot = text->GetPosition().y - text->GetHeight();
        indent = std::min(indent, foot - NoteheadHeight() - top);
    }
    return indent;
}

// Sets the staves' offsets of `system` from its rooms, each widened by
// `extra`: from the system's top down, a staff after a page break standing
// where the system began, a page further down (`pageStep`).
void PlaceStaves(MCSystemStaves& system, int extra, int pageStep) {
    system.extra = extra;
    int y = 0;
    int pieceTop = 0;
    int base = 0;
    system.pages = 1;
    for (size_t i = 0; i < system.staffY.size(); ++i) {
        if (system.newPage[i]) {
            pieceTop += pageStep;
            y = pieceTop;
            ++system.pages;
        }
        const int h = system.staffHeight[i];
        if (h == 0) {
            system.staffY[i] = y;   // not shown: takes no room
            continue;
        }
        y -= system.roomAbove[i] + extra;
        system.staffY[i] = y;
        y -= h + system.roomBelow[i] + extra;
        base += system.roomAbove[i] + h + system.roomBelow[i];
    }
    system.height = -y;
    if (system.pages == 1)
        system.baseHeight = base;
    else
        system.baseHeight = system.height;
}

// The barlines of a conductor measure span its system's staves: they are
// placed again once the staves have their rooms.
void PlaceBarlines(ECConductorMeasure* column) {
    MCEventList* children = column->GetChildren();
    for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() != ET_BARLINE)
            continue;
        if (DCctBase* display = NotationDisplayOf(child)) {
            display->Position(nullptr, nullptr, column, nullptr);
            display->SetPositionDirty(0);
        }
    }
}

int ShownStaves(const MCSystemStaves& system) {
    return static_cast<int>(std::count_if(system.staffHeight.begin(), system.staffHeight.end(),
                                          [](int h) { return h != 0; }));
}

}  // namespace

int CPagenate::GetSetRoom() {
    return SET_ROOM_SPACES * NoteheadHeight();
}

CRect CPagenate::PrintableRect(int page) const {
    return GetPageLayout().GetPageRect(page, GetPageLayout().GetPrintableRect());
}

void CPagenate::Pagenate() {
    m_staffInk.clear();
    m_columnInk.clear();
    if (!m_pConductorStaff && !GetConductorStaffChildren())
        return;
    {
        // The first system's staves at the set rooms.
        const int b = GetSetRoom();
        const size_t count = GetStaffRuler() ? static_cast<size_t>(GetStaffRuler()->GetStaffCount()) : 0;
        ChooseUnitsPerInch(StavesHeight(MeasureAt(GetStartPosition()), std::vector<int>(count, b),
                                        std::vector<int>(count, b)));
    }
    LayOutPages();
    if (!MeasureStaffInk())
        return;
    // The staves with the rooms the deepest ink of the piece needs: rooms
    // that make them taller than the page draw the score smaller until they
    // fit (down to the readable limit), so that every system fits at that
    // size; a score whose staves fit keeps the size it had.
    std::vector<LaidSystem> systems = CollectSystems();
    const int b = GetSetRoom();
    std::vector<int> above(m_staffInk.size(), b);
    std::vector<int> below(m_staffInk.size(), b);
    for (size_t i = 0; i < m_staffInk.size(); ++i) {
        above[i] = std::max(b, m_staffInk[i].above);
        below[i] = std::max(b, m_staffInk[i].below);
    }
    const int tallest = StavesHeight(MeasureAt(GetStartPosition()), above, below);
    const int units = m_nUnitsPerInch;
    ChooseUnitsPerInch(tallest);
    if (units == m_nUnitsPerInch) {
        // The same systems on the same pages: each takes its rooms, and they
        // are stacked again; unless one now breaks over pages where it did
        // not (its braces and barlines stand on each page).
        bool sameBreaks = true;
        for (LaidSystem& system : systems) {
            std::shared_ptr<const MCSystemStaves> staves = MakeSystemStaves(system.columns);
            if (!system.staves || staves->newPage != system.staves->newPage) {
                sameBreaks = false;
                break;
            }
            system.staves = std::move(staves);
        }
        if (sameBreaks) {
            StackSystems(std::move(systems));
            return;
        }
    }
    // Laid out again: on pages of another size the systems are others.
    PrepareForRepagenate(GetStartPosition());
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
    const int firstIndent = FirstPageIndentY(m_pConductorStaff, m_nIndentY, PrintableRect(1).top);
    m_nCurrentX = m_nIndentX;
    m_nCurrentY = firstIndent;
    m_posNextSystem = GetStartPosition();
    SetStaffSpacing();
    const CRect printable = PrintableRect(1);
    const CPoint start(printable.left + m_nIndentX, printable.top + firstIndent);
    SetStartMeasureXY(start);
    if (MCStaffRuler* ruler = GetStaffRuler())
        ruler->GetSystem(0).y = start.y;
    PagenateSystems();
    StackSystems();
    NumberMeasures();
}

int CPagenate::StavesHeight(ECConductorMeasure* column, const std::vector<int>& above,
                            const std::vector<int>& below) {
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler)
        return 0;
    int height = 0;
    for (int i = 0; i < ruler->GetStaffCount(); ++i) {
        if (!ruler->IsStaffShown(i))
            continue;
        DCctMeasure* measure = StaffMeasureDisplay(column, i);
        const size_t at = static_cast<size_t>(i);
        height += (measure ? measure->GetHeight() : 0) + (at < above.size() ? above[at] : 0) +
                  (at < below.size() ? below[at] : 0);
    }
    return height;
}

void CPagenate::ChooseUnitsPerInch(int height) {
    m_nUnitsPerInch = MCPageLayout::UNITS_PER_INCH;
    if (!m_pConductorStaff && !GetConductorStaffChildren())
        return;
    MCStaffRuler* ruler = GetStaffRuler();
    if (ruler && m_pConductorStaff && m_pConductorStaff->GetMaxStaffNumber() > 0) {
        const int nh = NoteheadHeight();
        const int staves = height - std::min(m_nIndentY, 0);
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

void CPagenate::SetStaffSpacing() {
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler || !m_pConductorStaff)
        return;
    // The room for lyrics below a staff; a space more when the pages share
    // their spare height among the rooms.
    const int nh = NoteheadHeight();
    const int a = m_nSystemsPerPage == NO_SYSTEM_LIMIT ? 2 * nh : 3 * nh;
    ECConductorMeasure* first = MeasureAt(GetStartPosition());
    for (int i = 0; i < ruler->GetStaffCount(); ++i) {
        if (!ruler->IsStaffShown(i))
            continue;
        DCctMeasure* measure = StaffMeasureDisplay(first, i);
        const int h = measure ? measure->GetHeight() : 0;
        ruler->SetSpaceBelow(i, -(h + a));
        ruler->SetSpaceAbove(i, a);
        ECStaff* staff = m_pConductorStaff->GetStaff(i + 1, 0);
        ruler->SetLyricY(i, staff && staff->GetStaffType() == KEYBOARD_STAFF ? -h / 2 : -(h + a));
    }
}

void CPagenate::SystemRooms(const std::vector<ECConductorMeasure*>& columns, std::vector<int>& above,
                            std::vector<int>& below) const {
    const MCStaffRuler* ruler = const_cast<CPagenate*>(this)->GetStaffRuler();
    const size_t count = ruler ? static_cast<size_t>(ruler->GetStaffCount()) : 0;
    above.assign(count, GetSetRoom());
    below.assign(count, GetSetRoom());
    for (ECConductorMeasure* column : columns) {
        const auto found = m_columnInk.find(column);
        if (found == m_columnInk.end())
            continue;
        for (size_t i = 0; i < count && i < found->second.size(); ++i) {
            above[i] = std::max(above[i], found->second[i].above);
            below[i] = std::max(below[i], found->second[i].below);
        }
    }
}

std::shared_ptr<const MCSystemStaves> CPagenate::MakeSystemStaves(const std::vector<ECConductorMeasure*>& columns) {
    auto system = std::make_shared<MCSystemStaves>();
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler || columns.empty())
        return system;
    const int count = ruler->GetStaffCount();
    const size_t n = static_cast<size_t>(count);
    const int b = GetSetRoom();
    std::vector<int> above;
    std::vector<int> below;
    SystemRooms(columns, above, below);
    std::vector<int> heights(n, 0);
    for (int i = 0; i < count; ++i)
        if (DCctMeasure* measure = ruler->IsStaffShown(i) ? StaffMeasureDisplay(columns.front(), i) : nullptr)
            heights[static_cast<size_t>(i)] = measure->GetHeight();
    int fitting = 0;
    int grown = 0;
    for (size_t i = 0; i < n; ++i)
        if (heights[i] != 0) {
            fitting += heights[i] + 2 * b;
            grown += heights[i] + above[i] + below[i];
        }
    // Past the readable limit a system that fits a page at the set rooms
    // keeps fitting it: its rooms grow only as far as the page allows, each
    // by the same part of its growth, rather than breaking it over two pages.
    const CRect printable = PrintableRect(1);
    const int limit = printable.top - printable.bottom + std::min(m_nIndentY, 0);
    if (grown > limit && fitting <= limit) {
        const double part = static_cast<double>(limit - fitting) / (grown - fitting);
        for (size_t i = 0; i < n; ++i) {
            above[i] = b + static_cast<int>((above[i] - b) * part);
            below[i] = b + static_cast<int>((below[i] - b) * part);
        }
    }
    std::vector<int> full(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (heights[i] != 0)
            full[i] = heights[i] + above[i] + below[i];
    system->newPage = PageBreaks(full, limit);
    system->staffHeight = std::move(heights);
    system->roomAbove = std::move(above);
    system->roomBelow = std::move(below);
    system->staffY.assign(n, 0);
    const CRect& page = GetPageLayout().GetPageRect();
    PlaceStaves(*system, 0, page.bottom - page.top);
    return system;
}

void CPagenate::SetStavesForSystem() {
    std::vector<ECConductorMeasure*> columns;
    for (POSITION pos = m_system.GetHeadPosition(); pos;)
        columns.push_back(static_cast<ECConductorMeasure*>(m_system.GetNext(pos)));
    std::shared_ptr<const MCSystemStaves> staves = MakeSystemStaves(columns);
    for (ECConductorMeasure* column : columns)
        if (DCctConductorMeasure* display = ColumnDisplay(column))
            display->SetSystemStaves(staves);
}

std::vector<CPagenate::LaidSystem> CPagenate::CollectSystems() const {
    std::vector<LaidSystem> systems;
    for (POSITION pos = GetStartPosition(); pos; GetNextPosition(pos)) {
        ECConductorMeasure* column = MeasureAt(pos);
        DCctConductorMeasure* display = ColumnDisplay(column);
        if (!display)
            continue;
        const std::shared_ptr<const MCSystemStaves>& staves = display->GetSharedSystemStaves();
        // A measure the layout gave no staves goes with the system before it.
        if (systems.empty() || (staves && staves != systems.back().staves)) {
            systems.emplace_back();
            systems.back().staves = staves;
        }
        systems.back().columns.push_back(column);
    }
    return systems;
}

void CPagenate::StackSystems() {
    StackSystems(CollectSystems());
}

void CPagenate::StackSystems(std::vector<LaidSystem> systems) {
    MCStaffRuler* ruler = GetStaffRuler();
    if (!ruler)
        return;
    const CRect& pageRect = GetPageLayout().GetPageRect();
    const int pageStep = pageRect.bottom - pageRect.top;
    const int most = MOST_SHARE_SPACES * NoteheadHeight();
    m_pages.SetPageTimeCount(1);
    m_nSystemHeight = 0;

    int page = 1;
    size_t index = 0;   // the system the staff ruler records next
    // The page's room from its top (page 1: below the indent) to its foot.
    const int firstIndent = FirstPageIndentY(m_pConductorStaff, m_nIndentY, PrintableRect(1).top);
    const auto roomOf = [&](int p) {
        const CRect q = PrintableRect(p);
        return q.top - q.bottom + (p == 1 ? firstIndent : 0);
    };
    // Puts systems [from, to) on `page`, each room widened by `extra`.
    const auto place = [&](size_t from, size_t to, int extra) {
        const CRect q = PrintableRect(page);
        int y = q.top + (page == 1 ? firstIndent : 0);
        for (size_t k = from; k < to; ++k) {
            LaidSystem& system = systems[k];
            if (system.staves && system.staves->extra != extra) {
                auto widened = std::make_shared<MCSystemStaves>(*system.staves);
                PlaceStaves(*widened, extra, pageStep);
                system.staves = std::move(widened);
            }
            DCctConductorMeasure* head = ColumnDisplay(system.columns.front());
            const bool moved = head && head->GetSharedSystemStaves() != system.staves;
            const bool unbraced = m_unbraced.erase(system.columns.front()) != 0;
            for (ECConductorMeasure* column : system.columns)
                if (DCctConductorMeasure* display = ColumnDisplay(column)) {
                    display->SetSystemStaves(system.staves);
                    display->SetPosition(display->GetPosition().x, y);
                    if (moved)
                        PlaceBarlines(column);
                }
            if (moved || unbraced) {
                // Its braces span its staves where they now stand.
                if (!unbraced)
                    UnbraceSystem(system.columns.front());
                BraceSystem(system.columns.front());
            }
            if (page > 1 && k == from)
                if (const MCTime* time = system.columns.front()->GetTime())
                    m_pages.AddPageStartTime(page, *time);
            MCStaffRuler::SystemInfo& info = ruler->GetSystem(static_cast<int>(index++));
            info.y = y;
            info.staves = system.staves;
            const int height = system.staves ? system.staves->height : 0;
            m_nSystemHeight = std::max(m_nSystemHeight, height);
            y -= height;
        }
    };

    size_t first = 0;   // the first system of the page being filled
    int used = 0;
    int staves = 0;
    // Closes the page of systems [first, k): its spare height widens its
    // staves' rooms, up to the most a room takes; the rest stays at its foot.
    const auto closePage = [&](size_t k) {
        if (k == first)
            return;
        int extra = 0;
        if (m_nSystemsPerPage != NO_SYSTEM_LIMIT && staves > 0)
            extra = std::clamp((roomOf(page) - used) / (2 * staves), 0, most);
        place(first, k, extra);
        ++page;
        first = k;
        used = 0;
        staves = 0;
    };
    for (size_t k = 0; k < systems.size(); ++k) {
        const MCSystemStaves* system = systems[k].staves.get();
        const int height = system ? system->baseHeight : 0;
        const int pages = system ? system->pages : 1;
        const size_t count = k - first;
        const bool full = count > 0 && (used + height > roomOf(page) ||
                                        (m_nSystemsPerPage != NO_SYSTEM_LIMIT && count >= static_cast<size_t>(m_nSystemsPerPage)));
        // A system without height, or taller than a page, stands alone.
        const bool alone = height <= 0 || pages > 1;
        if (full || (count > 0 && alone))
            closePage(k);
        if (alone) {
            place(k, k + 1, 0);
            // The pages it goes on over begin where it does.
            if (const MCTime* time = systems[k].columns.front()->GetTime())
                for (int more = 1; more < pages; ++more)
                    m_pages.AddPageStartTime(page + more, *time);
            page += pages;
            first = k + 1;
            continue;
        }
        used += height;
        staves += ShownStaves(*system);
    }
    closePage(systems.size());
    m_unbraced.clear();
    m_nCurrentPage = static_cast<uint16_t>(std::max(page - 1, 1));
    m_nSystemIndex = static_cast<uint16_t>(systems.empty() ? 0 : systems.size() - 1);

    // The staff ruler's own staves and the staves' rooms: the first
    // system's (read where a measure has no system of its own).
    const MCSystemStaves* head = systems.empty() ? nullptr : systems.front().staves.get();
    if (!head)
        return;
    for (int i = 0; i < ruler->GetStaffCount() && i < head->StaffCount(); ++i) {
        const size_t at = static_cast<size_t>(i);
        ruler->SetNewPage(i, head->newPage[at]);
        if (!ruler->IsStaffShown(i))
            continue;
        ruler->SetStaffY(i, head->staffY[at]);
        ECStaff* staff = m_pConductorStaff ? m_pConductorStaff->GetStaff(i + 1, 0) : nullptr;
        if (auto* display = dynamic_cast<DCctStaff*>(staff ? staff->GetData(DK_NOTATION, 1) : nullptr)) {
            display->SetLegerHeightAbove(head->roomAbove[at] + head->extra);
            display->SetLegerHeightBelow(head->roomBelow[at] + head->extra);
        }
    }
    ruler->SetSystemHeight(m_nSystemHeight);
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

void CPagenate::IncrementYPosition() {
    ++m_nSystemIndex;
    // Under the system just laid out, for now: StackSystems puts the
    // systems on pages once all are known.
    DCctConductorMeasure* head = m_system.IsEmpty() ? nullptr : ColumnDisplay(m_system.GetHead());
    const MCSystemStaves* staves = head ? head->GetSystemStaves() : nullptr;
    m_nCurrentX = PrintableRect(1).left;
    m_nCurrentY -= (staves ? staves->height : 0) + 1;
    if (MCStaffRuler* ruler = GetStaffRuler())
        ruler->GetSystem(m_nSystemIndex).y = m_nCurrentY;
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
