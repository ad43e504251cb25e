/*
 * Tests thinning, nearest-point search and phase wrapping of order data as plain functions, then
 * buffers that load order records from a database in a temporary directory. The fixture builds one
 * order cell and passes params, a cancel flag and at times a cursor to a CBuffer_OrdA by address,
 * so a test steers a buffer by changing those objects. Tests store their records first, then
 * create the buffer and read lines, trends or labels from it. User settings and the write right
 * are global state, which SetUp sets again before each fixture test.
 */
#include "PlantTestKit.h"
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/OrdARec.h"
#include "db/DbSqlite.h"
#include "graph/Cursors.h"
#include "graph/MovableLabel.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Read by CheckRight at call time, so a test can grant and refuse on the same buffer. SetUp puts
// it back to true for the next test.
bool g_grant = true;
bool CheckRight(RightRequest) { return g_grant; }

constexpr double kPi = 3.14159265358979323846;

// ThinByZ returns indices into z, not values. They must rise strictly and include the first and
// the last point, whichever way z runs.
TEST(OrderThinning, KeepsEndsAndSpacesByZ)
{
    struct Case
    {
        const char* name;
        int n;
        bool ascending;
        int maxCount;
    };
    const Case cases[] = {
        {"2000 ascending", 2000, true, 512},
        {"2000 descending", 2000, false, 512},
        {"exactly the limit", 512, true, 512},
        {"below the limit", 7, false, 512},
        {"uneven times", 1500, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> z(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; ++i) {
            // The first letter of the case name selects the data: a name starting with u gets
            // squared times, whose gaps grow from 1 to 2997. Renaming a case can change what it
            // tests.
            const double t = c.name[0] == 'u' ? double(i) * double(i) : double(i);
            z[size_t(i)] = c.ascending ? t : -t;
        }
        const std::vector<int> kept = ThinByZ(z, c.maxCount);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), c.n - 1);
        for (size_t i = 1; i < kept.size(); ++i)
            ASSERT_LT(kept[i - 1], kept[i]);
        if (c.n <= c.maxCount) {
            EXPECT_EQ(int(kept.size()), c.n);
        } else {
            // The count may pass the limit by one, and at least half the limit must remain: a
            // limit of 100 allows 50 to 101 points.
            EXPECT_LE(int(kept.size()), c.maxCount + 1);
            EXPECT_GE(int(kept.size()), c.maxCount / 2);
        }
    }
}

// The distance is taken along x. 1.5 lies 0.5 from both 1 and 2, and the lower index wins; 2.4 is
// 0.4 from 2 and 0.6 from 3. No points give -1.
TEST(OrderThinning, NearestPointIsTheFirstOfEqualDistances)
{
    const std::vector<OrderPoint> points = {{1.0f, 5.0f}, {2.0f, 6.0f}, {3.0f, 7.0f}};
    EXPECT_EQ(FindNearestOrderIndex(points, 1.5), 0);
    EXPECT_EQ(FindNearestOrderIndex(points, 2.4), 1);
    EXPECT_EQ(FindNearestOrderIndex(points, 99.0), 2);
    EXPECT_EQ(FindNearestOrderIndex({}, 1.0), -1);
}

// The stored range includes 0 but not 360: -90 becomes 270, and 720, two full turns, becomes 0.
// Infinity cannot be wrapped and is stored as DBL_MAX.
TEST(OrderThinning, PhaseIsStoredInOneTurn)
{
    double stored = 0.0;
    SetNormalizedPhase(stored, -90.0f);
    EXPECT_DOUBLE_EQ(stored, 270.0);
    SetNormalizedPhase(stored, 720.0f);
    EXPECT_DOUBLE_EQ(stored, 0.0);
    SetNormalizedPhase(stored, std::numeric_limits<float>::infinity());
    EXPECT_EQ(stored, DBL_MAX);
}

