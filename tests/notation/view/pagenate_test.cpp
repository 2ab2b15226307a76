// Pagination: a notated file laid out into systems and pages, the repair
// after edits, and what the driver answers.
#include "notation/view/pagenate.h"

#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/conductor.h"
#include "model/conductorstaff.h"
#include "model/eventtypes.h"
#include "model/basiccommands.h"
#include "model/findactions.h"
#include "model/markings.h"
#include "model/midifields.h"
#include "model/mirror.h"
#include "model/notes.h"
#include "model/performance.h"
#include "model/preferences.h"
#include "model/states.h"
#include "notation/autonote/notateinfo.h"
#include "notation/display/conductor.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/measure.h"
#include "notation/layout/pagelayout.h"
#include "notation/layout/staffruler.h"
#include "notation/view/cantrel.h"
#include "platform/core/profile.h"
#include "tests/notation/support/notation_fixture.h"
#include "tests/notation/support/printpieces.h"
#include "tests/platform/gui/dc_support.h"
#include "tests/support/smf_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int DIVISION = 256;
constexpr int BEATS = 4;
constexpr const char* NOTATION = "Settings\\Notation";
constexpr const char* KEYS[] = {"MeasuresPerLine", "SystemsPerPage", "MultipleMeasures", "CollapseThreshold",
                                "IndentX", "IndentY"};

// A piece of quarter notes in 4/4 at 120 quarters a minute: `staves` staves
// (a track and channel each) of `bars` bars, each note held `played` percent
// of its beat; staff `silent` plays nothing in bars [from, to].
struct Piece {
    int staves = 3;
    int bars = 40;
    int silent = 0;
    int from = 0;
    int to = 0;
    int played = 100;   // how long each note is held, in percent
    int perBeat = 1;    // notes a beat
    bool endText = false;   // staff 1 ends in a text at the piece's end, in no measure
};

std::vector<uint8_t> PieceFile(const Piece& piece) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, DIVISION);
    file.Add(conductor);
    for (int staff = 1; staff <= piece.staves; ++staff) {
        smf_support::Track track;
        const int channel = (staff - 1) % 16;
        const int key = 76 - 12 * ((staff - 1) % 4);
        uint32_t pending = 0;
        const int length = DIVISION / piece.perBeat;
        for (int bar = 1; bar <= piece.bars; ++bar)
            for (int note = 0; note < BEATS * piece.perBeat; ++note) {
                if (staff == piece.silent && bar >= piece.from && bar <= piece.to) {
                    pending += length;
                    continue;
                }
                const int held = length * piece.played / 100;
                // Scales up and down, so that neighbouring notes differ.
                const int pitch = key + (note % 8 < 4 ? note % 4 : 4 - note % 4) * 2;
                track.NoteOn(pending, channel, pitch, 90).NoteOff(held, channel, pitch);
                pending = length - held;
            }
        if (piece.endText && staff == 1) {
            track.Text(pending, 1, "fine");
            pending = 0;
        }
        track.End(pending);
        file.Add(track);
    }
    return file.GetBytes();
}

// One conductor measure as pagination left it.
struct Column {
    int number = 0;
    CPoint at;
    int width = 0;
    bool operator==(const Column&) const = default;
};

class PagenateTest : public notation_test::NotationFixture {
protected:
    PagenateTest() { ClearKeys(); }
    ~PagenateTest() override { ClearKeys(); }

    static void ClearKeys() {
        for (const char* key : KEYS)
            CProfile::Application().DeleteKey(NOTATION, key);
    }
    static void SetKey(const char* key, int value) { ASSERT_NE(SaveIntPreference(NOTATION, key, value), 0); }

    // The view's own, bound to the view, its engine's notate info and update list.
    CPagenate& Pagenate() { return View().GetPagenate(); }
    CNotateInfo& Info() { return Engine().GetNotateInfo(); }
    MCPageLayout& Layout() { return MCPageLayout::GetPageLayout(); }
    MCScorePages& Pages() { return Pagenate().GetPages(); }

    void Load(const Piece& piece) { ASSERT_EQ(LoadMidi(PieceFile(piece)), 1); }

    // A pagination of the range, sized first as the view does, on a
    // context mapped as the view maps the screen at 100 %.
    int Run(unsigned char range) {
        Info().SetPagenateRange(range);
        Pagenate().Prepare(&m_screen.dc);
        return Pagenate().BeginPagenate();
    }

    int MeasureCount() { return Conductor()->GetMaxMeasureNumber(); }
    DCctConductorMeasure* ColumnDisplay(int number) {
        ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, number);
        return measure ? dynamic_cast<DCctConductorMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    }
    DCctMeasure* StaffMeasure(int staff, int number) {
        ECMeasure* measure = Conductor()->GetMeasure(staff, number);
        return measure ? dynamic_cast<DCctMeasure*>(measure->GetData(DK_NOTATION, 0)) : nullptr;
    }
    MCStaffRuler& StaffRuler() {
        auto* display = dynamic_cast<DCctConductorStaff*>(Conductor()->GetTrack(TRACK_CONDUCTOR, 0, 0)->GetData(DK_NOTATION, 0));
        return display->GetRuler();
    }

    // The shown conductor measures (multi-measure rest members left out),
    // grouped into systems by their y.
    std::vector<std::vector<Column>> Systems() {
        std::vector<std::vector<Column>> systems;
        for (int n = 1; n <= MeasureCount(); ++n) {
            DCctConductorMeasure* display = ColumnDisplay(n);
            if (!display || display->IsCollapsedMember())
                continue;
            Column column{n, display->GetPosition(), display->GetWidth()};
            if (systems.empty() || systems.back().back().at.y != column.at.y)
                systems.emplace_back();
            systems.back().push_back(column);
        }
        return systems;
    }
    std::vector<Column> Columns() {
        std::vector<Column> all;
        for (int n = 1; n <= MeasureCount(); ++n)
            if (DCctConductorMeasure* display = ColumnDisplay(n))
                all.push_back({n, display->GetPosition(), display->GetWidth()});
        return all;
    }
    // The barlines under conductor measure n.
    std::vector<ECBarline*> Barlines(int number) {
        std::vector<ECBarline*> found;
        ECMeasure* measure = Conductor()->GetMeasure(TRACK_CONDUCTOR, number);
        MCEventList* children = measure ? measure->GetChildren() : nullptr;
        for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
            ECBase* child = children->GetNext(pos);
            if (child->GetClassType() == ET_BARLINE)
                found.push_back(static_cast<ECBarline*>(child));
        }
        return found;
    }
    // Page n's printable area in the layout's units.
    CRect Printable(int page) {
        const MCPageLayout& pages = Pagenate().GetPageLayout();
        return pages.GetPageRect(page, pages.GetPrintableRect());
    }
    int PageOf(CPoint at) { return Pagenate().GetPageAtPoint(at); }
    struct Screen : MemoryCanvas {
        Screen() : MemoryCanvas(8, 8) {
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(TWIPS_PER_INCH, TWIPS_PER_INCH);
            dc.SetViewportExt(PIXELS_PER_INCH, -PIXELS_PER_INCH);
        }
        static constexpr int TWIPS_PER_INCH = 1440;
        static constexpr int PIXELS_PER_INCH = 96;
    } m_screen;

    int Count(unsigned code) {
        int n = 0;
        for (const notation_test::SeenState& state : States())
            n += state.code == code;
        return n;
    }
};

