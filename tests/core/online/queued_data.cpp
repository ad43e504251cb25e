#include "UnitSim.h"
#include "support/DbTestSupport.h"

#include "calc/CellAlarmEvaluation.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/BandXml.h"
#include "model/DataCellDynamic.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/TreeParams.h"
#include "model/dbinterface/OnlineStruct.h"
#include "model/dbinterface/StatValue.h"
#include "online/K2300Client.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"
#include "platform/FileCreate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <cstring>
#include <memory>
#include <cmath>
#include <thread>
#include <sqlite3.h>

namespace {

// Low byte first, as the size words and header fields need it: 1000 becomes E8 03 00 00. The four
// bytes must already be there.
void Put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// The bytes are copied in the host's order, four for each value, so two values make the 8 bytes of
// a phasor or of one order line.
QByteArray Floats(std::initializer_list<float> values)
{
    QByteArray b;
    for (float f : values)
        b.append(reinterpret_cast<const char*>(&f), 4);
    return b;
}

// One queue record: size word, name field, data block.
QByteArray Record(const QString& name, int32_t count, const QByteArray& data, uint32_t flags = 0,
                  uint32_t second = 0)
{
    // The name is padded with zeros to 128 bytes and must not be longer. Only the low byte of each
    // character is kept, which is enough for Latin-1 names.
    QByteArray field(128, '\0');
    for (int i = 0; i < name.size(); ++i)
        field[i] = char(name.at(i).unicode());
    QByteArray block(139, '\0');
    Put32(block, 0, 131);
    // One second is 10000000 steps of 100 ns. Records for the same cell need different values of
    // second, because a record at a time the cell already holds is not stored again. The low word
    // does not overflow up to second 426.
    Put32(block, 4 + 12, 0x2000000u + second * 10000000u); // time, low word
    Put32(block, 4 + 12 + 4, 0x01D9A000u); // time, high word
    Put32(block, 4 + IK23Meas::kInfoCount, uint32_t(count));
    Put32(block, 4 + IK23Meas::kInfoStatus, flags);
    Put32(block, 135, uint32_t(data.size()));
    QByteArray body = field + block + data;
    QByteArray size(4, '\0');
    // The size word does not count itself: a record with one float has 128 + 139 + 4 = 271 in it
    // and takes 275 bytes in the block.
    Put32(size, 0, uint32_t(body.size()));
    return size + body;
}

class QueuedData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterOnlineUnits();
        path = dir.filePath("plant.wqd");
        auto maker = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(maker->CreateDbFile(path));
        // The file is only created through maker; its connection is closed before the file is
        // opened again as the database the tests work on.
        maker->CSqliteDb::Close();
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        auto* root = new CBranch(db.get(), nullptr, 0);
        ASSERT_TRUE(db->SaveTreeItem(root));
        ASSERT_TRUE(db->TreeRoot);
        for (int kind : {DCK_Wideband, DCK_APS, DCK_Time, DCK_Order, DCK_Spec})
            cells[kind] = dbtest::NewTreeRootCell(*db, kind);
    }

    // A unit on a stand-in that serves the given blocks, with one item per cell.
    std::unique_ptr<CK2316_Unit> Unit(UnitSim*& simOut, const QList<QByteArray>& blocks, QStringList extra = {})
    {
        QFile file(dir.filePath(QString("queue%1.bin").arg(sims.size())));
        file.open(QIODevice::WriteOnly);
        for (const QByteArray& b : blocks) {
            // In the file each block follows its own length. An empty block is just a length of 0
            // and is still served as a block.
            QByteArray n(4, '\0');
            Put32(n, 0, uint32_t(b.size()));
            file.write(n + b);
        }
        file.close();
        sims.push_back(std::make_unique<UnitSim>(QStringList{"--queue", file.fileName()} + extra));
        simOut = sims.back().get();
        OnlineStruct p;
        p.GUID = "{U}";
        p.Name = QString::fromLatin1(simOut->Address());
        p.Type = 1;
        auto unit = std::make_unique<CK2316_Unit>(db.get(), p.ToText());
        // Numbers start again at 1 in every call and follow the map's key order, so a kind gets
        // the same number each time. That is why names taken from a first unit still match the
        // items of the next one, as long as params has not changed in between.
        uint32_t number = 1;
        for (auto& [kind, cell] : cells) {
            K23Item item;
            item.CellId = cell->ID;
            item.Cell = cell;
            item.Definition.InitLevel(3);
            item.Definition.SetItemNumber(number++);
            if (auto found = params.find(kind); found != params.end())
                item.Definition.SetParams(found->second);
            item.Meas = std::make_shared<CK23ClientMeas>(item.Definition);
            item.Kind = kind;
            // Filled here rather than in SetUp, since a name comes from the item's definition; a
            // test has to call Unit once before it can use names.
            names[kind] = item.Meas->GetName();
            unit->Items().push_back(item);
        }
        unit->SetTimeouts(2000, 2000);
        unit->Connect();
        return unit;
    }

    // The database hands out an array that the caller must delete, so the values are copied into a
    // vector first. No values means an empty vector.
    std::vector<StatValue> Stats(int kind)
    {
        StatValue* values = nullptr;
        int count = 0;
        db->ReadAllStatValues(cells[kind], values, count, nullptr, 0.0, 100.0);
        std::vector<StatValue> out(values, values + count);
        delete[] values;
        return out;
    }
    int Dyn(int kind)
    {
        // -1 cannot be a number of records, so a count that was never set is not mistaken for an
        // empty table.
        int count = -1;
        db->CountDynRecords(cells[kind], count);
        return count;
    }

    // Declared first and so destroyed last: the database file and the queue files lie in this
    // folder, and sims and db are gone before it is removed. For the same reason sink stands
    // before db, which reports to it.
    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    // The map only points to the cells and does not delete them.
    std::map<int, CDataCell*> cells;
    std::map<int, QString> names;
    std::map<int, k6200::MeasParams> params; // definitions other than the default
    std::vector<std::unique_ptr<UnitSim>> sims;
};

