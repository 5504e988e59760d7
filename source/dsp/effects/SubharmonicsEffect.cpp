#include "SubharmonicsEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakFollower.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>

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

    template <qlib::dsp::StateVariableFilterType type, typename Section>
    inline float run (Section& section, float x) noexcept
    {
        return qlib::dsp::processStateVariableSample<type> (section.coefficients, x, section.s1, section.s2);
    }

    constexpr auto lowpass = qlib::dsp::StateVariableFilterType::lowpass;
    constexpr auto highpass = qlib::dsp::StateVariableFilterType::highpass;
} // namespace

SubharmonicsEffect::SubharmonicsEffect (const SubharmonicsParams& subharmonicsParams) : params (subharmonicsParams)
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

void SubharmonicsEffect::renderSub (const float* dry, float* sub, int numSamples) noexcept
{
    const auto msToSamples = sampleRate * 0.001f;
    const qlib::dsp::PeakFollower follower { params.attack->getHumanizedValue() * msToSamples,
                                             params.release->getHumanizedValue() * msToSamples };

    // One pass per sample through every stage, so that the sections' feedback loops overlap.
    auto s = sections;
    auto d = divider;
    auto e = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        auto y = run<lowpass> (s[0], dry[i]);
        y = run<lowpass> (s[1], y);
        y = run<lowpass> (s[2], y);
        y = run<highpass> (s[3], y);
        y = run<highpass> (s[4], y);

        // Every peak and every trough is a turn; the square flips every second turn.
        if (d.rising && y < d.previousInput)
        {
            ++d.turnCount;
            d.rising = false;
        }
        else if (! d.rising && y > d.previousInput)
        {
            ++d.turnCount;
            d.rising = true;
        }
        if (d.turnCount == 2)
        {
            d.squareLevel = -d.squareLevel;
            d.turnCount = 0;
        }
        d.previousInput = y;

        e = follower.step (e, std::abs (dry[i]));

        y = run<lowpass> (s[5], d.squareLevel * e);
        y = run<lowpass> (s[6], y);
        sub[i] = run<lowpass> (s[7], y);
    }
    sections = s;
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
