// CPagenate: the page layout of the score (page view).
//
// It cuts the conductor staff's measures into systems, fits each system
// exactly to the width of the printable area (stretching or squeezing its
// measures, dropping measures from the end when even squeezing cannot make
// them fit), adds the items a system start repeats and an end announces
// (clef, key, meter mirrors), the system's barlines and staff-group braces,
// gives each staff of each system the room its ink in that system needs
// above and below it, stacks systems on pages (as many as fit; a page's
// spare height widens the rooms of its staves by up to half a staff each,
// the rest left at the page's foot; a system taller than a page goes on
// over as many pages as it needs, its staves after a break standing where
// the system began on its page), records each page's start time and keeps the page count and the
// view's size in step. The page count and start times are this layout's
// own (each view lays out its own score); the paper is the program's.
// After an edit it repairs: the changed measure is refitted in place, then
// its system, and only when that fails everything from that system on is
// laid out again.
//
// How much to redo is read from the engine's notate info (the pagination
// range, chosen by others before the call) and consumed by BeginPagenate:
// after every completed call the ranges read NOTATE_NONE / PAGENATE_NONE.
// The update list (not owned) is flushed to the view after the layout.
//
// Lengths are layout units (twips, 1440 an inch), y up: a page runs from its
// top down to more negative y; page n lies n - 1 page heights below page 1.
//
// Preferences ("Settings\Notation") are read at construction and again on
// every BeginPagenate, and held to values the layout can use: a system takes
// at least one measure, and a page either any number of systems (-1) or at
// least one.
//
// One object is a member of the notation view. Every barline, brace and
// mirror it adds to or removes from the event tree is changed under the
// performance's lock. User-interface thread only.
#pragma once

#include "model/lists.h"
#include "model/time.h"
#include "notation/layout/scorepages.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CDC;
class CNotateInfo;
class CCantrel;
class DCctConductorMeasure;
class DirtyRect;
class ECBase;
class ECConductor;
class ECConductorMeasure;
class ECMeter;
class ECConductorStaff;
class ECPerformance;
class MCPageLayout;
class MCRulerRuler;
class MCStaffRuler;
struct MCSystemStaves;

class CPagenate {
public:
    // What BeginPagenate answers.
    enum : int {
        PAGENATE_RESULT_EMPTY = 0,      // a full layout found no conductor staff or no measure
        PAGENATE_RESULT_DONE = 1,
        PAGENATE_RESULT_NOTATING = 2,   // automatic notation is running: nothing done
        PAGENATE_RESULT_BUSY = 3,       // called while a pagination runs: nothing done
    };

    // Preference defaults (the indents' defaults follow the music font).
    static constexpr int DEFAULT_MEASURES_PER_LINE = 3;
    static constexpr int DEFAULT_SYSTEMS_PER_PAGE = 5;
    static constexpr int DEFAULT_MULTIPLE_MEASURES = 1;
    static constexpr int DEFAULT_COLLAPSE_THRESHOLD = 4;
    static constexpr int NO_SYSTEM_LIMIT = -1;

    // How far a staff's ink reaches above its top line and below its bottom
    // line, with the clearance kept from the next staff's (layout units).
    struct StaffInk {
        int above = 0;
        int below = 0;
    };

    CPagenate();
    virtual ~CPagenate();
    CPagenate(const CPagenate&) = delete;
    CPagenate& operator=(const CPagenate&) = delete;

