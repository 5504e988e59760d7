#pragma once

#include "DriveLanes.h"
#include "TransistorStage.h"
#include "VoiceEffect.h"
#include "VoiceLanes.h"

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
 * On lanes (processUntilLanes), a block no longer than prepared stops before its stages, which
 * run beside those of other voices in DriveLanes; processAfterLanes finishes it. The dry signal
 * and the bypass's copy stay taken from the arena in between (getLanesHeldBytes).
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
    void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes) override;
    void processAfterLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;

    /** The stage of a voice's block at which its stages run on lanes (VoiceLanes). */
    static constexpr int laneStage = VoiceLanes::driveStage;

    /** The output high-pass at a sample rate: first order at 16 Hz, pre-warped so the corner holds at every rate. */
    [[nodiscard]] static qlib::dsp::FirstOrderCoefficients<float> outputHighPass (double sampleRate) noexcept;

private:
    /** A piece between the steps before the stages and those after them. */
    struct OpenPiece
    {
        qlib::dsp::BufferView<float> piece;
        const float* dry = nullptr; // null while no piece waits for its stages
        bool on = false;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * The steps before the stages: the bypass, the dry signal and the input gain. Returns whether
     * the piece now waits for its stages (in openPiece), its scratch taken; otherwise it is done.
     */
    bool open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /** The open piece as the stages take it. */
    [[nodiscard]] DriveLanes::Piece lanePiece() noexcept;
    /** The steps after the stages: the wet gain, the dry mix and the bypass's crossfade. */
    void close (qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] bool isOn() const noexcept;

    const TransistorDriveParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared

    qlib::dsp::BypassProcessor<float> bypass;
    transistorstage::Coefficients<float> stageCoefficients; // the same for both stages
    transistorstage::State<float> stages[2];
    qlib::dsp::FirstOrderCoefficients<float> highPass; // applied in transposed direct form II
    float highPassState = 0.0f;
    // The second stage's node voltage on silence, taken off before the high-pass. Fed the whole
    // voltage, a single-precision high-pass leaves a residue of its rounding of about 1e-5: enough
    // to keep a voice sounding for ever.
    float restingVoltage = 0.0f;
    qlib::dsp::SmoothedBufferValue<float> dryGain; // sin ((1 − a²) π/2)
    qlib::dsp::SmoothedBufferValue<float> wetGain; // sin (a² π/2)

    transistorstage::State<float> settled[2]; // where the warm-up left each stage
    OpenPiece openPiece;
    bool warmingUp = false;
};
} // namespace quenz::dsp
