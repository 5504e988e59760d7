/*
 * Applies a diode-ring modulator to channel 0 of a voice. process splits the block into pieces no
 * longer than maxBlockSize. For each piece it advances the wet and dry gains, reads rate, low cut
 * and delay, then runs carrier, ring, delay, high-pass and mix in one loop. Carrier, delay line
 * and filter state are copied into locals for that loop and written back afterwards. stateDirty
 * tells reset whether there is anything to clear. prepare must run first, since it sets the sample
 * rate and attaches the delay storage.
 */
#include "RingModEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace quenz::dsp
{
namespace
{
    /** One diode: nothing below 0.36, a quadratic knee to 0.45, then unit slope (value and slope meet). */
    inline float diode (float v) noexcept
    {
        // Value and slope meet at 0.45: knee = 0.09, 0.09² × 5.5555573 ≈ 0.045 and 2 × 0.09 ×
        // 5.5555573 ≈ 1.
        const auto knee = v - 0.36f;
        return v < 0.36f ? 0.0f : (v < 0.45f ? knee * knee * 5.5555573f : v - 0.45f + 0.04499999f);
    }

    /** The ring for carrier q and input x: two diode pairs against each other, then a cubic rounding. */
    inline float diodeRing (float q, float x) noexcept
    {
        const auto u = q + 0.5f * x;
        const auto w = q - 0.5f * x;
        // Each pair conducts for either sign of its argument; with x = 0, u equals w, so r is 0
        // and silence stays silent.
        const auto r = (diode (u) + diode (-u)) - (diode (w) + diode (-w));
        return 1.5f * r - 0.5f * (r * r * r);
    }
} // namespace

RingModEffect::RingModEffect (const RingModParams& ringModParams)
    : params (ringModParams)
{
    wetGain.setParameterHandle (params.ringMod.get());
    // At mix 0 the wet gain is 0 and the dry gain is 1, which is what lets a zero mix reset the
    // effect without changing the voice.
    wetGain.mappingFunction = [] (float mix) { return std::sin (mix * 0.5f * std::numbers::pi_v<float> * 0.5f); };
    dryGain.setParameterHandle (params.ringMod.get());
    dryGain.mappingFunction = [] (float mix) { return std::sin ((1.0f - 0.5f * mix) * std::numbers::pi_v<float> * 0.5f); };
}

std::uint64_t RingModEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    carrier.cosine = -1.0f;
    carrier.sine = 0.0f;
    wetGain.prepare (newSampleRate, maxBlockSize, false);
    dryGain.prepare (newSampleRate, maxBlockSize, false);
    lowCut.prepare (sampleRate);
    // The storage size depends only on maxDelaySamples, so it is allocated once and reused by
    // later prepares.
    if (delayStorage.empty())
        delayStorage.assign (qlib::dsp::DelayLine<float>::storageSizeFor (maxDelaySamples), 0.0f);
    delay.prepare (std::span<float> { delayStorage });
    // Nothing has run yet, so a reset straight after prepare returns at once.
    stateDirty = false;
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void RingModEffect::reset()
{
    // A reset while clean returns at once, so calling it for every silent piece costs little.
    if (! stateDirty)
        return;
    carrier.cosine = -1.0f;
    carrier.sine = 0.0f;
    delay.reset();
    lowCut.reset();
    wetGain.reset();
    dryGain.reset();
    stateDirty = false;
}

// Only the two gains are reset; carrier, delay and filter state stay as they are.
void RingModEffect::idleRefresh()
{
    wetGain.reset();
    dryGain.reset();
}

void RingModEffect::updateSettings() noexcept
{
    // Example: a 1 Hz rate at 48 kHz gives a step of 2 sin (π / 48000) ≈ 1.31e-4.
    carrier.step = 2.0f * std::sin (std::numbers::pi_v<float> * params.rate->getHumanizedValue() / sampleRate);

    const auto cutoff = params.lowCut->getHumanizedValue();
    if (cutoff != lowCut.getCutoffFrequency())
        lowCut.setCutoffFrequency (cutoff);

    const auto delaySamples = params.delay->getHumanizedValue() * 0.001f * sampleRate;
    // Milliseconds become samples: 10 ms at 48 kHz is 480 samples, then clamped to 0 … 1024.
    delay.setDelay (std::clamp (delaySamples, 0.0f, (float) maxDelaySamples));
}

void RingModEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void RingModEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    // Without room for two float pieces of n samples, the piece is left unchanged and the gains do
    // not advance.
    if (! qlib::dsp::scratchPiecesFit (arena, 2, n))
        return;

    wetGain.process (n, arena);
    // The reset waits until the wet glide has settled, so a fade towards 0 finishes before the
    // effect stops.
    if (! wetGain.isSmoothing() && wetGain.getCurrentValue() == 0.0f)
    {
        reset();
        return;
    }
    updateSettings();

    dryGain.process (n, arena);
    const auto* wetLevel = wetGain.getSmoothedBuffer();
    const auto* dryLevel = dryGain.getSmoothedBuffer();
    if (wetLevel == nullptr || dryLevel == nullptr)
        return;

    // Carrier, ring, delay, low cut and mix in one pass: the carrier's and the low cut's chains
    // of dependent steps then run side by side, where pass after pass each would wait on its own.
    auto c = carrier;
    // Locals keep the loop's state out of memory; they are written back after the loop.
    auto line = delay;
    const auto cut = lowCut.getCoefficients();
    auto [s1, s2] = lowCut.getState();
    auto* x = piece.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const auto q = c.sine;
        // q is read before stepping, so the first sample after a reset uses a carrier of 0.
        c.cosine = c.cosine + c.step * c.sine;
        c.sine = c.sine - c.step * c.cosine;
        const auto ringed = line.processSample (diodeRing (q, x[i]));
        const auto wet = qlib::dsp::processStateVariableSample<qlib::dsp::StateVariableFilterType::highpass> (cut, ringed, s1, s2);
        x[i] = x[i] * dryLevel[i] + wet * wetLevel[i];
    }
    carrier = c;
    delay = line;
    lowCut.setState (s1, s2);
    // The state has moved, so the next zero-mix piece or reset clears it.
    stateDirty = true;
}

AmountParameters RingModEffect::getAmountParameters() const
{
    return { params.ringMod.get() };
}

Array<TweakParams, 6> RingModEffect::getParameterSection() const
{
    return { TweakParams { "Ring Mod", { params.rate.get(), params.delay.get(), params.lowCut.get() } } };
}
} // namespace quenz::dsp
