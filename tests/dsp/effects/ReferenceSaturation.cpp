#include "ReferenceSaturation.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quenz::test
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

    /** How long each stage runs on its constant input to settle at rest. */
    constexpr int warmUpSamples = 5000;

    float driveGainFor (float amount) noexcept
    {
        return dbGain (4.0f * std::pow (amount, 1.5f));
    }

    /** The Langevin function L (Q) = coth Q − 1/Q and its first two derivatives. */
    struct Langevin
    {
        double value;
        double slope;
        double curvature;
    };

    /**
     * With coth from its rational (Padé) form. The form is close only for small |Q| and falls
     * towards 0 for large |Q|, where the true coth tends to ±1; the loop's sound at high drive
     * comes from this form, so it stays. One division gives both coth Q and 1/Q.
     */
    Langevin langevin (double q) noexcept
    {
        if (std::abs (q) < 0.001)
            return { q / 3.0, 1.0 / 3.0, -2.0 * q / 15.0 };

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
        return { coth - invQ,
                 invQ2 - coth2 + 1.0,
                 2.0 * coth * (coth2 - 1.0) - 2.0 * invQ2 * invQ };
    }

    /** dM/dt of the loop at (M, H, dH/dt), and its derivative by M for the Newton step. */
    struct Slope
    {
        double value;
        double byM;
    };

    template <bool withDerivative>
    Slope loopSlope (double m, double h, double d, const auto& p) noexcept
    {
        const double q = (h + alpha * m) * p.invA;
        const auto l = langevin (q);
        const double mDiff = p.ms * l.value - m;
        const double delta = d >= 0.0 ? 1.0 : -1.0;
        // The irreversible part only acts while M lags the anhysteretic curve in the direction H moves.
        const double kappa = delta * mDiff > 0.0 ? irreversibility : 0.0;
        const double den = irreversibility * delta * pinning - alpha * mDiff;
        const double f3 = 1.0 - p.alphaCrMsOverA * l.slope;

        // One division for both 1/den and 1/f3: the solver is bound by its divisions.
        const double r = 1.0 / (den * f3);
        const double invDen = f3 * r;
        const double invF3 = den * r;

        const double f1 = kappa * mDiff * invDen;
        const double f2 = p.crMsOverA * l.slope;
        const double f = d * (f1 + f2) * invF3;

        if constexpr (! withDerivative)
        {
            return { f, 0.0 };
        }
        else
        {
            const double u = p.alphaMsOverA * l.slope - 1.0;
            const double uOverDen = u * invDen;
            const double byM = (d * (p.alphaCrMsOverA2 * l.curvature + kappa * (uOverDen + alpha * mDiff * uOverDen * invDen))
                                + p.alpha2CrMsOverA2 * l.curvature * f)
                               * invF3;
            return { f, byM };
        }
    }

    /** x[i] ← x[i] × gain[i]. */
    void multiply (float* x, const float* gain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] *= gain[i];
    }
} // namespace

//==============================================================================
ReferenceSaturation::ModelParameters ReferenceSaturation::ModelParameters::forAmount (float amount) noexcept
{
    ModelParameters p;
    p.ms = 0.5 + 1.5 * (1.0 - (double) amount);
    const float drive = 1.25f - 0.75f * amount;
    p.a = p.ms / (0.01 + 6.0 * (double) drive);
    p.invA = 1.0 / p.a;
    p.msOverA = p.ms / p.a;
    p.alphaMsOverA = alpha * p.msOverA;
    p.crMsOverA = reversibility * p.msOverA;
    p.alphaCrMsOverA = alpha * p.crMsOverA;
    p.alphaCrMsOverA2 = p.alphaCrMsOverA / p.a;
    p.alpha2CrMsOverA2 = alpha * p.alphaCrMsOverA2;
    return p;
}

void ReferenceSaturation::Hysteresis::prepare (double oversampledRate) noexcept
{
    const double period = 1.0 / oversampledRate;
    tAlpha = period / 1.9;
    derivativeScale = 1.75 / period;
}

