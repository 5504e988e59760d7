#include "CongaVoice.h"
#include "ModelPairLanes.h"

#include <dsp/BlockPieces.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr float sourceGain = 100.0f; // volts of pulse source per unit of trigger pulse
    constexpr float slapScale = 20.0f;
    constexpr double slapRampSeconds = 0.025;
    constexpr float resonatorInputGain = 0.5f;
    constexpr float minimumDecay = 1.0e-4f; // below it, no feedback at all
    // The rate the feedback coefficient is taken at. The output goes back into the circuit's
    // source voltage, a gain around a loop of circuit elements whose discrete models follow the
    // rate themselves: the same gain gives the same decay at every rate. A gain that fell with
    // the rate (as the square root of fs / 44.1 kHz in the exponent did) let the ring die twice
    // as fast at 96 kHz, 1.9 dB quieter over the first 500 ms.
    constexpr float feedbackReferenceRate = 48000.0f;
} // namespace

template <int Index>
CongaVoice<Index>::CongaVoice (CongaParams<Index>& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : Base (voiceParams, chainArena)
{
    slapDepth.setRampLength (slapRampSeconds);
}

template <int Index>
MainParameters CongaVoice<Index>::mainParametersOf (const CongaParams<Index>& params) noexcept
{
    return { params.tone.get(), params.pitch.get(), params.decay.get(), params.bite.get(), params.pulseCutoff.get() };
}

template <int Index>
Array<TweakParams, 6> CongaVoice<Index>::getParameterSections() const
{
    const auto& p = this->params;
    return {
        TweakParams { "pitch", { p.pitchLow.get(), p.pitchHigh.get() } },
        TweakParams { "resonator", { p.resRfb.get() } },
        TweakParams { "pulse", { p.pulseRp.get(), p.attack.get() } },
    };
}

template <int Index>
float CongaVoice<Index>::slapTarget() const noexcept
{
    return slapScale * this->params.bite->getHumanizedValue();
}

template <int Index>
float CongaVoice<Index>::feedbackCoefficient() const noexcept
{
    const auto& p = this->params;
    const float decay = p.decay->getHumanizedValue();
    if (decay < minimumDecay)
        return 0.0f;
    const float timeConstant = p.decayRange.convertFrom0to1 (decay);
    return std::pow (0.001f, std::sqrt (feedbackReferenceRate / 44100.0f) / (timeConstant * 44100.0f));
}

template <int Index>
std::size_t CongaVoice<Index>::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    pulseCircuit.prepare (sampleRate);
    slapDepth.prepare (newSampleRate, maxBlockSize, false);
    slapDepth.reset (slapTarget());
    resonator.prepare (sampleRate);
    lastOutput = 0.0f;
    attack.setSampleRate (sampleRate);

    // The attack ramp's gains, then the noise and the slap ramp under it.
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

template <int Index>
void CongaVoice<Index>::reset()
{
    // The noise and the pulse capacitor run on.
    slapDepth.reset (slapTarget());
    resonator.reset();
    attack.finish();
    lastOutput = 0.0f;
}

template <int Index>
void CongaVoice<Index>::restartVoice()
{
    // reset lets the noise and the pulse capacitor run on from hit to hit; a fresh voice starts
    // with the capacitor cleared and the noise at its seed.
    reset();
    pulseCircuit.prepare (sampleRate);
    noise.restart();
}

template <int Index>
void CongaVoice<Index>::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena)
{
    slapDepth.reset (slapTarget());
    attack.setLengthMs (this->params.attack->getHumanizedValue());
    if (attack.isRamping())
    {
        const auto frame = arena.createFrame();
        if (float* gains = arena.allocate<float> ((std::size_t) std::max (numSamples, 0), qlib::core::scratchAlignment))
            attack.process (gains, numSamples, false);
        else
            attack.finish();
    }
}

template <int Index>
void CongaVoice<Index>::shapePulse (float* x, int n) noexcept
{
    const auto& p = this->params;
    pulseCircuit.setValues (p.pulseCutoffRange.convertFrom0to1 (p.pulseCutoff->getHumanizedValue()), p.pulseRp->getCurrentValue());
    for (int i = 0; i < n; ++i)
        x[i] = pulseCircuit.processSample (sourceGain * x[i]);
}

template <int Index>
void CongaVoice<Index>::ramp (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    float* gains = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    attack.setLengthMs (this->params.attack->getHumanizedValue());
    // Each hit fades in from its own sample; the samples before it in the block go on with the
    // ramp they had, so the hit does not depend on where the host's block began, nor on whether
    // an earlier hit shares its block.
    attack.processFromPulses (gains, n, this->getTrigger().getPulseStarts());
    for (int i = 0; i < n; ++i)
        x[i] *= gains[i];
}

