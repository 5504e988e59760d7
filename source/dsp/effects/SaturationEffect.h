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
 * crossfades to the dry voice over 25 ms; after that, blocks pass bit-exact and the effect clears
 * its loop and filters. When the amount rises again the wet path comes back through a 25 ms
 * crossfade, its first block faded in over up to 32 samples on top. Only such a return fades in:
 * after a reset at a working amount the wet path starts at once, so a hit on the first sample of
 * a block keeps its attack.
 *
 * Each reset starts the whole path at its rest, the states silence holds it in: the half-band
 * filters, the shelf and the DC blocker where their recursions keep a constant input, and the loop
 * as the bias's offset leaves it when it steps in from cleared states and stays, until the loop's
 * magnetisation stands still (see findRest). So the bias comes out neither as a step nor as the
 * loop's swing from a cleared state, silence at rest comes out as 0 (exactly, but where the
 * half-band filters' float recursions cannot rest and ripple in their last bit), and a sound after
 * a reset starts the same at whichever sample of its block it comes. The rest follows the
 * settings: once the amount, bias or bass boost have moved, it is found again when the wet path
 * next runs, once, however often an idle voice's settings moved meanwhile. prepare ends with a
 * reset, so the effect always starts at rest, with its dry and wet gains set for the present
 * amount; an idle voice's refresh sets them too.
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
    /**
     * full (every reset but the effect's own): the loop and its filters back at rest, and the
     * amount snapped with the dry and wet gains set for it. The effect's own, while it is out of
     * the way at amount 0: the loop and the filters cleared, the blocker at rest.
     */
    void resetState (bool full) noexcept;
    /** The settings the rest belongs to: the amount, the bias's offset and the shelf's gain. */
    struct RestKey
    {
        float amount = -1.0f, bias = -1.0f, bassGain = -1.0f; // none: nothing has settled yet
        bool operator== (const RestKey&) const = default;
    };
    [[nodiscard]] RestKey currentRestKey() const noexcept;
    /** Whether the wet path is in use at settings other than those its rest was found at. */
    [[nodiscard]] bool needsNewRest() const noexcept;
    /** Notes the present states as the rest of the present settings. */
    void keepRest() noexcept;
    /** The states where silence left them. */
    void restoreRest() noexcept;
    /** Finds and keeps the rest of the present settings, stage by stage (see the .cpp). */
    void findRest() noexcept;
    /** Before a piece runs: the rest of the present settings where a reset or an idle refresh left it due. */
    void restBeforeRunning() noexcept;
    /** The dry and wet gains, without a ramp, as the present amount has them, and the fade-in with them. */
    void setGainsForAmount() noexcept;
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

    /** Where silence left the loop, the filters, the shelf and the blocker, and at what settings. */
    struct Rest
    {
        RestKey key;
        saturationloop::Hysteresis hysteresis;
        decltype (saturationloop::HalfBandFilters::upStates) upStates {};
        decltype (saturationloop::HalfBandFilters::downStates) downStates {};
        float downDelay = 0.0f;
        float shelfIc1 = 0.0f, shelfIc2 = 0.0f;
        double dcState = 0.0;
    };
    Rest rest;

    /** What the loop and the filters hold. */
    enum class LoopState
    {
        moved, // something ran through them since the last reset
        resting, // their rest
        restDue, // the rest of settings that have moved since: found again before the next piece
        cleared, // cleared, the blocker at rest (the effect's own reset)
    };

    bool fadeInPending = false;
    LoopState loopState = LoopState::moved;
};
} // namespace quenz::dsp
