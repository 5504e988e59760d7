/*
 * Builds the silent reverb in the mixer's arena and implements a voice's send, which smooths its
 * decibel level into a per-sample gain and adds the voice's channels times that gain into the
 * reverb's input bus. prepare must run before process, and snapLevel jumps the smoother straight
 * to the parameter's level.
 */
#include "SilentSendRack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <new>

namespace quenz::dsp
{
SilentSendEffectsRack::SilentSendEffectsRack (qlib::core::ArenaAllocator& objectArena, const ReverbParams& reverbParams)
    : reverb (objectArena.constructAligned<SilentReverbSend> (reverbAlignment, reverbParams))
{
    if (reverb == nullptr)
        throw std::bad_alloc();
}

SilentSendEffectsRack::~SilentSendEffectsRack()
{
    reverb->~SilentReverbSend();
}

UnfilteredVoiceSend::UnfilteredVoiceSend (const VoiceSendParams* sendParams, const SendEffectsParams& sendEffectsParams, SilentSendEffectsRack& sendRack)
    : params (sendParams), sendEffects (sendEffectsParams), rack (sendRack)
{
    // The floor is levelMinDb − 1, so the level readLevelDb gives without a send group maps to
    // gain 0.
    level.mappingFunction = [] (float decibels) { return juce::Decibels::decibelsToGain (decibels, VoiceSendParams::levelMinDb - 1.0f); };
    level.setRampLength (levelRampSeconds);
}

float UnfilteredVoiceSend::readLevelDb() const noexcept
{
    // Without a send group the level sits below the range: gain 0.
    return params != nullptr ? params->level->getHumanizedValue() : VoiceSendParams::levelMinDb - 1.0f;
}

void UnfilteredVoiceSend::prepare (double sampleRate, int maxBlockSize)
{
    level.setRampLength (levelRampSeconds);
    // Snapping right after preparing keeps the first block from ramping up from a stale value.
    level.prepare (sampleRate, maxBlockSize, true);
    snapLevel();
}

void UnfilteredVoiceSend::snapLevel() noexcept
{
    level.reset (level.mappingFunction (readLevelDb()));
}

void UnfilteredVoiceSend::process (qlib::core::ArenaAllocatorView arena, const qlib::dsp::BufferView<float>& block) noexcept
{
    auto& reverb = rack.getReverb();
    const auto& bus = reverb.inputBus;
    // Only the overlap of block and bus is touched; for example, a 512-sample block into a
    // 256-sample bus adds 256 samples.
    const auto numSamples = std::min (block.getNumSamples(), bus.getNumSamples());

    // The ramp's buffer comes from the caller's scratch memory, sized for this very block; when
    // it does not fit the level still moves on and the block gets its current value.
    level.process (readLevelDb(), numSamples, arena);
    const auto* gains = level.getSmoothedBuffer();

    const auto numChannels = std::min (block.getNumChannels(), bus.getNumChannels());
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* in = block.getReadPointer (ch);
        auto* out = bus.getWritePointer (ch);
        // Per-sample gains apply only while the level ramps and its buffer was obtained; otherwise
        // one constant gain scales the whole block.
        if (level.isSmoothing() && gains != nullptr)
            for (int n = 0; n < numSamples; ++n)
                out[n] += in[n] * gains[n];
        else
            juce::FloatVectorOperations::addWithMultiply (out, in, level.getCurrentValue(), numSamples);
    }
    // Raising the flag tells the mixer that this bus was fed during this block.
    reverb.active = true;
}
} // namespace quenz::dsp
