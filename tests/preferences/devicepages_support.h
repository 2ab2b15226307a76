// The device pages under test: the capture devices (MIDI and wave, inputs and
// outputs, open and started) on the manual clock, this library's pages
// registered, a profile without the pages' sections, and a sheet run with a
// script of what the user does on one of its pages.
#pragma once

#include "model/preferences.h"
#include "model/time.h"
#include "interface/document/pluginrecords.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/devices/capture.h"
#include "platform/devices/portavel.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/propsheet.h"
#include "preferences/prefswnd.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devicepages_support {

// What the user does on the page shown, inside the sheet's loop.
using PageAction = std::function<void(CPropertySheet& sheet, CWnd& page)>;

class DevicePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const int registered = InitPrefs();
        (void)registered;
        m_previousPPQ = MCTime::GlobalPPQ;
        ClearProfile();
        OpenDevices();
    }
    void TearDown() override {
        portavel.reset();
        ClearProfile();
        MCTime::SetGlobalPPQ(m_previousPPQ);
    }

    // Every device of the capture backend open and started (wave inputs too).
    void OpenDevices() {
        auto backend = std::make_unique<CCaptureBackend>();
        capture = backend.get();
        portavel = std::make_unique<CPortavel>(std::move(backend));
        portavel->Initialize(1);
        for (int kind : {PV_MIDI, PV_WAVE})
            for (int direction : {PV_INPUT, PV_OUTPUT})
                portavel->EnableDevice(kind, direction, PV_ALL_DEVICES, 1);
        portavel->OpenDevices();
        portavel->StartDevices();
        portavel->SyncStart(PV_WAVE, PV_INPUT, 0);
        capture->Clear();
    }

    // The "Device Preferences" sheet on its page of class `TPage`, `action`
    // run on it; the loop then ends with Cancel unless the action closed the sheet.
    template <class TPage>
    INT_PTR RunDevicePage(const PageAction& action) {
        CDialogScript dialogs;
        dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& wnd) {
            auto& sheet = static_cast<CPropertySheet&>(wnd);
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                if (dynamic_cast<TPage*>(sheet.GetPage(i))) {
                    sheet.SetActivePage(i);
                    action(sheet, *sheet.GetActivePage());
                    return;
                }
            }
            ADD_FAILURE() << "the sheet has no such page";
        });
        CPrefsWnd sheet(PREFS_DEVICES);
        return sheet.DoModal();
    }

    // A sheet holding `page` alone, as a page no record lists is shown.
    static INT_PTR RunPage(CPropertyPage& page, const PageAction& action) {
        CDialogScript dialogs;
        CPropertySheet sheet("Wave");
        sheet.AddPage(&page);
        dialogs.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd& wnd) {
            action(static_cast<CPropertySheet&>(wnd), page);
        });
        return sheet.DoModal();
    }

    // The stored text of a key, empty when absent.
    static std::string Stored(const char* section, const char* key) {
        return LoadStringPreference(section, key, "");
    }

    // The keys of `section` as the profile file lists them, in file order.
    static std::vector<std::string> KeysOf(const std::string& section) {
        std::ifstream file(CProfile::GetApplicationPath());
        std::vector<std::string> keys;
        bool inside = false;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() == '[') {
                inside = line == "[" + section + "]";
                continue;
            }
            const size_t equals = line.find('=');
            if (inside && equals != std::string::npos)
                keys.push_back(line.substr(0, equals));
        }
        return keys;
    }

    // `text` typed over an edit field's text, key by key, as a person types it
    // (a spin edit takes its value from the keys, not from a text set).
    static void Type(CWnd& page, int id, const std::string& text) {
        CWnd* control = page.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        control->SetFocus();
        QWidget* widget = control->GetWidget();
        // Selected as the first click into the field selects it.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->selectAll();
        if (text.empty())
            QTest::keyClick(widget, Qt::Key_Delete);
        else
            QTest::keyClicks(widget, QString::fromStdString(text));
        QCoreApplication::processEvents();
    }

    // Whether the sheet's Apply button is enabled: a page marked itself modified.
    static bool CanApply(CPropertySheet& sheet) {
        CWnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
        return apply && apply->IsWindowEnabled();
    }

    CManualClock clock{1000};             // made first, gone last
    CCaptureBackend* capture = nullptr;   // owned by the library
    std::unique_ptr<CPortavel> portavel;

private:
    static void ClearProfile() {
        for (const char* section : {"Sequencer", "Sequencer\\Midi\\Thru", "Sequencer\\Midi\\Metronome",
                                    "Sequencer\\Wave\\Play", "Sequencer\\Wave\\Record", "Settings"})
            CProfile::Application().DeleteSection(section);
    }

    int m_previousPPQ = 480;
};

}  // namespace devicepages_support
