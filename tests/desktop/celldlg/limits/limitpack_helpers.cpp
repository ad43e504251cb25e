// Comparing, making and converting limit packs, and the quantity list.

#include "celldlg/limits/LimitPackHelpers.h"

#include "desktop/celldlg/limits/LimitsTestKit.h"
#include "settings/StrCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using limitstest::Ids;
using limitstest::Limits;
using limitstest::Pack;

TEST(IsSameLimitsPack, ComparesEveryFieldButTheGuid)
{
    struct Row
    {
        const char* change;
        std::function<void(LimitsPack&)> apply;
        bool same;
    };
    // Each row changes one thing in the second pack. nextafter(2.0, 3.0) is the very next double
    // above 2, so limits have to be compared without a tolerance.
    const Row rows[] = {
        {"nothing", [](LimitsPack&) {}, true},
        {"guid only", [](LimitsPack& p) { p.guid = "other"; }, true},
        {"name", [](LimitsPack& p) { p.name = "other"; }, false},
        {"name case", [](LimitsPack& p) { p.name = "PACK"; }, false},
        {"band guid", [](LimitsPack& p) { p.bandGuid = "b"; }, false},
        {"state guid", [](LimitsPack& p) { p.stateGuid = "s"; }, false},
        {"unit prefix", [](LimitsPack& p) { p.unit.prefix = UP_None; }, false},
        {"detector", [](LimitsPack& p) { p.detectTp = 3; }, false},
        {"ignore", [](LimitsPack& p) { p.ignore = 1; }, false},
        {"one alarm id", [](LimitsPack& p) { p.alarmId.GetAt(1)->iVal = 14; }, false},
        {"last bit of a limit", [](LimitsPack& p) { p.limits.GetAt(0)->dVal = std::nextafter(2.0, 3.0); }, false},
        {"one limit fewer", [](LimitsPack& p) { p.limits.Clear(); p.limits.Add(new SDS_DOUBLE(2.0)); }, false},
        {"one id more", [](LimitsPack& p) { p.alarmId.Add(new SDS_INT(11)); }, false},
    };
    for (const Row& row : rows) {
        // Both packs come from the same arguments and so start with the same guid as well; the
        // guid row then has to make it differ.
        auto a = Pack("pack", {2.0, 5.0}, {11, 12, 14});
        auto b = Pack("pack", {2.0, 5.0}, {11, 12, 14});
        row.apply(*b);
        EXPECT_EQ(IsSameLimitsPack(a.get(), b.get()), row.same) << row.change;
        // The order of the packs must not matter. This catches a comparison that walks through
        // only the first pack's lists and misses an extra entry in the second.
        EXPECT_EQ(IsSameLimitsPack(b.get(), a.get()), row.same) << row.change;
    }
}

