#pragma once

#include <clap/ClapExtensions.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace qlib::plugin
{
/**
 * The common shape of our plug-in processors: one program with an empty name, MIDI in and no
 * MIDI out, an editor, and the plug-in state, built before anything of the derived processor.
 * The CLAP bases let a CLAP wrapper reach the processor's CLAP hooks; a processor may be deleted
 * through any of its three bases.
 *
 * StateType is built from the processor and saves and restores itself as the host asks:
 *   StateType (juce::AudioProcessor&);
 *   void save (juce::MemoryBlock&);
 *   void deserialize (juce::MemoryBlock&&);
 * and, when it has parameter listeners (getParameterListeners()), their audio-thread callbacks
 * run at the start of every block.
 */
template <typename StateType>
class PluginBase : public juce::AudioProcessor,
                   public qlib::clap::CLAPInfoExtensions,
                   public qlib::clap::clap_juce_audio_processor_capabilities
{
public:
    explicit PluginBase (const BusesProperties& layout)
        : juce::AudioProcessor (layout),
          state (*this)
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    double getTailLengthSeconds() const override { return 0.0; }
    void releaseResources() override {}

    void getStateInformation (juce::MemoryBlock& data) override { state.save (data); }
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        state.deserialize (juce::MemoryBlock { data, (size_t) juce::jmax (0, sizeInBytes) });
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const juce::ScopedNoDenormals noDenormals;
        // Parameter changes meant for the audio thread are handed over before the block.
        if constexpr (requires { state.getParameterListeners()->callAudioThreadBroadcasters(); })
            if (auto* listeners = state.getParameterListeners())
                listeners->callAudioThreadBroadcasters();
        processAudioBlock (buffer, midi);
    }
    using juce::AudioProcessor::processBlock;

    virtual void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    bool wasLastStateAccepted() const noexcept override
    {
        if constexpr (requires { state.wasLastDocumentAccepted(); })
            return state.wasLastDocumentAccepted();
        else
            return true;
    }

    StateType& getState() noexcept { return state; }
    const StateType& getState() const noexcept { return state; }

protected:
    StateType state;
};

/** A plug-in whose audio block is a synth callback. */
template <typename StateType>
class SynthBase : public PluginBase<StateType>
{
public:
    using PluginBase<StateType>::PluginBase;

    virtual void processSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        processSynth (buffer, midi);
    }
};
} // namespace qlib::plugin
