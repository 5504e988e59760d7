#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

/**
 * The saturation's hysteresis loop at twice the sample rate, with the half-band filters around
 * it and the make-up gain, bass shelf and DC blocker after it, written once for one voice and for
 * several voices side by side (SaturationLanes).
 *
 * Every function here is a template over its number types: double and float for one voice, or
 * vectors of the compiler's vector extension holding one voice per lane. A lane does the same
 * IEEE operations in the same order as one voice alone (the project compiles without fused
 * multiply-adds), and where the solve branches, the lanes compute both sides where any lane
 * needs the other one and keep per lane the side the lane takes alone. So every lane's output
 * is, bit for bit, what the voice gives by itself, whatever the lane count or instruction set.
 *
 * Everything is inlined into its caller, so each kernel compiled for its own instruction set
 * ([[gnu::target]]) carries its own copy.
 */
namespace quenz::dsp::saturationloop
{
/** Doubles and floats in N lanes; one lane is the plain double and float. */
template <int N>
struct Lanes;

template <>
struct Lanes<1>
{
    using Doubles = double;
    using Floats = float;
};

template <>
struct Lanes<2>
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Floats = float __attribute__ ((vector_size (8)));
};

template <>
struct Lanes<4>
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
};

template <>
struct Lanes<8>
{
    using Doubles = double __attribute__ ((vector_size (64)));
    using Floats = float __attribute__ ((vector_size (32)));
};

/** A comparison's result on D: a bool for one voice, a lane mask (all ones for true) for lanes. */
template <typename D>
using MaskOf = decltype (D {} < D {});

/** The same value in every lane (also -0.0, which adding it to zeros would not keep). */
template <typename V, typename T>
[[nodiscard, gnu::always_inline]] inline V splat (T x) noexcept
{
    if constexpr (std::is_arithmetic_v<V>)
        return (V) x;
    else
        return x - V {};
}

/** Lane for lane: a where the mask is set, else b (for one voice, mask ? a : b). */
template <typename Mask, typename D>
[[nodiscard, gnu::always_inline]] inline D pick (Mask mask, D a, D b) noexcept
{
    return mask ? a : b;
}

/** Whether the mask is set in any lane. */
[[nodiscard, gnu::always_inline]] inline bool anyLane (bool mask) noexcept
{
    return mask;
}

[[nodiscard, gnu::always_inline]] inline bool anyLane (MaskOf<Lanes<2>::Doubles> mask) noexcept
{
    return (mask[0] | mask[1]) != 0;
}

[[nodiscard, gnu::always_inline]] inline bool anyLane (MaskOf<Lanes<4>::Doubles> mask) noexcept
{
    return anyLane (__builtin_shufflevector (mask, mask, 0, 1) | __builtin_shufflevector (mask, mask, 2, 3));
}

[[nodiscard, gnu::always_inline]] inline bool anyLane (MaskOf<Lanes<8>::Doubles> mask) noexcept
{
    return anyLane (__builtin_shufflevector (mask, mask, 0, 1, 2, 3) | __builtin_shufflevector (mask, mask, 4, 5, 6, 7));
}

/** Whether the mask is set in every lane. */
template <typename Mask>
[[nodiscard, gnu::always_inline]] inline bool everyLane (Mask mask) noexcept
{
    if constexpr (std::is_same_v<Mask, bool>)
        return mask;
    else
        return ! anyLane (~mask);
}

/** |x|, lane for lane: the sign bit cleared, as std::abs does. */
template <typename D>
[[nodiscard, gnu::always_inline]] inline D magnitude (D x) noexcept
{
    if constexpr (std::is_arithmetic_v<D>)
    {
        return std::abs (x);
    }
    else
    {
        using Bits = MaskOf<D>;
        return (D) ((Bits) x & splat<Bits> (0x7FFFFFFFFFFFFFFFll));
    }
}

/** Floats to doubles and back, lane for lane, rounding as the plain conversions do. */
template <typename D, typename F>
[[nodiscard, gnu::always_inline]] inline D toDoubles (F x) noexcept
{
    if constexpr (std::is_arithmetic_v<F>)
        return (double) x;
    else
        return __builtin_convertvector (x, D);
}

template <typename F, typename D>
[[nodiscard, gnu::always_inline]] inline F toFloats (D x) noexcept
{
    if constexpr (std::is_arithmetic_v<D>)
        return (float) x;
    else
        return __builtin_convertvector (x, F);
}

//==============================================================================
// The loop's fixed constants: mean-field coupling, pinning (loop width), reversibility.
inline constexpr double alpha = 0.0016;
inline constexpr double pinning = 0.47875;
inline constexpr double reversibility = 0.49;
inline constexpr double irreversibility = 1.0 - reversibility;

