// The mixer's track strips in the whole program (tests/app/mixer_support.h):
// a fader dragged to its top changes the staff's gain and the device's volume
// at once, a muted strip silences its channel during playback, the strip menu
// resets every track, a mix set is asked about on close and saved, clicks
// select staves and a staff selected elsewhere marks its strip, twenty strips
// scroll no further than their ends, and every score closed while a strip
// holds the focus leaves no strip behind.
#include "tests/app/mixer_support.h"

#include "mixer/trackstrip.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/docmanager.h"
#include "model/appstates.h"
#include "model/basiccommands.h"
#include "model/conductor.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/performance.h"
#include "sequencer/trackperformer.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

using mixer_support::kBarMs;
using mixer_support::kWrittenVolume;
using mixer_support::MixerApp;

constexpr int kControlChange = 0xB0;
constexpr int kNoteOn = 0x90;
// Window › Close All.
constexpr UINT kWindowCloseAll = 39151;

// A track state sent to the document: code, track, value.
using Noted = std::tuple<unsigned, int, int>;

class MixerStrips : public MixerApp {
protected:
    void SetUp() override {
        MixerApp::SetUp();
        if (HasFatalFailure())
            return;
        doc->GetBaseEvent()->AddStateHandler(&MixerStrips::OnState, this);
    }
    void TearDown() override {
        if (doc)
            doc->GetBaseEvent()->RemoveStateHandler(&MixerStrips::OnState, this);
        MixerApp::TearDown();
    }

    CTrackStripList& Strips() { return mixer->GetStripList(); }
    CMixerTrackView* Strip(int index) { return Strips().GetStrip(index); }
    std::vector<ECBase*> Staves() {
        ACFindEvents find;
        find.AddEvtType(ET_STAFF);
        find.Apply(doc->GetBaseEvent());
        std::vector<ECBase*> staves;
        MCEventList& found = find.GetEvents();
        for (POSITION pos = found.GetHeadPosition(); pos;)
            staves.push_back(found.GetNext(pos));
        return staves;
    }
    std::vector<ECBase*> Selected() {
        std::vector<ECBase*> events;
        MCEventList& selected = doc->GetSelection(0).GetEvents(0);
        for (POSITION pos = selected.GetHeadPosition(); pos;)
            events.push_back(selected.GetNext(pos));
        return events;
    }
    std::vector<int> Marks() {
        std::vector<int> marks;
        for (int i = 0; i < Strips().GetCount(); ++i)
            marks.push_back(Strip(i)->IsMarked());
        return marks;
    }
    DCsqTrack* TrackData(int track) {
        return DCsqTrack::GetTrackData(static_cast<unsigned>(track), TT_STAFF, doc->GetSequence());
    }
    // A click as the user makes it: drawn pressed before it is let go.
    void Click(CWnd& button) {
        QTest::mousePress(button.GetWidget(), Qt::LeftButton);
        button.GetWidget()->grab();
        QTest::mouseRelease(button.GetWidget(), Qt::LeftButton);
        Pump();
    }
    // The strip's fader dragged from its middle to past its top.
    void DragFaderToTop(int index) {
        QWidget* fader = Strip(index)->GetSlider().GetWidget();
        const QPoint middle = fader->rect().center();
        QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseMove(fader, QPoint(middle.x(), middle.y() / 2));
        QTest::mouseMove(fader, QPoint(middle.x(), -40));
        QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(middle.x(), -40));
        Pump();
    }
    // The strips' own states (synchronous, as they send them) of these codes.
    std::vector<Noted> NotedOf(std::initializer_list<unsigned> codes) const {
        std::vector<Noted> of;
        for (const Noted& n : noted)
            if (std::find(codes.begin(), codes.end(), std::get<0>(n)) != codes.end())
                of.push_back(n);
        return of;
    }

    static int OnState(ECBase*, int, void* data, void* user) {
        if (auto* track = dynamic_cast<SCTrack*>(static_cast<SCBase*>(data)); track && track->GetTrackType() == TT_STAFF)
            static_cast<MixerStrips*>(user)->noted.emplace_back(track->GetCode(), track->GetTrack(), track->GetValue());
        return 0;
    }

    std::vector<Noted> noted;
};

