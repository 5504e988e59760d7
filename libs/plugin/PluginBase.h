#pragma once

#include <clap/ClapExtensions.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>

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
 * run at the start of every block. A state that can also wait for its load
 *   void deserializeAndWait (juce::MemoryBlock&&, std::chrono::milliseconds);
 * is asked to for every load but the audio thread's (see setStateInformation).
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

    /** Processing has stopped: no thread is the audio thread until the next block. A derived
        processor that resets more calls this too. */
    void reset() override { audioThread.store (nullptr, std::memory_order_relaxed); }
    void releaseResources() override { audioThread.store (nullptr, std::memory_order_relaxed); }

    /**
     * How long a host's load may wait for the message thread: long enough for a message thread
     * that is busy (an editor opening, a preset scan), short enough that a host whose message
     * thread waits for the loading thread stalls for a while rather than for good.
     */
    static constexpr std::chrono::milliseconds hostLoadWait { 5000 };

    void getStateInformation (juce::MemoryBlock& data) override { state.save (data); }

    /**
     * The host's load. A host reads the loaded values back as soon as the call returns (a VST3
     * host's controller takes them all in setComponentState, right after setState), so a load
     * made on a thread other than the message thread waits until the message thread has applied
     * it (up to hostLoadWait). Not on the audio thread (the thread that runs the blocks, until
     * processing stops), which never waits: its load is applied at the message thread's next
     * tick, and a save meanwhile answers with its bytes.
     */
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        juce::MemoryBlock block { data, (size_t) juce::jmax (0, sizeInBytes) };
        if constexpr (requires { state.deserializeAndWait (std::move (block), hostLoadWait); })
        {
            if (audioThread.load (std::memory_order_relaxed) != juce::Thread::getCurrentThreadId())
            {
                state.deserializeAndWait (std::move (block), hostLoadWait);
                return;
            }
        }
        state.deserialize (std::move (block));
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Which thread is the audio thread: a plain store, no lock.
        audioThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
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

private:
    /** The thread that ran the last block; none once processing stops. */
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
    static_assert (std::atomic<juce::Thread::ThreadID>::is_always_lock_free);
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
