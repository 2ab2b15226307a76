// Marks kept clear of other marks on the printed page: each piece printed
// on a recording printer (pagerecorder.h), the ink of the marks in question
// found by kind and compared. A measure number stands over a tie held over
// its bar line; a rest of a drum staff's voice stays off the other voice's
// noteheads.
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/event.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/groupmarks.h"
#include "model/measure.h"
#include "model/modifiers.h"
#include "model/notes.h"
#include "model/preferences.h"
#include "model/tempo.h"
#include "model/time.h"
#include "notation/display/base.h"
#include "notation/display/tempo.h"
#include "notation/view/cantrel.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/support/inkcheck.h"
#include "tests/notation/support/pagerecorder.h"
#include "tests/notation/support/printpieces.h"
#include "tests/notation/view/printprogram_support.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT IDR_CLEAR_MAIN = 29871;
constexpr UINT IDR_CLEAR_DOC = 29872;

const MenuTemplate kMainMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_NEW, "&New"}}}}};
MENU_RESOURCE(IDR_CLEAR_MAIN, kMainMenu);
const MenuTemplate kDocMenu = {{{MF_POPUP, 0, "&File", {{MF_STRING, ID_FILE_CLOSE, "&Close"}}}}};
MENU_RESOURCE(IDR_CLEAR_DOC, kDocMenu);
STRING_TABLE({IDR_CLEAR_MAIN, "Clear"}, {IDR_CLEAR_DOC, "Cleared"});

using page_check::InkKind;
using page_check::InkMark;

constexpr int Q = page_check::kPieceDivision;

// Whether two boxes share columns (device pixels), beyond a touch.
bool ShareColumns(const QRectF& a, const QRectF& b) {
    return a.right() > b.left() + page_check::kTouch && b.right() > a.left() + page_check::kTouch;
}

// The measure-number settings a view reads when it opens, for a test's
// lifetime: numbers above the system, at every measure.
class EveryMeasureNumbered {
public:
    EveryMeasureNumbered()
        : m_place(LoadIntPreference(kSection, "MeasureNumbers", 1)),
          m_every(LoadIntPreference(kSection, "MeasureNumberOptions", 1)) {
        SaveIntPreference(kSection, "MeasureNumbers", 1);
        SaveIntPreference(kSection, "MeasureNumberOptions", 1);
    }
    ~EveryMeasureNumbered() {
        SaveIntPreference(kSection, "MeasureNumbers", m_place);
        SaveIntPreference(kSection, "MeasureNumberOptions", m_every);
    }

private:
    static constexpr const char* kSection = "Settings\\Notation";
    int m_place;
    int m_every;
};

class MarkClearanceTest : public view_test::PrintProgram {
protected:
    MarkClearanceTest() : PrintProgram(IDR_CLEAR_MAIN, IDR_CLEAR_DOC) {}

    EveryMeasureNumbered numbers;

    // The marks of every page of the piece, printed.
    std::vector<page_check::Ink> Print(const page_check::Piece& piece) {
        CCantrel* view = OpenFile(page_check::PieceFile(piece));
        EXPECT_NE(view, nullptr);
        if (!view)
            return {};
        const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
        EXPECT_TRUE(recorded.printed);
        return page_check::ClassifyAll(recorded.marks);
    }
    // A melody of 8 bars whose every other bar ends in a half note held over
    // the bar line into a quarter, high in the staff (the tie arches over
    // the top line); three bars a system, so one tie is carried over a
    // system's end.
    static page_check::Piece TiesOverBarLines() {
        page_check::Piece piece{"ties over bar lines", {{}}, {"Melody"}, {0}};
        const int keys[] = {72, 74, 76, 77, 79, 81, 79, 77};
        for (int bar = 0; bar < 8; bar += 2) {
            const int at = bar * 4 * Q;
            piece.staves[0].push_back({keys[bar % 8], at, Q});
            piece.staves[0].push_back({keys[(bar + 1) % 8], at + Q, Q});
            piece.staves[0].push_back({keys[(bar + 2) % 8], at + 2 * Q, 3 * Q});   // tied over the bar line
            for (int beat = 1; beat < 4; ++beat)
                piece.staves[0].push_back({keys[(bar + 3 + beat) % 8], at + 4 * Q + beat * Q, Q});
        }
        return piece;
    }
    // The box of the ink of `mark` in the columns of `box` from `from` to
    // `to` (fractions of its width).
    static QRectF InkIn(const InkMark& mark, double from, double to) {
        const QRectF& box = mark.box;
        QPainterPath band;
        band.addRect(QRectF(box.left() + from * box.width(), box.top() - 1, (to - from) * box.width(), box.height() + 2));
        return mark.outline.intersected(band).boundingRect();
    }

