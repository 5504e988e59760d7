#include "MidiSwing.h"

#include <parameters/GlobalParams.h>

#include <cmath>
#include <limits>

namespace quenz
{
namespace
{
    constexpr float swingDepth = -0.6f;

    /**
     * Where an event at sample p lands: its time in grid steps x = (p / fs × bps + ppq) × m,
     * split into the whole steps k and the fraction f, becomes k + f^exponent. The result is
     * cut toward zero to a sample. Events that cannot be placed keep p.
     */
    int swungPosition (int p, double sampleRate, double beatsPerSecond, double ppq, double stepsPerBeat, double exponent) noexcept
    {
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
        // Swing only delays; the cut toward zero can at most land a sample early, never before the block.
        return position > 0.0 ? (int) position : 0;
    }
} // namespace

MidiSwing::MidiSwing (const SwingParams& swingParams)
    : params (swingParams)
{
}

void MidiSwing::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    pending.ensureSize (reservedBytes);
    next.ensureSize (reservedBytes);
    reset();
}

void MidiSwing::reset() noexcept
{
    // clear keeps the storage: the audio thread may call this.
    pending.clear();
    next.clear();
}

void MidiSwing::process (juce::MidiBuffer& midi, int numSamples, double beatsPerSecond, double ppq, bool isPlaying)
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
    {
        const auto position = swungPosition (event.samplePosition, sampleRate, beatsPerSecond, ppq, stepsPerBeat, exponent);
        pending.addEvent (event.data, event.numBytes, position);
    }

    midi.clear();

    for (const auto event : pending)
    {
        if (event.samplePosition < numSamples)
            midi.addEvent (event.data, event.numBytes, event.samplePosition);
        else
            next.addEvent (event.data, event.numBytes, event.samplePosition - numSamples);
    }

    pending.swapWith (next);
    next.clear();
}
} // namespace quenz
