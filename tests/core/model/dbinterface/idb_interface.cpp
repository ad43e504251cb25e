/*
 * Exercises the I_Db base class through two back ends. BareDb adds only two text getters, so its
 * calls run into the base class bodies; FakeDb overrides the storage hooks, records the arguments
 * it gets and returns results set through its public fields. A test sets those fields, calls a
 * base class method such as GetIntervals or SaveCell, and compares the outcome with what FakeDb
 * saw. Ownership is checked with the Counted classes, whose destructors raise a counter that
 * belongs to the test. The view-only tests replace the platform clock and must give it back
 * afterwards.
 */
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/TreeMarkRec.h"

#include "platform/Clock.h"
#include "platform/InfoWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A root branch that counts its destructions.
class CountedBranch : public CBranch
{
public:
    // The counter is borrowed and raised in the destructor, so it has to outlive the branch; the
    // tests declare their counters before the database that owns the object.
    explicit CountedBranch(int* deleted) : CBranch(nullptr, nullptr, 0), m_deleted(deleted) {}
    ~CountedBranch() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// The route, template and unit classes of the database interface, counting
// their destructions.
class CountedRoute : public CRoute
{
public:
    explicit CountedRoute(int* deleted) : CRoute(nullptr, RouteRow{}), m_deleted(deleted) {}
    ~CountedRoute() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class CountedProtocol : public Protocol
{
public:
    explicit CountedProtocol(int* deleted) : m_deleted(deleted) {}
    // Marking the destructor override makes the compiler insist on a virtual one in the base
    // class. Without that, deleting through a base pointer would be undefined and the count would
    // mean nothing.
    ~CountedProtocol() override { ++*m_deleted; }

private:
    int* m_deleted;
};

class CountedUnit : public IOnlineUnit
{
public:
    // The unit is handed a plain pointer to its database, which in the ownership test is the same
    // object that holds the unit in its list.
    CountedUnit(I_Db* db, int* deleted) : IOnlineUnit(db, QString()), m_deleted(deleted) {}
    ~CountedUnit() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// A back end that implements only what every back end must.
class BareDb : public I_Db
{
public:
    BareDb() : I_Db(QStringLiteral("Plant"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Bare"); }
    QString GetConnectionText() const override { return QString(); }
};

TEST(IDbConstruction, StartsClosedWithoutTreeAndWithEmptyCaches)
{
    BareDb db;
    EXPECT_EQ(db.GetName(), QStringLiteral("Plant"));
    EXPECT_EQ(db.ErrorSink, nullptr);
    EXPECT_EQ(db.Version, -1);
    EXPECT_EQ(db.PVX_Version, 0);
    EXPECT_EQ(db.Route_Format, 0);
    EXPECT_EQ(db.ViewOnly, 0);
    EXPECT_EQ(db.StatusReadTime, 0.0);
    EXPECT_EQ(db.NewDbOnline, 0);
    EXPECT_FALSE(db.StoreFlag);
    EXPECT_EQ(db.BearingCacheLoaded, 0);
    EXPECT_FALSE(db.InfoRecord);
    EXPECT_FALSE(db.TreeRoot);
    // The constructor makes no unit list; GetOnlineUnits supplies one on demand, even for a back
    // end that cannot read units.
    EXPECT_FALSE(db.OnlineUnits);
    EXPECT_TRUE(db.SubTypes.empty() && db.Routes.empty() && db.CellStates.empty() && db.Severities.empty()
                && db.TabTemplates.empty() && db.SensorCache.empty() && db.BearingCache.empty());
    // The display name is the type name here, not the name "Plant" given to the constructor.
    EXPECT_EQ(db.GetDisplayName(), QStringLiteral("Bare"));
}

// Pins the result that a back end inherits for each operation it leaves out. CreateIndex is the
// exception that reports success, so a caller that stops at the first failure is not stopped by a
// missing index step.
TEST(IDbDefaults, UnimplementedOperationsFailAndCreateIndexSucceeds)
{
    BareDb db;
    CDataCell cell(nullptr, nullptr);
    I_DB_TreeItem item(nullptr);
    int i = 0, j = 0, k = 0;
    double d = 0;
    quint64 size = 0;
    QString text;
    FILETIME ft;
    SYSTEMTIME st;
    DbTimestamp ts;
    TimeValue t1 = 0, t2 = 0;
    // The pointer outputs start as null because several rows also check that a failing call left
    // them null.
    unsigned char* data = nullptr;
    StatBlockInfo* blocks = nullptr;
    StatBlockInfo info;
    BinRecord bin;
    BinRecord* bins = nullptr;
    RouteRow* routes = nullptr;
    unsigned routeCount = 0;
    TreeItemRec* branches = nullptr;
    CellItemRec* cells = nullptr;
    QImage* picture = nullptr;
    std::vector<TreeMarkRec> marks;
    std::vector<SeverityRec> severities;
    std::vector<BearingRec> bearings;
    std::vector<std::pair<int, QString>> units;
    SensorRec sensor;
    BearingRec bearing;
    TreeMarkRec mark;

    struct Case
    {
        const char* name;
        std::function<bool()> call;
        bool expected;
    };
    // The lambdas capture the locals by reference and run in table order, so rows share i, j, k
    // and the pointers. Rows with a pointer output return "result or pointer not null": a call
    // that failed but still handed out memory would give true and miss the expected false.
    const std::vector<Case> cases = {
        {"CreateIndex", [&] { return db.CreateIndex(QStringLiteral("Tbl_Tree"), nullptr, 0); }, true},
        {"DeleteDatabase", [&] { return db.DeleteDatabase(nullptr); }, false},
        {"CreateNewDatabase", [&] { return db.CreateNewDatabase(nullptr) != nullptr; }, false},
        {"OpenFileAsNew", [&] { return db.OpenFileAsNew(QStringLiteral("a"), QStringLiteral("/x")) != nullptr; }, false},
        {"AddExistingViaDialog", [&] { return db.AddExistingViaDialog() != nullptr; }, false},
        {"Exists", [&] { return db.Exists(); }, false},
        {"CreateInstance", [&] { return db.CreateInstance(QStringLiteral("a"), nullptr) != nullptr; }, false},
        {"IsFileBased", [&] { return db.IsFileBased(); }, false},
        {"Compress", [&] { return db.Compress(nullptr); }, false},
        {"GetFileSize", [&] { return db.GetFileSize(size); }, false},
        {"GetFileSizeMB", [&] { return db.GetFileSizeMB(d); }, false},
        {"GetReleasableMB", [&] { return db.GetReleasableMB(d); }, false},
        {"GetNewCommandId", [&] { return db.GetNewCommandId() != 0; }, false},
        {"ReadOnlineStatus", [&] { return db.ReadOnlineStatus(i, j, k); }, false},
        {"SetViewOnly", [&] { return db.SetViewOnly(1); }, false},
        {"GetIntervals", [&] { return db.GetIntervals(i, j); }, false},
        {"SetIntervals", [&] { return db.SetIntervals(1, 2); }, false},
        {"IsViewOnly", [&] { return db.IsViewOnly(); }, false},
        {"CreateOrUpgradeTable", [&] { return db.CreateOrUpgradeTable(QStringLiteral("T"), nullptr, 0, true); }, false},
        {"ReadVersion", [&] { return db.ReadVersion(i, j, k); }, false},
        {"ReadXmlInfo", [&] { return db.ReadXmlInfo(text); }, false},
        {"Open", [&] { return db.Open(i, true, nullptr); }, false},
        {"EnsureOpen", [&] { return db.EnsureOpen(true, nullptr); }, false},
        {"IsOpen", [&] { return db.IsOpen(); }, false},
        {"BeginTransaction", [&] { return db.BeginTransaction(); }, false},
        {"IsInTransaction", [&] { return db.IsInTransaction(); }, false},
        {"LoadSettings", [&] { return db.LoadSettings(); }, false},
        {"SaveTreeNote", [&] { return db.SaveTreeNote(&item, 0, ts, ts, text, 0, false); }, false},
        {"ReadTreeMarks", [&] { return db.ReadTreeMarks(&item, marks); }, false},
        {"SaveTreeMark", [&] { return db.SaveTreeMark(&item, mark); }, false},
        {"GetCellModified", [&] { return db.GetCellModified(&cell, st); }, false},
        {"ReadStatBlock", [&] { return db.ReadStatBlock(&cell, info, data); }, false},
        {"ListStatBlocks", [&] { return db.ListStatBlocks(&cell, blocks, i) || blocks != nullptr; }, false},
        {"CountStatValues", [&] { return db.CountStatValues(&cell, i); }, false},
        {"GetDynTimeRange", [&] { return db.GetDynTimeRange(&cell, t1, t2); }, false},
        {"ReadRoutes", [&] { return db.ReadRoutes(routes, routeCount) || routes != nullptr; }, false},
        {"SaveSeverities", [&] { return db.SaveSeverities(severities); }, false},
        {"ReadImageData", [&] { return db.ReadImageData(1, picture) || picture != nullptr; }, false},
        {"FindImageIdByName", [&] { return db.FindImageIdByName(text, i); }, false},
        {"DeleteAllLimitLevels", [&] { return db.DeleteAllLimitLevels(); }, false},
        {"SaveSensorRow", [&] { return db.SaveSensorRow(sensor); }, false},
        {"SaveBearing", [&] { return db.SaveBearing(bearing); }, false},
        {"ReadTreeBearings", [&] { return db.ReadTreeBearings(nullptr, bearings); }, false},
        {"ReadBranches", [&] { return db.ReadBranches(branches, i, nullptr, 0, 100) || branches != nullptr; }, false},
        {"ReadCells", [&] { return db.ReadCells(cells, i, nullptr, 0, 100) || cells != nullptr; }, false},
        {"SaveCell", [&] { return db.SaveCell(&cell); }, false},
        {"DeleteCell", [&] { return db.DeleteCell(&cell); }, false},
        {"GetNewDbRouteFormat", [&] { return db.GetNewDbRouteFormat() != 0; }, false},
        // The list is made (and kept) even when no unit can be read.
        {"GetOnlineUnits", [&] { return db.GetOnlineUnits() != nullptr && db.GetOnlineUnits()->Entries.empty(); },
         true},
        {"GetOnlineUnitName", [&] { return db.GetOnlineUnitName(QStringLiteral("{guid}"), text); }, false},
        {"ReadOnlineUnits", [&] { return db.ReadOnlineUnits(units); }, false},
        {"SaveBinRecordFwd", [&] { return db.SaveBinRecordFwd(1, 0, bin); }, false},
        {"ListBinRecordsFwd", [&] { return db.ListBinRecordsFwd(1, 0, bins, i) || bins != nullptr; }, false},
        {"ReadBinRecordDataFwd", [&] { return db.ReadBinRecordDataFwd(1, data, i) || data != nullptr; }, false},
        {"DeleteBinRecordFwd", [&] { return db.DeleteBinRecordFwd(1); }, false},
    };
    // The row name is streamed into the message because all rows fail at the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;

    // Starts with two null entries, so an empty vector afterwards proves that the default clears
    // its output instead of merely adding nothing.
    std::vector<IOnlineUnit*> copied(2, nullptr);
    db.CopyOnlineUnits(copied);
    EXPECT_TRUE(copied.empty());
    // These two return nothing, so the check is that they can be called on a closed database and
    // that Route_Format keeps its 0.
    db.ConvertToRouteFormat();
    db.ClearStatDcValues();
    EXPECT_EQ(db.Route_Format, 0);
}

// Records what the own bodies of the interface ask of the back end.
class FakeDb : public I_Db
{
public:
    FakeDb() : I_Db(QStringLiteral("Fake"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Fake"); }
    QString GetConnectionText() const override { return QStringLiteral("nowhere"); }

    bool Open(int& resultCode, bool flag, I_InfoWnd* progress) override
    {
        // The incoming code is recorded before it is overwritten; 99 goes back through the
        // reference to show that EnsureOpen answers with the bool and not with the code.
        openCodeSeen = resultCode;
        openFlagSeen = flag;
        openProgressSeen = progress;
        resultCode = 99;
        return openResult;
    }

    // Feeds GetIntervals, SetIntervals, SetViewOnly and IsViewOnly. The attempt is counted before
    // the failure switch is looked at, so failed reads count too, and on failure the three outputs
    // stay untouched.
    bool ReadOnlineStatus(int& viewOnly, int& statInterval, int& dynInterval) override
    {
        ++statusReads;
        if (!statusReadable)
            return false;
        viewOnly = storedViewOnly;
        statInterval = storedStat;
        dynInterval = storedDyn;
        return true;
    }
    bool WriteOnlineStatus(int viewOnly, int statInterval, int dynInterval) override
    {
        // Counted before the failure check, so an unchanged counter means that no write was even
        // tried, not that one failed.
        ++statusWrites;
        if (!statusWritable)
            return false;
        storedViewOnly = viewOnly;
        storedStat = statInterval;
        storedDyn = dynInterval;
        return true;
    }
    // The way the base class learns of the units added by AddOnlineUnits. The caller gets borrowed
    // pointers; the unique_ptr vector keeps ownership, so the pointers are good only while this
    // database lives.
    void CopyOnlineUnits(std::vector<IOnlineUnit*>& units) override
    {
        units.clear();
        for (const std::unique_ptr<IOnlineUnit>& unit : onlineUnits)
            units.push_back(unit.get());
    }
    // Fills the fake's own vector, which is separate from the list that GetOnlineUnits returns.
    void AddOnlineUnits(int n)
    {
        for (int i = 0; i < n; ++i)
            onlineUnits.push_back(std::make_unique<IOnlineUnit>(this, QString()));
    }

    bool ReadTreeMarks(I_DB_TreeItem*, std::vector<TreeMarkRec>& marks) override
    {
        // Cleared even when the read then fails, so the caller sees no marks left over from an
        // earlier call.
        marks.clear();
        if (!marksReadable)
            return false;
        for (int id : markIds) {
            TreeMarkRec mark;
            mark.ID = id;
            marks.push_back(mark);
        }
        return true;
    }
    bool DeleteTreeMarks(I_DB_TreeItem*, const int* markId) override
    {
        // A null markId is logged as -1, which keeps it apart from the ids used in the tests. The
        // call is logged before its result is decided, so the failing id appears in the list as
        // well.
        deletedMarks.push_back(markId ? *markId : -1);
        return !markId || *markId != failingMarkId;
    }

    bool ListStatBlocks(CDataCell*, StatBlockInfo*& blocks, int& count) override
    {
        if (!blocksListable)
            return false;
        // An empty list succeeds with count 0 and a null array. Otherwise the array comes from
        // new[] and the fake keeps no pointer to it, so releasing it falls to the caller.
        count = int(blockCounts.size());
        blocks = count ? new StatBlockInfo[size_t(count)] : nullptr;
        for (int n = 0; n < count; ++n)
            blocks[n].Count = blockCounts[size_t(n)];
        return true;
    }

    bool SaveCellRow(CDataCell* cell) override
    {
        // SaveCell ends up here; keeping the pointer lets the test compare identity, not just
        // equal content.
        savedCell = cell;
        return true;
    }

    bool SaveBinRecord(int cellId, int type, BinRecord& record) override
    {
        // Each call becomes one line of text, so a single comparison of binCalls covers the
        // methods reached, their arguments and their order.
        binCalls.push_back("Save " + std::to_string(cellId) + " " + std::to_string(type) + " "
                           + std::to_string(record.Id));
        return true;
    }
    bool ListBinRecords(int cellId, int type, BinRecord*& records, int& count) override
    {
        binCalls.push_back("List " + std::to_string(cellId) + " " + std::to_string(type));
        records = nullptr;
        // A marker value to be recognised in the caller's variable. There are no records behind
        // it, so the null pointer must not be indexed with this count.
        count = 7;
        return true;
    }
    bool ReadBinRecordData(int recordId, unsigned char*& data, int& length) override
    {
        binCalls.push_back("Read " + std::to_string(recordId));
        data = nullptr;
        length = 5;
        return true;
    }
    bool DeleteBinRecord(int recordId) override
    {
        binCalls.push_back("Delete " + std::to_string(recordId));
        return true;
    }

    int openCodeSeen = 0;
    bool openFlagSeen = false;
    I_InfoWnd* openProgressSeen = nullptr;
    bool openResult = true;

    int statusReads = 0;
    int statusWrites = 0;
    bool statusReadable = true;
    bool statusWritable = true;
    int storedViewOnly = 0;
    int storedStat = 60;
    int storedDyn = 3600;
    std::vector<std::unique_ptr<IOnlineUnit>> onlineUnits;

    bool marksReadable = true;
    std::vector<int> markIds;
    // The id whose deletion fails. With 0 no deletion fails, since the ids used in the tests are
    // above 0.
    int failingMarkId = 0;
    std::vector<int> deletedMarks;

    bool blocksListable = true;
    std::vector<int> blockCounts;

    CDataCell* savedCell = nullptr;
    std::vector<std::string> binCalls;
};

// Does nothing with its texts; it exists so that EnsureOpen can be given a real, non-null window
// whose address can be compared.
class SilentWindow : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double) override {}
    void SetTextAndProgress(const QString&, double) override {}
    void SetCaption(const QString&) override {}
};

// Runs once with a successful and once with a failing Open, so a fixed return value in EnsureOpen
// would be caught by one of the two rounds.
TEST(IDbEnsureOpen, CallsOpenWithCodeOneAndReturnsItsResult)
{
    for (bool result : {true, false}) {
        FakeDb db;
        db.openResult = result;
        SilentWindow silent;
        I_InfoWnd* window = &silent;
        EXPECT_EQ(db.EnsureOpen(true, window), result);
        EXPECT_EQ(db.openCodeSeen, 1);
        EXPECT_TRUE(db.openFlagSeen);
        EXPECT_EQ(db.openProgressSeen, window);
    }
}

TEST(IDbOwnership, FreeTreeDeletesTreeRoutesAndTemplatesOnce)
{
    int branches = 0, routes = 0, templates = 0;
    FakeDb db;
    // The first call meets a database without tree, routes or templates and has to cope with that.
    db.FreeTree();

    // The database takes over each raw pointer from here on. Deleting one in the test as well
    // would free it twice.
    db.TreeRoot.Reset(new CountedBranch(&branches));
    db.Routes.emplace_back(new CountedRoute(&routes));
    db.Routes.emplace_back(new CountedRoute(&routes));
    db.TabTemplates.emplace_back(new CountedProtocol(&templates));
    // The sensor cache is not part of the tree: its one entry must survive FreeTree.
    db.SensorCache.emplace_back();
    db.FreeTree();
    EXPECT_EQ(branches, 1);
    EXPECT_EQ(routes, 2);
    EXPECT_EQ(templates, 1);
    EXPECT_FALSE(db.TreeRoot);
    EXPECT_TRUE(db.Routes.empty());
    EXPECT_TRUE(db.TabTemplates.empty());
    EXPECT_EQ(db.SensorCache.size(), 1u);

    // A repeated call finds everything empty. Counters that stay at 1, 2 and 1 show that no object
    // was deleted a second time.
    db.FreeTree();
    EXPECT_EQ(branches, 1);
    EXPECT_EQ(routes, 2);
    EXPECT_EQ(templates, 1);
}

TEST(IDbOwnership, DestructorEmptiesAndFreesOnlineUnitsAndWhatFreeTreeLeft)
{
    int units = 0, branches = 0, routes = 0;
    {
        // The inner block ends the database's life before the counters are compared. FreeTree is
        // not called, so whatever is counted was freed by the destructor.
        FakeDb db;
        // FakeDb does not override ReadOnlineUnits, so the list comes back empty and the test
        // fills it itself. The second call must return the same pointer, otherwise the entries
        // would land in a list that is thrown away.
        OnlineUnitList* list = db.GetOnlineUnits();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(db.GetOnlineUnits(), list);
        for (int id : {1, 2}) {
            OnlineUnitEntry entry;
            entry.Id = id;
            entry.Unit = std::make_unique<CountedUnit>(&db, &units);
            // The entry is moved because its unit has a single owner; afterwards only the list
            // holds it.
            list->Entries.push_back(std::move(entry));
        }
        db.TreeRoot.Reset(new CountedBranch(&branches));
        db.Routes.emplace_back(new CountedRoute(&routes));
        // Has no counter of its own; it only makes the destructor run with the record present.
        db.InfoRecord = std::make_unique<XmlDbInfoParams>();
    }
    EXPECT_EQ(units, 2);
    EXPECT_EQ(branches, 1);
    EXPECT_EQ(routes, 1);
}

// Covers both sides of the limit: 1 is the smallest stored value that is passed on, while 0 and
// below are replaced by 60 and 3600. A stored pair of 0 and -5 therefore reads as 60 and 3600.
TEST(IDbOnlineStatus, IntervalsBelowOneReadAsDefaults)
{
    struct Row
    {
        int stored[2];
        int expected[2];
    };
    const std::vector<Row> rows = {
        {{60, 3600}, {60, 3600}},
        {{1, 1}, {1, 1}},
        {{0, -5}, {60, 3600}},
        {{-1, 0}, {60, 3600}},
        {{15, 7200}, {15, 7200}},
    };
    for (const Row& row : rows) {
        FakeDb db;
        db.storedStat = row.stored[0];
        db.storedDyn = row.stored[1];
        // Starting at 0, a value that is not among the expected ones, shows that both outputs were
        // really written.
        int stat = 0, dyn = 0;
        ASSERT_TRUE(db.GetIntervals(stat, dyn));
        EXPECT_EQ(stat, row.expected[0]) << row.stored[0];
        EXPECT_EQ(dyn, row.expected[1]) << row.stored[1];
    }
}

// One status record holds three values, so each setter has to read it, change its own part and
// write all of it back. If the read fails there is nothing reliable to write back, so the write
// must not happen.
TEST(IDbOnlineStatus, SettersKeepTheOtherValuesAndStopAtAFailedRead)
{
    FakeDb db;
    db.storedViewOnly = 1;
    // Stored as given, without the limit applied by GetIntervals: the record goes from 1, 60, 3600
    // to 1, 0, -5.
    EXPECT_TRUE(db.SetIntervals(0, -5));
    EXPECT_EQ(db.storedViewOnly, 1);
    EXPECT_EQ(db.storedStat, 0);
    EXPECT_EQ(db.storedDyn, -5);

    EXPECT_TRUE(db.SetViewOnly(0));
    EXPECT_EQ(db.storedViewOnly, 0);
    EXPECT_EQ(db.storedStat, 0);
    EXPECT_EQ(db.ViewOnly, 0);

    // The read still works and only the write fails. The cached ViewOnly must then keep its old 0,
    // or it would differ from the stored status.
    db.statusWritable = false;
    EXPECT_FALSE(db.SetViewOnly(1));
    EXPECT_EQ(db.ViewOnly, 0);

    db.statusReadable = false;
    // Remembers the count so far; two more setter calls with an unreadable status must leave it
    // where it is.
    const int writes = db.statusWrites;
    EXPECT_FALSE(db.SetIntervals(10, 20));
    EXPECT_FALSE(db.SetViewOnly(1));
    EXPECT_EQ(db.statusWrites, writes);
}

class IDbViewOnly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the fixture's fields at each clock query, so a test moves time by
        // assigning to them. They go straight into the second and millisecond fields and so have
        // to stay below 60 and 1000.
        platform::SetClockOverride([this] {
            platform::LocalDateTime t;
            t.year = 2015;
            t.month = 3;
            t.day = 7;
            t.hour = 10;
            t.second = seconds;
            t.millisecond = milliseconds;
            return t;
        });
    }
    // The installed lambda holds this; left in place, it would reach into a destroyed fixture as
    // soon as a later test asked for the time.
    void TearDown() override { platform::SetClockOverride({}); }

