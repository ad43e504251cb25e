#pragma once

#include <cstdint>
#include <vector>

// Radix-2 transforms of the computed spectra.
//
// Size: n is the largest power of two not above the sample count, at most 65536.
// Only the first n samples are transformed; the rest are ignored and nothing is
// zero-padded. A count below 1 (or no samples) fails.
//
// Forward results are the DFT divided by n: X[k] = (1/n) sum_t x[t] e^(-2 pi i t k / n),
// so a constant signal c gives X[0] = c.
//
// Each thread keeps its own work buffers and twiddle tables; they only grow, so
// repeated transforms of one size allocate nothing but the caller's outputs (and
// nothing at all when the caller reuses its vectors). Any thread may call these.

inline constexpr int32_t kFftMaxSize = 65536;

// Full complex spectrum of real samples: real and imaginary get n values each,
// multiplied by scale. Size is left untouched on failure.
bool FftFloat(const float* samples, int32_t count, std::vector<float>& real,
              std::vector<float>& imaginary, int32_t& size, int32_t scale);

// Peak amplitudes 2|X[k]| for k < bins = n / 2: a sine of amplitude A that fills
// bin k exactly (k cycles in n samples, 0 < k < n/2) gives A at bin k.
// amplitudes gets exactly bins values; count 1 gives 0 bins and succeeds.
bool AmplitudeSpectrum(const float* samples, int32_t count, std::vector<float>& amplitudes,
                       int32_t& bins);

// Complex transform in double; imaginary may be null (taken as zero). Forward as
// above; the inverse is the plain sum X[t] = sum_k Y[k] e^(+2 pi i t k / n), so
// inverse(forward(x)) gives x back. Every butterfly value is clamped to about
// +-1e32 (the float nearest 1e32) so results stay convertible to float.
// size is set to 0 first and to n on success.
bool FftComplex(const double* real, const double* imaginary, int32_t count,
                std::vector<double>& outReal, std::vector<double>& outImaginary, int32_t& size,
                bool inverse);
