// A slur over notes of two staves, made as a musician makes one: the
// palette's Slur dragged as a rectangle over both staves, or Edit > Slur
// Notes over a band selection. Every note stays on its own staff, on the
// page, in the piece saved and opened again and in print; the slur runs
// from its first note to its last, through every system it crosses, and no
// system grows for it.
#include "app/changestaffdlg.h"
#include "app/reorderpage.h"
#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/staff.h"
#include "notation/display/note.h"
#include "notation/display/shownplace.h"
#include "notation/display/slur.h"
#include "notation/display/staff.h"
#include "platform/ui/uiresources.h"
#include "platform/ui/dialog_script.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/markplaces.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/tools/insertview_support.h"
#include "tests/notation/tools/palette_support.h"
#include "tests/platform/file_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDR_TWOSTAFFSLUR_MAIN = 29437;
constexpr UINT IDR_TWOSTAFFSLUR_DOC = 29438;
const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_TWOSTAFFSLUR_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_TWOSTAFFSLUR_DOC, kDocMenu);

using notation_test::PlayedNote;
constexpr int kQ = tool_test::kDivision;   // a quarter, in the files' ticks

// A two-hand piano piece on the grid in 4/4. Right hand: C5-E5-G5 a
// quarter, G5 and A5 eighths, C6 a half; F5-A5-C6 a half, E6 and F6
// quarters. Left hand: C2-G2 a half, G2 and C3 quarters; F2-C3 a half, C3
// and F3 quarters; G2-D3 a half, D3 and G3 quarters.
std::vector<uint8_t> TwoHandsFile() {
    const std::vector<PlayedNote> right = {
        {72, 0, kQ},          {76, 0, kQ},          {79, 0, kQ},          {79, kQ, kQ / 2},
        {81, 3 * kQ / 2, kQ / 2}, {84, 2 * kQ, 2 * kQ}, {77, 4 * kQ, 2 * kQ}, {81, 4 * kQ, 2 * kQ},
        {84, 4 * kQ, 2 * kQ}, {88, 6 * kQ, kQ},        {89, 7 * kQ, kQ}};
    const std::vector<PlayedNote> left = {
        {36, 0, 2 * kQ},      {43, 0, 2 * kQ},      {43, 2 * kQ, kQ},     {48, 3 * kQ, kQ},
        {41, 4 * kQ, 2 * kQ}, {48, 4 * kQ, 2 * kQ}, {48, 6 * kQ, kQ},     {53, 7 * kQ, kQ},
        {43, 8 * kQ, 2 * kQ}, {50, 8 * kQ, 2 * kQ},  {50, 10 * kQ, kQ},    {55, 11 * kQ, kQ}};
    return notation_test::StavesFile({right, left}, kQ, notation_test::Meter{4, 2});
}

// A waltz for two hands, played (every note a few ticks off its beat), six
// bars: the right hand a melody of quarters, the left hand a bass note and
// two chords a bar.
std::vector<uint8_t> PlayedWaltzFile() {
    const int melody[6][3] = {{76, 79, 84}, {83, 79, 74}, {77, 81, 86}, {84, 79, 76}, {77, 74, 71}, {72, 76, 79}};
    const int bass[6] = {48, 43, 41, 48, 43, 48};
    std::vector<PlayedNote> right, left;
    for (int bar = 0; bar < 6; ++bar) {
        const int at = bar * 3 * kQ;
        for (int beat = 0; beat < 3; ++beat)
            right.push_back({melody[bar][beat], at + beat * kQ + 3 + beat, kQ - 30});
        left.push_back({bass[bar], at + 5, kQ - 40});
        for (int beat = 1; beat < 3; ++beat)
            for (int key : {bass[bar] + 4, bass[bar] + 7})
                left.push_back({key, at + beat * kQ + 2 * beat, kQ - 50});
    }
    return notation_test::StavesFile({right, left}, kQ, notation_test::Meter{3, 2});
}