    // The view that owns it (borrowed): the performance laid out is the
    // view's; the update list is flushed to its window and its size set
    // (neither without a window or a scrolling view). Null lays out nothing.
    void SetView(CCantrel* view) { m_pView = view; }
    // The paper laid out on (the plug-in's one unless a test gives its own).
    void SetPageLayout(MCPageLayout* layout);
    // The pages in this layout's units: the paper's own, or larger by as much
    // as the score is drawn smaller (GetUnitsPerInch).
    MCPageLayout& GetPageLayout() const;
    // Layout units to an inch of paper: 1440, or more when the staves of a
    // system at their set size are taller than the printable area. The score
    // is then laid out on pages that many units to the inch (taller and
    // wider) and drawn that much smaller, on the screen and the printer
    // alike, down to a limit a musician can still read (pagenate_pages.cpp).
    int GetUnitsPerInch() const { return m_nUnitsPerInch; }
    // The pages this layout made: how many and when each begins.
    MCScorePages& GetPages() { return m_pages; }
    const MCScorePages& GetPages() const { return m_pages; }
    // The page (from 1) of this layout holding a point of the page view; 1
    // when none does.
    int GetPageAtPoint(POINT point) const;

    // ---- driver ----

    // The entry point: see pagenate_driver.cpp. One of PAGENATE_RESULT_*.
    int BeginPagenate();
    // The sizing pass before BeginPagenate, by the pagination range.
    void Prepare(CDC* dc);
    // Re-sizes and re-positions one element.
    void Update(CDC* dc, ECBase* element);

    void SetNotateInfo(CNotateInfo* info, DirtyRect* dirty);
    void SetDirtyRect(DirtyRect* dirty) { m_pDirtyRect = dirty; }
    // The argument is ignored: the range becomes PAGENATE_REPAGENATE_ALL.
    void SetRepagenateAll(int ignored);
    // 0 shows every staff, n > 0 staff n alone; then everything is laid out again.
    void SetDisplay(int n);
    void SetPrinting(int printing) { m_bPrinting = printing; }
    // The layout after a recording in real time stops: the record tracks'
    // elements are regrouped and everything is laid out again; when a meter,
    // key or clef placed while recording re-barred or re-spelled measures,
    // whose layout waited, the whole piece is laid out as a fresh one is.
    void LayOutAfterRecord();
    // Whether measures re-barred while recording wait for that layout.
    int LayoutWaitsForRecording() const { return m_bLayoutWaitsForRecording; }

    void SetMeasuresPerSystem(short n) { m_nMeasuresPerSystem = n; }
    short GetMeasuresPerSystem() const { return m_nMeasuresPerSystem; }
    void SetSystemsPerPage(short n) { m_nSystemsPerPage = n; }
    short GetSystemsPerPage() const { return m_nSystemsPerPage; }
    void SetIndent(CPoint indent) {
        m_nIndentX = indent.x;
        m_nIndentY = indent.y;
    }
    CPoint GetIndent() const { return CPoint(m_nIndentX, m_nIndentY); }
    int GetCollapsemeasure() const { return m_bCollapseMeasures; }
    int GetCollapseThreshold() const { return m_nCollapseThreshold; }

    // ---- what a layout left (read by the view and the tests) ----

    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetSystemIndex() const { return m_nSystemIndex; }
    // The tallest system's height, its rooms and pages included.
    int GetSystemHeight() const { return m_nSystemHeight; }
    // Each staff's ink as the last full layout measured it, the deepest of
    // the piece (by staff index; empty before one, or without a view to
    // place the elements).
    const std::vector<StaffInk>& GetStaffInk() const { return m_staffInk; }
    // The room a staff is set above and below its lines (three spaces):
    // no staff of a system gets less.
    static int GetSetRoom();

    // Reads the preferences (held to usable values).
    void LoadPreferences();

protected:
    // The squeeze levels a measure may be fitted with, in a new layout and
    // in a repair alike: a minimum width measured with fewer is wider than
    // the one the layout shared the system's width by.
    static constexpr BYTE ALL_LEVELS = 4;

    // ---- driver (pagenate_driver.cpp) ----
    // The range laid out: the notate info's, or the whole score again once
    // an edit's ink outgrew the rooms its systems give it (the notate info
    // keeps a range of measures inserted against any later one).
    unsigned char PagenateRange() const;
    int Repagenate(ECConductor* conductor);
    void Prepagenate(ECConductor* conductor, int realTime);
    void Predraw(ECConductor* conductor, int realTime);
    // The update list to the view: a client DC the view prepares, then the
    // list's invalidation. Without a view the list is only emptied.
    void FlushDirtyRect();
    void SendProgress(unsigned code, int low, int high);
    int IsRecording() const;
    int IsRealTimeRecording() const;

