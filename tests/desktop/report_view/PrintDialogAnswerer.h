#pragma once

// Qt's own print dialog on Linux answered by input events, its widgets found
// by their object names.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace printtest {

// The modal window open now, if any.
inline QWidget* OpenModal()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            return window;
    return nullptr;
}

inline QAbstractButton* ButtonOf(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

// Replaces the text of a line edit (a spin box's too) as a user types it.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Answers the print dialog as a user who prints to a PDF file: the file's
// name typed, then Properties, the paper size and the margins (mm) typed into
// the page setup, OK, Print. A click that opens a window of its own comes
// from a call of its own, so that this keeps ticking in that window's loop.
class PrintToFileAnswerer
{
public:
    PrintToFileAnswerer(QString file, QString paper, QString margin)
        : m_file(std::move(file)), m_paper(std::move(paper)), m_margin(std::move(margin))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    bool Done() const { return m_stage == 3; }
    QString error;

private:
    void Click(QAbstractButton* button)
    {
        QPointer<QAbstractButton> alive(button);
        QTimer::singleShot(0, [alive] {
            if (alive)
                QTest::mouseClick(alive, Qt::LeftButton);
        });
    }
    void Tick()
    {
        QWidget* modal = OpenModal();
        if (!modal)
            return;
        if (error.isEmpty() && ++m_ticks > 600)
            error = QStringLiteral("the dialog was not through in 30 s");
        if (!error.isEmpty()) {
            // The window goes, so that the print call returns and the test can fail.
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        const QByteArray kind = modal->metaObject()->className();
        if (m_stage == 0 && kind == "QPrintDialog") {
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* properties = modal->findChild<QAbstractButton*>(QStringLiteral("properties"));
            if (!name || !properties) {
                error = QStringLiteral("no file name or properties in the print dialog");
                return;
            }
            TypeInto(name, m_file);
            m_stage = 1;
            Click(properties);
        } else if (m_stage == 1 && kind == "QPrintPropertiesDialog") {
            auto* size = modal->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            QAbstractButton* ok = ButtonOf(modal, QStringLiteral("OK"));
            if (!size || !ok) {
                error = QStringLiteral("no paper size or OK in the properties");
                return;
            }
            // From the first entry, so that the typed name finds its own entry.
            QTest::keyClick(size, Qt::Key_Home);
            QTest::keyClicks(size, m_paper);
            if (size->currentText() != m_paper) {
                error = QStringLiteral("the paper size shows ") + size->currentText();
                return;
            }
            for (const char* side : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"}) {
                auto* spin = modal->findChild<QDoubleSpinBox*>(QLatin1String(side));
                if (!spin) {
                    error = QStringLiteral("no margin ") + QLatin1String(side);
                    return;
                }
                TypeInto(spin->findChild<QLineEdit*>(), m_margin);
            }
            m_stage = 2;
            Click(ok);
        } else if (m_stage == 2 && kind == "QPrintDialog") {
            QAbstractButton* print = ButtonOf(modal, QStringLiteral("Print"));
            if (!print) {
                error = QStringLiteral("no Print button");
                return;
            }
            m_stage = 3;
            Click(print);
        }
    }

    QString m_file, m_paper, m_margin;
    int m_stage = 0;
    int m_ticks = 0;
    QTimer m_timer;
};

} // namespace printtest
