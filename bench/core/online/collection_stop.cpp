// Stop of data collection: the stop sequence (stop by SIGTERM and the wait for
// the stopped state, deleting the service record, clearing the database lock,
// unlocking three or thirty units on stand-ins) against sending SIGTERM to the
// collection service and waiting for its exit. Goal: within 2x. Prints both, the
// ratio at both unit counts and the growth.
#include "CollectionBench.h"
#include "shared/TimeReporter.h"

#include "online/CollectionSequence.h"
#include "platform/ServiceSupervisor.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>

namespace {

CollectionBench& Bench()
{
    static CollectionBench bench;
    return bench;
}

void BM_StopSequence(benchmark::State& state)
{
    platform::ServiceSupervisor services(Bench().home.path() + "/services");
    const int units = int(state.range(0));
    CollectionSequence sequence(Bench().dbs[BenchDbName(units)].get(), services, {});
    sequence.SetRightCheck([] { return true; });
    sequence.SetProgramPath(PVX_QOX);
    sequence.SetStartWait(30000);
    for (auto _ : state) {
        state.PauseTiming();
        const bool started = sequence.RunStart();
        state.ResumeTiming();
        if (!started || !sequence.RunStop()) {
            state.SkipWithError("sequence failed");
            return;
        }
    }
}

void BM_Sigterm(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QProcess process;
        process.start(QStringLiteral(PVX_QOX), {QStringLiteral("-DB:") + BenchDbName(units)});
        const bool up = process.waitForStarted(10000) && ReadUntilEndMarker(BenchPipeName(units));
        state.ResumeTiming();
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(15000);
        if (!up || !ended) {
            process.kill();
            process.waitForFinished(5000);
            state.SkipWithError("service did not run or end");
            return;
        }
    }
}

BENCHMARK(BM_StopSequence)->Arg(3)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sigterm)->Arg(3)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!Bench().Prepare(BenchDbName(3), 3) || !Bench().Prepare(BenchDbName(30), 30)) {
        std::printf("setting could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintComparison(reporter, "stop, sequence against SIGTERM and exit, 3 units", "BM_StopSequence", "BM_Sigterm", 3,
                    "ratio within 2");
    return 0;
}
