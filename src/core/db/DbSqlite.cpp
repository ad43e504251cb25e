#include "db/DbSqlite.h"

#include "db/DbOpen.h"
#include "db/DbSchema.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StrDb.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "platform/Profile.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

const QString kInfoTable = QStringLiteral("Tbl_Info");
constexpr int kAutoVacuumUnknown = 255;
std::atomic<ISqliteDbDialogs*> g_dialogs{nullptr};

// A plain check: '*' and '?' are ordinary characters of a Linux file name.
bool IsExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString InfoSql(const char* format)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), kInfoTable);
}

// Whether Tbl_Info exists with that column. The info is read before the tables
// are brought up to date (an older file is backed up untouched first), and the
// oldest files lack the later columns or the whole table.
bool InfoHasColumn(CSqliteDb& db, const QString& column)
{
    QStringList columns;
    return db.ReadTableColumns(kInfoTable, columns) && columns.contains(column, Qt::CaseInsensitive);
}

bool ColumnListed(const QStringList& columns, const QString& name)
{
    // SQLite itself matches column names without regard to ASCII letter case, so a
    // column differing only in case already exists and cannot be added again.
    return columns.contains(name, Qt::CaseInsensitive);
}

} // namespace

DB_SQLite::DB_SQLite(const QString& name, IDbError* errorSink) : I_Db(name, errorSink), CSqliteDb(errorSink) {}

DB_SQLite::~DB_SQLite()
{
    if (CSqliteDb::IsOpen()) {
        CSqliteDb::Close();
        FreeTree();
    }
}

void DB_SQLite::SetDialogs(ISqliteDbDialogs* dialogs) { g_dialogs.store(dialogs); }

void DB_SQLite::SetDbFilePath(const QString& path) { m_dbFilePath = path; }

QString DB_SQLite::GetDbFilePath() const { return m_dbFilePath; }

bool DB_SQLite::DeleteDatabase(QWidget*) { return CSqliteDb::DeleteDbFile(m_dbFilePath); }

I_Db* DB_SQLite::CreateNewDatabase(QWidget*)
{
    // After a refusal the dialog shows again what was typed.
    QString name;
    QString path;
    for (;;) {
        ISqliteDbDialogs* dialogs = g_dialogs.load();
        if (!dialogs || dialogs->RunNewDbSQLiteDlg(name, path) != 1)
            return nullptr;
        if (IsExistingFile(path)) {
            if (ErrorSink)
                ErrorSink->ReportError(QStringLiteral("%s"), {g_strDb.FileAlreadyExists});
            continue;
        }
        auto db = std::make_unique<DB_SQLite>(name, ErrorSink);
        // One message: the back end's word with the file's reason under it.
        QString reason;
        if (db->CreateDbFile(path, &reason)) {
            db->SetDbFilePath(path);
            db->CSqliteDb::Close();
            return db.release();
        }
        db.reset();
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("%s"), {g_strDb.CannotCreate + QStringLiteral("\n\n") + reason});
    }
}

I_Db* DB_SQLite::OpenFileAsNew(const QString& name, const QString& filePath)
{
    if (!IsExistingFile(filePath))
        return nullptr;
    auto* db = new DB_SQLite(name, ErrorSink);
    db->SetDbFilePath(filePath);
    return db;
}

I_Db* DB_SQLite::AddExistingViaDialog()
{
    ISqliteDbDialogs* dialogs = g_dialogs.load();
    QString name;
    QString path;
    if (!dialogs || dialogs->RunAddDbSQLiteDlg(name, path) != 1)
        return nullptr;
    if (!IsExistingFile(path)) {
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("%s"), {g_strDb.FileDoesNotExists});
        return nullptr;
    }
    auto* db = new DB_SQLite(name, ErrorSink);
    db->SetDbFilePath(path);
    return db;
}

QString DB_SQLite::GetTypeName() const { return QStringLiteral("SQLite"); }

QString DB_SQLite::GetConnectionText() const { return m_dbFilePath; }

bool DB_SQLite::Exists() { return IsExistingFile(m_dbFilePath); }

I_Db* DB_SQLite::CreateInstance(const QString& name, IDbError* errorSink) { return new DB_SQLite(name, errorSink); }

bool DB_SQLite::IsFileBased() { return true; }

