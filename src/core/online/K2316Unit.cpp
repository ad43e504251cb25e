/*
 * Implements an online unit on top of CK2300_Client, which it creates on first use and drops in
 * Disconnect. Most operations pass EnsureClient first, while Connect, Ping and CheckConfigVersion
 * go through MakeClient. An abort is remembered in the unit as well as handed to the client, so a
 * client made later starts out aborted until ClearAbort. Lock texts live on the unit as UTF-16
 * files, handled with the ordinary file commands. The measurement list is built in two steps:
 * first lines with their cells, then the text with the severities looked up in the database.
 */
#include "online/K2316Unit.h"

#include "db/TreeLoader.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineStruct.h"
#include "model/dbinterface/SeverityRec.h"
#include "online/K2300Client.h"
#include "online/K23Meas.h"
#include "platform/CodePage.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

namespace {

QByteArray Ansi(const QString& text) { return platform::WideToMultiByte(text, platform::CP_ACP); }

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, '\0');
    for (int i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text.at(i).unicode() & 0xFF);
        bytes[2 * i + 1] = char(text.at(i).unicode() >> 8);
    }
    return bytes;
}

// The inverse of Utf16Le: 41 00 gives "A". An odd last byte is dropped.
QString FromUtf16Le(const QByteArray& bytes)
{
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
    return text;
}

// The maker's parameter order is the reverse of the constructor's. The unit comes from a plain
// new, so the receiver has to take ownership.
IOnlineUnit* MakeK2316(const QString& params, I_Db* db) { return new CK2316_Unit(db, params); }

} // namespace

void RegisterOnlineUnits() { SetOnlineUnitMaker(&MakeK2316); }

CK2316_Unit::CK2316_Unit(I_Db* db, const QString& params) : IOnlineUnit(db, params)
{
    if (m_params)
        m_params->Type = 1;
}

CK2316_Unit::~CK2316_Unit() = default;

QString CK2316_Unit::GetTypeName() const
{
    return g_strCommon.K2316.isEmpty() ? QStringLiteral("K2316") : g_strCommon.K2316;
}

// Kept in the unit too, since Disconnect drops the client and the next one has to get the same
// limits.
void CK2316_Unit::SetTimeouts(int connectMs, int ioMs)
{
    m_connectTimeoutMs = connectMs;
    m_ioTimeoutMs = ioMs;
    if (m_client)
        m_client->SetTimeouts(connectMs, ioMs);
}

// Creates the client without connecting it. Checking m_aborted and publishing m_client share one
// lock, so an abort from another thread finds either the flag still to be checked or the finished
// client.
CK2300_Client& CK2316_Unit::MakeClient()
{
    if (!m_client) {
        auto client = std::make_unique<CK2300_Client>(Ansi(GetNetAddress()), CK2300_Client::kCommandPort);
        client->SetTimeouts(m_connectTimeoutMs, m_ioTimeoutMs);
        std::lock_guard lock(m_clientLock);
        if (m_aborted)
            client->Abort();
        m_client = std::move(client);
    }
    return *m_client;
}

void CK2316_Unit::AbortExchange()
{
    std::lock_guard lock(m_clientLock);
    m_aborted = true;
    if (m_client)
        m_client->Abort();
}

void CK2316_Unit::ClearAbort()
{
    std::lock_guard lock(m_clientLock);
    m_aborted = false;
    if (m_client)
        m_client->ClearAbort();
}

bool CK2316_Unit::Connect() { return MakeClient().Greet(); }

bool CK2316_Unit::IsConnected() const { return m_client && m_client->IsConnected(); }

// Joins the flag saved by Disconnect with that of the current client.
bool CK2316_Unit::HadTimeOut() const { return m_timedOut || (m_client && m_client->HadTimeOut()); }

void CK2316_Unit::ClearTimeOut()
{
    m_timedOut = false;
    if (m_client)
        m_client->ClearTimeOut();
}

void CK2316_Unit::Disconnect()
{
    // Dropped after a time-out, the unit still says so.
    m_timedOut = HadTimeOut();
    {
        // AbortExchange takes the same lock before it uses m_client, so the client can't vanish
        // under it.
        std::lock_guard lock(m_clientLock);
        m_client.reset();
    }
    m_state = kStateDisconnected;
}

