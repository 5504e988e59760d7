#pragma once

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <readerwriterqueue/readerwriterqueue.h>

#include <cstddef>
#include <memory>

namespace quenz::gui
{
/**
 * The editors' one background thread per process: it decodes the control images and, between
 * jobs, redraws the pads' voice pictures. Every open editor shares it through get_shared(); the
 * thread runs while at least one editor has claimed it and stops when the last claim ends.
 *
 * Locks, always taken in this order and never list_lock together with another:
 * voice_lock (voice copies and scratch memory), then a picture's own lock.
 */
class alignas (64) WaveformViewBackgroundThread : public juce::Thread
{
public:
    /** A unit of work from the message thread, stored inline in its queue slot. */
    using Job = juce::dsp::FixedSizeFunction<128, void()>;

    static constexpr int stop_timeout_ms = 10000;

    /** The process's worker; made (not started) when none is alive. Message thread. */
    static std::shared_ptr<WaveformViewBackgroundThread> get_shared();

    /** Destroys the jobs still queued without running them. */
    ~WaveformViewBackgroundThread() override;

    /**
     * Appends a job; it runs on the worker's next pass (the worker is not woken for it).
     * The message thread is the queue's only producer.
     */
    void post (Job&& job);

    /** Jobs posted and not yet taken by the worker. */
    [[nodiscard]] std::size_t pending_jobs() const { return jobs.size_approx(); }

    /** An editor starts using the worker: the thread starts (at low priority) if it is not running. */
    void claim();

    /**
     * An editor stops using it. The last claim stops the thread, waiting up to 10 s; returns
     * false only when the thread had to be killed.
     */
    bool release();

    juce::CriticalSection list_lock;
    juce::CriticalSection voice_lock;

    WaveformViewBackgroundThread (const WaveformViewBackgroundThread&) = delete;
    WaveformViewBackgroundThread& operator= (const WaveformViewBackgroundThread&) = delete;

    /** Use get_shared(). */
    WaveformViewBackgroundThread();

private:
    void run() override;

    /** How long the worker sleeps after a pass: short while busy, backing off while idle. */
    static int wait_after_pass (bool worked, int idle_passes) noexcept;

    /** Blocks of 1024 slots (one spare): the first made now, another linked in whenever one fills. */
    moodycamel::ReaderWriterQueue<Job, 1024> jobs { 1023 };
    int claims = 0; // guarded by list_lock
};
} // namespace quenz::gui