    // ---- systems (pagenate_systems.cpp) ----
    void PagenateSystems();
    int GetNextSystem();
    int ConsolidateMeasures(MCEventList& system, MCEventList& run, int& remaining);
    void AddInitialMeterForSystem();
    // The meter shown at the start of the column: every staff measure's
    // ruler takes it, the column mirrors it in its prolog.
    void AddMeterToProlog(ECConductorMeasure* column, ECMeter* meter);
    void AddMeterForSystem();
    void AddPrologForSystem();
    void AddPostlogForSystem();
    void RemovePostlogFromMeasure(POSITION position);
    void SetYPositionForSystem();
    int MediateSystem(MCEventList& list, int recalc);
    int CompressOrExpandSystem(POSITION& next);
    int CompressSystem(MCEventList& list, int amount, int total, int force);
    void ExpandSystem(MCEventList& list, int amount);
    int GetSystemWidth(MCEventList& list);
    int GetSystemCompressAmount(MCEventList& list);
    int GetLineCount(MCEventList& list);
    int SetWidth(DCctConductorMeasure* measure, MCRulerRuler& ruler, MCStaffRuler& staffRuler, int width,
                 int levels, int force);
    void InitStaffRuler();
    void UpdateStaffRuler();

    // ---- barlines and groups (pagenate_groups.cpp) ----
    void GroupSystem();
    // The braces and brackets of the staff groups at the head of the system
    // beginning at `first` (on each page it stands on).
    void BraceSystem(ECConductorMeasure* first);
    // Takes the braces out of the system's head again (its staves moved).
    void UnbraceSystem(ECConductorMeasure* first);
    void AddGroup(ECConductorMeasure* first, int secondary, BYTE style, int firstStaff, int lastStaff, int index);
    void PositionBarlines(MCEventList& list);

    // ---- repair (pagenate_repair.cpp) ----
    void RepagenateAll();
    void RepagenateNew(const MCTime& time);
    void RepagenateMeasures(MCEventList& list);
    void RepagenateFrom(ECConductor* conductor, ECConductorMeasure* measure);
    void PrepareForRepagenate(POSITION position);
    int UpdateMeasureFixed(ECConductorMeasure* measure);
    int UpdateSystemFixed(ECConductor* conductor, ECConductorMeasure* measure);
    void GetSystem(ECConductorStaff* staff, ECConductorMeasure* measure, MCEventList& list, POSITION& first,
                   POSITION& last);
    void GetSystemStartPosition(ECConductorMeasure* measure, POSITION& position);
    void AddMeasureToList(ECConductorMeasure* measure);
    void NumberMeasures();

