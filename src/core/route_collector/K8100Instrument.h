#pragma once

#include "instruments/Instrument.h"
#include "instruments/StrInstr.h"
#include "platform/SerialLink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class I_InfoWnd;
class IK8100Host;
class CK8100Route;
class CK8100Analyser;
class CK8100MeasPoint;

// The collector's USB serial converter, opened by its device description. Status
// holds the result of the last call: 0 OK, otherwise the system's error number.
class FTDI
{
public:
    explicit FTDI(IK8100Host* host = nullptr);

    // Closes the link and takes the description; an empty one stays empty (false).
    bool SetDescription(const QString& text);
    // Opens by description: time-outs 100 ms, latency timer 2 ms, 8N1 at baudRate
    // when it is above 0, both directions purged. Any failure leaves it closed.
    bool Open(int baudRate);
    // False when closing reported an error; closed in any case.
    bool Close();
    bool IsOpen() const { return m_link.IsOpen(); }
    // 100 ms pause, reset, purge, reset, 100 ms pause, one write of the bytes.
    // A link error closes the link; a short write fails without closing.
    bool SendCommand(const char* bytes, int length);
    // Writes in pieces of at most 3,968 bytes; errors as SendCommand.
    bool Send(const char* bytes, int length);
    // Bytes read within the read time-out, -1 on a link error (the caller closes).
    int Read(char* buffer, int length);

    QString Description() const { return m_description; }
    int Status = 0;

    static constexpr int kSendPiece = 3968;

private:
    IK8100Host& Host() const;

    QString m_description;
    platform::SerialLink m_link;
    IK8100Host* m_host;
};

// One way the collector may be reached: a device description and its line speed.
struct K8100Candidate
{
    int32_t id;
    const char* description;
    int32_t baudRate;
};

// A route whose memory image the collector can take (the collector's route
// project builds it). Kept apart so the protocol needs no route layout.
class IK8100ImageSource
{
public:
    virtual ~IK8100ImageSource() = default;
    virtual bool BuildRouteImage(QByteArray& image) = 0;
};

// The route data collector "K8100 - Sondo M" over its USB serial link, or a memory
// dump file in its place. Every exchange blocks the user-interface thread; the
// popup shows how far it has come.
class CK8100Instrument : public CInstrument
{
public:
    // The collector's memory: route area plus data memory. No block or dump
    // larger than this can come from it.
    static constexpr int kMemorySize = 4194304;

    explicit CK8100Instrument(IK8100Host* host = nullptr);
    ~CK8100Instrument() override;

    bool IsConnected() override;
    bool Connect() override;
    bool HasDisconnectCommand() const override { return true; }
    bool Disconnect() override;
    // Lets the user choose a memory dump file in place of the collector.
    bool Find() override;
    bool IsReady() const override;
    QString GetName() const override;
    int GetInstrumentType() const override { return 1; }
    bool HasDeleteCommand() const override { return true; }
    void RemoveProject(CInstrumentProject* project) override;
    bool Receive() override;
    bool ReceiveAfterConnect() const override { return false; }
    bool IsSingleRoute() const override { return true; }
    bool HasFindCommand() const override { return false; }
    bool RouteExists(CInstrumentProject*) override { return false; }
    bool FindProject(const QString& name) override;
    bool UsesReferenceValues() const override { return false; }
    // Clears route and data, then uploads the route's image (IK8100ImageSource).
    bool SendRoute(CInstrumentRoute* route) override;
    std::vector<CInstrumentProject*>* GetProjects() override { return &m_projects; }
    CInstrumentRoute* NewRoute(const QString& name) override;
    // Route packages: a ".vqx" with one route project holding "route.bdl" and
    // "data.bdl" is parsed like a receive; a route is exported as a ".vqi".
    // Failures go to the message list.
    bool ImportPackage() override;
    bool ExportPackage(const std::vector<CInstrumentProject*>& projects) override;
    static constexpr qint64 kMaxPackageSize = 100 * 1024 * 1024;