TEST_F(QueuedData, EachKindIsDecodedAndStoredAndTheBlockCleared)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    ASSERT_TRUE(sim->Ready());
    // Names are known once the items exist: make the blocks now, on a second stand-in.
    const QByteArray first = Record(names[DCK_Wideband], 0, Floats({3.5f})) +
                             Record(names[DCK_APS], 0, Floats({2.0f, 90.0f})) +
                             Record("not configured", 0, Floats({1.0f})) +
                             Record(names[DCK_Wideband], 0, Floats({9.0f}), 0x80); // marked invalid
    QByteArray samples(1024 * 5, '\0');
    const QByteArray second = Record(names[DCK_Time], 1024, samples) +
                              Record(names[DCK_Order], 2, Floats({FLT_MAX, FLT_MAX, 0.0f, 0.0f})) +
                              Record(names[DCK_Spec], 4, Floats({1, 2, 3, 4}));
    // The empty third block has no records, yet it must be cleared like the others, with a count
    // of 0.
    unit = Unit(sim, {first, second, QByteArray()});
    ASSERT_TRUE(sim->Ready());
    ASSERT_TRUE(unit->SaveQueuedData());

    const auto wide = Stats(DCK_Wideband);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].Value, 3.5);
    EXPECT_EQ(wide[0].Mark, 7);
    const auto aps = Stats(DCK_APS);
    ASSERT_EQ(aps.size(), 1u);
    // An amplitude of 2 at 90 degrees is stored as its two components: 2 * cos 90 = 0 and 2 * sin
    // 90 = 2. The cosine is not exactly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(aps[0].Value, 0.0, 1e-9);
    EXPECT_NEAR(aps[0].Value2, 2.0, 1e-9);
    EXPECT_EQ(Dyn(DCK_Time), 1);
    EXPECT_EQ(Dyn(DCK_Order), 0); // no line kept, but counted
    EXPECT_EQ(Dyn(DCK_Spec), 1);
    // Every record is taken, the unknown and the invalid one too.
    EXPECT_EQ(sim->LogOf("queue 2"), (QStringList{"queue 2 4", "queue 2 3", "queue 2 0"}));
    EXPECT_TRUE(sink.Saw("QueueDataErr4 - unknown measurement not configured"));
    // Time, order and spectrum make three, the order record included although it left no row. The
    // two static values are the 3.5 and the phasor; the unknown and the invalid record are not
    // counted.
    EXPECT_TRUE(sink.Saw("Saved 3 dyn values"));
    EXPECT_TRUE(sink.Saw("Saved 2 static values"));
    EXPECT_TRUE(sink.Saw("Saved 0 dyn values"));
}

TEST_F(QueuedData, MalformedBlockStoresNothingAndIsNotCleared)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    const QByteArray good = Record(names[DCK_Wideband], 0, Floats({3.5f}));
    QByteArray passesEnd = Record(names[DCK_APS], 0, Floats({1, 2}));
    // The size word is set to the length of the whole record, its own four bytes included. It
    // claims 279 bytes where 275 follow, so the record ends four bytes behind the block.
    Put32(passesEnd, 0, uint32_t(passesEnd.size()));
    // This record's size agrees with its bytes, but 100 bytes cannot hold the name field of 128.
    QByteArray small(4 + 100, '\0');
    Put32(small, 0, 100);
    struct Case
    {
        const char* label;
        QByteArray block;
        const char* text;
    };
    const Case cases[] = {
        {"three bytes left", good + QByteArray(3, '\0'), "QueueDataErr - BS:"},
        {"record passes the end", good + passesEnd, "QueueDataErr2 - "},
        {"record under 128 bytes", good + small, "QueueDataErr3 - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        unit = Unit(sim, {c.block});
        ASSERT_TRUE(sim->Ready());
        db->BeginTransaction(); // as the collection worker runs it
        EXPECT_FALSE(unit->SaveQueuedData());
        // The transaction belongs to the caller, so a refusal must not end it. Committing it next
        // would make any leftover row permanent, so the empty table shows that the good record in
        // front of the fault was not left behind either.
        EXPECT_TRUE(db->IsInTransaction());
        db->CommitTransaction();
        EXPECT_TRUE(Stats(DCK_Wideband).empty());
        // Without a clear the unit keeps the block and can serve it again.
        EXPECT_TRUE(sim->LogOf("queue 2").isEmpty());
        EXPECT_TRUE(sink.Saw(c.text));
    }
}

