/*
 * Keeps the vertical layout of a system's staves. Init and Update size the per-staff spacing
 * records and shown flags from the conductor's staff count. SetDisplay and SetStaffShown choose
 * which staves are drawn. GetSystem hands out per-system records in order, and FindSystem searches
 * the ones in use. Text levels are stored in paper units and converted with m_unitsPerInch
 * whenever they are read.
 */
#include "notation/layout/staffruler.h"

#include "model/conductor.h"
#include "notation/layout/pagelayout.h"
#include "platform/gdi/dc.h"

#include <algorithm>

MCStaffRuler::MCStaffRuler() {
    InitTextLevels();
}

MCStaffRuler::~MCStaffRuler() = default;

// ---- staves ----------------------------------------------------------------------------------

void MCStaffRuler::Init(ECConductor* conductor) {
    // A null conductor sizes the ruler to no staves.
    Init(conductor ? conductor->GetMaxTrackNumber(TRACK_STAFF) : 0);
}

void MCStaffRuler::Init(int staffCount) {
    const size_t count = static_cast<size_t>(std::max(staffCount, 0));
    m_staves.resize(count);
    // Every staff becomes shown, but m_singleStaff is left as it was, so a later Update still
    // hides added staves if single-staff display was on.
    m_shown.assign(count, 1);
}

void MCStaffRuler::Update(ECConductor* conductor) {
    Update(conductor ? conductor->GetMaxTrackNumber(TRACK_STAFF) : 0);
}

void MCStaffRuler::Update(int staffCount) {
    const size_t count = static_cast<size_t>(std::max(staffCount, 0));
    // resize keeps the existing records; added ones are zero.
    m_staves.resize(count);
    // While one staff is displayed alone a new staff stays out of sight.
    m_shown.resize(count, m_singleStaff ? 0 : 1);
}

int MCStaffRuler::GetStaffY(int i, const MCSystemStaves* system) const {
    return system && i >= 0 && i < system->StaffCount() ? system->staffY[static_cast<size_t>(i)] : GetStaffY(i);
}

int MCStaffRuler::IsNewPage(int i, const MCSystemStaves* system) const {
    return system && i >= 0 && i < system->StaffCount() ? system->newPage[static_cast<size_t>(i)] : IsNewPage(i);
}

// Each break starts a new run and closes the previous one. Example: first 0, last 3, break at 2
// gives (0,3), then (0,1) and (2,3). A break flag on `first` itself is never read.
std::vector<std::pair<int, int>> MCStaffRuler::RunsOnOnePage(int first, int last, const MCSystemStaves* system) const {
    std::vector<std::pair<int, int>> runs;
    if (last < first)
        return runs;
    runs.emplace_back(first, last);
    for (int i = first + 1; i <= last; ++i) {
        if (IsNewPage(i, system)) {
            runs.back().second = i - 1;
            runs.emplace_back(i, last);
        }
    }
    return runs;
}

void MCStaffRuler::SetDisplay(int n) {
    if (n == 0) {
        std::fill(m_shown.begin(), m_shown.end(), BYTE{1});
        m_singleStaff = 0;
    } else if (n > 0) {
        for (size_t i = 0; i < m_shown.size(); ++i)
            m_shown[i] = static_cast<int>(i) + 1 == n;
        m_singleStaff = 1;
    }
}

void MCStaffRuler::SetStaffShown(int i, BYTE shown) {
    if (i >= 0 && i < GetStaffCount())
        m_shown[i] = shown;
}

int MCStaffRuler::IsStaffShown(int i) const {
    return i >= 0 && i < GetStaffCount() && m_shown[i] != 0;
}

int MCStaffRuler::GetShownStaffCount() const {
    return static_cast<int>(std::count_if(m_shown.begin(), m_shown.end(), [](BYTE b) { return b != 0; }));
}

int MCStaffRuler::GetLastShownStaff() const {
    // The loop stops before index 0, so 0 is returned whether or not staff 0 is shown.
    for (int i = GetStaffCount() - 1; i > 0; --i)
        if (m_shown[i])
            return i;
    return 0;
}

// The member pointer lets one range-checked setter serve every StaffSpacing field.
void MCStaffRuler::Set(int i, int StaffSpacing::*field, int v) {
    if (i >= 0 && i < static_cast<int>(m_staves.size()))
        m_staves[i].*field = v;
}

int MCStaffRuler::Get(int i, int StaffSpacing::*field) const {
    return i >= 0 && i < static_cast<int>(m_staves.size()) ? m_staves[i].*field : 0;
}

// ---- systems -----------------------------------------------------------------------------------

MCStaffRuler::SystemInfo& MCStaffRuler::GetSystem(int n) {
    n = std::max(n, 0);
    // Example: with size 5, asking for system 7 grows the array to 10 and marks 8 in use. Asking
    // for an earlier system never lowers the count in use.
    if (n >= m_systemsUsed) {
        // Systems are asked for in order; the array keeps the records of an
        // earlier layout for reuse and grows five at a time.
        while (static_cast<int>(m_systems.size()) <= n)
            m_systems.resize(m_systems.size() + 5);
        m_systemsUsed = n + 1;
    }
    return m_systems[n];
}

int MCStaffRuler::FindSystem(int y) const {
    for (int i = 0; i < m_systemsUsed; ++i)
        if (m_systems[i].y <= y)
            return i;
    return 0;
}

// ---- text levels ---------------------------------------------------------------------------------

void MCStaffRuler::InitTextLevels() {
    const MCPageLayout& layout = MCPageLayout::GetPageLayout();
    const int top = layout.GetPaperRect().top;
    m_textLevels[0] = layout.GetPrintableRect().top;
    for (int n = 1; n <= 3; ++n)
        m_textLevels[n] = top - (top + DEFAULT_HEIGHT) / 4;
    for (int n = 4; n < TEXT_LEVELS; ++n)
        m_textLevels[n] = -DEFAULT_HEIGHT;
}

void MCStaffRuler::SetUnitsPerInch(int unitsPerInch) {
    if (unitsPerInch > 0)
        m_unitsPerInch = unitsPerInch;
}

int MCStaffRuler::GetTextLevel(int n) const {
    // Levels are kept on paper, so each read scales them by the current units per inch.
    return n >= 0 && n < TEXT_LEVELS ? MCPageLayout::ToLayoutUnits(m_textLevels[n], m_unitsPerInch) : 0;
}

void MCStaffRuler::AdjustTextLevels(BYTE n, int height) {
    // The levels stand in three groups, 0-3, 4-6 and 6-7; moving one moves the
    // rest of its group with it.
    int last = 0;
    // n of 3, or 7 and up, belongs to no group with a later level, so nothing moves.
    if (n <= 2)
        last = 3;
    else if (n == 4 || n == 5)
        last = 6;
    else if (n == 6)
        last = 7;
    else
        return;
    // height arrives in layout units; it is scaled back to paper units to match the stored levels.
    const int onPaper = MulDiv(height, MCPageLayout::UNITS_PER_INCH, m_unitsPerInch);
    // Example: levels 4 and 5 both at -2880 and an onPaper height of 720 give down = 720, so
    // levels 5 and 6 each drop by 720.
    const int down = onPaper - (m_textLevels[n] - m_textLevels[n + 1]);
    for (int k = n + 1; k <= last; ++k)
        m_textLevels[k] -= down;
}
