#include "collector/CollectionWorker.h"

#include "common/DataPaths.h"
#include "common/TaskPool.h"
#include "db/DbOpen.h"
#include "db/DbSqlite.h"
#include "db/SqliteDb.h"
#include "db_server/DbMsSql.h"
#include "db_server/OdbcServer.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/PackedFloat.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/StatusPipe.h"
#include "collector/WorkerControl.h"
#include "settings/UserGlobalSettings.h"

#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kReopenWaitMs = 10000;
// How often an idle worker tries again to cut back a log that a reader kept
// (each try holds off the desktop's writes for up to a quarter second).
constexpr uint32_t kShrinkRetryMs = 5000;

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

// The set-up builds of a pass read the placements of every point: in one read
// of them all (SQLite files only).
class SensorReadBatch
{
public:
    explicit SensorReadBatch(I_Db& db, bool on) : m_db(on ? dynamic_cast<DB_SQLite*>(&db) : nullptr)
    {
        if (m_db)
            m_db->BeginTreeSensorBatch();
    }
    ~SensorReadBatch()
    {
        if (m_db)
            m_db->EndTreeSensorBatch();
    }
    SensorReadBatch(const SensorReadBatch&) = delete;
    SensorReadBatch& operator=(const SensorReadBatch&) = delete;

private:
    DB_SQLite* m_db;
};

std::array<uint16_t, 8> SystemTime(const platform::LocalDateTime& t)
{
    return {uint16_t(t.year), uint16_t(t.month), uint16_t(t.dayOfWeek), uint16_t(t.day),
            uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second), uint16_t(t.millisecond)};
}

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// May the program write path (as its own user, whatever root's rights): errno
// when not, else 0.
int WriteRefused(const QByteArray& path, int mode = W_OK)
{
    return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// What keeps a SQLite database file from being opened and written, in words
// naming it; empty when nothing is found.
QString FileProblem(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("the file %1 does not exist").arg(shown)
                               : QStringLiteral("the file %1 cannot be reached (%2)").arg(shown, SystemText(errno));
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder, not a database file").arg(shown);
    switch (ClassifySqliteFile(path)) {
    case SqliteFileKind::Empty: return QStringLiteral("the file %1 is empty").arg(shown);
    case SqliteFileKind::NotSqlite: return QStringLiteral("the file %1 is not a SQLite database").arg(shown);
    case SqliteFileKind::Usable: break;
    }
    if (const int error = WriteRefused(native, R_OK | W_OK))
        return QStringLiteral("the file %1 cannot be written (%2)").arg(shown, SystemText(error));
    // The library makes its log and its index beside the file.
    const QString folder = QFileInfo(path).absolutePath();
    for (const char* suffix : {"-wal", "-shm"}) {
        const QFileInfo beside(path + QLatin1String(suffix));
        if (beside.exists() && beside.isDir())
            return QStringLiteral("the file %1 cannot be written (%2)")
                .arg(QDir::toNativeSeparators(beside.filePath()), SystemText(EISDIR));
        if (!beside.exists()) {
            if (const int error = WriteRefused(QFile::encodeName(folder), W_OK | X_OK))
                return QStringLiteral("the folder %1 of the file %2 cannot be written (%3)")
                    .arg(QDir::toNativeSeparators(folder), shown, SystemText(error));
        } else if (const int error = WriteRefused(QFile::encodeName(beside.filePath()), R_OK | W_OK)) {
            return QStringLiteral("the file %1 cannot be written (%2)")
                .arg(QDir::toNativeSeparators(beside.filePath()), SystemText(error));
        }
    }
    return QString();
}

} // namespace

// One unit's turn: what its preparation logged and piped (replayed as its
// block is stored, since units are prepared at once), and its block's way
// from the unit into the database and off the unit. Shared with its tasks on
// the pool, so that a unit that is late does not keep its pass from ending.
struct CollectionWorker::Turn
{
    struct Line
    {
        // MeasList: the unit's list made as the line is written; MeasListMade:
        // made on its task (measList), only the severities as it is written.
        enum Kind { LogLine, PipeLine, Both, MeasList, MeasListMade } kind;
        QString text; // a log line's text is filled in where it is made
    };
    IOnlineUnit* unit = nullptr;
    CK2316_Unit* k23 = nullptr;
    uint32_t pass = 0;     // the pass that began it
    size_t aheadFrom = 0;  // where its group's cells begin in that pass's CompileAhead
    bool prepare = false;  // not connected: connect, locks, clock and setup first
    platform::LocalDateTime time;
    QByteArray image;
    bool imageOk = false;
    // Its exchange, or later its clear, runs on the pool (set by the worker,
    // cleared by the task as its last step).
    std::atomic<bool> busy{false};
    uint32_t busySince = 0; // the worker's clock when that task was posted
    // Its measurement list is being made on its task from its cells.
    std::atomic<bool> listPending{false};
    bool ready = false;    // connected and its block fetched (or tried); by its task
    bool handled = false;  // the worker has stored its block, or found none to store
    CK2316_Unit::BlockStore stored = CK2316_Unit::BlockStore::NotStored;
    QString clearTimedOut; // the line its clear left when the unit did not answer
    bool clearing = false; // its task is the clear (set before it is posted)
    std::vector<Line> lines;
    std::vector<int32_t> cellIds; // of its items, sorted
    // The cells of its new items by id (its group's), for its store; its
    // measurement list is made from them on its task when listOnTask.
    std::shared_ptr<const std::map<int32_t, CDataCell*>> itemCells;
    bool listOnTask = false;
    std::vector<K23MeasListLine> measList;

    // The values are filled in here, beside the other units; the worker only
    // stamps and writes the line.
    void Log(const QString& format, const QList<PrintfArg>& values = {})
    {
        lines.push_back({Line::LogLine, FormatPrintf(format, values)});
    }
    void Pipe(const QString& text) { lines.push_back({Line::PipeLine, text}); }
    void LogAndPipe(const QString& text) { lines.push_back({Line::Both, text}); }
};

