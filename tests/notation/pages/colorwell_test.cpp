// The colour well button and its pop-up grid, in a plain parent window: what
// they draw, their keys and clicks; the bitmap button's system colours.
#include "notation/pages/colorwell.h"

#include "platform/core/resources.h"
#include "platform/gdi/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/keys.h"
#include "platform/ui/metrics.h"
#include "platform/ui/syscolor.h"
#include "tests/notation/pages/colorparent_support.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A screen of a chosen size for the pop-up's placement.
class SmallScreen : public CDesktopMetrics {
public:
    // An 800 by 600 screen puts the edge cases of the placement test within reach of a small
    // parent window; every other metric comes from the metrics object this one derives from.
    int GetSystemMetrics(int index) const override {
        if (index == SM_CXSCREEN)
            return 800;
        if (index == SM_CYSCREEN)
            return 600;
        return CDesktopMetrics::GetSystemMetrics(index);
    }
};

class ColorWellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous metrics are kept so TearDown can put them back. The parent sits at the
        // screen origin, so parent coordinates equal screen coordinates.
        m_previous = SetDesktopMetrics(&m_screen);
        ASSERT_TRUE(m_parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override {
        // The button goes first, while its parent window still exists, and the screen metrics are
        // restored last.
        m_button.reset();
        m_parent.DestroyWindow();
        SetDesktopMetrics(m_previous);
    }
    // A well button at `place` (parent coordinates), showing `color`.
    SECWellButton& MakeButton(const CRect& place, COLORREF color, BOOL other = FALSE) {
        // Each call replaces the earlier button, so a loop gets a fresh button with a closed popup
        // on every pass. The id 42 is what the parent's recorded notices carry.
        m_button = std::make_unique<SECWellButton>();
        EXPECT_TRUE(m_button->CreateButton("", WS_VISIBLE | WS_CHILD, place, &m_parent, 42));
        m_button->SetOtherButton(other);
        m_button->SetColor(color);
        return *m_button;
    }
    SECPopupColorWell& Open() {
        // The click handler is called directly. The popup belongs to the button, so the returned
        // reference holds only until the next MakeButton.
        m_button->OnClicked();
        EXPECT_TRUE(m_button->GetPopup().IsActive());
        return m_button->GetPopup();
    }

    SmallScreen m_screen;
    CDesktopMetrics* m_previous = nullptr;
    ColorParent m_parent;
    std::unique_ptr<SECWellButton> m_button;
};

