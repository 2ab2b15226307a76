// The edit checker's comparison of the heads and rests a page draws with a
// fresh notation's (drawnplaces.h): what two layouts of the same notes may
// draw otherwise and still pass, and the misplacements it still catches.
#include "model/eventtypes.h"
#include "model/modifiers.h"
#include "notation/display/base.h"
#include "notation/display/split.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/drawnplaces.h"
#include "tests/notation/tools/markview_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using drawn_places::Drawn;
using drawn_places::SameHeadsAndRests;

constexpr int kTolerance = 2;
const std::vector<std::pair<int, int>> kOneSystem = {{1, 0}, {2, 0}, {3, 0}};

// A head of `key` spelled on staff degree `degree` (B4 is 41).
Drawn Head(int key, int ticks, CRect frame, int degree = 41) {
    return {ET_NOTE, 1, ticks, key, 0, degree, 60, true, 1 + ticks / 1024, frame};
}
Drawn Rest(int voice, int ticks, int value, CRect frame) {
    return {ET_REST, 1, ticks, voice, value, 0, 0, true, 1 + ticks / 1024, frame};
}
// A rest of a beam, `gap` clear of the beam's line at its time.
Drawn BeamedRest(int ticks, CRect frame, int gap) {
    Drawn rest = Rest(0, ticks, 64, frame);
    rest.beamGap = gap;
    return rest;
}

// The bars where a head is spelled otherwise, and by how many steps:
// another head of its bar spelled alike, or one spelled otherwise in
// another bar, leave the count as it is.
TEST(DrawnPlaces, BarsHoldingAHeadSpelledOtherwise) {
    const CRect at(0, -480, 156, -360);
    const drawn_places::RespelledBars bars = drawn_places::SpelledOtherwise(
        {Head(63, 1024, at, 30), Head(63, 1280, at, 30), Head(61, 2048, at, 28), Head(68, 0, at, 40)},
        {Head(68, 0, at, 40), Head(63, 1024, at, 30), Head(63, 1280, at, 29), Head(61, 2048, at, 27)});
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars.at({1, 2}).steps, 1);
    EXPECT_EQ(bars.at({1, 2}).step, 60);
    EXPECT_EQ(bars.at({1, 3}).steps, 1);
}

