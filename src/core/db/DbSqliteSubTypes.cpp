#include "db/DbSqlite.h"

#include "db/DbSqliteRows.h"

#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

const QString kSubTypesTable = QStringLiteral("Tbl_SubTypes");
const QString kRoutesTable = QStringLiteral("Tbl_Routes");
const QString kTemplatesTable = QStringLiteral("Tbl_TabTempl");

QString WithTable(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

QString WhereId(int id) { return QStringLiteral(" WHERE ID = ") + QString::number(id) + QLatin1Char(';'); }

using dbrows::RouteHead;
using dbrows::TemplateRow;

void WriteInt32LE(unsigned char* out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

bool DB_SQLite::ReadSubTypes()
{
    SubTypes.clear();
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s;", kSubTypesTable), {total}))
        return false;
    if (total <= 0)
        return true;
    std::vector<SubTypeRec> rows(static_cast<size_t>(total));
    int count = total;
    if (!SelectRows(WithTable("SELECT Id, Name, Data FROM %s;", kSubTypesTable), count,
                    static_cast<int>(sizeof(SubTypeRec)), nullptr, QString(),
                    {rows[0].ID, rows[0].Name, SqlBind::Blob(rows[0].Data.data(), kMeasConditionsSize)}))
        return false;
    if (count == 0)
        return false;
    rows.resize(static_cast<size_t>(count));
    SubTypes = std::move(rows);
    return true;
}

bool DB_SQLite::DeleteSubTypeRow(int id)
{
    return Execute(WithTable("DELETE FROM %s", kSubTypesTable) + WhereId(id));
}

bool DB_SQLite::SaveSubTypeRow(int& id, const QString& name, MeasConditionsBlock data)
{
    const SqlBind blob = SqlBind::Blob(data.data(), kMeasConditionsSize);
    if (id == -1) {
        if (!ExecuteBound(WithTable("INSERT INTO %s(Name, Data) VALUES(?, ?);", kSubTypesTable), {name, blob})) {
            ReportError(QStringLiteral("Err saving subtype"), -1);
            return false;
        }
        id = static_cast<int>(GetLastInsertRowId());
        return true;
    }
    return ExecuteBound(WithTable("UPDATE %s SET Name=?, Data=?", kSubTypesTable) + WhereId(id), {name, blob});
}

bool DB_SQLite::ReadRoutes(RouteRow*& rows, unsigned& count)
{
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s;", kRoutesTable), {total})) {
        count = 0;
        return false;
    }
    count = total > 0 ? unsigned(total) : 0u;
    if (count == 0)
        return true;

    auto fail = [&rows, &count] {
        rows = nullptr;
        count = 0;
        return false;
    };
    std::vector<RouteHead> heads(count);
    int read = total;
    if (!SelectRows(WithTable("SELECT ID, Name, Guid, CellCount, length(CellList) FROM %s;", kRoutesTable), read,
                    static_cast<int>(sizeof(RouteHead)), nullptr, QString(),
                    {heads[0].ID, heads[0].Name, heads[0].Guid, heads[0].CellCount, heads[0].ListBytes}))
        return fail();

    if (read == 0) {
        count = 0;
        return true;
    }
    std::unique_ptr<RouteRow[]> out(new RouteRow[size_t(read)]);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < read; ++i) {
        const RouteHead& head = heads[size_t(i)];
        RouteRow& row = out[size_t(i)];
        const int cells = dbrows::StartRouteRow(head, INT_MAX, row);
        if (cells == 0)
            continue;
        bytes.assign(size_t(cells) * 4, 0);
        if (!SelectOne(WithTable("SELECT CellList FROM %s", kRoutesTable) + WhereId(head.ID),
                       {SqlBind::Blob(bytes.data(), cells * 4)}))
            return fail();
        dbrows::ReadRouteCells(bytes.data(), row);
    }
    count = unsigned(read);
    rows = out.release();
    return true;
}

bool DB_SQLite::DeleteRouteRow(CRoute* route)
{
    if (!route)
        return false;
    return Execute(WithTable("DELETE FROM %s", kRoutesTable) + WhereId(route->ID));
}

bool DB_SQLite::SaveRouteRow(RouteRow& row)
{
    // The blob length is an int of bytes; the list must hold every counted id.
    if (row.CellCount < 0 || size_t(row.CellCount) > row.CellList.size() || row.CellCount > INT_MAX / 4)
        return false;
    // One spare byte keeps the buffer address valid for an empty list, which is
    // then stored as an empty blob rather than NULL.
    std::vector<unsigned char> bytes(size_t(row.CellCount) * 4 + 1, 0);
    for (int c = 0; c < row.CellCount; ++c)
        WriteInt32LE(bytes.data() + size_t(c) * 4, row.CellList[size_t(c)]);
    const std::int32_t cellCount = row.CellCount;
    const SqlBind list = SqlBind::Blob(bytes.data(), row.CellCount * 4);
    if (row.ID == -1) {
        if (!ExecuteBound(WithTable("INSERT INTO %s(Name, Guid, CellCount, CellList) VALUES(?, ?, ?, ?);",
                                    kRoutesTable),
                          {row.Name, row.Guid, cellCount, list}))
            return false;
        row.ID = static_cast<std::int32_t>(GetLastInsertRowId());
        return true;
    }
    return ExecuteBound(WithTable("UPDATE %s SET Name=?, Guid=?, CellCount=?, CellList=?", kRoutesTable) +
                            WhereId(row.ID),
                        {row.Name, row.Guid, cellCount, list});
}

bool DB_SQLite::ReadTabTemplates()
{
    FreeTabTemplates();
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s;", kTemplatesTable), {total}))
        return false;
    if (total <= 0)
        return true;
    std::vector<TemplateRow> rows(static_cast<size_t>(total));
    int count = total;
    if (!SelectRows(WithTable("SELECT Id, Name, Params FROM %s;", kTemplatesTable), count,
                    static_cast<int>(sizeof(TemplateRow)), nullptr, QString(),
                    {rows[0].ID, rows[0].Name, rows[0].Params}))
        return false;
    for (int i = 0; i < count; ++i)
        TabTemplates.emplace_back(dbrows::ToTabTemplate(rows[size_t(i)]));
    return true;
}

bool DB_SQLite::SaveTabTemplateRow(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    const QString text = tabTemplate->ToText();
    if (tabTemplate->ID > 0) {
        return ExecuteBound(WithTable("UPDATE %s SET Name=?, Params=?", kTemplatesTable) + WhereId(tabTemplate->ID),
                            {tabTemplate->Name, text});
    }
    if (!ExecuteBound(WithTable("INSERT INTO %s(Name, Params) VALUES(?, ?);", kTemplatesTable),
                      {tabTemplate->Name, text}))
        return false;
    tabTemplate->ID = static_cast<std::int32_t>(GetLastInsertRowId());
    return true;
}

bool DB_SQLite::DeleteTabTemplateRow(Protocol* tabTemplate)
{
    if (!tabTemplate)
        return false;
    return Execute(WithTable("DELETE FROM %s", kTemplatesTable) + WhereId(tabTemplate->ID));
}
