// Dynamic records, static value blocks and the change time of cells on the
// server back ends.
#include "db_server/DbMsSql.h"

#include "db_server/ServerBind.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/DataCell.h"
#include "common/SharedBuffer.h"
#include "common/TimeValue.h"
#include "platform/InfoWnd.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using srv::WithId;

namespace {

const QString kCell = QStringLiteral("Tbl_Cell");
// A block's data is at most this long.
constexpr int kStatBlockBuffer = 10000000;

// Milliseconds on the steady clock, which a change of the system time does not move. The value has
// no calendar meaning, so DeleteDynRecordsByIds works with the difference between two calls.
std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Equal down to the millisecond. wDayOfWeek is left out because it follows from the date and is
// set to 0 on the times read here, so it must not make two equal times differ.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour
           && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// The header columns of the list, after Id and Time; FirstLineFreq last where
// the table has it.
std::vector<ColumnBinding> ListColumns(DynRecordEntry& e, bool firstLine)
{
    // The order of the bindings must match the SELECT in ListDynRecords column by column. The
    // targets lie inside e, the first element of the row array; the row size given to
    // SelectWithProgress is what places the later rows in the elements behind it.
    DynRecordHeader& h = e.Header;
    std::vector<ColumnBinding> columns = {
        srv::IntCol(e.Id),       srv::TimeCol(e.Time),      srv::IntCol(h.DataLength), srv::RealCol(h.DataStep),
        srv::RealCol(h.Min1),    srv::RealCol(h.Min2),      srv::RealCol(h.Max1),      srv::RealCol(h.Max2),
        srv::RealCol(h.DC_A),    srv::RealCol(h.DC_B),      srv::IntCol(h.Avg),        srv::IntCol(h.FFTWindow),
        srv::RealCol(h.Speed_Hz), srv::IntCol(h.Type),      srv::IntCol(h.Instrument), srv::IntCol(h.MaxSeverityId)};
    // Bound last because FirstLineColumn adds its column at the end of the select list. Both must
    // be given the same flag, or the bindings and the columns no longer agree in number.
    if (firstLine)
        columns.push_back(srv::RealCol(h.FirstLineFreq));
    return columns;
}

// Begins with a comma so that it can directly follow the last fixed column name. Without the
// column it is empty and the list stays as it was.
QString FirstLineColumn(bool present)
{
    return present ? QStringLiteral(", FirstLineFreq") : QString();
}

} // namespace

// Begins with a space so that it can be appended to a table name. With Route_Format 1 and cell ID
// 42 it gives " WHERE CellId = 42". In other formats it is empty and the statement covers the
// whole table, which must then hold the records of this cell alone. A statement with a WHERE of
// its own cannot append it.
QString DB_MsSql_2008::CellCondition(CDataCell* cell) const
{
    return Route_Format == 1 ? QStringLiteral(" WHERE CellId = %1").arg(cell->ID) : QString();
}

// A null cell, a failed query or a missing row gives false and leaves modified as it was.
bool DB_MsSql_2008::GetCellModified(CDataCell* cell, SYSTEMTIME& modified)
{
    if (!cell)
        return false;
    DbTimestamp stamp;
    if (SelectRow(WithId(QStringLiteral("SELECT Modified FROM  %1 WHERE Id = %2;"), kCell, cell->ID),
                  {srv::TimeCol(stamp)})
        != 1)
        return false;
    modified = TimestampToSystemTime(stamp);
    // The weekday gets a fixed 0, whatever the conversion put there, so that it carries no
    // information for the caller.
    modified.wDayOfWeek = 0;
    return true;
}

// The time travels as a bound parameter, so it never has to be written as text in the server's
// date format. The cell ID is an integer and goes straight into the statement.
bool DB_MsSql_2008::SetCellModified(CDataCell* cell, const SYSTEMTIME& modified)
{
    if (!cell)
        return false;
    const DbTimestamp stamp = SystemTimeToTimestamp(modified);
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Modified = ? WHERE Id = %2;"), kCell, cell->ID),
                        {srv::Time(stamp)});
}

