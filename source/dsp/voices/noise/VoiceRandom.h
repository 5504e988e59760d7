#pragma once

#include <cstdint>

namespace quenz::dsp
{
/**
 * The voices' random generator: the 32-bit linear congruential step
 * x <- 196314165 x + 907633515 (mod 2^32), whose period is the full 2^32.
 *
 * Every owner holds its own instance with its own fixed seed and never reseeds it while it plays,
 * so a voice's noise depends only on how much of it the voice has drawn since it was built: two
 * owners seeded alike (the two toms, the two congas) produce the same noise, and no owner disturbs
 * another. Only a host's reset takes it back to its seed (restart), so that the next hit sounds as
 * in a fresh instance.
 */
class VoiceRandom
{
public:
    explicit constexpr VoiceRandom (std::uint32_t seed) noexcept
        : initialState (seed),
          state (seed)
    {
    }

    /** Back to the seed it was built with: the draws repeat from the first. */
    constexpr void restart() noexcept { state = initialState; }

    /** Advances the state and returns it. */
    constexpr std::uint32_t next() noexcept
    {
        state = multiplier * state + increment;
        return state;
    }

    /** Advances the state and returns its top 24 bits as a float in [0, 1). */
    constexpr float nextUnit() noexcept { return toUnit (next()); }

    /** The top 24 bits of a state as a float in [0, 1), exactly (k 2^-24). */
    static constexpr float toUnit (std::uint32_t x) noexcept { return (float) (x >> 8) * 5.9604645e-8f; }

    [[nodiscard]] constexpr std::uint32_t getState() const noexcept { return state; }

    static constexpr std::uint32_t multiplier = 196314165u;
    static constexpr std::uint32_t increment = 907633515u;

private:
    std::uint32_t initialState; // the seed
    std::uint32_t state; // the last value drawn (the seed before the first draw)
};
} // namespace quenz::dsp
