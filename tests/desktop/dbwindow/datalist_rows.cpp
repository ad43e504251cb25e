/*
 * Checks how stored readings become the rows and columns of CLBDataList. The DataListDb tests
 * write cells and readings through DB_SQLite and load them with ShowCell, which covers unit
 * conversion, speed, alarm colour and selection together. The DataListRows tests call the row
 * builders, the time search and the column fitting directly, without a database. In the database
 * tests the order matters: the cell is saved first, then its readings, and ShowCell comes last
 * because it shows what is stored by then. Units and phase range come from the shared user
 * settings, which therefore have to be set before the list is loaded.
 */
#include "support/DbTestSupport.h"

#include "dbwindow/LBDataList.h"
#include "common/NumberText.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/RecordRow.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"
#include "settings/UserGlobalSettings.h"

#include <QColor>

#include <cmath>
#include <limits>

namespace {

// The largest double marks a value that is absent, both in stored speeds and in a row's second
// value. It is a marker to compare exactly, not a number to calculate with.
constexpr double kNoValue = std::numeric_limits<double>::max();
// Time values count milliseconds: 24 x 60 x 60 x 1000 = 86400000.
constexpr double kDay = 86400000.0;
constexpr double kT0 = 9000.0 * kDay; // a day in 2024

// The titles carry the unit in brackets, so comparing them also checks which unit the list chose.
QStringList Titles(const CLBDataList& list)
{
    QStringList titles;
    for (const DataListColumn& column : list.GetColumns())
        titles << column.title;
    return titles;
}

QStringList RowTexts(const CLBDataList& list, int row)
{
    QStringList texts;
    for (int c = 0; c < int(list.GetColumns().size()); ++c)
        texts << list.GetItemText(row, c);
    return texts;
}

// A small plant: a machine running at 25 Hz with a tacho factor of 2, and a
// folder without any speed; cells are made by the tests.
class DataListDb : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->TreeRoot);
        ASSERT_TRUE(db->ReadSeverities());
        // The tests take Severities[1] and Severities[2], so at least three must have been read.
        ASSERT_GE(db->Severities.size(), 3u);
        machine = AddBranch(kBranchMachine, "Pump");
        machine->Speed_Hz = 25.0;
        machine->Tacho_Factor = 2.0;
        // AddBranch has already saved the branch once; the speed and the factor were set after
        // that and need a second save.
        ASSERT_TRUE(machine->SaveToDb());
        folder = AddBranch(kBranchPlain, "Spare");
        // Hz are shown times 60, so 25 Hz reads as 1500. The settings object is shared, so it is
        // set again before each test.
        GetUserSettings().Speed = UnitDesc(UR_RPM, UP_None);
    }

    // Puts the branch under the root before saving it. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    CBranch* AddBranch(int type, const char* name)
    {
        auto* branch = new CBranch(db.get(), db->TreeRoot.Get(), type);
        branch->Name = QString::fromLatin1(name);
        db->TreeRoot.Get()->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }

    uint32_t ColourOf(int severityId)
    {
        int colour = 0;
        EXPECT_TRUE(db->GetSeverityColor(severityId, colour));
        return uint32_t(colour);
    }

    // Stores a record of four lines and gives its new id back through id, which the tests later
    // find again as the row's key. Pass kNoValue for a record without a speed and 0 for one
    // without a severity.
    bool StoreSpectrum(CDataCell* cell, double time, double speedHz, int severity, int& id)
    {
        DynRecordHeader header;
        header.DataLength = 4;
        header.DataStep = 1.0;
        header.Speed_Hz = speedHz;
        header.MaxSeverityId = severity;
        header.Instrument = 2;
        // Must hold as many items as DataLength says, since only the pointer is passed on.
        std::vector<ValueItem> lines(4);
        id = 0;
        return db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(time), header, lines.data());
    }

    std::unique_ptr<DB_SQLite> db;
    // Handed to the tree in AddBranch; the fixture only keeps the pointers and does not free them.
    CBranch* machine = nullptr;
    CBranch* folder = nullptr;
};

