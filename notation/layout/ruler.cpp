// MCRuler: construction, the marks of group 0 and their template table, meter
// and resolution changes, and the borrowed (tuplet) groups. Prologue,
// postlogue and the queries are in rulerquery.cpp.
#include "notation/layout/ruler.h"

#include "model/meter.h"
#include "notation/layout/borrowedmeter.h"
#include "notation/layout/digits.h"

#include <algorithm>

// Shared by every ruler: each entry is a built group 0 with its prolog slots and widths, keyed by
// numerator, denominator, resolution and division unit. AddToTemplate appends entries and
// CopyTemplate reads them.
std::vector<MCRuler::RulerTemplate> MCRuler::s_template;

namespace {
NoteheadMetrics ZeroMetrics() { return {}; }
// The source is never empty: until a caller installs one, the ruler reads value-initialized
// metrics.
NoteheadMetricsSource g_metricsSource = ZeroMetrics;
}  // namespace

// An empty source falls back to the zero metrics. The previous source is returned so that a
// caller, such as a test, can put it back.
NoteheadMetricsSource SetNoteheadMetricsSource(NoteheadMetricsSource source) {
    NoteheadMetricsSource previous = g_metricsSource;
    g_metricsSource = source ? source : ZeroMetrics;
    return previous;
}

// Asks the installed source each time; nothing is cached here.
NoteheadMetrics GetRulerNoteheadMetrics() {
    return g_metricsSource();
}

// The group's end tick: one mark step past the last mark.
int MCRuler::EndTick(const RulerGroup& group) {
    // An empty group ends at tick 0.
    if (group.marks.empty())
        return 0;
    // _CreateDivMarks puts the first mark at tick 0, so the second mark's tick is the step. A lone
    // mark steps by the group's resolution. For example, marks at 0, 64 … 960 end at 1024.
    const int step = group.marks.size() > 1 ? group.marks[1].tick : group.resolution;
    return group.marks.back().tick + step;
}

// ---- construction and reset -------------------------------------------------------

MCRuler::MCRuler() {
    // The constructor spaces marks a quarter of a notehead apart. The width is the prolog's end
    // plus three noteheads.
    const int w = GetNoteheadWidth();
    ResetSlots(m_prolog, 4);
    m_divisionUnit = static_cast<short>(w / 4);
    m_width = m_prolog[PROLOG_END].x + 3 * w;
}

// Only the members AssignLayout copies come from `other`; the rest keep their own initial values.
MCRuler::MCRuler(const MCRuler& other) {
    AssignLayout(other);
}

MCRuler& MCRuler::operator=(const MCRuler& other) {
    if (this != &other)
        AssignLayout(other);
    return *this;
}

MCRuler::~MCRuler() = default;

void MCRuler::Serialize(CArchive&) {}

// Copies the groups, prolog slots, division unit, borrowed multiple and both widths. It does not
// copy the postlog, the clef group, the flags, the active group or the collapse count.
void MCRuler::AssignLayout(const MCRuler& other) {
    m_groups = other.m_groups;
    std::copy(std::begin(other.m_prolog), std::end(other.m_prolog), m_prolog);
    m_divisionUnit = other.m_divisionUnit;
    m_borrowedMultiple = other.m_borrowedMultiple;
    m_width = other.m_width;
    m_minimumWidth = other.m_minimumWidth;
}

// Each slot gets its own index and half a notehead width. With a 300-unit notehead, every slot
// holds 150.
void MCRuler::ResetSlots(PrologDiv* slots, int count) {
    const short half = static_cast<short>(GetNoteheadWidth() / 2);
    for (int i = 0; i < count; ++i)
        slots[i] = PrologDiv{static_cast<BYTE>(i), half, 0};
}

