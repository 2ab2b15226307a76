// The mirror display: its answers without (live) mirror data, forwarding to
// the shown element's display, and the measure ruler's mirror handler.
#include "notation/display/clef.h"
#include "notation/display/conductormeasure.h"
#include "notation/display/key.h"
#include "notation/display/meter.h"
#include "notation/display/mirror.h"
#include "notation/display/records.h"
#include "notation/layout/ruler.h"

#include "model/markings.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/mirror.h"
#include "tests/model/piece_support.h"
#include "tests/notation/display/clefkey_support.h"
#include "tests/notation/display/conductor_support.h"
#include "tests/notation/layout/ruler_support.h"
#include "tests/notation/support/durationgate.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Notehead height the font scopes use. Expected heights and ruler widths below are multiples of
// it: D major's sharps on the bass clef sit at -kH = -120 and -5 * kH / 2 = -300.
constexpr int kH = 120;

// Every answer of a mirror that has nothing (alive) to show.
void ExpectAnswersWithoutData(DCctMirror& mirror) {
    // The origin is at (100, 100), so the ink check after the draw looks around the point the
    // mirror would have drawn at.
    DisplayCanvas canvas(200, 200, 100, 100);
    EXPECT_EQ(mirror.Draw(&canvas.dc, CPoint(0, 0), nullptr), DCctMirror::NO_DATA);
    EXPECT_FALSE(clefkey::InkIn(canvas.Image(), 100, 100));
    EXPECT_EQ(mirror.Position(nullptr, nullptr, nullptr, nullptr), 0);
    // Each frame starts as a non-empty rectangle, so a pass proves the call wrote zeros and did
    // not just leave its argument alone.
    CRect frame(1, 9, 5, 2);
    mirror.GetFrame(&frame, 0);
    EXPECT_EQ(frame, CRect(0, 0, 0, 0));
    frame = CRect(1, 9, 5, 2);
    mirror.GetVirtualFrame(&frame, 0);
    EXPECT_EQ(frame, CRect(0, 0, 0, 0));
    frame = CRect(1, 9, 5, 2);
    int maxY = 0;
    mirror.GetTotalFrame(&frame, CPoint(0, 0), &maxY);
    EXPECT_EQ(frame, CRect(0, 0, 0, 0));
    // -1, not 0, is the size a mirror reports when it has nothing to forward to.
    EXPECT_EQ(mirror.GetWidth(), -1);
    EXPECT_EQ(mirror.GetHeight(), -1);
    EXPECT_EQ(mirror.HitTest(CPoint(0, 0), CPoint(0, 0), 0), DCctMirror::NO_DATA);
    CRect probe(-10, 10, 10, -10);
    EXPECT_EQ(mirror.HitTest(&probe, CPoint(0, 0), 0), DCctMirror::NO_DATA);
    EXPECT_EQ(mirror.IsIn(&probe, CPoint(0, 0), 1, 0), DCctMirror::NO_DATA);
    // A clef that shares nothing with the mirror: without data there is nothing to collide with,
    // so the answer is 0.
    DCctClef other;
    EXPECT_EQ(mirror.CollideTest(&other), 0);
}

TEST(MirrorDisplayTest, WithoutDataNothingIsAnswered) {
    MusicFontScope font(kH);
    DCctMirror mirror;
    // A mirror made from nothing starts with location 1 and the prologue bit set. The copy test
    // below expects these same values.
    EXPECT_EQ(mirror.GetLocation(), 1);
    EXPECT_EQ(mirror.IsProlog(), 1);
    ExpectAnswersWithoutData(mirror);
    // Data given to a mirror that shows no event is not trusted either.
    DCctClef clef;
    // The mirror has no owner, so it shows no event. Setting data is refused, and the getter keeps
    // answering null.
    mirror.SetMirrorData(&clef);
    EXPECT_EQ(mirror.GetMirrorData(), nullptr);
    ExpectAnswersWithoutData(mirror);
}

// The archive holds only the base record: the bytes must equal those of a plain DCctBase with the
// same state word and position. A copy resets prologue and location to 1 even though the source
// had both at 0.
TEST(MirrorDisplayTest, HeadAloneInTheArchiveAndACopyStartsAfresh) {
    DCctMirror mirror;
    mirror.SetProlog(0);
    mirror.SetLocation(0);
    mirror.SetPosition(30, -40);
    DCctBase head;
    head.SetStateWord(mirror.GetStateWord());
    head.SetPosition(30, -40);
    const clefkey::Bytes bytes = clefkey::Store(&mirror);
    EXPECT_EQ(bytes, clefkey::Store(&head));
    DCctMirror loaded;
    clefkey::Load(&loaded, bytes);
    EXPECT_EQ(loaded.IsProlog(), 0);
    EXPECT_EQ(loaded.GetLocation(), 0);
    EXPECT_EQ(loaded.GetPosition(), CPoint(30, -40));

    const DCctMirror copy(mirror);
    EXPECT_EQ(copy.IsProlog(), 1);
    EXPECT_EQ(copy.GetLocation(), 1);
}

