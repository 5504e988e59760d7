#include "WaveformViewBackgroundThread.h"

#include <plugin/Logger.h>

namespace quenz::gui
{
namespace
{
    juce::SpinLock shared_lock;
    std::weak_ptr<WaveformViewBackgroundThread> shared_worker;
} // namespace

std::shared_ptr<WaveformViewBackgroundThread> WaveformViewBackgroundThread::get_shared()
{
    const juce::SpinLock::ScopedLockType lock { shared_lock };
    if (auto worker = shared_worker.lock())
        return worker;

    auto worker = std::make_shared<WaveformViewBackgroundThread>();
    qlib::plugin::log ("Starting Waveform View Background Thread");
    shared_worker = worker;
    return worker;
}

WaveformViewBackgroundThread::WaveformViewBackgroundThread()
    : juce::Thread ("Waveform View Background Thread")
{
}

WaveformViewBackgroundThread::~WaveformViewBackgroundThread()
{
    qlib::plugin::log ("Stopping Waveform View Background Thread");
    // A thread still running here was left by a claim that never ended; it must not outlive us.
    stopThread (stop_timeout_ms);
    // The queue's destructor destroys what is left without running it.
}

void WaveformViewBackgroundThread::post (Job&& job)
{
    jobs.enqueue (std::move (job));
}

void WaveformViewBackgroundThread::claim()
{
    const juce::ScopedLock lock { list_lock };
    ++claims;
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

bool WaveformViewBackgroundThread::release()
{
    {
        const juce::ScopedLock lock { list_lock };
        if (--claims > 0)
            return true;
    }

    // Outside list_lock: the worker takes it on every pass.
    const auto stopped = stopThread (stop_timeout_ms);
    if (! stopped)
        qlib::plugin::log ("Waveform View Background Thread did not stop within {} ms", stop_timeout_ms);
    return stopped;
}

int WaveformViewBackgroundThread::wait_after_pass (bool worked, int idle_passes) noexcept
{
    if (worked)
        return 10;
    if (idle_passes >= 101)
        return 300;
    if (idle_passes < 26)
        return 25;
    return 100;
}

void WaveformViewBackgroundThread::run()
{
    int idle_passes = 0;
    while (! threadShouldExit())
    {
        ++idle_passes;
        bool worked = false;

        // Jobs that wait for the message thread give up when asked to exit (they pass this
        // thread to juce::MessageManagerLock), and no new job starts once that is asked.
        Job job;
        while (! threadShouldExit() && jobs.try_dequeue (job))
        {
            job();
            job = nullptr;
            worked = true;
            idle_passes = 0;
        }

        wait (wait_after_pass (worked, idle_passes));
    }
}
} // namespace quenz::gui
