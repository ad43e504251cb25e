#include "platform/ServiceSupervisor.h"
#include "platform/FileCreate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Closes a descriptor at the end of a scope.
struct Fd
{
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

QByteArray Encode(const QString& value) { return QUrl::toPercentEncoding(value); }
QString Decode(const QByteArray& value) { return QUrl::fromPercentEncoding(value); }

// Only async-signal-safe calls from here on: the caller may have threads.
void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

[[noreturn]] void ChildFails(int report)
{
    const int error = errno ? errno : EINVAL;
    WriteAll(report, &error, sizeof error);
    ::_exit(127);
}

// The grandchild: takes the pid file's lock (kept through exec), detaches its
// standard files and runs the program.
[[noreturn]] void RunDetached(const char* pidPath, char* const* argv, char* const* envp, int report)
{
    const int pidFd = ::open(pidPath, O_RDWR | O_CREAT, 0600);
    if (pidFd < 0 || ::flock(pidFd, LOCK_EX | LOCK_NB) != 0)
        ChildFails(report);
    if (::ftruncate(pidFd, 0) != 0)
        ChildFails(report);
    char digits[24];
    int n = 0;
    for (long pid = long(::getpid()); pid > 0 && n < 23; pid /= 10)
        digits[n++] = char('0' + pid % 10);
    char text[25];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n++] = '\n';
    WriteAll(pidFd, text, size_t(n));
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        ChildFails(report);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    rlimit limit{};
    const int last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? int(limit.rlim_cur) : 65536;
    for (int fd = 3; fd < last; ++fd)
        if (fd != pidFd && fd != report)
            ::close(fd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir("/") != 0)
        ChildFails(report);
    ::execve(argv[0], argv, envp);
    ChildFails(report);
}

} // namespace

ServiceSupervisor::ServiceSupervisor(const QString& folder) : m_folder(folder) {}

QString ServiceSupervisor::RecordPath(const QString& name, const char* suffix) const
{
    // Any database name gives one plain file name.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return m_folder + u'/' + QString::fromLatin1(hash) + QLatin1String(suffix);
}

long ServiceSupervisor::RunningPid(const QString& name)
{
    const QByteArray path = QFile::encodeName(RecordPath(name, ".pid"));
    Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        return 0;
    if (::flock(fd.fd, LOCK_SH | LOCK_NB) == 0)
        return 0; // nobody holds it: what the file says is stale
    if (errno != EWOULDBLOCK)
        return 0;
    char text[32] = {};
    const ssize_t n = ::pread(fd.fd, text, sizeof text - 1, 0);
    const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    return pid > 0 ? pid : -1;
}

