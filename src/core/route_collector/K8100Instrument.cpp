#include "route_collector/K8100Instrument.h"

#include "route_collector/K8100Host.h"
#include "route_collector/StrK8100Text.h"
#include "platform/CodePage.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The presence probe asks the device at most once a second, for the whole program.
std::int64_t g_lastProbe = -1;
bool g_probeResult = false;

// "%x" of the reply's tail after its four-byte head: at least one hexadecimal
// digit (after optional blanks and a sign), as the C library reads it.
bool ParseHex(const char* reply, int length, unsigned long long& value)
{
    char text[32] = {};
    std::memcpy(text, reply + 4, size_t(std::min(length - 4, 31)));
    unsigned long long parsed = 0;
    if (std::sscanf(text, "%llx", &parsed) != 1)
        return false;
    value = parsed;
    return true;
}

bool Is(const char* reply, int length, const char* expected)
{
    return length == 4 && std::memcmp(reply, expected, 4) == 0;
}

QString Percent(const QString& text, double percent, int done, int total)
{
    const QString numbers = QStringLiteral("%1% (%2/%3)")
                                .arg(percent, 0, 'f', 1)
                                .arg(done, 6)
                                .arg(total, 6);
    return text.isEmpty() ? numbers : text + QLatin1Char(' ') + numbers;
}

} // namespace

FTDI::FTDI(IK8100Host* host) : m_host(host) {}

IK8100Host& FTDI::Host() const { return m_host ? *m_host : GetK8100Host(); }

bool FTDI::SetDescription(const QString& text)
{
    Close();
    m_description = text;
    return !text.isEmpty();
}

bool FTDI::Open(int baudRate)
{
    Close();
    if (m_description.isEmpty())
        return false;
    const bool opened = m_link.Open(m_description, baudRate);
    Status = opened ? 0 : m_link.LastError();
    return opened;
}

bool FTDI::Close()
{
    if (!m_link.IsOpen())
        return true;
    const bool closed = m_link.Close();
    Status = closed ? 0 : m_link.LastError();
    return closed;
}

bool FTDI::SendCommand(const char* bytes, int length)
{
    Host().Sleep(100);
    if (!m_link.Reset() || !m_link.Purge() || !m_link.Reset()) {
        Status = m_link.LastError();
        m_link.Close();
        return false;
    }
    Host().Sleep(100);
    const int written = m_link.Write(bytes, length);
    if (written < 0) {
        Status = m_link.LastError();
        m_link.Close();
        return false;
    }
    Status = 0;
    return written == length;
}

bool FTDI::Send(const char* bytes, int length)
{
    int sent = 0;
    while (sent < length) {
        const int piece = std::min(kSendPiece, length - sent);
        const int written = m_link.Write(bytes + sent, piece);
        if (written < 0) {
            Status = m_link.LastError();
            m_link.Close();
            return false;
        }
        Status = 0;
        if (written < piece)
            return false;
        sent += piece;
    }
    return true;
}

int FTDI::Read(char* buffer, int length)
{
    const int n = m_link.Read(buffer, length);
    Status = n < 0 ? m_link.LastError() : 0;
    return n;
}

CK8100Instrument::CK8100Instrument(IK8100Host* host) : m_host(host), m_link(host) {}

CK8100Instrument::~CK8100Instrument()
{
    if (IsReady()) {
        if (m_usb && m_link.IsOpen())
            Stop();
        m_link.Close();
    }
    while (!m_projects.empty())
        RemoveProject(m_projects.back());
    m_popup.reset();
}

IK8100Host& CK8100Instrument::Host() const { return m_host ? *m_host : GetK8100Host(); }

std::vector<K8100Candidate> CK8100Instrument::GetCandidates() const
{
    return {{1, "K8100-III", 1500000}, {2, "K8100-EX", 250000}, {3, "K8100-EX", 500000}, {4, "K8100-EX", 750000}};
}

QString CK8100Instrument::GetName() const { return QStringLiteral("K8100 - Sondo M"); }

bool CK8100Instrument::IsConnected() { return m_link.Status == 0; }

void CK8100Instrument::ShowProgress()
{
    if (!m_popup)
        m_popup = Host().CreatePopup(GetName());
}

void CK8100Instrument::ProgressText(const QString& text)
{
    if (m_popup)
        m_popup->SetText(text.left(511));
}

void CK8100Instrument::ProgressBar(double percent)
{
    if (m_popup)
        m_popup->SetProgress(percent);
}

void CK8100Instrument::CloseProgress() { m_popup.reset(); }

bool CK8100Instrument::Fail(const QString& text, int pauseMs)
{
    ProgressText(text);
    Host().Sleep(pauseMs);
    return false;
}