// Back to an empty ruler: no groups, no postlog or clef group, and flags set to kEmpty and kDirty.
// The division unit here is half a notehead, and both widths are the prolog's end plus three
// noteheads.
void MCRuler::ReInitRuler() {
    const int w = GetNoteheadWidth();
    m_groups.clear();
    ResetSlots(m_prolog, 4);
    m_divisionUnit = static_cast<short>(w / 2);
    m_borrowedMultiple = 1;
    m_width = m_minimumWidth = m_prolog[PROLOG_END].x + 3 * w;
    m_postlog.reset();
    m_clefGroup.reset();
    m_flags = kEmpty | kDirty;
    m_collapseCount = 0;
}

// Keeps every group's marks and ticks but drops their markings and spacing. Group 0 is respaced
// evenly by the division unit, and each borrowed group is laid over it again. A ruler without
// groups is left untouched.
void MCRuler::ResetRuler() {
    if (m_groups.empty())
        return;
    ResetSlots(m_prolog, 4);
    RulerGroup& main = m_groups[0];
    for (size_t i = 0; i < main.marks.size(); ++i) {
        main.marks[i].x = static_cast<int>(i) * m_divisionUnit;
        main.marks[i].ClearMarking();
    }
    // Width is the last mark's x plus one unit. With 16 marks and a unit of 75, the last x is 1125
    // and the width is 1200.
    main.width = (main.marks.empty() ? 0 : main.marks.back().x) + m_divisionUnit;
    m_width = m_prolog[PROLOG_END].x + main.width;
    m_clefGroup.reset();
    for (size_t g = 1; g < m_groups.size(); ++g) {
        RulerGroup& group = m_groups[g];
        if (group.marks.empty())
            continue;
        for (RulerDiv& mark : group.marks)
            mark.ClearMarking();
        // PrepareForUpdateBorrowed fills these in. If they come back zero, UpdateBorrowedGroup
        // returns and the marks keep their old x.
        WORD L = 0, e = 0, f = 0;
        PrepareForUpdateBorrowed(group, L, e, f);
        UpdateBorrowedGroup(group, L, e, f, 0);
        // Laid out over group 0, the group ends where it does. The end it
        // had would otherwise grow with every mediation the measure goes
        // through, until the measure's marks are scaled to a width's limit.
        group.width = main.width;
    }
    m_flags |= kEmpty | kDirty;
}

void MCRuler::ResetProlog() {
    // Only the prolog's growth or shrinkage is added to the width, so the space after the prolog
    // stays the same.
    const int before = m_prolog[PROLOG_END].x;
    ResetSlots(m_prolog, 4);
    m_width += m_prolog[PROLOG_END].x - before;
}

// ---- group lookup ------------------------------------------------------------------

MCRuler::RulerGroup* MCRuler::FindPulseGroup(WORD pulse) {
    // ACTIVE_GROUP selects the active group, or gives null when that index is past the end.
    // Otherwise the first group with the pulse wins.
    if (pulse == ACTIVE_GROUP)
        return m_activeGroup < m_groups.size() ? &m_groups[m_activeGroup] : nullptr;
    for (RulerGroup& group : m_groups)
        if (group.pulse == pulse)
            return &group;
    return nullptr;
}

// Unlike FindPulseGroup, a pulse that no group has gives 0 (group 0), not a failure. The active
// index is returned unchecked.
int MCRuler::FindPulseGroupIndex(WORD pulse) {
    if (pulse == ACTIVE_GROUP)
        return m_activeGroup;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].pulse == pulse)
            return static_cast<int>(i);
    return 0;
}

// ---- group 0 and the template table --------------------------------------------------

