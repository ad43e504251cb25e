// Schema, info and online tables of the server back ends.
#include "db_server/DbMsSql.h"

#include "common/TimeValue.h"
#include "model/dbinterface/DbColumnDef.h"
#include "model/dbinterface/DbError.h"

#include <QStringList>

namespace {
// Bare names, used without the schema prefix in the statements below.
const QString kInfo = QStringLiteral("Tbl_Info");
const QString kOnlineStatus = QStringLiteral("Tbl_OnlineStatus");
const QString kOnlineUnits = QStringLiteral("Tbl_OnlineUnits");
// Compared without regard to case wherever it is stripped from a table name.
const QString kDbo = QStringLiteral("[dbo].");

// Joins the names of the indexed columns in their declared order, for example "A,B" when A and B
// are marked and C is not. The result is empty when none is marked, which CreateIndex takes as
// nothing to do.
QString IndexColumns(const DbColumnDef* columns, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (columns[i].indexed)
            names << columns[i].name;
    }
    return names.join(QLatin1Char(','));
}
} // namespace

// Maps a column type code to the SQL Server type used in CREATE TABLE and ALTER TABLE. A new DBC_
// code needs a case here and in the MySQL version, since the text goes straight into those
// statements.
QString DB_MsSql_2008::GetSqlTypeName(int typeCode) const
{
    switch (typeCode) {
    // An identity column numbers its rows from 1 in steps of 1. Copying rows with their ids
    // therefore needs WithExplicitIds.
    case DBC_Key: return QStringLiteral("INT IDENTITY(1,1)");
    case DBC_Text: return QStringLiteral("VARCHAR(MAX)");
    case DBC_Int: return QStringLiteral("INT");
    // 53 bits of mantissa make this an 8-byte double, the same precision as DOUBLE on MySQL.
    case DBC_Real: return QStringLiteral("FLOAT(53)");
    case DBC_DateTime: return QStringLiteral("DATETIME");
    case DBC_Blob: return QStringLiteral("VARBINARY(MAX)");
    default: return QString();
    }
}

QString DB_MySql::GetSqlTypeName(int typeCode) const
{
    switch (typeCode) {
    // MySQL requires an AUTO_INCREMENT column to be a key, so the key clause is part of the type
    // text.
    case DBC_Key: return QStringLiteral("INT NOT NULL AUTO_INCREMENT PRIMARY KEY");
    case DBC_Text: return QStringLiteral("LONGTEXT");
    case DBC_Int: return QStringLiteral("INT");
    case DBC_Real: return QStringLiteral("DOUBLE");
    // DATETIME has no end in 2038, unlike TIMESTAMP; the session runs in UTC, so
    // wall-clock stamps are kept as they are in both (older tables keep TIMESTAMP).
    case DBC_DateTime: return QStringLiteral("DATETIME(3) NOT NULL DEFAULT '0000-00-00 00:00:00.000'");
    case DBC_Blob: return QStringLiteral("LONGBLOB");
    default: return QString();
    }
}

