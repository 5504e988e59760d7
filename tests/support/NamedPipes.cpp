#include "NamedPipes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenz::test
{
bool makeNamedPipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

NamedPipeWatchdog::NamedPipeWatchdog (const juce::File& pipe, std::chrono::milliseconds patience)
    : watcher (&NamedPipeWatchdog::watch, this, pipe.getFullPathName().toStdString(), patience)
{
}

NamedPipeWatchdog::~NamedPipeWatchdog()
{
    released();
}

bool NamedPipeWatchdog::released()
{
    {
        const std::scoped_lock lock { mutex };
        finished = true;
    }
    wake.notify_all();
    if (watcher.joinable())
        watcher.join();
    return letGo;
}

void NamedPipeWatchdog::watch (std::string path, std::chrono::milliseconds patience)
{
    std::unique_lock lock { mutex };
    if (wake.wait_for (lock, patience, [this] { return finished; }))
        return;
    // Opening for writing without waiting succeeds only while someone has it open for reading;
    // a call that opens the pipe again is let go again.
    while (! finished)
    {
        if (const auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
        {
            ::close (fd);
            letGo = true;
        }
        wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return finished; });
    }
}
} // namespace quenz::test
