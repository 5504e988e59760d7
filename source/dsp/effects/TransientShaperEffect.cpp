#include "TransientShaperEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakFollower.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
std::uint64_t TransientShaperEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    transSmoother.prepare (newSampleRate, maxBlockSize, false);
    pumpSmoother.prepare (newSampleRate, maxBlockSize, false);
    idleRefresh();
    fast = slow = 0.0f;
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void TransientShaperEffect::reset()
{
    transSmoother.reset();
    pumpSmoother.reset();
    fast = slow = 0.0f;
}

void TransientShaperEffect::idleRefresh()
{
    transSmoother.reset (params.trans->getHumanizedValue());
    pumpSmoother.reset (params.pump->getHumanizedValue());
}

void TransientShaperEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); });
}

void TransientShaperEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    transSmoother.process (params.trans->getHumanizedValue(), n, arena);
    pumpSmoother.process (params.pump->getHumanizedValue(), n, arena);
    const auto* trans = transSmoother.getSmoothedBuffer();
    const auto* pump = pumpSmoother.getSmoothedBuffer();
    if (trans == nullptr || pump == nullptr)
        return;

    const auto msPerUnit = std::pow (15.0f, 1.0f - params.speed->getHumanizedValue()); // T in ms
    const auto samplesPerUnit = sampleRate * msPerUnit * 0.001f;
    const qlib::dsp::PeakFollower fastFollower { samplesPerUnit, 50.0f * samplesPerUnit };
    const qlib::dsp::PeakFollower slowFollower { 10.0f * samplesPerUnit, 50.0f * samplesPerUnit };

    auto* x = piece.getWritePointer (0);
    auto f = fast;
    auto s = slow;

    if (! transSmoother.isSmoothing() && transSmoother.getCurrentValue() == 0.0f)
    {
        // No shaping: the envelopes still follow the voice, so a later change starts from the truth.
        for (int i = 0; i < n; ++i)
        {
            const auto a = std::abs (x[i]);
            f = fastFollower.step (f, a);
            s = slowFollower.step (s, a);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const auto a = std::abs (x[i]);
            f = fastFollower.step (f, a);
            s = slowFollower.step (s, a);
            const auto d = (f - (pump[i] + 1.0f) * s) * 2.5f;
            x[i] = x[i] * (1.0f + trans[i] * d / std::sqrt (1.0f + d * d));
        }
    }

    fast = f;
    slow = s;
}

Array<TweakParams, 6> TransientShaperEffect::getParameterSection() const
{
    return { TweakParams { "Transient Shaper", { params.trans.get(), params.pump.get(), params.speed.get() } } };
}
} // namespace quenz::dsp