namespace {

// Strips the schema prefix and lowers the case, so "[dbo].Tbl_X" and "tbl_x" share one entry in
// m_firstLineColumn.
QString BareKey(const QString& table)
{
    const QString bare = table.startsWith(kDbo, Qt::CaseInsensitive) ? table.mid(kDbo.size()) : table;
    return bare.toLower();
}

bool HasColumn(const DbColumnDef* columns, int count, const char* name)
{
    for (int i = 0; i < count; ++i) {
        if (columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Copies the given columns and appends FirstLineFreq for a dynamic table, which is recognised by
// having both DataStep and FFTWindow. The extra column goes last, so the given ones keep their
// places, and a list longer than the given one tells the callers that it was added.
std::vector<DbColumnDef> DB_MsSql_2008::ServerColumns(const DbColumnDef* columns, int count)
{
    std::vector<DbColumnDef> list(columns, columns + count);
    const bool dynamic = HasColumn(columns, count, "DataStep") && HasColumn(columns, count, "FFTWindow");
    if (dynamic && !HasColumn(columns, count, "FirstLineFreq"))
        list.push_back({QStringLiteral("FirstLineFreq"), DBC_Real, 0});
    return list;
}

// Stores the answer under the bare key. It takes m_columnsLock itself, so it must not be called
// with the lock held.
void DB_MsSql_2008::NoteFirstLineColumn(const QString& table, bool present)
{
    std::lock_guard<std::mutex> guard(m_columnsLock);
    m_firstLineColumn[BareKey(table)] = present;
}

// Makes the next HasFirstLineColumn ask the server again; needed whenever a table may gain the
// column.
void DB_MsSql_2008::ForgetFirstLineColumn(const QString& table)
{
    std::lock_guard<std::mutex> guard(m_columnsLock);
    m_firstLineColumn.erase(BareKey(table));
}

// Answers from the map when the table has been looked up before, otherwise reads the column names
// and remembers the result, found or not.
bool DB_MsSql_2008::HasFirstLineColumn(const QString& table)
{
    const QString key = BareKey(table);
    {
        // The block ends the lock before the server is asked. NoteFirstLineColumn locks the same
        // mutex, which is not recursive, so holding it to the end would deadlock. Two threads may
        // both ask and then store the same answer.
        std::lock_guard<std::mutex> guard(m_columnsLock);
        const auto found = m_firstLineColumn.find(key);
        if (found != m_firstLineColumn.end())
            return found->second;
    }
    const QString bare = table.startsWith(kDbo, Qt::CaseInsensitive) ? table.mid(kDbo.size()) : table;
    std::vector<QString> names;
    // A failed read is not stored, as a remembered false would hide the column from later calls.
    if (!ReadColumnNames(bare, names))
        return false; // asked again next time
    bool present = false;
    for (const QString& name : names)
        present = present || name.compare(QLatin1String("FirstLineFreq"), Qt::CaseInsensitive) == 0;
    NoteFirstLineColumn(table, present);
    return present;
}

// Adds the prefix without looking for one, so it expects a bare name; "[dbo].Tbl_X" would get it
// twice.
QString DB_MsSql_2008::GetQualifiedTableName(const QString& table) const { return kDbo + table; }
QString DB_MySql::GetQualifiedTableName(const QString& table) const { return table; }

// An empty name from the base class is passed on as empty. With the prefix added it would become
// "[dbo]." and no longer test as empty.
QString DB_MsSql_2008::GetStatTableName(CDataCell* cell)
{
    const QString name = I_Db::GetStatTableName(cell);
    return name.isEmpty() ? name : GetQualifiedTableName(name);
}

QString DB_MsSql_2008::GetDynTableName(CDataCell* cell)
{
    const QString name = I_Db::GetDynTableName(cell);
    return name.isEmpty() ? name : GetQualifiedTableName(name);
}

// Creates the table if it is missing, otherwise adds the columns it lacks. Existing columns are
// neither removed nor changed, except that flag turns on the widening of short text columns. Each
// ALTER is a statement of its own, so a failure can leave the earlier columns added; the next call
// skips those and goes on.
bool DB_MsSql_2008::CreateOrUpgradeTable(const QString& table, const DbColumnDef* given, int givenCount, bool flag)
{
    const std::vector<DbColumnDef> list = ServerColumns(given, givenCount);
    const DbColumnDef* columns = list.data();
    const int count = int(list.size());
    // A different count means FirstLineFreq was added to the list, so a remembered "not present"
    // could be out of date after this call.
    if (count != givenCount)
        ForgetFirstLineColumn(table); // asked again once the table is made or extended
    const QString bare = table.startsWith(kDbo, Qt::CaseInsensitive) ? table.mid(kDbo.size()) : table;
    // The table may be given with or without the prefix, so both spellings are tried before a
    // CREATE TABLE is risked.
    if (HasTable(table, true) || HasTable(bare, false)) {
        std::vector<QString> existing;
        if (!ReadColumnNames(bare, existing)) {
            ReportText(QStringLiteral("Failed to get cols!"));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const DbColumnDef& column = columns[i];
            // The comparison is exact, so the names in the definitions have to match the server's
            // spelling, including case.
            if (std::find(existing.begin(), existing.end(), column.name) == existing.end()) {
                if (!Execute(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column.name,
                                                                             GetSqlTypeName(column.type)))) {
                    ReportText(QStringLiteral("Dbase Err Alter Table"));
                    return false;
                }
                continue;
            }
            // The length check costs one query per text column, so it is made only on request.
            if (column.type != DBC_Text || !flag)
                continue;
            // Text columns made shorter by hand are widened to unlimited ones.
            QString dataType;
            qint32 maxLength = 0;
            const QString bareName = bare;
            // INFORMATION_SCHEMA keeps the schema in a column of its own, so TABLE_NAME has to be
            // compared with the bare name.
            if (SelectRow(QStringLiteral("SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH  FROM INFORMATION_SCHEMA.COLUMNS "
                                         "WHERE TABLE_NAME = '%1' AND  COLUMN_NAME = '%2';")
                              .arg(bareName, column.name),
                          {{&dataType, sizeof(QString), BindType::Text}, {&maxLength, sizeof maxLength, BindType::Integer}})
                != 1) {
                ReportText(QStringLiteral("Dbase Err Check Table"));
                return false;
            }
            // VARCHAR(MAX) reports a length of -1 and is left alone. A varchar(255) is widened, a
            // varchar(4000) is not.
            if (maxLength >= 1 && maxLength <= 2047
                && !Execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 varchar(MAX);").arg(table, column.name))) {
                ReportText(QStringLiteral("Dbase Err Alter Table"));
                return false;
            }
        }
        return true;
    }
    // New tables get the columns in list order, as "name type" pairs joined by commas.
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << columns[i].name + QLatin1Char(' ') + GetSqlTypeName(columns[i].type);
    if (!Execute(QStringLiteral("CREATE TABLE %1 (%2);").arg(table, parts.join(QStringLiteral(", "))))) {
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("Failed to create table!"));
        return false;
    }
    return true;
}

// The counterpart for MySQL: it creates the table or adds missing columns in the same way, but
// works with the table name as given, since there is no schema prefix to strip.
bool DB_MySql::CreateOrUpgradeTable(const QString& table, const DbColumnDef* given, int givenCount, bool flag)
{
    const std::vector<DbColumnDef> list = ServerColumns(given, givenCount);
    const DbColumnDef* columns = list.data();
    const int count = int(list.size());
    // Same reason as on SQL Server: the remembered answer may no longer hold once the column is
    // added.
    if (count != givenCount)
        ForgetFirstLineColumn(table);
    if (HasTable(table, true)) {
        std::vector<QString> existing;
        if (!ReadColumnNames(table, existing)) {
            ReportText(QStringLiteral("Failed to get cols!"));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const DbColumnDef& column = columns[i];
            // Columns that exist are skipped, so a call on a complete table reads the names and
            // changes nothing.
            if (std::find(existing.begin(), existing.end(), column.name) != existing.end())
                continue;
            if (!Execute(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column.name,
                                                                         GetSqlTypeName(column.type)))) {
                ReportText(QStringLiteral("Dbase Err Alter Table"));
                return false;
            }
        }
        // LONGTEXT has no shorter form to widen.
        return true;
    }
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << table + QLatin1Char('.') + columns[i].name + QLatin1Char(' ') + GetSqlTypeName(columns[i].type);
    if (!Execute(QStringLiteral("CREATE TABLE %1 (%2);").arg(table, parts.join(QStringLiteral(", "))))) {
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("Failed to create table!"));
        return false;
    }
    return true;
}

