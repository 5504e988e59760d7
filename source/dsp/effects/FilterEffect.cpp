#include "FilterEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define QUENZ_FILTER_SSE 1
#else
#define QUENZ_FILTER_SSE 0
#endif

namespace quenz::dsp
{
namespace
{
    using Type = qlib::dsp::StateVariableFilterType;

    /** The second section's Q in both halves: with the first at 1.306563 a fourth-order Butterworth pair. */
    constexpr float secondSectionQ = 0.5411961f;
    constexpr float butterworthFirstQ = 1.306563f;
    /** The first section's Q is r × butterworthFirstQ × √2, so the middle resonance (r = 1/√2) is Butterworth. */
    constexpr float sqrtTwo = 1.4142135f;

    /**
     * Replaces block by a linear fade over its length from `from` to `to` (the other of the two
     * being the block itself): out[i] = from[i] + (i / n) × (to[i] − from[i]).
     */
    void crossfade (float* block, const float* dry, int numSamples, bool fadeIn) noexcept
    {
        const auto n = (float) numSamples;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto position = (float) i / n;
            const auto wet = block[i];
            block[i] = fadeIn ? dry[i] + position * (wet - dry[i]) : wet + position * (dry[i] - wet);
        }
    }
#if QUENZ_FILTER_SSE
    /** A section's coefficients in every lane. */
    struct LaneCoefficients
    {
        explicit LaneCoefficients (const qlib::dsp::StateVariableCoefficients<float>& c) noexcept
            : a1 (_mm_set1_ps (c.a1)),
              a2 (_mm_set1_ps (c.a2)),
              a3 (_mm_set1_ps (c.a3)),
              ka (_mm_set1_ps (c.ka))
        {
        }

        __m128 a1, a2, a3, ka;
    };

    /**
     * processStateVariableSample for every lane at once, in the same operations in the same
     * order, so a channel comes out the same in a lane as on its own.
     */
    template <qlib::dsp::StateVariableFilterType type>
    inline __m128 processLanes (const LaneCoefficients& c, __m128 x, __m128& s1, __m128& s2) noexcept
    {
        const auto two = _mm_set1_ps (2.0f);
        const auto u = _mm_sub_ps (x, s2);
        const auto band = _mm_add_ps (_mm_mul_ps (c.a1, s1), _mm_mul_ps (c.a2, u));
        const auto low = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (c.a2, s1)), _mm_mul_ps (c.a3, u));
        const auto high = _mm_sub_ps (_mm_mul_ps (c.a1, u), _mm_mul_ps (c.ka, s1));
        s1 = _mm_sub_ps (_mm_mul_ps (two, band), s1);
        s2 = _mm_sub_ps (_mm_mul_ps (two, low), s2);
        if constexpr (type == qlib::dsp::StateVariableFilterType::lowpass)
            return low;
        else
            return high;
    }
#endif
} // namespace

FilterEffect::FilterEffect (const FilterParams& filterParams)
    : params (filterParams)
{
    lowPass.offCutoff = FilterParams::cutoffEndHz;
    highPass.offCutoff = FilterParams::cutoffStartHz;
    lowPass.cutoff.setParameterHandle (params.lpfFreqHz.get());
    highPass.cutoff.setParameterHandle (params.hpfFreqHz.get());
    resonance.setParameterHandle (params.resonance.get());
    // The skewed range's power is worked out again only for another setting: every block maps the
    // setting, and it rarely moves.
    resonance.mappingFunction = [this, last = std::optional<std::pair<float, float>> {}] (float p) mutable {
        if (! last.has_value() || std::bit_cast<std::uint32_t> (last->first) != std::bit_cast<std::uint32_t> (p))
            last = std::pair { p, params.qRange.convertFrom0to1 (p) };
        return last->second;
    };
}

std::uint64_t FilterEffect::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    preparedBlockSize = std::max (maxBlockSize, 0);

    for (auto* stage : { &lowPass, &highPass })
    {
        stage->cutoff.prepare (newSampleRate, preparedBlockSize, false);
    }
    resonance.prepare (newSampleRate, preparedBlockSize, false);
    reset();

    // The resonance and cutoff buffers, and a dry copy of each channel while a half switches.
    return (2 + maxNumChannels) * qlib::core::scratchBytes<float> ((std::size_t) preparedBlockSize);
}

