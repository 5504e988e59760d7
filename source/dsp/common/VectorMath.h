#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

/**
 * Four floats at a time in the compiler's vector extension, and the exponential and logarithm on
 * them, for effects that compute a transcendental function of every sample. Lane arithmetic
 * follows the order written, without fused multiply-adds, whatever registers carry it (SSE on
 * x86-64), so every build gives the same numbers.
 *
 * The functions are the classic single-precision minimax polynomials (those of the Cephes
 * library) after an exact range reduction, each within about 1 ulp of the true value: a loop of
 * them matches the standard library's results up to the last bit or so, at a fraction of the
 * cost of calling it for every sample.
 */
namespace quenz::vectormath
{
using Floats = float __attribute__ ((vector_size (16)));
using Ints = std::int32_t __attribute__ ((vector_size (16)));

inline constexpr int width = 4;

[[nodiscard]] inline Floats broadcast (float x) noexcept { return Floats {} + x; }

/** Four floats from memory of any alignment. */
[[nodiscard]] inline Floats load (const float* p) noexcept
{
    Floats v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store (float* p, Floats v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** n rounded up to whole groups of lanes: scratch buffers of this length take whole groups. */
[[nodiscard]] constexpr int lanesFor (int n) noexcept { return (n + width - 1) / width * width; }

/** The first count (1 to 4) floats at p, the other lanes fill. */
[[nodiscard]] inline Floats loadLanes (const float* p, int count, float fill) noexcept
{
    if (count >= width)
        return load (p);
    auto v = broadcast (fill);
    for (int k = 0; k < count; ++k)
        v[k] = p[k];
    return v;
}

/** Stores the first count (1 to 4) lanes of v at p. */
inline void storeLanes (float* p, Floats v, int count) noexcept
{
    if (count >= width)
        store (p, v);
    else
        for (int k = 0; k < count; ++k)
            p[k] = v[k];
}

/** Calls fn (start, count) for each group of lanes of numSamples: whole groups, then the rest. */
template <typename Fn>
inline void forEachLanes (int numSamples, Fn&& fn)
{
    int i = 0;
    for (; i + width <= numSamples; i += width)
        fn (i, width);
    if (i < numSamples)
        fn (i, numSamples - i);
}

[[nodiscard]] inline Floats min (Floats a, Floats b) noexcept { return a < b ? a : b; }
[[nodiscard]] inline Floats max (Floats a, Floats b) noexcept { return a > b ? a : b; }

/** √x, correctly rounded as std::sqrt is. */
[[nodiscard]] inline Floats sqrt (Floats x) noexcept
{
#if defined(__SSE__)
    return (Floats) _mm_sqrt_ps ((__m128) x);
#else
    for (int k = 0; k < width; ++k)
        x[k] = std::sqrt (x[k]);
    return x;
#endif
}

/** 2^n for whole n in [-126, 127], straight into the exponent field. */
[[nodiscard]] inline Floats powerOfTwo (Ints n) noexcept
{
    return (Floats) ((n + 127) << 23);
}

namespace detail
{
    /** e^r for |r| ≤ ln 2 / 2: 1 + r + r² p(r), the polynomial of the single-precision Cephes exp. */
    [[nodiscard]] inline Floats expReduced (Floats r) noexcept
    {
        auto y = 1.9875691500e-4f * r + 1.3981999507e-3f;
        y = y * r + 8.3334519073e-3f;
        y = y * r + 4.1665795894e-2f;
        y = y * r + 1.6666665459e-1f;
        y = y * r + 5.0000001201e-1f;
        return y * (r * r) + r + 1.0f;
    }

    /** Round to the nearest whole number (ties to even), for |x| < 2^22. */
    [[nodiscard]] inline Floats roundToWhole (Floats x) noexcept
    {
        constexpr float shifter = 12582912.0f; // 1.5 × 2^23: adding it leaves no fraction bits
        return (x + shifter) - shifter;
    }
} // namespace detail

/**
 * e^x, within about 1 ulp; x is held to [−87, 88] first, so the result is a normal float (about
 * 1.6e−38 at the bottom, 1.7e38 at the top).
 */
[[nodiscard]] inline Floats exp (Floats x) noexcept
{
    x = min (max (x, broadcast (-87.0f)), broadcast (88.0f));
    const auto n = detail::roundToWhole (x * 1.44269504088896341f);
    // x − n ln 2 in two steps: the first constant has few enough bits that n × it is exact.
    const auto r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
    return detail::expReduced (r) * powerOfTwo (__builtin_convertvector (n, Ints));
}

/**
 * A positive normal x as m × 2^e with m in [√½, √2), and ln m within about 1 ulp (the Cephes
 * logarithm's polynomial): ln x = e ln 2 + ln m, with the whole part kept apart so that callers
 * can scale it without rounding.
 */
struct SplitLog
{
    Ints exponent;
    Floats logMantissa;
};

[[nodiscard]] inline SplitLog splitLog (Floats x) noexcept
{
    const auto bits = (Ints) x;
    auto exponent = ((bits >> 23) & 0xff) - 126;
    auto m = (Floats) ((bits & 0x007fffff) | 0x3f000000); // in [0.5, 1)

    // Into [√½, √2) around 1: below √½ the mantissa is doubled and the exponent lowered.
    const auto low = m < 0.707106781186547524f;
    exponent = exponent + low; // the comparison's true is −1
    m = (low ? m + m : m) - 1.0f;

    const auto z = m * m;
    auto y = 7.0376836292e-2f * m - 1.1514610310e-1f;
    y = y * m + 1.1676998740e-1f;
    y = y * m - 1.2420140846e-1f;
    y = y * m + 1.4249322787e-1f;
    y = y * m - 1.6668057665e-1f;
    y = y * m + 2.0000714765e-1f;
    y = y * m - 2.4999993993e-1f;
    y = y * m + 3.3333331174e-1f;
    y = y * m * z;
    y = y - 0.5f * z;
    return { exponent, m + y };
}

/**
 * ln x for positive normal x, as e ln 2 + ln m with ln 2 in two parts, the first short enough
 * that e × it is exact: within about 1 ulp.
 */
[[nodiscard]] inline Floats log (Floats x) noexcept
{
    const auto [e, logMantissa] = splitLog (x);
    const auto whole = __builtin_convertvector (e, Floats);
    return whole * 0.693359375f + (whole * -2.12194440e-4f + logMantissa);
}
} // namespace quenz::vectormath
