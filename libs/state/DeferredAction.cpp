/*
 * Runs actions on the message thread. An action handed over on that thread runs at once, after the
 * queue is drained. One from another thread goes into a lock-free queue, which the guarded timer
 * drains on each tick. Every run passes through the timer's guard, so cancel can wait for a
 * running action and stop later ones. run logs exceptions instead of passing them on.
 */
#include "DeferredAction.h"

#include <plugin/Logger.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace qlib::state
{
DeferredAction::DeferredAction (int intervalMilliseconds)
{
    timer.startTimer (intervalMilliseconds);
}

DeferredAction::~DeferredAction()
{
    cancel();
}

void DeferredAction::call (std::function<void()> action)
{
    if (! action)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Queued actions were handed over earlier: they go first.
        timer.runGuarded ([this, &action] {
            runQueued();
            run (action);
        });
        return;
    }

    queue.enqueue (std::move (action));
}

bool DeferredAction::callAndWait (std::function<void()> action, std::chrono::milliseconds maxWait)
{
    if (! action)
        return false;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        bool ran = false;
        // ran is set only after the action returns. If it throws, run catches the exception and
        // ran stays false.
        call ([&action, &ran] {
            action();
            ran = true;
        });
        return ran;
    }

    struct Completion
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool ran = false;
    };

    // Tells the waiting caller when the queued action goes, whether it ran or was dropped: the
    // queue destroys an action right after running it, and cancel destroys the ones it drops.
    struct Goodbye
    {
        explicit Goodbye (std::shared_ptr<Completion> c)
            : completion (std::move (c))
        {
        }
        ~Goodbye()
        {
            {
                const std::scoped_lock lock { completion->mutex };
                completion->done = true;
            }
            completion->finished.notify_all();
        }
        Goodbye (const Goodbye&) = delete;
        Goodbye& operator= (const Goodbye&) = delete;

        std::shared_ptr<Completion> completion;
    };

    auto completion = std::make_shared<Completion>();
    queue.enqueue ([action = std::move (action), goodbye = std::make_shared<Goodbye> (completion)] {
        action();
        const std::scoped_lock lock { goodbye->completion->mutex };
        goodbye->completion->ran = true;
    });
    // Asks the timer to run soon, so the caller is not left waiting out a whole interval.
    timer.callSoon();

    std::unique_lock lock { completion->mutex };
    // The predicate protects against spurious wakeups. On timeout the shared completion stays
    // alive inside the queued lambda.
    completion->finished.wait_for (lock, maxWait, [&completion] { return completion->done; });
    return completion->ran;
}

void DeferredAction::runQueued()
{
    timer.runGuarded ([this] {
        std::function<void()> action;
        while (queue.try_dequeue (action))
        {
            run (action);
            // Destroying the action right after it runs wakes a callAndWait caller now, not when
            // the next dequeue replaces it.
            action = nullptr;
        }
    });
}

void DeferredAction::cancel() noexcept
{
    // Shutting the timer down first means no tick can start a run while the queue is being
    // emptied.
    timer.shutDown();
    std::function<void()> dropped;
    while (queue.try_dequeue (dropped))
        dropped = nullptr;
}

void DeferredAction::run (const std::function<void()>& action)
{
    // An exception must not escape into the host's message loop.
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        plugin::log ("Deferred action failed: {}", e.what());
    }
    catch (...)
    {
        plugin::log ("Deferred action failed: unknown error");
    }
}
} // namespace qlib::state
