#pragma once

#include "BufferView.h"

#include <core/ArenaAllocator.h>

#include <algorithm>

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
} // namespace qlib::dsp