// ---- a mirror in a piece ---------------------------------------------------------------

struct MirrorInPieceTest : piece::PieceTest {
    // The plug-in is started before anything is added, so GetData(..., 1) on the events below
    // makes their displays. Two measures of four beats on one staff.
    void SetUp() override {
        PieceTest::SetUp();
        notation_test::StartPlugin();
        MakeStaves(1);
        MakeMeasures(2);
    }
    // Track 1 is the staff's measure. ColumnRuler asks for track 0, the conductor measure of the
    // same number.
    ECMeasure* Measure(int number) { return m_conductor->GetMeasure(1, number); }
    // The ruler of conductor measure `number`'s display (made when missing).
    MCRuler* ColumnRuler(int number) {
        ECMeasure* column = m_conductor->GetMeasure(0, number);
        auto* display = column ? dynamic_cast<DCctConductorMeasure*>(column->GetData(DK_NOTATION, 1)) : nullptr;
        return display ? &display->GetRuler() : nullptr;
    }
    // An event at `time` in the measure, on staff 1.
    template <class Mark>
    Mark* Add(Mark* mark, int measure, float time) {
        // Times are in beats from the piece's start: measure 1 starts at 0 and measure 2 at 4.0.
        const MCTime at(time);
        mark->SetTime(&at);
        mark->SetVoiceTrack(0, 1);
        EXPECT_TRUE(Measure(measure)->AddChild(mark, SORTED));
        return mark;
    }
    // A mirror of `shown` (given its display) at the start of measure `number`.
    DCctMirror* MirrorOf(ECBase* shown, int number, int prolog) {
        // Measure n starts at 4 * (n - 1) beats: measure 2 gives 4.0, measure 1 gives 0.
        auto* mirror = Add(new ECMirror, number, 4.0f * static_cast<float>(number - 1));
        auto* display = dynamic_cast<DCctMirror*>(mirror->GetData(DK_NOTATION, 1));
        EXPECT_NE(display, nullptr);
        // The shown event is linked before the data is given. The mirror refuses data when it
        // shows no event, or when the data belongs to another event, so the reverse order would
        // leave it empty.
        mirror->SetMirrorEvent(shown, 1);
        display->SetMirrorData(dynamic_cast<DCctBase*>(shown->GetData(DK_NOTATION, 1)));
        display->SetProlog(prolog);
        return display;
    }
};

TEST_F(MirrorInPieceTest, AnswersForTheShownElementUntilItIsDeleted) {
    MusicFontScope font(kH);
    ECClef* clef = Add(new ECClef(DCctClef::CLEF_BASS), 1, 0.0f);
    auto* clefDisplay = dynamic_cast<DCctClef*>(clef->GetData(DK_NOTATION, 1));
    ASSERT_NE(clefDisplay, nullptr);
    DisplayCanvas canvas(200, 200, 100, 100);
    // The clef is sized and placed first, so the width, height and frame the mirror forwards are
    // real values and not unset ones.
    clefDisplay->SetSize(&canvas.dc);
    clefDisplay->SetPosition(40, 0);
    clefDisplay->SetPositionDirty(0);   // placed
    DCctMirror* mirror = MirrorOf(clef, 2, 1);
    ASSERT_EQ(mirror->GetMirrorData(), clefDisplay);

    // Width, height and frame all come from the clef's display, so they must match it exactly.
    EXPECT_EQ(mirror->GetWidth(), clefDisplay->GetWidth());
    EXPECT_GT(mirror->GetWidth(), 0);
    EXPECT_EQ(mirror->GetHeight(), clefDisplay->GetHeight());
    CRect own, shown;
    mirror->GetFrame(&own, 0);
    clefDisplay->GetFrame(&shown, 0);
    EXPECT_EQ(own, shown);
    const CPoint inside = shown.CenterPoint();
    // The centre of the clef's own frame, tested through the mirror with a zero origin, falls
    // inside.
    EXPECT_EQ(mirror->HitTest(inside, CPoint(0, 0), 0), DCctBase::HIT_INSIDE);
    EXPECT_EQ(mirror->CollideTest(clefDisplay), 1);

    // A copy does not take the data along.
    DCctMirror copy(*mirror);
    // The copy gets the same owner, so a null below comes from the copy not taking the data, not
    // from a missing event.
    copy.SetOwner(mirror->GetOwner());
    EXPECT_EQ(copy.GetMirrorData(), nullptr);

    // Deleting the clef deletes its display: the mirror's pointer is stale
    // and must never be followed (AddressSanitizer watches).
    ASSERT_TRUE(Measure(1)->RemoveChild(clef, 1));
    // After the clef is removed, the mirror answers null instead of handing out the old pointer.
    EXPECT_EQ(mirror->GetMirrorData(), nullptr);
    ExpectAnswersWithoutData(*mirror);
}

