// The mixer in the whole program (tests/app/mixer_support.h): the strips it
// builds for the open document, the meters fed from playback, the MIDI In
// lamp lit from the input device, the master strip, and how it follows the
// document.
#include "tests/app/mixer_support.h"

#include "mixer/levelmeter.h"
#include "mixer/masterview.h"
#include "model/basiccommands.h"
#include "model/command.h"
#include "model/conductor.h"
#include "model/editstates.h"
#include "model/staff.h"
#include "model/states.h"
#include "interface/inspector/inspector.h"
#include "platform/ui/propsheet.h"
#include "model/eventtypes.h"
#include "model/findactions.h"
#include "model/textmarks.h"

#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

using mixer_support::kBarMs;

// View › Inspector, and the text page's text.
constexpr UINT kViewInspector = 33282;
constexpr int kTextEdit = 13841;
using mixer_support::MixerApp;

class MixerInTheProgram : public MixerApp {
protected:
    CTrackStripList& Strips() { return mixer->GetStripList(); }
    CMixerTrackView* Strip(int index) { return Strips().GetStrip(index); }
    CMixerMasterView& Master() { return *mixer->GetMasterView(); }
    // A track state applied to the document, as the sequence sends it.
    void ApplyTrackState(unsigned code, int track, int type, int value, bool on = true) {
        auto* state = new SCTrack(code);   // the state manager owns it
        state->SetTrack(track);
        state->SetTrackType(type);
        state->SetValue(value);
        if (code == STATE_TRACK_ACTIVE || code == STATE_TRACK_RECORDING) {
            if (on)
                state->AddOnTrack(track);
            else
                state->AddOffTrack(track);
        }
        state->SetAsynchronous(0);
        state->Apply(doc->GetBaseEvent());
        Pump();
    }
};

TEST_F(MixerInTheProgram, BuildsAStripPerStaffFromTheOpenDocument) {
    EXPECT_TRUE(mixer->IsWindowVisible());
    EXPECT_EQ(mixer->GetDocument(), doc);
    ASSERT_EQ(Strips().GetCount(), 3);
    const char* names[] = {"Flute", "Track 2", "Bass"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip(i)->GetName(), names[i]) << i;
    }
    EXPECT_TRUE(mixer->IsTimerRunning());
    EXPECT_NE(mixer->GetMonitorTag(), 0);
}

TEST_F(MixerInTheProgram, MetersFollowPlaybackAndGoOutOnStop) {
    Play();
    Run(kBarMs + kBarMs / 2);   // the middle of bar 2, staff 2 silent since its start
    int lit[3] = {0, 0, 0};
    bool masterFollows = true;
    for (int tick = 0; tick < 18; ++tick) {   // to near the end of bar 2
        Tick();
        for (int i = 0; i < 3; ++i)
            lit[i] = std::max(lit[i], Strip(i)->GetMeter().GetLitHeight());
        // Staves 1 and 3 play alike: the master shows their level.
        const float higher = std::max(Strip(0)->GetMeter().GetLevel(), Strip(2)->GetMeter().GetLevel());
        masterFollows = masterFollows && std::abs(Master().GetMeter().GetLevel() - higher) < 1e-5f;
    }
    EXPECT_GT(lit[0], 0);
    EXPECT_EQ(lit[1], 0);
    EXPECT_GT(lit[2], 0);
    EXPECT_TRUE(masterFollows);
    EXPECT_GT(Master().GetMeter().GetLitHeight(), 0);

    Stop();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip(i)->GetMeter().GetLevel(), 0.0f) << i;
        EXPECT_EQ(Strip(i)->GetMeter().GetLitHeight(), 0) << i;
    }
    EXPECT_EQ(Master().GetMeter().GetLevel(), 0.0f);
}

