#include "HatVoiceB.h"

#include <core/ArenaAllocator.h>
#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    // The two sections of a fourth-order Butterworth low-pass.
    constexpr float butterworthQ1 = 1.30656302f;
    constexpr float butterworthQ2 = 0.541196048f;
} // namespace

template <int Variant>
MainParameters HatVoiceB<Variant>::mainParametersOf (const HatBParams<Variant>& p) noexcept
{
    if constexpr (isOpen)
        return { p.brightness.get(), p.pitch.get(), p.decay.get(), p.attack.get(), p.lo_cut.get() };
    else
        return { p.brightness.get(), p.pitch.get(), p.decay.get(), p.fm_depth.get(), p.lo_cut.get() };
}

template <int Variant>
typename HatVoiceB<Variant>::Controls HatVoiceB<Variant>::readControls() const noexcept
{
    const auto& p = this->params;
    Controls c {
        .brightness = p.brightness->getHumanizedValue(),
        .loCut = p.lo_cut->getHumanizedValue(),
        .depth = p.fm_depth->getHumanizedValue(),
        .pitch = p.pitch->getHumanizedValue(),
        .decay = p.decay->getHumanizedValue(),
        .metal = { p.metal_osc[0]->getHumanizedValue(), p.metal_osc[1]->getHumanizedValue(), p.metal_osc[2]->getHumanizedValue(), p.metal_osc[3]->getHumanizedValue() },
        .pulseWidth = p.pulse_width->getHumanizedValue(),
        .pulseAttack = p.pulse_attack->getHumanizedValue(),
        .feedback = p.res_rfb->getHumanizedValue(),
        .scale = p.res_rmult->getHumanizedValue(),
        .attackMs = 0.0f,
        .noise = 0.0f,
        .balanceCutoff = 0.0f,
    };
    if constexpr (isOpen)
    {
        c.attackMs = p.attackRange.convertFrom0to1 (std::clamp (p.attack->getHumanizedValue(), 0.0f, 1.0f));
        c.noise = std::clamp (p.bal_extra_noise->getHumanizedValue(), 0.0f, 1.0f);
        c.balanceCutoff = p.bal_cutoff->getHumanizedValue();
    }
    return c;
}

template <int Variant>
std::size_t HatVoiceB<Variant>::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    startAtRest();
    // The metal's block, then (once it is handed back) the attack ramp's.
    return qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

template <int Variant>
void HatVoiceB<Variant>::startAtRest() noexcept
{
    attackRamp.setSampleRate (sampleRate);
    envelope.prepare (sampleRate);
    metal.prepare (sampleRate);
    loCut.prepare (sampleRate);
    fixedHighPass.prepare (sampleRate);
    fixedHighPass.setCutoffFrequency (fixedHighPassHz);
    resonator.prepare (sampleRate);
    for (auto& section : balanceLowPass)
        section.reset();
    attackRamp.finish();
    if constexpr (isOpen)
        noise.setSeed (noiseSeed);
    wake.sleep();
}

template <int Variant>
void HatVoiceB<Variant>::restartVoice()
{
    // reset lets the open hat's noise run on from hit to hit; a fresh voice starts it at its seed.
    reset();
    startAtRest();
}

template <int Variant>
void HatVoiceB<Variant>::reset()
{
    wake.sleep();
    envelope.reset();
    metal.resetPhases();
    loCut.reset();
    fixedHighPass.reset();
    resonator.reset();
    for (auto& section : balanceLowPass)
        section.reset();
    attackRamp.finish();
}

