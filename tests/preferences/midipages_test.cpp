// The Midi Out and Midi In pages in a real device sheet, driven by control
// id: what each control writes on OK, the defaults with nothing stored, the
// test note, the device properties and quantization dialogs, and both pages
// without a device layer.
#include "preferences/midipages.h"

#include "interface/document/pluginrecords.h"
#include "model/preferences.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollctrl.h"
#include "preferences/prefswnd.h"
#include "sequencer/seqprefs.h"
#include "tests/sequencer/engine_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// These sections, with device 0's, are deleted before and after each test so nothing stored leaks
// between tests.
const char* const kPlay = "Sequencer\\Midi\\Play";
const char* const kPlayFilter = "Sequencer\\Midi\\Play\\Filter";
const char* const kRecord = "Sequencer\\Midi\\Record";
const char* const kRecordFilter = "Sequencer\\Midi\\Record\\Filter";
const char* const kDevice1 = "Sequencer\\Midi\\Play\\Devices\\1";
const char* const kSections[] = {kPlay, kPlayFilter, kRecord, kRecordFilter, kDevice1,
                                 "Sequencer\\Midi\\Play\\Devices\\0"};

// A key's text in the profile; "-" when it is absent.
std::string Stored(const char* section, const char* key) {
    return LoadStringPreference(section, key, "-");
}

using Bytes = std::vector<std::uint8_t>;

class MidiPages : public ::testing::Test {
protected:
    MidiPages() {
        // The pages are registered once per process however many fixtures are built.
        static const int registered = InitPrefs();
        (void)registered;
        MCSeqPreferences entriesOn;   // the entries' flags as the program starts them
        for (const char* section : kSections)
            CProfile::Application().DeleteSection(section);
    }
    ~MidiPages() override {
        for (const char* section : kSections)
            CProfile::Application().DeleteSection(section);
        // Also removes the Settings key named by the device category's title, so a later test
        // starts without it.
        CProfile::Application().DeleteKey("Settings", CPrefsWnd::GetCategoryTitle(PREFS_DEVICES));
    }

    // Opens the device sheet on the page of `Page` and runs `action` on it
    // inside the sheet's loop; the action presses the button that ends it
    // (none: Cancel). Answers the sheet's result.
    template <class Page>
    INT_PTR RunPage(const std::function<void(CPrefsWnd& sheet, Page& page)>& action) {
        // The fixture's own script is used, so dialogs queued inside an action (device properties,
        // quantization) share it, and GetShown lists every dialog shown in the test.
        dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& window) {
            auto& sheet = static_cast<CPrefsWnd&>(window);
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                if (sheet.GetPage(i)->IsKindOf(RUNTIME_CLASS(Page))) {
                    sheet.SetActivePage(i);
                    // IsKindOf has matched the page, so the static_cast to `Page` holds.
                    action(sheet, *static_cast<Page*>(sheet.GetPage(i)));
                    return;
                }
            ADD_FAILURE() << "no such page in the sheet";
        });
        return CPrefsWnd(PREFS_DEVICES).DoModal();
    }
    // The control is cast to a list control and handed back as a reference.
    static CListCtrl& Filters(CWnd& page, int id) { return *dynamic_cast<CListCtrl*>(page.GetDlgItem(id)); }
    static std::vector<std::string> Items(CListCtrl& list) {
        std::vector<std::string> items;
        for (int item = 0; item < list.GetItemCount(); ++item)
            items.push_back(list.GetItemText(item, 0));
        return items;
    }
    static int Checked(CDialog& page, int id) {
        // BM_GETCHECK answers 1 for checked and 0 for unchecked.
        return static_cast<int>(page.SendDlgItemMessage(id, BM_GETCHECK, 0, 0));
    }
    // The messages sent at once to MIDI output `device` so far, forgotten after.
    std::vector<std::pair<std::uint64_t, Bytes>> Sent(int device) {
        // Waits for the device thread so sends it has not done yet are recorded; only immediate
        // sends to `device` are kept, and the whole capture is then cleared, so the next call sees
        // newer records only.
        portavel->WaitForDeviceThread();
        std::vector<std::pair<std::uint64_t, Bytes>> sent;
        for (const auto& record : capture->GetMidi())
            if (record.origin == PV_ORIGIN_IMMEDIATE && record.device == device)
                sent.emplace_back(record.time, record.bytes);
        capture->Clear();
        return sent;
    }

    // Members are made in order and destroyed in reverse, so the manual clock exists before the
    // devices open and outlives them.
    CManualClock clock{1000};
    CCaptureBackend* capture = nullptr;
    std::unique_ptr<CPortavel> portavel = engine_support::OpenCapture(capture, false);
    CDialogScript dialogs;
};

