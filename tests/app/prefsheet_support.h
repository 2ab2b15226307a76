// The preference sheets in the whole program: the program started as a
// person starts it (the application's start-up with the plug-ins of the
// program's PlugIns folder, the capture devices, a fresh profile, the manual
// clock), each sheet opened through the View menu's Preferences item and
// worked by control id inside its modal loop, judged from the profile's INI
// lines and from what the program does afterwards.
//
//     class MyPrefs : public PrefsProgram {};
//     TEST_F(MyPrefs, FollowMusicOff) {
//         ASSERT_TRUE(RunSheet(PREFS_GENERAL, [](PrefsSheet& sheet) {
//             ASSERT_NE(sheet.Show("General"), nullptr);
//             sheet.SetCheck(8451, false);
//             sheet.OK();
//         }));
//         EXPECT_EQ(IniValue("Settings", "FollowScore"), "0");
//     }
//
// A test that needs settings stored before the start overrides SetUp, stores
// them, and then calls PrefsProgram::SetUp(). The 1600 states are counted on
// every document the test opens with OpenFile.
#pragma once

#include "app/mainframe.h"
#include "app/staffwrightapp.h"
#include "interface/document/opusdoc.h"
#include "interface/document/pluginrecords.h"
#include "model/appstates.h"
#include "model/performance.h"
#include "model/states.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/core/window.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/propsheet.h"
#include "preferences/prefswnd.h"
#include "tests/app/app_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace prefs_test {

// The View menu's Preferences items: 11744 + category.
inline constexpr UINT kPrefsMenuFirst = 11744;

// Lets the program deliver what was posted and sent to it.
inline void Pump() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        DeliverSentMessages();
    }
}

