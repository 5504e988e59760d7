#include "Quenz.h"

#include <chrono>

#include <plugin/PluginDiagnosticInfo.h>

namespace quenz
{
juce::AudioProcessor::BusesProperties Quenz::createBusLayout()
{
    auto layout = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (int bus = 1; bus <= 16; ++bus)
        layout = layout.withOutput ("Bus " + juce::String (bus), juce::AudioChannelSet::stereo(), false);
    return layout;
}

qlib::plugin::LogFileParams Quenz::getLogFileParams()
{
    qlib::plugin::LogFileParams params;
    params.logFileSubDir = "VeskAudio/Quenz/Logs";
    params.logFileNameRoot = "Quenz_Log_";
    params.logFileExtension = ".log";
    params.maxNumLogFiles = 50;
    params.flushPeriodMilliseconds = 2000;
    params.checkForCrashes = true;
    return params;
}

Quenz::Quenz()
    : SynthBase (createBusLayout()),
      logger (getLogFileParams()),
      cpuFeatures (CPU_Features::get_shared_instance())
{
    juce::Logger::writeToLog (qlib::plugin::PluginDiagnosticInfo::getDiagnosticsString (*this));
}

Quenz::~Quenz() = default;

void Quenz::prepareToPlay (double, int) {}

void Quenz::processSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    // The plug-in produces no MIDI.
    midi.clear();
}
} // namespace quenz

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    const auto start = std::chrono::steady_clock::now();
    auto* plugin = new quenz::Quenz();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    qlib::plugin::log ("Loaded plugin in {:.3f} milliseconds",
                       (double) std::chrono::duration_cast<std::chrono::nanoseconds> (elapsed).count() / 1.0e6);
    return plugin;
}
