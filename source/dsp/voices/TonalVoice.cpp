#include "TonalVoice.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define QUENZ_TONAL_SSE 1
#else
#define QUENZ_TONAL_SSE 0
#endif

namespace quenz::dsp
{
namespace
{
    constexpr float bankGain = 0.1f;
    // The rate bankGain holds at. Each mode sums the pulse sample by sample, so its response to a
    // pulse of a given length grows with the rate; the gain is scaled by the rate to keep the
    // level.
    constexpr float bankReferenceRate = 48000.0f;
    constexpr float clipDrive = 0.9f;
    constexpr double shortestDecaySeconds = 1.0e-6; // a mode this short is gone within a sample
    constexpr int numGroups = TonalModeBank::numModes / TonalModeBank::groupSize;
} // namespace

void TonalModeBank::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    tuned = false;
}

void TonalModeBank::reset() noexcept
{
    std::fill (std::begin (stateRe), std::end (stateRe), 0.0f);
    std::fill (std::begin (stateIm), std::end (stateIm), 0.0f);
}

void TonalModeBank::setTuning (const Tuning& newTuning) noexcept
{
    if (tuned && newTuning == tuning)
        return;
    tuning = newTuning;
    tuning.numActive = std::clamp (tuning.numActive, 1, numModes);
    retune();
    tuned = true;
}

void TonalModeBank::retune() noexcept
{
    const double fs = sampleRate;
    const double stretch = 1.0 + (double) tuning.force;
    const double decayRatio = std::sqrt ((double) tuning.decayScale);
    const double ampRatio = std::sqrt ((double) tuning.ampScale);
    const double ln1000th = std::log (0.001);

    double decaySeconds = (double) tuning.decayMs * 0.001;
    for (int k = 1; k <= numModes; ++k)
    {
        const auto i = (std::size_t) (k - 1);

        double partial = 0.5 * (double) tuning.frequency * std::pow ((double) k, stretch);
        if (partial > (double) highestPartial * fs)
            partial = 0.0;
        const double w = 2.0 * std::numbers::pi * partial / fs;

        if (k > 1)
            decaySeconds = std::max (shortestDecaySeconds, decayRatio * decaySeconds);
        const double radius = std::exp (ln1000th / (decaySeconds * fs)); // 60 dB down after decaySeconds
        poleRe[i] = (float) (radius * std::cos (w));
        poleIm[i] = (float) (radius * std::sin (w));

        if (k <= tuning.numActive)
        {
            const double amplitude = std::pow (ampRatio, (double) (k - 1));
            const double phase = (double) (k - 1) * (double) tuning.phaseStep;
            strikeRe[i] = (float) (amplitude * std::cos (phase));
            strikeIm[i] = (float) (amplitude * std::sin (phase));
        }
        else
        {
            // A mode beyond the count falls silent at once and is struck no more.
            strikeRe[i] = strikeIm[i] = 0.0f;
            stateRe[i] = stateIm[i] = 0.0f;
        }
    }
}

template <int groups>
void TonalModeBank::processGroups (const float* input, float* out, int n) noexcept
{
    // One mode per lane, s = p s + e x, all modes side by side for each sample; the lanes of
    // every group add up in a sum per lane, and the four lane sums make the sample. The states
    // stay in registers for the whole block.
#if QUENZ_TONAL_SSE
    __m128 sr[groups], si[groups];
    for (int g = 0; g < groups; ++g)
    {
        sr[g] = _mm_load_ps (stateRe + groupSize * g);
        si[g] = _mm_load_ps (stateIm + groupSize * g);
    }
    for (int i = 0; i < n; ++i)
    {
        const __m128 x = _mm_set1_ps (input[i]);
        __m128 sum = _mm_setzero_ps();
        for (int g = 0; g < groups; ++g)
        {
            const __m128 pr = _mm_load_ps (poleRe + groupSize * g);
            const __m128 pi = _mm_load_ps (poleIm + groupSize * g);
            const __m128 re = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (pr, sr[g]), _mm_mul_ps (pi, si[g])), _mm_mul_ps (_mm_load_ps (strikeRe + groupSize * g), x));
            const __m128 im = _mm_add_ps (_mm_add_ps (_mm_mul_ps (pr, si[g]), _mm_mul_ps (pi, sr[g])), _mm_mul_ps (_mm_load_ps (strikeIm + groupSize * g), x));
            sr[g] = re;
            si[g] = im;
            sum = _mm_add_ps (sum, im);
        }
        const __m128 halves = _mm_add_ps (sum, _mm_movehl_ps (sum, sum)); // lanes 0 + 2, 1 + 3
        out[i] = _mm_cvtss_f32 (_mm_add_ss (halves, _mm_shuffle_ps (halves, halves, 1)));
    }
    for (int g = 0; g < groups; ++g)
    {
        _mm_store_ps (stateRe + groupSize * g, sr[g]);
        _mm_store_ps (stateIm + groupSize * g, si[g]);
    }
