#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qlib::plugin
{
/**
 * A message-thread timer whose owner may be torn down on any thread.
 *
 * On Linux, JUCE's VST3 wrapper creates and deletes instances on the host's thread while JUCE's
 * messages run on a thread of the wrapper's own. juce::Timer is made for the message thread:
 * stopping it elsewhere neither waits for a callback that is running nor for one the timer
 * thread has just picked, so the owner can be half destroyed under its own callback.
 *
 * - shutDown (any thread, final) waits for a running callback to return, and none starts
 *   afterwards.
 * - runGuarded runs other message-thread work of the owner under the same guard (a listener
 *   JUCE calls, an action run at once), and skips it after shutDown.
 * - Destroying the object off the message thread hands the underlying juce::Timer to the
 *   message thread to delete: a callback picked just before the stop then finds it alive, and
 *   shut down.
 *
 * A callback, or guarded work, that shuts its own timer down finishes normally; the guard is
 * re-entrant on its thread.
 */
class GuardedTimer
{
public:
    explicit GuardedTimer (std::function<void()> callback);
    ~GuardedTimer();

    GuardedTimer (const GuardedTimer&) = delete;
    GuardedTimer& operator= (const GuardedTimer&) = delete;

    /** Starts (or restarts) the callbacks; does nothing once shut down. */
    void startTimer (int intervalMilliseconds);

    /**
     * Has the message thread run the callback as soon as it gets to it, besides the ticks: posts
     * a message that keeps the timer alive and runs the callback under the guard, unless the
     * timer has been shut down by then. Any thread but the audio thread (posting allocates);
     * false when there is no message manager to post to.
     */
    bool callSoon();

    /** Stops for good: returns once no callback or guarded work runs on another thread. */
    void shutDown() noexcept;

    [[nodiscard]] bool isShutDown() const noexcept { return core->shutDown.load(); }
    [[nodiscard]] int getTimerInterval() const noexcept { return core->getTimerInterval(); }

    /** Runs work under the guard; false, without running it, once shut down. */
    template <typename Work>
    bool runGuarded (Work&& work)
    {
        const std::scoped_lock lock { core->mutex };
        if (core->shutDown.load())
            return false;
        work();
        return true;
    }

private:
    struct Core : juce::Timer
    {
        explicit Core (std::function<void()> cb)
            : callback (std::move (cb))
        {
        }
        void timerCallback() override;

        std::function<void()> callback;
        std::recursive_mutex mutex;
        std::atomic<bool> shutDown { false };
    };

    std::shared_ptr<Core> core;
};
} // namespace qlib::plugin
