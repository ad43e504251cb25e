/*
 * Tests how a branch in a tree takes over speed, sensors, bearings, severity and confirmation
 * times from its relatives, and how it copies, saves and reloads itself. Most tests start from a
 * Machine fixture, a three-level tree of plant, pump and measuring point on top of a FakeDb. They
 * set fields on one level, call a method on another and compare the answer. FakeDb holds the
 * stored rows and has switches that make chosen reads or writes fail, so the tests can also check
 * what a branch keeps in memory after a failure.
 */
#include "model/Branch.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/TreeParams.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Marks a number that was never set. Zero cannot do this everywhere: in the speed test a zero at
// the root is a real value, while this marker there means that no speed exists.
constexpr double kNoValue = std::numeric_limits<double>::max();

// The constructor records the parent but does not put the branch into the parent's child list, so
// AddChild has to follow. Without it, searches that go down from the parent would miss the branch.
CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
{
    auto* b = new CBranch(parent->GetDb(), parent, type);
    b->Name = name;
    parent->AddChild(b);
    return b;
}

// A tree of Plant, Pump and P1. The pointers machine and point lead into the tree held by root, so
// they are valid only while those branches exist.
struct Machine
{
    // Declared before root because members are destroyed in reverse order: the branches go first,
    // while the database they point to still exists.
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch* machine;
    CBranch* point;

    explicit Machine(int pointType = kBranchMeasPoint3D)
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        machine = AddBranch(root.get(), kBranchMachine, QStringLiteral("Pump"));
        point = AddBranch(machine, pointType, QStringLiteral("P1"));
    }
};

} // namespace

// A branch without its own speed takes that of the nearest ancestor that has one, multiplied by
// the factor of each branch on the way down. In the first row that is 25 * 2 * 1.5 = 75. With 10
// Hz set at the point, only its own factor counts and the result is 15. Below the root, 0 means
// inherit just as kNoValue does; at the root 0 is a defined speed, so the fifth row gives 0 with
// undefined at 0 and names Plant as the source.
TEST(Branch, InheritedSpeed)
{
    const struct {
        double rootHz, machineHz, machineFactor, pointHz, pointFactor;
        double expected;
        int undefined;
        const char* source;
    } rows[] = {
        {kNoValue, 25.0, 2.0, 0.0, 1.5, 75.0, 0, "Plant\\Pump"},
        {kNoValue, 25.0, 2.0, kNoValue, 1.5, 75.0, 0, "Plant\\Pump"},
        {kNoValue, 25.0, 2.0, 10.0, 1.5, 15.0, 0, "Plant\\Pump\\P1"},
        {kNoValue, kNoValue, 2.0, kNoValue, 1.5, 0.0, 1, ""},
        {0.0, kNoValue, 1.0, 0.0, 1.0, 0.0, 0, "Plant"},
        {12.0, 0.0, 2.0, 0.0, 0.5, 12.0, 0, "Plant"},
    };
    for (const auto& r : rows) {
        Machine t;
        t.root->Speed_Hz = r.rootHz;
        t.machine->Speed_Hz = r.machineHz;
        t.machine->Speed_Factor = r.machineFactor;
        t.point->Speed_Hz = r.pointHz;
        t.point->Speed_Factor = r.pointFactor;
        // Starts at a value that is neither 0 nor 1, so the check shows that GetSpeedHz writes the
        // flag in both outcomes.
        int undefined = -5;
        EXPECT_DOUBLE_EQ(t.point->GetSpeedHz(undefined), r.expected) << r.source;
        EXPECT_EQ(undefined, r.undefined) << r.source;
        QString path;
        // The source is the path of the branch whose speed was used, not of the one asked. It is
        // empty when no level defines a speed.
        t.point->GetSpeedSource(path, undefined);
        EXPECT_EQ(path, QString::fromLatin1(r.source));
    }
}

