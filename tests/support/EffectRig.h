#pragma once

// Drives one voice effect (or a chain) the way its owner does, and measures what it does to
// impulses, sines, noise and bursts.

#include <core/ArenaAllocator.h>
#include <dsp/effects/VoiceEffect.h>

#include <span>
#include <vector>

namespace quenz::test
{
/** How an effect rig prepares the effect and feeds it. */
struct EffectRigSettings
{
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    int numChannels = 1; // voice chains run on one channel, bus chains on two
    bool forbidAllocation = true; // every process call under an AllocationGuard
};

/**
 * A prepared effect with a scratch arena sized from its own report, processing whole signals
 * block by block in place. The effect is the test's; the rig only drives it.
 */
class EffectRig
{
public:
    explicit EffectRig (dsp::VoiceEffect& effectToDrive, const EffectRigSettings& rigSettings = {});

    /** Prepares the effect again and sizes the scratch arena from its report. */
    void prepare (double sampleRate, int maxBlockSize);

    /**
     * Runs every channel through the effect in blocks of blockSize (the prepared size when 0),
     * continuing from the effect's present state. The channels must be of equal length.
     */
    std::vector<std::vector<float>> processChannels (std::vector<std::vector<float>> channels, int blockSize = 0);

    /** The signal on every channel; returns channel 0 of the result. */
    std::vector<float> process (const std::vector<float>& signal, int blockSize = 0);

    /** After a reset: the answer to a unit impulse at sample 0, numSamples long. */
    std::vector<float> impulseResponse (int numSamples, float height = 1.0f);

    /**
     * The gain in dB at each frequency: after a reset, a sine of the given amplitude for
     * `seconds`, and its own frequency's level in the second half of the output (so the effect
     * has settled) against the input's. Distortion products and noise do not count.
     */
    std::vector<double> responseDb (std::span<const double> frequencies, double amplitude = 0.25, double seconds = 0.2);

    /** The number of samples a duration covers at the rig's rate. */
    [[nodiscard]] int samples (double seconds) const noexcept { return (int) (seconds * settings.sampleRate); }

    dsp::VoiceEffect& effect;
    EffectRigSettings settings;
    qlib::core::ArenaAllocator arena;
    std::size_t reportedBytes = 0; // what prepare returned
    std::size_t mostBytesUsed = 0; // the most scratch any block took (stays within reportedBytes)
};

/** What a fresh Effect built on params, prepared by a rig with these settings, makes of a signal. */
template <typename Effect, typename Params>
std::vector<float> renderFresh (Params& params, const std::vector<float>& signal, const EffectRigSettings& settings = {})
{
    Effect effect { params };
    EffectRig rig { effect, settings };
    return rig.process (signal);
}
} // namespace quenz::test
