#include "db/DbSqlite.h"

#include "db/DbSchema.h"
#include "db/TreeRowValues.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/ModifiedStamps.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "common/TimeValue.h"
#include "platform/InfoWnd.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const QString kTreeTable = QStringLiteral("Tbl_Tree");
const QString kCellTable = QStringLiteral("Tbl_Cell");
const QString kSelectCellStamp = QStringLiteral("SELECT Modified FROM  Tbl_Cell WHERE Id = ?;");
const QString kUpdateCellStamp = QStringLiteral("UPDATE Tbl_Cell SET Modified = ? WHERE Id = ?;");
// The has-data bit alone of the flags, the last measurement and the stamp.
const QString kUpdateCellDataState = QStringLiteral(
    "UPDATE Tbl_Cell SET DbFlags = (IFNULL(DbFlags, 0) & ?) | ?, LastMeasured = ?, Modified = ? WHERE ID = ?;");

// The column lists of the readers; the order is that of the row records' bindings.
const QString kBranchColumns = QStringLiteral(
    "ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, IcoId, Labels, Bands, "
    "IgnrInhBands, Groups, XmlParams, Modified");
const QString kCellColumns = QStringLiteral(
    "ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, LastMeasured, IntervalType, "
    "Interval, ToRoute, RouteEntry, MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams");

// Result bindings of one record; SelectRows advances them by the record size.
std::vector<SqlBind> BranchTargets(TreeItemRec& r)
{
    return {r.ID,           r.Name,   r.Parent, r.SortId,       r.Type,   r.Speed_Hz,    r.Speed_Factor, r.Tacho_Factor,
            r.Stopped,      r.IcoId,  r.Labels, r.Bands,        r.IgnrInhBands, r.Groups, r.XmlParams, r.Modified};
}

std::vector<SqlBind> CellTargets(CellItemRec& r)
{
    return {r.ID,           r.Name,          r.Parent,   r.DataType,
            r.SortId,       r.SubType,       SqlBind::Blob(r.MeasConditions.data(), kMeasConditionsSize),
            r.Modified,     r.DbFlags,       r.LastMeasured, r.IntervalType,
            r.Interval,     r.ToRoute,       r.RouteEntry,   r.MaxSeverityId,
            r.GraphView,    r.Labels,        r.Bands,    r.Limits,
            r.IgnrInhBands, r.XmlParams};
}

QString WithId(const QString& format, const QString& table, int id)
{
    return QString(format).arg(table).arg(id);
}

// The new row's id. The collection service writes the same file, so the
// largest id of the table need not be ours; the connection's own last insert is.
std::int32_t NewRowId(const CSqliteDb& db)
{
    const std::int64_t id = db.GetLastInsertRowId();
    return id > 0 && id <= INT32_MAX ? static_cast<std::int32_t>(id) : -1;
}

// The bindings in the column order of the cell INSERT and UPDATE below.
std::vector<SqlBind> CellBindings(const CellValues& v)
{
    return {v.Name,      v.Parent,   v.DataType,     v.SortId,   v.SubType,
            SqlBind::Blob(v.MeasConditions.data(), kMeasConditionsSize),
            v.DbFlags,   v.LastMeasured, v.IntervalType, v.Interval, v.ToRoute,
            v.RouteEntry, v.MaxSeverityId, *v.UserLabels, *v.Bands, *v.Limits,
            v.IgnrInhBands, *v.Params,   v.Modified};
}

// Reads every row of a tree table into a new array (null when the table is empty).
template <typename Rec>
bool ReadWholeTable(CSqliteDb& db, const QString& table, const QString& columns, const QString& order,
                    std::vector<SqlBind> (*targets)(Rec&), Rec*& rows, int& count, I_InfoWnd* progress,
                    double from, double to)
{
    count = 0;
    rows = nullptr;
    std::int32_t total = 0;
    if (!db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table), {total})) {
        db.ReportError(QStringLiteral("Failed to read tree"), -1);
        return false;
    }
    if (total <= 0)
        return true;
    auto* records = new Rec[static_cast<size_t>(total)];
    count = total;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3;").arg(columns, table, order);
    if (!db.SelectRows(sql, count, static_cast<int>(sizeof(Rec)), progress, QString(), targets(records[0]), from,
                       to)) {
        delete[] records;
        return false;
    }
    rows = records;
    return true;
}

} // namespace

