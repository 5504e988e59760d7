#pragma once

#include <core/ChainedArenaAllocator.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace quenz::presets
{
/**
 * A store of components built in place in an arena and destroyed together, in creation order.
 * The memory is never given back one component at a time: clear() runs every destructor and
 * rewinds the arena for the next set. The first 32 pointers live inside the store; the 33rd
 * moves them all to the heap, where they stay. Message thread only.
 */
class ComponentArena
{
public:
    static constexpr std::size_t blockBytes = 8192;
    static constexpr std::size_t inlineCapacity = 32;

    ComponentArena() = default;
    ~ComponentArena() { clear(); }

    ComponentArena (const ComponentArena&) = delete;
    ComponentArena& operator= (const ComponentArena&) = delete;

    /** Memory for one component of that size, aligned to max(8, alignment). */
    [[nodiscard]] void* allocate (std::size_t bytes, std::size_t alignment = 8)
    {
        return arena.allocateBytes (bytes, std::max<std::size_t> (8, alignment));
    }

    /** Lists a component built in this arena, so clear() destroys it. */
    void add (juce::Component* component)
    {
        if (count < inlineCapacity && heap.empty())
        {
            local[count++] = component;
            return;
        }
        if (heap.empty())
            heap.assign (local.begin(), local.begin() + static_cast<std::ptrdiff_t> (count));
        heap.push_back (component);
        ++count;
    }

    /** Builds a T here and lists it; a constructor that throws leaves nothing listed. */
    template <typename T, typename... Args>
    T* make (Args&&... args)
    {
        auto* component = arena.constructAligned<T> (std::max<std::size_t> (8, alignof (T)), std::forward<Args> (args)...);
        add (component);
        return component;
    }

    /** Destroys every listed component in creation order and rewinds the arena to its start. */
    void clear() noexcept
    {
        // Components listed while others are destroyed (none should be) are destroyed as well.
        for (std::size_t i = 0; i < count; ++i)
            std::destroy_at (at (i));
        count = 0;
        if (! heap.empty())
            heap.clear();
        arena.clear();
    }

    [[nodiscard]] std::size_t size() const noexcept { return count; }
    [[nodiscard]] bool usesHeap() const noexcept { return ! heap.empty(); }
    [[nodiscard]] juce::Component* at (std::size_t i) const noexcept { return heap.empty() ? local[i] : heap[i]; }

    [[nodiscard]] std::size_t getTotalNumBytes() const noexcept { return arena.getTotalNumBytes(); }
    [[nodiscard]] std::size_t getTotalBytesUsed() const noexcept { return arena.getTotalBytesUsed(); }

private:
    qlib::core::ChainedArenaAllocator arena { blockBytes };
    std::array<juce::Component*, inlineCapacity> local {};
    std::vector<juce::Component*> heap;
    std::size_t count = 0;
};
} // namespace quenz::presets
