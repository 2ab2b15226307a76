// The Midi Thru and Metronome pages in the device sheet: what each shows with
// nothing stored, what OK writes and applies, the values refused, and thru
// and the test note on the capture devices.
#include "preferences/thrupages.h"

#include "interface/controls/devicepicker.h"
#include "platform/ui/dialog_script.h"
#include "preferences/midipages.h"
#include "sequencer/seqprefs.h"
#include "tests/preferences/devicepages_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using devicepages_support::DevicePagesTest;
using Bytes = std::vector<std::uint8_t>;

// Profile sections that the thru and metronome pages write; Stored and KeysOf read them back.
const char* const kThru = "Sequencer\\Midi\\Thru";
const char* const kMetronome = "Sequencer\\Midi\\Metronome";

// The messages thru echoed since the last clear: (output, bytes).
std::vector<std::pair<int, Bytes>> ThruMessages(const CCaptureBackend& capture) {
    std::vector<std::pair<int, Bytes>> messages;
    // Only records with the thru origin are kept, so a test note or other output sent to the
    // capture backend is not counted as an echo.
    for (const CCaptureBackend::Record& record : capture.GetMidi())
        if (record.origin == PV_ORIGIN_THRU)
            messages.emplace_back(record.device, record.bytes);
    return messages;
}

// The device control may be either a list or a box; -2 is returned when it is neither, which fails
// any test expecting a real index such as 0.
int SelectedDevice(CWnd& page, UINT id) {
    if (auto* list = dynamic_cast<MCDeviceList*>(page.GetDlgItem(id)))
        return list->GetSelectedDevice();
    if (auto* box = dynamic_cast<MCDeviceBox*>(page.GetDlgItem(id)))
        return box->GetSelectedDevice();
    return -2;
}

// ---- Midi Thru -----------------------------------------------------------------------

using MidiThruPage = DevicePagesTest;

TEST_F(MidiThruPage, ShowsTheResolutionInForceWhenNoneIsStored) {
    // Trace: with 240 in force and nothing stored, the page shows "240" and "No change". A stored
    // 96 and 3 are shown as they are. A stored 5000 and 17 fall outside the allowed ranges, so the
    // page shows the 480 in force and "No change".
    const struct { int inForce; int storedPPQ; int storedChannel; const char* ppq; const char* channel; } cases[] = {
        {240, -1, -1, "240", "No change"},
        {480, 96, 3, "96", "3"},
        {480, 5000, 17, "480", "No change"},   // a damaged profile reads as nothing stored
    };
    for (const auto& c : cases) {
        // Set before the page opens, because the page shows the resolution in force only when none
        // is stored.
        MCTime::SetGlobalPPQ(c.inForce);
        if (c.storedPPQ >= 0) {
            SaveIntPreference("Sequencer", "GlobalPPQ", c.storedPPQ);
            SaveIntPreference(kThru, "Channel", c.storedChannel);
        }
        std::string ppq, channel;
        int device = -2;
        bool modified = true;
        RunDevicePage<CPrefsPgMidiThru>([&](CPropertySheet& sheet, CWnd& page) {
            ppq = CDialogScript::GetText(page, IDC_THRU_PPQ);
            channel = CDialogScript::GetText(page, IDC_THRU_CHANNEL);
            device = SelectedDevice(page, IDC_THRU_DEVICE);
            // Loading values into the controls must not enable Apply.
            modified = CanApply(sheet);
        });
        EXPECT_EQ(ppq, c.ppq) << c.inForce;
        EXPECT_EQ(channel, c.channel) << c.inForce;
        EXPECT_EQ(device, 0);
        EXPECT_FALSE(modified) << "a page just loaded is not modified";
    }
}