// Every system fills the printable width, measures abutting; each measure
// ends in one barline at its barline x, the last one final; the system
// and page limits hold; the progress shows one step per system.
TEST_F(PagenateTest, AFullLayoutFillsEachSystemAndEachPageWithinTheLimits) {
    // Notes played short, as a keyboard player's: rests between them.
    ASSERT_NO_FATAL_FAILURE(Load({3, 40, 2, 9, 16, 66}));
    ClearStates();
    ASSERT_EQ(Run(PAGENATE_ALL), CPagenate::PAGENATE_RESULT_DONE);

    const auto systems = Systems();
    ASSERT_GE(systems.size(), 14u);   // 40 measures, at most 3 a system
    const int indentX = Pagenate().GetIndent().x;
    EXPECT_GT(indentX, 0);
    std::map<int, int> systemsOnPage;
    int measures = 0;
    for (size_t s = 0; s < systems.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "system " << s);
        const auto& system = systems[s];
        const int page = PageOf(system.front().at);
        const CRect printable = Printable(page);
        EXPECT_LE(system.size(), 3u);
        EXPECT_EQ(system.front().at.x, printable.left + (s == 0 ? indentX : 0));
        for (size_t m = 1; m < system.size(); ++m)
            EXPECT_EQ(system[m].at.x, system[m - 1].at.x + system[m - 1].width) << system[m].number;
        EXPECT_EQ(system.back().at.x + system.back().width, printable.right);
        EXPECT_LE(system.front().at.y, printable.top);
        EXPECT_GT(system.front().at.y, printable.bottom);
        ++systemsOnPage[page];
        measures += static_cast<int>(system.size());
    }
    EXPECT_EQ(measures, MeasureCount());
    EXPECT_EQ(static_cast<int>(systemsOnPage.size()), Pages().GetPageCount());
    for (const auto& [page, count] : systemsOnPage)
        EXPECT_LE(count, 5) << "page " << page;

    for (int n = 1; n <= MeasureCount(); ++n) {
        SCOPED_TRACE(n);
        DCctConductorMeasure* column = ColumnDisplay(n);
        EXPECT_EQ(column->GetMeasureIndex(), n);
        int atBarline = 0;
        for (ECBarline* barline : Barlines(n)) {
            if (barline->GetBarlinePos() != 1)
                continue;
            ++atBarline;
            auto* display = dynamic_cast<DCctBase*>(barline->GetData(DK_NOTATION, 0));
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display->GetX(), column->GetBarlineX());
            EXPECT_EQ(barline->GetBarlineType(), n == MeasureCount() ? 3 : 0);
        }
        EXPECT_EQ(atBarline, 1);
        // The staff measures stand under their conductor measure, placed.
        for (int staff = 1; staff <= 3; ++staff) {
            DCctMeasure* measure = StaffMeasure(staff, n);
            ASSERT_NE(measure, nullptr);
            EXPECT_EQ(measure->GetPosition().x, column->GetPosition().x) << staff;
            EXPECT_EQ(measure->GetWidth(), column->GetWidth()) << staff;
            EXPECT_EQ(measure->PositionDirty(), 0) << staff;
        }
    }
    // Three staves shown: each system opens with a system barline.
    for (const auto& system : systems) {
        const auto barlines = Barlines(system.front().number);
        EXPECT_EQ(std::count_if(barlines.begin(), barlines.end(),
                                [](ECBarline* b) { return b->GetBarlinePos() == 0 && b->GetBarlineType() == 4; }),
                  1);
    }

    const auto progress = Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().code, STATE_PROGRESS_BEGIN);
    EXPECT_EQ(progress.front().text, "Paginating...");
    EXPECT_EQ(progress.front().high, MeasureCount());
    EXPECT_EQ(progress.back().code, STATE_PROGRESS_END);
    EXPECT_EQ(Count(STATE_PROGRESS_TEXT), static_cast<int>(systems.size()));
    // The ranges are consumed.
    EXPECT_EQ(Info().GetNotateRange(), NOTATE_NONE);
    EXPECT_EQ(Info().GetPagenateRange(), PAGENATE_NONE);
    EXPECT_EQ(Info().IsPagenating(), 0);
}

// The mirrors a layout puts at the head of each system and before a key
// change go when the systems are laid out again: each clef and key lists
// exactly its mirrors that stand in the score, however often it was laid out.
TEST_F(PagenateTest, LayingOutAgainLeavesEachClefAndKeyListingOnlyItsMirrorsInTheScore) {
    ASSERT_NO_FATAL_FAILURE(Load({3, 20}));
    auto* key = new ECKey(2, 0);
    const MCTime bar13(48.0f);
    key->SetTime(&bar13);
    key->SetVoiceTrack(0, 1);
    RunBatch({new CCAdd(key, Conductor()->GetMeasure(1, 13))});
    for (unsigned char range : {PAGENATE_ALL, PAGENATE_ALL, PAGENATE_REPAGENATE_ALL}) {
        ASSERT_EQ(Run(range), 1);
        std::map<ECBase*, std::set<ECBase*>> inScore;
        ACFindEvents mirrors;
        mirrors.AddEvtType(ET_MIRROR);
        mirrors.Apply(Performance());
        for (POSITION pos = mirrors.GetEvents().GetHeadPosition(); pos;) {
            auto* mirror = static_cast<ECMirror*>(mirrors.GetEvents().GetNext(pos));
            inScore[mirror->GetMirrorEvent()].insert(mirror);
        }
        ACFindEvents marks(2);
        marks.AddEvtType(ET_CLEF);
        marks.AddEvtType(ET_KEY);
        marks.Apply(Performance());
        ASSERT_GE(marks.GetEvents().GetCount(), 4);   // a clef a staff, the new key
        for (POSITION pos = marks.GetEvents().GetHeadPosition(); pos;) {
            ECBase* mark = marks.GetEvents().GetNext(pos);
            std::set<ECBase*> listed;
            MCEventList* list = GetMirrorList(mark);
            for (POSITION at = list ? list->GetHeadPosition() : nullptr; at;)
                listed.insert(list->GetNext(at));
            EXPECT_EQ(listed, inScore[mark]) << mark->GetClassType() << " at " << mark->GetTime()->GetSeconds();
        }
        EXPECT_FALSE(inScore[key].empty());
    }
}

