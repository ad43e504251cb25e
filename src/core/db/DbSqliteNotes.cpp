/*
 * Keeps the notes and marks of tree items and data cells in SQLite, with a table for each kind of
 * entry. A read clears the caller's vector, counts the rows of the owner, allocates that many
 * temporary rows, fills them with one select and converts them through dbrows. A null owner is a
 * failure, while an owner without entries is a success with an empty vector. Saves update when the
 * given id is positive and insert otherwise, and deletes take either one entry or everything of
 * the owner. The last method clears what belongs to one item, choosing the tables by its class.
 */
#include "db/DbSqlite.h"

#include "db/DbSqliteRows.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

namespace {

const QString kCellNotesTable = QStringLiteral("Tbl_CellNotes");
const QString kTreeNotesTable = QStringLiteral("Tbl_TreeNotes");
const QString kTreeMarksTable = QStringLiteral("Tbl_TreeMarks");
const QString kGraphMarksTable = QStringLiteral("Tbl_GraphMarks");
// Read by nothing here; DeleteNotesMarksAndOldBands alone uses it, to remove rows.
const QString kCellBandsTable = QStringLiteral("Tbl_CellBands");

// Row sizes that the allocation reports name, as the earlier program gave them.
constexpr int kNoteRowBytes = 52;
// These figures go into the error text and do not set the size of the allocation, which follows
// from the Row type.
constexpr int kMarkRowBytes = 56;

QString Sql(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

using dbrows::CellNoteRow;
using dbrows::GraphMarkRow;
using dbrows::TreeMarkRow;
using dbrows::TreeNoteRow;

// The temporary rows of a read; null (and the text reported) when they cannot
// be allocated. A null text reports nothing.
template <class Row>
std::unique_ptr<Row[]> AllocateRows(IDbError* sink, int count, int rowBytes, const char* failureText)
{
    // With std::nothrow a lack of memory gives null instead of an exception, which lets the caller
    // return false.
    std::unique_ptr<Row[]> rows(new (std::nothrow) Row[static_cast<std::size_t>(count)]);
    if (!rows && sink && failureText) {
        // Passes row size, count and total, for example 52, 10 and 520. The size is widened before
        // the multiplication, as 52 * 50000000 = 2600000000 would overflow a 32-bit int.
        sink->ReportError(QString::fromLatin1(failureText),
                          {rowBytes, count, static_cast<long long>(rowBytes) * count});
    }
    return rows;
}

// Every row of the owner, or the one row id when it is given.
QString DeleteSql(const QString& table, const char* ownerColumn, const int* rowId)
{
    // Both forms have a single '?', so the caller must bind the id that fits: the row id if rowId
    // is set, else the owner's. Without a row id, CellId as the column gives "DELETE FROM
    // Tbl_CellNotes WHERE CellId = ?;". The column name goes into the text unbound and has to be a
    // fixed literal.
    return rowId ? Sql("DELETE FROM %s WHERE ID = ?;", table)
                 : Sql("DELETE FROM %s WHERE ", table) + QLatin1String(ownerColumn) + QStringLiteral(" = ?;");
}

} // namespace

bool DB_SQLite::ReadCellNotes(CDataCell* cell, std::vector<NoteRec>& notes)
{
    notes.clear();
    if (!cell)
        return false;
    const std::int32_t cellId = cell->ID;
    std::int32_t count = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE CellId = ?;", kCellNotesTable), {count}, {cellId}))
        return false;
    if (count <= 0)
        return true;
    // Reached with a count of at least 1, so rows[0] below exists.
    auto rows = AllocateRows<CellNoteRow>(ErrorSink, count, kNoteRowBytes,
                                          "Error tree note : allocating memory(%d - %d - %d)");
    if (!rows)
        return false;
    // The select gets the addresses of the first row's members and reaches the later rows in steps
    // of sizeof(CellNoteRow).
    CellNoteRow& f = rows[0];
    int read = count;
    if (!SelectRows(Sql("SELECT Id, CellId, Time, Text FROM %s WHERE CellId = ?;", kCellNotesTable), read,
                    sizeof(CellNoteRow), nullptr, QString(), {f.ID, f.CellId, f.Time, f.Text}, 0.0, 100.0, {cellId}))
        return false;
    // read was the capacity and is now the number of rows filled. The select has no ORDER BY, so
    // callers should not count on an order of the notes.
    notes.reserve(static_cast<std::size_t>(read));
    for (int i = 0; i < read; ++i)
        notes.push_back(dbrows::ToCellNote(rows[i]));
    return true;
}

bool DB_SQLite::ReadTreeNotes(I_DB_TreeItem* item, std::vector<NoteRec>& notes)
{
    notes.clear();
    if (!item)
        return false;
    const std::int32_t treeId = item->ID;
    std::int32_t count = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", kTreeNotesTable), {count}, {treeId}))
        return false;
    if (count <= 0)
        return true;
    auto rows = AllocateRows<TreeNoteRow>(ErrorSink, count, kNoteRowBytes,
                                          "Error tree note: allocating memory(%d - %d - %d)");
    if (!rows)
        return false;
    // The seven targets below follow the column order of the select; a change to one list needs
    // the same change in the other.
    TreeNoteRow& f = rows[0];
    int read = count;
    if (!SelectRows(Sql("SELECT Id, TreeId, Time, Text, Type, Confirm, ConfirmTime FROM %s WHERE TreeId = ?;",
                        kTreeNotesTable),
                    read, sizeof(TreeNoteRow), nullptr, QString(),
                    {f.ID, f.TreeId, f.Time, f.Text, f.Type, f.Confirm, f.ConfirmTime}, 0.0, 100.0, {treeId}))
        return false;
    notes.reserve(static_cast<std::size_t>(read));
    for (int i = 0; i < read; ++i)
        notes.push_back(dbrows::ToTreeNote(rows[i]));
    return true;
}

// A null noteId deletes every note of the cell. With a noteId, the row is found by that id alone,
// and the cell is merely tested for null.
bool DB_SQLite::DeleteCellNotes(CDataCell* cell, const int* noteId)
{
    if (!cell)
        return false;
    const std::int32_t id = noteId ? *noteId : cell->ID;
    return ExecuteBound(DeleteSql(kCellNotesTable, "CellId", noteId), {id});
}

bool DB_SQLite::DeleteTreeNotes(I_DB_TreeItem* item, const int* noteId)
{
    if (!item)
        return false;
    // This choice must match the one in DeleteSql: both depend on whether noteId is null, so the
    // bound value and the column in the WHERE clause agree.
    const std::int32_t id = noteId ? *noteId : item->ID;
    return ExecuteBound(DeleteSql(kTreeNotesTable, "TreeId", noteId), {id});
}

// An update changes time and text and leaves the note with its cell. The id of an inserted note is
// not handed back; ReadCellNotes supplies it.
bool DB_SQLite::SaveCellNote(CDataCell* cell, int noteId, const DbTimestamp& time, const QString& text)
{
    if (!cell)
        return false;
    if (noteId > 0) {
        const std::int32_t id = noteId;
        return ExecuteBound(Sql("UPDATE %s SET Time=?, Text=? WHERE ID = ?;", kCellNotesTable), {time, text, id});
    }
    const std::int32_t cellId = cell->ID;
    return ExecuteBound(Sql("INSERT INTO %s(CellId, Time, Text) VALUES(?,?,?);", kCellNotesTable),
                        {cellId, time, text});
}

bool DB_SQLite::SaveTreeNote(I_DB_TreeItem* item, int noteId, const DbTimestamp& time, const DbTimestamp& confirmTime,
                             const QString& text, int type, bool confirm)
{
    if (!item)
        return false;
    const std::int32_t noteType = type;
    // The flag is stored as an integer, 1 for confirmed and 0 for not.
    const std::int32_t confirmFlag = confirm ? 1 : 0;
    // TreeId is absent from the update, so an existing note stays with its tree item whatever item
    // is passed.
    if (noteId > 0) {
        const std::int32_t id = noteId;
        return ExecuteBound(
            Sql("UPDATE %s SET Time=?, Text=?, Type=?, Confirm=?, ConfirmTime=? WHERE ID = ?;", kTreeNotesTable),
            {time, text, noteType, confirmFlag, confirmTime, id});
    }
    const std::int32_t treeId = item->ID;
    return ExecuteBound(
        Sql("INSERT INTO %s(TreeId, Time, Text, Type, Confirm, ConfirmTime) VALUES(?,?,?,?,?,?);", kTreeNotesTable),
        {treeId, time, text, noteType, confirmFlag, confirmTime});
}

// Marks are chosen by data id and cell id together, so the same cell can hold separate marks for
// different data.
bool DB_SQLite::ReadGraphMarks(CDataCell* cell, int dataId, std::vector<GraphMarkRec>& marks)
{
    marks.clear();
    if (!cell)
        return false;
    const std::int32_t data = dataId;
    const std::int32_t cellId = cell->ID;
    std::int32_t count = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE IDData = ? AND IDDataCell = ?;", kGraphMarksTable), {count},
                   {data, cellId}))
        return false;
    if (count <= 0)
        return true;
    // The null text keeps a failed allocation silent; the caller sees just the false result.
    auto rows = AllocateRows<GraphMarkRow>(ErrorSink, count, 0, nullptr);
    if (!rows)
        return false;
    GraphMarkRow& f = rows[0];
    int read = count;
    if (!SelectRows(Sql("SELECT ID, IDGraph, IDUnitType, TextPosX, TextPosY, Text, ValueX, ValueY, OldType, ShowLine "
                        "FROM %s WHERE IDData = ? AND IDDataCell = ?;",
                        kGraphMarksTable),
                    read, sizeof(GraphMarkRow), nullptr, QString(),
                    {f.ID, f.IDGraph, f.IDUnitType, f.TextPosX, f.TextPosY, f.Text, f.ValueX, f.ValueY, f.OldType,
                     f.ShowLine},
                    0.0, 100.0, {data, cellId}))
        return false;
    marks.reserve(static_cast<std::size_t>(read));
    // IDData is not among the selected columns, as it equals dataId for each row, and is handed to
    // the conversion instead.
    for (int i = 0; i < read; ++i)
        marks.push_back(dbrows::ToGraphMark(rows[i], dataId));
    return true;
}

