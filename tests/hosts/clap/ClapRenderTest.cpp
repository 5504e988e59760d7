// A scripted session through Quenz.clap, block by block, against the processor run directly in
// this process with the same blocks, notes, parameter values and transport: all 34 channels must
// agree bit for bit, and the module's process must not allocate.
#include <processor/PluginFactory.h>
#include <gtest/gtest.h>

#include "ClapModule.h"
#include "ClapParameterIds.h"
#include "support/AllocationGuard.h"

#include <params/ModParameterMixin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace
{
using namespace quenz::test::clap;

// The same rate is given to the module's activation, to the direct processor and to the beat
// advance between blocks, so all three runs agree on time.
constexpr double sampleRate = 48000.0;
// This is the largest block either run accepts. The script's largest blocks are exactly this size,
// and the direct buffer is allocated once at this size.
constexpr std::uint32_t maxFrames = 512;

/** A parameter's index in host order, found by its name in the golden table. */
std::size_t indexOf (std::string_view name)
{
    // Parameters are searched in host order, which is also the index into the processor's
    // getParameters() used by DirectRun. A name that is not in the table throws, so the test stops
    // instead of going on with a made-up index.
    for (std::size_t i = 0; i < std::size (goldenParameters); ++i)
        if (name == goldenParameters[i].name)
            return i;
    throw std::invalid_argument ("no parameter " + std::string (name));
}

// Holds only tempo and play state. The beat position is not stored here; the test loop accumulates
// it and hands it to both the CLAP transport and the direct play head.
struct Transport
{
    double bpm;
    bool playing;
};

// time is a frame offset inside its block. DirectRun always receives the raw MIDI bytes, so a
// CLAP-dialect note passes only if the module turns velocity / 127 back into the same byte (for
// example 110 to 110 / 127 and back to 110).
struct Note
{
    std::uint32_t time;
    std::uint8_t status, key, velocity; // MIDI bytes; sent as a CLAP note event when clapDialect
    bool clapDialect;
};

// index selects both the golden parameter id for the module and the processor parameter for
// DirectRun. modulation sends a CLAP modulation event on one side and applyMonophonicModulation on
// the other.
struct ParameterChange
{
    std::size_t index;
    double value; // the host's value
    bool modulation;
};

// frames must not exceed maxFrames. An empty transport means the module gets a null transport
// pointer and the direct play head gets no position.
struct Block
{
    std::uint32_t frames;
    std::optional<Transport> transport;
    std::vector<Note> notes;
    std::vector<ParameterChange> changes;
};

// Ten blocks, sized from 1 to 512 frames. They mix both note dialects, a block without transport,
// a stopped block, a tempo change from 120 to 140, a bus change and a modulation that is set and
// then returned to 0.
std::vector<Block> script()
{
    const auto bus = indexOf ("tom low bus");
    const auto kickFrequency = indexOf ("kick a frequency");
    const auto kickGain = indexOf ("kick a gain");
    // stopped keeps a tempo but is not playing, so the loop does not advance beats during that
    // block, while both runs still see a position.
    const Transport at120 { 120.0, true }, at140 { 140.0, true }, stopped { 120.0, false };
    // Each entry lists frames, transport, notes as (frame, status, key, velocity, CLAP dialect)
    // and parameter changes as (index, host value, modulation).
    return {
        { 512, at120, { { 0, 0x90, 60, 100, true }, { 100, 0x90, 36, 127, true }, { 300, 0x90, 77, 90, false } }, {} },
        { 1, at120, {}, {} },
        // A voice moved to "bus 3": the tom low renders there.
        { 37, at120, { { 5, 0x90, 67, 110, true } }, { { bus, 3.0, false } } },
        { 256, std::nullopt, { { 10, 0x90, 60, 64, true } }, { { kickFrequency, 0.3, true } } },
        { 511, stopped, { { 0, 0x90, 45, 127, true }, { 200, 0x90, 70, 80, false } }, {} },
        { 512, at140, { { 3, 0x90, 62, 127, true }, { 9, 0x90, 38, 50, true }, { 400, 0x90, 71, 127, false } }, { { kickGain, 0.5, false } } },
        { 333, at140, { { 0, 0x90, 68, 127, true } }, { { kickFrequency, 0.0, true } } },
        { 512, at140, { { 17, 0x90, 53, 127, true }, { 18, 0x90, 61, 127, true } }, {} },
        { 99, at140, {}, {} },
        { 512, at140, {}, {} },
    };
}

/** Host-side extras that must change nothing. */
void addStrays (EventList& events, std::uint32_t frames)
{
    // Every event added here goes only to withStrays. That run must still match the plain run and
    // the direct run bit for bit, so none of these events may change the output.
    events.add (noteEvent (CLAP_EVENT_NOTE_OFF, 0, 60, 0.5));
    // frames - 1 keeps this note-off inside the block. For the 1-frame block it lands on frame 0.
    events.add (midiEvent (frames - 1, 0x80, 36, 0));
    for (const std::int16_t key : { 20, 54, 59, 100 })
        events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, key, 1.0));
    events.add (midiEvent (0, 0x90, 10, 127));
    auto foreignNote = noteEvent (CLAP_EVENT_NOTE_ON, 0, 64, 1.0);
    // A namespace other than CLAP core: this note-on must be ignored even though it is otherwise
    // the same as a playable core event.
    foreignNote.header.space_id = 0x4242;
    events.add (foreignNote);
    // If this value event were honoured, the first parameter would jump to 1.0 in withStrays only,
    // and later blocks would stop matching.
    auto foreignValue = valueEvent (goldenParameters[0].id, 1.0);
    foreignValue.header.space_id = 0x4242;
    events.add (foreignValue);
}