// Makes one index over all marked columns together, not one per column. With A and B marked, Tbl_X
// gets IX_Tbl_X on [dbo].Tbl_X(A,B). An index of that name is kept as it is; its columns are not
// compared.
bool DB_MsSql_2008::CreateIndex(const QString& table, const DbColumnDef* columns, int count)
{
    if (count < 1)
        return true;
    const QString list = IndexColumns(columns, count);
    if (list.isEmpty())
        return true;
    // The prefix is removed first and added back below, so either spelling works and the index
    // name stays free of brackets and dots.
    const QString bare = table.startsWith(kDbo, Qt::CaseInsensitive) ? table.mid(kDbo.size()) : table;
    const QString index = QStringLiteral("IX_%1").arg(bare);
    const QString qualified = GetQualifiedTableName(bare);
    const QString create = QStringLiteral("CREATE INDEX %1 ON %2(%3);").arg(index, qualified, list);
    // The test and the creation go to the server as one batch. chopped(1) takes off the semicolon
    // of the CREATE statement, because the outer text puts its own after %3.
    return Execute(QStringLiteral("IF NOT EXISTS (SELECT *  FROM sys.indexes  WHERE name='%1' \t\t\t\tAND object_id = "
                                  "OBJECT_ID('%2'))\t\t\tbegin\t\t\t\t%3;\t\t\tend")
                       .arg(index, qualified, create.chopped(1)));
}

