#pragma once

// The Wright omega function w(x), the solution of w + ln(w) = x, and the fast approximations a
// wave-digital diode uses to evaluate it without calls to exp or log.
//
// Providers: a diode takes a struct with a static `omega(float)`; two are offered here:
// - Omega::Cubic, a piecewise cubic with no refinement: cheap, up to about 6 % off;
// - Omega::Omega, the same cubic followed by one Newton step: within 1 %, and far closer away
//   from the cubic's range; the diode's default.

#include <bit>
#include <cmath>
#include <cstdint>

namespace qlib::wdf::Omega
{
/** log2(x) for x > 0 from the float's exponent e and a cubic in its mantissa m in [1, 2). */
inline float log2Approx (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    const auto exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    const auto mantissa = std::bit_cast<float> ((bits & 0x007fffffu) | 0x3f800000u);
    const float polynomial = ((0.16404256f * mantissa - 1.0988653f) * mantissa + 3.148298f) * mantissa - 2.2134752f;
    return static_cast<float> (exponent) + polynomial;
}

/** Natural logarithm through log2Approx. */
inline float logApprox (float x) noexcept
{
    return log2Approx (x) * 0.6931472f;
}

/** 2^x: the integer part goes straight into the exponent bits, the fraction through a quartic
    that is exact at both ends of [0, 1) (relative error below 3.4e-6). Exponents below -126 are
    limited to -126 (no denormals), above 127 to 127. */
inline float pow2Approx (float x) noexcept
{
    // Comparisons rather than fmax, fmin and floor, which are library calls on plain x86-64: the
    // same values for every input (NaN, too, is limited to -126), and whole is exact for any
    // clamped value.
    const float low = x > -126.0f ? x : -126.0f;
    const float clamped = low < 127.0f ? low : 127.0f;
    const float truncated = static_cast<float> (static_cast<int> (clamped));
    const float whole = truncated > clamped ? truncated - 1.0f : truncated;
    const float f = clamped - whole;
    const float polynomial = 1.0f + f * (0.693032034f + f * (0.241379999f + f * (0.0520322964f + f * 0.0135556707f)));
    const auto scaleBits = static_cast<std::uint32_t> (static_cast<int> (whole) + 127) << 23;
    return std::bit_cast<float> (scaleBits) * polynomial;
}

/** e^x through pow2Approx. */
inline float expApprox (float x) noexcept
{
    return pow2Approx (x * 1.442695041f);
}

/** Piecewise approximation without refinement: 0 below -3.3414595, a cubic up to 8, and
    x - ln(x) (with the fast logarithm) from 8 on. */
/** Below this the piecewise approximation is 0. */
inline constexpr float omega3LowerLimit = -3.3414595f;

inline float omega3 (float x) noexcept
{
    constexpr float lowerLimit = omega3LowerLimit;
    constexpr float upperLimit = 8.0f;

    if (x < lowerLimit)
        return 0.0f;
    if (x < upperLimit)
        return 0.6313183f + x * (0.36319527f + x * (0.047759313f + x * (-0.0013142931f)));
    return x - logApprox (x);
}

/** omega3 refined by one Newton step on y - e^(x - y) = 0. */
inline float omega4 (float x) noexcept
{
    // Where omega3 is 0 the step, 0 - (0 - e^x) / 1, is e^x to the last bit: taken at once, it
    // spares a blocking diode the division.
    if (x < omega3LowerLimit)
        return expApprox (x);
    const float y = omega3 (x);
    return y - (y - expApprox (x - y)) / (y + 1.0f);
}

/** Provider: the unrefined piecewise cubic. */
struct Cubic
{
    static float omega (float x) noexcept { return omega3 (x); }
};

/** Provider: the refined approximation, the diodes' default. */
struct Omega
{
    static float omega (float x) noexcept { return omega4 (x); }
};
} // namespace qlib::wdf::Omega
