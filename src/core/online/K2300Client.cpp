/*
 * Speaks the binary protocol of an online unit over two TCP links, one for commands and one for
 * queued data. Unit operations go through Request, which connects on demand, sends one checksummed
 * frame and waits for one reply, so an explicit Connect beforehand is optional. Queue calls
 * exchange fixed 32-byte frames instead, and a block of data may follow a reply. A failed send or
 * receive closes the link concerned, because the next bytes on it need not be the start of a
 * frame. Abort may come from another thread, so the pointers to the command link change under
 * m_linkLock.
 */
#include "online/K2300Client.h"

#include "online/K23Meas.h"
#include "online/UnitCrc32.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr char kMagic[12] = {'V', 'E', 'L', 'K', 'O', '_', 'S', 'O', 'C', 'K', 'E', 'T'};
// Bounds what a length field can make ReceiveFrame allocate: 64 MiB, or 67108864 bytes, is still
// accepted, one byte more is refused.
constexpr uint32_t kReplyCap = 64u * 1024u * 1024u;

// Assembled byte by byte, so host byte order and alignment don't matter: 10 27 00 00 gives 0x2710,
// or 10000.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Low byte first and no terminating zero: "A" becomes 41 00. A character outside the basic plane
// goes out as its two surrogates, four bytes.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, '\0');
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    return bytes;
}

} // namespace

// Takes at most 1023 bytes, so at least one zero of the padding ends the name. A name with a zero
// byte inside is refused, since it would end early there. On refusal field keeps its old content.
bool MakeUnitNameField(const QByteArray& name, QByteArray& field)
{
    if (name.size() > CK2300_Client::kNameField - 1 || name.contains('\0'))
        return false;
    field = QByteArray(CK2300_Client::kNameField, '\0');
    std::memcpy(field.data(), name.constData(), name.size());
    return true;
}

bool K2300SocketClient::Connect(const QByteArray& host, uint16_t port, int connectTimeoutMs, int ioTimeoutMs)
{
    return Link.Connect(host, port, connectTimeoutMs, ioTimeoutMs);
}

int K2300SocketClient::SendAll(const void* data, size_t n) { return Link.SendAll(data, n); }

int K2300SocketClient::ReceiveAll(void* buffer, size_t n) { return Link.ReceiveAll(buffer, n); }

// Header layout: magic in bytes 0 to 11, payload length in 12 to 15, CRC in 16 to 19. An empty
// payload sends the header alone.
int K2300SocketClient::SendFrame(const QByteArray& payload)
{
    uint8_t header[20];
    std::memcpy(header, kMagic, 12);
    WriteU32(header + 12, static_cast<uint32_t>(payload.size()));
    WriteU32(header + 16, ComputeUnitCrc32(payload.constData(), payload.size()));
    int rc = SendAll(header, sizeof header);
    if (rc == 0 && !payload.isEmpty())
        rc = SendAll(payload.constData(), payload.size());
    return rc;
}

int K2300SocketClient::ReceiveFrame(QByteArray& payload)
{
    payload.clear();
    uint8_t header[20];
    int rc = ReceiveAll(header, sizeof header);
    if (rc != 0)
        return rc;
    if (std::memcmp(header, kMagic, 12) != 0)
        return CK2300_Client::BadMagic;
    const uint32_t n = ReadU32(header + 12);
    if (n > kReplyCap)
        return CK2300_Client::NoMemory;
    try {
        payload = QByteArray(static_cast<qsizetype>(n), '\0');
    } catch (const std::bad_alloc&) {
        return CK2300_Client::NoMemory;
    }
    // From here on each failure empties payload, so the caller doesn't get a partly filled or
    // corrupt one.
    if (n > 0 && (rc = ReceiveAll(payload.data(), n)) != 0) {
        payload.clear();
        return rc;
    }
    if (ComputeUnitCrc32(payload.constData(), payload.size()) != ReadU32(header + 16)) {
        payload.clear();
        return CK2300_Client::CrcMismatch;
    }
    return CK2300_Client::Done;
}

CK2300_Client::CK2300_Client(const QByteArray& host, int port) : m_host(host), m_port(port) {}

CK2300_Client::~CK2300_Client() { Disconnect(); }

void CK2300_Client::SetTimeouts(int connectMs, int ioMs)
{
    m_connectTimeoutMs = connectMs;
    m_ioTimeoutMs = ioMs;
}

