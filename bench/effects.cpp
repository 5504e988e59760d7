// Effect chains and single effects on their own, as their owners run them, at 48 kHz with
// denormals flushed as on the audio thread: each chain placed in an object arena on its parameter
// blocks and driven through the effect interface with a scratch arena sized from its own report.
// The bus chains (the main bus's and an auxiliary bus's) and the five voice chains are measured. The counter time_per_sample is the
// processing time per sample of the block (every channel of it), including the copy of fresh
// input into the block (about 0.05 ns per sample and channel).
//
// Chains, state: 0 active (a noise block through the chain; the main bus chain at the default
// settings, where its filter is open, and mainBusChainAllWorking with the filter on), 1 idle
// (what the owner calls instead of process while it has nothing to play: idleRefresh for a
// voice's chain, reset for a bus that no voice fed).
#include "PerSampleCounters.h"

#include <dsp/common/CPU_Features.h>
#include <dsp/effects/CompressorEffect.h>
#include <dsp/effects/CymbalEQEffect.h>
#include <dsp/effects/DisperserEffect.h>
#include <dsp/effects/ExciterEffect.h>
#include <dsp/effects/FilterEffect.h>
#include <dsp/effects/MasterClipper.h>
#include <dsp/effects/MasterLimiterEffect.h>
#include <dsp/effects/ReverbSend.h>
#include <dsp/effects/RingModEffect.h>
#include <dsp/effects/SaturationEffect.h>
#include <dsp/effects/SendEffectsRack.h>
#include <dsp/effects/SubharmonicsEffect.h>
#include <dsp/effects/TiltEQEffect.h>
#include <dsp/effects/TransientShaperEffect.h>
#include <dsp/effects/TransistorDriveEffect.h>
#include <dsp/effects/VoiceChains.h>
#include <dsp/effects/VoiceSend.h>
#include <processor/Mixer.h>
#include <state/ParamsState.h>

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
constexpr double effectBenchRate = 48000.0;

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
    qlib::core::ArenaAllocator scratch { (std::size_t) chain->prepare (effectBenchRate, blockSize) + 64 };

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

/**
 * The parameter tree the effects read, built once (it is large), with every parameter back at
 * its default whenever a benchmark takes it: each benchmark measures the settings it sets up
 * itself, whatever ran before it, so neither a filter nor the order of the benchmarks changes a
 * figure.
 */
quenz::state::ParamsState& parameters()
{
    static quenz::state::ParamsState params;
    params.doForAllParameters ([] (juce::RangedAudioParameter& parameter, std::size_t) { parameter.setValue (parameter.getDefaultValue()); });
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

/** The main bus chain with every effect working: the filter's halves on, the limiter driven. */
void mainBusChainAllWorking (benchmark::State& state)
{
    quenz::dsp::MasterEffectsParams master;
    master.filter.lpfFreqHz->setPlainValueExact (8000.0f);
    master.filter.hpfFreqHz->setPlainValueExact (40.0f);
    master.limiter.drive->setPlainValueExact (6.0f);
    runChain<quenz::dsp::Mixer::MainChain> (state, 2, IdleCall::reset, [&] (qlib::core::ArenaAllocator& objects) {
        return new quenz::dsp::Mixer::MainChain { objects, master.filter, master.limiter, master.clipper };
    });
}

void registerStates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 256, 512 }, { 0, 1 } });
}

BENCHMARK (mainBusChainAllWorking)->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 512 }, { 0 } });

BENCHMARK (mainBusChain)->Apply (registerStates);
BENCHMARK (auxiliaryBusChain)->Apply (registerStates);

// Single voice effects, each on a voice's parameter block, on one channel (voice chains are mono).
// state: 0 active at the voice's defaults (or, where the defaults leave the effect neutral, at
// the setting named), 1 at the effect's off or neutral setting, which should cost next to nothing.

/** Sets each parameter to its default in the active state, to its given value in the off state. */
struct OffSetting
{
    quenz::FloatParameterBase* parameter;
    float offValue;
};

