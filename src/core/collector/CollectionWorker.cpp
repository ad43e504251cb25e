#include "collector/CollectionWorker.h"

#include "common/DataPaths.h"
#include "common/TaskPool.h"
#include "db/DbSqlite.h"
#include "db/SqliteDb.h"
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

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_set>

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

} // namespace

CollectionWorker::CollectionWorker(I_Db& db, WorkerControl& control, WorkerClock& clock)
    : m_db(db), m_sqlite(dynamic_cast<CSqliteDb*>(&db)), m_control(control), m_clock(clock)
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

    // A commit that fills the log does not hold the pass up with the copy back
    // into the file and its sync; the copy runs beside the next groups.
    if (m_sqlite)
        m_sqlite->SetBackgroundCheckpoints(true);
    bool opened = false;
    int result = kEnded;
    if (OpenDatabase(opened, result)) {
        // What the open wrote (an upgrade rewrites the tree) is copied back
        // while the units are prepared, not left for a commit of the first pass.
        if (m_sqlite)
            m_sqlite->StartCheckpoint();
        Prepare();
        while (!m_control.StopRequested()) {
            if (!m_db.IsOpen()) {
                TakeDbError(QString());
                if (!m_db.EnsureOpen(false, nullptr)) {
                    StoreFailed(TakeDbError(QStringLiteral("Not connected...")));
                    m_clock.Wait(m_control, kReopenWaitMs);
                    continue;
                }
            }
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
                // Sleeps until the next pass is due; a stop ends the wait at once.
                m_clock.Wait(m_control, wait);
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

    EndStoreError();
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
        StoreFailed(TakeDbError(QStringLiteral("Not connected...")));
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

// One unit's turn in a pass: what its preparation logged and piped (replayed
// in unit order, since units are prepared at once), and its block's progress.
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
    bool prepare = false; // not connected: connect, locks, clock and setup first
    platform::LocalDateTime time;
    QByteArray image;
    bool imageOk = false;
    bool asking = false; // its exchanges are under way on the pool
    bool ready = false;  // connected and its block fetched (or tried)
    CK2316_Unit::BlockStore stored = CK2316_Unit::BlockStore::NotStored;
    std::vector<Line> lines;
    // The cells of its new items by id (its group's), for its store; and the
    // same when its measurement list is made on its task (null: by the worker).
    const std::map<int32_t, CDataCell*>* itemCells = nullptr;
    const std::map<int32_t, CDataCell*>* listCells = nullptr;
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

// A group of units on its way through a pass: set up on the worker thread,
// asked on the pool (a thread per unit, since the exchanges wait on the
// network, not the CPU), stored in one transaction, cleared on the pool again.
struct CollectionWorker::Group
{
    std::vector<Turn> turns;
    // The cells of the items of its prepared units by id, from one walk.
    std::map<int32_t, CDataCell*> listCells;
    std::mutex mutex;
    std::condition_variable changed;
    int pending = 0; // its tasks on the pool not ended yet
    size_t aheadFrom = 0; // where its cells begin in the pass's CompileAhead

    ~Group() { Join(); }
    // The task ends with turn.asking cleared (when given); Join waits for it.
    void Run(CTaskPool& pool, Turn* turn, std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex);
            ++pending;
            if (turn)
                turn->asking = true;
        }
        pool.Post([this, turn, task = std::move(task)] {
            task();
            // Told under the lock: once a waiter sees the end, the group may go.
            std::lock_guard lock(mutex);
            --pending;
            if (turn)
                turn->asking = false;
            changed.notify_all();
        });
    }
    // The waits do work (given: one short step, false when none is left)
    // until there is none, then sleep.
    void WaitFor(const Turn& turn, const std::function<bool()>& work = {})
    {
        Wait([&] { return !turn.asking; }, work);
    }
    void Join(const std::function<bool()>& work = {})
    {
        Wait([this] { return pending == 0; }, work);
    }

private:
    template <typename Done>
    void Wait(Done done, const std::function<bool()>& work)
    {
        std::unique_lock lock(mutex);
        bool more = bool(work);
        while (more && !done()) {
            lock.unlock();
            more = work();
            lock.lock();
        }
        changed.wait(lock, done);
    }
};

