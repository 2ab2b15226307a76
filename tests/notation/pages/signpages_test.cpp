// The clef, key and meter pages on real signs of an opened score: what they
// show for a selection, what Apply writes into the signs themselves (one
// 1200 with an item of kind -1 for each, a clef moved into the measure of
// its new time), and the meter page's typed meters.
#include "notation/pages/signpages.h"

#include "model/markings.h"
#include "model/meter.h"
#include "notation/autonote/autonote.h"
#include "platform/ui/lists.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test opens a score with the inspector attached. A failure here stops the test before any
// sign is added.
class SignPagesTest : public page_test::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    // Answers "" when the control is missing, is not a list box, or has nothing selected. The
    // mixed-key check later relies on that.
    static std::string ListShows(CWnd& page, int id) {
        auto* list = DYNAMIC_DOWNCAST(CListBox, page.GetDlgItem(id));
        std::string text;
        if (list && list->GetCurSel() >= 0)
            list->GetText(list->GetCurSel(), text);
        return text;
    }
    // SelectString with -1 searches the whole list for the first item that begins with the text,
    // ignoring case. Selecting in code sends no LBN_SELCHANGE, so the notification is sent by hand
    // for the page to react as it would to a click.
    static void Choose(CWnd& page, int id, const char* item) {
        auto* list = DYNAMIC_DOWNCAST(CListBox, page.GetDlgItem(id));
        ASSERT_NE(list, nullptr) << id;
        ASSERT_GE(list->SelectString(-1, item), 0) << item;
        Notify(page, id, LBN_SELCHANGE);
    }
};

// ---- clefs ------------------------------------------------------------------------------

TEST_F(SignPagesTest, ClefButtonsShowTheSelectionAndAChosenClefIsWrittenIntoEveryClef) {
    // Clefs of types 0, 3 and 9 go into measures 2, 3 and 4 at times 4, 8 and 12. Type 9 has no
    // button of its own.
    ECClef* treble = Add(new ECClef(0), Measure(2), 4.0f);
    ECClef* bass = Add(new ECClef(3), Measure(3), 8.0f);
    ECClef* unknown = Add(new ECClef(9), Measure(4), 12.0f);
    // Laid out before any selection, so the frames read below exist.
    ASSERT_TRUE(Relayout());

    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        int pressed;   // -1 none
    } shown[] = {
        {"treble", {treble}, 0},
        {"bass", {bass}, 3},
        {"a type no button shows", {unknown}, 0},
        {"treble and bass", {treble, bass}, -1},
    };
    // A single clef presses its own button, and type 9 presses button 0. Two clefs of different
    // types press nothing (-1).
    for (const auto& c : shown) {
        Select(c.selected);
        auto* page = Shown<PCctClef>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->GetClefIndex(), c.pressed) << c.name;
        EXPECT_EQ(Pressed(*page, 13726, PCctClef::kButtons), c.pressed) << c.name;
        EXPECT_FALSE(page->IsModified()) << c.name << ": loading changes nothing";
    }

    // The buttons map to clef types by their own table.
    const struct { int index, type; } table[] = {{0, 0}, {3, 3}, {6, 7}, {7, 6}, {8, 8}};
    // Buttons 6 and 7 map to types 7 and 6 crosswise, while the other rows map to themselves.
    for (const auto& c : table) {
        EXPECT_EQ(PCctClef::TypeOfButton(c.index), c.type) << c.index;
        EXPECT_EQ(PCctClef::ButtonOfType(c.type), c.index) << c.type;
    }

    const CRect noteBefore = FrameOf(Notes(2)[0]);
    auto* page = Shown<PCctClef>();
    // Button 7 maps to type 6 by the table above, so both selected clefs become type 6.
    Notify(*page, 13733, BN_CLICKED);   // "Tenor Clef"
    EXPECT_EQ(Pressed(*page, 13726, PCctClef::kButtons), 7);
    Apply();
    EXPECT_EQ(treble->GetClefType(), 6);
    EXPECT_EQ(bass->GetClefType(), 6);
    // One edit for the whole Apply, holding a single event item for each clef. `doneCount` shows
    // it was done once.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(ItemsOf(treble), std::vector<int>{EDITITEM_EVENT});
    EXPECT_EQ(ItemsOf(bass), std::vector<int>{EDITITEM_EVENT});
    EXPECT_EQ(doneCount, 1);
    // Renotated: the notes after the new clef stand elsewhere on the staff.
    EXPECT_NE(FrameOf(Notes(2)[0]).top, noteBefore.top);
    EXPECT_FALSE(Shown<PCctClef>()->IsModified());
}

