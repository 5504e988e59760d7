#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenz
{
struct SwingParams;

/**
 * Swing re-timing of the incoming MIDI. Each event's place within its grid step (a quarter note
 * for "1/8", an eighth note for "1/16") is raised to the power 1 - 0.6 × swing_amount, which
 * only ever delays it, by less than one grid step: no event comes out before the sample it came
 * in at, and with no swing every event keeps its sample. An event pushed past the end of its
 * block is carried into the following blocks until its position falls inside one.
 *
 * Events whose time cannot be placed on the grid pass through unchanged: those before the
 * start of the song (a host's pre-roll), and every event while the tempo is not a positive
 * finite number or before preparation.
 *
 * Carried events belong to the place in the song they were played at, so they are dropped
 * where the song does not continue from there: at preparation and reset, when the host's
 * position jumps backwards (a loop, a relocation) and when playback starts.
 *
 * Audio thread only, apart from prepare, and it never allocates there: its three buffers (the
 * events carried, those carried on past this block, and this block's) keep to the room prepare
 * reserves. In a flood that carries more than that room holds, the events that do not fit any
 * more are dropped; a host cannot be relied on to send fewer in a block, and the events wait
 * up to a whole grid step, which spans many blocks at low tempos.
 */
class MidiSwing
{
public:
    /** Bytes of events each buffer holds: about 1,800 note events, far beyond any playing. */
    static constexpr std::size_t reservedBytes = 16384;

    /** Reads swing_amount and swing_rhythm of params, which must outlive this object. */
    explicit MidiSwing (const SwingParams& params);

    /** Stores the sample rate, reserves the buffers and drops the events carried. */
    void prepare (double newSampleRate);

    /** Drops the events carried (the processor's reset); allocates nothing. */
    void reset() noexcept;

    /**
     * Re-times the block's events and returns those that fall inside this block, the events
     * carried into it first, at their new positions (valid until the next call; midi is left
     * as it is). beatsPerSecond and ppq (quarter notes) are the host's tempo and position at
     * the start of the block, isPlaying whether its transport runs. Carried events are dropped
     * first when ppq lies before the previous block's or playback has just started.
     */
    const juce::MidiBuffer& process (const juce::MidiBuffer& midi, int numSamples, double beatsPerSecond, double ppq, bool isPlaying);

    /** Events carried beyond the current block, at their positions counted from the next block's start. */
    [[nodiscard]] const juce::MidiBuffer& getPending() const noexcept { return pending; }

    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    const SwingParams& params;
    juce::MidiBuffer pending;
    juce::MidiBuffer next;
    /** The block's re-timed events: never the host's buffer, whose room is the host's. */
    juce::MidiBuffer ready;
    double sampleRate = 0.0;
    /** The previous block's host position and transport state. */
    double lastPpq = 0.0;
    bool wasPlaying = false;
};
} // namespace quenz
