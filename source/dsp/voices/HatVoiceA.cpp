/*
 * Renders hat a, a closed hat. Each block reads the humanized controls and sets the envelope, the
 * metal oscillators and the resonator from them. One loop then multiplies the follower's level by
 * the soft-limited magnitude of the resonator's ringing, and a high-pass and a fixed gain finish
 * the part. The free functions turn the resonator controls into component values, and
 * HatVoiceB.cpp uses them too. prepareVoice and reset put every stage at rest and the wake to
 * sleep, so the next pulse meets a known state.
 */
#include "HatVoiceA.h"

#include <dsp/common/HotLoops.h>
#include <core/ArenaAllocator.h>

#include <cmath>
#include <numbers>

namespace quenz::dsp
{
float hatGroundResistance (float scale) noexcept
{
    // The inner power bends the scale before the exponential: scale 0 gives 100 · 100^0 = 100
    // ohms, and scale 1 gives 100 · 100 = 10 kOhm.
    return 100.0f * std::pow (100.0f, std::pow (scale, 0.37f));
}

float hatResonatorCapacitance (float brightness, float feedbackResistance, float groundResistance) noexcept
{
    // For example, brightness 1000 Hz with Rfb = Rg = 10 kOhm gives sqrt = 10000, so C = 1 / (2π ·
    // 1000 · 10000) ≈ 15.9 nF.
    return 1.0f / (2.0f * std::numbers::pi_v<float> * brightness * std::sqrt (feedbackResistance * groundResistance));
}

float hatRailLimit (float x) noexcept
{
    constexpr float inverseRailSquared = 1.0f / (hatResonatorRail * hatResonatorRail);
    // The function is odd, so the sign is kept. x = 1 gives about 0.99875, while x = 100 gives 100
    // / sqrt (26) ≈ 19.6; the output tends towards ±20 and never reaches it.
    return x / std::sqrt (1.0f + x * x * inverseRailSquared);
}

HatVoiceA<0>::Controls HatVoiceA<0>::readControls() const noexcept
{
    const auto& p = params;
    return {
        .brightness = p.brightness->getHumanizedValue(),
        .loCut = p.lo_cut->getHumanizedValue(),
        .tone = p.tone->getHumanizedValue(),
        .pitch = p.pitch->getHumanizedValue(),
        .decay = p.decay->getHumanizedValue(),
        .pulseWidth = p.pulse_width->getHumanizedValue(),
        .pulseAttack = p.pulse_attack->getHumanizedValue(),
        .feedback = p.res_rfb->getHumanizedValue(),
        .scale = p.res_rmult->getHumanizedValue(),
    };
}

std::size_t HatVoiceA<0>::prepareVoice (double sampleRate, int maxBlockSize)
{
    const auto fs = (float) sampleRate;
    envelope.prepare (fs);
    metal.prepare (fs);
    highPass.prepare (fs);
    resonator.prepare (fs);
    wake.sleep();
    // Returns the scratch need of one float per sample of the largest block; the owner sizes the
    // voice arena from the largest need.
    return qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void HatVoiceA<0>::reset()
{
    wake.sleep();
    envelope.reset();
    metal.resetPhases();
    highPass.reset();
    resonator.reset();
}

void HatVoiceA<0>::renderRectified (float* samples, int n, qlib::core::ArenaAllocatorView arena) noexcept
{
    rectify (readControls(), samples, n, arena);
}

void HatVoiceA<0>::rectify (const Controls& c, float* samples, int n, [[maybe_unused]] qlib::core::ArenaAllocatorView arena) noexcept
{
    // The settings are taken per block, so control changes land at block edges.
    envelope.setTimes (c.pulseAttack, c.decay);
    metal.setTone (c.tone, c.pitch);
    const auto ground = hatGroundResistance (c.scale);
    resonator.setComponentValues (c.feedback, ground, hatResonatorCapacitance (c.brightness, c.feedback, ground));

    // Envelope, metal and resonator side by side: their per-sample chains overlap.
    auto follower = envelope.beginRun();
    auto ringing = resonator.beginLoop();
    const auto scattering = resonator.loopCoefficients();
    auto ringer = metal.beginRun();
    for (int i = 0; i < n; ++i)
    {
        // The pulse value of sample i feeds the follower before the same slot is overwritten with
        // the output, so the buffer doubles as input and output.
        const auto level = follower.processSample (samples[i]);
        samples[i] = level * hatRailLimit (std::abs (ringing.processSample (scattering, ringer.nextSample())));
    }
    // The runs work on local copies of the state. endRun stores each one back; without it the next
    // block would start from the old state.
    envelope.endRun (follower);
    resonator.endLoop (ringing);
    metal.endRun (ringer);
}

void HatVoiceA<0>::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void HatVoiceA<0>::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    const auto c = readControls();
    getTrigger().pulseMs = c.pulseWidth;
    // The samples before the first pulse of a sleeping voice are left out; n of zero means the
    // voice stays asleep and the block is left untouched.
    const auto part = wake.renderedPart (block);
    auto* out = part.getWritePointer (0);
    const auto n = part.getNumSamples();
    if (n <= 0)
        return;
    rectify (c, out, n, arena);

    highPass.setCutoffFrequency (c.loCut);
    highPass.process (out, n);
    for (int i = 0; i < n; ++i)
        out[i] *= outputGain;
}

void HatVoiceA<0>::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    // Keeps the trigger's pulse width current while silent, so the first hit after idling uses the
    // present setting.
    getTrigger().pulseMs = params.pulse_width->getHumanizedValue();
}

Array<TweakParams, 6> HatVoiceA<0>::getParameterSections() const
{
    return { TweakParams { "resonator", { params.res_rmult.get(), params.res_rfb.get() } } };
}
} // namespace quenz::dsp