// An order cell in mm/s under a measuring point; each record holds the orders
// 1, 2 and 3 with amplitude 10 mm/s and phase 270 degrees.
class OrderRecords : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        CBranch* root = nullptr;
        // A fatal assertion inside a helper leaves just the helper. The wrapper ends SetUp as
        // well, so a null root is not used below.
        ASSERT_NO_FATAL_FAILURE(
            plantkit::OpenPlant(tmp.path(), tmp.path() + QStringLiteral("/Plant.wqd"), &sink, db, root));
        ASSERT_NO_FATAL_FAILURE(plantkit::AddPoint(*db, root, kBranchMeasPoint1D, QStringLiteral("P1"), 25.0, point));
        cell = new CDataCellOrder(db.get(), point);
        cell->Name = QStringLiteral("Orders");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        params.Cells.AddNew()->DataCellId = cell->ID;
        cUserGlobalSettings& settings = GetUserSettings();
        settings.OrdaViewType = 1;
        settings.DispTimeIntType = 0;
        settings.DispTimeIntSize = -1;
        settings.WaterfallMaxGraphCnt = 512;
        settings.DetectType = 1;
        settings.PhaseType = 1;
        settings.OrderType = 1;
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
    }
    void TearDown() override { SetWriteRightCheck(nullptr); }

    // Stores count records at 1000, 2000, 3000 and so on, so that index and time rise together.
    void Store(int count, double speedHz)
    {
        for (int r = 0; r < count; ++r) {
            std::vector<OrderItem> items(3);
            for (int i = 0; i < 3; ++i) {
                items[size_t(i)].Amplitude = 10.0f;
                items[size_t(i)].Phase = 270.0f;
                items[size_t(i)].Frequency = float(i + 1);
            }
            DynRecordHeader header;
            // Must match the size of items, which is passed as a bare pointer.
            header.DataLength = 3;
            header.Speed_Hz = speedHz;
            int id = 0;
            ASSERT_TRUE(db->SaveOrderRecord(cell, id, TimeValueToFileTime(1000.0 * (r + 1)), header, items.data()));
        }
    }

    // Uses EXPECT because gtest's fatal assertions need a function returning void. A missing line
    // gives an empty vector.
    std::vector<OrderPoint> Amplitudes(CBuffer_OrdA& buffer)
    {
        std::vector<OrderPoint> points;
        CProviderOrdAAmplitude* line = buffer.GetCurrentAmplitudeLine();
        EXPECT_NE(line, nullptr);
        if (line) {
            EXPECT_TRUE(line->GetOrderPoints(points));
        }
        return points;
    }

    // Members are destroyed in reverse order of declaration: the database closes before its sink
    // and before the directory that holds its file.
    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    CDataCellOrder* cell = nullptr;
    GraphParams params;
    std::atomic<int32_t> cancel{0};
};

// Integrating divides by the angular speed and turns the phase back by 90 degrees; deriving
// multiplies and turns it on by 90. At 10 Hz the angular speed is 62.83 rad/s, so 10 mm/s gives
// 159.2 µm at 180 degrees, or 0.628 m/s^2 at 360, given as 0. A tacho factor of 2 halves the
// displacement to 79.6 µm.
TEST_F(OrderRecords, ConversionUsesTheMachineSpeedWithItsTachoFactor)
{
    struct Case
    {
        const char* name;
        UnitDesc view;
        int detector;
        double speedHz;
        double tacho;
        double expected1; // amplitude at order 1
        float phase1;
    };
    const double omega10 = 2.0 * kPi * 10.0;
    const Case cases[] = {
        {"same unit, RMS", UnitDesc(UR_MeterPerSec, UP_Milli), 1, 10.0, 1.0, 10.0, 270.0f},
        {"peak", UnitDesc(UR_MeterPerSec, UP_Milli), 2, 10.0, 1.0, 10.0 * std::sqrt(2.0), 270.0f},
        {"integrated", UnitDesc(UR_Meter, UP_Micro), 1, 10.0, 1.0, 10.0e3 / omega10, 180.0f},
        {"integrated, tacho 2", UnitDesc(UR_Meter, UP_Micro), 1, 10.0, 2.0, 10.0e3 / (2.0 * omega10), 180.0f},
        {"integrated at speed 0", UnitDesc(UR_Meter, UP_Micro), 1, 0.0, 2.0, 0.0, 180.0f},
        {"derived", UnitDesc(UR_MeterPerSec2, UP_None), 1, 10.0, 1.0, 10.0e-3 * omega10, 0.0f},
    };
    Store(1, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        point->Tacho_Factor = c.tacho;
        params.ViewParams.ViewUnit = c.view;
        params.ViewParams.ViewDetectTp = c.detector;
        CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
        CRecOrdA* record = buffer.GetCurrentRecord();
        ASSERT_NE(record, nullptr);
        // Replaces the stored speed of 0 before the points are read. A case with speed 0 must give
        // amplitude 0 and no division by zero; its phase still turns to 180.
        record->Header.Header.Speed_Hz = c.speedHz;
        const std::vector<OrderPoint> points = Amplitudes(buffer);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_NEAR(points[0].second, c.expected1, 1e-4 * std::max(1.0, c.expected1));
        CProviderOrdAPhase* phase = nullptr;
        ASSERT_TRUE(record->GetPhaseProvider(phase));
        std::vector<OrderPoint> phases;
        ASSERT_TRUE(phase->GetOrderPoints(phases));
        EXPECT_FLOAT_EQ(phases[0].second, c.phase1);
    }
}

