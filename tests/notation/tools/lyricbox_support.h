// Typing into the lyric tool's box, as a person types a syllable after a
// click under a note. UI thread (the test's).
#pragma once

#include "notation/tools/lyriccursor.h"
#include "notation/tools/lyricedit.h"
#include "notation/view/cantrel.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tool_test {

// The syllable typed into the box the lyric tool opened in `view`, closed
// with Enter.
inline void TypeSyllable(CCantrel* view, const char* text) {
    auto* tool = dynamic_cast<CLyricCursor*>(view->GetMusicCursor());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetEditBox(), nullptr) << "the box opens on the note";
    auto* field = qobject_cast<QLineEdit*>(tool->GetEditBox()->GetWidget());
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace tool_test
