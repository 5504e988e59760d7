/*
 * Starts a thread that makes itself the JUCE message thread and dispatches the system queue until
 * stopped, sleeping 1 ms when the queue is empty. The destructor joins that thread and makes the
 * destroying thread the message thread again.
 */
#include "MessageLoopThread.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The message loop's single step (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenz::test
{
MessageLoopThread::MessageLoopThread()
{
    thread = std::thread ([this] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running = true;
        while (! shouldStop)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    // The constructor returns only once the loop thread has taken over as the message thread.
    while (! running)
        std::this_thread::yield();
}

MessageLoopThread::~MessageLoopThread()
{
    shouldStop = true;
    thread.join();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}
} // namespace quenz::test