// The profile's lines as the file holds them now: section → key → the value's
// text, exactly as written.
inline std::map<std::string, std::map<std::string, std::string>> ReadIni() {
    std::map<std::string, std::map<std::string, std::string>> ini;
    std::ifstream file(CProfile::GetApplicationPath());
    std::string line, section;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            ini[section];
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            ini[section][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return ini;
}

// One open sheet, worked as a person works it: every action goes through the
// control's own widget, so the page gets the notifications a user's action
// brings.
class PrefsSheet {
public:
    explicit PrefsSheet(CPrefsWnd& sheet) : m_sheet(sheet) {}

    CPrefsWnd& GetSheet() { return m_sheet; }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (int i = 0; i < m_sheet.GetPageCount(); ++i)
            titles.push_back(m_sheet.GetPage(i)->GetTitle());
        return titles;
    }
    // The page whose tab is titled `title`, shown as a click on its tab shows
    // it; null when the sheet has no such page.
    CPropertyPage* Show(const std::string& title) {
        for (int i = 0; i < m_sheet.GetPageCount(); ++i)
            if (m_sheet.GetPage(i)->GetTitle() == title) {
                if (auto* tabs = m_sheet.GetWidget()->findChild<QTabWidget*>())
                    tabs->setCurrentIndex(i);
                else
                    m_sheet.SetActivePage(i);
                Pump();
                return m_sheet.GetActivePage();
            }
        return nullptr;
    }
    // The page shown now.
    CPropertyPage& Page() { return *m_sheet.GetActivePage(); }
    // The control `id` of the page shown; null when it has none.
    CWnd* Control(int id) { return Page().GetDlgItem(id); }

    // A click on a button (push, check box or radio button) of the page shown.
    void Click(int id) {
        CDialogScript::Click(Page(), id);
        Pump();
    }
    // A check box brought to `checked` by a click when it is not so already.
    void SetCheck(int id, bool checked) {
        if (IsChecked(id) != checked)
            Click(id);
    }
    bool IsChecked(int id) {
        CWnd* control = Control(id);
        auto* button = control ? qobject_cast<QAbstractButton*>(control->GetWidget()) : nullptr;
        return button && button->isChecked();
    }
    // `text` typed into an edit field (or an editable combo box's field) over
    // what it held: the field takes the focus, its text is selected and typed
    // over, key by key. The focus stays in the field (see Leave).
    void Type(int id, const std::string& text) {
        CWnd* control = Control(id);
        ASSERT_NE(control, nullptr) << id;
        control->SetFocus();
        QWidget* widget = control->GetWidget();
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
            widget = combo->lineEdit();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(widget, Qt::Key_Delete);
        else
            QTest::keyClicks(widget, QString::fromStdString(text));
        Pump();
    }
    // The focus moves on from the field that has it, as Tab moves it.
    void Leave() {
        Page().NextDlgCtrl();
        Pump();
    }
    // Entry `index` of a combo box or list box chosen as a user chooses it.
    void Choose(int id, int index) {
        CDialogScript::Choose(Page(), id, index);
        Pump();
    }
    // The entry whose text is `text` chosen; false when there is none.
    bool Choose(int id, const std::string& text) {
        const std::vector<std::string> items = Items(id);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) {
                Choose(id, static_cast<int>(i));
                return true;
            }
        return false;
    }
    // The entries of a combo box or list box, in order.
    std::vector<std::string> Items(int id) {
        std::vector<std::string> items;
        CWnd* control = Control(id);
        QWidget* widget = control ? control->GetWidget() : nullptr;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                items.push_back(combo->itemText(i).toStdString());
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
                items.push_back(view->model()->index(i, 0, view->rootIndex()).data().toString().toStdString());
        }
        return items;
    }
    // A key pressed and released on a control of the page shown (a check
    // list's space bar, a well's grid: whatever window `id` names), or on
    // `window` itself.
    void Key(int id, UINT key) { Key(Control(id), key); }
    static void Key(CWnd* window, UINT key) {
        ASSERT_NE(window, nullptr);
        window->SendMessage(WM_KEYDOWN, key, 1);
        window->SendMessage(WM_KEYUP, key, 1);
        Pump();
    }
    // The text a control shows (a combo box: its current text).
    std::string Text(int id) { return CDialogScript::GetText(Page(), id); }

    // The sheet's buttons, pressed as a person presses them (Apply only does
    // something once a page is marked modified).
    void OK() { Press(IDOK); }
    void Apply() { Press(ID_APPLY_NOW); }
    void Cancel() { Press(IDCANCEL); }
    bool IsOpen() const { return m_sheet.m_hWnd && m_sheet.GetWidget() && m_sheet.GetWidget()->isVisible(); }

private:
    void Press(int id) {
        CDialogScript::Click(m_sheet, id);
        Pump();
    }

    CPrefsWnd& m_sheet;
};

