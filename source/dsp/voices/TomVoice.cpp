/*
 * Renders the two tom voices. Each block first runs a chain per sample: the scaled trigger pulse
 * goes through the pulse shaper and the low-pass, and the result drives both the saturating body
 * resonator and an envelope on pink noise that has already been scaled to the rumble level. Once
 * the scratch frame holding the noise is freed, the makeup shelf and the output saturator process
 * the block in place. beginPass, step and endPass must run in that order, and finishPass runs
 * after the frame is freed. renderModelPair feeds both toms through the same path. It aligns the
 * ends of their blocks, steps the shared samples in the lanes of a Pair and pairs their makeup
 * shelves, and every sample comes out exactly as a tom rendering alone would give it.
 */
#include "TomVoice.h"

#include <dsp/BlockPieces.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace tom
{
    namespace
    {
        constexpr float attackMs = 0.01f; // the rumble envelope's attack time constant
        constexpr float releaseMs = 50.0f; // its release at sustain 0; × 1.5 at sustain 1
        constexpr float silentLevelDb = -200.0f; // the rumble level at amount 0, before the gain
        // Both Q values are 1/√2, the maximally flat Butterworth value.
        constexpr float shelfQ = 0.70710677f;
        constexpr float pulseFilterQ = 0.70710677f;

        // The body's saturators. Its resonance sits so close to the unit circle that even their
        // slight curvature at small amplitudes sets how it rings: small arguments, where a tom
        // spends nearly all of its ring, get the odd Taylor series to float precision (and an
        // exact linear term); only the loud start of a hit takes the library functions.
        constexpr float seriesLimit = 0.25f; // the series' last term there is below 1e-8 of the value

        /**
         * For the lanes of a pair whose argument lies beyond the series' range, the library
         * function's value of that lane's argument in place of the series'.
         */
        template <typename Function>
        [[gnu::always_inline]] inline Pair beyondSeries (Pair x, Pair series, Function&& function) noexcept
        {
            // Lanes whose magnitude is beyond 0.25 are marked, and the anyLane test keeps the
            // usual quiet case free of scalar library calls. Only the marked lanes are
            // overwritten, each with the function applied to its own argument.
            const PairMask beyond = magnitudeOf (x) > seriesLimit;
            if (qlib::wdf::Omega::lanes::anyLane (beyond)) [[unlikely]]
                for (int lane = 0; lane < 4; ++lane)
                    if (beyond[lane] != 0)
                        series[lane] = function (x[lane]);
            return series;
        }

        template <typename F>
        [[gnu::always_inline]] inline F bodyTanh (F x) noexcept
        {
            // A scalar argument branches straight to std::tanh. A Pair always computes the series
            // in every lane and patches the out-of-range lanes afterwards.
            if constexpr (std::is_same_v<F, float>)
                if (std::abs (x) > seriesLimit)
                    return std::tanh (x);
            // Pairs of terms side by side: the body's every sample waits for this.
            const F x2 = x * x;
            const F x4 = x2 * x2;
            // Together, low and high give the Taylor series x − x³/3 + 2x⁵/15 − 17x⁷/315 +
            // 62x⁹/2835. The two halves have no dependency on each other, so they can be evaluated
            // at the same time.
            const F low = -1.0f / 3.0f + x2 * (2.0f / 15.0f);
            const F high = -17.0f / 315.0f + x2 * (62.0f / 2835.0f);
            const F series = x + (x * x2) * (low + x4 * high);
            if constexpr (std::is_same_v<F, float>)
                return series;
            else
                return beyondSeries (x, series, [] (float v) { return std::tanh (v); });
        }

        template <typename F>
        [[gnu::always_inline]] inline F bodyAsinh (F x) noexcept
        {
            if constexpr (std::is_same_v<F, float>)
                if (std::abs (x) > seriesLimit)
                    return std::asinh (x);
            const F x2 = x * x;
            const F x4 = x2 * x2;
            // These are the odd Taylor terms of asinh up to x¹¹: −1/6, 3/40, −5/112, 35/1152 and
            // −63/2816, nested as in bodyTanh.
            const F low = -1.0f / 6.0f + x2 * (3.0f / 40.0f);
            const F middle = -5.0f / 112.0f + x2 * (35.0f / 1152.0f);
            constexpr float high = -63.0f / 2816.0f;
            const F series = x + (x * x2) * (low + x4 * (middle + x4 * high));
            if constexpr (std::is_same_v<F, float>)
                return series;
            else
                return beyondSeries (x, series, [] (float v) { return std::asinh (v); });
        }
    } // namespace

    float Rumble::levelGain (float amount, float gainDb) noexcept
    {
        // Any amount above zero maps linearly from −15 dB, just above 0, to 0 dB at 1. For
        // example, amount 0.5 with gainDb 6 gives −7.5 + 6 = −1.5 dB. Only an amount of exactly 0
        // drops to −200 dB.
        const float levelDb = amount == 0.0f ? silentLevelDb : 15.0f * amount - 15.0f;
        return dbGain (levelDb + gainDb);
    }

    void Rumble::prepare (float newSampleRate, int maxBlockSize)
    {
        sampleRate = newSampleRate;
        level.prepare (sampleRate, maxBlockSize, false);
    }

    void Rumble::reset (float gain) noexcept
    {
        // The noise's random state carries on between calls. The level jumps to the given gain so
        // that the next hit does not ramp from a stale value.
        noise.reset();
        level.reset (gain);
        envelope = 0.0f;
        lowCutState = highCutState = 0.0f;
    }

    void Rumble::renderNoise (const Controls& controls, float* out, int n, qlib::core::ArenaAllocatorView arena) noexcept
    {
        // The noise is written first. The level ramp then takes its buffer from a frame that is
        // released when this function returns, so only the caller's noise buffer remains.
        noise.process (out, n);

        const auto frame = arena.createFrame();
        level.process (levelGain (controls.amount, controls.gainDb), n, arena);
        const float* gains = level.getSmoothedBuffer();
        // The per-sample gains are used only while the level is still ramping. When it is not
        // ramping, or the arena gave no buffer, the current value scales the whole block.
        if (gains != nullptr && level.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                out[i] *= gains[i];
        }
        else
        {
            const float gain = level.getCurrentValue();
            for (int i = 0; i < n; ++i)
                out[i] *= gain;
        }
    }

    Rumble::Run Rumble::beginRun (const Controls& controls) const noexcept
    {
        // The attack and release are one-pole coefficients exp(−1/(fs·τ)). At 48 kHz, the 0.01 ms
        // attack gives exp(−2.08) ≈ 0.125. The 50 ms release at sustain 0 is 2400 samples, giving
        // ≈ 0.99958, and at sustain 1 it stretches to 3600 samples.
        const auto first = qlib::dsp::FirstOrderCoefficients<float>::lowpass (controls.lowCutHz, sampleRate);
        const auto second = qlib::dsp::FirstOrderCoefficients<float>::lowpass (controls.highCutHz, sampleRate);
        return { .attack = std::exp (-1.0f / (sampleRate * attackMs * 0.001f)),
                 .release = std::exp (-1.0f / (std::pow (1.5f, controls.sustain) * releaseMs * sampleRate * 0.001f)),
                 .firstB0 = first.b0,
                 .firstB1 = first.b1,
                 .firstA1 = first.a1,
                 .secondB0 = second.b0,
                 .secondB1 = second.b1,
                 .secondA1 = second.a1,
                 .envelope = envelope,
                 .z1 = lowCutState,
                 .z2 = highCutState };
    }

    void Rumble::endRun (const Run& run) noexcept
    {
        // The Run holds the only live copy of the states between beginRun and endRun. Skipping
        // this call would drop a block's evolution of the envelope and both filters.
        envelope = run.envelope;
        lowCutState = run.z1;
        highCutState = run.z2;
    }

    void Body::setControls (float frequency, float q, float sustain) noexcept
    {
        // The coefficients are designed in double and rounded once to float. The denominator's
        // pole radius squared is a2 = (1 + d − αd)/(1 + d + αd), which stays below 1 for any α > 0
        // and d > 0, so the linear core is stable.
        const double w = 2.0 * std::numbers::pi * (double) frequency / (double) sampleRate;
        const double alpha = std::sin (w) / (2.0 * (double) qlib::dsp::limitQ (q));
        // d runs from 0.003·5.333 = 0.016 at sustain 0 to 0.003 at sustain 1. At sustain 0.5 it is
        // 0.003·√5.333 ≈ 0.0069.
        const double d = 0.003 * std::pow (5.3333335, 1.0 - (double) sustain);
        const double cosW = std::cos (w);
        const double a0 = 1.0 + d + alpha * d;
        a1 = (float) (-2.0 * cosW * (1.0 + d) / a0);
        a2 = (float) ((1.0 + d - alpha * d) / a0);
        b0 = (float) ((1.0 + alpha) / a0);
        b1 = (float) (-2.0 * cosW / a0);
        b2 = (float) ((1.0 - alpha) / a0);
    }

    // This is a transposed direct form II. y uses the old s1, and the new s1 uses the old s2, so
    // the order of these lines matters. Each saturator, 10·tanh(v/10), 2·asinh(v/2) and
    // asinh(0.35v)/0.35, has a slope of 1 at zero, so quiet signals see the linear filter.
    template <typename F>
    F Body::RunOf<F>::processSample (F x) noexcept
    {
        const F y = b0 * x + s1;
        const F fedBack = 10.0f * bodyTanh (0.1f * y);
        s1 = 2.0f * bodyAsinh (0.5f * (b1 * x + s2 - a1 * fedBack));
        s2 = bodyAsinh (0.35f * (b2 * x - a2 * fedBack)) / 0.35f;
        return y;
    }

    // This is the scalar path: one block through a Run, with the states stored back at the end.
    void Body::process (float* samples, int n) noexcept
    {
        auto run = beginRun();
        for (int i = 0; i < n; ++i)
            samples[i] = run.processSample (samples[i]);
        endRun (run);
    }

    Makeup::Makeup (const FloatParameterBase& cutoffHz, const FloatParameterBase& gainDb)
    {
        cutoff.setParameterHandle (&cutoffHz);
        gain.setParameterHandle (&gainDb);
        // Smoothing happens on the linear gain that this mapping produces from the decibel
        // parameter.
        gain.mappingFunction = [] (float decibels) { return dbGain (decibels); };
    }

    void Makeup::prepare (float newSampleRate, int maxBlockSize)
    {
        sampleRate = newSampleRate;
        cutoff.prepare (sampleRate, maxBlockSize, false);
        gain.prepare (sampleRate, maxBlockSize, false);
        shelf.reset();
    }

    void Makeup::resetSmoothers() noexcept
    {
        cutoff.reset();
        gain.reset();
    }

    void Makeup::reset (bool alsoSmoothers) noexcept
    {
        if (alsoSmoothers)
            resetSmoothers();
        shelf.reset();
    }

    qlib::dsp::SecondOrderCoefficients<float> Makeup::design (float cutoffHz, float linearGain) const noexcept
    {
        return qlib::dsp::SecondOrderCoefficients<float>::highShelf (cutoffHz, shelfQ, linearGain, sampleRate);
    }

    void Makeup::process (float* samples, int n, qlib::core::ArenaAllocatorView arena) noexcept
    {
        const auto frame = arena.createFrame();
        apply (readBlock (n, arena), samples, n);
    }

    Makeup::Block Makeup::readBlock (int n, qlib::core::ArenaAllocatorView arena) noexcept
    {
        // Both ramps take buffers from the caller's arena frame. The returned pointers stay valid
        // only until that frame is released.
        cutoff.process (n, arena);
        gain.process (n, arena);
        const Block block { .cutoffs = cutoff.getSmoothedBuffer(), .gains = gain.getSmoothedBuffer(), .still = ! cutoff.isSmoothing() && ! gain.isSmoothing() };
        // Coefficients are set once only for a still block whose buffers both exist. A gliding
        // block is redesigned sample by sample in apply instead.
        if (block.still && block.cutoffs != nullptr && block.gains != nullptr)
            shelf.setCoefficients (design (cutoff.getCurrentValue(), gain.getCurrentValue()));
        return block;
    }

    void Makeup::apply (const Block& block, float* samples, int n) noexcept
    {
        // Without ramp buffers the block passes unfiltered, and the shelf's state is left
        // untouched.
        if (block.cutoffs == nullptr || block.gains == nullptr)
            return;
        if (block.still)
            shelf.process (samples, n);
        else
            shelf.processVarying (samples, n, 0, [&] (int i) { return design (block.cutoffs[i], block.gains[i]); });
    }

    namespace
    {
        using modelpair::pairRuns;
        using modelpair::splitRuns;

        using PulseFilterLanes = modelpair::StateVariableLanes<qlib::dsp::StateVariableFilterType::lowpass>;

        using ShaperLoop = decltype (TomsPulseShaper::Run {}.loop);
        using ShaperLoopLanes = TomsPulseShaper::Circuit::LoopOf<Pair>;

        ShaperLoopLanes pairLoops (const ShaperLoop& low, const ShaperLoop& high) noexcept
        {
            // A true flag becomes −1, all bits set, which is the lane-mask convention compared
            // against 0 in splitLoops. Each value is duplicated into its tom's two lanes.
            const auto mask = [] (bool a, bool b) { return PairMask { a ? -1 : 0, b ? -1 : 0, a ? -1 : 0, b ? -1 : 0 }; };
            const auto pair = modelpair::pairOf;
            return { .capacitorIncident = pair (low.capacitorIncident, high.capacitorIncident),
                     .capacitorReflected = pair (low.capacitorReflected, high.capacitorReflected),
                     .loadIncident = pair (low.loadIncident, high.loadIncident),
                     .atRest = mask (low.atRest, high.atRest),
                     .restInput = pair (low.restInput, high.restInput),
                     .restReading = pair (low.restReading, high.restReading) };
        }

        void splitLoops (const ShaperLoopLanes& lanes, ShaperLoop& low, ShaperLoop& high) noexcept
        {
            // Only lanes 0 and 1 are read back. Lanes 2 and 3 hold copies of the same two toms.
            for (int lane = 0; lane < 2; ++lane)
            {
                auto& loop = lane == 0 ? low : high;
                loop = { .capacitorIncident = lanes.capacitorIncident[lane],
                         .capacitorReflected = lanes.capacitorReflected[lane],
                         .loadIncident = lanes.loadIncident[lane],
                         .atRest = lanes.atRest[lane] != 0,
                         .restInput = lanes.restInput[lane],
                         .restReading = lanes.restReading[lane] };
            }
        }
    } // namespace

    // This follows the same chain as TomVoice::step, for two toms at once. One shaper circuit
    // serves both lanes, which is why the caller first checks that the two circuits match. All
    // states are split back afterwards, so later scalar steps continue from them.
    void stepPair (Pass& low, int lowStart, Pass& high, int highStart, int count, const TomsPulseShaper& shaper) noexcept
    {
        auto loop = pairLoops (low.shaper.loop, high.shaper.loop);
        auto filter = pairRuns<PulseFilterLanes> (low.filter, high.filter);
        auto rumbling = pairRuns<Rumble::RunOf<Pair>> (low.rumbling, high.rumbling);
        auto ringing = pairRuns<Body::RunOf<Pair>> (low.ringing, high.ringing);
        const Pair pulseGain = modelpair::pairOf (low.pulseGain, high.pulseGain);
        float* lowX = low.x + lowStart;
        float* highX = high.x + highStart;
        const float* lowNoise = low.noise + lowStart;
        const float* highNoise = high.noise + highStart;
        for (int i = 0; i < count; ++i)
        {
            const Pair x = modelpair::pairOf (lowX[i], highX[i]) * pulseGain;
            // The toms' shaper has no input stage.
            const Pair exciter = filter.processSample (RectifiedPulse::applyLanes (loop.processSample (shaper.circuit, x)));
            const Pair rumbled = rumbling.processSample (modelpair::pairOf (lowNoise[i], highNoise[i]), exciter);
            const Pair y = ringing.processSample (exciter) + rumbled;
            lowX[i] = y[0];
            highX[i] = y[1];
        }
        splitLoops (loop, low.shaper.loop, high.shaper.loop);
        splitRuns (filter, low.filter, high.filter);
        splitRuns (rumbling, low.rumbling, high.rumbling);
        splitRuns (ringing, low.ringing, high.ringing);
    }

    void makeupPair (Makeup& low, float* lowX, int lowN, Makeup& high, float* highX, int highN, qlib::core::ArenaAllocatorView arena) noexcept
    {
        const auto frame = arena.createFrame();
        // Both blocks' ramps share one frame, which is freed when the pair is done.
        const auto lowBlock = low.readBlock (lowN, arena);
        const auto highBlock = high.readBlock (highN, arena);
        const auto runs = [] (const Makeup::Block& block) { return block.still && block.cutoffs != nullptr && block.gains != nullptr; };
        // If either shelf glides or lacks buffers, each tom filters on its own, which gives the
        // same samples.
        if (! runs (lowBlock) || ! runs (highBlock))
        {
            low.apply (lowBlock, lowX, lowN);
            high.apply (highBlock, highX, highN);
            return;
        }

        // The parts end together: the first samples of the longer one run alone.
        const int both = std::min (lowN, highN);
        auto lowRun = low.beginRun();
        auto highRun = high.beginRun();
        for (int i = 0; i < lowN - both; ++i)
            lowX[i] = lowRun.processSample (lowX[i]);
        for (int i = 0; i < highN - both; ++i)
            highX[i] = highRun.processSample (highX[i]);
        auto shelves = pairRuns<modelpair::SecondOrderLanes> (lowRun, highRun);
        lowX += lowN - both;
        highX += highN - both;
        for (int i = 0; i < both; ++i)
        {
            const Pair y = shelves.processSample (modelpair::pairOf (lowX[i], highX[i]));
            lowX[i] = y[0];
            highX[i] = y[1];
        }
        // The paired states go back into each Run, and endRun stores them in each shelf.
        splitRuns (shelves, lowRun, highRun);
        low.endRun (lowRun);
        high.endRun (highRun);
    }

    void saturateOutput (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            // The input is scaled by 8/3 and clipped to ±1. The cubic maps ±1 to ±1 with zero
            // slope there, so any input of magnitude 0.375 or more gives ±1. The small-signal gain
            // is 1.5·8/3 = 4. For example, 0.1 becomes x = 0.2667, and the output is 1.5·(0.2667 −
            // 0.0063) ≈ 0.391.
            const float x = std::clamp (samples[i] * 4.0f * (2.0f / 3.0f), -1.0f, 1.0f);
            samples[i] = 1.5f * (x - x * x * x * (1.0f / 3.0f));
        }
    }
} // namespace tom