    // Download parser: the route image rebuilds the route, the data image fills
    // it and the analyser project. Either image may be missing (null or 0).
    bool ParseImages(const unsigned char* routeImage, int routeLength, const unsigned char* dataImage,
                     int dataLength);
    void ParseRouteImage(const unsigned char* image, int length);
    void ParseDataImage(const unsigned char* image, int length);
    void ParseStaticRecord(const unsigned char* record);
    void ParseDynamic(const unsigned char* samples, const unsigned char* first, const unsigned char* second);
    CInstrumentProject* FindProjectByName(const QString& name) const;

    // Names of new projects: the instrument window's "Route" and "OffRoute" texts.
    QString RouteText = g_strInstr.Route;
    QString OffRouteText = g_strInstr.OffRoute;

    virtual bool IsK8110() const { return false; }
    virtual std::vector<K8100Candidate> GetCandidates() const;

    // The exchange primitive. replyLength: capacity in, bytes received out. In
    // terminator mode bytes are read one at a time up to a ";". The time-out
    // counts from the last byte that came; it ends the exchange without failing.
    bool Exchange(const char* command, int commandLength, char* reply, int& replyLength, bool terminatorMode,
                  int timeoutMs, const QString& text, double from, double to);
    bool ExchangeCommand(const char* command, char* reply, int& replyLength, bool terminatorMode, int timeoutMs,
                         const QString& text, double from, double to);
    bool WaitAck(int timeoutMs, const QString& text);
    // A command answered by "BLK:<hex size>;" and that many bytes after "ACK;".
    // A size above the collector's memory fails before anything is allocated.
    bool ReadBlock(const char* command, QByteArray& block, const QString& text, double from, double to);
    bool SendImage(const QByteArray& image, const QString& text);
    // Filler bytes "0" until the collector is back in step: at most the length of
    // the image that was being sent, and for at most 10 s.
    bool Resync(int limit);
    bool Stop();
    bool OpenCommunication();
    bool ReadVersion(QString& version);
    bool Wake();
    bool ClearRoute();
    bool ClearData();
    // The steps of SendRoute after the route gave its image.
    bool SendRouteImage(const QByteArray& image);

    void ShowProgress();
    void ProgressText(const QString& text);
    void ProgressBar(double percent);
    void CloseProgress();

    // What the last receive read: the route image (empty from a dump file) and
    // the data image; the download parser takes them from here.
    const QByteArray& RouteImage() const { return m_routeImage; }
    const QByteArray& DataImage() const { return m_dataImage; }

    int ModelId() const { return m_modelId; }
    bool UsesUsb() const { return m_usb; }
    bool IsConnectedFlag() const { return m_connected; }
    QString DumpFilePath() const { return m_dumpPath; }
    int LastStatus() const { return m_link.Status; }
    FTDI& Link() { return m_link; }

    // The presence probe's program-wide memory; tests start from a clean one.
    static void ResetPresenceProbe();

    static constexpr int kResyncLimitMs = 10000;

protected:
    // Turns the read images into projects; the download parser overrides it.
    virtual bool ParseImages();
    IK8100Host& Host() const;

private:
    bool Fail(const QString& text, int pauseMs);
    CK8100MeasPoint* FindRecordPoint(const unsigned char* record, bool dynamic);

    IK8100Host* m_host;
    std::vector<CInstrumentProject*> m_projects; // owned
    CInstrumentProject* m_analyser = nullptr; // CK8100Analyser while parsing
    CInstrumentProject* m_route = nullptr;    // CK8100Route while parsing
    int m_modelId = 0;
    bool m_usb = true;
    QString m_dumpPath;
    mutable FTDI m_link;
    std::unique_ptr<I_InfoWnd> m_popup;
    bool m_connected = false;
    QByteArray m_routeImage;
    QByteArray m_dataImage;
};

// The oil-condition collector "K8110 Slick": one candidate, any firmware text.
class CK8110Instrument : public CK8100Instrument
{
public:
    using CK8100Instrument::CK8100Instrument;

    QString GetName() const override;
    int GetInstrumentType() const override { return 8; }
    bool IsK8110() const override { return true; }
    std::vector<K8100Candidate> GetCandidates() const override;
};
