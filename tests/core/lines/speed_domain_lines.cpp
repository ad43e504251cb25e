/*
 * Tests the trend lines of speed-domain cells, first on a fake generator and then on real cells in
 * a temporary database. A generator supplies stored values, its lines turn them into points on
 * demand, and combined or polar lines are built from two other lines, so they must follow any
 * reload of those. The thread tests read and free lines at the same time, which works because a
 * reader holds its own snapshot of the points. The last tests put a buffer on top, which creates a
 * generator for each cell it finds and passes settings down to them.
 */
#include "support/DbTestSupport.h"

#include "SpeedDomainTestKit.h"

#include "calc/DataRights.h"
#include "calc/Scale.h"
#include "lines/NTrendBuffer.h"
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/TimeValue.h"
#include "db/DbSqlite.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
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
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The rights check is installed as a plain function that carries no state, so tests switch its
// answer through this global. SetUp puts it back to true, and a test that refuses the right does
// not affect the next one.
bool g_grant = true;
bool CheckRight(RightRequest) { return g_grant; }

std::vector<double> Ys(INTrendProvider& line)
{
    NTrendPoints points;
    EXPECT_TRUE(line.GetPoints(points));
    std::vector<double> ys;
    // The handle may be empty after a failed read. The failure is already recorded, and the caller
    // gets an empty list.
    if (points) {
        for (const NTrendPoint& p : *points)
            ys.push_back(p.y);
    }
    return ys;
}