// ---- Midi Out ----------------------------------------------------------------------

TEST_F(MidiPages, MidiOutShowsTheTenKindsAndItsDefaultsWithNothingStored) {
    RunPage<CPrefsPgMidiPlay>([](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        CListCtrl& filters = Filters(page, IDC_MIDIPLAY_FILTER);
        EXPECT_EQ(Items(filters), (std::vector<std::string>{"Notes", "Program Change", "Pitch Bend", "Controllers",
                                                            "Aftertouch", "Poly Pressure", "Channel Mode", "SysEx",
                                                            "SysCommon", "SysRealtime"}));
        for (int item = 0; item < filters.GetItemCount(); ++item)
            EXPECT_EQ(dynamic_cast<MCCheckList&>(filters).GetCheck(item), 1) << item;
        for (int id : {IDC_MIDIPLAY_THIN_CONTROLLERS, IDC_MIDIPLAY_THIN_PITCHBEND, IDC_MIDIPLAY_THIN_AFTERTOUCH})
            EXPECT_EQ(Checked(page, id), 0) << id;
        // With nothing stored, output 0 is the selected device.
        EXPECT_EQ(dynamic_cast<CListBox*>(page.GetDlgItem(IDC_MIDIPLAY_DEVICE))->GetCurSel(), 0);
        EXPECT_FALSE(page.IsModified());
        // Loading again lists each kind once.
        page.LoadPrefs();
        EXPECT_EQ(filters.GetItemCount(), 10);
        EXPECT_FALSE(page.IsModified());
    });
}

TEST_F(MidiPages, MidiOutWritesWhatEachControlSets) {
    const struct {
        const char* what;
        std::function<void(CPrefsPgMidiPlay&)> set;
        const char* section;
        const char* key;
        const char* stored;
    } cases[] = {
        {"kind unchecked", [](CPrefsPgMidiPlay& page) {
             // Index 1 is "Program Change", whose key is checked below.
             dynamic_cast<MCCheckList&>(Filters(page, IDC_MIDIPLAY_FILTER)).ToggleCheck(1);
         }, kPlayFilter, "Program Change", "0"},
        {"thin controllers", [](CPrefsPgMidiPlay& page) {
             CDialogScript::Click(page, IDC_MIDIPLAY_THIN_CONTROLLERS);
         }, kPlay, "Thin Controllers", "1"},
        {"thin pitch bend", [](CPrefsPgMidiPlay& page) {
             CDialogScript::Click(page, IDC_MIDIPLAY_THIN_PITCHBEND);
         }, kPlay, "Thin Pitch Bend", "1"},
        {"thin aftertouch", [](CPrefsPgMidiPlay& page) {
             CDialogScript::Click(page, IDC_MIDIPLAY_THIN_AFTERTOUCH);
         }, kPlay, "Thin Aftertouch", "1"},
        {"second output", [](CPrefsPgMidiPlay& page) {
             // The device's list index is what is stored as "Default Device".
             CDialogScript::Choose(page, IDC_MIDIPLAY_DEVICE, 1);
         }, kPlay, "Default Device", "1"},
    };
    for (const auto& c : cases) {
        for (const char* section : kSections)
            CProfile::Application().DeleteSection(section);
        bool modified = false;
        EXPECT_EQ(RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd& sheet, CPrefsPgMidiPlay& page) {
                      c.set(page);
                      modified = page.IsModified();
                      CDialogScript::Click(sheet, IDOK);
                  }),
                  IDOK);
        EXPECT_TRUE(modified) << c.what;
        EXPECT_EQ(Stored(c.section, c.key), c.stored) << c.what;
        // Every other key is written too, as it was shown.
        EXPECT_EQ(Stored(kPlayFilter, "Notes"), "1") << c.what;
        EXPECT_EQ(Stored(kPlayFilter, "SysEx"), "1") << c.what;
    }
    // A stored state is what the next sheet shows.
    RunPage<CPrefsPgMidiPlay>([](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        EXPECT_EQ(dynamic_cast<MCCheckList&>(Filters(page, IDC_MIDIPLAY_FILTER)).GetCheck(1), 1);
        EXPECT_EQ(dynamic_cast<CListBox*>(page.GetDlgItem(IDC_MIDIPLAY_DEVICE))->GetCurSel(), 1);
    });
}

