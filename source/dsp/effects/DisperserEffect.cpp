#include "DisperserEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/CPU_Features.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenz::dsp
{
namespace
{
    using Cascade = DisperserEffect::Cascade;
    using SectionCoefficients = DisperserEffect::SectionCoefficients;

    // Lane vectors of the compiler's vector extension: element-wise arithmetic in the order
    // written (no fused multiply-adds), whatever registers carry it. Eight lanes compile to
    // pairs of four-lane operations unless the function is compiled for AVX.
    using FourLanes = float __attribute__ ((vector_size (16)));
    using EightLanes = float __attribute__ ((vector_size (32)));

    constexpr int highestTap = DisperserEffect::numSections - 1;

    /** Where a sample's output is read: taps d and d + 1, weighted 1 − fraction and fraction. */
    struct Reading
    {
        int tap;
        float fraction;

        static Reading of (float sectionCount) noexcept
        {
            const auto tap = (int) std::min (sectionCount, (float) highestTap);
            return { tap, sectionCount - (float) tap };
        }

        [[nodiscard]] float from (const float* taps) const noexcept
        {
            return (1.0f - fraction) * taps[tap] + fraction * taps[tap + 1];
        }
    };

    /**
     * The cascade in groups of as many sections as Lanes has lanes.
     *
     * A group's first section waits for the previous group's last section on the same sample;
     * everything else depends only on the sample before. Run sample by sample, that makes one
     * long chain of dependent vector operations through all groups. Instead, step t runs group
     * G on sample t − G, last group first: the groups of one step are independent of each other,
     * so their work overlaps. Every group still does the same arithmetic on the same values, and
     * by the end of the block every group has run every sample, so the output is the same as
     * sample by sample. Going last group first, group G reads the previous group's outputs for
     * its sample before that group moves on to the next sample in the same step.
     *
     * A sample's output needs taps d and d + 1; tap d + 1 belongs to group d / W, and right after
     * that group has run on the sample both taps hold that sample. While the section count
     * glides, the group to read after changes from sample to sample.
     *
     * Every member is always inlined, so that each kernel below compiles the whole cascade for
     * its own instruction set.
     */
    template <typename Lanes>
    struct GroupedCascade
    {
        static constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
        static constexpr int numGroups = DisperserEffect::numSections / width;
        static_assert (numGroups * width == DisperserEffect::numSections);

        [[gnu::always_inline]] GroupedCascade (Cascade& cascade, const SectionCoefficients& c) noexcept
            : k (zero + c.k),
              a1 (zero + c.a1),
              a2 (zero + c.a2),
              a3 (zero + c.a3),
              ka (zero + c.ka),
              taps (cascade.taps.data() + Cascade::tapOffset),
              s1 (cascade.s1.data()),
              s2 (cascade.s2.data())
        {
        }

        /** Runs numSamples samples through and replaces each by its reading. */
        template <bool countGlides>
        [[gnu::always_inline]] void run (float* samples, const float* sectionCounts, int numSamples) noexcept
        {
            const auto steadyReading = Reading::of (sectionCounts[0]);
            const auto steadyGroup = steadyReading.tap / width;
            const auto readAfter = [&] (int group, int step) [[gnu::always_inline]] {
                const auto n = step - group;
                const auto reading = countGlides ? Reading::of (sectionCounts[n]) : steadyReading;
                if ((countGlides ? reading.tap / width : steadyGroup) == group)
                    samples[n] = reading.from (taps);
            };

            const auto numSteps = numSamples + numGroups - 1;
            for (int step = 0; step < numSteps; ++step)
            {
                if (step < numSamples)
                    taps[0] = samples[step];

                const auto lastGroup = std::min (numGroups - 1, step);
                const auto firstGroup = std::max (0, step - numSamples + 1);
                if (lastGroup == numGroups - 1 && firstGroup == 0)
                {
                    // Every group runs: the bulk of a block.
#pragma GCC unroll 32
                    for (int group = numGroups - 1; group > 0; --group)
                    {
                        runGroup (group);
                        readAfter (group, step);
                    }
                }
                else
                {
                    for (int group = lastGroup; group >= std::max (firstGroup, 1); --group)
                    {
                        runGroup (group);
                        readAfter (group, step);
                    }
                }
                if (firstGroup == 0)
                {
                    runGroup (0);
                    readAfter (0, step);
                }
            }
        }

        /** One step of one group; group 0 takes the input sample as its predecessor's output. */
        [[gnu::always_inline]] void runGroup (int group) noexcept
        {
            const auto first = group * width;
            Lanes previous, outputs, z1, z2;
            if (group == 0)
                previous = zero + taps[0];
            else
                std::memcpy (&previous, taps + 1 + first - width, sizeof (Lanes)); // the previous group, on this sample
            std::memcpy (&outputs, taps + 1 + first, sizeof (Lanes)); // this group, on the sample before
            std::memcpy (&z1, s1 + first, sizeof (Lanes));
            std::memcpy (&z2, s2 + first, sizeof (Lanes));

            Lanes input;
            if constexpr (width == 4)
                input = __builtin_shufflevector (previous, outputs, 3, 4, 5, 6);
            else
                input = __builtin_shufflevector (previous, outputs, 7, 8, 9, 10, 11, 12, 13, 14);

            const Lanes v = input - z2;
            const Lanes high = a1 * v - ka * z1;
            const Lanes band = a2 * v + a1 * z1;
            const Lanes low = a3 * v + a2 * z1 + z2;
            const Lanes output = high - k * band + low;
            z1 = two * band - z1;
            z2 = two * low - z2;

            std::memcpy (taps + 1 + first, &output, sizeof (Lanes));
            std::memcpy (s1 + first, &z1, sizeof (Lanes));
            std::memcpy (s2 + first, &z2, sizeof (Lanes));
        }

        static constexpr Lanes zero {};
        static constexpr Lanes two = zero + 2.0f;
        const Lanes k, a1, a2, a3, ka;
        float* const taps; // taps[0] the input, taps[1 + i] the output of section i
        float* const s1;
        float* const s2;
    };

    template <typename Lanes>
    [[gnu::always_inline]] inline void runCascade (Cascade& cascade, const SectionCoefficients& c, float* samples, const float* sectionCounts, int numSamples, bool countGlides) noexcept
    {
        GroupedCascade<Lanes> grouped { cascade, c };
        if (countGlides)
            grouped.template run<true> (samples, sectionCounts, numSamples);
        else
            grouped.template run<false> (samples, sectionCounts, numSamples);
    }

    void runFourLanes (Cascade& cascade, const SectionCoefficients& c, float* samples, const float* counts, int numSamples, bool glides) noexcept
    {
        runCascade<FourLanes> (cascade, c, samples, counts, numSamples, glides);
    }

    void runEightLanes (Cascade& cascade, const SectionCoefficients& c, float* samples, const float* counts, int numSamples, bool glides) noexcept
    {
        runCascade<EightLanes> (cascade, c, samples, counts, numSamples, glides);
    }

#if defined(__x86_64__) || defined(__i386__)
    constexpr bool avxKernelBuilt = true;

    // Compiled for AVX by itself, so the rest of the plug-in still runs where AVX is missing.
    [[gnu::target ("avx")]] void runEightLanesAvx (Cascade& cascade, const SectionCoefficients& c, float* samples, const float* counts, int numSamples, bool glides) noexcept
    {
        runCascade<EightLanes> (cascade, c, samples, counts, numSamples, glides);
    }
#else
    constexpr bool avxKernelBuilt = false;

    void runEightLanesAvx (Cascade& cascade, const SectionCoefficients& c, float* samples, const float* counts, int numSamples, bool glides) noexcept
    {
        runEightLanes (cascade, c, samples, counts, numSamples, glides);
    }
#endif

    bool avxUsable()
    {
        return avxKernelBuilt && CPU_Features::get_shared_instance()->useAVX;
    }
} // namespace

DisperserEffect::DisperserEffect (const DisperserParams& disperserParams)
    : DisperserEffect (disperserParams, avxUsable() ? Kernel::eightLanesAvx : Kernel::fourLanes)
{
}

DisperserEffect::DisperserEffect (const DisperserParams& disperserParams, Kernel chosenKernel)
    : params (disperserParams),
      kernel (chosenKernel == Kernel::eightLanesAvx && ! avxUsable() ? Kernel::eightLanes : chosenKernel)
{
    sectionCount.setParameterHandle (params.dispersion.get());
    sectionCount.mappingFunction = [] (float amount) { return (float) numSections * std::pow (amount, 0.75f); };
}

std::uint64_t DisperserEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    makeCoefficients (params.freq->getHumanizedValue(), params.q->getHumanizedValue());
    sectionCount.prepare (newSampleRate, maxBlockSize, false);
    stateDirty = true;
    reset();
    return qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void DisperserEffect::reset()
{
    if (! stateDirty)
        return;
    cascade = {};
    stateDirty = false;
}

void DisperserEffect::idleRefresh()
{
    updateCoefficients();
    sectionCount.reset();
}

void DisperserEffect::updateCoefficients() noexcept
{
    const auto frequency = params.freq->getHumanizedValue();
    const auto q = params.q->getHumanizedValue();
    if (frequency != designFrequency || q != designQ)
        makeCoefficients (frequency, q);
}

void DisperserEffect::makeCoefficients (float frequency, float q) noexcept
{
    designFrequency = frequency;
    designQ = q;
    const auto g = qlib::dsp::prewarpedTan (frequency, sampleRate);
    auto& c = coefficients;
    c.k = 1.0f / qlib::dsp::limitQ (q);
    c.a1 = 1.0f / (1.0f + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.ka = (c.k + g) * c.a1;
}

void DisperserEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); });
}

void DisperserEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    if (! qlib::dsp::scratchPiecesFit (arena, 1, n))
        return;

    updateCoefficients();
    sectionCount.process (n, arena);
    const auto* counts = sectionCount.getSmoothedBuffer();
    if (counts == nullptr)
        return;

    if (! sectionCount.isSmoothing() && sectionCount.getCurrentValue() == 0.0f)
    {
        reset();
        return;
    }

    auto* x = piece.getWritePointer (0);
    const auto glides = sectionCount.isSmoothing();
    switch (kernel)
    {
        case Kernel::fourLanes:
            runFourLanes (cascade, coefficients, x, counts, n, glides);
            break;
        case Kernel::eightLanes:
            runEightLanes (cascade, coefficients, x, counts, n, glides);
            break;
        case Kernel::eightLanesAvx:
            runEightLanesAvx (cascade, coefficients, x, counts, n, glides);
            break;
    }
    stateDirty = true;
}

AmountParameters DisperserEffect::getAmountParameters() const
{
    return { params.dispersion.get() };
}

Array<TweakParams, 6> DisperserEffect::getParameterSection() const
{
    return { TweakParams { "Dispersion", { params.freq.get(), params.q.get() } } };
}
} // namespace quenz::dsp