TEST_F(DataListDb, StaticCellShowsConvertedValuesSpeedsAndAlarmColours)
{
    auto* cell = dbtest::AddSavedCell<CDataCellWideband>(db.get(), machine, "Velocity");
    // Stored in m/s, shown in the user's mm/s.
    cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_None));
    ASSERT_TRUE(cell->SaveToDb());
    const int alert = db->Severities[2].ID;
    std::vector<StatValue> values(3);
    values[0].SetTimeValue(kT0 + 2 * kDay); // a phasor, the newest
    // A 3-4-5 triangle: the magnitude is 0.005 m/s, shown as 5 mm/s, and the phase is atan2(0.004,
    // 0.003), about 53.13°.
    values[0].Value = 0.003;
    values[0].Value2 = 0.004;
    values[0].Flags = StatValue::kFlagPhasor;
    values[0].SpeedHz = kNoValue;
    values[0].AlarmId = alert;
    values[1].SetTimeValue(kT0); // the oldest
    values[1].Value = 0.0025;
    values[1].SpeedHz = 5.0;
    values[2].SetTimeValue(kT0 + kDay);
    values[2].Value = 0.001;
    values[2].Value2 = 0.0; // not a phasor: the real part alone
    values[2].SpeedHz = 5.0;
    // Comes out in the Instrument column: row 1 is expected to show the instrument name for 1.
    values[2].Mark = 1;
    int count = 3;
    ASSERT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));

    CLBDataList list;
    ASSERT_TRUE(list.ShowCell(cell, false));
    // The readings were stored as newest, oldest, middle, so the row numbers below hold only
    // because the list sorts by time.
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(Titles(list), QStringList({"#", "Date/Time", "Value[mm/s]", "Speed[RPM]", "Alarm", "Instrument"}));

    // Oldest first; speed = stored Hz x tacho factor 2 x 60.
    const QStringList oldest = RowTexts(list, 0);
    EXPECT_EQ(oldest[0], "1");
    EXPECT_EQ(oldest[1], FormatTimeValue(kT0));
    // 0.0025 m/s x 1000 = 2.5 mm/s.
    EXPECT_EQ(oldest[2], FormatNumber(2.5, 4));
    // 5 Hz x 2 x 60 = 600.
    EXPECT_EQ(oldest[3], "600");
    EXPECT_EQ(oldest[4], "-");
    EXPECT_EQ(RowTexts(list, 1)[2], "1");
    EXPECT_EQ(RowTexts(list, 1)[5], GetInstrumentTypeName(1));
    const QStringList newest = RowTexts(list, 2);
    EXPECT_EQ(newest[2], "5/" + FormatNumber(std::atan2(0.004, 0.003) * 57.29577951308232, 4));
    // The machine has a speed of 25 Hz, yet a static reading without its own speed does not borrow
    // it. Records of dynamic cells do.
    EXPECT_EQ(newest[3], "-");
    // A row with an alarm has no text, because the colour speaks for it; the dash above stands for
    // a row without one.
    EXPECT_EQ(newest[4], "");

    // The alarm colour of the severity, only in the alarm column.
    const uint32_t colour = ColourOf(alert);
    EXPECT_EQ(list.GetRows()[2].alarmColour, colour);
    // The colour is packed with red in the lowest byte, then green, then blue, so it has to be
    // taken apart before it can be compared with a QColor.
    EXPECT_EQ(list.data(list.index(2, 4), CLBDataList::AlarmColourRole).value<QColor>(),
              QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    // A row without an alarm gives an invalid QVariant and not some default colour, so whoever
    // reads this role can tell the two apart.
    EXPECT_FALSE(list.data(list.index(1, 4), CLBDataList::AlarmColourRole).isValid());
    EXPECT_FALSE(list.data(list.index(2, 3), CLBDataList::AlarmColourRole).isValid());
    // The newest row is selected after loading.
    EXPECT_EQ(list.GetSelectedRow(), 2);
}

