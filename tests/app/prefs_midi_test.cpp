// The Midi Out and Midi In pages in the whole program: the device sheet
// opened from the View menu, its pages worked by control id, judged from
// the profile's lines and from what the program does then: what playback
// sends to the capture outputs, the recorder's settings, the test note on
// the manual clock, and the two dialogs the pages open.
#include "app/mainbars.h"
#include "interface/controls/checklist.h"
#include "model/preferences.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "preferences/midipages.h"
#include "sequencer/enginestates.h"
#include "sequencer/midirecorder.h"
#include "sequencer/sequence.h"
#include "tests/app/prefsheet_support.h"
#include "tests/support/smf_support.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

namespace {

using prefs_test::PrefsProgram;
using prefs_test::PrefsSheet;
using prefs_test::Pump;
using Bytes = std::vector<std::uint8_t>;

const char* const kPlayFilter = "Sequencer\\Midi\\Play\\Filter";
const char* const kRecord = "Sequencer\\Midi\\Record";
const char* const kRecordFilter = "Sequencer\\Midi\\Record\\Filter";
const char* const kDevice0 = "Sequencer\\Midi\\Play\\Devices\\0";
// A program no start-up sends on its own.
constexpr std::uint8_t kProgram = 41;

class MidiPrefs : public PrefsProgram {
protected:
    void SetUp() override {
        PrefsProgram::SetUp();
        portavel = CPortavel::GetPortavel();
        ASSERT_NE(portavel, nullptr);
        capture = CCaptureBackend::Find(*portavel);
        ASSERT_NE(capture, nullptr);
        ASSERT_TRUE(capture->IsStarted(PV_MIDI, PV_OUTPUT, 0));
    }
    void TearDown() override {
        if (doc && (doc->GetSequence()->GetState() & 0x30)) {
            auto* stop = new SCPerform(STATE_PERFORM_STOP);
            stop->SetAsynchronous(0);
            stop->Apply(doc->GetBaseEvent());
            Run(50);
        }
        PrefsProgram::TearDown();
    }

