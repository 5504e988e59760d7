/*
 * Replaces the C allocation functions so that each call made on a thread while a HeapCounter lives
 * there adds one to that thread's count, then forwards to glibc's own entry points. A HeapCounter
 * records the running total and whether counting was already on, turns counting on, and puts the
 * flag back when destroyed, so counters can nest.
 */
#include "HeapCounter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
// Both are per thread, so calls on other threads never reach a live counter.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

inline void note() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    note();
    return __libc_realloc (pointer, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    note();
    // A rejected alignment has already been counted by note().
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = __libc_memalign (alignment, size);
    // A null result for size 0 is not an error.
    return *result == nullptr && size != 0 ? ENOMEM : 0;
}
}

namespace quenz::test
{
HeapCounter::HeapCounter() noexcept
    : countAtStart (allocations),
      previouslyActive (counting)
{
    counting = true;
}

HeapCounter::~HeapCounter()
{
    counting = previouslyActive;
}

std::size_t HeapCounter::getCount() const noexcept
{
    // A nested counter's calls are included, since both read the same running total.
    return allocations - countAtStart;
}
} // namespace quenz::test