// The phase of an APS reading stored at -167.1° reads as the user's graphs
// show it: 192.9° under "<0°, 360°>", -167.1° under "<-180°, 180°>".
TEST_F(DataListDb, APhaseIsShownInTheRangeOfThePhaseType)
{
    auto* cell = dbtest::AddSavedCell<CDataCellAPS>(db.get(), machine, "1X");
    std::vector<StatValue> values(1);
    values[0].SetTimeValue(kT0);
    // Splits 2.0 at -167.1° into a real and an imaginary part, about -1.949 and -0.447; the
    // division turns degrees into radians.
    values[0].Value = 2.0 * std::cos(-167.1 / 57.29577951308232);
    values[0].Value2 = 2.0 * std::sin(-167.1 / 57.29577951308232);
    values[0].SpeedHz = 25.0;
    int count = 1;
    ASSERT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
    struct Case
    {
        int phaseType;
        double phase;
    };
    // -167.1 + 360 = 192.9. Type 0 is expected to read like type 1.
    for (const Case c : {Case{1, 192.9}, Case{2, -167.1}, Case{0, 192.9}}) {
        GetUserSettings().PhaseType = c.phaseType;
        // A new list for each phase type: one that already shows this cell would refuse to load it
        // again without the second argument set.
        CLBDataList list;
        ASSERT_TRUE(list.ShowCell(cell, false));
        ASSERT_EQ(list.rowCount(), 1);
        const int column = 2;
        // Makes sure that column 2 is the value column before its text is compared.
        ASSERT_EQ(list.GetColumns()[size_t(column)].content, DLC_Value);
        EXPECT_EQ(list.GetItemText(0, column), FormatNumber(2.0, 4) + "/" + FormatNumber(c.phase, 4))
            << "phase type " << c.phaseType;
    }
    // The settings outlive the test, so the value the other tests work with is put back.
    GetUserSettings().PhaseType = 1;
}

TEST_F(DataListDb, AUnitThatCannotBeConvertedKeepsTheStoredValue)
{
    struct Case
    {
        int detector;
        double shown;
    };
    // RMS converts m/s into the user's mm/s; the crest factor and the kurtosis
    // are no amounts of the unit and stay as stored.
    const Case cases[] = {{1, 2.5}, {4, 0.0025}, {5, 0.0025}};
    for (const Case& c : cases) {
        auto* cell = dbtest::AddSavedCell<CDataCellWideband>(db.get(), machine, "Detector");
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_None));
        cell->Block.detector = c.detector;
        ASSERT_TRUE(cell->SaveToDb());
        // Only time and value are set, so the reading carries no second part that would change the
        // magnitude.
        StatValue v;
        v.SetTimeValue(kT0);
        v.Value = 0.0025;
        int count = 1;
        ASSERT_TRUE(db->SaveStatValues(cell, &v, count, nullptr, 0.0, 100.0));
        CLBDataList list;
        ASSERT_TRUE(list.ShowCell(cell, false));
        ASSERT_EQ(list.rowCount(), 1);
        // Checks the row's number and not its text, so rounding for display cannot hide a wrong
        // factor.
        EXPECT_DOUBLE_EQ(list.GetRows()[0].value, c.shown) << c.detector;
    }
}

