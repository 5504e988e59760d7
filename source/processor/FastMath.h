#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

/**
 * Single-precision polynomial approximations of 2^x and log2(x), behind every dB conversion of
 * the mixer and the output meter. They run a few times per voice per block, so the point is not
 * speed alone: the gains they give are part of the sound, and the constants below are exact
 * float bit patterns so that every build computes the same gains. Code using them is compiled
 * without fused multiply-adds for the same reason.
 */
namespace quenz
{
namespace fastmath
{
    inline constexpr float exp2C1 = std::bit_cast<float> (0x3EADF5D1u); // 0.339766055
    inline constexpr float exp2C0 = std::bit_cast<float> (0x3F290518u); // 0.660233974

    inline constexpr float log2C2 = std::bit_cast<float> (0xBEB16FB6u); // -0.346555412
    inline constexpr float log2C1 = std::bit_cast<float> (0x400289E4u); // 2.03966618
    inline constexpr float log2C0 = std::bit_cast<float> (0xBFD8B7DBu); // -1.69311082

    /** log2(10) / 20: dB × this is the exponent of two of the gain. */
    inline constexpr float dbToExponent = std::bit_cast<float> (0x3E2A152Du); // 0.166096404
    /** 20 / log2(10): log2 of a gain × this is its level in dB. */
    inline constexpr float log2ToDb = std::bit_cast<float> (0x40C0A8C1u); // 6.02059984
} // namespace fastmath

/**
 * 2^x: k = x cut toward zero (one less for negative x), f = x - k, and
 * ((0.339766055 f + 0.660233974) f + 1) × 2^k with 2^k built directly in the exponent field.
 * Exponents below the normal range give 0, above it infinity; NaN stays NaN.
 */
[[nodiscard]] inline float fastExp2 (float x) noexcept
{
    if (x != x)
        return x;
    if (x < -126.0f)
        return 0.0f;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();

    auto k = (std::int32_t) x;
    if (x < 0.0f)
        k -= 1;
    const auto f = x - (float) k;

    // x = -126 exactly gives k = -127, the one whole power below the normal range.
    if (k + 127 <= 0)
        return 0.0f;

    const auto powerOfTwo = std::bit_cast<float> ((std::uint32_t) (k + 127) << 23);
    return ((fastmath::exp2C1 * f + fastmath::exp2C0) * f + 1.0f) * powerOfTwo;
}

/**
 * log2(v) for a positive, finite, normal v: v = mant × 2^ex with mant in [1, 2), and
 * (-0.346555412 mant + 2.03966618) mant - 1.69311082 + ex. Callers pass positive values only;
 * the bit pattern of anything else is read the same way and means nothing.
 */
[[nodiscard]] inline float fastLog2 (float v) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (v);
    const auto ex = (std::int32_t) ((bits >> 23) & 0xFFu) - 127;
    const auto mant = std::bit_cast<float> ((bits & 0x007FFFFFu) | 0x3F800000u);
    return (fastmath::log2C2 * mant + fastmath::log2C1) * mant + fastmath::log2C0 + (float) ex;
}

/** dB to linear gain through fastExp2. */
[[nodiscard]] inline float fastDecibelsToGain (float decibels) noexcept
{
    return fastExp2 (decibels * fastmath::dbToExponent);
}

/** Linear gain (positive) to dB through fastLog2. */
[[nodiscard]] inline float fastGainToDecibels (float gain) noexcept
{
    return fastLog2 (gain) * fastmath::log2ToDb;
}
} // namespace quenz
