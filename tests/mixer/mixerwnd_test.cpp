// The mixer tool window: its layout from its own template, docked at the
// bottom, the floating width it keeps, the document it binds from the routed
// states, its meter timer and the MIDI In lamp.
#include "tests/mixer/mixer_support.h"

#include "mixer/masterview.h"
#include "model/basiccommands.h"
#include "model/preferences.h"
#include "model/states.h"
#include "sequencer/enginestates.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/metrics.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mixer_test::MixerFixture;

TEST_F(MixerFixture, IsBuiltAtOnceAndDockedAtTheBottom) {
    CMixerWnd* mixer = MakeMixer();
    ASSERT_TRUE(mixer->GetSafeHwnd());
    EXPECT_TRUE(mixer->IsReady());
    EXPECT_EQ(mixer->GetState(), 1);
    EXPECT_FALSE(mixer->IsFloating());
    EXPECT_EQ(mixer->GetDockStyle(), CBRS_ALIGN_BOTTOM);
    std::string caption;
    mixer->GetWindowText(caption);
    EXPECT_EQ(caption, "Mixer");
    // The placeholders give their places and go.
    EXPECT_FALSE(mixer->GetDlgItem(IDC_MIXER_STRIP)->IsWindowVisible());
    EXPECT_FALSE(mixer->GetDlgItem(IDC_MIXER_MASTER)->IsWindowVisible());
    EXPECT_GT(mixer->GetStripSize().cx, 0);
    EXPECT_FALSE(mixer->GetMasterRect().IsRectEmpty());
    // Floating width: two thirds of the client's; height: a strip, a scroll
    // bar, two edges and 10.
    EXPECT_EQ(mixer->GetBarHeight(), GetSystemMetrics(SM_CYHSCROLL) + mixer->GetStripSize().cy +
                                         2 * GetSystemMetrics(SM_CYEDGE) + 10);
    EXPECT_EQ(LoadIntPreference("Components\\Mixer", "FloatWidth", -1), -1);
    CloseFrame();
    EXPECT_EQ(LoadIntPreference("Components\\Mixer", "FloatWidth", -1), static_cast<int>(0.667 * 900));
}

TEST_F(MixerFixture, SizesFollowTheRequests) {
    SaveIntPreference("Components\\Mixer", "FloatWidth", 420);
    CMixerWnd* mixer = MakeMixer();
    const int height = mixer->GetBarHeight();
    EXPECT_EQ(mixer->GetBarWidth(), 420);
    const struct { int length; DWORD mode; CSize size; } cases[] = {
        {0, LM_MRUWIDTH, {420, height}},
        {300, LM_HORZ, {300, height}},                // a new floating width
        {250, LM_HORZ | LM_LENGTHY, {300, height}},   // a height: the width stays
        {0, LM_HORZDOCK, {900, height}},              // docked: the client's width
        {0, LM_MRUWIDTH, {300, height}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mixer->CalcDynamicLayout(c.length, c.mode), c.size) << c.mode << " " << c.length;
}

TEST_F(MixerFixture, BindsTheActiveDocumentFromTheRoutedStates) {
    NewPiece();
    MCOpusDoc::SetActiveDoc(doc.get());
    CMixerWnd* mixer = MakeMixer();   // binds at once (1704)
    EXPECT_EQ(mixer->GetDocument(), doc.get());
    EXPECT_EQ(mixer->GetSequence(), doc->GetSequence());
    const struct { long code; bool active; bool bound; } cases[] = {
        {STATE_FILE_CLOSED, true, false},
        {STATE_FILE_OPENED, true, true},
        {STATE_FILE_CLOSED, true, false},
        {STATE_FILE_NEW, true, true},
        {STATE_PERFORM_STOP, false, true},   // not a binding state
        {STATE_SELECTION_ACTIVATE, false, false},
    };
    for (const auto& c : cases) {
        MCOpusDoc::SetActiveDoc(c.active ? doc.get() : nullptr);
        mixer->OnUpdate(c.code, nullptr);
        EXPECT_EQ(mixer->GetDocument(), c.bound ? doc.get() : nullptr) << c.code;
        EXPECT_EQ(mixer->GetSequence() != nullptr, c.bound) << c.code;
    }
}

}  // namespace