/** A magnetisation beyond this (or not finite) is a runaway of the solver, not a signal. */
inline constexpr double runawayLimit = 20.0;

/**
 * A second Newton step only when the first step (subtracted from M) is above this; the test is
 * signed, so a first step that raises M, however far, ends the solve. The loop's sound depends on it.
 */
inline constexpr double secondStepThreshold = 1.0e-4;

/** Below this |Q| the loop takes the small-argument values of L, L′, L″. */
inline constexpr double smallQ = 0.001;

/**
 * Above this |Q| the numerators' powers of W would overflow in the solver's products (they
 * reach about |Q|⁶⁰); the fractions are then divided out instead. Only a runaway gets there.
 */
inline constexpr double largeQ = 1.0e4;

/** The loop's settings at one amount, with the products the solver uses per sample. */
template <typename D>
struct ModelParametersOf
{
    D ms {}; // saturation magnetisation
    D invA {}; // 1 / a, a the width of the anhysteretic curve
    D alphaInvA {}; // α / a: how far the magnetisation moves the Langevin argument
    D alphaMs {};
    D crMsOverA {};
    D alphaCrMsOverA {};
    D alphaMsOverA {};
    D alphaCrMsOverA2 {};
    D alpha2CrMsOverA2 {};
};

using ModelParameters = ModelParametersOf<double>;

/** The settings at an amount (0 to 1) in each lane. */
template <typename D, typename F>
[[nodiscard, gnu::always_inline]] inline ModelParametersOf<D> parametersFor (F amount) noexcept
{
    ModelParametersOf<D> p;
    p.ms = 0.5 + 1.5 * (1.0 - toDoubles<D> (amount));
    const F drive = 1.25f - 0.75f * amount;
    const D a = p.ms / (0.01 + 6.0 * toDoubles<D> (drive));
    p.invA = 1.0 / a;
    p.alphaInvA = alpha * p.invA;
    p.alphaMs = alpha * p.ms;
    const D msOverA = p.ms / a;
    p.crMsOverA = reversibility * msOverA;
    p.alphaCrMsOverA = alpha * p.crMsOverA;
    p.alphaMsOverA = alpha * msOverA;
    p.alphaCrMsOverA2 = p.alphaCrMsOverA / a;
    p.alpha2CrMsOverA2 = alpha * p.alphaCrMsOverA2;
    return p;
}

/**
 * The Langevin function L (Q) = coth Q − 1/Q, with coth from its rational (Padé) form
 * (28Q⁶ + 3150Q⁴ + 62370Q² + 135135) / (Q (Q⁶ + 378Q⁴ + 17325Q² + 135135)), and the loop's
 * formulas for its derivatives, L′ = 1/Q² − coth² + 1 and L″ = 2 coth (coth² − 1) − 2/Q³.
 * The form is close only for small |Q| and falls towards 0 for large |Q|, where the true coth
 * tends to ±1; the loop's sound at high drive comes from this form, so it stays.
 *
 * All three are fractions over powers of the Padé denominator W (x = Q²):
 *   W = x³ + 378x² + 17325x + 135135,   L = Q·E / W,   L′ = L1 / W²,   L″ = Q·P2 / W³,
 *   E = 27x² + 2772x + 45045,
 *   L1 = x⁶ − 27x⁵ + 1890x⁴ + 130284x³ + 15187095x² + 343378035x + 6087156075,
 *   P2 = −(56x⁸ + 4734x⁷ + 14112x⁶ + 2237004x⁵ + 125500914x⁴ + 19839086190x³
 *          + 746191686240x² + 22096376552250x + 329035134478050),
 * found by writing coth and 1/Q over their common denominator Q·W and cancelling the powers of
 * Q. Kept as numerators they cost no division, and the terms of coth and 1/Q that cancel near
 * Q = 0 are gone. At x = 0 they give the small-|Q| values L = Q/3, L′ = 1/3, L″ = −2Q/15, so
 * those take x = 0.
 */
template <typename D>
struct LangevinTerms
{
    D w; // W
    D lq, le; // L·W = lq·le: Q and E, kept apart so Ms·Q forms early (L and 1 where divided out)
    D l1; // L′·W²
    D curvature; // L″·W³ (only where asked for)
};