TEST_F(MixerInTheProgram, RecordModeShowsRedAndInactiveGrey) {
    ApplyTrackState(STATE_TRACK_ACTIVE, 2, TT_STAFF, 0, false);
    EXPECT_EQ(Strip(1)->GetMeter().GetLitColour(), METER_GREY);
    ApplyTrackState(STATE_TRACK_RECORDING, 2, TT_STAFF, 0, true);
    EXPECT_EQ(Strip(1)->GetMeter().GetLitColour(), METER_RED);   // whatever the active state
    EXPECT_EQ(Strip(1)->GetTrackState().GetRecordMode(), 1);
    ApplyTrackState(STATE_TRACK_RECORDING, 2, TT_STAFF, 0, false);
    EXPECT_EQ(Strip(1)->GetMeter().GetLitColour(), METER_GREY);
    ApplyTrackState(STATE_TRACK_ACTIVE, 2, TT_STAFF, 0, true);
    EXPECT_EQ(Strip(1)->GetMeter().GetLitColour(), METER_GREEN);
    EXPECT_EQ(Strip(0)->GetMeter().GetLitColour(), METER_GREEN);
}

TEST_F(MixerInTheProgram, InputLightsTheLampOnTheInterfaceThreadUntilTwoTicksPass) {
    MCButton& lamp = Master().GetLamp();
    Tick();
    EXPECT_EQ(lamp.GetButtonState(), 0);
    capture->InjectMidi(0, {0x90, 60, 100});
    Tick();
    EXPECT_EQ(lamp.GetButtonState(), 1);
    // More input keeps it lit; without, it is out within two ticks.
    capture->InjectMidi(0, {0x80, 60, 0});
    Tick();
    EXPECT_EQ(lamp.GetButtonState(), 1);
    Tick();
    Tick();
    EXPECT_EQ(lamp.GetButtonState(), 0);
}

TEST_F(MixerInTheProgram, MasterSpeedPresetPlaysTheSequenceFaster) {
    Click(Master().GetSpeedButton(3));   // "DOUBLE"
    EXPECT_NEAR(doc->GetSequence()->GetPlaybackSpeed(), 2.0, 1e-5);
    // Bar 2's first Flute note, due at 2000 ms of the piece, sounds at 1000 ms.
    const std::size_t from = MidiCount();
    Play();
    Run(kBarMs);
    std::vector<mixer_support::Sent> flute;
    for (const auto& sent : MidiSent(0x90, 0, from))
        if (sent.bytes.size() == 3 && sent.bytes[2] > 0)
            flute.push_back(sent);
    ASSERT_GE(flute.size(), 5u);
    EXPECT_NEAR(static_cast<double>(flute[4].time - flute[0].time), kBarMs / 2.0, 5.0);
}