TEST_F(MidiPages, CancelWritesNothing) {
    // No action presses a button, so both sheets end with Cancel and none of the keys may exist.
    RunPage<CPrefsPgMidiPlay>([](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        CDialogScript::Click(page, IDC_MIDIPLAY_THIN_CONTROLLERS);
    });
    RunPage<CPrefsPgMidiRecord>([](CPrefsWnd&, CPrefsPgMidiRecord& page) {
        CDialogScript::Click(page, IDC_SPLIT_DEVICE);
    });
    EXPECT_EQ(Stored(kPlay, "Thin Controllers"), "-");
    EXPECT_EQ(Stored(kPlayFilter, "Notes"), "-");
    EXPECT_EQ(Stored(kRecord, "Split Mode"), "-");
}

TEST_F(MidiPages, TestPlaysANoteOnTheOutputSelectedNowSavedOrNot) {
    RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        // The test sends a note-on with velocity 0x7F at once; advancing the manual clock by 250
        // releases the ending message with velocity 0, stamped 250.
        CDialogScript::Click(page, IDC_PREFS_TEST);
        clock.Advance(250);
        // Device time starts with the library, when nothing had passed.
        EXPECT_EQ(Sent(0), (std::vector<std::pair<std::uint64_t, Bytes>>{{0, {0x90, 0x45, 0x7F}},
                                                                          {250, {0x90, 0x45, 0x00}}}));
        // The selection is not saved, yet the next test note goes to output 1; the sheet is then
        // cancelled, so "Default Device" stays absent.
        CDialogScript::Choose(page, IDC_MIDIPLAY_DEVICE, 1);
        CDialogScript::Click(page, IDC_PREFS_TEST);
        clock.Advance(250);
        EXPECT_EQ(Sent(1).size(), 2u);
        EXPECT_TRUE(Sent(0).empty());
    });   // then Cancel
    EXPECT_EQ(Stored(kPlay, "Default Device"), "-");
}

// A capture backend whose outputs report a driver version and technologies 0-6.
class CTechnologyBackend : public CCaptureBackend {
public:
    CTechnologyBackend() : CCaptureBackend(Layout{1, 7, 0, 0}) {}
    std::vector<CPVDeviceInfo> Enumerate(int kind, int direction) override {
        std::vector<CPVDeviceInfo> devices = CCaptureBackend::Enumerate(kind, direction);
        if (kind == PV_MIDI && direction == PV_OUTPUT)
            for (size_t i = 0; i < devices.size(); ++i) {
                // Output i reports technology i, so the dialog for device i shows technology i;
                // 0x030A is shown as version 3.10, high byte 3 and low byte 0x0A, that is 10.
                devices[i].technology = static_cast<std::uint16_t>(i);
                devices[i].driverVersion = 0x030A;
            }
        return devices;
    }
};

