/*
 * Renders the cowbell from the trigger pulses already written into the block: the humanized
 * controls are read once per block, the two square oscillators and the shaping capacitor are tuned
 * from them, and oscillators, envelope circuit and band-pass then run together sample by sample.
 * prepareVoice sets the rate and puts every part at rest, and reset returns them there. The wake
 * object decides from which sample a block is rendered.
 */
#include "CowbellVoice.h"

#include <core/ArenaAllocator.h>
#include <dsp/common/BlockMath.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
MainParameters CowbellVoice::mainParametersOf (const CowbellParams& p) noexcept
{
    return { p.pitch.get(), p.gainOsc1.get(), p.gainOsc2.get(), p.snappy.get(), p.cutoff.get() };
}

float CowbellVoice::shapingCapacitance (float snappy) noexcept
{
    // Snappy 0 gives (2000 + 500) nF = 2.5e-6 F and snappy 1 gives 500 nF = 5e-7 F, in farads.
    return ((1.0f - snappy) * 2000.0f + 500.0f) * 1.0e-9f;
}

CowbellVoice::Controls CowbellVoice::readControls() const noexcept
{
    const auto& p = params;
    return {
        .snappy = p.snappy->getHumanizedValue(),
        .pitch = p.pitch->getHumanizedValue(),
        .cutoff = p.cutoff->getHumanizedValue(),
        .gain1 = p.gainOsc1->getHumanizedValue(),
        .gain2 = p.gainOsc2->getHumanizedValue(),
        .frequency1 = p.pitchOsc1->getHumanizedValue(),
        .frequency2 = p.pitchOsc2->getHumanizedValue(),
        .q = p.bpfQ->getHumanizedValue(),
    };
}

std::size_t CowbellVoice::prepareVoice (double sampleRate, int maxBlockSize)
{
    const auto fs = (float) sampleRate;
    pulseShaper.prepare (fs);
    oscillators.prepare (fs);
    oscillators.resetPhases();
    bandPass.prepare (fs);
    bandPass.setQValue (initialQ);
    // Puts the wake to sleep, so the first hit after preparing renders from its pulse sample.
    wake.sleep();
    // The two oscillator blocks.
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void CowbellVoice::reset()
{
    wake.sleep();
    pulseShaper.reset();
    oscillators.resetPhases();
    bandPass.reset();
}

void CowbellVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void CowbellVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView)
{
    const auto c = readControls();
    // Only the part the wake returns is rendered; an empty part returns before any tuning, so
    // nothing is written.
    const auto part = wake.renderedPart (block);
    auto* out = part.getWritePointer (0);
    const auto n = part.getNumSamples();
    if (n <= 0)
        return;

    // Pitch -1 gives a factor of 0.5 and pitch 1 gives 2. Snapping applies before the factor, so a
    // pitch of 0.5 (factor √2) moves a snapped frequency off the semitone grid.
    const auto pitchFactor = std::exp2 (c.pitch);
    const auto tune = [this, pitchFactor] (float frequency) {
        return (pitchSnap ? (float) snapToSemitone (frequency) : frequency) * pitchFactor;
    };
    oscillators.setFrequencies ({ tune (c.frequency1), tune (c.frequency2), 0.0f, 0.0f });
    pulseShaper.setCapacitance (shapingCapacitance (c.snappy));

    // Oscillators, envelope circuit and band-pass in one pass: each is a chain through the
    // samples, and their chains overlap.
    const auto gain1 = dbGain (c.gain1);
    const auto gain2 = dbGain (c.gain2);
    bandPass.setParameters (c.cutoff, c.q);
    auto envelope = pulseShaper.beginLoop();
    auto filter = bandPass.beginRun();
    auto ringer = oscillators.beginRun();
    for (int i = 0; i < n; ++i)
    {
        SquareLanes<4>::Values squares;
        ringer.step (squares);
        // out[i] still holds the trigger pulse here; it is read as the envelope's input before the
        // line below overwrites it.
        const auto e = envelope.processSample (pulseShaper, out[i]);
        const auto bent = expPrecise (squares[0]) * e * gain1 + expPrecise (squares[1]) * e * gain2;
        out[i] = filter.processSample (bent) * outputGain;
    }
    // The loop ran on local copies of the states, so each must be written back here, or the next
    // block would start from the old states.
    pulseShaper.endLoop (envelope);
    bandPass.endRun (filter);
    oscillators.endRun (ringer);
}

Array<TweakParams, 6> CowbellVoice::getParameterSections() const
{
    return {
        TweakParams { "pitch", { params.pitchOsc1.get(), params.pitchOsc2.get() } },
        TweakParams { "balance", { params.bpfQ.get() } },
    };
}
} // namespace quenz::dsp