template <bool withCurvature, typename D>
[[nodiscard, gnu::always_inline]] inline LangevinTerms<D> langevinTerms (D q) noexcept
{
    const D x = pick (magnitude (q) < smallQ, splat<D> (0.0), q * q);
    const D x2 = x * x;
    const D x4 = x2 * x2;
    LangevinTerms<D> t {};
    t.w = (x + 378.0) * x2 + (17325.0 * x + 135135.0);
    t.lq = q;
    t.le = 27.0 * x2 + (2772.0 * x + 45045.0);
    t.l1 = (x2 + (-27.0 * x + 1890.0)) * x4 + ((130284.0 * x + 15187095.0) * x2 + (343378035.0 * x + 6087156075.0));
    if constexpr (withCurvature)
    {
        const D p2 = -56.0 * (x4 * x4)
                     + ((-4734.0 * x - 14112.0) * x2 + (-2237004.0 * x - 125500914.0)) * x4
                     + ((-19839086190.0 * x - 746191686240.0) * x2 + (-22096376552250.0 * x - 329035134478050.0));
        t.curvature = q * p2;
    }
    return t;
}

/** The same three from the fraction itself (W = 1), for arguments too large for the numerators. */
template <typename D>
[[nodiscard, gnu::always_inline]] inline LangevinTerms<D> langevinDivided (D q) noexcept
{
    const D q2 = q * q;
    const D q4 = q2 * q2;
    const D q6 = q4 * q2;
    const D numerator = 28.0 * q6 + 3150.0 * q4 + 62370.0 * q2 + 135135.0;
    const D denominator = q6 + 378.0 * q4 + 17325.0 * q2 + 135135.0;
    const D r = 1.0 / (q * denominator);
    const D coth = numerator * r;
    const D invQ = denominator * r;
    const D invQ2 = invQ * invQ;
    const D coth2 = coth * coth;
    return { splat<D> (1.0), coth - invQ, splat<D> (1.0), invQ2 - coth2 + 1.0, 2.0 * coth * (coth2 - 1.0) - 2.0 * invQ2 * invQ };
}

/** The divided form for one voice kept out of line: only a runaway takes it, and the solve stays small. */
[[nodiscard, gnu::noinline]] inline LangevinTerms<double> langevinDividedOutOfLine (double q) noexcept
{
    return langevinDivided (q);
}

/** L, L′ (and L″) at q: the numerators where |Q| allows them, else the divided-out fractions. */
template <bool withCurvature, typename D>
[[nodiscard, gnu::always_inline]] inline LangevinTerms<D> langevinAt (D q) noexcept
{
    const auto numeratorsFit = magnitude (q) <= largeQ;
    if constexpr (std::is_arithmetic_v<D>)
    {
        return numeratorsFit ? langevinTerms<withCurvature> (q) : langevinDividedOutOfLine (q);
    }
    else
    {
        auto t = langevinTerms<withCurvature> (q);
        if (! everyLane (numeratorsFit))
        {
            const auto divided = langevinDivided (q);
            t.w = pick (numeratorsFit, t.w, divided.w);
            t.lq = pick (numeratorsFit, t.lq, divided.lq);
            t.le = pick (numeratorsFit, t.le, divided.le);
            t.l1 = pick (numeratorsFit, t.l1, divided.l1);
            t.curvature = pick (numeratorsFit, t.curvature, divided.curvature);
        }
        return t;
    }
}

/**
 * dM/dt of the loop at (M, H, dH/dt) = f (M) = D·(f1 + f2)/f3 with f1 = κ·Mdiff/den,
 * f2 = (cr·Ms/a)·L′, f3 = 1 − (α·cr·Ms/a)·L′, den = nc·δ·k − α·Mdiff, Mdiff = Ms·L − M, as
 * fractions over powers of W: Mdiff = md/W, den = dn/W, f3 = f3w/W², so f = D·g / (dn·f3w) with
 * g = κ·md·W² + (cr·Ms/a)·L1·dn.
 */
template <typename D>
struct LoopTerms
{
    D w;
    D w2;
    D l1;
    D dn;
    D f3w;
    D p; // dn·f3w, the denominator of f / D
    D g; // the numerator of f / D
    MaskOf<D> lagging; // κ ≠ 0: M lags the anhysteretic curve in the direction H moves
    D curvature;
};

