// Notes and marks on the server back ends.
#include "db_server/DbMsSql.h"

#include "db/DbSqliteRows.h"

#include "db_server/ServerBind.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"

#include <cstdint>
#include <new>
#include <vector>

using srv::WithId;

namespace {

// The names are bare here. GetQualifiedTableName puts the schema prefix in front for SQL Server
// and returns them unchanged for MySQL.
const QString kCellNotes = QStringLiteral("Tbl_CellNotes");
const QString kTreeNotes = QStringLiteral("Tbl_TreeNotes");
const QString kGraphMarks = QStringLiteral("Tbl_GraphMarks");
const QString kTreeMarks = QStringLiteral("Tbl_TreeMarks");

using dbrows::CellNoteRow;
using dbrows::GraphMarkRow;
using dbrows::TreeMarkRow;
using dbrows::TreeNoteRow;

} // namespace

// Count, then every row into an array of Row records; false when either read
// fails or the rows cannot be allocated.
template <typename Row, typename Out, typename Make>
bool DB_MsSql_2008::ReadOwnedRows(const QString& countSql, const QString& rowSql,
                                  std::vector<ColumnBinding> (*columns)(Row&), std::vector<Out>& out, Make make)
{
    // Emptied before the first query, so a false result leaves no rows of an earlier call behind.
    out.clear();
    std::int32_t count = 0;
    if (SelectRow(countSql, {srv::IntCol(count)}) != 1)
        return false;
    // An owner without rows is a success with an empty list. The return also guards rows[0] below,
    // which needs at least one element.
    if (count <= 0)
        return true;
    std::unique_ptr<Row[]> rows(new (std::nothrow) Row[std::size_t(count)]);
    if (!rows)
        return false;
    // read goes in as the room in the array and comes back as the number of rows fetched, so the
    // copy loop runs to read and not to count.
    int read = count;
    // The columns are bound to the fields of rows[0] and sizeof(Row) is the step between rows, so
    // row 2 lands 2 * sizeof(Row) bytes further on. This needs one contiguous array that stays in
    // place during the read.
    if (!SelectWithProgress(rowSql, read, int(sizeof(Row)), nullptr, QString(), columns(rows[0]), 0, 0))
        return false;
    out.reserve(std::size_t(read));
    for (int i = 0; i < read; ++i)
        out.push_back(make(rows[std::size_t(i)]));
    return true;
}

namespace {

// The bindings match the SELECT list in ReadCellNotes by position, not by name; a column added to
// one must go to the same place in the other.
std::vector<ColumnBinding> CellNoteColumns(CellNoteRow& r)
{
    return {srv::IntCol(r.ID), srv::IntCol(r.CellId), srv::TimeCol(r.Time), srv::TextCol(r.Text)};
}

// Same order as the SELECT in ReadTreeNotes. Confirm is fetched as an integer, which is how
// SaveTreeNote stores it.
std::vector<ColumnBinding> TreeNoteColumns(TreeNoteRow& r)
{
    return {srv::IntCol(r.ID),   srv::IntCol(r.TreeId),  srv::TimeCol(r.Time),       srv::TextCol(r.Text),
            srv::IntCol(r.Type), srv::IntCol(r.Confirm), srv::TimeCol(r.ConfirmTime)};
}

// IDData and IDDataCell are not fetched, as they are the search keys of ReadGraphMarks, which
// passes the data id on to the conversion itself.
std::vector<ColumnBinding> GraphMarkColumns(GraphMarkRow& r)
{
    return {srv::IntCol(r.ID),        srv::IntCol(r.IDGraph),   srv::IntCol(r.IDUnitType), srv::RealCol(r.TextPosX),
            srv::RealCol(r.TextPosY), srv::TextCol(r.Text),     srv::RealCol(r.ValueX),    srv::RealCol(r.ValueY),
            srv::IntCol(r.OldType),   srv::IntCol(r.ShowLine)};
}

// Unit is a fixed block of UnitDesc::kStoredSize bytes, the size SaveTreeMark writes, so the
// reading and the writing side have to change together.
std::vector<ColumnBinding> TreeMarkColumns(TreeMarkRow& r)
{
    return {srv::IntCol(r.ID), srv::TextCol(r.Name), srv::RealCol(r.Value), srv::BytesCol(r.Unit, UnitDesc::kStoredSize),
            srv::IntCol(r.IdGroup)};
}

} // namespace

