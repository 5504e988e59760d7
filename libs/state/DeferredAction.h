#pragma once

#include <concurrentqueue/concurrentqueue.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace qlib::state
{
/**
 * Runs actions on the message thread. An action handed over on the message thread runs at
 * once, inside the call; one handed over on any other thread is queued (lock-free) and runs
 * at the next tick of a 10 ms message-thread timer (in the order each thread queued them).
 *
 * Destroying the object drops queued actions without running them. Queuing allocates, so the
 * audio thread must not hand over actions.
 */
class DeferredAction : private juce::Timer
{
public:
    static constexpr int timerIntervalMilliseconds = 10;

    explicit DeferredAction (int intervalMilliseconds = timerIntervalMilliseconds);
    ~DeferredAction() override;

    DeferredAction (const DeferredAction&) = delete;
    DeferredAction& operator= (const DeferredAction&) = delete;

    void call (std::function<void()> action);

    /** Stops the timer and drops every queued action. */
    void cancel();

private:
    void timerCallback() override;
    static void run (const std::function<void()>& action);

    moodycamel::ConcurrentQueue<std::function<void()>> queue;
};
} // namespace qlib::state
