#include "GuardedTimer.h"

namespace qlib::plugin
{
GuardedTimer::GuardedTimer (std::function<void()> callback)
    : core (std::make_shared<Core> (std::move (callback)))
{
}

GuardedTimer::~GuardedTimer()
{
    shutDown();

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return;

    // The message thread may have taken this timer off its list just before the stop and be
    // about to call it: it may only go once that thread has passed its current message. A
    // message that fails to post is deleted at once, and the timer with it.
    juce::MessageManager::callAsync ([keepAlive = std::move (core)] {});
}

void GuardedTimer::startTimer (int intervalMilliseconds)
{
    runGuarded ([&] { core->startTimer (intervalMilliseconds); });
}

bool GuardedTimer::callSoon()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    // The message holds the timer: it may come after the owner has gone, and then finds the
    // timer shut down.
    return juce::MessageManager::callAsync ([keepAlive = core] { keepAlive->timerCallback(); });
}

void GuardedTimer::shutDown() noexcept
{
    core->shutDown = true;
    core->stopTimer();
    // Waits for a callback that is running on another thread.
    const std::scoped_lock wait { core->mutex };
}

void GuardedTimer::Core::timerCallback()
{
    const std::scoped_lock lock { mutex };
    if (! shutDown.load())
        callback();
}
} // namespace qlib::plugin
