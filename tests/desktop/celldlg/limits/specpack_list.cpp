// The working packs of a spectrum cell's limit page on a database file.

#include "celldlg/limits/SpecPackList.h"

#include "desktop/celldlg/CellDlgFixture.h"
#include "celldlg/limits/LimitPackHelpers.h"
#include "desktop/celldlg/limits/LimitsTestKit.h"

#include "model/CellAlarms.h"
#include "model/LimitsPack.h"

using limitstest::Ids;
using limitstest::Limits;
using limitstest::Pack;

namespace {

// Checks the list of working packs behind the spectrum page without a window. Load copies the
// cell's packs, sorted and converted to the display unit; the tests change these copies and Apply
// hands them back. If nothing was changed, Apply returns false and leaves the cell's packs alone,
// so merely opening a page cannot convert stored limits. Adding, deleting and choosing units are
// tested on the list alone.
const UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);
const UnitDesc kInPerS(UR_InchPerSec, UP_None);

class SpecPackListTest : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        CellDlgFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        cell = AddCell(point1D, DCK_Spec, "spectrum");
        ASSERT_NE(cell, nullptr);
    }
    // Gives the cell its packs and saves it. A failed ASSERT here ends only this helper, not the
    // calling test.
    void Give(std::vector<std::unique_ptr<LimitsPack>> packs)
    {
        cell->SetLimitPacks(std::move(packs));
        ASSERT_TRUE(cell->SaveToDb());
    }
    std::vector<QString> Names(const CSpecPackList& list) const
    {
        std::vector<QString> names;
        for (const auto& pack : list.Packs())
            names.push_back(pack->name);
        return names;
    }
    // The cell's own packs in their stored order, with the ignored ones; the list under test holds
    // separate copies.
    std::vector<LimitsPack*> CellPacks() const
    {
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, true);
        return packs;
    }

    CDataCell* cell = nullptr;
};

} // namespace

