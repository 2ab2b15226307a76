// The mixer's track strips: the fader's volume both ways, the buttons and the
// menu sending track states, clicks sending selections, the meter's colour and
// the mode button following the track, states coming back moving the
// controls, and the row of strips with its scroll bar.
// Before any Qt header: the model's headers name parameters "slots".
#include "tests/interface/document/doc_support.h"
#include "tests/interface/controls/control_support.h"

#include "mixer/levelmeter.h"
#include "mixer/mixerwnd.h"
#include "mixer/trackstrip.h"

#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "sequencer/enginestates.h"
#include "sequencer/sequence.h"
#include "sequencer/trackperformer.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/uiresources.h"
#include "platform/ui/winthread.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A track state the strips sent.
struct SentTrack {
    unsigned code;
    int track;
    int value;
    bool operator==(const SentTrack&) const = default;
};

// The program's main window as far as the strips reach it: states applied to
// no performance arrive here, and so do the commands sent on.
class CLogFrame : public CFrameWnd {
public:
    std::vector<SentTrack> sent;
    std::vector<UINT> commands;
    afx_msg LRESULT OnStateMsg(WPARAM, LPARAM lParam) {
        if (auto* track = dynamic_cast<SCTrack*>(reinterpret_cast<SCBase*>(lParam)))
            sent.push_back({track->GetCode(), track->GetTrack(), track->GetValue()});
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogFrame, CFrameWnd)
    ON_MESSAGE(WM_MCSTATEMGR, &CLogFrame::OnStateMsg)
END_MESSAGE_MAP()

class StripTest : public ::testing::Test, protected doc_support::DocumentParts {
protected:
    void SetUp() override {
        NewPiece();
        MakeStaves(3);
        MCOpusDoc::SetActiveDoc(doc.get());
        frame = new CLogFrame;   // goes with its window
        ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
        frame->ShowWindow(SW_SHOW);
        SetMainWnd(frame);
        ASSERT_TRUE(client.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 500), frame, 1));
        mixer = new CMixerWnd(frame, &client);   // goes with its window; binds the document
        ASSERT_EQ(mixer->GetSequence(), doc->GetSequence());
        frame->ShowControlBar(mixer, TRUE, FALSE);
        // The list is 4 * 66 + 4 = 268 pixels wide and 117 + 20 = 137 high, so only about four
        // strips fit across and the twenty-strip tests below must scroll.
        ASSERT_TRUE(list.CreateList(mixer, CRect(5, 5, 5 + 4 * kStrip.cx + 4, 5 + kStrip.cy + 20), 7001));
        list.SetStripSize(kStrip);
        doc->GetBaseEvent()->AddStateHandler(&StripTest::OnState, this);
    }
    // TearDown undoes SetUp in reverse order: the state handler goes first, then the strips, then
    // the list's window, and the frame stops being the main window before it is destroyed.
    void TearDown() override {
        doc->GetBaseEvent()->RemoveStateHandler(&StripTest::OnState, this);
        list.RemoveAll();
        list.DestroyWindow();
        SetMainWnd(nullptr);
        frame->DestroyWindow();
    }

    // Only the staves still lacking are added, so calling this with a count at or below the
    // present number does nothing. A single CCAddTrack adds all of them from position 0 and must
    // report 1 from Apply.
    void MakeStaves(int count) {
        const int missing = count - static_cast<int>(Staves().size());
        if (missing <= 0)
            return;
        doc->GetSequence()->GetConductor()->GetMaxTrackNumber(TRACK_STAFF);
        auto* add = new CCAddTrack;
        add->AddMidiTrack(0, missing);
        // Synchronous, so the staves already exist when Apply returns; MakeStrips reads them
        // straight afterwards.
        add->SetSynchronous(1);
        ASSERT_EQ(add->Apply(doc->GetBaseEvent()), 1);
    }
    // Tests index strips and staves by this order, so strip i is compared against staves[i].
    std::vector<ECBase*> Staves() { return doc_support::FindEvents(doc->GetBaseEvent(), ET_STAFF); }
    // `count` strips bound to tracks 1 .. count and the staves in order.
    void MakeStrips(int count) {
        // SetCount makes the strips first; any strip past the last staff gets a null staff. With
        // SetUp's three staves, MakeStrips(3) binds strip 0 to track 1 and staves[0], and so on up
        // to strip 2.
        list.SetCount(count);
        const std::vector<ECBase*> staves = Staves();
        for (int i = 0; i < count; ++i)
            list.GetStrip(i)->SetTrack(i + 1, i < static_cast<int>(staves.size()) ? staves[i] : nullptr);
    }

    // The mixer lets its sequence go: what the strips send then reaches the
    // main window alone, without the sequence's answers.
    void Unbind() {
        // A file-closed update with no data makes the mixer release its sequence, and the list
        // must see it too. Because this is an ASSERT inside a void helper, a failure ends only the
        // helper and not the calling test.
        mixer->OnUpdate(STATE_FILE_CLOSED, nullptr);
        ASSERT_EQ(list.GetSequence(), nullptr);
    }
    std::vector<SentTrack>& Sent() { return frame->sent; }
    // A click as the user makes it: the button shows pressed before it is let go.
    static void Click(CWnd& button) {
        // The press, the forced paint and the release come in that order, so the button goes
        // through its pressed look as it would under a real click. processEvents then runs
        // whatever the release posted.
        QTest::mousePress(button.GetWidget(), Qt::LeftButton);
        button.GetWidget()->grab();   // drawn pressed
        QTest::mouseRelease(button.GetWidget(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // data is the posted SCBase and user is the fixture passed at registration. Only volume track
    // states and selection states are recorded; anything else falls through, and the handler
    // always returns 0.
    static int OnState(ECBase*, int, void* data, void* user) {
        auto* self = static_cast<StripTest*>(user);
        auto* base = static_cast<SCBase*>(data);
        if (auto* track = dynamic_cast<SCTrack*>(base); track && track->GetCode() == STATE_TRACK_VOLUME)
            self->volumes.push_back({track->GetCode(), track->GetTrack(), track->GetValue()});
        if (auto* selection = dynamic_cast<SCSelection*>(base)) {
            std::vector<ECBase*> events;
            // Only selection list 0 is read, and its events are copied in list order so they can
            // be compared directly with entries of Staves().
            MCEventList& list = selection->GetEvents(0);
            for (POSITION pos = list.GetHeadPosition(); pos;)
                events.push_back(list.GetNext(pos));
            self->selections.emplace_back(selection->GetCode(), events);
        }
        return 0;
    }
    // The posted states delivered.
    static void Deliver() {
        // A fixed five rounds, not a wait until the queue is empty, so a state posted while an
        // earlier one is being handled still arrives.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    DCsqTrack* TrackData(int track) {
        // Looks up the sequence's data for a staff-type track by number; it can be null, which is
        // why callers assert on it before use.
        return DCsqTrack::GetTrackData(static_cast<unsigned>(track), TT_STAFF, doc->GetSequence());
    }
    // A command of the strip's menu, as the menu posts it.
    void Command(CMixerTrackView* strip, UINT id) {
        // SendMessage reaches the strip at once; Deliver then lets any states or commands it
        // posted arrive before the test checks them.
        strip->SendMessage(WM_COMMAND, id, 0);
        Deliver();
    }

    // Every strip is this size, so positions and extents below are multiples of 66; for example,
    // twenty strips are 1320 pixels wide.
    static constexpr CSize kStrip{66, 117};
    // As a member it exists before SetUp runs and is released only after TearDown.
    control_test::SharedPaletteScope palette;
    CLogFrame* frame = nullptr;
    CWnd client;
    CMixerWnd* mixer = nullptr;
    // A member whose window is created in SetUp inside the mixer and destroyed in TearDown before
    // the frame.
    CTrackStripList list;
    std::vector<SentTrack> volumes;   // 3405 as the document's performance got them
    // One entry per selection state: its code and the events of list 0, in the order they arrived.
    std::vector<std::pair<unsigned, std::vector<ECBase*>>> selections;
};

TEST_F(StripTest, TheFaderShowsAVolumeAndGivesItBack) {
    MakeStrips(1);
    CMixerTrackView* strip = list.GetStrip(0);
    EXPECT_DOUBLE_EQ(strip->GetSlider().GetValue(), 0.75);   // a new strip
    EXPECT_EQ(strip->GetName(), "Track 1");
    // The fader runs opposite to the volume: value = 1 - volume / 127, so 127 sits at 0.0 and 0 at
    // 1.0. For example, 100 gives 1 - 100/127 ≈ 0.2126. Out-of-range input is clamped to 0..127
    // first, so 200 becomes 127 (0.0) and -5 becomes 0 (1.0).
    const struct { int shown; double value; int volume; } cases[] = {
        {127, 0.0, 127},
        {0, 1.0, 0},
        {100, 1.0 - 100.0 / 127, 100},
        {64, 1.0 - 64.0 / 127, 64},
        {200, 0.0, 127},                // clamped
        {-5, 1.0, 0},
    };
    for (const auto& c : cases) {
        strip->SetVolume(c.shown);
        EXPECT_DOUBLE_EQ(strip->GetSlider().GetValue(), c.value) << c.shown;
        EXPECT_EQ(strip->GetVolume(), c.volume) << c.shown;
    }
    // Only the document's state handler fills volumes, so this checks that SetVolume moves the
    // control without posting anything.
    EXPECT_TRUE(volumes.empty());   // showing sends nothing
}

// Dragging from the middle to above the top pins the volume at 127. Every state sent along the way
// names track 2, the track bound to strip index 1, and the sequence's gain for volume 127 is
// expected to be 1.27.
TEST_F(StripTest, DraggingTheFaderSendsTheVolumeAndTheSequenceTakesIt) {
    MakeStrips(2);
    CMixerTrackView* strip = list.GetStrip(1);
    strip->SetVolume(100);
    QWidget* fader = strip->GetSlider().GetWidget();
    const QPoint middle = fader->rect().center();
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(fader, QPoint(middle.x(), 0));
    QTest::mouseMove(fader, QPoint(middle.x(), -50));   // past the top
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(middle.x(), -50));
    // The volume states are posted, so volumes stays empty until Deliver has run.
    Deliver();
    ASSERT_FALSE(volumes.empty());
    for (const SentTrack& s : volumes)
        EXPECT_EQ(s.track, 2);
    EXPECT_EQ(volumes.back().value, 127);
    EXPECT_EQ(strip->GetVolume(), 127);
    ASSERT_NE(TrackData(2), nullptr);
    EXPECT_FLOAT_EQ(TrackData(2)->GetTrackGain(), 1.27f);
}

TEST_F(StripTest, ButtonsAndMenuCommandsSendTrackStates) {
    MakeStrips(3);
    // After Unbind the clicks' states land in the frame's log. Each click turns its state on
    // (value 1) for track 2, and the mode click asks for record mode.
    Unbind();
    CMixerTrackView* second = list.GetStrip(1);
    Click(second->GetTrackState().GetMuteButton());
    Click(second->GetTrackState().GetSoloButton());
    Click(second->GetTrackState().GetModeButton());
    Deliver();
    EXPECT_EQ(Sent(), (std::vector<SentTrack>{{STATE_TRACK_MUTE, 2, 1}, {STATE_TRACK_SOLO, 2, 1},
                                            {STATE_TRACK_RECORD, 2, 1}}));
    // The mode button stays as the track is until the sequence answers.
    EXPECT_EQ(second->GetTrackState().GetModeButton().GetButtonState(), 1);
    Sent().clear();
    const struct {
        UINT command;
        std::vector<SentTrack> sent;
    } cases[] = {
        {ID_TRACK_MUTE, {{STATE_TRACK_MUTE, 2, 0}}},   // the button is down: up
        {ID_TRACK_SOLO, {{STATE_TRACK_SOLO, 2, 0}}},
        {ID_TRACK_MUTE_ALL, {{STATE_TRACK_MUTE, 1, 1}, {STATE_TRACK_MUTE, 2, 1}, {STATE_TRACK_MUTE, 3, 1}}},
        {ID_TRACK_SOLO_ALL, {{STATE_TRACK_SOLO, 1, 1}, {STATE_TRACK_SOLO, 2, 1}, {STATE_TRACK_SOLO, 3, 1}}},
        {ID_TRACK_RESET_ALL, {{STATE_TRACK_MUTE, 1, 0}, {STATE_TRACK_SOLO, 1, 0}, {STATE_TRACK_MUTE, 2, 0},
                              {STATE_TRACK_SOLO, 2, 0}, {STATE_TRACK_MUTE, 3, 0}, {STATE_TRACK_SOLO, 3, 0}}},
    };
    // Mute and solo are set down again before each command, so the single-track commands send 0.
    // The "all" commands send one state per strip in strip order, tracks 1 to 3, and reset sends
    // mute then solo for each track, all at 0.
    for (const auto& c : cases) {
        // Put the buttons back as the clicks left them.
        second->GetTrackState().SetMuted(1);
        second->GetTrackState().SetSoloed(1);
        Command(second, c.command);
        EXPECT_EQ(Sent(), c.sent) << c.command;
        Sent().clear();
    }
}

TEST_F(StripTest, TheMenuIsCheckedFromTheButtonsAndForwardsStaffCommands) {
    MakeStrips(1);
    Unbind();
    CMixerTrackView* strip = list.GetStrip(0);
    std::unique_ptr<CMenu> menu = LoadMenu(IDR_MIXER_TRACK_MENU);
    ASSERT_TRUE(menu);
    CMenu* popup = menu->GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Solo-all can still be sent as a command (see the cases above) even though the popup has no
    // item for it; every other command listed here must have an item.
    EXPECT_EQ(popup->GetMenuState(ID_TRACK_SOLO_ALL, MF_BYCOMMAND), CMenu::NO_ITEM);   // no item of its own
    for (UINT id : {ID_TRACK_MUTE, ID_TRACK_SOLO, ID_TRACK_MUTE_ALL, ID_TRACK_RESET_ALL, ID_TRACK_SELECT_ALL,
                    ID_MIXER_ADD_STAFF, ID_MIXER_PROPERTIES})
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND), CMenu::NO_ITEM) << id;

    // The menu shown: a script chooses "&Mute" while the mute button is down.
    strip->GetTrackState().SetMuted(1);
    CDialogScript script;
    script.QueueMenuChoice(ID_TRACK_MUTE);
    // wParam names the strip's own window and lParam packs the point (10, 10). The queued script
    // answers the menu, so the call returns without a user, and the checked mute item sends 0 for
    // track 1.
    strip->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(strip->GetSafeHwnd()), MAKELPARAM(10, 10));
    Deliver();
    EXPECT_EQ(Sent(), (std::vector<SentTrack>{{STATE_TRACK_MUTE, 1, 0}}));
    // The strip does not handle these staff, measure and properties commands; each one is passed
    // on to the frame, whose OnCommand logs its id.
    for (UINT id : {ID_MIXER_ADD_STAFF, ID_MIXER_REMOVE_STAFF, ID_MIXER_CHANGE_STAFF, ID_MIXER_ADD_MEASURES,
                    ID_MIXER_REMOVE_MEASURES, ID_MIXER_PROPERTIES})
        Command(strip, id);
    // Six commands were sent, so six ids must be logged in the same order.
    EXPECT_EQ(frame->commands, (std::vector<UINT>{39132, 39133, 39134, 39135, 39136, 39111}));
}

