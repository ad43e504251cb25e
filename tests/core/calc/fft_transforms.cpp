/*
 * Checks a float transform, a complex double transform and an amplitude spectrum against a slow
 * direct sum, against signals with known results and against each other. The transform length is
 * the largest power of two not above the sample count, at most 65536, and later samples are left
 * out. The forward direction divides by that length and the inverse does not, so one after the
 * other gives back the input. Random input comes from fixed seeds, so a failing run can be
 * repeated.
 */
#include "calc/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using Cplx = std::complex<double>;

// Slow reference: X[k] = (1/n) sum x[t] e^(-2 pi i t k / n), angles reduced exactly.
std::vector<Cplx> ReferenceDft(const std::vector<Cplx>& x, int n)
{
    // A root depends only on t * k modulo n, so n entries cover every product. The angle stays
    // within one turn, which avoids the digits lost when sine and cosine get large arguments.
    std::vector<Cplx> roots(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(r) / n;
        roots[static_cast<size_t>(r)] = Cplx(std::cos(angle), std::sin(angle));
    }
    std::vector<Cplx> out(static_cast<size_t>(n));
    // Takes n * n steps, about 4.2 million for 2048 points, so n should stay small.
    for (int k = 0; k < n; ++k) {
        double re = 0.0, im = 0.0;
        for (int t = 0; t < n; ++t) {
            const Cplx& v = x[static_cast<size_t>(t)];
            // The product is formed as long long because it can outgrow a 32-bit int: 65535 *
            // 65535 is about 4.29e9.
            const Cplx& w = roots[static_cast<size_t>((static_cast<long long>(t) * k) % n)];
            re += v.real() * w.real() - v.imag() * w.imag();
            im += v.real() * w.imag() + v.imag() * w.real();
        }
        out[static_cast<size_t>(k)] = Cplx(re, im) / static_cast<double>(n);
    }
    return out;
}

std::vector<float> RandomFloats(int count, unsigned seed)
{
    // A new generator per call makes the result depend only on seed and count. Tests that need
    // separate real and imaginary parts pass different seeds.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(count));
    for (float& f : v)
        f = dist(gen);
    return v;
}

std::vector<double> RandomDoubles(int count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    std::vector<double> v(static_cast<size_t>(count));
    for (double& d : v)
        d = dist(gen);
    return v;
}

TEST(FftTransforms, SizeIsLargestPowerOfTwoNotAboveCountUpTo65536)
{
    struct Row
    {
        int count;
        int size;
    };
    // The rows sit on both sides of the steps: 1025 falls back to 1024 and 65535 to 32768. For
    // 200000 the cap applies, as 131072 would otherwise fit.
    const Row rows[] = {{1, 1},         {2, 2},         {3, 2},          {1000, 512},
                        {1024, 1024},   {1025, 1024},   {65535, 32768},  {65536, 65536},
                        {65537, 65536}, {200000, 65536}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        const std::vector<float> samples = RandomFloats(row.count, 1);
        std::vector<float> re, im, amp;
        // No transform has size -7, so the check below also shows that the function set it.
        int32_t size = -7;
        ASSERT_TRUE(FftFloat(samples.data(), row.count, re, im, size, 1));
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(re.size(), static_cast<size_t>(row.size));
        EXPECT_EQ(im.size(), static_cast<size_t>(row.size));

        int32_t bins = -7;
        ASSERT_TRUE(AmplitudeSpectrum(samples.data(), row.count, amp, bins));
        EXPECT_EQ(bins, row.size / 2);
        EXPECT_EQ(amp.size(), static_cast<size_t>(row.size / 2));

        const std::vector<double> dsamples(samples.begin(), samples.end());
        std::vector<double> dre, dim;
        // The null pointer stands for a missing imaginary part, which is accepted; a missing real
        // part is not.
        ASSERT_TRUE(FftComplex(dsamples.data(), nullptr, row.count, dre, dim, size, false));
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(dre.size(), static_cast<size_t>(row.size));
    }
}

TEST(FftTransforms, SamplesBeyondTheTransformSizeAreIgnored)
{
    std::vector<float> samples = RandomFloats(1000, 2);
    std::vector<float> re1, im1, re2, im2;
    int32_t size = 0;
    ASSERT_TRUE(FftFloat(samples.data(), 1000, re1, im1, size, 1));
    // A count of 1000 transforms 512 samples, so the huge values from index 512 on must not show.
    // The results can be compared exactly, as both runs do the same arithmetic on the same 512
    // numbers.
    std::fill(samples.begin() + 512, samples.end(), 1e6f);
    ASSERT_TRUE(FftFloat(samples.data(), 1000, re2, im2, size, 1));
    EXPECT_EQ(re1, re2);
    EXPECT_EQ(im1, im2);
}

