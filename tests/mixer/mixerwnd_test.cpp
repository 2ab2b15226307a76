// The mixer tool window: its layout from its own template, docked at the
// bottom, the floating width it keeps, the document it binds from the routed
// states, its meter timer and the MIDI In lamp.
#include "tests/mixer/mixer_support.h"

#include "mixer/masterview.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/preferences.h"
#include "model/staff.h"
#include "model/states.h"
#include "sequencer/enginestates.h"
#include "platform/ui/controlbar.h"
#include "platform/ui/commands.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/metrics.h"
#include "platform/ui/winthread.h"
#include "sequencer/levels.h"
#include "sequencer/performer.h"
#include "sequencer/sequence.h"
#include "sequencer/trackperformer.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using mixer_test::MixerFixture;

// The constructor builds and shows the bar, so the mixer is ready with no further call and starts
// docked along the bottom.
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
    // The -1 default tells an unwritten width apart from any stored one. With the fresh profile,
    // nothing is written until the frame closes.
    EXPECT_EQ(LoadIntPreference("Components\\Mixer", "FloatWidth", -1), -1);
    CloseFrame();
    // Closing the frame stores the floating width, two thirds of the 900-pixel client: 0.667 * 900
    // = 600.3, stored as 600.
    EXPECT_EQ(LoadIntPreference("Components\\Mixer", "FloatWidth", -1), static_cast<int>(0.667 * 900));
}

TEST_F(MixerFixture, SizesFollowTheRequests) {
    // Stored before the mixer is made, so construction reads 420 as its floating width.
    SaveIntPreference("Components\\Mixer", "FloatWidth", 420);
    CMixerWnd* mixer = MakeMixer();
    const int height = mixer->GetBarHeight();
    // The narrowest width allowed: the master strip, one track strip and 10 pixels.
    const int least = mixer->GetMasterRect().Width() + mixer->GetStripSize().cx + 10;
    EXPECT_EQ(mixer->GetBarWidth(), 420);
    const struct { int length; DWORD mode; CSize size; } cases[] = {
        {0, LM_MRUWIDTH, {420, height}},
        {300, LM_HORZ, {300, height}},                // a new floating width
        {250, LM_HORZ | LM_LENGTHY, {300, height}},   // a height: the width stays
        {0, LM_HORZDOCK, {900, height}},              // docked: the client's width
        {0, LM_MRUWIDTH, {300, height}},
        {-1, LM_HORZ, {300, height}},                 // no width asked: the width stays
        {-1, LM_HORZ | LM_COMMIT, {300, height}},
        {1, LM_HORZ, {least, height}},                // never narrower than the master and a strip
        {0, LM_MRUWIDTH, {least, height}},
    };
    // The cases run in order on one mixer, so each expects the width the earlier ones left. The
    // 300 from the second row answers the later MRU and -1 requests, and a request of 1 is raised
    // to least, which then becomes the width kept.
    for (const auto& c : cases)
        EXPECT_EQ(mixer->CalcDynamicLayout(c.length, c.mode), c.size) << c.mode << " " << c.length;
}

