#pragma once

#include "model/dbinterface/DbError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CDataCell;
class CPipeServer;
class CTaskPool;
class CSqliteDb;
class I_Db;
class IOnlineUnit;
class WorkerClock;
class WorkerControl;

// The collection service's work for its one database: open it, take its online
// units and at every transfer interval run a save pass (connect, lock, set the
// clock and send the setup of newly connected units, store their queued data).
// Progress goes to the database log and, as short texts, to the status pipe.
class CollectionWorker
{
public:
    // Results of Run.
    static constexpr int kEnded = 0;
    static constexpr int kVersionRefused = 9;
    // Units whose exchanges run at once and whose queue blocks (one each) are
    // stored in one transaction; a unit with a backlog stores one block a turn.
    static constexpr int kBlocksPerTurn = 16;

    CollectionWorker(I_Db& db, WorkerControl& control, WorkerClock& clock);
    ~CollectionWorker();

    // The thread's body; ends when a stop is requested (or the database refuses
    // online use: kVersionRefused).
    int Run();

    // How long the pipe waits for the desktop when the worker starts.
    void SetPipeWait(int ms) { m_pipeWaitMs = ms; }
    // Called after each save pass with its number, on the worker thread.
    std::function<void(int)> OnPass;
    // An error that stops the storing (the database cannot be opened or
    // written) for the service log, which the database log beside an unusable
    // file may not reach: the first time with its reason, and once more with
    // the count of passes it lasted, when storing goes on or the worker ends.
    // On the worker thread. (A refused version ends the worker: the host
    // reports that itself.)
    std::function<void(const QString&)> OnStoreError;

    // The database log: a SQLite file's path with the extension "log", else the
    // database folder and the name reduced to one plain file-name component.
    static QString LogPathFor(I_Db& db);

private:
    void Log(const QString& format, const QList<PrintfArg>& values = {});
    void Pipe(const QString& text);
    void LogAndPipe(const QString& text);
    // False when a stop came, or the database refused (result set).
    bool OpenDatabase(bool& opened, int& result);
    struct Turn;
    struct Group;
    class CompileAhead;
    void Prepare();
    void SavePass();
    // The pass has run a transfer interval: the units are asked again.
    bool PassIsDue();
    // A pass (or an attempt to open) that the database kept from storing; the
    // end of such a run of passes (one that stored again, or the worker's end).
    void StoreFailed(const QString& reason);
    void EndStoreError();
    // The cause of a failed step: the first database error since the last
    // call; otherwise when the database gave none.
    QString TakeDbError(const QString& otherwise);
    // The units in groups of kBlocksPerTurn: the not connected ones prepared
    // (when prepare), a block of each fetched, stored, committed and cleared;
    // those with more queued are added to more.
    void StoreTurns(const std::vector<IOnlineUnit*>& units, bool prepare, std::vector<IOnlineUnit*>& more);
    // The assigned cells of every unit by GUID (CollectAssignedCellsOfUnits).
    using AssignedCells = std::map<QString, std::vector<CDataCell*>>;
    struct StoredCells;
    // What a group needs of the database before its units are asked; assigned
    // is walked on the first unit to prepare and kept for the pass. The set-up
    // images are built on the pool, at once for units that share no point.
    // stored: the cells the stores of the turns so far reach.
    // ahead gets the cells the group's stores will reach, in their order.
    void SetUpGroup(Group& group, const std::vector<IOnlineUnit*>& units, bool prepare,
                    std::optional<AssignedCells>& assigned, StoredCells& stored, CompileAhead& ahead);
    // The measurement lists of the group's prepared turns whose cells no store
    // before them reaches, to be made on their exchange tasks.
    void PlanMeasLists(Group& group, StoredCells& stored);
    // The units' preparation and fetch, on the pool's threads; Group::WaitFor
    // waits for one of them, Group::Join for all.
    void StartExchanges(Group& group, const QString& computer, const QString& database);
    // Replays and stores each turn's block as soon as its unit has answered,
    // commits them, then starts the clears of the stored ones on the pool.
    // While it waits for a unit, it compiles the store statements of the cells
    // to come (ahead).
    void StoreGroup(Group& group, CompileAhead& ahead);
    // Waits for the clears and logs each unit's outcome.
    void FinishGroup(Group& group, std::vector<IOnlineUnit*>& more);
    // Connect, locks, clock and setup; logs into the turn (no database use).
    bool PrepareUnit(Turn& turn, const QString& computer, const QString& database);
    // The locks of a newly connected unit; false when it is not to be served.
    bool TakeLocks(Turn& turn, const QString& computer, const QString& database);
    // What a turn logged and piped, in its order.
    void Replay(Turn& turn);
    // A unit kind without the phased drain, one step after the other.
    void UnitSteps(IOnlineUnit* unit);
    // The last unit step: storing the unit's queued data.
    void SaveUnitData(IOnlineUnit* unit);
    // A connected unit that left blocks in its queue.
    static bool HasMoreQueued(IOnlineUnit* unit);
    void SetUnitClocks();
    static void Drop(IOnlineUnit* unit);
    // The pool of the exchanges and clears, made at its first use.
    CTaskPool& Pool();

    I_Db& m_db;
    CSqliteDb* m_sqlite; // m_db's SQLite connection; null on the server back ends
    WorkerControl& m_control;
    WorkerClock& m_clock;
    std::unique_ptr<CPipeServer> m_pipe;
    // The units' exchanges and clears: a pass asks every unit a few times, and a
    // thread made for each exchange cost more than its work on the worker.
    std::unique_ptr<CTaskPool> m_pool;
    std::vector<IOnlineUnit*> m_units;
    uint32_t m_lastPass = 0;
    uint32_t m_lastClock = 0;
    uint32_t m_transfer = 180;
    uint32_t m_setTime = 3600;
    int m_pipeWaitMs = 4000;
    int m_passes = 0;
    bool m_logShrinkDue = false; // the log is to be cut back once the worker is idle
    bool m_passStored = false;   // the pass so far: blocks committed
    bool m_passFailed = false;   //   a store or commit the database refused
    int m_failedPasses = 0;      // passes in a row that the database kept from storing
};
