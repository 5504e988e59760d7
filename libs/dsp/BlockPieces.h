#pragma once

#include "BufferView.h"

#include <core/ArenaAllocator.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace qlib::dsp
{
/**
 * Runs processPiece (const BufferView<SampleType>&) on consecutive pieces of block, none longer
 * than maxPieceSize samples, each in its own frame of the scratch arena.
 *
 * Effects size their scratch memory for the block size they were prepared with; a host may still
 * hand them a longer block. Cutting it into pieces keeps every scratch request within the report,
 * and since each piece gives its scratch back, the need does not grow with the block. An empty
 * block (no samples or no channels) calls nothing, so it changes no state at all.
 */
template <typename SampleType, typename ProcessPiece>
void processInPieces (const BufferView<SampleType>& block, int maxPieceSize, core::ArenaAllocatorView arena, ProcessPiece&& processPiece)
{
    if (block.isEmpty())
        return;

    const auto pieceSize = std::max (maxPieceSize, 1);
    for (int start = 0; start < block.getNumSamples(); start += pieceSize)
    {
        const auto frame = arena.createFrame();
        processPiece (block.getSubView (start, pieceSize));
    }
}

/**
 * Whether the arena can give scratch pieces of these many floats, taken one after the other at
 * the scratch alignment, from its present fill level. Takes nothing.
 *
 * An effect that needs several pieces checks first: when one would not fit (an owner that sized
 * its arena below the report), the block passes unchanged and the effect's state stays as it
 * was, as if the block had not come.
 */
[[nodiscard]] inline bool scratchPiecesFit (core::ArenaAllocatorView arena, std::initializer_list<int> floatCounts) noexcept
{
    const auto mark = arena.getBytesUsed();
    auto fits = true;
    for (const auto count : floatCounts)
        fits = fits && arena.allocate<float> ((std::size_t) std::max (count, 0), core::scratchAlignment) != nullptr;
    arena.rewindTo (mark);
    return fits;
}

/** Whether numPieces scratch pieces of numSamples floats each fit the arena. Takes nothing. */
[[nodiscard]] inline bool scratchPiecesFit (core::ArenaAllocatorView arena, int numPieces, int numSamples) noexcept
{
    const auto mark = arena.getBytesUsed();
    auto fits = true;
    for (int i = 0; i < numPieces && fits; ++i)
        fits = arena.allocate<float> ((std::size_t) std::max (numSamples, 0), core::scratchAlignment) != nullptr;
    arena.rewindTo (mark);
    return fits;
}
} // namespace qlib::dsp