TEST_F(MidiPages, DevicePropertiesShowTheDriverAndTheTypeByTechnology) {
    // The old device layer is destroyed before the new one is made.
    portavel.reset();
    portavel = std::make_unique<CPortavel>(std::make_unique<CTechnologyBackend>());
    portavel->Initialize(1);
    // Indexed by technology; 0 and 6 have no type text.
    const char* const types[] = {"", "Midi Port", "Internal Synthesizer", "Square Wave Synthesizer",
                                 "FM Synthesizer", "Midi Mapper", ""};
    for (int technology = 0; technology < 7; ++technology) {
        CDevicePropsDlg dialog(nullptr);
        std::string name, driver, type, options;
        dialogs.Queue(IDD_DEVICE_PROPS, [&](CWnd& dlg) {
            name = CDialogScript::GetText(dlg, IDC_DEVPROPS_NAME);
            driver = CDialogScript::GetText(dlg, IDC_DEVPROPS_DRIVER);
            type = CDialogScript::GetText(dlg, IDC_DEVPROPS_TYPE);
            options = CDialogScript::GetText(dlg, IDC_DEVPROPS_OPTIONS) + CDialogScript::GetText(dlg, IDC_DEVPROPS_MIDIINFO);
        });
        // The handler presses nothing, so each dialog ends with Cancel.
        EXPECT_EQ(dialog.Run(technology), IDCANCEL);
        EXPECT_FALSE(name.empty()) << technology;
        EXPECT_EQ(driver, "Driver Version 3.10") << technology;
        EXPECT_EQ(type, types[technology]) << technology;
        EXPECT_EQ(options, "") << technology;
    }
    // No record of the device: every line empty.
    CDevicePropsDlg dialog(nullptr);
    // Starts non-empty so a handler that never ran fails the check for empty text.
    std::string lines = "?";
    dialogs.Queue(IDD_DEVICE_PROPS, [&](CWnd& dlg) {
        lines = CDialogScript::GetText(dlg, IDC_DEVPROPS_NAME) + CDialogScript::GetText(dlg, IDC_DEVPROPS_DRIVER) +
                CDialogScript::GetText(dlg, IDC_DEVPROPS_TYPE);
    });
    // Devices are numbered 0 to 6 here, so device 7 has no record.
    dialog.Run(7);
    EXPECT_EQ(lines, "");
}

TEST_F(MidiPages, DevicePropertiesStoreBothMapsAtTheirOwnOKAndMarkThePage) {
    // Device 1 starts with an instrument map stored and no drum map.
    SaveStringPreference(kDevice1, "Instrument Map", "General Midi Drums");
    const struct {
        const char* what;
        UINT button;
        const char* instrumentMap;
        const char* drumMap;
        bool modified;
    } cases[] = {
        {"cancel", IDCANCEL, "General Midi Drums", "-", false},
        {"OK", IDOK, "General Midi", "General Midi Drums", true},
    };
    for (const auto& c : cases) {
        std::string shown;
        bool modified = false;
        RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd&, CPrefsPgMidiPlay& page) {
            CDialogScript::Choose(page, IDC_MIDIPLAY_DEVICE, 1);
            // Clears the mark left by choosing the device, so the value read after the dialog
            // shows only what the dialog did.
            page.SetModified(FALSE);
            // Queued before the click below so the handler is waiting when the dialog opens.
            dialogs.Queue(IDD_DEVICE_PROPS, [&](CWnd& dlg) {
                shown = CDialogScript::GetText(dlg, IDC_DEVPROPS_INSTRUMENT);
                auto* instruments = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_DEVPROPS_INSTRUMENT));
                auto* drums = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_DEVPROPS_DRUMS));
                CDialogScript::Choose(dlg, IDC_DEVPROPS_INSTRUMENT, instruments->FindStringExact(-1, "General Midi"));
                CDialogScript::Choose(dlg, IDC_DEVPROPS_DRUMS, drums->FindStringExact(-1, "General Midi Drums"));
                CDialogScript::Click(dlg, static_cast<int>(c.button));
            });
            CDialogScript::Click(page, IDC_MIDIPLAY_PROPERTIES);
            modified = page.IsModified();
        });   // the sheet itself is cancelled
        EXPECT_EQ(shown, "General Midi Drums") << c.what;
        // OK writes both maps at once although the sheet itself is cancelled; Cancel leaves the
        // stored instrument map and no drum map.
        EXPECT_EQ(Stored(kDevice1, "Instrument Map"), c.instrumentMap) << c.what;
        EXPECT_EQ(Stored(kDevice1, "Drum Map"), c.drumMap) << c.what;
        EXPECT_EQ(modified, c.modified) << c.what;
    }
}

