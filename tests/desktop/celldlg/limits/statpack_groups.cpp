// Pack groups of the static-limits page and their apply passes, on a database file.

#include "celldlg/limits/StatPackGroups.h"

#include "desktop/celldlg/CellDlgFixture.h"
#include "celldlg/limits/LimitPackHelpers.h"
#include "desktop/celldlg/limits/LimitsTestKit.h"

#include "model/CellAlarms.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/StatValue.h"
#include "settings/StrCommon.h"

using limitstest::Ids;
using limitstest::Limits;
using limitstest::Pack;

namespace {

// One inch per second is 25.4 mm/s, so the same velocity has a different number in each unit and
// an unwanted conversion shows up in the stored limit.
const UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);
const UnitDesc kInPerS(UR_InchPerSec, UP_None);

// The tests start from two saved wideband cells under one point, without packs or stored values. A
// test gives them packs, builds the groups, edits the one editable pack, applies, and then reads
// the cells again.
class StatPackGroupsTest : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        CellDlgFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        // The default pack test expects this id as its only alarm. The other tests write the
        // literal ids 1 to 4.
        first = db->Severities.front().ID;
        a = AddCell(point1D, DCK_Wideband, "a");
        b = AddCell(point1D, DCK_Wideband, "b");
        ASSERT_TRUE(a && b);
    }
    // Replaces the cell's whole pack list, so an empty vector takes all its packs away. The cell
    // takes over the packs, and a caller that still needs one has to look it up through PacksOf.
    void Give(CDataCell* cell, std::vector<std::unique_ptr<LimitsPack>> packs)
    {
        cell->SetLimitPacks(std::move(packs));
        ASSERT_TRUE(cell->SaveToDb());
    }
    // A braced list would have to copy its elements, which unique_ptr forbids, so the pack is
    // moved in.
    static std::vector<std::unique_ptr<LimitsPack>> One(std::unique_ptr<LimitsPack> pack)
    {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        return packs;
    }
    static std::vector<LimitsPack*> PacksOf(const CDataCell* cell)
    {
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, true);
        return packs;
    }
    // A single value is enough for the cell to count as having stored data, and the result of
    // Apply depends on that.
    void StoreOneValue(CDataCell* cell)
    {
        StatValue value;
        value.SetTimeValue(1000.0);
        value.Value = 1.0;
        int count = 1;
        ASSERT_TRUE(db->SaveStatValues(cell, &value, count, nullptr, 0.0, 100.0));
    }

    int first = 0;
    CDataCell* a = nullptr;
    CDataCell* b = nullptr;
};

} // namespace

TEST_F(StatPackGroupsTest, IdenticalPacksAreEditedTogetherUnderTheirOwnGuids)
{
    auto pa = Pack("L", {2.0, 5.0}, {1, 2, 4}, kMmPerS);
    pa->guid = "ga";
    auto pb = Pack("L", {2.0, 5.0}, {1, 2, 4}, kMmPerS);
    pb->guid = "gb";
    Give(a, One(std::move(pa)));
    Give(b, One(std::move(pb)));
    CStatPackGroups groups;
    groups.Build({a, b}, nullptr);
    ASSERT_EQ(groups.Groups().size(), 1u);
    EXPECT_TRUE(groups.Groups().front()->identical);
    LimitsPack* edited = groups.EditablePack();
    ASSERT_NE(edited, nullptr);
    // Two limits separate three ranges, hence three ids. Changing the middle one turns 1, 2, 4
    // into 1, 3, 4 in both cells.
    edited->alarmId.GetAt(1)->iVal = 3;
    // The result tells whether an evaluation is needed, not whether something was written: it is
    // false here although both packs change.
    EXPECT_FALSE(groups.Apply()); // neither cell has stored data
    // The edit goes into each cell's own pack, so the shared content must arrive without one
    // cell's guid spreading to the other.
    for (auto [cell, guid] : {std::pair{a, "ga"}, std::pair{b, "gb"}}) {
        const std::vector<LimitsPack*> packs = PacksOf(cell);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0]->guid, guid);
        EXPECT_EQ(Ids(*packs[0]), (std::vector<int>{1, 3, 4}));
    }
}

TEST_F(StatPackGroupsTest, AnUntouchedPackShownInAnotherUnitIsNotWritten)
{
    const double stored = 0.1234567891;
    Give(a, One(Pack("L", {stored}, {1, 2}, kInPerS)));
    // With stored data a written change would ask for an evaluation, so the false from Apply below
    // really means that nothing was written.
    StoreOneValue(a);
    CStatPackGroups groups;
    groups.Build({a}, &kMmPerS);
    ASSERT_NE(groups.EditablePack(), nullptr);
    EXPECT_TRUE(groups.EditablePack()->unit.IsEqual(kMmPerS));
    EXPECT_FALSE(groups.Apply());
    EXPECT_TRUE(PacksOf(a)[0]->unit.IsEqual(kInPerS));
    // The comparison is exact. A trip from in/s to mm/s and back could change the last digits, so
    // the stored number must not have made it.
    EXPECT_EQ(Limits(*PacksOf(a)[0])[0], stored);
}

