#include "TiltEQEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr double gainRampSeconds = 0.025;

    /**
     * The shelf for low gain L, high gain H and t = tan (π pivot / fs), which is all that depends
     * on the pivot: while the gains glide only this runs per sample, t stays for the block. Equal
     * gains are a plain gain.
     */
    qlib::dsp::FirstOrderCoefficients<float> tiltShelf (float low, float high, float t) noexcept
    {
        if (low == high)
            return { low, 0.0f, 0.0f };

        const auto rt = std::sqrt (high / low) * t;
        const auto w = 1.0f / (1.0f + rt);
        return { (high + low * rt) * w, (low * rt - high) * w, (rt - 1.0f) * w };
    }
} // namespace

TiltEQEffect::TiltEQEffect (const TiltEQParams& tiltParams)
    : params (tiltParams)
{
    lowGain.setParameterHandle (params.tilt.get());
    lowGain.mappingFunction = [&p = params] (float tilt) { return dbGain (-tilt * p.gain->getHumanizedValue()); };
    highGain.setParameterHandle (params.tilt.get());
    highGain.mappingFunction = [&p = params] (float tilt) { return dbGain (tilt * p.gain->getHumanizedValue()); };
    for (auto* smoother : { &lowGain, &highGain })
    {
        smoother->setRampLength (gainRampSeconds);
        smoother->reset (1.0f);
    }
}

std::uint64_t TiltEQEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    designTone = -1.0f;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    lowGain.prepare (newSampleRate, maxBlockSize, false);
    highGain.prepare (newSampleRate, maxBlockSize, false);
    shelf.reset();
    // A block takes what a block on lanes holds until it is done.
    return getLanesHeldBytes();
}

void TiltEQEffect::reset()
{
    shelf.reset();
}

void TiltEQEffect::idleRefresh()
{
    shelf.reset();
    lowGain.reset();
    highGain.reset();
}

void TiltEQEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void TiltEQEffect::processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    if (block.isEmpty() || block.getNumSamples() > maxBlockSize)
    {
        process (block, arena);
        return;
    }

    hotloops::run ([&] {
        const auto piece = open (block, arena);
        if (piece.samples != nullptr && ! lanes.tilt.queue (piece))
            TiltLanes::runAlone (piece);
    });
}

std::uint64_t TiltEQEffect::getLanesHeldBytes() const
{
    // The two gain buffers.
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void TiltEQEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (const auto held = open (piece, arena); held.samples != nullptr)
        TiltLanes::runAlone (held);
}

TiltLanes::Piece TiltEQEffect::open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    lowGain.process (n, arena);
    highGain.process (n, arena);
    const auto* low = lowGain.getSmoothedBuffer();
    const auto* high = highGain.getSmoothedBuffer();
    if (low == nullptr || high == nullptr)
        return {};

    const bool gliding = lowGain.isSmoothing() || highGain.isSmoothing();
    if (! gliding && lowGain.getCurrentValue() == 1.0f && highGain.getCurrentValue() == 1.0f && shelf.getState() == 0.0f)
        return {}; // no tilt, or no gain: the voice passes untouched

    // The pivot's tangent, worked out again only when the pivot moves.
    const auto tone = params.tone->getHumanizedValue();
    if (tone != designTone)
    {
        designTone = tone;
        designTangent = qlib::dsp::prewarpedTan (tone, sampleRate);
    }
    const auto t = designTangent;
    auto* x = piece.getWritePointer (0);

    if (gliding)
    {
        shelf.processVarying (x, n, 0, [&] (int i) { return tiltShelf (low[i], high[i], t); });
        return {};
    }

    shelf.setCoefficients (tiltShelf (lowGain.getCurrentValue(), highGain.getCurrentValue(), t));
    return { x, n, &shelf };
}

AmountParameters TiltEQEffect::getAmountParameters() const
{
    return { params.tilt.get() };
}

Array<TweakParams, 6> TiltEQEffect::getParameterSection() const
{
    return { TweakParams { "Tilt", { params.gain.get(), params.tone.get() } } };
}
} // namespace quenz::dsp