TEST(FftTransforms, CountBelowOneOrNoSamplesFails)
{
    const float f[2] = {1.0f, 2.0f};
    const double d[2] = {1.0, 2.0};
    for (int count : {0, -1, -65536}) {
        SCOPED_TRACE(count);
        std::vector<float> re, im;
        // On failure FftFloat leaves the size as it was, while FftComplex sets it to 0. Code that
        // reads the size after a failure has to know which one it called.
        int32_t size = 42;
        EXPECT_FALSE(FftFloat(f, count, re, im, size, 1));
        EXPECT_EQ(size, 42);
        int32_t bins = 42;
        EXPECT_FALSE(AmplitudeSpectrum(f, count, re, bins));
        std::vector<double> dre, dim;
        EXPECT_FALSE(FftComplex(d, nullptr, count, dre, dim, size, false));
        EXPECT_EQ(size, 0);
    }
    std::vector<float> re, im;
    int32_t size = 42;
    EXPECT_FALSE(FftFloat(nullptr, 2, re, im, size, 1));
    EXPECT_EQ(size, 42);
    EXPECT_FALSE(AmplitudeSpectrum(nullptr, 2, re, size));
    std::vector<double> dre, dim;
    // The real part is required even when an imaginary part is given.
    EXPECT_FALSE(FftComplex(nullptr, d, 2, dre, dim, size, true));
    EXPECT_EQ(size, 0);
}

TEST(FftTransforms, SingleSampleGivesItselfTimesScaleAndNoBins)
{
    const float sample = 2.5f;
    std::vector<float> re, im, amp;
    int32_t size = 0;
    // For one sample the transform is the sample itself: 2.5 / 1 * 4 = 10.
    ASSERT_TRUE(FftFloat(&sample, 1, re, im, size, 4));
    EXPECT_EQ(size, 1);
    EXPECT_FLOAT_EQ(re[0], 10.0f);
    EXPECT_FLOAT_EQ(im[0], 0.0f);
    int32_t bins = -1;
    // One sample gives 1 / 2 = 0 bins. That is a success with an empty result, not a failure.
    EXPECT_TRUE(AmplitudeSpectrum(&sample, 1, amp, bins));
    EXPECT_EQ(bins, 0);
    EXPECT_TRUE(amp.empty());
}

TEST(FftTransforms, FloatTransformEqualsReferenceDft)
{
    struct Row
    {
        int n;
        int scale;
    };
    // The scale multiplies the result, and -2 also flips its sign, which is why the tolerance uses
    // the absolute value.
    const Row rows[] = {{2, 1}, {4, 1}, {8, 3}, {64, 1}, {512, -2}, {1024, 10}, {2048, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        const std::vector<float> samples = RandomFloats(row.n, static_cast<unsigned>(row.n));
        const std::vector<Cplx> x(samples.begin(), samples.end());
        const std::vector<Cplx> ref = ReferenceDft(x, row.n);
        std::vector<float> re, im;
        int32_t size = 0;
        ASSERT_TRUE(FftFloat(samples.data(), row.n, re, im, size, row.scale));
        ASSERT_EQ(size, row.n);
        // Samples in [-1, 1]: every |X[k]| is below 1; float rounding of a
        // log2(n)-stage transform stays well under 1e-6 per unit of scale.
        const double tol = 1e-6 * std::abs(row.scale);
        for (int k = 0; k < row.n; ++k) {
            const Cplx want = ref[static_cast<size_t>(k)] * static_cast<double>(row.scale);
            ASSERT_NEAR(re[static_cast<size_t>(k)], want.real(), tol) << "bin " << k;
            ASSERT_NEAR(im[static_cast<size_t>(k)], want.imag(), tol) << "bin " << k;
        }
    }
}

TEST(FftTransforms, ComplexTransformEqualsReferenceDftBothWays)
{
    for (int n : {1, 2, 8, 128, 1024}) {
        SCOPED_TRACE(n);
        const std::vector<double> xr = RandomDoubles(n, 10u + static_cast<unsigned>(n));
        const std::vector<double> xi = RandomDoubles(n, 20u + static_cast<unsigned>(n));
        std::vector<Cplx> x(static_cast<size_t>(n)), xc(static_cast<size_t>(n));
        for (int t = 0; t < n; ++t) {
            x[static_cast<size_t>(t)] = Cplx(xr[static_cast<size_t>(t)], xi[static_cast<size_t>(t)]);
            xc[static_cast<size_t>(t)] = std::conj(x[static_cast<size_t>(t)]);
        }
        const std::vector<Cplx> forward = ReferenceDft(x, n);
        // Inverse sum: conj(n * DFT(conj(x)) / n * n) = sum x e^(+...).
        const std::vector<Cplx> backwardConj = ReferenceDft(xc, n);

        std::vector<double> re, im;
        int32_t size = 0;
        ASSERT_TRUE(FftComplex(xr.data(), xi.data(), n, re, im, size, false));
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(re[static_cast<size_t>(k)], forward[static_cast<size_t>(k)].real(), 1e-12);
            ASSERT_NEAR(im[static_cast<size_t>(k)], forward[static_cast<size_t>(k)].imag(), 1e-12);
        }
        // The tolerance is wider here because the inverse is not divided by n: with both parts up
        // to 10, a sum over 1024 values can reach about 14000.
        ASSERT_TRUE(FftComplex(xr.data(), xi.data(), n, re, im, size, true));
        for (int k = 0; k < n; ++k) {
            const Cplx want = std::conj(backwardConj[static_cast<size_t>(k)]) * static_cast<double>(n);
            ASSERT_NEAR(re[static_cast<size_t>(k)], want.real(), 1e-9);
            ASSERT_NEAR(im[static_cast<size_t>(k)], want.imag(), 1e-9);
        }
    }
}