// A branch made in memory has ID -1 until it is stored. Its sensors count as loaded, since there
// is nothing to read for them, but its bearings do not.
TEST(Branch, NewBranchDefaults)
{
    Machine t;
    EXPECT_EQ(t.point->ID, -1);
    EXPECT_EQ(t.point->SortId, 1000);
    EXPECT_EQ(t.point->Speed_Hz, kNoValue);
    EXPECT_TRUE(t.point->SensorsLoaded);
    EXPECT_FALSE(t.point->BearingsLoaded);
    EXPECT_EQ(t.point->GetEnableInOnline(), 1);
    // The six positions form groups of one, two and three placements, and the channel counts from
    // 0 within each group: position 1, positions 2 and 3, positions 4 to 6. GetPos itself counts
    // from 1, hence the n - 1 here.
    const int channels[] = {0, 0, 1, 0, 1, 2};
    for (int n = 1; n <= 6; ++n) {
        const TreeSensorRec* p = t.point->Sensors.GetPos(n);
        EXPECT_EQ(p->Channel, channels[n - 1]);
        EXPECT_EQ(p->Sensor.K, 1.0);
        EXPECT_EQ(p->Sensor.Q, kNoValue);
        EXPECT_EQ(p->Angle, kNoValue);
        // Only the group of two, positions 2 and 3, defaults to micrometres; the other positions
        // default to g.
        EXPECT_EQ(p->Sensor.Unit.row, (n == 2 || n == 3) ? UR_Meter : UR_G);
        EXPECT_EQ(p->Sensor.Unit.prefix, (n == 2 || n == 3) ? UP_Micro : UP_None);
    }
}

// A 3D point uses positions 4 to 6. Each position is looked up separately along the ancestors, so
// the point can take its placements from the machine without having sensors of its own.
TEST(Branch, InheritedSensorsAndChannels)
{
    Machine t;
    TreeSensorRec* p4 = t.machine->Sensors.GetPos(4);
    p4->SensorId = 5;
    p4->Channel = 7;
    TreeSensorRec* p6 = t.machine->Sensors.GetPos(6);
    p6->SensorId = kSensorIdUser;
    p6->Channel = 9;
    t.point->Sensors.GetPos(1)->SensorId = 3; // not a placement of a 3D point

    // The old entry 42 must disappear, because the method replaces the list. Position 5 has no
    // sensor and adds no entry, so the result is 7 and 9 rather than three channels. A
    // user-defined sensor id counts like any other.
    std::vector<int> channels = {42};
    ASSERT_TRUE(t.point->GetMeasPointChannels(channels));
    EXPECT_EQ(channels, (std::vector<int>{7, 9}));
    // The machine is not a measuring point, so the call fails, yet it still empties the list.
    EXPECT_FALSE(t.machine->GetMeasPointChannels(channels));
    EXPECT_TRUE(channels.empty());

    CBranch* owner = nullptr;
    TreeSensorRec placement;
    ASSERT_TRUE(t.point->FindInheritedSensor(4, owner, placement));
    EXPECT_EQ(owner, t.machine);
    EXPECT_EQ(placement.SensorId, 5);

    EXPECT_TRUE(t.point->HasSensorAbove(6));
    EXPECT_FALSE(t.point->HasSensorAbove(5));
    EXPECT_FALSE(t.machine->HasSensorAbove(4)); // only branches above count

    // Positions just outside 1 to 6 fail and reset both outputs. The reset placement has K 100 and
    // Q 0, which differs from the K 1 and unset Q of a placement in a new branch.
    for (int n : {0, 7}) {
        owner = t.machine;
        placement.SensorId = 1;
        EXPECT_FALSE(t.point->FindInheritedSensor(n, owner, placement));
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(placement.SensorId, 0);
        EXPECT_EQ(placement.Sensor.K, 100.0);
        EXPECT_EQ(placement.Sensor.Q, 0.0);
        EXPECT_EQ(placement.Sensor.Unit.row, UR_G);
        EXPECT_EQ(placement.Angle, kNoValue);
    }
}

