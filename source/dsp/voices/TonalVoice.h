#pragma once

#include "VoiceModel.h"
#include "WakeAtPulse.h"
#include "circuits/PulseShaper.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/TonalParams.h>

#include <cstddef>

namespace quenz::dsp
{
/**
 * Sixteen decaying partials, each a complex one-pole resonator (a mode) struck by the same pulse.
 * Mode k rings at f/2 · k^(1 + force), falls by 60 dB in its decay time, and is struck with its
 * own amplitude and starting phase; the bank's output is the sum of the modes' imaginary parts.
 *
 * The modes run in groups of four side by side; only the groups that hold an active mode run, so
 * fewer harmonics cost less. A partial that would lie above 0.495 fs is not dropped but stops
 * rotating: it becomes a decaying bump at 0 Hz (silent when it is struck with phase 0).
 */
class TonalModeBank
{
public:
    static constexpr int numModes = 16;
    static constexpr int groupSize = 4;
    static constexpr float highestPartial = 0.495f; // × the sample rate

    /** The settings that tune and strike the modes. */
    struct Tuning
    {
        float frequency; // Hz; the partials are multiples of half of it
        float force; // -1 .. 1: the series k^(1 + force)
        float decayMs; // of the first mode
        float decayScale; // 0 .. 1: each mode decays in √(decayScale) of its neighbour's time
        float ampScale; // 0 .. 1: each mode is struck √(ampScale) as hard as its neighbour
        float phaseStep; // radians between neighbouring modes' starting phases
        int numActive; // 1 .. 16

        bool operator== (const Tuning&) const = default;
    };

    void setSampleRate (float newSampleRate) noexcept;

    /** Silences every mode. */
    void reset() noexcept;

    /** Retunes the modes for this block (only when the tuning changed). Modes above the active
        count fall silent at once; the others ring on from their present state. */
    void setTuning (const Tuning& tuning) noexcept;

    /** Strikes the modes with each input sample; out[i] (which may be input) gets the sum of
        their imaginary parts. */
    void process (const float* input, float* out, int n) noexcept;

    [[nodiscard]] int getNumActive() const noexcept { return tuning.numActive; }

private:
    template <int numGroups>
    void processGroups (const float* input, float* out, int n) noexcept;

    void retune() noexcept;

    // Per mode: the pole (decay × rotation), the excitation (amplitude × starting phase), and
    // the state, each as real and imaginary parts; modes in index order, four to a group.
    alignas (16) float poleRe[numModes] {};
    alignas (16) float poleIm[numModes] {};
    alignas (16) float strikeRe[numModes] {};
    alignas (16) float strikeIm[numModes] {};
    alignas (16) float stateRe[numModes] {};
    alignas (16) float stateIm[numModes] {};

    Tuning tuning { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, numModes };
    bool tuned = false; // false until the first tuning, and after a change of sample rate
    float sampleRate = 48000.0f;
};

/**
 * The tonal voice: the trigger pulse, low-passed and shaped by the diode pulse shaper, strikes the
 * bank of sixteen modes (at most the number of harmonics of them ring); their sum, scaled by 0.1,
 * is low-passed by the tone filter and soft-clipped, u / √(1 + u²) with u = 0.9 x.
 *
 * Every parameter is read once per block and takes effect at once, without glides.
 */
class TonalVoice final : public VoiceModel<Voice::Tonal, TonalVoice, TonalParams, VoiceChainOfSlot<Voice::Tonal>>
{
public:
    TonalVoice (TonalParams& voiceParams, qlib::core::ArenaAllocator& chainArena);

    static MainParameters mainParametersOf (const TonalParams& params) noexcept;
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void softReset() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }

    /** The modes' settings at the current parameters (with the voice's pitch snap). */
    [[nodiscard]] TonalModeBank::Tuning readTuning() const noexcept;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    WakeAtPulse wake;
    TonalModeBank modes;
    TonalPulseShaper pulseShaper;
    qlib::dsp::FirstOrderFilter<float> pulseFilter; // low-pass at the pulse cutoff
    qlib::dsp::FirstOrderFilter<float> toneFilter; // low-pass at the tone cutoff
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
