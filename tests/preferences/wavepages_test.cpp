// The Wave Out and Wave In pages, made by their run-time classes as no sheet
// lists them: what they write, when a format reaches the device, the
// automatic track count, and the MIDI pages' buttons they hide.
#include "preferences/wavepages.h"

#include "platform/devices/portavel_devices.h"
#include "platform/ui/dialog_script.h"
#include "tests/preferences/devicepages_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using devicepages_support::DevicePagesTest;

// Creates the Wave Out and Wave In preference pages through their run-time class factory, drives
// them inside RunPage with the dialog-script helpers, and checks both the preference strings
// stored afterwards and the format changes the capture backend recorded. FormatChanges turns the
// backend's records into comparable entries, and Numbered builds the expected entry for a format
// index, so a test compares a chosen index with what the device was given. Each test runs on the
// DevicePagesTest fixture, which supplies capture, Stored and SaveIntPreference.
const char* const kWavePlay = "Sequencer\\Wave\\Play";
const char* const kWaveRecord = "Sequencer\\Wave\\Record";

template <class TPage>
std::unique_ptr<TPage> MakePage() {
    // The factory's result is cast to the page type and owned by the unique_ptr; if CreateObject
    // returns null the pointer is empty, which the first test asserts against before using it.
    return std::unique_ptr<TPage>(static_cast<TPage*>(RUNTIME_CLASS(TPage)->CreateObject()));
}

// The format changes the capture devices saw since the last clear:
// (direction, device, samples per second, bits, channels).
struct FormatChange {
    int direction;
    int device;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t channels;
    bool operator==(const FormatChange&) const = default;
};

// Keeps only DEVICE records whose text is "format", but reads the format the backend holds for
// that device at the time of this call, so two changes to one device would both show the latest
// format.
std::vector<FormatChange> FormatChanges(const CCaptureBackend& capture) {
    std::vector<FormatChange> changes;
    for (const CCaptureBackend::Record& record : capture.GetRecords()) {
        if (record.kind != CCaptureBackend::DEVICE || record.text != "format")
            continue;
        const WAVEFORMATEX format = capture.GetFormat(record.deviceKind, record.direction, record.device);
        changes.push_back({record.direction, record.device, format.samplesPerSec, format.bitsPerSample,
                           format.channels});
    }
    return changes;
}

// The expected entry for a format index on device 0, filled by the same FillFormat the library
// uses: Numbered(PV_OUTPUT, 12) is what choosing item 12 on Wave Out should hand the output.
FormatChange Numbered(int direction, int format) {
    WAVEFORMATEX filled;
    CPVDevice::FillFormat(&filled, format);
    return {direction, 0, filled.samplesPerSec, filled.bitsPerSample, filled.channels};
}

using WavePages = DevicePagesTest;

// A control counts as hidden only if it exists and is both invisible and disabled; a missing
// control reads as false.
TEST_F(WavePages, ListTheFourteenFormatsAndHideTheMidiButtons) {
    std::vector<std::unique_ptr<MCPrefsPage>> pages;
    pages.push_back(MakePage<CPrefsPgWavePlay>());
    pages.push_back(MakePage<CPrefsPgWaveRecord>());
    for (const auto& page : pages) {
        ASSERT_TRUE(page);
        int formats = 0;
        std::string first, last;
        std::vector<bool> hidden;
        RunPage(*page, [&](CPropertySheet&, CWnd& wnd) {
            auto* combo = static_cast<CComboBox*>(wnd.GetDlgItem(IDC_WAVE_FORMAT));
            formats = combo->GetCount();
            first = CDialogScript::GetText(wnd, IDC_WAVE_FORMAT);
            // Index 13 is the last of the fourteen zero-based entries.
            CDialogScript::Choose(wnd, IDC_WAVE_FORMAT, 13);
            last = CDialogScript::GetText(wnd, IDC_WAVE_FORMAT);
            for (UINT id : {IDC_WAVE_TEST, IDC_WAVE_TEST_LABEL, IDC_WAVE_PROPERTIES}) {
                CWnd* control = wnd.GetDlgItem(id);
                hidden.push_back(control && !control->IsWindowVisible() && !control->IsWindowEnabled());
            }
        });
        EXPECT_EQ(formats, 14);
        EXPECT_EQ(first, "8,000 Hz, 8-bit, Mono");
        EXPECT_EQ(last, "44,100 Hz, 16-bit, Stereo");
        EXPECT_EQ(hidden, (std::vector<bool>{true, true, true}));
    }
}

