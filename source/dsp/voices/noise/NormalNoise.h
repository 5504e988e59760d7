#pragma once

#include <dsp/common/BlockMath.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
/**
 * Gaussian noise of deviation 1 / sqrt(2) (the open hat's noise) from JUCE's 48-bit generator:
 * two uniform draws u1, u2 per sample,
 *     sample = sqrt(-2 ln(1 - u1)) sin(2 pi u2) / sqrt(2).
 * A draw is the generator's 32-bit output over 2^32, limited to at most 1 - 2^-23: in single
 * precision the quotient can round up to 1 (and, short of that, to 1 - 2^-24), so the limit keeps
 * 1 - u1 at 2^-23 or more and the logarithm finite. JUCE 7's nextFloat replaces only an exact 1,
 * so the draw is made here.
 *
 * The generator is constructed with the open hat's seed rather than JUCE's default, which would
 * seed it from process-wide state; the owner reseeds it at every prepare so that the noise
 * repeats from there.
 */
class NormalNoise
{
public:
    static constexpr juce::int64 defaultSeed = 0x123456;

    explicit NormalNoise (juce::int64 seed = defaultSeed) noexcept
        : random (seed)
    {
    }

    /** Restarts the sequence: equal seeds give equal noise from here on. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    float nextSample() noexcept
    {
        const float u1 = nextUniform();
        const float u2 = nextUniform();
        return fromUniforms (u1, u2);
    }

    /** Writes n samples: the draws first, one after the other, then the samples side by side. */
    void process (float* out, int n) noexcept
    {
        constexpr int chunk = 64;
        float u1[chunk], u2[chunk];
        for (int done = 0; done < n; done += chunk)
        {
            const int m = std::min (chunk, n - done);
            for (int k = 0; k < m; ++k)
            {
                u1[k] = nextUniform();
                u2[k] = nextUniform();
            }
            for (int k = 0; k < m; ++k)
                out[done + k] = fromUniforms (u1[k], u2[k]);
        }
    }

    /** The sample for two uniform draws in [0, 1): the logarithm and the sine within a unit or
        two in the last place, in a form that vectorises. */
    static float fromUniforms (float u1, float u2) noexcept
    {
        return std::sqrt (-2.0f * logPrecise (1.0f - u1)) * sinPrecise (6.2831855f * u2) / 1.41421354f;
    }

    /** The largest uniform draw, 1 - 2^-23. */
    static constexpr float largestUniform = 0.99999988f;

private:
    float nextUniform() noexcept
    {
        constexpr float twoToMinus32 = 1.0f / 4294967296.0f;
        const auto u = (float) (juce::uint32) random.nextInt() * twoToMinus32;
        return std::min (u, largestUniform);
    }

    juce::Random random; // two draws per sample
};
} // namespace quenz::dsp