TEST_F(SignPagesTest, ANewClefTimeMovesTheClefIntoTheMeasureHoldingIt) {
    ECClef* clef = Add(new ECClef(3), Measure(2), 4.0f);
    ECClef* nowhere = Add(new ECClef(3), Measure(3), 8.0f);
    MCVoiceTrack* word = nowhere->GetVoiceTrack();
    word->SetValue(static_cast<unsigned short>(word->GetValue() | 0x8000));   // no voice, no track
    ASSERT_TRUE(Relayout());

    const struct {
        const char* name;
        ECClef* clef;
        bool moves;
    } cases[] = {
        {"on staff 1", clef, true},
        {"of no staff: track 2047 has no measure", nowhere, false},
    };
    for (const auto& c : cases) {
        // Both taken before selecting, so the unmoved case can compare against them after Apply.
        const MCTime before = *c.clef->GetTime();
        ECBase* parentBefore = c.clef->GetParents()->GetHead();
        Select({c.clef});
        auto* page = Shown<PCctClef>();
        ASSERT_NE(page, nullptr) << c.name;
        // The bar typed over, as a user types it.
        auto* timeEdit = DYNAMIC_DOWNCAST(MCTimeEdit, page->GetDlgItem(13735));
        ASSERT_NE(timeEdit, nullptr) << c.name;
        timeEdit->SetGroup(0, 1);
        // Measure 2 starts at 4 and measure 3 at 8, four beats apart. Typing "005" into the bar
        // therefore gives bar 5 at 4 × (5 − 1) = 16.
        for (char digit : {'0', '0', '5'})
            timeEdit->SendMessage(WM_CHAR, digit, 1);
        EXPECT_EQ(timeEdit->GetTimeValue(), MCTime(16.0f)) << c.name;
        EXPECT_TRUE(page->IsModified()) << c.name;
        Apply();
        ASSERT_EQ(edits.size(), 1u) << c.name;
        // A clef that moves gets two items: first a move into measure 5 at the new time, then the
        // event item. A clef of no staff gets only the event item and keeps its time and parent.
        if (c.moves) {
            ASSERT_EQ(edits.back().size(), 2u) << c.name;
            EXPECT_EQ(edits.back()[0].newParent, Measure(5)) << c.name;
            EXPECT_EQ(edits.back()[0].newTime, MCTime(16.0f)) << c.name;
            EXPECT_EQ(edits.back()[1].code, EDITITEM_EVENT) << c.name;
            EXPECT_EQ(*c.clef->GetTime(), MCTime(16.0f)) << c.name;
            EXPECT_EQ(c.clef->GetParents()->GetHead(), Measure(5)) << c.name;
        } else {
            EXPECT_EQ(ItemsOf(c.clef), std::vector<int>{EDITITEM_EVENT}) << c.name;
            EXPECT_EQ(*c.clef->GetTime(), before) << c.name;
            EXPECT_EQ(c.clef->GetParents()->GetHead(), parentBefore) << c.name;
        }
    }
}

// ---- keys -------------------------------------------------------------------------------