// MySQL has no IF NOT EXISTS for CREATE INDEX, so the index is looked up with a query of its own
// before it is made.
bool DB_MySql::CreateIndex(const QString& table, const DbColumnDef* columns, int count)
{
    if (count < 1)
        return true;
    const QString list = IndexColumns(columns, count);
    if (list.isEmpty())
        return true;
    const QString index = QStringLiteral("IX_%1").arg(table);
    qint32 existing = 0;
    // The schema condition keeps a table of the same name in another database on the server from
    // being counted.
    if (SelectRowBound(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.STATISTICS WHERE table_schema = ? AND "
                                      "table_name = ? AND index_name = ?;"),
                       {{&Name, 0, BindType::Text}, {&table, 0, BindType::Text}, {&index, 0, BindType::Text}},
                       {{&existing, sizeof existing, BindType::Integer}})
        != 1)
        return false;
    // STATISTICS holds one row per column of an index, so an index over two columns counts 2; any
    // positive number means it exists.
    if (existing > 0)
        return true;
    return Execute(QStringLiteral("CREATE INDEX %1 ON %2(%3);").arg(index, table, list));
}

// The table name goes into the statement as given, so the caller decides on the prefix. COUNT of a
// column leaves out rows where it is NULL, while COUNT(*) takes them all. count is written only on
// success.
bool DB_MsSql_2008::CountRows(const QString& table, int& count, const QString& what)
{
    qint32 n = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(%1) FROM %2;").arg(what, table),
                  {{&n, sizeof n, BindType::Integer}})
        != 1)
        return false;
    count = n;
    return true;
}

// MAX over an empty table is NULL, so callers count the rows first or treat an id below 1 as "no
// row".
bool DB_MsSql_2008::ReadMaxId(const QString& table, int& id)
{
    qint32 n = 0;
    if (SelectRow(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(table), {{&n, sizeof n, BindType::Integer}}) != 1)
        return false;
    id = n;
    return true;
}

// @@IDENTITY is the session's last identity; SCOPE_IDENTITY() would be NULL here,
// since the insert ran as a statement of its own.
bool DB_MsSql_2008::ReadLastInsertId(int& id)
{
    qint32 n = 0;
    // @@IDENTITY is a numeric type, so it is cast to fit the 32-bit buffer. It is NULL when the
    // session has inserted no identity value; n below 1 is then reported as a failure.
    if (SelectRow(QStringLiteral("SELECT CAST(@@IDENTITY AS INT);"), {{&n, sizeof n, BindType::Integer}}) != 1 || n < 1)
        return false;
    id = n;
    return true;
}

// LAST_INSERT_ID() is kept per connection, so inserts by other clients do not disturb it. It is 0
// when nothing was generated, which the check turns into false.
bool DB_MySql::ReadLastInsertId(int& id)
{
    qint32 n = 0;
    if (SelectRow(QStringLiteral("SELECT LAST_INSERT_ID();"), {{&n, sizeof n, BindType::Integer}}) != 1 || n < 1)
        return false;
    id = n;
    return true;
}

// Reads the row with the largest ID, the one WriteVersion updates. A single arg() fills both %1
// markers. The three results are set together, or not at all when the read fails.
bool DB_MsSql_2008::ReadVersion(int& version, int& pvxVersion, int& routeFormat)
{
    qint32 v = 0, p = 0, r = 0;
    if (SelectRow(QStringLiteral("SELECT Version, PVX_Version, Route_Format, ID FROM %1 WHERE ID=(SELECT max(ID) FROM "
                                 "%1);")
                      .arg(kInfo),
                  {{&v, sizeof v, BindType::Integer}, {&p, sizeof p, BindType::Integer}, {&r, sizeof r, BindType::Integer}})
        != 1)
        return false;
    version = v;
    pvxVersion = p;
    routeFormat = r;
    return true;
}