bool DB_SQLite::ReadBranches(TreeItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to)
{
    return ReadWholeTable(*this, kTreeTable, kBranchColumns, QStringLiteral("ID, SortId, Parent"), BranchTargets,
                          rows, count, progress, from, to);
}

bool DB_SQLite::ReadCells(CellItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to)
{
    return ReadWholeTable(*this, kCellTable, kCellColumns, QStringLiteral("Parent, SortId, ID"), CellTargets, rows,
                          count, progress, from, to);
}

bool DB_SQLite::ReadCellsEach(const std::function<bool(const CellItemRec&)>& onRow, I_InfoWnd* progress,
                              double from, double to)
{
    std::int32_t total = 0;
    if (!SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(kCellTable), {total})) {
        ReportError(QStringLiteral("Failed to read tree"), -1);
        return false;
    }
    if (total <= 0)
        return true;
    CellItemRec row;
    int done = 0;
    bool stopped = false;
    const bool read = SelectEach(QStringLiteral("SELECT %1 FROM %2;").arg(kCellColumns, kCellTable), CellTargets(row),
                                 [&] {
                                     if (stopped)
                                         return;
                                     stopped = !onRow(row);
                                     // A short or NULL blob fills only part of its
                                     // field: each row starts from an empty record.
                                     row = CellItemRec{};
                                     // As SelectRows: every 20 rows.
                                     if (progress && ++done % 20 == 0)
                                         progress->SetProgress(from + (to - from) * std::min(done, total) / total);
                                 });
    return read && !stopped;
}

bool DB_SQLite::ReadCell(CDataCell* cell)
{
    if (!cell)
        return false;
    CellItemRec row;
    if (!SelectOne(WithId(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(kCellColumns), kCellTable, cell->ID),
                   CellTargets(row)))
        return false;
    cell->LoadFromRow(row);
    return true;
}

bool DB_SQLite::RereadTreeItem(CBranch* branch)
{
    if (!branch)
        return false;
    TreeItemRec row;
    if (!SelectOne(
            WithId(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(kBranchColumns), kTreeTable, branch->ID),
            BranchTargets(row)))
        return false;
    branch->LoadFromRow(row);
    return true;
}

bool DB_SQLite::GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified)
{
    if (!item)
        return false;
    const std::int32_t id = item->ID;
    return SelectOne(QStringLiteral("SELECT Modified FROM %1 WHERE ID = ?").arg(kTreeTable), {modified}, {id});
}

bool DB_SQLite::ReadModifiedStamps(ModifiedStamps& stamps)
{
    stamps.Branches.Clear();
    stamps.Cells.Clear();
    std::int32_t id = 0;
    DbTimestamp stamp;
    const bool ok =
        SelectEach(QStringLiteral("SELECT ID, Modified FROM %1;").arg(kTreeTable), {id, stamp},
                   [&] { stamps.Branches.Add(id, stamp); }) &&
        SelectEach(QStringLiteral("SELECT ID, Modified FROM %1;").arg(kCellTable), {id, stamp},
                   [&] { stamps.Cells.Add(id, stamp); });
    if (!ok) {
        stamps.Branches.Clear();
        stamps.Cells.Clear();
        return false;
    }
    stamps.Branches.Finish();
    stamps.Cells.Finish();
    return true;
}

bool DB_SQLite::GetCellModified(CDataCell* cell, SYSTEMTIME& modified)
{
    if (!cell)
        return false;
    DbTimestamp stamp;
    // Ids are bound throughout: one prepared statement serves every cell.
    const std::int32_t id = cell->ID;
    std::lock_guard lock(ConnectionLock());
    const bool locked = CSqliteDb::HoldsWriteLock();
    if (!locked)
        m_knownStamps.clear();
    if (const auto kept = m_pendingStamps.find(id); kept != m_pendingStamps.end()) {
        stamp = kept->second.stamp;
    } else if (const auto known = m_knownStamps.find(id); known != m_knownStamps.end()) {
        stamp = known->second;
    } else if (!SelectOne(kSelectCellStamp, {stamp}, {id})) {
        return false;
    } else if (locked) {
        m_knownStamps[id] = stamp;
    }
    modified = TimestampToSystemTime(stamp);
    return true;
}