TEST_F(DataListDb, DynamicCellTakesTheMachineSpeedWhenARecordHasNone)
{
    auto* cell = dbtest::AddSavedCell<CDataCellSpec>(db.get(), machine, "Spectrum");
    auto* loose = dbtest::AddSavedCell<CDataCellSpec>(db.get(), folder, "Loose");
    const int warning = db->Severities[1].ID;
    int newer = 0, older = 0, lone = 0;
    // Stored newest first: the list still shows them oldest first.
    ASSERT_TRUE(StoreSpectrum(cell, kT0 + kDay, 5.0, 0, newer));
    ASSERT_TRUE(StoreSpectrum(cell, kT0, kNoValue, warning, older));
    ASSERT_TRUE(StoreSpectrum(loose, kT0, kNoValue, 0, lone));

    CLBDataList list;
    ASSERT_TRUE(list.ShowCell(cell, false));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Titles(list), QStringList({"#", "Date/Time", "Speed[RPM]", "Alarm", "Instrument"}));
    // The key of a row is the id of its record, which ties the row to what was stored whatever the
    // order.
    EXPECT_EQ(list.GetRows()[0].key, older);
    EXPECT_EQ(list.GetRows()[1].key, newer);
    // No record speed: the machine's 25 Hz, marked as taken from the tree.
    EXPECT_EQ(list.GetItemText(0, 2), FormatNumber(1500.0, 4) + " *");
    // The record's own 5 Hz is multiplied by the tacho factor: 5 x 2 x 60 = 600. The machine's
    // speed in row 0 is not: 25 x 60 = 1500.
    EXPECT_EQ(list.GetItemText(1, 2), "600");
    EXPECT_EQ(list.GetItemText(0, 3), "");
    EXPECT_EQ(list.GetRows()[0].alarmColour, ColourOf(warning));
    EXPECT_EQ(list.GetItemText(1, 3), "-");
    EXPECT_EQ(list.GetItemText(1, 4), GetInstrumentTypeName(2));

    // Nowhere up the tree a speed: "-".
    ASSERT_TRUE(list.ShowCell(loose, false));
    ASSERT_EQ(list.rowCount(), 1);
    // With no speed and no alarm in any row, both columns are left out instead of being shown
    // empty.
    EXPECT_EQ(Titles(list), QStringList({"#", "Date/Time", "Instrument"}));
    EXPECT_FALSE(HasAlarmColour(list.GetRows()[0]));
    // A negative speed is how a row says that it has none; real speeds are not negative.
    EXPECT_LT(list.GetRows()[0].speed, 0.0);
}

TEST_F(DataListDb, ShowingTheSameCellAgainChangesNothingAndNullEmpties)
{
    auto* cell = dbtest::AddSavedCell<CDataCellWideband>(db.get(), machine, "Velocity");
    auto* empty = dbtest::AddSavedCell<CDataCellWideband>(db.get(), machine, "Nothing yet");
    std::vector<StatValue> values(4);
    for (int i = 0; i < 4; ++i) {
        values[size_t(i)].SetTimeValue(kT0 + i * kDay);
        values[size_t(i)].Value = 1.0 + i;
    }
    int count = 4;
    ASSERT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));

    CLBDataList list;
    ASSERT_TRUE(list.ShowCell(cell, false));
    list.SelectRow(1);
    // False means that nothing was loaded: the cell is already shown, so the user's selection of
    // row 1 survives.
    EXPECT_FALSE(list.ShowCell(cell, false));
    EXPECT_EQ(list.GetSelectedRow(), 1);
    // The second argument forces a new load, and loading selects the newest row, here 3, again.
    EXPECT_TRUE(list.ShowCell(cell, true));
    EXPECT_EQ(list.GetSelectedRow(), 3);
    // A time no row has leaves the selection where it is.
    EXPECT_EQ(list.SelectTimeRow(kT0 + 0.5 * kDay), -1);
    EXPECT_EQ(list.GetSelectedRow(), 3);
    EXPECT_EQ(list.SelectTimeRow(kT0 + kDay), 1);
    EXPECT_EQ(list.GetSelectedRow(), 1);

    // Without readings: the kind's fixed columns, no rows, nothing selected.
    ASSERT_TRUE(list.ShowCell(empty, false));
    EXPECT_EQ(list.rowCount(), 0);
    // The unit still comes from the cell. Speed, alarm and instrument columns appear only when
    // there are readings to fill them.
    EXPECT_EQ(Titles(list), QStringList({"#", "Date/Time", "Value[mm/s]"}));
    EXPECT_EQ(list.GetSelectedRow(), -1);

    ASSERT_TRUE(list.ShowCell(nullptr, false));
    EXPECT_EQ(list.columnCount(), 0);
    // Asking for a cell outside the list gives an empty text, even when there are no columns at
    // all.
    EXPECT_EQ(list.GetItemText(0, 0), "");
}

