// The notation preference page in a sheet: its defaults, the resolution's
// trackbar with its label and sample note (drawn by the notation), an
// unknown stored resolution kept, the tuplet box and lists, and the gate's
// scroll bar and field kept to 1 to 100.
#include "notation/pages/prefpages.h"

#include "interface/document/musicpage.h"
#include "model/notes.h"
#include "notation/view/startup.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollctrl.h"
#include "platform/ui/syscolor.h"
#include "tests/notation/pages/prefpage_support.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using prefpage_test::PrefsPageTest;

constexpr const char* kNotation = "Settings\\Notation";

int Selected(CWnd& page, int id) {
    auto* list = static_cast<CComboBox*>(page.GetDlgItem(id));
    return list ? list->GetCurSel() : -2;
}

// The ink of the sample button's face: the pixels away from the face colour.
int SampleInk(CWnd& page) {
    QWidget* button = page.GetDlgItem(IDC_PREFS_RESOLUTION_SAMPLE)->GetWidget();
    const QImage face = button->grab().toImage();
    const COLORREF back = GetSysColor(COLOR_BTNFACE);
    int ink = 0;
    for (int y = 3; y < face.height() - 3; ++y)
        for (int x = 3; x < face.width() - 3; ++x) {
            const QColor pixel = face.pixelColor(x, y);
            ink += std::abs(pixel.red() - GetRValue(back)) + std::abs(pixel.green() - GetGValue(back)) > 200;
        }
    return ink;
}

// The scroll message a person's move of a control sends its page.
void Scroll(CWnd& page, int id, UINT code, int position = 0) {
    CWnd* control = page.GetDlgItem(id);
    page.SendMessage(WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(control->m_hWnd));
}

class NotationPrefsPage : public PrefsPageTest {
protected:
    void SetUp() override {
        PrefsPageTest::SetUp();
        // The notation's display classes and its drawing of music buttons.
        InitPlugins();
    }
    void TearDown() override {
        MCMusicButton::SetMusicDrawItemFunc(nullptr);
        ECNote::SetDurationFuncs(nullptr, nullptr, nullptr);
        PrefsPageTest::TearDown();
    }

    INT_PTR Confirm(const std::function<void(CPrefsPgNotation&)>& action) {
        CPrefsPgNotation page;
        return RunSheet(page, [&](CPropertySheet& sheet) {
            action(page);
            sheet.PressButton(PSBTN_OK);
        });
    }
};