// An existing client is enough even when its link is down, because its requests reconnect by
// themselves. The greeting is sent only when there is no client yet.
bool CK2316_Unit::EnsureClient() { return m_client ? true : Connect(); }

bool CK2316_Unit::Ping()
{
    const bool answered = Connect();
    m_state = answered ? kStateConnected : kStateDisconnected;
    return answered;
}

// verdict is -1 for a version below 2, 1 for exactly 2 and 0 above, so version 3 gives 0. When the
// read fails it stays 2 and the result is false.
bool CK2316_Unit::CheckConfigVersion(int& verdict)
{
    verdict = 2;
    // Reads as -1 when signed, so a successful reply without any bytes ends in verdict -1.
    uint32_t value = 0xFFFFFFFFu;
    if (!MakeClient().ReadStatusWord(value))
        return false;
    const int32_t version = static_cast<int32_t>(value);
    verdict = version < 2 ? -1 : (version == 2 ? 1 : 0);
    return true;
}

bool CK2316_Unit::SetClock(const std::array<uint16_t, 8>& systemTime)
{
    return EnsureClient() && m_client->SetClock(systemTime);
}

bool CK2316_Unit::ResetRegulators() { return EnsureClient() && m_client->ResetRegulators(); }
bool CK2316_Unit::Restart() { return EnsureClient() && m_client->Restart(); }
bool CK2316_Unit::Shutdown() { return EnsureClient() && m_client->Shutdown(); }
bool CK2316_Unit::StartMeasEngine() { return EnsureClient() && m_client->StartMeasEngine(); }
bool CK2316_Unit::StopMeasEngine() { return EnsureClient() && m_client->StopMeasEngine(); }
bool CK2316_Unit::FileExists(const QString& remotePath) { return EnsureClient() && m_client->FileExists(remotePath); }

bool CK2316_Unit::UploadFile(const QString& localPath, const QString& remoteName)
{
    return EnsureClient() && m_client->UploadFile(localPath, Ansi(remoteName));
}

bool CK2316_Unit::UploadBuffer(const QString& remoteName, const QByteArray& data)
{
    return EnsureClient() && m_client->UploadBuffer(Ansi(remoteName), data);
}

// An empty file counts as a failure here, whereas DownloadFile accepts it.
bool CK2316_Unit::DownloadToBuffer(const QString& remoteName, QByteArray& data)
{
    data.clear();
    return EnsureClient() && m_client->DownloadFile(Ansi(remoteName), data) && !data.isEmpty();
}

bool CK2316_Unit::DownloadFile(const QString& remoteName, const QString& localPath)
{
    QByteArray data;
    if (!EnsureClient() || !m_client->DownloadFile(Ansi(remoteName), data))
        return false;
    // Returns before the local file is opened, so an empty download neither creates nor truncates
    // it.
    if (data.isEmpty())
        return true;
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // flush brings out write errors still hidden in the buffer, such as a full disk, before
    // success is reported.
    return file.write(data) == data.size() && file.flush();
}

// The text is sent without terminator or byte order mark, the form that ReadLock decodes.
bool CK2316_Unit::LockByComputer(const QString& text)
{
    return UploadBuffer(GetUserSettings().K23CompLockFP, Utf16Le(text));
}

bool CK2316_Unit::LockByDb(const QString& text) { return UploadBuffer(GetUserSettings().K23DBLockFP, Utf16Le(text)); }

bool CK2316_Unit::UnlockComputer() { return EnsureClient() && m_client->DeleteFile(GetUserSettings().K23CompLockFP); }

bool CK2316_Unit::UnlockDb() { return EnsureClient() && m_client->DeleteFile(GetUserSettings().K23DBLockFP); }

// Returns 1 with the text, 0 when the unit answers the existence test with a non-zero status, and
// -1 when an exchange fails or the lock file is empty. m_client must exist, so EnsureClient has to
// come first.
int CK2316_Unit::ReadLock(const QString& path, QString& text)
{
    text.clear();
    // The existence test by hand: a failed exchange must not read as "missing".
    QByteArray data = Utf16Le(path);
    int32_t status = 2;
    QByteArray reply;
    if (m_client->Request(26, data, status, reply) != CK2300_Client::Done)
        return -1;
    if (status != 0)
        return 0;
    // The path goes out in ANSI in the name field here, but in UTF-16 in the existence test above.
    if (!m_client->DownloadFile(Ansi(path), data) || data.isEmpty())
        return -1;
    text = FromUtf16Le(data);
    return 1;
}

