// Recordings of record cells and the conversion to the shared cell tables on the
// server back ends.
#include "db_server/DbMsSql.h"

#include "db/DbSchema.h"
#include "db_server/ServerBind.h"
#include "model/dbinterface/DbColumnDef.h"
#include "model/dbinterface/RecordRow.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "common/FileUtils.h"
#include "platform/InfoWnd.h"

#include <QStringList>

#include <cstdint>
#include <limits>
#include <memory>

using srv::WithId;

namespace {

const QString kRecords = QStringLiteral("Tbl_Records");

// Part columns in the order each direction copies them; the part file in the
// folder has the column's name.
const char* const kStoreOrder[] = {"data", "header", "preview", "tail"};
// Differs from the store order in that preview comes before header. The order decides which parts
// are already done when a copy fails halfway.
const char* const kReadOrder[] = {"data", "preview", "header", "tail"};

// Row condition for the blob helpers, without the WHERE: id 12 gives "ID=12".
QString IdCondition(int id) { return QStringLiteral("ID=%1").arg(id); }

} // namespace

// Counts the cell's records, then reads them into one array. On success with rows the caller owns
// the array and must free it with delete[]. With no records the result is true with a null pointer
// and a count of 0; on failure it is false with the same values.
bool DB_MsSql_2008::ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count)
{
    rows = nullptr;
    count = 0;
    if (!cell)
        return false;
    std::int32_t total = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT COUNT(ID) FROM %1 WHERE CellId = %2;"), kRecords, cell->ID),
                  {srv::IntCol(total)})
        != 1)
        return false;
    if (total <= 0)
        return true;
    // Held by a unique_ptr until the read has succeeded, so the error return frees it.
    std::unique_ptr<RecordRow[]> list(new RecordRow[std::size_t(total)]);
    int read = total;
    // As in ReadOwnedRows, the bindings point into the first element and the size of RecordRow is
    // the step to the next one; read comes back as the number of rows fetched.
    if (!SelectWithProgress(WithId(QStringLiteral("SELECT ID, Time, Note, Instrument FROM %1 WHERE CellId = %2;"),
                                   kRecords, cell->ID),
                            read, int(sizeof(RecordRow)), nullptr, QString(),
                            {srv::IntCol(list[0].ID), srv::TimeCol(list[0].Time), srv::TextCol(list[0].Note),
                             srv::IntCol(list[0].Instrument)},
                            0, 0))
        return false;
    // From here on the caller owns the array.
    rows = list.release();
    count = read;
    return true;
}

// Writes the row first and its parts afterwards, because a blob can only be put into a row that
// exists and is found by its id. The fields and the parts are separate statements.
bool DB_MsSql_2008::StoreRecord(CDataCell* cell, RecordRow& row, const QString& folder)
{
    if (!cell)
        return false;
    const std::int32_t cellId = cell->ID;
    // A positive id means the row exists; it is updated and keeps its CellId. Otherwise a row is
    // inserted and its new id read back.
    if (row.ID > 0) {
        if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Time = ?, Note = ?, Instrument = ? WHERE ID = %2;"),
                                 kRecords, row.ID),
                          {srv::Time(row.Time), srv::Text(row.Note), srv::Int(row.Instrument)}))
            return false;
    } else {
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(CellId, Time, Note, Instrument) VALUES(?,?,?,?);").arg(kRecords),
                          {srv::Int(cellId), srv::Time(row.Time), srv::Text(row.Note), srv::Int(row.Instrument)}))
            return false;
        int id = 0;
        // Has to follow the insert directly, since another insert on the session would change the
        // id it returns.
        if (!ReadLastInsertId(id))
            return false;
        // Set before the parts are copied, so after a failed part the caller's row already has its
        // id and a second try updates this row and does not insert another.
        row.ID = id;
    }
    // An empty folder means only the fields are to be saved; the parts in the database stay as
    // they are.
    if (folder.isEmpty())
        return true;
    if (!PathExists(folder))
        return false;
    // A part that cannot be copied leaves the row with the parts written so far.
    for (const char* part : kStoreOrder) {
        QString path;
        const QString column = QString::fromLatin1(part);
        // The file name is the column name, so the "data" column is filled from the file "data" in
        // the folder. The || stops before the write when no path could be formed.
        if (!I_Db::JoinPlainFileName(folder, column, path)
            || !WriteBlobFromFile(kRecords, column, IdCondition(row.ID), path))
            return false;
    }
    return true;
}

