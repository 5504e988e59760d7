#pragma once

#include <benchmark/benchmark.h>

namespace quenz::bench
{
/**
 * Reports a benchmark whose every iteration is one block of blockSize samples per sample:
 * time_per_sample (seconds per output sample, printed with its SI prefix, so "2.5n" is 2.5 ns)
 * and real_time_factor (seconds of audio processed per second of processing).
 */
inline void reportPerSample (benchmark::State& state, int blockSize, double sampleRate)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["real_time_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace quenz::bench
