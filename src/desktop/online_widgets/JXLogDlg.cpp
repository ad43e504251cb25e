/*
 * Runs a collection sequence on a worker thread while a modal window shows its log. The
 * constructor builds the widgets and the sequence, and Start hands the sequence to the thread. The
 * worker never touches a widget: lines and the final result come back as queued calls, so the
 * window's thread must keep processing events. OnSequenceEnd sets m_finished, which enables the
 * button and lets reject through.
 */
#include "online_widgets/JXLogDlg.h"

#include "online/CollectionSequence.h"
#include "settings/StrCommon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

JXLogDlg::JXLogDlg(QWidget* parent, I_Db* db, const QString& caption, int mode, platform::ServiceManager& services,
                   std::function<void(int)> pendingMark)
    : JXLogDlg(parent, db, caption, mode, services, std::move(pendingMark), false)
{
}

JXLogDlg::JXLogDlg(QWidget* parent, I_Db* db, const QString& caption, int mode, platform::ServiceManager& services,
                   std::function<void(int)> pendingMark, bool deferStart)
    : QDialog(parent), m_mode(mode)
{
    setWindowTitle(caption);
    setModal(true);
    resize(560, 380);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setObjectName(QStringLiteral("log"));
    m_button = new QPushButton(g_strCommon.OK, this);
    m_button->setObjectName(QStringLiteral("button"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_log);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);

    // Lines reach the window only through its event loop; the window outlives
    // the thread (the destructor waits for it).
    QPointer<JXLogDlg> self(this);
    m_sequence = std::make_unique<CollectionSequence>(db, services, [self](const QString& line) {
        QMetaObject::invokeMethod(self.data(), "AddLogLine", Qt::QueuedConnection, Q_ARG(QString, line));
    });
    // The right is the user's on this thread; the worker only reads the answer.
    const bool right = HasOnlineWriteRight();
    m_sequence->SetRightCheck([right] { return right; });
    m_sequence->SetPendingMark(std::move(pendingMark));
    // For another mode the window counts as finished from the start: the button stays enabled and
    // Start returns at once.
    if (mode != CollectionSequence::kModeStart && mode != CollectionSequence::kModeStop) {
        m_finished = true;
        return;
    }
    m_button->setEnabled(false);
    m_log->setFocus();
    for (const QString& line : CollectionSequence::OpeningLines(mode))
        AddLogLine(line);
    if (!deferStart)
        Start();
}

JXLogDlg::~JXLogDlg()
{
    // The worker uses m_sequence through a plain pointer, so it must have ended before the members
    // are destroyed.
    if (m_thread)
        m_thread->wait();
}

void JXLogDlg::Start()
{
    // m_thread stays set after the run, so one window runs its sequence at most once.
    if (m_thread || m_finished)
        return;
    QPointer<JXLogDlg> self(this);
    CollectionSequence* sequence = m_sequence.get();
    const int mode = m_mode;
    m_thread.reset(QThread::create([self, sequence, mode] {
        const bool ok = sequence->Run(mode);
        // Posted after Run has returned, so the lines queued before it are shown first.
        QMetaObject::invokeMethod(self.data(), "OnSequenceEnd", Qt::QueuedConnection, Q_ARG(bool, ok));
    }));
    m_thread->start();
}

bool JXLogDlg::WaitForSequence(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_finished) {
        if (clock.elapsed() > ms)
            return false;
        // Processing events delivers the queued OnSequenceEnd that sets m_finished; blocking on
        // the thread here would keep it from arriving.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void JXLogDlg::AddLogLine(const QString& text)
{
    m_log->appendPlainText(text);
    m_log->moveCursor(QTextCursor::End);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

QString JXLogDlg::LogText() const { return m_log->toPlainText(); }

void JXLogDlg::OnSequenceEnd(bool succeeded)
{
    m_succeeded = succeeded;
    m_finished = true;
    m_button->setEnabled(true);
    m_button->setFocus();
}

void JXLogDlg::closeEvent(QCloseEvent* event)
{
    // Only the button closes the window.
    event->ignore();
}

void JXLogDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog turns Escape into reject, so the key is taken here, even after the end.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void JXLogDlg::reject()
{
    // While the sequence runs, a reject from elsewhere has no effect.
    if (m_finished)
        QDialog::reject();
}

