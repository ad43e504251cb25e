/*
 * Carries bytes one way, from a server to a single client, over a local socket whose path both
 * sides compute from the same pipe name. A server is created, waits for a client that passes the
 * check, then stops listening and writes; a client opens and then reads. The socket folder must
 * belong to the user alone before a path in it is given out. A process-wide stop ends the waits
 * for clients but does not touch Write or Read.
 */
#include "platform/Pipe.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// One byte of sun_path is kept for the closing zero: 108 bytes on Linux leave 107 for the path.
constexpr int kMaxSocketPath = int(sizeof(sockaddr_un::sun_path)) - 1;

// lstat does not follow a link, so even a link to a private folder is refused. One group or other
// bit is enough to fail: 0750 & 0077 is 0050.
bool IsPrivateFolder(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

// The percent sign is escaped too, so two different names never give the same text: a space
// becomes %0020 and "%" becomes %0025. A character made of two UTF-16 units gives two escapes.
QString Escaped(const QString& name)
{
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '_' || u == '.';
        if (plain)
            out += c;
        else
            out += QStringLiteral("%%1").arg(uint(u), 4, 16, QChar('0'));
    }
    return out;
}

// What StopPipeWaits sets: a flag for the waits to come and a descriptor that
// stays readable for the one under way.
struct WaitStop
{
    WaitStop() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    std::atomic<bool> stopped{false};
    const int fd;
};

WaitStop& TheWaitStop()
{
    static WaitStop stop;
    return stop;
}

} // namespace

void StopPipeWaits()
{
    WaitStop& stop = TheWaitStop();
    // The flag is set before the write, so a wait woken by the descriptor already finds it set.
    stop.stopped = true;
    if (stop.fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop.fd, &one, sizeof one);
    }
}

QString PipeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && IsPrivateFolder(QString::fromLocal8Bit(runtime))
                             ? QString::fromLocal8Bit(runtime) + QStringLiteral("/pvx-pipes")
                             : QStringLiteral("/tmp/pvx-pipes-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(base).constData(), 0700);
    // The mkdir result is not looked at, because the folder may exist already; this test decides
    // for a new and an old folder alike.
    return IsPrivateFolder(base) ? base : QString();
}

QString PipeSocketPath(const QString& pipeName)
{
    const QString folder = PipeFolder();
    if (folder.isEmpty())
        return QString();
    QString name = pipeName;
    const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    QString path = folder + QStringLiteral("/p-") + Escaped(name);
    // The limit counts bytes of the encoded path, not characters. The hashed file name has 42
    // bytes with its prefix, however long the pipe name is.
    if (QFile::encodeName(path).size() > kMaxSocketPath) {
        const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
        path = folder + QStringLiteral("/h-") + QString::fromLatin1(hash.left(40));
    }
    return QFile::encodeName(path).size() > kMaxSocketPath ? QString() : path;
}

bool PeerIsSameUser(qintptr descriptor)
{
    ucred cred = {};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

PipeServer::PipeServer(PipePeerCheck check) : m_check(std::move(check)) {}

PipeServer::~PipeServer() { Close(); }

bool PipeServer::Create(const QString& pipeName)
{
    Close();
    const QString path = PipeSocketPath(pipeName);
    if (path.isEmpty())
        return false;
    {
        // A live server keeps its name; a file left by a crashed one is removed.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200))
            return false;
    }
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(1);
    if (!server->listen(path))
        return false;
    // The member is set only after listen has succeeded, so a failed Create leaves no server and
    // WaitForClient returns false.
    m_server = std::move(server);
    return true;
}

bool PipeServer::WaitForClient(int timeoutMs)
{
    if (!m_server)
        return false;
    WaitStop& stop = TheWaitStop();
    QDeadlineTimer deadline(timeoutMs);
    // Refused clients and interrupted polls come back to this test with the time that is left, not
    // with a fresh timeout.
    while (!m_client) {
        if (stop.stopped)
            return false;
        if (!m_server->hasPendingConnections()) {
            // A zero or negative timeout ends here unless Qt has a connection queued; -1 does not
            // mean forever.
            const int left = int(deadline.remainingTime());
            if (left <= 0)
                return false;
            // The listening socket and the stop together; the server takes a
            // connection only once one is there.
            pollfd fds[2] = {{int(m_server->socketDescriptor()), POLLIN, 0}, {stop.fd, POLLIN, 0}};
            const int ready = ::poll(fds, stop.fd >= 0 ? 2 : 1, left);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0 || stop.stopped)
                continue;
            if (!m_server->waitForNewConnection(0))
                continue;
        }
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            continue;
        if (m_check && !m_check(socket->socketDescriptor())) {
            socket->abort();
            delete socket;
            continue;
        }
        // The socket remains a child of m_server, so the server object must be kept even after it
        // stops listening.
        m_client = socket;
    }
    // One client only: nobody else can reach this server from now on.
    m_server->close();
    return true;
}

