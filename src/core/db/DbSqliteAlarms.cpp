/*
 * Stores cell states, old cell bands and severities as rows of three tables. The whole-table and
 * band reads count the rows first, size an array to that count, let SelectRows fill it and cut it
 * to the number read. States and severities end up in the shared lists CellStates and Severities,
 * while bands go to the caller's vector. Operations that change several rows run in one
 * CDbTransaction and report success only when the commit and every single statement worked.
 */
#include "db/DbSqlite.h"

#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/TreeItem.h"

#include <cstdint>
#include <vector>

namespace {

const QString kSeverityTable = QStringLiteral("Tbl_Severity");
const QString kCellStatesTable = QStringLiteral("Tbl_CellStates");
const QString kCellBandsTable = QStringLiteral("Tbl_CellBands");

// Puts the table name in place of each "%s": "DELETE FROM %s WHERE ID = ?;" with Tbl_CellStates
// becomes "DELETE FROM Tbl_CellStates WHERE ID = ?;". Only the table constants above go in as
// text; values stay "?" and are bound.
QString Sql(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

// Ids of this connection's rows fit in 32 bits.
std::int32_t LastRowId(const CSqliteDb& db) { return static_cast<std::int32_t>(db.GetLastInsertRowId()); }

} // namespace

bool DB_SQLite::ReadCellStates()
{
    // Emptied before the first query, so a failed read leaves an empty list, not stale rows.
    CellStates.clear();
    std::int32_t rows = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s;", kCellStatesTable), {rows}))
        return false;
    // An empty table is a success. The return is also needed because front() below must not be
    // called on an empty vector.
    if (rows <= 0)
        return true;
    std::vector<CellStateRec> states(static_cast<std::size_t>(rows));
    // The fields of the first element tell SelectRows where row one goes, and sizeof(CellStateRec)
    // is the step to the next record. The vector must therefore not be resized until the rows are
    // read.
    CellStateRec& first = states.front();
    int read = rows;
    if (!SelectRows(Sql("SELECT ID, CellId, Name, ValMin, ValMax FROM %s;", kCellStatesTable), read,
                    sizeof(CellStateRec), nullptr, QString(),
                    {first.ID, first.CellId, first.Name, first.ValMin, first.ValMax}))
        return false;
    states.resize(static_cast<std::size_t>(read));
    CellStates = std::move(states);
    return true;
}

bool DB_SQLite::ReadCellState(int id)
{
    // The next GetCellStates reads the whole table again.
    CellStates.clear();
    const std::int32_t stateId = id;
    std::int32_t rows = 0;
    // An unknown id ends here with false, and CurrentCellState keeps its earlier value.
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE ID = ?;", kCellStatesTable), {rows}, {stateId}) || rows != 1)
        return false;
    CellStateRec state;
    if (!SelectOne(Sql("SELECT ID, CellId, Name, ValMin, ValMax FROM %s WHERE ID = ?;", kCellStatesTable),
                   {state.ID, state.CellId, state.Name, state.ValMin, state.ValMax}, {stateId}))
        return false;
    CurrentCellState = state;
    return true;
}

bool DB_SQLite::SaveCellState(I_DB_TreeItem* cell, int& id, const QString& name, double valMin, double valMax)
{
    if (!cell)
        return false;
    const std::int32_t cellId = cell->ID;
    // A positive id updates that row. With id 0 or below a row is inserted and id receives its
    // number, say 17, so the next save with 17 updates the same row. A failed insert leaves id
    // unchanged.
    if (id > 0) {
        const std::int32_t stateId = id;
        return ExecuteBound(Sql("UPDATE %s SET CellId=?, Name=?, ValMin=?, ValMax=? WHERE ID = ?;", kCellStatesTable),
                            {cellId, name, valMin, valMax, stateId});
    }
    if (!ExecuteBound(Sql("INSERT INTO %s(CellId, Name, ValMin, ValMax) VALUES(?,?,?,?);", kCellStatesTable),
                      {cellId, name, valMin, valMax}))
        return false;
    id = LastRowId(*this);
    return true;
}

bool DB_SQLite::DeleteCellState(int id)
{
    const std::int32_t stateId = id;
    return ExecuteBound(Sql("DELETE FROM %s WHERE ID = ?;", kCellStatesTable), {stateId});
}

bool DB_SQLite::DeleteCellStates(I_DB_TreeItem* cell)
{
    if (!cell)
        return false;
    // One transaction: the deletes that succeed are kept together.
    CDbTransaction transaction(this);
    bool allDeleted = true;
    for (const CellStateRec& state : GetCellStates(cell)) {
        if (!DeleteCellState(state.ID))
            allDeleted = false;
    }
    // Commit stands on the left so that it runs even after a failed delete; the other way round,
    // && would skip it.
    return transaction.Commit() && allDeleted;
}

bool DB_SQLite::ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands)
{
    bands.clear();
    const std::int32_t id = itemId;
    const std::int32_t flag = isBranch;
    // A count that cannot be read is a failure: taken as "no rows", the band
    // conversion would go on and delete rows it never converted.
    std::int32_t rows = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE CellId = ? AND IsBranch = ?;", kCellBandsTable), {rows},
                   {id, flag}))
        return false;
    if (rows <= 0)
        return true;
    std::vector<CellBandRec> list(static_cast<std::size_t>(rows));
    CellBandRec& f = list.front();
    int read = rows;
    // 0.0 and 100.0 are spelled out because the bound values come after them; the other reads
    // leave them off.
    if (!SelectRows(Sql("SELECT ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch FROM %s "
                        "WHERE CellId = ? AND IsBranch = ?;",
                        kCellBandsTable),
                    read, sizeof(CellBandRec), nullptr, QString(),
                    {f.ID, f.CellId, f.Name, f.EvalType, f.FMin, f.FMax, f.UnitType, f.IsBranch}, 0.0, 100.0,
                    {id, flag}))
        return false;
    list.resize(static_cast<std::size_t>(read));
    bands = std::move(list);
    return true;
}

