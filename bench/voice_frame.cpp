// The cost of the voice frame itself: triggers, block procedure and idle bookkeeping of the
// eighteen voice slots, with models that render nothing.
#include <benchmark/benchmark.h>

#include <dsp/voices/DrumVoices.h>
#include <parameters/DrumVoicesParams.h>
#include <params/ParamHolder.h>

namespace
{
void drumVoicesBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    qlib::params::ParamHolder root;
    quenz::DrumVoicesParams params { root };
    quenz::dsp::DrumVoices voices { params };
    voices.prepare (48000.0, blockSize);
    for (auto* voice : voices.voices)
        voice->velocityMode = 2;

    juce::MidiBuffer midi;
    for (int note = 36; note < 54; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (note * 7) % blockSize);
    const juce::MidiBuffer empty;

    quenz::dsp::StepReport report;
    std::int64_t block = 0;
    for (auto _ : state)
    {
        // A hit on every voice once a second of blocks; idle blocks in between.
        const auto& blockMidi = (block++ % (48000 / blockSize)) == 0 ? midi : empty;
        for (auto* voice : voices.voices)
            voice->process (report, blockMidi, blockSize, 0, voices.voiceArena, true);
        benchmark::DoNotOptimize (report);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (drumVoicesBlock)->Arg (64)->Arg (512);
} // namespace
