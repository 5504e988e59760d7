#include "CompressorEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakFollower.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>
#include <dsp/common/VectorMath.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr double makeUpRampSeconds = 0.025;

    /**
     * exp (a x) overflows single precision from a x ≈ 88.7 on; an infinite level would make the
     * next envelope step ∞ − ∞. Limited to 80, the level stays below 10³⁵ for any input.
     */
    constexpr float maxDetectorExponent = 80.0f;

    /** An envelope this small counts as silence: the gain is 1. */
    constexpr float silentEnvelope = 1.0e-15f;

    float makeUpGain (float threshold, float ratio) noexcept
    {
        return std::pow (1.0f / threshold, 1.0f - 1.0f / ratio);
    }

    /** Scratch for the levels, envelopes and gains: whole groups of the widest lanes. */
    int gainBufferLength (int numSamples) noexcept
    {
        return vectormath::lanesFor<vectormath::EightFloats> (numSamples);
    }

    /** The detector's level b · exp (a x) of every sample, a group of lanes at a time. */
    template <typename V>
    [[gnu::always_inline]] inline void detectorLevels (const float* x, float* levels, int numSamples, float a, float b) noexcept
    {
        using namespace vectormath;
        forEachLanes<V> (numSamples, [&] (int i, int count) {
            store (levels + i, b * vectormath::exp (min (a * loadLanes<V> (x + i, count, 0.0f), broadcast<V> (maxDetectorExponent))));
        });
    }

    /**
     * Envelopes into gains: o = 10⁵ (2 e / T)^(1/R − 1), gain = 2 o / (o + 10⁵), which is the
     * logistic 2 / (1 + (2 e / T)^(1 − 1/R)): one logarithm and one exponential. 1 for a silent
     * envelope. The slope 1 − 1/R per sample while the ratio glides, else steadySlope.
     */
    template <typename V>
    [[gnu::always_inline]] inline void gainLaw (float* gain, const float* thresholds, const float* ratios, int numSamples, bool ratioGlides, float steadySlope) noexcept
    {
        using namespace vectormath;
        forEachLanes<V> (numSamples, [&] (int i, int count) {
            const auto level = load<V> (gain + i);
            const auto slope = ratioGlides ? 1.0f - 1.0f / loadLanes<V> (ratios + i, count, 1.0f) : broadcast<V> (steadySlope);
            const auto above = vectormath::exp (slope * vectormath::log (2.0f * level / loadLanes<V> (thresholds + i, count, 1.0f)));
            store (gain + i, level < silentEnvelope ? broadcast<V> (1.0f) : 2.0f / (1.0f + above));
        });
    }

    void detectorLevelsFourLanes (const float* x, float* levels, int numSamples, float a, float b) noexcept
    {
        detectorLevels<vectormath::Floats> (x, levels, numSamples, a, b);
    }

    void gainLawFourLanes (float* gain, const float* thresholds, const float* ratios, int numSamples, bool ratioGlides, float steadySlope) noexcept
    {
        gainLaw<vectormath::Floats> (gain, thresholds, ratios, numSamples, ratioGlides, steadySlope);
    }

#if defined(__x86_64__) || defined(__i386__)
    // Compiled for AVX2 by themselves, taken where the processor has it: the same arithmetic in
    // every lane, so the same output, in half the instructions.
    [[gnu::target ("avx2")]] void detectorLevelsEightLanes (const float* x, float* levels, int numSamples, float a, float b) noexcept
    {
        detectorLevels<vectormath::EightFloats> (x, levels, numSamples, a, b);
    }

    [[gnu::target ("avx2")]] void gainLawEightLanes (float* gain, const float* thresholds, const float* ratios, int numSamples, bool ratioGlides, float steadySlope) noexcept
    {
        gainLaw<vectormath::EightFloats> (gain, thresholds, ratios, numSamples, ratioGlides, steadySlope);
    }

    // Taken with the hot loops' x86-64-v3 build (which has AVX2), so that a test or benchmark
    // that asks for the baseline build gets the four-lane kernels too.
    bool eightLanesUsable() noexcept
    {
        return hotloops::wide();
    }
#else
    constexpr auto detectorLevelsEightLanes = detectorLevelsFourLanes;
    constexpr auto gainLawEightLanes = gainLawFourLanes;

    bool eightLanesUsable() noexcept
    {
        return false;
    }
#endif
} // namespace

CompressorEffect::CompressorEffect (const CompressorParams& compressorParams)
    : params (compressorParams)
{
    threshold.setParameterHandle (params.amount.get());
    threshold.mappingFunction = [] (float amount) { return dbGain (-36.0f * amount); };
    makeUp.setRampLength (makeUpRampSeconds);
}

