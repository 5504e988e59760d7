#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/SaturationParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * Tape-like saturation: a magnetic hysteresis loop (the Jiles–Atherton equations) driven by the
 * voice, run in double precision at twice the sample rate, framed by a small DC bias and a drive
 * gain ahead of it and a make-up gain, a low-shelf bass boost and a DC blocker behind it.
 *
 * The one amount control (sat_saturation, 0 to 1) sets the loop's saturation level and width, the
 * drive (0 to 4 dB), the make-up and how much of the bass-boost setting the shelf applies (the
 * boost in dB is the setting times the amount). The bias (0.03 × setting²) shifts the loop off
 * centre and brings in even harmonics.
 *
 * At amount 0 the effect takes itself out: once the amount has held 0 for a whole block, it
 * crossfades to the dry voice over 25 ms; after that, blocks pass bit-exact and the effect resets
 * itself. When the amount rises again the wet path comes back through a 25 ms crossfade, its first
 * block after the reset faded in over up to 32 samples on top.
 *
 * Every prepare runs the effect on silence for at least 5000 samples and keeps the state the DC
 * blocker settles to: each reset starts the blocker there, so the bias does not come out as a
 * decaying step after every reset. prepare ends with a reset, so the effect always starts from
 * that state, with its dry and wet gains set for the present amount.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the amount at the oversampled rate, a dry
 * copy and one smoothed-gain buffer at a time.
 */
class SaturationEffect final : public VoiceEffect
{
public:
    explicit SaturationEffect (const SaturationParams& saturationParams);
    ~SaturationEffect() override;

    [[nodiscard]] std::string_view getName() const override { return "Saturation"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    /** The loop's settings at one amount, with the products the solver uses per sample. */
    struct ModelParameters
    {
        double ms = 0.0; // saturation magnetisation
        double invA = 1.0; // 1 / a, a the width of the anhysteretic curve
        double alphaInvA = 0.0; // α / a: how far the magnetisation moves the Langevin argument
        double alphaMs = 0.0;
        double crMsOverA = 0.0;
        double alphaCrMsOverA = 0.0;
        double alphaMsOverA = 0.0;
        double alphaCrMsOverA2 = 0.0;
        double alpha2CrMsOverA2 = 0.0;

        [[nodiscard]] static ModelParameters forAmount (float amount) noexcept;
    };

    /**
     * The hysteresis loop at the oversampled rate: the magnetisation M that follows the field H,
     * integrated with one (sometimes two) Newton–Raphson steps per sample.
     */
    struct Hysteresis
    {
        double tAlpha = 1.0 / (2.0 * 44100.0 * 1.9); // integration step
        double derivativeScale = 1.75 * 2.0 * 44100.0; // 1.75 / T of the field's derivative
        double m1 = 0.0; // previous magnetisation
        double h1 = 0.0; // previous field
        double d1 = 0.0; // previous derivative of the field

        void prepare (double oversampledRate) noexcept;
        void clear() noexcept { m1 = h1 = d1 = 0.0; }

        /** One sample: the magnetisation for field h. Inlined into the block loop, where the state stays in registers. */
        [[gnu::always_inline]] inline double processSample (double h, const ModelParameters& p) noexcept;

        /** After a block: lets values that have died away reach exactly 0. */
        void settle() noexcept;
    };

    /**
     * The 2x up- and down-sampling around the loop: the half-band polyphase IIR filters of JUCE's
     * maximum-quality 2x oversampler (juce::dsp::Oversampling, filterHalfBandPolyphaseIIR), with
     * its coefficients and its arithmetic in its order, but run sample by sample inside the loop's
     * pass. There the filters' work hides behind the loop's long chain of dependent steps, and no
     * oversampled buffer is needed.
     */
    struct HalfBandFilters
    {
        // Allpass sections of each path, as JUCE's design gives them for these specifications.
        static constexpr int upDirect = 4, upDelayed = 3, downDirect = 3, downDelayed = 3;

        std::array<float, upDirect + upDelayed> upCoefficients {};
        std::array<float, downDirect + downDelayed> downCoefficients {};
        std::array<float, upDirect + upDelayed> upStates {};
        std::array<float, downDirect + downDelayed> downStates {};
        float downDelay = 0.0f; // the delayed path's previous output

        HalfBandFilters();
        void clear() noexcept;

        /** What JUCE does to the states after every block: values within ±1e-8 become 0. */
        void snapToZero() noexcept;
    };

    /** The second-order state-variable low shelf behind the loop, in single precision. */
    struct BassShelf
    {
        float g0 = 0.0f; // tan (π cutoff / fs)
        float ic1 = 0.0f, ic2 = 0.0f; // integrator states

        // Coefficients for one gain:
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, kgA1 = 0.0f, m1 = 0.0f, m2 = 1.0f;

        void prepare (double sampleRate) noexcept;
        void clear() noexcept { ic1 = ic2 = 0.0f; }

        /** Coefficients for a shelf of linear gain gain at DC (1 at high frequencies). */
        void setGain (float gain) noexcept;

        [[nodiscard]] float processSample (float x) noexcept;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /** full: also snaps the amount and sets the dry and wet gains for it (every reset but the effect's own). */
    void resetState (bool full) noexcept;
    /** Upsampling, the loop at the doubled rate and downsampling, in one pass over the block. */
    void runOversampledLoop (float* samples, int numSamples, const float* amounts) noexcept;
    /** The bass shelf and then the DC blocker, in one pass; returns the largest magnitude of the result. */
    float runShelfAndDcBlocker (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] std::size_t scratchBytesFor (int numSamples) const noexcept;

    const SaturationParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared

    qlib::dsp::SmoothedBufferValue<float> saturation; // the amount, at the oversampled rate
    HalfBandFilters halfBand;
    Hysteresis hysteresis;
    qlib::dsp::SmoothedBufferValue<float> driveGain; // dbGain (4 v^1.5)
    qlib::dsp::SmoothedBufferValue<float> makeUpGain; // undoes most of the drive and of the loop's gain
    qlib::dsp::SmoothedBufferValue<float> dryGain; // 0 or 1: the self-bypass crossfade
    qlib::dsp::SmoothedBufferValue<float> wetGain; // 0 or 1
    qlib::dsp::SmoothedBufferValue<float> bias; // 0.03 v²
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> bassGain; // the shelf's DC gain

    BassShelf shelf;
    double sampleRate = 44100.0;

    // The 45 Hz DC blocker runs in double precision: it takes off an offset of up to about 1 (the
    // bias), and in single precision its state stops short of the offset by the rounding of one
    // step over g, leaving up to 5e-6 at the output: enough to keep a voice sounding for ever.
    double dcCoefficient = 1.0; // 1 / (1 + g)
    double dcState = 0.0;
    double dcSettledState = 0.0; // where silence left the blocker in the warm-up

    bool fadeInPending = true;
    bool warmingUp = false;
    bool filtersCleared = false; // nothing has run through the filters and the loop since the last reset
};
} // namespace quenz::dsp
