/*
 * Provides an iterative radix-2 FFT in double precision, rectangular or symmetric Hann window
 * weights, and a one-sided spectrum of a float signal. spectrumOf windows the signal, zero-pads it
 * to the FFT size, transforms it and keeps only the bins from 0 to half the size.
 */
#include "Fft.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace quenz::test
{
std::size_t nextPowerOfTwo (std::size_t n) noexcept
{
    std::size_t size = 1;
    // 0 and 1 both give 1, and 5 gives 8.
    while (size < n)
        size *= 2;
    return size;
}

void fft (std::span<std::complex<double>> data)
{
    const auto n = data.size();
    // n & (n - 1) clears the lowest set bit, so it is zero only for a power of two.
    assert (n > 0 && (n & (n - 1)) == 0);

    // Bit-reversed order, then butterflies of growing length.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        // j counts in bit-reversed order by adding one from the top bit down: for n = 8, i = 1, 2
        // and 3 give j = 4, 2 and 6.
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Swapping only when i < j exchanges each pair once rather than twice.
        if (i < j)
            std::swap (data[i], data[j]);
    }

    // Twiddles straight from sin and cos, once: no error builds up along a recurrence.
    std::vector<std::complex<double>> twiddles (n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar (1.0, -2.0 * std::numbers::pi * (double) k / (double) n);

    for (std::size_t length = 2; length <= n; length *= 2)
    {
        const auto half = length / 2;
        // The table holds the n / 2 twiddles of the full size, and a stage of length L uses every
        // (n / L)-th of them: for n = 8 and length 4, the step is 2, using k = 0 and 2.
        const auto twiddleStep = n / length;
        for (std::size_t start = 0; start < n; start += length)
        {
            for (std::size_t k = 0; k < half; ++k)
            {
                const auto w = twiddles[k * twiddleStep];
                auto& a = data[start + k];
                auto& b = data[start + k + half];
                // Written out: std::complex's operator* checks for infinities on every call.
                const std::complex<double> t { w.real() * b.real() - w.imag() * b.imag(), w.real() * b.imag() + w.imag() * b.real() };
                // b is computed before a is overwritten, since both use the old a.
                b = a - t;
                a = a + t;
            }
        }
    }
}

std::vector<double> windowWeights (Window window, std::size_t n)
{
    std::vector<double> weights (n, 1.0);
    // With n = 1, the divisor n - 1 would be zero, so a single sample keeps weight 1.
    if (window == Window::hann && n > 1)
        for (std::size_t i = 0; i < n; ++i)
            weights[i] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) i / (double) (n - 1));
    return weights;
}

std::vector<std::complex<double>> spectrumOf (std::span<const float> signal, std::size_t fftSize, Window window)
{
    // A signal longer than fftSize would be written past the end of data.
    assert (fftSize >= signal.size());
    const auto weights = windowWeights (window, signal.size());
    std::vector<std::complex<double>> data (fftSize);
    for (std::size_t i = 0; i < signal.size(); ++i)
        data[i] = (double) signal[i] * weights[i];
    fft (data);
    // For real input the upper bins mirror the lower ones, so 1024 points keep 513 bins.
    data.resize (fftSize / 2 + 1);
    return data;
}
} // namespace quenz::test