template <int Index>
TomVoice<Index>::TomVoice (TomParams<Index>& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : Base (voiceParams, chainArena),
      makeup (*voiceParams.makeupCutoff, *voiceParams.makeupGain)
{
    // The pulse filter's Q is fixed here. Only its cutoff follows a parameter, set in each
    // beginPass.
    pulseFilter.setQValue (tom::pulseFilterQ);
}

template <int Index>
MainParameters TomVoice<Index>::mainParametersOf (const TomParams<Index>& params) noexcept
{
    return { params.pitch.get(), params.sustain.get(), params.q.get(), params.rumble.get(), params.pulseCutoff.get() };
}

template <int Index>
Array<TweakParams, 6> TomVoice<Index>::getParameterSections() const
{
    const auto& p = this->params;
    return {
        TweakParams { "pitch", { p.pitchLow.get(), p.pitchHigh.get() } },
        TweakParams { "rumble", { p.rumbleLowCut.get(), p.rumbleHighCut.get(), p.rumbleGain.get() } },
        TweakParams { "pulse", { p.pulseWidth.get(), p.pulseGain.get() } },
        TweakParams { "makeup", { p.makeupCutoff.get(), p.makeupGain.get() } },
    };
}

template <int Index>
tom::Rumble::Controls TomVoice<Index>::readRumbleControls() const noexcept
{
    const auto& p = this->params;
    return { .amount = p.rumble->getHumanizedValue(),
             .gainDb = p.rumbleGain->getHumanizedValue(),
             .sustain = p.sustain->getHumanizedValue(),
             .lowCutHz = p.rumbleLowCut->getHumanizedValue(),
             .highCutHz = p.rumbleHighCut->getHumanizedValue() };
}

template <int Index>
float TomVoice<Index>::readRumbleLevel() const noexcept
{
    return tom::Rumble::levelGain (this->params.rumble->getHumanizedValue(), this->params.rumbleGain->getHumanizedValue());
}

template <int Index>
double TomVoice<Index>::pitchFrequency() const noexcept
{
    const auto& p = this->params;
    const float low = p.pitchLow->getHumanizedValue();
    const float high = p.pitchHigh->getHumanizedValue();
    // The pitch is interpolated linearly in Hz. For example, limits of 80 and 200 Hz with pitch
    // 0.25 give 110 Hz, before any snapping.
    const double frequency = low + p.pitch->getHumanizedValue() * (high - low);
    return this->pitchSnap ? snapToSemitone (frequency) : frequency;
}

template <int Index>
std::size_t TomVoice<Index>::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    pulseShaper.prepare (sampleRate);
    pulseFilter.prepare (sampleRate);
    rumble.prepare (sampleRate, maxBlockSize);
    body.setSampleRate (sampleRate);
    makeup.prepare (sampleRate, maxBlockSize);
    // The reset comes last so that the rumble level and the makeup ramps jump to the present
    // parameters at the new sample rate.
    resetVoice (true);

    // The rumble and the level ramp under it; then the makeup's two ramps.
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

template <int Index>
void TomVoice<Index>::resetVoice (bool resetMakeupSmoothers) noexcept
{
    wake.sleep();
    pulseShaper.reset();
    pulseFilter.reset();
    // The level jumps to the present settings, so a fresh hit has no ramp from an old level.
    rumble.reset (readRumbleLevel());
    body.reset();
    makeup.reset (resetMakeupSmoothers);
}

template <int Index>
void TomVoice<Index>::reset()
{
    resetVoice (true);
}

template <int Index>
void TomVoice<Index>::restartVoice()
{
    // reset lets the rumble's noise run on from hit to hit; a fresh voice starts it at its seed.
    reset();
    rumble.restartNoise();
}

template <int Index>
void TomVoice<Index>::softReset()
{
    // The makeup keeps gliding where it was: it takes up the next hit from there.
    resetVoice (false);
}

template <int Index>
void TomVoice<Index>::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    // While the voice is idle, the trigger width and the level are kept current, so the next hit
    // starts at the present settings without a glide. numSamples plays no part in this.
    this->getTrigger().pulseMs = this->params.pulseWidth->getHumanizedValue();
    wake.sleep();
    rumble.reset (readRumbleLevel());
    makeup.resetSmoothers();
}