// A group of staves is braced at the head of every system, centred on the
// system's left edge from its first staff's top; laying out again replaces
// the braces, never doubles them.
TEST_F(PagenateTest, AStaffGroupIsBracedAtTheHeadOfEverySystem) {
    ASSERT_NO_FATAL_FAILURE(Load({3, 9}));
    auto* conductorStaff = dynamic_cast<ECConductorStaff*>(Conductor()->GetTrack(TRACK_CONDUCTOR, 0, 0));
    ASSERT_NE(conductorStaff, nullptr);
    constexpr int BRACE = 0;
    conductorStaff->GroupStaves(1, 3, BRACE);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        for (int n = 1; n <= MeasureCount(); ++n) {
            DCctConductorMeasure* column = ColumnDisplay(n);
            std::vector<ECBrac*> braces;
            MCEventList* children = Conductor()->GetMeasure(TRACK_CONDUCTOR, n)->GetChildren();
            for (POSITION pos = children ? children->GetHeadPosition() : nullptr; pos;) {
                ECBase* child = children->GetNext(pos);
                if (child->GetClassType() == ET_BRAC)
                    braces.push_back(static_cast<ECBrac*>(child));
            }
            ASSERT_EQ(braces.size(), column->IsHeadOfSystem() ? 1u : 0u) << n;
            if (braces.empty())
                continue;
            EXPECT_EQ(braces[0]->GetBracType(), 1);
            auto* display = dynamic_cast<DCctBase*>(braces[0]->GetData(DK_NOTATION, 0));
            ASSERT_NE(display, nullptr);
            EXPECT_GT(display->GetWidth(), 0);
            EXPECT_EQ(display->GetPosition(), CPoint(-display->GetWidth() / 2, column->GetYOffsetForMeasure(1)));
        }
    }
}

// Systems on a page: the first at the top of the printable area (below
// the indent on page 1), each next one right under the one before, at most
// the page limit of them; the page's spare height widens the gaps between
// its staves (and systems) by a staff's height at most, the rest is left at
// the page's foot. A page of one system of four staves keeps its staves a
// set room and a staff apart, not spread over the page.
TEST_F(PagenateTest, SystemsStandFromThePageTopAndTheirGapsGrowByAStaffAtMost) {
    SetKey("MeasuresPerLine", 2);
    ASSERT_NO_FATAL_FAILURE(Load({4, 16}));
    const int setRoom = CPagenate::GetSetRoom();
    for (int perPage : {1, 2, 3, 5}) {
        SCOPED_TRACE(perPage);
        SetKey("SystemsPerPage", perPage);
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        const int iy = Pagenate().GetIndent().y;
        const auto systems = Systems();
        ASSERT_EQ(static_cast<int>(systems.size()), MeasureCount() / 2);
        int staffHeight = 0;
        std::map<int, std::vector<DCctConductorMeasure*>> onPage;
        for (const auto& system : systems)
            onPage[PageOf(system.front().at)].push_back(ColumnDisplay(system.front().number));
        EXPECT_EQ(Pages().GetPageCount(), static_cast<int>(onPage.size()));
        for (const auto& [page, heads] : onPage) {
            SCOPED_TRACE(page);
            const CRect q = Printable(page);
            ASSERT_LE(static_cast<int>(heads.size()), perPage);
            EXPECT_EQ(heads.front()->GetPosition().y, q.top + (page == 1 ? iy : 0));
            int lastBottom = 0;   // the bottom line of the staff before
            int lastRoom = 0;     // the room its ink needs below it
            for (size_t k = 0; k < heads.size(); ++k) {
                DCctConductorMeasure* head = heads[k];
                const MCSystemStaves* staves = head->GetSystemStaves();
                ASSERT_NE(staves, nullptr);
                if (k > 0)
                    EXPECT_EQ(head->GetPosition().y,
                              heads[k - 1]->GetPosition().y - heads[k - 1]->GetSystemStaves()->height);
                for (int staff = 1; staff <= 4; ++staff) {
                    const int top = head->GetYPositionForMeasure(staff);
                    staffHeight = StaffMeasure(staff, 1)->GetHeight();
                    const size_t i = static_cast<size_t>(staff - 1);
                    EXPECT_GE(staves->roomAbove[i], setRoom);
                    EXPECT_GE(staves->roomBelow[i], setRoom);
                    // Past what the two rooms need, a gap grows by a staff at most.
                    const int needs = lastRoom + staves->roomAbove[i];
                    if (k > 0 || staff > 1) {
                        EXPECT_LE(lastBottom - top, needs + staffHeight) << "staff " << staff;
                        EXPECT_GE(lastBottom - top, needs) << "staff " << staff;
                    }
                    lastBottom = top - staffHeight;
                    lastRoom = staves->roomBelow[i];
                }
            }
            // The rest at the foot: a page of one system has most of it.
            const int foot = heads.back()->GetPosition().y - heads.back()->GetSystemStaves()->height;
            EXPECT_GE(foot, q.bottom);
            if (perPage == 1)
                EXPECT_GT(foot - q.bottom, (q.top - q.bottom) / 4);
        }
    }
}

// "SystemsPerPage" 0 (or below -1) reads -1, "MeasuresPerLine" below 1 reads
// 1: the layout is the one of the usable value.
TEST_F(PagenateTest, UnusableLimitsReadAsTheNearestUsableOnes) {
    ASSERT_NO_FATAL_FAILURE(Load({2, 12}));
    SetKey("SystemsPerPage", -1);
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    const auto unlimited = Columns();
    const int pages = Pages().GetPageCount();
    for (int value : {0, -7}) {
        SCOPED_TRACE(value);
        SetKey("SystemsPerPage", value);
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        EXPECT_EQ(Pagenate().GetSystemsPerPage(), -1);
        EXPECT_EQ(Columns(), unlimited);
        EXPECT_EQ(Pages().GetPageCount(), pages);
    }
    SetKey("MeasuresPerLine", 0);
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_EQ(Pagenate().GetMeasuresPerSystem(), 1);
    EXPECT_EQ(Systems().size(), static_cast<size_t>(MeasureCount()));
}