// Inserts the first row into an empty table, otherwise updates the row with the largest ID. The
// insert sets the two version columns and leaves the others to their defaults.
bool DB_MsSql_2008::WriteVersion(int version, int pvxVersion)
{
    int rows = 0;
    if (!CountRows(kInfo, rows)) {
        ReportText(QStringLiteral("Failed to read database version"));
        return false;
    }
    // Named copies, because the bindings take addresses and have to point at 32-bit values that
    // live until the statement has run.
    qint32 v = version, p = pvxVersion;
    if (rows == 0)
        return ExecuteBound(QStringLiteral("INSERT INTO %1(Version, PVX_Version) VALUES(?,?);").arg(kInfo),
                            {{&v, sizeof v, BindType::Integer}, {&p, sizeof p, BindType::Integer}});
    // Several rows: the newest one is updated, so its online lock, route format and
    // information text stay (the older rows are left as they are).
    int id = 0;
    if (!ReadMaxId(kInfo, id)) {
        ReportText(QStringLiteral("Failed to load last id from info table"));
        return false;
    }
    // Table ids start at 1, so a smaller value means there is no row to update.
    if (id < 1)
        return false;
    if (!ExecuteBound(QStringLiteral("UPDATE %1 SET Version=?, PVX_Version=? WHERE ID = %2;").arg(kInfo).arg(id),
                      {{&v, sizeof v, BindType::Integer}, {&p, sizeof p, BindType::Integer}})) {
        ReportText(QStringLiteral("Failed to update database version"));
        return false;
    }
    return true;
}

// Looks at the newest row, the same one WriteOnlineLock updates. An empty table gives false, as no
// row comes back.
bool DB_MsSql_2008::ReadOnlineLock(QString& lock)
{
    return SelectRow(QStringLiteral("SELECT OnlineLock FROM %1 WHERE ID=(SELECT max(ID) FROM %1);").arg(kInfo),
                     {{&lock, sizeof(QString), BindType::Text}})
           == 1;
}

// Needs an info row to exist and does not create one, unlike WriteVersion and WriteXmlInfo.
bool DB_MsSql_2008::WriteOnlineLock(const QString& lock)
{
    int rows = 0;
    if (!CountRows(kInfo, rows)) {
        ReportText(QStringLiteral("Failed to call _SetOnlineLock"));
        return false;
    }
    // Several rows are reported but do not stop the write; the newest row gets the lock.
    if (rows > 1)
        ReportText(QStringLiteral("Too much row in TBL_INFO"));
    if (rows == 0) {
        ReportText(QStringLiteral("Row count in TBL_INFO is zero"));
        return false;
    }
    int id = 0;
    if (!ReadMaxId(kInfo, id) || id < 1)
        return false;
    return ExecuteBound(QStringLiteral("UPDATE %1 SET OnlineLock=? WHERE ID = %2;").arg(kInfo).arg(id),
                        {{&lock, 0, BindType::Text}});
}

QString DB_MsSql_2008::XmlInfoSelect() const
{
    return QStringLiteral("SELECT XmlInfo FROM %1 WHERE ID=(SELECT max(ID) FROM %1);").arg(kInfo);
}

// Reads the text only when the table has exactly one row. With none or several it returns false
// without a report and leaves text unchanged.
bool DB_MsSql_2008::ReadXmlInfo(QString& text)
{
    int rows = 0;
    if (!CountRows(kInfo, rows)) {
        ReportText(QStringLiteral("Failed to read database version"));
        return false;
    }
    if (rows != 1)
        return false;
    return SelectRow(XmlInfoSelect(), {{&text, sizeof(QString), BindType::Text}}) == 1;
}

bool DB_MsSql_2008::WriteXmlInfo(const QString& text)
{
    int rows = 0;
    if (!CountRows(kInfo, rows)) {
        ReportText(QStringLiteral("Failed to read database version"));
        return false;
    }
    // An empty table gets a row that holds just the text; WriteVersion then finds that row and
    // updates it.
    if (rows == 0)
        return ExecuteBound(QStringLiteral("INSERT INTO %1(XmlInfo) VALUES(?);").arg(kInfo), {{&text, 0, BindType::Text}});
    int id = 0;
    if (!ReadMaxId(kInfo, id)) {
        ReportText(QStringLiteral("Failed to load last id from info table"));
        return false;
    }
    if (id >= 1
        && !ExecuteBound(QStringLiteral("UPDATE %1 SET XmlInfo=? WHERE ID = %2;").arg(kInfo).arg(id),
                         {{&text, 0, BindType::Text}})) {
        ReportText(QStringLiteral("Failed to update TBL_INFO xmlInfo"));
        return false;
    }
    return true;
}