// Type 1 shows the phase in 0 to 360, type 2 in -180 to 180, where the stored 270 reads as -90.
TEST_F(OrderRecords, PhaseTypesAndValuesBetweenOrders)
{
    Store(1, 10.0);
    struct Case
    {
        int phaseType;
        float phase;
        double low;
        double high;
    };
    const Case cases[] = {{1, 270.0f, 0.0, 360.0}, {2, -90.0f, -180.0, 180.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phaseType);
        params.ViewParams.PhaseType = c.phaseType;
        params.ViewParams.ViewType = kOrdAViewWithPhase;
        CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
        CProviderOrdAPhase* phase = buffer.GetPhaseLine();
        ASSERT_NE(phase, nullptr);
        CScale range;
        ASSERT_TRUE(phase->GetRangeY(range));
        EXPECT_EQ(range.min, c.low);
        EXPECT_EQ(range.max, c.high);
        EXPECT_FLOAT_EQ(float(phase->GetValueAtX(2.0)), c.phase);
        // Between orders: the phase of the nearest, no amplitude.
        EXPECT_FLOAT_EQ(float(phase->GetValueAtX(1.4)), c.phase);
        CProviderOrdAAmplitude* amplitude = buffer.GetCurrentAmplitudeLine();
        EXPECT_EQ(amplitude->GetValueAtX(1.4), 0.0);
        EXPECT_FLOAT_EQ(float(amplitude->GetValueAtX(2.0)), 10.0f);
        // Snapping starts from the nearest order: 1.9 counts as order 2, so the next is 3. From
        // 1.1 the nearest is order 1 with none before it, and x comes back unchanged.
        EXPECT_EQ(amplitude->SnapToNextOrder(1.9), 3.0);
        EXPECT_EQ(amplitude->SnapToPreviousOrder(1.1), 1.1);
        // The axis ends one order past the last, 3 + 1.
        ASSERT_TRUE(amplitude->GetRangeX(range));
        EXPECT_EQ(range.max, 4.0);
    }
}

// One buffer serves both reads. It has to notice the new detector in params by itself and go from
// 10 RMS to 28.28, which is 10 times 2 times the root of 2.
TEST_F(OrderRecords, ViewTypeChangeOfDetectorReloads)
{
    Store(1, 10.0);
    CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
    EXPECT_FLOAT_EQ(Amplitudes(buffer)[0].second, 10.0f);
    params.ViewParams.ViewDetectTp = 3;
    EXPECT_FLOAT_EQ(Amplitudes(buffer)[0].second, float(10.0 * 2.0 * std::sqrt(2.0)));
    QString unit;
    buffer.GetCurrentAmplitudeLine()->GetUnitTextY(unit);
    EXPECT_TRUE(unit.endsWith(QStringLiteral(")")));
}

