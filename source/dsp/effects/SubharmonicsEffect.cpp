#include "SubharmonicsEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakFollower.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/VectorMath.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    // The Q of each section: 6th- and 4th-order Butterworth responses as cascades of sections.
    constexpr std::array<float, 3> lowPassQ { 1.9318508f, 0.70710677f, 0.5176381f };
    constexpr std::array<float, 2> highPassQ { 1.306563f, 0.54119605f };

    constexpr std::size_t inputLowPass = 0, inputHighPass = 3, outputLowPass = 5;

    /** A section's coefficients from g = tan (π fc / fs), shared by the sections of one cutoff. */
    qlib::dsp::StateVariableCoefficients<float> tuned (float g, float q) noexcept
    {
        qlib::dsp::StateVariableCoefficients<float> c;
        c.g = g;
        c.k = 1.0f / q;
        c.a1 = 1.0f / (1.0f + g * (g + c.k));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        c.ka = (c.k + g) * c.a1;
        return c;
    }
} // namespace

SubharmonicsEffect::SubharmonicsEffect (const SubharmonicsParams& subharmonicsParams)
    : params (subharmonicsParams)
{
    subGain.setParameterHandle (params.amount.get());
    subGain.mappingFunction = [&p = params] (float amount) {
        return dbGain (106.0f * std::pow (p.depth->getHumanizedValue() * amount, 0.2f) - 100.0f);
    };
}

std::uint64_t SubharmonicsEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    clearState();
    tuneSections();
    subGain.prepare (newSampleRate, maxBlockSize, false);
    bypass.setState (isOn());
    return 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void SubharmonicsEffect::reset()
{
    clearState();
    subGain.reset();
    bypass.setState (isOn());
}

void SubharmonicsEffect::idleRefresh()
{
    subGain.reset();
}

bool SubharmonicsEffect::isOn() const noexcept
{
    return params.amount->getHumanizedValue() > 0.0f;
}

void SubharmonicsEffect::clearState() noexcept
{
    divider = {};
    for (auto& section : sections)
        section.s1 = section.s2 = 0.0f;
    envelope = 0.0f;
}

void SubharmonicsEffect::tuneSections() noexcept
{
    const auto inLow = qlib::dsp::prewarpedTan (params.inLpf->getHumanizedValue(), sampleRate);
    const auto inHigh = qlib::dsp::prewarpedTan (params.inHpf->getHumanizedValue(), sampleRate);
    const auto outLow = qlib::dsp::prewarpedTan (params.outLpf->getHumanizedValue(), sampleRate);
    for (std::size_t i = 0; i < lowPassQ.size(); ++i)
    {
        sections[inputLowPass + i].coefficients = tuned (inLow, lowPassQ[i]);
        sections[outputLowPass + i].coefficients = tuned (outLow, lowPassQ[i]);
    }
    for (std::size_t i = 0; i < highPassQ.size(); ++i)
        sections[inputHighPass + i].coefficients = tuned (inHigh, highPassQ[i]);
}

void SubharmonicsEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); });
}

void SubharmonicsEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    auto* x = piece.getWritePointer (0);
    const qlib::dsp::BufferView<float> voice { x, n };

    const auto on = isOn();
    if (! bypass.processBlockIn (voice, on, arena))
    {
        reset();
        return;
    }

    auto* sub = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    subGain.process (n, arena);
    const auto* gain = subGain.getSmoothedBuffer();
    if (sub == nullptr || gain == nullptr)
        return;

    tuneSections();
    renderSub (x, sub, n);

    if (subGain.isSmoothing() || subGain.getCurrentValue() != 0.0f)
        for (int i = 0; i < n; ++i)
            x[i] += sub[i] * gain[i];

    bypass.processBlockOut (voice, on);
}

namespace
{
    using vectormath::Floats;
    using vectormath::Ints;

    /**
     * The eight sections as one pipeline on two four-lane registers, lane j for section j. At
     * step t, lanes 0 to 4 work on sample t − j and lanes 5 to 7 on sample t − j − 1: each lane's
     * input is what the lane before it made one step earlier, the dry sample for lane 0 and, for
     * lane 5, the divider's square of what lane 4 made two steps earlier, shaped by the envelope.
     * (That extra step keeps the divider out of the chain from one step's second register to
     * the next.) All eight sections then step at once instead of one after the other, each with
     * the arithmetic of processStateVariableSample, so the output is the same. A block runs
     * n + 8 steps; in the first and last eight some lanes have no sample and hold their state.
     */
    struct SectionLanes
    {
        static constexpr int depth = 8; // the last lane works on the sample this many steps behind the first

        Floats a1[2], a2[2], a3[2], ka[2];
        Ints highPass[2]; // all ones in lanes 3 and 4, whose output is the high-pass
        Floats s1[2], s2[2];
        Floats out[2]; // each lane's output at the previous step

