/*
 * Implements hat b (closed, variant 0) and hat op (open, variant 1) as one template, plus a lane
 * path that renders the two side by side. A block passes through beginSource, which reads the
 * controls, finds the awake part and, for the open hat, fills the attack ramp and gaussian noise
 * from the arena and records the hit positions. renderSource then splits the range at those hits,
 * renderRange runs one per-sample loop, and finishSource soft-clips and high-passes. These steps
 * belong inside one arena frame, since Source points into arena memory. hatpair::Lanes follows the
 * same steps for both voices, rendering their shared samples in pair lanes before each run is
 * stored back into its own voice.
 */
#include "HatVoiceB.h"

#include "ModelPairLanes.h"
#include "oscillators/MetalBankPair.h"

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
    // The fourth main parameter differs by variant: attack for the open hat, FM depth for the
    // closed one.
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
        // Attack is clamped to 0..1 before it is mapped through attackRange, so 1.3 maps to the
        // top of the range; the closed hat keeps attackMs, noise and balanceCutoff at zero.
        c.attackMs = p.attackRange.convertFrom0to1 (std::clamp (p.attack->getHumanizedValue(), 0.0f, 1.0f));
        c.noise = std::clamp (p.bal_extra_noise->getHumanizedValue(), 0.0f, 1.0f);
        c.balanceCutoff = p.bal_cutoff->getHumanizedValue();
    }
    return c;
}

template <int Variant>
std::size_t HatVoiceB<Variant>::prepareVoice (double newSampleRate, int maxBlockSize)
{
    // The stored rate is used again by startAtRest (through restartVoice) and by the balance
    // low-pass coefficients in beginSource.
    sampleRate = (float) newSampleRate;
    startAtRest();
    // Hat op's attack ramp and noise; hat b takes nothing from the arena.
    return isOpen ? 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize) : 0;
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
    // Puts the ramp at its end, so no attack is under way until a hit starts one.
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
    // Re-prepares with the stored sampleRate, so this relies on prepareVoice having run first.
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
typename HatVoiceB<Variant>::Source HatVoiceB<Variant>::beginSource (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto c = readControls();
    auto& trigger = this->getTrigger();
    // The trigger takes the width for the pulses of its next block.
    trigger.pulseMs = c.pulseWidth;

    // A sleeping voice renders only from its first pulse sample; n of zero or less means nothing
    // is rendered this block.
    const auto part = wake.renderedPart (block);
    const auto n = part.getNumSamples();
    if (n <= 0)
        return {};
    Source source { .out = part.getWritePointer (0), .n = n };
    if constexpr (isOpen)
    {
        auto* ramp = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
        auto* gaussian = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
        // An empty Source has n of zero, so renderSource renders nothing and finishSource returns
        // at once.
        if (ramp == nullptr || gaussian == nullptr)
            return {};
        // Each new hit restarts the follower and the attack ramp at its own sample: the ringing
        // before it in the block plays on as it was, wherever the host's block began and
        // whichever hits share the block.
        const auto skipped = block.getNumSamples() - n; // asleep before the first pulse: not rendered
        // Hits are converted from block positions to part positions. For example, with a block of
        // 512 and a part of 400, 112 samples are skipped, so a pulse at 200 becomes 88. The clamp
        // keeps every restart within 0..n.
        for (const auto hit : trigger.getPulseStarts())
            source.restarts[(std::size_t) source.restartCount++] = std::clamp (hit - skipped, 0, n);
        attackRamp.setLengthMs (c.attackMs);
        attackRamp.processFromPulses (ramp, n, std::span<const std::int32_t> (source.restarts.data(), (std::size_t) source.restartCount));
        noise.process (gaussian, n);
        source.ramp = ramp;
        source.noise = gaussian;
        // Equal-power balance between metal and noise: with noise 0.5 both gains are about 0.707,
        // and their squares always sum to 1.
        source.metalGain = std::sqrt (1.0f - c.noise);
        source.noiseGain = std::sqrt (c.noise);
        // Both sections share the cutoff and are cascaded in renderRange, giving the fourth-order
        // Butterworth response.
        balanceLowPass[0].setCoefficients (qlib::dsp::SecondOrderCoefficients<float>::lowpass (c.balanceCutoff, butterworthQ1, sampleRate));
        balanceLowPass[1].setCoefficients (qlib::dsp::SecondOrderCoefficients<float>::lowpass (c.balanceCutoff, butterworthQ2, sampleRate));
    }
    envelope.setTimes (c.pulseAttack, c.decay);
    metal.setControls (c.metal, c.pitch, c.depth);
    const auto ground = hatGroundResistance (c.scale);
    resonator.setComponentValues (c.feedback, ground, hatResonatorCapacitance (c.brightness, c.feedback, ground));
    loCut.setCutoffFrequency (c.loCut);
    return source;
}

