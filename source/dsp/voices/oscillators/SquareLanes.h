#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define QUENZ_SQUARE_LANES_SSE2 1
#else
#define QUENZ_SQUARE_LANES_SSE2 0
#endif

namespace quenz::dsp
{
/**
 * Band-limited sawtooth waves in lanes that step together (four to a SIMD register): each lane
 * differentiates a parabola, out = (φ² − z) σ with z the previous step's φ², φ running from −1
 * to 1 at Δ = 2 f / fs per sample and σ = fs / (4 f). The difference of successive parabola
 * values is a sawtooth of amplitude 1 whose jump is smeared over one sample, which keeps most of
 * the aliasing of a naive sawtooth out of the metal banks.
 *
 * The phase comes back into [−1, 1) for any increment, φ − 2 floor ((φ + 1) / 2), not by one
 * subtraction: frequency-modulated carriers can ask for more than the Nyquist frequency, and a
 * single subtraction would then let the phase run away (and lose its precision as it grows).
 * For increments below 2 this is the usual single wrap.
 *
 * While every increment lies in [0, 2) (frequencies from 0 up to, not including, the sample
 * rate) the step takes a shorter form of the same wrap, φ + Δ + 1 ≥ 2 ? φ + Δ − 2 : φ + Δ, which
 * gives the same value for every phase in [−1, 3): the phase is one long chain through the
 * samples, and the short form shortens it.
 *
 * A lane's output uses the phase before its step; a phase reset sets z = φ², so the first sample
 * after a reset is 0.
 */
template <std::size_t Lanes>
class SawtoothLanes
{
public:
    static constexpr std::size_t numLanes = Lanes;
    using Values = std::array<float, Lanes>;

    /** Stores the sample rate and recomputes the increments of the stored frequencies. */
    void prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        setFrequencies (frequency);
    }

    /** Every lane restarts at the given phase in [−1, 1). */
    void resetPhases (float startPhase) noexcept
    {
        phase.fill (startPhase);
        squared.fill (startPhase * startPhase);
    }

    /** f in Hz per lane; f = 0 holds the output at 0. */
    void setFrequencies (const Values& newFrequencies) noexcept
    {
        frequency = newFrequencies;
        const float twoOverRate = 2.0f / sampleRate;
        const float quarterRate = 0.25f * sampleRate;
#if QUENZ_SQUARE_LANES_SSE2
        if constexpr (Lanes == 4)
        {
            // The same arithmetic four lanes at a time: the frequency-modulated carriers set it
            // every sample.
            const __m128 f = _mm_load_ps (frequency.data());
            const __m128 inc = _mm_mul_ps (f, _mm_set1_ps (twoOverRate));
            _mm_store_ps (increment.data(), inc);
            const __m128 zero = _mm_cmpeq_ps (f, _mm_setzero_ps());
            _mm_store_ps (scale.data(), _mm_andnot_ps (zero, _mm_div_ps (_mm_set1_ps (quarterRate), f)));
            const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (inc, _mm_setzero_ps()), _mm_cmplt_ps (inc, _mm_set1_ps (2.0f)));
            singleWraps = _mm_movemask_ps (inRange) == 0xf;
            return;
        }
#endif
        singleWraps = true;
        for (std::size_t i = 0; i < Lanes; ++i)
        {
            increment[i] = frequency[i] * twoOverRate;
            scale[i] = frequency[i] == 0.0f ? 0.0f : quarterRate / frequency[i];
            singleWraps = singleWraps && increment[i] >= 0.0f && increment[i] < 2.0f;
        }
    }

    /** One step of every lane: out[i] is lane i's sample. */
    void step (Values& out) noexcept
    {
#if QUENZ_SQUARE_LANES_SSE2
        if constexpr (Lanes == 4)
        {
            const __m128 p = _mm_load_ps (phase.data());
            const __m128 p2 = _mm_mul_ps (p, p);
            _mm_storeu_ps (out.data(), _mm_mul_ps (_mm_sub_ps (p2, _mm_load_ps (squared.data())), _mm_load_ps (scale.data())));
            _mm_store_ps (squared.data(), p2);
            const __m128 advanced = _mm_add_ps (p, _mm_load_ps (increment.data()));
            _mm_store_ps (phase.data(), singleWraps ? wrapOnce4 (advanced) : wrap4 (advanced));
            return;
        }
#endif
        for (std::size_t i = 0; i < Lanes; ++i)
        {
            const float p = phase[i];
            const float p2 = p * p;
            out[i] = (p2 - squared[i]) * scale[i];
            squared[i] = p2;
            phase[i] = singleWraps ? wrapOnce (p + increment[i]) : wrap (p + increment[i]);
        }
    }

    [[nodiscard]] const Values& getPhases() const noexcept { return phase; }
    [[nodiscard]] const Values& getFrequencies() const noexcept { return frequency; }
    [[nodiscard]] float getSampleRate() const noexcept { return sampleRate; }

    // For a run of steps with the lanes in registers (SawtoothRun): what a step reads, and the
    // phases and squares it leaves, handed back with setState.
    [[nodiscard]] const Values& getSquares() const noexcept { return squared; }
    [[nodiscard]] const Values& getIncrements() const noexcept { return increment; }
    [[nodiscard]] const Values& getScales() const noexcept { return scale; }
    [[nodiscard]] bool wrapsOnce() const noexcept { return singleWraps; }
    void setState (const Values& newPhase, const Values& newSquared) noexcept
    {
        phase = newPhase;
        squared = newSquared;
    }

    /** φ − 2 floor ((φ + 1) / 2), then one correction each way for the rounding of φ + 1. */
    static float wrap (float p) noexcept
    {
        const float half = (p + 1.0f) * 0.5f;
        float whole = (float) (int) half; // truncation; floor below
        whole = whole > half ? whole - 1.0f : whole;
        p -= 2.0f * whole;
        p = p < -1.0f ? p + 2.0f : p;
        return p >= 1.0f ? p - 2.0f : p;
    }

    /** wrap for a phase in [−1, 3), as a phase in [−1, 1) advanced by an increment in [0, 2)
        arrives: the same value in four operations. */
    static float wrapOnce (float p) noexcept { return p + 1.0f >= 2.0f ? p - 2.0f : p; }

