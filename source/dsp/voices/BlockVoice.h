#pragma once

#include "VoiceModel.h"
#include "circuits/PulseShaper.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/BlockParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * The wood block. The trigger pulse is shaped by a diode pulse circuit (never negative) and
 * drives a four-state resonator: two damped two-pole resonators in cascade with feedback from
 * the second into the first,
 *     s0' = -2a s0 + s1 + k s3 + u,  s1' = -s0,  s2' = -s1 - 2a s2 + s3,  s3' = -s2,  y = -s3,
 * at unit angular frequency, discretised by the bilinear transform pre-warped at the pitch. The
 * damping a comes from "decay", the feedback k = 3.8 fb a² from "resonance". Three states pass a
 * soft saturation w / √(1 + g² w²) every sample, g from "tone" (10 down to 0.05, smoothed) with g²
 * scaled by 48 kHz over the rate, so the saturation squeezes as much per second at every rate. The output is
 * soft-clipped towards ±0.5 and high-passed at "cutoff".
 *
 * The discrete system is made once per block with the exact inverse of I - q A; its direct term
 * is 0, as the plain product of the output and input vectors gives.
 *
 * Scratch: the smoothed tone, one float per sample.
 */
class BlockVoice final : public VoiceModel<Voice::Block, BlockVoice, BlockParams, VoiceChainOfSlot<Voice::Block>>
{
public:
    BlockVoice (BlockParams& params, qlib::core::ArenaAllocator& chainArena);

    static MainParameters mainParametersOf (const BlockParams& params);

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    using Matrix = std::array<std::array<float, 4>, 4>; // [row][column]
    using Vector = std::array<float, 4>;

    /** The discrete resonator for damping a, feedback k and pre-warped frequency q = tan (pi f / fs). */
    struct Discrete
    {
        Matrix Ad {};
        Vector Ed {};
        Vector Hd {};
        float Dd = 0.0f;

        [[nodiscard]] static Discrete design (float a, float k, float q) noexcept;
    };

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    /** The pulse circuit's load and bleed; unchanged values propagate nothing. */
    void setPulseValues() noexcept;

    /** Shaped pulses in place: max (0, v (Rload)), doubled. */
    void shapePulses (float* samples, int numSamples) noexcept;

    /** Shapes the pulses and rings the resonator with them, then soft clips and high-passes the
        ring, in place; tones holds g per sample. */
    void ring (float* samples, int numSamples, const Discrete& d, const float* tones) noexcept;

    using PulseCircuit = PulseShaperWDF<qlib::wdf::Omega::Omega>;
    PulseCircuit pulse { blockPulseValues };
    Vector state {}; // s0 to s3
    float sampleRate = 48000.0f;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> highPass;
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> tone; // g, from 1 - "tone"

    /** The pulse circuit as built; its load and bleed take their working values at the first block. */
    static constexpr PulseShaperValues blockPulseValues { 4700.0f, 100.0e3f, 15.0e-9f, 0.029f, 2.52e-9f, 0.0492701f };
};
} // namespace quenz::dsp