bool DB_SQLite::Compress(I_InfoWnd* progress)
{
    if (!CSqliteDb::Vacuum(progress))
        return false;
    // In WAL mode the vacuumed pages sit in the log: the file only shrinks,
    // and its size only tells, once they are written back.
    std::int32_t busy = 0;
    std::int32_t logPages = 0;
    std::int32_t written = 0;
    SelectOne(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"), {busy, logPages, written});
    return true;
}

bool DB_SQLite::GetFileSize(quint64& bytes)
{
    std::uint64_t length = 0;
    const bool ok = GetFileLength(m_dbFilePath, length);
    bytes = length;
    return ok;
}

bool DB_SQLite::GetFileSizeMB(double& mebibytes)
{
    quint64 bytes = 0;
    if (!GetFileSize(bytes))
        return false;
    mebibytes = static_cast<double>(bytes) / 1048576.0;
    return true;
}

bool DB_SQLite::GetReleasableMB(double& mebibytes)
{
    mebibytes = 0.0;
    if (!IsFileBased())
        return false;
    std::int32_t freePages = 0;
    if (!SelectOne(QStringLiteral("PRAGMA freelist_count;"), {freePages}))
        return false;
    std::int32_t pageSize = 0;
    if (!SelectOne(QStringLiteral("PRAGMA page_size;"), {pageSize}))
        return false;
    const std::int64_t bytes = std::int64_t(freePages) * std::int64_t(pageSize);
    if (bytes != 0)
        mebibytes = static_cast<double>(bytes) / 1048576.0;
    return true;
}

int DB_SQLite::GetNewCommandId() { return kNewCommandId; }

bool DB_SQLite::CreateOrUpgradeTable(const QString& table, const DbColumnDef* columns, int count, bool)
{
    if (!columns)
        count = 0;
    // Every table has a column, so its column list tells whether it exists.
    // The library finds the table in its schema by name at once, where asking
    // sqlite_master reads the whole schema table: the upgrade checks every
    // cell's tables, and that would grow with the square of the cells.
    QStringList existing;
    ReadTableColumns(table, existing);
    if (!existing.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            if (ColumnListed(existing, columns[i].name))
                continue;
            const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                    .arg(table, columns[i].name, GetSqlColumnType(columns[i].type));
            if (!Execute(sql)) {
                ReportError(QStringLiteral("Dbase Err Alter Table"), -1);
                return false;
            }
        }
        return true;
    }
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(columns[i].name + QLatin1Char(' ') + GetSqlColumnType(columns[i].type));
    const QString sql = QStringLiteral("CREATE TABLE '%1'(%2)").arg(table, list.join(QStringLiteral(", ")));
    if (!Execute(sql)) {
        ReportError(QStringLiteral("Failed to create table!"), -1);
        return false;
    }
    return true;
}

bool DB_SQLite::CreateIndex(const QString& table, const DbColumnDef* columns, int count)
{
    QStringList flagged;
    for (int i = 0; columns && i < count; ++i) {
        if (columns[i].indexed)
            flagged.append(columns[i].name);
    }
    if (flagged.isEmpty())
        return true;
    return Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1 ON %1(").arg(table) +
                   flagged.join(QLatin1Char(',')) + QStringLiteral(");"));
}

bool DB_SQLite::ReadInfoRowCount(int& count, const QString& failureText)
{
    std::int32_t rows = 0;
    if (!SelectOne(InfoSql("SELECT COUNT(*) FROM %s;"), {rows})) {
        ReportError(failureText, -1);
        return false;
    }
    count = rows;
    return true;
}

bool DB_SQLite::ReadInfoLastId(int& id)
{
    std::int32_t last = 0;
    if (!SelectOne(InfoSql("SELECT MAX(ID) FROM %s;"), {last}))
        return false;
    id = last;
    return true;
}

bool DB_SQLite::ReadVersion(int& version, int& pvxVersion, int& routeFormat)
{
    // A file without the table is unversioned; the oldest tables lack the route
    // format (they have the per-cell layout).
    if (!InfoHasColumn(*this, QStringLiteral("Version")))
        return false;
    const bool hasRouteFormat = InfoHasColumn(*this, QStringLiteral("Route_Format"));
    std::int32_t v = 0;
    std::int32_t pvx = 0;
    std::int32_t route = 0;
    QString sql = InfoSql("SELECT Version, PVX_Version, Route_Format, ID FROM %s WHERE ID=(SELECT max(ID) FROM %s);");
    if (!hasRouteFormat)
        sql.replace(QLatin1String("Route_Format"), QLatin1String("0"));
    if (!SelectOne(sql, {v, pvx, route}))
        return false;
    version = v;
    pvxVersion = pvx;
    routeFormat = route;
    return true;
}

bool DB_SQLite::WriteVersion(int version, int pvxVersion)
{
    // Rows are counted, thinned and updated as one change, so that a second
    // program writing the file meanwhile cannot come between.
    CDbTransaction transaction(this);
    return transaction.Check(WriteVersionRow(version, pvxVersion)) && transaction.Commit();
}