bool ServiceSupervisor::Reach(uint32_t& code)
{
    if (!CreateFolderPath(m_folder)
        || !QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    QTemporaryFile probe(m_folder + QStringLiteral("/probe-XXXXXX"));
    if (!probe.open()) {
        code = ServiceError::AccessDenied;
        return false;
    }
    return true;
}

bool ServiceSupervisor::Exists(const QString& name) { return QFileInfo::exists(RecordPath(name, ".service")); }

bool ServiceSupervisor::WriteRecord(const QString& name, const ServiceConfig& config, bool automatic, uint32_t& code)
{
    if (!CreateFolderPath(m_folder)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    QByteArray text = "Name=" + Encode(name) + "\nDisplayName=" + Encode(config.displayName) + "\nProgram="
                      + Encode(config.program) + '\n';
    for (const QString& argument : config.arguments)
        text += "Argument=" + Encode(argument) + '\n';
    text += automatic ? "StartType=auto\n" : "StartType=demand\n";
    QSaveFile file(RecordPath(name, ".service"));
    if (!file.open(QIODevice::WriteOnly)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text);
    if (!file.commit()) {
        code = ServiceError::AccessDenied;
        return false;
    }
    return true;
}

bool ServiceSupervisor::ReadRecord(const QString& name, ServiceConfig& config, bool& automatic)
{
    QFile file(RecordPath(name, ".service"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    config = ServiceConfig();
    automatic = false;
    bool named = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = int(line.indexOf('='));
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "Name")
            named = Decode(value) == name;
        else if (key == "DisplayName")
            config.displayName = Decode(value);
        else if (key == "Program")
            config.program = Decode(value);
        else if (key == "Argument")
            config.arguments << Decode(value);
        else if (key == "StartType")
            automatic = value == "auto";
    }
    return named && !config.program.isEmpty();
}

bool ServiceSupervisor::Install(const QString& name, const ServiceConfig& config, uint32_t& code)
{
    return WriteRecord(name, config, false, code);
}

bool ServiceSupervisor::ReadConfig(const QString& name, ServiceConfig& config)
{
    bool automatic = false;
    return ReadRecord(name, config, automatic);
}

bool ServiceSupervisor::IsAutoStart(const QString& name)
{
    ServiceConfig config;
    bool automatic = false;
    return ReadRecord(name, config, automatic) && automatic;
}

bool ServiceSupervisor::SetStartType(const QString& name, bool automatic, uint32_t& code)
{
    ServiceConfig config;
    bool was = false;
    if (!ReadRecord(name, config, was)) {
        code = ServiceError::NoSuchService;
        return false;
    }
    return was == automatic || WriteRecord(name, config, automatic, code);
}

bool ServiceSupervisor::Launch(const QString& name, uint32_t& code)
{
    ServiceConfig config;
    bool automatic = false;
    if (!ReadRecord(name, config, automatic)) {
        code = ServiceError::NoSuchService;
        return false;
    }
    // Two starts at once: the second finds the first one's program running.
    const QByteArray lockPath = QFile::encodeName(RecordPath(name, ".lock"));
    Fd startLock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (startLock.fd < 0 || ::flock(startLock.fd, LOCK_EX) != 0) {
        code = uint32_t(errno);
        return false;
    }
    if (RunningPid(name) != 0) {
        code = ServiceError::AlreadyRunning;
        return false;
    }
    const QString statusPath = RecordPath(name, ".status");
    QFile::remove(statusPath);

    // Everything the children need is made before fork.
    std::vector<QByteArray> args{QFile::encodeName(config.program)};
    for (const QString& argument : config.arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        // Our program must not take itself for a unit of systemd's.
        if (!entry.startsWith("NOTIFY_SOCKET=") && !entry.startsWith("PVX_SUPERVISOR_STATUS="))
            env.push_back(entry);
    }
    env.push_back("PVX_SUPERVISOR_STATUS=" + QFile::encodeName(statusPath));
    std::vector<char*> envp;
    for (QByteArray& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray pidPath = QFile::encodeName(RecordPath(name, ".pid"));

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        code = uint32_t(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        code = uint32_t(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        if (::setsid() < 0)
            ChildFails(report[1]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            ChildFails(report[1]);
        if (grandchild > 0)
            ::_exit(0);
        RunDetached(pidPath.constData(), argv.data(), envp.data(), report[1]);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Closed without a word when exec succeeded.
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == ssize_t(sizeof error)) {
        code = uint32_t(error);
        return false;
    }
    return true;
}

bool ServiceSupervisor::RequestStop(const QString& name, uint32_t& code)
{
    const long pid = RunningPid(name);
    if (pid == 0) {
        code = ServiceError::NotActive;
        return false;
    }
    if (pid < 0) {
        code = ServiceError::AccessDenied;
        return false;
    }
    if (::kill(pid_t(pid), SIGTERM) != 0) {
        code = errno == ESRCH ? ServiceError::NotActive : uint32_t(errno);
        return false;
    }
    return true;
}

bool ServiceSupervisor::State(const QString& name, int& state)
{
    if (!Exists(name))
        return false;
    if (RunningPid(name) == 0) {
        state = ServiceState::Stopped;
        return true;
    }
    QFile file(RecordPath(name, ".status"));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    if (text == "running")
        state = ServiceState::Running;
    else if (text == "stopping" || text == "stopped")
        state = ServiceState::StopPending;
    else
        state = ServiceState::StartPending;
    return true;
}

bool ServiceSupervisor::Remove(const QString& name, uint32_t& code)
{
    if (!QFile::remove(RecordPath(name, ".service")) && Exists(name)) {
        code = ServiceError::AccessDenied;
        return false;
    }
    for (const char* suffix : {".pid", ".status", ".lock"})
        QFile::remove(RecordPath(name, suffix));
    return true;
}

} // namespace platform
