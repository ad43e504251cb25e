#include "K8100SimSupport.h"
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "analyser/ZR8RouteStore.h"
#include "route_collector/K8100ContentStore.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"

#include <gtest/gtest.h>

#include "common/Progress.h"

#include <array>

namespace {

constexpr UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);

FILETIME Time(int minutes)
{
    return TicksToFileTime(125911584000000000ull + uint64_t(minutes) * 600000000ull);
}

// A registered plant database: machine "Pump" / point "DE" / two velocity cells.
class K8100RouteStore : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        SetK8100Host(&host);
        MakeCurrentDb(path);
        auto owned = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(owned && owned->TreeRoot);
        db = owned.release();
        RegisterDb(db);
        machine = Branch(db->TreeRoot.Get(), kBranchMachine, "Pump");
        point = Branch(machine, kBranchMeasPoint1D, "DE");
        for (CDataCell*& cell : cells) {
            cell = CreateDataCell(DCK_Wideband, db, point);
            cell->SetUnit(kMmPerS);
            point->AddChild(cell);
            ASSERT_TRUE(cell->SaveToDb());
        }
    }
    void TearDown() override
    {
        UnregisterDb(db);
        delete db;
        SetK8100Host(nullptr);
        dbtest::DbFolderTest::TearDown();
    }
    CBranch* Branch(I_DB_TreeItem* parent, int type, const char* name)
    {
        auto* b = new CBranch(db, parent, type);
        b->Name = QString::fromLatin1(name);
        parent->AddChild(b);
        EXPECT_TRUE(b->SaveToDb());
        return b;
    }
    // A downloaded route point linked to the point branch; measurement rows
    // 0 and 1 linked to the two cells, each with count values.
    CK8100MeasPoint* RoutePoint(CK8100Route& route, int32_t key, int count)
    {
        auto m = std::make_unique<CK8100Machine>(&collector);
        m->DbKey = key;
        m->LinkedBranchId = machine->ID;
        auto p = std::make_unique<CK8100MeasPoint>(QStringLiteral("DE"), m.get());
        p->LinkedPointId = point->ID;
        p->DbKey = key;
        for (int row = 0; row < 2; ++row) {
            auto* meas = static_cast<CK8100StatMeas*>(p->Spare[0].get());
            p->Assign(meas);
            meas->LinkedCellId = cells[size_t(row)]->ID;
            meas->DbKey = key;
            for (int i = 0; i < count; ++i)
                meas->AddStaticValue(Time(10 * i + row), 1.5 + i);
        }
        CK8100MeasPoint* raw = p.get();
        m->Points[p->LinkedPointId] = std::move(p);
        route.Machines.push_back(std::move(m));
        return raw;
    }
    // The stored count by SQL, then the values as the database reads them.
    QStringList Values(CDataCell* cell)
    {
        const QStringList count = dbtest::Query(
            path, QStringLiteral("SELECT COALESCE(SUM(Count), 0) FROM %1;").arg(db->GetStatTableName(cell)));
        QStringList out{count.value(0)};
        StatValue* values = nullptr;
        int n = 0;
        if (!db->ReadAllStatValues(cell, values, n, nullptr, 0.0, 100.0))
            return {QStringLiteral("read failed")};
        std::unique_ptr<StatValue[]> owned(values);
        for (int i = 0; i < n; ++i)
            out << QString::number(values[i].Value);
        return out;
    }

    FastHost host;
    CK8100Instrument collector;
    DB_SQLite* db = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::array<CDataCell*, 2> cells{};
};

} // namespace

TEST_F(K8100RouteStore, ValuesReachTheirLinkedCells)
{
    CK8100Route route(&collector, QStringLiteral("R"));
    RoutePoint(route, GetDbNameHash(db), 3);
    // A machine of a database that is not registered is skipped.
    RoutePoint(route, GetDbNameHash(db) + 1, 5);
    QStringList texts;
    HeadlessInfoWnd progress([&texts](const HeadlessInfoWnd::Report& r) {
        if (r.kind == HeadlessInfoWnd::Report::Text)
            texts << r.text;
    });
    std::vector<I_Db*> repainted;
    SetDbTreeRepaintHook([&repainted](I_Db* d) { repainted.push_back(d); });
    ASSERT_TRUE(route.StoreToTree(&progress, 0.0, 100.0));
    SetDbTreeRepaintHook(nullptr);
    // The plant tree of the database is repainted once, after the commit.
    EXPECT_EQ(repainted, std::vector<I_Db*>{db});
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" - 25.0%"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Pump"))) << texts[0].toStdString();
    for (CDataCell* cell : cells)
        EXPECT_EQ(Values(cell), (QStringList{QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("2.5"), QStringLiteral("3.5")}));
    // The collector's pause after each stored measurement.
    EXPECT_EQ(host.slept, 20);
}

// Notes the database's duplicate-skip flag at every pause, that is right after each store.
class FlagWatchingHost : public FastHost
{
public:
    void Sleep(int ms) override
    {
        FastHost::Sleep(ms);
        if (db)
            flags.push_back(db->StoreFlag);
    }
    I_Db* db = nullptr;
    std::vector<bool> flags;
};

TEST_F(K8100RouteStore, RecordsAtTimesTheCellHoldsAreSkippedWhileStoringOnly)
{
    FlagWatchingHost watching;
    watching.db = db;
    SetK8100Host(&watching);
    CK8100Route route(&collector, QStringLiteral("R"));
    RoutePoint(route, GetDbNameHash(db), 2);
    ASSERT_TRUE(route.StoreToTree(nullptr, 0.0, 100.0));
    EXPECT_EQ(watching.flags, (std::vector<bool>{true, true})) << "set for every stored measurement";
    EXPECT_FALSE(db->StoreFlag) << "given back after the commit";
    SetK8100Host(&host);
}

