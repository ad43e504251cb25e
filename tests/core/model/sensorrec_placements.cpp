/*
 * Checks how a set of six sensor placements starts out, how one placement is found by its number,
 * and what clearing and copying do to it. MakeEdited supplies records that differ from the
 * defaults, so that a reset or a copy that misses a field shows up. ExpectDefaultSensor holds the
 * defaults that the new-set test and the clearing test share. The tests build their own sets and
 * pass no state on to one another.
 */
#include "model/SensorRec.h"

#include "common/Units.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Marks an Angle that has not been set, so code that calculates with Angle has to test for this
// value first.
constexpr double kNoValue = std::numeric_limits<double>::max();

void ExpectDefaultSensor(const SensorRec& s)
{
    EXPECT_EQ(s.ID, 0);
    EXPECT_TRUE(s.Name.isEmpty());
    EXPECT_EQ(s.Type, 0);
    EXPECT_EQ(s.K, 100.0);
    EXPECT_EQ(s.Q, 0.0);
    EXPECT_EQ(s.Powering, 1);
    EXPECT_TRUE(s.Unit.IsEqual(UnitDesc(UR_G, UP_None)));
    EXPECT_EQ(s.Unit.size, UnitDesc::kStoredSize);
    EXPECT_EQ(s.Unit.codePage, 0);
    EXPECT_TRUE(s.Unit.UserText().isEmpty());
}

// A placement with every field away from its default.
TreeSensorRec MakeEdited(int seed)
{
    TreeSensorRec rec;
    rec.ID = 100 + seed;
    // The same number for every seed: once six edited records are assigned, all positions say 3,
    // and Reset has to write 1 to 6 anew.
    rec.TreePos = 3;
    rec.Channel = 7;
    // The reference and the sensor's own ID agree: seed 5 gives 45 in both, beside a placement ID
    // of 105.
    rec.SensorId = 40 + seed;
    rec.Sensor.ID = 40 + seed;
    rec.Sensor.Name = QStringLiteral("Probe %1").arg(seed);
    rec.Sensor.Type = 1;
    rec.Sensor.K = 8.0;
    rec.Sensor.Q = 4.0;
    rec.Sensor.Powering = 0;
    rec.Sensor.Unit = UnitDesc(UR_Meter, UP_Micro);
    rec.Angle = 45.0;
    rec.Pos = QStringLiteral("DE horizontal");
    return rec;
}

}  // namespace

TEST(TreeSensorSet, NewSetHasNumberedDefaultPlacements)
{
    const TreeSensorSet set;
    // Channel expected at positions 1 to 6, hence the index n - 1; position 6, for example, starts
    // on channel 2.
    const int channels[] = {0, 0, 1, 0, 1, 2};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const TreeSensorRec* rec = set.GetPos(n);
        // Fatal on null, because the checks below dereference rec.
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->TreePos, n);
        EXPECT_EQ(rec->Channel, channels[n - 1]);
        EXPECT_EQ(rec->SensorId, 0);
        EXPECT_EQ(rec->ID, 0);
        EXPECT_EQ(rec->Angle, kNoValue);
        EXPECT_TRUE(rec->Pos.isEmpty());
        ExpectDefaultSensor(rec->Sensor);
    }
}

TEST(TreeSensorSet, GetPosSelectsByNumberOnly)
{
    TreeSensorSet set;
    struct Case {
        int n;
        bool found;
    };
    // Valid numbers run from 1 to 6. Just outside them the answer is null, not the nearest
    // placement.
    const Case cases[] = {{-1, false}, {0, false}, {1, true}, {6, true}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(set.GetPos(c.n) != nullptr, c.found);
    }
    // By position, whatever the TreePos field says (the reader relies on it).
    set.GetPos(2)->TreePos = 6;
    EXPECT_EQ(set.GetPos(6)->TreePos, 6);
    // Positions 2 and 6 now both claim number 6, so the field cannot tell them apart. The address
    // can: the records lie side by side, with position 6 five records after position 1.
    EXPECT_EQ(set.GetPos(1) + 5, set.GetPos(6));
    set.GetPos(6)->Channel = 9;
    EXPECT_EQ(set.GetPos(2)->Channel, 0);
}

