#include "MasterClipper.h"

#include "EffectPieces.h"

#include <dsp/common/FastMath.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    /**
     * The emphasis filter y = b x − a y: gain 1 at 0 Hz and √2 at the Nyquist frequency
     * (b = 4 − 2√2, a = 3 − 2√2). Before and after the clipper's averaging, whose small-signal
     * response is 0.75 + 0.25 cos ω, the two make the magnitude exactly flat.
     */
    constexpr float emphasisB = 1.1715729f;
    constexpr float emphasisA = 0.17157286f;
} // namespace

MasterClipper::MasterClipper (const MasterClipperParams& clipperParams)
    : params (clipperParams)
{
    gain.setParameterHandle (params.gain.get());
    gain.mappingFunction = [] (float db) { return dbGain (db); };
    ceiling.setParameterHandle (params.ceiling.get());
    ceiling.mappingFunction = [] (float db) { return dbGain (db); };
    curve.setParameterHandle (params.ceiling.get());
    curve.mappingFunction = [] (float db) {
        const auto cl = dbGain (db);
        return 1.0f / (cl * cl);
    };
}

std::uint64_t MasterClipper::prepare (double sampleRate, int maxBlockSize)
{
    preparedBlockSize = std::max (maxBlockSize, 0);
    gain.prepare (sampleRate, preparedBlockSize, false);
    ceiling.prepare (sampleRate, preparedBlockSize, false);
    curve.prepare (sampleRate, preparedBlockSize, false);
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) preparedBlockSize);
}

void MasterClipper::reset()
{
    gain.reset();
    ceiling.reset();
    curve.reset();
    channels = {};
}

void MasterClipper::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    forEachPiece (block, preparedBlockSize, arena, [this] (const auto& piece, auto pieceArena) { processPiece (piece, pieceArena); });
}

void MasterClipper::processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = block.getNumSamples();
    if (! scratchPiecesFit (arena, 2, n))
        return;

    applyGain (block, arena);

    curve.process (n, arena);
    ceiling.process (n, arena);
    if (block.getNumChannels() >= 2)
        clip<2> (block, curve.getSmoothedBuffer(), ceiling.getSmoothedBuffer());
    else
        clip<1> (block, curve.getSmoothedBuffer(), ceiling.getSmoothedBuffer());
}

void MasterClipper::applyGain (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    const auto n = block.getNumSamples();
    gain.process (n, arena);
    const auto* ramp = gain.getSmoothedBuffer();
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        if (gain.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                samples[i] *= ramp[i];
        }
        else
        {
            const auto g = gain.getCurrentValue();
            for (int i = 0; i < n; ++i)
                samples[i] *= g;
        }
    }
}

template <int numChannels>
void MasterClipper::clip (const qlib::dsp::BufferView<float>& block, const float* k, const float* cl) noexcept
{
    // Pre-emphasis, clipper, post-emphasis and limit per sample, the channels side by side:
    // each step waits only on its own channel's emphasis states.
    std::array<float*, numChannels> samples;
    std::array<ChannelState, numChannels> state;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        samples[(std::size_t) ch] = block.getWritePointer (ch);
        state[(std::size_t) ch] = channels[(std::size_t) ch];
    }

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        {
            auto& s = state[ch];
            s.pre = emphasisB * samples[ch][i] - emphasisA * s.pre;
            const auto x0 = s.pre;

            // The mean of the curve over (x1, x0) and over (x2, x1), each by the antiderivative's
            // difference quotient, written so that it stays finite where x0 = x1.
            const auto half0 = (x0 + s.x1) * 0.5f;
            const auto half1 = (s.x1 + s.x2) * 0.5f;
            const auto a = std::sqrt (1.0f + k[i] * (half0 * half0));
            const auto b = std::sqrt (1.0f + k[i] * (s.x1 * s.x1));
            const auto c = std::sqrt (1.0f + k[i] * (half1 * half1));
            const auto clipped = (0.25f * x0 + 0.75f * s.x1) / (a + b) + (0.75f * s.x1 + 0.25f * s.x2) / (b + c);
            s.x2 = s.x1;
            s.x1 = x0;

            s.post = emphasisB * clipped - emphasisA * s.post;
            samples[ch][i] = std::clamp (s.post, -cl[i], cl[i]);
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
        channels[(std::size_t) ch] = state[(std::size_t) ch];
}
} // namespace quenz::dsp
