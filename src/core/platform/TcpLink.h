#pragma once

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

// The socket library needs no start on this platform; kept so both programs start
// it the same way.
bool StartSockets();

// One IPv4 stream connection with time-outs on connect, send and receive, so a
// silent peer cannot hang the caller. Results of SendAll/ReceiveAll: 0 done,
// 1 socket error or peer closed, 5 time-out.
class TcpLink
{
public:
    static constexpr int kDone = 0;
    static constexpr int kError = 1;
    static constexpr int kTimedOut = 5;

    TcpLink() = default;
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // host: one host name or dotted IPv4 address; the first IPv4 address is used.
    // Time-outs in milliseconds (0: none).
    bool Connect(const QByteArray& host, uint16_t port, int connectTimeoutMs, int ioTimeoutMs);
    int SendAll(const void* data, size_t n);
    int ReceiveAll(void* buffer, size_t n);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // From any thread: the connect, send or receive under way ends at once with
    // a failure, and so does every later one until ClearAbort (a stop that must
    // not wait for a peer that keeps silent).
    void Abort();
    void ClearAbort() { m_aborted = false; }
    bool Aborted() const { return m_aborted.load(); }
    int LastError() const { return m_lastError; }

    // A host text that is one name or address: letters, digits, '.', '-', '_'.
    static bool IsPlainHost(const QByteArray& host);

private:
    // Written only under m_fdLock, so that an abort never meets a descriptor
    // closed (and its number reused) under it; read by the owning thread alone.
    int m_fd = -1;
    int m_lastError = 0;
    std::mutex m_fdLock;
    std::atomic<bool> m_aborted{false};
};

} // namespace platform
