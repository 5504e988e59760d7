#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

/**
 * Single-precision polynomial approximations of 2^x and log2(x), and the dB conversions and the
 * power built on them: the mixer's gains and meter, the voices' and effects' dB controls, the
 * limiter's gain computer. They run a few times per block, or per sample in the limiter, so the
 * point is not speed alone: the gains they give are part of the sound, and the constants below
 * are exact float bit patterns so that every build computes the same gains. Code using them is
 * compiled without fused multiply-adds for the same reason.
 *
 * Every 2^k for a whole k is written straight into the float's exponent field.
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

    /** The cubic pair behind fastPow: log2 within 9e-4, 2^x within 1.1e-4 of the exact functions. */
    inline constexpr float log2Cubic3 = 0.15922001f;
    inline constexpr float log2Cubic2 = -1.0597453f;
    inline constexpr float log2Cubic1 = 3.0646958f;
    inline constexpr float log2Cubic0 = -2.1641705f;
    inline constexpr float exp2Cubic1 = 0.6954244f;
    inline constexpr float exp2Cubic2 = 0.22630759f;
    inline constexpr float exp2Cubic3 = 0.07826803f;

    /** The lowest level the floored dB conversions give (and the level at or below which dbGain is 0). */
    inline constexpr float floorDb = -100.0f;

    /** 2^k for a whole k in the normal range, straight from the exponent field; 0 below it. */
    [[nodiscard]] inline float powerOfTwo (std::int32_t k) noexcept
    {
        return k + 127 > 0 ? std::bit_cast<float> ((std::uint32_t) (k + 127) << 23) : 0.0f;
    }

    /** v = mantissa × 2^exponent with the mantissa in [1, 2), read from |v|'s bits. */
    struct SplitFloat
    {
        float mantissa;
        float exponent;
    };

    [[nodiscard]] inline SplitFloat split (float v) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t> (v);
        return { std::bit_cast<float> ((bits & 0x007FFFFFu) | 0x3F800000u),
                 (float) ((std::int32_t) ((bits >> 23) & 0xFFu) - 127) };
    }

    /** x = k + f with k cut toward zero and one less for negative x (f in [0, 1) or (0, 1]). */
    struct SplitExponent
    {
        std::int32_t whole;
        float fraction;
    };

    [[nodiscard]] inline SplitExponent splitExponent (float x) noexcept
    {
        auto k = (std::int32_t) x;
        if (x < 0.0f)
            k -= 1;
        return { k, x - (float) k };
    }
} // namespace fastmath

/**
 * 2^x: k = x cut toward zero (one less for negative x), f = x - k, and
 * ((0.339766055 f + 0.660233974) f + 1) × 2^k. Exponents below the normal range give 0, above it
 * infinity; NaN stays NaN.
 */
[[nodiscard]] inline float fastExp2 (float x) noexcept
{
    if (x != x)
        return x;
    if (x < -126.0f)
        return 0.0f;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();

    // x = -126 exactly gives k = -127, the one whole power below the normal range: 0.
    const auto [k, f] = fastmath::splitExponent (x);
    return ((fastmath::exp2C1 * f + fastmath::exp2C0) * f + 1.0f) * fastmath::powerOfTwo (k);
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

/** dB to linear gain through fastExp2 (the mixer's faders and ducking). */
[[nodiscard]] inline float fastDecibelsToGain (float decibels) noexcept
{
    return fastExp2 (decibels * fastmath::dbToExponent);
}

/** Linear gain (positive) to dB through fastLog2 (the mixer's ducking and meter). */
[[nodiscard]] inline float fastGainToDecibels (float gain) noexcept
{
    return fastLog2 (gain) * fastmath::log2ToDb;
}

/**
 * The voices' and effects' dB to gain: 0 at or below -100 dB (and for NaN), otherwise
 * fastDecibelsToGain. Within 0.27 % of 10^(dB / 20), exact at 0 dB; a gain beyond the float range
 * (above about +770 dB) is infinity.
 */
[[nodiscard]] inline float dbGain (float decibels) noexcept
{
    return decibels > fastmath::floorDb ? fastDecibelsToGain (decibels) : 0.0f;
}

/**
 * The counterpart of dbGain: |gain| in dB through fastLog2, never below -100 dB (0 gives -100).
 * For finite gains.
 */
[[nodiscard]] inline float gainToDb (float gain) noexcept
{
    const auto magnitude = std::abs (gain);
    if (magnitude == 0.0f)
        return fastmath::floorDb;
    return std::max (fastLog2 (magnitude) * fastmath::log2ToDb, fastmath::floorDb);
}

/**
 * log2 |v| by the cubic (0.15922001 m - 1.0597453) m² + 3.0646958 m - 2.1641705 + E, with
 * |v| = m × 2^E and m in [1, 2). For finite, non-zero v.
 */
[[nodiscard]] inline float fastLog2Cubic (float v) noexcept
{
    const auto [m, e] = fastmath::split (v);
    return (fastmath::log2Cubic3 * m + fastmath::log2Cubic2) * (m * m) + fastmath::log2Cubic1 * m + fastmath::log2Cubic0 + e;
}

/**
 * 2^x by the cubic (1 + 0.6954244 t + (0.07826803 t + 0.22630759) t²) × 2^i, where x = i + t split
 * as fastExp2 does. Below the normal range 0, from 128 on infinity; NaN stays NaN.
 */
[[nodiscard]] inline float fastExp2Cubic (float x) noexcept
{
    if (x != x)
        return x;
    if (x < -126.0f)
        return 0.0f;
    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();

    const auto [i, t] = fastmath::splitExponent (x);
    return (1.0f + fastmath::exp2Cubic1 * t + (fastmath::exp2Cubic3 * t + fastmath::exp2Cubic2) * (t * t))
           * fastmath::powerOfTwo (i);
}

/**
 * |base| to the power exponent, as 2^(exponent × log2 |base|) through the two cubics, the
 * exponent of two held at -126 or above. The limiter's gain above its knee (exponent -0.5).
 * For finite, non-zero bases; where the result is a normal float it is within
 * 1.1e-4 + 6.3e-4 × |exponent| of std::pow, relative (4e-4 for the limiter's -0.5).
 */
[[nodiscard]] inline float fastPow (float base, float exponent) noexcept
{
    return fastExp2Cubic (std::max (exponent * fastLog2Cubic (base), -126.0f));
}
} // namespace quenz