// The bars where the rests divide a silence otherwise, and how far those
// rests' reach differs: the user's quarter splits the first voice's dotted
// quarter in bar 2, shown afresh as one with the second voice's, which now
// hangs apart under the staff. Rests met alike, or rests that fill less
// than a fresh notation's (a fault, not a division), list no bar.
TEST(DrawnPlaces, BarsWhoseSilenceTheRestsDivideOtherwise) {
    const CRect upper(63, -45, 198, 315), eighth(-15, -15, 120, 225), lower(63, -885, 198, -525),
        asOne(63, -405, 198, -45);
    const struct {
        const char* what;
        std::vector<Drawn> shown;
        std::vector<Drawn> fresh;
        std::map<std::pair<int, int>, int> apart;
    } cases[] = {
        {"a quarter the user placed splits a silence two voices shared",
         {Rest(0, 1024, 256, upper), Rest(0, 1280, 128, eighth), Rest(1, 1024, 384, lower),
          Head(71, 2048, CRect(0, -300, 156, -180))},
         {Rest(0, 1024, 384, asOne), Head(71, 2048, CRect(0, -300, 156, -180))},
         {{{1, 2}, 480}}},
        {"the same rests on both sides", {Rest(0, 1024, 384, asOne)}, {Rest(0, 1024, 384, asOne)}, {}},
        {"rests that fill less than a fresh notation's", {Rest(0, 1024, 256, upper)}, {Rest(0, 1024, 384, asOne)},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawn_places::RestedOtherwise(c.shown, c.fresh), c.apart) << c.what;
}

struct Case {
    const char* what;
    std::vector<Drawn> shown;
    std::vector<Drawn> fresh;
    bool same;
    const char* named;   // what the failure names
};

TEST(DrawnPlaces, HeadsAndRestsMeetTheirLikeWhateverTheOrder) {
    // A chord striking B4 twice: one head carries the stem, the other
    // stands beside it.
    const CRect stemmed(0, -600, 156, -180), plain(0, -300, 156, -180), beside(156, -300, 312, -180);
    const std::vector<Case> cases = {
        {"a chord striking one key twice, its heads listed in either order",
         {Head(71, 0, plain), Head(71, 0, stemmed)}, {Head(71, 0, stemmed), Head(71, 0, plain)}, true, ""},
        {"one of two heads of a key drawn a head's width right",
         {Head(71, 0, stemmed), Head(71, 0, beside)}, {Head(71, 0, stemmed), Head(71, 0, plain)}, false, "key 71"},
        {"a head a staff step off", {Head(64, 0, CRect(0, -240, 156, -120))}, {Head(64, 0, CRect(0, -180, 156, -60))},
         false, "key 64"},
        {"G sharp 4 on the page, A flat 4 in a fresh notation, a staff step higher",
         {Head(68, 0, CRect(0, -540, 156, -420), 39)}, {Head(68, 0, CRect(0, -480, 156, -360), 40)}, true, ""},
        {"a head spelled otherwise but drawn where the other spelling stands",
         {Head(68, 0, CRect(0, -480, 156, -360), 39)}, {Head(68, 0, CRect(0, -480, 156, -360), 40)}, false,
         "key 68"},
        {"a bar's silence divided as the user placed its rests, and as a fresh notation does",
         {Rest(0, 1024, 256, CRect(63, -405, 198, -45)), Rest(0, 1280, 512, CRect(0, -240, 180, -165))},
         {Rest(0, 1024, 768, CRect(-90, -195, 90, -120))}, true, ""},
        {"rests that fill less than a fresh notation's",
         {Rest(0, 1024, 256, CRect(63, -405, 198, -45))}, {Rest(0, 1024, 768, CRect(-90, -195, 90, -120))}, false,
         "voice 0, 256 ticks"},
        {"a rest of another voice's silence", {Rest(1, 1024, 768, CRect(-90, -195, 90, -120))},
         {Rest(0, 1024, 768, CRect(-90, -195, 90, -120))}, false, "voice 1"},
        {"a rest drawn over the heads of another voice", {Rest(1, 1024, 256, CRect(0, -300, 135, 60))},
         {Rest(1, 1024, 256, CRect(0, -885, 135, -525))}, false, "voice 1"},
        {"a second voice's silence apart beside the half rest the user placed, shown as one with the first "
         "voice's quarters afresh",
         {Rest(0, 1280, 512, CRect(0, -240, 180, -165)), Rest(1, 1280, 256, CRect(0, -885, 135, -525)),
          Rest(1, 1536, 256, CRect(0, -885, 135, -525))},
         {Rest(0, 1280, 256, CRect(0, -405, 135, -45)), Rest(0, 1536, 256, CRect(0, -405, 135, -45))}, true, ""},
        {"A sharp 4 on the other side of the stem, once F sharp 4 beside it is G flat 4 afresh (a second)",
         {Head(66, 0, CRect(0, -480, 156, -360), 38), Head(70, 0, CRect(0, -360, 156, -240), 40)},
         {Head(66, 0, CRect(0, -420, 156, -300), 39), Head(70, 0, CRect(156, -360, 312, -240), 40)}, true, ""},
        {"a head a head's width aside with no note of its bar spelled otherwise",
         {Head(66, 0, CRect(0, -480, 156, -360), 38), Head(70, 0, CRect(0, -360, 156, -240), 40)},
         {Head(66, 0, CRect(0, -480, 156, -360), 38), Head(70, 0, CRect(156, -360, 312, -240), 40)}, false,
         "key 70"},
        {"a beam's rest a space higher, under a beam a step higher",
         {BeamedRest(832, CRect(-15, -135, 150, 225), 155)}, {BeamedRest(832, CRect(-15, -255, 150, 105), 125)},
         true, ""},
        {"a beam's rest a space higher than its own beam leaves room for",
         {BeamedRest(832, CRect(-15, -135, 150, 225), -25)}, {BeamedRest(832, CRect(-15, -255, 150, 105), 125)},
         false, "voice 0, 64 ticks"},
        {"a rest a space higher, in no beam", {Rest(0, 832, 64, CRect(-15, -135, 150, 225))},
         {Rest(0, 832, 64, CRect(-15, -255, 150, 105))}, false, "voice 0, 64 ticks"},
        {"a second voice's rest drawn beside the first voice's rest of its time and length, shown as one afresh",
         {Rest(0, 1280, 256, CRect(0, -405, 135, -45)), Rest(1, 1280, 256, CRect(0, -885, 135, -525))},
         {Rest(0, 1280, 256, CRect(0, -405, 135, -45))}, false, "voice 1"},
    };
    for (const Case& c : cases) {
        const ::testing::AssertionResult result = SameHeadsAndRests(c.shown, kOneSystem, c.fresh, kOneSystem, kTolerance);
        EXPECT_EQ(static_cast<bool>(result), c.same) << c.what << ": " << result.message();
        if (!c.same)
            EXPECT_NE(std::string(result.message()).find(c.named), std::string::npos) << c.what << ": "
                                                                                      << result.message();
    }
}

constexpr UINT IDR_DRAWN_PLACES_MAIN = 29963;
constexpr UINT IDR_DRAWN_PLACES_DOC = 29964;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_DRAWN_PLACES_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_DRAWN_PLACES_DOC, kDocMenu);