TEST_F(NotationPrefsPage, WithNothingStoredShowsSixteenthsNoTupletsAndTwoThirds) {
    bool modified = true;
    int position = -1;
    std::string label, gate;
    std::vector<int> lists;
    std::vector<bool> enabled;
    int bar = 0;
    Confirm([&](CPrefsPgNotation& page) {
        modified = page.IsModified();
        position = static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_PREFS_RESOLUTION))->GetPos();
        label = Shown(page, IDC_PREFS_RESOLUTION_LABEL);
        lists = {static_cast<int>(page.IsDlgButtonChecked(IDC_PREFS_TUPLETS)), Selected(page, IDC_PREFS_TUPLET_TYPE),
                 Selected(page, IDC_PREFS_TUPLET_UNIT)};
        enabled = {Enabled(page, IDC_PREFS_TUPLET_TYPE), Enabled(page, IDC_PREFS_TUPLET_UNIT)};
        bar = static_cast<CScrollBar*>(page.GetDlgItem(IDC_PREFS_GATE_BAR))->GetScrollPos();
        gate = Shown(page, IDC_PREFS_GATE);
    });
    EXPECT_FALSE(modified);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(label, "16th Note");
    EXPECT_EQ(lists, (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    EXPECT_EQ(bar, 66);
    EXPECT_EQ(gate, "66");
    // Written as shown, in full.
    const std::vector<std::string> written = {Stored(kNotation, "Resolution"), Stored(kNotation, "Tuplets"),
                                              Stored(kNotation, "TupletUnit"), Stored(kNotation, "Duration")};
    EXPECT_EQ(written, (std::vector<std::string>{"64", "-1", "3", "66"}));
}

// Each trackbar position: its resolution stored, its label, and a sample
// note of its length (a quarter note's face differs from an eighth's).
TEST_F(NotationPrefsPage, TheTrackbarSetsTheResolutionItsLabelAndTheSampleNote) {
    const struct {
        UINT code;
        int position;
        const char* label;
        const char* stored;
        int ticks;   // the sample's length at 256 a quarter
    } cases[] = {
        {TB_THUMBPOSITION, 0, "Quarter Note", "256", 256}, {TB_THUMBTRACK, 1, "8th Note", "128", 128},
        {TB_THUMBPOSITION, 3, "32nd Note", "32", 32},      {TB_THUMBPOSITION, 4, "64th Note", "16", 16},
        {TB_THUMBPOSITION, 5, "128th Note", "8", 8},
    };
    for (const auto& c : cases) {
        SetUp();
        std::string label;
        int ticks = -1;
        bool modified = false;
        Confirm([&](CPrefsPgNotation& page) {
            Scroll(page, IDC_PREFS_RESOLUTION, c.code, c.position);
            label = Shown(page, IDC_PREFS_RESOLUTION_LABEL);
            ticks = page.GetSample().GetEvent()->GetDuration()->GetTicks(256);
            modified = page.IsModified();
        });
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(ticks, c.ticks) << c.label;
        EXPECT_TRUE(modified);
        EXPECT_EQ(Stored(kNotation, "Resolution"), c.stored);
    }
    // Another code reads the trackbar's own position.
    SetUp();
    Confirm([&](CPrefsPgNotation& page) {
        static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_PREFS_RESOLUTION))->SetPos(1);
        Scroll(page, IDC_PREFS_RESOLUTION, TB_ENDTRACK, 5);
    });
    EXPECT_EQ(Stored(kNotation, "Resolution"), "128");
}

// The face shown follows the resolution: a quarter note, a 128th (drawn
// anew, not the quarter's face kept), the quarter again.
TEST_F(NotationPrefsPage, TheSampleNoteIsDrawnAgainForEachResolution) {
    std::vector<QImage> faces;
    Confirm([&](CPrefsPgNotation& page) {
        page.GetWidget()->window()->show();
        for (int position : {0, 5, 0}) {
            Scroll(page, IDC_PREFS_RESOLUTION, TB_THUMBPOSITION, position);
            QCoreApplication::processEvents();
            EXPECT_GT(SampleInk(page), 20) << position;
            faces.push_back(page.GetDlgItem(IDC_PREFS_RESOLUTION_SAMPLE)->GetWidget()->grab().toImage());
        }
    });
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_EQ(faces[0], faces[2]);
}

// A value of none of the six shows no label and no note, and is written
// back as it was while the trackbar is not touched.
TEST_F(NotationPrefsPage, AnUnknownResolutionShowsNothingAndIsKept) {
    SaveIntPreference(kNotation, "Resolution", 100);
    std::string label = "?";
    int ticks = -1, ink = -1;
    Confirm([&](CPrefsPgNotation& page) {
        page.GetWidget()->window()->show();
        QCoreApplication::processEvents();
        label = Shown(page, IDC_PREFS_RESOLUTION_LABEL);
        ticks = page.GetSample().GetEvent()->GetDuration()->GetTicks(256);
        ink = SampleInk(page);
    });
    EXPECT_EQ(label, "");
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(Stored(kNotation, "Resolution"), "100");
}

