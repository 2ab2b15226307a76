// The marking pages on real marks of an opened score: which radio shows a
// mark's value, what a chosen radio writes, and the item each mark gets.
#include "notation/pages/markpages.h"

#include "model/groupmarks.h"
#include "model/markings.h"
#include "model/modifiers.h"
#include "notation/autonote/autonote.h"
#include "notation/display/accent.h"
#include "notation/display/accidental.h"
#include "notation/display/dynamic.h"
#include "notation/display/slur.h"
#include "notation/display/tie.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test adds marks to the opened piece, sets their display data directly, selects them as a
// selection tool would and works the shown marking page, then reads back what Apply wrote and
// which items the single logged edit carries.
class MarkPagesTest : public page_test::InspectorFixture {
protected:
    // A failed open stops the test here, before its body runs on a missing Inspector.
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(OpenWithInspector());
    }

    // Unlike Add, which passes 1, this read passes 0, so an element added without Add, like the
    // bare brace below, gives null here rather than display data.
    template <class Data>
    static Data* DataOf(ECBase* element) {
        return dynamic_cast<Data*>(element->GetData(DK_NOTATION, 0));
    }
};

}  // namespace

TEST_F(MarkPagesTest, AccidentalAndDynamicRadiosMapToTheirPlaces) {
    auto* accidental = Add(new ECAccidental(1), Measure(2), 4.0f);
    DataOf<DCctAccidental>(accidental)->SetLocation(1, 1);   // above the note
    Select({accidental});
    auto* accidentalPage = Shown<PCctAccidental>();
    ASSERT_NE(accidentalPage, nullptr);
    // Checked counts from its first id, so 0 is the first of the two radios; location 1 set just
    // above shows as that radio.
    EXPECT_EQ(Checked(*accidentalPage, IDC_ACCIDENTAL_ABOVE, 2), 0) << "\"Above note\"";
    CDialogScript::Click(*accidentalPage, IDC_ACCIDENTAL_BEFORE);
    Apply();
    EXPECT_EQ(DataOf<DCctAccidental>(accidental)->GetLocation(), 0);
    EXPECT_EQ(ItemsOf(accidental), std::vector<int>{EDITITEM_NOTATION_DATA});

    // Two dynamics in the same measure, one quarter apart, so they can be selected alone or
    // together.
    auto* above = Add(new ECDynamic, Measure(2), 4.0f);
    auto* between = Add(new ECDynamic, Measure(2), 5.0f);
    DataOf<DCctDynamic>(above)->SetLocation(DCctDynamic::LOCATION_ABOVE, 1);
    DataOf<DCctDynamic>(between)->SetLocation(DCctDynamic::LOCATION_BETWEEN, 1);
    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        int checked;
    } shown[] = {
        {"above", {above}, 0},
        {"between", {between}, 1},
        {"above and between", {above, between}, -1},
    };
    // Each Select refills the page from the chosen dynamics; differing locations check no radio,
    // hence -1 for the mix.
    for (const auto& c : shown) {
        Select(c.selected);
        auto* page = Shown<PCctDynamic>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Checked(*page, IDC_DYNAMIC_ABOVE, 3), c.checked) << c.name;
    }
    // Applied unchanged after a mix: each keeps its own place.
    Shown<PCctDynamic>()->SetModifiedFlag(true);
    // The page is marked modified with nothing clicked; Apply must then leave each dynamic's own
    // location rather than writing one value over both, and still logs a notation-data item.
    Apply();
    EXPECT_EQ(DataOf<DCctDynamic>(above)->GetLocation(), DCctDynamic::LOCATION_ABOVE);
    EXPECT_EQ(DataOf<DCctDynamic>(between)->GetLocation(), DCctDynamic::LOCATION_BETWEEN);
    EXPECT_EQ(ItemsOf(above), std::vector<int>{EDITITEM_NOTATION_DATA});

    // Between writes 2 and Below writes 1, so the radio chosen and the value stored are checked as
    // pairs.
    const struct { int id; BYTE written; } written[] = {{IDC_DYNAMIC_BETWEEN, 2}, {IDC_DYNAMIC_BELOW, 1}};
    for (const auto& c : written) {
        // Reselected each round so the page is refilled and the logs emptied before the click.
        Select({above});
        CDialogScript::Click(*Shown<PCctDynamic>(), c.id);
        Apply();
        EXPECT_EQ(DataOf<DCctDynamic>(above)->GetLocation(), c.written) << c.id;
    }
}

// Directions 0 and 1 differ, so no direction radio is checked; a style click alone must write type
// 1 to both while each keeps its direction.
TEST_F(MarkPagesTest, ASlurStyleAloneKeepsEachDirectionAndABraceIsWrittenWithoutDisplayData) {
    auto* up = Add(new ECSlur, Measure(2), 4.0f);
    auto* down = Add(new ECSlur, Measure(2), 5.0f);
    DataOf<DCctSlur>(up)->SetSlurDirection(0, 1);
    DataOf<DCctSlur>(down)->SetSlurDirection(1, 1);
    Select({up, down});
    auto* page = Shown<PCctSlur>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Checked(*page, IDC_SLUR_ABOVE, 2), -1);
    CDialogScript::Click(*page, IDC_SLUR_DASHED);
    Apply();
    // Both slurs go into one 1200, since Select emptied the log.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(DataOf<DCctSlur>(up)->GetSlurType(), 1);
    EXPECT_EQ(DataOf<DCctSlur>(down)->GetSlurType(), 1);
    EXPECT_EQ(DataOf<DCctSlur>(up)->GetSlurDirection(), 0);
    EXPECT_EQ(DataOf<DCctSlur>(down)->GetSlurDirection(), 1);

    // A brace with display data to show the page, one without.
    auto* shown = Add(new ECBrac(1), Measure(2), 4.0f);
    // Put in by hand, without Add's call that makes display data, as the assertion below confirms.
    auto* bare = new ECBrac(1);
    performance->Lock();
    Measure(3)->AddChild(bare, 1);
    performance->Unlock();
    ASSERT_EQ(bare->GetData(DK_NOTATION, 0), nullptr);
    Select({shown, bare});
    auto* brac = Shown<PCctBrac>();
    ASSERT_NE(brac, nullptr);
    // The radio comes from the brace that has display data.
    EXPECT_EQ(Checked(*brac, IDC_BRAC_BRACKET, 2), 0) << "\"Bracket\"";
    CDialogScript::Click(*brac, IDC_BRAC_BRACE);
    Apply();
    // The brace type is written on the element itself, so the bare brace takes it and still gets a
    // notation-data item.
    EXPECT_EQ(bare->GetBracType(), 0);
    EXPECT_EQ(ItemsOf(bare), std::vector<int>{EDITITEM_NOTATION_DATA});
}

