#include <gtest/gtest.h>

#include <plugin/Paths.h>
#include <processor/PluginVersion.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include "support/LogReading.h"

namespace
{
juce::File logFileOf (const std::unique_ptr<juce::AudioProcessor>& plugin)
{
    return dynamic_cast<quenz::Quenz&> (*plugin).getLogger().getLogFile();
}
} // namespace

TEST (Quenz, FactoryMakesAnAlignedInstrumentWithTheFixedBusLayout)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (plugin.get()) % 64, 0u);

    EXPECT_EQ (plugin->getName(), "Quenz");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_FALSE (plugin->isMidiEffect());
    EXPECT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "");

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 17);
    for (int i = 0; i < 17; ++i)
    {
        const auto* bus = plugin->getBus (false, i);
        EXPECT_EQ (bus->getName(), i == 0 ? juce::String ("Main") : "Bus " + juce::String (i));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (bus->isEnabled(), i == 0);
    }
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST (Quenz, RendersSilenceAndEmptiesTheMidi)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer { 2, 512 };
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8) 100), 10); // a note no voice answers

    plugin->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Quenz, ANoteLateInABlockLongerThanPreparedIsPlayed)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    plugin->prepareToPlay (48000.0, 256);
    auto& kickA = *dynamic_cast<quenz::Quenz&> (*plugin).drumVoices.voices[0];

    juce::AudioBuffer<float> buffer { 2, 300 };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 280);
    plugin->processBlock (buffer, midi);

    EXPECT_TRUE (kickA.triggered.load());
    EXPECT_TRUE (kickA.active);
    EXPECT_EQ (kickA.activeSamples, 300 - 256); // it turned active in the block's second piece
}

TEST (Quenz, LogsConstructionAndDestruction)
{
    // The first instance alive in the process logs the CPU lines; the second does not.
    auto first = std::unique_ptr<juce::AudioProcessor> (quenz::createQuenzForHost());
    const auto firstLog = logFileOf (first);
    auto second = std::unique_ptr<juce::AudioProcessor> (quenz::createQuenzForHost());
    const auto secondLog = logFileOf (second);
    EXPECT_EQ (firstLog.getParentDirectory(),
               qlib::plugin::paths::getUserApplicationDataDirectory().getChildFile ("VeskAudio/Quenz/Logs"));
    EXPECT_TRUE (firstLog.getFileName().matchesWildcard ("Quenz_Log_\?\?\?\?-\?\?-\?\?_\?\?-\?\?-\?\?*.log", false));
    ASSERT_NE (firstLog, secondLog);
    second.reset();
    first.reset();

    const auto messages = quenz::test::readLogMessages (firstLog);
    const auto start = quenz::test::findMessage (messages, "Starting log file: " + firstLog.getFullPathName());
    const auto cpu = quenz::test::findMessage (messages, "CPU supports SSE: ");
    const auto avx = quenz::test::findMessage (messages, "Using AVX-acceleration for selected DSP: ");
    const auto voiceAllocator = quenz::test::findMessage (messages, "Drum Voice Allocator: used ");
    const auto mixerAllocator = quenz::test::findMessage (messages, "Mixer Allocator: used ");
    const auto globalState = quenz::test::findMessage (messages, "Initializing global state...");
    const auto diagnostics = quenz::test::findMessage (messages, "Version: Quenz 1.0.0");
    const auto count = quenz::test::findMessage (messages, "Total parameter count: ");
    const auto loaded = quenz::test::findMessage (messages, "Loaded plugin in ");
    EXPECT_EQ (start, 0);
    EXPECT_GT (cpu, start);
    EXPECT_EQ (avx, cpu + 9);
    EXPECT_GT (voiceAllocator, avx);
    EXPECT_GT (mixerAllocator, voiceAllocator);
    EXPECT_GT (globalState, mixerAllocator);
    EXPECT_GT (diagnostics, globalState);
    EXPECT_GT (count, diagnostics);
    EXPECT_EQ (messages[count], "Total parameter count: 1041");
    EXPECT_GT (loaded, count);
    // Destruction saves the global settings before anything else goes.
    EXPECT_GT (quenz::test::findMessage (messages, "Saving global state to file ", loaded), loaded);
    EXPECT_TRUE (messages[loaded].matchesWildcard ("Loaded plugin in *.* milliseconds", false)) << messages[loaded];
    EXPECT_EQ (messages[messages.size() - 1], "Exiting gracefully...");

    const auto secondMessages = quenz::test::readLogMessages (secondLog);
    EXPECT_EQ (quenz::test::findMessage (secondMessages, "CPU supports SSE: "), -1);
    EXPECT_EQ (quenz::test::findMessage (secondMessages, "Initializing global state..."), -1);
    EXPECT_GE (quenz::test::findMessage (secondMessages, "Loaded plugin in "), 0);
    EXPECT_EQ (secondMessages[secondMessages.size() - 1], "Exiting gracefully...");
}

TEST (PluginVersion, IsOnePointZeroPointZero)
{
    EXPECT_EQ (quenz::get_plugin_version_string(), "1.0.0");
    EXPECT_EQ (quenz::pluginVersion.getVersionHint(), 10000);
    EXPECT_EQ (quenz::get_plugin_version_string(), juce::String (JucePlugin_VersionString));
}
