#pragma once

#include <memory>

namespace qlib::clap
{
/**
 * JUCE for one plug-in instance of a module a host loaded: JUCE's initialiser and, on Linux, the
 * plug-in message thread that runs JUCE's message loop, as JUCE's own Linux wrappers run it.
 * Both are shared: JUCE comes up with the first instance and goes with the last.
 *
 * A process that runs JUCE's message loop itself (a test) asks for no message thread.
 */
class JuceRuntime
{
public:
    explicit JuceRuntime (bool runMessageThread);
    ~JuceRuntime();

    JuceRuntime (const JuceRuntime&) = delete;
    JuceRuntime& operator= (const JuceRuntime&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace qlib::clap