    int seconds = 0;
    int milliseconds = 0;
};

// The stored flag is 1, yet the answer is false: without online units the status is not consulted
// at all, which the read counter of 0 confirms.
TEST_F(IDbViewOnly, WithoutUnitsNeverViewOnlyAndNothingRead)
{
    FakeDb db;
    db.storedViewOnly = 1;
    EXPECT_FALSE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 0);
}

// The first answer is kept for ten seconds. A read at 0.000 s still serves at exactly 10.000 s,
// although the stored flag has changed by then; at 10.001 s the status is read again and the new
// value shows.
TEST_F(IDbViewOnly, ReadsAtMostEveryTenSeconds)
{
    FakeDb db;
    db.AddOnlineUnits(1);
    db.storedViewOnly = 1;
    EXPECT_TRUE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 1);

    db.storedViewOnly = 0;
    seconds = 10;
    EXPECT_TRUE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 1);

    milliseconds = 1;
    EXPECT_FALSE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 2);
}

// The clock stands still throughout, so the second read can only come from the first one having
// failed. A failure answers true, the cautious choice, but must not start the ten-second wait, or
// a restored connection would be noticed late.
TEST_F(IDbViewOnly, UnreadableStatusCountsAsViewOnlyAndIsAskedAgain)
{
    FakeDb db;
    db.AddOnlineUnits(2);
    db.statusReadable = false;
    EXPECT_TRUE(db.IsViewOnly());
    EXPECT_TRUE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 2);

    db.statusReadable = true;
    EXPECT_FALSE(db.IsViewOnly());
    EXPECT_EQ(db.statusReads, 3);
}

