// A system's barlines and the braces and brackets of its staff groups.
#include "notation/view/pagenate.h"

#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/group.h"
#include "model/markings.h"
#include "model/performance.h"
#include "model/staff.h"
#include "notation/display/brace.h"
#include "notation/display/conductormeasure.h"
#include "notation/layout/ruler.h"
#include "notation/layout/staffruler.h"
#include "notation/view/layoutactions.h"
#include "platform/gdi/dc.h"

#include <mutex>

namespace {

// Barline styles and placements.
constexpr BYTE BARLINE_PLAIN = 0;
constexpr BYTE BARLINE_KEY_CHANGE = 1;
constexpr BYTE BARLINE_FINAL = 3;
constexpr BYTE BARLINE_SYSTEM_START = 4;
constexpr BYTE AT_MEASURE_START = 0;
constexpr BYTE AT_BARLINE = 1;
// Group styles: 0 a brace, 1 a bracket, 2 nothing drawn.
constexpr BYTE GROUP_BRACE = 0;
constexpr BYTE GROUP_BRACKET = 1;
constexpr BYTE GROUP_PLAIN = 2;
// A staff of kind 1 (a keyboard staff) is bracketed even when shown alone.
constexpr unsigned char KEYBOARD_STAFF = 1;
// Group words: bit 18 in use, bits 16-17 style, 0-7 first staff, 8-15 last.
constexpr uint32_t GROUP_IN_USE = 0x40000;

}  // namespace

// Adds brace and bracket events to the system's first conductor measure. With more than one staff
// shown, it walks the primary group table and then the secondary one, and each in-use entry
// becomes one AddGroup call per run the staff ruler finds on a single page. Staff numbers are
// shifted down by one for the ruler and back up for AddGroup.
void CPagenate::BraceSystem(ECConductorMeasure* first) {
    MCStaffRuler* staffRuler = GetStaffRuler();
    if (!first || !staffRuler || !m_pConductorStaff)
        return;
    if (staffRuler->GetShownStaffCount() > 1) {
        DCctConductorMeasure* head = ColumnDisplay(first);
        const MCSystemStaves* system = head ? head->GetSystemStaves() : nullptr;
        const MCGroup* group = m_pConductorStaff->GetGroup();
        const MCGroup::GroupTable* tables[] = {&group->GetPrimaryGroup(), &group->GetSecondaryGroup()};
        for (int secondary = 0; secondary < 2; ++secondary) {
            const auto& table = *tables[secondary];
            for (size_t i = 0; i < table.size(); ++i) {
                const uint32_t word = table[i].GetWord();
                // Entries without the in-use bit are skipped whatever else their word holds, and
                // the drawn style is taken from GetKind.
                if (!(word & GROUP_IN_USE))
                    continue;
                // A group broken over pages is braced on each.
                for (const auto& [upper, lower] :
                     staffRuler->RunsOnOnePage(table[i].GetFirst() - 1, table[i].GetLast() - 1, system))
                    AddGroup(first, secondary, static_cast<BYTE>(table[i].GetKind()), upper + 1, lower + 1,
                             static_cast<int>(i));
            }
        }
    } else {
        // The +1 mirrors the shift applied to ruler runs above; this number is the staff to look
        // up and also the group index given to AddGroup.
        const int s = staffRuler->GetLastShownStaff() + 1;
        ECStaff* staff = m_pConductorStaff->GetStaff(s, 0);
        if (staff && staff->GetStaffType() == KEYBOARD_STAFF)
            AddGroup(first, 0, GROUP_BRACKET, s, s, s);
    }
}

// Strips every ET_BRAC child from the first measure under the performance lock, so a following
// BraceSystem call does not add a second set on top of the old one.
void CPagenate::UnbraceSystem(ECConductorMeasure* first) {
    ECPerformance* performance = GetBaseEvent();
    MCEventList* children = first ? first->GetChildren() : nullptr;
    if (!performance || !children)
        return;
    std::lock_guard lock(performance->GetLock());
    // GetNext moves pos past the current child before RemoveChild runs, so the walk continues
    // after a removal.
    for (POSITION pos = children->GetHeadPosition(); pos;) {
        ECBase* child = children->GetNext(pos);
        if (child->GetClassType() == ET_BRAC)
            first->RemoveChild(child, 1);
    }
}

