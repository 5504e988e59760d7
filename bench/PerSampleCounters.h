#pragma once

#include <benchmark/benchmark.h>

namespace quenz::bench
{
/**
 * Reports a benchmark whose every iteration is one block of blockSize samples as time_per_sample:
 * seconds of processing per output sample, printed with its SI prefix ("2.5n" is 2.5 ns). At
 * 48 kHz, 20.8 us per sample is real time: a voice at 2 ns per sample runs 10000 times faster.
 */
inline void reportPerSample (benchmark::State& state, int blockSize)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/**
 * Reports a benchmark whose every iteration is one block of blockSize samples as items (samples)
 * per second and as per_sample: seconds of processing per sample, shown with its SI prefix
 * (for example 2.1ns).
 */
inline void countPerSample (benchmark::State& state, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace quenz::bench