TEST(TreeSensorSet, ResetAndSetUndefinedClearEditedPlacements)
{
    struct Case {
        const char* name;
        bool undefined;
    };
    const Case cases[] = {{"Reset", false}, {"SetUndefined", true}};
    const int channels[] = {0, 0, 1, 0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeSensorSet set;
        for (int n = 1; n <= 6; ++n)
            set.GetPos(n)->Assign(MakeEdited(n));
        if (c.undefined)
            set.SetUndefined();
        else
            set.Reset();
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            const TreeSensorRec* rec = set.GetPos(n);
            EXPECT_EQ(rec->ID, 0);
            // Reset brings back the numbering and channels of a new set. SetUndefined leaves both
            // at 0 and puts the ignore marker in SensorId.
            EXPECT_EQ(rec->TreePos, c.undefined ? 0 : n);
            EXPECT_EQ(rec->Channel, c.undefined ? 0 : channels[n - 1]);
            EXPECT_EQ(rec->SensorId, c.undefined ? kSensorIdIgnore : 0);
            EXPECT_EQ(rec->Angle, kNoValue);
            EXPECT_TRUE(rec->Pos.isEmpty());
            ExpectDefaultSensor(rec->Sensor);
        }
    }
    // Pinned as a number, since the loop above compares with the constant itself and would not
    // notice a changed value.
    EXPECT_EQ(kSensorIdIgnore, 2147483647);
}

TEST(TreeSensorRec, AssignCopiesEverySensorFieldAndKeepsTextsApart)
{
    const TreeSensorRec source = MakeEdited(5);
    TreeSensorRec copy;
    copy.Assign(source);

    EXPECT_EQ(copy.ID, 105);
    EXPECT_EQ(copy.TreePos, 3);
    EXPECT_EQ(copy.Channel, 7);
    EXPECT_EQ(copy.SensorId, 45);
    EXPECT_EQ(copy.Angle, 45.0);
    EXPECT_EQ(copy.Pos, QStringLiteral("DE horizontal"));
    // ID and Name are never stored with a placement but are copied.
    EXPECT_EQ(copy.Sensor.ID, 45);
    EXPECT_EQ(copy.Sensor.Name, QStringLiteral("Probe 5"));
    EXPECT_EQ(copy.Sensor.Type, 1);
    EXPECT_EQ(copy.Sensor.K, 8.0);
    EXPECT_EQ(copy.Sensor.Q, 4.0);
    EXPECT_EQ(copy.Sensor.Powering, 0);
    EXPECT_TRUE(copy.Sensor.Unit.IsEqual(UnitDesc(UR_Meter, UP_Micro)));

    // QString copies share a buffer until one of them is written to; the write must detach the
    // copy and leave the source text alone.
    copy.Pos[0] = QLatin1Char('N');
    copy.Sensor.Name.append(QStringLiteral("x"));
    EXPECT_EQ(source.Pos, QStringLiteral("DE horizontal"));
    EXPECT_EQ(source.Sensor.Name, QStringLiteral("Probe 5"));
}

TEST(TreeSensorSet, AssignCopiesAllSixInOrder)
{
    TreeSensorSet source;
    for (int n = 1; n <= 6; ++n)
        source.GetPos(n)->Assign(MakeEdited(n));
    TreeSensorSet target;
    target.Assign(source);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(target.GetPos(n)->ID, 100 + n);
        EXPECT_EQ(target.GetPos(n)->Sensor.Name, QStringLiteral("Probe %1").arg(n));
    }
    // Clearing the source afterwards shows that the target has records of its own: position 4
    // keeps 40 + 4 = 44.
    source.Reset();
    EXPECT_EQ(target.GetPos(4)->SensorId, 44);
}
