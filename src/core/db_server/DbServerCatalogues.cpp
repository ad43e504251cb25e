// Sub types, routes, cell states, old band rows, severities and page templates
// on the server back ends.
#include "db_server/DbMsSql.h"

#include "db/DbSqliteRows.h"

#include "db_server/ServerBind.h"
#include "db_server/ServerRows.h"
#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/Branch.h"
#include "model/TreeItem.h"
#include "common/SDStructure.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

using srv::WithId;

namespace {

const QString kSubTypes = QStringLiteral("Tbl_SubTypes");
const QString kRoutes = QStringLiteral("Tbl_Routes");
const QString kCellStates = QStringLiteral("Tbl_CellStates");
const QString kCellBands = QStringLiteral("Tbl_CellBands");
const QString kSeverity = QStringLiteral("Tbl_Severity");
const QString kTemplates = QStringLiteral("Tbl_TabTempl");

// A stored route names at most this many bytes of cell ids.
constexpr int kRouteListBytes = 131072;

using dbrows::RouteHead;
using dbrows::TemplateRow;

std::vector<ColumnBinding> StateColumns(CellStateRec& s)
{
    return {srv::IntCol(s.ID), srv::IntCol(s.CellId), srv::TextCol(s.Name), srv::RealCol(s.ValMin),
            srv::RealCol(s.ValMax)};
}

} // namespace

namespace {
std::vector<ColumnBinding> SubTypeColumns(SubTypeRec& r)
{
    return {srv::IntCol(r.ID), srv::TextCol(r.Name), srv::BytesCol(r.Data.data(), kMeasConditionsSize)};
}
std::vector<ColumnBinding> SeverityColumns(SeverityRec& r)
{
    return {srv::IntCol(r.ID), srv::TextCol(r.Name), srv::IntCol(r.Color), srv::IntCol(r.Severity)};
}
std::vector<ColumnBinding> TemplateColumns(TemplateRow& r)
{
    return {srv::IntCol(r.ID), srv::TextCol(r.Name), srv::TextCol(r.Params)};
}
std::vector<ColumnBinding> BandColumns(CellBandRec& r)
{
    return {srv::IntCol(r.ID),     srv::IntCol(r.CellId),   srv::TextCol(r.Name),     srv::IntCol(r.EvalType),
            srv::RealCol(r.FMin),  srv::RealCol(r.FMax),    srv::IntCol(r.UnitType),  srv::IntCol(r.IsBranch)};
}
} // namespace

bool DB_MsSql_2008::ReadSubTypes()
{
    SubTypes.clear();
    const QString table = GetQualifiedTableName(kSubTypes);
    std::vector<SubTypeRec> rows;
    int count = 0;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table),
                      QStringLiteral("SELECT Id, Name, Data FROM %1;").arg(table), SubTypeColumns, rows, &count))
        return false;
    // Rows counted but none read: the table changed under the reader.
    if (count > 0 && rows.empty())
        return false;
    SubTypes = std::move(rows);
    return true;
}

bool DB_MsSql_2008::DeleteSubTypeRow(int id)
{
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), GetQualifiedTableName(kSubTypes), id));
}

bool DB_MsSql_2008::SaveSubTypeRow(int& id, const QString& name, MeasConditionsBlock data)
{
    const QString table = GetQualifiedTableName(kSubTypes);
    const std::vector<ParamBinding> params = {srv::Text(name), srv::Bytes(data.data(), kMeasConditionsSize)};
    if (id == -1) {
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Data) VALUES(?,?);").arg(table), params)) {
            ReportText(QStringLiteral("Err saving subtype"));
            return false;
        }
        int newId = -1;
        if (ReadLastInsertId(newId))
            id = newId;
        return true;
    }
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Data = ? WHERE Id = %2;"), table, id), params);
}

