#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace quenz
{
/**
 * Fast decibels to linear gain, in single precision: 0 at or below -100 dB; otherwise, with
 * y = 0.1660964 × dB split into an integer i (rounded towards minus infinity) and a fraction f,
 * ((0.33976606 f + 0.660234) f + 1) × 2^i, 2^i being written straight into the exponent bits.
 * Within 0.27 % of 10^(dB / 20), exact at 0 dB. NaN counts as silence, and a gain beyond
 * the float range (above about +770 dB) as infinity.
 */
[[nodiscard]] inline float dbGain (float x) noexcept
{
    if (! (x > -100.0f))
        return 0.0f;

    const float y = 0.1660964f * x;
    if (y >= 128.0f)
        return std::numeric_limits<float>::infinity();

    auto i = (std::int32_t) y;
    if (y < 0.0f)
        i -= 1;
    const float f = y - (float) i;
    const auto pow2 = std::bit_cast<float> ((std::uint32_t) (i + 127) << 23);
    return ((0.33976606f * f + 0.660234f) * f + 1.0f) * pow2;
}
} // namespace quenz
