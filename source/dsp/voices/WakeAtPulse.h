#pragma once

#include <dsp/BufferView.h>

namespace quenz::dsp
{
/**
 * Where a voice that was asleep (idle or reset) starts rendering: at the first trigger pulse
 * sample of its block. Until a pulse comes it renders nothing at all.
 *
 * The samples before the pulse would come out silent anyway. Skipping them keeps the voice's
 * noise and circuits from running ahead by however much of the block lay before the hit, so a
 * hit sounds the same to the bit whatever the block size; and a voice that was reset stays in
 * its reset state (the frame's settle blocks, which carry no pulse, leave it untouched), so its
 * next hit sounds like a fresh voice's.
 */
class WakeAtPulse
{
public:
    /** From now on the voice waits for a pulse. */
    void sleep() noexcept { asleep = true; }

    /** The part of block to render, whose channel 0 holds the trigger pulses: all of it while
        awake; while asleep, from the first pulse sample on (which wakes the voice), or nothing. */
    [[nodiscard]] qlib::dsp::BufferView<float> renderedPart (const qlib::dsp::BufferView<float>& block) noexcept
    {
        if (! asleep || block.isEmpty())
            return block;

        const float* pulses = block.getReadPointer (0);
        const int n = block.getNumSamples();
        int start = 0;
        while (start < n && pulses[start] == 0.0f)
            ++start;
        asleep = start == n;
        return block.getSubView (start, n - start);
    }

    [[nodiscard]] bool isAsleep() const noexcept { return asleep; }

private:
    bool asleep = true;
};
} // namespace quenz::dsp
