#pragma once

#include "TiltLanes.h"
#include "VoiceEffect.h"
#include "VoiceLanes.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/TiltEQParams.h>

namespace quenz::dsp
{
/**
 * Tilts the spectrum about a pivot with one first-order shelf: at tilt v and gain G the lows get
 * L = −v G dB and the highs H = +v G dB (a negative tilt mirrors it), and the pivot keeps about
 * 0 dB. The shelf is the bilinear transform, pre-warped at the pivot, of the analogue shelf
 * (√(H L) q + L) / (q / r + 1), r = √(H / L), whose pole and zero lie geometrically symmetric
 * about the pivot.
 *
 * L and H glide over 25 ms (multiplicatively, so the glide is even in dB) and the shelf follows
 * them sample by sample while they move; the pivot is not smoothed and changes at block edges.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the two smoothed-gain buffers.
 *
 * On lanes (processUntilLanes), a block no longer than prepared whose gains hold leaves its
 * shelf to TiltLanes, beside those of other voices; the gain buffers stay taken from the arena
 * until the block is done (getLanesHeldBytes).
 */
class TiltEQEffect final : public VoiceEffect
{
public:
    explicit TiltEQEffect (const TiltEQParams& tiltParams);

    [[nodiscard]] std::string_view getName() const override { return "Tilt EQ"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes) override;
    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

    /** The stage of a voice's block at which its shelf runs on lanes (VoiceLanes). */
    static constexpr int laneStage = VoiceLanes::tiltStage;

private:
    using GainSmoother = qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative>;

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * The gains, and the shelf while they glide. Returns the piece whose shelf is still to run,
     * its coefficients set (without samples when the piece is done: untouched or filtered).
     */
    [[nodiscard]] TiltLanes::Piece open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;

    const TiltEQParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size
    float sampleRate = 48000.0f;
    float designTone = -1.0f; // the pivot (Hz) designTangent was made for; none until prepared
    float designTangent = 0.0f; // tan (π pivot / fs)

    GainSmoother lowGain; // L = dbGain (−tilt × gain)
    GainSmoother highGain; // H = dbGain (+tilt × gain)
    qlib::dsp::FirstOrderFilter<float> shelf;
};
} // namespace quenz::dsp