void FilterEffect::reset()
{
    resonance.reset();
    for (auto* stage : { &lowPass, &highPass })
    {
        stage->first.clear();
        stage->second.clear();
        stage->cutoff.reset();
        stage->off = stage->cutoff.getCurrentValue() == stage->offCutoff;
    }
}

void FilterEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, preparedBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void FilterEffect::processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), maxNumChannels);
    if (! qlib::dsp::scratchPiecesFit (arena, 2 + numChannels, block.getNumSamples()))
        return;

    // Both halves off and staying off (the voices' default): the smoothers move on, and nothing
    // needs their values.
    const auto n = block.getNumSamples();
    const auto lowPassHz = qlib::dsp::readSmoothedParameter (*params.lpfFreqHz);
    const auto highPassHz = qlib::dsp::readSmoothedParameter (*params.hpfFreqHz);
    const auto staysOff = [] (const Stage& stage, float cutoff) {
        return stage.off && cutoff == stage.offCutoff && stage.cutoff.getCurrentValue() == stage.offCutoff && stage.cutoff.getTargetValue() == stage.offCutoff;
    };
    if (staysOff (lowPass, lowPassHz) && staysOff (highPass, highPassHz))
    {
        resonance.advance (n);
        lowPass.cutoff.advance (lowPassHz, n);
        highPass.cutoff.advance (highPassHz, n);
        return;
    }

    resonance.process (n, arena);
    processStage<Type::lowpass> (lowPass, lowPassHz, block, arena);
    processStage<Type::highpass> (highPass, highPassHz, block, arena);
}

template <qlib::dsp::StateVariableFilterType type>
void FilterEffect::processStage (Stage& stage, float cutoffHz, const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    const auto n = block.getNumSamples();
    const auto numChannels = std::min (block.getNumChannels(), maxNumChannels);

    stage.cutoff.process (cutoffHz, n, arena);
    const auto offNow = stage.cutoff.getCurrentValue() == stage.offCutoff;
    if (offNow && stage.off)
        return;

    // Switching on or off: keep the dry signal for the fade. Whole groups of four samples, so a
    // vectorised copy never reads past a piece.
    const auto switching = offNow != stage.off;
    std::array<float*, maxNumChannels> dry {};
    if (switching)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            dry[(std::size_t) ch] = arena.allocate<float> ((std::size_t) (n + 3) / 4 * 4, qlib::core::scratchAlignment);
            std::copy_n (block.getReadPointer (ch), n, dry[(std::size_t) ch]);
        }
    }

    const auto cutoffMoves = stage.cutoff.isSmoothing();
    if (! cutoffMoves && ! resonance.isSmoothing())
    {
        const auto fc = stage.cutoff.getCurrentValue();
        stage.first.coefficients = Coefficients::design (fc, firstSectionQ (resonance.getCurrentValue()), sampleRate);
        stage.second.coefficients = Coefficients::design (fc, secondSectionQ, sampleRate);
        if (numChannels == 2)
            filterConstant<type, 2> (stage, block);
        else
            filterConstant<type, 1> (stage, block);
    }
    else if (numChannels == 2)
    {
        filterGliding<type, 2> (stage, block, stage.cutoff.getSmoothedBuffer(), cutoffMoves);
    }
    else
    {
        filterGliding<type, 1> (stage, block, stage.cutoff.getSmoothedBuffer(), cutoffMoves);
    }

    if (switching)
        for (int ch = 0; ch < numChannels; ++ch)
            crossfade (block.getWritePointer (ch), dry[(std::size_t) ch], n, ! offNow);

    stage.off = offNow;
}

