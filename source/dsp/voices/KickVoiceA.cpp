#include "KickVoiceA.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr double minDamping = 1.0e-4; // where length 1 would lead with an exponent of 0
    constexpr float kickAOutputDrive = 40.0f; // the soft clip's input gain
    constexpr double kickAPulseShaperSettleSeconds = 0.1; // far longer than the coupling capacitor needs

    // The resonator's latch watch. A ring crosses zero at least every 20 ms (25 Hz) and a
    // non-ringing tail (Q below 0.5) falls by far more than 1 % in 0.1 s; only a latched loop
    // stands still that long. Outputs below the floor are left alone: the loop is linear there
    // and cannot latch, and the pulse shaper's own resting level sits below it.
    constexpr double latchSeconds = 0.1;
    constexpr float latchTolerance = 0.01f; // of the held output
    constexpr float latchFloor = 1.0e-4f;
    constexpr double latchReleaseSeconds = 0.02; // the leak's time constant
    constexpr float pulseLevel = 1.0e-6f; // a shaped pulse above this is a new hit (the shaper rests far below)
    constexpr double driveReferenceRate = 48000.0; // the rate the drives hold at as set

    float saturate (float drive, float u) noexcept
    {
        return u / std::sqrt (1.0f + (drive * u) * (drive * u));
    }
} // namespace

void SaturatingResonator::setCoefficients (double frequency, double q, double damping, double sampleRate) noexcept
{
    const auto w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto cosW = std::cos (w);
    const auto a0 = (1.0 + damping) + alpha * damping;

    b0 = (float) ((1.0 + alpha) / a0);
    b1 = (float) (-2.0 * cosW / a0);
    b2 = (float) ((1.0 - alpha) / a0);
    a1 = (float) (-2.0 * cosW * (1.0 + damping) / a0);
    a2 = (float) (((1.0 + damping) - alpha * damping) / a0);

    latchSamples = (int) (latchSeconds * sampleRate);
    leak = (float) std::exp (-1.0 / (latchReleaseSeconds * sampleRate));
    driveScale = (float) std::sqrt (driveReferenceRate / sampleRate);
}

float SaturatingResonator::Run::processSample (float x) noexcept
{
    if (latch.releasing)
    {
        // The loop is opened: fed back, its states would hold the level against any leak (the
        // latched loop's gain exceeds 1). The held level fades out smoothly instead.
        if (std::abs (x) <= pulseLevel)
        {
            const auto y = b0 * x + s1;
            s1 *= leak;
            s2 *= leak;
            return y;
        }
        latch = {}; // a new hit rings the loop again from where the fade has brought it
    }

    const auto y = b0 * x + s1;
    const auto feedback = -saturate (d2, y);
    s1 = saturate (d0, a1 * feedback + b1 * x + s2);
    s2 = saturate (d1, a2 * feedback + b2 * x);

    if (std::abs (latch.held) > latchFloor && std::abs (y - latch.held) <= latchTolerance * std::abs (latch.held))
    {
        latch.releasing = ++latch.stillSamples >= latchSamples;
    }
    else
    {
        latch.held = y;
        latch.stillSamples = 0;
    }
    return y;
}

void SaturatingResonator::process (float* samples, int numSamples, const std::array<float, 3>& drives) noexcept
{
    auto run = beginRun (drives);
    for (int n = 0; n < numSamples; ++n)
        samples[n] = run.processSample (samples[n]);
    endRun (run);
}

std::size_t KickVoiceA::prepareVoice (double newSampleRate, int)
{
    sampleRate = (float) newSampleRate;
    startAtRest();
    return 0;
}

void KickVoiceA::startAtRest() noexcept
{
    pulseShaper.prepare (sampleRate);
    pulseShaper.settle ((int) (kickAPulseShaperSettleSeconds * (double) sampleRate));

    // A prepared voice starts from the current settings: its first hit has no click glide left
    // over from settings made before it was prepared.
    readControls();
    resonator.reset();
    updateResonator();
    click.prepare (sampleRate, click.getTarget());
}

void KickVoiceA::restartVoice()
{
    // reset leaves the coupling capacitor charged as the last hit left it; a fresh voice starts
    // from the charge that settling at rest gives.
    reset();
    pulseShaper.reset();
    startAtRest();
}

void KickVoiceA::reset()
{
    pulseShaper.resetInputFilter();
    resonator.reset();
    updateResonator();
    click.reset();
}

void KickVoiceA::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void KickVoiceA::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView)
{
    auto* x = block.getWritePointer (0);
    const auto n = block.getNumSamples();

    readControls();
    updateResonator();

    // Shaper, resonator and (while its cutoff stands) the click filter side by side: their
    // per-sample chains overlap.
    const auto clickGlides = click.aim();
    auto shaper = pulseShaper.beginRun();
    auto ring = resonator.beginRun (drive);
    if (clickGlides)
    {
        for (int i = 0; i < n; ++i)
            x[i] = ring.processSample (shaper.processSample (pulseShaper, x[i]));
        click.process (x, n);
    }
    else
    {
        auto clickRun = click.beginRun();
        for (int i = 0; i < n; ++i)
            x[i] = clickRun.processSample (ring.processSample (shaper.processSample (pulseShaper, x[i])));
        click.endRun (clickRun);
    }
    pulseShaper.endRun (shaper);
    resonator.endRun (ring);

    qlib::dsp::softClip (x, n, kickAOutputDrive);
}

void KickVoiceA::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView)
{
    click.advance (numSamples);
}

void KickVoiceA::readControls() noexcept
{
    pulseShaper.setCutoff (params.cutoff->getHumanizedValue());
    frequency = params.frequency->getHumanizedValue();
    if (pitchSnap)
        frequency = (float) snapToSemitone (frequency);
    lengthExponent = 1.0f - 0.65f * params.length->getHumanizedValue();
    q = params.q_val->getHumanizedValue();
    click.setTarget (params.tone->getHumanizedValue());
    for (std::size_t i = 0; i < drive.size(); ++i)
        drive[i] = params.drive[i]->getHumanizedValue();
    damp = params.damp_range->getHumanizedValue();
}

void KickVoiceA::updateResonator() noexcept
{
    const auto damping = minDamping * std::pow ((double) damp / minDamping, (double) lengthExponent);
    resonator.setCoefficients (frequency, q, damping, sampleRate);
}

Array<TweakParams, 6> KickVoiceA::getParameterSections() const
{
    return { TweakParams { "resonator drive", { params.drive[0].get(), params.drive[1].get(), params.drive[2].get() } },
             TweakParams { "resonator", { params.portamento.get(), params.damp_range.get() } } };
}
} // namespace quenz::dsp
