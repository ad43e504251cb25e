/*
 * Tests the list of online units against a real SQLite file, and the unit objects against a
 * simulated unit. The fixture makes a new database for each of its tests; what one object writes
 * is then read back through another list or through a raw SQLite connection, so a result must
 * really have reached the file. One fixture test builds a branch tree and compares a combined walk
 * over it with a separate walk per unit. The last two tests do without the fixture: they put the
 * simulator's address into a unit's parameter text and follow locks, version verdicts and
 * connection states over the exchange.
 */
#include "UnitSim.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/OnlineStruct.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/K2300Client.h"
#include "online/K2316Unit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

class UnitListDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration has to come before any list is filled, because AddOrUpdate and Load create
        // their units by type.
        RegisterOnlineUnits();
        path = dir.filePath(QStringLiteral("units.wqd"));
        auto maker = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(maker->CreateDbFile(path));
        // The creating object closes the file before the helper opens it again, so the tests work
        // on a reopened database and not on the one just created.
        maker->CSqliteDb::Close();
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
    }
    // Counts through its own connection, so the number is what the file holds and not what a list
    // keeps in memory. A query that yields no row gives -1, which no expected count matches.
    int RowCount()
    {
        sqlite3* raw = nullptr;
        sqlite3_open16(path.utf16(), &raw);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM Tbl_OnlineUnits", -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return n;
    }
    void Exec(const char* sql)
    {
        sqlite3* raw = nullptr;
        sqlite3_open16(path.utf16(), &raw);
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
};