// Sensors that are not marked as loaded come from the database during the search. A read error
// ends the search instead of moving on to the next ancestor, since a sensor further up could
// wrongly replace the one that could not be read.
TEST(Branch, SensorsNotLoadedAreReadAndAFailedReadStopsTheSearch)
{
    Machine t;
    t.machine->SensorsLoaded = 0;
    TreeSensorSet stored;
    stored.GetPos(2)->SensorId = 11;
    t.db.StoredSensors[t.machine] = stored;

    CBranch* owner = nullptr;
    TreeSensorRec placement;
    ASSERT_TRUE(t.point->FindInheritedSensor(2, owner, placement));
    EXPECT_EQ(owner, t.machine);
    EXPECT_EQ(placement.SensorId, 11);
    EXPECT_FALSE(t.machine->SensorsLoaded); // a read does not mark them loaded

    // Unlike a position out of range, a failed read leaves owner and placement as the caller had
    // them. The values set here are there to prove that.
    t.db.FailSensorRead.insert(t.machine);
    owner = t.root.get();
    placement.SensorId = 77;
    EXPECT_FALSE(t.point->FindInheritedSensor(2, owner, placement));
    EXPECT_EQ(owner, t.root.get());
    EXPECT_EQ(placement.SensorId, 77);
    TreeSensorSet out;
    EXPECT_FALSE(t.machine->GetSensors(out, false));
    EXPECT_FALSE(t.point->HasSensorAbove(2));
}

// Bearings are merged from the branch upwards, and an entry is dropped if its name or its ID is
// already in the list. The lower level therefore wins.
TEST(Branch, InheritedBearingsDropSameNameOrId)
{
    Machine t;
    auto bearing = [](int id, const char* name) {
        BearingRec b;
        b.ID = id;
        b.Name = QString::fromLatin1(name);
        return b;
    };
    t.point->Bearings = {bearing(1, "6205")};
    t.point->BearingsLoaded = 1;
    // Of the machine's three, 2 repeats the name 6205 and 1 repeats the ID, so only 3 stays. At
    // the root, 4 repeats the name NU210 and 5 stays, which gives 1, 3, 5.
    t.db.StoredBearings[t.machine] = {bearing(2, "6205"), bearing(1, "6206"), bearing(3, "NU210")};
    t.db.StoredBearings[t.root.get()] = {bearing(4, "NU210"), bearing(5, "6310")};

    std::vector<BearingRec> merged;
    ASSERT_TRUE(t.point->GetInheritedBearings(merged));
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].ID, 1);
    EXPECT_EQ(merged[1].ID, 3);
    EXPECT_EQ(merged[2].ID, 5);
    EXPECT_EQ(t.point->GetInheritedBearingCount(), 3);

    t.db.FailBearings = true;
    // Emptying the list and clearing the flag makes the next call read the machine's bearings
    // again; bearings held in memory would hide the failure.
    t.machine->Bearings.clear();
    t.machine->BearingsLoaded = 0;
    merged.clear();
    EXPECT_FALSE(t.point->GetInheritedBearings(merged));
    // Bearing 1 of the point was available without a read, but a failed merge does not hand out a
    // partial list.
    EXPECT_TRUE(merged.empty());
}

// A stored branch writes to the database first and changes its own list only if that succeeds, so
// memory and database stay equal after an error. A branch with ID -1 changes only its memory.
TEST(Branch, SetBearingsWritesStoredBranchesFirst)
{
    Machine t;
    BearingRec b;
    b.Name = QStringLiteral("6205");
    ASSERT_TRUE(t.point->SetBearings({b})); // never saved: nothing written
    EXPECT_TRUE(t.db.StoredBearings[t.point].empty());
    EXPECT_TRUE(t.point->BearingsLoaded);

    // Any write below now goes to the database, because the branch no longer has the ID of an
    // unsaved one.
    t.point->ID = 12;
    t.db.FailBearings = true;
    EXPECT_FALSE(t.point->SetBearings({b, b}));
    EXPECT_EQ(t.point->Bearings.size(), 1u);
    EXPECT_FALSE(t.point->DeleteBearing(0));
    EXPECT_EQ(t.point->Bearings.size(), 1u);

    t.db.FailBearings = false;
    ASSERT_TRUE(t.point->SetBearings({b, b}));
    ASSERT_EQ(t.db.StoredBearings[t.point].size(), 2u);
    // The ID is read back from the branch after saving, as storing gives the bearing a positive
    // ID. The two entries are equal in content but have different IDs, so deleting by this one
    // removes a single entry.
    const int firstId = t.point->Bearings[0].ID;
    EXPECT_GT(firstId, 0);
    EXPECT_TRUE(t.point->DeleteBearing(firstId));
    EXPECT_EQ(t.point->Bearings.size(), 1u);
    EXPECT_EQ(t.db.StoredBearings[t.point].size(), 1u);
}