template <bool withCurvature, typename D>
[[nodiscard, gnu::always_inline]] inline LoopTerms<D> loopTerms (D m, D hOverA, D delta, const ModelParametersOf<D>& p) noexcept
{
    const D q = hOverA + p.alphaInvA * m;
    const auto l = langevinAt<withCurvature> (q);

    LoopTerms<D> t;
    t.w = l.w;
    t.w2 = l.w * l.w;
    t.l1 = l.l1;
    t.curvature = l.curvature;
    const D md = (p.ms * l.lq) * l.le - m * l.w;
    t.dn = (irreversibility * pinning * delta + alpha * m) * l.w - (p.alphaMs * l.lq) * l.le;
    t.f3w = t.w2 - p.alphaCrMsOverA * l.l1;
    t.p = t.dn * t.f3w;
    t.lagging = delta * md > 0.0;
    t.g = (p.crMsOverA * l.l1) * t.dn + pick (t.lagging, (irreversibility * md) * t.w2, splat<D> (0.0));
    return t;
}

/**
 * The hysteresis loop at the oversampled rate: the magnetisation M that follows the field H,
 * integrated with one (sometimes two) Newton–Raphson steps per sample.
 */
template <typename D>
struct HysteresisOf
{
    D tAlpha = splat<D> (1.0 / (2.0 * 44100.0 * 1.9)); // integration step
    D derivativeScale = splat<D> (1.75 * 2.0 * 44100.0); // 1.75 / T of the field's derivative
    D m1 {}; // previous magnetisation
    D h1 {}; // previous field
    D d1 {}; // previous derivative of the field

    void prepare (double oversampledRate) noexcept
    {
        const double period = 1.0 / oversampledRate;
        tAlpha = period / 1.9;
        derivativeScale = 1.75 / period;
    }

    void clear() noexcept { m1 = h1 = d1 = D {}; }

    /** After a block: lets values that have died away reach exactly 0. */
    void settle() noexcept
    {
        if (std::abs (h1) <= 1.0e-7)
            h1 = 0.0;
        if (std::abs (d1) <= 1.0e-7)
            d1 = 0.0;
        if (h1 == 0.0 && d1 == 0.0)
            m1 = 0.0;
    }

    /** One sample: the magnetisation for field h. */
    [[gnu::always_inline]] inline D processSample (D h, const ModelParametersOf<D>& p) noexcept
    {
        D d = derivativeScale * (h - h1) - 0.75 * d1;
        const D delta = pick (d >= 0.0, splat<D> (1.0), splat<D> (-1.0));
        const D previousDelta = pick (d1 >= 0.0, splat<D> (1.0), splat<D> (-1.0));

        // Trapezoidal integration of dM/dt from the previous sample, solved for M by Newton–Raphson:
        // step = ((M − M1) − Tα·(f (M) + fp)) / (1 − Tα·f′ (M)), fp = f (M1, H1, D1).
        //
        // With fp = D1·gp/pp and f, f′ as fractions over powers of W (see loopTerms), multiplying the
        // step's numerator and denominator by W·dn²·f3w²·pp leaves one division per step:
        //   num = W·P·(((M − M1)·pp − Tα·D1·gp)·P − Tα·D·pp·g)
        //   den = pp·W·P² − Tα·D·pp·(A·c·dn·P + B·c·dn·g + [κ ≠ 0] nc²·k·δ·u·W³·f3w)
        // with P = dn·f3w, c = L″·W³ (curvature), u = (α·Ms/a)·L1 − W² (that is (α·Ms/a)·L′ − 1 over
        // W²), A = α·cr·Ms/a² and B = α·A. The original form took five divisions per step.
        const auto previous = loopTerms<false> (m1, h1 * p.invA, previousDelta, p);
        const D pp = previous.p;
        const D tFp = (tAlpha * d1) * previous.g;
        const D hOverA = h * p.invA;
        const D tdPp = (tAlpha * d) * pp;
        const D tdPpA = tdPp * p.alphaCrMsOverA2;
        const D tdPpB = tdPp * p.alpha2CrMsOverA2;
        const D tdPpK = tdPp * (irreversibility * irreversibility * pinning * delta);

        const auto newtonStep = [&](D m) __attribute__ ((always_inline))
        {
            const auto t = loopTerms<true> (m, hOverA, delta, p);
            const D wP = t.w * t.p;
            const D num = wP * (((m - m1) * pp - tFp) * t.p - tdPp * t.g);
            const D cDn = t.curvature * t.dn;
            const D u = p.alphaMsOverA * t.l1 - t.w2;
            const D irreversiblePart = pick (t.lagging, (tdPpK * (t.w2 * t.w)) * (u * t.f3w), splat<D> (0.0));
            const D den = ((pp * t.w) * (t.p * t.p) - irreversiblePart) - ((tdPpA * t.p) * cDn + (tdPpB * cDn) * t.g);
            return num / den;
        };
        const D firstStep = newtonStep (m1);
        D m = m1 - firstStep;
        const auto again = firstStep > secondStepThreshold;
        if (anyLane (again))
            m = pick (again, m - newtonStep (m), m);

        const auto inRange = magnitude (m) <= runawayLimit;
        m = pick (inRange, m, splat<D> (0.0));
        d = pick (inRange, d, splat<D> (0.0));
        m1 = m;
        h1 = h;
        d1 = d;
        return m;
    }
};