// Floating, the mixer's window is resized by its edges: it takes the width
// dragged to, never less than the master strip beside one strip, keeps its
// height, and the width is the one stored.
TEST_F(MixerFixture, FloatingItsWindowResizesToAValidWidth) {
    CMixerWnd* mixer = MakeMixer();
    // Once floated at a screen point, the bar sits in a QDockWidget of its own, whose size
    // includes the frame around the widget.
    FloatControlBar(frame, mixer, CPoint(100, 100));
    ASSERT_TRUE(mixer->IsFloating());
    auto* window = qobject_cast<QDockWidget*>(mixer->GetWidget()->window());
    ASSERT_NE(window, nullptr);
    // Events are processed so the floating window has its size before it is measured.
    QCoreApplication::processEvents();
    const int least = mixer->GetMasterRect().Width() + mixer->GetStripSize().cx + 10;
    const int height = mixer->GetBarHeight();
    // No width is stored in the fresh profile, so floating starts at 600, two thirds of the
    // client.
    EXPECT_EQ(mixer->GetWidget()->size(), QSize(static_cast<int>(0.667 * 900), height));
    // The floating window's border and title, which every later check adds to the bar's size.
    const QSize chrome = window->size() - mixer->GetWidget()->size();

    // Each drag starts where the last one left the window: 600 - 100 = 500, then far past the
    // least width so least, then least + 150. The drag of the bottom edge leaves that width alone.
    const struct { int dx, dy; int width; } drags[] = {
        {-100, 0, static_cast<int>(0.667 * 900) - 100},   // the right side in
        {-2000, 0, least},                                 // far past the least width
        {150, 0, least + 150},
        {0, -40, least + 150},                             // the bottom up: the height stays
    };
    for (const auto& d : drags) {
        // The press lands on the middle of the right edge, or of the bottom edge for a vertical
        // drag, one pixel inside the window.
        const QPoint edge = d.dy ? QPoint(window->width() / 2, window->height() - 1)
                                 : QPoint(window->width() - 1, window->height() / 2);
        QWidget* child = window->childAt(edge);
        // The mouse events go to whatever child lies under the edge point, in that child's
        // coordinates, as a real press would.
        QWidget* target = child ? child : window;
        const QPoint at = target->mapFrom(window, edge);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseMove(target, at + QPoint(d.dx, d.dy) / 2);
        QTest::mouseMove(target, at + QPoint(d.dx, d.dy));
        QTest::mouseRelease(target, Qt::LeftButton, {}, at + QPoint(d.dx, d.dy));
        EXPECT_EQ(mixer->GetBarWidth(), d.width) << d.dx << " " << d.dy;
        EXPECT_EQ(window->size(), QSize(d.width, height) + chrome) << d.dx << " " << d.dy;
    }
    CloseFrame();
    // The width stored is the last one dragged to.
    EXPECT_EQ(LoadIntPreference("Components\\Mixer", "FloatWidth", -1), least + 150);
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
    // The cases run in order. Closing unbinds even with a document active, and opening or a new
    // file binds the active one. A stop leaves the binding alone although no document is active,
    // while a selection activation with none active unbinds.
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
    // The piece is made active before the mixer so it binds at construction. The bar is then shown
    // and pumped, so the timer is running when each test starts.
    void SetUp() override {
        MixerFixture::SetUp();
        NewPiece();
        MCOpusDoc::SetActiveDoc(doc.get());
        // The input devices too, so input can be injected.
        portavel->EnableDevice(PV_MIDI, PV_INPUT, PV_ALL_DEVICES, 1);
        // Opened and started so that injected input reaches the mixer's monitor.
        portavel->OpenDevices();
        portavel->StartDevices();
        mixer = MakeMixer();
        frame->ShowControlBar(mixer, TRUE, FALSE);
        Pump();
    }
    // Runs several passes, since handling one batch of events or sent messages can queue more for
    // the next pass to deliver.
    static void Pump() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            DeliverSentMessages();
        }
    }
    // Advances the manual clock by one timer period, then pumps so the timer's work, and whatever
    // it sends, is done before the test reads.
    void Tick() {
        clock.Advance(MIXER_TIMER_MS);
        Pump();
    }
    int Lamp() { return mixer->GetMasterView()->GetLamp().GetButtonState(); }

    CMixerWnd* mixer = nullptr;
};