// A natural key's staff degree (octave x 7 + letter; middle C 28).
int Degree(int key) {
    static constexpr int kLetter[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return (key / 12 - 1) * 7 + kLetter[key % 12];
}

// The staff degree of the top line of the staff holding `measure` at its
// time: the clef's (treble F5, bass A3); -1 for another clef.
int TopLineDegree(ECBase* measure) {
    auto* staff = static_cast<ECStaff*>(measure->GetAncestor(ET_STAFF, -1));
    MCTime time = *measure->GetTime();
    ECClef* clef = staff ? DCctStaff::GetClefAtTime(staff, time, 0) : nullptr;
    constexpr int kTreble = 0, kBass = 3;
    if (!clef)
        return -1;
    return clef->GetClefType() == kTreble ? Degree(77) : clef->GetClefType() == kBass ? Degree(57) : -1;
}

int StaffNumber(ECBase* measure) {
    ECBase* staff = measure->GetAncestor(ET_STAFF, -1);
    const MCVoiceTrack* word = staff ? staff->GetVoiceTrack() : nullptr;
    return word ? word->GetTrack() : -1;
}

std::string Named(ECBase* note, ECBase* measure) {
    std::ostringstream out;
    out << "key " << GetNoteKey(note) << " (staff " << StaffNumber(measure) << ", measure at "
        << measure->GetTime()->GetTicks(256) << ")";
    return out.str();
}

class SlurOverTwoStavesTest : public tool_test::InsertView {
protected:
    SlurOverTwoStavesTest() : InsertView(IDR_TWOSTAFFSLUR_MAIN, IDR_TWOSTAFFSLUR_DOC) {}

    ECMeasure* MeasureOf(int staff, int number) { return Conductor()->GetMeasure(staff, number); }
    std::vector<ECBase*> AllNotes() { return doc_support::FindEvents(Conductor(), ET_NOTE); }
    ECBase* TheSlur() {
        const std::vector<ECBase*> slurs = doc_support::FindEvents(Conductor(), ET_SLUR);
        return slurs.size() == 1 ? slurs.front() : nullptr;
    }

    // A band dragged from `above` view units over `upper`'s staff measure
    // at x `left` to under `lower`'s at x `right`, as the mouse drags it.
    void DragBand(ECBase* upper, ECBase* lower, int left, int right, int above = 600) {
        const CRect top = FrameOf(upper), bottom = FrameOf(lower);
        const CPoint from = ToDevice(CPoint(left, std::max(top.top, top.bottom) + above));
        const CPoint to = ToDevice(CPoint(right, std::min(bottom.top, bottom.bottom) - 600));
        Move(from);
        Press(from);
        Move(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON);
        Move(to, MK_LBUTTON);
        Release(to);
        Settle();
    }

    // Every note's head as the window places it stands on its own staff, on
    // the staff step its key is written on (view units, y upward: a staff
    // measure's y is its top line).
    ::testing::AssertionResult HeadsOnTheirStavesInTheView() {
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        std::ostringstream off;
        for (ECBase* note : AllNotes()) {
            ECBase* measure = StandingMeasure(note);
            auto* head = dynamic_cast<DCctNote*>(static_cast<DCctBase*>(NotationDisplayOf(note)));
            auto* lines = measure ? dynamic_cast<DCctMeasure*>(NotationDisplayOf(measure)) : nullptr;
            if (!head || !lines || TopLineDegree(measure) < 0)
                return ::testing::AssertionFailure() << "key " << GetNoteKey(note) << " has no staff to stand on";
            CRect frame;
            head->GetNoteheadFrame(&frame);
            const CPoint at = head->GetVirtualPosition();
            frame.OffsetRect(at.x - head->GetX(), at.y - head->GetY());
            const double space = lines->GetHeight() / 4.0;
            const double expected =
                lines->GetVirtualPosition().y - (TopLineDegree(measure) - Degree(GetNoteKey(note))) * space / 2;
            const double drawn = (frame.top + frame.bottom) / 2.0;
            if (std::abs(drawn - expected) > space / 4)
                off << " " << Named(note, measure) << " drawn " << (expected - drawn) / space * 2 << " steps low;";
        }
        if (off.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "in the view:" << off.str();
    }

    // The same on the printed page: each head's ink on the step of its own
    // staff measure's printed lines (device pixels, y downward).
    ::testing::AssertionResult HeadsOnTheirStavesInPrint(const page_check::RecordedPages& printed) {
        if (!printed.printed)
            return ::testing::AssertionFailure() << "nothing printed";
        const std::vector<page_check::Ink> inks = page_check::ClassifyAll(printed.marks);
        std::map<std::pair<int, const CObject*>, QRectF> staffLines;
        for (const page_check::Ink& ink : inks)
            if (ink.kind == page_check::InkKind::StaffLine) {
                QRectF& lines = staffLines[{ink.mark.page, ink.mark.element}];
                lines = lines.isNull() ? ink.mark.box : lines.united(ink.mark.box);
            }
        std::ostringstream off;
        int heads = 0;
        for (const page_check::Ink& ink : inks) {
            const auto* head = dynamic_cast<const DCctNote*>(ink.mark.element);
            if (ink.kind != page_check::InkKind::Notehead || !head)
                continue;
            ECBase* note = const_cast<DCctNote*>(head)->GetOwner();
            ECBase* measure = StandingMeasure(note);
            const auto lines = measure ? staffLines.find({ink.mark.page, NotationDisplayOf(measure)}) : staffLines.end();
            if (lines == staffLines.end() || TopLineDegree(measure) < 0)
                return ::testing::AssertionFailure() << "key " << GetNoteKey(note) << " printed off its measure's page";
            ++heads;
            const double space = lines->second.height() / 4;
            const double expected =
                lines->second.center().y() - 2 * space + (TopLineDegree(measure) - Degree(GetNoteKey(note))) * space / 2;
            const double drawn = ink.mark.box.center().y();
            if (std::abs(drawn - expected) > space / 4)
                off << " " << Named(note, measure) << " printed " << (drawn - expected) / space * 2 << " steps low;";
        }
        if (heads != static_cast<int>(AllNotes().size()))
            off << " " << heads << " heads printed for " << AllNotes().size() << " notes;";
        if (off.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "in print:" << off.str();
    }

    // Every head on its staff in the window, in the piece saved and opened
    // again, and in that piece's print, which is kept.
    void ExpectHeadsOnTheirStaves(const std::string& name) {
        EXPECT_TRUE(HeadsOnTheirStavesInTheView()) << "as slurred";
        ASSERT_TRUE(SaveAndReopen(folder.File(name)));
        ASSERT_NE(TheSlur(), nullptr) << "the slur is kept";
        EXPECT_TRUE(HeadsOnTheirStavesInTheView()) << "opened again";
        printed = page_check::RecordPrint(*view);
        EXPECT_TRUE(HeadsOnTheirStavesInPrint(printed)) << "opened again";
    }
    // The printed lines of a staff measure, united (device pixels, y down).
    QRectF PrintedLines(ECBase* measure) {
        QRectF lines;
        for (const page_check::Ink& ink : page_check::ClassifyAll(printed.marks))
            if (ink.kind == page_check::InkKind::StaffLine && ink.mark.element == NotationDisplayOf(measure))
                lines = lines.isNull() ? ink.mark.box : lines.united(ink.mark.box);
        return lines;
    }
    // The y of staff `staff`'s measure `number` in the window (its top line).
    int StaffY(int staff, int number) { return NotationDisplayOf(MeasureOf(staff, number))->GetY(); }

    // The slur's pieces run from its first member's head to its last's: the
    // first piece starts over the first, the last piece ends over the last,
    // each end nearer its own note than the other staff (`apart` view
    // units between the staves' top lines).
    ::testing::AssertionResult SlurFromFirstToLast(int pieces, int apart) {
        ECBase* slur = TheSlur();
        auto* display = slur ? dynamic_cast<DCctSlur*>(static_cast<DCctBase*>(NotationDisplayOf(slur))) : nullptr;
        if (!display)
            return ::testing::AssertionFailure() << "no slur";
        if (display->GetSplitCount() != pieces)
            return ::testing::AssertionFailure() << display->GetSplitCount() << " pieces for " << pieces << " systems";
        CPoint left, right, unused;
        display->GetEndPoints(left, unused, 0);
        display->GetEndPoints(unused, right, pieces - 1);
        const CRect first = FrameOf(slur->GetChildren()->GetHead()), last = FrameOf(slur->GetChildren()->GetTail());
        std::ostringstream off;
        if (left.x < first.left || left.x > first.right)
            off << " starts at " << left.x << ", the first head spans " << first.left << " to " << first.right << ";";
        if (right.x < last.left || right.x > last.right)
            off << " ends at " << right.x << ", the last head spans " << last.left << " to " << last.right << ";";
        const int reach = apart / 2;
        if (std::abs(left.y - first.CenterPoint().y) > reach)
            off << " its left end at " << left.y << ", far from the first head at " << first.CenterPoint().y << ";";
        if (std::abs(right.y - last.CenterPoint().y) > reach)
            off << " its right end at " << right.y << ", far from the last head at " << last.CenterPoint().y << ";";
        if (off.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the slur" << off.str();
    }

    // Each end of the slur (view units, y up) stands at its own note: over
    // its head's column and no further from it, up or down, than the
    // note's ink (its head, or its stem's end) and a staff space.
    ::testing::AssertionResult EndsAtTheirNotes(int space) {
        ECBase* slur = TheSlur();
        auto* display = slur ? dynamic_cast<DCctSlur*>(static_cast<DCctBase*>(NotationDisplayOf(slur))) : nullptr;
        if (!display || display->GetSplitCount() < 1)
            return ::testing::AssertionFailure() << "no slur drawn";
        CPoint left, right, unused;
        display->GetEndPoints(left, unused, 0);
        display->GetEndPoints(unused, right, display->GetSplitCount() - 1);
        std::ostringstream off;
        const auto check = [&](const char* which, CPoint end, ECBase* member) {
            ECBase* chord = member->GetAncestor(ET_CHORD, 1);
            CRect ink = FrameOf(chord ? chord : member);   // normalized: top the smaller y
            // The stem's far end is the note's ink too.
            if (auto* notate = dynamic_cast<DCctNotate*>(static_cast<DCctBase*>(NotationDisplayOf(member)));
                notate && notate->GetStemHeight() != 0) {
                const int tip = notate->GetVirtualPosition().y - notate->GetY() + notate->GetStemPosition().y;
                ink.top = std::min<int>(ink.top, tip);
                ink.bottom = std::max<int>(ink.bottom, tip);
            }
            if (end.x < ink.left || end.x > ink.right)
                off << " its " << which << " end at x " << end.x << ", the note spans " << ink.left << " to "
                    << ink.right << ";";
            if (end.y < ink.top - space || end.y > ink.bottom + space)
                off << " its " << which << " end at y " << end.y << ", the note's ink spans " << ink.top << " to "
                    << ink.bottom << ";";
        };
        check("left", left, slur->GetChildren()->GetHead());
        check("right", right, slur->GetChildren()->GetTail());
        if (off.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the slur" << off.str();
    }

    // On the printed page the slur's ink meets no head of the notes struck
    // between its first and its last (their outlines, not their boxes).
    ::testing::AssertionResult ClearOfTheHeadsBetween() {
        ECBase* slur = TheSlur();
        if (!slur)
            return ::testing::AssertionFailure() << "no slur";
        std::vector<const CObject*> between;
        MCEventList* members = slur->GetChildren();
        const MCTime from = *members->GetHead()->GetTime(), to = *members->GetTail()->GetTime();
        for (POSITION pos = members->GetHeadPosition(); pos;) {
            ECBase* member = members->GetNext(pos);
            if (from < *member->GetTime() && *member->GetTime() < to)
                between.push_back(NotationDisplayOf(member));
        }
        const auto shape = [](const page_check::InkMark& mark) {
            if (!mark.outline.isEmpty())
                return mark.outline;
            QPainterPath box;
            box.addRect(mark.box);
            return box;
        };
        const std::vector<page_check::Ink> inks = page_check::ClassifyAll(printed.marks);
        std::ostringstream crossed;
        int slurMarks = 0;
        for (const page_check::Ink& arc : inks) {
            if (arc.mark.element != NotationDisplayOf(slur))
                continue;
            ++slurMarks;
            for (const page_check::Ink& head : inks)
                if (head.kind == page_check::InkKind::Notehead && head.mark.page == arc.mark.page &&
                    std::find(between.begin(), between.end(), head.mark.element) != between.end() &&
                    shape(arc.mark).intersects(shape(head.mark)))
                    crossed << " key "
                            << GetNoteKey(const_cast<DCctBase*>(static_cast<const DCctBase*>(head.mark.element))->GetOwner())
                            << ";";
        }
        if (slurMarks == 0)
            return ::testing::AssertionFailure() << "the slur was not printed";
        if (crossed.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the slur runs through the heads of" << crossed.str();
    }

    file_test::TempFolder folder;
    page_check::RecordedPages printed;
};

// Bar 2 of both hands slurred, by the palette's Slur dragged as a rectangle
// over both staves and by Slur Notes over a band selection: the left hand's
// notes stay on the bass staff, on the page, after saving and opening again
// and in print; the slur runs from the first note to the last.
TEST_F(SlurOverTwoStavesTest, EveryNoteStaysOnItsOwnStaff) {
    const struct {
        const char* name;
        bool palette;
    } cases[] = {{"the palette's Slur", true}, {"Slur Notes over a band", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.palette)
            UsePrototype([] { return new ECSlur; });
        ASSERT_TRUE(OpenPiece(c.palette ? STATE_MODE_INSERT : STATE_MODE_SELECT, TwoHandsFile()));
        ASSERT_NE(MeasureOf(2, 2), nullptr) << "two staves";
        const int apart = StaffY(1, 2) - StaffY(2, 2);
        const CRect bar = FrameOf(MeasureOf(1, 2));
        DragBand(MeasureOf(1, 2), MeasureOf(2, 2), bar.left + 60, bar.right - 60);
        if (!c.palette)
            view->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
        Settle();
        ECBase* slur = TheSlur();
        ASSERT_NE(slur, nullptr);
        int upper = 0, lower = 0;
        for (POSITION pos = slur->GetChildren()->GetHeadPosition(); pos;)
            (StaffNumber(StandingMeasure(slur->GetChildren()->GetNext(pos))) == 1 ? upper : lower) += 1;
        ASSERT_EQ(upper, 5) << "bar 2's right hand";
        ASSERT_EQ(lower, 4) << "bar 2's left hand";
        EXPECT_TRUE(SlurFromFirstToLast(1, apart));
        EXPECT_EQ(StaffY(1, 2) - StaffY(2, 2), apart) << "the staves stand as far apart as before";
        ExpectHeadsOnTheirStaves(std::string(c.palette ? "palette" : "band") + ".mmm");
        EXPECT_TRUE(SlurFromFirstToLast(1, apart)) << "opened again";
        EXPECT_EQ(StaffY(1, 2) - StaffY(2, 2), apart) << "opened again";
        ClosePiece();
        SCMode::SetEventFunc(nullptr, nullptr);
    }
}

// The played waltz's bar 1 in the left hand slurred to bars 4 and 5 in the
// right hand, a system lower, by Slur Notes over a band: the slur is drawn
// in both systems, to its last note, and neither system's staves stand
// further apart for it; after saving and opening again and in print too.
TEST_F(SlurOverTwoStavesTest, ASlurFromTheLeftHandToTheRightHandOfTheNextSystem) {
    ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, PlayedWaltzFile()));
    ASSERT_EQ(StaffY(1, 4), StaffY(1, 6)) << "bars 4 to 6 make one system";
    ASSERT_NE(StaffY(1, 1), StaffY(1, 4)) << "bar 4 starts the second";
    const int apart = StaffY(1, 4) - StaffY(2, 4);
    const int below = StaffY(2, 1) - StaffY(1, 4);
    printed = page_check::RecordPrint(*view);
    const double printedApart = PrintedLines(MeasureOf(2, 4)).top() - PrintedLines(MeasureOf(1, 4)).bottom();
    ASSERT_GT(printedApart, 0);

    // From left of bar 1's bass note, over the left hand's staff, to the
    // right of bar 5's last note, under the right hand's staff below.
    const CRect lastHead = FrameOf(doc_support::FindEvents(MeasureOf(1, 5), ET_NOTE).back());
    DragBand(MeasureOf(2, 1), MeasureOf(1, 5), FrameOf(MeasureOf(2, 1)).left + 20, lastHead.right + 30, 150);
    view->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
    Settle();
    ECBase* slur = TheSlur();
    ASSERT_NE(slur, nullptr);
    ECBase* first = StandingMeasure(slur->GetChildren()->GetHead());
    ECBase* last = StandingMeasure(slur->GetChildren()->GetTail());
    ASSERT_EQ(first, MeasureOf(2, 1)) << "from the left hand's bar 1";
    ASSERT_EQ(last, MeasureOf(1, 5)) << "to the right hand's bar 5";

    const auto expectAsBefore = [&](const char* when) {
        EXPECT_TRUE(SlurFromFirstToLast(2, apart)) << when;
        EXPECT_EQ(StaffY(1, 4) - StaffY(2, 4), apart) << when << ": the second system's staves";
        EXPECT_EQ(StaffY(2, 1) - StaffY(1, 4), below) << when << ": the second system under the first";
    };
    expectAsBefore("slurred");
    ExpectHeadsOnTheirStaves("waltz.mmm");
    expectAsBefore("opened again");

    // Printed: the staves as far apart as before, and the slur's ink over
    // the right hand of the second system, up to its last head.
    const QRectF upper = PrintedLines(MeasureOf(1, 5));
    EXPECT_NEAR(PrintedLines(MeasureOf(2, 4)).top() - PrintedLines(MeasureOf(1, 4)).bottom(), printedApart, 1.0);
    const auto* lastDisplay = NotationDisplayOf(TheSlur()->GetChildren()->GetTail());
    double headLeft = -1, slurRight = -1;
    for (const page_check::InkMark& mark : printed.marks) {
        if (mark.element == lastDisplay && page_check::Classify(mark) == page_check::InkKind::Notehead)
            headLeft = mark.box.left();
        const bool nearUpper = mark.box.bottom() > upper.top() - 2 * upper.height() &&
                               mark.box.top() < upper.bottom() + upper.height();
        if (mark.element == NotationDisplayOf(TheSlur()) && nearUpper)
            slurRight = std::max(slurRight, mark.box.right());
    }
    ASSERT_GE(headLeft, 0) << "the last head printed";
    EXPECT_GE(slurRight, headLeft) << "the slur printed over the second system's right hand to its last head";
}

// On the grid piece, the left hand's bar 1 slurred to the right hand's bar
// 2 (rising from the bass to the treble), and the right hand's bar 1 to
// the left hand's bar 2 (falling): the slur starts at its first note and
// ends at its last, each end at its own note on its own staff, its arc
// clear of the heads of the notes between, on the screen, opened again
// and in print; the staves stand as far apart as before.
TEST_F(SlurOverTwoStavesTest, ASlurFromOneHandToTheOtherRunsFromItsFirstNoteToItsLastClearOfTheHeadsBetween) {
    const struct {
        const char* name;
        int firstStaff;   // bar 1's hand; bar 2's is the other
    } cases[] = {{"rising, left hand to right hand", 2}, {"falling, right hand to left hand", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPiece(STATE_MODE_SELECT, TwoHandsFile()));
        ASSERT_NE(MeasureOf(2, 2), nullptr) << "two staves";
        ASSERT_EQ(StaffY(1, 1), StaffY(1, 2)) << "bars 1 and 2 make one system";
        const int apart = StaffY(1, 2) - StaffY(2, 2);
        auto* lines = dynamic_cast<DCctMeasure*>(NotationDisplayOf(MeasureOf(1, 1)));
        ASSERT_NE(lines, nullptr);
        const int space = lines->GetHeight() / 4;
        std::vector<ECBase*> selection = doc_support::FindEvents(MeasureOf(c.firstStaff, 1), ET_NOTE);
        for (ECBase* note : doc_support::FindEvents(MeasureOf(3 - c.firstStaff, 2), ET_NOTE))
            selection.push_back(note);
        Select(selection);
        view->SendMessage(WM_COMMAND, ID_NOTES_SLUR);
        Settle();
        ECBase* slur = TheSlur();
        ASSERT_NE(slur, nullptr);
        ASSERT_EQ(StandingMeasure(slur->GetChildren()->GetHead()), MeasureOf(c.firstStaff, 1));
        ASSERT_EQ(StandingMeasure(slur->GetChildren()->GetTail()), MeasureOf(3 - c.firstStaff, 2));

        EXPECT_TRUE(EndsAtTheirNotes(space)) << "slurred";
        printed = page_check::RecordPrint(*view);
        EXPECT_TRUE(ClearOfTheHeadsBetween()) << "slurred";
        EXPECT_EQ(StaffY(1, 2) - StaffY(2, 2), apart) << "slurred";

        ASSERT_TRUE(SaveAndReopen(folder.File(std::string("hands") + std::to_string(c.firstStaff) + ".mmm")));
        ASSERT_NE(TheSlur(), nullptr) << "the slur is kept";
        view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
        EXPECT_TRUE(EndsAtTheirNotes(space)) << "opened again";
        printed = page_check::RecordPrint(*view);
        EXPECT_TRUE(ClearOfTheHeadsBetween()) << "opened again";
        EXPECT_EQ(StaffY(1, 2) - StaffY(2, 2), apart) << "opened again";
        ClosePiece();
    }
}
// The slur over both staves of bar 2, then Music > Change Staff > Reorder
// Staves with the right hand moved one place down: the left hand's staff
// stands on top now, and the slur runs from its first note to its last as
// the piece reopened draws it, every head on its own staff. (The slur kept
// the place it had before the staves changed places: flat, from a head.)
TEST_F(SlurOverTwoStavesTest, StavesReorderedUnderTheSlurDrawItAsReopened) {
    UsePrototype([] { return new ECSlur; });
    ASSERT_TRUE(OpenPiece(STATE_MODE_INSERT, TwoHandsFile()));
    const CRect bar = FrameOf(MeasureOf(1, 2));
    DragBand(MeasureOf(1, 2), MeasureOf(2, 2), bar.left + 60, bar.right - 60);
    Settle();
    ASSERT_NE(TheSlur(), nullptr);
    // A fermata from the palette over the right hand's second beat.
    constexpr UINT kFermataButton = 31958;
    tool_test::PaletteBeside palette;
    palette.Choose(main, document, kFermataButton);
    Click(StaffPoint(2, 256));
    Settle();
    ASSERT_EQ(doc_support::FindEvents(Conductor(), ET_TEMPO).size(), 2u) << "the piece's tempo and the fermata";
    ECBase* right = MeasureOf(1, 2)->GetAncestor(ET_STAFF, -1);

    CDialogScript dialogs;
    dialogs.Queue(IDD_CHANGESTAFF, [](CWnd& dialog) {
        auto* page = DYNAMIC_DOWNCAST(
            CReorderStavesPage, DYNAMIC_DOWNCAST(CChangeStaffDlg, &dialog)->GetPage(CChangeStaffDlg::PAGE_REORDER));
        ASSERT_NE(page, nullptr);
        page->GetList().SetCurSel(0);
        CDialogScript::Click(*page, IDC_REORDER_DOWN);
        CDialogScript::Click(dialog, IDOK);
    });
    CChangeStaffDlg dlg;
    ASSERT_EQ(dlg.Run(document), IDOK);
    Settle();
    ASSERT_EQ(MeasureOf(2, 2)->GetAncestor(ET_STAFF, -1), right) << "the right hand below";

    EXPECT_TRUE(HeadsOnTheirStavesInTheView());
    EXPECT_TRUE(SlurFromFirstToLast(1, StaffY(1, 2) - StaffY(2, 2)));
    EXPECT_TRUE(DrawnAsAfresh());
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    view->PositionEventsBetween(MCTime(0.0f), MCTime::TimeMax());
    std::unique_ptr<MCOpusDoc> copy = doc_support::DocumentParts::MakeDocument();
    ASSERT_TRUE(renotation_check::ReadBack(*document, *copy));
    EXPECT_TRUE(mark_places::SamePlaces(mark_places::PlacesOf(performance), mark_places::FreshPlaces(*copy, &dc), 2));
}

}  // namespace
