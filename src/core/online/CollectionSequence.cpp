/*
 * Starts and stops online collection for one database by running the collector program as a
 * service. Both runs pass through CheckCommon, log their steps, and return false when a check, a
 * service step or the database lock fails. Starting locks the database, creates and starts the
 * service, waits until it runs, then copies its pipe messages to the log. Stopping ends and
 * deletes the service first and only then releases the database lock and the unit locks.
 */
#include "online/CollectionSequence.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/StatusPipe.h"
#include "online/StrPvxJxCom.h"
#include "platform/ServiceManager.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QElapsedTimer>

namespace {

const QString kDashes = QString(49, u'-');


// The service sends a pass's end marker once its late units have answered:
// a unit may keep silent up to its exchange time-out (30 s) before its turn
// ends, so a read waits longer than that for the next text.
constexpr int kReportReadTimeoutMs = 40000;

// Adapts CPipeClient to the interface that RunStart reads from, so another pipe can be put in its
// place through the maker function.
class StatusPipeReader : public ICollectionPipe
{
public:
    explicit StatusPipeReader(const QString& name) : m_client(name) { m_client.SetReadTimeout(kReportReadTimeoutMs); }
    bool Connect() override
    {
        const bool ok = m_client.Connect();
        m_client.SetState(ok ? PipeOk : PipeError);
        return ok;
    }
    bool ReadMessage(QString& text) override { return m_client.ReadMessage(text); }
    QString GetErrorText() const override { return m_client.GetErrorText(); }

private:
    CPipeClient m_client;
};

} // namespace

CollectionPipeMaker DefaultCollectionPipeMaker()
{
    // Each call makes a new reader that is not yet connected; the caller owns it and calls
    // Connect.
    return [](const QString& name) { return std::make_unique<StatusPipeReader>(name); };
}

bool HasOnlineWriteRight() { return HasWriteRight(RIGHT_ONLINE); }

CollectionSequence::CollectionSequence(I_Db* db, platform::ServiceManager& services, LogSink log)
    : m_db(db),
      m_services(services),
      m_log(std::move(log)),
      m_rightCheck(HasOnlineWriteRight),
      m_program(GetDataManagerExePath()),
      m_pipeMaker(DefaultCollectionPipeMaker())
{
}

CollectionSequence::~CollectionSequence() = default;

QStringList CollectionSequence::OpeningLines(int mode)
{
    // Any mode other than kModeStart gets the stop heading.
    return {mode == kModeStart ? g_strPvxJxCom.StartOnline : g_strPvxJxCom.StopOnline, kDashes,
            g_strPvxJxCom.PleaseWait + QStringLiteral(" ..")};
}

platform::ServiceConfig CollectionSequence::ServiceFor(const QString& program, const QString& serviceName,
                                                      const QString& dbName)
{
    platform::ServiceConfig config;
    config.displayName = serviceName;
    config.program = program;
    // One argument whatever the name holds; no shell ever sees it.
    config.arguments = QStringList{QStringLiteral("-DB:") + dbName};
    return config;
}

QString CollectionSequence::CommandLineText(const QString& program, const QString& dbName)
{
    // Text for the log only; the service gets its argument from ServiceFor, without these quotes.
    // Database Plant gives -DB:"Plant" here and -DB:Plant there.
    return u'"' + program + QStringLiteral("\" -DB:\"") + dbName + u'"';
}

void CollectionSequence::Log(const QString& line)
{
    if (m_log)
        m_log(line);
}

// Runs before either sequence changes anything, so a failure here leaves lock and service as they
// were. The checks go from user right to program file to service access and stop at the first that
// fails.
bool CollectionSequence::CheckCommon()
{
    Log(g_strPvxJxCom.CheckUsrRights);
    // A right check that is not set counts as a refusal.
    if (!m_rightCheck || !m_rightCheck()) {
        Log(g_strCommon.msgNoPremision);
        return false;
    }
    Log(g_strPvxJxCom.CheckJxExeFile);
    if (!FileExists(m_program)) {
        Log(FormatPrintf(g_strCommon.msgFileNotFound, {m_program}));
        return false;
    }
    Log(g_strPvxJxCom.CheckServiceRights);
    uint32_t code = 0;
    if (!m_services.CheckScmAccess(code)) {
        // Denied access has its own text; any other failure shows its code.
        Log(code == platform::ServiceError::AccessDenied ? g_strPvxJxCom.ErrSrvcAccesDnd
                                                         : FormatPrintf(g_strPvxJxCom.ErrSrvcRight, {code}));
        return false;
    }
    return true;
}

