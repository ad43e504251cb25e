#include "db/SqliteDb.h"

#include "db/SqliteLogVfs.h"
#include "db/SqlStmtCache.h"
#include "model/dbinterface/DbError.h"
#include "common/FileUtils.h"
#include "common/SDStructure.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"
#include "platform/InfoWnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxParams = 20;
constexpr int kMaxResults = 21;
constexpr int kBusyPauseMaxMs = 500;
// Pauses of the library's busy handler: short at first, then 4 to 16 ms drawn
// at random, so that a waiting process takes the lock soon after the other
// one's commit instead of sleeping through the gap before its next write.
constexpr int kBusyHandlerFirstPauses = 4;
constexpr int kBusyHandlerPauseMinMs = 4;
constexpr int kBusyHandlerPauseMaxMs = 16;
constexpr int kBlobChunk = 4096;
// How long a shrink of the log waits for readers that are still in it.
constexpr int kShrinkWaitMs = 250;
constexpr std::int64_t kVacuumDotMs = 500;
// The handler runs every this many virtual-machine instructions; the dots still
// change at most every 500 ms.
constexpr int kVacuumHandlerSteps = 1000;

const char16_t* kReadOnlyNote = u"!! File is readonly or user does not have write permission !!";

// Each thread draws its own sequence so that two programs sharing a file do not
// retry in step.
int RandomMs(int from, int to)
{
    thread_local std::minstd_rand generator(std::random_device{}());
    return std::uniform_int_distribution<int>(from, to)(generator);
}

// Pause before the next attempt of a statement on a busy database, 0 to 500 ms.
int BusyPauseMs() { return RandomMs(0, kBusyPauseMaxMs); }

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

const void* TextData(const QString& text)
{
    return static_cast<const void*>(text.constData());
}

int TextBytes(const QString& text)
{
    return static_cast<int>(text.size() * 2);
}

QString ColumnText(sqlite3_stmt* stmt, int column)
{
    const void* text = sqlite3_column_text16(stmt, column);
    if (!text)
        return QString();
    const int bytes = sqlite3_column_bytes16(stmt, column);
    return QString(static_cast<const QChar*>(text), bytes / 2);
}

// Parameters of ExecuteBound are bound without copying their texts (the values
// outlive the statement's use); those of the reads are copied, since a result
// target may be the same variable as a parameter.
void BindParams(sqlite3_stmt* stmt, SqlBindList params, bool copyTexts)
{
    const auto textMode = copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC;
    const int count = static_cast<int>(std::min<std::size_t>(params.size(), kMaxParams));
    for (int i = 0; i < count; ++i) {
        const SqlBind& bind = params[i];
        if (!bind.data)
            break;
        const int index = i + 1;
        switch (bind.type) {
        case SqlBindType::Text: {
            const QString& text = *static_cast<const QString*>(bind.data);
            sqlite3_bind_text16(stmt, index, TextData(text), TextBytes(text), textMode);
            break;
        }
        case SqlBindType::Int:
            sqlite3_bind_int(stmt, index, *static_cast<const std::int32_t*>(bind.data));
            break;
        case SqlBindType::Real:
            sqlite3_bind_double(stmt, index, *static_cast<const double*>(bind.data));
            break;
        case SqlBindType::Blob:
            sqlite3_bind_blob(stmt, index, bind.data, std::max(bind.size, 0), SQLITE_STATIC);
            break;
        case SqlBindType::Timestamp:
            sqlite3_bind_double(stmt, index, TimestampToTimeValue(*static_cast<const DbTimestamp*>(bind.data)));
            break;
        case SqlBindType::Record: {
            const QString text = static_cast<const ISDStructure*>(bind.data)->ToText();
            sqlite3_bind_text16(stmt, index, TextData(text), TextBytes(text), SQLITE_TRANSIENT);
            break;
        }
        default:
            break; // left NULL
        }
    }
}

