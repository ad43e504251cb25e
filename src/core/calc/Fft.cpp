#include "calc/Fft.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

// The float nearest 1e32; keeps inverse results convertible to float.
constexpr double kClampLimit = 1.0000000331813535e32;
constexpr int kMaxLevel = 16; // log2(kFftMaxSize)

int32_t TransformSize(int32_t count)
{
    int32_t n = kFftMaxSize;
    while (count < n)
        n /= 2;
    return n;
}

int Log2(int32_t n)
{
    return std::countr_zero(static_cast<uint32_t>(n));
}

// Twiddles per transform length 2^level: w[p] = e^(-2 pi i p / len) for p < len / 2,
// contiguous so that every stage reads its factors in order. Computed in double.
template <typename T>
class Twiddles
{
public:
    void Ensure(int level)
    {
        if (level < 1 || !m_re[level].empty())
            return;
        const std::size_t half = std::size_t(1) << (level - 1);
        m_re[level].resize(half);
        m_im[level].resize(half);
        const double step = std::numbers::pi / static_cast<double>(half);
        for (std::size_t p = 0; p < half; ++p) {
            const double angle = step * static_cast<double>(p);
            m_re[level][p] = static_cast<T>(std::cos(angle));
            m_im[level][p] = static_cast<T>(-std::sin(angle));
        }
    }
    const T* Re(int level) const { return m_re[level].data(); }
    const T* Im(int level) const { return m_im[level].data(); }

private:
    std::vector<T> m_re[kMaxLevel + 1];
    std::vector<T> m_im[kMaxLevel + 1];
};

// Radix-4 twiddles per length 2^level: w^p, w^2p, w^3p for p < len / 4,
// w = e^(-2 pi i / len), one contiguous array per power.
class Twiddles4
{
public:
    void Ensure(int level)
    {
        if (level < 2 || !m_re[level][0].empty())
            return;
        const std::size_t len = std::size_t(1) << level;
        const std::size_t quarter = len / 4;
        for (int r = 0; r < 3; ++r) {
            m_re[level][r].resize(quarter);
            m_im[level][r].resize(quarter);
        }
        const double step = 2.0 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t p = 0; p < quarter; ++p) {
            for (int r = 0; r < 3; ++r) {
                const double angle = step * static_cast<double>(p * static_cast<std::size_t>(r + 1));
                m_re[level][r][p] = static_cast<float>(std::cos(angle));
                m_im[level][r][p] = static_cast<float>(-std::sin(angle));
            }
        }
    }
    const float* Re(int level, int power) const { return m_re[level][power - 1].data(); }
    const float* Im(int level, int power) const { return m_im[level][power - 1].data(); }

private:
    std::vector<float> m_re[kMaxLevel + 1][3];
    std::vector<float> m_im[kMaxLevel + 1][3];
};

// Per-thread work area: two ping-pong buffers (split real/imaginary parts) and the
// twiddle tables. Grows only.
template <typename T>
struct Work
{
    std::vector<T> ar, ai, br, bi;
    Twiddles<T> twiddles;
    Twiddles4 twiddles4; // used by the float transform only

    void Reserve(std::size_t n)
    {
        if (ar.size() < n) {
            ar.resize(n);
            ai.resize(n);
            br.resize(n);
            bi.resize(n);
        }
    }
};

template <typename T>
Work<T>& ThreadWork()
{
    thread_local Work<T> work;
    return work;
}

// Every butterfly value of the double transform is halved (so the whole transform
// is divided by n) and clamped.
inline double Halved(double v)
{
    v *= 0.5;
    if (v > kClampLimit)
        v = kClampLimit;
    if (v < -kClampLimit)
        v = -kClampLimit;
    return v;
}