TEST(DataListRows, StaticReadingsAsTheKindStoresThem)
{
    struct Case
    {
        const char* name;
        double value, value2;
        uint32_t flags;
        double dcA, dcB;
        // When set, the row is made from DcA and DcB and ignores Value and Value2; the last case
        // puts 9 in both to show it.
        bool centreLine;
        double factor, offset;
        double expectValue, expectSecond;
        int phaseType = 1;
    };
    const Case cases[] = {
        {"real part alone", -3.0, 0.0, 0, 0, 0, false, 1.0, 0.0, -3.0, kNoValue},
        {"magnitude of a complex value", 3.0, 4.0, 0, 0, 0, false, 1.0, 0.0, 5.0, kNoValue},
        {"phase with the phasor flag", 0.0, 2.0, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0, 2.0, 90.0},
        // The phase in the range of the phase type: a stored -167.1° reads 192.9° from 0° to 360°.
        {"phase below 0° from 0° to 360°", -0.974761194, -0.223250116, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0,
         1.0, 192.9, 1},
        {"phase below 0° from -180° to 180°", -0.974761194, -0.223250116, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0,
         1.0, -167.1, 2},
        {"180° from -180° to 180° (the real part alone)", -1.0, 0.0, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0, -1.0, -180.0, 2},
        {"180° from 0° to 360° (the real part alone)", -1.0, 0.0, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0, -1.0, 180.0, 1},
        {"phase of 0° from -180° to 180°", 2.0, 0.0, StatValue::kFlagPhasor, 0, 0, false, 1.0, 0.0, 2.0, 0.0, 2},
        {"factor and offset", 10.0, 0.0, 0, 0, 0, false, 1.8, 32.0, 50.0, kNoValue},
        {"centre line: both stored values", 9.0, 9.0, 0, 0.25, -0.5, true, 1000.0, 0.0, 250.0, -500.0},
    };
    for (const Case& c : cases) {
        StatValue v;
        v.Value = c.value;
        v.Value2 = c.value2;
        v.Flags = c.flags;
        v.DcA = c.dcA;
        v.DcB = c.dcB;
        DataListConversion conversion;
        conversion.factor = c.factor;
        conversion.offset = c.offset;
        conversion.centreLine = c.centreLine;
        conversion.phaseType = c.phaseType;
        std::vector<DataListRow> rows;
        BuildStaticRows(&v, 1, conversion, {}, rows);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_NEAR(rows[0].value, c.expectValue, 1e-6) << c.name;
        // An absent phase must be the exact marker, so it is compared for equality; a tolerance
        // only makes sense for real numbers.
        if (c.expectSecond == kNoValue)
            EXPECT_EQ(rows[0].secondValue, kNoValue) << c.name;
        else
            EXPECT_NEAR(rows[0].secondValue, c.expectSecond, 1e-6) << c.name;
        EXPECT_FALSE(HasAlarmColour(rows[0])) << c.name;
    }
}

