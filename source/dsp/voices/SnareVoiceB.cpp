#include "SnareVoiceB.h"

#include <dsp/common/HotLoops.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr float snareBTwoPi = 2.0f * std::numbers::pi_v<float>;
    constexpr float feedbackResistance = 1.0e6f; // Rfb of both resonators

    /** The ground resistor: 250 Ohm · 10^M, M from 0.5 to 1 as the body parameter rises. */
    float groundResistance (float m) noexcept
    {
        return 250.0f * std::pow (10.0f, m);
    }

    /** The capacitance that tunes the bridged-T to frequency with Rfb and Rg: 1 / (2π f sqrt (Rfb Rg)). */
    float tuningCapacitance (float frequency, float rg) noexcept
    {
        return 1.0f / (snareBTwoPi * frequency * std::sqrt (feedbackResistance * rg));
    }

    /** Unity below the damping frequency, -40 dB far above it, with a shallow dip in between. */
    qlib::dsp::SecondOrderCoefficients<double> dampingDesign (float frequency, float sampleRate) noexcept
    {
        return qlib::dsp::SecondOrderCoefficients<double>::fromPrototype ({ 0.01, 0.031622776, 0.1 },
                                                                          { 1.0, 0.31622776, 0.1 },
                                                                          (double) frequency,
                                                                          (double) sampleRate);
    }
} // namespace

//==============================================================================
bool SnareTrigger::process (const qlib::dsp::BufferView<float>& block,
                            const juce::MidiBuffer& midi,
                            HumanizeContext* humanize,
                            const VelocitySettings& velocity,
                            int voiceIndex,
                            DrumVoice& owner)
{
    if (width != nullptr)
        pulseMs = (double) width->getHumanizedValue();
    return BaseTrigger::process (block, midi, humanize, velocity, voiceIndex, owner);
}

