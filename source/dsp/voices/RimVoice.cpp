#include "RimVoice.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr float pitchResistance = 1.0e6f; // the part of Rfb that "pitch" takes away, ohms
    constexpr float makeUpPivot = 500.0f; // Hz: the make-up gain is 2 here
    constexpr double settleSeconds = 0.1; // far longer than the circuits take to come to rest
} // namespace

float RimVoice::envelopeCapacitance (float snappy) noexcept
{
    const auto s = 1.0f - 0.75f * snappy;
    return (1000.0f * s * s * s * s + 5.0f) * 1.0e-9f;
}

RimVoice::Controls RimVoice::readControls() const noexcept
{
    Controls c {};
    c.snappy = params.snappy->getHumanizedValue();
    c.decay = params.decay->getHumanizedValue();
    c.cutoff = params.cutoff->getHumanizedValue();
    const std::array<float, 2> pitch { params.pitch1->getHumanizedValue(), params.pitch2->getHumanizedValue() };
    for (std::size_t k = 0; k < 2; ++k)
    {
        c.feedbackResistance[k] = (1.0f - pitch[k]) * pitchResistance + params.resonatorRfb[k]->getHumanizedValue();
        c.groundResistance[k] = params.resonatorRg[k]->getHumanizedValue();
        // The capacitors are calibration values: the host may modulate them, the humanizer does not.
        c.c58[k] = params.resonatorC58[k]->getCurrentValue();
        c.c59[k] = params.resonatorC59[k]->getCurrentValue();
        c.feedbackCutoff[k] = params.feedbackCutoff[k]->getHumanizedValue();
        c.balance[k] = dbGain (params.oscGain[k]->getHumanizedValue());
    }
    return c;
}

std::size_t RimVoice::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    envelope.prepare (sampleRate);
    for (auto& ring : rings)
    {
        ring.circuit.prepare (sampleRate);
        ring.feedbackState = 0.0f;
        ring.previous = 0.0f;
    }
    highPass.prepare (sampleRate);
    highPass.reset();
    settle();
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

void RimVoice::reset()
{
    envelope.reset();
    for (auto& ring : rings)
        ring.reset();
    highPass.reset();
    settle();
}

void RimVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void RimVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView)
{
    const auto c = readControls();
    applyControls (c);
    render (block.getWritePointer (0), (int) block.getNumSamples(), c);
}

void RimVoice::applyControls (const Controls& c) noexcept
{
    for (std::size_t k = 0; k < 2; ++k)
    {
        auto& ring = rings[k];
        ring.circuit.setComponentValues (c.feedbackResistance[k], c.groundResistance[k], c.c58[k], c.c59[k]);
        ring.feedback = qlib::dsp::FirstOrderCoefficients<float>::lowpass (c.feedbackCutoff[k], sampleRate);
        ring.feedback.b0 *= 2.0f * c.decay;
        ring.feedback.b1 *= 2.0f * c.decay;
    }
    envelope.setCapacitance (envelopeCapacitance (c.snappy));
    highPass.setCutoffFrequency (c.cutoff);
}

void RimVoice::render (float* samples, int n, const Controls& c) noexcept
{
    // Three independent circuits on the same pulses: the two rings in the lanes of one vector,
    // the envelope beside them, their long per-sample chains overlapping.
    using modelpair::Pair;
    const auto values = modelpair::pairRuns<Ring::ValuesOf<Pair>> (rings[0].loopValues(), rings[1].loopValues());
    auto ringing = modelpair::pairRuns<Ring::LoopOf<Pair>> (rings[0].beginLoop(), rings[1].beginLoop());
    auto gate = envelope.beginLoop();
    for (int i = 0; i < n; ++i)
    {
        const auto pulse = samples[i];
        const Pair rung = ringing.processSample (values, Pair { pulse, pulse, pulse, pulse });
        samples[i] = gate.processSample (envelope, pulse) * (c.balance[0] * rung[0] + c.balance[1] * rung[1]);
    }
    Ring::Loop first, second;
    modelpair::splitRuns (ringing, first, second);
    rings[0].endLoop (first);
    rings[1].endLoop (second);
    envelope.endLoop (gate);

    highPass.process (samples, n);

    const auto makeUp = 2.0f * std::pow (c.cutoff / makeUpPivot, 1.5f);
    qlib::dsp::softClip (samples, n, makeUp);
}

void RimVoice::settle() noexcept
{
    // The diodes' leakage holds the circuits a little off zero at rest. Run there from cleared
    // states, a hit finds them as it would after any pause, whatever the block it falls in.
    const auto c = readControls();
    applyControls (c);
    constexpr int chunk = 64;
    std::array<float, chunk> samples {};
    for (int done = 0; done < (int) (settleSeconds * sampleRate); done += chunk)
    {
        samples.fill (0.0f);
        render (samples.data(), chunk, c);
    }
}

Array<TweakParams, 6> RimVoice::getParameterSections() const
{
    return { TweakParams { "resonator 1", { params.resonatorRfb[0].get(), params.resonatorRg[0].get(), params.resonatorC58[0].get(), params.resonatorC59[0].get() } },
             TweakParams { "resonator 2", { params.resonatorRfb[1].get(), params.resonatorRg[1].get(), params.resonatorC58[1].get(), params.resonatorC59[1].get() } },
             TweakParams { "feedback", { params.feedbackCutoff[0].get(), params.feedbackCutoff[1].get() } },
             TweakParams { "balance", { params.oscGain[0].get(), params.oscGain[1].get() } } };
}
} // namespace quenz::dsp
