/*
 * Counts, on a timer, the hits of each voice: every tick takes and clears each voice's triggered
 * flag, bumps its counter, then signals changed.
 */
#include "Trigger_Counters.h"

namespace quenz
{
Trigger_Counters::Trigger_Counters (const std::array<dsp::DrumVoice*, numVoices>& voiceList)
    : voices (&voiceList)
{
    timer.startTimer (intervalMilliseconds);
}

Trigger_Counters::~Trigger_Counters()
{
    shutDown();
    changed.disconnect_all();
}

void Trigger_Counters::timerCallback()
{
    // The exchange reads and clears the flag at once, so several hits between two ticks count as
    // one; null voices are skipped.
    for (std::size_t i = 0; i < voices->size(); ++i)
        if (auto* voice = (*voices)[i]; voice != nullptr && voice->triggered.exchange (false))
            ++counters[i];
    // Fires on every tick, whether or not any counter moved.
    changed();
}
} // namespace quenz