template <int Variant>
void HatVoiceB<Variant>::renderSource (const Controls& c, float* samples, int n, const float* ramp) noexcept
{
    metal.setControls (c.metal, c.pitch, c.depth);
    const auto ground = hatGroundResistance (c.scale);
    resonator.setComponentValues (c.feedback, ground, hatResonatorCapacitance (c.brightness, c.feedback, ground));
    const float metalGain = isOpen ? std::sqrt (1.0f - c.noise) : 1.0f;
    const float noiseGain = isOpen ? std::sqrt (c.noise) : 0.0f;
    loCut.setCutoffFrequency (c.loCut);
    if constexpr (isOpen)
    {
        balanceLowPass[0].setCoefficients (qlib::dsp::SecondOrderCoefficients<float>::lowpass (c.balanceCutoff, butterworthQ1, sampleRate));
        balanceLowPass[1].setCoefficients (qlib::dsp::SecondOrderCoefficients<float>::lowpass (c.balanceCutoff, butterworthQ2, sampleRate));
    }

    // Envelope, metal, resonator and the filters after them side by side, a chunk at a time (the
    // open hat's noise for the chunk made first): their per-sample chains overlap.
    constexpr int chunk = 64;
    float gaussian[chunk];
    auto follower = envelope.beginRun();
    auto ringing = resonator.beginLoop();
    auto lowCut = loCut.beginRun();
    auto first = balanceLowPass[0].beginRun();
    auto second = balanceLowPass[1].beginRun();
    auto ringer = metal.beginRun();
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        if constexpr (isOpen)
            noise.process (gaussian, m);
        for (int i = 0; i < m; ++i)
        {
            auto source = ringer.nextSample();
            if constexpr (isOpen)
                source = source * metalGain + gaussian[i] * noiseGain;
            const auto level = follower.processSample (samples[start + i]);
            auto y = level * std::abs (ringing.processSample (resonator, source));
            if constexpr (isOpen)
                y = second.processSample (first.processSample (lowCut.processSample (y * ramp[start + i]))) * openGain;
            else
                y = lowCut.processSample (y);
            samples[start + i] = y;
        }
    }
    envelope.endRun (follower);
    resonator.endLoop (ringing);
    loCut.endRun (lowCut);
    balanceLowPass[0].endRun (first);
    balanceLowPass[1].endRun (second);
    metal.endRun (ringer);
}

template <int Variant>
void HatVoiceB<Variant>::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

template <int Variant>
void HatVoiceB<Variant>::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    const auto c = readControls();
    auto& trigger = this->getTrigger();
    trigger.pulseMs = c.pulseWidth;

    const auto part = wake.renderedPart (block);
    auto* out = part.getWritePointer (0);
    const auto n = part.getNumSamples();
    if (n <= 0)
        return;
    const auto frame = arena.createFrame();
    envelope.setTimes (c.pulseAttack, c.decay);
    if constexpr (isOpen)
    {
        // A new hit restarts the follower and the attack ramp at its own sample: the ringing
        // before it in the block plays on as it was, wherever the host's block began.
        const auto hitOffset = trigger.earliestPulseOffset;
        const auto skipped = block.getNumSamples() - n; // asleep before the pulse: not rendered
        const auto restart = hitOffset >= 0 ? std::clamp (hitOffset - skipped, 0, n) : n;
        auto* ramp = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
        if (ramp == nullptr)
            return;
        attackRamp.setLengthMs (c.attackMs);
        attackRamp.processFromPulse (ramp, n, restart);
        renderSource (c, out, restart, ramp);
        if (restart < n)
        {
            envelope.reset();
            renderSource (c, out + restart, n - restart, ramp + restart);
        }
    }
    else
    {
        renderSource (c, out, n, nullptr);
    }

    qlib::dsp::softClip (out, n);
    fixedHighPass.process (out, n);
}

template <int Variant>
void HatVoiceB<Variant>::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena)
{
    const auto& p = this->params;
    this->getTrigger().pulseMs = p.pulse_width->getHumanizedValue();
    if constexpr (isOpen)
    {
        // The ramp runs on while idle, so that a ramp under way when the voice fell silent ends.
        attackRamp.setLengthMs (p.attackRange.convertFrom0to1 (std::clamp (p.attack->getHumanizedValue(), 0.0f, 1.0f)));
        const auto frame = arena.createFrame();
        if (auto* discarded = arena.allocate<float> ((std::size_t) std::max (numSamples, 0), qlib::core::scratchAlignment))
            attackRamp.process (discarded, numSamples, false);
    }
    else
    {
        (void) numSamples;
        (void) arena;
    }
}

template <int Variant>
Array<TweakParams, 6> HatVoiceB<Variant>::getParameterSections() const
{
    const auto& p = this->params;
    Array<TweakParams, 6> sections {
        TweakParams { "metal", { p.metal_osc[0].get(), p.metal_osc[1].get(), p.metal_osc[2].get(), p.metal_osc[3].get() } },
        TweakParams { "pulse", { p.pulse_width.get(), p.pulse_attack.get() } },
        TweakParams { "resonator", { p.res_rmult.get(), p.res_rfb.get() } },
    };
    if constexpr (isOpen)
        sections.push_back (TweakParams { "balance", { p.fm_depth.get(), p.bal_extra_noise.get(), p.bal_cutoff.get() } });
    return sections;
}

template class HatVoiceB<0>;
template class HatVoiceB<1>;
} // namespace quenz::dsp