void ReadColumn(sqlite3_stmt* stmt, int column, const SqlBind& bind)
{
    switch (bind.type) {
    case SqlBindType::Text:
        *static_cast<QString*>(bind.data) = ColumnText(stmt, column);
        break;
    case SqlBindType::Int:
        *static_cast<std::int32_t*>(bind.data) = sqlite3_column_int(stmt, column);
        break;
    case SqlBindType::Real:
        *static_cast<double*>(bind.data) = sqlite3_column_double(stmt, column);
        break;
    case SqlBindType::Blob: {
        const void* bytes = sqlite3_column_blob(stmt, column);
        const int length = std::min(sqlite3_column_bytes(stmt, column), std::max(bind.size, 0));
        if (bytes && length > 0)
            std::memcpy(bind.data, bytes, static_cast<std::size_t>(length));
        break;
    }
    case SqlBindType::Timestamp:
        *static_cast<DbTimestamp*>(bind.data) = TimeValueToTimestamp(sqlite3_column_double(stmt, column));
        break;
    case SqlBindType::Record:
        static_cast<ISDStructure*>(bind.data)->FromText(ColumnText(stmt, column));
        break;
    case SqlBindType::Image: {
        auto* image = static_cast<SqlImage*>(bind.data);
        if (sqlite3_column_type(stmt, column) == SQLITE_BLOB) {
            const bool whole = sqlite3_column_bytes(stmt, column) == 8;
            const void* bytes = sqlite3_column_blob(stmt, column);
            image->kind = whole && bytes ? SqlImage::kBlob : SqlImage::kDamaged;
            if (image->kind == SqlImage::kBlob)
                std::memcpy(image->bytes, bytes, 8);
        } else {
            image->kind = SqlImage::kReal;
            qToLittleEndian(std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, column)), image->bytes);
        }
        break;
    }
    case SqlBindType::HeapBlob: {
        auto& target = *static_cast<SqlHeapBlob*>(bind.data);
        std::free(target.bytes);
        target.bytes = nullptr;
        const void* bytes = sqlite3_column_blob(stmt, column);
        target.size = sqlite3_column_bytes(stmt, column);
        if (target.size > target.limit)
            break;
        target.bytes = static_cast<unsigned char*>(std::malloc(std::size_t(std::max(target.size, 1))));
        if (target.bytes && bytes && target.size > 0)
            std::memcpy(target.bytes, bytes, std::size_t(target.size));
        break;
    }
    default:
        break; // skipped
    }
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Gives the lent statement back on every path out of an operation.
class StmtLease
{
public:
    StmtLease(CSqlStmtCache& cache, sqlite3* db, const QString& sql) : m_cache(cache), m_db(db)
    {
        if (!db) {
            m_rc = SQLITE_MISUSE; // what the library answers for a closed connection
            return;
        }
        m_lease = cache.Acquire(db, sql, m_rc);
    }
    ~StmtLease() { Release(); }
    StmtLease(const StmtLease&) = delete;
    StmtLease& operator=(const StmtLease&) = delete;

    int CompileResult() const { return m_rc; }
    sqlite3_stmt* Get() const { return m_lease.stmt; }
    // Resets the statement; the connection's message stays that of the last step.
    void Release() { m_cache.Release(m_db, m_lease); }

private:
    CSqlStmtCache& m_cache;
    sqlite3* m_db;
    CSqlStmtCache::Lease m_lease;
    int m_rc = SQLITE_OK;
};

// Null when the blob cannot be opened.
sqlite3_blob* OpenBlob(sqlite3* db, const QString& table, const QString& column, std::int64_t rowId, bool writable)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowId, writable ? 1 : 0,
                          &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return nullptr;
    }
    return blob;
}

struct BlobCloser
{
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using BlobPtr = std::unique_ptr<sqlite3_blob, BlobCloser>;
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The row's blob and the file at path, opened for a copy between them (into the
// blob when toBlob); false, with nothing left open, when either cannot be opened.
bool OpenBlobAndFile(sqlite3* db, const QString& table, const QString& column, std::int64_t rowId, bool toBlob,
                     const QString& path, BlobPtr& blob, FilePtr& file)
{
    blob.reset(OpenBlob(db, table, column, rowId, toBlob));
    if (!blob)
        return false;
    file.reset(std::fopen(QFile::encodeName(path).constData(), toBlob ? "rb" : "wb"));
    if (!file) {
        blob.reset();
        return false;
    }
    return true;
}

} // namespace

// The thread that copies a connection's log back into its file, asked by the
// log hook after a commit. Its own connection is opened at its first copy; a
// passive copy neither waits for nor blocks the writer.
class CSqliteDb::Checkpointer
{
public:
    static constexpr int kLogPages = 1000; // the library's own automatic limit

    Checkpointer(const QString& path, int limitPages)
        : m_path(path), m_limitPages(limitPages), m_thread([this] { Serve(); })
    {
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    static int LogHook(void* self, sqlite3*, const char*, int pages)
    {
        static_cast<Checkpointer*>(self)->Grown(pages);
        return SQLITE_OK;
    }
    // A copy is asked for once kLogPages pages are not copied yet. The log does
    // not start over while the writer goes on beside a copy, so counting all its
    // pages would ask for a copy (and its two syncs) after every later commit.
    // Fewer pages than copied: the log has started over.
    // A log of the limit's pages or more: the writer (on whose thread the hook
    // runs, its transaction ended) waits for a copy begun after its commit, so
    // that its next write finds the log copied and starts it over. A writer that
    // never pauses would else grow it without end.
    void Grown(int pages)
    {
        std::unique_lock lock(m_mutex);
        if (pages < m_copied)
            m_copied = 0;
        const bool full = pages >= m_limitPages;
        if (!full && pages - m_copied < kLogPages)
            return;
        m_asked = true;
        m_changed.notify_all();
        if (full)
            m_changed.wait(lock, [this] { return !m_asked && !m_running; });
    }
    void SetLimitPages(int pages)
    {
        std::lock_guard lock(m_mutex);
        m_limitPages = pages;
    }
    // Ends a copy under way early (its pages are copied again later); from
    // any thread.
    void Interrupt()
    {
        std::lock_guard lock(m_mutex);
        if (m_running && m_db)
            sqlite3_interrupt(m_db);
    }
    void Ask()
    {
        {
            std::lock_guard lock(m_mutex);
            m_asked = true;
        }
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_asked && !m_running; });
    }