#else
    constexpr int modes = groups * groupSize;
    for (int i = 0; i < n; ++i)
    {
        const float x = input[i];
        float lanes[groupSize] {};
        for (int m = 0; m < modes; ++m)
        {
            const float re = poleRe[m] * stateRe[m] - poleIm[m] * stateIm[m] + strikeRe[m] * x;
            const float im = poleRe[m] * stateIm[m] + poleIm[m] * stateRe[m] + strikeIm[m] * x;
            stateRe[m] = re;
            stateIm[m] = im;
            lanes[m % groupSize] += im;
        }
        out[i] = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
    }
#endif
}

void TonalModeBank::process (const float* input, float* out, int n) noexcept
{
    switch ((tuning.numActive + groupSize - 1) / groupSize)
    {
        case 1: processGroups<1> (input, out, n); break;
        case 2: processGroups<2> (input, out, n); break;
        case 3: processGroups<3> (input, out, n); break;
        default: processGroups<numGroups> (input, out, n); break;
    }
}

TonalVoice::TonalVoice (TonalParams& voiceParams, qlib::core::ArenaAllocator& chainArena)
    : VoiceModel (voiceParams, chainArena)
{
}

MainParameters TonalVoice::mainParametersOf (const TonalParams& params) noexcept
{
    return { params.frequency.get(), params.decay.get(), params.harmonics.get(), params.pulse_cutoff.get(), params.tonality.get() };
}

Array<TweakParams, 6> TonalVoice::getParameterSections() const
{
    return {
        TweakParams { "modes", { params.decay_scale.get(), params.amp_scale.get(), params.phase_accum.get() } },
        TweakParams { "tone", { params.tone_cutoff.get() } },
    };
}

TonalModeBank::Tuning TonalVoice::readTuning() const noexcept
{
    const float frequency = params.frequency->getHumanizedValue();
    return { .frequency = pitchSnap ? (float) snapToSemitone (frequency) : frequency,
             .force = params.tonality->getHumanizedValue(),
             .decayMs = params.decay->getHumanizedValue(),
             .decayScale = params.decay_scale->getHumanizedValue(),
             .ampScale = params.amp_scale->getHumanizedValue(),
             .phaseStep = params.phase_accum->getHumanizedValue(),
             .numActive = (int) params.harmonics->getHumanizedValue() };
}

std::size_t TonalVoice::prepareVoice (double newSampleRate, int)
{
    sampleRate = (float) newSampleRate;
    modes.setSampleRate (sampleRate);
    pulseShaper.prepare (sampleRate);
    reset();
    return 0; // the modes add up in registers
}

void TonalVoice::reset()
{
    // The pulse shaper starts from rest too: a voice asleep renders no silence that would let it
    // settle, so a reset in the middle of a hit would otherwise leave its capacitor charged.
    wake.sleep();
    pulseShaper.reset();
    pulseFilter.reset();
    modes.reset();
    toneFilter.reset();
}

void TonalVoice::softReset()
{
    reset();
}

void TonalVoice::idleRefresh (int, qlib::core::ArenaAllocatorView)
{
    wake.sleep();
}

void TonalVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void TonalVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView)
{
    const auto part = wake.renderedPart (block);
    const int n = part.getNumSamples();
    if (n <= 0)
        return;

    float* x = part.getWritePointer (0);
    pulseFilter.setCoefficients (qlib::dsp::FirstOrderCoefficients<float>::lowpass (params.pulse_cutoff->getHumanizedValue(), sampleRate));
    pulseFilter.process (x, n);
    pulseShaper.process (x, n);

    modes.setTuning (readTuning());
    modes.process (x, x, n);
    const auto gain = bankGain * (bankReferenceRate / sampleRate);
    for (int i = 0; i < n; ++i)
        x[i] *= gain;

    toneFilter.setCoefficients (qlib::dsp::FirstOrderCoefficients<float>::lowpass (params.tone_cutoff->getHumanizedValue(), sampleRate));
    toneFilter.process (x, n);
    qlib::dsp::softClip (x, n, clipDrive);
}
} // namespace quenz::dsp
