#pragma once

#include <dsp/common/FlushDenormals.h>

#include <array>
#include <cstddef>
#include <type_traits>

namespace quenz::dsp::floatlanes
{
/**
 * What the lanes of floats have in common (DriveLanes, ShaperLanes): a queue of one piece of
 * work per voice, run in groups of equal length, one voice per lane of a vector of floats. A
 * group smaller than the vector fills its spare lanes with copies of its first piece: a copy
 * reads the same samples and, from the same state, writes the same values to the same places,
 * and its state is never written back. Audio thread: queue and run allocate, lock and log nothing.
 */
inline constexpr int maxLanes = 8;

/** The float vectors of 4 lanes (SSE) and 8 (AVX). */
using Floats4 = float __attribute__ ((vector_size (16)));
using Floats8 = float __attribute__ ((vector_size (32)));
using Ints4 = int __attribute__ ((vector_size (16)));
using Ints8 = int __attribute__ ((vector_size (32)));

/** A vector whose lane k is field (pieces[k]), for the first Lanes pieces. */
template <typename F, int Lanes, typename Piece, typename Field>
[[nodiscard, gnu::always_inline]] inline F gather (const Piece* pieces, Field&& field) noexcept
{
    F lanes {};
    for (int k = 0; k < Lanes; ++k)
        lanes[k] = field (pieces[k]);
    return lanes;
}

/** Body::template run<F, Lanes> (group, count) on four lanes. */
template <typename Body, typename Piece>
void runOnFourLanes (const Piece* group, int count) noexcept
{
    Body::template run<Floats4, 4> (group, count);
}

/**
 * The same on eight lanes, compiled for AVX2 by itself (Body::run inlined into it), so the
 * rest of the plug-in still runs on any x86-64; Batch takes it only where the CPU has AVX2.
 */
template <typename Body, typename Piece>
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target ("avx2")]]
#endif
void
runOnEightLanes (const Piece* group, int count) noexcept
{
    Body::template run<Floats8, 8> (group, count);
}

/**
 * Whether the CPU runs the 8-lane kernels (AVX2); otherwise the 4-lane ones (SSE2) run. Asks the
 * shared CPU record, which may lock: call it when the lanes are made, never on the audio thread.
 */
[[nodiscard]] bool eightLanes() noexcept;

/**
 * A queue of pieces and the kernels that run them: four lanes, or eight where the CPU has AVX2.
 * Kernel (group, count) runs a group of four or eight pieces of one length, the first count of
 * them its own and the rest copies of the first, whose state it must not write back.
 */
template <typename Piece, int MaxQueued = 32>
class Batch
{
public:
    using Kernel = void (*) (const Piece* group, int count) noexcept;

    /**
     * The kernels from one body, an always-inline Body::template run<F, Lanes> (group, count) for
     * the vectors of four and eight floats. Asks the CPU record (see eightLanes): make it where
     * locks are allowed. Starts at the widest.
     */
    template <typename Body>
    explicit Batch (std::type_identity<Body>)
        : kernelOfFour (runOnFourLanes<Body, Piece>),
          kernelOfEight (runOnEightLanes<Body, Piece>),
          cpuHasEight (eightLanes())
    {
        setLaneCount (maxLanes);
    }

    /** Queues a piece for the next run; false (nothing queued) when full or switched off: the caller runs it alone. */
    bool queue (const Piece& piece) noexcept
    {
        if (width == 0 || numQueued == MaxQueued)
            return false;
        queued[(std::size_t) numQueued++] = piece;
        return true;
    }

    /**
     * The lanes from the lane count asked for (VoiceLanes::setLaneCount): 1 switches them off;
     * 8 takes eight where the CPU has AVX2; any other count four. Not while a block runs.
     */
    void setLaneCount (int lanes) noexcept { width = lanes <= 1 ? 0 : (lanes >= 8 && cpuHasEight ? 8 : 4); }

    /** Runs every queued piece, in groups of one length, and empties the queue. */
    void run() noexcept
    {
        if (numQueued == 0) // a kit at rest: not even the denormal mode is touched
            return;
        const FlushDenormals flushDenormals;
        const auto kernel = width == 8 ? kernelOfEight : kernelOfFour;
        const int lanes = width == 8 ? 8 : 4;
        for (int start = 0; start < numQueued;)
        {
            const auto* first = &queued[(std::size_t) start];
            int count = 1;
            while (count < lanes && start + count < numQueued && first[count].numSamples == first[0].numSamples)
                ++count;
            std::array<Piece, maxLanes> group {};
            for (int k = 0; k < lanes; ++k)
                group[(std::size_t) k] = first[k < count ? k : 0];
            kernel (group.data(), count);
            start += count;
        }
        numQueued = 0;
    }

private:
    Kernel kernelOfFour, kernelOfEight;
    bool cpuHasEight = false;
    int width = 0; // 0 (off), 4 or 8
    std::array<Piece, MaxQueued> queued {};
    int numQueued = 0;
};
} // namespace quenz::dsp::floatlanes