private:
    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ending || m_asked; });
            if (m_ending)
                return;
            m_asked = false;
            m_running = true;
            lock.unlock();
            // A read of the file's header first: only then does a new connection
            // know the file keeps a log.
            sqlite3* db = m_db;
            if (!db && (sqlite3_open16(m_path.utf16(), &db) != SQLITE_OK ||
                        sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr) != SQLITE_OK)) {
                sqlite3_close(db);
                db = nullptr;
            }
            if (db != m_db) {
                lock.lock();
                m_db = db; // Interrupt reads it under the lock
                lock.unlock();
            }
            // A busy copy (another one under way) is left to the next commit.
            int copied = -1;
            if (db)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copied);
            lock.lock();
            if (copied >= 0)
                m_copied = copied;
            m_running = false;
            m_changed.notify_all();
        }
    }

    const QString m_path;
    sqlite3* m_db = nullptr; // used on the thread only (set under m_mutex)
    int m_limitPages;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_running = false;
    bool m_ending = false;
    int m_copied = 0; // pages of the log copied by the last copy
    std::thread m_thread;
};

CSqliteDb::CSqliteDb(IDbError* errorSink) : m_errorSink(errorSink), m_stmts(std::make_unique<CSqlStmtCache>()) {}

CSqliteDb::~CSqliteDb()
{
    Close();
}

bool CSqliteDb::Open(const QString& path, int busyTimeoutMs)
{
    std::lock_guard lock(m_lock);
    // A plain check: a wildcard in a Linux file name is an ordinary character.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        ReportError(QStringLiteral("File does not exist"), -1);
        return false;
    }
    CloseLocked();
    sqlite3* db = nullptr;
    // The logs' writes gathered (CSqliteLogVfs). As sqlite3_open16 would, a
    // new file gets UTF-16: the setting counts only until the schema is read,
    // and an existing file's own encoding then holds. Without the library's
    // own lock of the connection: m_lock already holds every use of it and
    // of its statements, and the library's lock around each of its calls
    // (every bind, step and reset) was paid twice.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        CSqliteLogVfs::Name()) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA encoding='UTF-16le';", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Not reported; kept for a caller that has to say why (a file whose
        // log cannot be made fails here).
        NoteError(QStringLiteral("ErrCode : %1 %2: %3")
                         .arg(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM)
                         .arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString()));
        HoldReason(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
        if (db)
            sqlite3_close(db);
        return false;
    }
    m_db = db;
    SetFilePath(path);
    if (busyTimeoutMs != -1)
        m_busyLimitMs = busyTimeoutMs;
    // The connection's own handler waits for a locked file until the call's busy
    // limit is spent. A busy time-out set later (sqlite3_busy_timeout or its
    // pragma) would replace it with a shorter wait, so none is set.
    sqlite3_busy_handler(m_db, &CSqliteDb::BusyHandler, this);
    {
        std::lock_guard pathLock(m_pathLock);
        m_damage.clear();
    }
    // The settings read the file's first page: a damaged file shows here first.
    HoldDamageReports(true);
    ApplyConnectionSettings();
    HoldDamageReports(false);
    ApplyCheckpointMode();
    return true;
}

void CSqliteDb::SetBackgroundCheckpoints(bool on)
{
    std::lock_guard lock(m_lock);
    m_backgroundCheckpoints = on;
    ApplyCheckpointMode();
}

void CSqliteDb::ApplyCheckpointMode()
{
    const bool wanted = m_db && m_backgroundCheckpoints;
    if (wanted == bool(m_checkpointer))
        return;
    if (wanted) {
        m_checkpointer = std::make_unique<Checkpointer>(GetFilePath(), m_logLimitPages);
        // Takes the place of the library's automatic checkpoint.
        sqlite3_wal_hook(m_db, &Checkpointer::LogHook, m_checkpointer.get());
    } else {
        if (m_db)
            sqlite3_wal_autocheckpoint(m_db, Checkpointer::kLogPages);
        m_checkpointer.reset();
    }
}

void CSqliteDb::StopMemoryCounting()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

void CSqliteDb::StartCheckpoint()
{
    std::lock_guard lock(m_lock);
    if (m_checkpointer)
        m_checkpointer->Ask();
}

void CSqliteDb::WaitForCheckpoint()
{
    std::lock_guard lock(m_lock);
    if (m_checkpointer)
        m_checkpointer->Wait();
}