bool DB_MsSql_2008::ReadCellNotes(CDataCell* cell, std::vector<NoteRec>& notes)
{
    // Cleared here too, because the null check returns before ReadOwnedRows gets to do it.
    notes.clear();
    if (!cell)
        return false;
    const QString table = GetQualifiedTableName(kCellNotes);
    // Both statements carry the same condition, so the count sizes the array for the rows the
    // second one selects. For cell 7 both end in "CellId = 7", give or take a space.
    return ReadOwnedRows(WithId(QStringLiteral("SELECT COUNT(Id) FROM %1 WHERE CellId =%2;"), table, cell->ID),
                         WithId(QStringLiteral("SELECT Id, CellId, Time, Text FROM %1 WHERE CellId = %2;"), table, cell->ID),
                         CellNoteColumns, notes, dbrows::ToCellNote);
}

bool DB_MsSql_2008::ReadTreeNotes(I_DB_TreeItem* item, std::vector<NoteRec>& notes)
{
    notes.clear();
    if (!item)
        return false;
    const QString table = GetQualifiedTableName(kTreeNotes);
    return ReadOwnedRows(WithId(QStringLiteral("SELECT COUNT(Id) FROM %1 WHERE TreeId =%2;"), table, item->ID),
                         WithId(QStringLiteral("SELECT Id, TreeId, Time, Text, Type, Confirm, ConfirmTime FROM %1 WHERE "
                                               "TreeId = %2;"),
                                table, item->ID),
                         TreeNoteColumns, notes, dbrows::ToTreeNote);
}

// A mark belongs to a pair of cell and data id, so both are in the condition. The lambda hands
// dataId to ToGraphMark because the rows do not contain it.
bool DB_MsSql_2008::ReadGraphMarks(CDataCell* cell, int dataId, std::vector<GraphMarkRec>& marks)
{
    marks.clear();
    if (!cell)
        return false;
    const QString table = GetQualifiedTableName(kGraphMarks);
    // Filled in on its own and appended after the table name is in place, so its %1 and %2 cannot
    // mix with the %1 of the statements.
    const QString where = QStringLiteral("WHERE IDData = %1 AND IDDataCell = %2;").arg(dataId).arg(cell->ID);
    return ReadOwnedRows(QStringLiteral("SELECT COUNT(ID) FROM %1 ").arg(table) + where,
                         QStringLiteral("SELECT ID, IdGraph, IdUnitType, TextPosX, TextPosY, Text, ValueX, ValueY, "
                                        "OldType, ShowLine FROM %1 ")
                                 .arg(table)
                             + where,
                         GraphMarkColumns, marks,
                         [dataId](const GraphMarkRow& r) { return dbrows::ToGraphMark(r, dataId); });
}

bool DB_MsSql_2008::ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks)
{
    marks.clear();
    if (!item)
        return false;
    const QString table = GetQualifiedTableName(kTreeMarks);
    return ReadOwnedRows(WithId(QStringLiteral("SELECT COUNT(Id) FROM %1 WHERE TreeId =%2;"), table, item->ID),
                         WithId(QStringLiteral("SELECT Id, Name, Value, Unit, IdGroup FROM %1 WHERE TreeId = %2;"), table,
                                item->ID),
                         TreeMarkColumns, marks, dbrows::ToTreeMark);
}

// Deletes one row when rowId is given, otherwise all rows of the owner. A null rowId is therefore
// the wide case: callers must not pass null to mean "nothing to delete".
bool DB_MsSql_2008::DeleteOwnedRows(const QString& table, const char* ownerColumn, int ownerId, const int* rowId)
{
    const QString qualified = GetQualifiedTableName(table);
    if (rowId)
        return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), qualified, *rowId));
    // The two-argument arg() fills %1 and %2, the second call %3. Owner 7 with "CellId" gives
    // "DELETE FROM [dbo].Tbl_CellNotes WHERE CellId = 7;" on SQL Server. The column name goes in
    // as plain text, so it has to be a literal from the code.
    return Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3;").arg(qualified, QLatin1String(ownerColumn)).arg(ownerId));
}

