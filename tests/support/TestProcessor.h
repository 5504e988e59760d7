/*
 * A concrete juce::AudioProcessor whose every overridden member returns a fixed answer or does
 * nothing, so tests can own parameters and a bus layout without running audio.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::test
{
/** The least a processor needs to be, for registering parameters and giving a bus layout. */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor() = default;
    // Passes the layout straight to the base, so a test picks the channel sets its buses start
    // with.
    explicit TestProcessor (const BusesProperties& layout)
        : juce::AudioProcessor (layout)
    {
    }

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Renders nothing: the buffer keeps whatever it held.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One program that is always current; selecting or renaming one is ignored.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace quenz::test