void CSqliteDb::SetLogLimitPages(int pages)
{
    std::lock_guard lock(m_lock);
    m_logLimitPages = pages;
    if (m_checkpointer)
        m_checkpointer->SetLimitPages(pages);
}

bool CSqliteDb::ShrinkLog()
{
    std::lock_guard lock(m_lock);
    if (!m_db || sqlite3_get_autocommit(m_db) == 0)
        return false;
    if (m_checkpointer)
        m_checkpointer->Wait();
    // Readers still in the log are waited for briefly (their statements end
    // soon); one that keeps its snapshot longer leaves the log for a later try.
    const int busyLimit = m_busyLimitMs;
    m_busyLimitMs = std::min(busyLimit, kShrinkWaitMs);
    m_callStart = Now();
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    m_busyLimitMs = busyLimit;
    return rc == SQLITE_OK;
}

void CSqliteDb::ApplyConnectionSettings()
{
    // A failing setting is reported but leaves the connection usable; a new
    // file is not made without them (CreateDbFile).
    static const char16_t* const kSettings[] = {
        u"PRAGMA synchronous=NORMAL;",
        u"PRAGMA journal_mode=WAL;",
        // A log that has grown past this is cut back to it when it starts over.
        u"PRAGMA journal_size_limit=16777216;",
        u"PRAGMA temp_store=MEMORY;",
    };
    for (const char16_t* setting : kSettings)
        ExecuteLocked(QString::fromUtf16(setting), {}, false);
}

bool CSqliteDb::Close()
{
    std::lock_guard lock(m_lock);
    CloseLocked();
    return true;
}