// Reads one record into the locked shared buffer and hands the caller a malloc copy of its bytes,
// to be released with free. On failure data is null and header is a default one, while time,
// dataLength and form keep their old values. dataLength is the number of bytes copied;
// header.DataLength is a column of its own and may differ from it.
bool DB_MsSql_2008::ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                  unsigned char*& data, int& dataLength, int& form)
{
    header = DynRecordHeader();
    data = nullptr;
    if (!cell)
        return false;
    // The lock is held until the method returns. The bytes must be copied out before that, since
    // the buffer is shared and the next user overwrites it.
    CSharedBufferLock buffer(GetSharedBuffer(), CSharedBuffer::kSharedBufferLimit, false, __FILE__, __LINE__);
    if (!buffer.Data()) {
        ReportText(QStringLiteral("#Dynamic record %1: no buffer for its data").arg(recordId));
        return false;
    }
    DbTimestamp stamp;
    std::int32_t size = 0, flags = 0, stored = 0;
    // The row is read into a local header, so a query that fails halfway leaves the caller's
    // header at its defaults.
    DynRecordHeader h;
    const QString table = GetDynTableName(cell);
    const bool firstLine = HasFirstLineColumn(table);
    // The stored length says how many bytes the buffer really holds.
    const QString sql = WithId(QStringLiteral("SELECT Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, "
                                              "DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, Type, Instrument, "
                                              "MaxSeverityId, %3(Data)%4 FROM %1 WHERE ID = %2;"),
                               table, recordId)
                            .arg(BlobLengthFunction(), FirstLineColumn(firstLine));
    // One target for each selected column, in the same order. The optional FirstLineFreq comes
    // after the stored length, as in the statement text, where %3 is the length function and %4
    // the optional column.
    std::vector<ColumnBinding> columns = {
        srv::TimeCol(stamp), srv::BytesCol(buffer.Data(), int(CSharedBuffer::kSharedBufferLimit)),
        srv::IntCol(size), srv::IntCol(h.DataLength), srv::RealCol(h.DataStep), srv::RealCol(h.Min1),
        srv::RealCol(h.Min2), srv::RealCol(h.Max1), srv::RealCol(h.Max2), srv::RealCol(h.DC_A),
        srv::RealCol(h.DC_B), srv::IntCol(h.Avg), srv::IntCol(h.FFTWindow), srv::RealCol(h.Speed_Hz),
        srv::IntCol(flags), srv::IntCol(h.Type), srv::IntCol(h.Instrument),
        srv::IntCol(h.MaxSeverityId), srv::IntCol(stored)};
    if (firstLine)
        columns.push_back(srv::RealCol(h.FirstLineFreq));
    if (SelectRow(sql, columns) != 1)
        return false;
    // A value longer than the buffer cannot have been read whole, so it is refused here instead of
    // being handed on cut short. The negative test must come first: cast to unsigned, a negative
    // length would turn into a huge one.
    if (stored < 0 || std::uint32_t(stored) > CSharedBuffer::kSharedBufferLimit) {
        ReportText(QStringLiteral("DBase : error while getting data"));
        return false;
    }
    // A Size beyond the stored bytes copies only what was read.
    const int length = size < 0 ? 0 : std::min(size, stored);
    // At least one byte is requested because malloc(0) may return null, which would make an empty
    // record look like a lack of memory. An empty record therefore succeeds with a non-null
    // pointer and dataLength 0.
    auto* copy = static_cast<unsigned char*>(std::malloc(std::size_t(std::max(length, 1))));
    if (!copy)
        return false;
    std::memcpy(copy, buffer.Data(), std::size_t(length));
    // The outputs are set together here, after the last step that can fail.
    header = h;
    time = TimestampToFileTime(stamp);
    data = copy;
    dataLength = length;
    form = flags;
    return true;
}

