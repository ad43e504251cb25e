#include "calc/LimitThresholds.h"

#include "model/dbinterface/I_Db.h"
#include "model/LimitsPack.h"
#include "common/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const double kSqrt2 = std::sqrt(2.0);
const double kMax = std::numeric_limits<double>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Alarm levels of the tests: id -> rank. 4 ranks like 2 (two levels of equal gravity).
class SeverityDb : public I_Db
{
public:
    SeverityDb() : I_Db(QStringLiteral("levels"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Test"); }
    QString GetConnectionText() const override { return QString(); }
    bool ReadSeverities() override
    {
        ++Reads;
        Severities = {{1, QStringLiteral("OK"), 0, 1},
                      {2, QStringLiteral("H1"), 0, 2},
                      {4, QStringLiteral("L1"), 0, 2},
                      {3, QStringLiteral("H2"), 0, 3}};
        return true;
    }
    int Reads = 0;
};

std::unique_ptr<LimitsPack> MakePack(std::vector<double> limits, std::vector<int> ids,
                                     UnitDesc unit = UnitDesc(UR_MeterPerSec, UP_Milli), int detector = 1)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->unit = unit;
    pack->detectTp = detector;
    for (double v : limits)
        pack->limits.Add(new SDS_DOUBLE(v));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

struct PackSpec {
    std::vector<double> limits;
    std::vector<int> ids;
    UnitDesc unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    int detector = 1;
};

void ExpectList(const LimitThresholds& list, const std::vector<double>& limits, const std::vector<int>& ids)
{
    ASSERT_EQ(list.limits.size(), limits.size());
    for (size_t i = 0; i < limits.size(); ++i)
        EXPECT_NEAR(list.limits[i], limits[i], 1e-9 * std::max(1.0, std::abs(limits[i]))) << "limit " << i;
    EXPECT_EQ(list.ids, std::vector<int32_t>(ids.begin(), ids.end()));
}

TEST(LimitThresholds, DetectorFactors)
{
    struct Case {
        int from, to;
        bool ok;
        double factor;
    };
    const Case cases[] = {
        {1, 1, true, 1.0},           {1, 2, true, kSqrt2},  {1, 3, true, 2.8284271247461903},
        {2, 1, true, 1.0 / kSqrt2},  {2, 3, true, 2.0},     {3, 2, true, 0.5},
        {3, 1, true, 1 / (2 * kSqrt2)}, {0, 1, false, 1.0}, {1, 0, false, 1.0},
        {4, 1, false, 1.0},          {1, 7, false, 1.0},    {5, 5, true, 1.0},
    };
    for (const Case& c : cases) {
        double factor = -3.0;
        EXPECT_EQ(GetDetectorFactor(c.from, c.to, factor), c.ok) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.from << "->" << c.to;
    }
}

TEST(LimitThresholds, FindLimitLevel)
{
    const LimitThresholds zones{{10.0, 20.0}, {1, 2, 3}};
    const LimitThresholds single{{}, {7}};
    const LimitThresholds badIds{{10.0, 20.0}, {1, 2}};
    const LimitThresholds empty{};
    struct Case {
        const LimitThresholds* list;
        double value;
        bool ok;
        int id;
    };
    const Case cases[] = {
        {&zones, 9.99, true, 1},  {&zones, 10.0, true, 2}, {&zones, 19.9, true, 2}, {&zones, 20.0, true, 3},
        {&zones, -kMax, true, 1}, {&zones, kMax, true, 3}, {&zones, kNaN, false, -1},
        {&single, -5.0, true, 7}, {&single, 1e300, true, 7},
        {&badIds, 15.0, false, -1}, {&empty, 0.0, false, -1}, {nullptr, 0.0, false, -1},
    };
    for (const Case& c : cases) {
        int32_t id = 42;
        EXPECT_EQ(FindLimitLevel(c.list, id, c.value), c.ok) << c.value;
        EXPECT_EQ(id, c.id) << c.value;
    }
}

TEST(LimitThresholds, PackThresholdsConvertUnitAndDetector)
{
    const UnitDesc mmPerS(UR_MeterPerSec, UP_Milli);
    const UnitDesc inPerS(UR_InchPerSec, UP_None);
    const UnitDesc celsius(UR_Celsius, UP_None);
    const UnitDesc fahrenheit(UR_Fahrenheit, UP_None);
    struct Case {
        const char* name;
        PackSpec pack;
        UnitDesc unit;
        int detector;
        std::vector<double> limits;
    };
    const double inch = 1.0 / 25.4;
    const Case cases[] = {
        {"same unit and detector", {{2.0, 4.5}, {1, 2, 3}}, mmPerS, 1, {2.0, 4.5}},
        {"detector 0 keeps values", {{2.0, 4.5}, {1, 2, 3}}, mmPerS, 0, {2.0, 4.5}},
        {"RMS to peak", {{2.0, 4.5}, {1, 2, 3}}, mmPerS, 2, {2.0 * kSqrt2, 4.5 * kSqrt2}},
        {"peak-peak to RMS", {{2.0}, {1, 2}, mmPerS, 3}, mmPerS, 1, {2.0 / (2 * kSqrt2)}},
        {"mm/s RMS to in/s peak", {{2.0, 4.5}, {1, 2, 3}}, inPerS, 2, {2.0 * inch * kSqrt2, 4.5 * inch * kSqrt2}},
        {"offset of temperature", {{0.0, 100.0}, {1, 2, 3}, celsius, 0}, fahrenheit, 0, {32.0, 212.0}},
        {"no conversion between quantities", {{3.0}, {1, 2}}, celsius, 1, {3.0}},
        {"stored order kept", {{20.0, 10.0}, {1, 2, 3}}, mmPerS, 1, {20.0, 10.0}},
    };
    SeverityDb db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pack = MakePack(c.pack.limits, c.pack.ids, c.pack.unit, c.pack.detector);
        LimitThresholds out{{99.0}, {5, 6, 7}};
        ASSERT_TRUE(GetLimitPackThresholds(pack.get(), c.unit, c.detector, &out, &db));
        ExpectList(out, c.limits, c.pack.ids);
    }
    auto pack = MakePack({1.0}, {1, 2});
    LimitThresholds out;
    EXPECT_FALSE(GetLimitPackThresholds(nullptr, mmPerS, 1, &out, &db));
    EXPECT_FALSE(GetLimitPackThresholds(pack.get(), mmPerS, 1, nullptr, &db));
    EXPECT_FALSE(GetLimitPackThresholds(pack.get(), mmPerS, 1, &out, nullptr));
    EXPECT_EQ(db.Reads, 0);
}

TEST(LimitThresholds, PackToRanges)
{
    struct Case {
        const char* name;
        PackSpec pack;
        bool ok;
        std::vector<AlarmRange> ranges;
    };
    const Case cases[] = {
        {"three zones", {{10.0, 20.0}, {1, 2, 3}}, true,
         {{-kMax, 10.0, 1, 1}, {10.0, 20.0, 2, 2}, {20.0, kMax, 3, 3}}},
        {"unknown level", {{10.0}, {1, 99}}, true, {{-kMax, 10.0, 1, 1}, {10.0, kMax, 0, 0}}},
        {"no limits: one zone", {{}, {3, 1}}, true, {{-kMax, kMax, 3, 3}}},
        {"one id: one zone", {{10.0}, {2}}, true, {{-kMax, kMax, 2, 2}}},
        {"extra limits unused", {{10.0, 20.0, 30.0}, {1, 2}}, true, {{-kMax, 10.0, 1, 1}, {10.0, kMax, 2, 2}}},
        {"too few limits", {{10.0}, {1, 2, 3}}, false, {}},
        {"no ids", {{10.0}, {}}, false, {}},
    };
    SeverityDb db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pack = MakePack(c.pack.limits, c.pack.ids);
        AlarmRangeList list;
        EXPECT_EQ(LimitPackToRanges(pack.get(), UnitDesc(UR_MeterPerSec, UP_Milli), 1, &list, &db), c.ok);
        ASSERT_EQ(list.size(), c.ranges.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].lower, c.ranges[i].lower) << i;
            EXPECT_EQ(list[i].upper, c.ranges[i].upper) << i;
            EXPECT_EQ(list[i].severity, c.ranges[i].severity) << i;
            EXPECT_EQ(list[i].levelId, c.ranges[i].levelId) << i;
        }
    }
    EXPECT_EQ(db.Reads, 1); // the empty cache is read once
}

