/*
 * Checks the sensor library without any window, from the text of a single sensor up to the stored
 * table. The edit rules turn a record into a state of plain texts, and applying that state either
 * writes the record or refuses it with a message. The library asks a callable for the write right
 * and hands a record to a callback, whose return value decides between storing and cancelling. The
 * library tests read the database file with separate queries, so they see what was stored and not
 * just what the cache holds.
 */
#include "desktop/tree/PlantFixture.h"
#include "support/PinnedLocale.h"

#include "tree/libraries/SensorLibrary.h"

#include "model/dbinterface/I_Db.h"

#include <limits>
#include <string>

namespace {

// The largest double marks a sensor without an offset, which keeps it distinct from a stored
// offset of 0.
constexpr double kNone = std::numeric_limits<double>::max();

// Builds a record for the description tests. The name is a fixed filler, as it does not appear in
// the expected texts.
SensorRec Sensor(int type, double k, double q, int icp, UnitDesc unit)
{
    SensorRec s;
    s.Name = QStringLiteral("S");
    s.Type = type;
    s.K = k;
    s.Q = q;
    s.Powering = icp;
    s.Unit = unit;
    return s;
}

TEST(SensorDescription, FormsOfOffsetTypeAndPowering)
{
    UnitDesc user;
    user.SetUserUnit("bar(g)", 0);
    // Type 0 gives mV and type 1 gives mA. An offset of 2.5 becomes "+ 2.5 mV" and -4 becomes "- 4
    // mA", while 0 and kNone add nothing. ICP follows when Powering is 1.
    struct Case
    {
        SensorRec sensor;
        QString text;
    } cases[] = {
        {SensorLibrary::NewSensor(), QStringLiteral("100 mV/g ICP")},
        {Sensor(1, 8, -4, 0, UnitDesc(UR_MeterPerSec, UP_Milli)), QStringLiteral("8 mA/mm/s - 4 mA")},
        {Sensor(0, 10, 2.5, 0, UnitDesc(UR_G, UP_None)), QStringLiteral("10 mV/g + 2.5 mV")},
        {Sensor(0, 10, 0, 1, UnitDesc(UR_G, UP_None)), QStringLiteral("10 mV/g ICP")},
        {Sensor(0, 10, kNone, 0, UnitDesc(UR_G, UP_None)), QStringLiteral("10 mV/g")},
        {Sensor(0, 1.5, kNone, 0, user), QStringLiteral("1.5 mV/bar(g)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SensorRec::FormatDescription(c.sensor), c.text);
}

TEST(SensorEditRules, AcceptsAndRefuses)
{
    // Each refused row breaks a single rule, so the table does not fix which refusal wins when
    // several fields are wrong.
    struct Case
    {
        QString name, sensitivity, offset;
        SensorEditRules::Refusal refusal;
    } cases[] = {
        {QStringLiteral("Acc"), QStringLiteral("100"), QStringLiteral("< None >"), SensorEditRules::Refusal::None},
        {QStringLiteral(" \t\r\n"), QStringLiteral("100"), QStringLiteral("0"), SensorEditRules::Refusal::BlankName},
        {QStringLiteral("Acc"), QStringLiteral("0"), QStringLiteral("0"), SensorEditRules::Refusal::BadSensitivity},
        {QStringLiteral("Acc"), QStringLiteral("abc"), QStringLiteral("0"), SensorEditRules::Refusal::BadSensitivity},
        {QStringLiteral("Acc"), QStringLiteral("10"), QStringLiteral("x"), SensorEditRules::Refusal::BadOffset},
    };
    for (const Case& c : cases) {
        SensorRec sensor = SensorLibrary::NewSensor();
        // The id has no field in the form; setting it to 7 shows that applying the state keeps the
        // record's identity.
        sensor.ID = 7;
        // Init fills in the unit and the other choices from the record, so the rows need to
        // replace just the three texts.
        SensorEditState state = SensorEditRules::Init(sensor);
        state.name = c.name;
        state.sensitivity = c.sensitivity;
        state.offset = c.offset;
        QString message;
        EXPECT_EQ(SensorEditRules::Apply(state, sensor, message), c.refusal) << c.name.toStdString();
        if (c.refusal == SensorEditRules::Refusal::None) {
            EXPECT_EQ(sensor.Name, c.name);
            EXPECT_EQ(sensor.K, 100.0);
            // The text "< None >" comes back as the no-offset marker and not as 0.
            EXPECT_EQ(sensor.Q, kNone);
            EXPECT_EQ(sensor.ID, 7);
        } else {
            EXPECT_FALSE(message.isEmpty());
            // A new sensor starts with an empty name, so a name found here would mean that the
            // refused state was partly written.
            EXPECT_TRUE(sensor.Name.isEmpty()) << "a refused OK leaves the record alone";
        }
    }
}

// A sensitivity is a number above 0 and an offset any number, each one that
// the analyser's float holds; anything else is refused by name
// and the record stays as it was.
TEST(SensorEditRules, NumbersNoSensorCanHaveAreRefusedByName)
{
    // Whether "2,5" is a number depends on the separators in use, so they are fixed for this test
    // instead of taken from the machine.
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    struct Case
    {
        const char* sensitivity;
        const char* offset;
        // The whole message is compared, with the typed text quoted as it was. 1e400 is too large
        // even for a double, while 1e300 fits a double but not a float, whose limit is about
        // 3.4e38.
        const char* message;
    } cases[] = {
        {"-5", "< None >", "Not a valid value '-5' in property 'Sensitivity'."},
        {"", "< None >", "Not a valid value '' in property 'Sensitivity'."},
        {"2,5", "< None >", "Not a valid value '2,5' in property 'Sensitivity'."},
        {"1e400", "< None >", "Not a valid value '1e400' in property 'Sensitivity'."},
        {"1e300", "< None >", "Not a valid value '1e300' in property 'Sensitivity'."},
        {"inf", "< None >", "Not a valid value 'inf' in property 'Sensitivity'."},
        {"nan", "< None >", "Not a valid value 'nan' in property 'Sensitivity'."},
        {"100", "", "Not a valid value '' in property 'Offset'."},
        {"100", "1e300", "Not a valid value '1e300' in property 'Offset'."},
        {"100", "2,5", "Not a valid value '2,5' in property 'Offset'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sensitivity) + " / " + c.offset);
        SensorRec sensor = SensorLibrary::NewSensor();
        // Kept for comparison, because Apply receives the record itself and could change it before
        // it refuses.
        const SensorRec before = sensor;
        SensorEditState state = SensorEditRules::Init(sensor);
        state.name = QStringLiteral("Acc");
        state.sensitivity = QString::fromLatin1(c.sensitivity);
        state.offset = QString::fromLatin1(c.offset);
        QString message;
        // The kind of refusal is left open here; the property name in the message tells which
        // field was refused.
        EXPECT_NE(SensorEditRules::Apply(state, sensor, message), SensorEditRules::Refusal::None);
        EXPECT_EQ(message.toStdString(), c.message);
        EXPECT_EQ(sensor.Name, before.Name);
        EXPECT_EQ(sensor.K, before.K);
        EXPECT_EQ(sensor.Q, before.Q);
    }
}

TEST(SensorEditRules, UnitChoiceAndTypedUnit)
{
    SensorRec sensor = SensorLibrary::NewSensor();
    SensorEditState state = SensorEditRules::Init(sensor);
    // The index must not be negative before it is used in the list of texts below, since -1 means
    // that the unit was typed freely.
    ASSERT_GE(state.unit, 0);
    EXPECT_EQ(SensorEditRules::SensorUnitTexts()[state.unit], QStringLiteral("g"));
    EXPECT_EQ(SensorEditRules::SensitivityUnitLabel(state), QStringLiteral("mV/g"));
    // Switching to current changes the unit label from mV to mA without a call to Apply.
    state.current = true;
    EXPECT_EQ(SensorEditRules::OffsetUnitLabel(state), QStringLiteral("mA"));
    // Free text becomes a user-defined unit and is described with its text.
    state.unit = -1;
    // With unit at -1 this text is what counts, and it does not have to be in the list of known
    // units.
    state.unitText = QStringLiteral("N/m");
    state.name = QStringLiteral("Force");
    QString message;
    ASSERT_EQ(SensorEditRules::Apply(state, sensor, message), SensorEditRules::Refusal::None);
    EXPECT_EQ(sensor.Unit.row, UR_User);
    // The 100 and the ICP come from the new sensor, the mA from the current flag and N/m from the
    // typed text.
    EXPECT_EQ(SensorRec::FormatDescription(sensor), QStringLiteral("100 mA/N/m ICP"));
}

// Adds nothing to the fixture; it gives the database tests a suite name of their own.
class SensorLibraryTest : public PlantFixture
{
};

TEST_F(SensorLibraryTest, AddEditRemoveStoreAtOnce)
{
    SensorLibrary library(db.get(), [] { return true; });
    // Makes an edit callback that sets the name and confirms. The inner lambda copies the name,
    // because the reference passed in may be gone by the time the library calls it.
    const auto named = [](const QString& name) {
        return [name](SensorRec& s) {
            s.Name = name;
            return true;
        };
    };
    ASSERT_TRUE(library.Add(named(QStringLiteral("A"))));
    ASSERT_TRUE(library.Add(named(QStringLiteral("B"))));
    ASSERT_TRUE(library.Add(named(QStringLiteral("C"))));
    EXPECT_FALSE(library.Add([](SensorRec&) { return false; })) << "Cancel stores nothing";
    ASSERT_EQ(library.Rows().size(), 3u);
    // The callback set just the name, so the other values are those of a new sensor.
    EXPECT_EQ(library.Rows()[0].settings, QStringLiteral("100 mV/g ICP"));

    // Index 1 is the row of B, the second sensor added.
    ASSERT_TRUE(library.Edit(1, [](SensorRec& s) {
        s.K = 50;
        return true;
    }));
    // The format '%g' prints the stored 100.0 as 100, so the comparison does not depend on how a
    // real number is turned into text. The query joins the columns with a bar.
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT Name, printf('%g', K) FROM Tbl_Sensors ORDER BY Id")),
              (QStringList{QStringLiteral("A|100"), QStringLiteral("B|50"), QStringLiteral("C|100")}));

    // A placement that uses a removed sensor keeps the placement without it.
    CBranch* machine = AddBranch(Root(), kBranchMachine, QStringLiteral("M"));
    TreeSensorSet set;
    // Sensor A sits in position 1 of the machine and is one of the two removed below.
    set.GetPos(1)->SensorId = db->SensorCache[0].ID;
    ASSERT_TRUE(db->SaveTreeSensors(machine, set));

    QString asked;
    // The rows are passed as 2, 0 but the question lists A before C, so its order follows the
    // library and not the call.
    EXPECT_TRUE(library.Remove({2, 0}, [&](const QString& q) {
        asked = q;
        return true;
    }));
    EXPECT_EQ(asked, QStringLiteral("Do you really want to delete following sensors?\n\nA\nC"));
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT Name FROM Tbl_Sensors")), QStringList{QStringLiteral("B")});
    // The placement row still exists and its SensorId is now 0, so it no longer points at the
    // deleted sensor.
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT SensorId FROM Tbl_Tree_Sensors WHERE TreePos = 1 AND TreeId = %1").arg(machine->ID)),
              QStringList{QStringLiteral("0")});
    EXPECT_FALSE(library.Remove({0}, [](const QString&) { return false; }));
    EXPECT_EQ(db->SensorCache.size(), 1u) << "No keeps the sensors";
}

TEST_F(SensorLibraryTest, WithoutTheDataRightNothingOpensOrIsWritten)
{
    // A first library with the right stores one sensor, so that row 0 exists and the refusals
    // below cannot come from a bad index.
    SensorLibrary open(db.get(), [] { return true; });
    ASSERT_TRUE(open.Add([](SensorRec& s) {
        s.Name = QStringLiteral("A");
        return true;
    }));
    const QStringList before = dbtest::Query(path, QStringLiteral("SELECT * FROM Tbl_Sensors"));
    SensorLibrary refused(db.get(), [] { return false; });
    EXPECT_FALSE(refused.MayWrite());
    // Counts calls of the edit callback and of the question. It must stay 0, since the right is to
    // be checked before the user is asked for anything.
    int opened = 0;
    const auto edit = [&](SensorRec& s) {
        ++opened;
        s.Name = QStringLiteral("B");
        return true;
    };
    EXPECT_FALSE(refused.Add(edit));
    EXPECT_FALSE(refused.Edit(0, edit));
    EXPECT_FALSE(refused.Remove({0}, [&](const QString&) {
        ++opened;
        return true;
    }));
    EXPECT_EQ(opened, 0);
    // Whole rows are compared, so a change in any column would show.
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT * FROM Tbl_Sensors")), before);
}

} // namespace