// Updates the row when recordId is positive, otherwise inserts one and puts its new id into
// recordId. An insert whose id cannot be read back counts as failed, although the row has been
// written by then.
bool DB_MsSql_2008::SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& h,
                                  const unsigned char* blob, int blobLength, int form)
{
    if (!cell)
        return false;
    const DbTimestamp stamp = FileTimeToTimestamp(time);
    const std::int32_t size = blobLength, flags = form;
    const QString table = GetDynTableName(cell);
    const bool firstLine = HasFirstLineColumn(table);
    // The update and the insert share this list, so the columns of both statements must keep this
    // order. A new column needs its place in the list, in both statement texts and in both strings
    // of question marks.
    std::vector<ParamBinding> params = {
        srv::Time(stamp),      srv::Bytes(blob, blobLength), srv::Int(size),      srv::Int(h.DataLength),
        srv::Real(h.DataStep), srv::Real(h.Min1),            srv::Real(h.Min2),   srv::Real(h.Max1),
        srv::Real(h.Max2),     srv::Real(h.DC_A),            srv::Real(h.DC_B),   srv::Int(h.Avg),
        srv::Int(h.FFTWindow), srv::Real(h.Speed_Hz),        srv::Int(flags),     srv::Int(h.Type),
        srv::Int(h.Instrument), srv::Int(h.MaxSeverityId)};
    // Added at the end because both statements name FirstLineFreq after MaxSeverityId. The table
    // has 18 parameters without it and 19 with it.
    if (firstLine)
        params.push_back(srv::Real(h.FirstLineFreq));
    if (recordId > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Time = ?, Data = ?, Size = ?, DataLength = ?, "
                                                  "DataStep = ?, Min1 = ?, Min2 = ?, Max1 = ?, Max2 = ?, DC_A = ?, "
                                                  "DC_B = ?, Avg = ?, FFTWindow = ?, Speed_Hz = ?, Flags = ?, Type = ?, "
                                                  "Instrument = ?, MaxSeverityId = ?%3 WHERE ID = %2;"),
                                   table, recordId)
                                .arg(firstLine ? QStringLiteral(", FirstLineFreq = ?") : QString()),
                            params);
    // This text closes the column list and already opens VALUES( so that a literal cell ID can be
    // put in before the question marks.
    const QString columns = QStringLiteral("Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, "
                                           "Avg, FFTWindow, Speed_Hz, Flags, Type, Instrument, MaxSeverityId%1) \t\t\t\t\t\t"
                                           "  VALUES(")
                                .arg(FirstLineColumn(firstLine));
    const QString marks = firstLine ? QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);")
                                    : QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
    // With Route_Format 1 and cell ID 42 the text becomes "INSERT INTO table(CellId, Time, ...)
    // VALUES(42,?,?...". CellId leads both the columns and the values, and as it is written as a
    // number the parameter list stays the same for both formats.
    const QString sql = Route_Format == 1
                            ? QStringLiteral("INSERT INTO %1(CellId, %2%3,%4").arg(table, columns).arg(cell->ID).arg(marks)
                            : QStringLiteral("INSERT INTO %1(%2%3").arg(table, columns, marks);
    if (!ExecuteBound(sql, params))
        return false;
    return ReadLastInsertId(recordId);
}

// Changes the listed parameters of a stored record and leaves its data, length, minima, maxima,
// flags and type alone. Time is changed too when a pointer is given.
bool DB_MsSql_2008::UpdateDynRecordParams(CDataCell* cell, int recordId, const DynRecordHeader& h,
                                          const FILETIME* time)
{
    // A record without a positive id has no row yet, so there is nothing to update and the call
    // succeeds, even with a null cell.
    if (recordId <= 0)
        return true;
    if (!cell)
        return false;
    std::vector<ParamBinding> params = {srv::Real(h.DataStep),  srv::Real(h.DC_A), srv::Real(h.DC_B),
                                        srv::Int(h.Avg),        srv::Int(h.FFTWindow), srv::Real(h.Speed_Hz),
                                        srv::Int(h.MaxSeverityId), srv::Int(h.Instrument)};
    // Declared outside the if block, so that a binding which refers to it is still valid when the
    // statement runs.
    DbTimestamp stamp;
    if (time) {
        stamp = FileTimeToTimestamp(*time);
        params.push_back(srv::Time(stamp));
    }
    return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, FFTWindow = ?, "
                                              "Speed_Hz = ?, MaxSeverityId = ?, Instrument = ?%3 WHERE ID = %2;"),
                               GetDynTableName(cell), recordId)
                            .arg(time ? QStringLiteral(", Time = ?") : QString()),
                        params);
}

