/*
 * Tests a bump allocator over a single block of bytes, which is either owned (64-byte aligned and
 * zeroed) or borrowed from a span, along with a view that shares its fill level, and a chained
 * variant that adds blocks as it needs them. Each allocation rounds the fill level up to the
 * requested alignment and then adds the size. A request that fails leaves the level where it was.
 * Frames rewind the level when they leave scope, and reset resizes the storage the way a byte
 * vector does. The helpers below turn pointers into numbers so that alignment and offsets can be
 * checked with plain arithmetic.
 */
#include <core/ArenaAllocator.h>
#include <core/ChainedArenaAllocator.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

namespace
{
using qlib::core::ArenaAllocator;
using qlib::core::ArenaAllocatorView;
using qlib::core::ChainedArenaAllocator;
using qlib::core::scratchAlignment;
using qlib::core::scratchBytes;

// Gives the pointer as an integer so alignment can be tested with %.
std::uintptr_t addressOf (const void* p) { return reinterpret_cast<std::uintptr_t> (p); }

// The byte distance from the arena's start; this is only meaningful for pointers inside that
// arena's block.
std::size_t offsetIn (const ArenaAllocator& arena, const void* p)
{
    return static_cast<std::size_t> (static_cast<const std::byte*> (p) - arena.data());
}

TEST (ArenaAllocator, OwnedBlockIsCacheLineAlignedAndZeroed)
{
    ArenaAllocator arena { 1000 };
    EXPECT_EQ (addressOf (arena.data()) % 64, 0u);
    EXPECT_EQ (arena.getTotalNumBytes(), 1000u);
    EXPECT_EQ (arena.getBytesUsed(), 0u);
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ (arena.data()[i], std::byte { 0 });
}

TEST (ArenaAllocator, RoundsTheFillLevelUpToEachAlignment)
{
    ArenaAllocator arena { 256 };

    auto* a = arena.allocateBytes (3, 1);
    EXPECT_EQ (offsetIn (arena, a), 0u);
    EXPECT_EQ (arena.getBytesUsed(), 3u);

    auto* f = arena.allocate<float> (5, 16); // 3 -> 16, then 20 bytes
    EXPECT_EQ (offsetIn (arena, f), 16u);
    EXPECT_EQ (addressOf (f) % 16, 0u);
    // 16 bytes of offset plus 5 floats of 20 bytes gives 36.
    EXPECT_EQ (arena.getBytesUsed(), 36u);

    auto* p = arena.allocate<float*> (2); // default alignment is the type's: 36 -> 40
    EXPECT_EQ (offsetIn (arena, p), 40u);
    // With 8-byte pointers the two take 16 bytes from 40, so the level reaches 56.
    EXPECT_EQ (arena.getBytesUsed(), 56u);

    auto* d = arena.allocateBytes (1, 64); // 56 -> 64
    EXPECT_EQ (offsetIn (arena, d), 64u);
    EXPECT_EQ (arena.getBytesUsed(), 65u);

    // An already aligned fill level takes no padding.
    (void) arena.allocateBytes (15, 16); // 65 -> 80, then to 95
    (void) arena.allocateBytes (1, 1); // 96
    // 96 is already a multiple of 16, so e sits at 96 with no padding and the level ends at 112.
    auto* e = arena.allocateBytes (16, 16);
    EXPECT_EQ (offsetIn (arena, e), 96u);
    EXPECT_EQ (arena.getBytesUsed(), 112u);
}

TEST (ArenaAllocator, AlignsOnTheAddressOfABorrowedBuffer)
{
    alignas (64) std::array<std::byte, 128> buffer {};
    ArenaAllocator arena { std::span { buffer }.subspan (4, 100) }; // starts 4 bytes past a 64-byte line
    EXPECT_FALSE (arena.isOwner());

    auto* p = arena.allocateBytes (8, 16);
    EXPECT_EQ (addressOf (p) % 16, 0u);
    // The arena begins at buffer + 4, and the next 16-aligned address is buffer + 16, which is
    // offset 12 within the arena.
    EXPECT_EQ (p, buffer.data() + 16);
    EXPECT_EQ (arena.getBytesUsed(), 20u); // 12 bytes of padding, then 8
}

TEST (ArenaAllocator, ARequestThatDoesNotFitLeavesTheFillLevel)
{
    ArenaAllocator arena { 64 };
    ASSERT_NE (arena.allocateBytes (10, 1), nullptr);

    struct Case
    {
        std::size_t bytes, alignment;
    };
    // With 10 bytes used: 55 would end at 65, and 50 at 16 would end at 66. The next 128-aligned
    // spot lies past the end. Both SIZE_MAX cases would overflow the end offset. Alignments of 3
    // and 0 are refused outright.
    for (auto [bytes, alignment] : { Case { 55, 1 }, Case { 50, 16 }, Case { 1, 128 }, Case { SIZE_MAX, 1 }, Case { SIZE_MAX - 5, 16 }, Case { 4, 3 }, Case { 4, 0 } })
    {
        EXPECT_EQ (arena.allocateBytes (bytes, alignment), nullptr) << bytes << " at " << alignment;
        EXPECT_EQ (arena.getBytesUsed(), 10u) << bytes << " at " << alignment;
    }
    EXPECT_EQ (arena.allocate<double> (SIZE_MAX / 4), nullptr); // the byte count overflows
    EXPECT_EQ (arena.getBytesUsed(), 10u);

    // Exactly filling the arena still works, and then nothing more fits.
    EXPECT_NE (arena.allocateBytes (48, 16), nullptr);
    // 10 rounds up to 16, and 16 + 48 is exactly the 64-byte capacity.
    EXPECT_EQ (arena.getBytesUsed(), 64u);
    EXPECT_EQ (arena.allocateBytes (1, 1), nullptr);
    EXPECT_EQ (arena.getBytesUsed(), 64u);
}

TEST (ArenaAllocator, RoundedScratchReportsFitEveryPiece)
{
    // Three pieces of 17 floats: the unrounded sum (204 bytes) leaves the third without room.
    for (const auto count : { 1u, 3u, 4u, 17u, 255u })
    {
        // scratchBytes pads each piece to a whole alignment step. For 17 floats, 68 bytes become
        // 80, so three pieces get 240 bytes and the third still fits after the padding.
        const auto report = 3 * scratchBytes<float> (count);
        ArenaAllocator arena { std::size_t { report } };
        for (int piece = 0; piece < 3; ++piece)
            EXPECT_NE (arena.allocate<float> (count, scratchAlignment), nullptr) << count << " floats, piece " << piece;
    }
    EXPECT_EQ (scratchBytes<float> (0), 0u);
    EXPECT_EQ (scratchBytes<float> (17), 80u);
    // Rounding SIZE_MAX - 3 up would wrap around to a small number, so the result is clamped to
    // SIZE_MAX instead.
    EXPECT_EQ (scratchBytes<std::byte> (SIZE_MAX - 3), SIZE_MAX); // saturates instead of wrapping
}

TEST (ArenaAllocator, EmptyArenaGivesNothing)
{
    // A default-constructed arena has no block, so every request fails and construct returns
    // nullptr.
    ArenaAllocator arena;
    EXPECT_EQ (arena.allocateBytes (1, 1), nullptr);
    EXPECT_EQ (arena.construct<int> (1), nullptr);
    EXPECT_EQ (arena.getTotalNumBytes(), 0u);
}

TEST (ArenaAllocator, FramesRestoreAndNest)
{
    ArenaAllocator arena { 1024 };
    (void) arena.allocateBytes (10, 1);
    {
        // The frame records the fill level at creation and puts it back when it goes out of scope,
        // which is how nesting works.
        auto outer = arena.createFrame();
        (void) arena.allocate<float> (8, 16);
        const auto afterOuter = arena.getBytesUsed();
        {
            auto inner = arena.createFrame();
            (void) arena.allocate<float> (100, 16);
            EXPECT_GT (arena.getBytesUsed(), afterOuter);
        }
        EXPECT_EQ (arena.getBytesUsed(), afterOuter);
    }
    EXPECT_EQ (arena.getBytesUsed(), 10u);

    // A frame around a clear() does not move the level forward again.
    {
        auto frame = arena.createFrame();
        // After clear, the frame's destructor only lowers the level; it does not raise it back to
        // the 10 bytes it recorded.
        arena.clear();
    }
    EXPECT_EQ (arena.getBytesUsed(), 0u);
}

TEST (ArenaAllocator, RewindOnlyReleases)
{
    ArenaAllocator arena { 256 };
    (void) arena.allocateBytes (40, 1);
    const auto mark = arena.getBytesUsed();
    (void) arena.allocateBytes (40, 1);
    arena.rewindTo (mark);
    EXPECT_EQ (arena.getBytesUsed(), mark);
    // A mark above the current level is ignored, so rewindTo can only give room back.
    arena.rewindTo (200);
    EXPECT_EQ (arena.getBytesUsed(), mark);
}

// The alignas(32) member makes alignof(Widget) 32 and sizeof 64, so construct has to pad well past
// an int's alignment.
struct Widget
{
    explicit Widget (int v)
        : value (v)
    {
    }
    int value;
    alignas (32) float lane[8] {};
};

// The constructor throws when asked to, which checks that the room taken for it is handed back.
struct Throws
{
    explicit Throws (bool doThrow)
    {
        if (doThrow)
            throw std::runtime_error ("no");
    }
    double payload[4] {};
};

TEST (ArenaAllocator, ConstructsInPlace)
{
    ArenaAllocator arena { 200 };
    (void) arena.allocateBytes (1, 1);
    // From a level of 1, the Widget is padded to offset 32 and ends at 96.
    auto* w = arena.construct<Widget> (42);
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->value, 42);
    EXPECT_EQ (addressOf (w) % alignof (Widget), 0u);