// An empty lock text means "no lock" only while m_locksKnown is true. A missing lock file counts
// as known, a failed read of either one doesn't.
bool CK2316_Unit::ReadLocks()
{
    m_compLock.clear();
    m_dbLock.clear();
    m_locksKnown = false;
    if (!EnsureClient())
        return false;
    const cUserGlobalSettings& settings = GetUserSettings();
    const int comp = ReadLock(settings.K23CompLockFP, m_compLock);
    const int db = ReadLock(settings.K23DBLockFP, m_dbLock);
    m_locksKnown = comp >= 0 && db >= 0;
    return m_locksKnown;
}

// Without a database or tree the map stays empty, and each item gets a "Not found" line.
QString CK2316_Unit::GetMeasListText()
{
    I_Db* db = GetDb();
    const std::map<int32_t, CDataCell*> cells =
        db && db->TreeRoot ? CellsOfItems(db->TreeRoot.Get(), m_items) : std::map<int32_t, CDataCell*>();
    return JoinMeasList(db, GetMeasListLines(cells));
}

// Leaves a gap between before and after, which JoinMeasList fills with the severity. A finished
// line then looks like "M1 -  path(Id:12, Sev:3/5/High) Loop:1". Lines keep the order of m_items.
std::vector<K23MeasListLine> CK2316_Unit::GetMeasListLines(const std::map<int32_t, CDataCell*>& cells) const
{
    std::vector<K23MeasListLine> lines;
    lines.reserve(m_items.size());
    for (const K23Item& item : m_items) {
        const QString name = item.Meas ? item.Meas->GetName() : QString();
        const auto found = cells.find(item.CellId);
        CDataCell* cell = found != cells.end() ? found->second : nullptr;
        K23MeasListLine& line = lines.emplace_back();
        if (!cell) {
            line.before = QStringLiteral("%1 -  Not found !! Id:%2\r\n").arg(name).arg(item.CellId);
            continue;
        }
        // Put together, not filled in: a '%' in a name or path stays as it is.
        line.before = name + QStringLiteral(" -  ") + cell->GetPath(true) + QStringLiteral("(Id:") +
                      QString::number(cell->ID) + QStringLiteral(", Sev:");
        line.cell = cell;
        line.after = QStringLiteral(")");
        if (const XmlCellParams* params = cell->GetCellParams()) {
            // Stored numbers start at 0 and a negative one means none: LoopNumber 0 is shown as "
            // Loop:1".
            if (params->Loop.LoopNumber >= 0)
                line.after += QStringLiteral(" Loop:%1").arg(params->Loop.LoopNumber + 1);
            if (params->Relay.RelayNumber >= 0)
                line.after += QStringLiteral(" Relay:%1").arg(params->Relay.RelayNumber + 1);
        }
        line.after += QStringLiteral("\r\n");
    }
    return lines;
}

QString CK2316_Unit::JoinMeasList(I_Db* db, const std::vector<K23MeasListLine>& lines)
{
    QString text;
    // A unit's cells mostly share a severity: each one looked up once (with no
    // severities defined, every look-up would read the table again).
    std::map<int, SeverityRec> severities;
    for (const K23MeasListLine& line : lines) {
        text += line.before;
        // A line for a missing cell is already complete in before.
        if (!line.cell)
            continue;
        const int id = line.cell->GetSeverityId();
        // added is true only for the first cell with this id; later ones reuse the record. Without
        // a database the record keeps its default values.
        auto [at, added] = severities.try_emplace(id);
        if (added && db)
            db->GetSeverity(id, at->second);
        const SeverityRec& severity = at->second;
        text += QString::number(severity.ID) + QLatin1Char('/') + QString::number(severity.Severity) +
                QLatin1Char('/') + severity.Name + line.after;
    }
    return text;
}