bool PipeServer::Write(const QByteArray& bytes)
{
    if (!m_client || m_client->state() != QLocalSocket::ConnectedState)
        return false;
    if (bytes.isEmpty())
        return true;
    // Straight into the socket while it takes the bytes and nothing waits in the
    // buffer (the usual case): a buffered write arms and disarms the event
    // notifiers every time. What the socket does not take goes the buffered way.
    qsizetype sent = 0;
    const qintptr fd = m_client->socketDescriptor();
    // Direct sending needs an empty Qt buffer; otherwise these bytes would overtake earlier ones
    // still waiting there.
    if (fd >= 0 && m_client->bytesToWrite() == 0) {
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE,
            // which by default ends the process.
            const ssize_t n = ::send(int(fd), bytes.constData() + sent, size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            else
                return false; // the client has gone
        }
        if (sent == bytes.size())
            return true;
    }
    // If the socket took 6000 of 10000 bytes, sent is 6000 and the last 4000 go through the
    // buffer.
    const QByteArray rest = sent > 0 ? bytes.mid(sent) : bytes;
    if (m_client->write(rest) != rest.size())
        return false;
    // The wait, which sets up the event notifiers, only for what is left.
    m_client->flush();
    // The 4000 ms start anew in each round, so a slow client that keeps reading can hold the call
    // longer.
    while (m_client->bytesToWrite() > 0) {
        if (!m_client->waitForBytesWritten(4000))
            return false;
    }
    return m_client->state() == QLocalSocket::ConnectedState;
}

void PipeServer::Close()
{
    // The client goes first: destroying the server would delete its child and leave m_client
    // pointing to freed memory.
    if (m_client) {
        m_client->abort();
        delete m_client;
        m_client = nullptr;
    }
    if (m_server) {
        const QString path = m_server->fullServerName();
        m_server->close();
        m_server.reset();
        QLocalServer::removeServer(path);
    }
}

PipeClient::PipeClient() = default;

PipeClient::~PipeClient() { Close(); }

bool PipeClient::Open(const QString& pipeName)
{
    Close();
    const QString path = PipeSocketPath(pipeName);
    if (path.isEmpty())
        return false;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(100))
        return false;
    // Kept only after a connection, so IsOpen tells that Open succeeded and Close has not been
    // called since, not that the server is still there.
    m_socket = std::move(socket);
    return true;
}

bool PipeClient::IsOpen() const { return m_socket != nullptr; }

bool PipeClient::Read(QByteArray& bytes, int maxBytes, int timeoutMs)
{
    bytes.clear();
    if (!m_socket || maxBytes <= 0)
        return false;
    // Bytes already in the buffer are handed out without a wait. With 10 bytes there and maxBytes
    // 4, three calls give 4, 4 and 2.
    if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
        return false;
    bytes = m_socket->read(maxBytes);
    return !bytes.isEmpty();
}

void PipeClient::Close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

} // namespace platform
