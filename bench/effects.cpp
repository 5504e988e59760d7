// Effect chains on their own, as their owners run them, at 48 kHz with denormals flushed as on
// the audio thread: each chain placed in an object arena on its parameter blocks and driven
// through the effect interface with a scratch arena sized from its own report. The chains that
// exist are measured (the main bus's and an auxiliary bus's); a voice chain slots in as one more
// registration over its parameter blocks. The counter time_per_sample is the processing time per
// sample of the block (every channel of it), including the copy of fresh input into the block
// (about 0.05 ns per sample and channel).
//
// state: 0 active (a noise block through the chain), 1 idle (what the owner calls instead of
// process while it has nothing to play: idleRefresh for a voice's chain, reset for a bus that no
// voice fed).
#include "PerSampleCounters.h"

#include <dsp/effects/SaturationEffect.h>
#include <dsp/effects/TransistorDriveEffect.h>
#include <processor/Mixer.h>
#include <processor/ParamsState.h>

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

enum class ChainState
{
    active,
    idle,
};

/** What the owner does in a block without sound. */
enum class IdleCall
{
    idleRefresh, // voices
    reset, // the mixer's auxiliary buses
};

/** Runs a chain built by make (from an object arena) over blocks of numChannels channels. */
template <typename Chain, typename Make>
void runChain (benchmark::State& state, int numChannels, IdleCall idleCall, Make&& make)
{
    const auto blockSize = (int) state.range (0);
    const auto mode = (ChainState) state.range (1);

    qlib::core::ArenaAllocator objects { Chain::placedEffectBytes };
    std::unique_ptr<Chain> chain { make (objects) };
    qlib::core::ArenaAllocator scratch { (std::size_t) chain->prepare (sampleRate, blockSize) + 64 };

    // Noise at about -12 dBFS, copied in before every block so that no effect works on its own
    // output block after block.
    juce::Random random { 1 };
    juce::AudioBuffer<float> source (numChannels, blockSize), work (numChannels, blockSize);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < blockSize; ++n)
            source.setSample (ch, n, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    const qlib::dsp::BufferView<float> block { work.getArrayOfWritePointers(), numChannels, blockSize };

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        if (mode == ChainState::active)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                work.copyFrom (ch, 0, source, ch, 0, blockSize);
            scratch.clear();
            chain->process (block, scratch);
        }
        else if (idleCall == IdleCall::idleRefresh)
        {
            chain->idleRefresh();
        }
        else
        {
            chain->reset();
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    quenz::bench::reportPerSample (state, blockSize);
}

/** The parameter tree the chains read, built once: it is large and the chains only read it. */
quenz::state::ParamsState& parameters()
{
    static quenz::state::ParamsState params;
    return params;
}

void mainBusChain (benchmark::State& state)
{
    auto& master = parameters().mixer.masterEffects;
    runChain<quenz::dsp::Mixer::MainChain> (state, 2, IdleCall::reset, [&] (qlib::core::ArenaAllocator& objects) {
        return new quenz::dsp::Mixer::MainChain { objects, master.filter, master.limiter, master.clipper };
    });
}

void auxiliaryBusChain (benchmark::State& state)
{
    auto& mixer = parameters().mixer;
    runChain<quenz::dsp::Mixer::AuxChain> (state, 2, IdleCall::reset, [&] (qlib::core::ArenaAllocator& objects) {
        return new quenz::dsp::Mixer::AuxChain { objects, *mixer.auxLimiterParams, *mixer.auxClipperParams };
    });
}

void registerStates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 256, 512 }, { 0, 1 } });
}

BENCHMARK (mainBusChain)->Apply (registerStates);
BENCHMARK (auxiliaryBusChain)->Apply (registerStates);
} // namespace

//==============================================================================
// Voice effects one at a time, on the parameter blocks of the voices that carry them, over noise at
// about -12 dBFS. state: 0 active (the amount given), 1 off (amount 0, after the effect has faded
// itself out or switched off: what a voice pays for an effect it does not use).

enum class EffectState
{
    active,
    off,
};

template <typename Effect, typename Block>
void runEffect (benchmark::State& state, Block& block, qlib::params::FloatParameter& amount, float activeAmount)
{
    const auto blockSize = (int) state.range (0);
    const auto mode = (EffectState) state.range (1);
    amount.setPlainValueExact (mode == EffectState::active ? activeAmount : 0.0f);

    Effect effect { block };
    qlib::core::ArenaAllocator scratch { (std::size_t) effect.prepare (sampleRate, blockSize) + 64 };

    juce::Random random { 1 };
    std::vector<float> source ((std::size_t) blockSize), work ((std::size_t) blockSize);
    for (auto& x : source)
        x = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    const qlib::dsp::BufferView<float> view { work.data(), blockSize };

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        std::copy (source.begin(), source.end(), work.begin());
        scratch.clear();
        effect.process (view, scratch);
        benchmark::DoNotOptimize (work.data());
    }
    quenz::bench::reportPerSample (state, blockSize);
}

void registerEffectStates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
}

/** Kick a's saturation at its default amount (0.2). */
void saturation (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.saturation;
    runEffect<quenz::dsp::SaturationEffect> (state, block, *block.saturation, 0.2f);
}

BENCHMARK (saturation)->Apply (registerEffectStates);

/** Tom low's transistor drive at amount 0.5. */
void transistorDrive (benchmark::State& state)
{
    auto& block = parameters().drumVoices.tomLow.chainParams.transistorDrive;
    runEffect<quenz::dsp::TransistorDriveEffect> (state, block, *block.amount, 0.5f);
}

BENCHMARK (transistorDrive)->Apply (registerEffectStates);