TEST_F(MirrorInPieceTest, DataForAnotherElementIsNotUsed) {
    ECClef* clef = Add(new ECClef(0), 1, 0.0f);
    ECKey* key = Add(new ECKey(2, 0), 1, 0.0f);
    DCctMirror* mirror = MirrorOf(clef, 2, 1);
    // The mirror shows the clef, so the key's display is refused. The width stays at the -1 of a
    // mirror without data.
    mirror->SetMirrorData(dynamic_cast<DCctBase*>(key->GetData(DK_NOTATION, 1)));
    EXPECT_EQ(mirror->GetMirrorData(), nullptr);
    EXPECT_EQ(mirror->GetWidth(), -1);
}

// The heights of the key's accidentals as last laid out.
std::vector<int> Heights(const DCctKey& key) {
    // The y of each accidental in the key's current layout, in order. Comparing these lists tells
    // which clef the key was last laid out for.
    std::vector<int> heights;
    for (const DCctKey::Accidental& accidental : key.GetAccidentals())
        heights.push_back(accidental.y);
    return heights;
}

void ExpectSameInk(const QImage& drawn, const QImage& expected, int originX, int originY) {
    // Compares the bounding boxes of ink near the origin, within a pixel on each side. Both images
    // must hold ink.
    const auto ink = clefkey::InkIn(drawn, originX, originY);
    const auto want = clefkey::InkIn(expected, originX, originY);
    ASSERT_TRUE(ink);
    ASSERT_TRUE(want);
    EXPECT_NEAR(ink->left, want->left, 1);
    EXPECT_NEAR(ink->right, want->right, 1);
    EXPECT_NEAR(ink->top, want->top, 1);
    EXPECT_NEAR(ink->bottom, want->bottom, 1);
}

TEST_F(MirrorInPieceTest, CourtesyKeyAtThePostlogXForTheMirrorsClef) {
    MusicFontScope font(kH);
    Add(new ECClef(DCctClef::CLEF_BASS), 1, 0.0f);
    Add(new ECClef(DCctClef::CLEF_TREBLE), 2, 4.0f);
    ECKey* key = Add(new ECKey(2, 0), 2, 4.0f);
    // The staff's cache is rebuilt so clef lookups see the clefs just added.
    Staff(1)->RebuildCache();
    auto* keyDisplay = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 1));
    ASSERT_NE(keyDisplay, nullptr);
    keyDisplay->SetKey(2, 0);
    keyDisplay->SetSize(nullptr);   // a courtesy key takes the room of its width
    keyDisplay->SetPosition(700, 0);
    // Not a whole number of tenths of the notehead (12 units): a round trip
    // through tenths would move it.
    keyDisplay->SetStoredOffset(CSize(37, -11));
    DCctMirror* mirror = MirrorOf(key, 1, 0);
    MCRuler* here = ColumnRuler(1);
    ASSERT_NE(here, nullptr);
    // Entering the mirror in measure 1's conductor ruler, with the prologue bit clear, makes the
    // postlogue that gives POSTLOG_KEY its x.
    ASSERT_EQ(here->DoMirror(mirror->GetOwner(), 0), 1);
    const int x = here->GetPostlogX(MCRuler::POSTLOG_KEY, 1);
    ASSERT_GT(x, 0);

    constexpr int originX = 50;
    constexpr int originY = 400;
    DisplayCanvas canvas(x + 500, 700, originX, originY);
    // While it is drawn through the mirror, the key stands at the postlogue's x and is laid out
    // for the bass clef of measure 1. It is not laid out for the treble clef it follows in measure
    // 2.
    EXPECT_EQ(mirror->Draw(&canvas.dc, CPoint(0, 0), nullptr), DCctBase::DRAW_DONE);
    EXPECT_EQ(Heights(*keyDisplay), (std::vector<int>{-kH, -5 * kH / 2}));   // D major on the bass clef

    // What D major on the bass clef looks like at the postlogue's x.
    DCctKey bass;
    bass.SetClef(DCctClef::CLEF_BASS);
    bass.SetKey(2, 0);
    DisplayCanvas expected(x + 500, 700, originX, originY);
    // The reference key has no position of its own, so the draw point x puts it at the postlogue's
    // x.
    bass.Draw(&expected.dc, CPoint(x, 0), nullptr);
    ExpectSameInk(canvas.Image(), expected.Image(), originX, originY);

    // The key itself is as it was, and looks its clef up again.
    EXPECT_EQ(keyDisplay->GetStoredOffset(), CSize(37, -11));
    // 700 + 37 and 0 - 11: the key's position still carries its stored offset after the draw, so
    // the mirror did not leave its own placement behind.
    EXPECT_EQ(keyDisplay->GetPosition(), CPoint(737, -11));
    EXPECT_EQ(keyDisplay->GetClef(), DCctKey::CLEF_LOOK_UP);
    // Laid out again for its own clef, the treble of measure 2, the sharps sit at 0 and -180.
    keyDisplay->Assemble();
    EXPECT_EQ(Heights(*keyDisplay), (std::vector<int>{0, -3 * kH / 2}));
}