using Hysteresis = HysteresisOf<double>;

/**
 * The 2x up- and down-sampling around the loop: the half-band polyphase IIR filters of JUCE's
 * maximum-quality 2x oversampler (juce::dsp::Oversampling, filterHalfBandPolyphaseIIR), with
 * its coefficients and its arithmetic in its order, but run sample by sample inside the loop's
 * pass. There the filters' work hides behind the loop's long chain of dependent steps, and no
 * oversampled buffer is needed.
 */
template <typename F>
struct HalfBandFiltersOf
{
    // Allpass sections of each path, as JUCE's design gives them for these specifications.
    static constexpr int upDirect = 4, upDelayed = 3, downDirect = 3, downDelayed = 3;
    static constexpr int upSections = upDirect + upDelayed, downSections = downDirect + downDelayed;

    std::array<F, upSections> upCoefficients {};
    std::array<F, downSections> downCoefficients {};
    std::array<F, upSections> upStates {};
    std::array<F, downSections> downStates {};
    F downDelay {}; // the delayed path's previous output
};

/** The filters of one voice, designed when made. */
struct HalfBandFilters : HalfBandFiltersOf<float>
{
    HalfBandFilters();
    void clear() noexcept;

    /** What JUCE does to the states after every block: values within ±1e-8 become 0. */
    void snapToZero() noexcept;

    /** The two paths' outputs, the direct path's and the delayed path's. */
    struct PathOutputs
    {
        float direct, delayed;
    };

    /**
     * The up paths at rest under a constant input: each allpass section's state where its own
     * recursion keeps it, in floats; returns what the paths then give the loop.
     */
    PathOutputs restUp (float input) noexcept;

    /** The down paths at rest under the loop's outputs held constant; returns the filters' output then. */
    float restDown (PathOutputs loopOutputs) noexcept;
};

/** One input sample through the upsampler, the loop at twice the rate and the downsampler. */
template <typename D, typename F, typename ParametersAt>
[[nodiscard, gnu::always_inline]] inline F oversampledSample (F x, int i, HysteresisOf<D>& loop, HalfBandFiltersOf<F>& filters, ParametersAt&& parametersAt) noexcept
{
    using Filters = HalfBandFiltersOf<F>;

    // One first-order allpass section of JUCE's polyphase structure.
    const auto allpass = [](F input, F coefficient, F & state) __attribute__ ((always_inline))
    {
        const F output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    };

    F even = x;
    for (std::size_t k = 0; k < Filters::upDirect; ++k)
        even = allpass (even, filters.upCoefficients[k], filters.upStates[k]);
    F odd = x;
    for (std::size_t k = Filters::upDirect; k < Filters::upSections; ++k)
        odd = allpass (odd, filters.upCoefficients[k], filters.upStates[k]);

    F direct = toFloats<F> (loop.processSample (toDoubles<D> (even), parametersAt (2 * i)));
    F delayed = toFloats<F> (loop.processSample (toDoubles<D> (odd), parametersAt (2 * i + 1)));

    for (std::size_t k = 0; k < Filters::downDirect; ++k)
        direct = allpass (direct, filters.downCoefficients[k], filters.downStates[k]);
    for (std::size_t k = Filters::downDirect; k < Filters::downSections; ++k)
        delayed = allpass (delayed, filters.downCoefficients[k], filters.downStates[k]);
    const F y = (filters.downDelay + direct) * 0.5f;
    filters.downDelay = delayed;
    return y;
}

//==============================================================================
inline constexpr float shelfK = 1.4142135f; // 1 / Q of the bass shelf, Q = 1 / √2

/** sqrt lane for lane (for one voice, std::sqrt): correctly rounded either way. */
template <typename F>
[[nodiscard, gnu::always_inline]] inline F squareRoot (F x) noexcept
{
    if constexpr (std::is_arithmetic_v<F>)
    {
        return std::sqrt (x);
    }
    else
    {
        for (int k = 0; k < (int) (sizeof (F) / sizeof (x[0])); ++k)
            x[k] = std::sqrt (x[k]);
        return x;
    }
}

/** The second-order state-variable low shelf behind the loop, in single precision. */
template <typename F>
struct BassShelfOf
{
    F g0 {}; // tan (π cutoff / fs)
    F ic1 {}, ic2 {}; // integrator states