// A branch takes the severity of its worst child, compared by level and not by ID. Only a strictly
// higher level replaces the current choice, so among equals the earlier child wins, and level 0 or
// an unknown ID leaves the result at -1.
TEST(Branch, SeverityUpwardsTakesFirstOfWorstLevel)
{
    const struct {
        std::vector<int> childIds;
        int expected;
        const char* what;
    } rows[] = {
        {{11, 12, 13}, 12, "first child of level 3"},
        {{13, 12}, 13, "equal levels keep the earlier"},
        {{-1, -1}, -1, "no child state"},
        {{14, 99}, -1, "level 0 and unknown ids never win"},
        {{}, -1, "no children"},
    };
    for (const auto& r : rows) {
        Machine t;
        // The last number of each entry is the level: 11 has level 2, 12 and 13 both have 3, and
        // 14 has 0.
        t.db.Severities = {{11, QStringLiteral("ok"), 0, 2}, {12, QStringLiteral("alert"), 0, 3},
                           {13, QStringLiteral("alert2"), 0, 3}, {14, QStringLiteral("none"), 0, 0}};
        // Takes out the point made by the fixture so that only the listed children count.
        // RemoveChild merely unlinks it, so it is deleted here, and t.point must not be used
        // afterwards.
        I_DB_TreeItem* old = t.machine->GetChild(0);
        t.machine->RemoveChild(old);
        delete old;
        for (int id : r.childIds)
            AddBranch(t.machine, kBranchMeasPoint1D, QString())->SeverityId = id;
        // Gives the root an older state, so that the last check proves it is overwritten, even by
        // -1.
        t.root->SeverityId = 11;
        EXPECT_EQ(t.machine->UpdateSeverityUpwards(), r.expected) << r.what;
        EXPECT_EQ(t.machine->GetSeverityId(), r.expected) << r.what;
        EXPECT_EQ(t.root->GetSeverityId(), r.expected) << r.what; // passed up to the root
    }
}

// CloneTo builds an unsaved copy for the target's database. Settings are carried over, while IDs
// that refer to rows of the source database are replaced, and neither database is written.
TEST(Branch, CloneToAnotherDatabase)
{
    Machine t;
    t.point->Type = kBranchMeasPoint2D;
    t.point->Speed_Hz = 12.5;
    t.point->Tacho_Factor = 3.0;
    t.point->IcoId = 4;
    t.point->Sensors.GetPos(2)->SensorId = 8;
    t.point->Sensors.GetPos(2)->ID = 77;
    BearingRec b;
    b.ID = 31;
    b.Name = QStringLiteral("6205");
    t.point->Bearings = {b, b};
    GroupXml* group = t.point->Groups->GroupVect.AddNew();
    group->GroupName = QStringLiteral("Drive end");
    group->MPoints.Add(new SDS_INT(5));

    FakeDb other;
    CBranch target(&other, nullptr, kBranchMachine);
    AddBranch(&target, kBranchMeasPoint1D, QStringLiteral("existing"));
    // The copy knows its parent but is not in the parent's child list, so the caller owns it until
    // it calls AddChild.
    std::unique_ptr<CBranch> copy(t.point->CloneTo(&target));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetDb(), &other);
    EXPECT_EQ(copy->GetParent(), &target);
    EXPECT_EQ(target.GetChildCount(), 1u); // not linked
    // One child is already there with SortId 1000, so the copy goes behind it at 2000.
    EXPECT_EQ(copy->SortId, 2000);
    EXPECT_EQ(copy->ID, -1);
    EXPECT_EQ(copy->Name, QStringLiteral("P1"));
    EXPECT_EQ(copy->Type, kBranchMeasPoint2D);
    EXPECT_EQ(copy->Speed_Hz, 12.5);
    EXPECT_EQ(copy->Tacho_Factor, 3.0);
    EXPECT_EQ(copy->IcoId, 4);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(copy->Sensors.GetPos(n)->ID, -n);
    EXPECT_EQ(copy->Sensors.GetPos(2)->SensorId, 8);
    EXPECT_TRUE(copy->SensorsLoaded);
    ASSERT_EQ(copy->Bearings.size(), 2u);
    // Bearing IDs are the negated index, 0 and -1. They stay distinct although both source entries
    // had ID 31.
    EXPECT_EQ(copy->Bearings[0].ID, 0);
    EXPECT_EQ(copy->Bearings[1].ID, -1);
    EXPECT_EQ(copy->Bearings[1].TreeId, -1);
    EXPECT_TRUE(copy->BearingsLoaded);
    ASSERT_EQ(copy->Groups->GroupVect.GetCount(), 1);
    EXPECT_EQ(copy->Groups->GroupVect.GetAt(0)->GroupName, QStringLiteral("Drive end"));
    // The group comes across by name only; its member 5 is the ID of a point in the source tree
    // and is left behind.
    EXPECT_EQ(copy->Groups->GroupVect.GetAt(0)->MPoints.GetCount(), 0);
    EXPECT_TRUE(t.db.Saved.empty());
    EXPECT_TRUE(other.Saved.empty());
}