TEST_F(MirrorInPieceTest, KeyLaidOutForTheClefWhereTheMirrorStands) {
    MusicFontScope font(kH);
    ASSERT_NE(ColumnRuler(1), nullptr);
    ASSERT_NE(ColumnRuler(2), nullptr);
    const std::vector<int> treble{0, -3 * kH / 2};
    const std::vector<int> bass{-kH, -5 * kH / 2};
    const struct {
        const char* what;
        std::vector<std::pair<float, BYTE>> clefs;   // time, type
        float keyTime;
        int mirrorMeasure;   // the mirror stands at its start
        int prolog;
        std::vector<int> heights;
    } cases[] = {
        {"another clef", {{0.0f, DCctClef::CLEF_BASS}, {4.0f, DCctClef::CLEF_TREBLE}}, 4.0f, 1, 0, bass},
        {"the same clef", {{0.0f, DCctClef::CLEF_TREBLE}}, 4.0f, 1, 0, treble},
        // Drawn as the key stands: laid out for its own clef.
        {"no clef where the mirror stands", {{4.0f, DCctClef::CLEF_BASS}}, 4.0f, 1, 0, bass},
        {"no clef at the key's time", {{4.0f, DCctClef::CLEF_BASS}}, 0.0f, 2, 1, bass},
    };
    for (const auto& c : cases) {
        std::vector<ECBase*> placed;
        for (const auto& [time, type] : c.clefs)
            placed.push_back(Add(new ECClef(type), time < 4.0f ? 1 : 2, time));
        ECKey* key = Add(new ECKey(2, 0), c.keyTime < 4.0f ? 1 : 2, c.keyTime);
        placed.push_back(key);
        Staff(1)->RebuildCache();
        auto* keyDisplay = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 1));
        ASSERT_NE(keyDisplay, nullptr) << c.what;
        keyDisplay->SetKey(2, 0);
        // With a prologue bit of 0 the mirror is a courtesy key at the end of measure 1. With 1 it
        // opens measure 2.
        DCctMirror* mirror = MirrorOf(key, c.mirrorMeasure, c.prolog);
        placed.push_back(mirror->GetOwner());

        DisplayCanvas canvas(2000, 700, 50, 400);
        EXPECT_EQ(mirror->Draw(&canvas.dc, CPoint(0, 0), nullptr), DCctBase::DRAW_DONE) << c.what;
        EXPECT_TRUE(clefkey::InkIn(canvas.Image(), 50, 400)) << c.what;
        EXPECT_EQ(Heights(*keyDisplay), c.heights) << c.what;
        // However the draw laid the key out, the key goes back to looking its clef up.
        EXPECT_EQ(keyDisplay->GetClef(), DCctKey::CLEF_LOOK_UP) << c.what;

        // Every event of the case is taken out of its measure and the cache is rebuilt, so the
        // next case starts from an empty staff.
        for (ECBase* event : placed)
            event->GetParents()->GetHead()->RemoveChild(event, 1);
        Staff(1)->RebuildCache();
    }
}