        /** One step: lanes where active is set take their new state, the others keep theirs. */
        template <bool allActive>
        [[gnu::always_inline]] inline void step (float dry, float shaped, const Ints* active) noexcept
        {
            const Floats in[2] { __builtin_shufflevector (vectormath::broadcast (dry), out[0], 0, 4, 5, 6),
                                 __builtin_shufflevector (__builtin_shufflevector (out[0], out[1], 3, 4, 5, 6), vectormath::broadcast (shaped), 0, 4, 2, 3) };
            for (int h = 0; h < 2; ++h)
            {
                const auto u = in[h] - s2[h];
                const auto band = a1[h] * s1[h] + a2[h] * u;
                const auto low = s2[h] + a2[h] * s1[h] + a3[h] * u;
                const auto high = a1[h] * u - ka[h] * s1[h];
                const auto newS1 = 2.0f * band - s1[h];
                const auto newS2 = 2.0f * low - s2[h];
                const auto output = highPass[h] ? high : low;
                if constexpr (allActive)
                {
                    s1[h] = newS1;
                    s2[h] = newS2;
                    out[h] = output;
                }
                else
                {
                    s1[h] = active[h] ? newS1 : s1[h];
                    s2[h] = active[h] ? newS2 : s2[h];
                    out[h] = active[h] ? output : out[h];
                }
            }
        }
    };
} // namespace

void SubharmonicsEffect::renderSub (const float* dry, float* sub, int numSamples) noexcept
{
    const auto msToSamples = sampleRate * 0.001f;
    const qlib::dsp::PeakFollower follower { params.attack->getHumanizedValue() * msToSamples,
                                             params.release->getHumanizedValue() * msToSamples };

    SectionLanes lanes;
    for (int j = 0; j < 8; ++j)
    {
        const auto h = j / 4, k = j % 4;
        const auto& section = sections[(std::size_t) j];
        lanes.a1[h][k] = section.coefficients.a1;
        lanes.a2[h][k] = section.coefficients.a2;
        lanes.a3[h][k] = section.coefficients.a3;
        lanes.ka[h][k] = section.coefficients.ka;
        lanes.highPass[h][k] = j == 3 || j == 4 ? -1 : 0;
        lanes.s1[h][k] = section.s1;
        lanes.s2[h][k] = section.s2;
        lanes.out[h][k] = 0.0f;
    }
    auto d = divider;
    auto e = envelope;

    // The divider and the follower on sample m, lane 4's output of the step before: what lane 5
    // takes at the next step, the square shaped by the dry voice's envelope.
    const auto shape = [&] (int m) {
        const auto y = lanes.out[1][0];
        // Every peak and every trough is a turn; the square flips every second turn. Without
        // branches: on band-limited noise the turns come at random.
        const bool turn = d.rising ? y < d.previousInput : y > d.previousInput;
        d.rising = d.rising != turn;
        d.turnCount += (int) turn;
        const bool flip = d.turnCount == 2;
        d.squareLevel = flip ? -d.squareLevel : d.squareLevel;
        d.turnCount = flip ? 0 : d.turnCount;
        d.previousInput = y;

        e = follower.step (e, std::abs (dry[m]));
        return d.squareLevel * e;
    };

    constexpr auto depth = SectionLanes::depth;
    constexpr int shapeLag = 5; // the sample whose shape a step makes: lane 4's, one step on
    const Ints lag[2] { { 0, 1, 2, 3 }, { 4, 6, 7, 8 } }; // the sample a lane works on: t − lag
    float shaped = 0.0f; // made at the step before, for lane 5

    // Steps where some lanes have no sample: the block's first and last eight (or all of a short block).
    const auto partialStep = [&] (int t) {
        const Ints active[2] { (t - lag[0] >= 0) & (t - lag[0] < numSamples), (t - lag[1] >= 0) & (t - lag[1] < numSamples) };
        const auto next = t - shapeLag >= 0 && t - shapeLag < numSamples ? shape (t - shapeLag) : 0.0f;
        lanes.step<false> (t < numSamples ? dry[t] : 0.0f, shaped, active);
        shaped = next;
        if (t - depth >= 0 && t - depth < numSamples)
            sub[t - depth] = lanes.out[1][3];
    };

    int t = 0;
    for (; t < std::min (depth, numSamples + depth); ++t)
        partialStep (t);
    for (; t < numSamples; ++t) // every lane has a sample
    {
        const auto next = shape (t - shapeLag);
        lanes.step<true> (dry[t], shaped, nullptr);
        shaped = next;
        sub[t - depth] = lanes.out[1][3];
    }
    for (; t < numSamples + depth; ++t)
        partialStep (t);

    for (int j = 0; j < 8; ++j)
    {
        sections[(std::size_t) j].s1 = lanes.s1[j / 4][j % 4];
        sections[(std::size_t) j].s2 = lanes.s2[j / 4][j % 4];
    }
    divider = d;
    envelope = e;
}

AmountParameters SubharmonicsEffect::getAmountParameters() const
{
    return { params.amount.get() };
}

Array<TweakParams, 6> SubharmonicsEffect::getParameterSection() const
{
    return { TweakParams { "Subharmonics",
                           { params.depth.get(), params.inHpf.get(), params.inLpf.get(), params.outLpf.get(), params.attack.get(), params.release.get() } } };
}
} // namespace quenz::dsp
