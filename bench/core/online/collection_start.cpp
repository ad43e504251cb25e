// Start of data collection: the start sequence (service record, detached start
// under the built-in supervisor, the wait for its running state, the pipe read to
// the first end marker) against starting the collection service directly and
// reading its pipe to the same end marker. Three and thirty units on stand-ins.
// Goal: within 1.5x. Prints both, the ratio at both unit counts and the growth.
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

void BM_StartSequence(benchmark::State& state)
{
    platform::ServiceSupervisor services(Bench().home.path() + "/services");
    const int units = int(state.range(0));
    CollectionSequence sequence(Bench().dbs[BenchDbName(units)].get(), services, {});
    sequence.SetRightCheck([] { return true; });
    sequence.SetProgramPath(PVX_QOX);
    sequence.SetStartWait(30000);
    for (auto _ : state) {
        if (!sequence.RunStart()) {
            state.SkipWithError("start sequence failed");
            return;
        }
        state.PauseTiming();
        const bool stopped = sequence.RunStop();
        state.ResumeTiming();
        if (!stopped) {
            state.SkipWithError("stop sequence failed");
            return;
        }
    }
}

void BM_DirectStart(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(PVX_QOX), {QStringLiteral("-DB:") + BenchDbName(units)});
        const bool read = process.waitForStarted(10000) && ReadUntilEndMarker(BenchPipeName(units));
        state.PauseTiming();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(15000))
            process.kill();
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("no end marker");
            return;
        }
    }
}

BENCHMARK(BM_StartSequence)->Arg(3)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectStart)->Arg(3)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond);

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
    PrintComparison(reporter, "start to first end marker, sequence against direct start, 3 units", "BM_StartSequence",
                    "BM_DirectStart", 3, "ratio within 1.5");
    return 0;
}
