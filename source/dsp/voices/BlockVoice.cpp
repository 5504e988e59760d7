#include "BlockVoice.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr float blockLoadResistance = 6666667.0f; // Rload from the first block on, ohms
    constexpr float bleedResistance = 1333333376.0f; // Rbleed from the first block on, ohms
    constexpr float toneRampSeconds = 0.05f;
    // The rate the saturation's g holds at. Saturating a state once per sample compresses it
    // again every sample, and w / sqrt (1 + g² w²) twice is the same curve with g² doubled: at
    // twice the rate a held state was squeezed as by g √2, which left the ring 1 dB quieter at
    // 96 kHz and 2.2 dB at 192 kHz. g² is scaled by this rate over the sample rate, so the
    // squeeze per second is the same at every rate.
    constexpr float saturationReferenceRate = 48000.0f;

    /** The inverse of a 4 x 4 matrix by Gauss-Jordan elimination with partial pivoting, in double precision. */
    std::array<std::array<double, 4>, 4> inverse (std::array<std::array<double, 4>, 4> m) noexcept
    {
        std::array<std::array<double, 4>, 4> inv {};
        for (int i = 0; i < 4; ++i)
            inv[(std::size_t) i][(std::size_t) i] = 1.0;

        for (std::size_t col = 0; col < 4; ++col)
        {
            auto pivot = col;
            for (auto row = col + 1; row < 4; ++row)
                if (std::abs (m[row][col]) > std::abs (m[pivot][col]))
                    pivot = row;
            std::swap (m[col], m[pivot]);
            std::swap (inv[col], inv[pivot]);

            const auto scale = 1.0 / m[col][col];
            for (std::size_t j = 0; j < 4; ++j)
            {
                m[col][j] *= scale;
                inv[col][j] *= scale;
            }
            for (std::size_t row = 0; row < 4; ++row)
            {
                if (row == col)
                    continue;
                const auto factor = m[row][col];
                for (std::size_t j = 0; j < 4; ++j)
                {
                    m[row][j] -= factor * m[col][j];
                    inv[row][j] -= factor * inv[col][j];
                }
            }
        }
        return inv;
    }
} // namespace

BlockVoice::BlockVoice (BlockParams& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : VoiceModel (voiceParams, chainArena)
{
    tone.setParameterHandle (params.tone.get());
    tone.mappingFunction = [this] (float x) { return params.toneRange.convertFrom0to1 (1.0f - x); };
    tone.setRampLength (toneRampSeconds);
}

MainParameters BlockVoice::mainParametersOf (const BlockParams& p)
{
    return { p.freq.get(), p.fb.get(), p.decay.get(), p.tone.get(), p.cutoff.get() };
}

BlockVoice::Discrete BlockVoice::Discrete::design (float a, float k, float q) noexcept
{
    const double A[4][4] = {
        { -2.0 * a, 1.0, 0.0, k },
        { -1.0, 0.0, 0.0, 0.0 },
        { 0.0, -1.0, -2.0 * a, 1.0 },
        { 0.0, 0.0, -1.0, 0.0 },
    };

    // M = I - q A; Ad = M^-1 (I + q A); Ed = 2 q M^-1 E with E = e0; Hd = H M^-1 with H = -e3.
    std::array<std::array<double, 4>, 4> M {};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            M[r][c] = (r == c ? 1.0 : 0.0) - (double) q * A[r][c];
    const auto Minv = inverse (M);

    Discrete d;
    for (std::size_t r = 0; r < 4; ++r)
    {
        for (std::size_t c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (std::size_t j = 0; j < 4; ++j)
                sum += Minv[r][j] * ((j == c ? 1.0 : 0.0) + (double) q * A[j][c]);
            d.Ad[r][c] = (float) sum;
        }
        d.Ed[r] = (float) (2.0 * q * Minv[r][0]);
        d.Hd[r] = (float) -Minv[3][r];
    }
    d.Dd = 0.0f;
    return d;
}

std::size_t BlockVoice::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    pulse.prepare (sampleRate);
    state.fill (0.0f);
    highPass.prepare (sampleRate);
    highPass.reset();
    tone.prepare (newSampleRate, maxBlockSize, false);
    return qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

void BlockVoice::reset()
{
    pulse.reset();
    state.fill (0.0f);
    highPass.reset();
}

void BlockVoice::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    getTrigger().pulseMs = params.pulse_width->getHumanizedValue();
    tone.reset();
}

