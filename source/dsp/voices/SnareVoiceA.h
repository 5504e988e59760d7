#pragma once

#include "RepitchedDrumVoice.h"
#include "snare/SnareNoise.h"

#include <dsp/SmoothedValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/DrumVoicesParams.h>

namespace quenz::dsp
{
/** A sine oscillator in coupled form (x, y): w = 2 sin (π f / fs) sets its frequency. */
struct ModeOscillator
{
    float x = -1.0f;
    float y = 0.0f;
    float w = 0.0f;
};

/**
 * The drum's two lowest modes: two sines whose pitch jumps by 1 + mod at the hit and falls back
 * with the pitch envelope, their level the fourth power of a fast envelope. They run freely
 * between hits; only prepare and reset put them back to their start.
 */
struct SnareLowModes
{
    static constexpr float baseFrequency = 150.0f; // the first mode at size 1

    float range = 250.0f; // Hz: the first mode at size 0
    float offset = 1.95f; // the second mode over the first
    float mod = 13.0f; // pitch jump at the hit
    float env = 4.0f; // ms: pitch envelope attack (its release is 2.5 times this)
    float size = 0.5f;
    float ring = 100.0f; // ms: amplitude release

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void process (const float* trigger, float* out, int numSamples) noexcept;

    /** One block's settings and states in locals, for a voice that runs the modes beside its
        other recursions. A sample is the modes' sum before the output's asinh (0.75 asinh). */
    struct Run
    {
        EnvelopeFollower pitch, amplitude;
        float f1, f2; // Hz
        float mod, radiansPerHz;
        float lastG;
        ModeOscillator mode1, mode2;
        float u, v;

        float processSample (float trigger) noexcept;
    };

    [[nodiscard]] Run beginRun() const noexcept;
    void endRun (const Run& run) noexcept;

private:
    float u = 0.0f; // amplitude envelope
    float v = 0.0f; // pitch envelope
    ModeOscillator mode1, mode2;
    float sampleRate = 44100.0f;
};

/**
 * Two free-running sawtooths (rising from -1 to 1 over a period), gliding linearly over 50 ms to
 * new frequencies, gated by the eighth power of an envelope with a 0.01 ms attack.
 */
struct SnareExtraModes
{
    float osc1 = 185.0f; // Hz
    float osc2 = 335.0f; // Hz
    float decay = 25.0f; // ms
    float level = 0.0f; // dB

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    /** As prepare and reset leave them: phases 0, the saws at the frequencies a new voice's first
        hit glides from. */
    void restart() noexcept;
    /** Adds the high modes into out. */
    void process (const float* trigger, float* out, int numSamples) noexcept;

    /** One block's settings and envelope in locals (the saws glide in place). A sample is the
        gated saws before the output's asinh ((gain / 4) asinh); gain is dbGain (level). */
    struct Run
    {
        SnareExtraModes& modes;
        EnvelopeFollower follower;
        float radiansPerHz;
        float envelope;

        float processSample (float trigger) noexcept;
    };

    [[nodiscard]] Run beginRun() noexcept;
    void endRun (const Run& run) noexcept { envelope = run.envelope; }

private:
    struct Saw
    {
        float phase = 0.0f; // 0 .. 2π
        qlib::dsp::SmoothedValue<float> frequency { 440.0f };
    };
    Saw saw1, saw2;
    float envelope = 0.0f; // K
    float sampleRate = 44100.0f;
};

/**
 * Snare a: two pitched low modes, two sawtooth high modes and the snare noise, high-passed at
 * 80 Hz and soft-clipped, rendered at the speed the repitch parameter sets (1.5^v).
 */
class SnareVoiceA final : public RepitchedDrumVoice<Voice::Snare_A, SnareVoiceA, SnareAParams, 150>
{
public:
    using Frame::Frame;

    [[nodiscard]] static MainParameters mainParametersOf (const SnareAParams& p)
    {
        return { p.snare_size.get(), p.repitchParams.repitch.get(), p.snare_decay01.get(), p.noise_decay.get(), p.noise_level.get() };
    }

    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    void restartVoice() override;
    void prepareRepitched (double sampleRate, int maxSourceBlock, int numChannels) override;
    void resetRepitched() override;
    void processVoiceRepitched (const qlib::dsp::BufferView<float>& block) override;

    SnareNoise noise;
    SnareLowModes lowModes;
    SnareExtraModes extraModes;

private:
    /** processVoiceRepitched's work: run in the build of the hot loops chosen for this processor. */
    void renderRepitched (const qlib::dsp::BufferView<float>& block);

    void readNoiseSettings() noexcept;
    void readModeSettings() noexcept;

    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> outputFilter;
};
} // namespace quenz::dsp
