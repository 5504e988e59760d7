#include "TransistorDriveEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/common/FastMath.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace quenz::dsp
{
namespace
{
    constexpr double highPassHz = 16.0;

    /** Silence runs through the effect for at least this many samples, and this long at 48 kHz. */
    constexpr int driveWarmUpSamples = 5000;
    constexpr double driveWarmUpRate = 48000.0;

    // The stage's circuit values.
    constexpr float junctionVoltage = 0.7f;
    constexpr float inverseThermalVoltage = 38.68472f; // 1 / 25.85 mV
    constexpr float log2e = 1.442695f;
    constexpr float biasConductance = 2.1276596e-6f; // 1 / 470 kΩ
    constexpr float saturationCurrent = 5.04e-9f;
    constexpr float junctionSlope = 1.9497098e-7f; // saturationCurrent / thermal voltage
    constexpr float feedback = 66.666664f;
    constexpr float loadResistance = 100000.0f;

    constexpr float exponentScale = inverseThermalVoltage * log2e; // d × this: the exponent of two of E
    constexpr float newtonGain = feedback * loadResistance; // h' (v) = 1 + this × I'
    constexpr float sinhWeight = newtonGain * saturationCurrent * 0.5f; // Is sinh = Is (E − 1/E) / 2
    constexpr float coshWeight = newtonGain * junctionSlope * 0.5f;

    /** 2^k for a whole k within the normal range (|k| ≤ 126 here), from the exponent field. */
    inline float wholePower (std::int32_t k) noexcept
    {
        return std::bit_cast<float> ((std::uint32_t) (k + 127) << 23);
    }

} // namespace

void TransistorDriveEffect::Stage::prepare (double sampleRate) noexcept
{
    const double k = 2.0 * sampleRate;
    const double m = 1.0 / (1.0 + 0.011 * k);
    a1 = (float) ((1.0 - 0.011 * k) * m);
    b0 = (float) (0.01 * k * m);
    b1 = (float) (-0.01 * k * m);
    conductance = 9.4e-10f * (float) sampleRate;
    linearConductance = conductance + biasConductance;
    linearSlope = 1.0f + newtonGain * linearConductance;
}

inline float TransistorDriveEffect::Stage::processSample (float x) noexcept
{
    const float u = b0 * x + z;
    z = b1 * x - a1 * u;

    const float d = v - junctionVoltage;

    // The junction's exponential E as a power of two, by the cubic of fastExp2Cubic. The exponent
    // stays within ±125: at −126 the power would reach the bottom of the float range, E would be
    // 0 and 1/E infinite; above 127 it leaves the float range altogether. With both limits a
    // stage stays finite for any input. They matter only far outside the circuit's range, so
    // they are a branch beside the main path rather than a step on it.
    float y = d * exponentScale;
    if (! (y > -125.0f && y < 125.0f)) [[unlikely]]
        y = std::clamp (y, -125.0f, 125.0f);
    // y = k + t as fastExp2Cubic splits it (k one less for negative y), without a branch: the
    // sign of y changes all the time while a voice drives the stage.
    const auto k = (std::int32_t) y - (std::int32_t) (y < 0.0f);
    const float t = y - (float) k;
    const float mantissa = 1.0f + fastmath::exp2Cubic1 * t + (fastmath::exp2Cubic3 * t + fastmath::exp2Cubic2) * (t * t); // E = m 2^k

    // One Newton step towards h (v) = v + 66.67 (100 kΩ × I + u) = 0, where the current into the
    // node is I = d G − ic + d / 470 kΩ + Is sinh and its slope by v (with the capacitor's state
    // held) I' = G + 1 / 470 kΩ + Is / Vt cosh, with sinh and cosh of E = m 2^k as (E ∓ 1/E) / 2:
    //     h / h' = (A + a (E − 1/E)) / (B + b (E + 1/E)),
    // A and B the linear parts, a and b the weights of the hyperbolic ones. Both multiplied by
    // E / 2^k, the step takes one division, and everything but m is ready before the exponential.
    const float up = wholePower (k), down = wholePower (-k);
    const float linear = (v + feedback * u) + newtonGain * (d * linearConductance - ic);
    const float squared = mantissa * mantissa;
    const float numerator = (linear * mantissa - sinhWeight * down) + (sinhWeight * up) * squared;
    const float denominator = (linearSlope * mantissa + coshWeight * down) + (coshWeight * up) * squared;
    v -= numerator / denominator;

    ic = 2.0f * conductance * (v - junctionVoltage) - ic;
    return v;
}

qlib::dsp::FirstOrderCoefficients<float> TransistorDriveEffect::outputHighPass (double sampleRate) noexcept
{
    const auto c = qlib::dsp::FirstOrderCoefficients<double>::highpass (highPassHz, sampleRate);
    return { (float) c.b0, (float) c.b1, (float) c.a1 };
}

TransistorDriveEffect::TransistorDriveEffect (const TransistorDriveParams& driveParams)
    : params (driveParams)
{
    constexpr float halfPi = std::numbers::pi_v<float> / 2.0f;
    dryGain.setParameterHandle (params.amount.get());
    dryGain.mappingFunction = [] (float amount) { return std::sin ((1.0f - amount * amount) * halfPi); };
    wetGain.setParameterHandle (params.amount.get());
    wetGain.mappingFunction = [] (float amount) { return std::sin (amount * amount * halfPi); };
    for (auto* smoother : { &dryGain, &wetGain })
        smoother->setRampLength (0.025);
}

bool TransistorDriveEffect::isOn() const noexcept
{
    return params.amount->getCurrentValue() > 0.0f;
}

std::uint64_t TransistorDriveEffect::prepare (double sampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    for (auto& stage : stages)
        stage.prepare (sampleRate);
    highPass = outputHighPass (sampleRate);
    highPassState = 0.0f;
    dryGain.prepare (sampleRate, maxBlockSize, false);
    wetGain.prepare (sampleRate, maxBlockSize, false);
    bypass.setState (isOn());

    // The dry signal, one gain buffer and the bypass's copy of the block can be held at once.
    const auto scratch = 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);

    // Run silence from the present state until the stages, the coupling filter of the second and
    // the output high-pass (about 15 Hz each, in cascade) have come to rest: the same time at any rate.
    const bool wasWarmingUp = std::exchange (warmingUp, true);
    const auto warmUpLength = std::max ((double) driveWarmUpSamples, driveWarmUpSamples * sampleRate / driveWarmUpRate);
    std::vector<float> silence ((std::size_t) maxBlockSize);
    qlib::core::ArenaAllocator warmUpScratch { scratch + 32 };
    for (double done = 0.0; done < warmUpLength; done += maxBlockSize)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        warmUpScratch.clear();
        processPiece ({ silence.data(), maxBlockSize }, warmUpScratch);
    }
    for (std::size_t i = 0; i < 2; ++i)
        settled[i] = { stages[i].v, stages[i].z, stages[i].ic };
    // From here on the high-pass sees only the second stage's movement away from where it rests:
    // at rest its input, and so its state, is exactly 0.
    restingVoltage = stages[1].v;
    warmingUp = wasWarmingUp;

    reset();
    return scratch;
}