bool DB_MsSql_2008::DeleteCellNotes(CDataCell* cell, const int* noteId)
{
    // A null cell gives false before its ID is read; the same short circuit protects the tree item
    // in the two methods below.
    return cell && DeleteOwnedRows(kCellNotes, "CellId", cell->ID, noteId);
}

bool DB_MsSql_2008::DeleteTreeNotes(I_DB_TreeItem* item, const int* noteId)
{
    return item && DeleteOwnedRows(kTreeNotes, "TreeId", item->ID, noteId);
}

bool DB_MsSql_2008::DeleteTreeMarks(I_DB_TreeItem* item, const int* markId)
{
    return item && DeleteOwnedRows(kTreeMarks, "TreeId", item->ID, markId);
}

bool DB_MsSql_2008::SaveCellNote(CDataCell* cell, int noteId, const DbTimestamp& time, const QString& text)
{
    if (!cell)
        return false;
    // An id of 0 or less means a new note. The id the server assigns is not handed back, so a
    // caller that needs it has to read the notes again.
    if (noteId <= 0)
        return ExecuteBound(WithId(QStringLiteral("INSERT INTO %1(CellId, Time, Text) VALUES(%2, ?, ?);"), kCellNotes,
                                   cell->ID),
                            {srv::Time(time), srv::Text(text)});
    // The update leaves CellId alone, so a note stays with its cell. Text and time are bound as
    // parameters, which keeps quotes in the text from ending the statement.
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Time = ?, Text = ? WHERE ID = %2;"),
                               GetQualifiedTableName(kCellNotes), noteId),
                        {srv::Time(time), srv::Text(text)});
}

bool DB_MsSql_2008::SaveTreeNote(I_DB_TreeItem* item, int noteId, const DbTimestamp& time,
                                 const DbTimestamp& confirmTime, const QString& text, int type, bool confirm)
{
    if (!item)
        return false;
    // The flag is stored as a number: true becomes 1 and false 0.
    const std::int32_t t = type, c = confirm ? 1 : 0;
    // One list serves both statements, so the question marks in the INSERT and the UPDATE must
    // keep this order: Time, Text, Type, Confirm, ConfirmTime.
    const std::vector<ParamBinding> params = {srv::Time(time), srv::Text(text), srv::Int(t), srv::Int(c),
                                              srv::Time(confirmTime)};
    const QString table = GetQualifiedTableName(kTreeNotes);
    if (noteId <= 0)
        return ExecuteBound(WithId(QStringLiteral("INSERT INTO %1(TreeId, Time, Text, Type, Confirm, ConfirmTime) "
                                                  "VALUES(%2, ?, ?, ?, ?, ?);"),
                                   table, item->ID),
                            params);
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Time = ?, Text = ?, Type = ?, Confirm = ?, ConfirmTime = ? "
                                              "WHERE ID = %2;"),
                               table, noteId),
                        params);
}

bool DB_MsSql_2008::SaveTreeMark(I_DB_TreeItem* item, const TreeMarkRec& mark)
{
    if (!item)
        return false;
    // WriteTo turns the unit into its stored bytes. The buffer is declared at method level so that
    // it outlives the ExecuteBound calls that use it.
    unsigned char unit[UnitDesc::kStoredSize];
    mark.Unit.WriteTo(unit);
    const std::vector<ParamBinding> params = {srv::Text(mark.Name), srv::Real(mark.Value),
                                              srv::Bytes(unit, UnitDesc::kStoredSize), srv::Int(mark.IdGroup)};
    const QString table = GetQualifiedTableName(kTreeMarks);
    // As with notes, an id of 0 or less inserts. Only the INSERT names the owner; the UPDATE finds
    // the mark by its own id and leaves TreeId as it is.
    if (mark.ID <= 0)
        return ExecuteBound(WithId(QStringLiteral("INSERT INTO %1(TreeId, Name, Value, Unit, IdGroup) "
                                                  "VALUES(%2, ?, ?, ?, ?);"),
                                   table, item->ID),
                            params);
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Value = ?, Unit = ?, IdGroup = ? WHERE ID = %2;"),
                               table, mark.ID),
                        params);
}
