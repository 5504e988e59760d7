#pragma once

#include <core/ArenaAllocator.h>

#include <algorithm>
#include <cstddef>

/**
 * Bus effects take several scratch pieces per block and must not run with some of them missing.
 * Each checks first that every piece it may take for a block fits the arena; when one does not (an
 * owner that sized its arena below the report), the block passes unchanged and the effect's state
 * stays as it was, as if the block had not come. Blocks longer than prepared run in pieces
 * (qlib::dsp::processInPieces), each of which fits the report.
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
} // namespace quenz::dsp
