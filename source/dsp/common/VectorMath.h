#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

/**
 * Floats in lanes of the compiler's vector extension, and the exponential and logarithm on them,
 * for effects that compute a transcendental function of every sample. Lane arithmetic follows
 * the order written, without fused multiply-adds, whatever registers carry it, so every build
 * and every lane width gives the same numbers in each lane.
 *
 * Four lanes (Floats) run everywhere (SSE on x86-64). Eight lanes (EightFloats) are for kernels
 * compiled for AVX2 by themselves ([[gnu::target ("avx2")]]) and chosen at run time; since every
 * function here is inlined into its caller, such a kernel carries its own copy, and the rest of
 * the plug-in still runs where AVX2 is missing. (Our code compiles with -Wno-psabi: GCC's note
 * that 32-byte vectors would be passed differently with and without AVX concerns calls that are
 * never made, all of them being inlined.)
 *
 * The functions are the classic single-precision minimax polynomials (those of the Cephes
 * library) after an exact range reduction, each within about 1 ulp of the true value: a loop of
 * them matches the standard library's results up to the last bit or so, at a fraction of the
 * cost of calling it for every sample.
 */
namespace quenz::vectormath
{
using Floats = float __attribute__ ((vector_size (16)));
using EightFloats = float __attribute__ ((vector_size (32)));

/** The lanes of V. */
template <typename V>
inline constexpr int widthOf = (int) (sizeof (V) / sizeof (float));

/** Whole numbers (and comparison results: all ones for true) lane for lane with V. */
template <typename V>
using IntsOf = decltype (V {} < V {});

using Ints = IntsOf<Floats>;

inline constexpr int width = widthOf<Floats>;

template <typename V = Floats>
[[nodiscard, gnu::always_inline]] inline V broadcast (float x) noexcept
{
    return V {} + x;
}

/** A group of lanes from memory of any alignment. */
template <typename V = Floats>
[[nodiscard, gnu::always_inline]] inline V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename V>
[[gnu::always_inline]] inline void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

/** n rounded up to whole groups of V's lanes: scratch buffers of this length take whole groups. */
template <typename V = Floats>
[[nodiscard]] constexpr int lanesFor (int n) noexcept
{
    return (n + widthOf<V> - 1) / widthOf<V> * widthOf<V>;
}

/** The first count floats at p (all of a group when count reaches its width), the other lanes fill. */
template <typename V = Floats>
[[nodiscard, gnu::always_inline]] inline V loadLanes (const float* p, int count, float fill) noexcept
{
    if (count >= widthOf<V>)
        return load<V> (p);
    auto v = broadcast<V> (fill);
    for (int k = 0; k < count; ++k)
        v[k] = p[k];
    return v;
}

/** Stores the first count lanes of v at p. */
template <typename V>
[[gnu::always_inline]] inline void storeLanes (float* p, V v, int count) noexcept
{
    if (count >= widthOf<V>)
        store (p, v);
    else
        for (int k = 0; k < count; ++k)
            p[k] = v[k];
}

/** Calls fn (start, count) for each group of V's lanes in numSamples: whole groups, then the rest. */
template <typename V = Floats, typename Fn>
[[gnu::always_inline]] inline void forEachLanes (int numSamples, Fn&& fn)
{
    constexpr auto w = widthOf<V>;
    int i = 0;
    for (; i + w <= numSamples; i += w)
        fn (i, w);
    if (i < numSamples)
        fn (i, numSamples - i);
}

template <typename V>
[[nodiscard, gnu::always_inline]] inline V min (V a, V b) noexcept
{
    return a < b ? a : b;
}

template <typename V>
[[nodiscard, gnu::always_inline]] inline V max (V a, V b) noexcept
{
    return a > b ? a : b;
}

/** √x, correctly rounded as std::sqrt is. */
template <typename V>
[[nodiscard, gnu::always_inline]] inline V sqrt (V x) noexcept
{
#if defined(__SSE__)
    if constexpr (sizeof (V) == sizeof (__m128))
        return (V) _mm_sqrt_ps ((__m128) x);
#endif
    for (int k = 0; k < widthOf<V>; ++k)
        x[k] = std::sqrt (x[k]);
    return x;
}

/** 2^n for whole n in [-126, 127], straight into the exponent field. */
template <typename V>
[[nodiscard, gnu::always_inline]] inline V powerOfTwo (IntsOf<V> n) noexcept
{
    return (V) ((n + 127) << 23);
}

namespace detail
{
    /** e^r for |r| ≤ ln 2 / 2: 1 + r + r² p(r), the polynomial of the single-precision Cephes exp. */
    template <typename V>
    [[nodiscard, gnu::always_inline]] inline V expReduced (V r) noexcept
    {
        auto y = 1.9875691500e-4f * r + 1.3981999507e-3f;
        y = y * r + 8.3334519073e-3f;
        y = y * r + 4.1665795894e-2f;
        y = y * r + 1.6666665459e-1f;
        y = y * r + 5.0000001201e-1f;
        return y * (r * r) + r + 1.0f;
    }

    /** Round to the nearest whole number (ties to even), for |x| < 2^22. */
    template <typename V>
    [[nodiscard, gnu::always_inline]] inline V roundToWhole (V x) noexcept
    {
        constexpr float shifter = 12582912.0f; // 1.5 × 2^23: adding it leaves no fraction bits
        return (x + shifter) - shifter;
    }
} // namespace detail

/**
 * e^x, within about 1 ulp; x is held to [−87, 88] first, so the result is a normal float (about
 * 1.6e−38 at the bottom, 1.7e38 at the top).
 */
template <typename V>
[[nodiscard, gnu::always_inline]] inline V exp (V x) noexcept
{
    x = min (max (x, broadcast<V> (-87.0f)), broadcast<V> (88.0f));
    const auto n = detail::roundToWhole (x * 1.44269504088896341f);
    // x − n ln 2 in two steps: the first constant has few enough bits that n × it is exact.
    const auto r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
    return detail::expReduced (r) * powerOfTwo<V> (__builtin_convertvector (n, IntsOf<V>));
}

/**
 * A positive normal x as m × 2^e with m in [√½, √2), and ln m within about 1 ulp (the Cephes
 * logarithm's polynomial): ln x = e ln 2 + ln m, with the whole part kept apart so that callers
 * can scale it without rounding.
 */
template <typename V>
struct SplitLog
{
    IntsOf<V> exponent;
    V logMantissa;
};

template <typename V>
[[nodiscard, gnu::always_inline]] inline SplitLog<V> splitLog (V x) noexcept
{
    const auto bits = (IntsOf<V>) x;
    auto exponent = ((bits >> 23) & 0xff) - 126;
    auto m = (V) ((bits & 0x007fffff) | 0x3f000000); // in [0.5, 1)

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
template <typename V>
[[nodiscard, gnu::always_inline]] inline V log (V x) noexcept
{
    const auto [e, logMantissa] = splitLog (x);
    const auto whole = __builtin_convertvector (e, V);
    return whole * 0.693359375f + (whole * -2.12194440e-4f + logMantissa);
}
} // namespace quenz::vectormath