TEST(SpeedDomainLines, AmplitudeAndPhaseOfEachValue)
{
    struct Case
    {
        double a;
        double b;
        double amplitude;
        double phase1;
        double phase2;
    };
    // The two inputs are the components of a vector: 3 and 4 give length 5 at 53.13 degrees. Phase
    // type 1 counts from 0 to 360 and type 2 is signed, so 270 becomes -90 and 225 becomes -135.
    // Exactly 180 shows as -180 in type 2.
    const Case cases[] = {
        {-3.0, 0.0, -3.0, 180.0, -180.0}, // a plain amplitude keeps its sign
        {3.0, 4.0, 5.0, 53.13010235415598, 53.13010235415598},
        {0.0, -2.0, 2.0, 270.0, -90.0},
        {-1.0, -1.0, std::sqrt(2.0), 225.0, -135.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        for (int type : {1, 2}) {
            FakeGen gen;
            gen.phaseType = type;
            gen.values = {At(1000.0, c.a, c.b)};
            CNTrendProvider_Ampl amplitude(&gen);
            CNTrendProvider_Phase phase(&gen);
            // The lines need the generator's address when they are built, so the generator can
            // only be told about them afterwards.
            gen.lines = {&amplitude, &phase};
            ASSERT_EQ(Ys(amplitude).size(), 1u);
            EXPECT_NEAR(Ys(amplitude)[0], c.amplitude, 1e-12);
            EXPECT_NEAR(Ys(phase)[0], type == 1 ? c.phase1 : c.phase2, 1e-9);
            CScale range;
            ASSERT_TRUE(phase.GetRangeY(range));
            EXPECT_EQ(range.min, type == 2 ? -180.0 : 0.0);
        }
    }
}

TEST(SpeedDomainLines, CombinedLinesPairEqualTimesOnly)
{
    struct Case
    {
        std::vector<double> first;
        std::vector<double> second;
        std::vector<double> paired;
    };
    // Values pair up by time alone. With times 1, 2, 3 against 2, 3, 4 only 2 and 3 remain, and
    // the points lie at (20, 4) and (30, 6).
    const Case cases[] = {
        {{1, 2, 3}, {2, 3, 4}, {2, 3}},
        {{1, 2}, {3, 4}, {}},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        FakeGen first;
        FakeGen second;
        for (double t : c.first)
            first.values.push_back(At(t * 1000.0, t, 0.0, 10.0 * t));
        // The factors differ, 10 for the speed and 2 for the amplitude, so a point that took x or
        // y from the wrong line would be noticed.
        for (double t : c.second)
            second.values.push_back(At(t * 1000.0, 2.0 * t, 0.0));
        CNTrendProvider_Speed speed(&first);
        CNTrendProvider_Ampl amplitude(&second);
        first.lines = {&speed};
        second.lines = {&amplitude};
        CNTrendProvider_Combined combined(&first, &speed, &amplitude);
        NTrendPoints points;
        // Having no common times is a valid result: the call succeeds with an empty list.
        ASSERT_TRUE(combined.GetPoints(points));
        ASSERT_EQ(points->size(), c.paired.size());
        for (size_t i = 0; i < c.paired.size(); ++i) {
            EXPECT_EQ((*points)[i].x, 10.0 * c.paired[i]);
            EXPECT_EQ((*points)[i].y, 2.0 * c.paired[i]);
            EXPECT_EQ((*points)[i].t, 1000.0 * c.paired[i]);
        }
        // Time ranges are inclusive; a reversed one is refused.
        if (!c.paired.empty()) {
            // A window of zero width on the first paired time still has to catch exactly that
            // point.
            CScale window(1000.0 * c.paired.front(), 1000.0 * c.paired.front());
            ASSERT_TRUE(combined.GetPoints(points, &window));
            EXPECT_EQ(points->size(), 1u);
            CScale reversed(2.0, 1.0);
            EXPECT_FALSE(combined.GetPoints(points, &reversed));
        }
    }
}

TEST(SpeedDomainLines, PolarPointsWithoutValueWidenNothing)
{
    FakeGen gen;
    // The values cover three situations: a vector at 90 degrees, a missing value marked by
    // DBL_MAX, and a plain negative amplitude. The last is drawn at -1 * cos(180) = 1, because the
    // sign and the phase cancel each other.
    gen.values = {At(1000.0, 0.0, 2.0), At(2000.0, DBL_MAX, 0.0), At(3000.0, -1.0, 0.0)};
    CNTrendProvider_Ampl amplitude(&gen);
    CNTrendProvider_Phase phase(&gen);
    gen.lines = {&amplitude, &phase};
    CAPNTrendPolarProvider polar(&gen, &amplitude, &phase);
    std::vector<QPointF> points;
    ASSERT_TRUE(polar.GetPolarPoints(points, nullptr));
    // The missing value keeps its place in the list, with both coordinates set to DBL_MAX, so
    // positions still match the stored values. Counting it in the ranges would stretch the axes
    // beyond use.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x(), 0.0, 1e-12);
    EXPECT_NEAR(points[0].y(), 2.0, 1e-12);
    EXPECT_EQ(points[1].x(), DBL_MAX);
    EXPECT_EQ(points[1].y(), DBL_MAX);
    CScale range;
    ASSERT_TRUE(polar.GetRangeX(range));
    EXPECT_NEAR(range.max, 1.0, 1e-12); // -1 at 180 degrees
    ASSERT_TRUE(polar.GetRangeY(range));
    EXPECT_NEAR(range.max, 2.0, 1e-12);
    double t = 0.0;
    ASSERT_TRUE(polar.FindTimeAt(nullptr, 1.0, 0.0, t));
    EXPECT_EQ(t, 3000.0);
    double angleA = 0.0;
    double angleB = 0.0;
    // Probe angles have no meaning for a polar made of amplitude and phase, and the call says so.
    EXPECT_FALSE(polar.GetProbeAngles(angleA, angleB));
}

TEST(SpeedDomainLines, PointQueriesAndCursorSteps)
{
    FakeGen gen;
    gen.values = {At(1000.0, 1.0, 0.0), At(2000.0, 2.0, 0.0), At(3000.0, 3.0, 0.0)};
    CNTrendProvider_Ampl line(&gen);
    gen.lines = {&line};
    struct Case
    {
        int index;
        double y;
    };
    // An index outside the line is moved to the nearest end: -5 gives the first point and 99 the
    // last.
    for (const Case& c : {Case{-5, 1.0}, Case{1, 2.0}, Case{99, 3.0}}) {
        double x = 0.0;
        double y = 0.0;
        ASSERT_TRUE(line.GetPoint(c.index, x, y));
        EXPECT_EQ(y, c.y);
    }
    double x = 0.0;
    double y = 0.0;
    int index = -1;
    ASSERT_TRUE(line.FindNearestPoint(1500.0, &x, &y, &index));
    EXPECT_EQ(index, 0); // the first of equal distances
    CCursorStatic cursor;
    cursor.SetX(2000.0, 0);
    ASSERT_TRUE(line.MoveCursorNext(&cursor));
    EXPECT_EQ(cursor.GetX(), 3000.0);
    // At the last point the cursor stays where it is and the call still succeeds, so a false
    // result does not signal the end of the line.
    ASSERT_TRUE(line.MoveCursorNext(&cursor));
    EXPECT_EQ(cursor.GetX(), 3000.0);
    ASSERT_TRUE(line.MoveCursorPrev(&cursor));
    EXPECT_EQ(cursor.GetX(), 2000.0);
    EXPECT_FALSE(line.MoveCursorNext(nullptr));
}

TEST(SpeedDomainLines, UnitChangeReloadsAndDropsDependants)
{
    FakeGen gen;
    gen.values = {At(1000.0, 1.0, 1.0)};
    CNTrendProvider_Ampl amplitude(&gen);
    CNTrendProvider_Phase phase(&gen);
    gen.lines = {&amplitude, &phase};
    CAPNTrendPolarProvider polar(&gen, &amplitude, &phase);
    std::vector<QPointF> points;
    ASSERT_TRUE(polar.GetPolarPoints(points, nullptr));
    // The polar needs both amplitude and phase, yet a single load from the generator serves the
    // two lines.
    EXPECT_EQ(gen.loads.load(), 1);
    // Nothing is freed by hand here. The lines must see for themselves that their points were made
    // for another unit, and the polar must not go on using points derived from the old ones.
    gen.amplitudeUnit = UnitDesc(UR_MeterPerSec, UP_None);
    ASSERT_TRUE(polar.GetPolarPoints(points, nullptr));
    EXPECT_EQ(gen.loads.load(), 2);
    gen.phaseType = 3; // not a phase type: the phase line stays empty
    EXPECT_FALSE(polar.GetPolarPoints(points, nullptr));
}

TEST(SpeedDomainLines, ReaderKeepsItsSnapshotWhileTheWorkerReloads)
{
    FakeGen gen;
    for (int i = 0; i < 2000; ++i)
        gen.values.push_back(At(1000.0 * i, double(i), 0.0));
    CNTrendProvider_Ampl line(&gen);
    gen.lines = {&line};
    // Keeps the first set of points alive for the whole test. The worker's FreePoints may drop the
    // line's own hold on them, but not the data this handle refers to.
    NTrendPoints held;
    ASSERT_TRUE(line.GetPoints(held));
    std::latch started(1);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        started.count_down();
        // The worker ends after 50 rounds or as soon as the reader is done, whichever comes first,
        // so the join cannot wait long.
        for (int round = 0; round < 50 && !stop; ++round) {
            line.FreePoints();
            NTrendPoints fresh;
            line.GetPoints(fresh);
        }
    });
    // Without this wait the reader might finish before the worker has begun, and nothing would
    // overlap.
    started.wait();
    // The sum uses each point that is read, so the reads really touch the memory. The held points
    // alone add 1999000 per pass.
    double sum = 0.0;
    for (int pass = 0; pass < 50; ++pass) {
        NTrendPoints now;
        if (line.GetPoints(now) && now)
            for (const NTrendPoint& p : *now)
                sum += p.y;
        for (const NTrendPoint& p : *held)
            sum += p.y;
    }
    stop = true;
    worker.join();
    EXPECT_EQ(held->size(), 2000u);
    EXPECT_EQ((*held)[1999].y, 1999.0);
    EXPECT_GT(sum, 0.0);
}

