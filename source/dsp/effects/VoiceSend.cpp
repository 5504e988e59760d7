#include "VoiceSend.h"

#include <dsp/common/FastMath.h>

#include <algorithm>

namespace quenz::dsp
{
VoiceSend::VoiceSend (const VoiceSendParams* sendParams, const SendEffectsParams& sendEffectsParams, SendEffectsRack& sendRack)
    : params (sendParams), sendEffects (sendEffectsParams), rack (sendRack)
{
    level.mappingFunction = [] (float decibels) { return decibels > VoiceSendParams::levelMinDb ? dbGain (decibels) : 0.0f; };
    level.setRampLength (levelRampSeconds);
    lowCut.setQValue (filterQ);
    highCut.setQValue (filterQ);
}

float VoiceSend::readLevelDb() const noexcept
{
    return params != nullptr ? params->level->getHumanizedValue() : VoiceSendParams::levelMinDb;
}

std::uint64_t VoiceSend::prepare (double sampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    level.prepare (sampleRate, maxBlockSize, true);
    snapLevel();

    lowCut.setCutoffFrequency (sendEffects.lowCut->getHumanizedValue());
    lowCut.prepare ((float) sampleRate);
    highCut.setCutoffFrequency (sendEffects.highCut->getHumanizedValue());
    highCut.prepare ((float) sampleRate);

    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void VoiceSend::snapLevel() noexcept
{
    level.reset (level.mappingFunction (readLevelDb()));
}

void VoiceSend::process (qlib::core::ArenaAllocatorView arena, const qlib::dsp::BufferView<float>& block) noexcept
{
    if (block.isEmpty() || maxBlockSize == 0)
        return;

    const auto& bus = rack.getReverb().inputBus;
    for (int start = 0; start < block.getNumSamples(); start += maxBlockSize)
    {
        const auto frame = arena.createFrame();
        processPiece (arena, block.getSubView (start, maxBlockSize), bus.getSubView (start, maxBlockSize));
    }
}

void VoiceSend::processPiece (qlib::core::ArenaAllocatorView arena, const qlib::dsp::BufferView<float>& block, const qlib::dsp::BufferView<float>& bus) noexcept
{
    const auto n = block.getNumSamples();
    auto* left = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    auto* right = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    if (left == nullptr || right == nullptr)
        return;

    // A mono block sends the same copy on both sides.
    std::copy_n (block.getReadPointer (0), n, left);
    std::copy_n (block.getReadPointer (std::min (block.getNumChannels() - 1, 1)), n, right);

    // Cutoffs change at block edges; the tangent is only worked out again when they do.
    const auto lowCutHz = sendEffects.lowCut->getHumanizedValue();
    if (lowCutHz != lowCut.getCutoffFrequency())
        lowCut.setCutoffFrequency (lowCutHz);
    const auto highCutHz = sendEffects.highCut->getHumanizedValue();
    if (highCutHz != highCut.getCutoffFrequency())
        highCut.setCutoffFrequency (highCutHz);

    float* const copies[] { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        lowCut.process (copies[ch], n, ch);
        highCut.process (copies[ch], n, ch);
    }

    level.process (readLevelDb(), n);
    if (! (level.getCurrentValue() > 0.0f || level.isSmoothing()))
        return;

    auto& reverb = rack.getReverb();
    reverb.active = true;

    const auto* gains = level.getSmoothedBuffer();
    const auto numSamples = std::min (n, bus.getNumSamples());
    for (int ch = 0; ch < std::min (bus.getNumChannels(), 2); ++ch)
    {
        auto* out = bus.getWritePointer (ch);
        const auto* in = copies[ch];
        if (level.isSmoothing() && gains != nullptr)
            for (int i = 0; i < numSamples; ++i)
                out[i] += in[i] * gains[i];
        else
            for (int i = 0; i < numSamples; ++i)
                out[i] += in[i] * level.getCurrentValue();
    }
}
} // namespace quenz::dsp
