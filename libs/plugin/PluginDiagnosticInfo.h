#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlib::plugin
{
/** Build and run-time facts about a plug-in instance, for the top of its log file. */
struct PluginDiagnosticInfo
{
    /** Version, commit, build date, operating system, plug-in format, sample rate and block size. */
    static juce::String getDiagnosticsString (const juce::AudioProcessor& processor);
};
} // namespace qlib::plugin
