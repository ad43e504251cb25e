/*
 * Stores, reads, lists and deletes the dynamic records of a data cell, one row per record, with
 * the header spread over columns and the data in a BLOB. Six header columns hold 8-byte images
 * that overlap inside the header, so reads rebuild the header as bytes in a fixed order and writes
 * cut the images out of those bytes. With Route_Format 1 a table is shared by cells, and
 * statements about a cell's whole set filter by CellId. The texts of inserts and counts are built
 * once per cell and used under ConnectionLock.
 */
#include "db/DbSqlite.h"

#include "model/dbinterface/DbTransaction.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "common/SharedBuffer.h"
#include "common/TimeValue.h"
#include "platform/InfoWnd.h"

#include <QtEndian>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Byte offsets in the 84-byte header of the members whose REAL columns hold
// 8-byte images: the member and the 4 bytes after it.
constexpr int kImageCount = 6;
// The members are 4 bytes wide, so neighbouring images share 4 bytes: the one at 8 covers bytes 8
// to 15, the one at 12 covers 12 to 19. The order is also that of the bits in kImageKinds and of
// the image columns in the statements.
constexpr int kImageOffsets[kImageCount] = {8, 12, 16, 20, 68, 72}; // Min1, Min2, Max1, Max2, DC_A, DC_B
// The image at 72 reaches up to byte 79 and so covers this member too.
constexpr int kInstrumentOffset = 76;

// Bit i set: image column i holds an 8-byte BLOB; then the count of image
// columns that hold a BLOB of another length (damaged rows). The length is
// asked only of BLOBs: of a REAL it would print the number first.
const QString kImageKinds = QStringLiteral(
    "(typeof(Min1)='blob') + 2*(typeof(Min2)='blob') + 4*(typeof(Max1)='blob') + 8*(typeof(Max2)='blob') + "
    "16*(typeof(DC_A)='blob') + 32*(typeof(DC_B)='blob'), "
    "CASE WHEN typeof(Min1)='blob' THEN length(Min1)<>8 ELSE 0 END + "
    "CASE WHEN typeof(Min2)='blob' THEN length(Min2)<>8 ELSE 0 END + "
    "CASE WHEN typeof(Max1)='blob' THEN length(Max1)<>8 ELSE 0 END + "
    "CASE WHEN typeof(Max2)='blob' THEN length(Max2)<>8 ELSE 0 END + "
    "CASE WHEN typeof(DC_A)='blob' THEN length(DC_A)<>8 ELSE 0 END + "
    "CASE WHEN typeof(DC_B)='blob' THEN length(DC_B)<>8 ELSE 0 END");

QString WithTable(const QString& format, const QString& table)
{
    return QString(format).arg(table);
}

QString WithTableAndId(const QString& format, const QString& table, int id)
{
    return QString(format).arg(table).arg(id);
}

double ImageAt(const unsigned char* header, int offset)
{
    // The stored header is little-endian on any machine, and qFromLittleEndian can read from an
    // address without 8-byte alignment, such as offset 12.
    return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(header + offset));
}

// SQLite stores a NaN as NULL and a negative zero as 0; such images go in as
// their 8 bytes.
bool NeedsBlobImage(double image)
{
    // An image joins two members and can therefore have any bit pattern. A member of zero bytes
    // followed by one holding 0x80000000 gives exactly the negative zero tested here; stored as a
    // REAL, the second member would be lost.
    return std::isnan(image) || std::bit_cast<std::uint64_t>(image) == 0x8000000000000000ull;
}

// The image bindings of a header written into bytes; they point into bytes and
// into images, which outlive the statement.
SqlBind ImageBind(const unsigned char* bytes, int offset, const double& image)
{
    // The column then holds a BLOB in this row and may hold a REAL in the next, so reads have to
    // find out the kind for each row.
    if (NeedsBlobImage(image))
        return SqlBind::Blob(bytes + offset, 8);
    return SqlBind(image);
}

