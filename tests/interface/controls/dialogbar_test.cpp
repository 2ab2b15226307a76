// The tool bars' base: made from its template with its title and controls,
// never stretched along the frame, its help context and its controls' tips.
#include "interface/controls/dialogbar.h"

#include "platform/ui/app.h"
#include "platform/ui/help.h"
#include "platform/ui/placement.h"
#include "platform/ui/tooltip.h"
#include "tests/platform/gui/frame_support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using bar_test::CTestFrame;

// The bar's template and string, and its controls: a button and two edits.
enum : UINT { IDD_TEST_BAR = 23501, ID_BAR_PLAY, IDC_BAR_TEMPO, IDC_BAR_HIDDEN };

// The caption here is not the bar's title: test one expects the string-table entry under the same
// id ("Test Bar"). The size {120, 22} is in dialog units and is mapped to pixels through the
// template font.
const DialogTemplate kBar = {"Template caption",
                             {
                                 {ID_BAR_PLAY, DialogControlKind::Push, "Play", {4, 4, 40, 14}},
                                 {IDC_BAR_TEMPO, DialogControlKind::Edit, "120", {48, 4, 30, 12}},
                                 {IDC_BAR_HIDDEN, DialogControlKind::Edit, "", {82, 4, 30, 12}},
                             },
                             {120, 22}};
// Registers kBar under IDD_TEST_BAR so that Create can find it. An id with no registered template
// makes Create return 0, as the `missing` bar shows.
DIALOG_RESOURCE(IDD_TEST_BAR, kBar);
STRING_TABLE({IDD_TEST_BAR, "Test Bar"});

// Counts InitBar calls, so the first test can check that Create runs it exactly once.
class CCountingBar : public MCDialogBar {
public:
    int initialized = 0;
    void InitBar() override { ++initialized; }
};

class DialogBarTest : public testing::Test {
protected:
    void SetUp() override {
        // Each help request is recorded as (data, command). The previous handler is put back in
        // TearDown so the lambda, which captures this fixture, does not outlive it.
        previous = CWinApp::SetWinHelpHandler([this](DWORD_PTR data, UINT command) { help.emplace_back(data, command); });
        // An ASSERT in SetUp stops the test before any check runs on a bar that was never made.
        ASSERT_EQ(bar.Create(&frame, IDD_TEST_BAR), 1);
        // Lays the frame out so the bar has its docked place and size before the geometry checks.
        frame.LayOut();
    }
    void TearDown() override { CWinApp::SetWinHelpHandler(previous); }

    // The centre of a control, in the bar's client coordinates.
    CPoint CentreOf(UINT id) {
        const QRect geometry = bar.GetDlgItem(static_cast<int>(id))->GetWidget()->geometry();
        return CPoint(geometry.center().x(), geometry.center().y());
    }

    // Members are built in declaration order, so the app exists before the frame and the bar and
    // is destroyed after them.
    CWinApp app;
    CWinApp::WinHelpHandler previous;
    std::vector<std::pair<DWORD_PTR, UINT>> help;
    // The frame is far wider than the bar, so a bar that stretched along it would show.
    CTestFrame frame{1200, 600};
    CCountingBar bar;
};

TEST_F(DialogBarTest, IsMadeFromItsTemplateWithItsStringAsTitle) {
    EXPECT_EQ(bar.initialized, 1);
    EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(IDD_TEST_BAR));
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_ALIGN_TOP);
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_TOOLTIPS);
    std::string title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, "Test Bar");

    MCDialogBar missing;
    EXPECT_EQ(missing.Create(&frame, IDD_TEST_BAR + 99), 0);
}

TEST_F(DialogBarTest, ADockedBarKeepsItsTemplateSizeAlongAWideFrame) {
    // The template size in dialog units is mapped to pixels. All four stretch/horizontal
    // combinations, and a docked stretched dynamic layout, must return exactly this size.
    const CSize size = CDialogUnits(kBar.font).MapDialogSize(kBar.size);
    for (BOOL stretch : {FALSE, TRUE})
        for (BOOL horizontal : {FALSE, TRUE})
            EXPECT_EQ(bar.CalcFixedLayout(stretch, horizontal), size) << stretch << horizontal;
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZDOCK | LM_HORZ | LM_STRETCH), size);
    EXPECT_EQ(bar.GetWidget()->size(), QSize(size.cx, size.cy));
}

