#pragma once

#include <dsp/voices/VoiceModel.h>

namespace quenz::test
{
/** What a PulseVoice is built over: only the main parameters it hands the humanizer. */
struct PulseParams
{
    MainParameters main {};
};

/**
 * The frame's own model: the trigger pulses pass through unchanged (scaled by gain), so a test
 * sees exactly what the trigger and the block procedure do. Counts the model hooks and can be
 * told to output a bad sample. It sits in the kick a slot.
 */
class PulseVoice : public dsp::VoiceModel<Voice::Kick_A, PulseVoice, PulseParams>
{
public:
    using VoiceModel::VoiceModel;

    /** Over parameters without main parameters. */
    PulseVoice()
        : VoiceModel (noParameters)
    {
    }

    static MainParameters mainParametersOf (const PulseParams& p) { return p.main; }

    std::size_t prepareVoice (double, int maxBlockSize) override { return bytesPerSample * (std::size_t) maxBlockSize; }

    void reset() override
    {
        ++numResets;
        tail = 0.0f;
    }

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

    void idleRefresh (int, qlib::core::ArenaAllocatorView) override { ++numIdleRefreshes; }

    void softReset() override { ++numSoftResets; }

    float gain = 1.0f;
    float decay = 0.0f; // > 0: each pulse rings on, tail × decay per sample
    float tail = 0.0f;
    int badSampleAt = -1;
    bool alwaysBad = false;
    float badValue = 0.0f;
    std::size_t bytesPerSample = 0;

    int numProcessVoiceCalls = 0;
    int numSoftResets = 0;
    int numResets = 0;
    int numIdleRefreshes = 0;

private:
    static inline PulseParams noParameters;
};
} // namespace quenz::test
