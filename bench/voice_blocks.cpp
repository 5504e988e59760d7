// Cost per sample of the blocks several voices share: the noise sources, the attack ramp and the
// diode envelope circuit, in 512-sample blocks at 48 kHz.
#include "PerSampleCounters.h"

#include <benchmark/benchmark.h>

#include <dsp/voices/circuits/DiodeEnvelope.h>
#include <dsp/voices/envelopes/AttackRamp.h>
#include <dsp/voices/noise/GaussianNoise.h>
#include <dsp/voices/noise/NormalNoise.h>
#include <dsp/voices/noise/PinkNoise.h>
#include <dsp/voices/noise/WhiteNoise.h>

#include <vector>

namespace
{
constexpr int voiceBlockSize = 512;
constexpr float voiceBlockRate = 48000.0f;


template <typename Source>
void noiseBlock (benchmark::State& state, Source source)
{
    std::vector<float> block (voiceBlockSize);
    for (auto _ : state)
    {
        source.process (block.data(), voiceBlockSize);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, voiceBlockSize);
}

void BM_PinkNoise (benchmark::State& state) { noiseBlock (state, quenz::dsp::PinkNoise {}); }
void BM_GaussianNoise (benchmark::State& state) { noiseBlock (state, quenz::dsp::GaussianNoise { 19088161u }); }
void BM_WhiteNoise (benchmark::State& state) { noiseBlock (state, quenz::dsp::WhiteNoise { 305210182u }); }
void BM_NormalNoise (benchmark::State& state) { noiseBlock (state, quenz::dsp::NormalNoise {}); }
BENCHMARK (BM_PinkNoise);
BENCHMARK (BM_GaussianNoise);
BENCHMARK (BM_WhiteNoise);
BENCHMARK (BM_NormalNoise);

void BM_AttackRamp (benchmark::State& state)
{
    // A 25 ms ramp restarted every block: every sample is on the rising part.
    quenz::dsp::AttackRamp ramp;
    ramp.setSampleRate (voiceBlockRate);
    ramp.setLengthMs (25.0f);
    std::vector<float> block (voiceBlockSize);
    for (auto _ : state)
    {
        ramp.process (block.data(), voiceBlockSize, true);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, voiceBlockSize);
}
BENCHMARK (BM_AttackRamp);

void BM_DiodeEnvelope (benchmark::State& state)
{
    // The cowbell's default capacitance, a 1 ms pulse at the start of every block: both the
    // charging (diode conducting) and the discharge (diode blocking) are timed.
    quenz::dsp::DiodeEnvelopeWDF circuit;
    circuit.prepare (voiceBlockRate);
    circuit.setCapacitance (2.14e-6f);

    std::vector<float> trigger (voiceBlockSize, 0.0f), block (voiceBlockSize);
    for (int n = 0; n < 48; ++n)
        trigger[(std::size_t) n] = 1.0f;

    for (auto _ : state)
    {
        block = trigger;
        circuit.process (block.data(), voiceBlockSize);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    quenz::bench::countPerSample (state, voiceBlockSize);
}
BENCHMARK (BM_DiodeEnvelope);
} // namespace