// A hand-edited or damaged limit that is no number reads as not stored: the
// page is the one of the default limits, not of a limit of 0.
TEST_F(PagenateTest, ALimitThatIsNoNumberReadsAsItsDefault) {
    ASSERT_NO_FATAL_FAILURE(Load({2, 12}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    const auto defaults = Columns();
    const int pages = Pages().GetPageCount();
    for (const char* text : {"abc", "", " ", "-x", "three"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        for (const char* key : {"MeasuresPerLine", "SystemsPerPage"})
            ASSERT_TRUE(CProfile::Application().WriteString(NOTATION, key, text));
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        EXPECT_EQ(Pagenate().GetMeasuresPerSystem(), CPagenate::DEFAULT_MEASURES_PER_LINE);
        EXPECT_EQ(Pagenate().GetSystemsPerPage(), CPagenate::DEFAULT_SYSTEMS_PER_PAGE);
        EXPECT_EQ(Columns(), defaults);
        EXPECT_EQ(Pages().GetPageCount(), pages);
    }
}

// Staves taller than the printable area at their set size (below the first
// page's indent): the score is laid out in more units to the inch, so drawn
// smaller, until its system fits a page (14 staves), down to 60 % of the set
// size (24 staves, which then go on over the next page); so are staves that
// fit but whose rooms, grown for the ledger notes of some of them, do
// not (11 staves); staves that fit with their rooms keep their size.
TEST_F(PagenateTest, ASystemTallerThanThePageIsDrawnSmallerToFitIt) {
    constexpr int INCH = MCPageLayout::UNITS_PER_INCH;
    constexpr int SMALLEST = INCH * 100 / 60;
    const struct {
        int staves;
        bool smaller;
        bool onePage;
    } cases[] = {{4, false, true}, {8, false, true}, {11, true, true}, {14, true, true}, {24, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.staves);
        ASSERT_NO_FATAL_FAILURE(Load({c.staves, 6}));
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        const int units = Pagenate().GetUnitsPerInch();
        MCStaffRuler& ruler = StaffRuler();
        EXPECT_EQ(ruler.GetUnitsPerInch(), units);
        EXPECT_EQ(ruler.GetShownStaffCount(), c.staves);
        const CRect paper = Layout().GetPrintableRect();
        const CRect q = Printable(1);
        // The page texts' first level stays at the top of the printable area.
        EXPECT_NEAR(ruler.GetTextLevel(0), q.top, 1);
        if (!c.smaller) {
            EXPECT_EQ(units, INCH);
            EXPECT_EQ(q, paper);
        } else {
            EXPECT_GT(units, INCH);
            EXPECT_LE(units, SMALLEST);
            EXPECT_EQ(q, MCPageLayout::ToLayoutUnits(paper, units));
        }
        int breaks = 0;
        for (int i = 0; i < c.staves; ++i)
            breaks += ruler.IsNewPage(i) != 0;
        if (c.onePage) {
            EXPECT_EQ(breaks, 0);
            // Every staff on the page its system begins on.
            const int top = ruler.GetSystem(0).y;
            const int page = PageOf(CPoint(q.left, top));
            const CRect there = Printable(page);
            for (int i = 0; i < c.staves; ++i) {
                EXPECT_LE(top + ruler.GetStaffY(i), there.top) << i;
                EXPECT_GE(top + ruler.GetStaffY(i) - 4 * 120, there.bottom) << i;
            }
            // No smaller than it needs: the system fills its page.
            if (c.smaller)
                EXPECT_GT(ruler.GetSystemHeight(), (q.top - q.bottom) * 9 / 10);
        } else {
            EXPECT_EQ(units, SMALLEST);
            EXPECT_GT(breaks, 0);
        }
    }
}

// A system taller than the printable area even at the smallest size goes on
// over the next pages: every staff shown, each where the system began on
// its page and within the printable area there, the break before the staff
// that no longer fits, or before its group when the group fits on a page of
// its own.
TEST_F(PagenateTest, ASystemTallerThanThePageGoesOnOverTheNextPages) {
    ASSERT_NO_FATAL_FAILURE(Load({24, 2}));
    auto* conductorStaff = dynamic_cast<ECConductorStaff*>(Conductor()->GetTrack(TRACK_CONDUCTOR, 0, 0));
    ASSERT_NE(conductorStaff, nullptr);
    // Laid out as it is, then with staves 15-21 grouped: the first break
    // falls inside the group, which fits on a page of its own.
    std::vector<int> breaks;
    for (int grouped = 0; grouped < 2; ++grouped) {
        SCOPED_TRACE(grouped);
        constexpr int BRACE = 0;
        if (grouped)
            conductorStaff->GroupStaves(15, 21, BRACE);
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        MCStaffRuler& ruler = StaffRuler();
        EXPECT_EQ(ruler.GetShownStaffCount(), 24);
        const int top = ruler.GetSystem(0).y;
        breaks.clear();
        int page = 1;
        for (int i = 0; i < 24; ++i) {
            if (ruler.IsNewPage(i)) {
                breaks.push_back(i);
                ++page;
            }
            // The staff's lines within the printable area of its page.
            const CRect q = Printable(page);
            const int lines = top + ruler.GetStaffY(i);
            EXPECT_LE(lines, q.top) << i;
            EXPECT_GE(lines - 4 * 120, q.bottom) << i;
            EXPECT_EQ(Pagenate().GetPageAtPoint(CPoint(q.left, lines)), page) << i;
            auto* display = NotationDisplayOf(Conductor()->GetTrack(TRACK_STAFF, i + 1, 0));
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display->IsHidden(), 0) << i;
        }
        // One system over the pages, each beginning at its time.
        ASSERT_FALSE(breaks.empty());
        EXPECT_EQ(Pagenate().GetPages().GetPageCount(), page);
        EXPECT_EQ(Pagenate().GetPages().GetPageStartTime(page), MCTime(0.0f));
        EXPECT_EQ(Pagenate().GetPages().GetPageEndTime(1), MCTime::TimeMax());
        if (!grouped) {
            ASSERT_GT(breaks.front(), 14);
            ASSERT_LE(breaks.front(), 20);
        } else {
            EXPECT_EQ(breaks.front(), 14);
            for (int i = 15; i <= 20; ++i)
                EXPECT_EQ(ruler.IsNewPage(i), 0) << i;
        }
    }
}

// Eight treble staves that reach four ledger lines above and below their
// lines in one bar of many: the rooms that ink needs make the system taller
// than the page at the set size, so the score is drawn smaller until the
// full rooms fit it, not the rooms squeezed: the system stays on one page
// and the staves stand at least ten spaces apart (their ink reaches about
// five spaces beyond their lines either way).
TEST_F(PagenateTest, RoomsTooTallForThePageDrawTheScoreSmaller) {
    constexpr int INCH = MCPageLayout::UNITS_PER_INCH;
    ASSERT_EQ(LoadMidi(page_check::PieceFile(page_check::DeepStavesPiece(8))), 1);
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_GT(Pagenate().GetUnitsPerInch(), INCH);
    EXPECT_LT(Pagenate().GetUnitsPerInch(), INCH * 100 / 60);
    MCStaffRuler& ruler = StaffRuler();
    ASSERT_EQ(ruler.GetShownStaffCount(), 8);
    const CRect q = Printable(1);
    const int top = ruler.GetSystem(0).y;
    constexpr int SPACE = 120;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ruler.IsNewPage(i), 0) << i;
        EXPECT_LE(top + ruler.GetStaffY(i), q.top) << i;
        EXPECT_GE(top + ruler.GetStaffY(i) - 4 * SPACE, q.bottom) << i;
        if (i > 0)
            EXPECT_GE(ruler.GetStaffY(i - 1) - 4 * SPACE - ruler.GetStaffY(i), 10 * SPACE) << i;
    }
}