template <int Variant>
void HatVoiceB<Variant>::renderSource (const Source& source, int from, int to) noexcept
{
    // Each restart inside [from, to) splits the range. With restarts {100, 300} over 0..512, the
    // code renders 0..100, resets, renders 100..300, resets, then renders 300..512. A restart
    // below the advanced from is skipped.
    for (int r = 0; r < source.restartCount; ++r)
    {
        const auto restart = source.restarts[(std::size_t) r];
        if (restart >= from && restart < to)
        {
            renderRange (source, from, restart);
            // The follower restarts from rest at the hit's own sample, and the ringing before it
            // is left as rendered.
            envelope.reset();
            from = restart;
        }
    }
    renderRange (source, from, to);
}

template <int Variant>
void HatVoiceB<Variant>::renderRange (const Source& source, int from, int to) noexcept
{
    // Envelope, metal, resonator and the filters after them side by side: their per-sample
    // chains overlap.
    auto follower = envelope.beginRun();
    auto ringing = resonator.beginLoop();
    const auto scattering = resonator.loopCoefficients();
    auto lowCut = loCut.beginRun();
    auto first = balanceLowPass[0].beginRun();
    auto second = balanceLowPass[1].beginRun();
    auto ringer = metal.beginRun();
    float* samples = source.out;
    for (int i = from; i < to; ++i)
    {
        auto x = ringer.nextSample();
        if constexpr (isOpen)
            x = x * source.metalGain + source.noise[i] * source.noiseGain;
        const auto level = follower.processSample (samples[i]);
        // Unlike hat a's rectify, no rail limit is applied to the resonator's magnitude here.
        auto y = level * std::abs (ringing.processSample (scattering, x));
        if constexpr (isOpen)
            y = second.processSample (first.processSample (lowCut.processSample (y * source.ramp[i]))) * openGain;
        else
            y = lowCut.processSample (y);
        samples[i] = y;
    }
    // Each run is stored back into its owner; skipping one would make the next range restart from
    // stale state.
    envelope.endRun (follower);
    resonator.endLoop (ringing);
    loCut.endRun (lowCut);
    balanceLowPass[0].endRun (first);
    balanceLowPass[1].endRun (second);
    metal.endRun (ringer);
}

template <int Variant>
void HatVoiceB<Variant>::finishSource (const Source& source) noexcept
{
    // Covers a sleeping voice and a failed allocation alike.
    if (source.n <= 0)
        return;
    // The soft clip comes before the fixed high-pass, and both run over the whole rendered part.
    qlib::dsp::softClip (source.out, source.n);
    fixedHighPass.process (source.out, source.n);
}

template <int Variant>
void HatVoiceB<Variant>::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

template <int Variant>
void HatVoiceB<Variant>::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    // The frame gives back the ramp and noise buffers when it goes out of scope, so Source's
    // pointers are valid only within this call.
    const auto frame = arena.createFrame();
    const auto source = beginSource (block, arena);
    renderSource (source, 0, source.n);
    finishSource (source);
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
        // max keeps a negative count from becoming a huge size; if the allocation fails, the ramp
        // does not advance this time.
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
    // The closed hat has three sections; the open hat adds a fourth for the balance controls.
    if constexpr (isOpen)
        sections.push_back (TweakParams { "balance", { p.fm_depth.get(), p.bal_extra_noise.get(), p.bal_cutoff.get() } });
    return sections;
}