TEST_F(ColorWellTest, GridColourOpensWithItsCellSelected) {
    MakeButton(CRect(10, 10, 80, 32), RGB(255, 0, 0));
    SECPopupColorWell& popup = Open();
    // Red sits at column 1, row 3 of the grid, and the open popup holds the mouse capture.
    EXPECT_EQ(popup.GetSelectedColumn(), 1);
    EXPECT_EQ(popup.GetSelectedRow(), 3);
    EXPECT_EQ(popup.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(CWnd::GetCapture(), &popup);
}

TEST_F(ColorWellTest, KeysMoveTheHighlightAndOnlyEnterOrSpaceChoose) {
    const struct {
        UINT key;
        bool up;   // sent as a key release
    } choosers[] = {{VK_RETURN, false}, {VK_SPACE, true}};
    for (const auto& c : choosers) {
        MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
        m_parent.told.clear();
        SECPopupColorWell& popup = Open();
        // Black is the first cell, so Right then Down highlights column 1, row 1 without telling
        // the parent anything.
        popup.SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
        popup.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
        EXPECT_TRUE(m_parent.told.empty());
        EXPECT_TRUE(popup.IsActive());
        popup.SendMessage(c.up ? WM_KEYUP : WM_KEYDOWN, c.key, 1);
        ASSERT_EQ(m_parent.told.size(), 1u) << c.key;
        EXPECT_EQ(m_parent.told[0].id, 42u);
        EXPECT_EQ(m_parent.told[0].color, RGB(128, 0, 128));   // column 1, row 1
        EXPECT_EQ(m_button->GetColor(), RGB(128, 0, 128));
        EXPECT_FALSE(popup.IsActive());
    }
}

TEST_F(ColorWellTest, EscapeClosesWithoutAColour) {
    MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
    SECPopupColorWell& popup = Open();
    // Moving the highlight and then pressing Escape still leaves the button's colour unchanged.
    popup.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
    popup.SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(popup.IsActive());
    EXPECT_TRUE(m_parent.told.empty());
    EXPECT_EQ(m_button->GetColor(), RGB(0, 0, 0));
}

TEST_F(ColorWellTest, AnOpenPopupClosesWithItsButton) {
    MakeButton(CRect(10, 10, 80, 32), RGB(255, 0, 0));
    SECPopupColorWell& popup = Open();
    ASSERT_NE(popup.GetSafeHwnd(), nullptr);
    const HWND window = popup.m_hWnd;
    // Destroying the button also destroys its open popup, and the window handle no longer maps to
    // any object.
    m_button->DestroyWindow();
    EXPECT_EQ(popup.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(window), nullptr);
    EXPECT_FALSE(popup.IsActive());
}

TEST_F(ColorWellTest, ArrowsWrapAroundTheGrid) {
    const struct {
        COLORREF start;
        UINT key;
        int column, row;
    } cases[] = {
        {RGB(0, 0, 0), VK_LEFT, 3, 4},          // first cell -> last
        {RGB(255, 255, 255), VK_RIGHT, 0, 0},   // last cell -> first
        {RGB(0, 0, 0), VK_UP, 0, 4},
        {RGB(0, 0, 255), VK_DOWN, 0, 0},
        {RGB(128, 128, 0), VK_RIGHT, 0, 1},     // end of a row -> next row
    };
    for (const auto& c : cases) {
        MakeButton(CRect(10, 10, 80, 32), c.start);
        SECPopupColorWell& popup = Open();
        popup.SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(popup.GetSelectedColumn(), c.column) << c.key;
        EXPECT_EQ(popup.GetSelectedRow(), c.row) << c.key;
        // Each case closes its popup before the next MakeButton replaces the button.
        popup.Close();
    }
}

TEST_F(ColorWellTest, ColourOutsideTheGridShowsTheCustomCell) {
    // With "&Other..." on, a colour outside the grid selects the custom cell, which the test
    // reaches through GetCellRect(3, 5), past the grid's five rows.
    MakeButton(CRect(10, 10, 120, 32), RGB(1, 2, 3), TRUE);
    SECPopupColorWell& popup = Open();
    ASSERT_NE(popup.GetOtherButton(), nullptr);
    EXPECT_TRUE(popup.IsCustomShown());
    EXPECT_TRUE(popup.IsCustomCell(popup.GetSelectedColumn(), popup.GetSelectedRow()));
    EXPECT_EQ(popup.GetColor(), RGB(1, 2, 3));
    CRect other;
    popup.GetOtherButton()->GetWindowRect(&other);
    CPoint topLeft(other.left, other.top);
    popup.ScreenToClient(&topLeft);
    const CRect custom = popup.GetCellRect(3, 5);
    // The Other button's right edge must not pass the custom cell's left edge.
    EXPECT_LE(topLeft.x + other.Width(), custom.left);   // the shortened button, then the cell
    // Left from the first cell reaches the custom cell.
    popup.SendMessage(WM_KEYDOWN, VK_RIGHT, 1);   // custom -> first
    EXPECT_EQ(popup.GetSelectedColumn(), 0);
    EXPECT_EQ(popup.GetSelectedRow(), 0);
    popup.SendMessage(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_TRUE(popup.IsCustomCell(popup.GetSelectedColumn(), popup.GetSelectedRow()));
    // Only a popup with "&Other..." also wants Tab.
    EXPECT_EQ(popup.SendMessage(WM_GETDLGCODE), LRESULT{DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB});
    popup.Close();
    // Without "&Other..." the selection stays at column 1, row 1.
    MakeButton(CRect(10, 10, 120, 32), RGB(1, 2, 3), FALSE);
    SECPopupColorWell& plain = Open();
    EXPECT_EQ(plain.GetSelectedColumn(), 1);
    EXPECT_EQ(plain.GetSelectedRow(), 1);
    EXPECT_EQ(plain.SendMessage(WM_GETDLGCODE), LRESULT{DLGC_WANTARROWS | DLGC_WANTCHARS});
}

TEST_F(ColorWellTest, PopupPlacedWithinTheScreen) {
    const struct {
        // Because the parent sits at the screen origin, these rectangles are also where the
        // buttons land on the 800 by 600 screen.
        CRect button;    // parent (and screen) coordinates
        bool above, rightAligned;
    } cases[] = {
        {CRect(10, 10, 80, 32), false, false},
        {CRect(10, 570, 80, 592), true, false},
        {CRect(740, 10, 790, 32), false, true},
    };
    for (const auto& c : cases) {
        MakeButton(c.button, RGB(0, 0, 0));
        CRect button;
        m_button->GetWindowRect(&button);
        SECPopupColorWell& popup = Open();
        CRect placed;
        popup.GetWindowRect(&placed);
        if (c.above)
            EXPECT_EQ(placed.bottom, button.top);
        else
            EXPECT_EQ(placed.top, button.bottom);
        if (c.rightAligned)
            EXPECT_EQ(placed.right, button.right);
        else
            EXPECT_EQ(placed.left, button.left);
        popup.Close();
    }
}

// A window that notes the clicks it gets.
class ClickTarget : public CWnd {
public:
    // Points in this window's client coordinates, one per button press.
    std::vector<CPoint> clicks;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint point) { clicks.push_back(point); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClickTarget, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(ColorWellTest, ClickOutsideClosesAndReachesTheWindowThere) {
    ClickTarget target;
    ASSERT_TRUE(target.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(400, 300, 500, 400), &m_parent, 7));
    MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
    SECPopupColorWell& popup = Open();
    // On the owner button: ignored.
    CRect button;
    m_button->GetWindowRect(&button);
    // The popup opens below the button, so this point has a negative y in popup coordinates.
    CPoint onButton(button.left + 5, button.top + 5);
    popup.ScreenToClient(&onButton);
    // The WORD casts pack each coordinate into 16 bits, so a negative value is sent the way a real
    // mouse message carries it.
    popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(onButton.x), static_cast<WORD>(onButton.y)));
    EXPECT_TRUE(popup.IsActive());
    // Elsewhere: closes, and the window there gets the click.
    CPoint onTarget(410, 320);
    m_parent.ClientToScreen(&onTarget);
    popup.ScreenToClient(&onTarget);
    popup.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(onTarget.x), static_cast<WORD>(onTarget.y)));
    EXPECT_FALSE(popup.IsActive());
    EXPECT_TRUE(m_parent.told.empty());
    ASSERT_EQ(target.clicks.size(), 1u);
    EXPECT_EQ(target.clicks[0], CPoint(10, 20));
}

