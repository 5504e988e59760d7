#include "AudioPathRig.h"

#include "support/AllocationGuard.h"

#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <gtest/gtest.h>

#include <memory>

TEST (Quenz, ProcessBlockAllocatesNothingWithNotesSwingAndEveryBus)
{
    // The plug-in as a host drives it: made by the factory, every bus enabled, prepared, a playing
    // host position, and a MIDI buffer reserved once (as JUCE's wrappers do) that carries notes
    // for every voice, some of them pushed into later blocks by the swing.
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    auto& quenz = dynamic_cast<quenz::Quenz&> (*plugin);
    plugin->enableAllBuses();
    auto& params = quenz.getState().params;
    quenz::test::setParam (*params.swing.swing_amount, 1.0f);
    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        quenz::test::setParam (*quenz.drumVoices.voices[(std::size_t) v]->mixerParams->bus, (float) (v % 17));
        quenz::test::setParam (*quenz.drumVoices.voices[(std::size_t) v]->mixerParams->send.level, v % 3 == 0 ? -12.0f : -45.0f);
    }

    constexpr int blockSize = 512;
    quenz::test::TestPlayHead playHead;
    plugin->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);

    // Prepared for the host's block size, and for less: a longer block runs in pieces.
    for (const auto prepared : { blockSize, 200 })
    {
        plugin->prepareToPlay (48000.0, prepared);
        std::size_t allocations = 0;
        for (int block = 0; block < 64; ++block)
        {
            playHead.set (120.0, block * blockSize / 24000.0, true);
            midi.clear();
            if (block % 4 == 0)
                for (int v = 0; v < (int) quenz::numVoices; ++v)
                    midi.addEvent (juce::MidiMessage::noteOn (1, (v % 2 == 0 ? 60 : 36) + v, (juce::uint8) (40 + 4 * v)), (v * 29) % blockSize);

            const quenz::test::AllocationGuard guard { false };
            plugin->processBlock (buffer, midi);
            allocations += guard.getNumAllocations();
            ASSERT_TRUE (midi.isEmpty());
        }
        EXPECT_EQ (allocations, 0u) << prepared;
    }
    plugin->setPlayHead (nullptr);
}