// The box always starts from "Triplets"; the unit keeps its last choice;
// unchecked, both lists are cleared and disabled.
TEST_F(NotationPrefsPage, CheckingTupletsAlwaysPicksTriplets) {
    SaveIntPreference(kNotation, "Tuplets", 4);
    SaveIntPreference(kNotation, "TupletUnit", 2);
    std::vector<int> shown;
    Confirm([&](CPrefsPgNotation& page) {
        shown.push_back(Selected(page, IDC_PREFS_TUPLET_TYPE));
        CDialogScript::Choose(page, IDC_PREFS_TUPLET_TYPE, 6);
        CDialogScript::Choose(page, IDC_PREFS_TUPLET_UNIT, 5);
        shown.push_back(page.m_nTupletType);
        CDialogScript::Click(page, IDC_PREFS_TUPLETS);   // off
        shown.push_back(Selected(page, IDC_PREFS_TUPLET_TYPE));
        shown.push_back(Selected(page, IDC_PREFS_TUPLET_UNIT));
        shown.push_back(Enabled(page, IDC_PREFS_TUPLET_TYPE));
        CDialogScript::Click(page, IDC_PREFS_TUPLETS);   // on
        shown.push_back(Selected(page, IDC_PREFS_TUPLET_TYPE));
        shown.push_back(Selected(page, IDC_PREFS_TUPLET_UNIT));
        shown.push_back(Enabled(page, IDC_PREFS_TUPLET_UNIT));
    });
    EXPECT_EQ(shown, (std::vector<int>{4, 6, -1, -1, 0, 1, 5, 1}));
    EXPECT_EQ(Stored(kNotation, "Tuplets"), "1");
    EXPECT_EQ(Stored(kNotation, "TupletUnit"), "5");
}

TEST_F(NotationPrefsPage, TheGatesScrollBarStepsWithinOneToAHundred) {
    const struct {
        int stored;
        UINT code;
        int position;
        int gate;
    } cases[] = {
        {1, SB_LINELEFT, 0, 1},     {50, SB_LINERIGHT, 0, 51},  {95, SB_PAGERIGHT, 0, 100},
        {5, SB_PAGELEFT, 0, 1},     {40, SB_THUMBTRACK, 77, 77}, {40, SB_THUMBPOSITION, 12, 12},
        {40, SB_LEFT, 0, 1},        {40, SB_RIGHT, 0, 100},     {40, SB_ENDSCROLL, 0, 40},
    };
    for (const auto& c : cases) {
        SetUp();
        SaveIntPreference(kNotation, "Duration", c.stored);
        std::string field;
        int bar = 0;
        Confirm([&](CPrefsPgNotation& page) {
            Scroll(page, IDC_PREFS_GATE_BAR, c.code, c.position);
            field = Shown(page, IDC_PREFS_GATE);
            bar = static_cast<CScrollBar*>(page.GetDlgItem(IDC_PREFS_GATE_BAR))->GetScrollPos();
        });
        const std::string expected = std::to_string(c.gate);
        EXPECT_EQ(field, expected) << c.stored << " code " << c.code;
        EXPECT_EQ(bar, c.gate) << c.stored << " code " << c.code;
        EXPECT_EQ(Stored(kNotation, "Duration"), expected) << c.stored << " code " << c.code;
    }
}

// Typed into the field, the gate counts when the field loses the focus.
TEST_F(NotationPrefsPage, TheGateTypedIsKeptToOneToAHundredWhenTheFieldIsLeft) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"0", "1"}, {"250", "100"}, {"42", "42"}, {"", "1"}};
    for (const auto& c : cases) {
        SetUp();
        std::string field;
        int bar = 0;
        Confirm([&](CPrefsPgNotation& page) {
            QWidget* window = page.GetWidget()->window();
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            CWnd* edit = page.GetDlgItem(IDC_PREFS_GATE);
            edit->SetFocus();
            Type(page, IDC_PREFS_GATE, c.typed);
            page.GetDlgItem(IDC_PREFS_TUPLETS)->SetFocus();
            field = Shown(page, IDC_PREFS_GATE);
            bar = static_cast<CScrollBar*>(page.GetDlgItem(IDC_PREFS_GATE_BAR))->GetScrollPos();
        });
        EXPECT_EQ(field, c.stored) << c.typed;
        EXPECT_EQ(std::to_string(bar), c.stored) << c.typed;
        EXPECT_EQ(Stored(kNotation, "Duration"), c.stored) << c.typed;
    }
}

}  // namespace