// The same malformed block three times: its bytes go to a file of the log
// folder, the records before the fault are stored, the block is cleared and the
// unit's later blocks come in.
TEST_F(QueuedData, MalformedBlockIsKeptInAFileAfterThreeAttemptsAndCleared)
{
    ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    QByteArray passesEnd = Record(names[DCK_APS], 0, Floats({1, 2}));
    Put32(passesEnd, 0, uint32_t(passesEnd.size()));
    QByteArray small(4 + 100, '\0');
    Put32(small, 0, 100);
    struct Case
    {
        const char* label;
        QByteArray tail;  // the fault behind a good record
        bool faultFirst;  // the fault before it instead
        const char* clear; // the records cleared: trailing bytes are no record
    };
    // The count sent with the clear takes in the faulty record but nothing behind it. Three stray
    // bytes leave only the good record, 1; a record that passes the end counts with the good one,
    // 2; a fault in front counts alone, 1, and the good record after it is not reached.
    const Case cases[] = {
        {"three bytes left", QByteArray(3, '\0'), false, "queue 2 1"},
        {"record passes the end", passesEnd, false, "queue 2 2"},
        {"record under 128 bytes", small, true, "queue 2 1"},
    };
    const QString logFolder = GetDataFolder() + "/log";
    uint32_t second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // As the service's start leaves it: its own log is in there.
        QDir(logFolder).removeRecursively();
        ASSERT_TRUE(platform::CreateFolderPath(logFolder));
        const size_t before = Stats(DCK_Wideband).size();
        // All cases write to one database, so second runs on across them; with a repeated time the
        // record would be taken as already stored.
        const QByteArray good = Record(names[DCK_Wideband], 0, Floats({3.5f}), 0, ++second);
        const QByteArray later = Record(names[DCK_Wideband], 0, Floats({4.5f}), 0, ++second);
        const QByteArray bad = c.faultFirst ? c.tail + good : good + c.tail;
        unit = Unit(sim, {bad, later});
        ASSERT_TRUE(sim->Ready());
        // Stops one short of the limit: these attempts must fail without a clear and without a
        // file, and the call after the loop is the one that gives the block up.
        for (int attempt = 1; attempt < CK2316_Unit::kBadBlockAttempts; ++attempt) {
            EXPECT_FALSE(unit->SaveQueuedData()) << attempt;
            EXPECT_TRUE(sim->LogOf("queue 2").isEmpty());
        }
        EXPECT_TRUE(QDir(logFolder).entryList(QDir::Files).isEmpty());
        ASSERT_TRUE(unit->SaveQueuedData());
        const QStringList kept = QDir(logFolder).entryList(QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        const QString unitName = unit->GetName();
        EXPECT_TRUE(kept[0].startsWith(unitName + "_")) << kept[0].toStdString();
        EXPECT_TRUE(kept[0].endsWith("_block3.bin")) << kept[0].toStdString();
        QFile file(logFolder + "/" + kept[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds the block as it was served, good records included, and not just the part
        // behind the fault.
        EXPECT_EQ(file.readAll(), bad);
        // Neither the group nor others may read the file, so nothing must be left after masking
        // with these two bits.
        EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        EXPECT_TRUE(sink.Saw(QString("Malformed queue block 3 of unit %1 kept in ").arg(unitName)));
        const auto stored = Stats(DCK_Wideband);
        // With the fault in front only the later block adds a value. Otherwise the good record
        // before the fault is stored too, which makes two.
        ASSERT_EQ(stored.size(), before + (c.faultFirst ? 1 : 2));
        EXPECT_EQ(stored.back().Value, 4.5);
        EXPECT_EQ(sim->LogOf("queue 2"), (QStringList{c.clear, "queue 2 1"})); // the kept block, the later one
        EXPECT_FALSE(unit->HasMoreQueued());
    }
    // Takes back the folders set at the start of the test, so that later tests do not work in this
    // one's temporary folder.
    dbtest::ClearTestFolders();
}

// A malformed block that cannot be written out (here a plain file stands where
// the log folder must be) goes to the log byte by byte and is cleared all the
// same: the unit's later blocks still come in.
TEST_F(QueuedData, MalformedBlockThatCannotBeKeptIsLoggedWithItsBytesAndCleared)
{
    ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
    const QString logFolder = GetDataFolder() + "/log";
    {
        // A file with the folder's path keeps the folder from being made. The inner scope closes
        // it before the unit runs.
        QFile blocker(logFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    // Longer than one line of the log, with every byte value in it.
    QByteArray tail;
    for (int i = 0; i < 150; ++i)
        tail.append(char(i * 7));
    QByteArray passesEnd(4, '\0');
    // The size word asks for 1000 bytes and only the 150 of tail follow, so this record passes the
    // end of the block.
    Put32(passesEnd, 0, 1000);
    const QByteArray good = Record(names[DCK_Wideband], 0, Floats({3.5f}), 0, 1);
    const QByteArray bad = good + passesEnd + tail;
    const QByteArray later = Record(names[DCK_Wideband], 0, Floats({4.5f}), 0, 2);
    unit = Unit(sim, {bad, later});
    ASSERT_TRUE(sim->Ready());
    for (int attempt = 1; attempt < CK2316_Unit::kBadBlockAttempts; ++attempt)
        EXPECT_FALSE(unit->SaveQueuedData()) << attempt;
    // Only the texts of the last attempt are wanted; they are put together again below.
    sink.texts.clear();
    ASSERT_TRUE(unit->SaveQueuedData());

    const QString head = QString("Malformed queue block 3 of unit %1 could not be kept in ").arg(unit->GetName());
    EXPECT_TRUE(sink.Saw(head)) << sink.texts.join("\n").toStdString();
    EXPECT_TRUE(sink.Saw(QString("; its %1 bytes follow and it is cleared").arg(bad.size())));
    QByteArray logged;
    for (const QString& text : sink.texts) {
        // Each line names the offset of its first byte, and the search asks for the offset reached
        // so far. A line that is missing, repeated or out of order is therefore not added, and the
        // comparison below fails.
        const QString prefix = QString("Malformed queue block 3 bytes %1: ").arg(logged.size());
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            logged += QByteArray::fromHex(text.mid(at + prefix.size()).toLatin1());
    }
    EXPECT_EQ(logged, bad) << sink.texts.join("\n").toStdString();
    // The obstacle must still be there as a file: the fallback may not delete or replace it to get
    // its folder.
    EXPECT_TRUE(QFileInfo(logFolder).isFile());
    const auto stored = Stats(DCK_Wideband);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.back().Value, 4.5);
    // The record before the fault and the one that passes the end, then the later block.
    EXPECT_EQ(sim->LogOf("queue 2"), (QStringList{"queue 2 2", "queue 2 1"}));
    EXPECT_FALSE(unit->HasMoreQueued());
    dbtest::ClearTestFolders();
}

// A drain ends at the block limit or when a stop is asked, each time after
// a block's commit and clear; the next one goes on from there.
TEST_F(QueuedData, DrainEndsAtItsBlockLimitOrAStopAndGoesOnLater)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    QList<QByteArray> blocks;
    // Every block has one record at a time of its own, so the number of rows equals the number of
    // blocks taken.
    for (uint32_t i = 0; i < 5; ++i)
        blocks << Record(names[DCK_Wideband], 0, Floats({float(i)}), 0, i);
    unit = Unit(sim, blocks);
    ASSERT_TRUE(sim->Ready());
    unit->SetBlockLimit(2);
    struct Step
    {
        size_t stored;
        bool more;
    };
    // Five blocks at two a drain leave 2, 4 and then 5 rows. The fourth drain finds nothing and
    // must still succeed.
    for (const Step& step : {Step{2, true}, Step{4, true}, Step{5, false}, Step{5, false}}) {
        ASSERT_TRUE(unit->SaveQueuedData());
        EXPECT_EQ(Stats(DCK_Wideband).size(), step.stored);
        EXPECT_EQ(unit->HasMoreQueued(), step.more);
    }

    unit = Unit(sim, blocks);
    ASSERT_TRUE(sim->Ready());
    // A limit of 0 does not end the drain at once: two blocks go through before the stop takes
    // effect.
    unit->SetBlockLimit(0);
    int asked = 0;
    // Answers no the first time and yes from the second on. Exactly two clears show that the stop
    // takes effect after a finished block and not inside one.
    unit->SetStopCheck([&] { return ++asked >= 2; });
    ASSERT_TRUE(unit->SaveQueuedData());
    EXPECT_EQ(sim->LogOf("queue 2").size(), 2);
    EXPECT_TRUE(unit->HasMoreQueued());
}

// The program ended after a commit, before the unit's clear: the unit serves
// the block again, and nothing of it is stored twice.
TEST_F(QueuedData, BlockStoredButNotClearedIsNotStoredTwice)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    // One record for each way of storing, all at the same time, so that the check for data already
    // present is tried on spectra, waveforms and static values.
    const QByteArray block = Record(names[DCK_Spec], 4, Floats({1, 2, 3, 4}), 0, 5) +
                             Record(names[DCK_Time], 4, QByteArray(4 * 5, '\1'), 0, 5) +
                             Record(names[DCK_Wideband], 0, Floats({3.5f}), 0, 5);
    // The fault is tied to request 2, the clear, so fetching and storing run normally and only the
    // answer to the clear is missing.
    unit = Unit(sim, {block}, {"--qfault", "2=stall"});
    ASSERT_TRUE(sim->Ready());
    EXPECT_FALSE(unit->SaveQueuedData()); // stored, the clear's answer never came
    EXPECT_EQ(Dyn(DCK_Spec), 1);
    // A fresh unit with the queue as it was.
    unit = Unit(sim, {block});
    ASSERT_TRUE(sim->Ready());
    ASSERT_TRUE(unit->SaveQueuedData());
    // The block must be cleared even though it brought nothing new; otherwise the unit would serve
    // it for ever.
    EXPECT_EQ(sim->LogOf("queue 2").size(), 1);
    EXPECT_EQ(Dyn(DCK_Spec), 1);
    EXPECT_EQ(Dyn(DCK_Time), 1);
    EXPECT_EQ(Stats(DCK_Wideband).size(), 1u);
    EXPECT_FALSE(db->StoreFlag);
}

TEST_F(QueuedData, FailedWriteSendsNoClear)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    unit = Unit(sim, {Record(names[DCK_Wideband], 0, Floats({3.5f}))});
    ASSERT_TRUE(sim->Ready());
    const QString table = db->GetStatTableName(cells[DCK_Wideband]);
    // The table is dropped through the file's path while the unit's own db stays open, so the
    // failure comes only when the value is written. Clearing the block then would lose data that
    // were not stored.
    dbtest::Exec(path, QString("DROP TABLE %1;").arg(table));
    EXPECT_FALSE(unit->SaveQueuedData());
    EXPECT_TRUE(sim->LogOf("queue 2").isEmpty());
}

