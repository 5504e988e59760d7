#pragma once

#include <processor/AudioBlock.h>
#include <processor/MidiSwing.h>
#include <processor/Mixer.h>

#include <dsp/common/FastMath.h>
#include <dsp/voices/VoiceModel.h>
#include <parameters/FloatParameterKinds.h>
#include <parameters/GlobalParams.h>
#include <parameters/MixerParams.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <params/ChoiceParameter.h>
#include <params/ParamHolder.h>
#include <state/ParameterListeners.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include "support/ParamSetters.h"
#include "support/TestProcessor.h"

namespace quenz::test
{
/** √2 rounded to float: the pan law scales its equal-power gains by it, so a centred channel passes at unity. */
inline constexpr float sqrtTwo = 1.41421354f;

/** A processor with the plug-in's output layout: "Main" (enabled) and numAuxBuses "Bus n" (disabled). */
class BusLayoutProcessor final : public TestProcessor
{
public:
    explicit BusLayoutProcessor (int numAuxBuses = 16)
        : TestProcessor (makeLayout (numAuxBuses))
    {
    }

    static BusesProperties makeLayout (int numAuxBuses)
    {
        auto layout = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
        for (int bus = 1; bus <= numAuxBuses; ++bus)
            layout = layout.withOutput ("Bus " + juce::String (bus), juce::AudioChannelSet::stereo(), false);
        return layout;
    }
};

/** What a LevelVoice is built over: no parameters at all. */
struct LevelParams
{
};

/** A voice model that, once its trigger fires, holds a constant level from the first pulse sample on. */
class LevelVoice final : public dsp::VoiceModel<Voice::Kick_A, LevelVoice, LevelParams>
{
public:
    using VoiceModel::VoiceModel;
    LevelVoice()
        : VoiceModel (noParameters)
    {
    }

    static MainParameters mainParametersOf (const LevelParams&) { return {}; }

    std::size_t prepareVoice (double, int) override { return 0; }
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        auto* samples = block.getWritePointer (0);
        for (int n = 0; n < block.getNumSamples(); ++n)
        {
            sounding = sounding || samples[n] != 0.0f;
            samples[n] = sounding ? level : 0.0f;
            if (sounding)
                level *= fade;
        }
    }

    void softReset() override { sounding = false; }
    void reset() override { sounding = false; }

    float level = 0.5f;
    float fade = 1.0f; // below 1: the level falls by this factor every sounding sample
    bool sounding = false;

private:
    static inline LevelParams noParameters;
};

/** A host position: tempo, quarter-note position, last bar start, playing or not. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (position.has_value())
            return *position;
        return {};
    }

    void set (double bpm, double ppq, bool playing, double barStart = 0.0)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (barStart);
        info.setIsPlaying (playing);
        position = info;
    }

    std::optional<PositionInfo> position;
};

/**
 * The audio path of the processor over eighteen LevelVoices, each with its own mixer channel
 * group: the mixer, the swing, the block procedure, the parameter listeners, a host layout with
 * the given number of auxiliary buses, and the output buffer of the last block.
 */
struct AudioPathRig
{
    static constexpr double sampleRate = 48000.0;

    /**
     * The master chain's settings in the rig: the filter open, the limiter without drive and with
     * a hard knee (so it leaves every level up to full scale alone) and the clipper at its highest
     * ceiling, where steady levels below full scale change least.
     */
    static constexpr float clipperCeilingDb = 12.0f;

    explicit AudioPathRig (int numAuxBuses = 16, int maxBlock = 512)
        : processor (numAuxBuses),
          maxBlockSize (maxBlock)
    {
    }

    /**
     * Where a steady level x below full scale settles at a bus output: on the clipper's curve
     * x / sqrt (1 + x² / cl²) (the limiter leaves it alone). The clipper's filters settle within
     * a few samples of a step.
     */
    [[nodiscard]] static float settled (float x)
    {
        const auto cl = quenz::dbGain (clipperCeilingDb);
        return x / std::sqrt (1.0f + x * x / (cl * cl));
    }

    void enableBus (int bus, bool enabled = true) { processor.getBus (false, bus)->enable (enabled); }
    void enableAllBuses() { processor.enableAllBuses(); }

    void prepare() { audioBlock.prepare (sampleRate, maxBlockSize); }

    dsp::VoiceMixerParams& channel (int voice) { return *channels[(std::size_t) voice]; }

    /** Queues a note-on for voice (note 60 + voice) at a position of the next rendered block. */
    void hit (int voice, int position = 0) { pendingMidi.addEvent (juce::MidiMessage::noteOn (1, 60 + voice, (juce::uint8) 100), position); }

    /** One block of n samples with the queued notes; the output stays in `output`. */
    juce::AudioBuffer<float>& render (int n, juce::AudioPlayHead* playHead = nullptr)
    {
        output.setSize (processor.getTotalNumOutputChannels(), n, false, false, true);
        midi.clear();
        midi.addEvents (pendingMidi, 0, -1, 0);
        pendingMidi.clear();
        audioBlock.process (output, midi, playHead);
        return output;
    }