    // Coefficients for one gain:
    F a1 = splat<F> (1.0f), a2 {}, a3 {}, kgA1 {}, m1 {}, m2 = splat<F> (1.0f);

    /** Every field, for moving voices' shelves into lanes and back. */
    static constexpr std::array<F BassShelfOf::*, 9> fields { &BassShelfOf::g0, &BassShelfOf::ic1, &BassShelfOf::ic2, &BassShelfOf::a1, &BassShelfOf::a2,
                                                              &BassShelfOf::a3, &BassShelfOf::kgA1, &BassShelfOf::m1, &BassShelfOf::m2 };

    void clear() noexcept { ic1 = ic2 = F {}; }

    /** Coefficients for a shelf of linear gain gain at DC (1 at high frequencies). */
    [[gnu::always_inline]] void setGain (F gain) noexcept
    {
        const F sqrtGain = squareRoot (gain);
        const F g = g0 / squareRoot (sqrtGain);
        a1 = 1.0f / (1.0f + g * (g + shelfK));
        a2 = g * a1;
        a3 = g * a2;
        kgA1 = (shelfK + g) * a1;
        m1 = shelfK * sqrtGain;
        m2 = gain;
    }

    [[nodiscard, gnu::always_inline]] F processSample (F x) noexcept
    {
        const F w = x - ic2;
        const F band = a1 * ic1 + a2 * w;
        const F low = ic2 + a2 * ic1 + a3 * w;
        const F high = a1 * w - kgA1 * ic1;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return high + m1 * band + m2 * low;
    }
};

using BassShelf = BassShelfOf<float>;

/**
 * What follows the loop in a voice's saturation, run in the same lanes: the make-up gain, the
 * bass shelf and the DC blocker (a one-pole high-pass in double precision), both recursions
 * bound by their latency.
 */
struct LoopTail
{
    const float* makeUps = nullptr; // the make-up gain at each sample while it moves, else null
    float makeUpValue = 1.0f; // the make-up gain of the whole block while it holds still
    const float* bassGains = nullptr; // the shelf's gain at each sample while it moves, else null
    BassShelf* shelf = nullptr; // set for the block's gain while it holds still
    double* dcState = nullptr;
    double dcCoefficient = 1.0; // 1 / (1 + g)
    float largest = 0.0f; // out: the largest magnitude of the result
};

/**
 * One voice's block for the loop: its state, its samples (the loop's input, replaced by its
 * output) and its amount, and what follows the loop.
 */
struct LoopPiece
{
    Hysteresis* hysteresis = nullptr;
    HalfBandFilters* filters = nullptr;
    float* samples = nullptr;
    int numSamples = 0;
    const float* amounts = nullptr; // the amount at each oversampled sample while it moves, else null
    float amount = 0.0f; // the amount of the whole block while it holds still
    LoopTail* tail = nullptr;
};

/** A V whose lane k is get (k); for one lane, get (0). */
template <typename V, int N, typename Get>
[[nodiscard, gnu::always_inline]] inline V gatherLanes (Get&& get) noexcept
{
    if constexpr (N == 1)
    {
        return get (0);
    }
    else
    {
        V v;
        for (int k = 0; k < N; ++k)
            v[k] = get (k);
        return v;
    }
}

/** Lane k of v; for one lane, v. */
template <int N, typename V>
[[nodiscard, gnu::always_inline]] inline auto laneOf (const V& v, int k) noexcept
{
    if constexpr (N == 1)
        return v;
    else
        return v[k];
}

/**
 * The tails (LoopTail) of N voices' blocks of one length side by side, sample by sample as the
 * loop gives them: their states go into the lanes when made, and back out in store.
 */
template <int N>
struct TailLanes
{
    using D = typename Lanes<N>::Doubles;
    using F = typename Lanes<N>::Floats;

    const LoopPiece* pieces;
    BassShelfOf<F> shelf;
    D c {};
    D dc {};
    F largest {};
    F steadyMakeUps {}; // each lane's make-up gain while it holds still
    F steadyGains {}; // each lane's shelf gain while it holds still
    bool makeUpMoves = false; // in some lane
    bool gainMoves = false; // in some lane