bool DB_SQLite::SetCellModified(CDataCell* cell, const SYSTEMTIME& modified)
{
    if (!cell)
        return false;
    const DbTimestamp stamp = SystemTimeToTimestamp(modified);
    const std::int32_t id = cell->ID;
    std::lock_guard lock(ConnectionLock());
    if (CSqliteDb::IsInTransaction() && !CSqliteDb::IsTransactionLost()) {
        m_pendingStamps[id].stamp = stamp;
        return true;
    }
    return ExecuteBound(kUpdateCellStamp, {stamp, id});
}

bool DB_SQLite::WritePendingStamps()
{
    if (m_pendingStamps.empty())
        return !m_dataStateLost;
    std::map<std::int32_t, PendingStamp> pending;
    pending.swap(m_pendingStamps);
    if (!CSqliteDb::IsInTransaction() || CSqliteDb::IsTransactionLost())
        return !m_dataStateLost;
    // A failed stamp is not reported to the transaction, as the store that set
    // it did not report it either; a failed data state is, as its row would
    // otherwise be committed without it.
    for (const auto& [id, kept] : pending) {
        const std::int32_t cellId = id;
        bool written = false;
        if (!kept.dataState) {
            written = ExecuteBound(kUpdateCellStamp, {kept.stamp, cellId});
        } else {
            const std::int32_t keep = ~kCellFlagHasData;
            written = ExecuteBound(kUpdateCellDataState, {keep, kept.hasData, kept.measured, kept.stamp, cellId});
            if (!written) {
                ReportError(QStringLiteral("Error while saving data cell!"), -1);
                m_dataStateLost = true;
                m_transactionFailed = true;
            }
        }
        if (written)
            m_knownStamps[id] = kept.stamp;
        else
            m_knownStamps.erase(id);
    }
    return !m_dataStateLost;
}

namespace {

// Whether the statement names the cell table itself (not only a value table
// "Tbl_Cell_..."); identifiers are compared without case, as the library does.
// Runs before every statement while stamps are kept: only the few underscores
// of a text are looked at, found by the library's fast search.
bool NamesCellTable(const QString& sql)
{
    static constexpr char16_t kName[] = u"tbl_cell";
    constexpr qsizetype kLength = 8;
    constexpr qsizetype kUnderscore = 3; // where kName has its '_'
    const QStringView view(sql);
    const char16_t* text = reinterpret_cast<const char16_t*>(sql.utf16());
    const qsizetype size = sql.size();
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype mark = view.indexOf(u'_', kUnderscore); mark >= 0; mark = view.indexOf(u'_', mark + 1)) {
        const qsizetype at = mark - kUnderscore;
        if (at + kLength > size)
            return false;
        qsizetype i = 0;
        while (i < kLength && lower(text[at + i]) == kName[i])
            ++i;
        if (i < kLength)
            continue;
        const char16_t after = at + kLength < size ? text[at + kLength] : u' ';
        const bool partOfName = after == u'_' || (after >= u'0' && after <= u'9') ||
                                (lower(after) >= u'a' && lower(after) <= u'z') || after >= 0x80;
        if (!partOfName)
            return true;
    }
    return false;
}

} // namespace