template <int Index>
void TomVoice<Index>::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

template <int Index>
typename TomVoice<Index>::Pass TomVoice<Index>::beginPass (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto part = wake.renderedPart (block);
    const int n = part.getNumSamples();
    // An empty part, or an arena too small for the noise and the level ramp, yields a Pass with n
    // 0. step then never runs, and endPass and finishPass skip it.
    if (n <= 0 || ! qlib::dsp::scratchPiecesFit (arena, 2, n))
        return {};

    const auto& p = this->params;
    // The trigger takes the pulse width from its next block on.
    this->getTrigger().pulseMs = p.pulseWidth->getHumanizedValue();
    const float pulseGain = dbGain (p.pulseGain->getHumanizedValue());
    const auto rumbleControls = readRumbleControls();

    pulseFilter.setCutoffFrequency (p.pulseCutoff->getHumanizedValue());
    // The body is retuned once per block from the humanized values, with the same sustain that
    // sets the rumble's release.
    body.setControls ((float) pitchFrequency(), p.q->getHumanizedValue(), rumbleControls.sustain);
    float* noise = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    // The noise is already at its ramped level here, so a Run only multiplies it by the envelope
    // and filters it.
    rumble.renderNoise (rumbleControls, noise, n, arena);

    // Shaper, pulse filter, rumble and body in one pass: each is a chain through the samples,
    // and side by side their chains overlap.
    return { .x = part.getWritePointer (0),
             .noise = noise,
             .n = n,
             .pulseGain = pulseGain,
             .shaper = pulseShaper.beginRun(),
             .filter = pulseFilter.beginRun(),
             .rumbling = rumble.beginRun (rumbleControls),
             .ringing = body.beginRun() };
}