// count is set on success alone. The null check here also serves ListDynRecords, which uses the
// cell without testing it again.
bool DB_MsSql_2008::CountDynRecords(CDataCell* cell, int& count)
{
    if (!cell)
        return false;
    std::int32_t n = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(GetDynTableName(cell), CellCondition(cell)),
                  {srv::IntCol(n)})
        != 1)
        return false;
    count = n;
    return true;
}

// Counts the rows, allocates an array of that size and fills it with a second query. The caller
// owns entries and releases it with delete[]. With no records the call succeeds with count 0 and
// does not touch entries, so callers must look at count first.
bool DB_MsSql_2008::ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd* progress,
                                   double from, double to)
{
    if (!CountDynRecords(cell, count))
        return false;
    if (count == 0)
        return true;
    auto* rows = new DynRecordEntry[std::size_t(count)];
    // Goes in as the number of elements the array has room for and comes back as the number of
    // rows read, which may be smaller if records vanished between the two queries.
    int read = count;
    const QString table = GetDynTableName(cell);
    const bool firstLine = HasFirstLineColumn(table);
    const QString sql = QStringLiteral("SELECT Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
                                       "FFTWindow, Speed_Hz, Type, Instrument, MaxSeverityId%3 FROM %1%2 ORDER BY Id ASC;")
                            .arg(table, CellCondition(cell), FirstLineColumn(firstLine));
    // The bindings describe rows[0] and sizeof(DynRecordEntry) is the step from one row to the
    // next, so both must belong to the same type.
    if (!SelectWithProgress(sql, read, int(sizeof(DynRecordEntry)), progress, cell->GetPath(true),
                            ListColumns(rows[0], firstLine), from, to)) {
        delete[] rows;
        entries = nullptr;
        return false;
    }
    entries = rows;
    count = read;
    return true;
}

// Deletes the given records and then sets the cell's LastMeasured to the newest time left. A
// single id of -1 stands for all records of the cell. An empty selection succeeds at once and
// leaves LastMeasured alone.
bool DB_MsSql_2008::DeleteDynRecordsByIds(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                                          double from, double to)
{
    if (count <= 0)
        return true;
    if (!cell || !recordIds)
        return false;
    const QString table = GetDynTableName(cell);
    if (count == 1 && recordIds[0] == -1) {
        if (!Execute(QStringLiteral("DELETE FROM %1%2;").arg(table, CellCondition(cell))))
            return false;
    } else {
        // True when this call opened the transaction. It then also ends it; inside a caller's
        // transaction the commit is left to the caller.
        const bool began = !IsInTransaction() && BeginTransaction();
        std::int64_t lastReport = SteadyMs();
        // Progress per record: from 0 to 50 with 200 records the step is 0.25, so record 100
        // reports 25.
        const double step = (to - from) / count;
        QString list;
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            list += list.isEmpty() ? QString::number(recordIds[i]) : QLatin1Char(',') + QString::number(recordIds[i]);
            // Ids are sent in lists of at most 100, which bounds the length of a statement. With
            // 250 ids the deletes happen at i = 0, 100, 200 and 249 and carry 1, 100, 100 and 49
            // ids. The test for the last index sends the rest that fills no batch.
            if (i % 100 == 0 || i == count - 1) {
                failed = !Execute(QStringLiteral("DELETE FROM %1 WHERE Id IN (%2)").arg(table, list));
                list.clear();
            }
            // Reports at most about once a second, so that long selections do not spend their time
            // on the display.
            if (progress && SteadyMs() - lastReport >= 1000) {
                progress->SetProgress(from + i * step);
                lastReport = SteadyMs();
            }
        }
        if (progress)
            progress->SetProgress(to);
        // A failed batch takes back the others, so the cell never loses half a selection.
        if (failed) {
            // A transaction opened here is rolled back here. One that belongs to the caller is
            // merely marked as failed, because it may hold other work that this method must not
            // end.
            if (began)
                RollbackTransaction();
            else
                SetTransactionFailed(true);
            return false;
        }
        if (began && !CommitTransaction())
            return false;
    }
    // LastMeasured is worked out again from the table, since the newest record may be among those
    // deleted. This comes after the commit, so a failed commit leaves the cell's value unchanged.
    DbTimestamp newest;
    if (SelectRow(QStringLiteral("SELECT MAX(Time) FROM %1%2;").arg(table, CellCondition(cell)),
                  {srv::TimeCol(newest)})
        != 1)
        return false;
    SYSTEMTIME last = TimestampToSystemTime(newest);
    last.wDayOfWeek = 0;
    // MAX over no rows gives NULL rather than a time. A stamp with year 0 is taken as no record
    // left, and LastMeasured becomes all zero.
    if (newest.year == 0)
        last = SYSTEMTIME();
    if (!SameTime(last, cell->LastMeasured))
        cell->LastMeasured = last;
    return true;
}