    [[gnu::always_inline]] explicit TailLanes (const LoopPiece* lanePieces) noexcept
        : pieces (lanePieces)
    {
        for (std::size_t f = 0; f < BassShelf::fields.size(); ++f)
            shelf.*BassShelfOf<F>::fields[f] = gatherLanes<F, N> ([&] (int k) { return pieces[k].tail->shelf->*BassShelf::fields[f]; });
        c = gatherLanes<D, N> ([this] (int k) { return pieces[k].tail->dcCoefficient; });
        dc = gatherLanes<D, N> ([this] (int k) { return *pieces[k].tail->dcState; });
        steadyMakeUps = gatherLanes<F, N> ([this] (int k) { return pieces[k].tail->makeUpValue; });
        // A lane whose gain holds still keeps the coefficients of its gain: the same at every sample.
        steadyGains = shelf.m2;
        for (int k = 0; k < N; ++k)
        {
            makeUpMoves = makeUpMoves || pieces[k].tail->makeUps != nullptr;
            gainMoves = gainMoves || pieces[k].tail->bassGains != nullptr;
        }
    }

    /** Sample i of the loop's output in every lane, through the tail. */
    [[nodiscard, gnu::always_inline]] F processSample (F y, int i) noexcept
    {
        if (gainMoves)
            shelf.setGain (gatherLanes<F, N> ([&] (int k) { return pieces[k].tail->bassGains != nullptr ? pieces[k].tail->bassGains[i] : laneOf<N> (steadyGains, k); }));
        const F makeUp = makeUpMoves ? gatherLanes<F, N> ([&] (int k) { return pieces[k].tail->makeUps != nullptr ? pieces[k].tail->makeUps[i] : laneOf<N> (steadyMakeUps, k); })
                                     : steadyMakeUps;
        const F shelved = shelf.processSample (y * makeUp);

        // A one-pole topology-preserving high-pass: y is the input less its low-passed part.
        const D x = toDoubles<D> (shelved);
        const D high = (x - dc) * c;
        dc = 2.0 * (x - high) - dc;
        const F out = toFloats<F> (high);
        if constexpr (N == 1)
        {
            largest = std::max (largest, std::abs (out));
        }
        else
        {
            const F size = (F) ((MaskOf<F>) out & splat<MaskOf<F>> (0x7FFFFFFF));
            largest = pick (largest < size, size, largest);
        }
        return out;
    }

    [[gnu::always_inline]] void store() const noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            auto& tail = *pieces[k].tail;
            for (std::size_t f = 0; f < BassShelf::fields.size(); ++f)
                tail.shelf->*BassShelf::fields[f] = laneOf<N> (shelf.*BassShelfOf<F>::fields[f], k);
            *tail.dcState = laneOf<N> (dc, k);
            tail.largest = laneOf<N> (largest, k);
        }
    }
};

/**
 * The loop over N voices' blocks of one length side by side, voice k in lane k: each voice's
 * state goes into its lane when made, every sample (step) runs through all lanes at once, and
 * each voice's state comes back out, settled, in store; each output sample goes on through the
 * voice's tail (TailLanes) as it comes. N = 1 is the loop of one voice.
 */
template <int N>
struct LoopLanes
{
    using D = typename Lanes<N>::Doubles;
    using F = typename Lanes<N>::Floats;
    using Filters = HalfBandFiltersOf<F>;

    const LoopPiece* pieces;
    HysteresisOf<D> loop;
    Filters filters;
    TailLanes<N> tail;
    bool steady = true; // the loop's parameters once per block, or per sample while an amount ramps
    ModelParametersOf<D> steadyParameters {};

    // Local copies keep the states in registers as far as they go.
    [[gnu::always_inline]] explicit LoopLanes (const LoopPiece* lanePieces) noexcept
        : pieces (lanePieces),
          tail (lanePieces)
    {
        const auto hysteresisLanes = [this](double Hysteresis::*member) __attribute__ ((always_inline))
        {
            return gatherLanes<D, N> ([&] (int k) { return pieces[k].hysteresis->*member; });
        };
        loop.tAlpha = hysteresisLanes (&Hysteresis::tAlpha);
        loop.derivativeScale = hysteresisLanes (&Hysteresis::derivativeScale);
        loop.m1 = hysteresisLanes (&Hysteresis::m1);
        loop.h1 = hysteresisLanes (&Hysteresis::h1);
        loop.d1 = hysteresisLanes (&Hysteresis::d1);

        const auto filterLanes = [this](auto&& read) __attribute__ ((always_inline))
        {
            return gatherLanes<F, N> ([&] (int k) { return read (*pieces[k].filters); });
        };
        for (std::size_t s = 0; s < Filters::upSections; ++s)
        {
            filters.upCoefficients[s] = filterLanes ([s] (const HalfBandFilters& f) { return f.upCoefficients[s]; });
            filters.upStates[s] = filterLanes ([s] (const HalfBandFilters& f) { return f.upStates[s]; });
        }
        for (std::size_t s = 0; s < Filters::downSections; ++s)
        {
            filters.downCoefficients[s] = filterLanes ([s] (const HalfBandFilters& f) { return f.downCoefficients[s]; });
            filters.downStates[s] = filterLanes ([s] (const HalfBandFilters& f) { return f.downStates[s]; });
        }
        filters.downDelay = filterLanes ([] (const HalfBandFilters& f) { return f.downDelay; });

        for (int k = 0; k < N; ++k)
            steady = steady && pieces[k].amounts == nullptr;
        if (steady)
            steadyParameters = parametersFor<D> (gatherLanes<F, N> ([this] (int k) { return pieces[k].amount; }));
    }