TEST_F(MirrorInPieceTest, ClefDrawnFullSizeAtTheClefSlotThenAsItWas) {
    MusicFontScope font(kH);
    ECClef* clef = Add(new ECClef(DCctClef::CLEF_TREBLE), 1, 2.0f);
    Staff(1)->RebuildCache();
    auto* clefDisplay = dynamic_cast<DCctClef*>(clef->GetData(DK_NOTATION, 1));
    ASSERT_NE(clefDisplay, nullptr);
    // Not full size, at 2.0 beats and placed at 900 with an offset. The mirror must draw it
    // differently and then put all three back.
    clefDisplay->SetFullSize(0);   // a clef change inside its measure
    clefDisplay->SetPosition(900, 0);
    clefDisplay->SetStoredOffset(CSize(-23, 17));
    DCctMirror* mirror = MirrorOf(clef, 2, 1);
    MCRuler* here = ColumnRuler(2);
    ASSERT_NE(here, nullptr);
    // The x of the clef slot in the prologue of measure 2's conductor ruler.
    const int x = here->GetPrologX(MCRuler::PROLOG_CLEF);

    constexpr int originX = 200;
    constexpr int originY = 500;
    DisplayCanvas canvas(1400, 1000, originX, originY);
    EXPECT_EQ(mirror->Draw(&canvas.dc, CPoint(0, 0), nullptr), 0);
    EXPECT_EQ(clefDisplay->IsFullSize(), 0);
    EXPECT_EQ(clefDisplay->GetStoredOffset(), CSize(-23, 17));
    // 900 - 23 and 0 + 17: position, offset and size flag are all as they were before the mirror
    // drew.
    EXPECT_EQ(clefDisplay->GetPosition(), CPoint(877, 17));

    // The same clef full size at the clef slot, without its offset.
    clefDisplay->SetFullSize(1);
    clefDisplay->SetStoredOffset(CSize(0, 0));
    clefDisplay->SetPosition(x, 0);
    DisplayCanvas expected(1400, 1000, originX, originY);
    clefDisplay->Draw(&expected.dc, CPoint(0, 0), nullptr);
    ExpectSameInk(canvas.Image(), expected.Image(), originX, originY);
}

TEST_F(MirrorInPieceTest, CourtesyMeterAtThePostlogX) {
    MusicFontScope font(kH);
    ECMeter* meter = Add(new ECMeter(6, 8, 255), 2, 4.0f);
    auto* meterDisplay = dynamic_cast<DCctMeter*>(meter->GetData(DK_NOTATION, 1));
    ASSERT_NE(meterDisplay, nullptr);
    meterDisplay->SetMeter(6, 8);
    meterDisplay->SetPosition(650, 0);
    meterDisplay->SetStoredOffset(CSize(5, 29));
    DCctMirror* mirror = MirrorOf(meter, 1, 0);
    mirror->SetLocation(1);   // no move to a lower staff
    MCRuler* here = ColumnRuler(1);
    ASSERT_NE(here, nullptr);
    constexpr int originX = 50;
    constexpr int originY = 500;
    DisplayCanvas sizing(8, 8, 0, 0);
    // Sized before the ruler takes the mirror, because the courtesy meter's room depends on the
    // meter's width.
    meterDisplay->SetSize(&sizing.dc);
    ASSERT_EQ(here->DoMirror(mirror->GetOwner(), 0), 1);
    ASSERT_TRUE(here->IsMeterInPostlog());
    const int x = here->GetPostlogX(MCRuler::POSTLOG_METER, 1);

    DisplayCanvas canvas(x + 600, 1000, originX, originY);
    EXPECT_EQ(mirror->Draw(&canvas.dc, CPoint(0, 0), nullptr), 0);
    EXPECT_EQ(meterDisplay->GetStoredOffset(), CSize(5, 29));

    // The reference meter is drawn at the postlogue's meter x with no offset, as the mirror should
    // have drawn it.
    meterDisplay->SetStoredOffset(CSize(0, 0));
    meterDisplay->SetPosition(x, 0);
    DisplayCanvas expected(x + 600, 1000, originX, originY);
    meterDisplay->Draw(&expected.dc, CPoint(0, 0), nullptr);
    ExpectSameInk(canvas.Image(), expected.Image(), originX, originY);
}

