// A meter from the palette clicked into the score while the piece records
// (tests/app/mixer_support.h: the whole program on the manual clock, the
// three-staff file open, here in the score window): whatever the click
// leaves in the piece, the sequence's list names only performers of events
// that are there, so stopping, recording again and saving read nothing freed.
#include "tests/app/mixer_support.h"

#include "interface/document/musicpage.h"
#include "interface/glyphbox/glyphbox.h"
#include "model/conductor.h"
#include "model/meter.h"
#include "model/performance.h"
#include "platform/ui/mdi.h"
#include "sequencer/performer.h"

#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

namespace {

using mixer_support::kBarMs;
using mixer_support::MixerApp;

// View › Palette, and the palette's 3/4 and 6/8 meters.
constexpr UINT kViewPalette = 33280;
constexpr UINT kMeterThreeFour = 31981;
constexpr UINT kMeterSixEight = 31983;

class MeterWhileRecording : public MixerApp, public ::testing::WithParamInterface<UINT> {
protected:
    void SetUp() override {
        showMixer = false;
        SaveIntPreference("Views\\Music Score", "Visible", 1);   // the file opens in the score window
        MixerApp::SetUp();
    }

    CView* ScoreView() {
        CMDIChildWnd* child = frame->MDIGetActive();
        return child ? child->GetActiveView() : nullptr;
    }
    // The palette's symbol `id` clicked on its page, the palette shown first.
    void ChooseSymbol(UINT id) {
        CMusicWnd* palette = frame->GetMusicWnd();
        if (!palette || !palette->IsWindowVisible())
            frame->SendMessage(WM_COMMAND, kViewPalette);
        Pump();
        palette = frame->GetMusicWnd();
        ASSERT_NE(palette, nullptr);
        CWnd* button = palette->FindButton(id);
        auto* tabs = palette->GetWidget()->findChild<QTabWidget*>();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < palette->GetPageCount(); ++i)
            if (CWnd* page = palette->GetPage(i);
                page && page->GetWidget() && page->GetWidget()->isAncestorOf(button->GetWidget()))
                tabs->setCurrentIndex(i);
        QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
        Pump();
    }
    // A click in the score as its window receives it: the release waits
    // while the press is handled.
    void ClickScore(CView& view, CPoint point) {
        const LPARAM at = MAKELPARAM(point.x, point.y);
        view.SendMessage(WM_MOUSEMOVE, 0, at);
        view.PostMessage(WM_LBUTTONUP, 0, at);
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Pump();
    }
    void Record() { Transport(STATE_PERFORM_RECORD); }
    // The events of the sequence's list that are not in the piece.
    std::vector<ECBase*> OwnersOutsideThePiece() {
        std::vector<ECBase*> outside;
        auto tree = std::lock_guard(doc->GetBaseEvent()->GetLock());
        for (DCsqBase* performer = doc->GetSequence()->GetHead(); performer; performer = performer->GetNext()) {
            ECBase* owner = performer->GetOwner();
            if (owner && owner != doc->GetBaseEvent() && owner->GetParents()->IsEmpty())
                outside.push_back(owner);
        }
        return outside;
    }
};

TEST_P(MeterWhileRecording, LeavesNoPerformerOfAnEventOutsideThePiece) {
    CView* view = ScoreView();
    ASSERT_NE(view, nullptr) << "the score window";
    Record();
    Run(kBarMs / 4);
    ChooseSymbol(GetParam());
    // Clicks over the score's first system, along the staves.
    CRect client;
    view->GetClientRect(&client);
    for (int x = client.left + 120; x < client.right && x < client.left + 600; x += 160)
        for (int y = client.top + 100; y < client.top + 300; y += 50)
            ClickScore(*view, CPoint(x, y));
    Run(kBarMs / 4);
    Stop();
    Run(kBarMs / 4);
    EXPECT_EQ(OwnersOutsideThePiece(), std::vector<ECBase*>{});
    Record();
    Run(kBarMs);
    Stop();
    Run(kBarMs / 4);
    EXPECT_EQ(OwnersOutsideThePiece(), std::vector<ECBase*>{});
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterWhileRecording, ::testing::Values(kMeterThreeFour, kMeterSixEight),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return std::string(info.param == kMeterThreeFour ? "ThreeFour" : "SixEight");
                         });

}  // namespace
