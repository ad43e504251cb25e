#pragma once

#include "model/dbinterface/DbError.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CDataCell;
class CK2316_Unit;
class CPipeServer;
class CTaskPool;
class CSqliteDb;
class I_Db;
class IOnlineUnit;
class ODBC_Server;
class WorkerClock;
class WorkerControl;

// The collection service's work for its one database: open it, take its online
// units and at every transfer interval run a save pass (connect, lock, set the
// clock and send the setup of newly connected units, store their queued data).
// Progress goes to the database log and, as short texts, to the status pipe.
// No transaction is open while the worker waits for a unit: the blocks of the
// units that have answered are stored together and committed before it waits
// again, so a unit that is late holds up neither the database nor the others.
class CollectionWorker
{
public:
    // Results of Run.
    static constexpr int kEnded = 0;
    static constexpr int kVersionRefused = 9;
    // Units whose exchanges are started together (set up in one go); a unit
    // with a backlog stores one block a turn and queues up again behind the
    // others.
    static constexpr int kBlocksPerTurn = 16;
    // A unit's exchange (or clear) that has run this long on the worker's clock
    // no longer holds the end of its pass: its block is stored whenever it
    // answers, and the unit is asked again only after that. Far below the
    // units' own time-outs (30 s), far above an exchange that goes well.
    static constexpr uint32_t kLateMs = 1000;
    // The write lock is held at most about this long (the worker's clock) in a
    // row: a transaction that has stored this long is committed and the next
    // one begins...
    static constexpr uint32_t kHoldBudgetMs = 250;
    // ...only after a pause this long (real time), in which another program's
    // write gets in: its busy handler tries again at least every 100 ms.
    static constexpr uint32_t kWriterGapMs = 120;
    // After a stop, a clear under way (one short exchange for a block that is
    // stored) is given this long before it is ended too; a block stored and
    // not cleared would only be fetched (and found stored) again. Long enough
    // for a clear on a loaded machine, well inside the host's wait for the stop.
    static constexpr int64_t kClearGraceMs = 2000;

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
    // written, or its file is no longer the one at the registered path) for the
    // service log, which the database log beside an unusable file may not
    // reach: the first time, as it happens, with where the database is (file,
    // or server and database) and the back end's reason; and once more with
    // the count of passes it lasted, as soon as a store succeeds again
    // ("storing resumed") or when the worker ends. On the worker thread. (A
    // refused version ends the worker: the host reports that itself.)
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
    struct StoredCells;
    struct PassWork;
    using TurnPtr = std::shared_ptr<Turn>;
    void Prepare();
    void SavePass();
    // The pass has run a transfer interval: the units are asked again.
    bool PassIsDue();
    // A pass (or an attempt to open) that the database kept from storing; the
    // end of such a run of passes (one that stored again, or the worker's end).
    void StoreFailed(const QString& reason);
    // resumed: a store has succeeded (else the error ends with the worker, or
    // gives way to another).
    void EndStoreError(bool resumed);
    // A store or commit of the pass failed: said at once, the first time in
    // the pass (or since storing resumed).
    void StoreFailedNow();
    // After stores outside a pass (turns left behind by one): their outcome.
    void ReportStores();
    // The cause of a failed step: the first database error since the last
    // call; otherwise when the database gave none.
    QString TakeDbError(const QString& otherwise);
    // Why storing stopped, in words: what is wrong with the database's file
    // (SQLite only), then the database's own error (or otherwise).
    QString StopReason(const QString& dbError, const QString& otherwise);
    QString DbFilePath() const;

    // The file the connection holds is the file at its path (same device and
    // inode): looked at before any unit's blocks are cleared. Server databases
    // have no file and always pass.
    void NoteFileIdentity();
    bool FileInPlace();
    void FileLost();
    // Ends the use of a database whose file was replaced or deleted: waits for
    // the units' exchanges, drops the units and closes it; the main loop opens
    // the file at the path again.
    void DropDatabase();

