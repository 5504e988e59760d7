#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace qlib::plugin
{
/**
 * Tells whether the calling thread is the message thread, without a lock on any other thread.
 *
 * JUCE's own check (MessageManager::isThisTheMessageThread) takes a mutex that the message
 * thread takes too, so the audio thread must not ask it. This remembers the message thread's id
 * instead, from message-thread code of our own that refreshes it, and compares against it:
 *
 * - A thread that is not the remembered one is told "no" at once, lock-free. That is the answer
 *   for the audio thread, and, until something remembers it, for the message thread as well:
 *   the caller must treat "no" as "do it later on the message thread" (a timer's next tick).
 * - The remembered thread is confirmed with JUCE's check before "yes": the message thread can
 *   move (JUCE's Linux wrappers hand it between a thread of their own and a host's run loop, and
 *   a thread id is reused once its thread has ended), and a stale id must never run
 *   message-thread work elsewhere. A stale id that fails the confirmation is forgotten.
 */
class MessageThreadCheck
{
public:
    /** Remembers the calling thread if JUCE says it is the message thread. Takes JUCE's lock:
        never on the audio thread. */
    MessageThreadCheck() noexcept { rememberIfMessageThread(); }

    /** For code that runs only on the message thread (a timer callback): remembers the calling
        thread. Lock-free. */
    void rememberCurrentThread() noexcept { remembered.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed); }

    /** Remembers the calling thread if JUCE says it is the message thread. Takes JUCE's lock. */
    void rememberIfMessageThread() noexcept;

    /** Whether the calling thread is the message thread; lock-free unless it is the remembered one. */
    [[nodiscard]] bool isMessageThread() noexcept;

private:
    std::atomic<juce::Thread::ThreadID> remembered { nullptr };
};
} // namespace qlib::plugin