TEST_F(MidiPages, WithoutADeviceLayerOrAnOutputTestAndPropertiesDoNothing) {
    // No output selected: no dialog.
    RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        // A selection of -1 leaves no output chosen.
        dynamic_cast<CListBox*>(page.GetDlgItem(IDC_MIDIPLAY_DEVICE))->SetCurSel(-1);
        CDialogScript::Click(page, IDC_PREFS_TEST);
        CDialogScript::Click(page, IDC_MIDIPLAY_PROPERTIES);
    });
    EXPECT_TRUE(Sent(0).empty());
    // The device layer gone while the page shows its outputs.
    RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd&, CPrefsPgMidiPlay& page) {
        // The device layer is destroyed while the page still lists its outputs; the clicks after
        // it must neither send nor open the properties dialog.
        portavel.reset();
        CDialogScript::Click(page, IDC_PREFS_TEST);
        CDialogScript::Click(page, IDC_MIDIPLAY_PROPERTIES);
    });
    for (UINT shown : dialogs.GetShown())
        EXPECT_NE(shown, static_cast<UINT>(IDD_DEVICE_PROPS));
    // And a page opened without one still loads and saves.
    RunPage<CPrefsPgMidiPlay>([&](CPrefsWnd& sheet, CPrefsPgMidiPlay& page) {
        EXPECT_EQ(Filters(page, IDC_MIDIPLAY_FILTER).GetItemCount(), 10);
        CDialogScript::Click(page, IDC_MIDIPLAY_THIN_AFTERTOUCH);
        CDialogScript::Click(sheet, IDOK);
    });
    EXPECT_EQ(Stored(kPlay, "Thin Aftertouch"), "1");
}

// ---- Midi In -----------------------------------------------------------------------

TEST_F(MidiPages, MidiInListsNineKindsAndLeavesTheStoredSysExFlag) {
    // SysEx is stored 0 though Midi In lists no SysEx kind; the check after OK shows the key is
    // left as stored.
    SaveIntPreference(kRecordFilter, "SysEx", 0);
    SaveIntPreference(kRecordFilter, "Controllers", 0);
    EXPECT_EQ(RunPage<CPrefsPgMidiRecord>([](CPrefsWnd& sheet, CPrefsPgMidiRecord& page) {
                  CListCtrl& filters = Filters(page, IDC_MIDIRECORD_FILTER);
                  EXPECT_EQ(Items(filters),
                            (std::vector<std::string>{"Notes", "Program Change", "Pitch Bend", "Controllers",
                                                      "Aftertouch", "Poly Pressure", "Channel Mode", "SysCommon",
                                                      "SysRealtime"}));
                  // Index 3 is "Controllers", stored 0 above, so it shows unchecked.
                  EXPECT_EQ(dynamic_cast<MCCheckList&>(filters).GetCheck(3), 0);
                  EXPECT_EQ(dynamic_cast<MCCheckList&>(filters).GetCheck(0), 1);
                  // Unchecks "Notes", which marks the page and is then stored as 0.
                  dynamic_cast<MCCheckList&>(filters).ToggleCheck(0);
                  EXPECT_TRUE(page.IsModified());
                  CDialogScript::Click(sheet, IDOK);
              }),
              IDOK);
    EXPECT_EQ(Stored(kRecordFilter, "Notes"), "0");
    EXPECT_EQ(Stored(kRecordFilter, "Controllers"), "0");
    EXPECT_EQ(Stored(kRecordFilter, "SysCommon"), "1");
    EXPECT_EQ(Stored(kRecordFilter, "SysEx"), "0");
}