TEST_F(QueuedData, UnitThatDisconnectsMidBlockLosesNothingAndStoresOnce)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    const QByteArray block = Record(names[DCK_Wideband], 0, Floats({3.5f}));
    // The connection breaks while the block is being fetched, so nothing may be stored from the
    // part that came.
    unit = Unit(sim, {block}, {"--qfault", "1=disconnect:60"});
    ASSERT_TRUE(sim->Ready());
    EXPECT_FALSE(unit->SaveQueuedData());
    EXPECT_TRUE(Stats(DCK_Wideband).empty());
    // The same unit object is used again without a Connect in the test; it has to get its
    // connection back by itself and fetch the block from the start.
    ASSERT_TRUE(unit->SaveQueuedData());
    EXPECT_EQ(Stats(DCK_Wideband).size(), 1u);
    EXPECT_EQ(sim->LogOf("queue 2"), QStringList{"queue 2 1"});
}

TEST_F(QueuedData, MeasurementListNamesEachItemWithItsCell)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    XmlCellParams* params = cells[DCK_Wideband]->GetCellParams();
    ASSERT_TRUE(params);
    // Both numbers are one higher in the list than in the parameters: 2 is shown as 3 and 0 as 1.
    params->Loop.LoopNumber = 2;
    params->Relay.RelayNumber = 0;
    // No cell has this Id, so the line can give only the measurement's name and the Id.
    K23Item missing;
    missing.CellId = 99999;
    missing.Definition.InitLevel(3);
    missing.Definition.SetItemNumber(42);
    missing.Meas = std::make_shared<CK23ClientMeas>(missing.Definition);
    unit->Items().push_back(missing);
    const QStringList lines = unit->GetMeasListText().split("\r\n");
    // One line for each of the five cells, one for the missing item and the empty string behind
    // the last CR LF make seven.
    ASSERT_EQ(lines.size(), int(cells.size()) + 2); // the last line ends with CR LF too
    const QString wide = lines[0];
    EXPECT_TRUE(wide.startsWith(names[DCK_Wideband] + " -  " + cells[DCK_Wideband]->GetPath(true) + "(Id:" +
                                QString::number(cells[DCK_Wideband]->ID) + ", Sev:"))
        << wide.toStdString();
    EXPECT_TRUE(wide.endsWith(" Loop:3 Relay:1")) << wide.toStdString();
    EXPECT_EQ(lines[int(cells.size())], missing.Meas->GetName() + " -  Not found !! Id:99999");
    EXPECT_TRUE(lines.last().isEmpty());
}

