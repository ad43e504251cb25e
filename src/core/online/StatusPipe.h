#pragma once

#include "platform/Pipe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The status pipe: the collection service writes short progress texts, the
// desktop reads them while it starts collection. A message is UTF-16LE text
// ended by a zero code unit, at most 1024 bytes with it (511 units of text), so
// that texts written back to back and read at once are told apart; a read
// without a zero unit (an older writer) is one message. "#!exit!#" ends a report.

enum PipeState : int32_t {
    PipeIdle = 100,
    PipeOk = 101,
    PipeError = 102,
    PipeBusy = 103,
};

inline const QString kPipeEndMarker = QStringLiteral("#!exit!#");

class IPipe
{
public:
    static constexpr int kBufferSize = 1024;

    explicit IPipe(const QString& name);
    virtual ~IPipe();
    IPipe(const IPipe&) = delete;
    IPipe& operator=(const IPipe&) = delete;

    const QString& GetName() const { return m_name; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    const QString& GetErrorText() const { return m_error; }

protected:
    QString m_name;
    int32_t m_state = PipeIdle;
    QByteArray m_buffer;
    int32_t m_byteCount = 0;
    QString m_error;
};

// The desktop's end.
class CPipeClient : public IPipe
{
public:
    // Each read waits at most this long for the service.
    static constexpr int kReadTimeoutMs = 10000;

    explicit CPipeClient(const QString& name);
    ~CPipeClient() override;

    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // Tries for 4 s in 10 ms steps.
    bool Connect();
    // One message into text. The end marker is handed out as a message of its
    // own also when it arrives right behind another one.
    bool ReadMessage(QString& text);

private:
    platform::PipeClient m_pipe;
    QString m_pending;    // an unframed read's text behind an end marker
    QByteArray m_unread;  // bytes read but not handed out yet
    bool m_framed = false; // a zero unit has been seen: texts are framed
    int m_readTimeoutMs = kReadTimeoutMs;
};

// The service's end: made when the worker starts, waits once for the desktop.
class CPipeServer : public IPipe
{
public:
    static constexpr int kClientWaitMs = 4000;

    // Creates the pipe and waits for the client (at most waitMs); the outcome is
    // the state. check decides on the client (the same user by default).
    explicit CPipeServer(const QString& name, int waitMs = kClientWaitMs,
                         platform::PipePeerCheck check = platform::PeerIsSameUser);
    ~CPipeServer() override;

    // Writes the first 1024 bytes of the text in one write; false in state Error.
    bool Send(const QString& text);
    // Several texts, each framed as Send frames it, in one write: a reader
    // splits them again.
    bool Send(const QStringList& texts);
    bool SendText(const char16_t* text);

private:
    platform::PipeServer m_pipe;
};