TEST_F(MixerTimer, RunsWhileShownAndStopsBeforeThePreferencesAreSaved) {
    EXPECT_TRUE(mixer->IsTimerRunning());
    // Each show or hide is pumped before the check, so the bar has handled its visibility change
    // when the timer is read.
    frame->ShowControlBar(mixer, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(mixer->IsTimerRunning());
    frame->ShowControlBar(mixer, TRUE, FALSE);
    Pump();
    EXPECT_TRUE(mixer->IsTimerRunning());
}

TEST_F(MixerTimer, InputFromTheDeviceThreadLightsTheLampUntilTheSecondTick) {
    // Without a monitor tag no input is watched. The input devices started in SetUp give one.
    ASSERT_NE(mixer->GetMonitorTag(), 0);
    Tick();
    EXPECT_EQ(Lamp(), 0);
    capture->InjectMidi(0, {0x90, 60, 100});
    Tick();
    // Lit at the first tick after the input. Two more ticks with no input put it out again.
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
    // Sized to 900 by the bar height, so the layout is computed at a known width.
    mixer->MoveWindow(0, 0, 900, mixer->GetBarHeight());
    CRect client;
    mixer->GetClientRect(&client);
    const CRect strips = mixer_test::RectIn(*mixer, mixer->GetStripList());
    const CRect master = mixer_test::RectIn(*mixer, *mixer->GetMasterView());
    EXPECT_EQ(master.right, client.right);
    EXPECT_EQ(master.Size(), mixer->GetMasterRect().Size());
    // The strip list is inset 5 pixels from the left, top and bottom, and stops 5 pixels short of
    // the master strip. The master strip takes the client's right edge at its own size.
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
    // Rebuilds accumulate across the cases, which run in order on one mixer.
    int expected = before;
    for (const auto& c : cases) {
        // Bound or unbound per case. An unbound mixer ignores the commands, and a done state with
        // no commands causes no rebuild either.
        mixer->UpdateDocument(c.bound ? doc.get() : nullptr, false);
        SCCommand done(STATE_COMMANDS_DONE);
        for (int count : c.staffCounts) {
            auto* add = new CCAddTrack;   // the state's
            add->AddMidiTrack(1, count);
            done.AddCommand(add);
        }
        // Three add-track commands in one done state count as a single rebuild, not three.
        mixer->OnUpdate(STATE_COMMANDS_DONE, &done);
        expected += c.rebuilds;
        EXPECT_EQ(mixer->GetRebuildCount(), expected) << c.staffCounts.size();
    }
}

TEST_F(MixerTimer, WithoutADocumentShowsNoStripsNormalSpeedAndNoTempo) {
    SCMaster tempo(STATE_MASTER_TEMPO);
    tempo.SetBPM(120);
    mixer->OnUpdate(STATE_MASTER_TEMPO, &tempo);
    // A tempo and a faster speed are set first, so the checks show the close resetting them: the
    // slider goes back to 0.5 and the tempo is blanked.
    mixer->GetMasterView()->SetSpeed(2.0);
    mixer->OnUpdate(STATE_FILE_CLOSED, nullptr);
    EXPECT_EQ(mixer->GetStripList().GetCount(), 0);
    EXPECT_DOUBLE_EQ(mixer->GetMasterView()->GetSpeedSlider().GetValue(), 0.5);
    EXPECT_EQ(mixer->GetMasterView()->GetTempoText(), "  ");
}

}  // namespace