    // ---- pages (pagenate_pages.cpp) ----
    // Lays the score out; when the ink of a staff outgrows the room the
    // layout gave it, the systems it stands in get the rooms it needs and
    // are stacked on the pages again (laid out again when the score is
    // drawn at another size for it, or a system breaks over pages anew).
    void Pagenate();
    void LayOutPages();
    // The units to the inch that fit staves `height` tall on a page (below
    // the first page's indent), within the readable limit: at their set
    // rooms, or once measured at the rooms the piece's deepest ink needs.
    void ChooseUnitsPerInch(int height);
    // The height of the shown staves of the system beginning at `column`,
    // each with rooms `above` and `below` it (by staff index).
    int StavesHeight(ECConductorMeasure* column, const std::vector<int>& above, const std::vector<int>& below);
    // The staves' spacing every system shares (spaces for texts and lyrics).
    void SetStaffSpacing();
    // The rooms the staves of a system of `columns` need: the set room,
    // or what their ink in those columns needs.
    void SystemRooms(const std::vector<ECConductorMeasure*>& columns, std::vector<int>& above,
                     std::vector<int>& below) const;
    // The staves of a system of `columns`: their rooms (grown only as far
    // as a page allows when the system at the set rooms fits one), where
    // it breaks over pages, and their offsets without a page's share.
    std::shared_ptr<const MCSystemStaves> MakeSystemStaves(const std::vector<ECConductorMeasure*>& columns);
    // The system being built (m_system) takes its staves.
    void SetStavesForSystem();
    // The systems laid out, in order: their columns and shared staves.
    struct LaidSystem {
        std::vector<ECConductorMeasure*> columns;
        std::shared_ptr<const MCSystemStaves> staves;
    };
    std::vector<LaidSystem> CollectSystems() const;
    void StackSystems(std::vector<LaidSystem> systems);
    // Puts the systems on pages, from page 1: as many to a page as fit
    // (and the page limit allows), each page's spare height shared among
    // its staves' rooms up to half a staff each, the rest at the page's
    // foot; moves their measures there, records the systems in the staff
    // ruler and each page's start time, and sets the current page to the
    // last.
    void StackSystems();
    // Where a system taller than a page breaks, given each staff's height
    // with its rooms (0: not shown): 1 for a staff that begins a further
    // page. A page takes up to `limit`; a staff group that fits on a page
    // is not broken.
    std::vector<int> PageBreaks(const std::vector<int>& heights, int limit) const;
    // After a system: the next one's start, under it until the systems are
    // stacked on pages.
    void IncrementYPosition();
    void SetCurrentPage(POSITION position);
    void SetStartMeasureXY(CPoint point);
    // Page n's printable area, normalised (top above bottom).
    CRect PrintableRect(int page) const;

    // ---- ink (pagenate_ink.cpp) ----
    // Places every element and measures each shown staff's ink in each
    // conductor measure into m_columnInk (the deepest of the piece into
    // m_staffInk); 1 when some staff's reaches beyond the set room.
    int MeasureStaffInk();
    // Measures each shown staff's ink in the columns [from, to) of
    // `columns` (the conductor measures in order) into byColumn[column]
    // [staff index], the clearance from the next staff's included; every
    // element there placed beforehand. Only the staff measures of those
    // columns and the one before them are walked.
    void MeasureColumnsInk(const std::vector<ECConductorMeasure*>& columns, size_t from, size_t to,
                           std::vector<std::vector<StaffInk>>& byColumn);
    // 1 when an element of the update list (what an edit placed or moved),
    // or anything in the staff measures it stands in or the edit laid out
    // anew (the rests a voice's clearing placed there), reaches further from
    // its staff than the room its system gives that staff: a full layout
    // gives the room it needs, as a fresh notation of the piece does. The
    // measures' elements still to be placed are placed first.
    // `edited`, when given, receives those staff measures (by staff number).
    int EditOutgrowsRooms(std::vector<std::pair<int, ECBase*>>* edited = nullptr);
    // Places again the dynamics standing in (a hairpin or an expression:
    // reaching into) the staff measures an edit placed anything in: they
    // keep clear of the ink those measures hold now,
    // as a fresh layout places them, not of the ink they held before.
    void PlaceDynamicsOverEdits(const std::vector<std::pair<int, ECBase*>>& edited);
    // Places again the lyric lines of the systems holding the update list's
    // syllables, once the notes of those systems are placed: a layout from
    // a measure on (Remove Measures) places the listed syllables before the
    // notes of the bars that moved into their system, whose ink the line
    // must clear as a fresh layout clears it.
    void PlaceListedLyricLines();
    // Makes the room an edit's ink needs without laying the score out
    // whole: the systems holding the update list's elements are measured
    // again and take the rooms their ink needs, and the systems are stacked
    // on the pages again, those whose staves or place changed placed anew.
    // 0 (having changed nothing a full layout keeps) when that would draw
    // the score at another size or break an edited system over pages
    // elsewhere, or no full layout measured the ink yet: the score is then
    // laid out whole.
    int GrowEditedRooms();

