#pragma once

#include "ShaperLanes.h"
#include "VoiceEffect.h"
#include "VoiceLanes.h"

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
 *
 * On lanes (processUntilLanes), a block no longer than prepared stops before its envelopes,
 * which are followed beside those of other voices in ShaperLanes; processAfterLanes applies the
 * gain. The controls and the envelopes stay taken from the arena in between (getLanesHeldBytes).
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
    void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes) override;
    void processAfterLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override;
    void idleRefresh() override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

    /** The stage of a voice's block at which its envelopes run on lanes (VoiceLanes). */
    static constexpr int laneStage = VoiceLanes::shaperStage;

private:
    /** A piece between the controls and the gain, its envelopes followed in between. */
    struct OpenPiece
    {
        float* samples = nullptr; // null while no piece waits for its envelopes
        int numSamples = 0;
        const float* trans = nullptr;
        const float* pump = nullptr;
        float* fastEnvelope = nullptr;
        float* slowEnvelope = nullptr;
        qlib::dsp::PeakFollower fastFollower, slowFollower;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    /**
     * The controls and the envelopes' scratch and followers. Returns whether the piece now waits
     * for its envelopes (in openPiece), its scratch taken; otherwise it is done (no shaping).
     */
    bool open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] ShaperLanes::Piece lanePiece() noexcept;
    /** The gain from the envelopes, applied. */
    void close() noexcept;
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
    OpenPiece openPiece;
};
} // namespace quenz::dsp