TEST_F(SpecPackListTest, LoadsIgnoredPacksSortedByCodeUnits)
{
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("beta", {1.0}, {1, 2}));
    packs.push_back(Pack("alpha", {2.0}, {1, 2}, kMmPerS, 1));
    packs.push_back(Pack("Alpha", {3.0}, {1, 2}));
    Give(std::move(packs));
    CSpecPackList list;
    list.Load(cell, nullptr);
    // Capitals come before small letters in code unit order (A is 65, a is 97), so "Alpha" and
    // "alpha" are apart and in a fixed order in any locale.
    EXPECT_EQ(Names(list), (std::vector<QString>{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(list.PackAt(1)->ignore, 1);
    // Copies: the cell's own packs stay where they are.
    EXPECT_NE(list.PackAt(0), CellPacks()[2]);
}

TEST_F(SpecPackListTest, OpenAndOkOnAPackInAnotherUnitIsNoChange)
{
    // A value with many digits, which would hardly survive conversion or rounding unnoticed.
    const double stored = 0.123456789;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("b", {stored, 1.0}, {1, 2, 4}, kInPerS));
    packs.push_back(Pack("a", {2.0}, {1, 3}, kMmPerS));
    Give(std::move(packs));
    CSpecPackList list;
    list.Load(cell, &kMmPerS);
    // Shown in the display unit ...
    EXPECT_TRUE(list.PackAt(1)->unit.IsEqual(kMmPerS));
    // After sorting, "b" is at index 1, and its limit of 1 inch per second is shown as 25.4 mm/s.
    EXPECT_DOUBLE_EQ(Limits(*list.PackAt(1))[1], 25.4);
    // ... but handed back untouched: nothing changes, nothing is evaluated again.
    EXPECT_FALSE(list.Apply(cell));
    const std::vector<LimitsPack*> now = CellPacks();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_TRUE(now[0]->unit.IsEqual(kInPerS));
    // Compared exactly, not nearly: the stored number itself must still be there. "b" is first
    // again because the cell keeps its own order.
    EXPECT_EQ(Limits(*now[0])[0], stored);
}

TEST_F(SpecPackListTest, AChangedPackIsStoredInTheShownUnit)
{
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("b", {1.0}, {1, 2}, kInPerS));
    packs.push_back(Pack("a", {2.0}, {1, 3}, kMmPerS));
    Give(std::move(packs));
    CSpecPackList list;
    list.Load(cell, &kMmPerS);
    // One severity id in "b" is the only change, yet Apply then stores the whole list: sorted, and
    // with 25.4 mm/s in place of 1 inch per second.
    list.PackAt(1)->alarmId.GetAt(1)->iVal = 4;
    EXPECT_TRUE(list.Apply(cell));
    const std::vector<LimitsPack*> now = CellPacks();
    ASSERT_EQ(now.size(), 2u);
    // The list order: sorted by name.
    EXPECT_EQ(now[0]->name, "a");
    EXPECT_TRUE(now[0]->unit.IsEqual(kMmPerS));
    EXPECT_EQ(Limits(*now[0]), (std::vector<double>{2.0}));
    EXPECT_EQ(now[1]->name, "b");
    EXPECT_TRUE(now[1]->unit.IsEqual(kMmPerS));
    EXPECT_DOUBLE_EQ(Limits(*now[1])[0], 25.4);
    EXPECT_EQ(Ids(*now[1]), (std::vector<int>{1, 4}));
    // Apply has handed the packs over to the cell, so the list is empty and must be loaded again
    // before further use.
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(SpecPackListTest, AddAfterTheSelectionFromFreeBands)
{
    struct Row
    {
        int firstSelected;
        int position;
    };
    // A new pack goes right after the first selected one: 0 gives 1, and 2, the last of three,
    // gives 3, the end. With no selection (-1) or an index outside the list (7) it goes to the
    // front.
    const Row rows[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {7, 0}};
    for (const Row& row : rows) {
        CSpecPackList list;
        list.SetBands({{"B1", "g1"}, {"B2", "g2"}, {"B3", "g3"}, {"B4", "g4"}, {"B5", "g5"}});
        ASSERT_TRUE(list.AddPack({"B1", "g1"}, 0, kMmPerS, 7, 1));
        ASSERT_TRUE(list.AddPack({"B2", "g2"}, 1, kMmPerS, 7, 1));
        ASSERT_TRUE(list.AddPack({"B3", "g3"}, 2, kMmPerS, 7, 1));
        const int at = list.InsertPosition(row.firstSelected);
        EXPECT_EQ(at, row.position) << row.firstSelected;
        // B1 to B3 are taken, so the first free band is B4. The 7 becomes its only severity id and
        // the 3 its detector.
        LimitsPack* made = list.AddPack(list.FreeBands().front(), at, kMmPerS, 7, 3);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(list.PackAt(row.position), made);
        EXPECT_EQ(made->name, "B4");
        EXPECT_EQ(made->bandGuid, "g4");
        EXPECT_TRUE(Limits(*made).empty());
        EXPECT_EQ(Ids(*made), (std::vector<int>{7}));
        EXPECT_EQ(made->detectTp, 3);
        EXPECT_EQ(made->ignore, 0);
        EXPECT_TRUE(made->unit.IsEqual(kMmPerS));
        EXPECT_TRUE(list.CanAdd());
        // Takes B5, the last free band; from here on adding is no longer possible.
        list.AddPack(list.FreeBands().front(), 0, kMmPerS, 7, 1);
        EXPECT_FALSE(list.CanAdd());
        EXPECT_TRUE(list.FreeBands().empty());
    }
}

TEST_F(SpecPackListTest, DeletingAndRenaming)
{
    std::vector<std::unique_ptr<LimitsPack>> packs;
    for (const char* name : {"a", "b", "c"}) {
        auto pack = Pack(name, {1.0}, {1, 2});
        pack->bandGuid = QStringLiteral("g") + QLatin1String(name);
        packs.push_back(std::move(pack));
    }
    Give(std::move(packs));
    CSpecPackList list;
    list.Load(cell, nullptr);
    // Only the guid gb is known now. The other two packs find no band and keep their names.
    list.SetBands({{"Renamed", "gb"}});
    list.RefreshNames();
    // Renaming does not sort again: "Renamed" would come before "a" but stays in its place.
    EXPECT_EQ(Names(list), (std::vector<QString>{"a", "Renamed", "c"}));
    // The result is the index to select next. Without "c" it is 1, the new last pack; without "a"
    // it is 0, where "Renamed" has moved up; with the list empty it is -1.
    EXPECT_EQ(list.DeletePacks({2}), 1);
    EXPECT_EQ(list.DeletePacks({0}), 0);
    EXPECT_EQ(list.DeletePacks({0}), -1);
    // Every pack deleted: the cell is left without packs, a change.
    EXPECT_TRUE(list.Apply(cell));
    EXPECT_TRUE(CellPacks().empty());
}

TEST_F(SpecPackListTest, AUnitOutsideTheQuantityBecomesItsFirstUnit)
{
    auto pack = Pack("p", {4.0}, {1, 2}, UnitDesc(UR_G, UP_None));
    // The pack is in g, which is no velocity unit, so the first unit of the list is selected and
    // also written into the pack.
    CSpecPackList::UnitChoice velocity = CSpecPackList::ChooseUnit(*pack, 3);
    ASSERT_FALSE(velocity.units.empty());
    EXPECT_EQ(velocity.selected, 0);
    EXPECT_TRUE(pack->unit.IsEqual(velocity.units.front()));
    // The values keep their numbers.
    EXPECT_EQ(Limits(*pack), (std::vector<double>{4.0}));
    // The last unit does belong to the quantity, so the second call must find it and select its
    // index instead of going back to 0.
    pack->unit = velocity.units.back();
    CSpecPackList::UnitChoice again = CSpecPackList::ChooseUnit(*pack, 3);
    EXPECT_EQ(again.selected, int(again.units.size()) - 1);
}