void TransistorDriveEffect::reset()
{
    dryGain.reset();
    wetGain.reset();
    for (std::size_t i = 0; i < 2; ++i)
    {
        stages[i].v = settled[i].v;
        stages[i].z = settled[i].z;
        stages[i].ic = settled[i].ic;
    }
    highPassState = 0.0f;
    bypass.setState (isOn());
}

void TransistorDriveEffect::idleRefresh()
{
    dryGain.reset();
    wetGain.reset();
}

void TransistorDriveEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    if (block.isEmpty() || maxBlockSize == 0) // nothing to do, or not prepared yet
        return;

    // Pieces of at most the prepared size: the scratch report is sized for it.
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const qlib::dsp::BufferView<float>& piece) { processPiece (piece, arena); });
}

void TransistorDriveEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const int n = piece.getNumSamples();
    const bool on = isOn();
    if (! qlib::dsp::scratchPiecesFit (arena, on != bypass.getState() ? 3 : 2, n))
        return;

    // Off and already off: nothing to do (but the warm-up settles the stages at amount 0 too).
    if (! bypass.processBlockIn (piece, on, arena) && ! warmingUp)
        return;

    float* x = piece.getWritePointer (0);
    float* dry = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    {
        const auto frame = arena.createFrame();
        dryGain.process (n, arena);
        const float* gain = dryGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            dry[i] = x[i] * gain[i];
    }

    const float inputGain = params.inputGain;
    for (int i = 0; i < n; ++i)
        x[i] *= inputGain;
    // Both stages and the output high-pass in one pass: each stage's chain of dependent steps can
    // then overlap the other's.
    {
        auto first = stages[0];
        auto second = stages[1];
        const auto c = highPass;
        const float resting = restingVoltage;
        float state = highPassState;
        for (int i = 0; i < n; ++i)
        {
            const float driven = second.processSample (first.processSample (x[i])) - resting;
            const float y = c.b0 * driven + state;
            state = c.b1 * driven - c.a1 * y;
            x[i] = y;
        }
        stages[0] = first;
        stages[1] = second;
        highPassState = state;
    }

    {
        const auto frame = arena.createFrame();
        wetGain.process (n, arena);
        const float* gain = wetGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            x[i] = x[i] * gain[i] + dry[i];
    }

    bypass.processBlockOut (piece, on);
}

AmountParameters TransistorDriveEffect::getAmountParameters() const
{
    return { params.amount.get() };
}
} // namespace quenz::dsp
