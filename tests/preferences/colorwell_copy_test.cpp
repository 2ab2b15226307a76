// The preferences library's own copy of the colour well: this program links
// no other, and the library exports none of its symbols, so the well is
// reached as any library's classes are, by its run-time class, the window
// classes it derives from, its messages and the user's clicks and keys.
#include "notation/pages/colorwell.h"
#include "platform/core/object.h"
#include "platform/ui/keys.h"
#include "tests/notation/pages/colorparent_support.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

COLORREF CentreOf(CWnd& wnd) {
    const QImage image = wnd.GetWidget()->grab().toImage();
    const QRgb rgb = image.pixel(image.width() / 2, image.height() / 2);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TEST(PreferencesColorWell, TheLibrarysCopyDrawsOpensAndTellsItsParent) {
    const CRuntimeClass* cls = CRuntimeClass::FromName("SECWellButton");
    ASSERT_NE(cls, nullptr) << "the library registers the well button";
    ASSERT_NE(CRuntimeClass::FromName("SECPopupColorWell"), nullptr);
    ASSERT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CButton)));
    std::unique_ptr<CButton> button(static_cast<CButton*>(cls->CreateObject()));
    ASSERT_NE(button, nullptr);

    ColorParent parent;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 80, 32), &parent, 42));

    // A colour given to the button is drawn and told to the parent.
    button->SendMessage(WM_WELL_COLORCHANGED, 0, static_cast<LPARAM>(RGB(255, 0, 0)));
    ASSERT_EQ(parent.told.size(), 1u);
    EXPECT_EQ(parent.told[0].id, 42u);
    EXPECT_EQ(parent.told[0].color, RGB(255, 0, 0));
    EXPECT_EQ(CentreOf(*button), RGB(255, 0, 0));

    // A click opens the pop-up, which holds the capture; Right and Enter
    // choose the next cell of the grid's row 3, green.
    QTest::mouseClick(button->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    CWnd* popup = CWnd::GetCapture();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetRuntimeClass()->m_lpszClassName, "SECPopupColorWell");
    popup->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    popup->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ASSERT_EQ(parent.told.size(), 2u);
    EXPECT_EQ(parent.told[1].color, RGB(0, 255, 0));
    EXPECT_EQ(CentreOf(*button), RGB(0, 255, 0));

    button.reset();
    parent.DestroyWindow();
}

}  // namespace
