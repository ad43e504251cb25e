#pragma once

#include "db/SqlBind.h"
#include "db/SqlRowCondition.h"

#include <QString>
#include <QStringList>

class QIODevice;

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;
class CSqlStmtCache;
class IDbError;
class I_InfoWnd;

// One connection of the SQLite library to one database file. Every call holds the
// connection's recursive lock from start to end (busy pauses and whole blob copies
// included), so calls from several threads run one after another; a transaction
// begun on the connection takes in every statement run on it until the commit.
// Failures return false; their texts go to the error sink with the library's code.
class CSqliteDb
{
public:
    // The sink is not owned and may be null.
    explicit CSqliteDb(IDbError* errorSink);
    virtual ~CSqliteDb();
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;

    static constexpr int kDefaultBusyLimitMs = 30000;

    // Opens an existing file (none is created) and applies the connection
    // settings. busyTimeoutMs other than -1 becomes the busy limit; -1 keeps the
    // limit the connection has (30 s unless SetBusyLimitMs changed it). A setting
    // that finds the file damaged is not reported but kept (GetDamage): the
    // check of the open says it once.
    bool Open(const QString& path, int busyTimeoutMs);
    // Always true.
    bool Close();
    // Creates a new empty file, which gets UTF-16le text when the library first
    // writes it, and opens it with every connection setting in place. The caller
    // closes it again. A failure leaves no file behind and gives one text, "Can't
    // create file <path>: <reason>" (or "File exists already"): into reason when
    // given, else to the error sink.
    bool CreateDbFile(const QString& path, QString* reason = nullptr);
    // When open: closes and deletes the connection's own file; else deletes path.
    // The library's files beside it (log, shared memory) go with it.
    bool DeleteDbFile(const QString& path);

    bool IsOpen() const;
    // True while a transaction is open: the library is not in autocommit mode, or
    // the connection took back a transaction that its owner has not ended yet.
    bool IsInTransaction() const;

    // A write transaction: "BEGIN IMMEDIATE;" takes the write lock before the
    // first read, so that what is read cannot change before it is written back.
    // Waits for another writer up to the busy limit. A begin that fails on an
    // open connection leaves a transaction that only Commit (false) or Rollback
    // ends, so that the owner's writes never run one by one outside it.
    bool BeginWrite();
    // False when the transaction was taken back or the library could not commit
    // it; the transaction is then rolled back and ended either way.
    bool Commit();
    // Ends the open transaction without keeping its writes; false when none is open.
    bool Rollback();
    // True while the connection holds a transaction it took back.
    bool IsTransactionLost() const;
    // True while a transaction of this connection holds the file's write lock:
    // no other connection can change the file before it ends.
    bool HoldsWriteLock() const;

    // How long one call waits for a database that another connection or
    // process keeps locked; 30 s unless set. Tests set it short.
    void SetBusyLimitMs(int milliseconds);
    int GetBusyLimitMs() const;
    // Tests: called on the calling thread each time a call pauses for a busy
    // database, with the number of pauses of this call so far.
    void SetBusyPauseHook(std::function<void(int)> hook);
    // Tests: the steady clock of the busy limit and the VACUUM dots, in ms;
    // empty restores the real one.
    void SetSteadyClock(std::function<std::int64_t()> clock);
    // Row id of the latest insert on this connection; 0 when there was none.
    std::int64_t GetLastInsertRowId() const;
    // Appends the main database file, byte for byte, to target, read through the
    // connection's own file handle: a second handle opened and closed in this
    // process would drop the connection's file locks. The caller keeps the file
    // from changing meanwhile (a read transaction with an empty log).
    bool CopyMainFile(QIODevice& target);

    // Runs the first statement of the text, retrying a busy database for 30 s;
    // true when it gave a row or finished.
    bool Execute(const QString& sql);
    // Compiles the statement of the text for a later run, where a caller has time
    // to spare before it; true when it compiled one (not kept already). Reports
    // nothing: the run reports its own failure.
    bool Precompile(const QString& sql);
    // Binds parameter i (1-based) from binding i (at most 20; a null pointer ends
    // the list) and runs the statement with the busy retry; true only when it
    // finished (a statement that gives rows fails with code 100).
    bool ExecuteBound(const QString& sql, SqlBindList params);
    // Reads at most rowCount rows (out: the rows read); column i goes to result
    // binding i (at most 21; a null target ends the row), and after each row every
    // target advances by stride bytes. Progress (percent from..to) is shown every
    // 20 rows. params are bound to the '?' placeholders first. No busy retry.
    bool SelectRows(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress,
                    const QString& progressText, SqlBindList results, double progressFrom = 0.0,
                    double progressTo = 100.0, SqlBindList params = {});
    // Reads every row into the same result bindings and calls onRow after each;
    // for reads whose row count is not known beforehand. No busy retry.
    bool SelectEach(const QString& sql, SqlBindList results, const std::function<void()>& onRow,
                    SqlBindList params = {});
    // Reads the first row; false when there is none (without a report).
    bool SelectOne(const QString& sql, SqlBindList results, SqlBindList params = {});

    bool TableExists(const QString& table);
    // Appends the table's column names in their order; a missing table adds none.
    bool ReadTableColumns(const QString& table, QStringList& columns);
    // SQLite column type of a schema type code 0..5; empty (and reported) otherwise.
    // Takes no lock.
    QString GetSqlColumnType(int code);

    // Copy the blob of the one row the condition selects to or from a file, 4096
    // bytes at a time. Table and column are identifiers of the schema.
    bool ReadBlobToFile(const QString& table, const QString& column, const SqlRowCondition& row,
                        const QString& path);
    bool WriteBlobFromFile(const QString& table, const QString& column, const SqlRowCondition& row,
                           const QString& path);

