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
 * Coefficients of a second-order section, normalised to a0 = 1:
 * H(z) = (b0 + b1 z⁻¹ + b2 z⁻²) / (1 + a1 z⁻¹ + a2 z⁻²).
 *
 * The designs are bilinear transforms of analogue prototypes in q = s / ωc, pre-warped at the
 * design frequency fc: q = (1 / t) (1 − z⁻¹) / (1 + z⁻¹) with t = tan (π fc / fs), so the digital
 * response at fc is the prototype's at q = j and at fs / 2 the prototype's at infinity. Every
 * design limits fc to 0.49 fs, Q to at least 0.001 and linear gains to ±100 dB.
 */
template <typename T>
struct SecondOrderCoefficients
{
    T b0 = T (1);
    T b1 = T (0);
    T b2 = T (0);
    T a1 = T (0);
    T a2 = T (0);

    /** Polynomial coefficients in q, highest power first: { q², q, 1 }. */
    using Polynomial = std::array<T, 3>;

    /** The bilinear transform, pre-warped at fc, of numerator (q) / denominator (q). */
    [[nodiscard]] static SecondOrderCoefficients fromPrototype (const Polynomial& numerator, const Polynomial& denominator, T fc, T sampleRate) noexcept
    {
        const T t = prewarpedTan (fc, sampleRate);
        const T tt = t * t;
        // Multiplying through by t² (1 + z⁻¹)²: each term p q^m becomes p t^(2−m) (1 − z⁻¹)^m (1 + z⁻¹)^(2−m).
        const auto expand = [t, tt] (const Polynomial& p) {
            return std::array<T, 3> { p[0] + p[1] * t + p[2] * tt, T (2) * (p[2] * tt - p[0]), p[0] - p[1] * t + p[2] * tt };
        };
        const auto b = expand (numerator);
        const auto a = expand (denominator);
        const T w = T (1) / a[0];
        return { b[0] * w, b[1] * w, b[2] * w, a[1] * w, a[2] * w };
    }

    /** 1 / (q² + q / Q + 1). */
    [[nodiscard]] static SecondOrderCoefficients lowpass (T fc, T q, T sampleRate) noexcept
    {
        return fromPrototype ({ T (0), T (0), T (1) }, damped (q), fc, sampleRate);
    }

    /** q² / (q² + q / Q + 1). */
    [[nodiscard]] static SecondOrderCoefficients highpass (T fc, T q, T sampleRate) noexcept
    {
        return fromPrototype ({ T (1), T (0), T (0) }, damped (q), fc, sampleRate);
    }

    /** (q / Q) / (q² + q / Q + 1): unity at the centre frequency. */
    [[nodiscard]] static SecondOrderCoefficients bandpass (T fc, T q, T sampleRate) noexcept
    {
        return fromPrototype ({ T (0), T (1) / limitQ (q), T (0) }, damped (q), fc, sampleRate);
    }

    /** (q² + 1) / (q² + q / Q + 1). */
    [[nodiscard]] static SecondOrderCoefficients notch (T fc, T q, T sampleRate) noexcept
    {
        return fromPrototype ({ T (1), T (0), T (1) }, damped (q), fc, sampleRate);
    }

    /** (q² − q / Q + 1) / (q² + q / Q + 1): unity gain, phase −π at fc. */
    [[nodiscard]] static SecondOrderCoefficients allpass (T fc, T q, T sampleRate) noexcept
    {
        return fromPrototype ({ T (1), -T (1) / limitQ (q), T (1) }, damped (q), fc, sampleRate);
    }

    /**
     * A bell of linear gain G at fc, unity far from it: for a boost (q² + G q / Q + 1) /
     * (q² + q / Q + 1), for a cut (q² + q / Q + 1) / (q² + q / (G Q) + 1), so a cut mirrors the
     * boost of 1 / G exactly.
     */
    [[nodiscard]] static SecondOrderCoefficients peaking (T fc, T q, T gain, T sampleRate) noexcept
    {
        const T g = limitGain (gain);
        const T k = T (1) / limitQ (q);
        if (g >= T (1))
            return fromPrototype ({ T (1), g * k, T (1) }, { T (1), k, T (1) }, fc, sampleRate);
        return fromPrototype ({ T (1), k, T (1) }, { T (1), k / g, T (1) }, fc, sampleRate);
    }

    /** Low shelf of linear gain G below fc, unity above; A = √G:
        A (q² + √A q / Q + A) / (A q² + √A q / Q + 1), gain √G at fc. */
    [[nodiscard]] static SecondOrderCoefficients lowShelf (T fc, T q, T gain, T sampleRate) noexcept
    {
        const T a = std::sqrt (limitGain (gain));
        const T m = std::sqrt (a) / limitQ (q);
        return fromPrototype ({ a, a * m, a * a }, { a, m, T (1) }, fc, sampleRate);
    }

    /** High shelf of linear gain G above fc, unity below; A = √G:
        A (A q² + √A q / Q + 1) / (q² + √A q / Q + A), gain √G at fc. */
    [[nodiscard]] static SecondOrderCoefficients highShelf (T fc, T q, T gain, T sampleRate) noexcept
    {
        const T a = std::sqrt (limitGain (gain));
        const T m = std::sqrt (a) / limitQ (q);
        return fromPrototype ({ a * a, a * m, a }, { T (1), m, a }, fc, sampleRate);
    }

private:
    static Polynomial damped (T q) noexcept { return { T (1), T (1) / limitQ (q), T (1) }; }
};

