/*
 * Runs one blocking TCP connection whose waits are bounded by time-outs and can be broken off from
 * another thread. Connect resolves the host, waits for the connection with poll, then puts the
 * socket back into blocking mode for SendAll and ReceiveAll, which loop until all bytes have
 * moved. One thread owns the link and makes these calls, while Abort sets a flag and shuts the
 * socket down under the lock that Close also takes. The flag outlives Close, so Connect keeps
 * failing with ECANCELED until ClearAbort.
 */
#include "platform/TcpLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

bool StartSockets() { return true; }

TcpLink::~TcpLink() { Close(); }

bool TcpLink::IsPlainHost(const QByteArray& host)
{
    // 253 characters is the longest a DNS name can be in text form.
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

namespace {

void SetTimeout(int fd, int option, int ms)
{
    // Splits milliseconds into whole seconds and microseconds: 2500 ms gives tv_sec 2 and tv_usec
    // 500000.
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

} // namespace

bool TcpLink::Connect(const QByteArray& host, uint16_t port, int connectTimeoutMs, int ioTimeoutMs)
{
    // An earlier connection is closed first, or its descriptor would be lost when m_fd is
    // overwritten.
    Close();
    if (m_aborted) {
        m_lastError = ECANCELED;
        return false;
    }
    if (!IsPlainHost(host)) {
        m_lastError = EINVAL;
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(port);
    // getaddrinfo reports failure with its own codes rather than errno values, so one fixed errno
    // value stands for them.
    if (getaddrinfo(host.constData(), service.constData(), &hints, &list) != 0 || !list) {
        m_lastError = EHOSTUNREACH;
        return false;
    }
    const int fd = socket(list->ai_family, list->ai_socktype | SOCK_CLOEXEC, list->ai_protocol);
    if (fd < 0) {
        m_lastError = errno;
        freeaddrinfo(list);
        return false;
    }
    {
        // Known before the connect begins: an abort may end its wait.
        std::lock_guard lock(m_fdLock);
        m_fd = fd;
    }
    // An Abort that ran before m_fd was set found no descriptor to shut down; only the flag tells
    // of it.
    if (m_aborted) {
        freeaddrinfo(list);
        Close();
        m_lastError = ECANCELED;
        return false;
    }
    // Non-blocking for the connect alone, so that poll and not the kernel's own limit decides how
    // long to wait.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, list->ai_addr, list->ai_addrlen);
    freeaddrinfo(list);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        do {
            rc = poll(&p, 1, connectTimeoutMs > 0 ? connectTimeoutMs : -1);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) {
            m_lastError = ETIMEDOUT;
            Close();
            return false;
        }
        // The socket turns writable when the connect fails as well as when it succeeds; SO_ERROR
        // holds the real outcome.
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        rc = (rc > 0 && err == 0) ? 0 : -1;
        // Puts the reason into errno, where the shared failure branch below reads it.
        if (rc != 0)
            errno = err ? err : ECONNREFUSED;
    }
    // A connect that succeeded while an abort came in is dropped too. The error is stored before
    // Close, which may change errno.
    if (rc != 0 || m_aborted) {
        m_lastError = m_aborted ? ECANCELED : errno;
        Close();
        return false;
    }
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (ioTimeoutMs > 0) {
        SetTimeout(fd, SO_SNDTIMEO, ioTimeoutMs);
        SetTimeout(fd, SO_RCVTIMEO, ioTimeoutMs);
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_lastError = 0;
    return true;
}

int TcpLink::SendAll(const void* data, size_t n)
{
    if (m_fd < 0)
        return kError;
    if (m_aborted) {
        m_lastError = ECANCELED;
        return kError;
    }
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error; without it
        // SIGPIPE could end the process.
        const ssize_t sent = ::send(m_fd, p, n, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            // On a blocking socket an expired SO_SNDTIMEO shows up as EAGAIN. The limit holds for
            // one send call, not for the whole of n.
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTimedOut : kError;
        }
        // send may take only part of the data: of 1000 bytes it may accept 600, and the next round
        // offers the other 400.
        p += sent;
        n -= static_cast<size_t>(sent);
    }
    return kDone;
}

int TcpLink::ReceiveAll(void* buffer, size_t n)
{
    if (m_fd < 0)
        return kError;
    if (m_aborted) {
        m_lastError = ECANCELED;
        return kError;
    }
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
        // A peer that writes an answer's header and body apart (with Nagle on)
        // holds the body until our ACK of the header: acknowledge at once rather
        // than after the delayed-ACK wait (about 40 ms per exchange). Linux resets
        // the mode on its own, so it is set before every receive.
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        const ssize_t got = ::recv(m_fd, p, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            return (errno == EAGAIN || errno == EWOULDBLOCK) ? kTimedOut : kError;
        }
        // Zero bytes mean the stream has ended, either by the peer's close or by the shutdown in
        // Abort; the flag tells which. The buffer may be partly filled by then.
        if (got == 0) {
            m_lastError = m_aborted ? ECANCELED : ECONNRESET;
            return kError;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return kDone;
}

void TcpLink::Close()
{
    std::lock_guard lock(m_fdLock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void TcpLink::Abort()
{
    std::lock_guard lock(m_fdLock);
    // Set before the shutdown, so that the woken thread already finds the flag and reports
    // ECANCELED.
    m_aborted = true;
    // Wakes a blocked connect, send or receive of the owning thread; the
    // descriptor stays until that thread closes it.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace platform