bool DB_SQLite::WriteVersionRow(int version, int pvxVersion)
{
    int rows = 0;
    if (!ReadInfoRowCount(rows, QStringLiteral("Failed to read database version")))
        return false;
    if (rows >= 2) {
        // The newest row keeps its route format, lock and info text; only the
        // older rows go.
        if (!Execute(InfoSql("DELETE FROM %s WHERE ID<>(SELECT max(ID) FROM %s);"))) {
            ReportError(QStringLiteral("Failed to delete items in info table"), -1);
            return false;
        }
        rows = 1;
    }
    const std::int32_t v = version;
    const std::int32_t pvx = pvxVersion;
    if (rows == 0)
        return ExecuteBound(InfoSql("INSERT INTO %s(Version, PVX_Version,Route_Format) VALUES(?, ?, 0);"), {v, pvx});
    int id = 0;
    if (!ReadInfoLastId(id)) {
        ReportError(QStringLiteral("Failed to load last id from info table"), -1);
        return false;
    }
    if (id < 1)
        return false;
    if (!ExecuteBound(InfoSql("UPDATE %s SET Version=?, PVX_Version=? WHERE ID = ") + QString::number(id) +
                          QLatin1Char(';'),
                      {v, pvx})) {
        ReportError(QStringLiteral("Failed to update database version"), -1);
        return false;
    }
    return true;
}

bool DB_SQLite::ReadOnlineLock(QString& lock)
{
    // A file from before the lock existed cannot be locked.
    if (!InfoHasColumn(*this, QStringLiteral("OnlineLock"))) {
        lock.clear();
        return true;
    }
    return SelectOne(InfoSql("SELECT OnlineLock FROM %s WHERE ID=(SELECT max(ID) FROM %s);"), {lock});
}

bool DB_SQLite::WriteOnlineLock(const QString& lock)
{
    CDbTransaction transaction(this);
    return transaction.Check(WriteOnlineLockRow(lock)) && transaction.Commit();
}

bool DB_SQLite::WriteOnlineLockRow(const QString& lock)
{
    int rows = 0;
    if (!ReadInfoRowCount(rows, QStringLiteral("Failed to call _SetOnlineLock")))
        return false;
    if (rows > 1)
        ReportError(QStringLiteral("Too much row in TBL_INFO"), -1);
    if (rows == 0) {
        ReportError(QStringLiteral("Row count in TBL_INFO is zero"), -1);
        return false;
    }
    int id = 0;
    if (!ReadInfoLastId(id) || id < 1)
        return false;
    return ExecuteBound(InfoSql("UPDATE %s SET OnlineLock=? WHERE ID = ") + QString::number(id) + QLatin1Char(';'),
                        {lock});
}

bool DB_SQLite::ReadXmlInfo(QString& text)
{
    if (!InfoHasColumn(*this, QStringLiteral("XmlInfo")))
        return false;
    int rows = 0;
    if (!ReadInfoRowCount(rows, QStringLiteral("Failed to read database version")))
        return false;
    if (rows != 1)
        return false;
    return SelectOne(InfoSql("SELECT XmlInfo FROM %s WHERE ID = (SELECT max(ID) FROM %s);"), {text});
}

bool DB_SQLite::WriteXmlInfo(const QString& text)
{
    CDbTransaction transaction(this);
    return transaction.Check(WriteXmlInfoRow(text)) && transaction.Commit();
}

bool DB_SQLite::WriteXmlInfoRow(const QString& text)
{
    int rows = 0;
    if (!ReadInfoRowCount(rows, QStringLiteral("Failed to read database version")))
        return false;
    if (rows == 0)
        return ExecuteBound(InfoSql("INSERT INTO %s(XmlInfo) VALUES(?);"), {text});
    int id = 0;
    if (!ReadInfoLastId(id)) {
        ReportError(QStringLiteral("Failed to load last id from info table"), -1);
        return false;
    }
    if (id < 1)
        return true;
    if (!ExecuteBound(InfoSql("UPDATE %s SET XmlInfo=? WHERE ID = ") + QString::number(id) + QLatin1Char(';'),
                      {text})) {
        ReportError(QStringLiteral("Failed to update TBL_INFO xmlInfo"), -1);
        return false;
    }
    return true;
}

bool DB_SQLite::Close()
{
    std::lock_guard lock(ConnectionLock());
    // Closing ends an open transaction without its writes.
    m_pendingCellTables.clear();
    m_pendingStamps.clear();
    m_dataStateLost = false;
    m_knownStamps.clear();
    if (CSqliteDb::IsOpen())
        CSqliteDb::Close();
    return true;
}