bool CK8100Instrument::Exchange(const char* command, int commandLength, char* reply, int& replyLength,
                                bool terminatorMode, int timeoutMs, const QString& text, double from, double to)
{
    const int capacity = replyLength;
    replyLength = 0;
    std::int64_t idleSince = Host().Ticks();
    if (!m_link.IsOpen())
        return Fail(QStringLiteral("%1 - Err Opening FTDI").arg(text), 2000);
    if (!m_link.SendCommand(command, commandLength))
        return Fail(QStringLiteral("Error : %1 - Sending Command (%2)").arg(text).arg(m_link.Status), 2000);
    const int readSize = terminatorMode ? 1 : 1024;
    int received = 0;
    // The popup repaints at most every 50 ms: texts made more often than that
    // would never be seen.
    std::int64_t lastShown = -1;
    while (received < capacity) {
        if (Host().Ticks() - idleSince >= timeoutMs)
            break;
        const int n = m_link.Read(reply + received, std::min(readSize, capacity - received));
        if (n < 0) {
            const int status = m_link.Status;
            m_link.Close();
            m_link.Status = status;
            replyLength = received;
            return Fail(QStringLiteral("%1 - Sending Command (%2)").arg(text).arg(status), 2000);
        }
        received += n;
        if (terminatorMode && n > 0 && reply[received - 1] == ';')
            break;
        if (n > 0) {
            const std::int64_t now = Host().Ticks();
            if (!terminatorMode && m_popup && (lastShown < 0 || now - lastShown >= 50 || received == capacity)) {
                lastShown = now;
                const double share = double(received) / double(capacity);
                ProgressText(Percent(text, 100.0 * share, received, capacity));
                ProgressBar(from + (to - from) * share);
            }
            idleSince = now;
        } else {
            Host().Sleep(0);
        }
    }
    if (received > 0 && !terminatorMode && to == 100.0)
        ProgressText(text.isEmpty() ? QStringLiteral("100.0%") : text + QStringLiteral(" 100.0%"));
    replyLength = received;
    return true;
}

bool CK8100Instrument::ExchangeCommand(const char* command, char* reply, int& replyLength, bool terminatorMode,
                                       int timeoutMs, const QString& text, double from, double to)
{
    return Exchange(command, int(std::strlen(command)), reply, replyLength, terminatorMode, timeoutMs, text, from,
                    to);
}

bool CK8100Instrument::WaitAck(int timeoutMs, const QString& text)
{
    const std::int64_t start = Host().Ticks();
    while (Host().Ticks() - start < timeoutMs) {
        char bytes[4] = {};
        const int n = m_link.Read(bytes, 4);
        if (n < 0) {
            // Nothing more can come over a closed link: no use waiting out the time.
            m_link.Close();
            return false;
        }
        if (n >= 1 && std::memcmp(bytes, "ACK;", 4) == 0)
            return true;
        ProgressText(text);
        Host().Sleep(1);
    }
    return false;
}

bool CK8100Instrument::ReadBlock(const char* command, QByteArray& block, const QString& text, double from,
                                 double to)
{
    block.clear();
    char reply[16] = {};
    int length = int(sizeof reply);
    const double split = from + (to - from) / 10.0;
    if (!ExchangeCommand(command, reply, length, true, 1000, text, from, split))
        return false;
    unsigned long long size = 0;
    if (length <= 4 || std::memcmp(reply, "BLK:", 4) != 0 || !ParseHex(reply, length, size))
        return false;
    if (size == 0)
        return true;
    if (size > static_cast<unsigned long long>(kMemorySize))
        return false;
    block.resize(qsizetype(size));
    int got = int(size);
    if (!ExchangeCommand("ACK;", block.data(), got, false, 2000, text, split, to) || got < int(size)) {
        block.clear();
        return false;
    }
    return true;
}

bool CK8100Instrument::SendImage(const QByteArray& image, const QString& text)
{
    const int length = int(image.size());
    const QByteArray command = "RXR:" + QByteArray::number(length, 16).toUpper() + ';';
    char reply[16] = {};
    int replyLength = int(sizeof reply);
    if (!Exchange(command.constData(), int(command.size()), reply, replyLength, true, 1000, text, 0, 100))
        return false;
    unsigned long long chunkSize = 0;
    if (replyLength < 5 || std::memcmp(reply, "BLK:", 4) != 0 || !ParseHex(reply, replyLength, chunkSize))
        return false;
    int sent = 0;
    std::int64_t lastChunk = Host().Ticks();
    while (sent < length) {
        if (Host().Ticks() - lastChunk >= 10000)
            return false;
        const int chunk = int(std::min<unsigned long long>(chunkSize, static_cast<unsigned long long>(length - sent)));
        if (!m_link.Send(image.constData() + sent, chunk)) {
            Resync(length);
            return false;
        }
        ProgressText(Percent(text, 100.0 * double(sent) / double(length), sent, length));
        sent += chunk;
        if (chunk > 0)
            lastChunk = Host().Ticks();
        if (!WaitAck(1000, text))
            return false;
    }
    return true;
}

