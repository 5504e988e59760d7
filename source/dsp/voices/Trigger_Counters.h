#pragma once

#include "DrumVoice.h"

#include <parameters/blocks/VoiceIndex.h>
#include <plugin/GuardedTimer.h>
#include <signals/Signals.h>

#include <array>
#include <cstdint>

namespace quenz
{
/**
 * Counts, per voice, the 33 ms ticks in which the voice was triggered, and emits `changed` after
 * every tick (the editor's pads flash from the counters). Message thread only, except shutDown;
 * the counters only grow.
 */
class Trigger_Counters
{
public:
    static constexpr int intervalMilliseconds = 33;

    /** Counts the voices of the list (in voice index order), which must outlive this object. Starts the timer. */
    explicit Trigger_Counters (const std::array<dsp::DrumVoice*, numVoices>& voiceList);
    ~Trigger_Counters();

    Trigger_Counters (const Trigger_Counters&) = delete;
    Trigger_Counters& operator= (const Trigger_Counters&) = delete;

    /** One tick: takes every voice's triggered flag, counts the set ones, then emits `changed` once. */
    void timerCallback();

    [[nodiscard]] int getTimerInterval() const noexcept { return timer.getTimerInterval(); }

    /** Stops the ticks for good, waiting for one that is running; any thread (teardown). */
    void shutDown() noexcept { timer.shutDown(); }

    std::array<std::uint64_t, numVoices> counters {};
    qlib::signals::signal<void()> changed;

private:
    const std::array<dsp::DrumVoice*, numVoices>* voices;
    qlib::plugin::GuardedTimer timer { [this] { timerCallback(); } };
};
} // namespace quenz
