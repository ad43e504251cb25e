#include "app/WQTAppWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

cpu_set_t SetOf(std::initializer_list<int> cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return set;
}

std::vector<int> Members(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    }
    return cpus;
}

} // namespace

TEST(StartupWarmUp, OtherProcessorsLeaveOutTheCurrentOneOnlyWhenOthersRemain)
{
    struct Case
    {
        std::vector<int> allowed;
        int current;
        bool moved;
        std::vector<int> others;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 3}, 2, true, {0, 1, 3}},
        {{5, 9}, 9, true, {5}},
        {{4}, 4, false, {}},       // the only processor stays
        {{0, 1}, 3, false, {}},    // running where it may not any more
        {{0, 1, 2}, -1, false, {}}, // sched_getcpu failed
    };
    for (const Case& c : cases) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        for (int cpu : c.allowed)
            CPU_SET(cpu, &allowed);
        cpu_set_t others = SetOf({63});
        EXPECT_EQ(OtherProcessors(allowed, c.current, others), c.moved) << c.current;
        EXPECT_EQ(Members(others), c.moved ? c.others : std::vector<int>{63}) << c.current;
    }
}

// One dropped at once waits for its work (a start that hands off to the
// running program ends this early); the fonts and formats are there after it.
TEST(StartupWarmUp, EndsWithItsWorkWhenDroppedAtOnce)
{
    {
        CStartupWarmUp warmUp;
        warmUp.ApplicationMade();
    }
    {
        CStartupWarmUp again;
        again.ApplicationMade();
        again.Finish();
        again.Finish();
    }
    EXPECT_TRUE(QFontDatabase::families().contains(QFontInfo(QApplication::font()).family()));
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("png"));
}

// Without an application object (the program ended before making one) the
// work stops after fontconfig's part instead of waiting for it for ever.
TEST(StartupWarmUp, FinishesWithoutTheApplicationObject)
{
    {
        CStartupWarmUp warmUp;
    }
    CStartupWarmUp finished;
    finished.Finish();
    finished.ApplicationMade();
    finished.Finish();
}
