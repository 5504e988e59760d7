#pragma once

#include "ModelPairLanes.h"
#include "VoiceModel.h"
#include "WakeAtPulse.h"
#include "circuits/PulseShaper.h"
#include "noise/PinkNoise.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/SecondOrderSection.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/effects/VoiceChains.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/voices/TomParams.h>

#include <cmath>

namespace quenz::dsp
{
namespace tom
{
    // Two toms' values side by side (renderModelPair): the low tom's in lanes 0 and 2, the high tom's in 1 and 3.
    using modelpair::magnitudeOf;
    using modelpair::Pair;
    using modelpair::PairMask;

    /**
     * The rumble: pink noise at the rumble level, shaped by an envelope that follows the exciter
     * (an instant attack, a release of 50 ms × 1.5^sustain) and darkened by two first-order
     * low-passes. The noise never repeats: reset restarts the pink rows, not the random state;
     * only a host's reset (restartNoise) takes the noise back to where a new voice starts it.
     */
    class Rumble
    {
    public:
        struct Controls
        {
            float amount; // 0..1; exactly 0 silences the rumble whatever the gain
            float gainDb;
            float sustain;
            float lowCutHz; // the first low-pass
            float highCutHz; // the second low-pass
        };

        void prepare (float sampleRate, int maxBlockSize);
        /** Clears the envelope, the filters and the pink rows; the level jumps to gain (levelGain). */
        void reset (float gain) noexcept;
        /** The pink noise as built: rows, counter and random state. */
        void restartNoise() noexcept { noise.restart(); }

        /** Writes n samples of the noise at its level into out; a Run shapes them. */
        void renderNoise (const Controls& controls, float* out, int n, qlib::core::ArenaAllocatorView arena) noexcept;

        /**
         * The envelope and the two low-passes for one block, their states in locals. F is float,
         * or a Pair for two rumbles side by side, each lane as the float version.
         */
        template <typename F>
        struct RunOf
        {
            F attack, release; // the envelope's coefficients
            F firstB0, firstB1, firstA1; // the low-pass at the first cutoff
            F secondB0, secondB1, secondA1; // at the second
            F envelope, z1, z2;

            /** One rumble sample from a noise sample at its level and the exciter's sample. */
            F processSample (F noise, F exciter) noexcept
            {
                // An attack so short that it tracks every rise, a release that lengthens with the sustain.
                const F x = magnitudeOf (exciter);
                const F coefficient = envelope < x ? attack : release;
                envelope += (x - envelope) * (1.0f - coefficient);
                const F shaped = noise * envelope;
                const F y1 = firstB0 * shaped + z1;
                z1 = firstB1 * shaped - firstA1 * y1;
                const F y2 = secondB0 * y1 + z2;
                z2 = secondB1 * y1 - secondA1 * y2;
                return y2;
            }
        };

        using Run = RunOf<float>;

        [[nodiscard]] Run beginRun (const Controls& controls) const noexcept;
        void endRun (const Run& run) noexcept;

        /** The level as a gain: 0 for amount 0 (−200 dB plus at most 24 dB). */
        [[nodiscard]] static float levelGain (float amount, float gainDb) noexcept;

    private:
        PinkNoise noise;
        qlib::dsp::SmoothedBufferValue<float> level; // the linear gain of the noise, ramped over 50 ms
        float envelope = 0.0f; // the follower's state
        float lowCutState = 0.0f; // of the low-pass at the first cutoff (transposed direct form II)
        float highCutState = 0.0f; // of the low-pass at the second cutoff
        float sampleRate = 48000.0f;
    };

    /**
     * The body: a peaking resonator tuned to the tom's pitch whose boost at resonance, about 1/d,
     * runs from 1/0.016 (sustain 0) to 1/0.003 (sustain 1); q widens or narrows it. Its feedback
     * path saturates: the fed-back output through 10 tanh (y / 10), the two states through
     * inverse hyperbolic sines, so a hard hit rings with a compressed, slightly flattened peak
     * instead of running away.
     */
    class Body
    {
    public:
        void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }
        void reset() noexcept { s1 = s2 = 0.0f; }

        /** Tunes the resonator for this block. */
        void setControls (float frequency, float q, float sustain) noexcept;

        void process (float* samples, int n) noexcept;

        /** The coefficients and the states for one block, in locals; F as in Rumble::RunOf. */
        template <typename F>
        struct RunOf
        {
            F b0, b1, b2, a1, a2;
            F s1, s2;

            F processSample (F x) noexcept;
        };

        using Run = RunOf<float>;

        [[nodiscard]] Run beginRun() const noexcept { return { b0, b1, b2, a1, a2, s1, s2 }; }

        void endRun (const Run& run) noexcept
        {
            s1 = run.s1;
            s2 = run.s2;
        }

    private:
        float sampleRate = 48000.0f;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f; // the two states of the transposed form, each saturated
    };

    /** The makeup: a high shelf (Q 1/√2) whose corner and gain glide over 50 ms. */
    class Makeup
    {
    public:
        Makeup (const FloatParameterBase& cutoffHz, const FloatParameterBase& gainDb);

        void prepare (float sampleRate, int maxBlockSize);
        /** Clears the shelf; with resetSmoothers the corner and gain also jump to their parameters. */
        void reset (bool resetSmoothers) noexcept;
        void resetSmoothers() noexcept;

        void process (float* samples, int n, qlib::core::ArenaAllocatorView arena) noexcept;