TEST_F(SignPagesTest, TheKeyListsShowTheKeyAndAChosenKeyIsWritten) {
    // Three flats in mode 0, and one sharp, in measures 2 and 3.
    ECKey* flats = Add(new ECKey(-3, 0), Measure(2), 4.0f);
    ECKey* sharp = Add(new ECKey(1, 0), Measure(3), 8.0f);
    ASSERT_TRUE(Relayout());

    Select({flats});
    auto* page = Shown<PCctKey>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ListShows(*page, 13782), "E-Flat");
    EXPECT_EQ(ListShows(*page, 13783), "c");
    EXPECT_EQ(ListShows(*page, 13785), "3");
    EXPECT_EQ(ListShows(*page, 13784), "0");
    EXPECT_TRUE(page->GetDlgItem(13781)->IsWindowVisible());
    auto* majors = DYNAMIC_DOWNCAST(CListBox, page->GetDlgItem(13782));
    std::string eighth;
    // The eighth entry of the majors list (index 7).
    majors->GetText(7, eighth);
    EXPECT_EQ(eighth, "C-Sharp");

    const struct {
        int list;
        const char* item;
        int count, mode;
    } chosen[] = {
        {13782, "D", 2, 0},
        {13783, "b", 2, 1},
        {13785, "4", -4, 1},   // the number alone keeps the mode
        {13782, "C", 0, 0},
    };
    // The flat key is selected again in each case, so the page reflects the key as the previous
    // case left it.
    for (const auto& c : chosen) {
        Select({flats});
        page = Shown<PCctKey>();
        const auto* sampleBefore = DYNAMIC_DOWNCAST(MCMusicButton, page->GetDlgItem(13781));
        const ECBase* shownBefore = sampleBefore ? sampleBefore->GetEvent() : nullptr;
        const int countBefore = flats->GetAccidentals();
        // The sign's area before the change is joined with its area afterwards and widened by 4,
        // so both the old and the new drawing fall inside the compared rectangle.
        CRect area = DeviceFrame(flats);
        view->Invalidate(FALSE);
        // The whole view is invalidated first, so this baseline shows the sign as currently drawn.
        const QImage before = Painted();
        Choose(*page, c.list, c.item);
        if (sampleBefore) {
            EXPECT_NE(sampleBefore->GetEvent(), shownBefore) << c.item << ": the sample redrawn";
        }
        Apply();
        // Another count of accidentals: the view draws the new signature by itself.
        area |= DeviceFrame(flats);
        area.InflateRect(4, 4);
        // The pixel check runs only when the count of accidentals changes. D major to b minor
        // keeps 2, and the drawing may then stay the same.
        if (c.count != countBefore) {
            EXPECT_GT(Changed(before, Painted(), area), 20) << c.item << ": redrawn in the view";
        }
        EXPECT_EQ(flats->GetAccidentals(), c.count) << c.item;
        EXPECT_EQ(flats->GetMode(), c.mode) << c.item;
        ASSERT_EQ(edits.size(), 1u) << c.item;
        EXPECT_EQ(ItemsOf(flats), std::vector<int>{EDITITEM_EVENT}) << c.item;
        EXPECT_EQ(doneCount, 1) << c.item;
    }

    // Keys of different counts: no sample, no list shows one.
    Select({flats, sharp});
    page = Shown<PCctKey>();
    // With differing counts the sample is hidden and every list is left without a selection.
    EXPECT_FALSE(page->GetDlgItem(13781)->IsWindowVisible());
    for (int list : {13782, 13783, 13784, 13785})
        EXPECT_EQ(ListShows(*page, list), "") << list;
    // Applying with nothing changed sends nothing.
    Apply();
    // Nothing was chosen, so Apply produces no edit.
    EXPECT_TRUE(edits.empty());
}

// ---- meters -----------------------------------------------------------------------------

TEST(MeterText, NumbersSplitAtAnyRunOfDelimitersAndJoinWithPlus) {
    // Any run of spaces, commas, semicolons, plus signs or colons splits the numbers. "x4" gives
    // one 0 and "7a" gives 7. 300 is kept as a BYTE, 300 − 256 = 44, and the empty text gives
    // none.
    const struct {
        const char* text;
        std::vector<BYTE> numbers;
    } cases[] = {
        {"2 2 3", {2, 2, 3}}, {"2,2;3", {2, 2, 3}}, {"2+2:3", {2, 2, 3}}, {" 3 ,, 2 ", {3, 2}},
        {"x4", {0}},          {"7a", {7}},          {"300", {44}},      {"", {}},
    };
    for (const auto& c : cases) {
        // The vector starts with 9, so each result shows the call replaces the vector's contents
        // rather than adding to them.
        std::vector<BYTE> numbers{9};
        EXPECT_EQ(PCctMeter::ParseStringForMeters(c.text, numbers), static_cast<int>(c.numbers.size())) << c.text;
        EXPECT_EQ(numbers, c.numbers) << c.text;
    }
    std::string text;
    PCctMeter::MeterToString(std::vector<BYTE>{3, 2, 2}, text);
    EXPECT_EQ(text, "3+2+2");
    // The same string is reused, so the empty meter proves that the text is cleared, not appended
    // to.
    PCctMeter::MeterToString(std::vector<BYTE>{}, text);
    EXPECT_EQ(text, "");
    PCctMeter::MeterToString(BYTE{7}, text);
    EXPECT_EQ(text, "7");
}

