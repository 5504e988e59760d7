#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace qlib::dsp
{
/**
 * A single-channel delay line that reads between stored samples by linear interpolation.
 *
 * It owns no memory: prepare hands it its storage (from an arena or a member array), which must
 * outlive it. A storage of L samples holds delays from 0 to L − 2 samples; storageSizeFor gives L
 * for a largest delay. Delays are limited to that range, so no read ever leaves the storage.
 *
 * Per sample the line stores the input, then reads: a delay of 0 returns the sample just stored,
 * a delay of d the one stored d samples earlier, and a fractional delay d + f (0 ≤ f < 1) returns
 * (1 − f) x[n − d] + f x[n − d − 1]. Set the delay once per block; a modulated delay passes one
 * delay per sample to processVarying instead.
 */
template <typename T>
class DelayLine
{
public:
    /** Samples of storage needed for delays up to maxDelaySamples. */
    [[nodiscard]] static constexpr std::size_t storageSizeFor (int maxDelaySamples) noexcept
    {
        return (std::size_t) std::max (maxDelaySamples, 0) + 2;
    }

    /** Takes storage as the line's memory and clears it; the delay is kept within the new range. */
    void prepare (std::span<T> newStorage) noexcept
    {
        storage = newStorage;
        maxDelay = storage.size() >= 2 ? (int) storage.size() - 2 : 0;
        reset();
        setDelay (delay);
    }

    /** Clears the stored samples. */
    void reset() noexcept
    {
        std::fill (storage.begin(), storage.end(), T (0));
        writeIndex = 0;
    }

    /** The largest delay the storage allows, in samples. */
    [[nodiscard]] int getMaximumDelay() const noexcept { return maxDelay; }

    /** Delay in samples, limited to [0, getMaximumDelay()]. */
    void setDelay (T newDelay) noexcept
    {
        delay = limitDelay (newDelay);
        delayInteger = (int) delay;
        delayFraction = delay - (T) delayInteger;
    }

    [[nodiscard]] T getDelay() const noexcept { return delay; }

    /** Stores x, then returns the sample at the set delay. */
    [[nodiscard]] T processSample (T x) noexcept
    {
        if (storage.size() < 2)
            return x;
        push (x);
        return read (delayInteger, delayFraction);
    }

    /** Replaces numSamples samples, in place, by the line's output at the set delay. */
    void process (T* samples, int numSamples) noexcept
    {
        for (int n = 0; n < numSamples; ++n)
            samples[n] = processSample (samples[n]);
    }

    /** The same with a delay for each sample (a smoother's buffer), each limited like setDelay;
        the line keeps the last sample's delay. */
    void processVarying (T* samples, int numSamples, const T* delays) noexcept
    {
        if (numSamples <= 0)
            return;
        if (storage.size() < 2)
        {
            setDelay (delays[numSamples - 1]);
            return;
        }
        for (int n = 0; n < numSamples; ++n)
        {
            const T d = limitDelay (delays[n]);
            const int whole = (int) d;
            push (samples[n]);
            samples[n] = read (whole, d - (T) whole);
        }
        setDelay (delays[numSamples - 1]);
    }

private:
    T limitDelay (T d) const noexcept
    {
        if (! (d > T (0)))
            return T (0);
        return std::min (d, (T) maxDelay);
    }

    void push (T x) noexcept
    {
        // The write position counts down, so the sample stored k samples ago sits k places above it.
        writeIndex = writeIndex == 0 ? storage.size() - 1 : writeIndex - 1;
        storage[writeIndex] = x;
    }

    /** The sample stored `whole` pushes ago and the one before it, weighted by fraction. With
        whole ≤ L − 2 both are among the L samples the storage holds, and one wrap keeps both
        indices inside it. */
    T read (int whole, T fraction) const noexcept
    {
        const auto size = storage.size();
        auto newer = writeIndex + (std::size_t) whole;
        if (newer >= size)
            newer -= size;
        auto older = newer + 1;
        if (older >= size)
            older -= size;
        return (T (1) - fraction) * storage[newer] + fraction * storage[older];
    }

    std::span<T> storage; // the memory handed over in prepare
    std::size_t writeIndex = 0; // where the last sample was stored
    int maxDelay = 0; // storage size − 2
    T delay = T (0); // the set delay in samples
    int delayInteger = 0; // its whole samples
    T delayFraction = T (0); // and its fraction
};
} // namespace qlib::dsp
