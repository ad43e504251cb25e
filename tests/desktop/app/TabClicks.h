#pragma once

#include <QString>
#include <QTabBar>
#include <QTest>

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
