#include "SaturationEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace quenz::dsp
{
namespace
{
    // The loop's fixed constants: mean-field coupling, pinning (loop width), reversibility.
    constexpr double alpha = 0.0016;
    constexpr double pinning = 0.47875;
    constexpr double reversibility = 0.49;
    constexpr double irreversibility = 1.0 - reversibility;

    /** A magnetisation beyond this (or not finite) is a runaway of the solver, not a signal. */
    constexpr double runawayLimit = 20.0;

    /**
     * A second Newton step only when the first step (subtracted from M) is above this; the test is
     * signed, so a first step that raises M, however far, ends the solve. The loop's sound depends on it.
     */
    constexpr double secondStepThreshold = 1.0e-4;

    constexpr float shelfCutoffHz = 200.0f;
    constexpr float shelfK = 1.4142135f; // 1 / Q, Q = 1 / √2
    constexpr float dcBlockerHz = 45.0f;
    constexpr float silenceThreshold = 1.0e-9f;
    constexpr int maxFadeInSamples = 32;

    /** How long prepare runs the effect on silence before it notes where the DC blocker settled. */
    constexpr int saturationWarmUpSamples = 5000;

    float driveGainFor (float amount) noexcept
    {
        return dbGain (4.0f * std::pow (amount, 1.5f));
    }

    /**
     * mapping, remembering its last argument and result: the smoothers map their parameter on every
     * block and every reset, and the parameter seldom moves, while the mapping costs powers.
     */
    auto remembering (float (*mapping) (float)) noexcept
    {
        return [mapping, argument = std::numeric_limits<float>::quiet_NaN(), result = 0.0f] (float x) mutable {
            if (std::bit_cast<std::uint32_t> (x) != std::bit_cast<std::uint32_t> (argument))
            {
                argument = x;
                result = mapping (x);
            }
            return result;
        };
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
    struct LangevinTerms
    {
        double w; // W
        double lq, le; // L·W = lq·le: Q and E, kept apart so Ms·Q forms early (L and 1 where divided out)
        double l1; // L′·W²
        double curvature; // L″·W³ (only where asked for)
    };

    /** Below this |Q| the loop takes the small-argument values of L, L′, L″. */
    constexpr double smallQ = 0.001;

    /**
     * Above this |Q| the numerators' powers of W would overflow in the solver's products (they
     * reach about |Q|⁶⁰); the fractions are then divided out instead. Only a runaway gets there.
     */
    constexpr double largeQ = 1.0e4;

    template <bool withCurvature>
    [[gnu::always_inline]] inline LangevinTerms langevinTerms (double q) noexcept
    {
        const double x = std::abs (q) < smallQ ? 0.0 : q * q;
        const double x2 = x * x;
        const double x4 = x2 * x2;
        LangevinTerms t {};
        t.w = (x + 378.0) * x2 + (17325.0 * x + 135135.0);
        t.lq = q;
        t.le = 27.0 * x2 + (2772.0 * x + 45045.0);
        t.l1 = (x2 + (-27.0 * x + 1890.0)) * x4 + ((130284.0 * x + 15187095.0) * x2 + (343378035.0 * x + 6087156075.0));
        if constexpr (withCurvature)
        {
            const double p2 = -56.0 * (x4 * x4)
                              + ((-4734.0 * x - 14112.0) * x2 + (-2237004.0 * x - 125500914.0)) * x4
                              + ((-19839086190.0 * x - 746191686240.0) * x2 + (-22096376552250.0 * x - 329035134478050.0));
            t.curvature = q * p2;
        }
        return t;
    }

    /** The same three from the fraction itself (W = 1), for arguments too large for the numerators. */
    [[gnu::noinline]] LangevinTerms langevinDivided (double q) noexcept
    {
        const double q2 = q * q;
        const double q4 = q2 * q2;
        const double q6 = q4 * q2;
        const double numerator = 28.0 * q6 + 3150.0 * q4 + 62370.0 * q2 + 135135.0;
        const double denominator = q6 + 378.0 * q4 + 17325.0 * q2 + 135135.0;
        const double r = 1.0 / (q * denominator);
        const double coth = numerator * r;
        const double invQ = denominator * r;
        const double invQ2 = invQ * invQ;
        const double coth2 = coth * coth;
        return { 1.0, coth - invQ, 1.0, invQ2 - coth2 + 1.0, 2.0 * coth * (coth2 - 1.0) - 2.0 * invQ2 * invQ };
    }

    /**
     * dM/dt of the loop at (M, H, dH/dt) = f (M) = D·(f1 + f2)/f3 with f1 = κ·Mdiff/den,
     * f2 = (cr·Ms/a)·L′, f3 = 1 − (α·cr·Ms/a)·L′, den = nc·δ·k − α·Mdiff, Mdiff = Ms·L − M, as
     * fractions over powers of W: Mdiff = md/W, den = dn/W, f3 = f3w/W², so f = D·g / (dn·f3w) with
     * g = κ·md·W² + (cr·Ms/a)·L1·dn.
     */
    struct LoopTerms
    {
        double w;
        double w2;
        double l1;
        double dn;
        double f3w;
        double p; // dn·f3w, the denominator of f / D
        double g; // the numerator of f / D
        bool lagging; // κ ≠ 0: M lags the anhysteretic curve in the direction H moves
        double curvature;
    };

    template <bool withCurvature>
    [[gnu::always_inline]] inline LoopTerms loopTerms (double m, double hOverA, double delta, const auto& p) noexcept
    {
        const double q = hOverA + p.alphaInvA * m;
        const auto l = std::abs (q) <= largeQ ? langevinTerms<withCurvature> (q) : langevinDivided (q);

        LoopTerms t;
        t.w = l.w;
        t.w2 = l.w * l.w;
        t.l1 = l.l1;
        t.curvature = l.curvature;
        const double md = (p.ms * l.lq) * l.le - m * l.w;
        t.dn = (irreversibility * pinning * delta + alpha * m) * l.w - (p.alphaMs * l.lq) * l.le;
        t.f3w = t.w2 - p.alphaCrMsOverA * l.l1;
        t.p = t.dn * t.f3w;
        t.lagging = delta * md > 0.0;
        t.g = (p.crMsOverA * l.l1) * t.dn + (t.lagging ? (irreversibility * md) * t.w2 : 0.0);
        return t;
    }

    /** x[i] ← x[i] × gain[i]. */
    void multiply (float* x, const float* gain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] *= gain[i];
    }
} // namespace

//==============================================================================
SaturationEffect::ModelParameters SaturationEffect::ModelParameters::forAmount (float amount) noexcept
{
    ModelParameters p;
    p.ms = 0.5 + 1.5 * (1.0 - (double) amount);
    const float drive = 1.25f - 0.75f * amount;
    const double a = p.ms / (0.01 + 6.0 * (double) drive);
    p.invA = 1.0 / a;
    p.alphaInvA = alpha * p.invA;
    p.alphaMs = alpha * p.ms;
    const double msOverA = p.ms / a;
    p.crMsOverA = reversibility * msOverA;
    p.alphaCrMsOverA = alpha * p.crMsOverA;
    p.alphaMsOverA = alpha * msOverA;
    p.alphaCrMsOverA2 = p.alphaCrMsOverA / a;
    p.alpha2CrMsOverA2 = alpha * p.alphaCrMsOverA2;
    return p;
}

void SaturationEffect::Hysteresis::prepare (double oversampledRate) noexcept
{
    const double period = 1.0 / oversampledRate;
    tAlpha = period / 1.9;
    derivativeScale = 1.75 / period;
}

double SaturationEffect::Hysteresis::processSample (double h, const ModelParameters& p) noexcept
{
    double d = derivativeScale * (h - h1) - 0.75 * d1;
    const double delta = d >= 0.0 ? 1.0 : -1.0;
    const double previousDelta = d1 >= 0.0 ? 1.0 : -1.0;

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
    const double pp = previous.p;
    const double tFp = (tAlpha * d1) * previous.g;
    const double hOverA = h * p.invA;
    const double tdPp = (tAlpha * d) * pp;
    const double tdPpA = tdPp * p.alphaCrMsOverA2;
    const double tdPpB = tdPp * p.alpha2CrMsOverA2;
    const double tdPpK = tdPp * (irreversibility * irreversibility * pinning * delta);

    double m = m1;
    auto newtonStep = [&] {
        const auto t = loopTerms<true> (m, hOverA, delta, p);
        const double wP = t.w * t.p;
        const double num = wP * (((m - m1) * pp - tFp) * t.p - tdPp * t.g);
        const double cDn = t.curvature * t.dn;
        const double u = p.alphaMsOverA * t.l1 - t.w2;
        const double irreversiblePart = t.lagging ? (tdPpK * (t.w2 * t.w)) * (u * t.f3w) : 0.0;
        const double den = ((pp * t.w) * (t.p * t.p) - irreversiblePart) - ((tdPpA * t.p) * cDn + (tdPpB * cDn) * t.g);
        const double step = num / den;
        m -= step;
        return step;
    };
    if (newtonStep() > secondStepThreshold)
        newtonStep();

    if (! (std::abs (m) <= runawayLimit))
    {
        m = 0.0;
        d = 0.0;
    }
    m1 = m;
    h1 = h;
    d1 = d;
    return m;
}

void SaturationEffect::Hysteresis::settle() noexcept
{
    if (std::abs (h1) <= 1.0e-7)
        h1 = 0.0;
    if (std::abs (d1) <= 1.0e-7)
        d1 = 0.0;
    if (h1 == 0.0 && d1 == 0.0)
        m1 = 0.0;
}

void SaturationEffect::BassShelf::prepare (double sampleRate) noexcept
{
    g0 = qlib::dsp::prewarpedTan (shelfCutoffHz, (float) sampleRate);
}

void SaturationEffect::BassShelf::setGain (float gain) noexcept
{
    const float sqrtGain = std::sqrt (gain);
    const float g = g0 / std::sqrt (sqrtGain);
    a1 = 1.0f / (1.0f + g * (g + shelfK));
    a2 = g * a1;
    a3 = g * a2;
    kgA1 = (shelfK + g) * a1;
    m1 = shelfK * sqrtGain;
    m2 = gain;
}

float SaturationEffect::BassShelf::processSample (float x) noexcept
{
    const float w = x - ic2;
    const float band = a1 * ic1 + a2 * w;
    const float low = ic2 + a2 * ic1 + a3 * w;
    const float high = a1 * w - kgA1 * ic1;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    return high + m1 * band + m2 * low;
}

SaturationEffect::HalfBandFilters::HalfBandFilters()
{
    // The first stage of JUCE's maximum-quality 2x oversampler: transition widths 0.10 and 0.12
    // halved for the first stage, stopbands at −90 and −75 dB.
    using Design = juce::dsp::FilterDesign<float>;
    const auto copyCoefficients = [] (const Design::IIRPolyphaseAllpassStructure& structure, auto& coefficients, [[maybe_unused]] int direct) {
        // The delayed path starts with a plain delay: the interleaving is that delay upwards, downDelay downwards.
        jassert (structure.directPath.size() == direct && structure.delayedPath.size() == (int) coefficients.size() - direct + 1);
        std::size_t k = 0;
        for (int i = 0; i < structure.directPath.size(); ++i)
            coefficients[k++] = structure.directPath.getObjectPointer (i)->coefficients[0];
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            coefficients[k++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    };
    copyCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * 0.5f, -90.0f), upCoefficients, upDirect);
    copyCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * 0.5f, -75.0f), downCoefficients, downDirect);
}

