#include "KickVoiceB.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr double kickBPulseShaperSettleSeconds = 0.1; // far longer than the coupling capacitor needs

    constexpr float dcBlockCutoff = 10.0f; // Hz
    constexpr std::array<float, 2> dcBlockQ { 1.3065630f, 0.5411961f }; // a fourth-order Butterworth

    // The feedback low-pass's time constant R × 33 uF: R is 47 kOhm plus up to 7.2 kOhm from
    // "length" (0.0144 at most from the decay range), 1.551 to 1.789 s.
    constexpr double feedbackBaseResistance = 47000.0; // ohms
    constexpr double feedbackResistanceRange = 500000.0; // ohms per unit of the decay range's value
    constexpr double feedbackCapacitance = 3.3e-5; // farads

    constexpr float kickBOutputDrive = 2.0f; // the soft clip's input gain
} // namespace

float KickVoiceB::calibratedResonance (float frequency) noexcept
{
    return 2.0f * std::numbers::pi_v<float> * (1.88181e-4f * frequency * frequency + 1.14477f * frequency - 0.0578418f);
}

void KickVoiceB::OutputFeedback::setResistance (double resistance, double sampleRate) noexcept
{
    // The bilinear transform of 1 / (1 + s R C), s = K (1 − z⁻¹) / (1 + z⁻¹) with K = 2 fs.
    const auto rck = resistance * feedbackCapacitance * 2.0 * sampleRate;
    b0 = b1 = (float) (1.0 / (1.0 + rck));
    a1 = (float) ((1.0 - rck) / (1.0 + rck));
}

std::size_t KickVoiceB::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    startAtRest();
    return qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

void KickVoiceB::startAtRest() noexcept
{
    // A prepared voice starts from the current click setting: its first hit has no glide left
    // over from settings made before it was prepared.
    click.prepare (sampleRate, params.tone->getHumanizedValue());
    for (std::size_t i = 0; i < dcBlock.size(); ++i)
    {
        dcBlock[i].prepare (sampleRate);
        dcBlock[i].setParameters (dcBlockCutoff, dcBlockQ[i]);
    }
    pulseShaper.prepare (sampleRate);
    pulseShaper.settle ((int) (kickBPulseShaperSettleSeconds * (double) sampleRate));
    resonator.prepare (sampleRate);
    envelope = 0.0f;
    envelopeAttack = 1.0f;
    feedback.reset();
}

void KickVoiceB::restartVoice()
{
    // reset leaves the coupling capacitor charged as the last hit left it; a fresh voice starts
    // from the charge that settling at rest gives.
    reset();
    pulseShaper.reset();
    startAtRest();
}

void KickVoiceB::reset()
{
    click.reset();
    pulseShaper.resetInputFilter();
    resonator.reset();
    envelope = 0.0f;
    feedback.reset();
    for (auto& section : dcBlock)
        section.reset();
}

void KickVoiceB::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void KickVoiceB::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    const auto c = readControls();
    getTrigger().pulseMs = c.pulseWidth; // for pulses queued from the next block on

    auto* multiplier = arena.allocate<float> ((std::size_t) block.getNumSamples(), qlib::core::scratchAlignment);
    if (multiplier == nullptr)
        return;

    auto* x = block.getWritePointer (0);
    const auto n = block.getNumSamples();

    followPitch (x, multiplier, n, c);
    ringResonator (x, multiplier, n, c);
    finishOutput (x, n, c);
}

void KickVoiceB::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    getTrigger().pulseMs = params.pulse_width->getHumanizedValue();
    click.setTarget (params.tone->getHumanizedValue());
}

KickVoiceB::Controls KickVoiceB::readControls() const noexcept
{
    auto frequency = params.frequency->getHumanizedValue();
    if (pitchSnap)
        frequency = (float) snapToSemitone (frequency);

    return { .triggerGain = dbGain (4.0f + 20.0f * params.trig_amp->getHumanizedValue()),
             .frequency = frequency,
             .decay = params.decay->getHumanizedValue(),
             .pitchDepth = params.pitch_mod_scale->getHumanizedValue() * params.pitch_mod->getHumanizedValue(),
             .click = params.tone->getHumanizedValue(),
             .pulseCutoff = params.pulse_cutoff->getHumanizedValue(),
             .pulseWidth = params.pulse_width->getHumanizedValue(),
             .pitchRelease = params.pitch_mod_decay->getHumanizedValue(),
             .feedbackResistance = params.resonatorRfb->getHumanizedValue(),
             .groundResistance = params.resonatorRg->getHumanizedValue() };
}

