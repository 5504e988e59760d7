#pragma once

#include <core/ArenaAllocator.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/voices/envelopes/EnvelopeFollower.h>
#include <dsp/voices/noise/GaussianNoise.h>

#include <cstddef>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The sizzle of both snares: Gaussian noise through a resonant low-pass, shaped by the square of
 * an envelope that follows the trigger, driven into a logistic sigmoid and scaled by its level.
 * The sigmoid's offset (0.25 below zero) keeps a little of the noise's lower half: the sizzle
 * grows brighter and denser as the drive rises. The sigmoid's value at rest is taken off, so the
 * sizzle is exactly silent while its envelope is closed.
 *
 * Settings are copied in before each use; the random state runs on from hit to hit and only a
 * host's reset (restart) takes it back to its seed, so a voice's renders differ by their noise only.
 */
struct SnareNoise
{
    static constexpr std::uint32_t seed = 0x1234321u;

    float cutoff = 500.0f; // Hz
    float release = 100.0f; // ms
    float drive = 0.5f; // 0..1
    float level = -6.0f; // dB
    float attack = 0.01f; // ms
    float q = 1.0f;

    /** Sample rate, filter and smoothers for blocks of up to maxBlockSize; returns the scratch bytes one block needs. */
    std::size_t prepare (double sampleRate, int maxBlockSize);

    /** Clears filter and envelope and snaps both smoothers to the settings (the noise runs on). */
    void reset() noexcept;

    /** A host's reset: as prepare leaves it at the current settings, with the noise back at its
        seed. Allocates nothing. */
    void restart() noexcept;

    /** While the voice is idle: the drive glides on, the level snaps to its setting. */
    void idleRefresh (int numSamples) noexcept;

    /**
     * One block of numSamples, fed by trigger (numSamples samples), into a block taken from
     * arena (nullptr when the arena has no room for it and its level ramp).
     */
    [[nodiscard]] float* process (const float* trigger, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;

    /**
     * process in three steps, for a voice that runs the filter and the envelope beside its own
     * circuits: beginBlock takes the block from arena (nullptr when it has no room) and fills it
     * with the raw noise; a Run filters each sample and shapes it by the trigger's envelope;
     * finishBlock drives the block into the sigmoid and sets its level.
     */
    [[nodiscard]] float* beginBlock (int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;

    struct Run
    {
        qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::lowpass>::Run filter;
        EnvelopeFollower follower;
        float envelope;

        /** One raw noise sample, filtered and shaped by the envelope of the trigger sample. */
        float processSample (float noise, float trigger) noexcept
        {
            const auto x = filter.processSample (noise * 0.70710677f);
            follower.step (envelope, trigger);
            return x * (envelope * envelope);
        }
    };

    [[nodiscard]] Run beginRun() const noexcept;
    void endRun (const Run& run) noexcept;

    void finishBlock (float* block, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;

    /** The logistic sigmoid with its exp2 exponent limited to [-126, 126]. */
    [[nodiscard]] static float sigmoid (float x) noexcept;

private:
    [[nodiscard]] float levelGain() const noexcept;

    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> driveSmoother; // 1 + 8 · drive
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::lowpass> filter;
    GaussianNoise noise { seed };
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> levelSmoother; // gain of level - 12 dB
    float envelope = 0.0f;
    float sampleRate = 44100.0f;
};

/** The smallest multiple of 4 not below n: the floats a scratch block of n samples holds. */
[[nodiscard]] constexpr int roundUpToFour (int n) noexcept
{
    return (n + 3) / 4 * 4;
}
} // namespace quenz::dsp
