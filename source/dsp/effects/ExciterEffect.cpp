#include "ExciterEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/ReciprocalSqrt.h>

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
        for (int n = 0; n < numSamples; n += 4)
        {
            const int count = std::min (4, numSamples - n);
            float u[4] {}, d[4], r[4];
            for (int i = 0; i < count; ++i)
                u[i] = x[n + i] * drive[n + i];
            for (int i = 0; i < 4; ++i)
                d[i] = 1.0f + u[i] * u[i];
            qlib::dsp::reciprocalSqrt4 (d, r);
            for (int i = 0; i < count; ++i)
                x[n + i] = x[n + i] * dry[n + i] + (u[i] * r[i]) * wet[n + i];
        }
    }
} // namespace

ExciterEffect::ExciterEffect (const ExciterParams& exciterParams) : params (exciterParams)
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
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); });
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