void MCRuler::CreateDivMarks(ECMeter* meter, WORD resolution) {
    // Builds group 0 only when it has no marks yet; a null meter changes nothing.
    if (!meter || (!m_groups.empty() && !m_groups[0].marks.empty()))
        return;
    // Groups after the first are discarded here.
    m_groups.resize(1);
    RulerGroup& main = m_groups[0];
    main.pulse = main.basePulse = GetPulse(meter);
    main.resolution = resolution;
    // A grid must divide its pulse: 48 in a 256-tick pulse becomes 16.
    if (resolution != 0 && main.pulse % resolution != 0)
        main.resolution = GreatestCommonDivisor(main.pulse, resolution);
    int index = 0;
    // A table entry with the same meter, resolution and division unit is copied instead of built.
    // A ruler with a different unit builds its own.
    if (TemplateExists(meter, main.resolution, index)) {
        CopyTemplate(index);
        return;
    }
    _CreateDivMarks(meter, main.resolution, main.marks);
    InitDivPositions(main);
    // Group 0 ends one unit past its last mark, as InitDivPositions spaces them.
    main.width = static_cast<int>(main.marks.size()) * m_divisionUnit;
    m_width = m_minimumWidth = m_prolog[PROLOG_END].x + main.width;
    AddToTemplate(meter, main.resolution);
}

void MCRuler::_CreateDivMarks(ECMeter* meter, WORD resolution, std::vector<RulerDiv>& marks) {
    if (!meter || resolution == 0)
        return;
    // An empty array is sized to the pulse's ticks over the resolution, times the numerator. For a
    // meter with a 256-tick pulse, a numerator of 4 and a resolution of 64, that gives 4 × 4 = 16
    // marks.
    if (marks.empty())
        marks.resize(meter->GetPulseTicks(256) / resolution * meter->GetNumerator());
    size_t index = 0;
    int tick = 0;
    for (int stress = 0; stress < meter->GetStressPulsesPerMeasure(); ++stress) {
        const int ticks = meter->GetStressTicks(stress, 256);
        const int pulses = meter->GetPulsesPerStress(stress);
        // A stress without pulses, or a pulse too short for one grid step, ends the filling. The
        // marks not yet reached keep their values.
        if (pulses == 0)
            return;
        // Marks per pulse, then the tick step between them. A 256-tick stress of one pulse at
        // resolution 64 gives 4 marks, 64 ticks apart.
        const int perPulse = ticks / pulses / resolution;
        if (perPulse == 0)
            return;
        const int step = ticks / pulses / perPulse;
        for (int pulse = 0; pulse < pulses; ++pulse) {
            for (int m = 0; m < perPulse; ++m) {
                // A meter whose stresses outlast numerator x pulse (a composite
                // of mixed denominators) stops at the array's end.
                if (index >= marks.size())
                    return;
                RulerDiv& mark = marks[index++];
                // Level 0 is the first mark of a stress, 1 the first mark of its later pulses, and
                // 2 the marks between.
                mark.SetLevel(m != 0 ? 2 : pulse == 0 ? 0 : 1);
                mark.tick = static_cast<short>(tick);
                tick += step;
            }
        }
    }
}

// Even spacing by the division unit, each mark reaching one unit to its right.
void MCRuler::InitDivPositions(RulerGroup& group) {
    for (size_t i = 0; i < group.marks.size(); ++i) {
        group.marks[i].x = static_cast<int>(i) * m_divisionUnit;
        group.marks[i].SetRightExtent(m_divisionUnit);
    }
}

