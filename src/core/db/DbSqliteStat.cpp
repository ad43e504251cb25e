#include "db/DbSqlite.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/DataCell.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

QString DB_SQLite::CellCondition(const CDataCell* cell, const QString& joiner) const
{
    if (Route_Format != 1)
        return QString();
    return joiner + QStringLiteral("CellId=%1").arg(cell->ID);
}

bool DB_SQLite::ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count)
{
    blocks = nullptr;
    count = 0;
    if (!cell)
        return false;
    // One pass over the rows, without a count first (one statement less per
    // list). The savers pair new blocks with old ones by position, so the
    // order must be that of the ids, not whatever order the table happens to give.
    std::vector<StatBlockInfo> read;
    StatBlockInfo row{};
    std::lock_guard lock(ConnectionLock());
    const StoreTextRun run(*this);
    const bool ok = SelectEach(StatTextsOf(cell).statList,
                               {row.Id, row.TimeFrom, row.TimeTo, row.Size, row.Count, row.CRC, row.Flags},
                               [&] { read.push_back(row); });
    if (!ok)
        return false;
    if (read.empty())
        return true;
    auto* list = new StatBlockInfo[read.size()]{};
    std::copy(read.begin(), read.end(), list);
    blocks = list;
    count = int(read.size());
    return true;
}

bool DB_SQLite::ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data)
{
    data = nullptr;
    if (!cell)
        return false;
    // The blob comes in a block of its own length; one longer than any block
    // may be is not copied at all.
    SqlHeapBlob blob;
    blob.limit = kMaxStatBlockBytes;
    const QString sql = QStringLiteral("SELECT TimeFrom, TimeTo, Size, Count, CRC, Flags, Data FROM %1 WHERE ID = ?;")
                            .arg(GetStatTableName(cell));
    const std::int32_t id = block.Id;
    bool ok = SelectOne(sql,
                        {block.TimeFrom, block.TimeTo, block.Size, block.Count, block.CRC, block.Flags,
                         SqlBind::HeapBlob(blob)},
                        {id});
    // The row's real length catches a Size that claims more than it holds.
    if (ok && (!blob.bytes || block.Size < 0 || block.Size > blob.size)) {
        if (ErrorSink)
            ErrorSink->ReportError(QStringLiteral("Error stat: block %d claims %d bytes, holds %d"),
                                   {block.Id, block.Size, blob.size});
        ok = false;
    }
    if (!ok) {
        std::free(blob.bytes);
        block.Size = 0;
        return false;
    }
    data = blob.bytes;
    return true;
}

bool DB_SQLite::ReadAllStatBlocks(CDataCell* cell, std::vector<StatBlockInfo>& blocks,
                                  std::vector<unsigned char*>& data)
{
    blocks.clear();
    data.clear();
    if (!cell)
        return false;
    // The list and the blobs in one statement, with the checks of ReadStatBlock
    // row by row; the first row that fails them fails the read.
    SqlHeapBlob blob;
    blob.limit = kMaxStatBlockBytes;
    StatBlockInfo row{};
    bool damaged = false;
    StatBlockInfo bad{};
    int badLength = 0;
    // In the shared table the cell is bound, so one compiled statement serves
    // every cell. In a table per cell the statement is compiled for each read
    // once the statement cache is full: it names only the columns the values
    // need (each costs the compile more than its read; the values carry their
    // own times) and has no ORDER BY, as the rows come in id order from the
    // table itself (and are put in that order should they not).
    const bool shared = Route_Format == 1;
    const std::int32_t cellId = cell->ID;
    const bool ok = SelectEach(
        QStringLiteral("SELECT ID, Size, Count, CRC, Flags, Data FROM %1%2;")
            .arg(GetStatTableName(cell), shared ? QStringLiteral(" WHERE CellId=?") : QString()),
        {row.Id, row.Size, row.Count, row.CRC, row.Flags, SqlBind::HeapBlob(blob)},
        [&] {
            if (damaged)
                return;
            if (!blob.bytes || row.Size < 0 || row.Size > blob.size) {
                damaged = true;
                bad = row;
                badLength = blob.size;
                return;
            }
            blocks.push_back(row);
            data.push_back(blob.bytes);
            blob.bytes = nullptr;
        },
        shared ? SqlBindList{cellId} : SqlBindList{});
    std::free(blob.bytes);
    if (ok && damaged && ErrorSink)
        ErrorSink->ReportError(QStringLiteral("Error stat: block %d claims %d bytes, holds %d"),
                               {bad.Id, bad.Size, badLength});
    if (!ok || damaged) {
        for (unsigned char* bytes : data)
            std::free(bytes);
        blocks.clear();
        data.clear();
        return false;
    }
    const auto byId = [](const StatBlockInfo& a, const StatBlockInfo& b) { return a.Id < b.Id; };
    if (!std::is_sorted(blocks.begin(), blocks.end(), byId)) {
        std::vector<std::size_t> order(blocks.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return byId(blocks[a], blocks[b]); });
        std::vector<StatBlockInfo> sortedBlocks;
        std::vector<unsigned char*> sortedData;
        sortedBlocks.reserve(order.size());
        sortedData.reserve(order.size());
        for (const std::size_t i : order) {
            sortedBlocks.push_back(blocks[i]);
            sortedData.push_back(data[i]);
        }
        blocks.swap(sortedBlocks);
        data.swap(sortedData);
    }
    return true;
}

bool DB_SQLite::StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data)
{
    if (!cell)
        return false;
    const SqlBind blob = SqlBind::Blob(data, block.Size);
    bool ok = false;
    // Numbers are bound too: the text stays the same, so the prepared
    // statement is reused for every block.
    if (block.Id < 1) {
        std::lock_guard lock(ConnectionLock());
        const QString& sql = StatTextsOf(cell).statInsert;
        const StoreTextRun run(*this);
        if (Route_Format == 1) {
            const std::int32_t cellId = cell->ID;
            ok = ExecuteBound(sql, {cellId, block.TimeFrom, block.TimeTo, blob, block.Size, block.Count, block.CRC,
                                    block.Flags});
        } else {
            ok = ExecuteBound(sql, {block.TimeFrom, block.TimeTo, blob, block.Size, block.Count, block.CRC, block.Flags});
        }
    } else {
        ok = ExecuteBound(QStringLiteral("UPDATE %1 SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ?, "
                                         "CRC = ?, Flags = ? WHERE ID = ?;")
                              .arg(GetStatTableName(cell)),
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
    const QString where = CellCondition(cell, QStringLiteral(" WHERE "));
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
