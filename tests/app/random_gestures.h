// What a restless user does with the mouse and the keys inside a window: a
// click, a double click or a drag at random places of one of its controls,
// a key pressed, or a few characters typed over a control's text. For the
// run of random commands (tests/app/randomcommands_test.cpp).
//
// The gestures reach the controls as the toolkit's own input events. No
// right click: the toolkit's own edits answer it with a context menu of
// their own, whose loop no script ends.
#pragma once

#include "platform/ui/wnd.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <iterator>
#include <random>
#include <vector>

namespace random_gestures {

// The widgets a user can reach in `root` (itself included): shown, enabled
// and of some size.
inline std::vector<QWidget*> Reachable(QWidget* root) {
    std::vector<QWidget*> reachable;
    if (!root)
        return reachable;
    const auto reach = [&](QWidget* widget) {
        if (widget->isVisible() && widget->isEnabled() && widget->width() > 0 && widget->height() > 0)
            reachable.push_back(widget);
    };
    reach(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        reach(child);
    return reachable;
}

inline QPoint PointIn(const QWidget& widget, std::mt19937& random) {
    return {static_cast<int>(random() % static_cast<unsigned>(widget.width())),
            static_cast<int>(random() % static_cast<unsigned>(widget.height()))};
}

inline Qt::KeyboardModifiers Modifiers(std::mt19937& random) {
    switch (random() % 6) {
    case 0: return Qt::ControlModifier;
    case 1: return Qt::ShiftModifier;
    default: return Qt::NoModifier;
    }
}

// One gesture on one reachable widget of `root`; false when there is none.
// Whatever the gesture opens (a dialog, a prompt, a menu) is the caller's
// scripts' to answer.
inline bool Poke(QWidget* root, std::mt19937& random) {
    const std::vector<QWidget*> reachable = Reachable(root);
    if (reachable.empty())
        return false;
    QWidget* widget = reachable[random() % reachable.size()];
    const QPoint at = PointIn(*widget, random);
    const Qt::KeyboardModifiers modifiers = Modifiers(random);
    static const Qt::Key keys[] = {Qt::Key_Up,       Qt::Key_Down,     Qt::Key_Left,   Qt::Key_Right,
                                   Qt::Key_Home,     Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape,
                                   Qt::Key_Space,    Qt::Key_Tab,      Qt::Key_A,      Qt::Key_1};
    static const char* const texts[] = {"0", "7", "-3", "127", "99999999", "1.5", "x", "Flute", ""};
    switch (random() % 8) {
    case 0:
    case 1:
    case 2:
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
        break;
    case 3:
        QTest::mouseDClick(widget, Qt::LeftButton, modifiers, at);
        break;
    case 4: {
        const QPoint to = PointIn(*widget, random);
        QTest::mousePress(widget, Qt::LeftButton, modifiers, at);
        QTest::mouseMove(widget, (at + to) / 2);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
        break;
    }
    case 5:
    case 6:
        widget->setFocus();
        QTest::keyClick(widget, keys[random() % std::size(keys)], modifiers);
        break;
    default:
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, texts[random() % std::size(texts)]);
        break;
    }
    return true;
}

}  // namespace random_gestures