    /** Sample i of every lane, with the loop's parameters as parametersAt gives them. */
    template <typename ParametersAt>
    [[gnu::always_inline]] void step (int i, ParametersAt&& parametersAt) noexcept
    {
        const F x = gatherLanes<F, N> ([&] (int k) { return pieces[k].samples[i]; });
        const F y = tail.processSample (oversampledSample (x, i, loop, filters, parametersAt), i);
        for (int k = 0; k < N; ++k)
            pieces[k].samples[i] = laneOf<N> (y, k);
    }

    /** Sample i of every lane, with the amounts held or ramping as the lanes' voices have them. */
    [[gnu::always_inline]] void step (int i) noexcept
    {
        if (steady)
            step (i, [this] (int) -> const ModelParametersOf<D>& { return steadyParameters; });
        else
            step (
                i, [this](int j) __attribute__ ((always_inline)) {
                    return parametersFor<D> (gatherLanes<F, N> ([&] (int k) { return pieces[k].amounts != nullptr ? pieces[k].amounts[j] : pieces[k].amount; }));
                });
    }

    [[gnu::always_inline]] void store() noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            auto& h = *pieces[k].hysteresis;
            h.m1 = laneOf<N> (loop.m1, k);
            h.h1 = laneOf<N> (loop.h1, k);
            h.d1 = laneOf<N> (loop.d1, k);
            h.settle();

            auto& f = *pieces[k].filters;
            for (std::size_t s = 0; s < Filters::upSections; ++s)
                f.upStates[s] = laneOf<N> (filters.upStates[s], k);
            for (std::size_t s = 0; s < Filters::downSections; ++s)
                f.downStates[s] = laneOf<N> (filters.downStates[s], k);
            f.downDelay = laneOf<N> (filters.downDelay, k);
            f.snapToZero();
        }
        tail.store();
    }
};

/** The loop over N voices' blocks of one length side by side (LoopLanes). */
template <int N>
[[gnu::always_inline]] inline void runLoop (const LoopPiece* pieces) noexcept
{
    LoopLanes<N> lanes { pieces };
    const int numSamples = pieces[0].numSamples;
    // The loop's parameters once per block, or per sample while an amount ramps: two loops.
    if (lanes.steady)
    {
        for (int i = 0; i < numSamples; ++i)
            lanes.step (i, [&lanes] (int) -> const ModelParametersOf<typename LoopLanes<N>::D>& { return lanes.steadyParameters; });
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            lanes.step (i);
    }
    lanes.store();
}

/**
 * Two groups of blocks of one length, of N and M voices, side by side sample by sample: where
 * one group's vectors wait on their last step, the other's go on. Each lane as in runLoop.
 */
template <int N, int M>
[[gnu::always_inline]] inline void runLoops (const LoopPiece* first, const LoopPiece* second) noexcept
{
    LoopLanes<N> a { first };
    LoopLanes<M> b { second };
    const int numSamples = first[0].numSamples;
    if (a.steady && b.steady)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            a.step (i, [&a] (int) -> const ModelParametersOf<typename LoopLanes<N>::D>& { return a.steadyParameters; });
            b.step (i, [&b] (int) -> const ModelParametersOf<typename LoopLanes<M>::D>& { return b.steadyParameters; });
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            a.step (i);
            b.step (i);
        }
    }
    a.store();
    b.store();
}

/** runLoop for one voice, out of line: the saturation's own loop and the lanes' narrowest kernel. */
void runLoopAlone (const LoopPiece& piece) noexcept;

/**
 * The loop at rest under a constant field: from cleared states the field steps to it and stays,
 * and the loop runs until its magnetisation stands still (the field's derivative dies away by
 * 0.75 a step); then that derivative is set to exactly 0, where every further step under the same
 * field keeps the loop as it is. Returns the magnetisation.
 */
double settleLoop (Hysteresis& loop, double field, float amount) noexcept;
} // namespace quenz::dsp::saturationloop
