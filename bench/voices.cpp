// One voice slot at a time, as the processor runs it: the frame (trigger, block procedure, output
// checks), the model in the slot and its effect chain, at 48 kHz, with denormals flushed as on
// the audio thread. A slot is picked by its voice index and hit through its pad, so each model is
// measured here as soon as it takes its slot. The counter time_per_sample is the processing time
// per output sample of the one voice.
//
// state: 0 sounding with its effect chain, 1 sounding with the effects off (the chain is not
// run), 2 idle (no hits: the idle refresh of voice and chain).
//
// voiceHit measures one whole hit instead: from the note until the voice has turned idle again,
// the cost averaged over every sample of it. Hits every 100 ms (voiceBlock) keep a voice in its
// attack, where models that retune per sample spend the most; a hit to idle shows what a
// sparser part costs on average.
#include "PerSampleCounters.h"

#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/circuits/HatResonatorWDF.h>
#include <dsp/voices/oscillators/MetalBanks.h>
#include <state/ParamsState.h>

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr double voiceBenchRate = 48000.0;

enum class VoiceState
{
    soundingWithChain,
    soundingWithoutChain,
    idle,
};

/** The parameter tree and the eighteen voices over it, as the processor holds them, humanized at the benchmarks' rate. */
struct VoiceKit
{
    quenz::state::ParamsState params;
    quenz::HumanizeContext humanize = [] {
        quenz::HumanizeContext context;
        context.sampleRate = (float) voiceBenchRate;
        return context;
    }();
    quenz::dsp::DrumVoices drumVoices { params.drumVoices, &humanize };
};

/**
 * Renders blocks of one voice for the benchmark's iterations: in the sounding states a hit every
 * 100 ms, which keeps a voice sounding however short its decay (the frame holds it for 250 ms
 * after a hit) and includes what a hit costs; none while idle.
 */
void runVoiceBlocks (benchmark::State& state, quenz::dsp::DrumVoice& voice, qlib::core::ArenaAllocator& arena, int blockSize, VoiceState mode)
{
    const auto blocksPerHit = std::max (1, (int) (0.1 * voiceBenchRate) / blockSize);
    const auto sounding = mode != VoiceState::idle;
    const auto runEffects = mode == VoiceState::soundingWithChain;
    const juce::MidiBuffer noMidi;
    quenz::dsp::StepReport report;

    std::int64_t block = 0;
    for (auto _ : state)
    {
        if (sounding && block++ % blocksPerHit == 0)
            voice.getTrigger().pendingHit.store (127);

        const juce::ScopedNoDenormals noDenormals;
        voice.process (report, noMidi, blockSize, 0, arena, runEffects);
        benchmark::DoNotOptimize (voice.buffer.getReadPointer (0));
        benchmark::DoNotOptimize (report);
    }
    quenz::bench::reportPerSample (state, blockSize);
}

void voiceBlock (benchmark::State& state)
{
    const auto index = (std::size_t) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto mode = (VoiceState) state.range (2);

    VoiceKit kit;
    auto& drumVoices = kit.drumVoices;
    drumVoices.prepare (voiceBenchRate, blockSize);

    auto& voice = *drumVoices.voices[index];
    voice.velocityMode = 2; // every hit at full level
    voice.minLevel = 0.0f;
    voice.maxLevel = 1.0f;
    state.SetLabel (std::string (voice.getName()));

    runVoiceBlocks (state, voice, drumVoices.voiceArena, blockSize, mode);
}
BENCHMARK (voiceBlock)
    ->ArgNames ({ "voice", "block", "state" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) quenz::numVoices - 1, 1), { 64, 256, 512 }, { 0, 1, 2 } });

