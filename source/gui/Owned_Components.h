#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace quenz::gui
{
/**
 * The objects an arena holds, each with its destructor, in order of creation. The first 300
 * entries live inline; the 301st moves them all to the heap. destroy_all() runs the destructors
 * in place, oldest first; the memory itself belongs to the arena.
 */
class Owned_Components
{
public:
    static constexpr std::size_t inline_capacity = 300;

    Owned_Components() = default;
    ~Owned_Components() { destroy_all(); }

    Owned_Components (const Owned_Components&) = delete;
    Owned_Components& operator= (const Owned_Components&) = delete;

    template <typename T>
    void add (T* object)
    {
        append ({ object, [] (void* p) { std::destroy_at (static_cast<T*> (p)); } });
    }

    void destroy_all() noexcept
    {
        // Entries added by a destructor that runs here are destroyed too, after the others.
        for (std::size_t i = 0; i < count; ++i)
        {
            const auto entry = at (i);
            entry.destroy (entry.object);
        }
        count = 0;
        spilled.clear();
    }

    [[nodiscard]] std::size_t size() const noexcept { return count; }
    [[nodiscard]] bool uses_heap() const noexcept { return ! spilled.empty(); }

private:
    struct Entry
    {
        void* object = nullptr;
        void (*destroy) (void*) = nullptr;
    };

    void append (Entry entry)
    {
        if (count < inline_capacity && spilled.empty())
        {
            inline_entries[count++] = entry;
            return;
        }
        if (spilled.empty())
        {
            spilled.reserve (2 * inline_capacity);
            spilled.assign (inline_entries.begin(), inline_entries.end());
        }
        spilled.push_back (entry);
        ++count;
    }

    [[nodiscard]] Entry at (std::size_t i) const noexcept { return spilled.empty() ? inline_entries[i] : spilled[i]; }

    std::array<Entry, inline_capacity> inline_entries {};
    std::vector<Entry> spilled;
    std::size_t count = 0;
};
} // namespace quenz::gui