void applyState (ChainState mode, std::initializer_list<OffSetting> settings)
{
    for (const auto& [parameter, offValue] : settings)
        parameter->setPlainValueExact (mode == ChainState::active ? parameter->getDefaultPlainValue() : offValue);
}

/** Runs one effect, built by make, over mono noise blocks; both states process every block. */
template <typename Make>
void runVoiceEffect (benchmark::State& state, Make&& make)
{
    const auto blockSize = (int) state.range (0);
    auto effect = make();
    qlib::core::ArenaAllocator scratch { (std::size_t) effect->prepare (effectBenchRate, blockSize) + 64 };

    juce::Random random { 1 };
    std::vector<float> source ((std::size_t) blockSize), work ((std::size_t) blockSize);
    for (auto& x : source)
        x = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    float* channels[] { work.data() };
    const qlib::dsp::BufferView<float> block { channels, 1, blockSize };

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        std::copy (source.begin(), source.end(), work.begin());
        scratch.clear();
        effect->process (block, scratch);
        benchmark::DoNotOptimize (work.data());
    }
    quenz::bench::reportPerSample (state, blockSize);
}

void registerEffectStates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
}

void exciter (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.exciter;
    applyState ((ChainState) state.range (1), { { block.mix.get(), 0.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::ExciterEffect> (block); });
}

void transientShaper (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.transientShaper;
    applyState ((ChainState) state.range (1), { { block.trans.get(), 0.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::TransientShaperEffect> (block); });
}

/** Every voice's tilt defaults to 0 or near it; active is the hat op's 0.25 at 6 dB. */
void tiltEQ (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.tilt;
    block.tilt->setPlainValueExact ((ChainState) state.range (1) == ChainState::active ? 0.25f : 0.0f);
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::TiltEQEffect> (block); });
}

/** Snare a's compressor; off is ratio 1 (the amount alone changes the threshold, not the sound). */
void compressor (benchmark::State& state)
{
    auto& block = parameters().drumVoices.snareA.chainParams.compressor;
    applyState ((ChainState) state.range (1), { { block.ratio.get(), 1.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::CompressorEffect> (block); });
}

void subharmonics (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.subharmonics;
    applyState ((ChainState) state.range (1), { { block.amount.get(), 0.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::SubharmonicsEffect> (block); });
}

/**
 * Snare a's disperser at dispersion 0.5 (every voice starts without dispersion); off is 0. The
 * third argument is the kernel: 0 four lanes (W = 4), 1 eight lanes on four-lane registers, 2
 * eight lanes on AVX (where the CPU has it; else the same as 1).
 */
void disperser (benchmark::State& state)
{
    // Held as the processor holds it, so building an effect does not log the CPU features again.
    static const auto cpuFeatures = quenz::CPU_Features::get_shared_instance();
    auto& block = parameters().drumVoices.snareA.chainParams.disperser;
    block.dispersion->setPlainValueExact ((ChainState) state.range (1) == ChainState::active ? 0.5f : 0.0f);
    const auto kernel = (quenz::dsp::DisperserEffect::Kernel) state.range (2);
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::DisperserEffect> (block, kernel); });
}

/** Hat a's ring modulator at mix 0.5 (every voice starts without it); off is 0. */
void ringMod (benchmark::State& state)
{
    auto& block = parameters().drumVoices.hatA.chainParams.ringMod;
    block.ringMod->setPlainValueExact ((ChainState) state.range (1) == ChainState::active ? 0.5f : 0.0f);
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::RingModEffect> (block); });
}

