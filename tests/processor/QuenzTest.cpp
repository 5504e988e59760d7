#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plugin/Paths.h>
#include <state/PluginVersion.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>
#include <parameters/FloatParameterBase.h>

#include "support/AudioAnalysis.h"
#include "support/LogReading.h"
#include "support/PluginInstance.h"
#include "support/ProcessorRenders.h"

namespace
{
juce::File logFileOf (const std::unique_ptr<juce::AudioProcessor>& plugin)
{
    return dynamic_cast<quenz::Quenz&> (*plugin).getLogger().getLogFile();
}

constexpr int idleMoveBlock = 480;
constexpr int idleMoveSteps = 4;
constexpr std::uint32_t idleMoveReverbSeed = 9001;

/**
 * One step of the calls two instances must answer alike: 0 prepares them and renders idle
 * blocks, 1 moves every continuous voice parameter (each voice's reverb send among them, which
 * opens the reverb) while the kit is idle, 2 and 3 play the whole kit, the second time over the
 * first one's tails. What steps 2 and 3 render is added to rendered.
 */
void runIdleMoveStep (quenz::Quenz& plugin, int step, std::vector<float>& rendered)
{
    if (step == 0)
    {
        // The reverb draws its line lengths from the system's random device at every prepare, by
        // design; everything else must follow from the calls alone.
        plugin.mixer.getSendRack().getReverb().fixLengthSeeds (idleMoveReverbSeed);
        plugin.enableAllBuses();
        plugin.setRateAndBufferSizeDetails (48000.0, idleMoveBlock);
        plugin.prepareToPlay (48000.0, idleMoveBlock);
    }
    else if (step == 1)
    {
        plugin.getState().params.drumVoices.doForAllParameters ([] (auto& parameter, std::size_t) {
            if (auto* continuous = dynamic_cast<quenz::FloatParameterBase*> (&parameter))
                continuous->setValueNotifyingHost (0.9f * continuous->getValue() + 0.05f);
        });
    }
    if (step < 2)
    {
        (void) quenz::test::renderProcessorBlocks (plugin, {}, 2, idleMoveBlock);
        return;
    }
    const auto played = quenz::test::renderProcessorBlocks (plugin, quenz::test::everyVoiceUpperNote(), 30, idleMoveBlock);
    rendered.insert (rendered.end(), played.begin(), played.end());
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
    // The one program is the current kit: a fresh instance's is INIT.
    EXPECT_EQ (plugin->getProgramName (0), "INIT");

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

TEST (Quenz, FreshInstancesRenderAlikeAfterTheVoiceParametersMoveWhileIdle)
{
    // Two instances alive at once, given the calls in turn, and a third made after the first
    // has gone: the same samples, bit for bit, once the reverb's random line lengths are seeded.
    std::vector<float> first, second, recreated;
    {
        const auto one = quenz::test::createQuenz();
        const auto two = quenz::test::createQuenz();
        for (int step = 0; step < idleMoveSteps; ++step)
        {
            runIdleMoveStep (*one, step, first);
            runIdleMoveStep (*two, step, second);
        }
    }
    const auto three = quenz::test::createQuenz();
    for (int step = 0; step < idleMoveSteps; ++step)
        runIdleMoveStep (*three, step, recreated);

    EXPECT_TRUE (three->mixer.getSendRack().getReverb().isProcessing());
    EXPECT_GT (quenz::test::peak (recreated), 0.1f);
    EXPECT_EQ (quenz::test::firstDifferentSample (second, first), -1);
    EXPECT_EQ (quenz::test::firstDifferentSample (recreated, first), -1);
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

TEST (Quenz, EveryVoiceAnswersItsTwoNotesOnTheMainBusAndFallsSilentWhenMuted)
{
    // The voices by index, each answering note 60 + index and note 36 + index.
    const std::array<const char*, 18> voiceNames { "kick a", "kick b", "snare a", "snare b", "hat a", "hat b", "hat op", "tom low", "tom high",
                                                   "clap", "rim", "conga low", "conga high", "ride", "tonal", "cowbell", "block", "crash" };
    constexpr int blockSize = 512;
    constexpr int hitBlocks = 24; // a quarter second

    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    auto& quenz = dynamic_cast<quenz::Quenz&> (*plugin);
    const auto logFile = logFileOf (plugin);
    plugin->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    const auto renderBlock = [&] (std::optional<int> note = {}) {
        midi.clear();
        if (note.has_value())
            midi.addEvent (juce::MidiMessage::noteOn (1, *note, (juce::uint8) 100), 0);
        plugin->processBlock (buffer, midi);
        return buffer.getMagnitude (0, blockSize);
    };
    // Plays a note for a quarter second, then lets the kit fall idle; returns the loudest output
    // of the quarter second and the voices the note triggered.
    const auto play = [&] (int note) {
        for (auto* voice : quenz.drumVoices.voices)
            voice->triggered.store (false);
        auto loudest = renderBlock (note);
        for (int block = 1; block < hitBlocks; ++block)
            loudest = std::max (loudest, renderBlock());
        std::vector<std::string> triggered;
        for (auto* voice : quenz.drumVoices.voices)
            if (voice->triggered.load())
                triggered.emplace_back (voice->getName());
        for (int block = 0; block < 20 * 48000 / blockSize; ++block)
        {
            const auto level = renderBlock();
            if (level == 0.0f && std::none_of (quenz.drumVoices.voices.begin(), quenz.drumVoices.voices.end(), [] (auto* v) { return v->active; }))
                break;
        }
        return std::pair { loudest, triggered };
    };

    // Notes next to the two ranges belong to no voice.
    for (const int note : { 35, 54, 59, 78 })
    {
        const auto [loudest, triggered] = play (note);
        EXPECT_EQ (loudest, 0.0f) << note;
        EXPECT_TRUE (triggered.empty()) << note;
    }

    for (std::size_t index = 0; index < voiceNames.size(); ++index)
        for (const int note : { 60 + (int) index, 36 + (int) index })
        {
            SCOPED_TRACE ("note " + std::to_string (note));
            const auto [loudest, triggered] = play (note);
            EXPECT_GT (loudest, 0.01f);
            EXPECT_EQ (triggered, std::vector<std::string> { voiceNames[index] });

            auto& mute = *quenz.drumVoices.voices[index]->mixerParams->mute;
            mute.setValueNotifyingHost (1.0f);
            renderBlock(); // time passes in the host between the click and the note
            const auto [mutedLoudest, mutedTriggered] = play (note);
            EXPECT_EQ (mutedLoudest, 0.0f);
            EXPECT_EQ (mutedTriggered, triggered); // the voice still plays, unheard
            mute.setValueNotifyingHost (0.0f);
            renderBlock();
        }

    // The object arena held every chain; preparing listed every voice by name.
    plugin.reset();
    const auto messages = quenz::test::readLogMessages (logFile);
    const auto allocator = quenz::test::findMessage (messages, "Drum Voice Allocator: used ");
    ASSERT_GE (allocator, 0);
    const auto used = messages[allocator].fromFirstOccurrenceOf ("used ", false, false).getLargeIntValue();
    const auto total = messages[allocator].fromFirstOccurrenceOf (" out of ", false, false).getLargeIntValue();
    EXPECT_GT (used, 0);
    EXPECT_LE (used, total);
    EXPECT_TRUE (messages[allocator].endsWith (" bytes"));
    auto line = quenz::test::findMessage (messages, "Voice kick a needs arena bytes: ");
    ASSERT_GE (line, 0);
    for (const auto* name : voiceNames)
    {
        EXPECT_TRUE (messages[line].startsWith ("Voice " + juce::String (name) + " needs arena bytes: ")) << messages[line];
        EXPECT_GT (messages[line].fromLastOccurrenceOf (": ", false, false).getLargeIntValue(), 0);
        ++line;
    }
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

TEST (Quenz, AHugeDocumentWithAnUnterminatedStringLogsOneBoundedLine)
{
    // 20 MB of a string that never closes: the parser's error quotes all of it.
    const std::string document = "{\"non-params\": {\"edit_voice\": \"" + std::string (20 * 1024 * 1024, 'k');
    auto plugin = std::unique_ptr<juce::AudioProcessor> (quenz::createQuenzForHost());
    const auto logFile = logFileOf (plugin);
    for (int reload = 0; reload < 3; ++reload)
        plugin->setStateInformation (document.data(), (int) document.size());
    plugin.reset();

    EXPECT_LT (logFile.getSize(), 64 * 1024);
    const auto messages = quenz::test::readLogMessages (logFile);
    int errors = 0;
    for (const auto& message : messages)
    {
        if (! message.startsWith ("Encountered exception while deserializing plugin state: "))
            continue;
        ++errors;
        EXPECT_TRUE (message.matchesWildcard (juce::String::fromUTF8 ("*k\xe2\x80\xa6 [cut, * characters]"), false)) << message.substring (0, 200);
        EXPECT_LE (message.length(), 1000 + 40);
    }
    EXPECT_EQ (errors, 3);
}