// Reads the one status row. The step between rows is 0 because the targets are single variables,
// not an array.
bool DB_MsSql_2008::ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval)
{
    qint32 v = 0, s = 0, d = 0;
    // Goes in as room for one row and comes back as the number read, so 0 tells an empty table
    // from a failed query.
    int rows = 1;
    if (!SelectWithProgress(QStringLiteral("SELECT ViewOnly, StatInterval, DynInterval FROM %1;").arg(kOnlineStatus),
                            rows, 0, nullptr, QString(),
                            {{&v, sizeof v, BindType::Integer}, {&s, sizeof s, BindType::Integer},
                             {&d, sizeof d, BindType::Integer}},
                            0, 0))
        return false;
    // An empty table is not an error: the caller gets 0, 60 and 3600 until WriteOnlineStatus has
    // stored a row.
    if (rows == 0) {
        v = 0;
        s = 60;
        d = 3600;
    }
    viewOnly = v;
    statInterval = s;
    dynInterval = d;
    return true;
}

bool DB_MsSql_2008::WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval)
{
    int rows = 0;
    if (!CountRows(kOnlineStatus, rows))
        return false;
    // The change time is the local clock of this machine, not the server's time.
    const SYSTEMTIME now = GetLocalTime();
    DbTimestamp stamp;
    stamp.year = std::int16_t(now.wYear);
    stamp.month = now.wMonth;
    stamp.day = now.wDay;
    stamp.hour = now.wHour;
    stamp.minute = now.wMinute;
    stamp.second = now.wSecond;
    // The fraction is counted in nanoseconds: 250 ms becomes 250000000. The largest value,
    // 999000000, still fits into 32 bits.
    stamp.fraction = std::uint32_t(now.wMilliseconds) * 1000000u;
    qint32 v = viewOnly, s = statInterval, d = dynInterval;
    // Both texts name the columns in the same order, so one parameter list serves either. The
    // UPDATE has no WHERE because the table is meant to hold a single row.
    const QString sql = rows > 0 ? QStringLiteral("UPDATE %1 SET ViewOnly = ?, ChangeTime = ?, StatInterval=?, "
                                                  "DynInterval=?;")
                                 : QStringLiteral("INSERT INTO %1(ViewOnly, ChangeTime, StatInterval, DynInterval) "
                                                  "VALUES (?,?,?,?);");
    return ExecuteBound(sql.arg(kOnlineStatus),
                        {{&v, sizeof v, BindType::Integer},
                         {&stamp, sizeof stamp, BindType::Timestamp},
                         {&s, sizeof s, BindType::Integer},
                         {&d, sizeof d, BindType::Integer}});
}

// Counts the units, reads them into a local array and hands them out as pairs of id and parameter
// text. The list is empty on failure as well as when there are no units.
bool DB_MsSql_2008::ReadOnlineUnits(std::vector<std::pair<int, QString>>& units)
{
    units.clear();
    int count = 0;
    if (!CountRows(kOnlineUnits, count, QStringLiteral("ID")))
        return false;
    // Also needed for the bindings below, which take the address of rows[0].
    if (count == 0)
        return true;
    // Gives the reader a fixed layout to fill, with sizeof(Row) as the step from one unit to the
    // next.
    struct Row
    {
        qint32 id = 0;
        QString params;
    };
    std::vector<Row> rows(static_cast<std::size_t>(count));
    int read = count;
    if (!SelectWithProgress(QStringLiteral("SELECT Id, Params FROM %1;").arg(kOnlineUnits), read, sizeof(Row),
                            nullptr, QString(),
                            {{&rows[0].id, sizeof(qint32), BindType::Integer},
                             {&rows[0].params, sizeof(QString), BindType::Text}},
                            0, 0))
        return false;
    // Runs to the number of rows fetched, which can be lower than the count if units were deleted
    // between the two queries.
    for (int i = 0; i < read; ++i)
        units.emplace_back(rows[std::size_t(i)].id, rows[std::size_t(i)].params);
    return true;
}

// Updates the unit when id is positive, otherwise inserts it and puts the new id into id. If the
// insert works but its id cannot be read, the result is false and id keeps its old value.
bool DB_MsSql_2008::SaveOnlineUnit(int& id, const QString& params)
{
    if (id > 0)
        return ExecuteBound(QStringLiteral("UPDATE %1 SET Params=? WHERE ID = %2;").arg(kOnlineUnits).arg(id),
                            {{&params, 0, BindType::Text}});
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Params) VALUES(?);").arg(kOnlineUnits),
                      {{&params, 0, BindType::Text}}))
        return false;
    return ReadLastInsertId(id);
}

bool DB_MsSql_2008::DeleteOnlineUnit(int id)
{
    // Ids below 1 belong to units that were not saved yet, so there is nothing to delete and no
    // statement is sent.
    if (id < 1)
        return false;
    return Execute(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(kOnlineUnits).arg(id));
}