void CSqliteDb::CloseLocked()
{
    if (!m_db)
        return;
    // The copying connection ends first: the library's own copy at the close of
    // the last one then takes the rest of the log.
    sqlite3_wal_autocheckpoint(m_db, Checkpointer::kLogPages);
    if (m_checkpointer)
        m_checkpointer->Interrupt(); // a stop does not wait for its copy
    m_checkpointer.reset();
    m_stmts->Clear();
    m_transactionLost = false;
    // A statement still lent out further up the call ends the connection when it
    // is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool CSqliteDb::CreateDbFile(const QString& path, QString* reason)
{
    std::lock_guard lock(m_lock);
    const auto fail = [&](const QString& text) {
        if (reason)
            *reason = text;
        else
            ReportError(text, -1);
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("File exists already"));
    const auto failure = [&path](const QString& why) {
        return QStringLiteral("Can't create file %1: %2").arg(QDir::toNativeSeparators(path), why);
    };
    errno = 0;
    if (!CreateFileForEveryone(path)) {
        const int error = errno;
        return fail(failure(error ? qt_error_string(error) : QStringLiteral("no file name")));
    }
    SetFilePath(path);
    // The reports of the open are the reason of the one text; the first of
    // them is the cause. A file without every setting (a full disc refuses the
    // first write of its header) is no database of ours: it goes.
    m_holdAll = true;
    const bool opened = Open(path, -1);
    m_holdAll = false;
    QString held;
    {
        std::lock_guard pathLock(m_pathLock);
        held = std::exchange(m_heldReason, QString());
    }
    if (opened && held.isEmpty())
        return true;
    CloseLocked();
    RemoveMadeFile(path);
    return fail(failure(!held.isEmpty() ? held : QStringLiteral("not opened")));
}

void CSqliteDb::RemoveMadeFile(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

bool CSqliteDb::DeleteDbFile(const QString& path)
{
    std::lock_guard lock(m_lock);
    QString target = path;
    if (m_db) {
        CloseLocked();
        target = GetFilePath();
    }
    // A log left beside a deleted file would be read into the next file of
    // that name.
    const bool removed = QFile::remove(target);
    if (removed)
        RemoveMadeFile(target);
    return removed;
}

bool CSqliteDb::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_db != nullptr;
}

bool CSqliteDb::IsInTransaction() const
{
    std::lock_guard lock(m_lock);
    return m_db && (sqlite3_get_autocommit(m_db) == 0 || m_transactionLost);
}

bool CSqliteDb::BeginWrite()
{
    std::lock_guard lock(m_lock);
    if (!m_db || IsInTransaction())
        return false;
    if (ExecuteLocked(QStringLiteral("BEGIN IMMEDIATE;"), {}, false))
        return true;
    if (m_db && sqlite3_get_autocommit(m_db) != 0)
        m_transactionLost = true;
    return false;
}

bool CSqliteDb::Commit()
{
    std::lock_guard lock(m_lock);
    if (m_transactionLost) {
        m_transactionLost = false;
        return false;
    }
    if (!m_db || sqlite3_get_autocommit(m_db) != 0)
        return false;
    if (ExecuteLocked(QStringLiteral("COMMIT;"), {}, false))
        return true;
    // A commit the library refused (a deferred constraint, the disk) leaves the
    // transaction open; a busy one was rolled back already.
    m_transactionLost = false;
    if (m_db && sqlite3_get_autocommit(m_db) == 0)
        RollbackLocked();
    return false;
}

bool CSqliteDb::Rollback()
{
    std::lock_guard lock(m_lock);
    if (m_transactionLost) {
        m_transactionLost = false;
        return true;
    }
    if (!m_db || sqlite3_get_autocommit(m_db) != 0)
        return false;
    return ExecuteLocked(QStringLiteral("ROLLBACK;"), {}, false);
}

bool CSqliteDb::HoldsWriteLock() const
{
    std::lock_guard lock(m_lock);
    return m_db && !m_transactionLost && sqlite3_txn_state(m_db, nullptr) == SQLITE_TXN_WRITE;
}

bool CSqliteDb::IsTransactionLost() const
{
    std::lock_guard lock(m_lock);
    return m_transactionLost;
}

void CSqliteDb::RollbackLocked()
{
    // Every statement of the cache is reset after its use, so none holds the
    // transaction open; the plain call cannot meet a busy retry.
    sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void CSqliteDb::SetBusyLimitMs(int milliseconds)
{
    std::lock_guard lock(m_lock);
    m_busyLimitMs = milliseconds;
}

int CSqliteDb::GetBusyLimitMs() const
{
    std::lock_guard lock(m_lock);
    return m_busyLimitMs;
}

void CSqliteDb::SetBusyPauseHook(std::function<void(int)> hook)
{
    std::lock_guard lock(m_lock);
    m_busyPauseHook = std::move(hook);
}

void CSqliteDb::SetSteadyClock(std::function<std::int64_t()> clock)
{
    std::lock_guard lock(m_lock);
    m_clock = std::move(clock);
}

std::int64_t CSqliteDb::Now() const
{
    return m_clock ? m_clock() : platform::SteadyMilliseconds();
}

void CSqliteDb::StartCall(const QString& sql)
{
    if (!m_inBeforeCall) {
        m_inBeforeCall = true;
        BeforeCall(sql);
        m_inBeforeCall = false;
    }
    m_callStart = Now();
}

int CSqliteDb::BusyHandler(void* self, int count)
{
    return static_cast<CSqliteDb*>(self)->OnBusy(count);
}

// Called by the library, under the connection's lock, while another connection
// holds the lock it needs; 0 gives up (the statement then fails with busy).
int CSqliteDb::OnBusy(int count)
{
    const std::int64_t remaining = std::int64_t(m_busyLimitMs) - (Now() - m_callStart);
    if (remaining <= 0)
        return 0;
    int pause = count < kBusyHandlerFirstPauses ? 1 << count
                                                : RandomMs(kBusyHandlerPauseMinMs, kBusyHandlerPauseMaxMs);
    pause = static_cast<int>(std::min<std::int64_t>(pause, remaining));
    if (m_busyPauseHook)
        m_busyPauseHook(count + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    return 1;
}

bool CSqliteDb::CopyMainFile(QIODevice& target)
{
    std::lock_guard lock(m_lock);
    sqlite3_file* file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    constexpr int kChunk = 1 << 16;
    std::vector<char> buffer(kChunk);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int count = static_cast<int>(std::min<sqlite3_int64>(kChunk, size - offset));
        if (file->pMethods->xRead(file, buffer.data(), count, offset) != SQLITE_OK ||
            target.write(buffer.data(), count) != count)
            return false;
        offset += count;
    }
    return true;
}

std::int64_t CSqliteDb::GetLastInsertRowId() const
{
    std::lock_guard lock(m_lock);
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool CSqliteDb::Execute(const QString& sql)
{
    std::lock_guard lock(m_lock);
    return ExecuteWrite(sql, {}, false);
}

bool CSqliteDb::Precompile(const QString& sql)
{
    std::lock_guard lock(m_lock);
    return m_db && m_stmts->Prepare(m_db, sql);
}

bool CSqliteDb::ExecuteBound(const QString& sql, SqlBindList params)
{
    std::lock_guard lock(m_lock);
    return ExecuteWrite(sql, params, true);
}

bool CSqliteDb::ExecuteWrite(const QString& sql, SqlBindList params, bool bound)
{
    // The rest of an operation whose transaction was taken back must not be
    // stored piece by piece; the failure was reported when it happened.
    if (m_transactionLost)
        return false;
    return ExecuteLocked(sql, params, bound);
}

bool CSqliteDb::ExecuteLocked(const QString& sql, SqlBindList params, bool bound)
{
    if (!m_db)
        return false;
    StartCall(sql);
    const std::int64_t start = m_callStart;
    for (;;) {
        StmtLease stmt(*m_stmts, m_db, sql);
        if (stmt.CompileResult() != SQLITE_OK) {
            stmt.Release();
            ReportError(sql, stmt.CompileResult());
            return false;
        }
        if (bound)
            BindParams(stmt.Get(), params, false);
        const int rc = sqlite3_step(stmt.Get());
        stmt.Release();
        if (rc == SQLITE_DONE || (!bound && rc == SQLITE_ROW))
            return true;
        const bool busy = (rc & 0xff) == SQLITE_BUSY;
        if (busy && sqlite3_get_autocommit(m_db) == 0) {
            // Inside a transaction a busy statement never succeeds when repeated:
            // the transaction reads an older state of the file than the one the
            // other writer left. It is taken back at once, and the rest of its
            // owner's writes fail until the owner ends it.
            ReportError(bound ? QStringLiteral("Err put data") : sql, rc);
            RollbackLocked();
            m_transactionLost = true;
            return false;
        }
        const std::int64_t remaining = std::int64_t(m_busyLimitMs) - (Now() - start);
        if (busy && remaining > 0) {
            // The lock stays held: the pause belongs to this call.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min<std::int64_t>(BusyPauseMs(), remaining)));
            continue;
        }
        ReportError(bound ? QStringLiteral("Err put data") : sql, rc);
        return false;
    }
}

bool CSqliteDb::SelectRows(const QString& sql, int& rowCount, int stride, I_InfoWnd* progress,
                           const QString& progressText, SqlBindList results, double progressFrom,
                           double progressTo, SqlBindList params)
{
    std::lock_guard lock(m_lock);
    StartCall(sql);
    StmtLease stmt(*m_stmts, m_db, sql);
    if (progress)
        progress->SetText(progressText);
    if (stmt.CompileResult() != SQLITE_OK) {
        stmt.Release();
        ReportError(sql, stmt.CompileResult());
        return false;
    }
    // A negative count asks for nothing rather than for an unbounded read into
    // the caller's buffers.
    if (rowCount <= 0) {
        rowCount = 0;
        return true;
    }
    BindParams(stmt.Get(), params, true);

    SqlBind targets[kMaxResults];
    const std::size_t used = std::min<std::size_t>(results.size(), kMaxResults);
    std::copy(results.begin(), results.begin() + used, targets);

    const int asked = rowCount;
    int read = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt.Get());
        if (rc == SQLITE_ROW) {
            if (progress && read % 20 == 0)
                progress->SetProgress(progressFrom + (double(read) / asked) * (progressTo - progressFrom));
            for (SqlBind& target : targets) {
                if (!target.data)
                    break;
                ReadColumn(stmt.Get(), static_cast<int>(&target - targets), target);
                target.data = static_cast<char*>(target.data) + stride;
            }
            if (++read == asked) {
                rowCount = read;
                return true;
            }
            continue;
        }
        if (rc == SQLITE_DONE || rc == SQLITE_OK) {
            rowCount = read;
            return true;
        }
        stmt.Release();
        ReportError(sql, rc);
        return false;
    }
}

bool CSqliteDb::SelectEach(const QString& sql, SqlBindList results, const std::function<void()>& onRow,
                           SqlBindList params)
{
    std::lock_guard lock(m_lock);
    StartCall(sql);
    StmtLease stmt(*m_stmts, m_db, sql);
    if (stmt.CompileResult() != SQLITE_OK) {
        stmt.Release();
        ReportError(sql, stmt.CompileResult());
        return false;
    }
    BindParams(stmt.Get(), params, true);
    const int columns = std::min({sqlite3_column_count(stmt.Get()), kMaxResults, static_cast<int>(results.size())});
    for (;;) {
        const int rc = sqlite3_step(stmt.Get());
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (results[i].data)
                    ReadColumn(stmt.Get(), i, results[i]);
            }
            if (onRow)
                onRow();
            continue;
        }
        if (rc == SQLITE_DONE || rc == SQLITE_OK)
            return true;
        stmt.Release();
        ReportError(sql, rc);
        return false;
    }
}