TEST_F(StripTest, ClicksReplaceOrAddToTheSelection) {
    MakeStrips(3);
    const std::vector<ECBase*> staves = Staves();
    // A plain click replaces the selection with that strip's staff, and a Control-click adds its
    // staff, so two separate selection states arrive.
    QTest::mouseClick(list.GetStrip(0)->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseClick(list.GetStrip(2)->GetWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    Deliver();
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[0], (std::pair<unsigned, std::vector<ECBase*>>{STATE_SELECTION_REPLACE, {staves[0]}}));
    EXPECT_EQ(selections[1], (std::pair<unsigned, std::vector<ECBase*>>{STATE_SELECTION_ADD, {staves[2]}}));

    selections.clear();
    // Select-all from any strip replaces the selection with all three staves in a single state.
    Command(list.GetStrip(1), ID_TRACK_SELECT_ALL);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].first, STATE_SELECTION_REPLACE);
    EXPECT_EQ(selections[0].second.size(), 3u);

    // No document: a click and "Select All Tracks" change nothing.
    selections.clear();
    // The handler is still registered on doc, so any selection the strips did send would still be
    // recorded here.
    MCOpusDoc::SetActiveDoc(nullptr);
    QTest::mouseClick(list.GetStrip(0)->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Command(list.GetStrip(1), ID_TRACK_SELECT_ALL);
    EXPECT_TRUE(selections.empty());
}