// A band of four staves (melody, harmony, bass, drums), 48 bars of
// quarters; `deep`: bar 20 holds a melody note far over the treble staff
// and a bass note far under the bass staff.
page_check::Piece BandPiece(bool deep, bool early = false) {
    constexpr int Q = page_check::kPieceDivision;
    constexpr int BARS = 48;
    page_check::Piece piece;
    const int lows[] = {72, 64, 45, 0};
    for (int staff = 0; staff < 4; ++staff) {
        page_check::StaffNotes notes;
        for (int quarter = 0; quarter < BARS * 4; ++quarter) {
            // Drums: bass drum, hi-hat, snare, hi-hat.
            const int drums[] = {36, 42, 38, 42};
            const int key = staff == 3 ? drums[quarter % 4] : lows[staff] + quarter % 5;
            notes.push_back({key, quarter * Q, Q});
        }
        // The melody's downbeats played a hair before their bar lines, as a
        // player does: each stays in its measure.
        if (early && staff == 0)
            for (size_t k = 4; k < notes.size(); k += 4) {
                notes[k].start -= Q / 48;
                notes[k].length += Q / 48;
            }
        if (deep && staff == 0)
            notes[19 * 4 + 1].key = 120;   // C9
        if (deep && staff == 2)
            notes[19 * 4 + 2].key = 2;     // D-1
        piece.staves.push_back(std::move(notes));
        piece.channels.push_back(staff == 3 ? 9 : staff);
    }
    return piece;
}

// One very high and one very low note in one bar make only their own
// system taller: the piece prints on the pages it prints without them (one
// more at most), every other system keeps the rooms it had, and that system
// holds the notes' ink in its rooms (nothing of one staff in another's).
TEST_F(PagenateTest, DeepInkInOneBarWidensOnlyItsOwnSystem) {
    struct Laid {
        int pages = 0;
        std::vector<std::vector<int>> staffY;   // by system, the staves' offsets
        std::vector<int> firstBars;             // by system, its first bar
    };
    const auto layOut = [&](bool deep) {
        Laid laid;
        EXPECT_EQ(LoadMidi(page_check::PieceFile(BandPiece(deep))), 1);
        EXPECT_EQ(Run(PAGENATE_ALL), 1);
        laid.pages = Pages().GetPageCount();
        for (const auto& system : Systems()) {
            DCctConductorMeasure* head = ColumnDisplay(system.front().number);
            std::vector<int> offsets;
            for (int staff = 1; staff <= 4; ++staff)
                offsets.push_back(head->GetYOffsetForMeasure(staff));
            laid.staffY.push_back(offsets);
            laid.firstBars.push_back(system.front().number);
        }
        return laid;
    };
    const Laid plain = layOut(false);
    const Laid deep = layOut(true);
    ASSERT_EQ(Conductor()->GetMaxMeasureNumber(), 48);
    EXPECT_LE(deep.pages, plain.pages + 1);
    EXPECT_GE(deep.pages, plain.pages);
    ASSERT_EQ(deep.firstBars, plain.firstBars);
    // The system of bar 20 and the others.
    const auto holding = std::upper_bound(deep.firstBars.begin(), deep.firstBars.end(), 20) - deep.firstBars.begin() - 1;
    std::vector<int> gaps(4, 0);
    for (size_t k = 0; k < deep.staffY.size(); ++k) {
        SCOPED_TRACE(k);
        if (static_cast<std::ptrdiff_t>(k) != holding) {
            // Widened by its page's share alone: as far apart as in the plain
            // piece, give or take the shares of two pages.
            for (int staff = 1; staff < 4; ++staff) {
                const auto gap = [&](const Laid& l) { return l.staffY[k][staff - 1] - l.staffY[k][staff]; };
                EXPECT_NEAR(gap(deep), gap(plain), 2 * 2 * 2 * 120) << staff;
            }
            continue;
        }
        for (int staff = 1; staff < 4; ++staff)
            gaps[staff] = deep.staffY[k][staff - 1] - deep.staffY[k][staff];
    }
    // The deep system: the melody's ink over it, the bass's under it.
    const std::vector<CPagenate::StaffInk>& ink = Pagenate().GetStaffInk();
    ASSERT_EQ(ink.size(), 4u);
    DCctConductorMeasure* head = ColumnDisplay(deep.firstBars[static_cast<size_t>(holding)]);
    const MCSystemStaves* staves = head->GetSystemStaves();
    ASSERT_NE(staves, nullptr);
    EXPECT_GE(staves->roomAbove[0], ink[0].above);
    EXPECT_GE(staves->roomBelow[2], ink[2].below);
    EXPECT_GT(ink[0].above, 6 * 120);
    EXPECT_GT(ink[2].below, 6 * 120);
    const int staffHeight = StaffMeasure(1, 1)->GetHeight();
    EXPECT_GE(gaps[3] - staffHeight, ink[2].below + CPagenate::GetSetRoom());
    EXPECT_GE(head->GetPosition().y - head->GetYPositionForMeasure(1), ink[0].above);
}

