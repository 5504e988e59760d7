#include "DrumVoices.h"

#include <plugin/Logger.h>

#include <algorithm>

namespace quenz::dsp
{
DrumVoices::DrumVoices (DrumVoicesParams& voiceParams, HumanizeContext* humanizeContext)
    : params (voiceParams)
{
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = *voices[i];
        voice.humanize = humanizeContext;
        voice.index = (std::int32_t) i;
        voice.getTrigger().midiEnabled = true;
        voice.peak.store (0.0f);
    }
    qlib::plugin::log ("Drum Voice Allocator: used {} out of {} bytes", objectArena.getBytesUsed(), objectArena.getTotalNumBytes());
}

std::size_t DrumVoices::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;

    std::size_t largest = 0;
    std::size_t held = 0;
    for (auto* voice : voices)
    {
        const auto bytes = voice->prepare (newSampleRate, maxBlockSize);
        largest = std::max (largest, bytes);
        held += voice->getLanesHeldBytes();
        qlib::plugin::log ("Voice {} needs arena bytes: {}", voice->getName(), bytes);
    }

    voiceArena.reset (largest + voiceArenaSlackBytes);
    // Every voice's block and what its chain holds of it while the lanes wait, the lanes' own
    // scratch, and above all that (from a 64-byte boundary) the room any one voice needs.
    lanesArena.reset (held + VoiceLanes::scratchBytes (maxBlockSize) + 64 + largest + voiceArenaSlackBytes);
    qlib::plugin::log ("Drum voices arena allocated: {}", voiceArena.getTotalNumBytes());
    return voiceArena.getTotalNumBytes();
}
} // namespace quenz::dsp
