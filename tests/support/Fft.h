#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace quenz::test
{
/** The smallest power of two that is at least n (1 for n = 0). */
[[nodiscard]] std::size_t nextPowerOfTwo (std::size_t n) noexcept;

/**
 * In-place complex FFT, e^(-j2πkn/N), no scaling; N must be a power of two. Double precision, so
 * the analysis built on it does not add float rounding to what it measures.
 */
void fft (std::span<std::complex<double>> data);

/** The analysis windows: none, or a symmetric Hann window over the whole segment. */
enum class Window
{
    rectangular,
    hann
};

/** The window's weights for a segment of n samples. */
[[nodiscard]] std::vector<double> windowWeights (Window window, std::size_t n);

/**
 * The one-sided spectrum (bins 0 to fftSize / 2) of the windowed signal, zero-padded to fftSize
 * (a power of two, at least the signal's length).
 */
[[nodiscard]] std::vector<std::complex<double>> spectrumOf (std::span<const float> signal, std::size_t fftSize, Window window);
} // namespace quenz::test