bool DB_MsSql_2008::ReadRoutes(RouteRow*& rows, unsigned& count)
{
    const QString table = GetQualifiedTableName(kRoutes);
    std::int32_t total = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table), {srv::IntCol(total)}) != 1) {
        count = 0;
        return false;
    }
    count = total > 0 ? unsigned(total) : 0u;
    if (count == 0)
        return true;
    std::vector<RouteHead> heads(count);
    int read = total;
    if (!SelectWithProgress(QStringLiteral("SELECT ID, Name, Guid, CellCount, %2(CellList) FROM %1;")
                                .arg(table, BlobLengthFunction()),
                            read, int(sizeof(RouteHead)), nullptr, QString(),
                            {srv::IntCol(heads[0].ID), srv::TextCol(heads[0].Name), srv::TextCol(heads[0].Guid),
                             srv::IntCol(heads[0].CellCount), srv::IntCol(heads[0].ListBytes)},
                            0, 0)) {
        rows = nullptr;
        count = 0;
        return false;
    }
    std::unique_ptr<RouteRow[]> out(new RouteRow[std::size_t(std::max(read, 1))]);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < read; ++i) {
        const RouteHead& head = heads[std::size_t(i)];
        RouteRow& row = out[std::size_t(i)];
        const int cells = dbrows::StartRouteRow(head, kRouteListBytes, row);
        if (cells == 0)
            continue;
        bytes.assign(std::size_t(cells) * 4, 0);
        if (SelectRow(WithId(QStringLiteral("SELECT CellList FROM %1 WHERE ID = %2;"), table, head.ID),
                      {srv::BytesCol(bytes.data(), cells * 4)})
            != 1) {
            rows = nullptr;
            count = 0;
            return false;
        }
        dbrows::ReadRouteCells(bytes.data(), row);
    }
    count = unsigned(read);
    rows = out.release();
    return true;
}

bool DB_MsSql_2008::DeleteRouteRow(CRoute* route)
{
    if (!route)
        return false;
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE ID = %2;"), GetQualifiedTableName(kRoutes), route->ID));
}

bool DB_MsSql_2008::SaveRouteRow(RouteRow& row)
{
    if (row.CellCount < 0 || std::size_t(row.CellCount) > row.CellList.size() || row.CellCount > kRouteListBytes / 4)
        return false;
    std::vector<unsigned char> bytes(std::size_t(row.CellCount) * 4 + 1, 0);
    for (int c = 0; c < row.CellCount; ++c)
        qToLittleEndian<std::int32_t>(row.CellList[std::size_t(c)], bytes.data() + std::size_t(c) * 4);
    const std::int32_t cellCount = row.CellCount;
    const std::vector<ParamBinding> params = {srv::Text(row.Name), srv::Text(row.Guid), srv::Int(cellCount),
                                              srv::Bytes(bytes.data(), row.CellCount * 4)};
    const QString table = GetQualifiedTableName(kRoutes);
    if (row.ID == -1) {
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Guid, CellCount, CellList) VALUES(?,?,?,?);").arg(table),
                          params))
            return false;
        int id = -1;
        if (ReadLastInsertId(id))
            row.ID = id;
        return true;
    }
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Guid = ?, CellCount = ?, CellList = ? WHERE "
                                              "Id = %2;"),
                               table, row.ID),
                        params);
}

bool DB_MsSql_2008::ReadCellStates()
{
    CellStates.clear();
    const QString table = GetQualifiedTableName(kCellStates);
    std::vector<CellStateRec> rows;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table),
                      QStringLiteral("SELECT ID, CellId, Name, ValMin, ValMax FROM %1;").arg(table), StateColumns, rows))
        return false;
    CellStates = std::move(rows);
    return true;
}

bool DB_MsSql_2008::ReadCellState(int id)
{
    // The next GetCellStates reads the whole table again.
    CellStates.clear();
    const QString table = GetQualifiedTableName(kCellStates);
    std::int32_t count = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT COUNT(Id) FROM %1 WHERE Id = %2;"), table, id), {srv::IntCol(count)}) != 1
        || count != 1)
        return false;
    CellStateRec state;
    int read = 1;
    if (!SelectWithProgress(WithId(QStringLiteral("SELECT ID, CellId, Name, ValMin, ValMax FROM %1 WHERE Id = %2;"), table, id),
                            read, int(sizeof(CellStateRec)), nullptr, QString(), StateColumns(state), 0, 0)
        || read != 1)
        return false;
    CurrentCellState = state;
    return true;
}

bool DB_MsSql_2008::SaveCellState(I_DB_TreeItem* cell, int& id, const QString& name, double valMin, double valMax)
{
    if (!cell)
        return false;
    const QString table = GetQualifiedTableName(kCellStates);
    const std::int32_t cellId = cell->ID;
    const std::vector<ParamBinding> params = {srv::Int(cellId), srv::Text(name), srv::Real(valMin), srv::Real(valMax)};
    if (id > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET CellId = ?, Name = ?, ValMin = ?, ValMax = ? WHERE "
                                                  "Id = %2;"),
                                   table, id),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(CellId, Name, ValMin, ValMax) VALUES(?,?,?,?);").arg(table), params))
        return false;
    int newId = -1;
    if (ReadLastInsertId(newId))
        id = newId;
    return true;
}