// Passes rc through unchanged, so it can wrap a link call in place. The flag survives later
// successes until ClearTimeOut.
int CK2300_Client::Noted(int rc)
{
    if (rc == TimedOut)
        m_timedOut = true;
    return rc;
}

bool CK2300_Client::NotedConnect(bool connected, int error)
{
    if (!connected && error == ETIMEDOUT)
        m_timedOut = true;
    return connected;
}

// Publishes the new link in m_connecting before the slow connect, which runs without the lock so
// that Abort can get in and shut it down. Setting m_cmd and clearing m_connecting then share one
// lock, leaving no moment when an abort finds neither.
bool CK2300_Client::Connect()
{
    if (m_cmd)
        return true;
    auto client = std::make_unique<K2300SocketClient>();
    {
        std::lock_guard lock(m_linkLock);
        m_connecting = client.get();
        // An abort that came before this link was published could not reach it, so it is passed on
        // here.
        if (m_aborted)
            client->Link.Abort();
    }
    const bool connected =
        NotedConnect(client->Connect(m_host, static_cast<uint16_t>(m_port), m_connectTimeoutMs, m_ioTimeoutMs),
                     client->LastError());
    std::lock_guard lock(m_linkLock);
    m_connecting = nullptr;
    if (!connected)
        return false;
    m_cmd = std::move(client);
    return true;
}

bool CK2300_Client::Disconnect()
{
    if (!m_cmd)
        return false;
    {
        // Abort dereferences m_cmd from other threads, so the link may be destroyed only under the
        // lock.
        std::lock_guard lock(m_linkLock);
        m_cmd.reset();
    }
    CloseQueue();
    return true;
}

// Shuts the links down without destroying them, as the client's thread may be inside a call on one
// of them.
void CK2300_Client::Abort()
{
    std::lock_guard lock(m_linkLock);
    m_aborted = true;
    if (m_connecting)
        m_connecting->Link.Abort();
    if (m_cmd)
        m_cmd->Link.Abort();
    m_queue.Abort();
}

void CK2300_Client::ClearAbort()
{
    {
        // The links an abort shut down are of no further use.
        std::lock_guard lock(m_linkLock);
        m_aborted = false;
        m_cmd.reset();
    }
    CloseQueue();
    m_queue.ClearAbort();
}