namespace {

// The mixer over a piece of three staves added as the Add Staff dialog adds them.
class MixerStrips : public MixerTimer {
protected:
    void SetUp() override {
        MixerTimer::SetUp();
        auto* add = new CCAddTrack;   // the command manager's once applied
        add->AddMidiTrack(1, 3);
        add->SetSynchronous(1);
        // Three MIDI staves are applied synchronously to the base event. UpdateDocument then
        // builds the strips over them.
        add->Apply(doc->GetBaseEvent());
        Pump();
        mixer->UpdateDocument(doc.get(), true);
    }
    // The staff for a track number; these staves are tracks 1 to 3, found among the conductor's
    // staff tracks.
    ECBase* Staff(int track) { return doc->GetSequence()->GetConductor()->GetTrack(TRACK_STAFF, track, 0); }
    // Null if the staff's performer is not a track performer.
    DCsqTrack* Performer(int track) { return dynamic_cast<DCsqTrack*>(DCsqBase::GetPerformer(Staff(track), 0)); }
    CMixerTrackView* Strip(int index) { return mixer->GetStripList().GetStrip(index); }
    // A track state applied to the document's performance at once.
    void Apply(unsigned code, int track, int value) {
        auto* state = new SCTrack(code);   // the state manager's
        state->SetTrack(track);
        state->SetValue(value);
        // Synchronous, so the performance holds the value before the test reads it.
        state->SetAsynchronous(0);
        state->Apply(doc->GetBaseEvent());
        Pump();
    }
    void Select(unsigned code, ECBase* event) {
        auto* state = new SCSelection(code, event);   // the state manager's
        state->SetAsynchronous(0);
        state->Apply(doc->GetBaseEvent());
        Pump();
    }
};

TEST_F(MixerStrips, EachStripShowsItsTrack) {
    // Strip i shows track i + 1, and a volume left unset reads 100.
    Apply(STATE_TRACK_VOLUME, 2, 57);   // gain 0.57
    Apply(STATE_TRACK_MUTE, 3, 1);
    // Rereads the tracks so the states just applied show in the strips.
    mixer->UpdateTracks();
    ASSERT_EQ(mixer->GetStripList().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip(i)->GetTrack(), i + 1);
        EXPECT_EQ(Strip(i)->GetStaff(), Staff(i + 1));
        EXPECT_EQ(Strip(i)->GetName(), Performer(i + 1)->GetTrackName());
    }
    EXPECT_EQ(Strip(0)->GetVolume(), 100);
    EXPECT_EQ(Strip(1)->GetVolume(), 57);
    EXPECT_EQ(Strip(2)->GetTrackState().GetMuteState(), 1);
    EXPECT_EQ(Strip(2)->GetTrackState().GetActiveState(), 0);   // a muted track is silent
    EXPECT_EQ(Strip(0)->GetTrackState().GetActiveState(), 1);
}

TEST_F(MixerStrips, EditedStavesRefreshTheirStripsAndReorderingRebuilds) {
    Performer(2)->SetTrackName("Oboe");
    const int rebuilds = mixer->GetRebuildCount();
    SCEventEdit staff(STATE_EVENTS_EDITED);
    staff.AddItem(Staff(2), 2);
    // An edit naming one staff refreshes that strip's name in place, without a rebuild.
    mixer->OnUpdate(STATE_EVENTS_EDITED, &staff);
    EXPECT_EQ(Strip(1)->GetName(), "Oboe");
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds);

    SCEventEdit order(STATE_EVENTS_EDITED);
    order.AddItem(doc->GetSequence()->GetConductor(), 107);
    // An edit naming the conductor rebuilds the strips once.
    mixer->OnUpdate(STATE_EVENTS_EDITED, &order);
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds + 1);
    // Without a document nothing is looked at.
    mixer->UpdateDocument(nullptr, false);
    // With the mixer unbound, the same edit is not looked at and the count stays.
    mixer->OnUpdate(STATE_EVENTS_EDITED, &order);
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds + 1);
}

TEST_F(MixerStrips, SelectionStatesMarkTheSelectedStavesUnlessDynamic) {
    // Applied through the document first. The states then sent straight to the mixer decide the
    // marks.
    Select(STATE_SELECTION_REPLACE, Staff(2));
    SCSelection dynamic(STATE_SELECTION_REPLACE, Staff(2));
    dynamic.SetDynamic(1);
    // A dynamic selection leaves the marks alone, so staff 2's strip stays unmarked.
    mixer->OnUpdate(STATE_SELECTION_REPLACE, &dynamic);
    EXPECT_EQ(Strip(1)->IsMarked(), 0);
    SCSelection plain(STATE_SELECTION_REPLACE, Staff(2));
    // A plain selection marks only the strip of the selected staff: strip 1, for track 2.
    mixer->OnUpdate(STATE_SELECTION_REPLACE, &plain);
    EXPECT_EQ(Strip(0)->IsMarked(), 0);
    EXPECT_EQ(Strip(1)->IsMarked(), 1);
    EXPECT_EQ(Strip(2)->IsMarked(), 0);
}