TEST_F(DialogBarTest, HelpIsTheBarsResourceContextUnlessOneIsGiven) {
    // For 23501 the context is 23501 + 0x20000 = 154573. Any point in the bar, here (5, 5), hits
    // it.
    const DWORD context = IDD_TEST_BAR + 0x20000;
    EXPECT_EQ(SendMessage(bar.GetSafeHwnd(), WM_HELPHITTEST, 0, MAKELPARAM(5, 5)), static_cast<LRESULT>(context));

    // An lParam of 0 falls back to the bar's own context, while 4711 is used as given. Both calls
    // return 1 and reach the handler as HELP_CONTEXT, in call order.
    EXPECT_EQ(SendMessage(bar.GetSafeHwnd(), WM_COMMANDHELP, 0, 0), 1);
    EXPECT_EQ(SendMessage(bar.GetSafeHwnd(), WM_COMMANDHELP, 0, 4711), 1);
    const std::vector<std::pair<DWORD_PTR, UINT>> expected = {{context, CWinApp::HELP_CONTEXT},
                                                              {4711, CWinApp::HELP_CONTEXT}};
    EXPECT_EQ(help, expected);
}

TEST_F(DialogBarTest, ToolHitTestNamesTheVisibleControlUnderThePoint) {
    // Once hidden, this control is skipped by the hit test, so its centre reports -1 like empty
    // space.
    bar.GetDlgItem(static_cast<int>(IDC_BAR_HIDDEN))->ShowWindow(SW_HIDE);
    const struct {
        const char* name;
        CPoint point;
        INT_PTR id;
        UINT flags;
    } cases[] = {
        {"button", CentreOf(ID_BAR_PLAY), ID_BAR_PLAY, TTF_IDISHWND},
        {"edit: no button", CentreOf(IDC_BAR_TEMPO), IDC_BAR_TEMPO, TTF_IDISHWND | 0x80000002},
        {"hidden", CentreOf(IDC_BAR_HIDDEN), -1, 0},
        {"between", CPoint(1, 1), -1, 0},
    };
    for (const auto& c : cases) {
        TOOLINFO info;
        EXPECT_EQ(bar.OnToolHitTest(c.point, &info), c.id) << c.name;
        EXPECT_EQ(info.uFlags, c.flags) << c.name;
        // Only a hit fills the window, id and text. A miss returns -1 with flags 0.
        if (c.id != -1) {
            EXPECT_EQ(info.hwnd, bar.GetSafeHwnd()) << c.name;
            // Because TTF_IDISHWND is set, uId holds the control's window handle rather than its
            // id.
            EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(bar.GetDlgItem(static_cast<int>(c.id))->GetSafeHwnd()));
            // The tip text is not stored. The tooltip asks for it later through the callback.
            EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK) << c.name;
        }
    }
    // Without a record to fill, or with one too small, the id alone.
    EXPECT_EQ(bar.OnToolHitTest(CentreOf(IDC_BAR_TEMPO), nullptr), IDC_BAR_TEMPO);
    // A cbSize of 36 counts as too small, so only the id comes back and the flags stay 0.
    TOOLINFO small;
    small.cbSize = 36;
    EXPECT_EQ(bar.OnToolHitTest(CentreOf(IDC_BAR_TEMPO), &small), IDC_BAR_TEMPO);
    EXPECT_EQ(small.uFlags, 0u);
}

