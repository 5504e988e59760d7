#include "CymbalEQEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr double gainRampSeconds = 0.05;

    /** The band gains span 2.5 × the control at full amount; below this the shape is off. */
    constexpr float amountScaling = 2.5f;
    constexpr float onThreshold = 0.001f;

    float decibelsToGain (float decibels) noexcept
    {
        return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels * 0.05f);
    }
} // namespace

CymbalEQEffect::MatchedPeak CymbalEQEffect::MatchedPeak::design (float frequency, float q, float sampleRate) noexcept
{
    const auto omega = 2.0f * std::numbers::pi_v<float> * qlib::dsp::limitFrequency (frequency, sampleRate);
    const auto omegaD = omega / sampleRate;
    const auto zeta = 0.5f / std::clamp (q, 0.1f, 30.0f);

    // The analogue poles, sampled.
    MatchedPeak m;
    const auto decay = std::exp (-zeta * omegaD);
    m.a1 = zeta <= 1.0f ? -2.0f * decay * std::cos (std::sqrt (1.0f - zeta * zeta) * omegaD)
                        : -2.0f * decay * std::cosh (std::sqrt (zeta * zeta - 1.0f) * omegaD);
    m.a2 = std::exp (-2.0f * zeta * omegaD);

    // The denominator's squared magnitude as a function of φ1 = sin² (ω / 2): at DC, and its
    // value and slope at the centre.
    const auto halfSine = std::sin (omegaD / 2.0f);
    m.phi1 = halfSine * halfSine;
    m.phi0 = 1.0f - m.phi1;
    const auto sum = 1.0f + m.a1 + m.a2;
    const auto difference = 1.0f - m.a1 + m.a2;
    const auto a0Term = sum * sum;
    const auto a1Term = difference * difference;
    const auto a2Term = -4.0f * m.a2;
    m.b0 = a0Term;
    m.r1 = a0Term * m.phi0 + a1Term * m.phi1 + a2Term * 4.0f * m.phi0 * m.phi1;
    m.r2 = a1Term - a0Term + 4.0f * (m.phi0 - m.phi1) * a2Term;
    return m;
}

CymbalEQEffect::Coefficients CymbalEQEffect::MatchedPeak::coefficientsFor (float gain) const noexcept
{
    // The boost of g = max (G, 1 / G): a numerator whose squared magnitude is g² times the
    // denominator's at the centre, with g² times its slope there, and equal to it at DC.
    const auto g = gain >= 1.0f ? gain : 1.0f / gain;
    const auto gg = g * g;
    const auto r1g = gg * r1;
    const auto r2g = gg * r2;
    const auto bb2 = (r1g - r2g * phi1 - b0) / (4.0f * (phi1 * phi1));
    const auto bb1 = r2g + b0 + 4.0f * (phi1 - phi0) * bb2;
    const auto rootB0 = std::sqrt (b0);
    const auto rootB1 = std::sqrt (bb1);
    const auto w = (rootB0 + rootB1) / 2.0f;
    const auto p0 = (w + std::sqrt (w * w + bb2)) / 2.0f;
    const auto p1 = (rootB0 - rootB1) / 2.0f;
    const auto p2 = -bb2 / (4.0f * p0);

    if (gain >= 1.0f)
        return { p0, p1, p2, a1, a2 };
    // The cut: the same band upside down.
    return { 1.0f / p0, a1 / p0, a2 / p0, p1 / p0, p2 / p0 };
}

CymbalEQEffect::CymbalEQEffect (const CymbalEQParams& cymbalEQParams)
    : params (cymbalEQParams)
{
    for (auto& band : bands)
        band.gain.setRampLength (gainRampSeconds);
}

std::uint64_t CymbalEQEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    for (auto& band : bands)
    {
        band.shape = MatchedPeak::design (band.frequency, band.q, sampleRate);
        band.gain.prepare (newSampleRate, maxBlockSize, false);
        band.gain.setRampLength (gainRampSeconds);
    }
    restartBands();
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void CymbalEQEffect::reset()
{
    restartBands();
}

void CymbalEQEffect::idleRefresh()
{
    restartBands();
}