bool DB_SQLite::ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks)
{
    marks.clear();
    if (!item)
        return false;
    const std::int32_t treeId = item->ID;
    std::int32_t count = 0;
    if (!SelectOne(Sql("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", kTreeMarksTable), {count}, {treeId}))
        return false;
    if (count <= 0)
        return true;
    auto rows = AllocateRows<TreeMarkRow>(ErrorSink, count, kMarkRowBytes,
                                          "Error tree Mark: allocating memory(%d - %d - %d)");
    if (!rows)
        return false;
    // A blob shorter than a descriptor leaves the rest of the new mark's unit.
    unsigned char emptyUnit[UnitDesc::kStoredSize];
    UnitDesc().WriteTo(emptyUnit);
    // Must come before the select, which writes over these bytes; filling afterwards would wipe
    // the units just read.
    for (int i = 0; i < count; ++i)
        std::copy(std::begin(emptyUnit), std::end(emptyUnit), rows[i].Unit);
    TreeMarkRow& f = rows[0];
    int read = count;
    if (!SelectRows(Sql("SELECT Id, Name, Value, Unit, IdGroup FROM %s WHERE TreeId = ?;", kTreeMarksTable), read,
                    sizeof(TreeMarkRow), nullptr, QString(),
                    {f.ID, f.Name, f.Value, SqlBind::Blob(f.Unit, UnitDesc::kStoredSize), f.IdGroup}, 0.0, 100.0,
                    {treeId}))
        return false;
    marks.reserve(static_cast<std::size_t>(read));
    for (int i = 0; i < read; ++i)
        marks.push_back(dbrows::ToTreeMark(rows[i]));
    return true;
}

