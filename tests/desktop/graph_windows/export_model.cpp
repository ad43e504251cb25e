// The export's rows, columns, titles, unit changes and selection.
#include "support/FakeDb.h"

#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph_windows/ExportModel.h"
#include "model/CellMeasDef.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Holds the default separators, comma for groups and point for decimals, for as long as the object
// lives. The destructor also runs when a failed assertion leaves the test early, so later tests do
// not inherit the override.
class PinnedLocale
{
public:
    PinnedLocale()
    {
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }
    ~PinnedLocale()
    {
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
    }
};

// One stored value at a fixed time, one minute after the start of 2000. The defaults describe a
// plain value: no imaginary part, no speed (DBL_MAX), no alarm and no instrument.
StatValue Value(double re, double im = 0.0, double speedHz = DBL_MAX, int alarm = 0, int instrument = 0)
{
    StatValue v;
    v.SetTimeValue(60000.0);
    v.Value = re;
    v.Value2 = im;
    v.SpeedHz = speedHz;
    v.AlarmId = alarm;
    v.Mark = uint8_t(instrument);
    return v;
}

// A trend line with fixed points.
class FixedLine : public IProviderTrend
{
public:
    FixedLine(std::vector<TrendPoint> points, UnitDesc unit) : IProviderTrend(nullptr), m_points(std::move(points))
    {
        m_unit = unit;
    }
    bool GetPoints(std::vector<TrendPoint>& points) override
    {
        // The list is replaced, not appended to. While m_giveEmpty is true, a line without points
        // still counts as read successfully.
        points = m_points;
        return !m_points.empty() || m_giveEmpty;
    }
    UnitDesc GetUnit() override { return m_unit; }
    bool m_giveEmpty = true;

private:
    std::vector<TrendPoint> m_points;
};

const UnitDesc kMmS(UR_MeterPerSec, UP_Milli);
const UnitDesc kInS(UR_InchPerSec, UP_None);
const UnitDesc kRpm(UR_RPM, UP_None);
const UnitDesc kHz(UR_Hz, UP_None);
const UnitDesc kCelsius(UR_Celsius, UP_None);

// Reduces the columns to their kinds in display order, so a whole layout can be compared at once.
// From the cases below, 1 is the row number, 2 the date, 3 the amplitude, 4 the phase, 5 the
// speed, 6 the alarm and 7 the instrument.
std::vector<int> Kinds(const ExportModel& model)
{
    std::vector<int> kinds;
    for (const ExportColumn& c : model.Columns())
        kinds.push_back(c.kind);
    return kinds;
}

} // namespace

