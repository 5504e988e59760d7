#include "ExciterEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>
#include <dsp/common/VectorMath.h>

#include <algorithm>

namespace quenz::dsp
{
namespace
{
    /**
     * x ← x × dry + wet × u / √(1 + u²) with u = x × drive, four samples at a time through the
     * four-lane reciprocal square root. A last group of fewer than four is padded rather than
     * computed exactly, so that every sample gets the same arithmetic wherever a block boundary
     * falls: the output does not depend on how the host cuts its blocks.
     */
    void excite (float* x, const float* drive, const float* dry, const float* wet, int numSamples) noexcept
    {
        using namespace vectormath;
        forEachLanes (numSamples, [&] (int n, int count) {
            const auto in = loadLanes (x + n, count, 0.0f);
            const auto u = in * loadLanes (drive + n, count, 0.0f);
            const auto d = 1.0f + u * u;
            Floats r;
#if QLIB_DSP_SSE_RSQRT
            r = (Floats) qlib::dsp::detail::reciprocalSqrt ((__m128) d);
#else
            qlib::dsp::reciprocalSqrt4 (reinterpret_cast<const float*> (&d), reinterpret_cast<float*> (&r));
#endif
            storeLanes (x + n, in * loadLanes (dry + n, count, 0.0f) + (u * r) * loadLanes (wet + n, count, 0.0f), count);
        });
    }
} // namespace

ExciterEffect::ExciterEffect (const ExciterParams& exciterParams)
    : params (exciterParams)
{
    driveGain.setParameterHandle (params.drive.get());
    driveGain.mappingFunction = [] (float drive) { return 4.0f * drive + 1.0f; };

    // Both gains follow the mix and read the depth as it is whenever the mix is mapped.
    dryGain.setParameterHandle (params.mix.get());
    dryGain.mappingFunction = [&p = params] (float mix) { return std::min (1.0f, 2.0f - 2.0f * mix * p.depth->getHumanizedValue()); };
    wetGain.setParameterHandle (params.mix.get());
    wetGain.mappingFunction = [&p = params] (float mix) { return std::min (1.0f, 2.0f * mix * p.depth->getHumanizedValue()); };
}

std::uint64_t ExciterEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    for (auto* smoother : { &driveGain, &dryGain, &wetGain })
        smoother->prepare (newSampleRate, maxBlockSize, false);
    return 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void ExciterEffect::reset()
{
    idleRefresh();
}

void ExciterEffect::idleRefresh()
{
    driveGain.reset();
    dryGain.reset();
    wetGain.reset();
}

void ExciterEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void ExciterEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    driveGain.process (n, arena);
    dryGain.process (n, arena);
    wetGain.process (n, arena);

    const auto* drive = driveGain.getSmoothedBuffer();
    const auto* dry = dryGain.getSmoothedBuffer();
    const auto* wet = wetGain.getSmoothedBuffer();
    if (drive == nullptr || dry == nullptr || wet == nullptr)
        return;

    const bool still = ! (driveGain.isSmoothing() || dryGain.isSmoothing() || wetGain.isSmoothing());
    if (still && wetGain.getCurrentValue() == 0.0f && dryGain.getCurrentValue() == 1.0f)
        return; // mix × depth = 0: the voice passes untouched

    excite (piece.getWritePointer (0), drive, dry, wet, n);
}

AmountParameters ExciterEffect::getAmountParameters() const
{
    return { params.mix.get() };
}

Array<TweakParams, 6> ExciterEffect::getParameterSection() const
{
    return { TweakParams { "Exciter", { params.drive.get(), params.depth.get() } } };
}
} // namespace quenz::dsp
