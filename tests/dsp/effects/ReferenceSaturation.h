#pragma once

// The saturation as first written, with its loop solved the plain way (every division, both
// slopes evaluated from scratch). Only the tests use it: the shipped effect is an optimised form
// of the same arithmetic and must match it within rounding.

#include <dsp/SmoothedBufferValue.h>
#include <dsp/effects/VoiceEffect.h>
#include <parameters/blocks/SaturationParams.h>

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace quenz::test
{
class ReferenceSaturation final : public dsp::VoiceEffect
{
public:
    explicit ReferenceSaturation (const dsp::SaturationParams& saturationParams);
    ~ReferenceSaturation() override;

    [[nodiscard]] std::string_view getName() const override { return "Saturation"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;

private:
    /** The loop's settings at one amount, with the products the solver uses per sample. */
    struct ModelParameters
    {
        double ms = 0.0; // saturation magnetisation
        double a = 1.0; // width of the anhysteretic curve
        double invA = 1.0;
        double msOverA = 0.0;
        double alphaMsOverA = 0.0;
        double crMsOverA = 0.0;
        double alphaCrMsOverA = 0.0;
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

        /** One sample: the magnetisation for field h. */
        double processSample (double h, const ModelParameters& p) noexcept;

        /** After a block: lets values that have died away reach exactly 0. */
        void settle() noexcept;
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
    /**
     * full (every reset but the effect's own): the loop and its filters settled at rest (each
     * stage run on the constant silence gives it), and the amount snapped with the dry and wet
     * gains set for it. The effect's own: the loop and the filters cleared, the blocker at rest.
     */
    void resetState (bool full) noexcept;
    void settleAtRest();
    void setGainsForAmount() noexcept;
    /** The amount, the bias's offset and the shelf's gain: the settings a rest belongs to. */
    [[nodiscard]] std::array<float, 3> restSettingsNow() const noexcept;
    void runHysteresis (float* samples, int numSamples, const float* amounts) noexcept;
    void runBassShelf (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept;
    void runDcBlocker (float* samples, int numSamples) noexcept;
    [[nodiscard]] std::size_t scratchBytesFor (int numSamples) const noexcept;

    const dsp::SaturationParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared

    qlib::dsp::SmoothedBufferValue<float> saturation; // the amount, at the oversampled rate
    juce::dsp::Oversampling<float> oversampler;
    Hysteresis hysteresis;
    qlib::dsp::SmoothedBufferValue<float> driveGain; // dbGain (4 v^1.5)
    qlib::dsp::SmoothedBufferValue<float> makeUpGain; // undoes most of the drive and of the loop's gain
    qlib::dsp::SmoothedBufferValue<float> dryGain; // 0 or 1: the self-bypass crossfade
    qlib::dsp::SmoothedBufferValue<float> wetGain; // 0 or 1
    qlib::dsp::SmoothedBufferValue<float> bias; // 0.03 v²
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> bassGain; // the shelf's DC gain

    BassShelf shelf;
    double sampleRate = 44100.0;

    double dcCoefficient = 1.0; // 1 / (1 + g) of the 45 Hz DC blocker
    double dcState = 0.0;
    double dcSettledState = 0.0; // the blocker's state at rest

    bool fadeInPending = false;
    bool atRest = false; // as silence left it since the last full reset
    std::array<float, 3> restSettings {}; // the settings of that rest
};
} // namespace quenz::test
