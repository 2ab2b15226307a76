// The Midi Thru and Metronome pages in the whole program: the device sheet
// opened from the View menu, the pages worked as a person works them, judged
// from the profile's lines and from what the capture devices receive.
#include "tests/app/prefsheet_support.h"
#include "tests/support/beats_support.h"

#include "app/mainbars.h"
#include "interface/controls/button2.h"
#include "model/preferences.h"
#include "model/time.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "preferences/thrupages.h"
#include "sequencer/enginestates.h"
#include "sequencer/sequence.h"

#include <cstdint>
#include <vector>

using prefs_test::PrefsProgram;
using prefs_test::PrefsSheet;

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kThru = "Sequencer\\Midi\\Thru";
const char* const kMetronome = "Sequencer\\Midi\\Metronome";

// The sequence plays while the state says so (its playing bits); both its
// player and recorder are idle when it says so.
constexpr unsigned kPlaying = 0x30;
constexpr unsigned kIdle = 0x1001;

class DevicePrefs : public PrefsProgram {
protected:
    void SetUp() override {
        m_previousPPQ = MCTime::GlobalPPQ;
        PrefsProgram::SetUp();
        portavel = CPortavel::GetPortavel();
        ASSERT_NE(portavel, nullptr);
        capture = CCaptureBackend::Find(*portavel);
        ASSERT_NE(capture, nullptr);
    }
    void TearDown() override {
        if (m_playing)
            Stop(m_playing);
        PrefsProgram::TearDown();
        MCTime::SetGlobalPPQ(m_previousPPQ);
    }

    // Moves the clock on by `ms` in steps of 5, the devices and the program's
    // loop (the metronome's beats among it) keeping up.
    void Run(std::uint64_t ms) {
        for (std::uint64_t done = 0; done < ms; done += 5) {
            clock.Advance(5);
            portavel->WaitForDeviceThread();
            prefs_test::Pump();
        }
        beats_support::DeliverBeats(m_playing ? m_playing->GetSequence()->GetMetronome() : nullptr);
    }

    // A button of the Transport bar clicked as the user clicks it.
    void Click(UINT id) {
        app.OnIdle(0);   // the bar's buttons take their enabled states
        MCButton2& button = frame->GetTransportBar().GetButton(id);
        ASSERT_TRUE(button.IsWindowEnabled()) << id;
        QTest::mousePress(button.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        button.GetWidget()->grab();
        QTest::mouseRelease(button.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        prefs_test::Pump();
    }

    // Play from the start for `ms`.
    void Play(MCOpusDoc* doc, std::uint64_t ms) {
        capture->Clear();
        m_start = portavel->GetBufferTime();
        Click(ID_TRANSPORT_PLAY);
        ASSERT_TRUE(doc->GetSequence()->GetState() & kPlaying);
        m_playing = doc;
        Run(ms);
    }
    void Stop(MCOpusDoc* doc) {
        auto* stop = new SCPerform(STATE_PERFORM_STOP);
        stop->SetAsynchronous(0);
        stop->Apply(doc->GetBaseEvent());
        // Closing waits for an idle player: let it get there.
        for (int step = 0; step < 100 && (doc->GetSequence()->GetState() & kIdle) != kIdle; ++step)
            Run(10);
        m_playing = nullptr;
    }

    // The metronome's clicks heard since play began: (ms from the start, bytes).
    std::vector<std::pair<long, Bytes>> Clicks() const {
        std::vector<std::pair<long, Bytes>> clicks;
        for (const auto& record : capture->GetMidi())
            if (record.bytes.size() == 3 && record.bytes[0] == 0x99 && record.bytes[2] != 0)
                clicks.emplace_back(static_cast<long>(record.time) - static_cast<long>(m_start), record.bytes);
        return clicks;
    }

    CPortavel* portavel = nullptr;         // the program's
    CCaptureBackend* capture = nullptr;    // owned by the device library

private:
    int m_previousPPQ = 480;
    MCOpusDoc* m_playing = nullptr;
    std::uint64_t m_start = 0;
};

TEST_F(DevicePrefs, TheResolutionIsTheWholeProgramsBeforeTheSheetCloses) {
    int inForce = 0;
    bool stayed = false;
    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi Thru"), nullptr);
        sheet.Type(IDC_THRU_PPQ, "960");
        sheet.Apply();
        inForce = MCTime::GlobalPPQ;
        stayed = sheet.IsOpen();
        sheet.OK();
    }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(inForce, 960);
    EXPECT_EQ(IniValue("Sequencer", "GlobalPPQ"), "960");
    EXPECT_EQ(MCTime::GlobalPPQ, 960);
}

class ThruOn : public DevicePrefs {
protected:
    void SetUp() override {
        SaveIntPreference(kThru, "Enabled", 1);
        DevicePrefs::SetUp();
    }
};

TEST_F(ThruOn, InputIsEchoedToTheChosenOutputOnTheChosenChannel) {
    ASSERT_TRUE(portavel->m_flags.load() & PV_FLAG_MIDITHRU);
    const struct { const char* channel; const char* stored; std::uint8_t status; } rows[] = {
        {"No change", "0", 0x93},   // the input's own channel
        {"12", "12", 0x9B},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
            ASSERT_NE(sheet.Show("Midi Thru"), nullptr);
            ASSERT_TRUE(sheet.Choose(IDC_THRU_CHANNEL, std::string(row.channel)));
            sheet.Choose(IDC_THRU_DEVICE, 1);
            sheet.OK();
        }));
        EXPECT_EQ(IniValue(kThru, "Channel"), row.stored);
        EXPECT_EQ(IniValue(kThru, "Device"), "1");

        capture->Clear();
        capture->InjectMidi(0, {0x93, 64, 90});
        portavel->WaitForDeviceThread();
        std::vector<std::pair<int, Bytes>> thru;
        for (const auto& record : capture->GetMidi())
            if (record.origin == PV_ORIGIN_THRU)
                thru.emplace_back(record.device, record.bytes);
        EXPECT_EQ(thru, (std::vector<std::pair<int, Bytes>>{{1, {row.status, 64, 90}}})) << row.channel;
    }
}

TEST_F(DevicePrefs, TheMetronomeWritesItsOwnDefaultsWithNothingStored) {
    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Metronome"), nullptr);
        sheet.OK();
    }));
    EXPECT_EQ(IniValue(kMetronome, "Pitch 1"), "48");
    EXPECT_EQ(IniValue(kMetronome, "Pitch 2"), "36");
    EXPECT_EQ(IniValue(kMetronome, "Channel"), "10");
    EXPECT_EQ(IniValue(kMetronome, "Play Enable"), "0");
}

TEST_F(DevicePrefs, PlaybackOnClicksDuringPlayback) {
    MCOpusDoc* doc = OpenFile(folder.WriteMidiFile("one.mid"));
    ASSERT_NE(doc, nullptr);
    Play(doc, 300);
    Stop(doc);
    EXPECT_TRUE(Clicks().empty()) << "the metronome is off during playback by default";

    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Metronome"), nullptr);
        sheet.SetCheck(IDC_METRO_PLAY, true);
        sheet.OK();
    }));
    EXPECT_EQ(IniValue(kMetronome, "Play Enable"), "1");
    EXPECT_EQ(PrefsStates(doc), 1);

    Play(doc, 300);
    const std::vector<std::pair<long, Bytes>> clicks = Clicks();
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.front(), (std::pair<long, Bytes>{0, {0x99, 48, 127}}));   // the downbeat, on channel 10
}

}  // namespace
