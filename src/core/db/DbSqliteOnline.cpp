/*
 * Reads and writes three integer settings in one table and a list of id-and-text pairs in another,
 * through the SQL helpers of DB_SQLite. Table names and ids go into the statement text, while the
 * values to be stored are bound to its question marks. The settings are treated as a single row
 * that may not exist yet: reading then gives fixed values, and the first write creates the row. A
 * pair gets its id from the database on its first save, and later saves and deletes need that id.
 */
#include "db/DbSqlite.h"

#include "common/TimeValue.h"

#include <vector>

namespace {

const QString kStatusTable = QStringLiteral("Tbl_OnlineStatus");
const QString kUnitsTable = QStringLiteral("Tbl_OnlineUnits");

// Values of a status table without a row (seconds).
constexpr int kNoRowStatInterval = 60;
constexpr int kNoRowDynInterval = 3600;

// Replaces each %s, so "SELECT COUNT(*) FROM %s;" becomes "SELECT COUNT(*) FROM
// Tbl_OnlineStatus;". Question marks stay in place for binding.
QString WithTable(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

struct StoredUnitRow
{
    std::int32_t ID = 0;
    QString Params;
};

} // namespace

bool DB_SQLite::ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval)
{
    std::int32_t flag = 0;
    std::int32_t stat = kNoRowStatInterval;
    std::int32_t dyn = kNoRowDynInterval;
    int rows = 1;
    if (!SelectRows(WithTable("SELECT ViewOnly, StatInterval, DynInterval FROM %s;", kStatusTable), rows, 0,
                    nullptr, QString(), {flag, stat, dyn}))
        return false;
    if (rows == 0) {
        flag = 0;
        stat = kNoRowStatInterval;
        dyn = kNoRowDynInterval;
    }
    // The caller's values change only here, after a successful read; a failed one leaves them as
    // they were.
    viewOnly = flag;
    statInterval = stat;
    dynInterval = dyn;
    return true;
}

bool DB_SQLite::WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval)
{
    std::int32_t rows = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s;", kStatusTable), {rows}))
        return false;
    const DbTimestamp changeTime = SystemTimeToTimestamp(GetLocalTime());
    const std::int32_t flag = viewOnly;
    const std::int32_t stat = statInterval;
    const std::int32_t dyn = dynInterval;
    // Both texts name the four columns in the same order, so one bind list serves either. Changing
    // the order in one means changing the other and the list. The UPDATE has no WHERE, as the
    // table is meant to hold one row.
    const QString sql =
        rows > 0 ? WithTable("UPDATE %s SET ViewOnly = ?, ChangeTime = ?, StatInterval=?, DynInterval=?;", kStatusTable)
                 : WithTable("INSERT INTO %s(ViewOnly, ChangeTime, StatInterval, DynInterval) VALUES (?,?,?,?);",
                             kStatusTable);
    return ExecuteBound(sql, {flag, changeTime, stat, dyn});
}

bool DB_SQLite::ReadOnlineUnits(std::vector<std::pair<int, QString>>& units)
{
    units.clear();
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s;", kUnitsTable), {total}))
        return false;
    if (total <= 0)
        return true;
    std::vector<StoredUnitRow> rows(static_cast<size_t>(total));
    int count = total;
    // The bindings point into the first element and the struct size is the step to the next. The
    // count goes in as the room available and comes back as the rows read, which is what the loop
    // below relies on.
    if (!SelectRows(WithTable("SELECT Id, Params FROM %s;", kUnitsTable), count, static_cast<int>(sizeof(StoredUnitRow)),
                    nullptr, QString(), {rows[0].ID, rows[0].Params}))
        return false;
    for (int i = 0; i < count; ++i)
        units.emplace_back(rows[size_t(i)].ID, rows[size_t(i)].Params);
    return true;
}

bool DB_SQLite::SaveOnlineUnit(int& id, const QString& params)
{
    if (id > 0) {
        return ExecuteBound(WithTable("UPDATE %s SET Params=? WHERE ID = ", kUnitsTable) + QString::number(id) +
                                QLatin1Char(';'),
                            {params});
    }
    if (!ExecuteBound(WithTable("INSERT INTO %s(Params) VALUES(?);", kUnitsTable), {params}))
        return false;
    // The new id goes back to the caller, so saving the same unit again takes the UPDATE branch
    // instead of adding a second row.
    id = static_cast<int>(GetLastInsertRowId());
    return true;
}

bool DB_SQLite::DeleteOnlineUnit(int id)
{
    if (id < 1)
        return false;
    return Execute(WithTable("DELETE FROM %s WHERE ID = ", kUnitsTable) + QString::number(id) + QLatin1Char(';'));
}
