/*
 * Shows a modal progress dialog while a ProgressRun does the work, and closes it when the run
 * reports its end. Showing the dialog starts a one-shot timer, which starts the run and a second
 * timer that polls it. Reports arrive as queued calls, so widgets change only on the dialog's own
 * thread. ProgressDialogRunner keeps the dialog on its stack and publishes it through setActive
 * for just that time.
 */
#include "app/controls/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CProgressDlg::CProgressDlg(const ProgressState& task, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_bar(new QProgressBar(this)), m_text(new QLabel(this)), m_startTimer(new QTimer(this)),
      m_pollTimer(new QTimer(this)), m_run(std::make_unique<ProgressRun>(task))
{
    setModal(true);
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
    resize(443, 75);
    setWindowTitle(task.caption);
    m_startTimer->setSingleShot(true);
    m_startTimer->setTimerType(Qt::PreciseTimer);
    m_startTimer->setInterval(kTimerPeriodMs);
    m_pollTimer->setInterval(kTimerPeriodMs);
    // The worker starts only after the dialog was painted.
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        Q_EMIT WorkerStarting();
        m_pollTimer->start();
        m_run->Start();
    });
    connect(m_pollTimer, &QTimer::timeout, this, &CProgressDlg::Poll);
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::BarPosition(double percent)
{
    // Tenths of a percent: 33.37 gives 333.7 and so position 333.
    return static_cast<int>(std::trunc(percent * 10.0));
}

void CProgressDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; without this flag a second show would start the timer,
    // and with it the run, again.
    if (m_opened)
        return;
    m_opened = true;
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    // Paints at once instead of waiting for the event loop, so the window has its content before
    // the start delay begins.
    repaint();
    m_startTimer->start();
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void CProgressDlg::Poll()
{
    if (!m_run->Poll())
        return;
    m_pollTimer->stop();
    // accept() and reject() are empty here, so the base class's done() is called directly to end
    // exec().
    QDialog::done(0);
}

void CProgressDlg::SetText(const QString& text)
{
    QMetaObject::invokeMethod(this, [this, text] {
        m_text->setText(text);
        Q_EMIT TextShown(text);
    }, Qt::QueuedConnection);
}

void CProgressDlg::SetProgress(double percent)
{
    const int position = BarPosition(percent);
    // The bar clamps like the platform's: a value outside its range is not dropped.
    QMetaObject::invokeMethod(this, [this, position] { m_bar->setValue(std::clamp(position, 0, 1000)); },
                              Qt::QueuedConnection);
}

void CProgressDlg::SetTextAndProgress(const QString& text, double percent)
{
    SetText(text);
    SetProgress(percent);
}

void CProgressDlg::SetCaption(const QString& text)
{
    QMetaObject::invokeMethod(this, [this, text] { setWindowTitle(text); }, Qt::QueuedConnection);
}

void ProgressDialogRunner::RunModal(const ProgressState& task, const std::function<void(I_InfoWnd*)>& setActive)
{
    // An open modal dialog is preferred as owner, so that the progress dialog appears above it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    CProgressDlg dialog(task, owner);
    setActive(&dialog);
    dialog.exec();
    // Withdrawn while the dialog still exists, so the receiver of setActive is not left with a
    // pointer to a destroyed object.
    setActive(nullptr);
    // Reports still queued die with the dialog.
}
