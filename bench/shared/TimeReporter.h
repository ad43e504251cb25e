#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console report, plus each run's real time by benchmark name, so a program can
// print our side against its baseline after the runs.
class TimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // With repetitions the median stands for the run (it comes after the
            // repetitions); the other aggregates are no times to compare.
            if (run.run_type == Run::RT_Aggregate) {
                const std::string suffix = "_" + run.aggregate_name;
                if (run.aggregate_name != "median" || name.size() < suffix.size() ||
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                    continue;
                name.erase(name.size() - suffix.size());
            }
            times[name] = run.GetAdjustedRealTime();
        }
    }

    // The time of the run named name, or of name's first run whose name goes on
    // with "/" (the size and the run's options follow the name); 0 when none ran.
    double Time(const std::string& name) const
    {
        const auto exact = times.find(name);
        if (exact != times.end())
            return exact->second;
        const std::string prefix = name + "/";
        const auto next = times.lower_bound(prefix);
        return next != times.end() && next->first.compare(0, prefix.size(), prefix) == 0 ? next->second : 0.0;
    }
    // The run of name at one size (the benchmark's first argument).
    double Time(const std::string& name, long long size) const { return Time(name + "/" + std::to_string(size)); }

    std::map<std::string, double> times;
};

// Ours against its baseline at two sizes of the same work, small and ten times
// that: the one report every benchmark prints.
struct BenchComparison
{
    const char* what;       // the work, e.g. "3 cells x 100 000 values"
    double ours = 0.0;      // at 1x
    double baseline = 0.0;  // at 1x
    double ours10 = 0.0;    // at 10x
    double baseline10 = 0.0;
    const char* unit = "ms";
    const char* goal = nullptr; // printed after the ratios when given
};

// Prints
//   <what> 1x: ours A ms, baseline B ms, ratio R
//   <what> 10x: ours A ms, baseline B ms, ratio R
//   <what> growth 1x -> 10x: ours Gx, baseline Gx (goal ...)
// A side that did not run (time 0) is left out of the lines it would make meaningless.
inline void PrintComparison(const BenchComparison& c)
{
    auto line = [&](const char* size, double ours, double base) {
        if (ours <= 0.0 || base <= 0.0)
            return;
        std::printf("%s %s: ours %.3f %s, baseline %.3f %s, ratio %.2f\n", c.what, size, ours, c.unit, base, c.unit,
                    ours / base);
    };
    line("1x", c.ours, c.baseline);
    line("10x", c.ours10, c.baseline10);
    if (c.ours > 0.0 && c.ours10 > 0.0 && c.baseline > 0.0 && c.baseline10 > 0.0)
        std::printf("%s growth 1x -> 10x: ours %.2fx, baseline %.2fx%s%s%s\n", c.what, c.ours10 / c.ours,
                    c.baseline10 / c.baseline, c.goal ? " (goal " : "", c.goal ? c.goal : "", c.goal ? ")" : "");
    else if (c.goal)
        std::printf("%s: goal %s\n", c.what, c.goal);
}

// The common case: ours and the baseline are benchmarks whose first argument
// is the size, run at size and at 10 * size.
inline void PrintComparison(const TimeReporter& reporter, const char* what, const std::string& ours,
                            const std::string& baseline, long long size, const char* goal = nullptr,
                            const char* unit = "ms")
{
    BenchComparison c{what};
    c.ours = reporter.Time(ours, size);
    c.baseline = reporter.Time(baseline, size);
    c.ours10 = reporter.Time(ours, size * 10);
    c.baseline10 = reporter.Time(baseline, size * 10);
    c.goal = goal;
    c.unit = unit;
    PrintComparison(c);
}