// Deletes row by row and stops at the first failure; rows before it have been deleted by then,
// unless the caller has a transaction around the call that it rolls back.
bool DB_MsSql_2008::DeleteRecordRow(CDataCell*, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                                    double to)
{
    if (rows.empty())
        return true;
    // The early return for an empty list keeps this from dividing by zero. From 0 to 100 with 4
    // rows the step is 25 and the window is given 0, 25, 50 and 75; the end value is left to the
    // caller.
    const double step = (to - from) / double(rows.size());
    for (const RecordRow& row : rows) {
        if (progress)
            progress->SetProgress(from);
        from += step;
        if (!Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE ID=%2;"), kRecords, row.ID)))
            return false;
    }
    return true;
}

bool DB_MsSql_2008::ReadRecordParts(CDataCell*, const RecordRow& row, const QString& folder)
{
    // Unlike in StoreRecord an empty folder is a failure, as there would be nowhere to write the
    // files.
    if (folder.isEmpty() || !PathExists(folder))
        return false;
    for (const char* part : kReadOrder) {
        QString path;
        const QString column = QString::fromLatin1(part);
        // The first part that fails ends the loop, and files written before it stay in the folder.
        if (!I_Db::JoinPlainFileName(folder, column, path)
            || !ReadBlobToFile(kRecords, column, IdCondition(row.ID), path))
            return false;
    }
    return true;
}

// SQL Server accepts values for an identity column only while IDENTITY_INSERT is on, and a session
// can have it on for one table at a time, so the same batch turns it off again. The two-argument
// arg() replaces both markers in one pass and leaves any % in the insert text alone.
QString DB_MsSql_2008::WithExplicitIds(const QString& table, const QString& insert) const
{
    return QStringLiteral("SET IDENTITY_INSERT %1 ON; %2 SET IDENTITY_INSERT %1 OFF;").arg(table, insert);
}

// MySQL takes explicit values for an AUTO_INCREMENT column as they come, so the statement needs no
// wrapping.
QString DB_MySql::WithExplicitIds(const QString&, const QString& insert) const
{
    return insert;
}

bool DB_MsSql_2008::MoveDynRows(CDataCell* cell, const QString& oldTable, const QString& newTable,
                                const QString& names, const QString& selected, QString& copySql)
{
    // Record ids are kept unless another cell's records hold some of them
    // already; then all of them move up past the largest id, and the graph
    // marks of the cell's records follow them.
    std::int32_t clashes = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (SELECT ID FROM %2);").arg(oldTable, newTable),
                  {srv::IntCol(clashes)})
        != 1)
        return false;
    std::int32_t shift = 0;
    if (clashes != 0) {
        std::int32_t largestOld = 0;
        // Both tables have rows here, since they share at least one id, so neither MAX is NULL.
        // With old ids 1 to 3 and 10 as the largest new id the shift is 10 and the rows arrive as
        // 11 to 13.
        if (SelectRow(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(newTable), {srv::IntCol(shift)}) != 1
            || SelectRow(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(oldTable), {srv::IntCol(largestOld)}) != 1)
            return false;
        // The cast makes the sum 64 bits wide; in 32 bits it could overflow before the comparison.
        // 2147483000 + 1000 is above 2147483647 and is refused before anything is written.
        if (std::int64_t(largestOld) + shift > std::numeric_limits<std::int32_t>::max()) {
            ReportText(QStringLiteral("Too many rows to convert the cell tables"));
            return false;
        }
    }
    // %4 is the shift, 0 when the ids are kept, and %5 the cell's id as a constant for every
    // copied row.
    copySql = WithExplicitIds(newTable, QStringLiteral("INSERT INTO %1 ( ID, CellId, %2 ) SELECT %3.ID + %4, %5, %6 "
                                                       "FROM %3;")
                                            .arg(newTable, names, oldTable)
                                            .arg(shift)
                                            .arg(cell->ID)
                                            .arg(selected));
    if (!Execute(copySql))
        return false;
    // The marks are picked by the ids still in the old table, so this must run before that table
    // is dropped. With a shift of 10 a mark on record 2 moves to 12; marks of other cells are
    // excluded by IDDataCell.
    return shift == 0
           || Execute(QStringLiteral("UPDATE %1 SET IDData = IDData + %2 WHERE IDDataCell = %3 AND IDData IN (SELECT ID "
                                     "FROM %4);")
                          .arg(GetQualifiedTableName(QStringLiteral("Tbl_GraphMarks")))
                          .arg(shift)
                          .arg(cell->ID)
                          .arg(oldTable));
}

// Runs without a progress window and drops the result; a failure shows in the reported text and in
// Route_Format staying as it was.
void DB_MsSql_2008::ConvertToRouteFormat() { ConvertToRouteFormat(nullptr, 0.0, 100.0); }

