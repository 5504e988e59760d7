#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

/**
 * Maths for sample loops the compiler vectorises: no branches and no library calls, accurate to
 * the last bit or so of a float, so a loop can take them in place of the library's functions
 * without changing its sound.
 */
namespace quenz
{
/**
 * e^x within one unit in the last place (relative error below 8.2e-8) for |x| up to 87; beyond
 * that x is limited to about ±87.3. Cody and Waite's reduction x = k ln 2 + r, |r| ≤ ln 2 / 2,
 * with ln 2 split in two so that k ln 2 is subtracted exactly enough, and a degree-six
 * polynomial in r; 2^k goes straight into the exponent field. For finite x.
 */
[[nodiscard]] inline float expPrecise (float x) noexcept
{
    const float low = x > -87.3f ? x : -87.3f;
    const float clamped = low < 88.3f ? low : 88.3f;
    const float t = clamped * 1.44269504f + 0.5f;
    const float truncated = (float) (std::int32_t) t;
    const float k = truncated > t ? truncated - 1.0f : truncated; // floor (x / ln 2 + 1 / 2)
    const float r = (clamped - k * 0.693359375f) - k * -2.12194440e-4f;
    const float polynomial = (((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r
                               + 1.6666665459e-1f)
                                  * r
                              + 5.0000001201e-1f)
                                 * (r * r)
                             + r + 1.0f;
    return polynomial * std::bit_cast<float> ((std::uint32_t) ((std::int32_t) k + 127) << 23);
}

/**
 * ln x within one unit in the last place for positive, normal, finite x: x = m 2^e with m in
 * [√½, √2), ln m from a degree-nine polynomial in m − 1, and e ln 2 added in two parts.
 */
[[nodiscard]] inline float logPrecise (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    const auto exponent = (std::int32_t) (bits >> 23) - 126; // x = m 2^exponent with m in [0.5, 1)
    const float m = std::bit_cast<float> ((bits & 0x007fffffu) | 0x3f000000u);
    const bool low = m < 0.70710677f;
    const float e = (float) (low ? exponent - 1 : exponent);
    const float f = low ? (m + m) - 1.0f : m - 1.0f;
    const float z = f * f;
    const float series = ((((((((7.0376836292e-2f * f - 1.1514610310e-1f) * f + 1.1676998740e-1f) * f - 1.2420140846e-1f) * f
                              + 1.4249322787e-1f)
                                 * f
                             - 1.6668057665e-1f)
                                * f
                            + 2.0000714765e-1f)
                               * f
                           - 2.4999993993e-1f)
                              * f
                          + 3.3333331174e-1f)
                         * f * z;
    const float y = (series + -2.12194440e-4f * e) + -0.5f * z;
    return (f + y) + 0.693359375f * e;
}

/**
 * asinh x within two units in the last place (and within one of the C library's asinhf) for
 * finite x: ln (2|x| + 1 / (√(x² + 1) + |x|)) above 2, x itself below 2^-14, and between them
 * ln (1 + u) with u = |x| + x² / (1 + √(1 + x²)), the rounding of 1 + u corrected for; the sign
 * is x's. The branches are picked by selection, not by jumps.
 */
[[nodiscard]] inline float asinhPrecise (float x) noexcept
{
    const float a = x < 0.0f ? -x : x;
    const float root = std::sqrt (a * a + 1.0f);
    const float u = a + a * a / (1.0f + root);
    const float w = 1.0f + u;
    // One logarithm for both branches: its argument and the correction are picked first.
    const bool large = a > 2.0f;
    const float argument = large ? 2.0f * a + 1.0f / (root + a) : w;
    const float correction = large ? 0.0f : ((w - 1.0f) - u) / w;
    const float magnitude = a < 0x1p-14f ? a : logPrecise (argument) - correction;
    return x < 0.0f ? -magnitude : magnitude;
}

/**
 * sin x within two units in the last place (and within one of the C library's sinf) for |x| up
 * to a few thousand: x reduced by the nearest even multiple of π/4 (π/4 in three parts), then
 * the sine or the cosine polynomial of the remainder, by octant.
 */
[[nodiscard]] inline float sinPrecise (float x) noexcept
{
    const bool negative = x < 0.0f;
    const float a = negative ? -x : x;
    auto octant = (std::int32_t) (a * 1.27323954473516f);
    octant += octant & 1;
    const float k = (float) octant;
    const float r = ((a - k * 0.78515625f) - k * 2.4187564849853515625e-4f) - k * 3.77489497744594108e-8f;
    const float z = r * r;
    const float cosine = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
    const float sine = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
    const float v = (octant & 2) != 0 ? cosine : sine;
    return negative != ((octant & 4) != 0) ? -v : v;
}
} // namespace quenz