TEST_F(StripTest, TheDocumentsSelectedStavesMarkTheirStrips) {
    MakeStrips(3);
    const std::vector<ECBase*> staves = Staves();
    // MarkSelection recomputes every strip's mark from selection 0 on each call, so the second
    // call below unmarks strip 1 as well as marking strips 0 and 2.
    SCSelection& selection = doc->GetSelection(0);
    selection.ClearSelection();
    selection.AddToSelection(staves[1]);
    list.MarkSelection(doc.get());
    EXPECT_EQ(std::vector<int>({list.GetStrip(0)->IsMarked(), list.GetStrip(1)->IsMarked(),
                                list.GetStrip(2)->IsMarked()}),
              std::vector<int>({0, 1, 0}));
    selection.ClearSelection();
    selection.AddToSelection(staves[0]);
    selection.AddToSelection(staves[2]);
    list.MarkSelection(doc.get());
    EXPECT_EQ(std::vector<int>({list.GetStrip(0)->IsMarked(), list.GetStrip(1)->IsMarked(),
                                list.GetStrip(2)->IsMarked()}),
              std::vector<int>({1, 0, 1}));
    // A null document leaves the marks from the last call in place, so strip 0 is still marked.
    list.MarkSelection(nullptr);   // no document: as it was
    EXPECT_TRUE(list.GetStrip(0)->IsMarked());
}