// Deletion goes on after a failure: with marks 3, 5 and 8 and 5 failing, all three are tried and
// the result is false. A failed read of the marks deletes nothing and still gives true, unlike a
// null item, which gives false.
TEST(IDbTreeMarks, DeleteAllTreeMarksDeletesEachAndReportsAnyFailure)
{
    I_DB_TreeItem item(nullptr);
    struct Row
    {
        const char* name;
        bool readable;
        std::vector<int> ids;
        int failing;
        bool expected;
        std::vector<int> deleted;
    };
    const std::vector<Row> rows = {
        {"no marks", true, {}, 0, true, {}},
        {"all deleted", true, {3, 5, 8}, 0, true, {3, 5, 8}},
        {"one fails, the rest are still tried", true, {3, 5, 8}, 5, false, {3, 5, 8}},
        {"read fails", false, {3}, 0, true, {}},
    };
    for (const Row& row : rows) {
        // A new database for each row keeps the log of deleted marks from running on into the next
        // one.
        FakeDb db;
        db.marksReadable = row.readable;
        db.markIds = row.ids;
        db.failingMarkId = row.failing;
        EXPECT_EQ(db.DeleteAllTreeMarks(&item), row.expected) << row.name;
        EXPECT_EQ(db.deletedMarks, row.deleted) << row.name;
    }

    FakeDb db;
    db.markIds = {1};
    EXPECT_FALSE(db.DeleteAllTreeMarks(nullptr));
    EXPECT_TRUE(db.deletedMarks.empty());
}