TEST_F(MirrorInPieceTest, TravelsWithTheDocumentWithoutItsData) {
    ECClef* clef = Add(new ECClef(DCctClef::CLEF_ALTO), 1, 0.0f);
    // The clef's display is made now, so the mirror can be given data before the document is
    // saved.
    clef->GetData(DK_NOTATION, 1);
    DCctMirror* mirror = MirrorOf(clef, 2, 0);
    mirror->SetLocation(0);
    mirror->SetPosition(15, -30);

    ECPerformance* loaded = piece::LoadDocument(piece::SaveDocument(m_performance));
    DCctMirror* back = nullptr;
    // The loaded tree is searched for its one mirror event. Its display must come back with the
    // head fields but without data.
    for (ECBase* event : document::TreeEvents(loaded))
        if (event->GetClassType() == ET_MIRROR)
            back = dynamic_cast<DCctMirror*>(event->GetData(DK_NOTATION, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->IsProlog(), 0);
    EXPECT_EQ(back->GetLocation(), 0);
    EXPECT_EQ(back->GetPosition(), CPoint(15, -30));
    EXPECT_EQ(back->GetMirrorData(), nullptr);   // given again when laid out
    EXPECT_EQ(back->GetWidth(), -1);
    piece::FreeDocument(loaded);
}

// The measure display's ruler, for a scope: staff measures get a stand-in
// display whose ruler the conductor measure's link hands out.
class MeasureRulerScope {
public:
    // The current links are saved, and only the measure-ruler link is replaced: it hands out the
    // ruler of a FakeMeasureDisplay and null for any other display.
    MeasureRulerScope() : m_saved(DCctConductorMeasure::Links()) {
        DCctConductorMeasure::Links().measureRuler = [](DCctBase* display) -> MCRuler* {
            auto* measure = dynamic_cast<FakeMeasureDisplay*>(display);
            return measure ? &measure->ruler : nullptr;
        };
    }
    // The saved links are restored, so later tests see the conductor measure's own links again.
    ~MeasureRulerScope() { DCctConductorMeasure::Links() = m_saved; }
    MeasureRulerScope(const MeasureRulerScope&) = delete;
    MeasureRulerScope& operator=(const MeasureRulerScope&) = delete;

private:
    // While the scope lives, staff measures asked for a display get a FakeMeasureDisplay.
    RegistryCell m_cell{ET_MEASURE, RUNTIME_CLASS(FakeMeasureDisplay)};
    DCctConductorMeasure::ExternalLinks m_saved;
};

TEST_F(MirrorInPieceTest, MirroredMeterEntersTheMeasureRulerWhenItsCollisionIsDue) {
    MusicFontScope font(kH);
    ECMeter* meter = Add(new ECMeter(6, 8, 255), 2, 4.0f);
    auto* meterDisplay = dynamic_cast<DCctMeter*>(meter->GetData(DK_NOTATION, 1));
    ASSERT_NE(meterDisplay, nullptr);
    meterDisplay->SetMeter(6, 8);
    DisplayCanvas canvas(8, 8, 0, 0);
    meterDisplay->SetSize(&canvas.dc);
    DCctMirror* mirror = MirrorOf(meter, 2, 1);

    // No measure ruler: nothing to enter, still due.
    meterDisplay->SetCollisionDirty(1);
    // Without a measure ruler the collision is not handled, so the meter stays due.
    mirror->Collide();
    EXPECT_EQ(meterDisplay->CollisionDirty(), 1);

    // The scope comes before measure 2's display is asked for, so that display is the fake one
    // with its own ruler.
    MeasureRulerScope rulers;
    auto* measureDisplay = dynamic_cast<FakeMeasureDisplay*>(Measure(2)->GetData(DK_NOTATION, 1));
    ASSERT_NE(measureDisplay, nullptr);
    meterDisplay->SetCollisionDirty(0);
    // A meter whose collision is not due is not entered, even though a ruler is now there.
    mirror->Collide();
    EXPECT_FALSE(measureDisplay->ruler.IsMeterInProlog());
    meterDisplay->SetCollisionDirty(1);
    mirror->Collide();
    EXPECT_TRUE(measureDisplay->ruler.IsMeterInProlog());
    EXPECT_EQ(meterDisplay->CollisionDirty(), 0);
}

TEST_F(MirrorInPieceTest, ConductorMeasureGivesItsMirrorsTheirData) {
    ECKey* key = Add(new ECKey(2, 0), 1, 0.0f);
    auto* keyDisplay = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 1));
    ASSERT_NE(keyDisplay, nullptr);
    keyDisplay->SetClef(DCctClef::CLEF_TREBLE);
    keyDisplay->SetKey(2, 0);
    keyDisplay->SetSize(nullptr);
    auto* column = dynamic_cast<DCctConductorMeasure*>(m_conductor->GetMeasure(0, 2)->GetData(DK_NOTATION, 1));
    ASSERT_NE(column, nullptr);
    // Adding a mirror of the key with a prologue bit of 0 makes an ECMirror among staff measure
    // 2's children, already holding the key's display.
    column->AddMirror(key, 0);

    MCEventList* children = Measure(2)->GetChildren();
    const POSITION pos = children->FindEvent(ET_MIRROR);
    ASSERT_NE(pos, nullptr);
    ECBase* mirror = children->GetAt(pos);
    auto* display = dynamic_cast<DCctMirror*>(mirror->GetData(DK_NOTATION, 0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetMirrorData(), keyDisplay);
    EXPECT_EQ(display->IsProlog(), 0);
    EXPECT_EQ(display->GetLocation(), 1);   // not given: as made

    MCRuler ruler;
    // The conductor measure's doMirror link enters that mirror in a ruler. With the bit clear, the
    // key goes to the postlogue.
    EXPECT_EQ(DCctConductorMeasure::Links().doMirror(ruler, mirror, 0), 1);
    EXPECT_TRUE(ruler.IsKeyInPostlog());
}

// ---- the measure ruler's mirror handler ----------------------------------------------