void KickVoiceB::followPitch (const float* pulses, float* multiplier, int numSamples, const Controls& c) noexcept
{
    const auto release = 1.0f - std::exp (-1.0f / (c.pitchRelease * sampleRate * 0.001f));
    auto level = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto target = std::abs (pulses[i]);
        level += (target - level) * (target > level ? envelopeAttack : release);
        multiplier[i] = 1.0f + c.pitchDepth * level;
    }
    envelope = level;
}

void KickVoiceB::ringResonator (float* samples, const float* multiplier, int numSamples, const Controls& c) noexcept
{
    feedback.setResistance (feedbackBaseResistance + feedbackResistanceRange * params.decayRange.convertFrom0to1 (c.decay), sampleRate);

    const auto rfb = c.feedbackResistance;
    const auto rg = c.groundResistance;
    const auto omega = calibratedResonance (c.frequency);
    const auto s = std::sqrt (rfb * rg);
    const auto capacitance = [omega, s] (float m) { return 1.0f / (m * omega * s); };
    const auto fs = resonator.C1.getSampleRate();

    // The scattering depends on the element values alone, so the coefficients of a whole chunk
    // are computed ahead of its samples, side by side; a chunk whose multiplier rests gets one set.
    constexpr int chunk = 32;
    BridgedTLoopCoefficientRun<chunk> run;
    pulseShaper.setCutoff (c.pulseCutoff);
    auto shaper = pulseShaper.beginRun();
    auto loop = resonator.beginLoop();
    auto [b0, b1, a1, z, v] = feedback;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        const auto* m = multiplier + start;
        const auto resting = std::all_of (m, m + n, [first = m[0]] (float x) { return x == first; });
        const auto tunings = resting ? 1 : n;
        for (int i = 0; i < tunings; ++i)
        {
            const auto r = KickResonatorWDF::Capacitor::portResistanceOf (capacitance (m[i]), fs);
            run.set (i, BridgedTLoopCoefficients::matched (rfb, r, r, rg));
        }

        auto* x = samples + start;
        for (int i = 0; i < n; ++i)
        {
            const auto pulse = shaper.processSample (pulseShaper, x[i] * c.triggerGain);
            const auto fedBack = b0 * v + z;
            z = b1 * v - a1 * fedBack;
            v = loop.processSample (run.get (resting ? 0 : i), fedBack + pulse);
            x[i] = v;
        }
    }
    pulseShaper.endRun (shaper);
    resonator.endLoop (loop);
    if (numSamples > 0)
        resonator.setComponentValues (rfb, rg, capacitance (multiplier[numSamples - 1]));
    feedback.state = z;
    feedback.lastOutput = v;
}

void KickVoiceB::finishOutput (float* samples, int numSamples, const Controls& c) noexcept
{
    qlib::dsp::softClip (samples, numSamples, kickBOutputDrive);
    click.setTarget (c.click);
    if (click.aim())
    {
        click.process (samples, numSamples);
        for (auto& section : dcBlock)
            section.process (samples, numSamples);
        return;
    }

    // A standing click filter and the DC block side by side: their chains overlap.
    auto clickRun = click.beginRun();
    auto first = dcBlock[0].beginRun();
    auto second = dcBlock[1].beginRun();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = second.processSample (first.processSample (clickRun.processSample (samples[i])));
    click.endRun (clickRun);
    dcBlock[0].endRun (first);
    dcBlock[1].endRun (second);
}

Array<TweakParams, 6> KickVoiceB::getParameterSections() const
{
    return { TweakParams { "pulse", { params.pulse_cutoff.get(), params.pulse_width.get() } },
             TweakParams { "pitch mod", { params.pitch_mod_scale.get(), params.pitch_mod_decay.get() } },
             TweakParams { "resonator", { params.resonatorRfb.get(), params.resonatorRg.get() } } };
}
} // namespace quenz::dsp