TEST_F(StripTest, TheMeterAndTheModeButtonFollowTheTrack) {
    MakeStrips(1);
    CMixerTrackView* strip = list.GetStrip(0);
    CTrackState& state = strip->GetTrackState();
    // Record mode decides the colour and the faces whatever the active state is. The mode button
    // is unlit (0) only when the strip is playing and inactive. The last case goes back to playing
    // after record mode, to check that the controls return.
    const struct { int record, active; COLORREF colour; const char* faces; int lit; } cases[] = {
        {0, 1, 65280, "PLAY", 1},
        {0, 0, 8224125, "PLAY", 0},
        {1, 0, 255, "RECORD", 1},     // record mode whatever the active state
        {1, 1, 255, "RECORD", 1},
        {0, 1, 65280, "PLAY", 1},
    };
    for (const auto& c : cases) {
        strip->SetRecordMode(c.record);
        strip->SetActive(c.active);
        EXPECT_EQ(strip->GetMeter().GetLitColour(), c.colour) << c.record << c.active;
        EXPECT_EQ(state.GetModeFaces(), c.faces) << c.record << c.active;
        EXPECT_EQ(state.GetModeButton().GetButtonState(), c.lit) << c.record << c.active;
        // The mode button keeps two bitmaps in every mode; only its faces and lit state change.
        EXPECT_EQ(state.GetModeButton().GetBitmapCount(), 2) << c.record << c.active;
    }
}

