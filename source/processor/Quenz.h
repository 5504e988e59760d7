#pragma once

#include <atomic>
#include <memory>

#include <plugin/Logger.h>
#include <plugin/MidiNoteNames.h>
#include <plugin/PluginBase.h>

#include "AudioBlock.h"
#include "MidiSwing.h"
#include "Mixer.h"

#include "dsp/common/CPU_Features.h"
#include "dsp/voices/DrumVoices.h"
#include "dsp/voices/HumanizeContext.h"
#include "dsp/voices/Trigger_Counters.h"

#include "presets/PresetDatabase.h"
#include "presets/VoicePresets.h"

#include <state/State.h>

namespace quenz
{
/**
 * The plug-in's audio processor, one per instance. Members are built in declaration order and
 * torn down in reverse; alignas(64) makes every allocation of it, and the matching release,
 * 64-byte aligned wherever a host creates or deletes it.
 */
class alignas (64) Quenz : public qlib::plugin::SynthBase<state::State>,
                           public qlib::plugin::MidiNoteNames
{
public:
    /** Makes the processor's editor; the plug-in's entry point supplies it, the engine alone has none. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (Quenz&);

    explicit Quenz (EditorFactory makeEditor = nullptr);
    ~Quenz() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void reset() override;
    void processSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 2.0; }
    /**
     * Our `bypass` (the last of the 1041 parameters) is the host's bypass switch: the
     * wrappers then add no bypass parameter of their own and keep calling processBlock, where
     * the mixer's master gain honours it.
     */
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    /** The name of a note that triggers a voice: VST3 and VST2 hosts get it through our patched
        wrappers, CLAP hosts through the note-name hooks below. */
    std::optional<juce::String> getNameForMidiNoteNumber (int note, int midiChannel) override;

    /**
     * The one program is the current kit: hosts that list programs show its name, and
     * "Default" while the kit names none.
     */
    const juce::String getProgramName (int index) override;

    bool hasEditor() const override { return editorFactory != nullptr; }
    juce::AudioProcessorEditor* createEditor() override;

    // CLAP hooks
    bool supportsNoteName() const noexcept override { return true; }
    int noteNameCount() noexcept override { return 2 * (int) numVoices; } // both notes of every voice
    bool noteNameGet (int index, qlib::clap::clap_note_name* noteName) noexcept override;
    bool supportsPresetLoad() const noexcept override { return true; }
    bool presetLoadFromLocation (std::uint32_t locationKind, const char* location, const char* loadKey) noexcept override;

    const qlib::plugin::Logger& getLogger() const noexcept { return logger; }

    static BusesProperties createBusLayout();
    static qlib::plugin::LogFileParams getLogFileParams();

    /** Beats per minute; written by the audio callback, read by the editor. */
    std::atomic<double> hostTempo { 120.0 };

private:
    const EditorFactory editorFactory;
    qlib::plugin::Logger logger;

public:
    std::shared_ptr<CPU_Features> cpuFeatures;
    /** The process's preset database, shared with every other instance and open editor. */
    std::shared_ptr<presets::PresetDatabase> presetDatabase;
    HumanizeContext humanizeContext;
    MidiSwing midiSwing;
    dsp::DrumVoices drumVoices;
    dsp::Mixer mixer;
    Trigger_Counters triggerCounters;
    /** One parameter set per voice: what a voice preset holds. */
    presets::VoicePresets voicePresets;

private:
    AudioBlock audioBlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quenz)
};
} // namespace quenz
