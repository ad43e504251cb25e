/*
 * Keeps two kinds of measurement data in SQLite: record rows whose four large parts travel between
 * blob columns and files in a folder, and binary records whose bytes travel through memory. Record
 * parts pass through the two blob copy methods, which check the names and the condition before the
 * base class does the copying. Lists are counted first, then read into an array that the caller
 * takes over. A new row's id is written back into the caller's structure, and later operations
 * find the row by it. Methods return false at the first failing step, and nothing here takes back
 * the steps before it.
 */
#include "db/DbSqlite.h"

#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/RecordRow.h"
#include "model/DataCell.h"
#include "common/FileUtils.h"
#include "platform/InfoWnd.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString kRecordsTable = QStringLiteral("Tbl_Records");
const QString kBinTable = QStringLiteral("Tbl_Cell_Bin");

// The only binary record type the operations accept.
constexpr int kBinRecordType = 0;

// Part columns in the order each direction copies them; the part file in the
// folder has the column's name.
const char* const kStoreOrder[] = {"data", "header", "preview", "tail"};
// Preview comes before header here, unlike in the store order. A read that fails at "header" has
// therefore already handled "data" and "preview".
const char* const kReadOrder[] = {"data", "preview", "header", "tail"};

QString WithTable(const char* format, const QString& table)
{
    return QString::fromLatin1(format).replace(QLatin1String("%s"), table);
}

// Gives the "<column>=<number>" form that CheckBlobCopyArgs demands, for example "ID=7". Extra
// spaces or a semicolon do not belong here.
QString IdCondition(int id) { return QStringLiteral("ID=") + QString::number(id); }

// Table and column go into the statement as identifiers and the column names
// the blob, so only plain names pass; the condition must be "<column>=<number>".
bool CheckBlobCopyArgs(CSqliteDb& db, const QString& table, const QString& column, const QString& condition,
                       SqlRowCondition& row)
{
    row = SqlRowCondition::FromText(condition);
    if (SqlRowCondition::IsPlainIdentifier(table) && SqlRowCondition::IsPlainIdentifier(column) && row.IsValid())
        return true;
    // The three-argument arg() fills all places in one pass, so a "%1" inside a refused name is
    // printed as it is and not replaced in turn.
    db.ReportError(QStringLiteral("Blob copy refused: \"%1\".\"%2\" where \"%3\"").arg(table, column, condition),
                   -1);
    return false;
}

} // namespace

// The check runs first, and && keeps the copy from starting when it fails. The explicit
// CSqliteDb:: selects the base version that takes the parsed row condition instead of its text.
bool DB_SQLite::ReadBlobToFile(const QString& table, const QString& column, const QString& condition,
                               const QString& filePath)
{
    SqlRowCondition row;
    return CheckBlobCopyArgs(*this, table, column, condition, row) &&
           CSqliteDb::ReadBlobToFile(table, column, row, filePath);
}

bool DB_SQLite::WriteBlobFromFile(const QString& table, const QString& column, const QString& condition,
                                  const QString& filePath)
{
    SqlRowCondition row;
    return CheckBlobCopyArgs(*this, table, column, condition, row) &&
           CSqliteDb::WriteBlobFromFile(table, column, row, filePath);
}

// Whatever pointer the caller passes in rows is overwritten, not freed. A cell without records is
// a success with a null array and a count of 0. Otherwise the caller owns the array and must
// release it with delete[].
bool DB_SQLite::ListRecordRows(CDataCell* cell, RecordRow*& rows, int& count)
{
    rows = nullptr;
    count = 0;
    if (!cell)
        return false;
    const QString where = QStringLiteral(" WHERE CellId = ") + QString::number(cell->ID) + QLatin1Char(';');
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s", kRecordsTable) + where, {total}))
        return false;
    if (total <= 0)
        return true;
    // The smart pointer frees the array if the read below fails; release() hands it over only
    // after success.
    std::unique_ptr<RecordRow[]> list(new RecordRow[static_cast<std::size_t>(total)]);
    int read = total;
    // The bindings name the fields of the first element, and the struct size moves them on for
    // each further row. The number in read starts as the array's size and ends as the rows
    // delivered, which is the count reported.
    if (!SelectRows(WithTable("SELECT ID, Time, Note, Instrument FROM %s", kRecordsTable) + where, read,
                    static_cast<int>(sizeof(RecordRow)), nullptr, QString(),
                    {list[0].ID, list[0].Time, list[0].Note, list[0].Instrument}))
        return false;
    rows = list.release();
    count = read;
    return true;
}