/**
 * One step of a second-order section in transposed direct form II with states s1 and s2; returns
 * y. The coefficients are a SecondOrderCoefficients<T> or any struct with the same members: with
 * GCC vectors for T (and the coefficients) sections run side by side, one per lane, each lane
 * stepping as the scalar section does.
 */
template <typename Coefficients, typename T>
[[nodiscard]] inline T processSecondOrderSample (const Coefficients& c, T x, T& s1, T& s2) noexcept
{
    const T y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}

/**
 * A second-order section in transposed direct form II (y = b0 x + z1; z1 = b1 x − a1 y + z2;
 * z2 = b2 x − a2 y), with two states per channel. Set the coefficients once per block, then
 * process; while a smoother ramps, processVarying takes the coefficients of every sample from a
 * design function.
 */
template <typename T, int numChannels = 1>
class SecondOrderSection
{
public:
    using Coefficients = SecondOrderCoefficients<T>;
    static constexpr int maxNumChannels = numChannels;

    void setCoefficients (const Coefficients& newCoefficients) noexcept { coefficients = newCoefficients; }
    [[nodiscard]] const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** Clears the states of every channel. */
    void reset() noexcept
    {
        z1.fill (T (0));
        z2.fill (T (0));
    }

    [[nodiscard]] T processSample (T x, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return step (coefficients, x, z1[(size_t) channel], z2[(size_t) channel]);
    }

    /** Filters numSamples samples of one channel in place. */
    void process (T* samples, int numSamples, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        const auto c = coefficients;
        auto s1 = z1[(size_t) channel];
        auto s2 = z2[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            samples[n] = step (c, samples[n], s1, s2);
        z1[(size_t) channel] = s1;
        z2[(size_t) channel] = s2;
    }

    /** Filters every channel of block (up to numChannels) in place. */
    void process (const BufferView<T>& block) noexcept
    {
        for (int ch = 0; ch < std::min (block.getNumChannels(), numChannels); ++ch)
            process (block.getWritePointer (ch), block.getNumSamples(), ch);
    }

    /** The coefficients and one channel's states as locals, for a loop that runs several filters
        side by side (their per-sample chains then overlap); endRun hands the states back. */
    struct Run
    {
        Coefficients c;
        T s1, s2;

        T processSample (T x) noexcept { return step (c, x, s1, s2); }
    };

    [[nodiscard]] Run beginRun (int channel = 0) const noexcept { return { coefficients, z1[(size_t) channel], z2[(size_t) channel] }; }

    void endRun (const Run& run, int channel = 0) noexcept
    {
        z1[(size_t) channel] = run.s1;
        z2[(size_t) channel] = run.s2;
    }

    /** Filters one channel in place with coefficientsAt (n) as sample n's coefficients (a design
        from smoothed buffers); the section keeps the last sample's. */
    template <typename CoefficientsAt>
    void processVarying (T* samples, int numSamples, int channel, CoefficientsAt&& coefficientsAt) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        if (numSamples <= 0)
            return;
        auto s1 = z1[(size_t) channel];
        auto s2 = z2[(size_t) channel];
        for (int n = 0; n < numSamples - 1; ++n)
            samples[n] = step (coefficientsAt (n), samples[n], s1, s2);
        coefficients = coefficientsAt (numSamples - 1);
        samples[numSamples - 1] = step (coefficients, samples[numSamples - 1], s1, s2);
        z1[(size_t) channel] = s1;
        z2[(size_t) channel] = s2;
    }

    /**
     * Filters numSamples samples of one channel in place through sections in series, first to
     * last, each sample through all of them before the next: the sections' feedback loops then
     * run side by side, where section after section each would wait on its own. The arithmetic
     * is that of process() on each section in turn.
     */
    template <std::size_t numSections>
    static void processInSeries (const std::array<SecondOrderSection*, numSections>& sections, T* samples, int numSamples, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        std::array<Coefficients, numSections> c;
        std::array<T, numSections> s1, s2;
        for (std::size_t k = 0; k < numSections; ++k)
        {
            c[k] = sections[k]->coefficients;
            s1[k] = sections[k]->z1[(size_t) channel];
            s2[k] = sections[k]->z2[(size_t) channel];
        }
        for (int n = 0; n < numSamples; ++n)
        {
            auto y = samples[n];
            for (std::size_t k = 0; k < numSections; ++k)
                y = step (c[k], y, s1[k], s2[k]);
            samples[n] = y;
        }
        for (std::size_t k = 0; k < numSections; ++k)
        {
            sections[k]->z1[(size_t) channel] = s1[k];
            sections[k]->z2[(size_t) channel] = s2[k];
        }
    }

private:
    static T step (const Coefficients& c, T x, T& s1, T& s2) noexcept { return processSecondOrderSample (c, x, s1, s2); }

    Coefficients coefficients;
    std::array<T, (size_t) numChannels> z1 {}; // first delayed value of the transposed form, per channel
    std::array<T, (size_t) numChannels> z2 {}; // second delayed value, per channel
};
} // namespace qlib::dsp
