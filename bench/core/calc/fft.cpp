// Amplitude spectra of real float samples: ours against FFTW's single-precision real
// transform followed by the same magnitudes, single-threaded and on 4 threads at once,
// at 1 024, 8 192 and 65 536 samples. Transforms are of powers of two, so the larger
// side of each printed pair is 8x the samples (65 536 is the largest size).
#include "calc/Fft.h"
#include "shared/TimeReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<float> Signal(int n)
{
    std::mt19937 gen(12345);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> v(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
        v[static_cast<size_t>(t)] = std::sin(0.05f * static_cast<float>(t)) + noise(gen);
    return v;
}

void BM_AmplitudeSpectrum(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> samples = Signal(n);
    std::vector<float> amplitudes;
    int32_t bins = 0;
    for (auto _ : state) {
        AmplitudeSpectrum(samples.data(), n, amplitudes, bins);
        benchmark::DoNotOptimize(amplitudes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// FFTW planning is not thread-safe; plans are made once per size under a lock and
// executed on each thread's own arrays (new-array execution is thread-safe).
fftwf_plan PlanFor(int n)
{
    static std::mutex lock;
    static std::map<int, fftwf_plan> plans;
    std::lock_guard<std::mutex> guard(lock);
    auto it = plans.find(n);
    if (it != plans.end())
        return it->second;
    float* in = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    fftwf_free(in);
    fftwf_free(out);
    plans[n] = plan;
    return plan;
}

void BM_FftwAmplitude(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const fftwf_plan plan = PlanFor(n);
    const std::vector<float> signal = Signal(n);
    float* in = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    std::vector<float> amplitudes(static_cast<size_t>(n / 2));
    const float factor = 2.0f / static_cast<float>(n);
    for (auto _ : state) {
        // The input is copied each time, as FFTW may overwrite it and callers keep theirs.
        std::copy(signal.begin(), signal.end(), in);
        fftwf_execute_dft_r2c(plan, in, out);
        for (int k = 0; k < n / 2; ++k) {
            const float re = out[k][0] * factor, im = out[k][1] * factor;
            amplitudes[static_cast<size_t>(k)] = std::sqrt(re * re + im * im);
        }
        benchmark::DoNotOptimize(amplitudes.data());
        benchmark::ClobberMemory();
    }
    fftwf_free(in);
    fftwf_free(out);
    state.SetItemsProcessed(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {1024, 8192, 65536})
        b->Arg(n);
}

} // namespace

BENCHMARK(BM_AmplitudeSpectrum)->Apply(Sizes);
BENCHMARK(BM_FftwAmplitude)->Apply(Sizes);
BENCHMARK(BM_AmplitudeSpectrum)->Apply(Sizes)->Threads(4)->UseRealTime();
BENCHMARK(BM_FftwAmplitude)->Apply(Sizes)->Threads(4)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* threads : {"", "/real_time/threads:4"}) {
        for (int n : {1024, 8192}) {
            const std::string what = std::string("amplitude spectrum against FFTW, ") + std::to_string(n) +
                                     " samples, larger side 8x" + (*threads ? ", 4 threads" : "");
            auto time = [&](const char* name, int size) {
                return reporter.Time(std::string(name) + "/" + std::to_string(size) + threads);
            };
            BenchComparison c{what.c_str()};
            c.ours = time("BM_AmplitudeSpectrum", n);
            c.baseline = time("BM_FftwAmplitude", n);
            c.ours10 = time("BM_AmplitudeSpectrum", n * 8);
            c.baseline10 = time("BM_FftwAmplitude", n * 8);
            c.unit = "ns";
            PrintComparison(c);
        }
    }
    benchmark::Shutdown();
    return 0;
}
