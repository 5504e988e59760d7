/*
 * Tests processInPieces, which cuts a block into consecutive sub-views of at most maxPieceSize
 * samples and calls back once per piece. piecesOf fills the left channel with each sample's own
 * index, so a piece's first sample gives its start offset. Every callback allocates from the arena
 * to show the scratch space is released between pieces and after the last one.
 */
#include <dsp/BlockPieces.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using qlib::core::ArenaAllocator;
using qlib::dsp::BufferView;

/** (first sample index, length) of every piece a block of numSamples is cut into. */
std::vector<std::pair<int, int>> piecesOf (int numSamples, int numChannels, int maxPieceSize, ArenaAllocator& arena)
{
    std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        left[(size_t) n] = (float) n;
    float* channels[] { left.data(), right.data() };

    std::vector<std::pair<int, int>> pieces;
    const auto levelBefore = arena.getBytesUsed();
    qlib::dsp::processInPieces (BufferView<float> { channels, numChannels, numSamples }, maxPieceSize, arena, [&] (const BufferView<float>& piece) {
        EXPECT_EQ (piece.getNumChannels(), numChannels);
        EXPECT_EQ (arena.getBytesUsed(), levelBefore); // every piece starts from the same scratch level
        (void) arena.allocate<float> (100, 16);
        pieces.emplace_back ((int) piece.getReadPointer (0)[0], piece.getNumSamples());
    });
    EXPECT_EQ (arena.getBytesUsed(), levelBefore);
    return pieces;
}
} // namespace

TEST (BlockPieces, ALongBlockRunsInPiecesOfAtMostTheGivenSizeEachInItsOwnScratchFrame)
{
    ArenaAllocator arena { 4096 };
    using Pieces = std::vector<std::pair<int, int>>;
    // 150 samples in pieces of 64 split as 64 + 64 + 22, starting at 0, 64 and 128.
    EXPECT_EQ (piecesOf (150, 2, 64, arena), (Pieces { { 0, 64 }, { 64, 64 }, { 128, 22 } }));
    EXPECT_EQ (piecesOf (64, 1, 64, arena), (Pieces { { 0, 64 } }));
    EXPECT_EQ (piecesOf (3, 1, 0, arena), (Pieces { { 0, 1 }, { 1, 1 }, { 2, 1 } })); // unprepared: one sample at a time
}

TEST (BlockPieces, AnEmptyBlockCallsNothing)
{
    ArenaAllocator arena { 4096 };
    EXPECT_TRUE (piecesOf (0, 1, 64, arena).empty());
    // Zero samples or zero channels produce no callback at all.
    EXPECT_TRUE (piecesOf (64, 0, 64, arena).empty());
}