void BlockVoice::setPulseValues() noexcept
{
    pulse.setLoadResistance (blockLoadResistance);
    pulse.setBleedResistance (bleedResistance);
}

void BlockVoice::shapePulses (float* samples, int n) noexcept
{
    setPulseValues();
    auto loop = pulse.beginLoop();
    for (int i = 0; i < n; ++i)
        samples[i] = 2.0f * std::max (0.0f, loop.processSample (pulse, samples[i]));
    pulse.endLoop (loop);
}

void BlockVoice::ring (float* samples, int n, const Discrete& d, const float* tones) noexcept
{
    // The pulse circuit and the resonator side by side, and behind them the soft clip and the
    // high-pass on each finished group of four: their per-sample chains overlap. The groups are
    // those of the soft clip over the whole block, so each sample is clipped as it would be there.
    setPulseValues();
    auto loop = pulse.beginLoop();
    auto filter = highPass.beginRun();
    const auto finish = [&filter, samples] (int from, int count) {
        qlib::dsp::softClip (samples + from, count, 2.0f, 0.5f);
        for (int j = from; j < from + count; ++j)
            samples[j] = filter.processSample (samples[j]);
    };
    auto s = state;
    float g = tones[0];
    float outputGain = 2.0f * std::max (1.0f, std::pow (g, 0.75f));
    const bool moving = tone.isSmoothing();
    const float saturationRateScale = saturationReferenceRate / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        if (moving)
        {
            g = tones[i];
            outputGain = 2.0f * std::max (1.0f, std::pow (g, 0.75f));
        }
        const float x = 2.0f * std::max (0.0f, loop.processSample (pulse, samples[i]));
        const float y = d.Hd[0] * s[0] + d.Hd[1] * s[1] + d.Hd[2] * s[2] + d.Hd[3] * s[3] + d.Dd * x;

        Vector w;
        for (std::size_t r = 0; r < 4; ++r)
            w[r] = d.Ad[r][0] * s[0] + d.Ad[r][1] * s[1] + d.Ad[r][2] * s[2] + d.Ad[r][3] * s[3] + d.Ed[r] * x;

        const float g2 = g * g * saturationRateScale;
        s[0] = w[0] / std::sqrt (1.0f + g2 * w[0] * w[0]);
        s[1] = w[1];
        s[2] = w[2] / std::sqrt (1.0f + g2 * w[2] * w[2]);
        s[3] = w[3] / std::sqrt (1.0f + g2 * w[3] * w[3]);
        samples[i] = outputGain * y;
        if ((i & 3) == 3)
            finish (i - 3, 4);
    }
    const auto groupEnd = n - n % 4;
    finish (groupEnd, n - groupEnd);
    pulse.endLoop (loop);
    highPass.endRun (filter);
    state = s;
}

void BlockVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void BlockVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    auto* samples = block.getWritePointer (0);
    const auto n = (int) block.getNumSamples();
    if (n <= 0)
        return;

    getTrigger().pulseMs = params.pulse_width->getHumanizedValue(); // for pulses from the next block on

    auto frequency = (double) params.freq->getHumanizedValue();
    if (pitchSnap)
        frequency = snapToSemitone (frequency);
    const auto q = (float) std::tan (std::numbers::pi * frequency / (double) sampleRate);
    const auto a = params.decayRange.convertFrom0to1 (1.0f - 0.9f * params.decay->getHumanizedValue());
    const auto k = 4.0f * (0.95f * params.fb->getHumanizedValue()) * a * a;
    const auto discrete = Discrete::design (a, k, q);

    tone.process (n, arena);
    const auto* tones = tone.getSmoothedBuffer();
    if (tones == nullptr)
    {
        shapePulses (samples, n);
        block.clear();
        return;
    }
    highPass.setCutoffFrequency (params.cutoff->getHumanizedValue());
    ring (samples, n, discrete, tones);
}

Array<TweakParams, 6> BlockVoice::getParameterSections() const
{
    return { TweakParams { "pulse", { params.pulse_width.get() } } };
}
} // namespace quenz::dsp