TEST(SpeedDomainLines, TwoLinesLoadingOnTwoThreadsDoNotWaitOnEachOther)
{
    FakeGen gen;
    for (int i = 0; i < 200; ++i)
        gen.values.push_back(At(1000.0 * i, double(i), 1.0));
    CNTrendProvider_Ampl amplitude(&gen);
    CNTrendProvider_Phase phase(&gen);
    gen.lines = {&amplitude, &phase};
    // Both threads wait here for each other, so their loads begin together and have the best
    // chance to collide.
    std::latch start(2);
    auto run = [&start](INTrendProvider& line) {
        start.arrive_and_wait();
        for (int round = 0; round < 200; ++round) {
            line.FreePoints();
            NTrendPoints points;
            line.GetPoints(points);
        }
    };
    // The lines are wrapped in std::ref because std::thread copies its arguments, and both threads
    // have to work on the original objects.
    std::thread a(run, std::ref(amplitude));
    std::thread b(run, std::ref(phase));
    // If the lines held locks while waiting for one another, the test would hang at these joins
    // and never reach the checks.
    a.join();
    b.join();
    EXPECT_EQ(Ys(amplitude).size(), 200u);
    EXPECT_EQ(Ys(phase).size(), 200u);
}

// Cells of the three kinds under a two-probe point, with two stored values.
class SpeedDomainGen : public testing::Test
{
protected:
    void SetUp() override
    {
        // The steps that follow need the folder and the open database. A failed ASSERT in SetUp
        // also keeps the test body from running, which would otherwise use null pointers.
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, tmp.path() + QStringLiteral("/Plant.wqd")));
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        point = new CBranch(db.get(), root, kBranchMeasPoint2D);
        point->Name = QStringLiteral("Shaft");
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        // The user settings are shared by the whole process, so the ones these tests depend on are
        // set explicitly rather than taken as an earlier test left them.
        cUserGlobalSettings& settings = GetUserSettings();
        settings.DetectType = 1;
        settings.PhaseType = 1;
        settings.DisplayUserLabel = 1;
        settings.Speed = UnitDesc(UR_RPM, UP_None);
        SetUserDisplayUnits(UserDisplayUnits());
        g_grant = true;
        SetWriteRightCheck(&CheckRight);
    }
    // The installed check outlives the fixture unless it is taken out here, and would go on
    // answering for tests that know nothing of it.
    void TearDown() override { SetWriteRightCheck(nullptr); }

    template <class Cell>
    Cell* MakeCell(const QString& name)
    {
        auto* cell = new Cell(db.get(), point);
        cell->Name = name;
        cell->SetUnit(UnitDesc(UR_Meter, UP_Micro));
        point->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        // The arguments are time, the two vector components, speed in Hz and the two DC values.
        // Both vectors have length 10, the first at 0 degrees and the second at 90, so the
        // amplitude is the same while the phase differs.
        std::vector<StatValue> values = {At(1000.0, 10.0, 0.0, 20.0, 100.0, 200.0),
                                         At(2000.0, 0.0, 10.0, 30.0, 110.0, 210.0)};
        int count = int(values.size());
        EXPECT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        return cell;
    }

    // Members are destroyed in reverse order: the database goes first, then the sink it reports
    // to, and the folder with its file last. Keep this order when adding members.
    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
};

