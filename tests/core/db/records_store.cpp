/*
 * Checks how records attached to a cell are stored, listed, read back and deleted: recordings,
 * whose four parts travel between files and the database, and binary records, whose bytes pass
 * through memory. The fixture builds a new database with one saved root branch, and the tests add
 * their cells below it. A save gives the record its row id, which later calls use to find it,
 * while a flag on the cell tells whether it has data. Other tests pass bad names, arguments or
 * rows and expect a refusal with defined outputs.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/RecordRow.h"
#include "model/Branch.h"
#include "model/DataCellRecord.h"
#include "common/DataPaths.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

class ProgressLog : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double percent) override { values.push_back(percent); }
    void SetTextAndProgress(const QString&, double percent) override { values.push_back(percent); }
    void SetCaption(const QString&) override {}
    std::vector<double> values;
};

// A second connection to the same file, for writing rows the back end would not.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    // Byte i is i * 31 + seed * 7 cut to its low 8 bits: with seed 1 the bytes start 7, 38, 69,
    // and byte 9 is 286 & 255 = 30. Seeds less than 256 apart give different bytes at every
    // position, so mixed-up content shows in a comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7) & 0xFF);
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QStringList kParts{QStringLiteral("data"), QStringLiteral("header"), QStringLiteral("preview"),
                         QStringLiteral("tail")};

DbTimestamp At(double ms) { return TimeValueToTimestamp(ms); }

class RecordsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Set before the database object exists and cleared in TearDown after it is gone, so the
        // test folders are in force for its whole life.
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // A plain pointer, since db takes the branch over; it dangles once TearDown resets db. It
        // is saved at once so that cells added below it have a stored parent.
        root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
    }

    void TearDown() override
    {
        db.reset();
        dbtest::ClearTestFolders();
    }

    template <class Cell>
    Cell* AddCell(const QString& name)
    {
        return dbtest::AddSavedCell<Cell>(db.get(), root, name);
    }

    // A folder holding the four part files; sizes cross the 4096-byte copy chunk.
    QString MakePartFolder(const QString& name, int seed, const QStringList& parts = kParts)
    {
        const QString folder = tmp.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        // Paired with kParts by index. 10000 bytes make two full chunks and a rest of 1808, 4096
        // fill one chunk exactly, and 84 and 1 stay below it, so a copy loop is tried at its
        // edges.
        const int sizes[] = {10000, 84, 4096, 1};
        for (int i = 0; i < kParts.size(); ++i) {
            if (parts.contains(kParts[i])) {
                EXPECT_TRUE(WriteFile(folder + QLatin1Char('/') + kParts[i], Pattern(sizes[i], seed + i)));
            }
        }
        return folder;
    }

    std::vector<RecordRow> Rows(CDataCell* cell)
    {
        std::vector<RecordRow> rows;
        EXPECT_TRUE(db->ReadRecordList(cell, rows));
        return rows;
    }

    bool HasDataBit(CDataCell* cell) const { return cell->DbFlags & kCellFlagHasData; }

    QTemporaryDir tmp{platform::PrivateTempFolder() + QStringLiteral("/records-XXXXXX")};
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr; // owned by db
};

TEST_F(RecordsTest, RecordingWithItsPartsIsStoredListedExportedAndDeleted)
{
    auto* cell = AddCell<CDataCellRecord>(QStringLiteral("Rec"));
    auto* other = AddCell<CDataCellRecord>(QStringLiteral("Other"));
    const QString in = MakePartFolder(QStringLiteral("in"), 1);

    RecordRow first;
    first.Time = At(1000.0);
    first.Note = QStringLiteral("run-up 'A'; \"quoted\"");
    first.Instrument = 7;
    ASSERT_TRUE(db->SaveRecord(cell, first, in));
    EXPECT_EQ(first.ID, db->GetLastInsertRowId());
    EXPECT_TRUE(HasDataBit(cell));
    // Saved between the two records of cell, so a listing that ignored the cell would show three
    // rows instead of two.
    RecordRow foreign;
    ASSERT_TRUE(db->SaveRecord(other, foreign, in));
    RecordRow second;
    second.Time = At(2000.0);
    ASSERT_TRUE(db->SaveRecord(cell, second, QString()));
    EXPECT_GT(second.ID, foreign.ID);

    // An update keeps the id and the parts.
    first.Note = QStringLiteral("edited");
    first.Instrument = 9;
    const int firstId = first.ID;
    // The row already has an id, so it is updated in place. The empty folder name leaves the
    // stored parts alone, which the export below proves by comparing them with the files first
    // saved.
    ASSERT_TRUE(db->StoreRecord(cell, first, QString()));
    EXPECT_EQ(first.ID, firstId);

    std::vector<RecordRow> rows = Rows(cell);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ID, firstId);
    EXPECT_EQ(TimestampToTimeValue(rows[0].Time), 1000.0);
    EXPECT_EQ(rows[0].Note, QStringLiteral("edited"));
    EXPECT_EQ(rows[0].Instrument, 9);
    EXPECT_EQ(rows[1].ID, second.ID);
    EXPECT_TRUE(rows[1].Note.isEmpty());

    const QString out = tmp.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(db->ReadRecordParts(cell, rows[0], out));
    for (const QString& part : kParts)
        EXPECT_EQ(ReadFile(out + QLatin1Char('/') + part), ReadFile(in + QLatin1Char('/') + part)) << part.toStdString();
    EXPECT_FALSE(db->ReadRecordParts(cell, rows[0], tmp.path() + QStringLiteral("/nowhere")));

    // Deleting one of two keeps the bit; the last one clears it.
    ProgressLog progress;
    ASSERT_TRUE(db->DeleteRecords(cell, {rows[1]}, &progress, 20.0, 60.0));
    // With one row the only report is the start of the given range, 20; its end, 60, is not
    // reported.
    EXPECT_EQ(progress.values, std::vector<double>{20.0});
    EXPECT_TRUE(HasDataBit(cell));
    ASSERT_TRUE(db->DeleteRecords(cell, {rows[0]}, nullptr, 0.0, 100.0));
    EXPECT_TRUE(Rows(cell).empty());
    EXPECT_FALSE(HasDataBit(cell));
    EXPECT_EQ(Rows(other).size(), 1u);
    EXPECT_TRUE(HasDataBit(other));

    // Reloads the cell from the database, so the cleared bit is known to be stored and not just
    // changed in the object.
    ASSERT_TRUE(db->ReadCell(cell));
    EXPECT_FALSE(HasDataBit(cell));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordsTest, StoreKeepsTheRowWhenThePartsCannotBeCopied)
{
    struct Case
    {
        const char* name;
        QStringList parts; // files present in the folder; empty list with noFolder: no folder
        bool noFolder;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"all four parts", kParts, false, true},
        {"tail missing", {QStringLiteral("data"), QStringLiteral("header"), QStringLiteral("preview")}, false, false},
        {"folder missing", {}, true, false},
    };
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cell = AddCell<CDataCellRecord>(QString::fromLatin1(c.name));
        const QString folder = c.noFolder ? tmp.path() + QStringLiteral("/absent")
                                          : MakePartFolder(QStringLiteral("f%1").arg(seed), seed, c.parts);
        ++seed;
        RecordRow row;
        // Row and parts do not succeed or fail together. When a part cannot be copied the call
        // returns false, yet the row stays with a valid id and only the has-data bit is left
        // unset, so a caller must not take false to mean that nothing was stored.
        EXPECT_EQ(db->SaveRecord(cell, row, folder), c.stored);
        EXPECT_GT(row.ID, 0);
        EXPECT_EQ(Rows(cell).size(), 1u);
        EXPECT_EQ(HasDataBit(cell), c.stored);
    }
}

TEST_F(RecordsTest, DeletingNoRowsChangesNothing)
{
    auto* cell = AddCell<CDataCellRecord>(QStringLiteral("Rec"));
    RecordRow row;
    ASSERT_TRUE(db->SaveRecord(cell, row, QString()));
    ProgressLog progress;
    // An empty list is a success without work: no progress is reported, not even the start value,
    // and the bit stays because the cell still has its row.
    EXPECT_TRUE(db->DeleteRecords(cell, {}, &progress, 0.0, 100.0));
    EXPECT_TRUE(progress.values.empty());
    EXPECT_EQ(Rows(cell).size(), 1u);
    EXPECT_TRUE(HasDataBit(cell));
}

TEST_F(RecordsTest, PartNamesThatAreNotOnePlainComponentAreRefused)
{
    const QString folder = tmp.path() + QStringLiteral("/parts");
    // These names would leave the folder or are not one plain file in it. The list has no platform
    // switch, so a backslash or a colon is refused on Linux too. The output is filled beforehand
    // to show that a refusal clears it.
    for (const char* bad : {"../data", "..", ".", "", "sub/data", "sub\\data", "/etc/passwd", "C:data", "data:x"}) {
        QString joined = QStringLiteral("stale");
        EXPECT_FALSE(I_Db::JoinPlainFileName(folder, QString::fromLatin1(bad), joined)) << bad;
        EXPECT_TRUE(joined.isEmpty()) << bad;
    }
    QString joined;
    // Dots are refused only when they are the whole name, so data.. passes.
    ASSERT_TRUE(I_Db::JoinPlainFileName(folder, QStringLiteral("data.."), joined));
    EXPECT_EQ(joined, folder + QStringLiteral("/data.."));
    ASSERT_TRUE(I_Db::JoinPlainFileName(folder + QLatin1Char('/'), QStringLiteral("tail"), joined));
    EXPECT_EQ(joined, folder + QStringLiteral("/tail"));
}

TEST_F(RecordsTest, BlobCopiesAcceptOnlyPlainNamesAndAnIdCondition)
{
    auto* cell = AddCell<CDataCellRecord>(QStringLiteral("Rec"));
    RecordRow row;
    ASSERT_TRUE(db->SaveRecord(cell, row, MakePartFolder(QStringLiteral("in"), 3)));
    const QString target = tmp.path() + QStringLiteral("/copy");
    const QString id = QStringLiteral("ID=%1").arg(row.ID);
    struct Case
    {
        QString table, column, condition;
    };
    // Each case spoils one argument: a path as the column, a second statement after the table, an
    // extra condition after the id, and a condition on another column.
    const std::vector<Case> cases = {
        {QStringLiteral("Tbl_Records"), QStringLiteral("../data"), id},
        {QStringLiteral("Tbl_Records; DROP TABLE Tbl_Cell"), QStringLiteral("data"), id},
        {QStringLiteral("Tbl_Records"), QStringLiteral("data"), id + QStringLiteral(" OR 1=1")},
        {QStringLiteral("Tbl_Records"), QStringLiteral("data"), QStringLiteral("CellId>0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.table + QLatin1Char(' ') + c.column + QLatin1Char(' ') + c.condition).toStdString());
        sink.texts.clear();
        EXPECT_FALSE(db->ReadBlobToFile(c.table, c.column, c.condition, target));
        EXPECT_FALSE(db->WriteBlobFromFile(c.table, c.column, c.condition, target));
        EXPECT_TRUE(sink.Saw(QStringLiteral("Blob copy refused")));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    ASSERT_TRUE(db->ReadBlobToFile(QStringLiteral("Tbl_Records"), QStringLiteral("Data"), id, target));
    EXPECT_EQ(ReadFile(target), ReadFile(tmp.path() + QStringLiteral("/in/data")));
}

TEST_F(RecordsTest, BinaryRecordsAreSavedListedReadAndDeleted)
{
    auto* cell = AddCell<CDataCellImg>(QStringLiteral("Img"));
    auto* other = AddCell<CDataCellImg>(QStringLiteral("Other"));
    struct Item
    {
        double time;
        QByteArray bytes;
        QString info;
    };
    // Saved out of time order; listed ascending.
    const std::vector<Item> items = {
        {3000.0, Pattern(5000, 1), QStringLiteral("<img name=\"c\"/>")},
        {1000.0, Pattern(1, 2), QString()},
        {2000.0, Pattern(70000, 3), QStringLiteral("b")},
    };
    std::vector<int> ids;
    for (const Item& item : items) {
        BinRecord record;
        // -1 marks a record that is not stored yet; the save replaces it with the id of the new
        // row.
        record.Id = -1;
        record.DateTime = At(item.time);
        // The record only borrows these bytes. They belong to items, and foreign below even points
        // at a local variable, so BinRecord must not free Data.
        record.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(item.bytes.constData()));
        record.DataLength = int(item.bytes.size());
        record.XmlInfo = item.info;
        ASSERT_TRUE(db->SaveBinRecordFwd(cell->ID, 0, record));
        EXPECT_EQ(record.Id, db->GetLastInsertRowId());
        ids.push_back(record.Id);
    }
    BinRecord foreign;
    unsigned char one = 1;
    foreign.Data = &one;
    foreign.DataLength = 1;
    ASSERT_TRUE(db->SaveBinRecord(other->ID, 0, foreign));

    int count = -1;
    ASSERT_TRUE(db->CountBinRecords(cell->ID, 0, count));
    EXPECT_EQ(count, 3);

    BinRecord* list = nullptr;
    ASSERT_TRUE(db->ListBinRecordsFwd(cell->ID, 0, list, count));
    // The call allocates the array and the caller releases it with delete[]; unique_ptr does so
    // even when an ASSERT leaves the test early.
    std::unique_ptr<BinRecord[]> owned(list);
    ASSERT_EQ(count, 3);
    // Index into items for each place in the list: times 1000, 2000 and 3000 were saved as items
    // 1, 2 and 0.
    const int order[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        const Item& item = items[size_t(order[i])];
        EXPECT_EQ(list[i].Id, ids[size_t(order[i])]);
        EXPECT_EQ(TimestampToTimeValue(list[i].DateTime), item.time);
        EXPECT_EQ(list[i].XmlInfo, item.info);
        // A listing carries no bytes; they are fetched for one record at a time by its id.
        EXPECT_EQ(list[i].Data, nullptr);
        EXPECT_EQ(list[i].DataLength, 0);

        unsigned char* data = nullptr;
        int length = -1;
        ASSERT_TRUE(db->ReadBinRecordDataFwd(list[i].Id, data, length));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), length), item.bytes);
        // The bytes come from the C heap and go back with free, unlike the array, which takes
        // delete[].
        std::free(data);
    }
    // A non-null pointer is refused, which keeps a caller from losing an array it still holds.
    BinRecord* again = list;
    EXPECT_FALSE(db->ListBinRecords(cell->ID, 0, again, count)) << "array must be null on entry";

    ASSERT_TRUE(db->DeleteBinRecordFwd(ids[0]));
    ASSERT_TRUE(db->CountBinRecords(cell->ID, 0, count));
    EXPECT_EQ(count, 2);
    unsigned char* data = nullptr;
    int length = -1;
    EXPECT_FALSE(db->ReadBinRecordData(ids[0], data, length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(db->CountBinRecords(other->ID, 0, count));
    EXPECT_EQ(count, 1);
    // The two calls that failed above, the second listing and the read of a deleted id, leave no
    // message either.
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordsTest, BinaryRecordArgumentsAreChecked)
{
    auto* cell = AddCell<CDataCellImg>(QStringLiteral("Img"));
    unsigned char bytes[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* name;
        int id, type;
        unsigned char* data;
        int length;
    };
    // An accepted call has Id -1, type 0, a data pointer and a length above 0; each case breaks
    // just one of these.
    const std::vector<Case> refused = {
        {"stored id", 5, 0, bytes, 4},
        {"type 1", -1, 1, bytes, 4},
        {"no data", -1, 0, nullptr, 4},
        {"empty data", -1, 0, bytes, 0},
    };
    for (const Case& c : refused) {
        BinRecord record;
        record.Id = c.id;
        record.Data = c.data;
        record.DataLength = c.length;
        EXPECT_FALSE(db->SaveBinRecord(cell->ID, c.type, record)) << c.name;
        EXPECT_EQ(record.Id, c.id) << c.name;
    }
    int count = -1;
    ASSERT_TRUE(db->CountBinRecords(cell->ID, 0, count));
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_FALSE(db->CountBinRecords(cell->ID, 1, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(db->CountBinRecords(0, 0, count));

    BinRecord* list = nullptr;
    // A cell without records is a success with a null array and count 0, so a caller has to look
    // at count before using list.
    ASSERT_TRUE(db->ListBinRecords(cell->ID, 0, list, count));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    unsigned char* data = nullptr;
    int length = -1;
    EXPECT_FALSE(db->ReadBinRecordData(424242, data, length));
    // The refusal must leave the caller's pointer as it is, since it may be the only way to reach
    // that buffer.
    unsigned char* given = bytes;
    EXPECT_FALSE(db->ReadBinRecordData(1, given, length)) << "data must be null on entry";
    EXPECT_EQ(given, bytes);
}

TEST_F(RecordsTest, RowWhoseDataIsNotTheBytesItsLengthClaimsIsRefused)
{
    auto* cell = AddCell<CDataCellImg>(QStringLiteral("Img"));
    // length() of a text counts characters (here 6, held in 12 UTF-16 bytes),
    // of a number its digits: neither is the byte count of data.
    struct Case
    {
        const char* name;
        const char* value;
        const char* storage;
    };
    // SQLite's length() gives 6 for the text and the integer and 3 for 2.5. The last field is the
    // type name that the refusal message has to contain.
    const std::vector<Case> cases = {
        {"text", "'abcdef'", "text"},
        {"integer", "123456", "integer"},
        {"real", "2.5", "real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes in as an SQL literal, with its own quotes for the text, because the
        // written form tells SQLite which type it is.
        const QString insert = QStringLiteral("INSERT INTO Tbl_Cell_Bin(CellId, Type, DateTime, Data, XmlInfo) "
                                              "VALUES(%1, 0, 1.0, %2, '');")
                                   .arg(cell->ID)
                                   .arg(QString::fromLatin1(c.value));
        ASSERT_EQ(dbtest::Exec(path, insert), QString());
        std::int32_t id = 0;
        // The row just inserted has the highest id, and the message checked below must name it.
        ASSERT_TRUE(db->SelectOne(QStringLiteral("SELECT MAX(ID) FROM Tbl_Cell_Bin;"), {id}));
        sink.texts.clear();
        unsigned char* data = nullptr;
        int length = -1;
        EXPECT_FALSE(db->ReadBinRecordData(id, data, length));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_TRUE(sink.Saw(QStringLiteral("Binary record %1 refused").arg(id)));
        EXPECT_TRUE(sink.Saw(QString::fromLatin1(c.storage)));
    }
}

} // namespace
