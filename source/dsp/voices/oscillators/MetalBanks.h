#pragma once

#include "SquareLanes.h"

#include <array>

namespace quenz::dsp
{
struct FmMetalBankPair;

/**
 * Hat a's metal: eight band-limited squares at fixed inharmonic frequencies in two groups of
 * four lanes. Tone spreads the lines from one set of frequencies towards (and past) a second,
 * pitch transposes them by up to sqrt (6)² = 6:
 *     f_k = (base_k + slope_k · 8 tone^0.1) · sqrt (6)^(pitch + 1), limited to 10 .. 20000 Hz.
 * Lanes 7 and 8 have neither base nor slope, so they sit at the 10 Hz floor and add a slow
 * square to the sum, as the circuit's two unused oscillators do.
 */
class MetalSquareBank
{
public:
    static constexpr int numOscillators = 8;
    static constexpr float minFrequency = 10.0f;
    static constexpr float maxFrequency = 20000.0f;

    static constexpr std::array<float, numOscillators> base { 244.399994f, 304.600006f, 364.5f, 412.100006f, 432.399994f, 604.099976f, 0.0f, 0.0f };
    static constexpr std::array<float, numOscillators> slope { -39.0999908f, -0.200012207f, 4.8999939f, 110.199982f, 108.000031f, 195.900024f, 0.0f, 0.0f };

    /** The eight frequencies for tone (0..1) and pitch (−1..1). */
    [[nodiscard]] static std::array<float, numOscillators> frequenciesFor (float tone, float pitch) noexcept;

    void prepare (float sampleRate) noexcept
    {
        low.prepare (sampleRate);
        high.prepare (sampleRate);
        resetPhases();
    }

    void resetPhases() noexcept
    {
        low.resetPhases();
        high.resetPhases();
    }

    /** Tunes the eight lanes (lanes 1-4 in the first group, 5-8 in the second). */
    void setTone (float tone, float pitch) noexcept;

    /** One sample of the sum of the eight squares. */
    float nextSample() noexcept
    {
        SquareLanes<4>::Values a, b;
        low.step (a);
        high.step (b);
        return (a[0] + b[0]) + (a[1] + b[1]) + (a[2] + b[2]) + (a[3] + b[3]);
    }

    /** Writes n samples of the sum of the eight squares. */
    void process (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = nextSample();
    }

    [[nodiscard]] const SquareLanes<4>& group (int index) const noexcept { return index == 0 ? low : high; }

    /**
     * The bank's lanes in registers for a run of samples (beginRun, then endRun): nextSample's
     * arithmetic, operation for operation, without the lanes' stores and loads at every sample.
     */
    struct Run
    {
        SquareLanes<4>::Run low, high;

        float nextSample() noexcept
        {
            SquareLanes<4>::Values a, b;
            low.step (a);
            high.step (b);
            return (a[0] + b[0]) + (a[1] + b[1]) + (a[2] + b[2]) + (a[3] + b[3]);
        }
    };

    [[nodiscard]] Run beginRun() noexcept { return { low.beginRun(), high.beginRun() }; }

    void endRun (const Run& run) noexcept
    {
        low.endRun (run.low);
        high.endRun (run.high);
    }

private:
    SquareLanes<4> low; // lanes 1-4
    SquareLanes<4> high; // lanes 5-8
};

/**
 * The metal of hat b and hat op: four band-limited square carriers frequency-modulated by a fifth
 * square at 2500 Hz. pf = 6^pitch transposes carriers and modulator alike; the depth sets the
 * index, 1.25 depth + 0.5, and each carrier swings between fc (1 − index / 2) and
 * fc (1 + index / 2) at the modulator's rate. The carriers are deliberately not limited: at high
 * pitches they pass the Nyquist frequency and fold back, part of the sound's grit.
 *
 * So is a spike at every edge of the modulation: a sawtooth lane scales the step of its parabola
 * by the frequency of the present sample, while the step was taken at the frequency before, so
 * the sample after a jump comes out by the ratio of the two (3.6 at hat b's default depth). The
 * spikes last one sample each, which makes them a larger share of the sound at lower rates: they
 * add 2 dB to the metal at 48 kHz and 1.2 dB at 96 kHz, and hat b is 1.2 dB quieter at 96 kHz.
 * The sound is voiced at 48 kHz with them.
 */
class FmMetalBank
{
public:
    static constexpr float modulatorFrequency = 2500.0f;

    void prepare (float sampleRate) noexcept
    {
        carriers.prepare (sampleRate);
        modulator.prepare (sampleRate);
        resetPhases();
    }

    void resetPhases() noexcept
    {
        carriers.resetPhases();
        modulator.resetPhases();
    }

    /** Base frequencies (Hz), pitch (0..1) and depth (0..1) for the next blocks. */
    void setControls (const std::array<float, 4>& baseFrequencies, float pitch, float depth) noexcept;