TEST_F(SpeedDomainGen, DetectorScalesApsAmplitudesAndDcValues)
{
    CDataCellAPS* aps = MakeCell<CDataCellAPS>(QStringLiteral("APS"));
    CDataCellCL* centre = MakeCell<CDataCellCL>(QStringLiteral("CL"));
    struct Case
    {
        CDataCell* cell;
        int detector;
        double factor;
    };
    // The factor applies to the amplitude and the DC values of an APS cell, so detector 2 turns 10
    // into 14.14 and 100 into 141.4. A centre line is a position and not a vibration, so detector
    // 3 leaves it as it is.
    const Case cases[] = {{aps, 1, 1.0}, {aps, 2, std::sqrt(2.0)}, {aps, 3, 2.0 * std::sqrt(2.0)}, {centre, 3, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell->Name.toStdString() << " detector " << c.detector);
        CINTrendGen_StaticDC gen(nullptr, c.cell);
        gen.SetDetectorType(c.detector);
        // This is the unit the cell stores, so the detector is the only thing that can change the
        // numbers.
        gen.SetAmplitudeUnit(UnitDesc(UR_Meter, UP_Micro));
        std::vector<StatValue> values;
        ASSERT_TRUE(gen.ReadValues(0, values));
        ASSERT_EQ(values.size(), 2u);
        EXPECT_NEAR(values[0].Value, 10.0 * c.factor, 1e-9);
        EXPECT_NEAR(values[0].DcA, 100.0 * c.factor, 1e-9);
        EXPECT_EQ(values[0].SpeedHz, 20.0);
        INTrendProvider* line = nullptr;
        ASSERT_TRUE(gen.GetAmplitudeLine(0, line));
        EXPECT_NEAR(Ys(*line)[1], 10.0 * c.factor, 1e-9);
        // A static cell has its values at index 0 only. The pointer still holds the line from the
        // call before, so the null check shows that a failed call clears it.
        EXPECT_FALSE(gen.GetAmplitudeLine(1, line));
        EXPECT_EQ(line, nullptr);
    }
}

