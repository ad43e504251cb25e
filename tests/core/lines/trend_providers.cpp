/*
 * Checks how trend providers turn stored or generated values into points, ranges, units, colours,
 * limits and labels. Tests with a database cell store values in it, wrap it in a CBufferTrendCells
 * with view parameters, fetch a provider by index and compare what it returns; where no cell is
 * needed, a FakeGenerator feeds a CBufferTrendGenData instead. Settings and view parameters reach
 * the provider through the buffer, so they are set before it loads. Tests of saving read the
 * cell's row back through a separate raw connection, which shows that the data reached the file.
 * The flag g_grant decides whether a save is allowed.
 */
#include "TrendTestSupport.h"

#include "graph/ColorScheme.h"
#include "model/CellAlarms.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "graph/MovableLabel.h"
#include "model/dbinterface/SeverityRec.h"

#include <cmath>
#include <random>

namespace {

using namespace trendtest;

class TrendProviders : public TrendFile
{
};

// The newest value lies at 5.5 days, and the period is counted back from there, not from the
// current time. One day back gives 4.5 days, which keeps the values at 5 and 5.5 days; one week
// back reaches before 0 and keeps all four.
TEST_F(TrendProviders, AmplitudeReadsTheDisplayPeriodOfTheSettings)
{
    Store(vel, {Value(0.0, 1.0), Value(3 * kDayMs, 2.0), Value(5 * kDayMs, 3.0), Value(5.5 * kDayMs, 4.0)});
    struct Case
    {
        int kind;
        int size;
        bool loads;
        std::vector<double> values;
    };
    const Case cases[] = {
        {0, -1, true, {1.0, 2.0, 3.0, 4.0}},
        {9, 3, true, {1.0, 2.0, 3.0, 4.0}},   // unknown kind: everything
        {5, 2, true, {3.0, 4.0}},             // the last two values
        {1, 1, true, {3.0, 4.0}},             // one day back from the newest value
        {2, 1, true, {1.0, 2.0, 3.0, 4.0}},   // one week
        {5, 0, false, {}},                    // a length of 0 reads nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
        GetUserSettings().DispTimeIntType = c.kind;
        GetUserSettings().DispTimeIntSize = c.size;
        auto params = Params({vel});
        CBufferTrendCells buffer(db.get(), params.get());
        IProviderTrend* provider = nullptr;
        ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
        EXPECT_EQ(provider->Reload(), c.loads);
        EXPECT_EQ(Values(provider), c.values);
    }
}

// A value with a second component becomes its magnitude, as 3 and 4 give 5; one without it, or
// with 0, keeps its sign. The ranges follow the converted values, so the first trend spans -2 to 5
// in y.
TEST_F(TrendProviders, ValuesKeepTheirSignOrBecomeMagnitudesAndComeOutSortedByTime)
{
    FakeGenerator generator;
    // The first trend is stored out of order (30, 10, 20) and must come out by time. The second
    // repeats time 10, where a swap of the two would show as 2.0 before 1.0.
    generator.trends = {
        {Value(30, -2.0), Value(10, 3.0, 4.0), Value(20, -1.5)},
        {Value(10, 1.0), Value(10, 2.0), Value(20, -3.0, 0.0)},
    };
    CBufferTrendGenData buffer(&generator);
    struct Case
    {
        int index;
        std::vector<double> times;
        std::vector<double> values;
        CScale x;
        CScale y;
    };
    const Case cases[] = {
        {0, {10, 20, 30}, {5.0, -1.5, -2.0}, {10, 30}, {-2.0, 5.0}},
        // Already ascending (equal times included): kept in stored order.
        {1, {10, 10, 20}, {1.0, 2.0, -3.0}, {10, 20}, {-3.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        IProviderTrend* provider = nullptr;
        ASSERT_TRUE(buffer.GetTrendProvider(c.index, provider));
        EXPECT_EQ(Times(provider), c.times);
        EXPECT_EQ(Values(provider), c.values);
        CScale x;
        CScale y;
        ASSERT_TRUE(provider->GetRangeX(x));
        ASSERT_TRUE(provider->GetRangeY(y));
        EXPECT_EQ(x.min, c.x.min);
        EXPECT_EQ(x.max, c.x.max);
        EXPECT_EQ(y.min, c.y.min);
        EXPECT_EQ(y.max, c.y.max);
        EXPECT_EQ(x.isAuto, 1);
        EXPECT_TRUE(provider->GetUnit().IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
        EXPECT_EQ(provider->GetValueUnitText(), QStringLiteral("B%1 mm/s").arg(c.index + 1));
        EXPECT_EQ(provider->GetName(), QStringLiteral("Band %1").arg(c.index + 1));
    }
}

// The phase is the angle of the complex value in degrees: (0, 2) gives 90, (-1, 0) gives 180 and
// (1, -1) gives -45. A cell with plain amplitudes has no phase provider and returns null.
TEST_F(TrendProviders, PhaseOnlyForAmplitudeAndPhaseCellsInDegrees)
{
    Store(aps, {Value(10, 0.0, 2.0), Value(20, -1.0, 0.0), Value(30, 1.0, -1.0)});
    Store(vel, {Value(10, 1.0)});
    auto params = Params({aps, vel});
    CBufferTrendCells buffer(db.get(), params.get());
    CAPTrend* apsTrend = nullptr;
    CAPTrend* velTrend = nullptr;
    ASSERT_TRUE(buffer.GetTrend(0, apsTrend));
    ASSERT_TRUE(buffer.GetTrend(1, velTrend));
    EXPECT_EQ(velTrend->GetPhaseProvider(), nullptr);
    IProviderTrendPhase* phase = apsTrend->GetPhaseProvider();
    ASSERT_NE(phase, nullptr);
    const std::vector<double> degrees = Values(phase);
    ASSERT_EQ(degrees.size(), 3u);
    EXPECT_DOUBLE_EQ(degrees[0], 90.0);
    EXPECT_DOUBLE_EQ(degrees[1], 180.0);
    EXPECT_DOUBLE_EQ(degrees[2], -45.0);
    // The phase keeps its initial ranges and no unit; the amplitude is the magnitude.
    CScale y;
    ASSERT_TRUE(phase->GetRangeY(y));
    EXPECT_EQ(y.min, 0.0);
    EXPECT_EQ(y.max, 1.0);
    EXPECT_EQ(phase->GetUnit().row, UR_None);
    EXPECT_TRUE(phase->IsPhase());
    EXPECT_FALSE(phase->IsAmplitude());
    const std::vector<double> amplitudes = Values(apsTrend->GetAmplitudeProvider());
    ASSERT_EQ(amplitudes.size(), 3u);
    EXPECT_DOUBLE_EQ(amplitudes[0], 2.0);
    EXPECT_DOUBLE_EQ(amplitudes[1], -1.0);
    EXPECT_DOUBLE_EQ(amplitudes[2], std::sqrt(2.0));
}

// An index below 0 is taken as 0 and one past the end as the last point, so -5 gives the point at
// 10 and 99 the one at 30. With no points there is nothing to clamp to, so both GetPoint and
// FindNearestPoint must return false.
TEST_F(TrendProviders, GetPointClampsTheIndexAndFailsWithoutPoints)
{
    FakeGenerator generator;
    generator.trends = {{Value(10, 1.0), Value(20, 2.0), Value(30, 3.0)}, {}};
    CBufferTrendGenData buffer(&generator);
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    const struct
    {
        int index;
        double time;
        double value;
    } cases[] = {{-5, 10, 1.0}, {0, 10, 1.0}, {1, 20, 2.0}, {2, 30, 3.0}, {99, 30, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        double time = 0.0;
        double value = 0.0;
        ASSERT_TRUE(provider->GetPoint(c.index, time, value));
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(value, c.value);
    }
    IProviderTrend* empty = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(1, empty));
    double time = 0.0;
    double value = 0.0;
    EXPECT_FALSE(empty->GetPoint(0, time, value));
    EXPECT_FALSE(empty->FindNearestPoint(0.0, &time, &value, nullptr));
}

// Ties go to the lower index: 5 lies as far from 0 as from 10 and picks index 0, and 30 picks the
// point at 20. Among equal times the first wins too, so 10 and 15 both give index 1, not 2.
// Positions outside the data end at the first or last point.
TEST_F(TrendProviders, NearestPointIsTheFirstOfEqualDistances)
{
    FakeGenerator generator;
    generator.trends = {{Value(0, 1.0), Value(10, 2.0), Value(10, 3.0), Value(20, 4.0), Value(40, 5.0)}};
    CBufferTrendGenData buffer(&generator);
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    const struct
    {
        double x;
        int index;
    } cases[] = {{-100, 0}, {0, 0}, {5, 0}, {6, 1}, {10, 1}, {15, 1}, {16, 3}, {30, 3}, {31, 4}, {1000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        int index = -1;
        double time = 0.0;
        ASSERT_TRUE(provider->FindNearestPoint(c.x, &time, nullptr, &index));
        EXPECT_EQ(index, c.index);
    }
    // The halving search agrees with a plain scan on random sorted arrays with
    // many equal times.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<TrendPoint> points(size_t(1 + random() % 30));
        for (TrendPoint& p : points)
            p.time = double(random() % 20);
        // The halving search relies on ascending times. Only the time is set, so the order that
        // the sort gives to equal points does not affect the index compared below.
        std::sort(points.begin(), points.end(), [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; });
        // The positions start below the smallest possible time, 0, and end above the largest, 19.
        // The half steps hit the exact middle between neighbours, such as 4.5 between 4 and 5,
        // where the tie rule decides. Steps of 0.5 are exact in binary, so no rounding blurs these
        // ties.
        for (double x = -2.0; x <= 22.0; x += 0.5) {
            int fast = -1;
            int slow = -1;
            ASSERT_TRUE(FindNearestTrendPoint(points.data(), int(points.size()), x, fast));
            ASSERT_TRUE(FindNearestTrendPointLinear(points.data(), int(points.size()), x, slow));
            ASSERT_EQ(fast, slow) << "x " << x << " round " << round;
        }
    }
}

// The cell holds mm/s and 25.4 mm/s is 1 inch/s, so 25.4 and 50.8 become 1 and 2. A display unit
// of another quantity cannot convert: the values stay as stored and the provider reports the unit
// row UR_None.
TEST_F(TrendProviders, ValuesFollowTheDisplayUnitWhenItConverts)
{
    Store(vel, {Value(10, 25.4), Value(20, 50.8)});
    struct Case
    {
        UnitDesc view;
        std::vector<double> values;
        int unitRow;
    };
    const Case cases[] = {
        {UnitDesc(), {25.4, 50.8}, UR_MeterPerSec},                       // preferred unit mm/s
        {UnitDesc(UR_MeterPerSec, UP_Milli), {25.4, 50.8}, UR_MeterPerSec}, // equal: no conversion
        {UnitDesc(UR_InchPerSec, UP_None), {1.0, 2.0}, UR_InchPerSec},
        {UnitDesc(UR_G, UP_None), {25.4, 50.8}, UR_None},                 // another quantity: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.row);
        auto params = Params({vel});
        params->ViewParams.ViewUnit = c.view;
        CBufferTrendCells buffer(db.get(), params.get());
        IProviderTrend* provider = nullptr;
        ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
        const std::vector<double> values = Values(provider);
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-9);
        EXPECT_EQ(provider->GetUnit().row, c.unitRow);
    }
}

// Setting the unit drops the loaded points and writes the unit into the view parameters. The next
// read loads and converts again, so 25.4 becomes 1.0.
TEST_F(TrendProviders, UnitChangeReloadsInTheNewUnit)
{
    Store(vel, {Value(10, 25.4)});
    auto params = Params({vel});
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    EXPECT_EQ(Values(provider), std::vector<double>{25.4});
    ASSERT_TRUE(buffer.SetDisplayUnit(UnitDesc(UR_InchPerSec, UP_None), provider));
    EXPECT_FALSE(provider->HoldsMemory());
    EXPECT_EQ(params->ViewParams.ViewUnit.row, UR_InchPerSec);
    const std::vector<double> values = Values(provider);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 1.0, 1e-12);
    EXPECT_EQ(provider->GetValueUnitText(), GetUnitText(UnitDesc(UR_InchPerSec, UP_None)));
}

TEST_F(TrendProviders, CellValuesTakeTheirSeverityColour)
{
    ASSERT_TRUE(db->CreateDefaultSeverities());
    std::vector<SeverityRec> severities;
    db->GetSeverities(severities);
    ASSERT_GE(severities.size(), 2u);
    const SeverityRec& alert = severities[1];
    Store(vel, {Value(10, 1.0, 0.0, alert.ID), Value(20, 2.0, 0.0, 9999)});
    auto params = Params({vel});
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    std::vector<TrendPoint> points;
    ASSERT_TRUE(provider->GetPoints(points));
    ASSERT_EQ(points.size(), 2u);
    const uint32_t background = GetGraphColorScheme()->Color(SchemeEntry::grph_bg);
    EXPECT_EQ(points[0].severityId, alert.ID);
    EXPECT_EQ(points[0].colour, uint32_t(alert.Color));
    // If the severity had the background's colour, the test could not tell a found severity from
    // an unknown one.
    EXPECT_NE(points[0].colour, background);
    EXPECT_EQ(points[1].severityId, 9999); // unknown to the database: background
    EXPECT_EQ(points[1].colour, background);
    EXPECT_EQ(points[0].spare, 0.0);

    // Generated trends take no severity.
    FakeGenerator generator;
    // The severity ID is a valid one here, so -1 and the background colour come from the kind of
    // buffer and not from a failed lookup.
    generator.trends = {{Value(10, 1.0, 0.0, alert.ID)}};
    CBufferTrendGenData generated(&generator);
    ASSERT_TRUE(generated.GetTrendProvider(0, provider));
    ASSERT_TRUE(provider->GetPoints(points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].severityId, -1);
    EXPECT_EQ(points[0].colour, background);
}

// Once the cell is emptied, Reload fails and also clears what the provider held, so points, range
// and HasAnyPoints all report nothing. Stale points from the first load must not survive.
TEST_F(TrendProviders, PointsAreGoneOnceTheValuesAreDeleted)
{
    Store(vel, {Value(10, 1.0), Value(20, 2.0)});
    auto params = Params({vel});
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    ASSERT_TRUE(provider->Reload());
    ASSERT_EQ(Values(provider).size(), 2u);
    ASSERT_TRUE(vel->DeleteAllData());
    EXPECT_FALSE(provider->Reload());
    std::vector<TrendPoint> points;
    EXPECT_FALSE(provider->GetPoints(points));
    EXPECT_TRUE(points.empty());
    CScale x;
    EXPECT_FALSE(provider->GetRangeX(x));
    EXPECT_FALSE(buffer.HasAnyPoints());

    // A failed read of a generator drops the points as well.
    FakeGenerator generator;
    generator.trends = {{Value(10, 1.0)}};
    CBufferTrendGenData generated(&generator);
    ASSERT_TRUE(generated.GetTrendProvider(0, provider));
    ASSERT_TRUE(provider->Reload());
    generator.failRead = true;
    EXPECT_FALSE(provider->Reload());
    EXPECT_FALSE(provider->HoldsMemory());
}

TEST_F(TrendProviders, MovedLimitsBecomeTheLevelsOfTheOneActivePack)
{
    auto addPack = [this](int ignore) {
        // Works on a copy of the cell's packs, appends one and writes the whole set back, so a
        // second call leaves the cell with two packs.
        std::unique_ptr<LimPackVect> packs = CloneLimPackVect(vel);
        LimitsPack* pack = packs->limVect.AddNew();
        pack->unit = UnitDesc(UR_MeterPerSec, UP_Milli);
        pack->limits.Add(new SDS_DOUBLE(2.0));
        pack->limits.Add(new SDS_DOUBLE(4.0));
        // Two limits divide the scale into three zones, hence three alarm ids.
        for (int id : {1, 2, 3})
            pack->alarmId.Add(new SDS_INT(id));
        pack->ignore = ignore;
        SetLimPackVect(vel, *packs);
        ASSERT_TRUE(vel->SaveToDb());
    };
    addPack(0);
    Store(vel, {Value(10, 1.0)});
    auto params = Params({vel});
    params->ViewParams.ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    CBufferTrendCells buffer(db.get(), params.get());
    CAPTrend* trend = nullptr;
    ASSERT_TRUE(buffer.GetTrend(0, trend));
    auto* cellTrend = dynamic_cast<CAPTrendCell*>(trend);
    ASSERT_NE(cellTrend, nullptr);
    ASSERT_TRUE(trend->GetAmplitudeProvider()->Reload());
    LimitThresholds zones;
    bool single = false;
    ASSERT_TRUE(cellTrend->GetLimitZones(zones, single));
    EXPECT_TRUE(single);
    ASSERT_EQ(zones.limits.size(), 2u);
    EXPECT_NEAR(zones.limits[1], 4.0 / 25.4, 1e-12); // in the provider's unit

    // Reads the Limits column from the file and not from the cell object, so a change made only in
    // memory does not show. Returns the limits of the first pack in the pack's own unit, or
    // nothing when there is no pack.
    auto storedLimits = [this]() {
        dbtest::RawTextFile raw(path);
        LimPackVect packs;
        packs.FromText(raw.Text(QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = %1").arg(vel->ID)));
        std::vector<double> values;
        if (LimitsPack* pack = packs.limVect.GetAt(0)) {
            for (SDS_DOUBLE* v : pack->limits)
                values.push_back(v->dVal);
        }
        return values;
    };
    // Refused: nothing stored.
    g_grant = false;
    EXPECT_FALSE(cellTrend->StoreMovedLimits({2.0, 1.0}));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(storedLimits(), (std::vector<double>{2.0, 4.0}));
    // Granted: sorted and converted into the pack's unit.
    g_grant = true;
    ASSERT_TRUE(cellTrend->StoreMovedLimits({2.0, 1.0}));
    const std::vector<double> stored = storedLimits();
    ASSERT_EQ(stored.size(), 2u);
    // The input {2.0, 1.0} is sorted to 1 and 2 inch/s and then stored as 25.4 and 50.8 mm/s.
    EXPECT_NEAR(stored[0], 25.4, 1e-9);
    EXPECT_NEAR(stored[1], 50.8, 1e-9);
    // The overlay's commit stores what it holds, in the provider's unit.
    CMovableTrendLimit* overlay = cellTrend->GetLimitOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->m_movable, 1);
    EXPECT_EQ(overlay->m_trend, cellTrend);
    overlay->m_thresholds.limits = {0.5, 3.0};
    overlay->Commit(nullptr);
    const std::vector<double> committed = storedLimits();
    ASSERT_EQ(committed.size(), 2u);
    EXPECT_NEAR(committed[0], 0.5 * 25.4, 1e-9);
    EXPECT_NEAR(committed[1], 3.0 * 25.4, 1e-9);
    // A count that does not match the pack, and two active packs, store nothing.
    EXPECT_FALSE(cellTrend->StoreMovedLimits({1.0}));
    addPack(0);
    // The reload lets the trend take in the second pack. Two moved limits would fit either pack,
    // so the refusal that follows comes from there being two active packs.
    ASSERT_TRUE(trend->GetAmplitudeProvider()->Reload());
    EXPECT_FALSE(cellTrend->StoreMovedLimits({1.0, 2.0}));
    ASSERT_TRUE(cellTrend->GetLimitZones(zones, single));
    EXPECT_FALSE(single);
}

// The provider keeps the first answer it reads. After the cell's time is set to 0 it still returns
// 5000, so a provider that is already in use does not see a later change.
TEST_F(TrendProviders, ConfirmationTimeIsAskedOnce)
{
    Store(vel, {Value(10, 1.0)});
    ASSERT_TRUE(vel->SetConfirmDtTm(5000.0));
    auto params = Params({vel});
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    double time = 0.0;
    ASSERT_TRUE(provider->GetConfirmTime(time));
    EXPECT_EQ(time, 5000.0);
    ASSERT_TRUE(vel->SetConfirmDtTm(0.0));
    ASSERT_TRUE(provider->GetConfirmTime(time)); // cached
    EXPECT_EQ(time, 5000.0);
}

// Stored labels of the cell as a second connection reads them: (kind, text) in order.
std::vector<std::pair<int, QString>> StoredLabels(const QString& path, int cellId)
{
    dbtest::RawTextFile raw(path);
    Labels labels;
    labels.FromText(raw.Text(QStringLiteral("SELECT Labels FROM Tbl_Cell WHERE ID = %1").arg(cellId)));
    std::vector<std::pair<int, QString>> out;
    for (Label* label : labels.vLabels)
        out.emplace_back(label->graphType, label->text);
    return out;
}

// Returns the vertical anchor of the first stored label with the given text, in the unit it was
// stored in. The -1.0 for a missing label cannot be taken for the positive position that the test
// expects.
double StoredAnchor(const QString& path, int cellId, const QString& text)
{
    dbtest::RawTextFile raw(path);
    Labels labels;
    labels.FromText(raw.Text(QStringLiteral("SELECT Labels FROM Tbl_Cell WHERE ID = %1").arg(cellId)));
    for (Label* label : labels.vLabels) {
        if (label->text == text)
            return label->link_posY;
    }
    return -1.0;
}

// One column holds the labels of all kinds, so a provider that saves its amplitude labels must
// write the others back as well. In the expected list the other kinds come first in their stored
// order, then the amplitude label of the other x axis, then the provider's own.
TEST_F(TrendProviders, SavedLabelsKeepTheOtherKindAndDropDeletedOnes)
{
    Store(vel, {Value(10, 25.4)});
    // Stored before: a phase label, an amplitude label, another phase label.
    auto labels = std::make_unique<Labels>();
    const struct
    {
        int kind;
        const char* text;
        int axeX;
    } stored[] = {{2, "phase one", 1}, {1, "old amplitude", 1}, {2, "phase two", 1}, {1, "other axis", 2}, {0, "any", 1}};
    for (const auto& item : stored) {
        Label* label = labels->vLabels.AddNew();
        label->guid = QString::fromLatin1(item.text);
        label->graphType = item.kind;
        label->text = QString::fromLatin1(item.text);
        label->axeXUnit = item.axeX;
        label->unitY = UnitDesc(UR_MeterPerSec, UP_Milli);
        label->link_posY = 25.4;
        label->text_posY = 50.8;
    }
    vel->UserLabels = std::move(labels);
    ASSERT_TRUE(vel->SaveToDb());

    auto params = Params({vel});
    params->ViewParams.ViewUnit = UnitDesc(UR_InchPerSec, UP_None);
    params->ViewParams.DisplayUserLabel = 1;
    CBufferTrendCells buffer(db.get(), params.get());
    IProviderTrend* provider = nullptr;
    ASSERT_TRUE(buffer.GetTrendProvider(0, provider));
    ASSERT_TRUE(provider->Reload());
    // Only amplitude labels of the buffer's x-axis kind, in the shown unit; the
    // one placed under another x-axis kind is kept when saving.
    ASSERT_EQ(provider->GetLabelList()->size(), 1u);
    auto* loaded = dynamic_cast<CMovableLabelStat*>(provider->GetLabelList()->front());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetText(), QStringLiteral("old amplitude"));
    EXPECT_NEAR(loaded->m_anchorY, 1.0, 1e-12);
    EXPECT_NEAR(loaded->m_boxY, 2.0, 1e-12);
    EXPECT_EQ(loaded->m_owner, provider);

    ASSERT_TRUE(provider->AddTrendLabel(QStringLiteral("new"), 1, 5000.0, 3.0, 0, 0));
    ASSERT_TRUE(provider->DeleteLabel(QStringLiteral("old amplitude")));
    // A second delete of the same label finds nothing, and an empty name matches no label, so both
    // return false.
    EXPECT_FALSE(provider->DeleteLabel(QStringLiteral("old amplitude")));
    EXPECT_FALSE(provider->DeleteLabel(QString()));
    const std::vector<std::pair<int, QString>> expected = {
        {2, "phase one"}, {2, "phase two"}, {0, "any"}, {1, "other axis"}, {1, "new"}};
    EXPECT_EQ(StoredLabels(path, vel->ID), expected);
    // The new label is stored in the cell's unit.
    ASSERT_NE(vel->GetLabels(), nullptr);
    const Label* added = vel->GetLabels()->vLabels.GetAt(4);
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->link_posY, 3.0 * 25.4, 1e-9);
    EXPECT_EQ(added->axeXUnit, 1);
    EXPECT_EQ(added->recordId, -1);
    EXPECT_EQ(added->itemId, vel->ID);

    // A dragged label's commit stores its new place.
    auto* dragged = dynamic_cast<CMovableLabelStat*>(provider->GetLabelList()->front());
    ASSERT_NE(dragged, nullptr);
    // The anchor moves from 3 to 2 inch/s, so the stored value must change from 76.2 to 50.8 mm/s.
    dragged->m_anchorY = 2.0;
    dragged->Commit(nullptr);
    EXPECT_NEAR(StoredAnchor(path, vel->ID, QStringLiteral("new")), 2.0 * 25.4, 1e-9);

    // Refused: nothing added, nothing stored.
    g_grant = false;
    EXPECT_FALSE(provider->AddTrendLabel(QStringLiteral("refused"), 0, 6000.0, 1.0, 0, 0));
    EXPECT_EQ(provider->GetLabelList()->size(), 1u);
    // The comparison covers kind and text only, so the moved anchor of "new" does not disturb it.
    EXPECT_EQ(StoredLabels(path, vel->ID), expected);
    g_grant = true;

    // Labels switched off in the view: loading succeeds without overlays.
    params->ViewParams.DisplayUserLabel = 0;
    // The list held one label before this call, so the load has to clear it and still report
    // success.
    EXPECT_TRUE(provider->LoadLabels());
    EXPECT_TRUE(provider->GetLabelList()->empty());
}

} // namespace
