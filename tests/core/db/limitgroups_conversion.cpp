/*
 * Checks how a cell's ImportOldLimitPacks turns rows of Tbl_LimitGroups and Tbl_LimitLevels into
 * LimitsPack objects stored as text in the cell's own row. A test saves a cell with AddCell,
 * writes old rows for it with AddOldGroup, runs the import, and reads the result back from the
 * database with StoredPacks. The cell must be saved before the other steps, since they address it
 * by its ID. The last test calls the conversion steps directly, without a database.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/OldLimitConversion.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// Lets a test choose the value of GetKind, which decides how many of the new packs the import
// keeps.
class KindCell : public CDataCell
{
public:
    KindCell(I_Db* db, I_DB_TreeItem* parent, int kind) : CDataCell(db, parent), m_kind(kind) {}
    int GetKind() const override { return m_kind; }

private:
    int m_kind;
};

// Severity ids of the fixture: Low 1, Mid 2, High 3, Zero (severity 0) 4; 9 names none.
constexpr int kLow = 1, kMid = 2, kHigh = 3, kZero = 4, kNoSeverity = 9;

// Zone bits of a level: bit z flags zone z (0 below L3 ... 6 above H3).
constexpr int Zones(std::initializer_list<int> zones)
{
    // Zones({3}) gives 8, and Zones({0, 1, 2, 4, 5, 6}) gives 0x77, every zone but the middle one.
    int mask = 0;
    for (int z : zones)
        mask |= 1 << z;
    return mask;
}

// One row of Tbl_LimitLevels: alert is the ID of a Tbl_Severity row, not its severity, and zones
// is a mask built by Zones().
struct OldLevel
{
    int alert;
    int zones;
};

// One old group with its levels. The defaults convert to exactly one pack with limits 2 and 7 and
// alarms High, Low, High, so a test needs to change only the field it is about.
struct OldGroup
{
    // Only limits flagged here count; the other entries of values are stored but must not reach
    // the pack.
    int valid = LV_L1 | LV_H1;
    double values[6] = {-3.0, -2.0, 2.0, 7.0, 8.0, 9.0}; // L3, L2, L1, H1, H2, H3
    // Any group with a state id other than 0 is expected to give no pack; the tests use 2.
    int stateId = 0;
    int bandId = 0;
    int detectTp = 0;
    std::vector<OldLevel> levels = {{kLow, Zones({3})}, {kHigh, Zones({0, 1, 2, 4, 5, 6})}};
};

class OldLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("old.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("old"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        // The conversion compares the Severity column, not the ID. Row 4 exists but has severity
        // 0, while 9 has no row at all, which gives two separate ways for a level not to count.
        ASSERT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES "
                                               "(1, 'Low', 0, 1), (2, 'Mid', 0, 2), (3, 'High', 0, 3), "
                                               "(4, 'Zero', 0, 0);")));
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
        // Only these two old band ids can be translated to a band guid. The ids 77 and 99 used
        // further down are missing from the map on purpose.
        map = {{11, QStringLiteral("{band-1}")}, {12, QStringLiteral("{band-2}")}};
    }
    void TearDown() override
    {
        db->FreeTree();
        db->Close();
    }

    KindCell* AddCell(int kind)
    {
        // The cell is attached to root first and then saved, so that its ID is known when the old
        // rows refer to it.
        auto* cell = new KindCell(db.get(), root, kind);
        cell->Name = QStringLiteral("Cell");
        root->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // The old rows, written by SQL as an older program left them.
    int AddOldGroup(const CDataCell* cell, const OldGroup& g, const QString& name = QStringLiteral("Old"))
    {
        // The unit column holds bytes, so the unit is written as a hexadecimal blob literal.
        const QByteArray unit = UnitDesc(UR_G, 3).ToBytes().toHex();
        // LimitsValid is a blob of one byte, which is why the mask is padded to two hex digits:
        // 0x3F becomes X'3f' and 0 becomes X'00'. The name goes into the statement as it is, so
        // the tests pass plain words.
        const QString sql =
            QStringLiteral("INSERT INTO Tbl_LimitGroups(DataCellId, Name, BandId, StateId, UnitId, L3Val, L2Val, "
                           "L1Val, H1Val, H2Val, H3Val, LimitsValid, LimitGType, LimitDetectTp) "
                           "VALUES(%1, '%2', %3, %4, X'%5', %6, %7, %8, %9, %10, %11, X'%12', 1, %13);")
                .arg(cell->ID)
                .arg(name)
                .arg(g.bandId)
                .arg(g.stateId)
                .arg(QString::fromLatin1(unit))
                .arg(g.values[0])
                .arg(g.values[1])
                .arg(g.values[2])
                .arg(g.values[3])
                .arg(g.values[4])
                .arg(g.values[5])
                .arg(g.valid, 2, 16, QLatin1Char('0'))
                .arg(g.detectTp);
        EXPECT_TRUE(db->Execute(sql)) << sql.toStdString();
        // Has to be read before the level inserts below, since each of them changes the last row
        // id.
        const int groupId = static_cast<int>(db->GetLastInsertRowId());
        for (const OldLevel& l : g.levels) {
            // Gives 1 if the level covers zone z, else 0. For the mask 0x77, flag(3) is 0 and
            // flag(4) is 1.
            auto flag = [&](int z) { return (l.zones >> z) & 1; };
            EXPECT_TRUE(db->Execute(QStringLiteral("INSERT INTO Tbl_LimitLevels(LimitGroupId, AlertType, "
                                                   "L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up) "
                                                   "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9);")
                                        .arg(groupId)
                                        .arg(l.alert)
                                        .arg(flag(0))
                                        .arg(flag(1))
                                        .arg(flag(2))
                                        .arg(flag(3))
                                        .arg(flag(4))
                                        .arg(flag(5))
                                        .arg(flag(6))));
        }
        return groupId;
    }
    // The packs as stored in the cell's row.
    std::vector<const LimitsPack*> StoredPacks(const CDataCell* cell)
    {
        // Reads the column from the table instead of asking the cell, so a pack that exists only
        // in memory is not counted.
        QString text;
        const std::int32_t id = cell->ID;
        EXPECT_TRUE(db->SelectOne(QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = ?;"), {text}, {id}));
        // The returned pointers refer to packs owned by stored. The next call replaces that
        // object, so earlier results must not be used after it.
        stored = std::make_unique<LimPackVect>();
        stored->FromText(text);
        std::vector<const LimitsPack*> packs;
        for (const LimitsPack* p : stored->limVect)
            packs.push_back(p);
        return packs;
    }
    static std::vector<double> Limits(const LimitsPack* p)
    {
        std::vector<double> v;
        for (const SDS_DOUBLE* d : p->limits)
            v.push_back(d->dVal);
        return v;
    }
    static std::vector<int> Alarms(const LimitsPack* p)
    {
        std::vector<int> v;
        for (const SDS_INT* i : p->alarmId)
            v.push_back(i->iVal);
        return v;
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    OldBandIdMap map;
    // Keeps the packs behind the last result of StoredPacks alive.
    std::unique_ptr<LimPackVect> stored;
};

TEST_F(OldLimits, GroupBecomesPackOrNothing)
{
    // A pack with n limits has n + 1 alarms, one for each range between neighbouring limits and
    // one beyond each end.
    struct Case
    {
        const char* what;
        OldGroup group;
        std::vector<double> limits; // empty: no pack
        std::vector<int> alarms;
    };
    OldGroup zeroSeverity;
    // With L1 and H1 valid, the ranges are zones 0 to 2, zone 3 and zones 4 to 6. The first has
    // only a level of severity 0, and one range without a usable alarm is enough to drop the whole
    // group.
    zeroSeverity.levels = {{kLow, Zones({3})}, {kZero, Zones({0, 1, 2})}, {kHigh, Zones({4, 5, 6})}};
    OldGroup gap;
    gap.levels = {{kHigh, Zones({0, 1, 2, 4, 5, 6})}}; // zone 3 flagged by none
    OldGroup unknownAlert;
    unknownAlert.levels = {{kLow, Zones({3})}, {kNoSeverity, Zones({0, 1, 2, 4, 5, 6})}};
    OldGroup ofState;
    ofState.stateId = 2;
    OldGroup noLimits;
    noLimits.valid = 0;
    OldGroup noLevels;
    noLevels.levels = {};
    OldGroup outer; // L3 and H3 only: zones 0, 1..5 and 6
    outer.valid = LV_L3 | LV_H3;
    // The middle range merges zones 1 to 5, where only Mid applies. Zone 6 is flagged by Mid, Low
    // and High, and High wins although it is neither the first level nor the only one.
    outer.levels = {{kMid, Zones({0, 1, 2, 3, 4, 5, 6})}, {kLow, Zones({6})}, {kHigh, Zones({6})}};
    OldGroup oneLimit;
    oneLimit.valid = LV_H2;
    // H2 alone splits the zones into 0 to 4 and 5 to 6. Mid flags only zone 0, but that is part of
    // the lower range, so Mid beats Low for the whole of it.
    oneLimit.levels = {{kLow, Zones({0, 1, 2, 3, 4})}, {kHigh, Zones({5, 6})}, {kMid, Zones({0})}};
    OldGroup six;
    six.valid = 0x3F;
    // With all six limits valid every zone is a range of its own, so the seven alarms follow the
    // zones one by one.
    six.levels = {{kLow, Zones({3})}, {kMid, Zones({2, 4})}, {kHigh, Zones({0, 1, 5, 6})}};

    const std::vector<Case> cases = {
        {"two limits", OldGroup(), {2.0, 7.0}, {kHigh, kLow, kHigh}},
        {"range only of severity 0", zeroSeverity, {}, {}},
        {"range without level", gap, {}, {}},
        {"range only of an unknown alert", unknownAlert, {}, {}},
        {"group of a cell state", ofState, {}, {}},
        {"no valid limit", noLimits, {}, {}},
        {"no levels", noLevels, {}, {}},
        {"merged zones, most severe wins", outer, {-3.0, 9.0}, {kMid, kMid, kHigh}},
        {"one limit", oneLimit, {8.0}, {kMid, kHigh}},
        {"six limits", six, {-3.0, -2.0, 2.0, 7.0, 8.0, 9.0}, {kHigh, kHigh, kMid, kLow, kMid, kHigh, kHigh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cell for each case keeps the groups of earlier cases out of the result.
        KindCell* cell = AddCell(DCK_Time);
        AddOldGroup(cell, c.group);
        // A group that gives no pack is no failure: the import returns true for every case.
        ASSERT_TRUE(cell->ImportOldLimitPacks(&map));
        const std::vector<const LimitsPack*> packs = StoredPacks(cell);
        // The packs in memory and those in the row must agree in number.
        ASSERT_EQ(cell->GetLimits()->limVect.GetCount(), int(packs.size()));
        if (c.limits.empty()) {
            EXPECT_TRUE(packs.empty());
            continue;
        }
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(Limits(packs[0]), c.limits);
        EXPECT_EQ(Alarms(packs[0]), c.alarms);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(OldLimits, PackTakesNameBandUnitAndDetector)
{
    struct Case
    {
        int detectTp;
        int bandId;
        int expectedDetector;
        const char* expectedBand;
    };
    // Old detector values 1 and 4 become 2, 2 and 5 become 3, and 0 and 3 become 1. A band id that
    // is not in the map, such as 77 or 0, leaves the band guid empty but does not cost the pack.
    const std::vector<Case> cases = {
        {1, 11, 2, "{band-1}"}, {4, 12, 2, "{band-2}"}, {2, 11, 3, "{band-1}"},
        {5, 77, 3, ""},         {0, 0, 1, ""},          {3, 11, 1, "{band-1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detectTp);
        KindCell* cell = AddCell(DCK_Time);
        OldGroup g;
        g.detectTp = c.detectTp;
        g.bandId = c.bandId;
        AddOldGroup(cell, g, QStringLiteral("Bearing"));
        ASSERT_TRUE(cell->ImportOldLimitPacks(&map));
        const auto packs = StoredPacks(cell);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0]->name, QStringLiteral("Bearing"));
        EXPECT_EQ(packs[0]->bandGuid, QLatin1String(c.expectedBand));
        EXPECT_EQ(packs[0]->detectTp, c.expectedDetector);
        EXPECT_TRUE(packs[0]->unit.IsEqual(UnitDesc(UR_G, 3)));
        // The old rows have no guid, so the import has to supply one.
        EXPECT_FALSE(packs[0]->guid.isEmpty());
        EXPECT_TRUE(packs[0]->stateGuid.isEmpty());
        EXPECT_EQ(packs[0]->ignore, 0);
    }
}

TEST_F(OldLimits, CellKindPrunesNewPacks)
{
    // Static: only the pack of the lowest group id.
    KindCell* stat = AddCell(DCK_Wideband);
    OldGroup g;
    // values[2] is L1, which is valid by default, so the first pack has the lower limit 1 and the
    // later two have 1.5.
    g.values[2] = 1.0;
    const int first = AddOldGroup(stat, g, QStringLiteral("first"));
    g.values[2] = 1.5;
    AddOldGroup(stat, g, QStringLiteral("second"));
    AddOldGroup(stat, g, QStringLiteral("third"));
    ASSERT_GT(first, 0);
    ASSERT_TRUE(stat->ImportOldLimitPacks(&map));
    auto packs = StoredPacks(stat);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->name, QStringLiteral("first"));

    // Spectrum: packs on a known band only, the first per band.
    KindCell* spectrum = AddCell(DCK_Spec);
    OldGroup onBand;
    // This group has the lowest id of the cell, so keeping the first pack regardless of its band
    // would give the wrong name below.
    onBand.bandId = 99; // not in the map
    AddOldGroup(spectrum, onBand, QStringLiteral("unknown band"));
    onBand.bandId = 11;
    AddOldGroup(spectrum, onBand, QStringLiteral("b1 first"));
    AddOldGroup(spectrum, onBand, QStringLiteral("b1 second"));
    ASSERT_TRUE(spectrum->ImportOldLimitPacks(&map));
    packs = StoredPacks(spectrum);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->name, QStringLiteral("b1 first"));

    // Other kinds keep every new pack, in group order.
    KindCell* time = AddCell(DCK_Time);
    // onBand still carries band 11. Two groups on one band shrink to a single pack for the
    // spectrum cell, but both stay here.
    AddOldGroup(time, onBand, QStringLiteral("x"));
    AddOldGroup(time, onBand, QStringLiteral("y"));
    ASSERT_TRUE(time->ImportOldLimitPacks(&map));
    packs = StoredPacks(time);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->name, QStringLiteral("x"));
    EXPECT_EQ(packs[1]->name, QStringLiteral("y"));
    // Packs made in one import must still be told apart by their guids.
    EXPECT_NE(packs[0]->guid, packs[1]->guid);
}

TEST_F(OldLimits, PacksOfTheCellStayBeforeNewOnesLessEmptyOnes)
{
    KindCell* cell = AddCell(DCK_Time);
    std::vector<std::unique_ptr<LimitsPack>> own;
    own.push_back(std::make_unique<LimitsPack>());
    own.back()->name = QStringLiteral("empty");
    own.push_back(std::make_unique<LimitsPack>());
    own.back()->name = QStringLiteral("own");
    // One alarm and no limit is enough for a pack to count as not empty; the pack before it has
    // neither and is dropped.
    own.back()->alarmId.Add(new SDS_INT(kMid));
    cell->SetLimitPacks(std::move(own));
    ASSERT_TRUE(cell->SaveToDb());

    // Even without old groups the import rewrites the cell's packs, which removes the empty one
    // from the row.
    ASSERT_TRUE(cell->ImportOldLimitPacks(&map)); // no old groups yet
    auto packs = StoredPacks(cell);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->name, QStringLiteral("own"));

    AddOldGroup(cell, OldGroup(), QStringLiteral("old"));
    ASSERT_TRUE(cell->ImportOldLimitPacks(&map));
    packs = StoredPacks(cell);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->name, QStringLiteral("own"));
    EXPECT_EQ(packs[1]->name, QStringLiteral("old"));
    // The old rows are only read.
    std::int32_t rows = 0;
    ASSERT_TRUE(db->SelectOne(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels;"), {rows}));
    // The default group has two levels, and both are still there after the import.
    EXPECT_EQ(rows, 2);
}

TEST_F(OldLimits, FailedStepGivesFalse)
{
    KindCell* cell = AddCell(DCK_Time);
    AddOldGroup(cell, OldGroup(), QStringLiteral("kept"));
    // Without a band map the import fails even though the group has no band.
    EXPECT_FALSE(cell->ImportOldLimitPacks(nullptr));
    KindCell orphan(nullptr, nullptr, DCK_Time);
    EXPECT_FALSE(orphan.ImportOldLimitPacks(&map));

    // The cell's row cannot be written: false, and the packs in memory stay.
    ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TRIGGER refuse_cell BEFORE UPDATE ON Tbl_Cell "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    // Taken before the refused update. The trigger aborts the write of the cell's row, and neither
    // the memory nor the row may then show a new pack.
    const QString before = cell->GetLimits()->ToText();
    EXPECT_FALSE(cell->ImportOldLimitPacks(&map));
    EXPECT_EQ(cell->GetLimits()->ToText(), before);
    EXPECT_TRUE(StoredPacks(cell).empty());
    // Removed again, so that the next false can come only from the missing levels table.
    ASSERT_TRUE(db->Execute(QStringLiteral("DROP TRIGGER refuse_cell;")));

    // The levels cannot be read: the other steps run, the result is false.
    ASSERT_TRUE(db->Execute(QStringLiteral("ALTER TABLE Tbl_LimitLevels RENAME TO Old_Levels;")));
    EXPECT_FALSE(cell->ImportOldLimitPacks(&map));
    EXPECT_TRUE(StoredPacks(cell).empty());

    // The groups cannot be read.
    ASSERT_TRUE(db->Execute(QStringLiteral("ALTER TABLE Tbl_LimitGroups RENAME TO Old_Groups;")));
    EXPECT_FALSE(cell->ImportOldLimitPacks(&map));
}

// The steps are called on plain records here. The first number of each pair is the position of the
// limit from L3 = 0 to H3 = 5, so L2, H1 and H3 give 1, 3 and 5.
TEST(OldLimitSteps, ValidLimitsAndMissingArguments)
{
    LimitGroupRec g;
    g.L3Val = 1;
    g.L2Val = 2;
    g.L1Val = 3;
    g.H1Val = 4;
    g.H2Val = 5;
    g.H3Val = 6;
    g.LimitsValid = LV_L2 | LV_H1 | LV_H3;
    std::vector<std::pair<int32_t, double>> valid;
    ASSERT_TRUE(GetValidLimitLevels(&g, valid));
    EXPECT_EQ(valid, (std::vector<std::pair<int32_t, double>>{{1, 2.0}, {3, 4.0}, {5, 6.0}}));
    EXPECT_FALSE(GetValidLimitLevels(nullptr, valid));

    // Preset to a value that is neither the expected -1 nor 0, to show that a failed search
    // overwrites it.
    int32_t alarm = 5;
    const std::vector<LimitLevelRec> levels(1);
    EXPECT_FALSE(MostSevereZoneAlert(nullptr, &g, &levels, 0, 6, alarm));
    EXPECT_EQ(alarm, -1);
    ISDItemVect<SDS_DOUBLE> limits;
    ISDItemVect<SDS_INT> alarms;
    EXPECT_FALSE(ConvertLimitGroup(nullptr, &g, &levels, &limits, &alarms));
    EXPECT_EQ(limits.GetCount(), 0);
}

} // namespace