    // constructAligned replaces int's own alignment with 64, which places the int at 128 and the
    // level at 132.
    auto* i = arena.constructAligned<int> (64, 7);
    ASSERT_NE (i, nullptr);
    EXPECT_EQ (addressOf (i) % 64, 0u);
    EXPECT_EQ (*i, 7);

    // No room: nullptr and nothing taken.
    const auto used = arena.getBytesUsed();
    // The next Widget would start at 160 and end at 224, which is past the 200-byte block.
    EXPECT_EQ (arena.construct<Widget> (1), nullptr);
    EXPECT_EQ (arena.getBytesUsed(), used);

    // A throwing constructor takes no room either.
    EXPECT_THROW ((void) arena.construct<Throws> (true), std::runtime_error);
    EXPECT_EQ (arena.getBytesUsed(), used);
}

TEST (ArenaAllocator, ResetBehavesLikeResizingAByteVector)
{
    ArenaAllocator arena { 64 };
    auto* first = static_cast<unsigned char*> (arena.allocateBytes (64, 1));
    for (int i = 0; i < 64; ++i)
        first[i] = static_cast<unsigned char> (i + 1);

    // Growing moves into a bigger block: the old bytes are kept, the new ones are zero, and the level is 0.
    arena.reset (4096);
    EXPECT_EQ (arena.getTotalNumBytes(), 4096u);
    EXPECT_EQ (arena.getBytesUsed(), 0u);
    EXPECT_EQ (addressOf (arena.data()) % 64, 0u);
    // Byte 63 still holds the 64 written before the grow.
    EXPECT_EQ (arena.data()[63], std::byte { 64 });
    EXPECT_EQ (arena.data()[64], std::byte { 0 });

    // Shrinking keeps the storage; growing back within it reuses the storage with the regrown bytes zeroed.
    const auto* storage = arena.data();
    // This byte lies past the 32 bytes that the shrink below keeps, so regrowing has to zero it
    // again.
    arena.data()[100] = std::byte { 9 };
    arena.reset (32);
    EXPECT_EQ (arena.getTotalNumBytes(), 32u);
    // After the shrink, the smaller size is the limit, even though the storage is larger.
    EXPECT_EQ (arena.allocateBytes (33, 1), nullptr);
    arena.reset (2048);
    // 2048 fits in the 4096-byte storage, so no new block is made.
    EXPECT_EQ (arena.data(), storage);
    EXPECT_EQ (arena.data()[31], std::byte { 32 });
    EXPECT_EQ (arena.data()[100], std::byte { 0 });
}