TEST_F(MixerStrips, TheFaderAtItsTopSetsTheGainAndTheDevicesVolumeAtOnce) {
    ASSERT_EQ(Strips().GetCount(), 3);
    const char* names[] = {"Flute", "Track 2", "Bass"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip(i)->GetName(), names[i]) << i;
        EXPECT_EQ(Strip(i)->GetVolume(), 100) << i;
    }
    // The engine scales the volume the staff last performed: the written one
    // once playback has passed it.
    Play();
    Run(kBarMs / 8);
    Stop();
    const std::size_t before = MidiCount();
    DragFaderToTop(1);

    const std::vector<Noted> volumes = NotedOf({STATE_TRACK_VOLUME});
    ASSERT_FALSE(volumes.empty());
    for (const Noted& n : volumes)
        EXPECT_EQ(std::get<1>(n), 2);
    EXPECT_EQ(std::get<2>(volumes.back()), 127);
    ASSERT_NE(TrackData(2), nullptr);
    EXPECT_FLOAT_EQ(TrackData(2)->GetTrackGain(), 1.27f);
    // At once, the written volume scaled, on the staff's channel.
    const std::vector<mixer_support::Sent> sent = MidiSent(kControlChange, 1, before);
    ASSERT_FALSE(sent.empty());
    const int scaled = std::min(127, static_cast<int>(kWrittenVolume * 1.27f));
    EXPECT_EQ(sent.back().bytes, (std::vector<std::uint8_t>{0xB1, 7, static_cast<std::uint8_t>(scaled)}));
    EXPECT_EQ(Strip(1)->GetVolume(), 127);
    // The other staves kept theirs.
    EXPECT_TRUE(MidiSent(kControlChange, 0, before).empty());
    EXPECT_TRUE(MidiSent(kControlChange, 2, before).empty());
}

TEST_F(MixerStrips, AMutedStripSilencesItsChannelDuringPlayback) {
    ASSERT_EQ(Strips().GetCount(), 3);
    Play();
    Run(kBarMs / 2 + kBarMs / 8);   // between two beats: no note of the beat is under way
    ASSERT_FALSE(MidiSent(kNoteOn, 0).empty());
    Click(Strip(0)->GetTrackState().GetMuteButton());
    EXPECT_EQ(NotedOf({STATE_TRACK_MUTE}).front(), Noted(STATE_TRACK_MUTE, 1, 1));
    EXPECT_EQ(Strip(0)->GetTrackState().GetMuteState(), 1);
    const std::size_t from = MidiCount();
    Run(kBarMs);
    std::vector<mixer_support::Sent> flute = MidiSent(kNoteOn, 0, from);
    flute.erase(std::remove_if(flute.begin(), flute.end(), [](const auto& s) { return s.bytes.size() > 2 && s.bytes[2] == 0; }),
                flute.end());   // a note-on of velocity 0 ends a note
    EXPECT_TRUE(flute.empty());
    EXPECT_FALSE(MidiSent(kNoteOn, 2, from).empty());   // the bass plays on
    EXPECT_FALSE(MidiSent(kNoteOn, 1, from).empty());   // staff 2 in bar 1
    Stop();
}

