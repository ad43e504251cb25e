#include "online/StatusPipe.h"

#include "online/UnitClock.h"

#include <algorithm>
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

namespace {

// The byte offset of the first zero code unit, or -1.
qsizetype ZeroUnitAt(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i;
    }
    return -1;
}

// UTF-16LE text; an odd last byte is dropped.
QString Utf16Text(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
    return text;
}

} // namespace

bool CPipeClient::ReadMessage(QString& text)
{
    if (m_state == PipeError)
        return false;
    m_state = PipeBusy;
    m_byteCount = 0;
    QString got;
    if (!m_pending.isEmpty()) {
        got.swap(m_pending);
    } else {
        // Texts written back to back can arrive in one read, and one text can
        // end in the next read: each text of the service ends in a zero code
        // unit. Until one has been seen, a read is one message (an older writer).
        for (;;) {
            const qsizetype end = ZeroUnitAt(m_unread);
            if (end >= 0) {
                got = Utf16Text(m_unread.left(end));
                m_unread.remove(0, end + 2);
                m_framed = true;
                break;
            }
            if (!m_unread.isEmpty() && !m_framed) {
                got = Utf16Text(m_unread);
                m_unread.clear();
                break;
            }
            QByteArray bytes;
            if (!m_pipe.Read(bytes, kBufferSize, m_readTimeoutMs)) {
                m_error = QStringLiteral("Error: ReadFile failed");
                m_state = PipeError;
                return false;
            }
            m_buffer.fill('\0');
            std::copy(bytes.begin(), bytes.end(), m_buffer.begin());
            m_byteCount = int32_t(bytes.size());
            m_unread += bytes;
        }
    }
    // A writer without terminators: the marker is split off either way.
    const qsizetype at = got.indexOf(kPipeEndMarker);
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

namespace {

// A text as one message: UTF-16LE ended by a zero unit, at most kBufferSize
// bytes; a zero inside the text would end it there, so the text is cut at one.
// Nothing to say is no message: nothing is added.
void AppendMessage(QByteArray& out, const QString& text)
{
    const qsizetype end = text.indexOf(QChar(u'\0'));
    const int units = int(std::min<qsizetype>(end >= 0 ? end : text.size(), IPipe::kBufferSize / 2 - 1));
    if (units == 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + 2 * units + 2);
    for (int i = 0; i < units; ++i) {
        const char16_t u = text.at(i).unicode();
        out[at + 2 * i] = char(u & 0xFF);
        out[at + 2 * i + 1] = char(u >> 8);
    }
    out[at + 2 * units] = 0;
    out[at + 2 * units + 1] = 0;
}

} // namespace

bool CPipeServer::Send(const QString& text) { return Send(QStringList{text}); }

bool CPipeServer::Send(const QStringList& texts)
{
    if (m_state == PipeError)
        return false;
    m_state = PipeBusy;
    QByteArray bytes;
    for (const QString& text : texts)
        AppendMessage(bytes, text);
    m_buffer.fill('\0');
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), kBufferSize), m_buffer.begin());
    m_byteCount = int32_t(bytes.size());
    if (!m_pipe.Write(bytes)) {
        m_error = QStringLiteral("Error: WriteFile failed");
        m_state = PipeError;
        return false;
    }
    m_state = PipeOk;
    return true;
}

bool CPipeServer::SendText(const char16_t* text)
{
    return Send(text ? QString::fromUtf16(text) : QString());
}
