#pragma once

#include "VoiceEffect.h"

#include <dsp/DelayLine.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/blocks/RingModParams.h>

#include <vector>

namespace quenz::dsp
{
/**
 * Multiplies the voice by a slow sine carrier (1 to 150 Hz) through a model of a diode ring:
 * with carrier q and input x, R = D (q + x / 2) − D (q − x / 2), where D (v) = d (v) + d (−v)
 * sums two diodes that conduct above 0.36 (a soft knee up to 0.45, unit slope beyond), and the
 * ring's output is 1.5 R − 0.5 R³. For a carrier swinging between ±1 that is close to the
 * voice times a rounded square of the carrier: sidebands at the voice's frequencies ± the rate
 * and its odd multiples. The result is delayed (0 to 1024 samples, read between samples),
 * high-passed (second-order state-variable, Q 0.7071) and mixed with the dry voice along an
 * equal-power curve: wet sin (m π / 4), dry sin ((1 − m / 2) π / 2), both sin (π / 4) at m = 1.
 *
 * The mix glides over 50 ms; rate, low cut and delay change at block edges. The carrier, the
 * delay line and the filter run on across blocks; a mix of 0 (once its glide is over) passes
 * the voice untouched and resets the effect, so the carrier starts again from 0.
 *
 * The delay line's storage (1026 samples) is allocated by prepare rather than held in the
 * object: the object lives in the voices' shared object arena.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the two gains.
 */
class RingModEffect final : public VoiceEffect
{
public:
    static constexpr int maxDelaySamples = 1024;

    explicit RingModEffect (const RingModParams& ringModParams);

    [[nodiscard]] std::string_view getName() const override { return "Ring Mod."; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    /** A sine by the rotation of (cos, sin): a stable, drift-free recursion at a fixed step. */
    struct Carrier
    {
        float cosine = -1.0f;
        float sine = 0.0f;
        float step = 0.0f; // 2 sin (π rate / fs)
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    void updateSettings() noexcept;

    const RingModParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size
    float sampleRate = 48000.0f;

    qlib::dsp::SmoothedBufferValue<float> wetGain; // sin (m π / 4)
    qlib::dsp::SmoothedBufferValue<float> dryGain; // sin ((1 − m / 2) π / 2)
    Carrier carrier;
    std::vector<float> delayStorage; // the delay line's memory, allocated by prepare
    qlib::dsp::DelayLine<float> delay;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> lowCut;
    bool stateDirty = false; // the effect has run since it was last reset
};
} // namespace quenz::dsp
