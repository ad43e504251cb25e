// Tree and cell rows of the server back ends.
#include "db_server/DbMsSql.h"

#include "db/DbSchema.h"
#include "db/TreeRowValues.h"
#include "db_server/ServerBind.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "common/TimeValue.h"
#include "platform/InfoWnd.h"

#include <cstdint>
#include <memory>
#include <vector>

using srv::WithId;

namespace {

const QString kTree = QStringLiteral("Tbl_Tree");
const QString kCell = QStringLiteral("Tbl_Cell");

std::vector<ColumnBinding> BranchColumns(TreeItemRec& r, bool withModified)
{
    std::vector<ColumnBinding> c = {srv::IntCol(r.ID),           srv::TextCol(r.Name),         srv::IntCol(r.Parent),
                                    srv::IntCol(r.SortId),       srv::IntCol(r.Type),          srv::RealCol(r.Speed_Hz),
                                    srv::RealCol(r.Speed_Factor), srv::RealCol(r.Tacho_Factor), srv::IntCol(r.Stopped),
                                    srv::IntCol(r.IcoId),        srv::TextCol(r.Labels),       srv::TextCol(r.Bands),
                                    srv::TextCol(r.IgnrInhBands), srv::TextCol(r.Groups),      srv::TextCol(r.XmlParams)};
    if (withModified)
        c.push_back(srv::TimeCol(r.Modified));
    return c;
}

std::vector<ColumnBinding> CellColumns(CellItemRec& r)
{
    return {srv::IntCol(r.ID),           srv::TextCol(r.Name),     srv::IntCol(r.Parent),
            srv::IntCol(r.DataType),     srv::IntCol(r.SortId),    srv::IntCol(r.SubType),
            srv::BytesCol(r.MeasConditions.data(), kMeasConditionsSize),
            srv::TimeCol(r.Modified),    srv::IntCol(r.DbFlags),   srv::TimeCol(r.LastMeasured),
            srv::IntCol(r.IntervalType), srv::IntCol(r.Interval),  srv::IntCol(r.ToRoute),
            srv::IntCol(r.RouteEntry),   srv::IntCol(r.MaxSeverityId), srv::TextCol(r.GraphView),
            srv::TextCol(r.Labels),      srv::TextCol(r.Bands),    srv::TextCol(r.Limits),
            srv::TextCol(r.IgnrInhBands), srv::TextCol(r.XmlParams)};
}

// The cell values in the column order of the INSERT and UPDATE.
std::vector<ParamBinding> CellParams(const CellValues& v)
{
    return {srv::Text(v.Name),         srv::Int(v.Parent),        srv::Int(v.DataType),   srv::Int(v.SortId),
            srv::Int(v.SubType),       srv::Bytes(v.MeasConditions.data(), kMeasConditionsSize),
            srv::Int(v.DbFlags),       srv::Time(v.LastMeasured), srv::Int(v.IntervalType), srv::Int(v.Interval),
            srv::Int(v.ToRoute),       srv::Int(v.RouteEntry),    srv::Int(v.MaxSeverityId), srv::Struct(*v.UserLabels),
            srv::Struct(*v.Bands),     srv::Struct(*v.Limits),    srv::Text(v.IgnrInhBands), srv::Struct(*v.Params),
            srv::Time(v.Modified)};
}

QString CellSelect(const QString& interval)
{
    return QStringLiteral("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
                          "LastMeasured, IntervalType, %1, ToRoute, \t\t\t\t  RouteEntry, MaxSeverityId, GraphView, "
                          "Labels, Bands, Limits, IgnrInhBands, XmlParams FROM ")
        .arg(interval);
}

} // namespace

QString DB_MsSql_2008::IntervalColumn() const { return QStringLiteral("Interval"); }
QString DB_MsSql_2008::CellCountColumn() const { return QStringLiteral("ID"); }
// Interval is a reserved word of MySQL: qualified, it passes as a column name.
QString DB_MySql::IntervalColumn() const { return GetQualifiedTableName(kCell) + QStringLiteral(".Interval"); }
QString DB_MySql::CellCountColumn() const { return QStringLiteral("*"); }

