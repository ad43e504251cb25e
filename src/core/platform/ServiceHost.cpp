#include "platform/ServiceHost.h"
#include "platform/FileCreate.h"

#include <QFile>
#include <QSaveFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

struct ServiceHost::Watcher
{
    std::thread thread;
    sigset_t set;
};

ServiceHost::ServiceHost()
{
    const QByteArray notify = qgetenv("NOTIFY_SOCKET");
    const QByteArray status = qgetenv("PVX_SUPERVISOR_STATUS");
    if (!notify.isEmpty()) {
        m_mode = Mode::Systemd;
        m_target = QString::fromLocal8Bit(notify);
    } else if (!status.isEmpty()) {
        m_mode = Mode::Supervisor;
        m_target = QString::fromLocal8Bit(status);
    }
}

ServiceHost::~ServiceHost()
{
    if (!m_watcher)
        return;
    // Wakes the watcher if no signal came; it then returns without calling back.
    m_closing = true;
    ::pthread_kill(m_watcher->thread.native_handle(), SIGTERM);
    m_watcher->thread.join();
    delete m_watcher;
}

bool ServiceHost::InstallStopHandler(std::function<void()> onStop)
{
    if (m_watcher)
        return false;
    auto* watcher = new Watcher;
    sigemptyset(&watcher->set);
    sigaddset(&watcher->set, SIGTERM);
    sigaddset(&watcher->set, SIGINT);
    if (::pthread_sigmask(SIG_BLOCK, &watcher->set, nullptr) != 0) {
        delete watcher;
        return false;
    }
    watcher->thread = std::thread([watcher, onStop = std::move(onStop), this] {
        int signal = 0;
        if (::sigwait(&watcher->set, &signal) == 0 && !m_closing.load() && onStop)
            onStop();
    });
    m_watcher = watcher;
    return true;
}

bool ServiceHost::ReportStatus(Status status)
{
    switch (m_mode) {
    case Mode::Console:
        return true;
    case Mode::Systemd:
        switch (status) {
        case Status::Starting: return NotifySystemd("STATUS=Starting");
        case Status::Running: return NotifySystemd("READY=1\nSTATUS=Running");
        case Status::Stopping: return NotifySystemd("STOPPING=1\nSTATUS=Stopping");
        case Status::Stopped: return NotifySystemd("STATUS=Stopped");
        }
        return false;
    case Mode::Supervisor:
        switch (status) {
        case Status::Starting: return WriteStatusFile("starting\n");
        case Status::Running: return WriteStatusFile("running\n");
        case Status::Stopping: return WriteStatusFile("stopping\n");
        case Status::Stopped: return WriteStatusFile("stopped\n");
        }
        return false;
    }
    return false;
}

bool ServiceHost::NotifySystemd(const QByteArray& text)
{
    QByteArray path = QFile::encodeName(m_target);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    if (addr.sun_path[0] == '@')
        addr.sun_path[0] = '\0'; // abstract name
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t sent = ::sendto(fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&addr), length);
    ::close(fd);
    return sent == text.size();
}

bool ServiceHost::WriteStatusFile(const QByteArray& text)
{
    // Replaced whole: the supervisor never reads half a state.
    QSaveFile file(m_target);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), kOwnerFileMode) != 0)
        return false;
    file.write(text);
    return file.commit();
}

bool StandardErrorIsConsoleOrJournal()
{
    if (::isatty(STDERR_FILENO))
        return true;
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    if (colon <= 0)
        return false;
    bool devOk = false;
    bool inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&devOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    struct stat st {};
    return devOk && inodeOk && ::fstat(STDERR_FILENO, &st) == 0 && qulonglong(st.st_dev) == device &&
           qulonglong(st.st_ino) == inode;
}

} // namespace platform
