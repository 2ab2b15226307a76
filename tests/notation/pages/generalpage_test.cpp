// The general page in the Inspector on the notes of an opened score: a
// mixed selection shown and written field by field, the nudge buttons and
// the reset, Apply and Cancel.
#include "notation/pages/generalpage.h"

#include "notation/autonote/autonote.h"
#include "notation/display/base.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/uiresources.h"
#include "tests/notation/pages/inspector_fixture.h"

#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

namespace {

DCctBase* Display(ECBase* element) {
    return dynamic_cast<DCctBase*>(element->GetData(DK_NOTATION, 0));
}

class GeneralPageTest : public page_test::InspectorFixture {
protected:
    // Measure 2's notes at the given offsets, selected, the general tab shown.
    void SelectNotesAt(const std::vector<CPoint>& offsets) {
        const std::vector<ECNote*> measure = Notes(2);
        notes.assign(measure.begin(), measure.end());
        ASSERT_EQ(notes.size(), offsets.size());
        for (size_t i = 0; i < notes.size(); ++i)
            Display(notes[i])->SetOffset(offsets[i]);
        Select(notes);
        ShowGeneralTab();
    }
    // The general page brought to the front, after the note's own page.
    void ShowGeneralTab() {
        const std::vector<std::string> tabs = Tabs();
        ASSERT_FALSE(tabs.empty());
        ASSERT_EQ(tabs.back(), "General Properties");   // after the note's own page
        inspector->GetWidget()->findChild<QTabWidget*>()->setCurrentIndex(static_cast<int>(tabs.size()) - 1);
        page = dynamic_cast<PCctGeneral*>(inspector->GetActivePage());
        ASSERT_NE(page, nullptr);
    }
    // Typed into the field as a user types, over its whole text.
    void Type(int id, const std::string& text) { InspectorFixture::Type(*page, id, text); }
    std::string FieldText(int id) { return CDialogScript::GetText(*page, id); }
    std::vector<CPoint> Offsets() {
        std::vector<CPoint> offsets;
        for (ECBase* note : notes)
            offsets.push_back(Display(note)->GetOffset());
        return offsets;
    }
    // Every item of the one edit is a kind-2 item of a selected note, in order.
    void ExpectOneEditOfTheNotes() {
        ASSERT_EQ(edits.size(), 1u);
        ASSERT_EQ(edits[0].size(), notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(edits[0][i].event, notes[i]);
            EXPECT_EQ(edits[0][i].code, EDITITEM_NOTATION_DATA);
        }
        EXPECT_EQ(doneCount, 1);
    }

    std::vector<ECBase*> notes;
    PCctGeneral* page = nullptr;
};

TEST_F(GeneralPageTest, ShowsAMixedSelectionAndWritesOnlyTheFieldChanged) {
    ASSERT_TRUE(OpenWithInspector());
    SelectNotesAt({{5, 2}, {5, 2}, {7, 2}});
    EXPECT_EQ(FieldText(IDC_GENERAL_X), "0");   // mixed
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "2");
    EXPECT_FALSE(ApplyEnabled()) << "filling changes nothing";
    std::vector<CRect> before, strips;
    std::vector<CPoint> heads;
    for (ECBase* note : notes) {
        before.push_back(FrameOf(note));
        heads.push_back(HeadPoint(note));
        // The note's column on the screen, high enough for its stem either way.
        strips.emplace_back(heads.back().x - 3, heads.back().y - 60, heads.back().x + 3, heads.back().y + 60);
    }
    view->Invalidate(FALSE);
    const QImage shownBefore = Painted();