//==============================================================================
SnareVoiceB::SnareVoiceB (SnareBParams& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : Frame (voiceParams, chainArena)
{
    emplaceTrigger<SnareTrigger> (params.pulse_width.get());
    noise.q = 1.0f;
    noiseLowCut.setParameters (1000.0f, 1.0f);
}

float SnareVoiceB::feedbackAsinh (float x) noexcept
{
    // asinh x = sign (x) ln t, t = |x| + sqrt (x² + 1), the log from the float's exponent and a
    // cubic P in its mantissa.
    const auto magnitudeOfX = std::abs (x);
    const auto root = std::sqrt (x * x + 1.0f);

    // Below t = 2 the exponent is 0 and ln t = P (t) ln 2. There t itself is not formed: as a
    // float near 1 it moves in steps of 1.2e-7, a noise the body's loop fed back into itself,
    // and P (1) is not quite 0 (about -1e-8), an offset of the input's sign. The same cubic is
    // taken in u = t - 1, worked out without rounding t, as P (1 + u) - P (1): exactly 0 at 0,
    // and as fine as its input near it.
    const auto u = magnitudeOfX + (x * x) / (root + 1.0f);
    if (u < 1.0f)
    {
        // P (1 + u) - P (1) = ((a u + 3a + b) u + 3a + 2b + c) u for P (m) = a m³ + b m² + c m + d.
        const auto log2t = ((0.19436389f * u - 0.63226433f) * u + 1.4379003f) * u;
        return std::copysign (log2t * 0.6931472f, x);
    }

    const auto t = magnitudeOfX + root;
    if (std::isnan (t)) // a runaway: left for the voice's output check to catch, not turned into a level
        return x;
    const auto bits = std::bit_cast<std::uint32_t> (t);
    const auto exponent = (float) ((std::int32_t) (bits >> 23) - 127);
    const auto m = std::bit_cast<float> ((bits & 0x007FFFFFu) | 0x3F800000u);
    const auto log2m = ((0.19436389f * m - 1.215356f) * m + 3.2855206f) * m - 2.2645285f;
    const auto magnitude = (log2m + exponent) * 0.6931472f;
    return std::copysign (magnitude, x);
}

Array<TweakParams, 6> SnareVoiceB::getParameterSections() const
{
    const auto& p = params;
    return {
        TweakParams { "noise", { p.noise_cutoff.get(), p.noise_sizzle.get(), p.noise_attack.get(), p.noise_low_cut.get() } },
        TweakParams { "pulse", { p.pulse_width.get(), p.pulse_attack.get(), p.pulse_decay.get() } },
        TweakParams { "pitch mod", { p.pitchmod_decay.get(), p.pitchmod_scale.get() } },
        TweakParams { "tone", { p.tone_damp.get(), p.tone_low_cut.get() } },
    };
}

void SnareVoiceB::readNoiseSettings() noexcept
{
    noise.cutoff = params.noise_cutoff->getHumanizedValue();
    noise.release = params.noise_decay->getHumanizedValue();
    noise.drive = params.noise_sizzle->getHumanizedValue();
    noise.level = params.noise_level->getHumanizedValue();
    noise.attack = params.noise_attack->getHumanizedValue();
    noise.q = 1.0f;
}

void SnareVoiceB::setResonatorValues (SnareResonatorWDF& circuit, float rg, float cap) noexcept
{
    circuit.setComponentValues (feedbackResistance, rg, cap);
}

void SnareVoiceB::prepareRepitched (double newSampleRate, int maxSourceBlock, int)
{
    sampleRate = (float) newSampleRate;
    readNoiseSettings();
    auto bytes = noise.prepare (newSampleRate, maxSourceBlock);

    noiseLowCut.prepare (sampleRate);
    noiseLowCut.setParameters (params.noise_low_cut->getHumanizedValue(), 1.0f);

    body.prepare (sampleRate);
    body.reset();
    overtone.prepare (sampleRate);
    overtone.reset();

    // One block for the two resonators' sum beside the noise's two.
    bytes += qlib::core::scratchBytes<float> ((std::size_t) roundUpToFour (maxSourceBlock));
    pitchEnvelope = pulseEnvelope = bodyOutput = 0.0f;

    damping.reset();
    outputLowCut.prepare (sampleRate);
    outputLowCut.setParameters (params.tone_low_cut->getHumanizedValue(), 0.70710677f);
    repitchedArenaBytes = bytes;
}

void SnareVoiceB::resetRepitched()
{
    readNoiseSettings();
    noise.reset();
    noiseLowCut.reset();
    body.reset();
    overtone.reset();
    damping.reset();
    outputLowCut.reset();
    pitchEnvelope = pulseEnvelope = bodyOutput = 0.0f;
}

void SnareVoiceB::restartVoice()
{
    // The frame's reset lets the noise run on from hit to hit; a fresh voice starts it at its seed.
    Frame::reset();
    noise.restart();
}

void SnareVoiceB::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena)
{
    refreshRepitch (numSamples, arena);
    readNoiseSettings();
    noise.idleRefresh (numSamples);
}

void SnareVoiceB::processVoiceRepitched (const qlib::dsp::BufferView<float>& block)
{
    hotloops::run ([&] { renderRepitched (block); });
}