// When a point is copied to another machine, the copy joins the group there that has the same name
// as a group containing the original. Having no such group is a success with nothing to do. If
// saving the machine fails, the new member does not stay in the group either.
TEST(Branch, AddToSameNamedGroup)
{
    const struct {
        const char* copyGroup; // group name in the copy's machine; null: no group
        bool failSave;
        bool result;
        int added;
    } rows[] = {
        {nullptr, false, true, 0},
        {"Other", false, true, 0},
        {"Drive end", false, true, 1},
        {"Drive end", true, false, 0},
    };
    for (const auto& r : rows) {
        Machine t(kBranchMeasPoint1D);
        // Membership goes by ID, so the point needs the same ID as the entry put into the group
        // below.
        t.point->ID = 21;
        GroupXml* group = t.machine->Groups->GroupVect.AddNew();
        group->GroupName = QStringLiteral("Drive end");
        group->MPoints.Add(new SDS_INT(21));
        CBranch* machine2 = AddBranch(t.root.get(), kBranchMachine, QStringLiteral("Fan"));
        if (r.copyGroup)
            machine2->Groups->GroupVect.AddNew()->GroupName = QString::fromLatin1(r.copyGroup);
        CBranch* copy = t.point->CloneTo(machine2);
        machine2->AddChild(copy);
        // Stands for the ID the copy would get when stored; it is the value expected in the target
        // group.
        copy->ID = 33;
        if (r.failSave)
            t.db.FailSave.insert(machine2);

        EXPECT_EQ(t.point->AddToSameNamedGroup(copy), r.result);
        int added = 0;
        for (const GroupXml* g : machine2->Groups->GroupVect)
            added += g->MPoints.GetCount();
        EXPECT_EQ(added, r.added);
        if (r.added) {
            EXPECT_EQ(machine2->Groups->GroupVect.GetAt(0)->MPoints.GetAt(0)->iVal, 33);
        }
    }
    Machine t;
    EXPECT_FALSE(t.point->AddToSameNamedGroup(nullptr));
}

// The search returns a copy, so editing it leaves the branch alone until UpdateBand writes it
// back. The guid is compared with case, so G1 does not find g1.
TEST(Branch, FindBandByGuidGivesAnIndependentCopy)
{
    Machine t;
    t.machine->ID = 9;
    BandXml* band = t.machine->Bands->BandVect.AddNew();
    band->guid = QStringLiteral("g1");
    band->name = QStringLiteral("1x");
    BandXml* ignored = t.machine->Bands->BandVect.AddNew();
    ignored->guid = QStringLiteral("g2");
    ignored->ignore = 1;

    std::unique_ptr<BandXml> copy = t.machine->FindBandByGuid(QStringLiteral("g1"));
    ASSERT_TRUE(copy);
    copy->name = QStringLiteral("changed");
    EXPECT_EQ(band->name, QStringLiteral("1x"));
    EXPECT_FALSE(t.machine->FindBandByGuid(QStringLiteral("G1")));

    t.machine->UpdateBand(*copy);
    EXPECT_EQ(band->name, QStringLiteral("changed"));

    BandList bands;
    t.machine->GetBands(bands, false);
    ASSERT_EQ(bands.size(), 1u);
    // The bands handed out carry the ID of the branch they came from.
    EXPECT_EQ(bands[0]->branchId, 9);
    // The argument true includes ignored bands. The size is 2 and not 3 because the list is
    // refilled, not extended.
    t.machine->GetBands(bands, true);
    EXPECT_EQ(bands.size(), 2u);

    // Null entries are skipped by SetBands, so three entries give two bands. They take on -1, the
    // ID of the unsaved point, in place of 9.
    bands.push_back(nullptr);
    t.point->SetBands(bands);
    ASSERT_EQ(t.point->Bands->BandVect.GetCount(), 2);
    EXPECT_EQ(t.point->Bands->BandVect.GetAt(0)->branchId, -1);
}

