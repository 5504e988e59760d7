#pragma once

#include <params/ParamHolder.h>
#include <plugin/GuardedTimer.h>
#include <plugin/MessageThreadCheck.h>
#include <signals/Signals.h>

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qlib::state
{
/** Where a parameter listener is called. */
enum class ParameterListenerThread
{
    MessageThread,
    AudioThread,
};

/**
 * Calls listeners when parameters change: on the message thread, and on the audio thread at the
 * start of the next block.
 *
 * - A change made on the message thread (the editor, a load) is handled at once: the value is
 *   remembered, an audio-thread call is queued and the message-thread listeners run before the
 *   setting call returns.
 * - A change made on any other thread (host automation) is not handled there: a 20 ms
 *   message-thread timer compares every parameter with the value it remembers and handles
 *   each one that differs the same way. Telling the threads apart takes no lock off the
 *   message thread (MessageThreadCheck, which the timer keeps up to date): a change on the
 *   audio thread costs a comparison and nothing else. A change on the message thread before
 *   the first tick, in an instance made on another thread, also waits for the tick.
 * - The audio thread drains the queue at the start of each block (callAudioThreadBroadcasters):
 *   lock-free and allocation-free. A parameter is queued at most once until the audio thread
 *   has called it, so a queue with room for one call per parameter never overflows, however
 *   long the audio thread stays away.
 *
 * Connect audio-thread listeners before audio processing starts: a signal is not safe to
 * connect to while it is being emitted on another thread.
 *
 * shutDown (any thread, final) waits for message-thread work that is running (the timer, a
 * change being handled) and stops all of it; the audio-thread queue still drains.
 */
class ParameterListeners : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int timerIntervalMilliseconds = 20;

    /** Listens to every parameter of the tree; the tree's parameters must outlive this object. */
    explicit ParameterListeners (const params::ParamHolder& root, int intervalMilliseconds = timerIntervalMilliseconds);
    ~ParameterListeners() override;

    ParameterListeners (const ParameterListeners&) = delete;
    ParameterListeners& operator= (const ParameterListeners&) = delete;

    /** Connects a listener to one parameter; it stays connected while the returned handle lives. */
    [[nodiscard]] signals::scoped_connection addParameterListener (const juce::AudioProcessorParameter& parameter,
                                                                   ParameterListenerThread thread,
                                                                   std::function<void()> listener);

    /** Audio thread, start of each block: runs the queued audio-thread calls. */
    void callAudioThreadBroadcasters() noexcept;

    /** Message thread: handles every parameter whose value differs from the one remembered. */
    void updateBroadcastersFromMessageThread();

    /** Stops every message-thread call for good, waiting for one that is running. Any thread. */
    void shutDown() noexcept { timer.shutDown(); }

    [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        float lastValue = 0.0f; // message thread only
        signals::signal<void()> messageThreadSignal;
        signals::signal<void()> audioThreadSignal;
        std::atomic<bool> audioCallPending { false };
    };

    void parameterValueChanged (int, float) override;
    void compareAll();
    void parameterGestureChanged (int, bool) override {}

    void handleChange (std::size_t index, float newValue);

    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<const juce::AudioProcessorParameter*, std::size_t> indexOfParameter;
    std::unordered_map<int, std::size_t> indexOfProcessorIndex; // the processor's index to ours
    moodycamel::ReaderWriterQueue<std::size_t> audioThreadQueue;
    plugin::MessageThreadCheck messageThread;
    plugin::GuardedTimer timer { [this] {
        messageThread.rememberCurrentThread();
        compareAll();
    } };
};
} // namespace qlib::state