// Sets MaxSeverityId to 0 on all records of the cell in one statement. The header copies a caller
// already holds are not changed.
bool DB_MsSql_2008::ResetDynSeverities(CDataCell* cell)
{
    if (!cell)
        return false;
    return Execute(QStringLiteral("UPDATE %1 SET MaxSeverityId=0%2;").arg(GetDynTableName(cell), CellCondition(cell)));
}

// Shared by the dynamic and the static range. The smallest value of one column and the largest of
// another are read by two queries, and both outputs are set after the second has succeeded, so a
// caller never sees half a range. The cell must not be null; both callers check it.
bool DB_MsSql_2008::ReadTimeRange(const QString& table, CDataCell* cell, const QString& firstColumn,
                                  const QString& lastColumn, TimeValue& first, TimeValue& last)
{
    const QString condition = Route_Format == 1 ? QStringLiteral(" WHERE CellId=%1").arg(cell->ID) : QString();
    DbTimestamp a, b;
    if (SelectRow(QStringLiteral("SELECT MIN(%1) FROM %2%3;").arg(firstColumn, table, condition), {srv::TimeCol(a)}) != 1)
        return false;
    if (SelectRow(QStringLiteral("SELECT MAX(%1) FROM %2%3;").arg(lastColumn, table, condition), {srv::TimeCol(b)}) != 1)
        return false;
    first = TimestampToTimeValue(a);
    last = TimestampToTimeValue(b);
    return true;
}

// Each record has a single time, so the same column serves for both ends. A cell with no positive
// ID is refused before a table name is built.
bool DB_MsSql_2008::GetDynTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last)
{
    if (!cell || !cell->IsDynamic() || cell->ID <= 0)
        return false;
    return ReadTimeRange(GetDynTableName(cell), cell, QStringLiteral("Time"), QStringLiteral("Time"), first, last);
}

// Blocks span a period, so the range runs from the earliest TimeFrom to the latest TimeTo. Blocks
// of 8 to 10 and 9 to 12 o'clock give 8 to 12; gaps between blocks do not show.
bool DB_MsSql_2008::GetStatTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last)
{
    if (!cell || !cell->IsStatic() || cell->ID <= 0)
        return false;
    return ReadTimeRange(GetStatTableName(cell), cell, QStringLiteral("TimeFrom"), QStringLiteral("TimeTo"), first,
                         last);
}

// Lists the blocks without their data; ReadStatBlock fetches that by Id. The caller releases
// blocks with delete[]. With no blocks the call succeeds with count 0 and leaves blocks untouched.
// The query asks for no order, so callers must not rely on one.
bool DB_MsSql_2008::ListStatBlocks(CDataCell* cell, StatBlockInfo*& blocks, int& count)
{
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    const QString condition = Route_Format == 1 ? QStringLiteral(" WHERE CellId=%1").arg(cell->ID) : QString();
    std::int32_t n = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(table, condition), {srv::IntCol(n)}) != 1)
        return false;
    count = n;
    if (n == 0)
        return true;
    auto* rows = new StatBlockInfo[std::size_t(n)];
    StatBlockInfo& r = rows[0];
    int read = n;
    // Rows were counted just before, so a read that yields none is treated as a failure too. The
    // filter must select the same rows as the count, which sized the array.
    if (!SelectWithProgress(QStringLiteral("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM %1%2;")
                                .arg(table, CellCondition(cell)),
                            read, int(sizeof(StatBlockInfo)), nullptr, QString(),
                            {srv::IntCol(r.Id), srv::TimeCol(r.TimeFrom), srv::TimeCol(r.TimeTo), srv::IntCol(r.Size),
                             srv::IntCol(r.Count), srv::IntCol(r.CRC), srv::IntCol(r.Flags)},
                            0, 0)
        || read < 1) {
        delete[] rows;
        blocks = nullptr;
        return false;
    }
    blocks = rows;
    count = read;
    return true;
}