bool DB_SQLite::SaveTreeItem(CBranch* branch)
{
    if (!branch)
        return false;
    const DbTimestamp now = SystemTimeToTimestamp(GetLocalTime());
    const BranchValues v(*branch, now);

    if (branch->ID != -1) {
        const QString sql = QStringLiteral("UPDATE %1 SET Name=?, Parent=?, SortId=?, Type=?, IcoId=?, "
                                           "Speed_Hz=?, Speed_Factor=?, Tacho_Factor=?, Stopped=?, Bands=?, "
                                           "IgnrInhBands=?, Groups=?, XmlParams=?, Modified=? WHERE ID = ?;")
                                .arg(kTreeTable);
        const std::int32_t id = branch->ID;
        if (!ExecuteBound(sql, {v.Name, v.Parent, v.SortId, v.Type, v.IcoId, v.Speed_Hz, v.Speed_Factor,
                                v.Tacho_Factor, v.Stopped, *v.Bands, v.IgnrInhBands, *v.Groups, *v.Params,
                                v.Modified, id})) {
            ReportError(QStringLiteral("Error while saving tree item!"), -1);
            return false;
        }
        branch->Modified = now;
        return true;
    }

    const bool isRoot = branch->Parent == nullptr;
    if (isRoot && TreeRoot && TreeRoot.Get() != branch) {
        ReportError(QStringLiteral("Tree already has a root"), -1);
        return false;
    }
    const QString sql = QStringLiteral("INSERT INTO %1(Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, "
                                       "Tacho_Factor, Stopped, IcoId, Bands, IgnrInhBands, Groups, XmlParams, "
                                       "Modified) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                            .arg(kTreeTable);
    if (!ExecuteBound(sql, {v.Name, v.Parent, v.SortId, v.Type, v.Speed_Hz, v.Speed_Factor, v.Tacho_Factor,
                            v.Stopped, v.IcoId, *v.Bands, v.IgnrInhBands, *v.Groups, *v.Params, v.Modified})) {
        ReportError(QStringLiteral("Failed to insert tree item!"), -1);
        return false;
    }
    branch->ID = NewRowId(*this);
    // Taken only once its row exists: after a failed insert the caller still
    // owns the branch and frees it.
    if (isRoot && !TreeRoot)
        TreeRoot.Reset(branch);

    TreeSensorSet sensors;
    if (branch->GetSensors(sensors, false))
        SaveTreeSensors(branch, sensors);
    std::vector<BearingRec> bearings;
    if (branch->GetBearings(bearings))
        branch->SetBearings(bearings);
    branch->Modified = now;
    return true;
}

bool DB_SQLite::SaveCellRow(CDataCell* cell)
{
    if (!cell)
        return false;
    if (cell->LastMeasured.wYear == 0)
        cell->LastMeasured = TimeValueToSystemTime(0.0);
    const DbTimestamp now = SystemTimeToTimestamp(GetLocalTime());
    const bool insert = cell->ID == -1;
    if (insert && !cell->Parent)
        return false;
    const CellValues v(*cell, insert, now);

    if (!insert) {
        const QString sql = QStringLiteral("UPDATE %1 SET Name=?, Parent=?, DataType=?, SortId=?, SubType=?, "
                                           "MeasConditions=?, DbFlags=?, LastMeasured=?, IntervalType=?, "
                                           "Interval=?, ToRoute=?, RouteEntry=?, MaxSeverityId=?, Labels=?, "
                                           "Bands=?, Limits=?, IgnrInhBands=?, XmlParams=?, Modified=? "
                                           "WHERE ID = ?;")
                                .arg(kCellTable);
        const std::int32_t id = cell->ID;
        std::vector<SqlBind> bindings = CellBindings(v);
        bindings.push_back(SqlBind(id));
        if (!ExecuteBound(sql, bindings)) {
            ReportError(QStringLiteral("Error while saving data cell!"), -1);
            return false;
        }
    } else {
        const QString sql = QStringLiteral("INSERT INTO %1(Name, Parent, DataType, SortId, SubType, MeasConditions, "
                                           "DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, "
                                           "MaxSeverityId, Labels, Bands, Limits, IgnrInhBands, XmlParams, Modified) "
                                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
                                .arg(kCellTable);
        std::lock_guard lock(ConnectionLock());
        m_insertingCell = true;
        const bool inserted = ExecuteBound(sql, CellBindings(v));
        m_insertingCell = false;
        if (!inserted) {
            ReportError(QStringLiteral("Failed to insert cell!"), -1);
            return false;
        }
        cell->ID = NewRowId(*this);
        if (Route_Format != 1 && (cell->IsStatic() || cell->IsDynamic())) {
            const bool dynamic = !cell->IsStatic();
            const QString table = dynamic ? GetDynTableName(cell) : GetStatTableName(cell);
            if (CSqliteDb::IsInTransaction() && !CSqliteDb::IsTransactionLost())
                m_pendingCellTables.push_back({table, dynamic});
            else
                CreateCellTable(table, dynamic);
        }
    }
    cell->SetModified(TimestampToSystemTime(now));
    return true;
}

bool DB_SQLite::SaveCellDataState(CDataCell* cell)
{
    if (!cell)
        return false;
    if (cell->ID == -1)
        return SaveCellRow(cell);
    if (cell->LastMeasured.wYear == 0)
        cell->LastMeasured = TimeValueToSystemTime(0.0);
    const std::int32_t keep = ~kCellFlagHasData;
    const std::int32_t hasData = cell->DbFlags & kCellFlagHasData;
    const DbTimestamp measured = SystemTimeToTimestamp(cell->LastMeasured);
    const DbTimestamp now = SystemTimeToTimestamp(GetLocalTime());
    const std::int32_t id = cell->ID;
    std::lock_guard lock(ConnectionLock());
    if (CSqliteDb::IsInTransaction() && !CSqliteDb::IsTransactionLost()) {
        // Kept with the cell's stamp: a store sets the stamp right after, and
        // the row is then updated once.
        m_pendingStamps[id] = PendingStamp{now, true, hasData, measured};
    } else if (!ExecuteBound(kUpdateCellDataState, {keep, hasData, measured, now, id})) {
        ReportError(QStringLiteral("Error while saving data cell!"), -1);
        return false;
    } else {
        // The row holds a newer stamp than one kept for it.
        m_pendingStamps.erase(id);
        if (CSqliteDb::HoldsWriteLock())
            m_knownStamps[id] = now;
    }
    cell->SetModified(TimestampToSystemTime(now));
    return true;
}

bool DB_SQLite::CreateCellTable(const QString& table, bool dynamic)
{
    const auto& columns = dynamic ? GetCellDynTableColumns() : GetCellStatTableColumns();
    return CreateOrUpgradeTable(table, columns.data(), static_cast<int>(columns.size()), false);
}

void DB_SQLite::BeforeCall(const QString& sql)
{
    // The stamps' own statements are run by their keeper, and a data state's
    // update writes its own cell's stamp (dropping the one kept for it); the
    // commit and every other statement that may read or write the cell rows
    // find them written. Such a statement may change a stamp: none is known after it.
    if ((!m_pendingStamps.empty() || !m_knownStamps.empty()) && !m_runningStoreText && sql != kUpdateCellStamp &&
        sql != kSelectCellStamp && sql != kUpdateCellDataState) {
        const bool cellRows = NamesCellTable(sql);
        if (!m_pendingStamps.empty() && (cellRows || sql.startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive) ||
                                         sql.startsWith(QLatin1String("END"), Qt::CaseInsensitive)))
            WritePendingStamps();
        if (cellRows)
            m_knownStamps.clear();
    }
    if (m_pendingCellTables.empty() || m_insertingCell)
        return;
    std::vector<PendingCellTable> pending;
    pending.swap(m_pendingCellTables);
    // A transaction that ended without its commit took the cells' rows with it.
    if (!CSqliteDb::IsInTransaction() || CSqliteDb::IsTransactionLost())
        return;
    for (const PendingCellTable& table : pending)
        CreateCellTable(table.name, table.dynamic);
}

bool DB_SQLite::SaveGraphView(CDataCell* cell)
{
    if (!cell)
        return false;
    const GraphView empty;
    const GraphView& view = cell->View ? *cell->View : empty;
    const std::int32_t id = cell->ID;
    if (!ExecuteBound(QStringLiteral("UPDATE %1 SET GraphView = ? WHERE ID = ?;").arg(kCellTable), {view, id})) {
        ReportError(QStringLiteral("Error while saving CellViewParam!"), -1);
        return false;
    }
    return true;
}

bool DB_SQLite::DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to)
{
    if (!branch || branch == TreeRoot.Get())
        return false;
    CDbTransaction tr(this);
    const unsigned n = branch->GetChildCount();
    const double share = n ? (to - from) / n : 0.0;
    double position = from;
    while (branch->GetChildCount() > 0) {
        const unsigned before = branch->GetChildCount();
        I_DB_TreeItem* child = branch->GetChild(0);
        if (!child->DeleteFromDb(progress, position, position + share))
            return false;
        // A child that reports success but stays would repeat forever.
        if (branch->GetChildCount() >= before)
            return false;
        position += share;
        if (progress)
            progress->SetTextAndProgress(QString::asprintf("%2.1f%%", position), position);
    }
    const int id = branch->ID;
    if (!tr.Check(Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), kTreeTable, id))))
        return false;
    // SQLite hands the id out again: notes, marks and old bands left behind
    // would belong to the next new item.
    if (!tr.Check(DeleteNotesMarksAndOldBands(branch)))
        return false;
    Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE TreeId = %2;"), QStringLiteral("Tbl_Tree_Sensors"), id));
    Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE TreeId = %2;"), QStringLiteral("Tbl_Tree_Bearings"), id));
    // Committed before the branch leaves the tree, so that a failed commit
    // leaves it where the file still has it.
    if (!tr.Commit())
        return false;
    if (branch->Parent)
        branch->Parent->RemoveChild(branch);
    delete branch;
    return true;
}

