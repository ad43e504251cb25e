#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class CollectionSequence;
class I_Db;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace platform {
class ServiceManager;
}

// The log window of starting (mode 1) or stopping (mode 2) data collection. It
// runs the sequence on a worker thread and shows the lines it receives by
// queued calls. Only its button closes it, enabled once the sequence has ended;
// closing waits for the thread, which always ends in bounded time.
class JXLogDlg : public QDialog
{
    Q_OBJECT
public:
    // services outlives the window; pendingMark (may be empty) gets 1 or 2
    // from the worker thread.
    JXLogDlg(QWidget* parent, I_Db* db, const QString& caption, int mode, platform::ServiceManager& services,
             std::function<void(int)> pendingMark = {});
    ~JXLogDlg() override;

    // Appends one line and shows the end of the log.
    Q_INVOKABLE void AddLogLine(const QString& text);
    QString LogText() const;
    bool IsFinished() const { return m_finished; }
    bool Succeeded() const { return m_succeeded; }
    QPushButton* Button() const { return m_button; }
    // The sequence itself, for settings before it runs (tests): call Start afterwards.
    CollectionSequence* Sequence() const { return m_sequence.get(); }
    // Starts the worker; the constructor does it unless told not to.
    void Start();
    // Waits for the worker's end (user-interface thread).
    bool WaitForSequence(int ms);

    static constexpr bool kDeferStart = true;
    JXLogDlg(QWidget* parent, I_Db* db, const QString& caption, int mode, platform::ServiceManager& services,
             std::function<void(int)> pendingMark, bool deferStart);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    Q_INVOKABLE void OnSequenceEnd(bool succeeded);

    int m_mode;
    QPlainTextEdit* m_log;
    QPushButton* m_button;
    std::unique_ptr<CollectionSequence> m_sequence;
    std::unique_ptr<QThread> m_thread;
    bool m_finished = false;
    bool m_succeeded = false;
};
