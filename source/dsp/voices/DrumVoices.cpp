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
    std::array<std::size_t, numVoices> needs {};
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        auto* voice = voices[i];
        const auto bytes = voice->prepare (newSampleRate, maxBlockSize);
        needs[i] = bytes;
        largest = std::max (largest, bytes);
        held += voice->getLanesHeldBytes();
        qlib::plugin::log ("Voice {} needs arena bytes: {}", voice->getName(), bytes);
    }

    voiceArena.reset (largest + voiceArenaSlackBytes);
    // Every voice's block and what its chain holds of it while the lanes wait, the lanes' own
    // scratch, and above all that (from a 64-byte boundary) the room any one voice, or a pair's
    // two models at once, needs.
    auto largestAtOnce = largest;
    for (const auto& pair : modelPairs)
        largestAtOnce = std::max (largestAtOnce, needs[(std::size_t) pair.first->index] + needs[(std::size_t) pair.second->index]);
    lanesArena.reset (held + VoiceLanes::scratchBytes (maxBlockSize) + 64 + largestAtOnce + voiceArenaSlackBytes);
    qlib::plugin::log ("Drum voices arena allocated: {}", voiceArena.getTotalNumBytes());
    return voiceArena.getTotalNumBytes();
}
} // namespace quenz::dsp