// Sends the command as four little-endian bytes followed by data, and splits the reply into a
// status word and the rest. StartMeasEngine, for instance, sends the payload 09 00 00 00, 24 bytes
// with the frame header. Done only says that the exchange worked; status holds the unit's answer,
// 0 for success. Without a connection, status and reply stay untouched, hence the callers preset
// status.
int CK2300_Client::Request(int32_t command, const QByteArray& data, int32_t& status, QByteArray& reply)
{
    if (!Connect())
        return NoConnection;
    status = 2;
    reply.clear();
    QByteArray request;
    try {
        request = QByteArray(4 + data.size(), '\0');
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    WriteU32(reinterpret_cast<uint8_t*>(request.data()), static_cast<uint32_t>(command));
    if (!data.isEmpty())
        std::memcpy(request.data() + 4, data.constData(), data.size());
    int rc = Noted(m_cmd->SendFrame(request));
    request.clear();
    if (rc != 0) {
        Disconnect();
        return rc;
    }
    QByteArray payload;
    rc = Noted(m_cmd->ReceiveFrame(payload));
    if (rc != 0) {
        // Also a refused length: the rest of that frame is still on the wire.
        Disconnect();
        return rc;
    }
    if (payload.size() < 4) {
        Disconnect();
        return ReplyTooShort;
    }
    status = static_cast<int32_t>(ReadU32(reinterpret_cast<const uint8_t*>(payload.constData())));
    reply = payload.mid(4);
    return Done;
}

// Folds the transport result and the unit's status into one bool. FileExists is therefore also
// false when the exchange itself fails.
bool CK2300_Client::Simple(int32_t command, const QByteArray& data)
{
    int32_t status = 2;
    QByteArray reply;
    return Request(command, data, status, reply) == Done && status == 0;
}

bool CK2300_Client::Greet() { return Simple(0); }
bool CK2300_Client::Restart() { return Simple(1); }
bool CK2300_Client::Shutdown() { return Simple(2); }
bool CK2300_Client::SendCellConfig(const QByteArray& image) { return Simple(6, image); }
bool CK2300_Client::StartMeasEngine() { return Simple(9); }
bool CK2300_Client::StopMeasEngine() { return Simple(10); }
bool CK2300_Client::ResetRegulators() { return Simple(24); }
bool CK2300_Client::DeleteFile(const QString& path) { return Simple(25, Utf16Le(path)); }
bool CK2300_Client::FileExists(const QString& path) { return Simple(26, Utf16Le(path)); }

// Each value goes out low byte first: the year 2024 (0x07E8) becomes E8 07.
bool CK2300_Client::SetClock(const std::array<uint16_t, 8>& systemTime)
{
    QByteArray data(16, '\0');
    for (int i = 0; i < 8; ++i) {
        data[2 * i] = char(systemTime[i] & 0xFF);
        data[2 * i + 1] = char(systemTime[i] >> 8);
    }
    return Simple(11, data);
}

// Command 3 carries the fixed 1024-byte name field directly followed by the content, so 10 bytes
// of data make a body of 1034 bytes.
bool CK2300_Client::UploadBuffer(const QByteArray& remoteName, const QByteArray& data)
{
    QByteArray payload;
    if (!MakeUnitNameField(remoteName, payload))
        return false;
    payload += data;
    return Simple(3, payload);
}

bool CK2300_Client::UploadFile(const QString& localPath, const QByteArray& remoteName)
{
    QByteArray field;
    if (!MakeUnitNameField(remoteName, field))
        return false;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    // A short read would otherwise reach the unit as a truncated file.
    if (content.size() != file.size())
        return false;
    return Simple(3, field + content);
}

// data is empty after each failure, even when the unit sent bytes along with a non-zero status.
bool CK2300_Client::DownloadFile(const QByteArray& remoteName, QByteArray& data)
{
    data.clear();
    QByteArray field;
    if (!MakeUnitNameField(remoteName, field))
        return false;
    int32_t status = 2;
    if (Request(4, field, status, data) != Done || status != 0) {
        data.clear();
        return false;
    }
    return true;
}

// Lays the reply over the old bytes of value. With value at 0xFFFFFFFF, a reply of 02 00 gives
// 0xFFFF0002 on a little-endian machine; an empty reply changes nothing and still returns true.
bool CK2300_Client::ReadStatusWord(uint32_t& value)
{
    int32_t status = 2;
    QByteArray reply;
    if (Request(16, {}, status, reply) != Done || status != 0)
        return false;
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    std::memcpy(bytes, reply.constData(), std::min<qsizetype>(reply.size(), 4));
    std::memcpy(&value, bytes, 4);
    return true;
}

// The pointers put in map belong to m_defs: they stay valid until the next successful call or the
// end of the client, and a map from an earlier call must not be used after that. A reply cut short
// returns false with map empty and the old definitions kept.
bool CK2300_Client::ReadDefinitions(K23MeasMap& map)
{
    map.clear();
    int32_t status = 2;
    QByteArray reply;
    if (Request(17, {}, status, reply) != Done || reply.size() < 4)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(reply.constData());
    const size_t size = static_cast<size_t>(reply.size());
    const uint32_t count = ReadU32(p);
    std::map<QString, std::unique_ptr<IK23Meas>> defs;
    size_t offset = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // offset can't pass size, so the unsigned subtraction doesn't wrap. With size 104 and
        // offset 4, 100 bytes remain and entry may be at most 96.
        if (size - offset < 4)
            return false;
        const uint32_t entry = ReadU32(p + offset);
        if (entry > size - offset - 4)
            return false;
        if (entry != static_cast<uint32_t>(k6200::MeasItem::kImageSize))
            break;
        k6200::MeasItem item;
        item.FromImage(p + offset + 4);
        auto meas = std::make_unique<CK23ClientMeas>(item);
        const QString name = meas->GetName();
        // Of two entries with the same generated name, the later one stays.
        defs[name] = std::move(meas);
        offset += 4 + entry;
    }
    m_defs = std::move(defs);
    for (const auto& [name, meas] : m_defs)
        map[name] = meas.get();
    return true;
}

void QueueFrame::Init()
{
    Bytes.fill(0);
    std::memcpy(Bytes.data(), "VELKO", 5);
}

// The command sits in byte 5, the parameter in bytes 6 to 9. Call it after Init, which zeroes the
// frame, and before SetCheckByte.
void QueueFrame::SetCommand(uint8_t command, uint32_t parameter)
{
    Bytes[5] = command;
    WriteU32(Bytes.data() + 6, parameter);
}

