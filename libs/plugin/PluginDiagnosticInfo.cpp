/*
 * Builds the diagnostics text: the build's identity, the operating system and CPU, then the
 * processor's wrapper type, sample rate and block size. Each fact gets its own line, separated by
 * juce::newLine, with no newline after the last.
 */
#include "PluginDiagnosticInfo.h"

#include "BuildInfo.h"

namespace qlib::plugin
{
juce::String PluginDiagnosticInfo::getDiagnosticsString (const juce::AudioProcessor& processor)
{
    juce::String text;
    // Sample rate and block size are the values the processor holds when this is called.
    text << "Version: " << JucePlugin_Name << " " << JucePlugin_VersionString << juce::newLine
         << "Commit: " << build_info::commitHash() << juce::newLine
         << "Build date: " << build_info::buildDate() << juce::newLine
         << "System: " << juce::SystemStats::getOperatingSystemName() << " ("
         << (juce::SystemStats::isOperatingSystem64Bit() ? "64-bit" : "32-bit") << ")" << juce::newLine
         << "CPU: " << juce::SystemStats::getCpuModel() << ", " << juce::SystemStats::getNumCpus() << " cores" << juce::newLine
         << "Plugin format: " << juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType) << juce::newLine
         << "Sample rate: " << processor.getSampleRate() << " Hz" << juce::newLine
         << "Block size: " << processor.getBlockSize();
    return text;
}
} // namespace qlib::plugin
