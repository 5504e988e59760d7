#pragma once

#include <cstddef>

namespace quenz::test
{
/**
 * Counts the calls to malloc, calloc, realloc and aligned allocation made on the current thread
 * while it lives, in this process and in every module it loads (the host-test executable
 * exports its own allocation functions, so a plug-in module's calls, and libstdc++'s operator
 * new, come here first). Other threads (the wrapper's message thread) are not counted.
 */
class HeapCounter
{
public:
    HeapCounter() noexcept;
    ~HeapCounter();

    HeapCounter (const HeapCounter&) = delete;
    HeapCounter& operator= (const HeapCounter&) = delete;

    [[nodiscard]] std::size_t getCount() const noexcept;

private:
    std::size_t countAtStart;
    bool previouslyActive;
};
} // namespace quenz::test