// The mode is a sum of bits: starts 1, durations 2 and others 4 (5 shows starts and others, 3
// starts and durations). When quantization is not enabled, the boxes show clear whatever the mode;
// clearing every box stores 0 and disables it.
TEST_F(MidiPages, MidiInShowsQuantizationOnlyWhenEnabledAndWritesTheBits) {
    const struct {
        const char* what;
        int enabled, mode;              // stored; -1 none
        std::vector<int> shown;         // starts, durations, others
        std::vector<int> clicks;        // then clicked
        const char* storedMode;
        const char* storedEnabled;
    } cases[] = {
        {"nothing stored", -1, -1, {0, 0, 0}, {}, "0", "0"},
        {"disabled hides the mode", 0, 7, {0, 0, 0}, {IDC_QUANTIZE_DURATIONS}, "2", "1"},
        {"enabled shows it", 1, 5, {1, 0, 1}, {}, "5", "1"},
        {"all cleared", 1, 3, {1, 1, 0}, {IDC_QUANTIZE_STARTS, IDC_QUANTIZE_DURATIONS}, "0", "0"},
    };
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection(kRecord);
        if (c.enabled >= 0) {
            SaveIntPreference(kRecord, "Quantization Enabled", c.enabled);
            SaveIntPreference(kRecord, "Quantization Mode", c.mode);
        }
        std::vector<int> shown;
        RunPage<CPrefsPgMidiRecord>([&](CPrefsWnd& sheet, CPrefsPgMidiRecord& page) {
            for (int id : {IDC_QUANTIZE_STARTS, IDC_QUANTIZE_DURATIONS, IDC_QUANTIZE_OTHERS})
                shown.push_back(Checked(page, id));
            for (int id : c.clicks)
                CDialogScript::Click(page, id);
            CDialogScript::Click(sheet, IDOK);
        });
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(Stored(kRecord, "Quantization Mode"), c.storedMode) << c.what;
        EXPECT_EQ(Stored(kRecord, "Quantization Enabled"), c.storedEnabled) << c.what;
    }
}

// Channel alone sums to 2, all four to 15, and a stored 9 plus pitch gives 13, so pitch is 4; the
// split point 48 is shown as "C3" and stored back unchanged.
TEST_F(MidiPages, MidiInSumsTheSplitBitsAndKeepsTheSplitPoint) {
    const struct {
        const char* what;
        int stored;
        std::vector<int> clicks;
        const char* split;
    } cases[] = {
        {"by channel", 0, {IDC_SPLIT_CHANNEL}, "2"},
        {"all four", 0, {IDC_SPLIT_DEVICE, IDC_SPLIT_CHANNEL, IDC_SPLIT_PITCH, IDC_SPLIT_VOICES}, "15"},
        {"stored bits shown", 9, {IDC_SPLIT_PITCH}, "13"},
    };
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection(kRecord);
        SaveIntPreference(kRecord, "Split Mode", c.stored);
        SaveIntPreference(kRecord, "Split Pitch", 48);
        std::string point;
        RunPage<CPrefsPgMidiRecord>([&](CPrefsWnd& sheet, CPrefsPgMidiRecord& page) {
            point = CDialogScript::GetText(page, IDC_SPLIT_PITCH_VALUE);
            for (int id : c.clicks)
                CDialogScript::Click(page, id);
            // Every case clicks at least one box, so the page must be marked.
            EXPECT_TRUE(page.IsModified());
            CDialogScript::Click(sheet, IDOK);
        });
        EXPECT_EQ(point, "C3") << c.what;
        EXPECT_EQ(Stored(kRecord, "Split Mode"), c.split) << c.what;
        EXPECT_EQ(Stored(kRecord, "Split Pitch"), "48") << c.what;
    }
}

