#include "RideVoice.h"

#include "envelopes/EnvelopeFollower.h"
#include "snare/SnareNoise.h"

#include <core/ArenaAllocator.h>
#include <dsp/common/FastMath.h>

#include <algorithm>
#include <array>

namespace quenz::dsp
{
namespace
{
    constexpr float butterworthQ = 0.70710677f;
    // The noise's two fixed gains around its differentiator.
    constexpr float pinkGain = 1.2254902f;
    constexpr float slopeGain = 1.4184397f;
} // namespace

RideVoice::RideVoice (RideParams& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : Frame (voiceParams, chainArena)
{
    bellFilter.setQValue (butterworthQ);
    outputFilter.setQValue (butterworthQ);
    noiseLevel.setRampLength (smoothingSeconds);
    bellLevel.setRampLength (smoothingSeconds);
}

Array<TweakParams, 6> RideVoice::getParameterSections() const
{
    const auto& p = params;
    return {
        TweakParams { "bell", { p.ring_osc.get(), p.ring_cutoff.get() } },
        TweakParams { "noise", { p.attack.get(), p.noise_q.get(), p.noise_level.get() } },
    };
}

float RideVoice::bellGain (float ring) const noexcept
{
    return dbGain (params.bellLevelRange.convertFrom0to1 (std::clamp (ring, 0.0f, 1.0f)));
}

void RideVoice::BellOscillator::render (float* out, int n, HighPass& filter) noexcept
{
    auto run = filter.beginRun();
    auto p = phase;
    auto last = previous;
    for (int i = 0; i < n; ++i)
    {
        const auto q = p * std::abs (p) - p;
        out[i] = run.processSample ((q - last) * scale);
        last = q;
        p += increment;
        if (p >= 1.0f)
            p -= 2.0f;
    }
    phase = p;
    previous = last;
    filter.endRun (run);
}

void RideVoice::applyGain (float* x, int n, const Smoother& gain) noexcept
{
    const auto* values = gain.getSmoothedBuffer();
    if (gain.isSmoothing() && values != nullptr)
    {
        for (int i = 0; i < n; ++i)
            x[i] *= values[i];
        return;
    }
    const auto g = gain.getCurrentValue();
    for (int i = 0; i < n; ++i)
        x[i] *= g;
}

void RideVoice::prepareRepitched (double newSampleRate, int maxSourceBlock, int)
{
    sampleRate = (float) newSampleRate;
    pink.reset();
    previousPink = 0.0f;

    noiseFilter.prepare (sampleRate);
    noiseLevel.prepare (newSampleRate, maxSourceBlock, false);
    noiseLevel.setRampLength (smoothingSeconds);

    bell.restart();
    bellFilter.prepare (sampleRate);
    bellLevel.prepare (newSampleRate, maxSourceBlock, false);
    bellLevel.setRampLength (smoothingSeconds);

    outputFilter.prepare (sampleRate);
    attackRamp.setSampleRate (sampleRate);

    // At most three blocks at once: bell, noise and the noise level's ramp.
    repitchedArenaBytes = 3 * qlib::core::scratchBytes<float> ((std::size_t) roundUpToFour (maxSourceBlock));
}

void RideVoice::resetRepitched()
{
    pink.reset();
    previousPink = 0.0f;
    envelope = 0.0f;
    noiseFilter.reset();
    bellFilter.reset();
    outputFilter.reset();
    bell.restart();
    attackRamp.finish();
    bellLevel.reset (bellGain (params.ring->getHumanizedValue()));
    noiseLevel.reset (dbGain (params.noise_level->getHumanizedValue()));
}

void RideVoice::restartVoice()
{
    // The frame's reset leaves the pink noise's random state running on from hit to hit; a fresh
    // voice starts it at its seed.
    Frame::reset();
    pink.restart();
}

void RideVoice::processVoiceRepitched (const qlib::dsp::BufferView<float>& block)
{
    const auto arena = getRepitchArena();
    const auto frame = arena.createFrame();
    const auto n = block.getNumSamples();
    auto* io = block.getWritePointer (0);
    const auto& p = params;

    const auto decayMs = p.decay->getHumanizedValue();
    const auto ring = p.ring->getHumanizedValue();
    const auto outputCutoff = p.cutoff->getHumanizedValue();
    const auto noiseCutoff = p.noise_cutoff->getHumanizedValue();
    const auto attackMs = p.attack->getHumanizedValue();
    const auto noiseQ = p.noise_q->getHumanizedValue();
    const auto noiseDb = p.noise_level->getHumanizedValue();
    const auto bellFrequency = p.ring_osc->getHumanizedValue();
    const auto bellCutoff = p.ring_cutoff->getHumanizedValue();

    const auto r = (std::size_t) roundUpToFour (n);
    auto* bellBlock = arena.allocate<float> (r, qlib::core::scratchAlignment);
    auto* noiseBlock = arena.allocate<float> (r, qlib::core::scratchAlignment);
    if (bellBlock == nullptr || noiseBlock == nullptr)
        return;

    // Bell: the oscillator and its high-pass in one pass.
    bell.setFrequency (bellFrequency, sampleRate);
    bellFilter.setCutoffFrequency (bellCutoff);
    bell.render (bellBlock, n, bellFilter);
    {
        const auto rampFrame = arena.createFrame();
        bellLevel.process (bellGain (ring), n, arena);
        applyGain (bellBlock, n, bellLevel);
    }

    // Noise: pink, tilted up by a first difference, low-passed, in one pass.
    noiseFilter.setParameters (noiseCutoff, noiseQ);
    auto noiseRun = noiseFilter.beginRun();
    auto last = previousPink;
    for (int i = 0; i < n; ++i)
    {
        const auto x = pinkGain * pink.nextSample();
        noiseBlock[i] = noiseRun.processSample (slopeGain * (x - last));
        last = x;
    }
    previousPink = last;
    noiseFilter.endRun (noiseRun);
    {
        const auto rampFrame = arena.createFrame();
        noiseLevel.process (dbGain (noiseDb), n, arena);
        applyGain (noiseBlock, n, noiseLevel);
    }
    for (int i = 0; i < n; ++i)
        bellBlock[i] += noiseBlock[i];

    // The fade-in restarts at each hit's own sample; the samples before it (a ringing tail) keep
    // the ramp they had, so the sound does not depend on where the host's block began, nor on
    // whether an earlier hit shares its block.
    attackRamp.setLengthMs (attackMs);
    auto* ramp = noiseBlock; // the noise is summed in: its block carries the ramp
    std::array<std::int32_t, BaseTrigger::numSlots> hits {};
    const auto hitStarts = getTrigger().getPulseStarts();
    for (std::size_t h = 0; h < hitStarts.size(); ++h)
        hits[h] = repitchedIndexOf (hitStarts[h], n);
    attackRamp.processFromPulses (ramp, n, std::span<const std::int32_t> (hits.data(), hitStarts.size()));

    // Envelope (the follower of the pulses, to the fourth power), fade-in and output high-pass
    // in one pass.
    const auto follower = EnvelopeFollower::of (envelopeAttackMs, decayMs, sampleRate);
    outputFilter.setCutoffFrequency (outputCutoff);
    auto outputRun = outputFilter.beginRun();
    auto level = envelope;
    for (int i = 0; i < n; ++i)
    {
        const auto e = follower.step (level, io[i]);
        const auto e2 = e * e;
        io[i] = outputRun.processSample (outputGain * (e2 * e2) * bellBlock[i] * ramp[i]);
    }
    envelope = level;
    outputFilter.endRun (outputRun);
}
} // namespace quenz::dsp
