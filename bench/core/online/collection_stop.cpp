// Stop of data collection: the stop sequence (stop by SIGTERM and the wait for
// the stopped state, deleting the service record, clearing the database lock,
// unlocking three units on stand-ins) against sending SIGTERM to the collection
// service and waiting for its exit. Goal: within 2x. Prints both and the ratio.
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
    CollectionSequence sequence(Bench().db.get(), services, {});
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
    for (auto _ : state) {
        state.PauseTiming();
        QProcess process;
        process.start(QStringLiteral(PVX_QOX), {QStringLiteral("-DB:Plant")});
        const bool up = process.waitForStarted(10000) && ReadUntilEndMarker(QStringLiteral("\\\\.\\pipe\\Plant"));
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

BENCHMARK(BM_StopSequence)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sigterm)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!Bench().Prepare(3)) {
        std::printf("setting could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double sequence = reporter.times["BM_StopSequence/iterations:5"];
    const double direct = reporter.times["BM_Sigterm/iterations:5"];
    std::printf("stop: sequence %.1f ms, SIGTERM and exit %.1f ms, ratio %.2f (goal <= 2)\n", sequence, direct,
                direct > 0 ? sequence / direct : 0.0);
    return 0;
}