bool DB_SQLite::DeleteCellRows(CDataCell* cell)
{
    if (!cell)
        return false;
    const int id = cell->ID;
    QString dataSql;
    if (cell->IsStatic() || cell->IsDynamic()) {
        const QString table = cell->IsStatic() ? GetStatTableName(cell) : GetDynTableName(cell);
        // A per-cell table may never have been created (its creation result is
        // not looked at), and the cell must still be deletable.
        dataSql = Route_Format == 1 ? WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), table, id)
                                    : QStringLiteral("DROP TABLE IF EXISTS %1;").arg(table);
    } else if (cell->IsRecord()) {
        dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), QStringLiteral("Tbl_Records"), id);
    } else if (cell->IsImage()) {
        dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), QStringLiteral("Tbl_Cell_Bin"), id);
    }

    CDbTransaction tr(this);
    DeleteCellStates(cell);
    std::erase_if(CellStates, [id](const CellStateRec& state) { return state.CellId == id; });
    DeleteCellLimitGroups(cell);

    if (!dataSql.isEmpty() && !tr.Check(Execute(dataSql)))
        return false;
    // The cell's id is handed out again: its notes, marks and old bands go with it.
    if (!tr.Check(DeleteNotesMarksAndOldBands(cell)))
        return false;
    if (!tr.Check(Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), kCellTable, id))))
        return false;
    if (!tr.Commit())
        return false;
    if (cell->Parent)
        cell->Parent->RemoveChild(cell);
    return true;
}