    // ---- walking the conductor staff (pagenate_systems.cpp) ----
    // The first conductor measure of the child list, or null.
    POSITION GetStartPosition() const;
    // To the next (previous) conductor measure, skipping other children; null past the end.
    void GetNextPosition(POSITION& position) const;
    void GetPrevPosition(POSITION& position) const;
    void SetNextSystemStart(POSITION position) { m_posNextSystem = position; }
    // Refreshes the conductor staff and its child list; 0 without one.
    int GetConductorStaffChildren();
    ECConductor* GetConductor() const;
    ECPerformance* GetBaseEvent() const;

    // The conductor measure at a position (null for none or another child).
    ECConductorMeasure* MeasureAt(POSITION position) const;
    // An event's notation display, made when missing.
    static DCctConductorMeasure* ColumnDisplay(ECBase* measure);
    // The sum of `value` (of a display) over the line slots of a system's
    // conductor measures: those not collapsed into a run's head; measures
    // without a display object count nothing.
    template <class Value>
    static int SumOverLineSlots(MCEventList& list, Value value);
    // The system's last line slot (it takes what is left when widths are
    // shared out), or null.
    static ECBase* LastLineSlot(MCEventList& list);
    MCStaffRuler* GetStaffRuler();
    // A client DC the view has prepared, or null without a view window.
    std::unique_ptr<CDC> MakePreparedDC() const;

    // Fields, in the order the layout reads them.
    short m_nMeasuresPerSystem = DEFAULT_MEASURES_PER_LINE;
    short m_nSystemsPerPage = DEFAULT_SYSTEMS_PER_PAGE;
    int m_bCollapseMeasures = DEFAULT_MULTIPLE_MEASURES;
    int m_bSingleStaff = 0;
    int m_nCollapseThreshold = DEFAULT_COLLAPSE_THRESHOLD;
    int m_nIndentX = 0;
    int m_nIndentY = 0;
    POSITION m_posNextSystem = nullptr;
    POSITION m_posCurrentMeasure = nullptr;
    int m_nCurrentX = 0;
    int m_nCurrentY = 0;
    uint16_t m_nCurrentPage = 1;
    uint16_t m_nSystemIndex = 0;
    int m_bBusy = 0;
    int m_bPrinting = 0;
    int m_bRepagenateAfterRecord = 0;
    int m_bLayoutWaitsForRecording = 0;   // measures re-barred while recording wait for LayOutAfterRecord
    int m_bEditOutgrewRooms = 0;          // this run lays the whole score out again (PagenateRange)
    MCEventList m_system{10};   // the conductor measures of the system being built
    CCantrel* m_pView = nullptr;                    // borrowed
    ECConductorStaff* m_pConductorStaff = nullptr;  // borrowed, refreshed by GetConductorStaffChildren
    MCEventList* m_pMeasures = nullptr;             // the conductor staff's children (borrowed)
    int m_nSystemHeight = 0;
    DirtyRect* m_pDirtyRect = nullptr;      // not owned
    CNotateInfo* m_pNotateInfo = nullptr;   // not owned
    MCPageLayout* m_pPageLayout = nullptr;  // borrowed
    int m_nUnitsPerInch = 1440;
    mutable std::unique_ptr<MCPageLayout> m_pScaledPages;   // the pages when scaled, made on request
    MCScorePages m_pages;
    std::vector<StaffInk> m_staffInk;
    // Each conductor measure's ink by staff index (as measured by the last
    // full layout; a measure added since has none: the set rooms).
    std::unordered_map<const ECBase*, std::vector<StaffInk>> m_columnInk;
    // The heads of the systems laid out whose braces wait for StackSystems.
    std::unordered_set<const ECBase*> m_unbraced;
};