TEST_F(SpeedDomainGen, LinesPerCellKind)
{
    CDataCellAPS* aps = MakeCell<CDataCellAPS>(QStringLiteral("APS"));
    CDataCellCL* centre = MakeCell<CDataCellCL>(QStringLiteral("CL"));
    CDataCellPhaseShift* shift = MakeCell<CDataCellPhaseShift>(QStringLiteral("Shift"));
    struct Case
    {
        CDataCell* cell;
        bool phase;
        bool speed;
        bool dc;
    };
    for (const Case& c : {Case{aps, true, true, false}, Case{centre, false, false, true}, Case{shift, true, false, true}}) {
        SCOPED_TRACE(c.cell->Name.toStdString());
        CINTrendGen_StaticDC gen(nullptr, c.cell);
        INTrendProvider* line = nullptr;
        IProviderPolar* polar = nullptr;
        EXPECT_EQ(gen.GetPhaseLine(0, line), c.phase);
        EXPECT_EQ(gen.GetSpeedLine(0, line), c.speed);
        EXPECT_EQ(gen.GetSpeedAmpLine(0, line), c.speed);
        // This line combines two others and exists only where the cell has both speed and phase.
        EXPECT_EQ(gen.GetSpeedPhaseLine(0, line), c.speed && c.phase);
        EXPECT_EQ(gen.GetAmpPhasePolar(0, polar), c.phase);
        EXPECT_EQ(gen.GetDCALine(0, line), c.dc);
        EXPECT_EQ(gen.GetCentreLinePolar(0, polar), c.dc);
        if (!c.dc) {
            EXPECT_EQ(polar, nullptr);
        }
    }
    // Default probes 0 and 90: the centre is drawn at (-b, -a).
    CINTrendGen_StaticDC gen(nullptr, centre);
    gen.SetAmplitudeUnit(UnitDesc(UR_Meter, UP_Micro));
    IProviderPolar* polar = nullptr;
    ASSERT_TRUE(gen.GetCentreLinePolar(0, polar));
    std::vector<QPointF> points;
    // The stored DC values are 100 for the first probe and 200 for the second, so the first point
    // is expected at (-200, -100).
    ASSERT_TRUE(polar->GetPolarPoints(points, nullptr));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x(), -200.0, 1e-9);
    EXPECT_NEAR(points[0].y(), -100.0, 1e-9);
}

TEST_F(SpeedDomainGen, PhaseShiftWithoutUnitKeepsItsOwnUnit)
{
    CDataCellPhaseShift* shift = MakeCell<CDataCellPhaseShift>(QStringLiteral("Shift"));
    CINTrendGen_StaticDC gen(nullptr, shift);
    gen.SetAmplitudeUnit(UnitDesc(UR_Meter, UP_Micro));
    INTrendProvider* line = nullptr;
    ASSERT_TRUE(gen.GetAmplitudeLine(0, line));
    EXPECT_NEAR(Ys(*line)[0], 10.0, 1e-9);
    // The expected unit is asked of the cell rather than written down, since the line has to agree
    // with what the cell reports and not with the unit set on the generator.
    UnitDesc cellUnit;
    shift->GetUnit(cellUnit, 0);
    EXPECT_TRUE(line->GetUnit().IsEqual(cellUnit));
}

TEST_F(SpeedDomainGen, LabelsStoreUnderTheWriteRight)
{
    CDataCellAPS* aps = MakeCell<CDataCellAPS>(QStringLiteral("APS"));
    // The test reads the label list directly, also before any label has been stored, so the
    // container has to exist.
    if (!aps->UserLabels)
        aps->UserLabels = std::make_unique<Labels>();
    CINTrendGen_StaticDC gen(nullptr, aps);
    INTrendProvider* line = nullptr;
    ASSERT_TRUE(gen.GetAmplitudeLine(0, line));
    g_grant = false;
    // A refusal must leave the list in memory untouched too, otherwise a label would be shown that
    // was never stored.
    EXPECT_FALSE(line->AddLabel(1000.0, QStringLiteral("no"), 1, 10.0, 0, 0));
    EXPECT_EQ(aps->GetLabels()->vLabels.GetCount(), 0);
    g_grant = true;
    ASSERT_TRUE(line->AddLabel(1000.0, QStringLiteral("peak"), 1, 10.0, 0, 0));
    ASSERT_EQ(aps->GetLabels()->vLabels.GetCount(), 1);
    // The caller does not name the kind of graph. The label takes it from the line it was added
    // through.
    EXPECT_EQ(aps->GetLabels()->vLabels.GetAt(0)->graphType, kNLabelAmplitude);
    EXPECT_FALSE(line->DeleteLabel(QStringLiteral("{not-there}")));
    // The text is copied out first, because deleting removes the label that owns it.
    const QString guid = aps->GetLabels()->vLabels.GetAt(0)->guid;
    ASSERT_TRUE(line->DeleteLabel(guid));
    EXPECT_EQ(aps->GetLabels()->vLabels.GetCount(), 0);
}

} // namespace