// A list's lines are made beside the stores before it is written; a cell's
// severity is the one it has when the list is written. Cells sharing a
// severity, one without any, and one that is not found.
TEST_F(QueuedData, MeasurementListLinesTakeTheSeverityOfTheirWriting)
{
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    ASSERT_TRUE(db->CreateDefaultSeverities());
    ASSERT_GE(db->Severities.size(), 4u);
    const SeverityRec warning = db->Severities[1];
    const SeverityRec danger = db->Severities[3];
    CDataCell* wide = cells[DCK_Wideband];
    CDataCell* spectrum = cells[DCK_Spec];
    // Two cells share a severity so that the list has to tell them apart once one of them changes;
    // the remaining cells have none.
    wide->SetSeverityId(warning.ID);
    spectrum->SetSeverityId(warning.ID);
    std::vector<K23Item>& items = unit->Items();
    ASSERT_GE(items.size(), 3u);
    // The copy keeps the name and even the Cell pointer of the first item. Only CellId differs, so
    // "Not found" shows that the lookup goes by Id.
    K23Item missing = items[0];
    missing.CellId = 99999;
    items.push_back(missing);
    const std::map<int32_t, CDataCell*> found = CellsOfItems(db->TreeRoot.Get(), items);
    // The order of the next steps is the point of the test: the lines are made, then the severity
    // changes, then the text is joined. The text must show danger for the changed cell, not the
    // warning it had when its line was made.
    const std::vector<K23MeasListLine> lines = unit->GetMeasListLines(found);
    wide->SetSeverityId(danger.ID); // a store raised it meanwhile
    const QStringList text = CK2316_Unit::JoinMeasList(db.get(), lines).split("\r\n");
    ASSERT_EQ(text.size(), int(items.size()) + 1);
    // Leaves out the last item, the one without a cell, which is checked after the loop.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        SCOPED_TRACE(i);
        CDataCell* cell = found.at(items[i].CellId);
        ASSERT_TRUE(cell);
        // A cell without a severity is expected to print the values of a default record.
        const SeverityRec none;
        const SeverityRec& now = cell == wide ? danger : cell == spectrum ? warning : none;
        EXPECT_TRUE(text[int(i)].startsWith(items[i].Meas->GetName() + " -  " + cell->GetPath(true) + "(Id:" +
                                            QString::number(cell->ID) +
                                            QString(", Sev:%1/%2/%3)").arg(now.ID).arg(now.Severity).arg(now.Name)))
            << text[int(i)].toStdString();
    }
    EXPECT_EQ(text[int(items.size()) - 1], missing.Meas->GetName() + " -  Not found !! Id:99999");
    EXPECT_TRUE(text.last().isEmpty());
}