    // The voice of the event a mark was drawn for; -1 outside the walk.
    static int VoiceOf(const InkMark& mark) {
        auto* display = dynamic_cast<const DCctBase*>(mark.element);
        ECBase* owner = display ? const_cast<DCctBase*>(display)->GetOwner() : nullptr;
        MCVoiceTrack* word = owner ? owner->GetVoiceTrack() : nullptr;
        return word ? word->GetVoice() : -1;
    }
    static std::vector<page_check::Ink> OfKind(const std::vector<page_check::Ink>& all, InkKind kind) {
        std::vector<page_check::Ink> found;
        for (const page_check::Ink& ink : all)
            if (ink.kind == kind)
                found.push_back(ink);
        return found;
    }
    // The height of a notehead's ink: a staff space on the page.
    static double Space(const std::vector<page_check::Ink>& all) {
        for (const page_check::Ink& ink : all)
            if (ink.kind == InkKind::Notehead)
                return ink.mark.box.height();
        return 0;
    }
};

// Notes held over the bar lines, every measure numbered: the number over
// each such bar line stands above the tie's arc, its ink apart from the
// arc's, and no higher than it has to (within two spaces of the arc).
TEST_F(MarkClearanceTest, AMeasureNumberStandsOverATieHeldAcrossItsBarLine) {
    const std::vector<page_check::Ink> all = Print(TiesOverBarLines());
    const double space = Space(all);
    ASSERT_GT(space, 0);

    int over = 0;
    for (const page_check::Ink& number : OfKind(all, InkKind::Number)) {
        for (const page_check::Ink& tie : OfKind(all, InkKind::TieSlur)) {
            const QRectF& n = number.mark.box;
            const QRectF& t = tie.mark.box;
            // A tie under the number: in its columns, on its staff.
            if (tie.mark.page != number.mark.page || !ShareColumns(n, t) || t.top() > n.bottom() + 4 * space ||
                t.bottom() < n.top() - 4 * space)
                continue;
            ++over;
            SCOPED_TRACE("number " + number.mark.text);
            EXPECT_LE(n.bottom(), t.top() + page_check::kTouch) << "above the arc (device y runs down)";
            EXPECT_GE(n.bottom(), t.top() - 2 * space) << "not lifted further than it has to";
            EXPECT_FALSE(number.mark.outline.intersects(tie.mark.outline)) << "ink apart";
        }
    }
    EXPECT_GE(over, 3) << "the ties over the bar lines of measures 2, 4, 6 and 8";
}

// The tie carried over a system's end begins its piece in the next system
// past the clef: a whole arc of its own, both its ends at one height, not
// the tail of an arc cut off where the clef ends (which starts high, on the
// clef, and falls to the note).
TEST_F(MarkClearanceTest, ATieCarriedToTheNextSystemBeginsPastTheClef) {
    const std::vector<page_check::Ink> all = Print(TiesOverBarLines());
    const double space = Space(all);
    ASSERT_GT(space, 0);
    int carried = 0;
    for (const page_check::Ink& clef : OfKind(all, InkKind::Clef)) {
        for (const page_check::Ink& tie : OfKind(all, InkKind::TieSlur)) {
            const QRectF& c = clef.mark.box;
            const QRectF& t = tie.mark.box;
            // A piece beginning within a few spaces of a system's clef, at its height.
            if (tie.mark.page != clef.mark.page || t.left() < c.left() || t.left() > c.right() + 3 * space ||
                t.bottom() < c.top() || t.top() > c.bottom())
                continue;
            ++carried;
            EXPECT_GE(t.left(), c.right() + page_check::kTouch) << "the piece begins past the clef's ink";
            const QRectF leftEnd = InkIn(tie.mark, 0.0, 0.2);
            const QRectF rightEnd = InkIn(tie.mark, 0.8, 1.0);
            ASSERT_FALSE(leftEnd.isEmpty());
            ASSERT_FALSE(rightEnd.isEmpty());
            EXPECT_LE(std::abs(leftEnd.center().y() - rightEnd.center().y()), 0.35 * t.height())
                << "both ends at one height: a whole arc";
        }
    }
    EXPECT_GE(carried, 1) << "the tie from measure 3 into measure 4, the next system's first";
}