TEST_F(MidiThruPage, OKStoresTheKeysSetsTheResolutionAndConnectsThru) {
    // Channel index 0 is "No change", so the injected 0x91 is echoed unchanged. Any other channel
    // n replaces the status's low nibble with n - 1: channel 5 gives 0x90 | 4 = 0x94, and channel
    // 16 gives 0x9F.
    const struct { const char* ppq; int channel; int device; std::uint8_t status; } cases[] = {
        {"960", 0, 1, 0x91},    // "No change": the input's own channel
        {"10", 5, 0, 0x94},     // channel 5
        {"1000", 16, 1, 0x9F},  // channel 16
    };
    // Thru is switched on in the device library's flags, so each case's settings are checked by a
    // real echo.
    portavel->m_flags.fetch_or(PV_FLAG_MIDITHRU);
    for (const auto& c : cases) {
        int ppqBeforeClosing = 0;
        bool modified = false;
        const INT_PTR result = RunDevicePage<CPrefsPgMidiThru>([&](CPropertySheet& sheet, CWnd& page) {
            Type(page, IDC_THRU_PPQ, c.ppq);
            CDialogScript::Choose(page, IDC_THRU_CHANNEL, c.channel);
            CDialogScript::Choose(page, IDC_THRU_DEVICE, c.device);
            modified = CanApply(sheet);
            CDialogScript::Click(sheet, ID_APPLY_NOW);
            // Read between Apply and OK, so it shows that Apply already sets the global resolution
            // before the sheet closes.
            ppqBeforeClosing = MCTime::GlobalPPQ;
            CDialogScript::Click(sheet, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(modified);
        EXPECT_EQ(Stored("Sequencer", "GlobalPPQ"), c.ppq);
        EXPECT_EQ(ppqBeforeClosing, std::stoi(c.ppq));
        EXPECT_EQ(Stored(kThru, "Device"), std::to_string(c.device));
        EXPECT_EQ(Stored(kThru, "Channel"), std::to_string(c.channel));

        // Cleared so that only this case's echo is compared; the expected echo goes to the chosen
        // device index.
        capture->Clear();
        capture->InjectMidi(0, {0x91, 60, 100});
        // The echo is produced on the device thread, so it is awaited before the capture is read.
        portavel->WaitForDeviceThread();
        const std::vector<std::pair<int, Bytes>> expected = {{c.device, {c.status, 60, 100}}};
        EXPECT_EQ(ThruMessages(*capture), expected) << c.ppq;
    }
}

TEST_F(MidiThruPage, RefusesAResolutionOutsideTenToAThousand) {
    MCTime::SetGlobalPPQ(480);
    // "9" and "1001" lie just outside 10 to 1000, and an empty box is refused as well.
    for (const char* typed : {"9", "1001", ""}) {
        // Counts the prompts shown; each refused value must show exactly one.
        CPromptScript prompts;
        bool stayed = false;
        const INT_PTR result = RunDevicePage<CPrefsPgMidiThru>([&](CPropertySheet& sheet, CWnd& page) {
            Type(page, IDC_THRU_PPQ, typed);
            CDialogScript::Choose(page, IDC_THRU_CHANNEL, 4);
            CDialogScript::Click(sheet, IDOK);
            // The sheet still has a window after OK, so the refusal kept it open; IDCANCEL comes
            // from the Cancel that follows the script.
            stayed = sheet.GetSafeHwnd() != nullptr;
        });
        EXPECT_EQ(result, IDCANCEL) << typed;
        EXPECT_TRUE(stayed) << typed;
        EXPECT_EQ(prompts.GetCount(), 1u) << typed;
        EXPECT_EQ(MCTime::GlobalPPQ, 480) << typed;
        EXPECT_EQ(Stored("Sequencer", "GlobalPPQ"), "") << typed;
        // The valid channel 4 is not written either: when the resolution is refused, nothing on
        // the page is stored.
        EXPECT_EQ(Stored(kThru, "Channel"), "") << typed;
    }
}

TEST_F(MidiThruPage, TestSoundsANoteOnTheOutputSelectedNow) {
    // The test note uses the output chosen in the control, even though that choice is never saved.
    RunDevicePage<CPrefsPgMidiThru>([&](CPropertySheet&, CWnd& page) {
        CDialogScript::Choose(page, IDC_THRU_DEVICE, 1);
        CDialogScript::Click(page, IDC_PREFS_TEST);
    });   // then Cancel: the choice is not saved
    // The note's release falls 250 clock units after its start, so the clock is advanced that far
    // before the device thread is awaited.
    clock.Advance(250);
    portavel->WaitForDeviceThread();
    const std::vector<CCaptureBackend::Record> midi = capture->GetMidi();
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_EQ(midi[0].device, 1);
    EXPECT_EQ(midi[0].bytes, (Bytes{0x90, 0x45, 0x7F}));
    EXPECT_EQ(midi[1].device, 1);
    // The second message repeats the note with velocity 0, which MIDI treats as a note-off.
    EXPECT_EQ(midi[1].bytes, (Bytes{0x90, 0x45, 0x00}));
    EXPECT_EQ(midi[1].time - midi[0].time, 250u);
    EXPECT_EQ(Stored(kThru, "Device"), "");
}

TEST_F(MidiThruPage, WithoutADeviceLibraryOKStillStoresTheKeys) {
    // With no device library, the Test click has nothing to sound on, but OK must still store the
    // values and set the resolution.
    portavel.reset();
    const INT_PTR result = RunDevicePage<CPrefsPgMidiThru>([&](CPropertySheet& sheet, CWnd& page) {
        Type(page, IDC_THRU_PPQ, "960");
        CDialogScript::Choose(page, IDC_THRU_CHANNEL, 3);
        CDialogScript::Click(page, IDC_PREFS_TEST);   // nothing to sound on
        CDialogScript::Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Stored("Sequencer", "GlobalPPQ"), "960");
    EXPECT_EQ(MCTime::GlobalPPQ, 960);
    EXPECT_EQ(Stored(kThru, "Device"), "0");   // the device read, not "none"
    EXPECT_EQ(Stored(kThru, "Channel"), "3");
}

// ---- Metronome -----------------------------------------------------------------------

using MetronomePage = DevicePagesTest;

TEST_F(MetronomePage, WithNothingStoredShowsAndWritesItsOwnDefaults) {
    std::string pitch1, pitch2, velocity1, velocity2, channel;
    // Started at 2 so that a check box that was never read cannot pass as 0 or 1.
    UINT play = 2, record = 2, midi = 2;
    const INT_PTR result = RunDevicePage<CPrefsPgMetronome>([&](CPropertySheet& sheet, CWnd& page) {
        auto& dialog = static_cast<CDialog&>(page);
        play = dialog.IsDlgButtonChecked(IDC_METRO_PLAY);
        record = dialog.IsDlgButtonChecked(IDC_METRO_RECORD);
        midi = dialog.IsDlgButtonChecked(IDC_METRO_MIDI);
        pitch1 = CDialogScript::GetText(page, IDC_METRO_PITCH1);
        pitch2 = CDialogScript::GetText(page, IDC_METRO_PITCH2);
        velocity1 = CDialogScript::GetText(page, IDC_METRO_VELOCITY1);
        velocity2 = CDialogScript::GetText(page, IDC_METRO_VELOCITY2);
        channel = CDialogScript::GetText(page, IDC_METRO_CHANNEL);
        CDialogScript::Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ((std::vector<UINT>{play, record, midi}), (std::vector<UINT>{0, 1, 1}));
    // Pitches are shown as note names but stored as numbers: C3 is stored as 48 and C2 as 36.
    EXPECT_EQ((std::vector<std::string>{pitch1, pitch2, velocity1, velocity2, channel}),
              (std::vector<std::string>{"C3", "C2", "127", "64", "10"}));

    // The nine keys, in the sequencer's order.
    const std::vector<std::string> keys = {"Play Enable", "Record Enable", "Source", "Pitch 1", "Velocity 1",
                                           "Pitch 2", "Velocity 2", "Device", "Channel"};
    // Compared as a whole, so an extra or missing key fails the test, as does a change of order.
    EXPECT_EQ(KeysOf(kMetronome), keys);
    const std::vector<std::string> values = {"0", "1", "1", "48", "127", "36", "64", "0", "10"};
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Stored(kMetronome, keys[i].c_str()), values[i]) << keys[i];
    // The sequencer now clicks the page's second note, not its own default.
    EXPECT_EQ(MCSeqPreferences::ReadMetronomePreferences().secondaryPulse, 0x40'24'99u);
}

TEST_F(MetronomePage, EachControlMarksThePageAndOKStoresIt) {
    enum Action { CLICK, TYPE, CHOOSE };
    // Each case changes one control away from what the page loads. Clicking Play turns 0 into 1,
    // clicking Record turns 1 into 0, and clicking Speaker stores Source 0. "D#2" is stored as 39,
    // three above C2's 36. Out-of-range values are clamped, so velocity 200 becomes 127 and
    // channel 0 becomes 1.
    const struct { UINT id; Action action; const char* text; int index; const char* key; const char* stored; } cases[] = {
        {IDC_METRO_PLAY, CLICK, "", 0, "Play Enable", "1"},
        {IDC_METRO_RECORD, CLICK, "", 0, "Record Enable", "0"},
        {IDC_METRO_SPEAKER, CLICK, "", 0, "Source", "0"},
        {IDC_METRO_PITCH1, TYPE, "60", 0, "Pitch 1", "60"},
        {IDC_METRO_PITCH2, TYPE, "D#2", 0, "Pitch 2", "39"},
        {IDC_METRO_VELOCITY1, TYPE, "100", 0, "Velocity 1", "100"},
        {IDC_METRO_VELOCITY1, TYPE, "200", 0, "Velocity 1", "127"},   // the nearer end of 0-127
        {IDC_METRO_VELOCITY2, TYPE, "0", 0, "Velocity 2", "0"},
        {IDC_METRO_DEVICE, CHOOSE, "", 1, "Device", "1"},
        {IDC_METRO_CHANNEL, TYPE, "16", 0, "Channel", "16"},
        {IDC_METRO_CHANNEL, TYPE, "0", 0, "Channel", "1"},            // the nearer end of 1-16
    };
    for (const auto& c : cases) {
        bool modified = false;
        const INT_PTR result = RunDevicePage<CPrefsPgMetronome>([&](CPropertySheet& sheet, CWnd& page) {
            if (c.action == CLICK)
                CDialogScript::Click(page, c.id);
            else if (c.action == TYPE)
                Type(page, c.id, c.text);
            else
                CDialogScript::Choose(page, c.id, c.index);
            // Every kind of control, not only the text boxes, must enable Apply.
            modified = CanApply(sheet);
            CDialogScript::Click(sheet, IDOK);
        });
        EXPECT_EQ(result, IDOK) << c.key << " " << c.text;
        EXPECT_TRUE(modified) << c.key << " " << c.text;
        EXPECT_EQ(Stored(kMetronome, c.key), c.stored) << c.key << " " << c.text;
    }
    // Each run loads what the previous OK stored, so earlier changes survive later cases: Play
    // stays on and Source stays 0 when the sequencer reads the profile.
    EXPECT_EQ(MCSeqPreferences::ReadMetronomePreferences().playEnable, 1);
    EXPECT_EQ(MCSeqPreferences::ReadMetronomePreferences().midiSource, 0);
}

}  // namespace
