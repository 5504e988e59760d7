#include "DrumVoices.h"

#include "parameters/DrumVoicesParams.h"

#include <plugin/Logger.h>

#include <algorithm>

namespace quenz::dsp
{
namespace
{
    /** Each voice's mixer channel, in voice index order. */
    std::array<VoiceMixerParams*, numVoices> mixerChannelsOf (DrumVoicesParams& p)
    {
        return { &p.kickA.mixerParams, &p.kickB.mixerParams, &p.snareA.mixerParams, &p.snareB.mixerParams,
                 &p.hatA.mixerParams, &p.hatB.mixerParams, &p.hatOpen.mixerParams, &p.tomLow.mixerParams,
                 &p.tomHigh.mixerParams, &p.clap.mixerParams, &p.rim.mixerParams, &p.congaLow.mixerParams,
                 &p.congaHigh.mixerParams, &p.ride.mixerParams, &p.tonal.mixerParams, &p.cowbell.mixerParams,
                 &p.block.mixerParams, &p.crash.mixerParams };
    }
} // namespace

DrumVoices::DrumVoices (HumanizeContext* humanizeContext, DrumVoicesParams* params)
{
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = *voices[i];
        if (params != nullptr)
            voice.mixerParams = mixerChannelsOf (*params)[i];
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
    for (auto* voice : voices)
    {
        const auto bytes = voice->prepare (newSampleRate, maxBlockSize);
        largest = std::max (largest, bytes);
        qlib::plugin::log ("Voice {} needs arena bytes: {}", voice->getName(), bytes);
    }

    voiceArena.reset (largest + voiceArenaSlackBytes);
    qlib::plugin::log ("Drum voices arena allocated: {}", voiceArena.getTotalNumBytes());
    return voiceArena.getTotalNumBytes();
}
} // namespace quenz::dsp
