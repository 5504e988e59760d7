#pragma once

#include <cmath>

namespace quenz::dsp
{
/**
 * The one-pole follower the voices shape their envelopes with: it moves towards |x| with the
 * attack coefficient while below it and with the release coefficient while above it. Times are
 * in ms; the coefficients are made once per block and the state lives with the caller, so one
 * set serves many envelopes (the clap's hands).
 */
struct EnvelopeFollower
{
    float attack = 0.0f; // exp (-1 / (fs attack)): the share of the gap kept per sample while rising
    float release = 0.0f; // the same while falling

    [[nodiscard]] static EnvelopeFollower of (float attackMs, float releaseMs, float sampleRate) noexcept
    {
        return { std::exp (-1.0f / (sampleRate * attackMs * 0.001f)), std::exp (-1.0f / (sampleRate * releaseMs * 0.001f)) };
    }

    /** One step of the envelope e towards |x|; returns the new e. */
    float step (float& e, float x) const noexcept
    {
        const float target = std::abs (x);
        e = e + (target - e) * (1.0f - (e < target ? attack : release));
        return e;
    }
};
} // namespace quenz::dsp