// An ID below 1 inserts a row, any other updates the row with that ID without changing its CellId.
// An empty folder means that just the describing columns are stored. With a folder that does not
// exist the result is false although the row itself has been written.
bool DB_SQLite::StoreRecord(CDataCell* cell, RecordRow& row, const QString& folder)
{
    if (!cell)
        return false;
    // The order Time, Note, Instrument matches the question marks of both statements below.
    const SqlBindList values{row.Time, row.Note, row.Instrument};
    if (row.ID < 1) {
        const QString sql = WithTable("INSERT INTO %s(CellId, Time, Note, Instrument) VALUES(", kRecordsTable) +
                            QString::number(cell->ID) + QStringLiteral(",?,?,?);");
        if (!ExecuteBound(sql, values))
            return false;
        // Must happen before the parts are copied, because they are written into the row found by
        // this ID.
        row.ID = static_cast<std::int32_t>(GetLastInsertRowId());
    } else {
        const QString sql = WithTable("UPDATE %s SET Time=?, Note=?, Instrument=? WHERE ID = ", kRecordsTable) +
                            QString::number(row.ID) + QLatin1Char(';');
        if (!ExecuteBound(sql, values))
            return false;
    }
    if (folder.isEmpty())
        return true;
    if (!PathExists(folder))
        return false;
    // A part that cannot be copied leaves the row with the parts written so far.
    for (const char* part : kStoreOrder) {
        QString path;
        const QString column = QString::fromLatin1(part);
        if (!I_Db::JoinPlainFileName(folder, column, path) ||
            !WriteBlobFromFile(kRecordsTable, column, IdCondition(row.ID), path))
            return false;
    }
    return true;
}

bool DB_SQLite::DeleteRecordRow(CDataCell*, const std::vector<RecordRow>& rows, I_InfoWnd* progress, double from,
                                double to)
{
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Progress is set before each deletion, so it starts at the lower bound and stays short of
        // the upper one: from 0 to 100 with 4 rows gives 0, 25, 50 and 75. An empty list never
        // reaches the division by n.
        if (progress)
            progress->SetProgress(from + double(i) * (to - from) / double(n));
        if (!Execute(WithTable("DELETE FROM %s WHERE ID=", kRecordsTable) + QString::number(rows[i].ID) +
                     QLatin1Char(';')))
            return false;
    }
    return true;
}

// The row supplies just its ID; the folder must already exist, as it is not created here.
bool DB_SQLite::ReadRecordParts(CDataCell*, const RecordRow& row, const QString& folder)
{
    if (!PathExists(folder))
        return false;
    for (const char* part : kReadOrder) {
        QString path;
        const QString column = QString::fromLatin1(part);
        if (!I_Db::JoinPlainFileName(folder, column, path) ||
            !ReadBlobToFile(kRecordsTable, column, IdCondition(row.ID), path))
            return false;
    }
    return true;
}

bool DB_SQLite::CountBinRecords(int cellId, int type, int& count)
{
    // Set before the checks, so the caller sees 0 whenever the method fails.
    count = 0;
    if (cellId <= 0 || type != kBinRecordType)
        return false;
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s WHERE Type=", kBinTable) + QString::number(type) +
                       QStringLiteral(" AND CellId=") + QString::number(cellId) + QLatin1Char(';'),
                   {total}))
        return false;
    count = total;
    return true;
}

// The database gives the record its Id, and a record with an Id above 0 is refused. Saving the
// same structure twice therefore fails the second time instead of storing a duplicate.
bool DB_SQLite::SaveBinRecord(int cellId, int type, BinRecord& record)
{
    // A stored record is never rewritten.
    if (type != kBinRecordType || !record.Data || record.DataLength <= 0 || record.Id > 0)
        return false;
    const QString sql = WithTable("INSERT INTO %s( CellId, Type, DateTime, Data, XmlInfo ) VALUES( ", kBinTable) +
                        QString::number(cellId) + QStringLiteral(", ") + QString::number(type) +
                        QStringLiteral(", ?, ?, ? );");
    if (!ExecuteBound(sql, {record.DateTime, SqlBind::Blob(record.Data, record.DataLength), record.XmlInfo}))
        return false;
    record.Id = static_cast<std::int32_t>(GetLastInsertRowId());
    return true;
}