template <typename Rec>
bool DB_MsSql_2008::ReadAllRows(const QString& table, const QString& countColumn, const QString& select,
                                std::vector<ColumnBinding> (*columns)(Rec&, bool), Rec*& rows, int& count,
                                I_InfoWnd* progress, double from, double to)
{
    rows = nullptr;
    count = 0;
    int total = 0;
    if (!CountRows(table, total, countColumn)) {
        ReportText(QStringLiteral("Failed to read tree"));
        return false;
    }
    if (total <= 0)
        return true;
    auto* records = new Rec[std::size_t(total)];
    int read = total;
    if (!SelectWithProgress(select, read, int(sizeof(Rec)), progress, QString(), columns(records[0], false), from,
                            to)) {
        delete[] records;
        return false;
    }
    rows = records;
    count = read;
    return true;
}

namespace {
std::vector<ColumnBinding> CellColumnsFlag(CellItemRec& r, bool) { return CellColumns(r); }
} // namespace

bool DB_MsSql_2008::ReadBranches(TreeItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to)
{
    const QString table = GetQualifiedTableName(kTree);
    const QString sql = QStringLiteral("SELECT \t\t\t\t  ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, "
                                       "Tacho_Factor, Stopped, IcoId, \t\t\t\t  Labels, Bands, IgnrInhBands, Groups, "
                                       "XmlParams \t\t\t\t  FROM %1 ORDER BY ID, SortId, Parent ASC")
                            .arg(table);
    return ReadAllRows(table, QStringLiteral("ID"), sql, BranchColumns, rows, count, progress, from, to);
}

bool DB_MsSql_2008::ReadCells(CellItemRec*& rows, int& count, I_InfoWnd* progress, double from, double to)
{
    const QString table = GetQualifiedTableName(kCell);
    const QString sql = CellSelect(IntervalColumn()) + table + QStringLiteral(" ORDER BY Parent, SortId, ID ASC");
    return ReadAllRows(table, CellCountColumn(), sql, CellColumnsFlag, rows, count, progress, from, to);
}

bool DB_MsSql_2008::ReadCell(CDataCell* cell)
{
    if (!cell)
        return false;
    CellItemRec row;
    const QString table = GetQualifiedTableName(kCell);
    if (SelectRow(CellSelect(IntervalColumn()) + QStringLiteral("%1 WHERE ID = %2").arg(table).arg(cell->ID),
                  CellColumns(row))
        != 1)
        return false;
    cell->LoadFromRow(row);
    return true;
}

bool DB_MsSql_2008::RereadTreeItem(CBranch* branch)
{
    if (!branch)
        return false;
    TreeItemRec row;
    const QString sql = QStringLiteral("SELECT \t\t\t\t  \t\tID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, "
                                       "Tacho_Factor, Stopped, IcoId, \t\t\t\t\t\tLabels, Bands, IgnrInhBands, Groups, "
                                       "XmlParams, Modified  \t\t\t\t   FROM %1 WHERE ID = %2");
    if (SelectRow(WithId(sql, kTree, branch->ID), BranchColumns(row, true)) != 1)
        return false;
    branch->LoadFromRow(row);
    return true;
}

bool DB_MsSql_2008::GetTreeItemModified(I_DB_TreeItem* item, DbTimestamp& modified)
{
    if (!item)
        return false;
    return SelectRow(WithId(QStringLiteral("SELECT Modified FROM %1 WHERE ID = %2"), kTree, item->ID),
                     {srv::TimeCol(modified)})
           == 1;
}

bool DB_MsSql_2008::SaveTreeItem(CBranch* branch)
{
    if (!branch)
        return false;
    const DbTimestamp now = SystemTimeToTimestamp(GetLocalTime());
    const BranchValues v(*branch, now);
    const QString table = GetQualifiedTableName(kTree);

    if (branch->ID != -1) {
        if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Parent = ?, SortId = ?, Type = ?, IcoId = ?, "
                                                "Speed_Hz = ?, Speed_Factor = ?, Tacho_Factor = ?, Stopped = ?, "
                                                "Bands = ?, IgnrInhBands = ?, Groups = ?, XmlParams = ?, Modified = ? "
                                                "WHERE ID = %2;"),
                                 table, branch->ID),
                          {srv::Text(v.Name), srv::Int(v.Parent), srv::Int(v.SortId), srv::Int(v.Type),
                           srv::Int(v.IcoId), srv::Real(v.Speed_Hz), srv::Real(v.Speed_Factor),
                           srv::Real(v.Tacho_Factor), srv::Int(v.Stopped), srv::Struct(*v.Bands),
                           srv::Text(v.IgnrInhBands), srv::Struct(*v.Groups), srv::Struct(*v.Params),
                           srv::Time(v.Modified)})) {
            ReportText(QStringLiteral("Error while saving tree item!"));
            return false;
        }
        branch->Modified = now;
        return true;
    }

    // A second item without a parent is refused; the caller keeps the item, as
    // with the file back end.
    const bool isRoot = branch->Parent == nullptr;
    if (isRoot && TreeRoot && TreeRoot.Get() != branch)
        return false;
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
                                     "Stopped, IcoId, Bands, IgnrInhBands, Groups, XmlParams, Modified) "
                                     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);")
                          .arg(table),
                      {srv::Text(v.Name), srv::Int(v.Parent), srv::Int(v.SortId), srv::Int(v.Type),
                       srv::Real(v.Speed_Hz), srv::Real(v.Speed_Factor), srv::Real(v.Tacho_Factor),
                       srv::Int(v.Stopped), srv::Int(v.IcoId), srv::Struct(*v.Bands), srv::Text(v.IgnrInhBands),
                       srv::Struct(*v.Groups), srv::Struct(*v.Params), srv::Time(v.Modified)})) {
        ReportText(QStringLiteral("Failed to insert branch!"));
        return false;
    }
    int id = -1;
    if (ReadLastInsertId(id))
        branch->ID = id;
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

