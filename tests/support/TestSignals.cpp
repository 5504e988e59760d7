/*
 * Builds deterministic float test signals in double precision: impulses, plain and decaying sines,
 * seeded noise, edged bursts and their sums. A private linear congruential generator supplies the
 * noise, so a seed yields identical samples everywhere. Bursts write a generated piece into
 * silence and are cut off at the buffer's end.
 */
#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::test
{
namespace
{
    /** A small linear congruential generator, so the noise is the same with every standard library. */
    struct Lcg
    {
        std::uint32_t state;
        double nextBipolar() noexcept
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the 32-bit state, divided by 2^23 and lowered by 1, give values
            // in [−1, 1): state 0 gives −1, state 0xFFFFFFFF gives 1 − 2^−23.
            return (double) (state >> 8) / (double) (1u << 23) - 1.0;
        }
    };
} // namespace

std::vector<float> impulse (std::size_t numSamples, std::size_t position, float height)
{
    std::vector<float> signal (numSamples, 0.0f);
    // A position at or past the end leaves pure silence.
    if (position < numSamples)
        signal[position] = height;
    return signal;
}

std::vector<float> sine (double frequency, double sampleRate, std::size_t numSamples, double amplitude, double phase)
{
    std::vector<float> signal (numSamples);
    const auto step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (std::size_t i = 0; i < numSamples; ++i)
        signal[i] = (float) (amplitude * std::sin (step * (double) i + phase));
    return signal;
}

std::vector<float> decayingSine (double frequency, double sampleRate, std::size_t numSamples, double t60, double amplitude)
{
    auto signal = sine (frequency, sampleRate, numSamples, amplitude);
    for (std::size_t i = 0; i < numSamples; ++i)
        signal[i] = (float) ((double) signal[i] * std::pow (10.0, -3.0 * (double) i / (sampleRate * t60)));
    return signal;
}

std::vector<float> whiteNoise (std::size_t numSamples, std::uint32_t seed, double amplitude)
{
    Lcg random { seed };
    std::vector<float> signal (numSamples);
    for (auto& x : signal)
        x = (float) (amplitude * random.nextBipolar());
    return signal;
}

std::vector<float> toneBurst (double frequency, double sampleRate, std::size_t numSamples, std::size_t start, std::size_t length, double amplitude)
{
    constexpr std::size_t edge = 32;
    std::vector<float> signal (numSamples, 0.0f);
    const auto step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (std::size_t i = 0; i < length && start + i < numSamples; ++i)
    {
        // fromEdge is the distance to the nearer end. Within 32 samples of it the gain follows a
        // half cosine: 0 at the end sample, 0.5 at distance 16. A burst shorter than 64 samples
        // never reaches full gain. A zero length skips the loop before length − 1 − i could wrap.
        const auto fromEdge = std::min (i, length - 1 - i);
        const auto gain = fromEdge >= edge ? 1.0 : 0.5 - 0.5 * std::cos (std::numbers::pi * (double) fromEdge / (double) edge);
        signal[start + i] = (float) (amplitude * gain * std::sin (step * (double) i));
    }
    return signal;
}

std::vector<float> noiseBurst (std::size_t numSamples, std::size_t start, std::size_t length, std::uint32_t seed, double amplitude)
{
    std::vector<float> signal (numSamples, 0.0f);
    const auto noise = whiteNoise (length, seed, amplitude);
    for (std::size_t i = 0; i < length && start + i < numSamples; ++i)
        signal[start + i] = noise[i];
    return signal;
}

std::vector<float> mix (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> sum (std::max (a.size(), b.size()), 0.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        sum[i] += a[i];
    for (std::size_t i = 0; i < b.size(); ++i)
        sum[i] += b[i];
    return sum;
}

std::vector<float> kickLike (std::size_t numSamples, double sineAmplitude)
{
    // 240 samples at testRate make the 5 ms click.
    return mix (decayingSine (55.0, testRate, numSamples, 0.4, sineAmplitude), noiseBurst (numSamples, 0, 240, 7, 0.3));
}
} // namespace quenz::test
