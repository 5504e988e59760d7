#include "SaturationLanes.h"

#include <dsp/common/CPU_Features.h>
#include <dsp/common/FlushDenormals.h>

#include <algorithm>

namespace quenz::dsp
{
namespace
{
    using saturationloop::LoopPiece;

    void runOneLane (const LoopPiece* piece) noexcept
    {
        saturationloop::runLoopAlone (*piece);
    }

    void runTwoLanes (const LoopPiece* pieces) noexcept
    {
        saturationloop::runLoop<2> (pieces);
    }

    // Each kernel inlines the whole loop (runLoop and all it calls), so it is compiled for the
    // instruction set its attribute names; the rest of the plug-in still runs on any x86-64, which
    // uses these two only where the CPU record allows them.
#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void
    runFourLanes (const LoopPiece* pieces) noexcept
    {
        saturationloop::runLoop<4> (pieces);
    }

#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx512f")]]
#endif
    void
    runEightLanes (const LoopPiece* pieces) noexcept
    {
        saturationloop::runLoop<8> (pieces);
    }

    // Two groups side by side, the first of four lanes and the second of four or two: where the
    // loop of one group waits on its last step, the other's goes on.
#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void
    runFourAndFourLanes (const LoopPiece* pieces) noexcept
    {
        saturationloop::runLoops<4, 4> (pieces, pieces + 4);
    }

#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void
    runFourAndTwoLanes (const LoopPiece* pieces) noexcept
    {
        saturationloop::runLoops<4, 2> (pieces, pieces + 4);
    }

    int vectorLanes()
    {
#if defined(__x86_64__) || defined(__i386__)
        return CPU_Features::get_shared_instance()->doubleLanes;
#else
        return 2;
#endif
    }
} // namespace

SaturationLanes::SaturationLanes()
    : kernels { runOneLane, runTwoLanes, runFourLanes, runEightLanes },
      widestLanes (vectorLanes())
{
    setLaneCount (widestLanes);
}

void SaturationLanes::setLaneCount (int lanes) noexcept
{
    int width = 1;
    while (width * 2 <= std::min (lanes, maxLanes))
        width *= 2;
    laneCount.store (width, std::memory_order_relaxed);
}

bool SaturationLanes::queue (const LoopPiece& piece) noexcept
{
    if (numQueued == maxQueued)
        return false;
    queued[(std::size_t) numQueued++] = piece;
    return true;
}

SaturationLanes::Kernel SaturationLanes::kernelFor (int width) const noexcept
{
    return kernels[width >= 8 ? 3u : width >= 4 ? 2u
                                 : width >= 2   ? 1u
                                                : 0u];
}

std::size_t SaturationLanes::scratchBytes (int maxBlockSize) noexcept
{
    return qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

void SaturationLanes::run (qlib::core::ArenaAllocatorView scratch) noexcept
{
    if (numQueued == 0) // a kit at rest: not even the denormal mode is touched
        return;
    const FlushDenormals flushDenormals;
    // Wider groups than the CPU's vectors would run no faster than groups of their width.
    const int lanes = std::min (getLaneCount(), widestLanes);
    for (int start = 0; start < numQueued;)
    {
        // A group holds loops of one length, at most as many as there are lanes.
        const auto* first = &queued[(std::size_t) start];
        int count = 1;
        while (count < lanes && start + count < numQueued && first[count].numSamples == first[0].numSamples)
            ++count;
        int width = 1;
        while (width < count)
            width *= 2;

        // A full group of four and a next whole group of four or two, of the same length: side by side.
        if (count == 4 && lanes == 4)
        {
            const auto* next = first + count;
            int nextCount = 0;
            while (nextCount < 4 && start + count + nextCount < numQueued && next[nextCount].numSamples == first[0].numSamples)
                ++nextCount;
            if (nextCount == 4 || nextCount == 2)
            {
                (nextCount == 4 ? runFourAndFourLanes : runFourAndTwoLanes) (first);
                start += count + nextCount;
                continue;
            }
        }

        if (width == count)
            kernelFor (width) (first);
        else
            runPadded (first, count, width, scratch);
        start += count;
    }
    numQueued = 0;
}

void SaturationLanes::runPadded (const LoopPiece* pieces, int count, int width, qlib::core::ArenaAllocatorView scratch) noexcept
{
    const auto numSamples = pieces[0].numSamples;
    const auto frame = scratch.createFrame();
    auto* silence = scratch.allocate<float> ((std::size_t) numSamples, qlib::core::scratchAlignment);
    if (silence == nullptr)
    {
        for (int k = 0; k < count; ++k)
            kernelFor (1) (pieces + k);
        return;
    }
    std::fill_n (silence, numSamples, 0.0f);

    // The spare lanes run one idle loop over silence, its output written back over the silence
    // sample by sample once every lane has read that sample, and its state thrown away. From
    // silence, the loop and its tail (its make-up gain 0) give silence.
    auto idleLoop = *pieces[0].hysteresis;
    idleLoop.clear();
    auto idleFilters = *pieces[0].filters;
    idleFilters.clear();
    auto idleShelf = *pieces[0].tail->shelf;
    idleShelf.clear();
    double idleDcState = 0.0;
    saturationloop::LoopTail idleTail { .makeUpValue = 0.0f, .shelf = &idleShelf, .dcState = &idleDcState, .dcCoefficient = pieces[0].tail->dcCoefficient };
    std::array<LoopPiece, maxLanes> group {};
    std::copy_n (pieces, count, group.begin());
    for (int k = count; k < width; ++k)
        group[(std::size_t) k] = { &idleLoop, &idleFilters, silence, numSamples, nullptr, pieces[0].amount, &idleTail };
    kernelFor (width) (group.data());
}
} // namespace quenz::dsp
