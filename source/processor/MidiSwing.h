#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenz
{
struct SwingParams;

/**
 * Swing re-timing of the incoming MIDI. Each event's place within its grid step (a quarter note
 * for "1/8", an eighth note for "1/16") is raised to the power 1 - 0.6 × swing_amount, which
 * only ever delays it, by less than one grid step. An event pushed past the end of its block is
 * carried into the following blocks until its position falls inside one.
 *
 * Events whose time cannot be placed on the grid pass through unchanged: those before the
 * start of the song (a host's pre-roll), and every event while the tempo is not a positive
 * finite number or before preparation.
 *
 * Carried events belong to the place in the song they were played at, so they are dropped
 * where the song does not continue from there: at preparation and reset, when the host's
 * position jumps backwards (a loop, a relocation) and when playback starts.
 *
 * Audio thread only, apart from prepare. Nothing allocates while the block's events fit the
 * room prepare reserves.
 */
class MidiSwing
{
public:
    /** Bytes of events each carry buffer has room for without allocating. */
    static constexpr std::size_t reservedBytes = 4096;

    /** Reads swing_amount and swing_rhythm of params, which must outlive this object. */
    explicit MidiSwing (const SwingParams& params);

    /** Stores the sample rate, reserves the carry buffers and drops the events carried. */
    void prepare (double newSampleRate);

    /** Drops the events carried (the processor's reset); allocates nothing. */
    void reset() noexcept;

    /**
     * Re-times the block's events in place. beatsPerSecond and ppq (quarter notes) are the
     * host's tempo and position at the start of the block, isPlaying whether its transport
     * runs. Carried events are dropped first when ppq lies before the previous block's or
     * playback has just started.
     */
    void process (juce::MidiBuffer& midi, int numSamples, double beatsPerSecond, double ppq, bool isPlaying);

    /** Events carried beyond the current block, at their positions counted from the next block's start. */
    [[nodiscard]] const juce::MidiBuffer& getPending() const noexcept { return pending; }

    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    const SwingParams& params;
    juce::MidiBuffer pending;
    juce::MidiBuffer next;
    double sampleRate = 0.0;
    /** The previous block's host position and transport state. */
    double lastPpq = 0.0;
    bool wasPlaying = false;
};
} // namespace quenz
