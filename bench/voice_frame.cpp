// The cost of the voice frame itself: triggers, block procedure and idle bookkeeping of the
// eighteen voice slots, with models that render nothing; and the frame around one voice that
// keeps sounding.
#include <benchmark/benchmark.h>

#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/VoiceModel.h>
#include <parameters/DrumVoicesParams.h>
#include <params/ParamHolder.h>

#include <algorithm>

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

struct NoParams
{
};

/** A model that keeps sounding at a constant level and costs next to nothing itself. */
class SoundingVoice final : public quenz::dsp::VoiceModel<quenz::Voice::Kick_A, SoundingVoice, NoParams>
{
public:
    using VoiceModel::VoiceModel;
    SoundingVoice()
        : VoiceModel (noParams)
    {
    }

    static quenz::MainParameters mainParametersOf (const NoParams&) { return {}; }

    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override {}
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        std::fill_n (block.getWritePointer (0), block.getNumSamples(), 0.25f);
    }

private:
    static inline NoParams noParams;
};

/** The frame around one voice that sounds in every block: trigger scan, model, level and output checks. */
void soundingVoiceFrame (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    SoundingVoice voice;
    voice.velocityMode = 2;
    voice.getTrigger().midiEnabled = true;
    qlib::core::ArenaAllocator arena { voice.prepare (48000.0, blockSize) + 64 };

    juce::MidiBuffer hit;
    hit.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    quenz::dsp::StepReport report;
    voice.process (report, hit, blockSize, 0, arena, true);
    const juce::MidiBuffer empty;

    for (auto _ : state)
    {
        voice.process (report, empty, blockSize, 0, arena, true);
        benchmark::DoNotOptimize (report);
    }
    if (! voice.active)
        state.SkipWithError ("the voice went idle");
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (soundingVoiceFrame)->Arg (64)->Arg (512);
} // namespace