TEST_F(MixerStrips, ResetAllTracksSendsMuteThenSoloForEachStrip) {
    ASSERT_EQ(Strips().GetCount(), 3);
    Click(Strip(2)->GetTrackState().GetSoloButton());
    ASSERT_EQ(Strip(2)->GetTrackState().GetSoloState(), 1);
    noted.clear();
    CDialogScript script;
    script.QueueMenuChoice(ID_TRACK_RESET_ALL);
    Strip(1)->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Strip(1)->GetSafeHwnd()), MAKELPARAM(20, 20));
    Pump();
    // What the strips sent, in order; the sequence answers only the change.
    const std::vector<Noted> expected = {
        {STATE_TRACK_MUTE, 1, 0}, {STATE_TRACK_SOLO, 1, 0}, {STATE_TRACK_MUTE, 2, 0},
        {STATE_TRACK_SOLO, 2, 0}, {STATE_TRACK_MUTE, 3, 0}, {STATE_TRACK_SOLO, 3, 0},
    };
    std::vector<Noted> sent = NotedOf({STATE_TRACK_MUTE, STATE_TRACK_SOLO});
    // The answer to solo 3 going off arrives just before the request itself.
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Strip(2)->GetTrackState().GetSoloState(), 0);
}

// The mix is saved with the piece: setting it modifies the document, so
// File > Close asks to save it, and the file saved has it.
TEST_F(MixerStrips, ASetMixIsAskedAboutOnCloseAndSaved) {
    ASSERT_EQ(Strips().GetCount(), 3);
    // Every strip reset while nothing is muted or soloed changes nothing.
    CDialogScript script;
    script.QueueMenuChoice(ID_TRACK_RESET_ALL);
    Strip(1)->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Strip(1)->GetSafeHwnd()), MAKELPARAM(20, 20));
    Pump();
    ASSERT_FALSE(NotedOf({STATE_TRACK_MUTE, STATE_TRACK_SOLO}).empty());
    EXPECT_FALSE(doc->IsModified());

    DragFaderToTop(1);
    EXPECT_TRUE(doc->IsModified()) << "the fader";
    doc->SetModifiedFlag(0);
    Click(Strip(0)->GetTrackState().GetMuteButton());
    ASSERT_EQ(Strip(0)->GetTrackState().GetMuteState(), 1);
    EXPECT_TRUE(doc->IsModified()) << "the mute button";

    // Save the changes? Yes; save in the program's own format? Yes.
    doc->GetBaseEvent()->RemoveStateHandler(&MixerStrips::OnState, this);
    prompts.Answer({IDYES, IDYES});
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    Pump();
    doc = nullptr;
    ASSERT_EQ(prompts.GetCount(), 2u);
    ASSERT_EQ(MCOpusDoc::GetActiveDoc(), nullptr) << "closed";

    doc = dynamic_cast<MCOpusDoc*>(app.OpenDocumentFile(folder.Path("three.mmm").c_str()));
    ASSERT_NE(doc, nullptr) << prompts.GetLast().text;
    doc->GetBaseEvent()->AddStateHandler(&MixerStrips::OnState, this);
    Pump();
    ASSERT_NE(TrackData(1), nullptr);
    ASSERT_NE(TrackData(2), nullptr);
    EXPECT_EQ(TrackData(1)->IsMuted(), 1);
    EXPECT_FLOAT_EQ(TrackData(2)->GetTrackGain(), 1.27f);
    EXPECT_EQ(TrackData(3)->IsMuted(), 0);
    EXPECT_FLOAT_EQ(TrackData(3)->GetTrackGain(), 1.0f);
    ASSERT_EQ(Strips().GetCount(), 3);
    EXPECT_EQ(Strip(0)->GetTrackState().GetMuteState(), 1);
    EXPECT_EQ(Strip(1)->GetVolume(), 127);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(MixerStrips, ClicksSelectStavesAndASelectedStaffMarksItsStrip) {
    ASSERT_EQ(Strips().GetCount(), 3);
    const std::vector<ECBase*> staves = Staves();
    ASSERT_EQ(staves.size(), 3u);
    QTest::mouseClick(Strip(0)->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Pump();
    EXPECT_EQ(Selected(), (std::vector<ECBase*>{staves[0]}));
    QTest::mouseClick(Strip(2)->GetWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    Pump();
    EXPECT_EQ(Selected(), (std::vector<ECBase*>{staves[0], staves[2]}));
    EXPECT_EQ(Marks(), (std::vector<int>{1, 0, 1}));

    // A staff selected in the score, as the view selects it.
    (new SCSelection(STATE_SELECTION_REPLACE, staves[1]))->Apply(doc->GetBaseEvent());
    Pump();
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0}));
}

