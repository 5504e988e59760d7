#include "CrashVoice.h"

#include "snare/SnareNoise.h"

#include <core/ArenaAllocator.h>
#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
CrashVoice::CrashVoice (CrashParams& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : VoiceModel (voiceParams, chainArena)
{
    feedback.setParameterHandle (params.resonance.get());
    feedback.mappingFunction = [] (float x) { return 0.895f * x + 0.1f; };
    feedback.setRampLength (0.05);
    outputFilter.setCutoffFrequency (outputCutoff);
}

Array<TweakParams, 6> CrashVoice::getParameterSections() const
{
    const auto& p = params;
    return {
        TweakParams { "pulse", { p.pulse_width.get(), p.pulse_attack.get() } },
        TweakParams { "noise", { p.noise_scale.get(), p.resonance.get() } },
    };
}

float CrashVoice::combDelay (float pitch, float rate) const noexcept
{
    const auto frequency = params.pitchRange.convertFrom0to1 (std::clamp (pitch, 0.0f, 1.0f));
    return std::max (1.0f, std::min (maxDelay, rate / frequency));
}

std::size_t CrashVoice::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    comb.fill (0.0f);
    noiseFilter.prepare (sampleRate);
    outputFilter.prepare (sampleRate);
    outputFilter.setParameters (outputCutoff, 0.70710677f);
    sweepFilter.prepare (sampleRate);
    sweepFilter.setCutoffFrequency (20000.0f);
    feedback.prepare (newSampleRate, maxBlockSize);
    feedback.setRampLength (0.05);
    // The noise block.
    return qlib::core::scratchBytes<float> ((std::size_t) roundUpToFour (maxBlockSize));
}

void CrashVoice::reset()
{
    noiseFilter.reset();
    outputFilter.reset();
    sweepFilter.reset();
    comb.fill (0.0f);
    writeIndex = 0;
    follower = 0.0f;
    feedback.reset();
}

void CrashVoice::restartVoice()
{
    // reset lets the noise run on from hit to hit and leaves the sweep where the last hit took
    // it; a fresh voice starts the noise at its seed and the sweep open.
    reset();
    sweepFilter.setCutoffFrequency (20000.0f);
    noise.restart();
}

void CrashVoice::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    getTrigger().pulseMs = params.pulse_width->getHumanizedValue();
    // A new hit starts at the resonance as set, with no ramp from an older value.
    feedback.reset();
}

void CrashVoice::runComb (float* io, const float* fb, int n, float delay) noexcept
{
    auto w = writeIndex;
    auto d0 = std::fmod ((float) w + delay, (float) combSlots);
    for (int j = 0; j < n; ++j)
    {
        // Third-order Lagrange over four neighbouring slots; the doubled buffer never wraps.
        const auto i = (int) d0;
        const auto d = d0 - (float) i;
        const auto* s = comb.data() + i;
        const auto dm1 = d - 1.0f;
        const auto dm2 = d - 2.0f;
        const auto dm3 = d - 3.0f;
        const auto h = -dm1 * dm2 * dm3 / 6.0f * s[0]
                       + d * (dm2 * dm3 * 0.5f * s[1] - dm1 * dm3 * 0.5f * s[2] + dm1 * dm2 / 6.0f * s[3]);
        auto e = fb[j] * h + io[j];
        e = e / std::sqrt (1.0f + e * e);
        comb[(std::size_t) w] = e;
        comb[(std::size_t) w + combSlots] = e;
        // Write and read positions both step down by one slot.
        d0 += (float) (combSlots - 1);
        if (d0 >= (float) combSlots)
            d0 -= (float) combSlots;
        w = w == 0 ? combSlots - 1 : w - 1;
        io[j] = h;
    }
    writeIndex = w;
}

void CrashVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void CrashVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    const auto& p = params;
    const auto n = block.getNumSamples();
    if (n <= 0 || block.getNumChannels() == 0)
        return;

    getTrigger().pulseMs = p.pulse_width->getHumanizedValue();
    const auto attackMs = p.pulse_attack->getHumanizedValue();
    const auto decayMs = p.decay->getHumanizedValue();
    const auto noiseScale = p.noise_scale->getHumanizedValue();
    const auto pitch = p.pitch->getHumanizedValue();
    const auto lowCut = p.low_cut->getHumanizedValue();
    const auto noiseQ = p.noise_q->getHumanizedValue();
    const auto warp = p.warp->getHumanizedValue();

    // Envelope: the follower of the pulses, to the fourth power, in place of them.
    auto* env = block.getWritePointer (0);
    const auto ca = std::exp (-1.0f / (attackMs * sampleRate * 0.001f));
    const auto cr = std::exp (-1.0f / (decayMs * sampleRate * 0.001f));
    auto state = follower;
    for (int i = 0; i < n; ++i)
    {
        const auto a = std::abs (env[i]);
        state += (a - state) * (1.0f - (state < a ? ca : cr));
        const auto s2 = state * state;
        env[i] = s2 * s2;
    }
    follower = state;

    const auto frame = arena.createFrame();
    auto* x = arena.allocate<float> ((std::size_t) roundUpToFour (n), qlib::core::scratchAlignment);
    if (x == nullptr)
        return;

    // Noise, its negative half scaled.
    noise.process (x, n);
    for (int i = 0; i < n; ++i)
        if (x[i] < 0.0f)
            x[i] *= noiseScale;

    feedback.process (n);
    const auto* fb = feedback.getSmoothedBuffer();
    if (fb == nullptr)
        return;
    runComb (x, fb, n, combDelay (pitch, sampleRate));

    // The noise filter, then the sweep, which follows the envelope's square (the follower to
    // the sixteenth) chunk by chunk; both in one pass, under the envelope.
    noiseFilter.setParameters (lowCut, noiseQ);
    const auto q = p.warpRange.convertFrom0to1 (std::clamp (warp, 0.0f, 1.0f));
    auto noiseRun = noiseFilter.beginRun();
    auto sweepRun = sweepFilter.beginRun();
    for (int start = 0; start < n; start += sweepChunk)
    {
        const auto e = env[start] * env[start];
        sweepFilter.setParameters (p.cutoffRange.convertFrom0to1 (std::min (e, 1.0f)), q);
        sweepRun.c = sweepFilter.getCoefficients();
        for (int i = start; i < std::min (start + sweepChunk, n); ++i)
            env[i] *= sweepRun.processSample (noiseRun.processSample (x[i]));
    }
    noiseFilter.endRun (noiseRun);
    sweepFilter.endRun (sweepRun);
    clipOutput (env, n);
    outputFilter.process (env, n);
}

void CrashVoice::clipOutput (float* samples, int n) noexcept
{
    qlib::dsp::softClip (samples, n, clipDrive, clipLevel);
}
} // namespace quenz::dsp