// The colour of a pixel of a grabbed image, as 0x00BBGGRR.
COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The pixels of `image` on the edge of `rect` that are not `color`.
int EdgeOtherThan(const QImage& image, const CRect& rect, COLORREF color) {
    int other = 0;
    for (int x = rect.left; x < rect.right; ++x)
        other += (PixelAt(image, x, rect.top) != color) + (PixelAt(image, x, rect.bottom - 1) != color);
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y)
        other += (PixelAt(image, rect.left, y) != color) + (PixelAt(image, rect.right - 1, y) != color);
    return other;
}

// The pixels of `image` inside `rect` that are (or, with `is` false, are not) `color`.
int CountIn(const QImage& image, const CRect& rect, COLORREF color, bool is = true) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += (PixelAt(image, x, y) == color) == is;
    return count;
}

// A released button's content: inside its two-pixel frame, less a pixel at
// the right and bottom.
CRect ContentOf(const CRect& client) { return CRect(1, 1, client.right - 2, client.bottom - 2); }

TEST_F(ColorWellTest, SwatchShowsTheColourInABlackFrame) {
    const struct {
        COLORREF color;
        BOOL paletteMode;   // drawn through the button's one-entry palette
    } cases[] = {
        {RGB(255, 0, 0), FALSE}, {RGB(12, 200, 99), FALSE}, {RGB(255, 0, 0), TRUE}, {RGB(12, 200, 99), TRUE},
    };
    for (const auto& c : cases) {
        // Palette mode is switched on before the colour is set, so the colour is drawn through the
        // one-entry palette.
        SECWellButton& button = MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
        button.SetPaletteMode(c.paletteMode);
        button.SetColor(c.color);
        CRect client;
        button.GetClientRect(&client);
        const CRect swatch = SECWellButton::SwatchRect(ContentOf(client));
        const QImage image = button.GetWidget()->grab().toImage();
        EXPECT_EQ(EdgeOtherThan(image, swatch, RGB(0, 0, 0)), 0) << c.paletteMode;
        CRect inside(swatch);
        inside.DeflateRect(1, 1);
        EXPECT_EQ(CountIn(image, inside, c.color, false), 0) << c.paletteMode;
        // Nothing of the colour outside the swatch.
        EXPECT_EQ(CountIn(image, CRect(0, 0, client.right, client.bottom), c.color),
                  inside.Width() * inside.Height()) << c.paletteMode;
    }
}

