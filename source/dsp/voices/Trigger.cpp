#include "Trigger.h"

#include "DrumVoice.h"

#include <parameters/FloatParameterBase.h>
#include <parameters/blocks/VoiceTable.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenz::dsp
{
namespace
{
    /** A humanizer delay is capped far beyond any real block sequence, so it always fits an int. */
    constexpr float maxHumanizeDelaySamples = (float) (1 << 30);

    float currentValueOf (const FloatParameterBase* parameter) noexcept
    {
        return parameter != nullptr ? parameter->getHumanizedValue() : 0.0f;
    }

    /** Whole samples of delay: truncated, never negative, never beyond the cap (NaN counts as 0). */
    std::int32_t toDelaySamples (float delay) noexcept
    {
        if (! (delay > 0.0f))
            return 0;
        return (std::int32_t) std::min (delay, maxHumanizeDelaySamples);
    }
} // namespace

void BaseTrigger::updatePulseSamples() noexcept
{
    pulseSamples = (std::int32_t) (pulseMs * 0.001 * (double) sampleRate);
}

void BaseTrigger::notePulseStart (std::int32_t start) noexcept
{
    // Each slot starts at most once in a block, so there is always room.
    auto i = (std::size_t) pulseStartCount++;
    for (; i > 0 && pulseStarts[i - 1] > start; --i)
        pulseStarts[i] = pulseStarts[i - 1];
    pulseStarts[i] = start;
}

void BaseTrigger::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    updatePulseSamples();
    reset();
}

void BaseTrigger::reset()
{
    events.fill (TriggerEvent {});
}

float BaseTrigger::getLevelCurveExponent (int voiceIndex) noexcept
{
    if (const auto voice = voiceAt (voiceIndex))
        return getVoiceFacts (*voice).levelCurveExponent;
    return 0.5f;
}

TriggerEvent BaseTrigger::createEvent (int offset, int velocity, VelocitySettings settings, int voiceIndex)
{
    auto level = 1.0f;
    if (settings.mode == 1)
    {
        const auto k = getLevelCurveExponent (voiceIndex);
        const auto softest = std::pow (std::sqrt (std::max (settings.floor, 0.0f)), 2.0f * k);
        const auto top = std::sqrt (std::max (settings.ceiling, 0.0f));
        const auto v = (float) velocity / 127.0f;
        level = (top - softest) * (v * v) + softest;
    }
    return TriggerEvent { offset, pulseSamples, level, false };
}

void BaseTrigger::humanizeEvent (int offset, int velocity, HumanizeContext* humanize, VelocitySettings settings, int voiceIndex, DrumVoice& owner)
{
    auto& event = events[(std::size_t) (writeIndex % numSlots)];
    event = createEvent (offset, velocity, settings, voiceIndex);

    if (humanize != nullptr)
    {
        auto& context = *humanize;
        const auto amount = currentValueOf (context.params.humanize);

        // Delay: up to timeScale eighths of a beat, in samples. Hits are only ever delayed.
        const auto timeScale = currentValueOf (context.params.timeScale);
        const auto maxDelay = (float) ((1.0 / (context.getUsableTempo() / 60.0)) * 0.125 * (double) timeScale) * context.sampleRate;
        const auto u1 = context.nextUnitFloat();
        const auto delayed = (std::int64_t) event.offset + toDelaySamples (amount * u1 * maxDelay);
        event.offset = (std::int32_t) std::min<std::int64_t> (delayed, std::numeric_limits<std::int32_t>::max());

        const auto u2 = context.nextUnitFloat();
        event.level *= 1.0f + amount * currentValueOf (context.params.accentScale) * (u2 - 0.5f);

        // The stored value: the spread itself is not modulated or jittered.
        const auto paramsScale = context.params.paramsScale != nullptr ? context.params.paramsScale->get() : 0.0f;
        owner.humanizeParameters (paramsScale * 0.1f * amount);
    }

    writeIndex = (writeIndex + 1) % numSlots;
}

bool BaseTrigger::process (const qlib::dsp::BufferView<float>& block,
                           const juce::MidiBuffer& midi,
                           HumanizeContext* humanize,
                           const VelocitySettings& velocity,
                           int voiceIndex,
                           DrumVoice& owner)
{
    updatePulseSamples();
    firstPulseOffset = -1;
    earliestPulseOffset = -1;
    pulseStartCount = 0;

    // Looked at before it is taken: the exchange is a locked instruction, a load is not, and almost
    // every block has no pad hit waiting. A hit stored after the load waits for the next block.
    if (pendingHit.load (std::memory_order_relaxed) >= 0)
        if (const auto hit = pendingHit.exchange (-1); hit >= 0)
            humanizeEvent (0, hit, humanize, velocity, voiceIndex, owner);

    const auto voice = voiceAt (voiceIndex);
    if (midiEnabled && voice.has_value())
    {
        const auto upperNote = getVoiceFacts (*voice).upperNote;
        const auto lowerNote = getVoiceFacts (*voice).lowerNote;
        for (const auto event : midi)
        {
            if (event.numBytes < 3)
                continue;
            const auto* bytes = event.data;
            const auto isNoteOn = (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
            if (isNoteOn && (bytes[1] == upperNote || bytes[1] == lowerNote))
                humanizeEvent (event.samplePosition, bytes[2], humanize, velocity, voiceIndex, owner);
        }
    }

    const auto numSamples = block.getNumChannels() > 0 ? block.getNumSamples() : 0;
    auto* output = numSamples > 0 ? block.getWritePointer (0) : nullptr;
    auto anyOutput = false;

    for (std::size_t slot = 0; slot < events.size(); ++slot)
    {
        auto& event = events[slot];
        if (event.length <= 0)
        {
            writeIndex = slot;
            continue;
        }

        if (event.offset >= numSamples)
        {
            event.offset -= numSamples; // starts in a later block
            continue;
        }

        // Nothing is ever written before the start of the block.
        const auto start = std::max (event.offset, 0);
        if (firstPulseOffset == -1 && ! event.started)
            firstPulseOffset = start;
        if (! event.started)
            notePulseStart (start);

        const auto count = std::min (numSamples - start, event.length);
        for (int i = start; i < start + count; ++i)
            output[i] += event.level;

        event.started = true;
        event.length -= count;
        event.offset = 0;
        anyOutput = anyOutput || count > 0;
        if (event.length == 0)
            writeIndex = slot;
    }

    earliestPulseOffset = pulseStartCount > 0 ? pulseStarts[0] : -1;
    return anyOutput;
}
} // namespace quenz::dsp
