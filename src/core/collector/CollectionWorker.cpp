#include "collector/CollectionWorker.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "db/SqliteDb.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/PackedFloat.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/StatusPipe.h"
#include "collector/WorkerControl.h"
#include "settings/UserGlobalSettings.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <array>

namespace {

constexpr uint32_t kReopenWaitMs = 10000;

// One plain file-name component made from a database name.
QString PlainComponent(const QString& name)
{
    QString out;
    for (QChar c : name) {
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32;
        out += bad ? QLatin1Char('_') : c;
    }
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..") || out.startsWith(QLatin1Char('.')))
        out = QStringLiteral("db-") +
              QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return out;
}

std::array<uint16_t, 8> SystemTime(const platform::LocalDateTime& t)
{
    return {uint16_t(t.year), uint16_t(t.month), uint16_t(t.dayOfWeek), uint16_t(t.day),
            uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second), uint16_t(t.millisecond)};
}

} // namespace

CollectionWorker::CollectionWorker(I_Db& db, WorkerControl& control, WorkerClock& clock)
    : m_db(db), m_control(control), m_clock(clock)
{
}

CollectionWorker::~CollectionWorker() = default;

QString CollectionWorker::LogPathFor(I_Db& db)
{
    if (auto* sqlite = dynamic_cast<CSqliteDb*>(&db)) {
        // The log is named before the database opens: the registered file
        // path stands in for the open connection's one.
        QString path = sqlite->GetFilePath();
        if (path.isEmpty())
            if (auto* registered = dynamic_cast<DB_SQLite*>(&db))
                path = registered->GetDbFilePath();
        const QFileInfo file(path);
        if (!path.isEmpty() && !file.fileName().isEmpty())
            return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".log");
    }
    return GetDbFolder() + QLatin1Char('/') + PlainComponent(db.GetName()) + QStringLiteral(".log");
}

void CollectionWorker::Log(const QString& format, const QList<PrintfArg>& values)
{
    if (IDbError* sink = m_db.ErrorSink)
        sink->ReportError(format, values);
}

void CollectionWorker::Pipe(const QString& text)
{
    if (m_pipe)
        m_pipe->Send(text);
}

void CollectionWorker::LogAndPipe(const QString& text)
{
    // The text is a value: a '%' in a unit or computer name stays as it is.
    Log(QStringLiteral("%s"), {text});
    Pipe(text);
}

int CollectionWorker::Run()
{
    m_control.SetRunning(true);
    if (IDbError* sink = m_db.ErrorSink)
        sink->SetLogFile(LogPathFor(m_db));
    Log(QStringLiteral("=================="));
    Log(QStringLiteral("JX Start(%s)"), {m_db.GetName()});
    QString pipeName;
    m_db.GetCollectorPipeName(pipeName);
    m_pipe = std::make_unique<CPipeServer>(pipeName, m_pipeWaitMs);
    if (m_pipe->GetState() == PipeError)
        Log(QStringLiteral("Can't connect to PVX by pipe. %s"), {m_pipe->GetErrorText()});

    bool opened = false;
    int result = kEnded;
    if (OpenDatabase(opened, result)) {
        Prepare();
        while (!m_control.StopRequested()) {
            if (!m_db.IsOpen() && !m_db.EnsureOpen(false, nullptr)) {
                m_clock.Wait(m_control, kReopenWaitMs);
                continue;
            }
            const uint32_t now = m_clock.Tick();
            const uint32_t elapsed = now - m_lastPass;
            if (elapsed / 1000 < m_transfer) {
                // Sleeps until the next pass is due; a stop ends the wait at once.
                m_clock.Wait(m_control, m_transfer * 1000 - elapsed);
                continue;
            }
            m_lastPass = now;
            SavePass();
            if ((now - m_lastClock) / 1000 > m_setTime) {
                m_lastClock = now;
                SetUnitClocks();
            }
            if (OnPass)
                OnPass(++m_passes);
        }
    }

    Pipe(kPipeEndMarker);
    m_pipe.reset();
    // The units outlive this worker: they must not ask it any more.
    for (IOnlineUnit* unit : m_units) {
        if (auto* k23 = dynamic_cast<CK2316_Unit*>(unit))
            k23->SetStopCheck(nullptr);
    }
    if (opened) {
        Log(QStringLiteral("Database unlocked.."));
        if (m_db.Close())
            m_db.FreeTree();
        m_units.clear();
    }
    m_control.ClearStop();
    if (opened)
        Log(QStringLiteral("Exit thread"));
    m_control.SetRunning(false);
    return result;
}