    // Runs "VACUUM;"; with a progress window, dots cycle on it at most every 500 ms.
    bool Vacuum(I_InfoWnd* progress);
    // Copies the database as this connection sees it (the log's committed
    // pages included) page by page into the file at path, which must not
    // exist or be empty. Unlike VACUUM INTO, the time grows only with the
    // file's size, not with the square of its tables.
    bool CopyDatabaseTo(const QString& path);

    // On: the log's pages are copied back into the file on a thread of this
    // object's own, through a second connection, once a commit has left 1,000 or
    // more of them (as the library would do inside that commit), so that a writer
    // that commits often does not wait for the copy and its sync. Kept across
    // reopening. WaitForCheckpoint returns once none is asked for or under way.
    // A log of kLogLimitPages pages or more makes the committing writer wait
    // for that copy, so that its next write starts the log over: the log of a
    // writer that never pauses stays near that size (about 16 MB).
    void SetBackgroundCheckpoints(bool on);
    void WaitForCheckpoint();
    // Asks for that copy now, whatever the log holds (with background
    // checkpoints on): after an open that wrote much (an upgrade), the copy runs
    // beside what follows instead of in the middle of the first busy writes.
    void StartCheckpoint();
    static constexpr int kLogLimitPages = 4000;
    // Tests: a smaller limit.
    void SetLogLimitPages(int pages);
    // For a writer gone idle: copies the whole log back and cuts its file to
    // nothing. Waits briefly for readers still in the log; false when one kept
    // it (or a transaction is open), to be tried again later.
    bool ShrinkLog();

    // For a program that stores much: the library no longer counts the memory
    // it holds, a count kept under a lock of its own at every allocation and
    // read by nothing here. Works only before the process's first connection
    // (later it changes nothing).
    static void StopMemoryCounting();

    // code -1: the text alone; else "ErrCode : <code>", the text and the library's
    // message. The read-only message is reported once per object. Takes no lock.
    void ReportError(const QString& text, int code);
    QString GetFilePath() const;
    // What the library said when a call since the file was opened found it
    // damaged ("database disk image is malformed", "file is not a database");
    // empty when none did. Takes no connection lock.
    QString GetDamage() const;
    // While held (the check of an open), a failure that finds the file damaged
    // is kept for GetDamage and not reported: the check says it once, naming the
    // file, instead of a box per statement that read it. Holds nest.
    void HoldDamageReports(bool hold);

    // The first error this object met since the last call (empty: none): a
    // reported text, or why the library could not open the file, which is not
    // reported. For a caller that must say why a whole step failed, when the
    // first error is the cause and the later ones follow from it. Takes no
    // connection lock.
    QString TakeFirstError();

protected:
    // Runs under the connection's lock at the start of every call that reaches
    // the library (the commit's included), before its busy limit starts; the
    // calls it makes itself do not run it again; sql is the text the call runs.
    virtual void BeforeCall(const QString&) {}
    std::recursive_mutex& ConnectionLock() const { return m_lock; }

private:
    class Checkpointer;
    void ApplyConnectionSettings();
    // Starts or ends the checkpoint thread as m_backgroundCheckpoints asks.
    void ApplyCheckpointMode();
    void CloseLocked();
    bool ExecuteLocked(const QString& sql, SqlBindList params, bool bound);
    // Refuses a write while the connection holds a transaction it took back.
    bool ExecuteWrite(const QString& sql, SqlBindList params, bool bound);
    void RollbackLocked();
    std::int64_t Now() const;
    // The start of the call that the busy limit counts from.
    void StartCall(const QString& sql);
    static int BusyHandler(void* self, int count);
    int OnBusy(int count);
    bool ReadRowId(const QString& table, const SqlRowCondition& row, std::int64_t& rowId);
    void OnVacuumProgress();
    static int VacuumProgressHandler(void* self);
    void SetFilePath(const QString& path);
    void NoteError(const QString& text);
    // While CreateDbFile runs: keeps the first reason instead of a report (true).
    bool HoldReason(const QString& reason);
    // Removes a file this object made, with the library's files beside it.
    static void RemoveMadeFile(const QString& path);

    sqlite3* m_db = nullptr;
    mutable std::recursive_mutex m_lock;
    IDbError* m_errorSink = nullptr;
    mutable std::mutex m_pathLock; // GetFilePath and TakeFirstError take no connection lock
    QString m_filePath;
    QString m_firstError;
    QString m_damage;     // under m_pathLock
    int m_damageHolds = 0; // under m_lock
    // While CreateDbFile runs, under its lock: the first report's words (the
    // library's own) are kept for its one text (under m_pathLock), not shown.
    std::atomic<bool> m_holdAll{false};
    QString m_heldReason;
    std::atomic<bool> m_readOnlyReported{false};
    std::int64_t m_vacuumTick = 0; // steady milliseconds
    int m_vacuumDots = 0;          // 0..3
    I_InfoWnd* m_vacuumProgress = nullptr;
    std::unique_ptr<CSqlStmtCache> m_stmts;
    int m_busyLimitMs = kDefaultBusyLimitMs;
    std::int64_t m_callStart = 0;   // steady milliseconds
    // A busy write inside a transaction or a failed begin took the transaction
    // back; it counts as open until its owner ends it.
    bool m_transactionLost = false;
    bool m_inBeforeCall = false;
    std::function<void(int)> m_busyPauseHook;
    std::function<std::int64_t()> m_clock;
    bool m_backgroundCheckpoints = false;
    int m_logLimitPages = kLogLimitPages;
    std::unique_ptr<Checkpointer> m_checkpointer; // while open with them on
};
