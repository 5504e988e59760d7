#pragma once

#include <atomic>
#include <memory>

#include <plugin/Logger.h>
#include <plugin/PluginBase.h>

#include "CPU_Features.h"
#include "State.h"

namespace quenz
{
/**
 * The plug-in's audio processor, one per instance. Members are built in declaration order and
 * torn down in reverse; alignas(64) makes every allocation of it, and the matching release,
 * 64-byte aligned wherever a host creates or deletes it.
 */
class alignas (64) Quenz : public qlib::plugin::SynthBase<state::State>
{
public:
    Quenz();
    ~Quenz() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processSynth (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    static BusesProperties createBusLayout();
    static qlib::plugin::LogFileParams getLogFileParams();

    /** Beats per minute; written by the audio callback, read by the editor. */
    std::atomic<double> hostTempo { 120.0 };

private:
    qlib::plugin::Logger logger;
    std::shared_ptr<CPU_Features> cpuFeatures;
    // Still to come, in this order: preset database, humanize context, MIDI swing, drum voices,
    // mixer, trigger counters, voice presets, the global settings load and the preset scan.

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quenz)
};
} // namespace quenz
