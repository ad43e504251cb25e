/*
 * Stores one two-probe record in a temporary plant database and reads it through an orbit buffer,
 * whose current record offers the orbit and a time line per probe. The tests check how probe
 * angles turn the orbit, how time windows select samples, when the record is read again and who
 * may write labels. Because probe B is twice probe A and both grow with the sample number, each
 * expected value can be worked out from an index and the 0.5 ms step. The write right is answered
 * by a global flag, which set-up resets and tear-down disconnects.
 */
#include "PlantTestKit.h"
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/OrbitRec.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/SensorRec.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Read by the check below for any request. The label test turns it off to provoke refusals.
bool g_grant = true;
bool CheckRight(RightRequest) { return g_grant; }

// Sine and cosine of 45 degrees, used for the expected points of the oblique case.
const double kCos45 = std::sqrt(0.5);

// An orbit cell in µm on a two-probe measuring point; one record of 30
// samples, 0.5 ms apart, probe A = i and probe B = 2 i.
class OrbitRecords : public testing::Test
{
protected:
    // The cell's record (stored again after a test deleted it).
    void SaveRecord()
    {
        // The last sample, number 29, lies at 14.5 ms with A = 29 and B = 58. These are the upper
        // ends that the range tests expect.
        std::vector<PairItem> items(30);
        for (int i = 0; i < 30; ++i) {
            items[size_t(i)].Value1 = float(i);
            items[size_t(i)].Value2 = float(2 * i);
        }
        DynRecordHeader header;
        header.DataLength = 30;
        header.DataStep = 0.5;
        header.Speed_Hz = 25.0;
        int id = 0;
        ASSERT_TRUE(db->SaveOrbitRecord(cell, id, TimeValueToFileTime(1000.0), header, items.data()));
    }

    // The order matters: the cell must be in the database before its record is saved, and the
    // parameters take the cell's ID.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        CBranch* root = nullptr;
        ASSERT_NO_FATAL_FAILURE(
            plantkit::OpenPlant(tmp.path(), tmp.path() + QStringLiteral("/Plant.wqd"), &sink, db, root));
        ASSERT_NO_FATAL_FAILURE(plantkit::AddPoint(*db, root, kBranchMeasPoint2D, QStringLiteral("Shaft"), 25.0, point));
        cell = new CDataCellOrbit(db.get(), point);
        cell->Name = QStringLiteral("Orbit");
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        // Ties the cell to sensor positions 2 and 3 of the point, the two that Place changes.
        cell->SetChannel(2, 0);
        cell->SetChannel(3, 1);
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        ASSERT_NO_FATAL_FAILURE(SaveRecord());
        params.Cells.AddNew()->DataCellId = cell->ID;
        cUserGlobalSettings& settings = GetUserSettings();
        settings.OrbitViewType = 4;
        settings.DispTimeIntType = 0;
        settings.DispTimeIntSize = -1;
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
    }
    void TearDown() override { SetWriteRightCheck(nullptr); }

    // Sets the angles of both probes on the point in memory, without saving. DBL_MAX for A also
    // clears its sensor ID, which makes that probe unplaced. B is placed in every case. Call it
    // before building the buffer, as the angle test does.
    void Place(double angleA, double angleB)
    {
        TreeSensorRec* a = point->Sensors.GetPos(2);
        TreeSensorRec* b = point->Sensors.GetPos(3);
        a->SensorId = angleA < DBL_MAX ? kSensorIdUser : 0;
        a->Angle = angleA;
        b->SensorId = kSensorIdUser;
        b->Angle = angleB;
    }

    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    CDataCellOrbit* cell = nullptr;
    GraphParams params;
    std::atomic<int32_t> cancel{0};
};

