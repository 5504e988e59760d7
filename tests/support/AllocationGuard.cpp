#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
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
AllocationGuard::AllocationGuard (bool failOnAllocation) noexcept
    : countAtStart (allocationCount), previouslyActive (guardActive), fail (failOnAllocation)
{
    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    const auto count = getNumAllocations();
    guardActive = previouslyActive;
    if (fail && count > 0)
        ADD_FAILURE() << count << " heap allocation(s) while an AllocationGuard was active";
}

std::size_t AllocationGuard::getNumAllocations() const noexcept
{
    return allocationCount - countAtStart;
}

bool AllocationGuard::isCounting() noexcept
{
    return QUENZ_TEST_COUNT_ALLOCATIONS != 0;
}
} // namespace quenz::test

#if QUENZ_TEST_COUNT_ALLOCATIONS

namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    auto align = static_cast<std::size_t> (alignment);
    if (align < sizeof (void*))
        align = sizeof (void*);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}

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