// A group of units being set up for their exchanges: on the worker thread, its
// images built on the pool (a thread per unit).
struct CollectionWorker::Group
{
    std::vector<TurnPtr> turns;
    // The cells of the items of its prepared units by id, from one walk.
    std::shared_ptr<std::map<int32_t, CDataCell*>> listCells = std::make_shared<std::map<int32_t, CDataCell*>>();
    std::mutex mutex;
    std::condition_variable changed;
    int pending = 0;      // its builds on the pool not ended yet
    size_t aheadFrom = 0; // where its cells begin in the pass's CompileAhead

    ~Group() { Join(); }
    void Run(CTaskPool& pool, std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex);
            ++pending;
        }
        pool.Post([this, task = std::move(task)] {
            task();
            // Told under the lock: once a waiter sees the end, the group may go.
            std::lock_guard lock(mutex);
            --pending;
            changed.notify_all();
        });
    }
    // The wait does work (given: one short step, false when none is left)
    // until there is none, then sleeps.
    void Join(const std::function<bool()>& work = {})
    {
        std::unique_lock lock(mutex);
        bool more = bool(work);
        while (more && pending != 0) {
            lock.unlock();
            more = work();
            lock.lock();
        }
        changed.wait(lock, [this] { return pending == 0; });
    }
};

// The cells a pass's stores will reach, in the order the units were set up,
// whose statements the worker compiles while it waits for units (their first
// store in a run would compile them on its way). Kept to a span ahead of the
// stores, so that the statement cache keeps what was compiled until it is used.
class CollectionWorker::CompileAhead
{
public:
    explicit CompileAhead(I_Db& db) : m_db(dynamic_cast<DB_SQLite*>(&db)) {}
    size_t Size() const { return m_cells.size(); }
    void Add(const std::vector<CDataCell*>& cells)
    {
        if (m_db)
            m_cells.insert(m_cells.end(), cells.begin(), cells.end());
    }
    // The stores have reached the cells from index from.
    void StoresAt(size_t from)
    {
        m_next = std::max(m_next, from);
        m_end = from + kSpan;
    }
    // One compile; false when none is left within the span.
    bool Step()
    {
        while (m_next < std::min(m_end, m_cells.size()))
            if (m_db->PrecompileCellStores(m_cells[m_next++]))
                return true;
        return false;
    }

private:
    // At most two statements a cell: well within the connection's statement
    // cache (1 024).
    static constexpr size_t kSpan = 256;
    DB_SQLite* m_db;
    std::vector<CDataCell*> m_cells;
    size_t m_next = 0;
    size_t m_end = kSpan;
};

// The cells by id that the stores of a pass's turns so far reach (a store may
// reread a cell and raise its severity); unknown: a kind of unit stored whose
// cells are not known.
struct CollectionWorker::StoredCells
{
    std::set<int32_t> ids;
    bool unknown = false;
};

// What one pass keeps from group to group.
struct CollectionWorker::PassWork
{
    explicit PassWork(I_Db& db) : ahead(db) {}
    uint32_t number = 0;
    QString computer;
    QString database;
    // The cells of the units to prepare, from one walk of the tree a pass, and
    // the placements of their points from one read (while the first round of
    // the units is set up).
    std::optional<AssignedCells> assigned;
    std::optional<SensorReadBatch> sensors;
    StoredCells stored;
    CompileAhead ahead;
};

CollectionWorker::CollectionWorker(I_Db& db, WorkerControl& control, WorkerClock& clock)
    : m_db(db), m_sqlite(dynamic_cast<CSqliteDb*>(&db)), m_server(dynamic_cast<ODBC_Server*>(&db)), m_control(control),
      m_clock(clock)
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
    m_stopSeenAt = 0;
    if (IDbError* sink = m_db.ErrorSink)
        sink->SetLogFile(LogPathFor(m_db));
    Log(QStringLiteral("=================="));
    Log(QStringLiteral("JX Start(%s)"), {m_db.GetName()});
    QString pipeName;
    m_db.GetCollectorPipeName(pipeName);
    m_pipe = std::make_unique<CPipeServer>(pipeName, m_pipeWaitMs);
    if (m_pipe->GetState() == PipeError)
        Log(QStringLiteral("Can't connect to PVX by pipe. %s"), {m_pipe->GetErrorText()});

    // A commit that fills the log does not hold the pass up with the copy back
    // into the file and its sync; the copy runs beside the next groups.
    if (m_sqlite)
        m_sqlite->SetBackgroundCheckpoints(true);
    bool opened = false;
    int result = kEnded;
    if (OpenDatabase(opened, result)) {
        NoteFileIdentity();
        // What the open wrote (an upgrade rewrites the tree) is copied back
        // while the units are prepared, not left for a commit of the first pass.
        if (m_sqlite)
            m_sqlite->StartCheckpoint();
        while (!m_control.StopRequested()) {
            if (m_fileLost)
                DropDatabase();
            if (!m_db.IsOpen()) {
                TakeDbError(QString());
                if (!m_db.EnsureOpen(false, nullptr)) {
                    StoreFailed(StopReason(TakeDbError(QString()), QStringLiteral("Not connected...")));
                    m_clock.Wait(m_control, kReopenWaitMs);
                    continue;
                }
                opened = true;
                NoteFileIdentity();
            }
            if (!m_prepared)
                Prepare();
            const uint32_t now = m_clock.Tick();
            const uint32_t elapsed = now - m_lastPass;
            if (elapsed / 1000 < m_transfer) {
                // Idle: the log the passes left is cut back (a reader still in
                // it: tried again soon).
                uint32_t wait = m_transfer * 1000 - elapsed;
                if (m_logShrinkDue) {
                    m_logShrinkDue = !m_sqlite->ShrinkLog();
                    if (m_logShrinkDue)
                        wait = std::min(wait, kShrinkRetryMs);
                }
                // Units a pass left behind are served as they answer.
                const uint64_t seen = m_taskEnds.load();
                if (!m_turns.empty()) {
                    m_passStored = m_passFailed = m_passCounted = false;
                    Serve();
                    ReportStores();
                    if (m_fileLost)
                        continue;
                }
                const bool busy = std::any_of(m_turns.begin(), m_turns.end(), [](const TurnPtr& t) { return t->busy.load(); });
                // Sleeps until the next pass is due; a stop ends the wait at once.
                if (busy)
                    m_clock.WaitUntil(m_control, wait, [this, seen] { return m_taskEnds.load() != seen; });
                else
                    m_clock.Wait(m_control, wait);
                continue;
            }
            m_lastPass = now;
            SavePass();
            if ((now - m_lastClock) / 1000 > m_setTime && !m_fileLost) {
                m_lastClock = now;
                SetUnitClocks();
            }
            if (OnPass)
                OnPass(++m_passes);
        }
    }

    // The units' exchanges under way are ended (a stop does not wait for a
    // unit that keeps silent): their units and the database stay until then.
    JoinTasks();
    EndAborts();
    m_turns.clear();
    EndStoreError(false);
    for (size_t due = m_endMarkersDue.size(); due > 0; --due)
        Pipe(kPipeEndMarker);
    m_endMarkersDue.clear();
    Pipe(kPipeEndMarker);
    m_pipe.reset();
    m_pool.reset();
    if (opened) {
        Log(QStringLiteral("Database unlocked.."));
        if (m_db.Close())
            m_db.FreeTree();
        m_units.clear();
    }
    // A database opened by the caller goes back to the library's own copying.
    if (m_sqlite)
        m_sqlite->SetBackgroundCheckpoints(false);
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
        TakeDbError(QString()); // what came before is not this attempt's cause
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
        StoreFailed(StopReason(TakeDbError(QString()), QStringLiteral("Not connected...")));
        m_clock.Wait(m_control, kReopenWaitMs);
    }
    return !m_control.StopRequested();
}

