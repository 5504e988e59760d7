// Cost per sample of the two recurring circuits: the kick pulse shaper, and the bridged-T
// resonator retuned every sample as kick b does (four element values, one scattering
// recalculation and one tree evaluation per sample).

#include "PerSampleCounters.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <dsp/voices/circuits/BridgedTResonator.h>
#include <dsp/voices/circuits/PulseShaper.h>
#include <vector>

namespace
{
// Block length of every benchmark here; countPerSample turns the time per iteration into time per
// sample by dividing by it.
constexpr int wdfBlockSize = 512;


void BM_KickPulseShaper (benchmark::State& state)
{
    quenz::dsp::KickPulseShaper shaper;
    shaper.prepare (48000.0f);
    shaper.setCutoff (1800.0f);

    std::vector<float> trigger (wdfBlockSize, 0.0f);
    std::vector<float> block (wdfBlockSize);
    // A 48-sample pulse, 1 ms at 48 kHz, opens each block; the remaining 464 samples stay zero.
    for (int n = 0; n < 48; ++n)
        trigger[static_cast<std::size_t> (n)] = 1.0f;

    for (auto _ : state)
    {
        // Process works in place, so the trigger is copied back first; otherwise each iteration
        // would feed in the previous output.
        block = trigger;
        shaper.process (block.data(), wdfBlockSize);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, wdfBlockSize);
}
BENCHMARK (BM_KickPulseShaper);

void BM_BridgedTResonatorPerSampleRetune (benchmark::State& state)
{
    quenz::dsp::KickResonatorWDF resonator;
    resonator.prepare (48000.0f);

    // The capacitance is 1 / (pitch · ω · √(rfb · rg)): pitch 1 gives about 1.09e-8 F, and pitch 9
    // about 1.21e-9 F.
    constexpr float rfb = 1.0e6f, rg = 53800.0f;
    const float omega = 2.0f * 3.14159265f * 63.0f;
    const float s = std::sqrt (rfb * rg);
    std::vector<float> pitch (wdfBlockSize), excitation (wdfBlockSize, 0.0f), out (wdfBlockSize);
    // The pitch starts at 9 and decays toward 1 with a 400-sample time constant, reaching about
    // 3.23 at sample 511.
    for (int n = 0; n < wdfBlockSize; ++n)
        pitch[static_cast<std::size_t> (n)] = 1.0f + 8.0f * std::exp (-static_cast<float> (n) / 400.0f);
    for (int n = 0; n < 48; ++n)
        excitation[static_cast<std::size_t> (n)] = 0.5f;

    for (auto _ : state)
    {
        for (int n = 0; n < wdfBlockSize; ++n)
        {
            const auto i = static_cast<std::size_t> (n);
            // New element values come in before each sample, so every processSample runs on
            // freshly recalculated scattering.
            resonator.setComponentValues (rfb, rg, 1.0f / (pitch[i] * omega * s));
            out[i] = resonator.processSample (excitation[i]);
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, wdfBlockSize);
}
BENCHMARK (BM_BridgedTResonatorPerSampleRetune);

void BM_BridgedTResonatorFixed (benchmark::State& state)
{
    quenz::dsp::KickResonatorWDF resonator;
    resonator.prepare (48000.0f);
    // The capacitance is 1.0e-8 F, near the retuned case's value at pitch 1, and is set once.
    // Comparing the two benchmarks shows the cost of retuning.
    resonator.setComponentValues (1.0e6f, 53800.0f, 1.0e-8f);
    std::vector<float> out (wdfBlockSize);

    for (auto _ : state)
    {
        for (int n = 0; n < wdfBlockSize; ++n)
            out[static_cast<std::size_t> (n)] = resonator.processSample (n < 48 ? 0.5f : 0.0f);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, wdfBlockSize);
}
BENCHMARK (BM_BridgedTResonatorFixed);
} // namespace
