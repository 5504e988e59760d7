#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <mutex>

namespace quenz::test
{
/**
 * Counts the change gestures a processor's parameters report (begin and end), per parameter
 * index, while it lives. A control that edits a parameter as one undoable step shows one
 * begin and one end.
 */
class GesturePairCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GesturePairCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GesturePairCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    GesturePairCounter (const GesturePairCounter&) = delete;
    GesturePairCounter& operator= (const GesturePairCounter&) = delete;

    struct Counts
    {
        int begins = 0;
        int ends = 0;
        bool operator== (const Counts&) const = default;
    };

    /** The gestures of one parameter so far. */
    Counts of (int parameterIndex) const
    {
        const std::scoped_lock lock { mutex };
        const auto found = counts.find (parameterIndex);
        return found != counts.end() ? found->second : Counts {};
    }

    /** Complete pairs of one parameter; -1 when its begins and ends differ. */
    int pairs (int parameterIndex) const
    {
        const auto c = of (parameterIndex);
        return c.begins == c.ends ? c.begins : -1;
    }

    /** True when every parameter's begins match its ends. */
    bool balanced() const
    {
        const std::scoped_lock lock { mutex };
        for (const auto& [index, c] : counts)
            if (c.begins != c.ends)
                return false;
        return true;
    }

    /** Parameters that reported any gesture. */
    int parameters_touched() const
    {
        const std::scoped_lock lock { mutex };
        return (int) counts.size();
    }

private:
    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        const std::scoped_lock lock { mutex };
        auto& c = counts[parameterIndex];
        (starting ? c.begins : c.ends) += 1;
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    std::map<int, Counts> counts;
};
} // namespace quenz::test