TEST_F(OrbitRecords, ProbeAnglesTurnTheOrbit)
{
    // Placed angles, the angles the orbit then uses, and where the sample a = 1, b = 2 lands. The
    // rows fit x = -(a sin A + b sin B) and y = -(a cos A + b cos B): at 45 and 135 degrees that
    // is -(1 + 2) and -(1 - 2) times cos 45. An unplaced probe or two equal angles give 0 and 90
    // instead, as two probes in one direction cannot describe a plane.
    struct Case
    {
        const char* name;
        double placedA;
        double placedB;
        double angleA;
        double angleB;
        // orbit of the sample a = 1, b = 2
        double x;
        double y;
    };
    const Case cases[] = {
        {"no placement", DBL_MAX, 90.0, 0.0, 90.0, -2.0, -1.0},
        {"defaults", 0.0, 90.0, 0.0, 90.0, -2.0, -1.0},
        {"oblique", 45.0, 135.0, 45.0, 135.0, -3.0 * kCos45, 1.0 * kCos45},
        {"equal angles", 30.0, 30.0, 0.0, 90.0, -2.0, -1.0},
        {"B before A", 90.0, 0.0, 90.0, 0.0, -1.0, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.placedA, c.placedB);
        CBuffer_Orbit buffer(db.get(), &params, &cancel);
        CRecOrbit* record = buffer.GetCurrentRecord();
        ASSERT_NE(record, nullptr);
        double a = 0.0;
        double b = 0.0;
        ASSERT_TRUE(record->GetOrbit()->GetProbeAngles(a, b));
        EXPECT_DOUBLE_EQ(a, c.angleA);
        EXPECT_DOUBLE_EQ(b, c.angleB);
        std::vector<QPointF> points;
        ASSERT_TRUE(record->GetOrbit()->GetPolarPoints(points, nullptr));
        ASSERT_EQ(points.size(), 30u);
        // Sample 1 is the one with a = 1 and b = 2.
        EXPECT_NEAR(points[1].x(), c.x, 1e-6);
        EXPECT_NEAR(points[1].y(), c.y, 1e-6);
        // The transform of the labels is the same and goes back.
        double x = 0.0;
        double y = 0.0;
        // Mind the argument order: the value of probe A comes first, then the two results, and the
        // value of probe B last.
        ProbeToOrbit(record, 1.0, x, y, 2.0);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
        // The inverse must return the values that went in. It reuses a and b, which held the
        // angles until here.
        OrbitToProbe(record, x, y, a, b);
        EXPECT_NEAR(a, 1.0, 1e-9);
        EXPECT_NEAR(b, 2.0, 1e-9);
    }
}

TEST_F(OrbitRecords, TimeWindowsAndLines)
{
    CBuffer_Orbit buffer(db.get(), &params, &cancel);
    CRecOrbit* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CProviderCellOrbit* orbit = record->GetOrbit();
    // A time window with the number of points it keeps. Both ends count: 5 to 10 ms is samples 10
    // to 20, so 11 points. Ends outside the record are cut, as in -3 to 1 ms with samples 0 to 2.
    struct Case
    {
        double t0;
        double t1;
        size_t count;
        double firstA; // probe A of the first point kept
    };
    const Case cases[] = {{5.0, 10.0, 11, 10.0}, {-3.0, 1.0, 3, 0.0}, {12.0, 99.0, 6, 24.0}, {8.0, 4.0, 0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << ".." << c.t1);
        CScale window;
        window.min = c.t0;
        window.max = c.t1;
        std::vector<QPointF> points;
        // The window from 8 back to 4 is no error: the call succeeds with an empty list.
        ASSERT_TRUE(orbit->GetPolarPoints(points, &window));
        ASSERT_EQ(points.size(), c.count);
        if (c.count) {
            // With the default angles of 0 and 90 degrees the orbit is x = -B and y = -A, so y
            // gives back the sample of probe A.
            EXPECT_DOUBLE_EQ(points[0].y(), -c.firstA);
        }
    }
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(orbit->GetPolarPointAt(99.0, x, y));
    // A time past the end gives the last sample, A = 29.
    EXPECT_DOUBLE_EQ(y, -29.0);
    double time = 0.0;
    CScale window;
    window.min = 0.0;
    window.max = 14.5;
    ASSERT_TRUE(orbit->FindTimeAt(&window, -20.0, -10.0, time));
    // The point (-20, -10) means B = 20 and A = 10, which is sample 10 at 10 x 0.5 = 5 ms.
    EXPECT_DOUBLE_EQ(time, 5.0);

    CScale range;
    ASSERT_TRUE(orbit->GetTimeRange(range));
    EXPECT_DOUBLE_EQ(range.max, 14.5);
    ASSERT_TRUE(orbit->GetRangeX(range));
    // The x axis of the orbit is -B, so the range runs from -58 up to 0.
    EXPECT_DOUBLE_EQ(range.min, -58.0);
    EXPECT_DOUBLE_EQ(range.max, 0.0);

    std::vector<IProviderLine*> lines;
    ASSERT_TRUE(buffer.GetSignalBLine(lines));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0]->GetRangeY(range));
    EXPECT_DOUBLE_EQ(range.max, 58.0);
    EXPECT_EQ(lines[0]->GetLabelKind(), kOrbitSignalB);
    // 1.0 ms is sample 2, where probe B has 4.
    EXPECT_FLOAT_EQ(float(lines[0]->GetValueAtX(1.0)), 4.0f);
}