// Moves the rows of each cell's own table into the two shared tables and then marks the database
// as converted. Calling it again after a success does nothing, since Route_Format is 1 by then.
bool DB_MsSql_2008::ConvertToRouteFormat(I_InfoWnd* progress, double from, double to)
{
    if (Route_Format == 1)
        return true;
    // Without a WHERE it covers all rows of the table, including the newest, which is the one
    // ReadVersion takes the format from.
    const QString switchSql = QStringLiteral("UPDATE Tbl_Info SET Route_Format=1");
    if (!TreeRoot) {
        if (!Execute(switchSql))
            return false;
        Route_Format = 1;
        return true;
    }
    std::vector<CDataCell*> cells;
    TreeRoot->CollectCells(cells);

    // Every copy first, in one transaction; the old tables go and the format
    // switches only once all of them are in, so a failed copy leaves the
    // database as it was (the server commits a DROP at once, it cannot be taken back).
    struct Move
    {
        QString oldTable;
        QString copySql; // empty: a table without rows
    };
    std::vector<Move> moves;
    // began is true only when this call opened the transaction. Inside a caller's transaction it
    // stays false, and ending that one is left to the caller.
    const bool began = !IsInTransaction() && BeginTransaction();
    // Copies that could not be taken back would be made a second time by the next try.
    if (!began && !IsInTransaction()) {
        ReportText(QStringLiteral("#The cell tables could not be moved into the shared tables; the database keeps its "
                                  "own table for every cell."));
        return false;
    }
    bool ok = true;
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n && ok; ++i) {
        CDataCell* cell = cells[i];
        // Skipped cells count as well: with 4 cells and a range of 0 to 100 the third one reports
        // 50.
        if (progress)
            progress->SetProgress(from + (to - from) * double(i) / double(n));
        const bool isStatic = cell->IsStatic();
        if (!isStatic && !cell->IsDynamic())
            continue;
        const QString newTable = isStatic ? QStringLiteral("Tbl_Cell_Stats") : QStringLiteral("Tbl_Cell_Dyns");
        const QString oldTable = isStatic ? GetStatTableName(cell) : GetDynTableName(cell);
        const QString bare = isStatic ? QStringLiteral("Tbl_Cell_Stat_%1").arg(cell->ID)
                                      : QStringLiteral("Tbl_Cell_Dyn_%1").arg(cell->ID);
        // A cell that has no table of its own has nothing to move or drop.
        if (!HasTable(bare, true))
            continue;
        // The cell's has-data flag may be stale: only a count says the table is empty.
        int rows = 0;
        if (!CountRows(oldTable, rows)) {
            ok = false;
            break;
        }
        // Also recorded when the table has no rows, so that the empty table is dropped at the end.
        Move move{oldTable, QString()};
        if (rows > 0) {
            const auto& list = isStatic ? GetCellStatTableColumns() : GetCellDynTableColumns();
            QStringList plain, prefixed;
            for (const DbColumnDef& column : list) {
                // CellId is filled with the cell's id as a constant. ID is left to the server for
                // static cells, while MoveDynRows adds it itself for dynamic ones.
                if (column.name == QLatin1String("ID") || column.name == QLatin1String("CellId"))
                    continue;
                plain << column.name;
                prefixed << oldTable + QLatin1Char('.') + column.name;
            }
            if (isStatic) {
                move.copySql = QStringLiteral("INSERT INTO %1 ( CellId, %2 ) SELECT %3, %4 FROM %5;")
                                   .arg(newTable, plain.join(QLatin1Char(',')))
                                   .arg(cell->ID)
                                   .arg(prefixed.join(QLatin1Char(',')), oldTable);
                if (!Execute(move.copySql))
                    ok = false;
            } else {
                // ServerColumns adds this column on the server, so it is handled apart from the
                // shared list. A statement naming it fails if either table lacks it, hence both
                // are asked.
                if (HasFirstLineColumn(oldTable) && HasFirstLineColumn(newTable)) {
                    plain << QStringLiteral("FirstLineFreq");
                    prefixed << oldTable + QStringLiteral(".FirstLineFreq");
                }
                ok = MoveDynRows(cell, oldTable, GetQualifiedTableName(newTable), plain.join(QLatin1Char(',')),
                                 prefixed.join(QLatin1Char(',')), move.copySql);
            }
        }
        moves.push_back(move);
    }
    // Part of the same transaction as the copies, so the format and the moved rows are committed
    // together.
    if (ok)
        ok = Execute(switchSql);
    if (began) {
        // A failed commit clears ok and takes the same error path as a failed copy.
        if (ok)
            ok = CommitTransaction();
        else
            RollbackTransaction();
    } else if (!ok) {
        // The transaction belongs to the caller, so it is marked as failed here and not rolled
        // back.
        SetTransactionFailed(true);
    }
    if (!ok) {
        ReportText(QStringLiteral("#The cell tables could not be moved into the shared tables; the database keeps its "
                                  "own table for every cell."));
        return false;
    }
    Route_Format = 1;
    // A DROP that fails does not change the result: the rows are in the shared tables and the
    // format has been switched.
    for (const Move& move : moves)
        Execute(QStringLiteral("DROP TABLE %1;").arg(move.oldTable));
    if (progress)
        progress->SetProgress(to);
    return true;
}
