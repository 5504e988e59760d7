/*
 * Counts heap allocations per thread by replacing the global operator new and delete, and with
 * glibc the C allocation functions too. Each replacement calls noteAllocation, which increments a
 * thread-local counter only while some guard on that thread is active. A guard records the counter
 * and the previous active flag when made. On destruction it restores the flag and, if asked, fails
 * the test when the count moved. Every allocation path ends in the C allocator, so every delete
 * form ends in std::free. AddressSanitizer builds replace nothing, so no allocation is ever
 * counted there.
 */
#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__ and Clang through __has_feature, so both
// checks are needed.
#define QUENZ_TEST_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENZ_TEST_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QUENZ_TEST_COUNT_ALLOCATIONS
#define QUENZ_TEST_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Plain thread_local values (no constructors), so touching them inside operator new is safe.
thread_local std::size_t allocationCount = 0;
thread_local bool guardActive = false;

inline void noteAllocation() noexcept
{
    if (guardActive)
        ++allocationCount;
}
} // namespace

namespace quenz::test
{
// Nesting works because each guard keeps its own starting count. If an outer guard starts at 5 and
// an inner one at 7, two inner allocations end the inner guard at 2. When the outer guard ends at
// 9 it reports 4.
AllocationGuard::AllocationGuard (bool failOnAllocation) noexcept
    : countAtStart (allocationCount),
      previouslyActive (guardActive),
      fail (failOnAllocation)
{
    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    const auto count = getNumAllocations();
    // Restoring the previous flag, rather than clearing it, keeps an enclosing guard counting
    // after an inner one ends.
    guardActive = previouslyActive;
    // When counting is off, the counter never moves, so a guard never fails.
    if (fail && count > 0)
        ADD_FAILURE() << count << " heap allocation(s) while an AllocationGuard was active";
}

std::size_t AllocationGuard::getNumAllocations() const noexcept
{
    return allocationCount - countAtStart;
}

bool AllocationGuard::isCounting() noexcept
{
    // Callers can use this to skip allocation expectations in AddressSanitizer builds.
    return QUENZ_TEST_COUNT_ALLOCATIONS != 0;
}
} // namespace quenz::test

#if QUENZ_TEST_COUNT_ALLOCATIONS

// The C allocation functions are replaced too: JUCE's heap blocks (a MIDI buffer growing, for one)
// call malloc, calloc and realloc directly. With glibc the replacements count the call and hand
// it on to the C library's own allocator, whose free releases the memory as usual. Elsewhere only
// operator new is counted.
#if defined(__GLIBC__)
#define QUENZ_TEST_COUNT_C_ALLOCATIONS 1

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    // Counts the call, then forwards to glibc's own implementation, whose memory the ordinary free
    // releases.
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Every realloc call counts as one allocation, whether it grows, shrinks or moves the block.
    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    // Maps onto glibc's memalign, so the same counting and free apply.
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        // The alignment must be a power of two no smaller than a pointer. For example, 24 fails
        // because 24 & 23 is 16, not 0.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#else
#define QUENZ_TEST_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
void* allocate (std::size_t size)
{
    // A zero-size request becomes one byte, so operator new(0) still returns a distinct non-null
    // pointer.
    size = size == 0 ? 1 : size;
#if QUENZ_TEST_COUNT_C_ALLOCATIONS
    // With glibc this calls the replaced malloc above, which does the counting, so counting here
    // would count twice.
    void* p = malloc (size); // counted there
#else
    noteAllocation();
    void* p = std::malloc (size);
#endif
    if (p != nullptr)
        return p;
    throw std::bad_alloc();
}

// Serves every aligned operator new. It raises the alignment to at least a pointer's size and
// rounds the size up to a multiple of it. For example, size 100 with alignment 64 becomes 128, and
// size 0 becomes 64.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    auto align = static_cast<std::size_t> (alignment);
    if (align < sizeof (void*))
        align = sizeof (void*);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
#if ! QUENZ_TEST_COUNT_C_ALLOCATIONS
    noteAllocation();
#endif
    if (void* p = std::aligned_alloc (align, rounded)) // counted there with glibc
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// The nothrow forms reuse the throwing path and turn its bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every form frees with std::free, ignoring size and alignment, since all memory came from malloc,
// the glibc functions or aligned_alloc.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

#endif
