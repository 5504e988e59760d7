#pragma once

#include "../Abi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace qlib::clap
{
/**
 * The processor's play head: the transport the host gave with the block being processed, or no
 * position when it gave none. Set and read on the audio thread only.
 */
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    /** Takes the block's transport (null when the host has none). */
    void setTransport (const clap_event_transport* transport) noexcept;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    /** The position a transport record describes. */
    static PositionInfo positionOf (const clap_event_transport& transport) noexcept;

private:
    juce::Optional<PositionInfo> position;
};
} // namespace qlib::clap
