// The level meter: its smoothing, the ladder it lights from the bottom, the
// band a change repaints and the pictures the track strips' meters share.
#include "mixer/levelmeter.h"

#include "platform/ui/frame.h"
#include "platform/ui/paint.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kMeterId = 5133;
// 12 x 100 pixels: usable bottom 91, so a full meter lights 91 rows.
const CRect kMeterRect(10, 10, 22, 110);

class LevelMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new CFrameWnd;   // goes with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override { frame->DestroyWindow(); }

    std::unique_ptr<CLevelMeter> MakeMeter(CRect rect = kMeterRect) {
        auto meter = std::make_unique<CLevelMeter>();
        EXPECT_TRUE(meter->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, frame, kMeterId));
        meter->UpdateWindow();   // the first paint: the pictures are made
        return meter;
    }
    // The meter's colour at (x, y) of its client area, as the screen shows it.
    static COLORREF At(CLevelMeter& meter, int x, int y) {
        const QImage* surface = platform_detail::WindowSurface(meter);
        if (!surface)
            return 0xFFFFFFFF;
        const QRgb pixel = surface->pixel(x, y);
        return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    }
    // The rows of the ladder's middle column lit in `colour`.
    static int LitRows(CLevelMeter& meter, COLORREF colour) {
        int rows = 0;
        for (int y = 0; y < kMeterRect.Height() - 9; ++y)
            rows += At(meter, kMeterRect.Width() / 2, y) == colour;
        return rows;
    }

    CFrameWnd* frame = nullptr;
};

TEST_F(LevelMeterTest, AConstantInputSettlesAtThreeTimesItClamped) {
    const struct { float input; float settles; } cases[] = {
        {0.1f, 0.3f}, {0.3f, 0.9f}, {0.5f, 1.0f}, {0.0f, 0.0f},
        {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        CLevelMeter meter;
        for (int i = 0; i < 100; ++i)
            meter.Update(c.input, false);
        EXPECT_NEAR(meter.GetLevel(), c.settles, 1e-4) << c.input;
    }
    CLevelMeter meter;
    meter.Update(0.4f, false);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.3f);
    meter.Update(0.0f, false);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.225f);
}

TEST_F(LevelMeterTest, LightsItsLadderFromTheUsableBottomAndKeepsTheBaseBarLit) {
    auto meter = MakeMeter();
    const int usable = kMeterRect.Height() - 9;
    // Silent: no rung lit, the base bar in the lit colour.
    EXPECT_EQ(LitRows(*meter, METER_GREEN), 0);
    EXPECT_EQ(At(*meter, 6, kMeterRect.Height() - 5), METER_GREEN);
    EXPECT_EQ(At(*meter, 6, usable - 1), 0u);

    meter->Update(0.4f, true);   // level 0.3
    EXPECT_EQ(meter->GetLitHeight(), static_cast<int>(0.3f * usable + 0.5f));
    // Every second row of the lit height is a rung, from the usable bottom up.
    const int lit = meter->GetLitHeight();
    EXPECT_EQ(At(*meter, 6, usable - 1), METER_GREEN);
    EXPECT_EQ(At(*meter, 6, usable - 2), 0u);
    EXPECT_NEAR(LitRows(*meter, METER_GREEN), lit / 2, 1);
    EXPECT_EQ(At(*meter, 6, usable - lit - 3), 0u);

    meter->Reset(true);
    EXPECT_EQ(meter->GetLitHeight(), 0);
    EXPECT_EQ(LitRows(*meter, METER_GREEN), 0);
    EXPECT_EQ(At(*meter, 6, kMeterRect.Height() - 5), METER_GREEN);
}

TEST_F(LevelMeterTest, KnowsItsHeightBeforeItsFirstPaint) {
    CLevelMeter meter;
    ASSERT_TRUE(meter.Create(nullptr, "", WS_CHILD | WS_VISIBLE, kMeterRect, frame, kMeterId));
    meter.Update(1.0f, false);   // level 0.75
    EXPECT_EQ(meter.GetLitHeight(), static_cast<int>(0.75f * (kMeterRect.Height() - 9) + 0.5f));
}

TEST_F(LevelMeterTest, AChangeRepaintsOnlyTheBandBetweenTheTwoHeights) {
    auto meter = MakeMeter();
    const int usable = kMeterRect.Height() - 9;
    meter->Update(0.2f, true);   // level 0.15: 14 rows
    const int low = meter->GetLitHeight();
    // Marks above and below the band the next change spans.
    {
        CClientDC dc(meter.get());
        dc.FillSolidRect(4, 2, 4, 1, 0xFFFFFF);
        dc.FillSolidRect(4, usable - 2, 4, 1, 0xFFFFFF);
    }
    meter->Update(0.4f, true);   // level 0.4125: 38 rows
    const int high = meter->GetLitHeight();
    ASSERT_GT(high, low);
    EXPECT_EQ(At(*meter, 5, 2), 0xFFFFFFu);           // above the band: untouched
    EXPECT_EQ(At(*meter, 5, usable - 2), 0xFFFFFFu);  // below it: untouched
    EXPECT_EQ(At(*meter, 6, usable - high + 1), METER_GREEN);   // the band: lit now
}

TEST_F(LevelMeterTest, StripMetersShareOnePicturePerColourUntilTheLastGoes) {
    {
        auto first = MakeMeter();
        auto second = MakeMeter(CRect(40, 10, 52, 110));
        EXPECT_EQ(CLevelMeter::GetSharedBitmapCount(), 2);   // unlit and green, once
        first->SetLitColour(METER_RED);
        EXPECT_EQ(CLevelMeter::GetSharedBitmapCount(), 3);
        // The green picture stays for the other meter, which still draws from it.
        second->Update(1.0f, true);
        EXPECT_EQ(At(*second, 6, kMeterRect.Height() - 10), METER_GREEN);
        first->Update(1.0f, true);
        EXPECT_EQ(At(*first, 6, kMeterRect.Height() - 10), METER_RED);

        // The master's meter keeps pictures of its own.
        auto master = std::make_unique<CLevelMeter>();
        master->SetShared(0);
        ASSERT_TRUE(master->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(80, 10, 92, 110), frame, kMeterId));
        master->SetLitColour(METER_GREY);
        master->Update(1.0f, true);
        EXPECT_EQ(At(*master, 6, kMeterRect.Height() - 10), METER_GREY);
        EXPECT_EQ(CLevelMeter::GetSharedBitmapCount(), 3);
    }
    EXPECT_EQ(CLevelMeter::GetSharedBitmapCount(), 0);
}

}  // namespace
