#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/TransientShaperParams.h>

namespace quenz::dsp
{
/**
 * Emphasises or softens the attack of a voice against its body. A fast and a slow peak envelope
 * of the signal are compared; their difference d = 2.5 (f − (1 + pump) s) becomes the gain
 * 1 + trans × d / √(1 + d²), which lies between 1 − trans and 1 + trans: above 1 while the fast
 * envelope leads (attacks), below 1 while the slow one dominates (the body). Pump shifts the
 * balance towards reduction.
 *
 * Speed sets the time scale T = 15^(1 − speed) ms: the fast envelope rises with T, the slow one
 * with 10 T, and both fall with 50 T (15, 150 and 750 ms at speed 0; 1, 10 and 50 ms at speed 1).
 *
 * At trans 0 (once its glide is over) the gain is exactly 1 and the effect does no work: the
 * envelopes rest too. When trans leaves 0 both envelopes restart from the level of the block's
 * first sample, where a steady input would have held them; trans glides in from 0, so the
 * restart is never heard as a click, and after a few release times the envelopes are where they
 * would have been had they followed all along. A reset (every new sound) starts them from 0.
 *
 * The envelopes run sample by sample, the gain four samples at a time with the same arithmetic.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the two smoothed-control buffers and the
 * two envelopes.
 */
class TransientShaperEffect final : public VoiceEffect
{
public:
    explicit TransientShaperEffect (const TransientShaperParams& transientShaperParams) noexcept
        : params (transientShaperParams)
    {
    }

    [[nodiscard]] std::string_view getName() const override { return "Transient Shaper"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    void restartEnvelopes (const float* x, int numSamples) noexcept;

    const TransientShaperParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size
    float sampleRate = 48000.0f;

    // Fed the plain values block by block (no parameter handles, no mapping).
    qlib::dsp::SmoothedBufferValue<float> transSmoother;
    qlib::dsp::SmoothedBufferValue<float> pumpSmoother;

    float fast = 0.0f; // the fast envelope f
    float slow = 0.0f; // the slow envelope s
    bool envelopesResting = false; // trans sat at 0 and the envelopes were not followed
};
} // namespace quenz::dsp
