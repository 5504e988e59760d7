#pragma once

#include <dsp/voices/DrumVoice.h>
#include <parameters/FloatParameterKinds.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace quenz::test
{
/**
 * The frame's own model: the trigger pulses pass through unchanged (scaled by gain), so a test
 * sees exactly what the trigger and the block procedure do. Counts the model hooks and can be
 * told to output a bad sample.
 */
class PulseVoice : public dsp::DrumVoice
{
public:
    [[nodiscard]] std::string_view getName() const override { return "pulse"; }

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        ++numProcessVoiceCalls;
        auto* samples = block.getWritePointer (0);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            tail = samples[i] * gain + tail * decay;
            samples[i] = tail;
        }
        if (badSampleAt >= 0 && badSampleAt < block.getNumSamples())
        {
            samples[badSampleAt] = badValue;
            if (! alwaysBad)
                badSampleAt = -1;
        }
    }

    void softReset() override { ++numSoftResets; }
    void reset() override
    {
        ++numResets;
        tail = 0.0f;
    }
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override { ++numIdleRefreshes; }
    std::size_t prepareVoice (double, int maxBlockSize) override { return bytesPerSample * (std::size_t) maxBlockSize; }

    [[nodiscard]] MainParameters getMainParameters() const override { return mainParameters; }

    float gain = 1.0f;
    float decay = 0.0f; // > 0: each pulse rings on, tail × decay per sample
    float tail = 0.0f;
    int badSampleAt = -1;
    bool alwaysBad = false;
    float badValue = 0.0f;
    std::size_t bytesPerSample = 0;
    MainParameters mainParameters {};

    int numProcessVoiceCalls = 0;
    int numSoftResets = 0;
    int numResets = 0;
    int numIdleRefreshes = 0;
};

/** A MIDI message at a sample position of a whole rendering. */
struct Hit
{
    int sample;
    juce::MidiMessage message;

    Hit (int position, int note, int velocity = 100, int channel = 1)
        : sample (position), message (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity))
    {
    }
    Hit (int position, juce::MidiMessage m) : sample (position), message (std::move (m)) {}
};

/** A voice with MIDI enabled, a DSP arena sized the way the processor sizes it, and block rendering. */
template <typename VoiceType = PulseVoice>
struct VoiceRig
{
    explicit VoiceRig (int voiceIndex = 0, double sampleRate = 48000.0, int maxBlock = 512)
        : maxBlockSize (maxBlock)
    {
        voice.index = voiceIndex;
        voice.getTrigger().midiEnabled = true;
        voice.velocityMode = 2;
        voice.minLevel = 0.25f;
        voice.maxLevel = 1.0f;
        arena.reset (voice.prepare (sampleRate, maxBlockSize) + 64);
    }

    /** One block with the given MIDI; returns the voice's output samples. */
    std::vector<float> block (int numSamples, const juce::MidiBuffer& midi = {}, int barStep = 0, bool runEffects = true)
    {
        voice.process (lastReport, midi, numSamples, barStep, arena, runEffects);
        const auto output = voice.buffer;
        if (output.getNumChannels() == 0)
            return {};
        return { output.getReadPointer (0), output.getReadPointer (0) + output.getNumSamples() };
    }

    /** Renders totalSamples in blocks of blockSize, with hits at absolute sample positions. */
    std::vector<float> render (int totalSamples, int blockSize, const std::vector<Hit>& hits = {})
    {
        std::vector<float> output;
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, totalSamples - start);
            juce::MidiBuffer midi;
            for (const auto& hit : hits)
                if (hit.sample >= start && hit.sample < start + n)
                    midi.addEvent (hit.message, hit.sample - start);
            const auto samples = block (n, midi);
            output.insert (output.end(), samples.begin(), samples.end());
        }
        return output;
    }

    VoiceType voice;
    int maxBlockSize;
    qlib::core::ArenaAllocator arena;
    dsp::StepReport lastReport;
};

inline std::unique_ptr<PercentParameter> makePercent (const char* id, float value)
{
    auto parameter = std::make_unique<PercentParameter> (juce::ParameterID { id, 1 }, id, value);
    return parameter;
}
} // namespace quenz::test
