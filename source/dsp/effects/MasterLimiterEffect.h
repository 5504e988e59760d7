#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/MixerParams.h>

#include <cstdint>

namespace quenz::dsp
{
/**
 * The output buses' limiter: the main bus's after the filter, and the first effect of every
 * auxiliary bus. All seventeen read the same master parameters.
 *
 * It drives the bus by a gain (drive plus drive offset, in dB), follows one peak envelope of the
 * mean of the channels, high-passed so that low rumble does not pump the bus, and turns the
 * envelope into a gain with a soft knee around 0 dBFS: above the knee every decibel over 0 dBFS
 * comes out as half a decibel (2:1). The attack is instant and there is no look-ahead; the
 * clipper after it catches what gets through.
 *
 * The side-chain high-pass is off at the bottom of its range (10 Hz). The gain computer works on
 * four envelope values at a time, with the same branch-free arithmetic for the rest, so a block
 * split anywhere gives the same gains. A side chain that has gone to NaN (a NaN at the input)
 * resets the limiter at the end of its block.
 *
 * A silent block (all zeros, as the main bus is between sounds) passes as it is: only the state
 * moves on, exactly as processing it would have moved it.
 *
 * Scratch: the drive ramp, then the side chain beside the high-pass's cutoff ramp: two pieces
 * of the block.
 */
class MasterLimiterEffect final : public VoiceEffect
{
public:
    explicit MasterLimiterEffect (const MasterLimiterParams& limiterParams);

    [[nodiscard]] std::string_view getName() const override { return "Master Limiter"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;

private:
    void processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;
    void applyDrive (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * High-passes the side chain and replaces it by its envelope, in place; with samples null,
     * moves the state on over numSamples of silence.
     */
    void followSideChain (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;

    /** The side chain's high-pass section: a second-order Butterworth state-variable filter. */
    struct SideChainFilter
    {
        qlib::dsp::StateVariableCoefficients<float> coefficients;
        float cutoff = 0.0f; // Hz, what the coefficients were designed for (0: none yet)
        float s1 = 0.0f; // first integrator state
        float s2 = 0.0f; // second integrator state
    };

    const MasterLimiterParams& params;
    float sampleRate = 48000.0f;
    float envelope = 0.0f; // the peak envelope of the side chain, carried from block to block
    qlib::dsp::SmoothedBufferValue<float> drive; // the drive gain (linear)
    SideChainFilter sideChainFilter;
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> sideChainCutoff; // Hz
    struct ReleaseStep
    {
        float milliseconds = -1.0f; // the release time the step was computed for (none yet)
        float step = 0.0f; // the envelope's share of the way towards a lower level, per sample
    };
    ReleaseStep release;
    int preparedBlockSize = 0;
};
} // namespace quenz::dsp