// The re-pitched voices at the two ends of their speed: repitch 0 renders n samples per block,
// repitch 1 renders 1.5 n (the snares) or 2.75 n (the ride). Args: voice (2 snare a, 3 snare b,
// 13 ride), repitch, state as above.
void repitchedVoiceBlock (benchmark::State& state)
{
    const auto index = (std::size_t) state.range (0);
    const auto repitch = (float) state.range (1);
    const auto mode = (VoiceState) state.range (2);
    constexpr int blockSize = 256;

    VoiceKit kit;
    auto& params = kit.params;
    auto& drumVoices = kit.drumVoices;
    for (auto* parameter : { params.drumVoices.snareA.repitchParams.repitch.get(), params.drumVoices.snareB.repitchParams.repitch.get(),
                             params.drumVoices.ride.repitchParams.repitch.get() })
        parameter->setValue (parameter->convertTo0to1 (repitch));
    drumVoices.prepare (voiceBenchRate, blockSize);

    auto& voice = *drumVoices.voices[index];
    voice.velocityMode = 2;
    voice.maxLevel = 1.0f;
    state.SetLabel (std::string (voice.getName()));

    runVoiceBlocks (state, voice, drumVoices.voiceArena, blockSize, mode);
}
BENCHMARK (repitchedVoiceBlock)
    ->ArgNames ({ "voice", "repitch", "state" })
    ->ArgsProduct ({ { 2, 3, 13 }, { 0, 1 }, { 0, 1, 2 } });
void voiceHit (benchmark::State& state)
{
    const auto index = (std::size_t) state.range (0);
    const auto runEffects = state.range (1) == 0;
    constexpr int blockSize = 256;
    constexpr int maxBlocks = (int) (10.0 * voiceBenchRate) / blockSize; // a voice that never falls idle still ends

    VoiceKit kit;
    auto& drumVoices = kit.drumVoices;
    drumVoices.prepare (voiceBenchRate, blockSize);

    auto& voice = *drumVoices.voices[index];
    voice.velocityMode = 2;
    voice.minLevel = 0.0f;
    voice.maxLevel = 1.0f;
    state.SetLabel (std::string (voice.getName()));

    const juce::MidiBuffer noMidi;
    quenz::dsp::StepReport report;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        voice.getTrigger().pendingHit.store (127);
        const juce::ScopedNoDenormals noDenormals;
        for (int block = 0; block < maxBlocks; ++block)
        {
            voice.process (report, noMidi, blockSize, 0, drumVoices.voiceArena, runEffects);
            benchmark::DoNotOptimize (voice.buffer.getReadPointer (0));
            samples += blockSize;
            if (! report.sounding)
                break;
        }
    }
    state.counters["time_per_sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_seconds"] = (double) samples / (double) state.iterations() / voiceBenchRate;
}
BENCHMARK (voiceHit)
    ->ArgNames ({ "voice", "state" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) quenz::numVoices - 1, 1), { 0, 1 } });

/**
 * An idle voice whose saturation the host automates, beside the same voice idle with nothing
 * moving: the voice's saturation on at 50 %, 128-sample blocks, and before every block a new
 * value of one of its parameters, up and down between 20 % and 80 % of its range. Args: voice,
 * swept (0 nothing, 1 the amount, 2 the bias, 3 the bass boost). The counter time_per_sample
 * is the cost of the idle block over its samples.
 */
void idleVoiceSaturationSweep (benchmark::State& state)
{
    const auto index = (std::size_t) state.range (0);
    const auto swept = (int) state.range (1);
    constexpr int blockSize = 128;

    VoiceKit kit;
    auto& params = kit.params;
    auto& drumVoices = kit.drumVoices;
    auto& voice = *drumVoices.voices[index];
    const auto parameter = [&] (std::string_view name) -> juce::RangedAudioParameter& {
        const auto id = juce::String (std::string (quenz::getVoiceFacts ((quenz::Voice) index).parameterPrefix) + std::string (name));
        juce::RangedAudioParameter* found = nullptr;
        params.doForAllParameters ([&] (juce::RangedAudioParameter& p, std::size_t) {
            if (p.paramID == id)
                found = &p;
        });
        return *found;
    };
    auto& amount = parameter ("sat_saturation");
    amount.setValue (amount.convertTo0to1 (0.5f));
    juce::RangedAudioParameter* const sweptParameters[] { nullptr, &amount, &parameter ("sat_bias"), &parameter ("sat_bassboost") };
    auto* moving = sweptParameters[swept];
    drumVoices.prepare (voiceBenchRate, blockSize);
    state.SetLabel (std::string (voice.getName()));

    const juce::MidiBuffer noMidi;
    quenz::dsp::StepReport report;
    int block = 0;
    for (auto _ : state)
    {
        if (moving != nullptr)
            moving->setValue (0.5f + 0.3f * std::sin (0.05f * (float) block++)); // up and down, a new value every block
        const juce::ScopedNoDenormals noDenormals;
        voice.process (report, noMidi, blockSize, 0, drumVoices.voiceArena, true);
        benchmark::DoNotOptimize (voice.buffer.getReadPointer (0));
    }
    quenz::bench::reportPerSample (state, blockSize);
}
BENCHMARK (idleVoiceSaturationSweep)
    ->ArgNames ({ "voice", "swept" })
    ->ArgsProduct ({ { 0, 3 }, { 0, 1, 2, 3 } });