bool DB_MsSql_2008::DeleteTreeItem(CBranch* branch, I_InfoWnd* progress, double from, double to)
{
    if (!branch || branch == TreeRoot.Get())
        return false;
    const unsigned n = branch->GetChildCount();
    const double step = n ? (to - from) / n : 0.0;
    while (branch->GetChildCount() > 0) {
        const unsigned before = branch->GetChildCount();
        if (!branch->GetChild(0)->DeleteFromDb(progress, from, from + step))
            return false;
        // A child that reports success but stays would repeat forever.
        if (branch->GetChildCount() >= before)
            return false;
        from += step;
        if (progress)
            progress->SetText(QString::asprintf("%2.1f%%", from));
    }
    const int id = branch->ID;
    // Without its own row gone the item stays, and so do its notes and placements.
    if (!Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), GetQualifiedTableName(kTree), id)))
        return false;
    for (const char* table : {"Tbl_Tree_Sensors", "Tbl_TreeNotes", "Tbl_Tree_Bearings"})
        Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE TreeId = %2;"),
                       GetQualifiedTableName(QString::fromLatin1(table)), id));
    Execute(QStringLiteral("DELETE FROM %1 WHERE CellId = %2 AND IsBranch = %3;")
                .arg(GetQualifiedTableName(QStringLiteral("Tbl_CellBands")))
                .arg(id)
                .arg(1));
    if (branch->Parent)
        branch->Parent->RemoveChild(branch);
    delete branch;
    return true;
}

bool DB_MsSql_2008::DeleteCellRows(CDataCell* cell)
{
    if (!cell)
        return false;
    const int id = cell->ID;
    const QString records = QStringLiteral("Tbl_Records");
    QString dataSql;
    if (Route_Format == 1) {
        if (cell->IsStatic())
            dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), GetStatTableName(cell), id);
        else if (cell->IsDynamic())
            dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), GetDynTableName(cell), id);
        else if (cell->IsRecord())
            dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), records, id);
    } else {
        // The cell's own table may never have been made (its creation result is
        // not looked at), and the cell must still be deletable.
        const QString own = cell->IsStatic() ? QStringLiteral("Tbl_Cell_Stat_%1").arg(id)
                                             : QStringLiteral("Tbl_Cell_Dyn_%1").arg(id);
        const bool hasOwn = (cell->IsStatic() || cell->IsDynamic()) && HasTable(own, true);
        if (cell->IsStatic() && hasOwn)
            dataSql = QStringLiteral("DROP TABLE %1;").arg(GetStatTableName(cell));
        else if (cell->IsDynamic() && hasOwn)
            dataSql = QStringLiteral("DROP TABLE %1;").arg(GetDynTableName(cell));
        else if (cell->IsRecord() && cell->HasData())
            dataSql = WithId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), records, id);
    }
    DeleteCellStates(cell);
    DeleteCellLimitGroups(cell);
    if (!dataSql.isEmpty() && !Execute(dataSql))
        return false;
    if (!Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), GetQualifiedTableName(kCell), id)))
        return false;
    if (cell->Parent)
        cell->Parent->RemoveChild(cell);
    return true;
}

bool DB_MsSql_2008::DeleteCell(CDataCell* cell)
{
    if (!DeleteCellRows(cell))
        return false;
    delete cell;
    return true;
}

