#include "LockCounter.h"

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUENZ_TEST_COUNT_LOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENZ_TEST_COUNT_LOCKS 0
#endif
#endif
#if ! defined(QUENZ_TEST_COUNT_LOCKS) && defined(__GLIBC__)
#define QUENZ_TEST_COUNT_LOCKS 1
#endif
#ifndef QUENZ_TEST_COUNT_LOCKS
#define QUENZ_TEST_COUNT_LOCKS 0
#endif

namespace
{
// Plain thread_local values (no constructors), so touching them inside a lock function is safe.
thread_local std::size_t lockCount = 0;
thread_local bool lockCounterActive = false;

[[maybe_unused]] inline void noteLock() noexcept
{
    if (lockCounterActive)
        ++lockCount;
}
} // namespace

namespace quenz::test
{
LockCounter::LockCounter() noexcept
    : countAtStart (lockCount),
      previouslyActive (lockCounterActive)
{
    lockCounterActive = true;
}

LockCounter::~LockCounter()
{
    lockCounterActive = previouslyActive;
}

std::size_t LockCounter::getNumLocks() const noexcept
{
    return lockCount - countAtStart;
}

bool LockCounter::isCounting() noexcept
{
    return QUENZ_TEST_COUNT_LOCKS != 0;
}
} // namespace quenz::test

#if QUENZ_TEST_COUNT_LOCKS
#include <dlfcn.h>

#include <atomic>

namespace
{
/**
 * The C library's own function of that name, looked up the first time it is needed (a lock may
 * be taken before this file's static objects are made). The lookup takes the loader's own lock,
 * not one of these.
 */
template <typename Function>
Function* libraryLockFunction (std::atomic<void*>& cache, const char* name) noexcept
{
    auto* found = cache.load (std::memory_order_relaxed);
    if (found == nullptr)
    {
        found = dlsym (RTLD_NEXT, name);
        cache.store (found, std::memory_order_relaxed);
    }
    return reinterpret_cast<Function*> (found);
}

template <typename Lock>
int countAndLock (std::atomic<void*>& cache, const char* name, Lock* lock) noexcept
{
    noteLock();
    return libraryLockFunction<int (Lock*)> (cache, name) (lock);
}

std::atomic<void*> libraryMutexLock { nullptr };
std::atomic<void*> libraryMutexTryLock { nullptr };
std::atomic<void*> libraryReadLock { nullptr };
std::atomic<void*> libraryWriteLock { nullptr };
} // namespace

// The replacements count the call and hand it on to the C library's own.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        return countAndLock (libraryMutexLock, "pthread_mutex_lock", mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        return countAndLock (libraryMutexTryLock, "pthread_mutex_trylock", mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        return countAndLock (libraryReadLock, "pthread_rwlock_rdlock", lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        return countAndLock (libraryWriteLock, "pthread_rwlock_wrlock", lock);
    }
}
#endif
