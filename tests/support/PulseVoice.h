#pragma once

#include <dsp/voices/DrumVoice.h>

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
} // namespace quenz::test