// A note added where its head reaches far past its staff's room makes room
// in its own system: its staff steps down as far as a fresh layout of the
// piece stands it, the systems stand where that layout stands them, and the
// systems of the other pages are left as they were laid out (their barlines
// the same; the whole score was laid out again before, for one note).
TEST_F(PagenateTest, ANoteOutgrowingItsRoomGrowsItsSystemAndLeavesTheOtherPages) {
    Load(Piece{3, 60});
    LayOutAfterRuns(&m_screen.dc);
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    ASSERT_GE(Pages().GetPageCount(), 3);
    const auto firstBarOfPage = [&](int page) {
        for (const auto& system : Systems())
            if (PageOf(system.front().at) == page)
                return system.front().number;
        return 0;
    };
    const int edited = firstBarOfPage(2) + 1;
    const int early = firstBarOfPage(1);
    const int late = firstBarOfPage(3);
    ASSERT_GT(edited, 1);
    ASSERT_GT(late, edited);
    const std::vector<ECBarline*> earlyBarlines = Barlines(early);
    const std::vector<ECBarline*> lateBarlines = Barlines(late);
    ASSERT_FALSE(earlyBarlines.empty());
    ASSERT_FALSE(lateBarlines.empty());
    const int staffTwoBefore = ColumnDisplay(edited)->GetYOffsetForMeasure(2);

    // A C8 on staff 2, off the beat.
    auto* note = new ECNote;
    const MCTime time(static_cast<float>((edited - 1) * BEATS) + 1.5f);
    note->SetTime(&time);
    note->SetVoiceTrack(0, 2);
    const MCTime eighth(0.5f);
    note->SetDuration(&eighth);
    constexpr uint32_t kNoteOnC8 = 0x90 | (108u << 8) | (100u << 16);
    RunBatch({new CCAdd(note, Conductor()->GetMeasure(2, edited), FCMidi(kNoteOnC8))});

    // The staff steps down for the head, which stands in its staff's room.
    DCctConductorMeasure* column = ColumnDisplay(edited);
    const MCSystemStaves* staves = column->GetSystemStaves();
    ASSERT_NE(staves, nullptr);
    EXPECT_LT(column->GetYOffsetForMeasure(2), staffTwoBefore - CPagenate::GetSetRoom());
    CRect head;
    NotationDisplayOf(note)->GetVirtualFrame(&head, 0);
    head.NormalizeRect();
    EXPECT_GT(staves->roomAbove[1], std::max(head.top, head.bottom) - column->GetYPositionForMeasure(2));
    EXPECT_EQ(Barlines(early), earlyBarlines);
    EXPECT_EQ(Barlines(late), lateBarlines);

    // Where the whole layout stands every system and staff.
    const auto laid = [&]() {
        std::vector<std::vector<int>> at;
        for (const auto& system : Systems()) {
            DCctConductorMeasure* head = ColumnDisplay(system.front().number);
            at.push_back({system.front().number, head->GetPosition().y, head->GetYOffsetForMeasure(1),
                          head->GetYOffsetForMeasure(2), head->GetYOffsetForMeasure(3)});
        }
        return std::make_pair(Pages().GetPageCount(), at);
    };
    const auto edit = laid();
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_EQ(laid(), edit);
}

// Notes played a hair before their bar lines stand in the measures after
// them, and so does their ink: the staves stand as they do for the same
// piece played on the grid (before, such a note drawn at the next system's
// start counted as ink far below the system before it).
TEST_F(PagenateTest, NotesPlayedJustBeforeTheirBarLinesTakeNoRoomInTheMeasureBefore) {
    const auto layOut = [&](bool early) {
        std::vector<std::vector<int>> offsets;
        EXPECT_EQ(LoadMidi(page_check::PieceFile(BandPiece(false, early))), 1);
        EXPECT_EQ(Run(PAGENATE_ALL), 1);
        for (const auto& system : Systems()) {
            DCctConductorMeasure* head = ColumnDisplay(system.front().number);
            offsets.push_back({system.front().number});
            for (int staff = 1; staff <= 4; ++staff)
                offsets.back().push_back(head->GetYOffsetForMeasure(staff));
        }
        return std::make_pair(Pages().GetPageCount(), offsets);
    };
    const auto grid = layOut(false);
    const auto early = layOut(true);
    EXPECT_EQ(early.first, grid.first);
    EXPECT_EQ(early.second, grid.second);
}

// A text the layout cannot place (at the piece's end, in no measure) is no
// ink of its staff: the staves stand as they do without it.
TEST_F(PagenateTest, ATextInNoMeasureTakesNoRoom) {
    std::vector<std::vector<int>> offsets[2];
    for (int withText = 0; withText < 2; ++withText) {
        Piece piece{4, 12};
        piece.endText = withText != 0;
        ASSERT_NO_FATAL_FAILURE(Load(piece));
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        for (const auto& system : Systems()) {
            DCctConductorMeasure* head = ColumnDisplay(system.front().number);
            offsets[withText].push_back({head->GetPosition().y});
            for (int staff = 1; staff <= 4; ++staff)
                offsets[withText].back().push_back(head->GetYOffsetForMeasure(staff));
        }
    }
    EXPECT_EQ(offsets[1], offsets[0]);
}

// The score's opening clefs, keys and meters stand on the lines as the
// ones each later system repeats: where every bar holds the same notes, the
// first system's staves stand as far apart as the next system's on its
// page, and no further apart than the cap a later page keeps (before, the
// opening clefs counted as ink over their staves and page 1's gaps grew
// past that cap).
TEST_F(PagenateTest, TheFirstSystemsStavesStandAsFarApartAsThoseOfSystemsLikeIt) {
    SetKey("MeasuresPerLine", 2);
    SetKey("SystemsPerPage", 3);
    ASSERT_NO_FATAL_FAILURE(Load({4, 12}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    const auto systems = Systems();
    ASSERT_GE(systems.size(), 4u);
    const auto gaps = [&](size_t k) {
        DCctConductorMeasure* head = ColumnDisplay(systems[k].front().number);
        std::vector<int> apart;
        for (int staff = 1; staff < 4; ++staff)
            apart.push_back(head->GetYOffsetForMeasure(staff) - head->GetYOffsetForMeasure(staff + 1));
        return apart;
    };
    ASSERT_EQ(PageOf(systems[1].front().at), 1);
    EXPECT_EQ(gaps(0), gaps(1)) << "page 1";
    for (size_t k = 1; k < systems.size(); ++k)
        if (PageOf(systems[k].front().at) > 1) {
            // A later page of one system widens its gaps up to the cap.
            for (size_t i = 0; i < gaps(0).size(); ++i)
                EXPECT_LE(gaps(0)[i], gaps(k)[i]) << "staves " << i + 1 << " and " << i + 2;
            break;
        }
}

// Multi-measure rests form only when one staff alone is shown: staff 2,
// silent in bars 9-16, shows them as one rest of 8 taking one slot.
TEST_F(PagenateTest, ASilentRunBecomesOneMultiMeasureRestOnlyInSingleStaffDisplay) {
    ASSERT_NO_FATAL_FAILURE(Load({3, 40, 2, 9, 16}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    for (int n = 9; n <= 16; ++n)
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 0) << n;

    Pagenate().SetDisplay(2);
    Pagenate().Prepare(&m_screen.dc);
    ASSERT_EQ(Pagenate().BeginPagenate(), 1);
    DCctMeasure* head = StaffMeasure(2, 9);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetCollapsedMeasure(), 8);
    EXPECT_EQ(ColumnDisplay(9)->IsCollapsedMember(), 0);
    for (int n = 10; n <= 16; ++n)
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 1) << n;
    EXPECT_EQ(ColumnDisplay(17)->IsCollapsedMember(), 0);
    // The rest takes one of the system's three slots.
    for (const auto& system : Systems())
        EXPECT_LE(system.size(), 3u);
    const auto systems = Systems();
    const auto withRest = std::find_if(systems.begin(), systems.end(), [](const std::vector<Column>& system) {
        return std::any_of(system.begin(), system.end(), [](const Column& c) { return c.number == 9; });
    });
    ASSERT_NE(withRest, systems.end());
    EXPECT_EQ(withRest->size(), 3u);

    // Back to every staff: ordinary measures again.
    Pagenate().SetDisplay(0);
    ASSERT_EQ(Pagenate().BeginPagenate(), 1);
    for (int n = 9; n <= 16; ++n)
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 0) << n;
    EXPECT_EQ(StaffMeasure(2, 9)->GetCollapsedMeasure(), 0);
}