// The pointer must be null on entry, so a buffer the caller still holds is not lost. On success
// the caller owns a malloc block and must release it with free(), not delete[]. On failure after
// that first check, data stays null and length is 0.
bool DB_SQLite::ReadBinRecordData(int recordId, unsigned char*& data, int& length)
{
    if (data)
        return false;
    length = 0;
    const QString where = QStringLiteral(" WHERE ID = ") + QString::number(recordId) + QLatin1Char(';');
    std::int32_t rows = 0;
    if (!SelectOne(WithTable("SELECT COUNT(id) FROM %s", kBinTable) + where, {rows}) || rows != 1)
        return false;
    // length() counts characters for a text and digits for a number, so only
    // a blob's length is a byte count.
    std::int32_t claimed = 0;
    QString storage;
    // For example, the stored number 12345 has length 5 and the text "é" has length 1 although it
    // takes two bytes in UTF-8. The type is fetched along with the length to tell such values from
    // a blob.
    if (!SelectOne(WithTable("SELECT length(Data), typeof(Data) FROM %s", kBinTable) + where, {claimed, storage}))
        return false;
    // An empty blob also ends here, without a report and before any memory is requested.
    if (claimed <= 0)
        return false;
    if (storage != QLatin1String("blob")) {
        ReportError(QStringLiteral("Binary record %1 refused: its data is stored as %2, not as bytes")
                        .arg(recordId)
                        .arg(storage),
                    -1);
        return false;
    }
    unsigned char* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(claimed)));
    if (!block)
        return false;
    // The length is read again with the bytes, in the same statement: the row
    // may have changed since (another program shares the file), and a buffer
    // filled with fewer bytes than it claims must not be handed out.
    std::int32_t held = 0;
    if (!SelectOne(WithTable("SELECT length(Data), Data FROM %s", kBinTable) + where,
                   {held, SqlBind::Blob(block, claimed)})) {
        std::free(block);
        return false;
    }
    // If 500 bytes were claimed and 480 are held now, the last 20 bytes of the block would be
    // uninitialised memory, since malloc does not clear it. If 520 are held, the block is too
    // small for them. Both cases free the block.
    if (held != claimed) {
        std::free(block);
        ReportError(QStringLiteral("Binary record %1 refused: it claims %2 bytes but holds %3")
                        .arg(recordId)
                        .arg(claimed)
                        .arg(held),
                    -1);
        return false;
    }
    data = block;
    length = claimed;
    return true;
}

bool DB_SQLite::DeleteBinRecord(int recordId)
{
    return Execute(WithTable("DELETE FROM %s WHERE ID = ", kBinTable) + QString::number(recordId) +
                   QLatin1Char(';'));
}

// Lists the records oldest first without loading their bytes; ReadBinRecordData fetches those by
// Id. The pointer must be null on entry, and the array handed out is to be released with delete[].
// No matching rows is a success that leaves it null.
bool DB_SQLite::ListBinRecords(int cellId, int type, BinRecord*& records, int& count)
{
    if (records)
        return false;
    count = 0;
    // Left without a semicolon because the count ends the statement right after it, while the list
    // still adds its ORDER BY.
    const QString where = QStringLiteral(" WHERE Type = ") + QString::number(type) + QStringLiteral(" AND CellId = ") +
                          QString::number(cellId);
    std::int32_t total = 0;
    if (!SelectOne(WithTable("SELECT COUNT(*) FROM %s", kBinTable) + where + QLatin1Char(';'), {total}))
        return false;
    if (total <= 0)
        return true;
    std::unique_ptr<BinRecord[]> list(new BinRecord[static_cast<std::size_t>(total)]);
    int read = total;
    if (!SelectRows(WithTable("SELECT id, DateTime, XmlInfo FROM %s", kBinTable) + where +
                        QStringLiteral(" ORDER BY DateTime ASC;"),
                    read, static_cast<int>(sizeof(BinRecord)), nullptr, QString(),
                    {list[0].Id, list[0].DateTime, list[0].XmlInfo}))
        return false;
    records = list.release();
    count = read;
    return true;
}