bool CollectionSequence::RunStart()
{
    Log(g_strPvxJxCom.CheckDb);
    if (!m_db) {
        Log(QStringLiteral("#PVX: DB error .."));
        return false;
    }
    if (!CheckCommon())
        return false;
    // Called once the checks have passed and before the first change, so a refused run leaves no
    // mark.
    if (m_pendingMark)
        m_pendingMark(kModeStart);
    Log(g_strPvxJxCom.LockDB);
    // The lock is taken before the service exists and holds this computer's name; an empty name
    // releases it.
    if (!m_db->SetOnlineLock(GetLocalComputerName())) {
        Log(g_strPvxJxCom.ErrLockDb);
        return false;
    }
    QString serviceName;
    m_db->GetCollectorServiceName(serviceName);
    Log(g_strPvxJxCom.CreateService);
    Log(CommandLineText(m_program, m_db->GetName()));
    uint32_t code = 0;
    if (!m_services.CreateCollectorService(serviceName, ServiceFor(m_program, serviceName, m_db->GetName()), code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrCreatSrvc, {code}));
        return false;
    }
    Log(g_strPvxJxCom.StartService);
    // Throws away a notice left from earlier, so that the one read after the start belongs to this
    // start.
    m_services.TakeNotice();
    if (!m_services.StartCollectorService(serviceName, code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrStartSrvc, {code}));
        return false;
    }
    // Started, but not as asked (no automatic start across log-out): said plainly.
    if (const QString notice = m_services.TakeNotice(); !notice.isEmpty())
        Log(notice);
    QElapsedTimer clock;
    clock.start();
    // The running state is tested before the clock, so a service that is already up passes even
    // with a wait of 0.
    while (!m_services.IsServiceRunning(serviceName)) {
        if (clock.elapsed() > m_startWaitMs) {
            Log(g_strPvxJxCom.ErrStartSrvcTimeout);
            // Nothing may be left to start by itself, and the lock goes only
            // once the program surely does not run.
            if (!Withdraw(serviceName))
                return false;
            Log(g_strPvxJxCom.UnlockDB);
            if (!m_db->SetOnlineLock(QString()))
                Log(g_strPvxJxCom.ErrUnlockDB);
            return false;
        }
        m_services.Pause(10);
    }
    Log(g_strPvxJxCom.TryConctJx);
    QString pipeName;
    m_db->GetCollectorPipeName(pipeName);
    // The service runs by now, so a missing maker, a null pipe or a failed connection is only
    // logged and the start still counts as done.
    std::unique_ptr<ICollectionPipe> pipe = m_pipeMaker ? m_pipeMaker(pipeName) : nullptr;
    if (pipe && pipe->Connect()) {
        Log(g_strPvxJxCom.BeginVpxJxCom);
        QString message;
        // Ends at the end marker or at the first failed read; only the marker writes the closing
        // line.
        while (pipe->ReadMessage(message)) {
            if (message == kPipeEndMarker) {
                Log(g_strPvxJxCom.EndVpxJxCom);
                break;
            }
            Log(FormatPrintf(g_strPvxJxCom.JxMessage, {message}));
        }
    } else {
        Log(FormatPrintf(g_strPvxJxCom.ErrJxPvxCom, {pipe ? pipe->GetErrorText() : QString()}));
    }
    pipe.reset();
    Log(kDashes);
    Log(g_strPvxJxCom.OnlineStartDone);
    return true;
}

// Takes back a service that did not come up in time. The stop must succeed before the delete is
// tried, and false tells RunStart to keep the database lock.
bool CollectionSequence::Withdraw(const QString& serviceName)
{
    uint32_t code = 0;
    Log(g_strPvxJxCom.StopService);
    if (!m_services.StopCollectorService(serviceName, code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrStopSrvc, {code}));
        return false;
    }
    Log(g_strPvxJxCom.DeleteService);
    if (!m_services.DeleteCollectorService(serviceName, code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrDeletSrvc, {code}));
        return false;
    }
    return true;
}

