/*
 * Carries text one way through a named pipe, from a server that sends to a client that reads, as
 * 16-bit units with the low byte first. The server waits for its client inside the constructor, so
 * it is either ready or in error when that returns. The client calls Connect and then ReadMessage
 * repeatedly. After PipeError, further reads and sends are refused at once.
 */
#include "online/StatusPipe.h"

#include "online/UnitClock.h"

#include <thread>

IPipe::IPipe(const QString& name) : m_name(name), m_buffer(kBufferSize, '\0') {}

IPipe::~IPipe() = default;

CPipeClient::CPipeClient(const QString& name) : IPipe(name) {}

CPipeClient::~CPipeClient() = default;

bool CPipeClient::Connect()
{
    if (m_name.isEmpty()) {
        m_error = QStringLiteral("Error: invalid pipe name");
        return false;
    }
    if (!m_pipe.IsOpen()) {
        const int64_t start = GetNowMilliseconds();
        // Retries about every 10 ms for some 4 seconds, so the client may start before the server.
        // The time is checked after a failed Open, which guarantees at least one attempt.
        while (!m_pipe.Open(m_name)) {
            if (GetNowMilliseconds() - start > 4000)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (m_pipe.IsOpen())
        return true;
    m_error = QStringLiteral("Could not connect to pipe server");
    return false;
}

bool CPipeClient::ReadMessage(QString& text)
{
    if (m_state == PipeError)
        return false;
    m_state = PipeBusy;
    m_byteCount = 0;
    QString got;
    // Text held back by the previous call is delivered first, without reading the pipe;
    // m_byteCount stays 0 then.
    if (!m_pending.isEmpty()) {
        got = m_pending;
        m_pending.clear();
    } else {
        QByteArray bytes;
        if (!m_pipe.Read(bytes, kBufferSize, m_readTimeoutMs)) {
            m_error = QStringLiteral("Error: ReadFile failed");
            m_state = PipeError;
            return false;
        }
        m_buffer.fill('\0');
        std::copy(bytes.begin(), bytes.end(), m_buffer.begin());
        m_byteCount = int32_t(bytes.size());
        // Bytes 41 00 give U+0041. The uint8_t casts prevent sign extension of bytes from 80 up,
        // and an odd last byte is dropped.
        for (int i = 0; i + 1 < m_byteCount; i += 2)
            got.append(QChar(char16_t(uint8_t(m_buffer[i]) | uint8_t(m_buffer[i + 1]) << 8)));
    }
    // Unframed messages can run together: the marker is split off either way.
    const qsizetype at = got.indexOf(kPipeEndMarker);
    // With M as the marker, "abcM" gives "abc" now and "M" on the next call, while "Mabc" gives
    // "M" and then "abc". A reader thus gets the marker as a message of its own.
    if (at > 0) {
        m_pending = got.mid(at);
        got.truncate(at);
    } else if (at == 0 && got.size() > kPipeEndMarker.size()) {
        m_pending = got.mid(kPipeEndMarker.size());
        got.truncate(kPipeEndMarker.size());
    }
    text = got;
    m_state = PipeOk;
    return true;
}

CPipeServer::CPipeServer(const QString& name, int waitMs, platform::PipePeerCheck check)
    : IPipe(name), m_pipe(std::move(check))
{
    if (name.isEmpty()) {
        m_error = QStringLiteral("Error: Invalid pipe name");
        m_state = PipeError;
        return;
    }
    if (!m_pipe.Create(name)) {
        m_error = QStringLiteral("Error: Could not create named pipe");
        m_state = PipeError;
        return;
    }
    if (!m_pipe.WaitForClient(waitMs)) {
        // Error is final: nobody is to reach this pipe any more.
        m_pipe.Close();
        m_error = QStringLiteral("Error: connecting to pipe client failed");
        m_state = PipeError;
        return;
    }
    m_state = PipeOk;
}

CPipeServer::~CPipeServer() = default;

bool CPipeServer::Send(const QString& text)
{
    if (m_state == PipeError)
        return false;
    m_state = PipeBusy;
    m_buffer.fill('\0');
    // Each unit takes two bytes, so at most kBufferSize / 2 units go out; the rest of a longer
    // text is not sent.
    const int units = int(std::min<qsizetype>(text.size(), kBufferSize / 2));
    for (int i = 0; i < units; ++i) {
        const char16_t u = text.at(i).unicode();
        m_buffer[2 * i] = char(u & 0xFF);
        m_buffer[2 * i + 1] = char(u >> 8);
    }
    m_byteCount = 2 * units;
    if (!m_pipe.Write(m_buffer.left(m_byteCount))) {
        m_error = QStringLiteral("Error: WriteFile failed");
        m_state = PipeError;
        return false;
    }
    m_state = PipeOk;
    return true;
}

bool CPipeServer::SendText(const char16_t* text)
{
    // Null sends an empty text. Otherwise the text must end with a zero unit, by which fromUtf16
    // finds its length.
    return Send(text ? QString::fromUtf16(text) : QString());
}
