/*
 * Builds a fresh plant file for each trend test and offers helpers to store values, make graph
 * parameters and read a provider's points back as plain numbers. Data goes from Value through
 * Store into a cell, is picked by the cell ids in Params, and comes back through Values and Times.
 * Generated trends come from a fake that serves its lists from memory. The right check, the
 * warning function and the user settings are process-wide and are set anew before each test.
 */
#pragma once

// A plant file for the trend tests: two machines, three measuring points and
// static cells with stored values; a generator fake for generated trends.

#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendGenerator.h"
#include "lines/TrendProvider.h"
#include "lines/TrendSource.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace trendtest {

// The start of 2000 as a FILETIME: 145731 days after the start of 1601, in ticks of 100 ns.
constexpr int64_t kFileTime2000 = 125911584000000000LL;
constexpr double kDayMs = 86400000.0;

// A stored value at time t (ms since 2000) with components a and b.
inline StatValue Value(double t, double a, double b = 0.0, int alarm = 0)
{
    StatValue v;
    // A millisecond is 10000 ticks. The cast drops fractions first, so t = 1.5 is stored as 1 ms.
    v.Time = kFileTime2000 + int64_t(t) * 10000;
    v.Value = a;
    v.Value2 = b;
    v.AlarmId = alarm;
    return v;
}

// Serves trends by index from memory; a test fills the list and may set failRead to play a source
// that cannot be read.
class FakeGenerator : public ITrendGenerator
{
public:
    int GetTrendCount() override { return int(trends.size()); }
    bool GetTrendData(int index, std::vector<StatValue>& records) override
    {
        // Counted before the checks, so failed reads are included.
        ++reads;
        // On failure the caller's records stay as they were.
        if (index < 0 || index >= int(trends.size()) || failRead)
            return false;
        records = trends[size_t(index)];
        return true;
    }
    void GetTrendUnit(UnitDesc& out) override { out = unit; }
    // Names count from 1: index 0 gives "Band 1" and the prefix "B1 ".
    QString GetTrendName(int index) override { return QStringLiteral("Band %1").arg(index + 1); }
    QString GetTrendValuePrefix(int index) override { return QStringLiteral("B%1 ").arg(index + 1); }

    std::vector<std::vector<StatValue>> trends;
    UnitDesc unit{UR_MeterPerSec, UP_Milli};
    bool failRead = false;
    int reads = 0;
};

// The answer of the right check. It is a global because the check is installed as a plain
// function; SetUp sets it back to true.
inline bool g_grant = true;
inline bool CheckRight(RightRequest) { return g_grant; }

