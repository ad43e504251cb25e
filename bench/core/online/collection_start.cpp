// Start of data collection: the start sequence (service record, detached start
// under the built-in supervisor, the wait for its running state, the pipe read to
// the first end marker) against starting the collection service directly and
// reading its pipe to the same end marker. Three units on stand-ins.
// Goal: within 1.5x. Prints both and the ratio.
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
    CollectionSequence sequence(Bench().db.get(), services, {});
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
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(PVX_QOX), {QStringLiteral("-DB:Plant")});
        const bool read = process.waitForStarted(10000) && ReadUntilEndMarker(QStringLiteral("\\\\.\\pipe\\Plant"));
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

BENCHMARK(BM_StartSequence)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectStart)->Iterations(5)->Unit(benchmark::kMillisecond);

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
    const double sequence = reporter.times["BM_StartSequence/iterations:5"];
    const double direct = reporter.times["BM_DirectStart/iterations:5"];
    std::printf("start to first end marker: sequence %.1f ms, direct %.1f ms, ratio %.2f (goal <= 1.5)\n", sequence,
                direct, direct > 0 ? sequence / direct : 0.0);
    return 0;
}