// One row of the record list as read; SelectRows fills an array of them.
struct DynListRow
{
    std::int32_t Id = 0;
    DbTimestamp Time;
    std::int32_t DataLength = 0;
    double DataStep = 0.0;
    // Keeps the kind of the stored value beside its 8 bytes, so that a damaged one can be reported
    // with its record's id after the read.
    SqlImage Images[kImageCount];
    std::int32_t Avg = 0;
    std::int32_t FFTWindow = 0;
    double Speed_Hz = 0.0;
    std::int32_t MaxSeverityId = 0;
    std::int32_t Type = 0;
    std::int32_t Instrument = 0;
};

// The header from the columns, in the column order of the reads: each image
// written at its member, so every member keeps its own column's low half and
// FirstLineFreq the high half of Max2; Instrument last from its own column.
DynRecordHeader HeaderFromColumns(std::int32_t type, std::int32_t dataLength, double dataStep,
                                  const unsigned char (&images)[kImageCount][8], std::int32_t avg,
                                  std::int32_t fftWindow, double speedHz, std::int32_t maxSeverityId,
                                  std::int32_t instrument)
{
    // Bytes 36 to 51 are not filled from a column and stay zero.
    unsigned char bytes[DynRecordHeader::kStoredSize] = {};
    qToLittleEndian(type, bytes + 0);
    qToLittleEndian(dataLength, bytes + 4);
    qToLittleEndian(std::bit_cast<std::uint64_t>(dataStep), bytes + 28);
    // The images overlap, so they have to be written in ascending order. Image 0 fills bytes 8 to
    // 15, then image 1 replaces 12 to 15 with Min2's own low half. Written the other way round,
    // the high half of Min1's image would end up in Min2.
    for (int i = 0; i < kImageCount; ++i)
        std::memcpy(bytes + kImageOffsets[i], images[i], 8);
    qToLittleEndian(avg, bytes + 52);
    qToLittleEndian(fftWindow, bytes + 56);
    qToLittleEndian(std::bit_cast<std::uint64_t>(speedHz), bytes + 60);
    // Has to come after the loop, because the last image has just written its high half over these
    // 4 bytes.
    qToLittleEndian(instrument, bytes + kInstrumentOffset);
    qToLittleEndian(maxSeverityId, bytes + 80);
    return DynRecordHeader::ReadFrom(bytes);
}

void RealImages(const double (&reals)[kImageCount], unsigned char (&images)[kImageCount][8])
{
    // Brings REAL values into the byte form that BLOB columns already have, so HeaderFromColumns
    // need not know how a column was stored.
    for (int i = 0; i < kImageCount; ++i)
        qToLittleEndian(std::bit_cast<std::uint64_t>(reals[i]), images[i]);
}

std::int64_t SteadyMs()
{
    // The steady clock does not jump when the system time is set, so the difference of two calls
    // is a true interval.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SameSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The day of the week is not compared, as the date determines it.
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

QString RecordText(const CDataCell* cell, int recordId)
{
    // Works without a cell as well: the text then has an empty name and -1 as the cell's ID.
    return QStringLiteral("#Dynamic record %1 of data cell \"%2\" (%3)")
        .arg(recordId)
        .arg(cell ? cell->Name : QString())
        .arg(cell ? cell->ID : -1);
}

} // namespace