// The member definitions live in this file, so both variants are instantiated here for other files
// to link against.
template class HatVoiceB<0>;
template class HatVoiceB<1>;

namespace hatpair
{
    using modelpair::Pair;
    using modelpair::pairOf;
    using modelpair::pairRuns;
    using modelpair::splitRuns;

    /** What renders hat b's and hat op's samples side by side: the voices' private parts. */
    struct Lanes
    {
        using Closed = HatVoiceB<0>;
        using Open = HatVoiceB<1>;
        using ResonatorLanes = HatResonatorWDF::LoopOf<Pair>;
        using ScatteringLanes = HatResonatorWDF::LoopCoefficientsOf<Pair>;
        using HighPassLanes = modelpair::StateVariableLanes<qlib::dsp::StateVariableFilterType::highpass>; // the lo-cuts, the fixed high-passes

        /** count samples of each source, hat b's from closedStart and hat op's from openStart, as
            each voice's renderRange renders them. */
        static void render (Closed& closed, const Closed::Source& c, int closedStart, Open& open, const Open::Source& o, int openStart, int count) noexcept
        {
            // Pairs the two metal banks for the loop; storeInto writes their advanced state back
            // afterwards.
            auto metals = FmMetalBankPair::of (closed.metal, open.metal);
            auto closedFollower = closed.envelope.beginRun();
            auto openFollower = open.envelope.beginRun();
            // pairRuns joins each voice's run into one two-lane object, and splitRuns later
            // separates them so that each voice ends its own run.
            auto ringing = pairRuns<ResonatorLanes> (closed.resonator.beginLoop(), open.resonator.beginLoop());
            const auto scattering = pairRuns<ScatteringLanes> (closed.resonator.loopCoefficients(), open.resonator.loopCoefficients());
            auto lowCuts = pairRuns<HighPassLanes> (closed.loCut.beginRun(), open.loCut.beginRun());
            // Only the open hat has balance low-passes, so these run alone on the open lane.
            auto first = open.balanceLowPass[0].beginRun();
            auto second = open.balanceLowPass[1].beginRun();
            // The start offsets let this loop continue where renderSource or an earlier call
            // stopped.
            float* closedOut = c.out + closedStart;
            float* openOut = o.out + openStart;
            const float* ramp = o.ramp + openStart;
            const float* noise = o.noise + openStart;
            for (int i = 0; i < count; ++i)
            {
                float closedMetal, openMetal;
                metals.nextSamples (closedMetal, openMetal);
                const float openSource = openMetal * o.metalGain + noise[i] * o.noiseGain;
                const Pair level = pairOf (closedFollower.processSample (closedOut[i]), openFollower.processSample (openOut[i]));
                const Pair y = level * modelpair::magnitudeOf (ringing.processSample (scattering, pairOf (closedMetal, openSource)));
                // As in renderRange, the ramp scales only the open lane, and it is applied before
                // the lo-cut.
                const Pair cut = lowCuts.processSample (pairOf (y[0], y[1] * ramp[i]));
                closedOut[i] = cut[0];
                openOut[i] = second.processSample (first.processSample (cut[1])) * Open::openGain;
            }
            // Every run begun above is stored back; the paired ones are first split into per-voice
            // runs.
            metals.storeInto (closed.metal, open.metal);
            closed.envelope.endRun (closedFollower);
            open.envelope.endRun (openFollower);
            HatResonatorWDF::Loop closedRinging, openRinging;
            splitRuns (ringing, closedRinging, openRinging);
            closed.resonator.endLoop (closedRinging);
            open.resonator.endLoop (openRinging);
            decltype (closed.loCut.beginRun()) closedCut, openCut;
            splitRuns (lowCuts, closedCut, openCut);
            closed.loCut.endRun (closedCut);
            open.loCut.endRun (openCut);
            open.balanceLowPass[0].endRun (first);
            open.balanceLowPass[1].endRun (second);
        }