TEST(DataListRows, TimeSearchFindsEveryRowOfUnsortedInput)
{
    // Recordings as a database may give them: not in time order, one time twice.
    const double times[] = {50.0, 10.0, 40.0, 10.0, 30.0, 20.0};
    std::vector<RecordRow> records(std::size(times));
    for (size_t i = 0; i < records.size(); ++i) {
        // The ids 100 to 105 record the input order, which is how the equal times are told apart
        // further down.
        records[i].ID = int(i) + 100;
        records[i].Time = TimeValueToTimestamp(kT0 + times[i] * 1000.0);
    }
    std::vector<DataListRow> rows;
    // Has to put the rows in time order, here 10, 10, 20, 30, 40, 50, for the positions checked
    // below to hold.
    BuildRecordRows(records.data(), int(records.size()), rows);
    ASSERT_EQ(rows.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const double t = kT0 + times[i] * 1000.0;
        const int found = CLBDataList::FindRowByTime(rows, 0, int(rows.size()), t);
        ASSERT_GE(found, 0) << "time " << times[i];
        // Exact equality is meant: whole seconds must survive the way through the timestamp
        // without any rounding.
        EXPECT_EQ(rows[size_t(found)].time, t);
    }
    // Equal times keep the database's order; the first of them is found.
    const int first = CLBDataList::FindRowByTime(rows, 0, int(rows.size()), kT0 + 10000.0);
    // Time 10 stood at input positions 1 and 3, hence the ids 101 and 103 in that order.
    EXPECT_EQ(rows[size_t(first)].key, 101);
    EXPECT_EQ(rows[size_t(first) + 1].key, 103);
    // Outside the searched range, or not there at all: -1.
    EXPECT_EQ(CLBDataList::FindRowByTime(rows, 3, 3, kT0 + 10000.0), -1);
    EXPECT_EQ(CLBDataList::FindRowByTime(rows, 0, int(rows.size()), kT0 + 15000.0), -1);
    // Time 50 is the last of the six rows, number 5. An end of 100, far past the last row, is
    // accepted and nothing is read beyond it.
    EXPECT_EQ(CLBDataList::FindRowByTime(rows, 4, 100, kT0 + 50000.0), 5);
}

TEST(DataListRows, ColumnsShareTheWidthByTheirContent)
{
    struct Case
    {
        std::vector<int> content;
        int available;
        std::vector<int> expected;
    };
    // First case: the contents add up to 100, so at 200 each doubles. Second: 10 x 100 / 30 is cut
    // to 33, and the last column gets 100 - 66 = 34. Contents of zero must not lead to a division
    // by zero, and a negative width counts as none.
    const Case cases[] = {
        {{10, 30, 60}, 200, {20, 60, 120}},
        {{10, 10, 10}, 100, {33, 33, 34}},  // truncated; the last takes the rest
        {{50}, 80, {80}},
        {{0, 0}, 40, {0, 40}},
        {{10, 10}, -5, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitDataListColumns(c.content, c.available), c.expected);
}

// Narrower than the contents: record numbers and dates stay whole, the other
// columns share what is left; without room even for those, nothing is cut.
TEST(DataListRows, NarrowListsKeepNumbersAndDatesWhole)
{
    struct Case
    {
        std::vector<int> content;
        int available;
        std::vector<int> expected;
    };
    // One flag per column, in column order: true keeps the column at its content width when space
    // is short.
    const std::vector<bool> whole = {true, true, false, false};
    // At 200 the two whole columns take 160, and 40 are left for 60 and 30: 60 x 40 / 90 is cut to
    // 26, and the last takes 14. At 249 the remaining 89 give 59 and 30. At 160 nothing is left to
    // share, so the contents are returned unchanged and the list becomes wider than its space.
    const Case cases[] = {
        {{40, 120, 60, 30}, 200, {40, 120, 26, 14}},
        {{40, 120, 60, 30}, 249, {40, 120, 59, 30}},
        // Wide enough: shared by content as before.
        {{40, 120, 60, 30}, 500, {80, 240, 120, 60}},
        {{40, 120, 60, 30}, 160, {40, 120, 60, 30}},
        {{40, 120, 60, 30}, 100, {40, 120, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(FitDataListColumns(c.content, c.available, whole), c.expected);
    }
}

} // namespace
