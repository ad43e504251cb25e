/*
 * Stores a downloaded collector route into a new SQLite plant and reads back what arrived in the
 * cells. The fixture opens and registers the plant and saves its branches and cells; RoutePoint
 * then builds route machines that refer to them by database name hash and item ID. StoreToTree has
 * only these keys to find its targets, so the plant must be registered and its items saved before
 * a route is linked. Values reads the result in two ways, and the shared host adds up the pauses
 * made while storing.
 */
#include "K8100SimSupport.h"
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "instruments/collector/K8100Host.h"
#include "instruments/collector/K8100Instrument.h"
#include "instruments/collector/K8100Meas.h"
#include "instruments/collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"

#include <gtest/gtest.h>

#include "common/Progress.h"

#include <array>

namespace {

constexpr UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);

// A tick is 100 ns, so 600000000 ticks make one minute and Time(10) lies 6000000000 ticks after
// Time(0).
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
        // The base makes the temporary folders and sets path, which the steps below use.
        dbtest::DbFolderTest::SetUp();
        SetK8100Host(&host);
        MakeCurrentDb(path);
        auto owned = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(owned && owned->TreeRoot);
        // From here the fixture holds a plain pointer, and TearDown deletes the object.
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
        // Unregistered before the delete, because the base TearDown deletes whatever is still
        // registered and would otherwise free this database a second time.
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
        // EXPECT instead of ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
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
            // The loop relies on Assign taking the measurement out of Spare: in the second round
            // Spare[0] is then another one. The plain pointer stays usable because the object only
            // changes its owner.
            auto* meas = static_cast<CK8100StatMeas*>(p->Spare[0].get());
            p->Assign(meas);
            meas->LinkedCellId = cells[size_t(row)]->ID;
            meas->DbKey = key;
            // With count 3 the first cell gets minutes 0, 10 and 20 and the second 1, 11 and 21,
            // both with the values 1.5, 2.5 and 3.5.
            for (int i = 0; i < count; ++i)
                meas->AddStaticValue(Time(10 * i + row), 1.5 + i);
        }
        CK8100MeasPoint* raw = p.get();
        // std::move is only a cast here, so the key can still be read from p. Afterwards the
        // machine owns the point and the route the machine; the returned pointer lives as long as
        // they do.
        m->Points[p->LinkedPointId] = std::move(p);
        route.Machines.push_back(std::move(m));
        return raw;
    }
    // The stored count by SQL, then the values as the database reads them.
    QStringList Values(CDataCell* cell)
    {
        // SUM over no rows is NULL, which COALESCE turns into 0. A failed query puts its error
        // text in this place, so the comparison in the test fails visibly.
        const QStringList count = dbtest::Query(
            path, QStringLiteral("SELECT COALESCE(SUM(Count), 0) FROM %1;").arg(db->GetStatTableName(cell)));
        QStringList out{count.value(0)};
        StatValue* values = nullptr;
        int n = 0;
        if (!db->ReadAllStatValues(cell, values, n, nullptr, 0.0, 100.0))
            return {QStringLiteral("read failed")};
        // The read hands over an array, which the caller has to free.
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
    ASSERT_TRUE(route.StoreToTree(&progress, 0.0, 100.0));
    ASSERT_FALSE(texts.isEmpty());
    // 25.0% fits one step of four: two machines with two measurements each, the skipped machine
    // included.
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" - 25.0%"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Pump"))) << texts[0].toStdString();
    for (CDataCell* cell : cells)
        EXPECT_EQ(Values(cell), (QStringList{QStringLiteral("3"), QStringLiteral("1.5"), QStringLiteral("2.5"), QStringLiteral("3.5")}));
    // The collector's pause after each stored measurement.
    EXPECT_EQ(host.slept, 20);
}

TEST_F(K8100RouteStore, RouteWithoutValuesStoresNothing)
{
    CK8100Route route(&collector, QStringLiteral("R"));
    RoutePoint(route, GetDbNameHash(db), 0);
    // Runs without a progress window. The measurements are linked but empty, so there is neither a
    // pause nor a stored value.
    ASSERT_TRUE(route.StoreToTree(nullptr, 0.0, 100.0));
    EXPECT_EQ(host.slept, 0);
    for (CDataCell* cell : cells)
        EXPECT_EQ(Values(cell), QStringList{QStringLiteral("0")});
}
