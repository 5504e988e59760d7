#pragma once

// Renders a drum voice the way the processor drives it: MIDI at sample positions, the owner's
// velocity settings, the block size and sample rate, the effect chain on or off, parameters set
// through the host's interface. Every voice test and the standard voice checks render through it.

#include "AllocationGuard.h"

#include <core/ArenaAllocator.h>
#include <core/ChainedArenaAllocator.h>
#include <dsp/voices/DrumVoice.h>
#include <parameters/FloatParameterKinds.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace quenz::test
{
/** A MIDI message at a sample position of a whole rendering. */
struct Hit
{
    int sample;
    juce::MidiMessage message;

    Hit (int position, int note, int velocity = 100, int channel = 1)
        : sample (position),
          message (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity))
    {
    }
    Hit (int position, juce::MidiMessage m)
        : sample (position),
          message (std::move (m))
    {
    }
};

/** How a rig prepares its voice and what it writes into it as the voice's owner. */
struct RigSettings
{
    int voiceIndex = 0; // the slot: which notes the trigger answers, which velocity curve it uses
    double sampleRate = 48000.0;
    int maxBlockSize = 512;
    std::int32_t velocityMode = 2; // as the editor's copies: every hit at level 1
    float minLevel = 0.25f;
    float maxLevel = 1.0f;
    bool runEffects = true; // the effect chain on
    bool forbidAllocation = false; // every process call under an AllocationGuard
};

/** Where a rig's voice lives: the voice object, and the effect chain its constructor (or clone) places. */
struct VoiceArenas
{
    qlib::core::ChainedArenaAllocator objects { 4096 };
    qlib::core::ArenaAllocator chains { 108000 }; // as big as the processor's drum-voice objects arena
};

/** Builds a fresh voice of a model in the given arenas (constructed there, or cloned from a prototype). */
template <typename VoiceType = dsp::DrumVoice>
using VoiceFactory = std::function<VoiceType*(VoiceArenas&)>;

/** One plain value for a parameter, set through the normalised interface a host uses. */
struct ParameterSetting
{
    juce::RangedAudioParameter* parameter;
    float plainValue;
};

/** Sets each parameter to its plain value (limited to its range), as a host or the editor does. */
inline void applySettings (const std::vector<ParameterSetting>& settings)
{
    for (const auto& [parameter, value] : settings)
        parameter->setValue (parameter->convertTo0to1 (value));
}

/**
 * A voice with MIDI enabled, prepared, with a scratch arena sized the way the processor sizes
 * it, rendering block by block. The settings are written into the voice once, before it is
 * prepared; a test may change the voice's owner-written fields afterwards.
 */
template <typename VoiceType = dsp::DrumVoice>
class VoiceRig
{
public:
    explicit VoiceRig (VoiceFactory<VoiceType> factory, const RigSettings& rigSettings = {})
        : settings (rigSettings),
          made (madeOrThrow (factory (arenas))),
          voice (*made)
    {
        voice.index = settings.voiceIndex;
        voice.getTrigger().midiEnabled = true;
        voice.velocityMode = settings.velocityMode;
        voice.minLevel = settings.minLevel;
        voice.maxLevel = settings.maxLevel;
        prepare (settings.sampleRate, settings.maxBlockSize);
    }

    explicit VoiceRig (const RigSettings& rigSettings = {})
        requires std::is_default_constructible_v<VoiceType>
        : VoiceRig ([] (VoiceArenas& a) { return a.objects.construct<VoiceType>(); }, rigSettings)
    {
    }

    ~VoiceRig() { voice.~VoiceType(); }

    VoiceRig (const VoiceRig&) = delete;
    VoiceRig& operator= (const VoiceRig&) = delete;

    /** Prepares the voice again and sizes the scratch arena from its report, plus the processor's 64 bytes. */
    void prepare (double sampleRate, int maxBlockSize)
    {
        settings.sampleRate = sampleRate;
        settings.maxBlockSize = maxBlockSize;
        arena.reset (voice.prepare (sampleRate, maxBlockSize) + 64);
    }

    /** One block with the given MIDI; returns the voice's output samples. */
    std::vector<float> block (int numSamples, const juce::MidiBuffer& midi = {}, int barStep = 0, std::optional<bool> runEffects = {})
    {
        {
            std::optional<AllocationGuard> guard;
            if (settings.forbidAllocation)
                guard.emplace();
            voice.process (lastReport, midi, numSamples, barStep, arena, runEffects.value_or (settings.runEffects));
        }

        // A block the frame found bad comes out silent, with the voice settled: its count of
        // samples since turning active is back at 0 although the block was rendered.
        if (numSamples > 0 && lastReport.sounding && voice.activeSamples == 0)
            ++numRejectedBlocks;
        ++numBlocks;

        const auto output = voice.buffer;
        if (output.getNumChannels() == 0)
            return {};
        return { output.getReadPointer (0), output.getReadPointer (0) + output.getNumSamples() };
    }

    /** Renders totalSamples in blocks of blockSize, with hits at absolute sample positions. */
    std::vector<float> render (int totalSamples, int blockSize, const std::vector<Hit>& hits = {})
    {
        return renderBlocks (totalSamples, blockSize, hits, false);
    }

    /**
     * As render, but stops at the end of the first block in which the voice is idle once every
     * hit has been passed on: a quiet voice's render ends early. isIdle() tells which way it ended.
     */
    std::vector<float> renderUntilIdle (int maxSamples, int blockSize, const std::vector<Hit>& hits = {})
    {
        return renderBlocks (maxSamples, blockSize, hits, true);
    }

    /** Whether the last block found the voice idle (it rendered nothing and reported no sound). */
    [[nodiscard]] bool isIdle() const noexcept { return ! lastReport.sounding; }

    /** The number of samples a duration covers at the rig's rate. */
    [[nodiscard]] int samples (double seconds) const noexcept { return (int) (seconds * settings.sampleRate); }

    RigSettings settings;
    VoiceArenas arenas;

private:
    VoiceType* made;

public:
    VoiceType& voice;
    qlib::core::ArenaAllocator arena; // the scratch arena every block starts from empty
    dsp::StepReport lastReport;
    int numBlocks = 0;
    int numRejectedBlocks = 0; // blocks the frame output as silence because they went bad

private:
    /** A factory over a model whose clone is missing gives null: a clear failure, not a crash. */
    static VoiceType* madeOrThrow (VoiceType* voice)
    {
        if (voice == nullptr)
            throw std::runtime_error ("the voice factory made no voice");
        return voice;
    }

    std::vector<float> renderBlocks (int totalSamples, int blockSize, const std::vector<Hit>& hits, bool stopWhenIdle)
    {
        auto lastHit = -1;
        for (const auto& hit : hits)
            lastHit = std::max (lastHit, hit.sample);

        std::vector<float> output;
        output.reserve ((std::size_t) std::max (totalSamples, 0));
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, totalSamples - start);
            juce::MidiBuffer midi;
            for (const auto& hit : hits)
                if (hit.sample >= start && hit.sample < start + n)
                    midi.addEvent (hit.message, hit.sample - start);
            const auto samples = block (n, midi);
            output.insert (output.end(), samples.begin(), samples.end());
            if (stopWhenIdle && start + n > lastHit && isIdle())
                break;
        }
        return output;
    }
};

inline std::unique_ptr<PercentParameter> makePercent (const char* id, float value)
{
    return std::make_unique<PercentParameter> (juce::ParameterID { id, 1 }, id, value);
}
} // namespace quenz::test