bool DB_MsSql_2008::ReadStatBlock(CDataCell* cell, StatBlockInfo& block, unsigned char*& data)
{
    data = nullptr;
    if (!cell)
        return false;
    // The length is not known before the read, so the largest size is allocated and cut down
    // afterwards. The memory comes from malloc because realloc needs that.
    auto* buffer = static_cast<unsigned char*>(std::malloc(kStatBlockBuffer));
    if (!buffer)
        return false;
    // Works on a copy, which keeps Id and shields the caller's block from a half-finished read.
    StatBlockInfo b = block;
    std::int32_t stored = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT TimeFrom, TimeTo, Size, Count, CRC, Flags, Data, %3(Data) FROM %1 "
                                        "WHERE Id = %2;"),
                         GetStatTableName(cell), block.Id)
                      .arg(BlobLengthFunction()),
                  {srv::TimeCol(b.TimeFrom), srv::TimeCol(b.TimeTo), srv::IntCol(b.Size), srv::IntCol(b.Count),
                   srv::IntCol(b.CRC), srv::IntCol(b.Flags), srv::BytesCol(buffer, kStatBlockBuffer),
                   srv::IntCol(stored)})
            != 1
        || stored > kStatBlockBuffer) {
        std::free(buffer);
        block.Size = 0;
        return false;
    }
    // A Size beyond the stored bytes copies only what was read.
    b.Size = std::max(0, std::min(b.Size, stored));
    block = b;
    // Handled apart because realloc with size 0 has no dependable result.
    if (b.Size == 0) {
        std::free(buffer);
        return true;
    }
    // Gives back the unused part of the buffer. If realloc fails, the old memory is still valid
    // and is returned at its full size.
    auto* shrunk = static_cast<unsigned char*>(std::realloc(buffer, std::size_t(b.Size)));
    data = shrunk ? shrunk : buffer;
    return true;
}

// Updates the row of block.Id when that is positive, otherwise inserts a new one. The block is
// const, so the id of a new row does not reach the caller; ListStatBlocks finds it.
bool DB_MsSql_2008::StoreStatBlock(CDataCell* cell, const StatBlockInfo& block, const unsigned char* data)
{
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    // All three statements below take these seven values in this order. The CellId of the shared
    // table is written into the text as a number and so needs no parameter.
    const std::vector<ParamBinding> params = {srv::Time(block.TimeFrom), srv::Time(block.TimeTo),
                                              srv::Bytes(data, block.Size), srv::Int(block.Size),
                                              srv::Int(block.Count),     srv::Int(block.CRC), srv::Int(block.Flags)};
    QString sql;
    if (block.Id > 0)
        sql = WithId(QStringLiteral("UPDATE %1 SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ?, CRC = ?, "
                                    "Flags = ? WHERE Id = %2;"),
                     table, block.Id);
    else if (Route_Format == 1)
        sql = WithId(QStringLiteral("INSERT INTO %1(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                    "VALUES(%2,?,?,?,?,?,?,?);"),
                     table, cell->ID);
    else
        sql = QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) VALUES(?,?,?,?,?,?,?);")
                  .arg(table);
    if (!ExecuteBound(sql, params)) {
        ReportText(QStringLiteral("Error stat: storing data (%1/%2)").arg(block.Id).arg(block.Size));
        return false;
    }
    return true;
}

// The row is found by Id alone, so block needs no other field filled in.
bool DB_MsSql_2008::DeleteStatBlock(CDataCell* cell, const StatBlockInfo& block)
{
    if (!cell)
        return false;
    if (!Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Id = %2;"), GetStatTableName(cell), block.Id))) {
        ReportText(QStringLiteral("Error stat: inserting data(delete) (%1)").arg(block.Id));
        return false;
    }
    return true;
}
