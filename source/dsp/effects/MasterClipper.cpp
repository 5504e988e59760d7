#include "MasterClipper.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakScan.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define QUENZ_CLIPPER_SSE 1
#else
#define QUENZ_CLIPPER_SSE 0
#endif

namespace quenz::dsp
{
namespace
{
    /**
     * The emphasis filter y = b x − a y: gain 1 at 0 Hz and √2 at the Nyquist frequency
     * (b = 4 − 2√2, a = 3 − 2√2). Before and after the clipper's averaging, whose small-signal
     * response is 0.75 + 0.25 cos ω, the two make the magnitude exactly flat.
     */
    constexpr float emphasisB = 1.1715729f;
    constexpr float emphasisA = 0.17157286f;

    /**
     * The curve x / sqrt (1 + K x²) averaged over the half-sample intervals (x1, x0) and (x2, x1)
     * around x1, each by the difference quotient of its antiderivative sqrt (1 + K x²) / K,
     * rationalised so that it stays finite where the ends meet: x0 is the current pre-emphasised
     * sample, x1 and x2 the two before it.
     */
    inline float curveAt (float x0, float x1, float x2, float k) noexcept
    {
        const auto half0 = (x0 + x1) * 0.5f;
        const auto half1 = (x1 + x2) * 0.5f;
        const auto a = std::sqrt (1.0f + k * (half0 * half0));
        const auto b = std::sqrt (1.0f + k * (x1 * x1));
        const auto c = std::sqrt (1.0f + k * (half1 * half1));
        return (0.25f * x0 + 0.75f * x1) / (a + b) + (0.75f * x1 + 0.25f * x2) / (b + c);
    }

#if QUENZ_CLIPPER_SSE
    /**
     * curveAt for the four samples from x on (each with the two before it, so x[-2] and x[-1]
     * must be readable), in the same operations: square roots and divisions are exact in SSE as
     * in scalar code, so the result does not depend on which of the two computed it.
     */
    inline __m128 curve4 (const float* x, const float* k) noexcept
    {
        const auto x0 = _mm_loadu_ps (x);
        const auto x1 = _mm_loadu_ps (x - 1);
        const auto x2 = _mm_loadu_ps (x - 2);
        const auto kk = _mm_loadu_ps (k);
        const auto one = _mm_set1_ps (1.0f);
        const auto half = _mm_set1_ps (0.5f);
        const auto quarter = _mm_set1_ps (0.25f);
        const auto threeQuarters = _mm_set1_ps (0.75f);

        const auto half0 = _mm_mul_ps (_mm_add_ps (x0, x1), half);
        const auto half1 = _mm_mul_ps (_mm_add_ps (x1, x2), half);
        const auto a = _mm_sqrt_ps (_mm_add_ps (one, _mm_mul_ps (kk, _mm_mul_ps (half0, half0))));
        const auto b = _mm_sqrt_ps (_mm_add_ps (one, _mm_mul_ps (kk, _mm_mul_ps (x1, x1))));
        const auto c = _mm_sqrt_ps (_mm_add_ps (one, _mm_mul_ps (kk, _mm_mul_ps (half1, half1))));
        const auto left = _mm_div_ps (_mm_add_ps (_mm_mul_ps (quarter, x0), _mm_mul_ps (threeQuarters, x1)), _mm_add_ps (a, b));
        const auto right = _mm_div_ps (_mm_add_ps (_mm_mul_ps (threeQuarters, x1), _mm_mul_ps (quarter, x2)), _mm_add_ps (b, c));
        return _mm_add_ps (left, right);
    }
#endif
} // namespace

MasterClipper::MasterClipper (const MasterClipperParams& clipperParams)
    : params (clipperParams)
{
    gain.setParameterHandle (params.gain.get());
    gain.mappingFunction = [] (float db) { return dbGain (db); };
    ceiling.setParameterHandle (params.ceiling.get());
    ceiling.mappingFunction = [] (float db) { return dbGain (db); };
    curve.setParameterHandle (params.ceiling.get());
    curve.mappingFunction = [] (float db) {
        const auto cl = dbGain (db);
        return 1.0f / (cl * cl);
    };
}

std::uint64_t MasterClipper::prepare (double sampleRate, int maxBlockSize)
{
    preparedBlockSize = std::max (maxBlockSize, 0);
    gain.prepare (sampleRate, preparedBlockSize, false);
    ceiling.prepare (sampleRate, preparedBlockSize, false);
    curve.prepare (sampleRate, preparedBlockSize, false);
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) preparedBlockSize);
}