bool CSqliteDb::SelectOne(const QString& sql, SqlBindList results, SqlBindList params)
{
    std::lock_guard lock(m_lock);
    StartCall(sql);
    StmtLease stmt(*m_stmts, m_db, sql);
    if (stmt.CompileResult() != SQLITE_OK) {
        stmt.Release();
        ReportError(sql, stmt.CompileResult());
        return false;
    }
    BindParams(stmt.Get(), params, true);
    const int rc = sqlite3_step(stmt.Get());
    if (rc == SQLITE_ROW) {
        const int columns = std::min({sqlite3_column_count(stmt.Get()), kMaxResults, static_cast<int>(results.size())});
        for (int i = 0; i < columns; ++i) {
            if (results[i].data)
                ReadColumn(stmt.Get(), i, results[i]);
        }
        return true;
    }
    stmt.Release();
    if (rc != SQLITE_DONE)
        ReportError(sql, rc);
    return false;
}

bool CSqliteDb::TableExists(const QString& table)
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return false;
    std::int32_t count = 0;
    if (!SelectOne(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"), {count},
                   {table}))
        return false;
    return count != 0;
}

bool CSqliteDb::ReadTableColumns(const QString& table, QStringList& columns)
{
    std::lock_guard lock(m_lock);
    const QString sql = QStringLiteral("PRAGMA table_info(") + QuoteIdentifier(table) + QStringLiteral(");");
    StartCall(sql);
    StmtLease stmt(*m_stmts, m_db, sql);
    if (stmt.CompileResult() != SQLITE_OK) {
        stmt.Release();
        ReportError(sql, stmt.CompileResult());
        return false;
    }
    for (;;) {
        const int rc = sqlite3_step(stmt.Get());
        if (rc == SQLITE_ROW) {
            columns.append(ColumnText(stmt.Get(), 1));
            continue;
        }
        if (rc == SQLITE_DONE || rc == SQLITE_OK)
            return true;
        stmt.Release();
        ReportError(sql, rc);
        return false;
    }
}

