#pragma once

#include <dsp/voices/noise/VoiceRandom.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quenz::dsp
{
/**
 * Gaussian white noise (snare noise, congas' slap, crash), mean 0 and deviation 1, made in pairs
 * by the Box-Muller transform from two draws of a VoiceRandom:
 *     u1, u2 uniform in [0, 1),  r = sqrt(-2 ln(1 - u1)),  theta = 2 pi u2 - pi,
 *     pair = (r cos theta, r sin theta).
 * The logarithm and the sine are polynomials; their small errors are part of the voices' sound,
 * so they are written out here with their evaluation order.
 *
 * The polynomial logarithm is not exactly 0 at 1: for two of the 2^24 values of u1 (u1 = 2^-24
 * and 3 * 2^-24) it comes out slightly positive, which would make the radius the square root of
 * a negative number, and one NaN silences the whole block. The logarithm is therefore limited
 * to at most 0 (a radius of 0 for those two draws).
 */
class GaussianNoise
{
public:
    struct Pair
    {
        float first;
        float second;
    };

    explicit constexpr GaussianNoise (std::uint32_t seed) noexcept
        : random (seed)
    {
    }

    /** Back to the first pair of its seed (a host's reset; the voices' own resets never do this). */
    void restart() noexcept { random.restart(); }

    /** One pair: two random draws. */
    Pair nextPair() noexcept
    {
        const auto x1 = random.next();
        return pairOf (x1, random.next());
    }

    /** The pair two draws give. */
    static Pair pairOf (std::uint32_t x1, std::uint32_t x2) noexcept
    {
        // Both shifted draws are below 2^24, so the signed conversions give the same floats as
        // unsigned ones would, and they vectorise.
        const float r = radius (x1 >> 8);
        const float theta = (float) (std::int32_t) (x2 >> 8) * 5.9604645e-8f * 6.2831855f - 3.1415927f;
        return { r * sinApprox (1.5707964f - std::abs (theta)), r * sinApprox (theta) };
    }

    /**
     * Writes numPairs pairs, 2 numPairs samples. The draws come first, one after the other, and
     * then the pairs are made from them side by side.
     */
    void processPairs (float* out, int numPairs) noexcept
    {
        constexpr int chunk = 64;
        std::uint32_t draws[2 * chunk];
        for (int done = 0; done < numPairs; done += chunk)
        {
            const int pairs = std::min (chunk, numPairs - done);
            for (int k = 0; k < 2 * pairs; ++k)
                draws[k] = random.next();
            float* o = out + 2 * done;
            for (int k = 0; k < pairs; ++k)
            {
                const auto pair = pairOf (draws[2 * k], draws[2 * k + 1]);
                o[2 * k] = pair.first;
                o[2 * k + 1] = pair.second;
            }
        }
    }

    /**
     * Writes n samples, two per pair. With an odd n the last pair's second value is dropped, as if
     * it had gone into the padding behind the block: the next call starts with a new pair either
     * way.
     */
    void process (float* out, int n) noexcept
    {
        processPairs (out, n / 2);
        if (n % 2 != 0)
            out[n - 1] = nextPair().first;
    }

    /** The radius sqrt(-2 min(0, ln(1 - u1))) for u1 = top24 2^-24 (top24 < 2^24). */
    static float radius (std::uint32_t top24) noexcept
    {
        const float u1 = (float) (std::int32_t) top24 * 5.9604645e-8f;
        return std::sqrt (-2.0f * std::min (0.0f, logApprox (1.0f - u1)));
    }

    /** Natural logarithm for x > 0: ln 2 (e + log2 m), x = m 2^e with m in [1, 2), log2 m a quartic. */
    static float logApprox (float x) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (x);
        const auto e = (float) ((std::int32_t) ((bits >> 23) & 0xffu) - 127);
        const auto m = std::bit_cast<float> ((bits & 0x007fffffu) | 0x3f800000u);
        const float log2m = ((-0.08213036f * m + 0.6497095f) * (m * m) - 2.1341298f * m + 4.086378f) * m - 2.5198274f;
        return (log2m + e) * 0.6931472f;
    }

    /** sin y for |y| <= pi: an odd polynomial, within 7.5e-4. */
    static float sinApprox (float y) noexcept
    {
        const float y2 = y * y;
        return y * (9.869605f - y2) * (0.10125663f + y2 * (-0.0065009617f + 0.00013989932f * y2));
    }

    [[nodiscard]] std::uint32_t getState() const noexcept { return random.getState(); }

private:
    VoiceRandom random; // two draws per pair; back to its seed only on a host's reset
};
} // namespace quenz::dsp