/** The crash's cymbal EQ at its defaults (shape 0.1: all three bands on); off is shape 0. */
void cymbalEQ (benchmark::State& state)
{
    auto& block = parameters().drumVoices.crash.chainParams.cymbalEQ;
    applyState ((ChainState) state.range (1), { { block.amount.get(), 0.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::CymbalEQEffect> (block); });
}

BENCHMARK (disperser)->ArgNames ({ "block", "state", "kernel" })->ArgsProduct ({ { 64, 512 }, { 0, 1 }, { 0, 1, 2 } });
BENCHMARK (ringMod)->Apply (registerEffectStates);
BENCHMARK (cymbalEQ)->Apply (registerEffectStates);
BENCHMARK (subharmonics)->Apply (registerEffectStates);
BENCHMARK (exciter)->Apply (registerEffectStates);
BENCHMARK (tiltEQ)->Apply (registerEffectStates);
BENCHMARK (compressor)->Apply (registerEffectStates);
BENCHMARK (transientShaper)->Apply (registerEffectStates);

// The bus effects, each on the master parameters, on two channels. state: 0 active (settings at
// which every stage works: the filter's halves on and held still, the limiter limiting with its
// side-chain high-pass on, the clipper clipping), 1 at its off position where it has one (the
// filter with both halves at their ends), else its idle call (reset, for a bus no voice fed), 2
// the filter while its cutoffs glide (coefficients per sample).

enum class EffectState
{
    active,
    off, // the off position, or the idle call where the effect has none
    gliding,
};

/**
 * One bus effect on stereo noise peaking near +6 dBFS. beforeBlock runs before every block (a
 * glide sets its parameters there); an effect without an off position is reset instead of
 * processed in the off state.
 */
void runEffect (benchmark::State& state, quenz::dsp::VoiceEffect& effect, bool hasOffPosition, const std::function<void (int)>& beforeBlock = {})
{
    const auto blockSize = (int) state.range (0);
    const auto mode = (EffectState) state.range (1);
    qlib::core::ArenaAllocator scratch { (std::size_t) effect.prepare (effectBenchRate, blockSize) + 64 };

    juce::Random random { 1 };
    juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < blockSize; ++n)
            source.setSample (ch, n, 2.0f * random.nextFloat() - 1.0f);
    const qlib::dsp::BufferView<float> block { work.getArrayOfWritePointers(), 2, blockSize };

    int iteration = 0;
    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        if (mode == EffectState::off && ! hasOffPosition)
        {
            effect.reset();
        }
        else
        {
            if (beforeBlock)
                beforeBlock (iteration++);
            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, source, ch, 0, blockSize);
            scratch.clear();
            effect.process (block, scratch);
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    quenz::bench::reportPerSample (state, blockSize);
}

void filterEffect (benchmark::State& state)
{
    quenz::dsp::MasterEffectsParams params;
    auto& filter = params.filter;
    const auto mode = (EffectState) state.range (1);
    if (mode != EffectState::off)
    {
        filter.lpfFreqHz->setPlainValueExact (3000.0f);
        filter.hpfFreqHz->setPlainValueExact (100.0f);
    }
    quenz::dsp::FilterEffect effect { filter };
    // Gliding: a new cutoff every block keeps both halves ramping.
    const auto glide = [&] (int iteration) {
        filter.lpfFreqHz->setPlainValueExact (iteration % 2 == 0 ? 2000.0f : 3000.0f);
        filter.hpfFreqHz->setPlainValueExact (iteration % 2 == 0 ? 100.0f : 150.0f);
    };
    runEffect (state, effect, true, mode == EffectState::gliding ? std::function<void (int)> { glide } : std::function<void (int)> {});
}

void limiterEffect (benchmark::State& state)
{
    quenz::dsp::MasterEffectsParams params;
    params.limiter.drive->setPlainValueExact (6.0f);
    quenz::dsp::MasterLimiterEffect effect { params.limiter };
    runEffect (state, effect, false);
}

void clipperEffect (benchmark::State& state)
{
    quenz::dsp::MasterEffectsParams params;
    params.clipper.gain->setPlainValueExact (6.0f);
    quenz::dsp::MasterClipper effect { params.clipper };
    runEffect (state, effect, false);
}

