#pragma once

#include "ArenaAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace qlib::core
{
/**
 * A bump allocator that never runs out: fixed-size blocks are chained as they fill.
 *
 * A request that does not fit the rest of the current block moves on to the next block (a new
 * one when there is none, or when the next one is too small); a request larger than the block
 * size gets a block of its own, sized to fit. Blocks are 64-byte aligned and zero-filled when
 * allocated. clear() rewinds to the start of the first block and keeps every block for reuse;
 * a Frame rewinds to the block and fill level it noted, across any number of blocks.
 *
 * Moving to a fresh block allocates, so this arena is for the message thread; once enough blocks
 * exist (after a clear() or a frame), the same pattern of requests allocates nothing.
 */
class ChainedArenaAllocator
{
public:
    /** Restores the block and fill level on destruction, releasing everything allocated after it. */
    class Frame
    {
    public:
        explicit Frame (ChainedArenaAllocator& a) noexcept
            : arena (a),
              savedBlock (a.currentBlock),
              savedBytesUsed (a.fill)
        {
        }
        ~Frame() { arena.rewindTo (savedBlock, savedBytesUsed); }

        Frame (const Frame&) = delete;
        Frame& operator= (const Frame&) = delete;
        Frame (Frame&&) = delete;
        Frame& operator= (Frame&&) = delete;

    private:
        ChainedArenaAllocator& arena;
        std::size_t savedBlock;
        std::size_t savedBytesUsed;
    };

    /** No blocks yet; call reset() before use. */
    ChainedArenaAllocator() noexcept = default;

    /** Allocates the first block of blockSize bytes at once. */
    explicit ChainedArenaAllocator (std::size_t blockSizeBytes) { reset (blockSizeBytes); }

    ChainedArenaAllocator (const ChainedArenaAllocator&) = delete;
    ChainedArenaAllocator& operator= (const ChainedArenaAllocator&) = delete;
    ChainedArenaAllocator (ChainedArenaAllocator&&) noexcept = default;
    ChainedArenaAllocator& operator= (ChainedArenaAllocator&&) noexcept = default;
    ~ChainedArenaAllocator() = default;

    /** Frees every block, sets the block size and allocates the first block. */
    void reset (std::size_t blockSizeBytes)
    {
        blocks.clear();
        blockSize = blockSizeBytes;
        currentBlock = 0;
        fill = 0;
        blocks.push_back (Block { detail::allocateAlignedBytes (blockSize), blockSize, 0 });
    }

    /** Rewinds to the start of the first block; every block is kept for reuse. */
    void clear() noexcept
    {
        currentBlock = 0;
        fill = 0;
    }

    /** numBytes at the given alignment (a power of two); nullptr only for an invalid alignment. */
    [[nodiscard]] void* allocateBytes (std::size_t numBytes, std::size_t alignment = alignof (std::max_align_t))
    {
        if (! detail::isValidAlignment (alignment))
            return nullptr;

        if (blocks.empty())
            reset (blockSize);

        if (auto* p = allocateInCurrent (numBytes, alignment))
            return p;

        // Move on: reuse the next block when the request fits at its start, else put a new
        // block right after the current one (later blocks stay and are reused after it).
        blocks[currentBlock].used = fill;
        const auto next = currentBlock + 1;
        if (next >= blocks.size() || ! fitsInEmpty (blocks[next], numBytes, alignment))
        {
            const auto newSize = std::max (blockSize, numBytes);
            blocks.insert (blocks.begin() + static_cast<std::ptrdiff_t> (next),
                           Block { detail::allocateAlignedBytes (newSize, alignment), newSize, 0 });
        }

        currentBlock = next;
        fill = 0;
        return allocateInCurrent (numBytes, alignment);
    }

    template <typename T>
    [[nodiscard]] T* allocate (std::size_t count, std::size_t alignment = alignof (T))
    {
        const auto numBytes = detail::bytesFor<T> (count);
        if (numBytes == std::numeric_limits<std::size_t>::max())
            throw std::bad_alloc();
        return static_cast<T*> (allocateBytes (numBytes, alignment));
    }

    /** Builds a T in the arena; the arena never destroys it, its owner does. */
    template <typename T, typename... Args>
    [[nodiscard]] T* construct (Args&&... args)
    {
        return constructAligned<T> (alignof (T), std::forward<Args> (args)...);
    }

    template <typename T, typename... Args>
    [[nodiscard]] T* constructAligned (std::size_t alignment, Args&&... args)
    {
        const auto savedBlock = currentBlock;
        const auto savedFill = fill;
        void* place = allocateBytes (sizeof (T), std::max (alignment, alignof (T)));
        if (place == nullptr)
            return nullptr;
        try
        {
            return ::new (place) T (std::forward<Args> (args)...);
        }
        catch (...)
        {
            rewindTo (savedBlock, savedFill);
            throw;
        }
    }

    [[nodiscard]] Frame createFrame() noexcept { return Frame { *this }; }

    /** Bytes taken in all blocks up to and including the current one (alignment padding included). */
    [[nodiscard]] std::size_t getTotalBytesUsed() const noexcept
    {
        std::size_t total = fill;
        for (std::size_t i = 0; i < currentBlock; ++i)
            total += blocks[i].used;
        return total;
    }

    /** Bytes of every block held, used or not. */
    [[nodiscard]] std::size_t getTotalNumBytes() const noexcept
    {
        std::size_t total = 0;
        for (const auto& block : blocks)
            total += block.size;
        return total;
    }

    [[nodiscard]] std::size_t getBlockSize() const noexcept { return blockSize; }
    [[nodiscard]] std::size_t getNumBlocks() const noexcept { return blocks.size(); }
    [[nodiscard]] std::size_t getCurrentBlockIndex() const noexcept { return currentBlock; }
    [[nodiscard]] std::size_t getBytesUsedInCurrentBlock() const noexcept { return fill; }

private:
    struct Block
    {
        detail::AlignedBytes data;
        std::size_t size = 0;
        std::size_t used = 0; // fill level the block had when the arena moved on from it
    };

    void* allocateInCurrent (std::size_t numBytes, std::size_t alignment) noexcept
    {
        auto& block = blocks[currentBlock];
        const auto offset = detail::fitOffset (block.data.get(), block.size, fill, numBytes, alignment);
        if (offset == detail::noFit)
            return nullptr;
        fill = offset + numBytes;
        return block.data.get() + offset;
    }

    static bool fitsInEmpty (const Block& block, std::size_t numBytes, std::size_t alignment) noexcept
    {
        return detail::fitOffset (block.data.get(), block.size, 0, numBytes, alignment) != detail::noFit;
    }

    /** Only ever moves back: a frame or a failed construction can only release memory. */
    void rewindTo (std::size_t block, std::size_t bytesUsed) noexcept
    {
        if (block > currentBlock || (block == currentBlock && bytesUsed > fill))
            return;
        currentBlock = block;
        fill = bytesUsed;
    }

    std::vector<Block> blocks;
    std::size_t blockSize = 0;
    std::size_t currentBlock = 0;
    std::size_t fill = 0;
};

/** A copy of the text in the arena, which it lives as long as (an empty view for empty text). */
inline std::string_view copyText (ChainedArenaAllocator& arena, std::string_view text)
{
    if (text.empty())
        return {};
    auto* bytes = arena.allocate<char> (text.size());
    std::memcpy (bytes, text.data(), text.size());
    return { bytes, text.size() };
}
} // namespace qlib::core
