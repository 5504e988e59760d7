#pragma once

#include "FilterDesign.h"
#include "FirstOrderFilter.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

namespace qlib::dsp
{
/**
 * Where the seeds of random draws come from. By default every seed is a fresh number from the
 * system's non-deterministic random device, so that no two draws repeat; after fix (seed) the
 * seeds follow a fixed sequence, so that a test can reproduce a draw exactly.
 *
 * Message thread only: the random device may open a file.
 */
class RandomSeeds
{
public:
    /** From now on the seeds follow a fixed sequence that starts from seed. */
    void fix (std::uint32_t seed) noexcept { fixed = seed; }

    /** Back to the random device. */
    void release() noexcept { fixed.reset(); }

    [[nodiscard]] std::uint32_t next()
    {
        if (! fixed.has_value())
        {
            std::random_device device;
            return (std::uint32_t) device();
        }

        // SplitMix64: consecutive states give well-mixed, unrelated seeds, from eight bytes of
        // state (the owner of a seam should not carry a generator's kilobytes for a test).
        auto z = (*fixed += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return (std::uint32_t) ((z ^ (z >> 31)) >> 32);
    }

private:
    std::optional<std::uint64_t> fixed;
};

/**
 * The relative lengths of a feedback network's numLines lines: rᵢ uniform in
 * [(i + 1) / (numLines + 1), (i + 2) / (numLines + 1)), each from a Mersenne Twister of its own
 * seeded from seeds. One band per line keeps the lengths spread over a ratio of about
 * numLines + 1 and never lets two lines coincide, while the randomness keeps them from forming
 * a harmonic series (which would ring).
 */
template <typename T, std::size_t numLines>
[[nodiscard]] std::array<T, numLines> drawRelativeLengths (RandomSeeds& seeds)
{
    std::array<T, numLines> lengths {};
    for (std::size_t i = 0; i < numLines; ++i)
    {
        const auto low = (double) (i + 1) / (double) (numLines + 1);
        const auto high = (double) (i + 2) / (double) (numLines + 1);
        std::mt19937 generator { seeds.next() };
        std::uniform_real_distribution<double> uniform { low, high };

        // Rounding to T may land on either bound's neighbour; the band is kept half-open.
        auto r = (T) uniform (generator);
        while ((double) r < low)
            r = std::nextafter (r, (T) high);
        while ((double) r >= high)
            r = std::nextafter (r, (T) low);
        lengths[i] = r;
    }
    return lengths;
}

/**
 * The feedback configuration of a numLines-line feedback delay network: the feedback matrix and
 * one decay filter per line.
 *
 * - Feedback: the Householder reflection I − (2 / N) 1 1ᵀ, applied in place as
 *   oᵢ ← oᵢ − (2 / N) Σ o. It is orthogonal (it keeps the energy of the line outputs) and mixes
 *   every line into every other at the cost of one sum.
 * - Decay: a first-order shelf per line (FirstOrderCoefficients::shelf) with one gain below and
 *   one above a shared crossover, so each line loses what its length and the decay times ask
 *   for, more above the crossover than below when damped. Equal gains make it a plain gain.
 *
 * The filters are kept as arrays across the lines, so that one sample of all lines runs as a
 * few vector operations.
 */
template <typename T, int numLines>
class DefaultFDNConfig
{
public:
    static constexpr int size = numLines;
    using Frame = std::array<T, (std::size_t) numLines>;

    /** Stores the sample rate the filters are designed for and clears their states. */
    void prepare (T newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        setCrossover (crossover);
        reset();
    }

    [[nodiscard]] T getSampleRate() const noexcept { return sampleRate; }

    /** Clears the filters' states; their settings stay. */
    void reset() noexcept { state.fill (T (0)); }

    /** The frequency (limited to 0.49 fs) between the low and the high decay gains of every line. */
    void setCrossover (T frequency) noexcept
    {
        crossover = frequency;
        crossoverTan = prewarpedTan (frequency, sampleRate);
    }

    [[nodiscard]] T getCrossover() const noexcept { return crossover; }

    /** Line's filter: gain lowGain below the crossover, highGain above it. */
    void setDecayGains (int line, T lowGain, T highGain) noexcept
    {
        const auto c = FirstOrderCoefficients<T>::shelfFromPrewarped (lowGain, highGain, crossoverTan);
        const auto i = (std::size_t) line;
        b0[i] = c.b0;
        b1[i] = c.b1;
        a1[i] = c.a1;
    }

    /** The feedback matrix applied to one sample of every line's output, in place. */
    static void applyFeedback (Frame& outputs) noexcept
    {
        // Summed in pairs of pairs: a shorter chain of dependent additions than one by one.
        T sum = T (0);
        for (std::size_t i = 0; i + 1 < outputs.size(); i += 2)
            sum += outputs[i] + outputs[i + 1];
        if constexpr (numLines % 2 != 0)
            sum += outputs.back();
        const T reflected = sum * (T (2) / (T) numLines);
        for (auto& o : outputs)
            o -= reflected;
    }

    /** Each line's decay filter applied to one sample of that line, in place. */
    void applyDecay (Frame& values) noexcept
    {
        // Transposed direct form II, as FirstOrderFilter: y = b0 x + z; z = b1 x − a1 y.
        for (std::size_t i = 0; i < (std::size_t) numLines; ++i)
        {
            const T x = values[i];
            const T y = b0[i] * x + state[i];
            state[i] = b1[i] * x - a1[i] * y;
            values[i] = y;
        }
    }

private:
    T sampleRate = T (48000);
    T crossover = T (1000);
    T crossoverTan = prewarpedTan (T (1000), T (48000));
    Frame b0 = filled (T (1));
    Frame b1 {};
    Frame a1 {};
    Frame state {}; // each filter's one delayed value

    static constexpr Frame filled (T value) noexcept
    {
        Frame frame {};
        frame.fill (value);
        return frame;
    }
};
} // namespace qlib::dsp