// Works like the note deletes: a null markId removes every mark of the item, otherwise the one row
// with that id goes.
bool DB_SQLite::DeleteTreeMarks(I_DB_TreeItem* item, const int* markId)
{
    if (!item)
        return false;
    const std::int32_t id = markId ? *markId : item->ID;
    return ExecuteBound(DeleteSql(kTreeMarksTable, "TreeId", markId), {id});
}

// The mark is const, so the row id of an insert does not reach the caller's record; saving the
// same record again with ID 0 inserts a second row.
bool DB_SQLite::SaveTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark)
{
    if (!item)
        return false;
    // The blob bind refers to this array, which therefore stays in scope for both statements.
    unsigned char unit[UnitDesc::kStoredSize];
    mark.Unit.WriteTo(unit);
    const SqlBind unitBlob = SqlBind::Blob(unit, UnitDesc::kStoredSize);
    if (mark.ID > 0) {
        return ExecuteBound(Sql("UPDATE %s SET Name=?, Value=?, Unit=?, IdGroup=? WHERE ID = ?;", kTreeMarksTable),
                            {mark.Name, mark.Value, unitBlob, mark.IdGroup, mark.ID});
    }
    const std::int32_t treeId = item->ID;
    return ExecuteBound(Sql("INSERT INTO %s(TreeId, Name, Value, Unit, IdGroup) VALUES(?,?,?,?,?);", kTreeMarksTable),
                        {treeId, mark.Name, mark.Value, unitBlob, mark.IdGroup});
}

bool DB_SQLite::DeleteNotesMarksAndOldBands(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    // An item without a row id has nothing stored under it, so there is nothing to delete and the
    // call succeeds.
    if (item->ID < 1)
        return true;
    const std::int32_t id = item->ID;
    const int itemClass = item->GetItemClass();
    // Other item classes are turned away before the first delete, so their rows are left alone.
    if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
        return false;
    const bool branch = itemClass == kItemClassBranch;
    const std::int32_t isBranch = branch ? 1 : 0;
    bool ok = true;
    if (branch) {
        // The statement comes before && ok so that it runs even if an earlier one failed; the
        // result is true if all of them succeeded.
        ok = ExecuteBound(Sql("DELETE FROM %s WHERE TreeId = ?;", kTreeNotesTable), {id}) && ok;
        ok = ExecuteBound(Sql("DELETE FROM %s WHERE TreeId = ?;", kTreeMarksTable), {id}) && ok;
    } else {
        ok = ExecuteBound(Sql("DELETE FROM %s WHERE CellId = ?;", kCellNotesTable), {id}) && ok;
        ok = ExecuteBound(Sql("DELETE FROM %s WHERE IDDataCell = ?;", kGraphMarksTable), {id}) && ok;
    }
    // CellId holds branch ids as well as cell ids here, and IsBranch tells them apart: for branch
    // 7 the pair (7, 1) is deleted, while the rows of cell 7, stored as (7, 0), remain.
    ok = ExecuteBound(Sql("DELETE FROM %s WHERE CellId = ? AND IsBranch = ?;", kCellBandsTable), {id, isBranch}) && ok;
    return ok;
}