// Wave Out hands the format over while the page is still open; Cancel then leaves the stored
// format empty.
TEST_F(WavePages, WaveOutGivesTheOutputAChosenFormatAtOnce) {
    auto page = MakePage<CPrefsPgWavePlay>();
    std::vector<FormatChange> whileOpen;
    RunPage(*page, [&](CPropertySheet&, CWnd& wnd) {
        CDialogScript::Choose(wnd, IDC_WAVE_FORMAT, 12);
        whileOpen = FormatChanges(*capture);
    });   // then Cancel
    EXPECT_EQ(whileOpen, std::vector<FormatChange>{Numbered(PV_OUTPUT, 12)});
    EXPECT_EQ(Stored(kWavePlay, "Default Format"), "");

    page = MakePage<CPrefsPgWavePlay>();
    const INT_PTR result = RunPage(*page, [&](CPropertySheet& sheet, CWnd& wnd) {
        CDialogScript::Choose(wnd, IDC_WAVE_FORMAT, 12);
        CDialogScript::Click(sheet, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Stored(kWavePlay, "Default Format"), "12");
    EXPECT_EQ(Stored(kWavePlay, "Default Device"), "0");
    // With no count stored the page saves -1, the automatic track count.
    EXPECT_EQ(Stored(kWavePlay, "Track Count"), "-1");
}

// Wave In hands nothing over on choosing; Apply sends the format once, and OK with no change since
// Apply does not send it again, so exactly one change is recorded.
TEST_F(WavePages, WaveInGivesTheInputAnotherFormatOnlyWhenSaved) {
    auto page = MakePage<CPrefsPgWaveRecord>();
    std::vector<FormatChange> beforeOK;
    const INT_PTR result = RunPage(*page, [&](CPropertySheet& sheet, CWnd& wnd) {
        CDialogScript::Choose(wnd, IDC_WAVE_FORMAT, 5);
        beforeOK = FormatChanges(*capture);
        CDialogScript::Click(sheet, ID_APPLY_NOW);
        CDialogScript::Click(sheet, IDOK);   // unchanged since Apply: not again
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(beforeOK.empty());
    EXPECT_EQ(FormatChanges(*capture), std::vector<FormatChange>{Numbered(PV_INPUT, 5)});
    EXPECT_EQ(Stored(kWaveRecord, "Default Format"), "5");
    EXPECT_EQ(Stored(kWaveRecord, "Default Device"), "0");

    // The stored format is the input's: saving it again changes nothing.
    capture->Clear();
    page = MakePage<CPrefsPgWaveRecord>();
    RunPage(*page, [&](CPropertySheet& sheet, CWnd&) { CDialogScript::Click(sheet, IDOK); });
    EXPECT_TRUE(FormatChanges(*capture).empty());
}

TEST_F(WavePages, AutomaticTrackCount) {
    // A recommended value of -2 means none is saved. The page opens empty and checked, so one
    // click unchecks it and shows the recommended count, capped at 256 as 999 shows. With nothing
    // recommended the box stays checked and -1 is stored. The saved recommendation persists
    // between cases, so the case without one must come first.
    const struct { int recommended; const char* shown; UINT checked; const char* stored; } cases[] = {
        {-2, "", 1, "-1"},     // nothing recommended: automatic again
        {8, "8", 0, "8"},
        {999, "256", 0, "256"},
    };
    for (const auto& c : cases) {
        if (c.recommended != -2)
            SaveIntPreference(kWavePlay, "Recommended Track Count", c.recommended);
        auto page = MakePage<CPrefsPgWavePlay>();
        std::string initial, shown;
        // 2 is neither checked nor unchecked, so a callback that never ran fails the checks.
        UINT initiallyChecked = 2, checked = 2;
        const INT_PTR result = RunPage(*page, [&](CPropertySheet& sheet, CWnd& wnd) {
            auto& dialog = static_cast<CDialog&>(wnd);
            initial = CDialogScript::GetText(wnd, IDC_WAVE_TRACKS);
            initiallyChecked = dialog.IsDlgButtonChecked(IDC_WAVE_AUTOMATIC);
            CDialogScript::Click(wnd, IDC_WAVE_AUTOMATIC);
            shown = CDialogScript::GetText(wnd, IDC_WAVE_TRACKS);
            checked = dialog.IsDlgButtonChecked(IDC_WAVE_AUTOMATIC);
            CDialogScript::Click(sheet, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(initial, "");
        EXPECT_EQ(initiallyChecked, 1u);
        EXPECT_EQ(shown, c.shown) << c.recommended;
        EXPECT_EQ(checked, c.checked) << c.recommended;
        EXPECT_EQ(Stored(kWavePlay, "Track Count"), c.stored) << c.recommended;
        // Resets to automatic so the next case again opens empty and checked.
        SaveIntPreference(kWavePlay, "Track Count", -1);
    }

    // A stored count shows, and checking the box makes it automatic.
    SaveIntPreference(kWavePlay, "Track Count", 12);
    auto page = MakePage<CPrefsPgWavePlay>();
    std::string shown;
    RunPage(*page, [&](CPropertySheet& sheet, CWnd& wnd) {
        shown = CDialogScript::GetText(wnd, IDC_WAVE_TRACKS);
        CDialogScript::Click(wnd, IDC_WAVE_AUTOMATIC);
        CDialogScript::Click(sheet, IDOK);
    });
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(Stored(kWavePlay, "Track Count"), "-1");
}

TEST_F(WavePages, AFormatTheLibraryDoesNotNumberReadsAsTheFirst) {
    // 20 lies outside the library's numbering; the page reads it as format 0 and OK writes 0 back.
    SaveIntPreference(kWavePlay, "Default Format", 20);
    auto page = MakePage<CPrefsPgWavePlay>();
    RunPage(*page, [&](CPropertySheet& sheet, CWnd&) { CDialogScript::Click(sheet, IDOK); });
    EXPECT_EQ(Stored(kWavePlay, "Default Format"), "0");
}

}  // namespace
