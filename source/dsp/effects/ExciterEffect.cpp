#include "ExciterEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>
#include <dsp/common/VectorMath.h>

#include <algorithm>
#include <limits>

namespace quenz::dsp
{
namespace
{
    /** 1 / √d, lane by lane, as qlib::dsp::reciprocalSqrt4 gives it (the SSE estimate refined where SSE has it). */
    [[nodiscard, gnu::always_inline]] inline vectormath::Floats reciprocalSqrtLanes (vectormath::Floats d) noexcept
    {
        vectormath::Floats r;
#if QLIB_DSP_SSE_RSQRT
        r = (vectormath::Floats) qlib::dsp::detail::reciprocalSqrt ((__m128) d);
#else
        qlib::dsp::reciprocalSqrt4 (reinterpret_cast<const float*> (&d), reinterpret_cast<float*> (&r));
#endif
        return r;
    }

#if QLIB_DSP_SSE_RSQRT
    /**
     * The same on eight lanes: SSE's estimate of each half, which is what four lanes take, refined
     * in the same operations as reciprocalSqrt4's.
     */
    [[nodiscard, gnu::always_inline]] inline vectormath::EightFloats reciprocalSqrtLanes (vectormath::EightFloats d) noexcept
    {
        const auto low = (vectormath::Floats) _mm_rsqrt_ps ((__m128) vectormath::Floats (__builtin_shufflevector (d, d, 0, 1, 2, 3)));
        const auto high = (vectormath::Floats) _mm_rsqrt_ps ((__m128) vectormath::Floats (__builtin_shufflevector (d, d, 4, 5, 6, 7)));
        const vectormath::EightFloats estimate = __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
        const auto halfD = 0.5f * d;
        const auto refined = estimate * (1.5f - (halfD * estimate) * estimate);
        const auto normal = (d >= std::numeric_limits<float>::min()) & (d < std::numeric_limits<float>::infinity());
        return normal ? refined : estimate;
    }
#endif

    /**
     * x ← x × dry + wet × u / √(1 + u²) with u = x × drive, a group of lanes at a time through the
     * reciprocal square root. A last group of fewer lanes is padded rather than computed exactly,
     * so that every sample gets the same arithmetic wherever a block boundary falls: the output
     * does not depend on how the host cuts its blocks.
     */
    template <typename V>
    [[gnu::always_inline]] inline void excite (float* x, const float* drive, const float* dry, const float* wet, int numSamples) noexcept
    {
        using namespace vectormath;
        forEachLanes<V> (numSamples, [&] (int n, int count) {
            const auto in = loadLanes<V> (x + n, count, 0.0f);
            const auto u = in * loadLanes<V> (drive + n, count, 0.0f);
            const auto r = reciprocalSqrtLanes (1.0f + u * u);
            storeLanes (x + n, in * loadLanes<V> (dry + n, count, 0.0f) + (u * r) * loadLanes<V> (wet + n, count, 0.0f), count);
        });
    }

    void exciteFourLanes (float* x, const float* drive, const float* dry, const float* wet, int numSamples) noexcept
    {
        excite<vectormath::Floats> (x, drive, dry, wet, numSamples);
    }

#if QLIB_DSP_SSE_RSQRT && (defined(__x86_64__) || defined(__i386__))
    // Compiled for AVX2 by itself and taken with the hot loops' x86-64-v3 build: the same
    // arithmetic in every lane, so the same output, in half the instructions.
    [[gnu::target ("avx2")]] void exciteEightLanes (float* x, const float* drive, const float* dry, const float* wet, int numSamples) noexcept
    {
        excite<vectormath::EightFloats> (x, drive, dry, wet, numSamples);
    }
#else
    constexpr auto exciteEightLanes = exciteFourLanes;
#endif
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

    (hotloops::wide() ? exciteEightLanes : exciteFourLanes) (piece.getWritePointer (0), drive, dry, wet, n);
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