bool CollectionSequence::RunStop()
{
    if (!m_db) {
        Log(QStringLiteral("#PVX: DB error .."));
        return false;
    }
    if (!CheckCommon())
        return false;
    // As in RunStart, the mark is set only after the checks and before the first change.
    if (m_pendingMark)
        m_pendingMark(kModeStop);
    QString serviceName;
    m_db->GetCollectorServiceName(serviceName);
    uint32_t code = 0;
    Log(g_strPvxJxCom.StopService);
    // A service still running after the wait keeps its record and every lock.
    if (!m_services.StopCollectorService(serviceName, code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrStopSrvc, {code}));
        return false;
    }
    Log(g_strPvxJxCom.DeleteService);
    if (!m_services.DeleteCollectorService(serviceName, code)) {
        Log(FormatPrintf(g_strPvxJxCom.ErrDeletSrvc, {code}));
        return false;
    }
    Log(g_strPvxJxCom.UnlockDB);
    // Comes after the service is stopped and deleted, so the lock covers the database as long as
    // the collector may run.
    if (!m_db->SetOnlineLock(QString())) {
        Log(g_strPvxJxCom.ErrUnlockDB);
        return false;
    }
    Log(g_strPvxJxCom.UnlockK23);
    // False only without a database or unit list; trouble with a single unit is logged inside and
    // does not fail the stop.
    if (!UnlockUnits(m_db)) {
        Log(g_strPvxJxCom.ErrUnlockK23);
        return false;
    }
    Log(kDashes);
    Log(g_strPvxJxCom.OnlineStopDone);
    return true;
}

bool CollectionSequence::UnlockUnits(I_Db* db)
{
    OnlineUnitList* list = db ? db->GetOnlineUnits() : nullptr;
    if (!list)
        return false;
    std::vector<IOnlineUnit*> units;
    list->GetUnitsOfType1(units);
    const QString computer = GetLocalComputerName();
    const QString dbName = db->GetName();
    // The database lock is always released when it is ours; the computer lock goes only when this
    // setting is not 0.
    const bool alsoComputer = GetUserSettings().K23UnlockAfterStopJX != 0;
    for (IOnlineUnit* base : units) {
        auto* unit = dynamic_cast<CK2316_Unit*>(base);
        if (!unit)
            continue;
        const QString name = unit->GetName();
        // The locks are read only from a connected unit. A silent one is logged and skipped, so it
        // does not hold up the others.
        if (unit->RefreshState() != IOnlineUnit::kStateConnected || !unit->ReadLocks()) {
            Log(QStringLiteral("Unit ") + name + QStringLiteral(" no response"));
            continue;
        }
        const QString c = unit->GetComputerLock();
        const QString d = unit->GetDbLock();
        const bool mineC = c == computer;
        const bool mineD = d == dbName;
        const QString failed = QStringLiteral("Unlock unit ") + name + QStringLiteral(" failed");
        // Neither lock is set, so there is nothing to release or report.
        if (c.isEmpty() && d.isEmpty())
            continue;
        if (mineC && mineD) {
            bool ok = unit->UnlockDb();
            // UnlockComputer stands before "&& ok" so that it is tried even when UnlockDb failed;
            // either failure gives one log line.
            if (alsoComputer)
                ok = unit->UnlockComputer() && ok;
            if (!ok)
                Log(failed);
        } else if (mineC && d.isEmpty()) {
            // Only our computer lock is left; with the setting off it stays, and nothing is
            // logged.
            if (alsoComputer && !unit->UnlockComputer())
                Log(failed);
        } else if (!c.isEmpty()) {
            Log(QStringLiteral("Can't unlock unit ") + name + QStringLiteral(". It is already locked by computer ") + c);
        } else if (mineD) {
            // The computer lock is empty here, since the branches above take every other case;
            // only our database lock remains.
            if (!unit->UnlockDb())
                Log(failed);
        } else {
            Log(QStringLiteral("Can't unlock unit ") + name + QStringLiteral(". It is already locked by DB ") + d);
        }
    }
    // Reports that the units were gone through, not that each one was unlocked; the log holds the
    // single results.
    return true;
}
