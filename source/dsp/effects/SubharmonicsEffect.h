#pragma once

#include "VoiceEffect.h"

#include <dsp/BypassProcessor.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/blocks/SubharmonicsParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * Adds a synthetic octave below the kick. A band-limited copy of the voice (6th-order Butterworth
 * low-pass, then 4th-order Butterworth high-pass) drives a flip-flop that counts every peak and
 * every trough as a turn and flips a ±1 square every second turn: one square period per two
 * input periods. The square takes the loudness contour of the dry voice from an attack/release
 * follower, is smoothed by a second 6th-order low-pass and added to the voice at the sub gain
 * dbGain (106 (depth × amount)^0.2 − 100): +6 dB at depth × amount = 1, falling steeply towards
 * nothing as either goes to 0.
 *
 * An amount of 0 switches the effect off through a one-block crossfade; while it stays off the
 * voice passes untouched and the state is held at its start. The divider keeps its phase across
 * blocks. Cutoffs and times change at block edges; the sub gain glides over 50 ms.
 *
 * The eight sections step side by side on vector lanes, each a sample or two behind the one
 * before it, with the arithmetic of one section at a time: the output is the same.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the sub signal, its gain and, in the
 * block where the effect switches, a copy of the dry block.
 */
class SubharmonicsEffect final : public VoiceEffect
{
public:
    explicit SubharmonicsEffect (const SubharmonicsParams& subharmonicsParams);

    [[nodiscard]] std::string_view getName() const override { return "Subharmonics"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    /** One state-variable section of the cascades: its tuning and its two integrator states. */
    struct Section
    {
        qlib::dsp::StateVariableCoefficients<float> coefficients;
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    /** The flip-flop that halves the frequency of the band-limited voice. */
    struct OctaveDivider
    {
        bool rising = true;
        int turnCount = 0;
        float squareLevel = 1.0f;
        float previousInput = 0.0f;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    void renderSub (const float* dry, float* sub, int numSamples) noexcept;
    void tuneSections() noexcept;
    void clearState() noexcept;
    [[nodiscard]] bool isOn() const noexcept;

    const SubharmonicsParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size
    float sampleRate = 44100.0f;
    float envelope = 0.0f; // the follower of the dry voice's level

    // 0–2 the input low-pass, 3–4 the input high-pass, 5–7 the output low-pass.
    std::array<Section, 8> sections;
    OctaveDivider divider;

    qlib::dsp::SmoothedBufferValue<float> subGain;
    qlib::dsp::BypassProcessor<float> bypass;
};
} // namespace quenz::dsp