void SnareVoiceB::renderRepitched (const qlib::dsp::BufferView<float>& block)
{
    const auto arena = getRepitchArena();
    const auto n = block.getNumSamples();
    auto* io = block.getWritePointer (0);

    auto frequency = params.snare_freq->getHumanizedValue();
    if (pitchSnap)
        frequency = (float) snapToSemitone (frequency);
    const auto m = 0.5f * params.snare_decay->getHumanizedValue() + 0.5f;
    const auto pitchScale = params.pitchmod_scale->getHumanizedValue();

    const auto pulse = EnvelopeFollower::of (params.pulse_attack->getHumanizedValue(), params.pulse_decay->getHumanizedValue(), sampleRate);
    auto* tone = arena.allocate<float> ((std::size_t) roundUpToFour (n), qlib::core::scratchAlignment);
    if (tone == nullptr)
    {
        for (int i = 0; i < n; ++i)
            io[i] = pulse.step (pulseEnvelope, io[i]);
        return;
    }

    // The pulse envelope replaces the trigger pulses in place and rings both resonators.
    // Body: the pitch envelope lowers the resonance to frequency / (1 + scale · p), the tuning
    // following it at the start of every chunk; the saturated output returns through the damping
    // filter, the more strongly the larger the body. Overtone: fixed for the block, soft-limited.
    // The two circuits run side by side, their states in locals.
    const auto rg = groundResistance (m);
    const auto drive = 0.001f * std::pow (499.99997f, 0.95f * m);
    const auto pitch = EnvelopeFollower::of (0.01f, params.pitchmod_decay->getHumanizedValue(), sampleRate);
    damping.setCoefficients (dampingDesign (params.tone_damp->getHumanizedValue(), sampleRate));
    setResonatorValues (overtone, rg, tuningCapacitance (overtoneRatio * frequency, rg));

    // The sizzle's filter and envelope run in the same pass, on the pulse envelope.
    readNoiseSettings();
    auto* sizzle = noise.beginBlock (n, arena);
    const auto withNoise = sizzle != nullptr;
    auto sizzling = noise.beginRun();

    const auto bodyCapacitance = tuningCapacitance (frequency, rg);
    const auto fs = body.C1.getSampleRate();
    const auto overtoneCoefficients = overtone.loopCoefficients();
    BridgedTLoopCoefficients bodyCoefficients {};
    auto capacitance = body.C1.getCapacitanceValue();
    auto bodyLoop = body.beginLoop();
    auto overtoneLoop = overtone.beginLoop();
    auto dampingRun = damping.beginRun();
    auto y = bodyOutput;
    auto pulseLevel = pulseEnvelope;
    auto pitchLevel = pitchEnvelope;
    for (int i = 0; i < n; ++i)
    {
        const auto x = pulse.step (pulseLevel, io[i]);
        io[i] = x;
        const auto dip = 1.0f + pitchScale * pitch.step (pitchLevel, x);
        if (i % bodyChunk == 0)
        {
            capacitance = dip * bodyCapacitance;
            const auto r = SnareResonatorWDF::Capacitor::portResistanceOf (capacitance, fs);
            bodyCoefficients = BridgedTLoopCoefficients::matched (feedbackResistance, r, r, rg);
        }
        const auto w = (float) dampingRun.processSample ((double) y);
        y = feedbackAsinh (bodyLoop.processSample (bodyCoefficients, x + drive * w));
        const auto j = overtoneLoop.processSample (overtoneCoefficients, x);
        tone[i] = 2.0f * y + j / std::sqrt (1.0f + j * j);
        if (withNoise)
            sizzle[i] = sizzling.processSample (sizzle[i], x);
    }
    bodyOutput = y;
    pulseEnvelope = pulseLevel;
    pitchEnvelope = pitchLevel;
    body.endLoop (bodyLoop);
    overtone.endLoop (overtoneLoop);
    damping.endRun (dampingRun);
    setResonatorValues (body, rg, capacitance);
    if (! withNoise)
        return;
    noise.endRun (sizzling);
    noise.finishBlock (sizzle, n, arena);

    noiseLowCut.setParameters (params.noise_low_cut->getHumanizedValue(), 1.0f);
    outputLowCut.setParameters (params.tone_low_cut->getHumanizedValue(), 0.70710677f);
    auto noiseRun = noiseLowCut.beginRun();
    auto outputRun = outputLowCut.beginRun();
    for (int i = 0; i < n; ++i)
        io[i] = outputRun.processSample (noiseRun.processSample (0.5f * sizzle[i]) + tone[i]);
    noiseLowCut.endRun (noiseRun);
    outputLowCut.endRun (outputRun);
}

void SnareVoiceB::postProcessVoice (const qlib::dsp::BufferView<float>& block)
{
    auto* x = block.getWritePointer (0);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto d = 2.0f * x[i];
        x[i] = d / std::sqrt (1.0f + d * d);
    }
}
} // namespace quenz::dsp