// A linear search that takes the first match; `index` is written only on a hit.
bool MCRuler::TemplateExists(ECMeter* meter, WORD resolution, int& index) const {
    for (size_t i = 0; i < s_template.size(); ++i) {
        const RulerTemplate& t = s_template[i];
        if (t.numerator == meter->GetNumerator() && t.denominator == meter->GetDenominator() &&
            t.resolution == resolution && t.divisionUnit == m_divisionUnit) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// `index` must come from TemplateExists. Group 0's marks, the prolog slots and the ruler's widths
// are all overwritten.
void MCRuler::CopyTemplate(int index) {
    const RulerTemplate& t = s_template[index];
    RulerGroup& main = m_groups[0];
    main.marks = t.marks;
    std::copy(std::begin(t.prolog), std::end(t.prolog), m_prolog);
    m_divisionUnit = t.divisionUnit;
    m_borrowedMultiple = t.borrowedMultiple;
    m_width = t.width;
    m_minimumWidth = t.minimumWidth;
    // The table does not keep the group's width; it is what building gives,
    // so a ruler from the table spaces exactly as the one that filled it.
    main.width = static_cast<int>(main.marks.size()) * m_divisionUnit;
}

// Snapshots group 0 as just built, under the meter's numerator and denominator and the given
// resolution.
void MCRuler::AddToTemplate(ECMeter* meter, WORD resolution) {
    // The table is indexed by a byte: past 255 entries rulers are built each time.
    if (s_template.size() >= MAX_TEMPLATES)
        return;
    RulerTemplate t;
    t.marks = m_groups[0].marks;
    std::copy(std::begin(m_prolog), std::end(m_prolog), t.prolog);
    t.divisionUnit = m_divisionUnit;
    t.borrowedMultiple = m_borrowedMultiple;
    t.width = m_width;
    t.minimumWidth = m_minimumWidth;
    t.numerator = meter->GetNumerator();
    t.denominator = meter->GetDenominator();
    t.resolution = resolution;
    s_template.push_back(std::move(t));
}

int MCRuler::GetTemplateCount() {
    return static_cast<int>(s_template.size());
}

// ---- meter and resolution ------------------------------------------------------------

MCRuler::WORD MCRuler::GetPulse(ECMeter* meter) {
    // A null meter has no pulse. Ticks are taken at 256 per quarter-level unit throughout, as the
    // meter's calls are given 256.
    if (!meter)
        return 0;
    switch (meter->GetMeterType()) {
    case 0:
    case 1:
    case 2: {
        // The first stress shared among its pulses. A stress of 384 ticks with 3 pulses gives 128;
        // a stress without pulses gives 0.
        const int pulses = meter->GetPulsesPerStress(0);
        return pulses ? static_cast<WORD>(meter->GetStressTicks(0, 256) / pulses) : 0;
    }
    case 3:
        return meter->GetStressTicks(0, 256);
    case 4:
    case 5:
        return meter->GetPulseTicks(256);
    // The stress length when every stress is equally long, otherwise the meter's pulse. A meter
    // without stresses also falls back to its pulse.
    case 6: {
        const int count = meter->GetStressPulsesPerMeasure();
        const WORD first = meter->GetStressTicks(0, 256);
        for (int i = 1; i < count; ++i)
            if (meter->GetStressTicks(i, 256) != first)
                return meter->GetPulseTicks(256);
        return count ? first : meter->GetPulseTicks(256);
    }
    default:
        return 256;
    }
}

// A ruler without groups counts as matching. Otherwise the pulse must match and group 0 must have
// as many marks as _CreateDivMarks would size for this meter at its resolution.
int MCRuler::IsMeterSame(ECMeter* meter) {
    if (m_groups.empty())
        return 1;
    const RulerGroup& main = m_groups[0];
    if (main.resolution == 0 || main.pulse != GetPulse(meter))
        return 0;
    return main.marks.size() == size_t(meter->GetNumerator()) * (meter->GetPulseTicks(256) / main.resolution);
}

// All marks are cleared first, so CreateDivMarks below rebuilds group 0 rather than returning
// early.
void MCRuler::ChangeMeter(ECMeter* meter, int keep) {
    const WORD pulse = GetPulse(meter);
    for (RulerGroup& group : m_groups)
        group.marks.clear();
    ResetProlog();
    if (!m_groups.empty()) {
        const WORD oldBase = m_groups[0].basePulse;
        if (keep == 1 && oldBase != 0) {
            for (RulerGroup& group : m_groups) {
                // With `keep` set to 1, every group's pulse follows the base pulse's change in
                // proportion. With an old base of 256 and a new one of 384, a borrowed pulse of
                // 192 becomes 192 × 384 / 256 = 288.
                group.pulse = static_cast<WORD>(group.pulse * pulse / oldBase);
                group.basePulse = pulse;
                if (group.resolution != 0 && group.pulse % group.resolution != 0)
                    group.resolution = GreatestCommonDivisor(group.pulse, group.resolution);
            }
        } else {
            m_groups[0].pulse = m_groups[0].basePulse = pulse;
        }
    }
    // A ruler without groups starts at resolution 64.
    CreateDivMarks(meter, m_groups.empty() ? 64 : m_groups[0].resolution);
}

void MCRuler::SetResolution(WORD resolution, WORD pulse) {
    RulerGroup* group = FindPulseGroup(pulse);
    // Does nothing for an unknown pulse, an unchanged resolution, or a zero resolution, whether
    // old or new.
    if (!group || group->resolution == resolution || resolution == 0 || group->resolution == 0)
        return;
    const int r = group->resolution;
    const int oldCount = static_cast<int>(group->marks.size());
    // The mark count scales inversely with the grid. For 16 marks at 64, 128 gives 8 marks and 32
    // gives 32.
    const int newCount = oldCount * r / resolution;
    std::vector<RulerDiv>& marks = group->marks;
    if (r < resolution) {
        // Coarser: keep every (resolution / r)th mark.
        const int step = resolution / r;
        for (int c = 0; c < newCount && c * step < oldCount; ++c)
            marks[c] = marks[c * step];
        marks.resize(newCount);
    } else {
        // Finer: k new marks for each old one, the inserted ones spread
        // between their old neighbours (after the last, towards the measure end).
        const int k = r / resolution;
        std::vector<RulerDiv> finer(newCount);
        const int end = GetMarksEnd();
        for (int d = 0; d < oldCount; ++d) {
            if (k * d < newCount)
                finer[k * d] = marks[d];
            const int from = marks[d].x;
            const int to = d + 1 < oldCount ? marks[d + 1].x : end;
            for (int e = k * d + 1; e < k * (d + 1) && e < newCount; ++e) {
                RulerDiv& mark = finer[e];
                mark.x = from + Scale(e % k, k, to - from);
                mark.tick = static_cast<short>(e * resolution);
                mark.SetLevel(2);
            }
        }
        marks = std::move(finer);
    }
    group->resolution = resolution;
}

MCRuler::WORD MCRuler::GetResolution(WORD pulse) {
    const RulerGroup* group = FindPulseGroup(pulse);
    // A pulse without a group reads as 64.
    return group ? group->resolution : 64;
}

// A pulse of 0 or one no group has makes group 0 active.
void MCRuler::SetActiveRuler(WORD pulse) {
    m_activeGroup = 0;
    if (pulse == 0)
        return;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].pulse == pulse) {
            m_activeGroup = static_cast<BYTE>(i);
            return;
        }
    }
}

