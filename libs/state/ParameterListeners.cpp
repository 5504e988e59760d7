#include "ParameterListeners.h"

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace qlib::state
{
namespace
{
    /** Compared bit for bit, so a parameter stuck at NaN is not reported again on every tick. */
    bool sameValue (float a, float b) noexcept { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); }
} // namespace

ParameterListeners::ParameterListeners (const params::ParamHolder& root, int intervalMilliseconds)
    : audioThreadQueue (static_cast<std::size_t> (juce::jmax (1, root.count())))
{
    root.doForAllParameters ([this] (juce::AudioProcessorParameter& parameter, std::size_t) {
        auto entry = std::make_unique<Entry>();
        entry->parameter = &parameter;
        entry->lastValue = parameter.getValue();
        indexOfParameter.emplace (&parameter, entries.size());
        if (parameter.getParameterIndex() >= 0)
            indexOfProcessorIndex.emplace (parameter.getParameterIndex(), entries.size());
        entries.push_back (std::move (entry));
    });

    for (auto& entry : entries)
        entry->parameter->addListener (this);

    timer.startTimer (intervalMilliseconds);
}

ParameterListeners::~ParameterListeners()
{
    shutDown();
    for (auto& entry : entries)
        entry->parameter->removeListener (this);
}

signals::scoped_connection ParameterListeners::addParameterListener (const juce::AudioProcessorParameter& parameter,
                                                                     ParameterListenerThread thread,
                                                                     std::function<void()> listener)
{
    const auto found = indexOfParameter.find (&parameter);
    if (found == indexOfParameter.end())
        throw std::invalid_argument ("ParameterListeners: the parameter is not part of this state");

    auto& entry = *entries[found->second];
    auto& signal = thread == ParameterListenerThread::AudioThread ? entry.audioThreadSignal : entry.messageThreadSignal;
    return signal.connect (std::move (listener));
}

void ParameterListeners::callAudioThreadBroadcasters() noexcept
{
    std::size_t index = 0;
    while (audioThreadQueue.try_dequeue (index))
    {
        auto& entry = *entries[index];
        // Cleared before the call: a change made meanwhile queues a fresh call.
        entry.audioCallPending.store (false);
        entry.audioThreadSignal();
    }
}

void ParameterListeners::updateBroadcastersFromMessageThread()
{
    timer.runGuarded ([this] { compareAll(); });
}

void ParameterListeners::compareAll()
{
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto value = entries[i]->parameter->getValue();
        if (! sameValue (value, entries[i]->lastValue))
            handleChange (i, value);
    }
}

void ParameterListeners::parameterValueChanged (int parameterIndex, float)
{
    // Off the message thread nothing happens here (this may be the audio thread, which must not
    // take JUCE's lock on the message thread's id); the timer picks the change up.
    if (! messageThread.isMessageThread())
        return;

    timer.runGuarded ([this, parameterIndex] {
        const auto found = indexOfProcessorIndex.find (parameterIndex);
        if (found == indexOfProcessorIndex.end())
        {
            // A parameter no processor has registered: find it by comparing them all.
            compareAll();
            return;
        }

        const auto value = entries[found->second]->parameter->getValue();
        if (! sameValue (value, entries[found->second]->lastValue))
            handleChange (found->second, value);
    });
}

void ParameterListeners::handleChange (std::size_t index, float newValue)
{
    auto& entry = *entries[index];
    entry.lastValue = newValue;

    if (! entry.audioCallPending.exchange (true))
    {
        // Cannot fail: the queue holds one call per parameter and each parameter is queued once.
        [[maybe_unused]] const bool queued = audioThreadQueue.try_enqueue (index);
        jassert (queued);
    }

    entry.messageThreadSignal();
}
} // namespace qlib::state
