#pragma once

#include "dbwindow/LBDataList.h"

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// A user at the keyboard: every modal dialog that comes up is read and
// answered with Enter (Yes, OK, the proposed name).
class DialogAnswerer
{
public:
    DialogAnswerer()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }
    QStringList texts;
    // Called with each dialog just before it is answered (for its pictures).
    std::function<void(QWidget*)> onAnswer;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A window whose buttons are all off (a running log) is read when it is done.
        bool ready = false;
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            ready = ready || (button->isEnabled() && button->isVisible());
        if (!ready)
            return;
        QString text = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text += QStringLiteral(": ") + box->text();
        if (auto* log = modal->findChild<QPlainTextEdit*>(QStringLiteral("log")))
            text += QStringLiteral(": ") + log->toPlainText();
        texts << text;
        // A program that asks the same again and again is given up on, as a
        // user would, so that a test ends instead of hanging in the question.
        if (texts.size() > kMostAnswers) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        if (onAnswer)
            onAnswer(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    }
    static constexpr int kMostAnswers = 40;
    QTimer m_timer;
};

// The data list's rows of the shown cell, each as its columns joined by '|'.
inline QStringList DataListLines(CLBDataList* list)
{
    QStringList lines;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column)
            texts << list->GetItemText(row, column);
        lines << texts.join('|');
    }
    return lines;
}