// Reads a record with one SELECT, plus a second one for a row that keeps images as BLOBs. On
// success the caller owns data and releases it with std::free, and dataLength is the row's Size,
// which may be less than the block. On failure data stays null and dataLength 0.
bool DB_SQLite::ReadDynRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                              unsigned char*& data, int& dataLength, int& form)
{
    header = DynRecordHeader();
    data = nullptr;
    dataLength = 0;
    const QString table = cell ? GetDynTableName(cell) : QString();
    if (table.isEmpty())
        return false;

    DbTimestamp stamp;
    std::int32_t size = 0, length = 0, avg = 0, window = 0, flags = 0, severity = 0, type = 0, instrument = 0;
    std::int32_t storedBytes = 0, blobImages = 0, badImages = 0;
    double step = 0.0, speed = 0.0;
    double reals[kImageCount] = {};
    // The data comes straight into a block of its own length; the id is bound,
    // so one prepared statement serves every record of the table.
    SqlHeapBlob blob;
    blob.limit = static_cast<int>(CSharedBuffer::kSharedBufferLimit);
    const std::int32_t id = recordId;
    // length(Data) is asked for as a column of its own, so the checks below compare with what the
    // row holds and do not depend on the block that was delivered.
    const QString sql = WithTable(
        QStringLiteral("SELECT Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
                       "FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument, length(Data), ") +
            kImageKinds + QStringLiteral(" FROM %1 WHERE ID = ?;"),
        table);
    const bool selected = SelectOne(sql,
                                    {stamp, SqlBind::HeapBlob(blob), size, length, step, reals[0], reals[1], reals[2],
                                     reals[3], reals[4], reals[5], avg, window, speed, flags, severity, type,
                                     instrument, storedBytes, blobImages, badImages},
                                    {id});
    // Takes over the block before the result is looked at, so one that was allocated by a failing
    // read is freed too.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(blob.bytes, &std::free);
    if (!selected)
        return false;

    // What the row says about its data is checked against the data it holds.
    if (size < 0 || size > storedBytes) {
        ReportError(RecordText(cell, recordId) +
                        QStringLiteral(" claims %1 bytes of data, but holds %2.").arg(size).arg(storedBytes),
                    -1);
        return false;
    }
    if (static_cast<std::uint32_t>(storedBytes) > CSharedBuffer::kSharedBufferLimit) {
        ReportError(RecordText(cell, recordId) + QStringLiteral(": its data of %1 bytes exceed %2 bytes.")
                                                     .arg(storedBytes)
                                                     .arg(CSharedBuffer::kSharedBufferLimit),
                    -1);
        return false;
    }
    if (badImages != 0) {
        ReportError(RecordText(cell, recordId) + QStringLiteral(": a header column holds a damaged value."), -1);
        return false;
    }

    unsigned char images[kImageCount][8];
    RealImages(reals, images);
    // The first SELECT took the images as doubles, which fits the REAL columns. A blobImages of
    // 18, that is 2 + 16, marks Min2 and DC_A: the loop replaces images 1 and 4 with the stored
    // bytes, and the other four keep those of their REAL values.
    if (blobImages != 0) {
        unsigned char blobs[kImageCount][8] = {};
        std::vector<SqlBind> targets;
        for (auto& blob : blobs)
            targets.push_back(SqlBind::Blob(blob, 8));
        if (!SelectOne(WithTable(QStringLiteral("SELECT Min1, Min2, Max1, Max2, DC_A, DC_B FROM %1 WHERE ID = ?;"), table),
                       targets, {id}))
            return false;
        for (int i = 0; i < kImageCount; ++i) {
            if (blobImages & (1 << i))
                std::memcpy(images[i], blobs[i], 8);
        }
    }

    header = HeaderFromColumns(type, length, step, images, avg, window, speed, severity, instrument);
    // The SELECT has no column for Block, so it is handed out as zeros.
    std::memset(header.Block, 0, sizeof header.Block);
    time = TimestampToFileTime(stamp);
    // Tested after the size checks, so that data over the limit is reported as too large and not
    // as a lack of memory.
    if (!owned) {
        ReportError(RecordText(cell, recordId) + QStringLiteral(": no memory to read it into."), -1);
        return false;
    }
    // Released only now: every failure above frees the block.
    data = owned.release();
    dataLength = size;
    form = flags;
    return true;
}

DB_SQLite::CellStoreTexts& DB_SQLite::KeptTextsOf(CDataCell* cell)
{
    // Makes an entry on a cell's first use. The returned reference points into the shared map, so
    // the callers hold ConnectionLock for as long as they use the texts.
    CellStoreTexts& texts = m_cellStoreTexts[cell->ID];
    if (texts.routeFormat != Route_Format) {
        // The statements depend on Route_Format, so a change of format drops the cell's dynamic
        // and static texts together, and each kind is built again when next asked for.
        texts = CellStoreTexts();
        texts.routeFormat = Route_Format;
    }
    return texts;
}