template <qlib::dsp::StateVariableFilterType type, int numChannels>
void FilterEffect::filterConstant (Stage& stage, const qlib::dsp::BufferView<float>& block) noexcept
{
#if QUENZ_FILTER_SSE
    if constexpr (numChannels == 2)
    {
        // A stereo bus: the two channels in two lanes of each section.
        const LaneCoefficients c1 { stage.first.coefficients };
        const LaneCoefficients c2 { stage.second.coefficients };
        auto a1 = _mm_setr_ps (stage.first.s1[0], stage.first.s1[1], 0.0f, 0.0f);
        auto a2 = _mm_setr_ps (stage.first.s2[0], stage.first.s2[1], 0.0f, 0.0f);
        auto b1 = _mm_setr_ps (stage.second.s1[0], stage.second.s1[1], 0.0f, 0.0f);
        auto b2 = _mm_setr_ps (stage.second.s2[0], stage.second.s2[1], 0.0f, 0.0f);
        auto* left = block.getWritePointer (0);
        auto* right = block.getWritePointer (1);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
            const auto y = processLanes<type> (c2, processLanes<type> (c1, x, a1, a2), b1, b2);
            _mm_store_ss (left + i, y);
            _mm_store_ss (right + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        alignas (16) float lanes[4];
        const auto keep = [&] (__m128 state, std::array<float, maxNumChannels>& into) {
            _mm_store_ps (lanes, state);
            into = { lanes[0], lanes[1] };
        };
        keep (a1, stage.first.s1);
        keep (a2, stage.first.s2);
        keep (b1, stage.second.s1);
        keep (b2, stage.second.s2);
        return;
    }
#endif

    // Both sections of both channels in one pass: four independent recursions side by side,
    // where one after the other would wait on each step's result.
    const auto c1 = stage.first.coefficients;
    const auto c2 = stage.second.coefficients;
    std::array<float*, numChannels> samples;
    std::array<float, numChannels> a1, a2, b1, b2;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        samples[(std::size_t) ch] = block.getWritePointer (ch);
        a1[(std::size_t) ch] = stage.first.s1[(std::size_t) ch];
        a2[(std::size_t) ch] = stage.first.s2[(std::size_t) ch];
        b1[(std::size_t) ch] = stage.second.s1[(std::size_t) ch];
        b2[(std::size_t) ch] = stage.second.s2[(std::size_t) ch];
    }

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        {
            const auto y = qlib::dsp::processStateVariableSample<type> (c1, samples[ch][i], a1[ch], a2[ch]);
            samples[ch][i] = qlib::dsp::processStateVariableSample<type> (c2, y, b1[ch], b2[ch]);
        }
    }

    for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
    {
        stage.first.s1[ch] = a1[ch];
        stage.first.s2[ch] = a2[ch];
        stage.second.s1[ch] = b1[ch];
        stage.second.s2[ch] = b2[ch];
    }
}

template <qlib::dsp::StateVariableFilterType type, int numChannels>
void FilterEffect::filterGliding (Stage& stage, const qlib::dsp::BufferView<float>& block, const float* cutoffs, bool cutoffMoves) noexcept
{
    // Both sections share the cutoff, so the tangent is evaluated once per sample (once per block
    // when only the resonance moves).
    const auto* r = resonance.getSmoothedBuffer();
    auto g = qlib::dsp::prewarpedTan (stage.cutoff.getCurrentValue(), sampleRate);
    auto c1 = stage.first.coefficients;
    auto c2 = stage.second.coefficients;
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        if (cutoffMoves)
            g = qlib::dsp::prewarpedTan (cutoffs[i], sampleRate);
        c1 = Coefficients::fromPrewarped (g, firstSectionQ (r[i]));
        c2 = Coefficients::fromPrewarped (g, secondSectionQ);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* x = block.getWritePointer (ch) + i;
            const auto y = qlib::dsp::processStateVariableSample<type> (c1, *x, stage.first.s1[(std::size_t) ch], stage.first.s2[(std::size_t) ch]);
            *x = qlib::dsp::processStateVariableSample<type> (c2, y, stage.second.s1[(std::size_t) ch], stage.second.s2[(std::size_t) ch]);
        }
    }
    stage.first.coefficients = c1;
    stage.second.coefficients = c2;
}

float FilterEffect::firstSectionQ (float r) noexcept
{
    return r * butterworthFirstQ * sqrtTwo;
}

Array<TweakParams, 6> FilterEffect::getParameterSection() const
{
    TweakParams section { "Filter", {} };
    section.params.push_back (params.hpfFreqHz.get());
    section.params.push_back (params.lpfFreqHz.get());
    section.params.push_back (params.resonance.get());
    return { section };
}
} // namespace quenz::dsp
