#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace platform {

// The collection service's side of the service manager. The back end that
// started the process says so through the environment: systemd sets
// NOTIFY_SOCKET, the built-in supervisor sets PVX_SUPERVISOR_STATUS (the status
// file it reads). Without either the program runs in a console. In every mode
// SIGTERM (and SIGINT in a console) is the stop and shutdown request.
class ServiceHost
{
public:
    enum class Mode { Console, Systemd, Supervisor };
    enum class Status { Starting, Running, Stopping, Stopped };

    ServiceHost();
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    Mode GetMode() const { return m_mode; }
    bool IsService() const { return m_mode != Mode::Console; }

    // Blocks SIGTERM and SIGINT for this thread and every thread made after it,
    // and runs onStop on a thread of its own when one arrives (once). Call
    // before any other thread starts.
    bool InstallStopHandler(std::function<void()> onStop);
    // Tells the service manager; false when the report could not be delivered
    // (always true in a console).
    bool ReportStatus(Status status);

private:
    bool NotifySystemd(const QByteArray& text);
    bool WriteStatusFile(const QByteArray& text);

    Mode m_mode = Mode::Console;
    QString m_target; // notify socket or status file
    struct Watcher;
    Watcher* m_watcher = nullptr;
    std::atomic<bool> m_closing{false};
};

// Whether standard error reaches a person: a terminal, or the journal (the
// stream systemd names in JOURNAL_STREAM as "<device>:<inode>").
bool StandardErrorIsConsoleOrJournal();

} // namespace platform
