// The notation's preference pages in a sheet of their own, run modally as the
// preference sheet runs them and driven as a person drives them: text typed
// into a field, boxes clicked, entries chosen, with the notifications those
// bring; then OK, Apply or Cancel. A fresh profile for the pages' sections.
// UI thread (the test's).
#pragma once

#include "model/preferences.h"
#include "platform/core/profile.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/edit.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/propsheet.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace prefpage_test {

class PrefsPageTest : public ::testing::Test {
protected:
    // Each test starts from nothing stored and leaves nothing stored behind
    // for the views later tests open.
    void SetUp() override { ForgetStoredSettings(); }
    void TearDown() override { ForgetStoredSettings(); }
    static void ForgetStoredSettings() {
        for (const char* section : {"Settings\\Notation", "Views\\Music Score", "Settings\\Font"})
            CProfile::Application().DeleteSection(section);
    }

    // Runs a sheet of the one page; `action` runs on it once it is shown,
    // and the sheet then ends with Cancel unless the action ended it.
    // Answers the sheet's result.
    INT_PTR RunSheet(CPropertyPage& page, const std::function<void(CPropertySheet&)>& action) {
        CPropertySheet sheet("Preferences");
        sheet.AddPage(&page);
        dialogs.Queue(RUNTIME_CLASS(CPropertySheet), [&](CWnd& wnd) { action(static_cast<CPropertySheet&>(wnd)); });
        return sheet.DoModal();
    }

    // Typed into a field as a person types, key by key over its whole text.
    static void Type(CWnd& page, int id, const std::string& text) {
        CWnd* field = page.GetDlgItem(id);
        ASSERT_NE(field, nullptr) << id;
        QWidget* widget = field->GetWidget();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(widget, Qt::Key_Delete);
        else
            QTest::keyClicks(widget, QString::fromStdString(text));
    }
    static std::string Shown(CWnd& page, int id) { return CDialogScript::GetText(page, id); }
    static bool Enabled(CWnd& page, int id) {
        CWnd* control = page.GetDlgItem(id);
        return control && control->IsWindowEnabled();
    }
    // The profile's text for a key; "-" when the key is absent.
    static std::string Stored(const char* section, const char* key) {
        CProfile profile = CProfile::Application();
        return profile.HasKey(section, key) ? profile.GetString(section, key) : "-";
    }

    CDialogScript dialogs;
    CPromptScript prompts;
};

}  // namespace prefpage_test