double ReferenceSaturation::Hysteresis::processSample (double h, const ModelParameters& p) noexcept
{
    double d = derivativeScale * (h - h1) - 0.75 * d1;

    // Trapezoidal integration of dM/dt from the previous sample, solved for M by Newton–Raphson.
    const double previousSlope = loopSlope<false> (m1, h1, d1, p).value;
    double m = m1;
    auto newtonStep = [&] {
        const auto slope = loopSlope<true> (m, h, d, p);
        const double step = ((m - m1) - tAlpha * (slope.value + previousSlope)) / (1.0 - tAlpha * slope.byM);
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

void ReferenceSaturation::Hysteresis::settle() noexcept
{
    if (std::abs (h1) <= 1.0e-7)
        h1 = 0.0;
    if (std::abs (d1) <= 1.0e-7)
        d1 = 0.0;
    if (h1 == 0.0 && d1 == 0.0)
        m1 = 0.0;
}

void ReferenceSaturation::BassShelf::prepare (double sampleRate) noexcept
{
    g0 = qlib::dsp::prewarpedTan (shelfCutoffHz, (float) sampleRate);
}

void ReferenceSaturation::BassShelf::setGain (float gain) noexcept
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

float ReferenceSaturation::BassShelf::processSample (float x) noexcept
{
    const float w = x - ic2;
    const float band = a1 * ic1 + a2 * w;
    const float low = ic2 + a2 * ic1 + a3 * w;
    const float high = a1 * w - kgA1 * ic1;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    return high + m1 * band + m2 * low;
}

//==============================================================================
ReferenceSaturation::ReferenceSaturation (const dsp::SaturationParams& saturationParams)
    : params (saturationParams),
      oversampler (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    saturation.setParameterHandle (params.saturation.get());

    driveGain.setParameterHandle (params.saturation.get());
    driveGain.mappingFunction = driveGainFor;

    makeUpGain.setParameterHandle (params.saturation.get());
    makeUpGain.mappingFunction = [] (float amount) {
        return (1.25f / ((1.0f - amount) * 1.25f + 0.5f)) / std::pow (driveGainFor (amount), 0.1f);
    };

    dryGain.setRampLength (0.025);
    wetGain.setRampLength (0.025);

    bias.setParameterHandle (params.bias.get());
    bias.setRampLength (0.25);
    bias.mappingFunction = [] (float setting) { return 0.03f * setting * setting; };

    // The boost in dB is the setting scaled by the amount as it stands when the target is taken.
    bassGain.setParameterHandle (params.bassboost.get());
    bassGain.mappingFunction = [this] (float boostDb) { return dbGain (boostDb * saturation.getCurrentValue()); };
}

ReferenceSaturation::~ReferenceSaturation() = default;

std::size_t ReferenceSaturation::scratchBytesFor (int numSamples) const noexcept
{
    // The amount at twice the rate, the dry copy, and one gain buffer at a time.
    return qlib::core::scratchBytes<float> (2 * (std::size_t) numSamples) + 2 * qlib::core::scratchBytes<float> ((std::size_t) numSamples);
}

std::uint64_t ReferenceSaturation::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    sampleRate = newSampleRate;

    oversampler.initProcessing ((std::size_t) maxBlockSize);
    hysteresis.prepare (2.0 * sampleRate);

    // The amount first: the bass gain's mapping reads it.
    saturation.prepare (2.0 * sampleRate, 2 * maxBlockSize, false);
    for (auto* smoother : { &driveGain, &makeUpGain, &dryGain, &wetGain, &bias })
        smoother->prepare (sampleRate, maxBlockSize, false);
    bassGain.prepare (sampleRate, maxBlockSize, false);

    shelf.prepare (sampleRate);
    shelf.setGain (bassGain.getCurrentValue());

    dcCoefficient = 1.0 / (1.0 + (double) qlib::dsp::prewarpedTan (dcBlockerHz, (float) sampleRate));

    // reset runs silence through everything until it has settled.
    reset();
    return scratchBytesFor (maxBlockSize);
}

void ReferenceSaturation::settleAtRest()
{
    // The rest the long way round, by running each stage until it stands still. Silence in: the
    // bias's offset, driven, is the oversampler's input. Its up paths run on that; the loop, from
    // cleared states, steps to that offset (the field the up paths pass at rest) and stays there
    // until its magnetisation no longer moves, its field's derivative then 0; the down paths, the
    // make-up and the shelf run on the loop's output held constant; the blocker's state is the
    // shelf's output, its input at rest.
    const float input = (0.0f + bias.getCurrentValue()) * driveGain.getCurrentValue();
    const auto p = ModelParameters::forAmount (saturation.getCurrentValue());
    oversampler.reset();
    hysteresis.clear();
    shelf.clear();
    shelf.setGain (bassGain.getCurrentValue());
    std::vector<float> samples ((std::size_t) maxBlockSize);
    float* channels[] = { samples.data() };
    juce::dsp::AudioBlock<float> io { channels, 1, (std::size_t) maxBlockSize };
    const auto upOnInput = [&] {
        std::fill (samples.begin(), samples.end(), input);
        return oversampler.processSamplesUp (io);
    };

    juce::dsp::AudioBlock<float> oversampled;
    for (int done = 0; done < warmUpSamples; done += maxBlockSize)
        oversampled = upOnInput();
    for (int step = 0; step < 4000; ++step)
        hysteresis.processSample ((double) input, p);
    hysteresis.d1 = 0.0;
    hysteresis.settle();
    const auto magnetisation = (float) hysteresis.m1;

    float shelved = 0.0f;
    for (int done = 0; done < warmUpSamples; done += maxBlockSize)
    {
        oversampled = upOnInput();
        oversampled.fill (magnetisation);
        oversampler.processSamplesDown (io);
        for (auto& x : samples)
            shelved = shelf.processSample (x * makeUpGain.getCurrentValue());
    }
    dcState = (double) shelved;
    dcSettledState = dcState;
    atRest = true;
    restSettings = restSettingsNow();
}

std::array<float, 3> ReferenceSaturation::restSettingsNow() const noexcept
{
    return { saturation.getCurrentValue(), bias.getCurrentValue(), bassGain.getCurrentValue() };
}

void ReferenceSaturation::reset()
{
    resetState (true);
}

void ReferenceSaturation::resetState (bool full) noexcept
{
    // The amount first: the bass gain's mapping reads it.
    if (full)
        saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();

    if (full)
    {
        settleAtRest();
        setGainsForAmount();
    }
    else
    {
        hysteresis.clear();
        oversampler.reset();
        shelf.clear();
        dcState = dcSettledState;
        atRest = false;
        fadeInPending = true;
    }
}

void ReferenceSaturation::setGainsForAmount() noexcept
{
    const bool off = saturation.getCurrentValue() == 0.0f;
    dryGain.reset (off ? 1.0f : 0.0f);
    wetGain.reset (off ? 0.0f : 1.0f);
    // Only a wet path that comes back from off fades in.
    fadeInPending = off;
}

void ReferenceSaturation::idleRefresh()
{
    saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();
    if (atRest && saturation.getCurrentValue() != 0.0f && restSettingsNow() != restSettings)
        settleAtRest();
    setGainsForAmount();
}

void ReferenceSaturation::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    if (block.isEmpty() || maxBlockSize == 0) // nothing to do, or not prepared yet
        return;

    // Pieces of at most the prepared size: the oversampler's buffers and the scratch report are sized for it.
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const qlib::dsp::BufferView<float>& piece) { processPiece (piece, arena); });
}

