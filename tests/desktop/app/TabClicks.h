#pragma once

#include <QAction>
#include <QString>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// A click on the tab of that caption, as a user clicks it; false without one.
// It runs no events itself, so that a step answering a modal window may use it.
inline bool ClickTabOf(QTabBar* bar, const QString& caption)
{
    for (int i = 0; bar && i < bar->count(); ++i) {
        if (bar->tabText(i) == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            return true;
        }
    }
    return false;
}

// The button of a window's tool bar that carries the action of that text.
inline QToolButton* ToolbarButton(QToolBar* bar, const QString& text)
{
    for (QAction* action : bar->actions())
        if (action->text() == text)
            return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}
