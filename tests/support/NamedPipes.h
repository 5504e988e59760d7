#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quenz::test
{
/** Makes a named pipe (FIFO) at `file`, which must not exist yet; true when it was made. */
bool makeNamedPipe (const juce::File& file);

/**
 * Guards a call that must not wait on a named pipe: should the call still run when the patience
 * is spent, the watchdog opens the pipe for writing and closes it again, which ends a reader's
 * wait (it then reads nothing), as often as the call opens it, and remembers that it had to.
 * So a call that opens the pipe fails its test instead of hanging the test run. Made right
 * before the call; asked right after it.
 */
class NamedPipeWatchdog
{
public:
    explicit NamedPipeWatchdog (const juce::File& pipe, std::chrono::milliseconds patience = std::chrono::seconds (10));
    ~NamedPipeWatchdog();

    NamedPipeWatchdog (const NamedPipeWatchdog&) = delete;
    NamedPipeWatchdog& operator= (const NamedPipeWatchdog&) = delete;

    /** Ends the watch; true when the call had to be let go (it was waiting on the pipe). */
    bool released();

private:
    void watch (std::string path, std::chrono::milliseconds patience);

    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> letGo { false };
    std::thread watcher;
};
} // namespace quenz::test