template <int Index>
void TomVoice<Index>::step (Pass& pass, int i) noexcept
{
    float* x = pass.x;
    // The block's sample is read as the trigger input and overwritten in place with the tom's
    // output.
    const float exciter = pass.filter.processSample (pass.shaper.processSample (pulseShaper, x[i] * pass.pulseGain));
    const float rumbled = pass.rumbling.processSample (pass.noise[i], exciter);
    x[i] = pass.ringing.processSample (exciter) + rumbled;
}

template <int Index>
void TomVoice<Index>::endPass (const Pass& pass) noexcept
{
    if (pass.n <= 0)
        return;
    // Every Run is stored back only when samples were rendered, so an empty pass leaves the states
    // untouched.
    pulseShaper.endRun (pass.shaper);
    pulseFilter.endRun (pass.filter);
    rumble.endRun (pass.rumbling);
    body.endRun (pass.ringing);
}

template <int Index>
void TomVoice<Index>::finishPass (const Pass& pass, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (pass.n <= 0)
        return;
    // The makeup draws its two ramps from the arena, which is why this runs only after the pass's
    // frame is released.
    makeup.process (pass.x, pass.n, arena);
    tom::saturateOutput (pass.x, pass.n);
}

template <int Index>
void TomVoice<Index>::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    // The Pass is declared outside the frame because it must outlive it. Only its noise pointer
    // dies with the frame, and finishPass never reads it.
    Pass pass;
    {
        const auto frame = arena.createFrame(); // the noise, free again for the makeup's ramps
        pass = beginPass (block, arena);
        for (int i = 0; i < pass.n; ++i)
            step (pass, i);
        endPass (pass);
    }
    finishPass (pass, arena);
}