std::unique_ptr<LimitsPack> Pack(const QString& band, const UnitDesc& unit, std::vector<double> limits,
                                 std::vector<int> ids, int detector)
{
    // There is one more id than there are limits: the first stands for values below the lowest
    // limit, and each further one for values above the next limit. With limits 1 and 2, 0.5 gets
    // the first id, 1.5 the second and 3.0 the third.
    auto pack = std::make_unique<LimitsPack>();
    pack->bandGuid = band;
    pack->unit = unit;
    pack->detectTp = detector;
    for (double limit : limits)
        pack->limits.Add(new SDS_DOUBLE(limit));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

// Static thresholds mark each value and raise the cell; a lower value later does
// not lower it; a cell changed in the database meanwhile is re-read first.
TEST_F(QueuedData, StaticLimitsMarkValuesAndOnlyRaiseTheCell)
{
    RegisterCellAlarmEvaluator();
    ASSERT_TRUE(db->CreateDefaultSeverities());
    const int ok = db->Severities[0].ID, warning = db->Severities[1].ID, danger = db->Severities[3].ID;
    CDataCell* wide = cells[DCK_Wideband];
    UnitDesc unit;
    wide->GetUnit(unit, 0);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QString(), unit, {1.0, 2.0}, {ok, warning, danger}, 0));
    wide->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(wide->SaveToDb());

    struct Case
    {
        const char* label;
        std::vector<float> values;
        std::vector<int> alarmIds; // of the values stored by this pass
        int cellSeverity;
        bool increased;
    };
    const Case cases[] = {
        {"ok and warning", {0.5f, 1.5f}, {ok, warning}, warning, true},
        {"danger", {3.0f}, {danger}, danger, true},
        {"a lower value keeps danger", {0.2f}, {ok}, danger, false},
    };
    UnitSim* sim = nullptr;
    auto live = Unit(sim, {});
    // The table grows from case to case. stored marks where the new values begin, so that each
    // pass is compared with its own rows only.
    size_t stored = 0;
    uint32_t second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray block;
        for (float v : c.values)
            block += Record(names[DCK_Wideband], 0, Floats({v}), 0, ++second);
        live = Unit(sim, {block});
        ASSERT_TRUE(sim->Ready());
        // Emptied for each case, or the message of an earlier raise would be found in a pass that
        // raises nothing.
        sink.texts.clear();
        ASSERT_TRUE(live->SaveQueuedData());
        const auto values = Stats(DCK_Wideband);
        ASSERT_EQ(values.size(), stored + c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(values[stored + i].AlarmId, c.alarmIds[i]);
        stored = values.size();
        EXPECT_EQ(wide->GetSeverityId(), c.cellSeverity);
        EXPECT_EQ(sink.Saw(wide->GetPath(true) + " Severity increased - "), c.increased);
    }
    // Another program lowered the cell to ok: it is re-read, then raised again.
    ASSERT_EQ(dbtest::Exec(path, QString("UPDATE Tbl_Cell SET MaxSeverityId = %1 WHERE Id = %2;").arg(ok).arg(wide->ID)), QString());
    // A modified time one year on makes the stored cell newer than the loaded one, which is what
    // leads the unit to read it again.
    SYSTEMTIME later = wide->GetModified();
    later.wYear += 1;
    ASSERT_TRUE(db->SetCellModified(wide, later));
    live = Unit(sim, {Record(names[DCK_Wideband], 0, Floats({1.5f}), 0, ++second)});
    ASSERT_TRUE(sim->Ready());
    sink.texts.clear();
    ASSERT_TRUE(live->SaveQueuedData());
    EXPECT_TRUE(sink.Saw(QString("%1 was modified/reload - (%2/%3/%4)")
                             .arg(wide->GetPath(true))
                             .arg(ok)
                             .arg(db->Severities[0].Severity)
                             .arg(db->Severities[0].Name)));
    // The raise starts from ok, the severity just read, and 1.5 lies between the limits, so the
    // cell ends at warning. Without the reload it would have stayed at danger.
    EXPECT_TRUE(sink.Saw(QString("%1 Severity increased - %2(%3) -> %4(%5)")
                             .arg(wide->GetPath(true), db->Severities[0].Name)
                             .arg(ok)
                             .arg(db->Severities[1].Name)
                             .arg(warning)));
    EXPECT_EQ(wide->GetSeverityId(), warning);
}