bool CK8100Instrument::Resync(int limit)
{
    const std::int64_t start = Host().Ticks();
    int sent = 0;
    while (sent < limit && Host().Ticks() - start < kResyncLimitMs) {
        if (m_link.Send("0", 1)) {
            ++sent;
            continue;
        }
        if (!m_link.IsOpen() || !WaitAck(1000, QString()))
            return false;
    }
    return true;
}

bool CK8100Instrument::Stop()
{
    char reply[7] = {};
    int length = int(sizeof reply);
    return ExchangeCommand("STP;", reply, length, true, 1000, QString(), 0, 100);
}

bool CK8100Instrument::OpenCommunication()
{
    char reply[4] = {};
    int length = int(sizeof reply);
    if (!ExchangeCommand("COM;", reply, length, true, 5000, QString(), 0, 100) || !Is(reply, length, "ACK;"))
        return false;
    ProgressBar(30);
    Host().Sleep(10);
    return true;
}

bool CK8100Instrument::ReadVersion(QString& version)
{
    char reply[129] = {};
    int length = 128;
    if (!ExchangeCommand("VER;", reply, length, true, 1000, QString(), 0, 100) || length < 1)
        return false;
    version = platform::MultiByteToWide(QByteArray(reply), platform::AnsiCodePage());
    return true;
}

bool CK8100Instrument::Wake()
{
    char reply[7] = {};
    int length = int(sizeof reply);
    if (!ExchangeCommand(";", reply, length, true, 5000, QString(), 0, 100))
        return false;
    ProgressBar(10);
    if (length < 1)
        return false;
    Host().Sleep(500);
    return OpenCommunication();
}

bool CK8100Instrument::ClearRoute()
{
    if (!m_connected && !Connect()) {
        CloseProgress();
        return false;
    }
    char reply[4] = {};
    int length = int(sizeof reply);
    const QString& text = g_strK8100Text.Deletingroute;
    if (!ExchangeCommand("CLR;", reply, length, true, 1000, text, 0, 100))
        return false;
    if (Is(reply, length, "ACK;"))
        return true;
    return Is(reply, length, "BSY;") && WaitAck(50000, text);
}

bool CK8100Instrument::ClearData()
{
    char reply[4] = {};
    int length = int(sizeof reply);
    const QString& text = g_strK8100Text.Deletingdata;
    if (!ExchangeCommand("CLD;", reply, length, true, 1000, text, 0, 100))
        return false;
    if (Is(reply, length, "ACK;"))
        return true;
    return Is(reply, length, "BSY;") && WaitAck(80000, text);
}

bool CK8100Instrument::Connect()
{
    ShowProgress();
    ProgressText(g_strK8100Text.Connecting);
    Host().Sleep(200);
    m_usb = true;
    int status = 0;
    for (const K8100Candidate& candidate : GetCandidates()) {
        m_link.Close();
        m_link.SetDescription(QString::fromLatin1(candidate.description));
        if (!m_link.Open(candidate.baudRate))
            continue;
        m_modelId = candidate.id;
        ProgressText(g_strK8100Text.StartingCommunication);
        ProgressBar(0);
        Host().Sleep(200);
        if (!Wake()) {
            status = 2;
            Disconnect();
            continue;
        }
        ProgressText(g_strK8100Text.ReadingVersion);
        ProgressBar(50);
        Host().Sleep(200);
        QString version;
        if (!ReadVersion(version)) {
            status = 1;
            Disconnect();
            continue;
        }
        if (!IsK8110() && version.contains(QStringLiteral("ML"))) {
            // The popup and the link stay: the user sees why.
            return Fail(QStringLiteral("Slick !!!"), 2000);
        }
        ProgressBar(100);
        ProgressText(QStringLiteral("%1 - %2").arg(g_strK8100Text.Connected, version));
        Host().Sleep(1000);
        m_connected = true;
        return true;
    }
    if (m_modelId == 0)
        status = 3;
    const QString reason = status == 2   ? g_strK8100Text.NotRunning
                           : status == 3 ? g_strK8100Text.NotConnected
                                         : QString();
    Fail(QStringLiteral("%1 - (%2) %3").arg(g_strCommon.Error).arg(status).arg(reason), 2000);
    CloseProgress();
    return false;
}