// The cells a pass's stores will reach, in store order, whose statements the
// worker compiles while it waits for units (their first store in a run would
// compile them on its way). Kept to a span ahead of the group being stored, so
// that the statement cache keeps what was compiled until it is used.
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

void CollectionWorker::SavePass()
{
    m_passStored = false;
    m_passFailed = false;
    TakeDbError(QString());
    m_db.BeginTransaction();
    Log(QStringLiteral("Save loop start"));
    std::vector<IOnlineUnit*> backlog;
    StoreTurns(m_units, true, backlog);
    // Units with a backlog take turns of one block each, so that one unit's
    // backlog does not hold the newest data of the others back. Once the pass
    // has run a transfer interval it ends, and the next one, begun at once,
    // asks every unit again.
    while (!backlog.empty() && !m_control.StopRequested() && !PassIsDue()) {
        std::vector<IOnlineUnit*> left;
        StoreTurns(backlog, false, left);
        backlog.swap(left);
    }
    // The copy of the log that the pass's commits set off is part of the pass;
    // a stop does not wait for it (the close copies what is left).
    if (m_sqlite && !m_control.StopRequested())
        m_sqlite->WaitForCheckpoint();
    Pipe(kPipeEndMarker);
    m_db.CommitTransaction();
    Log(QStringLiteral("Save loop end"));
    m_logShrinkDue = m_sqlite != nullptr;
    if (m_passFailed)
        StoreFailed(TakeDbError(QStringLiteral("data not saved")));
    else if (m_passStored)
        EndStoreError();
}

bool CollectionWorker::PassIsDue()
{
    return (m_clock.Tick() - m_lastPass) / 1000 >= m_transfer;
}