const DB_SQLite::CellStoreTexts& DB_SQLite::DynTextsOf(CDataCell* cell)
{
    CellStoreTexts& texts = KeptTextsOf(cell);
    if (texts.dynMade)
        return texts;
    texts.dynMade = true;
    const QString table = GetDynTableName(cell);
    // Stops inside the VALUES list, after 18 placeholders for its 18 columns. Format 1 names
    // CellId in front and appends a 19th placeholder; since values are matched by position, the
    // cell's ID has to be bound first, not last.
    static const QString kColumns = QStringLiteral(
        "Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, "
        "Flags, MaxSeverityId, Type, Instrument) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (Route_Format == 1) {
        texts.dynInsert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (CellId, ") + kColumns +
                          QStringLiteral(", ?);");
        texts.dynCount = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE CellId = ?;");
    } else {
        texts.dynInsert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + kColumns + QStringLiteral(");");
        texts.dynCount = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(";");
    }
    return texts;
}

// Works like DynTextsOf but with a flag of its own, so asking for one kind of text does not build
// the other. The insert takes 8 values with CellId in front in format 1, and 7 otherwise.
const DB_SQLite::CellStoreTexts& DB_SQLite::StatTextsOf(CDataCell* cell)
{
    CellStoreTexts& texts = KeptTextsOf(cell);
    if (texts.statMade)
        return texts;
    texts.statMade = true;
    const QString table = GetStatTableName(cell);
    if (Route_Format == 1) {
        texts.statInsert = QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral("(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                          "VALUES(?,?,?,?,?,?,?,?);");
    } else {
        texts.statInsert = QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral("(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) VALUES(?,?,?,?,?,?,?);");
    }
    texts.statList = QStringLiteral("SELECT ID, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM ") + table +
                     CellCondition(cell, QStringLiteral(" WHERE ")) + QStringLiteral(" ORDER BY ID;");
    return texts;
}

// Compiles the two statements that the cell's kind needs and returns true if at least one of them
// succeeded. A cell that is both static and dynamic gets the static ones.
bool DB_SQLite::PrecompileCellStores(CDataCell* cell)
{
    if (!cell || (!cell->IsStatic() && !cell->IsDynamic()))
        return false;
    std::lock_guard lock(ConnectionLock());
    if (!cell->IsStatic()) {
        const CellStoreTexts& texts = DynTextsOf(cell);
        // A cell's first store counts its records to load its header cache.
        const bool count = Precompile(texts.dynCount);
        // The insert stands before the || so that it is compiled in any case; the other way round,
        // a successful count would skip it. The static pair below is ordered the same way.
        return Precompile(texts.dynInsert) || count;
    }
    const CellStoreTexts& texts = StatTextsOf(cell);
    const bool list = Precompile(texts.statList);
    return Precompile(texts.statInsert) || list;
}

// Updates the row when recordId is positive and inserts a new one otherwise; recordId changes only
// after an insert that gave a usable id. The header is first written to its stored byte form,
// because the images are cut from those bytes and span two members each.
bool DB_SQLite::SaveDynRecord(CDataCell* cell, int& recordId, const FILETIME& time, const DynRecordHeader& header,
                              const unsigned char* blob, int blobLength, int form)
{
    if (!cell)
        return false;
    const DbTimestamp stamp = FileTimeToTimestamp(time);
    unsigned char bytes[DynRecordHeader::kStoredSize];
    header.WriteTo(bytes);
    double images[kImageCount];
    for (int i = 0; i < kImageCount; ++i)
        images[i] = ImageAt(bytes, kImageOffsets[i]);
    const std::int32_t size = blobLength;
    const std::int32_t flags = form;
    const std::int32_t cellId = cell->ID;

    // The bindings in column order, with room for the cell id first (route
    // format 1) and the record id last (an update).
    SqlBind values[SqlBindList::kMaxCount];
    std::size_t count = 0;
    const bool shared = Route_Format == 1;
    // The cell's ID goes in only for an insert and the record's id only for an update, so the 18
    // column values grow to 19 at most.
    if (shared && recordId <= 0)
        values[count++] = SqlBind(cellId);
    for (const SqlBind& value : {SqlBind(stamp), SqlBind::Blob(blob, blobLength), SqlBind(size),
                                 SqlBind(header.DataLength), SqlBind(header.DataStep)})
        values[count++] = value;
    for (int i = 0; i < kImageCount; ++i)
        values[count++] = ImageBind(bytes, kImageOffsets[i], images[i]);
    for (const SqlBind& value : {SqlBind(header.Avg), SqlBind(header.FFTWindow), SqlBind(header.Speed_Hz),
                                 SqlBind(flags), SqlBind(header.MaxSeverityId), SqlBind(header.Type),
                                 SqlBind(header.Instrument)})
        values[count++] = value;

    if (recordId > 0) {
        // The row is found by its ID alone, in a shared table too, and its CellId is left as it
        // is.
        const std::int32_t id = recordId;
        values[count++] = SqlBind(id);
        return ExecuteBound(
            WithTable(QStringLiteral("UPDATE %1 SET Time = ?, Data = ?, Size = ?, DataLength = ?, DataStep = ?, "
                                     "Min1 = ?, Min2 = ?, Max1 = ?, Max2 = ?, DC_A = ?, DC_B = ?, Avg = ?, "
                                     "FFTWindow = ?, Speed_Hz = ?, Flags = ?, MaxSeverityId = ?, Type = ?, "
                                     "Instrument = ? WHERE ID = ?;"),
                      GetDynTableName(cell)),
            SqlBindList(values, count));
    }

    std::int64_t id = 0;
    {
        // Held from the insert until its id is fetched: another thread's insert through this
        // connection in between would change the last row id.
        std::lock_guard lock(ConnectionLock());
        const StoreTextRun run(*this);
        if (!ExecuteBound(DynTextsOf(cell).dynInsert, SqlBindList(values, count)))
            return false;
        // Another process may insert into the same file; this connection's own
        // insert is the new row, not the largest id.
        id = GetLastInsertRowId();
    }
    // SQLite's id has 64 bits and recordId is an int, so 2147483647 is accepted, while 2147483648
    // is reported and leaves recordId unchanged.
    if (id < 1 || id > INT32_MAX) {
        ReportError(RecordText(cell, recordId) + QStringLiteral(": the new row has no usable id."), -1);
        return false;
    }
    recordId = static_cast<int>(id);
    return true;
}

// Rewrites eight header columns, and Time if one is given; Data, Size, DataLength, the Min and Max
// columns, Flags and Type keep what was stored. A recordId below 1 names no row, so there is
// nothing to update and the call succeeds.
bool DB_SQLite::UpdateDynRecordParams(CDataCell* cell, int recordId, const DynRecordHeader& header,
                                      const FILETIME* time)
{
    if (recordId < 1)
        return true;
    const QString table = cell ? GetDynTableName(cell) : QString();
    if (table.isEmpty())
        return false;
    unsigned char bytes[DynRecordHeader::kStoredSize];
    header.WriteTo(bytes);
    const double dcA = ImageAt(bytes, 68);
    // This image takes in the 4 bytes of Instrument at 76, so a new Instrument changes the DC_B
    // column as well as its own.
    const double dcB = ImageAt(bytes, 72);
    std::vector<SqlBind> values = {header.DataStep,      ImageBind(bytes, 68, dcA), ImageBind(bytes, 72, dcB),
                                   header.Avg,           header.FFTWindow,          header.Speed_Hz,
                                   header.MaxSeverityId, header.Instrument};
    // The id is bound, not formatted, so that the statement cache keeps one
    // statement for all records (an evaluation rewrites thousands of them).
    DbTimestamp stamp;
    const std::int32_t id = recordId;
    // Values are matched by position: Time follows the eight columns and the id comes last, as in
    // the text. Without a time the stored one is kept.
    if (time) {
        stamp = FileTimeToTimestamp(*time);
        values.push_back(stamp);
        values.push_back(SqlBind(id));
        return ExecuteBound(WithTable(QStringLiteral("UPDATE %1 SET DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, "
                                                     "FFTWindow = ?, Speed_Hz = ?, MaxSeverityId = ?, "
                                                     "Instrument = ?, Time = ? WHERE ID = ?;"),
                                      table),
                            values);
    }
    values.push_back(SqlBind(id));
    return ExecuteBound(WithTable(QStringLiteral("UPDATE %1 SET DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, "
                                                 "FFTWindow = ?, Speed_Hz = ?, MaxSeverityId = ?, "
                                                 "Instrument = ? WHERE ID = ?;"),
                                  table),
                        values);
}

bool DB_SQLite::CountDynRecords(CDataCell* cell, int& count)
{
    if (!cell)
        return false;
    std::int32_t rows = 0;
    const std::int32_t cellId = cell->ID;
    {
        // The statement text is a reference into the kept texts, so the lock has to last until the
        // query is done. On failure count is not written.
        std::lock_guard lock(ConnectionLock());
        const StoreTextRun run(*this);
        const QString& sql = DynTextsOf(cell).dynCount;
        if (!(Route_Format == 1 ? SelectOne(sql, {rows}, {cellId}) : SelectOne(sql, {rows})))
            return false;
    }
    count = rows;
    return true;
}

// A list with the single id -1 stands for all records of the cell; otherwise the ids are deleted
// one by one in a transaction. Afterwards the newest remaining time is read back into
// cell->LastMeasured. A count of 0 or less succeeds without touching the table or the cell.
bool DB_SQLite::DeleteDynRecordsByIds(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                                      double from, double to)
{
    if (count <= 0)
        return true;
    const QString table = cell ? GetDynTableName(cell) : QString();
    if (table.isEmpty() || !recordIds)
        return false;
    const bool shared = Route_Format == 1;

    if (count == 1 && recordIds[0] == -1) {
        // In a shared table the condition spares the records of other cells; a table of the cell's
        // own is emptied.
        const QString sql = shared ? WithTableAndId(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;"), table, cell->ID)
                                   : WithTable(QStringLiteral("DELETE FROM %1;"), table);
        if (!Execute(sql))
            return false;
    } else {
        // Lives to the end of this block, so the transaction is over before the newest time is
        // read below.
        CDbTransaction tr(this);
        std::int64_t lastReport = SteadyMs();
        for (int i = 0; i < count; ++i) {
            // A failed delete ends the loop and rolls the deletes back: after some
            // failures the library has already ended the transaction itself, and
            // further deletes would each be committed on their own.
            const std::int32_t id = recordIds[i];
            if (!tr.Check(ExecuteBound(WithTable(QStringLiteral("DELETE FROM %1 WHERE Id = ?"), table), {id})))
                return false;
            // Limits the reports to about one per second however fast the deletes run. With from
            // 0, to 50 and count 200, a report after the 100th delete (i = 99) gives 25.
            if (progress && SteadyMs() - lastReport >= 1000) {
                progress->SetProgress(from + (i + 1) * (to - from) / count);
                lastReport = SteadyMs();
            }
        }
        if (progress)
            progress->SetProgress(to);
    }

    // MAX yields one row even when no record is left, so the query also has a result for a cell
    // that was just emptied.
    DbTimestamp newest;
    const QString sql = shared ? WithTableAndId(QStringLiteral("SELECT MAX(Time) FROM %1 WHERE CellId = %2;"), table, cell->ID)
                               : WithTable(QStringLiteral("SELECT MAX(Time) FROM %1;"), table);
    if (!SelectOne(sql, {newest}))
        return false;
    const SYSTEMTIME last = TimestampToSystemTime(newest);
    if (!SameSystemTime(last, cell->LastMeasured))
        cell->LastMeasured = last;
    return true;
}

// Needs a dynamic cell with a positive ID. Both outputs are set after both queries have succeeded,
// so a failure leaves the caller's values unchanged.
bool DB_SQLite::GetDynTimeRange(CDataCell* cell, TimeValue& first, TimeValue& last)
{
    if (!cell || !cell->IsDynamic() || cell->ID < 1)
        return false;
    const QString table = GetDynTableName(cell);
    const bool shared = Route_Format == 1;
    DbTimestamp low;
    DbTimestamp high;
    // Asked for in two statements: SQLite can take a lone MIN or MAX from a fitting index without
    // visiting the rows, but not both in one SELECT.
    const QString minSql = shared ? WithTableAndId(QStringLiteral("SELECT MIN(Time) FROM %1 WHERE CellId=%2;"), table, cell->ID)
                                  : WithTable(QStringLiteral("SELECT MIN(Time) FROM %1;"), table);
    const QString maxSql = shared ? WithTableAndId(QStringLiteral("SELECT MAX(Time) FROM %1 WHERE CellId=%2;"), table, cell->ID)
                                  : WithTable(QStringLiteral("SELECT MAX(Time) FROM %1;"), table);
    if (!SelectOne(minSql, {low}) || !SelectOne(maxSql, {high}))
        return false;
    first = TimestampToTimeValue(low);
    last = TimestampToTimeValue(high);
    return true;
}

// Gives the headers and times of the records by ascending Id, without their data, in an array that
// the caller owns and releases with delete[]. A cell without records returns true with entries
// null and count 0.
bool DB_SQLite::ListDynRecords(CDataCell* cell, DynRecordEntry*& entries, int& count, I_InfoWnd* progress,
                               double from, double to)
{
    entries = nullptr;
    int stored = 0;
    if (!CountDynRecords(cell, stored))
        return false;
    count = 0;
    if (stored <= 0)
        return true;

    const QString table = GetDynTableName(cell);
    std::vector<DynListRow> rows(static_cast<std::size_t>(stored));
    DynListRow& r = rows[0];
    // The cell's ID is filled in here already, so the joined text has one marker left, the %1 for
    // the table.
    const QString where = Route_Format == 1 ? QStringLiteral(" WHERE CellId = %1").arg(cell->ID) : QString();
    // Each image column is read as it is stored (REAL or 8-byte BLOB) in the
    // one pass over the rows.
    const QString sql = WithTable(QStringLiteral("SELECT Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, "
                                                 "DC_B, Avg, FFTWindow, Speed_Hz, MaxSeverityId, Type, Instrument FROM %1") +
                                      where + QStringLiteral(" ORDER BY Id ASC;"),
                                  table);
    int read = stored;
    // The targets are the members of the first row, and the size of DynListRow is the step to the
    // next. read limits the rows to the room in the array and comes back as the number filled.
    if (!SelectRows(sql, read, static_cast<int>(sizeof(DynListRow)), progress, cell->GetPath(false),
                    {r.Id, r.Time, r.DataLength, r.DataStep, SqlBind::Image(r.Images[0]), SqlBind::Image(r.Images[1]),
                     SqlBind::Image(r.Images[2]), SqlBind::Image(r.Images[3]), SqlBind::Image(r.Images[4]),
                     SqlBind::Image(r.Images[5]), r.Avg, r.FFTWindow, r.Speed_Hz, r.MaxSeverityId, r.Type,
                     r.Instrument},
                    from, to))
        return false;

    // Owns the array through the early returns below. With read at 0 one entry is allocated all
    // the same, freed again, and entries stays null.
    std::unique_ptr<DynRecordEntry[]> list(new DynRecordEntry[static_cast<std::size_t>(read > 0 ? read : 1)]);
    for (int i = 0; i < read; ++i) {
        const DynListRow& row = rows[static_cast<std::size_t>(i)];
        unsigned char images[kImageCount][8];
        for (int k = 0; k < kImageCount; ++k) {
            // One damaged column fails the whole list, so the caller gets the message and no
            // partly filled array.
            if (row.Images[k].kind == SqlImage::kDamaged) {
                ReportError(RecordText(cell, row.Id) + QStringLiteral(": a header column holds a damaged value."), -1);
                return false;
            }
            std::memcpy(images[k], row.Images[k].bytes, 8);
        }
        DynRecordEntry& entry = list[static_cast<std::size_t>(i)];
        entry.Id = row.Id;
        entry.Time = row.Time;
        entry.Header = HeaderFromColumns(row.Type, row.DataLength, row.DataStep, images, row.Avg, row.FFTWindow,
                                         row.Speed_Hz, row.MaxSeverityId, row.Instrument);
    }
    if (read == 0)
        return true;
    entries = list.release();
    count = read;
    return true;
}

// Clears the severities in the table with one statement; headers that were read earlier keep their
// values.
bool DB_SQLite::ResetDynSeverities(CDataCell* cell)
{
    const QString table = cell ? GetDynTableName(cell) : QString();
    if (table.isEmpty())
        return false;
    return Execute(Route_Format == 1
                       ? WithTableAndId(QStringLiteral("UPDATE %1 SET MaxSeverityId = 0 WHERE CellId = %2;"), table, cell->ID)
                       : WithTable(QStringLiteral("UPDATE %1 SET MaxSeverityId = 0;"), table));
}