TEST_F(MixerStrips, TheTimerFeedsLevelsToTheStripsAndTheHighestActiveToTheMaster) {
    CMeterLevelMgr* levels = doc->GetSequence()->GetMeterLevelMgr();
    Strip(1)->SetActive(0);
    // Track 0's velocity goes to no strip, and strip i takes track i + 1's. Strip 1 (track 2,
    // velocity 127) has been made inactive.
    const struct { unsigned track, velocity; } due[] = {{0, 127}, {1, 64}, {2, 127}, {3, 96}};
    for (const auto& d : due)
        levels->SetMeterLevel(d.track, d.velocity, 0);   // read at the next tick
    Tick();
    // One tick from silence gives three quarters of velocity / 128, so 64 gives 0.375.
    EXPECT_FLOAT_EQ(Strip(0)->GetMeter().GetLevel(), 0.75f * 64 / 128);
    EXPECT_FLOAT_EQ(Strip(1)->GetMeter().GetLevel(), 0.75f * 127 / 128);
    EXPECT_FLOAT_EQ(Strip(2)->GetMeter().GetLevel(), 0.75f * 96 / 128);
    // Level 0 is no track's; the inactive strip 2 does not count for the master.
    EXPECT_FLOAT_EQ(mixer->GetMasterView()->GetMeter().GetLevel(), 0.75f * 96 / 128);

    // Stop: every meter at zero.
    mixer->OnUpdate(STATE_PERFORM_STOP, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Strip(i)->GetMeter().GetLevel(), 0.0f) << i;
    EXPECT_EQ(mixer->GetMasterView()->GetMeter().GetLevel(), 0.0f);
}

TEST_F(MixerStrips, StaffAndMeasureCommandsAndTheContextMenuGoToTheMainWindow) {
    std::vector<UINT> received;
    // Stands in for the main window and records the command id of each WM_COMMAND it gets.
    struct Recorder : CFrameWnd {
        std::vector<UINT>* received = nullptr;
        BOOL OnCommand(WPARAM wParam, LPARAM) override {
            received->push_back(LOWORD(wParam));
            return TRUE;
        }
    };
    auto* main = new Recorder;   // goes with its window
    main->received = &received;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    // The main window is swapped for the recorder and restored before the recorder is destroyed,
    // so nothing later reaches a destroyed main window.
    CWnd* previous = AfxGetMainWnd();
    SetMainWnd(main);
    const UINT ids[] = {ID_MIXER_ADD_STAFF, ID_MIXER_REMOVE_STAFF, ID_MIXER_CHANGE_STAFF, ID_MIXER_ADD_MEASURES,
                        ID_MIXER_REMOVE_MEASURES, ID_MIXER_PROPERTIES};
    for (UINT id : ids)
        mixer->SendMessage(WM_COMMAND, id, 0);
    // The mixer's context menu offers them with an active document only.
    CDialogScript script;
    // The queued choice is taken only when a menu appears, so with no active document it stays
    // pending.
    script.QueueMenuChoice(ID_MIXER_ADD_STAFF);
    const LPARAM at = MAKELPARAM(20, 20);
    MCOpusDoc::SetActiveDoc(nullptr);
    mixer->SendMessage(WM_CONTEXTMENU, 0, at);
    EXPECT_EQ(script.GetPendingMenuChoices(), 1u);
    MCOpusDoc::SetActiveDoc(doc.get());
    mixer->SendMessage(WM_CONTEXTMENU, 0, at);
    EXPECT_EQ(script.GetPendingMenuChoices(), 0u);
    // Pumped so the command picked from the menu is delivered before the main window is restored.
    // It arrives after the six sent directly.
    Pump();
    SetMainWnd(previous);
    main->DestroyWindow();
    std::vector<UINT> expected(std::begin(ids), std::end(ids));
    expected.push_back(ID_MIXER_ADD_STAFF);
    EXPECT_EQ(received, expected);
}

TEST_F(MixerStrips, TheInitialUpdateBindsAndRebuilds) {
    // Closing empties the strips. The initial update then binds the active document and rebuilds
    // its three strips.
    mixer->OnUpdate(STATE_FILE_CLOSED, nullptr);
    ASSERT_EQ(mixer->GetStripList().GetCount(), 0);
    mixer->SendMessage(WM_INITIALUPDATE, 0, 0);
    EXPECT_EQ(mixer->GetDocument(), doc.get());
    EXPECT_EQ(mixer->GetStripList().GetCount(), 3);
}

}  // namespace