    Type(IDC_GENERAL_Y, "4");
    EXPECT_TRUE(ApplyEnabled());
    Apply();
    ExpectOneEditOfTheNotes();
    EXPECT_EQ(Offsets(), (std::vector<CPoint>{{5, 4}, {5, 4}, {7, 4}}));
    // Renotated: each head moved up (view y grows upwards), not sideways,
    // and the view drew it there by itself.
    const QImage shownAfter = Painted();
    for (size_t i = 0; i < notes.size(); ++i) {
        const CRect after = FrameOf(notes[i]);
        EXPECT_GT(after.top, before[i].top) << i;
        EXPECT_EQ(after.left, before[i].left) << i;
        const QRgb ink = shownBefore.pixel(heads[i].x, heads[i].y);   // the head's, selected
        ASSERT_NE(ink & 0xFFFFFFu, 0xFFFFFFu) << i;
        EXPECT_LT(InkRow(shownAfter, strips[i], ink), InkRow(shownBefore, strips[i], ink)) << i << ": the ink higher";
    }
    // Refilled from the notes, unmodified.
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "4");
    EXPECT_FALSE(ApplyEnabled());

    // Reset writes (0, 0) everywhere.
    edits.clear();
    doneCount = 0;
    CDialogScript::Click(*page, IDC_GENERAL_RESET);
    EXPECT_EQ(FieldText(IDC_GENERAL_X), "0");
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "0");
    Apply();
    ExpectOneEditOfTheNotes();
    EXPECT_EQ(Offsets(), (std::vector<CPoint>{{0, 0}, {0, 0}, {0, 0}}));
}

TEST_F(GeneralPageTest, ArrowsStepTheShownValueAndRepeatWhileHeld) {
    ASSERT_TRUE(OpenWithInspector());
    const struct {
        int id;
        CPoint from;
        int field;
        const char* shown;
    } cases[] = {
        {IDC_GENERAL_UP, {0, 3}, IDC_GENERAL_Y, "4"},
        {IDC_GENERAL_DOWN, {0, 0}, IDC_GENERAL_Y, "-1"},
        {IDC_GENERAL_LEFT, {2, 0}, IDC_GENERAL_X, "1"},
        {IDC_GENERAL_RIGHT, {2, 0}, IDC_GENERAL_X, "3"},
    };
    for (const auto& c : cases) {
        SelectNotesAt({c.from, c.from, c.from});
        CDialogScript::Click(*page, c.id);
        EXPECT_EQ(FieldText(c.field), c.shown) << c.id;
        EXPECT_TRUE(ApplyEnabled()) << c.id;
        EXPECT_TRUE(edits.empty()) << "the notes move only on apply";
        CancelPage();
    }

    // Held: one step on the press, the next at 500 ms, then one every 50 ms.
    SelectNotesAt({{0, 0}, {0, 0}, {0, 0}});
    CWnd* up = page->GetDlgItem(IDC_GENERAL_UP);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(dynamic_cast<MCFeedbackButton*>(up), nullptr);
    const auto advance = [&](int ms) {
        for (int moved = 0; moved < ms; moved += 10) {
            clock.Advance(10);
            Settle();
        }
    };
    QTest::mousePress(up->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    advance(490);
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "0");
    advance(10);
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "1");   // at 500 ms
    advance(200);
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "5");   // every 50 ms after
    QTest::mouseRelease(up->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Settle();
    EXPECT_EQ(FieldText(IDC_GENERAL_Y), "6");   // the release's own click
    CancelPage();
}

// An offset is stored in 16 bits at the font's size: the fields go no further,
// and a value typed beyond is refused with the range instead of being cut
// short where the user cannot see it.
TEST_F(GeneralPageTest, OffsetsBeyondWhatAnElementStoresAreRefusedWithTheRange) {
    ASSERT_TRUE(OpenWithInspector());
    SelectNotesAt({{0, 0}, {0, 0}, {0, 0}});
    const int largest = DCctBase::GetLargestOffset();
    ASSERT_GT(largest, 100);
    CPromptScript prompts;
    const std::string told = "Please enter an integer between " + std::to_string(-largest) + " and " +
                             std::to_string(largest) + ".";
    for (const int typed : {largest + 1, -largest - 1, 10000}) {
        prompts.Clear();
        edits.clear();
        Type(IDC_GENERAL_Y, std::to_string(typed));
        Apply();
        ASSERT_EQ(prompts.GetCount(), 1u) << typed;
        EXPECT_EQ(prompts.GetLast().text, told) << typed;
        EXPECT_TRUE(edits.empty()) << typed;
        EXPECT_EQ(Offsets(), (std::vector<CPoint>{{0, 0}, {0, 0}, {0, 0}})) << typed;
    }
    // The largest itself is kept as typed.
    prompts.Clear();
    Type(IDC_GENERAL_Y, std::to_string(-largest));
    Apply();
    EXPECT_EQ(prompts.GetCount(), 0u);
    for (ECBase* note : notes)
        EXPECT_EQ(Display(note)->GetOffset().y, -largest);
}

