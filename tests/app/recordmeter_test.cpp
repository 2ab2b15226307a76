// A meter from the palette clicked into the score while the piece records
// (tests/app/mixer_support.h: the whole program on the manual clock, the
// three-staff file open, here in the score window): whatever the click
// leaves in the piece, the sequence's list names only performers of events
// that are there, so stopping, recording again and saving read nothing freed.
// Meters clicked one after the other are applied in the order placed, while
// recording as when stopped.
#include "tests/app/mixer_support.h"

#include "interface/document/musicpage.h"
#include "interface/document/scrollview.h"
#include "interface/glyphbox/glyphbox.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/measure.h"
#include "model/meter.h"
#include "model/performance.h"
#include "notation/display/base.h"
#include "platform/ui/mdi.h"
#include "platform/ui/paint.h"
#include "sequencer/performer.h"

#include <QTabWidget>
#include <QTest>

#include <mutex>
#include <string>
#include <vector>

namespace {

using mixer_support::kBarMs;
using mixer_support::MixerApp;

// View › Palette, and the palette's 3/4 and 6/8 meters.
constexpr UINT kViewPalette = 33280;
constexpr UINT kMeterThreeFour = 31981;
constexpr UINT kMeterSixEight = 31983;

class RecordMeterApp : public MixerApp {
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

class MeterWhileRecording : public RecordMeterApp, public ::testing::WithParamInterface<UINT> {};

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

// 3/4, then 6/8, clicked over bar 1, recording or not: both are applied, in
// that order, so 6/8 stands.
class MetersInTurn : public RecordMeterApp, public ::testing::WithParamInterface<bool> {
protected:
    // The middle of the first staff's bar 1 in the window, from the frame the
    // notation gives the measure.
    CPoint BarOne(CView& view) {
        auto* scroll = dynamic_cast<MCScrollView*>(&view);
        if (!scroll)
            return {};
        CRect frame;
        {
            auto tree = std::lock_guard(doc->GetBaseEvent()->GetLock());
            ECMeasure* measure = doc->GetBaseEvent()->GetConductor()->GetMeasure(1, 1);
            // The notation plug-in's display object, read through its own
            // (virtual) call.
            CObject* data = measure ? measure->GetData(DK_NOTATION, 0) : nullptr;
            if (!data || data->GetRuntimeClass()->m_lpszClassName != std::string("DCctMeasure"))
                return {};
            static_cast<DCctBase*>(data)->GetVirtualFrame(&frame, 0);
        }
        frame.NormalizeRect();
        CClientDC dc(scroll);
        scroll->OnPrepareDC(&dc);
        scroll->VPtoDP(&dc, &frame);
        frame.NormalizeRect();
        return frame.CenterPoint();
    }
    // The conductor's meters as "numerator/denominator@quarters", in order.
    std::vector<std::string> Meters() {
        std::vector<std::string> meters;
        auto tree = std::lock_guard(doc->GetBaseEvent()->GetLock());
        ECBase* staff = doc->GetBaseEvent()->GetConductor()->GetDescendant(ET_CONDUCTORSTAFF, -1);
        for (POSITION pos = staff->GetChildren()->GetHeadPosition(); pos;)
            if (auto* meter = dynamic_cast<ECMeter*>(staff->GetChildren()->GetNext(pos)))
                meters.push_back(std::to_string(meter->GetNumerator()) + "/" + std::to_string(meter->GetDenominator()) +
                                 "@" + std::to_string(static_cast<int>(meter->GetTime()->GetSeconds())));
        return meters;
    }
};

TEST_P(MetersInTurn, AreAppliedInTheOrderPlaced) {
    const bool recording = GetParam();
    CView* view = ScoreView();
    ASSERT_NE(view, nullptr) << "the score window";
    CRect client;
    view->GetClientRect(&client);
    const CPoint barOne = BarOne(*view);
    ASSERT_TRUE(client.PtInRect(barOne)) << barOne.x << "," << barOne.y;
    if (recording)
        Record();
    Run(kBarMs / 4);
    ChooseSymbol(kMeterThreeFour);
    ClickScore(*view, barOne);
    ChooseSymbol(kMeterSixEight);
    ClickScore(*view, barOne);
    Run(kBarMs / 4);
    if (recording)
        Stop();
    Run(kBarMs / 4);
    EXPECT_EQ(Meters(), std::vector<std::string>{"6/8@0"});
}

INSTANTIATE_TEST_SUITE_P(Transport, MetersInTurn, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Recording" : "Stopped");
                         });

}  // namespace
