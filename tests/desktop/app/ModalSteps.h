#pragma once

// Scripted answers to the modal windows a real program opens while a test
// walks it (see RealProgramKit.h): one step per window, in order.

#include <QApplication>
#include <QLineEdit>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace realprogram {

// A message box as the user saw it.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the modal windows that open while it lives, one step per window in
// the order given. A step first says whether the window is the one it
// expects; a window no step expects is recorded and closed with Escape, so a
// walk that goes wrong ends instead of waiting for ever. Progress windows are
// left to end by themselves.
class ModalSteps
{
public:
    struct Step
    {
        QString what;
        std::function<bool(QWidget*)> expects;
        std::function<void(QWidget*)> act;
        // Taken for every window it expects until one comes that it does not.
        bool repeats = false;
        // A window that may come or not (the dialog under a nested one, seen
        // again while the program works between the two): taken as often as
        // it comes, and passed over for the next step's window.
        bool optional = false;
    };

    explicit ModalSteps(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

    // Every step taken (a repeating last one at least once).
    bool Finished() const
    {
        return m_next == m_steps.size() || (m_next + 1 == m_steps.size() && m_steps[m_next].repeats && m_seen > 0);
    }
    // The step that waits, for failure messages.
    QString Waiting() const { return Finished() ? QStringLiteral("none") : m_steps[m_next].what; }
    QStringList unexpected;

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_acting || !modal || QApplication::activePopupWidget() || !modal->isVisible())
            return;
        // A progress window ends by itself once its work is done.
        if (modal->findChild<QProgressBar*>())
            return;
        if (m_next < m_steps.size() && m_steps[m_next].repeats && m_seen > 0 && !m_steps[m_next].expects(modal)) {
            ++m_next;
            m_seen = 0;
        }
        while (m_next < m_steps.size() && m_steps[m_next].optional && !m_steps[m_next].expects(modal)) {
            ++m_next;
            m_seen = 0;
        }
        if (m_next < m_steps.size() && m_steps[m_next].expects(modal)) {
            // The input may open a window of its own, whose event loop runs
            // inside it: from a call of its own, so that this timer, which Qt
            // does not enter twice, can answer that window too.
            m_acting = true;
            QTimer::singleShot(0, &m_timer, [this, act = m_steps[m_next].act, target = QPointer<QWidget>(modal)] {
                m_acting = false;
                if (target)
                    act(target);
            });
            if (m_steps[m_next].repeats || m_steps[m_next].optional) {
                ++m_seen;
            } else {
                ++m_next;
                m_seen = 0;
            }
            return;
        }
        QString what = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->text();
        unexpected << QStringLiteral("%1 (waiting for %2)").arg(what, Waiting());
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_seen = 0;
    bool m_acting = false;
    QTimer m_timer;
};

inline bool IsBox(QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; }

// The texts of the boxes, in the order they came.
inline QStringList BoxTexts(const std::vector<SeenBox>& boxes)
{
    QStringList texts;
    for (const SeenBox& box : boxes)
        texts << box.text;
    return texts;
}

// Keeps what the box shows, then closes it with Return.
inline std::function<void(QWidget*)> Note(std::vector<SeenBox>& boxes)
{
    return [&boxes](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        boxes.push_back({box->windowTitle(), box->text(), box->icon()});
        QTest::keyClick(box, Qt::Key_Return);
    };
}

// Replaces an edit's text as a user does: a click into it, Ctrl+A, the keys.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The time stamp the database layer puts in front of every reported text
// (the text may run over several lines).
inline const QRegularExpression kStamped(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\(\\d{3}\\) - (.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);

// The texts of the database layer's error boxes after their time stamps, each
// box checked to be one of them: caption "Error", the critical icon, the stamp.
inline QStringList StampedErrorTexts(const std::vector<SeenBox>& boxes)
{
    QStringList texts;
    for (const SeenBox& box : boxes) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        const QRegularExpressionMatch text = kStamped.match(box.text);
        EXPECT_TRUE(text.hasMatch());
        texts << text.captured(1);
    }
    return texts;
}

// With PVX_RENDER_DIR set: the frame with the open modal windows over it, at
// their places, as one picture named name.png in that folder.
inline void PictureOverFrame(QWidget* frame, const QString& name)
{
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (dir.isEmpty() || !frame)
        return;
    // The active modal window over the windows it belongs to, outermost first.
    std::vector<QWidget*> chain;
    for (QWidget* window = QApplication::activeModalWidget(); window && window != frame;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        chain.insert(chain.begin(), window);
    QImage image = frame->grab().toImage();
    QPainter painter(&image);
    for (QWidget* window : chain)
        painter.drawPixmap(window->geometry().topLeft() - frame->geometry().topLeft(), window->grab());
    painter.end();
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace realprogram