void SaturationEffect::HalfBandFilters::clear() noexcept
{
    upStates.fill (0.0f);
    downStates.fill (0.0f);
    downDelay = 0.0f;
}

void SaturationEffect::HalfBandFilters::snapToZero() noexcept
{
    for (auto& state : upStates)
        juce::dsp::util::snapToZero (state);
    for (auto& state : downStates)
        juce::dsp::util::snapToZero (state);
}

//==============================================================================
SaturationEffect::SaturationEffect (const SaturationParams& saturationParams)
    : params (saturationParams)
{
    saturation.setParameterHandle (params.saturation.get());

    driveGain.setParameterHandle (params.saturation.get());
    driveGain.mappingFunction = remembering (driveGainFor);

    makeUpGain.setParameterHandle (params.saturation.get());
    makeUpGain.mappingFunction = remembering ([] (float amount) {
        return (1.25f / ((1.0f - amount) * 1.25f + 0.5f)) / std::pow (driveGainFor (amount), 0.1f);
    });

    dryGain.setRampLength (0.025);
    wetGain.setRampLength (0.025);

    bias.setParameterHandle (params.bias.get());
    bias.setRampLength (0.25);
    bias.mappingFunction = [] (float setting) { return 0.03f * setting * setting; };

    // The boost in dB is the setting scaled by the amount as it stands when the target is taken.
    bassGain.setParameterHandle (params.bassboost.get());
    bassGain.mappingFunction = [this] (float boostDb) { return dbGain (boostDb * saturation.getCurrentValue()); };
}