struct MirrorRulerTest : ::testing::Test {
    NoteheadScope notehead;   // notehead 156 wide, 120 high
    MusicFontScope font{kH};
    ECMeter meter{4, 4, 255};
    MCRuler ruler;
    // Made on the heap. It is referenced in SetUp and unreferenced in TearDown after its children
    // are removed.
    ECMeasure* measure = new ECMeasure;

    void SetUp() override {
        notation_test::StartPlugin();
        measure->Ref();
        const MCTime zero(0.0f);
        measure->SetTime(&zero);
        // Division marks for 4/4 are made first, so the ruler has its prologue slots and a width
        // before any mirror is entered.
        ruler.CreateDivMarks(&meter, 64);
    }
    void TearDown() override {
        measure->RemoveChildren(1);   // the measure's children go with it
        measure->Unref(1);
    }

    template <class Mark>
    Mark* Add(Mark* mark, float time, int display = 1) {
        const MCTime at(time);
        mark->SetTime(&at);
        measure->AddChild(mark, SORTED);
        if (display)
            mark->GetData(DK_NOTATION, 1);
        return mark;
    }
    // The prologue bit is set only when the mirror got a display. Its GetData(..., 0) finds none
    // when display is 0.
    ECMirror* MirrorOf(ECBase* shown, int prolog, int display = 1) {
        auto* mirror = Add(new ECMirror, 0.0f, display);
        mirror->SetMirrorEvent(shown, 1);
        if (auto* own = dynamic_cast<DCctMirror*>(mirror->GetData(DK_NOTATION, 0)))
            own->SetProlog(prolog);
        return mirror;
    }
    // D major laid out and sized on a treble clef: the last sharp a notehead
    // height in, the key two notehead heights wide.
    ECKey* DMajor(int display = 1) {
        ECKey* key = Add(new ECKey(2, 0), 0.0f, display);
        if (auto* keyDisplay = dynamic_cast<DCctKey*>(key->GetData(DK_NOTATION, 0))) {
            keyDisplay->SetClef(DCctClef::CLEF_TREBLE);
            keyDisplay->SetKey(2, 0);
            keyDisplay->SetSize(nullptr);
        }
        return key;
    }
};

TEST_F(MirrorRulerTest, ClefIsForcedIntoThePrologue) {
    // The clef stands at 2.0 beats and the mirror's prologue bit is 0, yet the clef still goes
    // into the prologue.
    ECClef* clef = Add(new ECClef(DCctClef::CLEF_BASS), 2.0f);
    ECMirror* mirror = MirrorOf(clef, 0);
    EXPECT_EQ(ruler.DoMirror(mirror, 0), 1);
    EXPECT_TRUE(ruler.IsClefInProlog());
    EXPECT_EQ(ruler.DoMirror(mirror, 1), 1);
    EXPECT_FALSE(ruler.IsClefInProlog());
}

TEST_F(MirrorRulerTest, KeyWithThePrologBitTakesTheKeySlot) {
    ECMirror* mirror = MirrorOf(DMajor(), 1);
    const int keySlot = ruler.GetPrologX(MCRuler::PROLOG_KEY);
    EXPECT_EQ(ruler.DoMirror(mirror, 0), 1);
    // The key takes the prologue's key slot, and the meter slot after it moves to the key slot
    // plus 420 (kH + 300). No postlogue is made.
    EXPECT_EQ(ruler.GetPrologX(MCRuler::PROLOG_METER), keySlot + kH + 300);
    EXPECT_EQ(ruler.GetPostlog(), nullptr);
    EXPECT_EQ(ruler.DoMirror(mirror, 1), 1);
    EXPECT_FALSE(ruler.IsKeyInProlog());
}

TEST_F(MirrorRulerTest, CourtesyKeyCreatesThePostlogueAndItsWithdrawalDeletesIt) {
    ECMirror* mirror = MirrorOf(DMajor(), 0);
    const int width = ruler.GetWidth();
    const int prologEnd = ruler.GetPrologX(MCRuler::PROLOG_END);
    ASSERT_EQ(ruler.GetPostlog(), nullptr);

    // With the prologue bit clear, the key goes to a new postlogue, and the prologue's end does
    // not move.
    EXPECT_EQ(ruler.DoMirror(mirror, 0), 1);
    ASSERT_NE(ruler.GetPostlog(), nullptr);
    EXPECT_TRUE(ruler.IsKeyInPostlog());
    EXPECT_FALSE(ruler.IsKeyInProlog());
    EXPECT_EQ(ruler.GetPrologX(MCRuler::PROLOG_END), prologEnd);
    // Half a notehead before it, the whole key (drawn after the bar line)
    // and half a notehead after.
    EXPECT_EQ(ruler.GetPostlogX(MCRuler::POSTLOG_METER, 0) - ruler.GetPostlogX(MCRuler::POSTLOG_KEY, 0), 2 * kH + 78);
    // 78 is half the 156-wide notehead. The ruler grows by 78 + 240 + 78 = 396.
    EXPECT_EQ(ruler.GetWidth(), width + 78 + 2 * kH + 78);
    // With 1 as its second argument, the key's x is 78 past the bar line.
    EXPECT_EQ(ruler.GetPostlogX(MCRuler::POSTLOG_KEY, 1), ruler.GetBarlineX() + 78);

    // Withdrawing the only courtesy item deletes the postlogue and gives the width back.
    EXPECT_EQ(ruler.DoMirror(mirror, 1), 1);
    EXPECT_EQ(ruler.GetPostlog(), nullptr);
    EXPECT_EQ(ruler.GetWidth(), width);
}