// Confirming, removing and undoing a confirmation each add a note of the same type; only the text
// tells them apart. A time of 0 means the confirmation was removed.
TEST(Branch, ConfirmationNotes)
{
    Machine t;
    // Time values count milliseconds from the start of 2000, so three days of 86400000 ms lead to
    // 4 January.
    const TimeValue confirmed = 86400000.0 * 3; // 2000-01-04
    ASSERT_TRUE(t.machine->AddConfirmationNote(confirmed));
    ASSERT_TRUE(t.machine->AddConfirmationNote(0.0));
    ASSERT_TRUE(t.machine->AddUndoConfirmationNote());
    const auto& notes = t.db.Notes[t.machine];
    ASSERT_EQ(notes.size(), 3u);
    for (const NoteRec& note : notes) {
        EXPECT_EQ(note.Type, 2);
        EXPECT_EQ(note.Confirm, 1);
    }
    EXPECT_EQ(FileTimeToTimeValue(notes[0].ConfirmTime), confirmed);
    EXPECT_TRUE(notes[0].Text.startsWith(QStringLiteral("Confirmed value ")));
    EXPECT_FALSE(notes[0].Text.contains(QStringLiteral("%s")));
    EXPECT_EQ(notes[1].Text, QStringLiteral("Confirmation was removed"));
    EXPECT_EQ(notes[2].Text, QStringLiteral("Undo confirmation"));

    t.db.FailNotes = true;
    EXPECT_FALSE(t.machine->AddConfirmationNote(confirmed));
    CBranch orphan(nullptr, nullptr, kBranchMachine);
    EXPECT_FALSE(orphan.AddUndoConfirmationNote());
}

// The time passed in is also the lower limit: the call returns true and changes it only if a later
// confirmation is found. From 0 the latest of 5000, 3000 and 1000 wins, whereas 9000 is kept.
TEST(Branch, InheritedConfirmTimeIsTheLatestOnTheWayUp)
{
    Machine t;
    TimeValue time = 0.0;
    EXPECT_FALSE(t.point->GetInheritedConfirmTime(time));
    ASSERT_TRUE(t.root->AddConfirmationNote(5000.0));
    ASSERT_TRUE(t.machine->AddConfirmationNote(3000.0));
    ASSERT_TRUE(t.machine->AddUndoConfirmationNote()); // stamped now, but its confirm time counts too
    // The undo note carries the current time, which would beat all the others, so it is set to a
    // small fixed value.
    t.db.Notes[t.machine].back().ConfirmTime = TimeValueToFileTime(1000.0);
    EXPECT_TRUE(t.point->GetInheritedConfirmTime(time));
    EXPECT_EQ(time, 5000.0);
    time = 9000.0;
    EXPECT_FALSE(t.point->GetInheritedConfirmTime(time));
    EXPECT_EQ(time, 9000.0);
}

