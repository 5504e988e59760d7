#pragma once

#include <dsp/SecondOrderSection.h>
#include <dsp/StateVariableFilter.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

/**
 * Two voice models of one kind side by side (DrumVoice::ModelPair), one per lane of a vector of
 * four floats: the first model's values in lanes 0 and 2, the second's in 1 and 3. The models'
 * runs (structs of their coefficients and states in locals) are written once for a float or a
 * Pair; the same operations in each lane give each model exactly the samples it renders alone.
 */
namespace quenz::dsp::modelpair
{
using Pair = float __attribute__ ((vector_size (16)));
using PairMask = int __attribute__ ((vector_size (16)));

[[nodiscard, gnu::always_inline]] inline Pair pairOf (float first, float second) noexcept
{
    return Pair { first, second, first, second };
}

[[nodiscard, gnu::always_inline]] inline float magnitudeOf (float x) noexcept
{
    return std::abs (x);
}

[[nodiscard, gnu::always_inline]] inline Pair magnitudeOf (Pair x) noexcept
{
    return (Pair) ((PairMask) x & 0x7fffffff);
}

/** √x, correctly rounded in every lane, as std::sqrt is. */
[[nodiscard, gnu::always_inline]] inline float squareRootOf (float x) noexcept
{
    return std::sqrt (x);
}

[[nodiscard, gnu::always_inline]] inline Pair squareRootOf (Pair x) noexcept
{
#if defined(__SSE__)
    return (Pair) _mm_sqrt_ps ((__m128) x);
#else
    for (int lane = 0; lane < 4; ++lane)
        x[lane] = std::sqrt (x[lane]);
    return x;
#endif
}

/** A state-variable section's run (StateVariableFilter::Run), lane by lane: its coefficients and states in that order. */
template <qlib::dsp::StateVariableFilterType type>
struct StateVariableLanes
{
    Pair g, k, a1, a2, a3, ka;
    Pair s1, s2;

    Pair processSample (Pair x) noexcept { return qlib::dsp::processStateVariableSample<type> (*this, x, s1, s2); }
};

/** A second-order section's run (SecondOrderSection::Run), lane by lane: its coefficients and states in that order. */
struct SecondOrderLanes
{
    Pair b0, b1, b2, a1, a2;
    Pair s1, s2;

    Pair processSample (Pair x) noexcept { return qlib::dsp::processSecondOrderSample (*this, x, s1, s2); }
};

/** The lanes of a Pair from two structs of floats (a run's coefficients and states), field by field. */
template <typename Lanes, typename Floats>
[[nodiscard]] Lanes pairRuns (const Floats& first, const Floats& second) noexcept
{
    constexpr auto n = sizeof (Floats) / sizeof (float);
    static_assert (sizeof (Floats) == n * sizeof (float) && sizeof (Lanes) == n * sizeof (Pair));
    const auto a = std::bit_cast<std::array<float, n>> (first);
    const auto b = std::bit_cast<std::array<float, n>> (second);
    std::array<Pair, n> lanes {};
    for (std::size_t k = 0; k < n; ++k)
        lanes[k] = pairOf (a[k], b[k]);
    return std::bit_cast<Lanes> (lanes);
}

/** The two structs of floats back from their lanes. */
template <typename Floats, typename Lanes>
void splitRuns (const Lanes& lanes, Floats& first, Floats& second) noexcept
{
    constexpr auto n = sizeof (Floats) / sizeof (float);
    static_assert (sizeof (Floats) == n * sizeof (float) && sizeof (Lanes) == n * sizeof (Pair));
    const auto v = std::bit_cast<std::array<Pair, n>> (lanes);
    std::array<float, n> a {}, b {};
    for (std::size_t k = 0; k < n; ++k)
    {
        a[k] = v[k][0];
        b[k] = v[k][1];
    }
    first = std::bit_cast<Floats> (a);
    second = std::bit_cast<Floats> (b);
}
} // namespace quenz::dsp::modelpair
