#include "DeferredAction.h"

#include <plugin/Logger.h>

#include <exception>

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

void DeferredAction::runQueued()
{
    timer.runGuarded ([this] {
        std::function<void()> action;
        while (queue.try_dequeue (action))
        {
            run (action);
            action = nullptr;
        }
    });
}

void DeferredAction::cancel() noexcept
{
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
