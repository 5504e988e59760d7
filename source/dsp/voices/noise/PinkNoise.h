#pragma once

#include <dsp/voices/noise/VoiceRandom.h>

#include <array>
#include <bit>
#include <cstdint>

namespace quenz::dsp
{
/**
 * Pink noise (the ride's noise, the toms' rumble) as the sum of eight rows of held white noise.
 *
 * An 8-bit counter steps once per sample; row k draws a new uniform value whenever bit k of the
 * counter flips, that is every 2^k samples. Each row is white noise held over its own length, and
 * holds of doubling length put about equal energy into each octave: -3 dB per octave within a dB
 * from 100 Hz to 10 kHz at 48 kHz. Below that the longest hold (128 samples) flattens the slope.
 *
 * reset() restarts the counter and clears the rows, so the first sample after it draws all eight
 * rows afresh; the random state continues, so a reset never replays earlier noise. restart()
 * (a host's reset) goes back to where a new generator starts, so the noise repeats from there.
 */
class PinkNoise
{
public:
    static constexpr int numRows = 8;
    static constexpr std::uint32_t seed = 1126245189u;

    /** Counter -1 and every row 0; the random state is kept. */
    void reset() noexcept
    {
        counter = -1;
        rows.fill (0.0f);
    }

    /** As built: reset, and the random state back to the seed. */
    void restart() noexcept
    {
        reset();
        random.restart();
    }

    [[nodiscard]] float nextSample() noexcept
    {
        const auto previous = counter;
        counter = previous >= 255 ? 0 : previous + 1;
        // The bits that flipped (all eight when the counter leaves -1 or wraps from 255), lowest
        // first: the rows draw in that order.
        for (auto flipped = (std::uint32_t) (previous ^ counter) & 0xffu; flipped != 0; flipped &= flipped - 1)
            rows[(std::size_t) std::countr_zero (flipped)] = random.nextUnit() - 0.5f;

        float sum = 0.0f;
        for (const auto row : rows)
            sum += row;
        return sum * 0.125f;
    }

    /** Writes n samples. */
    void process (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = nextSample();
    }

private:
    std::int32_t counter = -1; // steps 0..255; -1 makes the next sample draw every row
    std::array<float, numRows> rows {}; // row k: the value drawn when bit k last flipped, in [-0.5, 0.5)
    VoiceRandom random { seed }; // shared by the rows in draw order; back to the seed only in restart
};
} // namespace quenz::dsp