TEST_F(ColorWellTest, DisabledButtonShowsNoSwatchAndAnEtchedArrow) {
    SECWellButton& button = MakeButton(CRect(10, 10, 80, 32), RGB(255, 0, 0));
    CRect client;
    button.GetClientRect(&client);
    const CRect content = ContentOf(client);
    // The arrow's tip, black while enabled.
    const CPoint arrow(content.right - 7 + 2, content.top + (content.Height() - 3) / 2 + 2);
    const QImage enabled = button.GetWidget()->grab().toImage();
    EXPECT_EQ(PixelAt(enabled, arrow.x, arrow.y), RGB(0, 0, 0));
    button.EnableWindow(FALSE);
    const QImage disabled = button.GetWidget()->grab().toImage();
    // Inside the two-pixel frame, a disabled button shows neither the red of the swatch nor any
    // black ink.
    const CRect inner(2, 2, client.right - 2, client.bottom - 2);
    EXPECT_EQ(CountIn(disabled, inner, RGB(255, 0, 0)), 0);
    EXPECT_EQ(CountIn(disabled, inner, RGB(0, 0, 0)), 0);
    // The ink is etched: shadow over it, highlight a pixel right and below.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(PixelAt(disabled, arrow.x, arrow.y), shadow);
    EXPECT_EQ(PixelAt(disabled, arrow.x + 1, arrow.y + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    const CRect swatch = SECWellButton::SwatchRect(content);
    // Where the swatch was, every pixel is the button face colour.
    EXPECT_EQ(CountIn(disabled, swatch, GetSysColor(COLOR_BTNFACE), false), 0);
}

TEST_F(ColorWellTest, PopupInPaletteModeDrawsEachCellsColour) {
    const COLORREF grid[] = {RGB(128, 0, 0), RGB(0, 255, 255), RGB(255, 255, 255)};
    const struct {
        int column, row;
    } cells[] = {{1, 0}, {2, 4}, {3, 4}};
    for (const BOOL paletteMode : {FALSE, TRUE}) {
        SECWellButton& button = MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
        button.SetPaletteMode(paletteMode);
        SECPopupColorWell& popup = Open();
        const QImage image = popup.GetWidget()->grab().toImage();
        for (size_t i = 0; i < std::size(cells); ++i) {
            const CPoint centre = popup.GetCellRect(cells[i].column, cells[i].row).CenterPoint();
            EXPECT_EQ(PixelAt(image, centre.x, centre.y), grid[i]) << paletteMode << " " << i;
        }
        popup.Close();
    }
}

// A dialog of two fields with a well after them.
const DialogTemplate kWellDialog = {"Well", {
    {1000, DialogControlKind::Edit, "", {4, 4, 40, 12}, WS_TABSTOP},
    {1001, DialogControlKind::Edit, "", {4, 20, 40, 12}, WS_TABSTOP},
}, {160, 120}, {}, WS_POPUP | WS_VISIBLE};

// Tab stays with a well that has "&Other...": Tab goes to its button, Tab
// there to the dialog's next control after the well, Shift+Tab in the well
// to the control before it. A dialog's own navigation would have moved on.
TEST_F(ColorWellTest, AWellWithOtherKeepsTabInADialog) {
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(kWellDialog));
    SECColorWell well;
    ASSERT_TRUE(well.CreateWell(WS_VISIBLE | WS_TABSTOP, 60, 4, &dialog, 1002, TRUE, TRUE));
    ASSERT_NE(well.GetOtherButton(), nullptr);
    // Activating the window and processing events lets focus changes take effect before keys are
    // sent.
    dialog.GetWidget()->activateWindow();
    QApplication::processEvents();
    QWidget* first = dialog.GetDlgItem(1000)->GetWidget();
    QWidget* second = dialog.GetDlgItem(1001)->GetWidget();
    QWidget* other = well.GetOtherButton()->GetWidget();

    well.SetFocus();
    QTest::keyClick(well.GetWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    QTest::keyClick(other, Qt::Key_Tab);
    // The well is the last control in tab order, so Tab from its button wraps to the first field.
    EXPECT_EQ(QApplication::focusWidget(), first);   // past the well's own button, round to the first field
    well.SetFocus();
    QTest::keyClick(well.GetWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Arrows stay in the well too, moving its selection.
    well.SetFocus();
    const int column = well.GetSelectedColumn();
    QTest::keyClick(well.GetWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), well.GetWidget());
    // Right moves the well's selection by one column and keeps focus on the well.
    EXPECT_EQ(well.GetSelectedColumn(), column + 1);
    well.DestroyWindow();
    dialog.DestroyWindow();
}

// A bitmap resource of one row: black, dark grey, light grey, white,
// through an 8-bit colour table.
std::vector<BYTE> StandardGreys() {
    // The resource holds the header, then four colour entries in blue, green, red and reserved
    // order, then four 8-bit pixel indices. Those four indices fill one row of exactly four bytes.
    BITMAPINFOHEADER header;
    header.biWidth = 4;
    header.biHeight = 1;
    header.biBitCount = 8;
    header.biClrUsed = 4;
    std::vector<BYTE> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (BYTE grey : {0, 128, 192, 255})
        bytes.insert(bytes.end(), {grey, grey, grey, 0});
    bytes.insert(bytes.end(), {0, 1, 2, 3});
    return bytes;
}

std::vector<COLORREF> BitmapRow(CBitmap& bitmap) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The memory DC reads the bitmap's pixels, and the old bitmap is selected back before the DC
    // is released. The top byte is masked so only red, green and blue are compared.
    CBitmap* old = dc.SelectObject(&bitmap);
    std::vector<COLORREF> row;
    for (int x = 0; x < 4; ++x)
        row.push_back(dc.GetPixel(x, 0) & 0x00FFFFFF);
    dc.SelectObject(old);
    return row;
}

TEST_F(ColorWellTest, BitmapButtonDrawsTheStandardGreysInTheSystemColours) {
    constexpr UINT kBitmap = 29871;
    const std::vector<BYTE> bytes = StandardGreys();
    CResourceData resource(RT_BITMAP, kBitmap, bytes.data(), bytes.size());
    SECBitmapButton button;
    ASSERT_TRUE(button.CreateButton("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 40, 30), &m_parent, 43));
    ASSERT_TRUE(button.SetBitmap(kBitmap));
    const auto system = [] {
        return std::vector<COLORREF>{GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW),
                                     GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)};
    };
    // Black maps to button text, 128 grey to shadow, 192 grey to face and white to highlight.
    EXPECT_EQ(BitmapRow(*button.GetBitmap()), system());
    // New system colours: the bitmap is loaded again in them.
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    changed.setColor(QPalette::Mid, QColor(40, 50, 60));
    // The Qt palette's Button and Mid roles come back as the face and shadow colours at 602 and
    // 603.
    QApplication::setPalette(changed);
    button.SendMessage(WM_SYSCOLORCHANGE);
    const std::vector<COLORREF> now = BitmapRow(*button.GetBitmap());
    // The palette is restored before the checks, so a failed check cannot leave it changed. The
    // second WM_SYSCOLORCHANGE reloads the bitmap in the restored colours.
    QApplication::setPalette(before);
    EXPECT_EQ(now[1], RGB(40, 50, 60));
    EXPECT_EQ(now[2], RGB(10, 20, 30));
    button.SendMessage(WM_SYSCOLORCHANGE);
}

TEST_F(ColorWellTest, ButtonAnswersDialogCode) {
    MakeButton(CRect(10, 10, 80, 32), RGB(0, 0, 0));
    // A plain well button asks only for button handling, with no arrows or Tab.
    EXPECT_EQ(m_button->SendMessage(WM_GETDLGCODE), LRESULT{DLGC_BUTTON});
}

}  // namespace