void CymbalEQEffect::restartBands() noexcept
{
    const auto on = amountScale() > onThreshold;
    const auto targets = targetGains();
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = bands[i];
        band.filter.reset();
        band.gain.reset (targets[i]);
        setCoefficients (band, targets[i]);
        band.bypass.setState (on);
    }
}

float CymbalEQEffect::amountScale() const noexcept
{
    return amountScaling * params.amount->getHumanizedValue();
}

std::array<float, 3> CymbalEQEffect::targetGains() const noexcept
{
    const auto scale = amountScale();
    return { decibelsToGain (scale * params.body->getHumanizedValue()),
             decibelsToGain (scale * params.hard->getHumanizedValue()),
             decibelsToGain (scale * params.bright->getHumanizedValue()) };
}

void CymbalEQEffect::setCoefficients (PeakingBand& band, float gain) noexcept
{
    band.filter.setCoefficients (band.shape.coefficientsFor (gain));
    band.designedGain = gain;
}

void CymbalEQEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void CymbalEQEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    // A band takes its glide and, in a block where it switches, a copy of the block: the two
    // pieces the report holds, asked of every block alike.
    const qlib::dsp::BufferView<float> voice { piece.getWritePointer (0), piece.getNumSamples() };
    if (! qlib::dsp::scratchPiecesFit (arena, 2, voice.getNumSamples()))
        return;

    const auto on = amountScale() > onThreshold;
    if (! on && std::none_of (bands.begin(), bands.end(), [] (const auto& band) { return band.bypass.getState(); }))
    {
        // Off and was off: the bands wait, cleared; they take their gains when they come on.
        for (auto& band : bands)
            band.filter.reset();
        return;
    }

    const auto targets = targetGains();
    if (on && processSteadyBands (targets, voice, arena))
        return;

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const auto frame = arena.createFrame();
        processBand (bands[i], targets[i], on, voice, arena);
    }
}

bool CymbalEQEffect::processSteadyBands (const std::array<float, 3>& targets, const qlib::dsp::BufferView<float>& voice, qlib::core::ArenaAllocatorView arena) noexcept
{
    // Every band on and staying on, its gain still: one pass through all three, each band's
    // feedback loop beside the others'. Anything else goes band by band below.
    const auto n = voice.getNumSamples();
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (! bands[i].bypass.getState() || bands[i].gain.getTargetValue() != targets[i] || bands[i].gain.getCurrentValue() != targets[i])
            return false;

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const auto frame = arena.createFrame();
        auto& band = bands[i];
        band.gain.process (targets[i], n, arena);
        if (band.designedGain != band.gain.getCurrentValue())
            setCoefficients (band, band.gain.getCurrentValue());
    }
    qlib::dsp::SecondOrderSection<float>::processInSeries<3> ({ &bands[0].filter, &bands[1].filter, &bands[2].filter }, voice.getWritePointer (0), n);
    return true;
}

void CymbalEQEffect::processBand (PeakingBand& band, float targetGain, bool on, const qlib::dsp::BufferView<float>& voice, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = voice.getNumSamples();
    if (! band.bypass.getState())
        band.gain.reset (targetGain); // coming on: no glide from wherever the gain was left
    band.gain.process (targetGain, n, arena);
    const auto* gains = band.gain.getSmoothedBuffer();
    if (gains == nullptr)
        return;

    if (! band.bypass.processBlockIn (voice, on, arena))
    {
        band.filter.reset();
        return;
    }

    auto* x = voice.getWritePointer (0);
    if (band.gain.isSmoothing())
    {
        band.filter.processVarying (x, n, 0, [&] (int i) { return band.shape.coefficientsFor (gains[i]); });
        band.designedGain = gains[n - 1];
    }
    else
    {
        if (band.designedGain != band.gain.getCurrentValue())
            setCoefficients (band, band.gain.getCurrentValue());
        band.filter.process (x, n);
    }

    band.bypass.processBlockOut (voice, on);
}

AmountParameters CymbalEQEffect::getAmountParameters() const
{
    return { params.amount.get() };
}

Array<TweakParams, 6> CymbalEQEffect::getParameterSection() const
{
    return { TweakParams { "Shape", { params.body.get(), params.hard.get(), params.bright.get() } } };
}
} // namespace quenz::dsp
