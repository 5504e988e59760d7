#pragma once

#include "RepitchedDrumVoice.h"
#include "envelopes/AttackRamp.h"
#include "noise/PinkNoise.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/voices/RideCrashParams.h>

namespace quenz::dsp
{
/**
 * The ride: a bell (an alias-reduced triangle, high-passed) and pink noise (differentiated
 * towards the highs, low-passed) under one envelope. The envelope is a fast follower of the
 * trigger pulse raised to the fourth power, times 3; each hit fades in over the attack time from
 * its own sample. The sum is high-passed. The whole sound is rendered at a speed the
 * repitch parameter sets, 2.5^v, and resampled back.
 *
 * Every filter keeps its cutoff below 0.49 fs, the bell's high-pass too: its range reaches
 * 20 kHz, which at rates below about 40 kHz would otherwise make the filter blow up.
 */
class RideVoice final : public RepitchedDrumVoice<Voice::Ride, RideVoice, RideParams, 250>
{
public:
    static constexpr float outputGain = 3.0f;
    static constexpr float envelopeAttackMs = 0.01f;
    static constexpr float smoothingSeconds = 0.05f;

    RideVoice (RideParams& voiceParams, qlib::core::ArenaAllocator& chainArena);

    [[nodiscard]] static MainParameters mainParametersOf (const RideParams& p)
    {
        return { p.repitchParams.repitch.get(), p.decay.get(), p.ring.get(), p.noise_cutoff.get(), p.cutoff.get() };
    }

    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    void restartVoice() override;
    void softReset() override {}
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override { refreshRepitch (numSamples, arena); }
    void prepareRepitched (double sampleRate, int maxSourceBlock, int numChannels) override;
    void resetRepitched() override;
    void processVoiceRepitched (const qlib::dsp::BufferView<float>& block) override;

    /** The bell's gain for a `ring` value (0 to 1): -100 dB (silence) to -24 dB, -36 dB at half. */
    [[nodiscard]] float bellGain (float ring) const noexcept;

private:
    using LowPass = qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::lowpass>;
    using HighPass = qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass>;

    /**
     * A triangle between -1 and 1 made by differentiating a parabolic wave, p |p| - p over the
     * phase p in [-1, 1): the step that jumps in the parabola's slope is what the difference
     * smooths, which keeps the aliasing low.
     */
    struct BellOscillator
    {
        float previous = 0.0f;
        float phase = -1.0f;
        float increment = 0.0f; // 2 f / fs
        float scale = 0.0f; // fs / (2 f), 0 for f = 0

        void setFrequency (float frequency, float sampleRate) noexcept
        {
            increment = 2.0f * frequency / sampleRate;
            scale = frequency > 0.0f ? sampleRate / (2.0f * frequency) : 0.0f;
        }

        void restart() noexcept
        {
            previous = 0.0f;
            phase = -1.0f;
        }

        /** Writes n samples through the high-pass filter, side by side with it. */
        void render (float* out, int n, HighPass& filter) noexcept;
    };

    using Smoother = qlib::dsp::SmoothedBufferValue<float>;

    /** Multiplies x by the smoother's block of values (one value when it is not ramping). */
    static void applyGain (float* x, int n, const Smoother& gain) noexcept;

    PinkNoise pink;
    float previousPink = 0.0f; // the differentiator's last input
    float envelope = 0.0f;
    AttackRamp attackRamp;
    LowPass noiseFilter;
    Smoother noiseLevel;
    BellOscillator bell;
    HighPass bellFilter;
    Smoother bellLevel;
    HighPass outputFilter;
    float sampleRate = 44100.0f;
};
} // namespace quenz::dsp