// A silent run shorter than "CollapseThreshold" stays ordinary measures,
// each taking its slot: the measures past the system's three open the next.
TEST_F(PagenateTest, ASilentRunBelowTheThresholdStaysOrdinaryMeasures) {
    ASSERT_NO_FATAL_FAILURE(Load({2, 12, 2, 3, 5}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    Pagenate().SetDisplay(2);
    Pagenate().Prepare(&m_screen.dc);
    ASSERT_EQ(Pagenate().BeginPagenate(), 1);
    for (int n = 3; n <= 5; ++n) {
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 0) << n;
        EXPECT_EQ(StaffMeasure(2, n)->GetCollapsedMeasure(), 0) << n;
    }
    int measures = 0;
    for (const auto& system : Systems()) {
        EXPECT_LE(system.size(), 3u);
        EXPECT_EQ(system.back().at.x + system.back().width, Printable(PageOf(system.front().at)).right);
        measures += static_cast<int>(system.size());
    }
    EXPECT_EQ(measures, MeasureCount());
}

// A piece of one staff, silent in bars 9-16 on every staff shown: still no
// multi-measure rest until that staff is chosen alone.
TEST_F(PagenateTest, ASilentRunOfTheWholeScoreCollapsesOnlyWhenItsStaffIsChosen) {
    ASSERT_NO_FATAL_FAILURE(Load({1, 24, 1, 9, 16}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    for (int n = 9; n <= 16; ++n)
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 0) << n;
    Pagenate().SetDisplay(1);
    ASSERT_EQ(Pagenate().BeginPagenate(), 1);
    EXPECT_EQ(StaffMeasure(1, 9)->GetCollapsedMeasure(), 8);
    for (int n = 10; n <= 16; ++n)
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 1) << n;
}

// A key change inside a silent run opens a run of its own, and the barline
// before it announces it, whatever the display.
TEST_F(PagenateTest, AKeyChangeSplitsASilentRunAndMarksTheBarlineBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(Load({1, 24, 1, 9, 16}));
    auto barlineBefore = [&](int number) {
        for (ECBarline* barline : Barlines(number))
            if (barline->GetBarlinePos() == 1)
                return static_cast<int>(barline->GetBarlineType());
        return -1;
    };
    // Two sharps from bar 13 on, put in by command as the key tool does.
    auto* key = new ECKey(2, 0);
    const MCTime bar13(48.0f);
    key->SetTime(&bar13);
    key->SetVoiceTrack(0, 1);
    RunBatch({new CCAdd(key, Conductor()->GetMeasure(1, 13))});
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_EQ(barlineBefore(12), 1);
    EXPECT_EQ(barlineBefore(11), 0);

    Pagenate().SetDisplay(1);
    ASSERT_EQ(Pagenate().BeginPagenate(), 1);
    EXPECT_EQ(StaffMeasure(1, 9)->GetCollapsedMeasure(), 4);
    EXPECT_EQ(StaffMeasure(1, 13)->GetCollapsedMeasure(), 4);
    EXPECT_EQ(ColumnDisplay(13)->IsCollapsedMember(), 0);
    for (int n : {10, 11, 12, 14, 15, 16})
        EXPECT_EQ(ColumnDisplay(n)->IsCollapsedMember(), 1) << n;
    EXPECT_EQ(barlineBefore(12), 1);
}

// Measures too many for the width: each system loses measures from its end
// until the rest fit, the measure dropped opening the next; one measure
// alone wider than the page is squeezed to the width all the same.
TEST_F(PagenateTest, MeasuresThatDoNotFitMoveOnAndALoneMeasureIsForcedToTheWidth) {
    const struct {
        int perLine;
        int perBeat;
    } cases[] = {{8, 4}, {1, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perBeat);
        SetKey("MeasuresPerLine", c.perLine);
        ASSERT_NO_FATAL_FAILURE(Load({1, 12, 0, 0, 0, 100, c.perBeat}));
        ASSERT_EQ(Run(PAGENATE_ALL), 1);
        const auto systems = Systems();
        int measures = 0;
        size_t fullest = 0;
        for (const auto& system : systems) {
            EXPECT_LE(static_cast<int>(system.size()), c.perLine);
            EXPECT_EQ(system.back().at.x + system.back().width, Printable(PageOf(system.front().at)).right);
            for (size_t m = 1; m < system.size(); ++m)
                EXPECT_EQ(system[m].at.x, system[m - 1].at.x + system[m - 1].width);
            fullest = std::max(fullest, system.size());
            measures += static_cast<int>(system.size());
        }
        EXPECT_EQ(measures, MeasureCount());
        EXPECT_LT(static_cast<int>(fullest), c.perLine == 1 ? 2 : c.perLine);
        for (int n = 1; n <= MeasureCount(); ++n) {
            const auto barlines = Barlines(n);
            EXPECT_EQ(std::count_if(barlines.begin(), barlines.end(),
                                    [](ECBarline* b) { return b->GetBarlinePos() == 1; }),
                      1)
                << n;
        }
    }
}

// Repair: a measure that still fits changes nothing else; laying out again
// from a measure on leaves everything before its system alone and gives what
// a full layout gives, without doubling any barline.
TEST_F(PagenateTest, RepairRefitsTheMeasureThenLaysOutFromItsSystem) {
    ASSERT_NO_FATAL_FAILURE(Load({2, 30}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    const auto full = Columns();

    const MCTime bar5 = *Conductor()->GetMeasure(TRACK_CONDUCTOR, 5)->GetTime();
    const MCTime bar6 = *Conductor()->GetMeasure(TRACK_CONDUCTOR, 6)->GetTime();
    Info().SetMeasureStart(bar5);
    Info().SetMeasureEnd(bar6);
    Engine().GetDirtyRect().AddRect(CRect(0, 0, 100, -100));
    ASSERT_EQ(Run(PAGENATE_MEASURES), 1);
    EXPECT_EQ(Columns(), full);
    EXPECT_EQ(Info().GetPagenateRange(), PAGENATE_NONE);
    // The update list was flushed (here, without a window, only emptied).
    EXPECT_EQ(Engine().GetDirtyRect().GetRectCount(), 0);

    // A measure narrower than it may be is widened and its system fitted
    // again; no other system moves.
    const int system5 = [&] {
        const auto systems = Systems();
        for (size_t s = 0; s < systems.size(); ++s)
            for (const Column& c : systems[s])
                if (c.number == 5)
                    return static_cast<int>(s);
        return -1;
    }();
    ASSERT_GE(system5, 0);
    ColumnDisplay(5)->SetWidth(100, 1);
    Info().SetMeasureStart(bar5);
    Info().SetMeasureEnd(bar6);
    ASSERT_EQ(Run(PAGENATE_MEASURES), 1);
    const auto systems = Systems();
    const auto fullSystems = [&] {
        std::vector<std::vector<Column>> grouped;
        for (const Column& c : full) {
            if (grouped.empty() || grouped.back().back().at.y != c.at.y)
                grouped.emplace_back();
            grouped.back().push_back(c);
        }
        return grouped;
    }();
    ASSERT_EQ(systems.size(), fullSystems.size());
    for (size_t s = 0; s < systems.size(); ++s) {
        if (static_cast<int>(s) != system5) {
            EXPECT_EQ(systems[s], fullSystems[s]) << s;
            continue;
        }
        const auto& system = systems[s];
        EXPECT_GT(ColumnDisplay(5)->GetWidth(), 100);
        for (size_t m = 1; m < system.size(); ++m)
            EXPECT_EQ(system[m].at.x, system[m - 1].at.x + system[m - 1].width);
        EXPECT_EQ(system.back().at.x + system.back().width, Printable(PageOf(system.front().at)).right);
    }

    const MCTime bar13 = *Conductor()->GetMeasure(TRACK_CONDUCTOR, 13)->GetTime();
    // Everything from bar 13's system on is taken apart and laid out again.
    ColumnDisplay(20)->SetPosition(0, 0);
    Info().SetMeasureStart(bar13);
    ASSERT_EQ(Run(PAGENATE_FROM), 1);
    EXPECT_EQ(Columns(), full);
    for (int n = 1; n <= MeasureCount(); ++n) {
        const auto barlines = Barlines(n);
        EXPECT_EQ(std::count_if(barlines.begin(), barlines.end(), [](ECBarline* b) { return b->GetBarlinePos() == 1; }),
                  1)
            << n;
    }
    EXPECT_EQ(Info().GetPagenateRange(), PAGENATE_NONE);
}

// What the driver answers: 2 while automatic notation runs (nothing
// touched), 3 for a call inside a running one, 0 without measures, and
// no progress while recording.
TEST_F(PagenateTest, TheDriverRefusesWhileNotatingAndInsideItselfAndSendsNothingWhileRecording) {
    ASSERT_NO_FATAL_FAILURE(Load({2, 6}));
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    const auto laidOut = Columns();

    Info().SetAutoNotating(1);
    ClearStates();
    EXPECT_EQ(Run(PAGENATE_REPAGENATE_ALL), CPagenate::PAGENATE_RESULT_NOTATING);
    EXPECT_EQ(Info().GetPagenateRange(), PAGENATE_REPAGENATE_ALL);
    EXPECT_TRUE(Progress().empty());
    Info().SetAutoNotating(0);

    // A state handler that paginates again while the progress begins.
    struct Nested {
        CPagenate* pagenate;
        std::vector<int> answers;
        static int OnState(ECBase*, int, void* data, void* user) {
            auto* self = static_cast<Nested*>(user);
            if (static_cast<SCBase*>(data)->GetCode() == STATE_PROGRESS_BEGIN)
                self->answers.push_back(self->pagenate->BeginPagenate());
            return 0;
        }
    } nested{&Pagenate(), {}};
    Performance()->AddStateHandler(&Nested::OnState, &nested);
    EXPECT_EQ(Run(PAGENATE_ALL), 1);
    Performance()->RemoveStateHandler(&Nested::OnState, &nested);
    EXPECT_EQ(nested.answers, std::vector<int>{CPagenate::PAGENATE_RESULT_BUSY});
    EXPECT_EQ(Columns(), laidOut);

    // While recording, a recorded measure is refitted without a word.
    Info().SetRealTimeRecording(1);
    Pages().SetPageCount(7);
    ClearStates();
    Info().SetMeasureStart(*Conductor()->GetMeasure(TRACK_CONDUCTOR, 2)->GetTime());
    Info().SetMeasureEnd(*Conductor()->GetMeasure(TRACK_CONDUCTOR, 3)->GetTime());
    EXPECT_EQ(Run(PAGENATE_MEASURES), 1);
    EXPECT_TRUE(Progress().empty());
    EXPECT_EQ(Pages().GetPageCount(), 7);
    EXPECT_EQ(Columns(), laidOut);
    Info().SetRealTimeRecording(0);
    EXPECT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_EQ(Pages().GetPageCount(), 1);
}

// A score without measures lays nothing out and answers 0; the ranges are
// consumed all the same.
TEST_F(PagenateTest, AScoreWithoutMeasuresAnswersNothingLaidOut) {
    std::unique_ptr<MCOpusDoc> empty = doc_support::DocumentParts::MakeDocument();
    ECPerformance* performance = empty->CreatePerformance(1);
    ASSERT_NE(performance, nullptr);
    ASSERT_EQ(performance->GetConductor()->GetMaxMeasureNumber(), 0);
    View().BindBaseEvent(performance);
    EXPECT_EQ(Run(PAGENATE_ALL), CPagenate::PAGENATE_RESULT_EMPTY);
    EXPECT_EQ(Info().GetPagenateRange(), PAGENATE_NONE);
    EXPECT_EQ(Info().IsPagenating(), 0);
    View().BindBaseEvent(nullptr);
}

// A file of two bars holding only a tempo track: measures but no staff, a
// system without height, one system a page.
TEST_F(PagenateTest, ATempoTrackAloneLaysOut) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End(2 * BEATS * DIVISION);
    ASSERT_EQ(LoadMidi(smf_support::File(1, DIVISION).Add(conductor).GetBytes()), 1);
    ASSERT_GE(MeasureCount(), 1);
    ASSERT_EQ(Run(PAGENATE_ALL), 1);
    EXPECT_EQ(Pagenate().GetSystemHeight(), 0);
    const auto systems = Systems();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0].back().at.x + systems[0].back().width, Printable(1).right);
    EXPECT_EQ(Pages().GetPageCount(), 1);
}

}  // namespace
