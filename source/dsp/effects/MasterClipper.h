#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/MixerParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The last effect of every output bus: an input gain, a soft clipper towards the ceiling and a
 * hard limit at the ceiling, so that no bus sample leaves the plug-in above it. All seventeen
 * buses read the same master parameters.
 *
 * The curve is x / sqrt (1 + K x²) with K = 1 / ceiling², which approaches ±ceiling. It is
 * evaluated in antiderivative form, averaged over the half-sample intervals on either side of
 * the previous sample, which keeps its harmonics from folding back as loudly as a sample-wise
 * curve would, at the price of one sample of delay. For small signals that averaging is the
 * three-tap filter 0.125, 0.75, 0.125, which loses half the level at the Nyquist frequency; two
 * identical first-order emphasis filters around it make that up, so small signals pass with a
 * flat magnitude response.
 *
 * Silence into a clipper whose history has come to rest (zeros; the emphasis filters get there
 * within a few dozen samples of silence) passes as it is, as processing would pass it.
 *
 * Scratch: the gain ramp, then the curve and ceiling ramps: two pieces of the block. At most two
 * channels are processed; the history of both carries from block to block.
 */
class MasterClipper final : public VoiceEffect
{
public:
    static constexpr int maxNumChannels = 2;

    explicit MasterClipper (const MasterClipperParams& clipperParams);

    [[nodiscard]] std::string_view getName() const override { return "Master Clipper"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;

private:
    /** What one channel carries from one sample (and block) to the next. */
    struct ChannelState
    {
        float x1 = 0.0f; // the previous pre-emphasised input
        float x2 = 0.0f; // the one before it
        float pre = 0.0f; // the pre-emphasis filter's last output
        float post = 0.0f; // the post-emphasis filter's last output (before the hard limit)
    };

    void processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;
    void applyGain (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;

    template <int numChannels>
    void clip (const qlib::dsp::BufferView<float>& block, const float* k, const float* cl) noexcept;

    /** The averaged curve over one channel's pre-emphasised block, in place; moves the history on. */
    static void applyCurve (float* x, int numSamples, const float* k, ChannelState& state) noexcept;

    const MasterClipperParams& params;
    std::array<ChannelState, maxNumChannels> channels {};
    qlib::dsp::SmoothedBufferValue<float> gain; // the input gain (linear)
    qlib::dsp::SmoothedBufferValue<float> ceiling; // cl: the ceiling as a gain
    qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> curve; // K = 1 / cl²
    int preparedBlockSize = 0;
};
} // namespace quenz::dsp