template <int Index>
void CongaVoice<Index>::slap (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    float* grain = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    noise.process (grain, n);
    slapDepth.process (slapTarget(), n, arena);
    const float* depths = slapDepth.getSmoothedBuffer();
    if (depths != nullptr && slapDepth.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            x[i] *= grain[i] * depths[i] + 1.0f;
    }
    else
    {
        // At slap 0 the pulse passes exactly as it came.
        const float depth = slapDepth.getCurrentValue();
        for (int i = 0; i < n; ++i)
            x[i] *= grain[i] * depth + 1.0f;
    }
}

template <int Index>
typename CongaVoice<Index>::Ring CongaVoice<Index>::beginRing() noexcept
{
    const auto& p = this->params;
    const float pitchFromTop = 1.0f - p.pitch->getHumanizedValue();
    const float groundResistance = p.pitchLow->getHumanizedValue() + p.pitchHigh->getHumanizedValue() * (pitchFromTop * pitchFromTop * pitchFromTop);
    const float capacitance = p.toneRange.convertFrom0to1 (1.0f - p.tone->getHumanizedValue());
    resonator.setComponentValues (p.resRfb->getHumanizedValue(), groundResistance, capacitance);
    const float feedback = feedbackCoefficient();
    return { resonator.loopCoefficients(), feedback, resonator.beginLoop(), lastOutput };
}

template <int Index>
void CongaVoice<Index>::endRing (const Ring& run) noexcept
{
    resonator.endLoop (run.loop);
    lastOutput = run.previous;
}

namespace conga
{
    /** One ring sample from the excitation x: the resonator, its output soft-clipped and fed back. */
    template <typename F, typename Coefficients>
    [[gnu::always_inline]] inline F ringSample (BridgedTLoopOf<F>& loop, const Coefficients& k, F feedback, F& previous, F x) noexcept
    {
        const F u = loop.processSample (k, resonatorInputGain * x - feedback * previous);
        previous = u / modelpair::squareRootOf (u * u + 1.0f);
        return previous;
    }
} // namespace conga

template <int Index>
void CongaVoice<Index>::ring (float* x, int n) noexcept
{
    auto run = beginRing();
    for (int i = 0; i < n; ++i)
        x[i] = conga::ringSample (run.loop, run.coefficients, run.feedback, run.previous, x[i]);
    endRing (run);
}

template <int Index>
void CongaVoice<Index>::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

template <int Index>
bool CongaVoice<Index>::excite (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (n <= 0 || ! qlib::dsp::scratchPiecesFit (arena, 2, n))
        return false;
    shapePulse (x, n);
    ramp (x, n, arena);
    slap (x, n, arena);
    return true;
}

template <int Index>
void CongaVoice<Index>::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    const int n = block.getNumSamples();
    float* x = block.getWritePointer (0);
    if (excite (x, n, arena))
        ring (x, n);
}

template class CongaVoice<0>;
template class CongaVoice<2>;

void renderModelPair (CongaVoice<0>& low, const qlib::dsp::BufferView<float>& lowBlock, CongaVoice<2>& high, const qlib::dsp::BufferView<float>& highBlock, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] {
        const int n = lowBlock.getNumSamples();
        float* lowX = lowBlock.getWritePointer (0);
        float* highX = highBlock.getWritePointer (0);
        const bool lowRings = low.excite (lowX, n, arena);
        const bool highRings = high.excite (highX, highBlock.getNumSamples(), arena);
        if (! (lowRings && highRings && highBlock.getNumSamples() == n))
        {
            if (lowRings)
                low.ring (lowX, n);
            if (highRings)
                high.ring (highX, highBlock.getNumSamples());
            return;
        }

        using modelpair::Pair;
        auto lowRun = low.beginRing();
        auto highRun = high.beginRing();
        const auto coefficients = modelpair::pairRuns<BridgedTLoopCoefficientLanes<Pair>> (lowRun.coefficients, highRun.coefficients);
        auto loop = modelpair::pairRuns<BridgedTLoopOf<Pair>> (lowRun.loop, highRun.loop);
        const Pair feedback = modelpair::pairOf (lowRun.feedback, highRun.feedback);
        Pair previous = modelpair::pairOf (lowRun.previous, highRun.previous);
        for (int i = 0; i < n; ++i)
        {
            const Pair y = conga::ringSample (loop, coefficients, feedback, previous, modelpair::pairOf (lowX[i], highX[i]));
            lowX[i] = y[0];
            highX[i] = y[1];
        }
        modelpair::splitRuns (loop, lowRun.loop, highRun.loop);
        lowRun.previous = previous[0];
        highRun.previous = previous[1];
        low.endRing (lowRun);
        high.endRing (highRun);
    });
}
} // namespace quenz::dsp
