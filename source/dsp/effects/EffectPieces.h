#pragma once

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>

#include <algorithm>
#include <cstddef>

/**
 * What every effect's process() shares: the rules for blocks that do not fit what was prepared.
 *
 * - A block of no samples or no channels changes nothing: no smoother moves, no flag flips, no
 *   fade starts. forEachPiece does not call the effect for it.
 * - A block longer than the prepared size runs in consecutive pieces of at most that size, so
 *   every piece fits the scratch memory the effect reported.
 * - An effect checks that every scratch piece it may take for a block fits before it touches
 *   anything; when one does not (an owner that sized its arena below the report), the block
 *   passes unchanged and the effect's state stays as it was.
 */
namespace quenz::dsp
{
/**
 * Whether numPieces scratch pieces of numSamples floats each, taken one after the other at the
 * scratch alignment, fit the arena from its present fill level. Takes nothing.
 */
[[nodiscard]] inline bool scratchPiecesFit (qlib::core::ArenaAllocatorView arena, int numPieces, int numSamples) noexcept
{
    const auto mark = arena.getBytesUsed();
    auto fits = true;
    for (int i = 0; i < numPieces && fits; ++i)
        fits = arena.allocate<float> ((std::size_t) std::max (numSamples, 0), qlib::core::scratchAlignment) != nullptr;
    arena.rewindTo (mark);
    return fits;
}

/**
 * Calls processPiece (view, arena) for consecutive pieces of block of at most maxPieceLength
 * samples (the whole block when maxPieceLength is not positive, before an effect was prepared),
 * each in its own frame of the arena, so every piece starts from the fill level the block did.
 * Nothing is called for a block without samples or channels.
 */
template <typename ProcessPiece>
void forEachPiece (const qlib::dsp::BufferView<float>& block, int maxPieceLength, qlib::core::ArenaAllocatorView arena, ProcessPiece&& processPiece)
{
    if (block.isEmpty())
        return;

    const auto total = block.getNumSamples();
    const auto length = maxPieceLength > 0 ? maxPieceLength : total;
    for (int start = 0; start < total; start += length)
    {
        const auto frame = arena.createFrame();
        processPiece (block.getSubView (start, std::min (length, total - start)), arena);
    }
}
} // namespace quenz::dsp