// Builds the barlines for the measures held in m_system. When several staves are shown, the first
// measure also gets a system-start barline at its start, and then every measure that has a display
// gets one barline at its end. The first measure is queued in m_unbraced rather than braced here.
void CPagenate::GroupSystem() {
    auto* first = static_cast<ECConductorMeasure*>(m_system.GetHead());
    MCStaffRuler* staffRuler = GetStaffRuler();
    ECPerformance* performance = GetBaseEvent();
    if (!first || !staffRuler || !performance || !m_pConductorStaff)
        return;

    // Adds a barline to a conductor measure and places it.
    auto addBarline = [&](ECConductorMeasure* column, BYTE style, BYTE placement) {
        // If AddChild fails, the lambda returns before positioning; otherwise the barline's
        // notation display is placed against the conductor staff and marked as positioned.
        auto* barline = new ECBarline;
        barline->SetBarlineType(style);
        barline->SetBarlinePos(placement);
        barline->SetTime(column->GetTime());
        {
            std::lock_guard lock(performance->GetLock());
            if (!column->AddChild(barline, 1))
                return;
        }
        if (auto* display = dynamic_cast<DCctBase*>(barline->GetData(DK_NOTATION, 1))) {
            display->Position(nullptr, m_pConductorStaff, column, nullptr);
            display->SetPositionDirty(0);
        }
    };

    if (staffRuler->GetShownStaffCount() > 1)
        addBarline(first, BARLINE_SYSTEM_START, AT_MEASURE_START);
    // Braced once the system stands on its page with its staves' rooms.
    m_unbraced.insert(first);

    ECConductor* conductor = GetConductor();
    for (POSITION pos = m_system.GetHeadPosition(); pos;) {
        auto* column = static_cast<ECConductorMeasure*>(m_system.GetNext(pos));
        DCctConductorMeasure* display = ColumnDisplay(column);
        if (!display)
            continue;
        MCRulerRuler& ruler = display->GetRuler();
        // For example, a measure whose ruler keeps a key in its postlog gets a key-change barline,
        // unless it is the last one handled below.
        BYTE style = BARLINE_PLAIN;
        if (ruler.IsKeyInPostlog())
            style = BARLINE_KEY_CHANGE;
        // A key in the prolog of a later measure that is not at time zero retypes the preceding
        // conductor measure's end barlines, those placed at the barline, to the key-change style.
        // That measure's start barlines are left as they are.
        if (ruler.IsKeyInProlog() && column != first && *column->GetTime() != MCTime(0.0f) && conductor) {
            // The key change is announced by the barline before it.
            ECMeasure* before =
                conductor->GetMeasure(TRACK_CONDUCTOR, conductor->GetMeasureNumberBeforeTime(*column->GetTime()));
            if (before) {
                ACFindEvents find;
                find.AddEvtType(ET_BARLINE);
                find.Apply(before);
                for (POSITION b = find.GetEvents().GetHeadPosition(); b;) {
                    auto* barline = static_cast<ECBarline*>(find.GetEvents().GetNext(b));
                    if (barline->GetBarlinePos() == AT_BARLINE)
                        barline->SetBarlineType(BARLINE_KEY_CHANGE);
                }
            }
        }
        // pos is null only after the last measure of this system, and a null m_posNextSystem means
        // no system follows. Together they give the final style, which then overrides any
        // key-change style.
        if (!pos && !m_posNextSystem)
            style = BARLINE_FINAL;
        addBarline(column, style, AT_BARLINE);
    }
}

// Attaches one ECBrac, identified by index and table, to the first measure for the staves
// firstStaff to lastStaff, then sizes and places it. Plain groups draw nothing and return at once.
void CPagenate::AddGroup(ECConductorMeasure* first, int secondary, BYTE style, int firstStaff, int lastStaff,
                         int index) {
    ECPerformance* performance = GetBaseEvent();
    DCctConductorMeasure* column = ColumnDisplay(first);
    if (style == GROUP_PLAIN || !performance || !column)
        return;
    auto* brac = new ECBrac;
    brac->SetGroupID(static_cast<unsigned char>(index), secondary);
    {
        std::lock_guard lock(performance->GetLock());
        if (!first->AddChild(brac, 1))
            return;
    }
    auto* display = dynamic_cast<DCctBrac*>(brac->GetData(DK_NOTATION, 1));
    if (!display)
        return;
    // The height covers the group's staves and is set before the size pass, which supplies the
    // width read below.
    const int height = column->GetHeightOfStaves(firstStaff, lastStaff);
    display->SetHeight(height);
    brac->SetBracType(style == GROUP_BRACE ? 1 : 0);
    {
        // The device context is prepared before the lock is taken, so the lock is held only while
        // sizing.
        std::unique_ptr<CDC> dc = MakePreparedDC();
        std::lock_guard lock(performance->GetLock());
        ACSetSize size;
        size.SetDC(dc.get());
        size.Apply(brac);
    }
    const int w = display->GetWidth();
    const int top = column->GetYOffsetForMeasure(firstStaff);
    // For example, with width 10 a brace sits at x -5 with its top on the first staff, while a
    // bracket sits at x -10 and is raised by half its height. A secondary group doubles x, moving
    // -10 to -20, further left.
    int x = style == GROUP_BRACE ? -w / 2 : -w;
    const int y = style == GROUP_BRACE ? top : top - height / 2;
    if (secondary)
        x *= 2;
    display->SetPosition(x, y);
    display->SetPositionDirty(0);
}

// For each measure in list that has a display, end barlines are moved to that display's barline x
// and start barlines to x zero.
void CPagenate::PositionBarlines(MCEventList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        ECBase* column = list.GetNext(pos);
        DCctConductorMeasure* display = ColumnDisplay(column);
        if (!display)
            continue;
        ACFindEvents find;
        find.AddEvtType(ET_BARLINE);
        find.Apply(column);
        for (POSITION b = find.GetEvents().GetHeadPosition(); b;) {
            auto* barline = static_cast<ECBarline*>(find.GetEvents().GetNext(b));
            if (auto* barlineDisplay = dynamic_cast<DCctBase*>(barline->GetData(DK_NOTATION, 0)))
                barlineDisplay->SetX(barline->GetBarlinePos() == AT_BARLINE ? display->GetBarlineX() : 0);
        }
    }
}
