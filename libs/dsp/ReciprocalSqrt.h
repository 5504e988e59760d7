#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define QLIB_DSP_SSE_RSQRT 1
#else
#define QLIB_DSP_SSE_RSQRT 0
#endif

namespace qlib::dsp
{
/** Whether reciprocalSqrt4 runs on the processor's estimate (else it computes 1 / √x exactly). */
inline constexpr bool hasSimdReciprocalSqrt = QLIB_DSP_SSE_RSQRT != 0;

namespace detail
{
    /** The fallback: four exact reciprocal square roots. */
    inline void reciprocalSqrt4Exact (const float* x, float* result) noexcept
    {
        for (int i = 0; i < 4; ++i)
            result[i] = 1.0f / std::sqrt (x[i]);
    }

#if QLIB_DSP_SSE_RSQRT
    /**
     * The processor's estimate refined by one Newton step, y (1.5 − 0.5 x y²). The estimate alone
     * is only good to 1.5 × 2⁻¹² (relative), just short of 12 bits; the step brings it to about
     * 22 bits for four multiplies. Where the step has no meaning (x = 0 gives ∞ · 0, x = ∞ gives
     * 0 · ∞, and denormals, which the estimate reads as zero) the estimate itself is kept.
     */
    inline __m128 reciprocalSqrt (__m128 x) noexcept
    {
        const __m128 estimate = _mm_rsqrt_ps (x);
        const __m128 halfX = _mm_mul_ps (_mm_set1_ps (0.5f), x);
        const __m128 correction = _mm_sub_ps (_mm_set1_ps (1.5f), _mm_mul_ps (_mm_mul_ps (halfX, estimate), estimate));
        const __m128 refined = _mm_mul_ps (estimate, correction);
        const __m128 normal = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (std::numeric_limits<float>::min())),
                                          _mm_cmplt_ps (x, _mm_set1_ps (std::numeric_limits<float>::infinity())));
        return _mm_or_ps (_mm_and_ps (normal, refined), _mm_andnot_ps (normal, estimate));
    }
#endif
} // namespace detail

/**
 * Four reciprocal square roots at once: result[i] ≈ 1 / √x[i] within a relative error of 2⁻¹²
 * for every positive normal x (0 gives +∞, +∞ gives 0, a negative x NaN). SSE's estimate where the
 * processor has it, an exact division otherwise. Neither pointer needs any alignment.
 */
inline void reciprocalSqrt4 (const float* x, float* result) noexcept
{
#if QLIB_DSP_SSE_RSQRT
    _mm_storeu_ps (result, detail::reciprocalSqrt (_mm_loadu_ps (x)));
#else
    detail::reciprocalSqrt4Exact (x, result);
#endif
}

/**
 * The algebraic soft clip, in place: y = outputGain × u / √(1 + u²) with u = inputGain × x.
 * Full groups of four samples use reciprocalSqrt4's estimate; the last numSamples mod 4 samples
 * are computed exactly. |y| stays below |outputGain| (within the estimate's error). A NaN or
 * infinite input gives NaN, so the voice frame's output check still sees a state that blew up.
 */
inline void softClip (float* samples, int numSamples, float inputGain = 1.0f, float outputGain = 1.0f) noexcept
{
    const int groupEnd = numSamples - numSamples % 4;
    int n = 0;

#if QLIB_DSP_SSE_RSQRT
    const __m128 g = _mm_set1_ps (inputGain);
    const __m128 og = _mm_set1_ps (outputGain);
    const __m128 one = _mm_set1_ps (1.0f);
    for (; n < groupEnd; n += 4)
    {
        const __m128 u = _mm_mul_ps (g, _mm_loadu_ps (samples + n));
        const __m128 r = detail::reciprocalSqrt (_mm_add_ps (one, _mm_mul_ps (u, u)));
        _mm_storeu_ps (samples + n, _mm_mul_ps (_mm_mul_ps (og, u), r));
    }
#else
    for (; n < groupEnd; n += 4)
    {
        float u[4], d[4], r[4];
        for (int i = 0; i < 4; ++i)
        {
            u[i] = inputGain * samples[n + i];
            d[i] = 1.0f + u[i] * u[i];
        }
        reciprocalSqrt4 (d, r);
        for (int i = 0; i < 4; ++i)
            samples[n + i] = outputGain * u[i] * r[i];
    }
#endif

    for (; n < numSamples; ++n)
    {
        const float u = inputGain * samples[n];
        samples[n] = outputGain * u / std::sqrt (1.0f + u * u);
    }
}
} // namespace qlib::dsp
