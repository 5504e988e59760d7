#pragma once

#include "RepitchedDrumVoice.h"
#include "circuits/BridgedTResonator.h"
#include "snare/SnareNoise.h"

#include <dsp/SecondOrderSection.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/DrumVoicesParams.h>

namespace quenz::dsp
{
/** The trigger of snare b: its pulses are as long as the pulse width parameter says when they are queued. */
class SnareTrigger final : public BaseTrigger
{
public:
    explicit SnareTrigger (const FloatParameterBase* widthParameter) noexcept
        : width (widthParameter)
    {
    }

    bool process (const qlib::dsp::BufferView<float>& block,
                  const juce::MidiBuffer& midi,
                  HumanizeContext* humanize,
                  const VelocitySettings& velocity,
                  int voiceIndex,
                  DrumVoice& owner) override;

private:
    const FloatParameterBase* width;
};

/**
 * Snare b, after an analogue snare circuit: the trigger pulse, smoothed into a short envelope,
 * rings two bridged-T resonators. The body's pitch dips at the hit and its output comes back into
 * its own input through a damping low-pass and an asinh saturator, which lengthens its ring as
 * the body parameter rises; the overtone sits 2.8355 times above it. The snare noise, high-passed,
 * rides on top; the sum is high-passed and, after the repitch resampling, soft-clipped.
 */
class SnareVoiceB final : public RepitchedDrumVoice<Voice::Snare_B, SnareVoiceB, SnareBParams, 150>
{
public:
    /** The overtone's frequency over the body's. */
    static constexpr float overtoneRatio = 2.8355f;
    /** The body's component values follow the pitch envelope in chunks of this many samples. */
    static constexpr int bodyChunk = 16;

    SnareVoiceB (SnareBParams& voiceParams, qlib::core::ArenaAllocator& chainArena);

    [[nodiscard]] static MainParameters mainParametersOf (const SnareBParams& p)
    {
        return { p.snare_freq.get(), p.repitchParams.repitch.get(), p.snare_decay.get(), p.noise_decay.get(), p.noise_level.get() };
    }

    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    void restartVoice() override;
    void prepareRepitched (double sampleRate, int maxSourceBlock, int numChannels) override;
    void resetRepitched() override;
    void processVoiceRepitched (const qlib::dsp::BufferView<float>& block) override;
    void postProcessVoice (const qlib::dsp::BufferView<float>& block) override;

    /**
     * The saturator in the body's feedback: asinh through a cubic log2. Its error is part of the
     * loop's sound, so it is not swapped for a more accurate asinh.
     */
    [[nodiscard]] static float feedbackAsinh (float x) noexcept;

    SnareNoise noise;

private:
    /** processVoiceRepitched's work: run in the build of the hot loops chosen for this processor. */
    void renderRepitched (const qlib::dsp::BufferView<float>& block);

    void readNoiseSettings() noexcept;

    /** Rfb at 1 MOhm, Rg and both capacitors; unchanged values cost no recalculation. */
    static void setResonatorValues (SnareResonatorWDF& circuit, float rg, float cap) noexcept;

    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> noiseLowCut;
    SnareResonatorWDF body;
    SnareResonatorWDF overtone;
    // In double precision: its poles sit within (ω / fs)² of z = 1, which at 10 Hz and 96 kHz is
    // below the rounding of single-precision coefficients; rounded, a pole can land outside the
    // unit circle and the body's loop runs away.
    qlib::dsp::SecondOrderSection<double> damping;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> outputLowCut;
    float pitchEnvelope = 0.0f;
    float pulseEnvelope = 0.0f;
    float bodyOutput = 0.0f; // y: the last saturated body sample, fed back through the damping filter
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
