// An instance created, loaded, saved and deleted on a host's thread while the JUCE message loop
// runs on a thread of its own, as JUCE 7's Linux VST3 wrapper runs it. That thread also runs the
// audio blocks, so its load is not waited for but applied on the message thread later: deleting
// the instance races the load, the parameter listeners' timer, the trigger counters and the
// logger's flush.
#include <gtest/gtest.h>

#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include "support/MessageLoopThread.h"
#include "support/TestFolders.h"

#include <memory>
#include <random>
#include <thread>

namespace
{
/** A state with every parameter away from its default, as a host's project holds it. */
juce::MemoryBlock changedState()
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    std::mt19937 random { 14 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (unit (random));
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

/**
 * Waits until the load has begun to change the parameters (it sets them in host order). The
 * bound only turns a load that never comes into a failure: with the sanitizers and every core
 * busy the message thread has been seen to take more than 2 s to get to it.
 */
bool waitUntilTheLoadIsApplying (const juce::AudioProcessorParameter& first, float before)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (first.getValue() == before)
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST (HostThreadLifecycle, DeletingAnInstanceWhileItsLoadIsAppliedOnTheMessageThreadIsSafe)
{
    // Every instance saves the global settings file as it goes: kept in memory where there is
    // room, so the 300 cycles do not wait for the disk.
    const quenz::test::ScopedTestDataFolders folders { juce::File ("/dev/shm") };
    const auto document = changedState();
    const quenz::test::MessageLoopThread messageLoop;
    ASSERT_FALSE (juce::MessageManager::existsAndIsCurrentThread());

    for (int cycle = 0; cycle < 300; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
        const auto& first = *plugin->getParameters()[0];
        const auto before = first.getValue();

        // A block makes this thread the audio thread, whose loads are only queued.
        plugin->prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> block { 2, 64 };
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);

        plugin->setStateInformation (document.getData(), (int) document.getSize());
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        ASSERT_EQ (saved, document) << "cycle " << cycle;

        // Every third instance goes while its load is still queued, the others while the
        // message thread is in the middle of applying it.
        if (cycle % 3 != 0)
        {
            ASSERT_TRUE (waitUntilTheLoadIsApplying (first, before)) << "cycle " << cycle;
        }
        plugin.reset();
    }
}