TEST_F(GeneralPageTest, ApplyUnmodifiedSendsNothingAndCancelReverts) {
    ASSERT_TRUE(OpenWithInspector());
    SelectNotesAt({{1, 1}, {1, 1}, {1, 1}});
    Apply();
    EXPECT_TRUE(edits.empty());

    Type(IDC_GENERAL_X, "9");
    CancelPage();
    EXPECT_EQ(FieldText(IDC_GENERAL_X), "1");
    EXPECT_FALSE(ApplyEnabled());
    Apply();
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(Offsets(), (std::vector<CPoint>{{1, 1}, {1, 1}, {1, 1}}));
}

TEST_F(GeneralPageTest, AColourPickedInTheWellRecoloursEveryNoteAndAMixedColourDisablesIt) {
    ASSERT_TRUE(OpenWithInspector());
    constexpr COLORREF kRed = 0x0000FF;
    SelectNotesAt({{0, 0}, {0, 0}, {0, 0}});
    auto* well = dynamic_cast<SECWellButton*>(page->GetDlgItem(IDC_GENERAL_COLOR));
    ASSERT_NE(well, nullptr) << "the well took over its template control";
    EXPECT_TRUE(well->IsWindowEnabled());
    EXPECT_EQ(well->GetColor(), Display(notes[0])->GetPermanentColor());

    // What the well does when the user picks a colour.
    well->SetColor(kRed);
    page->SendMessage(WM_WELL_COLORCHANGED, IDC_GENERAL_COLOR, kRed);
    Apply();
    ExpectOneEditOfTheNotes();
    for (ECBase* note : notes)
        EXPECT_EQ(Display(note)->GetPermanentColor(), kRed);
    EXPECT_EQ(Offsets(), (std::vector<CPoint>{{0, 0}, {0, 0}, {0, 0}})) << "the offsets left alone";
    // Unselected, the notes are drawn red.
    Select({});
    view->SendMessage(WM_PAINT);
    view->UpdateWindow();
    const CPoint head = HeadPoint(notes[0]);
    EXPECT_GT(ColourIn(CRect(head.x - 6, head.y - 6, head.x + 6, head.y + 6), Rgb(kRed)), 10);

    // One note of another colour: the well offers none.
    Display(notes[1])->SetColor(0x00FF00);
    Select(notes);
    ShowGeneralTab();
    EXPECT_FALSE(well->IsWindowEnabled());
}

TEST_F(GeneralPageTest, NudgeButtonsSitRoundTheResetButtonWithTheirTips) {
    ASSERT_TRUE(OpenWithInspector());
    SelectNotesAt({{0, 0}, {0, 0}, {0, 0}});
    const auto rectOf = [&](int id) {
        CRect rect;
        page->GetDlgItem(id)->GetWindowRect(&rect);
        return rect;
    };
    const CRect home = rectOf(IDC_GENERAL_RESET);
    const struct {
        int id;
        int dx, dy;
        const char* tip;
    } cases[] = {
        {IDC_GENERAL_LEFT, -home.Width(), 0, "Move Left"},
        {IDC_GENERAL_RIGHT, home.Width(), 0, "Move Right"},
        {IDC_GENERAL_UP, 0, -home.Height(), "Move Up"},
        {IDC_GENERAL_DOWN, 0, home.Height(), "Move Down"},
    };
    for (const auto& c : cases) {
        CRect expected = home;
        expected.OffsetRect(c.dx, c.dy);
        EXPECT_EQ(rectOf(c.id), expected) << c.tip;
        EXPECT_EQ(LoadString(c.id), c.tip);
    }
    EXPECT_EQ(LoadString(IDC_GENERAL_X), "Horizontal offset from the default position");

    // The tip the page gives for a control is the string of its id.
    CWnd* field = page->GetDlgItem(IDC_GENERAL_X);
    ASSERT_NE(field, nullptr);
    TOOLTIPTEXT tip;
    tip.hdr.hwndFrom = field->m_hWnd;
    tip.hdr.idFrom = reinterpret_cast<UINT_PTR>(field->m_hWnd);
    tip.hdr.code = TTN_NEEDTEXT;
    tip.uFlags = TTF_IDISHWND;
    LRESULT result = 1;
    EXPECT_TRUE(page->OnToolTipNotify(0, &tip.hdr, &result));
    EXPECT_EQ(std::string(tip.szText), "Horizontal offset from the default position");
}

}  // namespace