TEST_F(OrbitRecords, ProbeLinesGiveRangeRmsAndSamples)
{
    CBuffer_Orbit buffer(db.get(), &params, &cancel);
    CRecOrbit* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    COrbitTimeLine* a = record->GetSignalA();
    COrbitTimeLine* b = record->GetSignalB();
    CScale range;
    ASSERT_TRUE(a->GetRangeX(range));
    EXPECT_DOUBLE_EQ(range.min, 0.0);
    EXPECT_DOUBLE_EQ(range.max, 14.5);
    // The RMS is taken over the samples as they are, without removing the mean: 0, 1 and 2 give (0
    // + 1 + 4) / 3. The last three give 729 + 784 + 841 = 2354 over 3. A range that starts past
    // the samples fails and sets the result to 0.
    struct Case
    {
        double x1;
        double x2;
        bool ok;
        float rms; // of probe A = i over the samples of x1..x2
    };
    const Case cases[] = {
        {0.0, 1.0, true, float(std::sqrt(5.0 / 3.0))},      // samples 0, 1, 2
        {1.0, 0.0, true, float(std::sqrt(5.0 / 3.0))},      // reversed
        {13.5, 99.0, true, float(std::sqrt(2354.0 / 3.0))}, // 27..29, cut at the end
        {20.0, 30.0, false, 0.0f},                          // past the samples
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2);
        float rms = -1.0f;
        EXPECT_EQ(a->GetRmsInRange(c.x1, c.x2, rms), c.ok);
        EXPECT_FLOAT_EQ(rms, c.rms);
    }
    std::vector<float> samples;
    ASSERT_TRUE(b->GetSamples(samples));
    ASSERT_EQ(samples.size(), 30u);
    EXPECT_FLOAT_EQ(samples[29], 58.0f);
    EXPECT_DOUBLE_EQ(a->GetValueAtX(2.5), 5.0);
    // Past the end a probe line gives 0, unlike the orbit, which stays at its last point.
    EXPECT_DOUBLE_EQ(a->GetValueAtX(99.0), 0.0);
}