QString CollectionWorker::TakeDbError(const QString& otherwise)
{
    const QString text = m_sqlite ? m_sqlite->TakeFirstError().simplified() : QString();
    return text.isEmpty() ? otherwise : text;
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

void CollectionWorker::EndStoreError()
{
    if (m_failedPasses == 0)
        return;
    const QString line = QStringLiteral("Db %1 - passes with this error: %2").arg(m_db.GetName()).arg(m_failedPasses);
    m_failedPasses = 0;
    Log(QStringLiteral("%s"), {line});
    if (OnStoreError)
        OnStoreError(line);
}

void CollectionWorker::StoreTurns(const std::vector<IOnlineUnit*>& units, bool prepare, std::vector<IOnlineUnit*>& more)
{
    const QString computer = GetLocalComputerName();
    const QString database = m_db.GetName();
    size_t first = 0;
    // The cells of the units to prepare, from one walk of the tree a pass, and
    // the placements of their points from one read.
    std::optional<AssignedCells> assigned;
    const SensorReadBatch sensors(m_db, prepare);
    StoredCells stored;
    CompileAhead ahead(m_db);
    // The next group of kBlocksPerTurn units, set up; none once all are taken
    // or a stop came (a group under way still ends in order).
    auto take = [&]() -> std::unique_ptr<Group> {
        if (first >= units.size() || m_control.StopRequested())
            return nullptr;
        const size_t last = std::min(units.size(), first + size_t(kBlocksPerTurn));
        auto group = std::make_unique<Group>();
        SetUpGroup(*group, {units.begin() + std::ptrdiff_t(first), units.begin() + std::ptrdiff_t(last)}, prepare,
                   assigned, stored, ahead);
        first = last;
        return group;
    };
    // The database stays free for others while the units are asked: each group
    // stores in a transaction of its own, and none is open while the worker
    // waits for units.
    if (m_db.IsInTransaction())
        m_db.CommitTransaction();
    // A pipeline: the next group is set up and its units asked while the
    // current group's blocks are stored (each as soon as its unit answered),
    // and the group before clears its units meanwhile.
    std::unique_ptr<Group> current = take();
    std::unique_ptr<Group> clearing;
    if (current)
        StartExchanges(*current, computer, database);
    while (current) {
        std::unique_ptr<Group> next = take();
        if (next)
            StartExchanges(*next, computer, database);
        StoreGroup(*current, ahead);
        if (clearing)
            FinishGroup(*clearing, more);
        clearing = std::move(current);
        current = std::move(next);
    }
    if (clearing)
        FinishGroup(*clearing, more);
    // The pass's own transaction goes on; its end commits it.
    m_db.BeginTransaction();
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

} // namespace

void CollectionWorker::SetUpGroup(Group& group, const std::vector<IOnlineUnit*>& units, bool prepare,
                                  std::optional<AssignedCells>& assigned, StoredCells& stored,
                                  CompileAhead& ahead)
{
    group.turns.resize(units.size());
    group.aheadFrom = ahead.Size();
    const std::vector<CDataCell*> none;
    std::unordered_set<const void*> claimed;
    bool sensorsRead = false;
    // Builds that must wait for the others; no cells: the unit finds its own.
    std::vector<std::pair<Turn*, const std::vector<CDataCell*>*>> after;
    // The builds read the database and the tree; the worker stores nothing
    // meanwhile (a store rereads cells), and the exchanges and clears under way
    // use only their units' channels.
    for (size_t i = 0; i < units.size(); ++i) {
        Turn& turn = group.turns[i];
        turn.unit = units[i];
        if (!turn.unit)
            continue;
        if (!turn.unit->IsEnabled()) {
            turn.LogAndPipe(QStringLiteral("Skip unit %1, is disabled in online project").arg(turn.unit->GetName()));
            continue;
        }
        turn.k23 = dynamic_cast<CK2316_Unit*>(turn.unit);
        if (!turn.k23)
            continue;
        turn.prepare = prepare && !turn.unit->IsConnected();
        if (!turn.prepare)
            continue;
        const QString guid = turn.unit->GetGuid();
        if (!assigned && m_db.TreeRoot)
            CollectAssignedCellsOfUnits(m_db.TreeRoot.Get(), assigned.emplace());
        if (!assigned || guid.isEmpty()) {
            after.emplace_back(&turn, nullptr);
            continue;
        }
        const auto at = assigned->find(guid);
        const std::vector<CDataCell*>& cells = at != assigned->end() ? at->second : none;
        ahead.Add(cells);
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
        group.Run(Pool(), nullptr, [t, &cells] { t->imageOk = t->k23->BuildCellConfig(t->image, cells); });
    }
    group.Join([&ahead] { return ahead.Step(); });
    for (auto& [turn, cells] : after)
        turn->imageOk = cells ? turn->k23->BuildCellConfig(turn->image, *cells) : turn->k23->BuildCellConfig(turn->image);
    PlanMeasLists(group, stored);
}

void CollectionWorker::PlanMeasLists(Group& group, StoredCells& stored)
{
    auto apart = [this](const Turn& turn) {
        return turn.k23 && turn.prepare && turn.imageOk && turn.k23->GetDb() == &m_db;
    };
    for (const Turn& turn : group.turns)
        if (apart(turn))
            for (const K23Item& item : turn.k23->Items())
                group.listCells.emplace(item.CellId, nullptr);
    if (!group.listCells.empty() && m_db.TreeRoot)
        FindCellsOfIds(m_db.TreeRoot.Get(), group.listCells);
    // In turn order: a turn's list may be made beside the stores before it
    // (of the groups before and of its own group's turns before it) when none
    // of them reaches its cells.
    for (Turn& turn : group.turns) {
        if (turn.unit && !turn.k23 && turn.unit->IsEnabled()) {
            stored.unknown = true;
            continue;
        }
        if (!turn.k23)
            continue;
        const std::vector<K23Item>& items = turn.k23->Items();
        if (apart(turn))
            turn.itemCells = &group.listCells;
        if (apart(turn) && !stored.unknown &&
            std::none_of(items.begin(), items.end(), [&](const K23Item& item) { return stored.ids.count(item.CellId); }))
            turn.listCells = &group.listCells;
        for (const K23Item& item : items)
            stored.ids.insert(item.CellId);
    }
}

void CollectionWorker::StartExchanges(Group& group, const QString& computer, const QString& database)
{
    for (Turn& turn : group.turns) {
        if (!turn.k23)
            continue;
        // The clock the unit is set to, read as its exchanges begin.
        if (turn.prepare)
            turn.time = m_clock.Now();
        group.Run(Pool(), &turn, [this, &turn, computer, database] {
            if (m_control.StopRequested())
                return;
            if (turn.prepare && !PrepareUnit(turn, computer, database))
                return;
            turn.k23->FetchQueued();
            turn.ready = true;
        });
    }
}

void CollectionWorker::StoreGroup(Group& group, CompileAhead& ahead)
{
    ahead.StoresAt(group.aheadFrom);
    m_db.BeginTransaction();
    bool failed = false;
    for (Turn& turn : group.turns) {
        group.WaitFor(turn, [&ahead] { return ahead.Step(); });
        // The unit's lines of its store reach the log in one write.
        const DbErrorLineBatch lines(m_db.ErrorSink);
        Replay(turn);
        if (turn.unit && !turn.k23 && turn.unit->IsEnabled()) {
            UnitSteps(turn.unit); // a kind of unit without the phases
            continue;
        }
        if (!turn.ready)
            continue;
        Log(QStringLiteral("Unit '%s' rq save data"), {turn.unit->GetName()});
        turn.stored = turn.k23->StoreFetched(turn.itemCells);
        failed = failed || turn.stored == CK2316_Unit::BlockStore::DbFailed;
    }
    // Data leave the units only once they are stored.
    if (failed || !m_db.CommitTransaction()) {
        if (auto* control = dynamic_cast<IDbTransactionControl*>(&m_db); control && m_db.IsInTransaction())
            control->RollbackTransaction();
        for (Turn& turn : group.turns)
            turn.stored = turn.ready ? CK2316_Unit::BlockStore::DbFailed : turn.stored;
    }
    for (const Turn& turn : group.turns) {
        m_passFailed = m_passFailed || turn.stored == CK2316_Unit::BlockStore::DbFailed;
        m_passStored = m_passStored || turn.stored == CK2316_Unit::BlockStore::Stored;
    }
    for (Turn& turn : group.turns)
        if (turn.stored == CK2316_Unit::BlockStore::Stored)
            group.Run(Pool(), nullptr, [&turn] { turn.k23->ClearStored(); });
}

void CollectionWorker::FinishGroup(Group& group, std::vector<IOnlineUnit*>& more)
{
    group.Join();
    const DbErrorLineBatch lines(m_db.ErrorSink);
    for (Turn& turn : group.turns) {
        if (!turn.ready)
            continue;
        bool saved = false;
        if (turn.stored == CK2316_Unit::BlockStore::Stored) {
            turn.k23->ReportCleared();
            saved = turn.k23->ClearedLast();
        }
        if (saved)
            Log(QStringLiteral("Unit '%s' data saved"), {turn.unit->GetName()});
        else
            Log(QStringLiteral("Unit '%s' data !! not saved !!"), {turn.unit->GetName()});
        if (saved && HasMoreQueued(turn.unit))
            more.push_back(turn.unit);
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
    if (turn.listCells && turn.k23) {
        turn.measList = turn.k23->GetMeasListLines(*turn.listCells);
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