QString CSqliteDb::GetSqlColumnType(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("INTEGER PRIMARY KEY ASC");
    case 1:
        return QStringLiteral("TEXT");
    case 2:
        return QStringLiteral("INTEGER");
    case 3:
        return QStringLiteral("REAL");
    case 4:
        return QStringLiteral("DATETIME");
    case 5:
        return QStringLiteral("BLOB");
    default:
        ReportError(QStringLiteral("Error -> sqlite - unknown ColType : ") + QString::number(code), -1);
        return QString();
    }
}

bool CSqliteDb::ReadRowId(const QString& table, const SqlRowCondition& row, std::int64_t& rowId)
{
    if (!row.IsValid())
        return false;
    // The row id is read whole: it may exceed the range of the Int binding.
    const QString sql = QStringLiteral("SELECT rowid FROM ") + QuoteIdentifier(table) + QStringLiteral(" WHERE ") +
                        row.ToSql() + QLatin1Char(';');
    StartCall(sql);
    StmtLease stmt(*m_stmts, m_db, sql);
    if (stmt.CompileResult() != SQLITE_OK) {
        stmt.Release();
        ReportError(sql, stmt.CompileResult());
        return false;
    }
    const int rc = sqlite3_step(stmt.Get());
    if (rc == SQLITE_ROW) {
        rowId = sqlite3_column_int64(stmt.Get(), 0);
        return true;
    }
    stmt.Release();
    if (rc != SQLITE_DONE)
        ReportError(sql, rc);
    return false;
}

bool CSqliteDb::ReadBlobToFile(const QString& table, const QString& column, const SqlRowCondition& row,
                               const QString& path)
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return false;
    std::int64_t rowId = 0;
    if (!ReadRowId(table, row, rowId))
        return false;
    BlobPtr blob;
    FilePtr file;
    if (!OpenBlobAndFile(m_db, table, column, rowId, false, path, blob, file))
        return false;
    const int length = sqlite3_blob_bytes(blob.get());
    unsigned char buffer[kBlobChunk];
    for (int offset = 0; offset < length;) {
        const int chunk = std::min(kBlobChunk, length - offset);
        if (sqlite3_blob_read(blob.get(), buffer, chunk, offset) != SQLITE_OK ||
            std::fwrite(buffer, static_cast<std::size_t>(chunk), 1, file.get()) != 1)
            return false;
        offset += chunk;
    }
    blob.reset();
    // A write that fails only when the buffer is flushed is still a failed copy.
    return std::fclose(file.release()) == 0;
}

bool CSqliteDb::WriteBlobFromFile(const QString& table, const QString& column, const SqlRowCondition& row,
                                  const QString& path)
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return false;
    std::int64_t rowId = 0;
    if (!ReadRowId(table, row, rowId))
        return false;
    std::uint64_t fileLength = 0;
    if (!GetFileLength(path, fileLength) || fileLength >= (std::uint64_t(1) << 31))
        return false;
    const int length = static_cast<int>(fileLength);
    const QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(table) + QStringLiteral(" SET ") +
                        QuoteIdentifier(column) + QStringLiteral(" = zeroblob(") + QString::number(length) +
                        QStringLiteral(") WHERE ") + row.ToSql() + QLatin1Char(';');
    if (!ExecuteWrite(sql, {}, false))
        return false;
    BlobPtr blob;
    FilePtr file;
    if (!OpenBlobAndFile(m_db, table, column, rowId, true, path, blob, file))
        return false;
    unsigned char buffer[kBlobChunk];
    for (int offset = 0; offset < length;) {
        const int chunk = std::min(kBlobChunk, length - offset);
        if (std::fread(buffer, static_cast<std::size_t>(chunk), 1, file.get()) != 1 ||
            sqlite3_blob_write(blob.get(), buffer, chunk, offset) != SQLITE_OK)
            return false;
        offset += chunk;
    }
    return sqlite3_blob_close(blob.release()) == SQLITE_OK;
}