TEST_F(StatPackGroupsTest, DifferentPacksNeedNewLimits)
{
    struct Row
    {
        const char* what;
        bool bHasPack;
        double bValue;
        QString bName;
        size_t groupCount;
        bool bKeepsGuid; // b was a member of the first group already
    };
    // With equal names and limits 2 and 9 the cells share one group that is not identical. The
    // name M opens a second group, and a cell without a pack adds no group.
    const Row rows[] = {
        {"same name, one value differs", true, 9.0, "L", 1, true},
        {"other name", true, 2.0, "M", 2, false},
        {"one cell without pack", false, 0.0, "", 1, false},
    };
    for (const Row& row : rows) {
        auto pa = Pack("L", {2.0}, {1, 4}, kMmPerS);
        pa->guid = "ga";
        Give(a, One(std::move(pa)));
        if (row.bHasPack) {
            auto pb = Pack(row.bName, {row.bValue}, {1, 4}, kMmPerS);
            pb->guid = "gb";
            Give(b, One(std::move(pb)));
        } else {
            // The cells live through all rows, so b would otherwise still hold the pack from the
            // row before.
            Give(b, {});
        }
        CStatPackGroups groups;
        groups.Build({a, b}, nullptr);
        EXPECT_EQ(groups.Groups().size(), row.groupCount) << row.what;
        EXPECT_EQ(groups.EditablePack(), nullptr) << row.what;
        // Nothing is written for packs that are not editable.
        EXPECT_FALSE(groups.Apply()) << row.what;
        EXPECT_EQ(PacksOf(b).size(), row.bHasPack ? 1u : 0u) << row.what;

        // The first group wins: a's limit of 2.0 goes to both cells, whatever b had before.
        ASSERT_TRUE(groups.IncludeToAll());
        ASSERT_NE(groups.EditablePack(), nullptr) << row.what;
        groups.Apply();
        const std::vector<LimitsPack*> packsA = PacksOf(a);
        const std::vector<LimitsPack*> packsB = PacksOf(b);
        ASSERT_EQ(packsA.size(), 1u) << row.what;
        ASSERT_EQ(packsB.size(), 1u) << row.what;
        EXPECT_EQ(packsA[0]->guid, "ga") << row.what;
        // Comparing the two truth values checks both directions: b keeps "gb" in the first row and
        // must have another guid in the other two.
        EXPECT_EQ(packsB[0]->guid == "gb", row.bKeepsGuid) << row.what;
        EXPECT_NE(packsB[0]->guid, "ga") << row.what;
        EXPECT_TRUE(IsSameLimitsPack(packsA[0], packsB[0])) << row.what;
        EXPECT_EQ(Limits(*packsB[0]), (std::vector<double>{2.0})) << row.what;
    }
}

TEST_F(StatPackGroupsTest, DefaultGroupIsWrittenSwitchedOff)
{
    // Only b gets data, so the evaluation that Apply asks for below comes from b alone.
    StoreOneValue(b);
    CStatPackGroups groups;
    groups.Build({a, b}, nullptr);
    ASSERT_TRUE(groups.Groups().empty());
    ASSERT_TRUE(groups.MakeDefaultGroup(2));
    LimitsPack* pack = groups.EditablePack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->name, g_strCommon.Default);
    EXPECT_EQ(pack->ignore, 1);
    EXPECT_EQ(pack->detectTp, 2);
    EXPECT_TRUE(Limits(*pack).empty());
    // No limits leave a single range, which needs exactly one id.
    EXPECT_EQ(Ids(*pack), (std::vector<int>{first}));
    // b has stored data: its new pack asks for an evaluation.
    EXPECT_TRUE(groups.Apply());
    ASSERT_EQ(PacksOf(a).size(), 1u);
    ASSERT_EQ(PacksOf(b).size(), 1u);
    EXPECT_NE(PacksOf(a)[0]->guid, PacksOf(b)[0]->guid);
    EXPECT_EQ(PacksOf(a)[0]->ignore, 1);

    // A database without levels gets no default group.
    db->Severities.clear();
    // The loaded list is already empty. The table is emptied as well, so that reading it again
    // cannot bring the levels back.
    ASSERT_TRUE(db->Execute(QStringLiteral("DELETE FROM Tbl_Severity")));
    CStatPackGroups none;
    // Removes the default pack applied above, so that Build finds no pack and only the lack of
    // levels can refuse the group.
    Give(a, {});
    none.Build({a}, nullptr);
    EXPECT_FALSE(none.MakeDefaultGroup(1));
}

TEST_F(StatPackGroupsTest, PacksAfterTheFirstAreKept)
{
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("shown", {2.0}, {1, 2}, kMmPerS));
    packs.push_back(Pack("second", {7.0}, {1, 4}, kMmPerS));
    Give(a, std::move(packs));
    auto other = Pack("other", {3.0}, {1, 3}, kMmPerS);
    Give(b, One(std::move(other)));

    // Edited alone: only the shown pack changes.
    CStatPackGroups alone;
    alone.Build({a}, nullptr);
    // The group holds just the first pack of the cell, so this edit turns 2.0 into 2.5 in "shown"
    // and has no path to "second".
    alone.EditablePack()->limits.GetAt(0)->dVal = 2.5;
    alone.Apply();
    std::vector<LimitsPack*> now = PacksOf(a);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0]->name, "shown");
    EXPECT_EQ(Limits(*now[0]), (std::vector<double>{2.5}));
    EXPECT_EQ(now[1]->name, "second");

    // New Limits from b's pack: a's shown pack gives way, its second stays.
    CStatPackGroups both;
    // The order of the cells matters: b comes first, so its pack is the source for IncludeToAll
    // and a is the receiver.
    both.Build({b, a}, nullptr);
    ASSERT_TRUE(both.IncludeToAll());
    both.Apply();
    // The list is fetched again because Apply may have replaced the packs the old pointers refer
    // to.
    now = PacksOf(a);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0]->name, "other");
    EXPECT_EQ(now[1]->name, "second");
}