/** The tonal voice, whose cost follows its number of harmonics (modes run in groups of four). */
void tonalHarmonics (benchmark::State& state)
{
    const auto harmonics = (float) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto mode = (VoiceState) state.range (2);

    quenz::state::ParamsState params;
    auto& harmonicsParameter = *params.drumVoices.tonal.harmonics;
    harmonicsParameter.setValueNotifyingHost (harmonicsParameter.convertTo0to1 (harmonics));
    quenz::dsp::DrumVoices drumVoices { params.drumVoices };
    drumVoices.prepare (voiceBenchRate, blockSize);

    auto& voice = drumVoices.tonal;
    voice.velocityMode = 2;
    voice.maxLevel = 1.0f;
    state.SetLabel ("tonal, " + std::to_string ((int) harmonics) + " harmonics");

    runVoiceBlocks (state, voice, drumVoices.voiceArena, blockSize, mode);
}
BENCHMARK (tonalHarmonics)
    ->ArgNames ({ "harmonics", "block", "state" })
    ->ArgsProduct ({ { 1, 6, 16 }, { 64, 512 }, { 0, 1, 2 } });

// The hats' and the cowbell's sound sources alone, per output sample: hat a's eight metal squares,
// the frequency-modulated bank of hat b and hat op (increments recomputed every sample), and the
// hat resonator's 5 x 5 scattering.
void hatMetalSquareBank (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    quenz::dsp::MetalSquareBank bank;
    bank.prepare ((float) voiceBenchRate);
    bank.setTone (0.5f, 0.0f);
    std::vector<float> out ((std::size_t) blockSize);
    for (auto _ : state)
    {
        bank.process (out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
    quenz::bench::reportPerSample (state, blockSize);
}
BENCHMARK (hatMetalSquareBank)->ArgName ("block")->Arg (512);

void hatFmMetalBank (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    quenz::dsp::FmMetalBank bank;
    bank.prepare ((float) voiceBenchRate);
    bank.setControls ({ 1150.0f, 820.0f, 317.0f, 465.0f }, 0.5f, 0.5f);
    std::vector<float> out ((std::size_t) blockSize);
    for (auto _ : state)
    {
        bank.process (out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
    quenz::bench::reportPerSample (state, blockSize);
}
BENCHMARK (hatFmMetalBank)->ArgName ("block")->Arg (512);

void hatResonator (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    quenz::dsp::HatResonatorWDF resonator;
    resonator.prepare ((float) voiceBenchRate);
    resonator.setComponentValues (82000.0f, 4524.4f, 0.826e-9f);
    std::vector<float> signal ((std::size_t) blockSize);
    for (std::size_t n = 0; n < signal.size(); ++n)
        signal[n] = (n / 20) % 2 == 0 ? 1.0f : -1.0f;
    std::vector<float> out ((std::size_t) blockSize);
    for (auto _ : state)
    {
        out = signal;
        resonator.process (out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
    quenz::bench::reportPerSample (state, blockSize);
}
BENCHMARK (hatResonator)->ArgName ("block")->Arg (512);

} // namespace
