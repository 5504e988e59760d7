#pragma once

#include <concurrentqueue/concurrentqueue.h>
#include <plugin/GuardedTimer.h>

#include <chrono>
#include <functional>

namespace qlib::state
{
/**
 * Runs actions on the message thread. An action handed over on the message thread runs at
 * once, inside the call, after the actions still queued; one handed over on any other thread
 * is queued (lock-free) and runs at the next tick of a 10 ms message-thread timer (in the
 * order each thread queued them).
 *
 * cancel (any thread) ends it for good: it waits for an action that is running, drops the
 * queued ones, and nothing runs afterwards. Destroying the object cancels it. Queuing
 * allocates, so the audio thread must not hand over actions.
 */
class DeferredAction
{
public:
    static constexpr int timerIntervalMilliseconds = 10;

    explicit DeferredAction (int intervalMilliseconds = timerIntervalMilliseconds);
    ~DeferredAction();

    DeferredAction (const DeferredAction&) = delete;
    DeferredAction& operator= (const DeferredAction&) = delete;

    void call (std::function<void()> action);

    /**
     * Runs an action on the message thread and waits for it. Called there, it runs at once, as
     * with call. From any other thread it is queued as call queues it, the message thread is
     * asked to run the queue as soon as it gets to it, and the caller waits until the action has
     * run or been dropped, or until maxWait has passed; then the action stays queued for the
     * next tick. True when it ran (and did not throw).
     *
     * The caller must hold nothing the message thread could be waiting for; maxWait bounds what
     * such a wait costs. Never from the audio thread.
     */
    bool callAndWait (std::function<void()> action, std::chrono::milliseconds maxWait);

    /**
     * Message thread: runs every queued action now, in order, as the next tick would. Does
     * nothing once cancelled.
     */
    void runQueued();

    /** Stops for good: waits for a running action, drops the queued ones. Any thread. */
    void cancel() noexcept;

private:
    static void run (const std::function<void()>& action);

    moodycamel::ConcurrentQueue<std::function<void()>> queue;
    plugin::GuardedTimer timer { [this] { runQueued(); } };
};
} // namespace qlib::state