void renderModelPair (TomVoice<0>& low, const qlib::dsp::BufferView<float>& lowBlock, TomVoice<2>& high, const qlib::dsp::BufferView<float>& highBlock, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] {
        tom::Pass lowPass;
        tom::Pass highPass;
        {
            const auto frame = arena.createFrame();
            // Both noise buffers come from this frame. That is possible because each beginPass
            // frees its level ramp before the next allocation.
            lowPass = low.beginPass (lowBlock, arena);
            highPass = high.beginPass (highBlock, arena);
            // The parts end together: the first samples of the longer one run alone.
            const int both = std::min (lowPass.n, highPass.n);
            const int lowAlone = lowPass.n - both;
            const int highAlone = highPass.n - both;
            for (int i = 0; i < lowAlone; ++i)
                low.step (lowPass, i);
            for (int i = 0; i < highAlone; ++i)
                high.step (highPass, i);
            // stepPair runs both toms through the low tom's circuit, so pairing needs matching
            // element values. Otherwise the shared samples step one tom after the other.
            if (both > 0 && low.pulseShaper.circuit.runsInLanesWith (high.pulseShaper.circuit))
            {
                tom::stepPair (lowPass, lowAlone, highPass, highAlone, both, low.pulseShaper);
            }
            else
            {
                for (int i = 0; i < both; ++i)
                    low.step (lowPass, lowAlone + i);
                for (int i = 0; i < both; ++i)
                    high.step (highPass, highAlone + i);
            }
            low.endPass (lowPass);
            high.endPass (highPass);
        }
        // Makeup pairing needs both parts to be nonempty, since makeupPair expects at least one
        // sample from each. Otherwise each tom finishes alone, and an empty one is skipped.
        if (lowPass.n > 0 && highPass.n > 0)
        {
            tom::makeupPair (low.makeup, lowPass.x, lowPass.n, high.makeup, highPass.x, highPass.n, arena);
            tom::saturateOutput (lowPass.x, lowPass.n);
            tom::saturateOutput (highPass.x, highPass.n);
        }
        else
        {
            low.finishPass (lowPass, arena);
            high.finishPass (highPass, arena);
        }
    });
}

// Only the low and high toms are built here, which matches the extern declarations in the header.
template class TomVoice<0>;
template class TomVoice<2>;
} // namespace quenz::dsp
