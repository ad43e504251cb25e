#include "db/DbSqlite.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/DataCell.h"

#include <cstdlib>

namespace {

// In the shared table (route format 1) every statement selects the cell's rows;
// a cell's own table holds only its rows.
QString CellCondition(const DB_SQLite& db, const CDataCell* cell, const QString& joiner)
{
    if (db.Route_Format != 1)
        return QString();
    return joiner + QStringLiteral("CellId=%1").arg(cell->ID);
}

} // namespace

bool DB_SQLite::ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count)
{
    blocks = nullptr;
    count = 0;
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    const QString where = CellCondition(*this, cell, QStringLiteral(" WHERE "));

    std::int32_t rows = 0;
    if (!SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(table, where), {rows}))
        return false;
    if (rows <= 0)
        return true;

    // The savers pair new blocks with old ones by position, so the order must
    // be that of the ids, not whatever order the table happens to give.
    auto* list = new StatBlockInfo[rows]{};
    StatBlockInfo& first = list[0];
    int read = rows;
    const bool ok = SelectRows(
        QStringLiteral("SELECT ID, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM %1%2 ORDER BY ID;").arg(table, where),
        read, sizeof(StatBlockInfo), nullptr, QString(),
        {first.Id, first.TimeFrom, first.TimeTo, first.Size, first.Count, first.CRC, first.Flags});
    if (!ok || read <= 0) {
        delete[] list;
        return false;
    }
    blocks = list;
    count = read;
    return true;
}

bool DB_SQLite::ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data)
{
    data = nullptr;
    if (!cell)
        return false;
    auto* buffer = static_cast<unsigned char*>(std::malloc(kMaxStatBlockBytes));
    if (!buffer) {
        block.Size = 0;
        return false;
    }
    // LENGTH gives the bytes the row really holds, so a Size that claims more
    // is caught before anyone reads that far.
    std::int32_t stored = 0;
    const QString sql = QStringLiteral("SELECT TimeFrom, TimeTo, Size, Count, CRC, Flags, LENGTH(Data), Data "
                                       "FROM %1 WHERE ID = ?;")
                            .arg(GetStatTableName(cell));
    const std::int32_t id = block.Id;
    bool ok = SelectOne(sql,
                        {block.TimeFrom, block.TimeTo, block.Size, block.Count, block.CRC, block.Flags, stored,
                         SqlBind::Blob(buffer, kMaxStatBlockBytes)},
                        {id});
    if (ok && (stored > kMaxStatBlockBytes || block.Size < 0 || block.Size > stored)) {
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("Error stat: block %d claims %d bytes, holds %d"),
                                   {block.Id, block.Size, stored});
        ok = false;
    }
    if (!ok) {
        std::free(buffer);
        block.Size = 0;
        return false;
    }
    // Keeps at least one byte, so that an empty block is still a block to free.
    auto* shrunk = static_cast<unsigned char*>(std::realloc(buffer, block.Size > 0 ? block.Size : 1));
    data = shrunk ? shrunk : buffer;
    return true;
}

bool DB_SQLite::StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data)
{
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    const SqlBind blob = SqlBind::Blob(data, block.Size);
    bool ok = false;
    // Numbers are bound too: the text stays the same, so the prepared
    // statement is reused for every block.
    if (block.Id < 1) {
        if (Route_Format == 1) {
            const std::int32_t cellId = cell->ID;
            ok = ExecuteBound(QStringLiteral("INSERT INTO %1(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                             "VALUES(?,?,?,?,?,?,?,?);")
                                  .arg(table),
                              {cellId, block.TimeFrom, block.TimeTo, blob, block.Size, block.Count, block.CRC,
                               block.Flags});
        } else {
            ok = ExecuteBound(QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                             "VALUES(?,?,?,?,?,?,?);")
                                  .arg(table),
                              {block.TimeFrom, block.TimeTo, blob, block.Size, block.Count, block.CRC, block.Flags});
        }
    } else {
        ok = ExecuteBound(QStringLiteral("UPDATE %1 SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ?, "
                                         "CRC = ?, Flags = ? WHERE ID = ?;")
                              .arg(table),
                          {block.TimeFrom, block.TimeTo, blob, block.Size, block.Count, block.CRC, block.Flags,
                           block.Id});
    }
    if (!ok && ErrorSink)
        ErrorSink->ReportError(QStringLiteral("Error stat: storing data (%d/%d)"), {block.Id, block.Size});
    return ok;
}

bool DB_SQLite::DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block)
{
    if (!cell)
        return false;
    const bool ok = ExecuteBound(QStringLiteral("DELETE FROM %1 WHERE ID = ?;").arg(GetStatTableName(cell)), {block.Id});
    if (!ok && ErrorSink)
        ErrorSink->ReportError(QStringLiteral("Error stat: inserting data(delete) (%d)"), {block.Id});
    return ok;
}

bool DB_SQLite::GetStatTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last)
{
    if (!cell || cell->ID < 1)
        return false;
    const QString table = GetStatTableName(cell);
    const QString where = CellCondition(*this, cell, QStringLiteral(" WHERE "));
    // A cell without blocks reads NULL, which is 0.
    double from = 0.0;
    double to = 0.0;
    if (!SelectOne(QStringLiteral("SELECT MIN(TimeFrom) FROM %1%2;").arg(table, where), {from}))
        return false;
    if (!SelectOne(QStringLiteral("SELECT MAX(TimeTo) FROM %1%2;").arg(table, where), {to}))
        return false;
    first = from;
    last = to;
    return true;
}