bool DB_MsSql_2008::DeleteCellState(int id)
{
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2"), GetQualifiedTableName(kCellStates), id));
}

bool DB_MsSql_2008::DeleteCellStates(I_DB_TreeItem* cell)
{
    if (!cell)
        return false;
    bool allDeleted = true;
    for (const CellStateRec& state : GetCellStates(cell)) {
        if (!DeleteCellState(state.ID))
            allDeleted = false;
    }
    const int id = cell->ID;
    std::erase_if(CellStates, [id](const CellStateRec& state) { return state.CellId == id; });
    return allDeleted;
}

bool DB_MsSql_2008::ReadCellBands(int itemId, int isBranch, std::vector<CellBandRec>& bands)
{
    // A count that cannot be read is a failure: taken as "no rows", a caller
    // that converts and deletes the rows would lose rows it never saw.
    const QString table = GetQualifiedTableName(kCellBands);
    const QString where = QStringLiteral(" WHERE CellId = %1 AND IsBranch = %2;").arg(itemId).arg(isBranch);
    return ReadRowArray(QStringLiteral("SELECT COUNT(ID) FROM %1").arg(table) + where,
                        QStringLiteral("SELECT ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch FROM %1")
                                .arg(table)
                            + where,
                        BandColumns, bands);
}

bool DB_MsSql_2008::DeleteCellBands(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    const int flag = dynamic_cast<CBranch*>(item) ? 1 : 0;
    std::vector<CellBandRec> bands;
    if (!ReadCellBands(item->ID, flag, bands))
        return false;
    for (const CellBandRec& band : bands)
        ExecuteBound(QStringLiteral("DELETE FROM %1 WHERE Id = ? AND IsBranch = ?;").arg(kCellBands),
                     {srv::Int(band.ID), srv::Int(band.IsBranch)});
    return true;
}

bool DB_MsSql_2008::ReadSeverities()
{
    Severities.clear();
    const QString table = GetQualifiedTableName(kSeverity);
    std::vector<SeverityRec> rows;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table),
                      QStringLiteral("SELECT ID, Name, Color, Severity FROM %1 ORDER BY Severity ASC;").arg(table),
                      SeverityColumns, rows))
        return false;
    Severities = std::move(rows);
    return true;
}

bool DB_MsSql_2008::SaveSeverities(std::vector<SeverityRec>& severities)
{
    const QString table = GetQualifiedTableName(kSeverity);
    bool allWritten = true;
    for (SeverityRec& s : severities) {
        const std::vector<ParamBinding> params = {srv::Text(s.Name), srv::Int(s.Color), srv::Int(s.Severity)};
        if (s.ID > 0) {
            if (!ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Color = ?, Severity = ? WHERE ID = %2;"),
                                     table, s.ID),
                              params))
                allWritten = false;
            continue;
        }
        if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Color, Severity) VALUES(?,?,?);").arg(table), params)) {
            allWritten = false;
            continue;
        }
        int id = 0;
        if (ReadLastInsertId(id))
            s.ID = id;
    }
    return allWritten;
}

bool DB_MsSql_2008::DeleteSeverityRow(int id)
{
    const std::int32_t value = id;
    return ExecuteBound(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(GetQualifiedTableName(kSeverity)),
                        {srv::Int(value)});
}

bool DB_MsSql_2008::ReadTabTemplates()
{
    FreeTabTemplates();
    const QString table = GetQualifiedTableName(kTemplates);
    std::vector<TemplateRow> rows;
    if (!ReadRowArray(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table),
                      QStringLiteral("SELECT Id, Name, Params FROM %1;").arg(table), TemplateColumns, rows))
        return false;
    for (const TemplateRow& row : rows)
        TabTemplates.emplace_back(dbrows::ToTabTemplate(row));
    return true;
}

bool DB_MsSql_2008::SaveTabTemplateRow(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    const QString text = tabTemplate->ToText();
    const QString table = GetQualifiedTableName(kTemplates);
    const std::vector<ParamBinding> params = {srv::Text(tabTemplate->Name), srv::Text(text)};
    if (tabTemplate->ID > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Params = ? WHERE Id = %2;"), table,
                                   tabTemplate->ID),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Params) VALUES(?,?);").arg(table), params))
        return false;
    int id = 0;
    if (ReadLastInsertId(id))
        tabTemplate->ID = id;
    return true;
}

bool DB_MsSql_2008::DeleteTabTemplateRow(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2 "), GetQualifiedTableName(kTemplates),
                          tabTemplate->ID));
}
