#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quenz::test
{
/**
 * Collects the lines written to the process log (qlib::plugin::log and juce::Logger) while it
 * lives. Lines from any thread are kept in the order they were written.
 */
class ScopedLogCapture : private juce::Logger
{
public:
    ScopedLogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~ScopedLogCapture() override { juce::Logger::setCurrentLogger (previous); }

    ScopedLogCapture (const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator= (const ScopedLogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        const std::scoped_lock lock { mutex };
        return captured;
    }

    bool contains (const std::string& prefix) const { return count (prefix) > 0; }

    /** How many lines start with prefix. */
    int count (std::string_view prefix) const
    {
        int n = 0;
        for (const auto& line : lines())
            n += line.starts_with (prefix) ? 1 : 0;
        return n;
    }

    /** True when lines starting with these prefixes appear in this order (others may lie between). */
    bool in_order (std::initializer_list<std::string_view> prefixes) const
    {
        const auto all = lines();
        auto line = all.begin();
        for (const auto prefix : prefixes)
        {
            while (line != all.end() && ! line->starts_with (prefix))
                ++line;
            if (line == all.end())
                return false;
            ++line;
        }
        return true;
    }

    void clear()
    {
        const std::scoped_lock lock { mutex };
        captured.clear();
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::scoped_lock lock { mutex };
        captured.push_back (message.toStdString());
    }

    juce::Logger* previous;
    mutable std::mutex mutex;
    std::vector<std::string> captured;
};
} // namespace quenz::test
