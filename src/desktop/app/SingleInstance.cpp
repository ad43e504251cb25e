#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hand-off carries one path; anything longer is not one.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
// Every message starts so; a connection without it (the probe of a starting
// instance, a stranger) is no hand-off.
const QByteArray kMessageHead = QByteArrayLiteral("PVX2014-OPEN\n");

// Held while one start looks for a running instance. An flock() is dropped by
// the kernel when its holder ends, so no stale lock is left behind, and taking
// it writes nothing (a lock file with contents is synced to disk on every start).
class StartLock
{
public:
    explicit StartLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool Take(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

CSingleInstance::CSingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent), m_folder(folder), m_name(name)
{
}

CSingleInstance::~CSingleInstance()
{
    Release();
}

QString CSingleInstance::DefaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/pvx2014-") + QString::number(getuid());
    return base + QStringLiteral("/PVX2014");
}

QString CSingleInstance::SocketPath() const
{
    return m_folder + QLatin1Char('/') + m_name;
}

bool CSingleInstance::PrepareFolder()
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    struct stat st{};
    if (::lstat(QFile::encodeName(m_folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        // Someone else's folder (or a link to one): never listen or connect there.
        m_error = QStringLiteral("%1 is not a private folder of this user").arg(m_folder);
        return false;
    }
    return true;
}

bool CSingleInstance::Listen()
{
    m_server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt binds in a side folder and renames the
    // socket over the path, which would replace a running instance's socket.
    // Without them bind() at the path itself is create-or-fail; the 0700
    // folder keeps everyone else out.
    if (!m_server->listen(SocketPath())) {
        m_error = m_server->errorString();
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

CSingleInstance::Result CSingleInstance::Acquire()
{
    if (m_server)
        return Result::First;
    if (!PrepareFolder())
        return Result::Failed;
    StartLock lock(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    if (!lock.Take(10000)) {
        m_error = QStringLiteral("the start-up lock is held");
        return Result::Failed;
    }
    // bind() of the socket file is create-or-fail.
    if (Listen())
        return Result::First;
    QLocalSocket probe;
    probe.connectToServer(SocketPath());
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return Result::Running;
    }
    // Nobody answers: the socket file is left from an instance that ended.
    QLocalServer::removeServer(SocketPath());
    return Listen() ? Result::First : Result::Failed;
}

bool CSingleInstance::SendToRunning(const QString& text, int timeoutMs)
{
    if (!PrepareFolder())
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray bytes = kMessageHead + text.toUtf8();
    socket.write(bytes);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void CSingleInstance::Release()
{
    if (!m_server)
        return;
    m_server->close();
    m_server.reset();
}

void CSingleInstance::OnNewConnection()
{
    struct Incoming
    {
        QByteArray data;
        bool refused = false;
    };
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // Shared by the two handlers, freed with them when the socket goes.
        auto incoming = std::make_shared<Incoming>();
        QPointer<CSingleInstance> self(this);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, incoming]() {
            incoming->data.append(socket->readAll());
            if (incoming->data.size() > kMaxMessageBytes) {
                incoming->refused = true;
                incoming->data.clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, [socket, incoming, self]() {
            if (!incoming->refused)
                incoming->data.append(socket->readAll());
            socket->deleteLater();
            if (self && !incoming->refused && incoming->data.size() <= kMaxMessageBytes &&
                incoming->data.startsWith(kMessageHead))
                Q_EMIT self->MessageReceived(QString::fromUtf8(incoming->data.mid(kMessageHead.size())));
        });
    }
}
