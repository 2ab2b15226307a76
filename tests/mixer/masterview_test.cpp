// The mixer's pictures and its master strip: the faces its buttons load by
// name, the fader pictures, and the strip's volume, speed, tempo, lamp and
// thru switch.
#include "tests/mixer/mixer_support.h"

#include "interface/controls/button.h"
#include "interface/controls/imagemgr.h"
#include "interface/document/resourcemodule.h"
#include "mixer/masterview.h"
#include "model/preferences.h"
#include "platform/devices/portavel.h"
#include "platform/ui/app.h"
#include "platform/ui/help.h"
#include "sequencer/enginestates.h"
#include "sequencer/sequence.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The resources of the mixer's library, as its windows reach them.
class MixerResources {
public:
    // From construction, resources are looked up in the mixer's library, and the destructor
    // restores the default, so the switch lasts only as long as the object. A failed switch is
    // recorded as a failure but does not stop the test.
    MixerResources() { EXPECT_TRUE(SetResourceModule("Mixer.DLL")); }
    ~MixerResources() { ResetResourceModule(); }
};

// Each name is loaded into a fresh button, so a face that fails shows its own wrong count rather
// than the previous name's bitmaps.
TEST(MixerArt, ButtonFacesLoadByNameWithTheirStates) {
    MixerResources resources;
    const char* names[] = {"MUTE", "SOLO", "PLAY", "RECORD", "LIGHT", "THRU",
                           "QUARTER", "HALF", "ONE", "DOUBLE", "QUAD"};
    for (const char* name : names) {
        MCButton button;
        button.LoadBitmaps(name);
        EXPECT_EQ(button.GetBitmapCount(), 2) << name;
    }
}

TEST(MixerArt, FaderPicturesComeThroughTheImageManager) {
    // Declared before the resource switch so it is destroyed after it, since locals go in reverse
    // order.
    control_test::SharedPaletteScope palette;
    MixerResources resources;
    const struct { UINT id; int width, height; } cases[] = {
        {5140, 24, 63}, {5141, 16, 15}, {5142, 36, 99}, {5143, 20, 26}, {5144, 107, 24}, {5145, 11, 16},
    };
    for (const auto& c : cases) {
        MCBitmap* image = MCImageMgr::GetImageMgr()->AddImage(c.id, 0xFF0000, 0x00FF00, 0x0000FF);
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->GetDimensions(), CSize(c.width, c.height)) << c.id;
    }
}

}  // namespace

namespace {

using mixer_test::MixerFixture;

// The master states the strip sends to the document's performance.
class MasterStrip : public MixerFixture {
protected:
    // One state as Record saw it: its code and whatever GetSpeed returned. For the volume state
    // that is the percent the fader sent, 75 for a fader at 0.25.
    struct Sent {
        unsigned code;
        float value;
    };
    void SetUp() override {
        MixerFixture::SetUp();
        NewPiece();
        MCOpusDoc::SetActiveDoc(doc.get());
        ListenToDocument();
    }
    void TearDown() override {
        // The handler carries `this`, so it is removed before the base class destroys the frame.
        // StopListening skips the removal when the document or its base event is gone.
        StopListening();
        MixerFixture::TearDown();
    }
    void Record(SCBase& state) override {
        // dynamic_cast gives null for any state that is not a master state, and the short-circuit
        // stops GetCode being called on it. Codes above STATE_MASTER_SPEED are dropped.
        if (auto* master = dynamic_cast<SCMaster*>(&state); master && master->GetCode() <= STATE_MASTER_SPEED)
            sent.push_back({master->GetCode(), master->GetSpeed()});
    }
    CMixerMasterView& Master(CMixerWnd* mixer) { return *mixer->GetMasterView(); }
    // Sends what a clicked button sends its parent: the id and BN_CLICKED in wParam, and the
    // button's handle in lParam. The child with `id` must exist, because its handle is read
    // unchecked.
    static void Click(CWnd& parent, int id) {
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(parent.GetDlgItem(id)->m_hWnd));
    }

    std::vector<Sent> sent;
};