#if QUENZ_SQUARE_LANES_SSE2
    /** wrapOnce on four lanes. */
    static __m128 wrapOnce4 (__m128 p) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 over = _mm_cmpge_ps (_mm_add_ps (p, _mm_set1_ps (1.0f)), two);
        return _mm_sub_ps (p, _mm_and_ps (over, two));
    }

    /** wrap on four lanes, step for step the same operations. */
    static __m128 wrap4 (__m128 p) noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 half = _mm_mul_ps (_mm_add_ps (p, one), _mm_set1_ps (0.5f));
        __m128 whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (half));
        whole = _mm_sub_ps (whole, _mm_and_ps (_mm_cmpgt_ps (whole, half), one));
        p = _mm_sub_ps (p, _mm_mul_ps (two, whole));
        p = _mm_add_ps (p, _mm_and_ps (_mm_cmplt_ps (p, _mm_set1_ps (-1.0f)), two));
        return _mm_sub_ps (p, _mm_and_ps (_mm_cmpge_ps (p, one), two));
    }
#endif

private:
    alignas (16) Values squared {}; // z: the previous step's φ²
    alignas (16) Values phase {}; // φ in [−1, 1)
    alignas (16) Values increment {}; // Δ = 2 f / fs
    alignas (16) Values scale {}; // σ = fs / (4 f), 0 at f = 0
    alignas (16) Values frequency {}; // Hz
    float sampleRate = 44100.0f;
    bool singleWraps = true; // every increment in [0, 2): the short wrap serves
};

#if QUENZ_SQUARE_LANES_SSE2
/**
 * Four sawtooth lanes in registers for a run of steps (SquareLanes<4>::Run): SawtoothLanes<4>'s
 * step, operation for operation. storeInto hands the phases and squares back.
 */
struct SawtoothRun
{
    __m128 phase, squared, increment, scale;
    bool wrapsOnce;

    [[nodiscard]] static SawtoothRun of (const SawtoothLanes<4>& lanes) noexcept
    {
        return { _mm_loadu_ps (lanes.getPhases().data()), _mm_loadu_ps (lanes.getSquares().data()), _mm_loadu_ps (lanes.getIncrements().data()), _mm_loadu_ps (lanes.getScales().data()), lanes.wrapsOnce() };
    }

    void storeInto (SawtoothLanes<4>& lanes) const noexcept
    {
        SawtoothLanes<4>::Values p, z;
        _mm_storeu_ps (p.data(), phase);
        _mm_storeu_ps (z.data(), squared);
        lanes.setState (p, z);
    }

