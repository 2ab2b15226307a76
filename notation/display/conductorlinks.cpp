// The conductor-level display objects as the barline, meter and repeat bars
// read them.
#include "notation/display/conductorlinks.h"

#include "model/conductorstaff.h"
#include "model/event.h"
#include "model/group.h"
#include "model/time.h"
#include "notation/display/conductor.h"
#include "notation/display/conductormeasure.h"
#include "notation/layout/staffruler.h"

// Reads layout facts off the conductor-level display objects for code that draws barlines, meters
// and repeat bars. Each helper takes an event's notation display at index 0, downcasts it, and
// gives false or null when either is missing. GetGroupSpans combines the other helpers: it takes
// the system record at a time and the staff ruler, and turns each primary group in use into one
// vertical span for each run of its staves on one page.
bool GetConductorMeasureLayout(ECConductorMeasure* measure, ConductorMeasureLayout& layout) {
    auto* display = measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    if (!display)
        return false;
    layout.barlineX = display->GetBarlineX();
    layout.staffHeight = display->GetTopToBottomStaffHeight();
    layout.firstStaffOffset = display->GetYOffsetForMeasure(1);
    layout.meterX = display->GetRuler().GetPrologX(MCRuler::PROLOG_METER);
    return true;
}

const MCStaffRuler* GetStaffRulerOf(ECConductorStaff* staff) {
    auto* display = staff ? dynamic_cast<DCctConductorStaff*>(staff->GetData(DK_NOTATION, 0)) : nullptr;
    return display ? &display->GetRuler() : nullptr;
}

const MCSystemStaves* GetSystemStavesAt(ECConductorStaff* staff, const MCTime& time) {
    // Index 0 asks for the conductor measure at `time`, and it is that measure's display that
    // carries the system record.
    ECBase* column = staff ? staff->GetMeasure(0, time, 0, 1) : nullptr;
    auto* display = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 0)) : nullptr;
    return display ? display->GetSystemStaves() : nullptr;
}

std::vector<StaffSpan> GetGroupSpans(ECConductorStaff* staff, const MCStaffRuler& staffRuler, const MCTime& time) {
    std::vector<StaffSpan> spans;
    const MCSystemStaves* system = GetSystemStavesAt(staff, time);
    const int lastShown = staffRuler.GetLastShownStaff();
    for (const MCGroup::tag_group& group : staff->GetGroup()->GetPrimaryGroup()) {
        if (!group.IsInUse())
            continue;   // a free slot
        const int first = group.GetFirst();
        const int last = group.GetLast();
        // Ruler staves count from 0 and groups count from 1, so lastShown + 1 is the last shown
        // staff's number. The first group that starts past it ends the walk, and later groups are
        // not examined.
        if (lastShown + 1 < first)
            break;
        // A group broken over pages is a span on each.
        for (const auto& [upper, lower] : staffRuler.RunsOnOnePage(first - 1, last - 1, system)) {
            // lower + 1 turns the ruler's 0-based staff back into the column's track number.
            DCctBase* bottom = NotationDisplayOf(staff->GetMeasure(lower + 1, time, 0, 1));
            if (!bottom)
                continue;
            const int top = staffRuler.GetStaffY(upper, system);
            // y falls going down, so top minus the lower staff's y is the gap between their top
            // lines, and the lower measure's height is added to reach its bottom. For example, top
            // 0, lower y -300 and height 40 give a length of 340.
            spans.push_back({top, top - staffRuler.GetStaffY(lower, system) + bottom->GetHeight()});
        }
    }
    return spans;
}