// The speed is saved with the piece: a preset that changes it modifies the
// document, so File > Close asks to save it, and the file saved has it.
TEST_F(MixerInTheProgram, AMasterSpeedSetIsAskedAboutOnCloseAndSaved) {
    Click(Master().GetSpeedButton(2));   // "NORMAL": the speed it has
    Pump();
    EXPECT_FALSE(doc->IsModified());
    Click(Master().GetSpeedButton(3));   // "DOUBLE"
    Pump();
    ASSERT_NEAR(doc->GetSequence()->GetPlaybackSpeed(), 2.0, 1e-5);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(0);
    Click(Master().GetSpeedButton(3));   // again: nothing changes
    Pump();
    EXPECT_FALSE(doc->IsModified());
    Click(Master().GetSpeedButton(1));   // "HALF"
    Pump();
    EXPECT_TRUE(doc->IsModified());

    // Save the changes? Yes; save in the program's own format? Yes.
    prompts.Answer({IDYES, IDYES});
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    Pump();
    doc = nullptr;
    ASSERT_EQ(prompts.GetCount(), 2u);
    ASSERT_EQ(MCOpusDoc::GetActiveDoc(), nullptr) << "closed";
    doc = dynamic_cast<MCOpusDoc*>(app.OpenDocumentFile(folder.Path("three.mmm").c_str()));
    ASSERT_NE(doc, nullptr) << prompts.GetLast().text;
    Pump();
    EXPECT_NEAR(doc->GetSequence()->GetPlaybackSpeed(), 0.5, 1e-5);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(MixerInTheProgram, ThruSwitchSetsTheFlagAndThePreference) {
    MCButton& thru = Master().GetThruSwitch();
    const int first = thru.GetButtonState();
    EXPECT_EQ(first, (portavel->m_flags & PV_FLAG_MIDITHRU) ? 1 : 0);
    for (int on : {1 - first, first}) {
        Click(thru);
        EXPECT_EQ(thru.GetButtonState(), on);
        EXPECT_EQ(portavel->m_flags & PV_FLAG_MIDITHRU, on ? PV_FLAG_MIDITHRU : 0u);
        EXPECT_EQ(LoadIntPreference("Sequencer\\Midi\\Thru", "Enabled", -1), on);
    }
}

TEST_F(MixerInTheProgram, FollowsTheStavesOfTheDocument) {
    // Three staves added by one command: one rebuild.
    const int rebuilds = mixer->GetRebuildCount();
    auto* add = new CCAddTrack;   // the command manager's once applied
    add->AddMidiTrack(1, 3);
    add->SetSynchronous(1);
    add->Apply(doc->GetBaseEvent());
    Pump();
    EXPECT_EQ(Strips().GetCount(), 6);
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds + 1);

    // Reordered staves rebuild.
    auto* order = new SCEventEdit(STATE_EVENTS_EDITED);
    order->AddItem(doc->GetSequence()->GetConductor(), 107);
    order->SetAsynchronous(0);
    order->Apply(doc->GetBaseEvent());
    Pump();
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds + 2);

    // States for a track beyond the strips or for a wave track change nothing.
    const int volume = Strip(0)->GetVolume();
    ApplyTrackState(STATE_TRACK_VOLUME, 40, TT_STAFF, 20);
    ApplyTrackState(STATE_TRACK_VOLUME, 1, TT_WAVE, 20);
    ApplyTrackState(STATE_TRACK_MUTE, 1, TT_WAVE, 1);
    EXPECT_EQ(Strip(0)->GetVolume(), volume);
    EXPECT_EQ(Strip(0)->GetTrackState().GetMuteState(), 0);
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds + 2);

    // Without a document: no strips, normal speed, no tempo.
    app.CloseAllDocuments(FALSE);
    Pump();
    doc = nullptr;
    EXPECT_EQ(Strips().GetCount(), 0);
    EXPECT_EQ(mixer->GetDocument(), nullptr);
    EXPECT_DOUBLE_EQ(Master().GetSpeedSlider().GetValue(), 0.5);
    EXPECT_EQ(Master().GetTempoText(), "  ");
}

TEST_F(MixerInTheProgram, ATrackNameChangedInTheInspectorRenamesItsStrip) {
    // The staff's name: the text "Flute" in staff 1.
    ACFindEvents texts;
    texts.AddEvtType(ET_TEXT);
    texts.Apply(doc->GetSequence()->GetConductor()->GetTrack(TRACK_STAFF, 1, 0));
    ECBase* name = nullptr;
    for (POSITION pos = texts.GetEvents().GetHeadPosition(); pos;) {
        auto* text = dynamic_cast<ECText*>(texts.GetEvents().GetNext(pos));
        if (text && text->GetText() == "Flute")
            name = text;
    }
    ASSERT_NE(name, nullptr);
    auto* select = new SCSelection(STATE_SELECTION_REPLACE, name);   // the state manager's
    select->Apply(doc->GetBaseEvent());
    Pump();
    frame->SendMessage(WM_COMMAND, kViewInspector, 0);
    Pump();
    CPropertiesWnd* inspector = frame->GetPropertiesWnd();
    ASSERT_NE(inspector, nullptr);
    CPropertyPage* page = nullptr;
    for (int i = 0; i < inspector->GetPageCount() && !page; ++i)
        if (inspector->GetPageTitle(i) == "Text Properties") {
            inspector->GetWidget()->findChild<QTabWidget*>()->setCurrentIndex(i);
            Pump();
            page = inspector->GetPage(i);
        }
    ASSERT_NE(page, nullptr);
    CWnd* text = page->GetDlgItem(kTextEdit);
    ASSERT_NE(text, nullptr);
    const int rebuilds = mixer->GetRebuildCount();
    text->SetFocus();
    QTest::keyClick(text->GetWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text->GetWidget(), "Piccolo");
    Pump();
    inspector->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(Strip(0)->GetName(), "Piccolo");
    EXPECT_EQ(Strip(2)->GetName(), "Bass");
    EXPECT_EQ(mixer->GetRebuildCount(), rebuilds);   // renamed in place
}