// Covers searches up and down the tree and the link between measuring points and online
// instruments.
TEST(Branch, MeasPointQueries)
{
    Machine t;
    CBranch* found = nullptr;
    EXPECT_TRUE(t.point->FindParentMachine(found));
    EXPECT_EQ(found, t.machine);
    // The search for a parent starts above the branch, so a machine does not find itself, whereas
    // FindMachine begins with the branch itself.
    EXPECT_FALSE(t.machine->FindParentMachine(found));
    EXPECT_EQ(t.point->FindMachine(), t.machine);
    EXPECT_EQ(t.root->FindMachine(), nullptr);
    found = nullptr;
    EXPECT_TRUE(t.root->FindFirstMachineBelow(found));
    EXPECT_EQ(found, t.machine);
    found = nullptr;
    // True does not mean that a machine was found: there is none below the pump, and found stays
    // null. Callers have to look at the pointer.
    EXPECT_TRUE(t.machine->FindFirstMachineBelow(found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(t.root->FindFirstMeasPointBelow(found));
    EXPECT_EQ(found, t.point);
    EXPECT_FALSE(t.point->FindFirstMeasPointBelow(found));

    t.point->SetOnlineInstrumentGuid(QStringLiteral("unit-1"));
    // Only measuring points keep an instrument guid; on a machine the call has no effect.
    t.machine->SetOnlineInstrumentGuid(QStringLiteral("ignored"));
    EXPECT_EQ(t.point->GetOnlineInstrumentGuid(), QStringLiteral("unit-1"));
    EXPECT_EQ(t.machine->GetOnlineInstrumentGuid(), QString());
    CBranch* other = AddBranch(t.machine, kBranchMeasPoint1D, QStringLiteral("P2"));
    // An empty list passes, but a null entry makes the check fail.
    EXPECT_TRUE(CBranch::AreAllMeasPoints({}));
    EXPECT_TRUE(CBranch::AreAllMeasPoints({t.point, other}));
    EXPECT_FALSE(CBranch::AreAllMeasPoints({t.point, nullptr}));
    EXPECT_FALSE(CBranch::HaveSameOnlineInstrument({t.point, other}));
    other->SetOnlineInstrumentGuid(QStringLiteral("unit-1"));
    EXPECT_TRUE(CBranch::HaveSameOnlineInstrument({t.point, other}));

    const QString guid = QStringLiteral("unit-1");
    std::vector<CBranch*> points;
    t.root->CollectMeasPointsOfInstrument(&guid, &points);
    EXPECT_EQ(points, (std::vector<CBranch*>{t.point, other}));
    const QString none;
    points.clear();
    // An empty guid selects the branches that have none. These include the root and the machine,
    // so the result is not limited to measuring points.
    t.root->CollectMeasPointsOfInstrument(&none, &points);
    EXPECT_EQ(points, (std::vector<CBranch*>{t.root.get(), t.machine}));
}

// A branch built from a database row starts with sensors and bearings marked as not loaded, unlike
// one made in memory, so they are read when needed.
TEST(Branch, LoadFromRowAndReloadIfChanged)
{
    FakeDb db;
    TreeItemRec row;
    row.ID = 4;
    row.Name = QStringLiteral("Pump");
    row.SortId = 3000;
    row.Type = kBranchMachine;
    row.Speed_Hz = 24.5;
    row.Speed_Factor = 2.0;
    row.Tacho_Factor = 0.5;
    row.Stopped = 1;
    row.IcoId = 6;
    row.IgnrInhBands = QStringLiteral("a;b");
    row.Modified = TimeValueToTimestamp(1000.0);
    CBranch b(&db, row);
    EXPECT_EQ(b.ID, 4);
    EXPECT_EQ(b.Name, QStringLiteral("Pump"));
    EXPECT_EQ(b.SortId, 3000);
    EXPECT_EQ(b.Type, kBranchMachine);
    EXPECT_EQ(b.Speed_Hz, 24.5);
    // The row stores the opposite flag: Stopped 1 becomes Running 0.
    EXPECT_EQ(b.Running, 0);
    EXPECT_EQ(b.IcoId, 6);
    EXPECT_EQ(b.GetIgnoredInheritedBands(), QStringLiteral("a;b"));
    EXPECT_FALSE(b.SensorsLoaded);
    EXPECT_FALSE(b.BearingsLoaded);
    EXPECT_EQ(b.GetEnableInOnline(), 1); // empty XmlParams text keeps the defaults

    // Without a readable stamp, or with an equal one, nothing is read again. Only the changed
    // stamp of 2000 against 1000 causes a single reread.
    EXPECT_FALSE(b.ReloadIfChanged()); // stamp cannot be read
    db.StoredModified[&b] = row.Modified;
    EXPECT_FALSE(b.ReloadIfChanged());
    db.StoredModified[&b] = TimeValueToTimestamp(2000.0);
    EXPECT_TRUE(b.ReloadIfChanged());
    EXPECT_EQ(db.Reread, (std::vector<CBranch*>{&b}));
}