    // The pass: every unit asked in groups of kBlocksPerTurn, at most about two
    // groups' exchanges under way; a unit with more queued asked again behind
    // the others until the pass is due.
    void RunPass(PassWork& work);
    // Sets up the next group from the front of queue and starts its exchanges.
    void TakeGroup(PassWork& work, std::deque<IOnlineUnit*>& queue);
    // The assigned cells of every unit by GUID (CollectAssignedCellsOfUnits).
    using AssignedCells = std::map<QString, std::vector<CDataCell*>>;
    // What a group needs of the database before its units are asked; assigned
    // is walked on the first unit to prepare and kept for the pass. The set-up
    // images are built on the pool, at once for units that share no point.
    void SetUpGroup(Group& group, const std::vector<IOnlineUnit*>& units, PassWork& work);
    // The measurement lists of the group's prepared turns whose cells no other
    // store may reach while they are made, to be made on their exchange tasks.
    void PlanMeasLists(Group& group, StoredCells& stored);
    // The unit's preparation and fetch, on the pool.
    void StartExchange(const TurnPtr& turn, const QString& computer, const QString& database);
    // What the worker does with the turns whose tasks have ended: stores the
    // answered blocks (those no other turn's list keeps back) in one transaction,
    // starts the clears of the stored ones, and finishes the cleared ones.
    void Serve();
    void StoreAnswered();
    // One transaction of batch's turns from index from on, ended once it has
    // stored for kHoldBudgetMs; the index after its last turn.
    size_t StoreChunk(const std::vector<TurnPtr>& batch, size_t from);
    // Before a transaction: once the worker has held the write lock for
    // kHoldBudgetMs with no pause of kWriterGapMs, it pauses that long.
    void LetWritersIn();
    void FinishCleared();
    // The end marker of each pass whose turns are all stored (the texts of a
    // late unit belong to its pass: the desktop reads up to the marker).
    void SendDueEndMarkers();
    // Once a stop is asked, the exchanges under way are ended (the units keep
    // what they queued; nothing is cleared that was not stored), and the
    // clears too when clears.
    void AbortExchanges(bool clears);
    // A wait for done after a stop: the exchanges are ended at once, the clears
    // once kClearGraceMs has passed since the stop was seen.
    void WaitDuringStop(const std::function<bool()>& done);
    // After the tasks have ended: the aborted units' connections are dropped.
    void EndAborts();
    // A turn whose block must wait: another turn's measurement list is being
    // made on its task from cells this store may reach.
    bool KeptBack(const Turn& turn) const;
    // The pass may end: every turn of it is done, or only waits for units that
    // are late (or for such a turn's list).
    bool PassEnded(uint32_t pass);
    // Waits for a task to end after the seen-th end, at most until the
    // earliest of the pass's turns turns late; work is done meanwhile (false:
    // none left).
    void WaitForTasks(uint32_t pass, uint64_t seen, const std::function<bool()>& work);
    // Waits until no turn's task runs (whatever a stop says).
    void JoinTasks();
    void EndTask(Turn& turn);
    bool IsLate(const Turn& turn);
    // The unit has a turn not finished yet (its channels may be in use).
    bool IsBusy(const IOnlineUnit* unit) const;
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
    ODBC_Server* m_server; // m_db's server connection; null for a SQLite file
    WorkerControl& m_control;
    WorkerClock& m_clock;
    std::unique_ptr<CPipeServer> m_pipe;
    // The units' exchanges and clears: a pass asks every unit a few times, and a
    // thread made for each exchange cost more than its work on the worker.
    std::unique_ptr<CTaskPool> m_pool;
    std::vector<IOnlineUnit*> m_units;
    // The turns begun and not finished, in the order begun: this pass's, and
    // those that an earlier pass left to their late units.
    std::deque<TurnPtr> m_turns;
    // The turns' tasks tell their end here (and through the control, which the
    // worker's clock waits on).
    std::mutex m_taskMutex;
    std::condition_variable m_taskEnded;
    std::atomic<uint64_t> m_taskEnds{0};
    // Units with more queued whose turn ended in the pass under way (null
    // between passes: the next pass asks them anyway).
    std::vector<IOnlineUnit*>* m_again = nullptr;
    PassWork* m_work = nullptr; // the pass under way
    uint32_t m_passNumber = 0;
    struct FileIdentity
    {
        bool known = false;
        uint64_t device = 0;
        uint64_t inode = 0;
    } m_file;
    bool m_fileLost = false;     // the file at the path is not the one written
    bool m_prepared = false;     // the units of the open database are taken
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
    bool m_passCounted = false;  // this pass's failure is said and counted
    // The worker's clock: the write lock held since the last pause for other
    // writers, and when the last commit ended.
    uint32_t m_heldMs = 0;
    uint32_t m_lastCommitEnd = 0;
    std::deque<uint32_t> m_endMarkersDue; // passes ended whose marker waits for a late turn
    std::vector<CK2316_Unit*> m_abortedUnits;
    int64_t m_stopSeenAt = 0; // real time; 0 until the worker sees a stop
};
