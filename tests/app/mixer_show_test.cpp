// The mixer shown and hidden as a user does it, through View › Mixer (and the
// Music Edit bar's button, the same command): docked along the bottom of the
// main window above the status bar, the view's width and one strip high.
#include "tests/app/mixer_support.h"

#include "app/mainstatusbar.h"

#include <QWidget>

namespace {

constexpr UINT kViewMixer = 33281;

class MixerShown : public mixer_support::MixerApp {
protected:
    MixerShown() { showMixer = false; }

    void ViewMixer() {
        frame->SendMessage(WM_COMMAND, kViewMixer, 0);
        Pump();
    }
    // A window's rectangle in the main window's coordinates.
    QRect InFrame(const CWnd& wnd) const {
        const QWidget* widget = wnd.GetWidget();
        return QRect(widget->mapTo(frame->GetWidget(), QPoint(0, 0)), widget->size());
    }
};

TEST_F(MixerShown, ViewMixerShowsTheBarDockedAtTheBottomAtTheViewsWidth) {
    const QSize before = frame->GetWidget()->size();
    EXPECT_FALSE(mixer->IsWindowVisible()) << "a fresh profile starts with the mixer hidden";

    ViewMixer();
    ASSERT_TRUE(mixer->IsWindowVisible());
    ASSERT_TRUE(mixer->GetWidget()->isVisible()) << "shown on the screen, not only marked so";
    EXPECT_FALSE(mixer->IsFloating());
    const QRect bar = InFrame(*mixer);
    const QRect status = InFrame(frame->GetStatusBar());
    EXPECT_EQ(frame->GetWidget()->size(), before) << "the main window keeps its size";
    // Along the whole bottom edge, less its tool bar's handle, right above the status bar.
    EXPECT_GE(bar.width(), before.width() * 9 / 10) << bar.width();
    EXPECT_LE(bar.right(), before.width());
    EXPECT_LE(bar.bottom(), status.top());
    EXPECT_GE(bar.bottom(), status.top() - 12);
    // One strip high (the strip, the scroll bar and edges), its strips in it.
    EXPECT_GT(bar.height(), mixer->GetStripList().GetStrip(0)->GetWidget()->height());
    EXPECT_LT(bar.height(), before.height() / 2);
    EXPECT_EQ(mixer->GetStripList().GetCount(), 3);

    ViewMixer();
    EXPECT_FALSE(mixer->IsWindowVisible()) << "the command hides it again";
    EXPECT_FALSE(mixer->GetWidget()->isVisible());
    ViewMixer();
    EXPECT_EQ(InFrame(*mixer), bar) << "and shows it where it was";
    EXPECT_EQ(frame->GetWidget()->size(), before);
}

}  // namespace
