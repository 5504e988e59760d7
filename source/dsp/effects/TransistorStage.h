#pragma once

#include <dsp/common/FastMath.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace quenz::dsp::transistorstage
{
/**
 * One gain stage of the transistor drive (an input coupling filter, a 470 kΩ bias path, a 470 pF
 * capacitor and a diode-like exponential junction), its node voltage found with one
 * Newton–Raphson step per sample in single precision. Written once over its number type: F is
 * float for one voice, or a vector of floats for one voice per lane (DriveLanes), each lane then
 * taking the same IEEE operations in the same order as the voice alone.
 */

// The stage's circuit values.
inline constexpr float junctionVoltage = 0.7f;
inline constexpr float inverseThermalVoltage = 38.68472f; // 1 / 25.85 mV
inline constexpr float log2e = 1.442695f;
inline constexpr float biasConductance = 2.1276596e-6f; // 1 / 470 kΩ
inline constexpr float saturationCurrent = 5.04e-9f;
inline constexpr float junctionSlope = 1.9497098e-7f; // saturationCurrent / thermal voltage
inline constexpr float feedback = 66.666664f;
inline constexpr float loadResistance = 100000.0f;

inline constexpr float exponentScale = inverseThermalVoltage * log2e; // d × this: the exponent of two of E
inline constexpr float newtonGain = feedback * loadResistance; // h' (v) = 1 + this × I'
inline constexpr float sinhWeight = newtonGain * saturationCurrent * 0.5f; // Is sinh = Is (E − 1/E) / 2
inline constexpr float coshWeight = newtonGain * junctionSlope * 0.5f;

/** A stage's settings for a sample rate: the same for every stage at that rate. */
template <typename F>
struct Coefficients
{
    // Input coupling filter: the bilinear transform of 0.01 s / (1 + 0.011 s).
    F a1 {}, b0 {}, b1 {};
    F conductance {}; // of the capacitor's companion model, 2 C fs
    F linearConductance {}; // conductance + 1 / 470 kΩ: the node's linear paths
    F linearSlope {}; // 1 + 66.67 × 100 kΩ × linearConductance: the Newton step's linear part

    static Coefficients<float> at (double sampleRate) noexcept
    {
        const double k = 2.0 * sampleRate;
        const double m = 1.0 / (1.0 + 0.011 * k);
        Coefficients<float> c;
        c.a1 = (float) ((1.0 - 0.011 * k) * m);
        c.b0 = (float) (0.01 * k * m);
        c.b1 = (float) (-0.01 * k * m);
        c.conductance = 9.4e-10f * (float) sampleRate;
        c.linearConductance = c.conductance + biasConductance;
        c.linearSlope = 1.0f + newtonGain * c.linearConductance;
        return c;
    }
};

/** A stage's state: node voltage, coupling filter, capacitor. */
template <typename F>
struct State
{
    F v {}, z {}, ic {};
};

namespace detail
{
    template <typename F>
    using IntsOf = std::conditional_t<std::is_same_v<F, float>, std::int32_t, decltype (F {} < F {})>;

    /** The whole part of y as fastExp2Cubic splits it (one less for negative y), without a branch. */
    template <typename F>
    [[gnu::always_inline]] inline IntsOf<F> wholePart (F y) noexcept
    {
        if constexpr (std::is_same_v<F, float>)
            return (std::int32_t) y - (std::int32_t) (y < 0.0f);
        else
            return __builtin_convertvector (y, IntsOf<F>) + (y < 0.0f); // a true comparison is −1
    }

    template <typename F>
    [[gnu::always_inline]] inline F asFloat (IntsOf<F> k) noexcept
    {
        if constexpr (std::is_same_v<F, float>)
            return (float) k;
        else
            return __builtin_convertvector (k, F);
    }

    /** 2^k for a whole k within the normal range (|k| ≤ 126 here), from the exponent field. */
    template <typename F>
    [[gnu::always_inline]] inline F wholePower (IntsOf<F> k) noexcept
    {
        if constexpr (std::is_same_v<F, float>)
            return std::bit_cast<float> ((std::uint32_t) (k + 127) << 23);
        else
            return (F) ((k + 127) << 23);
    }

    /** y within ±125, as std::clamp gives it (a NaN stays NaN). */
    template <typename F>
    [[gnu::always_inline]] inline F clampExponent (F y) noexcept
    {
        if constexpr (std::is_same_v<F, float>)
        {
            // A branch beside the main path: the limits matter only far outside the circuit's range.
            if (! (y > -125.0f && y < 125.0f)) [[unlikely]]
                y = std::clamp (y, -125.0f, 125.0f);
            return y;
        }
        else
        {
            return y < -125.0f ? F {} - 125.0f : (125.0f < y ? F {} + 125.0f : y);
        }
    }
} // namespace detail

/** One sample in, the node voltage out. */
template <typename F>
[[gnu::always_inline]] inline F step (const Coefficients<F>& c, State<F>& s, F x) noexcept
{
    const F u = c.b0 * x + s.z;
    s.z = c.b1 * x - c.a1 * u;

    const F d = s.v - junctionVoltage;

    // The junction's exponential E as a power of two, by the cubic of fastExp2Cubic. The exponent
    // stays within ±125: at −126 the power would reach the bottom of the float range, E would be
    // 0 and 1/E infinite; above 127 it leaves the float range altogether. With both limits a
    // stage stays finite for any input.
    const F y = detail::clampExponent (d * exponentScale);
    // y = k + t as fastExp2Cubic splits it (k one less for negative y), without a branch: the
    // sign of y changes all the time while a voice drives the stage.
    const auto k = detail::wholePart (y);
    const F t = y - detail::asFloat<F> (k);
    const F mantissa = 1.0f + fastmath::exp2Cubic1 * t + (fastmath::exp2Cubic3 * t + fastmath::exp2Cubic2) * (t * t); // E = m 2^k

    // One Newton step towards h (v) = v + 66.67 (100 kΩ × I + u) = 0, where the current into the
    // node is I = d G − ic + d / 470 kΩ + Is sinh and its slope by v (with the capacitor's state
    // held) I' = G + 1 / 470 kΩ + Is / Vt cosh, with sinh and cosh of E = m 2^k as (E ∓ 1/E) / 2:
    //     h / h' = (A + a (E − 1/E)) / (B + b (E + 1/E)),
    // A and B the linear parts, a and b the weights of the hyperbolic ones. Both multiplied by
    // E / 2^k, the step takes one division, and everything but m is ready before the exponential.
    const F up = detail::wholePower<F> (k), down = detail::wholePower<F> (-k);
    const F linear = (s.v + feedback * u) + newtonGain * (d * c.linearConductance - s.ic);
    const F squared = mantissa * mantissa;
    const F numerator = (linear * mantissa - sinhWeight * down) + (sinhWeight * up) * squared;
    const F denominator = (c.linearSlope * mantissa + coshWeight * down) + (coshWeight * up) * squared;
    s.v -= numerator / denominator;

    s.ic = 2.0f * c.conductance * (s.v - junctionVoltage) - s.ic;
    return s.v;
}
} // namespace quenz::dsp::transistorstage