// A phasor the unit could not measure (an infinite amplitude) is stored with the
// no-value markers and judged against no limit: it must not raise the cell.
TEST_F(QueuedData, UnmeasuredPhasorRaisesNothing)
{
    RegisterCellAlarmEvaluator();
    ASSERT_TRUE(db->CreateDefaultSeverities());
    const int ok = db->Severities[0].ID, danger = db->Severities[3].ID;
    CDataCell* aps = cells[DCK_APS];
    UnitDesc unit;
    aps->GetUnit(unit, 0);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack(QString(), unit, {1.0}, {ok, danger}, 0));
    aps->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(aps->SaveToDb());
    const int before = aps->GetSeverityId();
    UnitSim* sim = nullptr;
    auto live = Unit(sim, {});
    // Judged as a number, the infinite amplitude would pass the limit of 1.0 and raise the cell to
    // danger. The second record, with amplitude 0.5, shows that measured phasors are still judged.
    live = Unit(sim, {Record(names[DCK_APS], 0, Floats({std::numeric_limits<float>::infinity(), 90.0f}), 0, 1) +
                      Record(names[DCK_APS], 0, Floats({0.5f, 0.0f}), 0, 2)});
    ASSERT_TRUE(sim->Ready());
    ASSERT_TRUE(live->SaveQueuedData());
    const auto values = Stats(DCK_APS);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Value, DBL_MAX);
    EXPECT_EQ(values[0].Value2, DBL_MAX);
    // 0 means that no severity was given, which differs from being judged as ok.
    EXPECT_EQ(values[0].AlarmId, 0);
    EXPECT_EQ(values[1].AlarmId, ok);
    EXPECT_NE(aps->GetSeverityId(), danger);
    EXPECT_TRUE(aps->GetSeverityId() == ok || aps->GetSeverityId() == before);
}

// Spectra: the window comes from the definition, limits give the record's
// severity and raise the cell.
// Every column of every row of a table, blobs as hex.
QStringList Rows(const QString& path, const QString& table)
{
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // If opening fails, nothing is prepared and stmt stays null. The list is then empty, just as
    // for an empty table, so a caller that compares two tables has to check the number of rows as
    // well.
    if (sqlite3_open16(path.utf16(), &db) == SQLITE_OK &&
        sqlite3_prepare16_v2(db, QString("SELECT * FROM %1 ORDER BY 1;").arg(table).utf16(), -1, &stmt, nullptr) ==
            SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The blob is asked for before its size, since the first call may convert the
                // value and so change its length. A null column comes out as an empty string.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                row << QString::fromLatin1(QByteArray(bytes, sqlite3_column_bytes(stmt, i)).toHex());
            }
            rows << row.join('|');
        }
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// With packing on, a block's spectra and waveforms are packed as they are
// fetched (on the fetch's thread); the rows stored are those of the database's
// own writers for the same block, which pack as they store (items of a unit
// whose list names no kinds).
TEST_F(QueuedData, RecordsPackedWhenFetchedAreStoredAsTheWritersStoreThem)
{
    // Packing is a switch for the whole program. The destructor puts the old value back even when
    // an ASSERT leaves the test early.
    struct Compress
    {
        const bool before = DynCompress.exchange(true);
        ~Compress() { DynCompress = before; }
    } compress;
    UnitSim* sim = nullptr;
    auto unit = Unit(sim, {});
    QByteArray lines, samples;
    for (int i = 0; i < 800; ++i) {
        const float v = i == 40 ? 7.5f : 0.002f * float((i * 37) % 101);
        lines.append(reinterpret_cast<const char*>(&v), 4);
    }
    float highest = -FLT_MAX;
    for (int i = 0; i < 1024; ++i) {
        const float v = 2.0f * std::sin(0.05f * float(i)) + (i % 97 == 0 ? 9.0f : 0.0f);
        highest = std::max(highest, v);
        samples.append(reinterpret_cast<const char*>(&v), 4);
    }
    // 1024 floats make 4096 bytes, and one more byte for each sample brings them to the 5120 that
    // time data need.
    samples += QByteArray(1024, '\0');
    const QByteArray block = Record(names[DCK_Time], 1024, samples, 0, 1) + Record(names[DCK_Spec], 800, lines, 0, 2) +
                             Record(names[DCK_Spec], 800, lines, 0, 3);
    // A second pair of cells takes the same block on the other path. In the first pair its records
    // would count as already stored, and two tables can be compared row by row.
    const std::map<int, CDataCell*> writers{{DCK_Spec, dbtest::NewTreeRootCell(*db, DCK_Spec)},
                                            {DCK_Time, dbtest::NewTreeRootCell(*db, DCK_Time)}};
    for (const bool packedWhenFetched : {true, false}) {
        SCOPED_TRACE(packedWhenFetched ? "packed when fetched" : "packed by the writers");
        unit = Unit(sim, {block});
        ASSERT_TRUE(sim->Ready());
        if (!packedWhenFetched) {
            for (K23Item& item : unit->Items()) {
                for (const auto& [kind, cell] : writers) {
                    if (item.CellId == cells[kind]->ID) {
                        item.CellId = cell->ID;
                        item.Cell = cell;
                    }
                }
                // With kind 0 the fetch cannot tell what a record is, so it leaves it unpacked and
                // the database's writers pack it when it is stored.
                item.Kind = 0;
            }
        }
        std::thread fetch([&] { unit->FetchQueued(); });
        // The thread is joined before anything is stored, so the fetched records are handed over
        // without both sides touching them at once.
        fetch.join();
        ASSERT_TRUE(db->BeginTransaction());
        ASSERT_EQ(unit->StoreFetched(), CK2316_Unit::BlockStore::Stored);
        ASSERT_TRUE(db->CommitTransaction());
    }
    for (const int kind : {DCK_Spec, DCK_Time}) {
        SCOPED_TRACE(kind);
        const QStringList fetched = Rows(path, db->GetDynTableName(cells[kind]));
        // Checked apart from the comparison below, which two empty tables would pass too.
        EXPECT_EQ(fetched.size(), kind == DCK_Spec ? 2 : 1);
        EXPECT_EQ(fetched, Rows(path, db->GetDynTableName(writers.at(kind))));
        FILETIME time;
        DynRecordHeader header;
        ValueItem* items = nullptr;
        const QStringList ids = dbtest::Query(path, QString("SELECT Id FROM %1;").arg(db->GetDynTableName(cells[kind])));
        ASSERT_FALSE(ids.isEmpty());
        // Reading a record back shows that the packed form can be unpacked, not just that both
        // paths give the same bytes.
        ASSERT_TRUE(kind == DCK_Spec ? db->ReadSpectrumRecord(cells[kind], ids[0].toInt(), time, header, items)
                                     : db->ReadTimeRecord(cells[kind], ids[0].toInt(), time, header, items));
        delete[] items;
        EXPECT_EQ(header.Max1, kind == DCK_Spec ? 7.5f : highest);
    }
}

