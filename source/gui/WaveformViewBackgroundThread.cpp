#include "WaveformViewBackgroundThread.h"

#include "Voice_Waveform.h"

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
    waveforms.ensureStorageAllocated (40);
    note.ensureSize (64);
}

void WaveformViewBackgroundThread::register_waveform (Voice_Waveform& waveform)
{
    const juce::ScopedLock lock { list_lock };
    waveforms.addIfNotAlreadyThere (&waveform);
}

void WaveformViewBackgroundThread::unregister_waveform (Voice_Waveform& waveform)
{
    const juce::ScopedLock lock { list_lock };
    waveforms.removeFirstMatchingValue (&waveform);
}

void WaveformViewBackgroundThread::require_scratch_bytes (std::size_t bytes)
{
    scratch_size = std::max (scratch_size, (bytes + 63) / 64 * 64);
}

qlib::core::ArenaAllocator& WaveformViewBackgroundThread::sized_scratch_arena()
{
    if (scratch_arena.getTotalNumBytes() != scratch_size)
    {
        qlib::plugin::log ("Allocating voice waveform arena: {}", scratch_size);
        scratch_arena.reset (scratch_size);
    }
    scratch_arena.clear();
    return scratch_arena;
}

bool WaveformViewBackgroundThread::render_dirty_waveforms()
{
    int count = 0;
    {
        const juce::ScopedLock lock { list_lock };
        count = waveforms.size();
    }

    bool worked = false;
    for (int i = 0; i < count && ! threadShouldExit(); ++i)
    {
        // The picture is taken and used under voice_lock: an editor that closes meanwhile waits
        // here, and by the time it has the lock the picture is off the list.
        const juce::ScopedLock voices { voice_lock };
        Voice_Waveform* waveform = nullptr;
        {
            const juce::ScopedLock lock { list_lock };
            if (waveforms.isEmpty())
                break;
            waveform = waveforms.getUnchecked (i % waveforms.size());
        }

        auto expected = true;
        if (! waveform->dirty.compare_exchange_strong (expected, false))
            continue;

        auto& scratch = sized_scratch_arena();
        worked = true;
        // Without a pad to show it, the picture stays clean until it is marked dirty again.
        if (waveform->component.load() != nullptr)
            waveform->update_path (scratch, note);
    }
    return worked;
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

        if (render_dirty_waveforms())
        {
            worked = true;
            idle_passes = 0;
        }

        wait (wait_after_pass (worked, idle_passes));
    }
}
} // namespace quenz::gui