TEST(LimitThresholds, MergeAlarmRangeRefusesEdgesOutsideTheList)
{
    AlarmRangeList list{{-kMax, kMax, 1, 1}};
    EXPECT_FALSE(MergeAlarmRange({kNaN, 5.0, 3, 3}, &list));
    EXPECT_FALSE(MergeAlarmRange({0.0, kNaN, 3, 3}, &list));
    AlarmRangeList empty;
    EXPECT_FALSE(MergeAlarmRange({0.0, 1.0, 3, 3}, &empty));
    EXPECT_FALSE(MergeAlarmRange({0.0, 1.0, 3, 3}, nullptr));
}

TEST(LimitThresholds, CellsThresholdsMergePacks)
{
    const UnitDesc mmPerS(UR_MeterPerSec, UP_Milli);
    const UnitDesc mPerS(UR_MeterPerSec, UP_None);
    struct Case {
        const char* name;
        std::vector<PackSpec> packs;
        UnitDesc unit;
        int detector;
        bool ok;
        std::vector<double> limits;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"one pack as stored", {{{10.0, 20.0}, {1, 99, 3}}}, mmPerS, 1, true, {10.0, 20.0}, {1, 99, 3}},
        {"higher zone starts earlier", {{{10.0, 20.0}, {1, 2, 3}}, {{15.0}, {1, 3}}}, mmPerS, 1, true,
         {10.0, 15.0}, {1, 2, 3}},
        {"overlap joins equal zones", {{{10.0, 20.0}, {1, 2, 3}}, {{5.0, 30.0}, {1, 3, 1}}}, mmPerS, 1, true,
         {5.0}, {1, 3}},
        {"inner peak of the second pack", {{{10.0}, {1, 2}}, {{12.0, 14.0}, {1, 3, 1}}}, mmPerS, 1, true,
         {10.0, 12.0, 14.0}, {1, 2, 3, 2}},
        {"equal severity keeps the earlier pack", {{{10.0}, {1, 2}}, {{10.0}, {1, 4}}}, mmPerS, 1, true, {10.0},
         {1, 2}},
        {"equal severity, other order", {{{10.0}, {1, 4}}, {{10.0}, {1, 2}}}, mmPerS, 1, true, {10.0}, {1, 4}},
        {"unknown level gives id 0", {{{10.0}, {1, 99}}, {{20.0}, {99, 99}}}, mmPerS, 1, true, {10.0}, {1, 0}},
        {"unit and detector converted",
         {{{1000.0, 2000.0}, {1, 2, 3}}, {{1500.0}, {1, 3}}}, mPerS, 2, true, {kSqrt2, 1.5 * kSqrt2}, {1, 2, 3}},
        {"empty zone of equal limits", {{{}, {1}}, {{10.0, 10.0}, {1, 3, 2}}}, mmPerS, 1, true, {10.0}, {1, 2}},
        {"a pack with too few limits", {{{10.0}, {1, 2}}, {{10.0}, {1, 2, 3}}}, mmPerS, 1, false, {}, {}},
        {"a pack without ids", {{{10.0}, {1, 2}}, {{}, {}}}, mmPerS, 1, false, {}, {}},
        {"first pack without ids", {{{}, {}}, {{10.0}, {1, 2}}}, mmPerS, 1, false, {}, {}},
        {"no packs", {}, mmPerS, 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeverityDb db;
        std::vector<std::unique_ptr<LimitsPack>> owned;
        std::vector<LimitsPack*> packs;
        for (const PackSpec& p : c.packs) {
            owned.push_back(MakePack(p.limits, p.ids, p.unit, p.detector));
            packs.push_back(owned.back().get());
        }
        LimitThresholds out{{1.0}, {1, 2}};
        EXPECT_EQ(GetCellsThresholds(&packs, c.unit, c.detector, &out, &db), c.ok);
        ExpectList(out, c.limits, c.ids);
    }
}