    /** One step of the four lanes: their samples. */
    __m128 step() noexcept
    {
        const __m128 p2 = _mm_mul_ps (phase, phase);
        const __m128 out = _mm_mul_ps (_mm_sub_ps (p2, squared), scale);
        squared = p2;
        const __m128 advanced = _mm_add_ps (phase, increment);
        phase = wrapsOnce ? SawtoothLanes<4>::wrapOnce4 (advanced) : SawtoothLanes<4>::wrap4 (advanced);
        return out;
    }
};
#endif

/**
 * Band-limited square waves in lanes: each square is the second sawtooth minus the first, the
 * two half a period apart (the first starts at φ = −1, the second at φ = 0), so it swings
 * between −1 and 1 and starts from 0.
 */
template <std::size_t Lanes>
class SquareLanes
{
public:
    static constexpr std::size_t numLanes = Lanes;
    using Values = typename SawtoothLanes<Lanes>::Values;

    void prepare (float sampleRate) noexcept
    {
        first.prepare (sampleRate);
        second.prepare (sampleRate);
    }

    void resetPhases() noexcept
    {
        first.resetPhases (-1.0f);
        second.resetPhases (0.0f);
    }

    void setFrequencies (const Values& frequencies) noexcept
    {
        first.setFrequencies (frequencies);
        second.setFrequencies (frequencies);
    }

    /** Every lane at one frequency. */
    void setFrequency (float frequency) noexcept
    {
        Values f;
        f.fill (frequency);
        setFrequencies (f);
    }

    /** One step of every lane: out[i] is lane i's square sample. */
    void step (Values& out) noexcept
    {
        Values a, b;
        first.step (a);
        second.step (b);
        for (std::size_t i = 0; i < Lanes; ++i)
            out[i] = b[i] - a[i];
    }

    /** The sum over the lanes of one step. */
    float stepSum() noexcept
    {
        Values v;
        step (v);
        float sum = 0.0f;
        for (const auto x : v)
            sum += x;
        return sum;
    }

    /** Writes n samples of lane 0's square (for a single oscillator). */
    void render (float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            Values v;
            step (v);
            out[i] = v[0];
        }
    }

#if QUENZ_SQUARE_LANES_SSE2
    /**
     * Four lanes in registers for a run of steps (beginRun, then endRun): step's arithmetic,
     * operation for operation, without the lanes' stores and loads at every step.
     */
    struct Run
    {
        SawtoothRun first, second;

        /** One step of every lane: the four squares. */
        __m128 step() noexcept
        {
            const __m128 a = first.step();
            return _mm_sub_ps (second.step(), a);
        }

        void step (Values& out) noexcept { _mm_storeu_ps (out.data(), step()); }

        /** New increments and scales for both sawtooths, as setFrequencies works them out. */
        void retune (__m128 increment, __m128 scale, bool wrapsOnce) noexcept
        {
            first.increment = second.increment = increment;
            first.scale = second.scale = scale;
            first.wrapsOnce = second.wrapsOnce = wrapsOnce;
        }
    };

    [[nodiscard]] Run beginRun() const noexcept
        requires (Lanes == 4)
    {
        return { SawtoothRun::of (first), SawtoothRun::of (second) };
    }

    void endRun (const Run& run) noexcept
    {
        run.first.storeInto (first);
        run.second.storeInto (second);
    }
#else
    struct Run
    {
        SquareLanes* lanes;
        void step (Values& out) noexcept { lanes->step (out); }
    };

    [[nodiscard]] Run beginRun() noexcept { return { this }; }
    void endRun (const Run&) noexcept {}
#endif

    [[nodiscard]] const SawtoothLanes<Lanes>& firstSawtooth() const noexcept
    {
        return first;
    }
    [[nodiscard]] const SawtoothLanes<Lanes>& secondSawtooth() const noexcept { return second; }
    [[nodiscard]] SawtoothLanes<Lanes>& firstSawtooth() noexcept { return first; }
    [[nodiscard]] SawtoothLanes<Lanes>& secondSawtooth() noexcept { return second; }
    [[nodiscard]] const Values& getFrequencies() const noexcept { return first.getFrequencies(); }

private:
    SawtoothLanes<Lanes> first; // reset to φ = −1
    SawtoothLanes<Lanes> second; // reset to φ = 0, half a period on
};
} // namespace quenz::dsp