void ReferenceSaturation::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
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
        if (wetGain.getCurrentValue() == 0.0f)
        {
            resetState (false);
            return;
        }
        off = true;
    }

    atRest = false;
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

    float* channels[] = { x };
    juce::dsp::AudioBlock<float> io { channels, 1, (std::size_t) n };
    const auto oversampled = oversampler.processSamplesUp (io);
    runHysteresis (oversampled.getChannelPointer (0), m, amounts);
    oversampler.processSamplesDown (io);

    {
        const auto frame = arena.createFrame();
        makeUpGain.process (n, arena);
        multiply (x, makeUpGain.getSmoothedBuffer(), n);
    }
    runBassShelf (x, n, arena);
    runDcBlocker (x, n);

    // Gate the tail: what stays below this is rounding noise of the blocker, not sound.
    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
        largest = std::max (largest, std::abs (x[i]));
    if (largest < silenceThreshold)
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

void ReferenceSaturation::runHysteresis (float* samples, int numSamples, const float* amounts) noexcept
{
    // The loop's parameters once per block, or per sample while the amount ramps.
    if (! saturation.isSmoothing())
    {
        const auto p = ModelParameters::forAmount (saturation.getCurrentValue());
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) hysteresis.processSample ((double) samples[i], p);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) hysteresis.processSample ((double) samples[i], ModelParameters::forAmount (amounts[i]));
    }
    hysteresis.settle();
}

void ReferenceSaturation::runBassShelf (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    bassGain.process (numSamples, arena);
    if (bassGain.isSmoothing())
    {
        const float* gains = bassGain.getSmoothedBuffer();
        for (int i = 0; i < numSamples; ++i)
        {
            shelf.setGain (gains[i]);
            samples[i] = shelf.processSample (samples[i]);
        }
        return;
    }

    shelf.setGain (bassGain.getCurrentValue());
    auto s = shelf; // a local copy keeps the coefficients and states in registers
    for (int i = 0; i < numSamples; ++i)
        samples[i] = s.processSample (samples[i]);
    shelf = s;
}

void ReferenceSaturation::runDcBlocker (float* samples, int numSamples) noexcept
{
    // A one-pole topology-preserving high-pass: y is the input less its low-passed part.
    const double c = dcCoefficient;
    double s = dcState;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = samples[i];
        const double y = (x - s) * c;
        s = 2.0 * (x - y) - s;
        samples[i] = (float) y;
    }
    dcState = s;
}
} // namespace quenz::test