bool CK8100Instrument::Disconnect()
{
    if (m_usb)
        Stop();
    m_usb = true;
    m_link.Close();
    m_connected = false;
    return true;
}

bool CK8100Instrument::Find()
{
    QString path;
    if (!Host().PickMemFile(g_strK8100Text.SelectMem, path) || path.isEmpty())
        return false;
    // The path buffer holds 255 characters and its terminator.
    m_dumpPath = path.left(255);
    m_usb = false;
    m_connected = true;
    return true;
}

bool CK8100Instrument::IsReady() const
{
    if (!m_usb)
        return QFileInfo(m_dumpPath).isFile();
    if (m_link.IsOpen() && m_link.Status == 0)
        return true;
    const std::int64_t now = Host().Ticks();
    if (g_lastProbe >= 0 && now - g_lastProbe <= 999)
        return g_probeResult;
    g_lastProbe = now;
    g_probeResult = false;
    for (const K8100Candidate& candidate : GetCandidates()) {
        m_link.SetDescription(QString::fromLatin1(candidate.description));
        if (m_link.Open(candidate.baudRate)) {
            g_probeResult = true;
            break;
        }
    }
    return g_probeResult;
}

void CK8100Instrument::ResetPresenceProbe()
{
    g_lastProbe = -1;
    g_probeResult = false;
}

void CK8100Instrument::RemoveProject(CInstrumentProject* project)
{
    const auto it = std::find(m_projects.begin(), m_projects.end(), project);
    if (it == m_projects.end())
        return;
    if (project == m_analyser)
        m_analyser = nullptr;
    if (project == m_route)
        m_route = nullptr;
    m_projects.erase(it);
    delete project;
}

bool CK8100Instrument::FindProject(const QString& name)
{
    return std::any_of(m_projects.begin(), m_projects.end(), [&name](CInstrumentProject* project) {
        return project && project->GetType() == 0 && project->GetName() == name;
    });
}

bool CK8100Instrument::ParseImages()
{
    return ParseImages(reinterpret_cast<const unsigned char*>(m_routeImage.constData()), int(m_routeImage.size()),
                       reinterpret_cast<const unsigned char*>(m_dataImage.constData()), int(m_dataImage.size()));
}

bool CK8100Instrument::Receive()
{
    while (!m_projects.empty())
        RemoveProject(m_projects.back());
    m_routeImage.clear();
    m_dataImage.clear();
    ShowProgress();
    ProgressText(g_strK8100Text.Reading_Data);
    if (!IsReady() || (!m_connected && !Connect())) {
        CloseProgress();
        return false;
    }
    if (m_usb) {
        if (!ReadBlock("TXR;", m_routeImage, g_strK8100Text.Reading_Route, 0, 10) ||
            !ReadBlock("TXD;", m_dataImage, g_strK8100Text.Reading_Data, 10, 80)) {
            m_routeImage.clear();
            m_dataImage.clear();
            CloseProgress();
            return false;
        }
    } else {
        QFile dump(m_dumpPath);
        // No dump of the collector is larger than its memory.
        if (!dump.open(QIODevice::ReadOnly) || dump.size() > kMemorySize) {
            CloseProgress();
            return false;
        }
        m_dataImage = dump.readAll();
        if (m_dataImage.size() != dump.size()) {
            m_dataImage.clear();
            CloseProgress();
            return false;
        }
    }
    if (!ParseImages()) {
        CloseProgress();
        return false;
    }
    ProgressBar(100);
    Host().Sleep(500);
    CloseProgress();
    return true;
}

bool CK8100Instrument::SendRouteImage(const QByteArray& image)
{
    ShowProgress();
    if (!ClearRoute() || !ClearData()) {
        Fail(QStringLiteral("Route err:1"), 2000);
        CloseProgress();
        return false;
    }
    if (!SendImage(image, g_strK8100Text.Sendingroute)) {
        Fail(QStringLiteral("Route err:2"), 2000);
        CloseProgress();
        return false;
    }
    ProgressText(g_strCommon.OK);
    Host().Sleep(500);
    CloseProgress();
    return true;
}

bool CK8100Instrument::SendRoute(CInstrumentRoute* route)
{
    auto* source = dynamic_cast<IK8100ImageSource*>(route);
    QByteArray image;
    if (!source || !source->BuildRouteImage(image))
        return false;
    if (!SendRouteImage(image))
        return false;
    route->SetStatus(4);
    return true;
}

QString CK8110Instrument::GetName() const { return QStringLiteral("K8110 Slick"); }

std::vector<K8100Candidate> CK8110Instrument::GetCandidates() const { return {{5, "K8110", 1500000}}; }
