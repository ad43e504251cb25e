#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

// In place of the named pipe "\\.\pipe\<name>": a local socket in a folder of the
// user that only the user may enter (0700). Both programs derive the socket from
// the same pipe name, so nothing else is exchanged. Objects are used on the
// thread that made them, which must be a QThread (or the main thread).

// The socket folder: $XDG_RUNTIME_DIR/pvx-pipes, else /tmp/pvx-pipes-<uid>; made
// 0700 when missing. Empty when it cannot be made or is not ours alone.
QString PipeFolder();
// The socket path of a pipe name: the "\\.\pipe\" prefix dropped, every character
// but letters, digits, '-', '_' and '.' escaped as %XXXX; a path that would not fit
// a socket address (108 bytes) is named by a hash of the name. Empty without folder.
QString PipeSocketPath(const QString& pipeName);

// Decides on a connected client by its socket descriptor.
using PipePeerCheck = std::function<bool(qintptr descriptor)>;
// The peer credentials (SO_PEERCRED) name this process's user.
bool PeerIsSameUser(qintptr descriptor);

// The program's stop: from now on every wait for a client ends at once, the
// one under way and any later one, since nobody will be served any more. Any
// thread may call it, also the one that handles the stop request.
void StopPipeWaits();

class PipeServer
{
public:
    explicit PipeServer(PipePeerCheck check = PeerIsSameUser);
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // One instance per name: false when another server listens on it already.
    bool Create(const QString& pipeName);
    // Waits at most timeoutMs for a client that passes the check; clients that do
    // not are closed at once. True when one is connected; false at once after
    // StopPipeWaits.
    bool WaitForClient(int timeoutMs);
    // Writes all bytes (waits until they are handed to the system); false when the
    // client is gone. Zero bytes are a success.
    bool Write(const QByteArray& bytes);
    void Close();

private:
    PipePeerCheck m_check;
    std::unique_ptr<QLocalServer> m_server;
    QLocalSocket* m_client = nullptr; // child of m_server
};

class PipeClient
{
public:
    PipeClient();
    ~PipeClient();
    PipeClient(const PipeClient&) = delete;
    PipeClient& operator=(const PipeClient&) = delete;

    // One attempt to reach the server.
    bool Open(const QString& pipeName);
    bool IsOpen() const;
    // What has arrived, at most maxBytes; waits at most timeoutMs for the first
    // byte. False when the server closed its end, on time-out and on errors.
    bool Read(QByteArray& bytes, int maxBytes, int timeoutMs);
    void Close();

private:
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace platform
