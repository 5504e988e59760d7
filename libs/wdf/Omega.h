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
#include <type_traits>

namespace qlib::wdf::Omega
{
// Each approximation is written once, for a float or for a GCC vector of floats (one value per
// lane, the same operations in each lane, so every lane gives what the float version gives).
namespace lanes
{
    template <typename F>
    struct IntsOfLanes
    {
        using Type = decltype (F {} < F {}); // a vector's comparison gives its lanes' signed integers
    };

    template <>
    struct IntsOfLanes<float>
    {
        using Type = std::int32_t;
    };

    /** The 32-bit signed integers of F's lanes. */
    template <typename F>
    using IntsOf = typename IntsOfLanes<F>::Type;

    /** Whether any lane of a comparison's result is set (a bool is its own lane). */
    template <typename Mask>
    [[nodiscard, gnu::always_inline]] inline bool anyLane (Mask mask) noexcept
    {
        if constexpr (std::is_same_v<Mask, bool>)
        {
            return mask;
        }
        else
        {
#if defined(__SSE__)
            if constexpr (sizeof (Mask) == 16)
                return __builtin_ia32_movmskps ((__attribute__ ((vector_size (16))) float) mask) != 0;
#endif
            bool any = false;
            for (int lane = 0; lane < (int) (sizeof (Mask) / sizeof (mask[0])); ++lane)
                any = any || mask[lane] != 0;
            return any;
        }
    }

    /** Whether every lane of a comparison's result is set. */
    template <typename Mask>
    [[nodiscard, gnu::always_inline]] inline bool everyLane (Mask mask) noexcept
    {
        if constexpr (std::is_same_v<Mask, bool>)
            return mask;
        else
            return ! anyLane (~mask);
    }

    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F splat (float x) noexcept
    {
        if constexpr (std::is_arithmetic_v<F>)
            return x;
        else
            return F {} + x;
    }

    template <typename F>
    [[nodiscard, gnu::always_inline]] inline IntsOf<F> bitsOf (F x) noexcept
    {
        if constexpr (std::is_arithmetic_v<F>)
            return std::bit_cast<std::int32_t> (x);
        else
            return (IntsOf<F>) x;
    }

    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F floatOfBits (IntsOf<F> bits) noexcept
    {
        if constexpr (std::is_arithmetic_v<F>)
            return std::bit_cast<float> (bits);
        else
            return (F) bits;
    }

    /** Truncation toward zero, as static_cast<int>. */
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline IntsOf<F> truncated (F x) noexcept
    {
        if constexpr (std::is_arithmetic_v<F>)
            return static_cast<std::int32_t> (x);
        else
            return __builtin_convertvector (x, IntsOf<F>);
    }

    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F toFloats (IntsOf<F> x) noexcept
    {
        if constexpr (std::is_arithmetic_v<F>)
            return static_cast<float> (x);
        else
            return __builtin_convertvector (x, F);
    }

    /** log2(x) for x > 0 from the float's exponent e and a cubic in its mantissa m in [1, 2). */
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F log2Approx (F x) noexcept
    {
        const auto bits = bitsOf (x);
        // Bits 23 to 30: a sign bit shifted in from the left is masked away.
        const auto exponent = ((bits >> 23) & 0xff) - 127;
        const F mantissa = floatOfBits<F> ((bits & 0x007fffff) | 0x3f800000);
        const F polynomial = ((0.16404256f * mantissa - 1.0988653f) * mantissa + 3.148298f) * mantissa - 2.2134752f;
        return toFloats<F> (exponent) + polynomial;
    }

    /** 2^x: the integer part goes straight into the exponent bits, the fraction through a quartic
        that is exact at both ends of [0, 1) (relative error below 3.4e-6). Exponents below -126
        are limited to -126 (no denormals), above 127 to 127. */
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F pow2Approx (F x) noexcept
    {
        // Comparisons rather than fmax, fmin and floor, which are library calls on plain x86-64:
        // the same values for every input (NaN, too, is limited to -126), and whole is exact for
        // any clamped value.
        const F low = x > -126.0f ? x : splat<F> (-126.0f);
        const F clamped = low < 127.0f ? low : splat<F> (127.0f);
        const F truncatedValue = toFloats<F> (truncated (clamped));
        const F whole = truncatedValue > clamped ? truncatedValue - 1.0f : truncatedValue;
        const F f = clamped - whole;
        const F polynomial = 1.0f + f * (0.693032034f + f * (0.241379999f + f * (0.0520322964f + f * 0.0135556707f)));
        // The biased exponent lies in [1, 254]: shifted, it stays a positive int.
        const auto scaleBits = (truncated (whole) + 127) << 23;
        return floatOfBits<F> (scaleBits) * polynomial;
    }

    /** The refinement of omega's cubic by one Newton step on y - e^(x - y) = 0, where the cubic is
        y and x lies at or above its lower limit. */
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F newtonStep (F x, F y) noexcept
    {
        return y - (y - pow2Approx ((x - y) * 1.442695041f)) / (y + 1.0f);
    }
} // namespace lanes

/** log2(x) for x > 0 from the float's exponent e and a cubic in its mantissa m in [1, 2). */
inline float log2Approx (float x) noexcept
{
    return lanes::log2Approx (x);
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
    return lanes::pow2Approx (x);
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
/** From here on the piecewise approximation is x - ln(x). */
inline constexpr float omega3UpperLimit = 8.0f;

namespace lanes
{
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F omega3Cubic (F x) noexcept
    {
        return 0.6313183f + x * (0.36319527f + x * (0.047759313f + x * (-0.0013142931f)));
    }

    /**
     * omega3 (below) for every lane: each piece computed for all lanes and the lane's own taken,
     * so that a lane gets exactly the value omega3 gives it.
     */
    template <typename F>
    [[nodiscard, gnu::always_inline]] inline F omega3 (F x) noexcept
    {
        // Most of the time every lane lies in the same piece: only that one is computed.
        const auto below = x < omega3LowerLimit;
        if (everyLane (below))
            return splat<F> (0.0f);
        const auto middle = x < omega3UpperLimit;
        const F cubic = below ? splat<F> (0.0f) : omega3Cubic (x);
        if (everyLane (middle))
            return cubic;
        return middle ? cubic : x - log2Approx (x) * 0.6931472f;
    }
} // namespace lanes

inline float omega3 (float x) noexcept
{
    if (x < omega3LowerLimit)
        return 0.0f;
    if (x < omega3UpperLimit)
        return lanes::omega3Cubic (x);
    return x - logApprox (x);
}

/** omega3 refined by one Newton step on y - e^(x - y) = 0. */
inline float omega4 (float x) noexcept
{
    // Where omega3 is 0 the step, 0 - (0 - e^x) / 1, is e^x to the last bit: taken at once, it
    // spares a blocking diode the division.
    if (x < omega3LowerLimit)
        return expApprox (x);
    return lanes::newtonStep (x, omega3 (x));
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