CTaskPool& CollectionWorker::Pool()
{
    if (!m_pool)
        m_pool = std::make_unique<CTaskPool>();
    return *m_pool;
}

void CollectionWorker::Prepare()
{
    Log(QStringLiteral("Connected..."));
    m_db.CopyOnlineUnits(m_units);
    m_prepared = true;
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
    // A pass runs a group's exchanges beside the clears of the group before:
    // their threads are made now, not one by one among the busy exchanges of
    // the first pass; on a thread of the pool, so that the pass begins at once.
    Pool().Post([pool = &Pool()] { pool->Reserve(2 * size_t(kBlocksPerTurn)); });
    Log(QStringLiteral("Database locked"));
}

void CollectionWorker::SavePass()
{
    m_passStored = false;
    m_passFailed = false;
    m_passCounted = false;
    TakeDbError(QString());
    Log(QStringLiteral("Save loop start"));
    PassWork work(m_db);
    work.number = ++m_passNumber;
    work.computer = GetLocalComputerName();
    work.database = m_db.GetName();
    m_work = &work;
    RunPass(work);
    m_work = nullptr;
    // The copy of the log that the pass's commits set off is part of the pass;
    // a stop does not wait for it (the close copies what is left).
    if (m_sqlite && !m_control.StopRequested() && !m_fileLost)
        m_sqlite->WaitForCheckpoint();
    m_endMarkersDue.push_back(work.number);
    SendDueEndMarkers();
    Log(QStringLiteral("Save loop end"));
    m_logShrinkDue = m_sqlite != nullptr;
    ReportStores();
}

void CollectionWorker::ReportStores()
{
    if (m_fileLost)
        return; // said already
    // A failure is said as it happens, and so is a store that ends it.
    if (m_passFailed)
        StoreFailedNow();
    // A server connection that a store found broken (the server went away)
    // stays broken when the server is back: it is made again, with the
    // database opened every kReopenWaitMs until that succeeds.
    if (m_passFailed && m_server && m_db.IsOpen()) {
        Log(QStringLiteral("Db %s - the connection to the server is closed and made again"), {m_db.GetName()});
        m_db.Close();
    }
    if (m_passStored || m_passFailed)
        m_logShrinkDue = m_sqlite != nullptr;
}

void CollectionWorker::StoreFailedNow()
{
    if (m_passCounted)
        return;
    m_passCounted = true;
    StoreFailed(StopReason(TakeDbError(QString()), QStringLiteral("data not saved")));
}

bool CollectionWorker::PassIsDue()
{
    return (m_clock.Tick() - m_lastPass) / 1000 >= m_transfer;
}

QString CollectionWorker::TakeDbError(const QString& otherwise)
{
    const QString text = m_sqlite   ? m_sqlite->TakeFirstError().simplified()
                         : m_server ? m_server->TakeFirstError().simplified()
                                    : QString();
    return text.isEmpty() ? otherwise : text;
}

QString CollectionWorker::DbFilePath() const
{
    QString path = m_sqlite ? m_sqlite->GetFilePath() : QString();
    if (path.isEmpty())
        if (auto* registered = dynamic_cast<const DB_SQLite*>(&m_db))
            path = registered->GetDbFilePath();
    return path;
}

QString CollectionWorker::StopReason(const QString& dbError, const QString& otherwise)
{
    if (!m_sqlite) {
        const QString reason = dbError.isEmpty() ? otherwise : dbError;
        if (auto* server = dynamic_cast<DB_MsSql_2008*>(&m_db))
            return QStringLiteral("the server %1, database %2: %3").arg(server->Server, server->GetName(), reason);
        return reason;
    }
    const QString path = DbFilePath();
    const QString problem = FileProblem(path);
    if (problem.isEmpty())
        return QStringLiteral("the file %1: %2")
            .arg(QDir::toNativeSeparators(path), dbError.isEmpty() ? otherwise : dbError);
    return dbError.isEmpty() ? problem : problem + QStringLiteral("; ") + dbError;
}