    /** One sample of the sum of the four carriers. */
    float nextSample() noexcept
    {
        SquareLanes<1>::Values m;
        modulator.step (m);
        SquareLanes<4>::Values f;
        for (std::size_t k = 0; k < 4; ++k)
            f[k] = centre[k] + deviation[k] * m[0];
        carriers.setFrequencies (f);
        return carriers.stepSum();
    }

    /** Writes n samples of the sum of the four carriers. */
    void process (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = nextSample();
    }

    [[nodiscard]] const SquareLanes<4>& carrierLanes() const noexcept { return carriers; }
    [[nodiscard]] const SquareLanes<1>& modulatorLane() const noexcept { return modulator; }

#if QUENZ_SQUARE_LANES_SSE2
    /**
     * The bank's lanes in registers for a run of samples (beginRun, then endRun): nextSample's
     * arithmetic, operation for operation, without the lanes' stores and loads at every sample.
     * Both sawtooths of a square share its frequencies, so their increments and scales are
     * worked out once a sample.
     */
    struct Run
    {
        SquareLanes<4>::Run carriers;
        __m128 centre, deviation, twoOverRate, quarterRate;
        __m128 frequency; // the carriers' frequencies at the last sample, Hz
        float modulatorPhase[2], modulatorSquare[2]; // the modulator's two sawtooths
        float modulatorIncrement, modulatorScale;
        bool modulatorWrapsOnce;

        float nextSample() noexcept
        {
            const float m = modulatorStep (1) - modulatorStep (0);
            frequency = _mm_add_ps (centre, _mm_mul_ps (deviation, _mm_set1_ps (m)));
            // The carriers' setFrequencies, once for both sawtooths.
            const __m128 increment = _mm_mul_ps (frequency, twoOverRate);
            const __m128 zero = _mm_cmpeq_ps (frequency, _mm_setzero_ps());
            const __m128 scale = _mm_andnot_ps (zero, _mm_div_ps (quarterRate, frequency));
            const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (increment, _mm_setzero_ps()), _mm_cmplt_ps (increment, _mm_set1_ps (2.0f)));
            carriers.retune (increment, scale, _mm_movemask_ps (inRange) == 0xf);
            SquareLanes<4>::Values v;
            carriers.step (v);
            float sum = 0.0f;
            for (const auto x : v)
                sum += x;
            return sum;
        }

    private:
        float modulatorStep (int k) noexcept
        {
            using Sawtooth = SawtoothLanes<1>;
            const float p = modulatorPhase[k];
            const float p2 = p * p;
            const float out = (p2 - modulatorSquare[k]) * modulatorScale;
            modulatorSquare[k] = p2;
            modulatorPhase[k] = modulatorWrapsOnce ? Sawtooth::wrapOnce (p + modulatorIncrement) : Sawtooth::wrap (p + modulatorIncrement);
            return out;
        }
    };

    [[nodiscard]] Run beginRun() const noexcept
    {
        const auto& carrier = carriers.firstSawtooth();
        const auto& m0 = modulator.firstSawtooth();
        const auto& m1 = modulator.secondSawtooth();
        Run run {};
        run.carriers = carriers.beginRun();
        run.centre = _mm_loadu_ps (centre.data());
        run.deviation = _mm_loadu_ps (deviation.data());
        run.twoOverRate = _mm_set1_ps (2.0f / carrier.getSampleRate());
        run.quarterRate = _mm_set1_ps (0.25f * carrier.getSampleRate());
        run.frequency = _mm_loadu_ps (carrier.getFrequencies().data());
        run.modulatorPhase[0] = m0.getPhases()[0];
        run.modulatorPhase[1] = m1.getPhases()[0];
        run.modulatorSquare[0] = m0.getSquares()[0];
        run.modulatorSquare[1] = m1.getSquares()[0];
        // The modulator's two sawtooths share its one frequency.
        run.modulatorIncrement = m0.getIncrements()[0];
        run.modulatorScale = m0.getScales()[0];
        run.modulatorWrapsOnce = m0.wrapsOnce();
        return run;
    }

    void endRun (const Run& run) noexcept
    {
        carriers.endRun (run.carriers);
        SquareLanes<4>::Values f;
        _mm_storeu_ps (f.data(), run.frequency);
        carriers.setFrequencies (f); // as the last sample left them
        modulator.firstSawtooth().setState ({ run.modulatorPhase[0] }, { run.modulatorSquare[0] });
        modulator.secondSawtooth().setState ({ run.modulatorPhase[1] }, { run.modulatorSquare[1] });
    }
#else
    struct Run
    {
        FmMetalBank* bank;
        float nextSample() noexcept { return bank->nextSample(); }
    };
    [[nodiscard]] Run beginRun() noexcept { return { this }; }
    void endRun (const Run&) noexcept {}
#endif

private:
    friend struct FmMetalBankPair;

    SquareLanes<4> carriers;
    SquareLanes<1> modulator; // the four modulator lanes of the circuit share one frequency, so one lane serves them all
    SquareLanes<4>::Values centre {}; // fc_k = pf · base_k, Hz
    SquareLanes<4>::Values deviation {}; // fc_k · index / 2, Hz per unit of modulator
};
} // namespace quenz::dsp
