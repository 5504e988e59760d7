// The per-block audio path of the processor: swing re-timing, the eighteen voice slots, channel
// strips, routing, reverb send, bus chains, master gain and meter, at 48 kHz, with the DSP's hot
// loops in their baseline build (wide:0) or their x86-64-v3 build (wide:1, where the processor
// has it; else the case is skipped). The counter real_time_factor is the audio time processed
// per second of processing time.
#include <benchmark/benchmark.h>

#include <dsp/common/HotLoops.h>
#include <processor/AudioBlock.h>
#include <state/ParamsState.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>

namespace
{
constexpr double processorBenchRate = 48000.0;
constexpr double bpm = 120.0;
// At 48 kHz and 120 BPM a beat lasts 24,000 samples, so a sixteenth note is 24,000 / 4 = 6,000
// samples.
constexpr int samplesPerSixteenth = (int) (processorBenchRate * 60.0 / bpm / 4.0);

// A processor that does no work of its own. It gives the mixer a juce::AudioProcessor with a main
// stereo output and sixteen more stereo buses.
class OutputLayout final : public juce::AudioProcessor
{
public:
    OutputLayout()
        : juce::AudioProcessor (makeLayout())
    {
        // The sixteen extra buses are declared off by default. Enabling them makes
        // getTotalNumOutputChannels count every bus, so 17 stereo buses size the buffer to 34
        // channels.
        enableAllBuses();
    }

    static BusesProperties makeLayout()
    {
        auto layout = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
        for (int bus = 1; bus <= 16; ++bus)
            layout = layout.withOutput ("Bus " + juce::String (bus), juce::AudioChannelSet::stereo(), false);
        return layout;
    }

    const juce::String getName() const override { return "bench"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Reports playing at 120 BPM from a bar start of zero, with its position taken from the sample
// count the benchmark loop advances after each block.
class PlayingHost final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        // Samples become quarter notes here: sample 48,000 gives 48,000 / 48,000 * 120 / 60 = 2
        // beats.
        info.setPpqPosition ((double) sample / processorBenchRate * bpm / 60.0);
        info.setPpqPositionOfLastBarStart (0.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 sample = 0;
};

/** The processor's audio members, as it owns them, over the real parameter tree. */
struct AudioPath
{
    explicit AudioPath (int maxBlockSize)
    {
        audioBlock.prepare (processorBenchRate, maxBlockSize);
    }

    // Members are built in the order they are declared. params, pitchStates and the atomics exist
    // before the later members that are constructed from them, and reordering would hand those
    // members unbuilt objects.
    OutputLayout processor;
    quenz::state::ParamsState params;
    quenz::BlockSettings::PitchStates pitchStates { "voice_pitch_states", 0u };
    std::atomic<bool> editorOpen { true };
    std::atomic<double> hostTempo { 120.0 };
    quenz::HumanizeContext humanize;
    quenz::MidiSwing midiSwing { params.swing };
    quenz::dsp::DrumVoices drumVoices { params.drumVoices, &humanize };
    quenz::dsp::Mixer mixer { processor, params.mixer, drumVoices.voices, nullptr, editorOpen };
    quenz::AudioBlock audioBlock { hostTempo, humanize, midiSwing, quenz::VoiceBank::of (drumVoices), mixer,
                                   quenz::BlockSettings { *params.drumVoices.velocity_mode, *params.drumVoices.velocity_low_trigger, pitchStates } };
};

void processBlock (benchmark::State& state)
{
    // The arguments are the block size in samples, whether note-ons are sent, and whether the wide
    // hot-loop build is used.
    const auto blockSize = (int) state.range (0);
    const auto withNotes = state.range (1) != 0;
    const auto wide = state.range (2) != 0;
    if (wide && ! quenz::hotloops::available())
    {
        state.SkipWithError ("the processor has no x86-64-v3");
        return;
    }
    // The choice is global, so it is set before the path is prepared and put back at the end.
    quenz::hotloops::useWide (wide);

    AudioPath path { blockSize };
    PlayingHost host;
    juce::AudioBuffer<float> buffer (path.processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Reserving once up front keeps addEvent from growing the buffer inside the benchmark loop.
    midi.ensureSize (4096);

    double processingSeconds = 0.0;
    for (auto _ : state)
    {
        midi.clear();
        if (withNotes)
        {
            // Every voice on every 16th note that starts inside this block.
            const auto firstStep = (host.sample + samplesPerSixteenth - 1) / samplesPerSixteenth;
            // firstStep rounds up to the first sixteenth at or after the block start. At sample
            // 5,632 with 512-sample blocks, firstStep is (5,632 + 5,999) / 6,000 = 1. Step 1 at
            // 6,000 falls before 6,144, so 18 note-ons land at offset 368.
            for (auto step = firstStep; step * samplesPerSixteenth < host.sample + blockSize; ++step)
                for (int voice = 0; voice < 18; ++voice)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + voice, (juce::uint8) 100),
                                   (int) (step * samplesPerSixteenth - host.sample));
        }

        // Only process is on this clock, so real_time_factor leaves out the MIDI building that
        // Google Benchmark's own time includes.
        const auto start = std::chrono::steady_clock::now();
        {
            const juce::ScopedNoDenormals noDenormals;
            path.audioBlock.process (buffer, midi, &host);
        }
        processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        host.sample += blockSize;
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / processorBenchRate;
    state.counters["real_time_factor"] = processingSeconds > 0.0 ? audioSeconds / processingSeconds : 0.0;
    // This restores the default of the widest build the processor has, for the cases that run
    // after this one.
    quenz::hotloops::useWide (quenz::hotloops::available());
}
// Cases with notes use blocks of 64, 256 and 512, and silent cases add 32. Each runs in both
// builds, 14 cases in all.
BENCHMARK (processBlock)->ArgNames ({ "block", "notes", "wide" })->ArgsProduct ({ { 64, 256, 512 }, { 1 }, { 0, 1 } })->ArgsProduct ({ { 32, 64, 256, 512 }, { 0 }, { 0, 1 } });
} // namespace