TEST_F(K8100RouteStore, RouteWithoutValuesStoresNothing)
{
    CK8100Route route(&collector, QStringLiteral("R"));
    RoutePoint(route, GetDbNameHash(db), 0);
    ASSERT_TRUE(route.StoreToTree(nullptr, 0.0, 100.0));
    EXPECT_EQ(host.slept, 0);
    for (CDataCell* cell : cells)
        EXPECT_EQ(Values(cell), QStringList{QStringLiteral("0")});
}

namespace {

// What the plant tree view was asked to do.
class RecordingTreeView : public IK8100TreeView
{
public:
    void ShowNewItem(I_DB_TreeItem* item) override { shown << item->GetName(); }
    void ExpandTarget(I_DB_TreeItem* target) override { expanded << target->GetName(); }
    void Repaint() override { ++repaints; }
    QStringList shown, expanded;
    int repaints = 0;
};

} // namespace

TEST_F(K8100RouteStore, PaneItemsBecomeBranchesAndCellsUnderTheTarget)
{
    // A downloaded machine: point "DE" with Vel_RMS (3 values) and Vel_PEAK
    // (no values), and a second point "NDE" with Vel_RMS (1 value).
    CK8100Route route(&collector, QStringLiteral("R"));
    CK8100MeasPoint* de = RoutePoint(route, GetDbNameHash(db), 3);
    de->Assigned[1]->Values.clear();
    CK8100Machine* downloaded = route.Machines.back().get();
    downloaded->Name = QStringLiteral("Fan");
    auto nde = std::make_unique<CK8100MeasPoint>(QStringLiteral("NDE"), downloaded);
    CK8100Meas* nmeas = nde->Spare[0].get();
    nde->Assign(nmeas);
    static_cast<CK8100StatMeas*>(nmeas)->AddStaticValue(Time(1), 4.0);
    downloaded->Points[99] = std::move(nde);

    auto tree = [this](const QString& where) {
        return dbtest::Query(path, QStringLiteral("SELECT t.Name || '/' || t.Type FROM Tbl_Tree t WHERE %1 ORDER BY t.SortId").arg(where));
    };
    auto cellsUnder = [this](int branchId) {
        return dbtest::Query(path, QStringLiteral("SELECT Name FROM Tbl_Cell WHERE Parent = %1 ORDER BY SortId").arg(branchId));
    };

    // A whole machine under the root: one machine branch, a branch per point,
    // a cell per measurement that has values.
    RecordingTreeView view;
    CBranch* root = static_cast<CBranch*>(db->TreeRoot.Get());
    EXPECT_EQ(K8100StoreItems({downloaded}, root, &view), 0);
    EXPECT_EQ(tree(QStringLiteral("t.Parent = %1").arg(root->ID)), (QStringList{"Pump/2", "Fan/2"}));
    CBranch* fan = nullptr;
    for (unsigned i = 0; i < root->GetChildCount(); ++i)
        if (root->GetChild(i)->GetName() == QStringLiteral("Fan"))
            fan = static_cast<CBranch*>(root->GetChild(i));
    ASSERT_TRUE(fan);
    EXPECT_EQ(tree(QStringLiteral("t.Parent = %1").arg(fan->ID)), (QStringList{"DE/3", "NDE/3"}));
    ASSERT_EQ(fan->GetChildCount(), 2u);
    auto* fanDe = static_cast<CBranch*>(fan->GetChild(0));
    auto* fanNde = static_cast<CBranch*>(fan->GetChild(1));
    EXPECT_EQ(cellsUnder(fanDe->ID).size(), 1);
    EXPECT_EQ(cellsUnder(fanNde->ID).size(), 1);
    ASSERT_EQ(fanDe->GetChildCount(), 1u);
    EXPECT_EQ(Values(static_cast<CDataCell*>(fanDe->GetChild(0))),
              (QStringList{QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("2.5"), QStringLiteral("3.5")}));
    EXPECT_EQ(view.shown, (QStringList{"Fan", "DE", de->Assigned[0]->GetName(), "NDE", nmeas->GetName()}));
    EXPECT_EQ(view.expanded, QStringList{"Plant"} );
    EXPECT_EQ(view.repaints, 1);
    EXPECT_FALSE(db->IsInTransaction());

    // The point onto the existing point branch "DE": its two velocity cells
    // match Vel_RMS, so the first takes the values and no cell is added.
    const int before = cellsUnder(point->ID).size();
    EXPECT_EQ(K8100StoreItems({de}, point, nullptr), 0);
    EXPECT_EQ(cellsUnder(point->ID).size(), before);
    EXPECT_EQ(Values(cells[0]), (QStringList{QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("2.5"), QStringLiteral("3.5")}));
    EXPECT_EQ(Values(cells[1]), QStringList{QStringLiteral("0")});

    // A point onto a machine branch makes a point branch; one measurement onto
    // a branch makes one cell, sorted after the branch's children.
    EXPECT_EQ(K8100StoreItems({downloaded->Points[99].get()}, machine, nullptr), 0);
    EXPECT_EQ(tree(QStringLiteral("t.Parent = %1").arg(machine->ID)), (QStringList{"DE/3", "NDE/3"}));
    EXPECT_EQ(K8100StoreItems({nmeas}, point, nullptr), 0);
    const QStringList after = cellsUnder(point->ID);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.last(), nmeas->GetName());
    // Nothing to store: nothing happens.
    EXPECT_EQ(K8100StoreItems({}, point, nullptr), 0);
    EXPECT_EQ(cellsUnder(point->ID).size(), before + 1);
}