void CollectionWorker::StoreFailed(const QString& reason)
{
    if (m_failedPasses++ > 0)
        return; // said once; counted
    const QString line = QStringLiteral("Db %1 - storing stopped: %2").arg(m_db.GetName(), reason);
    Log(QStringLiteral("%s"), {line});
    if (OnStoreError)
        OnStoreError(line);
}

void CollectionWorker::EndStoreError(bool resumed)
{
    if (m_failedPasses == 0)
        return;
    QString line = QStringLiteral("Db %1 - passes with this error: %2").arg(m_db.GetName()).arg(m_failedPasses);
    if (resumed)
        line += QStringLiteral("; storing resumed");
    m_failedPasses = 0;
    // A failure after this is said again.
    m_passCounted = false;
    Log(QStringLiteral("%s"), {line});
    if (OnStoreError)
        OnStoreError(line);
}

void CollectionWorker::NoteFileIdentity()
{
    m_file = {};
    if (!m_sqlite)
        return;
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_sqlite->GetFilePath());
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return;
    m_file = {true, uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

bool CollectionWorker::FileInPlace()
{
    if (!m_sqlite || !m_file.known)
        return true;
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_sqlite->GetFilePath());
    return ::stat(native.constData(), &st) == 0 && uint64_t(st.st_dev) == m_file.device &&
           uint64_t(st.st_ino) == m_file.inode;
}

void CollectionWorker::FileLost()
{
    m_fileLost = true;
    // Its own message, also when another error was being counted.
    EndStoreError(false);
    StoreFailed(QStringLiteral("the file %1 is no longer the file the service opened (it was replaced or deleted); "
                               "nothing is cleared from the units until the file at that path is opened")
                    .arg(QDir::toNativeSeparators(m_sqlite->GetFilePath())));
}

void CollectionWorker::DropDatabase()
{
    JoinTasks();
    EndAborts();
    m_turns.clear();
    // The units are taken again from the file that stands at the path now,
    // and prepared again from its tree.
    m_units.clear();
    // The write-ahead log beside the path still holds pages of the file that
    // left it, and the library leaves it there when it closes a moved file: the
    // file now at the path (or the next one put there) would take them for its
    // own. They are copied into the file that left and the log cut to nothing;
    // a log a reader keeps is moved aside instead.
    if (m_sqlite && !m_sqlite->ShrinkLog()) {
        const QString log = m_sqlite->GetFilePath() + QStringLiteral("-wal");
        const QString aside = log + QStringLiteral(".replaced");
        QFile::remove(aside);
        if (QFile::rename(log, aside))
            Log(QStringLiteral("Db %s - the log of the file that left the path is kept as %s"),
                {m_db.GetName(), QDir::toNativeSeparators(aside)});
    }
    m_db.Close();
    m_db.FreeTree();
    m_db.OnlineUnits.Free();
    m_prepared = false;
    m_fileLost = false;
    m_file = {};
    SendDueEndMarkers();
}

void CollectionWorker::RunPass(PassWork& work)
{
    // What the turns left by the pass before did since is taken in first.
    Serve();
    std::deque<IOnlineUnit*> queue;
    for (IOnlineUnit* unit : m_units) {
        if (unit && IsBusy(unit)) {
            Log(QStringLiteral("Unit '%s' has not answered since an earlier pass and is not asked in this one"),
                {unit->GetName()});
            continue;
        }
        queue.push_back(unit);
    }
    // The cells that the turns left by earlier passes may still store into.
    for (const TurnPtr& turn : m_turns)
        work.stored.ids.insert(turn->cellIds.begin(), turn->cellIds.end());
    size_t firstRound = queue.size(); // units of the first round not set up yet
    if (firstRound > 0)
        work.sensors.emplace(m_db, true);
    std::vector<IOnlineUnit*> again;
    m_again = &again;
    for (;;) {
        const uint64_t seen = m_taskEnds.load();
        Serve();
        const bool taking = !m_fileLost && !m_control.StopRequested();
        // Units with more queued take turns of one block each behind the
        // others, so that one unit's backlog does not hold the newest data of
        // the others back. Once the pass has run a transfer interval it ends,
        // and the next one, begun at once, asks every unit again.
        if (!again.empty()) {
            if (taking && !PassIsDue())
                queue.insert(queue.end(), again.begin(), again.end());
            again.clear();
        }
        if (!taking)
            queue.clear();
        // A pipeline: the next group is set up and its units asked while the
        // blocks of the group before are stored as its units answer.
        const auto exchanging = std::count_if(m_turns.begin(), m_turns.end(), [&](const TurnPtr& t) {
            return t->pass == work.number && !t->handled && t->busy.load() && !IsLate(*t);
        });
        if (!queue.empty() && exchanging <= kBlocksPerTurn) {
            const size_t before = queue.size();
            TakeGroup(work, queue);
            firstRound -= std::min(firstRound, before - queue.size());
            if (firstRound == 0)
                work.sensors.reset();
            continue;
        }
        if (queue.empty() && PassEnded(work.number))
            break;
        WaitForTasks(work.number, seen, [&work] { return work.ahead.Step(); });
    }
    work.sensors.reset();
    m_again = nullptr;
}

void CollectionWorker::TakeGroup(PassWork& work, std::deque<IOnlineUnit*>& queue)
{
    std::vector<IOnlineUnit*> units;
    while (!queue.empty() && units.size() < size_t(kBlocksPerTurn)) {
        units.push_back(queue.front());
        queue.pop_front();
    }
    Group group;
    SetUpGroup(group, units, work);
    for (const TurnPtr& turn : group.turns) {
        m_turns.push_back(turn);
        StartExchange(turn, work.computer, work.database);
    }
}