// The presets fit speed = 2^((position - 50) / 25), so every 25 steps doubles the factor. Going
// back truncates: 2.0 and 4.0 land one below their presets, at 74 and 99, and factors outside the
// range come out as 0 or 99.
TEST(MasterSpeed, PositionsAndFactorsConvertWithTruncation) {
    const struct { int position; double speed; } presets[] = {
        {0, 0.25}, {25, 0.5}, {50, 1.0}, {75, 2.0}, {100, 4.0},
    };
    for (const auto& p : presets)
        EXPECT_NEAR(CMixerMasterView::PositionToSpeed(p.position), p.speed, 1e-9) << p.position;
    const struct { double speed; int position; } factors[] = {
        {1.0, 50}, {2.0, 74}, {4.0, 99}, {0.5, 25}, {0.25, 0}, {0.1, 0}, {10.0, 99},
    };
    for (const auto& f : factors)
        EXPECT_EQ(CMixerMasterView::SpeedToPosition(f.speed), f.position) << f.speed;
}

TEST_F(MasterStrip, SitsAtTheRightShownWithItsControlsSetUp) {
    CMixerWnd* mixer = MakeMixer();
    CMixerMasterView& master = Master(mixer);
    frame->ShowControlBar(mixer, TRUE, FALSE);
    EXPECT_TRUE(master.IsWindowVisible());
    EXPECT_EQ(master.GetParent(), mixer);
    CRect client;
    mixer->GetClientRect(&client);
    const CRect rect = mixer_test::RectIn(*mixer, master);
    EXPECT_EQ(rect.right, client.right);
    EXPECT_EQ(rect.top, client.top);
    EXPECT_DOUBLE_EQ(master.GetVolumeSlider().GetValue(), 0.0);   // full volume
    EXPECT_DOUBLE_EQ(master.GetSpeedSlider().GetValue(), 0.5);    // normal speed
    EXPECT_FALSE(master.GetMeter().IsShared());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(master.GetSpeedButton(i).GetBitmapCount(), 2) << i;
    EXPECT_EQ(master.GetLamp().GetButtonStyle(), MCStateButton::STYLE_INERT);
    EXPECT_EQ(master.GetThruSwitch().GetButtonStyle(), MCStateButton::STYLE_TOGGLE);
}

TEST_F(MasterStrip, FadersAndPresetsSendMasterStatesToTheBoundPerformance) {
    CMixerWnd* mixer = MakeMixer();
    CMixerMasterView& master = Master(mixer);
    // The volume fader runs the other way: 0.25 sends (1 - 0.25) * 100 = 75 percent, on the
    // MCSN_DONE notice.
    master.GetVolumeSlider().SetValue(0.25);
    master.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIXER_VOLUME, MCSN_DONE),
                       reinterpret_cast<LPARAM>(master.GetVolumeSlider().m_hWnd));
    // The speed fader sends while it is still moving. At 0.75 it stands for position 75, a factor
    // of 2.0.
    master.GetSpeedSlider().SetValue(0.75);
    master.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MASTER_SPEED, MCSN_CHANGING),
                       reinterpret_cast<LPARAM>(master.GetSpeedSlider().m_hWnd));
    for (int id = IDC_SPEED_QUARTER; id <= IDC_SPEED_QUAD; ++id)
        Click(master, id);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0].code, STATE_MASTER_VOLUME);
    EXPECT_FLOAT_EQ(sent[0].value, 75);
    const float speeds[] = {2.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    for (size_t i = 0; i < std::size(speeds); ++i) {
        EXPECT_EQ(sent[i + 1].code, STATE_MASTER_SPEED) << i;
        EXPECT_NEAR(sent[i + 1].value, speeds[i], 1e-5) << i;
    }
    // The sequence took the last one.
    EXPECT_NEAR(doc->GetSequence()->GetPlaybackSpeed(), 4.0, 1e-5);
}

TEST_F(MasterStrip, StatesMoveTheControls) {
    CMixerWnd* mixer = MakeMixer();
    CMixerMasterView& master = Master(mixer);
    // A state moves the fader to SpeedToPosition / 100. For example, 2.0 gives 74 and so 0.74, and
    // 0.1 is clamped to 0.
    const struct { float speed; double value; } speeds[] = {{2.0f, 0.74}, {4.0f, 0.99}, {0.1f, 0.0}, {1.0f, 0.5}};
    for (const auto& s : speeds) {
        SCMaster state(STATE_MASTER_SPEED);
        state.SetSpeed(s.speed);
        mixer->OnUpdate(STATE_MASTER_SPEED, &state);
        EXPECT_DOUBLE_EQ(master.GetSpeedSlider().GetValue(), s.value) << s.speed;
    }
    // The tempo shows one decimal, so 93.25 reads 93.2. A tempo of zero or below blanks the text
    // to two spaces.
    const struct { float bpm; const char* text; } tempos[] = {{120.0f, "120.0"}, {93.25f, "93.2"}, {0.0f, "  "},
                                                            {-4.0f, "  "}};
    for (const auto& t : tempos) {
        SCMaster state(STATE_MASTER_TEMPO);
        state.SetBPM(t.bpm);
        mixer->OnUpdate(STATE_MASTER_TEMPO, &state);
        EXPECT_EQ(master.GetTempoText(), t.text) << t.bpm;
    }
    // A volume equal to the percent shown leaves the fader where the user put it.
    master.GetVolumeSlider().SetValue(0.333);
    SCMaster same(STATE_MASTER_VOLUME);
    same.SetVolume(66);
    mixer->OnUpdate(STATE_MASTER_VOLUME, &same);
    EXPECT_DOUBLE_EQ(master.GetVolumeSlider().GetValue(), 0.333);
    SCMaster other(STATE_MASTER_VOLUME);
    other.SetVolume(40);
    mixer->OnUpdate(STATE_MASTER_VOLUME, &other);
    EXPECT_DOUBLE_EQ(master.GetVolumeSlider().GetValue(), 0.6);
}