bool DB_SQLite::DeleteCell(CDataCell* cell)
{
    if (!DeleteCellRows(cell))
        return false;
    delete cell;
    return true;
}

bool DB_SQLite::SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels)
{
    if (!cell || recordId < 1)
        return false;
    const QString table = GetDynTableName(cell);
    std::int32_t rows = 0;
    if (!SelectOne(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;"), table, recordId), {rows}))
        return false;
    if (rows == 0)
        return false;
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Labels=? WHERE ID = %2;"), table, recordId), {labels});
}

bool DB_SQLite::ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels)
{
    if (!cell || recordId < 1)
        return false;
    const QString table = GetDynTableName(cell);
    std::int32_t rows = 0;
    if (!SelectOne(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;"), table, recordId), {rows}))
        return false;
    if (rows == 0)
        return true;
    return SelectOne(WithId(QStringLiteral("SELECT Labels FROM %1 WHERE ID = %2;"), table, recordId), {labels});
}

bool DB_SQLite::DynRecordExists(CDataCell* cell, int recordId)
{
    if (!cell || recordId < 1)
        return false;
    std::int32_t rows = 0;
    return SelectOne(WithId(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;"), GetDynTableName(cell), recordId),
                     {rows}) &&
           rows != 0;
}

int DB_SQLite::GetNewDbRouteFormat() { return 1; }
