#include "MessageThreadCheck.h"

#include <juce_events/juce_events.h>

namespace qlib::plugin
{
void MessageThreadCheck::rememberIfMessageThread() noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        rememberCurrentThread();
}

bool MessageThreadCheck::isMessageThread() noexcept
{
    auto thisThread = juce::Thread::getCurrentThreadId();
    if (thisThread == nullptr || thisThread != remembered.load (std::memory_order_relaxed))
        return false;

    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;

    // The message thread has moved on: forget it, unless it was remembered again meanwhile.
    remembered.compare_exchange_strong (thisThread, nullptr, std::memory_order_relaxed);
    return false;
}
} // namespace qlib::plugin