// ---- borrowed groups -------------------------------------------------------------------

MCRuler::WORD MCRuler::GetBorrowedPulse(ECMeter* meter, int count) {
    if (m_groups.empty() || !meter)
        return 0;
    // With q = 2 and group 0's pulse of 256, a count of 3 gives 3 × 256 / 2 = 384. In a compound
    // meter, with q = 2 and a pulse of 384, a count of 2 gives 2 × 384 / 3 = 256.
    const int q = HighestPowerOfTwo(count, 0);
    // In a compound meter the pulse is a dotted value: q notes fill a third of it.
    const int divisor = meter->GetMeterType() == 3 ? 3 * (q / 2) : q;
    if (divisor == 0)
        return 0;
    return static_cast<WORD>(count * m_groups[0].pulse / divisor);
}

void MCRuler::AddBorrowedDivMarks(ECMeter* meter, int count, WORD resolution) {
    if (m_groups.empty())
        return;
    const WORD pulse = GetBorrowedPulse(meter, count);
    const WORD base = m_groups[0].pulse;
    // When group 0's grid is finer than the one asked for, half the asked resolution is passed on.
    const WORD passed = m_groups[0].resolution < resolution ? static_cast<WORD>(resolution / 2) : resolution;
    AddBorrowedDivMarks(meter, pulse, base, passed);
}