// A drum staff's two voices: hi-hat eighths and a snare on each beat's
// second sixteenth over bass drum sixteenths on the beat's first, third and
// fourth, struck short. The bass drum's voice rests on each second
// sixteenth, inside its beam below the staff, where its rest would meet the
// beam; stepped up clear of the beam it stood on the snare's head. The rest
// keeps to its voice's side: under the snare, its ink apart from the head's.
TEST_F(MarkClearanceTest, ARestOfTheLowerDrumVoiceStaysOffTheUpperVoicesHead) {
    constexpr int kBassDrum = 36, kSnare = 38, kClosedHat = 42;
    constexpr int S = Q / 4;
    page_check::Piece piece{"two drum voices", {{}}, {"Drums"}, {9}};
    for (int beat = 0; beat < 8; ++beat) {
        const int at = beat * Q;
        for (int sixteenth : {0, 2, 3})
            piece.staves[0].push_back({kBassDrum, at + sixteenth * S, S / 3});
        piece.staves[0].push_back({kSnare, at + S, S});
        piece.staves[0].push_back({kClosedHat, at, Q / 2});
        piece.staves[0].push_back({kClosedHat, at + Q / 2, Q / 2});
    }
    const std::vector<page_check::Ink> all = Print(piece);

    int under = 0;
    for (const page_check::Ink& rest : OfKind(all, InkKind::Rest)) {
        for (const page_check::Ink& head : OfKind(all, InkKind::Notehead)) {
            const QRectF& r = rest.mark.box;
            const QRectF& n = head.mark.box;
            if (head.mark.page != rest.mark.page || VoiceOf(head.mark) == VoiceOf(rest.mark) || !ShareColumns(r, n) ||
                std::abs(r.center().y() - n.center().y()) > 8 * n.height())
                continue;
            ++under;
            EXPECT_GT(r.center().y(), n.center().y()) << "on its voice's side, under the upper voice";
            EXPECT_GE(r.top(), n.bottom() - page_check::kTouch) << "the rest's ink apart from the head's";
            EXPECT_FALSE(rest.mark.outline.intersects(head.mark.outline));
        }
    }
    EXPECT_GE(under, 8) << "a rest under the snare on every beat";
}