TEST_F(StripTest, TheThreeButtonsSitAtTheirPlaces) {
    MakeStrips(1);
    CTrackState& state = list.GetStrip(0)->GetTrackState();
    const struct { MCButton* button; CRect place; MCStateButton::Style style; } cases[] = {
        {&state.GetMuteButton(), {3, 1, 14, 11}, MCStateButton::STYLE_TOGGLE},
        {&state.GetSoloButton(), {18, 1, 25, 11}, MCStateButton::STYLE_TOGGLE},
        {&state.GetModeButton(), {33, 1, 44, 11}, MCStateButton::STYLE_MULTI},
    };
    for (const auto& c : cases) {
        const QRect geometry = c.button->GetWidget()->geometry();
        // Qt's right() and bottom() are inclusive, so adding 1 gives CRect's exclusive edges. For
        // example, a mute button spanning 3..13 becomes CRect(3, 1, 14, 11).
        EXPECT_EQ(CRect(geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1), c.place);
        EXPECT_EQ(c.button->GetButtonStyle(), c.style);
        EXPECT_EQ(c.button->GetBitmapCount(), 2);
    }
}

// The tip the pointer resting on `control` in `wnd` shows.
QString TipOver(CWnd& wnd, CWnd& control) {
    QToolTip::hideText();
    const QPoint point = control.GetWidget()->geometry().center();
    QHelpEvent event(QEvent::ToolTip, point, wnd.GetWidget()->mapToGlobal(point));
    QApplication::sendEvent(wnd.GetWidget(), &event);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

TEST_F(StripTest, TipsAreTheFirstLinesOfTheControlsStrings) {
    MakeStrips(1);
    CMixerTrackView* strip = list.GetStrip(0);
    CTrackState& state = strip->GetTrackState();
    // Each control is paired with the window that holds it: the slider with the strip, and the
    // buttons with the track-state panel.
    EXPECT_EQ(TipOver(*strip, strip->GetSlider()), "Change volume");
    EXPECT_EQ(TipOver(state, state.GetMuteButton()), "Mute this track");
    EXPECT_EQ(TipOver(state, state.GetSoloButton()), "Solo this track");
    EXPECT_EQ(TipOver(state, state.GetModeButton()), "Toggle play/record mode");
}

TEST_F(StripTest, TrackStatesComingBackMoveTheControls) {
    MakeStrips(3);
    // Builds a track state of staff type unless told otherwise. The test owns it and passes only
    // the raw pointer to the list.
    const auto state = [](unsigned code, int track, int value, int kind = TT_STAFF) {
        auto s = std::make_unique<SCTrack>(code);
        s->SetTrack(track);
        s->SetTrackType(kind);
        s->SetValue(value);
        return s;
    };
    list.OnTrackState(STATE_TRACK_MUTE, state(STATE_TRACK_MUTE, 1, 1).get());
    list.OnTrackState(STATE_TRACK_SOLO, state(STATE_TRACK_SOLO, 3, 1).get());
    list.OnTrackState(STATE_TRACK_VOLUME, state(STATE_TRACK_VOLUME, 2, 127).get());
    EXPECT_EQ(list.GetStrip(0)->GetTrackState().GetMuteState(), 1);
    EXPECT_EQ(list.GetStrip(2)->GetTrackState().GetSoloState(), 1);
    EXPECT_EQ(list.GetStrip(1)->GetVolume(), 127);

    // An active state carries lists of tracks going off and coming on instead of a single track.
    // Track 2 is in both lists and ends green, so the on list is applied after the off list; track
    // 40 has no strip and is skipped.
    auto active = state(STATE_TRACK_ACTIVE, 0, 0);
    active->AddOffTrack(1);
    active->AddOffTrack(2);
    active->AddOnTrack(2);   // off, then on
    active->AddOnTrack(40);  // no such strip
    list.OnTrackState(STATE_TRACK_ACTIVE, active.get());
    EXPECT_EQ(list.GetStrip(0)->GetMeter().GetLitColour(), METER_GREY);
    EXPECT_EQ(list.GetStrip(1)->GetMeter().GetLitColour(), METER_GREEN);
    auto recording = state(STATE_TRACK_RECORDING, 0, 0);
    recording->AddOnTrack(3);
    list.OnTrackState(STATE_TRACK_RECORDING, recording.get());
    EXPECT_EQ(list.GetStrip(2)->GetMeter().GetLitColour(), METER_RED);
    EXPECT_EQ(list.GetStrip(2)->GetTrackState().GetModeFaces(), "RECORD");

    // A track beyond the strips, or a wave track, changes nothing.
    list.OnTrackState(STATE_TRACK_VOLUME, state(STATE_TRACK_VOLUME, 40, 0).get());
    list.OnTrackState(STATE_TRACK_VOLUME, state(STATE_TRACK_VOLUME, 2, 0, TT_WAVE).get());
    list.OnTrackState(STATE_TRACK_MUTE, state(STATE_TRACK_MUTE, 2, 1, TT_WAVE).get());
    EXPECT_EQ(list.GetStrip(1)->GetVolume(), 127);
    EXPECT_EQ(list.GetStrip(1)->GetTrackState().GetMuteState(), 0);
    // Moving the controls from incoming states must not send a volume back to the document.
    EXPECT_TRUE(volumes.empty());   // nothing sent back
}

TEST_F(StripTest, StripsAreAddedAndRemovedAtTheEnd) {
    // The strips sit side by side at x = i * 66, and the extent is count * 66 by 117. Indices
    // outside 0..count-1 give null.
    list.SetCount(3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetExtent(), CRect(0, 0, 3 * kStrip.cx, kStrip.cy));
    for (int i = 0; i < 3; ++i) {
        CRect place;
        list.GetStrip(i)->GetWindowRect(&place);
        POINT corner{place.left, place.top};
        list.ScreenToClient(&corner);
        EXPECT_EQ(corner.x, i * kStrip.cx) << i;
        EXPECT_EQ(place.Width(), kStrip.cx) << i;
    }
    EXPECT_EQ(list.GetStrip(3), nullptr);
    EXPECT_EQ(list.GetStrip(-1), nullptr);
    const HWND third = list.GetStrip(2)->GetSafeHwnd();
    list.SetCount(2);
    // FromHandle finds nothing for the old handle, so shrinking the count destroyed the last
    // strip's window.
    EXPECT_EQ(CWnd::FromHandle(third), nullptr);   // the window went, and the strip with it
    EXPECT_EQ(list.GetExtent(), CRect(0, 0, 2 * kStrip.cx, kStrip.cy));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetExtent(), CRect(0, 0, 0, 0));
}