    // A type 1 file: program 41 then a quarter-note C4 on channel 1.
    std::string WriteProgramFile() {
        smf_support::Track conductor;
        conductor.TimeSignature(0, 4, 2).Tempo(0, 500000).End();
        smf_support::Track notes;
        notes.Program(0, 0, kProgram).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End();
        const smf_support::Bytes bytes = smf_support::File(1, 96).Add(conductor).Add(notes).GetBytes();
        const std::string path = folder.Path("program.mid");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Moves the clock on by `ms` in steps of 5, the devices and the loop keeping up.
    void Run(std::uint64_t ms) {
        for (std::uint64_t done = 0; done < ms; done += 5) {
            clock.Advance(5);
            portavel->WaitForDeviceThread();
            Pump();
        }
    }
    // Plays the open document from the start for a second, then stops it; the
    // messages performed meanwhile.
    std::vector<Bytes> PlayASecond() {
        capture->Clear();
        auto* play = new SCPerform(STATE_PERFORM_PLAY);
        play->SetAsynchronous(0);
        play->Apply(doc->GetBaseEvent());
        Run(1000);
        auto* stop = new SCPerform(STATE_PERFORM_STOP);
        stop->SetAsynchronous(0);
        stop->Apply(doc->GetBaseEvent());
        Run(50);
        std::vector<Bytes> performed;
        for (const auto& record : capture->GetMidi())
            if (record.origin == PV_ORIGIN_PERFORMED)
                performed.push_back(record.bytes);
        return performed;
    }
    static bool HasProgramChange(const std::vector<Bytes>& messages) {
        for (const Bytes& message : messages)
            if (message.size() == 2 && (message[0] & 0xF0) == 0xC0 && message[1] == kProgram)
                return true;
        return false;
    }
    // The messages sent at once to output `device` since the last call: device
    // time and bytes.
    std::vector<std::pair<std::uint64_t, Bytes>> SentAtOnce(int device) {
        portavel->WaitForDeviceThread();
        std::vector<std::pair<std::uint64_t, Bytes>> sent;
        for (const auto& record : capture->GetMidi())
            if (record.origin == PV_ORIGIN_IMMEDIATE && record.device == device)
                sent.emplace_back(record.time, record.bytes);
        capture->Clear();
        return sent;
    }
    // A type 1 file, 96 ticks a quarter at 240 a minute, as a mix a user
    // tunes: program 41 and an opening volume of 60 on channel 1 under a bar
    // of quarter notes whose pan sweeps; channel 2's volume moving from 90 to
    // 30 by eighths under a held note. It all plays within a second.
    std::string WriteMixFile() {
        smf_support::Track conductor;
        conductor.TimeSignature(0, 4, 2).Tempo(0, 250000).End();
        smf_support::Track lead;
        lead.Program(0, 0, kProgram).Controller(0, 0, 7, 60);
        for (int beat = 0; beat < 4; ++beat)
            lead.Controller(0, 0, 10, 20 + beat * 25).NoteOn(0, 0, 60 + beat, 100).NoteOff(96, 0, 60 + beat);
        lead.End();
        smf_support::Track bass;
        bass.Controller(0, 1, 7, 90).NoteOn(0, 1, 36, 100);
        for (int step = 1; step <= 6; ++step)
            bass.Controller(48, 1, 7, 90 - step * 10);
        bass.NoteOff(0, 1, 36).End();
        const smf_support::Bytes bytes = smf_support::File(1, 96).Add(conductor).Add(lead).Add(bass).GetBytes();
        const std::string path = folder.Path("mix.mid");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The controller and program changes of a MIDI file as another reader
    // (midicsv) lists them: (quarter, status, data 1, data 2) in time order,
    // the quarter in 96ths whatever the file's division.
    static std::vector<std::tuple<long, int, int, int>> ReadMixMessages(const std::string& path) {
        QProcess reader;
        reader.start("midicsv", {QString::fromStdString(path)});
        EXPECT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << "midicsv could not read " << path;
        long division = 0;
        std::vector<std::tuple<long, int, int, int>> found;
        for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n')) {
            const QStringList f = line.split(',');
            if (f.size() < 3)
                continue;
            const QString type = f[2].trimmed();
            if (type == "Header" && f.size() >= 6)
                division = f[5].trimmed().toLong();
            else if (type == "Control_c" && f.size() >= 6 && division > 0)
                found.emplace_back(f[1].trimmed().toLong() * 96 / division, 0xB0 | f[3].trimmed().toInt(),
                                   f[4].trimmed().toInt(), f[5].trimmed().toInt());
            else if (type == "Program_c" && f.size() >= 5 && division > 0)
                found.emplace_back(f[1].trimmed().toLong() * 96 / division, 0xC0 | f[3].trimmed().toInt(),
                                   f[4].trimmed().toInt(), 0);
        }
        std::stable_sort(found.begin(), found.end());
        return found;
    }
    static int CountControllers(const std::vector<Bytes>& messages) {
        int count = 0;
        for (const Bytes& message : messages)
            count += message.size() == 3 && (message[0] & 0xF0) == 0xB0 && message[1] < 120;
        return count;
    }

    static MCCheckList& CheckList(PrefsSheet& sheet, int id) { return *dynamic_cast<MCCheckList*>(sheet.Control(id)); }

    CPortavel* portavel = nullptr;
    CCaptureBackend* capture = nullptr;
    MCOpusDoc* doc = nullptr;
};

TEST_F(MidiPrefs, ProgramChangeOffIsStoredAndAFilesProgramChangeNoLongerReachesTheOutput) {
    doc = OpenFile(WriteProgramFile());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(HasProgramChange(PlayASecond()));

    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi Out"), nullptr);
        ASSERT_EQ(sheet.Items(IDC_MIDIPLAY_FILTER)[1], "Program Change");
        CheckList(sheet, IDC_MIDIPLAY_FILTER).ToggleCheck(1);
        sheet.OK();
    }));
    EXPECT_EQ(IniValue(kPlayFilter, "Program Change"), "0");
    EXPECT_EQ(IniValue(kPlayFilter, "Notes"), "1");
    EXPECT_EQ(PrefsStates(doc), 1);
    const std::vector<Bytes> performed = PlayASecond();
    EXPECT_FALSE(HasProgramChange(performed));
    EXPECT_FALSE(performed.empty()) << "the notes still play";
}