// A stored division d is selected at index d - 1 and written back as index + 1, so a stored 0
// shows index 0 and is written as 1; with nothing stored the divisions default to 3 and 2, and the
// percent to 50.
TEST_F(MidiPages, QuantizationSettingsStoreTheirFourKeysAtTheirOwnOK) {
    const struct {
        const char* what;
        int division1, division2, enabled, percent;   // stored; -1 none
        UINT button;
        const char* stored[4];   // division 1, division 2, enabled, percent
        int primaryShown, secondaryShown, strengthShown;
        bool modified;
    } cases[] = {
        {"nothing stored", -1, -1, -1, -1, IDOK, {"3", "2", "0", "50"}, 2, 1, 50, true},
        {"unchanged", 5, 8, 1, 70, IDOK, {"5", "8", "1", "70"}, 4, 7, 70, true},
        {"a stored 0", 0, 0, 0, 0, IDOK, {"1", "1", "0", "0"}, 0, 0, 0, true},
        {"cancel", 5, 8, 1, 70, IDCANCEL, {"5", "8", "1", "70"}, 4, 7, 70, false},
    };
    const char* const keys[] = {"Quantization Division 1", "Quantization Division 2", "Quantization Div 2 Enabled",
                                "Quantization Percent"};
    for (const auto& c : cases) {
        CProfile::Application().DeleteSection(kRecord);
        const int values[] = {c.division1, c.division2, c.enabled, c.percent};
        for (int k = 0; k < 4; ++k)
            if (values[k] >= 0)
                SaveIntPreference(kRecord, keys[k], values[k]);
        int primary = -1, secondary = -1, strength = -1;
        bool modified = false;
        RunPage<CPrefsPgMidiRecord>([&](CPrefsWnd&, CPrefsPgMidiRecord& page) {
            dialogs.Queue(IDD_QUANT_SETTINGS, [&](CWnd& dlg) {
                primary = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_QUANT_DIVISION1))->GetCurSel();
                secondary = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_QUANT_DIVISION2))->GetCurSel();
                strength = dynamic_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_QUANT_PERCENT))->GetPos();
                CDialogScript::Click(dlg, static_cast<int>(c.button));
            });
            CDialogScript::Click(page, IDC_QUANTIZE_SETTINGS);
            // Only the dialog's OK marks the page; Cancel leaves it unmarked.
            modified = page.IsModified();
        });   // the sheet itself is cancelled
        EXPECT_EQ(primary, c.primaryShown) << c.what;
        EXPECT_EQ(secondary, c.secondaryShown) << c.what;
        EXPECT_EQ(strength, c.strengthShown) << c.what;
        EXPECT_EQ(modified, c.modified) << c.what;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Stored(kRecord, keys[k]), values[k] < 0 && c.button == IDCANCEL ? "-" : c.stored[k])
                << c.what << " " << keys[k];
    }
}

TEST_F(MidiPages, QuantizationSettingsWriteWhatTheUserChose) {
    RunPage<CPrefsPgMidiRecord>([&](CPrefsWnd&, CPrefsPgMidiRecord& page) {
        dialogs.Queue(IDD_QUANT_SETTINGS, [&](CWnd& dlg) {
            auto* primary = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_QUANT_DIVISION1));
            EXPECT_EQ(primary->GetCount(), CQuantSettingsDlg::kDivisions);
            std::string first;
            primary->GetLBText(0, first);
            EXPECT_EQ(first, "1: quarter note");
            dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_QUANT_DIVISION2))->GetLBText(0, first);
            EXPECT_EQ(first, "1: quarter notes");
            // Indexes 7 and 3 are written as divisions 8 and 4, each index plus one.
            CDialogScript::Choose(dlg, IDC_QUANT_DIVISION1, 7);
            CDialogScript::Choose(dlg, IDC_QUANT_DIVISION2, 3);
            CDialogScript::Click(dlg, IDC_QUANT_DIV2_ENABLED);
            dynamic_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_QUANT_PERCENT))->SetPos(80);
            CDialogScript::Click(dlg, IDOK);
        });
        CDialogScript::Click(page, IDC_QUANTIZE_SETTINGS);
    });
    EXPECT_EQ(Stored(kRecord, "Quantization Division 1"), "8");
    EXPECT_EQ(Stored(kRecord, "Quantization Division 2"), "4");
    EXPECT_EQ(Stored(kRecord, "Quantization Div 2 Enabled"), "1");
    EXPECT_EQ(Stored(kRecord, "Quantization Percent"), "80");
    // The recorder reads them as written.
    const SeqRecordPreferences read = MCSeqPreferences::ReadRecordPreferences();
    EXPECT_EQ(read.primaryDivision, 8);
    EXPECT_EQ(read.secondaryDivision, 4);
    EXPECT_EQ(read.quantizePercent, 80);
}

}  // namespace