TEST_F(QueuedData, SpectrumLimitsSetTheRecordSeverityAndTheWindowFollowsTheDefinition)
{
    RegisterCellAlarmEvaluator();
    ASSERT_TRUE(db->CreateDefaultSeverities());
    const int ok = db->Severities[0].ID, alert = db->Severities[2].ID;
    auto* spec = dynamic_cast<CDataCellSpecType*>(cells[DCK_Spec]);
    ASSERT_TRUE(spec);
    BandList bands;
    auto band = std::make_unique<BandXml>();
    // The same guid stands in the limits pack below and ties its limits to this band. The band
    // runs from 0 to 1e9 Hz, wide enough to take in the spectrum's lines.
    band->guid = "b1";
    band->min = 0.0;
    band->max = 1e9;
    band->unit = FAM_Hz;
    band->detectTp = 1;
    bands.push_back(std::move(band));
    spec->SetBands(bands);
    UnitDesc unit;
    spec->GetUnit(unit, 0);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("b1", unit, {1.0}, {ok, alert}, 1));
    spec->SetLimitPacks(std::move(packs));
    ASSERT_TRUE(spec->SaveToDb());

    struct Case
    {
        const char* label;
        uint32_t windowOption; // the definition's analysis option word
        std::initializer_list<float> lines;
        int32_t window;
        int32_t severity;
    };
    // The window stored is not the option word itself: option 0 gives window 2 and option 1 gives
    // window 1. The high line of 5.0 passes the limit of 1.0 and sets alert.
    const Case cases[] = {
        {"quiet lines, option 0", 0, {0.01f, 0.01f, 0.01f, 0.01f}, 2, ok},
        {"one high line, option 1", 1, {0.01f, 5.0f, 0.01f, 0.01f}, 1, alert},
    };
    int recordId = 0;
    uint32_t second = 0; // a record at a time the cell holds already is not stored again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        k6200::MeasParams p;
        p.SetType(k6200::Spectrum);
        p.SetP32(p.AnalysisOffset() + 4, c.windowOption);
        // Set before Unit is called, since Unit copies params into the item. Its first call also
        // renews the name, which may change with the definition, before the record is built from
        // it.
        params[DCK_Spec] = p;
        UnitSim* sim = nullptr;
        auto live = Unit(sim, {});
        live = Unit(sim, {Record(names[DCK_Spec], 4, Floats(c.lines), 0, ++second)});
        ASSERT_TRUE(sim->Ready());
        ASSERT_TRUE(live->SaveQueuedData());
        const QStringList ids = dbtest::Query(path, QString("SELECT Id FROM %1 ORDER BY Id;").arg(db->GetDynTableName(spec)));
        ASSERT_FALSE(ids.isEmpty());
        // The cases share one table, so the highest Id is the record this pass has just stored.
        recordId = ids.last().toInt();
        FILETIME time;
        DynRecordHeader header;
        ValueItem* lines = nullptr;
        ASSERT_TRUE(db->ReadSpectrumRecord(spec, recordId, time, header, lines));
        delete[] lines;
        EXPECT_EQ(header.FFTWindow, c.window);
        EXPECT_EQ(header.MaxSeverityId, c.severity);
        EXPECT_EQ(header.Instrument, 7);
    }
    // The cell keeps the highest severity of its records.
    EXPECT_EQ(spec->GetSeverityId(), alert);
    EXPECT_TRUE(sink.Saw(spec->GetPath(true) + " Severity increased - "));
}

} // namespace