// The whole program, started in SetUp with no file open.
class PrefsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(STAFFWRIGHT_PROGRAM_FOLDER);   // with the notation plug-in and the wallpapers
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
        Pump();
    }
    void TearDown() override {
        if (frame && CWnd::FromHandle(frame->m_hWnd) == frame) {
            app.CloseAllDocuments(FALSE);
            frame->DestroyWindow();
        }
        // The performances watched were kept alive for this: nothing calls
        // back into the fixture once it is gone.
        for (const auto& [performance, count] : m_prefsStates) {
            performance->RemoveStateHandler(&PrefsProgram::OnState, this);
            ECPerformance::ReleaseLocked(performance);
        }
        m_prefsStates.clear();
        app.ExitInstance();
        SetProgramFolder({});
    }

    // The items of the View menu's Preferences submenu, as the menu shows them
    // when it opens: command id → text.
    std::map<UINT, std::string> PrefsMenuItems() {
        std::map<UINT, std::string> items;
        CMenu* menu = frame->GetMenu();
        if (!menu)
            return items;
        frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        CollectPrefsItems(menu, items);
        return items;
    }

    // Opens the sheet of `category` with the View menu's Preferences item and
    // runs `steps` in its modal loop; the sheet is cancelled if the steps leave
    // it open. False when the menu has no item for the category.
    bool RunSheet(int category, const std::function<void(PrefsSheet&)>& steps) {
        const UINT command = kPrefsMenuFirst + static_cast<UINT>(category);
        if (!PrefsMenuItems().count(command))
            return false;
        CDialogScript dialogs;
        bool ran = false;
        dialogs.Queue(RUNTIME_CLASS(CPrefsWnd), [&](CWnd& window) {
            ran = true;
            PrefsSheet sheet(static_cast<CPrefsWnd&>(window));
            steps(sheet);
        });
        frame->SendMessage(WM_COMMAND, command, 0);
        Pump();
        return ran;
    }

    // Opens `path` as File › Open does; the document, whose 1600 states are
    // counted from now on.
    MCOpusDoc* OpenFile(const std::string& path) {
        auto* doc = dynamic_cast<MCOpusDoc*>(app.OpenDocumentFile(path.c_str()));
        Pump();
        ECPerformance* performance = doc ? doc->GetBaseEvent() : nullptr;
        if (performance && !Watched(performance)) {
            performance->RefLocked();
            performance->AddStateHandler(&PrefsProgram::OnState, this);
            m_prefsStates.emplace_back(performance, 0);
        }
        return doc;
    }
    // The 1600 states `doc` (by default the first document opened) received
    // since it was opened.
    int PrefsStates(MCOpusDoc* doc = nullptr) {
        Pump();
        if (m_prefsStates.empty())
            return 0;
        if (!doc)
            return m_prefsStates.front().second;
        const int* count = Watched(doc->GetBaseEvent());
        return count ? *count : 0;
    }

    // The profile's value text of `section` / `key`; empty when absent.
    static std::string IniValue(const std::string& section, const std::string& key) {
        const auto ini = ReadIni();
        const auto found = ini.find(section);
        if (found == ini.end())
            return {};
        const auto value = found->second.find(key);
        return value == found->second.end() ? std::string() : value->second;
    }
    static bool IniHas(const std::string& section, const std::string& key) {
        const auto ini = ReadIni();
        const auto found = ini.find(section);
        return found != ini.end() && found->second.count(key);
    }
    // The keys of `section`, in name order.
    static std::vector<std::string> IniKeys(const std::string& section) {
        std::vector<std::string> keys;
        const auto ini = ReadIni();
        if (const auto found = ini.find(section); found != ini.end())
            for (const auto& [key, value] : found->second)
                keys.push_back(key);
        return keys;
    }

    AppTestFolder folder;
    CPromptScript prompts;
    CManualClock clock{1000};
    CStaffwrightApp app;
    CMainFrame* frame = nullptr;

private:
    void CollectPrefsItems(CMenu* menu, std::map<UINT, std::string>& items) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            const UINT id = menu->GetMenuItemID(i);
            if (id == CMenu::NO_ITEM) {
                if (CMenu* sub = menu->GetSubMenu(i))
                    CollectPrefsItems(sub, items);
            } else if (id >= kPrefsMenuFirst && id < kPrefsMenuFirst + 32) {
                items[id] = menu->GetMenuString(i);
            }
        }
    }
    int* Watched(const ECBase* performance) {
        for (auto& [watched, count] : m_prefsStates)
            if (watched == performance)
                return &count;
        return nullptr;
    }
    static int OnState(ECBase* base, int, void* data, void* user) {
        if (static_cast<SCBase*>(data)->GetCode() == STATE_PREFS_CHANGED)
            if (int* count = static_cast<PrefsProgram*>(user)->Watched(base))
                ++*count;
        return 0;
    }

    // The performances of the documents opened (a reference held on each), in
    // opening order, and the 1600 states each received.
    std::vector<std::pair<ECPerformance*, int>> m_prefsStates;
};

}  // namespace prefs_test