bool CollectionWorker::OpenDatabase(bool& opened, int& result)
{
    while (!m_control.StopRequested() && !m_db.IsOpen()) {
        Log(QStringLiteral("Db Connecting %s"), {m_db.GetName()});
        Pipe(QStringLiteral("Db Connecting.."));
        int code = 0;
        if (m_db.Open(code, false, nullptr)) {
            opened = true;
            Log(QStringLiteral("Connected %s"), {m_db.GetName()});
            Pipe(QStringLiteral("Connected.."));
            continue;
        }
        if (code == kVersionRefused) {
            LogAndPipe(QStringLiteral("Database has a lower version and is locked for online.."));
            result = kVersionRefused;
            m_control.RequestStop();
            return false;
        }
        Log(QStringLiteral("Not connected... "));
        Pipe(QStringLiteral("Not connected.."));
        m_clock.Wait(m_control, kReopenWaitMs);
    }
    return !m_control.StopRequested();
}

void CollectionWorker::Prepare()
{
    Log(QStringLiteral("Connected..."));
    m_db.CopyOnlineUnits(m_units);
    for (IOnlineUnit* unit : m_units) {
        if (auto* k23 = dynamic_cast<CK2316_Unit*>(unit)) {
            k23->SetStopCheck([this] { return m_control.StopRequested(); });
            k23->SetBlockLimit(kBlocksPerTurn);
        }
    }
    const cUserGlobalSettings& settings = GetUserSettings();
    m_transfer = uint32_t(settings.UsableTransferSeconds());
    m_setTime = uint32_t(settings.UsableSetTimeSeconds());
    m_lastPass = 0;
    m_lastClock = m_clock.Tick();
    Log(QStringLiteral("Data transfer interval - %d [s]"), {int(m_transfer)});
    Log(QStringLiteral("Set time interval - %d [s]"), {int(m_setTime)});
    Log(QStringLiteral("DynCompress - %d"), {settings.CompressEnabled});
    Log(QStringLiteral("Crst - %g"), {double(settings.CompressCrest)});
    Log(QStringLiteral("SpecPhase - %d"), {settings.SaveSpecPhase});
    DynCompress = settings.CompressEnabled != 0;
    Log(QStringLiteral("Database locked"));
}

void CollectionWorker::SavePass()
{
    m_db.BeginTransaction();
    Log(QStringLiteral("Save loop start"));
    std::vector<IOnlineUnit*> backlog;
    for (IOnlineUnit* unit : m_units) {
        if (m_control.StopRequested())
            break;
        UnitSteps(unit);
        if (HasMoreQueued(unit))
            backlog.push_back(unit);
    }
    // Units with a backlog take turns of a bounded number of blocks, so that
    // one unit's backlog does not hold the newest data of the others back.
    while (!backlog.empty() && !m_control.StopRequested()) {
        std::vector<IOnlineUnit*> left;
        for (IOnlineUnit* unit : backlog) {
            if (m_control.StopRequested())
                break;
            SaveUnitData(unit);
            if (HasMoreQueued(unit))
                left.push_back(unit);
        }
        backlog.swap(left);
    }
    Pipe(kPipeEndMarker);
    m_db.CommitTransaction();
    Log(QStringLiteral("Save loop end"));
}

void CollectionWorker::Drop(IOnlineUnit* unit)
{
    if (auto* k23 = dynamic_cast<CK2316_Unit*>(unit))
        k23->Disconnect();
}

