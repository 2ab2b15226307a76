// The mixer in the whole program: the application started as a user starts
// it (the notation plug-in loaded from the program's PlugIns folder, a fresh
// profile, the capture devices, the manual clock) with a MIDI file of three
// staves open and active, and the mixer shown (unless showMixer is cleared).
//
// The file: 4/4 at 120 (2000 ms a bar), 96 ticks a quarter, two bars. Staff 1
// "Flute" on channel 1 plays E5 quarters in both bars; staff 2 (no name) on
// channel 2 plays C4 quarters in bar 1 and is silent in bar 2; staff 3 "Bass"
// on channel 3 plays C3 quarters in both bars. Every note has velocity 100;
// each channel's volume is written as controller 7 = kWrittenVolume at the
// start.
//
// The mixer's timer (6144, every 50 ms) runs on the manual clock: Tick moves
// the clock one period on, Run any number of milliseconds, the devices and
// the program's loop keeping up. The capture backend's records are what the
// devices were sent.
#pragma once

#include "app/mainframe.h"
#include "app/staffwrightapp.h"
#include "interface/document/opusdoc.h"
#include "mixer/mixerwnd.h"
#include "model/preferences.h"
#include "platform/core/clock.h"
#include "platform/core/window.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "platform/ui/prompt_script.h"
#include "sequencer/enginestates.h"
#include "sequencer/player.h"
#include "sequencer/sequence.h"
#include "tests/app/app_support.h"
#include "tests/support/smf_support.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace mixer_support {

constexpr int kWrittenVolume = 90;
constexpr int kBarMs = 2000;
constexpr int kTimerMs = 50;
// The keys of the three staves, top down.
constexpr int kKeys[3] = {76, 60, 48};

inline std::string WriteThreeStaves(const AppTestFolder& folder) {
    smf_support::Track conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2).End();
    smf_support::File file(1, 96);
    file.Add(conductor);
    const char* names[3] = {"Flute", nullptr, "Bass"};
    for (int staff = 0; staff < 3; ++staff) {
        smf_support::Track track;
        if (names[staff])
            track.Text(0, 3, names[staff]);
        track.Controller(0, staff, 7, kWrittenVolume);
        const int bars = staff == 1 ? 1 : 2;
        for (int beat = 0; beat < 4 * bars; ++beat)
            track.NoteOn(0, staff, kKeys[staff], 100).NoteOff(96, staff, kKeys[staff]);
        // Staff 2 still lasts the two bars.
        track.End(staff == 1 ? 4 * 96 : 0);
        file.Add(track);
    }
    const smf_support::Bytes bytes = file.GetBytes();
    const std::string path = folder.Path("three.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A message a device was sent: its device time and bytes.
struct Sent {
    std::uint64_t time;
    std::vector<std::uint8_t> bytes;
};

class MixerApp : public ::testing::Test {
protected:

    void SetUp() override {
        SetProgramFolder(STAFFWRIGHT_PROGRAM_FOLDER);   // with the notation plug-in
        app.SetCommandLine({WriteThreeStaves(folder)});
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        portavel = CPortavel::GetPortavel();
        ASSERT_NE(portavel, nullptr);
        capture = CCaptureBackend::Find(*portavel);
        ASSERT_NE(capture, nullptr);
        // The program comes to the front: the tool windows are made, the
        // devices opened.
        frame->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
        Pump();
        doc = MCOpusDoc::GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        mixer = dynamic_cast<CMixerWnd*>(frame->GetMixerWnd());
        ASSERT_NE(mixer, nullptr);
        if (showMixer)
            frame->ShowControlBar(mixer, TRUE, FALSE);
        Pump();
    }
    void TearDown() override {
        if (doc && (!(doc->GetSequence()->GetState() & PLAYER_STOPPED)))
            Stop();
        // The player goes idle on the devices' time: closing waits for it.
        for (int step = 0; step < 100 && doc && (doc->GetSequence()->GetState() & SEQUENCE_IDLE) != SEQUENCE_IDLE; ++step)
            Run(10);
        if (frame && CWnd::FromHandle(frame->m_hWnd) == frame) {
            app.CloseAllDocuments(FALSE);
            frame->DestroyWindow();
        }
        app.ExitInstance();
        SetProgramFolder({});
    }

    // Runs the program's loop until nothing more is sent or posted (bounded).
    static void Pump() {
        for (int idle = 0, n = 0; idle < 5 && n < 2000; ++n) {
            QCoreApplication::processEvents();
            idle = DeliverSentMessages() ? 0 : idle + 1;
        }
    }
    // Moves the clock on by `ms` in steps of 5, the devices and the loop keeping up.
    void Run(std::uint64_t ms) {
        for (std::uint64_t done = 0; done < ms; done += 5) {
            clock.Advance(5);
            portavel->WaitForDeviceThread();
            QCoreApplication::processEvents();
            DeliverSentMessages();
        }
        Pump();
    }
    // One period of the mixer's timer.
    void Tick() { Run(kTimerMs); }

    // A transport state applied to the document at once, as the Transport bar does.
    void Transport(long code) {
        auto* state = new SCPerform(code);   // the state manager owns it
        state->SetAsynchronous(0);
        state->Apply(doc->GetBaseEvent());
        Pump();
    }
    void Play() { Transport(STATE_PERFORM_PLAY); }
    void Stop() { Transport(STATE_PERFORM_STOP); }

    // The MIDI messages the output devices were sent whose status (high
    // nibble) and channel match; from record `from` on.
    std::vector<Sent> MidiSent(int status, int channel, std::size_t from = 0) const {
        std::vector<Sent> sent;
        const auto records = capture->GetMidi();
        for (std::size_t i = from; i < records.size(); ++i) {
            const auto& record = records[i];
            if (!record.bytes.empty() && (record.bytes[0] & 0xF0) == status && (record.bytes[0] & 0x0F) == channel)
                sent.push_back({record.time, record.bytes});
        }
        return sent;
    }
    // Clicks a button as the user does: pressed, drawn pressed, released over it.
    static void Click(CWnd& button) {
        QTest::mousePress(button.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        button.GetWidget()->grab();
        QTest::mouseRelease(button.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        Pump();
    }
    std::size_t MidiCount() const { return capture->GetMidi().size(); }

    // Whether SetUp shows the mixer (a fresh profile starts with it hidden).
    bool showMixer = true;
    AppTestFolder folder;
    CPromptScript prompts;
    CManualClock clock{1000};
    CStaffwrightApp app;
    CMainFrame* frame = nullptr;
    CPortavel* portavel = nullptr;
    CCaptureBackend* capture = nullptr;
    MCOpusDoc* doc = nullptr;
    CMixerWnd* mixer = nullptr;
};

}  // namespace mixer_support
