#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/ExciterParams.h>

namespace quenz::dsp
{
/**
 * Adds harmonics to a voice: the signal is driven into the smooth saturating curve
 * u / √(1 + u²) and blended with the unprocessed signal.
 *
 * With md = mix × depth the dry gain min (1, 2 − 2 md) and the wet gain min (1, 2 md) form a
 * crossfade that keeps both at 1 at md = 0.5: md = 0 passes the voice untouched, md = 1 gives
 * the saturated signal alone. The drive scales the signal by 1 to 5 before the curve.
 *
 * The tone control has no audible effect: its high-band envelope would only have fed a product
 * that never reached the output, so it is not computed.
 *
 * Works on channel 0 (voice chains are mono). Scratch: three smoothed-gain buffers.
 */
class ExciterEffect final : public VoiceEffect
{
public:
    explicit ExciterEffect (const ExciterParams& exciterParams);

    [[nodiscard]] std::string_view getName() const override { return "Exciter"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;

    const ExciterParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size

    qlib::dsp::SmoothedBufferValue<float> driveGain; // 1 + 4 × drive
    qlib::dsp::SmoothedBufferValue<float> dryGain; // min (1, 2 − 2 × mix × depth)
    qlib::dsp::SmoothedBufferValue<float> wetGain; // min (1, 2 × mix × depth)
};
} // namespace quenz::dsp