        static void renderBlocks (Closed& closed, const qlib::dsp::BufferView<float>& closedBlock, Open& open, const qlib::dsp::BufferView<float>& openBlock, qlib::core::ArenaAllocatorView arena) noexcept
        {
            // One frame covers both sources' allocations, so both Sources stay valid until the end
            // of this function.
            const auto frame = arena.createFrame();
            const auto c = closed.beginSource (closedBlock, arena);
            const auto o = open.beginSource (openBlock, arena);
            // The parts end together: the first samples of the longer one run alone.
            const int both = std::min (c.n, o.n);
            // renderedPart trims from the start, so both parts end at the block's end. For
            // example, c.n 512 and o.n 300 give both = 300, closedAlone = 212 and openAlone = 0.
            const int closedAlone = c.n - both;
            const int openAlone = o.n - both;
            // These calls render the leading samples of the longer part alone and apply any
            // restarts that fall within them.
            closed.renderSource (c, 0, closedAlone);
            open.renderSource (o, 0, openAlone);
            // Each new hit of hat op within the samples they share restarts its follower there.
            int done = 0;
            // Only hat op's restarts are walked, because beginSource records restarts only for the
            // open hat and hat b's restartCount stays zero.
            for (int r = 0; r < o.restartCount; ++r)
            {
                // Turns a part position into a shared index. For example, with openAlone 100, a
                // restart at 250 becomes split 150; restarts before done or at or past both were
                // already handled or lie outside.
                const auto split = o.restarts[(std::size_t) r] - openAlone;
                if (split < done || split >= both)
                    continue;
                if (split > done)
                    render (closed, c, closedAlone + done, open, o, openAlone + done, split - done);
                // The reset falls exactly at the hit sample, as renderSource does for a single
                // voice.
                open.envelope.reset();
                done = split;
            }
            if (done < both)
                render (closed, c, closedAlone + done, open, o, openAlone + done, both - done);
            // When there are no shared samples, each voice finishes alone; otherwise finishBoth
            // runs the high-passes in lanes.
            if (both > 0)
                finishBoth (closed, c, closedAlone, open, o, openAlone, both);
            else
            {
                closed.finishSource (c);
                open.finishSource (o);
            }
        }

        /** Each finishSource, the fixed high-passes of the samples the two share side by side. */
        static void finishBoth (Closed& closed, const Closed::Source& c, int closedAlone, Open& open, const Open::Source& o, int openAlone, int both) noexcept
        {
            // Each whole part is soft-clipped first. The high-passes then take the solo samples
            // before the shared ones, so the filter state carries on in sample order, as
            // finishSource's single pass does.
            qlib::dsp::softClip (c.out, c.n);
            qlib::dsp::softClip (o.out, o.n);
            auto closedRun = closed.fixedHighPass.beginRun();
            auto openRun = open.fixedHighPass.beginRun();
            for (int i = 0; i < closedAlone; ++i)
                c.out[i] = closedRun.processSample (c.out[i]);
            for (int i = 0; i < openAlone; ++i)
                o.out[i] = openRun.processSample (o.out[i]);
            // The lanes are built after the solo loops, so they start from the state those samples
            // left behind.
            auto highPasses = pairRuns<HighPassLanes> (closedRun, openRun);
            float* closedOut = c.out + closedAlone;
            float* openOut = o.out + openAlone;
            for (int i = 0; i < both; ++i)
            {
                const Pair y = highPasses.processSample (pairOf (closedOut[i], openOut[i]));
                closedOut[i] = y[0];
                openOut[i] = y[1];
            }
            splitRuns (highPasses, closedRun, openRun);
            closed.fixedHighPass.endRun (closedRun);
            open.fixedHighPass.endRun (openRun);
        }
    };
} // namespace hatpair

// This is reached through modelPairOf in DrumVoices, whose lambda casts the two voices back to
// these types; hotloops::run picks the build of the loops.
void renderModelPair (HatVoiceB<0>& closed, const qlib::dsp::BufferView<float>& closedBlock, HatVoiceB<1>& open, const qlib::dsp::BufferView<float>& openBlock, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { hatpair::Lanes::renderBlocks (closed, closedBlock, open, openBlock, arena); });
}
} // namespace quenz::dsp