// Canvases that draw the lines side by side find them held: the record is read
// again only when one of its three lines is no longer held.
TEST_F(OrbitRecords, CurrentLinesAreReadAgainOnlyWhenOneIsMissing)
{
    struct Case
    {
        const char* dropped;
        int line; // -1 none, else A, B, the orbit
        bool readAgain;
    };
    const Case cases[] = {{"none", -1, false}, {"A", 0, true}, {"B", 1, true}, {"orbit", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        CBuffer_Orbit buffer(db.get(), &params, &cancel);
        CRecOrbit* record = buffer.GetCurrentRecord();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(buffer.LoadCurrentLines());
        // The order matches the line numbers in the cases, which index this array.
        IFreeAbleMemory* lines[] = {record->GetSignalA(), record->GetSignalB(), record->GetOrbit()};
        for (IFreeAbleMemory* line : lines)
            EXPECT_TRUE(line->HoldsMemory());
        if (c.line >= 0) {
            ASSERT_TRUE(lines[c.line]->FreeMemory());
        }
        // Gone from the database: a read of it fails, lines held stay good.
        const int everyRecord = -1;
        // The single ID of -1 selects all records of the cell. With the record gone, the result of
        // the next load tells whether it went to the database.
        ASSERT_TRUE(db->DeleteDynRecords(cell, &everyRecord, 1, nullptr, 0.0, 0.0));
        EXPECT_EQ(buffer.LoadCurrentLines(), !c.readAgain);
        std::vector<float> samples;
        // A failed read must not cost the lines that were still held. Samples of B are missing
        // just in the case that dropped B.
        EXPECT_EQ(record->GetSignalB()->GetSamples(samples), c.line != 1);
        // The next round builds a new buffer and needs a record to find.
        ASSERT_NO_FATAL_FAILURE(SaveRecord());
    }
}

TEST_F(OrbitRecords, ZeroStepRefusesWindows)
{
    CBuffer_Orbit buffer(db.get(), &params, &cancel);
    CRecOrbit* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CProviderCellOrbit* orbit = record->GetOrbit();
    std::vector<QPointF> all;
    // Without a window the whole orbit is returned and no time has to be turned into an index.
    // This also loads the samples before the step is changed.
    ASSERT_TRUE(orbit->GetPolarPoints(all, nullptr));
    // Changes the header in memory, not the stored record. An index is time divided by step, so
    // with a step of zero each call that takes a time or a window has to refuse.
    record->Header.Header.DataStep = 0.0;
    CScale window;
    window.min = 0.0;
    window.max = 5.0;
    std::vector<QPointF> points;
    EXPECT_FALSE(orbit->GetPolarPoints(points, &window));
    EXPECT_TRUE(points.empty());
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(orbit->GetPolarPointAt(1.0, x, y));
    double time = 0.0;
    EXPECT_FALSE(orbit->FindTimeAt(&window, 0.0, 0.0, time));
}

TEST_F(OrbitRecords, LabelsNeedTheWriteRight)
{
    CBuffer_Orbit buffer(db.get(), &params, &cancel);
    CRecOrbit* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    g_grant = false;
    // An orbit label is placed in orbit coordinates, here those of sample 1, while a probe line
    // takes a time and a value.
    EXPECT_FALSE(record->GetOrbit()->AddLabel(QStringLiteral("no"), -2.0, -1.0, 1, 0, 0));
    EXPECT_FALSE(record->GetSignalA()->AddLabel(QStringLiteral("no"), 1.0, 1.0, 1, 0, 0));
    Labels stored;
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 0);
    g_grant = true;
    ASSERT_TRUE(record->GetOrbit()->AddLabel(QStringLiteral("rub"), -2.0, -1.0, 1, 0, 0));
    ASSERT_TRUE(record->GetSignalA()->AddLabel(QStringLiteral("peak"), 1.0, 1.0, 1, 0, 0));
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    // Labels of the orbit and of probe A are stored together under the same record, hence two.
    EXPECT_EQ(stored.vLabels.GetCount(), 2);
    GetUserSettings().DisplayUserLabel = 1;
    // The view leaves the choice open with -1, so the user setting of 1 above decides that labels
    // are shown.
    params.ViewParams.DisplayUserLabel = -1;
    ASSERT_TRUE(record->GetOrbit()->RebuildLabels());
    // The orbit picks its own label out of the two stored ones.
    ASSERT_EQ(record->GetOrbit()->GetLabelList()->size(), 1u);
    ASSERT_TRUE(record->GetOrbit()->DeleteUserLabels());
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, record->Header.Id, stored));
    // Deleting through the orbit leaves the label of probe A in the database.
    EXPECT_EQ(stored.vLabels.GetCount(), 1);
}

} // namespace
