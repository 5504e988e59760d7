#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlib::dsp
{
/**
 * The highest frequency any filter design accepts, as a fraction of the sample rate.
 *
 * Every design pre-warps with tan (π f / fs), which grows without bound as f nears fs / 2 and
 * changes sign beyond it, so a cutoff of 20 kHz at 32 kHz would give an unstable filter. Designs
 * therefore limit their frequencies to 0.49 fs: nothing changes at 44.1 kHz and above (0.49 ×
 * 44100 Hz lies above 20 kHz), while lower rates get the highest filter that is still well
 * defined.
 */
inline constexpr double maxFrequencyRatio = 0.49;

/** frequency limited to [0, 0.49 × sampleRate]; a NaN frequency becomes 0. */
template <typename T>
[[nodiscard]] T limitFrequency (T frequency, T sampleRate) noexcept
{
    if (! (frequency > T (0)))
        return T (0);
    return std::min (frequency, static_cast<T> (maxFrequencyRatio) * sampleRate);
}

/**
 * tan (π f / fs) for the limited frequency: the analogue frequency, relative to 2 fs, that the
 * bilinear transform maps onto f. Designs pre-warped at f use it so that their response at f is
 * exactly the analogue prototype's response at its corner.
 */
template <typename T>
[[nodiscard]] T prewarpedTan (T frequency, T sampleRate) noexcept
{
    return std::tan (limitFrequency (frequency, sampleRate) * std::numbers::pi_v<T> / sampleRate);
}

/**
 * The smallest Q (and, for the shelves and bells, the gain range) the designs accept. A Q at or
 * below zero, or a gain of zero, has no prototype; they are held at these bounds so that a
 * parameter at the end of its range can never produce infinite or NaN coefficients.
 */
inline constexpr double minQ = 1.0e-3;
inline constexpr double minGain = 1.0e-5; // -100 dB
inline constexpr double maxGain = 1.0e5; // +100 dB

template <typename T>
[[nodiscard]] T limitQ (T q) noexcept
{
    return q > static_cast<T> (minQ) ? q : static_cast<T> (minQ);
}

template <typename T>
[[nodiscard]] T limitGain (T gain) noexcept
{
    if (! (gain > static_cast<T> (minGain)))
        return static_cast<T> (minGain);
    return std::min (gain, static_cast<T> (maxGain));
}
} // namespace qlib::dsp