bool CollectionWorker::IsLate(const Turn& turn)
{
    return turn.busy.load() && m_clock.Tick() - turn.busySince >= kLateMs;
}

bool CollectionWorker::IsBusy(const IOnlineUnit* unit) const
{
    return std::any_of(m_turns.begin(), m_turns.end(), [unit](const TurnPtr& t) { return t->unit == unit; });
}

bool CollectionWorker::PassEnded(uint32_t pass)
{
    if (m_fileLost)
        return true; // nothing more is stored; the close waits for the units
    const bool stopping = m_control.StopRequested();
    for (const TurnPtr& turn : m_turns) {
        if (turn->pass != pass)
            continue;
        // A stop ends the pass once its turns are done (the exchanges under
        // way are ended at once, and what was fetched is stored).
        if (stopping)
            return false;
        if (turn->busy.load() ? IsLate(*turn) : (!turn->handled && KeptBack(*turn)))
            continue;
        return false;
    }
    return true;
}

void CollectionWorker::WaitForTasks(uint32_t pass, uint64_t seen, const std::function<bool()>& work)
{
    auto ended = [this, seen] { return m_taskEnds.load() != seen; };
    bool any = false;
    uint32_t wait = UINT32_MAX;
    const uint32_t now = m_clock.Tick();
    for (const TurnPtr& turn : m_turns) {
        if (!turn->busy.load())
            continue;
        any = true;
        if (turn->pass == pass && now - turn->busySince < kLateMs)
            wait = std::min(wait, kLateMs - (now - turn->busySince));
    }
    if (!any)
        return;
    if (m_control.StopRequested()) {
        // The clock's wait would not sleep through a stop.
        WaitDuringStop(ended);
        return;
    }
    while (!ended() && work && work()) {
    }
    if (ended())
        return;
    if (wait == UINT32_MAX) {
        // Nothing turns late any more: only a task's end (or a stop) helps.
        m_control.WaitUntil(ended, std::chrono::hours(1));
        return;
    }
    m_clock.WaitUntil(m_control, wait, ended);
}

void CollectionWorker::EndTask(Turn& turn)
{
    {
        std::lock_guard lock(m_taskMutex);
        turn.busy.store(false);
        ++m_taskEnds;
    }
    m_taskEnded.notify_all();
    m_control.Notify();
}

void CollectionWorker::JoinTasks()
{
    auto idle = [this] {
        return std::none_of(m_turns.begin(), m_turns.end(), [](const TurnPtr& t) { return t->busy.load(); });
    };
    while (!idle()) {
        if (m_control.StopRequested())
            WaitDuringStop(idle);
        else // the units' own time-outs end their exchanges, or a stop does
            m_control.WaitUntil(idle, std::chrono::hours(1));
    }
}

void CollectionWorker::WaitDuringStop(const std::function<bool()>& done)
{
    const int64_t now = platform::SteadyMilliseconds();
    if (m_stopSeenAt == 0)
        m_stopSeenAt = now;
    const int64_t graceLeft = kClearGraceMs - (now - m_stopSeenAt);
    AbortExchanges(graceLeft <= 0);
    std::unique_lock lock(m_taskMutex);
    if (graceLeft <= 0)
        m_taskEnded.wait(lock, done);
    else
        m_taskEnded.wait_for(lock, std::chrono::milliseconds(graceLeft), done);
}

void CollectionWorker::AbortExchanges(bool clears)
{
    for (const TurnPtr& turn : m_turns) {
        CK2316_Unit* unit = turn->k23;
        if (!unit || !turn->busy.load() || unit->ExchangeAborted() || (turn->clearing && !clears))
            continue;
        unit->AbortExchange();
        m_abortedUnits.push_back(unit);
    }
}

void CollectionWorker::EndAborts()
{
    for (CK2316_Unit* unit : m_abortedUnits) {
        unit->Disconnect();
        unit->ClearAbort();
    }
    m_abortedUnits.clear();
}

namespace {

// A build reads the placements of its cells' points into those points for its
// time: builds that share no point (and no unit) may run at once. False, and
// nothing claimed, when the unit or one of the points is claimed already.
bool ClaimBuild(std::unordered_set<const void*>& claimed, const CK2316_Unit* unit,
                const std::vector<CDataCell*>& cells)
{
    std::vector<const void*> wanted{unit};
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        wanted.push_back(dynamic_cast<CBranch*>(cell->GetParent()));
        wanted.push_back(GetMeasuringPoint(cell));
    }
    for (const void* item : wanted)
        if (item && claimed.count(item))
            return false;
    claimed.insert(wanted.begin(), wanted.end());
    return true;
}

bool Overlap(const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j)
            return true;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return false;
}

} // namespace