TEST(IsSameLimitsPack, NullPacksAndNotANumber)
{
    auto pack = Pack("p", {1.0}, {11, 12});
    // Has the same name, ids and unit as the other pack, so only the value can make them differ.
    auto nan = Pack("p", {std::numeric_limits<double>::quiet_NaN()}, {11, 12});
    struct Row
    {
        const LimitsPack* a;
        const LimitsPack* b;
        bool same;
    };
    // Two null pointers count as the same, one alone does not. Because of the NaN row, the
    // function must not answer true just because both pointers are equal.
    const Row rows[] = {
        {nullptr, nullptr, true},
        {pack.get(), nullptr, false},
        {nullptr, pack.get(), false},
        {pack.get(), pack.get(), true},
        // A value that is not a number equals nothing, itself neither.
        {nan.get(), nan.get(), false},
        {nan.get(), pack.get(), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsSameLimitsPack(row.a, row.b), row.same);
}

TEST(MakeLimitsPack, NeedsOneAlarmIdMoreThanValuesAndAnEmptyPointer)
{
    struct Row
    {
        std::vector<double> values;
        std::vector<int> ids;
        bool made;
    };
    // Values are borders between levels, so n values need n + 1 ids: none needs 1, and two need 3.
    // One id too few and one too many are both refused.
    const Row rows[] = {
        {{}, {11}, true},
        {{1.0, 2.0}, {11, 12, 13}, true},
        {{1.0, 2.0}, {11, 12}, false},
        {{}, {}, false},
        {{1.0}, {11, 12, 13}, false},
    };
    for (const Row& row : rows) {
        LimitsPackDesc desc;
        desc.name = "n";
        desc.bandGuid = "band";
        desc.unit = UnitDesc(UR_G, UP_None);
        desc.limitValues = row.values;
        desc.alarmIds = row.ids;
        desc.ignore = 1;
        std::unique_ptr<LimitsPack> pack;
        EXPECT_EQ(MakeLimitsPack(desc, pack, 3), row.made) << row.ids.size();
        // On refusal the pointer must stay empty, so a caller can rely on it as well as on the
        // result.
        EXPECT_EQ(pack != nullptr, row.made);
        if (!pack)
            continue;
        EXPECT_EQ(Limits(*pack), row.values);
        EXPECT_EQ(Ids(*pack), row.ids);
        // The detector is not part of the description; it is the third argument.
        EXPECT_EQ(pack->detectTp, 3);
        EXPECT_EQ(pack->ignore, 1);
        EXPECT_EQ(pack->bandGuid, "band");
        EXPECT_TRUE(pack->unit.IsEqual(UnitDesc(UR_G, UP_None)));
        // The length of a GUID as text without braces: 32 digits and 4 hyphens.
        EXPECT_EQ(pack->guid.size(), 36);
    }
}

TEST(MakeLimitsPack, LeavesAHeldPackAndGivesFreshGuids)
{
    LimitsPackDesc desc;
    // One id and no values is the shortest description that is accepted.
    desc.alarmIds = {11};
    std::unique_ptr<LimitsPack> first;
    std::unique_ptr<LimitsPack> second;
    ASSERT_TRUE(MakeLimitsPack(desc, first, 1));
    ASSERT_TRUE(MakeLimitsPack(desc, second, 1));
    // The same description twice must still give two identities, as packs are otherwise alike.
    EXPECT_NE(first->guid, second->guid);
    LimitsPack* held = first.get();
    const QString guid = first->guid;
    // The pointer already holds a pack, so the call is refused. The other detector, 2, would show
    // if the held pack had been overwritten: it must still be 1.
    EXPECT_FALSE(MakeLimitsPack(desc, first, 2));
    EXPECT_EQ(first.get(), held);
    EXPECT_EQ(first->guid, guid);
    EXPECT_EQ(first->detectTp, 1);
}

TEST(FillQuantityList, FiveQuantitiesInTheirOrder)
{
    // Starts with an old entry, which has to be gone afterwards: the list is replaced, not
    // extended.
    std::vector<std::pair<QString, int>> list = {{"old", 99}};
    FillQuantityList(list);
    // The order is part of the check, since comparing vectors goes position by position.
    const std::vector<std::pair<QString, int>> expected = {{g_strCommon.Acc, 4},
                                                           {g_strCommon.Vel, 3},
                                                           {g_strCommon.Disp, 2},
                                                           {g_strCommon.Volt, 6},
                                                           {g_strCommon.Curr, 13}};
    EXPECT_EQ(list, expected);
}

TEST(ConvertPackToUnit, ConvertsOnlyBetweenUnitsOfOneQuantity)
{
    auto pack = Pack("p", {1.0, 2.5}, {11, 12, 13}, UnitDesc(UR_MeterPerSec, UP_Milli));
    // Neither another quantity nor an empty unit can be converted to. Both calls have to leave the
    // values as they were, which is checked before the conversion that succeeds.
    EXPECT_FALSE(ConvertPackToUnit(*pack, UnitDesc(UR_G, UP_None)));
    EXPECT_FALSE(ConvertPackToUnit(*pack, UnitDesc()));
    EXPECT_EQ(Limits(*pack), (std::vector<double>{1.0, 2.5}));
    ASSERT_TRUE(ConvertPackToUnit(*pack, UnitDesc(UR_MeterPerSec, UP_None)));
    // Dropping the milli prefix divides by 1000: 1.0 becomes 0.001 and 2.5 becomes 0.0025. The
    // pack's unit has to change along with its values, or they would be read a thousand times too
    // small.
    EXPECT_DOUBLE_EQ(Limits(*pack)[0], 0.001);
    EXPECT_DOUBLE_EQ(Limits(*pack)[1], 0.0025);
    EXPECT_TRUE(pack->unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_None)));
    // A pack without a unit has no quantity to convert from, so it is refused too.
    auto none = Pack("n", {1.0}, {11, 12}, UnitDesc());
    EXPECT_FALSE(ConvertPackToUnit(*none, UnitDesc(UR_G, UP_None)));
}