constexpr int kMeasures = 8;

// Eight bars of 4/4, C5 on every beat but in bar 2, which is silent; bar 1
// holds `perBeat` notes a beat.
std::vector<uint8_t> SilentSecondBar(int perBeat) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::Track staff;
    int rest = 0;
    for (int bar = 1; bar <= kMeasures; ++bar) {
        if (bar == 2) {
            rest += 4 * tool_test::kDivision;
            continue;
        }
        const int each = bar == 1 ? perBeat : 1;
        for (int i = 0; i < 4 * each; ++i) {
            staff.NoteOn(rest, 0, 72, 90);
            staff.NoteOff(tool_test::kDivision / each, 0, 72);
            rest = 0;
        }
    }
    staff.End();
    smf_support::File file(1, tool_test::kDivision);
    file.Add(conductor);
    file.Add(staff);
    return file.GetBytes();
}

class DrawnPlacesTest : public tool_test::MarkView {
protected:
    DrawnPlacesTest() : MarkView(IDR_DRAWN_PLACES_MAIN, IDR_DRAWN_PLACES_DOC) {}

    // The piece's page as drawn: its heads and rests, bar 2's rests, the
    // systems, bar 2's width; placed first as drawing places it, unless
    // `asItStands`.
    struct Page {
        std::vector<Drawn> all;
        std::vector<Drawn> rests;
        std::vector<std::pair<int, int>> systems;
        int width = 0;
    };
    Page Read(bool asItStands = false) {
        if (!asItStands)
            view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        Page page;
        page.all = drawn_places::HeadsAndRests(performance);
        for (const Drawn& d : page.all)
            if (d.type == ET_REST && d.bar == 2)
                page.rests.push_back(d);
        page.systems = drawn_places::Systems(Conductor());
        page.width = FrameOf(Measure(2)).Width();
        return page;
    }
};

// A whole rest stands for its silent bar, centred in it: drawn in a wider
// or a narrower bar it stands as it should, and one drawn off the middle
// of its bar is caught.
TEST_F(DrawnPlacesTest, AWholeRestIsJudgedFromTheMiddleOfItsBar) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, SilentSecondBar(1)));
    const Page plain = Read();
    ClosePiece();
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, SilentSecondBar(4)));
    const Page crowded = Read();
    ASSERT_EQ(plain.rests.size(), 1u);
    ASSERT_EQ(crowded.rests.size(), 1u);
    ASSERT_EQ(plain.systems, crowded.systems);
    ASSERT_GT(std::abs(plain.width - crowded.width), 10 * kTolerance) << "bar 2 drawn at one width in both";
    EXPECT_TRUE(SameHeadsAndRests(crowded.rests, crowded.systems, plain.rests, plain.systems, kTolerance));

    ECBase* rest = nullptr;
    for (ECBase* each : doc_support::FindEvents(Measure(2), ET_REST))
        rest = each;
    ASSERT_NE(rest, nullptr);
    auto* display = dynamic_cast<DCctBase*>(rest->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    display->SetX(display->GetX() + crowded.width / 4);
    const Page moved = Read(true);
    EXPECT_FALSE(SameHeadsAndRests(moved.rests, moved.systems, plain.rests, plain.systems, kTolerance));
}

