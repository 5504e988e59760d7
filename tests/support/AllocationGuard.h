#pragma once

#include <cstddef>

namespace quenz::test
{
/**
 * Counts the heap allocations (every form of global operator new, and with glibc also malloc,
 * calloc, realloc, aligned_alloc and posix_memalign) made on the current thread while the guard
 * lives, and fails the running test if there were any. Other threads are not watched. Guards
 * nest: each counts what happened during its own life.
 *
 *   {
 *       const quenz::test::AllocationGuard guard;
 *       voice.process (...);          // any operator new here fails the test
 *   }
 *
 * The test executable replaces the global operator new/delete and the C allocation functions to
 * make this possible (builds with AddressSanitizer keep the sanitizer's own and count nothing).
 */
class AllocationGuard
{
public:
    /** failOnAllocation false only counts (for tests that expect allocations). */
    explicit AllocationGuard (bool failOnAllocation = true) noexcept;
    ~AllocationGuard();

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

    /** Allocations on this thread since the guard was made. */
    [[nodiscard]] std::size_t getNumAllocations() const noexcept;

    /** Whether allocations can be counted in this build. */
    [[nodiscard]] static bool isCounting() noexcept;

private:
    std::size_t countAtStart;
    bool previouslyActive;
    bool fail;
};
} // namespace quenz::test