TEST_F(OrderRecords, WaterfallThinsLongVectors)
{
    Store(40, 10.0);
    GetUserSettings().WaterfallMaxGraphCnt = 8;
    struct Case
    {
        int orderType;
        int limit;
        bool thinned;
    };
    // 40 records against a limit of 8 are thinned in both order types; 40 against 40 are not,
    // since the limit itself still fits.
    const Case cases[] = {{1, 8, true}, {2, 8, true}, {1, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.orderType << " limit " << c.limit);
        GetUserSettings().WaterfallMaxGraphCnt = c.limit;
        params.ViewParams.ViewType = kOrdAViewWaterfall;
        params.ViewParams.OrderType = c.orderType;
        CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
        CRecVectorBase* vector = buffer.GetCurrentVector();
        ASSERT_NE(vector, nullptr);
        ASSERT_TRUE(vector->EnsureLoaded());
        // Neither the first nor the last record, so it is not kept merely as an end. It is set
        // before ReloadShown chooses the records.
        vector->SetCurrentIndex(13);
        ASSERT_TRUE(buffer.ReloadShown());
        const std::vector<CRecOrdA*> shown = buffer.GetShown();
        EXPECT_EQ(buffer.IsRecordListMode(), c.thinned);
        CDynRec* first = nullptr;
        CDynRec* last = nullptr;
        vector->GetRecord(0, first);
        vector->GetRecord(39, last);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), first);
        EXPECT_EQ(shown.back(), last);
        if (c.thinned) {
            EXPECT_LE(shown.size(), 9u);
            // The current record is one of the shown ones.
            EXPECT_NE(std::find(shown.begin(), shown.end(), buffer.GetCurrentRecord()), shown.end());
        } else {
            EXPECT_EQ(shown.size(), 40u);
        }
        std::vector<IProviderOrdALine*> lines;
        EXPECT_TRUE(buffer.GetAmplitudeLines(lines));
        EXPECT_EQ(lines.size(), shown.size());
    }
}

TEST_F(OrderRecords, CancelledChoiceEndsWithFalse)
{
    Store(5, 10.0);
    params.ViewParams.ViewType = kOrdAViewTrend;
    CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
    // Set after the constructor, so the reload is what meets it. The buffer stays usable: with the
    // flag cleared the same call loads all 5 records.
    cancel = 1;
    EXPECT_FALSE(buffer.ReloadShown());
    cancel = 0;
    EXPECT_TRUE(buffer.ReloadShown());
    EXPECT_EQ(buffer.GetShown().size(), 5u);
}

// The buffer follows the cursor without a reload. Type 0 accepts 2.5, between two orders; type 1
// needs an order at x and gives 10 at 2.0 but 0 at 2.5. Types 2 and 6 have no trend.
TEST_F(OrderRecords, TrendOfTheCursorValue)
{
    Store(3, 10.0);
    params.ViewParams.ViewType = kOrdAViewTrend;
    CCursorDynamic cursor;
    CBuffer_OrdA buffer(db.get(), &params, &cancel, &cursor);
    ASSERT_TRUE(buffer.ReloadShown());
    struct Case
    {
        int type;
        double x;
        int trends;
        double value;
    };
    const Case cases[] = {{0, 2.5, 1, 10.0}, {1, 2.0, 1, 10.0}, {1, 2.5, 1, 0.0}, {2, 2.0, 0, 0.0}, {6, 2.0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " x " << c.x);
        cursor.SetType(c.type);
        cursor.SetX(c.x, 0);
        EXPECT_EQ(buffer.GetTrendCount(), c.trends);
        std::vector<StatValue> records;
        EXPECT_EQ(buffer.GetTrendData(0, records), c.trends == 1);
        EXPECT_EQ(buffer.GetTrendName(0).isEmpty(), c.trends == 0);
        if (c.trends == 1) {
            ASSERT_EQ(records.size(), 3u);
            for (const StatValue& value : records)
                EXPECT_FLOAT_EQ(float(value.Value), float(c.value));
            EXPECT_LT(records[0].Time, records[2].Time);
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
}

// The right is asked for when a label is stored or deleted, so a line obtained while it was
// granted is still refused later. The database is read to see what was really written.
TEST_F(OrderRecords, LabelStoresNeedTheWriteRight)
{
    Store(1, 10.0);
    CBuffer_OrdA buffer(db.get(), &params, &cancel, nullptr);
    CProviderOrdAAmplitude* line = buffer.GetCurrentAmplitudeLine();
    ASSERT_NE(line, nullptr);
    CRecOrdA* record = buffer.GetCurrentRecord();
    g_grant = false;
    EXPECT_FALSE(line->AddLabel(QStringLiteral("refused"), 2.0, 10.0, 1, 0, 0));
    Labels stored;
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 0);
    g_grant = true;
    ASSERT_TRUE(line->AddLabel(QStringLiteral("1x"), 1.0, 10.0, 1, 0, 0));
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 1);
    IMovable* overlay = line->GetLabelList()->front();
    g_grant = false;
    EXPECT_FALSE(line->DeleteLabel(overlay));
    EXPECT_EQ(line->GetLabelList()->size(), 1u);
    g_grant = true;
    EXPECT_TRUE(line->DeleteAllLabels());
    Labels after;
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, after));
    EXPECT_EQ(after.vLabels.GetCount(), 0);
}

} // namespace