TEST_F(MixerStrips, TwentyStripsScrollNoFurtherThanTheirEnds) {
    auto* add = new CCAddTrack;   // the command manager owns it
    add->AddMidiTrack(0, 17);
    add->SetSynchronous(1);
    ASSERT_EQ(add->Apply(doc->GetBaseEvent()), 1);
    Pump();
    ASSERT_EQ(Strips().GetCount(), 20);
    CRect client;
    Strips().GetClientRect(&client);
    const int width = mixer->GetStripSize().cx;
    const int lastPage = 20 * width - client.Width();
    ASSERT_GT(lastPage, 0);
    const auto scroll = [&](UINT code) {
        Strips().SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
        return Strips().GetScrollPosition().x;
    };
    EXPECT_EQ(scroll(SB_LINELEFT), 0);
    EXPECT_EQ(scroll(SB_PAGERIGHT), std::min(5 * width, lastPage));
    EXPECT_EQ(scroll(SB_RIGHT), lastPage);
    EXPECT_EQ(scroll(SB_LINERIGHT), lastPage);
    EXPECT_EQ(scroll(SB_PAGERIGHT), lastPage);
    EXPECT_EQ(scroll(SB_LEFT), 0);
    EXPECT_EQ(scroll(SB_PAGELEFT), 0);
}

TEST_F(MixerStrips, EveryScoreClosedWhileAStripHoldsTheFocusLeavesNoStripBehind) {
    // A second score opened, then the first brought to the front again: the
    // mixer shows the first score's strips, made before the second score's window.
    const std::string second = folder.Path("second.mid");
    std::filesystem::copy_file(folder.Path("three.mid"), second);
    CMDIChildWnd* first = frame->MDIGetActive();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    Pump();
    ASSERT_NE(mixer->GetDocument(), doc);
    frame->MDIActivate(first);
    Pump();
    ASSERT_EQ(mixer->GetDocument(), doc);
    ASSERT_EQ(Strips().GetCount(), 3);

    // The last strip muted, the score played and stopped: the mute button keeps the focus.
    CWnd& muteButton = Strip(2)->GetTrackState().GetMuteButton();
    muteButton.GetWidget()->setFocus();
    Click(muteButton);
    ASSERT_EQ(Strip(2)->GetTrackState().GetMuteState(), 1);
    ASSERT_TRUE(muteButton.GetWidget()->hasFocus());
    Play();
    Run(kBarMs / 2);
    Stop();
    for (int step = 0; step < 100 && (doc->GetSequence()->GetState() & SEQUENCE_IDLE) != SEQUENCE_IDLE; ++step)
        Run(10);

    // Window › Close All, every question answered Yes. The strips going with
    // the front score move the focus on to the second score's window, which
    // comes to the front while they go.
    prompts.Answer({IDYES, IDYES, IDYES, IDYES});
    CDialogScript dialogs;
    for (int i = 0; i < 4; ++i)
        dialogs.Queue(RUNTIME_CLASS(CWnd), [](CWnd& dialog) { CDialogScript::Click(dialog, IDOK); });
    doc->GetBaseEvent()->RemoveStateHandler(&MixerStrips::OnState, this);
    doc = nullptr;
    frame->SendMessage(WM_COMMAND, kWindowCloseAll, 0);
    Pump();
    EXPECT_EQ(app.GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_EQ(MCOpusDoc::GetActiveDoc(), nullptr);
    EXPECT_EQ(mixer->GetDocument(), nullptr);
    EXPECT_EQ(Strips().GetCount(), 0);
}

}  // namespace