SaturationEffect::~SaturationEffect() = default;

std::size_t SaturationEffect::scratchBytesFor (int numSamples) const noexcept
{
    // The amount at twice the rate, the dry copy, and one gain buffer at a time.
    return qlib::core::scratchBytes<float> (2 * (std::size_t) numSamples) + 2 * qlib::core::scratchBytes<float> ((std::size_t) numSamples);
}

std::uint64_t SaturationEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    sampleRate = newSampleRate;

    halfBand.clear();
    hysteresis.prepare (2.0 * sampleRate);
    hysteresis.clear();

    // The amount first: the bass gain's mapping reads it.
    saturation.prepare (2.0 * sampleRate, 2 * maxBlockSize, false);
    for (auto* smoother : { &driveGain, &makeUpGain, &dryGain, &wetGain, &bias })
        smoother->prepare (sampleRate, maxBlockSize, false);
    bassGain.prepare (sampleRate, maxBlockSize, false);

    shelf.prepare (sampleRate);
    shelf.clear();
    shelf.setGain (bassGain.getCurrentValue());

    dcCoefficient = 1.0 / (1.0 + (double) qlib::dsp::prewarpedTan (dcBlockerHz, (float) sampleRate));
    dcState = 0.0;

    // Run silence through everything (also at amount 0) until the DC blocker has settled.
    const bool wasWarmingUp = std::exchange (warmingUp, true);
    std::vector<float> silence ((std::size_t) maxBlockSize);
    qlib::core::ArenaAllocator scratch { scratchBytesFor (maxBlockSize) + 32 };
    for (int done = 0; done < saturationWarmUpSamples; done += maxBlockSize)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        scratch.clear();
        processPiece ({ silence.data(), maxBlockSize }, scratch);
    }
    dcSettledState = dcState;
    warmingUp = wasWarmingUp;

    reset();
    return scratchBytesFor (maxBlockSize);
}