namespace {

// The mixer with the active document's piece, its timer on the manual clock.
class MixerTimer : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        NewPiece();
        MCOpusDoc::SetActiveDoc(doc.get());
        // The input devices too, so input can be injected.
        portavel->EnableDevice(PV_MIDI, PV_INPUT, PV_ALL_DEVICES, 1);
        portavel->OpenDevices();
        portavel->StartDevices();
        mixer = MakeMixer();
        frame->ShowControlBar(mixer, TRUE, FALSE);
        Pump();
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            DeliverSentMessages();
        }
    }
    void Tick() {
        clock.Advance(MIXER_TIMER_MS);
        Pump();
    }
    int Lamp() { return mixer->GetMasterView()->GetLamp().GetButtonState(); }

    CMixerWnd* mixer = nullptr;
};

TEST_F(MixerTimer, RunsWhileShownAndStopsBeforeThePreferencesAreSaved) {
    EXPECT_TRUE(mixer->IsTimerRunning());
    frame->ShowControlBar(mixer, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(mixer->IsTimerRunning());
    frame->ShowControlBar(mixer, TRUE, FALSE);
    Pump();
    EXPECT_TRUE(mixer->IsTimerRunning());
}

TEST_F(MixerTimer, InputFromTheDeviceThreadLightsTheLampUntilTheSecondTick) {
    ASSERT_NE(mixer->GetMonitorTag(), 0);
    Tick();
    EXPECT_EQ(Lamp(), 0);
    capture->InjectMidi(0, {0x90, 60, 100});
    Tick();
    EXPECT_EQ(Lamp(), 1);
    Tick();
    Tick();
    EXPECT_EQ(Lamp(), 0);
    // System exclusive counts as input too.
    capture->InjectMidi(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    Tick();
    EXPECT_EQ(Lamp(), 1);
}

TEST_F(MixerTimer, LaysTheStripsOutBesideTheMasterStrip) {
    mixer->MoveWindow(0, 0, 900, mixer->GetBarHeight());
    CRect client;
    mixer->GetClientRect(&client);
    const CRect strips = mixer_test::RectIn(*mixer, mixer->GetStripList());
    const CRect master = mixer_test::RectIn(*mixer, *mixer->GetMasterView());
    EXPECT_EQ(master.right, client.right);
    EXPECT_EQ(master.Size(), mixer->GetMasterRect().Size());
    EXPECT_EQ(strips.left, 5);
    EXPECT_EQ(strips.top, 5);
    EXPECT_EQ(strips.right, master.left - 5);
    EXPECT_EQ(strips.bottom, client.bottom - 5);
}

TEST_F(MixerTimer, RebuildsOnceForAnyNumberOfTrackCommands) {
    const int before = mixer->GetRebuildCount();
    const struct { std::vector<int> staffCounts; bool bound; int rebuilds; } cases[] = {
        {{1, 2, 3}, true, 1},
        {{}, true, 0},
        {{1}, false, 0},
    };
    int expected = before;
    for (const auto& c : cases) {
        mixer->UpdateDocument(c.bound ? doc.get() : nullptr, false);
        SCCommand done(STATE_COMMANDS_DONE);
        for (int count : c.staffCounts) {
            auto* add = new CCAddTrack;   // the state's
            add->AddMidiTrack(1, count);
            done.AddCommand(add);
        }
        mixer->OnUpdate(STATE_COMMANDS_DONE, &done);
        expected += c.rebuilds;
        EXPECT_EQ(mixer->GetRebuildCount(), expected) << c.staffCounts.size();
    }
}

TEST_F(MixerTimer, WithoutADocumentShowsNoStripsNormalSpeedAndNoTempo) {
    SCMaster tempo(STATE_MASTER_TEMPO);
    tempo.SetBPM(120);
    mixer->OnUpdate(STATE_MASTER_TEMPO, &tempo);
    mixer->GetMasterView()->SetSpeed(2.0);
    mixer->OnUpdate(STATE_FILE_CLOSED, nullptr);
    EXPECT_EQ(mixer->GetStripList().GetCount(), 0);
    EXPECT_DOUBLE_EQ(mixer->GetMasterView()->GetSpeedSlider().GetValue(), 0.5);
    EXPECT_EQ(mixer->GetMasterView()->GetTempoText(), "  ");
}

}  // namespace