namespace {

TEST_F(SpeedDomainGen, BufferCollectsLinesInCellOrder)
{
    CDataCellAPS* first = MakeCell<CDataCellAPS>(QStringLiteral("APS 1"));
    CDataCellCL* centre = MakeCell<CDataCellCL>(QStringLiteral("CL"));
    CDataCellAPS* second = MakeCell<CDataCellAPS>(QStringLiteral("APS 2, "));
    GraphParams params;
    for (CDataCell* cell : {static_cast<CDataCell*>(first), static_cast<CDataCell*>(centre),
                            static_cast<CDataCell*>(second)})
        params.Cells.AddNew()->DataCellId = cell->ID;
    params.Cells.AddNew()->DataCellId = 9999; // no such cell
    params.ViewParams.DisplayUserLabel = 0;
    // The buffer writes settings back into params, as the legend and phase checks below show, so
    // params has to live at least as long as the buffer.
    CBufferNTrendCells buffer(point->GetParent(), &params);
    // The unknown ID is passed over without an error and leaves no empty generator behind.
    ASSERT_EQ(buffer.GetGeneratorCount(), 3);
    std::vector<INTrendProvider*> lines;
    buffer.CollectAmplitudeLines(lines);
    EXPECT_EQ(lines.size(), 3u);
    // The vector still holds three amplitude lines and ends up with two, one for each APS cell, so
    // collecting lines replaces the contents.
    buffer.CollectSpeedAmpLines(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetName(), QStringLiteral("APS 1"));
    std::vector<IProviderPolar*> polars;
    buffer.CollectAmpPhasePolars(polars);
    EXPECT_EQ(polars.size(), 2u);
    // Unlike the lines, polars are added to what the vector holds: two from the APS cells and one
    // from the centre line make three.
    buffer.CollectCentreLinePolars(polars);
    EXPECT_EQ(polars.size(), 3u);
    // The last cell's name ends in a comma and a space, which must not be left hanging at the end
    // of the title.
    EXPECT_EQ(buffer.GetTitle(), QStringLiteral("APS 1, CL, APS 2"));
    EXPECT_TRUE(buffer.ContainsCell(centre));

    // A position out of range is refused and the setting keeps its old value.
    EXPECT_FALSE(buffer.SetLegendPos(10));
    EXPECT_EQ(params.ViewParams.LegendPos, 0);
    EXPECT_TRUE(buffer.SetLegendPos(3));
    buffer.SetPhaseType(2);
    EXPECT_EQ(buffer.GetGenerator(0)->GetPhaseType(false), 2);
    // Only 1 and 2 are phase types. The 3 is ignored both in the params and in the generators,
    // which stay at 2.
    buffer.SetPhaseType(3);
    EXPECT_EQ(params.ViewParams.PhaseType, 2);
    EXPECT_EQ(buffer.GetGenerator(0)->GetPhaseType(false), 2);

    EXPECT_TRUE(buffer.GetGenerator(0)->IsCurrent());
    buffer.GetGenerator(2)->MakeCurrent();
    EXPECT_TRUE(buffer.GetGenerator(2)->IsCurrent());

    EXPECT_FALSE(buffer.CheckModified());
    // A changed time stamp is reported once. The check remembers the new stamp, so the second call
    // is quiet and a view would not reload again and again.
    centre->Modified.wYear = 2031;
    EXPECT_TRUE(buffer.CheckModified());
    EXPECT_FALSE(buffer.CheckModified());
}

TEST_F(SpeedDomainGen, BufferWithoutCells)
{
    GraphParams params;
    params.Cells.AddNew()->DataCellId = 4242;
    CBufferNTrendCells buffer(point->GetParent(), &params);
    EXPECT_EQ(buffer.GetGeneratorCount(), 0);
    EXPECT_FALSE(buffer.HasData());
    EXPECT_TRUE(buffer.GetTitle().isEmpty());
    // Starts from a real unit so that the buffer can be seen to overwrite it with no unit when
    // there is no generator to ask.
    UnitDesc unit(UR_Hz, UP_None);
    buffer.GetAmplitudeUnit(unit, false);
    EXPECT_EQ(unit.row, UR_None);
    EXPECT_FALSE(buffer.CheckModified());
}

} // namespace