void registerBusEffectStates (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "state" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
}

BENCHMARK (filterEffect)->Apply (registerBusEffectStates)->Args ({ 64, 2 })->Args ({ 512, 2 });
BENCHMARK (limiterEffect)->Apply (registerBusEffectStates);
BENCHMARK (clipperEffect)->Apply (registerBusEffectStates);
} // namespace

namespace
{
/** Kick a's saturation at its default amount (0.2). */
void saturation (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.saturation;
    applyState ((ChainState) state.range (1), { { block.saturation.get(), 0.0f } });
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::SaturationEffect> (block); });
}

/** Tom low's transistor drive at amount 0.5. */
void transistorDrive (benchmark::State& state)
{
    auto& block = parameters().drumVoices.tomLow.chainParams.transistorDrive;
    block.amount->setPlainValueExact ((ChainState) state.range (1) == ChainState::active ? 0.5f : 0.0f);
    runVoiceEffect (state, [&] { return std::make_unique<quenz::dsp::TransistorDriveEffect> (block); });
}

BENCHMARK (saturation)->Apply (registerEffectStates);
BENCHMARK (transistorDrive)->Apply (registerEffectStates);

/**
 * What an idle voice's saturation costs once its bias has moved: its refresh takes the new
 * settings and leaves their rest to be found when the voice next sounds. Kick a's saturation at
 * 48 kHz, prepared for blocks of 512, its bias moving between two values before each refresh.
 */
void saturationIdleRefreshAfterABiasChange (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.saturation;
    quenz::dsp::SaturationEffect effect { block };
    effect.prepare (48000.0, 512);
    int iteration = 0;
    for (auto _ : state)
    {
        block.bias->setValue (++iteration % 2 == 0 ? 0.25f : 0.75f);
        effect.idleRefresh();
    }
}

/**
 * The first block of a voice's saturation after it fell idle, as a hit starts it: a reset, an
 * idle refresh and a 64-sample block of silence. moved 1: the bias moved while the voice was
 * idle, so the block finds the rest of the new settings first; 0: nothing moved, the block starts
 * from the rest kept. Kick a's saturation at 48 kHz.
 */
void saturationFirstBlockAfterIdle (benchmark::State& state)
{
    auto& block = parameters().drumVoices.kickA.chainParams.saturation;
    const bool moved = state.range (0) != 0;
    constexpr int blockSize = 64;
    quenz::dsp::SaturationEffect effect { block };
    qlib::core::ArenaAllocator scratch { (std::size_t) effect.prepare (48000.0, blockSize) + 64 };
    std::vector<float> work ((std::size_t) blockSize);
    float* channels[] { work.data() };
    const qlib::dsp::BufferView<float> view { channels, 1, blockSize };
    int iteration = 0;
    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        effect.reset();
        if (moved)
            block.bias->setValue (++iteration % 2 == 0 ? 0.25f : 0.75f);
        effect.idleRefresh();
        std::fill (work.begin(), work.end(), 0.0f);
        scratch.clear();
        effect.process (view, scratch);
        benchmark::DoNotOptimize (work.data());
    }
}
BENCHMARK (saturationFirstBlockAfterIdle)->ArgName ("moved")->Arg (0)->Arg (1);

BENCHMARK (saturationIdleRefreshAfterABiasChange);

// The reverb send and a voice send at their defaults, on stereo blocks. time_per_sample is per
// stereo sample (both channels of it).
//
// reverbSend, state: 0 processing (a send feeds noise into the bus every block, copied in first),
// 1 idle (nothing is sent: the activity rule skips the block).
void reverbSend (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto sending = state.range (1) == 0;
    auto reverb = std::make_unique<quenz::dsp::ReverbSend> (parameters().mixer.sendEffects.reverb);
    reverb->prepare (effectBenchRate, blockSize);

    juce::Random random { 1 };
    juce::AudioBuffer<float> source (2, blockSize), bus (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < blockSize; ++n)
            source.setSample (ch, n, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    bus.clear();
    const qlib::dsp::BufferView<float> view { bus.getArrayOfWritePointers(), 2, blockSize };

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        if (sending)
        {
            bus.copyFrom (0, 0, source, 0, 0, blockSize);
            bus.copyFrom (1, 0, source, 1, 0, blockSize);
        }
        reverb->active = sending;
        reverb->process (view, 120.0);
        benchmark::DoNotOptimize (bus.getReadPointer (0));
    }
    quenz::bench::reportPerSample (state, blockSize);
}