bool DB_SQLite::DeleteCellBands(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    // The CellId column holds cell and branch numbers alike, and IsBranch tells them apart: the
    // bands of branch 5 have flag 1, those of cell 5 flag 0. Every class other than branch counts
    // as 0.
    const int flag = item->GetItemClass() == kItemClassBranch ? 1 : 0;
    // The rows are read and deleted under the write lock.
    CDbTransaction transaction(this);
    std::vector<CellBandRec> rows;
    if (!ReadCellBands(item->ID, flag, rows))
        return false;
    bool allDeleted = true;
    for (const CellBandRec& row : rows) {
        if (!ExecuteBound(Sql("DELETE FROM %s WHERE ID = ? AND IsBranch = ?;", kCellBandsTable),
                          {row.ID, row.IsBranch}))
            allDeleted = false;
    }
    return transaction.Commit() && allDeleted;
}

bool DB_SQLite::ReadSeverities()
{
    Severities.clear();
    std::int32_t rows = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s;", kSeverityTable), {rows}))
        return false;
    if (rows <= 0)
        return true;
    std::vector<SeverityRec> list(static_cast<std::size_t>(rows));
    SeverityRec& first = list.front();
    int read = rows;
    // The sort order carries over to Severities, which therefore runs from the lowest Severity to
    // the highest.
    if (!SelectRows(Sql("SELECT ID, Name, Color, Severity FROM %s ORDER BY Severity ASC;", kSeverityTable), read,
                    sizeof(SeverityRec), nullptr, QString(), {first.ID, first.Name, first.Color, first.Severity}))
        return false;
    list.resize(static_cast<std::size_t>(read));
    Severities = std::move(list);
    return true;
}

bool DB_SQLite::SaveSeverities(std::vector<SeverityRec>& severities)
{
    // Every row is tried and the ones stored are kept together; a failed commit
    // puts back the ids of the rows it took back.
    std::vector<int> idsBefore;
    // Kept in the order of severities, so that index i names the same record in both vectors.
    for (const SeverityRec& rec : severities)
        idsBefore.push_back(rec.ID);
    CDbTransaction transaction(this);
    bool allSaved = true;
    for (SeverityRec& rec : severities) {
        // A record whose insert fails keeps its ID below 1, so a later save inserts it again.
        if (rec.ID < 1) {
            if (ExecuteBound(Sql("INSERT INTO %s(Name, Color, Severity) VALUES(?,?,?);", kSeverityTable),
                             {rec.Name, rec.Color, rec.Severity}))
                rec.ID = LastRowId(*this);
            else
                allSaved = false;
        } else if (!ExecuteBound(Sql("UPDATE %s SET Name=?, Color=?, Severity=? WHERE ID = ?;", kSeverityTable),
                                 {rec.Name, rec.Color, rec.Severity, rec.ID})) {
            allSaved = false;
        }
    }
    if (transaction.Commit())
        return allSaved;
    // Without this, a new record that had received ID 8 from the undone insert would be taken for
    // an existing row, and the next save would try to update row 8 instead of inserting.
    for (std::size_t i = 0; i < severities.size(); ++i)
        severities[i].ID = idsBefore[i];
    return false;
}

bool DB_SQLite::DeleteSeverityRow(int id)
{
    const std::int32_t severityId = id;
    // SQLite compares column names without regard to case, so Id is the ID column of the other
    // statements. The Severities list is left as it is.
    return ExecuteBound(Sql("DELETE FROM %s WHERE Id = ?", kSeverityTable), {severityId});
}