// The output port's settings suit the port, not a file: with controllers
// thinned and program changes off, playback sends fewer controllers and no
// program change, while the piece saved as a MIDI file keeps every one.
TEST_F(MidiPrefs, ThinnedAndBlockedTypesReachNoSavedMidiFile) {
    const std::string source = WriteMixFile();
    const auto written = ReadMixMessages(source);
    ASSERT_EQ(written.size(), 13u) << "the fixture as written";
    doc = OpenFile(source);
    ASSERT_NE(doc, nullptr);
    const int played = CountControllers(PlayASecond());
    ASSERT_GE(played, 12) << "the file's twelve controllers played";

    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi Out"), nullptr);
        sheet.SetCheck(IDC_MIDIPLAY_THIN_CONTROLLERS, true);
        CheckList(sheet, IDC_MIDIPLAY_FILTER).ToggleCheck(1);   // Program Change off
        sheet.OK();
    }));
    ASSERT_EQ(IniValue("Sequencer\\Midi\\Play", "Thin Controllers"), "1");
    const std::vector<Bytes> thinned = PlayASecond();
    EXPECT_LT(CountControllers(thinned), played);
    EXPECT_FALSE(HasProgramChange(thinned));

    const std::string saved = folder.Path("saved.mid");
    prompts.Answer(IDNO);   // stay a MIDI file
    ASSERT_TRUE(doc->DoSave(saved.c_str()));
    // Every one of them, at its time (the staves' own bank and program come
    // along at the start).
    const auto kept = ReadMixMessages(saved);
    EXPECT_TRUE(std::includes(kept.begin(), kept.end(), written.begin(), written.end()))
        << testing::PrintToString(kept);
    // The port's settings are back for playback.
    EXPECT_LT(CountControllers(PlayASecond()), played);
}

TEST_F(MidiPrefs, MidiInListsNineKindsKeepsTheStoredSysExAndWritesQuantizationAndSplit) {
    doc = OpenFile(folder.WriteMidiFile("one.mid"));
    ASSERT_NE(doc, nullptr);
    SaveIntPreference(kRecordFilter, "SysEx", 0);
    SaveIntPreference(kRecord, "Quantization Enabled", 1);
    SaveIntPreference(kRecord, "Quantization Mode", 3);
    std::vector<std::string> kinds;
    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi In"), nullptr);
        kinds = sheet.Items(IDC_MIDIRECORD_FILTER);
        EXPECT_TRUE(sheet.IsChecked(IDC_QUANTIZE_STARTS));
        EXPECT_TRUE(sheet.IsChecked(IDC_QUANTIZE_DURATIONS));
        for (int id : {IDC_QUANTIZE_STARTS, IDC_QUANTIZE_DURATIONS, IDC_QUANTIZE_OTHERS})
            sheet.SetCheck(id, false);
        sheet.SetCheck(IDC_SPLIT_CHANNEL, true);
        sheet.OK();
    }));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Notes", "Program Change", "Pitch Bend", "Controllers", "Aftertouch",
                                               "Poly Pressure", "Channel Mode", "SysCommon", "SysRealtime"}));
    EXPECT_EQ(IniValue(kRecordFilter, "SysEx"), "0");
    EXPECT_EQ(IniValue(kRecordFilter, "Notes"), "1");
    EXPECT_EQ(IniValue(kRecord, "Quantization Mode"), "0");
    EXPECT_EQ(IniValue(kRecord, "Quantization Enabled"), "0");
    EXPECT_EQ(IniValue(kRecord, "Split Mode"), "2");
    // The recorder of the open piece took them with the 1600.
    CMidiRecorder* recorder = doc->GetSequence()->GetMidiRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->GetSplitMode(), 2);
    EXPECT_EQ(recorder->GetQuantizeFilter().GetQuantizationMode(), 0u);
}

TEST_F(MidiPrefs, TestPlaysTheNoteOnTheOutputSelectedAndAQuarterSecondLaterEndsIt) {
    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi Out"), nullptr);
        SentAtOnce(0);
        sheet.Click(IDC_PREFS_TEST);
        const std::vector<std::pair<std::uint64_t, Bytes>> on = SentAtOnce(0);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0].second, (Bytes{0x90, 0x45, 0x7F}));
        Run(240);
        EXPECT_TRUE(SentAtOnce(0).empty());
        Run(10);
        const std::vector<std::pair<std::uint64_t, Bytes>> off = SentAtOnce(0);
        ASSERT_EQ(off.size(), 1u);
        EXPECT_EQ(off[0].second, (Bytes{0x90, 0x45, 0x00}));
        EXPECT_EQ(off[0].first - on[0].first, 250u);
    }));   // cancelled
}

