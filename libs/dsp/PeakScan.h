#pragma once

#include "BufferView.h"

#include <bit>
#include <cstdint>

namespace qlib::dsp
{
/** What one pass over a block finds: its largest magnitude and whether any sample is not finite. */
struct PeakScan
{
    float magnitude = 0.0f; // the largest |x|, NaNs passed over (an infinity counts)
    bool nonFinite = false; // some sample is infinite or NaN
};

/**
 * Scans samples once for their largest magnitude and for non-finite values.
 *
 * It works on the bits of the magnitudes: with the sign bit cleared, finite floats and infinity
 * order as their bit patterns do and every NaN lies above infinity. So the largest magnitude is
 * the largest pattern not above infinity's, and a sample is not finite exactly when its pattern
 * reaches infinity's. Both are plain integer max and OR reductions with no early exit and no
 * floating-point compare (whose NaN rules keep compilers from reordering), so g++ vectorises the
 * loop at -O2 and above.
 */
[[nodiscard]] inline PeakScan scanPeak (const float* samples, int numSamples) noexcept
{
    constexpr std::int32_t infinityBits = 0x7F800000;
    constexpr int lanes = 4;

    // Four independent lanes in fixed-size steps: a shape that g++ vectorises at -O2 as well as at
    // -O3 (a plain loop over the samples is left scalar by -O2's cheap cost model).
    std::int32_t largest[lanes] {};
    std::int32_t nonFinite[lanes] {};
    const auto step = [&] (int lane, float sample) noexcept {
        const auto bits = std::bit_cast<std::int32_t> (sample) & 0x7FFFFFFF;
        nonFinite[lane] |= (std::int32_t) (bits >= infinityBits);
        const auto counted = bits > infinityBits ? 0 : bits;
        largest[lane] = counted > largest[lane] ? counted : largest[lane];
    };

    int n = 0;
    for (; n + lanes <= numSamples; n += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            step (lane, samples[n + lane]);
    for (int lane = 0; lane < lanes && n + lane < numSamples; ++lane)
        step (lane, samples[n + lane]);

    std::int32_t top = 0;
    std::int32_t anyNonFinite = 0;
    for (int lane = 0; lane < lanes; ++lane)
    {
        top = largest[lane] > top ? largest[lane] : top;
        anyNonFinite |= nonFinite[lane];
    }
    return { std::bit_cast<float> (top), anyNonFinite != 0 };
}

/** scanPeak over every channel of a view. */
[[nodiscard]] inline PeakScan scanPeak (const BufferView<const float>& view) noexcept
{
    PeakScan result;
    for (int ch = 0; ch < view.getNumChannels(); ++ch)
    {
        const auto channel = scanPeak (view.getReadPointer (ch), view.getNumSamples());
        result.magnitude = channel.magnitude > result.magnitude ? channel.magnitude : result.magnitude;
        result.nonFinite = result.nonFinite || channel.nonFinite;
    }
    return result;
}

[[nodiscard]] inline PeakScan scanPeak (const BufferView<float>& view) noexcept
{
    return scanPeak (BufferView<const float> { view });
}

/**
 * Whether every sample of every channel is +0 or -0: an OR over the magnitudes' bits in sixteen
 * independent lanes, which vectorises into four vector ORs at a time.
 */
[[nodiscard]] inline bool isSilent (const BufferView<const float>& view) noexcept
{
    constexpr int lanes = 16;
    std::uint32_t any[lanes] {};
    for (int ch = 0; ch < view.getNumChannels(); ++ch)
    {
        const auto* samples = view.getReadPointer (ch);
        const auto numSamples = view.getNumSamples();
        int n = 0;
        for (; n + lanes <= numSamples; n += lanes)
            for (int lane = 0; lane < lanes; ++lane)
                any[lane] |= std::bit_cast<std::uint32_t> (samples[n + lane]);
        for (; n < numSamples; ++n)
            any[0] |= std::bit_cast<std::uint32_t> (samples[n]);
    }
    std::uint32_t all = 0;
    for (const auto lane : any)
        all |= lane;
    return (all & 0x7FFFFFFFu) == 0;
}

[[nodiscard]] inline bool isSilent (const BufferView<float>& view) noexcept
{
    return isSilent (BufferView<const float> { view });
}
} // namespace qlib::dsp
