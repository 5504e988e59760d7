#pragma once

#include <bit>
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
} // namespace quenz