// Stockham autosort decimation in frequency: the forward transform divided by n of
// the n points held in (xr, xi); (yr, yi) is scratch of the same size. Returns the
// buffer pair that holds the result (natural order, no bit reversal).
std::pair<double*, double*> StockhamDouble(double* xr, double* xi, double* yr, double* yi,
                                           int32_t n, Twiddles<double>& twiddles)
{
    int level = Log2(n);
    std::size_t stride = 1;
    for (std::size_t len = static_cast<std::size_t>(n); len >= 2; len /= 2, stride *= 2, --level) {
        twiddles.Ensure(level);
        const double* wr = twiddles.Re(level);
        const double* wi = twiddles.Im(level);
        const std::size_t half = len / 2;
        for (std::size_t p = 0; p < half; ++p) {
            const double cr = wr[p], ci = wi[p];
            const double* ar = xr + stride * p;
            const double* ai = xi + stride * p;
            const double* br = xr + stride * (p + half);
            const double* bi = xi + stride * (p + half);
            double* d0r = yr + stride * 2 * p;
            double* d0i = yi + stride * 2 * p;
            double* d1r = d0r + stride;
            double* d1i = d0i + stride;
            for (std::size_t q = 0; q < stride; ++q) {
                const double er = ar[q] - br[q], ei = ai[q] - bi[q];
                d0r[q] = Halved(ar[q] + br[q]);
                d0i[q] = Halved(ai[q] + bi[q]);
                d1r[q] = Halved(er * cr - ei * ci);
                d1i[q] = Halved(er * ci + ei * cr);
            }
        }
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    return {xr, xi};
}

// The float kernels also get an AVX2 build, picked at load time where the toolchain
// supports function multi-versioning; results are the same either way (no FMA).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define FFT_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define FFT_KERNEL
#endif

// Radix-4 butterflies of one twiddle group: count consecutive points taken from each
// of the four quarters (a, b, c, d), written to four consecutive output groups, with
// the twiddles w^p, w^2p, w^3p of the group applied to outputs 1 to 3.
FFT_KERNEL void Radix4Group(const float* __restrict ar, const float* __restrict ai,
                            const float* __restrict br, const float* __restrict bi,
                            const float* __restrict cr, const float* __restrict ci,
                            const float* __restrict dr, const float* __restrict di,
                            float* __restrict o0r, float* __restrict o0i, float* __restrict o1r,
                            float* __restrict o1i, float* __restrict o2r, float* __restrict o2i,
                            float* __restrict o3r, float* __restrict o3i, float c1r, float c1i,
                            float c2r, float c2i, float c3r, float c3i, std::size_t count)
{
    for (std::size_t q = 0; q < count; ++q) {
        const float t0r = ar[q] + cr[q], t0i = ai[q] + ci[q];
        const float t1r = ar[q] - cr[q], t1i = ai[q] - ci[q];
        const float t2r = br[q] + dr[q], t2i = bi[q] + di[q];
        const float t3r = bi[q] - di[q], t3i = dr[q] - br[q]; // -i (b - d)
        const float u1r = t1r + t3r, u1i = t1i + t3i;
        const float u2r = t0r - t2r, u2i = t0i - t2i;
        const float u3r = t1r - t3r, u3i = t1i - t3i;
        o0r[q] = t0r + t2r;
        o0i[q] = t0i + t2i;
        o1r[q] = u1r * c1r - u1i * c1i;
        o1i[q] = u1r * c1i + u1i * c1r;
        o2r[q] = u2r * c2r - u2i * c2i;
        o2i[q] = u2r * c2i + u2i * c2r;
        o3r[q] = u3r * c3r - u3i * c3i;
        o3i[q] = u3r * c3i + u3i * c3r;
    }
}

// The first radix-4 stage (stride 1): every butterfly has its own twiddles and its
// four outputs are adjacent.
FFT_KERNEL void Radix4First(const float* __restrict sr, const float* __restrict si,
                            float* __restrict dr, float* __restrict di,
                            const float* __restrict w1r, const float* __restrict w1i,
                            const float* __restrict w2r, const float* __restrict w2i,
                            const float* __restrict w3r, const float* __restrict w3i,
                            std::size_t quarter)
{
    const float* __restrict br = sr + quarter;
    const float* __restrict bi = si + quarter;
    const float* __restrict cr = br + quarter;
    const float* __restrict ci = bi + quarter;
    const float* __restrict er = cr + quarter;
    const float* __restrict ei = ci + quarter;
    for (std::size_t p = 0; p < quarter; ++p) {
        const float t0r = sr[p] + cr[p], t0i = si[p] + ci[p];
        const float t1r = sr[p] - cr[p], t1i = si[p] - ci[p];
        const float t2r = br[p] + er[p], t2i = bi[p] + ei[p];
        const float t3r = bi[p] - ei[p], t3i = er[p] - br[p];
        const float u1r = t1r + t3r, u1i = t1i + t3i;
        const float u2r = t0r - t2r, u2i = t0i - t2i;
        const float u3r = t1r - t3r, u3i = t1i - t3i;
        dr[4 * p] = t0r + t2r;
        di[4 * p] = t0i + t2i;
        dr[4 * p + 1] = u1r * w1r[p] - u1i * w1i[p];
        di[4 * p + 1] = u1r * w1i[p] + u1i * w1r[p];
        dr[4 * p + 2] = u2r * w2r[p] - u2i * w2i[p];
        di[4 * p + 2] = u2r * w2i[p] + u2i * w2r[p];
        dr[4 * p + 3] = u3r * w3r[p] - u3i * w3i[p];
        di[4 * p + 3] = u3r * w3i[p] + u3i * w3r[p];
    }
}

// A closing radix-2 stage (twiddle 1) over two halves of stride points.
FFT_KERNEL void Radix2Last(const float* __restrict sr, const float* __restrict si,
                           float* __restrict dr, float* __restrict di, std::size_t stride)
{
    for (std::size_t q = 0; q < stride; ++q) {
        dr[q] = sr[q] + sr[q + stride];
        di[q] = si[q] + si[q + stride];
        dr[q + stride] = sr[q] - sr[q + stride];
        di[q + stride] = si[q] - si[q + stride];
    }
}

// Unnormalised forward transform in float: Stockham radix-4 stages, one radix-2
// stage last when log2(n) is odd. Same conventions as StockhamDouble, without the
// halving.
std::pair<float*, float*> StockhamFloat(float* xr, float* xi, float* yr, float* yi, int32_t n,
                                        Twiddles4& twiddles)
{
    int level = Log2(n);
    std::size_t stride = 1;
    std::size_t len = static_cast<std::size_t>(n);
    for (; len >= 4; len /= 4, stride *= 4, level -= 2) {
        twiddles.Ensure(level);
        const float* w1r = twiddles.Re(level, 1);
        const float* w1i = twiddles.Im(level, 1);
        const float* w2r = twiddles.Re(level, 2);
        const float* w2i = twiddles.Im(level, 2);
        const float* w3r = twiddles.Re(level, 3);
        const float* w3i = twiddles.Im(level, 3);
        const std::size_t quarter = len / 4;
        if (stride == 1) {
            Radix4First(xr, xi, yr, yi, w1r, w1i, w2r, w2i, w3r, w3i, quarter);
        } else {
            const std::size_t span = stride * quarter;
            for (std::size_t p = 0; p < quarter; ++p) {
                const float* ar = xr + stride * p;
                const float* ai = xi + stride * p;
                float* o0r = yr + stride * 4 * p;
                float* o0i = yi + stride * 4 * p;
                Radix4Group(ar, ai, ar + span, ai + span, ar + 2 * span, ai + 2 * span,
                            ar + 3 * span, ai + 3 * span, o0r, o0i, o0r + stride, o0i + stride,
                            o0r + 2 * stride, o0i + 2 * stride, o0r + 3 * stride,
                            o0i + 3 * stride, w1r[p], w1i[p], w2r[p], w2i[p], w3r[p], w3i[p],
                            stride);
            }
        }
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (len == 2) {
        Radix2Last(xr, xi, yr, yi, stride);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    return {xr, xi};
}

// Transform of n real samples (n a power of two, n >= 2) through one complex
// transform of n/2 points. Returns the half spectrum Z (n/2 points, scaled by 1/n)
// from which Finish* below form X[k]; z holds even samples as real parts and odd
// samples as imaginary parts.
std::pair<const float*, const float*> HalfTransform(const float* samples, int32_t n,
                                                    Work<float>& work)
{
    const int32_t m = n / 2;
    work.Reserve(static_cast<std::size_t>(m));
    // Dividing by n up front (exact, a power of two) keeps every partial sum within
    // the range of the samples.
    const float inv = 1.0f / static_cast<float>(n);
    float* __restrict zr = work.ar.data();
    float* __restrict zi = work.ai.data();
    for (int32_t t = 0; t < m; ++t) {
        zr[t] = samples[2 * t] * inv;
        zi[t] = samples[2 * t + 1] * inv;
    }
    work.twiddles.Ensure(Log2(n));
    const auto result = StockhamFloat(work.ar.data(), work.ai.data(), work.br.data(),
                                      work.bi.data(), m, work.twiddles4);
    return {result.first, result.second};
}

// 2 X[k] for 0 < k < n/2 from the half spectrum: with A = Z[k], B = conj(Z[m-k]),
// 2X[k] = (A + B) - i w^k (A - B), w = e^(-2 pi i / n).
struct Doubled
{
    float re, im;
};

inline Doubled DoubledBin(const float* zr, const float* zi, const float* wr, const float* wi,
                          int32_t m, int32_t k)
{
    const float ar = zr[k], ai = zi[k];
    const float br = zr[m - k], bi = -zi[m - k];
    const float sr = ar + br, si = ai + bi;
    const float dr = ai - bi, di = br - ar; // -i (A - B)
    return {sr + (wr[k] * dr - wi[k] * di), si + (wr[k] * di + wi[k] * dr)};
}

// Peak amplitudes |2 X[k]| for 0 < k < m (same sums as DoubledBin).
FFT_KERNEL void Magnitudes(const float* __restrict zr, const float* __restrict zi,
                           const float* __restrict wr, const float* __restrict wi, std::size_t m,
                           float* __restrict out)
{
    for (std::size_t k = 1; k < m; ++k) {
        const float ar = zr[k], ai = zi[k];
        const float br = zr[m - k], bi = -zi[m - k];
        const float sr = ar + br, si = ai + bi;
        const float dr = ai - bi, di = br - ar;
        const float xr = sr + (wr[k] * dr - wi[k] * di);
        const float xi = si + (wr[k] * di + wi[k] * dr);
        out[k] = xr * xr + xi * xi;
    }
    for (std::size_t k = 1; k < m; ++k)
        out[k] = std::sqrt(out[k]);
}

} // namespace

bool FftFloat(const float* samples, int32_t count, std::vector<float>& real,
              std::vector<float>& imaginary, int32_t& size, int32_t scale)
{
    if (!samples || count < 1)
        return false;
    const int32_t n = TransformSize(count);
    const float factor = static_cast<float>(scale);
    real.assign(static_cast<std::size_t>(n), 0.0f);
    imaginary.assign(static_cast<std::size_t>(n), 0.0f);
    if (n == 1) {
        real[0] = samples[0] * factor;
        size = n;
        return true;
    }
    Work<float>& work = ThreadWork<float>();
    const auto [zr, zi] = HalfTransform(samples, n, work);
    const int32_t m = n / 2;
    const int level = Log2(n);
    const float* wr = work.twiddles.Re(level);
    const float* wi = work.twiddles.Im(level);
    const float half = 0.5f * factor;
    real[0] = (zr[0] + zi[0]) * factor;
    real[static_cast<std::size_t>(m)] = (zr[0] - zi[0]) * factor;
    for (int32_t k = 1; k < m; ++k) {
        const Doubled x = DoubledBin(zr, zi, wr, wi, m, k);
        real[static_cast<std::size_t>(k)] = x.re * half;
        imaginary[static_cast<std::size_t>(k)] = x.im * half;
        // Real input: X[n-k] = conj(X[k]).
        real[static_cast<std::size_t>(n - k)] = x.re * half;
        imaginary[static_cast<std::size_t>(n - k)] = -x.im * half;
    }
    size = n;
    return true;
}

bool AmplitudeSpectrum(const float* samples, int32_t count, std::vector<float>& amplitudes,
                       int32_t& bins)
{
    if (!samples || count < 1)
        return false;
    const int32_t n = TransformSize(count);
    const int32_t m = n / 2;
    amplitudes.resize(static_cast<std::size_t>(m));
    bins = m;
    if (m == 0)
        return true;
    Work<float>& work = ThreadWork<float>();
    const auto [zr, zi] = HalfTransform(samples, n, work);
    const int level = Log2(n);
    const float* wr = work.twiddles.Re(level);
    const float* wi = work.twiddles.Im(level);
    float* __restrict out = amplitudes.data();
    const float dc = 2.0f * (zr[0] + zi[0]);
    out[0] = std::fabs(dc);
    Magnitudes(zr, zi, wr, wi, static_cast<std::size_t>(m), out);
    return true;
}

bool FftComplex(const double* real, const double* imaginary, int32_t count,
                std::vector<double>& outReal, std::vector<double>& outImaginary, int32_t& size,
                bool inverse)
{
    size = 0;
    if (!real || count < 1)
        return false;
    const int32_t n = TransformSize(count);
    Work<double>& work = ThreadWork<double>();
    work.Reserve(static_cast<std::size_t>(n));
    // The inverse runs as conj(forward(conj(y))); halving and clamping commute with
    // the conjugation.
    const double sign = inverse ? -1.0 : 1.0;
    for (int32_t i = 0; i < n; ++i) {
        work.ar[static_cast<std::size_t>(i)] = real[i];
        work.ai[static_cast<std::size_t>(i)] = imaginary ? sign * imaginary[i] : 0.0;
    }
    const auto [xr, xi] = StockhamDouble(work.ar.data(), work.ai.data(), work.br.data(),
                                         work.bi.data(), n, work.twiddles);
    // The butterflies divide by n; the inverse multiplies by n again so that a round
    // trip returns its input.
    const double factor = inverse ? static_cast<double>(n) : 1.0;
    outReal.resize(static_cast<std::size_t>(n));
    outImaginary.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        outReal[static_cast<std::size_t>(i)] = xr[i] * factor;
        outImaginary[static_cast<std::size_t>(i)] = sign * xi[i] * factor;
    }
    size = n;
    return true;
}