void MCRuler::AddBorrowedDivMarks(ECMeter* meter, WORD pulse, WORD base, WORD resolution) {
    if (m_groups.empty() || !meter || pulse == 0 || resolution == 0)
        return;
    // A group with this pulse already present only takes the new resolution; no second group is
    // added.
    if (RulerGroup* existing = FindPulseGroup(pulse)) {
        if (existing->resolution != resolution)
            SetResolution(resolution, pulse);
        return;
    }
    // Double the pulse with its base until the grid divides it; a grid with an
    // odd factor the pulse lacks never does, and adds no group.
    int d = pulse, e = base;
    // For a pulse of 384, a base of 256 and a grid of 256: 384 is not a multiple, so they double
    // to 768 and 512, and 768 is.
    while (d % resolution != 0) {
        d *= 2;
        e *= 2;
        if (d > 0xFFFF)
            return;
    }
    ECMeter borrowed;
    if (!MakeBorrowedMeter(meter, &borrowed, e, d, resolution, -1))
        return;
    const int f = borrowed.GetDenominator();
    if (f == 0)
        return;
    // The grid is the base group's resolution, no coarser than 1024 over the borrowed meter's
    // denominator.
    int g = GetResolution(base);
    g = std::min(g, 1024 / f);
    const int h0 = m_groups[0].resolution;
    if (g == 0 || h0 == 0)
        return;
    const int l = (pulse % g == 0 ? pulse : d) / g;   // marks per borrowed pulse
    const int h = base / h0;                          // marks of group 0 per pulse
    if (h == 0)
        return;
    // The borrowed multiple becomes a common multiple of itself, h and l. UpdateBorrowedGroup
    // measures both grids in these units.
    m_borrowedMultiple = static_cast<short>(
        LeastCommonMultiple(LeastCommonMultiple(m_borrowedMultiple, h), LeastCommonMultiple(m_borrowedMultiple, l)));
    RulerGroup added;
    added.pulse = pulse;
    added.basePulse = base;
    added.resolution = static_cast<WORD>(g);
    // l marks for each of group 0's pulses, counted as its marks over h.
    added.marks.resize(l * m_groups[0].marks.size() / h);
    _CreateDivMarks(&borrowed, added.resolution, added.marks);
    m_groups.push_back(std::move(added));
    UpdateBorrowedGroup(m_groups.back(), m_borrowedMultiple, h, l, 0);
    // The group was built on grid g; the requested grid is applied afterwards.
    if (resolution != g)
        SetResolution(resolution, pulse);
}

// In common units, group 0's mark i sits at stepMain × i and own mark j at stepOwn × j. Each own
// mark goes between the two group 0 marks around it. With L = 12, e = 4 and f = 3, stepMain is 3
// and stepOwn is 4. Mark 1 (at 4) falls between main marks 1 and 2, one third along by Scale(1, 3,
// …). Mark 2 (at 8) falls between 2 and 3, two thirds along. The scan starts at group 0's mark
// `start`.
void MCRuler::UpdateBorrowedGroup(RulerGroup& group, WORD L, WORD e, WORD f, WORD start) {
    if (e == 0 || f == 0 || m_groups.empty())
        return;
    const std::vector<RulerDiv>& main = m_groups[0].marks;
    const int stepMain = L / e;    // group 0's marks, in common units
    const int stepOwn = L / f;     // the borrowed marks, in common units
    if (stepMain == 0)
        return;
    std::vector<RulerDiv>& marks = group.marks;
    const int count = static_cast<int>(marks.size());
    int j = 0;
    for (size_t i = start; i < main.size() && j < count; ++i) {
        const int previous = i > 0 ? main[i - 1].x : 0;
        // A group 0 mark at x 0 pins the next own mark to x 0 and tick 0.
        if (main[i].x == 0) {
            marks[j].x = 0;
            marks[j].tick = 0;
            ++j;
            continue;
        }
        for (; j < count && stepOwn * j < stepMain * static_cast<int>(i); ++j) {
            marks[j].x = previous + Scale(stepOwn * j % stepMain, stepMain, main[i].x - previous);
            marks[j].tick = static_cast<short>(j * group.resolution);
        }
    }
    if (main.empty())
        return;
    // Past group 0's last mark the rest run on towards the measure end.
    const int last = static_cast<int>(main.size()) - 1;
    const int from = main[last].x;
    const int end = GetMarksEnd();
    for (; j < count; ++j) {
        marks[j].x = from + Scale(stepOwn * j - stepMain * last, stepMain, end - from);
        marks[j].tick = static_cast<short>(j * group.resolution);
    }
}

