#include "db/DbSqlite.h"

#include "db/DbSchema.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "platform/InfoWnd.h"

#include <QStringList>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

const QString kStatsTable = QStringLiteral("Tbl_Cell_Stats");
const QString kDynsTable = QStringLiteral("Tbl_Cell_Dyns");

// "a,b,c" and "src.a,src.b,src.c" over the shared table's columns without ID and
// CellId, in schema order. Every name comes from the schema.
void CopyColumnLists(const QString& target, const QString& source, QString& names, QString& selected)
{
    QStringList plain;
    QStringList qualified;
    if (const DbTableSchema* schema = FindDbTableSchema(target)) {
        for (const DbColumnDef& column : schema->columns) {
            if (column.name == QLatin1String("ID") || column.name == QLatin1String("CellId"))
                continue;
            plain.append(column.name);
            qualified.append(source + QLatin1Char('.') + column.name);
        }
    }
    names = plain.join(QLatin1Char(','));
    selected = qualified.join(QLatin1Char(','));
}

// Runs inside the conversion's transaction while Route_Format is still 0, so the
// table names are the cell's own. copied: the cell had a table whose rows moved.
bool MoveCellRows(DB_SQLite& db, CDataCell* cell, bool& copied)
{
    copied = false;
    const bool dynamic = cell->IsDynamic();
    if (!cell->IsStatic() && !dynamic)
        return true;
    const QString target = dynamic ? kDynsTable : kStatsTable;
    const QString source = dynamic ? db.GetDynTableName(cell) : db.GetStatTableName(cell);
    if (source.isEmpty() || !db.TableExists(source))
        return true;
    if (dynamic) {
        // An older cell table lacks some columns; they read as NULL after the copy.
        const std::vector<DbColumnDef>& columns = GetCellDynTableColumns();
        if (!db.CreateOrUpgradeTable(source, columns.data(), static_cast<int>(columns.size()), false))
            return false;
    }

    // IDs are kept unless another cell's rows hold some of them already.
    std::int32_t clashes = 0;
    if (!db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (SELECT ID FROM %2);").arg(source, target),
                      {clashes}))
        return false;
    double shift = 0.0;
    if (clashes != 0) {
        double largestSource = 0.0;
        if (!db.SelectOne(QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM %1;").arg(target), {shift}) ||
            !db.SelectOne(QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM %1;").arg(source), {largestSource}))
            return false;
        if (largestSource + shift > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            db.ReportError(QStringLiteral("Too many rows to convert the cell tables"), -1);
            return false;
        }
    }
    const QString offset = QString::number(static_cast<std::int64_t>(shift));

    QString names;
    QString selected;
    CopyColumnLists(target, source, names, selected);
    const QString copy = QStringLiteral("INSERT INTO %1 ( ID, CellId, %2 ) SELECT %3.ID + %4, %5, %6 FROM %3;")
                             .arg(target, names, source, offset, QString::number(cell->ID), selected);
    if (!db.Execute(copy))
        return false;
    // Graph marks name the record they belong to by its ID.
    if (dynamic && shift != 0.0 &&
        !db.Execute(QStringLiteral("UPDATE Tbl_GraphMarks SET IDData = IDData + %1 WHERE IDDataCell = %2 AND "
                                   "IDData IN (SELECT ID FROM %3);")
                        .arg(offset, QString::number(cell->ID), source)))
        return false;
    // The rows are safe in the shared table; a table left behind is never read again.
    db.Execute(QStringLiteral("DROP TABLE %1;").arg(source));
    copied = true;
    return true;
}

} // namespace

void DB_SQLite::ConvertToRouteFormat() { ConvertToRouteFormat(nullptr, 0.0, 100.0); }

bool DB_SQLite::ConvertToRouteFormat(I_InfoWnd* progress, double from, double to)
{
    if (Route_Format == 1) {
        ReportError(QStringLiteral("Database is in route format already"), -1);
        return true;
    }
    if (!CSqliteDb::IsOpen())
        return false;

    std::vector<CDataCell*> cells;
    if (CBranch* root = TreeRoot.Get()) {
        root->CollectCells(cells);
    } else {
        // Without the tree the cells are unknown; writing the format over cell
        // tables would leave their rows unread.
        std::int32_t cellTables = 0;
        if (!SelectOne(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                      "(name GLOB 'Tbl_Cell_Stat_[0-9]*' OR name GLOB 'Tbl_Cell_Dyn_[0-9]*');"),
                       {cellTables}))
            return false;
        if (cellTables != 0) {
            ReportError(QStringLiteral("Cell tables of the old layout need the loaded tree to be converted"), -1);
            return false;
        }
    }

    // Cells whose rows moved; their cached headers are dropped once committed.
    std::vector<CDataCell*> moved;
    {
        CDbTransaction transaction(this);
        // In autocommit mode a failure half-way could not be undone.
        if (!IsInTransaction())
            return false;
        const double m = static_cast<double>(cells.size());
        for (std::size_t e = 0; e < cells.size(); ++e) {
            CDataCell* cell = cells[e];
            if (!cell)
                continue;
            if (progress)
                progress->SetTextAndProgress(cell->GetPath(true), from + (to - from) * static_cast<double>(e) / m);
            bool copied = false;
            if (!transaction.Check(MoveCellRows(*this, cell, copied)))
                return false;
            if (copied)
                moved.push_back(cell);
        }
        if (!transaction.Check(Execute(QStringLiteral("UPDATE Tbl_Info SET Route_Format=1"))))
            return false;
        // Committed here so that a failed commit keeps the old format (it is
        // rolled back). Inside a caller's transaction the caller commits.
        if (!transaction.Commit())
            return false;
    }

    Route_Format = 1;
    for (CDataCell* cell : moved)
        cell->DropDataCache();
    if (progress)
        progress->SetProgress(to);
    return true;
}