// Root "Plant" > machine "Pump" > points "P1" (cells Vel, Aps, Acc) and "P2"
// (cell Vel2); machine "Fan" > point "F1" (cell FanVel). Velocity cells in mm/s,
// the acceleration cell in g.
class TrendFile : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        // Installs the root as the tree of the database unless saving it has already done so.
        if (db->TreeRoot.Get() != root)
            db->TreeRoot.Reset(root);
        pump = AddBranch(root, kBranchMachine, QStringLiteral("Pump"));
        p1 = AddBranch(pump, kBranchMeasPoint1D, QStringLiteral("P1"));
        p2 = AddBranch(pump, kBranchMeasPoint1D, QStringLiteral("P2"));
        fan = AddBranch(root, kBranchMachine, QStringLiteral("Fan"));
        f1 = AddBranch(fan, kBranchMeasPoint1D, QStringLiteral("F1"));
        vel = AddCell<CDataCellWideband>(p1, QStringLiteral("Vel"), UnitDesc(UR_MeterPerSec, UP_Milli));
        aps = AddCell<CDataCellAPS>(p1, QStringLiteral("Aps"), UnitDesc(UR_MeterPerSec, UP_Milli));
        // The one cell in g, next to two in mm/s on the same point, so tests can mix units within
        // one point.
        acc = AddCell<CDataCellWideband>(p1, QStringLiteral("Acc"), UnitDesc(UR_G, UP_None));
        vel2 = AddCell<CDataCellWideband>(p2, QStringLiteral("Vel2"), UnitDesc(UR_MeterPerSec, UP_Milli));
        fanVel = AddCell<CDataCellWideband>(f1, QStringLiteral("FanVel"), UnitDesc(UR_MeterPerSec, UP_Milli));

        // Fixed values keep the results independent of what an earlier test left in the shared
        // settings.
        cUserGlobalSettings& settings = GetUserSettings();
        settings.DispTimeIntType = 0;
        settings.DispTimeIntSize = -1;
        settings.StackedGraphCnt = 8;
        settings.TrendViewType = 1;
        settings.LegendAlign = 4;
        settings.LimitView = 2;
        settings.DisplayUserLabel = 1;
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
        // A double of the program's warning box (the app installs that one at
        // start-up, below this library; test_app_program_keyboard checks it).
        SetRightWarningFunction([this](const QString& text, const QString&) { warnings << text; });
    }
    void TearDown() override
    {
        // Both hooks are removed here because the warning function captures this fixture, which is
        // about to be destroyed.
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction(nullptr);
    }

    // The branch is attached to its parent before it is saved. The returned pointer is for use
    // only; no test deletes it through the fixture.
    CBranch* AddBranch(CBranch* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    template <class Cell>
    Cell* AddCell(CBranch* parent, const QString& name, const UnitDesc& unit)
    {
        auto* cell = new Cell(db.get(), parent);
        cell->Name = name;
        // Set before the only save, so the stored cell already has its unit.
        cell->SetUnit(unit);
        parent->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // Takes a copy, so the caller's list stays unchanged. Having no return value, it can use
    // ASSERT; a failure ends only this helper unless the caller checks for it.
    void Store(CDataCellStatic* cell, std::vector<StatValue> values)
    {
        int count = int(values.size());
        // An empty list is passed as a null pointer with count 0.
        ASSERT_TRUE(cell->StoreStatValues(values.empty() ? nullptr : values.data(), count));
    }
    // Graph parameters over the cells, in order.
    std::unique_ptr<GraphParams> Params(const std::vector<CDataCell*>& cells)
    {
        auto params = std::make_unique<GraphParams>();
        // Cells are found by id, so they must have been saved first; their order here is the order
        // in the graph parameters.
        for (CDataCell* cell : cells)
            params->Cells.AddNew()->DataCellId = cell->ID;
        return params;
    }

    // Declared before db, so the folder is removed only after the database has been destroyed.
    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* pump = nullptr;
    CBranch* p1 = nullptr;
    CBranch* p2 = nullptr;
    CBranch* fan = nullptr;
    CBranch* f1 = nullptr;
    CDataCellWideband* vel = nullptr;
    CDataCellAPS* aps = nullptr;
    CDataCellWideband* acc = nullptr;
    CDataCellWideband* vel2 = nullptr;
    CDataCellWideband* fanVel = nullptr;
    QStringList warnings;
};

// A null provider, a failed read and a trend without points all give an empty list, so a test that
// must tell them apart has to check the provider itself.
inline std::vector<double> Values(IProviderTrend* provider)
{
    std::vector<TrendPoint> points;
    std::vector<double> values;
    if (provider && provider->GetPoints(points)) {
        for (const TrendPoint& p : points)
            values.push_back(p.value);
    }
    return values;
}

// Follows the same rules as Values; for an unchanged provider, entry i of both lists belongs to
// the same point.
inline std::vector<double> Times(IProviderTrend* provider)
{
    std::vector<TrendPoint> points;
    std::vector<double> times;
    if (provider && provider->GetPoints(points)) {
        for (const TrendPoint& p : points)
            times.push_back(p.time);
    }
    return times;
}

} // namespace trendtest