// A head is judged by its own box: the page read twice is the same, and a
// head drawn a staff step higher is caught.
TEST_F(DrawnPlacesTest, AHeadDrawnAStepOffIsCaught) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, SilentSecondBar(1)));
    const Page page = Read();
    EXPECT_TRUE(SameHeadsAndRests(Read().all, page.systems, page.all, page.systems, kTolerance));
    const std::vector<ECBase*> notes = doc_support::FindEvents(Measure(3), ET_NOTE);
    ASSERT_FALSE(notes.empty());
    auto* display = dynamic_cast<DCctBase*>(notes.front()->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    display->SetY(display->GetY() + 60);
    const ::testing::AssertionResult moved =
        SameHeadsAndRests(Read(true).all, page.systems, page.all, page.systems, kTolerance);
    EXPECT_FALSE(moved);
    EXPECT_NE(std::string(moved.message()).find("key 72"), std::string::npos) << moved.message();
}

// A trill stands over its note on its note's system: lifted toward the
// system before, nearer that system's staff than its own (as an edit that
// refits the systems closer together leaves it), it still stands on its
// note; drawn on the staff of the system before, or over the next bar, it
// is caught.
TEST_F(DrawnPlacesTest, AMarkIsJudgedOnTheSystemOfItsNotes) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, SilentSecondBar(1)));
    view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
    const std::vector<std::pair<int, int>> systems = drawn_places::Systems(Conductor());
    // The second bar of the second system, under a bar of the first.
    int number = 0;
    for (size_t i = 1; i + 1 < systems.size() && !number; ++i)
        if (systems[i].second != systems[i - 1].second && systems[i + 1].second == systems[i].second)
            number = systems[i + 1].first;
    ASSERT_GT(number, 2) << "the piece is drawn on one system";
    const std::vector<ECBase*> notes = doc_support::FindEvents(Measure(number), ET_NOTE);
    ASSERT_FALSE(notes.empty());
    MarkChord(notes.front(), new ECTrill(0));
    view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
    const std::vector<ECBase*> trills = All(ET_TRILL);
    ASSERT_EQ(trills.size(), 1u);
    auto* trill = dynamic_cast<DCctSplit*>(static_cast<DCctBase*>(NotationDisplayOf(trills.front())));
    ASSERT_NE(trill, nullptr);
    ASSERT_EQ(trill->GetSplitCount(), 1);
    ASSERT_TRUE(drawn_places::MarksOnTheirNotes(performance, kTolerance));

    const CRect own = FrameOf(Measure(number)), before = FrameOf(Measure(number - 2));
    const CSize stored = trill->GetStoredOffset();
    const CPoint drawn = trill->GetPieceFrame(0).CenterPoint();
    // From the system before's staff toward its own: positive when the
    // system before is drawn at greater y.
    const int toward = before.top > own.top ? 1 : -1;
    const int gapFrom = toward > 0 ? own.bottom : own.top;      // its own staff's edge facing the system before
    const int gapTo = toward > 0 ? before.top : before.bottom;  // the system before's edge facing it
    ASSERT_GT(std::abs(gapTo - gapFrom), 200) << "no room between the systems";
    // The trill moved right by `dx`, its middle to height `y`.
    const auto placed = [&](int dx, int y) {
        trill->SetStoredOffset(stored + CSize(dx, y - drawn.y));
        return drawn_places::MarksOnTheirNotes(performance, kTolerance);
    };
    EXPECT_TRUE(placed(0, gapTo - toward * 60)) << "lifted near the system before";
    const ::testing::AssertionResult onThatStaff = placed(0, (before.top + before.bottom) / 2);
    EXPECT_FALSE(onThatStaff);
    EXPECT_NE(std::string(onThatStaff.message()).find("another system"), std::string::npos) << onThatStaff.message();
    EXPECT_FALSE(placed(own.Width(), (gapFrom + gapTo) / 2)) << "over the next bar";
    trill->SetStoredOffset(stored);
}

}  // namespace