void CollectionWorker::SetUpGroup(Group& group, const std::vector<IOnlineUnit*>& units, PassWork& work)
{
    group.aheadFrom = work.ahead.Size();
    const std::vector<CDataCell*> none;
    std::unordered_set<const void*> claimed;
    bool sensorsRead = false;
    // Builds that must wait for the others; no cells: the unit finds its own.
    std::vector<std::pair<Turn*, const std::vector<CDataCell*>*>> after;
    // The builds read the database and the tree; the worker stores nothing
    // meanwhile (a store rereads cells), and the exchanges and clears under way
    // use only their units' channels.
    for (IOnlineUnit* unit : units) {
        auto made = std::make_shared<Turn>();
        group.turns.push_back(made);
        Turn& turn = *made;
        turn.unit = unit;
        turn.pass = work.number;
        turn.aheadFrom = group.aheadFrom;
        if (!turn.unit)
            continue;
        if (!turn.unit->IsEnabled()) {
            turn.LogAndPipe(QStringLiteral("Skip unit %1, is disabled in online project").arg(turn.unit->GetName()));
            continue;
        }
        turn.k23 = dynamic_cast<CK2316_Unit*>(turn.unit);
        if (!turn.k23)
            continue;
        turn.prepare = !turn.unit->IsConnected();
        if (!turn.prepare)
            continue;
        const QString guid = turn.unit->GetGuid();
        if (!work.assigned && m_db.TreeRoot)
            CollectAssignedCellsOfUnits(m_db.TreeRoot.Get(), work.assigned.emplace());
        if (!work.assigned || guid.isEmpty()) {
            after.emplace_back(&turn, nullptr);
            continue;
        }
        const auto at = work.assigned->find(guid);
        const std::vector<CDataCell*>& cells = at != work.assigned->end() ? at->second : none;
        work.ahead.Add(cells);
        if (!ClaimBuild(claimed, turn.k23, cells)) {
            after.emplace_back(&turn, &cells);
            continue;
        }
        // Read before the builds start: they then find the placements without
        // the connection, which the worker's compiles below keep busy.
        if (auto* sqlite = dynamic_cast<DB_SQLite*>(&m_db); sqlite && !sensorsRead) {
            sqlite->LoadTreeSensorBatch();
            sensorsRead = true;
        }
        Turn* t = &turn;
        group.Run(Pool(), [t, &cells] { t->imageOk = t->k23->BuildCellConfig(t->image, cells); });
    }
    group.Join([&work] { return work.ahead.Step(); });
    for (auto& [turn, cells] : after)
        turn->imageOk = cells ? turn->k23->BuildCellConfig(turn->image, *cells) : turn->k23->BuildCellConfig(turn->image);
    for (const TurnPtr& turn : group.turns) {
        if (!turn->k23)
            continue;
        for (const K23Item& item : turn->k23->Items())
            turn->cellIds.push_back(item.CellId);
        std::sort(turn->cellIds.begin(), turn->cellIds.end());
    }
    PlanMeasLists(group, work.stored);
}

void CollectionWorker::PlanMeasLists(Group& group, StoredCells& stored)
{
    auto apart = [this](const Turn& turn) {
        return turn.k23 && turn.prepare && turn.imageOk && turn.k23->GetDb() == &m_db;
    };
    for (const TurnPtr& turn : group.turns)
        if (apart(*turn))
            for (const K23Item& item : turn->k23->Items())
                group.listCells->emplace(item.CellId, nullptr);
    if (!group.listCells->empty() && m_db.TreeRoot)
        FindCellsOfIds(m_db.TreeRoot.Get(), *group.listCells);
    // In set-up order: a turn's list may be made beside the stores when none of
    // the turns set up before it in the pass reaches its cells (a turn set up
    // later that does waits for the list: KeptBack).
    for (const TurnPtr& made : group.turns) {
        Turn& turn = *made;
        if (turn.unit && !turn.k23 && turn.unit->IsEnabled()) {
            stored.unknown = true;
            continue;
        }
        if (!turn.k23)
            continue;
        if (apart(turn))
            turn.itemCells = group.listCells;
        turn.listOnTask = apart(turn) && !stored.unknown &&
                          std::none_of(turn.cellIds.begin(), turn.cellIds.end(),
                                       [&](int32_t id) { return stored.ids.count(id) > 0; });
        stored.ids.insert(turn.cellIds.begin(), turn.cellIds.end());
    }
}

void CollectionWorker::StartExchange(const TurnPtr& turn, const QString& computer, const QString& database)
{
    if (!turn->k23)
        return;
    // The clock the unit is set to, read as its exchanges begin.
    if (turn->prepare)
        turn->time = m_clock.Now();
    turn->listPending = turn->listOnTask;
    turn->busySince = m_clock.Tick();
    turn->busy = true;
    Pool().Post([this, turn, computer, database] {
        Turn& t = *turn;
        if (!m_control.StopRequested()) {
            t.k23->ClearTimeOut();
            const int64_t start = platform::SteadyMilliseconds();
            const bool prepared = !t.prepare || PrepareUnit(t, computer, database);
            t.listPending = false;
            if (!prepared && t.k23->ExchangeAborted())
                t.Log(QStringLiteral("Unit '%s' - the stop ended its set-up"), {t.k23->GetName()});
            else if (!prepared && t.k23->HadTimeOut())
                t.Log(QStringLiteral("Unit '%s' timed out after %d ms while it was connected and set up"),
                      {t.k23->GetName(), int(platform::SteadyMilliseconds() - start)});
            if (prepared) {
                const int64_t asked = platform::SteadyMilliseconds();
                const bool fetched = t.k23->FetchQueued();
                if (!fetched && t.k23->ExchangeAborted())
                    t.Log(QStringLiteral("Unit '%s' - the stop ended the fetch of its queued data, which stay on it"),
                          {t.k23->GetName()});
                else if (!fetched && t.k23->HadTimeOut())
                    t.Log(QStringLiteral("Unit '%s' timed out after %d ms waiting for its queued data"),
                          {t.k23->GetName(), int(platform::SteadyMilliseconds() - asked)});
                t.ready = true;
            }
        }
        t.listPending = false;
        EndTask(t);
    });
}

void CollectionWorker::Serve()
{
    FinishCleared();
    StoreAnswered();
    FinishCleared(); // those that had nothing to clear
    SendDueEndMarkers();
}

void CollectionWorker::SendDueEndMarkers()
{
    while (!m_endMarkersDue.empty()) {
        const uint32_t pass = m_endMarkersDue.front();
        const bool waiting = std::any_of(m_turns.begin(), m_turns.end(), [pass](const TurnPtr& t) {
            return !t->handled && int32_t(t->pass - pass) <= 0;
        });
        if (waiting)
            return;
        Pipe(kPipeEndMarker);
        m_endMarkersDue.pop_front();
    }
}

