#pragma once

#include "BufferView.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace qlib::dsp
{
/** How a level detector chooses between its attack and its release. */
enum class LevelDetectorBallistics
{
    /** Attack while the rectified input lies above the level, release otherwise. */
    peak,
    /** Attack while the level rose on the previous sample (the level starts rising after a
        reset); the input is used as it is, not rectified. A detector fed with positive pulses
        behaves like peak, except that a fall is noticed one sample later. */
    trend,
};

/**
 * An attack/release level detector (envelope follower), one state per channel:
 *     e ← e + (x − e) (1 − c),  c = exp (−1 / (fs × t)),
 * with t the attack time while the detector attacks and the release time otherwise. The step
 * response from 0 is therefore 1 − exp (−n / (fs × t)): it reaches 1 − 1/e after one attack time.
 * A time of zero (or below) gives c = 0: the level jumps to the input, as a peak limiter's
 * instant attack needs.
 *
 * Set the times once per block (each set is one exp), then process.
 */
template <typename T, int numChannels = 1, LevelDetectorBallistics ballistics = LevelDetectorBallistics::peak>
class LevelDetector
{
public:
    static constexpr int maxNumChannels = numChannels;

    LevelDetector() noexcept { reset(); }

    /** Stores the sample rate, recomputes both coefficients and clears the levels. */
    void prepare (T newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        setAttackTime (attackMs);
        setReleaseTime (releaseMs);
        reset();
    }

    /** Clears the level of every channel (and, for trend ballistics, marks it rising). */
    void reset() noexcept
    {
        level.fill (T (0));
        rising.fill (true);
    }

    /** Attack time in milliseconds. */
    void setAttackTime (T milliseconds) noexcept
    {
        attackMs = milliseconds;
        attackGain = gainFor (milliseconds);
    }

    /** Release time in milliseconds. */
    void setReleaseTime (T milliseconds) noexcept
    {
        releaseMs = milliseconds;
        releaseGain = gainFor (milliseconds);
    }

    [[nodiscard]] T getAttackTime() const noexcept { return attackMs; }
    [[nodiscard]] T getReleaseTime() const noexcept { return releaseMs; }
    [[nodiscard]] T getLevel (int channel = 0) const noexcept { return level[(size_t) channel]; }

    /** Sets a channel's level, as when a caller restarts the detector from a known value. */
    void setLevel (T newLevel, int channel = 0) noexcept
    {
        level[(size_t) channel] = newLevel;
        rising[(size_t) channel] = true;
    }

    /** One input sample; returns the new level. */
    [[nodiscard]] T processSample (T x, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return step (x, level[(size_t) channel], rising[(size_t) channel]);
    }

    /** Replaces numSamples samples of one channel by their level. */
    void process (T* samples, int numSamples, int channel = 0) noexcept { process (samples, samples, numSamples, channel); }

    /** Writes the level of each input sample of one channel into output (which may be input). */
    void process (const T* input, T* output, int numSamples, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        auto e = level[(size_t) channel];
        bool up = rising[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            output[n] = step (input[n], e, up);
        level[(size_t) channel] = e;
        rising[(size_t) channel] = up;
    }

    /** The gains and one channel's state as locals, for a loop that runs several recursions side
        by side; endRun hands the state back. */
    struct Run
    {
        T attackGain, releaseGain;
        T e;
        bool up;

        /** One input sample; returns the new level. */
        T processSample (T x) noexcept { return stepWith (attackGain, releaseGain, x, e, up); }
    };

    [[nodiscard]] Run beginRun (int channel = 0) const noexcept { return { attackGain, releaseGain, level[(size_t) channel], rising[(size_t) channel] }; }

    void endRun (const Run& run, int channel = 0) noexcept
    {
        level[(size_t) channel] = run.e;
        rising[(size_t) channel] = run.up;
    }

    /** Replaces every channel of block (up to numChannels) by its level. */
    void process (const BufferView<T>& block) noexcept
    {
        for (int ch = 0; ch < std::min (block.getNumChannels(), numChannels); ++ch)
            process (block.getWritePointer (ch), block.getNumSamples(), ch);
    }

private:
    /** 1 − exp (−1 / (fs t)): the share of the distance to the input covered in one sample.
        Written as −expm1: for long times at high rates exp is within a few ulps of 1, and
        1 − exp in single precision would lose most of the digits (0.2 % of a 300 ms release at
        96 kHz, some 50 samples). */
    T gainFor (T milliseconds) const noexcept
    {
        if (! (milliseconds > T (0)))
            return T (1);
        return -std::expm1 (T (-1) / (sampleRate * milliseconds * T (0.001)));
    }

    T step (T x, T& e, bool& up) const noexcept { return stepWith (attackGain, releaseGain, x, e, up); }

    static T stepWith (T attack, T release, T x, T& e, bool& up) noexcept
    {
        if constexpr (ballistics == LevelDetectorBallistics::peak)
        {
            const T magnitude = std::abs (x);
            e += (magnitude - e) * (e < magnitude ? attack : release);
            return e;
        }
        else
        {
            const T next = e + (x - e) * (up ? attack : release);
            up = next > e;
            e = next;
            return e;
        }
    }

    std::array<T, (size_t) numChannels> level {}; // the detector's output per channel
    std::array<bool, (size_t) numChannels> rising {}; // trend ballistics: the level rose last sample
    T attackGain = T (1); // 1 − attack coefficient
    T releaseGain = T (1); // 1 − release coefficient
    T attackMs = T (0);
    T releaseMs = T (0);
    T sampleRate = T (44100);
};
} // namespace qlib::dsp