bool CSqliteDb::CopyDatabaseTo(const QString& path)
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return false;
    sqlite3* target = nullptr;
    int rc = sqlite3_open16(path.utf16(), &target);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(target, "main", m_db, "main");
        if (copy) {
            rc = sqlite3_backup_step(copy, -1);
            const int finished = sqlite3_backup_finish(copy);
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    if (rc != SQLITE_OK) {
        // The copy keeps its reason in the target's connection; the source's
        // own message would read "not an error".
        const void* reason = target ? sqlite3_errmsg16(target) : nullptr;
        const QString why = reason ? QString::fromUtf16(static_cast<const char16_t*>(reason))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        ReportError(QStringLiteral("ErrCode : %1\n\nFailed to copy the database to %2\n\n%3").arg(rc).arg(path, why),
                    -1);
    }
    sqlite3_close(target);
    return rc == SQLITE_OK;
}

bool CSqliteDb::Vacuum(I_InfoWnd* progress)
{
    std::lock_guard lock(m_lock);
    if (!m_db)
        return false;
    if (progress) {
        sqlite3_progress_handler(m_db, kVacuumHandlerSteps, &CSqliteDb::VacuumProgressHandler, this);
        m_vacuumTick = Now();
        m_vacuumDots = 0;
        m_vacuumProgress = progress;
    }
    const bool ok = ExecuteWrite(QStringLiteral("VACUUM;"), {}, false);
    if (progress) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        m_vacuumProgress = nullptr;
    }
    return ok;
}

int CSqliteDb::VacuumProgressHandler(void* self)
{
    static_cast<CSqliteDb*>(self)->OnVacuumProgress();
    return 0; // never interrupts the statement
}

void CSqliteDb::OnVacuumProgress()
{
    const std::int64_t now = Now();
    if (!m_vacuumProgress || now - m_vacuumTick < kVacuumDotMs)
        return;
    m_vacuumTick = now;
    m_vacuumDots = m_vacuumDots % 3 + 1;
    m_vacuumProgress->SetText(QString(m_vacuumDots, QLatin1Char('.')));
}

void CSqliteDb::ReportError(const QString& text, int code)
{
    QString message;
    if (code == -1) {
        message = text;
        NoteError(message);
        if (HoldReason(text))
            return;
    } else {
        // The connection's message, read under its lock like every other use.
        std::lock_guard lock(m_lock);
        const void* library = m_db ? sqlite3_errmsg16(m_db) : nullptr;
        const QString libraryText = library ? QString::fromUtf16(static_cast<const char16_t*>(library))
                                            : QString::fromUtf8(sqlite3_errstr(code));
        message = QStringLiteral("ErrCode : ") + QString::number(code) + QStringLiteral("\n\n") + text +
                  QStringLiteral("\n\n") + libraryText;
        NoteError(message);
        const bool damaged = (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
        if (damaged) {
            std::lock_guard pathLock(m_pathLock);
            if (m_damage.isEmpty())
                m_damage = libraryText;
        }
        if (HoldReason(libraryText))
            return;
        if (damaged && m_damageHolds > 0)
            return;
        if (code == SQLITE_READONLY && message.contains(QLatin1String("readonly"))) {
            if (m_readOnlyReported.exchange(true))
                return;
            message += QStringLiteral("\r\n\r\n") + GetFilePath() + QStringLiteral("\r\n\r\n") +
                       QString::fromUtf16(kReadOnlyNote);
        }
    }
    // As the value of "%s", so that a '%' in the text is shown as it is.
    if (m_errorSink)
        m_errorSink->ReportError(QStringLiteral("%s"), {message});
}

QString CSqliteDb::GetFilePath() const
{
    std::lock_guard lock(m_pathLock);
    return m_filePath;
}

bool CSqliteDb::HoldReason(const QString& reason)
{
    if (!m_holdAll)
        return false;
    std::lock_guard lock(m_pathLock);
    if (m_heldReason.isEmpty())
        m_heldReason = reason;
    return true;
}

QString CSqliteDb::GetDamage() const
{
    std::lock_guard lock(m_pathLock);
    return m_damage;
}

void CSqliteDb::HoldDamageReports(bool hold)
{
    std::lock_guard lock(m_lock);
    m_damageHolds = std::max(0, m_damageHolds + (hold ? 1 : -1));
}

QString CSqliteDb::TakeFirstError()
{
    std::lock_guard lock(m_pathLock);
    return std::exchange(m_firstError, QString());
}

void CSqliteDb::NoteError(const QString& text)
{
    std::lock_guard lock(m_pathLock);
    if (m_firstError.isEmpty())
        m_firstError = text;
}

void CSqliteDb::SetFilePath(const QString& path)
{
    std::lock_guard lock(m_pathLock);
    m_filePath = path;
}
