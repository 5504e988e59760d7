#pragma once

#include "BufferView.h"
#include "FilterDesign.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace qlib::dsp
{
/** Which output of the state-variable section a filter delivers. */
enum class StateVariableFilterType
{
    lowpass, ///< 1 / (q² + k q + 1), q = s / ωc
    bandpass, ///< q / (q² + k q + 1): peak gain Q at the cutoff
    highpass, ///< q² / (q² + k q + 1)
    allpass, ///< (q² − k q + 1) / (q² + k q + 1)
};

/**
 * Coefficients of the topology-preserving (trapezoidal) state-variable section: g = tan (π fc /
 * fs), k = 1 / Q, a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2 and ka = (g + k) a1. They are
 * shared by every channel, and by every section of a cascade tuned alike.
 */
template <typename T>
struct StateVariableCoefficients
{
    T g = T (0);
    T k = T (1.4142135);
    T a1 = T (1);
    T a2 = T (0);
    T a3 = T (0);
    T ka = T (1.4142135);

    /** The section for cutoff (limited to 0.49 fs) and q (at least 0.001) at sampleRate. */
    [[nodiscard]] static StateVariableCoefficients design (T cutoff, T q, T sampleRate) noexcept
    {
        return fromPrewarped (prewarpedTan (cutoff, sampleRate), q);
    }

    /**
     * The section for a pre-warped cutoff g (prewarpedTan of the cutoff) and q (at least 0.001):
     * cascades of sections on one cutoff evaluate the tangent once for all of them.
     */
    [[nodiscard]] static StateVariableCoefficients fromPrewarped (T g, T q) noexcept
    {
        StateVariableCoefficients c;
        c.g = g;
        c.k = T (1) / limitQ (q);
        c.a1 = T (1) / (T (1) + c.g * (c.g + c.k));
        c.a2 = c.g * c.a1;
        c.a3 = c.g * c.a2;
        c.ka = (c.g + c.k) * c.a1;
        return c;
    }
};

/**
 * One step of the state-variable section with integrator states s1 and s2; returns the output of
 * the given type. Exposed so that owners of many sections (a cascade with states of its own) run
 * the same arithmetic. The coefficients are a StateVariableCoefficients<T> or any struct with
 * the same members: with GCC vectors for T (and the coefficients) sections run side by side, one
 * per lane, each lane stepping as the scalar section does.
 */
template <StateVariableFilterType type, typename Coefficients, typename T>
[[nodiscard]] inline T processStateVariableSample (const Coefficients& c, T x, T& s1, T& s2) noexcept
{
    const T u = x - s2;
    const T band = c.a1 * s1 + c.a2 * u;
    const T low = s2 + c.a2 * s1 + c.a3 * u;
    const T high = c.a1 * u - c.ka * s1;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;

    if constexpr (type == StateVariableFilterType::lowpass)
        return low;
    else if constexpr (type == StateVariableFilterType::bandpass)
        return band;
    else if constexpr (type == StateVariableFilterType::highpass)
        return high;
    else
        return high - c.k * band + low;
}

/**
 * A second-order state-variable filter in topology-preserving form (trapezoidal integrators),
 * with its integrator states kept per channel.
 *
 * Set the cutoff and Q (each set recomputes the coefficients once; set both together with
 * setParameters), then process blocks. While a smoother ramps, processVarying takes a buffer of
 * per-sample cutoffs (and Qs), recomputes the coefficients for every sample and leaves the
 * filter set to the last sample's values.
 *
 * Until prepared: 44100 Hz, cutoff 1000 Hz, Q 0.70710677.
 */
template <typename T, StateVariableFilterType type, int numChannels = 1>
class StateVariableFilter
{
public:
    using Coefficients = StateVariableCoefficients<T>;
    static constexpr int maxNumChannels = numChannels;

    StateVariableFilter() noexcept { update(); }

    /** Stores the sample rate, clears the states and recomputes the coefficients. */
    void prepare (T newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    /** Clears the integrator states of every channel. */
    void reset() noexcept
    {
        s1.fill (T (0));
        s2.fill (T (0));
    }

    void setCutoffFrequency (T newCutoff) noexcept
    {
        cutoff = newCutoff;
        update();
    }

    void setQValue (T newQ) noexcept
    {
        q = newQ;
        update();
    }

    void setParameters (T newCutoff, T newQ) noexcept
    {
        cutoff = newCutoff;
        q = newQ;
        update();
    }

    [[nodiscard]] T getCutoffFrequency() const noexcept { return cutoff; }
    [[nodiscard]] T getQValue() const noexcept { return q; }
    [[nodiscard]] T getSampleRate() const noexcept { return sampleRate; }
    [[nodiscard]] const Coefficients& getCoefficients() const noexcept { return coefficients; }

    /** One channel's integrator states. */
    struct State
    {
        T s1, s2;
    };

    /**
     * The states of a channel, for owners that run the section's arithmetic in a loop of their own
     * (processStateVariableSample with getCoefficients) and then hand them back with setState.
     */
    [[nodiscard]] State getState (int channel = 0) const noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return { s1[(size_t) channel], s2[(size_t) channel] };
    }

    void setState (T newS1, T newS2, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        s1[(size_t) channel] = newS1;
        s2[(size_t) channel] = newS2;
    }

    [[nodiscard]] T processSample (T x, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return processStateVariableSample<type> (coefficients, x, s1[(size_t) channel], s2[(size_t) channel]);
    }

    /** Filters numSamples samples of one channel in place. */
    void process (T* samples, int numSamples, int channel = 0) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        const auto c = coefficients;
        auto z1 = s1[(size_t) channel];
        auto z2 = s2[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            samples[n] = processStateVariableSample<type> (c, samples[n], z1, z2);
        s1[(size_t) channel] = z1;
        s2[(size_t) channel] = z2;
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

        T processSample (T x) noexcept { return processStateVariableSample<type> (c, x, s1, s2); }
    };

    [[nodiscard]] Run beginRun (int channel = 0) const noexcept { return { coefficients, s1[(size_t) channel], s2[(size_t) channel] }; }

    void endRun (const Run& run, int channel = 0) noexcept
    {
        s1[(size_t) channel] = run.s1;
        s2[(size_t) channel] = run.s2;
    }

    /** Filters one channel in place with the cutoff of each sample taken from cutoffs (a
        smoother's buffer); Q stays. The filter keeps the last sample's cutoff. */
    void processVarying (T* samples, int numSamples, int channel, const T* cutoffs) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        if (numSamples <= 0)
            return;
        auto& z1 = s1[(size_t) channel];
        auto& z2 = s2[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            samples[n] = processStateVariableSample<type> (Coefficients::design (cutoffs[n], q, sampleRate), samples[n], z1, z2);
        setCutoffFrequency (cutoffs[numSamples - 1]);
    }

    /** The same with a Q for each sample as well. */
    void processVarying (T* samples, int numSamples, int channel, const T* cutoffs, const T* qValues) noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        if (numSamples <= 0)
            return;
        auto& z1 = s1[(size_t) channel];
        auto& z2 = s2[(size_t) channel];
        for (int n = 0; n < numSamples; ++n)
            samples[n] = processStateVariableSample<type> (Coefficients::design (cutoffs[n], qValues[n], sampleRate), samples[n], z1, z2);
        setParameters (cutoffs[numSamples - 1], qValues[numSamples - 1]);
    }

private:
    void update() noexcept { coefficients = Coefficients::design (cutoff, q, sampleRate); }

    std::array<T, (size_t) numChannels> s1 {}; // first integrator (band-pass) state per channel
    std::array<T, (size_t) numChannels> s2 {}; // second integrator (low-pass) state per channel
    Coefficients coefficients;
    T cutoff = T (1000);
    T q = T (0.70710677);
    T sampleRate = T (44100);
};
} // namespace qlib::dsp
