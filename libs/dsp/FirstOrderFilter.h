#pragma once

#include "BufferView.h"
#include "FilterDesign.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace qlib::dsp
{
/**
 * Coefficients of a first-order section, normalised to a0 = 1: H(z) = (b0 + b1 z⁻¹) / (1 + a1 z⁻¹).
 *
 * The designs are bilinear transforms of analogue prototypes in q = s / ωc, pre-warped at ωc:
 * q = (1 / t) (1 − z⁻¹) / (1 + z⁻¹) with t = tan (π fc / fs), so the digital response at fc is the
 * prototype's at q = j. Every design limits fc to 0.49 fs; a cutoff of 0 stays finite (t = 0).
 */
template <typename T>
struct FirstOrderCoefficients
{
    T b0 = T (1);
    T b1 = T (0);
    T a1 = T (0);

    /** Low-pass 1 / (1 + q): unity at DC, −3 dB at fc, zero at fs / 2. */
    [[nodiscard]] static FirstOrderCoefficients lowpass (T cutoff, T sampleRate) noexcept
    {
        const T t = prewarpedTan (cutoff, sampleRate);
        const T w = T (1) / (T (1) + t);
        return { t * w, t * w, (t - T (1)) * w };
    }

    /** High-pass q / (1 + q): zero at DC, −3 dB at fc, unity at fs / 2. */
    [[nodiscard]] static FirstOrderCoefficients highpass (T cutoff, T sampleRate) noexcept
    {
        const T t = prewarpedTan (cutoff, sampleRate);
        const T w = T (1) / (T (1) + t);
        return { w, -w, (t - T (1)) * w };
    }

    /**
     * Shelf with gain lowGain at DC and highGain at fs / 2, pivoting about fc: the prototype
     * (√(H L) q + L) / (q / r + 1) with r = √(H / L), whose pole and zero lie geometrically
     * symmetric about the pivot, where the gain is √(H L). Equal gains give a plain gain. Gains
     * are limited to ±100 dB.
     */
    [[nodiscard]] static FirstOrderCoefficients shelf (T lowGain, T highGain, T cutoff, T sampleRate) noexcept
    {
        return shelfFromPrewarped (lowGain, highGain, prewarpedTan (cutoff, sampleRate));
    }

    /**
     * The same shelf for a pre-warped pivot t = prewarpedTan (cutoff, sampleRate): owners of many
     * shelves on one pivot evaluate the tangent once for all of them.
     */
    [[nodiscard]] static FirstOrderCoefficients shelfFromPrewarped (T lowGain, T highGain, T t) noexcept
    {
        const T low = limitGain (lowGain);
        const T high = limitGain (highGain);
        if (low == high)
            return { low, T (0), T (0) };

        const T rt = std::sqrt (high / low) * t;
        const T w = T (1) / (T (1) + rt);
        return { (high + low * rt) * w, (low * rt - high) * w, (rt - T (1)) * w };
    }
};

/**
 * A first-order filter in transposed direct form II (y = b0 x + z; z = b1 x − a1 y), with one
 * state per channel. Set the coefficients once per block, then process; while a smoother ramps,
 * processVarying takes the coefficients of every sample from a design function.
 */
template <typename T, int numChannels = 1>
class FirstOrderFilter
{
public:
    using Coefficients = FirstOrderCoefficients<T>;
    static constexpr int maxNumChannels = numChannels;

    void setCoefficients (const Coefficients& newCoefficients) noexcept { coefficients = newCoefficients; }
    [[nodiscard]] const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** Clears the state of every channel. */
    void reset() noexcept { state.fill (T (0)); }

    [[nodiscard]] T getState (int channel = 0) const noexcept { return state[(size_t) channel]; }

    [[nodiscard]] T processSample (T x, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return step (coefficients, x, state[(size_t) channel]);
    }

    /** Filters numSamples samples of one channel in place. */
    void process (T* samples, int numSamples, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        const auto c = coefficients;
        auto z = state[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            samples[n] = step (c, samples[n], z);
        state[(size_t) channel] = z;
    }

    /** Filters every channel of block (up to numChannels) in place. */
    void process (const BufferView<T>& block) noexcept
    {
        for (int ch = 0; ch < std::min (block.getNumChannels(), numChannels); ++ch)
            process (block.getWritePointer (ch), block.getNumSamples(), ch);
    }

    /** The coefficients and one channel's state as locals, for a loop that runs several filters
        side by side (their per-sample chains then overlap); endRun hands the state back. */
    struct Run
    {
        Coefficients c;
        T z;

        T processSample (T x) noexcept { return step (c, x, z); }
    };

    [[nodiscard]] Run beginRun (int channel = 0) const noexcept { return { coefficients, state[(size_t) channel] }; }
    void endRun (const Run& run, int channel = 0) noexcept { state[(size_t) channel] = run.z; }

    /** Filters one channel in place with coefficientsAt (n) as sample n's coefficients (a design
        from smoothed buffers); the filter keeps the last sample's. */
    template <typename CoefficientsAt>
    void processVarying (T* samples, int numSamples, int channel, CoefficientsAt&& coefficientsAt) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        if (numSamples <= 0)
            return;
        auto z = state[(size_t) channel];
        for (int n = 0; n < numSamples - 1; ++n)
            samples[n] = step (coefficientsAt (n), samples[n], z);
        coefficients = coefficientsAt (numSamples - 1);
        samples[numSamples - 1] = step (coefficients, samples[numSamples - 1], z);
        state[(size_t) channel] = z;
    }

private:
    static T step (const Coefficients& c, T x, T& z) noexcept
    {
        const T y = c.b0 * x + z;
        z = c.b1 * x - c.a1 * y;
        return y;
    }

    Coefficients coefficients;
    std::array<T, (size_t) numChannels> state {}; // the transposed form's one delayed value per channel
};
} // namespace qlib::dsp