// Reports whatever position run() stored, or none.
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

/** The processor run as the module runs it: all buses, the same values, MIDI and position. */
struct DirectRun
{
    // State is loaded from the bytes saved by the CLAP instance, and only then are the play head,
    // rate and prepareToPlay set, so both sides start from the same parameter values. The buffer
    // is allocated once at full size.
    explicit DirectRun (const std::vector<char>& state)
    {
        processor->enableAllBuses();
        processor->setStateInformation (state.data(), (int) state.size());
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
        processor->prepareToPlay (sampleRate, (int) maxFrames);
        buffer.setSize (numChannels, (int) maxFrames);
    }

    // Mirrors fillEvents in three steps. Parameter changes are applied first, then the block's
    // MIDI is rebuilt, then the position is set, all before processBlock, so changes count from
    // the block's start as they do in the module.
    void run (const Block& block, double beats)
    {
        const auto& parameters = processor->getParameters();
        for (const auto& change : block.changes)
        {
            auto* parameter = parameters[(int) change.index];
            if (change.modulation)
                dynamic_cast<qlib::params::ModParameterMixin&> (*parameter).applyMonophonicModulation (change.value);
            else
            {
                // Stepped host values are step numbers, and setValue wants a normalised value.
                // Host value 3.0 on a parameter with 4 steps gives 3 / 3 = 1.0. Continuous values
                // such as kick gain 0.5 are passed through unchanged.
                const auto steps = parameter->isDiscrete() ? parameter->getNumSteps() : 0;
                parameter->setValue ((float) (steps > 1 ? change.value / (steps - 1) : change.value));
            }
        }
        // Cleared every block; otherwise earlier notes would be played again.
        midi.clear();
        for (const auto& note : block.notes)
        {
            const std::uint8_t bytes[] { note.status, note.key, note.velocity };
            midi.addEvent (bytes, 3, (int) note.time);
        }
        // Reset first, so a block without transport has no position instead of keeping the
        // previous block's.
        playHead.position = juce::nullopt;
        if (block.transport)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setBpm (block.transport->bpm);
            info.setPpqPosition (beats);
            // Assumes 4/4 and the same rule the test loop uses for the CLAP transport. At 6.5
            // beats, the last bar starts at 4.0 and the bar count is 1.
            info.setPpqPositionOfLastBarStart (std::floor (beats / 4.0) * 4.0);
            info.setBarCount ((juce::int64) (beats / 4.0));
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setIsPlaying (block.transport->playing);
            playHead.position = info;
        }
        // Shrinks the buffer to the block length without reallocating, because the constructor
        // already allocated maxFrames. The old contents are not kept.
        buffer.setSize (numChannels, (int) block.frames, false, false, true);
        processor->processBlock (buffer, midi);
    }

    // The processor is owned here and shares the play head and buffers with the members below.
    std::unique_ptr<juce::AudioProcessor> processor { quenz::createQuenzForHost() };
    HostPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The list is cleared, then parameter events are added before note events. Parameter events carry
// no frame here, so they apply from the block's start, as in DirectRun. Velocities are normalised
// by 127, so 64 becomes about 0.504.
void fillEvents (EventList& events, const Block& block)
{
    events.clear();
    for (const auto& change : block.changes)
    {
        const auto id = goldenParameters[change.index].id;
        if (change.modulation)
            events.add (modulationEvent (id, change.value));
        else
            events.add (valueEvent (id, change.value));
    }
    for (const auto& note : block.notes)
    {
        if (note.clapDialect)
            events.add (noteEvent (CLAP_EVENT_NOTE_ON, note.time, note.key, note.velocity / 127.0));
        else
            events.add (midiEvent (note.time, note.status, note.key, note.velocity));
    }
}

