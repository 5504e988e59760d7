/*
 * Checks that a lock counter counts each lock of std and JUCE mutexes taken on its own thread, and
 * that nested counters each see them.
 */
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <mutex>
#include <shared_mutex>
#include <thread>

TEST (LockCounter, CountsTheLocksOfThisThreadOnly)
{
    if (! quenz::test::LockCounter::isCounting())
        GTEST_SKIP() << "locks are not counted in this build";

    std::mutex plain;
    std::recursive_mutex recursive;
    std::shared_mutex shared;
    juce::CriticalSection section;

    const quenz::test::LockCounter outer;
    {
        const quenz::test::LockCounter inner;
        { const std::scoped_lock lock { plain }; }
        { const std::scoped_lock lock { recursive }; }
        { const std::shared_lock lock { shared }; }
        { const std::unique_lock lock { shared }; }
        { const juce::ScopedLock lock { section }; }
        (void) plain.try_lock();
        // try_lock succeeded and counts as a lock; releasing it keeps the other thread from
        // blocking.
        plain.unlock();
        // One each for the five scoped locks plus the try_lock, giving 6.
        EXPECT_EQ (inner.getNumLocks(), 6u);
    }

    std::thread other ([&] { const std::scoped_lock lock { plain }; });
    other.join();
    // The outer counter sees the inner scope's six locks, but not the other thread's lock.
    EXPECT_EQ (outer.getNumLocks(), 6u);
}
