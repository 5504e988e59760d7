#pragma once

#include "SaturationLoop.h"

#include <core/ArenaAllocator.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace quenz::dsp
{
/**
 * The saturation loops of several voices, run side by side with what follows them (their
 * make-up, bass shelf and DC blocker): one voice per lane of a vector of doubles. The loop is a long chain of dependent steps per voice; in lanes, the steps of two,
 * four or eight voices go through the same instructions. Each lane keeps its own voice's state
 * and settings and gives, bit for bit, the voice's output alone (SaturationLoop.h).
 *
 * Voices queue their loops (SaturationEffect::processUntilLanes) and run() runs all queued ones:
 * consecutive loops of one block length in groups of the lane count, a last smaller group on the
 * narrowest kernel that holds it (one loop alone runs as one voice), its spare lanes on an idle
 * loop over silence. On four lanes a full group and a whole next group of four or two run side
 * by side, sample by sample (saturationloop::runLoops). The kernels are chosen once, when the object is made, from the CPU record:
 * two lanes on SSE2, four on AVX2, eight on AVX-512 registers.
 *
 * The lane count starts at the CPU's widest vector of doubles (8 with AVX-512, 4 with AVX2, else
 * 2); setLaneCount chooses another between blocks, 1 running the voices one by one. A count above
 * the CPU's width runs in groups of that width: in pieces of vectors the compiler would have to
 * emulate, a wider group only runs slower, with the same output.
 *
 * Audio thread: queue and run allocate, lock and log nothing; run's scratch is one block of
 * floats (scratchBytes) from the arena it is given.
 */
class SaturationLanes
{
public:
    static constexpr int maxLanes = 8;
    /** Loops that one run takes; a voice whose loop finds the queue full runs it at once. */
    static constexpr int maxQueued = 32;

    SaturationLanes();

    /** 1, 2, 4 or 8 (other counts go down to the next of these). Not while a block runs. */
    void setLaneCount (int lanes) noexcept;
    [[nodiscard]] int getLaneCount() const noexcept { return laneCount.load (std::memory_order_relaxed); }

    /** Queues a loop for the next run; false (nothing queued) when the queue is full. */
    bool queue (const saturationloop::LoopPiece& piece) noexcept;

    /** Runs every queued loop and empties the queue. */
    void run (qlib::core::ArenaAllocatorView scratch) noexcept;

    /** The scratch run takes for blocks of at most maxBlockSize samples. */
    [[nodiscard]] static std::size_t scratchBytes (int maxBlockSize) noexcept;

private:
    using Kernel = void (*) (const saturationloop::LoopPiece* pieces) noexcept;

    /** The kernel of 1, 2, 4 or 8 lanes. */
    [[nodiscard]] Kernel kernelFor (int width) const noexcept;
    /** count loops (fewer than width) on width lanes, the others idle. */
    void runPadded (const saturationloop::LoopPiece* pieces, int count, int width, qlib::core::ArenaAllocatorView scratch) noexcept;

    std::array<Kernel, 4> kernels {}; // by width: 1, 2, 4, 8
    int widestLanes = 2; // the CPU's vector of doubles
    std::array<saturationloop::LoopPiece, maxQueued> queued {};
    int numQueued = 0;
    std::atomic<int> laneCount { 1 };
};
} // namespace quenz::dsp
