/*
 * Turns the transport record the host sends with a block into the JUCE position the processor
 * reads through its play head: setTransport stores the converted position or clears it, and
 * positionOf fills only the fields whose flags the host set, leaving the others unset.
 */
#include "TransportPlayHead.h"

namespace qlib::clap
{
void TransportPlayHead::setTransport (const clap_event_transport* transport) noexcept
{
    // Clearing on null keeps a previous block's position from being reported for a block without
    // transport.
    if (transport == nullptr)
        position = juce::nullopt;
    else
        position = positionOf (*transport);
}

juce::AudioPlayHead::PositionInfo TransportPlayHead::positionOf (const clap_event_transport& transport) noexcept
{
    // CLAP times are fixed-point integers, so 2 × CLAP_BEATTIME_FACTOR becomes 2.0 beats.
    constexpr auto beats = [] (clap_beattime t) { return (double) t / (double) CLAP_BEATTIME_FACTOR; };
    constexpr auto seconds = [] (clap_sectime t) { return (double) t / (double) CLAP_SECTIME_FACTOR; };

    PositionInfo info;
    const auto flags = transport.flags;
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        info.setBpm (transport.tempo);
    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        info.setPpqPosition (beats (transport.song_pos_beats));
        info.setPpqPositionOfLastBarStart (beats (transport.bar_start));
        info.setBarCount (transport.bar_number);
        // Loop points are in beats, so they are set only with the beats timeline, while the
        // looping state below follows the flag alone.
        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { beats (transport.loop_start_beats), beats (transport.loop_end_beats) });
    }
    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
        info.setTimeInSeconds (seconds (transport.song_pos_seconds));
    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { transport.tsig_num, transport.tsig_denom });
    // These three states are always set, false when their flag is absent.
    info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}
} // namespace qlib::clap