// At every value the merged list gives the worst zone of the packs.
TEST(LimitThresholds, MergedZoneIsTheWorstOfThePacks)
{
    const std::vector<std::vector<PackSpec>> sets = {
        {{{10.0, 20.0}, {1, 2, 3}}, {{5.0, 30.0}, {1, 3, 1}}},
        {{{-5.0, 5.0}, {2, 1, 2}}, {{0.0, 8.0, 12.0}, {1, 2, 1, 3}}, {{3.0, 9.0}, {3, 1, 4}}},
    };
    const UnitDesc unit(UR_MeterPerSec, UP_Milli);
    for (const auto& set : sets) {
        SeverityDb db;
        std::vector<std::unique_ptr<LimitsPack>> owned;
        std::vector<LimitsPack*> packs;
        for (const PackSpec& p : set) {
            owned.push_back(MakePack(p.limits, p.ids));
            packs.push_back(owned.back().get());
        }
        LimitThresholds merged;
        ASSERT_TRUE(GetCellsThresholds(&packs, unit, 1, &merged, &db));
        auto rank = [&](int id) {
            for (const SeverityRec& s : db.Severities) {
                if (s.ID == id)
                    return s.Severity;
            }
            return 0;
        };
        for (double v = -10.0; v <= 35.0; v += 0.25) {
            int worst = 0;
            for (LimitsPack* pack : packs) {
                LimitThresholds own;
                ASSERT_TRUE(GetLimitPackThresholds(pack, unit, 1, &own, &db));
                int32_t id = 0;
                ASSERT_TRUE(FindLimitLevel(&own, id, v));
                worst = std::max(worst, rank(id));
            }
            int32_t id = 0;
            ASSERT_TRUE(FindLimitLevel(&merged, id, v));
            EXPECT_EQ(rank(id), worst) << "value " << v;
        }
        for (size_t i = 1; i < merged.ids.size(); ++i)
            EXPECT_NE(rank(merged.ids[i]), rank(merged.ids[i - 1])) << "zones " << i - 1 << " and " << i;
    }
}

TEST(LimitThresholds, CellsThresholdsMissingArguments)
{
    SeverityDb db;
    auto pack = MakePack({1.0}, {1, 2});
    std::vector<LimitsPack*> packs{pack.get()};
    LimitThresholds out;
    const UnitDesc unit(UR_MeterPerSec, UP_Milli);
    EXPECT_FALSE(GetCellsThresholds(nullptr, unit, 1, &out, &db));
    EXPECT_FALSE(GetCellsThresholds(&packs, unit, 1, nullptr, &db));
    EXPECT_FALSE(GetCellsThresholds(&packs, unit, 1, &out, nullptr));
}

} // namespace