TEST (ArenaAllocatorView, SharesStorageAndFillLevelWithItsArena)
{
    ArenaAllocator arena { 512 };
    (void) arena.allocateBytes (16, 1);

    // The view is taken by value, but allocations and frames through it move the arena's own
    // level.
    const auto callee = [] (ArenaAllocatorView view) {
        // Callee works in its own frame for scratch, and leaves one allocation behind.
        {
            auto frame = view.createFrame();
            EXPECT_NE (view.allocate<float> (64, 16), nullptr);
        }
        // The callee's frame rewound the arena itself to 16, not a level private to the view.
        EXPECT_EQ (view.getBytesUsed(), 16u);
        return view.allocate<float> (4, 16);
    };

    auto* kept = callee (arena);
    // 16 is already aligned to 16, so the kept floats start right at the outer level.
    EXPECT_EQ (offsetIn (arena, kept), 16u);
    EXPECT_EQ (arena.getBytesUsed(), 32u);

    ArenaAllocatorView view { arena };
    view.clear();
    EXPECT_EQ (arena.getBytesUsed(), 0u);

    // The view follows the arena through a reset that moves its storage.
    arena.reset (8192);
    auto* p = view.allocateBytes (8, 8);
    // The view reads the arena's current storage on each call instead of a pointer it held from
    // before the reset.
    EXPECT_EQ (p, arena.data());
}

