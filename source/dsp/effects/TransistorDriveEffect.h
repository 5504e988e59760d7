#pragma once

#include "VoiceEffect.h"

#include <dsp/BypassProcessor.h>
#include <dsp/FirstOrderFilter.h>
#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/TransistorDriveParams.h>

namespace quenz::dsp
{
/**
 * Drives the voice through two identical transistor gain stages, takes the DC they add off with a
 * 16 Hz high-pass and blends the result with the dry voice along an equal-power curve of the
 * amount: dry gain sin ((1 − a²) π/2), wet gain sin (a² π/2), so amount 1 leaves only the driven
 * signal.
 *
 * Each stage is a circuit model (an input coupling filter, a 470 kΩ bias path, a 470 pF capacitor
 * and a diode-like exponential junction) whose node voltage is found with one Newton–Raphson step
 * per sample, in single precision; the step is gathered so that it takes one division and so
 * that all but the junction's exponential is ready before it (the per-sample chain of dependent
 * steps bounds the effect's speed). The stages rest about 40 mV below 0.7 V on silence; prepare
 * runs the effect on silence until they, the coupling filters and the output high-pass have
 * settled (at least 5000 samples and 5000 × fs / 48000, so the time is the same at every rate),
 * always from the state a new effect has, and every reset returns to that resting point: silence
 * after a reset stays silent, and a prepared-again effect rests where a new one does.
 *
 * At amount 0 the effect switches off through a one-block crossfade and then leaves blocks alone
 * (bit-exact), its state held where it was. prepare ends with a reset.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the dry signal, one gain buffer at a time
 * and, in a block where the effect switches, the bypass's copy of the unprocessed block.
 */
class TransistorDriveEffect final : public VoiceEffect
{
public:
    explicit TransistorDriveEffect (const TransistorDriveParams& driveParams);

    [[nodiscard]] std::string_view getName() const override { return "Transistor Drive"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;

    /** The output high-pass at a sample rate: first order at 16 Hz, pre-warped so the corner holds at every rate. */
    [[nodiscard]] static qlib::dsp::FirstOrderCoefficients<float> outputHighPass (double sampleRate) noexcept;

private:
    /** One gain stage. */
    struct Stage
    {
        // Input coupling filter: the bilinear transform of 0.01 s / (1 + 0.011 s).
        float a1 = 0.0f, b0 = 0.0f, b1 = 0.0f;
        float conductance = 0.0f; // of the capacitor's companion model, 2 C fs
        float linearConductance = 0.0f; // conductance + 1 / 470 kΩ: the node's linear paths
        float linearSlope = 1.0f; // 1 + 66.67 × 100 kΩ × linearConductance: the Newton step's linear part

        // State: node voltage, coupling filter, capacitor.
        float v = 0.0f, z = 0.0f, ic = 0.0f;

        void prepare (double sampleRate) noexcept;
        /** One sample in, the node voltage out. */
        [[nodiscard, gnu::always_inline]] inline float processSample (float x) noexcept;
    };

    struct SettledState
    {
        float v = 0.0f, z = 0.0f, ic = 0.0f;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] bool isOn() const noexcept;

    const TransistorDriveParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared

    qlib::dsp::BypassProcessor<float> bypass;
    Stage stages[2];
    qlib::dsp::FirstOrderCoefficients<float> highPass; // applied in transposed direct form II
    float highPassState = 0.0f;
    // The second stage's node voltage on silence, taken off before the high-pass. Fed the whole
    // voltage, a single-precision high-pass leaves a residue of its rounding of about 1e-5: enough
    // to keep a voice sounding for ever.
    float restingVoltage = 0.0f;
    qlib::dsp::SmoothedBufferValue<float> dryGain; // sin ((1 − a²) π/2)
    qlib::dsp::SmoothedBufferValue<float> wetGain; // sin (a² π/2)

    SettledState settled[2]; // where the warm-up left each stage
    bool warmingUp = false;
};
} // namespace quenz::dsp
