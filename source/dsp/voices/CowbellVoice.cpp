#include "CowbellVoice.h"

#include <core/ArenaAllocator.h>
#include <dsp/common/BlockMath.h>
#include <dsp/common/FastMath.h>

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
    const auto c = readControls();
    const auto part = wake.renderedPart (block);
    auto* out = part.getWritePointer (0);
    const auto n = part.getNumSamples();
    if (n <= 0)
        return;

    const auto frame = arena.createFrame();
    auto* square1 = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    auto* square2 = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    if (square1 == nullptr || square2 == nullptr)
        return;

    const auto pitchFactor = std::exp2 (c.pitch);
    const auto tune = [this, pitchFactor] (float frequency) {
        return (pitchSnap ? (float) snapToSemitone (frequency) : frequency) * pitchFactor;
    };
    oscillators.setFrequencies ({ tune (c.frequency1), tune (c.frequency2), 0.0f, 0.0f });
    pulseShaper.setCapacitance (shapingCapacitance (c.snappy));

    // The oscillators and the envelope circuit side by side: each is a chain through the
    // samples, and their chains overlap.
    auto envelope = pulseShaper.beginLoop();
    for (int i = 0; i < n; ++i)
    {
        SquareLanes<4>::Values squares;
        oscillators.step (squares);
        square1[i] = squares[0];
        square2[i] = squares[1];
        out[i] = envelope.processSample (pulseShaper, out[i]);
    }
    pulseShaper.endLoop (envelope);

    const auto gain1 = dbGain (c.gain1);
    const auto gain2 = dbGain (c.gain2);
    for (int i = 0; i < n; ++i)
        out[i] = expPrecise (square1[i]) * out[i] * gain1 + expPrecise (square2[i]) * out[i] * gain2;

    bandPass.setParameters (c.cutoff, c.q);
    bandPass.process (out, n);
    for (int i = 0; i < n; ++i)
        out[i] *= outputGain;
}

Array<TweakParams, 6> CowbellVoice::getParameterSections() const
{
    return {
        TweakParams { "pitch", { params.pitchOsc1.get(), params.pitchOsc2.get() } },
        TweakParams { "balance", { params.bpfQ.get() } },
    };
}
} // namespace quenz::dsp