// Accents start at locations 0 and 1; each case reads the radio for its selection and then writes
// the clicked place to every selected accent.
TEST_F(MarkPagesTest, TheAccentRadiosShowAndWriteThePlace) {
    auto* above = Add(new ECAccent(0), Measure(2), 4.0f);
    auto* below = Add(new ECAccent(0), Measure(2), 5.0f);
    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        int checked;   // -1 none
        int click;
        std::vector<int> written;   // each selected accent's place after Apply
    } cases[] = {
        {"above, moved below", {above}, 0, IDC_ACCENT_BELOW, {1}},
        {"below, moved above", {below}, 1, IDC_ACCENT_ABOVE, {0}},
        {"above and below, both below", {above, below}, -1, IDC_ACCENT_BELOW, {1, 1}},
    };
    for (const auto& c : cases) {
        // Reset every round so an earlier case's Apply does not change what the next case shows.
        DataOf<DCctAccent>(above)->SetLocation(0, 1);
        DataOf<DCctAccent>(below)->SetLocation(1, 1);
        Select(c.selected);
        auto* page = Shown<PCctAccent>();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Checked(*page, IDC_ACCENT_ABOVE, 2), c.checked) << c.name;
        // Loading a selection alone must not mark the page modified.
        EXPECT_FALSE(page->IsModified()) << c.name;
        CDialogScript::Click(*page, c.click);
        Apply();
        // Select emptied both logs, so this Apply accounts for exactly one 1200 and one 1201.
        ASSERT_EQ(edits.size(), 1u) << c.name;
        EXPECT_EQ(doneCount, 1) << c.name;
        // written[i] is the place expected for selected[i]; "both below" writes 1 to each.
        for (size_t i = 0; i < c.selected.size(); ++i) {
            EXPECT_EQ(DataOf<DCctAccent>(c.selected[i])->GetLocation(), c.written[i]) << c.name << " " << i;
            EXPECT_EQ(ItemsOf(c.selected[i]), std::vector<int>{EDITITEM_NOTATION_DATA}) << c.name << " " << i;
        }
    }
}

// Direction and style are separate radio groups; on a mixed selection a click in one group writes
// only that field, e.g. Dashed on both ties gives styles {1, 1} and keeps directions {0, 1}.
TEST_F(MarkPagesTest, TheTieRadiosShowAndWriteDirectionAndStyleApart) {
    auto* upSolid = Add(new ECTie, Measure(2), 4.0f);
    auto* downDashed = Add(new ECTie, Measure(2), 5.0f);
    const struct {
        const char* name;
        std::vector<ECBase*> selected;
        int direction, style;   // checked, -1 none
        int click;
        std::vector<int> directions, styles;   // each selected tie's after Apply
    } cases[] = {
        {"above and solid, moved below", {upSolid}, 0, 0, IDC_TIE_BELOW, {1}, {0}},
        {"below and dashed, made solid", {downDashed}, 1, 1, IDC_TIE_SOLID, {1}, {0}},
        {"both, the style alone dashed", {upSolid, downDashed}, -1, -1, IDC_TIE_DASHED, {0, 1}, {1, 1}},
        {"both, the direction alone above", {upSolid, downDashed}, -1, -1, IDC_TIE_ABOVE, {0, 0}, {0, 1}},
    };
    // Both ties are reset each round so every case starts from solid-above and dashed-below.
    for (const auto& c : cases) {
        DataOf<DCctTie>(upSolid)->SetTieDirection(0, 1);
        DataOf<DCctTie>(upSolid)->SetTieType(0);
        DataOf<DCctTie>(downDashed)->SetTieDirection(1, 1);
        DataOf<DCctTie>(downDashed)->SetTieType(1);
        Select(c.selected);
        auto* page = Shown<PCctTie>();
        ASSERT_NE(page, nullptr) << c.name;
        // Each group is counted from its own first radio, two radios apiece.
        EXPECT_EQ(Checked(*page, IDC_TIE_ABOVE, 2), c.direction) << c.name;
        EXPECT_EQ(Checked(*page, IDC_TIE_SOLID, 2), c.style) << c.name;
        CDialogScript::Click(*page, c.click);
        Apply();
        ASSERT_EQ(edits.size(), 1u) << c.name;
        for (size_t i = 0; i < c.selected.size(); ++i) {
            auto* tie = DataOf<DCctTie>(c.selected[i]);
            EXPECT_EQ(tie->GetTieDirection(), c.directions[i]) << c.name << " " << i;
            EXPECT_EQ(tie->GetTieType(), c.styles[i]) << c.name << " " << i;
            EXPECT_EQ(ItemsOf(c.selected[i]), std::vector<int>{EDITITEM_NOTATION_DATA}) << c.name << " " << i;
        }
    }
}