/**
 * One voice's send: a stereo noise block through the cuts into the reverb's bus. state: 0 at
 * 0 dB, 1 at the bottom of the range (the default), where nothing is sent.
 */
void voiceSend (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    auto& params = parameters();
    auto& mixer = params.mixer;
    auto& channel = params.drumVoices.kickA.mixerParams;
    channel.send.level->setPlainValueExact (state.range (1) == 0 ? 0.0f : channel.send.level->getDefaultPlainValue());

    qlib::core::ArenaAllocator objects { quenz::dsp::SendEffectsRack::placedObjectBytes };
    quenz::dsp::SendEffectsRack rack { mixer.sendEffects, objects };
    quenz::dsp::VoiceSend send { &channel.send, mixer.sendEffects, rack };
    qlib::core::ArenaAllocator scratch { (std::size_t) send.prepare (effectBenchRate, blockSize) + 64 };

    juce::Random random { 1 };
    juce::AudioBuffer<float> voice (2, blockSize), bus (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < blockSize; ++n)
            voice.setSample (ch, n, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    bus.clear();
    rack.getReverb().inputBus = qlib::dsp::BufferView<float> { bus.getArrayOfWritePointers(), 2, blockSize };
    const qlib::dsp::BufferView<float> block { voice.getArrayOfWritePointers(), 2, blockSize };

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;
        scratch.clear();
        send.process (scratch, block);
        benchmark::DoNotOptimize (bus.getReadPointer (0));
    }
    quenz::bench::reportPerSample (state, blockSize);
}

BENCHMARK (reverbSend)->Apply (registerEffectStates);
BENCHMARK (voiceSend)->Apply (registerEffectStates);
} // namespace

namespace
{
// The voice chains, one voice per chain type, every parameter at its default.
template <quenz::Voice V>
void runVoiceChain (benchmark::State& state)
{
    // Held as the processor holds it, so building a disperser does not log the CPU features again.
    static const auto cpuFeatures = quenz::CPU_Features::get_shared_instance();
    using Chain = quenz::dsp::VoiceChainOfSlot<V>;
    auto& blocks = parameters().drumVoices.getGroup<V>().chainParams;
    runChain<Chain> (state, 1, IdleCall::idleRefresh, [&] (qlib::core::ArenaAllocator& objects) {
        auto& [a, b, c, d, e, f] = blocks;
        return new Chain { objects, a, b, c, d, e, f };
    });
}

void kickAChain (benchmark::State& state) { runVoiceChain<quenz::Voice::Kick_A> (state); } // K
void snareAChain (benchmark::State& state) { runVoiceChain<quenz::Voice::Snare_A> (state); } // D
void tomLowChain (benchmark::State& state) { runVoiceChain<quenz::Voice::Tom_Low> (state); } // T
void hatAChain (benchmark::State& state) { runVoiceChain<quenz::Voice::High_Hat_Closed_A> (state); } // H
void crashChain (benchmark::State& state) { runVoiceChain<quenz::Voice::Crash> (state); } // C

BENCHMARK (kickAChain)->Apply (registerEffectStates);
BENCHMARK (snareAChain)->Apply (registerEffectStates);
BENCHMARK (tomLowChain)->Apply (registerEffectStates);
BENCHMARK (hatAChain)->Apply (registerEffectStates);
BENCHMARK (crashChain)->Apply (registerEffectStates);
} // namespace