TEST_F(SignPagesTest, TheMeterPageShowsSamplesOrTheTypedMeterAndWritesIt) {
    // Made on its own: no record names the meter page.
    PCctMeter page;
    ASSERT_TRUE(page.Create(PCctMeter::IDD, main));
    page.SetDocument(document);
    MCEventList meters;
    // Each load replaces the single meter in the list. UpdatePage reads it, and UpdateData(FALSE)
    // then pushes the page's values into its controls.
    auto load = [&](ECMeter* meter) {
        meters.RemoveAll();
        meters.AddEvent(meter, 0);
        page.SetEventList(&meters);
        page.UpdatePage();
        page.UpdateData(FALSE);
    };
    auto composite = [] {
        auto* meter = new ECMeter;
        meter->SetMeter(std::vector<unsigned char>{3, 2, 2}, std::vector<unsigned char>{8}, 1);
        return meter;
    };

    const struct {
        const char* name;
        ECMeter* meter;
        int pressed;
        const char* numerator;
        const char* denominator;
    } shown[] = {
        {"6/8 compound", new ECMeter(6, 8, 3), 5, "", ""},
        {"7/8", new ECMeter(7, 8, 0), 6, "7", "8"},
        {"3+2+2/8", composite(), 6, "3+2+2", "8"},
        {"2/2 alla breve", new ECMeter(2, 2, 1), 4, "", ""},
    };
    for (const auto& c : shown) {
        // Guards that each meter built here has a meter type other than 255 before its face is
        // checked.
        ASSERT_NE(c.meter->GetMeterType(), 255) << c.name;
        load(c.meter);
        EXPECT_EQ(page.GetMeterIndex(), c.pressed) << c.name;
        EXPECT_EQ(Pressed(page, 13796, PCctMeter::kButtons), c.pressed) << c.name;
        EXPECT_EQ(CDialogScript::GetText(page, 13807), c.numerator) << c.name;
        EXPECT_EQ(CDialogScript::GetText(page, 13808), c.denominator) << c.name;
        EXPECT_FALSE(page.IsModified()) << c.name;
    }

    // Typed meters: each form of "2 2 3" gives the numbers 2, 2 and 3.
    ECMeter* meter = new ECMeter(4, 4, 2);
    // This Ref is paired with the Unref(1) at the end. The meter is loaded again and again across
    // the list's RemoveAll calls.
    meter->Ref();
    for (const char* typed : {"2 2 3", "2,2;3", "2+2:3"}) {
        load(meter);
        EXPECT_EQ(page.GetMeterIndex(), 0) << typed;
        CDialogScript::SetText(page, 13807, typed);
        CDialogScript::SetText(page, 13808, "8");
        // Typing a numerator and denominator switches the page to the custom button and marks it
        // modified.
        EXPECT_EQ(page.GetMeterIndex(), PCctMeter::kCustomIndex) << typed;
        EXPECT_TRUE(page.IsModified()) << typed;
        // UpdateData(TRUE) parses the typed numerator into the numbers checked below.
        ASSERT_TRUE(page.UpdateData(TRUE)) << typed;
        EXPECT_EQ(page.GetNumerators(), (std::vector<BYTE>{2, 2, 3})) << typed;
    }
    page.OnApply();
    Settle();
    EXPECT_EQ(meter->GetCompoundNumerator(), (std::vector<unsigned char>{2, 2, 3}));
    // 2 + 2 + 3 = 7 eighths, which is 3.5 quarters.
    EXPECT_EQ(meter->GetMeasureLength(), 3.5f);

    // A meter the element refuses leaves the page as it was.
    load(meter);
    const int index = page.GetMeterIndex();
    auto* custom = DYNAMIC_DOWNCAST(MCMusicButton, page.GetDlgItem(13802));
    const ECBase* customFace = custom ? custom->GetEvent() : nullptr;
    // Numerator "0" over "3" is refused by the element, so neither the chosen button, the
    // numerator's field state nor the custom button's face changes.
    CDialogScript::SetText(page, 13807, "0");
    CDialogScript::SetText(page, 13808, "3");
    EXPECT_EQ(page.GetMeterIndex(), index);
    EXPECT_FALSE(page.GetFieldStates().IsChanged(1));
    if (custom) {
        EXPECT_EQ(custom->GetEvent(), customFace);
    }
    meter->Unref(1);
    // Created by hand, so it is destroyed by hand.
    page.DestroyWindow();
}

}  // namespace
