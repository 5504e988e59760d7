#pragma once

#include <dsp/LevelDetector.h>

#include <algorithm>

namespace quenz::dsp
{
/**
 * The hats' envelope: a level follower fed with the trigger pulses, raised to a power. The
 * follower attacks while its level rose on the previous sample and releases otherwise, so a
 * pulse charges it with the attack time and its end lets it fall with the release (decay) time;
 * the power turns that exponential fall into a steeper, more percussive one (4 for the closed
 * hats, 6 for the open one) without touching the peak.
 *
 * Without pulses the level stays at 0, and so does the envelope: a hat sounds only when hit,
 * whatever its oscillators do.
 *
 * The pulses are limited to 1 on the way in, as the envelope circuit saturates at one full
 * pulse: the trigger adds the pulses of hits that coincide (both notes of a voice at once), and
 * a level of 2 raised to the fourth power would make such a hit 16 times (24 dB) louder than a
 * full one, enough to take hat a past the output check at the loud ends of its controls.
 */
template <int Exponent>
class HatEnvelope
{
public:
    static_assert (Exponent >= 1);
    using Follower = qlib::dsp::LevelDetector<float, 1, qlib::dsp::LevelDetectorBallistics::trend>;

    /** Stores the sample rate and restarts from 0. */
    void prepare (float sampleRate) noexcept { follower.prepare (sampleRate); }

    /** Restarts from 0, rising. */
    void reset() noexcept { follower.reset(); }

    void setTimes (float attackMs, float releaseMs) noexcept
    {
        if (attackMs != follower.getAttackTime())
            follower.setAttackTime (attackMs);
        if (releaseMs != follower.getReleaseTime())
            follower.setReleaseTime (releaseMs);
    }

    /** The follower's state in locals, for a voice that runs the envelope beside its circuits. */
    struct Run
    {
        typename Follower::Run follower;

        /** The envelope for one pulse sample. */
        float processSample (float pulse) noexcept
        {
            const float y = follower.processSample (std::min (pulse, 1.0f));
            float e = y;
            for (int k = 1; k < Exponent; ++k)
                e *= y;
            return e;
        }
    };

    [[nodiscard]] Run beginRun() const noexcept { return { follower.beginRun() }; }
    void endRun (const Run& run) noexcept { follower.endRun (run.follower); }

    /** Replaces the pulses of n samples by the envelope. */
    void process (float* samples, int n) noexcept
    {
        auto run = beginRun();
        for (int i = 0; i < n; ++i)
            samples[i] = run.processSample (samples[i]);
        endRun (run);
    }

    [[nodiscard]] float getLevel() const noexcept { return follower.getLevel(); }

private:
    Follower follower;
};
} // namespace quenz::dsp
