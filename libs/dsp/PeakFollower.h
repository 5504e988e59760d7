#pragma once

#include <cmath>

namespace qlib::dsp
{
/**
 * The step of an attack/release envelope follower, e ← e + (x − e) (1 − c) with c = exp (−1 / n)
 * for a time constant of n samples, n the rise time while x lies above e and the fall time
 * otherwise. The caller keeps e (and rectifies x where it follows a level).
 *
 * The step is written as e c + x (1 − c), both candidates formed before the choice, so the
 * follower's own feedback path is one multiply and one add: in the effects that follow every
 * sample this path bounds the speed. 1 − c is formed from the rounded c, so that the two weights
 * add up to exactly 1 and a steady input is followed to its own level. The price is the rounding
 * of c next to 1: a time constant of n samples comes out within about n × 10⁻⁷ of its value
 * (0.4 % at 36000 samples, 750 ms at 48 kHz), which LevelDetector avoids at a longer feedback
 * path. Set once per block (two exps).
 */
struct PeakFollower
{
    float riseKeep = 0.0f, riseTake = 1.0f; // c and 1 − c while the input lies above the envelope
    float fallKeep = 0.0f, fallTake = 1.0f; // the same while it lies below

    PeakFollower() noexcept = default;

    /** Time constants in samples; a time of 0 (or below) makes the envelope jump to the input. */
    PeakFollower (float riseSamples, float fallSamples) noexcept
    {
        if (riseSamples > 0.0f)
        {
            riseKeep = std::exp (-1.0f / riseSamples);
            riseTake = 1.0f - riseKeep;
        }
        if (fallSamples > 0.0f)
        {
            fallKeep = std::exp (-1.0f / fallSamples);
            fallTake = 1.0f - fallKeep;
        }
    }

    /** The envelope after one more input sample. */
    [[nodiscard]] float step (float envelope, float input) const noexcept
    {
        const auto rising = envelope * riseKeep + input * riseTake;
        const auto falling = envelope * fallKeep + input * fallTake;
        return input > envelope ? rising : falling;
    }
};
} // namespace qlib::dsp