// The counts are doubled by c until c pulses hold whole grid steps. f is own marks per c pulses, e
// is group 0's marks per c base pulses, and L is their common multiple. For a pulse of 384 at grid
// 128, over a base of 256 at grid 64: f = 3, e = 4, L = 12, and 16 marks of group 0 give 12 own
// marks. All three stay 0 on a zero grid or overflow.
void MCRuler::PrepareForUpdateBorrowed(RulerGroup& group, WORD& L, WORD& e, WORD& f) {
    L = e = f = 0;
    if (group.resolution == 0 || m_groups.empty() || m_groups[0].resolution == 0)
        return;
    int c = 1;
    while (c * group.pulse % group.resolution != 0) {
        c *= 2;
        if (c * group.pulse > 0xFFFF)
            return;
    }
    f = static_cast<WORD>(c * group.pulse / group.resolution);
    e = static_cast<WORD>(c * (group.basePulse / m_groups[0].resolution));
    L = LeastCommonMultiple(f, e);
    if (e != 0)
        group.marks.resize(m_groups[0].marks.size() * f / e);
}

// Only the first borrowed group with the pulse is removed. The borrowed multiple is recomputed
// over the groups left as the common multiple of pulse over resolution. A group with grid 0 leaves
// the old multiple in place.
void MCRuler::RemoveBorrowedDivMarks(WORD pulse) {
    // Group 0 is the meter's own and is never removed here.
    for (size_t i = 1; i < m_groups.size(); ++i) {
        if (m_groups[i].pulse != pulse)
            continue;
        m_groups.erase(m_groups.begin() + static_cast<long>(i));
        if (m_activeGroup >= m_groups.size())
            m_activeGroup = 0;
        WORD multiple = 1;
        for (const RulerGroup& group : m_groups) {
            if (group.resolution == 0)
                return;
            multiple = LeastCommonMultiple(multiple, static_cast<WORD>(group.pulse / group.resolution));
        }
        m_borrowedMultiple = static_cast<short>(multiple);
        return;
    }
}

// ---- arithmetic ---------------------------------------------------------------------------

int MCRuler::Scale(int a, int b, int c) {
    // Delegates to ScaleValue.
    return ScaleValue(a, b, c);
}

// Euclid's algorithm: 256 and 48 leave 16, and 48 and 16 leave 0, giving 16. Any value with 0
// gives that value.
MCRuler::WORD MCRuler::GreatestCommonDivisor(WORD a, WORD b) {
    while (b != 0) {
        const WORD r = a % b;
        a = b;
        b = r;
    }
    return a;
}

MCRuler::WORD MCRuler::LeastCommonMultiple(WORD a, WORD b) {
    const WORD gcd = GreatestCommonDivisor(a, b);
    // Both zero gives 1. The least common multiple of 4 and 3 is 12.
    return gcd == 0 ? 1 : static_cast<WORD>(a * b / gcd);
}