// A high note with an accent over it and a fermata over the system at its
// time: the fermata stands over the accent, its ink apart from the
// accent's (no higher than it has to, within two spaces).
TEST_F(MarkClearanceTest, AFermataStandsOverTheAccentOfTheNoteUnderIt) {
    page_check::Piece piece{"accent under a fermata", {{}}, {"Melody"}, {0}};
    const int keys[] = {72, 76, 79, 84, 79, 76, 74, 72};
    for (int i = 0; i < 8; ++i)
        piece.staves[0].push_back({keys[i], i * Q, Q});
    CCantrel* view = OpenFile(page_check::PieceFile(piece));
    ASSERT_NE(view, nullptr);
    // The C6 on beat 4 of bar 1: an accent above it, a fermata at its time.
    ECConductor* conductor = Conductor(view);
    ECMeasure* bar = conductor->GetMeasure(1, 1);
    ECBase* high = nullptr;
    ACFindEvents notes;
    notes.AddEvtType(ET_NOTE);
    notes.Apply(bar);
    for (POSITION pos = notes.GetEvents().GetHeadPosition(); pos;) {
        ECBase* note = notes.GetEvents().GetNext(pos);
        if (!high || NotationDisplayOf(note)->GetY() > NotationDisplayOf(high)->GetY())
            high = note;
    }
    ASSERT_NE(high, nullptr);
    constexpr unsigned char kAccent = 2;
    auto* fermata = new ECTempo(DCctTempo::TEMPO_FERMATA, MCTime(0.0f));
    fermata->SetTime(high->GetTime());
    ASSERT_EQ(drivers.back()->RunBatch({new CCAddNoteModifier(new ECAccent(kAccent), high),
                                        new CCAdd(fermata, conductor->GetDescendant(ET_CONDUCTORSTAFF, -1))}),
              1);
    ASSERT_TRUE(LayOut(view));
    const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
    const std::vector<page_check::Ink> all = page_check::ClassifyAll(recorded.marks);
    const double space = Space(all);
    ASSERT_GT(space, 0);

    const std::vector<page_check::Ink> accents = OfKind(all, InkKind::Articulation);
    std::vector<page_check::Ink> pauses;
    for (const page_check::Ink& mark : OfKind(all, InkKind::TempoMark))
        if (mark.mark.element == NotationDisplayOf(fermata))
            pauses.push_back(mark);
    ASSERT_EQ(accents.size(), 1u);
    ASSERT_FALSE(pauses.empty());
    const QRectF& a = accents.front().mark.box;
    for (const page_check::Ink& pause : pauses) {
        const QRectF& f = pause.mark.box;
        ASSERT_TRUE(ShareColumns(a, f)) << "the fermata over the note's time";
        EXPECT_LE(f.bottom(), a.top() - page_check::kTouch) << "above the accent, apart (device y runs down)";
        EXPECT_FALSE(pause.mark.outline.intersects(accents.front().mark.outline));
    }
}

// A fermata put over bar 1's first note, where the piece's tempo mark
// stands: the two marks' ink stays apart, the fermata over the tempo mark.
TEST_F(MarkClearanceTest, AFermataOverTheFirstNoteStandsClearOfTheTempoMark) {
    page_check::Piece piece{"fermata under a tempo mark", {{}}, {"Melody"}, {0}};
    const int keys[] = {67, 69, 71, 72, 71, 69, 67, 65};
    for (int i = 0; i < 8; ++i)
        piece.staves[0].push_back({keys[i], i * Q, Q});
    CCantrel* view = OpenFile(page_check::PieceFile(piece));
    ASSERT_NE(view, nullptr);
    ECConductor* conductor = Conductor(view);
    auto* fermata = new ECTempo(DCctTempo::TEMPO_FERMATA, MCTime(0.0f));
    fermata->SetTime(conductor->GetMeasure(1, 1)->GetTime());
    ASSERT_EQ(drivers.back()->RunBatch({new CCAdd(fermata, conductor->GetDescendant(ET_CONDUCTORSTAFF, -1))}), 1);
    ASSERT_TRUE(LayOut(view));
    const page_check::RecordedPages recorded = page_check::RecordPrint(*view);
    std::vector<page_check::Ink> pauses, tempo;
    for (const page_check::Ink& mark : OfKind(page_check::ClassifyAll(recorded.marks), InkKind::TempoMark))
        (mark.mark.element == NotationDisplayOf(fermata) ? pauses : tempo).push_back(mark);
    ASSERT_FALSE(pauses.empty());
    ASSERT_FALSE(tempo.empty()) << "the piece's tempo mark is printed";
    for (const page_check::Ink& pause : pauses)
        for (const page_check::Ink& mark : tempo)
            if (ShareColumns(pause.mark.box, mark.mark.box))
                EXPECT_LE(pause.mark.box.bottom(), mark.mark.box.top()) << "over the tempo mark (device y runs down)";
    std::string covered;
    for (const page_check::Collision& collision : page_check::FindCollisions(recorded.marks))
        if (collision.first.mark.element == NotationDisplayOf(fermata) ||
            collision.second.mark.element == NotationDisplayOf(fermata))
            covered += "\n    " + collision.Describe();
    EXPECT_TRUE(covered.empty()) << "the fermata's ink meets other ink:" << covered;
}

