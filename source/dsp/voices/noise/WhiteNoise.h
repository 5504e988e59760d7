#pragma once

#include <dsp/voices/noise/VoiceRandom.h>

#include <cstdint>

namespace quenz::dsp
{
/**
 * Uniform white noise in [-1, 1) (the clap), one VoiceRandom draw per sample: the draw's top 25
 * bits, re-centred, in steps of 2^-24. Mean 0, deviation 1 / sqrt(3).
 */
class WhiteNoise
{
public:
    explicit constexpr WhiteNoise (std::uint32_t seed) noexcept
        : random (seed)
    {
    }

    /** Back to the first sample of its seed (a host's reset; the voice's own reset never does this). */
    void restart() noexcept { random.restart(); }

    float nextSample() noexcept
    {
        // Both terms are integers below 2^25, so the float result is exact.
        return (float) ((std::int32_t) (random.next() >> 7) - (1 << 24)) * 5.9604645e-8f;
    }

    /** Writes n samples. */
    void process (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = nextSample();
    }

    [[nodiscard]] std::uint32_t getState() const noexcept { return random.getState(); }

private:
    VoiceRandom random; // one draw per sample; back to its seed only on a host's reset
};
} // namespace quenz::dsp