TEST_F(DialogBarTest, ShowChildrenShowsOrHidesEveryControl) {
    // Hiding and then showing must reach all three controls, including the one called hidden.
    bar.ShowChildren(SW_HIDE);
    for (UINT id : {ID_BAR_PLAY, IDC_BAR_TEMPO, IDC_BAR_HIDDEN})
        EXPECT_FALSE(bar.GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    bar.ShowChildren(SW_SHOWNOACTIVATE);
    for (UINT id : {ID_BAR_PLAY, IDC_BAR_TEMPO, IDC_BAR_HIDDEN})
        EXPECT_TRUE(bar.GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
}

// A tool bar of five 20-pixel buttons in a row at (5, 5), 7 pixels to
// spare at the right and 5 below, a sixth hidden in the fifth's place.
enum : UINT { IDD_ROW_BAR = 23520, ID_ROW_FIRST };
// The controls' template places do not matter, because InitBar moves them.
const DialogTemplate kRowBar = {"Row",
                                {
                                    {ID_ROW_FIRST, DialogControlKind::Push, "1", {0, 0, 10, 10}},
                                    {ID_ROW_FIRST + 1, DialogControlKind::Push, "2", {0, 0, 10, 10}},
                                    {ID_ROW_FIRST + 2, DialogControlKind::Push, "3", {0, 0, 10, 10}},
                                    {ID_ROW_FIRST + 3, DialogControlKind::Push, "4", {0, 0, 10, 10}},
                                    {ID_ROW_FIRST + 4, DialogControlKind::Push, "5", {0, 0, 10, 10}},
                                    {ID_ROW_FIRST + 5, DialogControlKind::Push, "5b", {0, 0, 10, 10}},
                                },
                                {60, 14}};
DIALOG_RESOURCE(IDD_ROW_BAR, kRowBar);

class CRowBar : public MCDialogBar {
public:
    void InitBar() override {
        // The x positions are 5, 25, 45, 65 and 85. The sixth button gets min(5, 4) = 4 and shares
        // x = 85. The last button ends at 105, leaving 7 pixels to the width of 112. The height is
        // 5 + 20 + 5 = 30.
        for (int i = 0; i < 6; ++i)
            Button(i)->MoveWindow(5 + 20 * std::min(i, 4), 5, 20, 20);
        m_sizeDefault = CSize(112, 30);
        MoveWindow(0, 0, m_sizeDefault.cx, m_sizeDefault.cy);
        // ShowChildren comes first, because calling it after the hide would show the sixth button
        // again.
        ShowChildren(SW_SHOWNOACTIVATE);
        Button(5)->ShowWindow(SW_HIDE);
    }
    CWnd* Button(int index) const { return GetDlgItem(static_cast<int>(ID_ROW_FIRST) + index); }
    QPoint Place(int index) const { return Button(index)->GetWidget()->pos(); }
};

// Floating, the tool bar's buttons stand in the rows the width or height
// asked leaves them, the hidden button with the one whose place it shares;
// the width kept is the one it floats at again; docked, the row comes back.
TEST(ToolBarRows, AFloatingToolBarStandsInRowsAndDockedInItsRow) {
    CTestFrame frame{1200, 600};
    CRowBar bar;
    ASSERT_EQ(bar.Create(&frame, IDD_ROW_BAR), 1);
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_SIZE_DYNAMIC);
    // Both the frame and the bar must allow docking before FloatControlBar and DockControlBar
    // below.
    EnableDocking(&frame, CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame.LayOut();

    // A width w holds n = (w - 12) / 20 columns over ceil(5 / n) rows. For 72, n = 3, giving 2
    // rows and a size of 72 × 50. For 71, n = 2 and the size is 52 × 70. With LM_LENGTHY the
    // length is a height instead: 70 gives (70 - 10) / 20 = 3 rows and 2 columns (52 × 70). A
    // height of 20 fits no row of the five buttons, so the bar keeps its one row at 112 × 30.
    const struct {
        int length;
        DWORD mode;
        CSize size;
    } asked[] = {
        {-1, LM_HORZ | LM_MRUWIDTH, {112, 30}},
        {72, LM_HORZ, {72, 50}},   // three buttons a row
        {71, LM_HORZ, {52, 70}},   // two
        {51, LM_HORZ, {32, 110}},  // one
        {70, LM_HORZ | LM_LENGTHY, {52, 70}},
        {69, LM_HORZ | LM_LENGTHY, {72, 50}},
        {20, LM_HORZ | LM_LENGTHY, {112, 30}},
        {-1, LM_HORZDOCK | LM_HORZ, {112, 30}},
    };
    for (const auto& a : asked)
        EXPECT_EQ(bar.CalcDynamicLayout(a.length, a.mode), a.size) << a.length << " " << a.mode;
    // Without LM_COMMIT the layout is only measured, so the fifth button is still in its row.
    EXPECT_EQ(bar.Place(4), QPoint(85, 5)) << "asking moves nothing";

    // Committing a width of 60 gives n = 2 and moves the buttons. The hidden sixth button takes
    // the fifth's place at (5, 45).
    EXPECT_EQ(bar.CalcDynamicLayout(60, LM_HORZ | LM_COMMIT), CSize(52, 70));
    const QPoint rows[] = {{5, 5}, {25, 5}, {5, 25}, {25, 25}, {5, 45}, {5, 45}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar.Place(i), rows[i]) << i;

    // Floated, it takes the width it kept.
    FloatControlBar(&frame, &bar, CPoint(200, 200));
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetWidget()->size(), QSize(52, 70));
    EXPECT_EQ(bar.Place(4), QPoint(5, 45));

    // Docked, its row again at the template's size.
    DockControlBar(&frame, &bar, AFX_IDW_DOCKBAR_TOP, nullptr);
    EXPECT_EQ(bar.GetWidget()->size(), QSize(112, 30));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar.Place(i), QPoint(5 + 20 * std::min(i, 4), 5)) << i;
}

}  // namespace
