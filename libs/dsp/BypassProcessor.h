#pragma once

#include "BufferView.h"

#include <core/ArenaAllocator.h>

namespace qlib::dsp
{
/**
 * Switches an effect on and off without clicks: the block in which the switch flips is
 * crossfaded linearly between the effect's old state and its new one.
 *
 * Around an effect's processing:
 *   if (! bypass.processBlockIn (block, on, arena)) return;   // off and was off: leave the block alone
 *   ... process block ...
 *   bypass.processBlockOut (block, on);
 * When the state flips, processBlockIn keeps a copy of the unprocessed block in the scratch
 * arena (the caller's frame gives it back); processBlockOut then fades over the block from
 * the old state to the new one, with the gain of sample i being start + i × (end − start) / n.
 * If the arena has no room for the copy the state simply flips at the block edge.
 */
template <typename SampleType>
class BypassProcessor
{
public:
    /** Sets the state the next block is compared against, with no crossfade (prepare, reset). */
    void setState (bool isOn) noexcept
    {
        previousOn = isOn;
        dryBlock = {};
    }

    [[nodiscard]] bool getState() const noexcept { return previousOn; }

    /** False when the effect is off and was off: the block needs no processing. */
    bool processBlockIn (const BufferView<SampleType>& block, bool isOn, core::ArenaAllocatorView arena) noexcept
    {
        dryBlock = {};
        if (! isOn && ! previousOn)
            return false;

        if (isOn != previousOn)
        {
            const auto numChannels = block.getNumChannels();
            const auto numSamples = block.getNumSamples();
            SampleType* channels[BufferView<SampleType>::maxNumChannels] {};
            for (int ch = 0; ch < numChannels; ++ch)
            {
                channels[ch] = arena.allocate<SampleType> ((size_t) numSamples, 16);
                if (channels[ch] == nullptr)
                    return true;
            }
            dryBlock = BufferView<SampleType> { channels, numChannels, numSamples };
            copyBuffer (dryBlock, block);
        }
        return true;
    }

    /** After processing: crossfades from the old state to the new one when the state flipped. */
    void processBlockOut (const BufferView<SampleType>& block, bool isOn) noexcept
    {
        if (isOn == previousOn)
            return;

        previousOn = isOn;
        if (dryBlock.getNumChannels() != block.getNumChannels() || dryBlock.getNumSamples() != block.getNumSamples())
            return;

        const auto numSamples = block.getNumSamples();
        if (numSamples == 0)
            return;
        const auto startWet = isOn ? SampleType (0) : SampleType (1);
        const auto increment = ((isOn ? SampleType (1) : SampleType (0)) - startWet) / (SampleType) numSamples;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* wet = block.getWritePointer (ch);
            const auto* dry = dryBlock.getReadPointer (ch);
            for (int n = 0; n < numSamples; ++n)
            {
                const auto gain = startWet + (SampleType) n * increment;
                wet[n] = wet[n] * gain + dry[n] * (SampleType (1) - gain);
            }
        }
        dryBlock = {};
    }

private:
    bool previousOn = false;
    BufferView<SampleType> dryBlock;
};
} // namespace qlib::dsp