    /** Renders blocks of n until at least totalSamples went by. */
    void renderFor (int totalSamples, int n = 512)
    {
        for (int done = 0; done < totalSamples; done += n)
            render (n);
    }

    /** Channel ch of bus in the last block: empty when the bus has no channels. */
    [[nodiscard]] std::vector<float> busChannel (int bus, int ch) const
    {
        if (ch >= processor.getChannelCountOfBus (false, bus))
            return {};
        const auto index = processor.getChannelIndexInProcessBlockBuffer (false, bus, ch);
        const auto* samples = output.getReadPointer (index);
        return { samples, samples + output.getNumSamples() };
    }

    /** The largest magnitude on both channels of bus in the last block (0 for a bus without channels). */
    [[nodiscard]] float busLevel (int bus) const
    {
        auto level = 0.0f;
        for (int ch = 0; ch < processor.getChannelCountOfBus (false, bus); ++ch)
            for (const auto x : busChannel (bus, ch))
                level = std::max (level, std::abs (x));
        return level;
    }

    [[nodiscard]] float outputLevel() const { return output.getMagnitude (0, output.getNumSamples()); }

    [[nodiscard]] std::array<dsp::DrumVoice*, numVoices> voiceList()
    {
        std::array<dsp::DrumVoice*, numVoices> list {};
        for (std::size_t i = 0; i < numVoices; ++i)
            list[i] = &voices[i];
        return list;
    }

    BusLayoutProcessor processor;
    int maxBlockSize;
    qlib::params::ParamHolder root;
    std::array<std::unique_ptr<dsp::VoiceMixerParams>, numVoices> channels = makeChannels (root);
    dsp::MixerParams mixerParams { root };
    SwingParams swing { root };
    std::unique_ptr<qlib::params::ChoiceParameter> velocityMode = std::make_unique<qlib::params::ChoiceParameter> (
        juce::ParameterID { "velocity_mode", 1 },
        "velocity_mode",
        juce::StringArray { "On", "Off" },
        1);
    std::unique_ptr<PercentParameter> velocityLowTrigger = std::make_unique<PercentParameter> (
        juce::ParameterID { "velocity_low_trigger", 1 },
        "velocity low trigger",
        0.0f);
    BlockSettings::PitchStates pitchStates { "voice_pitch_states", 0u };
    std::array<LevelVoice, numVoices> voices;
    bool wired = wire();

    qlib::core::ArenaAllocator voiceArena;
    std::array<std::int32_t, 16> stepMasks {};
    double voicesSampleRate = 0.0;
    std::atomic<bool> editorOpen { false };
    std::atomic<double> hostTempo { 120.0 };
    HumanizeContext humanize;
    MidiSwing midiSwing { swing };
    qlib::state::ParameterListeners listeners { root };
    dsp::Mixer mixer { processor, mixerParams, voiceList(), &listeners, editorOpen };
    AudioBlock audioBlock {
        hostTempo,
        humanize,
        midiSwing,
        VoiceBank { voiceList(), voiceArena, stepMasks, voicesSampleRate, [this] (double fs, int n) { prepareVoices (fs, n); } },
        mixer,
        BlockSettings { *velocityMode, *velocityLowTrigger, pitchStates },
    };

    juce::AudioBuffer<float> output;
    juce::MidiBuffer midi;
    juce::MidiBuffer pendingMidi;

private:
    static std::array<std::unique_ptr<dsp::VoiceMixerParams>, numVoices> makeChannels (qlib::params::ParamHolder& parent)
    {
        std::array<std::unique_ptr<dsp::VoiceMixerParams>, numVoices> made;
        for (std::size_t i = 0; i < numVoices; ++i)
        {
            char id[] = "v?_mixer_";
            char name[] = "voice ?";
            id[1] = name[6] = (char) ('a' + i);
            made[i] = std::make_unique<dsp::VoiceMixerParams> (parent, qlib::core::StringLiteral { id }, qlib::core::StringLiteral { name });
        }
        return made;
    }

    bool wire()
    {
        auto& master = mixerParams.masterEffects;
        master.limiter.driveOffset->setPlainValueExact (0.0f);
        master.limiter.knee->setPlainValueExact (0.0f);
        master.clipper.ceiling->setPlainValueExact (clipperCeilingDb);
        for (auto& c : channels)
            root.add (*c);
        root.add (mixerParams, swing);
        for (std::size_t i = 0; i < numVoices; ++i)
        {
            voices[i].index = (std::int32_t) i;
            voices[i].mixerParams = channels[i].get();
            voices[i].getTrigger().midiEnabled = true;
            voices[i].humanize = &humanize;
        }
        return true;
    }

    void prepareVoices (double fs, int n)
    {
        std::size_t largest = 0;
        for (auto& voice : voices)
            largest = std::max (largest, voice.prepare (fs, n));
        voiceArena.reset (largest + 64);
    }
};
} // namespace quenz::test
