// MCStaffRuler: the vertical layout of the staves of a system, the counterpart
// of the measure rulers.
//
// Pagination sizes it to the conductor's staves, decides which are shown,
// records per staff its offset in the system and the room above and below
// it, keeps one record per system laid out, and sets the heights of the
// conductor staff's eight text levels; display elements read them to place
// barlines, brackets, dynamics, texts and lyrics. Values are layout units
// (1440 per inch), y upward, so places below a system's top are negative.
//
// Lookups past the last record answer 0 and setters there do nothing: a
// display element may ask for a staff pagination has not sized yet.
// The conductor staff's display object owns one by value. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ECConductor;

// The staves of one system as the page layout placed them, by staff index:
// each staff's offset from the system's top, its rooms above and below its
// lines (what the system's own ink needs, and the system's share of its
// page's spare height), and 1 where a system taller than a page goes on
// from that staff on the next page. Systems differ; the conductor measures
// of one system share its record (it is not changed once shared).
struct MCSystemStaves {
    std::vector<int> staffY;
    std::vector<int> roomAbove;   // what the system's ink needs, at least the set room
    std::vector<int> roomBelow;
    std::vector<int> newPage;
    std::vector<int> staffHeight;   // the staff's own height (0: not shown)
    int extra = 0;        // of each room, the page's share (not in roomAbove, roomBelow)
    int height = 0;       // from the system's top to its last staff's room's foot, over its pages
    int baseHeight = 0;   // the same without the page's share
    int pages = 1;    // the pages it stands on

    int StaffCount() const { return static_cast<int>(staffY.size()); }
};

class MCStaffRuler {
public:
    using BYTE = std::uint8_t;

    struct SystemInfo {
        int reserved = 0;
        int y = 0;           // the system's top
        std::shared_ptr<const MCSystemStaves> staves;   // its staves; null before a layout
    };

    struct StaffSpacing {
        int staffY = 0;      // the staff's offset within its system
        int spaceAbove = 0;
        int spaceBelow = 0;  // offset of the area below the staff
        int lyricY = 0;      // offset of the first lyric line
        int lyricCount = 0;  // read for lyric positions
        int newPage = 0;     // non-zero: a system taller than a page goes on
                             // from this staff on the next page
    };

    static constexpr int TEXT_LEVELS = 8;
    static constexpr int DEFAULT_HEIGHT = 2880;   // two inches

    MCStaffRuler();
    virtual ~MCStaffRuler();

    // A record for every staff of the conductor (new ones zero), all shown.
    void Init(ECConductor* conductor);
    void Init(int staffCount);
    // Sized again after staves were added or removed; an added staff is shown
    // unless one staff alone is displayed.
    void Update(ECConductor* conductor);
    void Update(int staffCount);

    // 0: every staff; n > 0: staff n (from 1) alone.
    void SetDisplay(int n);
    void SetStaffShown(int i, BYTE shown);
    int IsStaffShown(int i) const;
    int GetStaffCount() const { return static_cast<int>(m_shown.size()); }
    int GetShownStaffCount() const;
    // The highest shown staff's index; 0 when none is shown.
    int GetLastShownStaff() const;
    int IsSingleStaff() const { return m_singleStaff; }

    // Staff records by index from 0.
    void SetStaffY(int i, int v) { Set(i, &StaffSpacing::staffY, v); }
    int GetStaffY(int i) const { return Get(i, &StaffSpacing::staffY); }
    void SetSpaceAbove(int i, int v) { Set(i, &StaffSpacing::spaceAbove, v); }
    int GetSpaceAbove(int i) const { return Get(i, &StaffSpacing::spaceAbove); }
    void SetSpaceBelow(int i, int v) { Set(i, &StaffSpacing::spaceBelow, v); }
    int GetSpaceBelow(int i) const { return Get(i, &StaffSpacing::spaceBelow); }
    void SetLyricY(int i, int v) { Set(i, &StaffSpacing::lyricY, v); }
    int GetLyricY(int i) const { return Get(i, &StaffSpacing::lyricY); }
    // Staff n from 1.
    int GetLyricCount(int n) const { return Get(n - 1, &StaffSpacing::lyricCount); }
    int GetLyricSpacing() const { return m_lyricSpacing; }
    void SetNewPage(int i, int v) { Set(i, &StaffSpacing::newPage, v); }
    int IsNewPage(int i) const { return Get(i, &StaffSpacing::newPage); }
    // The runs of the staves first..last (indices, both included) that
    // stand on one page; one run but where a system goes on over pages.
    // With a system's record, its own breaks; without one the ruler's.
    std::vector<std::pair<int, int>> RunsOnOnePage(int first, int last, const MCSystemStaves* system = nullptr) const;
    // Staff i's offset and page break in a system's record; the ruler's own
    // where there is no record or the staff is past it.
    int GetStaffY(int i, const MCSystemStaves* system) const;
    int IsNewPage(int i, const MCSystemStaves* system) const;

    void SetSystemHeight(int v) { m_systemHeight = v; }
    int GetSystemHeight() const { return m_systemHeight; }
    int GetDefaultHeight() const { return m_defaultHeight; }

    // The record of system n; asking for the next one past those in use
    // takes it into use (the array grows five records at a time).
    SystemInfo& GetSystem(int n);
    int GetSystemsUsed() const { return m_systemsUsed; }
    int GetSystemCapacity() const { return static_cast<int>(m_systems.size()); }
    // The first system in use whose top is not above y; 0 when none.
    int FindSystem(int y) const;

    // Layout units to an inch of paper (pagelayout.h): more than 1440 when
    // the score is laid out on larger pages to be drawn smaller. The text
    // levels move with the page, always to where one change from 1440 units
    // puts them, however often the size changes.
    void SetUnitsPerInch(int unitsPerInch);
    int GetUnitsPerInch() const { return m_unitsPerInch; }

    // Level n in layout units (0 for a level there is not).
    int GetTextLevel(int n) const;
    // Level 0 at the printable area's top, 1-3 a quarter of the way from the
    // paper's top to two inches below the page's top, 4-7 two inches down
    // (on a page of 1440 units to the inch).
    void InitTextLevels();
    // Puts level n + 1 `height` (layout units) below level n; the later
    // levels of its group (0-3, 4-6, 6-7) keep their distances. Level n stays.
    void AdjustTextLevels(BYTE n, int height);

private:
    void Set(int i, int StaffSpacing::*field, int v);
    int Get(int i, int StaffSpacing::*field) const;

    std::vector<BYTE> m_shown;
    std::vector<SystemInfo> m_systems;
    std::vector<StaffSpacing> m_staves;
    int m_textLevels[TEXT_LEVELS] = {};   // on paper (1440 to the inch), made layout units on use
    int m_systemsUsed = 0;
    int m_systemHeight = 0;
    int m_lyricSpacing = 0;
    int m_defaultHeight = DEFAULT_HEIGHT;
    int m_singleStaff = 0;
    int m_unitsPerInch = 1440;
};