void SaturationEffect::reset()
{
    resetState (true);
}

void SaturationEffect::resetState (bool full) noexcept
{
    // At amount 0 this runs on every block; what nothing has touched since needs no clearing.
    if (! filtersCleared)
    {
        hysteresis.clear();
        halfBand.clear();
        shelf.clear();
        dcState = dcSettledState;
        filtersCleared = true;
    }
    if (full)
        saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();
    fadeInPending = true;

    if (full)
    {
        const bool off = saturation.getCurrentValue() == 0.0f;
        dryGain.reset (off ? 1.0f : 0.0f);
        wetGain.reset (off ? 0.0f : 1.0f);
    }
}

void SaturationEffect::idleRefresh()
{
    saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();
}

void SaturationEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    if (block.isEmpty() || maxBlockSize == 0) // nothing to do, or not prepared yet
        return;

    // Pieces of at most the prepared size: the scratch report is sized for it.
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const qlib::dsp::BufferView<float>& piece) { processPiece (piece, arena); });
}

void SaturationEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const int n = piece.getNumSamples();
    const int m = 2 * n;
    if (! qlib::dsp::scratchPiecesFit (arena, { m, n, n }))
        return;

    saturation.process (m, arena);
    const float* amounts = saturation.getSmoothedBuffer();

    // A whole block at amount 0 fades to dry; once faded, the effect resets and stays out of the way.
    bool off = false;
    if (amounts[0] == 0.0f && amounts[m - 1] == 0.0f)
    {
        if (wetGain.getCurrentValue() == 0.0f && ! warmingUp)
        {
            resetState (false);
            return;
        }
        off = ! warmingUp;
    }

    filtersCleared = false;
    float* x = piece.getWritePointer (0);
    float* dry = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    {
        const auto frame = arena.createFrame();
        dryGain.process (off ? 1.0f : 0.0f, n, arena);
        const float* gain = dryGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            dry[i] = x[i] * gain[i];
    }
    {
        const auto frame = arena.createFrame();
        bias.process (n, arena);
        const float* offset = bias.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            x[i] += offset[i];
    }
    {
        const auto frame = arena.createFrame();
        driveGain.process (n, arena);
        multiply (x, driveGain.getSmoothedBuffer(), n);
    }

    runOversampledLoop (x, n, amounts);

    {
        const auto frame = arena.createFrame();
        makeUpGain.process (n, arena);
        multiply (x, makeUpGain.getSmoothedBuffer(), n);
    }
    // Gate the tail: what stays below this is rounding noise of the blocker, not sound.
    if (runShelfAndDcBlocker (x, n, arena) < silenceThreshold)
        std::fill_n (x, n, 0.0f);

    {
        const auto frame = arena.createFrame();
        wetGain.process (off ? 0.0f : 1.0f, n, arena);
        multiply (x, wetGain.getSmoothedBuffer(), n);
    }

    if (fadeInPending)
    {
        const int length = std::min (maxFadeInSamples, n);
        for (int i = 0; i < length; ++i)
            x[i] *= (float) i / (float) length;
        fadeInPending = false;
    }

    for (int i = 0; i < n; ++i)
        x[i] += dry[i];
}