// Measure 2 opens with a note marked tenuto (above it) and a slur from it
// to the next note, under the measure's number: the slur begins outside the
// tenuto, and the number stands over both, each mark's ink apart from the
// others'.
TEST_F(MarkClearanceTest, ASlurFromANoteMarkedTenutoUnderTheMeasureNumberCrossesNeither) {
    page_check::Piece piece{"tenuto under a number", {{}}, {"Melody"}, {0}};
    const int keys[] = {72, 74, 76, 74, 76, 77, 79, 77};
    for (int i = 0; i < 8; ++i)
        piece.staves[0].push_back({keys[i], i * Q, Q});
    CCantrel* view = OpenFile(page_check::PieceFile(piece));
    ASSERT_NE(view, nullptr);
    ECConductor* conductor = Conductor(view);
    ACFindEvents found;
    found.AddEvtType(ET_NOTE);
    found.Apply(conductor->GetMeasure(1, 2));
    std::vector<ECBase*> notes;
    for (POSITION pos = found.GetEvents().GetHeadPosition(); pos;)
        notes.push_back(found.GetEvents().GetNext(pos));
    std::sort(notes.begin(), notes.end(), [](ECBase* a, ECBase* b) { return *a->GetTime() < *b->GetTime(); });
    ASSERT_EQ(notes.size(), 4u);
    constexpr unsigned char kTenuto = 3;
    auto* slur = new ECSlur;
    slur->SetTime(notes[0]->GetTime());
    *slur->GetVoiceTrack() = *notes[0]->GetVoiceTrack();
    slur->AddChild(notes[0], SORTED);
    slur->AddChild(notes[1], SORTED);
    ASSERT_EQ(drivers.back()->RunBatch({new CCAddNoteModifier(new ECAccent(kTenuto), notes[0]),
                                        new CCAdd(slur, notes[0]->GetAncestor(ET_STAFF, -1))}),
              1);
    ASSERT_TRUE(LayOut(view));
    const std::vector<page_check::Ink> all =
        page_check::ClassifyAll(page_check::RecordPrint(*view).marks);

    const std::vector<page_check::Ink> tenutos = OfKind(all, InkKind::Articulation);
    ASSERT_EQ(tenutos.size(), 1u);
    std::optional<page_check::Ink> number;
    for (const page_check::Ink& mark : OfKind(all, InkKind::Number))
        if (mark.mark.text == "2")
            number = mark;
    ASSERT_TRUE(number.has_value());
    std::vector<page_check::Ink> curves;
    for (const page_check::Ink& mark : OfKind(all, InkKind::TieSlur))
        if (mark.mark.element == NotationDisplayOf(slur))
            curves.push_back(mark);
    ASSERT_FALSE(curves.empty());
    const page_check::Ink& tenuto = tenutos.front();
    ASSERT_TRUE(ShareColumns(number->mark.box, tenuto.mark.box)) << "the fixture's tenuto stands under the number";
    EXPECT_FALSE(number->mark.outline.intersects(tenuto.mark.outline)) << "number on the tenuto";
    for (const page_check::Ink& curve : curves) {
        EXPECT_FALSE(curve.mark.outline.intersects(tenuto.mark.outline)) << "slur through the tenuto";
        EXPECT_FALSE(curve.mark.outline.intersects(number->mark.outline)) << "slur through the number";
        // Over the tenuto's columns the slur's ink stands above the tenuto's.
        const QRectF& t = tenuto.mark.box;
        QPainterPath columns;
        columns.addRect(QRectF(t.left(), curve.mark.box.top() - 1, t.width(), curve.mark.box.height() + 2));
        const QRectF over = curve.mark.outline.intersected(columns).boundingRect();
        if (!over.isEmpty())
            EXPECT_LE(over.bottom(), t.top() + page_check::kTouch) << "the slur begins outside the tenuto (over it)";
    }
}

}  // namespace