TEST_F(StripTest, ScrollingStopsAtEitherEnd) {
    // One line is one strip (66). A page step from 66 lands on 396 = 6 * 66, and page-left comes
    // back to 66, then stops at 0. SB_RIGHT stops at lastPage, the extent minus the client width.
    // Thumb positions run over 0..32767 and are scaled to the extent: 16384 / 32767 * 1320 ≈
    // 660.02 rounds to 660, while 32767 would reach 1320 and is clamped to lastPage.
    list.SetCount(20);
    list.UpdateScrollBar();
    CRect client;
    list.GetClientRect(&client);
    const int lastPage = 20 * kStrip.cx - client.Width();
    const auto scroll = [&](UINT code, int position = 0) {
        // The scroll code goes in the low word and the thumb position in the high word; lParam 0
        // names no scroll-bar control.
        list.SendMessage(WM_HSCROLL, MAKEWPARAM(code, position), 0);
        return list.GetScrollPosition().x;
    };
    const struct { UINT code; int position; int x; } cases[] = {
        {SB_LINELEFT, 0, 0},                    // past the start
        {SB_LINERIGHT, 0, kStrip.cx},
        {SB_PAGERIGHT, 0, 6 * kStrip.cx},
        {SB_PAGELEFT, 0, kStrip.cx},
        {SB_PAGELEFT, 0, 0},
        {SB_RIGHT, 0, lastPage},                // the last full page
        {SB_LINERIGHT, 0, lastPage},
        {SB_ENDSCROLL, 0, lastPage},
        {SB_LEFT, 0, 0},
        {SB_THUMBTRACK, 16384, static_cast<int>(std::lround(16384.0 / 32767 * 20 * kStrip.cx))},
        {SB_THUMBPOSITION, 32767, lastPage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scroll(c.code, c.position), c.x) << c.code << " " << c.position;
    // The strips moved with the scroll position.
    CRect first;
    list.GetStrip(0)->GetWindowRect(&first);
    POINT corner{first.left, first.top};
    list.ScreenToClient(&corner);
    // The strips are shifted by the negative of the scroll position, so the first one starts at
    // -lastPage.
    EXPECT_EQ(corner.x, -lastPage);
}

TEST_F(StripTest, TheScrollBarShowsTheVisiblePart) {
    list.SetCount(20);
    CRect client;
    list.GetClientRect(&client);
    const int extent = 20 * kStrip.cx;
    // The bar uses a fixed range of 0..32767. Its page is client width / extent of that range and
    // its position is scroll / extent of it; for example, 330 of 1320 gives 0.25 * 32767 =
    // 8191.75, which rounds to 8192.
    list.UpdateScrollBar();
    list.ScrollTo(5 * kStrip.cx);
    list.UpdateScrollBar();
    CScrollBar* bar = nullptr;
    // The bar is found among the list widget's children by type; if there were more than one, the
    // last one found would be kept.
    for (QObject* child : list.GetWidget()->children())
        if (CWnd* wnd = CWnd::FromWidget(qobject_cast<QWidget*>(child)); wnd && dynamic_cast<CScrollBar*>(wnd))
            bar = static_cast<CScrollBar*>(wnd);
    ASSERT_NE(bar, nullptr);
    SCROLLINFO info;
    bar->GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 32767);
    EXPECT_EQ(info.nPage, static_cast<UINT>(std::lround(static_cast<double>(client.Width()) / extent * 32767)));
    EXPECT_EQ(info.nPos, static_cast<int>(std::lround(5.0 * kStrip.cx / extent * 32767)));
    // Fewer strips than the client shows: back to the start.
    list.SetCount(2);
    list.UpdateScrollBar();
    EXPECT_EQ(list.GetScrollPosition().x, 0);
    bar->GetScrollInfo(&info, SIF_ALL);
    EXPECT_EQ(info.nPage, 0x8000u);   // capped
}

}  // namespace
