#pragma once

#include <cstddef>

namespace quenz::test
{
/**
 * Counts the locks taken on the current thread while the counter lives: pthread_mutex_lock and
 * pthread_mutex_trylock (std::mutex, std::recursive_mutex, juce::CriticalSection) and the read
 * and write locks of pthread_rwlock (std::shared_mutex). Other threads are not watched.
 * Counters nest: each counts what happened during its own life.
 *
 *   {
 *       const quenz::test::LockCounter locks;
 *       parameter.setValueNotifyingHost (0.5f);
 *       EXPECT_EQ (locks.getNumLocks(), 0u);
 *   }
 *
 * The test executable replaces those functions to make this possible (with glibc only, and not
 * in builds with AddressSanitizer, which keep the sanitizer's own and count nothing). An
 * executable that loads a plug-in module must export its symbols for the module's locks to
 * reach it, as for the allocation counting.
 */
class LockCounter
{
public:
    LockCounter() noexcept;
    ~LockCounter();

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

    /** Locks taken on this thread since the counter was made. */
    [[nodiscard]] std::size_t getNumLocks() const noexcept;

    /** Whether locks can be counted in this build. */
    [[nodiscard]] static bool isCounting() noexcept;

private:
    std::size_t countAtStart;
    bool previouslyActive;
};
} // namespace quenz::test