TEST_F(UnitListDb, SavedUnitsLoadBackAsUnitsThatTalk)
{
    OnlineUnitList list(db.get());
    QString pump, fan, gone;
    ASSERT_TRUE(list.AddOrUpdate(pump, "Pump", 1, "10.0.0.7", 1, "north hall", "p=1"));
    ASSERT_TRUE(list.AddOrUpdate(fan, "Fan", 1, "", 0, "", ""));
    ASSERT_TRUE(list.AddOrUpdate(gone, "Never stored", 1, "", 1, "", ""));
    // The GUID strings went in empty and must come back filled, and distinct for each unit.
    EXPECT_FALSE(pump.isEmpty());
    EXPECT_NE(pump, fan);
    // Another type gives no unit.
    QString other;
    EXPECT_FALSE(list.AddOrUpdate(other, "Other", 2, "", 1, "", ""));
    // This unit is marked deleted before the first save, so it never gets a row: three were added,
    // two remain active, and two rows are written.
    EXPECT_TRUE(list.MarkDeleted(gone));
    EXPECT_EQ(list.CountActive(), 2);
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(RowCount(), 2);
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_GT(list.Entries[0].Id, 0);

    // An update keeps the type and the GUID.
    ASSERT_TRUE(list.AddOrUpdate(fan, "Fan 2", 7, "fan-host", 1, "c", "t"));
    // The changed unit must overwrite its own row. If the save inserted instead, the count would
    // rise to 3.
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(RowCount(), 2);

    // A second list on the same database has nothing in memory, so everything checked from here on
    // was rebuilt from the stored rows.
    OnlineUnitList loaded(db.get());
    ASSERT_TRUE(loaded.Load());
    std::vector<IOnlineUnit*> units;
    loaded.GetUnitsOfType1(units);
    ASSERT_EQ(units.size(), 2u);
    // The cast shows that loading produced the registered concrete class and not just the base
    // unit.
    auto* first = dynamic_cast<CK2316_Unit*>(units[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetGuid(), pump);
    EXPECT_EQ(first->GetNetAddress(), "10.0.0.7");
    EXPECT_EQ(first->GetComment(), "north hall");
    EXPECT_EQ(first->GetTypeParams(), "p=1");
    EXPECT_EQ(units[1]->GetName(), "Fan 2");
    EXPECT_EQ(units[1]->GetNetAddress(), "fan-host");
    EXPECT_EQ(units[1]->IsEnabled(), 1);
    // The update passed type 7, yet the unit still has the type 1 it was created with.
    EXPECT_EQ(units[1]->GetType(), 1);
    // The preset text makes it visible that a failed lookup clears the argument. The lookup is
    // case-sensitive: "Fan 2" is found, "fan 2" is not.
    QString guid("x");
    EXPECT_TRUE(loaded.GetGuidByName("Fan 2", guid));
    EXPECT_EQ(guid, fan);
    EXPECT_FALSE(loaded.GetGuidByName("fan 2", guid));
    EXPECT_TRUE(guid.isEmpty());

    // A stored unit marked deleted loses its row.
    EXPECT_TRUE(loaded.MarkDeleted(pump));
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(RowCount(), 1);
    EXPECT_FALSE(loaded.FindByGuid(pump));
}

// One walk for all units finds for each what its own walk finds: the cells of
// its points, a point inside a point of the same unit counted once with the
// outer one, a point of another unit inside a point found all the same.
TEST_F(UnitListDb, OneWalkGivesEachUnitItsAssignedCells)
{
    // The saved branch without a parent becomes the tree's root, which is why it can be fetched
    // from TreeRoot right after.
    ASSERT_TRUE(db->SaveTreeItem(new CBranch(db.get(), nullptr, 0)));
    CBranch* root = db->TreeRoot.Get();
    auto branch = [&](I_DB_TreeItem* parent, int type, const QString& guid) {
        auto* made = new CBranch(db.get(), parent, type);
        made->SetOnlineInstrumentGuid(guid);
        parent->AddChild(made);
        return made;
    };
    auto cell = [&](CBranch* parent) {
        CDataCell* made = CreateDataCell(DCK_Wideband, db.get(), parent);
        parent->AddChild(made);
        return made;
    };
    CBranch* machine = branch(root, 1, QString());
    CBranch* a = branch(machine, 3, "{U1}");
    CDataCell* aCell = cell(a);
    // Same unit as the point around it, so innerCell is reachable both through the outer point and
    // through this one and must still be listed once.
    CBranch* inner = branch(a, 3, "{U1}");
    CDataCell* innerCell = cell(inner);
    CBranch* other = branch(a, 4, "{U2}");
    CDataCell* otherCell = cell(other);
    // nestedCell lies in a {U1} point inside a {U2} point inside a {U1} point. It belongs to both
    // units, and once to each.
    CDataCell* nestedCell = cell(branch(other, 3, "{U1}"));
    CDataCell* secondCell = cell(branch(machine, 5, "{U2}"));
    cell(branch(machine, 3, QString()));
    cell(branch(branch(machine, 1, "{U3}"), 3, QString())); // a plain branch with a unit is no point
    // A point's cells are every cell below it, those of the points inside it included.
    const std::map<QString, std::vector<CDataCell*>> expected = {
        {"{U1}", {aCell, innerCell, otherCell, nestedCell}},
        {"{U2}", {otherCell, nestedCell, secondCell}},
    };

    std::map<QString, std::vector<CDataCell*>> all;
    CollectAssignedCellsOfUnits(root, all);
    // {U3} is named by a plain branch alone and {U4} by nothing in the tree, so both must come out
    // empty.
    for (const QString guid : {"{U1}", "{U2}", "{U3}", "{U4}"}) {
        SCOPED_TRACE(guid.toStdString());
        OnlineStruct p;
        p.GUID = guid;
        p.Name = "127.0.0.1";
        p.Type = 1;
        IOnlineUnit unit(db.get(), p.ToText());
        std::vector<CDataCell*> own;
        ASSERT_TRUE(unit.GetAssignedCells(own));
        const auto at = all.find(guid);
        // Compared unsorted, so both walks must also agree on the order of the cells. A unit
        // missing from the map counts as one with no cells.
        EXPECT_EQ(at != all.end() ? at->second : std::vector<CDataCell*>{}, own);
        EXPECT_EQ(own.empty(), guid == "{U3}" || guid == "{U4}");
        const auto want = expected.find(guid);
        // The hand-written expectation has no particular order, so both sides are sorted by
        // pointer. They stay vectors, not sets, so that a cell listed twice would still show up.
        std::vector<CDataCell*> sorted = own;
        std::vector<CDataCell*> wanted = want != expected.end() ? want->second : std::vector<CDataCell*>{};
        std::sort(sorted.begin(), sorted.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(sorted, wanted);
    }
    // Points without a unit must not be gathered under an empty GUID.
    EXPECT_EQ(all.count(QString()), 0u);
}

TEST_F(UnitListDb, RowOfAnotherTypeFailsTheLoadButKeepsTheOthers)
{
    OnlineStruct good, bad;
    good.GUID = "{A}";
    good.Type = 1;
    bad.GUID = "{B}";
    bad.Type = 2;
    int id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, good.ToText()));
    // Set back to zero so that the second unit is saved as a new row and not under the first one's
    // id.
    id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, bad.ToText()));
    OnlineUnitList list(db.get());
    // The return value reports that some row could not become a unit; the usable entry is in the
    // list regardless, so false doesn't mean empty.
    EXPECT_FALSE(list.Load());
    ASSERT_EQ(list.Entries.size(), 1u);
    EXPECT_EQ(list.Entries[0].Unit->GetGuid(), "{A}");
}

TEST_F(UnitListDb, FailedRowWriteMakesSaveFalse)
{
    OnlineUnitList list(db.get());
    QString guid;
    ASSERT_TRUE(list.AddOrUpdate(guid, "Pump", 1, "", 1, "", ""));
    // Dropping the table behind the list's back makes the next row write fail.
    Exec("DROP TABLE Tbl_OnlineUnits");
    EXPECT_FALSE(list.Save());
    // The id stays non-positive after the failure, so the entry is not mistaken for one that
    // already has a row.
    EXPECT_LE(list.Entries[0].Id, 0);
}

// Builds the parameter text of a type 1 unit. With netId left empty the address stands in the name
// alone, so a unit that connects must have taken its host from there.
QString UnitText(const QByteArray& address, const QString& netId = QString())
{
    OnlineStruct p;
    p.GUID = "{U}";
    p.Name = QString::fromLatin1(address);
    p.NetId = netId;
    p.Type = 1;
    return p.ToText();
}