bool CollectionWorker::KeptBack(const Turn& turn) const
{
    // A kind of unit whose cells are not known may reach any cell.
    const bool unknown = turn.unit && !turn.k23 && turn.unit->IsEnabled();
    if (!unknown && !turn.ready)
        return false; // nothing to store
    for (const TurnPtr& other : m_turns) {
        if (other.get() == &turn || !other->listPending.load())
            continue;
        if (unknown || Overlap(turn.cellIds, other->cellIds))
            return true;
    }
    return false;
}

void CollectionWorker::StoreAnswered()
{
    if (m_fileLost)
        return;
    std::vector<TurnPtr> batch;
    for (const TurnPtr& made : m_turns) {
        Turn& turn = *made;
        if (turn.handled || turn.busy.load() || KeptBack(turn))
            continue;
        if (turn.unit && !turn.k23 && turn.unit->IsEnabled()) {
            // A kind of unit without the phases asks and stores on its own,
            // after the blocks before it.
            if (!batch.empty())
                break;
            UnitSteps(turn.unit);
            turn.handled = true;
            return;
        }
        batch.push_back(made);
    }
    if (batch.empty())
        return;
    if (m_work) {
        size_t from = SIZE_MAX;
        for (const TurnPtr& turn : batch)
            if (turn->pass == m_work->number)
                from = std::min(from, turn->aheadFrom);
        if (from != SIZE_MAX)
            m_work->ahead.StoresAt(from);
    }
    // The blocks of the units that have answered by now, committed before the
    // worker waits for any other unit, in transactions of a bounded length.
    for (size_t at = 0; at < batch.size() && !m_fileLost;)
        at = StoreChunk(batch, at);
}

void CollectionWorker::LetWritersIn()
{
    const uint32_t since = m_clock.Tick() - m_lastCommitEnd;
    // In real time: the other program's busy handler sleeps in real time.
    if (since < kWriterGapMs && m_heldMs >= kHoldBudgetMs)
        m_control.WaitUntil({}, std::chrono::milliseconds(kWriterGapMs - since));
    if (since >= kWriterGapMs || m_heldMs >= kHoldBudgetMs)
        m_heldMs = 0;
}

size_t CollectionWorker::StoreChunk(const std::vector<TurnPtr>& batch, size_t from)
{
    const bool fetched =
        std::any_of(batch.begin() + std::ptrdiff_t(from), batch.end(), [](const TurnPtr& t) { return t->ready; });
    uint32_t began = 0;
    if (fetched) {
        LetWritersIn();
        TakeDbError(QString()); // what came before is not this store's cause
        began = m_clock.Tick();
        m_db.BeginTransaction();
    }
    std::vector<TurnPtr> chunk;
    bool failed = false;
    size_t at = from;
    while (at < batch.size()) {
        const TurnPtr& made = batch[at++];
        chunk.push_back(made);
        Turn& turn = *made;
        {
            // The unit's lines of its store reach the log in one write.
            const DbErrorLineBatch lines(m_db.ErrorSink);
            Replay(turn);
            turn.handled = true;
            if (!turn.ready)
                continue;
            Log(QStringLiteral("Unit '%s' rq save data"), {turn.unit->GetName()});
            turn.stored = turn.k23->StoreFetched(turn.itemCells.get());
        }
        failed = failed || turn.stored == CK2316_Unit::BlockStore::DbFailed;
        if (m_clock.Tick() - began >= kHoldBudgetMs)
            break;
    }
    if (!fetched)
        return at;
    // Data leave the units only once they are stored...
    if (failed || !m_db.CommitTransaction()) {
        if (auto* control = dynamic_cast<IDbTransactionControl*>(&m_db); control && m_db.IsInTransaction())
            control->RollbackTransaction();
        for (const TurnPtr& turn : chunk)
            if (turn->ready)
                turn->stored = CK2316_Unit::BlockStore::DbFailed;
    }
    m_lastCommitEnd = m_clock.Tick();
    m_heldMs += m_lastCommitEnd - began;
    bool stored = false;
    bool refused = false;
    for (const TurnPtr& turn : chunk) {
        refused = refused || turn->stored == CK2316_Unit::BlockStore::DbFailed;
        stored = stored || turn->stored == CK2316_Unit::BlockStore::Stored;
    }
    m_passFailed = m_passFailed || refused;
    // ... into the file at the registered path.
    if (stored && !FileInPlace()) {
        FileLost();
        for (const TurnPtr& turn : chunk)
            if (turn->stored == CK2316_Unit::BlockStore::Stored)
                turn->stored = CK2316_Unit::BlockStore::NotStored;
        return at;
    }
    if (refused)
        StoreFailedNow();
    else if (stored)
        EndStoreError(true);
    m_passStored = m_passStored || stored;
    for (const TurnPtr& turn : chunk) {
        if (turn->stored != CK2316_Unit::BlockStore::Stored)
            continue;
        turn->busySince = m_clock.Tick();
        turn->clearing = true;
        turn->busy = true;
        Pool().Post([this, turn] {
            Turn& t = *turn;
            t.k23->ClearTimeOut();
            const int64_t start = platform::SteadyMilliseconds();
            if (!t.k23->ClearStored() && t.k23->HadTimeOut())
                t.clearTimedOut = FormatPrintf(QStringLiteral("Unit '%s' timed out after %d ms clearing its stored data"),
                                               {t.k23->GetName(), int(platform::SteadyMilliseconds() - start)});
            EndTask(t);
        });
    }
    return at;
}

void CollectionWorker::FinishCleared()
{
    std::optional<DbErrorLineBatch> lines;
    for (auto at = m_turns.begin(); at != m_turns.end();) {
        Turn& turn = **at;
        if (!turn.handled || turn.busy.load()) {
            ++at;
            continue;
        }
        if (turn.ready) {
            if (!lines)
                lines.emplace(m_db.ErrorSink);
            bool saved = false;
            if (!turn.clearTimedOut.isEmpty())
                Log(QStringLiteral("%s"), {turn.clearTimedOut});
            if (turn.stored == CK2316_Unit::BlockStore::Stored) {
                turn.k23->ReportCleared();
                saved = turn.k23->ClearedLast();
            }
            if (saved)
                Log(QStringLiteral("Unit '%s' data saved"), {turn.unit->GetName()});
            else
                Log(QStringLiteral("Unit '%s' data !! not saved !!"), {turn.unit->GetName()});
            if (saved && m_again && HasMoreQueued(turn.unit))
                m_again->push_back(turn.unit);
        }
        at = m_turns.erase(at);
    }
}