bool DB_SQLite::Open(int& resultCode, bool, I_InfoWnd* progress)
{
    resultCode = 1;
    if (CSqliteDb::IsOpen())
        return true;
    // Before the connection's settings write a header into an empty file.
    if (!CheckSqliteFileBeforeOpen(*this, m_dbFilePath)) {
        resultCode = kResultNotADatabase;
        return false;
    }
    // The connection's busy limit: 30 s unless a test set it shorter.
    if (!CSqliteDb::Open(m_dbFilePath, -1))
        return false;
    if (CheckTables(resultCode, progress))
        return true;
    CSqliteDb::Close();
    FreeTree();
    return false;
}

// The whole check of an opened file: tables, version, backup and upgrade, tree
// and catalogues (DbOpen.cpp).
bool DB_SQLite::CheckTables(int& resultCode, I_InfoWnd* progress)
{
    return CheckAndUpgradeTables(resultCode, progress);
}

bool DB_SQLite::IsOpen() { return CSqliteDb::IsOpen(); }

// A failure marked inside one transaction belongs to it alone: the next one
// starts clean (else one refused write made every later store report failure).
bool DB_SQLite::BeginTransaction()
{
    std::lock_guard lock(ConnectionLock());
    // Stamps kept by a transaction that was taken back went with it.
    if (!CSqliteDb::IsInTransaction()) {
        m_pendingStamps.clear();
        m_dataStateLost = false;
    }
    m_knownStamps.clear();
    const bool began = CSqliteDb::BeginWrite();
    if (began)
        m_transactionFailed = false;
    return began;
}

bool DB_SQLite::CommitTransaction()
{
    std::lock_guard lock(ConnectionLock());
    // The kept stamps and data states are written first; without a data state
    // the transaction stays open for its rollback. A transaction taken back
    // keeps none.
    if (CSqliteDb::IsInTransaction() && !CSqliteDb::IsTransactionLost() && !WritePendingStamps())
        return false;
    const bool committed = CSqliteDb::Commit();
    m_knownStamps.clear();
    if (!CSqliteDb::IsInTransaction()) {
        m_transactionFailed = false;
        m_pendingStamps.clear();
        m_dataStateLost = false;
    }
    return committed;
}

bool DB_SQLite::IsInTransaction() { return CSqliteDb::IsInTransaction(); }

bool DB_SQLite::RollbackTransaction()
{
    std::lock_guard lock(ConnectionLock());
    m_pendingCellTables.clear();
    m_pendingStamps.clear();
    m_dataStateLost = false;
    m_knownStamps.clear();
    const bool rolledBack = CSqliteDb::Rollback();
    if (!CSqliteDb::IsInTransaction())
        m_transactionFailed = false;
    return rolledBack;
}

void DB_SQLite::SetTransactionFailed(bool failed) { m_transactionFailed = failed; }

bool DB_SQLite::IsTransactionFailed() const { return m_transactionFailed || CSqliteDb::IsTransactionLost(); }

bool DB_SQLite::SaveSettings()
{
    // False at the first write that failed (its reason: GetLastProfileError):
    // a database whose section is not written is gone after the next start.
    return DeleteIniSection() && WriteIniString(QStringLiteral("Type"), GetTypeName()) &&
           WriteIniString(QStringLiteral("Dbase"), Name) && WriteIniString(QStringLiteral("DbFile"), m_dbFilePath);
}

bool DB_SQLite::LoadSettings()
{
    // Read through the per-database section whole: a long file path cut to the
    // old 127 characters would make the database drop out of the list.
    QString name;
    QString path;
    ReadIniString(QStringLiteral("Dbase"), QString(), name);
    ReadIniString(QStringLiteral("DbFile"), QString(), path);
    Name = name;
    if (path.contains(QLatin1String("%DB_FOLDER%"))) {
        path.replace(QLatin1String("%DB_FOLDER%"), GetDbFolder());
        // The shipped entries join the folder with a backslash.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    m_dbFilePath = path;
    return true;
}

int DB_SQLite::GetAutoVacuum()
{
    std::int32_t mode = -1;
    if (!SelectOne(QStringLiteral("PRAGMA auto_vacuum"), {mode}))
        return kAutoVacuumUnknown;
    return mode >= 0 && mode <= 2 ? mode : kAutoVacuumUnknown;
}

bool DB_SQLite::SetAutoVacuum(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    const int current = GetAutoVacuum();
    if (current > 2)
        return false;
    if (current == mode)
        return true;
    if (!Execute(QStringLiteral("PRAGMA auto_vacuum = %1;").arg(mode)))
        return false;
    // Switching between full and incremental needs no rebuild; leaving or entering
    // none does.
    if (current >= 1 && mode >= 1)
        return true;
    return Execute(QStringLiteral("VACUUM;"));
}
