// The symbol palette beside a score window, for the insert tools' tests: a
// button of the program's palette clicked, and the insert mode it sends
// delivered to the score as the main window passes it on. The palette's
// prototype then serves every request for the tool's element.
// UI thread (the test's).
#pragma once

#include "interface/document/musicpage.h"
#include "interface/glyphbox/glyphbox.h"
#include "interface/document/opusdoc.h"
#include "model/appstates.h"
#include "model/states.h"
#include "tests/platform/messaging_support.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tool_test {

class PaletteBeside {
public:
    // The palette made beside `main` on first use (it goes with that window);
    // the button `id` clicked; the mode delivered to `document`'s views.
    void Choose(CFrameWnd* main, MCOpusDoc* document, UINT id) {
        if (!m_palette) {
            InitGlyphbox();
            m_palette = new CMusicWnd(main, nullptr);
            ASSERT_TRUE(m_palette->GetSafeHwnd());
        }
        MCMusicButton* button = m_palette->FindButton(id);
        ASSERT_NE(button, nullptr) << id;
        // Shown on its page, as the user sees it before clicking it: a
        // button's face is drawn from its element.
        auto* tabs = m_palette->GetWidget()->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < m_palette->GetPageCount(); ++i)
            if (CWnd* page = m_palette->GetPage(i); page && page->GetWidget()->isAncestorOf(button->GetWidget()))
                tabs->setCurrentIndex(i);
        m_palette->ShowWindow(SW_SHOW);
        QCoreApplication::processEvents();
        (void)button->GetWidget()->grab();
        QTest::mouseClick(button->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        ASSERT_EQ(SCMode::s_nMode, STATE_MODE_INSERT);
        messaging_test::PumpPending();
        SCMode insert(STATE_MODE_INSERT);
        document->UpdateAllViews(nullptr, STATE_MODE_INSERT, &insert);
        messaging_test::PumpPending();
    }

private:
    CMusicWnd* m_palette = nullptr;   // the main window's
};

}  // namespace tool_test
