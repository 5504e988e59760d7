#include "MidiSwing.h"

#include <parameters/GlobalParams.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quenz
{
namespace
{
    constexpr float swingDepth = -0.6f;

    /**
     * Where an event at sample p lands: its time in grid steps x = (p / fs × bps + ppq) × m,
     * split into the whole steps k and the fraction f, becomes k + f^exponent. The result is
     * cut toward zero to a sample, and never lies before p. Events that cannot be placed, and
     * every event while there is no swing, keep p.
     */
    int swungPosition (int p, double sampleRate, double beatsPerSecond, double ppq, double stepsPerBeat, double exponent) noexcept
    {
        // Without swing an event plays at the sample the host sent. The trip to grid steps and
        // back rounds, and cut toward zero a result a hair below p would land a sample early.
        if (exponent == 1.0)
            return p;
        if (! (sampleRate > 0.0 && beatsPerSecond > 0.0) || ! std::isfinite (beatsPerSecond) || ! std::isfinite (ppq))
            return p;

        const auto x = ((double) p / sampleRate * beatsPerSecond + ppq) * stepsPerBeat;
        // Before the start of the song the fraction would be negative, and a negative number
        // raised to a fractional power has no value.
        if (! (x >= 0.0) || ! std::isfinite (x))
            return p;

        const auto k = std::trunc (x);
        const auto f = x - k;
        const auto swung = std::pow (f, exponent);
        const auto position = ((swung + k) / stepsPerBeat - ppq) / beatsPerSecond * sampleRate;

        if (! (position < (double) std::numeric_limits<int>::max()))
            return p;
        // Swing only delays (f^exponent is at least f); where the round trip's rounding, cut
        // toward zero, would come back a sample before p, the event keeps p.
        return std::max (p, position > 0.0 ? (int) position : 0);
    }

    /** Adds the event when the buffer keeps within its reserved room, else drops it. */
    void addWithinRoom (juce::MidiBuffer& buffer, const juce::MidiMessageMetadata& event, int position) noexcept
    {
        // Each event takes its position and its length besides its bytes.
        constexpr auto eventHeader = sizeof (std::int32_t) + sizeof (std::uint16_t);
        if ((std::size_t) buffer.data.size() + eventHeader + (std::size_t) event.numBytes <= MidiSwing::reservedBytes)
            buffer.addEvent (event.data, event.numBytes, position);
    }
} // namespace

MidiSwing::MidiSwing (const SwingParams& swingParams)
    : params (swingParams)
{
}

void MidiSwing::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto* buffer : { &pending, &next, &ready })
        buffer->ensureSize (reservedBytes);
    reset();
}

void MidiSwing::reset() noexcept
{
    // clear keeps the storage: the audio thread may call this.
    pending.clear();
    next.clear();
    ready.clear();
}

const juce::MidiBuffer& MidiSwing::process (const juce::MidiBuffer& midi, int numSamples, double beatsPerSecond, double ppq, bool isPlaying)
{
    // A note carried from before a loop jump or a restart would fire at a place in the song
    // it was never played at.
    if (ppq < lastPpq || (isPlaying && ! wasPlaying))
        reset();
    lastPpq = ppq;
    wasPlaying = isPlaying;

    const auto amount = params.swing_amount->getHumanizedValue();
    const auto stepsPerBeat = params.swing_rhythm->getIndex() == 1 ? 2.0 : 1.0;
    const auto exponent = (double) (1.0f + amount * swingDepth);

    for (const auto event : midi)
        addWithinRoom (pending, event, swungPosition (event.samplePosition, sampleRate, beatsPerSecond, ppq, stepsPerBeat, exponent));

    // Both take a part of pending, so both keep within the room.
    ready.clear();
    for (const auto event : pending)
    {
        if (event.samplePosition < numSamples)
            ready.addEvent (event.data, event.numBytes, event.samplePosition);
        else
            next.addEvent (event.data, event.numBytes, event.samplePosition - numSamples);
    }

    pending.swapWith (next);
    next.clear();
    return ready;
}
} // namespace quenz