TEST_F(MirrorRulerTest, MeterInThePrologueOrAsACourtesyMeter) {
    ECMeter* shown = Add(new ECMeter(6, 8, 255), 0.0f);
    auto* meterDisplay = dynamic_cast<DCctMeter*>(shown->GetData(DK_NOTATION, 0));
    ASSERT_NE(meterDisplay, nullptr);
    meterDisplay->SetMeter(6, 8);
    DisplayCanvas canvas(8, 8, 0, 0);
    meterDisplay->SetSize(&canvas.dc);
    const int whole = meterDisplay->GetWidth();
    // The meter's width reaches past its last numerator's x, so the postlogue check below can tell
    // the two apart.
    ASSERT_GT(whole, meterDisplay->GetXOfLastNumerator());

    ECMirror* opening = MirrorOf(shown, 1);
    EXPECT_EQ(ruler.DoMirror(opening, 0), 1);
    EXPECT_TRUE(ruler.IsMeterInProlog());
    EXPECT_EQ(ruler.GetPostlog(), nullptr);
    EXPECT_EQ(ruler.DoMirror(opening, 1), 1);
    EXPECT_FALSE(ruler.IsMeterInProlog());

    const int width = ruler.GetWidth();
    ECMirror* courtesy = MirrorOf(shown, 0);
    // A meter mirror with the bit clear goes to the postlogue's meter slot, leaving the key slot
    // empty.
    EXPECT_EQ(ruler.DoMirror(courtesy, 0), 1);
    EXPECT_TRUE(ruler.IsMeterInPostlog());
    EXPECT_FALSE(ruler.IsKeyInPostlog());
    // The whole meter, not only up to its last numerator: a ruler built
    // again from its measure's mirrors gives the bar the width the layout
    // gave it when it put the courtesy meter there.
    EXPECT_EQ(ruler.GetPostlogX(MCRuler::POSTLOG_END, 0) - ruler.GetPostlogX(MCRuler::POSTLOG_METER, 0), whole + 78);
    // As with the key, withdrawing it deletes the postlogue and the ruler returns to its earlier
    // width.
    EXPECT_EQ(ruler.DoMirror(courtesy, 1), 1);
    EXPECT_EQ(ruler.GetPostlog(), nullptr);
    EXPECT_EQ(ruler.GetWidth(), width);
}

TEST_F(MirrorRulerTest, WithoutDisplayObjectsAnswerZero) {
    const int width = ruler.GetWidth();
    const int prologEnd = ruler.GetPrologX(MCRuler::PROLOG_END);
    ECKey* key = DMajor();
    // A clef event left without a display object.
    ECClef* clef = Add(new ECClef(0), 0.0f, 0);
    const struct {
        const char* what;
        ECBase* element;
    } cases[] = {
        {"no element", nullptr},
        {"not a mirror", key},
        {"a mirror of nothing", MirrorOf(nullptr, 0)},
        {"a clef without display", MirrorOf(clef, 0)},
        {"a key mirror without display", MirrorOf(key, 0, 0)},
        {"a key without display", MirrorOf(DMajor(0), 0)},
        {"a key without display, prologue", MirrorOf(DMajor(0), 1)},
        {"a meter without display", MirrorOf(Add(new ECMeter(3, 4, 255), 0.0f, 0), 0)},
    };
    // Each case answers 0 both when entered and when withdrawn, and the checks after the loop show
    // the ruler was not changed.
    for (const auto& c : cases) {
        EXPECT_EQ(ruler.DoMirror(c.element, 0), 0) << c.what;
        EXPECT_EQ(ruler.DoMirror(c.element, 1), 0) << c.what;
    }
    EXPECT_EQ(ruler.GetWidth(), width);
    EXPECT_EQ(ruler.GetPrologX(MCRuler::PROLOG_END), prologEnd);
    EXPECT_EQ(ruler.GetPostlog(), nullptr);
}

}  // namespace