        /** One block's corner and gain, in buffers from the arena that must stay until apply. */
        struct Block
        {
            const float* cutoffs = nullptr; // nullptr: the arena had no room, the block is not filtered
            const float* gains = nullptr;
            bool still = false; // neither glides: the shelf holds the block's coefficients
        };
        [[nodiscard]] Block readBlock (int n, qlib::core::ArenaAllocatorView arena) noexcept;
        /** Filters the n samples of the block read by readBlock. */
        void apply (const Block& block, float* samples, int n) noexcept;

        /** The shelf's coefficients and states as locals, for a still block (readBlock's); endRun hands the states back. */
        using Run = qlib::dsp::SecondOrderSection<float>::Run;
        [[nodiscard]] Run beginRun() const noexcept { return shelf.beginRun(); }
        void endRun (const Run& run) noexcept { shelf.endRun (run); }

    private:
        qlib::dsp::SecondOrderCoefficients<float> design (float cutoff, float gain) const noexcept;

        qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> cutoff; // Hz
        qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> gain; // linear
        qlib::dsp::SecondOrderSection<float> shelf;
        float sampleRate = 48000.0f;
    };

    using PulseFilter = qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::lowpass>; // Q 1/√2

    /**
     * One block's pass through a tom's shaper, pulse filter, rumble and body, their states in
     * locals: TomVoice::beginPass sets it up (the noise in the arena, which must stay until
     * endPass), step renders sample i of the rendered part, endPass stores the states.
     */
    struct Pass
    {
        float* x = nullptr;
        const float* noise = nullptr;
        int n = 0; // the rendered part's length: 0 renders nothing
        float pulseGain = 0.0f;
        TomsPulseShaper::Run shaper {};
        PulseFilter::Run filter {};
        Rumble::Run rumbling {};
        Body::Run ringing {};
    };

    /**
     * Samples lowStart... of the low tom's pass and highStart... of the high tom's, count of each,
     * side by side in the lanes of a Pair: each sample exactly as the tom's own step renders it.
     * Both toms' shapers must have the same element values (PulseShaperWDF::runsInLanesWith).
     */
    void stepPair (Pass& low, int lowStart, Pass& high, int highStart, int count, const TomsPulseShaper& shaper) noexcept;

    /**
     * Both toms' makeup over the last lowN and highN samples of their blocks (each at least 1), as
     * each tom's own makeup renders them: where neither shelf glides, the samples the two share
     * run side by side in the lanes of a Pair.
     */
    void makeupPair (Makeup& low, float* lowX, int lowN, Makeup& high, float* highX, int highN, qlib::core::ArenaAllocatorView arena) noexcept;

    /** The output stage: × 4, then the cubic 1.5 (x − x³/3) of x = clip (2/3 × input, ±1): ±1 from ±1.5 on. */
    void saturateOutput (float* samples, int n) noexcept;
} // namespace tom

template <int Index>
inline constexpr Voice tomSlot = Index == 0 ? Voice::Tom_Low : Voice::Tom_High;

/**
 * A tom ("tom low" is TomVoice<0>, "tom high" TomVoice<2>; they differ only in their
 * parameters): the trigger pulse, scaled, shaped by the diode pulse shaper and low-passed,
 * excites a saturating body resonator tuned between the pitch limits and a rumble of pink noise
 * that follows the pulse; their sum passes a makeup shelf, gains 12 dB and saturates softly
 * within ±1.
 *
 * Every parameter is read once per block; the body is retuned at block edges, the rumble level
 * and the makeup shelf glide.
 */
template <int Index>
class TomVoice final : public VoiceModel<tomSlot<Index>, TomVoice<Index>, TomParams<Index>, VoiceChainOfSlot<tomSlot<Index>>>
{
    using Base = VoiceModel<tomSlot<Index>, TomVoice<Index>, TomParams<Index>, VoiceChainOfSlot<tomSlot<Index>>>;

public:
    TomVoice (TomParams<Index>& voiceParams, qlib::core::ArenaAllocator& chainArena);

    static MainParameters mainParametersOf (const TomParams<Index>& params) noexcept;
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void softReset() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }

    /** The body's frequency at the current settings: between the pitch limits, snapped when pitch snap is on. */
    [[nodiscard]] double pitchFrequency() const noexcept;

private:
    friend void renderModelPair (TomVoice<0>&, const qlib::dsp::BufferView<float>&, TomVoice<2>&, const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView);

    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    using Pass = tom::Pass;

    [[nodiscard]] Pass beginPass (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;
    void step (Pass& pass, int i) noexcept;
    void endPass (const Pass& pass) noexcept;
    /** After endPass, with the pass's arena freed: the makeup and the output stage. */
    void finishPass (const Pass& pass, qlib::core::ArenaAllocatorView arena) noexcept;

    [[nodiscard]] tom::Rumble::Controls readRumbleControls() const noexcept;
    [[nodiscard]] float readRumbleLevel() const noexcept;
    void resetVoice (bool resetMakeupSmoothers) noexcept;

    WakeAtPulse wake;
    TomsPulseShaper pulseShaper;
    tom::PulseFilter pulseFilter;
    tom::Rumble rumble;
    tom::Body body;
    tom::Makeup makeup;
    float sampleRate = 48000.0f;
};

extern template class TomVoice<0>;
extern template class TomVoice<2>;

/** The two toms' blocks side by side: each sample as each tom renders it alone (DrumVoice::ModelPair). */
void renderModelPair (TomVoice<0>& low, const qlib::dsp::BufferView<float>& lowBlock, TomVoice<2>& high, const qlib::dsp::BufferView<float>& highBlock, qlib::core::ArenaAllocatorView arena);

using TomLowVoice = TomVoice<0>;
using TomHighVoice = TomVoice<2>;
} // namespace quenz::dsp