TEST_F(MasterStrip, ThruStartsFromTheFlagsWordAndWritesItWithThePreference) {
    // Set before the mixer exists, because the switch takes its starting state from the flags word
    // at construction.
    portavel->m_flags |= PV_FLAG_MIDITHRU;
    CMixerWnd* mixer = MakeMixer();
    MCButton& thru = Master(mixer).GetThruSwitch();
    EXPECT_EQ(thru.GetButtonState(), 1);
    // The click follows the state the button was left in: 0 clears the flag and stores 0, and 1
    // sets both back.
    thru.SetButtonState(0);   // as a click leaves it
    Click(Master(mixer), IDC_MIDI_THRU);
    EXPECT_EQ(portavel->m_flags & PV_FLAG_MIDITHRU, 0u);
    EXPECT_EQ(LoadIntPreference("Sequencer\\Midi\\Thru", "Enabled", -1), 0);
    thru.SetButtonState(1);
    Click(Master(mixer), IDC_MIDI_THRU);
    EXPECT_EQ(portavel->m_flags & PV_FLAG_MIDITHRU, PV_FLAG_MIDITHRU);
    EXPECT_EQ(LoadIntPreference("Sequencer\\Midi\\Thru", "Enabled", -1), 1);
}

TEST_F(MasterStrip, WithoutADeviceLibraryThruStartsOffAndAClickStoresOnlyThePreference) {
    // With no device library there is no flags word, so the switch starts off and only the
    // preference can record a click.
    portavel.reset();
    ASSERT_EQ(CPortavel::GetPortavel(), nullptr);
    CMixerWnd* mixer = MakeMixer();
    EXPECT_EQ(mixer->GetMonitorTag(), 0);   // no input to watch either
    MCButton& thru = Master(mixer).GetThruSwitch();
    EXPECT_EQ(thru.GetButtonState(), 0);
    thru.SetButtonState(1);
    Click(Master(mixer), IDC_MIDI_THRU);
    EXPECT_EQ(LoadIntPreference("Sequencer\\Midi\\Thru", "Enabled", -1), 1);
}

TEST_F(MasterStrip, RefusesActivationAndAnswersItsHelpContext) {
    CMixerWnd* mixer = MakeMixer();
    CMixerMasterView& master = Master(mixer);
    EXPECT_EQ(master.SendMessage(0x0021, 0, 0), 3);   // no activation
    EXPECT_EQ(master.SendMessage(WM_HELPHITTEST, 0, 0), 0x21428);
    EXPECT_EQ(mixer->SendMessage(WM_HELPHITTEST, 0, 0), 0x21400);
    std::vector<DWORD_PTR> asked;
    // An application object must exist for the help handler to be reached. The previous handler is
    // put back before the checks, so a failed check leaves nothing of this test's installed.
    CWinApp app;   // help goes through the application
    auto previous = CWinApp::SetWinHelpHandler([&](DWORD_PTR context, UINT) { asked.push_back(context); });
    master.SendMessage(WM_COMMANDHELP, 0, 0);
    mixer->SendMessage(WM_COMMANDHELP, 0, 0);
    // With no context in lParam, each window asks for its own. A nonzero lParam is passed on as
    // the context instead.
    mixer->SendMessage(WM_COMMANDHELP, 0, 0x21555);
    CWinApp::SetWinHelpHandler(previous);
    EXPECT_EQ(asked, (std::vector<DWORD_PTR>{0x21428, 0x21400, 0x21555}));
}

}  // namespace