TEST (ChainedArenaAllocator, StartsWithOneAlignedBlock)
{
    ChainedArenaAllocator arena { 8192 };
    EXPECT_EQ (arena.getNumBlocks(), 1u);
    EXPECT_EQ (arena.getTotalNumBytes(), 8192u);
    EXPECT_EQ (arena.getTotalBytesUsed(), 0u);
    auto* p = arena.allocateBytes (1, 1);
    EXPECT_EQ (addressOf (p) % 64, 0u);
}

TEST (ChainedArenaAllocator, RequestsThatDoNotFitStartANewBlock)
{
    ChainedArenaAllocator arena { 256 };
    auto* a = arena.allocateBytes (200, 16);
    // The 200 bytes leave the level at 200; aligning to 208 and adding 100 would pass 256.
    auto* b = arena.allocateBytes (100, 16); // 56 bytes left: next block
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (arena.getNumBlocks(), 2u);
    EXPECT_EQ (addressOf (b) % 64, 0u); // at the start of the new block
    EXPECT_EQ (arena.getCurrentBlockIndex(), 1u);
    // The total adds each block's level, 200 in the first and 100 in the second, with no padding
    // counted because 200 needed none.
    EXPECT_EQ (arena.getTotalBytesUsed(), 300u);

    // Writing the whole of each allocation is safe (checked under the sanitizers).
    std::memset (a, 1, 200);
    std::memset (b, 2, 100);

    // A request larger than a block gets a block of its own, sized to fit.
    auto* big = arena.allocate<float> (1000, 64);
    ASSERT_NE (big, nullptr);
    EXPECT_EQ (addressOf (big) % 64, 0u);
    std::memset (big, 3, 4000);
    EXPECT_EQ (arena.getNumBlocks(), 3u);
    EXPECT_EQ (arena.getTotalNumBytes(), 256u + 256u + 4000u);
    // 200 + 100 + 4000.
    EXPECT_EQ (arena.getTotalBytesUsed(), 4300u);

    // Over-aligned requests are honoured in a fresh block too.
    auto* wide = arena.allocateBytes (8, 256);
    EXPECT_EQ (addressOf (wide) % 256, 0u);
}

TEST (ChainedArenaAllocator, ClearKeepsAndReusesTheBlocks)
{
    ChainedArenaAllocator arena { 128 };
    std::vector<void*> firstRound;
    // From a level of 100, aligning to 112 and adding 100 passes 128, so each request starts a new
    // block.
    for (int i = 0; i < 5; ++i)
        firstRound.push_back (arena.allocateBytes (100, 16));
    EXPECT_EQ (arena.getNumBlocks(), 5u);

    arena.clear();
    EXPECT_EQ (arena.getTotalBytesUsed(), 0u);
    EXPECT_EQ (arena.getNumBlocks(), 5u);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (arena.allocateBytes (100, 16), firstRound[static_cast<std::size_t> (i)]) << "block " << i << " reused";
    EXPECT_EQ (arena.getNumBlocks(), 5u);
    EXPECT_EQ (arena.getTotalNumBytes(), 5u * 128u);
}

