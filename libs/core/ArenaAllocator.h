#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace qlib::core
{
namespace detail
{
    /** Every block an arena allocates starts on a cache line, so any SIMD alignment up to 64 is free. */
    inline constexpr std::size_t arenaBlockAlignment = 64;

    constexpr bool isValidAlignment (std::size_t alignment) noexcept
    {
        return alignment != 0 && (alignment & (alignment - 1)) == 0;
    }

    struct AlignedBytesDeleter
    {
        std::align_val_t alignment { arenaBlockAlignment };
        void operator() (std::byte* p) const noexcept { ::operator delete (p, alignment); }
    };

    using AlignedBytes = std::unique_ptr<std::byte[], AlignedBytesDeleter>;

    /** A zero-filled block of numBytes, aligned to at least 64 bytes. */
    inline AlignedBytes allocateAlignedBytes (std::size_t numBytes, std::size_t alignment = arenaBlockAlignment)
    {
        const auto align = std::align_val_t { std::max (alignment, arenaBlockAlignment) };
        auto* p = static_cast<std::byte*> (::operator new (std::max<std::size_t> (numBytes, 1), align));
        std::memset (p, 0, numBytes);
        return AlignedBytes { p, AlignedBytesDeleter { align } };
    }

    inline constexpr std::size_t noFit = std::numeric_limits<std::size_t>::max();

    /**
     * Where a request of numBytes at alignment would start in [base, base + size) when the first
     * `used` bytes are taken: its offset from base, or noFit. Alignment is taken on the address,
     * so borrowed buffers of any alignment work.
     */
    inline std::size_t fitOffset (const std::byte* base, std::size_t size, std::size_t used, std::size_t numBytes, std::size_t alignment) noexcept
    {
        if (base == nullptr || ! isValidAlignment (alignment) || used > size)
            return noFit;

        const auto address = reinterpret_cast<std::uintptr_t> (base) + used;
        const auto padding = (alignment - (address % alignment)) % alignment;
        if (padding > size - used || numBytes > size - used - padding)
            return noFit;
        return used + padding;
    }

    /** count * sizeof (T) or max() on overflow (which then never fits). */
    template <typename T>
    constexpr std::size_t bytesFor (std::size_t count) noexcept
    {
        constexpr auto maxCount = std::numeric_limits<std::size_t>::max() / sizeof (T);
        return count > maxCount ? std::numeric_limits<std::size_t>::max() : count * sizeof (T);
    }
} // namespace detail

/** The alignment of every scratch piece an effect or voice takes from its block arena. */
inline constexpr std::size_t scratchAlignment = 16;

/**
 * The arena bytes a scratch piece of `count` T really takes: pieces start on 16-byte boundaries,
 * so a report that sums unrounded sizes comes up short (17 floats take 80 bytes, not 68).
 * Every prepare() that reports scratch needs sums these.
 */
template <typename T>
constexpr std::size_t scratchBytes (std::size_t count) noexcept
{
    const auto bytes = detail::bytesFor<T> (count);
    if (bytes > std::numeric_limits<std::size_t>::max() - (scratchAlignment - 1))
        return std::numeric_limits<std::size_t>::max();
    return (bytes + scratchAlignment - 1) / scratchAlignment * scratchAlignment;
}

/**
 * A bump allocator over one block of bytes with a fill level.
 *
 * Allocating rounds the fill level up to the requested alignment and bumps it past the request;
 * a request that does not fit returns nullptr and leaves the fill level alone. Memory is never
 * freed piece by piece: clear() empties the arena, and a Frame puts the fill level back to
 * where it was when the frame was made. Objects made with construct() are not destroyed by the
 * arena; their owner runs their destructors in place.
 *
 * The arena either owns its block (allocated 64-byte aligned and zero-filled) or borrows a
 * caller's buffer. Allocation, frames and clear() never touch the heap, so they are safe on
 * the audio thread; reset() may allocate and belongs on the message thread.
 */
class ArenaAllocator
{
public:
    /** Restores the arena's fill level on destruction, releasing everything allocated after it. */
    class Frame
    {
    public:
        explicit Frame (ArenaAllocator& a) noexcept
            : arena (a),
              savedBytesUsed (a.fill)
        {
        }
        ~Frame() { arena.rewindTo (savedBytesUsed); }

        Frame (const Frame&) = delete;
        Frame& operator= (const Frame&) = delete;
        Frame (Frame&&) = delete;
        Frame& operator= (Frame&&) = delete;

        [[nodiscard]] std::size_t getSavedBytesUsed() const noexcept { return savedBytesUsed; }

    private:
        ArenaAllocator& arena;
        std::size_t savedBytesUsed;
    };

    /** An empty arena with no storage; every request fails until reset() gives it some. */
    ArenaAllocator() noexcept = default;

    /** Owns a zero-filled, 64-byte aligned block of numBytes. */
    explicit ArenaAllocator (std::size_t numBytes) { reset (numBytes); }

    /** Borrows the caller's buffer, which must outlive the arena (or its next reset()). */
    explicit ArenaAllocator (std::span<std::byte> borrowed) noexcept
        : base (borrowed.data()),
          size (borrowed.size()),
          capacity (borrowed.size())
    {
    }

    ArenaAllocator (void* borrowed, std::size_t numBytes) noexcept
        : ArenaAllocator (std::span<std::byte> { static_cast<std::byte*> (borrowed), numBytes })
    {
    }

    ArenaAllocator (const ArenaAllocator&) = delete;
    ArenaAllocator& operator= (const ArenaAllocator&) = delete;

    ArenaAllocator (ArenaAllocator&& other) noexcept
        : owned (std::move (other.owned)),
          base (std::exchange (other.base, nullptr)),
          size (std::exchange (other.size, 0)),
          capacity (std::exchange (other.capacity, 0)),
          fill (std::exchange (other.fill, 0))
    {
    }

    ArenaAllocator& operator= (ArenaAllocator&& other) noexcept
    {
        if (this != &other)
        {
            owned = std::move (other.owned);
            base = std::exchange (other.base, nullptr);
            size = std::exchange (other.size, 0);
            capacity = std::exchange (other.capacity, 0);
            fill = std::exchange (other.fill, 0);
        }
        return *this;
    }

    ~ArenaAllocator() = default;

    /**
     * Sizes the arena to newSize bytes and empties it. Behaves like resizing a byte vector: the
     * first bytes are kept, bytes added by growing are zero, and shrinking keeps the storage, so
     * a later grow up to the old capacity allocates nothing. Growing past the capacity moves the
     * arena into a new owned block. Message thread only.
     */
    void reset (std::size_t newSize)
    {
        if (newSize > capacity)
        {
            auto grown = detail::allocateAlignedBytes (newSize);
            if (base != nullptr && size > 0)
                std::memcpy (grown.get(), base, size);
            owned = std::move (grown);
            base = owned.get();
            capacity = newSize;
        }
        else if (newSize > size)
        {
            std::memset (base + size, 0, newSize - size);
        }

        size = newSize;
        fill = 0;
    }

    /** Empties the arena; the storage stays. */
    void clear() noexcept { fill = 0; }

    /** Sets the fill level back to a level noted earlier; a level above the current one is ignored. */
    void rewindTo (std::size_t bytesUsed) noexcept { fill = std::min (fill, bytesUsed); }

    /** numBytes at the given alignment (a power of two), or nullptr when they do not fit. */
    [[nodiscard]] void* allocateBytes (std::size_t numBytes, std::size_t alignment = alignof (std::max_align_t)) noexcept
    {
        const auto offset = detail::fitOffset (base, size, fill, numBytes, alignment);
        if (offset == detail::noFit)
            return nullptr;
        fill = offset + numBytes;
        return base + offset;
    }

    /** Uninitialised room for count objects of T, or nullptr when it does not fit. */
    template <typename T>
    [[nodiscard]] T* allocate (std::size_t count, std::size_t alignment = alignof (T)) noexcept
    {
        return static_cast<T*> (allocateBytes (detail::bytesFor<T> (count), alignment));
    }

    /** Builds a T in the arena at alignof (T), or returns nullptr when there is no room. */
    template <typename T, typename... Args>
    [[nodiscard]] T* construct (Args&&... args)
    {
        return constructAligned<T> (alignof (T), std::forward<Args> (args)...);
    }

    /** Builds a T in the arena at a larger alignment than its own (e.g. 32 for SIMD members). */
    template <typename T, typename... Args>
    [[nodiscard]] T* constructAligned (std::size_t alignment, Args&&... args)
    {
        const auto before = fill;
        void* place = allocateBytes (sizeof (T), std::max (alignment, alignof (T)));
        if (place == nullptr)
            return nullptr;
        try
        {
            return ::new (place) T (std::forward<Args> (args)...);
        }
        catch (...)
        {
            fill = before; // a failed construction takes no room
            throw;
        }
    }

    [[nodiscard]] Frame createFrame() noexcept { return Frame { *this }; }

    [[nodiscard]] std::size_t getBytesUsed() const noexcept { return fill; }
    [[nodiscard]] std::size_t getTotalNumBytes() const noexcept { return size; }
    [[nodiscard]] std::size_t getBytesRemaining() const noexcept { return size - fill; }
    [[nodiscard]] bool isOwner() const noexcept { return owned != nullptr && base == owned.get(); }

    /** The start of the block (nullptr while there is none). */
    [[nodiscard]] std::byte* data() noexcept { return base; }
    [[nodiscard]] const std::byte* data() const noexcept { return base; }

private:
    detail::AlignedBytes owned;
    std::byte* base = nullptr;
    std::size_t size = 0; // usable bytes
    std::size_t capacity = 0; // bytes of storage behind base
    std::size_t fill = 0;
};

/**
 * What callees receive: a handle on someone else's ArenaAllocator that shares its storage and
 * fill level. Whatever a callee allocates, clears or rewinds through the view happens to the
 * arena itself, so the owner sees the level the callee leaves. Cheap to copy; the arena must
 * outlive its views.
 */
class ArenaAllocatorView
{
public:
    using Frame = ArenaAllocator::Frame;

    ArenaAllocatorView (ArenaAllocator& a) noexcept
        : arena (&a)
    {
    } // NOLINT(google-explicit-constructor)

    [[nodiscard]] void* allocateBytes (std::size_t numBytes, std::size_t alignment = alignof (std::max_align_t)) const noexcept
    {
        return arena->allocateBytes (numBytes, alignment);
    }

    template <typename T>
    [[nodiscard]] T* allocate (std::size_t count, std::size_t alignment = alignof (T)) const noexcept
    {
        return arena->allocate<T> (count, alignment);
    }

    template <typename T, typename... Args>
    [[nodiscard]] T* construct (Args&&... args) const
    {
        return arena->construct<T> (std::forward<Args> (args)...);
    }

    template <typename T, typename... Args>
    [[nodiscard]] T* constructAligned (std::size_t alignment, Args&&... args) const
    {
        return arena->constructAligned<T> (alignment, std::forward<Args> (args)...);
    }

    void clear() const noexcept { arena->clear(); }
    void rewindTo (std::size_t bytesUsed) const noexcept { arena->rewindTo (bytesUsed); }
    [[nodiscard]] Frame createFrame() const noexcept { return Frame { *arena }; }

    [[nodiscard]] std::size_t getBytesUsed() const noexcept { return arena->getBytesUsed(); }
    [[nodiscard]] std::size_t getTotalNumBytes() const noexcept { return arena->getTotalNumBytes(); }
    [[nodiscard]] std::size_t getBytesRemaining() const noexcept { return arena->getBytesRemaining(); }

    [[nodiscard]] ArenaAllocator& getArena() const noexcept { return *arena; }

private:
    ArenaAllocator* arena;
};
} // namespace qlib::core