// Two documents: what the one in the background does (a track of it muted,
// the document closed) leaves the mixer and the Inspector on the one in
// front; once every document is closed the strips' scroll bar has nothing
// to scroll.
TEST_F(MixerInTheProgram, ABackgroundDocumentLeavesTheActiveOnesStripsAndPagesAlone) {
    MCOpusDoc* background = doc;
    const std::string second = folder.Path("second.mid");
    std::filesystem::copy_file(folder.Path("three.mid"), second);
    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    Pump();
    doc = MCOpusDoc::GetActiveDoc();
    ASSERT_NE(doc, background);
    ASSERT_EQ(mixer->GetDocument(), doc);
    ASSERT_EQ(Strips().GetCount(), 3);

    // A note of the front document in the Inspector.
    ACFindEvents notes;
    notes.AddEvtType(ET_NOTE);
    notes.Apply(doc->GetSequence()->GetConductor()->GetTrack(TRACK_STAFF, 1, 0));
    ASSERT_FALSE(notes.GetEvents().IsEmpty());
    auto* select = new SCSelection(STATE_SELECTION_REPLACE, notes.GetEvents().GetHead());   // the state manager's
    select->Apply(doc->GetBaseEvent());
    Pump();
    frame->SendMessage(WM_COMMAND, kViewInspector, 0);
    Pump();
    CPropertiesWnd* inspector = frame->GetPropertiesWnd();
    ASSERT_NE(inspector, nullptr);
    const int pages = inspector->GetPageCount();
    ASSERT_GT(pages, 0);

    // The background document's first track muted.
    auto* mute = new SCTrack(STATE_TRACK_MUTE);   // the state manager's
    mute->SetTrack(1);
    mute->SetTrackType(TT_STAFF);
    mute->SetValue(1);
    mute->SetAsynchronous(0);
    mute->Apply(background->GetBaseEvent());
    Pump();
    EXPECT_EQ(Strip(0)->GetTrackState().GetMuteState(), 0) << "the front document's strip";

    // The background document closed.
    background->OnCloseDocument();
    Pump();
    EXPECT_EQ(MCOpusDoc::GetActiveDoc(), doc);
    EXPECT_EQ(mixer->GetDocument(), doc);
    EXPECT_EQ(Strips().GetCount(), 3);
    EXPECT_EQ(inspector->GetPageCount(), pages);

    // More strips than the mixer shows, then all closed: no strips, nothing to scroll.
    auto* add = new CCAddTrack;   // the command manager's once applied
    add->AddMidiTrack(1, 20);
    add->SetSynchronous(1);
    add->Apply(doc->GetBaseEvent());
    Pump();
    auto* bar = Strips().GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isEnabled());
    app.CloseAllDocuments(FALSE);
    Pump();
    doc = nullptr;
    EXPECT_EQ(Strips().GetCount(), 0);
    EXPECT_EQ(inspector->GetPageCount(), 0);
    EXPECT_FALSE(bar->isEnabled());
}

}  // namespace