TEST (ChainedArenaAllocator, BlocksTooSmallForARequestAreSkippedButKept)
{
    ChainedArenaAllocator arena { 128 };
    (void) arena.allocateBytes (100, 1);
    (void) arena.allocateBytes (100, 1); // block 1
    arena.clear();

    (void) arena.allocateBytes (100, 1);
    auto* big = arena.allocateBytes (500, 1); // block 1 is too small: a new block goes in before it
    std::memset (big, 0, 500);
    // The blocks are now block 0, the new 500-byte block, and the old 128-byte block, which comes
    // last.
    EXPECT_EQ (arena.getNumBlocks(), 3u);
    // 100 in block 0 plus 500 in the new block; the skipped block is still empty.
    EXPECT_EQ (arena.getTotalBytesUsed(), 600u);

    (void) arena.allocateBytes (100, 1); // and the small one after it is reused
    EXPECT_EQ (arena.getNumBlocks(), 3u);
    EXPECT_EQ (arena.getTotalBytesUsed(), 700u);
}

TEST (ChainedArenaAllocator, FramesWorkAcrossBlocks)
{
    ChainedArenaAllocator arena { 256 };
    (void) arena.allocateBytes (40, 8);
    {
        auto outer = arena.createFrame();
        (void) arena.allocateBytes (200, 8);
        (void) arena.allocateBytes (200, 8); // block 1
        // 40 + 200 + 200 = 440.
        const auto usedInOuter = arena.getTotalBytesUsed();
        {
            auto inner = arena.createFrame();
            (void) arena.allocateBytes (200, 8); // block 2
            (void) arena.allocateBytes (1000, 8); // block 3 of its own
            EXPECT_EQ (arena.getCurrentBlockIndex(), 3u);
        }
        // The inner frame's exit returns the current block to 1, at the level it had when the
        // frame was made.
        EXPECT_EQ (arena.getCurrentBlockIndex(), 1u);
        EXPECT_EQ (arena.getTotalBytesUsed(), usedInOuter);
    }
    EXPECT_EQ (arena.getCurrentBlockIndex(), 0u);
    EXPECT_EQ (arena.getTotalBytesUsed(), 40u);
    // Rewinding keeps all four blocks for later use.
    EXPECT_EQ (arena.getNumBlocks(), 4u);

    // The next request lands right where the frame began.
    auto* next = static_cast<std::byte*> (arena.allocateBytes (8, 8));
    auto* again = static_cast<std::byte*> (arena.allocateBytes (8, 8));
    // The two allocations come back to back at offsets 40 and 48 of block 0, which gives 56 in
    // use.
    EXPECT_EQ (again - next, 8);
    EXPECT_EQ (arena.getTotalBytesUsed(), 56u);
}

TEST (ChainedArenaAllocator, ConstructsAndInvalidAlignment)
{
    ChainedArenaAllocator arena { 64 };
    (void) arena.allocateBytes (60, 1);
    // From 60, padding to 64 leaves no room for 64 more bytes, so the Widget goes into a new
    // block.
    auto* w = arena.construct<Widget> (5); // does not fit in block 0
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->value, 5);
    EXPECT_EQ (addressOf (w) % alignof (Widget), 0u);

    const auto used = arena.getTotalBytesUsed();
    EXPECT_THROW ((void) arena.construct<Throws> (true), std::runtime_error);
    EXPECT_EQ (arena.getTotalBytesUsed(), used);

    // An alignment that is not a power of two is refused, with no block made and nothing taken.
    EXPECT_EQ (arena.allocateBytes (4, 3), nullptr);
    EXPECT_EQ (arena.getTotalBytesUsed(), used);
}

TEST (ChainedArenaAllocator, DefaultConstructedStartsOnFirstUse)
{
    ChainedArenaAllocator arena;
    // reset sets the block size on an allocator that started with none; after the first allocation
    // one block is present.
    arena.reset (512);
    EXPECT_EQ (arena.getBlockSize(), 512u);
    EXPECT_NE (arena.allocateBytes (16, 16), nullptr);
    EXPECT_EQ (arena.getNumBlocks(), 1u);
}
} // namespace