bool CollectionWorker::TakeLocks(IOnlineUnit* unit)
{
    auto* k23 = dynamic_cast<CK2316_Unit*>(unit);
    if (!k23)
        return true;
    const QString name = unit->GetName();
    // Unknown locks are not "unlocked": such a unit is left alone.
    if (!k23->ReadLocks()) {
        Log(QStringLiteral("Locks of unit '%s' could not be read, unit not locked"), {name});
        return false;
    }
    const QString computer = GetLocalComputerName();
    const QString database = m_db.GetName();
    const QString c = k23->GetComputerLock();
    const QString d = k23->GetDbLock();
    if (!c.isEmpty() && c != computer) {
        LogAndPipe(QStringLiteral("Can't send configuration to unit %1, is lock by computer %2.").arg(name, c));
        return false;
    }
    if (!d.isEmpty() && d != database) {
        LogAndPipe(QStringLiteral("Can't send configuration to unit %1, is lock by DB %2.").arg(name, d));
        return false;
    }
    if (!c.isEmpty())
        return true; // ours already, whatever the database lock holds
    if (!k23->LockByComputer(computer)) {
        LogAndPipe(QStringLiteral("Can't lock unit %1 by comp.").arg(name));
        return false;
    }
    LogAndPipe(QStringLiteral("Lock unit %1 by comp %2.").arg(name, computer));
    if (!k23->LockByDb(database)) {
        LogAndPipe(QStringLiteral("Can't lock unit %1 by DB.").arg(name));
        return false;
    }
    LogAndPipe(QStringLiteral("Lock unit %1 by DB %2.").arg(name, database));
    return true;
}

void CollectionWorker::UnitSteps(IOnlineUnit* unit)
{
    if (!unit)
        return;
    const QString name = unit->GetName();
    if (!unit->IsEnabled()) {
        LogAndPipe(QStringLiteral("Skip unit %1, is disabled in online project").arg(name));
        return;
    }
    if (!unit->IsConnected()) {
        Pipe(QStringLiteral("Connecting to unit %1").arg(name));
        Log(QStringLiteral("Connecting unit '%s'"), {name});
        if (!unit->Connect()) {
            Pipe(QStringLiteral("Connecting to unit failed"));
            Log(QStringLiteral("Reconnecting unit '%s' failed"), {name});
            return;
        }
        // A unit that is not fully prepared is dropped, so that the next pass
        // prepares it again instead of taking data it cannot map to cells.
        if (!TakeLocks(unit)) {
            Drop(unit);
            return;
        }
        const platform::LocalDateTime t = m_clock.Now();
        if (!unit->SetClock(SystemTime(t))) {
            Log(QStringLiteral("Setting time - failed"));
            Drop(unit);
            return;
        }
        Log(QStringLiteral("Unit '%s' - time set to %04d/%02d/%02d - %02d:%02d:%02d"),
            {name, t.year, t.month, t.day, t.hour, t.minute, t.second});
        Pipe(QStringLiteral("Sending configuration.."));
        if (!unit->SendSetup()) {
            Log(QStringLiteral("Send setup '%s' - failed"), {name});
            Pipe(QStringLiteral("Sending configuration failed.."));
            Drop(unit);
            return;
        }
        Pipe(QStringLiteral("Sending configuration OK.."));
        Log(QStringLiteral("Send setup '%s' - OK"), {name});
        Log(QStringLiteral("Meas. List :  %s "), {unit->GetMeasListText()});
    }
    SaveUnitData(unit);
}

void CollectionWorker::SaveUnitData(IOnlineUnit* unit)
{
    const QString name = unit->GetName();
    Log(QStringLiteral("Unit '%s' rq save data"), {name});
    if (unit->SaveQueuedData())
        Log(QStringLiteral("Unit '%s' data saved"), {name});
    else
        Log(QStringLiteral("Unit '%s' data !! not saved !!"), {name});
}

bool CollectionWorker::HasMoreQueued(IOnlineUnit* unit)
{
    auto* k23 = dynamic_cast<CK2316_Unit*>(unit);
    return k23 && k23->IsConnected() && k23->HasMoreQueued();
}

void CollectionWorker::SetUnitClocks()
{
    Log(QStringLiteral("Setting time"));
    for (IOnlineUnit* unit : m_units) {
        if (!unit || !unit->IsConnected())
            continue;
        const platform::LocalDateTime t = m_clock.Now();
        Log(QStringLiteral("Unit '%s' - setting time %04d/%02d/%02d - %02d:%02d:%02d"),
            {unit->GetName(), t.year, t.month, t.day, t.hour, t.minute, t.second});
        if (unit->SetClock(SystemTime(t)))
            Log(QStringLiteral("Setting time - OK"));
        else
            Log(QStringLiteral("Setting time - failed"));
    }
}