TEST(IDbStatValues, CountStatValuesSumsTheBlockCounts)
{
    CDataCell cell(nullptr, nullptr);
    FakeDb db;
    // Starts at -1 so that the 0 for a cell without blocks is known to have been written.
    int count = -1;
    EXPECT_TRUE(db.CountStatValues(&cell, count));
    EXPECT_EQ(count, 0);

    // 10000 + 10000 + 17 = 20017: the values are added up from the block headers, without reading
    // any block's data.
    db.blockCounts = {10000, 10000, 17};
    EXPECT_TRUE(db.CountStatValues(&cell, count));
    EXPECT_EQ(count, 20017);

    db.blocksListable = false;
    // Set back to -1 to show that a failed listing leaves the caller's count alone instead of
    // storing 0 or a partial sum.
    count = -1;
    EXPECT_FALSE(db.CountStatValues(&cell, count));
    EXPECT_EQ(count, -1);
}

// The Fwd methods and SaveCell belong to the base class and have to reach the matching virtual
// methods of the back end with arguments unchanged. The numbers differ between calls, so a swapped
// id and type would show in the log.
TEST(IDbForwarders, PassArgumentsAndResultsThrough)
{
    CDataCell cell(nullptr, nullptr);
    FakeDb db;
    EXPECT_TRUE(db.SaveCell(&cell));
    EXPECT_EQ(db.savedCell, &cell);

    BinRecord record;
    record.Id = 4;
    BinRecord* records = nullptr;
    unsigned char* data = nullptr;
    int count = 0;
    int length = 0;
    EXPECT_TRUE(db.SaveBinRecordFwd(12, 0, record));
    EXPECT_TRUE(db.ListBinRecordsFwd(12, 3, records, count));
    EXPECT_TRUE(db.ReadBinRecordDataFwd(9, data, length));
    EXPECT_TRUE(db.DeleteBinRecordFwd(9));
    // 7 and 5 are the fake's marker values; seeing them here proves that the outputs travel back
    // through the forwarder by reference.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(db.binCalls, (std::vector<std::string>{"Save 12 0 4", "List 12 3", "Read 9", "Delete 9"}));
}

} // namespace