// The first three columns are fixed and the others depend on the data. One row with a speed of 0
// or more brings the speed column, unless the cell is itself a speed; one alarm brings the alarm
// column. An instrument counts if its number is known: 8 adds the column, 9 does not.
TEST(ExportModel, ColumnsBySource)
{
    PinnedLocale locale;
    struct Case
    {
        const char* name;
        ExportCellFacts facts;
        std::vector<StatValue> values;
        std::vector<int> kinds;
        QString amplitudeTitle;
    };
    const ExportCellFacts wideband{kMmS, false, false, 1};
    const ExportCellFacts speedCell{kHz, false, true, 0};
    const ExportCellFacts aps{kMmS, true, false, 0};
    const Case cases[] = {
        {"wideband RMS", wideband, {Value(1.0), Value(2.0)}, {1, 2, 3}, QStringLiteral("Amplitude[mm/s RMS]")},
        // Hz cannot become mm/s: the cell's own unit is shown.
        {"speed cell with speeds", speedCell, {Value(25.0, 0.0, 25.0)}, {1, 2, 3}, QStringLiteral("Amplitude[Hz]")},
        {"negative speed", wideband, {Value(1.0, 0.0, -3.0)}, {1, 2, 3}, QStringLiteral("Amplitude[mm/s RMS]")},
        {"speed of 0", wideband, {Value(1.0, 0.0, 0.0)}, {1, 2, 3, 5}, QStringLiteral("Amplitude[mm/s RMS]")},
        {"phase kind", aps, {Value(3.0, 4.0)}, {1, 2, 3, 4}, QStringLiteral("Amplitude[mm/s]")},
        {"alarm", wideband, {Value(1.0), Value(2.0, 0.0, DBL_MAX, 2)}, {1, 2, 3, 6}, QString()},
        {"instrument 8", wideband, {Value(1.0, 0.0, DBL_MAX, 0, 8)}, {1, 2, 3, 7}, QString()},
        {"instrument 9", wideband, {Value(1.0, 0.0, DBL_MAX, 0, 9)}, {1, 2, 3}, QString()},
        {"everything", aps, {Value(1.0, 1.0, 10.0, 3, 2)}, {1, 2, 3, 4, 5, 6, 7}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportModel model;
        ASSERT_TRUE(model.FillFromValues(c.values.data(), int(c.values.size()), c.facts, kMmS, kRpm, nullptr));
        EXPECT_EQ(Kinds(model), c.kinds);
        // An empty title in the table means that the case does not check it.
        if (!c.amplitudeTitle.isEmpty()) {
            EXPECT_EQ(model.AmplitudeTitle(), c.amplitudeTitle);
        }
        EXPECT_EQ(model.ColumnTitle(0), QStringLiteral("#"));
        EXPECT_EQ(model.ColumnTitle(1), QStringLiteral("Date/Time"));
    }

    // A trend line: three columns, whole milliseconds kept, no alarm state.
    FixedLine line({{1234.9, 2.0}, {-5.0, 3.0}, {86400000.0 * 365, 4.0}}, UnitDesc(UR_G, UP_None));
    ExportModel model;
    ASSERT_TRUE(model.LoadTrendLine(&line, UnitDesc(UR_G, UP_None), kRpm));
    EXPECT_EQ(Kinds(model), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(model.AmplitudeTitle(), QStringLiteral("Amplitude[g]"));
    ASSERT_EQ(model.RowCount(), 3);
    // The fraction is cut, so 1234.9 counts as 1234 ms. The large constant is the time from 1601
    // to 2000 in milliseconds, and the factor 10000 turns milliseconds into FILETIME ticks of 100
    // ns.
    EXPECT_EQ(model.Rows()[0].time, (1234 + 12591158400000LL) * 10000);
    EXPECT_EQ(model.Rows()[1].time, (-5 + 12591158400000LL) * 10000);
    EXPECT_EQ(model.Rows()[2].time, (31536000000LL + 12591158400000LL) * 10000);
    EXPECT_EQ(model.Rows()[0].alarmState, -1);
    // Column 3 lies beyond the three columns of a trend line, so the text is empty and not the "-"
    // of a missing speed.
    EXPECT_EQ(model.CellText(1, 3), QString());
}

// The columns here are number, date, amplitude, speed and alarm in positions 0 to 4. The second
// value differs in each of the last four: another day, a small amplitude, no speed and an alarm id
// the database does not hold.
TEST(ExportModel, CellTexts)
{
    PinnedLocale locale;
    FakeDb db;
    db.Severities = {{2, QStringLiteral("Alert"), 0x0000FF, 2}};
    std::vector<StatValue> values{Value(1234.5678, 0.0, 25.0, 2, 2), Value(0.5, 0.0, DBL_MAX, 7, 0)};
    values[1].SetTimeValue(86400000.0 + 1234.0);
    ExportModel model;
    ASSERT_TRUE(model.FillFromValues(values.data(), 2, {kMmS, false, false, 0}, kMmS, kRpm, &db));
    struct Case
    {
        int row, column;
        QString text;
    };
    // On screen numbers do carry the group mark: 1234.5678 rounded to four digits reads "1,235",
    // and 25 Hz times 60 reads "1,500". A row or column out of range gives an empty text, so
    // callers need no check of their own.
    const Case cases[] = {
        {0, 0, QStringLiteral("1")},
        {1, 0, QStringLiteral("2")},
        {1, 1, FormatFileTimeMs(TimeValueToFileTime(86400000.0 + 1234.0))},
        {0, 2, QStringLiteral("1,235")},
        {0, 3, QStringLiteral("1,500")}, // 25 Hz in RPM
        {1, 3, QStringLiteral("-")},
        {0, 4, QStringLiteral("Alert")},
        {1, 4, QString()}, // a severity the database does not know
        {5, 0, QString()},
        {0, 9, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.CellText(c.row, c.column), c.text) << c.row << "," << c.column;
    QString colour;
    EXPECT_TRUE(model.GetAlarmColorText(2, colour));
    EXPECT_EQ(colour, QStringLiteral("rgb(255,0,0)"));
    // State 0 means no alarm: it has a text, "-", but no colour.
    EXPECT_FALSE(model.GetAlarmColorText(0, colour));
    EXPECT_EQ(model.GetAlarmText(0), QStringLiteral("-"));
}

// A phase kind takes the length of (re, im) and the angle in degrees, so -3 becomes 3 at 180.
// Other kinds keep the sign while the imaginary part is 0; with (3, 4) they too give 5, but their
// phase stays DBL_MAX.
TEST(ExportModel, PhaseKindsTakeTheModulus)
{
    struct Case
    {
        bool phaseKind;
        double re, im;
        double amplitude, phase;
    };
    const Case cases[] = {
        {true, -3.0, 0.0, 3.0, 180.0},
        {true, 3.0, 4.0, 5.0, 53.130102354155978},
        {true, 0.0, -2.0, 2.0, -90.0},
        {false, -3.0, 0.0, -3.0, DBL_MAX}, // a negative DC value stays negative
        {false, 3.0, 4.0, 5.0, DBL_MAX},
    };
    for (const Case& c : cases) {
        StatValue v = Value(c.re, c.im);
        ExportModel model;
        ASSERT_TRUE(model.FillFromValues(&v, 1, {kMmS, c.phaseKind, false, 0}, kMmS, kRpm, nullptr));
        EXPECT_NEAR(model.Rows()[0].amplitude, c.amplitude, 1e-12) << c.re << "," << c.im;
        if (c.phase == DBL_MAX) {
            EXPECT_EQ(model.Rows()[0].phase, DBL_MAX);
        } else {
            EXPECT_NEAR(model.Rows()[0].phase, c.phase, 1e-9);
        }
    }
}

TEST(ExportModel, UnitChangesThereAndBack)
{
    PinnedLocale locale;
    // One ordinary value, one of zero and one missing. DBL_MAX marks the missing one and must come
    // through each conversion unscaled, or it would turn into a number that looks real.
    std::vector<StatValue> values{Value(25.4, 0.0, 60.0), Value(0.0, 0.0, 0.0), Value(DBL_MAX, 0.0, DBL_MAX)};
    ExportModel model;
    ASSERT_TRUE(model.FillFromValues(values.data(), 3, {kMmS, false, false, 0}, kMmS, kRpm, nullptr));
    // The speed is stored in Hz and converted while filling: 60 Hz times 60 is 3600 RPM.
    EXPECT_DOUBLE_EQ(model.Rows()[0].speed, 3600.0);

    ASSERT_TRUE(model.ApplyDataUnit(kInS));
    EXPECT_NEAR(model.Rows()[0].amplitude, 1.0, 1e-12);
    EXPECT_EQ(model.Rows()[1].amplitude, 0.0);
    EXPECT_EQ(model.Rows()[2].amplitude, DBL_MAX); // no value stays no value
    EXPECT_EQ(model.AmplitudeTitle(), QStringLiteral("Amplitude[in/s]"));
    ASSERT_TRUE(model.ApplySpeedUnit(kHz));
    EXPECT_NEAR(model.Rows()[0].speed, 60.0, 1e-9);
    EXPECT_EQ(model.Rows()[1].speed, 0.0);
    EXPECT_EQ(model.Rows()[2].speed, DBL_MAX);
    EXPECT_EQ(model.CellText(2, 3), QStringLiteral("-"));
    EXPECT_EQ(model.SpeedTitle(), QStringLiteral("Speed[Hz]"));

    ASSERT_TRUE(model.ApplyDataUnit(kMmS));
    ASSERT_TRUE(model.ApplySpeedUnit(kRpm));
    // Compared with a tolerance, since the way to inches and back, divided and multiplied by 25.4,
    // may leave a rounding error.
    EXPECT_NEAR(model.Rows()[0].amplitude, 25.4, 1e-12);
    EXPECT_NEAR(model.Rows()[0].speed, 3600.0, 1e-9);
    EXPECT_EQ(model.Rows()[2].amplitude, DBL_MAX);

    // The same unit again and a unit of another quantity change nothing.
    EXPECT_FALSE(model.ApplyDataUnit(kMmS));
    EXPECT_FALSE(model.ApplyDataUnit(kCelsius));
    EXPECT_NEAR(model.Rows()[0].amplitude, 25.4, 1e-12);
    EXPECT_EQ(model.DataUnit().row, UR_MeterPerSec);
}

// Covers three outcomes: a requested unit that does not fit falls back to the cell's own, a unit
// missing from the offered list is added to it, and an unset unit makes the fill fail.
TEST(ExportModel, UnconvertibleAndMissingUnits)
{
    StatValue v = Value(21.5);
    // The data unit cannot take the cell's values: the cell's own unit is shown.
    ExportModel model;
    ASSERT_TRUE(model.FillFromValues(&v, 1, {kCelsius, false, false, 0}, kMmS, kRpm, nullptr));
    EXPECT_TRUE(model.DataUnit().IsEqual(kCelsius));
    EXPECT_EQ(model.Rows()[0].amplitude, 21.5);

    // A unit outside the offered list is added and selected.
    UnitDesc user;
    user.SetUserUnit("bar*", 0);
    ExportModel userModel;
    ASSERT_TRUE(userModel.FillFromValues(&v, 1, {user, false, false, 0}, user, kRpm, nullptr));
    std::vector<UnitDesc> units;
    int index = -1;
    userModel.OfferedDataUnits(units, index);
    // The index is the position of the current unit in the list, so it must be valid before it is
    // used below.
    ASSERT_GE(index, 0);
    EXPECT_TRUE(units[size_t(index)].IsEqual(user));

    ExportModel speedModel;
    ASSERT_TRUE(speedModel.FillFromValues(&v, 1, {kMmS, false, false, 0}, kMmS, UnitDesc(UR_RPS, UP_None), nullptr));
    speedModel.OfferedSpeedUnits(units, index);
    // Four standard speed units plus the added revolutions per second make five, with the added
    // one last at index 4. The vector still held the data units from before, so the count also
    // shows that it is replaced.
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(units[0].row, UR_CPS);
    EXPECT_EQ(units[1].row, UR_Hz);
    EXPECT_EQ(units[2].row, UR_CPM);
    EXPECT_EQ(units[3].row, UR_RPM);
    EXPECT_EQ(index, 4);

    ExportModel noUnit;
    EXPECT_FALSE(noUnit.FillFromValues(&v, 1, {kMmS, false, false, 0}, UnitDesc(), kRpm, nullptr));
    // A failed fill leaves the model empty, without columns; null sources are refused in the same
    // way.
    EXPECT_FALSE(noUnit.HasData());
    EXPECT_EQ(noUnit.ColumnCount(), 0);
    EXPECT_FALSE(noUnit.LoadCellValues(nullptr, kMmS, kRpm));
    EXPECT_FALSE(noUnit.LoadTrendLine(nullptr, kMmS, kRpm));
}

TEST(ExportModel, SelectionAndWidths)
{
    std::vector<StatValue> values(10, Value(1.0));
    ExportModel model;
    ASSERT_TRUE(model.FillFromValues(values.data(), 10, {kMmS, false, false, 0}, kMmS, kRpm, nullptr));
    struct Case
    {
        std::vector<int> selected;
        std::vector<int> rows;
    };
    // The order of the selection is kept, not sorted. Nothing selected means all rows, and indexes
    // outside 0 to 9 are dropped, so {3, 10, -1} leaves row 3.
    const Case cases[] = {
        {{7, 2, 4}, {7, 2, 4}},
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{3, 10, -1}, {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.ExportedRows(c.selected), c.rows);

    // Of the width 600 the columns share 580. The number column takes 50, and the remaining 530
    // are split into two of 265.
    model.CreateColumns(600.0, 16.0);
    EXPECT_EQ(model.Columns()[0].width, 50.0);
    EXPECT_DOUBLE_EQ(model.Columns()[1].width, (580.0 - 50.0) / 2.0);
    EXPECT_DOUBLE_EQ(model.Columns()[2].width, 580.0 - 50.0 - 265.0);
    // Splitting the space evenly would leave each column far less than 130 here, so the minimum
    // width applies and the columns together are wider than the view.
    model.CreateColumns(200.0, 16.0);
    EXPECT_EQ(model.Columns()[1].width, 130.0);
    EXPECT_EQ(model.Columns()[2].width, 130.0);
}

TEST(ExportModel, ReadsStoredCellValues)
{
    FakeDb db;
    ExportModel model;
    // Built straight on the empty database and never stored, so there are no values to read for
    // it. The load has to report failure and leave the model without data.
    CDataCellWideband cell(&db, nullptr);
    // A cell never saved cannot be read.
    EXPECT_FALSE(model.LoadCellValues(&cell, kMmS, kRpm));
    EXPECT_FALSE(model.HasData());
}
