// What a user does with the keys and buttons of a dialog on the real program,
// shared by the real-frame tests that type into dialogs.
#pragma once

#include "RealProgramKit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace realprogram {

// A click into a window makes it the active one; the offscreen platform has
// no window manager to give the activation back after a message box closed.
inline void Activate(QWidget* window)
{
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
    }
}

// Replaces an edit's text as a user does: a click into it, Ctrl+A, Backspace
// (so that an empty text empties it), the keys.
inline void Retype(QLineEdit* edit, const QString& text)
{
    Activate(edit->window());
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The edit that has the focus, also when it is the edit of a drop-down.
inline QLineEdit* FocusedEdit()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(focus);
}

// A click on the shown push button of that text in the window; activate: the
// window is made the active one first, as the click of a user would.
inline bool ClickButtonOf(QWidget* window, const QString& text, bool activate = false)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->window() == window && button->isVisible() && button->isEnabled() &&
            PlainText(button->text()) == text) {
            if (activate)
                Activate(window);
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

} // namespace realprogram