void MasterClipper::reset()
{
    gain.reset();
    ceiling.reset();
    curve.reset();
    channels = {};
}

void MasterClipper::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, preparedBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void MasterClipper::processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = block.getNumSamples();
    if (! qlib::dsp::scratchPiecesFit (arena, 2, n))
        return;

    // Silence into a clipper at rest: the gain, both emphasis filters, the curve and the limit all
    // give ±0 for ±0 and keep the history at ±0, so the block passes as it is. The smoothers move on
    // as they would have.
    const auto processed = std::min (block.getNumChannels(), maxNumChannels);
    const auto atRest = std::all_of (channels.begin(), channels.begin() + processed, [] (const ChannelState& c) {
        return c.x1 == 0.0f && c.x2 == 0.0f && c.pre == 0.0f && c.post == 0.0f;
    });
    if (atRest && qlib::dsp::isSilent (block))
    {
        gain.advance (n);
        curve.advance (n);
        ceiling.advance (n);
        return;
    }

    applyGain (block, arena);

    curve.process (n, arena);
    ceiling.process (n, arena);
    if (block.getNumChannels() >= 2)
        clip<2> (block, curve.getSmoothedBuffer(), ceiling.getSmoothedBuffer());
    else
        clip<1> (block, curve.getSmoothedBuffer(), ceiling.getSmoothedBuffer());
}

void MasterClipper::applyGain (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    const auto n = block.getNumSamples();
    gain.process (n, arena);
    const auto* ramp = gain.getSmoothedBuffer();
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        if (gain.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                samples[i] *= ramp[i];
        }
        else
        {
            const auto g = gain.getCurrentValue();
            for (int i = 0; i < n; ++i)
                samples[i] *= g;
        }
    }
}

template <int numChannels>
void MasterClipper::clip (const qlib::dsp::BufferView<float>& block, const float* k, const float* cl) noexcept
{
    // Three passes over the block: the emphasis filters are recursions, the channels side by side
    // in each; the curve between them is not, and runs four samples at a time.
    const auto n = block.getNumSamples();
    std::array<float*, numChannels> samples;
    std::array<ChannelState, numChannels> state;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        samples[(std::size_t) ch] = block.getWritePointer (ch);
        state[(std::size_t) ch] = channels[(std::size_t) ch];
    }

    for (int i = 0; i < n; ++i)
    {
        for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        {
            state[ch].pre = emphasisB * samples[ch][i] - emphasisA * state[ch].pre;
            samples[ch][i] = state[ch].pre;
        }
    }

    for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        applyCurve (samples[ch], n, k, state[ch]);

    for (int i = 0; i < n; ++i)
    {
        for (std::size_t ch = 0; ch < (std::size_t) numChannels; ++ch)
        {
            state[ch].post = emphasisB * samples[ch][i] - emphasisA * state[ch].post;
            samples[ch][i] = std::clamp (state[ch].post, -cl[i], cl[i]);
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
        channels[(std::size_t) ch] = state[(std::size_t) ch];
}

void MasterClipper::applyCurve (float* x, int numSamples, const float* k, ChannelState& state) noexcept
{
    // In place from the end backwards: each output needs its own input and the two before it,
    // and those are still unwritten when it is computed. The first two use the carried history.
    const auto previous = state;
    if (numSamples >= 2)
    {
        state.x1 = x[numSamples - 1];
        state.x2 = x[numSamples - 2];
    }
    else
    {
        state.x2 = previous.x1;
        state.x1 = x[0];
    }

    int i = numSamples - 1;
#if QUENZ_CLIPPER_SSE
    for (; i - 3 >= 2; i -= 4)
        _mm_storeu_ps (x + i - 3, curve4 (x + i - 3, k + i - 3));
#endif
    for (; i >= 2; --i)
        x[i] = curveAt (x[i], x[i - 1], x[i - 2], k[i]);
    if (numSamples >= 2)
        x[1] = curveAt (x[1], x[0], previous.x1, k[1]);
    x[0] = curveAt (x[0], previous.x1, previous.x2, k[0]);
}
} // namespace quenz::dsp