TEST(FftTransforms, AmplitudeOfBinCentredSineEqualsItsPeak)
{
    struct Row
    {
        int n;
        int k;
        float amplitude;
        double phase;
        float offset;
    };
    // The sine makes k whole turns in n samples, so it falls on one bin. 4095 is the last bin for
    // 8192 samples. The phases differ because they must not affect the amplitude.
    const Row rows[] = {{8, 1, 1.0f, 0.0, 0.0f},       {64, 5, 2.5f, 0.3, 0.0f},
                        {1024, 100, 0.01f, 1.0, 0.0f}, {8192, 4095, 3.0f, -2.0, 0.0f},
                        {65536, 1234, 7.0f, 0.5, 1.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        std::vector<float> samples(static_cast<size_t>(row.n));
        for (int t = 0; t < row.n; ++t) {
            const double angle = 2.0 * std::numbers::pi * row.k * t / row.n + row.phase;
            samples[static_cast<size_t>(t)] =
                static_cast<float>(row.amplitude * std::sin(angle)) + row.offset;
        }
        std::vector<float> amp;
        int32_t bins = 0;
        ASSERT_TRUE(AmplitudeSpectrum(samples.data(), row.n, amp, bins));
        ASSERT_EQ(bins, row.n / 2);
        // A sine of peak A leaves A / 2 in bin k and A / 2 in its mirror bin n - k. Doubling
        // brings bin k back to A, so 2.5 reads 2.5.
        EXPECT_NEAR(amp[static_cast<size_t>(row.k)], row.amplitude, 2e-5 * row.amplitude + 1e-6);
        // A constant offset c reads 2c at bin 0 (the same doubling as every bin).
        EXPECT_NEAR(amp[0], 2.0f * row.offset, 1e-4);
        // Starts at 1 because bin 0 holds the offset. For amplitude 7 the other bins must stay
        // below about 7.1e-4.
        for (int i = 1; i < bins; ++i) {
            if (i != row.k) {
                ASSERT_LT(amp[static_cast<size_t>(i)], 1e-4f * row.amplitude + 1e-5f) << "bin " << i;
            }
        }
    }
}

TEST(FftTransforms, AmplitudeSpectrumEqualsDoubledMagnitudeOfFftFloat)
{
    // 3000 samples give a transform of 2048 points and so 1024 bins.
    const std::vector<float> samples = RandomFloats(3000, 5);
    std::vector<float> re, im, amp;
    int32_t size = 0, bins = 0;
    ASSERT_TRUE(FftFloat(samples.data(), 3000, re, im, size, 1));
    ASSERT_TRUE(AmplitudeSpectrum(samples.data(), 3000, amp, bins));
    ASSERT_EQ(bins, size / 2);
    for (int i = 0; i < bins; ++i) {
        const float want = std::sqrt((2 * re[static_cast<size_t>(i)]) * (2 * re[static_cast<size_t>(i)]) +
                                     (2 * im[static_cast<size_t>(i)]) * (2 * im[static_cast<size_t>(i)]));
        ASSERT_NEAR(amp[static_cast<size_t>(i)], want, 1e-6f) << "bin " << i;
    }
}

// The inverse multiplies by the transformed length, so a round trip gives the input
// back also when the caller's count is not a power of two.
TEST(FftTransforms, ForwardThenInverseReturnsTheInputForEveryCount)
{
    // Of these, 3, 700 and 5000 are not powers of two; only their first 2, 512 and 4096 samples
    // are transformed.
    for (int count : {1, 2, 3, 700, 1024, 5000}) {
        SCOPED_TRACE(count);
        const std::vector<double> xr = RandomDoubles(count, 30u + static_cast<unsigned>(count));
        const std::vector<double> xi = RandomDoubles(count, 40u + static_cast<unsigned>(count));
        std::vector<double> yr, yi, zr, zi;
        int32_t n = 0;
        ASSERT_TRUE(FftComplex(xr.data(), xi.data(), count, yr, yi, n, false));
        // The forward call returned n values, but the inverse is called with the original count
        // and needs arrays of that length. For 700 the entries 512 to 699 are filler, with values
        // that would spoil the result if they were used.
        yr.resize(static_cast<size_t>(count), 123.0);
        yi.resize(static_cast<size_t>(count), -45.0);
        int32_t n2 = 0;
        ASSERT_TRUE(FftComplex(yr.data(), yi.data(), count, zr, zi, n2, true));
        ASSERT_EQ(n2, n);
        // Only the first n samples went into the transform, so only those can come back.
        for (int t = 0; t < n; ++t) {
            ASSERT_NEAR(zr[static_cast<size_t>(t)], xr[static_cast<size_t>(t)], 1e-9) << t;
            ASSERT_NEAR(zi[static_cast<size_t>(t)], xi[static_cast<size_t>(t)], 1e-9) << t;
        }
    }
}

TEST(FftTransforms, ComplexButterfliesClampToTheFloatNearest1e32)
{
    // A float value written out as a double, so the results can be compared exactly. Both 1e40 + 0
    // and 1e40 - 0 lie above it. The output is the full limit and not half of it, so the forward
    // division by 2 does not come after the clamp.
    const double limit = 1.0000000331813535e32;
    const double re[2] = {1e40, 0.0};
    std::vector<double> outRe, outIm;
    int32_t size = 0;
    ASSERT_TRUE(FftComplex(re, nullptr, 2, outRe, outIm, size, false));
    EXPECT_EQ(outRe[0], limit);
    EXPECT_EQ(outRe[1], limit);
    // The sum is far below the negative limit and is clamped to it; the difference is 0 and passes
    // unchanged.
    const double neg[2] = {-1e40, -1e40};
    ASSERT_TRUE(FftComplex(neg, nullptr, 2, outRe, outIm, size, false));
    EXPECT_EQ(outRe[0], -limit);
    EXPECT_EQ(outRe[1], 0.0);
}

TEST(FftTransforms, ConcurrentThreadsGetTheSameResultsAsOneThread)
{
    const int sizes[] = {65536, 1024, 8192, 256};
    std::vector<std::vector<float>> inputs, expected;
    for (int n : sizes) {
        inputs.push_back(RandomFloats(n, static_cast<unsigned>(n) + 7));
        std::vector<float> amp;
        int32_t bins = 0;
        ASSERT_TRUE(AmplitudeSpectrum(inputs.back().data(), n, amp, bins));
        expected.push_back(amp);
    }
    // Sized before the threads start, so no element moves while they run. Each thread writes only
    // its own element, so no lock is needed.
    std::vector<std::vector<float>> results(std::size(sizes));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // i is copied because the loop changes it while the thread runs. The rest is captured by
        // reference and must outlive the threads, which the joins below ensure.
        threads.emplace_back([&, i] {
            std::vector<float> amp;
            int32_t bins = 0;
            for (int repeat = 0; repeat < 5; ++repeat) {
                for (size_t j = 0; j < std::size(sizes); ++j) {
                    // Each thread starts at a different place in the list, so different lengths
                    // are transformed side by side: thread 1 takes 1024, 8192, 256, then 65536.
                    const size_t which = (i + j) % std::size(sizes);
                    AmplitudeSpectrum(inputs[which].data(), sizes[which], amp, bins);
                    if (which == i)
                        results[i] = amp;
                }
            }
        });
    }
    // The results may be read only after every thread has ended, and a std::thread destroyed
    // without a join would end the program.
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(results[i], expected[i]) << sizes[i];
}

} // namespace