std::uint64_t CompressorEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    threshold.prepare (newSampleRate, maxBlockSize, false);
    ratio.prepare (newSampleRate, maxBlockSize, false);
    msPerSample = (float) (1000.0 / newSampleRate);
    detectorResting = false;
    a = 2.236068f;
    b = 0.21375585f;
    envelope = restingEnvelope();
    makeUp.prepare (newSampleRate, maxBlockSize, false);
    idleRefresh();
    // A block takes what a block on lanes holds between its two halves.
    return getLanesHeldBytes();
}

void CompressorEffect::reset()
{
    envelope = restingEnvelope();
    detectorResting = false;
    makeUp.reset (makeUp.getCurrentValue());
}

void CompressorEffect::idleRefresh()
{
    threshold.reset();
    ratio.reset (params.ratio->getHumanizedValue());
    makeUp.reset (makeUpGain (threshold.getCurrentValue(), ratio.getCurrentValue()));
}

void CompressorEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void CompressorEffect::processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    // A longer block runs in pieces, each of which needs its envelope before the next one starts.
    if (block.isEmpty() || block.getNumSamples() > maxBlockSize)
    {
        process (block, arena);
        return;
    }

    hotloops::run ([&] {
        if (open (block, arena) && ! lanes.compressor.queue (lanePiece()))
            CompressorLanes::runAlone (lanePiece());
    });
}

void CompressorEffect::processAfterLanes (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView)
{
    if (openPiece.gain != nullptr)
        hotloops::run ([&] { close(); });
}

std::uint64_t CompressorEffect::getLanesHeldBytes() const
{
    // The threshold, ratio and make-up buffers, and the levels (whole groups of lanes).
    return 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize) + qlib::core::scratchBytes<float> ((std::size_t) gainBufferLength (maxBlockSize));
}

void CompressorEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (! open (piece, arena))
        return;
    // The envelope, a chain of dependent steps, sample by sample.
    CompressorLanes::runAlone (lanePiece());
    close();
}

bool CompressorEffect::open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    threshold.process (n, arena);
    ratio.process (params.ratio->getHumanizedValue(), n, arena);
    auto* gain = arena.allocate<float> ((std::size_t) gainBufferLength (n), qlib::core::scratchAlignment);
    makeUp.process (makeUpGain (threshold.getCurrentValue(), ratio.getCurrentValue()), n, arena);
    const auto* thresholds = threshold.getSmoothedBuffer();
    const auto* ratios = ratio.getSmoothedBuffer();
    const auto* makeUps = makeUp.getSmoothedBuffer();
    if (thresholds == nullptr || ratios == nullptr || gain == nullptr || makeUps == nullptr)
        return false;

    const bool still = ! (threshold.isSmoothing() || ratio.isSmoothing() || makeUp.isSmoothing());
    if (still && ratio.getCurrentValue() == 1.0f && makeUp.getCurrentValue() == 1.0f)
    {
        // Ratio 1: gain and make-up are exactly 1, and the detector rests.
        detectorResting = true;
        return false;
    }

    const auto* x = piece.getReadPointer (0);
    if (detectorResting)
    {
        envelope = restartEnvelope (x, n);
        detectorResting = false;
    }

    // Detector: the level of each sample, in lanes, then followed with the attack time while it
    // lies above the envelope and the release time otherwise: a chain of dependent steps.
    (eightLanesUsable() ? detectorLevelsEightLanes : detectorLevelsFourLanes) (x, gain, n, a, b);
    const auto speed = params.speed->getHumanizedValue();
    openPiece = { piece,
                  gain,
                  thresholds,
                  ratios,
                  makeUps,
                  qlib::dsp::PeakFollower { speed / msPerSample, std::clamp (3.0f * speed, 10.0f, 60.0f) / msPerSample } };
    return true;
}

CompressorLanes::Piece CompressorEffect::lanePiece() noexcept
{
    return { openPiece.gain, openPiece.block.getNumSamples(), openPiece.follower, &envelope };
}

void CompressorEffect::close() noexcept
{
    const auto& piece = openPiece.block;
    const auto n = piece.getNumSamples();
    auto* gain = openPiece.gain;
    (eightLanesUsable() ? gainLawEightLanes : gainLawFourLanes) (gain, openPiece.thresholds, openPiece.ratios, n, ratio.isSmoothing(), 1.0f - 1.0f / ratio.getCurrentValue());

    const auto* makeUps = openPiece.makeUps;
    for (int ch = 0; ch < piece.getNumChannels(); ++ch)
    {
        auto* y = piece.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            y[i] = y[i] * gain[i] * makeUps[i];
    }
    openPiece = {};
}

float CompressorEffect::restartEnvelope (const float* x, int numSamples) const noexcept
{
    // The envelope a steady input at the block's first sample would have settled on.
    return numSamples > 0 ? b * std::exp (std::min (a * x[0], maxDetectorExponent)) : 0.0f;
}

AmountParameters CompressorEffect::getAmountParameters() const
{
    return { params.amount.get() };
}

Array<TweakParams, 6> CompressorEffect::getParameterSection() const
{
    return { TweakParams { "Compressor", { params.speed.get(), params.ratio.get() } } };
}
} // namespace quenz::dsp