void SaturationEffect::runOversampledLoop (float* samples, int numSamples, const float* amounts) noexcept
{
    constexpr int upDirect = HalfBandFilters::upDirect, downDirect = HalfBandFilters::downDirect;
    constexpr int upSections = upDirect + HalfBandFilters::upDelayed;
    constexpr int downSections = downDirect + HalfBandFilters::downDelayed;

    // Local copies keep the states in registers as far as they go.
    auto loop = hysteresis;
    auto up = halfBand.upStates;
    auto down = halfBand.downStates;
    const auto upCoefficients = halfBand.upCoefficients;
    const auto downCoefficients = halfBand.downCoefficients;
    float downDelay = halfBand.downDelay;

    // One first-order allpass section of JUCE's polyphase structure.
    const auto allpass = [] (float input, float coefficient, float& state) {
        const float output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    };

    const auto run = [&] (auto parametersAt) {
        for (int i = 0; i < numSamples; ++i)
        {
            float even = samples[i];
            for (int k = 0; k < upDirect; ++k)
                even = allpass (even, upCoefficients[(std::size_t) k], up[(std::size_t) k]);
            float odd = samples[i];
            for (int k = upDirect; k < upSections; ++k)
                odd = allpass (odd, upCoefficients[(std::size_t) k], up[(std::size_t) k]);

            float direct = (float) loop.processSample ((double) even, parametersAt (2 * i));
            float delayed = (float) loop.processSample ((double) odd, parametersAt (2 * i + 1));

            for (int k = 0; k < downDirect; ++k)
                direct = allpass (direct, downCoefficients[(std::size_t) k], down[(std::size_t) k]);
            for (int k = downDirect; k < downSections; ++k)
                delayed = allpass (delayed, downCoefficients[(std::size_t) k], down[(std::size_t) k]);
            samples[i] = (downDelay + direct) * 0.5f;
            downDelay = delayed;
        }
    };

    // The loop's parameters once per block, or per sample while the amount ramps.
    if (! saturation.isSmoothing())
    {
        const auto p = ModelParameters::forAmount (saturation.getCurrentValue());
        run ([&p] (int) -> const ModelParameters& { return p; });
    }
    else
    {
        run ([amounts] (int k) { return ModelParameters::forAmount (amounts[k]); });
    }

    loop.settle();
    hysteresis = loop;
    halfBand.upStates = up;
    halfBand.downStates = down;
    halfBand.downDelay = downDelay;
    halfBand.snapToZero();
}

float SaturationEffect::runShelfAndDcBlocker (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    // Both are recursions bound by their latency; in one loop they overlap.
    const auto frame = arena.createFrame();
    bassGain.process (numSamples, arena);
    const bool gainMoves = bassGain.isSmoothing();
    const float* gains = bassGain.getSmoothedBuffer();
    if (! gainMoves)
        shelf.setGain (bassGain.getCurrentValue());

    auto s = shelf; // local copies keep the coefficients and states in registers
    const double c = dcCoefficient;
    double dc = dcState;
    float largest = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        if (gainMoves)
            s.setGain (gains[i]);
        const float x = s.processSample (samples[i]);

        // A one-pole topology-preserving high-pass: y is the input less its low-passed part.
        const double y = (x - dc) * c;
        dc = 2.0 * (x - y) - dc;
        samples[i] = (float) y;
        largest = std::max (largest, std::abs (samples[i]));
    }
    shelf = s;
    dcState = dc;
    return largest;
}

AmountParameters SaturationEffect::getAmountParameters() const
{
    return { params.saturation.get() };
}

Array<TweakParams, 6> SaturationEffect::getParameterSection() const
{
    return { TweakParams { "Saturation", { params.bias.get(), params.bassboost.get() } } };
}
} // namespace quenz::dsp
