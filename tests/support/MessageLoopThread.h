#pragma once

#include <atomic>
#include <thread>

namespace quenz::test
{
/**
 * Runs the JUCE message loop on a thread of its own while it lives, as JUCE 7's Linux plug-in
 * wrappers do until a host's editor attaches its run loop: the thread that creates this object
 * stops being the message thread, the way a host's own thread is not it. Destroying the object
 * stops the loop and makes the creating thread the message thread again.
 */
class MessageLoopThread
{
public:
    MessageLoopThread();
    ~MessageLoopThread();

    MessageLoopThread (const MessageLoopThread&) = delete;
    MessageLoopThread& operator= (const MessageLoopThread&) = delete;

private:
    std::atomic<bool> running { false };
    std::atomic<bool> shouldStop { false };
    std::thread thread;
};
} // namespace quenz::test
