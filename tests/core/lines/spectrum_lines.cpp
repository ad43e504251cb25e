/*
 * Tests the amplitude and phase lines of stored spectra: unit and detector conversion, axis
 * ranges, values between lines, cursor sums and the texts shown with a graph. A typical test
 * stores records in a cell, sets the view parameters, builds the buffer and then asks the buffer
 * or a record for a line provider. The providers follow the same params object that the test goes
 * on changing, so several table loops alter a parameter and query again without building a new
 * buffer. Order matters where a table leaves something behind, such as loaded data, a changed
 * header or a moved branch.
 */
#include "SpecFixture.h"

#include "calc/Scale.h"
#include "common/NumberText.h"
#include "graph/Cursors.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <cmath>
#include <thread>

namespace {

using namespace spectest;

// Turns a frequency in Hz into angular frequency, the divisor for one integration step: 10 Hz
// gives about 62.83 rad/s.
constexpr double kTwoPi = 6.283185307179586;

::testing::AssertionResult Near(double expected, double actual, double relative = 1e-5)
{
    // The tolerance scales with the expected value but never falls below 1e-9, so an expected 0
    // still leaves room for rounding. With the default 1e-5, an expected 30 accepts a difference
    // of 3e-4.
    const double tolerance = std::max(1e-9, std::fabs(expected) * relative);
    if (std::fabs(expected - actual) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with whatever the vector holds, so callers that index into it
// check the size first.
std::vector<float> Values(IProviderLine* line)
{
    std::vector<float> values;
    EXPECT_TRUE(line->GetValues(values));
    return values;
}

using SpecLines = SpecPlant;

// Lines at 10, 20, 30 Hz of a cell in m/s^2, shown in other units, detectors
// and the dB axis.
TEST_F(SpecLines, UnitDetectorIntegrationAndDbConversion)
{
    // The zero in the middle is there for the dB row: its logarithm would be minus infinity, and
    // the line has to show 0 instead.
    const std::vector<float> stored{2.0f, 0.0f, 4.0f};
    // The fields are time, amplitudes, phases (none here), speed in Hz, frequency of the first
    // line and line spacing. Later tests rely on the same order.
    Store(cell, {1000.0, stored, {}, 0.0, 10.0f, 10.0});
    const double root2 = std::sqrt(2.0);
    const double dbRef = UnitDesc(UR_MeterPerSec2, UP_None).GetDbReference();
    struct Row
    {
        const char* name;
        UnitDesc unit;
        int detector;
        int yType;
        std::function<double(double a, double f)> expected;
    };
    // The record holds RMS acceleration, so peak multiplies by the root of 2 and peak-peak by
    // twice that. Velocity divides once by 2 pi f, displacement twice. For the first line, 2 m/s^2
    // at 10 Hz, that is 2000 / 62.83 = 31.8 mm/s, and 2e6 * 1.414 / 62.83^2 = about 716 um peak.
    const Row rows[] = {
        {"as stored", {UR_MeterPerSec2, UP_None}, 1, 1, [](double a, double) { return a; }},
        {"zero-peak", {UR_MeterPerSec2, UP_None}, 2, 1, [&](double a, double) { return a * root2; }},
        {"peak-peak", {UR_MeterPerSec2, UP_None}, 3, 1, [&](double a, double) { return a * 2 * root2; }},
        {"detector 5 keeps RMS", {UR_MeterPerSec2, UP_None}, 5, 1, [](double a, double) { return a; }},
        {"velocity in mm/s", {UR_MeterPerSec, UP_Milli}, 1, 1,
         [](double a, double f) { return a * 1000.0 / (kTwoPi * f); }},
        {"displacement in um, peak", {UR_Meter, UP_Micro}, 2, 1,
         [&](double a, double f) { return a * 1e6 * root2 / (kTwoPi * f * kTwoPi * f); }},
        {"dB", {UR_MeterPerSec2, UP_None}, 1, 3,
         [&](double a, double) { return a == 0.0 ? 0.0 : 20.0 * std::log10(a / dbRef); }},
    };
    // One buffer serves all rows, so values left over from the previous row's unit, detector or
    // axis would show up as a mismatch.
    MakeBuffer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        params.ViewParams.ViewUnit = row.unit;
        params.ViewParams.ViewDetectTp = row.detector;
        params.ViewParams.SpecAxeTypeY = row.yType;
        CProviderSpecAmplitude* line = CurrentAmplitude();
        ASSERT_NE(line, nullptr);
        const std::vector<float> values = Values(line);
        ASSERT_EQ(values.size(), stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_TRUE(Near(row.expected(stored[i], 10.0 * (i + 1)), values[i])) << "line " << i;
        // The record has to report the unit its values are now in, otherwise converted numbers
        // would be labelled with the stored unit.
        EXPECT_TRUE(line->GetRecord()->GetCurrentUnit().IsEqual(row.unit));
    }
}

TEST(SpecLineConversion, PhaseShiftsOfIntegrationAndDerivation)
{
    struct Row
    {
        int steps;
        float phase;
        float expectedPhase;
        float amplitudeAtZero; // line 0 lies at 0 Hz
    };
    // Each integration step turns the phase by -90 degrees and each derivation by +90, and the
    // result is brought back into 0 to 360. So -90 - 90 = -180 reads 180, 30 - 180 = -150 reads
    // 210, and 300 + 180 = 480 reads 120. The largest float marks a missing phase and must pass
    // through unshifted.
    const Row rows[] = {
        {1, -90.0f, 180.0f, 0.0f},  // integrating at 0 Hz gives 0
        {2, 30.0f, 210.0f, 0.0f},
        {-1, 10.0f, 100.0f, 0.0f},
        {-2, 300.0f, 120.0f, 0.0f},
        {0, 45.0f, 45.0f, 3.0f},
        {1, std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        // Both items start out equal, so any difference afterwards comes from their frequencies:
        // item 0 lies at 0 Hz, where dividing by the angular frequency is impossible, and item 1
        // at 1 Hz.
        PairItem items[2] = {{3.0f, row.phase, 0}, {3.0f, row.phase, 0}};
        ConvertSpecLines(items, 2, 0.0, 1.0, 1.0, row.steps);
        EXPECT_EQ(items[0].Value1, row.amplitudeAtZero);
        EXPECT_FLOAT_EQ(items[1].Value2, row.expectedPhase);
        const double omega = kTwoPi;
        // Positive steps integrate and negative ones derive, hence the negated exponent. At 1 Hz
        // an amplitude of 3 becomes 3 / 6.283 = 0.477 after one integration and 3 * 6.283 = 18.85
        // after one derivation.
        const double expected = row.steps == 0 ? 3.0 : 3.0 * std::pow(omega, -row.steps);
        EXPECT_TRUE(Near(expected, items[1].Value1));
    }
}

TEST_F(SpecLines, PhaseTypeTwoReadsSignedAndReloadsOnChange)
{
    Store(cell, {1000.0, {1.0f, 1.0f, 1.0f}, {270.0f, 90.0f, 359.0f}, 0.0, 0.0f, 1.0});
    params.ViewParams.ViewType = kSpecViewAmplitudePhase;
    params.ViewParams.PhaseType = 2;
    MakeBuffer();
    ASSERT_TRUE(buffer->ReloadShown());
    CProviderSpecPhase* phase = nullptr;
    ASSERT_TRUE(buffer->GetCurrentPhaseLine(phase));
    // Phases above 180 have 360 taken off: 270 reads -90 and 359 reads -1, while 90 stays as it
    // is. The lower end of the y range moves to -180 with them.
    EXPECT_EQ(Values(phase), (std::vector<float>{-90.0f, 90.0f, -1.0f}));
    CScale range;
    ASSERT_TRUE(phase->GetRangeY(range));
    EXPECT_EQ(range.min, -180.0);
    // Only the parameter changes here and ReloadShown is not called again, so the read itself must
    // notice the new phase type and go back to the stored angles.
    params.ViewParams.PhaseType = 1;
    EXPECT_EQ(Values(phase), (std::vector<float>{270.0f, 90.0f, 359.0f}));
    QString unit;
    phase->GetUnitTextY(unit);
    EXPECT_EQ(unit, QStringLiteral("\u00B0"));

    // The record still has phases, but a view that shows amplitudes alone offers no phase line.
    params.ViewParams.ViewType = kSpecViewAmplitude;
    EXPECT_FALSE(buffer->GetCurrentPhaseLine(phase));
}

TEST_F(SpecLines, RecordWithoutPhaseHasNoPhaseLine)
{
    Store(cell, {1000.0, {1.0f, 2.0f}, {}, 0.0, 0.0f, 1.0});
    params.ViewParams.ViewType = kSpecViewAmplitudePhase;
    MakeBuffer();
    CProviderSpecPhase* phase = nullptr;
    // The view asks for phases and the record has none. The call has to report that and must not
    // hand out an empty provider, which the null check on the pointer confirms.
    EXPECT_FALSE(buffer->GetCurrentPhaseLine(phase));
    EXPECT_EQ(phase, nullptr);
}

// The y range comes from the header while no data are held; from the data
// when they are, or when the header has no maximum.
TEST_F(SpecLines, RangeFromHeaderOrData)
{
    Store(cell, {1000.0, {0.5f, 2.0f, 1.0f}, {}, 0.0, 0.0f, 1.0});
    const double r = UnitDesc(UR_MeterPerSec2, UP_None).GetDbReference();
    struct Row
    {
        const char* name;
        float min1;
        float max1;
        int yType;
        bool loadFirst;
        double expectedMin;
        double expectedMax;
        bool loads;
    };
    // The dB minimum is cut off at 0. With a reference of 1e-6, a header minimum of 0.5e-6 gives a
    // ratio of 0.5, about -6 dB, and is shown as 0, while 0.5 gives about 114 dB. Ranges taken
    // from data start at 0 even though the smallest stored amplitude is 0.5.
    const Row rows[] = {
        {"header", 0.25f, 3.0f, 1, false, 0.25, 3.0, false},
        {"header, dB: min/r above 1", 0.5f, 2.0f, 3, false, 20 * std::log10(0.5 / r), 20 * std::log10(2.0 / r), false},
        {"header, dB: min/r below 1", 0.5e-6f, 2.0f, 3, false, 0.0, 20 * std::log10(2.0 / r), false},
        {"no maximum in the header", 0.0f, 0.0f, 1, false, 0.0, 2.0, true},
        {"data held", 0.25f, 3.0f, 1, true, 0.0, 2.0, true},
    };
    MakeBuffer();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        params.ViewParams.SpecAxeTypeY = row.yType;
        CProviderSpecAmplitude* line = CurrentAmplitude();
        ASSERT_NE(line, nullptr);
        // Data loaded for an earlier row would make the range come from the data again, so each
        // row starts with the block released. The header values are then overwritten in memory for
        // this row.
        line->FreeMemory();
        line->GetRecord()->Header.Header.Min1 = row.min1;
        line->GetRecord()->Header.Header.Max1 = row.max1;
        if (row.loadFirst)
            Values(line);
        CScale range;
        ASSERT_TRUE(line->GetRangeY(range));
        EXPECT_TRUE(Near(row.expectedMin, range.min));
        EXPECT_TRUE(Near(row.expectedMax, range.max));
        // Asking for a range must not load data as long as the header can answer. This tells a
        // range read from the header apart from one that caused a load.
        EXPECT_EQ(line->HoldsMemory(), row.loads);
    }
}

TEST_F(SpecLines, ValueAtFractionalX)
{
    // The lines lie at 0, 10, 20 and 30 Hz, so x / 10 gives the line index with its fraction.
    Store(cell, {1000.0, {10.0f, 20.0f, 40.0f, 80.0f}, {0.0f, 100.0f, 200.0f, 300.0f}, 0.0, 0.0f, 10.0});
    MakeBuffer();
    CRecSpec* record = buffer->GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    CProviderSpecAmplitude* amplitude = nullptr;
    CProviderSpecPhase* phase = nullptr;
    ASSERT_TRUE(record->GetAmplitudeProvider(amplitude));
    ASSERT_TRUE(record->GetPhaseProvider(phase));
    struct Row
    {
        int axis;
        double x;
        double amplitude;
        double phase;
    };
    const Row rows[] = {
        {1, 15.0, 30.0, 150.0},  // halfway: the mean
        {1, 10.4, 20.0, 104.0},  // fraction 0.04: the lower line
        {1, 19.6, 40.0, 196.0},  // fraction 0.96: the upper line
        {1, 10.2, 20.0, 102.0},  // phase interpolates from 0.01
        {1, 10.05, 20.0, 100.0}, // below 0.01 the phase's lower line
        {1, 30.4, 80.0, 0.0},    // last line; the phase interpolates past it
        {1, 35.0, 0.0, 0.0},     // past the last line
        {2, 900.0, 30.0, 150.0}, // RPM: 15 Hz
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        params.ViewParams.AxeXUnit = row.axis;
        EXPECT_TRUE(Near(row.amplitude, amplitude->GetValueAtX(row.x)));
        EXPECT_TRUE(Near(row.phase, phase->GetValueAtX(row.x)));
    }
}

// The memory limiter may drop a line's block from its own thread at any time:
// readers work on copies and load again.
TEST_F(SpecLines, BlocksFreedMeanwhileAreLoadedAgain)
{
    Store(cell, {1000.0, {10.0f, 20.0f, 40.0f, 80.0f}, {}, 0.0, 0.0f, 1.0});
    MakeBuffer();
    CProviderSpecAmplitude* line = CurrentAmplitude();
    ASSERT_NE(line, nullptr);
    std::atomic<bool> stop{false};
    // Counted in the limiter thread and read by the loop below, so it has to be atomic like the
    // stop flag. It proves at the end that blocks really were freed during the test.
    std::atomic<int> freed{0};
    std::thread limiter([&] {
        while (!stop.load()) {
            if (line->FreeMemory())
                ++freed;
        }
    });
    // Errors are counted and checked after the join. An ASSERT inside the loop would return while
    // the thread is still joinable, and destroying such a thread ends the program.
    int wrong = 0;
    // At least 200 reads, and on until the other thread has freed a block.
    for (int i = 0; i < 200 || (freed.load() == 0 && i < 1000000); ++i) {
        if (line->GetValueAtX(1.5) != 30.0)
            ++wrong;
        std::vector<float> values;
        if (!line->GetValues(values) || values.size() != 4u)
            ++wrong;
    }
    // The thread uses the line, the flag and the counter by reference, so it must be stopped and
    // joined before they go out of scope.
    stop = true;
    limiter.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(freed.load(), 0);
}

TEST_F(SpecLines, OrdersAxisNeedsTheRecordSpeed)
{
    Store(cell, {1000.0, {1.0f, 2.0f, 3.0f}, {}, 0.0, 5.0f, 10.0});
    Store(cell, {2000.0, {1.0f, 2.0f, 3.0f}, {}, 20.0, 5.0f, 10.0});
    params.ViewParams.AxeXUnit = 5;
    MakeBuffer();
    CSpecRecVector* vector = buffer->GetRecVector(0);
    ASSERT_NE(vector, nullptr);
    struct Row
    {
        int index;
        double first;
        double step;
        double valueAt;
    };
    // Dividing by the speed turns Hz into orders: at 20 Hz the first line is 5 / 20 = 0.25 and the
    // step 10 / 20 = 0.5. Order 1.25 is then index 2, with the value 3. A speed of 0 cannot be
    // divided by, and such a record gives 0 for all three.
    const Row rows[] = {{0, 0.0, 0.0, 0.0}, {1, 0.25, 0.5, 3.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        CRecSpec* record = nullptr;
        ASSERT_TRUE(vector->GetRecord(row.index, record));
        CProviderSpecAmplitude* line = nullptr;
        ASSERT_TRUE(record->GetAmplitudeProvider(line));
        // Starting from -1 shows that the calls write 0 for the record without speed and do not
        // just leave the variables alone.
        double first = -1.0, step = -1.0;
        EXPECT_TRUE(line->GetFirstX(first));
        EXPECT_TRUE(line->GetStepX(step));
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(step, row.step);
        EXPECT_EQ(line->GetValueAtX(1.25), row.valueAt);
        QString unit;
        line->GetUnitTextX(unit);
        EXPECT_EQ(unit, g_strUnits.xOrd);
    }
}

TEST_F(SpecLines, CursorValuesOverLines)
{
    Store(cell, {1000.0, {3.0f, 4.0f, 0.0f, 12.0f}, {}, 0.0, 0.0f, 1.0});
    // The same amplitudes as the first record. The trailing 2 makes this the record for the
    // Hanning row, where the sum is divided by the root of 1.5.
    Store(cell, {2000.0, {3.0f, 4.0f, 0.0f, 12.0f}, {}, 0.0, 0.0f, 1.0, 2});
    MakeBuffer();
    const double r = UnitDesc(UR_MeterPerSec2, UP_None).GetDbReference();
    struct Row
    {
        const char* name;
        int record;
        int type;
        double x;
        double span;
        int yType;
        double expected;
    };
    // Delta RMS is the root of the summed squares: 3 and 4 give 5, and all four lines give the
    // root of 9 + 16 + 0 + 144, which is 13. A negative span covers the same lines as a positive
    // one. The dB row converts the finished sum, not the single lines.
    const Row rows[] = {
        {"single", 0, kCursorSingle, 1.5, 0.0, 1, 2.0},
        {"delta RMS over two lines", 0, kCursorDeltaRms, 0.0, 1.0, 1, 5.0},
        {"delta RMS, span backwards", 0, kCursorDeltaRms, 1.0, -1.0, 1, 5.0},
        {"delta RMS over all", 0, kCursorDeltaRms, 0.0, 3.0, 1, 13.0},
        {"delta RMS, fraction 0.96 starts at the next line", 0, kCursorDeltaRms, -0.04, 1.0, 1, 5.0},
        {"delta RMS, Hanning", 1, kCursorDeltaRms, 0.0, 1.0, 1, 5.0 / std::sqrt(1.5)},
        {"delta RMS in dB", 0, kCursorDeltaRms, 0.0, 1.0, 3, 20.0 * std::log10(5.0 / r)},
        {"delta max", 0, kCursorDeltaMax, 0.0, 3.0, 1, 12.0},
        {"periodic gives 0", 0, kCursorPeriodic, 0.0, 3.0, 1, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        params.ViewParams.SpecAxeTypeY = row.yType;
        CRecSpec* record = nullptr;
        ASSERT_TRUE(buffer->GetRecVector(0)->GetRecord(row.record, record));
        CProviderSpecAmplitude* line = nullptr;
        ASSERT_TRUE(record->GetAmplitudeProvider(line));
        CCursorDynamic cursor;
        cursor.m_type = row.type;
        cursor.m_x = row.x;
        cursor.m_span = row.span;
        EXPECT_TRUE(Near(row.expected, line->GetValueAtCursor(&cursor), 1e-4));
    }

    // An index header claiming more lines than were read: ranges and sums
    // keep to the lines read.
    params.ViewParams.SpecAxeTypeY = 1;
    CRecSpec* record = nullptr;
    ASSERT_TRUE(buffer->GetRecVector(0)->GetRecord(0, record));
    // Four lines have been read, yet the header now claims 1000. Trusting it would read past the
    // end of the data.
    record->Header.Header.DataLength = 1000;
    CProviderSpecAmplitude* line = nullptr;
    ASSERT_TRUE(record->GetAmplitudeProvider(line));
    CCursorDynamic wide;
    wide.m_type = kCursorDeltaRms;
    // The span runs from -10 to 1990 Hz and is cut at both ends to the lines at 0 to 3 Hz, so the
    // sum is again 13.
    wide.m_x = -10.0;
    wide.m_span = 2000.0;
    EXPECT_TRUE(Near(13.0, line->GetValueAtCursor(&wide), 1e-4));
    CScale range;
    ASSERT_TRUE(line->GetRangeX(range));
    EXPECT_EQ(range.max, 3.0);
}

TEST_F(SpecLines, LegendAndUnitTexts)
{
    Store(cell, {1000.0, {3.0f, 4.0f, 0.0f, 12.0f}, {}, 25.0, 0.0f, 1.0});
    Store(cell, {2000.0, {3.0f, 4.0f}, {}, kNoValue, 0.0f, 1.0});
    MakeBuffer();
    CSpecRecVector* vector = buffer->GetRecVector(0);
    CRecSpec* withSpeed = nullptr;
    CRecSpec* withoutSpeed = nullptr;
    ASSERT_TRUE(vector->GetRecord(0, withSpeed));
    ASSERT_TRUE(vector->GetRecord(1, withoutSpeed));
    CProviderSpecAmplitude* line = nullptr;
    CProviderSpecAmplitude* noSpeed = nullptr;
    ASSERT_TRUE(withSpeed->GetAmplitudeProvider(line));
    ASSERT_TRUE(withoutSpeed->GetAmplitudeProvider(noSpeed));
    UnitDesc rpm;
    GetDefaultSpeedUnit(rpm);
    // The expected speed text below spells out RPM, with 25 Hz * 60 = 1500, so it only holds while
    // this is the default speed unit.
    ASSERT_EQ(rpm.row, UR_RPM);

    const QString unitY = QStringLiteral("m/s^2 (") + g_strCommon.RMS + QStringLiteral(")");
    QString text;
    line->GetUnitTextY(text);
    EXPECT_EQ(text, unitY);
    const QString speed = g_strUnits.SpeedShort + QStringLiteral(" ") + FormatNumber(25.0, 4) + QStringLiteral("Hz (") +
                          FormatNumber(1500.0, 4) + QStringLiteral("RPM)");
    const QString total = g_strCommon.TOT + QStringLiteral(" ") + FormatNumber(13.0, 4) + unitY;
    const QString zoomed = g_strCommon.ZOOMTOT + QStringLiteral(" ") + FormatNumber(5.0, 4) + unitY;
    const CScale whole(0.0, 3.0);
    const CScale zoom(0.0, 1.0);
    // The second record has just two lines, at 0 and 1 Hz. The range that zooms into the first
    // record therefore covers all of this one, and the legend shows a plain total.
    const CScale short2(0.0, 1.0);
    struct Row
    {
        const char* name;
        CProviderSpecAmplitude* line;
        const CScale* visible;
        QString expected;
    };
    // A zoomed legend gives the sum of the visible lines first, 5 for 3 and 4, then the total of
    // 13 over all lines. The parts are joined with a semicolon, and a record without speed must
    // not leave a dangling separator.
    const Row rows[] = {
        {"no visible range: the speed alone", line, nullptr, speed},
        {"unzoomed", line, &whole, total + QStringLiteral("; ") + speed},
        {"zoomed", line, &zoom, zoomed + QStringLiteral("; ") + total + QStringLiteral("; ") + speed},
        {"without speed", noSpeed, &short2,
         g_strCommon.TOT + QStringLiteral(" ") + FormatNumber(5.0, 4) + unitY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.line->GetLegendTextInRange(text, row.visible);
        EXPECT_EQ(text, row.expected);
    }

    params.ViewParams.SpecAxeTypeY = 3;
    line->GetUnitTextY(text);
    // On the dB axis the unit text names the reference value in place of the detector.
    EXPECT_EQ(text, QStringLiteral("dB/") + FormatNumber(1e-6, 4) + QStringLiteral("m/s^2"));
    params.ViewParams.ViewDetectTp = 6;
    params.ViewParams.SpecAxeTypeY = 1;
    line->GetUnitTextY(text);
    EXPECT_EQ(text, QStringLiteral("m/s^2"));
}

// Info and stack texts name the cell when the graph shows several, anchored at
// the measuring point when all lie under one machine, else at the machine.
TEST_F(SpecLines, InfoStackAndZTexts)
{
    auto* motor = new CBranch(db.get(), machine, kBranchMeasPoint1D);
    motor->Name = QStringLiteral("Motor");
    machine->AddChild(motor);
    ASSERT_TRUE(motor->SaveToDb());
    auto* other = new CBranch(db.get(), root, kBranchMachine);
    other->Name = QStringLiteral("Fan");
    root->AddChild(other);
    ASSERT_TRUE(other->SaveToDb());
    CDataCellSpec* second = AddCell(QStringLiteral("S2"), motor);
    Store(cell, {1000.0, {1.0f}, {}, 12.5, 0.0f, 1.0});
    Store(second, {2000.0, {1.0f}, {}, 0.0, 0.0f, 1.0});
    // Formatted with the program's own helpers, so the expected texts do not depend on how a time
    // is written out.
    const QString time1 = FormatFileTimeMs(TimeValueToFileTime(1000.0));
    struct Row
    {
        const char* name;
        bool twoCells;
        bool otherMachine;
        int zAxis;
        int viewType;
        QString info;
        QString stack;
        double z;
    };
    // The ordinal shown to the user counts from 1 while its z value counts from 0. With two cells
    // the z value is 0 for the first cell's record although the time axis is chosen. The stack
    // text is filled for view type 6 and empty for view type 1.
    const Row rows[] = {
        {"one cell, time", false, false, 1, 1, time1, QString(), 1000.0},
        {"one cell, ordinal", false, false, 2, 6, QStringLiteral("1"), time1, 0.0},
        {"one cell, speed", false, false, 3, 1, FormatNumber(12.5, 4) + QStringLiteral(" Hz"), QString(), 12.5},
        {"two cells under one machine", true, false, 1, 6, QStringLiteral("Bearing\\S1;   ") + time1,
         QStringLiteral("Plant\\Pump\\Bearing\\S1   ") + time1, 0.0},
        {"two machines", true, true, 1, 1, QStringLiteral("Pump\\Bearing\\S1;   ") + time1, QString(), 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        params.Cells.Clear();
        params.Cells.AddNew()->DataCellId = cell->ID;
        if (row.twoCells) {
            // This moves the branch for good, so the row has to stay last: a later row would find
            // the two cells under different machines.
            if (row.otherMachine) {
                motor->Parent = other; // only the tree in memory: the anchors
                machine->RemoveChild(motor);
                other->AddChild(motor);
            }
            params.Cells.AddNew()->DataCellId = second->ID;
        }
        params.ViewParams.WaterfallAxeZ = row.zAxis;
        params.ViewParams.ViewType = row.viewType;
        // Built anew for each row, after cells, axis and view type are set. The vector, record and
        // line are fetched again too, as those of the previous row belonged to the previous
        // buffer.
        MakeBuffer();
        CSpecRecVector* vector = buffer->GetRecVector(0);
        ASSERT_NE(vector, nullptr);
        CRecSpec* record = nullptr;
        ASSERT_TRUE(vector->GetRecord(0, record));
        CProviderSpecAmplitude* line = nullptr;
        ASSERT_TRUE(record->GetAmplitudeProvider(line));
        QString text;
        line->GetInfoText(text);
        EXPECT_EQ(text, row.info);
        line->GetStackText(text);
        EXPECT_EQ(text, row.stack);
        double z = -1.0;
        ASSERT_TRUE(line->GetZValue(z));
        EXPECT_EQ(z, row.z);
    }
}

TEST_F(SpecLines, OrderAtCursorAndMakeCurrent)
{
    Store(cell, {1000.0, {1.0f, 2.0f}, {}, 20.0, 0.0f, 1.0});
    CDataCellSpec* second = AddCell(QStringLiteral("S2"));
    Store(second, {2000.0, {1.0f, 2.0f}, {}, 0.0, 0.0f, 1.0});
    MakeBuffer();
    CRecSpec* withSpeed = buffer->GetCurrentRecord();
    ASSERT_NE(withSpeed, nullptr);
    CRecSpec* other = nullptr;
    ASSERT_TRUE(buffer->GetRecVector(1)->GetRecord(0, other));
    CProviderSpecAmplitude* line = nullptr;
    CProviderSpecAmplitude* noSpeed = nullptr;
    ASSERT_TRUE(withSpeed->GetAmplitudeProvider(line));
    ASSERT_TRUE(other->GetAmplitudeProvider(noSpeed));
    struct Row
    {
        CProviderSpecAmplitude* line;
        int axis;
        double x;
        bool found;
        double order;
    };
    // The cursor position is brought to Hz and divided by the record's 20 Hz: 40 Hz is order 2,
    // and 3600 RPM is 60 Hz and so order 3. On the orders axis x is the order already.
    const Row rows[] = {
        {line, 1, 40.0, true, 2.0},
        {line, 2, 3600.0, true, 3.0},
        {line, 5, 1.5, true, 1.5},
        {noSpeed, 1, 40.0, false, kNoValue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis);
        params.ViewParams.AxeXUnit = row.axis;
        CCursorDynamic cursor;
        cursor.m_x = row.x;
        // Starts at 0 so that the row without speed shows the failing call writing kNoValue.
        double order = 0.0;
        EXPECT_EQ(line == row.line ? line->GetOrderAtCursor(&cursor, order) : noSpeed->GetOrderAtCursor(&cursor, order),
                  row.found);
        EXPECT_DOUBLE_EQ(order, row.order);
    }

    EXPECT_TRUE(line->IsCurrentRecord());
    EXPECT_FALSE(noSpeed->IsCurrentRecord());
    // There is one current record across the cells: making the second cell's record current takes
    // the mark from the first and moves the active cell along.
    ASSERT_TRUE(noSpeed->MakeCurrent());
    EXPECT_TRUE(noSpeed->IsCurrentRecord());
    EXPECT_FALSE(line->IsCurrentRecord());
    EXPECT_EQ(params.ActiveCell, second->ID);
}

TEST_F(SpecLines, SetRecordSpeedConvertsIntoHzAndNeedsTheRight)
{
    const int id = Store(cell, {1000.0, {1.0f}, {}, 10.0, 0.0f, 1.0});
    MakeBuffer();
    CRecSpec* record = buffer->GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    // Speeds are stored in Hz whatever unit they are given in: 1200 / 60 = 20. The result is read
    // from the database file itself, so a change made only in memory would not pass.
    ASSERT_TRUE(record->SetRecordSpeed(1200.0, UnitDesc(UR_RPM, UP_None)));
    EXPECT_DOUBLE_EQ(dbtest::RawFile(path).Real(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1").arg(id)),
                     20.0);
    // A negative speed is not an error but clears the stored one, leaving the no-value mark in the
    // column.
    ASSERT_TRUE(record->SetRecordSpeed(-1.0, UnitDesc(UR_RPM, UP_None)));
    EXPECT_EQ(dbtest::RawFile(path).Real(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1").arg(id)),
              kNoValue);
    g_grantWrite = false;
    EXPECT_FALSE(record->SetRecordSpeed(600.0, UnitDesc(UR_RPM, UP_None)));
    // A single warning also shows that the two permitted changes above raised none.
    EXPECT_EQ(warnings.size(), 1);
}

} // namespace