bool DB_MsSql_2008::SaveCellRow(CDataCell* cell)
{
    if (!cell || !cell->Parent)
        return false;
    if (cell->LastMeasured.wYear == 0)
        cell->LastMeasured = TimeValueToSystemTime(0.0);
    const DbTimestamp now = SystemTimeToTimestamp(GetLocalTime());
    const bool insert = cell->ID == -1;
    const CellValues v(*cell, insert, now);
    const QString table = GetQualifiedTableName(kCell);
    const QString interval = IntervalColumn();
    if (!insert) {
        const QString sql = QStringLiteral("UPDATE %1 SET Name = ?, Parent = ?, DataType = ?, SortId = ?, SubType = ?, "
                                           "MeasConditions = ?, DbFlags = ?, LastMeasured = ?, IntervalType = ?, "
                                           "%2 = ?, ToRoute = ?, RouteEntry = ?, MaxSeverityId = ?, Labels = ?, "
                                           "Bands = ?, Limits = ?, IgnrInhBands = ?, XmlParams = ?, Modified = ? "
                                           "WHERE ID = %3;")
                                .arg(table, interval)
                                .arg(cell->ID);
        if (!ExecuteBound(sql, CellParams(v))) {
            ReportText(QStringLiteral("Error saving data cell!"));
            return false;
        }
    } else {
        const QString sql = QStringLiteral("INSERT INTO %1(Name, Parent, DataType, SortId, SubType, MeasConditions, "
                                           "DbFlags, LastMeasured, IntervalType, %2, ToRoute, RouteEntry, "
                                           "MaxSeverityId, Labels, Bands, Limits, IgnrInhBands, XmlParams, Modified) "
                                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);")
                                .arg(table, interval);
        if (!ExecuteBound(sql, CellParams(v))) {
            ReportText(QStringLiteral("Failed to insert cell!"));
            return false;
        }
        int id = -1;
        if (ReadLastInsertId(id))
            cell->ID = id;
        if (Route_Format != 1 && cell->ID > 0) {
            if (cell->IsStatic()) {
                const auto& columns = GetCellStatTableColumns();
                CreateOrUpgradeTable(GetStatTableName(cell), columns.data(), int(columns.size()), false);
            } else if (cell->IsDynamic()) {
                const auto& columns = GetCellDynTableColumns();
                CreateOrUpgradeTable(GetDynTableName(cell), columns.data(), int(columns.size()), false);
            }
        }
    }
    cell->SetModified(TimestampToSystemTime(now));
    return true;
}

bool DB_MsSql_2008::SaveGraphView(CDataCell* cell)
{
    if (!cell)
        return false;
    const GraphView empty;
    const GraphView& view = cell->View ? *cell->View : empty;
    if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET GraphView = ? WHERE ID = %2;"), kCell, cell->ID),
                      {srv::Struct(view)})) {
        ReportText(QStringLiteral("Error while saving CellViewParam!"));
        return false;
    }
    return true;
}

bool DB_MsSql_2008::CountDynRecordRow(CDataCell* cell, int recordId, int& rows)
{
    rows = 0;
    std::int32_t n = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT COUNT(ID) FROM %1 WHERE ID = %2;"), GetDynTableName(cell), recordId),
                  {srv::IntCol(n)})
        != 1)
        return false;
    rows = n;
    return true;
}

bool DB_MsSql_2008::SaveDynRecordLabels(CDataCell* cell, int recordId, const Labels& labels)
{
    if (!cell || recordId < 1)
        return false;
    int rows = 0;
    if (!CountDynRecordRow(cell, recordId, rows) || rows == 0)
        return false;
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Labels=? WHERE ID = %2;"), GetDynTableName(cell), recordId),
                        {srv::Struct(labels)});
}

bool DB_MsSql_2008::ReadDynRecordLabels(CDataCell* cell, int recordId, Labels& labels)
{
    if (!cell || recordId < 1)
        return false;
    int rows = 0;
    if (!CountDynRecordRow(cell, recordId, rows))
        return false;
    if (rows == 0)
        return true;
    return SelectRow(WithId(QStringLiteral("SELECT Labels FROM %1 WHERE ID = %2;"), GetDynTableName(cell), recordId),
                     {{static_cast<ISDStructure*>(&labels), 0, BindType::Structure}})
           == 1;
}

bool DB_MsSql_2008::DynRecordExists(CDataCell* cell, int recordId)
{
    if (!cell || recordId < 1)
        return false;
    int rows = 0;
    return CountDynRecordRow(cell, recordId, rows) && rows != 0;
}