TEST(K2316Unit, LocksReadWrittenMissingAndUnknown)
{
    struct Case
    {
        const char* label;
        QStringList fault;
        bool ok;
    };
    const QList<Case> cases = {
        {"no faults", {}, true},
        {"existence test fails", {"--fault", "26=disconnect:0"}, false},
        {"download of a present file fails", {"--fault", "4=crc"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new simulator per case, so no lock and no log line carries over from the case before.
        UnitSim sim(c.fault);
        ASSERT_TRUE(sim.Ready());
        dbtest::RecordingSink sink;
        DB_SQLite db(QStringLiteral("Plant"), &sink);
        CK2316_Unit unit(&db, UnitText(sim.Address()));
        // Nothing locked yet (the existence answers are "missing", not failures of
        // the exchange, except where the fault hits the first test).
        const bool firstRead = unit.ReadLocks();
        // With nothing locked, a read consists of existence tests. The fault on command 26
        // therefore hits this first read, while the fault on command 4 stays unused until there is
        // a file to download.
        EXPECT_EQ(firstRead, c.fault.isEmpty() || c.fault[1].startsWith("4"));
        EXPECT_TRUE(unit.GetComputerLock().isEmpty());
        ASSERT_TRUE(unit.LockByComputer("PC1"));
        ASSERT_TRUE(unit.LockByDb("Plant"));
        // 1030 is the 1024-byte name field plus the 6 bytes of the text.
        EXPECT_EQ(sim.LogOf("cmd 3 1030 ").size(), 1); // 3 characters, 6 bytes
        const bool read = unit.ReadLocks();
        if (c.fault.isEmpty() || c.fault[1].startsWith("26")) {
            EXPECT_TRUE(read);
            EXPECT_EQ(unit.GetComputerLock(), "PC1");
            EXPECT_EQ(unit.GetDbLock(), "Plant");
        } else {
            EXPECT_EQ(read, c.ok);
            // The failed download spoils the computer lock, so the locks count as unknown, but the
            // read goes on and still delivers the database lock.
            EXPECT_FALSE(unit.LocksKnown());
            EXPECT_TRUE(unit.GetComputerLock().isEmpty());
            EXPECT_EQ(unit.GetDbLock(), "Plant");
        }
        ASSERT_TRUE(unit.UnlockComputer());
        ASSERT_TRUE(unit.UnlockDb());
        // The faults have been used up by now, so each case ends with a clean read of two absent
        // locks.
        EXPECT_TRUE(unit.ReadLocks());
        EXPECT_TRUE(unit.LocksKnown());
        EXPECT_TRUE(unit.GetComputerLock().isEmpty());
        EXPECT_TRUE(unit.GetDbLock().isEmpty());
        EXPECT_FALSE(unit.UnlockDb()); // nothing left to delete
    }
}

TEST(K2316Unit, PingVersionVerdictAndHostFromTheName)
{
    struct Case
    {
        QString statusWord;
        int verdict;
    };
    // The reply bytes come low byte first: "03000000" is 3 and gives verdict 0, 2 gives 1, and 1
    // gives -1. A reply of just two zero bytes also gives -1.
    const QList<Case> cases = {{"03000000", 0}, {"02000000", 1}, {"01000000", -1}, {"0000", -1}};
    for (const Case& c : cases) {
        UnitSim sim({"--reply", "16=" + c.statusWord});
        ASSERT_TRUE(sim.Ready());
        dbtest::RecordingSink sink;
        DB_SQLite db(QStringLiteral("Plant"), &sink);
        CK2316_Unit unit(&db, UnitText(sim.Address()));
        // Creating the unit does not contact it; the state stays undefined until it is refreshed.
        EXPECT_EQ(unit.GetState(), IOnlineUnit::kStateUndefined);
        EXPECT_EQ(unit.RefreshState(), IOnlineUnit::kStateConnected);
        // 5 is none of the possible expectations, so a verdict left unwritten would be noticed.
        int verdict = 5;
        EXPECT_TRUE(unit.CheckConfigVersion(verdict));
        EXPECT_EQ(verdict, c.verdict) << c.statusWord.toStdString();
    }
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    CK2316_Unit away(&db, UnitText("nobody", QString::fromLatin1(UnitSim::UnusedAddress())));
    // Tight limits keep the attempts on an unused address from holding up the run.
    away.SetTimeouts(2000, 300);
    EXPECT_FALSE(away.Ping());
    EXPECT_EQ(away.GetState(), IOnlineUnit::kStateDisconnected);
    int verdict = 5;
    EXPECT_FALSE(away.CheckConfigVersion(verdict));
    // An unreachable unit gets the verdict 2, distinct from the three that come from a status
    // word.
    EXPECT_EQ(verdict, 2);
    EXPECT_FALSE(away.Restart());
    EXPECT_EQ(away.GetTypeName(), "K2316");
}

} // namespace
