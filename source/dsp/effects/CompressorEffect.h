#pragma once

#include "CompressorLanes.h"
#include "VoiceEffect.h"
#include "VoiceLanes.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/CompressorParams.h>

namespace quenz::dsp
{
/**
 * A feed-forward compressor with an exponential level detector, one speed for attack and
 * release, a soft gain law and automatic make-up gain.
 *
 * The detector follows the level b · exp (a x) of the signed signal of channel 0 (so positive
 * swings weigh far more than negative ones), rising with the speed and falling with three times
 * the speed, held to 10 to 60 ms. At envelope e, threshold T (0 to −36 dB with the amount) and
 * ratio R, o = 10⁵ (2 e / T)^(1/R − 1) and the gain is 2 o / (o + 10⁵): 1 at e = T / 2, towards
 * 2 well below and falling with slope 1/R − 1 (in dB over dB) well above. The make-up gain
 * (1/T)^(1 − 1/R) and the gain multiply every channel. At ratio 1 both are exactly 1.
 *
 * While the ratio sits at 1 (and nothing glides) the effect does no work at all: the detector
 * rests too. When the ratio leaves 1 the detector restarts from the level of the block's first
 * sample, the envelope a steady input would have settled on; the ratio glides away from 1, where
 * the law is flat, so the restart is never heard as a click, and within a few release times the
 * envelope is where it would have been had it followed all along.
 *
 * The levels and the gain law run four samples at a time (vectormath's exp and log, within an
 * ulp or two of the standard library's), the envelope sample by sample in between.
 *
 * Scratch: the threshold, ratio, gain and make-up buffers.
 *
 * On lanes (processUntilLanes), a block no longer than prepared stops before its envelope, which
 * is followed beside those of other voices in CompressorLanes; processAfterLanes applies the gain
 * law. The buffers stay taken from the arena in between (getLanesHeldBytes).
 */
class CompressorEffect final : public VoiceEffect
{
public:
    explicit CompressorEffect (const CompressorParams& compressorParams);

    [[nodiscard]] std::string_view getName() const override { return "Compressor"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes) override;
    void processAfterLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

    /** The stage of a voice's block at which its envelope runs on lanes (VoiceLanes). */
    static constexpr int laneStage = VoiceLanes::compressorStage;

private:
    /** A piece between its levels and its gain law, its envelope followed in between. */
    struct OpenPiece
    {
        qlib::dsp::BufferView<float> block; // the samples the gain multiplies
        float* gain = nullptr; // the levels, then the envelope, then the gain; null while no piece waits
        const float* thresholds = nullptr;
        const float* ratios = nullptr;
        const float* makeUps = nullptr;
        qlib::dsp::PeakFollower follower;
    };

    using MultiplicativeSmoother = qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative>;

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * The controls, the scratch, the levels and the follower. Returns whether the piece now waits
     * for its envelope (in openPiece), its scratch taken; otherwise it is done (ratio 1).
     */
    bool open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] CompressorLanes::Piece lanePiece() noexcept;
    /** The gain law on the envelope, applied. */
    void close() noexcept;
    [[nodiscard]] float restartEnvelope (const float* x, int numSamples) const noexcept;

    /**
     * Where silence leaves the envelope: the detector's level of x = 0. Resets start there, so a
     * hit after a reset (every hit from an idle voice) is compressed as one after silence; from 0
     * its attack would pass at the gain law's ceiling of 2 on top of the make-up.
     */
    [[nodiscard]] float restingEnvelope() const noexcept { return b; }

    // The detector's level b · exp (a x).
    float a = 2.236068f;
    float b = 0.21375585f;

    float envelope = 0.21375585f; // e, at rest
    bool detectorResting = false; // the ratio sat at 1 and the envelope was not followed
    OpenPiece openPiece;
    float msPerSample = 1000.0f / 48000.0f;
    int maxBlockSize = 0; // longer blocks run in pieces of this size

    const CompressorParams& params;
    MultiplicativeSmoother threshold; // T = dbGain (−36 × amount), as a gain
    MultiplicativeSmoother ratio; // R, fed the plain ratio block by block
    qlib::dsp::SmoothedBufferValue<float> makeUp; // (1/T)^(1 − 1/R), fed block by block
};
} // namespace quenz::dsp
