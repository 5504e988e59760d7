#pragma once

#include "SaturationLoop.h"
#include "VoiceEffect.h"
#include "VoiceLanes.h"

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
 * copy, the make-up and bass gains, and one more smoothed-gain buffer at a time.
 *
 * On lanes (processUntilLanes), a block no longer than prepared stops before its loop, which
 * joins those of other voices in SaturationLanes with its make-up, shelf and DC blocker;
 * processAfterLanes finishes it. The amount, the dry copy and the two gains stay taken from the
 * arena in between (getLanesHeldBytes).
 */
class SaturationEffect final : public VoiceEffect
{
public:
    /** The stage of a voice's block at which its loop runs on lanes (VoiceLanes). */
    static constexpr int laneStage = VoiceLanes::saturationStage;

    explicit SaturationEffect (const SaturationParams& saturationParams);
    ~SaturationEffect() override;

    [[nodiscard]] std::string_view getName() const override { return "Saturation"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes) override;
    void processAfterLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    /** A piece between the steps before the loop and those after it. */
    struct OpenPiece
    {
        float* samples = nullptr; // null while no piece waits for its loop
        const float* dry = nullptr;
        int numSamples = 0;
        bool off = false; // crossfading to the dry voice
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * The steps before the loop: the amount, the self-bypass, the dry copy, bias and drive, and
     * the make-up and bass gains the loop's tail takes (loopTail). Returns whether the piece now
     * waits for its loop (in openPiece), taking the scratch of the amount, the dry copy and the two
     * gains for it; otherwise the piece is done.
     */
    bool open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /** The open piece as the loop takes it: upsampling, the loop at the doubled rate and downsampling. */
    [[nodiscard]] saturationloop::LoopPiece loopPiece() noexcept;
    /** The steps after the loop and its tail (make-up, shelf and DC blocker): the gate, wet gain, fade-in and the dry mix. */
    void close (qlib::core::ArenaAllocatorView arena) noexcept;
    /** full: also snaps the amount and sets the dry and wet gains for it (every reset but the effect's own). */
    void resetState (bool full) noexcept;
    [[nodiscard]] std::size_t scratchBytesFor (int numSamples) const noexcept;

    const SaturationParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared

    qlib::dsp::SmoothedBufferValue<float> saturation; // the amount, at the oversampled rate
    saturationloop::HalfBandFilters halfBand;
    saturationloop::Hysteresis hysteresis;
    OpenPiece openPiece;
    qlib::dsp::SmoothedBufferValue<float> driveGain; // dbGain (4 v^1.5)
    qlib::dsp::SmoothedBufferValue<float> makeUpGain; // undoes most of the drive and of the loop's gain
    qlib::dsp::SmoothedBufferValue<float> dryGain; // 0 or 1: the self-bypass crossfade
    qlib::dsp::SmoothedBufferValue<float> wetGain; // 0 or 1
    qlib::dsp::SmoothedBufferValue<float> bias; // 0.03 v²
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> bassGain; // the shelf's DC gain

    saturationloop::BassShelf shelf;
    saturationloop::LoopTail loopTail; // the open piece's make-up, shelf and DC blocker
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
