#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace quenz::dsp
{
/**
 * A linear fade-in of each hit (ride, open hat, congas): a gain that rises from 1 / length to 1
 * over `length` samples and then stays at 1.
 *
 * A pulse restarts the ramp at the first sample of the run it is given: processFromPulses runs
 * the samples before the block's first pulse without one and restarts the ramp at each pulse,
 * so every hit's ramp starts at its own sample wherever the host's block began, also when two
 * hits share a block. A ramp already under way is cut short by a new hit, and by a new length
 * (which finishes it at 1), so a change of the attack time never leaves a hit part-way up. A
 * length of 0 gives a block of ones.
 */
class AttackRamp
{
public:
    /** The rate the lengths in milliseconds are converted with. */
    void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Length from a time in ms, truncated to whole samples (see setLengthSamples). */
    void setLengthMs (float ms) noexcept { setLengthSamples ((std::int32_t) (ms * 0.001f * sampleRate)); }

    /** A length that differs from the stored one is stored and finishes the ramp at 1. */
    void setLengthSamples (std::int32_t newLength) noexcept
    {
        if (newLength == length)
            return;
        length = newLength;
        finish();
    }

    /** Ends the ramp: the gain is 1 until the next hit. */
    void finish() noexcept
    {
        remaining = 0;
        value = 1.0f;
    }

    /** Writes the gain for n samples; pulseStarted (a pulse began in this block) restarts the
        ramp at out[0]. */
    void process (float* out, int n, bool pulseStarted) noexcept
    {
        if (pulseStarted)
        {
            value = 0.0f;
            remaining = length;
        }

        int i = 0;
        if (remaining > 0)
        {
            const float step = 1.0f / (float) length;
            for (; i < n && remaining > 0; ++i, --remaining)
            {
                value += step;
                out[i] = value;
            }
        }

        if (remaining <= 0)
        {
            value = 1.0f;
            for (; i < n; ++i)
                out[i] = 1.0f;
        }
    }

    /** Writes the gain for n samples in which pulses start at the given samples, earliest first
        (those at n or beyond start in a later block): the samples before the first go on with the
        ramp under way, and the ramp restarts at each pulse's own sample. */
    void processFromPulses (float* out, int n, std::span<const std::int32_t> pulseStarts) noexcept
    {
        int from = 0;
        bool restart = false;
        for (const auto start : pulseStarts)
        {
            const auto at = std::clamp ((int) start, from, n);
            if (at >= n)
                break;
            process (out + from, at - from, restart);
            from = at;
            restart = true;
        }
        process (out + from, n - from, restart);
    }

    [[nodiscard]] std::int32_t getLengthSamples() const noexcept { return length; }
    [[nodiscard]] bool isRamping() const noexcept { return remaining > 0; }

private:
    std::int32_t length = 0; // ramp length in samples
    std::int32_t remaining = 0; // samples of the current ramp still to come
    float value = 1.0f; // the last gain written
    float sampleRate = 48000.0f; // for setLengthMs; the owner sets it at prepare
};
} // namespace quenz::dsp