void CollectionWorker::Replay(Turn& turn)
{
    // The pipe's texts in one write: one wake-up of the desktop per unit.
    QStringList piped;
    for (const Turn::Line& line : turn.lines) {
        switch (line.kind) {
        case Turn::Line::LogLine: Log(QStringLiteral("%s"), {line.text}); break;
        case Turn::Line::PipeLine: piped << line.text; break;
        case Turn::Line::Both:
            Log(QStringLiteral("%s"), {line.text});
            piped << line.text;
            break;
        case Turn::Line::MeasList: Log(QStringLiteral("Meas. List :  %s "), {turn.unit->GetMeasListText()}); break;
        case Turn::Line::MeasListMade:
            Log(QStringLiteral("Meas. List :  %s "), {CK2316_Unit::JoinMeasList(&m_db, turn.measList)});
            break;
        }
    }
    turn.lines.clear();
    if (m_pipe && !piped.isEmpty())
        m_pipe->Send(piped);
}

void CollectionWorker::Drop(IOnlineUnit* unit)
{
    if (auto* k23 = dynamic_cast<CK2316_Unit*>(unit))
        k23->Disconnect();
}

bool CollectionWorker::TakeLocks(Turn& turn, const QString& computer, const QString& database)
{
    CK2316_Unit* k23 = turn.k23;
    if (!k23)
        return true;
    const QString name = k23->GetName();
    // Unknown locks are not "unlocked": such a unit is left alone.
    if (!k23->ReadLocks()) {
        turn.Log(QStringLiteral("Locks of unit '%s' could not be read, unit not locked"), {name});
        return false;
    }
    const QString c = k23->GetComputerLock();
    const QString d = k23->GetDbLock();
    if (!c.isEmpty() && c != computer) {
        turn.LogAndPipe(QStringLiteral("Can't send configuration to unit %1, is lock by computer %2.").arg(name, c));
        return false;
    }
    if (!d.isEmpty() && d != database) {
        turn.LogAndPipe(QStringLiteral("Can't send configuration to unit %1, is lock by DB %2.").arg(name, d));
        return false;
    }
    if (!c.isEmpty())
        return true; // ours already, whatever the database lock holds
    if (!k23->LockByComputer(computer)) {
        turn.LogAndPipe(QStringLiteral("Can't lock unit %1 by comp.").arg(name));
        return false;
    }
    turn.LogAndPipe(QStringLiteral("Lock unit %1 by comp %2.").arg(name, computer));
    if (!k23->LockByDb(database)) {
        turn.LogAndPipe(QStringLiteral("Can't lock unit %1 by DB.").arg(name));
        return false;
    }
    turn.LogAndPipe(QStringLiteral("Lock unit %1 by DB %2.").arg(name, database));
    return true;
}

bool CollectionWorker::PrepareUnit(Turn& turn, const QString& computer, const QString& database)
{
    IOnlineUnit* unit = turn.unit;
    const QString name = unit->GetName();
    turn.Pipe(QStringLiteral("Connecting to unit %1").arg(name));
    turn.Log(QStringLiteral("Connecting unit '%s'"), {name});
    if (!unit->Connect()) {
        turn.Pipe(QStringLiteral("Connecting to unit failed"));
        turn.Log(QStringLiteral("Reconnecting unit '%s' failed"), {name});
        return false;
    }
    // A unit that is not fully prepared is dropped, so that the next pass
    // prepares it again instead of taking data it cannot map to cells.
    if (!TakeLocks(turn, computer, database)) {
        Drop(unit);
        return false;
    }
    const platform::LocalDateTime& t = turn.time;
    if (!unit->SetClock(SystemTime(t))) {
        turn.Log(QStringLiteral("Setting time - failed"));
        Drop(unit);
        return false;
    }
    turn.Log(QStringLiteral("Unit '%s' - time set to %04d/%02d/%02d - %02d:%02d:%02d"),
             {name, t.year, t.month, t.day, t.hour, t.minute, t.second});
    turn.Pipe(QStringLiteral("Sending configuration.."));
    const bool sent = turn.k23 ? turn.imageOk && turn.k23->SendSetupImage(turn.image) : unit->SendSetup();
    if (!sent) {
        turn.Log(QStringLiteral("Send setup '%s' - failed"), {name});
        turn.Pipe(QStringLiteral("Sending configuration failed.."));
        Drop(unit);
        return false;
    }
    turn.Pipe(QStringLiteral("Sending configuration OK.."));
    turn.Log(QStringLiteral("Send setup '%s' - OK"), {name});
    if (turn.listOnTask && turn.itemCells && turn.k23) {
        turn.measList = turn.k23->GetMeasListLines(*turn.itemCells);
        turn.listPending = false;
        turn.lines.push_back({Turn::Line::MeasListMade, QString()});
    } else {
        turn.lines.push_back({Turn::Line::MeasList, QString()});
    }
    return true;
}

void CollectionWorker::UnitSteps(IOnlineUnit* unit)
{
    Turn turn;
    turn.unit = unit;
    if (!unit->IsConnected()) {
        turn.time = m_clock.Now();
        const bool prepared = PrepareUnit(turn, GetLocalComputerName(), m_db.GetName());
        Replay(turn);
        if (!prepared)
            return;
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
        // A unit still answering on the pool keeps its channels to itself.
        if (!unit || IsBusy(unit) || !unit->IsConnected())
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