TEST_F(MidiPrefs, DevicePropertiesOfTheSynthesizerStoreBothMapsOnOKAndNothingOnCancel) {
    const struct {
        const char* what;
        UINT button;
        const char* instrumentMap;
        const char* drumMap;
    } cases[] = {
        {"cancel", IDCANCEL, "", ""},
        {"OK", IDOK, "General Midi", "General Midi Drums"},
    };
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection(kDevice0);
        std::string name, type, driver;
        bool modified = false;
        ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
            ASSERT_NE(sheet.Show("Midi Out"), nullptr);
            sheet.Choose(IDC_MIDIPLAY_DEVICE, 0);   // the synthesizer
            sheet.Page().SetModified(FALSE);
            CDialogScript::GetActive()->Queue(IDD_DEVICE_PROPS, [&](CWnd& dialog) {
                // Nothing stored: the general maps, each by its own name.
                EXPECT_EQ(CDialogScript::GetText(dialog, IDC_DEVPROPS_INSTRUMENT), "General Midi");
                EXPECT_EQ(CDialogScript::GetText(dialog, IDC_DEVPROPS_DRUMS), "General Midi Drums");
                name = CDialogScript::GetText(dialog, IDC_DEVPROPS_NAME);
                type = CDialogScript::GetText(dialog, IDC_DEVPROPS_TYPE);
                driver = CDialogScript::GetText(dialog, IDC_DEVPROPS_DRIVER);
                auto* instruments = dynamic_cast<CComboBox*>(dialog.GetDlgItem(IDC_DEVPROPS_INSTRUMENT));
                auto* drums = dynamic_cast<CComboBox*>(dialog.GetDlgItem(IDC_DEVPROPS_DRUMS));
                CDialogScript::Choose(dialog, IDC_DEVPROPS_INSTRUMENT, instruments->FindStringExact(-1, "General Midi"));
                CDialogScript::Choose(dialog, IDC_DEVPROPS_DRUMS, drums->FindStringExact(-1, "General Midi Drums"));
                CDialogScript::Click(dialog, static_cast<int>(c.button));
            });
            sheet.Click(IDC_MIDIPLAY_PROPERTIES);
            modified = sheet.Page().IsModified();
        }));   // the sheet itself cancelled
        EXPECT_EQ(name, "Capture Synth") << c.what;
        EXPECT_EQ(type, "Internal Synthesizer") << c.what;
        EXPECT_EQ(driver.rfind("Driver Version ", 0), 0u) << c.what;
        EXPECT_EQ(IniValue(kDevice0, "Instrument Map"), c.instrumentMap) << c.what;
        EXPECT_EQ(IniValue(kDevice0, "Drum Map"), c.drumMap) << c.what;
        EXPECT_EQ(modified, c.button == IDOK) << c.what;
    }
}

TEST_F(MidiPrefs, TheQuantizationDialogConfirmedUnchangedStoresTheValuesItRead) {
    SaveIntPreference(kRecord, "Quantization Division 1", 6);
    SaveIntPreference(kRecord, "Quantization Division 2", 4);
    SaveIntPreference(kRecord, "Quantization Div 2 Enabled", 1);
    SaveIntPreference(kRecord, "Quantization Percent", 75);
    bool modified = false;
    ASSERT_TRUE(RunSheet(PREFS_DEVICES, [&](PrefsSheet& sheet) {
        ASSERT_NE(sheet.Show("Midi In"), nullptr);
        CDialogScript::GetActive()->Queue(IDD_QUANT_SETTINGS, [](CWnd& dialog) {
            EXPECT_EQ(CDialogScript::GetText(dialog, IDC_QUANT_DIVISION1), "6: sixteenth note sextuplets");
            CDialogScript::Click(dialog, IDOK);
        });
        sheet.Click(IDC_QUANTIZE_SETTINGS);
        modified = sheet.Page().IsModified();
    }));   // the sheet itself cancelled: the dialog has stored its own
    EXPECT_TRUE(modified);
    EXPECT_EQ(IniValue(kRecord, "Quantization Division 1"), "6");
    EXPECT_EQ(IniValue(kRecord, "Quantization Division 2"), "4");
    EXPECT_EQ(IniValue(kRecord, "Quantization Div 2 Enabled"), "1");
    EXPECT_EQ(IniValue(kRecord, "Quantization Percent"), "75");
}

}  // namespace