// XOR of bytes 0 to 30. The greeting, command 0 with parameter 0, holds just the letters VELKO and
// so gets 0x5B. A later change to the frame calls for a new check byte.
void QueueFrame::SetCheckByte()
{
    uint8_t x = 0;
    for (int i = 0; i < 31; ++i)
        x ^= Bytes[i];
    Bytes[31] = x;
}

bool QueueFrame::Check() const
{
    if (std::memcmp(Bytes.data(), "VELKO", 5) != 0)
        return false;
    uint8_t x = 0;
    for (int i = 0; i < 31; ++i)
        x ^= Bytes[i];
    return Bytes[31] == x;
}

uint32_t QueueFrame::Word19() const { return ReadU32(Bytes.data() + 19); }
uint32_t QueueFrame::Word23() const { return ReadU32(Bytes.data() + 23); }

// The greeting goes through QueueExchange, which finds the link already open and so doesn't call
// back into this method.
bool CK2300_Client::ConnectQueue()
{
    if (m_queue.IsOpen())
        return true;
    if (!NotedConnect(m_queue.Connect(m_host, kQueuePort, m_connectTimeoutMs, m_ioTimeoutMs), m_queue.LastError()))
        return false;
    QueueFrame greeting, reply;
    greeting.Init();
    greeting.SetCommand(0, 0);
    return QueueExchange(greeting, reply);
}

// The frame goes out as it stands: the check byte isn't computed here as in QueueExchange, so the
// caller sets it first.
bool CK2300_Client::QueueSend(const QueueFrame& frame)
{
    if (!ConnectQueue())
        return false;
    if (Noted(m_queue.SendAll(frame.Bytes.data(), frame.Bytes.size())) != 0) {
        CloseQueue();
        return false;
    }
    return true;
}

bool CK2300_Client::QueueReceive(void* buffer, size_t n)
{
    if (!ConnectQueue())
        return false;
    if (Noted(m_queue.ReceiveAll(buffer, n)) != 0) {
        CloseQueue();
        return false;
    }
    return true;
}

// True needs a reply with valid magic and check byte and status 0. reply may hold received bytes
// even when the result is false.
bool CK2300_Client::QueueExchange(QueueFrame& request, QueueFrame& reply)
{
    request.SetCheckByte();
    // Sent straight on the link: the greeting runs inside ConnectQueue.
    if (!m_queue.IsOpen() && !ConnectQueue())
        return false;
    if (Noted(m_queue.SendAll(request.Bytes.data(), request.Bytes.size())) != 0 ||
        Noted(m_queue.ReceiveAll(reply.Bytes.data(), reply.Bytes.size())) != 0) {
        CloseQueue();
        return false;
    }
    return reply.Check() && reply.Status() == 0;
}

// Takes the block's length from Word19 of the reply and its CRC from Word23, then reads exactly
// that many bytes. True with empty data means that the unit announced nothing, which callers must
// tell from a block.
bool CK2300_Client::FetchQueueBlock(QByteArray& data)
{
    data.clear();
    QueueFrame request, reply;
    request.Init();
    request.SetCommand(1, kFetchLimit);
    if (!QueueExchange(request, reply))
        return false;
    const uint32_t n = reply.Word19();
    if (n == 0)
        return true;
    if (n > kFetchLimit) {
        // The bytes announced cannot be skipped safely: the connection goes.
        CloseQueue();
        return false;
    }
    try {
        data = QByteArray(static_cast<qsizetype>(n), '\0');
    } catch (const std::bad_alloc&) {
        // The announced bytes are still unread, and the next reply would be read out of them.
        CloseQueue();
        return false;
    }
    if (!QueueReceive(data.data(), n)) {
        data.clear();
        return false;
    }
    // The whole block has been read by now, so the link is still in step and stays open on a
    // mismatch.
    if (ComputeUnitCrc32(data.constData(), data.size()) != reply.Word23()) {
        data.clear();
        return false;
    }
    return true;
}

// more is written only on success and keeps the caller's value when the exchange fails.
bool CK2300_Client::ClearQueue(uint32_t count, bool& more)
{
    QueueFrame request, reply;
    request.Init();
    request.SetCommand(2, count);
    if (!QueueExchange(request, reply))
        return false;
    more = reply.Word19() != 0;
    return true;
}
