#pragma once

#include "platform/TcpLink.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class IK23Meas;

// One command-channel connection; the link closes itself when destroyed.
class K2300Socket
{
public:
    platform::TcpLink Link;
};

class K2300SocketClient : public K2300Socket
{
public:
    bool Connect(const QByteArray& host, uint16_t port, int connectTimeoutMs, int ioTimeoutMs);
    int SendAll(const void* data, size_t n);
    int ReceiveAll(void* buffer, size_t n);
    // 20-byte header (magic, length, CRC-32 of the payload), then the payload.
    int SendFrame(const QByteArray& payload);
    // Result 4 for a wrong magic, 8 for a length above the cap, 3 for a CRC mismatch.
    int ReceiveFrame(QByteArray& payload);
    int LastError() const { return Link.LastError(); }
};

// A definition map keyed by generated measurement name.
using K23MeasMap = std::map<QString, IK23Meas*>;

class IK23Data
{
public:
    virtual ~IK23Data() = default;
    virtual bool ReadDefinitions(K23MeasMap& map) = 0;
};

// 32-byte frame of the data-queue channel.
struct QueueFrame
{
    std::array<uint8_t, 32> Bytes{};

    void Init();
    void SetCommand(uint8_t command, uint32_t parameter);
    void SetCheckByte();
    bool Check() const; // magic and check byte
    uint8_t Status() const { return Bytes[18]; }
    uint32_t Word19() const;
    uint32_t Word23() const;
};

// The client of an online unit: the command channel (port 37160) and the data-queue
// channel (port 37161) to the same host. Used by one thread at a time.
class CK2300_Client : public IK23Data
{
public:
    static constexpr uint16_t kCommandPort = 37160;
    static constexpr uint16_t kQueuePort = 37161;
    static constexpr uint32_t kFetchLimit = 50000000;
    static constexpr int kNameField = 1024;

    // Result codes of an exchange.
    enum Result {
        Done = 0,
        SocketError = 1,
        CrcMismatch = 3,
        BadMagic = 4,
        TimedOut = 5,
        NoConnection = 6,
        ReplyTooShort = 7,
        NoMemory = 8,
    };

    CK2300_Client(const QByteArray& host, int port = kCommandPort);
    ~CK2300_Client() override;
    CK2300_Client(const CK2300_Client&) = delete;
    CK2300_Client& operator=(const CK2300_Client&) = delete;

    // Time-outs of both channels in milliseconds (defaults 5 s connect, 30 s I/O).
    void SetTimeouts(int connectMs, int ioMs);

    bool Connect();
    bool Disconnect();
    bool IsConnected() const { return m_cmd != nullptr; }
    int LastSocketError() const { return m_cmd ? m_cmd->LastError() : 0; }
    // An exchange since the last ClearTimeOut failed because the unit did not
    // answer (or take the connection) within its time-out, rather than closing
    // the connection or sending garbage.
    bool HadTimeOut() const { return m_timedOut; }
    void ClearTimeOut() { m_timedOut = false; }
    // From any thread: the exchange under way on either channel ends at once
    // with a failure, and so does every later one (connections included) until
    // ClearAbort, after which the next exchange connects afresh. The unit is
    // told nothing: what it holds stays where it is.
    void Abort();
    void ClearAbort();
    bool Aborted() const { return m_aborted.load(); }

    int Request(int32_t command, const QByteArray& data, int32_t& status, QByteArray& reply);

    bool Greet();
    bool Restart();
    bool Shutdown();
    bool UploadFile(const QString& localPath, const QByteArray& remoteName);
    bool UploadBuffer(const QByteArray& remoteName, const QByteArray& data);
    bool DownloadFile(const QByteArray& remoteName, QByteArray& data);
    bool SendCellConfig(const QByteArray& image);
    bool StartMeasEngine();
    bool StopMeasEngine();
    // year, month, day of week, day, hour, minute, second, milliseconds.
    bool SetClock(const std::array<uint16_t, 8>& systemTime);
    // Fewer than 4 reply bytes leave the rest of value as it was.
    bool ReadStatusWord(uint32_t& value);
    // Fills map with views of the definitions the client owns from now on (the map
    // is emptied first); an entry of another size ends the walk.
    bool ReadDefinitions(K23MeasMap& map) override;
    bool ResetRegulators();
    bool DeleteFile(const QString& path);
    bool FileExists(const QString& path);

    // Data-queue channel.
    bool ConnectQueue();
    bool QueueSend(const QueueFrame& frame);
    bool QueueReceive(void* buffer, size_t n);
    bool QueueExchange(QueueFrame& request, QueueFrame& reply);
    bool FetchQueueBlock(QByteArray& data);
    bool ClearQueue(uint32_t count, bool& more);
    bool IsQueueOpen() const { return m_queue.IsOpen(); }

    const QByteArray& Host() const { return m_host; }

private:
    bool Simple(int32_t command, const QByteArray& data = {});
    void CloseQueue() { m_queue.Close(); }
    // rc of a link call, noted when it is a time-out.
    int Noted(int rc);
    bool NotedConnect(bool connected, int error);

    // m_cmd and m_connecting change under m_linkLock (on the client's thread,
    // which alone reads them without it), so that an abort reaches the link in
    // use whatever that thread is doing.
    std::mutex m_linkLock;
    std::unique_ptr<K2300SocketClient> m_cmd;
    K2300SocketClient* m_connecting = nullptr;
    std::atomic<bool> m_aborted{false};
    QByteArray m_host;
    int m_port;
    std::map<QString, std::unique_ptr<IK23Meas>> m_defs;
    platform::TcpLink m_queue;
    int m_connectTimeoutMs = 5000;
    int m_ioTimeoutMs = 30000;
    bool m_timedOut = false;
};

// The 1024-byte name field: the name and a zero byte; false when it does not fit.
bool MakeUnitNameField(const QByteArray& name, QByteArray& field);