// Three executions see the same blocks: a plain CLAP instance, an instance that also receives
// stray events, and the processor run directly. Each block's output is compared bit for bit.
TEST (ClapRender, ScriptedSessionMatchesTheProcessorBitForBit)
{
    ClapModule module;
    TestHost host;
    // Saved below before any change, so its save is the default state that all three runs load.
    ClapInstance plain { module, host };
    {
        // The guard below sees the module's allocations: making an instance has some.
        const quenz::test::AllocationGuard counter { false };
        // Made only to show that the guard counts this module's allocations. Without that, the
        // zero-allocation guard around process would prove nothing.
        ClapInstance counted { module, host };
        // Builds that do not count skip this check.
        if (quenz::test::AllocationGuard::isCounting())
        {
            EXPECT_GT (counter.getNumAllocations(), 0u);
        }
    }
    ClapInstance withStrays { module, host };
    const auto state = plain.save();
    // plain also reloads its own saved state, so both instances and DirectRun go through the same
    // load of the same bytes.
    for (auto* instance : { &plain, &withStrays })
    {
        InputStream in { state };
        ASSERT_TRUE (instance->state().load (instance->plugin, in.get()));
        // Activated for blocks of 1 to maxFrames frames; the script's blocks stay inside that
        // range.
        ASSERT_TRUE (instance->activate (sampleRate, 1, maxFrames));
        ASSERT_TRUE (instance->plugin->start_processing (instance->plugin));
    }
    DirectRun direct { state };

    // Advanced after each playing block by frames / rate × bpm / 60. For example, 512 frames at
    // 120 bpm add 512 / 48000 × 2 ≈ 0.02133 beats, floored to the CLAP beat-time grid.
    double beats = 0.0;
    bool anySound = false, soundOnBus3 = false;
    const auto blocks = script();
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        const auto& block = blocks[b];
        // Uses the same bar start rule as DirectRun::run, so a position at 6.5 beats gives a bar
        // start of 4.0 in both.
        std::optional<clap_event_transport> transport;
        if (block.transport)
            transport = transportAt (block.transport->bpm, beats, std::floor (beats / 4.0) * 4.0, block.transport->playing);

        fillEvents (plain.events, block);
        fillEvents (withStrays.events, block);
        addStrays (withStrays.events, block.frames);
        {
            // Only the two module process calls are inside the guard. The direct run and the
            // comparisons stay outside it.
            const quenz::test::AllocationGuard guard;
            ASSERT_EQ (plain.process (block.frames, transport ? &*transport : nullptr), CLAP_PROCESS_CONTINUE);
            ASSERT_EQ (withStrays.process (block.frames, transport ? &*transport : nullptr), CLAP_PROCESS_CONTINUE);
        }
        direct.run (block, beats);

        // Compares raw bytes, so even a difference in a sign of zero or a NaN payload fails. Only
        // the first block.frames samples of each channel are checked.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* expected = direct.buffer.getReadPointer (channel);
            const auto bytes = sizeof (float) * block.frames;
            ASSERT_EQ (std::memcmp (plain.channels[(std::size_t) channel].data(), expected, bytes), 0) << "block " << b << " channel " << channel;
            ASSERT_EQ (std::memcmp (withStrays.channels[(std::size_t) channel].data(), expected, bytes), 0) << "block " << b << " channel " << channel;
            for (std::uint32_t i = 0; i < block.frames; ++i)
            {
                // Equal output could also mean all three runs were silent. These flags require
                // real sound somewhere, and on stereo pair 3 (channels 6 and 7) after the bus
                // change.
                anySound = anySound || expected[i] != 0.0f;
                soundOnBus3 = soundOnBus3 || (channel / 2 == 3 && expected[i] != 0.0f);
            }
        }
        // No echo of the host's own values.
        EXPECT_TRUE (plain.out.events().empty());
        // Kept on the transport's fixed-point grid, so that both runs see the same position.
        if (block.transport && block.transport->playing)
            beats = std::floor ((beats + block.frames / sampleRate * block.transport->bpm / 60.0) * (double) CLAP_BEATTIME_FACTOR)
                    / (double) CLAP_BEATTIME_FACTOR;
    }
    // Guards against a script that renders nothing, where bit-for-bit equality would prove
    // nothing.
    EXPECT_TRUE (anySound);
    // The tom low moved to bus 3 in the third block must have been heard on that pair.
    EXPECT_TRUE (soundOnBus3);

    // The modulation was heard, never seen: the value is the host's.
    EXPECT_EQ (plain.value (goldenParameters[indexOf ("kick a frequency")].id), withStrays.value (goldenParameters[indexOf ("kick a frequency")].id));
    // The host value stays in host units: step 3, not a normalised value.
    EXPECT_EQ (plain.value (goldenParameters[indexOf ("tom low bus")].id), 3.0);
}
} // namespace
